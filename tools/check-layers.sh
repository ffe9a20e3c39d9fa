#!/usr/bin/env bash
# Fails, naming the file and the line, on any #include "layer/..." under src/ that runs against
# the tiers of docs/architecture.md: its ```layers block is the one table of the tiers and of
# every feature's peers, read here and nowhere else.
#
#   tier chain NAME A B C   A below B below C: each includes only those before it
#   tier siblings NAME A B  A and B side by side: each includes only the tiers below and the
#                           peers of its own "peers" line
#   peers B: A              B includes A, a sibling named before it in B's tier
#
# Usage: tools/check-layers.sh [ROOT]   (the repository root, by default this script's parent)
set -euo pipefail
root=${1:-"$(dirname "$0")/.."}
cd "$root"

if ! find src \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z | xargs -0 awk '
FNR == 1 && !started {
    started = 1
    doc = "docs/architecture.md"
    inBlock = 0
    rank = 0
    while ((getline line < doc) > 0) {
        ++docLine
        if (line ~ /^```layers[ \t]*$/) { inBlock = 1; continue }
        if (inBlock && line ~ /^```/) { inBlock = 0; continue }
        if (!inBlock || line ~ /^[ \t]*(#.*)?$/)
            continue
        gsub(/:/, " ", line)
        n = split(line, w)
        if (w[1] == "tier" && (w[2] == "chain" || w[2] == "siblings") && n >= 4) {
            if (w[2] == "siblings")
                ++rank
            for (i = 4; i <= n; ++i) {
                if (w[i] in rankOf)
                    fail(doc, docLine, "the layer " w[i] " is in two tiers")
                if (w[2] == "chain")
                    ++rank
                rankOf[w[i]] = rank
                tierOf[w[i]] = w[3]
                order[w[i]] = i
            }
        } else if (w[1] == "peers" && n >= 2 && !(w[2] in peersLine)) {
            peersLine[w[2]] = docLine
            layer = w[2]
            if (!(layer in rankOf))
                fail(doc, docLine, "peers of " layer ", which no tier names")
            for (i = 3; i <= n; ++i) {
                peer = w[i]
                if (!(peer in rankOf) || rankOf[peer] != rankOf[layer] || order[peer] >= order[layer])
                    fail(doc, docLine, layer "\x27s peer " peer " is not a sibling named before it")
                allowed[layer, peer] = 1
            }
        } else {
            fail(doc, docLine, "not a tier or peers line: " line)
        }
    }
    close(doc)
    if (rank == 0)
        fail(doc, 0, "no ```layers block")
}
function fail(file, lineNo, text) {
    print file ":" lineNo ": " text > "/dev/stderr"
    bad = 1
    if (!started || file == "docs/architecture.md")
        exit 1
}
FNR == 1 {
    own = FILENAME
    sub(/^src\//, "", own)
    sub(/\/.*/, "", own)
    if (!(own in rankOf))
        fail(FILENAME, 0, "the folder src/" own " is in no tier of docs/architecture.md")
}
!(own in rankOf) { next }
/^[ \t]*#[ \t]*include[ \t]*"[^"\/]+\// {
    target = $0
    sub(/^[^"]*"/, "", target)
    sub(/\/.*/, "", target)
    if (target == own)
        next
    if (!(target in rankOf)) {
        fail(FILENAME, FNR, "includes " target "/, which no tier of docs/architecture.md names")
        next
    }
    if (rankOf[target] < rankOf[own] || (own, target) in allowed)
        next
    if (rankOf[target] == rankOf[own])
        fail(FILENAME, FNR, own " includes its sibling " target " without naming it in its peers line of docs/architecture.md")
    else if (tierOf[target] == tierOf[own])
        fail(FILENAME, FNR, own " includes " target ", which comes after it in the " tierOf[own] " chain")
    else
        fail(FILENAME, FNR, own " (" tierOf[own] ") includes " target " (" tierOf[target] "), a tier above it")
}
END { exit bad }
'; then
    echo "check-layers: an include runs against the tiers of docs/architecture.md" >&2
    exit 1
fi

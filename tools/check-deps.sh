#!/usr/bin/env bash
# Checks that every header the code includes from outside the project comes from a Debian
# package that tools/deps.sh installs, so that a new machine builds what this one builds:
#   tools/check-deps.sh
# Each #include of src, tests, bench and fuzz is found along the compiler's search paths (and
# Qt's module folders) and dpkg names the package that owns the file. That package must be listed
# in tools/deps.sh or be one that a listed package depends on (directly or further down), since
# installing the list installs it too; the C++ library and the C library come that way with g++.
# A header found in no package, or nowhere, fails as well.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/deps.sh
fail=0
problem() { echo "check-deps: $*" >&2; fail=1; }

search=()
while read -r dir; do
    search+=("$dir")
done < <(${CXX:-g++} -x c++ -std=c++20 -E -v /dev/null -o /dev/null 2>&1 |
    sed -n '/^#include <...> search starts here:/,/^End of search list./p' | sed '1d;$d;s/^ *//')
# Qt's headers are included by class name from the module folders that CMake adds, and Eigen's
# from its own folder under /usr/include (asked apart: one missing module empties the answer).
while read -r flag; do
    search+=("${flag#-I}")
done < <({
    pkg-config --cflags-only-I Qt6Widgets Qt6Svg Qt6Test 2>/dev/null || true
    pkg-config --cflags-only-I eigen3 2>/dev/null || true
} | tr ' ' '\n' | grep '^-I')

# FILE<TAB>HEADER<TAB>QUOTED for every include of the code.
includes=$(grep -rEo '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"][^>"]+[>"]' \
    --include='*.cpp' --include='*.h' src tests bench fuzz |
    sed -E 's/^([^:]+):[^<"]*([<"])([^>"]+)[>"]$/\1\t\3\t\2/' | sort -u)

declare -A first_user=() resolved=()
while IFS=$'\t' read -r file header quote; do
    [ -n "${resolved[$header]+x}" ] && continue
    if [ "$quote" = '"' ] && [ -f "$(dirname "$file")/$header" ]; then
        continue
    fi
    if [ -f "src/$header" ] || [ -f "tests/$header" ] || [ -f "tests/core/$header" ]; then
        continue
    fi
    path=
    for dir in "${search[@]}"; do
        if [ -f "$dir/$header" ]; then
            path=$dir/$header
            break
        fi
    done
    if [ -z "$path" ]; then
        problem "$file includes $header, found neither in the project nor in the compiler's" \
            "search path (a package that has it must be installed and listed in tools/deps.sh)"
        continue
    fi
    resolved[$header]=$path
    first_user[$header]=$file
done <<<"$includes"

# Every package that installing the list installs: the list and what it depends on, through
# alternatives and virtual packages, among the packages installed here.
listed=("${TARVELO_PACKAGES[@]}" "${TARVELO_TEST_PACKAGES[@]}")
installing=$(dpkg-query -W -f='${db:Status-Abbrev}\t${Package}\t${Provides}\t${Depends}, ${Pre-Depends}\n' |
    awk -F'\t' -v listed="${listed[*]}" '
        function bare(name) { sub(/^[ \t]+/, "", name); sub(/[ \t:(].*$/, "", name); return name }
        $1 ~ /^ii/ {
            installed[$2] = 1
            n = split($3, provides, ",")
            for (i = 1; i <= n; i++) if (bare(provides[i]) != "") providers[bare(provides[i])] = providers[bare(provides[i])] " " $2
            depends[$2] = $4
        }
        END {
            n = split(listed, queue, " ")
            for (i = 1; i <= n; i++) want[queue[i]] = 1
            for (head = 1; head <= n; head++) {
                name = queue[head]
                if (!(name in installed)) {
                    m = split(providers[name], alternatives, " ")
                    for (j = 1; j <= m; j++) if (!(alternatives[j] in want)) { want[alternatives[j]] = 1; queue[++n] = alternatives[j] }
                    continue
                }
                m = split(depends[name], clauses, /[,|]/)
                for (j = 1; j <= m; j++) {
                    dep = bare(clauses[j])
                    if (dep != "" && !(dep in want)) { want[dep] = 1; queue[++n] = dep }
                }
            }
            for (name in want) print name
        }')
declare -A allowed=()
while read -r pkg; do
    allowed[$pkg]=1
done <<<"$installing"

if [ ${#resolved[@]} -gt 0 ]; then
    declare -A owner=()
    while read -r line; do
        [[ $line == *': '* ]] || continue
        pkgs=${line%%: *}
        owner[${line#*: }]=$pkgs
    done < <(dpkg -S "${resolved[@]}" 2>/dev/null || true)
    for header in "${!resolved[@]}"; do
        path=${resolved[$header]}
        pkgs=${owner[$path]:-}
        if [ -z "$pkgs" ]; then
            problem "${first_user[$header]} includes $header ($path), which no Debian package" \
                "installed here owns: install it from a package listed in tools/deps.sh"
            continue
        fi
        ok=no
        for pkg in ${pkgs//,/ }; do
            [ -n "${allowed[${pkg%%:*}]+x}" ] && ok=yes
        done
        [ $ok = yes ] || problem "${first_user[$header]} includes $header from the Debian package" \
            "${pkgs%%:*}, which tools/deps.sh does not list: add it to TARVELO_PACKAGES"
    done
fi
[ $fail -eq 0 ] || exit 1
echo "check-deps: ${#resolved[@]} headers from outside the project, each from a listed package"

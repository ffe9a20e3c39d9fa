#!/usr/bin/env bash
# Checks what a build installs, without installing it on this machine:
#   tools/check-package.sh BUILD_DIR
# installs the build into a scratch folder, builds the Debian package with CPack, and checks the
# files, the menu entry and the package's dependencies.
set -euo pipefail
build=$(cd "$1" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "check-package: $*" >&2; exit 1; }

files=(
    bin/tarvelo
    bin/tarvelo-cli
    libexec/tarvelo/tarvelo-start
    share/applications/tarvelo.desktop
    share/icons/hicolor/scalable/apps/tarvelo.svg
    share/tarvelo/Help.txt
    share/tarvelo/examples/draws-6-45.txt
)

check_entry() { # the menu entry of a tree installed under $1 with prefix $2
    local entry=$1/share/applications/tarvelo.desktop
    grep -qx 'Type=Application' "$entry" || fail "menu entry: no Type=Application"
    grep -q '^Name=.*лотер' "$entry" || fail "menu entry: no Russian name"
    grep -q '^Comment=.*тираж' "$entry" || fail "menu entry: no Russian comment"
    grep -Eq '^Categories=(.*;)?(Education|Utility);' "$entry" || fail "menu entry: category"
    grep -qx 'Icon=tarvelo' "$entry" || fail "menu entry: icon"
    grep -qx "Exec=$2/libexec/tarvelo/tarvelo-start" "$entry" || fail "menu entry: Exec"
    grep -q "exec \"$2/bin/tarvelo\"" "$1/libexec/tarvelo/tarvelo-start" || fail "launcher"
    grep -q '<svg' "$1/share/icons/hicolor/scalable/apps/tarvelo.svg" || fail "icon is no SVG"
}

echo "== cmake --install"
cmake --install "$build" --prefix "$scratch/prefix" >/dev/null
for file in "${files[@]}"; do
    [ -f "$scratch/prefix/$file" ] || fail "cmake --install: $file missing"
done
check_entry "$scratch/prefix" "$scratch/prefix"
"$scratch/prefix/bin/tarvelo-cli" --version | grep -qx 'tarvelo-cli [0-9.]*' || fail "--version"

echo "== cpack"
(cd "$scratch" && cpack --config "$build/CPackConfig.cmake" -B "$scratch/package" >/dev/null)
deb=$(ls "$scratch"/package/tarvelo_*.deb)
listing=$(dpkg-deb -c "$deb" | awk '{print $NF}')
for file in "${files[@]}"; do
    grep -qx "./usr/$file" <<<"$listing" || fail "package: /usr/$file missing"
done
depends=$(dpkg-deb -f "$deb" Depends)
for package in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 fonts-liberation; do
    tr -d ' ' <<<"$depends" | tr ',' '\n' | grep -Eq "^$(sed 's/[+.]/\\&/g' <<<"$package")(\(|$)" ||
        fail "package: does not depend on $package: $depends"
done
dpkg-deb -x "$deb" "$scratch/root"
check_entry "$scratch/root/usr" /usr
echo "$(basename "$deb"): $depends"

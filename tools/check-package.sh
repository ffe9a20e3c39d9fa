#!/usr/bin/env bash
# Checks what a build installs, without installing it on this machine:
#   tools/check-package.sh BUILD_DIR
# installs the build into a scratch folder, builds the Debian package with CPack, and checks the
# files, the menu entry, the help, the game profiles (found by tarvelo-cli in both trees) and the
# package's dependencies.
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
source=$(cd "$(dirname "$0")/.." && pwd)
for profile in "$source"/examples/games/*.toml; do
    files+=("share/tarvelo/games/$(basename "$profile")")
done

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

check_data() { # the help and the game profiles of a tree installed under $1
    local help games
    help=$(iconv -f cp1251 -t utf-8 "$1/share/tarvelo/Help.txt" | tr -d '\r') ||
        fail "Help.txt is no Windows-1251 text"
    # Every command of tarvelo-cli, with its caption, and every menu item that is no command.
    local words=(Игра… "Редактор билетов…" Колесо… Графики Опции "Настройки проверки"
        "Отменить проверку" "О программе" --list-games)
    while read -r name caption; do
        words+=("$name")
        [[ $caption == «* ]] || continue
        caption=${caption#«}
        caption=${caption%%»*}
        caption=${caption##* / }
        words+=("${caption% }")
    done < <("$1/bin/tarvelo-cli" --help |
        sed -n '/^Команды (каждая/,/^Примеры:/p' | grep -E '^  [a-z][a-z-]+ ')
    for word in "${words[@]}"; do
        grep -qF -- "$word" <<<"$help" || fail "Help.txt says nothing of $word"
    done
    games=$1/share/tarvelo/games
    ! grep -nE '\.\./|/shared/' "$games"/*.toml || fail "a game profile names a path"
}

check_games() { # tarvelo-cli of a tree installed under $1 finds its own profiles
    local listing empty=$scratch/no-data
    mkdir -p "$empty"
    listing=$(XDG_DATA_HOME=$empty XDG_DATA_DIRS=$empty "$1/bin/tarvelo-cli" odds --list-games)
    [ "$(wc -l <<<"$listing")" -eq "$(ls "$source"/examples/games/*.toml | wc -l)" ] ||
        fail "odds --list-games: $listing"
    grep -qxF "lotto-6-45	6 из 45	$1/share/tarvelo/games/lotto-6-45.toml" <<<"$listing" ||
        fail "odds --list-games does not list lotto-6-45 of $1: $listing"
    echo '1 2 3 4 5 6' >"$scratch/tickets.txt"
    (cd "$scratch" && XDG_DATA_HOME=$empty XDG_DATA_DIRS=$empty "$1/bin/tarvelo-cli" odds \
        --game lotto-6-45 --tickets tickets.txt -q) || fail "odds --game lotto-6-45"
}

echo "== cmake --install"
cmake --install "$build" --prefix "$scratch/prefix" >/dev/null
for file in "${files[@]}"; do
    [ -f "$scratch/prefix/$file" ] || fail "cmake --install: $file missing"
done
check_entry "$scratch/prefix" "$scratch/prefix"
check_data "$scratch/prefix"
check_games "$scratch/prefix"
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
check_data "$scratch/root/usr"
check_games "$scratch/root/usr"
echo "$(basename "$deb"): $depends"

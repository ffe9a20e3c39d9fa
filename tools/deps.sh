# Sourced by run.sh and test.sh: makes sure the Debian packages the build needs are installed.
# tools/check-deps.sh checks that every header the code includes comes from one of them; dpkg-dev
# and file build the Debian package (dpkg-shlibdeps, and CPack's look at what each file is).
TARVELO_PACKAGES=(cmake ninja-build g++ pkg-config qt6-base-dev libgl-dev libcli11-dev googletest
    libgtest-dev libbenchmark-dev fonts-liberation libboost-math-dev qt6-svg-dev
    qt6-translations-l10n dpkg-dev file libcsv-dev libtomlplusplus-dev libeigen3-dev
    libsqlite3-dev)
# The fuzz presets' compiler, libFuzzer and the sanitizers' runtimes (which clang-14 only
# recommends).
TARVELO_FUZZ_PACKAGES=(clang-14 libfuzzer-14-dev libclang-rt-14-dev)
# Needed by test.sh alone: the formatting, the fuzzing runs, and the window-manager tests on a
# virtual X server with openbox.
TARVELO_TEST_PACKAGES=(clang-format xvfb xauth openbox x11-utils "${TARVELO_FUZZ_PACKAGES[@]}")

tarvelo_install_deps() {
    local missing=() pkg
    for pkg in "${TARVELO_PACKAGES[@]}" "$@"; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'ok installed' || missing+=("$pkg")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -eq 0 ]; then
        echo "Installing: ${missing[*]}"
        export DEBIAN_FRONTEND=noninteractive
        apt-get update -qq && apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
    else
        echo "Missing Debian packages: ${missing[*]}" >&2
        echo "Install them with: sudo apt-get update && sudo apt-get install ${missing[*]}" >&2
        return 1
    fi
}

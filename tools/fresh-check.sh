#!/usr/bin/env bash
# Proves that a new Debian system builds, tests and installs Tarvelo from this repository alone:
#   tools/fresh-check.sh [ROOT_FOLDER]          (as root; slow, not part of ./test.sh)
# makes a minimal system (the essential packages, apt and git) with mmdebstrap from the Debian
# sources apt uses here, clones this repository's HEAD into it (what is not committed is left
# out), and runs there, as a new user would, ./run.sh (no display: tarvelo-cli on the example)
# and ./test.sh, timing each. Everything they need must come from tools/deps.sh. The root folder
# (a new one under /var/tmp by default) is kept for a look afterwards; remove it with rm -rf.
set -euo pipefail
cd "$(dirname "$0")/.."
fail() { echo "fresh-check: $*" >&2; exit 1; }
[ "$(id -u)" -eq 0 ] || fail "run as root (it builds a system and chroots into it)"
command -v mmdebstrap >/dev/null || fail "install the Debian package mmdebstrap"

root=${1:-$(mktemp -d /var/tmp/tarvelo-fresh.XXXXXX)}
mkdir -p "$root"
[ -z "$(ls -A "$root")" ] || fail "$root is not empty"
root=$(cd "$root" && pwd)
# shellcheck source=/dev/null
. /etc/os-release
commit=$(git rev-parse HEAD)
git diff --quiet HEAD || echo "fresh-check: uncommitted changes are left out of the check"

# The same Debian sources as apt here (the release and its updates and security suites), in the
# order apt lists them; other vendors' sources stay out.
mirrors=()
while read -r uri release component; do
    mirrors+=("deb $uri $release $component")
done < <(apt-get indextargets --format '$(REPO_URI) $(RELEASE) $(COMPONENT)' \
    'Created-By: Packages' | awk -v c="$VERSION_CODENAME" '$2 ~ "^" c "(-|$)"' | sort -u)
[ ${#mirrors[@]} -gt 0 ] || fail "apt here has no sources for $VERSION_CODENAME (apt-get update?)"

cleanup() {
    for mount in dev/shm dev/pts sys proc; do
        mountpoint -q "$root/$mount" && umount -l "$root/$mount"
    done
    return 0
}
trap cleanup EXIT

elapsed() { echo "fresh-check: $1: $(($(date +%s) - $2)) s"; }

start=$(date +%s)
step=$start
echo "== mmdebstrap $VERSION_CODENAME into $root"
# The sources may be a dated snapshot, whose Release files are past their Valid-Until. The device
# nodes are made with mknod in the new /dev; the host's are never bound into it.
mmdebstrap --mode=root --variant=apt --include=git,ca-certificates \
    --aptopt='Acquire::Check-Valid-Until "false"' --skip=chroot/mount/dev \
    "$VERSION_CODENAME" "$root" "${mirrors[@]}"
elapsed "minimal system" "$step"

cp -L /etc/resolv.conf "$root/etc/resolv.conf"
# Package scripts start no services in the chroot.
printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
chmod +x "$root/usr/sbin/policy-rc.d"
mount -t proc proc "$root/proc"
mount -t sysfs -o ro sysfs "$root/sys"
mkdir -p "$root/dev/pts" "$root/dev/shm"
mount -t devpts -o newinstance,ptmxmode=0666,mode=0620 devpts "$root/dev/pts"
ln -sf pts/ptmx "$root/dev/ptmx"
mount -t tmpfs -o mode=1777 tmpfs "$root/dev/shm"

git clone -q --no-checkout "$PWD" "$root/root/tarvelo"
git -C "$root/root/tarvelo" checkout -q --detach "$commit"
echo "== clone of $commit in /root/tarvelo"

in_root() { # runs a command in the new system with a clean environment
    chroot "$root" /usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM=dumb \
        PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        bash -c "cd /root/tarvelo && $1"
}

step=$(date +%s)
echo "== ./run.sh"
in_root ./run.sh
elapsed "./run.sh (packages, build, tarvelo-cli on the example)" "$step"

step=$(date +%s)
echo "== ./test.sh"
in_root ./test.sh
elapsed "./test.sh" "$step"
elapsed "all" "$start"
echo "fresh-check: passed in $root"

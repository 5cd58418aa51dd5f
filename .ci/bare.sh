#!/usr/bin/env bash
# A newcomer's first commands on a bare Debian root: a minimal bookworm made
# with debootstrap, where only what each step needs is installed. `make run`
# must work with cmake, g++ and make alone; `make test` without GoogleTest
# must stop before building anything and name the package; with it, every
# test must pass or be skipped with its reason (no compression library, no
# NetCDF, no PLplot, no python3 here).
# Needs root and debootstrap. BARE_DIR (default build-bare) holds the root;
# DEBIAN_MIRROR picks the mirror.
set -euo pipefail
cd "$(dirname "$0")/.."
src=$PWD
dir=$src/${BARE_DIR:-build-bare}
root=$dir/root
# The mirror and proxy this machine's own apt uses (a CI machine may reach
# Debian only through them), unless DEBIAN_MIRROR says otherwise.
host_mirror() {
  local uri
  uri=$(grep -hs '^URIs:' /etc/apt/sources.list.d/*.sources | awk '{ print $2 }' |
    grep -v security | head -n 1)
  [ -n "$uri" ] || uri=$(grep -hs '^deb ' /etc/apt/sources.list | awk '{ print $2 }' |
    grep -v security | head -n 1)
  echo "${uri:-http://deb.debian.org/debian}"
}
mirror=${DEBIAN_MIRROR:-$(host_mirror)}
proxy=$(apt-config dump 2>/dev/null | sed -n 's/^Acquire::http::Proxy "\(.*\)";$/\1/p' | head -n 1)
if [ -n "$proxy" ] && [ -z "${http_proxy:-}" ]; then export http_proxy=$proxy; fi
start=$SECONDS
step() { echo "== bare root: $1 ($((SECONDS - start)) s)"; }

# Unmounts whatever is mounted under the root, deepest first (a run killed
# before its trap may have left some).
unmount_all() {
  local m
  for m in $(awk -v r="$root/" 'index($2, r) == 1 { print $2 }' /proc/mounts | sort -r); do
    umount "$m" 2>/dev/null || umount -l "$m"
  done
}
unmount_all
trap unmount_all EXIT
trap 'exit 130' INT TERM

step "debootstrap --variant=minbase bookworm"
# --one-file-system: never into a mount the cleanup above could not undo.
rm -rf --one-file-system "$root"
mkdir -p "$dir"
debootstrap --variant=minbase bookworm "$root" "$mirror" >"$dir/debootstrap.log" 2>&1 ||
  { tail -20 "$dir/debootstrap.log"; exit 1; }

# What the suite needs of the system: processes, devices, pseudo-terminals
# and shared memory.
mount -t proc proc "$root/proc"
mount --bind /dev "$root/dev"
mount --bind /dev/pts "$root/dev/pts"
mount -t tmpfs -o mode=1777 shm "$root/dev/shm"
cp /etc/resolv.conf "$root/etc/resolv.conf"
# The host's apt proxy, if it has one, holds inside the root too.
for conf in $(grep -ls -i 'Acquire::.*Proxy' /etc/apt/apt.conf.d/* /etc/apt/apt.conf); do
  cp "$conf" "$root/etc/apt/apt.conf.d/"
done

in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
  DEBIAN_FRONTEND=noninteractive "$@"; }
install() { in_root apt-get install -y -q --no-install-recommends "$@" >"$dir/apt.log" 2>&1 ||
  { tail -20 "$dir/apt.log"; exit 1; }; }

step "apt-get install cmake g++ make"
in_root apt-get update -q >"$dir/apt.log" 2>&1 || { tail -20 "$dir/apt.log"; exit 1; }
install cmake g++ make

# The project as a user unpacks it, owned by an ordinary user.
in_root useradd --create-home newcomer
tar -C "$src" --exclude=./.git --exclude='./build' --exclude='./build-*' -cf - . |
  tar -C "$root/home/newcomer" --one-top-level=depthseries -xf -
in_root chown -R newcomer:newcomer /home/newcomer/depthseries
as_user() { chroot --userspec=newcomer:newcomer "$root" env -i PATH=/usr/bin:/bin \
  HOME=/home/newcomer LANG=C.UTF-8 sh -c "cd /home/newcomer/depthseries && $1"; }

step "make run (the dialogue's answers from .ci/bare-answers.txt)"
as_user "make run < .ci/bare-answers.txt"
# The dialogue's files are those of the scripted form for the same depths.
as_user "build/depthseries -d 0.1:s10.txt -d 0.5:s50.txt examples/soil_profile.txt &&
  cmp at_10cm.txt s10.txt && cmp at_50cm.txt s50.txt && head -5 at_10cm.txt"

step "make test without GoogleTest"
if as_user "make test" >"$dir/no-gtest.log" 2>&1; then
  cat "$dir/no-gtest.log"; echo "make test passed without GoogleTest"; exit 1
fi
cat "$dir/no-gtest.log"
grep -q "apt-get install libgtest-dev" "$dir/no-gtest.log" ||
  { echo "make test did not name the package that brings GoogleTest"; exit 1; }
! grep -q "Building CXX" "$dir/no-gtest.log" ||
  { echo "make test built code before it said that GoogleTest is missing"; exit 1; }

step "apt-get install libgtest-dev; make test"
install libgtest-dev
# Installed after the first build: make test must find it without a clean.
as_user "make test"
step "done"

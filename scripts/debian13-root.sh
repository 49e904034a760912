#!/bin/sh
# Makes the Debian 13 (trixie) test root with mmdebstrap from Debian's
# archive, or reuses the cached one while its package list is unchanged.
# Prints the root's directory on stdout; says on stderr what it downloads
# and how long it took.
#   scripts/debian13-root.sh            the root, made when missing
# The cache is $TASKHERD_ROOT_CACHE (default /var/cache/taskherd when root,
# else ~/.cache/taskherd).
set -eu
here="$(cd "$(dirname "$0")" && pwd)"
list="$here/debian13/packages.txt"
if [ "$(id -u)" -eq 0 ]; then
    cache="${TASKHERD_ROOT_CACHE:-/var/cache/taskherd}"
else
    cache="${TASKHERD_ROOT_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/taskherd}"
fi
mirror="${TASKHERD_DEBIAN_MIRROR:-http://deb.debian.org/debian}"
packages="$(sed 's/#.*//' "$list" | tr -s ' \n' '\n' | sed '/^$/d' | sort -u)"
# The key covers the package list and the way the root is made.
key="$( (printf '%s\n' "$packages"; sed -n '/^make_root()/,/^}/p' "$0") | sha256sum | cut -c1-16)"
root="$cache/debian13-$key"

fail() {
    echo "debian13-root: $*" >&2
    exit 1
}

make_root() {
    # Essential packages plus the list, no recommends; documentation left
    # out; a machine id for dbus-daemon; the size of what was downloaded
    # said in the log.
    mmdebstrap --mode=root --variant=essential --format=directory \
        --aptopt='Acquire::Retries "5"' \
        --aptopt='Acquire::http::Timeout "60"' \
        --dpkgopt='path-exclude=/usr/share/doc/*' \
        --dpkgopt='path-exclude=/usr/share/man/*' \
        --dpkgopt='path-exclude=/usr/share/locale/*' \
        --include="$(printf '%s' "$packages" | tr '\n' ',')" \
        --customize-hook='echo "downloaded: $(du -cm "$1"/var/cache/apt/archives/*.deb | tail -n 1 | cut -f1) MB of packages"' \
        --customize-hook='dd if=/dev/urandom bs=16 count=1 2>/dev/null | od -An -tx1 | tr -d " \n" > "$1/etc/machine-id"; echo >> "$1/etc/machine-id"; mkdir -p "$1/var/lib/dbus"; cp "$1/etc/machine-id" "$1/var/lib/dbus/machine-id"' \
        trixie "$1" "$mirror"
}

mkdir -p "$cache" || fail "cannot make the cache directory $cache"
exec 9>"$cache/.lock"
flock 9
if [ -f "$root/.complete" ]; then
    touch "$root/.complete"
    echo "$root"
    exit 0
fi
command -v mmdebstrap >/dev/null || fail "mmdebstrap is missing: apt-get install mmdebstrap"
[ "$(id -u)" -eq 0 ] || fail "making the root needs root (mmdebstrap --mode=root)"

echo "debian13-root: making $root from $mirror (trixie):" >&2
echo "debian13-root: essential packages and $(printf '%s\n' "$packages" | wc -l) named ones with their dependencies:" $packages >&2
start="$(date +%s)"
tries=3
n=1
while :; do
    rm -rf "$root.new"
    if make_root "$root.new" >"$cache/debian13.log" 2>&1; then
        break
    fi
    if [ "$n" -ge "$tries" ]; then
        tail -n 20 "$cache/debian13.log" >&2
        rm -rf "$root.new"
        fail "mmdebstrap failed $tries times (log: $cache/debian13.log); is $mirror reachable?"
    fi
    echo "debian13-root: mmdebstrap failed (try $n of $tries), trying again" >&2
    n=$((n + 1))
    sleep 10
done
# Roots of other package lists go once unused for a day (another checkout
# may still run its tests in one).
for old in "$cache"/debian13-*; do
    case "$old" in "$root" | "$root.new" | "$cache/debian13-*") continue ;; esac
    used="$old/.complete"
    [ -e "$used" ] || used="$old"
    if [ -n "$(find "$used" -maxdepth 0 -mtime +1)" ]; then rm -rf "$old"; fi
done
rm -rf "$root"
mv "$root.new" "$root"
count="$(chroot "$root" dpkg-query -W -f='.' | wc -c)"
size="$(du -sm "$root" | cut -f1)"
touch "$root/.complete"
got="$(sed -n 's/^downloaded: //p' "$cache/debian13.log")"
echo "debian13-root: made in $(($(date +%s) - start)) s: $count packages, $size MB installed; ${got:-nothing} downloaded" >&2
echo "$root"

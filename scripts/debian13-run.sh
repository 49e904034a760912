#!/bin/sh
# Runs a command inside the Debian 13 test root (scripts/debian13-root.sh, or
# $TASKHERD_TEST_ROOT when set), in a mount namespace of its own that shows
# the host's /proc, /dev, /sys and /tmp, and each DIR at its own path there,
# so that a program built here and its private sessions under /tmp are seen
# alike from both sides. Its pid is the command's.
#   scripts/debian13-run.sh [DIR...] -- COMMAND [ARG...]
set -eu
root="${TASKHERD_TEST_ROOT:-}"
[ -n "$root" ] || root="$("$(dirname "$0")/debian13-root.sh")"
exec unshare --mount --propagation private -- sh -eu -c '
root="$1"
shift
# The root a mount of its own, so that a sandbox made inside it can be.
mount --rbind "$root" "$root"
for d in /proc /dev /sys /tmp; do mount --rbind "$d" "$root$d"; done
while [ "$1" != "--" ]; do
    mkdir -p "$root$1"
    mount --rbind "$1" "$root$1"
    shift
done
shift
exec chroot "$root" /usr/bin/env TASKHERD_IN_ROOT=1 "$@"' debian13-run "$root" "$@"

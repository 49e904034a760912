#!/bin/sh
# Installs the Debian packages of the lists named (scripts/packages/NAME.txt;
# every list when none is named) when any is missing and we may (running as
# root); otherwise only says what lacks. scripts/demo.sh asks for "build",
# what building and running the tool needs; scripts/test.sh for every list.
set -eu
cd "$(dirname "$0")/packages"

lists=""
for name in "${@:-}"; do
    [ -z "$name" ] && continue
    [ -f "$name.txt" ] || { echo "install-deps: no package list $name.txt" >&2; exit 2; }
    lists="$lists $name.txt"
done
[ -n "$lists" ] || lists="$(echo ./*.txt)"

missing=""
# shellcheck disable=SC2086
for p in $(cat $lists | sed 's/#.*//' | sort -u); do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done
[ -z "$missing" ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    # shellcheck disable=SC2086
    apt-get install -y -qq --no-install-recommends $missing
else
    echo "missing Debian packages:$missing" >&2
    echo "install them with: sudo apt-get install$missing" >&2
    exit 1
fi

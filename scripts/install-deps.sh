#!/bin/sh
# Installs the Debian packages listed in scripts/packages/*.txt when any is
# missing and we may (running as root); otherwise only says what lacks.
set -eu
cd "$(dirname "$0")/packages"

missing=""
for p in $(cat ./*.txt | sed 's/#.*//'); do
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

#!/bin/sh
# Builds taskherd and lists the programs of the bundled demo desktop, on a
# copy of it so that the example stays as it is.
set -eu
cd "$(dirname "$0")/.."

./scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTASKHERD_SANITIZE=OFF >/dev/null
cmake --build build --target taskherd

demo="$(mktemp -d)/desktop.json"
cp examples/desktop.json "$demo"
echo "TASKHERD_SYSTEM=$demo build/src/main/taskherd /V"
TASKHERD_SYSTEM="$demo" build/src/main/taskherd /V

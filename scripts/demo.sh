#!/bin/sh
# Builds taskherd and lists the programs of the bundled demo desktop, on a
# copy of it so that the example stays as it is. Installs only what the
# build needs (scripts/packages/build.txt) and builds no tests.
set -eu
cd "$(dirname "$0")/.."

./scripts/install-deps.sh build
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTASKHERD_SANITIZE=OFF \
    -DTASKHERD_TESTS=OFF -DTASKHERD_BENCHMARKS=OFF >/dev/null
cmake --build build --target taskherd

dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT INT TERM
cp examples/desktop.json "$dir/desktop.json"
echo "TASKHERD_SYSTEM=$dir/desktop.json build/src/main/taskherd /V"
TASKHERD_SYSTEM="$dir/desktop.json" build/src/main/taskherd /V

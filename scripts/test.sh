#!/bin/sh
# Builds and runs every test: the normal build (with the benchmarks, so that
# they keep building), the build under AddressSanitizer and
# UndefinedBehaviorSanitizer, a short fuzz run, and the check of the install,
# the Debian package, the manual pages and the README. Installs every package
# list: the build's and those of the tests and the desktops they start.
set -eu
cd "$(dirname "$0")/.."

./scripts/install-deps.sh
jobs="$(nproc)"

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTASKHERD_SANITIZE=OFF \
    -DTASKHERD_TESTS=ON -DTASKHERD_BENCHMARKS=ON >/dev/null
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTASKHERD_SANITIZE=ON \
    -DTASKHERD_TESTS=ON -DTASKHERD_BENCHMARKS=OFF >/dev/null
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 ctest --test-dir build-asan --output-on-failure -j "$jobs"

if [ -x fuzz/run-short.sh ]; then
    fuzz/run-short.sh
fi

./scripts/package-check.sh

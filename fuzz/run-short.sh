#!/bin/sh
# Builds the pattern engine's fuzz target with clang and runs it briefly:
# 20 seconds, or as many as the first argument says.
set -eu
cd "$(dirname "$0")/.."
seconds="${1:-20}"
cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DTASKHERD_FUZZ=ON \
    -DTASKHERD_SANITIZE=ON -DTASKHERD_TESTS=OFF -DTASKHERD_BENCHMARKS=OFF \
    -DURGX_FUZZ_SECONDS="$seconds" >/dev/null
cmake --build build-fuzz --target fuzz_urgx_short

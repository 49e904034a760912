#!/bin/sh
# Builds the fuzz targets with clang and runs each briefly: the pattern engine
# for 20 seconds (or as many as the first argument says), the command-line
# parser, the system-file loader and the argument string for 10 seconds each
# (or the second).
set -eu
cd "$(dirname "$0")/.."
seconds="${1:-20}"
others="${2:-10}"
cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DTASKHERD_FUZZ=ON \
    -DTASKHERD_SANITIZE=ON -DTASKHERD_TESTS=OFF -DTASKHERD_BENCHMARKS=OFF \
    -DURGX_FUZZ_SECONDS="$seconds" -DTASKHERD_FUZZ_SECONDS="$others" >/dev/null
cmake --build build-fuzz --target fuzz_urgx_short
cmake --build build-fuzz --target fuzz_command_line_short
cmake --build build-fuzz --target fuzz_system_file_short
cmake --build build-fuzz --target fuzz_argument_string_short

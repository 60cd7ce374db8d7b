#!/bin/sh
# Builds the benchmark in a Release tree and runs it.
#   bench/obsopen/run.sh [rounds]        (Release build in build/bench; BUILD_DIR overrides)
set -eu
src=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD_DIR:-$src/build/bench}
cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
ninja -C "$build" -j2 bench_obsopen
QT_QPA_PLATFORM=offscreen "$build/bench/obsopen/bench_obsopen" "${1:-20}"

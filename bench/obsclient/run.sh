#!/bin/sh
# Builds the benchmark in a Release tree and runs it. Usage: bench/obsclient/run.sh [build-dir]
set -e
src=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$src/build-obs-rel}
cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
ninja -C "$build" -j2 bench_obsclient
"$build/bench/obsclient/bench_obsclient"

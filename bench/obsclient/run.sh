#!/bin/sh
# Builds the benchmark in a Release tree and runs it. Usage: bench/obsclient/run.sh
# (Release build in build/bench; BUILD_DIR overrides)
set -e
src=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD_DIR:-$src/build/bench}
cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
ninja -C "$build" -j2 bench_obsclient
"$build/bench/obsclient/bench_obsclient"

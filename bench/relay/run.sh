#!/bin/sh
# Builds the relay benchmark in a Release tree and runs it.
#   bench/relay/run.sh [runs]            (Release build in build/bench; BUILD_DIR overrides)
set -eu
src=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD_DIR:-$src/build/bench}
cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
ninja -C "$build" -j2 bench_relay
QT_QPA_PLATFORM=offscreen "$build/bench/relay/bench_relay" "${1:-30}"

#!/bin/sh
# Builds the chat benchmark in a Release tree and runs its three measurements.
#   bench/chat/run.sh                    (Release build in build/bench; BUILD_DIR overrides)
set -eu
src=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD_DIR:-$src/build/bench}
cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
ninja -C "$build" -j2 bench_chat
bin="$build/bench/chat/bench_chat"
export QT_QPA_PLATFORM=offscreen
echo "== in-process: 1,000,000 lines, a bot command every 10,000 =="
"$bin" inprocess --lines 1000000 --every 10000 --runs 5
echo "== end to end, as fast as the listener goes: 1,000,000 lines, a command every 10,000 =="
"$bin" e2e --mode flood --lines 1000000 --every 10000
echo "== end to end, 10,000 lines/s for 30 s, a command every 1,000 lines; then the same through the floor relay =="
"$bin" e2e --mode paced --rate 10000 --seconds 30 --every 1000
echo "== the same with Nagle batching left on in the fake servers =="
BENCH_CHAT_NAGLE=1 "$bin" e2e --mode paced --rate 10000 --seconds 30 --every 1000

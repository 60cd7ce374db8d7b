#!/usr/bin/env bash
# Idle cost of the front end on the "connected" screen: OBS identified (fake obs-websocket
# server), the cloud answering heartbeats every 30 s and holding the command long-poll open, the
# chat listener joined. The peers run in a child process; the figures are the front end's own.
# Prints, for every minute, the CPU share of one core over that minute and VmRSS, and writes
# them to bench/results/idle.txt.
#
#   bench/idle/run.sh [seconds]              default 600; builds Release in build/bench
#   BUILD_DIR=/path bench/idle/run.sh 120
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${BUILD_DIR:-$root/build/bench}"
seconds="${1:-600}"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
ninja -C "$build" -j 2 kestrap-bench-idle >/dev/null

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/data" "$tmp/config" "$tmp/runtime"
chmod 700 "$tmp/runtime"

results="$root/bench/results"
mkdir -p "$results"
env QT_QPA_PLATFORM=offscreen XDG_DATA_HOME="$tmp/data" XDG_CONFIG_HOME="$tmp/config" \
  XDG_RUNTIME_DIR="$tmp/runtime" QT_LOGGING_RULES="kestrap.*.debug=false" \
  "$build/bench/idle/kestrap-bench-idle" "$seconds" 2>/dev/null | tee "$results/idle.txt"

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

seconds="${1:-600}"
. "$(dirname "${BASH_SOURCE[0]}")/../offscreen.sh" kestrap-bench-idle
"${offscreen[@]}" "$build/bench/idle/kestrap-bench-idle" "$seconds" 2>/dev/null | tee "$results/idle.txt"

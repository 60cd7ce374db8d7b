#!/usr/bin/env bash
# Soak: the front end linked for an hour (or the given number of seconds) against fake OBS, chat
# and cloud peers that drop, stall and flap on a random schedule, with commands arriving on both
# roads every 3 to 12 s. After the given time, 90 s pass quietly before the figures are taken.
#
# Disruptions (each peer on its own schedule, one every 20 to 90 s once the last one is over):
#   OBS    TCP dropped; closed with a close frame; down (refused) for 10-90 s, the stream off
#          after; accepting but never sending Hello, or never answering Identify, for 15-60 s;
#          holding every answer for 5-45 s
#   chat   connection closed; RECONNECT announced, closed 5 s later; down (refused) for 5-120 s;
#          silent with TCP up (no PONG) until the front end opens a new connection
#   cloud  stalled (requests taken, never answered) for 5-120 s; connections dropped for 5-60 s;
#          503 for 5-60 s; the command queue answering at once with nothing for 10-40 s
# The stream goes live and off now and then, so OBS losses fall while live, shortly after a
# stream and long after one.
#
# Figures, per road: commands sent; sent "up" (road and OBS up and settled); carried out among
# those; "near-drop" (a disruption of the road or OBS began within 30 s after sending, so losing
# it is by design); LOST-while-up (goal 0); "late" (carried more than 10 s after sending);
# "repeated" (carried more than once). Crash alerts per lost identified OBS connection while
# streaming recently (goal exactly one each, none otherwise); the front end's VmRSS and open
# descriptors at start and end (goal: growth under 5 MB, no descriptor growth). The program exits
# 3 when a goal is missed. The results go to bench/results/soak.txt, the event log to
# bench/results/soak-events.txt.
#
#   bench/soak/run.sh [seconds]                 default 3600; builds Release in build/bench
#   SOAK_SEED=20261213 bench/soak/run.sh 600    the same schedule again
set -euo pipefail

seconds="${1:-3600}"
seed="${SOAK_SEED:-$(date +%s)}"
. "$(dirname "${BASH_SOURCE[0]}")/../offscreen.sh" kestrap-bench-soak
set +e
"${offscreen[@]}" SOAK_EVENTS="$results/soak-events.txt" \
  "$build/bench/soak/kestrap-bench-soak" "$seconds" "$seed" 2>"$tmp/stderr" | tee "$results/soak.txt"
rc="${PIPESTATUS[0]}"
set -e
[ "$rc" -eq 0 ] || { echo "soak: exit $rc; last messages:" >&2; tail -20 "$tmp/stderr" >&2; }
exit "$rc"

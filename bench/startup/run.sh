#!/usr/bin/env bash
# Start-up benchmark of the real host and page, offscreen with the software renderer:
#   - time from exec of the process to the main window's first frame (QQuickWindow::frameSwapped)
#   - resident memory (VmRSS) 5 s after the process started
# next to a bare Qt Quick window of the same size (kestrap-bench-startup-bare) timed the same way.
# The two are started in turn, so both medians come from the same minutes of the same machine: on
# a busy machine both rise, and the difference is what the program itself costs.
# Each run starts with empty data and config folders (first start, no session). Prints the
# medians of RUNS runs (default 10) and writes every run to bench/results/startup.txt.
#
#   bench/startup/run.sh                 builds Release in build/bench and runs
#   BUILD_DIR=/path RUNS=20 bench/startup/run.sh
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
. "$root/bench/measure.sh"
build="${BUILD_DIR:-$root/build/bench}"
runs="${RUNS:-10}"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
ninja -C "$build" -j 2 kestrap-bench-startup kestrap-bench-startup-bare >/dev/null
bin="$build/bench/startup/kestrap-bench-startup"
bare="$build/bench/startup/kestrap-bench-startup-bare"

results="$root/bench/results"
mkdir -p "$results"
out="$results/startup.txt"
: >"$out"

frames=()
rss=()
bareFrames=()
bareRss=()
for i in $(seq 1 "$runs"); do
  run="$(start_once "$bin")"
  ms="${run% *}" kib="${run#* }"
  frames+=("$ms")
  rss+=("$kib")
  run="$(start_once "$bare")"
  bms="${run% *}" bkib="${run#* }"
  bareFrames+=("$bms")
  bareRss+=("$bkib")
  echo "run $i: first frame ${ms} ms, VmRSS ${kib} KiB; bare Qt Quick window: first frame ${bms} ms, VmRSS ${bkib} KiB" | tee -a "$out"
done

frame_median="$(printf '%s\n' "${frames[@]}" | median)"
rss_median="$(printf '%s\n' "${rss[@]}" | median)"
bare_frame_median="$(printf '%s\n' "${bareFrames[@]}" | median)"
bare_rss_median="$(printf '%s\n' "${bareRss[@]}" | median)"
echo "median of $runs runs: first frame ${frame_median} ms, VmRSS at 5 s ${rss_median} KiB" | tee -a "$out"
echo "bare Qt Quick window, same runs: first frame ${bare_frame_median} ms, VmRSS at 5 s ${bare_rss_median} KiB" | tee -a "$out"

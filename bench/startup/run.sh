#!/usr/bin/env bash
# Start-up benchmark of the real host and page, offscreen with the software renderer:
#   - time from exec of the process to the main window's first frame (QQuickWindow::frameSwapped)
#   - resident memory (VmRSS) 5 s after the process started
# Each run starts with empty data and config folders (first start, no session). Prints the
# median of RUNS runs (default 10) and writes every run to bench/results/startup.txt.
#
#   bench/startup/run.sh                 builds Release in build/bench and runs
#   BUILD_DIR=/path RUNS=20 bench/startup/run.sh
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
. "$root/bench/measure.sh"
build="${BUILD_DIR:-$root/build/bench}"
runs="${RUNS:-10}"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
ninja -C "$build" -j 2 kestrap-bench-startup >/dev/null
bin="$build/bench/startup/kestrap-bench-startup"

results="$root/bench/results"
mkdir -p "$results"
out="$results/startup.txt"
: >"$out"

frames=()
rss=()
for i in $(seq 1 "$runs"); do
  run="$(start_once "$bin")"
  ms="${run% *}" kib="${run#* }"
  frames+=("$ms")
  rss+=("$kib")
  echo "run $i: first frame ${ms} ms, VmRSS ${kib} KiB" | tee -a "$out"
done

frame_median="$(printf '%s\n' "${frames[@]}" | median)"
rss_median="$(printf '%s\n' "${rss[@]}" | median)"
echo "median of $runs runs: first frame ${frame_median} ms, VmRSS at 5 s ${rss_median} KiB" | tee -a "$out"

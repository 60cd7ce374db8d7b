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
build="${BUILD_DIR:-$root/build/bench}"
runs="${RUNS:-10}"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
ninja -C "$build" -j 2 kestrap-bench-startup >/dev/null
bin="$build/bench/startup/kestrap-bench-startup"

results="$root/bench/results"
mkdir -p "$results"
out="$results/startup.txt"
: >"$out"

median() { sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.1f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

frames=()
rss=()
for i in $(seq 1 "$runs"); do
  tmp="$(mktemp -d)"
  mkdir -p "$tmp/data" "$tmp/config" "$tmp/runtime"
  chmod 700 "$tmp/runtime"
  # The launch time is taken in the same subshell that then becomes the program.
  lines="$( (date +%s%N; exec env QT_QPA_PLATFORM=offscreen QT_QUICK_BACKEND=software \
    XDG_DATA_HOME="$tmp/data" XDG_CONFIG_HOME="$tmp/config" XDG_STATE_HOME="$tmp/state" XDG_RUNTIME_DIR="$tmp/runtime" \
    "$bin" 2>/dev/null) )"
  rm -rf "$tmp"
  t0="$(sed -n 1p <<<"$lines")"
  frame_ns="$(awk '$1 == "first-frame-realtime-ns" { print $2 }' <<<"$lines")"
  kib="$(awk '$1 == "rss-kib" { print $2 }' <<<"$lines")"
  if [ -z "$frame_ns" ] || [ -z "$kib" ]; then
    echo "run $i: the program reported no first frame or no memory figure" >&2
    exit 1
  fi
  ms="$(awk -v a="$t0" -v b="$frame_ns" 'BEGIN { printf "%.1f", (b - a) / 1e6 }')"
  frames+=("$ms")
  rss+=("$kib")
  echo "run $i: first frame ${ms} ms, VmRSS ${kib} KiB" | tee -a "$out"
done

frame_median="$(printf '%s\n' "${frames[@]}" | median)"
rss_median="$(printf '%s\n' "${rss[@]}" | median)"
echo "median of $runs runs: first frame ${frame_median} ms, VmRSS at 5 s ${rss_median} KiB" | tee -a "$out"

#!/usr/bin/env bash
# Memory and CPU of Kestrap Link under a virtual X display (Xvfb), next to a bare Qt Quick window
# measured in the same run:
#   - bare Qt Quick window, software renderer and GPU renderer (OpenGL through Mesa)
#   - the program with its window shown, with the software renderer (its default) and the GPU one
#   - the program with its window hidden for 60 s
#   - the program linked and connected with OBS (fake obs-websocket) and chat (fake IRC server),
#     the cloud answering heartbeats (fake), window shown
# For each: resident (Rss), proportional (Pss) and private (Private_Clean + Private_Dirty) memory
# from /proc/<pid>/smaps_rollup at the end, and the CPU share of one core over the idle period.
# Writes the table to bench/results/memory.txt.
#
#   bench/memory/run.sh                 builds Release in build/bench and runs (about 4 minutes)
#   BUILD_DIR=/path SETTLE=10 IDLE=20 HIDDEN=60 bench/memory/run.sh
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${BUILD_DIR:-$root/build/bench}"
settle="${SETTLE:-10}"
idle="${IDLE:-20}"
hidden="${HIDDEN:-60}"

if [ "${1:-}" != "--inside-display" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  ninja -C "$build" -j 2 kestrap-bench-memory >/dev/null
  mkdir -p "$root/bench/results"
  xvfb-run -a -s "-screen 0 1280x800x24" env BUILD_DIR="$build" SETTLE="$settle" IDLE="$idle" HIDDEN="$hidden" \
    bash "${BASH_SOURCE[0]}" --inside-display | tee "$root/bench/results/memory.txt"
  exit "${PIPESTATUS[0]}"
fi

bin="$build/bench/memory/kestrap-bench-memory"
tick="$(getconf CLK_TCK)"
work="$(mktemp -d)"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
memory() { # rss pss private, in MiB
  awk '/^Rss:/ { r = $2 } /^Pss:/ { p = $2 } /^Private_(Clean|Dirty):/ { v += $2 }
       END { printf "%.1f %.1f %.1f", r / 1024, p / 1024, v / 1024 }' "/proc/$1/smaps_rollup"
}
wait_for() { # file word seconds
  local i
  for i in $(seq 1 $(($3 * 10))); do
    grep -q "^$2\$" "$1" 2>/dev/null && return 0
    sleep 0.1
  done
  echo "run: no '$2' within $3 s; output: $(cat "$1")" >&2
  exit 1
}

printf '%-44s %9s %9s %11s %12s\n' "case" "rss_MiB" "pss_MiB" "private_MiB" "cpu_%_1core"

# measure <label> <idle seconds> <ready word> <env...> -- <args...>
measure() {
  local label="$1" period="$2" word="$3"
  shift 3
  local envs=()
  while [ "$1" != "--" ]; do envs+=("$1"); shift; done
  shift
  local dir
  dir="$(mktemp -d -p "$work")"
  mkdir -p "$dir/data" "$dir/config" "$dir/runtime"
  chmod 700 "$dir/runtime"
  env XDG_DATA_HOME="$dir/data" XDG_CONFIG_HOME="$dir/config" XDG_STATE_HOME="$dir/state" XDG_RUNTIME_DIR="$dir/runtime" \
    QT_LOGGING_RULES="*.debug=false;kestrap.*.info=false" "${envs[@]}" "$bin" "$@" >"$dir/out" 2>"$dir/err" &
  local pid=$!
  pids+=("$pid")
  wait_for "$dir/out" ready 30
  [ "$word" = ready ] || wait_for "$dir/out" "$word" 60
  sleep "$settle"
  local t0 t1
  t0="$(cpu_ticks "$pid")"
  sleep "$period"
  t1="$(cpu_ticks "$pid")"
  local mem cpu
  mem="$(memory "$pid")"
  cpu="$(awk -v a="$t0" -v b="$t1" -v hz="$tick" -v s="$period" 'BEGIN { printf "%.2f", 100 * (b - a) / hz / s }')"
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  read -r rss pss priv <<<"$mem"
  printf '%-44s %9s %9s %11s %12s\n' "$label" "$rss" "$pss" "$priv" "$cpu"
}

gpu=(QT_QUICK_BACKEND=rhi LIBGL_ALWAYS_SOFTWARE=1)
measure "bare Qt Quick window, software renderer" "$idle" ready -- bare
measure "bare Qt Quick window, GPU renderer" "$idle" ready "${gpu[@]}" -- bare
measure "Kestrap Link shown (default: software)" "$idle" ready -- app
measure "Kestrap Link shown, GPU renderer" "$idle" ready "${gpu[@]}" -- app
measure "Kestrap Link hidden for ${hidden} s" "$hidden" hidden -- app hide-after 2

# Linked and connected: fake OBS, cloud and chat in a process of their own.
"$bin" peers >"$work/peers" 2>/dev/null &
pids+=("$!")
for i in $(seq 1 100); do [ -s "$work/peers" ] && break; sleep 0.1; done
measure "Kestrap Link connected (OBS, chat), shown" "$((idle > 30 ? idle : 30))" connected \
  KESTRAP_BENCH_PEERS="$(head -1 "$work/peers")" -- app
echo "settle ${settle} s after the first frame, then CPU over the idle period; Xvfb 1280x800x24"

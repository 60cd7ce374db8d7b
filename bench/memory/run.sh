#!/usr/bin/env bash
# Memory and CPU of Kestrap Link on a virtual X desktop with a system tray (Xvfb and IceWM, whose
# task bar holds the tray), next to a bare Qt Quick window of the same size measured in the same
# run, for the build on the system's libraries and for the portable bundle (scripts/package --tar;
# a copy of the benchmark program sits in the bundle beside kestrap-link, finding the bundle's
# libraries the way it does):
#   - bare          a QGuiApplication with one 460 x 720 QQuickWindow (software renderer)
#   - shown         the program with its window shown
#   - tray          the window closed into the tray (as Control-W or the close button), measured
#                   TRAY seconds later (30); then the tray menu's item opens it again, timed from that
#                   choice to the first frame of the window built again; then, closed into the tray
#                   and released once more, a later start of the program opens it, timed from that
#                   start to the first frame
#   - hidden        started with --hidden, as at login: no window asked for
#   - connected     linked and connected with OBS (fake obs-websocket), chat (fake IRC server) and
#                   the cloud answering heartbeats (fake), window shown
#   - connected-tray  the same, its window closed into the tray, measured TRAY seconds later
#   - with GPU=1 also the bare window and the program shown with the GPU renderer (system build)
# For each, from /proc/<pid>/smaps_rollup at the end: private dirty memory (what this process alone
# costs, whatever else runs), PSS (its share of every page it maps), RSS and private clean (the
# pages of libraries that no other process maps right now: with OBS or another Qt program open
# they turn shared), and the CPU share of one core over the measured period.
# Writes the table to bench/results/memory.txt.
#
#   bench/memory/run.sh                 builds Release in build/bench and runs (about 9 minutes)
#   BUILD_DIR=/path SETTLE=10 IDLE=20 TRAY=30 RELEASE=8 GPU=1 NO_BUNDLE=1 bench/memory/run.sh
#   CASES="connected" RUNS=5 NO_BUNDLE=1 bench/memory/run.sh     one case, five times
#   MAPS=12 CASES="tray" NO_BUNDLE=1 bench/memory/run.sh   also the 12 mappings with the most private
#                                   dirty memory at the end of each case (by file; [heap], [anon])
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${BUILD_DIR:-$root/build/bench}"
settle="${SETTLE:-10}"
idle="${IDLE:-20}"
tray="${TRAY:-30}"
# The program releases a window closed into the tray 5 s later; the later start comes after that.
release="${RELEASE:-8}"
cases="${CASES:-bare shown tray hidden connected connected-tray}"
runs="${RUNS:-1}"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTRAP_BENCH=ON >/dev/null
ninja -C "$build" -j 2 kestrap-link kestrap-bench-memory kestrap-bench-peers >/dev/null
mkdir -p "$root/bench/results"
out="$root/bench/results/memory.txt"
: >"$out"

tick="$(getconf CLK_TCK)"
work="$(mktemp -d)"
pids=()
cleanup() {
  local p
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

system_bin="$build/bench/memory/kestrap-bench-memory"
peers_bin="$build/bench/memory/kestrap-bench-peers"
variants=(system)
if [ -z "${NO_BUNDLE:-}" ]; then
  archive="$(bash "$root/scripts/package" --tar --build-dir "$build" --out "$work/dist" 2>/dev/null | tail -n 1)"
  tar -xzf "$archive" -C "$work"
  bundle="$work/$(basename "$archive" .tar.gz)"
  bundle_bin="$bundle/kestrap-bench-memory"
  install -m 755 "$system_bin" "$bundle_bin"
  strip --strip-unneeded "$bundle_bin"
  patchelf --force-rpath --set-rpath '$ORIGIN/lib' "$bundle_bin"
  case "$(ldd "$bundle_bin" | awk '$1 == "libQt6Core.so.6" { print $3 }')" in
    "$bundle"/*) ;;
    *) echo "the bundled copy does not find QtCore in the bundle" >&2; exit 1 ;;
  esac
  variants+=(bundle)
fi
# Pages of a file just written (the binaries linked, the bundle unpacked) stay dirty in the page
# cache until written back, and smaps counts them as private dirty in every process that maps them:
# a freshly linked program read 1.4 MiB more than the same program a minute later.
sync

# The desktop: Xvfb, and IceWM for a window manager with a system tray.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
pids+=("$!")
for _ in $(seq 1 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -1 "$work/display")"
mkdir -p "$work/wmhome"
HOME="$work/wmhome" icewm >/dev/null 2>&1 &
pids+=("$!")
# The tray is there once IceWM's task bar owns the system-tray selection.
for _ in $(seq 1 100); do
  xdotool search --classname icewm >/dev/null 2>&1 && break
  sleep 0.1
done
sleep 2

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
memory() { # private_dirty pss rss private_clean, in MiB
  awk '/^Rss:/ { r = $2 } /^Pss:/ { p = $2 } /^Private_Dirty:/ { d = $2 } /^Private_Clean:/ { c = $2 }
       END { printf "%.1f %.1f %.1f %.1f", d / 1024, p / 1024, r / 1024, c / 1024 }' "/proc/$1/smaps_rollup"
}
top_mappings() { # pid count: private dirty KiB per mapped file, [heap], [anon], ...; the largest first
  awk '/^[0-9a-f]+-[0-9a-f]+ / { name = NF >= 6 ? $6 : "[anon]"; sub(/.*\//, "", name) }
       /^Private_Dirty:/ { kib[name] += $2 }
       END { for (n in kib) if (kib[n] > 0) printf "%8d KiB  %s\n", kib[n], n }' "/proc/$1/smaps" |
    sort -rn | head -n "$2"
}
# wait_for <file> <word> <seconds> [<count>]: until the word has been said (count times).
wait_for() {
  local i
  for i in $(seq 1 $(($3 * 10))); do
    [ "$(grep -c "^$2\$" "$1" 2>/dev/null)" -ge "${4:-1}" ] && return 0
    sleep 0.1
  done
  echo "run: no '$2' (${4:-1} wanted) within $3 s; output: $(cat "$1")" >&2
  exit 1
}
# shown_again <file> <n> <since ms>: ms from <since> to the n-th window built again drawing its
# first frame (nothing if none came within 10 s).
shown_again() {
  local i
  for i in $(seq 1 100); do
    [ "$(grep -c "^shown-again " "$1")" -ge "$2" ] && break
    sleep 0.1
  done
  awk -v n="$2" -v t="$3" '$1 == "shown-again" && ++seen == n { print $2 - t; exit }' "$1"
}
say() { echo "$*" | tee -a "$out"; }

say "$(printf '%-30s %-7s %11s %8s %8s %11s %6s' case build priv_dirty pss rss priv_clean cpu_%)"

# measure <label> <variant> <binary> <settle s> <period s> <ready word> <env...> -- <args...>
# The process runs until <ready word>, then <settle s>, then <period s> over which the CPU is taken;
# the memory is read at the end.
measure() {
  local label="$1" variant="$2" bin="$3" wait="$4" period="$5" word="$6"
  shift 6
  local envs=()
  while [ "$1" != "--" ]; do envs+=("$1"); shift; done
  shift
  local dir
  dir="$(mktemp -d -p "$work")"
  mkdir -p "$dir/data" "$dir/config" "$dir/runtime"
  chmod 700 "$dir/runtime"
  env XDG_DATA_HOME="$dir/data" XDG_CONFIG_HOME="$dir/config" XDG_STATE_HOME="$dir/state" XDG_RUNTIME_DIR="$dir/runtime" \
    QT_LOGGING_RULES="*.debug=false;kestrap.*.info=false" ${envs[@]+"${envs[@]}"} "$bin" "$@" >"$dir/out" 2>"$dir/err" &
  local pid=$!
  pids+=("$pid")
  wait_for "$dir/out" ready 30
  [ "$word" = ready ] || wait_for "$dir/out" "$word" 60
  if grep -q "No system tray" "$dir/err"; then
    echo "run: the program found no system tray on this desktop" >&2
    exit 1
  fi
  sleep "$wait"
  local t0 t1
  t0="$(cpu_ticks "$pid")"
  sleep "$period"
  t1="$(cpu_ticks "$pid")"
  local mem cpu maps=""
  mem="$(memory "$pid")"
  [ -n "${MAPS:-}" ] && maps="$(top_mappings "$pid" "$MAPS")"
  cpu="$(awk -v a="$t0" -v b="$t1" -v hz="$tick" -v s="$period" 'BEGIN { printf "%.2f", 100 * (b - a) / hz / s }')"
  local reopen="" trayopen=""
  if [ "$word" = hidden ]; then
    # Opened again from the tray menu (its item chosen as a click does): from the choice to the
    # first frame of the window built again.
    local asked
    asked="$(date +%s%3N)"
    kill -USR1 "$pid"
    trayopen="$(shown_again "$dir/out" 1 "$asked")"
    # Closed into the tray again, and released; then opened by a later start, as from the
    # desktop's menu: from its launch to the first frame of the window built again.
    kill -USR2 "$pid"
    wait_for "$dir/out" hidden 10 2
    sleep "$release"
    local launched
    launched="$(date +%s%3N)"
    env XDG_DATA_HOME="$dir/data" XDG_CONFIG_HOME="$dir/config" XDG_STATE_HOME="$dir/state" \
      XDG_RUNTIME_DIR="$dir/runtime" ${envs[@]+"${envs[@]}"} "$bin" app >/dev/null 2>&1 || true
    reopen="$(shown_again "$dir/out" 2 "$launched")"
  fi
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  read -r dirty pss rss clean <<<"$mem"
  say "$(printf '%-30s %-7s %11s %8s %8s %11s %6s' "$label" "$variant" "$dirty" "$pss" "$rss" "$clean" "$cpu")"
  if [ -n "$maps" ]; then
    say "$(sed 's/^/    /' <<<"$maps")"
  fi
  if [ "$word" = hidden ]; then
    say "$(printf '  %-28s %-7s %s ms from the choice to its first frame' "opened from the tray menu" "$variant" "${trayopen:-(not built again)}")"
    say "$(printf '  %-28s %-7s %s ms from the later start to its first frame' "opened by a later start" "$variant" "${reopen:-(not built again)}")"
  fi
}

# Linked and connected: fake OBS, cloud and chat in a process of their own.
"$peers_bin" >"$work/peers" 2>/dev/null &
pids+=("$!")
for _ in $(seq 1 100); do [ -s "$work/peers" ] && break; sleep 0.1; done
peers="$(head -1 "$work/peers")"

for variant in "${variants[@]}"; do
  bin="$system_bin"
  [ "$variant" = bundle ] && bin="$bundle_bin"
  for _ in $(seq 1 "$runs"); do
    for case in $cases; do
      case "$case" in
        bare) measure "bare Qt Quick window" "$variant" "$bin" "$settle" "$idle" ready -- bare ;;
        shown) measure "shown" "$variant" "$bin" "$settle" "$idle" ready -- app ;;
        tray) measure "closed into the tray, ${tray} s" "$variant" "$bin" 0 "$tray" hidden -- app hide-after "$settle" ;;
        hidden) measure "started --hidden" "$variant" "$bin" "$settle" "$idle" ready -- app --hidden ;;
        connected)
          measure "connected (OBS, chat), shown" "$variant" "$bin" "$settle" "$((idle > 30 ? idle : 30))" connected \
            KESTRAP_BENCH_PEERS="$peers" -- app ;;
        connected-tray)
          measure "connected, in the tray, ${tray} s" "$variant" "$bin" 0 "$tray" hidden \
            KESTRAP_BENCH_PEERS="$peers" -- app hide-after "$((settle * 2))" ;;
        *) echo "run: unknown case '$case'" >&2; exit 2 ;;
      esac
    done
  done
done
if [ -n "${GPU:-}" ]; then
  gpu=(QT_QUICK_BACKEND=rhi LIBGL_ALWAYS_SOFTWARE=1)
  measure "bare Qt Quick window, GPU" system "$system_bin" "$settle" "$idle" ready "${gpu[@]}" -- bare
  measure "shown, GPU renderer" system "$system_bin" "$settle" "$idle" ready "${gpu[@]}" -- app
fi
say "MiB from smaps_rollup; settle ${settle} s after the first frame, then CPU over ${idle} s (the tray case: over" \
  "the ${tray} s after the window was closed); Xvfb 1280x800x24 with IceWM's tray; $(date -u +%Y-%m-%dT%H:%MZ)"

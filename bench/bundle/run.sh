#!/usr/bin/env bash
# The portable Linux bundle, in one run on the shared Release tree (build/bench):
#   - how long `scripts/package --tar --build-dir` takes;
#   - the archive's size, compressed and unpacked (and how much of it is libraries);
#   - start to first frame (QQuickWindow::frameSwapped) and resident memory (VmRSS) 5 s after the
#     start, offscreen with the software renderer, of the bundle against the same build on the
#     system's libraries: RUNS runs of each (default 10), alternated, after one warm-up run each
#     so that both read their libraries from the page cache; medians printed.
# Start-up is timed with the start-up benchmark's program (bench/startup), the shipped host and
# page with a probe for the first frame: in the bundle it sits beside kestrap-link with the same
# run path, so the two variants differ only in the libraries and plugins they load.
#
#   bench/bundle/run.sh                 (BUILD_DIR and RUNS override)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
. "$root/bench/measure.sh"
build="${BUILD_DIR:-$root/build/bench}"
runs="${RUNS:-10}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
ninja -C "$build" -j 2 kestrap-link kestrap-bench-startup >/dev/null

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
results="$root/bench/results"
mkdir -p "$results"
out="$results/bundle.txt"
: >"$out"
say() { echo "$*" | tee -a "$out"; }
mib() { awk -v b="$1" 'BEGIN { printf "%.1f MiB", b / 1048576 }'; }

start_ns="$(date +%s%N)"
archive="$(bash "$root/scripts/package" --tar --build-dir "$build" --out "$work/dist" 2>/dev/null)"
end_ns="$(date +%s%N)"
tar -xzf "$archive" -C "$work"
bundle="$work/$(basename "$archive" .tar.gz)"

say "scripts/package --tar (from the built tree): $(awk -v a="$start_ns" -v b="$end_ns" 'BEGIN { printf "%.1f", (b - a) / 1e9 }') s"
say "archive $(basename "$archive"): $(mib "$(stat -c %s "$archive")") compressed," \
  "$(mib "$(du -sb "$bundle" | cut -f1)") unpacked in $(find "$bundle" -type f | wc -l) files" \
  "(lib/ $(mib "$(du -sb "$bundle/lib" | cut -f1)"), plugins/ $(mib "$(du -sb "$bundle/plugins" | cut -f1)")," \
  "qml/ $(mib "$(du -sb "$bundle/qml" | cut -f1)"))"

# The probe program as the bundle's executable would be: stripped, finding lib/ beside it.
probe="$bundle/kestrap-bench-startup"
install -m 755 "$build/bench/startup/kestrap-bench-startup" "$probe"
strip --strip-unneeded "$probe"
patchelf --force-rpath --set-rpath '$ORIGIN/lib' "$probe"
qtcore="$(ldd "$probe" | awk '$1 == "libQt6Core.so.6" { print $3 }')"
case "$qtcore" in
  "$bundle"/*) ;;
  *) echo "the bundled probe finds QtCore at '$qtcore', not in the bundle" >&2; exit 1 ;;
esac
system="$build/bench/startup/kestrap-bench-startup"

start_once "$system" >/dev/null
start_once "$probe" >/dev/null
: >"$work/system"
: >"$work/bundle"
for i in $(seq 1 "$runs"); do
  s="$(start_once "$system")"
  b="$(start_once "$probe")"
  echo "$s" >>"$work/system"
  echo "$b" >>"$work/bundle"
  echo "run $i: system libraries ${s% *} ms ${s#* } KiB, bundle ${b% *} ms ${b#* } KiB" >>"$out"
done
for variant in system bundle; do
  frame="$(awk '{ print $1 }' "$work/$variant" | median)"
  rss="$(awk '{ print $2 }' "$work/$variant" | median)"
  label="the bundle             "
  [ "$variant" = system ] && label="the system's libraries "
  say "$label first frame ${frame} ms, VmRSS at 5 s ${rss} KiB (median of $runs)"
done

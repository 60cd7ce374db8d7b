#!/usr/bin/env bash
# Update benchmark, in the shared Release tree (build/bench):
#   1. checking the signature of a 100 MB archive, against `minisign -V` on the same file in the
#      same run (median of RUNS runs each, whole processes: start, read, hash, verify);
#   2. the peak resident memory of installing that archive (held in memory, as a download is)
#      over a portable bundle, above the figure before the archive was read.
#   bench/update/run.sh                 (BUILD_DIR and RUNS override)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${BUILD_DIR:-$root/build/bench}"
runs="${RUNS:-5}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
ninja -C "$build" -j2 bench_update >/dev/null
bin="$build/bench/update/bench_update"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
top="kestrap-link-9.9.9-linux-$(uname -m)"
mkdir -p "$work/src/$top"
printf '#!/bin/sh\n' >"$work/src/$top/kestrap-link"
chmod 755 "$work/src/$top/kestrap-link"
printf 'kestrap-link\n' >"$work/src/$top/kestrap-link.portable"
# Incompressible content, so the archive itself is 100 MB.
head -c $((100 * 1024 * 1024)) /dev/urandom >"$work/src/$top/payload.bin"
tar -cf - -C "$work/src" "$top" | gzip -1 >"$work/update.tar.gz"
minisign -G -W -p "$work/key.pub" -s "$work/key.sec" >/dev/null
minisign -S -s "$work/key.sec" -m "$work/update.tar.gz" -x "$work/update.tar.gz.minisig" >/dev/null
size_mb="$(awk -v b="$(stat -c %s "$work/update.tar.gz")" 'BEGIN { printf "%.1f", b / 1048576 }')"

. "$root/bench/measure.sh"
ms() { local t0 t1; t0="$(date +%s%N)"; "$@" >/dev/null; t1="$(date +%s%N)"; awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.1f\n", (b - a) / 1e6 }'; }

ours=()
theirs=()
cat "$work/update.tar.gz" >/dev/null # both start from a warm page cache
for _ in $(seq 1 "$runs"); do
  theirs+=("$(ms minisign -V -q -p "$work/key.pub" -m "$work/update.tar.gz" -x "$work/update.tar.gz.minisig")")
  ours+=("$(ms "$bin" verify "$work/update.tar.gz" "$work/key.pub" "$work/update.tar.gz.minisig")")
done
ours_ms="$(printf '%s\n' "${ours[@]}" | median)"
theirs_ms="$(printf '%s\n' "${theirs[@]}" | median)"
ratio="$(awk -v a="$ours_ms" -v b="$theirs_ms" 'BEGIN { printf "%.2f", a / b }')"
echo "verify ${size_mb} MB archive: kestrap ${ours_ms} ms, minisign -V ${theirs_ms} ms, ratio ${ratio}x (median of $runs)"

mkdir -p "$work/apps/Kestrap Link"
cp -a "$work/src/$top/kestrap-link" "$work/src/$top/kestrap-link.portable" "$work/apps/Kestrap Link/"
out="$("$bin" install "$work/update.tar.gz" "$work/apps/Kestrap Link/kestrap-link")"
above="$(awk '$1 == "above-idle-kib" { print $2 }' <<<"$out")"
idle="$(awk '$1 == "idle-rss-kib" { print $2 }' <<<"$out")"
echo "install ${size_mb} MB archive: peak resident memory ${above} KiB above idle (idle ${idle} KiB)"

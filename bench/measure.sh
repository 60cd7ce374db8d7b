# Sourced by the benchmark scripts (bash).

# The median of the numbers on standard input, one a line.
median() { sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.1f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# One first start of a start-up probe (bench/startup's program, or one like it) offscreen with the
# software renderer, in empty data, config, state and runtime folders: prints "<ms from exec to
# the first frame> <VmRSS KiB 5 s after the start>".
start_once() {
  local bin="$1" home lines t0 frame kib
  home="$(mktemp -d)"
  mkdir -p "$home/data" "$home/config" "$home/state" "$home/runtime"
  chmod 700 "$home/runtime"
  # The launch time is taken in the same subshell that then becomes the program.
  lines="$( (date +%s%N; exec env QT_QPA_PLATFORM=offscreen QT_QUICK_BACKEND=software \
    XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_STATE_HOME="$home/state" \
    XDG_RUNTIME_DIR="$home/runtime" "$bin" 2>/dev/null) )"
  rm -rf "$home"
  t0="$(sed -n 1p <<<"$lines")"
  frame="$(awk '$1 == "first-frame-realtime-ns" { print $2 }' <<<"$lines")"
  kib="$(awk '$1 == "rss-kib" { print $2 }' <<<"$lines")"
  if [ -z "$frame" ] || [ -z "$kib" ]; then
    echo "$bin reported no first frame or no memory figure" >&2
    return 1
  fi
  awk -v a="$t0" -v b="$frame" -v k="$kib" 'BEGIN { printf "%.1f %d\n", (b - a) / 1e6, k }'
}

# Sourced by the benchmarks that run the front end without a window. Builds the given target in
# the Release tree (build/bench, or BUILD_DIR) and sets:
#   root, build, results     the checkout, the build tree, bench/results (made)
#   tmp                      a private folder, removed on exit
#   offscreen                an env prefix: Qt's offscreen platform, XDG folders inside tmp, the
#                            program's debug logging off
#
#   . "$(dirname "${BASH_SOURCE[0]}")/../offscreen.sh" kestrap-bench-idle
#   "${offscreen[@]}" "$build/bench/idle/kestrap-bench-idle" ...
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD_DIR:-$root/build/bench}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
ninja -C "$build" -j 2 "$1" >/dev/null

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/data" "$tmp/config" "$tmp/runtime"
chmod 700 "$tmp/runtime"
results="$root/bench/results"
mkdir -p "$results"
offscreen=(env QT_QPA_PLATFORM=offscreen XDG_DATA_HOME="$tmp/data" XDG_CONFIG_HOME="$tmp/config" XDG_STATE_HOME="$tmp/state"
  XDG_RUNTIME_DIR="$tmp/runtime" QT_LOGGING_RULES="kestrap.*.debug=false")

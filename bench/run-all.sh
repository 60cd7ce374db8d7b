#!/usr/bin/env bash
# Runs every benchmark one after the other in one Release build (build/bench) and keeps their
# output in bench/results/. The idle benchmark takes 10 minutes (IDLE_SECONDS shortens it), the
# memory one about 10 (it packs the portable bundle too), the soak just over an hour
# (SOAK_SECONDS shortens it).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
mkdir -p "$root/bench/results"
bash "$root/bench/startup/run.sh"
sh "$root/bench/obsclient/run.sh" | tee "$root/bench/results/obsclient.txt"
sh "$root/bench/chat/run.sh" | tee "$root/bench/results/chat.txt"
bash "$root/bench/update/run.sh" | tee "$root/bench/results/update.txt"
bash "$root/bench/bundle/run.sh" # writes bench/results/bundle.txt itself
sh "$root/bench/relay/run.sh" | tee "$root/bench/results/relay.txt"
sh "$root/bench/obsopen/run.sh" | tee "$root/bench/results/obsopen.txt"
bash "$root/bench/idle/run.sh" "${IDLE_SECONDS:-600}"
bash "$root/bench/memory/run.sh"
bash "$root/bench/soak/run.sh" "${SOAK_SECONDS:-3600}"

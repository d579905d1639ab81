#!/usr/bin/env bash
# How long dapplewick-cli takes to end after SIGINT while its helpers start: the synthetic
# helper is held at its start (DW_SYNTHETIC_FATES: "start slow", or "start stop" for a build
# whose helper cannot be slowed), the signal is sent once a helper process runs, and the time
# from the signal to the program's exit is printed for each of several tries.
#   bench/stop_during_start.sh [BUILD_DIR] [FATE] [TRIES] [JOBS]
# DW_OFFICE_HELPER may name another build's synthetic helper (one that knows "start slow").
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
fate=${2:-start slow}
tries=${3:-5}
jobs=${4:-2}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'synthetic-deck\nslides 3\nsize 64 36\n' >"$work/talk.pptx"
now() { date +%s.%N; }
echo "load: $(uptime | sed 's/.*load average: //')"
# Job control: a program started in the background keeps SIGINT (without it, the shell starts
# it with SIGINT ignored, and the program rightly keeps it ignored).
set -m
for try in $(seq "$tries"); do
  mkdir -p "$work/tmp$try" "$work/out$try"
  for _ in $(seq 8); do echo "$fate"; done >"$work/fates$try"
  DW_OFFICE_BACKEND=synthetic DW_SYNTHETIC_FATES="$work/fates$try" TMPDIR="$work/tmp$try" \
    "$build/bin/dapplewick-cli" --quiet -j "$jobs" -o "$work/out$try" -- "$work/talk.pptx" \
    2>/dev/null &
  cli=$!
  # A helper runs once a child of the program runs the helper program.
  for _ in $(seq 500); do
    helper=$(pgrep -P "$cli" -f dapplewick-office-synthetic || true)
    [ -n "$helper" ] && break
    sleep 0.01
  done
  sleep 0.2  # well inside its start
  t0=$(now)
  kill -INT "$cli"
  status=0
  wait "$cli" || status=$?
  t=$(echo "$(now) - $t0" | bc)
  left=$(find "$work/tmp$try" -mindepth 1 | wc -l)
  printf 'try %d: ended %.3f s after SIGINT, status %d, %d entries left in TMPDIR\n' \
    "$try" "$t" "$status" "$left"
done

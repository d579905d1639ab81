#!/usr/bin/env bash
# A run of many small decks under a low descriptor limit (both soft and hard, as `ulimit -n`
# sets them): every deck converted, the program's descriptors and memory bounded whatever the
# number of decks, and no helper folder left behind.
#   many-decks.sh CLI DECKS DESCRIPTOR_LIMIT MAX_DESCRIPTORS MAX_RESIDENT_MB
# A MAX_RESIDENT_MB of 0 leaves memory unchecked (under a sanitizer, whose own bookkeeping
# grows with every allocation freed).
# Skipped (77) when DW_MANY_DECKS_LARGE is not set and DECKS is over 10,000.
set -euo pipefail
cli=$1 decks=$2 limit=$3 max_fds=$4 max_mb=$5
if [ "$decks" -gt 10000 ] && [ -z "${DW_MANY_DECKS_LARGE:-}" ]; then
  echo "set DW_MANY_DECKS_LARGE=1 to run $decks decks"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/in" "$work/tmp"
python3 - "$work/in" "$decks" <<'PY'
import sys
folder, count = sys.argv[1], int(sys.argv[2])
for i in range(count):
    with open(f"{folder}/d{i}.pptx", "w") as deck:
        deck.write("synthetic-deck\nslides 1\nsize 64 48\n")
PY

(
  ulimit -n "$limit"
  # The watchdog: a run that hangs fails instead of waiting for ctest.
  TMPDIR="$work/tmp" DW_OFFICE_BACKEND=synthetic timeout 900 "$cli" -j 2 -o "$work/out" "$work/in" \
    > "$work/err" 2>&1 &
  echo $! > "$work/pid"
  status=0
  wait $! || status=$?
  echo "$status" > "$work/status"
) &
runner=$!
while [ ! -s "$work/pid" ]; do sleep 0.01; done
pid=$(pgrep -P "$(cat "$work/pid")" || cat "$work/pid")
peak_fds=0 peak_kb=0
while kill -0 "$pid" 2>/dev/null; do
  # The run may end between the check above and this count: a failed count is not a failure.
  fds=$(find "/proc/$pid/fd" -mindepth 1 -maxdepth 1 2>/dev/null | wc -l || true)
  [ "$fds" -gt "$peak_fds" ] && peak_fds=$fds
  kb=$(awk '/^VmHWM/ {print $2}' "/proc/$pid/status" 2>/dev/null || true)
  [ -n "$kb" ] && peak_kb=$kb
  sleep 0.05
done
wait "$runner" || true
status=$(cat "$work/status")
pictures=$(find "$work/out" -name '*.jpg' | wc -l)
left=$(find "$work/tmp" -mindepth 1 -maxdepth 1 | wc -l)
echo "decks $decks, limit $limit: exit $status, $pictures pictures, peak $peak_fds descriptors," \
  "peak $((peak_kb / 1024)) MB resident, $left folders left"
failed=0
if [ "$status" != 0 ] || [ "$pictures" != "$decks" ]; then
  head -5 "$work/err"
  failed=1
fi
[ "$peak_fds" -le "$max_fds" ] || { echo "more than $max_fds descriptors"; failed=1; }
if [ "$max_mb" -gt 0 ] && [ $((peak_kb / 1024)) -gt "$max_mb" ]; then
  echo "more than $max_mb MB resident"
  failed=1
fi
[ "$left" = 0 ] || { echo "helper folders left behind"; failed=1; }
exit $failed

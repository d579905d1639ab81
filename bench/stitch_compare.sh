#!/usr/bin/env bash
# Stitching 30 and 60 slides of 1280x720 top to bottom: the time ratio (linear is 2.0) and the
# peak memory growth against the final canvas's bytes.   bench/stitch_compare.sh [BUILD_DIR]
set -euo pipefail
bin=${1:-build}/bin/dw_stitch_bench
export QT_QPA_PLATFORM=offscreen
best() {  # the fastest of three runs, as "seconds line"
  for _ in 1 2 3; do
    line=$("$bin" "$1" down 2>/dev/null)
    echo "$(sed -E 's/.*time ([0-9.]+) s.*/\1/' <<<"$line") $line"
  done | sort -n | head -1
}
r30=$(best 30)
r60=$(best 60)
echo "${r30#* }"
echo "${r60#* }"
echo "60/30 time ratio: $(echo "scale=2; ${r60%% *} / ${r30%% *}" | bc)"

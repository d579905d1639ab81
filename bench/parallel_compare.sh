#!/usr/bin/env bash
# Every core on every run, measured with LibreOffice:
#   the window's run (dw_window_run: the engine entry the window uses) with 1 and 2 helpers on
#   the decks of compare.sh, and the 105-slide corpus deck alone, "each" mode, -j 1 and -j 2.
#   bench/parallel_compare.sh [BUILD_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
bin=$build/bin
export QT_QPA_PLATFORM=offscreen DW_OFFICE_BACKEND=libreoffice

# shellcheck source=bench/bench-decks.sh
source "$here/bench/bench-decks.sh"
big=$corpus/ppt/poi-bug56240-105slides.ppt

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
now() { date +%s.%N; }
echo "load: $(uptime | sed 's/.*load average: //')"

for j in 1 2; do
  mkdir -p "$work/window$j"
  "$bin/dw_window_run" -j "$j" -o "$work/window$j" "${decks[@]}" | tee "$work/window$j.txt"
  # The same run with the look at each deck on (previews), side by side.
  rm -rf "$work/window$j" && mkdir -p "$work/window$j"
  "$bin/dw_window_run" -j "$j" -p -o "$work/window$j" "${decks[@]}"
done
w1=$(grep -oE '[0-9.]+ s,' "$work/window1.txt" | cut -d' ' -f1)
w2=$(grep -oE '[0-9.]+ s,' "$work/window2.txt" | cut -d' ' -f1)

for j in 1 2; do
  mkdir -p "$work/big$j"
  t0=$(now)
  "$bin/dapplewick-cli" --quiet -j "$j" -o "$work/big$j" "$big"
  t=$(echo "$(now) - $t0" | bc)
  printf 'the 105-slide deck, -j %d: %.2f s, %d pictures\n' "$j" "$t" "$(ls "$work/big$j" | wc -l)"
  eval "b$j=$t"
done
printf 'window run, 2 helpers against 1: %.2fx   105-slide deck, -j 2 against -j 1: %.2fx\n' \
  "$(echo "$w1 / $w2" | bc -l)" "$(echo "$b1 / $b2" | bc -l)"

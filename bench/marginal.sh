#!/usr/bin/env bash
# The cost of one more slide: dapplewick-cli -j 1 on the 105-slide corpus deck in "each" mode
# minus "first" mode, divided by 104, against pdftoppm -jpeg -r 96 a page of the same deck's PDF
# (made once by soffice, not timed). Each is run three times, alternating; the best counts.
#
#   bench/marginal.sh [BUILD_DIR] [DECK]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
deck=${2:-${DW_CORPUS:-$here/../shared/corpus}/ppt/poi-bug56240-105slides.ppt}
bin=$build/bin
command -v pdftoppm >/dev/null || { echo "marginal.sh needs pdftoppm (poppler-utils)"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
now() { date +%s.%N; }
timed() { local t0; t0=$(now); "$@" >/dev/null 2>&1 || true; echo "$(now) - $t0" | bc; }
best() { printf '%s\n' "$@" | sort -g | head -1; }

soffice -env:UserInstallation="file://$work/profile" --headless --convert-to pdf \
  --outdir "$work" "$deck" >/dev/null 2>&1
pdf=$work/$(basename "${deck%.*}").pdf
pages=$(pdfinfo "$pdf" 2>/dev/null | awk '/^Pages:/ {print $2}' || echo 105)

each=() first=() pdf_times=()
for i in 1 2 3; do
  rm -rf "$work/o"; mkdir -p "$work/o"
  each+=("$(timed "$bin/dapplewick-cli" --quiet -j 1 --mode each -o "$work/o" -- "$deck")")
  slides=$(find "$work/o" -name '*.jpg' | wc -l)
  rm -rf "$work/o"; mkdir -p "$work/o"
  first+=("$(timed "$bin/dapplewick-cli" --quiet -j 1 --mode first -o "$work/o" -- "$deck")")
  rm -rf "$work/p"; mkdir -p "$work/p"
  pdf_times+=("$(timed pdftoppm -jpeg -jpegopt quality=85 -r 96 "$pdf" "$work/p/page")")
done
e=$(best "${each[@]}"); f=$(best "${first[@]}"); p=$(best "${pdf_times[@]}")
echo "load: $(uptime | sed 's/.*load average: //')"
printf 'dapplewick-cli -j 1: each %.2f s (%d slides), first %.2f s: %.1f ms a further slide\n' \
  "$e" "$slides" "$f" "$(echo "($e - $f) * 1000 / ($slides - 1)" | bc -l)"
printf 'pdftoppm -jpeg -r 96: %.2f s for %d pages: %.1f ms a page\n' "$p" "$pages" \
  "$(echo "$p * 1000 / $pages" | bc -l)"

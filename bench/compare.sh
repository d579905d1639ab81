#!/usr/bin/env bash
# Side by side, on the same decks: dapplewick-cli -j 1 and -j 2, the usual pipeline
# (soffice --convert-to pdf, then pdftoppm -jpeg, one deck at a time), the strongest scripted
# peer (one soffice --convert-to pdf for all decks at once, then pdftoppm two files at a time),
# and one process that renders with the helper's code and encodes in one thread, nothing
# around it (dw_lok_floor; dapplewick-cli -j 1 beats it now that it encodes while its helper
# draws the next slide).
#
#   bench/compare.sh [BUILD_DIR] [DECK...]
# Without decks: the valid decks of ../shared/corpus (or $DW_CORPUS) with 1 to 50 slides.
# Also, in the same run: DW_BEFORE_BUILD=DIR adds an older build's dapplewick-cli (-j 1 and
# -j 2), and DW_LIBREOFFICE_25=PROGRAM_FOLDER this build on that LibreOffice (for example
# the one scripts/unpack-libreoffice-25 unpacks).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}; shift || true
bin=$build/bin

given=("$@")
# shellcheck source=bench/bench-decks.sh
source "$here/bench/bench-decks.sh"
[ ${#given[@]} -eq 0 ] || decks=("${given[@]}")
command -v pdftoppm >/dev/null || { echo "compare.sh needs pdftoppm (Debian package poppler-utils)"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
now() { date +%s.%N; }
count() { find "$1" -name '*.jpg' | wc -l; }

run_cli() {  # jobs [bin folder [LibreOffice program folder]]
  local out; out=$(mktemp -d "$work/cli.XXXXXX")
  local t0; t0=$(now)
  DW_LIBREOFFICE_PROGRAM=${3:-${DW_LIBREOFFICE_PROGRAM:-}} \
    "${2:-$bin}/dapplewick-cli" --quiet -j "$1" -o "$out" -- "${decks[@]}" 2>/dev/null || true
  echo "$(echo "$(now) - $t0" | bc) $(count "$out")"
}
run_pipeline() {
  local out=$work/pipe; mkdir -p "$out" "$work/pdf"
  local profile=$work/profile
  local t0; t0=$(now)
  for deck in "${decks[@]}"; do
    local name; name=$(basename "${deck%.*}")
    soffice -env:UserInstallation="file://$profile" --headless --convert-to pdf --outdir "$work/pdf" "$deck" >/dev/null 2>&1 || true
    [ -f "$work/pdf/$name.pdf" ] && pdftoppm -jpeg -jpegopt quality=85 -r 96 "$work/pdf/$name.pdf" "$out/$name" 2>/dev/null || true
    rm -f "$work/pdf/$name.pdf"
  done
  echo "$(echo "$(now) - $t0" | bc) $(count "$out")"
}
run_batch() {
  local out=$work/batch; mkdir -p "$out" "$work/batchpdf"
  local profile=$work/batchprofile
  local t0; t0=$(now)
  soffice -env:UserInstallation="file://$profile" --headless --convert-to pdf \
    --outdir "$work/batchpdf" "${decks[@]}" >/dev/null 2>&1 || true
  find "$work/batchpdf" -name '*.pdf' -print0 |
    xargs -0 -P 2 -I{} sh -c 'pdftoppm -jpeg -jpegopt quality=85 -r 96 "$1" "$2/$(basename "$1" .pdf)" 2>/dev/null' _ {} "$out"
  echo "$(echo "$(now) - $t0" | bc) $(count "$out")"
}
run_floor() {
  local out=$work/floor; mkdir -p "$out"
  local t0; t0=$(now)
  "$bin/dw_lok_floor" "$out" "${decks[@]}" >/dev/null 2>&1 || true
  echo "$(echo "$(now) - $t0" | bc) $(count "$out")"
}

echo "${#decks[@]} decks"
read -r tj1 sj1 < <(run_cli 1)
read -r tj2 sj2 < <(run_cli 2)
read -r tp sp < <(run_pipeline)
read -r tb sb < <(run_batch)
read -r tf sf < <(run_floor)
if [ -n "${DW_BEFORE_BUILD:-}" ]; then
  read -r bj1 bs1 < <(run_cli 1 "$DW_BEFORE_BUILD/bin")
  read -r bj2 bs2 < <(run_cli 2 "$DW_BEFORE_BUILD/bin")
fi
if [ -n "${DW_LIBREOFFICE_25:-}" ]; then
  read -r lj1 ls1 < <(run_cli 1 "$bin" "$DW_LIBREOFFICE_25")
  read -r lj2 ls2 < <(run_cli 2 "$bin" "$DW_LIBREOFFICE_25")
fi
row() { printf '%-34s %8.1f s %6d slides %7.2f slides/s\n' "$1" "$2" "$3" "$(echo "scale=3; $3 / $2" | bc)"; }
row "dapplewick-cli -j 1" "$tj1" "$sj1"
row "dapplewick-cli -j 2" "$tj2" "$sj2"
row "soffice + pdftoppm, deck by deck" "$tp" "$sp"
row "soffice all at once + pdftoppm x2" "$tb" "$sb"
row "in-process, one thread" "$tf" "$sf"
if [ -n "${DW_BEFORE_BUILD:-}" ]; then
  row "before: dapplewick-cli -j 1" "$bj1" "$bs1"
  row "before: dapplewick-cli -j 2" "$bj2" "$bs2"
fi
if [ -n "${DW_LIBREOFFICE_25:-}" ]; then
  row "LibreOffice 25.2: -j 1" "$lj1" "$ls1"
  row "LibreOffice 25.2: -j 2" "$lj2" "$ls2"
fi
printf 'pipeline / -j 2: %.2fx   batch peer / -j 2: %.2fx   -j 1 / -j 2: %.2fx   -j 1 / in-process: %.2fx\n' \
  "$(echo "$tp / $tj2" | bc -l)" "$(echo "$tb / $tj2" | bc -l)" "$(echo "$tj1 / $tj2" | bc -l)" \
  "$(echo "$tj1 / $tf" | bc -l)"
if [ -n "${DW_BEFORE_BUILD:-}" ]; then
  printf 'before: pipeline / -j 2: %.2fx   batch peer / -j 2: %.2fx   -j 2 before / after: %.2fx\n' \
    "$(echo "$tp / $bj2" | bc -l)" "$(echo "$tb / $bj2" | bc -l)" "$(echo "$bj2 / $tj2" | bc -l)"
fi
if [ -n "${DW_LIBREOFFICE_25:-}" ]; then
  printf 'LibreOffice 25.2: pipeline / -j 2: %.2fx   batch peer / -j 2: %.2fx   -j 2 on 25.2 / on the system'"'"'s: %.2fx\n' \
    "$(echo "$tp / $lj2" | bc -l)" "$(echo "$tb / $lj2" | bc -l)" "$(echo "$lj2 / $tj2" | bc -l)"
fi

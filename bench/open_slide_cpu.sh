#!/usr/bin/env bash
# CPU time (user + system, dapplewick-cli and its helper together) of one open and of one
# further slide, on the system's LibreOffice and, when given, another one, with one helper:
#   all     every slide of every deck (--mode each)
#   first   only the first slide of every deck (--mode first)
#   one     only the first slide of the first deck
# An open (with its first slide and close) is (first - one) / (decks - 1); a further slide is
# (all - first) / (slides - decks). Each is run three times, alternating; the median counts.
# CPU rather than wall time, so that other work on the machine matters less.
#
#   bench/open_slide_cpu.sh [BUILD_DIR] [DECK...]
# Without decks: the bench decks (bench/bench-decks.sh) that open. DW_LIBREOFFICE_25=PROGRAM
# adds LibreOffice 25.2 (for example the one scripts/unpack-libreoffice-25 unpacks).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}; shift || true
cli=$build/bin/dapplewick-cli
given=("$@")
# shellcheck source=bench/bench-decks.sh
source "$here/bench/bench-decks.sh"
[ ${#given[@]} -eq 0 ] || decks=("${given[@]}")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# CPU seconds of a run (the helpers are the run's children, so their time is counted).
cpu() {  # program-folder mode deck...
  local program=$1 mode=$2; shift 2
  rm -rf "$work/o"; mkdir -p "$work/o"
  env ${program:+DW_LIBREOFFICE_PROGRAM=$program} /usr/bin/time -f '%U %S' -o "$work/t" \
    "$cli" --quiet -j 1 --mode "$mode" -o "$work/o" -- "$@" >/dev/null 2>&1 || true
  awk '{print $1 + $2}' "$work/t"
}
median() { printf '%s\n' "$@" | sort -g | sed -n 2p; }

# Only decks that give pictures count: a deck refused at its open says nothing of a slide.
usable=()
for deck in "${decks[@]}"; do
  rm -rf "$work/o"; mkdir -p "$work/o"
  "$cli" --quiet -j 1 --mode first -o "$work/o" -- "$deck" >/dev/null 2>&1 || true
  [ -n "$(find "$work/o" -name '*.jpg' -print -quit)" ] && usable+=("$deck")
done
rm -rf "$work/o"; mkdir -p "$work/o"
"$cli" --quiet -j 1 -o "$work/o" -- "${usable[@]}" >/dev/null 2>&1 || true
slides=$(find "$work/o" -name '*.jpg' | wc -l)
n=${#usable[@]}

measure() {  # label program-folder
  local all=() first=() one=()
  for _ in 1 2 3; do
    all+=("$(cpu "$2" each "${usable[@]}")")
    first+=("$(cpu "$2" first "${usable[@]}")")
    one+=("$(cpu "$2" first "${usable[0]}")")
  done
  local a f o
  a=$(median "${all[@]}"); f=$(median "${first[@]}"); o=$(median "${one[@]}")
  printf '%s: %d decks, %d slides; CPU all %.2f s, first %.2f s, one %.2f s\n' "$1" "$n" \
    "$slides" "$a" "$f" "$o"
  printf '%s: an open %.0f ms, a further slide %.1f ms\n' "$1" \
    "$(echo "($f - $o) * 1000 / ($n - 1)" | bc -l)" \
    "$(echo "($a - $f) * 1000 / ($slides - $n)" | bc -l)"
}

echo "load: $(uptime | sed 's/.*load average: //')"
measure "LibreOffice $(soffice --version 2>/dev/null | awk '{print $2}')" ""
[ -z "${DW_LIBREOFFICE_25:-}" ] || measure "LibreOffice 25.2" "$DW_LIBREOFFICE_25"
echo "load: $(uptime | sed 's/.*load average: //')"

#!/usr/bin/env bash
# Batches over several machines, measured on this one:
#   --skip-existing over a finished tree of 1,000 pictures (100 decks of 10 slides): how long
#   deciding that nothing is left takes, and that no helper is started (there is none to start);
#   four shards side by side (-j 1 each) against one process with the same four helpers
#   (-j 4), on the decks of compare.sh with LibreOffice.
#   bench/batch_compare.sh [BUILD_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
cli=$build/bin/dapplewick-cli
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
now() { date +%s.%N; }
echo "load: $(uptime | sed 's/.*load average: //')"

# A finished tree of 1,000 pictures.
for d in $(seq 100); do
  mkdir -p "$work/tree/$((d % 10))"
  printf 'synthetic-deck\nslides 10\nsize 64 36\n' >"$work/tree/$((d % 10))/deck$d.pptx"
done
mkdir -p "$work/pictures"
DW_OFFICE_BACKEND=synthetic "$cli" --quiet --keep-tree "$work/tree" -o "$work/pictures" "$work/tree"
t0=$(now)
DW_OFFICE_BACKEND=synthetic DW_OFFICE_HELPER=/nonexistent \
  "$cli" --quiet --skip-existing --keep-tree "$work/tree" -o "$work/pictures" \
  --report "$work/skip.jsonl" "$work/tree"
t=$(echo "$(now) - $t0" | bc)
printf -- '--skip-existing over %d finished pictures: %.3f s, %d presentations skipped, no helper\n' \
  "$(find "$work/pictures" -type f | wc -l)" "$t" "$(grep -c '"skipped"' "$work/skip.jsonl")"

# shellcheck source=bench/bench-decks.sh
source "$here/bench/bench-decks.sh"

mkdir -p "$work/one" "$work/shards"
t0=$(now)
DW_OFFICE_BACKEND=libreoffice "$cli" --quiet -j 4 -o "$work/one" -- "${decks[@]}" || true
one=$(echo "$(now) - $t0" | bc)
t0=$(now)
for k in 1 2 3 4; do
  DW_OFFICE_BACKEND=libreoffice "$cli" --quiet -j 1 --shard "$k/4" -o "$work/shards" -- "${decks[@]}" &
done
wait || true
shards=$(echo "$(now) - $t0" | bc)
printf 'one process -j 4: %.1f s (%d pictures); four shards -j 1: %.1f s (%d pictures); overhead %+.1f%%\n' \
  "$one" "$(ls "$work/one" | wc -l)" "$shards" "$(ls "$work/shards" | wc -l)" \
  "$(echo "($shards / $one - 1) * 100" | bc -l)"

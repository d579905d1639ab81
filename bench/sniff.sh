#!/usr/bin/env bash
# What the helper's own reading of a deck's structure costs (whether it holds slides, whether
# it looks encrypted): time and peak memory for crafted compound files of 16 MB (tables and
# chains that loop) and for each deck of the corpus, one process a file.
#   bench/sniff.sh BUILD
set -euo pipefail
build=${1:-build}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
python3 "$(dirname "$0")/make_hostile_compound.py" "$scratch"
for file in "$scratch"/*.ppt; do
  "$build/bin/dw_deck_sniff" "$file"
done
corpus=${DW_CORPUS:-../shared/corpus}
if [ -d "$corpus" ]; then
  find "$corpus" -type f \( -name '*.pp*' -o -name '*.od*' -o -name '*.pot*' -o -name '*.ot*' \) |
    sort | while read -r deck; do "$build/bin/dw_deck_sniff" "$deck"; done
fi

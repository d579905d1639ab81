#!/usr/bin/env bash
# A tree of synthetic decks for the cluster recipes: four names in three folders, so that the
# same name meets itself in different folders, each deck's slides in colours of their own.
#   make-tree.sh FOLDER
set -euo pipefail
root=$1
n=0
for folder in a b/deep c; do
  mkdir -p "$root/$folder"
  for i in 0 1 2 3; do
    n=$((n + 1))
    {
      printf 'synthetic-deck\nslides %d\nsize 48 27\n' $((2 + i % 2))
      printf 'slide 1 colour #%02x4060\nslide 2 colour #20%02x80\n' $((n * 9)) $((n * 7))
    } >"$root/$folder/talk$i.pptx"
  done
done

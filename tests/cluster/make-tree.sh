#!/usr/bin/env bash
# A tree of synthetic decks for the cluster recipes: four names in three folders, so that the
# same name meets itself in different folders, in every presentation type the recipes list,
# each deck's slides in colours of their own; beside them a lock file, an owner file and a
# hidden folder, which the recipes leave out as a folder scan does.
#   make-tree.sh FOLDER
set -euo pipefail
root=$1
types=(ppt pptx pps ppsx pot potx odp fodp otp pptm ppsm potm)
n=0
for folder in a b/deep c; do
  mkdir -p "$root/$folder"
  for i in 0 1 2 3; do
    {
      printf 'synthetic-deck\nslides %d\nsize 48 27\n' $((2 + i % 2))
      printf 'slide 1 colour #%02x4060\nslide 2 colour #20%02x80\n' $((n * 9)) $((n * 7))
    } >"$root/$folder/talk$i.${types[n]}"
    n=$((n + 1))
  done
done
cp "$root/a/talk1.pptx" "$root/a/~\$talk1.pptx"
cp "$root/a/talk1.pptx" "$root/c/.~lock.talk0.otp#"
mkdir -p "$root/a/.hidden"
cp "$root/a/talk1.pptx" "$root/a/.hidden/talk9.pptx"

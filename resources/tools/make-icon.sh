#!/bin/sh
# Draws dapplewick.png (256 x 256) and dapplewick-48.png with ImageMagick: a slide turning into
# a picture. Run from the resources folder.
set -e
convert -size 256x256 xc:none \
  -fill '#2f4b7c' -draw 'roundrectangle 12,36 244,220 18,18' \
  -fill '#f4f1ea' -draw 'roundrectangle 24,48 232,208 10,10' \
  -fill '#8fc1e3' -draw 'rectangle 40,64 216,192' \
  -fill '#f6c445' -draw 'circle 176,96 176,114' \
  -fill '#4e8f4a' -draw 'polygon 40,192 96,116 140,172 168,140 216,192' \
  -fill '#2e6b35' -draw 'polygon 40,192 96,140 130,192' \
  -fill '#e8703a' -draw 'circle 62,82 62,90' \
  -fill '#ffffff' -draw 'circle 84,78 84,83' \
  -fill '#2f4b7c' -draw 'rectangle 112,220 144,236' \
  -fill '#2f4b7c' -draw 'roundrectangle 80,232 176,244 6,6' \
  dapplewick.png
convert dapplewick.png -resize 48x48 dapplewick-48.png

#!/usr/bin/env bash
# Renders the SVG artwork in resources/ to the PNGs the program draws, at 1x, 2x and 3x
# device-pixel ratios with Qt's @2x/@3x names. The PNGs are committed, so the program needs
# no SVG support; run this again after changing an SVG.
# Needs: rsvg-convert (package librsvg2-bin).
set -euo pipefail
res=$(cd "$(dirname "$0")/../resources" && pwd)
out=$res/artwork
mkdir -p "$out"

# render SVG NAME WIDTH HEIGHT: NAME.png, NAME@2x.png and NAME@3x.png
render() {
  local svg=$1 name=$2 w=$3 h=$4 n suffix
  for n in 1 2 3; do
    suffix=$([ $n = 1 ] || echo "@${n}x")
    rsvg-convert -w $((w * n)) -h $((h * n)) -o "$out/$name$suffix.png" "$res/$svg"
    echo "render-artwork: $name$suffix.png ($((w * n))x$((h * n)))"
  done
}

render banner.svg banner 100 30      # about box
render morvane.svg logo-20 20 20     # main window's title strip
render morvane.svg logo-50 50 50     # about box
for size in 16 24 32 48 64 128 256; do  # window icon
  rsvg-convert -w $size -h $size -o "$out/icon-$size.png" "$res/morvane.svg"
  echo "render-artwork: icon-$size.png"
done

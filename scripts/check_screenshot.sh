#!/usr/bin/env bash
# Makes docs/check.png and docs/check-wide.png: the check tab after a batch of corpus
# files (and small fixtures with links and spot colours, which no corpus file has in its
# XMP), on a virtual display: its first columns, then its last ones, scrolled to.
# Usage: scripts/check_screenshot.sh [BUILD_DIR]   (needs Xvfb, xdotool, ImageMagick)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
corpus=${MORVANE_CORPUS_DIR:-$root/../shared/corpus}
work=$(mktemp -d)
display=${MORVANE_SCREEN_DISPLAY:-:77}  # another number where :77 is taken
cleanup() {
  [ -n "${app:-}" ] && kill "$app" 2>/dev/null || true
  [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A packaged job: the document, one of its images beside it, the others missing.
mkdir -p "$work/入稿"
cp "$root/tests/data/check/links-manifest.ai" "$work/入稿/ポスター.ai"
: > "$work/入稿/map.png"
cp "$root/tests/data/check/spot-colours.ai" "$work/入稿/パッケージ.ai"
files=("$work/入稿/ポスター.ai" "$work/入稿/パッケージ.ai")
for f in cc24-n877rv-panel.ai cs4-doublecmd.ai cs5-from-cs3-splash.ai \
         cc13-rutitlepage-bin.eps cs6-hydra-cover.ai ai8-debian-color.eps; do
  files+=("$corpus/$f")
done
: > "$work/mrv.ini"

Xvfb "$display" -screen 0 800x400x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
sleep 1
cp "$build/bin/morvane" "$work/morvane"
DISPLAY=$display MORVANE_CODEPAGE=932 "$work/morvane" "${files[@]}" >/dev/null 2>&1 &
app=$!
for _ in $(seq 50); do
  win=$(DISPLAY=$display xdotool search --name '^Morvane$' 2>/dev/null | head -1 || true)
  [ -n "$win" ] && break
  sleep 0.2
done
[ -n "$win" ] || { echo "the window did not appear" >&2; exit 1; }
sleep 1
DISPLAY=$display xdotool windowmove "$win" 25 45
sleep 0.5
# The tabs sit at the bottom, left to right: 簡易表示, 詳細表示, チェック.
DISPLAY=$display xdotool mousemove --window "$win" 150 296 click 1
sleep 0.5
# A tooltip: the RGB cell of the fourth row says why it is marked.
DISPLAY=$display xdotool mousemove --window "$win" 560 162
sleep 2
DISPLAY=$display import -window root "$work/screen.png"
convert "$work/screen.png" -crop 750x310+25+45 +repage "$root/docs/check.png"
echo "wrote docs/check.png"

# The new columns: a click on the first row's name, End to its last cell and back to
# 版, then the tooltip of the second row's plates.
DISPLAY=$display xdotool mousemove --window "$win" 60 100 click 1
sleep 0.3
DISPLAY=$display xdotool key End Left Left Left Left Left Left
sleep 0.5
DISPLAY=$display xdotool mousemove --window "$win" 80 124
sleep 2
DISPLAY=$display import -window root "$work/screen.png"
convert "$work/screen.png" -crop 750x310+25+45 +repage "$root/docs/check-wide.png"
echo "wrote docs/check-wide.png"

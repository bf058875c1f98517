#!/usr/bin/env bash
# Makes the README's pictures of the window on a virtual display, after a batch of corpus
# files (and small fixtures with links and spot colours, which no corpus file has in its
# XMP, and one file that was moved away): docs/screenshot.png (the simple view),
# docs/check.png (the check tab, with a cell's reason) and docs/check-wide.png (its last
# columns, scrolled to).
# Usage: scripts/screenshots.sh [BUILD_DIR]   (needs Xvfb, xdotool, ImageMagick)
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
ln -s "$work/moved away.eps" "$work/入稿/ロゴ.eps"
files=("$work/入稿/ポスター.ai" "$work/入稿/パッケージ.ai")
for f in cc24-n877rv-panel.ai cc17-requests-logo.ai cs4-imagemagick-logo.ai \
         cs5-from-cs3-splash.ai cc13-rutitlepage-bin.eps "$work/入稿/ロゴ.eps" cs3-gs-ghost.eps \
         ai9-dentaku-logo.ai gnuplot-zero-bb.eps; do
  case $f in /*) files+=("$f") ;; *) files+=("$corpus/$f") ;; esac
done
# No mrv.ini: the built-in list names the formats, as on a first start.

Xvfb "$display" -screen 0 1100x400x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
sleep 1
cp "$build/bin/morvane" "$work/morvane"
# The window's remembered place stays in this folder, not in the user's settings.
DISPLAY=$display MORVANE_CODEPAGE=932 XDG_CONFIG_HOME="$work/config" \
  "$work/morvane" "${files[@]}" >/dev/null 2>&1 &
app=$!
find_window() {
  for _ in $(seq 50); do
    win=$(DISPLAY=$display xdotool search --name "$1" 2>/dev/null | head -1 || true)
    [ -n "$win" ] && return
    sleep 0.2
  done
  echo "no window $1" >&2
  exit 1
}
# The batch's one failure is listed first: OK closes the list.
find_window '^Morvane$'
sleep 1.5
DISPLAY=$display xdotool key Return
sleep 1
DISPLAY=$display xdotool windowmove "$win" 25 45
sleep 0.5
DISPLAY=$display xdotool mousemove 700 380
sleep 0.5
DISPLAY=$display import -window root "$work/screen.png"
convert "$work/screen.png" -crop 750x310+25+45 +repage "$root/docs/screenshot.png"
echo "wrote docs/screenshot.png"

# The tabs sit at the bottom, left to right: 簡易表示, 詳細表示, チェック.
DISPLAY=$display xdotool mousemove --window "$win" 150 296 click 1
sleep 0.5
# A tooltip: the fonts cell of the third row says why it is marked.
DISPLAY=$display xdotool mousemove --window "$win" 195 150 sleep 0.3 mousemove --window "$win" 200 148
sleep 2
DISPLAY=$display import -window root "$work/screen.png"
convert "$work/screen.png" -crop 750x310+25+45 +repage "$root/docs/check.png"
echo "wrote docs/check.png"

# The wide check tab, with the samples a fresh clone has: the window made 1000 wide, the
# view scrolled to 版, and why the poster is marked on 保存形式.
kill "$app" 2>/dev/null || true
wait "$app" 2>/dev/null || true
DISPLAY=$display MORVANE_CODEPAGE=932 XDG_CONFIG_HOME="$work/config-wide" \
  "$work/morvane" "$root"/samples/*.ai "$root"/samples/*.eps >/dev/null 2>&1 &
app=$!
find_window '^Morvane$'
sleep 1.5
DISPLAY=$display xdotool windowsize "$win" 1000 300 windowmove "$win" 25 45
sleep 0.5
DISPLAY=$display xdotool mousemove --window "$win" 150 286 click 1
sleep 0.5
DISPLAY=$display xdotool mousemove --window "$win" 60 100 click 1
sleep 0.3
DISPLAY=$display xdotool key End Left Left Left Left Left Left
sleep 0.5
DISPLAY=$display xdotool mousemove --window "$win" 515 150 sleep 0.3 mousemove --window "$win" 520 148
sleep 2
DISPLAY=$display import -window root "$work/screen.png"
convert "$work/screen.png" -crop 1000x300+25+45 +repage "$root/docs/check-wide.png"
echo "wrote docs/check-wide.png"

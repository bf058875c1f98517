#!/usr/bin/env bash
# Speed and memory of morvane-cli beside cat, on generated files:
#   - one 500 MB file whose markers sit near its end (target: at most 3x cat, >= 2 GB/s)
#   - 1,000 files of about 30 KB in one call (target: at most 2x cat)
#   - peak memory for the 500 MB file (target: <= 1.2 x size + 64 MB)
# Usage: bench/run.sh [BUILD_DIR]   (hyperfine is used when installed)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
cli=$build/bin/morvane-cli
[ -x "$cli" ] || { cmake -S "$root" -B "$build" -DMORVANE_GUI=OFF >/dev/null; cmake --build "$build" -j2 --target morvane-cli >/dev/null; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
: > mrv.ini

python3 - <<'PY'
import os
line = b"0.1 0.2 0.3 0.4 k 120.5 300.2 m 121.5 301.2 l 122.5 302.2 L S %AI5_Data\r\n"
block = line * 20000
with open("big.eps", "wb") as f:
    f.write(b"%!PS-Adobe-3.1 EPSF-3.0\r\n%%Creator: (early)\r\n")
    while f.tell() < 500 * 1000 * 1000:
        f.write(block)
    f.write(b"%!PS-Adobe-3.0\r\n%%Creator: Adobe Illustrator(R) 24.0\r\n"
            b"%%AI8_CreatorVersion: 25.4.1\r\n%%DocumentFiles:a.psd\r\n%%+b.psd\r\n"
            b"<xmp:CreatorTool>Adobe Illustrator 25.4 (Macintosh)</xmp:CreatorTool>\r\n%%EOF\r\n")
os.mkdir("small")
body = line * (30000 // len(line))
for i in range(1000):
    with open(f"small/f{i:04d}.eps", "wb") as f:
        f.write(b"%!PS-Adobe-3.0 EPSF-3.0\r\n%%Creator: Adobe Illustrator(R) 16.0\r\n"
                b"%%AI8_CreatorVersion: 16.0.3\r\n" + body +
                b"<xmp:CreatorTool>Adobe Illustrator CS6 (Windows)</xmp:CreatorTool>\r\n")
PY
size=$(stat -c %s big.eps)
cat big.eps small/* > /dev/null   # into the page cache

seconds() {  # best of N runs of a shell command
  local best=999999 t0 t1 d
  for _ in 1 2 3 4 5 6 7; do
    t0=$(date +%s%N); bash -c "$1" >/dev/null 2>&1; t1=$(date +%s%N)
    d=$(( (t1 - t0) / 1000 )); [ $d -lt $best ] && best=$d
  done
  echo "$best"
}
if command -v hyperfine >/dev/null; then
  hyperfine -N -w 2 -r 10 "cat big.eps" "$cli --list mrv.ini big.eps" 2>/dev/null | grep -E 'Time|Benchmark' || true
fi
cat_big=$(seconds "cat big.eps")
cli_big=$(seconds "$cli --list mrv.ini big.eps")
cat_small=$(seconds "cat small/*")
cli_small=$(seconds "$cli --list mrv.ini small/*")
peak_kb=$(/usr/bin/time -f %M "$cli" --list mrv.ini big.eps 2>&1 >/dev/null | tail -1)

awk -v s="$size" -v cb="$cat_big" -v mb="$cli_big" -v cs="$cat_small" -v ms="$cli_small" -v pk="$peak_kb" 'BEGIN {
  gbs = s / (mb / 1e6) / 1e9; rb = mb / cb; rs = ms / cs
  limit = (1.2 * s + 64 * 1024 * 1024) / 1024
  printf "500 MB file: cat %.0f ms, morvane-cli %.0f ms (%.2fx cat, %.2f GB/s)  %s\n", cb/1000, mb/1000, rb, gbs, (rb <= 3 && gbs >= 2) ? "ok" : "MISSED"
  printf "1000 x 30 KB: cat %.0f ms, morvane-cli %.0f ms (%.2fx cat)  %s\n", cs/1000, ms/1000, rs, rs <= 2 ? "ok" : "MISSED"
  printf "peak memory, 500 MB file: %.1f MB (limit %.0f MB)  %s\n", pk/1024, limit/1024, pk <= limit ? "ok" : "MISSED"
}'

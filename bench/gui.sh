#!/usr/bin/env bash
# The desktop program's batches (offscreen): 1,000 and 10,000 files of 30 KB and a 1 GB
# file. Targets: the batch takes at most 1.3x the core alone, the event loop never stalls
# for more than 100 ms, and every row and the bar's end are there when the batch ends.
# Usage: bench/gui.sh [BUILD_DIR] [SIZE_MB]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
size_mb=${2:-1000}
bench=$build/bin/morvane-gui-bench
[ -x "$bench" ] || { cmake -S "$root" -B "$build" >/dev/null; cmake --build "$build" -j2 --target morvane-gui-bench >/dev/null; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
SIZE_MB=$size_mb python3 - "$work" <<'PY'
import os, sys
work = sys.argv[1]
line = b"0.1 0.2 0.3 0.4 k 120.5 300.2 m 121.5 301.2 l 122.5 302.2 L S %AI5_Data\r\n"
block = line * 20000
with open(os.path.join(work, "big.eps"), "wb") as f:
    f.write(b"%!PS-Adobe-3.0 EPSF-3.0\r\n%%Creator: Adobe Illustrator(R) 24.0\r\n")
    while f.tell() < int(os.environ["SIZE_MB"]) * 1000 * 1000:
        f.write(block)
    f.write(b"%%AI8_CreatorVersion: 25.4.1\r\n%%DocumentFiles:a.psd\r\n%%+b.psd\r\n%%EOF\r\n")
os.mkdir(os.path.join(work, "small"))
body = line * (30000 // len(line))
for i in range(10000):
    with open(os.path.join(work, "small", f"f{i:05d}.eps"), "wb") as f:
        f.write(b"%!PS-Adobe-3.0 EPSF-3.0\r\n%%Creator: Adobe Illustrator(R) 16.0\r\n"
                b"%%AI8_CreatorVersion: 16.0.3\r\n" + body +
                b"<xmp:CreatorTool>Adobe Illustrator CS6 (Windows)</xmp:CreatorTool>\r\n")
PY
cd "$work"
cat big.eps small/* > /dev/null   # into the page cache
mapfile -t small < <(ls small | sed 's|^|small/|')
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} MORVANE_CODEPAGE=${MORVANE_CODEPAGE:-1252}
"$bench" --rounds 9 "1,000 x 30 KB" "${small[@]:0:1000}"
"$bench" --rounds 5 "10,000 x 30 KB" "${small[@]}"
"$bench" --rounds 5 "${size_mb} MB file" big.eps

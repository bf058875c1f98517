#!/usr/bin/env bash
# The desktop program during a 1 GB file (offscreen): the event loop must never stall for
# more than 100 ms, and the batch must take at most 10 % longer than the core alone.
# Usage: bench/gui.sh [BUILD_DIR] [SIZE_MB]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
size_mb=${2:-1000}
bench=$build/bin/morvane-gui-bench
[ -x "$bench" ] || { cmake -S "$root" -B "$build" >/dev/null; cmake --build "$build" -j2 --target morvane-gui-bench >/dev/null; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
SIZE_MB=$size_mb python3 - "$work/big.eps" <<'PY'
import os, sys
line = b"0.1 0.2 0.3 0.4 k 120.5 300.2 m 121.5 301.2 l 122.5 302.2 L S %AI5_Data\r\n"
block = line * 20000
with open(sys.argv[1], "wb") as f:
    f.write(b"%!PS-Adobe-3.0 EPSF-3.0\r\n%%Creator: Adobe Illustrator(R) 24.0\r\n")
    while f.tell() < int(os.environ["SIZE_MB"]) * 1000 * 1000:
        f.write(block)
    f.write(b"%%AI8_CreatorVersion: 25.4.1\r\n%%DocumentFiles:a.psd\r\n%%+b.psd\r\n%%EOF\r\n")
PY
cat "$work/big.eps" > /dev/null   # into the page cache
QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} MORVANE_CODEPAGE=${MORVANE_CODEPAGE:-1252} "$bench" "$work/big.eps"

#!/usr/bin/env bash
# The desktop program's batches (offscreen): 1,000 and 10,000 files of 30 KB and a 1 GB
# file. Targets: the batch takes at most 1.3x the core alone, the event loop never stalls
# for more than 100 ms, every row and the bar's end are there when the batch ends, and a
# click on a heading sorts the rows (10,000 of them too) in under 200 ms.
# Usage: bench/gui.sh [BUILD_DIR] [SIZE_MB]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$root/build}")
size_mb=${2:-1000}
bench=$build/bin/morvane-gui-bench
[ -x "$bench" ] || { cmake -S "$root" -B "$build" >/dev/null; cmake --build "$build" -j2 --target morvane-gui-bench >/dev/null; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 "$root/bench/bench_files.py" big "$work/big.eps" "$size_mb"
python3 "$root/bench/bench_files.py" small "$work/small" 10000
cd "$work"
cat big.eps small/* > /dev/null   # into the page cache
mapfile -t small < <(ls small | sed 's|^|small/|')
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} MORVANE_CODEPAGE=${MORVANE_CODEPAGE:-1252}
"$bench" --rounds 9 "1,000 x 30 KB" "${small[@]:0:1000}"
"$bench" --rounds 5 "10,000 x 30 KB" "${small[@]}"
"$bench" --rounds 5 "${size_mb} MB file" big.eps

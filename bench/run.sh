#!/usr/bin/env bash
# Every row of the speed and memory targets, beside cat in the same run:
#   morvane-cli on 1 x 30 KB (<= 2x cat), on 10,000 x 30 KB (<= 0.6x cat), on a 500 MB
#   file whose markers sit near its end (<= 1.7x cat), the peak memory on each and on a
#   200 MB file whose <xmp:CreatorTool> is never closed (<= 64 MB); then, when the desktop
#   program is built, its batches (bench/gui.sh).
# Usage: bench/run.sh [--before OLD_CLI] [BUILD_DIR]
#   --before OLD_CLI  also time an older morvane-cli in the same rounds
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
before=()
if [ "${1:-}" = --before ]; then before=(--before "$2"); shift 2; fi
build=${1:-$root/build}
cli=$build/bin/morvane-cli
[ -x "$cli" ] || { cmake -S "$root" -B "$build" -DMORVANE_GUI=OFF >/dev/null; cmake --build "$build" -j2 --target morvane-cli >/dev/null; }
python3 "$root/bench/cli_bench.py" "$cli" "${before[@]}"
if [ -x "$build/bin/morvane-gui-bench" ]; then
  echo
  "$root/bench/gui.sh" "$build"
fi

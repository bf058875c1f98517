#!/bin/sh
# Regenerates src/platform/posix/cp_patches.inc from Wine's NLS tables and glibc's iconv.
# Usage: tools/gen_cp_patches.sh [NLS_DIR]   (run from anywhere; needs g++ and wine's data)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
nls=${1:-/usr/share/wine/nls}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
${CXX:-g++} -std=c++20 -O2 -DMORVANE_CP_BASE_ONLY -I"$root/src" \
    "$root/tools/gen_cp_patches.cpp" "$root/src/platform/posix/codepage_posix.cpp" \
    -o "$tmp/gen_cp_patches"
"$tmp/gen_cp_patches" "$nls" > "$tmp/cp_patches.inc"
mv "$tmp/cp_patches.inc" "$root/src/platform/posix/cp_patches.inc"
echo "wrote $root/src/platform/posix/cp_patches.inc ($(wc -c < "$root/src/platform/posix/cp_patches.inc") bytes)"

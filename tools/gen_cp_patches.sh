#!/bin/sh
# Regenerates tools/cp_patches.inc from Wine's NLS tables and glibc's iconv.
# Usage: tools/gen_cp_patches.sh [NLS_DIR]   (run from anywhere; needs g++ and wine's data)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
nls=${1:-/usr/share/wine/nls}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
${CXX:-g++} -std=c++20 -O2 -I"$root/src" -I"$root/tools" \
    "$root/tools/gen_cp_patches.cpp" "$root/tools/iconv_table.cpp" -o "$tmp/gen_cp_patches"
"$tmp/gen_cp_patches" "$nls" > "$tmp/cp_patches.inc"
mv "$tmp/cp_patches.inc" "$root/tools/cp_patches.inc"
echo "wrote $root/tools/cp_patches.inc ($(wc -c < "$root/tools/cp_patches.inc") bytes)"

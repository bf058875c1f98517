#!/usr/bin/env bash
# Installs, builds and runs every test: the Linux build with CTest, the sanitizer build
# with the fuzz targets, then the Windows build under Wine.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/deps.sh
jobs=$(nproc 2>/dev/null || echo 2)
# Compiled objects are kept outside the clone, so a repeat run on this machine rebuilds
# little; paths inside the clone are hashed relative to it.
export CCACHE_DIR=${CCACHE_DIR:-/var/cache/morvane/ccache} CCACHE_BASEDIR=$root
echo "test: Linux build and tests ($(date -u +%H:%M:%S))"
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DMORVANE_TESTS=ON -DMORVANE_BENCH=ON \
  -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"
echo "test: sanitizers and fuzzing ($(date -u +%H:%M:%S))"
# Sanitizers over the core, CLI and platform tests, then each fuzz target for 30 s.
bash scripts/sanitize-fuzz.sh 30
echo "test: Windows under Wine ($(date -u +%H:%M:%S))"
if [ -f .ci/windows.sh ]; then
  bash .ci/windows.sh "$root" "$root/build"
fi

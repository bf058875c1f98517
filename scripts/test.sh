#!/usr/bin/env bash
# Installs, builds and runs every test: the Linux build with CTest, the sanitizer build
# with the fuzz targets, then the Windows build under Wine.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/deps.sh
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DMORVANE_TESTS=ON
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"
# Sanitizers over the core, CLI and platform tests, then each fuzz target for 30 s.
bash scripts/sanitize-fuzz.sh 30
if [ -f .ci/windows.sh ]; then
  bash .ci/windows.sh "$root" "$root/build"
fi

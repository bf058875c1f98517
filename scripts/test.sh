#!/usr/bin/env bash
# Installs, builds and runs every test: the sources' format, the Linux build with CTest,
# the sanitizer build with the fuzz targets, then the Windows build under Wine, without Qt
# and with the desktop program. Warnings are errors in every build.
# On a fresh machine the desktop program's step first builds Qt for Windows (45-75 minutes
# on two cores; kept in /var/cache/morvane afterwards).
# Environment: MORVANE_CORPUS_DIR (default ../shared/corpus beside the clone), MORVANE_JOBS.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
t0=$(date +%s)
step() { echo "test: $* ($(date -u +%H:%M:%S), $(($(date +%s) - t0)) s in)"; }
step "installing what is missing"
bash scripts/deps.sh
jobs=$(nproc 2>/dev/null || echo 2)
export MORVANE_JOBS=${MORVANE_JOBS:-$jobs}
export MORVANE_CORPUS_DIR=${MORVANE_CORPUS_DIR:-$root/../shared/corpus}
# Compiled objects are kept outside the clone, so a repeat run on this machine rebuilds
# little; paths inside the clone are hashed relative to it.
export CCACHE_DIR=${CCACHE_DIR:-/var/cache/morvane/ccache} CCACHE_BASEDIR=$root

step "format of the sources (clang-format)"
git ls-files -z '*.cpp' '*.hpp' | xargs -0 clang-format --dry-run --Werror

step "Linux build and tests"
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DMORVANE_TESTS=ON -DMORVANE_BENCH=ON \
  -DMORVANE_WERROR=ON -DMORVANE_CORPUS_DIR="$MORVANE_CORPUS_DIR" \
  -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache
cmake --build build -j"$jobs"
# A test that hangs fails after 5 minutes (the slowest takes seconds).
ctest --test-dir build --output-on-failure --timeout 300 -j"$jobs"

step "sanitizers and fuzzing"
# Sanitizers over the core, CLI and platform tests, then each fuzz target for 30 s.
bash scripts/sanitize-fuzz.sh 30

# Both Windows jobs run; either failing fails the command.
status=0
step "Windows under Wine: the core, morvane-cli.exe and their tests"
bash .ci/windows.sh build-win build || status=1
step "Windows under Wine: the desktop program"
bash .ci/windows-gui.sh build-win-gui || status=1
step "finished: $([ $status = 0 ] && echo "every test passed" || echo "a Windows check FAILED")"
exit $status

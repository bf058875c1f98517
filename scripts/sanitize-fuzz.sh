#!/usr/bin/env bash
# The core, CLI and platform tests built with the address and undefined-behaviour
# sanitizers, the core's batch tests with the thread sanitizer (the window's batch reads
# ahead on helper threads), then each fuzz target run for a bounded time from the
# project's seeds. Warnings are errors, as in every build of the test command.
# Skipped (exit 0) without clang. Usage: scripts/sanitize-fuzz.sh [SECONDS_PER_TARGET]
# Environment: MORVANE_CORPUS_DIR (default ../shared/corpus beside the repository),
#              MORVANE_JOBS (2), CCACHE_DIR (ccache is used when installed).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-30}
jobs=${MORVANE_JOBS:-2}
corpus=${MORVANE_CORPUS_DIR:-$root/../shared/corpus}
out=$root/build-sanitize
fuzzers=(inspect codepage convlist check)  # tests/fuzz/fuzz_NAME.cpp, seeds in tests/fuzz/seeds/NAME

cxx=$(command -v clang++ || command -v clang++-14 || true)
cc=$(command -v clang || command -v clang-14 || true)
if [ -z "$cxx" ] || [ -z "$cc" ]; then
  echo "sanitize-fuzz: clang not found, skipped"
  exit 0
fi
launcher=()
command -v ccache > /dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)

mkdir -p "$out"
t0=$(date +%s)
cmake -S "$root" -B "$out" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER="$cc" \
  -DCMAKE_CXX_COMPILER="$cxx" "${launcher[@]}" -DMORVANE_GUI=OFF -DMORVANE_WERROR=ON \
  -DMORVANE_SANITIZE=ON -DMORVANE_FUZZ=ON -DMORVANE_CORPUS_DIR="$corpus" > "$out/configure.log" 2>&1 || { cat "$out/configure.log"; exit 1; }
targets=(core_tests platform_tests cli_tests morvane-cli "${fuzzers[@]/#/fuzz_}")
cmake --build "$out" -j"$jobs" --target "${targets[@]}"
echo "sanitize-fuzz: built in $(($(date +%s) - t0)) s"

# Any report of either sanitizer fails the run.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir "$out" --output-on-failure --timeout 300 -j"$jobs" > "$out/ctest.log" 2>&1 || { cat "$out/ctest.log"; exit 1; }
tail -n 3 "$out/ctest.log"

# The batch's reading ahead under the thread sanitizer.
tsan=$root/build-sanitize-threads
mkdir -p "$tsan"
cmake -S "$root" -B "$tsan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER="$cc" \
  -DCMAKE_CXX_COMPILER="$cxx" "${launcher[@]}" -DMORVANE_GUI=OFF -DMORVANE_WERROR=ON \
  -DCMAKE_CXX_FLAGS=-fsanitize=thread -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread \
  > "$tsan/configure.log" 2>&1 || { cat "$tsan/configure.log"; exit 1; }
cmake --build "$tsan" -j"$jobs" --target core_tests
TSAN_OPTIONS=halt_on_error=1 timeout 600 "$tsan/bin/core_tests" --gtest_filter='InspectBatch.*:Batch.*' \
  --gtest_repeat=3 > "$tsan/tests.log" 2>&1 || { cat "$tsan/tests.log"; exit 1; }
echo "sanitize-fuzz: batch tests clean under the thread sanitizer"

# The fuzzers run side by side; each keeps its findings and grows its corpus in the build.
status=0
pids=()
for name in "${fuzzers[@]}"; do
  grown=$out/fuzz-corpus/$name
  mkdir -p "$grown" "$out/fuzz-findings/$name"
  "$out/bin/fuzz_$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$out/fuzz-findings/$name/" -print_final_stats=1 \
    "$grown" "$root/tests/fuzz/seeds/$name" > "$out/fuzz-$name.log" 2>&1 &
  pids+=($!)
done
for i in "${!pids[@]}"; do
  name=${fuzzers[$i]}
  if wait "${pids[$i]}"; then
    echo "sanitize-fuzz: fuzz_$name: $(grep -m1 -E 'stat::number_of_executed_units' "$out/fuzz-$name.log" | awk '{print $2}') runs, nothing found"
  else
    status=1
    echo "sanitize-fuzz: fuzz_$name FOUND A FAULT (inputs in $out/fuzz-findings/$name):"
    tail -n 40 "$out/fuzz-$name.log"
  fi
done
echo "sanitize-fuzz: finished in $(($(date +%s) - t0)) s"
exit $status

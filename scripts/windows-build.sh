#!/usr/bin/env bash
# Cross-builds the Windows programs with MinGW-w64 against the Qt that scripts/qt-windows.sh
# makes (built once, then taken from its cache).
#
# Usage: scripts/windows-build.sh BUILD_DIR [TARGET...]   (default targets: morvane morvane-cli)
# Environment: MORVANE_CORPUS_DIR, MORVANE_JOBS (default 2), MORVANE_CACHE (Qt's cache).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:?usage: scripts/windows-build.sh BUILD_DIR [TARGET...]}
shift
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(morvane morvane-cli)
jobs=${MORVANE_JOBS:-2}
corpus=${MORVANE_CORPUS_DIR:-$root/../shared/corpus}
say() { echo "windows-build: $*"; }

bash "$root/scripts/qt-windows.sh"
qt=$(bash "$root/scripts/qt-windows.sh" --prefix)

# Qt's own toolchain file finds Qt and its host tools, then loads the project's MinGW one.
say "configuring $out against $qt"
mkdir -p "$out"
launcher=()
command -v ccache > /dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
if ! cmake -S "$root" -B "$out" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$qt/lib/cmake/Qt6/qt.toolchain.cmake" \
    -DQT_CHAINLOAD_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DMORVANE_GUI=ON -DMORVANE_CORPUS_DIR="$corpus" \
    "${launcher[@]}" > "$out/configure.log" 2>&1; then
  cat "$out/configure.log"
  exit 1
fi
say "building ${targets[*]}"
cmake --build "$out" -j "$jobs" --target "${targets[@]}"

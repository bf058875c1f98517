#!/usr/bin/env bash
# Cross-builds for 64-bit Windows with MinGW-w64 (cmake/mingw-w64.cmake) and Ninja: the one
# place a Windows build folder is configured. A folder holds one of two configurations:
#   core  the core, morvane-cli.exe and the test executables, without Qt
#   gui   all of that and the desktop program, against the Qt that scripts/qt-windows.sh
#         makes (built once, then taken from its cache) through Qt's own toolchain file,
#         which loads the project's
#
# Usage: scripts/windows-build.sh [--werror] core|gui BUILD_DIR [TARGET...]
#   --werror  warnings are errors (CI); without it the folder keeps its setting
#   TARGET    default: every target
# Environment: MORVANE_CORPUS_DIR, MORVANE_JOBS (default 2), MORVANE_CACHE (Qt's cache).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
usage="usage: scripts/windows-build.sh [--werror] core|gui BUILD_DIR [TARGET...]"
werror=()
if [ "${1:-}" = --werror ]; then
  werror=(-DMORVANE_WERROR=ON)
  shift
fi
[ $# -ge 2 ] || { echo "$usage" >&2; exit 2; }
config=$1 out=$2
shift 2
jobs=${MORVANE_JOBS:-2}
corpus=${MORVANE_CORPUS_DIR:-$root/../shared/corpus}
say() { echo "windows-build: $*"; }

case $config in
  core)
    gui=OFF
    toolchain=(-DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake") ;;
  gui)
    gui=ON
    bash "$root/scripts/qt-windows.sh"
    qt=$(bash "$root/scripts/qt-windows.sh" --prefix)
    toolchain=(-DCMAKE_TOOLCHAIN_FILE="$qt/lib/cmake/Qt6/qt.toolchain.cmake"
               -DQT_CHAINLOAD_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake") ;;
  *) echo "$usage" >&2; exit 2 ;;
esac

# One configuration a folder. A folder an older script made with Makefiles starts afresh.
cache=$out/CMakeCache.txt
if [ -f "$cache" ]; then
  had_gui=$(sed -n 's/^MORVANE_GUI:BOOL=//p' "$cache")
  if [ "$had_gui" != "$gui" ]; then
    say "ERROR: $out holds the other configuration (MORVANE_GUI=$had_gui)" >&2
    exit 2
  fi
  generator=$(sed -n 's/^CMAKE_GENERATOR:INTERNAL=//p' "$cache")
  if [ "$generator" != Ninja ]; then
    say "$out was made with $generator: configuring it afresh with Ninja"
    rm -rf "$cache" "$out/CMakeFiles"
  fi
fi

say "configuring $out ($config)"
mkdir -p "$out"
launcher=()
command -v ccache > /dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
if ! cmake -S "$root" -B "$out" -G Ninja "${toolchain[@]}" -DCMAKE_BUILD_TYPE=Release \
    -DMORVANE_GUI="$gui" -DMORVANE_CORPUS_DIR="$corpus" "${werror[@]}" "${launcher[@]}" \
    > "$out/configure.log" 2>&1; then
  cat "$out/configure.log"
  exit 1
fi
if [ $# -gt 0 ]; then
  say "building $*"
  cmake --build "$out" -j "$jobs" --target "$@"
else
  say "building every target"
  cmake --build "$out" -j "$jobs"
fi

#!/usr/bin/env bash
# Installs, builds and starts Morvane with the files given (default: the sample files in
# samples/, made by scripts/make-samples.py). Builds only what running needs: no tests, no
# benchmark programs; without a display only the headless inspector.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
files=("$@")
[ ${#files[@]} -eq 0 ] && files=("$root/samples")
# Relative paths stay valid after the change of folder below.
for i in "${!files[@]}"; do files[$i]=$(realpath -m -- "${files[$i]}"); done
cd "$root"
bash scripts/deps.sh run
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DMORVANE_TESTS=OFF -DMORVANE_BENCH=OFF >/dev/null
jobs=$(nproc 2>/dev/null || echo 2)
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  cmake --build build -j"$jobs" --target morvane
  exec build/bin/morvane "${files[@]}"
fi
# The build's progress on the error stream: the views alone on the output.
cmake --build build -j"$jobs" --target morvane-cli >&2
echo "No display: the headless inspector shows the simple view and the check view instead"
echo "(code page 932, written in UTF-8)."
for view in simple check; do
  echo
  echo "morvane-cli --view $view:"
  build/bin/morvane-cli --codepage 932 --encoding utf-8 --view "$view" "${files[@]}"
done

#!/usr/bin/env bash
# Installs, builds and starts Morvane with the files given (default: a few real files).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
files=("$@")
if [ ${#files[@]} -eq 0 ] && [ -d "$root/../shared/corpus" ]; then
  c="$root/../shared/corpus"
  files=("$c/cs6-hydra-cover.ai" "$c/cc21-minijinja-logo.ai" "$c/ai13as8-cmpj-cr.eps" "$c/cs3-gs-ghost.eps")
fi
# Relative paths stay valid after the change of folder below.
for i in "${!files[@]}"; do files[$i]=$(realpath -m -- "${files[$i]}"); done
cd "$root"
bash scripts/deps.sh run
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DMORVANE_TESTS=OFF >/dev/null
cmake --build build -j"$(nproc 2>/dev/null || echo 2)"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -x build/bin/morvane ]; then
  exec build/bin/morvane "${files[@]}"
fi
echo "No display: the headless inspector shows the simple view instead (code page 932, shown as UTF-8)." >&2
build/bin/morvane-cli --codepage 932 "${files[@]}" | iconv -f CP932 -t UTF-8

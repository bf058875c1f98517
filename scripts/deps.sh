#!/usr/bin/env bash
# Installs what the build and the tests need on Debian 12 (run as root).
set -euo pipefail
pkgs=(cmake make g++ pkg-config libgtest-dev googletest
      qt6-base-dev qt6-svg-dev libgl-dev
      qt6-translations-l10n
      xvfb xauth fonts-noto-cjk
      clang libclang-rt-14-dev ccache
      wine wine64 g++-mingw-w64-x86-64 locales)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

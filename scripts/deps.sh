#!/usr/bin/env bash
# Installs what is missing on Debian 12 (run as root).
#   scripts/deps.sh run   what building and running the program needs
#   scripts/deps.sh       that, and what the tests need (the Windows build under Wine too)
set -euo pipefail
pkgs=(cmake make g++ pkg-config qt6-base-dev libgl-dev fonts-noto-cjk nlohmann-json3-dev
      qt6-translations-l10n)
if [ "${1:-test}" != run ]; then
  pkgs+=(libgtest-dev googletest xvfb xauth wine wine64 g++-mingw-w64-x86-64 locales
         ninja-build dpkg-dev imagemagick zip unzip
         clang libclang-rt-14-dev ccache)
fi
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

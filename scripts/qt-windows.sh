#!/usr/bin/env bash
# Builds the Qt that morvane.exe runs on: a small, shared qtbase for 64-bit Windows,
# cross-compiled with MinGW-w64 from Debian's own qtbase source, the same version as the
# host's Qt tools (moc, rcc, uic), which a cross-built Qt needs at that exact version.
#
# Usage: scripts/qt-windows.sh            build it, or say where the cached one is
#        scripts/qt-windows.sh --prefix   only print the folder it is (or would be) in
#
# The result is kept outside the repository in
#   $MORVANE_CACHE/qt-<Qt version>-<MinGW gcc version>-<hash of options and patches>/
# (MORVANE_CACHE defaults to /var/cache/morvane) and a complete one is never built again.
# A first build takes about 45 minutes on two cores; it runs niced so other work goes on.
# Environment: MORVANE_CACHE, MORVANE_JOBS (default 2).
# Needs (Debian 12): qt6-base-dev-tools, g++-mingw-w64-x86-64, cmake, ninja-build,
# dpkg-dev; ccache is used when present.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
cache=${MORVANE_CACHE:-/var/cache/morvane}
jobs=${MORVANE_JOBS:-2}
say() { echo "qt-windows: $*" >&2; }
die() { say "ERROR: $*"; exit 1; }

# ---- what to build ----
# The host's Qt tools decide the version: a cross-built Qt needs the very same one.
qt_deb=$(dpkg-query -W -f='${Version}' qt6-base-dev-tools 2>/dev/null) ||
  die "qt6-base-dev-tools is not installed (scripts/deps.sh installs it)"
qt_ver=${qt_deb%%+*}
cxx=x86_64-w64-mingw32-g++-posix
command -v "$cxx" > /dev/null || die "$cxx not found (package g++-mingw-w64-x86-64)"
gcc_ver=$("$cxx" -dumpfullversion)
toolchain=$root/cmake/mingw-w64.cmake
patches=("$here"/qt-windows/*.patch)
[ -e "${patches[0]}" ] || patches=()

# Only the modules and plugins the program uses; third-party code from Qt's own copies,
# since Debian has no MinGW builds of them.
options=(
  -DCMAKE_BUILD_TYPE=Release
  -DBUILD_SHARED_LIBS=ON
  -DQT_BUILD_TESTS=OFF -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_BENCHMARKS=OFF
  # The host's tools; Debian keeps their CMake files under the multiarch folder.
  -DQT_HOST_PATH=/usr
  -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
  # FEATURE_opengl=OFF alone leaves dynamic GL on and the windows plugin fails to build.
  -DINPUT_opengl=no -DFEATURE_opengl=OFF
  # In 6.4 qwindows.dll does not link with direct2d off unless directwrite3 is off too.
  -DFEATURE_direct2d=OFF -DFEATURE_directwrite3=OFF
  # Debian's repacked source has no src/3rdparty/wintab, which tablet support needs.
  -DFEATURE_tabletevent=OFF
  -DFEATURE_dbus=OFF -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_printsupport=OFF
  -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF -DFEATURE_testlib=OFF
  -DFEATURE_zstd=OFF -DFEATURE_jpeg=OFF -DFEATURE_icu=OFF -DFEATURE_vulkan=OFF
  -DFEATURE_system_zlib=OFF -DFEATURE_system_png=OFF -DFEATURE_system_freetype=OFF
  -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_pcre2=OFF
  -DFEATURE_system_doubleconversion=OFF -DFEATURE_system_libb2=OFF
)

key=$( { printf '%s\n' "${options[@]}"; cat "$toolchain";
         [ ${#patches[@]} -eq 0 ] || cat "${patches[@]}"; } | sha256sum | cut -c1-12)
name=qt-$qt_ver-mingw$gcc_ver-$key
prefix=$cache/$name
stamp=$prefix/.morvane-complete

if [ "${1:-}" = --prefix ]; then
  echo "$prefix"
  exit 0
fi
[ $# -eq 0 ] || die "unknown argument: $1"

if [ -f "$stamp" ]; then
  say "cached: $prefix"
  exit 0
fi

t0=$(date +%s)
elapsed() { local s=$(($(date +%s) - t0)); printf '%d min %02d s' $((s / 60)) $((s % 60)); }
work=$cache/build/$name
log=$cache/build/$name.log
mkdir -p "$cache/build"
say "building Qt $qt_ver for Windows (MinGW gcc $gcc_ver, options $key)"
say "into $prefix"
say "full log: $log"
: > "$log"

# ---- 1. Debian's source of the host's qtbase version ----
# A private apt set-up: the system's own Debian entries (debian.sources, or the lines of
# sources.list) turned into source entries, with its own lists and cache, so the system's
# apt configuration stays as it is.
src_tar=$cache/src/qt6-base_$qt_deb
if [ ! -f "$src_tar.done" ]; then
  say "1/4 fetching the source of qt6-base $qt_deb"
  aptdir=$cache/apt
  rm -rf "$aptdir"
  mkdir -p "$aptdir/sources.list.d" "$aptdir/lists/partial" "$aptdir/cache/archives/partial"
  system_sources=/etc/apt/sources.list.d/debian.sources
  if [ -f "$system_sources" ]; then
    sed 's/^Types:.*/Types: deb-src/' "$system_sources" > "$aptdir/sources.list.d/debian-src.sources"
  elif [ -f /etc/apt/sources.list ]; then
    # The one-line format of older installations: each deb line's source twin.
    sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' /etc/apt/sources.list \
      > "$aptdir/sources.list.d/debian-src.list"
    [ -s "$aptdir/sources.list.d/debian-src.list" ] || die "no deb line in /etc/apt/sources.list"
  else
    die "neither $system_sources nor /etc/apt/sources.list names a Debian mirror"
  fi
  apt_opts=(-o Dir::Etc::SourceList=/dev/null
            -o Dir::Etc::SourceParts="$aptdir/sources.list.d"
            -o Dir::State::Lists="$aptdir/lists"
            -o Dir::Cache="$aptdir/cache"
            -o APT::Sandbox::User=root)
  apt-get "${apt_opts[@]}" update >> "$log" 2>&1 || die "apt-get update failed (see $log)"
  rm -rf "$src_tar" && mkdir -p "$src_tar"
  (cd "$src_tar" && apt-get "${apt_opts[@]}" source --download-only "qt6-base=$qt_deb") \
    >> "$log" 2>&1 || die "apt-get source qt6-base=$qt_deb failed (see $log)"
  touch "$src_tar.done"
  rm -rf "$aptdir"
fi

# ---- 2. unpacked with Debian's patches, then ours ----
say "2/4 unpacking the source ($(elapsed))"
rm -rf "$work"
mkdir -p "$work"
dpkg-source --no-check -x "$src_tar"/qt6-base_*.dsc "$work/src" >> "$log" 2>&1 ||
  die "dpkg-source failed (see $log)"
for p in "${patches[@]}"; do
  say "    applying $(basename "$p")"
  patch -d "$work/src" -p1 < "$p" >> "$log" 2>&1 || die "patch $p failed (see $log)"
done

# ---- 3. configure ----
say "3/4 configuring ($(elapsed))"
launcher=()
command -v ccache > /dev/null && launcher=(-DQT_USE_CCACHE=ON)
cmake -S "$work/src" -B "$work/build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_INSTALL_PREFIX="$prefix" \
  "${launcher[@]}" "${options[@]}" >> "$log" 2>&1 ||
  { tail -40 "$log" >&2; die "configure failed (see $log)"; }

# ---- 4. build and install ----
say "4/4 compiling with $jobs jobs, niced ($(elapsed))"
nice -n 10 cmake --build "$work/build" -j "$jobs" >> "$log" 2>&1 &
builder=$!
while kill -0 "$builder" 2> /dev/null; do
  sleep 60
  step=$(grep -oE '^\[[0-9]+/[0-9]+\]' "$log" | tail -1 || true)
  say "    ${step:-starting} after $(elapsed)"
done
wait "$builder" || { grep -m 10 -E 'error|FAILED' "$log" >&2; die "build failed (see $log)"; }
rm -rf "$prefix"
cmake --install "$work/build" --strip >> "$log" 2>&1 || die "install failed (see $log)"
{ echo "Qt $qt_ver ($qt_deb) for x86_64-w64-mingw32, gcc $gcc_ver"; printf '%s\n' "${options[@]}"; } \
  > "$stamp"
rm -rf "$work"
say "done in $(elapsed): $prefix ($(du -sh "$prefix" | cut -f1))"

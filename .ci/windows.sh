#!/usr/bin/env bash
# The Windows build: cross-compiled with MinGW-w64, its tests run under Wine with the ANSI
# code pages 932 (ja_JP.UTF-8) and 1252 (C.UTF-8), and morvane-cli.exe compared byte for
# byte with the Linux morvane-cli on the shared corpus. Then the desktop program
# (.ci/windows-gui.sh): Qt for Windows, gui_tests.exe, the release zip and morvane.exe
# started from it.
#
# Usage: .ci/windows.sh [REPO_ROOT [LINUX_BUILD_DIR]]
#   REPO_ROOT        the source tree (default: this script's repository)
#   LINUX_BUILD_DIR  a finished Linux build; its bin/morvane-cli and libmorvane_platform.a
#                    are the reference (default: REPO_ROOT/build, skipped when absent)
# Environment: MORVANE_CORPUS_DIR (default REPO_ROOT/../shared/corpus), MORVANE_JOBS (2).
# Needs: cmake, g++-mingw-w64-x86-64, wine, wine64, locales (localedef), iconv; for the
# desktop program also ninja-build, dpkg-dev, xvfb, imagemagick, zip, unzip and
# qt6-translations-l10n.
set -uo pipefail

root=$(cd "${1:-$(dirname "$0")/..}" && pwd)
linux_given=${2:+yes}
linux=${2:-$root/build}
[ -d "$linux" ] && linux=$(cd "$linux" && pwd)  # the comparisons run in other folders
out=$root/build-win
corpus=${MORVANE_CORPUS_DIR:-$root/../shared/corpus}
jobs=${MORVANE_JOBS:-2}
t0=$(date +%s)

passed=0
failed=()
pass() { passed=$((passed + 1)); echo "windows: PASS $1"; }
fail() { failed+=("$1"); echo "windows: FAIL $1"; }
elapsed() { echo "$(($(date +%s) - t0)) s"; }
finish() {
  local total=$((passed + ${#failed[@]}))
  echo "windows: finished in $(elapsed)"
  if [ ${#failed[@]} -eq 0 ]; then
    echo "Windows under Wine: all $total checks passed"
    exit 0
  fi
  echo "Windows under Wine: ${#failed[@]} of $total checks FAILED:"
  printf '  - %s\n' "${failed[@]}"
  exit 1
}

# ---- build ----
echo "windows: cross-building into $out"
mkdir -p "$out"
if ! cmake -S "$root" -B "$out" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DMORVANE_GUI=OFF -DMORVANE_CORPUS_DIR="$corpus" \
    > "$out/configure.log" 2>&1; then
  cat "$out/configure.log"
  fail "configure (see above)"
  finish
fi
if cmake --build "$out" -j "$jobs" \
    --target morvane-cli platform_tests version_probe version_probe_two version_probe_bare; then
  pass "build of morvane-cli.exe, platform_tests.exe and the version probes"
else
  fail "build of morvane-cli.exe, platform_tests.exe and the version probes"
  finish
fi
# The core's own tests are built when they cross-compile; some use POSIX-only calls.
core_tests=
if cmake --build "$out" -j "$jobs" --target core_tests cli_tests > "$out/core_tests.build.log" 2>&1; then
  core_tests="$out/bin/core_tests.exe $out/bin/cli_tests.exe"
else
  echo "windows: NOTE core_tests.exe does not cross-compile, not run; first errors:"
  grep -m 5 -E 'error' "$out/core_tests.build.log" | sed 's/^/    /'
fi
dump_exe=$out/codepage_dump.exe
if ! x86_64-w64-mingw32-g++-posix -std=c++20 -O1 -static -I"$root/src" \
    "$root/tests/platform/win32/codepage_dump.cpp" "$out/libmorvane_platform.a" "$out/libmorvane_base.a" \
    -lole32 -luuid -lshell32 -lversion -ladvapi32 -o "$dump_exe"; then
  fail "build of codepage_dump.exe"
  dump_exe=
fi
echo "windows: built in $(elapsed)"

# ---- Wine: a throwaway prefix and the Japanese locale, both inside the build folder ----
export WINEPREFIX=$out/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export LOCPATH=$out/locale
mkdir -p "$LOCPATH"
if [ ! -d "$LOCPATH/ja_JP.UTF-8" ] && ! localedef -i ja_JP -f UTF-8 "$LOCPATH/ja_JP.UTF-8"; then
  fail "localedef ja_JP.UTF-8 into $LOCPATH"
  finish
fi
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "windows: creating the Wine prefix (once)"
  wineboot -i > "$out/wineboot.log" 2>&1 || { cat "$out/wineboot.log"; fail "wineboot"; finish; }
fi
# One server for every run below, ended when the script ends.
wineserver -p
trap 'wineserver -k 2>/dev/null' EXIT
echo "windows: Wine ready after $(elapsed)"

runs=("ja_JP.UTF-8 932" "C.UTF-8 1252")

# ---- the Windows test executables, once per ANSI code page ----
for run in "${runs[@]}"; do
  set -- $run
  loc=$1 acp=$2
  for exe in "$out/bin/platform_tests.exe" $core_tests; do
    name=$(basename "$exe")
    if (cd "$out/bin" && LC_ALL=$loc MORVANE_EXPECT_ACP=$acp wine "$exe" --gtest_brief=1); then
      pass "$name under $loc (ACP $acp)"
    else
      fail "$name under $loc (ACP $acp)"
    fi
  done
done

# ---- the desktop program ----
. "$root/.ci/windows-gui.sh"
gui_checks

# ---- the same inspection results as the Linux build ----
if [ ! -x "$linux/bin/morvane-cli" ]; then
  if [ -n "$linux_given" ]; then
    fail "no Linux build at $linux to compare with"
  else
    echo "windows: SKIP comparisons with Linux: no build at $linux"
  fi
  finish
fi
cmp_dir=$out/compare
rm -rf "$cmp_dir"
mkdir -p "$cmp_dir"

# The code page tables themselves, every supported code page.
if [ -n "$dump_exe" ] && [ -f "$linux/libmorvane_platform.a" ]; then
  if ${CXX:-g++} -std=c++20 -O1 -I"$root/src" "$root/tests/platform/win32/codepage_dump.cpp" \
      "$linux/libmorvane_platform.a" "$linux/libmorvane_base.a" -o "$cmp_dir/codepage_dump" &&
     "$cmp_dir/codepage_dump" > "$cmp_dir/tables.linux" &&
     wine "$dump_exe" | tr -d '\r' > "$cmp_dir/tables.windows" &&
     cmp -s "$cmp_dir/tables.linux" "$cmp_dir/tables.windows"; then
    pass "code page tables identical to Linux ($(head -1 "$cmp_dir/tables.linux"))"
  else
    fail "code page tables differ from Linux (diff $cmp_dir/tables.linux $cmp_dir/tables.windows)"
    diff "$cmp_dir/tables.linux" "$cmp_dir/tables.windows" | head -20
  fi
fi

# Tricky files made here: Japanese and accented names, Shift_JIS and UTF-8 text, broken
# double-byte pairs next to markers, bytes only Windows defines, zero bytes, mixed breaks.
gen=$cmp_dir/generated
mkdir -p "$gen"
printf '%%!PS-Adobe-3.0\r\n%%%%Creator: Adobe Illustrator(R) 10 \x82\xa0\x81\x60\r\n%%%%AI8_CreatorVersion: 10.0\n<xmp:CreatorTool>\x83e\x83X\x83g</xmp:CreatorTool>\n' > "$gen/日本語 ファイル.ai"
printf '\x82%%!PS-Adobe-3.0\r\x82%%%%Creator:\x82\x82\xa0\x80\x81\x8d\xfd\xfe\xff\r\n%%%%AI8_CreatorVersion:\x00x\x00\r%%%%DocumentFiles:\x82\n\r%%%%+ a\r\n%%%%+ b' > "$gen/broken.eps"
printf '%%!PS-Adobe-3.0\n%%%%Creator: \xe3\x81\x82 Illustrator \xc3\xa9\n%%%%DocumentFiles: a.tif\n%%%%+ b.tif\n%%%%+ c.tif\nx\n<xmp:CreatorTool>no end \xe2\x80\x94' > "$gen/Café déjà vu.eps"
printf '%%%%DocumentFiles:\r\n%%%%+ skipped\r\n%%%%+ counted\n\r%%%%+ after LF CR\n%%!PS-Adobe-3.0 %%%%Creator:\r\nnext line\r\n' > "$gen/lines.eps"
: > "$gen/empty.ai"

# Runs morvane-cli of both builds in a folder, with bare names so the name columns agree.
# The lists are those in the array lists (default: none given, so the program's own).
compare_in() {
  local dir=$1 label=$2 acp=$3 loc=$4
  shift 4
  local batch=("$@") view listArg tag opts lrc wrc what
  for view in simple detail; do
    for listArg in "${lists[@]}"; do
      tag=$label-$acp-$view-$(basename "$listArg" .ini)
      opts=(--view "$view")
      [ "$listArg" != default ] && opts+=(--list "$listArg")
      (cd "$dir" && "$linux/bin/morvane-cli" --codepage "$acp" "${opts[@]}" "${batch[@]}" \
        > "$cmp_dir/$tag.linux" 2> "$cmp_dir/$tag.linux.err")
      lrc=$?
      (cd "$dir" && LC_ALL=$loc wine "$out/bin/morvane-cli.exe" "${opts[@]}" "${batch[@]}" \
        > "$cmp_dir/$tag.windows" 2> "$cmp_dir/$tag.windows.err")
      wrc=$?
      what="morvane-cli.exe under $loc = Linux --codepage $acp: $label, --view $view, list $(basename "$listArg")"
      if [ "$lrc" = 1 ] && [ "$wrc" = 1 ] && [ -s "$cmp_dir/$tag.linux" ] &&
         cmp -s "$cmp_dir/$tag.linux" "$cmp_dir/$tag.windows"; then
        pass "$what"
      else
        fail "$what (status $lrc/$wrc; cmp $cmp_dir/$tag.linux $cmp_dir/$tag.windows)"
        cmp "$cmp_dir/$tag.linux" "$cmp_dir/$tag.windows"
      fi
    done
  done
}

# What scripts rely on, in each code page: NUL as no list, JSON as the Linux build writes
# it (but for the paths), the version and the help.
script_checks() {
  local dir=$1 acp=$2 loc=$3
  shift 3
  local batch=("$@") tag=$cmp_dir/script-$acp
  (cd "$dir" && LC_ALL=$loc wine "$out/bin/morvane-cli.exe" --list NUL "${batch[@]}" > "$tag.nul" 2> /dev/null)
  (cd "$dir" && LC_ALL=$loc wine "$out/bin/morvane-cli.exe" --no-list "${batch[@]}" > "$tag.nolist" 2> /dev/null)
  if [ -s "$tag.nul" ] && cmp -s "$tag.nul" "$tag.nolist"; then
    pass "morvane-cli.exe --list NUL under $loc converts nothing, as --no-list"
  else
    fail "morvane-cli.exe --list NUL under $loc differs from --no-list (cmp $tag.nul $tag.nolist)"
  fi
  (cd "$dir" && LC_ALL=$loc wine "$out/bin/morvane-cli.exe" --format json "${batch[@]}" no-such-file.eps \
    > "$tag.json.windows" 2> /dev/null)
  (cd "$dir" && "$linux/bin/morvane-cli" --codepage "$acp" --format json "${batch[@]}" no-such-file.eps \
    > "$tag.json.linux" 2> /dev/null)
  if python3 - "$tag.json.linux" "$tag.json.windows" <<'PY'
import json, sys
def load(name):
    with open(name, encoding="utf-8") as f:
        files = json.load(f)
    for o in files:
        o.pop("path")
        o.pop("error", None)  # worded by each system
    return files
a, b = load(sys.argv[1]), load(sys.argv[2])
sys.exit(0 if a == b and len(a) > 1 else 1)
PY
  then
    pass "morvane-cli.exe --format json under $loc = Linux --codepage $acp (valid UTF-8 JSON)"
  else
    fail "morvane-cli.exe --format json under $loc differs from Linux (diff $tag.json.linux $tag.json.windows)"
  fi
  local version help first
  version=$(LC_ALL=$loc wine "$out/bin/morvane-cli.exe" --version 2> /dev/null | tr -d '\r')
  help=$(LC_ALL=$loc wine "$out/bin/morvane-cli.exe" --help 2> /dev/null | head -1 | tr -d '\r')
  first="Usage: morvane-cli"
  [ "$acp" = 932 ] && first="使い方: morvane-cli"
  if [ "$version" = "Morvane Version $(sed -n 's/^project(Morvane VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")" ] &&
     [ "${help#"$first"}" != "$help" ]; then
    pass "morvane-cli.exe --version and --help under $loc ($version; $first)"
  else
    fail "morvane-cli.exe --version or --help under $loc: '$version', '$help'"
  fi
}

files=()
if [ -d "$corpus" ]; then
  corpus=$(cd "$corpus" && pwd)
  mapfile -t files < <(cd "$corpus" && find . -maxdepth 1 -type f ! -name 'README*' \
    ! -name '*.tsv' -printf '%f\n' | LC_ALL=C sort)
else
  echo "windows: SKIP the corpus comparison: no corpus at $corpus"
fi
mapfile -t made < <(cd "$gen" && find . -maxdepth 1 -type f -printf '%f\n' | LC_ALL=C sort)

for run in "${runs[@]}"; do
  set -- $run
  loc=$1 acp=$2
  list=$cmp_dir/list-$acp.ini
  if [ "$acp" = 932 ]; then
    printf '変換前,変換後\nAdobe Illustrator(R) 8.0,イラストレーター 8\n13.0.1,CS3 "13"\nAdobe Illustrator CS4,CS4\n'
  else
    printf 'raw,name\nAdobe Illustrator(R) 8.0,Illustrator 8 é\n13.0.1,CS3 "13"\nAdobe Illustrator CS4,CS4\n'
  fi | sed 's/$/\r/' | iconv -f UTF-8 -t "CP$acp" > "$list"
  # The same list as Notepad saves it in UTF-8, with and without a byte-order mark.
  printf '変換前,変換後\r\nAdobe Illustrator(R) 8.0,イラストレーター 8\r\n13.0.1,CS3 "13"\r\n' \
    > "$cmp_dir/list-$acp-utf8.ini"
  { printf '\xef\xbb\xbf'; cat "$cmp_dir/list-$acp-utf8.ini"; } > "$cmp_dir/list-$acp-bom.ini"
  # A missing file in each batch: skipped with status 1 by both.
  lists=(default "$list" "$cmp_dir/list-$acp-utf8.ini" "$cmp_dir/list-$acp-bom.ini")
  compare_in "$gen" "${#made[@]} generated files" "$acp" "$loc" \
    "${made[@]:0:1}" "no-such-file.eps" "${made[@]:1}"
  script_checks "$gen" "$acp" "$loc" "${made[@]}"
  # The project's own samples, with the built-in list and the others.
  mapfile -t samples < <(cd "$root/samples" && find . -maxdepth 1 -type f \( -name '*.ai' -o \
    -name '*.eps' \) -printf '%f\n' | LC_ALL=C sort)
  compare_in "$root/samples" "${#samples[@]} sample files" "$acp" "$loc" \
    "${samples[@]:0:1}" "no-such-file.eps" "${samples[@]:1}"
  [ ${#files[@]} -eq 0 ] && continue
  lists=(default "$list")
  compare_in "$corpus" "${#files[@]} corpus files" "$acp" "$loc" \
    "${files[@]:0:1}" "no-such-file.eps" "${files[@]:1}"
  # A folder as the window's drop and the CLI take it: a subfolder past 260 characters and a
  # link back up (which Wine shows as a folder), in the same order, with the same status.
  tree=$cmp_dir/tree-$acp
  deep=$tree/b/$(printf 'x%.0s' {1..130})/$(printf 'y%.0s' {1..130})
  mkdir -p "$deep" "$tree/c"
  cp "$corpus/${files[0]}" "$tree/a.ai"
  cp "$corpus/${files[1]}" "$deep/deep.eps"
  cp "$corpus/${files[2]}" "$tree/c/Z.AI"
  ln -sfn .. "$tree/c/up"
  (cd "$tree" && "$linux/bin/morvane-cli" --codepage "$acp" --view detail . \
    > "$cmp_dir/tree-$acp.linux" 2> /dev/null)
  lrc=$?
  (cd "$tree" && LC_ALL=$loc timeout 60 wine "$out/bin/morvane-cli.exe" --view detail . \
    > "$cmp_dir/tree-$acp.windows" 2> /dev/null)
  wrc=$?
  if [ "$lrc/$wrc" = 0/0 ] && [ "$(grep -c . "$cmp_dir/tree-$acp.linux")" -ge 5 ] &&
     cmp -s "$cmp_dir/tree-$acp.linux" "$cmp_dir/tree-$acp.windows"; then
    pass "a folder with a long subfolder and a link loop under $loc = Linux"
  else
    fail "a folder with a long subfolder and a link loop under $loc (status $lrc/$wrc; cmp $cmp_dir/tree-$acp.linux $cmp_dir/tree-$acp.windows)"
  fi
  # The standard output opened by the shell on an input: Wine gives such a handle no
  # index, and it must be refused all the same.
  for redirect in '1<>' '>>'; do
    cp "$corpus/${files[0]}" "$cmp_dir/input.ai"
    sum=$(md5sum < "$cmp_dir/input.ai")
    (cd "$cmp_dir" && eval "LC_ALL=$loc wine \"$out/bin/morvane-cli.exe\" input.ai ${redirect}input.ai" 2> /dev/null)
    wrc=$?
    if [ "$wrc" = 2 ] && [ "$(md5sum < "$cmp_dir/input.ai")" = "$sum" ]; then
      pass "standard output ${redirect} an input refused under $loc"
    else
      fail "standard output ${redirect} an input under $loc: status $wrc, the input changed or not"
    fi
  done
  # --output writes the same bytes through the atomic text-file layer.
  (cd "$corpus" && LC_ALL=$loc wine "$out/bin/morvane-cli.exe" --view detail --output \
    "$cmp_dir/$acp-output.windows" "${files[@]}" 2> /dev/null)
  (cd "$corpus" && "$linux/bin/morvane-cli" --codepage "$acp" --view detail --output \
    "$cmp_dir/$acp-output.linux" "${files[@]}" 2> /dev/null)
  if [ -s "$cmp_dir/$acp-output.linux" ] &&
     cmp -s "$cmp_dir/$acp-output.linux" "$cmp_dir/$acp-output.windows"; then
    pass "morvane-cli.exe --output under $loc = Linux --codepage $acp"
  else
    fail "morvane-cli.exe --output under $loc differs from Linux --codepage $acp"
  fi
done
finish

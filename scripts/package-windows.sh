#!/usr/bin/env bash
# Makes the Windows release: out/morvane-<version>-win64.zip, ready to unpack and run.
# It holds morvane.exe, morvane-cli.exe, the Qt DLLs and plugins they load, the MinGW
# runtime DLLs, Qt's Japanese translation and a README in Japanese. No installer.
#
# Usage: scripts/package-windows.sh [BUILD_DIR]   (default: build-win)
# Builds Qt for Windows first when it is not cached (see scripts/qt-windows.sh).
# Needs: zip, and what scripts/windows-build.sh needs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-win}
say() { echo "package-windows: $*"; }

bash "$root/scripts/windows-build.sh" "$build" morvane morvane-cli
qt=$(bash "$root/scripts/qt-windows.sh" --prefix)
version=$(sed -n 's/^project(Morvane VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
name=morvane-$version-win64
stage=$build/package/$name
zip=$root/out/$name.zip
rm -rf "$stage"
mkdir -p "$stage"/{platforms,styles,imageformats,translations} "$root/out"

cp "$build/bin/morvane.exe" "$build/bin/morvane-cli.exe" "$stage/"
# Plugins Qt looks for beside the executable; PNG support is built into Qt6Gui.
cp "$qt/plugins/platforms/qwindows.dll" "$stage/platforms/"
cp "$qt/plugins/styles/qwindowsvistastyle.dll" "$stage/styles/"
cp "$qt/plugins/imageformats/qico.dll" "$stage/imageformats/"
# Qt's own texts (standard buttons, the file dialog) in Japanese; Debian's file is the
# same Qt version.
cp /usr/share/qt6/translations/qtbase_ja.qm "$stage/translations/"

# Every DLL these import, found in Qt's bin folder or MinGW's runtime, until none is new.
mingw=x86_64-w64-mingw32
search=("$qt/bin" "$(dirname "$("$mingw-g++-posix" -print-libgcc-file-name)")" "/usr/$mingw/lib")
imports() { "$mingw-objdump" -p "$1" | sed -n 's/^\s*DLL Name: //p'; }
todo=("$stage"/*.exe "$stage"/*/*.dll)
while [ ${#todo[@]} -gt 0 ]; do
  file=${todo[0]}
  todo=("${todo[@]:1}")
  while read -r dll; do
    [ -e "$stage/$dll" ] && continue
    for dir in "${search[@]}"; do
      if [ -f "$dir/$dll" ]; then
        cp "$dir/$dll" "$stage/"
        todo+=("$stage/$dll")
        break
      fi
    done  # not found: a system DLL of Windows
  done < <(imports "$file")
done

# The README in UTF-8 with a byte-order mark and CR LF, as every Notepad reads it.
{ printf '\xef\xbb\xbf'; sed "s/@VERSION@/$version/; s/\$/\r/" "$root/resources/windows-readme.txt"; } \
  > "$stage/README.txt"

# No mrv.ini: unpacking a new version over an older folder keeps the user's list, and
# without one the program uses its built-in list.
[ ! -e "$stage/mrv.ini" ] || { say "a conversion list must not be shipped"; exit 1; }

rm -f "$zip"
(cd "$stage/.." && zip -qr9 "$zip" "$name")
say "$(cd "$stage" && find . -type f | sort | sed 's|^\./||' | tr '\n' ' ')"
say "made $zip ($(du -h "$zip" | cut -f1))"

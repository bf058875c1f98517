# The desktop program under Wine, sourced by .ci/windows.sh (which gives root, out, corpus,
# runs, LOCPATH, pass, fail and elapsed): Qt for Windows from its cache or built, then
# gui_tests.exe in both code pages, the release zip, and morvane.exe started from the
# unpacked zip in a new Wine prefix with corpus files on its command line.

gui_checks() {
  local gout=$root/build-win-gui t qt name
  t=$(date +%s)
  echo "windows: Qt for Windows (a first build takes about 45 minutes)"
  if ! bash "$root/scripts/qt-windows.sh"; then
    fail "Qt for Windows (scripts/qt-windows.sh)"
    return
  fi
  qt=$(bash "$root/scripts/qt-windows.sh" --prefix)
  pass "Qt for Windows ready in $(($(date +%s) - t)) s ($qt)"

  echo "windows: cross-building morvane.exe and gui_tests.exe into $gout"
  if ! bash "$root/scripts/windows-build.sh" "$gout" morvane morvane-cli gui_tests \
      > "$out/gui-build.log" 2>&1; then
    tail -30 "$out/gui-build.log"
    fail "build of morvane.exe and gui_tests.exe (see $out/gui-build.log)"
    return
  fi
  pass "build of morvane.exe and gui_tests.exe after $(elapsed)"

  # The tests load Qt's DLLs from its cache (its plugins are found beside them) and
  # MinGW's runtime. Wine passes no QT_ variable to Windows programs but takes WINEQT_ ones
  # as QT_. Qt's offscreen plugin on Windows knows no system fonts, only those in its font
  # folder: the system's own, so the texts measure as they do on screen.
  local runtime dlls fonts=$out/fonts
  runtime=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-libgcc-file-name)")
  dlls="$(winepath -w "$qt/bin");$(winepath -w "$runtime");$(winepath -w /usr/x86_64-w64-mingw32/lib)"
  rm -rf "$fonts"
  mkdir -p "$fonts"
  ln -s /usr/share/fonts/truetype/dejavu/DejaVuSans*.ttf /usr/share/fonts/opentype/noto/NotoSansCJK-*.ttc "$fonts/" 2> /dev/null
  # The about box's links go through ShellExecuteW to Wine's browser, which starts
  # xdg-open (web pages) or xdg-email (mail): recorders take their place.
  local handlers=$out/url-handlers h
  rm -rf "$handlers"
  mkdir -p "$handlers"
  for h in xdg-open xdg-email; do
    printf '#!/bin/sh\nprintf "%%s\\n" "$@" >> "%s"\n' "$out/urls.log" > "$handlers/$h"
    chmod +x "$handlers/$h"
  done
  # Qt's Japanese texts beside the tests, where the release has them beside the program.
  mkdir -p "$gout/bin/translations"
  cp /usr/share/qt6/translations/qtbase_ja.qm "$gout/bin/translations/"
  local run loc acp
  for run in "${runs[@]}"; do
    set -- $run
    loc=$1 acp=$2
    if (cd "$gout/bin" && PATH=$handlers:$PATH LC_ALL=$loc WINEPATH="$dlls" \
        WINEQT_QPA_PLATFORM=offscreen WINEQT_QPA_FONTDIR="$(winepath -w "$fonts")" \
        MORVANE_URL_LOG="$(winepath -w "$out/urls.log")" \
        timeout 900 wine gui_tests.exe --gtest_brief=1 2>&1 |
        grep -v 'This plugin does not support'); then
      pass "gui_tests.exe under $loc (ACP $acp)"
    else
      fail "gui_tests.exe under $loc (ACP $acp)"
    fi
  done

  echo "windows: making the release zip"
  if ! bash "$root/scripts/package-windows.sh" "$gout" > "$out/package.log" 2>&1; then
    tail -20 "$out/package.log"
    fail "scripts/package-windows.sh (see $out/package.log)"
    return
  fi
  name=$(sed -n 's/^package-windows: made .*\/\(morvane-.*-win64\)\.zip.*/\1/p' "$out/package.log")
  pass "release zip $root/out/$name.zip ($(du -h "$root/out/$name.zip" | cut -f1))"
  release_check "$name"
  echo "windows: desktop program checked after $(elapsed)"
}

# Unpacks the zip into a new Wine prefix, starts morvane.exe there under Xvfb with the
# corpus files (and one with a Japanese name) on its command line, and compares the rows
# its window holds, written by its own export code once the start-up batch has ended, with
# what morvane-cli.exe from the zip writes for the same command line.
release_check() {
  local name=$1 dir=$out/release files=() winfiles=() f display xvfb morvane_pid i
  if [ ! -d "$corpus" ]; then
    echo "windows: SKIP starting the release: no corpus at $corpus"
    return
  fi
  mapfile -t files < <(find "$corpus" -maxdepth 1 -type f \( -name '*.ai' -o -name '*.eps' \) |
                       LC_ALL=C sort)
  # A server left from an earlier run would serve the new prefix from the deleted one.
  WINEPREFIX=$dir/prefix wineserver -k 2> /dev/null
  WINEPREFIX=$dir/prefix wineserver -w 2> /dev/null
  rm -rf "$dir"
  mkdir -p "$dir/views" "$dir/日本語 フォルダ"
  # A Japanese name with a space: the command line reaches the program as UTF-16.
  cp "${files[0]}" "$dir/日本語 フォルダ/テスト 図面.eps"
  files+=("$dir/日本語 フォルダ/テスト 図面.eps")
  # A conversion list the user edited in Notepad (UTF-8 with a byte-order mark) beside an
  # older copy of the program: unpacking the new zip over it keeps it, since the zip holds
  # none. The rows then show its conversion.
  mkdir -p "$dir/$name"
  printf '\xef\xbb\xbf変換前,変換後\r\nAdobe Illustrator(R) 13.0,イラストレーター CS3\r\n' \
    > "$dir/$name/mrv.ini"
  cp "$dir/$name/mrv.ini" "$dir/mrv.ini.edited"
  unzip -qo "$root/out/$name.zip" -d "$dir" || { fail "unzip $name.zip"; return; }
  if ! unzip -l "$root/out/$name.zip" | grep -qi 'mrv\.ini' && cmp -s "$dir/mrv.ini.edited" "$dir/$name/mrv.ini"; then
    pass "the zip holds no mrv.ini: unpacked over an edited one, it keeps it"
  else
    fail "unpacking the zip replaced or brought a conversion list"
  fi
  (
    export WINEPREFIX=$dir/prefix LC_ALL=ja_JP.UTF-8
    echo "windows: a new Wine prefix for the release"
    if ! wineboot -i > "$dir/wineboot.log" 2>&1; then
      wineserver -k 2> /dev/null
      wineserver -w 2> /dev/null
      rm -rf "$WINEPREFIX"
      echo "windows: wineboot failed once, trying again"
      wineboot -i >> "$dir/wineboot.log" 2>&1 || exit 2
    fi
    for f in "${files[@]}"; do winfiles+=("$(winepath -w "$f")"); done
    display=
    for i in $(seq 90 130); do
      [ -e "/tmp/.X11-unix/X$i" ] || [ -e "/tmp/.X$i-lock" ] || { display=:$i; break; }
    done
    Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp > "$dir/xvfb.log" 2>&1 &
    xvfb=$!
    trap 'wineserver -k 2>/dev/null; wineserver -w 2>/dev/null; kill $xvfb 2>/dev/null' EXIT
    sleep 2
    echo "windows: starting morvane.exe with ${#files[@]} corpus files on $display"
    # Started apart from this shell, which ends it with the prefix's server below.
    local views
    views=$(winepath -w "$dir/views")
    (cd "$dir/$name" && exec env DISPLAY="$display" MORVANE_VIEWS_TO="$views" \
       wine morvane.exe "${winfiles[@]}" > "$dir/morvane.log" 2>&1 &)
    for i in $(seq 1 240); do
      [ -f "$dir/views/detail.csv" ] && break
      sleep 0.5
    done
    [ -f "$dir/views/detail.csv" ] || exit 3
    sleep 2  # let the window paint before the picture
    # The window alone: it opens centred on the screen.
    DISPLAY=$display import -window root -gravity center -crop 750x310+0+0 +repage \
      "$dir/screenshot.png"
    for view in simple detail; do
      (cd "$dir/$name" && wine morvane-cli.exe --view "$view" --output \
         "$(winepath -w "$dir/views/cli-$view.csv")" "${winfiles[@]}" 2> /dev/null)
    done
    exit 0
  )
  case $? in
    0) ;;
    2) fail "wineboot for the release prefix (see $dir/wineboot.log)"; return ;;
    *) fail "morvane.exe from the zip wrote no rows within 2 minutes (see $dir/morvane.log)"
       return ;;
  esac
  local view
  for view in simple detail; do
    if [ -s "$dir/views/cli-$view.csv" ] && cmp -s "$dir/views/$view.csv" "$dir/views/cli-$view.csv"; then
      pass "morvane.exe from the zip shows the ${#files[@]} corpus rows of morvane-cli.exe, $view view"
    else
      fail "morvane.exe's $view view differs from morvane-cli.exe (diff $dir/views/$view.csv $dir/views/cli-$view.csv)"
    fi
  done
  if iconv -f CP932 -t UTF-8 "$dir/views/simple.csv" | grep -q 'イラストレーター CS3'; then
    pass "morvane.exe converts its rows by a UTF-8 mrv.ini"
  else
    fail "morvane.exe's simple view lacks the UTF-8 list's name (see $dir/views/simple.csv)"
  fi
  # Column 0 holds the names, not the paths given on the command line.
  local want got
  want=$(printf '%s\n' "${files[@]##*/}")
  got=$(iconv -f CP932 -t UTF-8 "$dir/views/simple.csv" | tr -d '\r' | tail -n +2 |
        sed 's/^"\([^"]*\)".*/\1/; t; s/,.*//' | grep -v '^$')
  if [ "$want" = "$got" ]; then
    pass "morvane.exe's first column holds the file names"
  else
    fail "morvane.exe's first column is not the file names: $(echo "$got" | head -3 | tr '\n' ' ')"
  fi
  echo "windows: screenshot of the window under Wine: $dir/screenshot.png"
}

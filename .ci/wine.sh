# What the Windows jobs share (sourced by .ci/windows.sh and .ci/windows-gui.sh): one PASS
# or FAIL line per check and a closing verdict, a throwaway Wine prefix with the Japanese
# locale inside the job's build folder, and the two ANSI code pages every check runs under.
# Every value comes in as an argument; nothing is read from the sourcing script.

job_t0=$(date +%s)
job_name=
job_passed=0
job_failed=()

# job_start NAME: the word before each line the job prints.
job_start() { job_name=$1; }
say() { echo "$job_name: $*"; }
elapsed() { echo "$(($(date +%s) - job_t0)) s"; }
pass() {
  job_passed=$((job_passed + 1))
  say "PASS $1"
}
fail() {
  job_failed+=("$1")
  say "FAIL $1"
}
# The verdict; the job's exit status is non-zero when any check failed.
finish() {
  local total=$((job_passed + ${#job_failed[@]}))
  say "finished in $(elapsed)"
  if [ ${#job_failed[@]} -eq 0 ]; then
    say "all $total checks passed"
    exit 0
  fi
  say "${#job_failed[@]} of $total checks FAILED:"
  printf '  - %s\n' "${job_failed[@]}"
  exit 1
}

# wine_ready DIR: a Wine prefix (DIR/wineprefix, made once) and the ja_JP.UTF-8 locale
# (DIR/locale) that Wine maps to code page 932; nothing of the system changes. One Wine
# server serves the job and ends with it.
wine_ready() {
  local dir=$1
  export WINEPREFIX=$dir/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  export LOCPATH=$dir/locale
  mkdir -p "$LOCPATH"
  if [ ! -d "$LOCPATH/ja_JP.UTF-8" ] && ! localedef -i ja_JP -f UTF-8 "$LOCPATH/ja_JP.UTF-8"; then
    fail "localedef ja_JP.UTF-8 into $LOCPATH"
    finish
  fi
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    say "creating the Wine prefix $WINEPREFIX (once)"
    wineboot -i > "$dir/wineboot.log" 2>&1 || { cat "$dir/wineboot.log"; fail "wineboot"; finish; }
  fi
  wineserver -p
  trap 'wineserver -k 2>/dev/null' EXIT
  say "Wine ready after $(elapsed)"
}

# each_locale FUNCTION [ARG...]: FUNCTION LOCALE ACP [ARG...], under the locale where
# Wine's ANSI code page is 932, then under the one where it is 1252.
each_locale() {
  local fn=$1
  shift
  "$fn" ja_JP.UTF-8 932 "$@"
  "$fn" C.UTF-8 1252 "$@"
}

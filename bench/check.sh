#!/usr/bin/env bash
# The check view's cost beside the detail view's, and both beside cat, on generated files:
#   - one 500 MB file with an XMP packet near its start and its markers near its end
#   - 1,000 files of about 30 KB, each with a small XMP packet, fonts, plates and two links
# Target: `--view check` at most 1.1x `--view detail` on both. The runs of the two views
# alternate, so that a busy machine slows both alike; the figures are medians.
# Usage: bench/check.sh [BUILD_DIR | CLI] [RUNS]   (RUNS: 9 by default)
# Environment: MORVANE_BENCH_CPU, the processor every run is pinned to (default: the last).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${2:-9}
if [ -f "${1:-}" ] && [ -x "${1:-}" ]; then
  cli=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
else
  build=$(cd "${1:-$root/build}" 2>/dev/null && pwd || echo "${1:-$root/build}")
  cli=$build/bin/morvane-cli
  [ -x "$cli" ] || { cmake -S "$root" -B "$build" -DMORVANE_GUI=OFF >/dev/null; cmake --build "$build" -j2 --target morvane-cli >/dev/null; }
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
: > mrv.ini

PYTHONPATH=$root/bench python3 - <<'PY'
from bench_files import write_big, write_small
def packet(n_fonts, n_links):
    fonts = "".join(f'<rdf:li rdf:parseType="Resource"><stFnt:fontName>Font{k}-Regular</stFnt:fontName></rdf:li>\n' for k in range(n_fonts))
    links = "".join('<rdf:li rdf:parseType="Resource">\n<stMfs:linkForm>EmbedByReference</stMfs:linkForm>\n'
                    f'<stMfs:reference rdf:parseType="Resource">\n<stRef:filePath>C:\\Users\\user\\Desktop\\img{k}.png</stRef:filePath>\n'
                    '</stMfs:reference>\n</rdf:li>\n' for k in range(n_links))
    return ('<?xpacket begin="\ufeff" id="W5M0MpCehiHzreSzNTczkc9d"?>\n<x:xmpmeta xmlns:x="adobe:ns:meta/">\n'
            '<rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">\n<rdf:Description rdf:about=""\n'
            ' xmlns:xmp="http://ns.adobe.com/xap/1.0/" xmlns:xmpTPg="http://ns.adobe.com/xap/1.0/t/pg/"\n'
            ' xmlns:stDim="http://ns.adobe.com/xap/1.0/sType/Dimensions#" xmlns:stFnt="http://ns.adobe.com/xap/1.0/sType/Font#"\n'
            ' xmlns:xmpMM="http://ns.adobe.com/xap/1.0/mm/" xmlns:stMfs="http://ns.adobe.com/xap/1.0/sType/ManifestItem#"\n'
            ' xmlns:stRef="http://ns.adobe.com/xap/1.0/sType/ResourceRef#">\n'
            '<xmp:CreatorTool>Adobe Illustrator 25.4 (Macintosh)</xmp:CreatorTool>\n'
            '<xmpTPg:MaxPageSize rdf:parseType="Resource">\n<stDim:w>210.0</stDim:w>\n<stDim:h>297.0</stDim:h>\n'
            '<stDim:unit>Millimeters</stDim:unit>\n</xmpTPg:MaxPageSize>\n'
            '<xmpTPg:NPages>1</xmpTPg:NPages>\n<xmpTPg:HasVisibleTransparency>False</xmpTPg:HasVisibleTransparency>\n'
            '<xmpTPg:HasVisibleOverprint>False</xmpTPg:HasVisibleOverprint>\n'
            f'<xmpTPg:Fonts>\n<rdf:Bag>\n{fonts}</rdf:Bag>\n</xmpTPg:Fonts>\n'
            '<xmpTPg:PlateNames>\n<rdf:Seq>\n<rdf:li>Cyan</rdf:li>\n<rdf:li>Magenta</rdf:li>\n<rdf:li>Yellow</rdf:li>\n'
            '<rdf:li>Black</rdf:li>\n<rdf:li>PANTONE 185 C</rdf:li>\n</rdf:Seq>\n</xmpTPg:PlateNames>\n'
            f'<xmpMM:Manifest>\n<rdf:Seq>\n{links}</rdf:Seq>\n</xmpMM:Manifest>\n'
            '</rdf:Description>\n</rdf:RDF>\n</x:xmpmeta>\n<?xpacket end="w"?>\n').encode()
write_big("big.ai", 500 * 1000 * 1000,
          b"%!PS-Adobe-3.0\r\n%%Creator: Adobe Illustrator(R) 24.0\r\n"
          b"%%AI8_CreatorVersion: 25.4.1\r\n%%DocumentFiles:a.psd\r\n%%+b.psd\r\n"
          b"%AI9_ColorModel: 2\r\n%%EOF\r\n",
          head=b"%PDF-1.6\r%\xe2\xe3\xcf\xd3\r" + packet(20, 20))
write_small("small", 1000,
            head=b"%!PS-Adobe-3.1 EPSF-3.0\r\n%%Creator: Adobe Illustrator(R) 16.0\r\n"
                 b"%%BoundingBox: 0 0 596 843\r\n%%HiResBoundingBox: 0 0 595.2756 841.8898\r\n"
                 b"%%DocumentNeededResources: font Helvetica\r\n%%+ procset Adobe_AGM_Core 2.0 0\r\n"
                 b"%%DocumentProcessColors: Cyan Magenta Yellow Black\r\n"
                 b"%%DocumentCustomColors: (PANTONE 185 C)\r\n"
                 b"%%AI8_CreatorVersion: 16.0.3\r\n" + packet(3, 2),
            tail=b"%!PS-Adobe-3.0\r\n%AI9_ColorModel: 1\r\n%%EOF\r\n", drawing=28000)
PY
cat big.ai small/* > /dev/null   # into the page cache

# Every run on the same processor (the last, or MORVANE_BENCH_CPU): on a virtual machine
# one processor may run a third slower than another for minutes at a time (interrupts, or
# a neighbour on the host), and a view's runs that landed there looked slower. This shell is
# pinned, and the commands it starts with it, so that no other program's start-up (a shell,
# taskset, date) is timed with them: here one costs 3-7 ms, a tenth of a view's run.
if command -v taskset > /dev/null; then
  cpu=${MORVANE_BENCH_CPU:-$(( $(nproc) - 1 ))}
  taskset -cp "$cpu" $$ > /dev/null
  echo "runs pinned to processor $cpu"
fi

# One run of a command: wall and processor (user + system) time in microseconds.
run_once() {
  local t0 t1 TIMEFORMAT='%3U %3S'
  t0=$EPOCHREALTIME
  { time "$@" >/dev/null 2>&1; } 2> cpu.txt || true
  t1=$EPOCHREALTIME
  echo "$(( ${t1/[.,]/} - ${t0/[.,]/} )) $(awk '{ printf "%d", ($1 + $2) * 1000000 }' cpu.txt)"
}
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Each round runs every command once, the two views of a set one after the other.
small=(small/*)
# A command by its key: cat or a view, on the big file or the small ones.
run() {
  local files=("${small[@]}")
  [ "${1#*_}" = big ] && files=(big.ai)
  if [ "${1%_*}" = cat ]; then
    run_once cat "${files[@]}"
  else
    run_once "$cli" --list mrv.ini --view "${1%_*}" "${files[@]}"
  fi
}
for r in $(seq "$runs"); do
  # Which view goes first alternates from round to round.
  if [ $((r % 2)) = 1 ]; then
    order="cat_big detail_big check_big cat_small detail_small check_small"
  else
    order="cat_big check_big detail_big cat_small check_small detail_small"
  fi
  for k in $order; do
    read -r wall proc < <(run "$k")
    echo "$wall" >> "$k.wall"
    echo "$proc" >> "$k.cpu"
  done
done
# The ratio of each round's pair, so that a slow moment counts against both views alike.
paste detail_big.wall check_big.wall | awk '{ print $2 / $1 }' > big.ratio
paste detail_small.wall check_small.wall | awk '{ print $2 / $1 }' > small.ratio
paste detail_big.cpu check_big.cpu | awk '{ print ($1 > 0 ? $2 / $1 : 0) }' > big.cpuratio
paste detail_small.cpu check_small.cpu | awk '{ print ($1 > 0 ? $2 / $1 : 0) }' > small.cpuratio
m() { median < "$1"; }
# The lowest and highest of the rounds' ratios: how far one round's verdict may stray.
spread() { sort -n "$1" | awk 'NR == 1 { lo = $1 } { hi = $1 } END { printf "%.2f-%.2f", lo, hi }'; }
peak_kb=$( (/usr/bin/time -f %M "$cli" --list mrv.ini --view check big.ai 2>&1 >/dev/null || true) | tail -1)

awk -v cb="$(m cat_big.wall)" -v db="$(m detail_big.wall)" -v kb="$(m check_big.wall)" \
    -v cs="$(m cat_small.wall)" -v ds="$(m detail_small.wall)" -v ks="$(m check_small.wall)" \
    -v rb="$(m big.ratio)" -v rs="$(m small.ratio)" -v pk="$peak_kb" -v n="$runs" \
    -v rbc="$(m big.cpuratio)" -v rsc="$(m small.cpuratio)" \
    -v sb="$(spread big.ratio)" -v ss="$(spread small.ratio)" \
    -v dbc="$(m detail_big.cpu)" -v kbc="$(m check_big.cpu)" -v dsc="$(m detail_small.cpu)" -v ksc="$(m check_small.cpu)" 'BEGIN {
  printf "medians of %d alternating runs\n", n
  printf "500 MB file:  cat %.0f ms, detail %.0f ms, check %.0f ms (%.3fx detail)  %s\n", cb/1000, db/1000, kb/1000, rb, rb <= 1.1 ? "ok" : "MISSED"
  printf "1000 x 30 KB: cat %.0f ms, detail %.0f ms, check %.0f ms (%.3fx detail)  %s\n", cs/1000, ds/1000, ks/1000, rs, rs <= 1.1 ? "ok" : "MISSED"
  printf "processor time: 500 MB detail %.0f ms, check %.0f ms (%.2fx); 1000 x 30 KB detail %.0f ms, check %.0f ms (%.2fx)\n", dbc/1000, kbc/1000, rbc, dsc/1000, ksc/1000, rsc
  printf "wall-time ratio of each round, lowest-highest: 500 MB %s, 1000 x 30 KB %s\n", sb, ss
  printf "peak memory, check of the 500 MB file: %.1f MB\n", pk/1024
}'

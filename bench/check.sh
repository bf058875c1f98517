#!/usr/bin/env bash
# The check view's cost beside the detail view's, and both beside cat, on generated files:
#   - one 500 MB file with an XMP packet near its start and its markers near its end
#   - 1,000 files of about 30 KB, each with a small XMP packet, fonts and links
# Target: `--view check` at most 1.2x `--view detail` on both.
# Usage: bench/check.sh [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" 2>/dev/null && pwd || echo "${1:-$root/build}")
cli=$build/bin/morvane-cli
[ -x "$cli" ] || { cmake -S "$root" -B "$build" -DMORVANE_GUI=OFF >/dev/null; cmake --build "$build" -j2 --target morvane-cli >/dev/null; }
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
            f'<xmpTPg:Fonts>\n<rdf:Bag>\n{fonts}</rdf:Bag>\n</xmpTPg:Fonts>\n'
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
                 b"%%AI8_CreatorVersion: 16.0.3\r\n" + packet(3, 2),
            tail=b"%!PS-Adobe-3.0\r\n%AI9_ColorModel: 1\r\n%%EOF\r\n", drawing=28000)
PY
cat big.ai small/* > /dev/null   # into the page cache

seconds() {  # best of N runs of a shell command, in microseconds
  local best=999999999 t0 t1 d
  for _ in 1 2 3 4 5 6 7; do
    t0=$(date +%s%N); bash -c "$1" >/dev/null 2>&1; t1=$(date +%s%N)
    d=$(( (t1 - t0) / 1000 )); [ $d -lt $best ] && best=$d
  done
  echo "$best"
}
cpu() {  # best of N runs: user + system time in microseconds (steadier on a busy machine)
  local best=999999999 t
  for _ in 1 2 3 4 5 6 7; do
    /usr/bin/time -o cpu.txt -f "%U %S" bash -c "$1" >/dev/null 2>&1 || true
    t=$(awk '{ printf "%d", ($1 + $2) * 1000000 }' cpu.txt)
    [ "$t" -lt "$best" ] && best=$t
  done
  echo "$best"
}
cat_big=$(seconds "cat big.ai")
detail_big=$(seconds "$cli --list mrv.ini --view detail big.ai")
check_big=$(seconds "$cli --list mrv.ini --view check big.ai")
cat_small=$(seconds "cat small/*")
detail_small=$(seconds "$cli --list mrv.ini --view detail small/*")
check_small=$(seconds "$cli --list mrv.ini --view check small/*")
detail_big_cpu=$(cpu "$cli --list mrv.ini --view detail big.ai")
check_big_cpu=$(cpu "$cli --list mrv.ini --view check big.ai")
detail_small_cpu=$(cpu "$cli --list mrv.ini --view detail small/*")
check_small_cpu=$(cpu "$cli --list mrv.ini --view check small/*")
peak_kb=$( (/usr/bin/time -f %M "$cli" --list mrv.ini --view check big.ai 2>&1 >/dev/null || true) | tail -1)

awk -v cb="$cat_big" -v db="$detail_big" -v kb="$check_big" -v cs="$cat_small" \
    -v ds="$detail_small" -v ks="$check_small" -v pk="$peak_kb" \
    -v dbc="$detail_big_cpu" -v kbc="$check_big_cpu" -v dsc="$detail_small_cpu" -v ksc="$check_small_cpu" 'BEGIN {
  rb = kb / db; rs = ks / ds
  printf "500 MB file:  cat %.0f ms, detail %.0f ms, check %.0f ms (%.2fx detail)  %s\n", cb/1000, db/1000, kb/1000, rb, rb <= 1.2 ? "ok" : "MISSED"
  printf "1000 x 30 KB: cat %.0f ms, detail %.0f ms, check %.0f ms (%.2fx detail)  %s\n", cs/1000, ds/1000, ks/1000, rs, rs <= 1.2 ? "ok" : "MISSED"
  printf "processor time: 500 MB detail %.0f ms, check %.0f ms (%.2fx); 1000 x 30 KB detail %.0f ms, check %.0f ms (%.2fx)\n", dbc/1000, kbc/1000, (dbc > 0 ? kbc/dbc : 0), dsc/1000, ksc/1000, (dsc > 0 ? ksc/dsc : 0)
  printf "peak memory, check of the 500 MB file: %.1f MB\n", pk/1024
}'

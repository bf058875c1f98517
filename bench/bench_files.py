#!/usr/bin/env python3
"""The files the benchmarks inspect, made on the spot: small EPS files of about 30 KB with
their markers spread over them, and large files whose markers sit near the end.

Usage: bench_files.py small DIR COUNT     COUNT files DIR/f00000.eps ...
       bench_files.py big FILE MEGABYTES  one file of about that many (10^6) bytes"""
import os
import sys

LINE = b"0.1 0.2 0.3 0.4 k 120.5 300.2 m 121.5 301.2 l 122.5 302.2 L S %AI5_Data\r\n"
HEAD = (b"%!PS-Adobe-3.0 EPSF-3.0\r\n%%Creator: Adobe Illustrator(R) 16.0\r\n"
        b"%%AI8_CreatorVersion: 16.0.3\r\n")
TOOL = b"<xmp:CreatorTool>Adobe Illustrator CS6 (Windows)</xmp:CreatorTool>\r\n"
# Markers near the end: the whole file is searched.
BIG_TAIL = (b"%!PS-Adobe-3.0\r\n%%Creator: Adobe Illustrator(R) 24.0\r\n"
            b"%%AI8_CreatorVersion: 25.4.1\r\n%%DocumentFiles:a.psd\r\n%%+b.psd\r\n"
            b"<xmp:CreatorTool>Adobe Illustrator 25.4 (Macintosh)</xmp:CreatorTool>\r\n%%EOF\r\n")


def write_big(path, size, tail=BIG_TAIL, head=b"%!PS-Adobe-3.1 EPSF-3.0\r\n%%Creator: (early)\r\n"):
    block = LINE * 20000
    with open(path, "wb") as f:
        f.write(head)
        while f.tell() < size:
            f.write(block)
        f.write(tail)


def write_small(folder, count, head=HEAD, tail=TOOL, drawing=30000):
    """count files: head, about that many bytes of drawing, tail; returns their names, sorted."""
    os.makedirs(folder, exist_ok=True)
    body = LINE * (drawing // len(LINE))
    names = [f"f{i:05d}.eps" for i in range(count)]
    for name in names:
        with open(os.path.join(folder, name), "wb") as f:
            f.write(head + body + tail)
    return names


if __name__ == "__main__":
    if len(sys.argv) == 4 and sys.argv[1] == "small":
        write_small(sys.argv[2], int(sys.argv[3]))
    elif len(sys.argv) == 4 and sys.argv[1] == "big":
        write_big(sys.argv[2], int(sys.argv[3]) * 1000 * 1000)
    else:
        sys.exit(__doc__)

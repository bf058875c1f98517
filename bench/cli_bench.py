#!/usr/bin/env python3
"""morvane-cli beside cat, in the same run: every case is timed in interleaved rounds
(cat, morvane-cli, cat, ...) so both see the same machine, and the medians are compared.

Usage: cli_bench.py CLI [--before OLD_CLI] [--rounds N] [--keep DIR]
Prints one line per case with the ratio to cat and whether it meets its target."""
import argparse
import os
import shutil
import statistics
import sys
import tempfile
import time

LINE = b"0.1 0.2 0.3 0.4 k 120.5 300.2 m 121.5 301.2 l 122.5 302.2 L S %AI5_Data\r\n"
HEAD = (b"%!PS-Adobe-3.0 EPSF-3.0\r\n%%Creator: Adobe Illustrator(R) 16.0\r\n"
        b"%%AI8_CreatorVersion: 16.0.3\r\n")
TOOL = b"<xmp:CreatorTool>Adobe Illustrator CS6 (Windows)</xmp:CreatorTool>\r\n"


def write_big(path, size, tail, head=b"%!PS-Adobe-3.1 EPSF-3.0\r\n%%Creator: (early)\r\n"):
    block = LINE * 20000
    with open(path, "wb") as f:
        f.write(head)
        while f.tell() < size:
            f.write(block)
        f.write(tail)


def make_files(work):
    small = os.path.join(work, "small")
    os.mkdir(small)
    body = LINE * (30000 // len(LINE))
    names = []
    for i in range(10000):
        name = f"f{i:05d}.eps"
        with open(os.path.join(small, name), "wb") as f:
            f.write(HEAD + body + TOOL)
        names.append(name)
    # Markers near the end: the whole file is searched.
    write_big(os.path.join(work, "big.eps"), 500 * 1000 * 1000,
              b"%!PS-Adobe-3.0\r\n%%Creator: Adobe Illustrator(R) 24.0\r\n"
              b"%%AI8_CreatorVersion: 25.4.1\r\n%%DocumentFiles:a.psd\r\n%%+b.psd\r\n"
              b"<xmp:CreatorTool>Adobe Illustrator 25.4 (Macintosh)</xmp:CreatorTool>\r\n%%EOF\r\n")
    # A CreatorTool that is never closed: its value would run to the end of the file.
    write_big(os.path.join(work, "open.ai"), 200 * 1000 * 1000, b"%%EOF\r\n",
              head=HEAD + b"<xmp:CreatorTool>Adobe Illustrator ")
    open(os.path.join(work, "empty.ini"), "wb").close()
    return small, names


def run(argv, cwd):
    """Wall seconds and peak resident kilobytes of one run, output to /dev/null."""
    os.chdir(cwd)
    null = [(os.POSIX_SPAWN_OPEN, 1, os.devnull, os.O_WRONLY, 0),
            (os.POSIX_SPAWN_OPEN, 2, os.devnull, os.O_WRONLY, 0)]
    t0 = time.perf_counter()
    pid = os.posix_spawn(argv[0], argv, os.environ, file_actions=null)
    _, status, usage = os.wait4(pid, 0)
    wall = time.perf_counter() - t0
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"failed: {' '.join(argv[:4])} ...")
    return wall, usage.ru_maxrss


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("cli")
    ap.add_argument("--before", help="an older morvane-cli, measured in the same rounds")
    ap.add_argument("--rounds", type=int, default=0, help="rounds per case (default per case)")
    ap.add_argument("--keep", help="make the files in DIR and keep them")
    a = ap.parse_args()
    cat = shutil.which("cat")
    work = a.keep or tempfile.mkdtemp(prefix="morvane-bench-")
    try:
        if not os.path.exists(os.path.join(work, "big.eps")):
            os.makedirs(work, exist_ok=True)
            make_files(work)
        small = os.path.join(work, "small")
        names = sorted(os.listdir(small))
        ini = os.path.join(work, "empty.ini")
        programs = [("morvane-cli", os.path.abspath(a.cli))]
        if a.before:
            programs.append(("before", os.path.abspath(a.before)))

        # name, folder, files, rounds, target ratio to cat
        cases = [
            ("1 x 30 KB", small, names[:1], 41, 2.0),
            ("10,000 x 30 KB", small, names, 7, 0.6),
            ("500 MB, markers at the end", work, ["big.eps"], 11, 1.7),
            ("200 MB, CreatorTool never closed", work, ["open.ai"], 5, None),
        ]
        for _, folder, files, _, _ in cases:  # into the page cache
            run([cat] + files, folder)
        peak = {}
        print(f"{'case':34} {'cat':>9} " + " ".join(f"{p:>20}" for p, _ in programs) + "  target")
        for name, folder, files, rounds, target in cases:
            rounds = a.rounds or rounds
            times = {"cat": []}
            for p, _ in programs:
                times[p] = []
            for _ in range(rounds):
                times["cat"].append(run([cat] + files, folder)[0])
                for p, path in programs:
                    wall, rss = run([path, "--codepage", "1252", "--list", ini] + files, folder)
                    times[p].append(wall)
                    peak[(p, name)] = max(peak.get((p, name), 0), rss)
            med = {k: statistics.median(v) for k, v in times.items()}
            cells = []
            for p, _ in programs:
                cells.append(f"{med[p] * 1000:8.1f} ms {med[p] / med['cat']:5.2f}x")
            verdict = ""
            if target is not None:
                ok = med["morvane-cli"] / med["cat"] <= target
                verdict = f"<= {target}x cat  {'ok' if ok else 'MISSED'}"
            print(f"{name:34} {med['cat'] * 1000:6.1f} ms " + " ".join(f"{c:>20}" for c in cells)
                  + "  " + verdict)
        print()
        for p, _ in programs:
            worst = max(v for (q, _), v in peak.items() if q == p)
            parts = ", ".join(f"{n} {v / 1024:.1f} MB" for (q, n), v in peak.items() if q == p)
            ok = "ok" if worst <= 64 * 1024 else "MISSED"
            print(f"peak memory, {p}: {parts}  (<= 64 MB  {ok})")
    finally:
        if not a.keep:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()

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

from bench_files import HEAD, write_big, write_small


def make_files(work):
    small = os.path.join(work, "small")
    names = write_small(small, 10000)
    write_big(os.path.join(work, "big.eps"), 500 * 1000 * 1000)
    # A CreatorTool that is never closed: its value would run to the end of the file.
    write_big(os.path.join(work, "open.ai"), 200 * 1000 * 1000, b"%%EOF\r\n",
              head=HEAD + b"<xmp:CreatorTool>Adobe Illustrator ")
    open(os.path.join(work, "empty.ini"), "wb").close()
    return small, names


def peak_kb(argv, cwd):
    """Peak resident kilobytes of one run, measured by /usr/bin/time: a child spawned from
    this script would count the script's own memory too."""
    out = os.path.join(tempfile.gettempdir(), f"morvane-bench-peak-{os.getpid()}")
    run(["/usr/bin/time", "-f", "%M", "-o", out] + argv, cwd)
    with open(out) as f:
        kb = int(f.read().split()[-1])
    os.unlink(out)
    return kb


def run(argv, cwd):
    """Wall seconds of one run, output to /dev/null."""
    os.chdir(cwd)
    null = [(os.POSIX_SPAWN_OPEN, 1, os.devnull, os.O_WRONLY, 0),
            (os.POSIX_SPAWN_OPEN, 2, os.devnull, os.O_WRONLY, 0)]
    t0 = time.perf_counter()
    pid = os.posix_spawn(argv[0], argv, os.environ, file_actions=null)
    _, status = os.waitpid(pid, 0)
    wall = time.perf_counter() - t0
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"failed: {' '.join(argv[:4])} ...")
    return wall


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
                times["cat"].append(run([cat] + files, folder))
                for p, path in programs:
                    times[p].append(run([path, "--codepage", "1252", "--list", ini] + files, folder))
            for p, path in programs:
                peak[(p, name)] = peak_kb([path, "--codepage", "1252", "--list", ini] + files, folder)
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

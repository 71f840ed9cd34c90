#!/usr/bin/env python3
"""Whole-process speed of drel, side by side in one run.

Runs a do-nothing C program, `drel -V`, `drel info` over the HWP 5 corpus
(one process per file) and on its three largest files, and `export-svg` / `export-pdf` over the corpus, and
prints each as a ratio to the do-nothing program and, for exports, in pages
per second. Wall time is the best of the repeats (the least disturbed run);
CPU is user + system time of the child processes.

    bench/compare-speed.py [--drel build/drel] [--corpus DIR] [--runs 5]
                           [--skip-pdf] [--limit N] [--baseline OTHER/drel]

With --baseline, every row is run for the other program too, each file by
both programs in turn, so both are measured under the same load.

Not run by CI: numbers depend on the machine and its load.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
from pathlib import Path


def run_once(argv, cwd=None):
    """Wall seconds and child CPU seconds of one process (output discarded)."""
    start = time.perf_counter()
    proc = subprocess.Popen(argv, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, cwd=cwd)
    _, status, usage = os.wait4(proc.pid, 0)
    wall = time.perf_counter() - start
    proc.returncode = os.waitstatus_to_exitcode(status)
    return wall, usage.ru_utime + usage.ru_stime, proc.returncode


def best_of(runs, argv_list, cwd=None):
    """Best wall and CPU totals over `runs` repeats of a list of processes."""
    best_wall = best_cpu = float("inf")
    failures = 0
    for _ in range(runs):
        wall = cpu = 0.0
        failures = 0
        for argv in argv_list:
            w, c, rc = run_once(argv, cwd)
            wall += w
            cpu += c
            failures += rc != 0
        best_wall = min(best_wall, wall)
        best_cpu = min(best_cpu, cpu)
    return best_wall, best_cpu, failures


def find_corpus(explicit):
    if explicit:
        return Path(explicit)
    env = os.environ.get("DREL_CORPUS_DIR")
    if env:
        return Path(env)
    here = Path(__file__).resolve().parent.parent
    for up in [here.parent / "shared" / "corpus", here.parent.parent / "shared" / "corpus"]:
        if up.is_dir():
            return up
    sys.exit("corpus not found: pass --corpus or set DREL_CORPUS_DIR")


def pdf_pages(path):
    try:
        out = subprocess.run(["pdfinfo", str(path)], capture_output=True, text=True, check=False).stdout
    except FileNotFoundError:
        return 0
    m = re.search(r"^Pages:\s+(\d+)", out, re.M)
    return int(m.group(1)) if m else 0


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--drel", default=str(Path(__file__).resolve().parent.parent / "build" / "drel"))
    ap.add_argument("--corpus")
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--limit", type=int, default=0, help="at most N files per format (0: all)")
    ap.add_argument("--skip-pdf", action="store_true")
    ap.add_argument("--baseline", help="a second drel to measure side by side (printed first)")
    args = ap.parse_args()

    drel = str(Path(args.drel).resolve())
    corpus = find_corpus(args.corpus)
    hwp5 = sorted((corpus / "hwp5").glob("*.hwp"))
    docs = hwp5 + sorted((corpus / "hwpx").glob("*.hwpx"))
    if args.limit:
        hwp5 = hwp5[: args.limit]
        docs = hwp5 + sorted((corpus / "hwpx").glob("*.hwpx"))[: args.limit]

    load_at_start = os.getloadavg()[0]
    work = Path(tempfile.mkdtemp(prefix="drel-speed-"))
    try:
        nop = work / "nop"
        (work / "nop.c").write_text("int main(void) { return 0; }\n")
        cc = shutil.which("cc") or shutil.which("gcc")
        subprocess.run([cc, "-O2", str(work / "nop.c"), "-o", str(nop)], check=True)

        programs = [str(Path(args.baseline).resolve()), drel] if args.baseline else [drel]
        tags = ["before: ", "after:  "] if args.baseline else [""]
        rows = []
        nop_wall, nop_cpu, _ = best_of(args.runs * 4, [[str(nop)]])
        rows.append(("do-nothing program", nop_wall, nop_cpu, 1, None, 0))
        for prog, tag in zip(programs, tags):
            w, c, f = best_of(args.runs * 4, [[prog, "-V"]])
            rows.append((f"{tag}drel -V", w, c, 1, None, f))
        for prog, tag in zip(programs, tags):
            w, c, f = best_of(args.runs, [[prog, "info", str(p)] for p in hwp5])
            rows.append((f"{tag}drel info, {len(hwp5)} HWP 5 files", w, c, len(hwp5), None, f))
        largest = sorted(hwp5, key=lambda p: p.stat().st_size, reverse=True)[:3]
        for p in largest:
            for prog, tag in zip(programs, tags):
                w, c, f = best_of(args.runs * 2, [[prog, "info", str(p)]])
                rows.append((f"{tag}drel info {p.stem[:24]}", w, c, 1, None, f))

        # Exports: one run each (they write files); pages counted from the
        # output. Each file is exported by every program in turn.
        def exports(kind, out_of, count_pages):
            totals = [[0.0, 0.0, 0, 0] for _ in programs]
            for p in docs:
                for k, prog in enumerate(programs):
                    out = out_of(k, p)
                    w, c, rc = run_once([prog, kind, str(p), "-o", str(out)])
                    totals[k][0] += w
                    totals[k][1] += c
                    totals[k][2] += rc != 0
                    totals[k][3] += count_pages(out)
            for (wall, cpu, failures, pages), tag in zip(totals, tags):
                rows.append((f"{tag}{kind}, {len(docs)} files", wall, cpu, len(docs), pages, failures))

        exports("export-svg", lambda k, p: work / f"svg{k}" / p.stem,
                lambda out: len(list(out.glob("*.svg"))) if out.is_dir() else 0)
        if not args.skip_pdf:
            for k in range(len(programs)):
                (work / f"pdf{k}").mkdir()
            exports("export-pdf", lambda k, p: work / f"pdf{k}" / (p.stem + ".pdf"),
                    lambda out: pdf_pages(out) if out.exists() else 0)

        print(f"load average at the start: {load_at_start:.1f}")
        print(f"load average at the end: {os.getloadavg()[0]:.1f}")
        print(f"{'what':44} {'wall s':>9} {'cpu s':>9} {'per process':>12} {'x do-nothing':>13} {'pages/s':>9} "
              f"{'pages/cpu-s':>11} fails")
        for name, wall, cpu, procs, pages, fails in rows:
            per = wall / procs
            ratio = per / nop_wall
            pps = f"{pages / wall:9.1f}" if pages else f"{'':9}"
            ppc = f"{pages / cpu:11.1f}" if pages and cpu > 0 else f"{'':11}"
            print(f"{name:44} {wall:9.4f} {cpu:9.4f} {per * 1000:10.2f}ms {ratio:13.1f} {pps} {ppc} {fails}")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()

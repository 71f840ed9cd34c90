#!/usr/bin/env python3
"""Requests per second and input throughput of mirn_export_worker, one
process per request, pinned to one core.

  bench_worker_requests.py --worker BIN --source-dir REPO [--hwp-to-docx BIN] [--corpus DIR] [--runs N]

Inputs: samples/sample.hwp and a one-page DOCX (requests per second; target
30), hwplib__realworld-168034-19tables-1.6MB.hwp of the corpus and a
generated DOCX of about 20 MB, its pictures incompressible noise (MB/s of
input; target 5). Each line gives the input, its size, the outcome of the
request, the median time of a request and the figure.

The DOCX inputs have to convert to be worth timing. A word processor's
default template carries settings HWP has no form for (web settings, the
compatibility cache), which the conversion refuses before the body, so the
one-page DOCX is sample.hwp as our own conversion writes it
(build/tools/hwp_to_docx), and the 20 MB one adds pictures to it with
python-docx, their lock markup set to the word processor's usual picture
locks (python-docx writes frame locks and no picture locks, both refused as
properties HWP cannot carry).
"""
import argparse
import hashlib
import io
import json
import os
import statistics
import subprocess
import tempfile
import time


def make_docx(path, base, pictures, picture_bytes):
    import re
    import zipfile
    import docx
    from docx.shared import Inches
    from PIL import Image
    d = docx.Document(base)
    side = int((picture_bytes / 3) ** 0.5)
    for i in range(pictures):
        img = Image.frombytes("RGB", (side, side), os.urandom(side * side * 3))
        buf = io.BytesIO()
        img.save(buf, format="PNG", compress_level=1)
        buf.seek(0)
        d.add_paragraph(f"Picture {i}")
        d.add_picture(buf, width=Inches(2))
    raw = path + ".raw"
    d.save(raw)
    with zipfile.ZipFile(raw) as zi, zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as zo:
        for info in zi.infolist():
            data = zi.read(info)
            if info.filename == "word/document.xml":
                text = re.sub(r"<a:graphicFrameLocks[^>]*/>", "", data.decode())
                text = text.replace("<pic:cNvPicPr/>", '<pic:cNvPicPr><a:picLocks noChangeArrowheads="1" '
                                    'noChangeAspect="1"/></pic:cNvPicPr>')
                data = text.encode()
            zo.writestr(info, data)
    os.remove(raw)


def request(path, work, target):
    data = open(path, "rb").read()
    word = target == "hwpx"
    r = {"version": 1, "operationId": "bench", "sourceProduct": "word" if word else "hwp", "sourceMode": "normal",
         "sourceKind": "word-native" if word else "hwp-native", "targetFormat": target,
         "sourceHash": hashlib.sha256(data).hexdigest(), "title": os.path.basename(path)}
    req = os.path.join(work, os.path.basename(path) + ".request.json")
    with open(req, "w") as f:
        json.dump(r, f)
    return req, len(data)


def bench(worker, path, target, runs, work):
    req, size = request(path, work, target)
    times, outcome = [], None
    for _ in range(runs):
        t0 = time.perf_counter()
        p = subprocess.run(["taskset", "-c", "0", worker, "--request", req, "--input", path],
                           stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        times.append(time.perf_counter() - t0)
        last = json.loads(p.stdout.decode().splitlines()[-1])
        outcome = "done" if last["type"] == "done" else last["code"]
    return size, outcome, statistics.median(times)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--worker", required=True)
    ap.add_argument("--source-dir", required=True)
    ap.add_argument("--hwp-to-docx", default=None)
    ap.add_argument("--corpus", default=None)
    ap.add_argument("--runs", type=int, default=30)
    args = ap.parse_args()
    corpus = args.corpus or os.path.join(args.source_dir, "..", "shared", "corpus")
    work = tempfile.mkdtemp(prefix="bench-worker-")
    tool = args.hwp_to_docx or os.path.join(os.path.dirname(args.worker), "..", "tools", "hwp_to_docx")
    one_page = os.path.join(work, "one-page.docx")
    subprocess.run([tool, os.path.join(args.source_dir, "samples", "sample.hwp"), one_page], check=True,
                   stdout=subprocess.DEVNULL)
    big = os.path.join(work, "twenty-mb.docx")
    make_docx(big, one_page, 10, 2_000_000)
    cases = [
        (os.path.join(args.source_dir, "samples", "sample.hwp"), "docx", "requests/s", 30),
        (one_page, "hwpx", "requests/s", 30),
        (os.path.join(corpus, "hwp5", "hwplib__realworld-168034-19tables-1.6MB.hwp"), "docx", "MB/s", 5),
        (big, "hwpx", "MB/s", 5),
    ]
    for path, target, unit, goal in cases:
        if not os.path.exists(path):
            print(f"{os.path.basename(path)}: missing")
            continue
        runs = args.runs if unit == "requests/s" else max(3, args.runs // 10)
        size, outcome, t = bench(args.worker, path, target, runs, work)
        figure = 1 / t if unit == "requests/s" else size / 1e6 / t
        print(f"{os.path.basename(path)} -> {target}: {size} bytes, {outcome}, {t * 1000:.1f} ms/request, "
              f"{figure:.1f} {unit} (target {goal})")


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""HWP -> DOCX -> HWPX through mirn_export_worker, rendered against the source.

  run_sweep.py --worker BIN --drel BIN [--resave BIN] SOURCE... [--keep DIR]

For each source (HWPX or HWP 5; with --resave an HWPX source is first saved as
HWP 5, which lays out its lines): the worker writes a DOCX, then an HWPX from
that DOCX; drel renders the source and the HWPX to PDF and pdftotext gives
each page's lines and their tops. Prints, per source, "same", "differs" with
the first lines that break otherwise, or "moved" with the first line whose
words stand more than 1.5 pt higher or lower on its page (each word paired
with the same word at its place across the page, so that lines of cells side
by side, on baselines a little apart, are not taken for one another), or
"drawn" where the text stands alike but lines, boxes or pictures are drawn
otherwise (drel's SVG of both, each shape paired with one of the same kind,
colours and stroke width to 0.1 px, within 1.6 px on the same page): how
many of the source's have no partner in the other render and how many of
the other's, with the first of each.

  make_sweep.py ../shared/corpus/hwpx/hwpxlib__SimpleCompose.hwpx /dev/shm/sweep
  run_sweep.py --worker build/worker/mirn_export_worker --drel build/drel \
      --resave build/tools/resave /dev/shm/sweep/*.hwpx
"""
import argparse
import base64
import difflib
import hashlib
import json
import os
import re
import subprocess
import sys
import tempfile


def worker(binary, src, direction, out):
    data = open(src, "rb").read()
    word = direction == "hwpx"
    req = {"version": 1, "operationId": "sweep-" + hashlib.sha1(src.encode()).hexdigest()[:12],
           "sourceProduct": "word" if word else "hwp", "sourceMode": "normal",
           "sourceKind": "word-native" if word else "hwp-native", "targetFormat": direction,
           "sourceHash": hashlib.sha256(data).hexdigest(), "title": os.path.basename(src)}
    req_path = out + ".request.json"
    with open(req_path, "w", encoding="utf-8") as f:
        json.dump(req, f, ensure_ascii=False)
    p = subprocess.run([binary, "--request", req_path, "--input", src], stdout=subprocess.PIPE,
                       stderr=subprocess.PIPE, timeout=300)
    chunks = []
    last = {}
    report = None
    for line in p.stdout.decode("utf-8").splitlines():
        m = json.loads(line)
        last = m
        if m.get("type") == "artifact_chunk":
            chunks.append(base64.b64decode(m["data"]))
        if m.get("type") == "report":
            report = m["report"]
    if last.get("type") != "done":
        blocked = sorted({f"{i['reasonCode']}@{i['sourceId']}" for i in (report or {}).get("items", [])
                          if i.get("disposition") == "blocked"})
        return f"to {direction}: {last.get('code', 'no-output')} {' '.join(blocked)}"
    with open(out, "wb") as f:
        f.write(b"".join(chunks))
    return None


def page_lines(drel, doc, pdf):
    p = subprocess.run([drel, "export-pdf", doc, "-o", pdf], stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    if p.returncode != 0:
        return None
    t = subprocess.run(["pdftotext", "-layout", pdf, "-"], stdout=subprocess.PIPE).stdout.decode("utf-8", "replace")
    pages = t.split("\f")
    if pages and not pages[-1].strip():
        pages = pages[:-1]
    return [[re.sub(r"\s+", "", l) for l in pg.splitlines() if l.strip()] for pg in pages]


def word_boxes(pdf):
    """Each page's words as (top, left, text) in points."""
    t = subprocess.run(["pdftotext", "-bbox", pdf, "-"], stdout=subprocess.PIPE).stdout.decode("utf-8", "replace")
    pages = []
    for page in re.findall(r"<page .*?</page>", t, flags=re.S):
        pages.append([(float(y), float(x), w) for x, y, w in
                      re.findall(r'<word xMin="([\d.]+)" yMin="([\d.]+)"[^>]*>([^<]*)</word>', page)])
    return pages


SHAPE = re.compile(r"<(image|rect|path|line|polygon|polyline|ellipse|circle)\b[^>]*>")
GEOMETRY = re.compile(r'(?<![\w-])(x|y|x1|y1|x2|y2|width|height|cx|cy|r|rx|ry)="(-?[\d.]+)"')


def drawn_shapes(drel, doc, folder):
    """The shapes drel draws on each page, as (page, key, numbers): the key
    is the element with its kind, colours and stroke width (one decimal),
    the numbers its geometry in px. Clip paths and shapes that draw nothing
    (no fill, no stroke) are left out; of a path and a picture only the
    kind and the box count."""
    os.makedirs(folder, exist_ok=True)
    for f in os.listdir(folder):
        if f.endswith(".svg"):
            os.remove(os.path.join(folder, f))
    p = subprocess.run([drel, "export-svg", doc, "-o", folder + "/"], stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    if p.returncode != 0:
        return None
    out = []
    pages = sorted(f for f in os.listdir(folder) if f.endswith(".svg"))
    pages.sort(key=lambda f: [int(t) if t.isdigit() else t for t in re.split(r"(\d+)", f)])
    for n, page in enumerate(pages):
        with open(os.path.join(folder, page), encoding="utf-8", errors="replace") as f:
            t = re.sub(r"<clipPath\b.*?</clipPath>", "", f.read(), flags=re.S)
        for m in SHAPE.finditer(t):
            e = m.group(0)
            if m.group(1) == "rect" and 'fill="none"' in e and "stroke" not in e:
                continue
            e = re.sub(r' (id|clip-path|href|xlink:href|transform|d|points|preserveAspectRatio)="[^"]*"', "", e)
            numbers = [float(v) for _, v in GEOMETRY.findall(e)]
            key = GEOMETRY.sub(lambda g: g.group(1) + '=""', e)
            key = re.sub(r'stroke-width="([\d.]+)"', lambda g: 'stroke-width="%.1f"' % float(g.group(1)), key)
            out.append((n + 1, key, numbers))
    return out


def unpaired_shapes(want, got, tol=1.6):
    """The shapes of each list that find no partner in the other."""
    free = {}
    for i, (page, key, _) in enumerate(got):
        free.setdefault((page, key), []).append(i)
    taken = set()
    lost = []
    for page, key, numbers in want:
        match = next((i for i in free.get((page, key), []) if i not in taken and len(got[i][2]) == len(numbers)
                      and all(abs(a - b) <= tol for a, b in zip(numbers, got[i][2]))), None)
        if match is None:
            lost.append((page, key, numbers))
        else:
            taken.add(match)
    return lost, [g for i, g in enumerate(got) if i not in taken]


def shape_text(shape):
    page, key, numbers = shape
    return f"page {page} {key[:90]} at {[round(v, 1) for v in numbers[:8]]}"


def moved_lines(src_pdf, back_pdf):
    """The source's lines whose words stand more than 1.5 pt higher or lower
    in the other render: each word is paired with the same word starting
    within 2 pt across on the same page, the nearest one down the page (so
    words of cells side by side on slightly different baselines pair with
    their own), within 30 pt. Gives (page, source top, other top, line text)
    by line."""
    out = {}
    for n, (ws, wb) in enumerate(zip(word_boxes(src_pdf), word_boxes(back_pdf))):
        by_text = {}
        for y, x, w in wb:
            by_text.setdefault(w, []).append((y, x))
        line_text = {}
        for y, x, w in ws:
            line_text.setdefault(round(y, 0), []).append((x, w))
        for y, x, w in ws:
            near = [c for c in by_text.get(w, []) if abs(c[1] - x) <= 2.0]
            if not near:
                continue
            yb = min(near, key=lambda c: abs(c[0] - y))[0]
            # Farther than a few lines it is another line's word: pdftotext
            # cut the words of this one otherwise.
            if 1.5 < abs(yb - y) <= 30.0:
                key = (n + 1, round(y, 1))
                if key not in out:
                    text = "".join(t for _, t in sorted(line_text[round(y, 0)]))
                    out[key] = (n + 1, round(y, 1), round(yb, 1), text)
    return [out[k] for k in sorted(out)]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--worker", required=True)
    ap.add_argument("--drel", required=True)
    ap.add_argument("--resave")
    ap.add_argument("--keep")
    ap.add_argument("sources", nargs="+")
    a = ap.parse_args()
    work = a.keep or tempfile.mkdtemp(prefix="sweep-")
    os.makedirs(work, exist_ok=True)
    same = 0
    for src in a.sources:
        name = os.path.splitext(os.path.basename(src))[0]
        base = os.path.join(work, name)
        if a.resave and src.endswith(".hwpx"):
            hwp = base + ".src.hwp"
            subprocess.run([a.resave, src, hwp], stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
            src = hwp
        err = worker(a.worker, src, "docx", base + ".docx") or worker(a.worker, base + ".docx", "hwpx", base + ".hwpx")
        if err:
            print(f"{name}\trefused\t{err}")
            continue
        want = page_lines(a.drel, src, base + ".src.pdf")
        got = page_lines(a.drel, base + ".hwpx", base + ".back.pdf")
        if want is None or got is None:
            print(f"{name}\tunrendered")
            continue
        moved = [(p, y, yb, text[:20]) for p, y, yb, text in moved_lines(base + ".src.pdf", base + ".back.pdf")]
        if want == got and moved:
            print(f"{name}\tmoved\t{len(moved)} lines, first: page {moved[0][0]} y {moved[0][1]} -> {moved[0][2]} "
                  f"({moved[0][3]})")
            continue
        if want == got:
            lost, extra = unpaired_shapes(drawn_shapes(a.drel, src, base + ".src.svg") or [],
                                          drawn_shapes(a.drel, base + ".hwpx", base + ".back.svg") or [])
            if lost or extra:
                print(f"{name}\tdrawn\t{len(lost)} shapes of the source unpaired, {len(extra)} of the copy")
                for shape in lost[:1]:
                    print("\t-" + shape_text(shape))
                for shape in extra[:1]:
                    print("\t+" + shape_text(shape))
                continue
            same += 1
            print(f"{name}\tsame\t{len(want)} pages, {sum(map(len, want))} lines")
            continue
        flat_w = [f"p{i + 1}: {l}" for i, pg in enumerate(want) for l in pg]
        flat_g = [f"p{i + 1}: {l}" for i, pg in enumerate(got) for l in pg]
        diff = [d for d in difflib.unified_diff(flat_w, flat_g, lineterm="", n=0) if not d.startswith(("---", "+++"))]
        print(f"{name}\tdiffers\t{len(want)} -> {len(got)} pages, {sum(map(len, want))} -> {sum(map(len, got))} lines")
        for d in diff[:6]:
            print("\t" + d[:160])
    print(f"{same} of {len(a.sources)} rendered alike")


if __name__ == "__main__":
    main()

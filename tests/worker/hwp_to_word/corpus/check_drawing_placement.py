#!/usr/bin/env python3
"""Where LibreOffice puts the drawings of converted documents, against where
drel puts them.

For every HWP 5 and HWPX document of the corpus that has drawing objects:
  - drel's page layout gives each drawing's box (tools/drawing_boxes: the
    boxes `drel export-pdf` draws; a group is measured by its members);
  - the document is converted to DOCX (tools/hwp_to_docx, the worker's
    conversion) and LibreOffice exports it as tagged PDF, whose structure
    tree has one Figure element per drawing with its page and its /BBox
    (LibreOffice's own layout box of the object, stroke included);
  - on each page, drel's drawings and LibreOffice's figures are paired one to
    one, closest pairs first (the distance of two boxes is the largest of the
    differences of their left, top, width and height; drel's box is turned
    by the object's rotation, for a path it is the box of the turned path
    it draws, as LibreOffice measures paths, and it is grown by half the
    stroke), and a drawing is placed within the tolerance when its pair is
    at most 3 pt away. A group is placed when each of its members is.
LibreOffice writes what headers, footers and master pages hold as untagged
artifacts, without boxes, so drawings there are listed but not measured.

It prints one line per drawing outside the tolerance, with the nearest
LibreOffice figure and what the difference looks like, and the totals; with
--overlay DIR it also writes, for each page with an exception, both renders
(pdftoppm) laid over each other with the two boxes drawn in. Exit status 1
when fewer than --min percent of the objects are placed.

  check_drawing_placement.py --converter hwp_to_docx --boxes drawing_boxes
      [--corpus DIR] [--work DIR] [--profile DIR] [--drel drel --overlay DIR]
      [--min 90] [--only NAME ...]
"""
import argparse
import json
import math
import os
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

TOLERANCE = 3.0

# What the measures and the laid-over renders show for the documents whose
# drawings land elsewhere in LibreOffice.
PAGINATION = "LibreOffice breaks the pages elsewhere, so the anchoring paragraph falls on another page"
FLOW = "the anchoring paragraph stands higher or lower in LibreOffice (line heights of the text above it)"
GOV_FORM_HEADER = (FLOW + " (the form's header table is set in the line with its row set taller than its text, "
                   "which LibreOffice shrinks to the text; kept at its height, the line lands within 1 pt, but the "
                   "same for every table set so in the line pushes tables of other documents that fill their page "
                   "to the next)")
KNOWN_CAUSES = {
    "hwp5/hwpjs__basicsReport.hwp": FLOW + " (the title's two lines are set smaller in LibreOffice)",
    ("hwp5/hwpjs__basicsReport.hwp", 4): PAGINATION,
    ("hwp5/hwpjs__basicsReport.hwp", 5): PAGINATION,
    "hwp5/hwpjs__noori.hwp": FLOW + " (the picture is in the box at the foot of page 2, below text LibreOffice "
                                    "breaks into lines elsewhere)",
    "hwp5/hwplib__field-clickhere.hwp": PAGINATION,
    "hwp5/hwplib__gov-award-forms-uncompressed.hwp": PAGINATION + " (12 pages against drel's 13)",
    ("hwp5/hwplib__gov-award-forms-uncompressed.hwp", 1): FLOW,
    ("hwp5/hwplib__gov-award-forms-uncompressed.hwp", 2): GOV_FORM_HEADER,
    ("hwp5/hwplib__gov-award-forms-uncompressed.hwp", 3): GOV_FORM_HEADER,
    "hwp5/hwplib__realworld-168034-19tables-1.6MB.hwp": PAGINATION,
    "hwp5/nodehwp__naver-academic_dissertation.hwp": PAGINATION,
    "hwp5/nodehwp__naver-dissertation.hwp": PAGINATION,
    "hwp5/nodehwp__naver-experiment_report.hwp": PAGINATION + ", or " + FLOW,
    "hwpx/hwpxlib__SimpleArc.hwpx": "an arc set in the line (as a character): the text before it is narrower in "
                                    "LibreOffice, which puts the arc 4.4 pt further left",
    "hwpx/hwpxlib__SimplePicture.hwpx": "LibreOffice's box holds the picture's glow (5 pt) and shadow",
    "hwpx/hwpxlib__err20230818-connectlines-nested.hwpx":
        "connectors of a nested group in a table cell: the cell's paragraph stands elsewhere in LibreOffice, "
        "whose boxes of the connectors also hold their arrowheads",
    "hwpx/pyhwpx__ccl-license-mark.hwpx": "a picture set in the line: the text before it is narrower in "
                                          "LibreOffice, which puts the picture 5.9 pt further left",
    "hwpx/pyhwpx__exam-form-2col.hwpx": "pictures set in the lines of a two-column page: " + FLOW,
    "hwpx/pyhwpx__gov-seoul-sihaengmun.hwpx": "the document is refused (an empty picture reference)",
}


def run(cmd, **kw):
    return subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, **kw)


def drel_boxes(tool, path):
    r = run([tool, str(path)], timeout=300)
    if r.returncode != 0:
        return None, None
    pages, items = {}, []
    for line in r.stdout.decode("utf-8", "replace").splitlines():
        j = json.loads(line)
        if "kind" in j:
            items.append(j)
        else:
            pages[j["page"]] = (j["width"], j["height"])
    return pages, items


def office_pdfs(docx_files, outdir, profile):
    """Tagged PDFs of the DOCX files, in one LibreOffice run."""
    if not docx_files:
        return
    export = 'pdf:writer_pdf_Export:{"UseTaggedPDF":{"type":"boolean","value":"true"}}'
    run(["timeout", "1200", "soffice", f"-env:UserInstallation=file://{profile}", "--headless", "--norestore",
         "--convert-to", export, "--outdir", str(outdir)] + [str(f) for f in docx_files])


def office_figures(pdf):
    """(page, [left, top, width, height] in points from the top left) of each
    Figure of the PDF's structure tree."""
    r = run(["qpdf", "--json=2", str(pdf)], timeout=300)
    if r.returncode not in (0, 3):
        return None
    j = json.loads(r.stdout)
    objs = j["qpdf"][1]
    page_refs = [p["object"] for p in j["pages"]]

    def val(x):
        if isinstance(x, str) and x.endswith(" R"):
            return objs.get("obj:" + x, {}).get("value")
        return x

    heights = []
    for ref in page_refs:
        page = val(ref)
        box = page.get("/MediaBox") or [0, 0, 595.28, 841.89]
        heights.append(float(val(box[3])) - float(val(box[1])))
    root = val(objs["trailer"]["value"]["/Root"])
    tree = val(root.get("/StructTreeRoot")) if root else None
    figures = []
    seen = set()

    def walk(e, depth):
        if depth > 200:
            return
        if isinstance(e, str) and e.endswith(" R"):
            if e in seen:
                return
            seen.add(e)
        e = val(e)
        if isinstance(e, list):
            for k in e:
                walk(k, depth + 1)
            return
        if not isinstance(e, dict):
            return
        if e.get("/S") == "/Figure":
            attrs = val(e.get("/A"))
            if isinstance(attrs, list):
                attrs = next((val(a) for a in attrs if isinstance(val(a), dict) and "/BBox" in val(a)), None)
            pg = e.get("/Pg")
            if isinstance(attrs, dict) and "/BBox" in attrs and pg in page_refs:
                page = page_refs.index(pg)
                x0, y0, x1, y1 = (float(val(v)) for v in val(attrs["/BBox"]))
                figures.append((page + 1, [x0, heights[page] - y1, x1 - x0, y1 - y0]))
        if "/K" in e:
            walk(e["/K"], depth + 1)

    if tree:
        walk(tree.get("/K"), 0)
    return figures, len(page_refs)


def grown(item):
    """drel's box as LibreOffice measures it: for a path, the box of what it
    draws; for other objects the frame, turned by the rotation (the bounding
    box of the turned frame); grown by half the stroke."""
    x, y, w, h = item.get("drawn") or (item["x"], item["y"], item["w"], item["h"])
    turn = math.radians(item.get("rotation", 0) % 180) if "drawn" not in item else 0
    if turn:
        c, s_ = abs(math.cos(turn)), abs(math.sin(turn))
        tw, th = w * c + h * s_, w * s_ + h * c
        x, y, w, h = x + (w - tw) / 2, y + (h - th) / 2, tw, th
    s = item.get("stroke", 0) / 2
    return [x - s, y - s, w + 2 * s, h + 2 * s]


def distance(a, b):
    return max(abs(a[0] - b[0]), abs(a[1] - b[1]), abs(a[2] - b[2]), abs(a[3] - b[3]))


def pair(leaves, figures):
    """One to one per page, closest pairs first: leaf index -> (figure index, distance)."""
    by_page = {}
    for i, leaf in enumerate(leaves):
        by_page.setdefault(leaf["page"], ([], []))[0].append(i)
    for k, (page, _) in enumerate(figures):
        by_page.setdefault(page, ([], []))[1].append(k)
    result = {}
    for page, (ls, fs) in by_page.items():
        cand = sorted((distance(grown(leaves[i]), figures[k][1]), i, k) for i in ls for k in fs)
        used_l, used_f = set(), set()
        for d, i, k in cand:
            if i in used_l or k in used_f:
                continue
            used_l.add(i)
            used_f.add(k)
            result[i] = (k, d)
    return result


def describe(leaf, figure, office_pages, drel_pages, figures):
    """What the difference of a leaf and its nearest figure looks like."""
    if figure is None:
        same_size = [f for f in figures if max(abs(f[1][2] - grown(leaf)[2]), abs(f[1][3] - grown(leaf)[3])) <= TOLERANCE]
        elsewhere = sorted({f[0] for f in same_size if f[0] != leaf["page"]})
        if elsewhere:
            return f"no figure of its size on page {leaf['page']}; one on LibreOffice page(s) {elsewhere[:4]}" + (
                f" ({office_pages} pages against drel's {drel_pages})" if office_pages != drel_pages else "")
        return f"no LibreOffice figure of its size (pages: LibreOffice {office_pages}, drel {drel_pages})"
    g = grown(leaf)
    f = figure[1]
    dx, dy, dw, dh = f[0] - g[0], f[1] - g[1], f[2] - g[2], f[3] - g[3]
    what = []
    if abs(dw) > TOLERANCE or abs(dh) > TOLERANCE:
        what.append(f"size {f[2]:.1f} x {f[3]:.1f} against {g[2]:.1f} x {g[3]:.1f}")
    if abs(dx) > TOLERANCE or abs(dy) > TOLERANCE:
        what.append(f"moved {dx:+.1f}, {dy:+.1f} pt")
    return "; ".join(what)


def overlay(drel, source, office_pdf, page, boxes, out):
    """drel's page (red) and LibreOffice's (blue) over each other, with the
    compared boxes drawn in: drel's in red, LibreOffice's in blue."""
    from PIL import Image, ImageChops, ImageDraw
    with tempfile.TemporaryDirectory() as tmp:
        drel_pdf = Path(tmp) / "drel.pdf"
        if run([drel, "export-pdf", str(source), "-o", str(drel_pdf), "-p", str(page - 1)], timeout=300).returncode:
            return False
        renders = []
        for name, pdf, first in (("drel", drel_pdf, 1), ("office", office_pdf, page)):
            stem = Path(tmp) / name
            run(["pdftoppm", "-r", "72", "-f", str(first), "-l", str(first), "-png", "-singlefile", str(pdf), str(stem)])
            if not stem.with_suffix(".png").exists():
                return False
            renders.append(Image.open(stem.with_suffix(".png")).convert("L"))
        a, b = renders
        size = (max(a.width, b.width), max(a.height, b.height))
        a2 = Image.new("L", size, 255)
        a2.paste(a)
        b2 = Image.new("L", size, 255)
        b2.paste(b)
        picture = Image.merge("RGB", (b2, ImageChops.multiply(a2, b2), a2))
        draw = ImageDraw.Draw(picture)
        for colour, (x, y, w, h) in boxes:
            draw.rectangle([x, y, x + w, y + h], outline=colour)
        picture.save(out)
    return True


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--converter", required=True)
    ap.add_argument("--boxes", required=True)
    ap.add_argument("--corpus", default=os.environ.get("DREL_CORPUS_DIR") or
                    str(Path(__file__).resolve().parents[5] / "shared" / "corpus"))
    ap.add_argument("--work", default=None)
    ap.add_argument("--profile", default=None, help="LibreOffice profile folder (default: one in the work folder)")
    ap.add_argument("--drel", default=None)
    ap.add_argument("--overlay", default=None)
    ap.add_argument("--min", type=float, default=90.0)
    ap.add_argument("--only", nargs="*", default=None)
    args = ap.parse_args()
    if shutil.which("soffice") is None or shutil.which("qpdf") is None:
        print("soffice or qpdf missing: nothing measured")
        return 0
    corpus = Path(args.corpus)
    if not corpus.is_dir():
        print(f"no corpus folder {corpus}: nothing measured")
        return 0
    work = Path(args.work or tempfile.mkdtemp(prefix="drawing-placement-"))
    work.mkdir(parents=True, exist_ok=True)
    profile = Path(args.profile or work / "profile").resolve()
    docx_dir, pdf_dir = work / "docx", work / "pdf"
    for folder in (docx_dir, pdf_dir):  # nothing left from an earlier run
        shutil.rmtree(folder, ignore_errors=True)
        folder.mkdir()

    docs = []
    for sub in ("hwp5", "hwpx"):
        if not (corpus / sub).is_dir():
            continue
        for source in sorted((corpus / sub).iterdir()):
            name = f"{sub}/{source.name}"
            if args.only and not any(o in name for o in args.only):
                continue
            pages, items = drel_boxes(args.boxes, source)
            if not items:
                continue  # unreadable, or no drawings
            docx = docx_dir / (source.stem + ".docx")
            r = run([args.converter, str(source), str(docx)], timeout=300)
            code = None if r.returncode == 0 else (r.stderr.decode("utf-8", "replace").strip() or "failed")
            docs.append({"name": name, "source": source, "pages": pages, "items": items, "docx": docx, "refused": code})
    office_pdfs([d["docx"] for d in docs if not d["refused"]], pdf_dir, profile)

    total = placed = leaves_total = leaves_placed = 0
    exceptions, unmeasured = [], []
    for d in docs:
        objects = {}
        for it in d["items"]:
            objects.setdefault(it["object"], {"top": None, "leaves": []})
            if it.get("member"):
                objects[it["object"]]["leaves"].append(it)
            else:
                objects[it["object"]]["top"] = it
        for o in objects.values():
            if not o["leaves"]:
                o["leaves"] = [o["top"]]
        leaves = [leaf for o in objects.values() for leaf in o["leaves"]]
        figures, office_pages = [], 0
        if not d["refused"]:
            got = office_figures(pdf_dir / (d["docx"].stem + ".pdf")) if (pdf_dir / (d["docx"].stem + ".pdf")).exists() else None
            if got is None:
                d["refused"] = "LibreOffice made no PDF"
            else:
                figures, office_pages = got
        pairs = pair(leaves, figures) if not d["refused"] else {}
        index = {id(leaf): i for i, leaf in enumerate(leaves)}
        doc_placed = 0
        for number, o in sorted(objects.items()):
            if o["top"].get("story"):
                unmeasured.append((d, number, o["top"]))
                continue
            total += 1
            bad = []
            for leaf in o["leaves"]:
                leaves_total += 1
                k = pairs.get(index[id(leaf)])
                if k is not None and k[1] <= TOLERANCE:
                    leaves_placed += 1
                    continue
                if d["refused"]:
                    bad.append((leaf, None, f"not converted: {d['refused']}"))
                    continue
                fig = figures[k[0]] if k is not None else None
                bad.append((leaf, fig, describe(leaf, fig, office_pages, len(d["pages"]), figures)))
            if not bad:
                placed += 1
                doc_placed += 1
                continue
            top = o["top"]
            cause = KNOWN_CAUSES.get((d["name"], number)) or KNOWN_CAUSES.get(d["name"], "")
            exceptions.append((d, number, top, bad, cause))
        measured = sum(1 for o in objects.values() if not o["top"].get("story"))
        print(f"{d['name']}: {doc_placed} of {measured} objects placed"
              + (f", {len(objects) - measured} in headers, footers or master pages" if measured != len(objects) else "")
              + (f" (refused: {d['refused']})" if d["refused"] else ""))

    print()
    for d, number, top, bad, cause in exceptions:
        where = f"page {top['page']} {top['kind']} #{number} at ({top['x']:.1f}, {top['y']:.1f}) {top['w']:.1f} x {top['h']:.1f}"
        print(f"EXCEPTION {d['name']}: {where}" + (f" — {cause}" if cause else ""))
        for leaf, fig, text in bad[:4]:
            part = f"member {leaf['kind']} " if leaf is not top else ""
            print(f"    {part}{text}")
        if len(bad) > 4:
            print(f"    ... and {len(bad) - 4} more members")
    for d, number, top in unmeasured:
        print(f"NOT MEASURED {d['name']}: page {top['page']} {top['kind']} #{number} at ({top['x']:.1f}, {top['y']:.1f}) "
              f"{top['w']:.1f} x {top['h']:.1f}, in the {top['story']}")
    if args.overlay and args.drel:
        out = Path(args.overlay)
        out.mkdir(parents=True, exist_ok=True)
        done = set()
        for d, number, top, bad, cause in exceptions:
            key = (d["name"], top["page"])
            if key in done or d["refused"]:
                continue
            done.add(key)
            boxes = []
            for leaf, fig, _ in bad:
                boxes.append(((255, 0, 0), grown(leaf)))
                if fig is not None and fig[0] == top["page"]:
                    boxes.append(((0, 0, 255), fig[1]))
            target = out / f"{Path(d['name']).stem}-page{top['page']}.png"
            overlay(args.drel, d["source"], pdf_dir / (d["docx"].stem + ".pdf"), top["page"], boxes, target)

    share = 100.0 * placed / total if total else 100.0
    print(f"\nobjects placed within {TOLERANCE:g} pt: {placed} of {total} ({share:.1f} %); "
          f"members and single objects: {leaves_placed} of {leaves_total}; not measured (headers, footers, "
          f"master pages): {len(unmeasured)}; documents: {len(docs)}")
    return 0 if share >= args.min else 1


if __name__ == "__main__":
    sys.exit(main())

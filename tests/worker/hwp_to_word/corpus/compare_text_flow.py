#!/usr/bin/env python3
"""Where LibreOffice's lines of a converted document stand against drel's.

For each document given: drel exports its PDF, the document is converted to
DOCX (tools/hwp_to_docx) and LibreOffice exports that DOCX as PDF (one
headless run, its own profile). pdftotext -bbox-layout gives both PDFs'
lines; their words are matched in reading order (difflib over the
NFC-normalised words), and each matched line pair gives the vertical offset
of LibreOffice's line against drel's (page and the middle of the line's
box; the two renders may use other fonts, so the middle is steadier than the
top). The report lists where that offset changes: the first line of each run
of equal offsets, so the first entry whose offset is not 0 is the first line
LibreOffice sets elsewhere, and each later entry a line whose offset grows.

  compare_text_flow.py --converter hwp_to_docx --drel drel [--work DIR]
      [--tolerance 1.5] FILE...
"""
import argparse
import difflib
import html
import re
import shutil
import subprocess
import sys
import tempfile
import unicodedata
from pathlib import Path

WORD = re.compile(r'<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">(.*?)</word>')
PAGE = re.compile(r'<page width="([\d.]+)" height="([\d.]+)">')
LINE = re.compile(r"<line ")


def run(cmd, **kw):
    return subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, **kw)


def lines_of(pdf):
    """[(page, line number, yMin, yMax, [words])] of the PDF."""
    r = run(["pdftotext", "-bbox-layout", str(pdf), "-"], timeout=300)
    out, page, line = [], 0, None
    for row in r.stdout.decode("utf-8", "replace").splitlines():
        if PAGE.search(row):
            page += 1
        elif LINE.search(row):
            line = {"page": page, "words": [], "y0": 1e9, "y1": -1e9, "x0": 1e9}
            out.append(line)
        else:
            m = WORD.search(row)
            if m and line is not None:
                text = unicodedata.normalize("NFC", html.unescape(m.group(5)))
                line["words"].append(text)
                line["y0"] = min(line["y0"], float(m.group(2)))
                line["y1"] = max(line["y1"], float(m.group(4)))
                line["x0"] = min(line["x0"], float(m.group(1)))
    return [ln for ln in out if ln["words"]]


def flow(drel_lines, office_lines, tolerance):
    """Matched line pairs where the offset changes."""
    def words(lines):
        seq, owner = [], []
        for i, ln in enumerate(lines):
            for w in ln["words"]:
                seq.append(w)
                owner.append(i)
        return seq, owner

    a, a_owner = words(drel_lines)
    b, b_owner = words(office_lines)
    pairs = {}
    for block in difflib.SequenceMatcher(None, a, b, autojunk=False).get_matching_blocks():
        for k in range(block.size):
            pairs.setdefault(a_owner[block.a + k], b_owner[block.b + k])
    report, last = [], None
    for i in sorted(pairs):
        d, o = drel_lines[i], office_lines[pairs[i]]
        dy = (o["y0"] + o["y1"]) / 2 - (d["y0"] + d["y1"]) / 2
        key = (o["page"] - d["page"], dy)
        if last is None or key[0] != last[0] or abs(key[1] - last[1]) > tolerance:
            report.append((d, o, key))
            last = key
    return report


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--converter", required=True)
    ap.add_argument("--drel", required=True)
    ap.add_argument("--work", default=None)
    ap.add_argument("--tolerance", type=float, default=1.5)
    ap.add_argument("--limit", type=int, default=25, help="entries shown per document")
    ap.add_argument("files", nargs="+")
    args = ap.parse_args()
    if shutil.which("soffice") is None or shutil.which("pdftotext") is None:
        print("soffice or pdftotext missing")
        return 0
    work = Path(args.work or tempfile.mkdtemp(prefix="text-flow-"))
    for sub in ("docx", "pdf", "drel"):
        (work / sub).mkdir(parents=True, exist_ok=True)
    docs = []
    for f in args.files:
        source = Path(f)
        docx = work / "docx" / (source.stem + ".docx")
        drel_pdf = work / "drel" / (source.stem + ".pdf")
        if run([args.converter, str(source), str(docx)], timeout=300).returncode:
            print(f"{source.name}: not converted")
            continue
        if run([args.drel, "export-pdf", str(source), "-o", str(drel_pdf)], timeout=300).returncode:
            print(f"{source.name}: drel made no PDF")
            continue
        docs.append((source, docx, drel_pdf))
    if docs:
        profile = (work / "profile").resolve()
        run(["timeout", "1200", "soffice", f"-env:UserInstallation=file://{profile}", "--headless", "--norestore",
             "--convert-to", "pdf", "--outdir", str(work / "pdf")] + [str(d[1]) for d in docs])
    for source, docx, drel_pdf in docs:
        office_pdf = work / "pdf" / (docx.stem + ".pdf")
        if not office_pdf.exists():
            print(f"{source.name}: LibreOffice made no PDF")
            continue
        dl, ol = lines_of(drel_pdf), lines_of(office_pdf)
        pages = (max((ln["page"] for ln in dl), default=0), max((ln["page"] for ln in ol), default=0))
        print(f"== {source.name}: pages drel {pages[0]}, LibreOffice {pages[1]}")
        for d, o, (dp, dy) in flow(dl, ol, args.tolerance)[: args.limit]:
            text = " ".join(d["words"])[:50]
            print(f"  drel p{d['page']} y {d['y0']:7.1f}-{d['y1']:6.1f}  office p{o['page']} y {o['y0']:7.1f}-"
                  f"{o['y1']:6.1f}  {'page %+d ' % dp if dp else ''}dy {dy:+6.1f}  {text}")
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Independent checks of a DOCX converted from an HWP or HWPX document.

    check_converted_docx.py DOCX EXPECT.json WORKDIR [SOURCE.pdf]

EXPECT.json (written by the corpus test from the source document):
  {"tables": [[rows, cols], ...],   body tables in document order, nested
                                     ones after their parent
   "notes": [["footnote"|"endnote", text], ...],   in document order
   "office": true|false}             run the LibreOffice checks

Checks, each printed as one line "name<TAB>ok|FAIL<TAB>detail":
- zip: `unzip -t` passes;
- xml: `xmllint --noout` passes on every .xml and .rels part;
- tables: python-docx opens the file; each body w:tbl's row count and
  w:gridCol count equal the expected list;
- notes: the footnote and endnote references of the main part equal the
  expected notes in order, and each note's text (white space removed)
  holds the source note's text;
- pages (office): LibreOffice headless converts the DOCX to PDF; its page
  count is within max(1, 10 %) of SOURCE.pdf's;
- text (office): pdftotext of both, NFC-normalised without white space,
  differ by at most 1 % of the characters as multisets;
- roundtrip-tables (office): the same table counts after LibreOffice's own
  --convert-to docx.
Exit status 0 when every check passes.
"""
import collections
import json
import re
import subprocess
import sys
import unicodedata
import zipfile
from pathlib import Path

import docx
from docx.oxml.ns import qn

W = "{http://schemas.openxmlformats.org/wordprocessingml/2006/main}"


def run(cmd, **kw):
    return subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, **kw)


def table_counts(path):
    d = docx.Document(str(path))
    out = []
    fallback = "{http://schemas.openxmlformats.org/markup-compatibility/2006}Fallback"
    for tbl in d.element.body.iter(qn("w:tbl")):
        # A table inside a text frame is written twice by some writers (the
        # drawing and its VML fallback): the fallback's copy is not counted.
        if any(a.tag == fallback for a in tbl.iterancestors()):
            continue
        rows = len(tbl.findall(qn("w:tr")))
        grid = tbl.find(qn("w:tblGrid"))
        cols = len(grid.findall(qn("w:gridCol"))) if grid is not None else 0
        out.append([rows, cols])
    return out


def squeeze(text):
    return "".join(c for c in unicodedata.normalize("NFC", text) if not c.isspace())


def note_check(path, expected):
    import lxml.etree as ET
    z = zipfile.ZipFile(path)
    body = ET.fromstring(z.read("word/document.xml"))
    refs = []
    for e in body.iter(W + "footnoteReference", W + "endnoteReference"):
        refs.append(("footnote" if e.tag.endswith("footnoteReference") else "endnote", e.get(W + "id")))
    texts = {}
    for part, kind in (("word/footnotes.xml", "footnote"), ("word/endnotes.xml", "endnote")):
        if part not in z.namelist():
            continue
        root = ET.fromstring(z.read(part))
        for n in root.findall(W + kind):
            texts[(kind, n.get(W + "id"))] = "".join(t.text or "" for t in n.iter(W + "t"))
    kinds = [k for k, _ in refs]
    want = [k for k, _ in expected]
    if kinds != want:
        return False, f"references {len(kinds)} {kinds[:5]} want {len(want)} {want[:5]}"
    for (kind, nid), (_, src) in zip(refs, expected):
        got = squeeze(texts.get((kind, nid), ""))
        if squeeze(src) not in got:
            return False, f"{kind} {nid}: {got[:40]!r} lacks {squeeze(src)[:40]!r}"
    return True, f"{len(refs)} notes"


def pdf_pages(pdf):
    r = run(["pdfinfo", str(pdf)])
    m = re.search(r"^Pages:\s+(\d+)", r.stdout.decode("utf-8", "replace"), re.M)
    return int(m.group(1)) if m else None


def pdf_text(pdf):
    r = run(["pdftotext", "-enc", "UTF-8", str(pdf), "-"])
    return squeeze(r.stdout.decode("utf-8", "replace"))


def office(cmd_args, work, profile):
    return run(["timeout", "300", "soffice", "--headless", "--norestore",
                f"-env:UserInstallation=file://{profile}"] + cmd_args, cwd=work)


def main():
    path, expect_path, work = Path(sys.argv[1]), Path(sys.argv[2]), Path(sys.argv[3])
    source_pdf = Path(sys.argv[4]) if len(sys.argv) > 4 else None
    expect = json.loads(expect_path.read_text(encoding="utf-8"))
    work.mkdir(parents=True, exist_ok=True)
    results = []

    r = run(["unzip", "-tq", str(path)])
    results.append(("zip", r.returncode == 0, r.stdout.decode("utf-8", "replace").strip()[:200]))

    bad = []
    with zipfile.ZipFile(path) as z:
        names = [n for n in z.namelist() if n.endswith(".xml") or n.endswith(".rels")]
        for n in names:
            r = run(["xmllint", "--noout", "-"], input=z.read(n))
            if r.returncode != 0:
                bad.append(n)
    results.append(("xml", not bad, f"{len(names)} parts" + (f", failing {bad[:5]}" if bad else "")))

    try:
        counts = table_counts(path)
        results.append(("tables", counts == expect["tables"], f"{counts[:6]} want {expect['tables'][:6]}"))
    except Exception as e:  # python-docx refusing the file is a failure
        results.append(("tables", False, f"python-docx: {e}"))

    ok, detail = note_check(path, expect["notes"])
    results.append(("notes", ok, detail))

    if expect.get("office") and source_pdf is not None:
        profile = work / "profile"
        r = office(["--convert-to", "pdf", "--outdir", str(work), str(path)], work, profile)
        pdf = work / (path.stem + ".pdf")
        if not pdf.exists():
            results.append(("pages", False, "LibreOffice made no PDF: " + r.stdout.decode("utf-8", "replace")[-200:]))
        else:
            a, b = pdf_pages(pdf), pdf_pages(source_pdf)
            tolerance = max(1, int(0.1 * (b or 0)))
            results.append(("pages", a is not None and b is not None and abs(a - b) <= tolerance, f"{a} vs {b}"))
            ta, tb = pdf_text(pdf), pdf_text(source_pdf)
            ca, cb = collections.Counter(ta), collections.Counter(tb)
            diff = sum(((ca - cb) + (cb - ca)).values())
            total = max(len(ta), len(tb), 1)
            results.append(("text", diff <= 0.01 * total, f"{diff} of {total} characters differ"))
        rt = work / "roundtrip"
        rt.mkdir(exist_ok=True)
        office(["--convert-to", "docx", "--outdir", str(rt), str(path)], work, profile)
        back = rt / (path.stem + ".docx")
        if back.exists():
            try:
                counts = table_counts(back)
                results.append(("roundtrip-tables", counts == expect["tables"], f"{counts[:6]}"))
            except Exception as e:
                results.append(("roundtrip-tables", False, f"python-docx: {e}"))
        else:
            results.append(("roundtrip-tables", False, "LibreOffice made no DOCX"))

    for name, ok, detail in results:
        print(f"{name}\t{'ok' if ok else 'FAIL'}\t{detail}")
    return 0 if all(ok for _, ok, _ in results) else 1


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Independent checks of one output of mirn_export_worker.

  check_worker_output.py docx OUTPUT.docx SOURCE_TEXT WORKDIR
  check_worker_output.py hwpx OUTPUT.hwpx SOURCE.docx DREL WORKDIR [ORIGINAL]

docx: `unzip -t` passes; python-docx opens the package; the text of its body
(every w:t of the main part's body in document order, table cells and their
nested tables included) equals SOURCE_TEXT (the source's body text as
tools/hwp_body_text prints it), both NFC-normalised with white space
removed; LibreOffice headless converts it to PDF (a profile folder of its
own under WORKDIR).

hwpx: `unzip -t` passes; `drel info` reads it; `drel export-svg` renders it;
the body paragraphs python-docx reads from SOURCE.docx (non-empty after
white space is removed) appear in order in the text of the package's
sections (the hp:t elements of Contents/section*.xml, read with zipfile).
With ORIGINAL (the HWP or HWPX document the DOCX was made from), both it and
the package are rendered by `drel export-pdf`: the page counts (pdfinfo)
must be equal and the texts (pdftotext, white space removed) must match
with a difflib ratio of at least 0.98, in pdftotext's reading order or in
its lines as laid out on the page (-layout), whichever reads closer.

Prints one line per failed check and exits 1; exits 3 when only the body
text, or the rendering against ORIGINAL, differs (the corpus table pins
which documents do), printing each such difference as a line
"differs: WHAT" after the lines that say how; 0 when all pass.
"""
import difflib
import re
import glob
import os
import subprocess
import sys
import unicodedata
import zipfile
import xml.etree.ElementTree as ET

W = "{http://schemas.openxmlformats.org/wordprocessingml/2006/main}"


def squeeze(text):
    return "".join(c for c in unicodedata.normalize("NFC", text) if not c.isspace())


def run(cmd, timeout=300):
    try:
        p = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=timeout)
        return p.returncode, p.stdout.decode("utf-8", "replace")
    except subprocess.TimeoutExpired:
        return -1, "timed out"


def check_docx(output, source_text, workdir, fail, text_differs):
    rc, out = run(["unzip", "-tq", output])
    if rc != 0:
        fail("unzip -t: " + out.strip()[:200])
    try:
        import docx
        document = docx.Document(output)
    except Exception as e:  # any refusal of python-docx
        fail(f"python-docx: {e}")
        return
    body = document.element.body
    chars = {W + "softHyphen": "\u00ad", W + "noBreakHyphen": "\u2011"}
    text = "".join((e.text or "") if e.tag == W + "t" else chars[e.tag]
                   for e in body.iter(W + "t", W + "softHyphen", W + "noBreakHyphen"))
    with open(source_text, encoding="utf-8") as f:
        expected = f.read()
    got, want = squeeze(text), squeeze(expected)
    if got != want:
        k = next((i for i in range(min(len(got), len(want))) if got[i] != want[i]), min(len(got), len(want)))
        text_differs.append(f"body text differs at character {k} of {len(want)}: "
             f"{want[max(0, k - 10):k + 20]!r} expected, {got[max(0, k - 10):k + 20]!r} written")
    profile = os.path.abspath(os.path.join(workdir, "office-profile"))
    rc, out = run(["soffice", f"-env:UserInstallation=file://{profile}", "--headless", "--convert-to", "pdf",
                   "--outdir", workdir, output])
    pdf = os.path.join(workdir, os.path.splitext(os.path.basename(output))[0] + ".pdf")
    if rc != 0 or not os.path.exists(pdf) or os.path.getsize(pdf) == 0:
        fail("LibreOffice did not convert the DOCX to PDF: " + out.strip()[:200])


def section_text(output):
    with zipfile.ZipFile(output) as z:
        names = sorted((n for n in z.namelist() if n.startswith("Contents/section") and n.endswith(".xml")),
                       key=lambda n: int("".join(c for c in n if c.isdigit()) or 0))
        parts = []
        for n in names:
            root = ET.fromstring(z.read(n))
            # The text of an hp:t runs on after its inline children (tabs,
            # line breaks) as their tails.
            parts.extend("".join(e.itertext()) for e in root.iter() if e.tag.endswith("}t"))
    return squeeze("".join(parts))


def check_hwpx(output, source_docx, drel, workdir, fail):
    rc, out = run(["unzip", "-tq", output])
    if rc != 0:
        fail("unzip -t: " + out.strip()[:200])
    rc, out = run([drel, "info", output])
    if rc != 0:
        fail("drel info: " + out.strip()[:200])
    svg_dir = os.path.join(workdir, "svg")
    os.makedirs(svg_dir, exist_ok=True)
    rc, out = run([drel, "export-svg", output, "-o", svg_dir])
    if rc != 0 or not glob.glob(os.path.join(svg_dir, "**", "*.svg"), recursive=True):
        fail("drel export-svg: " + out.strip()[:200])
    import docx
    paragraphs = [squeeze(p.text) for p in docx.Document(source_docx).paragraphs]
    text = section_text(output)
    at = 0
    for i, p in enumerate(q for q in paragraphs if q):
        k = text.find(p, at)
        if k < 0:
            fail(f"body paragraph {i} ({p[:40]!r}) is not in the section text after character {at}")
            return
        at = k + len(p)


MIN_TEXT_RATIO = 0.98


def rendered(drel, document, pdf, fail):
    """Page count and white-space-free text of drel's PDF of a document."""
    rc, out = run([drel, "export-pdf", document, "-o", pdf], timeout=600)
    if rc != 0 or not os.path.exists(pdf):
        fail(f"drel export-pdf {os.path.basename(document)}: " + out.strip()[:200])
        return None, None
    _, info = run(["pdfinfo", pdf])
    pages = re.search(r"^Pages:\s+(\d+)", info, re.M)
    # Two readings of the same pages: pdftotext's own reading order, and
    # its lines as laid out on the page. The first puts words whose lines
    # stand a fraction of a point apart in either order (cells of one row
    # drawn a little higher or lower), the second reads them along the row.
    readings = []
    for mode in ([], ["-layout"]):
        _, text = run(["pdftotext", "-enc", "UTF-8"] + mode + [pdf, "-"])
        readings.append(squeeze(text))
    return (int(pages.group(1)) if pages else None), readings


def check_rendering(output, original, drel, workdir, fail, differs):
    """The package drel renders as the original: same pages, same text."""
    want_pages, want_text = rendered(drel, original, os.path.join(workdir, "original.pdf"), fail)
    got_pages, got_text = rendered(drel, output, os.path.join(workdir, "written.pdf"), fail)
    if want_text is None or got_text is None:
        return
    # The text is the same when it reads the same in either reading.
    ratios = [difflib.SequenceMatcher(None, want, got, autojunk=False).ratio()
              for want, got in zip(want_text, got_text)]
    ratio = max(ratios)
    print(f"rendered: {got_pages} of {want_pages} pages, text ratio {ratio:.4f} "
          f"(reading order {ratios[0]:.4f}, page lines {ratios[1]:.4f})")
    if got_pages != want_pages:
        differs.append("pages differ")
    if ratio < MIN_TEXT_RATIO:
        differs.append("text differs")


def main():
    failures, text_differs, differs = [], [], []
    fail = failures.append
    if len(sys.argv) == 5 and sys.argv[1] == "docx":
        check_docx(sys.argv[2], sys.argv[3], sys.argv[4], fail, text_differs)
        if text_differs:
            differs.append("body text differs")
    elif len(sys.argv) in (6, 7) and sys.argv[1] == "hwpx":
        check_hwpx(sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5], fail)
        if len(sys.argv) == 7:
            check_rendering(sys.argv[2], sys.argv[6], sys.argv[4], sys.argv[5], fail, differs)
    else:
        print(__doc__)
        return 2
    for f in failures + text_differs:
        print(f)
    for d in differs:
        print("differs: " + d)
    return 1 if failures else 3 if differs else 0


if __name__ == "__main__":
    sys.exit(main())

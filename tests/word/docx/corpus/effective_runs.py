#!/usr/bin/python3
"""Size, bold and italic of every run of the body paragraphs (outside
tables) of each DOCX that python-docx opens, found by walking the run's
character style chain, the paragraph style chain and the document defaults.

Prints one line per run: file stem, paragraph index, run index, size in
points ("-" when nothing sets it), bold, italic (0 or 1).
Usage: effective_runs.py CORPUS_DOCX_DIR
"""
import os
import sys

import docx
from docx.oxml.ns import qn


def chain_value(style, get):
    seen = set()
    while style is not None and id(style.element) not in seen and len(seen) < 32:
        seen.add(id(style.element))
        value = get(style)
        if value is not None:
            return value
        style = style.base_style
    return None


def defaults_of(document):
    out = {"size": None, "bold": None, "italic": None}
    dd = document.styles.element.find(qn("w:docDefaults"))
    rpr = None if dd is None else dd.find(qn("w:rPrDefault") + "/" + qn("w:rPr"))
    if rpr is None:
        return out
    sz = rpr.find(qn("w:sz"))
    if sz is not None and sz.get(qn("w:val")) is not None:
        try:
            out["size"] = int(sz.get(qn("w:val"))) / 2.0
        except ValueError:
            pass
    for key, tag in (("bold", "w:b"), ("italic", "w:i")):
        e = rpr.find(qn(tag))
        if e is not None:
            out[key] = e.get(qn("w:val")) not in ("0", "false", "off")
    return out


def main():
    folder = sys.argv[1]
    for name in sorted(os.listdir(folder)):
        if not name.endswith(".docx"):
            continue
        try:
            document = docx.Document(os.path.join(folder, name))
        except Exception:  # noqa: BLE001 - files python-docx cannot open are left out
            continue
        defaults = defaults_of(document)
        stem = name[:-5]
        print(f"#file\t{stem}")
        for pi, paragraph in enumerate(document.paragraphs):
            pstyle = paragraph.style
            for ri, run in enumerate(paragraph.runs):
                rstyle = run.style
                values = []
                for key in ("size", "bold", "italic"):
                    get = lambda s, k=key: getattr(s.font, k)
                    v = getattr(run.font, key)
                    if v is None:
                        v = chain_value(rstyle, get)
                    if v is None:
                        v = chain_value(pstyle, get)
                    if v is None:
                        v = defaults[key]
                    values.append(v)
                size, bold, italic = values
                size_text = "-" if size is None else f"{(size.pt if hasattr(size, 'pt') else size):g}"
                print(f"{stem}\t{pi}\t{ri}\t{size_text}\t{int(bool(bold))}\t{int(bool(italic))}")


if __name__ == "__main__":
    main()

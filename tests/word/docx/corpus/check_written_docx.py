#!/usr/bin/python3
"""A DOCX the writer made, checked against the one it was read from.

    check_written_docx.py ORIGINAL WRITTEN

Prints one line per figure ("name<TAB>original<TAB>written" or
"name<TAB>value") and exits 1 when a check fails:
  inline-shapes  the written package has the inline shapes of the original:
                 those python-docx finds (counted the same way when it
                 cannot open a strict package), and those that are the
                 first choice of an alternate content, which the writer
                 writes bare or, kept whole, as they were;
  drawings       no drawing, VML picture or embedded object of a story part is
                 lost (a VML object may come back as DrawingML);
  diagrams       the relId of every written diagram data part names a
                 relationship of the part that refers to the data part, and
                 that relationship targets a diagram drawing part.
"""
import posixpath
import re
import sys
import zipfile

import docx
from lxml import etree

W = "http://schemas.openxmlformats.org/wordprocessingml/2006/main"
W_STRICT = "http://purl.oclc.org/ooxml/wordprocessingml/main"
MC = "http://schemas.openxmlformats.org/markup-compatibility/2006"
CT = "http://schemas.openxmlformats.org/package/2006/content-types"
PR = "http://schemas.openxmlformats.org/package/2006/relationships"
DSP = "http://schemas.microsoft.com/office/drawing/2008/diagram"
DATA_TYPE = "application/vnd.openxmlformats-officedocument.drawingml.diagramData+xml"
DRAWING_TYPE = "application/vnd.ms-office.drawingml.diagramDrawing+xml"
STORY = re.compile(r"^word/(document|header\d+|footer\d+|comments|footnotes|endnotes)\.xml$", re.I)
PARSER = etree.XMLParser(resolve_entities=False, no_network=True, huge_tree=True)


def content_types(z):
    root = etree.fromstring(z.read("[Content_Types].xml"), PARSER)
    defaults = {e.get("Extension", "").lower(): e.get("ContentType", "") for e in root.iter("{%s}Default" % CT)}
    overrides = {e.get("PartName", "").lstrip("/").lower(): e.get("ContentType", "") for e in root.iter("{%s}Override" % CT)}

    def of(name):
        lower = name.lower()
        if lower in overrides:
            return overrides[lower]
        return defaults.get(posixpath.splitext(lower)[1].lstrip("."), "")

    return of


def relationships(z, part):
    """id -> (type, resolved target) of a part's internal relationships."""
    rels = posixpath.join(posixpath.dirname(part), "_rels", posixpath.basename(part) + ".rels")
    try:
        root = etree.fromstring(z.read(rels), PARSER)
    except KeyError:
        return {}
    out = {}
    for r in root.iter("{%s}Relationship" % PR):
        if r.get("TargetMode") == "External":
            continue
        target = r.get("Target", "")
        resolved = target.lstrip("/") if target.startswith("/") else posixpath.normpath(
            posixpath.join(posixpath.dirname(part), target))
        out[r.get("Id")] = (r.get("Type", ""), resolved)
    return out


def local_path(*names):
    return "/".join("*[local-name()='%s']" % n for n in names)


INLINE = "//" + local_path("p", "r", "drawing", "inline")
CHOSEN_INLINE = "//" + local_path("p", "r", "AlternateContent") + "/*[local-name()='Choice'][1]/" + local_path(
    "drawing", "inline")


def main_part(z):
    root = etree.fromstring(z.read("_rels/.rels"), PARSER)
    for r in root.iter("{%s}Relationship" % PR):
        if r.get("Type", "").endswith("/officeDocument"):
            return r.get("Target", "").lstrip("/")
    return "word/document.xml"


def inline_shapes(path, may_be_strict):
    with zipfile.ZipFile(path) as z:
        root = etree.fromstring(z.read(main_part(z)), PARSER)
    try:
        plain = len(docx.Document(path).inline_shapes)
    except Exception:  # a strict package
        if not may_be_strict:
            raise
        plain = len(root.xpath(INLINE))
    return plain + len(root.xpath(CHOSEN_INLINE))


def drawing_count(z):
    n = 0
    for name in z.namelist():
        if not STORY.match(name):
            continue
        root = etree.fromstring(z.read(name), PARSER)
        tags = ["{%s}%s" % (ns, n) for ns in (W, W_STRICT) for n in ("drawing", "pict", "object")]
        for e in root.iter(*tags):
            if not any(a.tag == "{%s}Fallback" % MC for a in e.iterancestors()):
                n += 1
    return n


def diagram_problems(z):
    type_of = content_types(z)
    names = z.namelist()
    checked = 0
    problems = []
    for data in (n for n in names if type_of(n) == DATA_TYPE):
        root = etree.fromstring(z.read(data), PARSER)
        ext = next(root.iter("{%s}dataModelExt" % DSP), None)
        if ext is None or not ext.get("relId"):
            continue
        rel_id = ext.get("relId")
        sources = [s for s in names if not s.endswith(".rels") and
                   any(t == data for _, t in relationships(z, s).values())]
        if not sources:
            problems.append("%s: no part refers to it" % data)
            continue
        for s in sources:
            rel = relationships(z, s).get(rel_id)
            if rel is None:
                problems.append("%s: %s has no relationship %s" % (data, s, rel_id))
            elif rel[1] not in names or type_of(rel[1]) != DRAWING_TYPE:
                problems.append("%s: %s of %s targets %s, no diagram drawing" % (data, rel_id, s, rel[1]))
        checked += 1
    return checked, problems


def main():
    original, written = sys.argv[1], sys.argv[2]
    ok = True
    a = inline_shapes(original, True)
    b = inline_shapes(written, False)
    print("inline-shapes\t%d\t%d" % (a, b))
    ok &= a == b
    with zipfile.ZipFile(original) as zo, zipfile.ZipFile(written) as zw:
        a, b = drawing_count(zo), drawing_count(zw)
        print("drawings\t%d\t%d" % (a, b))
        ok &= b >= a
        checked, problems = diagram_problems(zw)
        print("diagrams\t%d" % checked)
        for p in problems:
            print("diagram-problem\t%s" % p)
        ok &= not problems
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())

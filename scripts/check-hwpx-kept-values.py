#!/usr/bin/env python3
"""Independent check that an HWPX package written from another keeps its values.

Usage: check-hwpx-kept-values.py SOURCE.hwpx WRITTEN.hwpx

Both packages are read with the standard library only (zipfile and a
namespace-aware XML parser). Each XML part of the source is paired with the
written part of the same name, and the two element trees are walked together:
children are paired by their local name, by their "id" attribute inside the
header's reference lists, otherwise in document order. An `hp:switch` counts
as its default branch (the form the writer writes where it writes one), or as
its first case when the default holds other elements; an `hp:ctrl` counts as
the elements it holds. Reported, one line each:

  - a part of the source that the written package lacks;
  - an element of the source without its counterpart;
  - an attribute of a source element that the written element lacks or holds
    with another value (numbers compared as numbers);
  - the text of a leaf element (not paragraph text, which check-hwpx-text.py
    compares) that differs.

What the writer recomputes or writes as a fixed value by rule is not a loss
and is not reported: the table KNOWN below lists each such value and why.
Line segments, paragraph ids and the package's own parts (content.hpf,
container.xml, manifest.xml, version.xml, settings.xml, the previews) are
left out.

Exit status 1 when anything was reported.
"""

import math
import sys
import xml.etree.ElementTree as ET
import zipfile

SKIP_PARTS = {
    "Contents/content.hpf",
    "META-INF/container.xml",
    "META-INF/manifest.xml",
    "META-INF/container.rdf",
    "version.xml",
    "settings.xml",
    "mimetype",
}
# Parts the package writer does not carry: document scripts and the edit
# history are not part of the document model.
SKIP_PART_PREFIXES = ("Scripts/", "DocHistory/", "Preview/")

LINE_SHAPES = {"SOLID", "DASH", "DOT", "DASH_DOT", "DASH_DOT_DOT", "LONG_DASH", "CIRCLE",
               "DOUBLE_SLIM", "SLIM_THICK", "THICK_SLIM", "SLIM_THICK_SLIM", "WAVE", "DOUBLE_WAVE"}


def local(tag):
    return tag.rsplit("}", 1)[-1]


def attr_local(name):
    return name.rsplit("}", 1)[-1]


# (element, attribute, test of (source value, written value, parent element
# name)) -> True when the difference is the writer's rule. "MISSING" rules
# get None for the written value.
def _written(value):
    return lambda s, w, parent: w == value


KNOWN_MISSING = {
    # Left to right is the only paragraph direction the model holds.
    ("paraPr", "textDir"): lambda s, w, parent: s == "LTR",
    # The section's tab stop is written as its fixed default, without a unit.
    ("secPr", "tabStopVal"): None,
    ("secPr", "tabStopUnit"): None,
    # A field's begin carries its id, type, name and editable flag; its end
    # names the begin only.
    ("fieldBegin", "zorder"): None,
    ("fieldBegin", "fieldid"): None,
    ("fieldBegin", "dirty"): None,
    ("fieldBegin", "metaTag"): None,
    ("fieldEnd", "fieldid"): None,
    # An equation's size is written without the protect flag (never set).
    ("sz", "protect"): lambda s, w, parent: parent == "equation" and s == "0",
}

KNOWN_CHANGED = {
    # A cell margin past the 16-bit range of the model reads as 0.
    ("cellMargin", "left"): lambda s, w, parent: int(s) > 65535 and w == "0",
    ("cellMargin", "right"): lambda s, w, parent: int(s) > 65535 and w == "0",
    ("cellMargin", "top"): lambda s, w, parent: int(s) > 65535 and w == "0",
    ("cellMargin", "bottom"): lambda s, w, parent: int(s) > 65535 and w == "0",
    # A strikeout shape that is not a line shape ("3D") is no strikeout.
    ("strikeout", "shape"): lambda s, w, parent: s not in LINE_SHAPES and w == "NONE",
    # Section values written as fixed defaults: memo shape, line numbers.
    ("secPr", "memoShapeIDRef"): _written("0"),
    ("lineNumberShape", "restartType"): _written("0"),
    ("lineNumberShape", "countBy"): _written("0"),
    ("lineNumberShape", "distance"): _written("0"),
    ("lineNumberShape", "startNumber"): _written("0"),
    ("visibility", "showLineNumber"): _written("0"),
    ("visibility", "hideFirstPageNum"): _written("0"),
    # A style naming a shape the header does not define names shape 0.
    ("style", "paraPrIDRef"): _written("0"),
    ("style", "charPrIDRef"): _written("0"),
    # A current size of 0 is read as the object's original size.
    ("curSz", "width"): lambda s, w, parent: s == "0",
    ("curSz", "height"): lambda s, w, parent: s == "0",
    # Not held by the model: a table's lock, a header's or footer's id, the
    # layout words of a header, footer and cell sub-list.
    ("tbl", "lock"): _written("0"),
    ("header", "id"): _written("0"),
    ("footer", "id"): _written("0"),
    ("subList", "vertAlign"): lambda s, w, parent: parent in ("header", "footer") and w == "TOP",
    ("subList", "lineWrap"): _written("BREAK"),
    # An OLE object's kind is written as unknown; binary items are named by
    # the writer (the part they name is compared by check-hwpx-package.py).
    ("ole", "objectType"): _written("UNKNOWN"),
    ("ole", "binaryItemIDRef"): None,
    # A group's instance id is its id.
    ("container", "instid"): None,
}

# Elements the model does not hold: picture effects other than the shadow,
# a picture's parameter set, video objects and index marks.
KNOWN_ELEMENTS = {("effects", "glow"), ("effects", "softEdge"), ("effects", "reflection"),
                  ("pic", "parameterset"), ("run", "video"), ("run", "indexmark")}

# Leaf texts compared after dropping carriage returns (the reader keeps the
# CR of a CR LF pair that XML parsing folds).
CR_TEXTS = {"shapeComment"}


def switch_branch(switch):
    """The default branch, or the first case when the default holds other
    elements (a chart's fallback picture, which the writer does not write)."""
    branches = [k for k in switch if isinstance(k.tag, str)]
    case = next((k for k in branches if local(k.tag) == "case"), None)
    default = next((k for k in branches if local(k.tag) == "default"), None)
    if default is None:
        return case if case is not None else switch
    if case is not None:
        names = lambda b: sorted(local(e.tag) for e in b if isinstance(e.tag, str))
        if names(case) != names(default):
            return case
    return default


def children(el):
    for c in el:
        if not isinstance(c.tag, str):
            continue
        name = local(c.tag)
        if name == "switch":
            yield from children(switch_branch(c))
            continue
        if name == "ctrl":
            yield from children(c)
            continue
        yield c


def same_value(a, b):
    if a == b:
        return True
    try:
        x, y = float(a), float(b)
    except ValueError:
        return False
    if math.isnan(x) or math.isnan(y):
        return False
    return abs(x - y) <= 1e-5 * max(1.0, abs(x), abs(y))


def known(table, key, s, w, parent):
    if key not in table:
        return False
    rule = table[key]
    if rule is None:
        return True
    try:
        return bool(rule(s, w, parent))
    except ValueError:
        return False


class Checker:
    def __init__(self):
        self.lines = []

    def report(self, *fields):
        self.lines.append("\t".join(fields))

    def compare(self, part, path, parent, x, y):
        tag = local(x.tag)
        for k, v in x.attrib.items():
            name = attr_local(k)
            if tag == "p" and name == "id":
                continue  # paragraphs are numbered in writing order
            if k not in y.attrib:
                if not known(KNOWN_MISSING, (tag, name), v, None, parent):
                    self.report(part, path, "@" + name, "missing", v[:80])
            elif not same_value(v, y.attrib[k]):
                if not known(KNOWN_CHANGED, (tag, name), v, y.attrib[k], parent):
                    self.report(part, path, "@" + name, "changed", v[:80], y.attrib[k][:80])
        xs, ys = {}, {}
        order = []
        for c in children(x):
            n = local(c.tag)
            if n not in xs:
                order.append(n)
            xs.setdefault(n, []).append(c)
        for c in children(y):
            ys.setdefault(local(c.tag), []).append(c)
        if not xs and tag not in ("t",):
            tx, ty = (x.text or "").strip(), (y.text or "").strip()
            if tag in CR_TEXTS:
                tx, ty = tx.replace("\r", ""), ty.replace("\r", "")
            if tx != ty:
                self.report(part, path, "#text", "changed", tx[:80], ty[:80])
        for n in order:
            if n in ("linesegarray", "t"):
                continue  # recomputed; paragraph text is check-hwpx-text.py's
            la, lb = xs[n], ys.get(n, [])
            p = path + "/" + n
            if "/refList" in path and all("id" in e.attrib for e in la):
                by_id = {e.attrib.get("id"): e for e in lb}
                for e in la:
                    f = by_id.get(e.attrib["id"])
                    if f is None:
                        self.report(part, p, "element", "missing", "id=" + e.attrib["id"])
                    else:
                        self.compare(part, p, tag, e, f)
                continue
            if len(lb) < len(la) and (tag, n) not in KNOWN_ELEMENTS:
                self.report(part, p, "element", "missing", f"{len(la)} in the source, {len(lb)} written")
            for e, f in zip(la, lb):
                self.compare(part, p, tag, e, f)


def linked_items(z):
    """Hrefs of manifest items that the source declares linked, not embedded."""
    try:
        root = ET.fromstring(z.read("Contents/content.hpf"))
    except (KeyError, ET.ParseError):
        return set()
    out = set()
    for el in root.iter():
        if isinstance(el.tag, str) and local(el.tag) == "item" and el.attrib.get("isEmbeded") == "0":
            out.add(el.attrib.get("href", ""))
    return out


def check(source, written):
    c = Checker()
    za, zb = zipfile.ZipFile(source), zipfile.ZipFile(written)
    names_b = set(zb.namelist())
    linked = linked_items(za)
    for name in za.namelist():
        if name.endswith("/") or name in SKIP_PARTS or name.startswith(SKIP_PART_PREFIXES):
            continue
        if name not in names_b:
            if name not in linked:
                c.report(name, "part", "missing")
            continue
        if not name.endswith(".xml") or name.startswith("Chart/"):
            continue
        try:
            a = ET.fromstring(za.read(name))
            b = ET.fromstring(zb.read(name))
        except ET.ParseError as e:
            c.report(name, "xml", str(e))
            continue
        c.compare(name, "/" + local(a.tag), "", a, b)
    return c.lines


def main(argv):
    if len(argv) != 3:
        print(__doc__.strip())
        return 2
    lines = check(argv[1], argv[2])
    for line in lines:
        print(line)
    return 1 if lines else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

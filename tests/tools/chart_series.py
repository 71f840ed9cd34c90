#!/usr/bin/env python3
"""The chart groups of the chart parts of DOCX files, read with xml.etree.

For every part under word/charts/ whose root is a chart space (transitional
or Strict chart namespace), the first plot-area child that is a bar, line,
area, pie, doughnut, scatter or radar group is read. Elements are named by
namespace: the chart namespaces as "c:", the DrawingML main namespaces as
"a:" (so a Strict part reads like a transitional one); only the first child
of a name counts. Writes tab-separated lines:

  PART file part kind grouping gap overlap
  CAT text                       one per category ("" when absent)
  SER name index v1 v2 ...       values, "-" for a gap
  X v1 v2 ...                    scatter groups: the X values of that series

Limits: 256 series, 10,000 points a series, 100,000 a group, 10,000
categories.
"""
import math
import re
import sys
import zipfile
import xml.etree.ElementTree as ET

CHART_NS = {"http://schemas.openxmlformats.org/drawingml/2006/chart", "http://purl.oclc.org/ooxml/drawingml/chart"}
MAIN_NS = {"http://schemas.openxmlformats.org/drawingml/2006/main", "http://purl.oclc.org/ooxml/drawingml/main"}
GROUPS = ["barChart", "lineChart", "areaChart", "pieChart", "doughnutChart", "scatterChart", "radarChart"]
WHITE = "\t\n\v\f\r \x85\xa0\u1680\u2000\u2001\u2002\u2003\u2004\u2005\u2006\u2007\u2008\u2009\u200a" \
        "\u2028\u2029\u202f\u205f\u3000"
DECIMAL = re.compile(r"[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?\Z")


def name(el):
    tag = el.tag
    if not isinstance(tag, str) or not tag.startswith("{"):
        return "?"
    uri, local = tag[1:].split("}", 1)
    if uri in CHART_NS:
        return "c:" + local
    if uri in MAIN_NS:
        return "a:" + local
    return "?"


def child(el, n):
    if el is None:
        return None
    for c in el:
        if name(c) == n:
            return c
    return None


def descendant(el, n):
    for d in el.iter():
        if d is not el and name(d) == n:
            return d
    return None


def direct_text(el):
    out = el.text or ""
    for c in el:
        out += c.tail or ""
    return out


def val(el):
    return None if el is None else el.get("val")


def xml_int(text):
    t = text.strip(WHITE)
    if not t or len(t) > 40:
        return None
    if re.fullmatch(r"[+-]?\d+", t):
        return int(t)
    if DECIMAL.match(t):
        v = float(t)
        return math.floor(v + 0.5) if v >= 0 else -math.floor(-v + 0.5)
    return None


def number(text):
    t = text.strip(WHITE)
    if not DECIMAL.match(t):
        return None
    v = float(t)
    return v if math.isfinite(v) else None


def points(cache, limit):
    count = 0
    pc = child(cache, "c:ptCount")
    if pc is not None and pc.get("val") is not None:
        k = xml_int(pc.get("val"))
        if k is not None and k > 0:
            count = min(k, limit)
    out = [None] * count
    for pt in cache:
        if name(pt) != "c:pt" or pt.get("idx") is None:
            continue
        i = xml_int(pt.get("idx"))
        if i is None or i < 0 or i >= limit:
            continue
        if i >= len(out):
            out.extend([None] * (i + 1 - len(out)))
        v = child(pt, "c:v")
        out[i] = None if v is None else direct_text(v)
    return out


def numbers(el, limit):
    if el is None:
        return []
    cache = descendant(el, "c:numCache")
    if cache is None:
        cache = descendant(el, "c:numLit")
    if cache is None:
        return []
    return [None if p is None else number(p) for p in points(cache, limit)]


def clamp_int(text, lo, hi, default):
    k = None if text is None else xml_int(text)
    return default if k is None else max(lo, min(hi, k))


def fmt(v):
    return "-" if v is None else repr(v)


def read_part(out, file, part, root):
    plot = child(child(root, "c:chart"), "c:plotArea")
    if plot is None:
        return
    group = None
    for g in plot:
        if name(g)[2:] in GROUPS and name(g).startswith("c:"):
            group = g
            break
    if group is None:
        return
    kind = name(group)[2:]
    scatter = kind == "scatterChart"
    grouping = 0
    if kind in ("barChart", "lineChart", "areaChart"):
        g = val(child(group, "c:grouping"))
        grouping = 2 if g == "percentStacked" else 1 if g == "stacked" else 0
    gap = clamp_int(val(child(group, "c:gapWidth")), 0, 500, 150)
    overlap = clamp_int(val(child(group, "c:overlap")), -100, 100, 100 if grouping else 0)
    out.append("\t".join(["PART", file, part, kind, str(grouping), str(gap), str(overlap)]))
    for ser in group:
        if name(ser) != "c:ser":
            continue
        cat = child(ser, "c:cat")
        if cat is None:
            continue
        for n in ("c:strCache", "c:numCache", "c:strLit", "c:numLit"):
            cache = descendant(cat, n)
            if cache is not None:
                for p in points(cache, 10000):
                    out.append("CAT\t" + ("" if p is None else p))
                break
        break
    budget = 100000
    count = 0
    for ser in group:
        if name(ser) != "c:ser" or count >= 256:
            continue
        limit = min(budget, 10000)
        tx = child(ser, "c:tx")
        v = None if tx is None else descendant(tx, "c:v")
        nm = "" if v is None else direct_text(v).strip(WHITE)[:200]
        idx = val(child(ser, "c:idx"))
        index = int(idx) if idx is not None and re.fullmatch(r"\+?\d+", idx) and int(idx) < 2 ** 32 else count
        values = numbers(child(ser, "c:yVal" if scatter else "c:val"), limit)
        xs = []
        if scatter:
            xs = numbers(child(ser, "c:xVal"), limit)
            if not any(x is not None for x in xs):
                xs = [float(i + 1) for i in range(len(values))]
        out.append("\t".join(["SER", nm, str(index)] + [fmt(x) for x in values]))
        if scatter:
            out.append("\t".join(["X"] + [fmt(x) for x in xs]))
        budget -= min(budget, max(len(values), len(xs)))
        count += 1


def main():
    out = []
    for path in sys.argv[1:]:
        file = path.rsplit("/", 1)[-1]
        with zipfile.ZipFile(path) as z:
            for part in sorted(z.namelist()):
                if not part.startswith("word/charts/") or not part.endswith(".xml") or "/_rels/" in part:
                    continue
                try:
                    root = ET.fromstring(z.read(part))
                except ET.ParseError:
                    continue
                if name(root) == "c:chartSpace":
                    read_part(out, file, part, root)
    sys.stdout.write("".join(line + "\n" for line in out))


if __name__ == "__main__":
    main()

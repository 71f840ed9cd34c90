#!/usr/bin/env python3
"""Independent reading of the chart parts inside packages, for the corpus test.

Usage: chart_probe.py PACKAGE...

Every ZIP entry named chart<N>.xml or chartEx<N>.xml in a folder named
"charts" or "Chart" is read with ElementTree, as a tree and by namespace-free
local names: the series (`ser` elements) in document order with the name
(first `v` under the series' own `tx`), the value points (`pt` under the
series' `val` or `yVal`: index and number, kept when finite) and the value
count (`ptCount` there), the categories of the first series, and the chart
title: its rich-text runs joined, else the first cached text of its cell
reference, else the automatic title (a title element without text: the name
of a lone named series, else "Chart Title"; no title element: the name of a
lone named series while autoTitleDeleted is given as false). Prints one JSON
object.
"""
import json
import math
import re
import sys
import xml.etree.ElementTree as ET
import zipfile

PART = re.compile(r"(^|/)(charts|Chart)/chart(Ex)?\d+\.xml$")


def local(tag):
    return tag.rsplit("}", 1)[-1]


def children(elem, name):
    return [c for c in elem if local(c.tag) == name]


def descendants(elem, name):
    return [d for d in elem.iter() if local(d.tag) == name]


def point_texts(container):
    """(index, text) of every pt/v below an element."""
    out = []
    for pt in descendants(container, "pt"):
        v = children(pt, "v")
        if v:
            out.append((int(pt.get("idx", "0")), v[0].text or ""))
    return out


def number(text):
    try:
        v = float(text.strip())
    except ValueError:
        return None
    return v if math.isfinite(v) else None


def read_part(data):
    root = ET.fromstring(data)
    series = []
    categories = None
    for ser in descendants(root, "ser"):
        name = ""
        for tx in children(ser, "tx"):
            vs = descendants(tx, "v")
            if vs:
                name = vs[0].text or ""
                break
        values = {}
        count = None
        for val in children(ser, "val") + children(ser, "yVal"):
            for i, text in point_texts(val):
                v = number(text)
                if v is not None:
                    values[str(i)] = v
            counts = descendants(val, "ptCount")
            if counts:
                count = int(counts[0].get("val", "0"))
        series.append({"name": name, "values": values, "count": count})
        if categories is None:
            categories = {}
            for cat in children(ser, "cat"):
                for i, text in point_texts(cat):
                    categories[str(i)] = text
    title = None
    for chart in children(root, "chart"):
        titles = children(chart, "title")
        for t in titles:
            runs = [e.text or "" for e in descendants(t, "t")]
            if "".join(runs):
                title = "".join(runs)
            elif title is None:
                for tx in children(t, "tx"):
                    vs = descendants(tx, "v")
                    if vs and vs[0].text:
                        title = vs[0].text
        if title is None and series:
            lone = series[0]["name"] if len(series) == 1 and series[0]["name"] else None
            flags = children(chart, "autoTitleDeleted")
            kept = bool(flags) and flags[0].get("val", "true").strip() in ("0", "false")
            if titles:
                title = lone or "Chart Title"
            elif lone and kept:
                title = lone
    return {"series": series, "categories": categories or {}, "title": title}


def main():
    parts = []
    for path in sys.argv[1:]:
        try:
            z = zipfile.ZipFile(path)
        except zipfile.BadZipFile:
            continue
        for name in z.namelist():
            if PART.search(name):
                entry = {"package": path, "part": name}
                entry.update(read_part(z.read(name)))
                parts.append(entry)
    json.dump({"parts": parts}, sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    main()

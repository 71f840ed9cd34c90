#!/usr/bin/env python3
"""Based-on chains of every style of every word/styles.xml in a DOCX folder.

The same rule as the style sheet, written independently over xml.etree:
styles are added in document order, a later style with a taken id replacing
the earlier one in place; a chain follows w:basedOn from the style up,
stopping at a cycle, a missing parent or 32 styles, and is printed root
first.

Output, one line per style in sheet order:
file <TAB> id <TAB> chain ids joined by U+001F
"""
import sys
import zipfile
import xml.etree.ElementTree as ET
from pathlib import Path


def local(name):
    return name.rsplit('}', 1)[-1]


def attr(element, name):
    for key, value in element.attrib.items():
        if '}' in key and local(key) == name:
            return value
    return element.attrib.get(name)


def read_styles(data):
    root = ET.fromstring(data)
    order, by_id = [], {}
    for style in root:
        if local(style.tag) != 'style':
            continue
        sid = attr(style, 'styleId') or ''
        based = None
        for child in style:
            if local(child.tag) == 'basedOn':
                based = attr(child, 'val')
                break
        record = (sid, based)
        if sid in by_id:
            order[by_id[sid]] = record
        else:
            by_id[sid] = len(order)
            order.append(record)
    return order, by_id


def chain(order, by_id, sid):
    out = []
    index = by_id.get(sid)
    while index is not None:
        current = order[index]
        if any(current[0] == seen[0] for seen in out):
            break
        out.append(current)
        if current[1] is None or len(out) >= 32:
            break
        index = by_id.get(current[1])
    return [s[0] for s in reversed(out)]


def main():
    folder = Path(sys.argv[1])
    for path in sorted(folder.glob('*.docx')):
        with zipfile.ZipFile(path) as z:
            if 'word/styles.xml' not in z.namelist():
                continue
            order, by_id = read_styles(z.read('word/styles.xml'))
        for sid, _ in order:
            print(f"{path.stem}\t{sid}\t{chr(0x1f).join(chain(order, by_id, sid))}")


if __name__ == '__main__':
    main()

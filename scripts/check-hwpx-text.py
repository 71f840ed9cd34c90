#!/usr/bin/env python3
"""Independent comparison of the text of two HWPX packages (zipfile + xml.etree only).

Usage: check-hwpx-text.py ORIGINAL.hwpx REWRITTEN.hwpx

The text of each section part (Contents/section<N>.xml, by number) is every
hp:t element's content in document order, with hp:nbSpace as U+00A0,
hp:fwSpace as U+2007, hp:lineBreak and hp:columnBreak as a line feed and
hp:tab as a tab; other elements inside hp:t add only their tails. The two
packages must have the same section parts with the same texts. Prints one
line per difference; exit status 1 when there is any.
"""

import re
import sys
import zipfile
import xml.etree.ElementTree as ET

HP = "{http://www.hancom.co.kr/hwpml/2011/paragraph}"
INLINE = {
    HP + "nbSpace": "\u00a0",
    HP + "fwSpace": "\u2007",
    HP + "lineBreak": "\n",
    HP + "columnBreak": "\n",
    HP + "tab": "\t",
}
SECTION = re.compile(r"^Contents/section(\d+)\.xml$")


def t_text(t):
    out = [t.text or ""]
    for child in t:
        out.append(INLINE.get(child.tag, ""))
        out.append(child.tail or "")
    return "".join(out)


def section_texts(path):
    with zipfile.ZipFile(path) as z:
        names = sorted((int(m.group(1)), n) for n in z.namelist() if (m := SECTION.match(n)))
        texts = {}
        for number, name in names:
            root = ET.fromstring(z.read(name))
            texts[number] = "".join(t_text(t) for t in root.iter(HP + "t"))
        return texts


def first_difference(a, b):
    i = 0
    while i < len(a) and i < len(b) and a[i] == b[i]:
        i += 1
    return i


def main(argv):
    if len(argv) != 3:
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    original, rewritten = section_texts(argv[1]), section_texts(argv[2])
    problems = []
    if sorted(original) != sorted(rewritten):
        problems.append(f"sections: {sorted(original)} != {sorted(rewritten)}")
    for n in sorted(set(original) & set(rewritten)):
        a, b = original[n], rewritten[n]
        if a != b:
            i = first_difference(a, b)
            problems.append(f"section{n}: text differs at {i}: {a[i:i + 40]!r} != {b[i:i + 40]!r}")
    for p in problems:
        print(f"{argv[2]}: {p}")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

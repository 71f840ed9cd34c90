#!/usr/bin/env python3
"""Direct formatting of the body paragraphs and their runs, as python-docx reads it.

For every DOCX file of a folder that python-docx opens: the top-level body
paragraphs in order with their space before and after, left, right and
first-line indent and alignment, and the direct runs of each with bold,
italic, size and ASCII font. Lengths in points; "-" where python-docx gives
nothing, "?" where it cannot read the value.

Output lines, tab-separated:
file P paragraph space_before space_after left right first_line alignment
file R paragraph run bold italic size font
file SKIP reason
"""
import sys
from pathlib import Path

import docx
from docx.enum.text import WD_PARAGRAPH_ALIGNMENT as A

ALIGN = {A.LEFT: 'left', A.CENTER: 'center', A.RIGHT: 'right', A.JUSTIFY: 'justify',
         A.JUSTIFY_MED: 'justify', A.JUSTIFY_HI: 'justify', A.JUSTIFY_LOW: 'justify',
         A.DISTRIBUTE: 'distribute', A.THAI_JUSTIFY: 'distribute'}


def value(get, convert=lambda v: v):
    try:
        v = get()
    except Exception:  # python-docx raises on values it cannot parse
        return '?'
    if v is None:
        return '-'
    return convert(v)


def pt(length):
    return f"{length.pt:.4f}"


def flag(v):
    return '1' if v else '0'


def main():
    for path in sorted(Path(sys.argv[1]).glob('*.docx')):
        try:
            document = docx.Document(str(path))
            paragraphs = document.paragraphs
        except Exception as e:  # not every package is one python-docx opens
            print(f"{path.stem}\tSKIP\t{type(e).__name__}")
            continue
        for i, p in enumerate(paragraphs):
            f = p.paragraph_format
            fields = [value(lambda: f.space_before, pt), value(lambda: f.space_after, pt),
                      value(lambda: f.left_indent, pt), value(lambda: f.right_indent, pt),
                      value(lambda: f.first_line_indent, pt),
                      value(lambda: p.alignment, lambda a: ALIGN.get(a, str(a)))]
            print('\t'.join([path.stem, 'P', str(i)] + fields))
            for j, r in enumerate(p.runs):
                fields = [value(lambda: r.bold, flag), value(lambda: r.italic, flag),
                          value(lambda: r.font.size, pt), value(lambda: r.font.name)]
                print('\t'.join([path.stem, 'R', str(i), str(j)] + fields))


if __name__ == '__main__':
    main()

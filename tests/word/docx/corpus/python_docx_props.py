#!/usr/bin/env python3
"""Direct formatting and page setup of DOCX files, as python-docx reads them.

    python_docx_props.py paragraphs|sections FOLDER

For every DOCX file of the folder that python-docx opens:
- paragraphs: the top-level body paragraphs in order with their space before
  and after, left, right and first-line indent and alignment, and the direct
  runs of each with bold, italic, size and ASCII font;
- sections: the sections in order with page width and height, orientation,
  the four margins, header and footer distances, gutter and start type.
Lengths in points; "-" where python-docx gives nothing, "?" where it cannot
read the value.

Output lines, tab-separated:
file P paragraph space_before space_after left right first_line alignment
file R paragraph run bold italic size font
file S section width height orientation top bottom left right header footer gutter start
file SKIP reason
"""
import sys
from pathlib import Path

import docx
from docx.enum.section import WD_ORIENT, WD_SECTION
from docx.enum.text import WD_PARAGRAPH_ALIGNMENT as A

ALIGN = {A.LEFT: 'left', A.CENTER: 'center', A.RIGHT: 'right', A.JUSTIFY: 'justify',
         A.JUSTIFY_MED: 'justify', A.JUSTIFY_HI: 'justify', A.JUSTIFY_LOW: 'justify',
         A.DISTRIBUTE: 'distribute', A.THAI_JUSTIFY: 'distribute'}
ORIENT = {WD_ORIENT.PORTRAIT: 'portrait', WD_ORIENT.LANDSCAPE: 'landscape'}
START = {WD_SECTION.NEW_PAGE: 'nextPage', WD_SECTION.CONTINUOUS: 'continuous', WD_SECTION.EVEN_PAGE: 'evenPage',
         WD_SECTION.ODD_PAGE: 'oddPage', WD_SECTION.NEW_COLUMN: 'nextColumn'}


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


def paragraphs(stem, document):
    for i, p in enumerate(document.paragraphs):
        f = p.paragraph_format
        fields = [value(lambda: f.space_before, pt), value(lambda: f.space_after, pt),
                  value(lambda: f.left_indent, pt), value(lambda: f.right_indent, pt),
                  value(lambda: f.first_line_indent, pt),
                  value(lambda: p.alignment, lambda a: ALIGN.get(a, str(a)))]
        print('\t'.join([stem, 'P', str(i)] + fields))
        for j, r in enumerate(p.runs):
            fields = [value(lambda: r.bold, flag), value(lambda: r.italic, flag),
                      value(lambda: r.font.size, pt), value(lambda: r.font.name)]
            print('\t'.join([stem, 'R', str(i), str(j)] + fields))


def sections(stem, document):
    for i, s in enumerate(document.sections):
        fields = [value(lambda: s.page_width, pt), value(lambda: s.page_height, pt),
                  value(lambda: s.orientation, lambda o: ORIENT.get(o, str(o))),
                  value(lambda: s.top_margin, pt), value(lambda: s.bottom_margin, pt),
                  value(lambda: s.left_margin, pt), value(lambda: s.right_margin, pt),
                  value(lambda: s.header_distance, pt), value(lambda: s.footer_distance, pt),
                  value(lambda: s.gutter, pt), value(lambda: s.start_type, lambda t: START.get(t, str(t)))]
        print('\t'.join([stem, 'S', str(i)] + fields))


def main():
    report = {'paragraphs': paragraphs, 'sections': sections}[sys.argv[1]]
    for path in sorted(Path(sys.argv[2]).glob('*.docx')):
        try:
            document = docx.Document(str(path))
            document.paragraphs, document.sections
        except Exception as e:  # not every package is one python-docx opens
            print(f"{path.stem}\tSKIP\t{type(e).__name__}")
            continue
        report(path.stem, document)


if __name__ == '__main__':
    main()

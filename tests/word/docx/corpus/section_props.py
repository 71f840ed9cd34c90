#!/usr/bin/env python3
"""Page setup of every section, as python-docx reads it.

For every DOCX file of a folder that python-docx opens, its sections in
order with page width and height, orientation, the four margins, header and
footer distances, gutter and start type. Lengths in points; "-" where
python-docx gives nothing, "?" where it cannot read the value.

Output lines, tab-separated:
file S section width height orientation top bottom left right header footer gutter start
file SKIP reason
"""
import sys
from pathlib import Path

import docx
from docx.enum.section import WD_ORIENT, WD_SECTION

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


def main():
    for path in sorted(Path(sys.argv[1]).glob('*.docx')):
        try:
            sections = list(docx.Document(str(path)).sections)
        except Exception as e:  # not every package is one python-docx opens
            print(f"{path.stem}\tSKIP\t{type(e).__name__}")
            continue
        for i, s in enumerate(sections):
            fields = [value(lambda: s.page_width, pt), value(lambda: s.page_height, pt),
                      value(lambda: s.orientation, lambda o: ORIENT.get(o, str(o))),
                      value(lambda: s.top_margin, pt), value(lambda: s.bottom_margin, pt),
                      value(lambda: s.left_margin, pt), value(lambda: s.right_margin, pt),
                      value(lambda: s.header_distance, pt), value(lambda: s.footer_distance, pt),
                      value(lambda: s.gutter, pt), value(lambda: s.start_type, lambda t: START.get(t, str(t)))]
            print('\t'.join([path.stem, 'S', str(i)] + fields))


if __name__ == '__main__':
    main()

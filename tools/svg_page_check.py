#!/usr/bin/python3
"""Looks over page SVGs that `drel export-svg` drew for what a reader sees as plainly wrong.

    svg_page_check.py DIR [--kinds K,K...]

DIR holds one folder per document with its page SVGs (DOC/DOC_001.svg ..., or DOC/DOC.svg), as
`drel export-svg FILE -o DIR/DOC` writes them. Prints one line per finding, tab-separated:

    DOC  PAGE  KIND  detail

and a count of documents per kind on stderr. Kinds:
  - empty: a page with no text, picture or drawing at all;
  - offpaper: glyphs drawn outside the paper;
  - clipped-body, clipped-cell: glyphs their body or cell clip cuts off (text past the body's
    edge or out of its cell);
  - squeeze: glyphs of one line that stand on top of each other (two or more pairs a line; a
    text drawn twice at the same place does not count);
  - overlap: two text lines on different baselines whose glyphs collide over a good part of
    their height (a glyph drawn again a little off, as a shadow or an outline, does not count).
Glyph boxes are estimated from the font size (CJK and Hangul one em, Latin about half), so a
finding is a place to look, not a verdict: compare with the file's own layout (its stored line
segments, its page-1 thumbnail) before calling it ours.
"""
import glob
import os
import re
import sys
import xml.etree.ElementTree as ET

NS = '{http://www.w3.org/2000/svg}'
NUM = r'-?[0-9.]+(?:e-?[0-9]+)?'
NARROW = set(" .,:;'`!|il()[]{}-\"Ijft/\\")
OVERLAP = 0.35  # share of the lower line's height two lines must cover of each other


def wide(ch):
    o = ord(ch)
    return (0x1100 <= o <= 0x11FF or 0x2E80 <= o <= 0x9FFF or 0xAC00 <= o <= 0xD7AF or
            0xF900 <= o <= 0xFAFF or 0xFF00 <= o <= 0xFF60 or 0x3130 <= o <= 0x318F)


def advance(ch, size):
    if wide(ch):
        return size
    return (0.3 if ch in NARROW else 0.55) * size


def parse_transform(t):
    tx = ty = 0.0
    sx = sy = 1.0
    other = False
    for name, args in re.findall(r'(\w+)\(([^)]*)\)', t or ''):
        a = [float(v) for v in re.findall(NUM, args)]
        if name == 'translate':
            tx += a[0] * sx
            ty += (a[1] if len(a) > 1 else 0) * sy
        elif name == 'scale':
            sx *= a[0]
            sy *= a[1] if len(a) > 1 else a[0]
        else:
            other = True
    return tx, ty, sx, sy, other


class Glyph:
    __slots__ = ('s', 'x', 'y', 'size', 'sx', 'sy', 'clip', 'turned', 'anchored')

    def adv(self):
        return advance(self.s[-1], self.size * self.sx)


def load(path):
    """Paper size, glyphs (with their clip and whether a transform turns them) and ink count."""
    try:
        root = ET.parse(path).getroot()
    except ET.ParseError:
        return None
    width = float(root.get('width', 0) or 0)
    height = float(root.get('height', 0) or 0)
    clips = {}
    for cp in root.iter(NS + 'clipPath'):
        r = cp.find(NS + 'rect')
        if r is not None:
            x, y = float(r.get('x')), float(r.get('y'))
            clips[cp.get('id')] = (x, y, x + float(r.get('width')), y + float(r.get('height')))
    glyphs = []
    ink = [0]

    def walk(el, clip, turned):
        for c in el:
            tag = c.tag[len(NS):] if c.tag.startswith(NS) else c.tag
            if tag in ('defs', 'clipPath') or c.get('id') == 'debug-overlay':
                continue
            here = clip
            m = re.match(r'url\(#([^)]+)\)', c.get('clip-path') or '')
            if m and m.group(1) in clips:
                here = (m.group(1), clips[m.group(1)])
            inner = turned or (tag == 'g' and bool(c.get('transform')))
            if tag == 'text':
                s = ''.join(c.itertext())
                if not s:
                    continue
                g = Glyph()
                g.s = s
                g.size = float(c.get('font-size', '0') or 0)
                if c.get('transform'):
                    tx, ty, g.sx, g.sy, other = parse_transform(c.get('transform'))
                    g.x = tx + float(c.get('x', 0)) * g.sx
                    g.y = ty + float(c.get('y', 0)) * g.sy
                else:
                    g.x, g.y = float(c.get('x', 0) or 0), float(c.get('y', 0) or 0)
                    g.sx = g.sy = 1.0
                    other = False
                g.clip = here
                g.turned = inner or other
                g.anchored = bool(c.get('text-anchor'))
                glyphs.append(g)
                if s.strip():
                    ink[0] += 1
            elif tag in ('image', 'path', 'line', 'ellipse', 'circle', 'polygon', 'polyline'):
                ink[0] += 1
            elif tag == 'rect' and not (c.get('x') == '0' and c.get('y') == '0'):
                ink[0] += 1
            walk(c, here, inner)

    walk(root, None, False)
    return width, height, glyphs, ink[0]


def lines_of(glyphs):
    """Glyphs on one baseline under one clip, in runs no more than 3 em apart."""
    by = {}
    for g in glyphs:
        if not g.turned and not g.anchored:
            by.setdefault((round(g.y, 1), g.clip[0] if g.clip else None), []).append(g)
    out = []
    for gs in by.values():
        gs.sort(key=lambda g: g.x)
        cur = [gs[0]]
        for g in gs[1:]:
            p = cur[-1]
            if g.x - (p.x + p.adv()) > 3 * max(p.size, g.size):
                out.append(cur)
                cur = [g]
            else:
                cur.append(g)
        out.append(cur)
    lines = []
    for gs in out:
        ink = [g for g in gs if g.s.strip()]
        if not ink:
            continue
        size = max(g.size * g.sy for g in ink)
        y = gs[0].y
        lines.append({'x0': min(g.x for g in ink), 'x1': max(g.x + g.adv() for g in ink), 'y': y,
                      'top': y - 0.8 * size, 'bot': y + 0.2 * size, 'size': size, 'glyphs': ink,
                      'text': ''.join(g.s for g in gs), 'clip': gs[0].clip})
    return lines


def check_page(path):
    loaded = load(path)
    if loaded is None:
        return [('unreadable', '')]
    width, height, glyphs, ink = loaded
    found = []
    if ink == 0:
        found.append(('empty', ''))
    drawn = [g for g in glyphs if g.s.strip() and not g.turned]
    off = [g for g in drawn if g.x < -1 or g.x > width + 1 or g.y < 0 or g.y - 0.8 * g.size > height]
    if off:
        found.append(('offpaper', '%d glyphs e.g. %r at (%.0f,%.0f)' % (
            len(off), ''.join(g.s for g in off[:12]), off[0].x, off[0].y)))
    cut = {}
    for g in drawn:
        if not g.clip:
            continue
        cx0, cy0, cx1, cy1 = g.clip[1]
        top, bot, a = g.y - 0.75 * g.size * g.sy, g.y, g.adv()
        if min(bot, cy1) - max(top, cy0) < 0.5 * (bot - top) or min(g.x + a, cx1) - max(g.x, cx0) < 0.3 * a:
            cut.setdefault(g.clip[0].split('-')[0], []).append(g)
    for kind, gs in sorted(cut.items()):
        found.append(('clipped-' + kind, '%d glyphs e.g. %r at (%.0f,%.0f) clip %s' % (
            len(gs), ''.join(g.s for g in gs[:16]), gs[0].x, gs[0].y, ','.join('%.0f' % v for v in gs[0].clip[1]))))
    lines = lines_of(glyphs)
    for line in lines:
        gs = line['glyphs']
        pairs = []
        for a, b in zip(gs, gs[1:]):
            if len(a.s) != 1:
                continue
            step = b.x - a.x
            need = advance(a.s, a.size * a.sx)
            if step <= 0.05 * need:
                continue  # the same text drawn again at the same place
            if (wide(a.s) and step < 0.55 * need) or (not wide(a.s) and a.s not in NARROW and step < 0.25 * need):
                pairs.append((a.s + b.s, step, need))
        if len(pairs) >= 2:
            found.append(('squeeze', '%d pairs in %r at y=%.0f e.g. %r step %.1f of %.1f' % (
                len(pairs), line['text'][:30], line['y'], pairs[0][0], pairs[0][1], pairs[0][2])))
    lines.sort(key=lambda L: L['y'])
    shown = total = 0
    for i, A in enumerate(lines):
        for B in lines[i + 1:]:
            if B['top'] > A['bot']:
                break
            if abs(B['y'] - A['y']) < 0.5 and A['clip'] == B['clip']:
                continue
            across = min(A['x1'], B['x1']) - max(A['x0'], B['x0'])
            down = min(A['bot'], B['bot']) - max(A['top'], B['top'])
            if across <= 0.5 * min(A['size'], B['size']) or down < OVERLAP * min(A['bot'] - A['top'], B['bot'] - B['top']):
                continue
            if A['text'].strip() == B['text'].strip():
                continue
            hits = 0
            for ga in A['glyphs']:
                for gb in B['glyphs']:
                    if ga.s == gb.s and abs(ga.x - gb.x) < 0.3 * ga.size:
                        continue
                    if min(ga.x + ga.adv(), gb.x + gb.adv()) - max(ga.x, gb.x) > 0.3 * min(ga.size, gb.size):
                        hits += 1
                        break
            if hits < 2:
                continue
            total += 1
            if shown < 6:
                shown += 1
                found.append(('overlap', '%r y=%.1f  X  %r y=%.1f  (%d glyphs)' % (
                    A['text'][:24], A['y'], B['text'][:24], B['y'], hits)))
    if total > shown:
        found.append(('overlap', '%d overlapping pairs of lines in all' % total))
    return found


def main(argv):
    if len(argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    kinds = None
    if '--kinds' in argv:
        kinds = set(argv[argv.index('--kinds') + 1].split(','))
    docs = {}
    for d in sorted(glob.glob(os.path.join(argv[1], '*'))):
        if not os.path.isdir(d):
            continue
        doc = os.path.basename(d)
        for p in sorted(glob.glob(os.path.join(d, '*.svg'))):
            m = re.search(r'_(\d+)\.svg$', p)
            page = int(m.group(1)) if m else 1
            for kind, detail in check_page(p):
                if kinds and kind not in kinds and kind.split('-')[0] not in kinds:
                    continue
                print('%s\t%d\t%s\t%s' % (doc, page, kind, detail))
                docs.setdefault(kind, set()).add(doc)
    for kind, names in sorted(docs.items()):
        print('# %-14s %3d documents' % (kind, len(names)), file=sys.stderr)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))

#!/usr/bin/python3
"""Builds src/renderer/font_metrics_table.cpp, the built-in advance tables.

Every family record is read from a real font file installed from Debian
packages (see scripts/setup). Three kinds of source are used, and each record
below says which one it is:

  own         the family itself (NanumGothic, D2Coding, DejaVu, Gentium, ...)
  compatible  a metric-compatible design (Liberation for Arial / Times New
              Roman / Courier New, Carlito for Calibri, Caladea for Cambria,
              the URW base-35 fonts for Palatino, Century Schoolbook, ...)
  nearest     the nearest free design of the same kind (Korean serif or sans),
              rescaled to the family's units per em, with the few values that
              are known for the family set exactly (for example the Hangul
              syllable advance of HCR Batang)
  fitted      a face with no free font file to read (an HFT face, or a
              system face such as Malgun Gothic): the nearest free design,
              with the widths that tools/fit_face_widths.py fitted from the
              stored lines of documents set in the face (tools/face_widths/)
              set on top

Families for which there is no honest source are left out; measurement then
falls back to its em rule.

Run from the repository root:  tools/gen_font_metrics.py [--check]
Needs python3-fonttools.
"""

import sys
import unicodedata
from pathlib import Path

from fontTools.ttLib import TTFont

ROOT = Path(__file__).resolve().parent.parent
OUT = ROOT / "src" / "renderer" / "font_metrics_table.cpp"

TT = "/usr/share/fonts/truetype"
OT = "/usr/share/fonts/opentype"

BLOCKS = [
    (0x0020, 0x007E),
    (0x00A0, 0x00FF),
    (0x2000, 0x206F),
    (0x2200, 0x22FF),
    (0x3000, 0x303F),
    (0x3130, 0x318F),
    (0xFF00, 0xFF5E),
]

# The symbol blocks of the Korean national character set (Greek, Cyrillic,
# letterlike symbols, number forms, arrows, technical symbols, box drawing,
# shades, geometric shapes, dingbats, enclosed CJK letters and the CJK unit
# squares). The legacy Korean faces that documents name but nobody has
# installed set these at their own advances, mostly a full em (the stored
# lines of documents set in Gulim hold their circles and squares at a full
# em): the stand-in designs carry the same repertoire, so their records take
# these blocks too instead of leaving the symbols to half an em. The circled
# numbers (U+2460-U+24FF) are left out: at the stand-ins' full em the stored
# lines of two of three documents set in Gulim break worse than at half an
# em, so those faces do not set them at the stand-ins' width (Gulim's own,
# a little under an em, are fitted from those lines).
SYMBOL_BLOCKS = [
    (0x0391, 0x03C9),
    (0x0401, 0x0451),
    (0x2100, 0x218F),
    (0x2190, 0x21FF),
    (0x2300, 0x23FF),
    (0x2500, 0x257F),
    (0x2580, 0x259F),
    (0x25A0, 0x25FF),
    (0x2600, 0x26FF),
    (0x3200, 0x32FF),
    (0x3300, 0x33FF),
]


def national_set_punctuation(cp):
    """Whether a code point is one of the CJK symbols and punctuation of the
    Korean national character set (KS X 1001): the ideographic space, comma
    and full stop, the ditto mark, the angle, corner, lenticular and tortoise
    shell brackets and the geta mark, all double-width cells there."""
    if not 0x3000 <= cp <= 0x303F:
        return False
    try:
        return len(chr(cp).encode("euc_kr")) == 2
    except UnicodeEncodeError:
        return False


# Records that stand in for legacy Korean faces (a nearest design or a fitted
# HFT face) and take the symbol blocks from their stand-in.
LEGACY_STANDINS = {
    "Batang", "Gulim", "Dotum", "Gungsuh", "BatangChe", "DotumChe", "GulimChe", "GungsuhChe",
    "HYGothic-Extra", "HYGothic-Medium", "HYGraphic-Medium", "HYGungSo-Bold", "HYHeadLine-Medium",
    "HYMyeongJo-Extra", "HYPost-Light", "HYPost-Medium", "HYSinMyeongJo-Medium", "Hanyang Sinmyeongjo",
    "HYgprM", "HYgsrB", "HYgtrE", "HYmjrE",
}


def four(base, regular, bold=None, italic=None, bold_italic=None, index=-1):
    """Variant list (bold, italic, path, face index) from file names."""
    out = [(0, 0, f"{base}/{regular}", index)]
    if bold:
        out.append((1, 0, f"{base}/{bold}", index))
    if italic:
        out.append((0, 1, f"{base}/{italic}", index))
    if bold_italic:
        out.append((1, 1, f"{base}/{bold_italic}", index))
    return out


NOTO_SANS = [(0, 0, f"{OT}/noto/NotoSansCJK-Regular.ttc", 1),
             (1, 0, f"{OT}/noto/NotoSansCJK-Bold.ttc", 1)]
NOTO_SERIF = [(0, 0, f"{OT}/noto/NotoSerifCJK-Regular.ttc", 1),
              (1, 0, f"{OT}/noto/NotoSerifCJK-Bold.ttc", 1)]
NANUM_GOTHIC = four(f"{TT}/nanum", "NanumGothic.ttf", "NanumGothicBold.ttf")
NANUM_MYEONGJO = four(f"{TT}/nanum", "NanumMyeongjo.ttf", "NanumMyeongjoBold.ttf")
LIB_SANS = four(f"{TT}/liberation2", "LiberationSans-Regular.ttf", "LiberationSans-Bold.ttf",
                "LiberationSans-Italic.ttf", "LiberationSans-BoldItalic.ttf")
LIB_SERIF = four(f"{TT}/liberation2", "LiberationSerif-Regular.ttf", "LiberationSerif-Bold.ttf",
                 "LiberationSerif-Italic.ttf", "LiberationSerif-BoldItalic.ttf")
LIB_MONO = four(f"{TT}/liberation2", "LiberationMono-Regular.ttf", "LiberationMono-Bold.ttf",
                "LiberationMono-Italic.ttf", "LiberationMono-BoldItalic.ttf")
CARLITO = four(f"{TT}/crosextra", "Carlito-Regular.ttf", "Carlito-Bold.ttf",
               "Carlito-Italic.ttf", "Carlito-BoldItalic.ttf")
CALADEA = four(f"{TT}/crosextra", "Caladea-Regular.ttf", "Caladea-Bold.ttf",
               "Caladea-Italic.ttf", "Caladea-BoldItalic.ttf")
URW = f"{OT}/urw-base35"
P052 = four(URW, "P052-Roman.otf", "P052-Bold.otf", "P052-Italic.otf", "P052-BoldItalic.otf")
C059 = four(URW, "C059-Roman.otf", "C059-Bold.otf", "C059-Italic.otf", "C059-BdIta.otf")
BOOKMAN = four(URW, "URWBookman-Light.otf", "URWBookman-Demi.otf", "URWBookman-LightItalic.otf",
               "URWBookman-DemiItalic.otf")
GOTHIC = four(URW, "URWGothic-Book.otf", "URWGothic-Demi.otf", "URWGothic-BookOblique.otf",
              "URWGothic-DemiOblique.otf")
SANS_NARROW = four(URW, "NimbusSansNarrow-Regular.otf", "NimbusSansNarrow-Bold.otf",
                   "NimbusSansNarrow-Oblique.otf", "NimbusSansNarrow-BoldOblique.otf")
DV = f"{TT}/dejavu"
D2 = f"{TT}/naver-d2coding/D2Coding-Ver1.3.2-20180524-all.ttc"
GB = f"{TT}/gentium-basic"
UN = f"{TT}/unfonts-core"
BAEKMUK = f"{TT}/baekmuk"

# Values that are known for a family and set exactly on top of a nearest source.
# HCR Dotum's syllables take a full em, not HCR Batang's 970: at 970 the
# stored lines of both documents set in it that break inside the text
# (hwplib__realworld-072277, hwplib__realworld-168034) take a syllable more
# than they hold; at a full em all of its stored lines reflow as stored.
HCR_BATANG_FIX = {"latin_anchor": (0x21, 320), "set": {0x20: 300}, "hangul": 970}
HCR_DOTUM_FIX = {"latin_anchor": (0x21, 320), "set": {0x20: 300}, "hangul": 1000}
# Batang's Latin letters and digits are wider than UnBatang's: the stored
# lines of the documents set in it that hold Latin words (pyhwp__table-position
# and pyhwp__fields-crossing-lineseg) break before a word that UnBatang's
# letters leave room for, and hold what they hold with the letters and digits
# at 107 % to 115 % of UnBatang's; they are set at 110 %.
BATANG_FIX = {"latin_share": 1.10}



def fitted_widths(name, upem=1000, known=None):
    """Fixes from the widths tools/fit_face_widths.py wrote for a face (in
    thousandths of an em, set in the record's units per em), over the values
    known for the face."""
    fixes = {"set": dict(known or {})}
    scaled = lambda width: int(round(int(width) * upem / 1000))
    path = ROOT / "tools" / "face_widths" / f"{name.replace(' ', '_').lower()}.tsv"
    for row in path.read_text().splitlines():
        if row.startswith("#") or not row.strip():
            continue
        _, cps, width = row.split("\t")
        if "-" in cps:
            first, last = (int(x, 16) for x in cps.split("-"))
            if (first, last) != (0xAC00, 0xD7A3):
                raise ValueError(f"{path}: a range other than the Hangul syllables")
            fixes["hangul"] = scaled(width)
            continue
        for cp in cps.split():
            fixes["set"][int(cp, 16)] = scaled(width)
    return fixes


# (record family, kind, variants, units per em or None for the source's own, fixes)
FAMILIES = [
    ("HCR Batang", "nearest", NOTO_SERIF, 1000, HCR_BATANG_FIX),
    ("HCR Dotum", "nearest", NOTO_SANS, 1000, HCR_DOTUM_FIX),
    ("Malgun Gothic", "fitted", NOTO_SANS, 2048, fitted_widths("Malgun Gothic", 2048, {0x20: 720, 0x3000: 2048})),
    ("Haansoft Batang", "nearest", NOTO_SERIF, 1000, HCR_BATANG_FIX),
    ("Haansoft Dotum", "nearest", NOTO_SANS, 1000, HCR_DOTUM_FIX),
    ("NanumGothic", "own", NANUM_GOTHIC, None, None),
    ("NanumMyeongjo", "own", NANUM_MYEONGJO, None, None),
    ("Noto Sans KR", "own", NOTO_SANS, None, None),
    ("Noto Serif KR", "own", NOTO_SERIF, None, None),
    ("Arial", "compatible", LIB_SANS, None, None),
    ("Times New Roman", "compatible", LIB_SERIF, None, None),
    ("Calibri", "compatible", CARLITO, None, None),
    ("Arial Narrow", "compatible", SANS_NARROW, 2048, None),
    ("BM HANNA 11yrs old", "own", four(f"{TT}/woowa-bm", "BMHANNA_11yrs_ttf.ttf"), None, None),
    ("Book Antiqua", "compatible", P052, None, None),
    ("Bookman Old Style", "compatible", BOOKMAN, None, None),
    ("Caladea", "own", CALADEA, None, None),
    ("Cambria", "compatible", CALADEA, None, None),
    ("Carlito", "own", CARLITO, None, None),
    ("Century Gothic", "compatible", GOTHIC, None, None),
    ("Century Schoolbook", "compatible", C059, None, None),
    ("Courier New", "compatible", LIB_MONO, None, None),
    ("DejaVu Sans", "own", four(DV, "DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSans-Oblique.ttf",
                                "DejaVuSans-BoldOblique.ttf"), None, None),
    ("DejaVu Sans Condensed", "own",
     four(DV, "DejaVuSansCondensed.ttf", "DejaVuSansCondensed-Bold.ttf", "DejaVuSansCondensed-Oblique.ttf",
          "DejaVuSansCondensed-BoldOblique.ttf"), None, None),
    ("DejaVu Sans Light", "own", four(DV, "DejaVuSans-ExtraLight.ttf"), None, None),
    ("DejaVu Sans Mono", "own",
     four(DV, "DejaVuSansMono.ttf", "DejaVuSansMono-Bold.ttf", "DejaVuSansMono-Oblique.ttf",
          "DejaVuSansMono-BoldOblique.ttf"), None, None),
    ("DejaVu Serif", "own", four(DV, "DejaVuSerif.ttf", "DejaVuSerif-Bold.ttf", "DejaVuSerif-Italic.ttf",
                                 "DejaVuSerif-BoldItalic.ttf"), None, None),
    ("DejaVu Serif Condensed", "own",
     four(DV, "DejaVuSerifCondensed.ttf", "DejaVuSerifCondensed-Bold.ttf", "DejaVuSerifCondensed-Italic.ttf",
          "DejaVuSerifCondensed-BoldItalic.ttf"), None, None),
    ("Gentium Basic", "own", four(GB, "GenBasR.ttf", "GenBasB.ttf", "GenBasI.ttf", "GenBasBI.ttf"), None, None),
    ("Gentium Book Basic", "own", four(GB, "GenBkBasR.ttf", "GenBkBasB.ttf", "GenBkBasI.ttf", "GenBkBasBI.ttf"),
     None, None),
    ("HYGothic-Extra", "nearest", four(f"{TT}/nanum", "NanumGothicExtraBold.ttf"), None, None),
    ("HYGothic-Medium", "nearest", four(UN, "UnDotum.ttf"), None, None),
    ("HYGraphic-Medium", "nearest", four(UN, "UnGraphic.ttf"), None, None),
    ("HYGungSo-Bold", "nearest", four(UN, "UnGungseo.ttf"), None, None),
    ("HYHeadLine-Medium", "nearest", four(BAEKMUK, "hline.ttf"), None, None),
    ("HYMyeongJo-Extra", "nearest", four(f"{TT}/nanum", "NanumMyeongjoExtraBold.ttf"), None, None),
    ("HYPost-Light", "nearest", four(UN, "UnPilgi.ttf"), None, None),
    ("HYPost-Medium", "nearest", four(UN, "UnPilgi.ttf"), None, None),
    ("HYSinMyeongJo-Medium", "nearest", four(UN, "UnBatang.ttf"), None, None),
    ("Hanyang Sinmyeongjo", "fitted", four(UN, "UnBatang.ttf"), 1000, fitted_widths("Hanyang Sinmyeongjo")),
    ("HYgprM", "nearest", four(UN, "UnGraphic.ttf"), None, None),
    ("HYgsrB", "nearest", four(UN, "UnGungseo.ttf"), None, None),
    ("HYgtrE", "nearest", four(f"{TT}/nanum", "NanumGothicExtraBold.ttf"), None, None),
    ("HYmjrE", "nearest", four(f"{TT}/nanum", "NanumMyeongjoExtraBold.ttf"), None, None),
    ("NanumGothicExtraBold", "own", four(f"{TT}/nanum", "NanumGothicExtraBold.ttf"), None, None),
    ("NanumMyeongjo YetHangul", "own", four(f"{TT}/nanum", "NanumMyeongjo-YetHangul.ttf"), None, None),
    ("NanumMyeongjoExtraBold", "own", four(f"{TT}/nanum", "NanumMyeongjoExtraBold.ttf"), None, None),
    ("OpenSymbol", "own", four(f"{TT}/libreoffice", "opens___.ttf"), None, None),
    ("Palatino Linotype", "compatible", P052, None, None),
    ("Batang", "nearest", four(UN, "UnBatang.ttf", "UnBatangBold.ttf"), None, BATANG_FIX),
    ("Gulim", "fitted", four(BAEKMUK, "gulim.ttf"), None, fitted_widths("Gulim")),
    ("Dotum", "nearest", four(UN, "UnDotum.ttf", "UnDotumBold.ttf"), None, None),
    ("Gungsuh", "nearest", four(UN, "UnGungseo.ttf"), None, None),
    ("BatangChe", "nearest", four(BAEKMUK, "batang.ttf"), None, {"mono": True}),
    ("DotumChe", "nearest", four(BAEKMUK, "dotum.ttf"), None, {"mono": True}),
    ("GulimChe", "nearest", four(BAEKMUK, "gulim.ttf"), None, {"mono": True}),
    ("GungsuhChe", "nearest", four(UN, "UnGungseo.ttf"), None, {"mono": True}),
    ("D2Coding", "own", [(0, 0, D2, 0), (1, 0, D2, 1)], None, None),
]

# Families with full coverage tables (every code point of the source font).
COVERAGE = [("kHcrBatangRegular", "HCR Batang", 0), ("kHcrBatangBold", "HCR Batang", 1),
            ("kHcrDotumRegular", "HCR Dotum", 0), ("kHcrDotumBold", "HCR Dotum", 1)]


def is_wide(cp):
    return unicodedata.east_asian_width(chr(cp)) in ("W", "F")


class Source:
    """Advances of one font file, scaled to the record's units per em."""

    def __init__(self, path, index, upem, fixes, legacy=False):
        self.legacy = legacy
        font = TTFont(path, fontNumber=index, lazy=True)
        self.cmap = font.getBestCmap()
        self.hmtx = font["hmtx"].metrics
        src_upem = font["head"].unitsPerEm
        self.src_upem = src_upem
        self.upem = upem or src_upem
        self.fixes = fixes or {}
        self.scale = self.upem / src_upem
        self.latin_scale = self.scale
        anchor = self.fixes.get("latin_anchor")
        if anchor:
            raw = self.raw(anchor[0])
            self.latin_scale = anchor[1] / raw
        self.font = font

    def vertical(self):
        """Ascent and descent (record units) from the file's Windows metrics."""
        os2 = self.font["OS/2"]
        return round(os2.usWinAscent * self.scale), round(os2.usWinDescent * self.scale)

    def raw(self, cp):
        g = self.cmap.get(cp)
        if g is None or g not in self.hmtx:
            return None
        return self.hmtx[g][0]

    def advance(self, cp):
        """Advance in record units, None when the font has no glyph."""
        if cp in self.fixes.get("set", {}):
            return self.fixes["set"][cp]
        if self.legacy and national_set_punctuation(cp) and self.raw(cp) is not None:
            # The legacy Korean faces set the national set's CJK punctuation
            # in its double-width cells, a full em: the stored lines of
            # documents set in Gulim hold its corner and lenticular brackets
            # so, and break otherwise at half an em. Some stand-in designs
            # (UnDotum, UnBatang, UnGraphic) have proportional brackets of
            # half to two thirds of an em, which would lay a bracket out in
            # less room than the face takes, and than the CJK faces that draw
            # it here take.
            return self.upem
        if 0xAC00 <= cp <= 0xD7A3 and "hangul" in self.fixes:
            return self.fixes["hangul"]
        raw = self.raw(cp)
        if raw is None:
            return None
        if self.fixes.get("mono"):
            # Fixed-pitch design: half an em for narrow characters, one em for
            # wide. In the symbol blocks the design's own cell tells which (the
            # national set's symbols are double-width cells, also where Unicode
            # calls their width ambiguous).
            if not any(first <= cp <= last for first, last in BLOCKS):
                return self.upem if raw * 4 >= self.src_upem * 3 else self.upem // 2
            return self.upem if is_wide(cp) else self.upem // 2
        if is_wide(cp):
            v = raw * self.scale
        else:
            v = raw * self.latin_scale
            if "latin_share" in self.fixes and chr(cp).isascii() and chr(cp).isalnum():
                v *= self.fixes["latin_share"]
        v = int(round(v))
        return max(1, min(v, 0xFFFF))  # 0 would read as "no value"


def hangul_table(src):
    adv = {}
    for cp in range(0xAC00, 0xD7A4):
        a = src.advance(cp)
        if a is None:
            return None
        adv[cp] = a

    def at(i, m, f):
        return adv[0xAC00 + i * 588 + m * 28 + f]

    def classes(n, sig):
        seen = {}
        out = []
        for k in range(n):
            s = sig(k)
            if s not in seen:
                seen[s] = len(seen)
            out.append(seen[s])
        return out, len(seen)

    ic, ni = classes(19, lambda i: tuple(at(i, m, f) for m in range(21) for f in range(28)))
    mc, nm = classes(21, lambda m: tuple(at(i, m, f) for i in range(19) for f in range(28)))
    fc, nf = classes(28, lambda f: tuple(at(i, m, f) for i in range(19) for m in range(21)))
    table = [0] * (ni * nm * nf)
    for i in range(19):
        for m in range(21):
            for f in range(28):
                table[(ic[i] * nm + mc[m]) * nf + fc[f]] = at(i, m, f)
    return ic, mc, fc, nm, nf, table


class Emitter:
    def __init__(self):
        self.advances = []  # flat u16 list
        self.array_index = {}  # tuple -> offset (dedupes identical block tables)
        self.ranges = []  # (first, last, offset)
        self.hangul = []  # (ic, mc, fc, nm, nf, offset, count)
        self.hangul_adv = []
        self.records = []  # (name, bold, italic, upem, range_begin, range_count, hangul or -1, source)

    def add_array(self, values):
        key = tuple(values)
        if key not in self.array_index:
            self.array_index[key] = len(self.advances)
            self.advances.extend(values)
        return self.array_index[key]

    def add_record(self, name, kind, bold, italic, path, index, upem, fixes):
        src = Source(path, index, upem, fixes, name in LEGACY_STANDINS)
        begin = len(self.ranges)
        # A Korean design read from its own file carries the national set's
        # symbols at its own widths too.
        own_korean = kind == "own" and hangul_table(src) is not None
        blocks = BLOCKS + (SYMBOL_BLOCKS if name in LEGACY_STANDINS or own_korean else [])
        for first, last in blocks:
            vals = [src.advance(cp) or 0 for cp in range(first, last + 1)]
            if not any(vals):
                continue
            self.ranges.append((first, last, self.add_array(vals)))
        # Widths set for the face outside those blocks (fitted from stored
        # lines) get a range of their own, holding only them.
        outside = sorted(cp for cp in (fixes or {}).get("set", {})
                         if not any(first <= cp <= last for first, last in blocks))
        if outside:
            first, last = outside[0], outside[-1]
            vals = [fixes["set"].get(cp, 0) for cp in range(first, last + 1)]
            self.ranges.append((first, last, self.add_array(vals)))
        hidx = -1
        h = hangul_table(src)
        if h is not None:
            ic, mc, fc, nm, nf, table = h
            hidx = len(self.hangul)
            self.hangul.append((ic, mc, fc, nm, nf, len(self.hangul_adv), len(table)))
            self.hangul_adv.extend(table)
        label = f"{kind}: {Path(path).name}" + (f" face {index}" if index >= 0 else "")
        # Only a family's own file tells its ascent and descent.
        asc, desc = src.vertical() if kind == "own" else (0, 0)
        self.records.append((name, bold, italic, src.upem, begin, len(self.ranges) - begin, hidx, asc, desc, label))


def coverage_runs(path, index, upem, fixes):
    src = Source(path, index, upem, fixes)
    runs = []
    for cp in sorted(src.cmap):
        if cp < 0x09:
            continue
        a = src.advance(cp)
        if a is None:
            continue
        if runs and runs[-1][1] == cp - 1 and runs[-1][2] == a:
            runs[-1][1] = cp
        else:
            runs.append([cp, cp, a])
    return runs


def cpp_string(s):
    out = []
    for b in s.encode("utf-8"):
        if 0x20 <= b < 0x7F and chr(b) not in '"\\?':
            out.append(chr(b))
        else:
            out.append(f"\\{b:03o}")
    return '"' + "".join(out) + '"'


def wrap(values, per_line=24):
    lines = []
    for i in range(0, len(values), per_line):
        lines.append("    " + ",".join(str(v) for v in values[i:i + per_line]) + ",")
    return "\n".join(lines)


def generate():
    em = Emitter()
    for name, kind, variants, upem, fixes in FAMILIES:
        for bold, italic, path, index in variants:
            em.add_record(name, kind, bold, italic, path, index, upem, fixes)
    by_name = {f[0]: f for f in FAMILIES}
    cov = []
    for sym, fam, bold in COVERAGE:
        _, kind, variants, upem, fixes = by_name[fam]
        v = [x for x in variants if x[0] == bold and x[1] == 0][0]
        cov.append((sym, fam, bold, coverage_runs(v[2], v[3], upem, fixes)))

    o = []
    o.append("// Generated by tools/gen_font_metrics.py from the font files named beside each record.")
    o.append("// Do not edit by hand; change the generator and run it again.")
    o.append("// clang-format off")
    o.append('#include "renderer/font_metrics_data.h"')
    o.append("")
    o.append("namespace drel::text::detail {")
    o.append("namespace {")
    o.append("")
    o.append(f"constexpr uint16_t kAdvances[{len(em.advances)}] = {{")
    o.append(wrap(em.advances))
    o.append("};")
    o.append("")
    o.append(f"constexpr uint16_t kHangulAdvances[{len(em.hangul_adv)}] = {{")
    o.append(wrap(em.hangul_adv))
    o.append("};")
    o.append("")
    o.append(f"constexpr MetricsRange kRanges[{len(em.ranges)}] = {{")
    for first, last, off in em.ranges:
        o.append(f"    {{0x{first:04X}, 0x{last:04X}, kAdvances + {off}}},")
    o.append("};")
    o.append("")
    o.append(f"constexpr HangulMetrics kHangul[{len(em.hangul)}] = {{")
    for ic, mc, fc, nm, nf, off, cnt in em.hangul:
        o.append(f"    {{{{{','.join(map(str, ic))}}}, {{{','.join(map(str, mc))}}},")
        o.append(f"     {{{','.join(map(str, fc))}}}, {nm}, {nf}, kHangulAdvances + {off}, {cnt}}},")
    o.append("};")
    o.append("")
    for sym, fam, bold, runs in cov:
        o.append(f"// {fam} {'bold' if bold else 'regular'}: {len(runs)} runs")
        o.append(f"constexpr CoverageRun {sym}[{len(runs)}] = {{")
        flat = [f"{{{a},{b},{c}}}" for a, b, c in runs]
        for i in range(0, len(flat), 8):
            o.append("    " + ",".join(flat[i:i + 8]) + ",")
        o.append("};")
        o.append("")
    o.append("}  // namespace")
    o.append("")
    o.append(f"constexpr FontMetrics kFontMetrics[{len(em.records)}] = {{")
    for name, bold, italic, upem, begin, count, hidx, asc, desc, label in em.records:
        h = f"kHangul + {hidx}" if hidx >= 0 else "nullptr"
        o.append(f"    {{{cpp_string(name)}, {bold}, {italic}, {upem}, {{kRanges + {begin}, {count}}}, {h}, {asc}, {desc}}},"
                 f"  // {label}")
    o.append("};")
    o.append("")
    o.append("std::span<const FontMetrics> font_metrics_records() { return kFontMetrics; }")
    o.append("")
    o.append("std::span<const CoverageRun> coverage_runs(bool dotum, bool bold) {")
    o.append("    if (dotum) return bold ? std::span<const CoverageRun>(kHcrDotumBold) : kHcrDotumRegular;")
    o.append("    return bold ? std::span<const CoverageRun>(kHcrBatangBold) : kHcrBatangRegular;")
    o.append("}")
    o.append("")
    o.append("}  // namespace drel::text::detail")
    o.append("")
    return "\n".join(o)


def main():
    text = generate()
    if "--check" in sys.argv:
        if OUT.read_text() != text:
            print(f"{OUT} is out of date", file=sys.stderr)
            return 1
        return 0
    OUT.write_text(text)
    print(f"wrote {OUT}")
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/python3
"""Fits the advance widths of a face from the stored lines of documents set in it.

An HFT face, or a system face that no free package carries (Malgun
Gothic), has no font file to read widths from. Where documents store
their line segments, the authoring program's own line breaks bound the
widths: every line's text fits its segment, and a line that the paragraph
breaks went on (by character, or by word where the paragraph breaks Korean
text only between words) would not have held the next character or word.
tools/face_line_samples prints such lines; this script finds the widths
(in thousandths of an em) that break the fewest of those bounds, starting
from the nearest free design's widths and moving only the characters the
lines hold often enough, and writes them to tools/face_widths/FACE.tsv,
which tools/gen_font_metrics.py sets on top of that nearest design.

Run from the repository root after building:
  tools/fit_face_widths.py [--check] [--samples build/tools/face_line_samples] [--corpus ../shared/corpus]
"""

import argparse
import random
import subprocess
import sys
from pathlib import Path

from fontTools.ttLib import TTFont

ROOT = Path(__file__).resolve().parent.parent
OUT_DIR = ROOT / "tools" / "face_widths"

HANGUL = "".join(chr(c) for c in range(0xAC00, 0xD7A4))

# face, record family, nearest free design (a font file, "#N" after it for
# the N-th face of a collection), classes of characters fitted together (each
# class gets one width; characters outside them keep the nearest design's
# width), and options:
#   fixed      widths known for the face (thousandths of an em) that are set
#              on top of the nearest design and not fitted
#   held       widths of classes held while the others are fitted (and
#              written as they are)
#   scaled     classes that keep the nearest design's proportions: one
#              scale (in thousandths) is fitted for all their characters
#   room       a line's text is bounded by its room (the segment width less
#              the paragraph's indent on the line's side) instead of the whole
#              segment width. Hanyang Sinmyeongjo's widths were fitted by the
#              segment width; fitted again by the room its hyphen narrows and
#              its lines of dashes break worse than they do now.
FACES = [
    ("한양신명조", "Hanyang Sinmyeongjo", "/usr/share/fonts/truetype/unfonts-core/UnBatang.ttf",
     [("hangul", HANGUL), ("space", " "), ("hyphen", "-"),
      ("digits", "0123456789"), ("period", "."), ("comma", ","), ("parentheses", "()"),
      ("double quotes", "\u201c\u201d")], {}),
    # Malgun Gothic's Hangul is fitted over Noto Sans CJK KR; a space is
    # measured at half an em (measurement does not read the record's own
    # space) and the ideographic space is a full em.
    ("맑은 고딕", "Malgun Gothic", "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc#1",
     [("hangul", HANGUL)], {"fixed": {" ": 500.0, "\u3000": 1000.0}, "room": True}),
    # Gulim over baekmuk gulim: its circled numbers (there a full em, which
    # breaks the stored lines that open with one, as half an em does), its
    # quotes and middle dot (a full em there, which measurement sets at half
    # an em). Fitted alongside them, its digits reflow more of the stored
    # lines but break a stored line cut inside the text (tests/renderer
    # reflow_test), and its parentheses, full stop and comma reflow fewer, as
    # does a fit of all its signs at once; those are left to baekmuk gulim.
    # Its Latin letters keep baekmuk gulim's proportions at one fitted scale
    # (96.1 %: the stored lines hold more Latin text than baekmuk gulim's
    # letters leave room for). The circled numbers, quotes and middle dot are
    # held at the widths fitted before the samples marked Latin words and
    # number or bullet heads: fitted again with those bounds, the circled
    # numbers narrow to about 0.8 em and the single quotes widen to half an
    # em, which reflows fewer of the stored lines.
    ("굴림", "Gulim", "/usr/share/fonts/truetype/baekmuk/gulim.ttf",
     [("circled numbers", "".join(chr(c) for c in range(0x2460, 0x2474))), ("double quotes", "\u201c\u201d"),
      ("single quotes", "\u2018\u2019"), ("middle dot", "\u00b7"),
      ("latin letters", "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")],
     {"fixed": {" ": 500.0}, "room": True, "scaled": ("latin letters",),
      "held": {"circled numbers": 969, "double quotes": 515, "single quotes": 379, "middle dot": 365}}),
]

# A class is fitted only when the lines hold at least this many of its characters.
MIN_COUNT = 5
# Weight of the distance from the nearest design against a broken bound (HWPUNIT).
PULL = 0.001
# The range of a width.
LOW, HIGH = 100, 1500
# Other starting points of the descent.
RESTARTS = 40


def nearest_widths(path):
    path, _, index = path.partition("#")
    font = TTFont(path, fontNumber=int(index or 0), lazy=True)
    cmap = font.getBestCmap()
    hmtx = font["hmtx"].metrics
    upem = font["head"].unitsPerEm
    out = {}
    for cp, g in cmap.items():
        if g in hmtx:
            out[chr(cp)] = hmtx[g][0] * 1000 / upem
    return out


def latin_word(ch):
    return ch.isascii() and ch.isalnum()


class Line:
    """One stored line: its width bounds as linear functions of the class widths."""

    def __init__(self, width, last, word_break, runs, nxt, latin_words=True):
        self.width = width
        self.runs = runs  # (size, ratio, spacing, text)
        self.last = last
        # The next unit the line would not hold: the next character, or the
        # next word where Korean text breaks only between words.
        self.next_text = ""
        if not last and nxt:
            if word_break:
                text = "".join(r[3] for r in runs)
                if text.endswith(" "):
                    self.next_text = nxt.split(" ")[0]
            else:
                self.next_text = nxt.lstrip(" ")[:1]
                # Latin letters and digits break as words even where Korean
                # text breaks between any two characters: the next unit is
                # the whole run of them, and a line cut inside such a run
                # (a word longer than the line) bounds nothing.
                if latin_words and latin_word(self.next_text):
                    text = "".join(r[3] for r in runs)
                    if text and latin_word(text[-1]):
                        self.next_text = ""
                    else:
                        rest = nxt.lstrip(" ")
                        end = 0
                        while end < len(rest) and latin_word(rest[end]):
                            end += 1
                        self.next_text = rest[:end]
        last_run = runs[-1]
        self.next_style = last_run[:3]

    @staticmethod
    def scale(size, ratio, spacing):
        # HWPUNIT per thousandth of an em, as measurement applies ratio and spacing.
        return size / 1000.0 * ratio / 100.0 * (1.0 + spacing / 100.0)

    def terms(self, text_runs, classes, fixed):
        const = 0.0
        coef = [0.0] * len(classes)
        for size, ratio, spacing, text in text_runs:
            k = self.scale(size, ratio, spacing)
            for ch in text:
                idx = classes.get(ch)
                if idx is not None:
                    # A scaled class's value is a scale in thousandths of
                    # the character's own width.
                    idx, share = idx
                    coef[idx] += k * share
                else:
                    const += k * fixed.get(ch, 1000.0 if ord(ch) >= 0x1100 else 500.0)
        return const, coef

    def build(self, classes, fixed):
        # Upper bound: the text without its trailing spaces fits the segment.
        runs = list(self.runs)
        while runs and runs[-1][3].endswith(" "):
            size, ratio, spacing, text = runs[-1]
            text = text.rstrip(" ")
            runs[-1] = (size, ratio, spacing, text)
            if not text:
                runs.pop()
            else:
                break
        self.upper = self.terms(runs, classes, fixed)
        self.lower = None
        if self.next_text:
            const, coef = self.terms(self.runs + [(*self.next_style, self.next_text)], classes, fixed)
            self.lower = (const, coef)


def value(terms, w):
    const, coef = terms
    return const + sum(c * x for c, x in zip(coef, w))


def violation(lines, w):
    total = 0.0
    broken = 0
    for line in lines:
        up = value(line.upper, w) - line.width
        if up > 0:
            total += up
            broken += 1
        if line.lower is not None:
            low = line.width + 1 - value(line.lower, w)
            if low > 0:
                total += low
                broken += 1
    return total, broken


def descend(lines, w, start):
    def cost(v):
        return violation(lines, v)[0] + PULL * sum(abs(a - b) for a, b in zip(v, start)) * len(lines)

    best = cost(w)
    for step in (64, 16, 4, 1):
        improved = True
        while improved:
            improved = False
            for i in range(len(w)):
                for d in (-step, step):
                    v = list(w)
                    v[i] = min(HIGH, max(LOW, v[i] + d))
                    c = cost(v)
                    if c < best - 1e-9:
                        w, best, improved = v, c, True
    return w, best


def fit(lines, start):
    # Descent from the nearest design's widths and from a fixed set of other
    # starts (a seeded generator: the output must not change between runs).
    rng = random.Random(1)
    starts = [list(start)] + [[rng.randrange(200, 1300) for _ in start] for _ in range(RESTARTS)]
    best_w, best = None, None
    for s in starts:
        w, c = descend(lines, s, start)
        if best is None or c < best - 1e-9:
            best_w, best = w, c
    return relax(lines, best_w, start)


def relax(lines, w, start):
    """A width the descent left at the end of its range (LOW or HIGH) is not
    bounded by the lines, only pushed by an excess they cannot mend: it moves
    back toward the nearest design's value, to the closest value that breaks
    no more bounds."""
    w = list(w)
    for i in range(len(w)):
        if w[i] not in (LOW, HIGH):
            continue
        broken = violation(lines, w)[1]
        step = 1 if w[i] > start[i] else -1
        for v in range(start[i], w[i], step):
            trial = list(w)
            trial[i] = v
            if violation(lines, trial)[1] <= broken:
                w = trial
                break
    return w


def read_samples(tool, corpus, face, by_room=False):
    files = sorted(str(p) for sub in ("hwp5", "hwpx") for p in (Path(corpus) / sub).glob("*")
                   if p.suffix.lower() in (".hwp", ".hwpx"))
    if not files:
        sys.exit(f"fit_face_widths: no HWP 5 or HWPX documents in {corpus}")
    out = subprocess.run([tool, face] + files, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, check=True)
    lines = []
    used = set()
    for row in out.stdout.decode("utf-8").splitlines():
        name, width, last, word_break, runs, nxt, room, latin_words, head = row.split("\t")
        # A number or bullet head takes room that the line's room does not
        # count: a fit by the room leaves such lines out.
        if by_room and head == "1":
            continue
        parsed = []
        for r in runs.split("\x1f"):
            size, ratio, spacing, text = r.split(":", 3)
            parsed.append((int(size), int(ratio), int(spacing), text))
        lines.append(Line(int(room if by_room else width), last == "1", word_break == "1", parsed, nxt,
                          latin_words == "1"))
        used.add(name)
    return lines, sorted(used)


def generate(args, face, family, nearest_path, groups, options):
    lines, used = read_samples(args.samples, args.corpus, face, options.get("room", False))
    fixed = nearest_widths(nearest_path)
    fixed.update(options.get("fixed", {}))
    text = "".join(r[3] for line in lines for r in line.runs)
    held = options.get("held", {})
    for name, chars in groups:
        if name in held:
            fixed.update({c: float(held[name]) for c in chars})
    fitted = [(name, chars) for name, chars in groups
              if name not in held and sum(text.count(c) for c in chars) >= MIN_COUNT]
    # A fit of nothing (the tool or the corpus read no lines) would take the
    # face's fitted widths away.
    if not fitted:
        sys.exit(f"fit_face_widths: {len(lines)} stored lines set in {face} hold too few characters to fit")
    # A scaled class keeps the nearest design's proportions: one scale (in
    # thousandths) for all its characters.
    scaled = set(options.get("scaled", ()))
    classes = {ch: (i, fixed.get(ch, 500.0) / 1000.0 if name in scaled else 1.0)
               for i, (name, chars) in enumerate(fitted) for ch in chars}
    start = []
    for name, chars in fitted:
        known = [fixed[c] for c in chars if c in fixed]
        start.append(1000 if name in scaled else round(sum(known) / len(known)) if known else 500)
    for line in lines:
        line.build(classes, fixed)
    before = violation(lines, start)
    w = fit(lines, start)
    after = violation(lines, w)
    out = [f"# {face} ({family}): advance widths in thousandths of an em fitted by tools/fit_face_widths.py",
           f"# from {len(lines)} stored lines of {len(used)} documents ({', '.join(used)});",
           f"# bounds broken: {before[1]} with the nearest design's widths{' and the held ones' if held else ''}, "
           f"{after[1]} with these.",
           f"# Characters not listed keep the widths of {Path(nearest_path.partition('#')[0]).name}.",
           "# class\tcharacters (code points)\twidth"]
    for name, chars in groups:
        if name in held:
            out.append(f"{name}\t{' '.join(f'{ord(c):04X}' for c in chars)}\t{held[name]}")
    for (name, chars), value_ in zip(fitted, w):
        if name in scaled:
            out.append(f"# {name}: {value_ / 10:g} % of the nearest design's widths")
            for c in chars:
                out.append(f"{name} {c}\t{ord(c):04X}\t{round(fixed.get(c, 500.0) * value_ / 1000)}")
            continue
        cps = f"{ord(chars[0]):04X}-{ord(chars[-1]):04X}" if name == "hangul" else \
            " ".join(f"{ord(c):04X}" for c in chars)
        out.append(f"{name}\t{cps}\t{value_}")
    return "\n".join(out) + "\n"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--check", action="store_true")
    ap.add_argument("--samples", default=str(ROOT / "build" / "tools" / "face_line_samples"))
    ap.add_argument("--corpus", default=str(ROOT.parent / "shared" / "corpus"))
    args = ap.parse_args()
    status = 0
    for face, family, nearest_path, groups, options in FACES:
        text = generate(args, face, family, nearest_path, groups, options)
        path = OUT_DIR / f"{family.replace(' ', '_').lower()}.tsv"
        if args.check:
            if not path.exists() or path.read_text() != text:
                print(f"{path} is out of date", file=sys.stderr)
                status = 1
            continue
        OUT_DIR.mkdir(exist_ok=True)
        path.write_text(text)
        print(f"wrote {path}")
        sys.stdout.write(text)
    return status


if __name__ == "__main__":
    sys.exit(main())

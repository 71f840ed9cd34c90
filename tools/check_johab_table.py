#!/usr/bin/python3
"""Checks the committed Johab tables against Python's own "johab" codec.

Compares every pair of the non-syllable table in
src/parser/hwp3/johab_table.cpp, and all 11,172 modern syllables as the
reader composes them from the code's three parts, with what the codec decodes
for the same two bytes. Prints the counts; exits 1 on any difference.

Run from the repository root:  tools/check_johab_table.py
"""

import re
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
SOURCE = ROOT / "src" / "parser" / "hwp3" / "johab_table.cpp"

INITIAL = {v: i for i, v in enumerate(range(2, 21))}
VOWEL = {v: i for i, v in enumerate([3, 4, 5, 6, 7, 10, 11, 12, 13, 14, 15, 18, 19, 20, 21, 22, 23, 26, 27, 28, 29])}
FINAL = {1: 0, **{v: v - 1 for v in range(2, 18)}, **{v: v - 2 for v in range(19, 30)}}


def codec(code):
    try:
        text = bytes([code >> 8, code & 0xFF]).decode("johab")
    except UnicodeDecodeError:
        return None
    return ord(text) if len(text) == 1 else None


def main():
    body = SOURCE.read_text().split("kNonSyllables")[1].split("};")[0]
    pairs = [(int(a, 16), int(b, 16)) for a, b in re.findall(r"\{0x([0-9A-F]+),0x([0-9A-F]+)\}", body)]
    bad = [(c, u, codec(c)) for c, u in pairs if codec(c) != u]
    syllables = 0
    for code in range(0x8000, 0x10000):
        i, v, f = (code >> 10) & 31, (code >> 5) & 31, code & 31
        if i in INITIAL and v in VOWEL and f in FINAL:
            syllables += 1
            ours = 0xAC00 + INITIAL[i] * 588 + VOWEL[v] * 28 + FINAL[f]
            if codec(code) != ours:
                bad.append((code, ours, codec(code)))
    print(f"pairs: {len(pairs)} (0x{pairs[0][0]:04X} to 0x{pairs[-1][0]:04X}), syllables: {syllables}, "
          f"differences: {len(bad)}")
    for code, ours, theirs in bad[:20]:
        print(f"  0x{code:04X}: table U+{ours:04X}, codec {theirs if theirs is None else f'U+{theirs:04X}'}")
    return 1 if bad or len(pairs) != 5893 or syllables != 11172 else 0


if __name__ == "__main__":
    sys.exit(main())

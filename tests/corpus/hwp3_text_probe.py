#!/usr/bin/env python3
"""Independent reading of the body text of HWP 3 files, for the corpus test.

Usage: hwp3_text_probe.py FILE...

Walks the fixed records of the file (information block, summary,
information blocks, the body inflated with zlib when it is compressed, font
lists, styles) and the body's paragraph list, skipping the data of every
special code and the lists nested in boxes, pictures, comments, headers,
footers and notes. Characters are decoded with Python's own codecs: Johab
codes (bit 15 set) with "johab", the Hanja area 0x4000-0x5317 as the EUC-KR
cell (0xCA + row, 0xA1 + column) with "euc-kr". Of every top-level
paragraph only the Hangul syllables, ASCII letters and digits and CJK
ideographs are kept. Prints one JSON object: {file: [paragraph texts]}.
"""
import json
import struct
import sys
import zlib

# Special code: (bytes after the code, slots, nested lists reader).
FIXED = {1: 6, 2: 6, 3: 6, 4: 6, 7: 82, 8: 94, 9: 6, 12: 6, 18: 6, 19: 6, 20: 6, 21: 6,
         22: 22, 23: 8, 24: 4, 25: 4, 26: 244, 27: 6, 28: 62, 30: 2, 31: 2, 14: 90, 6: 40}
SLOTS = {13: 1, 22: 12, 23: 5, 24: 3, 25: 3, 26: 123, 28: 32, 30: 2, 31: 2}


def keep(ch):
    o = ord(ch)
    return (0xAC00 <= o <= 0xD7A3 or (o < 0x80 and ch.isalnum())
            or 0x4E00 <= o <= 0x9FFF or 0xF900 <= o <= 0xFAFF)


def decode(code):
    if code < 0x80:
        return chr(code)
    if 0x4000 <= code <= 0x5317:
        a = code - 0x4000
        try:
            return bytes([0xCA + a // 94, 0xA1 + a % 94]).decode("euc-kr")
        except UnicodeDecodeError:
            return ""
    if code & 0x8000:
        try:
            return bytes([code >> 8, code & 0xFF]).decode("johab")
        except UnicodeDecodeError:
            return ""
    return ""


class Reader:
    def __init__(self, data):
        self.d = data
        self.p = 0

    def take(self, n):
        if self.p + n > len(self.d):
            raise EOFError
        b = self.d[self.p:self.p + n]
        self.p += n
        return b

    def u16(self):
        return struct.unpack("<H", self.take(2))[0]

    def u32(self):
        return struct.unpack("<I", self.take(4))[0]

    def paragraphs(self):
        out = []
        while True:
            start = self.p
            prev, count, lines, cs_flag = struct.unpack("<BHHB", self.take(6))
            if count == 0:
                self.p = start + 43
                return out
            self.p = start + 43 + (187 if prev == 0 else 0)
            self.take(14 * lines)
            if cs_flag:
                for _ in range(count):
                    if self.take(1)[0] != 1:
                        self.take(31)
            text = []
            s = 0
            while s < count:
                c = self.u16()
                if c >= 32 or c in (0, 13):
                    if c >= 32:
                        text.append(decode(c))
                    s += 1
                    continue
                self.special(c)
                s += SLOTS.get(c, 4)
            out.append("".join(ch for ch in "".join(text) if keep(ch)))

    def special(self, c):
        if c in FIXED:
            self.take(FIXED[c])
        elif c in (5, 29):
            n = self.u32()
            self.take(2 + n)
        elif c == 10:
            self.take(6)
            box = self.take(84)
            cells = struct.unpack_from("<H", box, 80)[0]
            self.take(27 * cells)
            for _ in range(cells + 1):
                self.paragraphs()
        elif c == 11:
            self.take(6)
            rec = self.take(348)
            self.take(struct.unpack_from("<I", rec, 0)[0])
            self.paragraphs()
        elif c in (15, 16, 17):
            self.take(6 + {15: 8, 16: 10, 17: 14}[c])
            self.paragraphs()


def read(path):
    data = open(path, "rb").read()
    info_len = struct.unpack_from("<H", data, 30 + 126)[0]
    body = data[30 + 128 + 1008 + info_len:]
    if data[30 + 124]:
        body = zlib.decompressobj(-15).decompress(body)
    r = Reader(body)
    for _ in range(7):
        r.take(40 * r.u16())
    r.take(238 * r.u16())
    return r.paragraphs()


def main():
    json.dump({p: read(p) for p in sys.argv[1:]}, sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    main()

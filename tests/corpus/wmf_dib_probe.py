#!/usr/bin/env python3
"""Independent check of a played metafile picture, for the corpus test.

Usage: wmf_dib_probe.py METAFILE RENDERED_PNG

Walks the metafile's records by their sizes, takes the DIB of the first
META_DIBSTRETCHBLT (0x0B41; the DIB follows the raster operation and eight
16-bit fields), decodes it with PIL as a BMP file, and compares it with the
rendered picture: prints "WIDTHxHEIGHT MEAN" where MEAN is the mean absolute
difference over all RGB channels (the rendered picture resized to the DIB's
size when they differ).
"""
import struct
import sys
from io import BytesIO

from PIL import Image, ImageChops, ImageStat


def first_dib(wmf):
    pos = 18  # META_HEADER
    while pos + 6 <= len(wmf):
        size, function = struct.unpack_from("<IH", wmf, pos)
        if function == 0x0B41:
            return wmf[pos + 6 + 4 + 16 : pos + 2 * size]
        if size == 0:
            pos += 4
            continue
        pos += 2 * size
    raise SystemExit("no DIBSTRETCHBLT")


def main():
    wmf = open(sys.argv[1], "rb").read()
    dib = first_dib(wmf)
    header_size, = struct.unpack_from("<I", dib, 0)
    bit_count, = struct.unpack_from("<H", dib, 14)
    colors, = struct.unpack_from("<I", dib, 32)
    if colors == 0 and bit_count <= 8:
        colors = 1 << bit_count
    offset = 14 + header_size + 4 * colors
    bmp = b"BM" + struct.pack("<IHHI", 14 + len(dib), 0, 0, offset) + dib
    want = Image.open(BytesIO(bmp)).convert("RGB")
    got = Image.open(sys.argv[2]).convert("RGB")
    size = got.size
    if got.size != want.size:
        got = got.resize(want.size)
    diff = ImageStat.Stat(ImageChops.difference(got, want)).mean
    print(f"{size[0]}x{size[1]} {sum(diff) / len(diff):.3f}")


main()

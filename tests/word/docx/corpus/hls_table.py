#!/usr/bin/env python3
"""Hue, lightness and saturation of every 24-bit colour by colorsys.

Writes, for red, then green, then blue from 0 to 255 (blue fastest), three
little-endian doubles per colour: hue, saturation, lightness.
"""
import colorsys
import struct
import sys
from array import array


def main():
    out = sys.stdout.buffer
    big = sys.byteorder == 'big'
    for r in range(256):
        values = array('d')
        rf = r / 255.0
        for g in range(256):
            gf = g / 255.0
            for b in range(256):
                h, l, s = colorsys.rgb_to_hls(rf, gf, b / 255.0)
                values.extend((h, s, l))
        if big:
            values.byteswap()
        out.write(values.tobytes())
    out.flush()


if __name__ == '__main__':
    main()

#!/usr/bin/python3
"""The drawings of a converted DOCX, read straight from its parts.

  check_drawing_docx.py DOCX [HWP5 REFS_JSON]

Prints one line per fact, "name<TAB>value":
- pictures, shapes, groups: the pic:pic, wps:wsp and wpg:wgp elements of
  every story part (body, headers, footers, notes), fallbacks left out;
- nested: the groups inside a group (wpg:grpSp);
and, given the HWP 5 file and a JSON list of picture references (1-based
positions in the DocInfo list of BinData records), one line per reference:
- "media<TAB>ok|FAIL<TAB>detail": the DOCX part word/media/hwp-<id>.<ext>
  holds exactly the bytes of the stream BinData/BINxxxx.<ext> of the entry
  at that position (a link entry, or one without a stream, names none).
The HWP 5 side is read with olefile and zlib only.
"""
import json
import re
import struct
import sys
import zipfile
import zlib

import olefile

STORY = re.compile(r"word/(document|header\d*|footer\d*|footnotes|endnotes)\.xml$")
FALLBACK = re.compile(rb"<mc:Fallback>.*?</mc:Fallback>", re.S)


def count(xml, tag):
    return len(re.findall(rb"<" + tag + rb"[\s>/]", xml))


def inflate(data):
    return zlib.decompressobj(-15).decompress(data)


def bin_data_entries(ole, compressed):
    """The BinData records of DocInfo, in order: (kind, id, extension, compression)."""
    raw = ole.openstream("DocInfo").read()
    if compressed:
        raw = inflate(raw)
    out, pos = [], 0
    while pos + 4 <= len(raw):
        (head,) = struct.unpack_from("<I", raw, pos)
        pos += 4
        tag, size = head & 0x3FF, head >> 20
        if size == 0xFFF:
            (size,) = struct.unpack_from("<I", raw, pos)
            pos += 4
        body = raw[pos:pos + size]
        pos += size
        if tag != 0x12:  # BIN_DATA
            continue
        (attr,) = struct.unpack_from("<H", body, 0)
        kind = attr & 0xF
        if kind == 0:
            out.append(("link", 0, "", 0))
            continue
        (item_id,) = struct.unpack_from("<H", body, 2)
        ext = ""
        if kind == 1 and len(body) >= 6:
            (n,) = struct.unpack_from("<H", body, 4)
            ext = body[6:6 + 2 * n].decode("utf-16-le")
        out.append(("embedding" if kind == 1 else "storage", item_id, ext, (attr >> 4) & 3))
    return out


def first_page_copies(docx):
    """Header and footer parts that only a section's first page shows.

    The conversion makes them as copies of the section's own header or footer
    with what the first page hides left out, so their drawings are the same
    objects drawn again, not objects of their own."""
    try:
        rels = docx.read("word/_rels/document.xml.rels")
        body = docx.read("word/document.xml")
    except KeyError:
        return set()
    targets = {m.group(1): m.group(2) for m in re.finditer(rb'<Relationship [^>]*?Id="([^"]+)"[^>]*?Target="([^"]+)"', rels)}
    first, other = set(), set()
    for m in re.finditer(rb'<w:(?:header|footer)Reference ([^>]*)/>', body):
        attrs = m.group(1)
        kind = re.search(rb'w:type="([^"]+)"', attrs)
        rid = re.search(rb'r:id="([^"]+)"', attrs)
        if not rid or rid.group(1) not in targets:
            continue
        part = "word/" + targets[rid.group(1)].decode()
        (first if kind and kind.group(1) == b"first" else other).add(part)
    return first - other


def main():
    docx = zipfile.ZipFile(sys.argv[1])
    totals = {"pictures": 0, "shapes": 0, "groups": 0, "nested": 0}
    copies = first_page_copies(docx)
    for name in docx.namelist():
        if not STORY.match(name) or name in copies:
            continue
        xml = FALLBACK.sub(b"", docx.read(name))
        totals["pictures"] += count(xml, b"pic:pic")
        totals["shapes"] += count(xml, b"wps:wsp")
        totals["groups"] += count(xml, b"wpg:wgp")
        totals["nested"] += count(xml, b"wpg:grpSp")
    for k, v in totals.items():
        print(f"{k}\t{v}")
    if len(sys.argv) < 4:
        return
    ole = olefile.OleFileIO(sys.argv[2])
    (flags,) = struct.unpack_from("<I", ole.openstream("FileHeader").read(), 36)
    compressed = bool(flags & 1)
    entries = bin_data_entries(ole, compressed)
    media = set(docx.namelist())
    with open(sys.argv[3], encoding="utf-8") as f:
        refs = json.load(f)
    for r in refs:
        if not 1 <= r <= len(entries):
            print(f"media\tFAIL\treference {r} beyond the {len(entries)} DocInfo entries")
            continue
        kind, item_id, ext, comp = entries[r - 1]
        stream = f"BinData/BIN{item_id:04X}.{ext}"
        if kind != "embedding" or not ole.exists(stream):
            print(f"media\tok\treference {r}: {kind} entry, no stream")
            continue
        data = ole.openstream(stream).read()
        if comp == 1 or (comp == 0 and compressed):
            data = inflate(data)
        low = ext.lower()
        if low == "pcx":
            print(f"media\tok\treference {r}: PCX, converted")
            continue
        part = f"word/media/hwp-{item_id}.{low}"
        if part not in media:
            print(f"media\tFAIL\treference {r}: {part} missing")
        elif docx.read(part) != data:
            print(f"media\tFAIL\treference {r}: {part} differs from {stream}")
        else:
            print(f"media\tok\treference {r}: {part} = {stream}")


main()

#!/usr/bin/env python3
"""Writes the paragraph texts of DOCX files with a reference word count.

    docx_word_counts.py file.docx... > counts.jsonl

Until the library reads DOCX itself, this stands in for the reader: for every
w:p of every XML part under word/ (stories, glossary), its text is the
w:t text of that paragraph alone (deleted text and field instructions left
out; a paragraph nested in a text box is a paragraph of its own), w:tab as a tab, w:br and w:cr as a line
feed, and U+FFFC for each drawing, picture or embedded object. The reference
count splits at the white-space characters U+0009-U+000D, U+0020, U+0085,
U+00A0, U+1680, U+2000-U+200A, U+2028, U+2029, U+202F, U+205F, U+3000 and at
U+FFFC, and counts the pieces that hold a character for which str.isalnum()
is true. One JSON object per line: file, part, index, text, count.
"""
import json
import os
import re
import sys
import zipfile

from lxml import etree

W = "http://schemas.openxmlformats.org/wordprocessingml/2006/main"
STRICT_W = "http://purl.oclc.org/ooxml/wordprocessingml/main"
PARTS = re.compile(r"^word/.*\.xml$")
SEPARATORS = set(chr(c) for c in list(range(0x09, 0x0E)) + [0x20, 0x85, 0xA0, 0x1680] + list(range(0x2000, 0x200B))
                 + [0x2028, 0x2029, 0x202F, 0x205F, 0x3000, 0xFFFC])
OBJECTS = {"drawing", "pict", "object"}


def is_w(el, *names):
    name = etree.QName(el)
    return name.namespace in (W, STRICT_W) and name.localname in names


def reference_count(text):
    words, piece = 0, False
    for ch in text:
        if ch in SEPARATORS:
            piece = False
        elif not piece and ch.isalnum():
            piece = True
            words += 1
    return words


def paragraph_text(p):
    out = []

    def walk(el):
        for child in el:
            if not isinstance(child.tag, str):
                continue
            if is_w(child, "p"):
                continue  # a nested paragraph (text box) is counted on its own
            if is_w(child, "t"):
                out.append(child.text or "")
            elif is_w(child, "tab"):
                out.append("\t")
            elif is_w(child, "br", "cr"):
                out.append("\n")
            elif is_w(child, *OBJECTS):
                out.append("\uFFFC")
                walk(child)
            elif is_w(child, "delText", "instrText"):
                continue
            else:
                walk(child)

    walk(p)
    return "".join(out)


def main():
    for path in sys.argv[1:]:
        name = os.path.splitext(os.path.basename(path))[0]
        try:
            z = zipfile.ZipFile(path)
        except zipfile.BadZipFile:
            continue
        for part in sorted(n for n in z.namelist() if PARTS.match(n)):
            try:
                root = etree.fromstring(z.read(part), etree.XMLParser(resolve_entities=False, huge_tree=True))
            except etree.XMLSyntaxError:
                continue
            paragraphs = [el for el in root.iter() if isinstance(el.tag, str) and is_w(el, "p")]
            for i, p in enumerate(paragraphs):
                text = paragraph_text(p)
                print(json.dumps({"file": name, "part": part, "index": i, "text": text,
                                  "count": reference_count(text)}, ensure_ascii=False))


if __name__ == "__main__":
    main()

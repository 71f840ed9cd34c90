#!/usr/bin/python3
"""Visible text of each story of a DOCX file, read with python-docx.

Prints one line per story: kind, key and text, separated by TABs. Kinds:
"body"; "header" and "footer" (key: the part name; each part referenced by a
section once); "footnote" and "endnote" (notes without a type, in part order;
key: the note id); "comment" (key: the comment id).

Text is taken from `w:t` outside `w:del`, `w:moveFrom`, `w:txbxContent` and
`mc:Fallback`; `w:tab`, `w:ptab`, `w:br` and `w:cr` of runs count as one
space, `w:noBreakHyphen` as "-", `w:sym` as its character; equations are
left out. Paragraphs (in cells too) are joined by a space and white space is
collapsed. python-docx does not open Strict packages; those are read from
the ZIP archive directly, with the same rules.
"""

import posixpath
import re
import sys
import zipfile

import docx
from lxml import etree

W_NS = {
    "http://schemas.openxmlformats.org/wordprocessingml/2006/main",
    "http://purl.oclc.org/ooxml/wordprocessingml/main",
}
M_NS = {
    "http://schemas.openxmlformats.org/officeDocument/2006/math",
    "http://purl.oclc.org/ooxml/officeDocument/math",
}
R_NS = {
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships",
    "http://purl.oclc.org/ooxml/officeDocument/relationships",
}
MC_NS = "http://schemas.openxmlformats.org/markup-compatibility/2006"

EXCLUDED = {"del", "moveFrom", "txbxContent"}


def split(tag):
    if not isinstance(tag, str) or not tag.startswith("{"):
        return None, None
    ns, _, local = tag[1:].partition("}")
    return ns, local


def is_w(el, local):
    ns, name = split(el.tag)
    return ns in W_NS and name == local


def text_of(el, out):
    """Appends the visible text below `el` (a paragraph) to `out`."""
    for child in el:
        ns, name = split(child.tag)
        if ns is None:
            continue
        if ns in W_NS and name in EXCLUDED:
            continue
        if ns == MC_NS and name == "Fallback":
            continue
        if ns in M_NS and name in ("oMath", "oMathPara"):
            continue
        if ns in W_NS:
            if name == "t":
                out.append(child.text or "")
                continue
            if name in ("tab", "ptab", "br", "cr") and is_w(el, "r"):
                out.append(" ")
                continue
            if name == "noBreakHyphen":
                out.append("-")
                continue
            if name == "sym":
                code = attr(child, "char")
                try:
                    out.append(chr(int(code, 16)))
                except (TypeError, ValueError):
                    pass
                continue
            if name == "p":
                # A paragraph inside a paragraph (in a text box outside
                # w:txbxContent, say) is its own paragraph.
                out.append(" ")
                text_of(child, out)
                out.append(" ")
                continue
        text_of(child, out)


def attr(el, local):
    for key, value in el.attrib.items():
        ns, name = split(key)
        if name == local and (ns is None or ns in W_NS):
            return value
    return None


def r_attr(el, local):
    for key, value in el.attrib.items():
        ns, name = split(key)
        if name == local and ns in R_NS:
            return value
    return None


def paragraphs(el):
    """The paragraphs of a story in document order, outside excluded content."""
    for child in el:
        ns, name = split(child.tag)
        if ns is None:
            continue
        if ns in W_NS and name in EXCLUDED:
            continue
        if ns == MC_NS and name == "Fallback":
            continue
        if ns in W_NS and name == "p":
            yield child
            continue
        yield from paragraphs(child)


def story_text(el):
    pieces = []
    for p in paragraphs(el):
        out = []
        text_of(p, out)
        pieces.append("".join(out))
    return re.sub(r"\s+", " ", " ".join(pieces)).strip()


def related(part, kind):
    for rel in part.rels.values():
        if rel.is_external:
            continue
        if rel.reltype.rsplit("/", 1)[-1] == kind:
            return rel.target_part
    return None


class ZipRel:
    def __init__(self, reltype, target_part, external):
        self.reltype = reltype
        self.target_part = target_part
        self.is_external = external


class ZipPart:
    """A package part read straight from the archive (for Strict packages)."""

    def __init__(self, archive, name):
        self.partname = "/" + name
        self.blob = archive.read(name)
        self.rels = {}
        folder, file = posixpath.split(name)
        rels_name = posixpath.join(folder, "_rels", file + ".rels")
        if rels_name not in archive.namelist():
            return
        for rel in etree.fromstring(archive.read(rels_name)):
            external = rel.get("TargetMode") == "External"
            target = rel.get("Target")
            part = None
            if not external:
                target_name = posixpath.normpath(posixpath.join(folder, target)).lstrip("/")
                if target.startswith("/"):
                    target_name = target.lstrip("/")
                if target_name in archive.namelist():
                    part = _LazyPart(archive, target_name)
                else:
                    external = True
            self.rels[rel.get("Id")] = ZipRel(rel.get("Type") or "", part, external)


class _LazyPart:
    def __init__(self, archive, name):
        self._archive = archive
        self._name = name
        self._part = None

    def __getattr__(self, attr):
        if self._part is None:
            self._part = ZipPart(self._archive, self._name)
        return getattr(self._part, attr)


def open_main_part(path):
    try:
        return docx.Document(path).part
    except Exception:
        archive = zipfile.ZipFile(path)
        for rel in etree.fromstring(archive.read("_rels/.rels")):
            if rel.get("Type", "").endswith("/officeDocument"):
                return ZipPart(archive, rel.get("Target").lstrip("/"))
        raise


def main(path):
    try:
        main_part = open_main_part(path)
    except Exception as e:
        print("error\t\t" + type(e).__name__)
        return
    root = etree.fromstring(main_part.blob)
    body = next((c for c in root if is_w(c, "body")), None)
    lines = [("body", "", story_text(body) if body is not None else "")]

    seen = set()
    for ref in root.iter():
        if not (is_w(ref, "headerReference") or is_w(ref, "footerReference")):
            continue
        rid = r_attr(ref, "id")
        rel = main_part.rels.get(rid)
        if rel is None or rel.is_external:
            continue
        name = str(rel.target_part.partname).lstrip("/")
        if name in seen:
            continue
        seen.add(name)
        kind = "header" if is_w(ref, "headerReference") else "footer"
        part_root = etree.fromstring(rel.target_part.blob)
        lines.append((kind, name, story_text(part_root)))

    for kind in ("footnote", "endnote"):
        part = related(main_part, kind + "s")
        if part is None:
            continue
        for note in etree.fromstring(part.blob):
            if not is_w(note, kind) or attr(note, "type") not in (None, "normal"):
                continue
            lines.append((kind, attr(note, "id") or "", story_text(note)))

    part = related(main_part, "comments")
    if part is not None:
        for comment in etree.fromstring(part.blob):
            if is_w(comment, "comment"):
                lines.append(("comment", attr(comment, "id") or "", story_text(comment)))

    for kind, key, text in lines:
        print(kind + "\t" + key + "\t" + text)


if __name__ == "__main__":
    main(sys.argv[1])

#!/usr/bin/env python3
"""Writes the list definitions and numbered paragraphs of a DOCX file as JSON.

    docx_lists.py input.docx output.json [--libreoffice]

Until the library reads DOCX itself, this stands in for the reader of
word/numbering.xml: every w:abstractNum and w:num, and for each body paragraph
in reading order (tables entered, text boxes left out) its list membership:
its own w:numPr, else that of its paragraph style (following w:basedOn). With
--libreoffice and soffice on the path, the file's plain-text export (which
prints list labels) is added as "libreoffice": a list of lines.
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import zipfile

from lxml import etree

W = "http://schemas.openxmlformats.org/wordprocessingml/2006/main"


def q(name):
    return "{%s}%s" % (W, name)


def val(el, child):
    c = el.find(q(child)) if el is not None else None
    return None if c is None else c.get(q("val"))


def read_level(lvl):
    level = {"text": "%1.", "fmt": "decimal", "start": 1, "restart": True, "restart_level": None,
             "is_legal": False}
    if val(lvl, "start") is not None:
        level["start"] = int(val(lvl, "start"))
    if val(lvl, "numFmt") is not None:
        level["fmt"] = val(lvl, "numFmt")
    if lvl.find(q("lvlText")) is not None:
        level["text"] = val(lvl, "lvlText") or ""
    restart = val(lvl, "lvlRestart")
    if restart is not None:
        if int(restart) == 0:
            level["restart"] = False
        else:
            level["restart_level"] = int(restart)
    legal = lvl.find(q("isLgl"))
    if legal is not None:
        level["is_legal"] = legal.get(q("val"), "true") not in ("0", "false", "off")
    return level


def read_numbering(root):
    abstracts, nums = [], []
    for a in root.iter(q("abstractNum")):
        levels = {}
        for lvl in a.findall(q("lvl")):
            levels[int(lvl.get(q("ilvl"), "0"))] = read_level(lvl)
        # Levels by number; a gap is filled with the default level.
        count = max(levels) + 1 if levels else 0
        default = read_level(etree.Element(q("lvl")))
        abstracts.append({"id": int(a.get(q("abstractNumId"))),
                          "levels": [levels.get(i, default) for i in range(min(count, 9))]})
    for n in root.iter(q("num")):
        entry = {"id": int(n.get(q("numId"))), "abstract_id": int(val(n, "abstractNumId")),
                 "start_overrides": [], "level_overrides": []}
        for o in n.findall(q("lvlOverride")):
            level = int(o.get(q("ilvl"), "0"))
            if val(o, "startOverride") is not None:
                entry["start_overrides"].append([level, int(val(o, "startOverride"))])
            if o.find(q("lvl")) is not None:
                entry["level_overrides"].append({"level": level, "definition": read_level(o.find(q("lvl")))})
        nums.append(entry)
    return abstracts, nums


def style_numbering(styles_root):
    """Style id -> (numId or None, ilvl or None), following w:basedOn."""
    own, based = {}, {}
    if styles_root is None:
        return {}
    for s in styles_root.iter(q("style")):
        sid = s.get(q("styleId"))
        num_pr = s.find(q("pPr") + "/" + q("numPr"))
        if num_pr is not None:
            num = val(num_pr, "numId")
            ilvl = val(num_pr, "ilvl")
            own[sid] = (None if num is None else int(num), None if ilvl is None else int(ilvl))
        if val(s, "basedOn") is not None:
            based[sid] = val(s, "basedOn")
    resolved = {}
    for sid in set(own) | set(based):
        cur, seen = sid, set()
        while cur is not None and cur not in own and cur not in seen:
            seen.add(cur)
            cur = based.get(cur)
        if cur in own:
            resolved[sid] = own[cur]
    return resolved


def paragraph_text(p):
    """The paragraph's text; a line break is "\\n" and a footnote or endnote
    mark "\\x01" (the export prints the note's number there)."""
    out = []
    marks = {q("tab"): "\t", q("br"): "\n", q("cr"): "\n", q("footnoteReference"): "\x01",
             q("endnoteReference"): "\x01", q("noBreakHyphen"): "\u2011"}
    for el in p.iter(q("t"), *marks):
        # Text of nested text boxes belongs to their own story.
        if any(a.tag == q("txbxContent") for a in el.iterancestors() if a is not p and p in a.iterancestors()):
            continue
        out.append(marks.get(el.tag, el.text or ""))
    return "".join(out)


def body_paragraphs(body):
    for p in body.iter(q("p")):
        if any(a.tag == q("txbxContent") for a in p.iterancestors()):
            continue
        yield p


def libreoffice_lines(path):
    soffice = shutil.which("soffice") or shutil.which("libreoffice")
    if not soffice:
        return None
    # A profile of its own: instances started at the same time by other tests
    # would otherwise share the user's profile, and all but one would fail.
    with tempfile.TemporaryDirectory() as out, tempfile.TemporaryDirectory() as profile:
        subprocess.run([soffice, "--headless", "--norestore", "-env:UserInstallation=file://" + profile,
                        "--convert-to", "txt:Text", "--outdir", out, path],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=300)
        name = os.path.splitext(os.path.basename(path))[0] + ".txt"
        with open(os.path.join(out, name), encoding="utf-8-sig", errors="replace") as f:
            return f.read().splitlines()


def main():
    src, dst = sys.argv[1], sys.argv[2]
    with zipfile.ZipFile(src) as z:
        names = set(z.namelist())
        parser = etree.XMLParser(resolve_entities=False, no_network=True, huge_tree=False)
        document = etree.fromstring(z.read("word/document.xml"), parser)
        numbering = etree.fromstring(z.read("word/numbering.xml"), parser) if "word/numbering.xml" in names else None
        styles = etree.fromstring(z.read("word/styles.xml"), parser) if "word/styles.xml" in names else None
    abstracts, nums = read_numbering(numbering) if numbering is not None else ([], [])
    by_style = style_numbering(styles)
    paragraphs = []
    for p in body_paragraphs(document.find(q("body"))):
        ppr = p.find(q("pPr"))
        style = val(ppr, "pStyle")
        num, level = by_style.get(style, (None, None))
        own = ppr.find(q("numPr")) if ppr is not None else None
        if own is not None:
            if val(own, "numId") is not None:
                num = int(val(own, "numId"))
            if val(own, "ilvl") is not None:
                level = int(val(own, "ilvl"))
        paragraphs.append({"num": num or 0, "level": level or 0, "text": paragraph_text(p)})
    result = {"abstract_nums": abstracts, "nums": nums, "paragraphs": paragraphs,
              "libreoffice": libreoffice_lines(src) if "--libreoffice" in sys.argv else None}
    with open(dst, "w", encoding="utf-8") as f:
        json.dump(result, f, ensure_ascii=False, indent=1)


if __name__ == "__main__":
    main()

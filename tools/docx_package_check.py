#!/usr/bin/python3
"""Checks that a DOCX package holds together.

    docx_package_check.py FILE... [--no-python-docx]

For each file prints "ok FILE" or one line "bad FILE: problem" per problem,
and exits 1 when any file has one. A package holds together when:
  - every ZIP entry reads back with its CRC (as `unzip -t` checks);
  - every XML part (and every .rels part) is well formed;
  - every part has a content type, and every override names a part;
  - every internal relationship target is a part of the package, and the
    ids of one .rels part are unique;
  - every relationship id an XML part uses (attributes in the
    relationships namespace, VML's o:relid, and the relId with which
    diagram data names its drawing, looked up in every part that refers to
    the data part) is declared in that part's .rels;
  - python-docx opens it (unless --no-python-docx).
"""
import posixpath
import sys
import zipfile

from lxml import etree

PR = "http://schemas.openxmlformats.org/package/2006/relationships"
CT = "http://schemas.openxmlformats.org/package/2006/content-types"
REL_NS = ("http://schemas.openxmlformats.org/officeDocument/2006/relationships",
          "http://purl.oclc.org/ooxml/officeDocument/relationships")
O_RELID = "{urn:schemas-microsoft-com:office:office}relid"
DSP = "http://schemas.microsoft.com/office/drawing/2008/diagram"
PARSER = etree.XMLParser(resolve_entities=False, no_network=True, huge_tree=True)


def rels_name(part):
    return posixpath.join(posixpath.dirname(part), "_rels", posixpath.basename(part) + ".rels")


def source_of(rels):
    """The part a .rels part belongs to ("" for the package)."""
    folder = posixpath.dirname(posixpath.dirname(rels))
    base = posixpath.basename(rels)[:-len(".rels")]
    return posixpath.join(folder, base) if folder else base


def extension(name):
    base = posixpath.basename(name)
    return base.rsplit(".", 1)[1].lower() if "." in base else ""


def resolve(source, target):
    if target.startswith("/"):
        return target.lstrip("/")
    return posixpath.normpath(posixpath.join(posixpath.dirname(source), target))


def check(path, python_docx):
    problems = []
    try:
        z = zipfile.ZipFile(path)
    except Exception as e:  # noqa: BLE001
        return ["not a ZIP file: %s" % e]
    with z:
        names = z.namelist()
        lower = {n.lower(): n for n in names}
        try:
            bad = z.testzip()
            if bad:
                problems.append("CRC error in %s" % bad)
        except Exception as e:  # noqa: BLE001
            problems.append("ZIP test failed: %s" % e)
        trees = {}
        for n in names:
            if n.endswith("/"):
                continue
            if n.lower().endswith((".xml", ".rels")):
                try:
                    trees[n] = etree.fromstring(z.read(n), PARSER)
                except Exception as e:  # noqa: BLE001
                    problems.append("%s is not well formed: %s" % (n, e))
        # Content types.
        types = trees.get("[Content_Types].xml")
        defaults, overrides = {}, {}
        if types is None:
            problems.append("no [Content_Types].xml")
        else:
            for e in types.iter("{%s}Default" % CT):
                defaults[e.get("Extension", "").lower()] = e.get("ContentType", "")
            for e in types.iter("{%s}Override" % CT):
                name = e.get("PartName", "").lstrip("/")
                overrides[name.lower()] = e.get("ContentType", "")
                if name.lower() not in lower:
                    problems.append("content type override for missing part %s" % name)
            for n in names:
                if n.endswith("/") or n == "[Content_Types].xml":
                    continue
                if n.lower() not in overrides and extension(n) not in defaults:
                    problems.append("%s has no content type" % n)
        type_of = lambda n: overrides.get(n.lower(), defaults.get(extension(n), ""))
        # Relationships.
        declared = {}  # source part -> {id: (type, target or None when external)}
        for n, root in trees.items():
            if not n.endswith(".rels"):
                continue
            source = source_of(n)
            ids = {}
            for r in root.iter("{%s}Relationship" % PR):
                rid = r.get("Id")
                if rid in ids:
                    problems.append("%s: id %s declared twice" % (n, rid))
                external = r.get("TargetMode") == "External"
                target = None if external else resolve(source, r.get("Target", ""))
                ids[rid] = (r.get("Type", ""), target)
                if not external and target.lower() not in lower:
                    problems.append("%s: %s targets missing part %s" % (n, rid, target))
            declared[source] = ids
        for n, root in trees.items():
            if n.endswith(".rels") or n == "[Content_Types].xml":
                continue
            own = declared.get(n, {})
            used = set()
            for e in root.iter():
                if not isinstance(e.tag, str):
                    continue
                for name, value in e.attrib.items():
                    if name == O_RELID or (name.startswith("{") and name[1:].split("}")[0] in REL_NS):
                        used.add(value)
            for rid in sorted(used):
                if rid and rid not in own:
                    problems.append("%s uses relationship %s, not declared in its .rels" % (n, rid))
        # Diagram data names its drawing by an id of the part that refers to it.
        for n, root in trees.items():
            ext = next(root.iter("{%s}dataModelExt" % DSP), None) if not n.endswith(".rels") else None
            if ext is None or not ext.get("relId"):
                continue
            rid = ext.get("relId")
            for source, ids in declared.items():
                if not any(t is not None and t.lower() == n.lower() for _, t in ids.values()):
                    continue
                rel = ids.get(rid)
                if rel is None:
                    problems.append("%s: drawing relId %s is not declared by %s" % (n, rid, source))
                elif rel[1] is None or "diagramDrawing" not in type_of(rel[1]):
                    problems.append("%s: drawing relId %s of %s targets %s, no diagram drawing" % (n, rid, source, rel[1]))
    if python_docx and not problems:
        try:
            import docx  # noqa: PLC0415
            docx.Document(path)
        except Exception as e:  # noqa: BLE001
            problems.append("python-docx cannot open it: %s" % str(e).splitlines()[0] if str(e) else type(e).__name__)
    return problems


def main(argv):
    python_docx = "--no-python-docx" not in argv
    files = [a for a in argv if not a.startswith("--")]
    failed = False
    for f in files:
        problems = check(f, python_docx)
        if problems:
            failed = True
            for p in problems:
                print("bad %s: %s" % (f, p))
        else:
            print("ok %s" % f)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

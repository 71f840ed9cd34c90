#!/usr/bin/env python3
"""Independent check of written HWPX packages (zipfile + xml.etree only).

Usage: check-hwpx-package.py PACKAGE.hwpx [...]

For each package:
  - `unzip -t` passes (when unzip is installed) and zipfile's CRC test passes;
  - the first entry is "mimetype", stored, holding exactly
    "application/hwp+zip"; no entry name leaves the package folder;
  - the parts content.hpf lists (isEmbeded not "0") are in the archive;
  - every XML part (.xml, .hpf, .rdf) is well formed (and `xmllint --noout`
    agrees when xmllint is installed);
  - each hp:fieldEnd beginIDRef names an hp:fieldBegin id written earlier in
    the same section part;
  - each hp:masterPage idRef of a section names a manifest item of
    content.hpf whose entry exists;
  - META-INF/container.rdf (when present) lists Contents/header.xml and then
    the section parts in order;
  - every member of an hp:container carries "groupLevel" as its last
    attribute.
Prints one line per problem; exit status 1 when there is any.
"""

import re
import shutil
import subprocess
import sys
import tempfile
import zipfile
import xml.etree.ElementTree as ET

HP = "http://www.hancom.co.kr/hwpml/2011/paragraph"
OPF = "http://www.idpf.org/2007/opf/"
RDF = "http://www.w3.org/1999/02/22-rdf-syntax-ns#"
MEMBER_KINDS = {"line", "connectLine", "rect", "ellipse", "arc", "polygon", "curve", "pic", "container",
                "ole", "chart", "equation"}
SECTION_RE = re.compile(r"^Contents/section(\d+)\.xml$")


def local(tag):
    return tag.rsplit("}", 1)[-1]


def ns_of(tag):
    return tag[1:].split("}", 1)[0] if tag.startswith("{") else ""


def check_archive(path, problems):
    if shutil.which("unzip"):
        r = subprocess.run(["unzip", "-tqq", path], capture_output=True, text=True)
        if r.returncode != 0:
            problems.append(f"unzip -t: {(r.stdout + r.stderr).strip()}")
    with zipfile.ZipFile(path) as z:
        bad = z.testzip()
        if bad:
            problems.append(f"zip CRC: {bad}")
        infos = z.infolist()
        if not infos or infos[0].filename != "mimetype":
            problems.append("first entry is not mimetype")
        else:
            if infos[0].compress_type != zipfile.ZIP_STORED:
                problems.append("mimetype is not stored")
            if z.read(infos[0]) != b"application/hwp+zip":
                problems.append("mimetype content differs")
        for info in infos:
            name = info.filename
            if name.startswith("/") or ".." in name.split("/") or "\\" in name:
                problems.append(f"entry name leaves the package: {name!r}")


def parse_parts(z, problems):
    parts = {}
    xmllint = shutil.which("xmllint")
    for name in z.namelist():
        if not name.endswith((".xml", ".hpf", ".rdf")):
            continue
        data = z.read(name)
        try:
            parts[name] = ET.fromstring(data)
        except ET.ParseError as e:
            problems.append(f"not well formed: {name}: {e}")
            continue
        if xmllint:
            with tempfile.NamedTemporaryFile(suffix=".xml") as f:
                f.write(data)
                f.flush()
                r = subprocess.run([xmllint, "--noout", f.name], capture_output=True, text=True)
                if r.returncode != 0:
                    problems.append(f"xmllint: {name}: {r.stderr.strip().splitlines()[0] if r.stderr else ''}")
    return parts


def check_field_ends(name, root, problems):
    seen = set()
    for el in root.iter():
        if ns_of(el.tag) != HP:
            continue
        if local(el.tag) == "fieldBegin":
            seen.add(el.get("id"))
        elif local(el.tag) == "fieldEnd":
            ref = el.get("beginIDRef")
            if ref not in seen:
                problems.append(f"{name}: fieldEnd beginIDRef={ref} names no earlier fieldBegin")


def manifest_items(parts, names, problems):
    hpf = parts.get("Contents/content.hpf")
    items = {}
    if hpf is None:
        return items
    for el in hpf.iter():
        if local(el.tag) == "item":
            items[el.get("id")] = el.get("href")
            if el.get("isEmbeded") != "0" and el.get("href", "") not in names:
                problems.append(f"content.hpf lists a missing part: {el.get('href', '')}")
    return items


def check_master_pages(name, root, items, names, problems):
    for el in root.iter():
        if ns_of(el.tag) == HP and local(el.tag) == "masterPage":
            ref = el.get("idRef")
            href = items.get(ref)
            if href is None:
                problems.append(f"{name}: masterPage idRef={ref} names no manifest item")
            elif href not in names:
                problems.append(f"{name}: masterPage idRef={ref} names {href}, which is not in the package")


def check_rdf(parts, sections, problems):
    rdf = parts.get("META-INF/container.rdf")
    if rdf is None:
        return
    listed = []
    for d in rdf:
        if local(d.tag) != "Description":
            continue
        for child in d:
            if local(child.tag) == "hasPart":
                listed.append(child.get(f"{{{RDF}}}resource"))
    want = ["Contents/header.xml"] + sections
    if listed != want:
        problems.append(f"container.rdf lists {listed}, expected {want}")


def check_group_levels(name, data, problems):
    # Attribute order matters here, so read the raw start tags of the members
    # of each container with a tiny scanner over the part's text.
    text = data.decode("utf-8", "replace")
    depth_stack = []  # per open element: True when it is an hp:container
    for m in re.finditer(r"<(/?)([A-Za-z0-9_:]+)((?:\s+[^\s=]+\s*=\s*(?:\"[^\"]*\"|'[^']*'))*)\s*(/?)>", text):
        closing, qname, attrs, empty = m.group(1), m.group(2), m.group(3), m.group(4)
        if closing:
            if depth_stack:
                depth_stack.pop()
            continue
        prefix, _, loc = qname.rpartition(":")
        in_container = bool(depth_stack) and depth_stack[-1][0]
        if in_container and prefix == "hp" and loc in MEMBER_KINDS:
            names = re.findall(r"([^\s=]+)\s*=", attrs)
            if not names or names[-1] != "groupLevel":
                problems.append(f"{name}: container member hp:{loc} at byte {m.start()} has "
                                f"{'no groupLevel' if 'groupLevel' not in names else 'groupLevel not last'}")
        is_container = prefix == "hp" and loc == "container"
        if not empty:
            # Only direct children of a container are members.
            depth_stack.append((is_container, loc))


def check_package(path):
    problems = []
    try:
        check_archive(path, problems)
        with zipfile.ZipFile(path) as z:
            names = set(z.namelist())
            parts = parse_parts(z, problems)
            sections = sorted((n for n in names if SECTION_RE.match(n)),
                              key=lambda n: int(SECTION_RE.match(n).group(1)))
            items = manifest_items(parts, names, problems)
            for s in sections:
                if s in parts:
                    check_field_ends(s, parts[s], problems)
                    check_master_pages(s, parts[s], items, names, problems)
                check_group_levels(s, z.read(s), problems)
            check_rdf(parts, sections, problems)
    except (zipfile.BadZipFile, OSError) as e:
        problems.append(f"not a ZIP package: {e}")
    return problems


def main(argv):
    if len(argv) < 2:
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    failed = False
    for path in argv[1:]:
        for p in check_package(path):
            print(f"{path}: {p}")
            failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

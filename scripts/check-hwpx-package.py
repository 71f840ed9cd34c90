#!/usr/bin/env python3
"""Independent check of written HWPX packages (Python's zipfile and XML
parser, and `unzip -t`), for packages written by resave.

    scripts/check-hwpx-package.py FILE.hwpx...

For each package: `unzip -t` passes; the first entry is "mimetype", stored,
holding exactly "application/hwp+zip"; every entry's CRC checks; every XML
part (.xml, .hpf, .rdf) parses; the parts content.hpf lists (isEmbeded not
"0") are in the archive; no entry name leaves the package folder. Prints one
line per problem and exits 1 when there is any.
"""
import subprocess
import sys
import zipfile
import xml.etree.ElementTree as ET

OPF = "{http://www.idpf.org/2007/opf/}"


def check(path):
    problems = []
    try:
        test = subprocess.run(["unzip", "-tqq", path], capture_output=True, text=True)
        if test.returncode != 0:
            problems.append(f"unzip -t: {test.stdout.strip()} {test.stderr.strip()}")
    except FileNotFoundError:
        pass
    try:
        zf = zipfile.ZipFile(path)
    except zipfile.BadZipFile as e:
        return problems + [f"not a ZIP archive: {e}"]
    with zf:
        infos = zf.infolist()
        if not infos or infos[0].filename != "mimetype":
            problems.append("first entry is not mimetype")
        else:
            if infos[0].compress_type != zipfile.ZIP_STORED:
                problems.append("mimetype is not stored")
            if zf.read(infos[0]) != b"application/hwp+zip":
                problems.append("mimetype content differs")
        bad = zf.testzip()
        if bad:
            problems.append(f"CRC error in {bad}")
        names = set()
        for info in infos:
            name = info.filename
            names.add(name)
            if name.startswith("/") or ".." in name.split("/") or "\\" in name:
                problems.append(f"entry name leaves the package: {name!r}")
            if name.lower().endswith((".xml", ".hpf", ".rdf")):
                try:
                    ET.fromstring(zf.read(info))
                except ET.ParseError as e:
                    problems.append(f"{name}: not well formed: {e}")
        if "Contents/content.hpf" in names:
            try:
                root = ET.fromstring(zf.read("Contents/content.hpf"))
                for item in root.iter(OPF + "item"):
                    href = item.get("href", "")
                    if item.get("isEmbeded") == "0":
                        continue
                    if href not in names:
                        problems.append(f"content.hpf lists a missing part: {href}")
            except ET.ParseError:
                pass
    return problems


def main(argv):
    if len(argv) < 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    failed = False
    for path in argv[1:]:
        for p in check(path):
            print(f"{path}: {p}")
            failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

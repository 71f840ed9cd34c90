#!/usr/bin/env python3
"""Independent check of written HWP 5 files (python3-olefile only).

Usage: check-hwp5-file.py FILE.hwp [...]

For each file: olefile opens it with raise_defects=DEFECT_INCORRECT, every
stream reads to its end, and the FileHeader, DocInfo and BodyText/Section0
streams are there. Prints one line per problem; exit status 1 when there is
any.
"""

import sys

import olefile


def check(path):
    problems = []
    try:
        ole = olefile.OleFileIO(path, raise_defects=olefile.DEFECT_INCORRECT)
    except Exception as e:  # noqa: BLE001 - any refusal is the finding
        return [f"{path}: olefile refuses the file: {e}"]
    names = set()
    for parts in ole.listdir(streams=True, storages=False):
        name = "/".join(parts)
        names.add(name)
        try:
            data = ole.openstream(parts).read()
            if len(data) != ole.get_size(parts):
                problems.append(f"{path}: {name}: read {len(data)} of {ole.get_size(parts)} bytes")
        except Exception as e:  # noqa: BLE001
            problems.append(f"{path}: {name}: {e}")
    for needed in ("FileHeader", "DocInfo", "BodyText/Section0"):
        if needed not in names:
            problems.append(f"{path}: no {needed} stream")
    ole.close()
    return problems


def main(argv):
    if len(argv) < 2:
        print(__doc__.strip())
        return 2
    problems = []
    for path in argv[1:]:
        problems += check(path)
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

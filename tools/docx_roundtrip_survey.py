#!/usr/bin/python3
"""Round trip of many DOCX files through the DOCX reader and writer.

    docx_roundtrip_survey.py [--mutate] BUILD_DIR SCRATCH_DIR INPUT...

(--mutate may also stand after the inputs.)

Each INPUT is a DOCX file, an HWP or HWPX file (converted first with
BUILD_DIR/tools/hwp_to_docx) or a folder searched for all three. Every DOCX
goes through BUILD_DIR/tools/docx_roundtrip (read, write, read again), and
the written package through docx_package_check.py. One line per file:
  clean FILE                         (what a read or the write left out is
                                     given after it as "reported")
  model FILE: first difference       (the second read differs)
  package FILE: first problem        (the written package does not hold)
  fail FILE: why                     (conversion, read or write failed)
then the figures. Exit status 1 when a file is not clean. With --mutate
every DOCX also goes through in the variants of docx_mutations.py, each
counted as a file of its own, named FILE#VARIANT.
"""
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import docx_mutations  # noqa: E402
import docx_package_check  # noqa: E402

EXTENSIONS = (".docx", ".docm", ".dotx", ".dotm", ".hwp", ".hwpx")


def inputs(args):
    for a in args:
        if os.path.isdir(a):
            for folder, _, files in sorted(os.walk(a)):
                for f in sorted(files):
                    if f.lower().endswith(EXTENSIONS):
                        yield os.path.join(folder, f)
        else:
            yield a


def differences(stdout):
    """The lines of the differences section of docx_roundtrip's output."""
    lines = stdout.splitlines()
    for i, line in enumerate(lines):
        if line.startswith("differences: "):
            n = int(line.split(": ", 1)[1])
            return n, [l.strip() for l in lines[i + 1:i + 1 + n]]
        if line.startswith("second read: "):
            return -1, [line]
    return -1, ["no differences section"]


def section(stdout, title):
    """The lines of one titled section ("read warnings", "write report") of docx_roundtrip's output."""
    lines = stdout.splitlines()
    for i, line in enumerate(lines):
        if line.startswith(title + ": "):
            n = int(line.split(": ", 1)[1])
            return [l.strip() for l in lines[i + 1:i + 1 + n]]
    return []


def survey_one(build, label, docx, out, counts):
    r = subprocess.run([os.path.join(build, "tools", "docx_roundtrip"), docx, out], capture_output=True, text=True,
                       errors="replace", timeout=600)
    if r.returncode != 0:
        counts["fail"] += 1
        print("fail %s: docx_roundtrip: %s" % (label, r.stderr.strip()[:200]))
        return
    count, diff = differences(r.stdout)
    problems = docx_package_check.check(out, True)
    if count != 0:
        counts["model"] += 1
        print("model %s: %d: %s" % (label, count, " | ".join(diff[:3])[:600]))
    if problems:
        counts["package"] += 1
        print("package %s: %d: %s" % (label, len(problems), " | ".join(problems[:3])[:600]))
    if count == 0 and not problems:
        counts["clean"] += 1
        # What the first read or the write said it left out: a loss, but one reported.
        reported = section(r.stdout, "read warnings") + section(r.stdout, "write report")
        if reported:
            counts["reported"] += 1
            print("clean %s (reported %d: %s)" % (label, len(reported), " | ".join(reported[:2])[:300]))
        else:
            print("clean %s" % label)


def main(argv):
    # --mutate may stand anywhere among the arguments.
    mutate = "--mutate" in argv
    argv = [a for a in argv if a != "--mutate"]
    if len(argv) < 3:
        print(__doc__)
        return 2
    build, scratch = argv[0], argv[1]
    os.makedirs(scratch, exist_ok=True)
    counts = {"clean": 0, "reported": 0, "model": 0, "package": 0, "fail": 0}
    files = 0
    for n, path in enumerate(inputs(argv[2:])):
        files += 1
        stem = "%03d-%s" % (n, os.path.basename(path))
        docx = path
        if path.lower().endswith((".hwp", ".hwpx")):
            docx = os.path.join(scratch, stem + ".docx")
            r = subprocess.run([os.path.join(build, "tools", "hwp_to_docx"), path, docx], capture_output=True,
                               text=True, errors="replace", timeout=600)
            if r.returncode != 0:
                counts["fail"] += 1
                print("fail %s: hwp_to_docx: %s" % (path, r.stderr.strip()[:200]))
                continue
        survey_one(build, path, docx, os.path.join(scratch, stem + ".again.docx"), counts)
        if mutate:
            for name, variant in docx_mutations.variants(docx, os.path.join(scratch, stem)):
                files += 1
                survey_one(build, "%s#%s" % (path, name), variant, variant[:-5] + ".again.docx", counts)
    # A file whose model and package both differ counts in both figures.
    print("files %d, clean %d (%d with losses reported), model differs %d, package problems %d, failed %d" % (
        files, counts["clean"], counts["reported"], counts["model"], counts["package"], counts["fail"]))
    return 0 if counts["clean"] == files else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

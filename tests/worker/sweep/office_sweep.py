#!/usr/bin/env python3
"""The office-suite check of documents we do not have: the sweep's cases.

  office_sweep.py --template SimpleCompose.hwpx --converter hwp_to_docx --drel drel --work DIR
      [--jobs 4] [--pages-min P] [--text-share-min T] [--keep] [--mix] [--only CASE ...]

Writes the one-feature cases of make_sweep.py with installed faces
(make_sweep.py --installed-faces --no-complex; with --mix the complex
layouts, mix_*, as well) under DIR/cases/hwpx and
runs check_office_render.py over them: each case converted to DOCX, opened
in LibreOffice and compared with drel's pages of the case, with the floors
given. Exit status 77 (skipped) when the template is missing, else
check_office_render.py's.
"""
import argparse
import os
import shutil
import subprocess
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
import make_sweep  # noqa: E402


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--template", required=True)
    ap.add_argument("--converter", required=True)
    ap.add_argument("--drel", required=True)
    ap.add_argument("--work", required=True)
    ap.add_argument("--jobs", default="4")
    ap.add_argument("--pages-min", default="0")
    ap.add_argument("--text-share-min", default="0")
    ap.add_argument("--keep", action="store_true")
    ap.add_argument("--mix", action="store_true", help="the complex layouts (mix_*) too")
    ap.add_argument("--only", nargs="*", default=[])
    args = ap.parse_args()
    if not os.path.exists(args.template):
        print(f"template {args.template} missing: nothing measured")
        return 77
    cases = Path(args.work) / "cases"
    shutil.rmtree(cases, ignore_errors=True)
    with open(os.devnull, "w") as quiet:
        stdout, sys.stdout = sys.stdout, quiet
        try:
            # The one-feature cases the floors were measured on; the complex
            # layouts are for drel's own page and save checks, and measured
            # here only when asked.
            make_sweep.build(args.template, str(cases / "hwpx"), installed_faces=True, complex_layouts=args.mix)
        finally:
            sys.stdout = stdout
    cmd = [sys.executable, str(HERE.parent / "hwp_to_word" / "corpus" / "check_office_render.py"),
           "--converter", args.converter, "--drel", args.drel, "--corpus", str(cases),
           "--work", str(Path(args.work) / "office"), "--jobs", args.jobs,
           "--pages-min", args.pages_min, "--text-share-min", args.text_share_min]
    if args.keep:
        cmd.append("--keep")
    if args.only:
        cmd += ["--only"] + [f"hwpx/{c}.hwpx" for c in args.only]
    return subprocess.run(cmd).returncode


if __name__ == "__main__":
    sys.exit(main())

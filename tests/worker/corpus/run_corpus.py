#!/usr/bin/env python3
"""Every corpus document through mirn_export_worker, in both directions.

  run_corpus.py --worker BIN --drel BIN --body-text BIN --corpus DIR --expected TSV [--update] [--jobs N]

Runs, each with a request naming the input's digest:
- every HWP 5, HWPX and HWP 3 document to DOCX ("hwp5/name.hwp");
- every DOCX document to HWPX ("docx/name.docx");
- every DOCX written by the first kind of run to HWPX ("hwp5/name.hwp>hwpx").
Each stream must pass check_stream.py; the same request run twice must
give byte-identical standard output; the peak resident memory of a run
must stay under 2 GiB. A DOCX that is done passes check_worker_output.py
docx (against tools/hwp_body_text of its source), an HWPX that is done
passes check_worker_output.py hwpx; one that came back from our own DOCX
is also rendered against the document the DOCX was made from.

The outcome of each run (done, or the error code) and what is behind it
(for a refusal the blocked items' reason codes and the failed checks of the
report; for a DOCX written, whether its body text differs from the
source's; for an HWPX that came back, whether its pages or its rendered
text differ from the original's) must equal the committed table of
expected outcomes; a changed or missing row fails. --update writes the
table from this run instead.

Ends with the figures of the round trips (how many came back, and each
one's pages and text ratio) and the line "N passed, N failed".
"""
import argparse
import concurrent.futures
import hashlib
import json
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
CHECK_STREAM = os.path.join(HERE, "..", "check_stream.py")
CHECK_OUTPUT = os.path.join(HERE, "check_worker_output.py")
PYTHON = "/usr/bin/python3"  # the system's, with python3-docx
RSS_LIMIT_KB = 2 * 1024 * 1024

# What stands behind a round trip whose HWPX renders otherwise than its
# original, as measured; printed under the row.
ROUND_TRIP_CAUSES = {
    "hwp5/nodehwp__kaist-055-v5.0.0.0.hwp>hwpx":
        "the document's paragraphs break Hangul only between words (bit 7 of their paragraph property word clear), "
        "as its stored lines do; a DOCX has no setting for the Korean break unit (w:wordWrap, which carries HWP's "
        "Latin unit, is Latin only), so the HWPX comes back with HWP's usual unit, between any two syllables "
        "(KEEP_WORD), and the heading cells \"소 속 학 과 학과장/전공책임교수\" break within their last word; "
        "given back the unit of words, the returned HWPX renders with a text ratio of 1.0000",
}


def request(data, name, direction):
    word = direction == "hwpx"
    return {
        "version": 1, "operationId": "corpus-" + hashlib.sha1(name.encode()).hexdigest()[:12],
        "sourceProduct": "word" if word else "hwp", "sourceMode": "normal",
        "sourceKind": "word-native" if word else "hwp-native", "targetFormat": direction,
        "sourceHash": hashlib.sha256(data).hexdigest(), "title": os.path.basename(name),
    }


def run_worker(args, req_path, input_path):
    p = subprocess.run(["/usr/bin/time", "-f", "%M", args.worker, "--request", req_path, "--input", input_path],
                       stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=600)
    err = p.stderr.decode("utf-8", "replace").splitlines()
    rss = int(err[-1]) if err and err[-1].strip().isdigit() else -1
    return p.stdout, rss


def outcome_of(stdout):
    lines = [json.loads(l) for l in stdout.decode("utf-8").splitlines()]
    report = next((m["report"] for m in lines if m.get("type") == "report"), None)
    last = lines[-1] if lines else {}
    outcome = "done" if last.get("type") == "done" else last.get("code", "no-output")
    behind = []
    if report is not None and outcome != "done":
        blocked = sorted({i["reasonCode"] for i in report["items"] if i["disposition"] == "blocked"})
        failed = [c["name"] for c in report["checks"] if not c["passed"]]
        behind = ["blocked " + b for b in blocked] + ["failed " + f for f in failed]
    return outcome, "; ".join(behind), report


def one_run(args, name, input_path, direction, work, source_docx=None, original=None):
    """The run's row and its problems; writes the output into work/out."""
    problems = []
    data = open(input_path, "rb").read()
    req_path = os.path.join(work, "request.json")
    with open(req_path, "w", encoding="utf-8") as f:
        json.dump(request(data, name, direction), f, ensure_ascii=False)
    stdout, rss = run_worker(args, req_path, input_path)
    again, _ = run_worker(args, req_path, input_path)
    if again != stdout:
        problems.append("a second run wrote different bytes")
    if rss < 0 or rss >= RSS_LIMIT_KB:
        problems.append(f"peak resident memory {rss} KiB")
    try:
        outcome, behind, report = outcome_of(stdout)
    except (ValueError, KeyError) as e:
        return (name, "unreadable-stream", ""), [f"stream: {e}"], None, rss
    expect = "success" if outcome == "done" else "error:" + outcome
    out_path = os.path.join(work, "out." + direction)
    chk = subprocess.run([sys.executable, CHECK_STREAM, "-", "--worker", args.worker, "--request", req_path,
                          "--expect", expect, "--output", out_path], input=stdout, stdout=subprocess.PIPE,
                         stderr=subprocess.STDOUT)
    if chk.returncode != 0:
        problems.append("check_stream: " + chk.stdout.decode("utf-8", "replace").strip())
    if outcome == "done" and chk.returncode == 0:
        if direction == "docx":
            text_path = os.path.join(work, "source.txt")
            with open(text_path, "wb") as f:
                t = subprocess.run([args.body_text, input_path], stdout=subprocess.PIPE)
                f.write(t.stdout)
            c = subprocess.run([PYTHON, CHECK_OUTPUT, "docx", out_path, text_path, work], stdout=subprocess.PIPE,
                               stderr=subprocess.STDOUT)
        else:
            c = subprocess.run([PYTHON, CHECK_OUTPUT, "hwpx", out_path, source_docx or input_path, args.drel, work]
                               + ([original] if original else []), stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        said = c.stdout.decode("utf-8", "replace").strip().splitlines()
        if c.returncode == 3:
            behind = "; ".join(l[len("differs: "):] for l in said if l.startswith("differs: "))
        if c.returncode in (0, 3):
            for line in said:
                if not line.startswith("differs: "):
                    print(f"note\t{name}\t{line}", flush=True)
        else:
            problems.append("output: " + " / ".join(said))
    figures = None
    if report is not None:
        figures = {k: report[k] for k in ("source", "output")}
    return (name, outcome, behind), problems, (out_path if outcome == "done" else None), (rss, figures)


def read_table(path):
    rows = {}
    if os.path.exists(path):
        for line in open(path, encoding="utf-8"):
            if line.startswith("#") or not line.strip():
                continue
            cols = line.rstrip("\n").split("\t")
            rows[cols[0]] = (cols[1], cols[2] if len(cols) > 2 else "")
    return rows


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    for a in ("--worker", "--drel", "--body-text", "--corpus", "--expected"):
        ap.add_argument(a, required=True)
    ap.add_argument("--update", action="store_true")
    ap.add_argument("--jobs", type=int, default=4)
    args = ap.parse_args()

    inputs = []
    for sub, direction in (("hwp5", "docx"), ("hwpx", "docx"), ("hwp3", "docx"), ("docx", "hwpx")):
        d = os.path.join(args.corpus, sub)
        if os.path.isdir(d):
            inputs += [(f"{sub}/{n}", os.path.join(d, n), direction) for n in sorted(os.listdir(d))]
    if not inputs:
        print("0 passed, 0 failed (no corpus)")
        return 0

    root = tempfile.mkdtemp(prefix="worker-corpus-")
    results = {}

    def task(item):
        name, path, direction, source_docx, original = item
        work = os.path.join(root, name.replace("/", "__").replace(">", "_to_"))
        os.makedirs(work, exist_ok=True)
        return name, direction, one_run(args, name, path, direction, work, source_docx, original)

    paths = {n: p for n, p, _ in inputs}
    with concurrent.futures.ThreadPoolExecutor(max(1, args.jobs)) as pool:
        first = list(pool.map(task, [(n, p, d, None, None) for n, p, d in inputs]))
        second = []
        for name, direction, (row, problems, out, extra) in first:
            results[name] = (row, problems, extra)
            if direction == "docx" and out:
                second.append((name + ">hwpx", out, "hwpx", out, paths[name]))
        for name, direction, (row, problems, out, extra) in pool.map(task, second):
            results[name] = (row, problems, extra)

    table = read_table(args.expected)
    passed = failed = 0
    for name in sorted(results):
        (n, outcome, behind), problems, extra = results[name]
        if not args.update:
            want = table.get(name)
            if want is None:
                problems = problems + ["no row in the table of expected outcomes"]
            elif want != (outcome, behind):
                problems = problems + [f"outcome {outcome} ({behind}) where the table has {want[0]} ({want[1]})"]
        rss, figures = extra if isinstance(extra, tuple) else (None, None)
        status = "ok" if not problems else "FAIL"
        detail = f"{outcome}" + (f" [{behind}]" if behind else "")
        if outcome == "done" and figures:
            detail += " " + json.dumps(figures["output"], sort_keys=True, separators=(",", ":"))
        print(f"{status}\t{name}\t{detail}\trss={rss}KiB")
        if name in ROUND_TRIP_CAUSES and "differs" in behind:
            print(f"\tcause: {ROUND_TRIP_CAUSES[name]}")
        for p in problems:
            print(f"\t{p}")
        passed += not problems
        failed += bool(problems)
    back = [n for n in sorted(results) if n.endswith(">hwpx") and not n.startswith("hwp3/")]
    came = [n for n in back if results[n][0][1] == "done"]
    print(f"round trips of HWP 5 and HWPX documents: {len(came)} of {len(back)} came back, "
          f"{sum(1 for n in came if not results[n][0][2])} of them rendered with the original's pages and text")
    if args.update:
        with open(args.expected, "w", encoding="utf-8") as f:
            f.write('# run\toutcome\twhat is behind it: blocked items and failed checks of a refusal; for a DOCX written, "body text differs" where hwp_body_text does not show text the DOCX rightly holds (ruby texts and note decorations are controls in HWP, caption numbers are auto-number controls, a table anchored mid-paragraph splits it); for an HWPX that came back from our own DOCX, "pages differ" or "text differs" where drel renders it on other pages than the original, or with a text ratio below 0.98' "\n")
            for name in sorted(results):
                _, outcome, behind = results[name][0]
                f.write(f"{name}\t{outcome}\t{behind}\n")
    shutil.rmtree(root, ignore_errors=True)
    print(f"{passed} passed, {failed} failed")
    return 0 if failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Checks a message stream of mirn_export_worker, independently of its code.

  check_stream.py STREAM --worker BINARY [--request FILE] [--expect WHAT] [--output FILE]
  check_stream.py --manifest-only --worker BINARY

STREAM is what the worker wrote to standard output ("-" for standard input).
Every line must be a JSON object that equals Python's compact, key-sorted,
non-ASCII-preserving form of itself, end in a line feed and carry the
envelope (version 1, the run's operationId and sourceHash, sequence numbers
0, 1, 2, ... without a gap). The message types must come in the order of a
successful run (progress read, map, write, verify; report; the chunks; done)
or a prefix of it followed by one error message. The report's planHash is
recomputed over its declared-order JSON, the chunks are reassembled and
compared with byteLength, chunks and sha256, and the done message's
engineManifestHash must be the one the worker prints for --manifest (whose
own hash is recomputed too). With --request the envelope must echo the
request's operationId and sourceHash, and outputName and mediaType are
derived again from its title and targetFormat.

--expect: "empty" (no output at all), "success", or "error:CODE" (the run
ends with an error message of that code). --output writes the reassembled
output bytes. Exit status 0 when every check passes; otherwise each failure
is printed and the status is 1.
"""
import argparse
import base64
import hashlib
import json
import re
import subprocess
import sys

ERROR_TEXT = "문서 내보내기를 완료하지 못했습니다. 원본은 유지됩니다."
STAGES = ["read", "map", "write", "verify"]
CHUNK = 65536
ENVELOPE = {"version", "operationId", "sourceHash", "sequence"}
KEYS = {
    "progress": {"stage", "message"},
    "report": {"planHash", "report"},
    "artifact_chunk": {"index", "data"},
    "done": {"planHash", "targetFormat", "outputName", "mediaType", "byteLength", "sha256", "chunks",
             "engineManifestHash"},
    "error": {"code", "message"},
}
MEDIA = {"docx": "application/vnd.openxmlformats-officedocument.wordprocessingml.document", "hwpx": "application/hwp+zip"}
COUNT_KEYS = ["paragraphs", "tables", "pictures", "shapes", "equations", "charts", "textCharacters"]
HEX64 = re.compile(r"[0-9a-f]{64}")
HEX40 = re.compile(r"[0-9a-f]{40}")
# The Unicode White_Space property.
WHITE_SPACE = set(range(0x09, 0x0E)) | {0x20, 0x85, 0xA0, 0x1680} | set(range(0x2000, 0x200B)) | \
    {0x2028, 0x2029, 0x202F, 0x205F, 0x3000}


def compact(value, sort):
    return json.dumps(value, sort_keys=sort, separators=(",", ":"), ensure_ascii=False)


def is_uint(v):
    return isinstance(v, int) and not isinstance(v, bool) and v >= 0


class Checker:
    def __init__(self):
        self.failures = []

    def check(self, ok, what):
        if not ok:
            self.failures.append(what)
        return ok


def derive_output_name(title, target):
    kept = [c for c in title if not (ord(c) <= 0x1F or 0x7F <= ord(c) <= 0x9F or c in '"*/:<>?\\|')][:160]
    s = "".join(kept)
    strip_ws = lambda t: t.strip("".join(map(chr, WHITE_SPACE)))
    s = strip_ws(s)
    # A title that is only an extension (".docx") names nothing, though the
    # trim below takes the extension's full stop.
    only_extension = s.startswith(".") and \
        s.strip(".").encode().lower() in (b"docx", b"hwpx", b"hwp", b"mirnh", b"mirnw")
    s = s.strip(".")
    for ext in (".docx", ".hwpx", ".hwp", ".mirnh", ".mirnw"):
        if s.encode().lower().endswith(ext.encode()):
            s = s[: len(s) - len(ext)]
            break
    if only_extension:
        s = ""
    s = strip_ws(s).strip(".")
    return (s or "document") + "." + target


def declared_report(report):
    """The report rebuilt with its members in declared order."""
    counts = lambda c: {k: c[k] for k in COUNT_KEYS}
    return {
        "source": counts(report["source"]),
        "output": counts(report["output"]),
        "items": [{k: i[k] for k in ("sourceId", "kind", "disposition", "reasonCode")} for i in report["items"]],
        "checks": [{"name": c["name"], "passed": c["passed"]} for c in report["checks"]],
    }


def check_report(c, report):
    if not c.check(isinstance(report, dict) and set(report) == {"checks", "items", "output", "source"},
                   "report: members must be checks, items, output, source"):
        return None
    for side in ("source", "output"):
        counts = report[side]
        c.check(isinstance(counts, dict) and set(counts) == set(COUNT_KEYS) and all(is_uint(v) for v in counts.values()),
                f"report.{side}: seven unsigned counters")
    items_ok = isinstance(report["items"], list) and all(
        isinstance(i, dict) and set(i) == {"sourceId", "kind", "disposition", "reasonCode"} and
        all(isinstance(v, str) for v in i.values()) for i in report["items"])
    checks_ok = isinstance(report["checks"], list) and all(
        isinstance(k, dict) and set(k) == {"name", "passed"} and isinstance(k["name"], str) and
        isinstance(k["passed"], bool) for k in report["checks"])
    if not (c.check(items_ok, "report.items: four strings each") and c.check(checks_ok, "report.checks: name and passed")):
        return None
    names = [k["name"] for k in report["checks"]]
    c.check(len(names) == len(set(names)), "report.checks: each name once")
    for word in ("native", "native-decomposed"):
        n = sum(1 for i in report["items"] if i["disposition"] == word)
        c.check(n <= 128, f"report: {n} '{word}' items, at most 128 stay")
    text = compact(declared_report(report), sort=False)
    c.check(len(text.encode()) <= 98304, "report: declared-order JSON longer than 98,304 bytes")
    passed = all(k["passed"] for k in report["checks"]) and not any(i["disposition"] == "blocked" for i in report["items"])
    return hashlib.sha256(text.encode()).hexdigest(), passed


def load_manifest(c, worker):
    r = subprocess.run([worker, "--manifest"], capture_output=True)
    if not c.check(r.returncode == 0 and r.stderr == b"", "--manifest: exit status 0 and nothing on standard error"):
        return None
    out = r.stdout
    if not c.check(out.endswith(b"\n") and out.count(b"\n") == 1, "--manifest: one line"):
        return None
    m = json.loads(out[:-1].decode("utf-8"))
    c.check(compact(m, sort=True).encode() == out[:-1], "--manifest: compact JSON with keys ascending")
    c.check(isinstance(m, dict) and set(m) == {"bridgeVersion", "engineManifestHash", "engines", "sourceHashes",
                                                "targetFormats", "version"}, "manifest: its six members")
    c.check(m.get("bridgeVersion") == "1.0.0", "manifest: bridgeVersion 1.0.0")
    c.check(m.get("version") == 1 and is_uint(m.get("version")), "manifest: version 1")
    c.check(m.get("targetFormats") == ["docx", "hwpx"], "manifest: targetFormats docx, hwpx")
    engines = m.get("engines", {})
    c.check(isinstance(engines, dict) and set(engines) == {"hwp", "word"} and
            all(isinstance(v, str) and HEX40.fullmatch(v) for v in engines.values()),
            "manifest: engines hwp and word, 40 hexadecimal digits each")
    hashes = m.get("sourceHashes", {})
    c.check(isinstance(hashes, dict) and len(hashes) == 4 and {"bridge", "hwp", "word"} <= set(hashes) and
            all(isinstance(v, str) and HEX64.fullmatch(v) for v in hashes.values()),
            "manifest: four source digests of 64 hexadecimal digits")
    rest = {k: v for k, v in m.items() if k != "engineManifestHash"}
    c.check(m.get("engineManifestHash") == hashlib.sha256(compact(rest, sort=True).encode()).hexdigest(),
            "manifest: engineManifestHash is the SHA-256 of the other members")
    return m


def check_stream(c, data, args):
    request = None
    if args.request:
        with open(args.request, "rb") as f:
            request = json.loads(f.read().decode("utf-8"))
        if isinstance(request, list):
            request = dict(zip(["version", "operationId", "sourceProduct", "sourceMode", "sourceKind",
                                "targetFormat", "sourceHash", "title"], request))
    if args.expect == "empty":
        c.check(data == b"", f"expected no output, got {len(data)} bytes")
        return
    if not c.check(data.endswith(b"\n"), "the stream must end with a line feed"):
        return
    messages = []
    for n, raw in enumerate(data[:-1].split(b"\n")):
        try:
            text = raw.decode("utf-8")
            msg = json.loads(text)
        except (UnicodeDecodeError, ValueError) as e:
            c.check(False, f"line {n}: not UTF-8 JSON ({e})")
            return
        if not c.check(isinstance(msg, dict), f"line {n}: not an object"):
            return
        c.check(compact(msg, sort=True) == text, f"line {n}: not in compact, key-sorted form: {text[:200]}")
        messages.append(msg)

    first = messages[0]
    for n, msg in enumerate(messages):
        c.check(msg.get("version") == 1 and is_uint(msg.get("version")), f"line {n}: version 1")
        c.check(msg.get("sequence") == n and is_uint(msg.get("sequence")), f"line {n}: sequence {msg.get('sequence')}, expected {n}")
        for key in ("operationId", "sourceHash"):
            c.check(isinstance(msg.get(key), str) and msg.get(key) == first.get(key), f"line {n}: {key} differs")
            if request is not None:
                c.check(msg.get(key) == request.get(key), f"line {n}: {key} is not the request's")
        kind = msg.get("type")
        if c.check(kind in KEYS, f"line {n}: unknown type {kind!r}"):
            c.check(set(msg) == ENVELOPE | {"type"} | KEYS[kind], f"line {n}: members of a {kind} message")

    kinds = [m.get("type") for m in messages]
    # The grammar of a run: a prefix of the successful order, then at most one error, last.
    errors = [n for n, k in enumerate(kinds) if k == "error"]
    c.check(len(errors) <= 1 and (not errors or errors[0] == len(kinds) - 1), "an error message, if any, comes once and last")
    body = messages[: errors[0]] if errors else messages
    stage_at = 0
    report_hash = report_passed = None
    chunks = []
    done = None
    for n, msg in enumerate(body):
        kind = msg.get("type")
        if kind == "progress":
            ok = stage_at < 4 and not report_hash and msg.get("stage") == STAGES[stage_at]
            c.check(ok, f"line {n}: progress {msg.get('stage')!r} out of order")
            c.check(msg.get("message") == msg.get("stage"), f"line {n}: progress message is its stage")
            stage_at += 1
        elif kind == "report":
            c.check(stage_at == 4 and report_hash is None, f"line {n}: report before the four stages or twice")
            result = check_report(c, msg.get("report"))
            if result:
                report_hash, report_passed = result
                c.check(msg.get("planHash") == report_hash, f"line {n}: planHash is not the report's digest")
        elif kind == "artifact_chunk":
            c.check(report_hash is not None and report_passed, f"line {n}: chunk without a passing report")
            c.check(msg.get("index") == len(chunks) and is_uint(msg.get("index")), f"line {n}: chunk index {msg.get('index')}")
            d = msg.get("data")
            try:
                piece = base64.b64decode(d, validate=True)
                c.check(base64.b64encode(piece).decode() == d, f"line {n}: data is not canonical base64")
            except (TypeError, ValueError):
                c.check(False, f"line {n}: data is not base64")
                piece = b""
            chunks.append(piece)
        elif kind == "done":
            c.check(report_hash is not None and n == len(body) - 1, f"line {n}: done must come last, after the report")
            done = msg

    if errors:
        err = messages[errors[0]]
        c.check(err.get("message") == ERROR_TEXT, "error message text")
        # An upper-case code (a refused word property names its JSON key,
        # "EXPORT_MAPPER_GAP:UNMAPPED_PROPERTY_" + key), or the English
        # failure text of the layout builder for a measured document, passed
        # on as it is.
        c.check(isinstance(err.get("code"), str) and
                (re.fullmatch(r"[A-Z0-9_]+(:[A-Z0-9_]+)?", err["code"]) or
                 re.fullmatch(r"EXPORT_MAPPER_GAP:UNMAPPED_PROPERTY_[A-Za-z0-9]+", err["code"]) or
                 re.fullmatch(r"[A-Z][A-Za-z0-9]*( [A-Za-z0-9]+)*", err["code"])),
                f"error code {err.get('code')!r} is neither an upper-case code nor a builder's text")
        if report_passed is False:
            c.check(err.get("code") == "FIDELITY_CHECK_FAILED" and not chunks,
                    "a failed report is followed by FIDELITY_CHECK_FAILED and no chunk")
    if args.expect == "success":
        c.check(not errors and done is not None, "expected a successful run")
    elif args.expect and args.expect.startswith("error:"):
        code = args.expect[len("error:"):]
        c.check(bool(errors) and messages[errors[0]].get("code") == code,
                f"expected error {code}, got {messages[errors[0]].get('code') if errors else 'none'}")

    for n, piece in enumerate(chunks):
        last = n == len(chunks) - 1
        c.check(1 <= len(piece) <= CHUNK and (last or len(piece) == CHUNK), f"chunk {n}: {len(piece)} bytes")
    output = b"".join(chunks)
    if done is not None:
        c.check(done.get("byteLength") == len(output), f"done: byteLength {done.get('byteLength')}, chunks hold {len(output)}")
        c.check(done.get("chunks") == len(chunks) == (len(output) + CHUNK - 1) // CHUNK, "done: chunk count")
        c.check(done.get("sha256") == hashlib.sha256(output).hexdigest(), "done: sha256 of the output")
        c.check(done.get("planHash") == report_hash, "done: planHash is the report's")
        target = done.get("targetFormat")
        c.check(target in MEDIA and done.get("mediaType") == MEDIA.get(target), "done: targetFormat and mediaType")
        if request is not None:
            c.check(target == request.get("targetFormat"), "done: targetFormat is the request's")
            c.check(done.get("outputName") == derive_output_name(request.get("title", ""), target),
                    f"done: outputName {done.get('outputName')!r}")
        manifest = load_manifest(c, args.worker)
        if manifest:
            c.check(done.get("engineManifestHash") == manifest["engineManifestHash"],
                    "done: engineManifestHash is not --manifest's")
    if args.output:
        with open(args.output, "wb") as f:
            f.write(output)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("stream", nargs="?")
    ap.add_argument("--worker", required=True)
    ap.add_argument("--request")
    ap.add_argument("--expect")
    ap.add_argument("--output")
    ap.add_argument("--manifest-only", action="store_true")
    args = ap.parse_args()
    c = Checker()
    if args.manifest_only:
        load_manifest(c, args.worker)
    else:
        if args.stream is None:
            ap.error("a stream file is needed")
        data = sys.stdin.buffer.read() if args.stream == "-" else open(args.stream, "rb").read()
        check_stream(c, data, args)
    for f in c.failures:
        print("check_stream:", f, file=sys.stderr)
    return 1 if c.failures else 0


if __name__ == "__main__":
    sys.exit(main())

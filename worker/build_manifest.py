#!/usr/bin/env python3
"""Writes the export worker's build manifest as a C++ source file.

The manifest names the sources the worker was built from:
  engines.hwp / engines.word   the tree ids of src/ and word/ as git computes
                               them for the files as they are on disk (the
                               files git tracks or would track); outside a git
                               checkout, the SHA-1 of the sorted file digests
  sourceHashes.bridge/hwp/word SHA-256 over the sorted files of worker/, src/
                               and word/: for each file, its path from the
                               source root, a NUL, the SHA-256 of its bytes in
                               hexadecimal and a line feed
  sourceHashes.build           SHA-256 of worker/CMakeLists.txt
  engineManifestHash           SHA-256 of the compact JSON (keys ascending) of
                               the other members

The output is rewritten only when its text changes.
  build_manifest.py --root SOURCE_ROOT --output FILE.cpp
"""
import argparse
import hashlib
import json
import os
import subprocess
import sys

FOLDERS = {"bridge": "worker", "hwp": "src", "word": "word"}


def in_git_checkout(root):
    try:
        r = subprocess.run(["git", "-C", root, "rev-parse", "--is-inside-work-tree"],
                           capture_output=True, check=False)
    except OSError:
        return False
    return r.returncode == 0 and r.stdout.strip() == b"true"


def listed_files(root, folder, git):
    """Paths (bytes, '/'-separated, from the root) of the folder's files, sorted."""
    if git:
        out = subprocess.run(["git", "-C", root, "ls-files", "-z", "--cached", "--others",
                              "--exclude-standard", "--", folder],
                             capture_output=True, check=True).stdout
        paths = {p for p in out.split(b"\0") if p}
        return sorted(p for p in paths if os.path.lexists(os.path.join(os.fsencode(root), p)))
    found = []
    base = os.fsencode(os.path.join(root, folder))
    for dirpath, dirnames, filenames in os.walk(base):
        dirnames.sort()
        for f in filenames:
            full = os.path.join(dirpath, f)
            found.append(os.path.relpath(full, os.fsencode(root)).replace(os.sep.encode(), b"/"))
    return sorted(found)


def file_bytes(root, path):
    full = os.path.join(os.fsencode(root), path)
    if os.path.islink(full):
        return os.readlink(full)
    with open(full, "rb") as f:
        return f.read()


def git_mode(root, path):
    full = os.path.join(os.fsencode(root), path)
    if os.path.islink(full):
        return b"120000"
    return b"100755" if os.stat(full).st_mode & 0o100 else b"100644"


def git_tree_id(root, folder, paths):
    """The id git gives the tree of these files (paths below `folder`)."""
    tree = {}
    prefix = folder.encode() + b"/"
    for p in paths:
        parts = p[len(prefix):].split(b"/")
        node = tree
        for d in parts[:-1]:
            node = node.setdefault(d, {})
        data = file_bytes(root, p)
        blob = hashlib.sha1(b"blob %d\0" % len(data) + data).digest()
        node[parts[-1]] = (git_mode(root, p), blob)

    def write(node):
        entries = []
        for name, value in node.items():
            if isinstance(value, dict):
                entries.append((name + b"/", b"40000 " + name + b"\0" + write(value)))
            else:
                mode, blob = value
                entries.append((name, mode + b" " + name + b"\0" + blob))
        body = b"".join(e for _, e in sorted(entries))
        return hashlib.sha1(b"tree %d\0" % len(body) + body).digest()

    return write(tree).hex()


def digest_lines(root, paths):
    return b"".join(p + b"\0" + hashlib.sha256(file_bytes(root, p)).hexdigest().encode() + b"\n"
                    for p in paths)


def manifest(root):
    git = in_git_checkout(root)
    files = {key: listed_files(root, folder, git) for key, folder in FOLDERS.items()}
    engines = {}
    for key in ("hwp", "word"):
        if git:
            engines[key] = git_tree_id(root, FOLDERS[key], files[key])
        else:
            engines[key] = hashlib.sha1(digest_lines(root, files[key])).hexdigest()
    source_hashes = {key: hashlib.sha256(digest_lines(root, files[key])).hexdigest() for key in FOLDERS}
    with open(os.path.join(root, "worker", "CMakeLists.txt"), "rb") as f:
        source_hashes["build"] = hashlib.sha256(f.read()).hexdigest()
    m = {
        "bridgeVersion": "1.0.0",
        "engines": engines,
        "sourceHashes": source_hashes,
        "targetFormats": ["docx", "hwpx"],
        "version": 1,
    }
    compact = lambda v: json.dumps(v, sort_keys=True, separators=(",", ":"), ensure_ascii=False)
    m["engineManifestHash"] = hashlib.sha256(compact(m).encode()).hexdigest()
    return compact(m)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--root", required=True)
    ap.add_argument("--output", required=True)
    args = ap.parse_args()
    text = manifest(args.root)
    source = (
        "// Written by worker/build_manifest.py when the worker is built.\n"
        "#include <string_view>\n\n"
        "namespace mirn::worker {\n\n"
        "extern const std::string_view kStoredBuildManifest;\n"
        f"const std::string_view kStoredBuildManifest = {json.dumps(text)};\n\n"
        "}  // namespace mirn::worker\n"
    )
    try:
        with open(args.output, encoding="utf-8") as f:
            if f.read() == source:
                return 0
    except OSError:
        pass
    tmp = args.output + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        f.write(source)
    os.replace(tmp, args.output)
    return 0


if __name__ == "__main__":
    sys.exit(main())

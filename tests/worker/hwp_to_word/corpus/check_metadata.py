#!/usr/bin/env python3
"""The document properties an HWPX package's metadata should give, checked
against a DOCX converted from it.

    check_metadata.py SOURCE.hwpx            prints the expected outcome:
                                             "ok" or the reason code
    check_metadata.py SOURCE.hwpx OUT.docx   prints "ok" or what differs

The expectation is computed here from Contents/content.hpf with
ElementTree, independently of the converter: Dublin Core and OPF children
of the metadata block, `meta` elements by their name and content type, the
language and the product's private entries left out; core fields for the
text items of the core table (a date outside the W3C form a text custom
property instead), Company of type lpwstr as the application's
Company, a revision of type integer, every other item a custom property.
"""
import re
import sys
import xml.etree.ElementTree as ET
import zipfile

OPF = ("http://www.idpf.org/2007/opf", "http://www.idpf.org/2007/opf/")
DC = "http://purl.org/dc/elements/1.1/"
PRIVATE = {"mirn:chat", "mirn:draft", "mirn:prompt", "mirn:session", "mirn:smart-state", "mirn:conversation",
           "mirn/chat.json", "mirn/state.json", "mirn/session.json", "mirn/smart-document.json",
           "customxml/mirn-smart-state.xml", "mirnexportvisualfallbacksv1", "mirnexportmeasuredtextboxesv1"}
CORE = {"title": "title", "creator": "creator", "subject": "subject", "keyword": "keywords", "keywords": "keywords",
        "category": "category", "description": "description", "lastsaveby": "lastModifiedBy",
        "lastModifiedBy": "lastModifiedBy", "CreatedDate": "created", "ModifiedDate": "modified"}
DATE = re.compile(r"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(\.\d+)?(Z|[+-]\d\d:\d\d)\Z")


def split(tag):
    ns, _, local = tag[1:].partition("}") if tag.startswith("{") else ("", "", tag)
    return ns, local


def items(hpf):
    root = ET.fromstring(hpf)
    block = root if split(root.tag)[1] == "metadata" else next(
        (c for c in root if split(c.tag) in [(o, "metadata") for o in OPF]), None)
    out = []
    for el in ([] if block is None else block):
        ns, local = split(el.tag)
        if ns not in OPF and ns != DC:
            continue
        if local == "meta":
            name, kind = el.get("name"), el.get("content", "text")
        elif local == "language":
            continue
        else:
            name, kind = local, "text"
        key = name.strip().lower()
        if key.startswith("tressel:ai") or key in PRIVATE:
            continue
        out.append((name, kind, el.text or ""))
    return out


def expect(hpf):
    core, custom, company, revision = {}, [], None, None
    for name, kind, text in items(hpf):
        if kind == "text" and name in CORE:
            field = CORE[name]
            if field in ("created", "modified") and text and not DATE.match(text):
                custom.append((name, "lpwstr", text))  # kept as text, no core date
                continue
            if field in core:
                return "DUPLICATE_CORE_METADATA", None
            core[field] = text
        elif name == "Company" and kind == "lpwstr":
            company = text
        elif name == "revision" and kind == "integer":
            revision = str(int(text))
        else:
            custom.append((name, "lpwstr" if kind == "text" else kind, text))
    if revision and revision != "0":
        core["revision"] = revision
    return "ok", (core, custom, company)


def docx_properties(path):
    with zipfile.ZipFile(path) as z:
        names = set(z.namelist())
        core = {}
        for el in ET.fromstring(z.read("docProps/core.xml")):
            core[split(el.tag)[1]] = el.text or ""
        app = ET.fromstring(z.read("docProps/app.xml"))
        company = next((el.text or "" for el in app if split(el.tag)[1] == "Company"), None)
        custom = []
        if "docProps/custom.xml" in names:
            for prop in ET.fromstring(z.read("docProps/custom.xml")):
                value = prop[0]
                custom.append((prop.get("name"), split(value.tag)[1], value.text or ""))
    return core, custom, company


def main():
    with zipfile.ZipFile(sys.argv[1]) as z:
        hpf = z.read("Contents/content.hpf")
    outcome, want = expect(hpf)
    if len(sys.argv) < 3:
        print(outcome)
        return 0
    if want is None:
        print(f"expected {outcome}")
        return 1
    core, custom, company = docx_properties(sys.argv[2])
    want_core, want_custom, want_company = want
    problems = []
    for field, text in want_core.items():
        if text and core.get(field) != text:
            problems.append(f"core {field}: {core.get(field)!r} != {text!r}")
    if custom != want_custom:
        problems.append(f"custom {custom!r} != {want_custom!r}")
    if want_company and company != want_company:
        problems.append(f"Company {company!r} != {want_company!r}")
    print("; ".join(problems) if problems else "ok")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())

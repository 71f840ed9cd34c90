#!/usr/bin/python3
"""Saves a DOCX with a password in the office suite's "Standard" encryption
(EncryptionInfo version 3.2), for the test of the refusal of that scheme.

    tools/make_standard_encrypted.py IN.docx OUT.docx PASSWORD
    tools/make_standard_encrypted.py --sample OUT.docx PASSWORD

With --sample the input is a one-paragraph document made with python3-docx.

Needs LibreOffice (libreoffice-writer-nogui) and python3-uno; runs the suite
headless with a throw-away profile.
"""
import os
import subprocess
import sys
import tempfile
import time

import uno
from com.sun.star.beans import NamedValue, PropertyValue


def prop(name, value):
    p = PropertyValue()
    p.Name = name
    p.Value = value
    return p


def named(name, value):
    v = NamedValue()
    v.Name = name
    v.Value = value
    return v


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    src, dst, password = sys.argv[1], os.path.abspath(sys.argv[2]), sys.argv[3]
    profile = tempfile.mkdtemp(prefix="lo-profile-")
    if src == "--sample":
        import docx
        d = docx.Document()
        d.add_paragraph("A document saved with a password in Standard encryption.")
        src = os.path.join(profile, "sample.docx")
        d.save(src)
    src = os.path.abspath(src)
    pipe = f"drel_standard_{os.getpid()}"
    office = subprocess.Popen(
        ["soffice", "--headless", "--invisible", "--norestore", "--nologo",
         f"-env:UserInstallation=file://{profile}", f"--accept=pipe,name={pipe};urp;"],
        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        local = uno.getComponentContext()
        resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
        ctx = None
        for _ in range(120):
            try:
                ctx = resolver.resolve(f"uno:pipe,name={pipe};urp;StarOffice.ComponentContext")
                break
            except Exception:
                time.sleep(0.5)
        if ctx is None:
            sys.exit("the office suite did not start")
        desktop = ctx.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", ctx)
        doc = desktop.loadComponentFromURL(uno.systemPathToFileUrl(src), "_blank", 0, (prop("Hidden", True),))
        encryption = uno.Any("[]com.sun.star.beans.NamedValue",
                             (named("OOXPassword", password), named("CryptoType", "Standard")))
        args = (prop("FilterName", "MS Word 2007 XML"), prop("EncryptionData", encryption), prop("Overwrite", True))
        uno.invoke(doc, "storeToURL", (uno.systemPathToFileUrl(dst), args))
        doc.close(True)
        try:
            desktop.terminate()
        except Exception:
            pass
    finally:
        try:
            office.wait(timeout=30)
        except subprocess.TimeoutExpired:
            office.kill()
        subprocess.run(["rm", "-rf", profile])


if __name__ == "__main__":
    main()

#!/usr/bin/python3
"""Independent checks of the charts, OLE objects and form controls of a
converted DOCX, reading the package with zipfile, ElementTree and olefile.

usage: check_objects.py DOCX WORKDIR
Prints one JSON object: the chart parts (name, content type, root element,
referenced from the body, series names), the embedded objects (name, is a
compound file, its stream names, whether the Ole10Native payload is a BMP),
the previews (name, first four bytes as hex) and the combo boxes (list items as
display/value pairs). With an office suite on the machine, the text of the
PDF it makes of the DOCX is added (to see that it draws the charts).
"""
import io, json, os, subprocess, sys, zipfile
import xml.etree.ElementTree as ET

import olefile

W = '{http://schemas.openxmlformats.org/wordprocessingml/2006/main}'
C = '{http://schemas.openxmlformats.org/drawingml/2006/chart}'
REL = '{http://schemas.openxmlformats.org/package/2006/relationships}'
CT = '{http://schemas.openxmlformats.org/package/2006/content-types}'

docx, work = sys.argv[1], sys.argv[2]
out = {'charts': [], 'embeddings': [], 'previews': [], 'combos': []}
with zipfile.ZipFile(docx) as z:
    names = z.namelist()
    types = {}
    for e in ET.fromstring(z.read('[Content_Types].xml')):
        if e.tag == CT + 'Override':
            types[e.get('PartName').lstrip('/')] = e.get('ContentType')
    rels = {}
    if 'word/_rels/document.xml.rels' in names:
        for r in ET.fromstring(z.read('word/_rels/document.xml.rels')):
            rels[r.get('Id')] = ('word/' + r.get('Target'), r.get('TargetMode'))
    body = ET.fromstring(z.read('word/document.xml'))
    chart_ids = [e.get('{http://schemas.openxmlformats.org/officeDocument/2006/relationships}id')
                 for e in body.iter(C + 'chart')]
    referenced = {rels[i][0] for i in chart_ids if i in rels}
    for n in names:
        if n.startswith('word/charts/') and n.endswith('.xml') and '/_rels/' not in n:
            root = ET.fromstring(z.read(n))
            series = []
            for s in root.iter(C + 'ser'):
                tx = s.find(C + 'tx')
                series.append(''.join(v.text or '' for v in tx.iter(C + 'v')) if tx is not None else '')
            out['charts'].append({'name': n, 'type': types.get(n), 'root': root.tag, 'referenced': n in referenced,
                                  'series': series})
        elif n.startswith('word/embeddings/'):
            data = z.read(n)
            entry = {'name': n, 'type': types.get(n), 'cfb': data[:8] == bytes.fromhex('d0cf11e0a1b11ae1')}
            if entry['cfb']:
                ole = olefile.OleFileIO(io.BytesIO(data))
                entry['streams'] = sorted('/'.join(s) for s in ole.listdir())
                if ole.exists('\x01Ole10Native'):
                    native = ole.openstream('\x01Ole10Native').read()
                    entry['native_bmp'] = native[4:6] == b'BM'
            out['embeddings'].append(entry)
        elif n.startswith('word/media/hwpOle'):
            out['previews'].append({'name': n, 'head': z.read(n)[:4].hex()})
    for sdt in body.iter(W + 'sdt'):
        combo = sdt.find(W + 'sdtPr/' + W + 'comboBox')
        if combo is None:
            combo = sdt.find(W + 'sdtPr/' + W + 'dropDownList')
        if combo is not None:
            out['combos'].append([[i.get(W + 'displayText'), i.get(W + 'value')] for i in combo.findall(W + 'listItem')])

if subprocess.run('command -v soffice >/dev/null 2>&1', shell=True).returncode == 0:
    profile = os.path.join(work, 'office-profile')
    subprocess.run(['soffice', '-env:UserInstallation=file://' + profile, '--headless', '--convert-to', 'pdf',
                    '--outdir', work, docx], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=300)
    pdf = os.path.join(work, os.path.splitext(os.path.basename(docx))[0] + '.pdf')
    if os.path.exists(pdf):
        out['pdf_text'] = subprocess.run(['pdftotext', pdf, '-'], capture_output=True, text=True).stdout
print(json.dumps(out, ensure_ascii=False))

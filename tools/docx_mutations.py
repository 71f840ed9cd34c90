"""Variants of a DOCX package for docx_roundtrip_survey.py --mutate.

Each variant changes the main document part in one way that the corpus
seldom shows, in forms a reader may take in and a writer give back
otherwise: simple fields (also of runs formatted differently), drop caps of
several letters, descriptions and titles on every drawing, each branch of
alternate content described on its own, a group holding one of the
document's charts, and pictures linked to a file outside the package
instead of embedded (that variant also adds the link to the main part's
relationships). A variant that has nothing to change is not made.
"""
import re
import zipfile

MAIN = "word/document.xml"


def _body_start(xml):
    m = re.search(r"<w:body>", xml)
    return m.end() if m else -1


def _insert_paragraph(xml, paragraph):
    at = _body_start(xml)
    return None if at < 0 else xml[:at] + paragraph + xml[at:]


def simple_fields(xml):
    return _insert_paragraph(
        xml, '<w:p><w:r><w:t xml:space="preserve">Page </w:t></w:r>'
        '<w:fldSimple w:instr=" PAGE \\* MERGEFORMAT " w:dirty="true"><w:r><w:rPr><w:b/></w:rPr><w:t>1</w:t></w:r>'
        '</w:fldSimple><w:r><w:t xml:space="preserve"> of </w:t></w:r>'
        '<w:fldSimple w:instr="NUMPAGES" w:fldLock="1"><w:r><w:t>2</w:t></w:r></w:fldSimple>'
        '<w:fldSimple w:instr="DATE"/></w:p>')


def drop_cap(xml):
    return _insert_paragraph(
        xml, '<w:p><w:pPr><w:framePr w:dropCap="drop" w:lines="2" w:wrap="around" w:vAnchor="text" w:hAnchor="text"/>'
        '</w:pPr><w:r><w:t>Two</w:t></w:r></w:p><w:p><w:r><w:t>letters and more dropped.</w:t></w:r></w:p>')


def described_drawings(xml):
    n = [0]

    def give(m):
        n[0] += 1
        attrs = re.sub(r'\s(descr|title)="[^"]*"', "", m.group(1))
        return '<wp:docPr%s descr="description %d" title="title %d"%s' % (attrs, n[0], n[0], m.group(2))
    out = re.sub(r"<wp:docPr((?:\s[^>]*?)?)(/?>)", give, xml)
    return out if n[0] else None


def described_branches(xml):
    n = [0]

    def branch(m):
        n[0] += 1
        kind = m.group(1)

        def give(d):
            attrs = re.sub(r'\sdescr="[^"]*"', "", d.group(1))
            return '<wp:docPr%s descr="%s %d"%s' % (attrs, kind.lower(), n[0], d.group(2))
        return re.sub(r"<wp:docPr((?:\s[^>]*?)?)(/?>)", give, m.group(0))
    out = re.sub(r"<mc:(Choice|Fallback)\b.*?</mc:\1>", branch, xml, flags=re.S)
    return out if n[0] and "<wp:docPr" in xml else None


def chart_in_group(xml):
    m = re.search(r'<c:chart\b[^>]*?\sr:id="([^"]+)"[^>]*/>', xml)
    if not m:
        return None
    ns = ('xmlns:c="http://schemas.openxmlformats.org/drawingml/2006/chart" '
          'xmlns:wpg="http://schemas.microsoft.com/office/word/2010/wordprocessingGroup" '
          'xmlns:wps="http://schemas.microsoft.com/office/word/2010/wordprocessingShape"')
    group = (
        '<w:p><w:r><w:drawing><wp:inline><wp:extent cx="3657600" cy="1828800"/>'
        '<wp:docPr id="90001" name="Group with a chart" descr="a box beside a chart"/><wp:cNvGraphicFramePr/>'
        '<a:graphic xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main">'
        '<a:graphicData uri="http://schemas.microsoft.com/office/word/2010/wordprocessingGroup">'
        '<wpg:wgp %s><wpg:cNvGrpSpPr/><wpg:grpSpPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="3657600" cy="1828800"/>'
        '<a:chOff x="0" y="0"/><a:chExt cx="3657600" cy="1828800"/></a:xfrm></wpg:grpSpPr>'
        '<wps:wsp><wps:cNvPr id="90002" name="Box"/><wps:cNvSpPr/><wps:spPr><a:xfrm><a:off x="0" y="0"/>'
        '<a:ext cx="914400" cy="914400"/></a:xfrm><a:prstGeom prst="rect"><a:avLst/></a:prstGeom></wps:spPr>'
        '<wps:bodyPr/></wps:wsp><wpg:graphicFrame><wpg:cNvPr id="90003" name="Chart"/><wpg:cNvFrPr/>'
        '<wpg:xfrm><a:off x="914400" y="0"/><a:ext cx="2743200" cy="1828800"/></wpg:xfrm><a:graphic>'
        '<a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/chart"><c:chart r:id="%s"/>'
        '</a:graphicData></a:graphic></wpg:graphicFrame></wpg:wgp></a:graphicData></a:graphic></wp:inline>'
        '</w:drawing></w:r></w:p>') % (ns, m.group(1))
    return _insert_paragraph(xml, group)


def described_members(xml):
    n = [0]

    def give(m):
        n[0] += 1
        attrs = re.sub(r'\s(descr|title)="[^"]*"', "", m.group(2))
        return '<%s:cNvPr%s descr="member %d" title="member title %d"%s' % (m.group(1), attrs, n[0], n[0], m.group(3))
    out = re.sub(r"<(wps|pic|wpg):cNvPr((?:\s[^>]*?)?)(/?>)", give, xml)
    return out if n[0] else None


def hidden_drawings(xml):
    n = [0]

    def give(m):
        n[0] += 1
        attrs = re.sub(r'\shidden="[^"]*"', "", m.group(1))
        return '<wp:docPr%s hidden="1"%s' % (attrs, m.group(2))
    out = re.sub(r"<wp:docPr((?:\s[^>]*?)?)(/?>)", give, xml)
    return out if n[0] else None


def margin_drop_cap(xml):
    return _insert_paragraph(
        xml, '<w:p><w:pPr><w:framePr w:dropCap="margin" w:lines="4" w:hSpace="144" w:wrap="around" w:vAnchor="text" '
        'w:hAnchor="page"/></w:pPr><w:r><w:rPr><w:sz w:val="96"/></w:rPr><w:t>In</w:t></w:r></w:p>'
        '<w:p><w:r><w:t>the margin.</w:t></w:r></w:p>')


def fields_in_cells(xml):
    n = [0]

    def give(m):
        n[0] += 1
        return m.group(0) + ('<w:fldSimple w:instr="SEQ Table \\* ARABIC"><w:r><w:t>%d</w:t></w:r></w:fldSimple>'
                             % n[0])
    out = re.sub(r"<w:tc>(?:<w:tcPr>.*?</w:tcPr>)?<w:p\b[^>]*(?<!/)>(?:<w:pPr>.*?</w:pPr>)?", give, xml, count=3, flags=re.S)
    return out if n[0] else None


def field_result_runs(xml):
    return _insert_paragraph(
        xml, '<w:p><w:r><w:t xml:space="preserve">See </w:t></w:r>'
        '<w:fldSimple w:instr=" SEQ Figure \\* ARABIC " w:dirty="true"><w:r><w:t xml:space="preserve">Fig. </w:t></w:r>'
        '<w:r><w:rPr><w:b/><w:i/></w:rPr><w:t>1</w:t></w:r><w:r><w:rPr><w:u w:val="single"/></w:rPr><w:t>a</w:t></w:r>'
        '</w:fldSimple><w:r><w:t xml:space="preserve"> below.</w:t></w:r></w:p>')


LINK_ID = "rIdMutatedLink"


def linked_pictures(xml):
    """Every embedded picture linked to an image file outside the package
    instead; the relationship is added to the main part's relationships."""
    n = [0]

    def link(m):
        if "r:link=" in m.group(0):
            return m.group(0)
        n[0] += 1
        return re.sub(r'\sr:embed="[^"]*"', ' r:link="%s"' % LINK_ID, m.group(0))
    out = re.sub(r'<a:blip\b[^>]*>', link, xml)
    if not n[0]:
        return None
    rel = ('<Relationship Id="%s" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/image" '
           'Target="file:///C:/Pictures/a%%20linked%%20picture&amp;more.png" TargetMode="External"/>' % LINK_ID)
    return out, {"word/_rels/document.xml.rels": lambda text: text.replace("</Relationships>", rel + "</Relationships>")}


MUTATIONS = [("simple-fields", simple_fields), ("drop-cap", drop_cap), ("described-drawings", described_drawings),
             ("described-branches", described_branches), ("chart-in-group", chart_in_group),
             ("described-members", described_members), ("hidden-drawings", hidden_drawings),
             ("margin-drop-cap", margin_drop_cap), ("fields-in-cells", fields_in_cells),
             ("field-result-runs", field_result_runs), ("linked-pictures", linked_pictures)]


def variants(path, scratch_stem):
    """(name, path) of every variant of the package at path that could be made."""
    try:
        with zipfile.ZipFile(path) as z:
            entries = [(i, z.read(i.filename)) for i in z.infolist()]
    except (zipfile.BadZipFile, OSError, KeyError):
        return []
    main = next((data for info, data in entries if info.filename == MAIN), None)
    if main is None:
        return []
    xml = main.decode("utf-8", "replace")
    out = []
    for name, mutate in MUTATIONS:
        changed = mutate(xml)
        others = {}
        if isinstance(changed, tuple):
            changed, others = changed
        if changed is None or changed == xml:
            continue
        if any(part not in (info.filename for info, _ in entries) for part in others):
            continue
        target = "%s.%s.docx" % (scratch_stem, name)
        with zipfile.ZipFile(target, "w", zipfile.ZIP_DEFLATED) as z:
            for info, data in entries:
                if info.filename == MAIN:
                    data = changed.encode("utf-8")
                elif info.filename in others:
                    data = others[info.filename](data.decode("utf-8", "replace")).encode("utf-8")
                z.writestr(info.filename, data)
        out.append((name, target))
    return out

"""Variants of a DOCX package for docx_roundtrip_survey.py --mutate.

Each variant changes the main document part in one way that the corpus
seldom shows, in forms a reader may take in and a writer give back
otherwise: simple fields (also of runs formatted differently), drop caps of
several letters, descriptions and titles on every drawing, each branch of
alternate content described on its own, a group holding one of the
document's charts, and pictures linked to a file outside the package
instead of embedded (that variant also adds the link to the main part's
relationships); content controls at block, run and cell level (one bound
to custom XML data), fields nested in an instruction and inside hyperlinks
and a table of contents of hyperlinks, tracked changes in a table (rows
inserted and deleted, cell properties changed, a move), the last section
with a title page, line numbering, page borders and page numbers of its own
(right to left) after a right-to-left paragraph, East Asian layout with ruby
and symbols, and custom XML elements. A variant that has nothing to change
is not made.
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


def content_controls(xml):
    """Content controls at block, run and cell level, one bound to custom XML data."""
    return _insert_paragraph(
        xml, '<w:sdt><w:sdtPr><w:alias w:val="Block"/><w:tag w:val="block"/><w:id w:val="701"/></w:sdtPr>'
        '<w:sdtContent><w:p><w:r><w:t xml:space="preserve">In a block control, </w:t></w:r>'
        '<w:sdt><w:sdtPr><w:alias w:val="Name"/><w:id w:val="702"/>'
        '<w:dataBinding w:prefixMappings="xmlns:ns0=\'urn:mutated\'" w:xpath="/ns0:root[1]/ns0:name[1]" '
        'w:storeItemID="{6B1F3C52-0E2B-4C11-9A8E-2D1F00000001}"/><w:text/></w:sdtPr><w:sdtContent>'
        '<w:r><w:t>bound name</w:t></w:r></w:sdtContent></w:sdt><w:r><w:t xml:space="preserve"> and </w:t></w:r>'
        '<w:sdt><w:sdtPr><w:id w:val="703"/><w:date w:fullDate="2024-05-01T00:00:00Z"><w:dateFormat w:val="yyyy-MM-dd"/>'
        '<w:lid w:val="en-US"/><w:calendar w:val="gregorian"/></w:date></w:sdtPr><w:sdtContent><w:r><w:t>2024-05-01</w:t>'
        '</w:r></w:sdtContent></w:sdt></w:p></w:sdtContent></w:sdt>'
        '<w:tbl><w:tblPr><w:tblW w:w="0" w:type="auto"/></w:tblPr><w:tblGrid><w:gridCol w:w="3000"/><w:gridCol w:w="3000"/>'
        '</w:tblGrid><w:tr><w:sdt><w:sdtPr><w:id w:val="704"/><w:dropDownList><w:listItem w:displayText="Yes" w:value="1"/>'
        '<w:listItem w:displayText="No" w:value="0"/></w:dropDownList></w:sdtPr><w:sdtContent><w:tc><w:tcPr>'
        '<w:tcW w:w="3000" w:type="dxa"/></w:tcPr><w:p><w:r><w:t>Yes</w:t></w:r></w:p></w:tc></w:sdtContent></w:sdt>'
        '<w:tc><w:tcPr><w:tcW w:w="3000" w:type="dxa"/></w:tcPr><w:p><w:r><w:t>plain cell</w:t></w:r></w:p></w:tc></w:tr>'
        '</w:tbl>')


def nested_fields(xml):
    """Complex fields nested in one another, one inside a hyperlink, and a
    table of contents whose entries are hyperlinks."""
    def fld(kind, extra=""):
        return '<w:r>%s<w:fldChar w:fldCharType="%s"/></w:r>' % (extra, kind)

    def instr(text):
        return '<w:r><w:instrText xml:space="preserve">%s</w:instrText></w:r>' % text
    return _insert_paragraph(
        xml, '<w:p><w:bookmarkStart w:id="801" w:name="_MutTarget"/><w:r><w:t>Target</w:t></w:r>'
        '<w:bookmarkEnd w:id="801"/></w:p>'
        '<w:p>' + fld("begin") + instr(' IF ') + fld("begin") + instr(' REF _MutTarget \\h ') + fld("separate") +
        '<w:r><w:t>Target</w:t></w:r>' + fld("end") + instr(' = "Target" "same" "other" ') + fld("separate") +
        '<w:r><w:t>same</w:t></w:r>' + fld("end") +
        '<w:hyperlink w:anchor="_MutTarget" w:history="1"><w:r><w:t xml:space="preserve">page </w:t></w:r>' +
        fld("begin") + instr(' PAGEREF _MutTarget \\h ') + fld("separate") + '<w:r><w:t>1</w:t></w:r>' + fld("end") +
        '</w:hyperlink></w:p>'
        '<w:p>' + fld("begin") + instr(' TOC \\o "1-3" \\h \\z \\u ') + fld("separate") +
        '<w:hyperlink w:anchor="_MutTarget" w:history="1"><w:r><w:t>Target</w:t></w:r><w:r><w:tab/></w:r>' +
        fld("begin") + instr(' PAGEREF _MutTarget \\h ') + fld("separate") + '<w:r><w:t>1</w:t></w:r>' + fld("end") +
        '</w:hyperlink></w:p><w:p>' + fld("end") + '</w:p>')


def tracked_table(xml):
    """Tracked changes inside a table: an inserted row, a deleted row, a cell
    whose properties changed, and text moved from one cell to another."""
    who = 'w:author="Mutator" w:date="2024-05-01T10:00:00Z"'
    return _insert_paragraph(
        xml, '<w:tbl><w:tblPr><w:tblW w:w="0" w:type="auto"/></w:tblPr><w:tblGrid><w:gridCol w:w="3000"/>'
        '<w:gridCol w:w="3000"/></w:tblGrid>'
        '<w:tr><w:tc><w:tcPr><w:tcW w:w="3000" w:type="dxa"/><w:shd w:val="clear" w:color="auto" w:fill="FFFF00"/>'
        '<w:tcPrChange w:id="901" %s><w:tcPr><w:tcW w:w="2000" w:type="dxa"/></w:tcPr></w:tcPrChange></w:tcPr>'
        '<w:p><w:moveFromRangeStart w:id="902" w:name="move1" %s/><w:moveFrom w:id="903" %s><w:r><w:t>moved</w:t></w:r>'
        '</w:moveFrom><w:moveFromRangeEnd w:id="902"/></w:p></w:tc>'
        '<w:tc><w:tcPr><w:tcW w:w="3000" w:type="dxa"/></w:tcPr><w:p><w:moveToRangeStart w:id="904" w:name="move1" %s/>'
        '<w:moveTo w:id="905" %s><w:r><w:t>moved</w:t></w:r></w:moveTo><w:moveToRangeEnd w:id="904"/></w:p></w:tc></w:tr>'
        '<w:tr><w:trPr><w:ins w:id="906" %s/></w:trPr><w:tc><w:tcPr><w:tcW w:w="3000" w:type="dxa"/></w:tcPr><w:p>'
        '<w:pPr><w:rPr><w:ins w:id="907" %s/></w:rPr></w:pPr><w:ins w:id="908" %s><w:r><w:t>new row</w:t></w:r></w:ins>'
        '</w:p></w:tc><w:tc><w:tcPr><w:tcW w:w="3000" w:type="dxa"/></w:tcPr><w:p/></w:tc></w:tr>'
        '<w:tr><w:trPr><w:del w:id="909" %s/></w:trPr><w:tc><w:tcPr><w:tcW w:w="3000" w:type="dxa"/></w:tcPr><w:p>'
        '<w:del w:id="910" %s><w:r><w:delText>old row</w:delText></w:r></w:del></w:p></w:tc><w:tc><w:tcPr>'
        '<w:tcW w:w="3000" w:type="dxa"/></w:tcPr><w:p/></w:tc></w:tr></w:tbl>' % ((who,) * 10))


def section_pages(xml):
    """The document's last section with a title page, line numbering, page
    borders and page numbers of its own, right to left; a right-to-left
    paragraph before it."""
    at = xml.rfind("<w:sectPr")
    close = xml.find("</w:sectPr>", at)
    if at < 0 or close < 0 or xml.find("<w:body>") < 0:
        return None
    sect = xml[at:close]
    for name in ("pgBorders", "lnNumType", "pgNumType"):
        sect = re.sub(r"<w:%s\b[^>]*/>|<w:%s\b.*?</w:%s>" % (name, name, name), "", sect, flags=re.S)
    for name in ("titlePg", "bidi"):
        sect = re.sub(r"<w:%s\b[^>]*/>" % name, "", sect)
    own = ('<w:pgBorders w:offsetFrom="text"><w:top w:val="double" w:sz="4" w:space="1" w:color="FF0000"/>'
           '<w:left w:val="single" w:sz="8" w:space="4" w:color="auto"/><w:bottom w:val="double" w:sz="4" w:space="1" '
           'w:color="FF0000"/><w:right w:val="single" w:sz="8" w:space="4" w:color="auto"/></w:pgBorders>'
           '<w:lnNumType w:countBy="5" w:start="1" w:distance="360" w:restart="newSection"/>'
           '<w:pgNumType w:fmt="upperRoman" w:start="3"/>')
    m = re.search(r"<w:pgMar\b[^>]*/>", sect)
    sect = sect[:m.end()] + own + sect[m.end():] if m else sect + own
    m = re.search(r"<w:docGrid\b", sect)
    tail = "<w:titlePg/><w:bidi/>"
    sect = sect[:m.start()] + tail + sect[m.start():] if m else sect + tail
    xml = xml[:at] + sect + xml[close:]
    return _insert_paragraph(
        xml, '<w:p><w:pPr><w:bidi/><w:jc w:val="both"/></w:pPr><w:r><w:rPr><w:rtl/></w:rPr><w:t>right to left</w:t></w:r>'
        '</w:p>')


def east_asian(xml):
    """East Asian layout (two lines in one, vertical in horizontal), ruby and
    symbol characters."""
    return _insert_paragraph(
        xml, '<w:p><w:r><w:rPr><w:eastAsianLayout w:id="1001" w:combine="1" w:combineBrackets="round"/></w:rPr>'
        '<w:t>two lines</w:t></w:r><w:r><w:rPr><w:eastAsianLayout w:id="1002" w:vert="1" w:vertCompress="1"/></w:rPr>'
        '<w:t>12</w:t></w:r><w:r><w:ruby><w:rubyPr><w:rubyAlign w:val="distributeSpace"/><w:hps w:val="10"/>'
        '<w:hpsRaise w:val="18"/><w:hpsBaseText w:val="21"/><w:lid w:val="ja-JP"/></w:rubyPr><w:rt><w:r><w:rPr>'
        '<w:sz w:val="10"/></w:rPr><w:t>kan</w:t></w:r></w:rt><w:rubyBase><w:r><w:rPr><w:sz w:val="21"/></w:rPr>'
        '<w:t>漢</w:t></w:r></w:rubyBase></w:ruby></w:r><w:r><w:sym w:font="Wingdings" w:char="F04A"/></w:r>'
        '<w:r><w:t xml:space="preserve"> after</w:t></w:r></w:p>')


def custom_xml_markup(xml):
    """Custom XML elements around a paragraph and around runs."""
    return _insert_paragraph(
        xml, '<w:customXml w:uri="urn:mutated" w:element="record"><w:customXmlPr><w:attr w:name="kind" w:val="a"/>'
        '</w:customXmlPr><w:p><w:r><w:t xml:space="preserve">Name: </w:t></w:r><w:customXml w:uri="urn:mutated" '
        'w:element="name"><w:r><w:t>Kim</w:t></w:r></w:customXml></w:p></w:customXml>')


MUTATIONS = [("simple-fields", simple_fields), ("drop-cap", drop_cap), ("described-drawings", described_drawings),
             ("described-branches", described_branches), ("chart-in-group", chart_in_group),
             ("described-members", described_members), ("hidden-drawings", hidden_drawings),
             ("margin-drop-cap", margin_drop_cap), ("fields-in-cells", fields_in_cells),
             ("field-result-runs", field_result_runs), ("linked-pictures", linked_pictures),
             ("content-controls", content_controls), ("nested-fields", nested_fields),
             ("tracked-table", tracked_table), ("section-pages", section_pages), ("east-asian", east_asian),
             ("custom-xml", custom_xml_markup)]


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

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
and symbols, and custom XML elements; and, changing other parts too, comment
threads across paragraphs, notes with marks of their own and separators,
list overrides and picture bullets, glossary building blocks, and alternate
content with fallbacks. A variant that has nothing to change is not made.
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
    return out, {"word/_rels/document.xml.rels":
                 lambda text: None if text is None else text.replace("</Relationships>", rel + "</Relationships>")}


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
    whose properties changed, text moved from one cell to another, and cells
    inserted, deleted and merged as a whole."""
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
        '<w:tcW w:w="3000" w:type="dxa"/></w:tcPr><w:p/></w:tc></w:tr>'
        '<w:tr><w:tc><w:tcPr><w:tcW w:w="3000" w:type="dxa"/><w:cellIns w:id="911" %s/></w:tcPr><w:p><w:r>'
        '<w:t>inserted cell</w:t></w:r></w:p></w:tc><w:tc><w:tcPr><w:tcW w:w="3000" w:type="dxa"/><w:cellDel w:id="912" %s/>'
        '</w:tcPr><w:p><w:r><w:t>deleted cell</w:t></w:r></w:p></w:tc></w:tr>'
        '<w:tr><w:tc><w:tcPr><w:tcW w:w="3000" w:type="dxa"/><w:vMerge/><w:cellMerge w:id="913" w:vMerge="cont" '
        'w:vMergeOrig="rest" %s/></w:tcPr><w:p/></w:tc><w:tc><w:tcPr><w:tcW w:w="3000" w:type="dxa"/></w:tcPr><w:p/></w:tc>'
        '</w:tr></w:tbl>' % ((who,) * 13))


def section_pages(xml):
    """The document's last section with a title page, line numbering, page
    borders (measured from the page edge, behind the text, not on the first
    page) and page numbers of its own, right to left; a right-to-left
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
    own = ('<w:pgBorders w:zOrder="back" w:display="notFirstPage" w:offsetFrom="page"><w:top w:val="double" w:sz="4" w:space="1" w:color="FF0000"/>'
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



# ---- Variants that add or change other parts of the package ----------------

CONTENT_TYPES = "[Content_Types].xml"
MAIN_RELS = "word/_rels/document.xml.rels"
W_NS = "http://schemas.openxmlformats.org/wordprocessingml/2006/main"
R_NS = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
W14_NS = "http://schemas.microsoft.com/office/word/2010/wordml"
OFFICE_RELS = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
EMPTY_RELS = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
              '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"></Relationships>')
XML_DECL = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
WHO = 'w:author="Mutator" w:date="2024-05-01T10:00:00Z"'


def _text(parts, name):
    data = parts.get(name)
    return None if data is None else data.decode("utf-8", "replace")


def _rels_name(part):
    folder, _, base = part.rpartition("/")
    return "%s/_rels/%s.rels" % (folder, base)


def _related_part(parts, rels_part, rel_type):
    """The part that a relationship of rel_type in rels_part names, or None."""
    rels = _text(parts, rels_part) or ""
    for m in re.finditer(r"<Relationship\b[^>]*>", rels):
        if ('Type="%s"' % rel_type) in m.group(0) and "TargetMode=\"External\"" not in m.group(0):
            t = re.search(r'Target="([^"]+)"', m.group(0))
            if t:
                target = t.group(1)
                if target.startswith("/"):
                    return target[1:]
                folder = rels_part.rsplit("/_rels/", 1)[0]
                return folder + "/" + target
    return None


def _add_rel(rel_id, rel_type, target, external=False):
    rel = '<Relationship Id="%s" Type="%s" Target="%s"%s/>' % (
        rel_id, rel_type, target, ' TargetMode="External"' if external else "")
    return lambda text: (text or EMPTY_RELS).replace("</Relationships>", rel + "</Relationships>")


def _add_override(part, content_type):
    def add(text):
        if text is None:
            return None
        if ('PartName="/%s"' % part) in text:
            return text
        return text.replace("</Types>", '<Override PartName="/%s" ContentType="%s"/></Types>' % (part, content_type))
    return add


def _add_default(extension, content_type):
    def add(text):
        if text is None:
            return None
        if re.search(r'<Default\b[^>]*Extension="%s"' % extension, text, re.I):
            return text
        return text.replace("</Types>", '<Default Extension="%s" ContentType="%s"/></Types>' % (extension,
                                                                                            content_type))
    return add


def _chain(*changes):
    """One part change made of several in turn; None when any gives up."""
    def run(text):
        for change in changes:
            text = change(text)
            if text is None:
                return None
        return text
    return run


def _story_part(parts, changes, rel_type, default_name, content_type, empty, close_tag, items, rel_id):
    """Appends items to the part that rel_type names, or makes that part
    (named default_name, holding empty) with its relationship and content type."""
    name = _related_part(parts, MAIN_RELS, rel_type)
    if name is None or name not in parts:
        name = default_name
        if name in parts:
            return None
        changes[MAIN_RELS] = _chain(changes.get(MAIN_RELS, lambda t: t),
                                    _add_rel(rel_id, rel_type, name[len("word/"):]))
        changes[CONTENT_TYPES] = _chain(changes.get(CONTENT_TYPES, lambda t: t), _add_override(name, content_type))

        def make(text):
            return XML_DECL + empty.replace(close_tag, items + close_tag)
    else:
        def make(text):
            if text is None or close_tag not in text:
                return None
            at = text.rfind(close_tag)
            return text[:at] + items + text[at:]
    changes[name] = make
    return name


def comment_threads(xml, parts):
    """A comment with a reply (the thread kept in the extended comments part,
    one reply marked done) over a range that runs across two paragraphs, and a
    comment of two paragraphs."""
    changes = {}

    def comment(cid, para_ids, texts):
        out = '<w:comment w:id="%d" %s w:initials="M">' % (cid, WHO)
        for k, (pid, text) in enumerate(zip(para_ids, texts)):
            ref = '<w:r><w:annotationRef/></w:r>' if k == 0 else ""
            out += ('<w:p xmlns:w14="%s" w14:paraId="%s" w14:textId="77777777">%s<w:r><w:t>%s</w:t></w:r></w:p>'
                    % (W14_NS, pid, ref, text))
        return out + "</w:comment>"
    items = (comment(9101, ["5A000001", "5A000002"], ["first comment,", "second paragraph"]) +
             comment(9102, ["5A000003"], ["a reply"]) + comment(9103, ["5A000004"], ["on its own"]))
    empty = '<w:comments xmlns:w="%s" xmlns:r="%s"></w:comments>' % (W_NS, R_NS)
    if not _story_part(parts, changes, OFFICE_RELS + "comments", "word/comments.xml",
                       "application/vnd.openxmlformats-officedocument.wordprocessingml.comments+xml", empty,
                       "</w:comments>", items, "rIdMutComments"):
        return None
    w15 = "http://schemas.microsoft.com/office/word/2012/wordml"
    ext = ('<w15:commentEx w15:paraId="5A000002" w15:done="0"/>'
           '<w15:commentEx w15:paraId="5A000003" w15:paraIdParent="5A000002" w15:done="1"/>'
           '<w15:commentEx w15:paraId="5A000004" w15:done="0"/>')
    if not _story_part(parts, changes, "http://schemas.microsoft.com/office/2011/relationships/commentsExtended",
                       "word/commentsExtended.xml",
                       "application/vnd.openxmlformats-officedocument.wordprocessingml.commentsExtended+xml",
                       '<w15:commentsEx xmlns:w15="%s"></w15:commentsEx>' % w15, "</w15:commentsEx>", ext,
                       "rIdMutCommentsEx"):
        return None
    body = ('<w:p><w:commentRangeStart w:id="9101"/><w:commentRangeStart w:id="9102"/><w:r><w:t xml:space="preserve">'
            'A range that starts here </w:t></w:r></w:p><w:p><w:r><w:t>and ends in the next paragraph.</w:t></w:r>'
            '<w:commentRangeEnd w:id="9101"/><w:r><w:commentReference w:id="9101"/></w:r>'
            '<w:commentRangeEnd w:id="9102"/><w:r><w:commentReference w:id="9102"/></w:r>'
            '<w:r><w:t xml:space="preserve"> More </w:t></w:r><w:commentRangeStart w:id="9103"/><w:r><w:t>words</w:t>'
            '</w:r><w:commentRangeEnd w:id="9103"/><w:r><w:commentReference w:id="9103"/></w:r></w:p>')
    return _insert_paragraph(xml, body), changes


def note_marks(xml, parts):
    """Footnotes and endnotes with marks of their own (text and a symbol) beside
    numbered ones; a notes part made here has separators of its own (text, a
    continuation notice)."""
    changes = {}
    for kind, plural in (("footnote", "footnotes"), ("endnote", "endnotes")):
        Kind = kind.capitalize()
        items = ('<w:%s w:id="9201"><w:p><w:pPr><w:pStyle w:val="%sText"/></w:pPr><w:r><w:t>*</w:t></w:r>'
                 '<w:r><w:t xml:space="preserve"> a note marked by a star</w:t></w:r></w:p></w:%s>'
                 '<w:%s w:id="9202"><w:p><w:r><w:sym w:font="Symbol" w:char="F0A7"/></w:r><w:r>'
                 '<w:t xml:space="preserve"> a note marked by a symbol</w:t></w:r></w:p></w:%s>'
                 '<w:%s w:id="9203"><w:p><w:r><w:rPr><w:rStyle w:val="%sReference"/></w:rPr><w:%sRef/></w:r><w:r>'
                 '<w:t xml:space="preserve"> a numbered note</w:t></w:r></w:p></w:%s>'
                 % (kind, Kind, kind, kind, kind, kind, Kind, kind, kind))
        separators = ('<w:{0} w:type="separator" w:id="-1"><w:p><w:r><w:t>~ ~ ~</w:t></w:r><w:r><w:separator/></w:r>'
                      '</w:p></w:{0}><w:{0} w:type="continuationSeparator" w:id="0"><w:p><w:r>'
                      '<w:continuationSeparator/></w:r></w:p></w:{0}><w:{0} w:type="continuationNotice" w:id="1">'
                      '<w:p><w:pPr><w:jc w:val="right"/></w:pPr><w:r><w:t>(continued)</w:t></w:r></w:p></w:{0}>'
                      ).format(kind)
        empty = '<w:%s xmlns:w="%s" xmlns:r="%s">%s</w:%s>' % (plural, W_NS, R_NS, separators, plural)
        if not _story_part(parts, changes, OFFICE_RELS + plural, "word/%s.xml" % plural,
                           "application/vnd.openxmlformats-officedocument.wordprocessingml.%s+xml" % plural, empty,
                           "</w:%s>" % plural, items, "rIdMut" + Kind):
            return None
    refs = ""
    for kind in ("footnote", "endnote"):
        refs += ('<w:r><w:%sReference w:customMarkFollows="1" w:id="9201"/><w:t>*</w:t></w:r>'
                 '<w:r><w:t xml:space="preserve"> and </w:t></w:r>'
                 '<w:r><w:%sReference w:customMarkFollows="1" w:id="9202"/><w:sym w:font="Symbol" w:char="F0A7"/></w:r>'
                 '<w:r><w:t xml:space="preserve"> and </w:t></w:r>'
                 '<w:r><w:rPr><w:vertAlign w:val="superscript"/></w:rPr><w:%sReference w:id="9203"/></w:r>'
                 % (kind, kind, kind))
    return _insert_paragraph(xml, '<w:p><w:r><w:t xml:space="preserve">Notes: </w:t></w:r>%s</w:p>' % refs), changes


# A 1x1 PNG picture for the picture bullet.
BULLET_PNG = bytes.fromhex("89504e470d0a1a0a0000000d4948445200000001000000010806000000"
                           "1f15c4890000000d49444154789c63f8cfc0f01f0005000201ff8f2e6e3a0000000049454e44ae426082")


def numbering_overrides(xml, parts):
    """A list whose instance overrides the start of one level and redefines
    another, and a level bulleted with a picture."""
    changes = {}
    v = "urn:schemas-microsoft-com:vml"
    o = "urn:schemas-microsoft-com:office:office"
    pic = ('<w:numPicBullet w:numPicBulletId="931"><w:pict xmlns:v="%s" xmlns:o="%s" xmlns:r="%s"><v:shape '
           'id="_x0000_i9310" type="#_x0000_t75" style="width:9pt;height:9pt" o:bullet="t"><v:imagedata '
           'r:id="rIdMutBullet" o:title="bullet"/></v:shape></w:pict></w:numPicBullet>' % (v, o, R_NS))
    lvl = ('<w:lvl w:ilvl="%d"><w:start w:val="1"/><w:numFmt w:val="%s"/><w:lvlText w:val="%s"/><w:lvlJc w:val="left"/>'
           '<w:pPr><w:ind w:left="%d" w:hanging="360"/></w:pPr></w:lvl>')
    abstract = ('<w:abstractNum w:abstractNumId="931"><w:multiLevelType w:val="hybridMultilevel"/>' +
                lvl % (0, "decimal", "%1.", 720) + lvl % (1, "lowerLetter", "%2)", 1440) +
                '<w:lvl w:ilvl="2"><w:start w:val="1"/><w:numFmt w:val="bullet"/><w:lvlText w:val="&#61623;"/>'
                '<w:lvlPicBulletId w:val="931"/><w:lvlJc w:val="left"/><w:pPr><w:ind w:left="2160" w:hanging="360"/>'
                '</w:pPr><w:rPr><w:rFonts w:ascii="Symbol" w:hAnsi="Symbol" w:hint="default"/></w:rPr></w:lvl>'
                '</w:abstractNum>')
    nums = ('<w:num w:numId="931"><w:abstractNumId w:val="931"/></w:num>'
            '<w:num w:numId="932"><w:abstractNumId w:val="931"/><w:lvlOverride w:ilvl="0"><w:startOverride w:val="5"/>'
            '</w:lvlOverride><w:lvlOverride w:ilvl="1"><w:lvl w:ilvl="1"><w:start w:val="3"/>'
            '<w:numFmt w:val="upperRoman"/><w:lvlText w:val="[%2]"/><w:lvlJc w:val="right"/><w:pPr>'
            '<w:ind w:left="1440" w:hanging="360"/></w:pPr></w:lvl></w:lvlOverride></w:num>')
    rel_type = OFFICE_RELS + "numbering"
    name = _related_part(parts, MAIN_RELS, rel_type)
    if name is None or name not in parts:
        name = "word/numbering.xml"
        if name in parts:
            return None
        changes[MAIN_RELS] = _add_rel("rIdMutNumbering", rel_type, "numbering.xml")
        changes[CONTENT_TYPES] = _add_override(
            name, "application/vnd.openxmlformats-officedocument.wordprocessingml.numbering+xml")
        changes[name] = lambda text: (XML_DECL + '<w:numbering xmlns:w="%s">%s%s%s</w:numbering>' %
                                      (W_NS, pic, abstract, nums))
    else:
        def change(text):
            if text is None:
                return None
            m = re.search(r"<w:numbering\b[^>]*>", text)
            if not m:
                return None
            text = text[:m.end()] + pic + text[m.end():]
            first_num = re.search(r"<w:num[\s>]|<w:numIdMacAtCleanup\b|</w:numbering>", text)
            text = text[:first_num.start()] + abstract + text[first_num.start():]
            end = re.search(r"<w:numIdMacAtCleanup\b|</w:numbering>", text)
            return text[:end.start()] + nums + text[end.start():]
        changes[name] = change
    rels = _rels_name(name)
    if "word/media/mutated-bullet.png" in parts:
        return None
    changes[rels] = _add_rel("rIdMutBullet", OFFICE_RELS + "image", "media/mutated-bullet.png")
    changes["word/media/mutated-bullet.png"] = lambda data: BULLET_PNG
    changes[CONTENT_TYPES] = _chain(changes.get(CONTENT_TYPES, lambda t: t), _add_default("png", "image/png"))
    body = ''.join('<w:p><w:pPr><w:numPr><w:ilvl w:val="%d"/><w:numId w:val="%d"/></w:numPr></w:pPr><w:r><w:t>%s</w:t>'
                   '</w:r></w:p>' % (lv, num, text)
                   for lv, num, text in ((0, 931, "plain first"), (1, 931, "plain second"), (2, 931, "picture bullet"),
                                         (0, 932, "starts at five"), (1, 932, "redefined level")))
    return _insert_paragraph(xml, body), changes


def glossary_parts(xml, parts):
    """Building blocks in the glossary document: a placeholder and a table,
    added to the glossary the package has or in one made for it."""
    changes = {}
    blocks = ('<w:docPart><w:docPartPr><w:name w:val="Mutated placeholder"/><w:category><w:name w:val="General"/>'
              '<w:gallery w:val="placeholder"/></w:category><w:types><w:type w:val="bbPlcHdr"/></w:types><w:behaviors>'
              '<w:behavior w:val="content"/></w:behaviors><w:guid w:val="{0D5A3B8E-1C2D-4E5F-8A9B-000000009401}"/>'
              '</w:docPartPr><w:docPartBody><w:p><w:r><w:rPr><w:rStyle w:val="PlaceholderText"/></w:rPr>'
              '<w:t>Click here to enter text.</w:t></w:r></w:p></w:docPartBody></w:docPart>'
              '<w:docPart><w:docPartPr><w:name w:val="Mutated table"/><w:style w:val="Normal"/><w:category>'
              '<w:name w:val="Tables"/><w:gallery w:val="tbls"/></w:category><w:description w:val="a small table"/>'
              '<w:guid w:val="{0D5A3B8E-1C2D-4E5F-8A9B-000000009402}"/></w:docPartPr><w:docPartBody><w:tbl><w:tblPr>'
              '<w:tblW w:w="0" w:type="auto"/></w:tblPr><w:tblGrid><w:gridCol w:w="4000"/></w:tblGrid><w:tr><w:tc>'
              '<w:tcPr><w:tcW w:w="4000" w:type="dxa"/></w:tcPr><w:p><w:r><w:t>cell</w:t></w:r></w:p></w:tc></w:tr>'
              '</w:tbl><w:p/></w:docPartBody></w:docPart>')
    empty = '<w:glossaryDocument xmlns:w="%s" xmlns:r="%s"><w:docParts></w:docParts></w:glossaryDocument>' % (W_NS,
                                                                                                              R_NS)
    if not _story_part(parts, changes, OFFICE_RELS + "glossaryDocument", "word/glossary/document.xml",
                       "application/vnd.openxmlformats-officedocument.wordprocessingml.document.glossary+xml", empty,
                       "</w:docParts>", blocks, "rIdMutGlossary"):
        return None
    return xml, changes


def alternate_content(xml, parts):
    """Alternate content in a run: a DrawingML text box with a VML fallback,
    and a symbol of a later vocabulary with a text fallback."""
    ns = ('xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006" '
          'xmlns:wps="http://schemas.microsoft.com/office/word/2010/wordprocessingShape" '
          'xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing" '
          'xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" '
          'xmlns:v="urn:schemas-microsoft-com:vml" xmlns:o="urn:schemas-microsoft-com:office:office"')
    box = ('<w:r><mc:AlternateContent %s><mc:Choice Requires="wps"><w:drawing><wp:inline distT="0" distB="0" distL="0" '
           'distR="0"><wp:extent cx="1828800" cy="457200"/><wp:docPr id="94001" name="Mutated box"/><wp:cNvGraphicFramePr/>'
           '<a:graphic><a:graphicData uri="http://schemas.microsoft.com/office/word/2010/wordprocessingShape"><wps:wsp>'
           '<wps:cNvSpPr txBox="1"/><wps:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="1828800" cy="457200"/></a:xfrm>'
           '<a:prstGeom prst="rect"><a:avLst/></a:prstGeom></wps:spPr><wps:txbx><w:txbxContent><w:p><w:r>'
           '<w:t>box text</w:t></w:r></w:p></w:txbxContent></wps:txbx><wps:bodyPr/></wps:wsp></a:graphicData>'
           '</a:graphic></wp:inline></w:drawing></mc:Choice><mc:Fallback><w:pict><v:rect id="MutatedBox" '
           'style="width:144pt;height:36pt" o:allowincell="f"><v:textbox><w:txbxContent><w:p><w:r><w:t>box text</w:t>'
           '</w:r></w:p></w:txbxContent></v:textbox></v:rect></w:pict></mc:Fallback></mc:AlternateContent></w:r>' % ns)
    symbol = ('<w:r><mc:AlternateContent xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006" '
              'xmlns:w16se="http://schemas.microsoft.com/office/word/2015/wordml/symex"><mc:Choice Requires="w16se">'
              '<w16se:symEx w16se:font="Segoe UI Emoji" w16se:char="1F600"/></mc:Choice><mc:Fallback>'
              '<w:t>\U0001F600</w:t></mc:Fallback></mc:AlternateContent></w:r>')
    return _insert_paragraph(xml, '<w:p><w:r><w:t xml:space="preserve">Box: </w:t></w:r>%s'
                             '<w:r><w:t xml:space="preserve"> smile: </w:t></w:r>%s</w:p>' % (box, symbol)), {}


MUTATIONS = [("simple-fields", simple_fields), ("drop-cap", drop_cap), ("described-drawings", described_drawings),
             ("described-branches", described_branches), ("chart-in-group", chart_in_group),
             ("described-members", described_members), ("hidden-drawings", hidden_drawings),
             ("margin-drop-cap", margin_drop_cap), ("fields-in-cells", fields_in_cells),
             ("field-result-runs", field_result_runs), ("linked-pictures", linked_pictures),
             ("content-controls", content_controls), ("nested-fields", nested_fields),
             ("tracked-table", tracked_table), ("section-pages", section_pages), ("east-asian", east_asian),
             ("custom-xml", custom_xml_markup)]
# Variants that also change other parts: mutate(xml, parts) with parts the
# package's entries by name.
PACKAGE_MUTATIONS = [("comment-threads", comment_threads), ("note-marks", note_marks),
                     ("numbering-overrides", numbering_overrides), ("glossary", glossary_parts),
                     ("alternate-content", alternate_content)]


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
    parts = {info.filename: data for info, data in entries}
    out = []
    for name, mutate in [(n, lambda x, p, m=m: m(x)) for n, m in MUTATIONS] + PACKAGE_MUTATIONS:
        changed = mutate(xml, parts)
        others = {}
        if isinstance(changed, tuple):
            changed, others = changed
        if changed is None or (changed == xml and not others):
            continue
        # A part change gets the part's text, or None for a part to be made;
        # it gives the new text (or bytes), or None when it cannot be made.
        made = {}
        for part, change in others.items():
            old = parts.get(part)
            new = change(None if old is None else old.decode("utf-8", "replace"))
            if new is None:
                break
            made[part] = new if isinstance(new, bytes) else new.encode("utf-8")
        else:
            target = "%s.%s.docx" % (scratch_stem, name)
            with zipfile.ZipFile(target, "w", zipfile.ZIP_DEFLATED) as z:
                for info, data in entries:
                    if info.filename == MAIN:
                        data = changed.encode("utf-8")
                    z.writestr(info.filename, made.pop(info.filename, data))
                for part, data in made.items():
                    z.writestr(part, data)
            out.append((name, target))
    return out

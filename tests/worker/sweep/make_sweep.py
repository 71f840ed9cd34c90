#!/usr/bin/env python3
"""Small HWPX documents, one feature each, for the HWP -> DOCX -> HWPX sweep.

  make_sweep.py [--installed-faces] [--no-complex] TEMPLATE.hwpx OUTDIR

Each case is written as OUTDIR/<case>.hwpx: the template package with its
header's char, para, tab and border-fill lists and its section body replaced;
a case may add bullets, PNG images under BinData/ and further sections.
The complex layouts (mix_*, mix2_*, mix3_*, mix4_*: several columns with
objects set from paragraph, column, page and paper, captions on every side,
forms and reports, text boxes of mixed content, lists over columns, cells and
boxes, fields and the like) are written too unless --no-complex is given.

With --installed-faces the cases name installed families (NanumGothic,
NanumMyeongjo) for the template's faces and break Hangul only between
words, for the office-suite check of documents we do not have: the office
suite then draws the faces drel measures, and LibreOffice 7.4, which breaks
Hangul only between words whatever a DOCX says, breaks them as drel does,
so that what differs is the converted document:

  make_sweep.py --installed-faces TEMPLATE.hwpx /tmp/office-sweep/hwpx
  check_office_render.py --converter hwp_to_docx --drel drel --corpus /tmp/office-sweep
"""
import os
import re
import sys
import zipfile

HP = "hp"
KO = "가나다라마바사 아자차카타파하 거너더러머버서 어저처커터퍼허 고노도로모보소 오조초코토포호 "
EN = "The quick brown fox jumps over the lazy dog. "


def char_pr(i, height, font=0, bold=False, italic=False, underline="NONE", strike="NONE", sup=False, sub=False,
            spacing=0, ratio=100, color="#000000", shade="none", bf=1, sym="NONE", under_pos="BOTTOM", rel=100,
            offset=0, outline="NONE", shadow="NONE", emboss=False, engrave=False, line_color="#000000"):
    langs = ("hangul", "latin", "hanja", "japanese", "other", "symbol", "user")

    def per(tag, v):
        return f'<hh:{tag} ' + " ".join(f'{l}="{v}"' for l in langs) + '/>'
    deco = ("<hh:italic/>" if italic else "") + ("<hh:bold/>" if bold else "")
    script = ("<hh:supscript/>" if sup else "") + ("<hh:subscript/>" if sub else "")
    relief = ("<hh:emboss/>" if emboss else "") + ("<hh:engrave/>" if engrave else "")
    return (f'<hh:charPr id="{i}" height="{height}" textColor="{color}" shadeColor="{shade}" useFontSpace="0" '
            f'useKerning="0" symMark="{sym}" borderFillIDRef="{bf}">'
            + per("fontRef", font) + per("ratio", ratio) + per("spacing", spacing) + per("relSz", rel)
            + per("offset", offset) + deco +
            f'<hh:underline type="{"NONE" if underline == "NONE" else under_pos}" '
            f'shape="{"SOLID" if underline == "NONE" else underline}" color="{line_color}"/>'
            f'<hh:strikeout shape="{strike}" color="{line_color}"/>'
            f'<hh:outline type="{outline}"/><hh:shadow type="{shadow}" color="#B2B2B2" offsetX="10" offsetY="10"/>'
            + relief + script + '</hh:charPr>')


def para_pr(i, ls_type="PERCENT", ls_value=160, left=0, right=0, indent=0, prev=0, nxt=0, tab=0, align="JUSTIFY",
            border=1, widow=0, keep_next=0, keep_lines=0, heading=("NONE", 0, 0), connect=0, border_offset=0):
    margin = (f'<hh:margin><hc:intent value="{indent}" unit="HWPUNIT"/><hc:left value="{left}" unit="HWPUNIT"/>'
              f'<hc:right value="{right}" unit="HWPUNIT"/><hc:prev value="{prev}" unit="HWPUNIT"/>'
              f'<hc:next value="{nxt}" unit="HWPUNIT"/></hh:margin>'
              f'<hh:lineSpacing type="{ls_type}" value="{ls_value}" unit="HWPUNIT"/>')
    return (f'<hh:paraPr id="{i}" tabPrIDRef="{tab}" condense="0" fontLineHeight="0" snapToGrid="1" '
            f'suppressLineNumbers="0" checked="0"><hh:align horizontal="{align}" vertical="BASELINE"/>'
            f'<hh:heading type="{heading[0]}" idRef="{heading[1]}" level="{heading[2]}"/>'
            '<hh:breakSetting breakLatinWord="KEEP_WORD" breakNonLatinWord="KEEP_WORD" '
            f'widowOrphan="{widow}" keepWithNext="{keep_next}" keepLines="{keep_lines}" pageBreakBefore="0" '
            'lineWrap="BREAK"/>'
            '<hh:autoSpacing eAsianEng="0" eAsianNum="0"/>'
            f'<hp:switch><hp:case hp:required-namespace="http://www.hancom.co.kr/hwpml/2016/HwpUnitChar">{margin}'
            f'</hp:case><hp:default>{margin}</hp:default></hp:switch>'
            f'<hh:border borderFillIDRef="{border}" offsetLeft="{border_offset}" offsetRight="{border_offset}" '
            f'offsetTop="{border_offset}" offsetBottom="{border_offset}" connect="{connect}" ignoreMargin="0"/></hh:paraPr>')


def border_fill(i, line="NONE"):
    b = "".join(f'<hh:{s}Border type="{line}" width="0.12 mm" color="#000000"/>'
                for s in ("left", "right", "top", "bottom"))
    return (f'<hh:borderFill id="{i}" threeD="0" shadow="0" centerLine="NONE" breakCellSeparateLine="0">'
            '<hh:slash type="NONE" Crooked="0" isCounter="0"/><hh:backSlash type="NONE" Crooked="0" isCounter="0"/>'
            f'{b}<hh:diagonal type="SOLID" width="0.1 mm" color="#000000"/></hh:borderFill>')


def tab_pr(i, items):
    inner = "".join(f'<hh:tabItem pos="{p}" type="{t}" leader="{l}"/>' for p, t, l in items)
    return f'<hh:tabPr id="{i}" autoTabLeft="0" autoTabRight="0">{inner}</hh:tabPr>'


def esc(t):
    return t.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


def run(text, cs=0):
    inner = "<hp:t>" + "<hp:tab/>".join(esc(p) for p in text.split("\t")) + "</hp:t>"
    return f'<hp:run charPrIDRef="{cs}">{inner}</hp:run>'


PID = [100]


def para(runs, pp=0, page_break=False, column_break=False):
    """runs: (text, char shape) pairs, or run XML given whole as a string."""
    PID[0] += 1
    body = "".join(r if isinstance(r, str) else run(*r) for r in runs)
    return (f'<hp:p id="{PID[0]}" paraPrIDRef="{pp}" styleIDRef="0" pageBreak="{int(page_break)}" '
            f'columnBreak="{int(column_break)}" merged="0">{body}</hp:p>')


def cell(r, c, paras, w, h, pad=None, span=(1, 1), bf=2, valign="TOP", header=False, direction="HORIZONTAL"):
    has = pad is not None
    l, rt, t, b = pad if has else (510, 510, 141, 141)
    return (f'<hp:tc name="" header="{int(header)}" hasMargin="{int(has)}" protect="0" editable="0" dirty="0" borderFillIDRef="{bf}">'
            f'<hp:subList id="" textDirection="{direction}" lineWrap="BREAK" vertAlign="{valign}" linkListIDRef="0" '
            'linkListNextIDRef="0" textWidth="0" textHeight="0" hasTextRef="0" hasNumRef="0">'
            + "".join(paras) +
            f'</hp:subList><hp:cellAddr colAddr="{c}" rowAddr="{r}"/><hp:cellSpan colSpan="{span[1]}" rowSpan="{span[0]}"/>'
            f'<hp:cellSz width="{w}" height="{h}"/><hp:cellMargin left="{l}" right="{rt}" top="{t}" bottom="{b}"/></hp:tc>')


def table(rows, ncols, width, height, inner=(510, 510, 141, 141), inline=True, wrap="TOP_AND_BOTTOM", repeat=1,
          page_break="CELL", vert_offset=0, horz_align="LEFT", caption=""):
    """rows: list of lists of cell xml."""
    l, r, t, b = inner
    trs = "".join("<hp:tr>" + "".join(row) + "</hp:tr>" for row in rows)
    return (f'<hp:tbl id="{PID[0] + 5000}" zOrder="0" numberingType="TABLE" textWrap="{wrap}" textFlow="BOTH_SIDES" '
            f'lock="0" dropcapstyle="None" pageBreak="{page_break}" repeatHeader="{repeat}" rowCnt="{len(rows)}" colCnt="{ncols}" '
            f'cellSpacing="0" borderFillIDRef="2" noAdjust="0"><hp:sz width="{width}" widthRelTo="ABSOLUTE" '
            f'height="{height}" heightRelTo="ABSOLUTE" protect="0"/><hp:pos treatAsChar="{int(inline)}" affectLSpacing="0" '
            'flowWithText="1" allowOverlap="0" holdAnchorAndSO="0" vertRelTo="PARA" horzRelTo="COLUMN" vertAlign="TOP" '
            f'horzAlign="{horz_align}" vertOffset="{vert_offset}" horzOffset="0"/>'
            f'<hp:outMargin left="283" right="283" top="283" bottom="283"/>{caption}'
            f'<hp:inMargin left="{l}" right="{r}" top="{t}" bottom="{b}"/>{trs}</hp:tbl>')


def table_para(tbl, pp=0):
    PID[0] += 1
    return (f'<hp:p id="{PID[0]}" paraPrIDRef="{pp}" styleIDRef="0" pageBreak="0" columnBreak="0" merged="0">'
            f'<hp:run charPrIDRef="0">{tbl}<hp:t/></hp:run></hp:p>')


def note(kind, number, paras):
    """A footnote or endnote run: the note's own number heads its first paragraph."""
    el = "footNote" if kind == "foot" else "endNote"
    num = (f'<hp:ctrl><hp:autoNum num="{number}" numType="{el.upper()[:-4]}NOTE"><hp:autoNumFormat type="DIGIT" '
           'userChar="" prefixChar="" suffixChar=")" supscript="0"/></hp:autoNum></hp:ctrl>')
    first = paras[0].replace('<hp:run charPrIDRef="0">', '<hp:run charPrIDRef="0">' + num, 1)
    return (f'<hp:run charPrIDRef="0"><hp:ctrl><hp:{el} number="{number}" suffixChar="41" instId="{7000 + number}">'
            '<hp:subList id="" textDirection="HORIZONTAL" lineWrap="BREAK" vertAlign="TOP" linkListIDRef="0" '
            'linkListNextIDRef="0" textWidth="0" textHeight="0" hasTextRef="0" hasNumRef="0">'
            + first + "".join(paras[1:]) + f'</hp:subList></hp:{el}></hp:ctrl></hp:run>')


def obj_pos(inline, wrap, vert_offset=0, horz_offset=0, rel=("PARA", "COLUMN"), align=("TOP", "LEFT")):
    return (f'<hp:pos treatAsChar="{int(inline)}" affectLSpacing="0" flowWithText="1" allowOverlap="0" '
            f'holdAnchorAndSO="0" vertRelTo="{rel[0]}" horzRelTo="{rel[1]}" vertAlign="{align[0]}" '
            f'horzAlign="{align[1]}" '
            f'vertOffset="{vert_offset}" horzOffset="{horz_offset}"/>'
            '<hp:outMargin left="0" right="0" top="0" bottom="0"/>')


def shape_head(w, h):
    return (f'<hp:offset x="0" y="0"/><hp:orgSz width="{w}" height="{h}"/><hp:curSz width="{w}" height="{h}"/>'
            f'<hp:flip horizontal="0" vertical="0"/><hp:rotationInfo angle="0" centerX="{w // 2}" centerY="{h // 2}" '
            'rotateimage="1"/><hp:renderingInfo><hc:transMatrix e1="1" e2="0" e3="0" e4="0" e5="1" e6="0"/>'
            '<hc:scaMatrix e1="1" e2="0" e3="0" e4="0" e5="1" e6="0"/>'
            '<hc:rotMatrix e1="1" e2="0" e3="0" e4="0" e5="1" e6="0"/></hp:renderingInfo>')


def picture(w, h, inline=True, wrap="SQUARE", vert_offset=0, horz_offset=0, item="image1", px=(4, 4), caption="",
            rel=("PARA", "COLUMN"), align=("TOP", "LEFT")):
    PID[0] += 1
    return (f'<hp:run charPrIDRef="0"><hp:pic id="{PID[0] + 6000}" zOrder="{PID[0]}" numberingType="PICTURE" '
            f'textWrap="{wrap}" textFlow="BOTH_SIDES" lock="0" dropcapstyle="None" href="" groupLevel="0" '
            f'instid="{PID[0] + 6500}" reverse="0">' + shape_head(w, h) +
            f'<hp:imgRect><hc:pt0 x="0" y="0"/><hc:pt1 x="{w}" y="0"/><hc:pt2 x="{w}" y="{h}"/><hc:pt3 x="0" y="{h}"/>'
            f'</hp:imgRect><hp:imgClip left="0" right="{px[0] * 75}" top="0" bottom="{px[1] * 75}"/>'
            '<hp:inMargin left="0" right="0" top="0" bottom="0"/>'
            f'<hp:imgDim dimwidth="{px[0] * 75}" dimheight="{px[1] * 75}"/>'
            f'<hc:img binaryItemIDRef="{item}" bright="0" contrast="0" effect="REAL_PIC" alpha="0"/>'
            f'<hp:sz width="{w}" widthRelTo="ABSOLUTE" height="{h}" heightRelTo="ABSOLUTE" protect="0"/>'
            + obj_pos(inline, wrap, vert_offset, horz_offset, rel, align) + caption + '</hp:pic><hp:t/></hp:run>')


def text_box(w, h, paras, inline=False, wrap="SQUARE", vert_offset=0, horz_offset=0, valign="TOP",
             rel=("PARA", "COLUMN"), align=("TOP", "LEFT"), margin=(283, 283, 283, 283)):
    PID[0] += 1
    return (f'<hp:run charPrIDRef="0"><hp:rect id="{PID[0] + 6000}" zOrder="{PID[0]}" numberingType="PICTURE" '
            f'textWrap="{wrap}" textFlow="BOTH_SIDES" lock="0" dropcapstyle="None" href="" groupLevel="0" '
            f'instid="{PID[0] + 6500}" ratio="0">' + shape_head(w, h) +
            '<hp:lineShape color="#000000" width="33" style="SOLID" endCap="FLAT" headStyle="NORMAL" '
            'tailStyle="NORMAL" headfill="1" tailfill="1" headSz="MEDIUM_MEDIUM" tailSz="MEDIUM_MEDIUM" '
            'outlineStyle="NORMAL" alpha="0"/>'
            '<hc:fillBrush><hc:winBrush faceColor="#FFFFFF" hatchColor="#D8D8D8" alpha="0"/></hc:fillBrush>'
            '<hp:shadow type="NONE" color="#B2B2B2" offsetX="0" offsetY="0" alpha="0"/>'
            f'<hp:drawText lastWidth="{w}" name="" editable="0"><hp:subList id="" textDirection="HORIZONTAL" '
            f'lineWrap="BREAK" vertAlign="{valign}" linkListIDRef="0" linkListNextIDRef="0" textWidth="0" '
            'textHeight="0" hasTextRef="0" hasNumRef="0">' + "".join(paras) +
            f'</hp:subList><hp:textMargin left="{margin[0]}" right="{margin[1]}" top="{margin[2]}" '
            f'bottom="{margin[3]}"/></hp:drawText>'
            f'<hc:pt0 x="0" y="0"/><hc:pt1 x="{w}" y="0"/><hc:pt2 x="{w}" y="{h}"/><hc:pt3 x="0" y="{h}"/>'
            f'<hp:sz width="{w}" widthRelTo="ABSOLUTE" height="{h}" heightRelTo="ABSOLUTE" protect="0"/>'
            + obj_pos(inline, wrap, vert_offset, horz_offset, rel, align) + '</hp:rect><hp:t/></hp:run>')


def bullet(i, char):
    return (f'<hh:bullet id="{i}" char="{char}" useImage="0"><hh:paraHead level="0" align="LEFT" useInstWidth="0" '
            'autoIndent="1" widthAdjust="0" textOffsetType="PERCENT" textOffset="50" numFormat="DIGIT" '
            'charPrIDRef="4294967295" checkable="0"/></hh:bullet>')


def png(w, h, rgb=(200, 30, 30)):
    """A small solid-colour PNG."""
    import struct
    import zlib

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    raw = b"".join(b"\0" + bytes(rgb) * w for _ in range(h))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def mixed(n=6):
    out = []
    for i in range(n):
        out.append((KO, 0))
        out.append((EN, 1 if i % 2 else 0))
    return out


LS_KINDS = [("PERCENT", 160), ("PERCENT", 100), ("FIXED", 2000), ("BETWEEN_LINES", 400), ("AT_LEAST", 1800)]


def cases(complex_layouts=True):
    c = {}
    for kind, value in LS_KINDS:
        tag = f"ls_{kind.lower()}_{value}"
        c[tag + "_plain"] = dict(pp=[dict(ls_type=kind, ls_value=value)], body=[para([(KO * 8, 0)])] * 3)
        c[tag + "_mixed"] = dict(pp=[dict(ls_type=kind, ls_value=value)], body=[para(mixed())] * 3)
        c[tag + "_bigonly"] = dict(pp=[dict(ls_type=kind, ls_value=value)],
                                   body=[para([(KO * 3, 0), ("크다", 1), (KO * 4, 0)])] * 3)
    c["margins"] = dict(pp=[dict(left=2000, right=3000, indent=1500, prev=1000, nxt=600),
                            dict(left=4000, indent=-2000, prev=0, nxt=2000)],
                        body=[para([(KO * 5, 0)], 0), para([(KO * 5, 0)], 1)] * 3)
    c["tabs"] = dict(pp=[dict(tab=2)], tabs=[(8000, "LEFT", "NONE"), (24000, "CENTER", "DOT"), (40000, "RIGHT", "NONE")],
                     body=[para([("가\t나다라\t마바사\t끝", 0)])] * 5)
    for name, pad in [("cellpad_top0", (510, 510, 0, 141)), ("cellpad_zero", (0, 0, 0, 0)),
                      ("cellpad_big", (1400, 1400, 1400, 1400)), ("cellpad_tablezero", None)]:
        inner = (0, 0, 0, 0) if name == "cellpad_tablezero" else (510, 510, 141, 141)
        rows = [[cell(r, k, [para([("가나다 " * (1 + k), 0)])], 14000, 4000, pad) for k in range(3)] for r in range(3)]
        c[name] = dict(pp=[{}], body=[para([(KO, 0)]), table_para(table(rows, 3, 42000, 12000, inner)),
                                      para([(KO * 2, 0)])])
    for name, pads in [("cellpad_row_mixed_top", [(510, 510, 0, 141), (510, 510, 600, 141), (510, 510, 141, 141)]),
                       ("cellpad_row_mixed_bottom", [(510, 510, 141, 0), (510, 510, 141, 600), (510, 510, 141, 141)])]:
        rows = [[cell(r, k, [para([("가나다 " * (1 + k), 0)])], 14000, 2400, pads[k]) for k in range(3)]
                for r in range(2)]
        c[name] = dict(pp=[{}], body=[para([(KO, 0)]), table_para(table(rows, 3, 42000, 4800)), para([(KO * 2, 0)])])
    rows = [[cell(0, 0, [para([(KO * 2, 0)]), para([("둘째", 0)])], 20000, 9600, (510, 510, 0, 0)),
             cell(0, 1, [para([("가", 0)])], 22000, 9600, (510, 510, 0, 0))]]
    c["cellpad_top0_lines"] = dict(pp=[dict(ls_type="PERCENT", ls_value=160)],
                                   body=[para([(KO, 0)]), table_para(table(rows, 2, 42000, 9600)), para([(KO, 0)])])
    c["cellpad_top0_fixed"] = dict(pp=[dict(ls_type="FIXED", ls_value=3000)],
                                   body=[para([(KO, 0)]), table_para(table(rows, 2, 42000, 6000)), para([(KO, 0)])])
    rows = [[cell(0, 0, [para([("가나다라 마바사 " * 3, 0)])], 28000, 4000, span=(2, 2)), cell(0, 2, [para([("하나", 0)])], 14000, 2000)],
            [cell(1, 2, [para([("둘", 0)])], 14000, 2000)],
            [cell(2, 0, [para([("셋", 0)])], 14000, 2000), cell(2, 1, [para([("가나다라 마바사", 0)])], 28000, 2000, span=(1, 2))]]
    c["table_merged"] = dict(pp=[{}], body=[para([(KO, 0)]), table_para(table(rows, 3, 42000, 6000)), para([(KO, 0)])])
    c["pagemargins"] = dict(pp=[{}], body=[para([(KO * 6, 0)])] * 12, page=dict(left=4000, right=14000, top=10000,
                                                                                bottom=12000))
    c["columns2"] = dict(pp=[{}], body=[para([(KO * 6, 0)])] * 14, cols=2)
    c["long_pages"] = dict(pp=[dict(ls_type="PERCENT", ls_value=160)], body=[para([(KO * 6, 0)])] * 40)
    c["long_mixed_pages"] = dict(pp=[dict(ls_type="PERCENT", ls_value=160)], body=[para(mixed(4))] * 20)
    c["cell_ls_mixed"] = dict(pp=[dict(ls_type="PERCENT", ls_value=160)],
                              body=[table_para(table([[cell(0, 0, [para(mixed(2))], 42000, 2000)]], 1, 42000, 2000))])
    c["cell_ls_mixed_lines"] = dict(pp=[dict(ls_type="PERCENT", ls_value=160)],
                                    body=[para([(KO, 0)]),
                                          table_para(table([[cell(0, 0, [para(mixed(3)), para([(KO, 0)])], 42000,
                                                                  20000)]], 1, 42000, 20000)),
                                          para([(KO, 0)])])
    c["ls_percent_80_mixed"] = dict(pp=[dict(ls_type="PERCENT", ls_value=80)], body=[para(mixed())] * 3)
    c["ls_percent_250_mixed"] = dict(pp=[dict(ls_type="PERCENT", ls_value=250)], body=[para(mixed())] * 3)
    c["spacing_mixed"] = dict(pp=[dict(ls_type="PERCENT", ls_value=160, prev=1200, nxt=2400)],
                              body=[para(mixed(2)), para([(KO, 0)]), para(mixed(3))] * 3)
    hdr = ('<hp:ctrl><hp:header id="1" applyPageType="BOTH"><hp:subList id="" textDirection="HORIZONTAL" '
           'lineWrap="BREAK" vertAlign="TOP" linkListIDRef="0" linkListNextIDRef="0" textWidth="42520" '
           'textHeight="4252" hasTextRef="0" hasNumRef="0">' + para([("머리말 " * 3, 0)]) +
           '</hp:subList></hp:header></hp:ctrl>')
    ftr = hdr.replace("hp:header", "hp:footer").replace("머리말", "꼬리말")
    c["header_footer"] = dict(pp=[dict(ls_type="PERCENT", ls_value=160)], body=[para([(KO * 6, 0)])] * 30,
                              first_extra=hdr + ftr)
    # A header and a footer taller than their areas: drawn over the body,
    # which starts and ends where the margins say.
    tall = hdr[:hdr.find("<hp:p ")] + "".join(para([(f"머리말 {k} " * 3, 0)]) for k in range(5)) + \
        hdr[hdr.find("</hp:subList>"):]
    tall_ftr = tall.replace("hp:header", "hp:footer").replace("머리말", "꼬리말")
    c["header_footer_tall"] = dict(pp=[dict(ls_type="PERCENT", ls_value=160)], body=[para([(KO * 6, 0)])] * 30,
                                   first_extra=tall + tall_ftr)
    for w in (0, 1):
        c[f"widow{w}"] = dict(pp=[dict(widow=w), dict(widow=w, keep_next=1)],
                              body=[para([(KO * 5, 0)])] * 15 + [para([(KO * 2, 0)], 1), para([(KO * 5, 0)])] * 4)
    c["keep_lines"] = dict(pp=[{}, dict(keep_lines=1)], body=[para([(KO * 5, 0)])] * 15 + [para([(KO * 9, 0)], 1)] * 4)
    c["page_break"] = dict(pp=[dict(prev=2000)], body=[para([(KO * 3, 0)]), para([(KO * 3, 0)], page_break=True),
                                                       para([(KO, 0)])] * 2)
    c["aligns"] = dict(pp=[dict(align=a, left=1000, indent=-1000) for a in ("LEFT", "RIGHT", "CENTER", "DISTRIBUTE")],
                       body=[para([(KO * 2, 0)], i) for i in range(4)] * 3)
    c["tabs_leaders"] = dict(pp=[dict(tab=2)], tabs=[(8000, "LEFT", "DASH"), (24000, "DECIMAL", "DOT"),
                                                      (40000, "RIGHT", "SOLID")],
                             body=[para([("가\t12.5\t마바사\t끝", 0)])] * 5)
    for kind, value in (("PERCENT", 160), ("FIXED", 2400), ("BETWEEN_LINES", 500), ("AT_LEAST", 2000)):
        rows = [[cell(0, 0, [para([(KO * 2, 0)], 1), para([("둘째 " * 3, 0)], 1)], 21000, 20000),
                 cell(0, 1, [para([("가나다 " * 3, 0)], 1)], 21000, 20000, (510, 510, 0, 600))]]
        c[f"cell_spacing_{kind.lower()}"] = dict(pp=[{}, dict(ls_type=kind, ls_value=value, prev=800, nxt=1000)],
                                                 body=[para([(KO, 0)]), table_para(table(rows, 2, 42000, 20000)),
                                                       para([(KO, 0)])])
        c[f"cell_mixed_{kind.lower()}"] = dict(pp=[{}, dict(ls_type=kind, ls_value=value)],
                                               body=[para([(KO, 0)]),
                                                     table_para(table([[cell(0, 0, [para(mixed(2), 1)], 42000, 12000)]],
                                                                      1, 42000, 12000)),
                                                     para([(KO, 0)])])
    for va in ("TOP", "CENTER", "BOTTOM"):
        for kind, value in (("PERCENT", 160), ("FIXED", 2400)):
            rows = [[cell(r, k, [para([("가나다 " * (2 + 3 * k), 0)])], 14000, 8000, (510, 510, 0, 0), valign=va)
                     for k in range(3)] for r in range(4)]
            c[f"cell_valign_{va.lower()}_{kind.lower()}"] = dict(
                pp=[dict(ls_type=kind, ls_value=value)],
                body=[para([(KO, 0)]), table_para(table(rows, 3, 42000, 32000)), para([(KO, 0)])])
    c.update(feature_cases())
    c.update(layout_cases())
    c.update(split_cases())
    c.update(combo_cases())
    c.update(office_cases())
    c.update(real_cases())
    if complex_layouts:
        c.update(complex_cases())
        c.update(complex2_cases())
        c.update(complex3_cases())
        c.update(complex4_cases())
    return c


def combo_cases():
    """Several features together over several pages, as real documents mix them."""
    c = {}
    img = {"image1": png(4, 4), "image2": png(6, 3, (30, 90, 200))}
    sub = ('<hp:subList id="" textDirection="HORIZONTAL" lineWrap="BREAK" vertAlign="TOP" linkListIDRef="0" '
           'linkListNextIDRef="0" textWidth="42520" textHeight="4252" hasTextRef="0" hasNumRef="0">')
    page_num = ('<hp:ctrl><hp:autoNum num="1" numType="PAGE"><hp:autoNumFormat type="DIGIT" userChar="" prefixChar="" '
                'suffixChar="" supscript="0"/></hp:autoNum></hp:ctrl>')

    def head(kind, paras):
        return f'<hp:ctrl><hp:{kind} id="1" applyPageType="BOTH">{sub}' + "".join(paras) + f'</hp:subList></hp:{kind}></hp:ctrl>'

    def rows_of(n, w=21000, text=KO, first=0):
        return [[cell(r, 0, [para([(f"{r}번 줄 " + text, 0)])], w, 2000),
                 cell(r, 1, [para([("가나다 " + EN[:12], 1 if r % 3 == 0 else 0)])], w, 2000)]
                for r in range(first, first + n)]

    def mixed_line(k):
        return [(f"{k}. " + KO * 2, 0), (EN, 0), (KO, 0)]
    # Two columns: a table broken over both column ends, footnotes before and after it.
    fn = [note("foot", k + 1, [para([(f"각주 {k + 1} " + KO, 0)])]) for k in range(3)]
    narrow = [[cell(r, k, [para([(f"{r}행 {k}열 " + ("ab" if k else "가"), 0)])], 10000, 2000) for k in range(2)]
              for r in range(50)]
    c["combo_columns2_split_table_footnotes"] = dict(pp=[{}], cols=2, body=[
        para([(KO * 2, 0), fn[0], (EN, 0)]), para([(KO, 0), fn[1], (KO, 0)])] + [para([(KO * 2, 0)])] * 2 + [
        table_para(table(narrow, 2, 20000, 100000, inline=False)), para([(KO, 0), fn[2], (KO * 2, 0)])]
        + [para([(KO * 2, 0)])] * 6)
    # A square picture beside text, then a table that breaks over the page.
    c["combo_square_picture_split_table"] = dict(pp=[{}], images=img, body=[
        para([picture(12000, 9000, inline=False, wrap="SQUARE"), (KO * 4, 0), (EN * 2, 0)]),
        para([("그림 옆 문단 " * 20, 0)])] + [para([(KO * 5, 0)])] * 5 + [
        table_para(table(rows_of(30), 2, 42000, 60000, inline=False)), para([(KO * 2, 0)])])
    # A text box in the header, a footer with text, pages of mixed text.
    hdr = head("header", [para([text_box(14000, 3000, [para([("머리 상자 " + EN[:10], 0)])]), ("머리말 글 ", 0)])])
    ftr = head("footer", [para([("꼬리말 " * 3, 0)])])
    c["combo_header_text_box"] = dict(pp=[{}], body=[para(mixed_line(k)) for k in range(34)], first_extra=hdr + ftr)
    # A table inside a footnote, the note near a page end.
    small = [[cell(r, k, [para([(f"주{r}{k} " + ("가나" if k else "ab"), 0)])], 10000, 1600) for k in range(2)]
             for r in range(2)]
    tnote = note("foot", 1, [para([("표 있는 각주 " + KO, 0)]), table_para(table(small, 2, 20000, 3200)),
                             para([("각주 끝", 0)])])
    c["combo_table_in_footnote"] = dict(pp=[{}], body=[para([(KO * 6, 0)])] * 10 + [
        para([(KO * 3, 0), tnote, (EN, 0), (KO, 0)])] + [para([(KO * 6, 0)])] * 10)
    # A text box holding numbered paragraphs with spacing below them and a picture set in the line.
    c["combo_text_box_list_picture"] = dict(pp=[{}, dict(heading=("NUMBER", 1, 0), nxt=1200)], images=img, body=[
        para([text_box(20000, 16000, [para([("첫 항목 " + KO[:20], 0)], 1), para([("둘째 항목 " + EN[:9], 0)], 1),
                                      para([picture(4000, 3000)]), para([("끝", 0)])]), (KO * 4, 0)])] + [
        para([(KO * 5, 0)])] * 20)
    # A table inside a text box beside text, over two pages of text.
    box = text_box(20000, 11000, [para([("상자 속 표", 0)]), table_para(table(small, 2, 19000, 3200)),
                                  para([("상자 끝 " + EN[:9], 0)])])
    c["combo_table_in_text_box"] = dict(pp=[{}], body=[para([box, (KO * 4, 0)])] + [
        para([(KO * 5, 0), (EN, 0)])] * 20)
    # Two columns: a table holding a nested table, broken over the column end.
    inner = table([[cell(r, k, [para([(f"안{r}{k}", 0)])], 4000, 1500) for k in range(2)] for r in range(2)],
                  2, 8000, 3000)
    nest = [[cell(r, k, [para([(f"{r}행 {k}열", 0)])], 10000, 2000) for k in range(2)] for r in range(36)]
    nest[14] = [cell(14, 0, [para([("바깥", 0)]), table_para(inner), para([("아래", 0)])], 10000, 7048),
                cell(14, 1, [para([(KO[:10], 0)])], 10000, 7048)]
    c["combo_columns2_nested_split"] = dict(pp=[{}], cols=2, body=[para([(KO * 2, 0)])] * 6 + [
        table_para(table(nest, 2, 20000, 77048, inline=False)), para([(KO * 2, 0)])] + [para([(KO * 2, 0)])] * 4)
    # Numbered and bulleted paragraphs inside the cells of a table that breaks over the page.
    lrows = [[cell(r, 0, [para([(f"{r}번 항목", 0)], 1), para([(KO, 0)], 2), para([("둘째 " + EN[:10], 0)], 2)],
                   21000, 6000),
              cell(r, 1, [para([("글머리 " + KO[:20], 0)], 3), para([("다음", 0)], 3)], 21000, 6000)]
             for r in range(12)]
    c["combo_lists_in_cells"] = dict(pp=[{}, dict(heading=("NUMBER", 1, 0)), dict(heading=("NUMBER", 1, 1)),
                                         dict(heading=("BULLET", 1, 0), left=1000)], bullets=["●"],
                                     body=[para([(KO * 6, 0)])] * 6 + [
                                         table_para(table(lrows, 2, 42000, 72000, inline=False)),
                                         para([(KO * 2, 0)], 1), para([(KO, 0)], 1)])
    # Numbered paragraphs of two levels in the cells of a table broken over the page.
    nrows = [[cell(r, 0, [para([(f"{r}번 항목", 0)], 1), para([(KO, 0)], 2), para([("둘째 " + EN[:10], 0)], 2)],
                   21000, 6000),
              cell(r, 1, [para([("다음 " + KO[:20], 0)], 1), para([("다음", 0)], 2)], 21000, 6000)]
             for r in range(12)]
    c["combo_numbers_in_split_cells"] = dict(pp=[{}, dict(heading=("NUMBER", 1, 0)), dict(heading=("NUMBER", 1, 1))],
                                             body=[para([(KO * 6, 0)])] * 6 + [
                                                 table_para(table(nrows, 2, 42000, 72000, inline=False)),
                                                 para([(KO * 2, 0)], 1)])
    # Sections with their own columns, paper and headers.
    h1 = head("header", [para([("첫 구역 머리말", 0)])])
    h2 = head("header", [para([("둘째 구역 머리말 " + EN[:9], 0)])])
    f2 = head("footer", [para(["<hp:run charPrIDRef=\"0\"><hp:t>쪽 </hp:t>" + page_num + "</hp:run>"])])
    c["combo_sections_columns_headers"] = dict(pp=[{}], first_extra=h1, body=[para(mixed_line(k)) for k in range(24)],
                                               sections=[dict(cols=2, paper=(59528, 84188, "NARROWLY"),
                                                              first_extra=h2 + f2,
                                                              body=[para([(KO * 3, 0)])] * 30),
                                                         dict(paper=(51592, 72852, "WIDELY"),
                                                              page=dict(left=5000, right=5000, top=6000, bottom=5000),
                                                              body=[para([(KO * 4, 0), (EN, 1)])] * 14)])
    # A footer table with the page number in a cell.
    frows = [[cell(0, 0, [para([("문서 제목 " + EN[:5], 0)])], 28000, 1600),
              cell(0, 1, [para(["<hp:run charPrIDRef=\"0\"><hp:t>- </hp:t>" + page_num + "<hp:t> -</hp:t></hp:run>"],
                               1)], 14000, 1600)]]
    c["combo_footer_table_page_number"] = dict(pp=[{}, dict(align="CENTER")],
                                               first_extra=head("footer", [table_para(table(frows, 2, 42000, 1600))]),
                                               body=[para([(KO * 6, 0)])] * 40)
    # Two columns with a header and a page-numbered footer, a table set in the line and a square picture.
    small4 = [[cell(r, k, [para([(f"칸{r}{k}", 0)])], 10000, 2000) for k in range(2)] for r in range(4)]
    c["combo_columns2_header_table_picture"] = dict(pp=[{}, dict(align="CENTER")], cols=2, images=img,
                                                    first_extra=h1 + head("footer", [para([
                                                        "<hp:run charPrIDRef=\"0\"><hp:t>- </hp:t>" + page_num +
                                                        "<hp:t> -</hp:t></hp:run>"], 1)]),
                                                    body=[para([(KO * 2, 0)])] * 8 + [
                                                        table_para(table(small4, 2, 20000, 8000)),
                                                        para([picture(8000, 6000, inline=False, wrap="SQUARE"),
                                                              (KO * 3, 0), (EN, 0)])] + [para([(KO * 3, 0)])] * 14)
    # Pictures in the cells of a table broken over the page, with repeated header rows.
    prows = [[cell(0, k, [para([("머리 칸", 0)])], 21000, 2000, header=True) for k in range(2)]]
    prows += [[cell(r, 0, [para([(f"{r}번 그림", 0)]), para([picture(5000, 4000)])], 21000, 7000),
               cell(r, 1, [para([(KO, 0)])], 21000, 7000)] for r in range(1, 12)]
    c["combo_pictures_split_table_repeat"] = dict(pp=[{}], images=img, body=[para([(KO * 6, 0)])] * 4 + [
        table_para(table(prows, 2, 42000, 79000, inline=False, repeat=1)), para([(KO * 2, 0)])])
    # A numbered list with tab leaders and mixed text over pages, with a keep-with-next heading.
    c["combo_list_tabs_keep_next"] = dict(
        pp=[{}, dict(heading=("NUMBER", 1, 0), tab=2), dict(align="CENTER", keep_next=1, nxt=600)],
        tabs=[(30000, "RIGHT", "DOT")],
        body=[para([(KO * 6, 0)])] * 12 + [para([("목록 제목", 1)], 2)] +
             [para([(f"항목 {k} " + KO[:12], 0), ("\t", 0), (f"{k * 3}쪽", 0)], 1) for k in range(30)])
    # A text box in two columns beside text, an inline picture and a table broken over the column end.
    c["combo_columns2_text_box_picture_table"] = dict(pp=[{}], cols=2, images=img, body=[para([(KO * 2, 0)])] * 3 + [
        para([text_box(12000, 8000, [para([("상자 " * 6, 0)]), para([("둘째 " + EN[:9], 0)])]), (KO * 2, 0),
              (EN, 1), (KO * 2, 0)]), para([(KO, 0), picture(6000, 4000), (KO * 2, 0)])] + [
        para([(KO * 3, 0)])] * 8 + [table_para(table(narrow[:30], 2, 20000, 60000, inline=False)),
                                    para([(KO * 2, 0)])])
    # Two columns: a square picture, then a table broken over both column ends.
    c["combo_columns2_square_picture_split_table"] = dict(pp=[{}], cols=2, images=img, body=[
        para([picture(8000, 6000, inline=False, wrap="SQUARE"), (KO * 3, 0)])] + [para([(KO * 2, 0)])] * 4 + [
        table_para(table(narrow[:44], 2, 20000, 88000, inline=False)), para([(KO * 2, 0)])])
    # Header and footer with a long table whose header row repeats over three pages.
    rrows = [[cell(0, k, [para([("머리 칸", 1)])], 21000, 2000, header=True) for k in range(2)]] + rows_of(70, first=1)
    c["combo_header_footer_long_table"] = dict(pp=[{}], first_extra=head("header", [para([("머리말 " * 3, 0)])])
                                               + head("footer", [para([("꼬리말 ", 0)])]),
                                               body=[para([(KO * 4, 0)])] * 3 + [
                                                   table_para(table(rrows, 2, 42000, 142000, inline=False, repeat=1)),
                                                   para([(KO * 2, 0)])])
    # A page break in two columns, then a section with other margins and one column.
    c["combo_breaks_sections"] = dict(pp=[{}, dict(prev=1000)], cols=2, body=[para([(KO * 3, 0)])] * 7 + [
        para([(KO * 2, 0)], 1, page_break=True)] + [para([(KO * 3, 0)])] * 8, sections=[
        dict(page=dict(left=12000, right=6000, top=8000, bottom=8000),
             body=[para([(KO * 5, 0)])] * 5 + [table_para(table(rows_of(6), 2, 42000, 12000)), para([(KO, 0)])])])
    return c


def split_cases():
    """Tables set between lines that break over pages and columns."""
    c = {}

    def rows_of(n, first=0, header=False, w=21000):
        out = []
        if header:
            out.append([cell(0, k, [para([("머리 칸", 0)])], w, 2000, header=True) for k in range(2)])
        for r in range(first + len(out), first + len(out) + n):
            out.append([cell(r, 0, [para([(f"{r}번 줄 " + KO, 0)])], w, 2000),
                        cell(r, 1, [para([("가나다", 0)])], w, 2000)])
        return out
    # A row that itself breaks across the page: its first cell holds many lines.
    tall = [[cell(0, 0, [para([("첫 줄", 0)])], 21000, 2000), cell(0, 1, [para([("가", 0)])], 21000, 2000)],
            [cell(1, 0, [para([(f"{k}번 문단 " + KO, 0)]) for k in range(30)], 21000, 60000),
             cell(1, 1, [para([("옆 칸", 0)])], 21000, 60000)],
            [cell(2, 0, [para([("끝 줄", 0)])], 21000, 2000), cell(2, 1, [para([("나", 0)])], 21000, 2000)]]
    for rep in (0, 1):
        rows = [[r.replace('header="0"', f'header="{rep}"') for r in tall[0]]] + tall[1:]
        c[f"split_row_cut_repeat{rep}"] = dict(pp=[{}], body=[para([(KO * 6, 0)])] * 5 + [
            table_para(table(rows, 2, 42000, 64000, inline=False, repeat=rep)), para([(KO * 2, 0)])])
    # Over two column ends: the table runs on through the second column to
    # the next page.
    narrow = [[cell(r, k, [para([(f"{r}행 {k}열", 0)])], 10000, 2000) for k in range(2)] for r in range(60)]
    narrow[0] = [cell(0, k, [para([("머리", 0)])], 10000, 2000, header=True) for k in range(2)]
    for rep in (0, 1):
        c[f"columns2_split_two_ends_repeat{rep}"] = dict(pp=[{}], cols=2, body=[para([(KO * 2, 0)])] * 4 + [
            table_para(table(narrow, 2, 20000, 120000, inline=False, repeat=rep)), para([(KO * 2, 0)])]
            + [para([(KO * 2, 0)])] * 3)
    # A nested table in a row of a table that breaks over the page.
    inner = table([[cell(r, k, [para([(f"안{r}{k}", 0)])], 8000, 1500) for k in range(2)] for r in range(2)],
                  2, 16000, 3000)
    nested = rows_of(20)
    nested[12] = [cell(12, 0, [para([("바깥 칸", 0)]), table_para(inner), para([("아래", 0)])], 21000, 7048),
                  cell(12, 1, [para([(KO, 0)])], 21000, 7048)]
    c["split_nested_table"] = dict(pp=[{}], body=[para([(KO * 6, 0)])] * 3 + [
        table_para(table(nested, 2, 42000, 45048, inline=False)), para([(KO * 2, 0)])])
    # The row holding the nested table is itself cut at the page foot.
    cut = rows_of(6)
    cut[3] = [cell(3, 0, [para([(f"{k}번 " + KO, 0)]) for k in range(10)] + [table_para(inner)] +
                   [para([(f"{k}번 아래 " + KO, 0)]) for k in range(10)], 21000, 68000),
              cell(3, 1, [para([("옆 칸", 0)])], 21000, 68000)]
    c["split_nested_table_cut_row"] = dict(pp=[{}], body=[para([(KO * 6, 0)])] * 3 + [
        table_para(table(cut, 2, 42000, 78000, inline=False)), para([(KO * 2, 0)])])
    # Right after a heading at the top of a page.
    c["split_after_page_top_heading"] = dict(
        pp=[{}, dict(align="CENTER", nxt=600, keep_next=1)],
        body=[para([(KO * 6, 0)])] * 2 + [para([("표 제목", 1)], 1, page_break=True),
                                         table_para(table(rows_of(40, header=True), 2, 42000, 82000, inline=False)),
                                         para([(KO * 2, 0)])])
    # Text right after the last part, with spacing around it, and another
    # table broken after it.
    c["split_text_after_last_part"] = dict(pp=[{}, dict(prev=1200, nxt=800)], body=[para([(KO * 6, 0)])] * 4 + [
        table_para(table(rows_of(20), 2, 42000, 40000, inline=False)), para([(KO * 2, 0)], 1),
        para([(KO, 0)]), table_para(table(rows_of(30), 2, 42000, 60000, inline=False)), para([(KO, 0)], 1)])
    return c


def layout_cases():
    """Layouts users build of several features together."""
    c = {}
    img = {"image1": png(4, 4), "image2": png(6, 3, (30, 90, 200))}
    # Two columns of 20693 each (1134 apart).
    small = [[cell(r, k, [para([("칸 " + "가나다 " * (1 + k), 0)])], 10000, 2000) for k in range(2)] for r in range(3)]
    c["columns2_table"] = dict(pp=[{}], cols=2, body=[para([(KO * 2, 0)])] * 3 + [
        table_para(table(small, 2, 20000, 6000)), para([(KO * 2, 0)])] + [para([(KO * 3, 0)])] * 6)
    c["columns2_table_between_lines"] = dict(pp=[{}], cols=2, body=[para([(KO * 2, 0)])] * 3 + [
        table_para(table(small, 2, 20000, 6000, inline=False)), para([(KO * 2, 0)])] + [para([(KO * 3, 0)])] * 6)
    c["columns2_picture_inline"] = dict(pp=[{}], cols=2, images=img, body=[para([(KO * 2, 0)])] * 3 + [
        para([(KO, 0), picture(8000, 6000), (KO * 2, 0)])] + [para([(KO * 3, 0)])] * 6)
    c["columns2_picture_square"] = dict(pp=[{}], cols=2, images=img, body=[para([(KO * 2, 0)])] * 2 + [
        para([picture(8000, 6000, inline=False, wrap="SQUARE"), (KO * 4, 0)])] + [para([(KO * 3, 0)])] * 6)
    pic_rows = [[cell(0, 0, [para([("그림 칸", 0)]), para([picture(6000, 4500)])], 21000, 7000),
                 cell(0, 1, [para([(KO, 0)])], 21000, 7000)],
                [cell(1, 0, [para([("아래 칸", 0)])], 21000, 2000), cell(1, 1, [para([("끝", 0)])], 21000, 2000)]]
    c["picture_in_cell"] = dict(pp=[{}], images=img, body=[para([(KO, 0)]), table_para(table(pic_rows, 2, 42000, 9000)),
                                                           para([(KO * 2, 0)])])
    grown_rows = [[cell(0, 0, [para([("그림 칸", 0)]), para([picture(6000, 4500)]), para([("그림 아래", 0)])], 21000, 2000),
                   cell(0, 1, [para([(KO, 0)])], 21000, 2000)],
                  [cell(1, 0, [para([("아래 칸", 0)])], 21000, 2000), cell(1, 1, [para([("끝", 0)])], 21000, 2000)]]
    c["picture_in_cell_grown_row"] = dict(pp=[{}], images=img, body=[para([(KO, 0)]),
                                                                     table_para(table(grown_rows, 2, 42000, 4000)),
                                                                     para([(KO * 2, 0)])])
    long_rows = [[cell(r, k, [para([(f"{r}행 {k}열 가나다", 0)])], 10000, 2000) for k in range(2)] for r in range(24)]
    c["columns2_table_split"] = dict(pp=[{}], cols=2, body=[para([(KO * 3, 0)])] * 8 + [
        table_para(table(long_rows, 2, 20000, 48000, inline=False)), para([(KO * 2, 0)])] + [para([(KO * 3, 0)])] * 4)
    c["text_box_paras"] = dict(pp=[{}, dict(align="CENTER")], body=[
        para([text_box(20000, 12000, [para([("첫 문단 " + KO, 0)]), para([("가운데 줄", 0)], 1),
                                      para([("셋째 문단 " * 3, 0)]), para([("", 0)]), para([("끝 문단", 1)])]),
              (KO * 4, 0)]),
        para([(KO * 4, 0)])])
    c["mixed_inline_pictures"] = dict(pp=[{}], images=img, body=[
        para([(KO, 0), picture(4000, 3000), (KO, 0), picture(6000, 3000, item="image2", px=(6, 3)), (KO, 0)]),
        para([(KO * 2, 0)]),
        para([picture(12000, 8000), (KO * 2, 0)]),
        para([(KO, 0), picture(2000, 2000), ("작은 그림 ", 0), picture(2000, 2000, item="image2", px=(6, 3)),
              (KO * 2, 0)]),
        para([(KO * 3, 0)])])
    head_rows = [[cell(0, k, [para([(t, 0)])], 14000, 1600) for k, t in enumerate(("문서 번호", "제목", "쪽"))]]
    hdr = ('<hp:ctrl><hp:header id="1" applyPageType="BOTH"><hp:subList id="" textDirection="HORIZONTAL" '
           'lineWrap="BREAK" vertAlign="TOP" linkListIDRef="0" linkListNextIDRef="0" textWidth="42520" '
           'textHeight="4252" hasTextRef="0" hasNumRef="0">' + table_para(table(head_rows, 3, 42000, 1600)) +
           '</hp:subList></hp:header></hp:ctrl>')
    c["header_inline_table"] = dict(pp=[{}], body=[para([(KO * 6, 0)])] * 30, first_extra=hdr)
    narrow = [[cell(r, k, [para([("칸 " + "가나 " * (1 + k), 0)])], 8000, 2000) for k in range(2)] for r in range(3)]
    c["columns2_table_floating_offset"] = dict(pp=[{}], cols=2, body=[para([(KO * 2, 0)])] * 3 + [
        table_para(table(narrow, 2, 16000, 6000, inline=False, vert_offset=1000, horz_align="RIGHT")),
        para([(KO * 2, 0)])] + [para([(KO * 3, 0)])] * 6)
    c["table_between_lines_page_top"] = dict(pp=[{}], body=[para([(KO * 6, 0)])] * 12 + [
        para([(KO, 0)], page_break=True), table_para(table(small, 2, 20000, 6000, inline=False)),
        para([(KO * 4, 0)])] + [para([(KO * 4, 0)])] * 3)
    c["table_between_lines_after_table"] = dict(pp=[{}], body=[para([(KO * 2, 0)]),
        table_para(table(small, 2, 20000, 6000, inline=False)),
        table_para(table(small, 2, 20000, 6000, inline=False, vert_offset=600)), para([(KO * 4, 0)])])
    c["columns2_text_box"] = dict(pp=[{}], cols=2, body=[para([(KO * 2, 0)])] * 2 + [
        para([text_box(12000, 8000, [para([("상자 " * 6, 0)]), para([("둘째", 0)])]), (KO * 4, 0)])] +
        [para([(KO * 3, 0)])] * 6)
    c["columns2_picture_top_bottom"] = dict(pp=[{}], cols=2, images=img, body=[para([(KO * 2, 0)])] * 2 + [
        para([picture(12000, 9000, inline=False, wrap="TOP_AND_BOTTOM"), (KO * 2, 0)])] + [para([(KO * 3, 0)])] * 6)
    # A paragraph of text holding a table of 30 rows of 1 cm, too tall for
    # the page: set between the lines at the paragraph's top, or as a
    # character after the text.
    tall_rows = [[cell(r, k, [para([(f"{r}행 {k}열", 0)])], 20000, 2835) for k in range(2)] for r in range(30)]
    for name, inline in (("table_cut_with_text", False), ("table_cut_with_text_inline", True)):
        c[name] = dict(pp=[{}], body=[para([(f"{k}째 줄", 0)]) for k in range(5)] + [
            para([(KO * 2, 0), f'<hp:run charPrIDRef="0">{table(tall_rows, 2, 40000, 30 * 2835, inline=inline)}'
                  '<hp:t/></hp:run>']),
            para([(KO, 0)])])
    # A table set as a character too wide to sit among the text, too tall
    # for the rest of the page: the lines before it stay, it goes on with
    # the text after it.
    c["table_inline_wide_after_lines"] = dict(pp=[{}], body=[para([(f"{k}째 줄", 0)]) for k in range(25)] + [
        para([(KO * 2, 0), f'<hp:run charPrIDRef="0">{table(tall_rows[:12], 2, 40000, 12 * 2835)}</hp:run>',
              ("뒤 글", 0)]), para([(KO, 0)])])
    # Three tables set as characters, together wider than the column: with
    # text around them and alone in their paragraph.
    two_rows = [[cell(r, k, [para([(f"{r}행 {k}열", 0)])], 10000, 2835) for k in range(2)] for r in range(2)]
    side = "".join(f'<hp:run charPrIDRef="0">{table(two_rows, 2, 20000, 2 * 2835)}<hp:t/></hp:run>' for _ in range(3))
    c["inline_tables_wider_than_column"] = dict(pp=[{}], body=[para([(KO, 0)]), para([("가나 ", 0), side, ("끝", 0)]),
                                                               para([side]), para([(KO, 0)])])
    # Objects set from the page or the paper: centred, from the foot and the
    # right, across both columns, and in the column beside their paragraph's.
    page, paper = ("PAGE", "PAGE"), ("PAPER", "PAPER")
    c["page_picture_square_centre"] = dict(pp=[{}], images=img, body=[para([(KO * 3, 0)])] * 3 + [
        para([picture(16000, 12000, inline=False, rel=page, align=("CENTER", "CENTER")), (KO * 2, 0)])] +
        [para([(KO * 4, 0)])] * 12)
    c["page_text_box_square_bottom_right"] = dict(pp=[{}], body=[para([(KO * 3, 0)])] * 3 + [
        para([text_box(16000, 10000, [para([("상자 " * 6, 0)])], rel=page, align=("BOTTOM", "RIGHT")),
              (KO * 2, 0)])] + [para([(KO * 4, 0)])] * 12)
    c["paper_picture_top_bottom_foot"] = dict(pp=[{}], images=img, body=[para([(KO * 3, 0)])] * 3 + [
        para([picture(16000, 9000, inline=False, wrap="TOP_AND_BOTTOM", vert_offset=9000, rel=paper,
                      align=("BOTTOM", "CENTER")), (KO * 2, 0)])] + [para([(KO * 4, 0)])] * 12)
    c["columns2_page_picture_across"] = dict(pp=[{}], cols=2, images=img, body=[para([(KO * 2, 0)])] * 3 + [
        para([picture(21260, 9000, inline=False, vert_offset=20000, horz_offset=10630, rel=page), (KO * 2, 0)])] +
        [para([(KO * 3, 0)])] * 12)
    c["columns2_picture_in_next_column"] = dict(pp=[{}], cols=2, images=img, body=[para([(KO * 2, 0)])] * 3 + [
        para([picture(10000, 9000, inline=False, rel=("PARA", "PAGE"), align=("TOP", "RIGHT")), (KO * 2, 0)])] +
        [para([(KO * 3, 0)])] * 12)
    return c


def feature_cases():
    """One feature each of those real documents use most."""
    c = {}
    ko3 = [(KO * 3, 0)]
    # Notes.
    fn = [note("foot", k + 1, [para([(f"각주 {k + 1} " + KO, 0)])]) for k in range(3)]
    c["footnotes"] = dict(pp=[{}], body=[para([(KO * 2, 0), fn[0], (KO, 0)]), para([(KO, 0), fn[1], (KO * 2, 0)]),
                                         para([(KO * 3, 0), fn[2]])] + [para(ko3)] * 3)
    c["footnotes_page_end"] = dict(pp=[{}], body=[para([(KO * 6, 0)])] * 13 + [
        para([(KO * 3, 0), note("foot", 1, [para([(KO * 2, 0)]), para([(KO, 0)])]), (KO * 2, 0)])]
        + [para([(KO * 6, 0)])] * 4)
    en = [note("end", k + 1, [para([(f"미주 {k + 1} " + KO, 0)])]) for k in range(2)]
    c["endnotes"] = dict(pp=[{}], body=[para([(KO * 2, 0), en[0], (KO, 0)]), para([(KO, 0), en[1]])]
                         + [para(ko3)] * 3)
    # Character shapes.
    deco = [dict(height=1000), dict(height=1000, bold=True), dict(height=1000, italic=True),
            dict(height=1000, underline="SOLID"), dict(height=1000, strike="SOLID"), dict(height=1000, sup=True),
            dict(height=1000, sub=True), dict(height=1000, spacing=-10), dict(height=1000, spacing=20),
            dict(height=1000, ratio=80), dict(height=1000, ratio=130), dict(height=1400, font=1),
            dict(height=800, font=1), dict(height=2000)]
    c["charshape_decorations"] = dict(pp=[{}], cs=deco, body=[
        para([(KO, 0), ("굵게 보기 ", 1), ("기울임 보기 ", 2), ("밑줄 보기 ", 3), ("취소선 ", 4), (KO, 0)]),
        para([("본문", 0), ("위첨자", 5), ("본문", 0), ("아래첨자", 6), (KO * 2, 0)])] * 3)
    c["charshape_spacing_ratio"] = dict(pp=[{}], cs=deco, body=[
        para([(KO * 2, 7)]), para([(KO * 2, 8)]), para([(KO * 2, 9)]), para([(KO * 2, 10)]),
        para([(KO, 0), (KO, 8), (EN, 9), (KO, 10)])] * 2)
    c["charshape_faces_sizes"] = dict(pp=[{}], cs=deco, body=[
        para([(KO, 0), ("바탕 열넷 ", 11), ("작은 글 ", 12), ("큰 글 ", 13), (EN, 11), (KO, 0)])] * 4)
    # Indents.
    c["indent_first_line"] = dict(pp=[dict(indent=2000)], body=[para([(KO * 4, 0)])] * 4)
    c["indent_hanging"] = dict(pp=[dict(indent=-3000, left=3000)], body=[para([(KO * 4, 0)])] * 4)
    c["indent_hanging_tab"] = dict(pp=[dict(indent=-3000, left=3000, tab=2)], tabs=[(3000, "LEFT", "NONE")],
                                   body=[para([("1.\t" + KO * 3, 0)])] * 4)
    # Alignment with tabs.
    for al in ("RIGHT", "CENTER", "DISTRIBUTE"):
        c[f"align_{al.lower()}_tabs"] = dict(pp=[dict(align=al, tab=2)],
                                            tabs=[(10000, "LEFT", "NONE"), (30000, "RIGHT", "DOT")],
                                            body=[para([("가나\t다라마\t바사", 0)]), para([(KO * 3, 0)])] * 3)
    c["tabs_right_center_decimal"] = dict(pp=[dict(tab=2)], tabs=[(10000, "CENTER", "NONE"), (26000, "DECIMAL", "NONE"),
                                                                  (42520, "RIGHT", "DOT")],
                                          body=[para([(f"항목\t가운데 {k}\t{n}\t{k * 17}쪽", 0)])
                                                for k, n in enumerate(("1.5", "123.25", "7", "45.125"))])
    # Lists.
    c["numbered_list"] = dict(pp=[{}, dict(heading=("NUMBER", 1, 0)), dict(heading=("NUMBER", 1, 1))],
                              body=[para(ko3, 0)] + [para([(KO * 2, 0)], 1), para([(KO, 0)], 2), para([(KO, 0)], 2)] * 3
                              + [para(ko3, 0)])
    c["bulleted_list"] = dict(pp=[{}, dict(heading=("BULLET", 1, 0), left=1000), dict(heading=("BULLET", 2, 0))],
                              bullets=["●", "■"],
                              body=[para(ko3, 0)] + [para([(KO * 2, 0)], 1), para([(KO, 0)], 2)] * 3 + [para(ko3, 0)])
    c["outline_heads"] = dict(pp=[{}, dict(heading=("OUTLINE", 0, 0)), dict(heading=("OUTLINE", 0, 1))],
                              body=[para(ko3, 0)] + [para([("제목", 0)], 1), para([("소제목", 0)], 2),
                                                     para([(KO * 2, 0)], 0)] * 3)
    # Page numbers.
    page_num = ('<hp:ctrl><hp:autoNum num="1" numType="PAGE"><hp:autoNumFormat type="DIGIT" userChar="" prefixChar="" '
                'suffixChar="" supscript="0"/></hp:autoNum></hp:ctrl>')
    ftr = ('<hp:ctrl><hp:footer id="1" applyPageType="BOTH"><hp:subList id="" textDirection="HORIZONTAL" '
           'lineWrap="BREAK" vertAlign="TOP" linkListIDRef="0" linkListNextIDRef="0" textWidth="42520" '
           'textHeight="4252" hasTextRef="0" hasNumRef="0">'
           + para(["<hp:run charPrIDRef=\"0\"><hp:t>- </hp:t>" + page_num + "<hp:t> -</hp:t></hp:run>"], 1)
           + '</hp:subList></hp:footer></hp:ctrl>')
    c["footer_page_number"] = dict(pp=[{}, dict(align="CENTER")], body=[para([(KO * 6, 0)])] * 30, first_extra=ftr)
    c["page_number_pos"] = dict(pp=[{}], body=[para([(KO * 6, 0)])] * 30,
                                first_extra='<hp:ctrl><hp:pageNum pos="BOTTOM_CENTER" formatType="DIGIT" '
                                            'sideChar="-"/></hp:ctrl>')
    # Tables.
    rows = [[cell(0, 0, [para([("머리", 0)])], 14000, 2000, header=True, span=(1, 2)),
             cell(0, 2, [para([("셋째 칸", 0)])], 14000, 2000, header=True)],
            [cell(1, 0, [para([("세로 합친 칸 " * 2, 0)])], 14000, 4000, span=(2, 1)),
             cell(1, 1, [para([("가", 0)])], 14000, 2000), cell(1, 2, [para([("나", 0)])], 14000, 2000)],
            [cell(2, 1, [para([("다라마바사 " * 3, 0)])], 28000, 2000, span=(1, 2))],
            [cell(3, k, [para([("끝 줄", 0)])], 14000, 2000) for k in range(3)]]
    c["table_spans_multirow"] = dict(pp=[{}], body=[para([(KO, 0)]), table_para(table(rows, 3, 42000, 8000)),
                                                   para([(KO, 0)])])
    long_rows = [[cell(0, k, [para([("머리 칸", 0)])], 21000, 2000, header=True) for k in range(2)]]
    long_rows += [[cell(r, 0, [para([(f"{r}번 줄 " + KO * 2, 0)])], 21000, 2000),
                   cell(r, 1, [para([(KO, 0)]), para([("둘째 문단", 0)])], 21000, 2000)] for r in range(1, 16)]
    for rep in (0, 1):
        c[f"table_split_repeat{rep}"] = dict(pp=[{}], body=[para([(KO * 6, 0)])] * 4 + [
            table_para(table(long_rows, 2, 42000, 32000, inline=False, repeat=rep)), para([(KO, 0)])])
    rows = [[cell(r, k, [para([("가나다 " * (1 + k), 0)])], 10000, 2000) for k in range(2)] for r in range(3)]
    c["table_floating"] = dict(pp=[{}], body=[para([(KO * 2, 0)]),
                                              table_para(table(rows, 2, 20000, 6000, inline=False, vert_offset=1000,
                                                               horz_align="CENTER")),
                                              para([(KO * 4, 0)]), para([(KO * 4, 0)])])
    c["table_floating_square"] = dict(pp=[{}], body=[
        table_para(table(rows, 2, 20000, 6000, inline=False, wrap="SQUARE")), para([(KO * 4, 0)]),
        para([(KO * 4, 0)])])
    rows = [[cell(0, 0, [para([("첫째", 0)]), para([("둘째", 0)]), para([("셋째", 0)])], 14000, 9000, valign=va)
             for va in ("TOP", "CENTER", "BOTTOM")]]
    rows = [[r.replace(f'colAddr="0"', f'colAddr="{k}"') for k, r in enumerate(rows[0])]]
    c["cell_valign_paras"] = dict(pp=[{}], body=[para([(KO, 0)]), table_para(table(rows, 3, 42000, 9000)),
                                                 para([(KO, 0)])])
    inner_t = table([[cell(r, k, [para([(f"안{r}{k}", 0)])], 8000, 1500) for k in range(2)] for r in range(2)],
                    2, 16000, 3000)
    # The outer cells are set taller than what they hold (7048 with the
    # inner table's line and the spacing below it), as a document stores them.
    rows = [[cell(0, 0, [para([("바깥 칸", 0)]), table_para(inner_t), para([("아래", 0)])], 21000, 8000),
             cell(0, 1, [para([(KO, 0)])], 21000, 8000)]]
    c["table_nested"] = dict(pp=[{}], body=[para([(KO, 0)]), table_para(table(rows, 2, 42000, 8000)),
                                            para([(KO, 0)])])
    # Pictures and text boxes.
    img = {"image1": png(4, 4)}
    c["picture_inline"] = dict(pp=[{}], images=img, body=[
        para([(KO, 0), picture(6000, 6000), (KO * 2, 0)]), para([(KO * 2, 0)])])
    c["picture_floating"] = dict(pp=[{}], images=img, body=[
        para([picture(12000, 9000, inline=False, wrap="SQUARE", vert_offset=0), (KO * 4, 0)]),
        para([("다음 문단 " * 24, 0)])])
    c["picture_top_bottom"] = dict(pp=[{}], images=img, body=[
        para([picture(12000, 9000, inline=False, wrap="TOP_AND_BOTTOM"), (KO * 2, 0)]), para([(KO * 4, 0)])])
    c["text_box"] = dict(pp=[{}], body=[
        para([text_box(16000, 8000, [para([("글상자 안 " * 4, 0)]), para([("둘째 줄", 0)])]), (KO * 4, 0)]),
        para([(KO * 4, 0)])])
    c["text_box_inline"] = dict(pp=[{}], body=[
        para([(KO, 0), text_box(12000, 4000, [para([("상자", 0)])], inline=True), (KO, 0)]), para([(KO * 2, 0)])])
    # Sections.
    c["two_sections_landscape"] = dict(pp=[{}], body=[para([(KO * 6, 0)])] * 4, sections=[
        dict(paper=(59528, 84188, "NARROWLY"), body=[para([(KO * 6, 0)])] * 4)])
    c["two_sections_b5"] = dict(pp=[{}], body=[para([(KO * 6, 0)])] * 4, sections=[
        dict(paper=(51592, 72852, "WIDELY"), page=dict(left=5000, right=5000, top=5000, bottom=5000),
             body=[para([(KO * 6, 0)])] * 20)])
    # Breaks in two columns.
    c["columns2_column_break"] = dict(pp=[{}], cols=2, body=[para([(KO * 3, 0)])] * 3 + [
        para([(KO * 3, 0)], column_break=True)] + [para([(KO * 3, 0)])] * 2)
    c["columns2_page_break"] = dict(pp=[{}], cols=2, body=[para([(KO * 3, 0)])] * 3 + [
        para([(KO * 3, 0)], page_break=True)] + [para([(KO * 3, 0)])] * 2)
    # Empty paragraphs with line spacing.
    for kind, value in (("PERCENT", 300), ("FIXED", 3000), ("AT_LEAST", 2600)):
        c[f"empty_paras_{kind.lower()}"] = dict(pp=[{}, dict(ls_type=kind, ls_value=value)], body=[
            para(ko3, 0), para([("", 0)], 1), para([("", 1)], 1), para(ko3, 0), para([("", 0)], 1), para(ko3, 0)])
    # Keep with next at a page's end.
    c["keep_next_chain"] = dict(pp=[{}, dict(keep_next=1)],
                                body=[para([(KO * 6, 0)])] * 13 + [para([(KO, 0)], 1)] * 3 + [para([(KO * 6, 0)])] * 3)
    return c


def fill_border(i, line="NONE", width="0.12 mm", color="#000000", face=None, slash="NONE", back="NONE",
                sides=("left", "right", "top", "bottom")):
    """A border fill with the borders given on the sides named, a solid face colour and diagonals."""
    b = "".join(f'<hh:{s}Border type="{line if s in sides else "NONE"}" width="{width}" color="{color}"/>'
                for s in ("left", "right", "top", "bottom"))
    brush = (f'<hc:fillBrush><hc:winBrush faceColor="{face}" hatchColor="#999999" alpha="0"/></hc:fillBrush>'
             if face else "")
    return (f'<hh:borderFill id="{i}" threeD="0" shadow="0" centerLine="NONE" breakCellSeparateLine="0">'
            f'<hh:slash type="{slash}" Crooked="0" isCounter="0"/><hh:backSlash type="{back}" Crooked="0" '
            f'isCounter="0"/>{b}<hh:diagonal type="SOLID" width="0.12 mm" color="#000000"/>{brush}</hh:borderFill>')


def caption(side, paras, width=8504, gap=850, last=42520):
    return (f'<hp:caption side="{side}" fullSz="0" width="{width}" gap="{gap}" lastWidth="{last}">'
            '<hp:subList id="" textDirection="HORIZONTAL" lineWrap="BREAK" vertAlign="TOP" linkListIDRef="0" '
            'linkListNextIDRef="0" textWidth="0" textHeight="0" hasTextRef="0" hasNumRef="0">' + "".join(paras) +
            '</hp:subList></hp:caption>')


def caption_para(label, kind, number):
    num = (f'<hp:ctrl><hp:autoNum num="{number}" numType="{kind}"><hp:autoNumFormat type="DIGIT" userChar="" '
           'prefixChar="" suffixChar="" supscript="0"/></hp:autoNum></hp:ctrl>')
    return para([f'<hp:run charPrIDRef="0"><hp:t>{label} </hp:t>{num}<hp:t> {KO[:12]}</hp:t></hp:run>'])


def drawing(kind, w, h, body, inline=False, wrap="SQUARE", vert_offset=0, horz_offset=0, fill="#FFFFFF",
            level=0, offset=(0, 0), extra_attr=""):
    """A drawing object of the given kind (line, rect, ellipse, polygon); body is its kind's own elements
    (points, a text box) after the line, fill and shadow."""
    PID[0] += 1
    brush = (f'<hc:fillBrush><hc:winBrush faceColor="{fill}" hatchColor="#D8D8D8" alpha="0"/></hc:fillBrush>'
             if fill and kind != "line" else "")
    head = shape_head(w, h)
    if offset != (0, 0):
        head = head.replace('<hp:offset x="0" y="0"/>', f'<hp:offset x="{offset[0]}" y="{offset[1]}"/>', 1)
        head = head.replace('<hc:transMatrix e1="1" e2="0" e3="0" e4="0" e5="1" e6="0"/>',
                            f'<hc:transMatrix e1="1" e2="0" e3="{offset[0]}" e4="0" e5="1" e6="{offset[1]}"/>', 1)
    place = "" if level else (f'<hp:sz width="{w}" widthRelTo="ABSOLUTE" height="{h}" heightRelTo="ABSOLUTE" '
                              'protect="0"/>' + obj_pos(inline, wrap, vert_offset, horz_offset))
    return (f'<hp:{kind} id="{PID[0] + 6000}" zOrder="{PID[0]}" numberingType="PICTURE" textWrap="{wrap}" '
            f'textFlow="BOTH_SIDES" lock="0" dropcapstyle="None" href="" groupLevel="{level}" '
            f'instid="{PID[0] + 6500}"{extra_attr}>' + head +
            '<hp:lineShape color="#1F4E79" width="56" style="SOLID" endCap="FLAT" headStyle="NORMAL" '
            'tailStyle="NORMAL" headfill="1" tailfill="1" headSz="MEDIUM_MEDIUM" tailSz="MEDIUM_MEDIUM" '
            'outlineStyle="NORMAL" alpha="0"/>' + brush +
            '<hp:shadow type="NONE" color="#B2B2B2" offsetX="0" offsetY="0" alpha="0"/>' + body + place +
            f'</hp:{kind}>')


def draw_text(w, paras):
    return (f'<hp:drawText lastWidth="{w}" name="" editable="0"><hp:subList id="" textDirection="HORIZONTAL" '
            'lineWrap="BREAK" vertAlign="CENTER" linkListIDRef="0" linkListNextIDRef="0" textWidth="0" '
            'textHeight="0" hasTextRef="0" hasNumRef="0">' + "".join(paras) +
            '</hp:subList><hp:textMargin left="283" right="283" top="283" bottom="283"/></hp:drawText>')


def rect_pts(w, h):
    return f'<hc:pt0 x="0" y="0"/><hc:pt1 x="{w}" y="0"/><hc:pt2 x="{w}" y="{h}"/><hc:pt3 x="0" y="{h}"/>'


def ellipse_pts(w, h):
    cx, cy = w // 2, h // 2
    return (f'<hc:center x="{cx}" y="{cy}"/><hc:ax1 x="{w}" y="{cy}"/><hc:ax2 x="{cx}" y="0"/>'
            f'<hc:start1 x="0" y="0"/><hc:end1 x="0" y="0"/><hc:start2 x="0" y="0"/><hc:end2 x="0" y="0"/>')


def in_run(obj):
    return f'<hp:run charPrIDRef="0">{obj}<hp:t/></hp:run>'


def group(w, h, children, wrap="SQUARE", vert_offset=0, horz_offset=0):
    PID[0] += 1
    return in_run(f'<hp:container id="{PID[0] + 6000}" zOrder="{PID[0]}" numberingType="PICTURE" textWrap="{wrap}" '
                  f'textFlow="BOTH_SIDES" lock="0" dropcapstyle="None" href="" groupLevel="0" '
                  f'instid="{PID[0] + 6500}">' + shape_head(w, h) + "".join(children) +
                  f'<hp:sz width="{w}" widthRelTo="ABSOLUTE" height="{h}" heightRelTo="ABSOLUTE" protect="0"/>'
                  + obj_pos(False, wrap, vert_offset, horz_offset) + '</hp:container>')


def office_cases():
    """Features real documents carry that the cases above do not: borders and shading, page-kind
    headers, a page border, unequal columns, captions, drawings, cell fills and diagonals, vertical
    cell text, links, memos, equations."""
    c = {}
    img = {"image1": png(4, 4), "image2": png(6, 3, (30, 90, 200))}
    sub = ('<hp:subList id="" textDirection="HORIZONTAL" lineWrap="BREAK" vertAlign="TOP" linkListIDRef="0" '
           'linkListNextIDRef="0" textWidth="42520" textHeight="4252" hasTextRef="0" hasNumRef="0">')
    page_num = ('<hp:ctrl><hp:autoNum num="1" numType="PAGE"><hp:autoNumFormat type="DIGIT" userChar="" prefixChar="" '
                'suffixChar="" supscript="0"/></hp:autoNum></hp:ctrl>')

    def head(kind, paras, pages="BOTH", ident=1):
        return (f'<hp:ctrl><hp:{kind} id="{ident}" applyPageType="{pages}">{sub}' + "".join(paras)
                + f'</hp:subList></hp:{kind}></hp:ctrl>')
    # Paragraph borders and backgrounds: a boxed run of connected paragraphs over a page end, a shaded
    # paragraph on its own, and a rule under a heading.
    c["para_border_connected"] = dict(
        pp=[{}, dict(border=3, connect=1, border_offset=567, left=567, right=567),
            dict(border=4, border_offset=283, prev=600, nxt=600), dict(border=5, nxt=400, keep_next=1)],
        fills=[dict(line="SOLID", face="#EDF3FB"), dict(face="#FFF2CC"), dict(line="SOLID", width="0.4 mm",
                                                                           sides=("bottom",))],
        body=[para([("제목 문단", 1)], 3)] + [para([(KO * 6, 0)])] * 10 + [para([(KO * 4, 0), (EN, 0)], 1)] * 6
        + [para([(KO * 3, 0)]), para([(KO * 4, 0)], 2), para([(KO * 3, 0)])] * 2)
    # Character shading and character borders inside justified lines.
    c["char_shade_border"] = dict(pp=[{}], fills=[dict(line="SOLID")],
                                  cs=[dict(height=1000), dict(height=1000, shade="#FFFF00"),
                                      dict(height=1000, bf=3), dict(height=1000, shade="#C6E0B4", bf=3)],
                                  body=[para([(KO, 0), ("음영 글자 ", 1), (KO, 0), ("테두리 글자", 2), (" ", 0),
                                              (KO, 0), ("둘 다 " + EN[:10], 3), (KO * 2, 0)])] * 8)
    # First-page, odd and even headers and footers, the first page's hidden.
    hdrs = (head("header", [para([("홀수 쪽 머리말 " + EN[:9], 0)])], "ODD", 1)
            + head("header", [para([("짝수 쪽 머리말", 0)])], "EVEN", 2)
            + head("footer", [para(["<hp:run charPrIDRef=\"0\"><hp:t>- </hp:t>" + page_num + "<hp:t> -</hp:t></hp:run>"],
                                   1)], "BOTH", 3))
    c["headers_odd_even_first"] = dict(pp=[{}, dict(align="CENTER")], first_extra=hdrs,
                                       body=[para([(KO * 6, 0)])] * 50,
                                       lead_sub=[('hideFirstHeader="0" hideFirstFooter="0"',
                                                  'hideFirstHeader="1" hideFirstFooter="1"')])
    # A page border around the text area, a shaded page.
    c["page_border"] = dict(pp=[{}], fills=[dict(line="DOUBLE_SLIM", width="0.5 mm", color="#1F4E79")],
                            body=[para([(KO * 6, 0)])] * 36,
                            lead_sub=[('<hp:pageBorderFill type="BOTH" borderFillIDRef="1" textBorder="PAPER"',
                                       '<hp:pageBorderFill type="BOTH" borderFillIDRef="3" textBorder="CONTENT"')])
    # Three columns of unequal widths with a separator line.
    c["columns3_unequal_line"] = dict(
        pp=[{}], body=[para([(KO * 2, 0), (EN, 0)])] * 30,
        lead_sub=[('<hp:colPr id="" type="NEWSPAPER" layout="LEFT" colCount="1" sameSz="1" sameGap="0"/>',
                   '<hp:colPr id="" type="NEWSPAPER" layout="LEFT" colCount="3" sameSz="0" sameGap="0">'
                   '<hp:colLine type="SOLID" width="0.12 mm" color="#000000"/>'
                   '<hp:colSz width="9000" gap="1134"/><hp:colSz width="19252" gap="1134"/>'
                   '<hp:colSz width="12000" gap="0"/></hp:colPr>')])
    # Captions on tables and pictures: above, below, beside.
    small = [[cell(r, k, [para([(f"칸{r}{k} 가나", 0)])], 10000, 2000) for k in range(2)] for r in range(3)]
    c["captions"] = dict(pp=[{}], images=img, body=[
        para([(KO * 2, 0)]),
        table_para(table(small, 2, 20000, 6000, caption=caption("TOP", [caption_para("표", "TABLE", 1)],
                                                               last=20000))),
        para([(KO * 2, 0)]),
        table_para(table(small, 2, 20000, 6000, inline=False, caption=caption(
            "BOTTOM", [caption_para("표", "TABLE", 2)], last=20000))),
        para([(KO * 3, 0)]),
        para([picture(12000, 9000, caption=caption("BOTTOM", [caption_para("그림", "PICTURE", 1)], last=12000))]),
        para([picture(12000, 9000, inline=False, wrap="TOP_AND_BOTTOM",
                      caption=caption("RIGHT", [caption_para("그림", "PICTURE", 2)], width=10000, last=9000)),
              (KO * 2, 0)]),
        table_para(table(small, 2, 20000, 6000, inline=False, caption=caption(
            "LEFT", [caption_para("표", "TABLE", 3)], width=9000, last=6000))),
        para([(KO * 4, 0)])] + [para([(KO * 5, 0)])] * 6)
    # The same captions without numbers.
    c["captions_plain"] = dict(pp=[{}], images=img, body=[
        para([(KO * 2, 0)]),
        table_para(table(small, 2, 20000, 6000, caption=caption("TOP", [para([("위 캡션 " + KO[:12], 0)])],
                                                               last=20000))),
        para([(KO * 3, 0)]),
        para([picture(12000, 9000, caption=caption("BOTTOM", [para([("아래 캡션", 0)])], last=12000))]),
        para([picture(12000, 9000, inline=False, wrap="TOP_AND_BOTTOM",
                      caption=caption("RIGHT", [para([("옆 캡션", 0)])], width=10000, last=9000)), (KO * 2, 0)]),
        para([(KO * 4, 0)])] + [para([(KO * 5, 0)])] * 4)
    # Drawings wrapped square and top-and-bottom: a line, a rectangle holding text, an ellipse, a polygon.
    tri = '<hc:pt x="0" y="8000"/><hc:pt x="5000" y="0"/><hc:pt x="10000" y="8000"/><hc:pt x="0" y="8000"/>'
    c["drawings_wrapped"] = dict(pp=[{}], body=[
        para([in_run(drawing("rect", 14000, 7000, draw_text(14000, [para([("사각형 안 글 " + KO[:12], 0)])])
                             + rect_pts(14000, 7000), extra_attr=' ratio="20"')), (KO * 5, 0)]),
        para([(KO * 4, 0)]),
        para([in_run(drawing("line", 30000, 0, '<hc:startPt x="0" y="0"/><hc:endPt x="30000" y="0"/>',
                             wrap="TOP_AND_BOTTOM", extra_attr=' isReverseHV="0"')), (KO * 3, 0)]),
        para([in_run(drawing("ellipse", 12000, 8000, ellipse_pts(12000, 8000), fill="#FCE4D6",
                             horz_offset=30000, extra_attr=' intervalDirty="0" hasArcPr="0" arcType="NORMAL"')),
              (KO * 5, 0)]),
        para([(KO * 3, 0)])] + [para([(KO * 5, 0)])] * 8)
    c["drawing_polygon"] = dict(pp=[{}], body=[para([(KO * 3, 0)])] + [
        para([in_run(drawing("polygon", 10000, 8000, tri, wrap="TOP_AND_BOTTOM", fill="#E2EFDA")), (KO * 3, 0)])]
        + [para([(KO * 5, 0)])] * 4)
    # A group of a rectangle with text, an ellipse and a line, wrapped top and bottom, then one square.
    kids = [drawing("rect", 12000, 6000, draw_text(12000, [para([("묶음 상자", 0)])]) + rect_pts(12000, 6000),
                    level=1, extra_attr=' ratio="0"'),
            drawing("ellipse", 8000, 6000, ellipse_pts(8000, 6000), level=1, offset=(16000, 0), fill="#DDEBF7",
                    extra_attr=' intervalDirty="0" hasArcPr="0" arcType="NORMAL"'),
            drawing("line", 4000, 0, '<hc:startPt x="0" y="0"/><hc:endPt x="4000" y="0"/>', level=1,
                    offset=(12000, 3000), extra_attr=' isReverseHV="0"')]
    c["drawing_group"] = dict(pp=[{}], body=[
        para([(KO * 2, 0)]), para([group(24000, 6000, kids, wrap="TOP_AND_BOTTOM"), (KO * 3, 0)]),
        para([(KO * 4, 0)]), para([group(24000, 6000, kids, wrap="SQUARE"), (KO * 6, 0)])]
        + [para([(KO * 5, 0)])] * 6)
    # Cell fills, diagonal borders, a header row shaded.
    rows = [[cell(0, k, [para([(t, 1)])], 14000, 2400, bf=3) for k, t in enumerate(("구분", "상반기", "하반기"))]]
    rows += [[cell(r, 0, [para([(f"{r}번 항목", 0)])], 14000, 2400, bf=4),
              cell(r, 1, [para([(f"{r * 12}", 0)])], 14000, 2400, bf=5 if r == 2 else 2),
              cell(r, 2, [para([("", 0)])], 14000, 2400, bf=6 if r % 2 else 2)] for r in range(1, 6)]
    c["cell_fills_diagonal"] = dict(pp=[{}], fills=[dict(line="SOLID", face="#D9E1F2"), dict(line="SOLID", face="#F2F2F2"),
                                                    dict(line="SOLID", face="#FFF2CC", slash="CENTER"),
                                                    dict(line="SOLID", back="CENTER")],
                                    body=[para([(KO * 2, 0)]), table_para(table(rows, 3, 42000, 14400)),
                                          para([(KO * 2, 0)])])
    # Vertical text in the first column's cells.
    rows = [[cell(r, 0, [para([(f"세로{r}칸", 0)])], 4000, 9000, direction="VERTICAL", valign="CENTER"),
             cell(r, 1, [para([(KO * 2, 0)])], 38000, 9000)] for r in range(3)]
    c["cell_vertical_text"] = dict(pp=[{}], body=[para([(KO, 0)]), table_para(table(rows, 2, 42000, 27000)),
                                                  para([(KO, 0)])])
    # Hyperlinks and bookmarks.

    def link(n, url, text):
        cmd = url + ";1;0;0"
        return (f'<hp:run charPrIDRef="0"><hp:ctrl><hp:fieldBegin id="{900 + n}" type="HYPERLINK" name="" '
                f'editable="0" dirty="0" zorder="-1" fieldid="{627600491 + n}"><hp:parameters cnt="6" name="">'
                f'<hp:integerParam name="Prop">0</hp:integerParam><hp:stringParam name="Command">{esc(cmd)}'
                f'</hp:stringParam><hp:stringParam name="Path">{esc(url)}</hp:stringParam>'
                '<hp:stringParam name="Category">HWPHYPERLINK_TYPE_URL</hp:stringParam>'
                '<hp:stringParam name="TargetType">HWPHYPERLINK_TARGET_BOOKMARK</hp:stringParam>'
                '<hp:stringParam name="DocOpenType">HWPHYPERLINK_JUMP_NEWTAB</hp:stringParam></hp:parameters>'
                f'</hp:fieldBegin></hp:ctrl><hp:t>{esc(text)}</hp:t><hp:ctrl><hp:fieldEnd beginIDRef="{900 + n}" '
                f'fieldid="{627600491 + n}"/></hp:ctrl></hp:run>')

    def mark(name):
        return f'<hp:run charPrIDRef="0"><hp:ctrl><hp:bookmark name="{name}"/></hp:ctrl></hp:run>'
    c["hyperlinks_bookmarks"] = dict(pp=[{}], body=[
        para([mark("처음"), (KO, 0), link(1, "https://www.example.com/a?b=1&c=2", "예시 누리집"), (KO * 2, 0)]),
        para([(KO * 3, 0), link(2, "mailto:someone@example.com", "메일 보내기"), (KO, 0)]),
        para([mark("가운데"), (KO * 4, 0)])] + [para([(KO * 5, 0), link(3 + k, f"http://example.org/{k}", f"링크 {k}"),
                                                    (EN, 0)]) for k in range(6)])
    # Memos beside the text.

    def memo(n, text, body):
        return (f'<hp:run charPrIDRef="0"><hp:ctrl><hp:fieldBegin id="{800 + n}" type="MEMO" name="" editable="1" '
                f'dirty="0" zorder="-1" fieldid="{628000000 + n}"><hp:parameters cnt="5" name="">'
                f'<hp:stringParam name="ID">memo{n}</hp:stringParam><hp:integerParam name="Number">{n}'
                '</hp:integerParam><hp:stringParam name="CreateDateTime">2024-03-05 10:20:30</hp:stringParam>'
                '<hp:stringParam name="Author">검토자</hp:stringParam><hp:stringParam name="MemoShapeID">0'
                '</hp:stringParam></hp:parameters><hp:subList id="" textDirection="HORIZONTAL" lineWrap="BREAK" '
                'vertAlign="TOP" linkListIDRef="0" linkListNextIDRef="0" textWidth="0" textHeight="0" '
                f'hasTextRef="0" hasNumRef="0">{"".join(body)}</hp:subList></hp:fieldBegin></hp:ctrl>'
                f'<hp:t>{esc(text)}</hp:t><hp:ctrl><hp:fieldEnd beginIDRef="{800 + n}" fieldid="{628000000 + n}"/>'
                '</hp:ctrl></hp:run>')
    c["memos"] = dict(pp=[{}], body=[
        para([(KO, 0), memo(1, "검토할 곳", [para([("메모 내용 " + KO[:10], 0)])]), (KO * 2, 0)]),
        para([(KO * 3, 0)]),
        para([(KO * 2, 0), memo(2, "둘째 메모", [para([("첫 줄", 0)]), para([("둘째 줄 " + EN[:10], 0)])]), (KO, 0)])]
        + [para([(KO * 4, 0)])] * 4)
    # Equations set in the line and one on a line of its own.

    # Equations set in the line and one centred on a line of its own, with
    # the size and baseline the authoring program stores for this script.

    def equation(inline=True):
        PID[0] += 1
        return (f'<hp:run charPrIDRef="0"><hp:equation id="{PID[0] + 6000}" zOrder="{PID[0]}" '
                'numberingType="EQUATION" textWrap="TOP_AND_BOTTOM" textFlow="BOTH_SIDES" lock="0" '
                'dropcapstyle="None" version="Equation Version 60" baseLine="61" textColor="#000000" '
                'baseUnit="1100" lineMode="CHAR" font="HYhwpEQ">'
                '<hp:sz width="3825" widthRelTo="ABSOLUTE" height="3311" heightRelTo="ABSOLUTE" protect="0"/>'
                + obj_pos(inline, "TOP_AND_BOTTOM").replace('<hp:outMargin left="0" right="0" top="0" bottom="0"/>',
                                                           '<hp:outMargin left="56" right="56" top="0" bottom="0"/>')
                + '<hp:shapeComment>수식입니다.</hp:shapeComment>'
                '<hp:script>{"123"} over {123 sqrt {3466}} sum _{34} ^{12}</hp:script></hp:equation><hp:t/></hp:run>')
    c["equations"] = dict(pp=[{}, dict(align="CENTER")], body=[
        para([(KO, 0), equation(), (KO * 2, 0)]),
        para([(KO * 2, 0)]),
        para([equation()], 1),
        para([(KO * 2, 0), equation(), (KO, 0)])] + [para([(KO * 4, 0)])] * 3)
    # Width ratio and letter spacing inside justified lines over pages.
    cs = [dict(height=1000), dict(height=1000, ratio=90, spacing=-5), dict(height=1000, ratio=110, spacing=5),
          dict(height=1000, spacing=-8), dict(height=1000, ratio=95)]
    c["justify_ratio_spacing"] = dict(pp=[{}], cs=cs, body=[
        para([(KO, 0), (KO, 1), (EN, 0), (KO, 2)]), para([(KO * 3, 3)]), para([(KO, 4), (EN, 1), (KO * 2, 0)])] * 12)
    return c


def png_quarters(n=8):
    """An n x n PNG of four coloured quarters, so that a crop, a flip or a turn shows."""
    import struct
    import zlib

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    quarter = ((200, 30, 30), (30, 160, 60), (30, 90, 200), (230, 200, 40))
    raw = b"".join(b"\0" + b"".join(bytes(quarter[(y * 2 // n) * 2 + x * 2 // n]) for x in range(n))
                   for y in range(n))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", n, n, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def field_run(n, kind, command, text, params=(), name="", editable=0, prop=0):
    """A field as the authoring program writes it: begin, its shown text, end."""
    extra = "".join(f'<hp:stringParam name="{k}">{esc(v)}</hp:stringParam>' for k, v in params)
    return (f'<hp:run charPrIDRef="0"><hp:ctrl><hp:fieldBegin id="{1100 + n}" type="{kind}" name="{esc(name)}" '
            f'editable="{editable}" dirty="0" zorder="-1" fieldid="{627400000 + n}" metaTag="">'
            f'<hp:parameters cnt="{2 + len(params)}" name=""><hp:integerParam name="Prop">{prop}</hp:integerParam>'
            f'<hp:stringParam name="Command">{esc(command)}</hp:stringParam>{extra}</hp:parameters>'
            f'</hp:fieldBegin></hp:ctrl><hp:t>{esc(text)}</hp:t><hp:ctrl><hp:fieldEnd beginIDRef="{1100 + n}" '
            f'fieldid="{627400000 + n}"/></hp:ctrl></hp:run>')


def real_cases():
    """Features of real documents the cases above lack: line and mark decorations of characters, hidden
    comments, fields, page numbers restarted and hidden, a front part numbered in roman figures, numberings
    started at a value and outlines of seven levels, fixed spaces and hyphens in justified lines, pictures
    cropped, flipped and turned, vertical and turned text boxes, dutmal and character overlap, notes in a
    nested table inside a cut row."""
    c = {}
    sub = ('<hp:subList id="" textDirection="HORIZONTAL" lineWrap="BREAK" vertAlign="TOP" linkListIDRef="0" '
           'linkListNextIDRef="0" textWidth="42520" textHeight="4252" hasTextRef="0" hasNumRef="0">')

    def page_num(fmt="DIGIT"):
        return (f'<hp:ctrl><hp:autoNum num="1" numType="PAGE"><hp:autoNumFormat type="{fmt}" userChar="" '
                'prefixChar="" suffixChar="" supscript="0"/></hp:autoNum></hp:ctrl>')

    def head(kind, paras, ident=1):
        return (f'<hp:ctrl><hp:{kind} id="{ident}" applyPageType="BOTH">{sub}' + "".join(paras)
                + f'</hp:subList></hp:{kind}></hp:ctrl>')

    def num_footer(fmt="DIGIT", ident=2):
        return head("footer", [para(['<hp:run charPrIDRef="0"><hp:t>- </hp:t>' + page_num(fmt)
                                     + '<hp:t> -</hp:t></hp:run>'], 1)], ident)

    def ctrl_run(inner, text=""):
        return f'<hp:run charPrIDRef="0"><hp:ctrl>{inner}</hp:ctrl><hp:t>{esc(text)}</hp:t></hp:run>'
    # Underline and strikeout kinds, emphasis marks, outline, shadow, relief, raised and lowered text and
    # scripts inside justified lines over pages.
    cs = [dict(height=1000), dict(height=1000, underline="DOUBLE_SLIM"), dict(height=1000, underline="WAVE"),
          dict(height=1000, underline="DASH", under_pos="TOP"), dict(height=1000, underline="DOT",
                                                                     line_color="#C00000"),
          dict(height=1000, strike="DOUBLE_SLIM"), dict(height=1000, strike="LONG_DASH"),
          dict(height=1000, sym="DOT_ABOVE"), dict(height=1000, sym="RING_ABOVE"), dict(height=1000, sym="CARON"),
          dict(height=1000, sym="TILDE"), dict(height=1000, sym="SIDE"), dict(height=1000, sym="COLON"),
          dict(height=1000, sup=True), dict(height=1000, sub=True), dict(height=1000, outline="SOLID"),
          dict(height=1000, shadow="DROP"), dict(height=1000, emboss=True), dict(height=1000, engrave=True),
          dict(height=1000, rel=70, offset=-30), dict(height=1000, rel=70, offset=25),
          dict(height=1000, underline="THICK_SLIM", strike="SOLID", line_color="#1F4E79")]
    c["charshape_lines_marks"] = dict(pp=[{}], cs=cs, body=[
        para([(KO, 0), ("이중 밑줄 ", 1), ("물결 밑줄 ", 2), ("윗줄 점선 ", 3), ("붉은 점 밑줄 ", 4), (KO, 0),
              ("이중 취소선 ", 5), ("긴 파선 취소 ", 6), (EN, 0), ("두 줄 선 ", 21), (KO, 0)]),
        para([(KO[:20], 0), ("강조점", 7), (" ", 0), ("동그라미", 8), (" ", 0), ("갈매기", 9), (" ", 0), ("물결", 10),
              (" ", 0), ("옆점", 11), (" ", 0), ("쌍점", 12), (KO, 0), (EN, 0)]),
        para([("면적 10m", 0), ("2", 13), (" 물 H", 0), ("2", 14), ("O 각주", 0), ("1)", 13), (KO, 0),
              ("외곽선 ", 15), ("양각 ", 17), ("음각 ", 18), ("위로 ", 19), ("아래로 ", 20), (KO, 0)]),
        para([(KO * 3, 0)])] * 8)
    # Shadowed characters, which Word writes as a flag the way back does not take.
    c["charshape_shadow"] = dict(pp=[{}], cs=cs, body=[para([(KO, 0), ("그림자 글자 ", 16), (KO * 2, 0)])] * 3)
    # Hidden comments in the text over pages.

    def hidden(text):
        return ('<hp:run charPrIDRef="0"><hp:ctrl><hp:hiddenComment>' + sub.replace('textWidth="42520"',
                                                                                   'textWidth="0"')
                + para([(text, 0)]) + '</hp:subList></hp:hiddenComment></hp:ctrl><hp:t/></hp:run>')
    c["hidden_comments"] = dict(pp=[{}], body=[
        para([(KO * 2, 0), hidden(f"숨은 설명 {k} " + KO[:10]), (KO * 2, 0), (EN, 0)]) for k in range(20)])
    # Date, document date, file name, summary and user fields, in the body and the header.
    flds = [
        ("DATE", ":1년 2월 3일", "2024년 3월 5일", [("DateNation", "KOR"), ("DateFormat", "YYYY년 M월 D일")], 8),
        ("DOC_DATE", ":1년 2월 3일 4시", "2024년 3월 1일 9시", [("DateNation", "KOR"), ("DateFormat", "YYYY년 M월 D일 h시")],
         8),
        ("PATH", "$F", "보고서.hwpx", [], 0), ("SUMMARY", "$Title", "사업 계획 보고서", [], 0),
        ("USER_INFO", "$UserName", "홍길동", [], 0)]
    hdr = head("header", [para([("문서: ", 0), field_run(90, "PATH", "$P$F", "/문서/보고서.hwpx")])])
    c["fields_doc_info"] = dict(pp=[{}, dict(align="CENTER")], first_extra=hdr + num_footer(), body=[
        para([(f"{k}. 작성 정보 " + KO[:20], 0), field_run(k * 10 + j, *f[:3], params=f[3], prop=f[4]),
              (" " + KO, 0)]) for k in range(6) for j, f in enumerate(flds)] + [para([(KO * 4, 0)])] * 6)
    # Click-here entries in a form table and in the body.

    def click(n, guide, name=""):
        cmd = f"Clickhere:set:{30 + len(guide)}:Direction:wstring:{len(guide)}:{guide} HelpState:wstring:0:  "
        return field_run(n, "CLICK_HERE", cmd, guide, params=[("Direction", guide)], name=name, editable=1, prop=9)
    frows = [[cell(r, 0, [para([(lab, 1)])], 10000, 2400, bf=2),
              cell(r, 1, [para([click(200 + r, f"이곳을 눌러 {lab}을 적으십시오.", f"_{lab}")])], 32000, 2400)]
             for r, lab in enumerate(("성명", "소속", "연락처", "주소", "신청 내용", "비고"))]
    c["fields_click_here"] = dict(pp=[{}], body=[para([(KO * 2, 0)]), table_para(table(frows, 2, 42000, 14400)),
                                                 para([(KO, 0), click(300, "여기에 날짜를 넣으십시오."), (KO, 0)])]
                                  + [para([(KO * 4, 0), click(310 + k, f"{k}번 항목 입력"), (EN, 0)])
                                     for k in range(12)])
    # Cross references to bookmarks, to a table and to a picture, a bookmark spanning text.

    def mark(name):
        return f'<hp:run charPrIDRef="0"><hp:ctrl><hp:bookmark name="{name}"/></hp:ctrl></hp:run>'

    def xref(n, target, text):
        return field_run(n, "CROSSREF", target, text, prop=0)
    img = {"image1": png(4, 4)}
    small = [[cell(r, k, [para([(f"칸{r}{k}", 0)])], 10000, 2000) for k in range(2)] for r in range(3)]
    tcap = caption("TOP", [para([mark("표_매출"), f'<hp:run charPrIDRef="0"><hp:t>표 </hp:t>'
                                 '<hp:ctrl><hp:autoNum num="1" numType="TABLE"><hp:autoNumFormat type="DIGIT" '
                                 'userChar="" prefixChar="" suffixChar="" supscript="0"/></hp:autoNum></hp:ctrl>'
                                 '<hp:t> 매출 현황</hp:t></hp:run>'])], last=20000)
    pcap = caption("BOTTOM", [para([mark("그림_조직"), '<hp:run charPrIDRef="0"><hp:t>그림 </hp:t>'
                                    '<hp:ctrl><hp:autoNum num="1" numType="PICTURE"><hp:autoNumFormat type="DIGIT" '
                                    'userChar="" prefixChar="" suffixChar="" supscript="0"/></hp:autoNum></hp:ctrl>'
                                    '<hp:t> 조직도</hp:t></hp:run>'])], last=12000)
    c["cross_refs"] = dict(pp=[{}], images=img, body=[
        para([mark("머리"), ("서론 ", 0), field_run(400, "BOOKMARK", "요약", "요약 부분은 여기까지", prop=0), (KO, 0)]),
        para([(KO * 2, 0), ("자세한 것은 ", 0), xref(401, "표_매출", "표 1"), ("과 ", 0), xref(402, "그림_조직", "그림 1"),
              ("을 보라. ", 0), (KO, 0)])] + [para([(KO * 5, 0)])] * 12 + [
        table_para(table(small, 2, 20000, 6000, caption=tcap)), para([(KO * 3, 0)]),
        para([picture(12000, 9000, caption=pcap)]), para([(KO * 2, 0), xref(403, "머리", "1쪽"), ("으로 돌아가 ", 0),
                                                        xref(404, "요약", "요약"), (KO * 2, 0)])]
        + [para([(KO * 4, 0)])] * 4)
    # A page number restarted in the middle of the document, and a page hiding its header, footer and number.
    c["page_num_restart_hide"] = dict(
        pp=[{}, dict(align="CENTER")], first_extra=head("header", [para([("머리말 " + EN[:9], 0)])]) + num_footer(),
        body=[para([(f"{k}. " + KO * 6, 0)]) for k in range(14)]
        + [para([ctrl_run('<hp:newNum num="10" numType="PAGE"/>'), ("번호 새로 " + KO * 5, 0)])]
        + [para([(f"{k}. " + KO * 6, 0)]) for k in range(15, 30)]
        + [para([ctrl_run('<hp:pageHiding hideHeader="1" hideFooter="1" hideMasterPage="0" hideBorder="0" '
                          'hideFill="0" hidePageNum="1"/>'), ("감춘 쪽 " + KO * 5, 0)])]
        + [para([(f"{k}. " + KO * 6, 0)]) for k in range(31, 52)])
    # A front part numbered in small roman figures, then the body numbered from 1 in a section of its own.
    c["sections_roman_front"] = dict(
        pp=[{}, dict(align="CENTER"), dict(align="CENTER", nxt=800)], first_extra=num_footer("ROMAN_SMALL"),
        body=[para([("차례", 1)], 2)] + [para([(f"제{k}장 " + KO[:20] + "\t", 0), (f"{k * 4}", 0)]) for k in range(1, 30)]
        + [para([("머리글 " + KO * 4, 0)])] * 8,
        sections=[dict(first_extra=num_footer("DIGIT", 3),
                       lead_sub=[('<hp:startNum pageStartsOn="BOTH" page="0"', '<hp:startNum pageStartsOn="BOTH" page="1"')],
                       body=[para([(f"{k}. 본문 " + KO * 6, 0)]) for k in range(40)])])

    # Numberings: one started at 5, one of the same look restarting the count, outlines of seven levels in
    # mixed figures.
    def para_head(level, fmt, text, start=1, checkable=0):
        return (f'<hh:paraHead start="{start}" level="{level}" align="LEFT" useInstWidth="1" autoIndent="1" '
                f'widthAdjust="0" textOffsetType="PERCENT" textOffset="50" numFormat="{fmt}" '
                f'charPrIDRef="4294967295" checkable="{checkable}">{text}</hh:paraHead>')

    def numbering(i, heads, start=0):
        return f'<hh:numbering id="{i}" start="{start}">' + "".join(heads) + '</hh:numbering>'
    outline = numbering(1, [para_head(1, "ROMAN_CAPITAL", "^1."), para_head(2, "DIGIT", "^1.^2."),
                            para_head(3, "DIGIT", "^1.^2.^3"), para_head(4, "LATIN_SMALL", "^4)"),
                            para_head(5, "HANGUL_SYLLABLE", "(^5)"), para_head(6, "CIRCLED_DIGIT", "^6"),
                            para_head(7, "CIRCLED_HANGUL_SYLLABLE", "^7", checkable=1)])
    plain = [para_head(1, "DIGIT", "^1."), para_head(2, "HANGUL_SYLLABLE", "^2."), para_head(3, "DIGIT", "^3)")]
    c["numbering_start_restart"] = dict(
        pp=[{}, dict(heading=("NUMBER", 2, 0)), dict(heading=("NUMBER", 2, 1)), dict(heading=("NUMBER", 3, 0)),
            dict(heading=("NUMBER", 4, 0))],
        numberings=[outline, numbering(2, plain), numbering(3, [para_head(1, "DIGIT", "^1.", start=5)] + plain[1:]),
                    numbering(4, plain)],
        body=[para([(KO * 2, 0)])] + [para([(f"첫 목록 {k} " + KO, 0)], 1 + k % 2) for k in range(8)]
        + [para([("다섯부터 " + KO, 0)], 3) for k in range(6)] + [para([(KO * 2, 0)])]
        + [para([("새로 셈 " + KO, 0)], 4) for k in range(6)] + [para([(KO * 4, 0)])] * 8)
    c["outline_levels_7"] = dict(
        pp=[{}] + [dict(heading=("OUTLINE", 0, lv), left=800 * lv) for lv in range(7)],
        numberings=[outline],
        body=[para([(KO * 2, 0)])] + [para([(f"{lv + 1}수준 제목 " + KO[:14 + 2 * lv], 0)], 1 + lv)
                                      for _ in range(4) for lv in range(7)] + [para([(KO * 3, 0)])] * 4)
    # Non-breaking and fixed-width spaces and hyphens in justified and distributed lines.
    t = ('<hp:run charPrIDRef="0"><hp:t>제<hp:nbSpace/>1조(목적) 이 규정은 3<hp:fwSpace/>000<hp:fwSpace/>원 이하의 '
         '경비를 e-mail 또는 전자-문서로 신청하는 절차를 정한다. 2024-03-05 시행, 총<hp:nbSpace/>12<hp:nbSpace/>개 조항. '
         'A well-known, state-of-the-art, up-to-date procedure.<hp:nbSpace/>See<hp:nbSpace/>p.<hp:nbSpace/>12. '
         '</hp:t></hp:run>')
    c["spaces_hyphen_justify"] = dict(pp=[{}, dict(align="DISTRIBUTE")], body=[
        para([t, (KO, 0), t]), para([t], 1), para([(KO * 2, 0), t])] * 6)
    # Pictures cropped, flipped, turned, grey, lightened, see-through, with a shadow effect.
    quads = {"image1": png_quarters(8)}

    def pic(w, h, inline=True, wrap="SQUARE", clip=None, flip=(0, 0), angle=0, effect="REAL_PIC", bright=0,
            contrast=0, alpha=0, effects=""):
        x = picture(w, h, inline=inline, wrap=wrap, px=(8, 8))
        if clip:
            x = x.replace('<hp:imgClip left="0" right="600" top="0" bottom="600"/>',
                          '<hp:imgClip left="{}" right="{}" top="{}" bottom="{}"/>'.format(*clip))
        x = x.replace('<hp:flip horizontal="0" vertical="0"/>',
                      f'<hp:flip horizontal="{flip[0]}" vertical="{flip[1]}"/>')
        if angle:
            import math
            a = math.radians(angle)
            cs_, sn = math.cos(a), math.sin(a)
            cx, cy = w / 2, h / 2
            x = x.replace(f'<hp:rotationInfo angle="0"', f'<hp:rotationInfo angle="{angle}"')
            x = x.replace('<hc:rotMatrix e1="1" e2="0" e3="0" e4="0" e5="1" e6="0"/>',
                          f'<hc:rotMatrix e1="{cs_:.6f}" e2="{-sn:.6f}" e3="{cx - cs_ * cx + sn * cy:.6f}" '
                          f'e4="{sn:.6f}" e5="{cs_:.6f}" e6="{cy - sn * cx - cs_ * cy:.6f}"/>')
        x = x.replace('effect="REAL_PIC" alpha="0"/>', f'effect="{effect}" alpha="{alpha}"/>' + effects)
        return x.replace('bright="0" contrast="0"', f'bright="{bright}" contrast="{contrast}"')
    c["pictures_crop_flip_rotate"] = dict(pp=[{}], images=quads, body=[
        para([(KO, 0), pic(6000, 6000), (" 원래 ", 0), pic(6000, 6000, clip=(150, 450, 150, 450)), (" 자름 ", 0),
              pic(6000, 6000, flip=(1, 0)), (" 좌우 ", 0), pic(6000, 6000, flip=(0, 1)), (" 상하", 0)]),
        para([(KO * 2, 0)]),
        para([pic(9000, 9000, inline=False, angle=30), (KO * 4, 0)]),
        para([(KO * 3, 0)]),
        para([(KO, 0), pic(6000, 6000, alpha=50), (" 반투명 ", 0), (KO, 0)]),
        para([pic(9000, 6000, inline=False, wrap="TOP_AND_BOTTOM", clip=(0, 600, 0, 300), flip=(1, 1)), (KO * 2, 0)])]
        + [para([(KO * 5, 0)])] * 10)
    # Pictures drawn grey, lightened, with a shadow, inside and beside the text.
    shadow = ('<hp:effects><hp:shadow style="OUTSIDE" alpha="0.5" radius="600" direction="45" distance="600" '
              'alignStyle="CENTER" rotationStyle="0"><hp:skew x="0" y="0"/><hp:scale x="1" y="1"/>'
              '<hp:effectsColor type="RGB" schemeIdx="-1" systemIdx="-1" presetIdx="-1"><hp:rgb r="0" g="0" b="0"/>'
              '</hp:effectsColor></hp:shadow></hp:effects>')
    c["pictures_effects"] = dict(pp=[{}], images=quads, body=[
        para([(KO, 0), pic(6000, 6000, effect="GRAY_SCALE"), (" 회색 ", 0), pic(6000, 6000, effect="BLACK_WHITE"),
              (" 흑백 ", 0), pic(6000, 6000, bright=40, contrast=-30), (" 밝게 ", 0), (KO, 0)]),
        para([pic(9000, 9000, inline=False, effects=shadow), (KO * 4, 0)])] + [para([(KO * 5, 0)])] * 8)
    # Text boxes with vertical text and turned ones.
    vbox = text_box(6000, 16000, [para([("세로 글상자 " + KO[:16], 0)]), para([("둘째 줄", 0)])]).replace(
        'textDirection="HORIZONTAL"', 'textDirection="VERTICAL"', 1)

    def turned(box, w, h, angle):
        import math
        a = math.radians(angle)
        cs_, sn = math.cos(a), math.sin(a)
        cx, cy = w / 2, h / 2
        return box.replace('<hp:rotationInfo angle="0"', f'<hp:rotationInfo angle="{angle}"').replace(
            '<hc:rotMatrix e1="1" e2="0" e3="0" e4="0" e5="1" e6="0"/>',
            f'<hc:rotMatrix e1="{cs_:.6f}" e2="{-sn:.6f}" e3="{cx - cs_ * cx + sn * cy:.6f}" e4="{sn:.6f}" '
            f'e5="{cs_:.6f}" e6="{cy - sn * cx - cs_ * cy:.6f}"/>')
    c["text_box_vertical"] = dict(pp=[{}], body=[para([vbox, (KO * 6, 0)]), para([(KO * 5, 0)])]
                                  + [para([(KO * 3, 0)])] * 8)
    c["text_box_rotated"] = dict(pp=[{}], body=[para([(KO * 5, 0)])] * 4 + [
        para([turned(text_box(16000, 5000, [para([("기울인 상자 " + EN[:10], 0)])], wrap="TOP_AND_BOTTOM"),
                     16000, 5000, 15), (KO * 3, 0)]),
        para([turned(text_box(12000, 4000, [para([("돌린 상자", 0)])], horz_offset=28000), 12000, 4000, 90),
              (KO * 5, 0)])] + [para([(KO * 5, 0)])] * 8)

    # Dutmal above and below words and overlapped characters in justified lines.
    def dutmal(main, subtext, pos="TOP"):
        return (f'<hp:run charPrIDRef="0"><hp:dutmal posType="{pos}" szRatio="0" option="0" styleIDRef="0" '
                f'align="CENTER"><hp:mainText>{main}</hp:mainText><hp:subText>{subtext}</hp:subText></hp:dutmal>'
                '<hp:t/></hp:run>')

    def compose(text, circle="SHAPE_CIRCLE", kind="SPREAD"):
        refs = "".join('<hp:charPr prIDRef="4294967295"/>' for _ in range(10))
        return (f'<hp:run charPrIDRef="0"><hp:compose circleType="{circle}" charSz="-3" composeType="{kind}" '
                f'charPrCnt="10" composeText="{text}">{refs}</hp:compose><hp:t/></hp:run>')
    c["dutmal_compose"] = dict(pp=[{}], body=[
        para([(KO, 0), dutmal("大韓民國", "대한민국"), (" 은 ", 0), dutmal("民主共和國", "민주공화국", "BOTTOM"),
              ("이다. " + KO, 0), compose("12"), (" 번과 ", 0), compose("AO", "CHAR", "OVERLAP"), (" 겹침 ", 0),
              compose("가", "SHAPE_RECTANGLE"), (KO, 0), (EN, 0)]) for _ in range(12)])
    # Footnotes in the cells of a nested table inside a row cut at the page end.
    inner = table([[cell(r, k, [para([(f"안{r}{k} ", 0), note("foot", 3 + r * 2 + k, [para([(f"안쪽 각주 {r}{k}", 0)])])])],
                          8000, 1500) for k in range(2)] for r in range(2)], 2, 16000, 3000)
    cut = [[cell(r, 0, [para([(f"{r}번 줄 " + KO, 0)])], 21000, 2000), cell(r, 1, [para([("가나다", 0)])], 21000, 2000)]
           for r in range(6)]
    cut[3] = [cell(3, 0, [para([(f"{k}번 " + KO, 0)]) for k in range(10)]
                   + [para([("바깥 각주 ", 0), note("foot", 2, [para([("바깥 칸 각주 " + KO[:10], 0)])])]),
                      table_para(inner)] + [para([(f"{k}번 아래 " + KO, 0)]) for k in range(10)], 21000, 68000),
              cell(3, 1, [para([("옆 칸", 0)])], 21000, 68000)]
    c["split_nested_notes"] = dict(pp=[{}], body=[para([(KO * 3, 0), note("foot", 1, [para([("본문 각주", 0)])]),
                                                         (KO * 3, 0)])] + [para([(KO * 6, 0)])] * 2 + [
        table_para(table(cut, 2, 42000, 78000, inline=False)), para([(KO * 2, 0), note("foot", 7, [para([("끝 각주", 0)])])])])
    return c


def complex_cases():
    """Layouts drawn from many parts at once: several columns (equal, unequal, with a line between) holding
    objects wrapped square or top and bottom and set from their paragraph, column, page or paper; objects
    of mixed heights set in one line; merged cells of tables cut over columns and pages; captions on every
    side; headers and footers holding objects; notes in columns and cells; each line spacing kind among
    objects; paragraph borders and shading running over page and column ends."""
    c = {}
    img = {"image1": png(4, 4), "image2": png(6, 3, (30, 90, 200))}
    sub = ('<hp:subList id="" textDirection="HORIZONTAL" lineWrap="BREAK" vertAlign="TOP" linkListIDRef="0" '
           'linkListNextIDRef="0" textWidth="42520" textHeight="4252" hasTextRef="0" hasNumRef="0">')
    one_col = '<hp:colPr id="" type="NEWSPAPER" layout="LEFT" colCount="1" sameSz="1" sameGap="0"/>'

    def columns(widths=None, n=2, line=False):
        """Equal columns (n) or unequal ones (widths, each (width, gap after)), a line between them or not."""
        rule = '<hp:colLine type="SOLID" width="0.12 mm" color="#000000"/>' if line else ""
        if widths:
            inner = rule + "".join(f'<hp:colSz width="{w}" gap="{g}"/>' for w, g in widths)
            return [(one_col, f'<hp:colPr id="" type="NEWSPAPER" layout="LEFT" colCount="{len(widths)}" sameSz="0" '
                              f'sameGap="0">{inner}</hp:colPr>')]
        if not line:
            return [(one_col, f'<hp:colPr id="" type="NEWSPAPER" layout="LEFT" colCount="{n}" sameSz="1" '
                              'sameGap="1134"/>')]
        return [(one_col, f'<hp:colPr id="" type="NEWSPAPER" layout="LEFT" colCount="{n}" sameSz="1" '
                          f'sameGap="1134">{rule}</hp:colPr>')]

    def head(kind, paras):
        return f'<hp:ctrl><hp:{kind} id="1" applyPageType="BOTH">{sub}' + "".join(paras) + f'</hp:subList></hp:{kind}></hp:ctrl>'

    def equation(w=3825, h=3311, base=61, script="{\"123\"} over {123 sqrt {3466}} sum _{34} ^{12}"):
        PID[0] += 1
        return (f'<hp:run charPrIDRef="0"><hp:equation id="{PID[0] + 6000}" zOrder="{PID[0]}" '
                'numberingType="EQUATION" textWrap="TOP_AND_BOTTOM" textFlow="BOTH_SIDES" lock="0" '
                f'dropcapstyle="None" version="Equation Version 60" baseLine="{base}" textColor="#000000" '
                'baseUnit="1000" lineMode="CHAR" font="HYhwpEQ">'
                f'<hp:sz width="{w}" widthRelTo="ABSOLUTE" height="{h}" heightRelTo="ABSOLUTE" protect="0"/>'
                + obj_pos(True, "TOP_AND_BOTTOM") + '<hp:shapeComment>수식입니다.</hp:shapeComment>'
                f'<hp:script>{esc(script)}</hp:script></hp:equation><hp:t/></hp:run>')
    text = [para([(f"{k}. " + KO * 2, 0), (EN, 1 if k % 4 == 3 else 0)]) for k in range(40)]
    # Columns x wrap x reference: a picture and a text box set from the paragraph, the column, the page
    # or the paper, in two equal columns, three with lines, and two unequal ones with a line.
    layouts = {"c2": columns(), "c3line": columns(n=3, line=True),
               "c2unequal": columns([(26000, 1520), (15000, 0)], line=True)}
    refs = {"para": (("PARA", "COLUMN"), ("TOP", "LEFT"), 1500, 0),
            "column": (("PARA", "COLUMN"), ("TOP", "RIGHT"), 0, 0),
            "page": (("PAGE", "PAGE"), ("TOP", "CENTER"), 16000, 0),
            "paper": (("PAPER", "PAPER"), ("TOP", "LEFT"), 30000, 9000)}
    for lname, sub_cols in layouts.items():
        for wrap in ("SQUARE", "TOP_AND_BOTTOM"):
            for rname, (rel, align, vo, ho) in refs.items():
                pic = picture(9000, 7000, inline=False, wrap=wrap, vert_offset=vo, horz_offset=ho, rel=rel,
                              align=align)
                box = text_box(8000, 5000, [para([("상자 " + KO[:10], 0)])], wrap=wrap, rel=rel,
                               align=(align[0], "LEFT" if align[1] == "RIGHT" else "RIGHT"),
                               vert_offset=vo + 24000, horz_offset=ho)
                body = text[:4] + [para([pic, (KO * 3, 0), (EN, 0)])] + text[4:12] + [
                    para([box, (KO * 2, 0)])] + text[12:34]
                c[f"mix_{lname}_{wrap.lower()}_{rname}"] = dict(pp=[{}], images=img, body=body, lead_sub=sub_cols)
    # Objects of mixed heights set in one line, under each line spacing kind.
    small = [[cell(r, k, [para([(f"{r}{k}", 0)])], 4000, 1400) for k in range(2)] for r in range(2)]
    for kind, value in (("PERCENT", 160), ("FIXED", 2400), ("AT_LEAST", 2000), ("BETWEEN_LINES", 600)):
        line = [(KO[:8], 0), picture(3000, 6000), (" 작은 ", 0), picture(1500, 800, item="image2", px=(6, 3)),
                (" 표 ", 1), f'<hp:run charPrIDRef="0">{table(small, 2, 8000, 2800)}<hp:t/></hp:run>',
                (" 수식 ", 0), equation(), (KO, 0), picture(2000, 9000), (EN, 0), (KO * 2, 0)]
        c[f"mix_inline_heights_{kind.lower()}"] = dict(
            pp=[dict(ls_type=kind, ls_value=value)], images=img,
            body=[para([(KO * 2, 0)]), para(line), para([(KO * 3, 0)]), para(line[3:] + line[:3]),
                  para([(KO * 3, 0)])] * 3)
        # The same kind among floating objects: lines beside a square picture and below a top-and-bottom one.
        c[f"mix_ls_{kind.lower()}_objects"] = dict(
            pp=[dict(ls_type=kind, ls_value=value), dict(ls_type=kind, ls_value=value, prev=600, nxt=600)],
            images=img, cs=[dict(height=1000), dict(height=1800)],
            body=[para([(KO * 2, 0)]), para([picture(12000, 10000, inline=False), (KO * 2, 0), (EN, 1), (KO * 3, 0)]),
                  para([(KO * 3, 0), ("큰 글자 ", 1), (KO * 2, 0)], 1),
                  para([text_box(30000, 6000, [para([("위아래 상자", 0)])], wrap="TOP_AND_BOTTOM",
                                 vert_offset=800), (KO * 2, 0)], 1)] + [para([(KO * 3, 0), (EN, 0)])] * 14)
    # Tables with merged cells cut over columns and pages.
    for cname, sub_cols, w in (("c2", columns(), 20000), ("c3line", columns(n=3, line=True), 13000)):
        rows = []
        for r in range(40):
            if r % 7 == 2:
                # The merged cell spans four rows, or the rows the table has left.
                span = min(4, 40 - r)
                rows.append([cell(r, 0, [para([(f"{r}행 합친 칸 " + KO[:12], 0)]) for _ in range(4)], w // 2,
                                  2000 * span, span=(span, 1)), cell(r, 1, [para([(f"{r}행", 0)])], w // 2, 2000)])
            elif r % 7 in (3, 4, 5):
                rows.append([cell(r, 1, [para([(f"{r}행 옆", 0)])], w // 2, 2000)])
            elif r % 7 == 6:
                rows.append([cell(r, 0, [para([(f"{r}행 가로 합침 " + KO[:8], 0)])], w, 2000, span=(1, 2))])
            else:
                rows.append([cell(r, k, [para([(f"{r}행 {k}열", 0)])], w // 2, 2000) for k in range(2)])
        rows[0] = [cell(0, k, [para([("머리", 1)])], w // 2, 2000, header=True) for k in range(2)]
        c[f"mix_{cname}_split_merged"] = dict(pp=[{}], lead_sub=sub_cols, body=text[:5] + [
            table_para(table(rows, 2, w, 80000, inline=False, repeat=1)), para([(KO * 2, 0)])] + text[5:20])
    # Captions on all four sides of tables and pictures, in the line and floating, in two columns.
    cap_small = [[cell(r, k, [para([(f"칸{r}{k}", 0)])], 5000, 1800) for k in range(2)] for r in range(3)]
    caps = []
    for k, side in enumerate(("TOP", "BOTTOM", "LEFT", "RIGHT")):
        beside = side in ("LEFT", "RIGHT")
        cap = caption(side, [caption_para("표", "TABLE", k + 1)], width=5000 if beside else 8504,
                      last=5400 if beside else 10000)
        pcap = caption(side, [caption_para("그림", "PICTURE", k + 1)], width=5000 if beside else 8504,
                       last=6000 if beside else 8000)
        caps += [table_para(table(cap_small, 2, 10000, 5400, inline=k % 2 == 0, caption=cap)),
                 para([(KO, 0)]),
                 para([picture(8000, 6000, inline=k % 2 == 1, wrap="TOP_AND_BOTTOM" if k < 2 else "SQUARE",
                               caption=pcap), (KO * 2, 0)]),
                 para([(KO * 2, 0)])]
    c["mix_c2_captions_all_sides"] = dict(pp=[{}], images=img, lead_sub=columns(), body=text[:2] + caps + text[2:16])
    c["mix_captions_all_sides"] = dict(pp=[{}], images=img, body=text[:2] + caps + text[2:10])
    # Headers and footers holding pictures, a table and a text box, over two columns.
    hdr = head("header", [para([picture(3000, 3000, inline=False, rel=("PARA", "COLUMN"), align=("TOP", "RIGHT")),
                                ("머리말 그림 옆 " + KO[:20], 0)]),
                          para([(KO[:8], 0), picture(1200, 1200), (" 줄 안 그림", 0)])])
    frows = [[cell(0, 0, [para([("꼬리 표", 0)])], 20000, 1400), cell(0, 1, [para([(EN[:10], 0)])], 22000, 1400)]]
    ftr = head("footer", [table_para(table(frows, 2, 42000, 1400)),
                          para([text_box(9000, 1800, [para([("꼬리 상자", 0)])], wrap="SQUARE"), ("꼬리말 글 " * 2, 0)])])
    c["mix_c2_header_footer_objects"] = dict(pp=[{}], images=img, lead_sub=columns(n=2, line=True),
                                             first_extra=hdr + ftr, body=text + text[:20])
    # Footnotes in columns and in the cells of a table cut over a column end.
    fn = lambda k, t="": note("foot", k, [para([(f"각주 {k} " + (t or KO[:14]), 0)])])
    for cname, sub_cols, w in (("c2", columns(), 20000), ("c3line", columns(n=3, line=True), 13000)):
        nrows = [[cell(r, 0, [para([(f"{r}행 ", 0), fn(10 + r)])] if r % 5 == 1 else [para([(f"{r}행", 0)])],
                       w // 2, 2000), cell(r, 1, [para([(KO[:10], 0)])], w // 2, 2000)] for r in range(30)]
        c[f"mix_{cname}_footnotes_cells"] = dict(pp=[{}], lead_sub=sub_cols, body=[
            para([(KO * 2, 0), fn(1), (EN, 0)]), para([(KO, 0), fn(2, KO * 2), (KO * 2, 0)])] + text[:6] + [
            para([(KO, 0), fn(3), (KO, 0)]), table_para(table(nrows, 2, w, 60000, inline=False)),
            para([(KO, 0), fn(9), (KO * 2, 0)])] + text[6:24])
    # Paragraph borders and shading over page and column ends, with objects inside the bordered run.
    for cname, sub_cols, n in (("page", [], 1), ("c2", columns(), 2)):
        bordered = [para([(KO * 4, 0), (EN, 0)], 1) for _ in range(8)]
        bordered[3] = para([(KO, 0), picture(4000, 5000), (KO * 2, 0)], 1)
        bordered[5] = para([picture(8000, 6000, inline=False), (KO * 3, 0), (EN, 0)], 1)
        c[f"mix_{cname}_para_border_breaks"] = dict(
            pp=[{}, dict(border=3, connect=1, border_offset=567, left=567, right=567, ls_type="FIXED",
                         ls_value=1800),
                dict(border=4, border_offset=283, prev=600, nxt=600, ls_type="AT_LEAST", ls_value=1600)],
            fills=[dict(line="SOLID", face="#EDF3FB"), dict(line="DOUBLE_SLIM", width="0.5 mm", face="#FFF2CC")],
            images=img, lead_sub=sub_cols,
            body=text[:30 // n + 8] + bordered + [para([(KO * 8, 0)], 2)] * 3 + text[:6])
    return c


def complex2_cases():
    """More layouts drawn from many parts at once: text boxes holding a table or several paragraphs in
    columns; objects set below their paragraph near the page foot; lists kept with the next paragraph
    and guarded against widows over column and page ends; column counts changing on one page; landscape
    sections among portrait ones; cells aligned top, middle and bottom beside merged cells holding
    pictures; each line spacing kind in text boxes; odd and even headers and footers holding tables and
    pictures; tab leaders in cells; bordered paragraphs with spacing in columns; empty paragraphs among
    objects."""
    c = {}
    img = {"image1": png(4, 4), "image2": png(6, 3, (30, 90, 200))}
    sub = ('<hp:subList id="" textDirection="HORIZONTAL" lineWrap="BREAK" vertAlign="TOP" linkListIDRef="0" '
           'linkListNextIDRef="0" textWidth="42520" textHeight="4252" hasTextRef="0" hasNumRef="0">')
    one_col = '<hp:colPr id="" type="NEWSPAPER" layout="LEFT" colCount="1" sameSz="1" sameGap="0"/>'
    page_num = ('<hp:ctrl><hp:autoNum num="1" numType="PAGE"><hp:autoNumFormat type="DIGIT" userChar="" '
                'prefixChar="" suffixChar="" supscript="0"/></hp:autoNum></hp:ctrl>')

    def col_def(n, line=False):
        rule = '<hp:colLine type="SOLID" width="0.12 mm" color="#000000"/>' if line else ""
        gap = 1134 if n > 1 else 0
        tag = f'<hp:colPr id="" type="NEWSPAPER" layout="LEFT" colCount="{n}" sameSz="1" sameGap="{gap}"'
        return tag + (f'>{rule}</hp:colPr>' if rule else '/>')

    def col_run(n, line=False):
        """A column definition starting a new run of columns in the paragraph that holds it."""
        return f'<hp:run charPrIDRef="0"><hp:ctrl>{col_def(n, line)}</hp:ctrl></hp:run>'

    def head(kind, paras, pages="BOTH", ident=1):
        return (f'<hp:ctrl><hp:{kind} id="{ident}" applyPageType="{pages}">{sub}' + "".join(paras)
                + f'</hp:subList></hp:{kind}></hp:ctrl>')

    def tbl_run(tbl):
        return f'<hp:run charPrIDRef="0">{tbl}<hp:t/></hp:run>'
    text = [para([(f"{k}. " + KO * 2, 0), (EN, 1 if k % 4 == 3 else 0)]) for k in range(40)]
    c2 = [(one_col, col_def(2))]
    # Text boxes in two columns holding a table, or several paragraphs of mixed sizes, wrapped square
    # and top and bottom.
    small = [[cell(r, k, [para([(f"칸{r}{k}", 0)])], 5500, 1800) for k in range(2)] for r in range(3)]
    box_tbl = text_box(12000, 12000, [para([("상자 속 표", 1)]), table_para(table(small, 2, 11000, 5400)),
                                     para([("표 아래 " + KO[:8], 0)])])
    box_paras = text_box(16000, 14000, [para([(f"{k}번 문단 가나", k % 2)]) for k in range(4)],
                         wrap="TOP_AND_BOTTOM", vert_offset=600)
    c["mix2_c2_text_box_table_paras"] = dict(pp=[{}], lead_sub=c2, body=text[:3] + [
        para([box_tbl, (KO * 3, 0), (EN, 0)])] + text[3:10] + [para([box_paras, (KO * 2, 0)])] + text[10:30])
    # Objects set from their paragraph with offsets that carry them past the body foot: the body's
    # last lines hold their anchors, so the objects move with them or stand at the foot.
    # Five fillers leave six lines of the page: the picture set down from
    # its paragraph reaches past the foot; four leave room for it and the
    # box after it crosses the foot.
    for fillers in (5, 4):
        c[f"mix2_para_offset_page_foot{fillers}"] = dict(pp=[{}], images=img, body=[para([(KO * 6, 0)])] * fillers + [
            para([picture(9000, 7000, inline=False, wrap="SQUARE", vert_offset=3000), (KO * 3, 0)]),
            para([text_box(12000, 6000, [para([("아래로 민 상자", 0)])], wrap="TOP_AND_BOTTOM", vert_offset=2000),
                  (KO * 2, 0)])] + [para([(KO * 4, 0)])] * 10)
    # A square object, text running beside it and below it, then a paragraph setting an object top and
    # bottom at its top, on a page and in two columns.
    for cname, subc in (("page", []), ("c2", c2)):
        c[f"mix2_{cname}_square_then_top_bottom"] = dict(pp=[{}], images=img, lead_sub=subc, body=text[:2] + [
            para([text_box(9000, 9000, [para([("상자", 0)])]), (KO * 3, 0)]), para([(KO * 3, 0)]),
            para([picture(9000, 6000, inline=False, wrap="TOP_AND_BOTTOM"), (KO, 0)]),
            para([picture(6000, 8000, inline=False), (KO * 2, 0)]),
            para([text_box(12000, 5000, [para([("위아래", 0)])], wrap="TOP_AND_BOTTOM"), (KO * 2, 0)])]
            + text[2:20])
    # Empty paragraphs on a background beside a square picture whose paragraph holds nothing else.
    c["mix2_empty_paras_square_background"] = dict(
        pp=[{}, dict(border=3, border_offset=200)], images=img, fills=[dict(line="SOLID", face="#EDF3FB")],
        body=[para([(KO * 2, 0)], 1), para([picture(7000, 6000, inline=False)], 1), para([("", 0)], 1),
              para([("", 0)], 1), para([("", 0)], 1), para([(KO * 4, 0)], 1), para([(KO * 3, 0)])] * 3)
    c["mix2_c2_para_offset_column_foot"] = dict(pp=[{}], images=img, lead_sub=c2, body=text[:18] + [
        para([picture(8000, 6000, inline=False, wrap="TOP_AND_BOTTOM", vert_offset=2500), (KO * 2, 0)])]
        + text[18:24] + [para([text_box(9000, 5000, [para([("상자", 0)])], wrap="SQUARE", vert_offset=4000),
                                (KO * 3, 0)])] + text[24:40])
    # Numbered and bulleted lists with a keep-with-next heading and widow control, over a column end
    # and a page end.
    list_pp = [{}, dict(heading=("NUMBER", 1, 0), widow=1), dict(heading=("BULLET", 1, 0), left=1000, widow=1),
               dict(align="CENTER", keep_next=1, prev=600, nxt=300), dict(heading=("NUMBER", 1, 1), keep_next=1)]
    items = []
    for k in range(6):
        items += [para([(f"목록 제목 {k}", 1)], 3)]
        items += [para([(f"번호 항목 {k}.{j} " + KO * (1 + j % 3), 0)], 1) for j in range(4)]
        items += [para([("딸린 항목 " + KO[:10], 0)], 4), para([(KO * 3, 0)], 2), para([(KO * 2, 0)], 2)]
    for cname, subc, lead in (("page", [], 10), ("c2", c2, 14)):
        c[f"mix2_{cname}_lists_keep_widow"] = dict(pp=list_pp, bullets=["●"], lead_sub=subc,
                                                    body=[para([(KO * 6, 0)])] * lead + items)
    # Column counts changing on one page: one column, then two, three with a line, one again.
    c["mix2_column_counts_one_page"] = dict(pp=[{}], images=img, body=text[:3] + [
        para([col_run(2), (KO * 2, 0)])] + text[3:9] + [para([col_run(3, True), (KO, 0)])] + text[9:18] + [
        para([col_run(1), (KO * 3, 0)])] + text[18:22] + [para([col_run(2), (KO * 2, 0)])] + text[22:40])
    c["mix2_column_counts_objects"] = dict(pp=[{}], images=img, body=text[:2] + [
        para([col_run(2), picture(7000, 5000, inline=False, wrap="SQUARE"), (KO * 3, 0)])] + text[2:8] + [
        para([col_run(1), (KO, 0)]), table_para(table(small, 2, 11000, 5400, inline=False))] + text[8:12] + [
        para([col_run(3), (KO * 2, 0)])] + text[12:30])
    # Landscape sections among portrait ones, each with a table and a picture.
    wide_rows = [[cell(r, k, [para([(f"{r}행 {k}열 " + KO[:6], 0)])], 13000, 2000) for k in range(5)]
                 for r in range(4)]
    land = dict(paper=(59528, 84188, "NARROWLY"), body=[para([(KO * 4, 0)])] * 3 + [
        table_para(table(wide_rows, 5, 65000, 8000, inline=False)), para([picture(12000, 8000), (KO * 2, 0)])]
        + [para([(KO * 6, 0)])] * 6)
    port = dict(body=[para([(KO * 6, 0)])] * 8 + [para([picture(9000, 7000, inline=False), (KO * 3, 0)])])
    c["mix2_landscape_portrait"] = dict(pp=[{}], images=img, body=[para([(KO * 6, 0)])] * 6,
                                        sections=[land, port, dict(land), dict(port, cols=2)])
    # Cells aligned top, middle and bottom beside merged cells holding pictures.
    rows = [[cell(0, 0, [para([("합친 칸 그림", 0)]), para([picture(6000, 4500)])], 14000, 12000, span=(3, 1),
                  valign="CENTER"),
             cell(0, 1, [para([("위", 0)])], 14000, 4000, valign="TOP"),
             cell(0, 2, [para([("두 줄 " * 6, 0)])], 14000, 4000, valign="BOTTOM")],
            [cell(1, 1, [para([("가운데", 0)])], 14000, 4000, valign="CENTER"),
             cell(1, 2, [para([picture(3000, 2500, item="image2", px=(6, 3))])], 14000, 4000, valign="BOTTOM")],
            [cell(2, 1, [para([("아래", 0)]), para([("둘째", 0)])], 28000, 4000, span=(1, 2), valign="BOTTOM")],
            [cell(3, 0, [para([("가로 합친 칸 그림 ", 0), picture(4000, 3000)])], 28000, 5000, span=(1, 2),
                  valign="CENTER"),
             cell(3, 2, [para([("끝", 0)])], 14000, 5000, valign="BOTTOM")]]
    c["mix2_table_valign_merged_pictures"] = dict(pp=[{}], images=img, body=[
        para([(KO, 0)]), table_para(table(rows, 3, 42000, 17000)), para([(KO * 2, 0)]),
        table_para(table(rows, 3, 42000, 17000, inline=False)), para([(KO * 2, 0)])])
    # Each line spacing kind in text boxes, with mixed sizes and an empty paragraph.
    for kind, value in (("PERCENT", 160), ("FIXED", 2000), ("BETWEEN_LINES", 500), ("AT_LEAST", 1800)):
        box = [para([("첫 문단 " + KO[:10], 0)], 1), para([("큰 글 ", 1), (KO[:6], 0)], 1), para([("", 0)], 1),
               para([(KO[:10], 0), (EN[:10], 1)], 1)]
        c[f"mix2_text_box_ls_{kind.lower()}"] = dict(pp=[{}, dict(ls_type=kind, ls_value=value)], body=[
            para([text_box(18000, 14000, box), (KO * 3, 0)]), para([(KO * 3, 0)]),
            para([text_box(18000, 14000, box, valign="CENTER", wrap="TOP_AND_BOTTOM"), (KO, 0)])]
            + [para([(KO * 4, 0)])] * 6)
    # Odd and even headers and footers holding tables and pictures.
    hrows = [[cell(0, 0, [para([("홀수 머리 표", 0)])], 30000, 1600), cell(0, 1, [para([picture(1200, 1200)])], 12000, 1600)]]
    frows = [[cell(0, 0, [para([("짝수 꼬리 ", 0)])], 21000, 1600),
              cell(0, 1, [para(['<hp:run charPrIDRef="0"><hp:t>쪽 </hp:t>' + page_num + '</hp:run>'])], 21000, 1600)]]
    hf = (head("header", [table_para(table(hrows, 2, 42000, 1600))], "ODD", 1)
          + head("header", [para([picture(2000, 1500, item="image2", px=(6, 3)), ("짝수 머리말 그림 옆", 0)])],
                 "EVEN", 2)
          + head("footer", [para([picture(3000, 2000, inline=False, align=("TOP", "RIGHT")), ("홀수 꼬리말", 0)])],
                 "ODD", 3)
          + head("footer", [table_para(table(frows, 2, 42000, 1600))], "EVEN", 4))
    c["mix2_headers_odd_even_objects"] = dict(pp=[{}], images=img, first_extra=hf,
                                              body=[para([(KO * 6, 0)])] * 50)
    # Tab leaders in cells: dotted, dashed and solid leaders to right, centre and decimal stops.
    trows = [[cell(r, 0, [para([(f"{r}장 제목\t{r * 7}", 0)], 1)], 26000, 1800),
              cell(r, 1, [para([(f"값\t{r}.25", 0)], 2)], 16000, 1800)] for r in range(8)]
    c["mix2_cell_tab_leaders"] = dict(pp=[{}, dict(tab=2), dict(tab=1)], tabs=[(22000, "RIGHT", "DOT")],
                                      tabs1=[(9000, "DECIMAL", "DASH")],
                                      body=[para([(KO, 0)]), table_para(table(trows, 2, 42000, 14400)),
                                            para([(KO, 0)])])
    # Bordered paragraphs with spacing before and after in two columns, over the column end.
    bpp = [{}, dict(border=3, border_offset=400, prev=800, nxt=800),
           dict(border=4, connect=1, border_offset=283, prev=400, nxt=400, left=500, right=500)]
    bbody = []
    for k in range(10):
        bbody += [para([(f"{k}. " + KO * 2, 0)]), para([(f"테두리 {k} " + KO * 3, 0)], 1),
                  para([(KO * 2, 0), (EN, 0)], 2), para([(KO[:20], 0)], 2)]
    c["mix2_c2_para_border_spacing"] = dict(pp=bpp, lead_sub=c2,
                                            fills=[dict(line="SOLID", face="#EDF3FB"), dict(line="SOLID")],
                                            body=bbody)
    # Empty paragraphs among objects: anchors alone in their paragraphs, empty lines between them.
    empty = para([("", 0)])
    c["mix2_empty_paras_objects"] = dict(pp=[{}], images=img, body=[
        para([(KO * 2, 0)]), empty, para([picture(9000, 6000, inline=False, wrap="TOP_AND_BOTTOM")]), empty,
        para([picture(6000, 4000, inline=False, wrap="SQUARE")]), empty, empty,
        para([(KO * 3, 0)]), table_para(table(small, 2, 11000, 5400, inline=False)), empty,
        para([text_box(10000, 5000, [para([("빈 줄 사이 상자", 0)])])]), empty, para([(KO * 4, 0)])]
        + [para([(KO * 4, 0)]), empty] * 6)
    return c



def complex3_cases():
    """Layouts of the kinds real forms and reports are made of: a form of nested tables with merged
    cells, cell borders and fixed row heights cut over pages; a report whose outline-numbered headings
    are kept with the table or picture after them at the page and column feet; footnotes in two columns
    beside a square picture; tables in text boxes; pictures with captions set from paragraphs in cells;
    first-line and hanging indents with leader tabs in columns; justified Hangul, Latin and figures with
    letter spacing and width ratios; a landscape section with headers between portrait ones; a page
    border around wrapped objects; master pages under a bordered body; objects set down from the page
    in several columns; a long table with a repeated header row and a caption."""
    c = {}
    img = {"image1": png(4, 4), "image2": png(6, 3, (30, 90, 200))}
    sub = ('<hp:subList id="" textDirection="HORIZONTAL" lineWrap="BREAK" vertAlign="TOP" linkListIDRef="0" '
           'linkListNextIDRef="0" textWidth="42520" textHeight="4252" hasTextRef="0" hasNumRef="0">')
    one_col = '<hp:colPr id="" type="NEWSPAPER" layout="LEFT" colCount="1" sameSz="1" sameGap="0"/>'
    page_num = ('<hp:ctrl><hp:autoNum num="1" numType="PAGE"><hp:autoNumFormat type="DIGIT" userChar="" '
                'prefixChar="" suffixChar="" supscript="0"/></hp:autoNum></hp:ctrl>')

    def cols(n, line=False):
        rule = '<hp:colLine type="SOLID" width="0.12 mm" color="#000000"/>' if line else ""
        tag = f'<hp:colPr id="" type="NEWSPAPER" layout="LEFT" colCount="{n}" sameSz="1" sameGap="1134"'
        return [(one_col, tag + (f'>{rule}</hp:colPr>' if rule else '/>'))]

    def head(kind, paras, pages="BOTH", ident=1):
        return (f'<hp:ctrl><hp:{kind} id="{ident}" applyPageType="{pages}">{sub}' + "".join(paras)
                + f'</hp:subList></hp:{kind}></hp:ctrl>')

    def para_head(level, fmt, text):
        return (f'<hh:paraHead start="1" level="{level}" align="LEFT" useInstWidth="1" autoIndent="1" '
                f'widthAdjust="0" textOffsetType="PERCENT" textOffset="50" numFormat="{fmt}" '
                f'charPrIDRef="4294967295" checkable="0">{text}</hh:paraHead>')
    outline = ('<hh:numbering id="1" start="0">' + para_head(1, "DIGIT", "^1.") + para_head(2, "DIGIT", "^1.^2.")
               + para_head(3, "HANGUL_SYLLABLE", "^3)") + '</hh:numbering>')
    text = [para([(f"{k}. " + KO * 2, 0), (EN, 1 if k % 4 == 3 else 0)]) for k in range(40)]
    # A form: a title row, label and value cells with borders on some sides only, merged label cells,
    # fixed row heights taller than their text, a nested table of items in a tall cell, all cut over
    # pages.
    fills = [dict(line="SOLID", face="#D9E1F2"), dict(line="SOLID", sides=("bottom", "top")),
             dict(line="DOUBLE_SLIM", width="0.5 mm"), dict(line="SOLID", sides=("left", "right"))]
    items = [[cell(r, k, [para([(f"{r}.{k} 품목" if k == 0 else f"{r * (k + 3)}", 0)])], 6000, 1600,
                   bf=4 if r == 0 else 2) for k in range(3)] for r in range(6)]
    inner = table(items, 3, 18000, 9600)
    rows = [[cell(0, 0, [para([("신 청 서", 1)])], 42000, 3000, span=(1, 4), bf=3, valign="CENTER")]]
    r = 1
    for blk in range(7):
        rows.append([cell(r, 0, [para([(f"{blk}구역", 0)])], 8000, 5000, span=(2, 1), bf=3, valign="CENTER"),
                     cell(r, 1, [para([("성명", 0)])], 8000, 2500, bf=4),
                     cell(r, 2, [para([(KO[:12], 0)])], 14000, 2500, bf=2),
                     cell(r, 3, [para([("날짜 2024.03.05", 0)])], 12000, 2500, bf=6)])
        rows.append([cell(r + 1, 1, [para([("주소", 0)])], 8000, 2500, bf=4),
                     cell(r + 1, 2, [para([(KO[:20] + " 12-3", 0)])], 26000, 2500, span=(1, 2), bf=5)])
        r += 2
        if blk % 3 == 1:
            rows.append([cell(r, 0, [para([("세부 목록", 0)])], 8000, 14000, bf=3, valign="CENTER"),
                         cell(r, 1, [para([("아래 표에 적는다", 0)]), table_para(inner),
                                     para([("합계 " + KO[:8], 0)])], 34000, 14000, span=(1, 3))])
            r += 1
    c["mix3_form_nested_merged_fixed"] = dict(pp=[{}], fills=fills, body=[para([(KO * 2, 0)]), table_para(
        table(rows, 4, 42000, sum(3000 for _ in range(1)) + 5000 * 7 + 14000 * 2, inline=False)),
        para([(KO * 3, 0)])] + text[:6])
    # A report: outline headings kept with the next paragraph, each before a table or a picture, the
    # heading falling at the page or column foot; pictures with captions after a heading.
    small = [[cell(r, k, [para([(f"{r}행 {k}열", 0)])], 6000, 1800) for k in range(3)] for r in range(4)]
    hpp = [{}, dict(heading=("OUTLINE", 0, 0), keep_next=1, prev=800, nxt=400),
           dict(heading=("OUTLINE", 0, 1), keep_next=1, left=1000, prev=400, nxt=200),
           dict(heading=("OUTLINE", 0, 2), keep_next=1, left=2000)]
    for cname, subc, fill in (("page", [], 17), ("c2", cols(2), 13)):
        body = [para([(KO * 6, 0)])] * fill
        for k in range(5):
            body += [para([(f"장 제목 {k}", 1)], 1), para([(f"절 제목 {k}", 0)], 2)]
            if k % 2 == 0:
                body += [table_para(table(small, 3, 18000, 7200, caption=caption(
                    "TOP", [caption_para("표", "TABLE", k // 2 + 1)], last=18000)))]
            else:
                body += [para([(f"항 제목 {k}", 0)], 3),
                         para([picture(14000, 9000, caption=caption(
                             "BOTTOM", [caption_para("그림", "PICTURE", k // 2 + 1)], last=14000))])]
            body += [para([(KO * 5, 0)])] * (9 + k)
        c[f"mix3_{cname}_outline_keep_objects"] = dict(pp=hpp, numberings=[outline], images=img, lead_sub=subc,
                                                      body=body)
    # Footnotes in two columns beside a square picture, the notes' column reaching the picture's foot.
    fn = lambda k: note("foot", k, [para([(f"각주 {k} " + KO[:18 + 4 * (k % 3)], 0)])])
    body = text[:3] + [para([picture(9000, 12000, inline=False), (KO * 2, 0), fn(1), (KO * 2, 0), fn(2),
                             (EN, 0)])]
    for k in range(3, 12):
        body += [para([(KO * 2, 0), fn(k), (EN, 0)]), text[k]]
        if k == 6:
            body += [para([picture(8000, 8000, inline=False, horz_offset=3000, vert_offset=1000), (KO, 0),
                           fn(40), (KO * 3, 0)])]
    c["mix3_c2_footnotes_square_picture"] = dict(pp=[{}], images=img, lead_sub=cols(2), body=body + text[12:30])
    # Tables in text boxes: a box beside the text holding a table with merged cells, a box set above
    # and below holding two tables, a box in the line holding a table, one near the page foot.
    merged = [[cell(0, 0, [para([("합친 칸", 0)])], 6000, 3600, span=(2, 1), valign="CENTER"),
               cell(0, 1, [para([("가", 0)])], 6000, 1800)],
              [cell(1, 1, [para([("나", 0)])], 6000, 1800)],
              [cell(2, 0, [para([("가로로 합친 칸", 0)])], 12000, 1800, span=(1, 2))]]
    tb = lambda: table_para(table(merged, 2, 12000, 5400))
    c["mix3_text_box_tables"] = dict(pp=[{}], body=text[:2] + [
        para([text_box(14000, 11000, [para([("상자 속 표", 1)]), tb()]), (KO * 4, 0)]), text[2], text[3],
        para([text_box(30000, 14000, [tb(), para([("두 표 사이 " + KO[:10], 0)]), tb()], wrap="TOP_AND_BOTTOM"),
              (KO * 2, 0)]),
        para([(KO, 0), text_box(14000, 7000, [tb()], inline=True), (KO * 2, 0)])] + text[4:16] + [
        para([text_box(14000, 9000, [tb(), para([("끝", 0)])], wrap="TOP_AND_BOTTOM"), (KO * 2, 0)])]
        + text[16:26])
    # Pictures with captions set from paragraphs inside cells, numbered in reading order: in the line
    # above text, floating alone in their paragraphs (as forms hold them) beside the text and above it,
    # and one captioned on its right; the first row stored a little short of what the floating picture,
    # its caption and the text below them take, so that the rows must grow to hold them.
    pc = lambda side, n, w, cw=5000: caption(side, [caption_para("그림", "PICTURE", n)], width=cw, last=w)

    def prow(n):
        return [[cell(0, 0, [para([picture(9000, 6000, caption=pc("BOTTOM", n, 9000))]),
                             para([("칸 글 " + KO[:8], 0)])], 14000, 16000),
                 cell(0, 1, [para([picture(6000, 5000, inline=False, caption=pc("BOTTOM", n + 1, 6000))]),
                             para([(KO[:30] + " " + EN[:20], 0)])], 14000, 16000),
                 cell(0, 2, [para([(KO[:6], 0)]), para([picture(8000, 5000, inline=False, wrap="TOP_AND_BOTTOM",
                                                                caption=pc("TOP", n + 2, 8000))]),
                             para([(KO[:20], 0)])], 14000, 16000)],
                [cell(1, 0, [para([picture(12000, 4000, item="image2", px=(6, 3),
                                           caption=pc("RIGHT", n + 3, 9000, 9000))])], 28000, 6000, span=(1, 2)),
                 cell(1, 2, [para([("옆 칸", 0)])], 14000, 6000)]]
    c["mix3_cell_picture_captions"] = dict(pp=[{}], images=img, body=[
        para([(KO * 2, 0)]), table_para(table(prow(1), 3, 42000, 22000)), para([(KO * 2, 0)]),
        table_para(table(prow(5), 3, 42000, 22000, inline=False)), para([(KO * 3, 0)])] + text[:10])
    # First-line and hanging indents, and right tabs with leaders, in two and three columns.
    ipp = [{}, dict(indent=2000), dict(left=3000, indent=-3000, tab=2), dict(left=1500, right=1500, indent=1000),
           dict(tab=1, indent=-1500, left=1500)]
    for cname, subc, stop in (("c2", cols(2), 18000), ("c3line", cols(3, True), 11000)):
        body = []
        for k in range(12):
            body += [para([(f"{k}. 들여쓰기 " + KO * 2, 0)], 1),
                     para([(f"{k})\t내어쓰기 " + KO * 2, 0), (EN[:20], 0)], 2),
                     para([(f"제{k}장 " + KO[:8] + "\t" + f"{k * 3 + 1}", 0)], 4),
                     para([(KO * 2, 0)], 3)]
        c[f"mix3_{cname}_indents_tab_leaders"] = dict(
            pp=ipp, lead_sub=subc, tabs=[(3000, "LEFT", "NONE")], tabs1=[(stop, "RIGHT", "DOT")], body=body)
    # Justified Hangul, Latin and figures with letter spacing and width ratios, one column and two.
    cs = [dict(height=1000), dict(height=1000, ratio=80, spacing=-10), dict(height=1000, ratio=120, spacing=10),
          dict(height=1100, spacing=-15), dict(height=900, ratio=90, spacing=20)]
    words = ["2024년 3월 5일", "총 12,345원", "ISO 9001:2015", "제3조 제2항", "약 3.5%", "A4 용지 10매"]
    for cname, subc in (("page", []), ("c2", cols(2))):
        body = []
        for k in range(14):
            body.append(para([(KO[:20] + " ", k % 5), (words[k % 6] + " ", (k + 1) % 5), (EN[:25], (k + 2) % 5),
                              (words[(k + 3) % 6] + " " + KO[:30], (k + 3) % 5), (EN, k % 5),
                              (KO[:25] + words[(k + 1) % 6], (k + 4) % 5)]))
        c[f"mix3_{cname}_justify_spacing_ratio"] = dict(pp=[{}, dict(align="DISTRIBUTE")], cs=cs, lead_sub=subc,
                                                        body=body)
    # A landscape section with its own headers and footers between portrait ones.
    pfoot = head("footer", [para(['<hp:run charPrIDRef="0"><hp:t>- </hp:t>' + page_num + '<hp:t> -</hp:t></hp:run>'])],
                 ident=2)
    hdr = head("header", [para([("세로 쪽 머리말 " + KO[:10], 0)])]) + pfoot
    lhdr = head("header", [para([("가로 쪽 머리말 " + KO[:30], 0)])], ident=3) + head(
        "footer", [para([("가로 쪽 꼬리말 ", 0), '<hp:run charPrIDRef="0">' + page_num + '</hp:run>'])], ident=4)
    wide = [[cell(r, k, [para([(f"{r}행 {k}열 " + KO[:6], 0)])], 11000, 2000) for k in range(6)] for r in range(8)]
    land = dict(paper=(59528, 84188, "NARROWLY"), first_extra=lhdr, body=[para([(KO * 4, 0)])] * 3 + [
        table_para(table(wide, 6, 66000, 16000)), para([picture(20000, 9000, inline=False), (KO * 3, 0)])]
        + [para([(KO * 8, 0)])] * 10)
    c["mix3_landscape_between_headers"] = dict(pp=[{}], images=img, first_extra=hdr,
                                               body=[para([(KO * 6, 0)])] * 24,
                                               sections=[land, dict(first_extra=hdr,
                                                                    body=[para([(KO * 6, 0)])] * 24)])
    # A page border drawn around the body or the paper, objects wrapped square and above and below it,
    # one object set from the paper reaching into the border's margin.
    for where in ("CONTENT", "PAPER"):
        c[f"mix3_page_border_{where.lower()}_wrap"] = dict(
            pp=[{}], images=img, fills=[dict(line="SOLID", width="0.4 mm", color="#1F4E79")],
            lead_sub=[('<hp:pageBorderFill type="BOTH" borderFillIDRef="1" textBorder="PAPER"',
                       f'<hp:pageBorderFill type="BOTH" borderFillIDRef="3" textBorder="{where}"')],
            body=text[:3] + [para([picture(12000, 9000, inline=False), (KO * 3, 0)])] + text[3:8] + [
                para([picture(16000, 6000, inline=False, wrap="TOP_AND_BOTTOM", horz_offset=10000), (KO, 0)]),
                para([text_box(10000, 8000, [para([("종이 기준 상자", 0)])], rel=("PAPER", "PAPER"),
                               vert_offset=40000, horz_offset=46000), (KO * 2, 0)])] + text[8:36])
    # Objects set down from the page in two and three columns, square and above and below, in the
    # first column, the last, and across the gap.
    for cname, subc in (("c2", cols(2)), ("c3line", cols(3, True))):
        body = text[:3] + [
            para([picture(10000, 8000, inline=False, rel=("PAGE", "PAGE"), vert_offset=20000, horz_offset=2000),
                  (KO * 2, 0)]),
            para([text_box(12000, 6000, [para([("쪽 기준 위아래", 0)])], wrap="TOP_AND_BOTTOM", rel=("PAGE", "PAGE"),
                           vert_offset=45000, horz_offset=15000), (KO, 0)])] + text[3:10] + [
            para([picture(9000, 7000, inline=False, rel=("PAGE", "PAGE"), align=("BOTTOM", "RIGHT")), (KO, 0)]),
            para([picture(7000, 6000, inline=False, wrap="TOP_AND_BOTTOM", rel=("PAGE", "COLUMN"),
                          vert_offset=60000), (KO * 2, 0)])] + text[10:40] + text[:10]
        c[f"mix3_{cname}_page_offset_objects"] = dict(pp=[{}], images=img, lead_sub=subc, body=body)
    # Master pages under the body: one for every page with a line of text, a square picture and a
    # box set from the paper, one for even pages over it; the body wraps a picture of its own beside a
    # page border.
    master = [para([("바탕쪽 글 " + KO[:20], 0)]),
               para([picture(10000, 8000, inline=False, wrap="BEHIND_TEXT", rel=("PAPER", "PAPER"),
                             vert_offset=60000, horz_offset=40000)]),
               para([text_box(12000, 3000, [para([("바탕쪽 상자", 0)])], wrap="IN_FRONT_OF_TEXT",
                              rel=("PAPER", "PAPER"), vert_offset=78000, horz_offset=8504)])]
    c["mix3_master_pages_border_wrap"] = dict(
        pp=[{}], images=img, fills=[dict(line="SOLID", width="0.4 mm", color="#1F4E79")],
        master_pages=[("BOTH", master), ("EVEN", [para([("짝수 바탕쪽", 1)])])],
        lead_sub=[('<hp:pageBorderFill type="BOTH" borderFillIDRef="1" textBorder="PAPER"',
                   '<hp:pageBorderFill type="BOTH" borderFillIDRef="3" textBorder="CONTENT"')],
        body=text[:4] + [para([picture(12000, 9000, inline=False), (KO * 3, 0)])] + text[4:30])
    # A long table with a repeated header row of two lines and a caption above, then one below, cut
    # over pages.
    for kind, inline, side in (("top", False, "TOP"), ("bottom", False, "BOTTOM")):
        hrow = [cell(0, k, [para([(t, 1)]), para([("(단위)", 0)])], 10500, 3000, header=True, bf=3)
                for k, t in enumerate(("번호", "항목", "금액", "비고"))]
        lrows = [hrow] + [[cell(r, k, [para([(f"{r}", 0)] if k == 0 else [(KO[:4 + (r * k) % 17], 0)])], 10500, 1800)
                           for k in range(4)] for r in range(1, 70)]
        cap = caption(side, [caption_para("표", "TABLE", 1)], last=42000)
        c[f"mix3_long_table_header_caption_{kind}"] = dict(
            pp=[{}], fills=[dict(line="SOLID", face="#D9E1F2")], body=text[:4] + [
                table_para(table(lrows, 4, 42000, 3000 + 69 * 1800, inline=inline, caption=cap)),
                para([(KO * 2, 0)])] + text[4:10])
    return c


def complex4_cases():
    """Text boxes holding several paragraphs, a table and a picture, in columns and near the page foot,
    aligned down their height with wide inner margins; numbered and bulleted lists of several levels,
    restarted and continued over columns and pages and inside cells and text boxes; outline headings in
    two sections; fields in headers, footers and the body; hidden comments; odd and even headers with page
    numbers set at several places; tab stops with leaders in cells; bordered and shaded characters of
    mixed scripts over line breaks; long words and addresses without spaces in narrow cells; soft line
    breaks and page breaks inside lists."""
    c = {}
    img = {"image1": png(4, 4), "image2": png(6, 3, (30, 90, 200))}
    sub = ('<hp:subList id="" textDirection="HORIZONTAL" lineWrap="BREAK" vertAlign="TOP" linkListIDRef="0" '
           'linkListNextIDRef="0" textWidth="42520" textHeight="4252" hasTextRef="0" hasNumRef="0">')
    one_col = '<hp:colPr id="" type="NEWSPAPER" layout="LEFT" colCount="1" sameSz="1" sameGap="0"/>'

    def cols(n):
        return [(one_col, f'<hp:colPr id="" type="NEWSPAPER" layout="LEFT" colCount="{n}" sameSz="1" sameGap="1134"/>')]

    def head(kind, paras, pages="BOTH", ident=1):
        return (f'<hp:ctrl><hp:{kind} id="{ident}" applyPageType="{pages}">{sub}' + "".join(paras)
                + f'</hp:subList></hp:{kind}></hp:ctrl>')

    def auto(kind, fmt="DIGIT"):
        return (f'<hp:ctrl><hp:autoNum num="1" numType="{kind}"><hp:autoNumFormat type="{fmt}" userChar="" '
                'prefixChar="" suffixChar="" supscript="0"/></hp:autoNum></hp:ctrl>')

    def para_head(level, fmt, text, start=1):
        return (f'<hh:paraHead start="{start}" level="{level}" align="LEFT" useInstWidth="1" autoIndent="1" '
                f'widthAdjust="0" textOffsetType="PERCENT" textOffset="50" numFormat="{fmt}" '
                f'charPrIDRef="4294967295" checkable="0">{text}</hh:paraHead>')

    def numbering(i, heads, start=0):
        return f'<hh:numbering id="{i}" start="{start}">' + "".join(heads) + '</hh:numbering>'
    outline = numbering(1, [para_head(1, "DIGIT", "^1."), para_head(2, "DIGIT", "^1.^2."),
                            para_head(3, "HANGUL_SYLLABLE", "^3)")])
    plain = [para_head(1, "DIGIT", "^1."), para_head(2, "LATIN_SMALL", "^2)"), para_head(3, "CIRCLED_DIGIT", "^3")]
    lists = [outline, numbering(2, plain), numbering(3, plain)]
    text = [para([(f"{k}. " + KO * 2, 0), (EN, 1 if k % 4 == 3 else 0)]) for k in range(40)]
    small = [[cell(r, k, [para([(f"{r}행{k}열", 0)])], 5000, 1600) for k in range(2)] for r in range(3)]
    box_body = lambda: [para([("상자 첫 문단 " + KO[:24], 0)]), para([(EN[:30], 0)]),
                        table_para(table(small, 2, 10000, 4800)), para([picture(6000, 4000)]),
                        para([("상자 끝 문단 " + KO[:12], 0)])]
    # Text boxes of several paragraphs, a table and a picture, top, centre and bottom aligned, with wide
    # inner margins, beside the text, above and below it, one near the page foot, in one column and two.
    for cname, subc, w in (("page", [], 16000), ("c2", cols(2), 12000)):
        body = text[:2]
        for k, va in enumerate(("TOP", "CENTER", "BOTTOM")):
            body += [para([text_box(w, 26000, box_body(), valign=va, margin=(1134, 850, 1417, 567),
                                    wrap="SQUARE" if k != 1 else "TOP_AND_BOTTOM"), (KO * 3, 0)])] + text[2 + 4 * k:6 + 4 * k]
        body += text[14:24] + [para([text_box(w, 20000, box_body(), valign="BOTTOM"), (KO * 2, 0)])] + text[24:34]
        c[f"mix4_{cname}_text_boxes_content_valign"] = dict(pp=[{}], images=img, lead_sub=subc, body=body)
    # Lists of three levels over columns and pages: one numbering, a second of the same look restarting the
    # count, the first continuing after plain paragraphs, bullets between them; soft line breaks in items.
    lpp = [{}, dict(heading=("NUMBER", 2, 0)), dict(heading=("NUMBER", 2, 1), left=1500),
           dict(heading=("NUMBER", 2, 2), left=3000), dict(heading=("NUMBER", 3, 0)),
           dict(heading=("BULLET", 1, 0), left=1000), dict(heading=("BULLET", 2, 0), left=2500)]
    soft = '<hp:run charPrIDRef="0"><hp:t>줄 안에서<hp:lineBreak/>바꾼 줄 ' + KO[:20] + '</hp:t></hp:run>'
    for cname, subc in (("page", []), ("c2", cols(2))):
        body = [para([(KO * 2, 0)])]
        for k in range(18):
            body += [para([(f"첫 항목 {k} " + KO[:16 + k % 3 * 10], 0)], 1),
                     para([(f"둘째 수준 {k} " + KO[:18], 0)], 2)]
            if k % 3 == 0:
                body += [para([soft], 3), para([("글머리 " + KO[:20], 0)], 5), para([("작은 글머리 " + KO[:10], 0)], 6)]
            if k == 6:
                body += [para([("새로 세는 목록 " + KO[:10], 0)], 4) for _ in range(3)] + [para([(KO * 2, 0)])]
            if k == 11:
                body += [para([("쪽 나눔 뒤 항목 " + KO[:10], 0)], 1, page_break=True)]
        c[f"mix4_{cname}_lists_restart_continue"] = dict(pp=lpp, numberings=lists, bullets=["●", "-"],
                                                         lead_sub=subc, body=body)
    # Lists inside cells and text boxes, the table cut over a page.
    lcell = lambda r: [para([(f"칸 목록 {r}.{j} " + KO[:10], 0)], 1 + j % 2) for j in range(3)] + [
        para([("글머리 칸 " + KO[:6], 0)], 5)]
    rows = [[cell(r, 0, lcell(r), 21000, 6000), cell(r, 1, [para([(KO[:30], 0)]), para([soft], 2)], 21000, 6000)]
            for r in range(12)]
    c["mix4_lists_in_cells_and_boxes"] = dict(pp=lpp, numberings=lists, bullets=["●", "-"], body=[
        para([(KO * 2, 0)]), para([text_box(20000, 14000, [para([(f"상자 목록 {j} " + KO[:8], 0)], 1 + j % 3)
                                                           for j in range(6)]), (KO * 4, 0)])] + text[:6] + [
        table_para(table(rows, 2, 42000, 72000, inline=False)), para([("목록 이어서", 0)], 1)] + text[6:10])
    # Outline headings in two sections: the count goes on into the second.
    hpp = [{}, dict(heading=("OUTLINE", 0, 0), keep_next=1, prev=600), dict(heading=("OUTLINE", 0, 1), left=1000),
           dict(heading=("OUTLINE", 0, 2), left=2000)]
    sec_body = lambda n: [para([(KO * 2, 0)])] + [x for k in range(n) for x in (
        para([(f"장 {k} " + KO[:10], 1)], 1), para([(f"절 {k} " + KO[:10], 0)], 2), para([(f"항 {k}", 0)], 3),
        para([(KO * 5, 0)]), para([(f"절 {k}-2 " + KO[:8], 0)], 2), para([(KO * 4, 0)]))]
    c["mix4_outline_two_sections"] = dict(pp=hpp, numberings=[outline], body=sec_body(5),
                                          sections=[dict(body=sec_body(4))])
    # Fields in the header, the footer and the body: page number, total pages, date, file name, click-here.
    fdate = field_run(501, "DATE", ":1년 2월 3일", "2024년 3월 5일",
                      params=[("DateNation", "KOR"), ("DateFormat", "YYYY년 M월 D일")], prop=8)
    fname = field_run(502, "PATH", "$F", "보고서.hwpx")
    click = lambda n, g: field_run(n, "CLICK_HERE", f"Clickhere:set:{30 + len(g)}:Direction:wstring:{len(g)}:{g} "
                                   "HelpState:wstring:0:  ", g, params=[("Direction", g)], editable=1, prop=9)
    hdr = head("header", [para([fname, ("  ", 0), fdate], 1)])
    ftr = head("footer", [para(['<hp:run charPrIDRef="0"><hp:t>- </hp:t>' + auto("PAGE") + '<hp:t> / </hp:t>'
                                + auto("TOTAL_PAGE") + '<hp:t> -</hp:t></hp:run>'], 2)], ident=2)
    c["mix4_fields_heads_body"] = dict(pp=[{}, dict(align="RIGHT"), dict(align="CENTER")], first_extra=hdr + ftr,
                                       body=[para([(f"{k}. " + KO[:20], 0), click(510 + k, f"{k}번 이곳에 적으십시오"),
                                                   (" 쪽 ", 0), '<hp:run charPrIDRef="0">' + auto("PAGE") + '</hp:run>',
                                                   (" 파일 ", 0), field_run(530 + k, "PATH", "$F", "보고서.hwpx"),
                                                   (" " + KO, 0)]) for k in range(24)])
    # Hidden comments beside the text in two columns and in cells.
    hidden = lambda t: ('<hp:run charPrIDRef="0"><hp:ctrl><hp:hiddenComment>' + sub.replace(
        'textWidth="42520"', 'textWidth="0"') + para([(t, 0)]) + '</hp:subList></hp:hiddenComment></hp:ctrl><hp:t/></hp:run>')
    hrows = [[cell(r, k, [para([(KO[:12], 0), hidden(f"칸 설명 {r}{k}"), (KO[:8], 0)])], 10000, 2000)
              for k in range(2)] for r in range(4)]
    c["mix4_c2_hidden_comments_cells"] = dict(pp=[{}], lead_sub=cols(2), body=[
        para([(KO * 2, 0), hidden(f"숨은 설명 {k} " + KO[:10]), (KO, 0), (EN, 0)]) for k in range(16)]
        + [table_para(table(hrows, 2, 20000, 8000))] + text[:8])
    # Odd and even headers and footers, page numbers at several places in three sections.
    oe = (head("header", [para([("홀수 쪽 머리말 " + KO[:10], 0)], 1)], "ODD", 1)
          + head("header", [para([("짝수 쪽 머리말 " + KO[:10], 0)])], "EVEN", 2)
          + head("footer", [para([("홀수 꼬리말 ", 0), '<hp:run charPrIDRef="0">' + auto("PAGE") + '</hp:run>'], 1)],
                 "ODD", 3)
          + head("footer", [para(['<hp:run charPrIDRef="0">' + auto("PAGE") + '</hp:run>', (" 짝수 꼬리말", 0)])],
                 "EVEN", 4))
    pn = lambda pos: f'<hp:ctrl><hp:pageNum pos="{pos}" formatType="DIGIT" sideChar="-"/></hp:ctrl>'
    c["mix4_odd_even_heads_page_num_pos"] = dict(
        pp=[{}, dict(align="RIGHT")], first_extra=oe, body=[para([(KO * 6, 0)])] * 30,
        sections=[dict(first_extra=pn("TOP_RIGHT"), body=[para([(KO * 6, 0)])] * 30),
                  dict(first_extra=pn("OUTSIDE_BOTTOM"), body=[para([(KO * 6, 0)])] * 30)])
    # Right, centre and decimal tab stops with leaders in cells.
    trows = [[cell(r, 0, [para([(f"항목 {r}\t{r * 12}.5\t끝{r}", 0)], 1), para([(f"가운데\t{r}\t{r * 3}쪽", 0)], 1)],
                   26000, 3000),
              cell(r, 1, [para([(f"\t{r * 1234}.75", 0)], 2)], 16000, 3000)] for r in range(6)]
    c["mix4_cell_tab_leaders"] = dict(
        pp=[{}, dict(tab=2), dict(tab=1)], tabs=[(8000, "CENTER", "DASH"), (16000, "DECIMAL", "DOT"),
                                                 (24900, "RIGHT", "DOT")],
        tabs1=[(14000, "DECIMAL", "SOLID")], body=[para([(KO, 0)]), table_para(table(trows, 2, 42000, 18000))]
        + text[:4])
    # Bordered and shaded characters of Hangul, Latin, figures and Hanja over line breaks.
    cs = [dict(height=1000), dict(height=1000, bf=3), dict(height=1000, shade="#FFFF00"),
          dict(height=1200, bf=3, shade="#D9E1F2"), dict(height=900, bf=4, shade="#E2EFDA")]
    c["mix4_char_border_shade_breaks"] = dict(
        pp=[{}, dict(align="LEFT")], cs=cs, fills=[dict(line="SOLID"), dict(line="DASH", width="0.25 mm")],
        body=[para([(KO[:20], 0), (KO[:30] + " ABC 123 漢字 " + EN, 1 + k % 4), (KO, 0),
                    ("테두리 " + EN[:20] + " 大韓民國 " + KO[:40], 1 + (k + 1) % 4), (EN, 0)], k % 2)
              for k in range(10)])
    # Long words and addresses without spaces in narrow cells.
    url = "https://www.example.co.kr/board/view.do?id=20240305&category=notice&page=12"
    word = "가나다라마바사아자차카타파하" * 3
    nrows = [[cell(r, k, [para([((url, word, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789")[k] + (" 끝" if r else ""), 0)])],
                   (5000, 6000, 4000)[k], 1500) for k in range(3)] + [cell(r, 3, [para([(KO[:40], 0)])], 27000, 1500)]
             for r in range(3)]
    c["mix4_long_words_narrow_cells"] = dict(pp=[{}], body=[para([(KO, 0)]), table_para(table(nrows, 4, 42000, 4500)),
                                                            para([(url * 2, 0)]), para([(word * 3, 0)])] + text[:3])
    # Page breaks and soft breaks in a numbered list in two columns, with a box holding a list at the foot.
    body = [para([(KO, 0)])]
    for k in range(14):
        body += [para([soft, (KO[:10], 0)], 1, page_break=(k in (4, 9))), para([(KO * 2, 0)], 2)]
    body += text[:14] + [para([text_box(18000, 9000, [para([(f"끝 상자 {j}", 0)], 1) for j in range(4)],
                                        valign="CENTER", margin=(850, 850, 850, 850)), (KO * 2, 0)])] + text[14:20]
    c["mix4_c2_list_page_soft_breaks"] = dict(pp=lpp, numberings=lists, bullets=["●", "-"], lead_sub=cols(2), body=body)
    return c


def section_xml(sec_open, lead, sec):
    """One section: the template's section properties with this case's page and columns, then the body."""
    l = lead
    if "page" in sec:
        pg = sec["page"]
        l = re.sub(r'left="\d+" right="\d+" top="\d+" bottom="\d+"/></hp:pagePr>',
                   f'left="{pg["left"]}" right="{pg["right"]}" top="{pg["top"]}" bottom="{pg["bottom"]}"/></hp:pagePr>', l)
    if "paper" in sec:
        w, ht, orient = sec["paper"]
        l = re.sub(r'<hp:pagePr landscape="\w+" width="\d+" height="\d+"',
                   f'<hp:pagePr landscape="{orient}" width="{w}" height="{ht}"', l)
    if "cols" in sec:
        l = l.replace('colCount="1"', f'colCount="{sec["cols"]}"').replace('sameGap="0"', 'sameGap="1134"')
    for old, new in sec.get("lead_sub", []):
        assert old in l, old
        l = l.replace(old, new, 1)
    body = sec["body"]
    # The section definition goes in the first paragraph's first run.
    fp = re.match(r'(<hp:p [^>]*>)(.*)</hp:p>$', body[0], flags=re.S)
    first_tag, first_inner = fp.group(1), fp.group(2)
    lead_runs = l[l.find(">") + 1:]  # the run holding secPr and colPr (open)
    merged = first_tag + lead_runs + sec.get("first_extra", "") + "</hp:run>" + first_inner + "</hp:p>"
    return sec_open + merged + "".join(body[1:]) + "</hs:sec>"


INSTALLED_FACES = {"함초롬돋움": "NanumGothic", "함초롬바탕": "NanumMyeongjo"}


def build(template, out_dir, installed_faces=False, complex_layouts=True):
    with zipfile.ZipFile(template) as z:
        files = {n: z.read(n) for n in z.namelist()}
        infos = {n: z.getinfo(n) for n in z.namelist()}
    header = files["Contents/header.xml"].decode()
    section = files["Contents/section0.xml"].decode()
    # The first paragraph's section definition and column control, without
    # the template's text.
    first_run_end = section.find("</hp:ctrl>") + len("</hp:ctrl>")
    p_start = section.find("<hp:p ")
    sec_open = section[:p_start]
    lead = section[p_start:first_run_end]
    lead = re.sub(r'paraPrIDRef="\d+"', 'paraPrIDRef="0"', lead, count=1)
    lead = re.sub(r'charPrIDRef="\d+"', 'charPrIDRef="0"', lead, count=1)
    os.makedirs(out_dir, exist_ok=True)
    for name, case in cases(complex_layouts).items():
        h = header
        pps = case["pp"]
        css = case.get("cs", [dict(height=1000), dict(height=1600)])
        h = re.sub(r"<hh:charProperties .*?</hh:charProperties>",
                   f'<hh:charProperties itemCnt="{len(css)}">' + "".join(char_pr(i, **c) for i, c in enumerate(css))
                   + '</hh:charProperties>', h,
                   flags=re.S)
        h = re.sub(r"<hh:paraProperties .*?</hh:paraProperties>",
                   f'<hh:paraProperties itemCnt="{len(pps)}">' + "".join(para_pr(i, **p) for i, p in enumerate(pps))
                   + "</hh:paraProperties>", h, flags=re.S)
        fills = case.get("fills", [])
        h = re.sub(r"<hh:borderFills .*?</hh:borderFills>",
                   f'<hh:borderFills itemCnt="{2 + len(fills)}">{border_fill(1)}{border_fill(2, "SOLID")}'
                   + "".join(fill_border(3 + k, **f) for k, f in enumerate(fills)) + '</hh:borderFills>', h,
                   flags=re.S)
        tabs = [tab_pr(0, []), tab_pr(1, case.get("tabs1", [])), tab_pr(2, case.get("tabs", []))]
        h = re.sub(r"<hh:tabProperties .*?</hh:tabProperties>",
                   f'<hh:tabProperties itemCnt="3">{"".join(tabs)}</hh:tabProperties>', h, flags=re.S)
        h = re.sub(r"<hh:styles .*?</hh:styles>",
                   '<hh:styles itemCnt="1"><hh:style id="0" type="PARA" name="바탕글" engName="Normal" '
                   'paraPrIDRef="0" charPrIDRef="0" nextStyleIDRef="0" langID="1042" lockForm="0"/></hh:styles>',
                   h, flags=re.S)
        if case.get("numberings"):
            h = re.sub(r"<hh:numberings .*?</hh:numberings>",
                       f'<hh:numberings itemCnt="{len(case["numberings"])}">' + "".join(case["numberings"])
                       + "</hh:numberings>", h, flags=re.S)
        if case.get("bullets"):
            h = h.replace("</hh:numberings>", f'</hh:numberings><hh:bullets itemCnt="{len(case["bullets"])}">'
                          + "".join(bullet(i + 1, ch) for i, ch in enumerate(case["bullets"])) + "</hh:bullets>")
        if case.get("sections"):
            h = re.sub(r'secCnt="\d+"', f'secCnt="{1 + len(case["sections"])}"', h, count=1)
        secs = [section_xml(sec_open, lead, case)] + [section_xml(sec_open, lead, x) for x in case.get("sections", [])]
        images = case.get("images", {})
        hpf = files["Contents/content.hpf"].decode()
        items = "".join(f'<opf:item id="{n}" href="BinData/{n}.png" media-type="image/png" isEmbeded="1"/>'
                        for n in images)
        items += "".join(f'<opf:item id="section{k}" href="Contents/section{k}.xml" media-type="application/xml"/>'
                         for k in range(1, len(secs)))
        hpf = hpf.replace("</opf:manifest>", items + "</opf:manifest>")
        hpf = hpf.replace("</opf:spine>", "".join(f'<opf:itemref idref="section{k}" linear="yes"/>'
                                                  for k in range(1, len(secs))) + "</opf:spine>")
        # Master pages of the first section, each a part of its own that the
        # section names.
        masters = {}
        for k, (kind, paras) in enumerate(case.get("master_pages", [])):
            root_ns = " ".join(re.findall(r'xmlns:\w+="[^"]*"', sec_open))
            masters[f"Contents/masterpage{k}.xml"] = (
                f'<?xml version="1.0" encoding="UTF-8" standalone="yes" ?><masterPage {root_ns} '
                f'id="masterpage{k}" type="{kind}" pageNumber="0" pageDuplicate="0" pageFront="0">'
                '<hp:subList id="" textDirection="HORIZONTAL" lineWrap="BREAK" vertAlign="TOP" linkListIDRef="0" '
                'linkListNextIDRef="0" textWidth="42520" textHeight="65764" hasTextRef="0" hasNumRef="0">'
                + "".join(paras) + '</hp:subList></masterPage>')
            hpf = hpf.replace("</opf:manifest>", f'<opf:item id="masterpage{k}" href="Contents/masterpage{k}.xml" '
                              'media-type="application/xml"/></opf:manifest>')
        if masters:
            refs = "".join(f'<hp:masterPage idRef="masterpage{k}"/>' for k in range(len(masters)))
            secs[0] = secs[0].replace('masterPageCnt="0"', f'masterPageCnt="{len(masters)}"', 1).replace(
                "</hp:secPr>", refs + "</hp:secPr>", 1)
        if installed_faces:
            for face, family in INSTALLED_FACES.items():
                h = h.replace(f'face="{face}"', f'face="{family}"')
            h = h.replace('breakNonLatinWord="KEEP_WORD"', 'breakNonLatinWord="BREAK_WORD"')
        path = os.path.join(out_dir, name + ".hwpx")
        with zipfile.ZipFile(path, "w") as z:
            out = dict(files)
            out["Contents/header.xml"] = h.encode()
            out["Contents/content.hpf"] = hpf.encode()
            for k, sec in enumerate(secs):
                out[f"Contents/section{k}.xml"] = sec.encode()
            for n, data in images.items():
                out[f"BinData/{n}.png"] = data
            for n, data in masters.items():
                out[n] = data.encode()
            for n, data in out.items():
                z.writestr(n, data, zipfile.ZIP_STORED if n == "mimetype" else zipfile.ZIP_DEFLATED)
        print(path)


if __name__ == "__main__":
    args = sys.argv[1:]
    faces = "--installed-faces" in args
    complex_layouts = "--no-complex" not in args
    args = [a for a in args if a not in ("--installed-faces", "--no-complex")]
    if len(args) != 2:
        sys.exit("usage: make_sweep.py [--installed-faces] [--no-complex] TEMPLATE.hwpx OUTDIR")
    build(args[0], args[1], faces, complex_layouts)

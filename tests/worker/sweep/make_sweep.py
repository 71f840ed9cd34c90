#!/usr/bin/env python3
"""Small HWPX documents, one feature each, for the HWP -> DOCX -> HWPX sweep.

  make_sweep.py TEMPLATE.hwpx OUTDIR

Each case is written as OUTDIR/<case>.hwpx: the template package with its
header's char, para, tab and border-fill lists and its section body replaced.
"""
import os
import re
import sys
import zipfile

HP = "hp"
KO = "가나다라마바사 아자차카타파하 거너더러머버서 어저처커터퍼허 고노도로모보소 오조초코토포호 "
EN = "The quick brown fox jumps over the lazy dog. "


def char_pr(i, height):
    return (f'<hh:charPr id="{i}" height="{height}" textColor="#000000" shadeColor="none" useFontSpace="0" '
            f'useKerning="0" symMark="NONE" borderFillIDRef="1">'
            '<hh:fontRef hangul="0" latin="0" hanja="0" japanese="0" other="0" symbol="0" user="0"/>'
            '<hh:ratio hangul="100" latin="100" hanja="100" japanese="100" other="100" symbol="100" user="100"/>'
            '<hh:spacing hangul="0" latin="0" hanja="0" japanese="0" other="0" symbol="0" user="0"/>'
            '<hh:relSz hangul="100" latin="100" hanja="100" japanese="100" other="100" symbol="100" user="100"/>'
            '<hh:offset hangul="0" latin="0" hanja="0" japanese="0" other="0" symbol="0" user="0"/>'
            '<hh:underline type="NONE" shape="SOLID" color="#000000"/><hh:strikeout shape="NONE" color="#000000"/>'
            '<hh:outline type="NONE"/><hh:shadow type="NONE" color="#B2B2B2" offsetX="10" offsetY="10"/></hh:charPr>')


def para_pr(i, ls_type="PERCENT", ls_value=160, left=0, right=0, indent=0, prev=0, nxt=0, tab=0, align="JUSTIFY",
            border=1, widow=0, keep_next=0, keep_lines=0):
    margin = (f'<hh:margin><hc:intent value="{indent}" unit="HWPUNIT"/><hc:left value="{left}" unit="HWPUNIT"/>'
              f'<hc:right value="{right}" unit="HWPUNIT"/><hc:prev value="{prev}" unit="HWPUNIT"/>'
              f'<hc:next value="{nxt}" unit="HWPUNIT"/></hh:margin>'
              f'<hh:lineSpacing type="{ls_type}" value="{ls_value}" unit="HWPUNIT"/>')
    return (f'<hh:paraPr id="{i}" tabPrIDRef="{tab}" condense="0" fontLineHeight="0" snapToGrid="1" '
            f'suppressLineNumbers="0" checked="0"><hh:align horizontal="{align}" vertical="BASELINE"/>'
            '<hh:heading type="NONE" idRef="0" level="0"/>'
            '<hh:breakSetting breakLatinWord="KEEP_WORD" breakNonLatinWord="KEEP_WORD" '
            f'widowOrphan="{widow}" keepWithNext="{keep_next}" keepLines="{keep_lines}" pageBreakBefore="0" '
            'lineWrap="BREAK"/>'
            '<hh:autoSpacing eAsianEng="0" eAsianNum="0"/>'
            f'<hp:switch><hp:case hp:required-namespace="http://www.hancom.co.kr/hwpml/2016/HwpUnitChar">{margin}'
            f'</hp:case><hp:default>{margin}</hp:default></hp:switch>'
            f'<hh:border borderFillIDRef="{border}" offsetLeft="0" offsetRight="0" offsetTop="0" offsetBottom="0" '
            'connect="0" ignoreMargin="0"/></hh:paraPr>')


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


def para(runs, pp=0, page_break=False):
    PID[0] += 1
    body = "".join(run(t, c) for t, c in runs)
    return (f'<hp:p id="{PID[0]}" paraPrIDRef="{pp}" styleIDRef="0" pageBreak="{int(page_break)}" columnBreak="0" '
            f'merged="0">{body}</hp:p>')


def cell(r, c, paras, w, h, pad=None, span=(1, 1), bf=2, valign="TOP"):
    has = pad is not None
    l, rt, t, b = pad if has else (510, 510, 141, 141)
    return (f'<hp:tc name="" header="0" hasMargin="{int(has)}" protect="0" editable="0" dirty="0" borderFillIDRef="{bf}">'
            '<hp:subList id="" textDirection="HORIZONTAL" lineWrap="BREAK" vertAlign="{valign}" linkListIDRef="0" '
            'linkListNextIDRef="0" textWidth="0" textHeight="0" hasTextRef="0" hasNumRef="0">'
            + "".join(paras) +
            f'</hp:subList><hp:cellAddr colAddr="{c}" rowAddr="{r}"/><hp:cellSpan colSpan="{span[1]}" rowSpan="{span[0]}"/>'
            f'<hp:cellSz width="{w}" height="{h}"/><hp:cellMargin left="{l}" right="{rt}" top="{t}" bottom="{b}"/></hp:tc>')


def table(rows, ncols, width, height, inner=(510, 510, 141, 141), inline=True):
    """rows: list of lists of cell xml."""
    l, r, t, b = inner
    trs = "".join("<hp:tr>" + "".join(row) + "</hp:tr>" for row in rows)
    return (f'<hp:tbl id="{PID[0] + 5000}" zOrder="0" numberingType="TABLE" textWrap="TOP_AND_BOTTOM" textFlow="BOTH_SIDES" '
            f'lock="0" dropcapstyle="None" pageBreak="CELL" repeatHeader="1" rowCnt="{len(rows)}" colCnt="{ncols}" '
            f'cellSpacing="0" borderFillIDRef="2" noAdjust="0"><hp:sz width="{width}" widthRelTo="ABSOLUTE" '
            f'height="{height}" heightRelTo="ABSOLUTE" protect="0"/><hp:pos treatAsChar="{int(inline)}" affectLSpacing="0" '
            'flowWithText="1" allowOverlap="0" holdAnchorAndSO="0" vertRelTo="PARA" horzRelTo="COLUMN" vertAlign="TOP" '
            'horzAlign="LEFT" vertOffset="0" horzOffset="0"/><hp:outMargin left="283" right="283" top="283" bottom="283"/>'
            f'<hp:inMargin left="{l}" right="{r}" top="{t}" bottom="{b}"/>{trs}</hp:tbl>')


def table_para(tbl, pp=0):
    PID[0] += 1
    return (f'<hp:p id="{PID[0]}" paraPrIDRef="{pp}" styleIDRef="0" pageBreak="0" columnBreak="0" merged="0">'
            f'<hp:run charPrIDRef="0">{tbl}<hp:t/></hp:run></hp:p>')


def mixed(n=6):
    out = []
    for i in range(n):
        out.append((KO, 0))
        out.append((EN, 1 if i % 2 else 0))
    return out


LS_KINDS = [("PERCENT", 160), ("PERCENT", 100), ("FIXED", 2000), ("BETWEEN_LINES", 400), ("AT_LEAST", 1800)]


def cases():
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
    return c


def build(template, out_dir):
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
    for name, case in cases().items():
        h = header
        pps = case["pp"]
        h = re.sub(r"<hh:charProperties .*?</hh:charProperties>",
                   f'<hh:charProperties itemCnt="2">{char_pr(0, 1000)}{char_pr(1, 1600)}</hh:charProperties>', h,
                   flags=re.S)
        h = re.sub(r"<hh:paraProperties .*?</hh:paraProperties>",
                   f'<hh:paraProperties itemCnt="{len(pps)}">' + "".join(para_pr(i, **p) for i, p in enumerate(pps))
                   + "</hh:paraProperties>", h, flags=re.S)
        h = re.sub(r"<hh:borderFills .*?</hh:borderFills>",
                   f'<hh:borderFills itemCnt="2">{border_fill(1)}{border_fill(2, "SOLID")}</hh:borderFills>', h,
                   flags=re.S)
        tabs = [tab_pr(0, []), tab_pr(1, []), tab_pr(2, case.get("tabs", []))]
        h = re.sub(r"<hh:tabProperties .*?</hh:tabProperties>",
                   f'<hh:tabProperties itemCnt="3">{"".join(tabs)}</hh:tabProperties>', h, flags=re.S)
        h = re.sub(r"<hh:styles .*?</hh:styles>",
                   '<hh:styles itemCnt="1"><hh:style id="0" type="PARA" name="바탕글" engName="Normal" '
                   'paraPrIDRef="0" charPrIDRef="0" nextStyleIDRef="0" langID="1042" lockForm="0"/></hh:styles>',
                   h, flags=re.S)
        l = lead
        if "page" in case:
            pg = case["page"]
            l = re.sub(r'left="\d+" right="\d+" top="\d+" bottom="\d+"/></hp:pagePr>',
                       f'left="{pg["left"]}" right="{pg["right"]}" top="{pg["top"]}" bottom="{pg["bottom"]}"/></hp:pagePr>', l)
        if "cols" in case:
            l = l.replace('colCount="1"', f'colCount="{case["cols"]}"').replace('sameGap="0"', 'sameGap="1134"')
        body = case["body"]
        first = body[0]
        # The section definition goes in the first paragraph's first run.
        fp = re.match(r'(<hp:p [^>]*>)(.*)</hp:p>$', first, flags=re.S)
        first_tag, first_inner = fp.group(1), fp.group(2)
        lead_runs = l[l.find(">") + 1:]  # the run holding secPr and colPr (open)
        merged = first_tag + lead_runs + case.get("first_extra", "") + "</hp:run>" + first_inner + "</hp:p>"
        s = sec_open + merged + "".join(body[1:]) + "</hs:sec>"
        path = os.path.join(out_dir, name + ".hwpx")
        with zipfile.ZipFile(path, "w") as z:
            for n, data in files.items():
                if n == "Contents/header.xml":
                    data = h.encode()
                elif n == "Contents/section0.xml":
                    data = s.encode()
                z.writestr(n, data, zipfile.ZIP_STORED if n == "mimetype" else zipfile.ZIP_DEFLATED)
        print(path)


if __name__ == "__main__":
    build(sys.argv[1], sys.argv[2])

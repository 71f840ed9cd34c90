#include "serializer/hwpx/section.h"

#include <string_view>

#include <fmt/format.h>

namespace drel::serializer::hwpx {
namespace {

// An empty portrait A4 section with one empty paragraph.
constexpr std::string_view kDefaultSection =
    R"~(<?xml version="1.0" encoding="UTF-8" standalone="yes" ?>)~"
    R"~(<hs:sec xmlns:ha="http://www.hancom.co.kr/hwpml/2011/app" xmlns:hp="http://www.hancom.co.kr/hwpml/2011/paragraph" xmlns:hp10="http://www.hancom.co.kr/hwpml/2016/paragraph" xmlns:hs="http://www.hancom.co.kr/hwpml/2011/section" xmlns:hc="http://www.hancom.co.kr/hwpml/2011/core" xmlns:hh="http://www.hancom.co.kr/hwpml/2011/head" xmlns:hhs="http://www.hancom.co.kr/hwpml/2011/history" xmlns:hm="http://www.hancom.co.kr/hwpml/2011/master-page" xmlns:hpf="http://www.hancom.co.kr/schema/2011/hpf" xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:opf="http://www.idpf.org/2007/opf/" xmlns:ooxmlchart="http://www.hancom.co.kr/hwpml/2016/ooxmlchart" xmlns:epub="http://www.idpf.org/2007/ops" xmlns:config="urn:oasis:names:tc:opendocument:xmlns:config:1.0">)~"
    R"~(<hp:p id="3121190098" paraPrIDRef="0" styleIDRef="0" pageBreak="0" columnBreak="0" merged="0"><hp:run charPrIDRef="0">)~"
    R"~(<hp:secPr id="" textDirection="HORIZONTAL" spaceColumns="1134" tabStop="8000" outlineShapeIDRef="1" memoShapeIDRef="0" textVerticalWidthHead="0" masterPageCnt="0">)~"
    R"~(<hp:grid lineGrid="0" charGrid="0" wonggojiFormat="0"/>)~"
    R"~(<hp:startNum pageStartsOn="BOTH" page="0" pic="0" tbl="0" equation="0"/>)~"
    R"~(<hp:visibility hideFirstHeader="0" hideFirstFooter="0" hideFirstMasterPage="0" border="SHOW_ALL" fill="SHOW_ALL" hideFirstPageNum="0" hideFirstEmptyLine="0" showLineNumber="0"/>)~"
    R"~(<hp:lineNumberShape restartType="0" countBy="0" distance="0" startNumber="0"/>)~"
    R"~(<hp:pagePr landscape="WIDELY" width="59528" height="84186" gutterType="LEFT_ONLY"><hp:margin header="4252" footer="4252" gutter="0" left="8504" right="8504" top="5668" bottom="4252"/></hp:pagePr>)~"
    R"~(<hp:footNotePr><hp:autoNumFormat type="DIGIT" userChar="" prefixChar="" suffixChar=")" supscript="0"/><hp:noteLine length="-1" type="SOLID" width="0.12 mm" color="#000000"/><hp:noteSpacing betweenNotes="283" belowLine="567" aboveLine="850"/><hp:numbering type="CONTINUOUS" newNum="1"/><hp:placement place="EACH_COLUMN" beneathText="0"/></hp:footNotePr>)~"
    R"~(<hp:endNotePr><hp:autoNumFormat type="DIGIT" userChar="" prefixChar="" suffixChar=")" supscript="0"/><hp:noteLine length="14692344" type="SOLID" width="0.12 mm" color="#000000"/><hp:noteSpacing betweenNotes="0" belowLine="567" aboveLine="850"/><hp:numbering type="CONTINUOUS" newNum="1"/><hp:placement place="END_OF_DOCUMENT" beneathText="0"/></hp:endNotePr>)~"
    R"~(<hp:pageBorderFill type="BOTH" borderFillIDRef="1" textBorder="PAPER" headerInside="0" footerInside="0" fillArea="PAPER"><hp:offset left="1417" right="1417" top="1417" bottom="1417"/></hp:pageBorderFill>)~"
    R"~(<hp:pageBorderFill type="EVEN" borderFillIDRef="1" textBorder="PAPER" headerInside="0" footerInside="0" fillArea="PAPER"><hp:offset left="1417" right="1417" top="1417" bottom="1417"/></hp:pageBorderFill>)~"
    R"~(<hp:pageBorderFill type="ODD" borderFillIDRef="1" textBorder="PAPER" headerInside="0" footerInside="0" fillArea="PAPER"><hp:offset left="1417" right="1417" top="1417" bottom="1417"/></hp:pageBorderFill>)~"
    R"~(</hp:secPr><hp:ctrl><hp:colPr id="" type="NEWSPAPER" layout="LEFT" colCount="1" sameSz="1" sameGap="0"/></hp:ctrl></hp:run>)~"
    R"~(<hp:run charPrIDRef="0"><hp:t/></hp:run>)~"
    R"~(<hp:linesegarray><hp:lineseg textpos="0" vertpos="0" vertsize="1000" textheight="1000" baseline="850" spacing="600" horzpos="0" horzsize="42520" flags="393216"/></hp:linesegarray>)~"
    R"~(</hp:p></hs:sec>)~";

}  // namespace

// Placeholder until the section writer lands: every section is the default
// section document naming its master pages.
std::expected<std::string, SerializeError> write_section_xml(const model::Section& section,
                                                             const model::HwpDocument& doc, size_t index,
                                                             HwpxWriteContext&) {
    std::string out(kDefaultSection);
    const size_t n = section.section_def.master_pages.size();
    if (n == 0) return out;
    size_t start = 0;
    for (size_t i = 0; i < index && i < doc.sections.size(); ++i) start += doc.sections[i].section_def.master_pages.size();
    constexpr std::string_view kCount = "masterPageCnt=\"0\"", kEnd = "</hp:secPr>";
    out.replace(out.find(kCount), kCount.size(), fmt::format("masterPageCnt=\"{}\"", n));
    std::string refs;
    for (size_t k = start; k < start + n; ++k) refs += fmt::format("<hp:masterPage idRef=\"masterpage{}\"/>", k);
    out.insert(out.find(kEnd), refs);
    return out;
}

}  // namespace drel::serializer::hwpx

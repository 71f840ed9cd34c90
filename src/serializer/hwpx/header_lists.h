#pragma once
// The list writers of header.xml: character, tab, numbering, bullet,
// paragraph, style and memo properties. Each appends its element, or nothing
// for an empty list.

#include <cstdint>
#include <string_view>
#include <vector>

#include "model/doc_info.h"
#include "serializer/hwpx/xml.h"

namespace drel::serializer::hwpx {

XmlResult write_char_properties(XmlWriter& w, const std::vector<model::CharShape>& shapes);
XmlResult write_tab_properties(XmlWriter& w, const std::vector<model::TabDef>& defs);
XmlResult write_numberings(XmlWriter& w, const std::vector<model::Numbering>& numberings);
XmlResult write_bullets(XmlWriter& w, const std::vector<model::Bullet>& bullets);
XmlResult write_para_properties(XmlWriter& w, const std::vector<model::ParaShape>& shapes);
XmlResult write_styles(XmlWriter& w, const std::vector<model::Style>& styles);
XmlResult write_memo_properties(XmlWriter& w, const std::vector<model::MemoShape>& shapes);

// One hh:margin (indent, left, right, before, after), halved (toward zero)
// for the character-unit case.
XmlResult write_para_margin(XmlWriter& w, const model::ParaShape& shape, bool halve);
// One hh:lineSpacing; a percentage is never halved.
XmlResult write_line_spacing(XmlWriter& w, int32_t spacing, model::LineSpacingType type, bool halve);

// Code texts.
std::string_view number_format_text(uint32_t format);  // 0..16, above 16 "DIGIT"
// As number_format_text, and the note symbols (0x80) and a user character (0x81).
std::string_view note_number_format_text(uint32_t format);
std::string_view memo_line_type_text(uint8_t line_type);

}  // namespace drel::serializer::hwpx

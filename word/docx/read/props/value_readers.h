#pragma once
// Small readers of WordprocessingML attribute values shared by the property
// readers. None of them fails: a value they cannot use gives none (or the
// stated default).

#include <optional>
#include <span>
#include <string_view>

#include "docx/xml.h"
#include "word/doc/model.h"

namespace tressel::docx {

// The on/off convention of property elements: true without `w:val`; false
// only for "0", "off", "false", "False" and "FALSE" (trimmed).
bool read_on_off(const XmlElement& e);
// The attribute as a length in points: a plain number in twentieths of a
// point, or a number with a unit. None when missing or unreadable.
std::optional<float> xml_attr_length(const XmlElement& e, std::string_view name);
// A `w:line` value of automatic spacing as a count of lines: a plain number
// in 240ths of a line, a length with a unit at twelve points a line.
std::optional<float> parse_auto_line_spacing(std::string_view text);
// A `w:jc` word (exact, case-sensitive); Left for anything unknown.
doc::Justification parse_paragraph_alignment(std::string_view text);
// The listed attributes that are present with a value of at most `limit`
// bytes, keyed by the name as listed (also when found by its local part).
doc::StringMap collect_attributes(const XmlElement& e, std::span<const std::string_view> names, size_t limit);
// The attributes of a `w:cnfStyle` of at most 16 bytes.
doc::StringMap read_cnf_style(const XmlElement& e);
// The attribute read by `parse_xml_int`; none when missing or unreadable.
std::optional<int64_t> xml_attr_int(const XmlElement& e, std::string_view name);
// A signed 32-bit decimal integer, trimmed: an optional sign and digits,
// nothing else, no overflow.
std::optional<int32_t> parse_strict_i32(std::string_view text);
// The same for a signed 64-bit integer.
std::optional<int64_t> parse_strict_i64(std::string_view text);

}  // namespace tressel::docx

#pragma once
// Contents/header.xml: the document-wide tables (font faces, border fills,
// character, tab, numbering, bullet, paragraph, style and memo properties)
// and the elements after them.

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "model/document.h"
#include "serializer/error.h"
#include "serializer/hwpx/context.h"
#include "serializer/hwpx/xml.h"

namespace drel::serializer::hwpx {

// The bytes of Contents/header.xml.
// What the document-wide tables hold that header.xml has no place for:
// one loss per kind, counting the items that hold it.
void note_header_losses(const model::DocInfo& info, LossReport& losses);

std::expected<std::string, SerializeError> write_header_xml(const model::HwpDocument& doc,
                                                            const HwpxWriteContext& ctx);

// The binaryItemIDRef of a font face: for an embedded face (kind 1) the
// package item id of its BinData id (XmlWrite "embedded font `<name>`
// references missing BinData id <id>" when the package has none), else the
// kept text.
std::expected<std::string, SerializeError> font_binary_item_ref(const HwpxWriteContext& ctx, bool embedded_kind,
                                                                uint16_t bin_id, std::string_view kept,
                                                                std::string_view face_name);

// The property word written for a border fill: the kept centre line (1
// vertical, 2 horizontal, 3 cross), or the one the word's bit 13 names, set
// in bits 8-10 and 13; every other bit as stored.
uint16_t border_fill_effective_attr(uint16_t attr, uint8_t center_line);
// The centerLine text of a border fill ("NONE", "VERTICAL", ...).
std::string_view center_line_text(uint16_t attr, uint8_t center_line);

// Seven values in the language order hangul, latin, hanja, japanese, other,
// symbol, user, as one empty element.
XmlResult write_language_values(XmlWriter& w, std::string_view element, const int32_t (&values)[7]);

}  // namespace drel::serializer::hwpx

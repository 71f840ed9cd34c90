#pragma once
// The header part Contents/header.xml of an HWPX package into the
// document-wide tables (DocInfo): fonts per language, character and
// paragraph properties, tab definitions, styles, border fills, numberings,
// bullets, memo shapes and the start numbers.
//
// Elements are matched by local name (any prefix), attributes by their whole
// name; table entries are numbered by position. Values that do not parse
// take defaults silently; only errors of the XML reader fail a read, each
// with the context word of the reader that met it ("charPr: …").

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/doc_info.h"
#include "model/errors.h"
#include "platform/xml_reader.h"

namespace drel::hwpx {

struct HeaderTables {
    model::DocInfo doc_info;
    model::DocProperties doc_properties = model::DocProperties::absent();
    // The `id` of each border fill, in list order (none when missing or not
    // a number).
    std::vector<std::optional<uint32_t>> border_fill_ids;
};

// Reads the whole header. The numbering reader copies the inner XML of each
// numbering out of `text`.
std::expected<HeaderTables, model::HwpxError> read_header_xml(std::string_view text);

// The `version` attribute of the first element whose local name is "head";
// nothing without one, or on any reader error.
std::optional<std::string> read_head_version(std::string_view text);

// ---- element readers (each handed the tag just read and the shared reader;
// one that reads content consumes through the element's end tag) ----

void read_begin_num(const platform::XmlEvent& tag, model::DocProperties& props);
bool char_pr_id_matches(const platform::XmlEvent& tag, size_t char_shapes_so_far);

std::expected<void, model::HwpxError> read_font(const platform::XmlEvent& tag, bool has_content,
                                                platform::XmlReader& reader,
                                                std::vector<std::vector<model::FontFace>>& lists, size_t language);
// The serif style of a face's type information, which HWPX does not write:
// the reader takes it from the face (HFT fonts 0, 굴림 11, 바탕 and 명조
// faces 3, others 0).
uint8_t derived_serif_style(std::string_view face, uint8_t font_type);
std::array<uint8_t, 10> read_type_info(const platform::XmlEvent& tag, std::string_view face, uint8_t font_type);
model::SubstituteFont read_subst_font(const platform::XmlEvent& tag);
uint8_t parse_font_family_type(std::string_view text);

std::expected<void, model::HwpxError> read_char_pr(const platform::XmlEvent& tag, bool has_content,
                                                   platform::XmlReader& reader, model::DocInfo& info);
bool is_line_shape_name(std::string_view text);

void read_style(const platform::XmlEvent& tag, model::DocInfo& info);

std::expected<void, model::HwpxError> read_tab_pr(const platform::XmlEvent& tag, bool has_content,
                                                  platform::XmlReader& reader, model::DocInfo& info);

std::expected<void, model::HwpxError> read_para_pr(const platform::XmlEvent& tag, bool has_content,
                                                   platform::XmlReader& reader, model::DocInfo& info);
std::expected<void, model::HwpxError> read_para_pr_switch(platform::XmlReader& reader, model::ParaShape& shape);
model::Alignment parse_para_horizontal_align(std::string_view text);
uint32_t parse_para_vertical_align(std::string_view text);

std::expected<void, model::HwpxError> read_border_fill(const platform::XmlEvent& tag, bool has_content,
                                                       platform::XmlReader& reader, model::DocInfo& info);
uint8_t parse_border_line_type(std::string_view text);
uint8_t parse_border_width(std::string_view text);
uint8_t parse_diagonal_shape(std::string_view text);
std::optional<int32_t> parse_hatch_style(std::string_view text);

// The attributes of one paraHead element.
struct ParaHeadAttrs {
    uint32_t level = 0;
    std::optional<uint32_t> start;
    model::ParaHead head;  // char_shape_id 0xFFFFFFFF unless given
    std::string text;
};
ParaHeadAttrs read_para_head(const platform::XmlEvent& tag);
std::expected<void, model::HwpxError> read_numbering(const platform::XmlEvent& tag, bool has_content,
                                                     platform::XmlReader& reader, model::DocInfo& info,
                                                     std::string_view header_text);
std::expected<model::Bullet, model::HwpxError> read_bullet(const platform::XmlEvent& tag, bool has_content,
                                                           platform::XmlReader& reader);
uint8_t parse_number_format(std::string_view text);
// The number shape of a number control or note setting (hp:pageNum
// formatType, hp:autoNumFormat type) as an HWP number-format code: the names
// numbering levels use and their short forms, 0x80 for the note symbols,
// 0x81 for a user character; other texts as parse_number_format reads them.
uint8_t parse_control_number_format(std::string_view text);

void read_memo_pr(const platform::XmlEvent& tag, model::DocInfo& info);

}  // namespace drel::hwpx

#pragma once
// Checks of the story helpers for the drawing fuzz target: every `w:pict`
// goes to the picture keeper (what it keeps must be written back unchanged),
// every element to the graphic-data allow-list, the alternative-text reader
// and the alternate-content choice, `w:tbl` to the row unwrapping, the root
// to the custom-property reader, the text-box operations and the element
// comparison; raw text to the enclosed-character and EQ field parsers, the
// VML length rule, the graphic-data check and the kept-picture writer. Each
// check aborts on a fault.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "base/utf.h"
#include "docx/custom_properties.h"
#include "docx/gfxdata.h"
#include "docx/read/story/alt_text.h"
#include "docx/read/story/custom_property_reader.h"
#include "docx/read/story/enclosed_chars.h"
#include "docx/read/story/kept_vml.h"
#include "docx/read/story/story_helpers.h"
#include "docx/read/story/xml_templates.h"
#include "docx/eq_overstrike.h"
#include "docx/xml.h"

namespace story_fuzz {

using namespace tressel;
using namespace tressel::docx;

inline void check(bool ok) {
    if (!ok) std::abort();
}

inline void check_enclosed(std::string_view instr, const uint8_t* data, size_t size) {
    if (const auto f = parse_eq_overstrike_field(instr)) check(f->arguments.size() <= kMaxEqOverstrikeArguments);
    const auto c = parse_enclosed_char_field(instr);
    if (c) {
        check(!drel::base::trim_unicode_white_space(c->text).empty());
        // What is written reads back as the same character.
        check(parse_enclosed_char_field(format_enclosed_char_field(*c)) == c);
        check(enclosure_of_char(enclosure_glyph(c->kind)) == c->kind);
    }
    // Run sizes from the input's first bytes, offsets increasing.
    EnclosedFieldRuns field{std::string(instr), {}, std::nullopt};
    size_t offset = 0;
    for (size_t i = 0; i + 1 < size && i < 16; i += 2) {
        offset += data[i] % 8;
        field.runs.push_back({offset, data[i + 1] % 3 ? std::optional<float>(data[i + 1] % 40) : std::nullopt});
    }
    if (size > 0 && data[0] % 2) field.default_size = 10.0f;
    const auto split = split_enclosed_char_result(field);
    if (split) {
        check(c.has_value());
        check(split->text == c->text && split->kind == c->kind);
    }
}

inline void check_story_raw(std::string_view text, const uint8_t* data, size_t size) {
    check_enclosed(text.substr(0, 4096), data, size);
    (void)enclosure_of_char(text.substr(0, 16));
    const std::string_view head = text.substr(0, 64);
    if (const auto pt = kept_vml_length_pt(head, 14'400, true)) check(*pt >= 0 && *pt <= 14'400);
    const RenamedTextBox renamed[] = {{"a", "b"}, {std::string(text.substr(0, 8)), "c"}};
    (void)remap_next_textbox_decl(text.substr(0, 256), renamed);
    (void)is_valid_gfxdata(text);
    if (const auto kept = kept_pict_for_writing(text)) {
        check(kept->size() <= kKeptPictMaxBytes);
        check(kept_pict_for_writing(*kept) == kept);
    }
    (void)clean_field_instruction(text.substr(0, 4096));
    (void)is_toc_or_addin_field(text.substr(0, 4096));
}

inline void check_story_element(const XmlElement& e, size_t depth) {
    if (e.name == "w:pict") {
        const auto parts = single_vml_shape(e);
        const auto kept = keep_simple_pict(e, nullptr);
        if (kept) {
            check(parts.has_value() && is_simple_pict(e));
            check(kept->size() <= kKeptPictMaxBytes);
            check(kept_pict_for_writing(*kept) == kept);
        }
        // With the picture's own shape type passed in as the document's.
        if (parts && parts->shapetype) (void)keep_simple_pict(e, parts->shapetype);
    }
    if (e.name == "v:shapetype") (void)is_connector_shapetype(e);
    (void)is_allowed_gfxdata_markup(e);
    const auto [descr, alt] = read_alt_text(&e);
    check(alt.text.empty() && alt.title.size() <= 4 * kMaxAltTextChars && descr.size() <= 4 * kMaxAltTextChars);
    if (const XmlElement* chosen = select_mc_choice(e)) {
        bool child = false;
        for (const XmlNode& n : e.children) child = child || n.element() == chosen;
        check(child);
    }
    if (e.name == "w:tbl" || e.name == "w:tr") {
        std::vector<WrappedTableItem> found;
        std::vector<doc::ContentControl> pending;
        (void)unwrap_table_sdt(e, e.name == "w:tbl" ? "w:tr" : "w:tc", found, pending, 0);
        for (const auto& item : found) check(item.element && item.nesting >= 1);
    }
    if (e.name == "w:fonts") check(collect_korean_charset_fonts(e).size() <= kMaxKoreanCharsetFonts);
    for (const XmlAttribute& a : e.attributes)
        if (a.name == "w:dirty") (void)xml_attr_on_off(e, a.name);
    if (depth != 0) return;
    // Once for the whole tree.
    for (const doc::CustomProperty& p : read_custom_properties(e)) {
        check(!p.name.empty());
        check(p.kind == "raw" || tressel::docx::is_custom_property_kind(p.kind));
    }
    check(xml_element_equal_unordered(e, e, 0));
    XmlElement copy = e;
    if (clear_txbx_content(copy)) {
        const auto found = find_txbx_content(copy);
        check(!found || found->content->children.empty());
    }
}

}  // namespace story_fuzz

/*
 * Builds a NoteShape by pulling events from a reader that stands just after the settings start
 * tag, picking fields out of the children by local name. Absent attributes leave the shape's
 * defaults standing, and unknown children are passed over. Number format, numbering and placement
 * are kept twice, in a field and in the packed word `attr`, so a change to one has to keep both in
 * step; the superscript and beneath-text flags live in `attr` alone.
 */
#include "parser/hwpx/note_settings.h"

#include "base/utf.h"
#include "parser/hwpx/attrs.h"
#include "parser/hwpx/header.h"

namespace drel::hwpx {
namespace {

// Only the first code point counts: "(a" gives '(' and the rest is dropped. Empty text gives 0.
char32_t first_char(const std::string& s) {
    if (s.empty()) return 0;
    size_t pos = 0;
    return base::decode_utf8(s, pos);
}

// The mask is given unshifted, and the old bits are cleared first so that a repeated attribute
// replaces the earlier value. With shift 10, mask 3 and value 2, bits 10-11 become binary 10
// (0x800) and the other bits stay.
void set_field(uint32_t& word, unsigned shift, uint32_t mask, uint32_t value) {
    word = (word & ~(mask << shift)) | ((value & mask) << shift);
}

}  // namespace

std::expected<model::NoteShape, model::HwpxError> read_note_pr(XmlReader& reader, std::string_view element) {
    model::NoteShape ns;
    while (true) {
        auto ev = reader.next();
        if (!ev) return std::unexpected(xml_error("note settings: ", ev.error()));
        if (ev->kind == XmlEventKind::Eof) return std::unexpected(xml_error("unterminated note settings"));
        std::string_view local = ev->local_name();
        if (ev->kind == XmlEventKind::End) {
            // Depth is not counted: the first end tag with this name ends the read, and other end
            // tags are skipped.
            if (local == element) return ns;
            continue;
        }
        if (!ev->is_start_or_empty()) continue;
        if (local == "autoNumFormat") {
            for_each_attr(*ev, [&](const XmlAttr& a) {
                if (a.name == "type") {
                    const uint8_t bits = parse_control_number_format(attr_string(a));
                    set_field(ns.attr, 0, 0xFF, bits);
                    // The packed word takes the code as parsed, but the field takes only 0 to 16,
                    // 0x80 and 0x81. A code of 0x20 would stay in `attr` and give number_format 0.
                    ns.number_format = (bits == 0x80 || bits == 0x81 || bits <= 16) ? bits : 0;
                } else if (a.name == "userChar") {
                    ns.user_symbol = first_char(attr_string(a));
                } else if (a.name == "prefixChar") {
                    ns.prefix_char = first_char(attr_string(a));
                } else if (a.name == "suffixChar") {
                    ns.suffix_char = first_char(attr_string(a));
                } else if (a.name == "supscript") {
                    if (attr_bool(a)) ns.attr |= 1u << 12;
                }
            });
        } else if (local == "noteLine") {
            for_each_attr(*ev, [&](const XmlAttr& a) {
                if (a.name == "length") ns.separator_length = static_cast<uint32_t>(attr_i32_wrapping(a));
                else if (a.name == "type") ns.separator_line_type = parse_line_type(attr_string(a));
                else if (a.name == "width") ns.separator_line_width = parse_line_width_index(attr_string(a));
                else if (a.name == "color") ns.separator_color = attr_color(a);
            });
        } else if (local == "noteSpacing") {
            for_each_attr(*ev, [&](const XmlAttr& a) {
                // The signed value is stored by its bit pattern, so -1 becomes 65535.
                if (a.name == "betweenNotes") ns.note_spacing = static_cast<uint16_t>(attr_i16(a));
                else if (a.name == "belowLine") ns.separator_margin_bottom = static_cast<uint16_t>(attr_i16(a));
                else if (a.name == "aboveLine") ns.separator_margin_top = static_cast<uint16_t>(attr_i16(a));
            });
        } else if (local == "numbering") {
            for_each_attr(*ev, [&](const XmlAttr& a) {
                if (a.name == "type") {
                    std::string t = attr_string(a);
                    ns.numbering = t == "ON_SECTION" ? 1 : t == "ON_PAGE" ? 2 : 0;
                    set_field(ns.attr, 10, 3, ns.numbering);
                } else if (a.name == "newNum") {
                    ns.start_number = attr_u16(a);
                }
            });
        } else if (local == "placement") {
            for_each_attr(*ev, [&](const XmlAttr& a) {
                if (a.name == "place") {
                    std::string t = attr_string(a);
                    ns.placement = (t == "MERGED_COLUMN" || t == "END_OF_SECTION") ? 1 : t == "RIGHT_MOST_COLUMN" ? 2 : 0;
                    set_field(ns.attr, 8, 3, ns.placement);
                } else if (a.name == "beneathText") {
                    if (attr_bool(a)) ns.attr |= 1u << 13;
                }
            });
        }
    }
}

}  // namespace drel::hwpx

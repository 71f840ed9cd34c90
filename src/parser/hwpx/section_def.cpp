// hp:secPr children (paper, margins, start numbers, visibility, notes, page
// borders and fills) and column definitions.
#include <algorithm>
#include <optional>
#include <string>
#include "parser/hwpx/note_settings.h"
#include "parser/hwpx/section_readers.h"

namespace drel::hwpx {
namespace {

// Only the letters a to z of s are folded, so word has to be given in capitals: "Paper" matches
// "PAPER", while a word written "Paper" would match nothing that holds a small letter. The size
// test comes first and keeps word[i] in range.
bool upper_equals(std::string_view s, std::string_view word) {
    if (s.size() != word.size()) return false;
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
        if (c != word[i]) return false;
    }
    return true;
}

// An attribute that is absent leaves its field as it was. landscape and binding are each kept
// twice, as a field and inside pd.attr, so a change to one has to be made to the other.
void read_page_pr_attributes(const XmlEvent& ev, model::PageDef& pd) {
    for_each_attr(ev, [&](const XmlAttr& a) {
        if (a.name == "width") pd.width = attr_u32(a);
        else if (a.name == "height") pd.height = attr_u32(a);
        else if (a.name == "landscape") {
            pd.landscape = upper_equals(attr_string(a), "NARROWLY");
            pd.attr = (pd.attr & ~1u) | (pd.landscape ? 1u : 0u);
        } else if (a.name == "gutterType") {
            std::string v = attr_string(a);
            pd.binding = v == "LEFT_RIGHT"   ? model::BindingType::DuplexSided
                         : v == "TOP_BOTTOM" ? model::BindingType::TopFlip
                                             : model::BindingType::SingleSided;
            // Bits 1-2 take the enumerator's numeric value, so the order of model::BindingType
            // matters here: a value of 2 becomes 2 << 1 = 4. Clearing both bits first keeps an
            // earlier binding from mixing with the new one.
            pd.attr = (pd.attr & ~(3u << 1)) | (uint32_t(pd.binding) << 1);
        }
    });
}

void read_margin_attributes(const XmlEvent& ev, model::PageDef& pd) {
    for_each_attr(ev, [&](const XmlAttr& a) {
        if (a.name == "left") pd.margin_left = attr_u32(a);
        else if (a.name == "right") pd.margin_right = attr_u32(a);
        else if (a.name == "top") pd.margin_top = attr_u32(a);
        else if (a.name == "bottom") pd.margin_bottom = attr_u32(a);
        else if (a.name == "header") pd.margin_header = attr_u32(a);
        else if (a.name == "footer") pd.margin_footer = attr_u32(a);
        else if (a.name == "gutter") pd.margin_gutter = attr_u32(a);
    });
}

// The four counters are plain numbers, but pageStartsOn is also mirrored into bits 20-21 of
// def.attr: "EVEN" gives 2, stored as 2 << 20 = 0x200000. Any word other than the two listed gives
// 0.
void read_start_num_attributes(const XmlEvent& ev, model::SectionDef& def) {
    for_each_attr(ev, [&](const XmlAttr& a) {
        if (a.name == "page") def.page_start_number = attr_u16(a);
        else if (a.name == "pic") def.picture_start_number = attr_u16(a);
        else if (a.name == "tbl") def.table_start_number = attr_u16(a);
        else if (a.name == "equation") def.equation_start_number = attr_u16(a);
        else if (a.name == "pageStartsOn") {
            std::string v = attr_string(a);
            def.page_starts_on = v == "ODD" ? 1 : v == "EVEN" ? 2 : 0;
            def.attr = (def.attr & ~(3u << 20)) | (uint32_t(def.page_starts_on) << 20);
        }
    });
}

// border and fill carry a word where the other attributes carry 0 or 1, and only "HIDE_ALL" sets
// their flags. An attribute that is present but holds another value clears its flag; an absent one
// leaves it alone.
void read_visibility_attributes(const XmlEvent& ev, model::SectionDef& def) {
    for_each_attr(ev, [&](const XmlAttr& a) {
        if (a.name == "hideFirstHeader") def.hide_header = attr_string(a) == "1";
        else if (a.name == "hideFirstFooter") def.hide_footer = attr_string(a) == "1";
        else if (a.name == "hideFirstMasterPage") def.hide_master_page = attr_string(a) == "1";
        else if (a.name == "border") def.hide_border = attr_string(a) == "HIDE_ALL";
        else if (a.name == "fill") def.hide_fill = attr_string(a) == "HIDE_ALL";
        else if (a.name == "hideFirstEmptyLine") def.hide_empty_line = attr_string(a) == "1";
    });
}

// The page border fill's settings as the binary record keeps them: bit 0
// offsets from the paper (else from the body), bit 1 header inside, bit 2
// footer inside, bits 3-4 the filled area (0 paper, 1 page, 2 border).
void read_page_border_fill_attributes(const XmlEvent& ev, model::PageBorderFill& f) {
    // Each branch clears its own bits before setting them, so the attributes may come in any order
    // and bits outside 0-4 survive. For example, textBorder "PAPER", headerInside "1" and fillArea
    // "BORDER" give 1 + 2 + (2 << 3) = 19.
    for_each_attr(ev, [&](const XmlAttr& a) {
        if (a.name == "borderFillIDRef") {
            f.border_fill_id = attr_u16(a);
        } else if (a.name == "textBorder") {
            f.attr = (f.attr & ~1u) | (upper_equals(attr_string(a), "PAPER") ? 1u : 0u);
        } else if (a.name == "headerInside") {
            f.attr = (f.attr & ~2u) | (attr_string(a) == "1" ? 2u : 0u);
        } else if (a.name == "footerInside") {
            f.attr = (f.attr & ~4u) | (attr_string(a) == "1" ? 4u : 0u);
        } else if (a.name == "fillArea") {
            const std::string v = attr_string(a);
            const uint32_t area = upper_equals(v, "PAGE") ? 1u : upper_equals(v, "BORDER") ? 2u : 0u;
            f.attr = (f.attr & ~(3u << 3)) | (area << 3);
        }
    });
}

void read_page_border_offset_attributes(const XmlEvent& ev, model::PageBorderFill& f) {
    for_each_attr(ev, [&](const XmlAttr& a) {
        // Offsets are read as signed but stored in unsigned fields, so the cast keeps the 16-bit
        // pattern: -1 is held as 65535.
        const auto v = static_cast<uint16_t>(attr_i16(a));
        if (a.name == "left") f.offset_left = v;
        else if (a.name == "right") f.offset_right = v;
        else if (a.name == "top") f.offset_top = v;
        else if (a.name == "bottom") f.offset_bottom = v;
    });
}

// The three page border fills of a section (both, even and odd pages) in the
// order the binary form stores them: the one for both pages leads, the even
// and odd ones follow. A missing one takes the leading one's place.
struct PageBorderFills {
    // An empty slot means that no element of that kind was seen, which store() relies on to choose
    // the substitutes.
    std::optional<model::PageBorderFill> both, even, odd;

    // Picks the slot by type, with a missing or unknown type counting as both. The pointer
    // returned leads into this object, so that the caller can add the offsets that arrive later as
    // child elements; it must not outlive the object.
    model::PageBorderFill* start(const XmlEvent& ev) {
        std::optional<model::PageBorderFill>* slot = &both;
        if (auto t = ev.attributes().find("type")) {
            const std::string v = attr_string(*t);
            if (upper_equals(v, "EVEN")) slot = &even;
            else if (upper_equals(v, "ODD")) slot = &odd;
        }
        // A second element of the same kind starts again from defaults, so nothing of the first
        // one is left.
        slot->emplace();
        read_page_border_fill_attributes(ev, **slot);
        return &**slot;
    }

    // Has to run after the last border element, since the substitutes depend on which kinds turned
    // up. With only even and odd present, even leads and the result is even, even, odd; with only
    // odd, all three are odd. With none, def keeps what it had.
    void store(model::SectionDef& def) const {
        if (!both && !even && !odd) return;
        const model::PageBorderFill lead = both ? *both : even ? *even : *odd;
        def.page_border_fill = lead;
        def.extra_page_border_fills = {even.value_or(lead), odd.value_or(lead)};
    }
};

// Both lists grow by one entry per element, with 0 for a missing attribute, so widths[i] and
// gaps[i] keep describing the same column.
void read_col_sz_attributes(const XmlEvent& ev, model::ColumnDef& cd) {
    uint16_t width = 0, gap = 0;
    for_each_attr(ev, [&](const XmlAttr& a) {
        if (a.name == "width") width = attr_u16(a);
        else if (a.name == "gap") gap = attr_u16(a);
    });
    cd.widths.push_back(width);
    cd.gaps.push_back(gap);
    cd.explicit_widths = true;
}

void read_col_line_attributes(const XmlEvent& ev, model::ColumnDef& cd) {
    for_each_attr(ev, [&](const XmlAttr& a) {
        if (a.name == "type") cd.separator_type = parse_line_type(attr_string(a));
        else if (a.name == "width") cd.separator_width = parse_line_width_index(attr_string(a));
        else if (a.name == "color") cd.separator_color = attr_color(a);
    });
}

// The attribute word as the binary form keeps it: kind, count, direction,
// same width.
void compose_column_attr(model::ColumnDef& cd) {
    // Kind sits in bits 0-1, count in bits 2-9, direction in bit 10 and same width in bit 12. Kind
    // 1 with two columns of the same width, left to right, gives 1 + (2 << 2) + (1 << 12) = 4105.
    // The count is caped at 255 because masking alone would turn 300 into 44; cd.column_count
    // itself keeps the full number.
    cd.attr = static_cast<uint16_t>((cd.column_type & 3u) | ((std::min<uint16_t>(cd.column_count, 255) & 0xFFu) << 2) |
                                    ((cd.right_to_left ? 1u : 0u) << 10) | ((cd.same_width ? 1u : 0u) << 12));
}

}  // namespace

// Enough by itself for a colPr without children; read_col_pr() starts from its result and adds
// them.
model::ColumnDef read_col_pr_attributes(const XmlEvent& ev) {
    model::ColumnDef cd;
    for_each_attr(ev, [&](const XmlAttr& a) {
        if (a.name == "type") {
            std::string v = attr_string(a);
            cd.column_type = (v == "PARALLEL" || v == "Parallel")                     ? 2
                             : (v == "BALANCED_NEWSPAPER" || v == "BalancedNewspaper") ? 1
                                                                                       : 0;
        } else if (a.name == "layout") {
            cd.right_to_left = attr_string(a) == "RIGHT";
        } else if (a.name == "sameSz") {
            cd.same_width = attr_u8(a) != 0;
        } else if (a.name == "sameGap") {
            cd.spacing = static_cast<uint16_t>(attr_i16(a));
        } else if (a.name == "colCount") {
            cd.column_count = attr_u16(a);
        }
    });
    // Composed after the loop because the word combines several attributes, whose order is not
    // fixed. The children read later change none of its inputs.
    compose_column_attr(cd);
    return cd;
}

// End of input ends the loop just as the end tag does, and returns what was gathered so far; only
// a failed read is an error.
std::expected<model::ColumnDef, model::HwpxError> read_col_pr(const XmlEvent& ev, XmlReader& reader) {
    model::ColumnDef cd = read_col_pr_attributes(ev);
    while (true) {
        auto e = reader.next();
        if (!e) return std::unexpected(xml_error("colPr: ", e.error()));
        if (e->kind == XmlEventKind::Eof) break;
        std::string_view l = e->local_name();
        if (e->kind == XmlEventKind::End && l == "colPr") break;
        if (e->kind == XmlEventKind::Start) {
            if (l == "colSz") read_col_sz_attributes(*e, cd);
            else if (l == "colLine") read_col_line_attributes(*e, cd);
            // Moves past the child's content and end tag, so that nothing nested in it is taken
            // for a column entry. A self-closing child has no end tag, which is why the branch
            // below must not skip.
            if (auto s = skip_element(reader); !s) return std::unexpected(std::move(s.error()));
        } else if (e->kind == XmlEventKind::Empty) {
            if (l == "colSz") read_col_sz_attributes(*e, cd);
            else if (l == "colLine") read_col_line_attributes(*e, cd);
        }
    }
    return cd;
}

// Settings go straight into def, while the column definition is returned for the caller to place.
// After an error def may be partly filled, and the page borders are not stored.
std::expected<std::optional<model::ColumnDef>, model::HwpxError> read_sec_pr(XmlReader& reader,
                                                                             model::SectionDef& def) {
    std::optional<model::ColumnDef> col;
    PageBorderFills borders;
    model::PageBorderFill* open_border = nullptr;  // the page border fill whose children are being read
    while (true) {
        auto ev = reader.next();
        if (!ev) return std::unexpected(xml_error("secPr: ", ev.error()));
        if (ev->kind == XmlEventKind::Eof) {
            borders.store(def);
            return col;
        }
        std::string_view l = ev->local_name();
        if (ev->kind == XmlEventKind::End) {
            if (l == "pageBorderFill") open_border = nullptr;
            if (l == "secPr") {
                borders.store(def);
                return col;
            }
            continue;
        }
        // Elements are matched by name at whatever depth they occur, and unknown ones are passed
        // over without skipping their children. That is how a margin nested inside another element
        // is still found.
        if (!ev->is_start_or_empty()) continue;
        const bool start = ev->kind == XmlEventKind::Start;
        if (l == "pageBorderFill") {
            model::PageBorderFill* f = borders.start(*ev);
            // A self-closing element sends no end event to reset the pointer, so it is never
            // opened; otherwise a later offset would be written into it.
            open_border = start ? f : nullptr;
        } else if (l == "offset") {
            if (open_border) read_page_border_offset_attributes(*ev, *open_border);
        } else if (l == "colPr") {
            if (start) {
                auto c = read_col_pr(*ev, reader);
                if (!c) return std::unexpected(std::move(c.error()));
                // A later colPr replaces an earlier one, so the last in the section definition is
                // returned.
                col = std::move(*c);
            } else {
                col = read_col_pr_attributes(*ev);
            }
        } else if (l == "pagePr") {
            read_page_pr_attributes(*ev, def.page_def);
        } else if (l == "margin") {
            read_margin_attributes(*ev, def.page_def);
        } else if (l == "startNum") {
            read_start_num_attributes(*ev, def);
        } else if (l == "visibility") {
            read_visibility_attributes(*ev, def);
        } else if (start && (l == "footNotePr" || l == "endNotePr")) {
            // The note reader takes over the shared reader for the element's children. A
            // self-closing element has none, so the shape already in def stays.
            auto ns = read_note_pr(reader, l);
            if (!ns) return std::unexpected(std::move(ns.error()));
            (l == "footNotePr" ? def.footnote_shape : def.endnote_shape) = *ns;
        }
    }
}

}  // namespace drel::hwpx

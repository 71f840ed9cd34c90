/*
 * Turns one control, given as its id, its own data and the records below it, into a
 * model::Control. parse_control picks the reader by id; small controls are decoded from the data
 * alone, while tables, notes, equations and form objects also search the subtree for their record.
 * Paragraph lists start after a LIST_HEADER and go to parse_paragraphs, so the readers here mainly
 * decide where such a list begins and ends. There is no error result: missing records and data
 * below a reader's minimum size leave the model's defaults, and an unrecognised id becomes an
 * Unknown control.
 */
#include "parser/control.h"

#include <algorithm>
#include <limits>
#include <string>

#include "base/byte_cursor.h"
#include "base/utf.h"
#include "parser/body_records.h"
#include "parser/body_text.h"
#include "parser/control/shape.h"

namespace drel::parser {

using base::ByteCursor;
using namespace body;
using model::Control;
using model::ControlKind;

namespace {

// A counted string read strictly; the flag tells whether the read succeeded
// (on short data the cursor is at the end, on undecodable units after them).
struct CountedString {
    std::string text;
    // Needed because a failed read and a stored empty string both leave `text` empty; read_eqedit
    // depends on the difference.
    bool ok = false;
};

CountedString read_counted_string(ByteCursor& c) {
    auto s = read_utf16_string(c);
    if (!s) return {};
    return {std::move(*s), true};
}

// The alignment sits in bits 5 and 6 of a list header's attribute word: 0x40 shifted right by 5
// gives 2, Bottom. The value 3 falls back to Top. Cells, captions, headers and footers share this
// decoding.
model::VertAlign list_vert_align(uint32_t list_attr) {
    switch ((list_attr >> 5) & 3) {
        case 1: return model::VertAlign::Center;
        case 2: return model::VertAlign::Bottom;
        default: return model::VertAlign::Top;
    }
}

// A miss returns records.size(), not a special value, so callers can compare against the size or
// use the result directly as a length for first().
size_t first_of(std::span<const HwpRecord> records, uint16_t tag, size_t from = 0) {
    for (size_t i = from; i < records.size(); ++i)
        if (records[i].tag_id == tag) return i;
    return records.size();
}

// The paragraph list that starts at the first LIST_HEADER of a control.
struct ListRead {
    // Points into the records handed to read_list and must not outlive them; null means that the
    // control has no list.
    const HwpRecord* header = nullptr;
    std::vector<model::HwpParagraph> paragraphs;
};

ListRead read_list(std::span<const HwpRecord> subtree) {
    ListRead out;
    const size_t i = first_of(subtree, tags::LIST_HEADER);
    if (i == subtree.size()) return out;
    out.header = &subtree[i];
    // The list runs to the end of the subtree. Tables do not use this function, because their
    // subtree holds many lists that have to be cut apart.
    out.paragraphs = parse_paragraphs(subtree.subspan(i + 1));
    return out;
}

// ---- tables ---------------------------------------------------------------------------

void read_table_record(std::span<const uint8_t> data, model::HwpTable& t) {
    ByteCursor c(data);
    t.attr = c.u32();
    // The two low bits choose the page break; both 1 and 3 mean CellBreak. Bit 2 is the repeated
    // header row.
    switch (t.attr & 3) {
        case 0: t.page_break = model::TablePageBreak::None; break;
        case 2: t.page_break = model::TablePageBreak::RowBreak; break;
        default: t.page_break = model::TablePageBreak::CellBreak; break;
    }
    t.repeat_header = (t.attr & 4) != 0;
    t.rows = c.u16();
    t.cols = c.u16();
    t.cell_spacing = c.i16();
    for (auto& v : t.padding) v = c.i16();
    // A subtree can hold more than one TABLE record, and each is read into the same table, so
    // whatever an earlier one appended is cleared first.
    t.row_sizes.clear();
    // The loop stops when the data does, so a record claiming 1000 rows with 6 bytes left gives 3
    // row sizes, and `rows` is then lowered to 3 to match.
    for (uint16_t r = 0; r < t.rows && c.has(2); ++r) t.row_sizes.push_back(c.u16());
    // Rows whose cell counts the record does not hold are not there.
    if (t.row_sizes.size() < t.rows) t.rows = static_cast<uint16_t>(t.row_sizes.size());
    t.border_fill_id = c.u16();
    t.zones.clear();
    t.raw_table_tail.clear();
    if (c.has(2)) {
        const uint16_t zones = c.u16();
        for (uint16_t z = 0; z < zones; ++z) {
            // A zone takes 10 bytes and is read whole or not at all. Once too few remain, nothing
            // more is consumed, so the leftover bytes end up in raw_table_tail.
            if (!c.has(10)) continue;
            model::CellZone zone;
            zone.start_row = c.u16();
            zone.start_col = c.u16();
            zone.end_row = c.u16();
            zone.end_col = c.u16();
            zone.border_fill_id = c.u16();
            t.zones.push_back(zone);
        }
    }
    if (!c.at_end()) t.raw_table_tail.assign(c.rest().begin(), c.rest().end());
}

// Decodes the fixed fields of a cell's LIST_HEADER and keeps whatever follows them as a raw tail.
// The cell's paragraphs are not read here; read_table adds them, since only it knows where the
// cell's records end.
model::HwpCell read_cell(const HwpRecord& record) {
    const std::span<const uint8_t> data = record.data;
    model::HwpCell cell;
    ByteCursor c(data);
    c.u32();
    const uint32_t attr = c.u32();
    cell.text_direction = static_cast<uint8_t>(attr & 7);
    cell.vertical_align = list_vert_align(attr);
    // The cell's flags are the upper half of the attribute word. With 0x00040020 the flags are 4,
    // which marks a header cell, and bits 5 and 6 give 1, which centres the text.
    cell.list_flags = static_cast<uint16_t>(attr >> 16);
    cell.has_margin = (cell.list_flags & 1) != 0;
    cell.is_header = (cell.list_flags & 4) != 0;
    cell.col = c.u16();
    cell.row = c.u16();
    cell.col_span = c.u16();
    cell.row_span = c.u16();
    cell.width = c.u32();
    cell.height = c.u32();
    for (auto& v : cell.padding) v = c.i16();
    cell.border_fill_id = c.u16();
    if (!c.at_end()) {
        const auto tail = c.rest();
        // The difference of the sizes is the offset in the payload where the fixed fields end and
        // the tail begins.
        cell.raw_list_header_tail = keep_payload(record, data.size() - tail.size());
        // The name's unit count lies at offset 15 of the tail and its UTF-16 units from 17. A
        // count of 2 needs 17 + 4 = 21 bytes; with 20 the cell stays unnamed, and the bytes are
        // still in the raw tail.
        if (tail.size() >= 18) {
            const uint16_t count = ByteCursor::peek<uint16_t>(tail, 15);
            if (count > 0 && tail.size() >= 17 + size_t{count} * 2) {
                std::string name = base::utf16le_to_utf8_lossy(tail.subspan(17, size_t{count} * 2));
                if (!name.empty()) cell.name = std::move(name);
            }
        }
    }
    return cell;
}

// Reads the caption from the list in front of the first TABLE record, then walks the subtree once
// more and makes a cell of each list header met after that record.
Control read_table(std::span<const uint8_t> data, std::span<const HwpRecord> subtree) {
    model::HwpTable t;
    if (!data.empty()) {
        t.common = parse_common_obj_attr(data);
        t.raw_ctrl_data.assign(data.begin(), data.end());
        // The outer margins are four 16-bit values in bytes 24 to 31, hence the minimum of 32.
        if (data.size() >= 32)
            for (size_t k = 0; k < 4; ++k) t.outer_margin[k] = ByteCursor::peek<int16_t>(data, 24 + 2 * k);
    }

    const size_t table_at = first_of(subtree, tags::TABLE);
    if (table_at < subtree.size()) {
        // The search covers only the records before the table, so a cell's list header cannot be
        // mistaken for a caption.
        const size_t caption_at = first_of(subtree.first(table_at), tags::LIST_HEADER);
        if (caption_at < table_at) t.caption = parse_caption(subtree.subspan(caption_at, table_at - caption_at));
    }

    bool seen_table = false;
    size_t i = 0;
    while (i < subtree.size()) {
        const HwpRecord& r = subtree[i];
        if (r.tag_id == tags::TABLE) {
            read_table_record(r.data, t);
            // Room for the cells that follow (their list headers at this
            // level); counted once, whatever a file repeats.
            if (!seen_table) {
                size_t cells = 0;
                for (size_t j = i + 1; j < subtree.size(); ++j)
                    cells += subtree[j].tag_id == tags::LIST_HEADER && subtree[j].level == r.level;
                t.cells.reserve(cells);
            }
            seen_table = true;
            ++i;
        } else if (r.tag_id == tags::LIST_HEADER) {
            const uint16_t level = r.level;
            size_t j = i + 1;
            if (!seen_table) {
                // A list before the table record is the caption already read above, so its records
                // are stepped over without making a cell.
                while (j < subtree.size() &&
                       !(subtree[j].level <= level && (subtree[j].tag_id == tags::LIST_HEADER || subtree[j].tag_id == tags::TABLE)))
                    ++j;
            } else {
                // A cell ends at a shallower record, or at a LIST_HEADER or TABLE of its own
                // level. Deeper ones belong to content nested in the cell, such as a table inside
                // it, and must stay in its range for parse_paragraphs.
                while (j < subtree.size()) {
                    const auto& q = subtree[j];
                    if (q.level < level || (q.level == level && (q.tag_id == tags::LIST_HEADER || q.tag_id == tags::TABLE))) break;
                    ++j;
                }
                model::HwpCell cell = read_cell(r);
                cell.paragraphs = parse_paragraphs(subtree.subspan(i + 1, j - i - 1));
                t.cells.push_back(std::move(cell));
            }
            i = j;
        } else {
            ++i;
        }
    }
    // Both calls need the complete cell list, so they follow the loop, and the grid is built last,
    // from the table as fitted.
    model::fit_table_to_cells(t);
    model::rebuild_cell_grid(t);
    return Control::make<ControlKind::Table>(std::move(t));
}

// ---- headers, footers, notes ------------------------------------------------------------

model::HeaderFooter read_header_footer(std::span<const uint8_t> data, std::span<const HwpRecord> subtree) {
    model::HeaderFooter h;
    if (!data.empty()) {
        h.attr = ByteCursor::peek<uint32_t>(data, 0);
        // The low two bits are 1 for even pages and 2 for odd pages; 0 and 3 both mean every page.
        switch (h.attr & 3) {
            case 1: h.apply = model::HeaderFooterApply::Even; break;
            case 2: h.apply = model::HeaderFooterApply::Odd; break;
            default: h.apply = model::HeaderFooterApply::Both; break;
        }
        // The first four bytes are the attribute word held in `attr`, so only what follows them is
        // kept raw.
        if (data.size() >= 5) h.raw_ctrl_data.assign(data.begin() + 4, data.end());
    }
    ListRead list = read_list(subtree);
    if (list.header) {
        const auto& d = list.header->data;
        h.raw_list_header.assign(d.begin(), d.end());
        // The list attribute word lies at offset 4, behind a first word that is not decoded. The
        // size and reference fields need 18 bytes; a shorter header still gives the alignment and
        // is kept raw in full.
        if (d.size() >= 8) h.vertical_align = list_vert_align(ByteCursor::peek<uint32_t>(d, 4));
        if (d.size() >= 18) {
            h.text_width = ByteCursor::peek<uint32_t>(d, 8);
            h.text_height = ByteCursor::peek<uint32_t>(d, 12);
            h.text_ref = d[16];
            h.num_ref = d[17];
        }
    }
    h.paragraphs = std::move(list.paragraphs);
    return h;
}

// The number needs only 2 bytes, but the other fields are taken together from 16 bytes up, so data
// of 8 bytes gives the number and leaves the rest at their defaults.
model::Note read_note(std::span<const uint8_t> data, std::span<const HwpRecord> subtree) {
    model::Note n;
    if (data.size() >= 2) n.number = ByteCursor::peek<uint16_t>(data, 0);
    if (data.size() >= 16) {
        n.prefix_char = model::char_from_u16(ByteCursor::peek<uint16_t>(data, 4));
        n.suffix_char = model::char_from_u16(ByteCursor::peek<uint16_t>(data, 6));
        n.number_shape = ByteCursor::peek<uint32_t>(data, 8);
        n.instance_id = ByteCursor::peek<uint32_t>(data, 12);
    }
    n.paragraphs = read_list(subtree).paragraphs;
    return n;
}

// ---- small controls ---------------------------------------------------------------------

model::AutoNumber read_auto_number(std::span<const uint8_t> data) {
    model::AutoNumber a;
    if (data.size() < 4) return a;
    ByteCursor c(data);
    const uint32_t attr = c.u32();
    a.number_type = model::number_type_from_bits(attr);
    // The format is bits 4 to 11 and superscript is bit 12: 0x1021 gives format 2 with superscript
    // set.
    a.format = static_cast<uint8_t>((attr >> 4) & 0xFF);
    a.superscript = (attr & (1u << 12)) != 0;
    a.stored_number = c.u16();
    a.user_symbol = model::char_from_u16(c.u16());
    a.prefix_char = model::char_from_u16(c.u16());
    a.suffix_char = model::char_from_u16(c.u16());
    return a;
}

model::NewNumber read_new_number(std::span<const uint8_t> data) {
    model::NewNumber n;
    // The number follows the attribute word, so anything below 6 bytes yields the default object
    // and not a type without its number.
    if (data.size() < 6) return n;
    n.number_type = model::number_type_from_bits(ByteCursor::peek<uint32_t>(data, 0));
    n.number = ByteCursor::peek<uint16_t>(data, 4);
    return n;
}

model::PageNumberPos read_page_number_pos(std::span<const uint8_t> data) {
    model::PageNumberPos p;
    if (data.size() < 4) return p;
    ByteCursor c(data);
    const uint32_t attr = c.u32();
    // The format is the low byte and the position the four bits above it: 0x0501 gives format 1 at
    // position 5.
    p.format = static_cast<uint8_t>(attr & 0xFF);
    p.position = static_cast<uint8_t>((attr >> 8) & 0xF);
    p.user_symbol = model::char_from_u16(c.u16());
    p.prefix_char = model::char_from_u16(c.u16());
    p.suffix_char = model::char_from_u16(c.u16());
    p.dash_char = model::char_from_u16(c.u16());
    return p;
}

model::PageHide read_page_hide(std::span<const uint8_t> data) {
    model::PageHide h;
    // The flags are bits of the first byte, yet a whole 4-byte word is required. A value of 0x21
    // hides the header and the page number.
    if (data.size() < 4) return h;
    const uint8_t b = data[0];
    h.hide_header = (b & 1) != 0;
    h.hide_footer = (b & 2) != 0;
    h.hide_master_page = (b & 4) != 0;
    h.hide_border = (b & 8) != 0;
    h.hide_fill = (b & 16) != 0;
    h.hide_page_number = (b & 32) != 0;
    return h;
}

model::Bookmark read_bookmark(std::span<const uint8_t> data) {
    model::Bookmark b;
    if (data.size() < 2) return b;
    ByteCursor c(data);
    b.name = read_counted_string(c).text;
    return b;
}

model::CharOverlap read_char_overlap(std::span<const uint8_t> data) {
    model::CharOverlap o;
    if (data.size() < 2) return o;
    ByteCursor c(data);
    const uint16_t count = c.u16();
    // The stored count is not relied on for the allocation: a count of 5 with 6 bytes left reads 3
    // units.
    const size_t n = std::min<size_t>(count, c.remaining() / 2);
    std::vector<uint16_t> units(n);
    for (auto& u : units) u = c.u16();
    for (size_t k = 0; k < n; ++k) {
        const uint16_t u = units[k];
        // Joins a surrogate pair into one character: 0xD83D and 0xDE00 give 0x10000 + 0xF400 +
        // 0x200 = 0x1F600. A surrogate without its partner matches neither branch and is left out.
        if (u >= 0xD800 && u <= 0xDBFF && k + 1 < n && units[k + 1] >= 0xDC00 && units[k + 1] <= 0xDFFF) {
            o.chars.push_back(0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(units[k + 1]) - 0xDC00));
            ++k;
        } else if (u < 0xD800 || u > 0xDFFF) {
            o.chars.push_back(u);
        }
    }
    o.border_type = c.u8();
    o.inner_char_size = c.u8();
    o.expansion = c.u8();
    const uint8_t m = c.u8();
    // The number of ids is bounded by the data in the same way, at 4 bytes per id.
    const size_t shapes = std::min<size_t>(m, c.remaining() / 4);
    for (size_t k = 0; k < shapes; ++k) o.char_shape_ids.push_back(c.u32());
    return o;
}

// ---- dutmal (text with a small annotation above or below) --------------------------------

constexpr uint32_t kDutmalId = model::make_ctrl_id("tdut");

// Main text, annotation, then position (0 above, 1 below), size ratio,
// option, style and alignment, u32 each.
model::Dutmal read_dutmal(std::span<const uint8_t> data) {
    model::Dutmal d;
    ByteCursor c(data);
    // The two strings vary in length, so later fields have no fixed offset and the reading order
    // matters. A string that cannot be decoded comes out empty but its units are consumed, which
    // keeps the following fields aligned.
    d.main_text = read_counted_string(c).text;
    d.sub_text = read_counted_string(c).text;
    d.position_bottom = c.u32() == 1;
    d.size_ratio = c.u32();
    d.option = static_cast<uint8_t>(c.u32());
    d.style_id = static_cast<uint16_t>(c.u32());
    d.alignment = static_cast<uint8_t>(c.u32());
    return d;
}

// ---- equations ----------------------------------------------------------------------------

bool starts_with(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// After the fixed fields the record has one of two layouts: version and font name directly, or an
// extra 16-bit word in front of them. The first is tried on a separate cursor, and `eq` is changed
// only once it fits completely.
void read_eqedit(std::span<const uint8_t> data, model::Equation& eq) {
    ByteCursor c(data);
    eq.attr = c.u32();
    eq.script = read_counted_string(c).text;
    eq.font_size = c.u32(1000);
    eq.color = c.u32();
    eq.baseline = c.i16();
    const size_t p = c.position();

    if (c.remaining() >= 2) {
        ByteCursor t(data.subspan(p));
        CountedString v = read_counted_string(t);
        // The font name may be absent, so it counts as read until an attempt fails; a version
        // string that fills the rest alone can then be accepted.
        CountedString f{{}, true};
        if (v.ok && !t.at_end()) f = read_counted_string(t);
        const bool consumed = t.at_end();
        // Fitting the length is not enough. An extra word of 0 looks like an empty version, and
        // the real version is then taken for the font name; since that is no known font name, the
        // trial is rejected and the second layout is read.
        const bool recognised = (v.text.size() > 16 && starts_with(v.text, "Equation Version ")) ||
                                (v.text.empty() && (f.text == "HancomEQN" || f.text == "HYhwpEQ"));
        if (v.ok && f.ok && consumed && recognised) {
            eq.version = std::move(v.text);
            if (!f.text.empty()) eq.font_name = std::move(f.text);
            return;
        }
    }

    // Starts again at the same position, this time with the extra word first.
    ByteCursor t(data.subspan(p));
    eq.extra_word = t.i16();
    eq.version = read_counted_string(t).text;
    if (t.remaining() >= 2) {
        CountedString f = read_counted_string(t);
        // An unreadable font name leaves the one that read_equation set beforehand.
        if (f.ok) eq.font_name = std::move(f.text);
    }
}

Control read_equation(std::span<const uint8_t> data, std::span<const HwpRecord> subtree) {
    model::Equation eq;
    eq.font_name = "HYhwpEQ";
    eq.common = parse_common_obj_attr(data);
    eq.raw_ctrl_data.assign(data.begin(), data.end());
    // Without an equation record `at` is the subtree's size, so the search below covers all
    // records and a caption is still found.
    const size_t at = first_of(subtree, tags::EQEDIT);
    if (at < subtree.size()) read_eqedit(subtree[at].data, eq);
    // A caption list stored before the equation record.
    const size_t caption_at = first_of(subtree.first(at), tags::LIST_HEADER);
    if (caption_at < at) eq.caption = parse_caption(subtree.subspan(caption_at, at - caption_at));
    return Control::make<ControlKind::Equation>(std::move(eq));
}

// ---- form objects -------------------------------------------------------------------------

// A plain decimal number with an optional leading '+' (and '-' when signed);
// anything else, or an overflow, gives 0.
template <typename T>
T parse_decimal(std::string_view s) {
    bool negative = false;
    // For an unsigned type a '-' is not removed, so it fails the digit test below and the result
    // is 0.
    if (!s.empty() && (s.front() == '+' || (std::is_signed_v<T> && s.front() == '-'))) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    if (s.empty() || !std::all_of(s.begin(), s.end(), [](char ch) { return ch >= '0' && ch <= '9'; })) return 0;
    uint64_t v = 0;
    for (char ch : s) {
        // Tests before multiplying whether v * 10 plus the digit still fits in 64 bits, since the
        // wrapped result could not be recognised afterwards.
        if (v > (std::numeric_limits<uint64_t>::max() - uint64_t(ch - '0')) / 10) return 0;
        v = v * 10 + uint64_t(ch - '0');
    }
    if constexpr (std::is_signed_v<T>) {
        // The negative range reaches one further: for int32_t, "-2147483648" is accepted while
        // "2147483648" gives 0.
        const uint64_t limit = uint64_t(std::numeric_limits<T>::max()) + (negative ? 1 : 0);
        if (v > limit) return 0;
        return negative ? static_cast<T>(-static_cast<int64_t>(v)) : static_cast<T>(v);
    } else {
        if (v > uint64_t(std::numeric_limits<T>::max())) return 0;
        return static_cast<T>(v);
    }
}

// Walks entries of the form key:type:value separated by spaces. A wstring carries its length
// before the text, so the text may itself hold spaces and colons: "Text:wstring:3:a b Value:int:1"
// gives Text "a b" and Value 1.
void walk_form_properties(std::u32string_view text, model::FormObject& form) {
    const size_t n = text.size();
    auto find_from = [&](char32_t ch, size_t from) {
        size_t k = from;
        while (k < n && text[k] != ch) ++k;
        return k;
    };
    auto utf8 = [](std::u32string_view s) { return base::utf32_to_utf8(s); };

    size_t i = 0;
    while (i < n) {
        while (i < n && text[i] == U' ') ++i;
        if (i >= n) break;
        const size_t key_end = find_from(U':', i);
        const std::string key = utf8(text.substr(i, key_end - i));
        // A missing colon makes find_from return n; the clamp keeps `i` within the text, as substr
        // throws for a start beyond the end.
        i = std::min(n, key_end + 1);
        const size_t type_end = find_from(U':', i);
        const std::string type = utf8(text.substr(i, type_end - i));
        i = std::min(n, type_end + 1);

        if (type == "wstring") {
            const size_t len_end = find_from(U':', i);
            const uint64_t len = parse_decimal<uint64_t>(utf8(text.substr(i, len_end - i)));
            i = std::min(n, len_end + 1);
            // The length counts UTF-32 elements and is cut to what is left. One that is no valid
            // number parses as 0 and gives an empty value.
            const size_t take = static_cast<size_t>(std::min<uint64_t>(len, n - i));
            set_form_property(key, utf8(text.substr(i, take)), form);
            i += take;
        } else if (type == "bool" || type == "int") {
            const size_t value_end = find_from(U' ', i);
            set_form_property(key, utf8(text.substr(i, value_end - i)), form);
            i = value_end;
        } else if (type == "set") {
            // Only the set's own prefix up to the next colon is skipped, so its members are read
            // as ordinary entries: in "G:set:20:Name:wstring:2:ab" the walk goes on at "Name", and
            // G itself is not stored.
            i = std::min(n, find_from(U':', i) + 1);
        } else {
            // An entry of another type is dropped up to the next space.
            i = find_from(U' ', i);
        }
    }
}

Control read_form_object(std::span<const uint8_t> data, std::span<const HwpRecord> subtree) {
    model::FormObject form;
    if (data.size() >= 20) {
        form.width = ByteCursor::peek<uint32_t>(data, 12);
        form.height = ByteCursor::peek<uint32_t>(data, 16);
    }
    const size_t at = first_of(subtree, tags::FORM_OBJECT);
    if (at < subtree.size()) {
        std::span<const uint8_t> rec = subtree[at].data;
        // The type mark takes the first 4 bytes and the count of property units lies at offset 12,
        // so the text starts at 14. A mark that matches none of the four below gives a push
        // button.
        if (rec.size() >= 14) {
            const std::string_view type(reinterpret_cast<const char*>(rec.data()), 4);
            if (type == "tbc+") form.form_type = model::FormType::CheckBox;
            else if (type == "boc+") form.form_type = model::FormType::ComboBox;
            else if (type == "tbr+") form.form_type = model::FormType::RadioButton;
            else if (type == "tde+") form.form_type = model::FormType::Edit;
            else form.form_type = model::FormType::PushButton;
            const uint16_t count = ByteCursor::peek<uint16_t>(rec, 12);
            // The property text is read only when the record holds all of it; otherwise the form
            // keeps just its type and size.
            if (rec.size() >= 14 + size_t{count} * 2) {
                const std::string props = base::utf16le_to_utf8_lossy(rec.subspan(14, size_t{count} * 2));
                walk_form_properties(base::utf8_to_utf32(props), form);
            }
        }
    }
    return Control::make<ControlKind::FormObject>(std::move(form));
}

// ---- fields -------------------------------------------------------------------------------

Control read_field(uint32_t id, std::span<const uint8_t> data) {
    model::Field f;
    f.ctrl_id = id;
    // The fixed part is 4 + 1 + 2 = 7 bytes. This test also keeps the subtraction of 7 below from
    // wrapping.
    if (data.size() > 6) {
        ByteCursor c(data);
        f.attr = c.u32();
        f.extra_attr = c.u8();
        const uint16_t len = c.u16();
        if (len > 0 && data.size() - 7 >= size_t{len} * 2)
            f.command = base::utf16le_to_utf8_lossy(c.bytes(size_t{len} * 2));
        // The id and the memo index are optional, and the index is read only when an id precedes
        // it.
        if (c.has(4)) {
            f.id = c.u32();
            if (c.has(4)) f.memo_index = c.u32();
        }
    }
    f.field_type = model::field_type_from_ctrl_id(id);
    // The command can turn only an unknown field into a memo; a type already known from the id
    // stands. This must follow the reading of the command.
    if (f.field_type == model::FieldType::Unknown && f.command.size() >= 5 && starts_with(f.command, "MEMO/"))
        f.field_type = model::FieldType::Memo;
    return Control::make<ControlKind::Field>(std::move(f));
}

}  // namespace

// The first record must be the caption's LIST_HEADER, which is not checked here, and the rest must
// end where the caption does: all of them are read as its paragraphs.
model::Caption parse_caption(std::span<const HwpRecord> records) {
    model::Caption cap;
    if (records.empty()) return cap;
    ByteCursor c(records[0].data);
    c.u32();
    cap.vertical_align = list_vert_align(c.u32());
    const uint32_t attr = c.u32();
    // Bits 0 and 1 are the direction and bit 2 the margin flag: 5 gives direction 1 with the
    // margin included.
    cap.direction = model::CaptionDirection(attr & 3);
    cap.include_margin = (attr & 4) != 0;
    cap.width = c.u32();
    cap.gap = c.i16();
    cap.max_width = c.u32();
    cap.paragraphs = parse_paragraphs(records.subspan(1));
    return cap;
}

// Keys are compared with their case. An unlisted key goes to the general map, where a repeated one
// replaces the earlier value.
void set_form_property(std::string_view key, std::string_view value, model::FormObject& form) {
    if (key == "Name") {
        form.name = value;
    } else if (key == "Text") {
        form.text = value;
    } else if (key == "Caption") {
        form.caption = value;
    } else if (key == "Value") {
        form.value = parse_decimal<int32_t>(value);
    } else if (key == "Enabled") {
        std::string lower(value);
        // The cast matters because tolower is undefined for negative values other than EOF, which
        // a plain char from UTF-8 text can be.
        for (auto& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        // Anything but "0" or "false" in whatever case enables the form, an empty value included.
        form.enabled = !(value == "0" || lower == "false");
    } else if (key == "ForeColor") {
        form.fore_color = parse_decimal<uint32_t>(value);
    } else if (key == "BackColor") {
        form.back_color = parse_decimal<uint32_t>(value);
    } else {
        form.properties[std::string(key)] = std::string(value);
    }
}

// Fixed ids are matched first, then the dutmal id, then the field ids as a group, and what is left
// becomes Unknown. For an unknown control only the id is passed on from here, not its data or
// records.
Control parse_control(uint32_t id, std::span<const uint8_t> data, std::span<const HwpRecord> subtree) {
    namespace ids = model::ctrl_id;
    switch (id) {
        case ids::kTable: return read_table(data, subtree);
        case ids::kGso: return parse_shape_control(data, subtree);
        case ids::kHeader: return Control::make<ControlKind::Header>(read_header_footer(data, subtree));
        case ids::kFooter: return Control::make<ControlKind::Footer>(read_header_footer(data, subtree));
        case ids::kFootnote: return Control::make<ControlKind::Footnote>(read_note(data, subtree));
        case ids::kEndnote: return Control::make<ControlKind::Endnote>(read_note(data, subtree));
        case ids::kHiddenComment: {
            model::HiddenComment h;
            h.paragraphs = read_list(subtree).paragraphs;
            return Control::make<ControlKind::HiddenComment>(std::move(h));
        }
        case ids::kAutoNumber: return Control::make<ControlKind::AutoNumber>(read_auto_number(data));
        case ids::kNewNumber: return Control::make<ControlKind::NewNumber>(read_new_number(data));
        case ids::kPageNumberPos: return Control::make<ControlKind::PageNumberPos>(read_page_number_pos(data));
        case ids::kPageHide: return Control::make<ControlKind::PageHide>(read_page_hide(data));
        case ids::kBookmark: return Control::make<ControlKind::Bookmark>(read_bookmark(data));
        case ids::kCharOverlap: return Control::make<ControlKind::CharOverlap>(read_char_overlap(data));
        case ids::kEquation: return read_equation(data, subtree);
        case ids::kFormObject: return read_form_object(data, subtree);
        default: break;
    }
    if (id == kDutmalId) return Control::make<ControlKind::Dutmal>(read_dutmal(data));
    if (model::is_field_ctrl_id(id)) return read_field(id, data);
    return Control::make<ControlKind::Unknown>(model::UnknownControl::of(id));
}

}  // namespace drel::parser

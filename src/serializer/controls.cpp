// Control records: the CTRL_HEADER of every control and the child records of
// section and column definitions, headers, footers, notes, hidden comments
// and the small inline controls. Tables (table.cpp) and drawing objects
// (shapes.cpp) have their own files. The counterpart of parser::parse_control.

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>

#include <fmt/format.h>

#include "base/utf.h"
#include "base/warnings.h"
#include "parser/control/shape.h"
#include "model/column_attr.h"
#include "serializer/body_text.h"
#include "serializer/body_writer.h"

namespace drel::serializer::body {

using model::Control;
using model::ControlKind;

// ---- shared pieces --------------------------------------------------------------

void WriteContext::lose(std::string kind, std::string text) {
    // The section and paragraph are taken as they stand at the time of the call, so the caller
    // must have set them before it writes a paragraph's records.
    WriteLoss loss{std::move(kind), section, paragraph, std::move(text)};
    // The warning is formatted before the loss is moved into the list. A context without a list,
    // such as the one common_obj_attr_bytes makes, still prints the warning.
    base::warn(fmt_write_loss(loss));
    if (losses) losses->push_back(std::move(loss));
}

void WriteContext::refuse(std::string what) {
    // The first refusal stays and later ones are dropped, so the error names the earliest place
    // that failed. Nothing is thrown: the writer runs on until a caller looks at failed() or
    // error.
    if (error) return;
    std::string where = paragraph ? fmt::format("section {}, paragraph {}", section, *paragraph)
                                  : fmt::format("section {}", section);
    error = SerializeError::unsupported(fmt::format("{} ({})", what, where));
}

// Payloads are copied into this list's own arena and get new offsets through add(); tags and
// levels stay as they are. `other` must be a different list, because its payload spans have to
// stay valid while this arena grows.
void RecordList::append(const RecordList& other, size_t from, size_t to) {
    for (size_t i = from; i < to; ++i) add(other.recs_[i].tag, other.recs_[i].level, other.payload(i));
}

Buffer RecordList::encode(size_t from, size_t to, bool extend_headers) const {
    size_t total = 0;
    // The 10 bytes per record leave room for the record's framing and for the two bytes a widened
    // paragraph header gains. The sum goes into reserve() alone, so it affects reallocation and
    // not the output.
    for (size_t i = from; i < to; ++i) total += recs_[i].size + 10;
    Buffer out;
    out.reserve(total);
    for (size_t i = from; i < to; ++i) {
        const Rec& r = recs_[i];
        const std::span<const uint8_t> p = payload(i);
        // Exactly 22 bytes marks the short form; a paragraph header of another length goes out as
        // it is. The widening happens in a local copy, so the arena stays unchanged and the same
        // list can be encoded with or without it.
        if (extend_headers && r.tag == tags::PARA_HEADER && r.size == 22) {
            uint8_t wide[24] = {};
            std::copy(p.begin(), p.end(), wide);
            append_record(out, r.tag, r.level, wide);
        } else {
            append_record(out, r.tag, r.level, p);
        }
    }
    return out;
}

Buffer encode_kept(std::span<const model::RawRecord> records, size_t from, size_t to) {
    // Needs from <= to <= records.size(), as subspan does not check its range.
    return encode_records(records.subspan(from, to - from));
}

namespace {

// An over-long text turns into a refusal in the context, which is why the callers here can ignore
// the returned flag: they finish and close their record, and the save fails later through
// cx.error.
bool put_string(WriteContext& cx, Buffer& b, std::string_view text, std::string_view what) {
    if (write_hwp_string(b, text)) return true;
    cx.refuse(fmt::format("{}: text over {} units", what, kMaxHwpStringUnits));
    return false;
}

// A character as the u16 the records hold.
uint16_t char16(char32_t c) { return static_cast<uint16_t>(c); }

uint16_t lvl(uint16_t level, int plus) { return static_cast<uint16_t>(level + plus); }

// A bit group of a stored word replaced by `code` unless it still decodes to it.
uint32_t keep_or_set(uint32_t word, int shift, uint32_t mask, uint32_t stored_decoded, uint32_t code) {
    // Callers that have done their own decoding pass ~0u as the decoded value. No code equals it,
    // so the group is replaced for certain. Example: word 0x18, shift 3, mask 3 and code 2 clear
    // bits 3 and 4 and give 0x10.
    if (stored_decoded == code) return word;
    return (word & ~(mask << shift)) | ((code & mask) << shift);
}

}  // namespace

Buffer bookmark_name_parameter_set(std::string_view name) {
    Buffer b;
    // These five words stand before the name whatever it is. write_control uses the result as the
    // CTRL_DATA payload of bookmarks and of named fields that have no kept data.
    for (uint16_t v : {uint16_t(0x021B), uint16_t(1), uint16_t(0), uint16_t(0x4000), uint16_t(1)}) write_u16(b, v);
    (void)write_hwp_string(b, name);
    return b;
}

// ---- object placement -----------------------------------------------------------

uint32_t compose_obj_attr(const model::CommonObjAttr& a) {
    using namespace model;
    // Starting from the stored word carries over the bits no field stands for (1, 2, 20 and 26 to
    // 31). The groups that follow do not overlap, so their order does not matter.
    uint32_t w = a.attr;
    w = keep_or_set(w, 0, 1, w & 1, a.treat_as_char ? 1 : 0);
    {
        // Codes 0 and 3 both read as Paper. Comparing the decoded value instead of the raw bits
        // lets a stored 3 survive while the field still says Paper; a change to Page writes code 1
        // over it.
        const uint32_t s = (w >> 3) & 3;
        const VertRelTo d = s == 1 ? VertRelTo::Page : s == 2 ? VertRelTo::Para : VertRelTo::Paper;
        if (d != a.vert_rel_to) w = keep_or_set(w, 3, 3, ~0u, uint32_t(a.vert_rel_to));
    }
    {
        // The group has three bits but five meanings: 5 to 7 read as Top. A stored 6 with the
        // field at Top is left alone, and the same field over a stored 2 writes 0.
        const uint32_t s = (w >> 5) & 7;
        const VertAlign d = s <= 4 ? VertAlign(s) : VertAlign::Top;
        if (d != a.vert_align) w = keep_or_set(w, 5, 7, ~0u, uint32_t(a.vert_align));
    }
    w = keep_or_set(w, 8, 3, (w >> 8) & 3, uint32_t(a.horz_rel_to));
    {
        const uint32_t s = (w >> 10) & 7;
        const HorzAlign d = s <= 4 ? HorzAlign(s) : HorzAlign::Left;
        if (d != a.horz_align) w = keep_or_set(w, 10, 7, ~0u, uint32_t(a.horz_align));
    }
    w = keep_or_set(w, 13, 1, (w >> 13) & 1, a.flow_with_text ? 1 : 0);
    w = keep_or_set(w, 14, 1, (w >> 14) & 1, a.allow_overlap ? 1 : 0);
    {
        // Stored values from 4 to 7 all read as Absolute, so a 7 stays as long as the width is
        // absolute.
        const uint32_t s = (w >> 15) & 7;
        const SizeRelTo d = s <= 3 ? SizeRelTo(s) : SizeRelTo::Absolute;
        if (d != a.width_rel_to) w = keep_or_set(w, 15, 7, ~0u, uint32_t(a.width_rel_to));
    }
    {
        // The height group is two bits wide and has codes of its own: 0 for paper, 1 for page, 2
        // for the rest. A height relative to column or paragraph has no code here; it is written
        // as 2 and reads back as Absolute. A stored 3 also reads as Absolute and is kept.
        const uint32_t s = (w >> 18) & 3;
        const SizeRelTo d = s <= 1 ? SizeRelTo(s) : SizeRelTo::Absolute;
        const uint32_t code = a.height_rel_to == SizeRelTo::Paper ? 0 : a.height_rel_to == SizeRelTo::Page ? 1 : 2;
        if (d != a.height_rel_to) w = keep_or_set(w, 18, 3, ~0u, code);
    }
    {
        // Codes 0 and 4 to 7 read as Square.
        const uint32_t s = (w >> 21) & 7;
        const TextWrap d = s == 1   ? TextWrap::TopAndBottom
                           : s == 2 ? TextWrap::BehindText
                           : s == 3 ? TextWrap::InFrontOfText
                                    : TextWrap::Square;
        const uint32_t code = a.text_wrap == TextWrap::TopAndBottom    ? 1
                              : a.text_wrap == TextWrap::BehindText    ? 2
                              : a.text_wrap == TextWrap::InFrontOfText ? 3
                                                                       : 0;
        // Tight and Through have no code of their own. If the stored group already reads as Square
        // the word stays untouched; if it reads as another wrap, say 2 for BehindText, the group
        // becomes 0.
        const bool square_like = a.text_wrap == TextWrap::Square || a.text_wrap == TextWrap::Tight ||
                                 a.text_wrap == TextWrap::Through;
        if (!(d == a.text_wrap || (d == TextWrap::Square && square_like))) w = keep_or_set(w, 21, 7, ~0u, code);
    }
    w = keep_or_set(w, 24, 3, (w >> 24) & 3, a.text_flow & 3);
    return w;
}

void write_common_obj_attr(Buffer& b, const model::CommonObjAttr& a, std::string_view owner, WriteContext& cx) {
    // The fixed part comes to 40 bytes with its four margins: six 32-bit values, four 16-bit
    // margins, then two more 32-bit values. The field order is the layout, so a value added in
    // between would shift what follows it.
    write_u32(b, compose_obj_attr(a));
    write_i32(b, a.vertical_offset);
    write_i32(b, a.horizontal_offset);
    write_u32(b, a.width);
    write_u32(b, a.height);
    write_i32(b, a.z_order);
    for (uint16_t m : a.margins) write_u16(b, m);
    write_u32(b, a.instance_id);
    write_i32(b, a.prevent_page_break);
    // Files leave out an empty description.
    if (a.description.empty() && a.raw_tail.empty()) return;
    // An empty description is still written here when a raw tail exists. Its length field has to
    // stand before the tail, or the tail's first bytes would be read as the length of the
    // description.
    put_string(cx, b, a.description, fmt::format("{} description", owner));
    write_bytes(b, a.raw_tail);
}

}  // namespace drel::serializer::body

namespace drel::serializer {

std::expected<Buffer, SerializeError> common_obj_attr_bytes(const model::CommonObjAttr& attr) {
    // The fresh context has no loss list and no paragraph, so a refusal from here names section 0
    // wherever the object really sits.
    body::WriteContext cx;
    Buffer b;
    body::write_common_obj_attr(b, attr, "object", cx);
    if (cx.error) return std::unexpected(std::move(*cx.error));
    return b;
}

uint32_t object_attr_word(const model::CommonObjAttr& attr) { return body::compose_obj_attr(attr); }

}  // namespace drel::serializer

namespace drel::serializer::body {
namespace {

// ---- section definition ------------------------------------------------------------

// The shape's attribute word with the number format, placement and numbering
// the shape holds: a shape set in memory (its fields changed, its word kept)
// is read back as it is laid out. A word that already says what the fields
// say is kept bit for bit.
uint32_t note_shape_attr(const model::NoteShape& s) {
    // The low byte counts as a number format if it is 1 to 16, 0x80 or 0x81; other values read as
    // 0. A stored 0x20 with number_format 0 therefore stays 0x20, while number_format 2 replaces
    // the byte with 2.
    uint32_t attr = s.attr;
    const uint8_t low = static_cast<uint8_t>(attr & 0xFF);
    const uint8_t format = ((low >= 1 && low <= 16) || low == 0x80 || low == 0x81) ? low : 0;
    if (format != s.number_format) attr = (attr & ~0xFFu) | s.number_format;
    auto two_bits = [&](int shift, uint8_t want) {
        const uint32_t v = (attr >> shift) & 3;
        // A stored 3 reads as 0. With attr 0x300, placement 0 leaves the word alone and placement
        // 1 turns it into 0x100.
        if ((v == 3 ? 0u : v) != want) attr = (attr & ~(3u << shift)) | (uint32_t(want & 3) << shift);
    };
    two_bits(8, s.placement);
    two_bits(10, s.numbering);
    return attr;
}

// Appends 28 bytes to a record the caller has opened; opening and closing stay with
// write_section_def.
void write_note_shape(Buffer& b, const model::NoteShape& s) {
    write_u32(b, note_shape_attr(s));
    write_u16(b, char16(s.user_symbol));
    write_u16(b, char16(s.prefix_char));
    write_u16(b, char16(s.suffix_char));
    write_u16(b, s.start_number);
    write_u32(b, s.separator_length);
    write_u16(b, s.separator_margin_top);
    write_u16(b, s.separator_margin_bottom);
    write_u16(b, s.note_spacing);
    write_u8(b, s.separator_line_type);
    write_u8(b, s.separator_line_width);
    write_u32(b, s.separator_color);
}

// The buffer returned by open() is the list's shared arena, so the record has to be closed before
// the next one is opened. The payload is 14 bytes.
void write_page_border_fill(RecordList& out, const model::PageBorderFill& f, uint16_t level) {
    Buffer& b = out.open(tags::PAGE_BORDER_FILL, level);
    write_u32(b, f.attr);
    write_u16(b, f.offset_left);
    write_u16(b, f.offset_right);
    write_u16(b, f.offset_top);
    write_u16(b, f.offset_bottom);
    write_u16(b, f.border_fill_id);
    out.close();
}

// `pages` is handed in apart from the definition because it need not be d.master_pages:
// write_control passes the section's own pages for the owning definition, and a copy without
// extended pages for another definition that has some.
void write_section_def(WriteContext& cx, RecordList& out, const model::SectionDef& d,
                       const std::vector<model::MasterPage>& pages, uint16_t level, bool data_written) {
    // The mask clears bits 0 to 4, 19 to 21 and 29 to 31, which are rebuilt from the fields and
    // the page list below. The other bits keep their stored values. Without the clearing, a flag
    // switched off in the model would stay set in the file.
    uint32_t attr = d.attr & 0x1FC7FFE0u;
    attr |= (d.hide_header ? 1u : 0) | (d.hide_footer ? 2u : 0) | (d.hide_master_page ? 4u : 0) |
            (d.hide_border ? 8u : 0) | (d.hide_fill ? 16u : 0) | (d.hide_empty_line ? 1u << 19 : 0) |
            (uint32_t(d.page_starts_on & 3) << 20);
    uint32_t extended = 0;
    // Ordinary pages set one flag per kind in the top three bits, so two pages of the same kind
    // set the same bit. Extended pages set no flag; they are counted for the tail instead.
    for (const auto& m : pages) {
        if (m.is_ext) {
            ++extended;
            continue;
        }
        switch (m.apply) {
            case model::HeaderFooterApply::Both: attr |= 0x20000000u; break;
            case model::HeaderFooterApply::Even: attr |= 0x40000000u; break;
            case model::HeaderFooterApply::Odd: attr |= 0x80000000u; break;
        }
    }
    model::Bytes tail = d.raw_tail;
    if (tail.empty()) tail.assign(10, 0);
    // The number of extended pages sits in tail bytes 2 to 5, low byte first. A kept tail shorter
    // than six bytes stays as it is unless there are pages to count. Example: a 2-byte tail with 3
    // extended pages grows to 6 bytes, ending 03 00 00 00.
    if (tail.size() >= 6 || extended != 0) {
        if (tail.size() < 6) tail.resize(6, 0);
        for (int i = 0; i < 4; ++i) tail[2 + i] = static_cast<uint8_t>(extended >> (8 * i));
    }
    {
        Buffer& b = out.open(tags::CTRL_HEADER, level);
        write_u32(b, model::ctrl_id::kSectionDef);
        write_u32(b, attr);
        write_u16(b, d.column_gap);
        write_u16(b, 0);
        write_u16(b, 0);
        write_u32(b, d.default_tab_stop);
        write_u16(b, d.outline_numbering_id);
        write_u16(b, d.page_start_number);
        write_u16(b, d.picture_start_number);
        write_u16(b, d.table_start_number);
        write_u16(b, d.equation_start_number);
        write_bytes(b, tail);
        out.close();
    }
    const uint16_t child = lvl(level, 1);
    {
        const auto& g = d.page_def;
        Buffer& b = out.open(tags::PAGE_DEF, child);
        for (uint32_t v : {g.width, g.height, g.margin_left, g.margin_right, g.margin_top, g.margin_bottom,
                           g.margin_header, g.margin_footer, g.margin_gutter, g.attr})
            write_u32(b, v);
        out.close();
    }
    // Both shapes go out under the same tag, so their order alone tells them apart: footnotes
    // first, endnotes second.
    for (const auto* s : {&d.footnote_shape, &d.endnote_shape}) {
        Buffer& b = out.open(tags::FOOTNOTE_SHAPE, child);
        write_note_shape(b, *s);
        out.close();
    }
    // At least three border fills are written, and the first one is repeated for those that are
    // absent. With one extra fill the records are the first, the extra and the first again; with
    // three extras all four go out and nothing is repeated.
    size_t fills = 1 + d.extra_page_border_fills.size();
    write_page_border_fill(out, d.page_border_fill, child);
    for (const auto& f : d.extra_page_border_fills) write_page_border_fill(out, f, child);
    for (; fills < 3; ++fills) write_page_border_fill(out, d.page_border_fill, child);
    // The master pages follow the definition's own records. `data_written` tells the function that
    // write_control will insert a CTRL_DATA record itself, so a kept one must not be written as
    // well.
    write_master_pages(cx, out, d, pages, child, data_written);
}

// ---- column definition ---------------------------------------------------------------

void write_column_def(WriteContext& cx, RecordList& out, const model::ColumnDef& d, uint16_t level) {
    // The count is checked before open(), so a refusal leaves no half-written record in the list.
    if (d.column_count > 0xFF) {
        cx.refuse(fmt::format("column definition: {} columns exceed the 8-bit count", d.column_count));
        return;
    }
    Buffer& b = out.open(tags::CTRL_HEADER, level);
    write_u32(b, model::ctrl_id::kColumnDef);
    write_u16(b, model::compose_column_def_attr(d));
    // The two layouts differ in length. Equal or single columns take the spacing and a zero word.
    // Otherwise a zero word is followed by a width and gap pair per entry of `widths`, with 0 for
    // a gap that is not there: widths 100 and 200 with the single gap 10 give 0, 100, 10, 200, 0.
    if (d.same_width || d.column_count < 2) {
        write_u16(b, d.spacing);
        write_u16(b, 0);
    } else {
        write_u16(b, 0);
        for (size_t i = 0; i < d.widths.size(); ++i) {
            write_u16(b, d.widths[i]);
            write_u16(b, i < d.gaps.size() ? d.gaps[i] : 0);
        }
    }
    write_u8(b, d.separator_type);
    write_u8(b, d.separator_width);
    write_u32(b, d.separator_color);
    out.close();
}

// ---- headers, footers, notes, hidden comments -------------------------------------------

void write_header_footer(WriteContext& cx, RecordList& out, const model::HeaderFooter& h, uint32_t id,
                         uint16_t level) {
    // The paragraph count goes into a 16-bit field of the list header, so a larger list is refused
    // before its control header is written.
    if (!fits_u16(cx, h.paragraphs.size(), "header or footer paragraphs")) return;
    const uint32_t stored = h.attr & 3;
    // A stored 3 reads as 0, like a plain 0, and is kept while `apply` still has code 0.
    const uint32_t decoded = stored == 1 ? 1 : stored == 2 ? 2 : 0;
    const uint32_t attr = keep_or_set(h.attr, 0, 3, decoded, uint32_t(h.apply));
    {
        Buffer& b = out.open(tags::CTRL_HEADER, level);
        write_u32(b, id);
        write_u32(b, attr);
        write_bytes(b, h.raw_ctrl_data);
        out.close();
    }
    const uint16_t child = lvl(level, 1);
    {
        Buffer list;
        // The code below overwrites bytes up to index 17, so a kept list header is usable from 18
        // bytes on. Its bytes past that point are carried over unchanged. A shorter or absent one
        // is replaced by 34 zero bytes.
        if (h.raw_list_header.size() >= 18) {
            list = h.raw_list_header;
        } else {
            list.assign(34, 0);
        }
        // Writes `width` bytes, low byte first, over the list header. A count of 3 at offset 0
        // sets bytes 0 and 1 to 3 and 0 and leaves bytes 2 and 3 as they were kept.
        auto put = [&](size_t at, uint32_t v, int width) {
            for (int i = 0; i < width; ++i) list[at + i] = static_cast<uint8_t>(v >> (8 * i));
        };
        put(0, static_cast<uint32_t>(h.paragraphs.size()), 2);
        {
            uint32_t attr = uint32_t(list[4]) | uint32_t(list[5]) << 8 | uint32_t(list[6]) << 16 | uint32_t(list[7]) << 24;
            const uint32_t align = h.vertical_align == model::VertAlign::Center   ? 1
                                   : h.vertical_align == model::VertAlign::Bottom ? 2
                                                                                  : 0;
            // A stored 3, which reads as top, stays as it was.
            const uint32_t stored = (attr >> 5) & 3;
            if (stored != align && !(align == 0 && stored == 3)) attr = (attr & ~(3u << 5)) | (align << 5);
            put(4, attr, 4);
        }
        put(8, h.text_width, 4);
        put(12, h.text_height, 4);
        list[16] = h.text_ref;
        list[17] = h.num_ref;
        out.add(tags::LIST_HEADER, child, list);
    }
    // The paragraphs get the same level as their LIST_HEADER: they are its siblings under the
    // control, not its children.
    write_paragraph_list(cx, out, h.paragraphs, child);
}

// A note or hidden-comment list: its LIST_HEADER (paragraph count and
// fourteen zero bytes) and the paragraphs at the same level.
void write_note_list(WriteContext& cx, RecordList& out, const std::vector<model::HwpParagraph>& paragraphs,
                     uint16_t level, std::string_view what) {
    // write_note and the hidden comment case have already written their control header at this
    // point. A refusal leaves it without a list, which does no harm because the error in the
    // context fails the save.
    if (!fits_u16(cx, paragraphs.size(), what)) return;
    Buffer& b = out.open(tags::LIST_HEADER, level);
    write_u16(b, static_cast<uint16_t>(paragraphs.size()));
    b.insert(b.end(), 14, 0);
    out.close();
    write_paragraph_list(cx, out, paragraphs, level);
}

void write_note(WriteContext& cx, RecordList& out, const model::Note& n, uint32_t id, uint16_t level) {
    Buffer& b = out.open(tags::CTRL_HEADER, level);
    write_u32(b, id);
    write_u32(b, n.number);
    write_u16(b, char16(n.prefix_char));
    write_u16(b, char16(n.suffix_char));
    write_u32(b, n.number_shape);
    write_u32(b, n.instance_id);
    // The header has to be closed before the list is written, since the list opens records in the
    // same arena.
    out.close();
    write_note_list(cx, out, n.paragraphs, lvl(level, 1), "note paragraphs");
}

// ---- inline controls -------------------------------------------------------------------

void write_auto_number(RecordList& out, const model::AutoNumber& a, uint16_t level) {
    Buffer& b = out.open(tags::CTRL_HEADER, level);
    write_u32(b, model::ctrl_id::kAutoNumber);
    // Number type in the low bits, format from bit 4, superscript at bit 12. Type 1 with format 2
    // and superscript gives 0x1021.
    write_u32(b, uint32_t(a.number_type) | (uint32_t(a.format) << 4) | (a.superscript ? 1u << 12 : 0));
    // A stored number other than 0 wins over the model's `number`; 0 means there is none to keep.
    write_u16(b, a.stored_number != 0 ? a.stored_number : a.number);
    write_u16(b, char16(a.user_symbol));
    write_u16(b, char16(a.prefix_char));
    write_u16(b, char16(a.suffix_char));
    out.close();
}

void write_char_overlap(WriteContext& cx, RecordList& out, const model::CharOverlap& o, uint16_t level) {
    // The length field counts UTF-16 units, so the characters are converted before they are
    // counted. One character inside the basic plane and one beyond it make three units.
    std::u32string chars(o.chars.begin(), o.chars.end());
    const std::u16string units = base::utf8_to_utf16(base::utf32_to_utf8(chars));
    if (!fits_u16(cx, units.size(), "character overlap characters")) return;
    if (o.char_shape_ids.size() > 0xFF) {
        cx.refuse(fmt::format("character overlap: {} character shapes exceed the 8-bit count", o.char_shape_ids.size()));
        return;
    }
    Buffer& b = out.open(tags::CTRL_HEADER, level);
    write_u32(b, model::ctrl_id::kCharOverlap);
    write_u16(b, static_cast<uint16_t>(units.size()));
    for (char16_t u : units) write_u16(b, static_cast<uint16_t>(u));
    write_u8(b, o.border_type);
    write_u8(b, o.inner_char_size);
    write_u8(b, o.expansion);
    write_u8(b, static_cast<uint8_t>(o.char_shape_ids.size()));
    for (uint32_t id : o.char_shape_ids) write_u32(b, id);
    out.close();
}

// A baseline above 100 is taken as a distance and turned into a percentage of the object's height;
// one up to 100 is taken as a percentage already. With height 1000, 850 becomes 85 and 1500 is
// capped at 100. Negative values become 0, and with height 0 a baseline of 500 is clamped to 100
// instead of divided.
int16_t equation_baseline(const model::Equation& e) {
    const int32_t b = e.baseline;
    if (b > 100 && e.common.height != 0) {
        const double r = std::round(double(b) * 100.0 / double(e.common.height));
        return static_cast<int16_t>(std::min(r, 100.0));
    }
    return static_cast<int16_t>(std::clamp(b, 0, 100));
}

// Both the composed words and the fields are compared, because neither covers the other. The words
// hold bits that no field names, while different fields can share a word: Square and Tight compose
// to the same bits. Width and height are left out, as write_object_header judges them by its own
// rule.
bool same_placement(const model::CommonObjAttr& a, const model::CommonObjAttr& b) {
    return compose_obj_attr(a) == compose_obj_attr(b) && a.treat_as_char == b.treat_as_char &&
           a.vert_rel_to == b.vert_rel_to && a.vert_align == b.vert_align && a.horz_rel_to == b.horz_rel_to &&
           a.horz_align == b.horz_align && a.flow_with_text == b.flow_with_text &&
           a.allow_overlap == b.allow_overlap && a.width_rel_to == b.width_rel_to &&
           a.height_rel_to == b.height_rel_to && a.text_wrap == b.text_wrap && a.text_flow == b.text_flow &&
           a.vertical_offset == b.vertical_offset && a.horizontal_offset == b.horizontal_offset &&
           a.z_order == b.z_order && a.margins == b.margins && a.instance_id == b.instance_id &&
           a.prevent_page_break == b.prevent_page_break && a.description == b.description &&
           a.raw_tail == b.raw_tail;
}

// The kept CTRL_HEADER payload of an object while it still reads back as
// the model's placement; otherwise the payload rebuilt from the placement.
// With `sizes_from_kept` the width and height are those of the kept payload
// (a table's cell edits update only those), else they must match too.
void write_object_header(WriteContext& cx, Buffer& b, const model::CommonObjAttr& common, const model::Bytes& kept,
                         std::string_view owner, bool sizes_from_kept) {
    // Fewer than four bytes cannot even hold the attribute word, so such a payload counts as not
    // kept and the header is built from the placement.
    if (kept.size() >= 4) {
        const model::CommonObjAttr read = parser::parse_common_obj_attr(kept);
        const bool sizes = sizes_from_kept || (read.width == common.width && read.height == common.height);
        if (same_placement(read, common) && sizes) {
            write_bytes(b, kept);
            return;
        }
        // The change is made on a copy, leaving the model as it is. Example: kept width 40000,
        // model width 42000 and a new vertical offset give a payload with the new offset and width
        // 40000.
        if (sizes_from_kept) {
            model::CommonObjAttr c = common;
            c.width = read.width;
            c.height = read.height;
            write_common_obj_attr(b, c, owner, cx);
            return;
        }
    }
    write_common_obj_attr(b, common, owner, cx);
}

void write_equation(WriteContext& cx, RecordList& out, const model::Equation& e, uint16_t level) {
    {
        Buffer& b = out.open(tags::CTRL_HEADER, level);
        write_u32(b, model::ctrl_id::kEquation);
        write_object_header(cx, b, e.common, e.raw_ctrl_data, "equation", false);
        out.close();
    }
    // The caption list an equation may carry goes before its script, where it was read.
    if (e.caption) write_caption(cx, out, *e.caption, lvl(level, 1));
    // The script record is opened after the caption is complete, because write_caption adds
    // records to the same list and no two may be open at once.
    Buffer& b = out.open(tags::EQEDIT, lvl(level, 1));
    write_u32(b, e.attr);
    put_string(cx, b, e.script, "equation script");
    write_u32(b, e.font_size);
    write_u32(b, e.color);
    // The model may hold the baseline as a distance or as a percentage; the record gets the
    // percentage.
    write_i16(b, equation_baseline(e));
    write_i16(b, e.extra_word);
    put_string(cx, b, e.version, "equation version");
    put_string(cx, b, e.font_name, "equation font");
    out.close();
}

// A field of unknown type counts as a memo if its command begins with "MEMO/". For memo fields
// write_field takes the last word from model::memo_index instead of the stored memo_index.
bool is_memo_field(const model::Field& f) {
    return f.field_type == model::FieldType::Memo ||
           (f.field_type == model::FieldType::Unknown && f.command.size() >= 5 && f.command.compare(0, 5, "MEMO/") == 0);
}

void write_field(WriteContext& cx, RecordList& out, const model::Field& f, uint16_t level) {
    // The 16-bit length counts UTF-16 units, not the UTF-8 bytes of the model's string, so the
    // conversion comes first. The check stands before open() so that a refused field adds no
    // record.
    const std::u16string command = base::utf8_to_utf16(f.command);
    if (!fits_u16(cx, command.size(), "field command")) return;
    Buffer& b = out.open(tags::CTRL_HEADER, level);
    // A field of no known kind from another reader has no id: it is written
    // as the unknown-field control, so it reads back as a field.
    write_u32(b, f.ctrl_id != 0 ? f.ctrl_id : kFieldUnknownId);
    write_u32(b, f.attr);
    write_u8(b, f.extra_attr);
    write_u16(b, static_cast<uint16_t>(command.size()));
    for (char16_t u : command) write_u16(b, static_cast<uint16_t>(u));
    write_u32(b, f.id);
    write_u32(b, is_memo_field(f) ? model::memo_index(f) : f.memo_index);
    out.close();
}

void write_dutmal(WriteContext& cx, RecordList& out, const model::Dutmal& d, uint16_t level) {
    Buffer& b = out.open(tags::CTRL_HEADER, level);
    write_u32(b, kDutmalId);
    put_string(cx, b, d.main_text, "dutmal text");
    put_string(cx, b, d.sub_text, "dutmal annotation");
    write_u32(b, d.position_bottom ? 1 : 0);
    write_u32(b, d.size_ratio);
    write_u32(b, d.option);
    write_u32(b, d.style_id);
    write_u32(b, d.alignment);
    out.close();
}

// ---- form objects ------------------------------------------------------------------------
// A form object read from an HWP 5 file is written back as its kept records.
// One made by another reader or by editing gets a CTRL_HEADER with the object
// placement its position properties give and a FORM_OBJECT record with its
// type id, eight zero bytes and its properties as the parameter text the
// reader walks: "Key:type:value" items separated by spaces, a text value as
// wstring with its length in characters, so it may hold spaces and colons.

// The model's word for a placement keyword, by its position in `words`.
template <typename E, size_t N>
E form_word(const model::FormObject& f, std::string_view key, const std::array<std::string_view, N>& words, E fallback) {
    // The position of the keyword is cast straight to the enum, so each word table must list its
    // keywords in the order of the enum's values. A missing property and an unknown keyword both
    // give the fallback.
    const auto it = f.properties.find(std::string(key));
    if (it == f.properties.end()) return fallback;
    for (size_t i = 0; i < N; ++i)
        if (words[i] == it->second) return static_cast<E>(i);
    return fallback;
}

template <typename T>
T form_number(const model::FormObject& f, std::string_view key) {
    // The whole text must be a number that fits T, otherwise the result is 0. For uint16_t, "120"
    // gives 120, while "12px", "-5", "70000" and a missing key all give 0.
    const auto it = f.properties.find(std::string(key));
    T v{};
    if (it == f.properties.end()) return v;
    const char* end = it->second.data() + it->second.size();
    if (std::from_chars(it->second.data(), end, v).ptr != end) return T{};
    return v;
}

// The fallback applies to a missing key alone. A property that is present with another spelling,
// such as "True", counts as false even where the fallback is true.
bool form_flag(const model::FormObject& f, std::string_view key, bool fallback) {
    const auto it = f.properties.find(std::string(key));
    if (it == f.properties.end()) return fallback;
    return it->second == "1" || it->second == "true";
}

// Sets the fields and not the attribute word; compose_obj_attr turns them into bits when the
// placement is written.
model::CommonObjAttr form_placement(const model::FormObject& f) {
    // The positions in these tables are the enum values form_word returns, so reordering a table
    // changes the result. "PARA" is 2 in the vertical table and 3 in the horizontal one.
    static constexpr std::array<std::string_view, 3> kVertRelTo = {"PAPER", "PAGE", "PARA"};
    static constexpr std::array<std::string_view, 4> kHorzRelTo = {"PAPER", "PAGE", "COLUMN", "PARA"};
    static constexpr std::array<std::string_view, 5> kVertAlign = {"TOP", "CENTER", "BOTTOM", "INSIDE", "OUTSIDE"};
    static constexpr std::array<std::string_view, 5> kHorzAlign = {"LEFT", "CENTER", "RIGHT", "INSIDE", "OUTSIDE"};
    static constexpr std::array<std::string_view, 5> kSizeRelTo = {"PAPER", "PAGE", "COLUMN", "PARA", "ABSOLUTE"};
    model::CommonObjAttr a;
    a.width = f.width;
    a.height = f.height;
    a.treat_as_char = form_flag(f, "PosTreatAsChar", true);
    a.flow_with_text = form_flag(f, "PosFlowWithText", true);
    a.allow_overlap = form_flag(f, "PosAllowOverlap", false);
    a.vert_rel_to = form_word(f, "PosVertRelTo", kVertRelTo, model::VertRelTo::Para);
    a.horz_rel_to = form_word(f, "PosHorzRelTo", kHorzRelTo, model::HorzRelTo::Column);
    a.vert_align = form_word(f, "PosVertAlign", kVertAlign, model::VertAlign::Top);
    a.horz_align = form_word(f, "PosHorzAlign", kHorzAlign, model::HorzAlign::Left);
    a.width_rel_to = form_word(f, "SzWidthRelTo", kSizeRelTo, model::SizeRelTo::Absolute);
    a.height_rel_to = form_word(f, "SzHeightRelTo", kSizeRelTo, model::SizeRelTo::Absolute);
    a.vertical_offset = form_number<int32_t>(f, "PosVertOffset");
    a.horizontal_offset = form_number<int32_t>(f, "PosHorzOffset");
    a.margins = {form_number<uint16_t>(f, "OutMarginLeft"), form_number<uint16_t>(f, "OutMarginRight"),
                 form_number<uint16_t>(f, "OutMarginTop"), form_number<uint16_t>(f, "OutMarginBottom")};
    return a;
}

// Keys the reader files into the form's own fields, never into its properties.
constexpr std::array<std::string_view, 7> kFormFieldKeys = {"Name",    "Text",      "Caption",  "Value",
                                                            "Enabled", "ForeColor", "BackColor"};

// An optional minus sign and at least one digit. "-" and "+5" are refused, "007" passes, and the
// size of the number is not limited, because the digits are copied as text and not converted.
bool plain_decimal(std::string_view v) {
    size_t i = !v.empty() && v[0] == '-' ? 1 : 0;
    if (i == v.size()) return false;
    for (; i < v.size(); ++i)
        if (v[i] < '0' || v[i] > '9') return false;
    return true;
}

std::string form_property_text(WriteContext& cx, const model::FormObject& f) {
    std::string text;
    auto item = [&](std::string_view key, std::string_view type, std::string_view value) {
        if (!text.empty()) text += ' ';
        text += fmt::format("{}:{}:", key, type);
        // The length counts characters, not UTF-8 bytes or UTF-16 units, and lets the value hold
        // spaces and colons. A name "OK box" becomes Name:wstring:6:OK box, while a bool such as
        // Enabled:bool:1 has no length.
        if (type == "wstring") text += fmt::format("{}:", base::utf8_to_utf32(value).size());
        text += value;
    };
    item("Name", "wstring", f.name);
    item("Caption", "wstring", f.caption);
    item("Text", "wstring", f.text);
    item("Value", "int", fmt::format("{}", f.value));
    item("Enabled", "bool", f.enabled ? "1" : "0");
    item("ForeColor", "int", fmt::format("{}", f.fore_color));
    item("BackColor", "int", fmt::format("{}", f.back_color));
    // Sorting by key makes the text independent of the map's own order, so the same form gives the
    // same bytes. The pointers stay valid because the map is not changed while they are in use.
    std::vector<const std::pair<const std::string, std::string>*> sorted;
    for (const auto& kv : f.properties) sorted.push_back(&kv);
    std::ranges::sort(sorted, {}, [](const auto* kv) { return kv->first; });
    for (const auto* kv : sorted) {
        const std::string& key = kv->first;
        // A key the reader would cut short, pass over or file as a field.
        if (key.empty() || key.front() == ' ' || key.find(':') != std::string::npos ||
            std::ranges::find(kFormFieldKeys, key) != kFormFieldKeys.end()) {
            // The property is reported as a loss and left out; the rest of the form is still
            // written and the save goes on.
            cx.lose("form object", fmt::format("form object \"{}\": property \"{}\" cannot be written", f.name, key));
            continue;
        }
        // The type is guessed from the value, as the model holds plain strings: "12" under a key K
        // becomes K:int:12 and "12pt" becomes K:wstring:4:12pt.
        const bool number = plain_decimal(kv->second);
        item(key, number ? "int" : "wstring", kv->second);
    }
    return text;
}

void write_form_object(WriteContext& cx, RecordList& out, const model::FormObject& f, uint16_t level) {
    // The text is built in full before a record is opened, since its size in UTF-16 units must fit
    // the 16-bit count written ahead of it. Properties that cannot be written are reported during
    // this call, even if the form is then refused.
    const std::u16string units = base::utf8_to_utf16(form_property_text(cx, f));
    if (units.size() > 0xFFFF) {
        cx.refuse(fmt::format("form object \"{}\" properties of {} UTF-16 units", f.name, units.size()));
        return;
    }
    {
        Buffer& b = out.open(tags::CTRL_HEADER, level);
        write_u32(b, model::ctrl_id::kFormObject);
        write_common_obj_attr(b, form_placement(f), "form object", cx);
        out.close();
    }
    static constexpr std::array<std::string_view, 5> kTypeIds = {"tbp+", "tbc+", "boc+", "tbr+", "tde+"};
    const size_t type = static_cast<size_t>(f.form_type);
    Buffer& b = out.open(tags::FORM_OBJECT, lvl(level, 1));
    // `form_type` is the index into the id table, so the table follows the order of that enum; a
    // value outside it gets the first id. The id, the zero words and the count take 14 bytes
    // before the text.
    for (char ch : kTypeIds[type < kTypeIds.size() ? type : 0]) write_u8(b, static_cast<uint8_t>(ch));
    write_u32(b, 0);
    write_u32(b, 0);
    write_u16(b, static_cast<uint16_t>(units.size()));
    for (char16_t u : units) write_u16(b, static_cast<uint16_t>(u));
    out.close();
}

// Tells write_control that the kept children already bring their CTRL_DATA, so that a second one
// is not inserted.
bool has_ctrl_data(const std::vector<model::RawRecord>& children) {
    return std::any_of(children.begin(), children.end(),
                       [](const model::RawRecord& r) { return r.tag_id == tags::CTRL_DATA; });
}

// A control kept as its records (levels kept relative to its CTRL_HEADER).
void write_kept_control(WriteContext& cx, RecordList& out, uint32_t id, const model::Bytes& header,
                        const std::vector<model::RawRecord>& children, uint16_t level) {
    // A record level has 10 bits: a kept record deeper than that under this
    // control cannot be written (a wrapped level would move it elsewhere).
    for (const auto& r : children) {
        // The levels are checked for all children before the header is written, so a refusal
        // leaves the list untouched. With the control at level 1000, a child kept at level 23
        // still fits as 1023 and one at 24 is refused.
        if (size_t{level} + r.level > 0x3FF) {
            cx.refuse(fmt::format("kept record of control {:08x} at level {} beyond the 10-bit record level", id,
                                  size_t{level} + r.level));
            return;
        }
    }
    Buffer& b = out.open(tags::CTRL_HEADER, level);
    write_u32(b, id);
    write_bytes(b, header);
    out.close();
    // The kept levels are relative, so the control's records can be written at another depth: a
    // child kept at level 1 under a control now at level 3 goes out at level 4.
    for (const auto& r : children) out.add_kept(r, lvl(level, r.level));
}

}  // namespace

void write_table_header(WriteContext& cx, Buffer& b, const model::HwpTable& t) {
    // Tables take width and height from the kept payload, so a size that differs from the model's
    // does not by itself cause the header to be rebuilt.
    write_object_header(cx, b, t.common, t.raw_ctrl_data, "table", true);
}

// ---- the frame ------------------------------------------------------------------------------

void write_control(WriteContext& cx, RecordList& out, const Control& c, uint16_t level,
                   const std::optional<model::Bytes>* kept_data, const model::Section* section) {
    // After a refusal the remaining controls add nothing, as the save fails anyway.
    if (cx.failed()) return;
    // The control data: kept, or the name of a bookmark or named field.
    std::optional<Buffer> data;
    // A null pointer means no kept data. A pointer that is not null must lead to an optional
    // holding a value, because it is dereferenced without a test. Kept data wins over the name in
    // the model.
    if (kept_data) {
        data = **kept_data;
    } else if (const auto* bm = c.bookmark()) {
        data = bookmark_name_parameter_set(bm->name);
    } else if (const auto* f = c.field()) {
        // A name that is present is used even if it is empty. A bookmark field without a name
        // falls back to its command text.
        if (f->name) data = bookmark_name_parameter_set(*f->name);
        else if (f->field_type == model::FieldType::Bookmark && !f->command.empty())
            data = bookmark_name_parameter_set(f->command);
    }
    // The list position where this control's CTRL_HEADER will land. The last step uses it to place
    // the control data and to see whether a record was written at all.
    const size_t first = out.size();
    bool data_in_children = false;

    namespace ids = model::ctrl_id;
    switch (c.kind()) {
        case ControlKind::SectionDef: {
            const auto* d = c.section_def();
            // Compared by address, so a second definition with equal contents is not taken for the
            // owner. For the owner the master pages come from the section, while the other values
            // still come from the definition in the paragraph.
            if (section && d == cx.section_def_owner) {
                write_section_def(cx, out, *d, section->section_def.master_pages, level, data.has_value());
                break;
            }
            // Extended master pages are written after the last paragraph,
            // where they are read back as the section's own: those of any
            // other definition have no place.
            const auto extended = [](const model::MasterPage& m) { return m.is_ext; };
            if (std::ranges::none_of(d->master_pages, extended)) {
                write_section_def(cx, out, *d, d->master_pages, level, data.has_value());
                break;
            }
            // The pages are copied just for a definition that has extended ones. A loss is noted
            // per dropped page, and the ordinary pages keep their order.
            std::vector<model::MasterPage> pages;
            for (const auto& m : d->master_pages) {
                if (m.is_ext)
                    cx.lose("master page", "an extended master page of a section definition other than the section's own");
                else
                    pages.push_back(m);
            }
            write_section_def(cx, out, *d, pages, level, data.has_value());
            break;
        }
        case ControlKind::ColumnDef: write_column_def(cx, out, *c.column_def(), level); break;
        case ControlKind::Table: write_table(cx, out, *c.table(), level); break;
        case ControlKind::Shape:
            // Shapes and pictures are handed the control data to write themselves, so the flag
            // below keeps the last step from adding it a second time.
            write_shape(cx, out, *c.shape(), level, data ? &data : nullptr);
            data_in_children = true;
            break;
        case ControlKind::Picture:
            write_picture(cx, out, *c.picture(), level, data ? &data : nullptr);
            data_in_children = true;
            break;
        case ControlKind::Header: write_header_footer(cx, out, *c.header_footer(), ids::kHeader, level); break;
        case ControlKind::Footer: write_header_footer(cx, out, *c.header_footer(), ids::kFooter, level); break;
        case ControlKind::Footnote: write_note(cx, out, *c.note(), ids::kFootnote, level); break;
        case ControlKind::Endnote: write_note(cx, out, *c.note(), ids::kEndnote, level); break;
        case ControlKind::AutoNumber: write_auto_number(out, *c.auto_number(), level); break;
        case ControlKind::NewNumber: {
            Buffer& b = out.open(tags::CTRL_HEADER, level);
            write_u32(b, ids::kNewNumber);
            write_u32(b, uint32_t(c.new_number()->number_type));
            write_u16(b, c.new_number()->number);
            out.close();
            break;
        }
        case ControlKind::PageNumberPos: {
            const auto& p = *c.page_number_pos();
            Buffer& b = out.open(tags::CTRL_HEADER, level);
            write_u32(b, ids::kPageNumberPos);
            // The format takes the low bits and the position four bits from bit 8 on: format 2 at
            // position 5 gives 0x502.
            write_u32(b, uint32_t(p.format) | (uint32_t(p.position & 0xF) << 8));
            for (char32_t ch : {p.user_symbol, p.prefix_char, p.suffix_char, p.dash_char}) write_u16(b, char16(ch));
            out.close();
            break;
        }
        case ControlKind::Bookmark: {
            Buffer& b = out.open(tags::CTRL_HEADER, level);
            // The name goes in the control data, as files hold it.
            write_u32(b, ids::kBookmark);
            if (!data) put_string(cx, b, c.bookmark()->name, "bookmark name");
            out.close();
            break;
        }
        case ControlKind::Hyperlink:
            // No record is added, so the size test in the last step also holds back control data,
            // which would otherwise end up under a preceding control.
            cx.lose("hyperlink", fmt::format("no HWP 5 record holds a hyperlink to \"{}\"", c.hyperlink()->target));
            break;
        case ControlKind::Dutmal: write_dutmal(cx, out, *c.dutmal(), level); break;
        case ControlKind::CharOverlap: write_char_overlap(cx, out, *c.char_overlap(), level); break;
        case ControlKind::PageHide: {
            const auto& h = *c.page_hide();
            Buffer& b = out.open(tags::CTRL_HEADER, level);
            write_u32(b, ids::kPageHide);
            // The lowest five bits have the same order as the hide flags in write_section_def; bit
            // 5, the page number, is added here.
            write_u32(b, (h.hide_header ? 1u : 0) | (h.hide_footer ? 2u : 0) | (h.hide_master_page ? 4u : 0) |
                             (h.hide_border ? 8u : 0) | (h.hide_fill ? 16u : 0) | (h.hide_page_number ? 32u : 0));
            out.close();
            break;
        }
        case ControlKind::HiddenComment: {
            Buffer& b = out.open(tags::CTRL_HEADER, level);
            write_u32(b, ids::kHiddenComment);
            out.close();
            write_note_list(cx, out, c.hidden_comment()->paragraphs, lvl(level, 1), "hidden comment paragraphs");
            break;
        }
        case ControlKind::Equation: write_equation(cx, out, *c.equation(), level); break;
        case ControlKind::Field: write_field(cx, out, *c.field(), level); break;
        case ControlKind::FormObject: {
            const auto& f = *c.form_object();
            // While either kept part is present the form's fields are not consulted, so a changed
            // field reaches the file once both the kept header and the kept children are empty.
            if (f.raw_ctrl_header.empty() && f.child_records.empty()) {
                write_form_object(cx, out, f, level);
                break;
            }
            write_kept_control(cx, out, ids::kFormObject, f.raw_ctrl_header, f.child_records, level);
            data_in_children = has_ctrl_data(f.child_records);
            break;
        }
        case ControlKind::Unknown: {
            const auto& u = *c.unknown();
            // A control without an id has no header to write and leaves no record behind.
            if (u.ctrl_id == 0) break;
            write_kept_control(cx, out, u.ctrl_id, u.raw_ctrl_header, u.child_records, level);
            data_in_children = has_ctrl_data(u.child_records);
            break;
        }
    }
    // The data record belongs directly after the control's header, but the children are in the
    // list by now, so it is inserted and they move up: with the header at 7 and children at 8 to
    // 12, the data takes 8 and the children 9 to 13. Its bytes lie at the end of the arena, which
    // is fine because encoding follows the list order.
    if (data && !data_in_children && out.size() > first) out.insert(first + 1, tags::CTRL_DATA, lvl(level, 1), *data);
}

}  // namespace drel::serializer::body

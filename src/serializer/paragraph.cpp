// Paragraph records: PARA_HEADER, PARA_TEXT, PARA_CHAR_SHAPE, PARA_LINE_SEG,
// PARA_RANGE_TAG, then each control's records. The counterpart of
// parser::parse_paragraph and parser::decode_para_text.
//
// PARA_TEXT is rebuilt from the text and its side lists: each control gets
// its 8-unit entry back at the position it was read at (char_offsets), so a
// paragraph read and not edited keeps its text units.

#include <algorithm>
#include <limits>

#include <fmt/format.h>

#include "base/utf.h"
#include "parser/body_text.h"
#include "serializer/body_writer.h"

namespace drel::serializer::body {

using model::Control;
using model::ControlKind;

uint16_t control_text_code(const Control& c) {
    switch (c.kind()) {
        case ControlKind::SectionDef:
        case ControlKind::ColumnDef: return 2;
        case ControlKind::Table:
        case ControlKind::Shape:
        case ControlKind::Picture:
        case ControlKind::Equation: return 11;
        case ControlKind::Header:
        case ControlKind::Footer: return 16;
        case ControlKind::Footnote:
        case ControlKind::Endnote: return 17;
        case ControlKind::AutoNumber: return 18;
        case ControlKind::NewNumber:
        case ControlKind::PageNumberPos:
        case ControlKind::PageHide: return 21;
        case ControlKind::Bookmark: return 22;
        case ControlKind::Hyperlink: return 0;
        case ControlKind::Dutmal:
        case ControlKind::CharOverlap:
        case ControlKind::HiddenComment: return 23;
        case ControlKind::Field: return 3;
        case ControlKind::FormObject: return c.form_object()->text_code;
        case ControlKind::Unknown: return c.unknown()->ctrl_id == 0 ? 0 : c.unknown()->text_code;
    }
    return 0;
}

uint32_t control_entry_id(const Control& c) {
    namespace ids = model::ctrl_id;
    switch (c.kind()) {
        case ControlKind::SectionDef: return ids::kSectionDef;
        case ControlKind::ColumnDef: return ids::kColumnDef;
        case ControlKind::Table: return ids::kTable;
        case ControlKind::Shape:
        case ControlKind::Picture: return ids::kGso;
        case ControlKind::Header: return ids::kHeader;
        case ControlKind::Footer: return ids::kFooter;
        case ControlKind::Footnote: return ids::kFootnote;
        case ControlKind::Endnote: return ids::kEndnote;
        case ControlKind::AutoNumber: return ids::kAutoNumber;
        case ControlKind::NewNumber: return ids::kNewNumber;
        case ControlKind::PageNumberPos: return ids::kPageNumberPos;
        case ControlKind::Bookmark: return ids::kBookmark;
        case ControlKind::Hyperlink: return 0;
        case ControlKind::Dutmal: return kDutmalId;
        case ControlKind::CharOverlap: return ids::kCharOverlap;
        case ControlKind::PageHide: return ids::kPageHide;
        case ControlKind::HiddenComment: return ids::kHiddenComment;
        case ControlKind::Equation: return ids::kEquation;
        case ControlKind::Field: return c.field()->ctrl_id != 0 ? c.field()->ctrl_id : kFieldUnknownId;
        case ControlKind::FormObject: return ids::kFormObject;
        case ControlKind::Unknown: return c.unknown()->ctrl_id;
    }
    return 0;
}

bool fits_u16(WriteContext& cx, size_t n, std::string_view what) {
    if (n <= 0xFFFF) return true;
    cx.refuse(fmt::format("{}: {} entries exceed the 16-bit count", what, n));
    return false;
}

namespace {

constexpr size_t kNone = std::numeric_limits<size_t>::max();

// A field end waiting for its place: a character index (or control index)
// and the id its entry carries.
struct PendingEnd {
    size_t at = 0;
    uint32_t id = 0;
    bool kept = false;  // an end that closed no field when read
    size_t order = 0;   // the range's place among the paragraph's field ranges
};

// The PARA_TEXT units of a paragraph, written into the arena.
// The controls are passed apart from the paragraph: a paragraph rebuilt
// from written units (see write_text) has none of its own.
class TextWriter {
public:
    TextWriter(const model::HwpParagraph& p, const model::RareList<Control>& controls, Buffer& out)
        : p_(p), controls_(controls), out_(out) {}

    // Returns the number of units written.
    size_t write();

private:
    void unit(uint16_t u) {
        write_u16(out_, u);
        ++units_;
    }
    void entry(uint16_t code, uint32_t id) {
        unit(code);
        unit(static_cast<uint16_t>(id));
        unit(static_cast<uint16_t>(id >> 16));
        for (int i = 0; i < 4; ++i) unit(0);
        unit(code);
        w_ += 8;
    }
    void skip_unplaceable() {
        while (u_ < codes_.size() && codes_[u_] == 0) ++u_;
    }
    void control_entry(size_t k) {
        entry(codes_[k], control_entry_id(controls_[k]));
        if (codes_[k] == 3) open_.push_back(end_id(k));
    }
    // The reader closes the field begun last and still open with each end
    // it meets. A kept end that meets such a field reads back as its end,
    // so it is written as one, with the field's id: the next write gives
    // the same bytes.
    void end_entry(const PendingEnd& x) {
        uint32_t id = x.id;
        if (!open_.empty()) {
            if (x.kept) id = open_.back();
            open_.pop_back();
        }
        entry(4, id);
    }
    void place_control() {
        control_entry(u_);
        ++u_;
        skip_unplaceable();
    }
    // Every entry of code 3 begins a field for the reader, whatever the
    // control (a kept one may carry that code): its end carries the entry's id.
    uint32_t end_id(size_t control) const { return control_entry_id(controls_[control]); }
    void prepare(size_t n);

    const model::HwpParagraph& p_;
    const model::RareList<Control>& controls_;
    Buffer& out_;
    size_t units_ = 0;
    uint64_t w_ = 0;  // running position
    size_t u_ = 0;    // next control
    std::vector<uint16_t> codes_;
    std::vector<size_t> starts_;          // per control: where its field begins (kNone)
    std::vector<PendingEnd> before_;      // ends written before a character
    std::vector<PendingEnd> empty_;       // ends of empty fields, right after the begin
    std::vector<PendingEnd> pending_;     // by control index: ends at the end of the text
    std::vector<PendingEnd> trailing_;    // unmatched ends past the text
    std::vector<uint32_t> open_;          // end ids of the fields written open
    std::vector<size_t> shown_;           // per character: the control it shows (kNone)
};

void TextWriter::prepare(size_t n) {
    codes_.resize(controls_.size());
    for (size_t k = 0; k < controls_.size(); ++k) codes_[k] = control_text_code(controls_[k]);
    const auto places =
        model::control_places_of(p_, std::span<const Control>(controls_.data(), controls_.size()));
    for (size_t k = 0; k < places.size(); ++k) {
        if (!places[k].shown || places[k].char_index >= n) continue;
        shown_.resize(n, kNone);
        shown_[places[k].char_index] = k;
    }
    for (const auto& mk : p_.field_end_markers) {
        // The entry word read from an HWP 5 file goes back as it was; ends from
        // other sources carry the id of the field they close.
        const uint32_t id = mk.end_data ? mk.end_data : (mk.field_id ? mk.field_id : mk.begin_id_ref);
        if (mk.char_position < n) before_.push_back({mk.char_position, id, true});
        else trailing_.push_back({mk.char_position, id, true});
    }
    if (!p_.field_ranges.empty()) {
        starts_.assign(controls_.size(), kNone);
        for (size_t j = 0; j < p_.field_ranges.size(); ++j) {
            const auto& r = p_.field_ranges[j];
            // A range names a control written as a field begin (code 3); one
            // naming anything else has no begin or end to write.
            if (r.control_idx >= controls_.size() || codes_[r.control_idx] != 3) continue;
            starts_[r.control_idx] = std::min(starts_[r.control_idx], r.start_char_idx);
            const uint32_t id = end_id(r.control_idx);
            if (r.end_char_idx >= n) pending_.push_back({r.control_idx, id, false, j});
            else if (r.start_char_idx != r.end_char_idx) before_.push_back({r.end_char_idx, id});
            else empty_.push_back({r.end_char_idx, id});
        }
    }
    auto by_at = [](const PendingEnd& a, const PendingEnd& b) { return a.at < b.at; };
    // At one place the ends of fields come before kept ends: a kept end met
    // while such a field is still open would read back as that field's end.
    auto ends_first = [](const PendingEnd& a, const PendingEnd& b) {
        return a.at < b.at || (a.at == b.at && !a.kept && b.kept);
    };
    std::stable_sort(before_.begin(), before_.end(), ends_first);
    std::stable_sort(empty_.begin(), empty_.end(), by_at);
    std::stable_sort(pending_.begin(), pending_.end(), by_at);
}

size_t TextWriter::write() {
    const std::string_view text = p_.text;
    const size_t n = p_.text_char_count();
    prepare(n);
    const size_t offsets = p_.char_offsets.size();
    size_t e = 0;  // next of before_
    size_t z = 0;  // next of empty_
    size_t t = 0;  // tab counter
    skip_unplaceable();
    size_t pos = 0;
    for (size_t v = 0; v < n; ++v) {
        const char32_t c = base::decode_utf8(text, pos);
        const uint64_t target = v < offsets ? p_.char_offsets[v] : w_;
        for (; e < before_.size() && before_[e].at <= v; ++e)
            if (before_[e].at == v) end_entry(before_[e]);
        skip_unplaceable();
        size_t z_end = z;
        while (z_end < empty_.size() && empty_[z_end].at < v) ++z_end;
        z = z_end;
        while (z_end < empty_.size() && empty_[z_end].at == v) ++z_end;
        const uint64_t room = 8 * uint64_t(z_end - z);
        while (u_ < codes_.size() && w_ + room + 8 <= target) {
            if (!starts_.empty() && starts_[u_] != kNone && starts_[u_] > v) break;
            place_control();
        }
        while (u_ < codes_.size() && !starts_.empty() && starts_[u_] == v) place_control();
        for (; z < z_end; ++z) end_entry(empty_[z]);

        // The reader gives every code-18 entry but a new number's a space of
        // its own: the space that shows the next control is its entry
        // (whatever the control, so a kept one reads back the same).
        if (u_ < codes_.size() && v < shown_.size() && shown_[v] == u_) {
            entry(codes_[u_], control_entry_id(controls_[u_]));
            ++u_;
            skip_unplaceable();
            w_ = std::max(w_, target) + 8;
            continue;
        }
        switch (c) {
            case U'\t': {
                unit(9);
                if (t < p_.tab_ext.size()) {
                    for (uint16_t x : p_.tab_ext[t]) unit(x);
                } else {
                    for (int i = 0; i < 7; ++i) unit(0);
                }
                ++t;
                w_ = target + 8;
                break;
            }
            case U'\n':
                unit(10);
                w_ = target + 1;
                break;
            case U'\u00A0':
                unit(30);
                w_ = target + 1;
                break;
            case U'\u2007':
                unit(31);
                w_ = target + 1;
                break;
            default:
                if (c >= 0x10000) {
                    const char32_t s = c - 0x10000;
                    unit(static_cast<uint16_t>(0xD800 + (s >> 10)));
                    unit(static_cast<uint16_t>(0xDC00 + (s & 0x3FF)));
                    w_ = target + 2;
                } else {
                    unit(static_cast<uint16_t>(c));
                    w_ = target + 1;
                }
                break;
        }
    }
    // Controls after the last character, each followed by the ends of the
    // fields it begins that close at the end of the text. A field begun in
    // the text whose range comes before the range of a field begun here
    // (the readers list ranges as their ends come) closes before that begin.
    std::vector<bool> done(pending_.size(), false);
    size_t q = 0;
    for (; u_ < codes_.size(); ++u_) {
        size_t first_here = kNone;
        for (size_t k = 0; k < pending_.size(); ++k)
            if (pending_[k].at == u_) first_here = std::min(first_here, pending_[k].order);
        for (size_t k = 0; k < pending_.size(); ++k)
            if (!done[k] && pending_[k].at < u_ && pending_[k].order < first_here && first_here != kNone) {
                end_entry(pending_[k]);
                done[k] = true;
            }
        if (codes_[u_] != 0) control_entry(u_);
        while (q < pending_.size() && pending_[q].at < u_) ++q;
        for (size_t k = q; k < pending_.size() && pending_[k].at == u_; ++k) {
            end_entry(pending_[k]);
            done[k] = true;
        }
    }
    // Ends of fields begun inside the text, in control order.
    for (size_t k = 0; k < pending_.size(); ++k)
        if (!done[k]) end_entry(pending_[k]);
    for (const auto& r : trailing_) end_entry(r);
    unit(13);
    return units_;
}

// Whether the reader may pair the paragraph's field begins and ends other
// than the model does: it has field ranges, kept ends or a field begin.
bool has_field_parts(const model::HwpParagraph& p, const std::vector<uint16_t>& codes) {
    return !p.field_ranges.empty() || !p.field_end_markers.empty() ||
           std::find(codes.begin(), codes.end(), uint16_t{3}) != codes.end();
}

// Writes the PARA_TEXT units; returns how many. The reader pairs each field
// end with the field begun last and still open, so ranges and kept ends of a
// damaged paragraph (a range naming a control written later than its end,
// ends crossing, a kept end meeting an open field) can read back as other
// ranges and ends, which a later write would place elsewhere. Such units are
// read back and written again from what was read until they stay the same:
// what is written reads back to itself.
size_t write_text(const model::HwpParagraph& p, Buffer& b) {
    std::vector<uint16_t> codes(p.controls.size());
    for (size_t k = 0; k < codes.size(); ++k) codes[k] = control_text_code(p.controls[k]);
    if (!has_field_parts(p, codes)) return TextWriter(p, p.controls, b).write();
    Buffer units;
    size_t count = TextWriter(p, p.controls, units).write();
    constexpr int kRounds = 4;
    for (int round = 0; round < kRounds; ++round) {
        model::HwpParagraph read;
        parser::decode_para_text(units, read);
        read.char_count = static_cast<uint32_t>(count);
        Buffer again;
        const size_t n = TextWriter(read, p.controls, again).write();
        if (again == units) break;
        units.swap(again);
        count = n;
    }
    write_bytes(b, units);
    return count;
}

uint8_t break_byte(const model::HwpParagraph& p) {
    if (p.break_flags != 0) return p.break_flags;
    switch (p.break_type) {
        case 1: return 1;
        case 2: return 2;
        case 3: return 4;
        case 4: return 8;
        default: return 0;
    }
}

// The bits the controls and the text call for, added to the mask as read:
// a bit set for something no longer there only makes a reader look for it,
// while a missing bit would hide a control.
uint32_t control_mask(const model::HwpParagraph& p) {
    uint32_t mask = p.control_mask;
    for (const auto& c : p.controls)
        if (const uint16_t code = control_text_code(c); code != 0 && code < 32) mask |= 1u << code;
    if (!p.field_ranges.empty() || !p.field_end_markers.empty()) mask |= 1u << 4;
    if (p.text.find('\t') != std::string::npos) mask |= 1u << 9;
    if (p.text.find('\n') != std::string::npos) mask |= 1u << 10;
    return mask;
}

void put_u16(uint8_t* at, uint16_t v) {
    at[0] = static_cast<uint8_t>(v);
    at[1] = static_cast<uint8_t>(v >> 8);
}
void put_u32(uint8_t* at, uint32_t v) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

void write_paragraph(WriteContext& cx, RecordList& out, const model::HwpParagraph& p, uint16_t level, bool is_last,
                     const model::Section* section) {
    if (cx.failed()) return;
    const size_t runs = p.char_shapes.empty() ? 1 : p.char_shapes.size();
    if (!fits_u16(cx, runs, "paragraph character-shape runs") ||
        !fits_u16(cx, p.range_tags.size(), "paragraph range tags"))
        return;

    const size_t header = out.size();
    {
        Buffer& b = out.open(tags::PARA_HEADER, level);
        write_u32(b, 0);  // count, set below
        write_u32(b, control_mask(p));
        write_u16(b, p.para_shape_id);
        write_u8(b, p.style_id);
        write_u8(b, break_byte(p));
        write_u16(b, static_cast<uint16_t>(runs));
        write_u16(b, static_cast<uint16_t>(p.range_tags.size()));
        write_u16(b, 0);  // line segments, set below
        if (p.raw_extra.size() >= 10) write_bytes(b, p.raw_extra.span().subspan(6));
        else write_u32(b, 0);
        out.close();
    }

    // A paragraph read with a PARA_TEXT keeps one, even when nothing but the
    // paragraph end is left in it: reading it back gives the same paragraph.
    const bool with_text = !p.text.empty() || !p.controls.empty() || p.has_para_text;
    uint64_t count = p.char_count == 0 ? 1 : p.char_count;
    if (with_text) {
        Buffer& b = out.open(tags::PARA_TEXT, uint16_t(level + 1));
        count = write_text(p, b);
        out.close();
        if (count > 0x7FFFFFFF) {
            cx.refuse(fmt::format("paragraph text of {} units", count));
            return;
        }
    }

    {
        Buffer& b = out.open(tags::PARA_CHAR_SHAPE, uint16_t(level + 1));
        if (p.char_shapes.empty()) {
            write_u32(b, 0);
            write_u32(b, 0);
        }
        for (const auto& r : p.char_shapes) {
            write_u32(b, r.start);
            write_u32(b, r.char_shape_id);
        }
        out.close();
    }

    // Leading segments that start within the text; all when none does.
    size_t segs = 0;
    while (segs < p.line_segs.size() && p.line_segs[segs].text_start <= count) ++segs;
    if (segs == 0) segs = p.line_segs.size();
    if (!fits_u16(cx, segs, "paragraph line segments")) return;
    if (segs > 0) {
        Buffer& b = out.open(tags::PARA_LINE_SEG, uint16_t(level + 1));
        for (size_t i = 0; i < segs; ++i) {
            const auto& s = p.line_segs[i];
            write_u32(b, s.text_start);
            write_i32(b, s.vertical_pos);
            write_i32(b, s.line_height);
            write_i32(b, s.text_height);
            write_i32(b, s.baseline_distance);
            write_i32(b, s.line_spacing);
            write_i32(b, s.column_start);
            write_i32(b, s.segment_width);
            write_u32(b, s.tag);
        }
        out.close();
    }
    if (!p.range_tags.empty()) {
        Buffer& b = out.open(tags::PARA_RANGE_TAG, uint16_t(level + 1));
        for (const auto& r : p.range_tags) {
            write_u32(b, r.start);
            write_u32(b, r.end);
            write_u32(b, r.tag);
        }
        out.close();
    }

    uint8_t* h = out.payload_data(header);
    put_u32(h, static_cast<uint32_t>(count) | (is_last ? 0x80000000u : 0));
    put_u16(h + 16, static_cast<uint16_t>(segs));

    for (size_t j = 0; j < p.controls.size() && !cx.failed(); ++j) {
        const std::optional<model::Bytes>* kept = j < p.control_data.size() ? &p.control_data[j] : nullptr;
        if (kept && !kept->has_value()) kept = nullptr;
        write_control(cx, out, p.controls[j], uint16_t(level + 1), kept, section);
    }
}

void write_paragraph_list(WriteContext& cx, RecordList& out, const std::vector<model::HwpParagraph>& paragraphs,
                          uint16_t level) {
    for (size_t i = 0; i < paragraphs.size() && !cx.failed(); ++i)
        write_paragraph(cx, out, paragraphs[i], level, i + 1 == paragraphs.size());
}

Buffer encode_paragraphs(WriteContext& cx, const std::vector<model::HwpParagraph>& paragraphs, uint16_t level) {
    RecordList list;
    write_paragraph_list(cx, list, paragraphs, level);
    return list.encode();
}

}  // namespace drel::serializer::body

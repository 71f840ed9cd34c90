#include "parser/body_text.h"
#include "base/warnings.h"
#include "parser/field_links.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>

#include "base/byte_cursor.h"
#include "base/utf.h"
#include "parser/body_records.h"
#include "parser/control.h"
#include "parser/memo.h"

namespace drel::parser {

using base::ByteCursor;
using namespace body;

namespace {

thread_local int t_nesting_depth = 0;
thread_local NestedDropCount* t_drop_count = nullptr;

model::BodyTextError parse_error(std::string text) {
    return model::BodyTextError{model::BodyTextError::ParseError{std::move(text)}};
}

// ---- paragraph header and list records ----------------------------------------

void read_para_header(const HwpRecord& record, model::HwpParagraph& p) {
    const std::span<const uint8_t> data = record.data;
    ByteCursor c(data);
    const uint32_t first = c.u32();
    p.char_count = first & 0x7FFFFFFFu;
    p.char_count_msb = (first >> 31) != 0;
    p.control_mask = c.u32();
    p.para_shape_id = c.u16();
    p.style_id = c.u8();
    p.break_flags = c.u8();
    p.break_type = model::break_type_from_flags(p.break_flags);
    if (data.size() >= 13) p.raw_extra = keep_payload(record, 12);
}

std::vector<model::CharShapeRef> read_char_shapes(std::span<const uint8_t> data) {
    std::vector<model::CharShapeRef> out;
    out.reserve(data.size() / 8);
    for (size_t o = 0; o + 8 <= data.size(); o += 8)
        out.push_back({ByteCursor::peek<uint32_t>(data, o), ByteCursor::peek<uint32_t>(data, o + 4)});
    return out;
}

std::vector<model::LineSeg> read_line_segs(std::span<const uint8_t> data) {
    std::vector<model::LineSeg> out;
    out.reserve(data.size() / 36);
    for (size_t o = 0; o + 36 <= data.size(); o += 36) {
        ByteCursor c(data.subspan(o, 36));
        model::LineSeg s;
        s.text_start = c.u32();
        s.vertical_pos = c.i32();
        s.line_height = c.i32();
        s.text_height = c.i32();
        s.baseline_distance = c.i32();
        s.line_spacing = c.i32();
        s.column_start = c.i32();
        s.segment_width = c.i32();
        s.tag = c.u32();
        out.push_back(s);
    }
    return out;
}

std::vector<model::RangeTag> read_range_tags(std::span<const uint8_t> data) {
    std::vector<model::RangeTag> out;
    out.reserve(data.size() / 12);
    for (size_t o = 0; o + 12 <= data.size(); o += 12)
        out.push_back({ByteCursor::peek<uint32_t>(data, o), ByteCursor::peek<uint32_t>(data, o + 4),
                       ByteCursor::peek<uint32_t>(data, o + 8)});
    return out;
}

// ---- section and column definitions -------------------------------------------

model::PageDef read_page_def(std::span<const uint8_t> data) {
    ByteCursor c(data);
    model::PageDef d;
    d.width = c.u32(59528);
    d.height = c.u32(84188);
    d.margin_left = c.u32(8504);
    d.margin_right = c.u32(8504);
    d.margin_top = c.u32(5669);
    d.margin_bottom = c.u32(4252);
    d.margin_header = c.u32(4252);
    d.margin_footer = c.u32(4252);
    d.margin_gutter = c.u32(0);
    d.attr = c.u32(0);
    d.landscape = (d.attr & 1) != 0;
    switch ((d.attr >> 1) & 3) {
        case 1: d.binding = model::BindingType::DuplexSided; break;
        case 2: d.binding = model::BindingType::TopFlip; break;
        default: d.binding = model::BindingType::SingleSided; break;
    }
    return d;
}

uint8_t two_bit_choice(uint32_t v) { return v == 3 ? 0 : static_cast<uint8_t>(v); }

model::NoteShape read_note_shape(std::span<const uint8_t> data) {
    ByteCursor c(data);
    model::NoteShape s;
    s.attr = c.u32();
    const uint8_t low = static_cast<uint8_t>(s.attr & 0xFF);
    s.number_format = ((low >= 1 && low <= 16) || low == 0x80 || low == 0x81) ? low : 0;
    s.placement = two_bit_choice((s.attr >> 8) & 3);
    s.numbering = two_bit_choice((s.attr >> 10) & 3);
    s.user_symbol = model::char_from_u16(c.u16());
    s.prefix_char = model::char_from_u16(c.u16());
    s.suffix_char = model::char_from_u16(c.u16());
    s.start_number = c.u16(1);
    s.separator_length = data.size() >= 28 ? c.u32() : c.u16();
    s.separator_margin_top = c.u16();
    s.separator_margin_bottom = c.u16();
    s.note_spacing = c.u16();
    s.separator_line_type = c.u8();
    s.separator_line_width = c.u8();
    s.separator_color = c.u32();
    return s;
}

model::PageBorderFill read_page_border_fill(std::span<const uint8_t> data) {
    ByteCursor c(data);
    model::PageBorderFill f;
    f.attr = c.u32();
    f.offset_left = c.u16();
    f.offset_right = c.u16();
    f.offset_top = c.u16();
    f.offset_bottom = c.u16();
    f.border_fill_id = c.u16();
    return f;
}

model::SectionDef read_section_def(std::span<const uint8_t> data, std::span<const HwpRecord> subtree) {
    model::SectionDef d;
    ByteCursor c(data);
    d.attr = c.u32();
    d.hide_header = (d.attr & (1u << 0)) != 0;
    d.hide_footer = (d.attr & (1u << 1)) != 0;
    d.hide_master_page = (d.attr & (1u << 2)) != 0;
    d.hide_border = (d.attr & (1u << 3)) != 0;
    d.hide_fill = (d.attr & (1u << 4)) != 0;
    d.hide_empty_line = (d.attr & (1u << 19)) != 0;
    d.page_starts_on = static_cast<uint8_t>((d.attr >> 20) & 3);
    d.column_gap = c.u16();
    c.u16();
    c.u16();
    d.default_tab_stop = c.u32();
    d.outline_numbering_id = c.u16();
    d.page_start_number = c.u16();
    d.picture_start_number = c.u16();
    d.table_start_number = c.u16();
    d.equation_start_number = c.u16();
    if (!c.at_end()) d.raw_tail.assign(c.rest().begin(), c.rest().end());

    bool have_footnote = false;
    bool have_border = false;
    for (const auto& r : subtree) {
        switch (r.tag_id) {
            case tags::PAGE_DEF: d.page_def = read_page_def(r.data); break;
            case tags::FOOTNOTE_SHAPE:
                if (!have_footnote) {
                    d.footnote_shape = read_note_shape(r.data);
                    have_footnote = true;
                } else {
                    d.endnote_shape = read_note_shape(r.data);
                }
                break;
            case tags::PAGE_BORDER_FILL:
                if (!have_border) {
                    d.page_border_fill = read_page_border_fill(r.data);
                    have_border = true;
                } else {
                    d.extra_page_border_fills.push_back(read_page_border_fill(r.data));
                }
                break;
            default: d.child_records.push_back(to_raw(r)); break;
        }
    }
    d.master_pages = parse_list_header_blocks(d.child_records, d.attr);
    return d;
}

model::ColumnDef read_column_def(std::span<const uint8_t> data) {
    ByteCursor c(data);
    model::ColumnDef d;
    d.attr = c.u16();
    d.column_type = two_bit_choice(d.attr & 3);
    d.column_count = static_cast<uint16_t>((d.attr >> 2) & 0xFF);
    d.right_to_left = ((d.attr >> 10) & 3) == 1;
    d.same_width = (d.attr & (1u << 12)) != 0;
    if (d.same_width || d.column_count < 2) {
        d.spacing = c.u16();
        c.u16();
    } else {
        c.u16();
        d.widths.reserve(d.column_count);
        d.gaps.reserve(d.column_count);
        for (uint16_t k = 0; k < d.column_count; ++k) {
            d.widths.push_back(c.u16());
            d.gaps.push_back(c.u16());
        }
        d.explicit_widths = true;
    }
    d.separator_type = c.u8();
    d.separator_width = c.u8();
    d.separator_color = c.u32();
    return d;
}

// The name a parameter set (CTRL_DATA) gives a field or bookmark.
std::optional<std::string> parameter_set_name(std::span<const uint8_t> data) {
    if (data.size() < 12) return std::nullopt;
    const uint16_t count = ByteCursor::peek<uint16_t>(data, 10);
    if (count == 0 || data.size() - 12 < size_t{count} * 2) return std::nullopt;
    std::string name = base::utf16le_to_utf8_lossy(data.subspan(12, size_t{count} * 2));
    if (name.empty()) return std::nullopt;
    return name;
}

// The first CTRL_DATA of a control's records, not looking into nested controls.
const HwpRecord* find_ctrl_data(std::span<const HwpRecord> subtree) {
    for (const auto& r : subtree) {
        if (r.tag_id == tags::CTRL_HEADER) return nullptr;
        if (r.tag_id == tags::CTRL_DATA) return &r;
    }
    return nullptr;
}

model::Control read_control(const HwpRecord& header, std::span<const HwpRecord> subtree) {
    if (header.data.size() < 4) return model::Control::make<model::ControlKind::Unknown>(model::UnknownControl::of(0));
    const uint32_t id = ByteCursor::peek<uint32_t>(header.data, 0);
    const auto data = std::span<const uint8_t>(header.data).subspan(4);
    if (id == model::ctrl_id::kColumnDef)
        return model::Control::make<model::ControlKind::ColumnDef>(read_column_def(data));
    if (id == model::ctrl_id::kSectionDef)
        return model::Control::make<model::ControlKind::SectionDef>(read_section_def(data, subtree));
    model::Control ctrl = parse_control(id, data, subtree);
    // Controls the model holds only in part keep their records to be written back.
    auto keep = [&](auto& into) {
        into.raw_ctrl_header.assign(data.begin(), data.end());
        into.child_records.reserve(subtree.size());
        for (const auto& r : subtree) {
            model::RawRecord raw = to_raw(r);
            raw.level = static_cast<uint16_t>(r.level > header.level ? r.level - header.level : 0);
            into.child_records.push_back(std::move(raw));
        }
    };
    if (auto* u = ctrl.unknown()) keep(*u);
    else if (auto* f = ctrl.form_object()) keep(*f);
    return ctrl;
}

// ---- master pages -------------------------------------------------------------------

template <typename R>
std::optional<std::pair<size_t, size_t>> span_of_list(std::span<const R> records, size_t i, uint16_t level) {
    if (i >= records.size()) return std::nullopt;
    const auto& r = records[i];
    if (r.tag_id != tags::LIST_HEADER || r.level != level) return std::nullopt;
    if (i > 0 && records[i - 1].tag_id == tags::MEMO_LIST && records[i - 1].level == level) return std::nullopt;
    size_t j = i + 1;
    while (j < records.size()) {
        const auto& q = records[j];
        if (q.level < level || (q.level == level && q.tag_id != tags::PARA_HEADER)) break;
        ++j;
    }
    return std::pair{i, j};
}

model::MasterPage read_master_page(std::span<const uint8_t> data) {
    model::MasterPage m;
    m.raw_list_header.assign(data.begin(), data.end());
    ByteCursor c(data);
    c.u32();
    c.u32();
    m.text_width = c.u32();
    m.text_height = c.u32();
    m.text_ref = c.u8();
    m.num_ref = c.u8();
    return m;
}

}  // namespace

// ---- nesting guard ------------------------------------------------------------------

NestingGuard::NestingGuard() {
    if (t_nesting_depth < kMaxParagraphNesting) {
        ++t_nesting_depth;
        entered_ = true;
    }
}

NestingGuard::~NestingGuard() {
    if (entered_ && t_nesting_depth > 0) --t_nesting_depth;
}

int NestingGuard::depth() { return t_nesting_depth; }

NestedDropCount::NestedDropCount() : previous_(t_drop_count) { t_drop_count = this; }
NestedDropCount::~NestedDropCount() { t_drop_count = previous_; }
void NestedDropCount::add() {
    if (t_drop_count) ++t_drop_count->count_;
}

// ---- PARA_TEXT ----------------------------------------------------------------------

void decode_para_text(std::span<const uint8_t> payload, model::HwpParagraph& p, std::vector<uint16_t>* control_codes) {
    p.field_ranges.clear();
    p.field_end_markers.clear();
    p.tab_ext.clear();

    const size_t n = payload.size() / 2;
    auto unit = [&](size_t i) -> uint16_t { return i < n ? ByteCursor::peek<uint16_t>(payload, 2 * i) : 0; };

    // The text and offsets are built in per-thread scratch buffers that keep
    // their room from paragraph to paragraph, then copied once at their
    // exact size: no regrowth while decoding, no slack kept in the model.
    // A character takes at most three bytes per unit it comes from (four for
    // a surrogate pair), and at most one character comes from each unit.
    thread_local std::vector<char> text;
    thread_local std::vector<uint32_t> offsets;
    text.resize(3 * n > text.size() ? 3 * n : text.size());
    offsets.resize(n > offsets.size() ? n : offsets.size());
    char* out = text.data();
    size_t used = 0;

    size_t k = 0;  // characters produced
    size_t c = 0;  // controls passed
    std::vector<std::pair<size_t, size_t>> open_fields;
    auto emit = [&](char32_t ch, size_t at) {
        if (ch < 0x80) {
            out[used++] = static_cast<char>(ch);
        } else if (ch < 0x800) {
            out[used++] = static_cast<char>(0xC0 | (ch >> 6));
            out[used++] = static_cast<char>(0x80 | (ch & 0x3F));
        } else if (ch < 0x10000) {
            out[used++] = static_cast<char>(0xE0 | (ch >> 12));
            out[used++] = static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
            out[used++] = static_cast<char>(0x80 | (ch & 0x3F));
        } else {
            out[used++] = static_cast<char>(0xF0 | (ch >> 18));
            out[used++] = static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
            out[used++] = static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
            out[used++] = static_cast<char>(0x80 | (ch & 0x3F));
        }
        offsets[k] = static_cast<uint32_t>(at);
        ++k;
    };

    size_t i = 0;
    while (i < n) {
        const uint16_t u = unit(i);
        switch (u) {
            case 0: i += 1; break;
            case 1: case 2: case 11: case 12: case 14: case 15: case 16: case 17: case 21: case 22: case 23:
                if (control_codes) control_codes->push_back(u);
                ++c;
                i += 8;
                break;
            case 3:
                if (control_codes) control_codes->push_back(u);
                open_fields.emplace_back(k, c);
                ++c;
                i += 8;
                break;
            case 4:
                if (!open_fields.empty()) {
                    auto [s, idx] = open_fields.back();
                    open_fields.pop_back();
                    p.field_ranges.push_back({s, k, idx});
                } else {
                    const uint32_t e = (2 * i + 8 <= payload.size()) ? ByteCursor::peek<uint32_t>(payload, 2 * i + 2) : 0;
                    p.field_end_markers.push_back({k, 0, 0, e});
                }
                i += 8;
                break;
            case 5: case 6: case 7: case 8: case 19: case 20: i += 8; break;
            case 9: {
                emit(U'\t', i);
                model::TabExt ext{};
                for (size_t j = 0; j < 7; ++j) ext[j] = unit(i + 1 + j);
                p.tab_ext.push_back(ext);
                i += 8;
                break;
            }
            case 10: emit(U'\n', i); i += 1; break;
            case 13: i = n; break;
            case 18: {
                const bool new_number = 2 * i + 6 <= payload.size() &&
                                        ByteCursor::peek<uint32_t>(payload, 2 * i + 2) == model::ctrl_id::kNewNumber;
                if (!new_number) emit(U' ', i);
                if (control_codes) control_codes->push_back(u);
                ++c;
                i += 8;
                break;
            }
            case 24: emit(U'-', i); i += 1; break;
            case 25: emit(U' ', i); i += 1; break;
            case 26: case 27: case 28: case 29: i += 1; break;
            case 30: emit(U'\u00A0', i); i += 1; break;
            case 31: emit(U'\u2007', i); i += 1; break;
            default:
                if (u >= 0xD800 && u <= 0xDBFF) {
                    const uint16_t low = i + 1 < n ? unit(i + 1) : 0;
                    if (low >= 0xDC00 && low <= 0xDFFF) {
                        emit(0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(low) - 0xDC00), i);
                        i += 2;
                    } else {
                        i += 1;
                    }
                } else if (u >= 0xDC00 && u <= 0xDFFF) {
                    i += 1;
                } else {
                    emit(u, i);
                    i += 1;
                }
                break;
        }
    }
    if (used) p.text.assign(out, used);
    else p.text.clear();
    p.char_offsets.assign(offsets.begin(), offsets.begin() + static_cast<ptrdiff_t>(k));
    // An unusually long paragraph does not leave its room held by the thread.
    constexpr size_t kScratchKept = size_t{1} << 20;
    if (text.size() > kScratchKept) std::vector<char>().swap(text);
    if (offsets.size() > kScratchKept / 4) std::vector<uint32_t>().swap(offsets);
}

// ---- paragraphs ---------------------------------------------------------------------

std::expected<model::HwpParagraph, model::BodyTextError> parse_paragraph(std::span<const HwpRecord> records) {
    NestingGuard guard;
    if (!guard.entered())
        return std::unexpected(parse_error(fmt::format("문단 중첩이 {} 단계를 초과했습니다(표·셀 상호재귀 상한)",
                                                       kMaxParagraphNesting)));
    if (records.empty() || records[0].tag_id != tags::PARA_HEADER)
        return std::unexpected(parse_error("PARA_HEADER 레코드 없음"));

    model::HwpParagraph p;
    read_para_header(records[0], p);
    const int child_level = int(records[0].level) + 1;

    const HwpRecord* text_record = nullptr;
    // The entry code of each control, for the controls kept as read (a
    // local list: the controls below read nested paragraphs of their own).
    std::vector<uint16_t> codes;
    size_t i = 1;
    while (i < records.size()) {
        const HwpRecord& r = records[i];
        if (int(r.level) != child_level || r.tag_id < tags::PARA_TEXT || r.tag_id > tags::CTRL_HEADER) {
            ++i;
            continue;
        }
        switch (r.tag_id) {
            case tags::PARA_TEXT:
                codes.clear();
                decode_para_text(r.data, p, &codes);
                p.has_para_text = true;
                text_record = &r;
                break;
            case tags::PARA_CHAR_SHAPE: p.char_shapes = read_char_shapes(r.data); break;
            case tags::PARA_LINE_SEG: p.line_segs = read_line_segs(r.data); break;
            case tags::PARA_RANGE_TAG: p.range_tags = read_range_tags(r.data); break;
            case tags::CTRL_HEADER: {
                const size_t end = range_end(records, i);
                const auto subtree = records.subspan(i + 1, end - i - 1);
                model::Control ctrl = read_control(r, subtree);
                std::optional<model::Bytes> ctrl_data;
                if (const HwpRecord* d = find_ctrl_data(subtree)) ctrl_data.emplace(d->data.begin(), d->data.end());
                if (auto* field = ctrl.field()) {
                    field->name = ctrl_data ? parameter_set_name(*ctrl_data) : std::nullopt;
                } else if (auto* bookmark = ctrl.bookmark()) {
                    if (ctrl_data)
                        if (auto name = parameter_set_name(*ctrl_data)) bookmark->name = std::move(*name);
                }
                p.controls.push_back(std::move(ctrl));
                p.control_data.push_back(std::move(ctrl_data));
                i = end;
                continue;
            }
            default: break;
        }
        ++i;
    }
    // Kept controls are written back with the entry code they were read with.
    if (text_record) {
        for (size_t k = 0; k < p.controls.size() && k < codes.size(); ++k) {
            if (auto* u = p.controls[k].unknown()) u->text_code = codes[k];
            else if (auto* f = p.controls[k].form_object()) f->text_code = codes[k];
        }
    }
    return p;
}

namespace {

// How many paragraph ranges the records hold (the walk of parse_paragraphs).
size_t count_paragraphs(std::span<const HwpRecord> records) {
    size_t count = 0;
    size_t i = 0;
    while (i < records.size()) {
        if (records[i].tag_id != tags::PARA_HEADER) {
            ++i;
            continue;
        }
        ++count;
        i = range_end(records, i);
    }
    return count;
}

}  // namespace

std::vector<model::HwpParagraph> parse_paragraphs(std::span<const HwpRecord> records) {
    std::vector<model::HwpParagraph> out;
    out.reserve(count_paragraphs(records));
    size_t i = 0;
    while (i < records.size()) {
        if (records[i].tag_id != tags::PARA_HEADER) {
            ++i;
            continue;
        }
        const size_t end = range_end(records, i);
        if (auto p = parse_paragraph(records.subspan(i, end - i))) out.push_back(std::move(*p));
        else NestedDropCount::add();
        i = end;
    }
    return out;
}

// ---- list-header blocks -------------------------------------------------------------

std::optional<std::pair<size_t, size_t>> list_header_span(std::span<const model::RawRecord> records, size_t i,
                                                          uint16_t level) {
    return span_of_list(records, i, level);
}

std::optional<std::pair<size_t, size_t>> list_header_span(std::span<const HwpRecord> records, size_t i,
                                                          uint16_t level) {
    return span_of_list(records, i, level);
}

std::vector<model::MasterPage> parse_list_header_blocks(std::span<const model::RawRecord> records,
                                                        std::optional<uint32_t> section_attr) {
    std::vector<model::MasterPage> out;
    std::optional<uint16_t> list_level;
    for (const auto& r : records)
        if (r.tag_id == tags::LIST_HEADER) list_level = list_level ? std::min(*list_level, r.level) : r.level;
    if (!list_level) return out;

    std::vector<model::HeaderFooterApply> kinds;
    if (section_attr) {
        if (*section_attr & (1u << 29)) kinds.push_back(model::HeaderFooterApply::Both);
        if (*section_attr & (1u << 30)) kinds.push_back(model::HeaderFooterApply::Even);
        if (*section_attr & (1u << 31)) kinds.push_back(model::HeaderFooterApply::Odd);
    }
    if (kinds.empty())
        kinds = {model::HeaderFooterApply::Both, model::HeaderFooterApply::Odd, model::HeaderFooterApply::Even};

    for (size_t i = 0; i < records.size(); ++i) {
        auto block = span_of_list(records, i, *list_level);
        if (!block) continue;
        const auto& header = records[block->first];
        model::MasterPage m = read_master_page(header.data);
        const size_t n = out.size();
        m.apply = n < kinds.size() ? kinds[n] : model::HeaderFooterApply::Both;
        const uint32_t w = ByteCursor::peek<uint32_t>(header.data, 18);
        m.ext_flags = ByteCursor::peek<uint32_t>(header.data, 22);
        m.is_ext = !section_attr || w >= 3;
        m.is_optional_page = w >= 4;
        if (w >= 4) m.page_number = w - 3;
        m.overlap = (m.ext_flags & 1) != 0;
        m.page_front = (m.ext_flags & 2) != 0;
        m.ext_no_overlap = m.is_ext && !m.overlap;
        const auto body = to_hwp_records(records.subspan(block->first + 1, block->second - block->first - 1));
        m.paragraphs = parse_paragraphs(body);
        out.push_back(std::move(m));
    }
    return out;
}

// ---- sections -----------------------------------------------------------------------

std::expected<model::Section, model::BodyTextError> parse_section(std::span<const uint8_t> bytes) {
    return parse_section(model::make_shared_bytes(model::Bytes(bytes.begin(), bytes.end())));
}

namespace {

model::BodyTextError section_record_error(const model::RecordError& e) {
    return model::BodyTextError{model::BodyTextError::RecordError{model::to_string(e)}};
}

// What a header-only pass over a section stream finds.
struct SectionScan {
    size_t records = 0;
    size_t paragraphs = 0;  // paragraph ranges of the walk (see parse_paragraphs)
    // Where the section's window starts: the records from here on are read
    // as one list, those before it one paragraph range at a time. It is the
    // last level-0 PARA_HEADER; when the first level-1 MEMO_LIST comes
    // earlier, the last level-0 record before that (or 0 without one), as
    // memo lists are looked for over the whole window; the end when there is
    // neither. The walk of paragraph ranges stops at each of these points.
    size_t window = 0;
    // The most records one paragraph range before the window holds.
    size_t largest_range = 0;
    // The last level-0 PARA_HEADER (at or after the window start).
    std::optional<size_t> last_para;
};

// Checks every record header of the stream (the error is the one
// read_records would give) and finds the section's layout.
std::expected<SectionScan, model::RecordError> scan_section(std::span<const uint8_t> bytes) {
    // A window candidate and the largest range before it.
    struct Candidate {
        size_t index = 0;
        size_t largest_before = 0;
        bool found = false;
    };
    constexpr int kNoRange = 0x10000;  // above every level
    SectionScan scan;
    int range_level = kNoRange;  // of the paragraph range being passed
    size_t range_size = 0;
    size_t largest = 0;  // of the ranges passed so far
    Candidate last_para;
    Candidate last_level0;
    Candidate memo_anchor;
    for (RecordCursor cursor(bytes); !cursor.at_end(); ++scan.records) {
        uint16_t tag_id, record_level;
        if (!cursor.skip(tag_id, record_level)) return std::unexpected(cursor.error());
        const int level = record_level;
        if (level > range_level) {
            ++range_size;
        } else {
            // A walk position: the range before it (if any) ends here.
            // Every level-0 record is one, as it ends any range before it.
            largest = std::max(largest, range_size);
            range_size = 0;
            range_level = kNoRange;
            if (level == 0) {
                last_level0 = {scan.records, largest, true};
                if (tag_id == tags::PARA_HEADER) last_para = last_level0;
            }
            if (tag_id == tags::PARA_HEADER) {
                ++scan.paragraphs;
                range_level = level;
                range_size = 1;
            }
        }
        if (tag_id == tags::MEMO_LIST && level == 1 && !memo_anchor.found) [[unlikely]] {
            memo_anchor = last_level0;
            memo_anchor.found = true;
        }
    }
    largest = std::max(largest, range_size);
    Candidate window{scan.records, largest, true};
    if (last_para.found) window = last_para;
    if (memo_anchor.found && memo_anchor.index < window.index) window = memo_anchor;
    scan.window = window.index;
    scan.largest_range = window.largest_before;
    if (last_para.found) scan.last_para = last_para.index;
    return scan;
}

void add_section_paragraph(model::Section& section, model::HwpParagraph&& p) {
    for (const auto& ctrl : p.controls)
        if (const auto* def = ctrl.section_def()) section.section_def = *def;
    section.paragraphs.push_back(std::move(p));
}

// Reads the section's window: its paragraphs, the records kept after the
// last paragraph, the extended master pages and the memo lists. `records`
// run from a point where the walk of paragraph ranges stops to the end of
// the stream, and hold every level-1 MEMO_LIST of the section and, at
// `last_para`, its last level-0 PARA_HEADER.
std::expected<void, model::BodyTextError> read_section_window(model::Section& section,
                                                             std::span<const HwpRecord> records,
                                                             std::optional<size_t> last_para) {
    // From the last paragraph on, the first list or memo list of level 1
    // starts the records kept verbatim.
    std::optional<size_t> tail;
    if (last_para) {
        for (size_t i = *last_para; i < records.size(); ++i) {
            const auto& r = records[i];
            if (r.level == 1 && (r.tag_id == tags::LIST_HEADER || r.tag_id == tags::MEMO_LIST)) {
                tail = i;
                break;
            }
        }
    }
    if (tail) {
        section.tail_records.reserve(records.size() - *tail);
        for (size_t j = *tail; j < records.size(); ++j) section.tail_records.push_back(to_raw(records[j]));
    }

    // The paragraphs end where the kept records start: those are written
    // back as they are, so nothing in them is read as a paragraph too.
    const size_t stop = tail ? *tail : records.size();
    size_t i = 0;
    while (i < stop) {
        if (records[i].tag_id != tags::PARA_HEADER) {
            ++i;
            continue;
        }
        const size_t end = std::min(range_end(records, i), stop);
        auto p = parse_paragraph(records.subspan(i, end - i));
        if (!p) return std::unexpected(std::move(p.error()));
        add_section_paragraph(section, std::move(*p));
        i = end;
    }

    // Extended master pages: from the first level-1 list after the last
    // paragraph that is not a memo's own (no such list comes before `tail`).
    if (tail) {
        for (size_t j = *tail; j < records.size(); ++j) {
            const auto& r = records[j];
            if (r.tag_id != tags::LIST_HEADER || r.level != 1) continue;
            if (records[j - 1].tag_id == tags::MEMO_LIST && records[j - 1].level == 1) continue;
            std::vector<model::RawRecord> rest;
            rest.reserve(records.size() - j);
            for (size_t q = j; q < records.size(); ++q) rest.push_back(to_raw(records[q]));
            auto extra = parse_list_header_blocks(rest, std::nullopt);
            for (auto& m : extra) section.section_def.master_pages.push_back(std::move(m));
            break;
        }
    }

    return expand_memo_references(section, records);
}

}  // namespace

// The stream is walked twice: once over the record headers alone, which
// checks the whole stream before anything is built, then paragraph range by
// paragraph range, so that only one range's records are held at a time —
// a list of all records would cost about half the stream again while every
// paragraph is built. What is read after the last paragraph (kept records,
// master pages, memo lists) is read over one list of the records from the
// window on.
std::expected<model::Section, model::BodyTextError> parse_section(const model::SharedBytes& stream) {
    const std::span<const uint8_t> bytes = stream ? std::span<const uint8_t>(*stream) : std::span<const uint8_t>();
    auto scan = scan_section(bytes);
    if (!scan) return std::unexpected(section_record_error(scan.error()));

    model::Section section;
    section.paragraphs.reserve(scan->paragraphs);
    RecordCursor cursor(bytes, &stream);
    // The whole stream was checked above, so no read below fails; should one,
    // its error is passed on like any other.
    auto damaged = [&] { return std::unexpected(section_record_error(cursor.error())); };
    {
        // The walk of paragraph ranges up to the window, one range's records
        // at a time: a range is a PARA_HEADER and every later record of a
        // deeper level; other records between ranges are passed over.
        constexpr int kNoRange = 0x10000;  // above every level
        std::vector<HwpRecord> range;
        range.reserve(scan->largest_range);
        int range_level = kNoRange;
        HwpRecord record;
        for (size_t i = 0; i < scan->window; ++i) {
            if (!cursor.read(record)) return damaged();
            if (int(record.level) > range_level) {
                range.push_back(record);
                continue;
            }
            if (!range.empty()) {
                auto p = parse_paragraph(range);
                if (!p) return std::unexpected(std::move(p.error()));
                add_section_paragraph(section, std::move(*p));
                range.clear();
            }
            range_level = kNoRange;
            if (record.tag_id == tags::PARA_HEADER) {
                range.push_back(record);
                range_level = record.level;
            }
        }
        if (!range.empty()) {
            auto p = parse_paragraph(range);
            if (!p) return std::unexpected(std::move(p.error()));
            add_section_paragraph(section, std::move(*p));
        }
    }

    std::vector<HwpRecord> window(scan->records - scan->window);
    for (HwpRecord& r : window)
        if (!cursor.read(r)) return damaged();
    std::optional<size_t> last_para;
    if (scan->last_para) last_para = *scan->last_para - scan->window;
    if (auto done = read_section_window(section, window, last_para); !done)
        return std::unexpected(std::move(done.error()));
    link_field_ends_across_paragraphs(section.paragraphs);
    return section;
}

}  // namespace drel::parser

namespace drel::parser {

model::Section load_section(std::vector<uint8_t> stream, uint32_t index, SectionSource source,
                            std::vector<model::ReadLoss>* losses, const std::optional<std::string>& incomplete) {
    const std::string_view lenient = source == SectionSource::Lenient ? " (lenient)" : "";
    // One loss per section: a stream cut short is what went wrong, even when
    // its records then fail to parse as well.
    bool lost = false;
    auto lose = [&](std::string reason) {
        if (losses && !lost) losses->push_back({index, model::section_stream_name(index), std::move(reason)});
        lost = true;
    };
    if (incomplete) {
        base::warn(fmt::format("경고: Section{} 스트림 손상{}: {}", index, lenient, *incomplete));
        lose(*incomplete);
    }
    model::SharedBytes kept = model::make_shared_bytes(std::move(stream));
    NestedDropCount dropped;
    auto section = parse_section(kept);
    if (section) {
        section->raw_stream = std::move(kept);
        if (dropped.count() > 0) {
            std::string reason = fmt::format("{}단계보다 깊이 중첩된 문단·개체 묶음 {}개를 읽지 않음",
                                             kMaxParagraphNesting, dropped.count());
            base::warn(fmt::format("경고: Section{} 일부 누락{}: {}", index, lenient, reason));
            lose(std::move(reason));
        }
        return std::move(*section);
    }
    std::string reason = model::to_string(section.error());
    base::warn(fmt::format("경고: Section{} 파싱 실패{}: {}", index, lenient, reason));
    lose(std::move(reason));
    model::Section empty;
    empty.raw_stream = std::move(kept);
    return empty;
}

}  // namespace drel::parser

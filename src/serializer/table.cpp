// Table records: the CTRL_HEADER, the caption, TABLE and one LIST_HEADER
// with its paragraphs per cell; and the caption list tables, pictures and
// drawing objects share. The counterpart of the table reader in
// parser/control.cpp.

#include <algorithm>
#include <numeric>

#include <fmt/format.h>

#include "base/utf.h"
#include "serializer/body_writer.h"

namespace drel::serializer::body {

namespace {

uint32_t vert_align_code(model::VertAlign a) {
    switch (a) {
        case model::VertAlign::Center: return 1;
        case model::VertAlign::Bottom: return 2;
        default: return 0;
    }
}

// The TABLE attribute word: the stored one with the page-break bits and the
// repeat-header bit replaced when they no longer read back as the fields.
uint32_t table_attr(const model::HwpTable& t) {
    uint32_t w = t.attr;
    const uint32_t stored = w & 3;
    const model::TablePageBreak decoded = stored == 0   ? model::TablePageBreak::None
                                          : stored == 2 ? model::TablePageBreak::RowBreak
                                                        : model::TablePageBreak::CellBreak;
    if (decoded != t.page_break) w = (w & ~3u) | uint32_t(t.page_break);
    if (((w & 4) != 0) != t.repeat_header) w = (w & ~4u) | (t.repeat_header ? 4u : 0);
    return w;
}

// A cell's name (empty: none) stands in its list-header tail from byte 15 on: a u16
// count, then the UTF-16 units. Puts the name there when the tail does not
// already read as it (as the reader reads it: a count that fits, a name that
// is not empty), keeping the bytes before and after; false when the name is
// longer than its count can say.
bool put_cell_name(WriteContext& cx, Buffer& tail, std::string_view name) {
    constexpr size_t kAt = 15;
    std::optional<size_t> old_end;  // where the name read from the tail ends
    std::optional<std::string> read;
    if (tail.size() >= kAt + 3) {
        const size_t count = size_t(tail[kAt]) | size_t(tail[kAt + 1]) << 8;
        if (count > 0 && tail.size() >= kAt + 2 + count * 2) {
            old_end = kAt + 2 + count * 2;
            std::string text = base::utf16le_to_utf8_lossy(std::span<const uint8_t>(tail).subspan(kAt + 2, count * 2));
            if (!text.empty()) read = std::move(text);
        }
    }
    const std::optional<std::string> wanted = name.empty() ? std::nullopt : std::optional<std::string>(name);
    if (read == wanted) return true;
    const std::u16string units = wanted ? base::utf8_to_utf16(*wanted) : std::u16string();
    if (!fits_u16(cx, units.size(), "table cell name")) return false;
    const size_t rest_from = old_end.value_or(kAt + 2);
    Buffer rest;
    if (tail.size() > rest_from) rest.assign(tail.begin() + static_cast<std::ptrdiff_t>(rest_from), tail.end());
    tail.resize(kAt, 0);
    write_u16(tail, static_cast<uint16_t>(units.size()));
    for (char16_t u : units) write_u16(tail, static_cast<uint16_t>(u));
    write_bytes(tail, rest);
    return true;
}

void write_cell(WriteContext& cx, RecordList& out, const model::HwpCell& cell, uint16_t level) {
    if (!fits_u16(cx, cell.paragraphs.size(), "table cell paragraphs")) return;
    Buffer tail;
    if (!cell.raw_list_header_tail.empty()) {
        tail.assign(cell.raw_list_header_tail.begin(), cell.raw_list_header_tail.end());
    } else {
        write_u32(tail, cell.width);
        tail.insert(tail.end(), 9, 0);
    }
    if (!put_cell_name(cx, tail, cell.name ? std::string_view(*cell.name) : std::string_view())) return;
    {
        Buffer& b = out.open(tags::LIST_HEADER, level);
        write_u16(b, static_cast<uint16_t>(cell.paragraphs.size()));
        write_u32(b, (uint32_t(cell.text_direction) << 16) | (vert_align_code(cell.vertical_align) << 21));
        uint16_t flags = static_cast<uint16_t>(cell.list_flags & ~5u);
        flags |= (cell.has_margin ? 1 : 0) | (cell.is_header ? 4 : 0);
        write_u16(b, flags);
        write_u16(b, cell.col);
        write_u16(b, cell.row);
        write_u16(b, cell.col_span);
        write_u16(b, cell.row_span);
        write_u32(b, cell.width);
        write_u32(b, cell.height);
        for (int16_t m : cell.padding) write_i16(b, m);
        write_u16(b, cell.border_fill_id);
        write_bytes(b, tail);
        out.close();
    }
    write_paragraph_list(cx, out, cell.paragraphs, level);
}

}  // namespace

void write_caption(WriteContext& cx, RecordList& out, const model::Caption& c, uint16_t level) {
    if (!fits_u16(cx, c.paragraphs.size(), "caption paragraphs")) return;
    {
        Buffer& b = out.open(tags::LIST_HEADER, level);
        write_u16(b, static_cast<uint16_t>(c.paragraphs.size()));
        write_u32(b, vert_align_code(c.vertical_align) << 21);
        write_u16(b, 0);
        write_u32(b, uint32_t(c.direction) | (c.include_margin ? 4u : 0));
        write_u32(b, c.width);
        write_i16(b, c.gap);
        write_u32(b, c.max_width);
        out.close();
    }
    write_paragraph_list(cx, out, c.paragraphs, level);
}

void write_table(WriteContext& cx, RecordList& out, const model::HwpTable& t, uint16_t level) {
    if (!fits_u16(cx, t.zones.size(), "table cell zones")) return;
    {
        Buffer& b = out.open(tags::CTRL_HEADER, level);
        const size_t at = b.size();
        write_u32(b, model::ctrl_id::kTable);
        write_table_header(cx, b, t);
        if (b.size() >= at + 8) {
            const uint8_t bit = t.caption ? 0x20 : 0;
            b[at + 7] = static_cast<uint8_t>((b[at + 7] & ~0x20) | bit);
        }
        out.close();
    }
    const uint16_t child = static_cast<uint16_t>(level + 1);
    if (t.caption) write_caption(cx, out, *t.caption, child);
    {
        Buffer& b = out.open(tags::TABLE, child);
        write_u32(b, table_attr(t));
        write_u16(b, t.rows);
        write_u16(b, t.cols);
        write_i16(b, t.cell_spacing);
        for (int16_t m : t.padding) write_i16(b, m);
        for (uint32_t r = 0; r < t.rows; ++r) {
            if (r < t.row_sizes.size()) {
                write_u16(b, t.row_sizes[r]);
            } else {
                const auto n = std::count_if(t.cells.begin(), t.cells.end(), [&](const auto& c) { return c.row == r; });
                write_u16(b, static_cast<uint16_t>(std::min<long>(n, 0xFFFF)));
            }
        }
        write_u16(b, t.border_fill_id);
        write_u16(b, static_cast<uint16_t>(t.zones.size()));
        for (const auto& z : t.zones) {
            write_u16(b, z.start_row);
            write_u16(b, z.start_col);
            write_u16(b, z.end_row);
            write_u16(b, z.end_col);
            write_u16(b, z.border_fill_id);
        }
        write_bytes(b, t.raw_table_tail);
        out.close();
    }
    const bool kept_order =
        std::any_of(t.cells.begin(), t.cells.end(), [](const auto& c) { return !c.raw_list_header_tail.empty(); });
    if (kept_order) {
        for (const auto& cell : t.cells) write_cell(cx, out, cell, child);
        return;
    }
    std::vector<size_t> order(t.cells.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const auto& x = t.cells[a];
        const auto& y = t.cells[b];
        return x.row != y.row ? x.row < y.row : x.col < y.col;
    });
    for (size_t i : order) write_cell(cx, out, t.cells[i], child);
}

}  // namespace drel::serializer::body

/*
 * Translates fixed-offset HWP 3 records for boxes, pictures, lines and table cells into model
 * values, multiplying coordinates and sizes by 4. The three placement functions each read the
 * anchor codes in their own way and end by composing the attribute word, which raw_object_attr
 * later writes out with the other fields. box_grid recovers rows and columns from the cell
 * rectangles, and cell_border_fill reads the look of one cell. Callers must pass whole records, as
 * bytes are indexed directly.
 */
#include "parser/hwp3/boxes.h"

#include <algorithm>

#include "base/byte_cursor.h"

namespace drel::hwp3 {

namespace {

using model::CommonObjAttr;

uint32_t wrap_bits(model::TextWrap w) {
    switch (w) {
        case model::TextWrap::TopAndBottom: return 1;
        case model::TextWrap::BehindText: return 2;
        case model::TextWrap::InFrontOfText: return 3;
        default: return 0;
    }
}

// The kept edges: sorted, a value kept only 40 or more past the last kept.
std::vector<int32_t> merged_edges(std::vector<int32_t> v) {
    // The distance is measured from the last kept edge, not the last one seen, so a run of close
    // values does not collapse into a single edge: 0, 30, 60, 90 keeps 0 and 60.
    std::sort(v.begin(), v.end());
    std::vector<int32_t> kept;
    for (int32_t e : v)
        if (kept.empty() || e - kept.back() >= kEdgeTolerance) kept.push_back(e);
    return kept;
}

// Index of the first kept edge within 39 of v, or -1.
int64_t edge_index(const std::vector<int32_t>& edges, int32_t v) {
    // Kept edges are at least 40 apart, so a kept value finds itself. A value near two edges gets
    // the lower: 30 with edges 0 and 60 gives index 0.
    auto it = std::lower_bound(edges.begin(), edges.end(), v - (kEdgeTolerance - 1));
    if (it == edges.end() || *it - v > kEdgeTolerance - 1) return -1;
    return it - edges.begin();
}

// Start and span along one axis.
std::pair<uint16_t, uint16_t> axis_place(const std::vector<int32_t>& edges, int32_t from, int32_t to, uint8_t fallback) {
    // The span counts the edges crossed and is at least 1. With edges 0, 400, 800 a cell from 0 to
    // 800 gets span 2; one from 400 to 420 meets the same edge twice and gets span 1.
    const int64_t start = edge_index(edges, from);
    const int64_t first = start >= 0 ? start : fallback;
    const int64_t stop = edge_index(edges, to);
    const int64_t end = stop >= 0 ? stop : first + 1;
    const int64_t span = end > first ? end - first : 1;
    return {static_cast<uint16_t>(first), static_cast<uint16_t>(std::min<int64_t>(span, 0xFFFF))};
}

model::BorderLine border_of_kind(uint8_t kind) {
    switch (kind) {
        case 1: return {1, 0, 0};
        case 2: return {1, 6, 0};
        case 3: return {3, 0, 0};
        case 4: return {8, 6, 0};
        default: return {0, 0, 0};
    }
}

}  // namespace

// The enum codes are shifted in as they are, so their numeric values are part of the layout; only
// the wrap is mapped and height references above 1 become 2. treat_as_char with TopAndBottom and
// all other codes 0 gives 0x200001.
uint32_t compose_object_attr_bits(const CommonObjAttr& a) {
    const auto height_ref = static_cast<uint32_t>(a.height_rel_to);
    uint32_t bits = a.treat_as_char ? 1u : 0u;
    bits |= (static_cast<uint32_t>(a.vert_rel_to) & 3) << 3;
    bits |= (static_cast<uint32_t>(a.vert_align) & 7) << 5;
    bits |= (static_cast<uint32_t>(a.horz_rel_to) & 3) << 8;
    bits |= (static_cast<uint32_t>(a.horz_align) & 7) << 10;
    bits |= (static_cast<uint32_t>(a.width_rel_to) & 7) << 15;
    bits |= (height_ref <= 1 ? height_ref : 2u) << 18;
    bits |= wrap_bits(a.text_wrap) << 21;
    return bits;
}

// Little-endian, 42 bytes: six words, four 16-bit margins, two more words and a zero description
// length. attr is written as it stands, so it has to be composed again after a field it covers
// changes.
model::Bytes raw_object_attr(const CommonObjAttr& a) {
    model::Bytes out;
    out.reserve(42);
    auto put32 = [&](uint32_t v) {
        for (int k = 0; k < 4; ++k) out.push_back(static_cast<uint8_t>(v >> (8 * k)));
    };
    put32(a.attr);
    put32(static_cast<uint32_t>(a.vertical_offset));
    put32(static_cast<uint32_t>(a.horizontal_offset));
    put32(a.width);
    put32(a.height);
    put32(static_cast<uint32_t>(a.z_order));
    for (uint16_t m : a.margins) {
        out.push_back(static_cast<uint8_t>(m));
        out.push_back(static_cast<uint8_t>(m >> 8));
    }
    put32(a.instance_id);
    put32(static_cast<uint32_t>(a.prevent_page_break));
    out.push_back(0);  // no description
    out.push_back(0);
    return out;
}

namespace {

void set_refs(CommonObjAttr& a, model::VertRelTo v, model::HorzRelTo h) {
    a.vert_rel_to = v;
    a.horz_rel_to = h;
}

// Offsets or alignment codes at 10 and 12, size at 42 and 44, the outer
// margins at 18 to 25, and the property word.
void finish_placement(CommonObjAttr& a, std::span<const uint8_t> rec) {
    // -1, -2 and -3 are alignments and any other value is an offset: 25 becomes 100 and -4 becomes
    // -16.
    switch (const auto h = field<int16_t>(rec, 10)) {
        case -1: a.horz_align = model::HorzAlign::Left; break;
        case -2: a.horz_align = model::HorzAlign::Right; break;
        case -3: a.horz_align = model::HorzAlign::Center; break;
        default: a.horizontal_offset = int32_t{h} * 4; break;
    }
    switch (const auto v = field<int16_t>(rec, 12)) {
        case -1: a.vert_align = model::VertAlign::Top; break;
        case -2: a.vert_align = model::VertAlign::Bottom; break;
        case -3: a.vert_align = model::VertAlign::Center; break;
        default: a.vertical_offset = int32_t{v} * 4; break;
    }
    for (size_t k = 0; k < 4; ++k)
        a.margins[k] = static_cast<uint16_t>(uint32_t{field<uint16_t>(rec, 18 + 2 * k)} * 4);
    a.width = uint32_t{field<uint16_t>(rec, 42)} * 4;
    a.height = uint32_t{field<uint16_t>(rec, 44)} * 4;
    a.width_rel_to = model::SizeRelTo::Absolute;
    a.height_rel_to = model::SizeRelTo::Absolute;
    // Comes last because the word is built from the alignments set here and from the references
    // and wrap the caller set before.
    a.attr = compose_object_attr_bits(a);
}

}  // namespace

CommonObjAttr box_placement(std::span<const uint8_t> box) {
    CommonObjAttr a;
    const uint8_t anchor = box[8];
    a.treat_as_char = anchor == 0;
    switch (anchor) {
        case 1: set_refs(a, model::VertRelTo::Para, model::HorzRelTo::Para); break;
        case 2: set_refs(a, model::VertRelTo::Page, model::HorzRelTo::Page); break;
        default: break;  // paper
    }
    switch (box[9]) {
        case 0: a.text_wrap = model::TextWrap::TopAndBottom; break;
        case 1: a.text_wrap = model::TextWrap::BehindText; break;
        default: a.text_wrap = model::TextWrap::Square; break;
    }
    finish_placement(a, box);
    return a;
}

// Differs from box_placement in three ways: an inline picture is placed relative to the paragraph,
// wrap code 1 puts it in front of the text, and codes above 1 depend on the anchor.
CommonObjAttr picture_placement(std::span<const uint8_t> picture) {
    CommonObjAttr a;
    const uint8_t anchor = picture[8];
    a.treat_as_char = anchor == 0;
    switch (anchor) {
        case 0: case 1: set_refs(a, model::VertRelTo::Para, model::HorzRelTo::Para); break;
        case 2: set_refs(a, model::VertRelTo::Page, model::HorzRelTo::Page); break;
        default: break;  // paper
    }
    switch (picture[9]) {
        case 0: a.text_wrap = model::TextWrap::TopAndBottom; break;
        case 1: a.text_wrap = model::TextWrap::InFrontOfText; break;
        default: a.text_wrap = anchor == 0 ? model::TextWrap::TopAndBottom : model::TextWrap::Square; break;
    }
    finish_placement(a, picture);
    return a;
}

CommonObjAttr line_placement(std::span<const uint8_t> line) {
    CommonObjAttr a;
    const uint8_t anchor = line[8];
    a.treat_as_char = anchor == 0;
    switch (anchor) {
        case 2: set_refs(a, model::VertRelTo::Page, model::HorzRelTo::Page); break;
        case 3: break;  // paper
        default: set_refs(a, model::VertRelTo::Para, model::HorzRelTo::Para); break;
    }
    // Both values are plain offsets here, so -1 means -4 and not an alignment, which is why
    // finish_placement is not used. Wrap and margins keep their defaults.
    a.horizontal_offset = int32_t{field<int16_t>(line, 10)} * 4;
    a.vertical_offset = int32_t{field<int16_t>(line, 12)} * 4;
    a.width = uint32_t{field<uint16_t>(line, 42)} * 4;
    a.height = uint32_t{field<uint16_t>(line, 44)} * 4;
    a.width_rel_to = model::SizeRelTo::Absolute;
    a.height_rel_to = model::SizeRelTo::Absolute;
    a.attr = compose_object_attr_bits(a);
    return a;
}

model::CaptionDirection caption_side(uint16_t v) {
    switch (v) {
        case 1: return model::CaptionDirection::Top;
        case 2: return model::CaptionDirection::Left;
        case 3: return model::CaptionDirection::Right;
        default: return model::CaptionDirection::Bottom;
    }
}

// Takes two passes, as a cell can be placed only once all edges are known. Cells at x 0, width 100
// and x 105, width 95 give edges 0, 400, 420, 800; 420 merges into 400, leaving two columns. A
// count of 0 gives a 1 by 1 grid without cells.
BoxGrid box_grid(std::span<const uint8_t> cells, uint16_t count) {
    std::vector<int32_t> xs, ys;
    xs.reserve(size_t{count} * 2);
    ys.reserve(size_t{count} * 2);
    auto rec = [&](uint16_t i) { return cells.subspan(size_t{i} * kCellRecordSize, kCellRecordSize); };
    for (uint16_t i = 0; i < count; ++i) {
        const auto c = rec(i);
        const int32_t x = field<uint16_t>(c, 4), y = field<uint16_t>(c, 6);
        xs.push_back(x * 4);
        xs.push_back((x + field<uint16_t>(c, 8)) * 4);
        ys.push_back(y * 4);
        ys.push_back((y + field<uint16_t>(c, 10)) * 4);
    }
    const auto cols = merged_edges(std::move(xs));
    const auto rows = merged_edges(std::move(ys));
    BoxGrid g;
    // Edges are at most 524,280 apart by 40, so the counts fit 16 bits.
    g.cols = static_cast<uint16_t>(std::max<size_t>(1, cols.size() > 0 ? cols.size() - 1 : 0));
    g.rows = static_cast<uint16_t>(std::max<size_t>(1, rows.size() > 0 ? rows.size() - 1 : 0));
    g.cells.reserve(count);
    for (uint16_t i = 0; i < count; ++i) {
        const auto c = rec(i);
        const int32_t x = field<uint16_t>(c, 4), y = field<uint16_t>(c, 6);
        CellPlace p;
        std::tie(p.col, p.col_span) = axis_place(cols, x * 4, (x + field<uint16_t>(c, 8)) * 4, c[1]);
        std::tie(p.row, p.row_span) = axis_place(rows, y * 4, (y + field<uint16_t>(c, 10)) * 4, c[0]);
        g.cells.push_back(p);
    }
    return g;
}

model::BorderFill cell_border_fill(std::span<const uint8_t> cell) {
    model::BorderFill f;
    for (size_t k = 0; k < 4; ++k) f.borders[k] = border_of_kind(cell[20 + k]);
    const uint8_t ratio = cell[24];
    // Ratios outside 1 to 100 leave the cell unfilled. The colour number, capped at 7, switches
    // blue, green and red to full by its bits; the others take the shade g. Red is the lowest
    // byte: colour 4 at 50 % gives 0x7F7FFF.
    if (ratio >= 1 && ratio <= 100) {
        const uint16_t c = std::min<uint16_t>(field<uint16_t>(cell, 2), 7);
        // 50 % gives 127, 100 % black.
        const uint32_t g = ((25500u - 255u * ratio) * 5243u) >> 19;
        const uint32_t blue = (c & 1) ? 0xFF : g;
        const uint32_t green = (c & 2) ? 0xFF : g;
        const uint32_t red = c > 3 ? 0xFF : g;
        f.fill.fill_type = model::FillType::Solid;
        f.fill.solid = model::SolidFill{blue << 16 | green << 8 | red, 0, 0};
    }
    // The two low bits choose the diagonals: 1 and 2 set one each, and 3 sets both, as 0x48 is
    // 0x40 | 0x08.
    if (const uint8_t d = cell[25] & 3) {
        f.diagonal = {1, 0, 0};
        static constexpr uint16_t kBits[] = {0x40, 0x08, 0x48};
        f.attr = kBits[(d - 1) % 4];
    }
    return f;
}

}  // namespace drel::hwp3

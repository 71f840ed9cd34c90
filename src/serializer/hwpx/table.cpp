// Tables: hp:tbl with its size, position, margins, caption, cell zones, rows
// and cells; cell paragraphs without line segments are reflowed at the
// cell's text width.
#include "serializer/hwpx/table.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <numeric>

#include "base/utf.h"
#include "base/warnings.h"
#include "parser/hwpx/shape_words.h"
#include "renderer/composer/reflow.h"
#include "renderer/style_resolver.h"
#include "serializer/hwpx/caption.h"
#include "serializer/hwpx/context.h"
#include "serializer/hwpx/paragraph.h"
#include "serializer/hwpx/shape_elements.h"

namespace drel::serializer::hwpx {
namespace {

namespace words = drel::hwpx::words;

std::string num(int64_t v) { return fmt::format_int(v).str(); }
std::string num_u(uint64_t v) { return fmt::format_int(v).str(); }
const char* flag(bool b) { return b ? "1" : "0"; }

// Raises the sub-list depth for as long as it lives.
class SubListDepth {
public:
    // The count goes up here and down in the destructor, so an early return or an exception inside
    // the scope still restores it.
    explicit SubListDepth(HwpxWriteContext& ctx) : ctx_(ctx) { ++ctx_.sub_list_depth; }
    ~SubListDepth() { --ctx_.sub_list_depth; }
    // A copy would lower the depth a second time for a single increment.
    SubListDepth(const SubListDepth&) = delete;
    SubListDepth& operator=(const SubListDepth&) = delete;

private:
    HwpxWriteContext& ctx_;
};

}  // namespace

// The values go out as stored, negative ones included. The order left, right, top, bottom is also
// the index order of the padding and margin arrays passed in below.
void write_margin_xml(XmlWriter& w, std::string_view name, int32_t left, int32_t right, int32_t top,
                      int32_t bottom) {
    w.start_element(name);
    w.attribute("left", num(left));
    w.attribute("right", num(right));
    w.attribute("top", num(top));
    w.attribute("bottom", num(bottom));
    w.end_element();
}

// The length of the cell's lines: across it, or down it when it is written
// vertically.
namespace {

// Horizontal text takes the width less padding 0 and 1 (left, right); any non-zero direction takes
// the height less padding 2 and 3 (top, bottom). Negative paddings count as 0, and 64-bit
// arithmetic keeps paddings larger than the cell from wrapping. The result is at least 1000: a
// width of 5000 with 141 on both sides gives 4718, while 1200 with 283 on both sides leaves 634
// and gives 1000.
uint32_t text_width_within(const model::HwpCell& cell, const model::Margins16& padding) {
    const size_t a = cell.text_direction != 0 ? 2 : 0;
    const int64_t margins = int64_t(std::max<int16_t>(0, padding[a])) + std::max<int16_t>(0, padding[a + 1]);
    const int64_t wdt = int64_t(a == 2 ? cell.height : cell.width) - margins;
    const uint32_t w = wdt > 0 ? uint32_t(wdt) : 0;
    return w <= 1000 ? 1000 : w;
}

}  // namespace

// Uses the cell's own padding whatever has_margin says; the overload taking the table is the one
// that checks it.
uint32_t cell_text_width(const model::HwpCell& cell) { return text_width_within(cell, cell.padding); }

// A cell without margins of its own is laid out with the table's padding, so its lines get the
// room the table's inner margin leaves.
uint32_t cell_text_width(const model::HwpCell& cell, const model::HwpTable& table) {
    return text_width_within(cell, cell.has_margin ? cell.padding : table.padding);
}

// Reflows a copy, so the model paragraph keeps its empty line list and its offsets. The result
// holds at least one segment, which write_table_cell_xml relies on when it takes the last one.
std::vector<model::LineSeg> cell_line_segments(const model::HwpParagraph& para, uint32_t text_width, bool vertical,
                                               HwpxWriteContext& ctx) {
    model::HwpParagraph copy = para;
    const size_t n = base::char_count(copy.text);
    // Offsets are rebuilt only when their count differs from the number of characters. Each one is
    // the sum of paragraph_units over the characters before it, so the first is 0; the sum runs in
    // 64 bits and is capped when stored.
    if (copy.char_offsets.size() != n) {
        std::vector<uint32_t> offsets;
        offsets.reserve(n);
        uint64_t pos = 0;
        size_t at = 0;
        while (at < copy.text.size()) {
            const char32_t c = base::decode_utf8(copy.text, at);
            offsets.push_back(uint32_t(std::min<uint64_t>(pos, std::numeric_limits<uint32_t>::max())));
            pos += model::paragraph_units(c);
        }
        copy.char_offsets = offsets;
    }
    const double dpi = ctx.dpi > 0 ? ctx.dpi : 96.0;
    // The cap lets the width fit the signed segment_width of the fallback line below.
    const uint32_t w = std::min<uint32_t>(text_width, std::numeric_limits<int32_t>::max());
    static const text::ResolvedStyleSet kNoStyles;
    // Widths are in 1/7200 inch and the reflow takes pixels: 14400 at 96 dpi becomes 14400 * 96 /
    // 7200 = 192. Without resolved styles in the context an empty set stands in.
    text::reflow_paragraph(copy, double(w) * dpi / 7200.0, ctx.resolved_styles ? *ctx.resolved_styles : kNoStyles,
                           dpi, ctx.outline_numbering_id,
                           text::NoteMarkShapes{ctx.footnote_shape, ctx.endnote_shape});
    // Adjusts the lines the reflow has just made, so it has to come after it.
    if (vertical) text::set_vertical_baselines(copy);
    // The explicit move is needed because returning a member of a local object would otherwise
    // copy the vector.
    if (!copy.line_segs.empty()) return std::move(copy.line_segs);
    // When the reflow yields no lines, one default line over the full width takes their place.
    model::LineSeg seg;
    seg.line_height = 1000;
    seg.text_height = 1000;
    seg.baseline_distance = 850;
    seg.line_spacing = 600;
    seg.segment_width = int32_t(w);
    seg.tag = 0x60000;
    return {seg};
}

// Attributes and the fixed child elements go through the writer, while each paragraph is built as
// text and inserted raw. The ids of the paragraph and style definitions used are recorded in ctx
// on the way. Attributes have to be written before the first child of their element.
XmlResult write_table_cell_xml(XmlWriter& w, const model::HwpCell& cell, const model::HwpTable& table,
                               HwpxWriteContext& ctx) {
    w.start_element("hp:tc");
    // A cell without a name still gets the attribute, with an empty value.
    w.attribute("name", cell.name ? std::string_view(*cell.name) : std::string_view{});
    w.attribute("header", flag(cell.is_header));
    w.attribute("hasMargin", flag(cell.has_margin));
    w.attribute("protect", flag(cell.list_flags & 2));
    w.attribute("editable", flag(cell.list_flags & 8));
    w.attribute("dirty", "0");
    w.attribute("borderFillIDRef", num_u(cell.border_fill_id));
    w.start_element("hp:subList");
    w.attribute("id", "");
    w.attribute("textDirection", cell.text_direction == 1 ? "VERTICAL" : "HORIZONTAL");
    w.attribute("lineWrap", "BREAK");
    w.attribute("vertAlign", cell.vertical_align == model::VertAlign::Center   ? "CENTER"
                             : cell.vertical_align == model::VertAlign::Bottom ? "BOTTOM"
                                                                               : "TOP");
    w.attribute("linkListIDRef", "0");
    w.attribute("linkListNextIDRef", "0");
    w.attribute("textWidth", "0");
    w.attribute("textHeight", "0");
    w.attribute("hasTextRef", "0");
    w.attribute("hasNumRef", "0");

    const uint32_t text_width = cell_text_width(cell, table);
    {
        // The inner block limits the raised depth to the paragraphs; code reached through ctx
        // while they are written sees it, and it drops back before hp:subList is closed.
        SubListDepth depth(ctx);
        // Top of the next reflowed paragraph within the cell. Reflowed lines count from their own
        // paragraph, so y is added to them; stored segments are written unchanged.
        uint32_t y = 0;
        std::string text;
        for (const auto& para : cell.paragraphs) {
            ctx.used_para_pr_ids.insert(para.para_shape_id);
            ctx.used_style_ids.insert(para.style_id);
            // The id is taken before the runs are written, so any id drawn from the same counter
            // during that call comes after this one.
            const uint32_t id = ctx.next_paragraph_id++;
            text.clear();
            const std::string runs = write_paragraph_runs_xml(para, ctx);
            text += paragraph_start_tag(para, id, para.para_shape_id, para.style_id);
            text += runs;
            text += "<hp:linesegarray>";
            int64_t h = 0;
            if (!para.line_segs.empty()) {
                for (const auto& s : para.line_segs) append_line_seg_xml(text, s);
                h = int64_t(para.line_segs.back().vertical_pos) + para.line_segs.back().line_height;
            } else {
                const auto segs = cell_line_segments(para, text_width, cell.text_direction != 0, ctx);
                // Each segment is changed as a copy, leaving segs relative to the paragraph, so
                // the height taken below does not include y twice. With y at 2600, a last line at
                // 1600 of height 1000 is written at 4200, and y then grows by 2600 to 5200.
                for (auto s : segs) {
                    s.vertical_pos = int32_t(std::clamp<int64_t>(int64_t(s.vertical_pos) + y, 0,
                                                                 std::numeric_limits<int32_t>::max()));
                    // Missing or negative measures are replaced by the defaults of the fallback
                    // line in cell_line_segments; only reflowed segments pass through here.
                    if (s.line_height <= 0) s.line_height = 1000;
                    if (s.text_height <= 0) s.text_height = 1000;
                    if (s.baseline_distance <= 0) s.baseline_distance = 850;
                    s.line_spacing = std::max(0, s.line_spacing);
                    s.column_start = std::max(0, s.column_start);
                    if (s.segment_width <= 0) s.segment_width = int32_t(std::min<uint32_t>(text_width, INT32_MAX));
                    if (s.tag == 0) s.tag = 0x60000;
                    append_line_seg_xml(text, s);
                }
                const auto& last = segs.back();
                h = segs.empty() ? 1000 : int64_t(last.vertical_pos) + last.line_height;
            }
            // Each paragraph moves y down by at least 1000, and the sum stops at the 32-bit
            // maximum instead of wrapping.
            if (h <= 1000) h = 1000;
            text += "</hp:linesegarray></hp:p>";
            w.raw(text);
            y = uint32_t(std::min<int64_t>(int64_t(y) + h, std::numeric_limits<uint32_t>::max()));
        }
    }
    w.end_element();  // hp:subList

    w.start_element("hp:cellAddr");
    w.attribute("colAddr", num_u(cell.col));
    w.attribute("rowAddr", num_u(cell.row));
    w.end_element();
    w.start_element("hp:cellSpan");
    // A stored span of 0 is written as 1, so that the cell covers at least its own address.
    w.attribute("colSpan", num_u(cell.col_span == 0 ? 1 : cell.col_span));
    w.attribute("rowSpan", num_u(cell.row_span == 0 ? 1 : cell.row_span));
    w.end_element();
    w.start_element("hp:cellSz");
    w.attribute("width", num_u(cell.width));
    w.attribute("height", num_u(cell.height));
    w.end_element();
    // The cell's own padding is written even when hasMargin is 0 and the lines were laid out with
    // the table's padding.
    write_margin_xml(w, "hp:cellMargin", cell.padding[0], cell.padding[1], cell.padding[2], cell.padding[3]);
    w.end_element();  // hp:tc
    return {};
}

// Records the border fills, settles the row and column counts, then writes the head, the common
// parts and the rows. The counts have to be known first because rowCnt and colCnt are attributes
// of the start tag. A failing part returns its error at once and leaves hp:tbl open in the writer.
XmlResult write_table_xml(XmlWriter& w, const model::HwpTable& table,
                                                    HwpxWriteContext& ctx) {
    ctx.used_border_fill_ids.insert(table.border_fill_id);
    for (const auto& z : table.zones) ctx.used_border_fill_ids.insert(z.border_fill_id);
    for (const auto& c : table.cells) ctx.used_border_fill_ids.insert(c.border_fill_id);

    // Rows and columns come from the cells' addresses; a cell below the row
    // count or right of the column count makes the table grow to hold it
    // rather than being dropped.
    uint32_t rows = table.rows;
    uint32_t cols = table.cols;
    for (const auto& c : table.cells) {
        // Only addresses count here, not spans: a table of 2 rows with a cell at row 4 grows to 5.
        // The sum is made in 32 bits, so row 65535 does not wrap to 0 before the cap.
        rows = std::max<uint32_t>(rows, std::min<uint32_t>(uint32_t(c.row) + 1, 0xFFFF));
        cols = std::max<uint32_t>(cols, std::min<uint32_t>(uint32_t(c.col) + 1, 0xFFFF));
    }
    if (rows != table.rows)
        base::warn(fmt::format("[hwpx] table rowCnt {} raised to {} to keep cells below it", table.rows, rows));
    if (cols != table.cols)
        base::warn(fmt::format("[hwpx] table colCnt {} raised to {} to keep cells right of it", table.cols, cols));

    const auto& common = table.common;
    w.start_element("hp:tbl");
    w.attribute("id", num_u(common.instance_id));
    w.attribute("zOrder", num(common.z_order));
    w.attribute("numberingType", "TABLE");
    w.attribute("textWrap", words::word_at(words::kTextWrap, size_t(common.text_wrap), "SQUARE"));
    w.attribute("textFlow", words::word_at(words::kTextFlow, common.text_flow, "BOTH_SIDES"));
    w.attribute("lock", "0");
    w.attribute("dropcapstyle", "None");
    w.attribute("pageBreak", table.page_break == model::TablePageBreak::CellBreak  ? "TABLE"
                             : table.page_break == model::TablePageBreak::RowBreak ? "CELL"
                                                                                   : "NONE");
    w.attribute("repeatHeader", flag(table.repeat_header));
    w.attribute("rowCnt", num_u(rows));
    w.attribute("colCnt", num_u(cols));
    w.attribute("cellSpacing", num(table.cell_spacing));
    w.attribute("borderFillIDRef", num_u(table.border_fill_id));
    w.attribute("noAdjust", flag(table.attr & 8));
    // Counts the table once, however many bits above the low four are set. An attr of 0x18 gives
    // noAdjust 1 through bit 3 and raises the counter through bit 4.
    if ((table.attr & ~0xFu) != 0) ++ctx.tables_with_unwritten_bits;
    if (auto r = write_object_size(w, common); !r) return r;
    if (auto r = write_object_position(w, common); !r) return r;
    // Taken from the table's own outer_margin, whereas write_out_margin would read the common
    // attributes.
    write_margin_xml(w, "hp:outMargin", table.outer_margin[0], table.outer_margin[1], table.outer_margin[2],
                     table.outer_margin[3]);
    if (table.caption)
        if (auto r = write_caption_xml(w, *table.caption, ctx); !r) return r;
    write_margin_xml(w, "hp:inMargin", table.padding[0], table.padding[1], table.padding[2], table.padding[3]);
    if (!table.zones.empty()) {
        w.start_element("hp:cellzoneList");
        for (const auto& z : table.zones) {
            w.start_element("hp:cellzone");
            w.attribute("startRowAddr", num_u(z.start_row));
            w.attribute("startColAddr", num_u(z.start_col));
            w.attribute("endRowAddr", num_u(z.end_row));
            w.attribute("endColAddr", num_u(z.end_col));
            w.attribute("borderFillIDRef", num_u(z.border_fill_id));
            w.end_element();
        }
        w.end_element();
    }
    // Sorting indices leaves table.cells untouched. Cells at (1,0), (0,1), (0,0) give the order 2,
    // 1, 0; the stable sort keeps cells sharing an address in list order.
    std::vector<uint32_t> order(table.cells.size());
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
        const auto& ca = table.cells[a];
        const auto& cb = table.cells[b];
        return ca.row != cb.row ? ca.row < cb.row : ca.col < cb.col;
    });
    size_t k = 0;
    // Since the order is sorted by row, k only moves forward and one pass serves all rows. With
    // cells in rows 0 and 2 alone, k waits during row 1, which is written as an empty hp:tr so
    // that the number of rows still matches rowCnt.
    for (uint32_t r = 0; r < rows; ++r) {
        w.start_element("hp:tr");
        w.raw("");  // an empty row keeps its end tag
        for (; k < order.size() && table.cells[order[k]].row == r; ++k)
            if (auto res = write_table_cell_xml(w, table.cells[order[k]], table, ctx); !res) return res;
        w.end_element();
    }
    w.end_element();  // hp:tbl
    return {};
}

}  // namespace drel::serializer::hwpx

// Table blocks and the block flow that places blocks one below the other.

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "parser/hwpx/attrs.h"
#include "smart_export/builders.h"
#include "smart_export/objects.h"

namespace drel::smart_export {

namespace {

// Turns a list of JSON blocks into paragraphs placed one below the other, and a table block into
// one paragraph that carries a table control. The flow keeps a cursor at the lowest bottom reached
// so far and bridges gaps with spacer paragraphs or with space before a paragraph. A table builds
// its cells row by row, and each cell runs the flow on its own blocks one level deeper, so flow
// and tables call each other until the depth limit stops them. The document's tables, the node
// count and the top of the outermost table are shared through the context.
constexpr uint32_t kMaxTableEntries = 65535;
constexpr size_t kMaxColumns = 100;
constexpr size_t kMaxRows = 5000;

// A missing member becomes an explicit null, not an error at this point.
Json value_or_null(const Json& block, std::string_view key) {
    const Json* v = member(block, key);
    return v ? *v : Json(nullptr);
}

// The paragraph block an object or table stands in: its box, a line and no runs.
Json anchor_block(const Json& block, Json line) {
    Json b = Json::object();
    b["x"] = value_or_null(block, "x");
    b["y"] = value_or_null(block, "y");
    b["width"] = value_or_null(block, "width");
    b["line"] = std::move(line);
    b["runs"] = Json::array();
    return b;
}

Json empty_paragraph_block(double x, double y, double width, double line) {
    Json b = Json::object();
    b["x"] = x;
    b["y"] = y;
    b["width"] = width;
    b["line"] = line;
    b["runs"] = Json::array();
    return b;
}

// Takes over the control and drops any the anchor already had, so the paragraph ends up with
// exactly one. The count and mask are set for that state, which is why this runs after the
// paragraph has been built.
void carry_object(model::HwpParagraph& anchor, model::Control control) {
    anchor.char_count = 9;
    anchor.control_mask = 0x800;
    anchor.controls.clear();
    anchor.controls.push_back(std::move(control));
}

double number_or(const Json& v, double fallback) { return v.is_number() ? v.get<double>() : fallback; }

// Objects that paragraph builders placed relative to their paragraph, moved
// to the paper so that they stay where they were measured inside the cell.
void shift_floating_objects(const SmartExportContext& context, std::vector<model::HwpParagraph>& paragraphs,
                            double content_x, double padded_row_top) {
    const uint32_t x_hwp = px_to_hwpunit(content_x);
    for (auto& p : paragraphs) {
        // Line positions are in 1/75 pixel, hence the division. With a padded top of 120, a first
        // line at 750 and the outer table at 100, the paragraph lies at 130 and the shift is 30 *
        // 75 = 2250.
        double p_top = padded_row_top;
        if (!p.line_segs.empty()) p_top += p.line_segs.front().vertical_pos / 75.0;
        const double dv = (p_top - context.outer_table_top.value_or(NAN)) * 75.0;
        // Without an outer table top the difference is NaN, and the vertical offset then stays
        // unchanged.
        const int32_t d = std::isnan(dv) ? 0 : round_to_i32(dv);
        for (auto& control : p.controls) {
            model::CommonObjAttr* c = nullptr;
            if (auto* s = control.shape()) c = &shape_object_inner(*s);
            else if (auto* pic = control.picture()) c = &pic->common;
            // Inline objects move with their text and are skipped. Switching the anchor to Paper
            // below also means a second pass would not move an object again.
            if (!c || c->treat_as_char || c->text_wrap != model::TextWrap::BehindText ||
                c->horz_rel_to != model::HorzRelTo::Para || c->vert_rel_to != model::VertRelTo::Para)
                continue;
            c->horz_rel_to = model::HorzRelTo::Paper;
            // Adding as unsigned wraps instead of overflowing, so negative offsets work: -75 plus
            // 150 gives 75.
            c->horizontal_offset = static_cast<int32_t>(static_cast<uint32_t>(c->horizontal_offset) + x_hwp);
            c->vertical_offset =
                static_cast<int32_t>(static_cast<uint32_t>(c->vertical_offset) + static_cast<uint32_t>(d));
        }
    }
}

// State of one table, handed from cell to cell. The references point into the caller's JSON, so it
// must not outlive that.
struct TableBuild {
    const Json& block;
    const Json& columns;
    const Json& rows;
    uint32_t depth;
    std::vector<double> widths;  // validated on the first cell
    bool widths_checked = false;
    // Stored row after row: in a table of 3 columns, row 1, column 2 is slot 5.
    std::vector<bool> taken;     // grid slots already held by a cell
};

// Runs its checks once per table, on the first cell. A column that is not a number counts as width
// 0, and a width of exactly 10000 passes.
Status check_widths(TableBuild& t) {
    if (t.widths_checked) return {};
    t.widths.clear();
    for (const Json& c : t.columns) {
        const double w = number_or(c, 0.0);
        if (!std::isfinite(w) || w < 0 || w > 10000.0) return fail("Invalid width");
        t.widths.push_back(w);
    }
    t.widths_checked = true;
    return {};
}

// row_top is the pixel position of row r. The span checks come first because they keep the indexes
// into taken and widths in range for everything after them.
Result<model::HwpCell> build_cell(SmartExportContext& context, TableBuild& t, const Json& cell, size_t r,
                                  double row_top) {
    const size_t cols = t.columns.size();
    const size_t rows = t.rows.size();
    const auto column = unsigned_member(cell, "column");
    if (!column) return fail("Invalid cell");
    const auto colspan = unsigned_member(cell, "colspan");
    const auto rowspan = unsigned_member(cell, "rowspan");
    // column is compared before the subtraction, so cols - column cannot wrap. As colspan is at
    // least 1, column equal to cols fails as well: with 3 columns, column 2 allows a colspan of 1
    // only.
    if (!colspan || !rowspan || *colspan == 0 || *rowspan == 0 || *column > cols || *colspan > cols - *column ||
        *rowspan > rows - r)
        return fail("Invalid span");
    // A cell may not take slots another cell already holds: the earlier
    // cell's content could not be reached.
    for (size_t rr = r; rr < r + *rowspan; ++rr)
        for (size_t cc = *column; cc < *column + *colspan; ++cc)
            if (t.taken[rr * cols + cc]) return fail("Invalid span");
    for (size_t rr = r; rr < r + *rowspan; ++rr)
        for (size_t cc = *column; cc < *column + *colspan; ++cc) t.taken[rr * cols + cc] = true;

    // Must come before the sums over t.widths, which is empty until the first cell gets here.
    if (auto ok = check_widths(t); !ok) return std::unexpected(ok.error());
    double span_width = 0;
    for (size_t c = *column; c < *column + *colspan; ++c) span_width += t.widths[c];

    const Json* padding = member(cell, "padding");
    if (!padding || !padding->is_array() || padding->size() != 4) return fail("Invalid padding");
    double pad[4];
    for (size_t i = 0; i < 4; ++i) {
        // A value that is not a number becomes -1 so that it fails the range check; 0 would pass
        // as valid padding.
        pad[i] = number_or((*padding)[i], -1.0);
        if (!(pad[i] >= 0 && pad[i] <= 200.0)) return fail("Padding limit");
    }
    const double pad_top = pad[0], pad_right = pad[1], pad_bottom = pad[2], pad_left = pad[3];

    model::BorderFill bf;
    if (const auto fill = text_member(cell, "fill"); fill && !fill->empty()) {
        bf.fill.fill_type = model::FillType::Solid;
        bf.fill.solid = model::SolidFill{colorref_from_hex(*fill), 0xFFFFFFFFu, -1};
    }
    const auto borders = require_array(cell, "borders");
    if (!borders) return std::unexpected(borders.error());
    // Sides that are not listed keep the default line, and a side listed twice takes the later
    // entry.
    for (const Json& border : **borders) {
        const std::string_view side = text_member(border, "side").value_or("");
        size_t slot;
        if (side == "left") slot = 0;
        else if (side == "right") slot = 1;
        else if (side == "top") slot = 2;
        else if (side == "bottom") slot = 3;
        else return fail("Invalid border");
        const auto size = require_number(border, "size");
        if (!size) return std::unexpected(size.error());
        model::BorderLine line;
        line.line_type = *size == 0 || text_member(border, "style") == "none" ? 0 : 1;
        // Six units of size make one pixel, and the pixels become millimetres at 96 per inch: size
        // 24 is 4 pixels, or about 1.06 mm.
        line.width = hwpx::nearest_border_width_index(*size / 6.0 * 25.4 / 96.0);
        line.color = colorref_from_hex(text_member(border, "color").value_or(""));
        bf.borders[slot] = line;
    }
    auto& fills = context.document.doc_info.border_fills;
    // Fill ids are 16-bit: past the last one they would name other cells' fills.
    if (fills.size() >= kMaxTableEntries) return fail("Border limit");
    fills.push_back(std::move(bf));
    // Ids count from 1. This one is taken now because nested tables push further fills while the
    // blocks are built.
    const auto fill_id = static_cast<uint16_t>(fills.size());

    const auto table_x = require_number(t.block, "x");
    if (!table_x) return std::unexpected(table_x.error());
    double before = 0;
    // The columns to the left give the cell's offset within the table.
    for (size_t c = 0; c < *column; ++c) before += t.widths[c];
    const double content_x = *table_x + before + pad_left;
    double content_top = row_top + pad_top;

    const std::string_view valign = text_member(cell, "verticalAlign").value_or("");
    const model::VertAlign vertical = valign == "center"   ? model::VertAlign::Center
                                      : valign == "bottom" ? model::VertAlign::Bottom
                                                           : model::VertAlign::Top;
    const auto blocks = require_array(cell, "blocks");
    if (!blocks) return std::unexpected(blocks.error());
    if (vertical != model::VertAlign::Top && !(*blocks)->empty()) {
        const auto first_y = require_number((**blocks)[0], "y");
        if (!first_y) return std::unexpected(first_y.error());
        // For centred or bottom cells the flow starts at the first block, so the distance above it
        // does not turn into a spacer. With a row top of 100, padding 5 and a first block at 130,
        // it starts at 130 and not at 105.
        content_top = std::max(content_top, *first_y);
    }
    const double content_width = span_width - pad_right - pad_left;

    auto paragraphs = build_block_flow(context, **blocks, content_x, content_top, content_width, t.depth + 1);
    if (!paragraphs) return std::unexpected(paragraphs.error());
    // A cell without blocks still gets one paragraph, made as small as possible.
    if (paragraphs->empty()) {
        const Json empty = empty_paragraph_block(content_x, content_top, content_width, 1);
        auto p = build_paragraph_block(context, empty, content_x, content_top, content_width);
        if (!p) return std::unexpected(p.error());
        minimize_anchor_paragraph(context, *p);
        paragraphs->push_back(std::move(*p));
    } else {
        shift_floating_objects(context, *paragraphs, content_x, row_top + pad_top);
    }

    double cell_height = 0;
    // A spanning cell adds up the heights of its rows. A later row without a height counts as 0
    // here, and build_table then fails when it reaches that row.
    for (size_t rr = r; rr < r + *rowspan; ++rr) {
        const Json* h = member(t.rows[rr], "height");
        cell_height += h ? number_or(*h, 0.0) : 0.0;
    }

    model::HwpCell out;
    out.paragraphs = std::move(*paragraphs);
    // Padding is at most 200 pixels, which is 15000 units and fits 16 bits.
    auto margin = [](double px) { return static_cast<int16_t>(px_to_hwpunit(px)); };
    // The input order is top, right, bottom, left, but the cell stores left, right, top, bottom.
    out.padding = {margin(pad_left), margin(pad_right), margin(pad_top), margin(pad_bottom)};
    out.width = px_to_hwpunit(span_width);
    out.height = px_to_hwpunit(cell_height);
    // The table limits of 100 columns and 5000 rows keep these four casts from cutting anything
    // off.
    out.col = static_cast<uint16_t>(*column);
    out.row = static_cast<uint16_t>(r);
    out.col_span = static_cast<uint16_t>(*colspan);
    out.row_span = static_cast<uint16_t>(*rowspan);
    out.border_fill_id = fill_id;
    out.has_margin = true;
    out.is_header = flag_member(cell, "header");
    out.vertical_align = vertical;
    return out;
}

Result<model::HwpParagraph> build_table(SmartExportContext& context, const Json& block, double x0, double y0,
                                        double width, uint32_t depth) {
    const auto columns = require_array(block, "columns");
    if (!columns) return std::unexpected(columns.error());
    const auto rows = require_array(block, "rows");
    if (!rows) return std::unexpected(rows.error());
    const size_t ncols = (*columns)->size(), nrows = (*rows)->size();
    // Checked before the slot map is allocated, which bounds it at 500000 entries.
    if (ncols < 1 || ncols > kMaxColumns || nrows < 1 || nrows > kMaxRows) return fail("Table limit");

    model::HwpTable table;
    // Taken before the cells are built, so objects inside the table take their ids later.
    table.common.instance_id = context.take_instance_id();
    table.page_break = flag_member(block, "layout") ? model::TablePageBreak::CellBreak : model::TablePageBreak::RowBreak;
    const auto tw = require_number(block, "width");
    if (!tw) return std::unexpected(tw.error());
    const auto th = require_number(block, "height");
    if (!th) return std::unexpected(th.error());
    const auto top = require_number(block, "y");
    if (!top) return std::unexpected(top.error());

    TableBuild t{block, **columns, **rows, depth, {}, false, std::vector<bool>(ncols * nrows, false)};
    double row_top = *top;
    for (size_t r = 0; r < nrows; ++r) {
        const Json& row = (**rows)[r];
        const auto row_height = require_number(row, "height");
        if (!row_height) return std::unexpected(row_height.error());
        const auto cells = require_array(row, "cells");
        if (!cells) return std::unexpected(cells.error());
        // Counts the cells that start in this row, not its columns; a slot covered from a row
        // above is not included.
        table.row_sizes.push_back(static_cast<uint16_t>(std::min<size_t>((*cells)->size(), 0xFFFF)));
        for (const Json& cell : **cells) {
            auto built = build_cell(context, t, cell, r, row_top);
            if (!built) return std::unexpected(built.error());
            table.cells.push_back(std::move(*built));
        }
        // Moves on only after the row's cells are done. A table at 100 with rows of 20 and 30 puts
        // them at 100 and 120.
        row_top += *row_height;
    }

    table.rows = static_cast<uint16_t>(nrows);
    table.cols = static_cast<uint16_t>(ncols);
    table.cell_spacing = 0;
    table.padding = {0, 0, 0, 0};
    table.attr = 0;
    table.border_fill_id = 1;
    table.repeat_header = true;
    // The grid depends on the cells and on the row and column counts, so all three must be set by
    // now.
    model::rebuild_cell_grid(table);

    auto& c = table.common;
    // The outer size comes from the block itself and is not compared with the sum of columns or
    // rows.
    c.width = px_to_hwpunit(*tw);
    c.height = px_to_hwpunit(*th);
    c.treat_as_char = true;
    c.flow_with_text = true;
    c.allow_overlap = false;
    c.vert_rel_to = model::VertRelTo::Paper;
    c.horz_rel_to = model::HorzRelTo::Paper;
    c.text_flow = 0;
    c.vert_align = model::VertAlign::Top;
    c.horz_align = model::HorzAlign::Left;
    c.width_rel_to = model::SizeRelTo::Absolute;
    c.height_rel_to = model::SizeRelTo::Absolute;
    c.text_wrap = model::TextWrap::Square;

    // The anchor's line is 1, not the table's height; picture and shape anchors use the block's
    // height instead.
    auto anchor = build_paragraph_block(context, anchor_block(block, Json(1)), x0, y0, width);
    if (!anchor) return std::unexpected(anchor.error());
    // The table is moved away here, so neither table nor c may be used afterwards.
    carry_object(*anchor, model::Control::make<model::ControlKind::Table>(std::move(table)));
    if (context.positioned) minimize_anchor_paragraph(context, *anchor);
    return anchor;
}

}  // namespace

// The outermost table records its top for the whole build, and nested tables find it set and leave
// it alone. Objects at any depth are thus measured from the same top.
Result<model::HwpParagraph> build_table_block(SmartExportContext& context, const Json& block, double x0, double y0,
                                              double width, uint32_t depth) {
    bool set_top = false;
    if (!context.outer_table_top) {
        const auto y = require_number(block, "y");
        if (!y) return std::unexpected(y.error());
        context.outer_table_top = *y;
        set_top = true;
    }
    auto result = build_table(context, block, x0, y0, width, depth);
    // Runs on failure as well as success, so the next outermost table sets its own top.
    if (set_top) context.outer_table_top.reset();
    return result;
}

// ---- Block flow -------------------------------------------------------------------

Result<std::vector<model::HwpParagraph>> build_block_flow(SmartExportContext& context, const Json& blocks, double x0,
                                                          double y0, double width, uint32_t depth) {
    if (depth > kMaxFlowDepth) return fail("Table depth limit");
    std::vector<model::HwpParagraph> result;
    // Anything but an array counts as no blocks and gives an empty result, not an error.
    if (!blocks.is_array()) return result;
    auto& info = context.document.doc_info;
    double cursor = y0;
    for (const Json& block : blocks) {
        const auto y = require_number(block, "y");
        if (!y) return std::unexpected(y.error());
        // A block that starts above the cursor has a gap of 0, not a negative one.
        const double gap = std::max(*y - cursor, 0.0);
        const auto type = text_member(block, "type");
        const bool is_table = type == "table";

        // A table gets no space before it, so its gap needs a paragraph of its own; so does a gap
        // above the first block. Between other blocks the gap goes into spacing_before. Gaps under
        // half a pixel get no spacer.
        if ((result.empty() || is_table) && gap >= 0.5) {
            auto spacer = build_paragraph_block(context, empty_paragraph_block(x0, cursor, width, gap), x0, y0, width);
            if (!spacer) return std::unexpected(spacer.error());
            // Changes the shared table entry in place, so the change reaches every paragraph that
            // uses the same shape id.
            info.para_shapes[spacer->para_shape_id].line_spacing_type =
                context.positioned ? model::LineSpacingType::Percent : model::LineSpacingType::Fixed;
            model::CharShape cs = info.char_shapes.front();
            cs.raw_data.reset();
            // With percent spacing the line height follows the character size, so the size is the
            // whole gap. With fixed spacing the text only has to stay small, hence at most 1
            // pixel.
            cs.base_size = static_cast<int32_t>(px_to_hwpunit(context.positioned ? gap : std::min(gap, 1.0)));
            const auto id = static_cast<uint32_t>(info.char_shapes.size());
            info.char_shapes.push_back(std::move(cs));
            if (context.positioned) spacer->char_shapes.clear();
            spacer->char_shapes.push_back({0, id});
            result.push_back(std::move(*spacer));
            // Uses up the gap, so the same distance is not added again as space before the block.
            cursor += gap;
        }

        // The count lives in the context, so blocks in nested cells add to the same total. Spacers
        // are not counted.
        if (++context.node_count > kNodeLimit) return fail("Node limit");

        // Starts as a failure, so a missing or unknown type ends in this error with no branch of
        // its own.
        Result<model::HwpParagraph> built = fail("Unsupported block");
        if (type == "paragraph") {
            built = build_paragraph_block(context, block, x0, y0, width);
        } else if (is_table) {
            built = build_table_block(context, block, x0, y0, width, depth);
        } else if (type == "picture") {
            auto picture = build_positioned_picture(context, block, false);
            if (!picture) return std::unexpected(picture.error());
            place_picture_inline(picture->common);
            // The line takes the block's height, so the anchor leaves room for the inline picture.
            built = build_paragraph_block(context, anchor_block(block, value_or_null(block, "height")), x0, y0, width);
            if (built) {
                carry_object(*built, model::Control::make<model::ControlKind::Picture>(std::move(*picture)));
                if (context.positioned) minimize_anchor_paragraph(context, *built);
            }
        } else if (type == "shape" || type == "chart" || type == "vector") {
            auto shape = type == "shape" ? build_shape_object(context, block, false)
                                         : build_object_block(context, block, 0.0, 0, 0);
            if (!shape) return std::unexpected(shape.error());
            built = build_paragraph_block(context, anchor_block(block, value_or_null(block, "height")), x0, y0, width);
            if (built) carry_object(*built, model::Control::make<model::ControlKind::Shape>(std::move(*shape)));
        }
        if (!built) return std::unexpected(built.error());
        result.push_back(std::move(*built));

        const auto y2 = require_number(block, "y");
        if (!y2) return std::unexpected(y2.error());
        const auto h = require_number(block, "height");
        if (!h) return std::unexpected(h.error());
        // Looked up only now, as building a block can grow the table and leave an earlier
        // reference dangling.
        auto& ps = info.para_shapes[result.back().para_shape_id];
        // The distance is stored in doubled units: 10 pixels become 1500. Doubling in 64 bits
        // cannot overflow, and the cap makes the cast fit.
        ps.spacing_before =
            is_table ? 0 : static_cast<int32_t>(std::min<uint64_t>(2ull * px_to_hwpunit(std::max(*y2 - cursor, 0.0)),
                                                                   INT32_MAX));
        const double bottom = *y2 + *h;
        // std::max would keep a NaN cursor for good, so the first bottom replaces it. Otherwise
        // the cursor never moves up: at 300, a block ending at 270 leaves it at 300.
        cursor = std::isnan(cursor) ? bottom : std::max(cursor, bottom);
    }
    return result;
}

}  // namespace drel::smart_export

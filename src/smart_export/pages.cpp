// Positioned pages: every block fixed to the paper where the browser
// measured it, all hanging on one nearly invisible anchor paragraph.

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "smart_export/builders.h"
#include "smart_export/document.h"
#include "smart_export/lines.h"

namespace drel::smart_export {

namespace {

// Both limits are inclusive: a table of 100 columns passes and one of 101 fails.
constexpr size_t kMaxColumns = 100;
constexpr size_t kMaxRows = 5000;

// The number of controls on the anchor also supplies the next object's z order and, at the end,
// the paragraph's character count, so each finished object must be appended exactly once.
void append_control(model::HwpParagraph& anchor, model::Control control) {
    anchor.controls.push_back(std::move(control));
}

// A rectangle block without line: a cell fill or one border of a cell.
Json rectangle_block(double x, double y, double w, double h, const Json& fill) {
    // "shape" is neither a paragraph nor a table, so build_positioned_object sends these
    // rectangles down its native object branch.
    return Json{{"type", "shape"}, {"preset", "rect"}, {"x", x},     {"y", y}, {"width", w},
                {"height", h},     {"fill", fill},     {"outline", ""}, {"outlineWidth", 0}};
}

// Places one paragraph as a borderless text box. The box may start further left than the text, for
// a list marker, and higher, for superscripts; the advance and the inner margins make up for this,
// so the text itself stays at x and y.
Status build_text_box(SmartExportContext& context, const Json& block, model::HwpParagraph& anchor, double x, double y,
                      double w, double h, int32_t z) {
    const double headroom = runs_vertical_extent(block, "superscript");
    const double footroom = runs_vertical_extent(block, "subscript");
    uint32_t align = 0;
    // A missing, empty or non-string value means top; any other unknown string is an error.
    if (const Json* v = member(block, "verticalAlign"); v && v->is_string()) {
        const std::string& s = v->get_ref<const std::string&>();
        if (s == "center") align = 1;
        else if (s == "bottom") align = 2;
        else if (!s.empty() && s != "top") return fail("Invalid paragraph vertical alignment");
    }
    const auto line = require_number(block, "line");
    if (!line) return std::unexpected(line.error());
    // Top-aligned boxes can grow downwards without moving the text, so they are always rounded up
    // with 1 px to spare. Growing a centred or bottom-aligned box would shift its text, so that
    // happens only when one line would not fit. With a line of 18 px, a top-aligned height of 20.3
    // becomes 22, while a centred height of 40 stays 40.
    if (align == 0 || h < std::ceil(*line) + 1) h = std::ceil(std::max(h, *line)) + 1;

    double m = x;
    const Json* marker = nullptr;
    if (const Json* list = member(block, "list")) marker = member(*list, "marker");
    if (marker) {
        const auto mx = require_number(*marker, "x");
        if (!mx) return std::unexpected(mx.error());
        // The marker has to start at or left of the text, otherwise the advance computed below
        // would be negative.
        if (*mx > x) return fail("Invalid list marker origin");
        m = *mx;
    }
    // The width grows by as much as the left edge moves, so the right edge stays put. Text at x =
    // 50 with width 200 and a marker at 30 gives 220, and both boxes end at 250.
    const double u = w + x - m;
    // The room above is limited by the distance to the paper's edge, so the box never starts above
    // the page: y = 3 with 5 px of headroom gives t = 3 and a top of 0.
    const double t = std::min(y, headroom);

    const Json box = {{"x", m}, {"y", y - t}, {"width", u}, {"height", h + t + footroom}, {"preset", "rect"},
                      {"outlineWidth", 0}, {"fill", ""}, {"outline", ""}};
    auto shape = build_shape_object(context, box, true);
    if (!shape) return std::unexpected(shape.error());

    Json copy = block;
    // build_positioned_object has already placed the decorations as objects of their own, so they
    // are removed here to keep them from being built a second time.
    copy["decorations"] = Json::array();
    if (marker) {
        copy["x"] = m;
        copy["width"] = u;
        // The distance from the marker to the text, 20 px in the example above, since the
        // paragraph now begins at the marker.
        copy["list"]["advance"] = x - m;
    }
    auto paragraph = build_paragraph_block(context, copy, m, y, u);
    if (!paragraph) return std::unexpected(paragraph.error());
    // Works on the finished paragraph, so it has to follow build_paragraph_block. Its result is
    // needed again for the text box attributes.
    const auto applied = apply_browser_lines(copy, *paragraph);
    if (!applied) return std::unexpected(applied.error());
    auto& shapes = context.document.doc_info.para_shapes;
    if (paragraph->para_shape_id < shapes.size()) {
        // The measured y is already where the text begins, so any spacing before the paragraph
        // would push it down. Bytes held in raw_data were made before this change and are dropped
        // with it.
        shapes[paragraph->para_shape_id].spacing_before = 0;
        shapes[paragraph->para_shape_id].raw_data.reset();
    }

    model::DrawText text;
    text.paragraphs.push_back(std::move(*paragraph));
    // Bit 3 records whether the browser's lines were applied, and the alignment starts at bit 5.
    // Centred text with applied lines gives 8 + 32 = 40. The vert_align field is derived from this
    // value so that the two cannot disagree.
    text.list_attr = (*applied ? 1u << 3 : 0u) | (align << 5);
    text.vert_align = model::draw_text_vert_align(text.list_attr);
    text.max_width = px_to_hwpunit(u);
    // Margins are 16-bit, so larger values stop at 32767 instead of turning negative in the cast.
    auto to16 = [](uint32_t v) { return static_cast<int16_t>(std::min<uint32_t>(v, INT16_MAX)); };
    // The room added above and below for raised and lowered text returns as top and bottom
    // margins, which keeps the first line at the measured y.
    text.margins = {0, 0, to16(px_to_hwpunit(t)), to16(px_to_hwpunit(footroom))};
    shape->drawing()->text_box = std::move(text);

    // The position must be that of the enlarged box, not of the block, or the text would end up
    // too far down and to the right.
    Json placed = block;
    placed["x"] = m;
    placed["y"] = y - t;
    if (auto ok = place_on_page(shape_object_inner(*shape), placed, z); !ok) return ok;
    append_control(anchor, model::Control::make<model::ControlKind::Shape>(std::move(*shape)));
    return {};
}

// Draws a table as loose rectangles and blocks instead of a table object. Within each cell the
// fill comes first, then the borders, then the content. As z order rises with each appended
// control, this order keeps the text above its background.
Status build_decomposed_table(SmartExportContext& context, const Json& block, model::HwpParagraph& anchor, double x0,
                              double top, uint32_t depth) {
    const auto columns = require_array(block, "columns");
    if (!columns) return std::unexpected(columns.error());
    const auto rows = require_array(block, "rows");
    if (!rows) return std::unexpected(rows.error());
    const Json& cols = **columns;
    const Json& row_list = **rows;
    if (cols.empty() || cols.size() > kMaxColumns || row_list.empty() || row_list.size() > kMaxRows ||
        has_invalid_size(cols))
        return fail("Table limit");
    const std::vector<double> widths = numbers_or_minus_one(cols);
    std::vector<double> heights;
    heights.reserve(row_list.size());
    // All heights are collected in advance because a cell spanning rows needs those of the rows
    // below. A missing height counts as 0 here, but the table still fails when the loop reaches
    // the end of that row.
    for (const Json& row : row_list) heights.push_back(number_member(row, "height").value_or(0.0));

    double row_top = top;
    for (size_t i = 0; i < row_list.size(); ++i) {
        const Json& row = row_list[i];
        const auto cells = require_array(row, "cells");
        if (!cells) return std::unexpected(cells.error());
        for (const Json& cell : **cells) {
            const auto column = unsigned_member(cell, "column");
            if (!column) return fail("Invalid cell");
            const auto colspan = unsigned_member(cell, "colspan");
            const auto rowspan = unsigned_member(cell, "rowspan");
            // The column is checked before it is subtracted, so the unsigned difference cannot
            // wrap, and the spans are compared with what is left instead of being added up. In a
            // table of 4 columns, column 3 with colspan 2 fails because only 1 remains.
            if (!colspan || !rowspan || *colspan < 1 || *rowspan < 1 || *column > cols.size() ||
                *colspan > cols.size() - *column || *rowspan > row_list.size() - i)
                return fail("Invalid span");
            // Offsets are summed from the column widths. With widths 40, 60 and 80, a cell in
            // column 1 with colspan 2 starts at x0 + 40 and is 140 wide.
            double cell_x = x0;
            for (size_t c = 0; c < *column; ++c) cell_x += widths[c];
            double cell_w = 0;
            for (size_t c = *column; c < *column + *colspan; ++c) cell_w += widths[c];
            double cell_h = 0;
            for (size_t r = i; r < i + *rowspan; ++r) cell_h += heights[r];

            if (const auto fill = text_member(cell, "fill"); fill && !fill->empty())
                if (auto ok = build_positioned_object(context, rectangle_block(cell_x, row_top, cell_w, cell_h, *fill),
                                                      anchor, depth + 1);
                    !ok)
                    return ok;
            const auto borders = require_array(cell, "borders");
            if (!borders) return std::unexpected(borders.error());
            for (const Json& border : **borders) {
                const auto size = require_number(border, "size");
                if (!size) return std::unexpected(size.error());
                // Six units make one px, so size 12 gives a bar 2 px thick.
                const double s = *size / 6.0;
                // Invisible borders are skipped before the side is looked at, so an unknown side
                // is an error only for a border that would be drawn.
                if (s <= 0 || text_member(border, "style") == "none") continue;
                const std::string_view side = text_member(border, "side").value_or("");
                // Each border is a thin filled bar inside the cell's box. For a cell from 100 to
                // 150 with a 2 px right border, the bar starts at 148 and ends flush with the
                // cell.
                double bx = cell_x, by = row_top, bw = cell_w, bh = cell_h;
                if (side == "top") bh = s;
                else if (side == "left") bw = s;
                else if (side == "right") bx = cell_x + cell_w - s, bw = s;
                else if (side == "bottom") by = row_top + cell_h - s, bh = s;
                else return fail("Invalid border");
                const Json* color = member(border, "color");
                if (auto ok = build_positioned_object(context, rectangle_block(bx, by, bw, bh, color ? *color : Json()),
                                                      anchor, depth + 1);
                    !ok)
                    return ok;
            }
            const auto blocks = require_array(cell, "blocks");
            if (!blocks) return std::unexpected(blocks.error());
            // The blocks are passed on unchanged: their x and y are positions on the page, not
            // within the cell.
            for (const Json& b : **blocks)
                if (auto ok = build_positioned_object(context, b, anchor, depth + 1); !ok) return ok;
        }
        const auto h = require_number(row, "height");
        if (!h) return std::unexpected(h.error());
        row_top += *h;
    }
    return {};
}

}  // namespace

// Carries the value through the runs, each call receiving the result so far. A block without a
// "runs" array gives 0. The cap is the largest 16-bit margin expressed in px, about 436.9, so the
// extent still fits when it becomes a text box margin.
double runs_vertical_extent(const Json& block, std::string_view vertical) {
    const Json* runs = member(block, "runs");
    if (!runs || !runs->is_array()) return 0;
    double v = 0;
    for (const Json& run : *runs) v = read_positioned_vertical_size(run, vertical, v);
    return std::min(v, 32767.0 / 75.0);
}

// Turns an object that was built to sit in the line into one fixed to the paper, and therefore has
// to run after the object is built.
Status place_on_page(model::CommonObjAttr& common, const Json& block, int32_t z_order) {
    const auto x = require_number(block, "x");
    if (!x) return std::unexpected(x.error());
    const auto y = require_number(block, "y");
    if (!y) return std::unexpected(y.error());
    common.treat_as_char = false;
    common.flow_with_text = false;
    common.allow_overlap = true;
    common.vert_rel_to = model::VertRelTo::Paper;
    common.horz_rel_to = model::HorzRelTo::Paper;
    common.text_wrap = model::TextWrap::InFrontOfText;
    common.vertical_offset = round_to_i32(double(px_to_hwpunit(*y)));
    common.horizontal_offset = round_to_i32(double(px_to_hwpunit(*x)));
    common.z_order = z_order;
    return {};
}

// The central step for positioned content: decorations, cell fills, borders and cell contents come
// back through here with a raised depth, so one node budget and one depth limit cover them all.
Status build_positioned_object(SmartExportContext& context, const Json& block, model::HwpParagraph& anchor,
                               uint32_t depth) {
    if (++context.node_count > kNodeLimit || depth > kMaxPositionedDepth) return fail("Node limit");
    // All four measures are required whatever the type, including a table that is split up and
    // uses only x and y.
    const auto x = require_number(block, "x");
    if (!x) return std::unexpected(x.error());
    const auto y = require_number(block, "y");
    if (!y) return std::unexpected(y.error());
    const auto w = require_number(block, "width");
    if (!w) return std::unexpected(w.error());
    const auto h = require_number(block, "height");
    if (!h) return std::unexpected(h.error());
    const std::string_view type = text_member(block, "type").value_or("");

    // Decorations go onto the anchor before the paragraph, so they get lower z orders and lie
    // beneath its text.
    if (type == "paragraph")
        if (const Json* decorations = member(block, "decorations"); decorations && decorations->is_array())
            for (const Json& d : *decorations)
                if (auto ok = build_positioned_object(context, d, anchor, depth + 1); !ok) return ok;
    if (type == "table")
        if (const Json* layout = member(block, "layout"); layout && layout->is_boolean() && layout->get<bool>())
            return build_decomposed_table(context, block, anchor, *x, *y, depth);

    // Computed after the decorations are placed, because they lengthen the control list. On an
    // empty anchor the first object gets 10, the next 11.
    const auto z = static_cast<int32_t>(std::min<size_t>(anchor.controls.size() + 10, INT32_MAX));
    if (type == "paragraph") return build_text_box(context, block, anchor, *x, *y, *w, *h, z);

    // A native object: built as a one-block flow, then only its object kept.
    auto flow = build_block_flow(context, Json::array({block}), *x, *y, *w, 0);
    if (!flow) return std::unexpected(flow.error());
    if (flow->empty() || flow->back().controls.empty()) return fail("Missing native object");
    // The last control of the last paragraph is taken, and the paragraphs around it are discarded
    // with the flow.
    model::Control control = std::move(flow->back().controls.back());
    model::CommonObjAttr* common = nullptr;
    if (auto* t = control.table()) common = &t->common;
    else if (auto* p = control.picture()) common = &p->common;
    else if (auto* s = control.shape()) common = &shape_object_inner(*s);
    if (!common) return fail("Unsupported positioned object");
    if (auto ok = place_on_page(*common, block, z); !ok) return ok;
    append_control(anchor, std::move(control));
    return {};
}

// Returns a single paragraph that carries the whole page as controls. The section's margins are
// rewritten along the way when the page has a header or footer.
Result<std::vector<model::HwpParagraph>> build_positioned_page(SmartExportContext& context, const Json& page,
                                                               model::SectionDef& section) {
    auto& pd = section.page_def;
    // Where the body starts and the bottom margin the page was given: the
    // header and footer areas are cut from them.
    const uint32_t body_top = static_cast<uint32_t>(
        std::min<uint64_t>(uint64_t(pd.margin_top) + pd.margin_header, UINT32_MAX));
    // Saved before the loop because a footer overwrites pd.margin_bottom, and the calculation must
    // start from the original margin.
    const uint32_t bottom_margin = pd.margin_bottom;
    const Json anchor_block = {{"x", pd.margin_left / 75.0}, {"y", pd.margin_top / 75.0}, {"width", pd.width / 75.0},
                               {"line", 1}, {"runs", Json::array()}};
    auto anchor = build_paragraph_block(context, anchor_block, pd.margin_left / 75.0, pd.margin_top / 75.0,
                                        pd.width / 75.0);
    if (!anchor) return std::unexpected(anchor.error());
    minimize_anchor_paragraph(context, *anchor);

    const auto blocks = require_array(page, "blocks");
    if (!blocks) return std::unexpected(blocks.error());
    for (const Json& block : **blocks) {
        const auto x = require_number(block, "x");
        if (!x) return std::unexpected(x.error());
        const auto y = require_number(block, "y");
        if (!y) return std::unexpected(y.error());
        const auto w = require_number(block, "width");
        if (!w) return std::unexpected(w.error());
        const auto h = require_number(block, "height");
        if (!h) return std::unexpected(h.error());
        const std::string_view region = text_member(block, "region").value_or("");
        if (region == "header" || region == "footer") {
            // Headers and footers keep their content as ordinary flowing paragraphs and are not
            // fixed to the paper as objects.
            auto paragraphs = build_block_flow(context, Json::array({block}), *x, *y, *w, 0);
            if (!paragraphs) return std::unexpected(paragraphs.error());
            const uint32_t top = px_to_hwpunit(*y);
            if (region == "header") {
                // The header area lies between the top margin and the body:
                // the top margin is the header's distance from the paper
                // edge, the header margin the rest down to the body.
                pd.margin_top = top;
                // The two margins still add up to the start of the body. With margins of 1500 and
                // 3000 the body starts at 4500; a header at 40 px sets them to 3000 and 1500. A
                // header starting below the body's top gets a header margin of 0.
                pd.margin_header = body_top > top ? body_top - top : 0;
            } else {
                // The footer area lies between the body and the bottom
                // margin and starts at the footer's top. A footer measured
                // inside the bottom margin takes the margin's upper part, as
                // tall as the footer is.
                const uint32_t content_bottom = pd.height > bottom_margin ? pd.height - bottom_margin : 0;
                // On a page 84000 high with a bottom margin of 6000 the content ends at 78000. A
                // footer at 1000 px starts at 75000, so the bottom margin stays and the footer
                // area is 3000.
                if (top <= content_bottom) {
                    pd.margin_bottom = bottom_margin;
                    pd.margin_footer = content_bottom - top;
                } else {
                    const uint32_t below = pd.height > top ? pd.height - top : 0;
                    const uint32_t height = px_to_hwpunit(*h);
                    // On the same page a footer at 1060 px starts at 79500, leaving 4500 below.
                    // With a height of 20 px, or 1500, the bottom margin becomes 3000 and the
                    // footer area 1500. A footer taller than the space left gets all of it and the
                    // bottom margin drops to 0.
                    pd.margin_bottom = below > height ? below - height : 0;
                    pd.margin_footer = below - pd.margin_bottom;
                }
            }
            model::HeaderFooter hf;
            hf.apply = model::HeaderFooterApply::Both;
            hf.attr = 0;
            hf.paragraphs = std::move(*paragraphs);
            hf.text_width = px_to_hwpunit(*w);
            hf.text_height = px_to_hwpunit(*h);
            append_control(*anchor, region == "header"
                                        ? model::Control::make<model::ControlKind::Header>(std::move(hf))
                                        : model::Control::make<model::ControlKind::Footer>(std::move(hf)));
            continue;
        }
        if (auto ok = build_positioned_object(context, block, *anchor, 0); !ok) return std::unexpected(ok.error());
    }
    // Each control occupies 8 character positions and the paragraph end one more, so 3 controls
    // give 25. This must come after the loop, when no more controls are added; the 64-bit product
    // cannot overflow before it is capped.
    anchor->char_count = static_cast<uint32_t>(std::min<uint64_t>(uint64_t(anchor->controls.size()) * 8 + 1,
                                                                  UINT32_MAX));
    anchor->control_mask |= 0x800;
    std::vector<model::HwpParagraph> out;
    out.push_back(std::move(*anchor));
    return out;
}

}  // namespace drel::smart_export

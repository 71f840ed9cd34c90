// A table standing in a text box paragraph: fitted into the box's inner
// area and placed whole at the paragraph's top, without page splitting.
#include <algorithm>

#include "renderer/composer.h"
#include "renderer/height_measurer.h"
#include "renderer/layout/layout_context.h"
#include "renderer/layout/border_rendering/border_rendering.h"
#include "renderer/layout/paragraph_layout/paragraph_layout.h"
#include "renderer/layout/shape_layout/shape_internal.h"
#include "renderer/layout/table_layout_internal.h"

namespace drel::shape {

namespace {

// Lays out one table of a text box paragraph and hangs it under the given parent node. Column
// widths come first, then row heights, and from both the edge positions that place the table, its
// cells and its borders. Each cell gets its background, then its paragraphs one below the other,
// with the pictures of a paragraph handled right after its text. Cell borders are only collected
// along the way and become nodes once the cells are done. The finished table node is attached
// last, and its height goes back to the caller, which moves its own cursor by it.
constexpr uint64_t kPictureByteLimit = 268'435'456;  // 256 MiB

// The background of a border fill over a box: its colour, gradient or picture.
void paint_fill_background(ShapeContext& ctx, RenderNode& target, const text::ResolvedBorderFill& fill,
                           const BoundingBox& box) {
    // Colour and gradient share one rectangle, and the picture follows it as a separate node, so a
    // fill that has both gives two children.
    if (fill.has_solid || fill.gradient) {
        layout::RectangleNode r;
        if (fill.has_solid) r.style.fill_color = fill.solid_color;
        if (fill.gradient) r.gradient = layout::gradient_fill_of(*fill.gradient);
        target.children.push_back(ctx.tree.make_node(std::move(r), box));
    }
    if (fill.image) {
        layout::ImageNode img;
        if (const auto* item = find_bin_data_item(ctx.bin_data, fill.image->bin_id))
            img.data = item->bin_data_shared_bytes_limited(kPictureByteLimit);
        img.bin_data_id = fill.image->bin_id;
        img.fill_mode = static_cast<uint8_t>(fill.image->mode);
        img.brightness = fill.image->brightness;
        img.contrast = fill.image->contrast;
        img.effect = fill.image->effect > 3 ? 0 : fill.image->effect;
        target.children.push_back(ctx.tree.make_node(std::move(img), box));
    }
}

// A picture standing in a text line of a cell: at the content's left edge,
// shrunk to the content width.
RenderNode inline_cell_picture(ShapeContext& ctx, const model::Picture& pic, size_t control_index, double x, double y,
                               double width, double height) {
    layout::ImageNode img;
    img.source = layout::SourceLocation{std::nullopt, std::nullopt, control_index};
    if (const auto* item = find_bin_data_item(ctx.bin_data, pic.bin_data_id))
        img.data = item->bin_data_shared_bytes_limited(kPictureByteLimit);
    const auto& cr = pic.crop;
    // The crop is set only for a rectangle with a positive width and height; an all-zero one
    // therefore leaves the picture uncropped.
    if (cr[0] < cr[2] && cr[1] < cr[3] && !(cr[0] == 0 && cr[1] == 0 && cr[2] == 0 && cr[3] == 0))
        img.crop = layout::ImageCrop{cr[0], cr[1], cr[2], cr[3]};
    if (pic.dim_width != 0 && pic.dim_height != 0)
        img.original_size = std::pair{ctx.engine.px(static_cast<double>(pic.dim_width)),
                                      ctx.engine.px(static_cast<double>(pic.dim_height))};
    img.bin_data_id = pic.bin_data_id;
    img.transform = detail::shape_transform(pic.component);
    img.effect = pic.effect;
    img.brightness = pic.brightness;
    img.contrast = pic.contrast;
    img.fill_mode = 16;
    return ctx.tree.make_node(std::move(img),
                              layout::turned_picture_box(ctx.engine, pic, BoundingBox{x, y, width, height}));
}

}  // namespace

// Returns the table's height, or nothing when it can't be laid out; in that case the parent has
// been given no child.
std::optional<double> layout_text_box_table(ShapeContext& ctx, RenderNode& parent, const model::HwpTable& table,
                                            const TextBoxTableRequest& r, const ShapeSource& source) {
    // A table without cells, rows or columns has nothing to place.
    if (table.cells.empty() || table.rows == 0 || table.cols == 0) return std::nullopt;
    const LayoutEngine& engine = ctx.engine;
    const size_t rows = table.rows, cols = table.cols;
    const double spacing = engine.px(table.cell_spacing);

    // A column is as wide as its widest cell that spans just that column. Cells spanning several
    // columns don't count, and a column left at zero gets an equal share of the box's inner width.
    std::vector<double> widths(cols, 0.0);
    for (const model::HwpCell& cell : table.cells)
        if (cell.col_span == 1 && cell.col < cols)
            widths[cell.col] = std::max(widths[cell.col], engine.px(static_cast<double>(cell.width)));
    for (double& w : widths)
        if (w <= 0) w = r.inner.width / static_cast<double>(cols);
    // The columns keep their stored widths up to the table's own width, also
    // where the table stands out of its box: HWP lays the cells' lines out at
    // those widths (their stored line segments have them). Only a table
    // without a width of its own is fitted into the box.
    const double table_width = engine.px(static_cast<int32_t>(table.common.width));
    const double limit = table_width > 0 ? table_width : r.inner.width;
    double sum = 0.0;
    for (double w : widths) sum += w;
    // Columns are only ever shrunk, all by the same factor: 300 and 300 px under a limit of 400
    // become 200 each. An excess of up to one pixel is left alone, and a narrower table is not
    // stretched.
    if (sum > limit + 1.0)
        for (double& w : widths) w *= limit / sum;

    // This needs the final widths, so it has to come after the scaling. It gives each row its own
    // list of column edges, which the cells and borders below use.
    auto rcp = compute_row_column_positions(widths, cols, rows, spacing);
    if (!rcp) return std::nullopt;

    std::vector<double> heights = text::measure_table(engine.dpi, table, source.para_index, r.control_index,
                                                      ctx.styles)
                                      .row_heights;
    // The sums below read one height per row, so missing rows are filled in with zero.
    heights.resize(rows, 0.0);
    std::vector<double> xs(cols + 1, 0.0), ys(rows + 1, 0.0);
    for (size_t j = 0; j < cols; ++j) xs[j + 1] = xs[j] + widths[j] + (j + 1 < cols ? spacing : 0.0);
    // Entry i is the top of row i and the last entry is the table's height. The spacing goes
    // between rows, not after the last: heights 20 and 30 with a spacing of 2 give 0, 22 and 52.
    for (size_t i = 1; i <= rows; ++i) ys[i] = ys[i - 1] + heights[i - 1] + (i < rows ? spacing : 0.0);
    const double table_height = ys[rows];

    double total_width = xs[cols];
    // A row's own edges may reach further right than the common columns, so the widest row sets
    // the table's width.
    for (const auto& row : *rcp) total_width = std::max(total_width, row.empty() ? 0.0 : row.back());
    double tx = r.inner.x;
    // Codes 3 and 4 centre the table and 2 sets it to the right: 300 px in a 400 px area moves by
    // 50 or 100. A table wider than the area stays at the left edge.
    if (r.alignment == 3 || r.alignment == 4) tx += std::max(0.0, r.inner.width - total_width) * 0.5;
    else if (r.alignment == 2) tx += std::max(0.0, r.inner.width - total_width);
    const double ty = r.top;

    layout::TableNode tn;
    tn.rows = table.rows;
    tn.cols = table.cols;
    tn.border_fill_id = table.border_fill_id;
    const BoundingBox table_box{tx, ty, total_width, table_height};
    RenderNode table_node = ctx.tree.make_node(tn, table_box);
    // Added before the cells, so the table's background precedes them among its children.
    if (const auto* fill = border_fill_of(ctx.styles, table.border_fill_id))
        paint_fill_background(ctx, table_node, *fill, table_box);

    EdgeGrid row_edges = make_row_edges(rows, cols), column_edges = make_column_edges(rows, cols);
    // The path of the box paragraph holding the table.
    CellPath box_para_path;
    box_para_path.entries.emplace();
    if (source.cell_path.entries) {
        *box_para_path.entries = *source.cell_path.entries;
        box_para_path.root_para_index = source.cell_path.root_para_index;
    } else {
        box_para_path.root_para_index = source.para_index;
    }
    // The path now ends at the box paragraph; each cell paragraph below copies it and adds one
    // step of its own.
    box_para_path.entries->push_back(CellPathEntry{source.control_index, 0, r.box_para, 0, source.group_member});

    for (size_t k = 0; k < table.cells.size(); ++k) {
        const model::HwpCell& cell = table.cells[k];
        // A cell starting outside the grid would index past the edge lists, so it is skipped.
        if (cell.col >= cols || cell.row >= rows) continue;
        const std::vector<double>& b = (*rcp)[cell.row];
        // Spans are cut at the table's edge: in four columns, a cell at column 2 spanning 3 ends
        // at edge 4.
        const size_t col_end = std::min<size_t>(cols, size_t{cell.col} + cell.col_span);
        const size_t row_end = std::min<size_t>(rows, size_t{cell.row} + cell.row_span);
        const BoundingBox cell_box{tx + b[cell.col], ty + ys[cell.row], b[col_end] - b[cell.col],
                                   ys[row_end] - ys[cell.row]};
        RenderNode cell_node = ctx.tree.make_node(layout::table_cell_payload(cell, k, false), cell_box);

        if (const auto* fill = border_fill_of(ctx.styles, cell.border_fill_id)) {
            if (fill->gradient || fill->has_solid) {
                layout::RectangleNode bg;
                if (fill->has_solid) bg.style.fill_color = fill->solid_color;
                if (fill->gradient) bg.gradient = layout::gradient_fill_of(*fill->gradient);
                cell_node.children.push_back(ctx.tree.make_node(std::move(bg), cell_box));
            }
            // Only recorded here, since neighbouring cells share edges; a cell without a border
            // fill adds nothing to the grids.
            record_cell_borders(row_edges, column_edges, cell.col, cell.row, cell.col_span, cell.row_span,
                                fill->borders);
        }

        // Paddings are stored in the order left, right, top, bottom.
        const model::Margins16& pad = cell.has_margin ? cell.padding : table.padding;
        const double left = engine.px(pad[0]), right = engine.px(pad[1]), bottom = engine.px(pad[3]);
        double top = engine.px(pad[2]);
        const auto stored_height = static_cast<int32_t>(cell.height);
        const double cell_height_px = engine.px(stored_height);
        // When the stored height has no room beyond the vertical padding, both paddings are taken
        // to share half of it, and the top gets its part: with 10 px above and below in a 12 px
        // cell, the top becomes 3 px. The height test also keeps the divisor above zero.
        if (stored_height >= 0 && cell_height_px > 0 && cell_height_px <= top + bottom)
            top = top * cell_height_px * 0.5 / (top + bottom);
        const BoundingBox content{cell_box.x + left, cell_box.y + top,
                                  cell_text_width(engine, cell, table, ctx.styles,
                                                  std::max(0.0, cell_box.width - left - right)),
                                  cell_box.height};

        double current = content.y;
        for (size_t p = 0; p < cell.paragraphs.size(); ++p) {
            const model::HwpParagraph& para = cell.paragraphs[p];
            const text::ComposedParagraph cp = text::compose_paragraph(para);
            layout::ParagraphLayoutOptions opt;
            opt.section_index = ctx.section_index;
            opt.para_index = p;
            opt.cell_path = box_para_path;
            opt.cell_path.entries->push_back(CellPathEntry{r.control_index, k, p, cell.text_direction});
            opt.last_para_of_cell = p + 1 == cell.paragraphs.size();
            opt.source = &para;
            // Kept because the layout call moves the cursor to the paragraph's end, while floating
            // pictures are placed from its start.
            const double para_top = current;
            current = layout::layout_paragraph(ctx.engine, ctx.tree, cell_node, cp, ctx.styles,
                                               BoundingBox{content.x, content.y, content.width, cell_box.height},
                                               current, 0, cp.lines.size(), opt);

            const text::ResolvedParaStyle* ps = layout::para_style_of(ctx.styles, para.para_shape_id);
            const uint8_t alignment = ps ? ps->alignment : 1;
            for (size_t c = 0; c < para.controls.size(); ++c) {
                const model::Picture* pic = para.controls[c].picture();
                if (!pic) continue;
                const double pw = engine.px(static_cast<int32_t>(pic->common.width));
                const double ph = engine.px(static_cast<int32_t>(pic->common.height));
                if (!pic->common.treat_as_char) {
                    const BoundingBox area{content.x, para_top, content.width,
                                           std::max(0.0, content.height - (para_top - content.y))};
                    const layout::SectionContext pctx{{}, {}, {}, {}, ctx.styles, ctx.bin_data, ctx.section_index,
                                                      ctx.outline_numbering_id};
                    layout::layout_picture(ctx.engine, ctx.tree, cell_node, *pic, area, pctx, alignment, std::nullopt,
                                           c);
                    // A picture that takes up room pushes the next paragraph below it: from a
                    // paragraph top of 100, an 80 px high picture moves the cursor to 180 unless
                    // the text already went further. Pictures behind or in front of the text leave
                    // the cursor alone.
                    if (pic->common.text_wrap != model::TextWrap::BehindText &&
                        pic->common.text_wrap != model::TextWrap::InFrontOfText)
                        current = std::max(current, para_top + ph);
                    continue;
                }
                const double w = std::min(content.width, pw);
                // The height shrinks with the width: 400 by 300 px in 200 px of content becomes
                // 200 by 150. A picture without a width keeps its height, which avoids a division
                // by zero.
                const double h = pw > 0 ? ph * w / pw : ph;
                // With stored lines the picture starts at the first line's place, counted from the
                // top of the cell's content. Without them its bottom stands at the cursor, where
                // the text just ended.
                const double y = para.line_segs.empty() ? current - h
                                                        : content.y + engine.px(para.line_segs.front().vertical_pos);
                cell_node.children.push_back(inline_cell_picture(ctx, *pic, c, content.x, y, w, h));
            }
        }
        table_node.children.push_back(std::move(cell_node));
    }

    // The edge positions count from the table's corner, so its origin is passed along. The border
    // nodes follow the cells among the table's children.
    for (auto& n : build_table_border_nodes(ctx.tree, row_edges, column_edges, *rcp, ys, tx, ty))
        table_node.children.push_back(std::move(n));
    // These are built from the same grids, and only when the engine is set to show them.
    if (ctx.engine.show_transparent_borders)
        for (auto& n : build_transparent_border_nodes(ctx.tree, row_edges, column_edges, *rcp, ys, tx, ty))
            table_node.children.push_back(std::move(n));
    parent.children.push_back(std::move(table_node));
    return table_height;
}

}  // namespace drel::shape

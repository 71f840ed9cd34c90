#include "renderer/layout/object_hooks.h"

#include <algorithm>

#include "renderer/layout/border_rendering/border_rendering.h"
#include "renderer/layout/page_parts.h"
#include "renderer/layout/paragraph_layout/head_text.h"
#include "renderer/layout/paragraph_layout/paragraph_layout.h"
#include "renderer/layout/shape_layout/shape_layout.h"

namespace drel::layout {

namespace {
constexpr uint64_t kPictureByteLimit = 268'435'456;  // 256 MiB

const model::BinDataContent* find_bin(std::span<const model::BinDataContent> items, uint16_t id) {
    if (id == 0) return nullptr;
    if (id - 1u < items.size() && items[id - 1].bin_data_id == id) return &items[id - 1];
    for (const auto& b : items)
        if (b.bin_data_id == id) return &b;
    return id - 1u < items.size() ? &items[id - 1] : nullptr;
}

double table_height_px(const LayoutEngine& engine, const model::HwpTable& table, const text::MeasuredTable* m) {
    if (m && m->total_height > 0) return m->total_height;
    return engine.px(static_cast<double>(table.common.height));
}

double ref_length(model::SizeRelTo rel, double paper, double page, double column) {
    switch (rel) {
        case model::SizeRelTo::Paper: return paper;
        case model::SizeRelTo::Page: return page;
        default: return column;
    }
}
}  // namespace

namespace {

// Row heights (px) of a table: the measured ones, else the tallest one-row
// cell of each row, else an even share of the object height.
std::vector<double> row_heights_px(const LayoutEngine& engine, const model::HwpTable& table,
                                   const text::MeasuredTable* m) {
    const size_t rows = table.rows;
    std::vector<double> h(rows, 0.0);
    if (m && m->row_heights.size() == rows) return m->row_heights;
    for (const auto& cell : table.cells)
        if (cell.row_span == 1 && cell.row < rows && static_cast<int32_t>(cell.height) > 0)
            h[cell.row] = std::max(h[cell.row], engine.px(static_cast<double>(cell.height)));
    const double share = rows ? engine.px(static_cast<double>(table.common.height)) / double(rows) : 0.0;
    for (double& v : h)
        if (!(v > 0)) v = share;
    return h;
}

void lay_cell_content(LayoutEngine& engine, RenderTree& tree, RenderNode& cell_node, const model::HwpCell& cell,
                      const model::HwpTable& table, size_t cell_index, const SectionContext& ctx,
                      const TableRequest& r, const BoundingBox& box) {
    const auto& pad = cell.has_margin ? cell.padding : table.padding;
    const double l = engine.px(std::max<int>(pad[0], 0)), rt = engine.px(std::max<int>(pad[1], 0));
    const double t = engine.px(std::max<int>(pad[2], 0));
    const BoundingBox area{box.x + l, box.y + t, std::max(box.width - l - rt, 0.0), std::max(box.height - t, 0.0)};
    CellPath path;
    path.entries.emplace();
    if (r.cell_path && r.cell_path->entries) {
        *path.entries = *r.cell_path->entries;
        path.root_para_index = r.cell_path->root_para_index;
    } else {
        path.root_para_index = r.para_index;
    }
    double y = area.y;
    for (size_t k = 0; k < cell.paragraphs.size(); ++k) {
        const model::HwpParagraph& p = cell.paragraphs[k];
        path.entries->push_back(CellPathEntry{r.control_index, cell_index, k, cell.text_direction});
        text::ComposedParagraph cp = text::compose_paragraph(p);
        if (auto it = engine.cell_heads.find(&p); it != engine.cell_heads.end()) cp.numbering_text = it->second;
        ParagraphLayoutOptions opt;
        opt.section_index = ctx.section_index;
        opt.para_index = r.para_index;
        opt.cell_path = path;
        opt.last_para_of_cell = k + 1 == cell.paragraphs.size();
        opt.source = &p;
        opt.bin_data = ctx.bin_data;
        const double top = y;
        y = layout_paragraph(engine, tree, cell_node, cp, ctx.styles, area, y, 0, cp.lines.size(), opt);
        if (path.entries->size() < kMaxTableNesting) {
            for (size_t c = 0; c < p.controls.size(); ++c) {
                const auto* nested = p.controls[c].table();
                if (!nested) continue;
                TableRequest nr;
                nr.para_index = r.para_index;
                nr.control_index = c;
                nr.area = area;
                nr.y = top;
                nr.inline_table = nested->common.treat_as_char;
                nr.para_start_y = top;
                nr.cell_path = &path;
                y = std::max(y, layout_table(engine, tree, cell_node, *nested, ctx, nr));
            }
        }
        path.entries->pop_back();
    }
}

}  // namespace

namespace {

// Rows [start_row, end_row) of a table as a Table node at (x, y); returns its height.
double lay_table_rows(LayoutEngine& engine, RenderTree& tree, RenderNode& parent, const model::HwpTable& table,
                      const SectionContext& ctx, const TableRequest& r, double x, double y, size_t start_row,
                      size_t end_row) {
    const std::vector<double> widths = compute_table_column_positions(engine, table, table.cols);
    const std::vector<double> heights = row_heights_px(engine, table, r.measured);
    const double spacing = engine.px(table.cell_spacing);
    std::vector<double> col_x(widths.size() + 1, 0.0), row_y(heights.size() + 1, 0.0);
    for (size_t i = 0; i < widths.size(); ++i) col_x[i + 1] = col_x[i] + widths[i] + spacing;
    for (size_t i = 0; i < heights.size(); ++i) row_y[i + 1] = row_y[i] + heights[i];
    end_row = std::min(end_row, heights.size());
    start_row = std::min(start_row, end_row);
    const double w = widths.empty() ? engine.px(static_cast<double>(table.common.width)) : col_x.back() - spacing;
    const double h = heights.empty() ? table_height_px(engine, table, r.measured) : row_y[end_row] - row_y[start_row];
    const double top = y - row_y[start_row];
    TableNode payload;
    payload.source = SourceLocation{ctx.section_index, r.para_index, r.control_index};
    payload.rows = table.rows;
    payload.cols = table.cols;
    payload.border_fill_id = table.border_fill_id;
    RenderNode node = tree.make_node(payload, BoundingBox{x, y, w, h});
    for (size_t i = 0; i < table.cells.size(); ++i) {
        const model::HwpCell& cell = table.cells[i];
        if (cell.col >= widths.size() || cell.row < start_row || cell.row >= end_row) continue;
        const size_t c1 = std::min<size_t>(size_t(cell.col) + std::max<uint16_t>(cell.col_span, 1), widths.size());
        const size_t r1 = std::min<size_t>(size_t(cell.row) + std::max<uint16_t>(cell.row_span, 1), end_row);
        const BoundingBox box{x + col_x[cell.col], top + row_y[cell.row], col_x[c1] - col_x[cell.col] - spacing,
                              row_y[r1] - row_y[cell.row]};
        TableCellNode tc;
        tc.cell_index = static_cast<uint32_t>(i);
        tc.col = cell.col;
        tc.row = cell.row;
        tc.col_span = cell.col_span;
        tc.row_span = cell.row_span;
        tc.border_fill_id = cell.border_fill_id;
        tc.clip = true;
        tc.text_direction = cell.text_direction;
        RenderNode cell_node = tree.make_node(tc, box);
        const text::ResolvedBorderFill* fill = (cell.border_fill_id != 0 && cell.border_fill_id <= ctx.styles.border_fills.size())
                                                   ? &ctx.styles.border_fills[cell.border_fill_id - 1]
                                                   : nullptr;
        if (fill && fill->has_solid) {
            RectangleNode bg;
            bg.style.fill_color = fill->solid_color;
            cell_node.children.push_back(tree.make_node(std::move(bg), box));
        }
        lay_cell_content(engine, tree, cell_node, cell, table, i, ctx, r, box);
        node.children.push_back(std::move(cell_node));
        if (fill) {
            const auto& b = fill->borders;
            const double x0 = box.x, y0 = box.y, x1 = box.x + box.width, y1 = box.y + box.height;
            auto add = [&](const model::BorderLine& line, double ax, double ay, double bx, double by) {
                for (auto& n : build_border_line_nodes(tree, line, ax, ay, bx, by)) node.children.push_back(std::move(n));
            };
            add(b[0], x0, y0, x0, y1);
            add(b[1], x1, y0, x1, y1);
            add(b[2], x0, y0, x1, y0);
            add(b[3], x0, y1, x1, y1);
        }
    }
    parent.children.push_back(std::move(node));
    return h;
}

double table_width_px(const LayoutEngine& engine, const model::HwpTable& table) {
    const std::vector<double> widths = compute_table_column_positions(engine, table, table.cols);
    if (widths.empty()) return engine.px(static_cast<double>(table.common.width));
    double w = 0.0;
    for (double v : widths) w += v;
    return w + engine.px(table.cell_spacing) * double(widths.size() - 1);
}

}  // namespace

double layout_table(LayoutEngine& engine, RenderTree& tree, RenderNode& parent, const model::HwpTable& table,
                    const SectionContext& ctx, const TableRequest& r) {
    const double w = table_width_px(engine, table);
    double x;
    if (r.explicit_x) {
        x = *r.explicit_x;
    } else if (table.common.treat_as_char || table.common.horz_rel_to == model::HorzRelTo::Para) {
        double free = std::max(r.area.width - r.left_indent - r.right_margin - w, 0.0);
        x = r.area.x + r.left_indent + (r.alignment == 3 ? free / 2 : r.alignment == 2 ? free : 0.0);
    } else {
        x = r.area.x + engine.px(table.common.horizontal_offset);
    }
    return r.y + lay_table_rows(engine, tree, parent, table, ctx, r, x, r.y, 0, table.rows);
}

double layout_partial_table(LayoutEngine& engine, RenderTree& tree, RenderNode& parent, const model::HwpTable& table,
                            const SectionContext& ctx, size_t para_index, size_t control_index, double column_x,
                            double /*column_width*/, double y, size_t start_row, size_t end_row,
                            bool /*is_continuation*/, double /*split_start_content_offset*/,
                            double /*split_end_content_limit*/, double left_indent,
                            const text::MeasuredTable* measured) {
    TableRequest r;
    r.para_index = para_index;
    r.control_index = control_index;
    r.measured = measured;
    r.y = y;
    return y + lay_table_rows(engine, tree, parent, table, ctx, r, column_x + left_indent, y, start_row, end_row);
}

std::pair<double, double> object_size_px(const LayoutEngine& engine, const model::CommonObjAttr& c,
                                         const BoundingBox& column, const BoundingBox& page, const BoundingBox& paper) {
    double w = c.width_rel_to == model::SizeRelTo::Absolute
                   ? engine.px(static_cast<double>(c.width))
                   : c.width / 10000.0 * ref_length(c.width_rel_to, paper.width, page.width, column.width);
    double h = c.height_rel_to == model::SizeRelTo::Absolute
                   ? engine.px(static_cast<double>(c.height))
                   : c.height / 10000.0 * ref_length(c.height_rel_to, paper.height, page.height, column.height);
    return {w, h};
}

std::pair<double, double> compute_object_position(const LayoutEngine& engine, const model::CommonObjAttr& c,
                                                  double w, double h, const BoundingBox& para_box,
                                                  const BoundingBox& column, const BoundingBox& page,
                                                  const BoundingBox& paper, double para_y, uint8_t alignment) {
    if (c.treat_as_char) {
        double free = std::max(0.0, para_box.width - w);
        double x = para_box.x + ((alignment == 3 || alignment == 4) ? free / 2 : alignment == 2 ? free : 0.0);
        return {x, para_y};
    }
    const BoundingBox& href = c.horz_rel_to == model::HorzRelTo::Paper    ? paper
                              : c.horz_rel_to == model::HorzRelTo::Page   ? page
                              : c.horz_rel_to == model::HorzRelTo::Column ? column
                                                                          : para_box;
    const double ox = engine.px(c.horizontal_offset);
    double x;
    switch (c.horz_align) {
        case model::HorzAlign::Center: x = href.x + (href.width - w) / 2 + ox; break;
        case model::HorzAlign::Right:
        case model::HorzAlign::Outside: x = href.x + href.width - w - ox; break;
        default: x = href.x + ox; break;
    }
    double top, height;
    if (c.vert_rel_to == model::VertRelTo::Para) {
        top = para_y;
        height = para_box.height;
    } else if (c.vert_rel_to == model::VertRelTo::Page) {
        top = page.y;
        height = page.height;
    } else {
        top = paper.y;
        height = paper.height;
    }
    const double oy = engine.px(c.vertical_offset);
    double y;
    switch (c.vert_align) {
        case model::VertAlign::Center: y = top + (height - h) / 2 + oy; break;
        case model::VertAlign::Bottom:
        case model::VertAlign::Outside: y = top + height - h - oy; break;
        default: y = top + oy; break;
    }
    return {x, y};
}

namespace {
RenderNode picture_node(RenderTree& tree, const model::Picture& pic, const SectionContext& ctx, BoundingBox box,
                        std::optional<size_t> section_index, std::optional<size_t> para_index,
                        std::optional<size_t> control_index) {
    ImageNode img;
    img.source = SourceLocation{section_index, para_index, control_index};
    if (const auto* bin = find_bin(ctx.bin_data, pic.bin_data_id))
        img.data = bin->bin_data_shared_bytes_limited(kPictureByteLimit);
    img.bin_data_id = pic.bin_data_id;
    img.effect = pic.effect;
    img.brightness = pic.brightness;
    img.contrast = pic.contrast;
    img.crop = ImageCrop{pic.crop[0], pic.crop[1], pic.crop[2], pic.crop[3]};
    img.text_wrap = static_cast<uint8_t>(pic.common.text_wrap);
    return tree.make_node(std::move(img), box);
}
}  // namespace

double layout_floating_picture(LayoutEngine& engine, RenderTree& tree, RenderNode& parent,
                               const model::Picture& picture, const BoundingBox& para_box, const BoundingBox& column,
                               const BoundingBox& page, const BoundingBox& paper, const SectionContext& ctx,
                               uint8_t alignment, double anchor_y, size_t para_index, size_t control_index) {
    auto [w, h] = object_size_px(engine, picture.common, column, page, paper);
    auto [x, y] =
        compute_object_position(engine, picture.common, w, h, para_box, column, page, paper, anchor_y, alignment);
    parent.children.push_back(
        picture_node(tree, picture, ctx, BoundingBox{x, y, w, h}, ctx.section_index, para_index, control_index));
    return y + h + engine.px(picture.common.margins[3]);
}

void layout_picture(LayoutEngine& engine, RenderTree& tree, RenderNode& parent, const model::Picture& picture,
                    const BoundingBox& area, const SectionContext& ctx, uint8_t alignment,
                    std::optional<size_t> section_index, std::optional<size_t> control_index) {
    auto [w, h] = object_size_px(engine, picture.common, area, area, area);
    double x = area.x;
    double free = std::max(area.width - w, 0.0);
    if (alignment == 3 || alignment == 4) x += free / 2;
    else if (alignment == 2) x += free;
    parent.children.push_back(
        picture_node(tree, picture, ctx, BoundingBox{x, area.y, w, h}, section_index, std::nullopt, control_index));
}

void layout_shape_control(LayoutEngine& engine, RenderTree& tree, RenderNode& parent,
                          std::span<const model::HwpParagraph> paragraphs, size_t para_index, size_t control_index,
                          const SectionContext& ctx, const BoundingBox& column, const BoundingBox& page,
                          const BoundingBox& paper, double para_y, uint8_t alignment,
                          const TextBoxContinuations& continuations) {
    shape::layout_shape_control(engine, tree, parent, paragraphs, para_index, control_index, ctx, column, page, paper,
                                para_y, alignment, continuations);
}

void add_note_markers(RenderTree&, std::vector<RenderNode>&, const model::HwpParagraph&) {
    // Note markers of paragraphs drawn without their composed marks arrive with the note layout.
}

std::optional<InlinePosition> find_inline_control_position(const RenderTree& tree, size_t section_index,
                                                           size_t para_index, size_t control_index,
                                                           const CellPath& path) {
    auto it = tree.inline_positions.find(make_inline_position_key(section_index, para_index, control_index, path));
    if (it == tree.inline_positions.end()) return std::nullopt;
    return it->second;
}

std::vector<RenderNode> build_border_line_nodes(RenderTree& tree, const model::BorderLine& line, double x1, double y1,
                                                double x2, double y2) {
    return shape::build_border_line_nodes(tree, line, x1, y1, x2, y2);
}

std::vector<double> compute_table_column_positions(const LayoutEngine& engine, const model::HwpTable& table,
                                                   size_t column_count) {
    // Column boundaries (HWPUNIT) from the cells: a cell that starts on a known
    // boundary fixes the boundary at its end. Boundaries no cell fixes are
    // spread evenly between their known neighbours.
    std::vector<std::optional<double>> b(column_count + 1);
    if (column_count == 0) return {};
    b[0] = 0.0;
    std::vector<const model::HwpCell*> cells;
    cells.reserve(table.cells.size());
    for (const auto& c : table.cells)
        if (c.col < column_count && c.width > 0) cells.push_back(&c);
    std::stable_sort(cells.begin(), cells.end(), [](const model::HwpCell* a, const model::HwpCell* c) { return a->col < c->col; });
    auto propagate = [&] {
        for (const model::HwpCell* c : cells) {
            const size_t end = std::min<size_t>(size_t(c->col) + std::max<uint16_t>(c->col_span, 1), column_count);
            if (b[c->col] && !b[end] && end > c->col) b[end] = *b[c->col] + double(c->width);
        }
    };
    propagate();
    for (size_t i = 1; i <= column_count; ++i) {
        if (b[i]) continue;
        size_t j = i;
        while (j <= column_count && !b[j]) ++j;
        const double from = *b[i - 1];
        if (j <= column_count && *b[j] > from) {
            const double step = (*b[j] - from) / double(j - i + 1);
            for (size_t k = i; k < j; ++k) b[k] = from + step * double(k - i + 1);
        } else {
            b[i] = from + 1800.0;
        }
    }
    std::vector<double> widths(column_count);
    double total = 0.0;
    for (size_t i = 0; i < column_count; ++i) {
        const double w = *b[i + 1] - *b[i];
        widths[i] = w > 0 ? w : 1800.0;
        total += widths[i];
    }
    // Cells that disagree with each other are brought to the table's own width.
    const double own = static_cast<double>(table.common.width) -
                       double(column_count - 1) * static_cast<double>(table.cell_spacing);
    const double scale = (table.common.width > 0 && own > 0 && total > 0) ? own / total : 1.0;
    for (double& w : widths) w = engine.px(w * scale);
    return widths;
}

EquationExtent equation_box_px(const LayoutEngine& engine, const model::Equation& eq) {
    EquationExtent e;
    const double font = eq.font_size > 0 ? engine.px(static_cast<double>(eq.font_size)) : engine.px(1000);
    e.width = eq.common.width != 0 ? engine.px(static_cast<double>(eq.common.width)) : font;
    e.height = eq.common.height != 0 ? engine.px(static_cast<double>(eq.common.height)) : font;
    if (eq.baseline >= 1 && eq.baseline <= 100) e.baseline = e.height * eq.baseline / 100.0;
    else if (eq.baseline > 100) e.baseline = engine.px(eq.baseline);
    else e.baseline = 0.8 * e.height;
    return e;
}

namespace {
void append_escaped(std::string& out, std::string_view s) {
    for (char c : s) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default:
                if (static_cast<unsigned char>(c) >= 0x20 || c == '\t') out += c;
                break;
        }
    }
}
}  // namespace

EquationNode equation_node(const LayoutEngine& engine, const model::Equation& eq) {
    EquationNode n;
    const EquationExtent e = equation_box_px(engine, eq);
    n.font_size = eq.font_size > 0 ? engine.px(static_cast<double>(eq.font_size)) : engine.px(1000);
    n.color = eq.color;
    n.color_text = color_to_hex(eq.color);
    n.layout_width = e.width;
    n.layout_height = e.height;
    // The script as text on the baseline stands in for the laid-out formula.
    n.svg = "<text x=\"0\" y=\"" + std::to_string(e.baseline) + "\" font-size=\"" + std::to_string(n.font_size) +
            "\" fill=\"" + n.color_text + "\">";
    append_escaped(n.svg, eq.script);
    n.svg += "</text>";
    return n;
}

namespace {

void collect_heads_in(const std::vector<model::HwpParagraph>& paragraphs, bool in_cell, size_t depth,
                      NumberingState& numbering, const text::ResolvedStyleSet& styles,
                      std::unordered_map<const model::HwpParagraph*, std::string>& heads) {
    static const text::ComposedParagraph kEmpty;
    for (const auto& p : paragraphs) {
        if (in_cell)
            if (auto with_head = build_paragraph_head_text(numbering, &kEmpty, p, styles, 0);
                with_head && with_head->numbering_text)
                heads[&p] = *with_head->numbering_text;
        if (depth >= kMaxTableNesting) continue;
        for (const auto& c : p.controls)
            if (const auto* t = c.table())
                for (const auto& cell : t->cells) collect_heads_in(cell.paragraphs, true, depth + 1, numbering, styles, heads);
    }
}

}  // namespace

void collect_cell_heads(LayoutEngine& engine, std::span<const model::Section> sections,
                        const text::ResolvedStyleSet& styles) {
    NumberingState fresh;
    std::unordered_map<const model::HwpParagraph*, std::string> heads;
    for (const auto& s : sections) collect_heads_in(s.paragraphs, false, 0, fresh, styles, heads);
    engine.cell_heads = std::move(heads);
}

}  // namespace drel::layout

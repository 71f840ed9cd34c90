#include "renderer/layout/object_hooks.h"

#include <algorithm>

#include "renderer/layout/page_parts.h"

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

double layout_table(LayoutEngine& engine, RenderTree& tree, RenderNode& parent, const model::HwpTable& table,
                    const SectionContext& ctx, const TableRequest& r) {
    const double w = engine.px(static_cast<double>(table.common.width));
    const double h = table_height_px(engine, table, r.measured);
    double x;
    if (r.explicit_x) {
        x = *r.explicit_x;
    } else if (table.common.treat_as_char || table.common.horz_rel_to == model::HorzRelTo::Para) {
        double free = std::max(r.area.width - r.left_indent - r.right_margin - w, 0.0);
        x = r.area.x + r.left_indent + (r.alignment == 3 ? free / 2 : r.alignment == 2 ? free : 0.0);
    } else {
        x = r.area.x + engine.px(table.common.horizontal_offset);
    }
    TableNode payload;
    payload.source = SourceLocation{ctx.section_index, r.para_index, r.control_index};
    payload.rows = table.rows;
    payload.cols = table.cols;
    payload.border_fill_id = table.border_fill_id;
    parent.children.push_back(tree.make_node(payload, BoundingBox{x, r.y, w, h}));
    return r.y + h;
}

double layout_partial_table(LayoutEngine& engine, RenderTree& tree, RenderNode& parent, const model::HwpTable& table,
                            const SectionContext& ctx, size_t para_index, size_t control_index, double column_x,
                            double /*column_width*/, double y, size_t start_row, size_t end_row,
                            bool /*is_continuation*/, double left_indent, const text::MeasuredTable* measured) {
    double h = 0.0;
    if (measured && end_row < measured->row_offsets.size() && start_row <= end_row)
        h = measured->row_offsets[end_row] - measured->row_offsets[start_row];
    else if (table.rows > 0)
        h = engine.px(static_cast<double>(table.common.height)) * static_cast<double>(end_row - std::min(start_row, end_row)) /
            table.rows;
    TableNode payload;
    payload.source = SourceLocation{ctx.section_index, para_index, control_index};
    payload.rows = table.rows;
    payload.cols = table.cols;
    payload.border_fill_id = table.border_fill_id;
    parent.children.push_back(tree.make_node(
        payload, BoundingBox{column_x + left_indent, y, engine.px(static_cast<double>(table.common.width)), h}));
    return y + h;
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

void layout_shape_control(LayoutEngine&, RenderTree&, RenderNode&, std::span<const model::HwpParagraph>, size_t,
                          size_t, const SectionContext&, const BoundingBox&, const BoundingBox&, const BoundingBox&,
                          double, uint8_t, const TextBoxContinuations&) {
    // Drawing objects arrive with the shape layout module.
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
    std::vector<RenderNode> out;
    if (line.line_type == 0) return out;
    LineNode l;
    l.style.width = border_index_width_px(line.width);
    l.style.color = line.color;
    l.x1 = x1;
    l.y1 = y1;
    l.x2 = x2;
    l.y2 = y2;
    double w = l.style.width;
    BoundingBox box{std::min(x1, x2) - w / 2, std::min(y1, y2) - w / 2, std::abs(x2 - x1) + w, std::abs(y2 - y1) + w};
    out.push_back(tree.make_node(l, box));
    return out;
}

std::vector<double> compute_table_column_positions(const LayoutEngine& engine, const model::HwpTable& table,
                                                   size_t column_count) {
    std::vector<double> widths(column_count, 0.0);
    for (const auto& cell : table.cells)
        if (cell.col_span == 1 && cell.col < column_count)
            widths[cell.col] = std::max(widths[cell.col], engine.px(static_cast<double>(cell.width)));
    for (double& w : widths)
        if (!(w > 0)) w = engine.px(1800);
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

void collect_cell_heads(LayoutEngine& engine) { engine.cell_heads.clear(); }

}  // namespace drel::layout

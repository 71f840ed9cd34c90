// Strokes, arrows, fills, gradients, shadows and picture fills of drawing
// objects. Stroke widths and shadow offsets use a fixed 96 dpi.
#include <algorithm>

#include "renderer/layout/shape_layout/shape_layout.h"

namespace drel::shape {

namespace {

// Turns the stored attributes of a drawing object into render values, and adds the node of a
// picture fill. Lines and other shapes go through the same width, dash and shadow converters, so
// equal attributes give equal strokes. The resolvers return plain values and leave the render tree
// alone; the picture fill instead appends a child to the shape's node and finds its bytes through
// the item lookup.
constexpr uint64_t kPictureByteLimit = 0x10000000;  // 256 MiB

// Widths count 7200 to the inch, so 100 gives 1.33 px. Thin lines are raised to 0.5 px, and from
// 2850 up the width stays at 38 px.
double stroke_width_px(int32_t width) {
    if (width <= 0) return 0.5;
    return std::clamp(width * 96.0 / 7200.0, 0.5, 38.0);
}

uint8_t stroke_dash(uint32_t line_type) {
    switch (line_type) {
        case 2:
        case 6: return 1;
        case 3:
        case 7: return 2;
        case 4: return 3;
        case 5: return 4;
        default: return 0;
    }
}

// For shapes 4 to 6 the filled code is three above the unfilled one; for the others the flag
// changes nothing.
uint8_t arrow_kind(uint32_t shape, bool filled) {
    switch (shape) {
        case 1:
        case 2: return 1;
        case 3: return 2;
        case 4: return filled ? 6 : 3;
        case 5: return filled ? 7 : 4;
        case 6: return filled ? 8 : 5;
        default: return 0;
    }
}

std::optional<layout::ShadowStyle> shadow_of(const model::ShapeShadow& s) {
    if (s.kind == 0) return std::nullopt;
    layout::ShadowStyle out;
    out.kind = s.kind;
    out.color = s.color;
    out.offset_x = s.offset_x * 96.0 / 7200.0;
    out.offset_y = s.offset_y * 96.0 / 7200.0;
    out.alpha = s.alpha;
    return out;
}

}  // namespace

const model::BinDataContent* find_bin_data_item(std::span<const model::BinDataContent> items, uint32_t id) {
    if (id == 0) return nullptr;
    // Ids count from 1 and are taken as a position first: with three items, id 2 gives items[1]
    // whatever bin_data_id it carries. Only an id past the end is searched for by its stored
    // value.
    if (id - 1 < items.size()) return &items[id - 1];
    for (const auto& item : items)
        if (item.bin_data_id == id) return &item;
    return nullptr;
}

layout::LineStyle resolve_line_style(const model::DrawingObjAttr& drawing) {
    const model::ShapeBorderLine& line = drawing.line;
    const uint32_t attr = line.attr;
    const uint32_t type = attr & 0x3F;
    layout::LineStyle s;
    s.color = line.color;
    s.width = stroke_width_px(line.width);
    s.dash = stroke_dash(type);
    s.double_line = (type >= 8 && type <= 11) ? static_cast<uint8_t>(type - 7) : 0;
    // Above the line type in bits 0 to 5, the start arrow's shape is in bits 10 to 15, its size in
    // 22 to 25 and its filled flag in 30; the end arrow has 16 to 21, 26 to 29 and 31.
    s.start_arrow = arrow_kind((attr >> 10) & 0x3F, (attr >> 30) & 1);
    s.end_arrow = arrow_kind((attr >> 16) & 0x3F, (attr >> 31) & 1);
    s.start_arrow_size = static_cast<uint8_t>((attr >> 22) & 0xF);
    s.end_arrow_size = static_cast<uint8_t>((attr >> 26) & 0xF);
    s.shadow = shadow_of(drawing.shadow);
    return s;
}

ResolvedShapeStyle resolve_shape_style(const model::DrawingObjAttr& drawing) {
    ResolvedShapeStyle out;
    layout::ShapeStyle& s = out.style;
    const model::FillInfo& fill = drawing.fill;
    if (fill.solid) {
        // A colour with anything in its top byte gives no fill colour. A patterned fill leaves the
        // plain colour unset and carries the background inside the pattern.
        if (fill.solid->background_color < 0x01000000 && fill.solid->pattern_type <= 0)
            s.fill_color = fill.solid->background_color;
        if (fill.solid->pattern_type > 0)
            s.pattern = layout::FillPattern{static_cast<uint32_t>(fill.solid->pattern_type),
                                            fill.solid->pattern_color, fill.solid->background_color};
    }
    const uint32_t type = drawing.line.attr & 0x3F;
    // Line type 0 means no outline here, so the stroke fields keep their defaults.
    if (type != 0) {
        s.stroke_color = drawing.line.color;
        s.stroke_width = stroke_width_px(drawing.line.width);
        s.dash = stroke_dash(type);
    }
    // The stored alpha counts transparency: 0 is opaque, 51 gives 0.8 and 255 gives 0.
    s.opacity = 1.0 - fill.alpha / 255.0;
    if (fill.fill_type == model::FillType::Gradient && fill.gradient) {
        const model::GradientFill& g = *fill.gradient;
        layout::GradientFill gf;
        gf.colors = g.colors;
        if (!g.positions.empty()) {
            gf.positions.reserve(g.positions.size());
            for (int32_t p : g.positions) gf.positions.push_back(p / 100.0);
        } else {
            const size_t n = g.colors.size();
            gf.positions.reserve(n);
            // Without stored positions the colours are spread evenly: three stand at 0, 0.5 and 1.
            // The lower bound of 1 keeps a single colour from dividing by zero.
            for (size_t i = 0; i < n; ++i)
                gf.positions.push_back(static_cast<double>(i) / static_cast<double>(std::max<size_t>(n - 1, 1)));
        }
        gf.kind = static_cast<uint16_t>(g.kind);
        gf.angle = g.angle;
        gf.center_x = g.center_x;
        gf.center_y = g.center_y;
        out.gradient = std::move(gf);
    }
    s.shadow = shadow_of(drawing.shadow);
    return out;
}

void layout_image_fill(const LayoutEngine& engine, RenderTree& tree, RenderNode& shape_node,
                       const model::DrawingObjAttr& drawing, const BoundingBox& box,
                       std::span<const model::BinDataContent> bin_data) {
    const model::FillInfo& fill = drawing.fill;
    if (fill.fill_type != model::FillType::Image || !fill.image) return;
    const model::ImageFill& image = *fill.image;
    layout::ImageNode img;
    const model::ShapeComponent& sc = drawing.component;
    if (sc.org_width != 0 && sc.org_height != 0)
        img.original_size = std::pair{engine.px(static_cast<double>(sc.org_width)),
                                      engine.px(static_cast<double>(sc.org_height))};
    // If no item matches, the node is still added, with its id but without bytes.
    if (const auto* item = find_bin_data_item(bin_data, image.bin_id))
        img.data = item->bin_data_shared_bytes_limited(kPictureByteLimit);
    img.bin_data_id = image.bin_id;
    img.effect = image.effect > 3 ? 0 : image.effect;
    img.fill_mode = static_cast<uint8_t>(image.mode);
    img.brightness = image.brightness;
    img.contrast = image.contrast;
    shape_node.children.push_back(tree.make_node(std::move(img), box));
}

}  // namespace drel::shape

// Shape blocks: rectangles, rounded rectangles and ellipses.

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "smart_export/builders.h"

namespace drel::smart_export {

// Turns one shape block into a rectangle or ellipse object. The pixel size is converted once and
// reused for the common box, the component and the outline points, so these stay in step. A
// positioned shape carries its own paper offsets and lies behind the text, while any other is
// treated as a character and ignores x and y. The first required member that cannot be read ends
// the build with its error. The common and drawing parts are filled first and moved into the final
// type at the end, so settings for both types belong before that split.
Result<model::ShapeObject> build_shape_object(SmartExportContext& context, const Json& block, bool positioned) {
    const auto width = require_number(block, "width");
    if (!width) return std::unexpected(width.error());
    const auto height = require_number(block, "height");
    if (!height) return std::unexpected(height.error());
    const uint32_t w = px_to_hwpunit(*width);
    const uint32_t h = px_to_hwpunit(*height);
    // Taken before any later check, so a failed shape still uses its id.
    const uint32_t instance_id = context.take_instance_id();

    model::CommonObjAttr common;
    if (positioned) {
        const auto x = require_number(block, "x");
        if (!x) return std::unexpected(x.error());
        const auto y = require_number(block, "y");
        if (!y) return std::unexpected(y.error());
        common.horizontal_offset = static_cast<int32_t>(px_to_hwpunit(*x));
        common.vertical_offset = static_cast<int32_t>(px_to_hwpunit(*y));
    }
    common.description = replace_control_characters(text_member(block, "alt").value_or(""));

    const auto outline_width = require_number(block, "outlineWidth");
    if (!outline_width) return std::unexpected(outline_width.error());
    const std::string_view preset = text_member(block, "preset").value_or("");
    // A block without a preset arrives here as an empty string and fails too.
    if (preset != "rect" && preset != "roundRect" && preset != "ellipse") return fail("Unsupported shape");

    model::DrawingObjAttr drawing;
    const auto outline = text_member(block, "outline");
    drawing.line.color = outline ? colorref_from_hex(*outline) : 0;
    drawing.line.width = static_cast<int32_t>(px_to_hwpunit(*outline_width));
    // A zero width turns the line off, although its colour is still stored.
    drawing.line.attr = *outline_width > 0 ? 1 : 0;
    drawing.line.outline_style = 0;
    if (const auto fill = text_member(block, "fill"); fill && !fill->empty()) {
        drawing.fill.fill_type = model::FillType::Solid;
        drawing.fill.solid = model::SolidFill{colorref_from_hex(*fill), 0xFFFFFFFFu, -1};
    }

    uint8_t round_ratio = 0;
    if (preset == "roundRect") {
        const auto radius = require_number(block, "radius");
        if (!radius) return std::unexpected(radius.error());
        // The radius is a fraction capped at 0.5, which maps to 0 to 100: 0.25 gives 50, 0.5 and
        // above give 100. The clamp brings a negative radius to 0 before the cast.
        round_ratio = static_cast<uint8_t>(std::clamp(std::round(std::min(*radius, 0.5) * 200.0), 0.0, 255.0));
    }

    common.width = w;
    common.height = h;
    common.z_order = 0;
    common.instance_id = instance_id;
    common.treat_as_char = !positioned;
    common.flow_with_text = !positioned;
    common.allow_overlap = true;
    common.vert_rel_to = model::VertRelTo::Paper;
    common.horz_rel_to = model::HorzRelTo::Paper;
    common.text_flow = 0;
    common.vert_align = model::VertAlign::Top;
    common.horz_align = model::HorzAlign::Left;
    common.width_rel_to = model::SizeRelTo::Absolute;
    common.height_rel_to = model::SizeRelTo::Absolute;
    common.text_wrap = positioned ? model::TextWrap::BehindText : model::TextWrap::TopAndBottom;

    const bool ellipse = preset == "ellipse";
    auto& comp = drawing.component;
    // Plain and rounded rectangles share one control id; round_ratio tells them apart.
    comp.ctrl_id = model::make_ctrl_id(ellipse ? "$ell" : "$rec");
    comp.offset_x = comp.offset_y = 0;
    // Original and current size are equal, so the shape starts out unscaled.
    comp.org_width = comp.cur_width = w;
    comp.org_height = comp.cur_height = h;
    comp.rotation = 0;
    // Halves round down, as they do for the ellipse centre, so both points coincide: width 101
    // gives 50.
    comp.rotation_center_x = static_cast<int32_t>(w / 2);
    comp.rotation_center_y = static_cast<int32_t>(h / 2);
    comp.horz_flip = comp.vert_flip = false;
    comp.matrix = model::Matrix{};
    // The same id as in the common part.
    drawing.instance_id = instance_id;

    const auto sw = static_cast<int32_t>(w);
    const auto sh = static_cast<int32_t>(h);
    if (ellipse) {
        model::EllipseShape e;
        e.common = std::move(common);
        e.drawing = std::move(drawing);
        e.attr = 0;
        e.center = {static_cast<int32_t>(w / 2), static_cast<int32_t>(h / 2)};
        // The axes end at the middle of the right edge and the middle of the bottom edge. A 200 by
        // 100 box has its centre at (100, 50), axis1 at (200, 50) and axis2 at (100, 100).
        e.axis1 = {sw, static_cast<int32_t>(h / 2)};
        e.axis2 = {static_cast<int32_t>(w / 2), sh};
        // All start and end points coincide, so they mark out no partial arc.
        e.start1 = e.end1 = e.start2 = e.end2 = {sw, static_cast<int32_t>(h / 2)};
        return model::ShapeObject{std::move(e)};
    }
    model::RectangleShape r;
    r.common = std::move(common);
    r.drawing = std::move(drawing);
    r.round_ratio = round_ratio;
    // Corners run top left, top right, bottom right, bottom left; x and y pair up by index.
    r.x = {0, sw, sw, 0};
    r.y = {0, 0, sh, sh};
    return model::ShapeObject{std::move(r)};
}

}  // namespace drel::smart_export

// Drawing objects: the report items every drawing conversion records, the
// placement of floating objects, and the dispatch of drawing objects into
// native shapes (preset or free-form geometry, line, shadow, fill, text
// box) and groups; pictures, charts and OLE objects have their own
// conversions.

#include <array>
#include <algorithm>
#include <cmath>
#include <tuple>

#include "renderer/pagination/model_access.h"
#include "doc/drawing_values.h"
#include "worker/hwp_to_word/drawing/drawing.h"

namespace mirn::hwp_to_word {

namespace {

constexpr float kMinStrokeWidth = 0.375f;
constexpr float kDegreesPerRadian = 57.29578f;

bool matrix_finite(const model::Matrix& m) {
    return std::isfinite(m.a) && std::isfinite(m.b) && std::isfinite(m.c) && std::isfinite(m.d) && std::isfinite(m.e) &&
           std::isfinite(m.f);
}

// Failure comes back through `error` with nullopt as the result, so the caller tests `error`
// before it uses the id. The link for the box is recorded even when the new story has no part to
// set properties on.
std::optional<uint32_t> story_for_text_box(HwpToWordContext& ctx, const model::DrawText& box, Result<void>& error) {
    auto id = insert_word_story(ctx, doc::StoryKind::TextBox, box.paragraphs);
    if (!id) {
        error = std::unexpected(std::move(id.error()));
        return std::nullopt;
    }
    auto it = ctx.document.parts.find(*id);
    if (it != ctx.document.parts.end()) {
        doc::TextBody& body = it->second.body;
        // Margins are stored left, right, top, bottom; insets go left, top, right, bottom.
        auto emu = [](int16_t v) { return static_cast<uint32_t>(std::max<int16_t>(v, 0)) * 127u; };
        // One HWP unit is 127 EMU (7200 units against 914400 EMU to the inch), so a margin of 283
        // becomes 35941. The clamp comes first because the result is unsigned: a negative margin
        // would turn into a huge inset.
        body.inset = std::array<uint32_t, 4>{emu(box.margins[0]), emu(box.margins[2]), emu(box.margins[1]),
                                             emu(box.margins[3])};
        switch (box.vert_align) {
            case model::VertAlign::Center: body.anchor = doc::TextBodyAnchor::Center; break;
            case model::VertAlign::Bottom: body.anchor = doc::TextBodyAnchor::Bottom; break;
            default: body.anchor = doc::TextBodyAnchor::Top; break;
        }
        body.vert = (box.list_attr & 7) != 0 ? doc::TextBodyVert::Vert : doc::TextBodyVert::Horz;
    }
    record_text_box_link(ctx, box, *id);
    return *id;
}

// What shape_geometry hands to convert_native_shape. The flip flags are toggles to combine with
// the flips the placement already has, not final values, and `connector_kind` counts only when
// `connector` is set.
struct Geometry {
    doc::ShapeKind kind = doc::ShapeKind::Rectangle;
    std::optional<doc::Freeform> freeform;
    std::optional<uint32_t> corner;
    bool toggle_flip_h = false, toggle_flip_v = false;
    uint32_t connector_kind = 0;
    bool connector = false;
};

// Tries the model's shape types in turn and stops at the first match; a shape that matches none
// keeps the default rectangle. Arcs, polygons, curves and connectors with control points carry
// their outline in `freeform`, and an error from building it ends the conversion.
Result<Geometry> shape_geometry(const model::ShapeObject& shape, bool has_text_box) {
    Geometry g;
    if (const auto* line = shape.get_if<model::LineShape>()) {
        if (line->connector && !line->connector->control_points.empty()) {
            g.kind = doc::ShapeKind::Freeform;
            auto f = convert_connector_to_word(*line);
            if (!f) return std::unexpected(std::move(f.error()));
            g.freeform = std::move(*f);
        } else {
            g.kind = line->connector ? doc::ShapeKind::StraightConnector : doc::ShapeKind::Line;
            // A line is given by its box and flips, so its direction has to become toggles: from
            // (100, 0) to (0, 50) it runs leftwards and down, which sets the horizontal toggle and
            // leaves the vertical one off.
            g.toggle_flip_h = line->end.x < line->start.x;
            g.toggle_flip_v = line->end.y < line->start.y;
        }
        if (line->connector) {
            g.connector = true;
            g.connector_kind = line->connector->kind;
        }
    } else if (const auto* rect = shape.get_if<model::RectangleShape>()) {
        if (rect->round_ratio > 0) {
            g.kind = doc::ShapeKind::RoundedRectangle;
            // The ratio is a percentage written in steps of 500: 50 gives 25000, and a ratio above
            // 100 is held at 50000.
            g.corner = std::min<uint32_t>(rect->round_ratio, 100) * 500;
        } else {
            g.kind = has_text_box ? doc::ShapeKind::TextBox : doc::ShapeKind::Rectangle;
        }
    } else if (shape.get_if<model::EllipseShape>()) {
        g.kind = doc::ShapeKind::Ellipse;
    } else if (const auto* arc = shape.get_if<model::ArcShape>()) {
        g.kind = doc::ShapeKind::Freeform;
        auto f = arc_to_free_path(*arc);
        if (!f) return std::unexpected(std::move(f.error()));
        g.freeform = std::move(*f);
    } else if (const auto* polygon = shape.get_if<model::PolygonShape>()) {
        g.kind = doc::ShapeKind::Freeform;
        auto pts = scale_points_to_pt(polygon->points);
        // Closed means three or more points with the last repeating the first. Two equal points,
        // or an outline whose ends differ, go on as an open path.
        const bool closed = pts.size() >= 3 && polygon->points.front() == polygon->points.back();
        auto f = build_freeform_path(polygon->drawing.component, polygon->common, std::move(pts), closed);
        if (!f) return std::unexpected(std::move(f.error()));
        g.freeform = std::move(*f);
    } else if (const auto* curve = shape.get_if<model::CurveShape>()) {
        g.kind = doc::ShapeKind::Freeform;
        auto f = curve_to_free_path(*curve);
        if (!f) return std::unexpected(std::move(f.error()));
        g.freeform = std::move(*f);
    }
    return g;
}

bool fill_hatched(const model::FillInfo& f) { return f.solid && f.solid->pattern_type >= 1; }
bool fill_conical(const model::FillInfo& f) { return f.gradient && f.gradient->kind == 3; }
// A picture fill that can be laid in unchanged: stretched to the shape, with no brightness,
// contrast, effect or alpha. One changed value, say a brightness of 10, sends the fill through
// convert_fill_to_word instead.
bool fill_plain_picture(const model::FillInfo& f) {
    return f.image && f.image->mode == model::ImageFillMode::FitToSize && f.image->brightness == 0 &&
           f.image->contrast == 0 && f.image->effect == 0 && f.alpha == 0;
}

// Fills `s` completely (story, line, geometry, size, position, native fill) before it moves into
// `object`. The layered fill and the caption come after that, because those steps take the whole
// object by value and hand back the one to carry on with.
Result<std::optional<doc::InlineObject>> convert_native_shape(HwpToWordContext& ctx, const model::ShapeObject& shape,
                                                              doc::Float placement) {
    const model::DrawingObjAttr& d = *shape.drawing();
    const model::CommonObjAttr& common = shape.common();
    doc::obj::Shape s;

    if (d.text_box) {
        Result<void> error;
        const auto story = story_for_text_box(ctx, *d.text_box, error);
        if (!error) return std::unexpected(std::move(error.error()));
        s.story = story;
    }

    // The line attribute packs several fields: bits 0 to 5 the line type, 6 to 9 the cap, 10 to 15
    // the start arrow, 16 to 21 the end arrow. So 0x10481 reads as type 1, cap 2 (round) and an
    // arrow at both ends.
    const uint32_t attr = d.line.attr;
    const uint32_t line_type = attr & 0x3F;
    s.extra.line = shape_line_from_attr(attr);
    s.extra.arrow_start = ((attr >> 10) & 0x3F) != 0;
    s.extra.arrow_end = ((attr >> 16) & 0x3F) != 0;
    if (d.instance_id != 0) s.extra.id = d.instance_id;

    auto geometry = shape_geometry(shape, d.text_box.has_value());
    if (!geometry) return std::unexpected(std::move(geometry.error()));
    s.kind = geometry->kind;
    s.extra.corner = geometry->corner;
    // Toggling rather than setting respects both sources of a flip: a leftward line in an object
    // that is itself flipped horizontally ends up with no horizontal flip.
    if (geometry->toggle_flip_h) placement.flip_h = !placement.flip_h;
    if (geometry->toggle_flip_v) placement.flip_v = !placement.flip_v;
    if (geometry->connector) {
        const uint32_t k = geometry->connector_kind;
        // Kinds 1, 4 and 7 put an arrow at the end, 2, 5 and 8 one at both ends, and other values
        // add none. Arrows the line attribute asked for above stay, since nothing here clears
        // them.
        if (k == 2 || k == 5 || k == 8) s.extra.arrow_start = true;
        if (k == 1 || k == 2 || k == 4 || k == 5 || k == 7 || k == 8) s.extra.arrow_end = true;
    }
    const bool has_freeform = geometry->freeform.has_value();
    if (has_freeform) s.freeform = doc::Shared<doc::Freeform>(std::move(*geometry->freeform));

    // Line type 0 means no outline, so the stroke stays unset even though shape_line_from_attr
    // reports that type as solid.
    if (line_type != 0) {
        s.stroke = rgb_from_hwp(d.line.color);
        s.stroke_width = std::max(hwp_pt(d.line.width), kMinStrokeWidth);
    }
    if (d.shadow.kind != 0) s.effects.shadow = shadow_from_hwp(d.shadow);
    // Has to run before the placement moves into the shape, because it also shifts the offsets of
    // a turned object.
    std::tie(s.w, s.h) = settle_turned_frame(common, d.component, placement);
    s.float_ = std::move(placement);

    const model::FillInfo& fill = d.fill;
    const bool hatched = fill_hatched(fill), conical = fill_conical(fill), plain = fill_plain_picture(fill);
    // Hatched, conical and altered picture fills get no native fill here; convert_fill_to_word
    // below handles them on the finished object. A plain picture goes through both steps.
    if (!hatched && !conical && (!fill.image || plain)) {
        auto native = convert_pattern_fill_to_word(fill);
        if (!native) return std::unexpected(std::move(native.error()));
        s.fill = std::move(*native);
    }
    record_drawing_item(ctx.report, "shape", "native", "NATIVE_SHAPE");

    doc::InlineObject object{std::move(s)};
    if (hatched || conical || fill.image) {
        // A plain picture gets the simple image layer only on a shape without a free-form path;
        // with one, it takes the general route.
        Result<doc::InlineObject> filled = !hatched && !conical && plain && !has_freeform
                                               ? convert_image_fill_layer(ctx, std::move(object), fill.image->bin_id)
                                               : convert_fill_to_word(ctx, std::move(object), fill, d.component);
        if (!filled) return std::unexpected(std::move(filled.error()));
        object = std::move(*filled);
    }
    auto done = convert_caption_to_word(ctx, std::move(object), d.caption ? &*d.caption : nullptr);
    if (!done) return std::unexpected(std::move(done.error()));
    return std::optional<doc::InlineObject>(std::move(*done));
}

// Takes the first size that isn't 0, in the order current, own, original, and ends at one unit
// (0.01 pt). The fallback matters because flatten_group_member divides by the child extent and
// refuses a group where it is 0.
float group_child_extent(uint32_t current, uint32_t own, uint32_t original) {
    if (current != 0) return hwp_pt(current);
    if (own != 0) return hwp_pt(own);
    return hwp_pt(original == 0 ? 1 : original);
}

// Converts each member through convert_graphic_to_word, so nested groups come about by recursion.
// One member that fails makes the whole group fail, while one left out is skipped.
Result<std::optional<doc::InlineObject>> convert_group(HwpToWordContext& ctx, const model::GroupShape& group,
                                                       doc::Float placement) {
    if (group.children.size() > kGroupMemberLimit) return fail("DRAWING_CHILD_LIMIT");
    doc::obj::Group g;
    for (const model::ShapeObject& member : group.children) {
        // The depth is checked before each step down and taken back before the result is looked
        // at, so a failed member leaves ctx.depth as it was.
        if (ctx.depth >= kDrawingDepthLimit) return fail("DRAWING_DEPTH_LIMIT");
        ctx.depth += 1;
        auto converted = convert_graphic_to_word(ctx, member);
        ctx.depth -= 1;
        if (!converted) return std::unexpected(std::move(converted.error()));
        // An object left out with a report item of its own (a kind not
        // carried yet) takes no place in the group.
        if (!*converted) continue;
        doc::InlineObject& object = **converted;
        // A member's place in its group comes from its matrix, so the offsets and alignments
        // worked out for a floating object are cleared. Rotation and flips stay, because
        // place_group_member builds on them when the matrix holds no turn.
        if (doc::Float* f = object_float(object)) {
            f->x = 0;
            f->y = 0;
            f->h_align.reset();
            f->v_align.reset();
            f->wrap = doc::WrapKind::Inline;
        }
        auto child = convert_group_member(member, std::move(object));
        if (!child) return std::unexpected(std::move(child.error()));
        g.children.push_back(std::move(*child));
    }
    record_drawing_item(ctx.report, "group", "native", "NATIVE_GROUP");
    std::tie(g.w, g.h) = settle_turned_frame(group.common, group.component, placement);
    g.float_ = std::move(placement);
    g.ch_w = group_child_extent(group.component.cur_width, group.common.width, group.component.org_width);
    g.ch_h = group_child_extent(group.component.cur_height, group.common.height, group.component.org_height);
    auto done = convert_caption_to_word(ctx, doc::InlineObject{std::move(g)}, group.caption ? &*group.caption : nullptr);
    if (!done) return std::unexpected(std::move(done.error()));
    return std::optional<doc::InlineObject>(std::move(*done));
}

}  // namespace

// The number is the count of items recorded so far, whatever their prefix: a drawing recorded
// after twelve other items gets "drawing/12". Ids stay unique as long as items are only appended.
void record_item(worker::ExportReport& report, std::string_view prefix, std::string_view kind,
                 std::string_view disposition, std::string_view reason) {
    std::string id(prefix);
    id += std::to_string(report.items.size());
    report.items.push_back({std::move(id), std::string(kind), std::string(disposition), std::string(reason)});
}

// Turns the two offsets into a distance and an angle in degrees: 3 pt across and 4 pt down give a
// distance of 5 and an angle of about 53.1. An alpha of 255 becomes a transparency of 100, and 51
// becomes 20.
doc::Shadow shadow_from_hwp(const model::ShapeShadow& shadow) {
    doc::Shadow sh;
    sh.color = rgb_from_hwp(shadow.color);
    sh.transparency = static_cast<float>(shadow.alpha) * 100.0f / 255.0f;
    const float dx = hwp_pt(shadow.offset_x), dy = hwp_pt(shadow.offset_y);
    sh.distance = std::hypot(dx, dy);
    sh.angle = std::atan2(dy, dx) * kDegreesPerRadian;
    return sh;
}

void record_drawing_item(worker::ExportReport& report, std::string_view kind, std::string_view disposition,
                         std::string_view reason) {
    record_item(report, "drawing/", kind, disposition, reason);
}

// Gives a pointer into the object itself, so it must not be kept once the object is moved or
// replaced. Kinds outside the four listed give null, which callers check unless they have tested
// the kind first.
doc::Float* object_float(doc::InlineObject& object) {
    return std::visit(
        [](auto& o) -> doc::Float* {
            using T = std::decay_t<decltype(o)>;
            if constexpr (std::is_same_v<T, doc::obj::Image> || std::is_same_v<T, doc::obj::Graphic> ||
                          std::is_same_v<T, doc::obj::Shape> || std::is_same_v<T, doc::obj::Group>)
                return &o.float_;
            else
                return nullptr;
        },
        object.v);
}

// Kinds without a frame report 0 by 0. object_float, this method and set_object_size share one
// list of kinds; a kind added to only one of them would be moved without being resized, or the
// reverse.
std::pair<float, float> object_frame_size(const doc::InlineObject& object) {
    return std::visit(
        [](const auto& o) -> std::pair<float, float> {
            using T = std::decay_t<decltype(o)>;
            if constexpr (std::is_same_v<T, doc::obj::Image> || std::is_same_v<T, doc::obj::Graphic> ||
                          std::is_same_v<T, doc::obj::Shape> || std::is_same_v<T, doc::obj::Group>)
                return {o.w, o.h};
            else
                return {0.0f, 0.0f};
        },
        object.v);
}

void set_object_size(doc::InlineObject& object, float w, float h) {
    std::visit(
        [&](auto& o) {
            using T = std::decay_t<decltype(o)>;
            if constexpr (std::is_same_v<T, doc::obj::Image> || std::is_same_v<T, doc::obj::Graphic> ||
                          std::is_same_v<T, doc::obj::Shape> || std::is_same_v<T, doc::obj::Group>) {
                o.w = w;
                o.h = h;
            }
        },
        object.v);
}

// One line type drives both switches, so it sets a dash or a compound and leaves the other at its
// default: type 4 is a single dash-dot line, type 8 a solid double one.
doc::ShapeLine shape_line_from_attr(uint32_t attr) {
    doc::ShapeLine l;
    switch (attr & 0x3F) {
        case 2: l.dash = doc::PresetDash::Dash; break;
        case 3: l.dash = doc::PresetDash::Dot; break;
        case 4: l.dash = doc::PresetDash::DashDot; break;
        case 5: l.dash = doc::PresetDash::LgDashDotDot; break;
        case 6: l.dash = doc::PresetDash::LgDash; break;
        case 7: l.dash = doc::PresetDash::SysDot; break;
        default: l.dash = doc::PresetDash::Solid; break;
    }
    switch (attr & 0x3F) {
        case 8: l.compound = doc::LineCompound::Double; break;
        case 9: l.compound = doc::LineCompound::ThinThick; break;
        case 10: l.compound = doc::LineCompound::ThickThin; break;
        case 11: l.compound = doc::LineCompound::Triple; break;
        default: l.compound = doc::LineCompound::Single; break;
    }
    switch ((attr >> 6) & 0xF) {
        case 2: l.cap = doc::LineCap::Round; break;
        case 3: l.cap = doc::LineCap::Square; break;
        default: l.cap = doc::LineCap::Flat; break;
    }
    return l;
}

// Reads the object's own attributes only. convert_drawing_placement adds rotation and flips, and
// place_aligned_with_offset later settles an alignment that also has an offset.
doc::Float float_from_object_attr(const model::CommonObjAttr& a) {
    doc::Float f;
    if (a.treat_as_char) {
        f.wrap = doc::WrapKind::Inline;
    } else {
        switch (a.text_wrap) {
            case model::TextWrap::Square: f.wrap = doc::WrapKind::Square; break;
            case model::TextWrap::Tight: f.wrap = doc::WrapKind::Tight; break;
            case model::TextWrap::Through: f.wrap = doc::WrapKind::Through; break;
            case model::TextWrap::TopAndBottom: f.wrap = doc::WrapKind::TopAndBottom; break;
            case model::TextWrap::BehindText: f.wrap = doc::WrapKind::BehindText; break;
            case model::TextWrap::InFrontOfText: f.wrap = doc::WrapKind::InFrontOfText; break;
        }
    }
    switch (a.horz_rel_to) {
        case model::HorzRelTo::Paper: f.h_rel = doc::RelativeFrom::Page; break;
        case model::HorzRelTo::Page: f.h_rel = doc::RelativeFrom::Margin; break;
        case model::HorzRelTo::Column: f.h_rel = doc::RelativeFrom::Column; break;
        case model::HorzRelTo::Para: f.h_rel = doc::RelativeFrom::Paragraph; break;
    }
    switch (a.vert_rel_to) {
        case model::VertRelTo::Paper: f.v_rel = doc::RelativeFrom::Page; break;
        case model::VertRelTo::Page: f.v_rel = doc::RelativeFrom::Margin; break;
        case model::VertRelTo::Para: f.v_rel = doc::RelativeFrom::Paragraph; break;
    }
    f.x = static_cast<float>(a.horizontal_offset) / 100.0f;
    f.y = static_cast<float>(a.vertical_offset) / 100.0f;
    const auto h = static_cast<uint8_t>(a.horz_align);
    const auto v = static_cast<uint8_t>(a.vert_align);
    // The cast relies on both enums numbering 1 to 4 alike. Other values, 0 included, leave the
    // alignment unset, which is how the later steps know to place the object by its offset.
    if (h >= 1 && h <= 4) f.h_align = static_cast<doc::AnchorAlign>(h);
    if (v >= 1 && v <= 4) f.v_align = static_cast<doc::AnchorAlign>(v);
    // Outer margins left, right, top, bottom; a negative margin counts as 0.
    auto margin = [&](size_t i) { return static_cast<float>(std::max<int16_t>(static_cast<int16_t>(a.margins[i]), 0)) / 100.0f; };
    // A single distance serves left and right, so the wider margin wins: 2 pt and 5 pt give 5 on
    // both sides.
    f.dist = std::max(margin(0), margin(1));
    f.dist_top = margin(2);
    f.dist_bottom = margin(3);
    f.z = static_cast<uint32_t>(std::max<int32_t>(a.z_order, 0));
    f.disallow_overlap = !a.allow_overlap;
    f.wrap_text = static_cast<doc::WrapTextSide>(std::min<uint8_t>(a.text_flow, 3));
    f.alt.text = a.description;
    return f;
}

// Returns the size to draw and moves `f` to suit. A turned object is drawn at its unturned current
// size, while the stored offset belongs to its box, so the offset moves by half the difference to
// keep the centre: a 30 pt frame in a 50 pt box adds 10 to x.
std::pair<float, float> settle_turned_frame(const model::CommonObjAttr& a, const model::ShapeComponent& c, doc::Float& f) {
    // The object's box: its size, or its current size where that is larger
    // (a text box grown past the size it was given).
    const float w = std::max(hwp_pt(a.width), hwp_pt(c.cur_width)), h = std::max(hwp_pt(a.height), hwp_pt(c.cur_height));
    if ((c.rotation == 0 && !c.horz_flip && !c.vert_flip) || c.cur_width == 0 || c.cur_height == 0) return {w, h};
    const float cw = hwp_pt(c.cur_width), ch = hwp_pt(c.cur_height);
    if (f.wrap != doc::WrapKind::Inline) {
        if (!f.h_align) f.x += (w - cw) / 2.0f;
        if (!f.v_align) f.y += (h - ch) / 2.0f;
    }
    return {cw, ch};
}

Result<doc::Float> convert_drawing_placement(const model::CommonObjAttr& attr, const model::ShapeComponent& component) {
    if (!matrix_finite(component.matrix)) return fail("INVALID_DRAWING_TRANSFORM");
    doc::Float f = float_from_object_attr(attr);
    f.rot = static_cast<float>(component.rotation);
    f.flip_h = component.horz_flip;
    f.flip_v = component.vert_flip;
    return f;
}

// Replaces an alignment that comes with an offset by a plain position. It has to run before
// settle_turned_frame, which shifts only the axes whose alignment is gone, and so it measures with
// the object's stored size. Header and footer objects are left to place_from_furniture_area.
void place_aligned_with_offset(const HwpToWordContext& ctx, const model::CommonObjAttr& a, doc::Float& f) {
    if (a.treat_as_char || ctx.in_header_footer || ctx.paragraph_lists != 1) return;
    const doc::SectionProps& s = ctx.section_props;
    const float body_w = s.page_w - s.margin_left - s.margin_right;
    const float body_h = body_height(s);
    const uint32_t n = std::max<uint32_t>(s.columns.count, 1);
    // With a 400 pt body, two columns and 20 pt between them, a column is 190 pt wide. The count
    // is at least 1, so this can't divide by 0.
    const float column_w = (body_w - static_cast<float>(n - 1) * s.columns.space) / static_cast<float>(n);
    // The word processor has no paragraph reference across the page: a
    // paragraph's objects count from the column, and the paragraph's own
    // area lies within its indents.
    float para_left = 0, para_w = column_w;
    if (f.h_rel == doc::RelativeFrom::Paragraph && ctx.para_shape_id < ctx.hwp.doc_info.para_shapes.size()) {
        const model::ParaShape& ps = ctx.hwp.doc_info.para_shapes[ctx.para_shape_id];
        para_left = static_cast<float>(ps.margin_left) / 200.0f;
        para_w = column_w - para_left - static_cast<float>(ps.margin_right) / 200.0f;
    }
    // Start of the object from the reference's start edge: centred objects
    // move by the offset, end-aligned (and outside) ones in from the far edge,
    // inside ones by the offset from the start, as drel lays them out.
    auto resolve = [](std::optional<doc::AnchorAlign>& align, float& pos, float extent, float size, bool always) {
        // The alignment stays when the offset is 0, since it then says everything, or when the
        // reference has no extent. Otherwise, in a 400 pt extent, a 100 pt object with offset 10
        // starts at 160 when centred and at 290 when set to the end.
        if (!align || (pos == 0 && !always) || !(extent > 0)) return;
        switch (*align) {
            case doc::AnchorAlign::Center: pos += (extent - size) / 2.0f; break;
            case doc::AnchorAlign::End:
            case doc::AnchorAlign::Outside: pos = extent - size - pos; break;
            default: break;
        }
        align.reset();
    };
    float reference_w = 0;
    if (f.h_rel == doc::RelativeFrom::Page) reference_w = s.page_w;
    else if (f.h_rel == doc::RelativeFrom::Margin) reference_w = body_w;
    else if (f.h_rel == doc::RelativeFrom::Column) reference_w = column_w;
    if (f.h_rel == doc::RelativeFrom::Paragraph) {
        // The column stands in for the paragraph, so with indents even a zero offset is resolved.
        // In a 400 pt column with a 20 pt left indent, a centred 100 pt object starts at 140 in
        // the 380 pt area, and at 160 once the indent is added.
        resolve(f.h_align, f.x, para_w, hwp_pt(a.width), para_left != 0 || para_w != column_w);
        if (!f.h_align) f.x += para_left;
    } else {
        resolve(f.h_align, f.x, reference_w, hwp_pt(a.width), false);
    }
    // Set from the left, the object stands its left outer margin beside the
    // point its offset names, as drel lays it out.
    if (!f.h_align) f.x += static_cast<float>(drel::text::ir::left_set_margin(a)) / 100.0f;
    float reference_h = 0;
    if (f.v_rel == doc::RelativeFrom::Page) reference_h = s.page_h;
    else if (f.v_rel == doc::RelativeFrom::Margin) reference_h = body_h;
    resolve(f.v_align, f.y, reference_h, hwp_pt(a.height), false);
}

namespace {

// The text boxes of an object (its own, or its members') whose margins
// give up `e` EMU on the sides the object is inset on (left and right when
// `across`, top and bottom when `down`); false when one has less margin
// there than that, and the object is left as it is.
bool text_boxes_give_up(doc::WordDocument& document, const doc::InlineObject& object, uint32_t e, bool across,
                        bool down, std::vector<doc::TextBody*>& bodies) {
    // Bodies are only gathered here, not changed, so a refusal from the last member of a group
    // still leaves the earlier boxes untouched; the caller then drops the partial list.
    return std::visit(
        [&](const auto& o) -> bool {
            using T = std::decay_t<decltype(o)>;
            if constexpr (std::is_same_v<T, doc::obj::Shape>) {
                if (!o.story) return true;
                const auto it = document.parts.find(*o.story);
                if (it == document.parts.end()) return true;
                doc::TextBody& body = it->second.body;
                if (!body.inset) return !across && !down;
                const std::array<uint32_t, 4>& inset = *body.inset;  // left, top, right, bottom
                if ((across && (inset[0] < e || inset[2] < e)) || (down && (inset[1] < e || inset[3] < e))) return false;
                bodies.push_back(&body);
                return true;
            } else if constexpr (std::is_same_v<T, doc::obj::Group>) {
                for (const doc::GroupChild& c : o.children)
                    if (!text_boxes_give_up(document, *c.obj, e, across, down, bodies)) return false;
                return true;
            } else {
                return true;
            }
        },
        object.v);
}
}  // namespace

// Shrinks a wrapped object and moves it in by `d` on each side: with `d` at 1, an object 100 pt
// wide at x 10 becomes 98 wide at x 11. Rotated objects, and those the text doesn't wrap around,
// are left as they are.
void keep_wrap_off_outline(HwpToWordContext& ctx, doc::InlineObject& object) {
    doc::Float* f = object_float(object);
    if (!f || f->rot != 0.0f) return;
    if (f->wrap != doc::WrapKind::Square && f->wrap != doc::WrapKind::Tight && f->wrap != doc::WrapKind::Through &&
        f->wrap != doc::WrapKind::TopAndBottom)
        return;
    const float line = doc::widest_outline(object);
    if (!(line > 0.0f)) return;
    const float d = doc::outline_wrap_reach(line);
    const auto [w, h] = object_frame_size(object);
    // More than four times `d` means the box keeps over half its extent after losing `d` on both
    // sides. An axis that still has an alignment is skipped.
    const bool across = !f->h_align && w > 4.0f * d, down = !f->v_align && h > 4.0f * d;
    if (!across && !down) return;
    // The text keeps its place in its box: the margins lose what the box lost.
    const auto e = static_cast<uint32_t>(std::lround(d * 12700.0f));
    std::vector<doc::TextBody*> bodies;
    if (!text_boxes_give_up(ctx.document, object, e, across, down, bodies)) return;
    for (doc::TextBody* body : bodies) {
        std::array<uint32_t, 4>& inset = *body->inset;
        // The insets are unsigned; text_boxes_give_up has already found each of them to be at
        // least `e`, or this would wrap around.
        if (across) inset[0] -= e, inset[2] -= e;
        if (down) inset[1] -= e, inset[3] -= e;
    }
    if (across) f->x += d;
    if (down) f->y += d;
    set_object_size(object, across ? w - 2.0f * d : w, down ? h - 2.0f * d : h);
}

void place_from_furniture_area(const HwpToWordContext& ctx, doc::InlineObject& object) {
    if (!ctx.in_header_footer) return;
    doc::Float* f = std::visit(
        [](auto& o) -> doc::Float* {
            if constexpr (requires { o.float_; }) return &o.float_;
            return nullptr;
        },
        object.v);
    if (!f || f->wrap == doc::WrapKind::Inline) return;
    // A header or footer object placed against the paper or the page is
    // measured from its own area: across from the body's left edge (the word
    // processor's margin box), down from the area's top, which the word
    // processor can only say as a distance from the page's top. Aligned
    // objects keep their alignment.
    if (f->h_rel == doc::RelativeFrom::Page) f->h_rel = doc::RelativeFrom::Margin;
    if ((f->v_rel == doc::RelativeFrom::Page || f->v_rel == doc::RelativeFrom::Margin) && !f->v_align) {
        const doc::SectionProps& s = ctx.section_props;
        f->v_rel = doc::RelativeFrom::Page;
        // In a footer on an 842 pt page with a 60 pt bottom margin, y 5 becomes 787; in a header
        // that starts 30 pt down it becomes 35.
        f->y += ctx.in_footer ? s.page_h - s.margin_bottom : s.header;
    }
}

std::vector<doc::PointF> scale_points_to_pt(const std::vector<model::Point>& points) {
    std::vector<doc::PointF> out;
    out.reserve(points.size());
    for (const model::Point& p : points) out.push_back({hwp_pt(p.x), hwp_pt(p.y)});
    return out;
}

// Handles top-level objects and, through convert_group, group members. Pictures branch off before
// a placement is worked out, as their conversion takes none. An empty optional is not a failure:
// the object was left out, and callers skip it.
Result<std::optional<doc::InlineObject>> convert_graphic_to_word(HwpToWordContext& ctx, const model::ShapeObject& shape) {
    if (const model::Picture* picture = shape.get_if<model::Picture>()) return convert_picture_to_word(ctx, *picture);
    auto placement = convert_drawing_placement(shape.common(), shape.component());
    if (!placement) return std::unexpected(std::move(placement.error()));
    place_aligned_with_offset(ctx, shape.common(), *placement);
    if (const model::ChartShape* chart = shape.get_if<model::ChartShape>())
        return convert_chart_object_to_word(ctx, *chart, std::move(*placement));
    if (const model::OleShape* ole = shape.get_if<model::OleShape>())
        return convert_ole_object_to_word(ctx, *ole, std::move(*placement));
    // Pictures, charts and OLE objects have returned by now, so they are not counted. A group
    // counts once for itself, and its members count as they come through here.
    ctx.report.source.shapes += 1;
    if (const model::GroupShape* group = shape.get_if<model::GroupShape>())
        return convert_group(ctx, *group, std::move(*placement));
    return convert_native_shape(ctx, shape, std::move(*placement));
}

}  // namespace mirn::hwp_to_word

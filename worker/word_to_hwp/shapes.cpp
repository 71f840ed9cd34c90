/*
 * Turns Word drawing objects into HWP shape objects. convert_drawing picks the converter by the
 * kind of object and calls itself through convert_group for members; a shape with a text box
 * converts the box's story too, which may hold further drawings. A group member is first converted
 * as if it stood alone, and then the group replaces its offset and current size.
 * grown_past_outline is a step to run before the conversion: it leaves margin gains in
 * ctx.text_box_margin_gain, which convert_text_box adds and removes.
 */
#include "worker/word_to_hwp/shapes.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "docx/read/props/utilities.h"
#include "doc/drawing_values.h"
#include "worker/word_to_hwp/anchors.h"
#include "worker/word_to_hwp/graphic_frames.h"
#include "worker/word_to_hwp/lengths.h"
#include "worker/word_to_hwp/mappers.h"
#include "worker/word_to_hwp/property_checks.h"
#include "worker/word_to_hwp/smartart.h"

namespace mirn::word_to_hwp {

namespace {

// Extra properties that convert_shape does not refuse. A key added here without code that carries
// it would be lost without a report.
constexpr std::array<std::string_view, 5> kCarriedShapeExtraKeys = {"id", "arrowStart", "arrowEnd", "corner",
                                                                    "fillAlpha"};
// The same where the outline is a plain solid line, which the line
// description draws anyway.
constexpr std::array<std::string_view, 6> kCarriedWithPlainOutline = {"id",     "arrowStart", "arrowEnd",
                                                                      "corner", "fillAlpha",  "line"};

// Line description bits: style in 0-5, head arrow in 10-15, tail arrow in 16-21.
constexpr uint32_t kSolidLine = 1;
// Value 1 in the head arrow field, as kTailArrow is in the tail field. A solid line with both
// arrows is 1 + 1024 + 65536 = 66561.
constexpr uint32_t kHeadArrow = 1u << 10;
constexpr uint32_t kTailArrow = 1u << 16;

// Red goes in the lowest byte and blue in the third: red 255, green 128, blue 0 gives 0x0080FF.
uint32_t hwp_colour(const doc::Rgb& c) { return uint32_t{c.r} | uint32_t{c.g} << 8 | uint32_t{c.b} << 16; }

// Callers compute in 64 bits, so a step like 3 * H cannot overflow; the results lie within the
// shape's 32-bit size and fit again here.
model::Point pt(int64_t x, int64_t y) { return {static_cast<int32_t>(x), static_cast<int32_t>(y)}; }

// Gives each member an id from its position, so nested reports can be told apart: member 2 of "d5"
// is "d5/g2", and its first member is "d5/g2/g0".
std::string member_id(std::string_view group_id, size_t n) {
    std::string id(group_id);
    id += "/g";
    id += std::to_string(n);
    return id;
}

struct Placed {
    model::CommonObjAttr common;
    model::ShapeComponent component;
};

// The anchor and the shape component are built from the same width, height and placement, so the
// two agree on the object's size.
Result<Placed> place(WordToHwpContext& ctx, float w, float h, const doc::Float& placement, std::string_view source_id) {
    auto common = convert_drawing_anchor_to_hwp(ctx, w, h, placement, source_id);
    if (!common) return std::unexpected(std::move(common.error()));
    auto component = new_shape_component(w, h, placement);
    if (!component) return std::unexpected(std::move(component.error()));
    return Placed{std::move(*common), std::move(*component)};
}

Result<model::DrawText> convert_text_box(WordToHwpContext& ctx, const doc::obj::Shape& shape, uint32_t story_id,
                                         std::string_view source_id, uint32_t depth) {
    // The shape holds only a story id; an id without a story is an error, not an empty box.
    const auto story = ctx.word.parts.find(story_id);
    if (story == ctx.word.parts.end()) return fail("MISSING_TEXTBOX_STORY");
    const doc::TextBody& body = story->second.body;
    // Checked before the story is converted, so a box that is refused here adds none of its
    // content to the report.
    if (body.next || body.auto_fit || body.no_wrap || body.auto_color || body.vert != doc::TextBodyVert::Horz)
        return fail(record_mapping_gap(ctx.report, source_id, "text-box", "TEXTBOX_PROPERTY_MAPPING"));
    const std::array<float, 4> inset = tressel::docx::text_box_insets_pt(body);  // left, top, right, bottom
    // A story can hold drawings with text boxes of their own, so the depth grows with each box and
    // the nesting limit holds across stories.
    auto paragraphs = convert_story_to_hwp(ctx, story_id, source_id, depth + 1);
    if (!paragraphs) return std::unexpected(std::move(paragraphs.error()));
    model::DrawText box;
    box.paragraphs = std::move(*paragraphs);
    if (box.paragraphs.empty()) {  // a text box always holds a paragraph
        auto empty = empty_hwp_paragraph(ctx);
        if (!empty) return std::unexpected(std::move(empty.error()));
        box.paragraphs.push_back(std::move(*empty));
    }
    float in_order[4] = {inset[0], inset[2], inset[1], inset[3]};  // left, right, top, bottom
    // grown_past_outline made the shape larger by this much on each side. Adding the same amount
    // to the margins keeps the text where it was and its width unchanged.
    if (const auto gain = ctx.text_box_margin_gain.find(story_id); gain != ctx.text_box_margin_gain.end()) {
        in_order[0] += gain->second.first, in_order[1] += gain->second.first;
        in_order[2] += gain->second.second, in_order[3] += gain->second.second;
        // Removed once used, so converting the same story again does not add the gain twice.
        ctx.text_box_margin_gain.erase(gain);
    }
    for (size_t k = 0; k < 4; ++k) {
        // Margins are stored in 16 bits, so one that does not fit fails the conversion.
        const auto m = pt_to_hwpunit_i16(in_order[k]);
        if (!m) return std::unexpected(m.error());
        box.margins[k] = *m;
    }
    // A box 100 pt wide with side margins of 7.2 pt leaves 85.6 pt for text. Margins wider than
    // the shape give 0, not a negative width.
    const auto width = pt_to_hwpunit(std::max(shape.w - in_order[0] - in_order[1], 0.0f));
    if (!width) return std::unexpected(width.error());
    box.max_width = *width;
    switch (body.anchor) {
        case doc::TextBodyAnchor::Center: box.vert_align = model::VertAlign::Center; break;
        case doc::TextBodyAnchor::Bottom: box.vert_align = model::VertAlign::Bottom; break;
        default: box.vert_align = model::VertAlign::Top; break;
    }
    // The number of the enum value goes straight into the bits from 5 up, so reordering
    // TextBodyAnchor would change the output.
    box.list_attr = static_cast<uint32_t>(body.anchor) << 5;
    return box;
}

Result<model::ShapeObject> convert_shape(WordToHwpContext& ctx, const doc::obj::Shape& shape,
                                         std::string_view source_id, uint32_t depth) {
    // Records the gap under this shape's id before failing, unlike the plain fail() calls below,
    // which are for invalid values.
    auto refuse = [&](std::string_view reason) { return fail(record_mapping_gap(ctx.report, source_id, "shape", reason)); };
    // Comes first, so a shape refused here has neither been placed nor had its text converted.
    if (shape.freeform || shape.effects.shadow || shape.effects.glow || shape.effects.soft_edge)
        return refuse("SHAPE_GEOMETRY_EFFECT_MAPPING");
    const KeyList carried = is_plain_outline(shape.extra.line) ? KeyList(kCarriedWithPlainOutline)
                                                                : KeyList(kCarriedShapeExtraKeys);
    if (auto checked = check_shape_extra_mapped(ctx.report, shape.extra, carried, source_id); !checked)
        return std::unexpected(std::move(checked.error()));
    auto placed = place(ctx, shape.w, shape.h, shape.float_, source_id);
    if (!placed) return std::unexpected(std::move(placed.error()));

    model::DrawingObjAttr drawing;
    drawing.component = placed->component;
    // Must be read before placed->common is moved into the result further down.
    drawing.instance_id = placed->common.instance_id;
    const auto line_width = pt_to_signed_hwpunit(shape.stroke_width);
    if (!line_width) return std::unexpected(line_width.error());
    drawing.line.width = *line_width;
    // The width is set in any case, but without a stroke the style bits stay 0 and only arrow bits
    // can be added.
    if (shape.stroke) {
        drawing.line.color = hwp_colour(*shape.stroke);
        drawing.line.attr |= kSolidLine;
    }
    if (shape.extra.arrow_start) drawing.line.attr |= kHeadArrow;
    if (shape.extra.arrow_end) drawing.line.attr |= kTailArrow;

    if (shape.fill) {
        // Has to come before the std::get below, which would throw on a gradient.
        if (std::holds_alternative<doc::GradientFill>(*shape.fill)) return refuse("GRADIENT_MAPPING");
        const auto& solid = std::get<doc::SolidFill>(*shape.fill);
        const auto opacity = fill_opacity(solid.transparency, shape.extra.fill_alpha);
        if (!opacity) return std::unexpected(opacity.error());
        drawing.fill.fill_type = model::FillType::Solid;
        drawing.fill.solid = model::SolidFill{hwp_colour(solid.color), 0, -1};
        // The document model keeps the fill's transparency: 0 is opaque.
        drawing.fill.alpha = static_cast<uint8_t>(255 - *opacity);
    } else if (shape.extra.fill_alpha && *shape.extra.fill_alpha > 100'000) {
        // With no fill the alpha has nothing to act on, yet a value out of range is still reported
        // as an error.
        return fail("INVALID_FILL_ALPHA");
    }

    if (shape.story) {
        auto box = convert_text_box(ctx, shape, *shape.story, source_id, depth);
        if (!box) return std::unexpected(std::move(box.error()));
        drawing.text_box = std::move(*box);
    }

    const auto sw = pt_to_signed_hwpunit(shape.w);
    if (!sw) return std::unexpected(sw.error());
    const auto sh = pt_to_signed_hwpunit(shape.h);
    if (!sh) return std::unexpected(sh.error());
    // Held in 64 bits for the corner arithmetic below.
    const int64_t W = *sw, H = *sh;
    // Both lambdas move placed->common and drawing out, so only one of them may run, and only once
    // per shape.
    auto polygon = [&](std::vector<model::Point> points) {
        return model::ShapeObject{model::PolygonShape{std::move(placed->common), std::move(drawing), std::move(points)}};
    };
    auto rectangle = [&](uint8_t ratio) {
        model::RectangleShape r{std::move(placed->common), std::move(drawing), ratio, {}, {}};
        // Corners run clockwise from the top left: x is 0, W, W, 0 and y is 0, 0, H, H.
        r.x = {0, static_cast<int32_t>(W), static_cast<int32_t>(W), 0};
        r.y = {0, 0, static_cast<int32_t>(H), static_cast<int32_t>(H)};
        return model::ShapeObject{std::move(r)};
    };
    std::optional<model::ShapeObject> out;
    using K = doc::ShapeKind;
    switch (shape.kind) {
        case K::Rectangle:
        case K::TextBox: out = rectangle(0); break;
        case K::RoundedRectangle: out = rectangle(round_ratio_of(shape.extra.corner)); break;
        case K::Ellipse: {
            model::EllipseShape e;
            e.common = std::move(placed->common);
            e.drawing = std::move(drawing);
            // An ellipse is given by its centre and the ends of its two half axes. For W = 1000
            // and H = 600 these are (500, 300), (1000, 300) and (500, 600).
            e.center = pt(W / 2, H / 2);
            e.axis1 = pt(W, H / 2);
            e.axis2 = pt(W / 2, H);
            out = model::ShapeObject{std::move(e)};
            break;
        }
        case K::Triangle: out = polygon({pt(W / 2, 0), pt(W, H), pt(0, H)}); break;
        // The right angle is at the bottom left.
        case K::RightTriangle: out = polygon({pt(0, 0), pt(W, H), pt(0, H)}); break;
        case K::Diamond: out = polygon({pt(W / 2, 0), pt(W, H / 2), pt(W / 2, H), pt(0, H / 2)}); break;
        // The shaft fills the left half between a quarter and three quarters of the height, and
        // the head fills the right half. With H = 400 the shaft runs from 100 to 300 and the tip
        // is at 200.
        case K::Arrow:
            out = polygon({pt(0, H / 4), pt(W / 2, H / 4), pt(W / 2, 0), pt(W, H / 2), pt(W / 2, H),
                           pt(W / 2, (3 * H) / 4), pt(0, (3 * H) / 4)});
            break;
        case K::Line: {
            model::LineShape l;
            l.common = std::move(placed->common);
            l.drawing = std::move(drawing);
            l.start = pt(0, 0);
            l.end = pt(W, H);
            out = model::ShapeObject{std::move(l)};
            break;
        }
        default: return refuse("SHAPE_PRESET_MAPPING");  // only after the text box was converted
    }
    // Source and output are counted together and only here, so a shape that fails on the way
    // changes neither count.
    ++ctx.report.source.shapes;
    ++ctx.report.output.shapes;
    worker::record_native_item(ctx.report.items, source_id, "shape");
    return std::move(*out);
}

// How much a unit of a group's child coordinates is on the page, from the
// scales of the groups around it.
struct Scale {
    // The default of 1 is for an object outside any group.
    double x = 1.0, y = 1.0;
};

// Declared ahead because convert_group and convert_drawing call each other.
Result<model::ShapeObject> convert_drawing(WordToHwpContext& ctx, const doc::InlineObject& object,
                                           std::string_view source_id, uint32_t depth, Scale scale);

Result<int32_t> scaled_offset(float pt, double scale) {
    // Points become HWP units of a hundredth of a point: 36 pt at a scale of 0.5 gives 1800.
    const double v = round_half_away(static_cast<double>(pt) * scale * 100.0);
    // The range is checked before the cast, since casting an infinite or too large double to an
    // integer is undefined.
    if (!std::isfinite(v) || std::fabs(v) > static_cast<double>(kLengthLimitPt) * 100.0) return fail("INVALID_DIMENSION");
    return static_cast<int32_t>(v);
}

Result<uint32_t> scaled_size(uint32_t hwpunit, double scale) {
    // The size is already in HWP units, so there is no factor of 100 here: 7200 at a scale of 0.5
    // gives 3600.
    const double v = round_half_away(static_cast<double>(hwpunit) * scale);
    if (!std::isfinite(v) || v > static_cast<double>(kLengthLimitPt) * 100.0) return fail("INVALID_DIMENSION");
    return static_cast<uint32_t>(v);
}

// A group keeps its members in the page's units: the scale from the child
// coordinates to the group's size (and that of the groups around it) goes
// into each member's offset and current size, so the container's own
// original and current sizes are both the group's size.
Result<model::ShapeObject> convert_group(WordToHwpContext& ctx, const doc::obj::Group& group,
                                         std::string_view source_id, uint32_t depth, Scale scale) {
    // The child sizes are divisors below, so zero, negative, infinite and NaN values must all stop
    // here. Writing the test as !(x > 0) also catches NaN.
    if (group.canvas || !std::isfinite(group.ch_w) || !std::isfinite(group.ch_h) || !(group.ch_w > 0.0f) ||
        !(group.ch_h > 0.0f))
        return fail(record_mapping_gap(ctx.report, source_id, "group", "GROUP_CANVAS_MAPPING"));
    auto placed = place(ctx, group.w, group.h, group.float_, source_id);
    if (!placed) return std::unexpected(std::move(placed.error()));
    // A group 200 pt wide with 400 units of child width scales by 0.5; inside another group that
    // scales by 0.5, its members get 0.25. Width and height scale separately.
    const Scale members{scale.x * static_cast<double>(group.w) / static_cast<double>(group.ch_w),
                        scale.y * static_cast<double>(group.h) / static_cast<double>(group.ch_h)};

    model::GroupShape container;
    container.common = std::move(placed->common);
    container.component = std::move(placed->component);
    container.children.reserve(group.children.size());
    for (size_t n = 0; n < group.children.size(); ++n) {
        const doc::GroupChild& child = group.children[n];
        // One member that cannot be converted fails the whole group; no group is output with
        // members left out.
        auto member = convert_drawing(ctx, *child.obj, member_id(source_id, n), depth + 1, members);
        if (!member) return std::unexpected(std::move(member.error()));
        model::ShapeComponent& c = member->component();
        // child.x and child.y are in the group's own coordinates, so they replace the offsets that
        // converting the member alone produced.
        const auto x = scaled_offset(child.x, members.x);
        if (!x) return std::unexpected(x.error());
        const auto y = scaled_offset(child.y, members.y);
        if (!y) return std::unexpected(y.error());
        // The scale is applied to the original size, which itself stays as it is; only the current
        // size below takes the result.
        const auto w = scaled_size(c.org_width, members.x);
        if (!w) return std::unexpected(w.error());
        const auto h = scaled_size(c.org_height, members.y);
        if (!h) return std::unexpected(h.error());
        c.offset_x = *x;
        c.offset_y = *y;
        c.cur_width = *w;
        c.cur_height = *h;
        c.group_level = 1;
        // Has to follow the assignments above, so that the matrices are built from the scaled
        // offsets and sizes.
        build_render_matrices(c);
        container.children.push_back(std::move(*member));
    }
    // The group counts as one shape besides those its members have already added.
    ++ctx.report.source.shapes;
    ++ctx.report.output.shapes;
    worker::record_native_item(ctx.report.items, source_id, "group");
    return model::ShapeObject{std::move(container)};
}

Result<model::ShapeObject> convert_drawing(WordToHwpContext& ctx, const doc::InlineObject& object,
                                           std::string_view source_id, uint32_t depth, Scale scale) {
    // Taken for each object, members included, so deep nesting ends in an error and not in
    // unbounded recursion.
    if (auto step = take_conversion_step(ctx, depth, kDrawingDepthLimit); !step)
        return std::unexpected(std::move(step.error()));
    if (std::holds_alternative<doc::obj::Image>(object.v)) {
        auto picture = convert_picture_to_hwp(ctx, object, source_id);
        if (!picture) return std::unexpected(std::move(picture.error()));
        return model::ShapeObject{model::Box<model::Picture>(std::move(*picture))};
    }
    if (const auto* frame = std::get_if<doc::obj::Graphic>(&object.v)) {
        // Only diagrams go to the SmartArt converter; every other graphic kind is passed on as a
        // chart frame.
        if (frame->graphic->kind == doc::GraphicKind::Diagram)
            return convert_smartart_to_hwp(ctx, *frame->graphic, frame->w, frame->h, frame->float_, frame->alt,
                                           source_id, depth + 1);
        return convert_chart_frame_to_hwp(ctx, *frame, source_id);
    }
    if (const auto* shape = std::get_if<doc::obj::Shape>(&object.v)) return convert_shape(ctx, *shape, source_id, depth);
    // The scale goes only to groups. Other members are converted at their own size and scaled by
    // the group that holds them.
    if (const auto* group = std::get_if<doc::obj::Group>(&object.v))
        return convert_group(ctx, *group, source_id, depth, scale);
    return fail(record_mapping_gap(ctx.report, source_id, "group-child", "GROUP_CHILD_MAPPING"));
}

// The stories of the text boxes of an object (its own, or its members');
// false when one of them has no margins of its own.
bool text_box_stories(const doc::WordDocument& word, const doc::InlineObject& object, std::vector<uint32_t>& out) {
    return std::visit(
        [&](const auto& o) -> bool {
            using T = std::decay_t<decltype(o)>;
            if constexpr (std::is_same_v<T, doc::obj::Shape>) {
                if (!o.story) return true;
                const auto it = word.parts.find(*o.story);
                // A missing story is passed over here; convert_text_box reports it when the shape
                // is converted.
                if (it == word.parts.end()) return true;
                // Without an inset of its own the story stops the search, and the caller then
                // leaves the whole object as it was. The list may be half filled at that point.
                if (!it->second.body.inset) return false;
                out.push_back(*o.story);
                return true;
            } else if constexpr (std::is_same_v<T, doc::obj::Group>) {
                for (const doc::GroupChild& c : o.children)
                    if (!text_box_stories(word, *c.obj, out)) return false;
                return true;
            } else {
                return true;
            }
        },
        object.v);
}

}  // namespace

// Works on a copy and returns it, unchanged when a condition below is not met. The size grows by
// the outline's reach on both sides of an axis, and the text boxes get the same amount as margin
// gain through ctx.
doc::InlineObject grown_past_outline(WordToHwpContext& ctx, const doc::InlineObject& object) {
    doc::InlineObject grown = object;
    std::visit(
        [&](auto& o) {
            using T = std::decay_t<decltype(o)>;
            if constexpr (std::is_same_v<T, doc::obj::Image> || std::is_same_v<T, doc::obj::Shape> ||
                          std::is_same_v<T, doc::obj::Group>) {
                doc::Float& f = o.float_;
                // Rotated objects are left alone.
                if (f.rot != 0.0f) return;
                // Only the wrap kinds that make text flow around the object need the reach; for
                // others the size stays.
                if (f.wrap != doc::WrapKind::Square && f.wrap != doc::WrapKind::Tight &&
                    f.wrap != doc::WrapKind::Through && f.wrap != doc::WrapKind::TopAndBottom)
                    return;
                const float line = doc::widest_outline(object);
                // Written so that zero, negative, NaN and infinite widths all leave the object as
                // it is.
                if (!(line > 0.0f) || !std::isfinite(line)) return;
                const float d = doc::outline_wrap_reach(line);
                // The reach was taken off both sides of a box more than four
                // reaches long: what is left is more than two.
                const bool across = !f.h_align && o.w > 2.0f * d, down = !f.v_align && o.h > 2.0f * d;
                // Each axis is decided separately. One with an alignment does not grow, and
                // neither does one where the size is no more than two reaches.
                if (!across && !down) return;
                std::vector<uint32_t> stories;
                // All stories are collected before anything is written, so giving up here leaves
                // both the copy and ctx untouched.
                if (!text_box_stories(ctx.word, object, stories)) return;
                for (uint32_t story : stories) ctx.text_box_margin_gain[story] = {across ? d : 0.0f, down ? d : 0.0f};
                // Moving the start back by one reach and adding two to the size keeps the centre:
                // x = 10, w = 50 and d = 1 become x = 9 and w = 52.
                if (across) f.x -= d, o.w += 2.0f * d;
                if (down) f.y -= d, o.h += 2.0f * d;
            }
        },
        grown.v);
    return grown;
}

uint8_t round_ratio_of(const std::optional<uint32_t>& corner) {
    if (!corner) return 16;
    // The corner is in hundred-thousandths and the ratio in percent: 50000 gives 50 and 16667
    // rounds to 17.
    const float percent = static_cast<float>(*corner) / 100000.0f * 100.0f;
    // The clamp keeps a very large corner value within the range of the 8-bit result.
    return static_cast<uint8_t>(std::clamp(round_half_away(percent), 0.0, 255.0));
}

Result<uint8_t> fill_opacity(float transparency, const std::optional<uint32_t>& fill_alpha) {
    // NaN would pass both comparisons, so it needs the isfinite test.
    if (!std::isfinite(transparency) || transparency < 0.0f || transparency > 100.0f)
        return fail("INVALID_FILL_ALPHA");
    // The transparency is a percentage: 40 leaves 0.6 * 255 = 153.
    uint32_t opacity =
        static_cast<uint32_t>(std::clamp(round_half_away((1.0f - transparency / 100.0f) * 255.0f), 0.0, 255.0));
    if (fill_alpha) {
        if (*fill_alpha > 100'000) return fail("INVALID_FILL_ALPHA");
        // The extra alpha multiplies what the transparency left, in hundred-thousandths and
        // rounded down: 153 with 50000 gives 76, which convert_shape stores as 255 - 76 = 179.
        opacity = static_cast<uint32_t>(uint64_t{opacity} * *fill_alpha / 100'000);
    }
    return static_cast<uint8_t>(opacity);
}

// Takes any drawing object convert_drawing knows, not only groups. The depth comes from the
// caller, so drawings inside a text box story count towards the same limit.
Result<model::ShapeObject> convert_group_to_hwp(WordToHwpContext& ctx, const doc::InlineObject& object,
                                                std::string_view source_id, uint32_t depth) {
    return convert_drawing(ctx, object, source_id, depth, Scale{});
}

}  // namespace mirn::word_to_hwp

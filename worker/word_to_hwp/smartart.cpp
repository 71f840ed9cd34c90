/*
 * Turns a diagram into a group shape whose children are its drawn items. The entry function checks
 * the diagram's model, picks the items to draw and works out one scale. It then sends each item to
 * a builder for text, for straight-line paths, or for shapes and pictures. A builder returns the
 * finished object with its top-left corner in points, and the entry function writes that corner
 * into the component before adding the child. Report counts and gaps go into the shared context
 * along the way, while the kept parts are accounted for only after every child is built.
 */
#include "worker/word_to_hwp/smartart.h"

#include <cmath>

#include "docx/smart_art/drawing_shapes.h"
#include "docx/smart_art/sanitize.h"
#include "word/doc/paragraph.h"
#include "worker/word_to_hwp/anchors.h"
#include "worker/word_to_hwp/diagram_parts.h"
#include "worker/word_to_hwp/lengths.h"
#include "worker/word_to_hwp/mappers.h"
#include "worker/word_to_hwp/paragraphs.h"

namespace mirn::word_to_hwp {

namespace {

constexpr uint32_t kSmartArtDepthLimit = 25;

// Records the gap in the report under the diagram's id and returns the recorded result as the
// error. Plain `fail` calls in this code pass only a reason and name no source object.
std::unexpected<std::string> refuse(WordToHwpContext& ctx, std::string_view source_id, std::string_view reason) {
    return fail(record_mapping_gap(ctx.report, source_id, "diagram", reason));
}

// Red goes in the lowest byte and blue in the third: r 255, g 128, b 0 gives 0x0080FF.
uint32_t hwp_color(const doc::Rgb& c) { return uint32_t(c.r) | uint32_t(c.g) << 8 | uint32_t(c.b) << 16; }

// Source and output rise together, so a shape built here adds no difference between the two
// counts.
void count_shape(WordToHwpContext& ctx) {
    ++ctx.report.source.shapes;
    ++ctx.report.output.shapes;
}

// Points in the diagram's frame to points as shown. A 400 x 200 frame shown at 200 x 150 gives sx
// 0.5, sy 0.75 and s 0.625, so a 16 pt font becomes 10 pt. Places and sizes take sx and sy;
// lengths with no single axis, such as font sizes and line widths, take s.
struct Scale {
    float sx = 1, sy = 1, s = 1;
};

// Where a member sits in the container (points) and what it became.
struct Member {
    // Its component has no place in the group yet; the caller sets that from x and y.
    model::ShapeObject object;
    float x = 0, y = 0;
};

// A text item: one paragraph in a frameless, fill-less text box.
Result<Member> text_member(WordToHwpContext& ctx, const doc::item::Text& item, const Scale& k,
                           std::string_view diagram_id, std::string_view member_id, uint32_t depth) {
    // A drawing's text has one size, weight and face for every script: the
    // complex-script values and the hAnsi face follow the plain ones, so the
    // run reads the same whatever the style sets for them.
    doc::CharProps base;
    base.font = item.font;
    base.font_hansi = item.font;
    base.size = item.size * k.s;
    base.size_cs = base.size;
    base.color = doc::Color{item.color};
    base.bold = item.bold;
    base.bold_cs = item.bold;
    doc::Paragraph para = doc::paragraph_from_text(item.text, base);
    // The cast relies on the item's alignment values matching the numbering of doc::Justification.
    para.props.align = static_cast<doc::Justification>(item.align);
    // Spacing is set outright rather than left unset, so the paragraph itself states that nothing
    // is added around its lines.
    para.props.space_before = 0.0f;
    para.props.space_after = 0.0f;
    para.props.line_spacing = doc::LineSpacing{doc::LineSpacing::Rule::Multiple, 1.0f};

    uint64_t expected = 0;
    // The spans must cover the text in order, without gap, overlap or empty span, and may not cut
    // a character. For a 10-byte text, 0-4 then 4-10 passes, with `expected` going 0, 4, 10; 0-4
    // then 5-10 is refused at the second span.
    for (const doc::GraphicTextSpan& span : item.spans) {
        if (span.start != expected || span.end <= span.start || !doc::is_char_boundary(item.text, span.start) ||
            !doc::is_char_boundary(item.text, span.end))
            return refuse(ctx, diagram_id, "SMARTART_TEXT_SPAN_MAPPING");
        const auto formatted = doc::para_format_range(para, span.start, span.end, [&](doc::CharProps& p) {
            p.size = span.size * k.s;
            p.size_cs = p.size;
            p.color = doc::Color{span.color};
            p.bold = span.bold;
            p.bold_cs = span.bold;
            p.italic = span.italic;
            p.italic_cs = span.italic;
            p.underline = span.underline ? doc::UnderlineStyle::Single : doc::UnderlineStyle::None;
            p.strike = span.strike;
            p.font = span.font;
            p.font_hansi = span.font;
            p.position = span.baseline_shift * k.s;
            p.spacing = span.spacing * k.s;
        });
        if (!formatted) return fail("SMARTART_TEXT_SPAN_MAPPING");
        expected = span.end;
    }
    // No spans at all is valid and leaves the whole text in the base format. With spans, the last
    // must reach the end of the text, or its tail would have no format of its own.
    if (!item.spans.empty() && expected != item.text.size())
        return refuse(ctx, diagram_id, "SMARTART_TEXT_SPAN_MAPPING");

    auto paragraph = convert_paragraph_content_to_hwp(ctx, para, member_id, depth + 1);
    if (!paragraph) return std::unexpected(std::move(paragraph.error()));

    const float bw = k.sx * item.rect[2], bh = k.sy * item.rect[3];
    // A default placement serves for the member's own anchor; the group alone gets the diagram's
    // real one.
    const doc::Float placement;
    auto component = new_shape_component(bw, bh, placement);
    if (!component) return std::unexpected(std::move(component.error()));
    auto text_width = pt_to_hwpunit(bw);
    if (!text_width) return std::unexpected(std::move(text_width.error()));
    count_shape(ctx);
    auto common = convert_drawing_anchor_to_hwp(ctx, bw, bh, placement, member_id);
    if (!common) return std::unexpected(std::move(common.error()));
    auto w = pt_to_signed_hwpunit(bw);
    if (!w) return std::unexpected(std::move(w.error()));
    auto h = pt_to_signed_hwpunit(bh);
    if (!h) return std::unexpected(std::move(h.error()));

    model::RectangleShape rect;
    rect.common = std::move(*common);
    rect.drawing.component = std::move(*component);
    rect.drawing.component.ctrl_id = model::make_ctrl_id("$rec");
    rect.drawing.instance_id = rect.common.instance_id;
    rect.round_ratio = 0;
    // Corners run clockwise from the top left in the box's own coordinates, so the item's position
    // stays out of them.
    rect.x = {0, *w, *w, 0};
    rect.y = {0, 0, *h, *h};
    model::DrawText box;
    box.paragraphs.push_back(std::move(*paragraph));
    box.vert_align = model::VertAlign::Center;
    box.list_attr = 1u << 5;
    box.margins = {0, 0, 0, 0};
    // With all four margins zero, the text may use the full width of the box.
    box.max_width = *text_width;
    rect.drawing.text_box = std::move(box);
    return Member{model::ShapeObject{std::move(rect)}, k.sx * item.rect[0], k.sy * item.rect[1]};
}

// A path item of straight segments as a curve.
Result<Member> path_member(WordToHwpContext& ctx, const doc::item::Path& item, const Scale& k,
                           std::string_view diagram_id, std::string_view member_id) {
    std::vector<doc::PointF> points;
    bool closed = false;
    // Accepts one leading Move, then Lines, then at most one Close, which must come last. Curved
    // segments, a second Move or anything after the Close are refused, since the result holds
    // straight pieces of a single outline. Move, Line, Line, Close gives four points, the last
    // repeating the first.
    for (size_t i = 0; i < item.segs.size(); ++i) {
        const doc::PathSegment& seg = item.segs[i];
        if (const auto* m = std::get_if<doc::seg::Move>(&seg); m && i == 0) {
            points.push_back({k.sx * m->x, k.sy * m->y});
        } else if (const auto* l = std::get_if<doc::seg::Line>(&seg); l && i > 0 && !closed) {
            points.push_back({k.sx * l->x, k.sy * l->y});
        } else if (std::holds_alternative<doc::seg::Close>(seg) && !points.empty() && !closed) {
            points.push_back(points.front());
            closed = true;
        } else {
            return refuse(ctx, diagram_id, "SMARTART_CURVE_NATIVE_WRITER_MAPPING");
        }
    }
    // An empty path reaches this point with no points and fails here. The repeated closing point
    // counts towards the limit.
    if (points.size() < 2 || points.size() > kDiagramPathPointLimit) return fail("INVALID_DIAGRAM_PATH");
    // Seeding from the first point is harmless even if it is not finite, because the loop checks
    // that point too. A purely horizontal or vertical path gets a zero height or width.
    float min_x = points[0].first, min_y = points[0].second, max_x = min_x, max_y = min_y;
    for (const auto& [px, py] : points) {
        if (!std::isfinite(px) || !std::isfinite(py)) return fail("INVALID_DIAGRAM_PATH");
        min_x = std::min(min_x, px);
        min_y = std::min(min_y, py);
        max_x = std::max(max_x, px);
        max_y = std::max(max_y, py);
    }
    const float bw = max_x - min_x, bh = max_y - min_y;

    model::FillInfo fill;
    if (item.fill) {
        fill.fill_type = model::FillType::Solid;
        fill.solid = model::SolidFill{hwp_color(*item.fill), 0, -1};
        fill.alpha = 0;  // the fill's alpha is its transparency: opaque
    }
    if (item.fill_alpha) {
        // The item's alpha is an opacity in thousandths of a percent.
        if (*item.fill_alpha > 100'000) return fail("INVALID_FILL_ALPHA");
        // Turns opacity into transparency: 100,000 gives 0, 50,000 gives 255 - 127 = 128, and 0
        // gives 255.
        fill.alpha = static_cast<uint8_t>(255 - uint64_t{*item.fill_alpha} * 255 / 100'000);
    }
    const doc::Float placement;
    auto component = new_shape_component(bw, bh, placement);
    if (!component) return std::unexpected(std::move(component.error()));
    model::ShapeBorderLine line;
    line.color = item.stroke ? hwp_color(*item.stroke) : 0;
    // The width is converted even without a stroke, so one that cannot be converted fails the path
    // either way.
    auto line_width = pt_to_signed_hwpunit(item.stroke_width * k.s);
    if (!line_width) return std::unexpected(std::move(line_width.error()));
    line.width = *line_width;
    line.attr = item.stroke ? 1 : 0;
    // Points become relative to the corner of the bounding box, and that corner is returned as the
    // member's place. A path spanning x 30 to 50 is stored as 0 to 20 with x 30; leaving out
    // either half would shift it.
    auto hwp_points = points_to_hwpunit(points, doc::PointF{min_x, min_y});
    if (!hwp_points) return std::unexpected(std::move(hwp_points.error()));
    count_shape(ctx);
    auto common = convert_drawing_anchor_to_hwp(ctx, bw, bh, placement, member_id);
    if (!common) return std::unexpected(std::move(common.error()));

    model::CurveShape curve;
    curve.common = std::move(*common);
    curve.drawing.component = std::move(*component);
    curve.drawing.component.ctrl_id = model::make_ctrl_id("$cur");
    curve.drawing.instance_id = curve.common.instance_id;
    curve.drawing.line = line;
    curve.drawing.fill = std::move(fill);
    // One straight segment per pair of neighbouring points, so four points give three. This must
    // run before the points are moved out, as it reads their count.
    curve.segment_types.assign(hwp_points->size() - 1, 0);
    curve.points = std::move(*hwp_points);
    return Member{model::ShapeObject{std::move(curve)}, min_x, min_y};
}

// A shape or picture item through the shape mapper.
Result<Member> drawn_member(WordToHwpContext& ctx, const doc::GraphicItem& item, const Scale& k,
                            std::string_view member_id, uint32_t depth) {
    // Rebuilds the item as an ordinary drawing object at its shown size, so that the shape
    // mapper's rules and refusals apply to it too.
    doc::InlineObject object;
    doc::Quad rect{};
    if (const auto* s = std::get_if<doc::item::Shape>(&item)) {
        rect = s->rect;
        doc::obj::Shape shape;
        shape.kind = s->kind;
        shape.w = k.sx * rect[2];
        shape.h = k.sy * rect[3];
        // The fill itself is given as opaque; the item's opacity travels separately in
        // `extra.fill_alpha`.
        if (s->fill) shape.fill = doc::ShapeFill{doc::SolidFill{*s->fill, 0.0f}};
        shape.extra.fill_alpha = s->fill_alpha;
        shape.stroke = s->stroke;
        shape.stroke_width = s->stroke_width * k.s;
        object.v = std::move(shape);
    } else {
        // Text and path items are handled by the caller's other branches, so what is not a shape
        // here must be an image.
        const auto& i = std::get<doc::item::Image>(item);
        rect = i.rect;
        doc::obj::Image image;
        image.media = i.media;
        image.w = k.sx * rect[2];
        image.h = k.sy * rect[3];
        object.v = std::move(image);
    }
    auto converted = convert_group_to_hwp(ctx, object, member_id, depth + 1);
    if (!converted) return std::unexpected(std::move(converted.error()));
    return Member{std::move(*converted), k.sx * rect[0], k.sy * rect[1]};
}

}  // namespace

Result<model::ShapeObject> convert_smartart_to_hwp(WordToHwpContext& ctx, const doc::Graphic& graphic, float w,
                                                   float h, const doc::Float& placement, std::string_view alt,
                                                   std::string_view source_id, uint32_t depth) {
    if (auto step = take_conversion_step(ctx, depth, kSmartArtDepthLimit); !step)
        return std::unexpected(std::move(step.error()));
    if (!graphic.smart_art) return fail("SMARTART_NATIVE_MODEL_MISSING");
    const doc::SmartArtSpec& spec = *graphic.smart_art;
    // Sanitizing works on a copy, which is used only for comparison. If it would change anything
    // the diagram is refused, not silently altered.
    std::vector<doc::SmartArtItem> sanitized = spec.items;
    tressel::docx::sanitize_smartart_items(sanitized);
    if (sanitized != spec.items || graphic.chart || graphic.model3d)
        return refuse(ctx, source_id, "INVALID_SMARTART_MODEL");
    // A frame size of zero means none was given; the shown size stands in, which makes that axis's
    // scale 1.
    const float fw = graphic.w == 0 ? w : graphic.w;
    const float fh = graphic.h == 0 ? h : graphic.h;
    if (!std::isfinite(fw) || !std::isfinite(fh) || !(fw > 0) || !(fh > 0))
        return refuse(ctx, source_id, "INVALID_SMARTART_GEOMETRY");

    std::vector<doc::GraphicItem> drawn;
    // Shapes are laid out from the model only when there are neither drawn items nor a kept
    // source. A diagram with a source but no items is refused below.
    const bool from_spec = graphic.items.empty() && !graphic.source;
    if (from_spec) drawn = tressel::docx::render_smartart_shapes(spec, ctx.word.settings.theme_colors, fw, fh);
    // Refers to one of two lists without copying; `drawn` is declared outside the condition so
    // that it outlives the loop over the items.
    const std::vector<doc::GraphicItem>& items = from_spec ? drawn : graphic.items;
    if (items.empty() || items.size() > kSmartArtMemberLimit)
        return refuse(ctx, source_id, "SMARTART_NATIVE_ITEMS_MISSING");
    if (has_item_text_outside(spec.items, strip_whitespace(concat_shape_texts(items))))
        return refuse(ctx, source_id, "SMARTART_NATIVE_TEXT_MAPPING");

    Scale k;
    k.sx = w / fw;
    k.sy = h / fh;
    k.s = (k.sx + k.sy) / 2;
    // A NaN or infinite w or h carries through into the mean, so this one test catches it.
    if (!std::isfinite(k.s) || !(k.s > 0)) return fail("INVALID_SMARTART_GEOMETRY");

    auto common = convert_drawing_anchor_to_hwp(ctx, w, h, placement, source_id);
    if (!common) return std::unexpected(std::move(common.error()));
    auto component = new_shape_component(w, h, placement);
    if (!component) return std::unexpected(std::move(component.error()));
    model::GroupShape group;
    group.common = std::move(*common);
    group.common.description = std::string(alt);
    group.component = std::move(*component);
    group.component.ctrl_id = model::make_ctrl_id("$con");

    for (size_t n = 0; n < items.size(); ++n) {
        const std::string member_id = std::string(source_id) + "/item" + std::to_string(n);
        // Shapes and images share the last branch, which passes the whole variant `items[n]`
        // because drawn_member tells the two apart itself.
        Result<Member> member = std::visit(
            [&](const auto& item) -> Result<Member> {
                using T = std::decay_t<decltype(item)>;
                if constexpr (std::is_same_v<T, doc::item::Text>)
                    return text_member(ctx, item, k, source_id, member_id, depth);
                else if constexpr (std::is_same_v<T, doc::item::Path>)
                    return path_member(ctx, item, k, source_id, member_id);
                else
                    return drawn_member(ctx, items[n], k, member_id, depth);
            },
            items[n]);
        if (!member) return std::unexpected(std::move(member.error()));
        // `c` refers into the member's object, so all changes through it must come before the
        // object is moved into the group.
        model::ShapeComponent& c = member->object.component();
        auto x = pt_to_signed_hwpunit(member->x);
        if (!x) return std::unexpected(std::move(x.error()));
        auto y = pt_to_signed_hwpunit(member->y);
        if (!y) return std::unexpected(std::move(y.error()));
        c.offset_x = *x;
        c.offset_y = *y;
        c.group_level = 1;
        // Runs after the offsets and group level are set, so the matrices are built from the
        // component's final values.
        build_render_matrices(c);
        group.children.push_back(std::move(member->object));
    }

    // Done after the loop: a member that fails returns earlier, before any of the diagram's parts
    // are marked as carried.
    if (graphic.source) {
        if (auto kept = consume_diagram_parts(ctx, **graphic.source, source_id); !kept)
            return std::unexpected(std::move(kept.error()));
    } else if (auto rebuilt = consume_rebuilt_diagram_parts(ctx, graphic, w, h); !rebuilt) {
        return std::unexpected(std::move(rebuilt.error()));
    }
    // The container counts as a shape of its own, on top of its members.
    count_shape(ctx);
    ctx.report.items.push_back({std::string(source_id), "diagram", "native-decomposed", "SMARTART_NATIVE_EDITABLE_GROUP"});
    return model::ShapeObject{std::move(group)};
}

}  // namespace mirn::word_to_hwp

// Captions of drawing objects and pictures: a text box beside the object,
// both in a two-member group that takes the object's place on the page;
// every converted object then has its nested groups flattened.

#include <algorithm>
#include <cmath>

#include "worker/hwp_to_word/drawing/drawing.h"

namespace mirn::hwp_to_word {

namespace {

constexpr float kUnstoredCaptionLine = 14.0f;
constexpr float kPi = 3.14159265f;

// A paragraph's lines count their stored heights; one without stored lines
// counts a line of 14 points. (A smaller stored height is the caption's own:
// an empty caption line of a small face takes that little room in HWP, and
// the group, counting more, would stand taller than the line HWP gives it.)
// Lines none of which has a height were never laid out (an HWPX paragraph
// written without its line segments reads as one empty segment): they tell
// nothing, and counted as stored they made the caption's box nothing high,
// so that its text ran out of the group over what follows the object.
float caption_height(const model::Caption& caption) {
    float total = 0;
    for (const model::HwpParagraph& p : caption.paragraphs) {
        float lines = 0;
        bool stored = false;
        for (const model::LineSeg& seg : p.line_segs) {
            lines += hwp_pt(std::max<int32_t>(seg.line_height, 0));
            stored |= seg.line_height > 0;
        }
        total += stored ? lines : kUnstoredCaptionLine;
    }
    return total;
}

}  // namespace

float captioned_height(float height, const model::Caption* caption) {
    if (!caption || caption->paragraphs.empty()) return height;
    const float t = caption_height(*caption);
    switch (caption->direction) {
        case model::CaptionDirection::Top:
        case model::CaptionDirection::Bottom: return height + t + hwp_pt(std::max<int16_t>(caption->gap, 0));
        default: return std::max(height, t);
    }
}

doc::PointF rotate_point_about_center(float rot, bool flip_h, bool flip_v, doc::PointF centre, doc::PointF point) {
    float r = std::isfinite(rot) ? std::fmod(rot, 360.0f) : 0.0f;
    if (r < 0) r += 360.0f;
    const float t = r * kPi / 180.0f;
    const float c = std::cos(t), s = std::sin(t);
    const float fh = flip_h ? -1.0f : 1.0f, fv = flip_v ? -1.0f : 1.0f;
    const float dx = point.first - centre.first, dy = point.second - centre.second;
    return {c * fh * dx - s * fv * dy + centre.first, s * fh * dx + c * fv * dy + centre.second};
}

Result<doc::InlineObject> convert_caption_to_word(HwpToWordContext& ctx, doc::InlineObject object,
                                                  const model::Caption* caption) {
    if (!caption || caption->paragraphs.empty()) return flatten_group_members(ctx, std::move(object));
    const auto [w, h] = object_frame_size(object);

    auto story = insert_word_story(ctx, doc::StoryKind::TextBox, caption->paragraphs);
    if (!story) return std::unexpected(std::move(story.error()));
    if (auto it = ctx.document.parts.find(*story); it != ctx.document.parts.end()) {
        it->second.body.inset = std::array<uint32_t, 4>{0, 0, 0, 0};
        it->second.body.auto_fit = true;
    }

    const float t = caption_height(*caption);
    const float cw = caption->width != 0 ? hwp_pt(caption->width) : w;
    const float gap = hwp_pt(std::max<int16_t>(caption->gap, 0));
    float align = 0;
    if (caption->vertical_align == model::VertAlign::Center) align = std::max((h - t) / 2.0f, 0.0f);
    else if (caption->vertical_align != model::VertAlign::Top) align = std::max(h - t, 0.0f);

    // The group's height is the one a line holding it counts.
    const float gh = captioned_height(h, caption);
    float gw = 0, ox = 0, oy = 0, cx = 0, cy = 0;
    switch (caption->direction) {
        case model::CaptionDirection::Left:
            gw = w + cw + gap, ox = cw + gap, oy = 0, cx = 0, cy = align;
            break;
        case model::CaptionDirection::Right:
            gw = w + cw + gap, ox = 0, oy = 0, cx = w + gap, cy = align;
            break;
        case model::CaptionDirection::Top:
            gw = std::max(cw, w), ox = 0, oy = t + gap, cx = 0, cy = 0;
            break;
        case model::CaptionDirection::Bottom:
            gw = std::max(cw, w), ox = 0, oy = 0, cx = 0, cy = h + gap;
            break;
    }

    // The group keeps the object where it stood, rotation and flips included.
    doc::Float placement;
    if (doc::Float* f = object_float(object)) {
        placement = std::move(*f);
        *f = doc::Float{};
    }
    const doc::PointF k{(w - gw) / 2.0f, (h - gh) / 2.0f};
    const doc::PointF turned =
        rotate_point_about_center(placement.rot, placement.flip_h, placement.flip_v, {0, 0}, {k.first + ox, k.second + oy});
    placement.x += k.first - turned.first;
    placement.y += k.second - turned.second;

    record_drawing_item(ctx.report, "caption", "native", "NATIVE_CAPTION_TEXT");

    doc::obj::Shape box;
    box.kind = doc::ShapeKind::TextBox;
    box.w = cw;
    box.h = t;
    box.story = *story;
    doc::obj::Group g;
    g.float_ = std::move(placement);
    g.w = g.ch_w = gw;
    g.h = g.ch_h = gh;
    g.children.push_back(doc::GroupChild{ox, oy, std::move(object)});
    g.children.push_back(doc::GroupChild{cx, cy, doc::InlineObject{std::move(box)}});
    return flatten_group_members(ctx, doc::InlineObject{std::move(g)});
}

Result<doc::GroupChild> place_captioned_group_member(const model::ShapeObject& child, doc::InlineObject object) {
    const auto [W, H] = object_frame_size(object);
    const float cw = hwp_pt(child.common().width), ch = hwp_pt(child.common().height);
    if (!std::isfinite(W) || !std::isfinite(H) || !(W > 0) || !(H > 0) || child.common().width == 0 ||
        child.common().height == 0)
        return fail("INVALID_GROUP_CAPTION_FRAME");
    auto* group = std::get_if<doc::obj::Group>(&object.v);
    if (!group) return fail("MISSING_GROUP_CAPTION_FRAME");

    doc::obj::Group proxy;
    proxy.float_ = group->float_;
    proxy.w = proxy.ch_w = cw;
    proxy.h = proxy.ch_h = ch;
    auto placed = place_group_member(child, doc::InlineObject{std::move(proxy)});
    if (!placed) return placed;
    const auto& placed_group = std::get<doc::obj::Group>(placed->obj->v);
    const doc::PointF size{placed_group.w, placed_group.h};
    const doc::PointF k{size.first / cw, size.second / ch};
    const doc::PointF scaled{W * k.first, H * k.second};
    group->w = scaled.first;
    group->h = scaled.second;
    doc::PointF d{0, 0};
    const auto side = child.caption()->direction;
    if (side == model::CaptionDirection::Left) d = {(W - cw) * k.first, 0};
    else if (side == model::CaptionDirection::Top) d = {0, (H - ch) * k.second};
    const doc::PointF c{(size.first - scaled.first) / 2.0f, (size.second - scaled.second) / 2.0f};
    const doc::Float& pf = placed_group.float_;
    const doc::PointF r = rotate_point_about_center(pf.rot, pf.flip_h, pf.flip_v, {0, 0}, {c.first + d.first, c.second + d.second});
    group->float_ = pf;
    return doc::GroupChild{placed->x + c.first - r.first, placed->y + c.second - r.second, std::move(object)};
}

}  // namespace mirn::hwp_to_word

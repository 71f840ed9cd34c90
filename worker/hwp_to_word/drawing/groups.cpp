// Group members: each HWP member placed in its group from its rendering
// matrix (size, offset, rotation and flips; plain shapes under a transform
// that a word member cannot carry become polygons), and nested groups
// dissolved into one level, their members carried through the composed
// transform, graphics framed in text boxes.

#include <algorithm>
#include <cmath>

#include "worker/hwp_to_word/drawing/drawing.h"

namespace mirn::hwp_to_word {

namespace {

constexpr double kTransformLimit = 1000000.0;
// Depth is 0 for the outer group's direct members, so 32 levels pass and a member at depth 32
// fails.
constexpr uint32_t kFlattenDepthLimit = 31;
constexpr double kRadiansToDegrees = 57.29577951308232;
constexpr double kPi = 3.14159265358979323846;

bool within(double v) { return std::isfinite(v) && std::fabs(v) <= kTransformLimit; }

// A rotation reduced into [0, 360) in radians; not finite counts as 0.
double reduced_radians(float rot) {
    double r = std::isfinite(rot) ? std::fmod(static_cast<double>(rot), 360.0) : 0.0;
    if (r < 0) r += 360.0;
    return r * kPi / 180.0;
}

// Flips first and turns afterwards, so a flip changes the sign of a whole column. A 90 degree turn
// gives a 0, b 1, c -1, d 0, which takes the point (1, 0) to (0, 1).
Affine linear_part(float rot, bool flip_h, bool flip_v) {
    const double t = reduced_radians(rot);
    const double c = std::cos(t), s = std::sin(t);
    const double fh = flip_h ? -1.0 : 1.0, fv = flip_v ? -1.0 : 1.0;
    return {c * fh, s * fh, -s * fv, c * fv, 0, 0};
}

doc::PointF apply(const Affine& m, double x, double y) {
    return {static_cast<float>(m.a * x + m.c * y + m.e), static_cast<float>(m.b * x + m.d * y + m.f)};
}

bool is_identity(const Affine& m) { return m == Affine{}; }

// The member's paths as a polygon shape under `to` (each point given in the
// member's own frame), shifted to its bounds; the offset is the minimum.
template <class Map>
Result<doc::GroupChild> polygon_member(doc::obj::Shape shape, std::vector<doc::FreePath> paths, Map&& to) {
    // Starting from infinities makes one test enough below: without points the bounds stay
    // infinite and the member fails as empty.
    float min_x = INFINITY, min_y = INFINITY, max_x = -INFINITY, max_y = -INFINITY;
    for (doc::FreePath& path : paths)
        for (doc::PointF& p : path.pts) {
            p = to(p);
            min_x = std::min(min_x, p.first);
            min_y = std::min(min_y, p.second);
            max_x = std::max(max_x, p.first);
            max_y = std::max(max_y, p.second);
        }
    if (!std::isfinite(min_x) || !std::isfinite(min_y) || !std::isfinite(max_x) || !std::isfinite(max_y))
        return fail("EMPTY_GROUP_GEOMETRY");
    for (doc::FreePath& path : paths)
        for (doc::PointF& p : path.pts) p = {p.first - min_x, p.second - min_y};
    // A level line has no height, so both sides are held at 0.001 pt or more;
    // transform_group_member refuses a path space of 0.
    const float w = std::max(max_x - min_x, 0.001f), h = std::max(max_y - min_y, 0.001f);
    doc::Freeform f;
    if (shape.freeform) {
        f.alpha = (*shape.freeform)->alpha;
        f.ink = (*shape.freeform)->ink;
        f.order = (*shape.freeform)->order;
    } else {
        f.alpha = 1.0f;
    }
    f.w = w;
    f.h = h;
    f.paths = std::move(paths);
    shape.kind = doc::ShapeKind::Freeform;
    shape.w = w;
    shape.h = h;
    shape.freeform = doc::Shared<doc::Freeform>(std::move(f));
    // The points already hold the turn and the flips, so leaving these set would apply them twice.
    shape.float_.rot = 0;
    shape.float_.flip_h = false;
    shape.float_.flip_v = false;
    return doc::GroupChild{min_x, min_y, doc::InlineObject{std::move(shape)}};
}

// Has to list the same kinds as object_float, because callers dereference its result after this
// test alone.
bool frame_kind(const doc::InlineObject& o) {
    return std::holds_alternative<doc::obj::Image>(o.v) || std::holds_alternative<doc::obj::Graphic>(o.v) ||
           std::holds_alternative<doc::obj::Shape>(o.v) || std::holds_alternative<doc::obj::Group>(o.v);
}

// A graphic a drawing group cannot hold, framed in a text box of its size.
Result<doc::InlineObject> frame_graphic(HwpToWordContext& ctx, doc::obj::Graphic graphic) {
    const float fw = graphic.w, fh = graphic.h;
    // The frame takes over the graphic's placement, turn and flips included, and the graphic gets
    // a blank one; otherwise both would be moved and turned.
    doc::Float placement = std::move(graphic.float_);
    graphic.float_ = doc::Float{};
    doc::Paragraph p = doc::new_paragraph();
    if (!doc::para_insert_object(p, 0, doc::InlineObject{std::move(graphic)}, doc::CharProps{}))
        return fail("NATIVE_GRAPHIC_TEXTBOX_INSERT_FAILED");
    auto id = insert_word_story(ctx, doc::StoryKind::TextBox, {});
    if (!id) return std::unexpected(std::move(id.error()));
    auto it = ctx.document.parts.find(*id);
    if (it == ctx.document.parts.end()) return fail("MISSING_RESERVED_PART");
    it->second.blocks = {doc::make_block(std::move(p))};
    it->second.body.inset = std::array<uint32_t, 4>{0, 0, 0, 0};
    it->second.body.auto_fit = false;
    it->second.body.no_wrap = true;
    doc::obj::Shape frame;
    frame.kind = doc::ShapeKind::TextBox;
    frame.w = fw;
    frame.h = fh;
    frame.story = *id;
    frame.float_ = std::move(placement);
    record_drawing_item(ctx.report, "groupGraphic", "native-decomposed", "NATIVE_GRAPHIC_TEXTBOX_FRAME");
    return doc::InlineObject{std::move(frame)};
}

}  // namespace

// `l * r` applies `r` first and then `l`, so the outermost transform stands on the left.
Affine operator*(const Affine& l, const Affine& r) {
    return {l.a * r.a + l.c * r.b, l.b * r.a + l.d * r.b, l.a * r.c + l.c * r.d,
            l.b * r.c + l.d * r.d, l.a * r.e + l.c * r.f + l.e, l.b * r.e + l.d * r.f + l.f};
}

// Turns the box about its own centre and then puts it at (x, y). For a 40 by 20 box at (10, 20)
// turned 90 degrees, e is 40 and f is 10: the centre (20, 10) lands on (30, 30), where it would be
// without the turn.
Affine member_placement_matrix(float x, float y, float w, float h, const doc::Float& placement) {
    Affine m = linear_part(placement.rot, placement.flip_h, placement.flip_v);
    double hw = static_cast<double>(w) / 2.0, hh = static_cast<double>(h) / 2.0;
    if (!std::isfinite(hw)) hw = 0;
    if (!std::isfinite(hh)) hh = 0;
    m.e = x + hw - (m.a * hw + m.c * hh);
    m.f = y + hh - (m.b * hw + m.d * hh);
    return m;
}

Affine rotation_transform_about_center(float rot, bool flip_h, bool flip_v, double cx, double cy) {
    Affine m = linear_part(rot, flip_h, flip_v);
    if (!std::isfinite(cx)) cx = 0;
    if (!std::isfinite(cy)) cy = 0;
    m.e = cx - (m.a * cx + m.c * cy);
    m.f = cy - (m.b * cx + m.d * cy);
    return m;
}

Result<void> check_group_matrix(const Affine& m) {
    for (double v : {m.a, m.b, m.c, m.d, m.e, m.f})
        if (!within(v)) return fail("INVALID_GROUP_TRANSFORM");
    return {};
}

// Carries a member through the outer transform `p`. An identity returns it untouched; otherwise
// `m` maps the member's own frame to the outer one, and its size, turn and position are read back
// from `m`.
Result<doc::GroupChild> transform_group_member(doc::GroupChild member, const Affine& p) {
    if (auto r = check_group_matrix(p); !r) return std::unexpected(std::move(r.error()));
    if (is_identity(p)) return member;
    doc::InlineObject& object = *member.obj;
    if (!frame_kind(object)) return fail("UNSUPPORTED_GROUP_MEMBER");
    const auto [w, h] = object_frame_size(object);
    doc::Float& placement = *object_float(object);
    const Affine r = rotation_transform_about_center(placement.rot, placement.flip_h, placement.flip_v,
                                                     static_cast<double>(w) / 2.0, static_cast<double>(h) / 2.0);
    const Affine m = p * Affine{1, 0, 0, 1, member.x, member.y} * r;
    if (auto ok = check_group_matrix(m); !ok) return std::unexpected(std::move(ok.error()));
    const double len1 = std::hypot(m.a, m.b), len2 = std::hypot(m.c, m.d);
    if (len1 < 1e-9 || len2 < 1e-9) return fail("INVALID_GROUP_TRANSFORM");

    // The columns of `m` are the member's axes after the transform; if they are no longer at right
    // angles, no size and rotation can describe it. A member turned 45 degrees in a group
    // stretched to twice its width ends up here, and only a shape without text can go on as a
    // polygon.
    if (std::fabs(m.a * m.c + m.b * m.d) > len1 * len2 * 0.00001) {
        auto* shape = std::get_if<doc::obj::Shape>(&object.v);
        if (!shape || shape->story) return fail("GROUP_SHEAR_UNSUPPORTED");
        std::vector<doc::FreePath> paths;
        float space_w = w, space_h = h;
        if (shape->freeform) {
            paths = (*shape->freeform)->paths;
            space_w = (*shape->freeform)->w;
            space_h = (*shape->freeform)->h;
        } else if (shape->kind == doc::ShapeKind::Rectangle) {
            paths.push_back({{{0, 0}, {w, 0}, {w, h}, {0, h}}, true});
        } else if (shape->kind == doc::ShapeKind::Line) {
            paths.push_back({{{0, 0}, {w, h}}, false});
        } else {
            return fail("GROUP_SHEAR_UNSUPPORTED");
        }
        if (!(space_w > 0) || !(space_h > 0)) return fail("EMPTY_GROUP_GEOMETRY");
        // Path points are in the free-form's own space: with a space 10 wide and a shape 40 wide,
        // a point at 5 goes to 20 before `m` is applied.
        const float sw = space_w, sh = space_h, fw = w, fh = h;
        return polygon_member(std::move(*shape), std::move(paths), [&](doc::PointF q) {
            return apply(m, static_cast<double>(q.first * fw / sw), static_cast<double>(q.second * fh / sh));
        });
    }

    const float nw = static_cast<float>(w * len1), nh = static_cast<float>(h * len2);
    const doc::PointF centre = apply(m, static_cast<double>(w) / 2.0, static_cast<double>(h) / 2.0);
    // A mirrored matrix has a negative determinant and is written as a vertical flip. A horizontal
    // flip needs no flag of its own: a of -1 and d of 1 come out as half a turn plus a vertical
    // flip, which is the same picture.
    placement.rot = static_cast<float>(std::atan2(m.b, m.a) * kRadiansToDegrees);
    placement.flip_h = false;
    placement.flip_v = m.b * m.c > m.a * m.d;
    set_object_size(object, nw, nh);
    member.x = centre.first - nw / 2.0f;
    member.y = centre.second - nh / 2.0f;
    return member;
}

// Walks nested groups depth first and appends their leaves to `out`, which keeps the drawing
// order. A dissolved group takes no place itself, so the member limit counts leaves from all
// levels together.
Result<void> flatten_group_member(HwpToWordContext& ctx, doc::GroupChild member, const Affine& p, bool hidden,
                                  uint32_t depth, std::vector<doc::GroupChild>& out) {
    if (depth > kFlattenDepthLimit) return fail("DRAWING_DEPTH_LIMIT");
    if (auto* group = std::get_if<doc::obj::Group>(&member.obj->v)) {
        if (group->canvas) return fail("NESTED_DRAWING_CANVAS_UNSUPPORTED");
        for (float v : {group->w, group->h, group->ch_w, group->ch_h})
            if (!std::isfinite(v) || !(v > 0)) return fail("INVALID_GROUP_TRANSFORM");
        // Read from the right, a child is scaled from the group's child space to its frame (200
        // over 100 doubles it), then placed and turned with the group, then carried through the
        // outer transform.
        const Affine g = member_placement_matrix(member.x, member.y, group->w, group->h, group->float_);
        const Affine s{static_cast<double>(group->w) / group->ch_w, 0, 0, static_cast<double>(group->h) / group->ch_h, 0, 0};
        const Affine m = p * g * s;
        if (auto r = check_group_matrix(m); !r) return r;
        const bool inner_hidden = hidden || group->float_.hidden;
        std::vector<doc::GroupChild> children = std::move(group->children);
        for (doc::GroupChild& child : children)
            if (auto r = flatten_group_member(ctx, std::move(child), m, inner_hidden, depth + 1, out); !r) return r;
        record_drawing_item(ctx.report, "group", "native-decomposed", "NATIVE_GROUP_MEMBERS_FLATTENED");
        return {};
    }
    if (out.size() >= kGroupMemberLimit) return fail("DRAWING_CHILD_LIMIT");
    auto placed = transform_group_member(std::move(member), p);
    if (!placed) return std::unexpected(std::move(placed.error()));
    doc::InlineObject& object = *placed->obj;
    // Hiding has to be settled before the graphic is framed, because frame_graphic passes this
    // placement on to the frame.
    if (doc::Float* f = object_float(object)) f->hidden = f->hidden || hidden;
    if (auto* graphic = std::get_if<doc::obj::Graphic>(&object.v); graphic && graphic->graphic->kind != doc::GraphicKind::Ink) {
        auto framed = frame_graphic(ctx, std::move(*graphic));
        if (!framed) return std::unexpected(std::move(framed.error()));
        object = std::move(*framed);
    }
    if (!std::holds_alternative<doc::obj::Image>(object.v) && !std::holds_alternative<doc::obj::Graphic>(object.v) &&
        !std::holds_alternative<doc::obj::Shape>(object.v))
        return fail("UNSUPPORTED_GROUP_MEMBER");
    out.push_back(std::move(*placed));
    return {};
}

// Objects other than groups come back unchanged. The outer group keeps its own size, child extent
// and placement; its direct members start from the identity, so only members of nested groups are
// recomputed.
Result<doc::InlineObject> flatten_group_members(HwpToWordContext& ctx, doc::InlineObject object) {
    auto* group = std::get_if<doc::obj::Group>(&object.v);
    if (!group) return object;
    std::vector<doc::GroupChild> members = std::move(group->children);
    std::vector<doc::GroupChild> out;
    out.reserve(members.size());
    for (doc::GroupChild& m : members)
        if (auto r = flatten_group_member(ctx, std::move(m), Affine{}, false, 0, out); !r)
            return std::unexpected(std::move(r.error()));
    group->children = std::move(out);
    return object;
}

// A caption without paragraphs is treated as no caption.
Result<doc::GroupChild> convert_group_member(const model::ShapeObject& child, doc::InlineObject object) {
    const model::Caption* caption = child.caption();
    if (caption && !caption->paragraphs.empty()) return place_captioned_group_member(child, std::move(object));
    return place_group_member(child, std::move(object));
}

Result<doc::GroupChild> place_group_member(const model::ShapeObject& child, doc::InlineObject object) {
    const model::ShapeComponent& sc = child.component();
    const model::CommonObjAttr& common = child.common();
    // The stored matrix: x' = a·x + b·y + c, y' = d·x + e·y + f.
    const double tx = sc.matrix.c, ty = sc.matrix.f;
    float x = 0, y = 0;
    // With a raw matrix present, a translation of 0 is a real position. Without one, 0 counts as
    // not set and the component's offset is used.
    if (!sc.raw_matrix.empty()) {
        x = static_cast<float>(tx) / 100.0f;
        y = static_cast<float>(ty) / 100.0f;
    } else {
        x = tx != 0 ? static_cast<float>(tx) / 100.0f : hwp_pt(sc.offset_x);
        y = ty != 0 ? static_cast<float>(ty) / 100.0f : hwp_pt(sc.offset_y);
    }
    // The matrix is stored by rows and the names here go by columns, as in Affine, so the stored b
    // becomes `c` and the stored d becomes `b`.
    const float a = static_cast<float>(sc.matrix.a), c = static_cast<float>(sc.matrix.b);
    const float b = static_cast<float>(sc.matrix.d), d = static_cast<float>(sc.matrix.e);
    for (float v : {a, d, c, b, x, y})
        if (!std::isfinite(v) || std::fabs(v) > 1000000.0f) return fail("INVALID_GROUP_TRANSFORM");
    auto base = [](uint32_t original, uint32_t own) { return hwp_pt(original != 0 ? original : own != 0 ? own : 1); };
    const float w0 = base(sc.org_width, common.width), h0 = base(sc.org_height, common.height);
    const bool framed = frame_kind(object);

    if (std::fabs(c) < 0.000001f && std::fabs(b) < 0.000001f) {
        if (framed) {
            set_object_size(object, std::fabs(a) * w0, std::fabs(d) * h0);
            doc::Float& f = *object_float(object);
            if (a < 0) f.flip_h = !f.flip_h;
            if (d < 0) f.flip_v = !f.flip_v;
        }
        // A negative scale mirrors the box to the other side of its origin: with a at -1, a width
        // of 40 and x at 100, the left edge is at 60.
        return doc::GroupChild{x + std::min(0.0f, a * w0), y + std::min(0.0f, d * h0), std::move(object)};
    }

    const model::ShapeKind k = child.kind();
    const bool plain_kind = k == model::ShapeKind::Line || k == model::ShapeKind::Rectangle ||
                            k == model::ShapeKind::Arc || k == model::ShapeKind::Polygon || k == model::ShapeKind::Curve;
    auto* shape = std::get_if<doc::obj::Shape>(&object.v);
    // Plain shapes without text become polygons under every turn, not just a shear. Rounded
    // rectangles, ellipses, shapes with text and pictures go on below, where a shear is refused.
    if (plain_kind && shape && !shape->story && shape->kind != doc::ShapeKind::RoundedRectangle) {
        std::vector<doc::FreePath> paths;
        if (shape->freeform) {
            paths = (*shape->freeform)->paths;
        } else if (shape->kind == doc::ShapeKind::Line || shape->kind == doc::ShapeKind::StraightConnector ||
                   shape->kind == doc::ShapeKind::ElbowConnector || shape->kind == doc::ShapeKind::CurvedConnector) {
            // The stored end points already give the line's direction, so the flips it was given
            // earlier are not needed; polygon_member clears them.
            if (const auto* line = child.get_if<model::LineShape>())
                paths.push_back({{{hwp_pt(line->start.x), hwp_pt(line->start.y)}, {hwp_pt(line->end.x), hwp_pt(line->end.y)}}, false});
            else
                paths.push_back({{{0, 0}, {w0, h0}}, false});
        } else {
            paths.push_back({{{0, 0}, {w0, 0}, {w0, h0}, {0, h0}}, true});
        }
        return polygon_member(std::move(*shape), std::move(paths), [&](doc::PointF p) {
            return doc::PointF{a * p.first + c * p.second + x, b * p.first + d * p.second + y};
        });
    }

    const float len1 = std::hypot(a, b), len2 = std::hypot(c, d);
    if (len1 < 0.000001f || len2 < 0.000001f) return fail("INVALID_GROUP_TRANSFORM");
    if (std::fabs(a * c + b * d) > len1 * len2 * 0.00001f) return fail("GROUP_SHEAR_UNSUPPORTED");
    const float sw = len1 * w0, sh = len2 * h0;
    // The centre is the one point a turn about it leaves in place, so the unturned box is laid
    // around it. With a 90 degree matrix, a 40 by 20 member and x, y at 30, 10, the centre is (20,
    // 30) and the box starts at (0, 20).
    const float cx = x + a * w0 / 2.0f + c * h0 / 2.0f, cy = y + b * w0 / 2.0f + d * h0 / 2.0f;
    if (framed) {
        set_object_size(object, sw, sh);
        doc::Float& f = *object_float(object);
        f.rot = std::atan2(b, a) * 57.29578f;
        f.flip_h = false;
        f.flip_v = a * d < c * b;
    }
    return doc::GroupChild{cx - sw / 2.0f, cy - sh / 2.0f, std::move(object)};
}

}  // namespace mirn::hwp_to_word

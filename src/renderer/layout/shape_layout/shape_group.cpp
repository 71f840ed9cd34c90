// Groups: members that only move and scale are laid out in their own box;
// members that rotate or skew are pushed through their full matrix.
//
// The member matrix maps the member's frame to the group frame:
// x' = a·x + b·y + c, y' = d·x + e·y + f (HWPUNIT).
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

#include "renderer/layout/shape_layout/shape_internal.h"

namespace drel::shape {

namespace {

struct Pt {
    double x = 0.0, y = 0.0;
};

// The members of a group, those of its inner groups included.
uint32_t members_at_all_depths(const model::GroupShape& group) {
    uint32_t n = 0;
    for (const model::ShapeObject& member : group.children) {
        ++n;
        if (const auto* inner = member.get_if<model::GroupShape>()) n += members_at_all_depths(*inner);
    }
    return n;
}

Pt apply(const model::Matrix& m, double x, double y) { return Pt{m.a * x + m.b * y + m.c, m.d * x + m.e * y + m.f}; }

// A group-frame point in px, from the group box origin.
Pt to_px(const LayoutEngine& engine, double gx, double gy, const Pt& p) {
    return Pt{gx + group_frame_px(engine, p.x), gy + group_frame_px(engine, p.y)};
}

void transformed_path(ShapeContext& ctx, RenderNode& group_node, const model::DrawingObjAttr& drawing,
                      const std::vector<Pt>& points, std::vector<layout::PathCommand> cmds) {
    ResolvedShapeStyle st = resolve_shape_style(drawing);
    layout::PathNode path;
    path.style = st.style;
    path.gradient = std::move(st.gradient);
    path.commands = std::move(cmds);
    BoundingBox box;
    if (!points.empty()) {
        double x0 = points[0].x, y0 = points[0].y, x1 = x0, y1 = y0;
        for (const Pt& p : points) {
            x0 = std::min(x0, p.x);
            y0 = std::min(y0, p.y);
            x1 = std::max(x1, p.x);
            y1 = std::max(y1, p.y);
        }
        box = BoundingBox{x0, y0, std::max(x1 - x0, 0.0), std::max(y1 - y0, 0.0)};
    }
    group_node.children.push_back(ctx.tree.make_node(std::move(path), box));
}

// How far from a whole HWPUNIT a group-frame value may lie and still be it.
constexpr double kWholeUnitTolerance = 0.05;

}  // namespace

double group_frame_px(const LayoutEngine& engine, double hwpunit) {
    int32_t v = 0;
    if (std::isnan(hwpunit)) v = 0;
    else if (hwpunit >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        v = std::numeric_limits<int32_t>::max();
    else if (hwpunit <= static_cast<double>(std::numeric_limits<int32_t>::min()))
        v = std::numeric_limits<int32_t>::min();
    else {
        // Toward zero, except that a value a hair below or above a whole
        // unit is that unit: member matrices are stored with a few digits
        // (single precision in packages), and 8928 × 0.7302867 must still
        // give 6520 where the exact scale 6520 / 8928 does.
        const double nearest = std::round(hwpunit);
        v = std::abs(hwpunit - nearest) <= kWholeUnitTolerance ? static_cast<int32_t>(nearest)
                                                               : static_cast<int32_t>(hwpunit);
    }
    return v * engine.dpi / 7200.0;
}

void detail::layout_group(ShapeContext& ctx, RenderNode& parent, const model::GroupShape& group,
                          const BoundingBox& box, const ShapeSource& source) {
    RenderNode node = ctx.tree.make_node(layout::GroupNode{source_location(ctx, source)}, box);
    const TextBoxContinuations none;
    // A member's matrix carries one scale and rotation pair for every group
    // level above it and maps its frame to the outermost group's frame, also
    // inside a group that is itself a member: members are placed from the
    // outermost group's origin, not from the box of the group they are in.
    const auto [gx, gy] = ctx.outer_group_origin.value_or(std::pair{box.x, box.y});
    const auto outer = std::exchange(ctx.outer_group_origin, std::nullopt);
    // Members are numbered on from the group's own number (0 for the
    // outermost group), an inner group's members right after it.
    uint32_t next = source.group_member;
    for (const model::ShapeObject& member : group.children) {
        ShapeSource member_source = source;
        member_source.group_member = ++next;
        if (const auto* inner = member.get_if<model::GroupShape>()) next += members_at_all_depths(*inner);
        const model::ShapeComponent& c = member.component();
        const model::Matrix& m = c.matrix;
        if (member.get_if<model::GroupShape>()) ctx.outer_group_origin = std::pair{gx, gy};
        if (std::abs(m.b) > 1e-6 || std::abs(m.d) > 1e-6) {
            layout_transformed_shape(ctx, node, member, gx, gy, member_source);
        } else {
            const BoundingBox member_box{gx + group_frame_px(ctx.engine, m.c), gy + group_frame_px(ctx.engine, m.f),
                                         group_frame_px(ctx.engine, c.org_width * std::abs(m.a)),
                                         group_frame_px(ctx.engine, c.org_height * std::abs(m.e))};
            layout_shape_object(ctx, node, member, member_box, member_source, none);
        }
        ctx.outer_group_origin.reset();
    }
    ctx.outer_group_origin = outer;
    parent.children.push_back(std::move(node));
}

void layout_transformed_shape(ShapeContext& ctx, RenderNode& group_node, const model::ShapeObject& member,
                              double gx, double gy, const ShapeSource& source) {
    const model::ShapeComponent& c = member.component();
    const model::Matrix& m = c.matrix;
    const double ow = c.org_width, oh = c.org_height;
    auto point = [&](double x, double y) { return to_px(ctx.engine, gx, gy, apply(m, x, y)); };
    const TextBoxContinuations none;

    auto path_through = [&](const model::DrawingObjAttr& drawing, const std::vector<Pt>& pts, bool close) {
        std::vector<layout::PathCommand> cmds;
        cmds.reserve(pts.size() + 1);
        for (size_t i = 0; i < pts.size(); ++i) {
            if (i == 0) cmds.push_back(layout::MoveTo{pts[i].x, pts[i].y});
            else cmds.push_back(layout::LineTo{pts[i].x, pts[i].y});
        }
        if (close) cmds.push_back(layout::ClosePath{});
        transformed_path(ctx, group_node, drawing, pts, std::move(cmds));
    };

    if (const auto* line = member.get_if<model::LineShape>()) {
        path_through(line->drawing, {point(line->start.x, line->start.y), point(line->end.x, line->end.y)}, false);
        return;
    }
    if (const auto* rect = member.get_if<model::RectangleShape>(); rect && !rect->drawing.text_box) {
        path_through(rect->drawing, {point(0, 0), point(ow, 0), point(ow, oh), point(0, oh)}, true);
        return;
    }
    if (const auto* poly = member.get_if<model::PolygonShape>()) {
        std::vector<Pt> pts;
        pts.reserve(poly->points.size());
        for (const auto& p : poly->points) pts.push_back(point(p.x, p.y));
        const bool close = poly->points.size() > 2 && poly->points.front() == poly->points.back();
        path_through(poly->drawing, pts, close);
        return;
    }
    if (const auto* curve = member.get_if<model::CurveShape>()) {
        std::vector<Pt> pts;
        std::vector<layout::PathCommand> cmds;
        const auto& src = curve->points;
        if (!src.empty()) {
            const Pt first = point(src[0].x, src[0].y);
            pts.push_back(first);
            cmds.push_back(layout::MoveTo{first.x, first.y});
            // The matrix is affine, so the pieces' control points map as
            // their ends do.
            for (const model::CurvePiece& piece : model::curve_pieces(*curve)) {
                const Pt e = point(piece.x, piece.y);
                if (piece.bent) {
                    const Pt a = point(piece.c1x, piece.c1y), b = point(piece.c2x, piece.c2y);
                    pts.insert(pts.end(), {a, b, e});
                    cmds.push_back(layout::CurveTo{a.x, a.y, b.x, b.y, e.x, e.y});
                } else {
                    pts.push_back(e);
                    cmds.push_back(layout::LineTo{e.x, e.y});
                }
            }
            if (model::curve_is_closed(*curve)) cmds.push_back(layout::ClosePath{});
        }
        transformed_path(ctx, group_node, curve->drawing, pts, std::move(cmds));
        return;
    }
    if (member.get_if<model::RectangleShape>()) {
        // A rotated text box: its own box, centred on its transformed centre.
        const double w = ctx.engine.px(static_cast<double>(std::max(c.cur_width, c.org_width)));
        const double h = ctx.engine.px(static_cast<double>(std::max(c.cur_height, c.org_height)));
        const Pt centre = point(ow / 2, oh / 2);
        layout_shape_object(ctx, group_node, member, BoundingBox{centre.x - w / 2, centre.y - h / 2, w, h}, source,
                            none);
        return;
    }
    const Pt p0 = point(0, 0), p1 = point(ow, oh);
    const BoundingBox box{std::min(p0.x, p1.x), std::min(p0.y, p1.y), std::abs(p1.x - p0.x), std::abs(p1.y - p0.y)};
    layout_shape_object(ctx, group_node, member, box, source, none);
}

}  // namespace drel::shape

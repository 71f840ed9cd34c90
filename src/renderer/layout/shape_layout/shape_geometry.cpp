// The geometry of lines, connectors, rectangles, ellipses, arcs, polygons and
// curves inside the box their caller placed, and the dispatch to groups,
// pictures, charts and OLE objects.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "renderer/layout/shape_layout/shape_internal.h"

namespace drel::shape {

namespace {

using layout::PathCommand;

struct Pt {
    double x = 0.0, y = 0.0;
};

// Maps points of the object's own frame (HWPUNIT) into its box.
struct FrameMap {
    double x0, y0, sx, sy, k;

    FrameMap(const LayoutEngine& engine, const model::ShapeComponent& c, const BoundingBox& box)
        : x0(box.x), y0(box.y), k(engine.dpi / 7200.0) {
        const double ow = engine.px(static_cast<double>(c.org_width));
        const double oh = engine.px(static_cast<double>(c.org_height));
        sx = c.org_width != 0 ? box.width / ow : 1.0;
        sy = c.org_height != 0 ? box.height / oh : 1.0;
    }
    Pt operator()(double u, double v) const { return Pt{x0 + sx * u * k, y0 + sy * v * k}; }
    Pt operator()(const model::Point& p) const { return (*this)(p.x, p.y); }
};

// The box of a rotated or flipped object: its current size centred in the
// given box, when that size is known.
BoundingBox settle_box(const LayoutEngine& engine, const model::ShapeComponent& c, const BoundingBox& box) {
    if (c.rotation == 0 && !c.horz_flip && !c.vert_flip) return box;
    const double cw = engine.px(static_cast<double>(c.cur_width));
    const double ch = engine.px(static_cast<double>(c.cur_height));
    if (!(cw > 0 && ch > 0)) return box;
    return BoundingBox{box.x + box.width / 2 - cw / 2, box.y + box.height / 2 - ch / 2, cw, ch};
}

struct DepthGuard {
    ShapeContext& ctx;
    explicit DepthGuard(ShapeContext& c) : ctx(c) { ++ctx.depth; }
    ~DepthGuard() { --ctx.depth; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;
};

layout::ShapeStyle path_style_of_line(const layout::LineStyle& l) {
    layout::ShapeStyle s;
    s.stroke_color = l.color;
    s.stroke_width = l.width;
    s.dash = l.dash;
    s.opacity = 1.0;
    return s;
}

std::vector<PathCommand> connector_path(const model::LineShape& line, const FrameMap& map) {
    const model::Connector& conn = *line.connector;
    const Pt s = map(line.start), e = map(line.end);
    std::vector<PathCommand> cmds;
    cmds.push_back(layout::MoveTo{s.x, s.y});
    if (conn.kind >= 6 && conn.kind <= 8) {
        std::vector<Pt> q;
        for (const auto& cp : conn.control_points)
            if (cp.kind == 2) q.push_back(map(cp.x, cp.y));
        const size_t n = q.size();
        // A curve through one control point q, from `from` to the end.
        auto one_point_curve = [&](const Pt& from, const Pt& c) {
            cmds.push_back(layout::CurveTo{(from.x + 2 * c.x) / 3, (from.y + 2 * c.y) / 3, (2 * c.x + e.x) / 3,
                                           (2 * c.y + e.y) / 3, e.x, e.y});
        };
        if (n == 0) {
            cmds.push_back(layout::LineTo{e.x, e.y});
        } else if (n == 1) {
            one_point_curve(s, q[0]);
        } else {
            // Pairs of control points, each curve ending midway to the next point.
            size_t i = 0;
            Pt current = s;
            for (; i + 2 < n; i += 2) {
                const Pt m{(q[i + 1].x + q[i + 2].x) / 2, (q[i + 1].y + q[i + 2].y) / 2};
                cmds.push_back(layout::CurveTo{q[i].x, q[i].y, q[i + 1].x, q[i + 1].y, m.x, m.y});
                current = m;
            }
            if (i + 2 == n) {
                cmds.push_back(layout::CurveTo{q[i].x, q[i].y, q[i + 1].x, q[i + 1].y, e.x, e.y});
            } else {
                // An odd count leaves one control point: it bends the last curve to the end.
                one_point_curve(current, q[i]);
            }
        }
    } else {
        for (const auto& cp : conn.control_points) {
            const Pt p = map(cp.x, cp.y);
            cmds.push_back(layout::LineTo{p.x, p.y});
        }
        cmds.push_back(layout::LineTo{e.x, e.y});
    }
    return cmds;
}

void layout_line(ShapeContext& ctx, RenderNode& parent, const model::LineShape& line, const BoundingBox& box,
                 const ShapeSource& source) {
    const FrameMap map(ctx.engine, line.drawing.component, box);
    const layout::LineStyle style = resolve_line_style(line.drawing);
    const auto src = detail::source_location(ctx, source);
    const auto transform = detail::shape_transform(line.drawing.component);
    if (line.connector && !line.connector->control_points.empty()) {
        layout::PathNode path;
        path.style = path_style_of_line(style);
        path.source = src;
        path.transform = transform;
        path.commands = connector_path(line, map);
        parent.children.push_back(ctx.tree.make_node(std::move(path), box));
        return;
    }
    layout::LineNode node;
    node.style = style;
    if (line.connector) {
        constexpr uint8_t kArrow = 1, kSize = 4;
        switch (line.connector->kind) {
            case 1:
            case 4:
            case 7:
                node.style.end_arrow = kArrow;
                node.style.end_arrow_size = kSize;
                break;
            case 2:
            case 5:
            case 8:
                node.style.start_arrow = node.style.end_arrow = kArrow;
                node.style.start_arrow_size = node.style.end_arrow_size = kSize;
                break;
            default: break;
        }
    }
    node.source = src;
    node.transform = transform;
    const Pt a = map(line.start), b = map(line.end);
    node.x1 = a.x;
    node.y1 = a.y;
    node.x2 = b.x;
    node.y2 = b.y;
    parent.children.push_back(ctx.tree.make_node(std::move(node), box));
}

std::vector<PathCommand> arc_path(const model::ArcShape& arc, const FrameMap& map, const BoundingBox& box) {
    const Pt c = map(arc.center), a1 = map(arc.axis1), a2 = map(arc.axis2);
    const Pt d1{a1.x - c.x, a1.y - c.y}, d2{a2.x - c.x, a2.y - c.y};
    const double r1 = std::hypot(d1.x, d1.y), r2 = std::hypot(d2.x, d2.y);
    double rx, ry;
    if (!(r1 > 0.1) || !(r2 > 0.1)) {
        rx = box.width / 2;
        ry = box.height / 2;
    } else {
        const double t1 = std::abs(std::atan2(d1.y, d1.x)), t2 = std::abs(std::atan2(d2.y, d2.x));
        constexpr double kHalfPi = std::numbers::pi / 2;
        if (t2 < 0.3 && std::abs(t1 - kHalfPi) < 0.3) {
            rx = r2;
            ry = r1;
        } else if (t1 < 0.3 && std::abs(t2 - kHalfPi) < 0.3) {
            rx = r1;
            ry = r2;
        } else {
            rx = std::max(r1, r2);
            ry = std::min(r1, r2);
        }
    }
    double delta = std::atan2(d1.y, d1.x) - std::atan2(d2.y, d2.x);
    if (delta < 0) delta += 2 * std::numbers::pi;
    std::vector<PathCommand> cmds;
    cmds.push_back(layout::MoveTo{a1.x, a1.y});
    cmds.push_back(layout::ArcTo{rx, ry, 0.0, delta > std::numbers::pi, false, a2.x, a2.y});
    if (arc.arc_type == 2) {
        cmds.push_back(layout::ClosePath{});
    } else if (arc.arc_type == 1) {
        cmds.push_back(layout::LineTo{c.x, c.y});
        cmds.push_back(layout::ClosePath{});
    }
    return cmds;
}

std::vector<PathCommand> polygon_path(const std::vector<model::Point>& points, const FrameMap& map) {
    std::vector<PathCommand> cmds;
    cmds.reserve(points.size() + 1);
    for (size_t i = 0; i < points.size(); ++i) {
        const Pt p = map(points[i]);
        if (i == 0) cmds.push_back(layout::MoveTo{p.x, p.y});
        else cmds.push_back(layout::LineTo{p.x, p.y});
    }
    if (points.size() > 2 && points.front() == points.back()) cmds.push_back(layout::ClosePath{});
    return cmds;
}

std::vector<PathCommand> curve_path(const model::CurveShape& curve, const FrameMap& map) {
    std::vector<PathCommand> cmds;
    if (curve.points.empty()) return cmds;
    const Pt first = map(curve.points[0]);
    cmds.push_back(layout::MoveTo{first.x, first.y});
    for (const model::CurvePiece& piece : model::curve_pieces(curve)) {
        const Pt e = map(piece.x, piece.y);
        if (piece.bent) {
            const Pt a = map(piece.c1x, piece.c1y), b = map(piece.c2x, piece.c2y);
            cmds.push_back(layout::CurveTo{a.x, a.y, b.x, b.y, e.x, e.y});
        } else {
            cmds.push_back(layout::LineTo{e.x, e.y});
        }
    }
    if (model::curve_is_closed(curve)) cmds.push_back(layout::ClosePath{});
    return cmds;
}

RenderNode path_node(ShapeContext& ctx, const model::DrawingObjAttr& drawing, std::vector<PathCommand> cmds,
                     const BoundingBox& box, const ShapeSource& source) {
    ResolvedShapeStyle st = resolve_shape_style(drawing);
    layout::PathNode path;
    path.style = st.style;
    path.gradient = std::move(st.gradient);
    path.source = detail::source_location(ctx, source);
    path.transform = detail::shape_transform(drawing.component);
    path.commands = std::move(cmds);
    return ctx.tree.make_node(std::move(path), box);
}

}  // namespace

void layout_shape_object(ShapeContext& ctx, RenderNode& parent, const model::ShapeObject& shape,
                         const BoundingBox& given, const ShapeSource& source,
                         const TextBoxContinuations& continuations) {
    if (ctx.depth >= kMaxShapeNesting) return;
    DepthGuard guard(ctx);
    const TextBoxContinuations none;
    const model::ShapeComponent& comp = shape.component();
    const BoundingBox box = settle_box(ctx.engine, comp, given);
    const bool inline_object = shape.common().treat_as_char;

    if (const auto* line = shape.get_if<model::LineShape>()) {
        layout_line(ctx, parent, *line, box, source);
    } else if (const auto* rect = shape.get_if<model::RectangleShape>()) {
        ResolvedShapeStyle st = resolve_shape_style(rect->drawing);
        layout::RectangleNode r;
        r.style = st.style;
        r.gradient = std::move(st.gradient);
        r.source = detail::source_location(ctx, source);
        r.transform = detail::shape_transform(comp);
        r.corner_radius = std::min(box.width, box.height) * rect->round_ratio / 100.0 * 0.5;
        RenderNode node = ctx.tree.make_node(std::move(r), box);
        layout_image_fill(ctx.engine, ctx.tree, node, rect->drawing, box, ctx.bin_data);
        layout_text_box_content(ctx, node, shape, box, source, continuations, inline_object);
        parent.children.push_back(std::move(node));
    } else if (const auto* ellipse = shape.get_if<model::EllipseShape>()) {
        ResolvedShapeStyle st = resolve_shape_style(ellipse->drawing);
        layout::EllipseNode e;
        e.style = st.style;
        e.gradient = std::move(st.gradient);
        e.source = detail::source_location(ctx, source);
        e.transform = detail::shape_transform(comp);
        RenderNode node = ctx.tree.make_node(std::move(e), box);
        layout_image_fill(ctx.engine, ctx.tree, node, ellipse->drawing, box, ctx.bin_data);
        layout_text_box_content(ctx, node, shape, box, source, none, inline_object);
        parent.children.push_back(std::move(node));
    } else if (const auto* arc = shape.get_if<model::ArcShape>()) {
        const FrameMap map(ctx.engine, comp, box);
        parent.children.push_back(path_node(ctx, arc->drawing, arc_path(*arc, map, box), box, source));
    } else if (const auto* poly = shape.get_if<model::PolygonShape>()) {
        const FrameMap map(ctx.engine, comp, box);
        RenderNode node = path_node(ctx, poly->drawing, polygon_path(poly->points, map), box, source);
        layout_image_fill(ctx.engine, ctx.tree, node, poly->drawing, box, ctx.bin_data);
        layout_text_box_content(ctx, node, shape, given, source, none, inline_object);
        parent.children.push_back(std::move(node));
    } else if (const auto* curve = shape.get_if<model::CurveShape>()) {
        const FrameMap map(ctx.engine, comp, box);
        RenderNode node = path_node(ctx, curve->drawing, curve_path(*curve, map), box, source);
        layout_image_fill(ctx.engine, ctx.tree, node, curve->drawing, box, ctx.bin_data);
        layout_text_box_content(ctx, node, shape, given, source, none, inline_object);
        parent.children.push_back(std::move(node));
    } else if (const auto* group = shape.get_if<model::GroupShape>()) {
        detail::layout_group(ctx, parent, *group, given, source);
    } else if (const auto* picture = shape.get_if<model::Picture>()) {
        detail::layout_picture_object(ctx, parent, *picture, box);
    } else if (const auto* chart = shape.get_if<model::ChartShape>()) {
        detail::layout_chart_object(ctx, parent, *chart, box, source);
    } else if (const auto* ole = shape.get_if<model::OleShape>()) {
        detail::layout_ole_object(ctx, parent, *ole, box);
    }
}

}  // namespace drel::shape

// Prints where drel's page layout puts each drawing object, one JSON object
// a line: first a line per page with its size, then a line per drawing
// (line, rectangle, ellipse, path, picture or group; "object" numbers the
// outermost ones in page order) and, for a group, a line per member that is
// not itself a group ("member": true, with its group's number); a drawing of
// a header, footer or master page says so in "story". Boxes are in
// points from the page's top left corner, as `drel export-pdf` draws them,
// without the stroke and before the rotation; "stroke" is the stroke width
// in points, "rotation" the clockwise turn about the box centre in degrees;
// a path also gives the box of what it draws, turned, as "drawn".
//
//   drawing_boxes FILE
//
//   {"page":1,"width":595.28,"height":841.89}
//   {"page":1,"object":0,"kind":"Image","x":85.04,"y":99.2,"w":126,"h":75.6,"stroke":0,"rotation":0,"section":0,"para":0,"control":2}

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "document_core/document_loading.h"
#include "document_core/page_tree.h"
#include "renderer/layout/render_tree.h"

namespace {

namespace layout = drel::layout;
using Kind = layout::RenderNodeKind;

// The layout works in pixels at 96 per inch.
constexpr double kPointsPerPixel = 0.75;

const layout::SourceLocation* source_of(const layout::RenderNode& node) {
    return std::visit(
        [](const auto& p) -> const layout::SourceLocation* {
            if constexpr (requires { p.source; }) {
                if constexpr (std::is_same_v<std::decay_t<decltype(p.source)>, layout::SourceLocation>) return &p.source;
            }
            return nullptr;
        },
        node.payload);
}

bool is_drawing(Kind k) {
    return k == Kind::Line || k == Kind::Rectangle || k == Kind::Ellipse || k == Kind::Path || k == Kind::Image ||
           k == Kind::Group;
}

double stroke_of(const layout::RenderNode& node) {
    if (const auto* line = node.as<layout::LineNode>()) return line->style.width;
    const layout::ShapeStyle* style = nullptr;
    if (const auto* r = node.as<layout::RectangleNode>()) style = &r->style;
    if (const auto* e = node.as<layout::EllipseNode>()) style = &e->style;
    if (const auto* p = node.as<layout::PathNode>()) style = &p->style;
    return style && style->stroke_color ? style->stroke_width : 0.0;
}

// The clockwise rotation about the box centre, in degrees.
double rotation_of(const layout::RenderNode& node) {
    return std::visit(
        [](const auto& p) -> double {
            if constexpr (requires { p.transform.rotation; }) return p.transform.rotation;
            return 0.0;
        },
        node.payload);
}

// The box of what a path draws (its curves and arcs sampled), turned and
// mirrored about the node's box centre as the page draws it, in pixels.
struct Bounds {
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    void add(double x, double y) {
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    }
};

void add_arc(std::vector<std::pair<double, double>>& pts, double px, double py, const layout::ArcTo& a) {
    double rx = std::fabs(a.rx), ry = std::fabs(a.ry);
    if (rx == 0 || ry == 0) {
        pts.push_back({a.x, a.y});
        return;
    }
    const double phi = a.x_axis_rotation * M_PI / 180.0, c = std::cos(phi), s = std::sin(phi);
    const double dx = (px - a.x) / 2, dy = (py - a.y) / 2;
    const double x1 = c * dx + s * dy, y1 = -s * dx + c * dy;
    const double scale = x1 * x1 / (rx * rx) + y1 * y1 / (ry * ry);
    if (scale > 1) rx *= std::sqrt(scale), ry *= std::sqrt(scale);
    const double num = rx * rx * ry * ry - rx * rx * y1 * y1 - ry * ry * x1 * x1;
    const double den = rx * rx * y1 * y1 + ry * ry * x1 * x1;
    double k = den > 0 ? std::sqrt(std::max(num / den, 0.0)) : 0.0;
    if (a.large_arc == a.sweep) k = -k;
    const double cx1 = k * rx * y1 / ry, cy1 = -k * ry * x1 / rx;
    const double cx = c * cx1 - s * cy1 + (px + a.x) / 2, cy = s * cx1 + c * cy1 + (py + a.y) / 2;
    const double t0 = std::atan2((y1 - cy1) / ry, (x1 - cx1) / rx);
    double dt = std::atan2((-y1 - cy1) / ry, (-x1 - cx1) / rx) - t0;
    if (a.sweep && dt < 0) dt += 2 * M_PI;
    if (!a.sweep && dt > 0) dt -= 2 * M_PI;
    for (int i = 1; i <= 64; ++i) {
        const double t = t0 + dt * i / 64;
        pts.push_back({cx + c * rx * std::cos(t) - s * ry * std::sin(t), cy + s * rx * std::cos(t) + c * ry * std::sin(t)});
    }
}

std::optional<layout::BoundingBox> drawn_box(const layout::PathNode& path, const layout::BoundingBox& box) {
    std::vector<std::pair<double, double>> pts;
    double px = 0, py = 0, sx = 0, sy = 0;
    for (const layout::PathCommand& cmd : path.commands) {
        if (const auto* m = std::get_if<layout::MoveTo>(&cmd)) {
            pts.push_back({m->x, m->y});
            px = sx = m->x, py = sy = m->y;
        } else if (const auto* l = std::get_if<layout::LineTo>(&cmd)) {
            pts.push_back({l->x, l->y});
            px = l->x, py = l->y;
        } else if (const auto* c = std::get_if<layout::CurveTo>(&cmd)) {
            for (int i = 1; i <= 32; ++i) {
                const double t = i / 32.0, u = 1 - t;
                pts.push_back({u * u * u * px + 3 * u * u * t * c->x1 + 3 * u * t * t * c->x2 + t * t * t * c->x,
                               u * u * u * py + 3 * u * u * t * c->y1 + 3 * u * t * t * c->y2 + t * t * t * c->y});
            }
            px = c->x, py = c->y;
        } else if (const auto* a = std::get_if<layout::ArcTo>(&cmd)) {
            add_arc(pts, px, py, *a);
            px = a->x, py = a->y;
        } else {
            px = sx, py = sy;
        }
    }
    if (pts.empty()) return std::nullopt;
    const double cx = box.x + box.width / 2, cy = box.y + box.height / 2;
    const double turn = path.transform.rotation * M_PI / 180.0, c = std::cos(turn), s = std::sin(turn);
    Bounds b;
    for (auto [x, y] : pts) {
        // Turned clockwise (y down) about the centre, then mirrored.
        const double dx = x - cx, dy = y - cy;
        x = cx + c * dx - s * dy;
        y = cy + s * dx + c * dy;
        if (path.transform.flip_v) y = 2 * cy - y;
        if (path.transform.flip_h) x = 2 * cx - x;
        b.add(x, y);
    }
    if (!std::isfinite(b.x0) || !std::isfinite(b.y0) || !std::isfinite(b.x1) || !std::isfinite(b.y1)) return std::nullopt;
    return layout::BoundingBox{b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0};
}

std::string drawn_field(const layout::RenderNode& node) {
    const auto* path = node.as<layout::PathNode>();
    if (!path) return {};
    const auto d = drawn_box(*path, node.bbox);
    if (!d) return {};
    char buf[160];
    std::snprintf(buf, sizeof buf, ",\"drawn\":[%.3f,%.3f,%.3f,%.3f]", d->x * kPointsPerPixel, d->y * kPointsPerPixel,
                  d->width * kPointsPerPixel, d->height * kPointsPerPixel);
    return buf;
}

std::string index_field(const char* name, const std::optional<uint64_t>& v) {
    return v ? ",\"" + std::string(name) + "\":" + std::to_string(*v) : std::string();
}

const char* story_name(Kind k) {
    switch (k) {
        case Kind::Header: return "header";
        case Kind::Footer: return "footer";
        case Kind::MasterPage: return "master";
        default: return nullptr;
    }
}

void print_box(const layout::RenderNode& node, uint32_t page, uint32_t object, bool member,
               const layout::SourceLocation* src, const char* story) {
    const std::string story_field = story ? "\"story\":\"" + std::string(story) + "\"," : std::string();
    std::printf("{\"page\":%u,\"object\":%u,%s%s\"kind\":\"%s\",\"x\":%.3f,\"y\":%.3f,\"w\":%.3f,\"h\":%.3f,"
                "\"stroke\":%.3f,\"rotation\":%.3f%s%s%s%s}\n",
                page, object, member ? "\"member\":true," : "", story_field.c_str(),
                std::string(layout::render_node_kind_name(node.kind())).c_str(), node.bbox.x * kPointsPerPixel,
                node.bbox.y * kPointsPerPixel, node.bbox.width * kPointsPerPixel, node.bbox.height * kPointsPerPixel,
                stroke_of(node) * kPointsPerPixel, rotation_of(node), src ? index_field("section", src->section_index).c_str() : "",
                src ? index_field("para", src->para_index).c_str() : "",
                src ? index_field("control", src->control_index).c_str() : "", drawn_field(node).c_str());
}

void print_members(const layout::RenderNode& group, uint32_t page, uint32_t object, const char* story, int depth) {
    if (depth > 64) return;
    for (const layout::RenderNode& child : group.children) {
        if (!child.visible) continue;
        if (child.is(Kind::Group)) print_members(child, page, object, story, depth + 1);
        else if (is_drawing(child.kind())) print_box(child, page, object, true, source_of(child), story);
        else print_members(child, page, object, story, depth + 1);
    }
}

void walk(const layout::RenderNode& node, uint32_t page, uint32_t& objects, const char* story, int depth) {
    if (depth > 200 || !node.visible) return;
    if (const char* s = story_name(node.kind())) story = s;
    if (is_drawing(node.kind())) {
        const layout::SourceLocation* src = source_of(node);
        // Drawn by the page itself (the footnote separator): not an object.
        if (src == nullptr || !src->control_index) return;
        const uint32_t object = objects++;
        print_box(node, page, object, false, src, story);
        if (node.is(Kind::Group)) print_members(node, page, object, story, 0);
        return;
    }
    for (const layout::RenderNode& child : node.children) walk(child, page, objects, story, depth + 1);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: drawing_boxes FILE\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    auto bytes = std::make_shared<const std::vector<uint8_t>>(std::istreambuf_iterator<char>(in),
                                                              std::istreambuf_iterator<char>());
    auto core = drel::core::load_document(bytes);
    if (!core) {
        std::fprintf(stderr, "drawing_boxes: %s\n", drel::core::to_string(core.error()).c_str());
        return 1;
    }
    uint32_t pages = 0, objects = 0;
    for (const auto& r : core->pagination) pages += static_cast<uint32_t>(r.pages.size());
    for (uint32_t i = 0; i < pages; ++i) {
        auto tree = drel::core::build_page_tree(*core, i, true);
        if (!tree) {
            std::fprintf(stderr, "drawing_boxes: page %u: %s\n", i + 1, drel::core::to_string(tree.error()).c_str());
            return 1;
        }
        std::printf("{\"page\":%u,\"width\":%.3f,\"height\":%.3f}\n", i + 1, tree->root.bbox.width * kPointsPerPixel,
                    tree->root.bbox.height * kPointsPerPixel);
        walk(tree->root, i + 1, objects, nullptr, 0);
    }
    return 0;
}

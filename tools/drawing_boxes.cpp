// Prints where drel's page layout puts each drawing object, one JSON object
// a line: first a line per page with its size, then a line per drawing
// (line, rectangle, ellipse, path, picture or group; "object" numbers the
// outermost ones in page order) and, for a group, a line per member that is
// not itself a group ("member": true, with its group's number). Boxes are in
// points from the page's top left corner, as `drel export-pdf` draws them,
// without the stroke; "stroke" is the stroke width in points.
//
//   drawing_boxes FILE
//
//   {"page":1,"width":595.28,"height":841.89}
//   {"page":1,"object":0,"kind":"Image","x":85.04,"y":99.2,"w":126,"h":75.6,"stroke":0,"section":0,"para":0,"control":2}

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

std::string index_field(const char* name, const std::optional<uint64_t>& v) {
    return v ? ",\"" + std::string(name) + "\":" + std::to_string(*v) : std::string();
}

void print_box(const layout::RenderNode& node, uint32_t page, uint32_t object, bool member,
               const layout::SourceLocation* src) {
    std::printf("{\"page\":%u,\"object\":%u,%s\"kind\":\"%s\",\"x\":%.3f,\"y\":%.3f,\"w\":%.3f,\"h\":%.3f,"
                "\"stroke\":%.3f%s%s%s}\n",
                page, object, member ? "\"member\":true," : "",
                std::string(layout::render_node_kind_name(node.kind())).c_str(), node.bbox.x * kPointsPerPixel,
                node.bbox.y * kPointsPerPixel, node.bbox.width * kPointsPerPixel, node.bbox.height * kPointsPerPixel,
                stroke_of(node) * kPointsPerPixel, src ? index_field("section", src->section_index).c_str() : "",
                src ? index_field("para", src->para_index).c_str() : "",
                src ? index_field("control", src->control_index).c_str() : "");
}

void print_members(const layout::RenderNode& group, uint32_t page, uint32_t object, int depth) {
    if (depth > 64) return;
    for (const layout::RenderNode& child : group.children) {
        if (!child.visible) continue;
        if (child.is(Kind::Group)) print_members(child, page, object, depth + 1);
        else if (is_drawing(child.kind())) print_box(child, page, object, true, source_of(child));
        else print_members(child, page, object, depth + 1);
    }
}

void walk(const layout::RenderNode& node, uint32_t page, uint32_t& objects, int depth) {
    if (depth > 200 || !node.visible) return;
    if (is_drawing(node.kind())) {
        const layout::SourceLocation* src = source_of(node);
        // Drawn by the page itself (the footnote separator): not an object.
        if (src == nullptr || !src->control_index) return;
        const uint32_t object = objects++;
        print_box(node, page, object, false, src);
        if (node.is(Kind::Group)) print_members(node, page, object, 0);
        return;
    }
    for (const layout::RenderNode& child : node.children) walk(child, page, objects, depth + 1);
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
        walk(tree->root, i + 1, objects, 0);
    }
    return 0;
}

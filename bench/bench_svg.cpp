// SVG writer throughput on ordinary text pages.
//   bench_svg [PAGES]
// Builds a text page (40 lines of five runs, Hangul and Latin) and writes it
// PAGES times (default 2000) with one writer per page, as the page export
// does. Prints pages per second and the size of one page.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "renderer/layout/render_tree.h"
#include "renderer/svg/svg_renderer.h"

namespace {

drel::layout::RenderTree text_page() {
    using namespace drel::layout;
    RenderTree tree = make_page_tree(793.7, 1122.5, 0);
    RenderNode body = tree.make_node(BodyNode{BoundingBox{56, 75, 680, 970}}, {56, 75, 680, 970});
    for (int line = 0; line < 40; ++line) {
        TextLineNode tl;
        tl.section_index = 0;
        tl.para_index = static_cast<uint64_t>(line / 4);
        const double y = 75 + line * 24;
        RenderNode l = tree.make_node(tl, {56, y, 680, 24});
        for (int run = 0; run < 5; ++run) {
            TextRunNode r;
            r.text = run % 2 ? "The quick brown fox " : "가나다라 마바사아 자차";
            r.style.font_family = run % 2 ? "Arial" : "함초롬바탕";
            r.style.font_size = 13.3;
            r.baseline = 16;
            l.children.push_back(tree.make_node(r, {56 + run * 136.0, y, 136, 24}));
        }
        body.children.push_back(std::move(l));
    }
    tree.root.children.push_back(std::move(body));
    return tree;
}

}  // namespace

int main(int argc, char** argv) {
    const int pages = argc > 1 ? std::atoi(argv[1]) : 2000;
    const auto tree = text_page();
    size_t bytes = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < pages; ++i) {
        drel::render::SvgRenderer r = drel::render::create_svg_renderer();
        drel::render::write_svg_node(r, tree.root);
        bytes = r.output.size();
    }
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("synthetic text pages: %d in %.3f s = %.1f pages/s (%zu bytes per page)\n", pages, secs,
                pages / secs, bytes);
    return 0;
}

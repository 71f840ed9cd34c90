// Drawing objects over the real documents: every drawing object that
// pagination puts on a page reaches that page's render tree as a node that
// names its control, drawing-object nodes have finite boxes and end points,
// and the SVG of every page with drawing objects passes xmllint without a
// single message (namespace errors included, which xmllint does not count
// as failures).
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <unistd.h>

#include <fmt/format.h>

#include "corpus/corpus.h"
#include "document_core/document_loading.h"
#include "document_core/page_rendering.h"
#include "document_core/page_tree.h"
#include "support/temp_dir.h"

namespace drel::testing {
namespace {

using layout::RenderNode;
using layout::RenderNodeKind;
using Key = std::tuple<uint64_t, uint64_t, uint64_t>;  // section, paragraph, control

bool drawing_kind(RenderNodeKind k) {
    switch (k) {
        case RenderNodeKind::Line:
        case RenderNodeKind::Rectangle:
        case RenderNodeKind::Ellipse:
        case RenderNodeKind::Path:
        case RenderNodeKind::Image:
        case RenderNodeKind::Group:
        case RenderNodeKind::Equation:
        case RenderNodeKind::Placeholder:
        case RenderNodeKind::RawSvg: return true;
        default: return false;
    }
}

bool finite_box(const layout::BoundingBox& b) {
    return std::isfinite(b.x) && std::isfinite(b.y) && std::isfinite(b.width) && std::isfinite(b.height);
}

// The section, paragraph and control a node was drawn from, where it says.
std::optional<Key> source_key(const RenderNode& n) {
    std::optional<Key> key;
    std::visit(
        [&](const auto& p) {
            if constexpr (requires { p.source; }) {
                const auto& s = p.source;
                if (s.section_index && s.para_index && s.control_index)
                    key.emplace(*s.section_index, *s.para_index, *s.control_index);
            }
        },
        n.payload);
    return key;
}

// Collects the source keys of drawing-object nodes; returns a problem text.
std::string walk(const RenderNode& n, std::set<Key>& sources) {
    if (drawing_kind(n.kind())) {
        if (!finite_box(n.bbox))
            return fmt::format("{} node #{} has a non-finite box", render_node_kind_name(n.kind()), n.id);
        if (const auto* l = n.as<layout::LineNode>();
            l && !(std::isfinite(l->x1) && std::isfinite(l->y1) && std::isfinite(l->x2) && std::isfinite(l->y2)))
            return fmt::format("Line node #{} has a non-finite end point", n.id);
        if (auto key = source_key(n)) sources.insert(*key);
    }
    for (const auto& c : n.children)
        if (std::string problem = walk(c, sources); !problem.empty()) return problem;
    return {};
}

// Kinds whose node carries the control's source location.
bool has_source_node(const model::ShapeObject& s) {
    switch (s.kind()) {
        case model::ShapeKind::Picture:
        case model::ShapeKind::Ole: return false;
        default: return true;
    }
}

std::string xmllint_messages(const std::string& svg) {
    if (!std::filesystem::exists("/usr/bin/xmllint")) return {};
    const auto file =
        ::drel::testing::temp_root() / fmt::format("drel_shape_corpus_{}.svg", static_cast<long>(::getpid()));
    {
        std::ofstream out(file, std::ios::binary);
        out.write(svg.data(), static_cast<std::streamsize>(svg.size()));
    }
    std::string message;
    if (FILE* p = popen(fmt::format("/usr/bin/xmllint --noout '{}' 2>&1", file.string()).c_str(), "r")) {
        char buf[512];
        while (fgets(buf, sizeof buf, p) != nullptr && message.size() < 2000) message += buf;
        pclose(p);
    }
    std::filesystem::remove(file);
    return message;
}

TEST(ShapeLayoutCorpus, EveryDrawingObjectOnAPageIsDrawn) {
    DREL_REQUIRE_CORPUS();
    size_t objects = 0;
    expect_corpus_clean({"hwp5", "hwpx"}, [&](const std::filesystem::path& path) -> std::string {
        const auto bytes = read_file(path);
        auto core = core::load_document(bytes);
        if (!core) return "";  // the readers' business
        uint32_t global = 0;
        for (size_t s = 0; s < core->pagination.size(); ++s) {
            const auto& section = core->document.sections.at(s);
            for (const auto& page : core->pagination[s].pages) {
                std::vector<Key> expected;
                for (const auto& column : page.columns)
                    for (const auto& item : column.items) {
                        const auto* shape_item = item.get_if<text::PageItem::Shape>();
                        if (!shape_item || shape_item->para_index >= section.paragraphs.size()) continue;
                        const auto& controls = section.paragraphs[shape_item->para_index].controls;
                        if (shape_item->control_index >= controls.size()) continue;
                        const model::ShapeObject* shape = controls[shape_item->control_index].shape();
                        if (shape && has_source_node(*shape))
                            expected.emplace_back(s, shape_item->para_index, shape_item->control_index);
                    }
                auto tree = core::build_page_tree(*core, global, false);
                if (!tree) return fmt::format("page {}: {}", global, core::to_string(tree.error()));
                std::set<Key> sources;
                if (std::string problem = walk(tree->root, sources); !problem.empty())
                    return fmt::format("page {}: {}", global, problem);
                for (const auto& k : expected) {
                    if (!sources.contains(k))
                        return fmt::format("page {}: drawing object {}/{}/{} has no node", global, std::get<0>(k),
                                           std::get<1>(k), std::get<2>(k));
                }
                objects += expected.size();
                if (!expected.empty()) {
                    auto svg = core::render_page_svg(*core, global);
                    if (!svg) return fmt::format("page {}: {}", global, core::debug_string(svg.error()));
                    if (std::string m = xmllint_messages(*svg); !m.empty())
                        return fmt::format("page {}: xmllint: {}", global, m.substr(0, 300));
                }
                ++global;
            }
        }
        return "";
    });
    std::printf("shape layout corpus: %zu drawing objects checked\n", objects);
}

// Top-level drawing nodes per body control on one page (a group's members, a
// text box's content and objects in table cells, whose locations name the
// cell's host paragraph, are not counted).
void count_drawings(const RenderNode& n, std::map<Key, size_t>& counts) {
    if (n.is(RenderNodeKind::Table)) return;
    if (drawing_kind(n.kind())) {
        std::visit(
            [&](const auto& p) {
                if constexpr (requires { p.source; }) {
                    const auto& s = p.source;
                    if (s.section_index && s.para_index && s.control_index)
                        ++counts[{*s.section_index, *s.para_index, *s.control_index}];
                }
            },
            n.payload);
        return;
    }
    for (const auto& c : n.children) count_drawings(c, counts);
}

// No drawing control of the body is drawn twice on one page, whatever its
// anchor; two controls of one look at one place (basicsReport's page-foot text
// boxes of paragraphs 57 and 58, both on page 2 in the document's own line
// positions) are two objects, each drawn once.
TEST(ShapeLayoutCorpus, EachDrawingControlIsDrawnOncePerPage) {
    DREL_REQUIRE_CORPUS();
    expect_corpus_clean({"hwp5", "hwpx"}, [&](const std::filesystem::path& path) -> std::string {
        auto core = core::load_document(read_file(path));
        if (!core) return "";
        uint32_t pages = 0;
        for (const auto& section : core->pagination) pages += static_cast<uint32_t>(section.pages.size());
        for (uint32_t g = 0; g < pages; ++g) {
            auto tree = core::build_page_tree(*core, g, false);
            if (!tree) continue;
            std::map<Key, size_t> counts;
            for (const auto& child : tree->root.children)
                if (!child.is(RenderNodeKind::Header) && !child.is(RenderNodeKind::Footer) &&
                    !child.is(RenderNodeKind::MasterPage))
                    count_drawings(child, counts);
            for (const auto& [k, n] : counts)
                if (n > 1)
                    return fmt::format("page {}: control {}/{}/{} drawn {} times", g, std::get<0>(k), std::get<1>(k),
                                       std::get<2>(k), n);
            if (path.filename() == "hwpjs__basicsReport.hwp" && g == 1 &&
                !(counts.contains({0, 57, 0}) && counts.contains({0, 58, 0})))
                return "page 2: the text boxes of paragraphs 57 and 58 are not both drawn";
        }
        return "";
    });
}

// The drawing nodes of one story of a page (the body, the header, the
// footer, one master page) by the chain of objects that hold them, outermost
// first: the objects set in a text box are counted under the box, a group's
// members with the group, objects in table cells (whose locations name the
// cell's host paragraph) not at all.
using Chain = std::vector<Key>;
void count_story_drawings(const RenderNode& n, Chain& chain, std::map<Chain, size_t>& counts) {
    if (n.is(RenderNodeKind::Table)) return;
    std::optional<Key> own;
    if (drawing_kind(n.kind())) own = source_key(n);
    if (own) {
        chain.push_back(*own);
        ++counts[chain];
    }
    if (!own || !n.is(RenderNodeKind::Group))
        for (const auto& c : n.children) count_story_drawings(c, chain, counts);
    if (own) chain.pop_back();
}

// No object is drawn twice on one page in any story of it: the body's
// objects wherever they are laid (in a column or over the page), those of
// the header, the footer and each master page, and the objects set in a
// text box of any of them. Two objects of one look at one place are two
// objects, each drawn once: naver-annual_report's page-foot text box holds a
// box of its own with the same text, set flowing with the text, which keeps
// it over the outer box's text area.
TEST(ShapeLayoutCorpus, EachObjectOfEveryStoryIsDrawnOncePerPage) {
    DREL_REQUIRE_CORPUS();
    size_t objects = 0;
    expect_corpus_clean({"hwp5", "hwpx"}, [&](const std::filesystem::path& path) -> std::string {
        auto core = core::load_document(read_file(path));
        if (!core) return "";
        uint32_t pages = 0;
        for (const auto& section : core->pagination) pages += static_cast<uint32_t>(section.pages.size());
        for (uint32_t g = 0; g < pages; ++g) {
            auto tree = core::build_page_tree(*core, g, false);
            if (!tree) continue;
            // The body's nodes under one story, each other story under its own.
            std::map<std::string, std::map<Chain, size_t>> stories;
            size_t masters = 0;
            for (const auto& child : tree->root.children) {
                const std::string story = child.is(RenderNodeKind::Header)       ? "header"
                                          : child.is(RenderNodeKind::Footer)     ? "footer"
                                          : child.is(RenderNodeKind::MasterPage) ? fmt::format("master page {}", ++masters)
                                                                                 : "body";
                Chain chain;
                count_story_drawings(child, chain, stories[story]);
            }
            for (const auto& [story, counts] : stories)
                for (const auto& [chain, n] : counts) {
                    objects += 1;
                    if (n == 1) continue;
                    std::string where;
                    for (const auto& [s, p, c] : chain) where += fmt::format("{}{}/{}/{}", where.empty() ? "" : " > ", s, p, c);
                    return fmt::format("page {}: {} object {} drawn {} times", g + 1, story, where, n);
                }
            if (path.filename() == "nodehwp__naver-annual_report.hwp" && g == 0 &&
                !stories["body"].contains(Chain{{0, 0, 11}, {0, 0, 0}}))
                return "page 1: the box inside the page-foot text box is not drawn";
        }
        return "";
    });
    std::printf("objects drawn once a page: %zu\n", objects);
}

// Objects of a header or footer anchored to the paper are placed from the
// header or footer area: naver-academic_dissertation's two footer lines
// (offsets 1.28 pt across, 69.4 and 210.3 pt down) line up with the body's
// left edge and fall below the paper, where the document's own first-page
// preview shows no line either.
TEST(ShapeLayoutCorpus, FooterObjectsArePlacedFromTheFooterArea) {
    DREL_REQUIRE_CORPUS();
    const auto path = corpus_dir() / "hwp5" / "nodehwp__naver-academic_dissertation.hwp";
    if (!std::filesystem::exists(path)) GTEST_SKIP() << "naver-academic_dissertation not in the corpus";
    auto core = core::load_document(read_file(path));
    ASSERT_TRUE(core.has_value());
    auto tree = core::build_page_tree(*core, 0, false);
    ASSERT_TRUE(tree.has_value());
    const double paper_height = tree->root.bbox.height;
    size_t lines = 0;
    for (const auto& child : tree->root.children) {
        if (!child.is(RenderNodeKind::Footer)) continue;
        walk_render_nodes(child, [&](const RenderNode& n, int) {
            if (!n.is(RenderNodeKind::Line)) return;
            ++lines;
            EXPECT_NEAR(n.bbox.x - child.bbox.x, 128 * 96.0 / 7200.0, 0.05);
            EXPECT_GT(n.bbox.y, paper_height);
        });
    }
    EXPECT_EQ(lines, 2u);
}

}  // namespace
}  // namespace drel::testing

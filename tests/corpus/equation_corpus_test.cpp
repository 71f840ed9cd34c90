// Equations of real documents drawn on exported pages: formulas, not script
// text, and fragments the page writer accepts.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include <fmt/format.h>

#include "cli/run_drel.h"
#include "document_core/document_loading.h"
#include "document_core/page_tree.h"
#include "corpus/corpus.h"
#include "model/document.h"
#include "model/walk.h"
#include "parser/hwp5.h"
#include "renderer/composer/reflow.h"
#include "renderer/equation/layout.h"
#include "renderer/layout/render_tree.h"
#include "renderer/style_resolver.h"

namespace drel::testing {
namespace {

namespace fs = std::filesystem;

struct EquationDoc {
    const char* kind;
    const char* name;
    std::vector<const char*> present;  // drawn pieces (a radical: its path and its sign's text)
    std::vector<const char*> absent;   // script text that must not show
};

std::string exported_pages(const fs::path& doc) {
    const fs::path out = make_temp_dir("equation_pages");
    const auto r = run_drel({"export-svg", doc.string(), "-o", out.string()});
    EXPECT_EQ(r.status, 0) << r.err;
    std::string all;
    for (const auto& entry : fs::directory_iterator(out)) {
        std::ifstream f(entry.path(), std::ios::binary);
        all.append(std::istreambuf_iterator<char>(f), {});
    }
    fs::remove_all(out);
    return all;
}

TEST(EquationCorpus, PagesDrawFormulas) {
    DREL_REQUIRE_CORPUS();
    const EquationDoc docs[] = {
        {"hwp5", "nodehwp__sample-1-uncompressed-equation-ole.hwp",
         {">±</text>", "<path d=\"M", ">√</text>", "<line x1="},
         {"sqrt", "over", "+-"}},
        {"hwp5", "hwplib__equation.hwp", {">2</text>", ">ab</text>"}, {"^{2}", "^"}},
        {"hwpx", "hwpxlib__SimpleEquation.hwpx",
         {">123</text>", ">3466</text>", ">∑</text>", ">34</text>", ">12</text>", "<path d=\"M", ">√</text>"},
         {"sqrt", "over", "sum"}},
    };
    for (const EquationDoc& d : docs) {
        SCOPED_TRACE(d.name);
        const fs::path doc = corpus_dir() / d.kind / d.name;
        if (!fs::exists(doc)) continue;
        const std::string svg = exported_pages(doc);
        EXPECT_EQ(svg.find("refused fragment"), std::string::npos);
        for (const char* piece : d.present) EXPECT_NE(svg.find(piece), std::string::npos) << piece;
        for (const char* text : d.absent) {
            // Script words never reach an element's text.
            EXPECT_EQ(svg.find(std::string(">") + text), std::string::npos) << text;
        }
    }
}

// The authoring program stores the size it laid each equation out at; the
// layout's own measure of the script, at the stored font size, stays close
// to it. A box that does not fit its script is drawn scaled to the box.
TEST(EquationCorpus, LaidOutSizesStayNearTheStoredOnes) {
    DREL_REQUIRE_CORPUS();
    // Boxes narrower than their script could be set in any face: the seven
    // digits of the denominator alone take more than the stored width.
    const std::set<std::string> unfitting = {"hwpxlib__SimpleEquation.hwpx"};
    constexpr double kTolerance = 0.15;
    size_t measured = 0;
    expect_corpus_clean({"hwp5", "hwpx"}, [&](const std::filesystem::path& path) -> std::string {
        const auto doc = parser::parse_document(read_file(path));
        if (!doc) return {};
        std::string failures;
        model::for_each_document_paragraph(*doc, [&](const model::HwpParagraph& p) {
            for (const model::Control& c : p.controls) {
                const model::Equation* eq = c.equation();
                if (!eq || static_cast<int32_t>(eq->common.width) <= 0 || static_cast<int32_t>(eq->common.height) <= 0)
                    continue;
                // At 7200 dpi a pixel is one HWPUNIT.
                const equation::EquationBox box = equation::layout_equation_control(*eq, 7200.0);
                const double w = box.root.width / static_cast<int32_t>(eq->common.width);
                const double h = box.root.height / static_cast<int32_t>(eq->common.height);
                ++measured;
                const bool near = std::abs(w - 1.0) <= kTolerance && std::abs(h - 1.0) <= kTolerance;
                if (near == (unfitting.count(path.filename().string()) == 0)) continue;
                failures += fmt::format("{} stored {}x{}, laid out {:.0f}x{:.0f}; ", eq->script, eq->common.width,
                                        eq->common.height, box.root.width, box.root.height);
            }
        });
        return failures;
    });
    EXPECT_GT(measured, 0u);
}

// The line the authoring program stored for a paragraph holding an equation
// that stands as a character: composed again at its stored width, the line
// is as high as the equation's box and the text stands on the equation's own
// baseline, where the stored line has its base.
TEST(EquationCorpus, ComposedEquationLinesKeepTheStoredBase) {
    DREL_REQUIRE_CORPUS();
    // Its equation's stored box (1163 high, base at 89 %) is not the one its
    // stored line was made for: that line is 3013 high with its base at 89 %
    // of that.
    const std::set<std::string> stale_box = {"hwplib__equation.hwp"};
    size_t lines = 0;
    expect_corpus_clean({"hwp5", "hwpx"}, [&](const std::filesystem::path& path) -> std::string {
        if (stale_box.count(path.filename().string())) return {};
        const auto doc = parser::parse_document(read_file(path));
        if (!doc) return {};
        const text::ResolvedStyleSet styles = text::resolve_styles(doc->doc_info, 96);
        std::string failures;
        model::for_each_document_paragraph(*doc, [&](const model::HwpParagraph& p) {
            // One stored line, so the equation is in it.
            if (p.line_measured || p.line_segs.size() != 1 || p.line_segs[0].line_height <= 0) return;
            const bool holds = std::any_of(p.controls.begin(), p.controls.end(), [](const model::Control& c) {
                return c.equation() && c.equation()->common.treat_as_char;
            });
            if (!holds) return;
            const model::LineSeg stored = p.line_segs[0];
            model::HwpParagraph again = p;
            again.line_segs.clear();
            text::reflow_paragraph(again, stored.segment_width * 96 / 7200.0, styles, 96);
            if (again.line_segs.size() != 1) {
                failures += fmt::format("{} lines for one; ", again.line_segs.size());
                return;
            }
            ++lines;
            const model::LineSeg& ours = again.line_segs[0];
            if (std::abs(ours.line_height - stored.line_height) > 1 ||
                std::abs(ours.baseline_distance - stored.baseline_distance) > 1)
                failures += fmt::format("stored height {} base {}, composed {} base {}; ", stored.line_height,
                                        stored.baseline_distance, ours.line_height, ours.baseline_distance);
        });
        return failures;
    });
    EXPECT_GT(lines, 0u);
    std::printf("composed lines holding equations: %zu\n", lines);
}

// Every equation drawn in a body line of the exported pages: its drawing,
// moved and scaled into its box, has the laid-out main row's baseline on the
// baseline of the line's text, when the line's base is at least as far
// down as the equation's own.
TEST(EquationCorpus, DrawnEquationsStandOnTheirLinesBaseline) {
    DREL_REQUIRE_CORPUS();
    size_t drawn = 0;
    expect_corpus_clean({"hwp5", "hwpx"}, [&](const std::filesystem::path& path) -> std::string {
        auto core = core::load_document(read_file(path));
        if (!core) return {};
        std::string failures;
        uint64_t pages = 0;
        for (const auto& r : core->pagination) pages += r.pages.size();
        for (uint32_t page = 0; page < pages; ++page) {
            auto tree = core::build_page_tree(*core, page, false);
            if (!tree) continue;
            for (const layout::RenderNode* line : layout::find_render_nodes(tree->root, layout::RenderNodeKind::TextLine)) {
                const double base = line->bbox.y + line->as<layout::TextLineNode>()->baseline;
                for (const layout::RenderNode& child : line->children) {
                    const auto* n = child.as<layout::EquationNode>();
                    if (!n || n->cell_index || !n->source.section_index || !n->source.para_index ||
                        !n->source.control_index || *n->source.section_index >= core->document.sections.size())
                        continue;
                    const auto& paras = core->document.sections[*n->source.section_index].paragraphs;
                    if (*n->source.para_index >= paras.size() ||
                        *n->source.control_index >= paras[*n->source.para_index].controls.size())
                        continue;
                    const model::Equation* eq = paras[*n->source.para_index].controls[*n->source.control_index].equation();
                    if (!eq) continue;
                    const equation::EquationBox box = equation::layout_equation_control(*eq, 96);
                    if (base + 1e-9 < child.bbox.y + box.baseline || !(n->layout_height > 0)) continue;
                    ++drawn;
                    const double row_base =
                        child.bbox.y + n->baseline_shift + box.root.ascent * child.bbox.height / n->layout_height;
                    if (std::abs(row_base - base) > 0.05)
                        failures += fmt::format("page {} '{}': row baseline {:.2f}, line {:.2f}; ", page, eq->script,
                                                row_base, base);
                }
            }
        }
        return failures;
    });
    EXPECT_GT(drawn, 0u);
    std::printf("equations drawn on their lines' baseline: %zu\n", drawn);
}

}  // namespace
}  // namespace drel::testing

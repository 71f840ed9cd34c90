// A picture set as a character in lines drel composes, justified: it stays
// inside its column wherever it ends up in the line (the spaces before an
// object that ends a line are spread with the others, they do not hang past
// the line), and one wider than the line stands on a line of its own.
#include <gtest/gtest.h>

#include <vector>

#include "document_core/document_core.h"
#include "document_core/editing_fixtures.h"
#include "document_core/document_loading.h"
#include "document_core/page_tree.h"
#include "model/document.h"
#include "renderer/layout/render_tree.h"
#include "renderer/layout/render_tree_dump.h"
#include "renderer/pagination/pagination_fixtures.h"

namespace drel::core {
namespace {

using drel::testing::pg::control;

constexpr int32_t kBody = 42520;  // the body's width (HWPUNIT)
constexpr double kBodyX = 8504 * 96.0 / 7200.0;
double px(double v) { return v * 96.0 / 7200.0; }

// `before` words, the picture, `after` words; no stored lines.
model::HwpDocument picture_document(int before, int32_t width, int after, uint16_t columns) {
    model::HwpDocument doc = new_empty_document().document;
    model::Section s = core::testing::a4_section();
    model::HwpParagraph p = model::new_empty_paragraph();
    p.line_segs.clear();
    for (int i = 0; i < before; ++i) p.text += "word ";
    const uint32_t at = uint32_t(p.text.size());
    for (int i = 0; i < after; ++i) p.text += "word ";
    const uint32_t lead = columns > 1 ? 8 : 0;  // the column definition's slot
    for (uint32_t i = 0; i < p.text.size(); ++i) p.char_offsets.push_back(lead + (i < at ? i : i + 8));
    p.char_count = uint32_t(p.text.size() + 9 + lead);
    if (columns > 1) {
        model::ColumnDef cols;
        cols.column_count = columns;
        cols.same_width = true;
        cols.spacing = 1134;
        p.controls.push_back(control<model::ControlKind::ColumnDef>(cols));
    }
    model::Picture pic;
    pic.common.treat_as_char = true;
    pic.common.width = uint32_t(width);
    pic.common.height = 4000;
    p.controls.push_back(control<model::ControlKind::Picture>(std::move(pic)));
    s.paragraphs.push_back(std::move(p));
    doc.sections.push_back(std::move(s));
    return doc;
}

TEST(InlineObjectLines, APictureInComposedLinesStaysInItsColumn) {
    struct Case {
        const char* name;
        int32_t width;
        uint16_t columns;
        bool own_line;  // wider than the line: no text beside it
    };
    for (const Case& c : {Case{"60 pt picture, two columns", 6000, 2, false},
                          Case{"60 pt picture, one column", 6000, 1, false},
                          Case{"wider than the column", 24000, 2, true}}) {
        const double column = c.columns == 1 ? px(kBody) : (px(kBody) - px(1134)) / 2.0;
        for (int before = 1; before <= 24; ++before) {
            auto core = load_model(picture_document(before, c.width, 30, c.columns), SourceFormat::Hwpx);
            ASSERT_TRUE(core) << c.name;
            auto tree = build_page_tree(*core, 0, false);
            ASSERT_TRUE(tree) << c.name;
            const auto images = layout::find_render_nodes(tree->root, layout::RenderNodeKind::Image);
            ASSERT_EQ(images.size(), 1u) << c.name << layout::dump_render_tree(*tree);
            const layout::BoundingBox pic = images[0]->bbox;
            EXPECT_GE(pic.x, kBodyX - 0.5) << c.name << ", " << before << " words before";
            if (!c.own_line) {
                EXPECT_LE(pic.x + pic.width, kBodyX + column + 0.5) << c.name << ", " << before << " words before";
            }
            for (const auto* node : layout::find_render_nodes(tree->root, layout::RenderNodeKind::TextRun)) {
                const layout::BoundingBox& box = node->bbox;
                const auto* run = node->as<layout::TextRunNode>();
                if (!run || run->text.find_first_not_of(' ') == std::string::npos) continue;
                const bool beside = box.y < pic.y + pic.height - 0.5 && box.y + box.height > pic.y + 0.5;
                if (c.own_line) {
                    EXPECT_FALSE(beside && box.x < kBodyX + column) << c.name << ", " << before << " words before: '"
                                                                    << run->text << "' on the picture's line";
                } else if (beside) {
                    EXPECT_FALSE(box.x < pic.x + pic.width - 0.5 && box.x + box.width > pic.x + 0.5)
                        << c.name << ", " << before << " words before: '" << run->text << "' over the picture";
                }
            }
        }
    }
}

}  // namespace
}  // namespace drel::core

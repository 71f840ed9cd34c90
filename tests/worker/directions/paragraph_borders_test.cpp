// Paragraph borders and shading through our HWP to DOCX conversion, the
// DOCX package and back: paragraphs that share one border fill in the
// source stand in the word file as one group (the same borders and shading
// on each, which a word processor draws as one box), neighbouring groups
// stay apart, and every paragraph comes back with the lines and the fill of
// its source border fill.
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "model/document.h"
#include "worker/directions/library_directions.h"
#include "worker/hwp_to_word/support/ir_builder.h"

namespace mirn::directions {
namespace {

namespace model = drel::model;
namespace doc = tressel::doc;

model::BorderFill fill_of(model::BorderLine left, model::BorderLine right, model::BorderLine top,
                          model::BorderLine bottom, std::optional<uint32_t> face) {
    model::BorderFill f;
    f.borders = {left, right, top, bottom};
    if (face) {
        f.fill.fill_type = model::FillType::Solid;
        f.fill.solid = model::SolidFill{*face, 0, -1};
    }
    return f;
}

// What a paragraph's border fill draws: four lines and a face colour.
struct Drawn {
    std::vector<uint32_t> lines;  // per side: type, width code, colour
    std::optional<uint32_t> face;
    bool operator==(const Drawn&) const = default;
};

Drawn drawn(const model::HwpDocument& d, uint16_t para_shape_id) {
    Drawn out;
    const auto& shapes = d.doc_info.para_shapes;
    const uint16_t id = para_shape_id < shapes.size() ? shapes[para_shape_id].border_fill_id : 0;
    const model::BorderFill none;
    const model::BorderFill& f =
        id != 0 && id <= d.doc_info.border_fills.size() ? d.doc_info.border_fills[id - 1] : none;
    for (const model::BorderLine& l : f.borders) out.lines.insert(out.lines.end(), {l.line_type, l.width, l.color});
    if (f.fill.fill_type == model::FillType::Solid && f.fill.solid) out.face = f.fill.solid->background_color;
    return out;
}

std::string shown(const Drawn& d) {
    std::string s;
    for (uint32_t v : d.lines) s += std::to_string(v) + " ";
    return s + (d.face ? "face " + std::to_string(*d.face) : "no face");
}

TEST(ParagraphBorders, GroupsOfOneBorderFillStayGroupsThroughDocx) {
    using namespace hwp_to_word::testing;
    // Border fills 1 to 3 of the source, named by para shapes 1 to 3; para
    // shape 0 has none.
    const model::BorderLine solid{1, 1, 0x7F3F1F}, dash{2, 3, 0x0000FF}, thick{1, 6, 0}, none{};
    const model::BorderFill fills[] = {
        fill_of(solid, solid, solid, solid, 0xFBF3ED),  // a shaded box
        fill_of(dash, dash, dash, dash, std::nullopt),  // a dashed box
        fill_of(none, none, none, thick, 0xCCF2FF),     // shaded, a line below
    };
    struct Case {
        const char* name;
        std::vector<uint16_t> shapes;  // para shape of each paragraph
        int page_break_at = -1;        // a paragraph starting a new page
        bool long_text = false;        // paragraphs of some forty lines each
    };
    const Case cases[] = {
        {"a group of three, then a plain paragraph", {1, 1, 1, 0}},
        {"two groups one after the other", {1, 1, 2, 2, 2}},
        {"a shaded group with a line below, between plain paragraphs", {0, 3, 3, 0, 3}},
        {"a group over a page end", {0, 1, 1, 1, 0}, -1, true},
        {"a group with a page break inside", {0, 1, 1, 1, 0}, 2},
        {"a single bordered paragraph", {0, 2, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model::HwpDocument hwp = small_document();
        for (const model::BorderFill& f : fills) {
            hwp.doc_info.border_fills.push_back(f);
            model::ParaShape ps;
            ps.border_fill_id = static_cast<uint16_t>(hwp.doc_info.border_fills.size());
            hwp.doc_info.para_shapes.push_back(ps);
        }
        std::vector<model::HwpParagraph> paragraphs;
        for (size_t i = 0; i < c.shapes.size(); ++i) {
            std::string text = "paragraph " + std::to_string(i);
            if (c.long_text)
                for (int k = 0; k < 300; ++k) text += " words ok";
            paragraphs.push_back(ParaBuilder().text(text).para_shape(c.shapes[i]).build());
            if (static_cast<int>(i) == c.page_break_at) {
                paragraphs.back().break_type = 3;
                paragraphs.back().break_flags = 4;
            }
        }
        model::Section section = section_of(std::move(paragraphs));
        model::PageDef& page = section.section_def.page_def;  // A4
        page.width = 59528;
        page.height = 84188;
        page.margin_left = page.margin_right = 8504;
        page.margin_top = 5668;
        page.margin_bottom = page.margin_header = page.margin_footer = 4252;
        hwp.sections.push_back(std::move(section));
        std::vector<Drawn> source;
        for (uint16_t s : c.shapes) source.push_back(drawn(hwp, s));

        LibraryDirections directions;
        const HeldHwpDocument held(std::move(hwp));
        worker::ExportReport report;
        const auto word = directions.convert_hwp_to_word(held, report);
        ASSERT_TRUE(word) << word.error();
        const auto bytes = directions.write_docx(*word, report);
        ASSERT_TRUE(bytes);
        const auto read = directions.read_docx(*bytes, nullptr);
        ASSERT_TRUE(read);

        // The word paragraphs, in order: neighbours of one source group carry
        // the same borders and shading, neighbours of different ones do not;
        // paragraphs without a border fill carry no visible border.
        std::vector<const doc::Paragraph*> ps;
        for (const auto& block : read->body)
            if (const auto* p = std::get_if<doc::Paragraph>(&block->v); p && !p->text.empty()) ps.push_back(p);
        ASSERT_EQ(ps.size(), c.shapes.size());
        for (size_t i = 0; i + 1 < ps.size(); ++i) {
            SCOPED_TRACE("word paragraphs " + std::to_string(i) + " and " + std::to_string(i + 1));
            const bool same = ps[i]->props.borders == ps[i + 1]->props.borders &&
                              ps[i]->props.shading == ps[i + 1]->props.shading;
            EXPECT_EQ(same, c.shapes[i] == c.shapes[i + 1]);
        }
        for (size_t i = 0; i < ps.size(); ++i) {
            if (c.shapes[i] != 0) continue;
            EXPECT_FALSE(ps[i]->props.shading) << i;
            if (const auto& b = ps[i]->props.borders)
                for (const auto* side : {&b->top, &b->left, &b->bottom, &b->right})
                    EXPECT_TRUE(!*side || (*side)->style == doc::BorderStyle::None ||
                                (*side)->style == doc::BorderStyle::Empty)
                        << i;
        }

        // Back in HWP: every paragraph draws what its source paragraph drew.
        worker::ExportReport back_report;
        const auto back = directions.convert_word_to_hwp(*read, back_report);
        ASSERT_TRUE(back) << back.error();
        const model::HwpDocument& d = held_document(**back);
        ASSERT_FALSE(d.sections.empty());
        std::vector<const model::HwpParagraph*> qs;
        for (const model::HwpParagraph& q : d.sections[0].paragraphs)
            if (!q.text.empty()) qs.push_back(&q);
        ASSERT_EQ(qs.size(), c.shapes.size());
        for (size_t i = 0; i < qs.size(); ++i) {
            SCOPED_TRACE("paragraph " + std::to_string(i));
            const uint16_t id = qs[i]->para_shape_id;
            ASSERT_LT(id, d.doc_info.para_shapes.size());
            const uint16_t fill = d.doc_info.para_shapes[id].border_fill_id;
            EXPECT_TRUE(fill >= 1 && fill <= d.doc_info.border_fills.size()) << fill;
            const Drawn got = drawn(d, id);
            EXPECT_EQ(got, source[i]) << shown(got) << " against " << shown(source[i]);
        }
    }
}

}  // namespace
}  // namespace mirn::directions

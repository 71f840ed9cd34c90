// Bulleted and numbered paragraphs through our HWP to DOCX conversion, the
// DOCX package and back: the text after the bullet or number starts where
// it started in the source.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>

#include "model/document.h"
#include "renderer/layout/paragraph_layout/head_measure.h"
#include "renderer/layout/paragraph_layout/head_text.h"
#include "renderer/style_resolver.h"
#include "worker/directions/library_directions.h"
#include "through_docx.h"
#include "worker/hwp_to_word/support/ir_builder.h"

namespace mirn::directions {
namespace {

namespace model = drel::model;

using testing::through_docx;

// Where the number or bullet, the first line's text and the later lines'
// text start (points from the left of the text area), as the paragraph
// layout sets them.
struct TextStarts {
    double mark = 0.0;
    double first = 0.0;
    double later = 0.0;
};

std::optional<TextStarts> text_starts(const model::HwpDocument& d, const model::HwpParagraph& p) {
    constexpr double kDpi = 72.0;
    const auto styles = drel::text::resolve_styles(d.doc_info, kDpi);
    if (p.para_shape_id >= styles.para_styles.size()) return std::nullopt;
    const auto& ps = styles.para_styles[p.para_shape_id];
    // A number is measured as the first item shows it.
    std::optional<std::string> label;
    if (ps.head_type == drel::layout::kHeadNumber && ps.num_id >= 1 && ps.num_id <= d.doc_info.numberings.size()) {
        const std::string& format = d.doc_info.numberings[ps.num_id - 1].level_formats[std::min<size_t>(ps.level, 6)];
        label.emplace();
        for (size_t i = 0; i < format.size(); ++i) {
            if (format[i] == '^' && i + 1 < format.size()) {
                *label += '1';
                ++i;
            } else {
                *label += format[i];
            }
        }
    }
    const uint32_t text_shape = drel::layout::head_default_char_shape(p);
    const auto head = label ? drel::layout::measure_number_head(p.para_shape_id, text_shape, styles, kDpi, label)
                            : drel::layout::measure_bullet_head(p.para_shape_id, text_shape, styles, kDpi);
    if (!head) return std::nullopt;
    const double line = ps.margin_left + std::max(ps.indent, 0.0);
    return TextStarts{line + head->text_x, line + head->advance,
                      ps.margin_left + std::max(-ps.indent, 0.0) + head->hanging_indent};
}

// The number or bullet and the text after it start where they started, the
// head left-aligned, centred or right-aligned in its box (the word
// processor's number stands where HWP's does, and the reader sets the box
// around it from there); later lines start where they started.
TEST(ListHeads, TextAfterTheHeadStartsWhereItDidInTheSource) {
    using namespace hwp_to_word::testing;
    constexpr uint32_t kNoCharShape = 0xFFFFFFFFu;  // drawn in the paragraph's text
    constexpr uint32_t kWidthOfText = 0x4, kHanging = 0x8, kLength = 0x10, kCentre = 1, kRight = 2;
    struct Case {
        const char* name;
        model::HeadType type;
        uint8_t level;
        uint32_t attr;
        int16_t text_offset;  // percent of the size, or HWPUNIT with kLength
        int16_t width_adjust;
        uint32_t head_char_shape;  // 1: a 14 pt char shape of its own
        int32_t left, indent;      // pt
    };
    const Case cases[] = {
        {"bullet, half its size apart, hanging", model::HeadType::Bullet, 0, kHanging, 50, 0, kNoCharShape, 10, 0},
        {"bullet, a length apart, a wider box", model::HeadType::Bullet, 0, kLength, 300, 200, kNoCharShape, 0, 5},
        {"bullet of its own size, centred", model::HeadType::Bullet, 0, kHanging | kCentre, 80, 0, 1, 20, 0},
        {"number, half its size apart, hanging", model::HeadType::Number, 0, kHanging, 50, 0, kNoCharShape, 20, 0},
        {"number at level 2, narrower box", model::HeadType::Number, 1, kHanging | kLength, 150, -200, kNoCharShape,
         0, 0},
        {"number centred, a length apart", model::HeadType::Number, 0, kHanging | kLength | kCentre, 400, 0,
         kNoCharShape, 10, 0},
        {"bullet centred in a wider box", model::HeadType::Bullet, 0, kHanging | kLength | kCentre, 500, 1000,
         kNoCharShape, 0, 0},
        {"number right-aligned in a wider box", model::HeadType::Number, 0, kLength | kRight, 200, 600, kNoCharShape,
         0, 0},
        {"number of its own size, right-aligned", model::HeadType::Number, 0, kRight, 100, 0, 1, 15, 10},
        {"number right against the text", model::HeadType::Number, 0, kHanging | kLength, 0, 0, kNoCharShape, 0, 0},
        // A number as wide as its text is followed by a space in the word
        // file: HWP's usual gap of half the size is as wide as that space.
        {"number as wide as its text, hanging", model::HeadType::Number, 0, kWidthOfText | kHanging, 50, 0,
         kNoCharShape, 10, 0},
        {"number as wide as its text", model::HeadType::Number, 0, kWidthOfText, 50, 0, kNoCharShape, 0, 0},
        {"bullet as wide as itself, hanging", model::HeadType::Bullet, 0, kWidthOfText | kHanging, 50, 0,
         kNoCharShape, 10, 0},
        {"bullet of its own size as wide as itself", model::HeadType::Bullet, 0, kWidthOfText, 50, 0, 1, 0, 5},
        {"outline head at level 3", model::HeadType::Outline, 2, kHanging, 30, 100, kNoCharShape, 30, 0},
    };
    // Each case in the body and in a table cell.
    for (size_t run = 0; run < 2 * std::size(cases); ++run) {
        const Case& c = cases[run / 2];
        const bool in_cell = run % 2 == 1;
        SCOPED_TRACE(std::string(c.name) + (in_cell ? ", in a table cell" : ""));
        model::HwpDocument hwp = small_document();
        model::CharShape own = hwp.doc_info.char_shapes.at(0);
        own.base_size = 1400;
        hwp.doc_info.char_shapes.push_back(own);
        model::ParaHead head{c.attr, c.head_char_shape, c.width_adjust, c.text_offset, 0};
        if (c.type == model::HeadType::Bullet) {
            model::Bullet b;
            b.bullet_char = U'\u25CF';
            b.attr = head.attr;
            b.char_shape_id = head.char_shape_id;
            b.width_adjust = head.width_adjust;
            b.text_offset = head.text_offset;
            hwp.doc_info.bullets.push_back(b);
            hwp.doc_info.bullet_count = 1;
        } else {
            model::Numbering n;
            for (size_t i = 0; i < 7; ++i) {
                n.level_formats[i] = "^" + std::to_string(i + 1) + ".";
                n.heads[i] = head;
            }
            hwp.doc_info.numberings.push_back(n);
        }
        model::ParaShape& ps = hwp.doc_info.para_shapes.at(0);
        ps.head_type = c.type;
        ps.num_id = 1;
        ps.level = c.level;
        ps.margin_left = c.left * 200;
        ps.indent = c.indent * 200;
        model::HwpParagraph p = text_paragraph("list item text");
        // An outline head is set as its numbering's head at the level; the
        // layout measures a number head that way.
        model::HwpDocument measured = hwp;
        if (c.type == model::HeadType::Outline) measured.doc_info.para_shapes.at(0).head_type = model::HeadType::Number;
        const auto source = text_starts(measured, p);
        ASSERT_TRUE(source);
        if (in_cell) {
            model::HwpTable table = grid_table(1, 1);
            table.cells[0].width = 20000;
            table.cells[0].height = 3000;
            table.cells[0].paragraphs = {std::move(p)};
            hwp.sections.push_back(
                section_of({ParaBuilder().control(make_control<model::ControlKind::Table>(table)).build()}));
        } else {
            hwp.sections.push_back(section_of({std::move(p)}));
        }

        const auto converted = through_docx(std::move(hwp));
        ASSERT_TRUE(converted) << converted.error();
        const model::HwpDocument& d = held_document(**converted);
        ASSERT_FALSE(d.sections.empty());
        ASSERT_FALSE(d.sections[0].paragraphs.empty());
        const model::HwpParagraph* q = &d.sections[0].paragraphs.front();
        if (in_cell) {
            q = nullptr;
            for (const model::HwpParagraph& para : d.sections[0].paragraphs)
                for (const model::Control& control : para.controls)
                    if (const model::HwpTable* t = control.table();
                        t && !q && !t->cells.empty() && !t->cells[0].paragraphs.empty())
                        q = &t->cells[0].paragraphs.front();
            ASSERT_TRUE(q);
        }
        const auto back = text_starts(d, *q);
        ASSERT_TRUE(back);
        EXPECT_NEAR(back->mark, source->mark, 0.1);
        EXPECT_NEAR(back->first, source->first, 0.1);
        EXPECT_NEAR(back->later, source->later, 0.1);
    }
}

}  // namespace
}  // namespace mirn::directions

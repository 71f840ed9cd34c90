// The room a footnote's paragraphs take with objects set between their
// lines: their heights with outer margins, the paragraph's text below them;
// objects set in a line, behind or in front of the text take none of it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <fmt/format.h>

#include "model/control.h"
#include "model/paragraph.h"
#include "renderer/pagination/note_height.h"
#include "renderer/style_resolver.h"

namespace drel {
namespace {

model::HwpParagraph para(const std::string& text, int lines) {
    model::HwpParagraph p;
    p.text = text;
    for (int i = 0; i < lines; ++i) {
        model::LineSeg s;
        s.line_height = 1000;
        s.line_spacing = 600;
        p.line_segs.push_back(s);
    }
    return p;
}

model::Control table(bool treat_as_char, model::TextWrap wrap, int32_t height, int16_t margin) {
    model::HwpTable t;
    t.common.treat_as_char = treat_as_char;
    t.common.text_wrap = wrap;
    t.common.height = height;
    t.outer_margin = {0, 0, margin, margin};
    return model::Control::make<model::ControlKind::Table>(std::move(t));
}

model::Control picture(model::TextWrap wrap, int32_t height) {
    model::Picture pic;
    pic.common.text_wrap = wrap;
    pic.common.height = height;
    pic.common.margins = {0, 0, 100, 100};
    return model::Control::make<model::ControlKind::Picture>(std::move(pic));
}

TEST(NoteHeightObjects, ObjectsBetweenLinesAddTheirRoom) {
    using W = model::TextWrap;
    const text::ResolvedStyleSet styles;
    constexpr double dpi = 7200.0;  // one unit a pixel
    struct Case {
        const char* name;
        std::string text;  // of the note's second paragraph
        std::vector<model::Control> controls;
        double second;     // the second paragraph's room (its last line's spacing included)
    };
    std::vector<Case> cases;
    cases.push_back({"no object", "text", {}, 1600});
    cases.push_back({"in the line", "", {table(true, W::TopAndBottom, 3200, 200)}, 1600});
    cases.push_back({"behind the text", "", {table(false, W::BehindText, 3200, 0)}, 1600});
    cases.push_back({"in front of the text", "", {picture(W::InFrontOfText, 3000)}, 1600});
    cases.push_back({"alone, taller than its line", "", {table(false, W::TopAndBottom, 3200, 200)}, 3600});
    cases.push_back({"alone, shorter than its line", "", {table(false, W::TopAndBottom, 500, 0)}, 1600});
    cases.push_back({"text below it", "text", {table(false, W::TopAndBottom, 3200, 200)}, 3600 + 1600});
    cases.push_back({"two stacked", "", {table(false, W::Square, 3200, 0), picture(W::TopAndBottom, 3000)}, 6400});
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<model::HwpParagraph> note{para("first", 1), para(c.text, 1), para("last", 1)};
        for (auto& k : c.controls) note[1].controls.push_back(std::move(k));
        // The first and last paragraphs: a line each, the last one's spacing left out.
        EXPECT_DOUBLE_EQ(text::note_paragraphs_height(note, styles, dpi), 1600 + c.second + 1000);
    }
    // In the first paragraph the note's number is its text: the lines stand below.
    std::vector<model::HwpParagraph> note{para("", 1), para("last", 1)};
    note[0].controls.push_back(table(false, W::TopAndBottom, 3200, 0));
    EXPECT_DOUBLE_EQ(text::note_paragraphs_height(note, styles, dpi), 3200 + 1600 + 1000);
}

}  // namespace
}  // namespace drel

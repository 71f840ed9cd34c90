// Inline controls of runs: bookmarks, links, footnotes, shapes and equations.

#include <gtest/gtest.h>

#include "smart_export/builders.h"
#include "smart_export/smart_export_fixture.h"

namespace drel::smart_export {
namespace {

using testing::expect_sound_paragraph;
using testing::Fixture;
using testing::paragraph_block;
using testing::text_run;

// Builds paragraphs whose runs carry inline controls and checks the control records, the character
// positions they take up and the errors for bad input. The helpers wrap runs in a block, make
// link, note and equation runs, and check each successful paragraph for soundness. A control takes
// eight positions, and its code sets the bit of the same number in control_mask. Ids, bookmark
// names and link targets collect in the fixture's context, so most table cases use a fresh
// fixture, while some checks rely on state left by an earlier build.
Result<model::HwpParagraph> build(Fixture& f, Json runs) {
    auto p = build_paragraph_block(f.context, paragraph_block(std::move(runs)), 0, 0, 600);
    if (p) expect_sound_paragraph(f.info(), *p);
    return p;
}

Json link_run(std::string text, std::string href) {
    Json r = text_run(std::move(text));
    r["href"] = std::move(href);
    return r;
}

TEST(SmartExportRunControls, Bookmarks) {
    Fixture f;
    const auto p = build(f, Json::array({Json{{"bookmark", "top"}}, text_run("ab")}));
    ASSERT_TRUE(p) << p.error();
    ASSERT_EQ(p->controls.size(), 1u);
    EXPECT_EQ(p->controls[0].bookmark()->name, "top");
    EXPECT_EQ(p->control_mask, 1u << 22);
    // The bookmark fills positions 0 to 7 without adding a character to the text, so "a" starts at
    // 8.
    EXPECT_EQ(p->char_offsets.to_vector(), (std::vector<uint32_t>{8, 9}));
    EXPECT_TRUE(f.context.bookmark_names.contains("top"));
    // The names fail for length, a leading digit, a space, a non-string value and a duplicate. The
    // last one depends on reusing this fixture, where "top" is already registered.
    for (const Json& bad : {Json(std::string(41, 'a')), Json("1a"), Json("a b"), Json(5), Json("top")})
        EXPECT_EQ(build(f, Json::array({Json{{"bookmark", bad}}})).error(), "Invalid bookmark") << bad.dump();
}

// Web addresses and "#" targets are accepted. A target follows the bookmark name rules, so 41
// characters or a leading digit is refused. Spaces and tabs are refused too, and the long address
// fails at 8 + 8185 = 8193 bytes.
TEST(SmartExportRunControls, Links) {
    struct Case {
        std::string href;
        bool ok;
    };
    const Case cases[] = {
        {"http://", true},
        {"https://example.org/a;b;c", true},
        {"#target", true},
        {"ftp://x", false},
        {"mailto:a", false},
        {"relative/path", false},
        {"#" + std::string(41, 'a'), false},
        {"#1a", false},
        {"https://a b", false},
        {"https://a\tb", false},
        {"https://" + std::string(8185, 'a'), false},  // 8,193 bytes
    };
    for (const auto& c : cases) {
        // Ids start from 10001 in each new context, which is why every accepted case can expect
        // the same one.
        Fixture f;
        const auto p = build(f, Json::array({text_run("x"), link_run("go", c.href), text_run("y")}));
        EXPECT_EQ(p.has_value(), c.ok) << c.href;
        if (!p) {
            EXPECT_EQ(p.error(), "Invalid link");
            continue;
        }
        ASSERT_EQ(p->controls.size(), 1u);
        const auto* field = p->controls[0].field();
        ASSERT_TRUE(field);
        EXPECT_EQ(field->field_type, model::FieldType::Hyperlink);
        EXPECT_EQ(field->ctrl_id, model::ctrl_id::kFieldHyperlink);
        EXPECT_EQ(field->id, 10001u);
        // Bits 3 and 4 stand for the field start and the field end, yet only the start has an
        // entry in controls.
        EXPECT_EQ(p->control_mask, 0x18u);
        ASSERT_EQ(p->field_ranges.size(), 1u);
        // Start and end count characters of the text, not positions: "go" covers characters 1 up
        // to but not including 3 and belongs to control 0.
        EXPECT_EQ(p->field_ranges[0], (model::FieldRange{1, 3, 0}));
        // x at 0, the field start at 1..8, "go" at 9 and 10, the field end at 11..18, y at 19.
        EXPECT_EQ(p->char_offsets.to_vector(), (std::vector<uint32_t>{0, 9, 10, 19}));
        EXPECT_EQ(p->char_count, 21u);
    }
    Fixture f;
    const auto p = build(f, Json::array({link_run("go", "https://e.org/a;b"), link_run("me", "#there")}));
    ASSERT_TRUE(p);
    // Semicolons separate the parts of the command, so one inside the address must be escaped or
    // it would end the address early.
    EXPECT_EQ(p->controls[0].field()->command, "https://e.org/a%3Bb;1;0;0;");
    EXPECT_EQ(p->controls[1].field()->command, "#there;1;0;0;");
    // The target is only recorded here; building succeeds although no bookmark of that name exists
    // yet.
    EXPECT_TRUE(f.context.bookmark_targets.contains("there"));
}

Json note_run(Json number, Json paragraphs) {
    return Json{{"note", {{"number", std::move(number)}, {"paragraphs", std::move(paragraphs)}}}};
}

// The note's number is put in front of its first paragraph as an automatic number followed by a
// space. The number shows as one space in the text but takes eight positions, so the added space
// is at 8 and "Note" starts at 9. The count is 4 letters, the end mark and 9 for the prefix.
TEST(SmartExportRunControls, FootnoteNumberRewritesTheFirstParagraph) {
    Fixture f;
    const Json note_para = paragraph_block(Json::array({text_run("Note")}), 20, 40, 200);
    const auto p = build(f, Json::array({text_run("a"), note_run(3, Json::array({note_para}))}));
    ASSERT_TRUE(p) << p.error();
    EXPECT_EQ(p->control_mask, 1u << 17);
    const auto* note = p->controls[0].note();
    ASSERT_TRUE(note);
    EXPECT_EQ(note->number, 3);
    EXPECT_EQ(note->suffix_char, U')');
    EXPECT_EQ(note->instance_id, 10001u);
    const auto& q = note->paragraphs.at(0);
    EXPECT_EQ(q.text, "  Note");
    EXPECT_EQ(q.char_offsets.to_vector(), (std::vector<uint32_t>{0, 8, 9, 10, 11, 12}));
    EXPECT_EQ(q.char_count, 4u + 1u + 9u);
    EXPECT_EQ(q.control_mask & (1u << 18), 1u << 18);
    ASSERT_EQ(q.char_shapes.size(), 3u);
    // The reference that used to start at 0 has moved to 9 and kept its id. The added space shares
    // that id, while the number itself gets its own 9 pt shape.
    const uint32_t old_id = q.char_shapes[2].char_shape_id;
    EXPECT_EQ(q.char_shapes[0].start, 0u);
    EXPECT_EQ(q.char_shapes[1], (model::CharShapeRef{8, old_id}));
    EXPECT_EQ(q.char_shapes[2].start, 9u);
    EXPECT_EQ(f.info().char_shapes[q.char_shapes[0].char_shape_id].base_size, 900);
    const auto* number = q.controls[0].auto_number();
    ASSERT_TRUE(number);
    EXPECT_EQ(number->number_type, model::NumberType::Footnote);
    EXPECT_EQ(number->number, 3);
    EXPECT_EQ(number->suffix_char, U')');
    // The note's own box is its origin.
    const auto& ps = f.info().para_shapes[q.para_shape_id];
    EXPECT_EQ(ps.margin_left, 0);
    EXPECT_EQ(ps.margin_right, 0);
    EXPECT_EQ(q.line_segs[0].vertical_pos, 0);
    // The context outlives the note, so the flag must be down again before later content is built.
    EXPECT_FALSE(f.context.in_note);
}

TEST(SmartExportRunControls, FootnoteLinksAndRanges) {
    Fixture f;
    const Json note_para = paragraph_block(Json::array({link_run("see", "https://x")}));
    const auto p = build(f, Json::array({note_run(1, Json::array({note_para}))}));
    ASSERT_TRUE(p) << p.error();
    const auto& q = p->controls[0].note()->paragraphs[0];
    // The prefix adds two characters and one control, so the link's range moves from {0, 3, 0} to
    // {2, 5, 1}. Without that shift it would cover the number and point to the wrong control.
    EXPECT_EQ(q.field_ranges[0], (model::FieldRange{2, 5, 1}));
    EXPECT_EQ(q.controls[1].field()->id, 10001u);  // the link takes its id before the note
    EXPECT_EQ(p->controls[0].note()->instance_id, 10002u);
}

// Numbers must be JSON integers from 1 to 65535, so 1.0 is refused although its value is whole. A
// note needs at least one paragraph and 51 are too many. Bookmarks and tables are not allowed
// inside.
TEST(SmartExportRunControls, FootnoteFailures) {
    const Json para = paragraph_block(Json::array({text_run("n")}));
    Json many = Json::array();
    for (int i = 0; i < 51; ++i) many.push_back(para);
    Json rich = paragraph_block(Json::array({Json{{"bookmark", "b"}}}));
    Json table = para;
    table["type"] = "table";
    struct Case {
        Json run;
        const char* error;
    };
    const Case cases[] = {
        {note_run(0, Json::array({para})), "Invalid footnote number"},
        {note_run(65536, Json::array({para})), "Invalid footnote number"},
        {note_run(1.0, Json::array({para})), "Invalid footnote number"},
        {note_run(1, Json::object()), "Invalid paragraphs"},
        {note_run(1, Json::array()), "Invalid footnote paragraphs"},
        {note_run(1, many), "Invalid footnote paragraphs"},
        {note_run(1, Json::array({rich})), "Unsupported footnote content"},
        {note_run(1, Json::array({table})), "Unsupported footnote content"},
    };
    for (const auto& c : cases) {
        Fixture f;
        EXPECT_EQ(build(f, Json::array({c.run})).error(), c.error) << c.run.dump().substr(0, 80);
    }
    Fixture f;
    EXPECT_TRUE(build(f, Json::array({note_run(65535, Json::array({para}))})));
}

// The size is taken as JSON so that a case can pass a string. The script becomes the equation,
// while the LaTeX form serves the preview text.
Json math_run(Json script, Json size = 12) {
    return Json{{"math", {{"script", std::move(script)}, {"latex", "\\frac{a}{b}"}}}, {"size", std::move(size)},
                {"color", "0000FF"}};
}

// Sizes from 6 to 72 pt are accepted with both ends included, and a script may have up to 32768
// characters. A script of nothing but white space counts as empty.
TEST(SmartExportRunControls, Equations) {
    struct Case {
        Json run;
        const char* error;
    };
    const Case cases[] = {
        {math_run("a over b", 5.9), "Equation size limit"},
        {math_run("a over b", 72.1), "Equation size limit"},
        {math_run("a over b", 6), nullptr},
        {math_run("a over b", 72), nullptr},
        {math_run("a over b", "12"), "Invalid size"},
        {math_run(" \n\t "), "Invalid equation"},
        {math_run(5), "Invalid equation"},
        {math_run(std::string(32769, 'x')), "Invalid equation"},
        {math_run(std::string(32768, 'x')), nullptr},
    };
    for (const auto& c : cases) {
        Fixture f;
        const auto p = build(f, Json::array({c.run}));
        if (c.error) {
            EXPECT_EQ(p.error(), c.error) << c.run.dump().substr(0, 60);
            continue;
        }
        ASSERT_TRUE(p) << c.run.dump().substr(0, 60) << p.error();
        const auto* eq = p->controls[0].equation();
        ASSERT_TRUE(eq);
        EXPECT_GT(eq->common.width, 0u);
        EXPECT_GT(eq->common.height, 0u);
        EXPECT_EQ(eq->common.attr, 0x002A2301u);
        EXPECT_TRUE(eq->common.treat_as_char);
        EXPECT_EQ(eq->common.vert_rel_to, model::VertRelTo::Page);
        EXPECT_EQ(eq->font_name, "HYhwpEQ");
        EXPECT_EQ(eq->version, "Equation Version 60");
        // The input 0000FF is blue, and blue sits in the third byte of the stored colour.
        EXPECT_EQ(eq->color, 0x00FF0000u);
        EXPECT_GE(eq->baseline, 0);
        EXPECT_LE(eq->baseline, 100);
        // Font sizes are kept in hundredths of a point, so 12 becomes 1200.
        EXPECT_EQ(eq->font_size, c.run["size"].get<double>() * 100);
        // With minimum spacing the line can grow to hold the equation, which a fixed height would
        // not allow.
        EXPECT_EQ(f.info().para_shapes[p->para_shape_id].line_spacing_type, model::LineSpacingType::Minimum);
        // The line is as tall as the equation.
        EXPECT_GE(static_cast<uint32_t>(p->line_segs[0].line_height), eq->common.height);
        // The equation adds its LaTeX and a line break, and the end of the paragraph adds the
        // second break.
        EXPECT_EQ(f.context.preview_text, "\\frac{a}{b}\n\n");
    }
    // Control codes in a script are replaced; the script is kept otherwise.
    Fixture f;
    const auto p = build(f, Json::array({math_run(" a\x0B" "over b ")}));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->controls[0].equation()->script, " a over b ");
}

// With 5000 nested groups either outcome is accepted. What matters is that the build returns at
// all, since recursion without a limit could exhaust the stack.
TEST(SmartExportRunControls, DeeplyNestedEquationScriptsAreBounded) {
    Fixture f;
    const std::string deep = std::string(5000, '{') + "x" + std::string(5000, '}');
    const auto p = build(f, Json::array({math_run(deep)}));
    EXPECT_TRUE(p || p.error() == "Invalid equation layout");
}

TEST(SmartExportRunControls, InlineShapesAndPendingObjects) {
    Fixture f;
    const Json shape = {{"preset", "ellipse"}, {"width", 10}, {"height", 30}, {"outlineWidth", 1}};
    const auto p = build(f, Json::array({text_run("a"), Json{{"shape", shape}}}));
    ASSERT_TRUE(p) << p.error();
    EXPECT_EQ(p->control_mask, 0x800u);
    // The line takes the height of the shape, 30 × 75 = 2250.
    EXPECT_EQ(p->line_segs[0].line_height, 2250);  // the shape is taller than the line
    EXPECT_EQ(f.info().para_shapes[p->para_shape_id].line_spacing_type, model::LineSpacingType::Minimum);
    // A run kind decided by its first key, whatever the value.
    EXPECT_EQ(build(f, Json::array({Json{{"bookmark", nullptr}, {"note", 1}}})).error(), "Invalid bookmark");
}

}  // namespace
}  // namespace drel::smart_export

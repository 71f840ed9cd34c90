// Paragraph content: text positions, char-shape runs, hyperlink and
// bookmark fields, page-number fields, notes with their stories, and the
// refusals of text and objects HWP cannot hold.

#include <cstring>

#include <gtest/gtest.h>

#include "support/conversion_fixture.h"
#include "worker/word_to_hwp/paragraphs.h"

namespace mirn::word_to_hwp {
namespace {

using testing::Conversion;
using testing::gap;
using testing::object_paragraph;
using testing::text_paragraph;

struct Converted {
    std::string failure;
    model::HwpParagraph p;
};
Converted convert(Conversion& c, const doc::Paragraph& para, std::string_view id = "s0/b0") {
    auto got = convert_paragraph_content_to_hwp(c.ctx(), para, id, 0);
    if (!got) return {got.error(), {}};
    return {"", std::move(*got)};
}
std::vector<uint32_t> offsets(const model::HwpParagraph& p) { return {p.char_offsets.begin(), p.char_offsets.end()}; }

TEST(ParagraphContent, TextPositions) {
    Conversion c;
    const Converted empty = convert(c, doc::Paragraph{});
    ASSERT_EQ(empty.failure, "");
    EXPECT_EQ(empty.p.text, "");
    EXPECT_EQ(empty.p.char_count, 1u);
    ASSERT_EQ(empty.p.char_shapes.size(), 1u);
    EXPECT_EQ(empty.p.char_shapes[0].start, 0u);
    EXPECT_EQ(c.last_item(), (worker::ReportItem{"s0/b0", "paragraph", "native", "NATIVE_OBJECT"}));

    const Converted tab = convert(c, text_paragraph("a\tb"));
    EXPECT_EQ(offsets(tab.p), (std::vector<uint32_t>{0, 1, 9}));
    EXPECT_EQ(tab.p.char_count, 11u);
    const Converted wide = convert(c, text_paragraph("a\xF0\x9F\x98\x80" "b\nc"));  // a, U+1F600, b, LF, c
    EXPECT_EQ(offsets(wide.p), (std::vector<uint32_t>{0, 1, 3, 4, 5}));
    EXPECT_EQ(wide.p.text, "a\xF0\x9F\x98\x80" "b\nc");
    EXPECT_EQ(c.report.source.paragraphs, 3u);
    EXPECT_EQ(c.report.source.textCharacters, 8u);
    EXPECT_EQ(c.report.output.textCharacters, 8u);
}

TEST(ParagraphContent, RefusedText) {
    const struct {
        std::string text;
        std::string failure;
        std::string kind;
    } cases[] = {
        {"a\rb", gap("CONTROL_CHARACTER_MAPPING"), "text"},
        {"a\x01", gap("CONTROL_CHARACTER_MAPPING"), "text"},
        {"a\xC2\x85", gap("CONTROL_CHARACTER_MAPPING"), "text"},  // U+0085
        {"a\x0C" "b", gap("INLINE_PAGE_BREAK_MAPPING"), "paragraph"},
        {"\xEF\xBF\xBC", gap("OBJECT_SLOT_MISMATCH"), "paragraph"},  // a mark without its object
    };
    for (const auto& k : cases) {
        Conversion c;
        doc::Paragraph p;
        p.text = k.text;
        EXPECT_EQ(convert(c, p).failure, k.failure) << k.text;
        EXPECT_EQ(c.last_item().kind, k.kind) << k.text;
    }
}

TEST(ParagraphContent, RunsAndHyperlinks) {
    Conversion c;
    doc::Paragraph p;
    p.text = "linkplain";
    doc::CharProps linked;
    linked.link = "https://example.com/";
    doc::CharProps bold;
    bold.bold = true;
    p.runs = {doc::Run{4, linked}, doc::Run{5, bold}};
    const Converted got = convert(c, p);
    ASSERT_EQ(got.failure, "");
    ASSERT_EQ(got.p.controls.size(), 1u);
    const model::Field* field = got.p.controls[0].field();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->field_type, model::FieldType::Hyperlink);
    EXPECT_EQ(field->command, "https://example.com/");
    EXPECT_EQ(offsets(got.p), (std::vector<uint32_t>{8, 9, 10, 11, 20, 21, 22, 23, 24}));
    ASSERT_EQ(got.p.field_ranges.size(), 1u);
    EXPECT_EQ(got.p.field_ranges[0].start_char_idx, 0u);
    EXPECT_EQ(got.p.field_ranges[0].end_char_idx, 4u);
    ASSERT_EQ(got.p.char_shapes.size(), 2u);
    EXPECT_EQ(got.p.char_shapes[0].start, 8u);  // nothing covers the field's begin control
    EXPECT_EQ(got.p.char_shapes[1].start, 20u);
    EXPECT_EQ(got.p.char_count, 26u);

    // Adjacent runs with the same target stay one field; another target opens a second.
    doc::CharProps other = linked;
    other.link = "https://example.org/";
    doc::CharProps same_bold = linked;
    same_bold.bold = true;
    p.text = "abc";
    p.runs = {doc::Run{1, linked}, doc::Run{1, same_bold}, doc::Run{1, other}};
    const Converted two = convert(c, p);
    EXPECT_EQ(two.p.controls.size(), 2u);
    EXPECT_EQ(two.p.field_ranges.size(), 2u);
}

// A least pitch over text of several sizes that lies between the smallest
// and the tallest size: the lines of the taller characters grow past their
// size as a word processor sets them, which a gap below each line keeps
// and a minimum does not. Elsewhere the least pitch stays a minimum.
TEST(ParagraphContent, ALeastPitchBetweenTheTextSizesIsAGapBelowEachLine) {
    using R = doc::LineSpacing::Rule;
    using T = model::LineSpacingType;
    const struct {
        const char* name;
        std::vector<float> sizes;  // one run each; 0: a run of a bookmark's marks alone
        float least;
        T type;
        int32_t spacing;   // 200 per point
        float mark = 0.0f;  // the paragraph mark's size, over text past the runs
    } cases[] = {
        {"between two sizes", {10.0f, 16.0f, 10.0f}, 14.0f, T::SpaceOnly, 800},
        {"below every size", {10.0f, 16.0f}, 9.0f, T::Minimum, 1800},
        {"at the smallest size", {10.0f, 16.0f}, 10.0f, T::Minimum, 2000},
        {"above every size", {10.0f, 16.0f}, 18.0f, T::Minimum, 3600},
        {"one size", {10.0f, 10.0f}, 14.0f, T::Minimum, 2800},
        {"a run of object marks takes no size", {0.0f, 10.0f}, 14.0f, T::Minimum, 2800},
        {"text past the runs at the mark's size", {10.0f}, 14.0f, T::SpaceOnly, 800, 16.0f},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Conversion c;
        doc::Paragraph p;
        p.props.line_spacing = doc::LineSpacing{R::AtLeast, k.least};
        for (const float size : k.sizes) {
            doc::CharProps props;
            if (size > 0.0f) {
                props.size = size;
                p.text += "ab";
                p.runs.push_back(doc::Run{2, props});
            } else {
                props.size = 30.0f;
                p.text += "\xEF\xBF\xBC\xEF\xBF\xBC";
                p.runs.push_back(doc::Run{6, props});
                p.objects.push_back(doc::InlineObject{doc::obj::BookmarkStart{"mark"}});
                p.objects.push_back(doc::InlineObject{doc::obj::BookmarkEnd{"mark"}});
            }
        }
        if (k.mark > 0.0f) {
            p.mark.size = k.mark;
            p.text += "cd";
        }
        const Converted got = convert(c, p);
        ASSERT_EQ(got.failure, "");
        const model::ParaShape& shape = c.info().para_shapes.at(got.p.para_shape_id);
        EXPECT_EQ(shape.line_spacing_type, k.type);
        EXPECT_EQ(shape.line_spacing, k.spacing);
    }
}

// A least pitch over the text of a paragraph that holds a drawing set in
// the line, taller than that pitch: HWP's percentage sets the text's lines
// at their size times it and adds the same share of the text's size below
// the drawing's line, where a minimum would set the drawing's line at its
// bare height. A pitch the drawings do not pass, a floating drawing, or a
// pitch no taller than the text stay a minimum. A floating drawing stands
// in no line: over text of two sizes the pitch between them is the gap
// below each line, as it is without the drawing.
TEST(ParagraphContent, ALeastPitchBelowADrawingSetInTheLineIsAPercentage) {
    using R = doc::LineSpacing::Rule;
    using T = model::LineSpacingType;
    const struct {
        const char* name;
        std::vector<float> sizes;  // one run of text each
        float drawing;             // the rectangle's height
        bool floating;
        float least;
        T type;
        int32_t spacing;  // percent, or 200 per point
    } cases[] = {
        {"below a tall drawing", {10.0f}, 60.0f, false, 16.0f, T::Percent, 160},
        {"over two sizes, from the smallest", {10.0f, 12.0f}, 60.0f, false, 16.0f, T::Percent, 160},
        {"a drawing no taller than the pitch", {10.0f}, 12.0f, false, 16.0f, T::Minimum, 3200},
        {"the drawing's own line", {10.0f}, 60.0f, false, 60.0f, T::Minimum, 12000},
        {"no taller than the text", {10.0f}, 60.0f, false, 10.0f, T::Minimum, 2000},
        {"a floating drawing", {10.0f}, 60.0f, true, 16.0f, T::Minimum, 3200},
        {"a floating drawing over two sizes", {10.0f, 18.0f}, 60.0f, true, 16.0f, T::SpaceOnly, 1200},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Conversion c;
        doc::obj::Shape rect;
        rect.kind = doc::ShapeKind::Rectangle;
        rect.w = 60.0f;
        rect.h = k.drawing;
        if (k.floating) {
            rect.float_.wrap = doc::WrapKind::Square;
            rect.float_.v_rel = doc::RelativeFrom::Paragraph;
        }
        doc::Paragraph p = object_paragraph({doc::InlineObject{rect}});
        p.props.line_spacing = doc::LineSpacing{R::AtLeast, k.least};
        doc::CharProps mark_run;  // the object mark's run takes no size of its own
        mark_run.size = 40.0f;
        p.runs.front().props = mark_run;
        for (const float size : k.sizes) {
            doc::CharProps props;
            props.size = size;
            p.text += "ab";
            p.runs.push_back(doc::Run{2, props});
        }
        const Converted got = convert(c, p);
        ASSERT_EQ(got.failure, "");
        const model::ParaShape& shape = c.info().para_shapes.at(got.p.para_shape_id);
        EXPECT_EQ(shape.line_spacing_type, k.type);
        EXPECT_EQ(shape.line_spacing, k.spacing);
    }
}

// A run of spaces whose spacing takes in the widening to HWP's half-em
// space (as the HWP to DOCX direction writes it) comes back without it, as
// HWP sets the space that wide itself; text runs keep their spacing, and
// their spaces the font's own width, as Word gives them.
TEST(ParagraphContent, SpaceRunsGiveUpTheirWideningToHalfAnEm) {
    const struct {
        const char* name;
        const char* text;
        float spacing;   // points, HCR Batang at 10 pt: its space widens by 2 pt
        int8_t percent;  // the char shape's spacing
        bool half_em;    // the run's spaces are HWP's half-em ones
    } cases[] = {
        {"the widening alone", "  ", 2.0f, 0, true},
        {"the widening over a spacing of its own", " ", 3.0f, 10, true},
        {"the widening over a negative spacing", " ", 1.7f, -3, true},
        {"text keeps its spacing", "x", 2.0f, 20, false},
        {"spaces with text", "x ", 2.0f, 20, false},
    };
    for (const auto& c : cases) {
        Conversion conv;
        doc::CharProps props;
        props.font = "함초롬바탕";
        props.size = 10.0f;
        doc::CharProps wide = props;
        wide.spacing = c.spacing;
        doc::Paragraph p;
        p.text = std::string("a") + c.text + "b";
        p.runs = {doc::Run{1, props}, doc::Run{std::strlen(c.text), wide}, doc::Run{1, props}};
        const Converted got = convert(conv, p);
        ASSERT_EQ(got.failure, "") << c.name;
        const auto& shapes = conv.info().char_shapes;
        ASSERT_GE(got.p.char_shapes.size(), 1u) << c.name;
        const auto shape_at = [&](uint32_t position) {
            uint32_t id = 0;
            for (const auto& ref : got.p.char_shapes)
                if (ref.start <= position) id = ref.char_shape_id;
            return shapes.at(id);
        };
        EXPECT_EQ(shape_at(0).spacings[0], 0) << c.name;
        EXPECT_EQ(shape_at(1).spacings[0], c.percent) << c.name;
        EXPECT_TRUE(shape_at(0).use_font_space) << c.name;
        EXPECT_EQ(shape_at(1).use_font_space, !c.half_em) << c.name;
        // No shape of the widened run is left over unused.
        for (const auto& shape : shapes)
            EXPECT_TRUE(shape.spacings[0] == 0 || shape.spacings[0] == c.percent) << c.name;
    }
}

// A hyperlink written as a field converts as the same link on the text's
// runs would: pieces of text, each with an optional link of its own, and
// objects between them.
struct Piece {
    std::string text;
    std::optional<doc::InlineObject> object;
    std::optional<std::string> link;
};
Piece text(std::string t, std::optional<std::string> link = std::nullopt) { return {std::move(t), std::nullopt, std::move(link)}; }
Piece start(std::string instr) { return {"", doc::InlineObject{doc::obj::FieldStart{std::move(instr), false, false}}, {}}; }
Piece end() { return {"", doc::InlineObject{doc::obj::FieldEnd{}}, {}}; }
Piece simple(std::string instr, std::string shown, std::optional<std::string> link = std::nullopt) {
    doc::obj::Field f;
    f.instr = std::move(instr);
    f.result = std::move(shown);
    return {"", doc::InlineObject{std::move(f)}, std::move(link)};
}
Piece mark(std::string name, bool end = false, std::optional<std::string> link = std::nullopt) {
    if (end) return {"", doc::InlineObject{doc::obj::BookmarkEnd{std::move(name)}}, std::move(link)};
    return {"", doc::InlineObject{doc::obj::BookmarkStart{std::move(name)}}, std::move(link)};
}
doc::Paragraph pieces_paragraph(const std::vector<Piece>& pieces) {
    doc::Paragraph p;
    for (const Piece& piece : pieces) {
        doc::CharProps props;
        props.link = piece.link;
        const std::string t = piece.object ? std::string("\xEF\xBF\xBC") : piece.text;
        if (piece.object) p.objects.push_back(*piece.object);
        p.text += t;
        p.runs.push_back(doc::Run{t.size(), props});
    }
    return p;
}

TEST(ParagraphContent, HyperlinkFieldsConvertAsLinkedRuns) {
    const std::string linked = "https://example.com/";
    const struct {
        std::vector<Piece> field, runs;  // the field's form; the same as linked runs
        std::string target;
    } cases[] = {
        // What our HWP to DOCX conversion writes: the target quoted, its
        // backslashes doubled.
        {{text("a"), start(" HYPERLINK \"http\\\\://e.com\" "), text("bc"), end(), text("d")},
         {text("a"), text("bc", "http\\://e.com"), text("d")}, "http\\://e.com"},
        {{start("HYPERLINK \"a\\\"b\""), text("x"), end()}, {text("x", "a\"b")}, "a\"b"},
        {{start("hyperlink " + linked), text("x"), end()}, {text("x", linked)}, linked},
        {{start("HYPERLINK \"\xED\x95\x9C\""), text("x"), end()}, {text("x", "\xED\x95\x9C")}, "\xED\x95\x9C"},
        // A run inside linked to the same target, objects inside, a link of
        // the same target just before: all one hyperlink.
        {{text("a", linked), start("HYPERLINK \"" + linked + "\""), text("b", linked), mark("m"), text("c"),
          mark("m", true), end()},
         {text("a", linked), text("b", linked), mark("m", false, linked), text("c", linked), mark("m", true, linked)},
         linked},
        // Another link before ends where the field begins.
        {{text("a", "x"), start("HYPERLINK y"), text("b"), end()}, {text("a", "x"), text("b", "y")}, "x"},
        // The same hyperlink as a simple field, its shown text in the field.
        {{text("a"), simple(" HYPERLINK \"http\\\\://e.com\" ", "bc"), text("d")},
         {text("a"), text("bc", "http\\://e.com"), text("d")}, "http\\://e.com"},
        {{simple("HYPERLINK t", "x\ty"), text("z")}, {text("x\ty", "t"), text("z")}, "t"},
        {{text("a", "x"), simple("HYPERLINK y", "b")}, {text("a", "x"), text("b", "y")}, "x"},
    };
    for (const auto& k : cases) {
        Conversion c, d;
        const Converted field = convert(c, pieces_paragraph(k.field));
        const Converted runs = convert(d, pieces_paragraph(k.runs));
        ASSERT_EQ(field.failure, "") << k.target;
        ASSERT_EQ(runs.failure, "") << k.target;
        EXPECT_EQ(field.p.text, runs.p.text) << k.target;
        EXPECT_EQ(offsets(field.p), offsets(runs.p)) << k.target;
        EXPECT_EQ(std::vector<model::CharShapeRef>(field.p.char_shapes.begin(), field.p.char_shapes.end()),
                  std::vector<model::CharShapeRef>(runs.p.char_shapes.begin(), runs.p.char_shapes.end()))
            << k.target;
        EXPECT_EQ(std::vector<model::FieldRange>(field.p.field_ranges.begin(), field.p.field_ranges.end()),
                  std::vector<model::FieldRange>(runs.p.field_ranges.begin(), runs.p.field_ranges.end()))
            << k.target;
        EXPECT_EQ(field.p.char_count, runs.p.char_count) << k.target;
        ASSERT_EQ(field.p.controls.size(), runs.p.controls.size()) << k.target;
        ASSERT_NE(field.p.controls[0].field(), nullptr);
        EXPECT_EQ(field.p.controls[0].field()->field_type, model::FieldType::Hyperlink);
        EXPECT_EQ(field.p.controls[0].field()->command, k.target);
        for (size_t i = 0; i < field.p.controls.size(); ++i)
            EXPECT_EQ(field.p.controls[i].field()->command, runs.p.controls[i].field()->command) << k.target;
        EXPECT_EQ(c.report.items, d.report.items) << k.target;
    }
}

TEST(ParagraphContent, AHyperlinkFieldOverNothingStaysAnEmptyHyperlink) {
    Conversion c;
    const Converted got = convert(c, pieces_paragraph({text("a"), start("HYPERLINK \"t\""), end(), text("b")}));
    ASSERT_EQ(got.failure, "");
    EXPECT_EQ(got.p.text, "ab");
    EXPECT_EQ(offsets(got.p), (std::vector<uint32_t>{0, 17}));
    ASSERT_EQ(got.p.controls.size(), 1u);
    EXPECT_EQ(got.p.controls[0].field()->command, "t");
    ASSERT_EQ(got.p.field_ranges.size(), 1u);
    EXPECT_EQ(got.p.field_ranges[0], (model::FieldRange{1, 1, 0}));
    EXPECT_EQ(got.p.char_count, 19u);

    // Inside an open link of its target it adds nothing.
    Conversion d;
    const Converted inside =
        convert(d, pieces_paragraph({text("a", "t"), start("HYPERLINK t"), end(), text("b", "t")}));
    ASSERT_EQ(inside.failure, "");
    EXPECT_EQ(inside.p.controls.size(), 1u);
    EXPECT_EQ(inside.p.field_ranges.size(), 1u);
    EXPECT_EQ(offsets(inside.p), (std::vector<uint32_t>{8, 9}));
}

TEST(ParagraphContent, OtherFieldsStayRefused) {
    const struct {
        std::vector<Piece> pieces;
        std::string source_id;  // of the refused item
    } cases[] = {
        {{start("HYPERLINK \\l \"here\""), text("x"), end()}, "s0/b0/o0"},
        {{start("HYPERLINK \"a\" \\o \"tip\""), text("x"), end()}, "s0/b0/o0"},
        {{start("HYPERLINK \"a\" \\* MERGEFORMAT"), text("x"), end()}, "s0/b0/o0"},
        {{start("HYPERLINK \"a\" \"b\""), text("x"), end()}, "s0/b0/o0"},
        {{start("HYPERLINK \"unclosed"), text("x"), end()}, "s0/b0/o0"},
        {{start("HYPERLINK \"a\\\""), text("x"), end()}, "s0/b0/o0"},  // the backslash takes the last mark
        // An empty target: what a field nested in the target leaves of it.
        {{start("HYPERLINK \"\""), text("x"), end()}, "s0/b0/o0"},
        {{start("HYPERLINK C:\\x"), text("x"), end()}, "s0/b0/o0"},
        {{start("HYPERLINK"), text("x"), end()}, "s0/b0/o0"},
        {{start("HYPERLINKS \"a\""), text("x"), end()}, "s0/b0/o0"},
        {{start("REF \"a\""), text("x"), end()}, "s0/b0/o0"},
        // A field opening inside: the outer one is refused at its start.
        {{start("HYPERLINK a"), start("HYPERLINK b"), text("x"), end(), end()}, "s0/b0/o0"},
        // No end in the paragraph.
        {{text("w"), start("HYPERLINK a"), text("x")}, "s0/b0/o0"},
        // A link inside to another target.
        {{start("HYPERLINK a"), text("x"), text("y", "b"), end()}, "s0/b0/o0"},
        // An end without its start.
        {{text("x"), end()}, "s0/b0/o0"},
        // A field inside the instruction built part of the target.
        {{[] {
              Piece p = start("HYPERLINK \"http://x/?id=\"");
              std::get<doc::obj::FieldStart>(p.object->v).instruction_held_field = true;
              return p;
          }(),
          text("x"), end()},
         "s0/b0/o0"},
        // Simple fields: a switch, a hyperlink inside a link or another
        // hyperlink field, an empty target.
        {{simple("HYPERLINK \\l \"here\"", "x")}, "s0/b0/o0"},
        {{simple("HYPERLINK a", "x", "b")}, "s0/b0/o0"},
        {{start("HYPERLINK a"), simple("HYPERLINK a", "x"), end()}, "s0/b0/o1"},
        {{simple("HYPERLINK \"\"", "x")}, "s0/b0/o0"},
    };
    for (const auto& k : cases) {
        Conversion c;
        EXPECT_EQ(convert(c, pieces_paragraph(k.pieces)).failure, gap("FIELD_SEMANTICS_MAPPING")) << k.source_id;
        EXPECT_EQ(c.last_item().kind, "field");
        EXPECT_EQ(c.last_item().sourceId, k.source_id);
    }
}

TEST(ParagraphContent, Bookmarks) {
    Conversion c;
    doc::Paragraph p = object_paragraph({{doc::obj::BookmarkStart{"here"}}, {doc::obj::BookmarkEnd{"here"}}}, "x");
    const Converted got = convert(c, p);
    ASSERT_EQ(got.failure, "");
    ASSERT_EQ(got.p.controls.size(), 1u);
    EXPECT_EQ(got.p.controls[0].field()->field_type, model::FieldType::Bookmark);
    EXPECT_EQ(got.p.controls[0].field()->command, "here");
    ASSERT_EQ(got.p.field_ranges.size(), 1u);
    EXPECT_EQ(got.p.field_ranges[0].start_char_idx, 1u);
    EXPECT_EQ(got.p.field_ranges[0].end_char_idx, 2u);
    EXPECT_EQ(got.p.text, "xx");
    EXPECT_EQ(c.report.items.size(), 1u);  // bookmarks themselves record nothing

    EXPECT_EQ(convert(c, object_paragraph({{doc::obj::BookmarkStart{"open"}}})).failure,
              gap("CROSS_PARAGRAPH_BOOKMARK_MAPPING"));
    Conversion d;
    EXPECT_EQ(convert(d, object_paragraph({{doc::obj::BookmarkEnd{"x"}}})).failure, "BOOKMARK_RANGE_MAPPING");
    Conversion e;
    EXPECT_EQ(convert(e, object_paragraph({{doc::obj::BookmarkStart{"a"}}, {doc::obj::BookmarkStart{"a"}}})).failure,
              gap("DUPLICATE_BOOKMARK"));
    EXPECT_EQ(e.last_item().sourceId, "s0/b0/o1");
}

TEST(ParagraphContent, PageNumberFields) {
    // The number shape: the format switches our HWP to DOCX conversion
    // writes (digits, Roman numerals, letters), else the section's page
    // number format. A Roman switch's result may be the numerals Word
    // writes there (`number` the value they show).
    const struct {
        std::string instr, result;
        bool dirty;
        std::string failure;
        uint8_t section_format = 0, format = 0;
        std::string number = "";
    } cases[] = {
        {"PAGE", "7", false, ""},
        {" page ", "07", false, gap("PAGE_FIELD_RESULT_MAPPING")},
        {"PAGE", "65535", false, ""},
        {"PAGE", "65536", false, gap("PAGE_FIELD_RESULT_MAPPING")},
        {"PAGE", "+7", false, gap("PAGE_FIELD_RESULT_MAPPING")},
        {"PAGE", "7 ", false, gap("PAGE_FIELD_RESULT_MAPPING")},
        {"PAGE", "7", true, gap("FIELD_SEMANTICS_MAPPING")},
        {"PAGE \\* roman", "vii", false, "", 0, 3, "7"},
        {"PAGE \\* ROMAN", "XLIV", false, "", 3, 2, "44"},
        {"PAGE \\* ROMAN", "9", false, "", 0, 2},
        {"PAGE \\* ROMAN", "vii", false, gap("PAGE_FIELD_RESULT_MAPPING")},
        {"PAGE \\* roman", "iiii", false, gap("PAGE_FIELD_RESULT_MAPPING")},
        {"PAGE \\* Arabic", "7", false, "", 3, 0},
        {"PAGE \\* alphabetic", "g", false, gap("PAGE_FIELD_RESULT_MAPPING")},
        {"PAGE \\* CardText", "7", false, gap("FIELD_SEMANTICS_MAPPING")},
        {"PAGE \\* ALPHABETIC", "1", false, "", 0, 4},
        {" PAGE \\* alphabetic ", "1", false, "", 2, 5},
        {"PAGE \\* ALPHABETIC \\* MERGEFORMAT", "1", false, gap("FIELD_SEMANTICS_MAPPING")},
        {"PAGE", "7", false, "", 2, 2},
        {"NUMPAGES", "3", false, gap("FIELD_SEMANTICS_MAPPING")},
    };
    for (const auto& k : cases) {
        Conversion c;
        c.ctx().page_number_format = k.section_format;
        doc::obj::Field f;
        f.instr = k.instr;
        f.result = k.result;
        f.dirty = k.dirty;
        const Converted got = convert(c, object_paragraph({{f}}, "p"));
        EXPECT_EQ(got.failure, k.failure) << k.instr << " " << k.result;
        if (!k.failure.empty()) {
            EXPECT_EQ(c.last_item().kind, "field");
            EXPECT_EQ(c.last_item().sourceId, "s0/b0/o0");
            continue;
        }
        ASSERT_EQ(got.p.controls.size(), 1u);
        const model::AutoNumber* n = got.p.controls[0].auto_number();
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(n->number_type, model::NumberType::Page);
        EXPECT_EQ(n->format, k.format) << k.instr;
        const std::string& number = k.number.empty() ? k.result : k.number;
        EXPECT_EQ(std::to_string(n->number), number) << k.instr;
        EXPECT_EQ(std::to_string(n->stored_number), number) << k.instr;
        EXPECT_EQ(got.p.text, "p ");
        EXPECT_EQ(offsets(got.p), (std::vector<uint32_t>{0, 1}));
        EXPECT_EQ(got.p.char_count, 10u);
        EXPECT_EQ(c.report.source.textCharacters, 1 + k.result.size());
    }
}

TEST(ParagraphContent, RefusedObjects) {
    const struct {
        doc::InlineObject object;
        std::string failure;
        std::string kind;
    } cases[] = {
        {{doc::obj::FieldStart{}}, gap("FIELD_SEMANTICS_MAPPING"), "field"},
        {{doc::obj::Opaque{}}, gap("OPAQUE_OBJECT_MAPPING"), "opaque"},
        {{doc::obj::PositionalTab{}}, gap("NATIVE_OBJECT_MAPPING"), "object"},
        {{doc::obj::Ruby{}}, gap("NATIVE_OBJECT_MAPPING"), "object"},
        {{doc::obj::NoteRef{doc::NoteKind::Footnote, 1, "*"}}, gap("CUSTOM_NOTE_MARK_MAPPING"), "note"},
        {{doc::obj::NoteRef{doc::NoteKind::Footnote, 99, ""}}, "MISSING_STORY", ""},
    };
    for (const auto& k : cases) {
        Conversion c;
        EXPECT_EQ(convert(c, object_paragraph({k.object})).failure, k.failure) << k.failure;
        if (!k.kind.empty()) EXPECT_EQ(c.last_item().kind, k.kind);
    }
}

TEST(ParagraphContent, NotesHoldTheirStoryWithoutTheirOwnMark) {
    Conversion c;
    // Each note story opens with the reference to its own note, as the
    // DOCX reader gives it.
    const auto story = [&](doc::NoteKind kind, uint32_t id, std::string text) {
        doc::Paragraph p = object_paragraph({{doc::obj::NoteRef{kind, id, ""}}});
        doc::CharProps superscript;
        superscript.vert_align = doc::RunVertAlign::Superscript;
        p.runs[0].props = superscript;
        p.text += text;
        p.runs.push_back(doc::Run{text.size(), doc::CharProps{}});
        c.word.parts[id].blocks = {doc::make_block(std::move(p))};
    };
    story(doc::NoteKind::Footnote, 5, " note text");
    story(doc::NoteKind::Endnote, 6, " end text");
    const Converted got = convert(c, object_paragraph({{doc::obj::NoteRef{doc::NoteKind::Footnote, 5, ""}},
                                                        {doc::obj::NoteRef{doc::NoteKind::Endnote, 6, ""}}},
                                                       "x"));
    ASSERT_EQ(got.failure, "");
    ASSERT_EQ(got.p.controls.size(), 2u);
    EXPECT_EQ(got.p.controls[0].kind(), model::ControlKind::Footnote);
    EXPECT_EQ(got.p.controls[1].kind(), model::ControlKind::Endnote);
    for (const auto& control : got.p.controls) {
        const model::Note* note = control.note();
        ASSERT_NE(note, nullptr);
        EXPECT_EQ(note->number, 1);
        ASSERT_EQ(note->paragraphs.size(), 1u);
        const model::HwpParagraph& inner = note->paragraphs[0];
        EXPECT_TRUE(inner.controls.empty());
        EXPECT_EQ(inner.text.front(), ' ');
        EXPECT_EQ(inner.char_offsets.front(), 0u);
        ASSERT_EQ(inner.char_shapes.size(), 1u);  // the mark leaves no run behind
        EXPECT_EQ(inner.char_shapes[0].start, 0u);
    }
    EXPECT_EQ(got.p.controls[0].note()->paragraphs[0].text, " note text");
    EXPECT_EQ(c.ctx().referenced_stories, (StoryIdSet{5, 6}));
    EXPECT_EQ(c.ctx().note_numbers.footnote, 1);
    EXPECT_EQ(c.ctx().note_numbers.endnote, 1);
    EXPECT_EQ(c.blocked_count(), 0u);
}

TEST(ParagraphContent, ANoteStoryReferringToAnotherActiveStoryIsACycle) {
    Conversion c;
    // Footnote 5 refers to endnote 6, whose story refers back to footnote 5.
    c.word.parts[5].blocks = {doc::make_block(object_paragraph({{doc::obj::NoteRef{doc::NoteKind::Endnote, 6, ""}}}))};
    c.word.parts[6].blocks = {doc::make_block(object_paragraph({{doc::obj::NoteRef{doc::NoteKind::Footnote, 5, ""}}}))};
    EXPECT_EQ(convert(c, object_paragraph({{doc::obj::NoteRef{doc::NoteKind::Footnote, 5, ""}}})).failure,
              gap("CYCLIC_STORY_REFERENCE"));
    EXPECT_EQ(c.last_item().kind, "story");
    EXPECT_EQ(c.last_item().sourceId, "s0/b0/o0/story5/b0/o0/story6/b0/o0");
}

TEST(ParagraphContent, NoteNumbersRunOutAt65535) {
    Conversion c;
    c.word.parts[1].blocks = {doc::make_block(text_paragraph("n"))};
    c.ctx().note_numbers.footnote = 65535;
    EXPECT_EQ(convert(c, object_paragraph({{doc::obj::NoteRef{doc::NoteKind::Footnote, 1, ""}}})).failure,
              "NOTE_LIMIT");
}

TEST(ParagraphContent, StepBudgetAndDepth) {
    Conversion c;
    c.ctx().block_calls = 100'000;
    EXPECT_EQ(convert(c, text_paragraph("a")).failure, "RESOURCE_LIMIT");
    Conversion d;
    EXPECT_EQ(convert_paragraph_content_to_hwp(d.ctx(), text_paragraph("a"), "p", 25).error(), "RESOURCE_LIMIT");
    EXPECT_TRUE(convert_paragraph_content_to_hwp(d.ctx(), text_paragraph("a"), "p", 24));
    EXPECT_EQ(d.report.items.size(), 1u);
}

}  // namespace
}  // namespace mirn::word_to_hwp

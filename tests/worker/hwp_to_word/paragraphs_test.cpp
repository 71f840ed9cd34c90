// Paragraph conversion: anchoring controls by UTF-16 position, runs per
// script, the characters the word text keeps, tables split out of their
// paragraphs and table captions, and the nesting limit.

#include <chrono>
#include <gtest/gtest.h>

#include "support/ir_builder.h"

namespace mirn::hwp_to_word {
namespace {

using namespace testing;

model::Control bookmark(std::string name) { return make_control<model::ControlKind::Bookmark>(model::Bookmark{std::move(name)}); }

model::AutoNumber page_number(uint16_t n) {
    model::AutoNumber an;
    an.number_type = model::NumberType::Page;
    an.number = n;
    return an;
}

TEST(ParagraphAnchors, ControlsStandWhereTheHwpTextHoldsThem) {
    struct Case {
        const char* name;
        model::HwpParagraph para;
        std::string expected;
    };
    model::Field date;
    date.field_type = model::FieldType::Date;
    std::vector<Case> cases;
    cases.push_back({"control between characters", ParaBuilder().text("ab").control(bookmark("m")).text("c").build(),
                     "ab[bookmarkStart][bookmarkEnd]c"});
    cases.push_back({"controls after the text", ParaBuilder().text("ab").control(bookmark("m")).control(bookmark("n")).build(),
                     "ab[bookmarkStart][bookmarkEnd][bookmarkStart][bookmarkEnd]"});
    cases.push_back({"auto number placeholder space", ParaBuilder().text("p").auto_number(page_number(7)).text("q").build(),
                     "p[field]q"});
    cases.push_back({"real space before a control stays",
                     ParaBuilder().text("p ").control(bookmark("m")).text("q").build(), "p [bookmarkStart][bookmarkEnd]q"});
    cases.push_back({"field end mark does not shift later controls",
                     ParaBuilder()
                         .control(make_control<model::ControlKind::Field>(date))
                         .text("d")
                         .field_end(0, 0)
                         .text("x")
                         .control(bookmark("m"))
                         .text("y")
                         .build(),
                     "[fieldStart]d[fieldEnd]x[bookmarkStart][bookmarkEnd]y"});
    cases.push_back({"astral characters take two units",
                     ParaBuilder().text("\xF0\x9F\x98\x80").control(bookmark("m")).text("z").build(),
                     "\xF0\x9F\x98\x80[bookmarkStart][bookmarkEnd]z"});
    cases.push_back({"tab takes eight units", ParaBuilder().text("a\tb").control(bookmark("m")).text("c").build(),
                     "a\tb[bookmarkStart][bookmarkEnd]c"});
    for (auto& c : cases) {
        Fixture fx;
        std::vector<model::HwpParagraph> list;
        list.push_back(std::move(c.para));
        auto blocks = convert_paragraphs_to_word(fx.ctx, list);
        ASSERT_TRUE(blocks) << c.name;
        EXPECT_EQ(shown(para_at(*blocks, 0)), c.expected) << c.name;
        EXPECT_EQ(fx.ctx.depth, 0u);
    }
}

TEST(ParagraphAnchors, AutoNumberFieldAndItsSpace) {
    Fixture fx;
    std::vector<model::HwpParagraph> list{ParaBuilder().text("p").auto_number(page_number(12)).build()};
    auto blocks = convert_paragraphs_to_word(fx.ctx, list);
    ASSERT_TRUE(blocks);
    const doc::Paragraph& p = para_at(*blocks, 0);
    EXPECT_EQ(shown(p), "p[field]");
    const auto& f = std::get<doc::obj::Field>(p.objects[0].v);
    EXPECT_EQ(f.instr, "PAGE");
    EXPECT_EQ(f.result, "12");
    EXPECT_EQ(fx.report.source.textCharacters, 1u);
}

TEST(ParagraphRuns, LatinAndHangulSplitWhenTheirSlotsDiffer) {
    for (bool differ : {true, false}) {
        model::HwpDocument hwp = small_document();
        if (differ) hwp.doc_info.char_shapes[0].rel_sizes[1] = 90;
        Fixture fx(std::move(hwp));
        std::vector<model::HwpParagraph> list{text_paragraph("ab가나cd")};
        auto blocks = convert_paragraphs_to_word(fx.ctx, list);
        ASSERT_TRUE(blocks);
        const doc::Paragraph& p = para_at(*blocks, 0);
        ASSERT_EQ(p.runs.size(), differ ? 3u : 1u);
        if (differ) {
            EXPECT_FLOAT_EQ(*p.runs[0].props->size, 9.0f);
            EXPECT_FLOAT_EQ(*p.runs[1].props->size, 10.0f);
            EXPECT_EQ(p.runs[0].props->font, p.runs[1].props->font);
        }
    }
}

// HWP sets a space half an em wide unless the char shape asks for the
// font's own space; a word processor sets the font's own, so a space takes
// the difference as character spacing where the font's own space is known.
// A word run holds no emphasis marks: the text that HWP sets them over
// keeps its characters, and the report names each mark kind the text
// uses as left out, once however many runs set it. A mark kind only a
// char shape no text uses is named nowhere.
TEST(ParagraphRuns, EmphasisMarksAreNamedInTheReportAsLeftOut) {
    model::HwpDocument d = small_document();
    const model::CharShape plain = d.doc_info.char_shapes[0];
    for (const uint8_t mark : {1, 5, 1, 3, 15}) {
        model::CharShape cs = plain;
        cs.sym_mark = mark;
        d.doc_info.char_shapes.push_back(cs);  // ids 1 to 5
    }
    Fixture fx(std::move(d));
    std::vector<model::HwpParagraph> list;
    list.push_back(ParaBuilder().text("ab cd ef gh").char_shape(0, 0).char_shape(2, 1).char_shape(3, 2).char_shape(6, 3).build());
    list.push_back(ParaBuilder().text("ij").char_shape(0, 1).char_shape(1, 5).build());
    auto blocks = convert_paragraphs_to_word(fx.ctx, list);
    ASSERT_TRUE(blocks);
    EXPECT_EQ(shown(para_at(*blocks, 0)), "ab cd ef gh");
    EXPECT_EQ(shown(para_at(*blocks, 1)), "ij");
    std::vector<worker::ReportItem> marks;
    for (const worker::ReportItem& i : fx.report.items)
        if (i.kind == "emphasisMark") marks.push_back(i);
    ASSERT_EQ(marks.size(), 3u);
    const char* reasons[] = {"EMPHASIS_MARK_DOT_ABOVE", "EMPHASIS_MARK_SIDE", "EMPHASIS_MARK"};
    for (size_t k = 0; k < marks.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(marks[k].disposition, "excluded");
        EXPECT_EQ(marks[k].reasonCode, reasons[k]);
        EXPECT_TRUE(marks[k].sourceId.starts_with("charShape/"));
    }
}

TEST(ParagraphRuns, SpacesWidenToHalfAnEm) {
    struct Case {
        const char* name;
        const char* latin_face;
        bool use_font_space;
        uint8_t ratio;
        int8_t spacing;  // percent of the size
        float widening;  // points added to a space, 0: none
    };
    const std::vector<Case> cases = {
        {"HCR Batang's own space is 0.3 em", "함초롬바탕", false, 100, 0, 2.0f},
        // 10 pt × (0.5 − 720/2048) = 1.484 pt, down to the twentieth of a
        // point the word file keeps: never wider than HWP's space.
        {"Malgun Gothic's own space is 720/2048 em", "맑은 고딕", false, 100, 0, 1.45f},
        {"the width scales with the ratio", "함초롬바탕", false, 50, 0, 1.0f},
        {"on top of the char shape's spacing", "함초롬바탕", false, 100, 10, 2.0f},
        {"the shape asks for the font's own space", "함초롬바탕", true, 100, 0, 0.0f},
        {"a face measured by its own space", "Noto Sans KR", false, 100, 0, 0.0f},
        {"a face whose space is not known", "Latin Face", false, 100, 0, 0.0f},
    };
    for (const Case& c : cases) {
        model::HwpDocument hwp = small_document();
        hwp.doc_info.font_faces[1][0].name = c.latin_face;
        model::CharShape& cs = hwp.doc_info.char_shapes[0];
        cs.use_font_space = c.use_font_space;
        cs.ratios.fill(c.ratio);
        cs.spacings.fill(c.spacing);
        Fixture fx(std::move(hwp));
        std::vector<model::HwpParagraph> list{text_paragraph("a b  c")};
        auto blocks = convert_paragraphs_to_word(fx.ctx, list);
        ASSERT_TRUE(blocks) << c.name;
        const doc::Paragraph& p = para_at(*blocks, 0);
        EXPECT_EQ(p.text, "a b  c") << c.name;
        const float own = static_cast<float>(c.spacing) / 10.0f;
        if (c.widening == 0.0f) {
            ASSERT_EQ(p.runs.size(), 1u) << c.name;
            continue;
        }
        ASSERT_EQ(p.runs.size(), 5u) << c.name;
        for (size_t i = 0; i < 5; ++i) {
            ASSERT_TRUE(p.runs[i].props->spacing) << c.name;
            EXPECT_NEAR(*p.runs[i].props->spacing, i % 2 ? own + c.widening : own, 1e-4) << c.name << " run " << i;
        }
        EXPECT_EQ(p.runs[3].len, 2u) << c.name;
    }
}

// Words and widened spaces alternate their run properties, so a long
// paragraph of them is a long run list: it converts in one pass over its
// text (an edit per run, each walking the whole list, took minutes for the
// 100 000 runs here), with the runs an edit per character would give.
TEST(ParagraphRuns, LongParagraphOfAlternatingRunsConvertsInOnePass) {
    model::HwpDocument hwp = small_document();
    hwp.doc_info.font_faces[1][0].name = "함초롬바탕";
    Fixture fx(std::move(hwp));
    constexpr size_t kWords = 50000;
    std::string text;
    for (size_t i = 0; i < kWords; ++i) text += i + 1 < kWords ? "ab " : "ab";
    // An object placeholder in the text is no character of the word text.
    text += "\xEF\xBF\xBC" "c";
    std::vector<model::HwpParagraph> list{text_paragraph(text)};
    const auto started = std::chrono::steady_clock::now();
    auto blocks = convert_paragraphs_to_word(fx.ctx, list);
    const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    ASSERT_TRUE(blocks);
    const doc::Paragraph& p = para_at(*blocks, 0);
    EXPECT_EQ(p.text, text.substr(0, text.size() - 4) + "c");
    ASSERT_EQ(p.runs.size(), 2 * kWords - 1);
    uint64_t covered = 0;
    for (size_t i = 0; i < p.runs.size(); ++i) {
        covered += p.runs[i].len;
        if (i > 0) EXPECT_NE(p.runs[i].props, p.runs[i - 1].props) << "run " << i;
    }
    EXPECT_EQ(covered, p.text.size());
    EXPECT_EQ(p.runs[0].len, 2u);
    EXPECT_EQ(p.runs[1].len, 1u);
    EXPECT_EQ(p.runs.back().len, 3u);  // "ab" and "c" share their properties
    EXPECT_LT(seconds, 60.0);
}

// The character shapes of a long paragraph are found in one walk over its
// runs (reading every run for each character took minutes for the 100 000
// runs here); runs out of order keep the shape the paragraph gives each
// character, that of the last run in order starting at or before it.
TEST(ParagraphRuns, CharacterShapesOfManyRunsInOnePassAndOutOfOrder) {
    model::HwpDocument hwp = small_document();
    model::CharShape larger = hwp.doc_info.char_shapes.at(0);
    larger.base_size = 1200;
    hwp.doc_info.char_shapes.push_back(larger);
    Fixture fx(std::move(hwp));
    constexpr uint32_t kWords = 100'000;
    ParaBuilder b;
    for (uint32_t i = 0; i < kWords; ++i) b.char_shape(i * 3, i % 2).text("ab ");
    std::vector<model::HwpParagraph> list{b.build(),
                                          ParaBuilder().text("abcd").char_shape(2, 1).char_shape(0, 0).build()};
    const auto started = std::chrono::steady_clock::now();
    auto blocks = convert_paragraphs_to_word(fx.ctx, list);
    const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    ASSERT_TRUE(blocks);
    const doc::Paragraph& many = para_at(*blocks, 0);
    ASSERT_EQ(many.runs.size(), kWords);
    for (size_t i = 0; i < many.runs.size(); ++i) {
        EXPECT_EQ(many.runs[i].props->size, i % 2 ? 12.0f : 10.0f) << "run " << i;
        if (i > 1) break;
    }
    EXPECT_EQ(many.runs.back().props->size, 12.0f);
    const doc::Paragraph& unordered = para_at(*blocks, 1);
    ASSERT_EQ(unordered.runs.size(), 1u);
    EXPECT_EQ(unordered.runs[0].props->size, 10.0f);
    EXPECT_LT(seconds, 20.0);
}

// A justified paragraph keeps HWP's spaces on its last line only, unless
// every stored line begins between words: then the word processor can break
// where HWP did, and does so with HWP's spaces on every line. HCR Batang's
// own space is 0.3 em: 2 pt more at 10 pt.
TEST(ParagraphRuns, JustifiedLinesBeginningBetweenWordsWidenEverySpace) {
    struct Case {
        const char* name;
        std::vector<uint32_t> line_starts;  // UTF-16 positions of the stored lines
        std::vector<bool> widened;          // each space of the text, in order
    };
    // 가0 나1 ' '2 다3 라4 ' '5 마6 ' '7 바8
    const Case cases[] = {
        {"every line begins between words", {0, 3, 6}, {true, true, true}},
        {"a line begins within a word", {0, 4, 6}, {false, false, true}},
        {"one line", {0}, {true, true, true}},
    };
    for (const Case& c : cases) {
        model::HwpDocument hwp = small_document();
        hwp.doc_info.font_faces[1][0].name = "함초롬바탕";
        Fixture fx(std::move(hwp));
        std::vector<model::HwpParagraph> list{text_paragraph("가나 다라 마 바")};
        for (uint32_t start : c.line_starts) list[0].line_segs.push_back(model::LineSeg{.text_start = start});
        auto blocks = convert_paragraphs_to_word(fx.ctx, list);
        ASSERT_TRUE(blocks) << c.name;
        const doc::Paragraph& p = para_at(*blocks, 0);
        EXPECT_EQ(p.text, "가나 다라 마 바") << c.name;
        std::vector<bool> widened;
        size_t at = 0;
        for (const auto& run : p.runs) {
            for (size_t i = at; i < at + run.len; ++i)
                if (p.text[i] == ' ') widened.push_back(run.props->spacing.value_or(0.0f) > 1.9f);
            at += run.len;
        }
        EXPECT_EQ(widened, c.widened) << c.name;
    }
}

TEST(ParagraphText, ControlCharactersNeverReachTheWordText) {
    std::string text;
    for (char32_t c = 1; c < 0x20; ++c) drel::base::append_utf8(text, c);
    text += "A";
    Fixture fx;
    std::vector<model::HwpParagraph> list{text_paragraph(text)};
    auto blocks = convert_paragraphs_to_word(fx.ctx, list);
    ASSERT_TRUE(blocks);
    EXPECT_EQ(para_at(*blocks, 0).text, "\t\n\x0C\x0E" "A");
    EXPECT_EQ(fx.report.source.textCharacters, 5u);
}

// Private-use characters become what HWP draws for them, in the text as in
// bullets: symbol-font codes their symbols, old Hangul its jamo; codes drawn
// as they are stay.
TEST(ParagraphText, PrivateUseCharactersBecomeWhatIsDrawn) {
    const struct {
        char32_t code;
        const char* expected;
    } cases[] = {
        {0xF06D, "\u25CF"},               // a bullet of the symbol range
        {0xF0A7, "\u25AA"},               // small square
        {0xF0FC, "\u2714"},               // check mark
        {0xF02B1, "\u2460"},              // circled one, beyond the basic plane
        {0xE0BC, "\u115F\u1161\u11AE"},  // an old-Hangul syllable
        {0xF012B, "(인)"},                 // the seal mark
        {0xF081C, ""},                     // never drawn
        {0xF021, "\uF021"},               // nothing drawn instead
    };
    for (const auto& c : cases) {
        std::string text = "a";
        drel::base::append_utf8(text, c.code);
        Fixture fx;
        std::vector<model::HwpParagraph> list{text_paragraph(text)};
        auto blocks = convert_paragraphs_to_word(fx.ctx, list);
        ASSERT_TRUE(blocks);
        std::string expected = "a";
        expected += c.expected;
        EXPECT_EQ(para_at(*blocks, 0).text, expected) << std::hex << static_cast<uint32_t>(c.code);
        EXPECT_EQ(fx.report.source.textCharacters, 2u);
    }
}

TEST(ParagraphText, EmptyListsAndParagraphs) {
    Fixture fx;
    auto none = convert_paragraphs_to_word(fx.ctx, {});
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty());
    std::vector<model::HwpParagraph> list{model::HwpParagraph{}};
    list[0].break_type = 3;
    auto blocks = convert_paragraphs_to_word(fx.ctx, list);
    ASSERT_TRUE(blocks);
    ASSERT_EQ(blocks->size(), 1u);
    EXPECT_EQ(para_at(*blocks, 0).props.page_break_before, true);
}

model::HwpParagraph table_paragraph_of(model::HwpTable t) {
    return ParaBuilder().control(make_control<model::ControlKind::Table>(std::move(t))).build();
}

// A paragraph shape may begin each of its paragraphs on a new page: so it
// does in the body, not in a cell (HWP breaks no page within one).
TEST(ParagraphText, ParaShapeBreaksThePageBefore) {
    model::HwpDocument hwp = small_document();
    hwp.doc_info.para_shapes.push_back(hwp.doc_info.para_shapes[0]);
    hwp.doc_info.para_shapes[1].attr1 |= 1u << 19;
    Fixture fx(hwp);
    model::HwpParagraph breaking = text_paragraph("b");
    breaking.para_shape_id = 1;
    model::HwpTable t = grid_table(1, 1);
    t.cells[0].paragraphs[0].para_shape_id = 1;
    std::vector<model::HwpParagraph> list{text_paragraph("a"), breaking, table_paragraph_of(std::move(t))};
    auto blocks = convert_paragraphs_to_word(fx.ctx, list);
    ASSERT_TRUE(blocks);
    ASSERT_GE(blocks->size(), 3u);
    EXPECT_FALSE(para_at(*blocks, 0).props.page_break_before.value_or(false));
    EXPECT_EQ(para_at(*blocks, 1).props.page_break_before, true);
    const auto& table = std::get<doc::Table>((*blocks)[2]->v);
    EXPECT_FALSE(para_at(table.rows[0].cells[0].blocks, 0).props.page_break_before.value_or(false));
}

// An empty paragraph is as high as the char shape it holds, so its mark
// takes that shape (the shape in effect at the paragraph's end).
TEST(ParagraphText, MarkTakesTheCharShapeAtTheEnd) {
    model::HwpDocument hwp = small_document();
    hwp.doc_info.char_shapes.push_back(hwp.doc_info.char_shapes[0]);
    hwp.doc_info.char_shapes[1].base_size = 2000;
    Fixture fx(hwp);
    std::vector<model::HwpParagraph> list{ParaBuilder().char_shape(0, 1).build(),
                                          ParaBuilder().text("ab").char_shape(0, 0).char_shape(2, 1).build()};
    auto blocks = convert_paragraphs_to_word(fx.ctx, list);
    ASSERT_TRUE(blocks);
    ASSERT_EQ(blocks->size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        ASSERT_TRUE(para_at(*blocks, i).mark.size);
        EXPECT_FLOAT_EQ(*para_at(*blocks, i).mark.size, 20.0f);
    }
    EXPECT_FLOAT_EQ(*para_at(*blocks, 1).runs.front().props.get().size, 10.0f);
}

model::HwpParagraph table_paragraph(model::HwpTable t, std::string_view before = "", std::string_view after = "") {
    return ParaBuilder().text(before).control(make_control<model::ControlKind::Table>(std::move(t))).text(after).build();
}

TEST(ParagraphTables, TablesSplitTheirParagraphs) {
    Fixture fx;
    std::vector<model::HwpParagraph> list;
    list.push_back(table_paragraph(grid_table(1, 1), "before", "after"));
    list.push_back(table_paragraph(grid_table(1, 1)));
    auto blocks = convert_paragraphs_to_word(fx.ctx, list);
    ASSERT_TRUE(blocks);
    ASSERT_EQ(blocks->size(), 4u);
    EXPECT_EQ(shown(para_at(*blocks, 0)), "before");
    EXPECT_TRUE(std::holds_alternative<doc::Table>((*blocks)[1]->v));
    EXPECT_EQ(shown(para_at(*blocks, 2)), "after");
    EXPECT_TRUE(std::holds_alternative<doc::Table>((*blocks)[3]->v));
}

// A page break before a paragraph stays before its first part: before the
// text ahead of a table, or before the table's first cell when the
// paragraph begins with its table; the rest after a table breaks no page.
TEST(ParagraphTables, PageBreakBeforeStaysWithTheFirstPart) {
    Fixture fx;
    std::vector<model::HwpParagraph> list;
    list.push_back(table_paragraph(grid_table(1, 1), "before", "after"));
    list.push_back(table_paragraph(grid_table(2, 1), "", "after"));
    for (auto& p : list) p.break_type = 3;
    auto blocks = convert_paragraphs_to_word(fx.ctx, list);
    ASSERT_TRUE(blocks);
    ASSERT_EQ(blocks->size(), 5u);
    EXPECT_EQ(para_at(*blocks, 0).props.page_break_before, true);
    EXPECT_FALSE(para_at(*blocks, 2).props.page_break_before);
    const auto& table = std::get<doc::Table>((*blocks)[3]->v);
    EXPECT_EQ(para_at(table.rows[0].cells[0].blocks, 0).props.page_break_before, true);
    EXPECT_FALSE(para_at(table.rows[1].cells[0].blocks, 0).props.page_break_before);
    EXPECT_FALSE(para_at(*blocks, 4).props.page_break_before);
}

// A paragraph cut where its tables begin a page of their own, its text
// lines standing on the page before: its text goes before the cut, its
// tables after it, each anchored in the paragraph's empty rest. Cut there
// without that, the paragraph keeps its order, the tables first.
TEST(ParagraphTables, TablesAfterTheTextAtACutAtTheParagraphEnd) {
    for (const bool tables_after_text : {true, false}) {
        SCOPED_TRACE(tables_after_text ? "tables after the text" : "in the paragraph's order");
        Fixture fx;
        model::HwpTable t = grid_table(1, 1);
        t.common.treat_as_char = false;
        t.common.text_wrap = model::TextWrap::TopAndBottom;
        model::HwpParagraph p = ParaBuilder()
                                    .control(make_control<model::ControlKind::Table>(t))
                                    .control(make_control<model::ControlKind::Table>(t))
                                    .text("line")
                                    .build();
        p.char_count = 2 * 8 + 4 + 1;  // two tables, the text and the paragraph end
        const std::vector<uint32_t> at{p.char_count - 1};
        auto parts = convert_cut_paragraph_to_word(fx.ctx, p, at, tables_after_text);
        ASSERT_TRUE(parts);
        ASSERT_EQ(parts->size(), 2u);
        std::vector<std::string> first, second;
        for (auto [blocks, out] : {std::pair{&(*parts)[0], &first}, std::pair{&(*parts)[1], &second}})
            for (const doc::BlockRef& b : *blocks) {
                const auto* q = std::get_if<doc::Paragraph>(&b->v);
                out->push_back(q ? shown(*q) : "[table]");
            }
        if (tables_after_text) {
            EXPECT_EQ(first, std::vector<std::string>{"line"});
            EXPECT_EQ(second, (std::vector<std::string>{"[table]", "", "[table]", ""}));
            EXPECT_EQ(para_at((*parts)[0], 0).props.space_after, 0.0f);
        } else {
            EXPECT_EQ(first, (std::vector<std::string>{"[table]", "", "[table]", "line"}));
            EXPECT_TRUE(second.empty() || second == std::vector<std::string>{""});
        }
    }
}

// A floating table placed below all of its paragraph's lines follows the
// paragraph's text, anchored in its empty rest, that much higher; one
// that reaches up among the lines keeps the paragraph's order.
TEST(ParagraphTables, FloatingTableBelowItsTextFollowsTheText) {
    struct Case {
        const char* name;
        int32_t offset;
        std::vector<std::string> order;
        float y;
    };
    const Case cases[] = {
        {"below the lines", 3000, {"heading", "[table]", ""}, 15.0f},
        {"among the lines", 1000, {"[table]", "heading"}, 10.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture fx;
        model::HwpTable t = grid_table(1, 1);
        t.common.treat_as_char = false;
        t.common.text_wrap = model::TextWrap::TopAndBottom;
        t.common.vert_rel_to = model::VertRelTo::Para;
        t.common.horz_rel_to = model::HorzRelTo::Para;
        t.common.vertical_offset = c.offset;
        model::HwpParagraph p = ParaBuilder().control(make_control<model::ControlKind::Table>(t)).text("heading").build();
        p.line_segs = {model::LineSeg{.vertical_pos = 4000, .line_height = 1000, .line_spacing = 500}};
        auto blocks = convert_paragraphs_to_word(fx.ctx, std::vector<model::HwpParagraph>{p});
        ASSERT_TRUE(blocks);
        std::vector<std::string> order;
        const doc::Table* table = nullptr;
        for (const doc::BlockRef& b : *blocks) {
            const auto* q = std::get_if<doc::Paragraph>(&b->v);
            if (!q) table = &std::get<doc::Table>(b->v);
            order.push_back(q ? shown(*q) : "[table]");
        }
        EXPECT_EQ(order, c.order);
        ASSERT_TRUE(table && table->props.float_);
        EXPECT_FLOAT_EQ(table->props.float_->y, c.y);
    }
}

// A table set in the line after text in a header or footer floats beside
// the text, anchored to its paragraph, where the text's advance ends; in
// the body it splits the paragraph.
TEST(ParagraphTables, HeaderTableInTheLineAfterTextFloatsBesideIt) {
    for (const bool header : {true, false}) {
        SCOPED_TRACE(header ? "header" : "body");
        Fixture fx;
        fx.ctx.in_header_footer = header;
        std::vector<model::HwpParagraph> list;
        list.push_back(table_paragraph(grid_table(1, 1), "school name", ""));
        auto blocks = convert_paragraphs_to_word(fx.ctx, list);
        ASSERT_TRUE(blocks);
        ASSERT_GE(blocks->size(), 2u);
        if (header) {
            const auto& table = std::get<doc::Table>((*blocks)[0]->v);
            ASSERT_TRUE(table.props.float_);
            EXPECT_EQ(table.props.float_->v_rel, doc::RelativeFrom::Paragraph);
            EXPECT_GT(table.props.float_->x, 0.0f);
            EXPECT_FLOAT_EQ(table.props.float_->y, 0.0f);
            EXPECT_EQ(shown(para_at(*blocks, 1)), "school name");
        } else {
            EXPECT_EQ(shown(para_at(*blocks, 0)), "school name");
            EXPECT_FALSE(std::get<doc::Table>((*blocks)[1]->v).props.float_);
        }
    }
}

// The empty paragraphs a run of pages ends with take no room, but where
// they hold a text line at the page foot (the lines of a paragraph whose
// tables begin the next page): there, all of exact height, they give up
// only the room asked for, from the last one up, and the line stays at
// the foot.
TEST(ParagraphTables, BlanksAtARunEndKeepTheRoomOfTheLinesBelowThem) {
    using Rule = doc::LineSpacing::Rule;
    struct Case {
        const char* name;
        Rule rule;
        size_t after;
        std::optional<float> room;
        std::vector<float> heights;  // the three blanks'
    };
    const Case cases[] = {
        {"lines below, room asked", Rule::Exactly, 1, 7.0f, {16.0f, 16.0f, 1.0f}},
        {"lines below, more room than a blank", Rule::Exactly, 1, 20.0f, {16.0f, 1.0f, 1.0f}},
        {"lines below, no room asked", Rule::Exactly, 1, std::nullopt, {1.0f, 1.0f, 1.0f}},
        {"lines below, a height word may grow", Rule::AtLeast, 1, 7.0f, {1.0f, 1.0f, 1.0f}},
        {"nothing below", Rule::Exactly, 0, 7.0f, {1.0f, 1.0f, 1.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc::BlockList list;
        for (int i = 0; i < 3; ++i) {
            doc::Paragraph blank = doc::new_paragraph();
            blank.props.line_spacing = doc::LineSpacing{i == 1 ? c.rule : Rule::Exactly, 16.0f};
            list.push_back(doc::make_block(std::move(blank)));
        }
        if (c.after > 0) {
            doc::Paragraph line = doc::new_paragraph();
            line.text = "line";
            line.runs.push_back(doc::Run{4, {}});
            line.props.line_spacing = doc::LineSpacing{Rule::Exactly, 16.0f};
            list.push_back(doc::make_block(std::move(line)));
        }
        keep_last_blanks_on_the_page(list, c.after, c.room);
        for (size_t i = 0; i < 3; ++i)
            EXPECT_FLOAT_EQ(para_at(list, i).props.line_spacing->value, c.heights[i]) << i;
        if (c.after > 0) EXPECT_FLOAT_EQ(para_at(list, 3).props.line_spacing->value, 16.0f);
    }
}

// An empty paragraph parts two tables. One that parts a floating table
// from a table after it in the same paragraph stands for no line of HWP's
// (the floating table stands in none): it takes next to no room, whatever
// spacing its paragraph's shape has. The rest of a paragraph whose line
// held the table before keeps the paragraph's spacing.
TEST(ParagraphTables, AdjacentTablesKeepAnEmptyParagraphBetweenThem) {
    model::HwpDocument hwp = small_document();
    model::ParaShape& shape = hwp.doc_info.para_shapes[0];
    shape.spacing_before = 400;
    shape.spacing_after = 600;
    shape.line_spacing = 160;
    Fixture fx(hwp);
    std::vector<model::HwpParagraph> list;
    list.push_back(table_paragraph(grid_table(1, 1)));
    list.push_back(table_paragraph(grid_table(2, 2)));
    // Two tables in one paragraph, the first floating, the second set in
    // the line.
    model::HwpTable floating = grid_table(1, 1);
    floating.common.treat_as_char = false;
    floating.common.text_wrap = model::TextWrap::TopAndBottom;
    list.push_back(ParaBuilder()
                       .control(make_control<model::ControlKind::Table>(floating))
                       .control(make_control<model::ControlKind::Table>(grid_table(1, 1)))
                       .build());
    auto blocks = convert_paragraphs_to_word(fx.ctx, list);
    ASSERT_TRUE(blocks);
    ASSERT_EQ(blocks->size(), 7u);
    for (size_t i = 0; i < blocks->size(); ++i)
        EXPECT_EQ(std::holds_alternative<doc::Table>((*blocks)[i]->v), i % 2 == 0) << i;
    for (const size_t i : {size_t{1}, size_t{3}, size_t{5}}) {
        SCOPED_TRACE(i);
        const doc::Paragraph& parting = para_at(*blocks, i);
        EXPECT_TRUE(parting.text.empty());
        ASSERT_TRUE(parting.props.line_spacing);
        if (i == 5) {
            EXPECT_EQ(parting.props.space_before, 0.0f);
            EXPECT_EQ(parting.props.space_after, 0.0f);
            EXPECT_EQ(parting.props.line_spacing->rule, doc::LineSpacing::Rule::Exactly);
            EXPECT_LE(parting.props.line_spacing->value, 0.5f);
        } else {
            EXPECT_GT(parting.props.space_after.value_or(0.0f), 0.0f);
        }
    }
}

model::HwpTable captioned(model::CaptionDirection dir, bool inline_table) {
    model::HwpTable t = grid_table(1, 2);
    t.common.treat_as_char = inline_table;
    t.common.width = 2000;
    t.common.horizontal_offset = 500;
    model::Caption cap;
    cap.direction = dir;
    cap.gap = 850;
    cap.width = 3000;
    cap.paragraphs.push_back(text_paragraph("Table 1"));
    t.caption = std::move(cap);
    return t;
}

TEST(ParagraphTables, StackedCaptionGapOverTheRoomOfItsFirstLine) {
    // A caption below a table set in the line: its first line, set at an
    // exact pitch of 16 points over 10-point text, has 6 points of room
    // above its text, which comes off the 8.5-point gap. A first line
    // without a height was never laid out (an HWPX paragraph written
    // without line segments reads as one empty segment): its text is as
    // high as its characters, so the gap keeps the same 2.5 points (it
    // once lost all of it, the whole pitch counted as room).
    const struct {
        const char* name;
        std::vector<model::LineSeg> lines;
        float before;
    } cases[] = {
        {"no stored lines", {}, 8.5f},
        {"a stored line", {model::LineSeg{.line_height = 1000, .text_height = 1000, .line_spacing = 600}}, 2.5f},
        {"a line never laid out", {model::LineSeg{}}, 2.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture fx;
        model::HwpTable t = captioned(model::CaptionDirection::Bottom, true);
        t.caption->paragraphs.front().line_segs = c.lines;
        std::vector<model::HwpParagraph> list{table_paragraph(std::move(t))};
        auto blocks = convert_paragraphs_to_word(fx.ctx, list);
        ASSERT_TRUE(blocks);
        ASSERT_EQ(blocks->size(), 2u);
        const doc::Paragraph& cap = para_at(*blocks, 1);
        EXPECT_EQ(shown(cap), "Table 1");
        ASSERT_TRUE(cap.props.line_spacing);
        EXPECT_EQ(cap.props.line_spacing->rule, doc::LineSpacing::Rule::Exactly);
        EXPECT_FLOAT_EQ(cap.props.line_spacing->value, 16.0f);
        ASSERT_TRUE(cap.props.space_before);
        EXPECT_FLOAT_EQ(*cap.props.space_before, c.before);
    }
}

TEST(ParagraphTables, StackedCaptionsOfInlineTables) {
    for (auto dir : {model::CaptionDirection::Top, model::CaptionDirection::Bottom}) {
        Fixture fx;
        std::vector<model::HwpParagraph> list{table_paragraph(captioned(dir, true))};
        auto blocks = convert_paragraphs_to_word(fx.ctx, list);
        ASSERT_TRUE(blocks);
        ASSERT_EQ(blocks->size(), 2u);
        const bool top = dir == model::CaptionDirection::Top;
        const doc::Paragraph& cap = para_at(*blocks, top ? 0 : 1);
        EXPECT_EQ(shown(cap), "Table 1");
        if (top) {
            EXPECT_FLOAT_EQ(*cap.props.space_after, 8.5f);
            EXPECT_EQ(cap.props.keep_next, true);
        } else {
            EXPECT_FLOAT_EQ(*cap.props.space_before, 8.5f);
        }
        ASSERT_EQ(fx.report.items.size(), 1u);
        EXPECT_EQ(fx.report.items[0], (worker::ReportItem{"table-caption-1", "caption", "native", "NATIVE_OBJECT"}));
    }
}

TEST(ParagraphTables, LayoutTableCaptions) {
    struct Case {
        model::CaptionDirection dir;
        bool inline_table;
        size_t rows;
        std::vector<float> grid;
        size_t caption_row, caption_cell;
    };
    const Case cases[] = {
        {model::CaptionDirection::Top, false, 2, {20.0f}, 0, 0},
        {model::CaptionDirection::Bottom, false, 2, {20.0f}, 1, 0},
        {model::CaptionDirection::Left, true, 1, {8.5f + 30.0f, 20.0f}, 0, 0},
        {model::CaptionDirection::Right, false, 1, {20.0f, 8.5f + 30.0f}, 0, 1},
    };
    for (const Case& c : cases) {
        Fixture fx;
        // The table's cell margins do not move the table around it, which
        // has none (the position stands where its edge does).
        model::HwpTable source = captioned(c.dir, c.inline_table);
        source.padding = {510, 510, 141, 141};
        std::vector<model::HwpParagraph> list{table_paragraph(source)};
        auto blocks = convert_paragraphs_to_word(fx.ctx, list);
        ASSERT_TRUE(blocks);
        // A floating table is anchored to the paragraph after it: its own
        // paragraph's empty rest.
        ASSERT_EQ(blocks->size(), c.inline_table ? 1u : 2u);
        if (!c.inline_table) EXPECT_EQ(shown(para_at(*blocks, 1)), "");
        const doc::Table& layout = table_at(*blocks, 0);
        ASSERT_EQ(layout.rows.size(), c.rows);
        EXPECT_EQ(layout.grid, c.grid);
        EXPECT_EQ(layout.props.float_.has_value(), !c.inline_table);
        if (!c.inline_table) EXPECT_FLOAT_EQ(layout.props.float_->x, 5.0f);
        const doc::Cell& cap = layout.rows[c.caption_row].cells[c.caption_cell];
        EXPECT_EQ(shown(para_at(cap.blocks, 0)), "Table 1");
        const size_t table_row = c.rows == 2 ? 1 - c.caption_row : 0;
        const size_t table_cell = c.rows == 2 ? 0 : 1 - c.caption_cell;
        const doc::Cell& holder = layout.rows[table_row].cells[table_cell];
        EXPECT_TRUE(holder.props.hide_mark);
        const doc::Table& inner = table_at(holder.blocks, 0);
        EXPECT_FALSE(inner.props.float_);
        EXPECT_EQ(inner.rows.front().cells.size(), 2u);
        ASSERT_EQ(fx.report.items.size(), 1u);
        EXPECT_EQ(fx.report.items[0],
                  (worker::ReportItem{"table-caption-1", "caption", "native-decomposed", "NATIVE_TABLE_CAPTION_LAYOUT"}));
    }
}

TEST(ParagraphNesting, DepthLimit) {
    Fixture fx;
    fx.ctx.depth = 24;
    std::vector<model::HwpParagraph> list{text_paragraph("x")};
    auto r = convert_paragraphs_to_word(fx.ctx, list);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "NESTING_LIMIT");
    fx.ctx.depth = 23;
    EXPECT_TRUE(convert_paragraphs_to_word(fx.ctx, list));
    EXPECT_EQ(fx.ctx.depth, 23u);
}

TEST(ParagraphNesting, FortyNestedTablesGiveNestingLimit) {
    model::HwpTable inner = grid_table(1, 1);
    for (int i = 0; i < 40; ++i) {
        model::HwpTable outer = grid_table(1, 1);
        outer.cells[0].paragraphs = {table_paragraph(std::move(inner))};
        inner = std::move(outer);
    }
    model::HwpDocument hwp = small_document();
    hwp.sections.push_back(section_of({table_paragraph(std::move(inner))}));
    worker::ExportReport report;
    auto r = convert_hwp_to_word(hwp, report);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "NESTING_LIMIT");
}

// A word processor sends a hanging paragraph's first TAB to the left
// indent when no stop of the paragraph comes first; HWP sends it to the
// next default stop (40 pt here). The default stops before the left indent
// become the paragraph's own.
TEST(ParagraphTabs, DefaultStopsBeforeAHangingIndentAreKept) {
    struct Case {
        const char* name;
        int32_t left, indent;  // stored twice over, as the paragraph shape holds them
        std::string_view text;
        std::vector<int32_t> own;  // stops of the paragraph shape
        std::optional<std::vector<float>> stops;
    };
    const Case cases[] = {
        {"hanging 26 pt from 26 pt", 5200, -5200, "1.\ttext", {}, std::vector<float>{40.0f}},
        {"hanging 70 pt from 70 pt", 14000, -14000, "(a)\ttext", {}, std::vector<float>{80.0f, 120.0f}},
        {"no TAB in the text", 5200, -5200, "1. text", {}, std::nullopt},
        {"a first-line indent", 5200, 2000, "1.\ttext", {}, std::nullopt},
        {"no default stop before the indent", 8000, -4000, "1.\ttext", {}, std::nullopt},
        {"the paragraph's own stop", 5200, -5200, "1.\ttext", {9000}, std::vector<float>{45.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model::HwpDocument d = small_document();
        d.doc_info.para_shapes[0].margin_left = c.left;
        d.doc_info.para_shapes[0].indent = c.indent;
        if (!c.own.empty()) {
            model::TabDef def;
            for (int32_t pos : c.own) def.tabs.push_back(model::TabItem{.position = pos});
            d.doc_info.tab_defs.push_back(def);
        }
        model::Section section;
        section.section_def.default_tab_stop = 8000;
        d.sections.push_back(section);
        Fixture fx(std::move(d));
        auto blocks = convert_paragraphs_to_word(fx.ctx, std::vector<model::HwpParagraph>{text_paragraph(c.text)});
        ASSERT_TRUE(blocks);
        const auto& tabs = para_at(*blocks, 0).props.tabs;
        if (!c.stops) {
            EXPECT_TRUE(!tabs || tabs->size() == c.own.size());
            continue;
        }
        ASSERT_TRUE(tabs);
        std::vector<float> got;
        for (const doc::TabStop& t : *tabs) got.push_back(t.pos);
        EXPECT_EQ(got, *c.stops);
    }
}

}  // namespace
}  // namespace mirn::hwp_to_word

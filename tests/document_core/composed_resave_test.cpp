// A document whose lines drel composed draws the same once saved and read
// back: the saved lines hold what drel drew, and the reading of stored lines
// sets them where they say.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <optional>

#include "base/utf.h"
#include "document_core/document_loading.h"
#include "document_core/hwp5_export.h"
#include "document_core/hwpx_save.h"
#include "document_core/load_passes.h"
#include "document_core/object_ops.h"
#include "document_core/page_tree.h"
#include "renderer/layout/render_tree.h"
#include "serializer/body_text.h"
#include "edit_reload_harness.h"
#include "editing_fixtures.h"
#include "parser/hwpx/section.h"

namespace drel::core {
namespace {

using testing::Reread;
using testing::read_back;
using testing::words;
using testing::words_paragraph;

// A table of `rows` rows in a body paragraph of its own at `para`, set in
// the line as a character, `text` put before it in the paragraph.
model::HwpTable& table_in_line(DocumentCore& core, size_t para, uint16_t rows, const std::string& text = {}) {
    EXPECT_TRUE(insert_table(core, 0, para, 0, rows, 2));
    auto& paras = core.document.sections[0].paragraphs;
    size_t at = para;
    while (at + 1 < paras.size() && (paras[at].controls.empty() || !paras[at].controls.back().table())) ++at;
    model::HwpParagraph& p = paras[at];
    if (!text.empty()) p.insert_text_utf16(0, 0, text);
    model::HwpTable& t = *p.controls.back().table();
    t.common.treat_as_char = true;
    t.outer_margin = {283, 283, 283, 283};
    return t;
}

struct Case {
    const char* what;
    std::function<void(DocumentCore&)> build;
};

// A paragraph of `lines` lines of words that opens a zone of `columns`
// normal columns.
model::HwpParagraph zone_paragraph(uint16_t columns, size_t lines) {
    model::HwpParagraph p = words_paragraph(lines);
    model::ColumnDef cd;
    cd.column_count = columns;
    cd.same_width = true;
    cd.spacing = 1134;
    p.controls.push_back(model::Control::make<model::ControlKind::ColumnDef>(cd));
    p.break_type = 2;
    return p;
}

// Each kind of place where a saved file read back drew otherwise.
const std::vector<Case>& cases() {
    static const std::vector<Case> all = {
        {"a table set as a character with a caption above, paragraphs after it to the page's foot and past",
         [](DocumentCore& core) {
             auto& paras = core.document.sections[0].paragraphs;
             paras[0].insert_text_at_char(0, words(1));
             paras.push_back(model::new_empty_paragraph());
             model::HwpTable& t = table_in_line(core, 1, 3);
             t.caption = model::Caption{};
             t.caption->direction = model::CaptionDirection::Top;
             t.caption->max_width = t.common.width;
             t.caption->gap = 850;
             t.caption->paragraphs.push_back(words_paragraph(1));
             // Lines of three and four; one of the counts ends a page at its
             // very foot.
             for (int i = 0; i < 14; ++i) paras.push_back(words_paragraph(i % 2 ? 3 : 4));
         }},
        {"lines of text before a table set as a character taller than a page, in one paragraph",
         [](DocumentCore& core) {
             auto& paras = core.document.sections[0].paragraphs;
             for (int i = 0; i < 4; ++i) paras.insert(paras.begin(), words_paragraph(1));
             table_in_line(core, paras.size() - 1, 70, words(4)).common.width = 40000;
             paras.push_back(words_paragraph(2));
         }},
        {"a zone of two columns evened out where a new column definition ends it, its first column the taller, "
         "then zones of one and two columns",
         [](DocumentCore& core) {
             auto& paras = core.document.sections[0].paragraphs;
             paras[0].insert_text_at_char(0, words(2));
             paras.push_back(zone_paragraph(2, 2));
             for (int i = 0; i < 6; ++i) paras.push_back(words_paragraph(i % 2 ? 2 : 3));
             paras.push_back(zone_paragraph(1, 2));
             paras.push_back(words_paragraph(2));
             paras.push_back(zone_paragraph(2, 2));
             for (int i = 0; i < 24; ++i) paras.push_back(words_paragraph(3));
         }},
        {"a zone of two columns whose first a column break ends taller than the second, then zones of one and two "
         "columns",
         [](DocumentCore& core) {
             auto& paras = core.document.sections[0].paragraphs;
             paras[0].insert_text_at_char(0, words(2));
             paras.push_back(zone_paragraph(2, 2));
             for (int i = 0; i < 6; ++i) paras.push_back(words_paragraph(3));
             paras.push_back(words_paragraph(1));
             paras.back().break_type = 4;
             paras.push_back(zone_paragraph(1, 2));
             paras.push_back(words_paragraph(2));
             paras.push_back(zone_paragraph(2, 2));
             for (int i = 0; i < 24; ++i) paras.push_back(words_paragraph(3));
         }},
    };
    return all;
}

TEST(ComposedResave, SavedAndReadBackDrawsAsComposed) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.what);
        DocumentCore built = new_empty_document();
        ASSERT_TRUE(create_blank_document(built));
        c.build(built);
        ASSERT_TRUE(paginate_document(built));
        DocumentCore composed = read_back(built, false);
        const std::vector<std::string> pages = testing::render_pages(composed);
        ASSERT_GE(pages.size(), 2u);
        testing::expect_saves_draw(composed, pages);
    }
}

// A table put into a document whose lines drel composed draws as the saved
// file reads back, and as a load composes that file's text without lines:
// the paragraphs put in, and the one split for them, are composed and placed
// as the load composes and places them.
TEST(ComposedResave, TableInsertedAmongComposedLinesDrawsAsSaved) {
    struct At {
        const char* what;
        size_t para, offset;
    };
    // The document: a paragraph of words, an empty one, then paragraphs of
    // words over more than a page.
    const At places[] = {
        {"before a paragraph of words", 0, 0},
        {"in the middle of a paragraph, which it splits", 2, 30},
        {"in an empty paragraph, which it takes", 1, 0},
        {"at a paragraph's end", 3, words(2).size()},
    };
    for (const uint16_t columns : {1, 2})
    for (const At& at : places) {
        SCOPED_TRACE(fmt::format("{} column(s), {}", columns, at.what));
        DocumentCore built = new_empty_document();
        ASSERT_TRUE(create_blank_document(built));
        auto& paras = built.document.sections[0].paragraphs;
        if (columns > 1) {
            model::ColumnDef* cd = nullptr;
            for (model::Control& c : paras[0].controls)
                if (c.column_def()) cd = c.column_def();
            ASSERT_NE(cd, nullptr);
            cd->column_count = columns;
            cd->same_width = true;
            cd->spacing = 1134;
        }
        paras[0].insert_text_at_char(paras[0].text_char_count(), words(1));
        paras.push_back(model::new_empty_paragraph());
        for (int i = 0; i < 16 * columns; ++i) paras.push_back(words_paragraph(i % 2 ? 2 : 3));
        ASSERT_TRUE(paginate_document(built));
        DocumentCore composed = read_back(built, false);
        const size_t offset = std::min(at.offset, composed.document.sections[0].paragraphs[at.para].text_char_count());
        ASSERT_TRUE(insert_table(composed, 0, at.para, offset, 3, 2));
        const std::vector<std::string> pages = testing::render_pages(composed);
        ASSERT_GE(pages.size(), 2u);
        testing::expect_saves_draw(composed, pages);
        const testing::EditSite site{testing::EditPlace::Body, {0, at.para, 0, 0, 0}, {}};
        auto loaded = testing::reread(composed, Reread::HwpxComposed, &site);
        ASSERT_TRUE(loaded) << loaded.error();
        EXPECT_EQ(testing::compare_pages(pages, testing::render_pages(*loaded)), "");
    }
}

// A page that starts with the rest of a table cut by the page before, then
// paragraphs spaced after and before: a table put in above them moves them
// along, and each page draws as the saved file reads back (where the stored
// layout and the page's flow are first matched, below a paragraph's spacing
// after, that spacing is not counted twice further down).
TEST(ComposedResave, TableInsertedAboveATableCutByThePageDrawsAsSaved) {
    struct Spacing {
        int32_t before, after;
    };
    const Spacing spacings[] = {{0, 800}, {1200, 800}, {1200, 0}};
    for (const Spacing& sp : spacings) {
        SCOPED_TRACE(fmt::format("spacing before {}, after {}", sp.before, sp.after));
        DocumentCore built = new_empty_document();
        ASSERT_TRUE(create_blank_document(built));
        auto& shapes = built.document.doc_info.para_shapes;
        model::ParaShape spaced = shapes[0];
        spaced.spacing_before = sp.before;
        spaced.spacing_after = sp.after;
        shapes.push_back(spaced);
        const auto spaced_id = static_cast<uint16_t>(shapes.size() - 1);
        auto& paras = built.document.sections[0].paragraphs;
        paras[0].insert_text_at_char(paras[0].text_char_count(), words(4));
        for (int i = 0; i < 3; ++i) paras.push_back(words_paragraph(4));
        // A table of many rows that the first page cuts, and below it on the
        // next page a spaced paragraph, a plain one and another table.
        const auto table_before = [&](size_t para, uint16_t rows) {
            ASSERT_TRUE(insert_table(built, 0, para, 0, rows, 2));
            paras[para].controls.back().table()->page_break = model::TablePageBreak::CellBreak;
        };
        paras.push_back(words_paragraph(2));
        paras.back().para_shape_id = spaced_id;
        table_before(paras.size() - 1, 50);
        paras.push_back(words_paragraph(1));
        paras.push_back(words_paragraph(1));
        paras.back().para_shape_id = spaced_id;
        table_before(paras.size() - 1, 30);
        // The empty paragraphs a table put in leaves after it go: the
        // paragraphs of text follow the tables.
        std::erase_if(paras, [](const model::HwpParagraph& p) { return p.text.empty() && p.controls.empty(); });
        ASSERT_TRUE(paginate_document(built));
        DocumentCore composed = read_back(built, false);
        ASSERT_TRUE(insert_table(composed, 0, 1, 0, 2, 2));
        const std::vector<std::string> pages = testing::render_pages(composed);
        ASSERT_GE(pages.size(), 2u);
        testing::expect_saves_draw(composed, pages);
    }
}

// A table put in before a paragraph whose lines ran beside a text box set
// square in the paragraph above: below the table the paragraph runs across
// the column, as the load sets it, and the pages draw as the saved file
// reads back.
TEST(ComposedResave, TableInsertedBelowASquareObjectTakesTheLinesBesideItAcross) {
    struct Box {
        const char* what;
        uint32_t width, height;
    };
    const Box boxes[] = {{"a narrow tall box", 8000, 16000}, {"a wide box", 20000, 9000}};
    for (const Box& box : boxes) {
        SCOPED_TRACE(box.what);
        DocumentCore built = new_empty_document();
        ASSERT_TRUE(create_blank_document(built));
        auto& paras = built.document.sections[0].paragraphs;
        paras[0].insert_text_at_char(paras[0].text_char_count(), words(2));
        for (int i = 0; i < 8; ++i) paras.push_back(words_paragraph(i % 2 ? 2 : 3));
        ShapeRequest r;
        r.width = box.width;
        r.height = box.height;
        r.wrap = "Square";
        r.kind = "textbox";
        ASSERT_TRUE(insert_shape(built, 0, 0, 0, r));
        ASSERT_TRUE(paginate_document(built));
        DocumentCore composed = read_back(built, false);
        ASSERT_TRUE(insert_table(composed, 0, 1, 0, 2, 2));
        const std::vector<std::string> pages = testing::render_pages(composed);
        ASSERT_GE(pages.size(), 1u);
        testing::expect_saves_draw(composed, pages);
    }
}

// A table put in before or in the middle of a paragraph whose lines ran
// beside a table set square in the paragraph above: the new table's
// paragraph goes below the square table's foot with the paragraphs after
// it, and the part of a split paragraph left above the new table still runs
// beside the square one, as the load sets them. The pages draw the new
// table below the other one, its outer margin between them, and the saved
// files read back as drawn.
TEST(ComposedResave, TableInsertedBesideASquareTableGoesBelowIt) {
    struct Case {
        uint32_t height;  // the square table's
        size_t offset;    // where the new table goes in the paragraph
    };
    const Case cases[] = {{6000, 0}, {12000, 0}, {6000, 30}, {12000, 30}};
    for (const Case& k : cases) {
        SCOPED_TRACE(fmt::format("square table {} high, new one at {}", k.height, k.offset));
        DocumentCore built = new_empty_document();
        ASSERT_TRUE(create_blank_document(built));
        ASSERT_TRUE(insert_table(built, 0, 0, 0, 3, 2));
        auto& paras = built.document.sections[0].paragraphs;
        size_t at = 0;
        while (at < paras.size() && (paras[at].controls.empty() || !paras[at].controls.back().table())) ++at;
        ASSERT_LT(at, paras.size());
        model::HwpTable& square = *paras[at].controls.back().table();
        square.common.text_wrap = model::TextWrap::Square;
        square.common.width = 20000;
        square.common.height = k.height;
        for (model::HwpCell& cell : square.cells) {
            cell.width = 10000;
            cell.height = k.height / 3;
        }
        model::recompute_grid_sizes(square);
        paras.resize(at + 1);
        for (int i = 0; i < 3; ++i) paras.push_back(words_paragraph(5));
        ASSERT_TRUE(paginate_document(built));
        DocumentCore composed = read_back(built, false);
        ASSERT_TRUE(insert_table(composed, 0, at + 1, k.offset, 2, 2));
        // The new table's paragraph follows the split one's head.
        const size_t table_at = at + (k.offset == 0 ? 1 : 2);
        const auto& after = composed.document.sections[0].paragraphs;
        ASSERT_EQ(after.size(), table_at + 5);
        const model::HwpParagraph& added = after[table_at];
        ASSERT_FALSE(added.line_segs.empty());
        ASSERT_FALSE(added.controls.empty());
        ASSERT_TRUE(added.controls.front().table());
        EXPECT_GE(added.line_segs.front().vertical_pos,
                  after[at].line_segs.front().vertical_pos + int32_t(k.height));
        if (k.offset != 0) {
            ASSERT_FALSE(after[at + 1].line_segs.empty());
            EXPECT_GT(after[at + 1].line_segs.front().column_start, 0);
        }
        const std::vector<std::string> pages = testing::render_pages(composed);
        ASSERT_GE(pages.size(), 1u);
        testing::expect_saves_draw(composed, pages);
        const testing::EditSite site{testing::EditPlace::Body, {0, at + 1, 0, 0, 0}, {}};
        auto loaded = testing::reread(composed, Reread::HwpxComposed, &site);
        ASSERT_TRUE(loaded) << loaded.error();
        EXPECT_EQ(testing::compare_pages(pages, testing::render_pages(*loaded)), "");
    }
}

// The line of a paragraph holding nothing but a table set as a character
// starts where the line above it ends: the table's caption is drawn lower,
// its lines standing for no line of the paragraph.
TEST(ComposedResave, TableLineIsSavedAtItsOwnTopNotItsCaptions) {
    DocumentCore built = new_empty_document();
    ASSERT_TRUE(create_blank_document(built));
    cases()[0].build(built);
    ASSERT_TRUE(paginate_document(built));
    DocumentCore composed = read_back(built, false);
    auto saved = save_hwpx(composed);
    ASSERT_TRUE(saved);
    auto parsed = parser::parse_document(std::span<const uint8_t>(saved->bytes));
    ASSERT_TRUE(parsed);
    const auto& paras = parsed->sections[0].paragraphs;
    ASSERT_GE(paras.size(), 2u);
    ASSERT_FALSE(paras[0].line_segs.empty());
    ASSERT_EQ(paras[1].line_segs.size(), 1u);
    const model::LineSeg& above = paras[0].line_segs.back();
    EXPECT_EQ(paras[1].line_segs[0].vertical_pos, above.vertical_pos + above.line_height + above.line_spacing);
}

// An untouched click-here field, its guide text taken out at loading, is
// saved with the guide back in its text and the lines after it starting
// where the file read had them: also when the document was read from an
// HWP 5 file, whose sections keep the streams they were read from (the
// package is written from the paragraphs all the same).
TEST(ComposedResave, ClickHereGuideTextIsCountedByTheSavedLines) {
    const std::string xml =
        "<hs:sec xmlns:hs=\"urn:s\" xmlns:hp=\"urn:p\"><hp:p id=\"0\" paraPrIDRef=\"0\" styleIDRef=\"0\">"
        "<hp:run charPrIDRef=\"0\"><hp:t>앞 글</hp:t></hp:run>"
        "<hp:run charPrIDRef=\"0\"><hp:ctrl><hp:fieldBegin id=\"7\" type=\"CLICK_HERE\" name=\"\" editable=\"1\">"
        "<hp:parameters cnt=\"2\" name=\"\"><hp:integerParam name=\"Prop\">9</hp:integerParam>"
        "<hp:stringParam name=\"Command\">Clickhere:set:9:Direction:wstring:14:이곳을 눌러 적으십시오."
        " HelpState:wstring:0: </hp:stringParam></hp:parameters></hp:fieldBegin></hp:ctrl>"
        "<hp:t>이곳을 눌러 적으십시오.</hp:t><hp:ctrl><hp:fieldEnd beginIDRef=\"7\"/></hp:ctrl></hp:run>"
        "<hp:run charPrIDRef=\"0\"><hp:t>뒤의 글이 다음 줄까지 이어진다</hp:t></hp:run>"
        "<hp:linesegarray><hp:lineseg textpos=\"0\" vertpos=\"0\" vertsize=\"1000\" textheight=\"1000\" "
        "baseline=\"850\" spacing=\"600\" horzpos=\"0\" horzsize=\"42520\" flags=\"393216\"/>"
        "<hp:lineseg textpos=\"40\" vertpos=\"1600\" vertsize=\"1000\" textheight=\"1000\" baseline=\"850\" "
        "spacing=\"600\" horzpos=\"0\" horzsize=\"42520\" flags=\"393216\"/></hp:linesegarray></hp:p></hs:sec>";
    auto section = hwpx::read_section_xml(xml);
    ASSERT_TRUE(section);
    ASSERT_FALSE(section->paragraphs.empty());
    const model::HwpParagraph read = section->paragraphs.front();
    DocumentCore core = testing::one_section_document();
    model::HwpParagraph loaded = read;
    clear_click_here_guide_text(loaded);
    ASSERT_NE(loaded.text, read.text);
    // After the section's first paragraph, which holds its definition.
    core.document.sections[0].paragraphs.push_back(loaded);
    auto hwp = export_hwp(core);
    ASSERT_TRUE(hwp);
    auto from_hwp = load_document(hwp->bytes);
    ASSERT_TRUE(from_hwp);
    ASSERT_TRUE(from_hwp->document.sections[0].raw_stream);
    ASSERT_EQ(from_hwp->document.sections[0].paragraphs.size(), 2u);
    EXPECT_EQ(from_hwp->document.sections[0].paragraphs[1].text, loaded.text);
    for (const DocumentCore* source : {&core, &*from_hwp}) {
        SCOPED_TRACE(source == &core ? "as built" : "read from its HWP 5 file");
        auto saved = save_hwpx(*source);
        ASSERT_TRUE(saved);
        auto parsed = parser::parse_document(std::span<const uint8_t>(saved->bytes));
        ASSERT_TRUE(parsed);
        ASSERT_EQ(parsed->sections[0].paragraphs.size(), 2u);
        const model::HwpParagraph& back = parsed->sections[0].paragraphs[1];
        EXPECT_EQ(back.text, read.text);
        EXPECT_EQ(back.line_segs, read.line_segs);
    }
}

}  // namespace
}  // namespace drel::core
namespace drel::core {
namespace {

// A paragraph holding a table set top and bottom after one holding a square
// drawing object (a text box, a rectangle) whose lines run beside it, in a
// document whose file stored no lines, pages of text after them: the table
// may not stand beside the object, so its paragraph goes below the object's
// foot, whether the load sets it so or the table is put in (before the
// paragraph after the object's, or in its middle) as the load sets it. The
// pages count it there, the page draws it there (not under the object,
// right after the text beside it) and the saved files, which hold those
// lines, read back as drawn.
TEST(ComposedResave, ATableAfterASquareObjectsParagraphIsDrawnBelowTheObject) {
    // Where the table goes in the paragraph after the object's; none: it is
    // there when the document is loaded.
    for (const std::optional<size_t> put_in : {std::optional<size_t>{}, std::optional<size_t>{0}, std::optional<size_t>{30}})
    for (const std::string_view kind : {"textbox", "rectangle"}) {
        SCOPED_TRACE(fmt::format("{}, table {}", kind, put_in ? fmt::format("put in at {}", *put_in) : "loaded"));
        DocumentCore built = new_empty_document();
        ASSERT_TRUE(create_blank_document(built));
        auto& paras = built.document.sections[0].paragraphs;
        paras[0].insert_text_at_char(paras[0].text_char_count(), words(2));
        paras.push_back(words_paragraph(1));
        const size_t host = paras.size() - 1;
        ShapeRequest r;
        r.kind = kind;
        r.width = 14000;
        r.height = 10000;
        r.wrap = "Square";
        ASSERT_TRUE(insert_shape(built, 0, host, 0, r));
        model::CommonObjAttr& cm = paras[host].controls[0].shape()->common();
        cm.vert_rel_to = model::VertRelTo::Para;
        cm.horz_rel_to = model::HorzRelTo::Column;
        cm.vertical_offset = 0;
        cm.horizontal_offset = 0;
        cm.attr = serializer::object_attr_word(cm);
        if (put_in) {
            for (int i = 0; i < 3; ++i) paras.push_back(words_paragraph(3));
        } else {
            paras.push_back(model::new_empty_paragraph());
            ASSERT_TRUE(insert_table(built, 0, paras.size() - 1, 0, 2, 2));
        }
        for (int i = 0; i < 40; ++i) paras.push_back(words_paragraph(1));
        ASSERT_TRUE(paginate_document(built));

        DocumentCore core = read_back(built, false);
        if (put_in) ASSERT_TRUE(insert_table(core, 0, host + 1, *put_in, 2, 2));
        auto tree = build_page_tree(core, 0, false);
        ASSERT_TRUE(tree);
        std::vector<layout::BoundingBox> tables, shapes;
        for (const auto* n : layout::find_render_nodes(tree->root, layout::RenderNodeKind::Table))
            tables.push_back(n->bbox);
        for (const auto* n : layout::find_render_nodes(tree->root, layout::RenderNodeKind::Rectangle))
            if (n->bbox.width > 100.0 && n->bbox.height > 100.0 && n->bbox.width < 400.0) shapes.push_back(n->bbox);
        ASSERT_EQ(tables.size(), 1u);
        ASSERT_FALSE(shapes.empty());
        EXPECT_GE(tables[0].y, shapes[0].y + shapes[0].height);
        const std::vector<std::string> pages = testing::render_pages(core);
        ASSERT_GE(pages.size(), 2u);
        testing::expect_saves_draw(core, pages);
        if (!put_in) continue;
        // As the load sets the paragraph the table went into.
        const testing::EditSite site{testing::EditPlace::Body, {0, host + 1, 0, 0, 0}, {}};
        auto loaded = testing::reread(core, Reread::HwpxComposed, &site);
        ASSERT_TRUE(loaded) << loaded.error();
        EXPECT_EQ(testing::compare_pages(pages, testing::render_pages(*loaded)), "");
    }
}

}  // namespace
}  // namespace drel::core

// Lines that drel composes for a file that stores none: they stand where the
// stored layouts of real documents put them.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "document_core/document_loading.h"
#include "document_core/edit_reload_harness.h"
#include "document_core/page_tree.h"
#include "model/walk.h"
#include "parser/hwp5.h"
#include "renderer/layout/text_measurement.h"
#include "serializer/hwp5.h"
#include "support/hwpx_package.h"

namespace drel::core {
namespace {

using layout::RenderNode;
using layout::RenderNodeKind;

std::vector<uint8_t> package(const std::string& body, const std::string& char_props = "") {
    return drel::testing::plain_hwpx(body, char_props);
}

const std::string kSection =
    "<hp:secPr><hp:pagePr width=\"59528\" height=\"84188\"><hp:margin left=\"8504\" right=\"8504\" "
    "top=\"5668\" bottom=\"4252\" header=\"4252\" footer=\"4252\" gutter=\"0\"/></hp:pagePr></hp:secPr>";

// A table of one cell 6000 high, set top-and-bottom from its paragraph;
// `cell` is the cell's list.
std::string block_table(const std::string& cell = "<hp:p paraPrIDRef=\"0\"><hp:run charPrIDRef=\"0\"><hp:t>cell</hp:t>"
                                                  "</hp:run></hp:p>",
                        int width = 8000, int height = 6000) {
    return "<hp:tbl rowCnt=\"1\" colCnt=\"1\" pageBreak=\"CELL\" repeatHeader=\"0\" textWrap=\"TOP_AND_BOTTOM\">"
           "<hp:sz width=\"" + std::to_string(width) + "\" height=\"" + std::to_string(height) + "\"/>"
           "<hp:pos treatAsChar=\"0\" flowWithText=\"1\" vertRelTo=\"PARA\" horzRelTo=\"COLUMN\" vertAlign=\"TOP\" "
           "horzAlign=\"LEFT\" vertOffset=\"0\" horzOffset=\"0\"/>"
           "<hp:outMargin left=\"0\" right=\"0\" top=\"0\" bottom=\"0\"/>"
           "<hp:inMargin left=\"0\" right=\"0\" top=\"0\" bottom=\"0\"/>"
           "<hp:tr><hp:tc><hp:subList>" + cell + "</hp:subList><hp:cellAddr colAddr=\"0\" rowAddr=\"0\"/>"
           "<hp:cellSpan colSpan=\"1\" rowSpan=\"1\"/><hp:cellSz width=\"" + std::to_string(width) + "\" height=\"" +
           std::to_string(height) + "\"/><hp:cellMargin left=\"0\" right=\"0\" top=\"0\" bottom=\"0\"/></hp:tc></hp:tr></hp:tbl>";
}

std::string para(const std::string& inner) {
    return "<hp:p paraPrIDRef=\"0\"><hp:run charPrIDRef=\"0\">" + inner + "</hp:run></hp:p>";
}

// The text lines of the body (not those in tables) and the tables.
void collect(const RenderNode& n, std::vector<layout::BoundingBox>& lines, std::vector<layout::BoundingBox>& tables) {
    if (n.is(RenderNodeKind::Table)) {
        tables.push_back(n.bbox);
        return;
    }
    if (n.is(RenderNodeKind::TextLine)) lines.push_back(n.bbox);
    for (const RenderNode& c : n.children) collect(c, lines, tables);
}

TEST(ComposedLines, AParagraphHoldingOnlyATableEndsAtTheTablesFoot) {
    // The stored layouts give such a paragraph one line as wide as nothing at
    // the table's top (the line the table takes) and start the next
    // paragraph right below the table; a paragraph with text has its text
    // below the table.
    struct Case {
        const char* host_text;
        bool line_below;
    };
    for (const Case c : {Case{"", false}, Case{"<hp:t>text</hp:t>", true}}) {
        const std::string body = para(kSection + "<hp:t>First</hp:t>") + para(block_table() + c.host_text) +
                                 para("<hp:t>After</hp:t>");
        auto core = load_document(package(body));
        ASSERT_TRUE(core.has_value());
        const auto& paras = core->document.sections.at(0).paragraphs;
        ASSERT_EQ(paras.size(), 3u);
        ASSERT_EQ(paras[1].line_segs.size(), 1u);
        const model::LineSeg& host = paras[1].line_segs[0];
        const model::LineSeg& first = paras[0].line_segs.at(0);
        const int32_t host_top = first.vertical_pos + first.line_height + first.line_spacing;
        const int32_t after = paras[2].line_segs.at(0).vertical_pos;
        if (c.line_below) {
            EXPECT_EQ(host.vertical_pos, host_top + 6000);
            EXPECT_GT(host.segment_width, 0);
            EXPECT_EQ(after, host.vertical_pos + host.line_height + host.line_spacing);
        } else {
            EXPECT_EQ(host.vertical_pos, host_top);
            EXPECT_EQ(host.segment_width, 0);
            EXPECT_EQ(after, host_top + 6000);
        }

        auto tree = build_page_tree(*core, 0, false);
        ASSERT_TRUE(tree);
        std::vector<layout::BoundingBox> lines, tables;
        collect(tree->root, lines, tables);
        ASSERT_EQ(tables.size(), 1u);
        ASSERT_FALSE(lines.empty());
        const double foot = tables[0].y + tables[0].height;
        const double last = lines.back().y;
        const double line_px = 1600.0 * 96.0 / 7200.0;
        if (c.line_below)
            EXPECT_NEAR(last, foot + line_px, 1.0) << "with text";
        else
            EXPECT_NEAR(last, foot, 1.0) << "without text";
    }
}

TEST(ComposedLines, AParagraphHoldingOnlyATableEndsAtTheTablesFootInACell) {
    // The same in a cell: the cell's paragraph after one that holds only a
    // table 3000 high starts at the table's foot, and is drawn there.
    const std::string inner = block_table(para("<hp:t>in</hp:t>"), 6000, 3000);
    const std::string cell = para(inner) + para("<hp:t>after</hp:t>");
    const std::string body = para(kSection + "<hp:t>First</hp:t>") + para(block_table(cell, 20000, 9000));
    auto core = load_document(package(body));
    ASSERT_TRUE(core.has_value());
    const auto& paras = core->document.sections.at(0).paragraphs;
    ASSERT_EQ(paras.size(), 2u);
    const model::HwpTable* outer = paras[1].controls[0].table();
    ASSERT_TRUE(outer);
    const auto& list = outer->cells.at(0).paragraphs;
    ASSERT_EQ(list.size(), 2u);
    ASSERT_EQ(list[0].line_segs.size(), 1u);
    EXPECT_EQ(list[0].line_segs[0].segment_width, 0);
    EXPECT_EQ(list[1].line_segs.at(0).vertical_pos, list[0].line_segs[0].vertical_pos + 3000);

    auto tree = build_page_tree(*core, 0, false);
    ASSERT_TRUE(tree);
    const auto tables = layout::find_render_nodes(tree->root, RenderNodeKind::Table);
    ASSERT_EQ(tables.size(), 2u);
    const layout::BoundingBox* inner_box = &tables[0]->bbox;
    for (const auto* t : tables)
        if (t->bbox.height < inner_box->height) inner_box = &t->bbox;
    double after_y = -1.0;
    for (const auto* n : layout::find_render_nodes(tree->root, RenderNodeKind::TextLine))
        if (n->bbox.y > after_y && n->bbox.y >= inner_box->y + inner_box->height - 1.0) after_y = n->bbox.y;
    EXPECT_NEAR(after_y, inner_box->y + inner_box->height, 1.0);
}

std::string equation(int height, int base_line) {
    return fmt::format(
        "<hp:equation id=\"1\" zOrder=\"0\" numberingType=\"EQUATION\" textWrap=\"TOP_AND_BOTTOM\" "
        "baseLine=\"{1}\" baseUnit=\"1000\" font=\"HYhwpEQ\"><hp:script>y = x over 2</hp:script>"
        "<hp:sz width=\"4000\" widthRelTo=\"ABSOLUTE\" height=\"{0}\" heightRelTo=\"ABSOLUTE\"/>"
        "<hp:pos treatAsChar=\"1\" flowWithText=\"1\" vertRelTo=\"PARA\" horzRelTo=\"PARA\" vertAlign=\"TOP\" "
        "horzAlign=\"LEFT\" vertOffset=\"0\" horzOffset=\"0\"/>"
        "<hp:outMargin left=\"0\" right=\"0\" top=\"0\" bottom=\"0\"/></hp:equation>",
        height, base_line);
}

TEST(ComposedLines, AnEquationSetsTheBaseOfTheLineItRaises) {
    // The base of a line as tall as its equation stands where the
    // equation's own base does (its share of the height, rounded), with
    // text before it or without.
    struct Case {
        const char* text;
        int height;
        int base_line;
        int32_t baseline;
    };
    for (const Case c : {Case{"<hp:t>formula: </hp:t>", 2588, 71, 1837}, Case{"<hp:t>x </hp:t>", 2016, 68, 1371},
                         Case{"", 3013, 89, 2682}, Case{"", 2016, 68, 1371}}) {
        const std::string body = para(kSection + "<hp:t>First</hp:t>") + para(c.text + equation(c.height, c.base_line));
        auto core = load_document(package(body));
        ASSERT_TRUE(core.has_value());
        const auto& paras = core->document.sections.at(0).paragraphs;
        ASSERT_EQ(paras.size(), 2u);
        ASSERT_EQ(paras[1].line_segs.size(), 1u);
        const model::LineSeg& s = paras[1].line_segs[0];
        EXPECT_EQ(s.line_height, c.height) << c.text << c.base_line;
        EXPECT_EQ(s.baseline_distance, c.baseline) << c.text << c.base_line;
    }
}

TEST(ComposedLines, TheCharactersOfAParagraphWithoutTextSizeItsLine) {
    // A paragraph holding only an object: its line is sized by the largest
    // of the char shapes of its controls and of its end mark, as with text
    // (a spacing of 60 % of that size).
    const std::string big = "<hh:charPr id=\"1\" height=\"1600\"/>";
    struct Case {
        const char* object_shape;
        const char* end_mark;
        int32_t spacing;
    };
    for (const Case c : {Case{"0", "", 600}, Case{"0", "<hp:run charPrIDRef=\"1\"><hp:t/></hp:run>", 960},
                         Case{"1", "<hp:run charPrIDRef=\"0\"><hp:t/></hp:run>", 960}}) {
        const std::string host = std::string("<hp:p paraPrIDRef=\"0\"><hp:run charPrIDRef=\"") + c.object_shape +
                                 "\">" + equation(2000, 80) + "</hp:run>" + c.end_mark + "</hp:p>";
        const std::string body = para(kSection + "<hp:t>First</hp:t>") + host + para("<hp:t>After</hp:t>");
        auto core = load_document(package(body, big));
        ASSERT_TRUE(core.has_value());
        const auto& paras = core->document.sections.at(0).paragraphs;
        ASSERT_EQ(paras.size(), 3u);
        ASSERT_EQ(paras[1].line_segs.size(), 1u);
        const model::LineSeg& s = paras[1].line_segs[0];
        EXPECT_EQ(s.line_height, 2000) << c.object_shape << c.end_mark;
        EXPECT_EQ(s.line_spacing, c.spacing) << c.object_shape << c.end_mark;
        EXPECT_EQ(paras[2].line_segs.at(0).vertical_pos, s.vertical_pos + s.line_height + c.spacing)
            << c.object_shape << c.end_mark;
    }
}

TEST(ComposedLines, ARubyOverItsMainTextRaisesTheLinesText) {
    // Ruby text over its main text: the line's text height and base grow by
    // the ruby's size (the main text's at its ratio, half for none), the
    // spacing in percent follows the taller text; the tallest ruby of the
    // line counts, and one set below its main text raises nothing.
    struct Case {
        std::string rubies;
        int32_t raise;
    };
    const auto ruby = [](const char* pos, int ratio) {
        return fmt::format("<hp:dutmal posType=\"{}\" szRatio=\"{}\" option=\"0\" styleIDRef=\"0\" align=\"LEFT\">"
                           "<hp:mainText>ABC</hp:mainText><hp:subText>1234</hp:subText></hp:dutmal>",
                           pos, ratio);
    };
    for (const Case& c : {Case{ruby("TOP", 0), 500}, Case{ruby("TOP", 60), 600}, Case{ruby("BOTTOM", 0), 0},
                          Case{ruby("TOP", 0) + "<hp:t>and</hp:t>" + ruby("TOP", 70) + ruby("BOTTOM", 90), 700}}) {
        const std::string body = para(kSection + "<hp:t>First</hp:t>") + para("<hp:t>x</hp:t>" + c.rubies);
        auto core = load_document(package(body));
        ASSERT_TRUE(core.has_value());
        const auto& paras = core->document.sections.at(0).paragraphs;
        ASSERT_EQ(paras.size(), 2u);
        ASSERT_EQ(paras[1].line_segs.size(), 1u);
        const model::LineSeg& s = paras[1].line_segs[0];
        EXPECT_EQ(s.line_height, 1000) << c.rubies;
        EXPECT_EQ(s.text_height, 1000 + c.raise) << c.rubies;
        EXPECT_EQ(s.baseline_distance, 850 + c.raise) << c.rubies;
        EXPECT_EQ(s.line_spacing, (1000 + c.raise) * 6 / 10) << c.rubies;
    }
}

TEST(ComposedLines, AnObjectSetDownFromThePaperNarrowsTheLinesOfItsLinesPage) {
    // A paragraph running over two pages holds a picture set square 4000
    // below the top of the paper; its control stands in the text of the
    // second page (or the first). The pages set the picture on the page of
    // that line, and the lines beside it are narrowed there, not on the page
    // the paragraph starts on.
    const std::string sec =
        "<hp:secPr><hp:pagePr width=\"59528\" height=\"30000\"><hp:margin left=\"8504\" right=\"8504\" "
        "top=\"5668\" bottom=\"4252\" header=\"4252\" footer=\"4252\" gutter=\"0\"/></hp:pagePr></hp:secPr>";
    const std::string pic =
        "<hp:pic id=\"1\" zOrder=\"1\" numberingType=\"PICTURE\" textWrap=\"SQUARE\" textFlow=\"BOTH_SIDES\">"
        "<hp:offset x=\"0\" y=\"0\"/><hp:orgSz width=\"20000\" height=\"3000\"/>"
        "<hp:curSz width=\"20000\" height=\"3000\"/>"
        "<hp:imgRect><hc:pt0 x=\"0\" y=\"0\"/><hc:pt1 x=\"20000\" y=\"0\"/><hc:pt2 x=\"20000\" y=\"3000\"/>"
        "<hc:pt3 x=\"0\" y=\"3000\"/></hp:imgRect><hc:img binaryItemIDRef=\"none\"/>"
        "<hp:sz width=\"20000\" widthRelTo=\"ABSOLUTE\" height=\"3000\" heightRelTo=\"ABSOLUTE\"/>"
        "<hp:pos treatAsChar=\"0\" flowWithText=\"1\" vertRelTo=\"PAPER\" horzRelTo=\"PAPER\" vertAlign=\"TOP\" "
        "horzAlign=\"LEFT\" vertOffset=\"13920\" horzOffset=\"8504\"/>"
        "<hp:outMargin left=\"0\" right=\"0\" top=\"0\" bottom=\"0\"/></hp:pic>";
    std::string words;
    for (int k = 0; k < 100; ++k) words += "\uAC00\uB098\uB2E4\uB77C ";
    for (const size_t pic_page : {size_t{1}, size_t{0}}) {
        const std::string before = pic_page == 1 ? words : "";
        const std::string body =
            para(sec + "<hp:t>" + before + "</hp:t>" + pic + "<hp:t>" + words + words + "</hp:t>");
        auto core = load_document(package(body));
        ASSERT_TRUE(core.has_value());
        ASSERT_GE(page_count(*core), 2u);
        for (uint32_t page = 0; page < 2; ++page) {
            auto tree = build_page_tree(*core, page, false);
            ASSERT_TRUE(tree);
            const bool has_picture = !layout::find_render_nodes(tree->root, RenderNodeKind::Image).empty();
            size_t narrow = 0;
            for (const auto* n : layout::find_render_nodes(tree->root, RenderNodeKind::TextLine))
                if (n->bbox.width < 400.0) ++narrow;  // the column is 567 px wide, the picture 267
            EXPECT_EQ(has_picture, page == pic_page) << "page " << page << " picture on " << pic_page;
            EXPECT_EQ(narrow > 0, page == pic_page) << "page " << page << " picture on " << pic_page;
        }
    }
}

// Other writers give each paragraph one made-up segment whatever its
// length: 1000 high, 600 apart, at the top or 1600 below the one before,
// as wide as nothing or as the page's body. A long paragraph so stored is
// composed in the width of its list, in the body, a cell, a text box and a
// note, from an HWPX or an HWP 5 file, and the paragraphs after it go on
// below its lines; the short ones beside it, and those of a document
// whose every line is so made up as wide as nothing, are composed too.
TEST(ComposedLines, MadeUpSegmentsOfLongParagraphsAreNoLayout) {
    std::string words;
    for (int k = 0; k < 12; ++k) words += "\uAC00\uB098\uB2E4\uB77C \uB9C8\uBC14\uC0AC \uC544\uC790\uCC28\uCE74 ";
    const std::string short_text = "\uC9E7\uC740 \uAE00";
    enum class Where { Body, Cell, TextBox, Note };
    struct Case {
        const char* what;
        Where where;
        int horz_size;
        bool stepped;  // vertical positions 1600 apart
        bool hwp5;
        bool long_text;
    };
    const Case cases[] = {
        {"body, no width", Where::Body, 0, false, false, true},
        {"body, body width", Where::Body, 42520, false, false, true},
        {"body, stepped", Where::Body, 42520, true, false, true},
        {"body, HWP 5", Where::Body, 0, false, true, true},
        {"cell, no width", Where::Cell, 0, false, false, true},
        {"cell, body width, HWP 5", Where::Cell, 42520, true, true, true},
        {"text box, no width", Where::TextBox, 0, false, false, true},
        {"text box, stepped, HWP 5", Where::TextBox, 42520, true, true, true},
        {"footnote, no width", Where::Note, 0, false, false, true},
        {"footnote, stepped, HWP 5", Where::Note, 42520, true, true, true},
        {"short body text", Where::Body, 0, false, false, false},
        {"short cell text", Where::Cell, 0, false, true, false},
    };
    for (const Case& c : cases) {
        int line = 0;
        const auto made_up = [&](const std::string& text, const std::string& before = "") {
            const int y = c.stepped ? 1600 * line++ : 0;
            return "<hp:p paraPrIDRef=\"0\"><hp:run charPrIDRef=\"0\">" + before + "<hp:t>" + text +
                   "</hp:t></hp:run><hp:linesegarray><hp:lineseg textpos=\"0\" vertpos=\"" + std::to_string(y) +
                   "\" vertsize=\"1000\" textheight=\"1000\" baseline=\"850\" spacing=\"600\" horzpos=\"0\" "
                   "horzsize=\"" + std::to_string(c.horz_size) + "\" flags=\"393216\"/></hp:linesegarray></hp:p>";
        };
        const std::string text = c.long_text ? words : short_text;
        const std::string head = c.where == Where::Body ? kSection : "";
        const std::string list = made_up(text, head) + made_up(short_text) + made_up(text);
        std::string body;
        int32_t room = 42520;
        if (c.where == Where::Body) {
            body = list;
        } else if (c.where == Where::Cell) {
            room = 20000;
            body = para(kSection + "<hp:t>First</hp:t>") + para(block_table(list, 20000, 6000));
        } else if (c.where == Where::Note) {
            body = para(kSection + "<hp:t>First</hp:t></hp:run><hp:run charPrIDRef=\"0\"><hp:ctrl><hp:footNote "
                        "number=\"1\" instId=\"7001\"><hp:subList>" + list + "</hp:subList></hp:footNote></hp:ctrl>");
        } else {
            room = 30000 - 2 * 283;
            body = para(kSection + "<hp:t>First</hp:t>") +
                   para("<hp:rect ratio=\"0\" textWrap=\"TOP_AND_BOTTOM\"><hp:sz width=\"30000\" height=\"20000\"/>"
                        "<hp:pos treatAsChar=\"0\" flowWithText=\"1\" vertRelTo=\"PARA\" horzRelTo=\"COLUMN\" "
                        "vertAlign=\"TOP\" horzAlign=\"LEFT\" vertOffset=\"0\" horzOffset=\"0\"/>"
                        "<hp:orgSz width=\"30000\" height=\"20000\"/><hp:curSz width=\"30000\" height=\"20000\"/>"
                        "<hp:drawText lastWidth=\"29434\"><hp:subList>" + list + "</hp:subList>"
                        "<hp:textMargin left=\"283\" right=\"283\" top=\"283\" bottom=\"283\"/></hp:drawText>"
                        "<hc:pt0 x=\"0\" y=\"0\"/><hc:pt1 x=\"30000\" y=\"0\"/><hc:pt2 x=\"30000\" y=\"20000\"/>"
                        "<hc:pt3 x=\"0\" y=\"20000\"/></hp:rect>");
        }
        std::vector<uint8_t> bytes = package(body);
        if (c.hwp5) {
            auto read = parser::parse_document(bytes);
            ASSERT_TRUE(read) << c.what;
            auto written = serializer::serialize_hwp5(*read);
            ASSERT_TRUE(written) << c.what;
            bytes = written->bytes;
        }
        auto stored = parser::parse_document(bytes);
        ASSERT_TRUE(stored) << c.what;
        auto core = load_document(bytes);
        ASSERT_TRUE(core.has_value()) << c.what;
        const auto list_of = [&](model::HwpDocument& doc) -> std::vector<model::HwpParagraph>* {
            auto& paras = doc.sections.at(0).paragraphs;
            if (c.where == Where::Body) return &paras;
            if (c.where == Where::Note)
                for (model::Control& ctrl : paras.at(0).controls)
                    if (model::Note* n = ctrl.note()) return &n->paragraphs;
            if (paras.size() < 2) return nullptr;
            for (model::Control& ctrl : paras.at(1).controls) {
                if (model::HwpTable* t = ctrl.table()) return &t->cells.at(0).paragraphs;
                if (model::ShapeObject* sh = ctrl.shape())
                    if (model::DrawingObjAttr* d = sh->drawing(); d && d->text_box) return &d->text_box->paragraphs;
            }
            return nullptr;
        };
        std::vector<model::HwpParagraph>* got = list_of(core->document);
        std::vector<model::HwpParagraph>* was = list_of(*stored);
        ASSERT_TRUE(got && was) << c.what;
        const size_t first = 0;
        ASSERT_EQ(got->size(), 3u) << c.what;
        const auto end_of = [](const model::HwpParagraph& p) {
            const model::LineSeg& s = p.line_segs.back();
            return s.vertical_pos + s.line_height + s.line_spacing;
        };
        for (size_t k = 0; k < 3; ++k) {
            const model::HwpParagraph& p = (*got)[first + k];
            ASSERT_FALSE(p.line_segs.empty()) << c.what << " " << k;
            if (c.long_text && k != 1) {
                EXPECT_GE(p.line_segs.size(), 3u) << c.what << " " << k;
                for (const model::LineSeg& s : p.line_segs) EXPECT_LE(s.segment_width, room) << c.what << " " << k;
            } else {
                // Composed too, in the shape of its 10 pt text at 160 %,
                // which is the made-up line's, but as wide as its list's
                // room and where the lines before it end.
                ASSERT_EQ(p.line_segs.size(), 1u) << c.what << " " << k;
                model::LineSeg kept = (*was)[first + k].line_segs.at(0);
                kept.vertical_pos = p.line_segs[0].vertical_pos;
                kept.segment_width = room;
                EXPECT_EQ(p.line_segs[0], kept) << c.what << " " << k;
            }
            if (k > 0) {
                EXPECT_GE(p.line_segs.front().vertical_pos, end_of((*got)[first + k - 1])) << c.what << " " << k;
            }
        }
        // Drawn, each run of text is as wide as its characters and no wider
        // than the list, not squeezed into it.
        auto tree = build_page_tree(*core, 0, false);
        ASSERT_TRUE(tree) << c.what;
        size_t runs = 0;
        std::map<long, std::pair<double, double>> lines;  // each line's left and right, by its top
        for (const auto* n : layout::find_render_nodes(tree->root, RenderNodeKind::TextRun)) {
            const layout::TextRunNode* r = n->as<layout::TextRunNode>();
            if (!r || r->text.empty() || r->text == "First") continue;
            ++runs;
            // At the widths of the text's own (Hangul) face.
            const double natural = text::measure_text_extent(
                r->text, text::resolve_text_style(core->styles, r->char_shape_id.value_or(0), 0));
            EXPECT_GE(n->bbox.width, 0.9 * natural - 1.0) << c.what << " " << r->text;
            // A space ending the line hangs past its room.
            const double space = text::measure_text_extent(" ", r->style);
            EXPECT_LE(n->bbox.width, room * 96.0 / 7200.0 + space + 1.0) << c.what << " " << r->text;
            auto& [left, right] = lines.try_emplace(std::lround(n->bbox.y), std::numeric_limits<double>::max(),
                                                    std::numeric_limits<double>::lowest())
                                      .first->second;
            left = std::min(left, n->bbox.x);
            right = std::max(right, n->bbox.x + n->bbox.width - (r->text.back() == ' ' ? space : 0.0));
        }
        // Each line, a note's number before its first one, stands in the list.
        for (const auto& [y, extent] : lines)
            EXPECT_LE(extent.second - extent.first, room * 96.0 / 7200.0 + 1.0) << c.what << " line at " << y;
        EXPECT_GE(runs, c.long_text ? 7u : 3u) << c.what;
    }
}

// Paragraphs of text under a header of three character shapes (10, 20 and
// 7 pt) and three paragraph shapes (160 %, 100 % and a fixed 24 pt).
std::vector<uint8_t> three_shapes_package(const std::string& body) {
    const std::string header =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><hh:head xmlns:hh=\"urn:h\" xmlns:hc=\"urn:c\" version=\"1.4\" "
        "secCnt=\"1\"><hh:refList><hh:charProperties itemCnt=\"3\"><hh:charPr id=\"0\" height=\"1000\"/>"
        "<hh:charPr id=\"1\" height=\"2000\"/><hh:charPr id=\"2\" height=\"700\"/></hh:charProperties>"
        "<hh:paraProperties itemCnt=\"3\">"
        "<hh:paraPr id=\"0\"><hh:align horizontal=\"JUSTIFY\" vertical=\"BASELINE\"/>"
        "<hh:lineSpacing type=\"PERCENT\" value=\"160\" unit=\"HWPUNIT\"/></hh:paraPr>"
        "<hh:paraPr id=\"1\"><hh:align horizontal=\"JUSTIFY\" vertical=\"BASELINE\"/>"
        "<hh:lineSpacing type=\"PERCENT\" value=\"100\" unit=\"HWPUNIT\"/></hh:paraPr>"
        "<hh:paraPr id=\"2\"><hh:align horizontal=\"JUSTIFY\" vertical=\"BASELINE\"/>"
        "<hh:lineSpacing type=\"FIXED\" value=\"2400\" unit=\"HWPUNIT\"/></hh:paraPr>"
        "</hh:paraProperties></hh:refList></hh:head>";
    return drel::testing::one_section_hwpx(
        header, "<?xml version=\"1.0\" encoding=\"UTF-8\"?><hs:sec xmlns:hs=\"urn:s\" xmlns:hp=\"urn:p\" "
                "xmlns:hc=\"urn:c\">" + body + "</hs:sec>");
}

std::string lines_of(int y, int height, int text, int base, int spacing, int width) {
    return fmt::format("<hp:linesegarray><hp:lineseg textpos=\"0\" vertpos=\"{}\" vertsize=\"{}\" textheight=\"{}\" "
                       "baseline=\"{}\" spacing=\"{}\" horzpos=\"0\" horzsize=\"{}\" flags=\"393216\"/>"
                       "</hp:linesegarray>",
                       y, height, text, base, spacing, width);
}

// Every paragraph of `xml` given the one line another writer makes up for
// it: 1000 high, 600 apart, `width` wide, at the top or (`stepped`) 1600
// below the one closed before it.
std::string with_made_up_lines(const std::string& xml, int width, bool stepped) {
    std::string out;
    int y = 0;
    size_t at = 0;
    for (size_t end; (end = xml.find("</hp:p>", at)) != std::string::npos; at = end + 7) {
        out += xml.substr(at, end - at) + lines_of(y, 1000, 1000, 850, 600, width) + "</hp:p>";
        if (stepped) y += 1600;
    }
    return out + xml.substr(at);
}

std::vector<std::vector<model::LineSeg>> every_line(const model::HwpDocument& doc) {
    std::vector<std::vector<model::LineSeg>> out;
    model::for_each_document_paragraph(doc, [&](const model::HwpParagraph& p) { out.push_back(p.line_segs); });
    return out;
}

std::vector<uint8_t> as_hwp5(const std::vector<uint8_t>& hwpx) {
    auto read = parser::parse_document(hwpx);
    if (!read) return {};
    auto written = serializer::serialize_hwp5(*read);
    return written ? written->bytes : std::vector<uint8_t>{};
}

// A file whose every line has the one shape another writer makes up for
// every paragraph, though its paragraphs' text or spacing say otherwise
// (a heading of other size, text of another size or spacing throughout,
// mixed spacings, a table's cells, a box set as a character, a text box's
// spacing), or whose lines give themselves no width though one runs past
// its room: each line is composed afresh, at every depth, from an HWPX or
// an HWP 5 file, and the document's lines are those of the same document
// stored without lines.
TEST(ComposedLines, MadeUpSegmentsOfShortParagraphsAreNoLayout) {
    const auto p = [](int shape, int chars, const std::string& inner) {
        return fmt::format("<hp:p paraPrIDRef=\"{}\"><hp:run charPrIDRef=\"{}\">{}</hp:run></hp:p>", shape, chars,
                           inner);
    };
    const auto t = [](const std::string& s) { return "<hp:t>" + s + "</hp:t>"; };
    const std::string short_text = "\uC9E7\uC740 \uAE00";
    std::string over;  // about 1.2 times the body's width at 10 pt
    for (int k = 0; k < 6; ++k) over += "\uAC00\uB098\uB2E4\uB77C\uB9C8\uBC14\uC0AC\uC544 ";
    const std::string heading = p(0, 1, kSection + t("\uC81C\uBAA9"));
    const std::string table = block_table(p(0, 0, t("\uC140")) + p(1, 0, t("\uB458\uC9F8")), 20000, 6000);
    const std::string box_as_char =
        "<hp:rect ratio=\"0\" textWrap=\"TOP_AND_BOTTOM\"><hp:sz width=\"8000\" height=\"5000\"/>"
        "<hp:pos treatAsChar=\"1\" flowWithText=\"1\" vertRelTo=\"PARA\" horzRelTo=\"PARA\" vertAlign=\"TOP\" "
        "horzAlign=\"LEFT\" vertOffset=\"0\" horzOffset=\"0\"/>"
        "<hp:orgSz width=\"8000\" height=\"5000\"/><hp:curSz width=\"8000\" height=\"5000\"/>"
        "<hc:pt0 x=\"0\" y=\"0\"/><hc:pt1 x=\"8000\" y=\"0\"/><hc:pt2 x=\"8000\" y=\"5000\"/>"
        "<hc:pt3 x=\"0\" y=\"5000\"/></hp:rect>";
    const std::string text_box =
        "<hp:rect ratio=\"0\" textWrap=\"TOP_AND_BOTTOM\"><hp:sz width=\"30000\" height=\"20000\"/>"
        "<hp:pos treatAsChar=\"0\" flowWithText=\"1\" vertRelTo=\"PARA\" horzRelTo=\"COLUMN\" "
        "vertAlign=\"TOP\" horzAlign=\"LEFT\" vertOffset=\"0\" horzOffset=\"0\"/>"
        "<hp:orgSz width=\"30000\" height=\"20000\"/><hp:curSz width=\"30000\" height=\"20000\"/>"
        "<hp:drawText lastWidth=\"29434\"><hp:subList>" + p(1, 0, t(short_text)) + p(1, 0, t(short_text)) +
        "</hp:subList><hp:textMargin left=\"283\" right=\"283\" top=\"283\" bottom=\"283\"/></hp:drawText>"
        "<hc:pt0 x=\"0\" y=\"0\"/><hc:pt1 x=\"30000\" y=\"0\"/><hc:pt2 x=\"30000\" y=\"20000\"/>"
        "<hc:pt3 x=\"0\" y=\"20000\"/></hp:rect>";
    const auto twice = [&](int shape, int chars) {
        return p(shape, chars, t(short_text)) + p(shape, chars, t(short_text));
    };
    struct Case {
        const char* what;
        std::string body;  // without lines
        int width;
        bool stepped;
        bool hwp5;
    };
    const Case cases[] = {
        {"a heading of 20 pt", heading + twice(0, 0), 0, false, false},
        {"a heading of 20 pt, HWP 5", heading + twice(0, 0), 42520, true, true},
        {"text of 7 pt throughout", p(0, 2, kSection + t(short_text)) + twice(0, 2), 42520, true, false},
        {"spacing of 100 % throughout, HWP 5", p(1, 0, kSection + t(short_text)) + twice(1, 0), 0, false, true},
        {"fixed spacing and 160 %", p(2, 0, kSection + t(short_text)) + twice(0, 0) + twice(2, 0), 42520, false,
         false},
        {"a table under a heading", heading + p(0, 0, table) + twice(0, 0), 0, false, false},
        {"a table under a heading, HWP 5", heading + p(0, 0, table) + twice(0, 0), 42520, true, true},
        {"a box set as a character", p(0, 0, kSection + t(short_text)) + p(0, 0, box_as_char + t(short_text)) +
                                         twice(0, 0),
         42520, false, false},
        {"a text box at 100 %", p(0, 0, kSection + t("First")) + p(0, 0, text_box) + twice(0, 0), 42520, true, false},
        {"a text box at 100 % in a paragraph of text",
         p(0, 0, kSection + t("First")) + p(0, 0, text_box + t(short_text)) + twice(0, 0), 42520, true, false},
        {"a line past its room, no widths", p(0, 0, kSection + t(short_text)) + p(0, 0, t(over)) + twice(0, 0), 0,
         false, false},
    };
    for (const Case& c : cases) {
        auto fresh = load_document(three_shapes_package(c.body));
        ASSERT_TRUE(fresh.has_value()) << c.what;
        std::vector<uint8_t> bytes = three_shapes_package(with_made_up_lines(c.body, c.width, c.stepped));
        if (c.hwp5) bytes = as_hwp5(bytes);
        auto core = load_document(bytes);
        ASSERT_TRUE(core.has_value()) << c.what;
        const auto want = every_line(fresh->document);
        const auto got = every_line(core->document);
        ASSERT_EQ(got.size(), want.size()) << c.what;
        for (size_t k = 0; k < got.size(); ++k) EXPECT_EQ(got[k], want[k]) << c.what << " paragraph " << k;
        EXPECT_EQ(page_count(*core), page_count(*fresh)) << c.what;
    }
}

// A paragraph holding nothing but a text box set top and bottom from its top
// (lower by an offset, with an outer margin below), read from a file that
// stores no lines or whose lines another writer made up, HWPX or HWP 5: its
// one line stays under the box, and the next paragraph starts at the foot of
// the box's band, in memory and where it is drawn.
TEST(ComposedLines, AParagraphAfterOneHoldingOnlyATextBoxStartsBelowTheBox) {
    const auto p = [](const std::string& inner) {
        return "<hp:p paraPrIDRef=\"0\"><hp:run charPrIDRef=\"0\">" + inner + "</hp:run></hp:p>";
    };
    const auto t = [](const std::string& s) { return "<hp:t>" + s + "</hp:t>"; };
    // A caption beside the box, words over lines enough to be taller than it.
    std::string words;
    for (int k = 0; k < 60; ++k) words += "Side ";
    const std::string side_caption =
        "<hp:caption side=\"RIGHT\" fullSz=\"0\" width=\"8000\" gap=\"850\" lastWidth=\"8000\"><hp:subList>" +
        p(t(words)) + "</hp:subList></hp:caption>";
    const auto box = [&](int offset, int below, bool caption = false) {
        return fmt::format(
            "<hp:rect ratio=\"0\" textWrap=\"TOP_AND_BOTTOM\"><hp:sz width=\"30000\" height=\"20000\"/>"
            "<hp:pos treatAsChar=\"0\" flowWithText=\"1\" vertRelTo=\"PARA\" horzRelTo=\"COLUMN\" "
            "vertAlign=\"TOP\" horzAlign=\"LEFT\" vertOffset=\"{}\" horzOffset=\"0\"/>"
            "<hp:outMargin left=\"0\" right=\"0\" top=\"{}\" bottom=\"{}\"/>{}"
            "<hp:orgSz width=\"30000\" height=\"20000\"/><hp:curSz width=\"30000\" height=\"20000\"/>"
            "<hp:drawText lastWidth=\"29434\"><hp:subList>{}</hp:subList><hp:textMargin left=\"283\" "
            "right=\"283\" top=\"283\" bottom=\"283\"/></hp:drawText>"
            "<hc:pt0 x=\"0\" y=\"0\"/><hc:pt1 x=\"30000\" y=\"0\"/><hc:pt2 x=\"30000\" y=\"20000\"/>"
            "<hc:pt3 x=\"0\" y=\"20000\"/></hp:rect>",
            offset, below, below, caption ? side_caption : "",
            "<hp:p paraPrIDRef=\"1\"><hp:run charPrIDRef=\"0\">" + t("\uC0C1\uC790") + "</hp:run></hp:p>");
    };
    struct Case {
        const char* what;
        int offset, below;
        bool made_up, hwp5;
        bool caption = false;  // beside the box, taller than it
    };
    const Case cases[] = {
        {"no lines", 0, 0, false, false},
        {"no lines, offset and margin", 3000, 700, false, false},
        {"made-up lines", 0, 0, true, false},
        {"made-up lines, offset and margin", 3000, 700, true, false},
        {"made-up lines, offset and margin, HWP 5", 3000, 700, true, true},
        {"no lines, taller caption beside", 0, 0, false, false, true},
        {"no lines, offset, margin and taller caption beside, HWP 5", 3000, 700, false, true, true},
    };
    for (const Case& c : cases) {
        const std::string body =
            p(kSection + t("First")) + p(box(c.offset, c.below, c.caption)) + p(t("Second")) + p(t("Third"));
        std::vector<uint8_t> bytes = three_shapes_package(c.made_up ? with_made_up_lines(body, 42520, true) : body);
        if (c.hwp5) bytes = as_hwp5(bytes);
        auto core = load_document(bytes);
        ASSERT_TRUE(core.has_value()) << c.what;
        const auto& paras = core->document.sections.at(0).paragraphs;
        ASSERT_EQ(paras.size(), 4u) << c.what;
        ASSERT_EQ(paras[1].line_segs.size(), 1u) << c.what;
        EXPECT_EQ(paras[1].line_segs[0].segment_width, 0) << c.what;
        int32_t tall = 20000;
        if (c.caption) {
            // The caption's lines, the last one's spacing left out.
            const model::Caption* cap = paras[1].controls[0].shape()->caption();
            ASSERT_TRUE(cap && cap->paragraphs.size() == 1) << c.what;
            int32_t lines = 0;
            for (const model::LineSeg& s : cap->paragraphs[0].line_segs) lines += s.line_height + s.line_spacing;
            lines -= cap->paragraphs[0].line_segs.back().line_spacing;
            ASSERT_GT(lines, tall) << c.what;
            tall = lines;
        }
        const int32_t foot = paras[1].line_segs[0].vertical_pos + c.offset + tall + c.below;
        ASSERT_FALSE(paras[2].line_segs.empty()) << c.what;
        EXPECT_EQ(paras[2].line_segs[0].vertical_pos, foot) << c.what;
        auto tree = build_page_tree(*core, 0, false);
        ASSERT_TRUE(tree) << c.what;
        std::map<size_t, double> tops;
        for (const auto* n : layout::find_render_nodes(tree->root, RenderNodeKind::TextLine)) {
            const auto* line = n->as<layout::TextLineNode>();
            if (line->in_object || !line->para_index || !line->segment || line->segment->line_index != 0) continue;
            tops.try_emplace(*line->para_index, n->bbox.y);
        }
        ASSERT_TRUE(tops.count(0) && tops.count(2)) << c.what;
        EXPECT_NEAR(tops[2] - tops[0], foot * 96.0 / 7200.0, 1.0) << c.what;
    }
}

// The same in a table's cell: a paragraph of the cell holding nothing but a
// text box, a drawing object with a caption below it or a picture, set top
// and bottom from its top (lower by an offset, with an outer margin below),
// keeps its one line under the object, and the cell's next paragraph starts
// at the foot of the object's band, in memory and where it is drawn; the
// object stands where its paragraph starts.
TEST(ComposedLines, ACellParagraphAfterOneHoldingOnlyADrawingObjectStartsBelowIt) {
    const auto p = [](const std::string& inner) {
        return "<hp:p paraPrIDRef=\"0\"><hp:run charPrIDRef=\"0\">" + inner + "</hp:run></hp:p>";
    };
    const auto t = [](const std::string& s) { return "<hp:t>" + s + "</hp:t>"; };
    const auto pos = [](int offset, int below) {
        return fmt::format("<hp:pos treatAsChar=\"0\" flowWithText=\"1\" vertRelTo=\"PARA\" horzRelTo=\"COLUMN\" "
                           "vertAlign=\"TOP\" horzAlign=\"LEFT\" vertOffset=\"{}\" horzOffset=\"0\"/>"
                           "<hp:outMargin left=\"0\" right=\"0\" top=\"{}\" bottom=\"{}\"/>",
                           offset, below, below);
    };
    const std::string caption =
        "<hp:caption side=\"BOTTOM\" fullSz=\"0\" width=\"8000\" gap=\"850\" lastWidth=\"16000\"><hp:subList>" +
        p(t("Cap")) + "</hp:subList></hp:caption>";
    // Beside the object, words over several lines: taller than it.
    std::string words;
    for (int k = 0; k < 24; ++k) words += "Side ";
    const std::string six = p(t(words));
    const std::string side_caption =
        "<hp:caption side=\"RIGHT\" fullSz=\"0\" width=\"8000\" gap=\"850\" lastWidth=\"8000\"><hp:subList>" +
        six + "</hp:subList></hp:caption>";
    enum class Kind { TextBox, Captioned, CaptionedBeside, Picture };
    const auto object = [&](Kind kind, int offset, int below) {
        if (kind == Kind::Picture)
            return "<hp:pic id=\"1\" zOrder=\"1\" numberingType=\"PICTURE\" textWrap=\"TOP_AND_BOTTOM\" "
                   "textFlow=\"BOTH_SIDES\"><hp:offset x=\"0\" y=\"0\"/><hp:orgSz width=\"16000\" height=\"8000\"/>"
                   "<hp:curSz width=\"16000\" height=\"8000\"/><hp:imgRect><hc:pt0 x=\"0\" y=\"0\"/>"
                   "<hc:pt1 x=\"16000\" y=\"0\"/><hc:pt2 x=\"16000\" y=\"8000\"/><hc:pt3 x=\"0\" y=\"8000\"/>"
                   "</hp:imgRect><hc:img binaryItemIDRef=\"none\"/><hp:sz width=\"16000\" widthRelTo=\"ABSOLUTE\" "
                   "height=\"8000\" heightRelTo=\"ABSOLUTE\"/>" +
                   pos(offset, below) + "</hp:pic>";
        return "<hp:rect ratio=\"0\" textWrap=\"TOP_AND_BOTTOM\"><hp:sz width=\"16000\" height=\"8000\"/>" +
               pos(offset, below) + (kind == Kind::Captioned ? caption : kind == Kind::CaptionedBeside ? side_caption : "") +
               "<hp:orgSz width=\"16000\" height=\"8000\"/><hp:curSz width=\"16000\" height=\"8000\"/>" +
               (kind == Kind::TextBox ? "<hp:drawText lastWidth=\"15434\"><hp:subList>" +
                                            std::string("<hp:p paraPrIDRef=\"1\"><hp:run charPrIDRef=\"0\">") +
                                            t("Box") + "</hp:run></hp:p></hp:subList><hp:textMargin left=\"283\" "
                                            "right=\"283\" top=\"283\" bottom=\"283\"/></hp:drawText>"
                                      : std::string()) +
               "<hc:pt0 x=\"0\" y=\"0\"/><hc:pt1 x=\"16000\" y=\"0\"/><hc:pt2 x=\"16000\" y=\"8000\"/>"
               "<hc:pt3 x=\"0\" y=\"8000\"/></hp:rect>";
    };
    // The table with a second row taller than the page below the first: it
    // is cut between pages, the cell of the first row drawn whole on page 1.
    const auto cut_table = [](const std::string& cell) {
        const auto tc = [](int row, const std::string& list, int height) {
            return fmt::format("<hp:tc><hp:subList>{}</hp:subList><hp:cellAddr colAddr=\"0\" rowAddr=\"{}\"/>"
                               "<hp:cellSpan colSpan=\"1\" rowSpan=\"1\"/><hp:cellSz width=\"30000\" "
                               "height=\"{}\"/><hp:cellMargin left=\"0\" right=\"0\" top=\"0\" bottom=\"0\"/>"
                               "</hp:tc>",
                               list, row, height);
        };
        return "<hp:tbl rowCnt=\"2\" colCnt=\"1\" pageBreak=\"CELL\" repeatHeader=\"0\" "
               "textWrap=\"TOP_AND_BOTTOM\"><hp:sz width=\"30000\" height=\"76000\"/>"
               "<hp:pos treatAsChar=\"0\" flowWithText=\"1\" vertRelTo=\"PARA\" horzRelTo=\"COLUMN\" "
               "vertAlign=\"TOP\" horzAlign=\"LEFT\" vertOffset=\"0\" horzOffset=\"0\"/>"
               "<hp:outMargin left=\"0\" right=\"0\" top=\"0\" bottom=\"0\"/>"
               "<hp:inMargin left=\"0\" right=\"0\" top=\"0\" bottom=\"0\"/><hp:tr>" +
               tc(0, cell, 6000) + "</hp:tr><hp:tr>" +
               tc(1, "<hp:p paraPrIDRef=\"0\"><hp:run charPrIDRef=\"0\"><hp:t>Tall</hp:t></hp:run></hp:p>", 70000) +
               "</hp:tr></hp:tbl>";
    };
    struct Case {
        const char* what;
        Kind kind;
        int offset, below;
        bool made_up, hwp5;
        bool cut = false;  // in the first row of a table cut between pages
        // In a cell itself cut between pages, after this many lines of its
        // own and before 60 more (none: a cell drawn whole).
        int cut_cell_before = -1;
    };
    const Case cases[] = {
        {"text box", Kind::TextBox, 0, 0, false, false},
        {"text box, offset and margin, table cut", Kind::TextBox, 1500, 700, false, false, true},
        {"picture, offset and margin, table cut", Kind::Picture, 1500, 700, false, false, true},
        {"text box, offset and margin, on a cut cell's first piece", Kind::TextBox, 1500, 700, false, false, false, 0},
        {"text box, offset and margin, on a cut cell's second piece", Kind::TextBox, 1500, 700, false, false, false,
         50},
        {"picture, offset and margin, on a cut cell's second piece, HWP 5", Kind::Picture, 1500, 700, false, true,
         false, 50},
        {"drawing with a caption, on a cut cell's second piece", Kind::Captioned, 1500, 700, false, false, false, 50},
        {"text box, on a cut cell's first piece, HWP 5", Kind::TextBox, 0, 0, false, true, false, 0},
        {"text box, offset and margin", Kind::TextBox, 1500, 700, false, false},
        {"text box, offset and margin, made-up lines, HWP 5", Kind::TextBox, 1500, 700, true, true},
        {"drawing with a caption, offset and margin", Kind::Captioned, 1500, 700, false, false},
        {"drawing with a caption, made-up lines, HWP 5", Kind::Captioned, 0, 400, true, true},
        {"drawing with a taller caption beside it", Kind::CaptionedBeside, 0, 0, false, false},
        {"drawing with a taller caption beside it, offset and margin, HWP 5", Kind::CaptionedBeside, 1500, 700,
         false, true},
        {"picture, offset and margin", Kind::Picture, 1500, 700, false, false},
        {"picture, made-up lines, HWP 5", Kind::Picture, 1000, 0, true, true},
    };
    for (const Case& c : cases) {
        std::string cell = p(t("Alpha")) + p(object(c.kind, c.offset, c.below)) + p(t("Beta"));
        std::vector<std::string> tags = {"Alpha", "Beta"};
        const bool cut_cell = c.cut_cell_before >= 0;
        if (cut_cell) {
            std::string before, after;
            for (int k = 0; k < c.cut_cell_before; ++k) before += p(t(tags.emplace_back("F" + std::to_string(k))));
            for (int k = 0; k < 60; ++k) after += p(t(tags.emplace_back("G" + std::to_string(k))));
            cell = before + cell + after;
        }
        if (c.made_up) cell = with_made_up_lines(cell, 0, true);
        const std::string body = p(kSection + t("First")) + p(c.cut ? cut_table(cell) : block_table(cell, 30000, 6000));
        std::vector<uint8_t> bytes = three_shapes_package(body);
        if (c.hwp5) bytes = as_hwp5(bytes);
        auto core = load_document(bytes);
        ASSERT_TRUE(core.has_value()) << c.what;
        const auto& paras = core->document.sections.at(0).paragraphs;
        ASSERT_EQ(paras.size(), 2u) << c.what;
        const model::HwpTable* table = paras[1].controls[0].table();
        ASSERT_TRUE(table) << c.what;
        const size_t first = cut_cell ? size_t(c.cut_cell_before) : 0;
        const std::span<const model::HwpParagraph> list =
            std::span<const model::HwpParagraph>(table->cells.at(0).paragraphs).subspan(first);
        ASSERT_EQ(list.size(), cut_cell ? 63u : 3u) << c.what;
        ASSERT_EQ(list[1].line_segs.size(), 1u) << c.what;
        EXPECT_EQ(list[1].line_segs[0].segment_width, 0) << c.what;
        int32_t caption_room = 0;
        if (c.kind == Kind::Captioned) {
            const model::LineSeg& cap = list[1].controls[0].shape()->caption()->paragraphs.at(0).line_segs.at(0);
            caption_room = cap.line_height + 850;
        }
        int32_t object_room = 8000;
        if (c.kind == Kind::CaptionedBeside) {
            // The caption's lines, the last one's spacing left out.
            int32_t tall = 0;
            for (const model::HwpParagraph& q : list[1].controls[0].shape()->caption()->paragraphs)
                for (const model::LineSeg& s : q.line_segs) tall += s.line_height + s.line_spacing;
            tall -= list[1].controls[0].shape()->caption()->paragraphs.back().line_segs.back().line_spacing;
            ASSERT_GT(tall, 8000) << c.what;
            object_room = tall;
        }
        const int32_t foot = list[1].line_segs[0].vertical_pos + c.offset + object_room + c.below + caption_room;
        ASSERT_FALSE(list[2].line_segs.empty()) << c.what;
        EXPECT_EQ(list[2].line_segs[0].vertical_pos, foot) << c.what;

        const auto at = [](int32_t hwp) { return hwp * 96.0 / 7200.0; };
        // The page drawing the object's paragraph; a cut cell draws every
        // line of it once, inside the body, the object's paragraph and the
        // ones around it on one piece.
        uint32_t page = 0;
        if (cut_cell) {
            ASSERT_GE(page_count(*core), 2u) << c.what;
            std::map<std::string, std::vector<uint32_t>> shown;
            for (uint32_t k = 0; k < page_count(*core); ++k) {
                auto on = build_page_tree(*core, k, false);
                ASSERT_TRUE(on) << c.what;
                for (const auto* n : layout::find_render_nodes(on->root, RenderNodeKind::TextRun)) {
                    const std::string& text = n->as<layout::TextRunNode>()->text;
                    shown[text].push_back(k);
                    EXPECT_LE(n->bbox.y + n->bbox.height, at(84188 - 4252 - 4252) + 0.5) << c.what << ": " << text;
                }
            }
            for (const std::string& tag : tags) EXPECT_EQ(shown[tag].size(), 1u) << c.what << ": " << tag;
            ASSERT_EQ(shown["Alpha"].size(), 1u) << c.what;
            page = shown["Alpha"][0];
            EXPECT_EQ(page, c.cut_cell_before > 0 ? 1u : 0u) << c.what;
            EXPECT_EQ(shown["Beta"], std::vector<uint32_t>{page}) << c.what;
        }
        auto tree = build_page_tree(*core, page, false);
        ASSERT_TRUE(tree) << c.what;
        std::map<std::string, double> tops;
        for (const auto* n : layout::find_render_nodes(tree->root, RenderNodeKind::TextRun))
            tops.try_emplace(n->as<layout::TextRunNode>()->text, n->bbox.y);
        ASSERT_TRUE(tops.count("Alpha") && tops.count("Beta")) << c.what;
        EXPECT_NEAR(tops["Beta"] - tops["Alpha"], at(foot - list[0].line_segs[0].vertical_pos), 1.0) << c.what;
        // The cell holds it: the table (its first row) reaches below the
        // paragraph after it.
        const auto tables = layout::find_render_nodes(tree->root, RenderNodeKind::Table);
        ASSERT_EQ(tables.size(), 1u) << c.what;
        if (c.cut || cut_cell) {
            ASSERT_GE(page_count(*core), 2u) << c.what;
            const auto cells = layout::find_render_nodes(tree->root, RenderNodeKind::TableCell);
            ASSERT_FALSE(cells.empty()) << c.what;
            EXPECT_GE(cells[0]->bbox.y + cells[0]->bbox.height + 0.5, tops["Beta"] + at(1000)) << c.what;
        } else {
            EXPECT_GE(tables[0]->bbox.y + tables[0]->bbox.height + 0.5, tops["Beta"] + at(1000)) << c.what;
        }
        // The object itself from its paragraph's top.
        const auto kind = c.kind == Kind::Picture ? RenderNodeKind::Image : RenderNodeKind::Rectangle;
        const auto objects = layout::find_render_nodes(tree->root, kind);
        ASSERT_FALSE(objects.empty()) << c.what;
        EXPECT_NEAR(objects.back()->bbox.y - tops["Alpha"],
                    at(list[1].line_segs[0].vertical_pos - list[0].line_segs[0].vertical_pos + c.offset), 1.0)
            << c.what;
    }
}

// A paragraph holding nothing but several pictures or drawing objects set
// top and bottom from its top, one below the other, on the page or in a
// cell: its one line stands below the foot of the lowest one's band and the
// next paragraph follows it, in memory, where it is drawn and in the cell's
// height.
TEST(ComposedLines, AParagraphAfterOneHoldingSeveralObjectsStartsBelowTheLowest) {
    const auto p = [](const std::string& inner) {
        return "<hp:p paraPrIDRef=\"0\"><hp:run charPrIDRef=\"0\">" + inner + "</hp:run></hp:p>";
    };
    const auto t = [](const std::string& s) { return "<hp:t>" + s + "</hp:t>"; };
    const auto pos = [](int offset, int below) {
        return fmt::format("<hp:pos treatAsChar=\"0\" flowWithText=\"1\" vertRelTo=\"PARA\" horzRelTo=\"COLUMN\" "
                           "vertAlign=\"TOP\" horzAlign=\"LEFT\" vertOffset=\"{}\" horzOffset=\"0\"/>"
                           "<hp:outMargin left=\"0\" right=\"0\" top=\"{}\" bottom=\"{}\"/>",
                           offset, below, below);
    };
    const auto picture = [&](int id, int offset, int below) {
        return fmt::format("<hp:pic id=\"{}\" zOrder=\"{}\" numberingType=\"PICTURE\" textWrap=\"TOP_AND_BOTTOM\" "
                           "textFlow=\"BOTH_SIDES\"><hp:offset x=\"0\" y=\"0\"/><hp:orgSz width=\"16000\" "
                           "height=\"8000\"/><hp:curSz width=\"16000\" height=\"8000\"/><hp:imgRect>"
                           "<hc:pt0 x=\"0\" y=\"0\"/><hc:pt1 x=\"16000\" y=\"0\"/><hc:pt2 x=\"16000\" y=\"8000\"/>"
                           "<hc:pt3 x=\"0\" y=\"8000\"/></hp:imgRect><hc:img binaryItemIDRef=\"none\"/>"
                           "<hp:sz width=\"16000\" widthRelTo=\"ABSOLUTE\" height=\"8000\" heightRelTo=\"ABSOLUTE\"/>",
                           id, id) +
               pos(offset, below) + "</hp:pic>";
    };
    const auto box = [&](int offset, int below) {
        return "<hp:rect ratio=\"0\" textWrap=\"TOP_AND_BOTTOM\"><hp:sz width=\"16000\" height=\"8000\"/>" +
               pos(offset, below) +
               "<hp:orgSz width=\"16000\" height=\"8000\"/><hp:curSz width=\"16000\" height=\"8000\"/>"
               "<hp:drawText lastWidth=\"15434\"><hp:subList><hp:p paraPrIDRef=\"1\"><hp:run charPrIDRef=\"0\">"
               "<hp:t>Box</hp:t></hp:run></hp:p></hp:subList><hp:textMargin left=\"283\" right=\"283\" top=\"283\" "
               "bottom=\"283\"/></hp:drawText><hc:pt0 x=\"0\" y=\"0\"/><hc:pt1 x=\"16000\" y=\"0\"/>"
               "<hc:pt2 x=\"16000\" y=\"8000\"/><hc:pt3 x=\"0\" y=\"8000\"/></hp:rect>";
    };
    struct Case {
        const char* what;
        bool in_cell, made_up, hwp5;
        bool box_second = false;  // a text box below the picture
    };
    const Case cases[] = {
        {"body, two pictures", false, false, false},
        {"body, two pictures, HWP 5", false, false, true},
        {"body, two pictures, made-up lines, HWP 5", false, true, true},
        {"body, a text box below a picture", false, false, false, true},
        {"cell, two pictures", true, false, false},
        {"cell, two pictures, made-up lines, HWP 5", true, true, true},
        {"cell, a text box below a picture", true, false, false, true},
        {"cell, a text box below a picture, HWP 5", true, false, true, true},
    };
    // The lower object stands 9000 below the paragraph's top, 700 of outer
    // margin below it: its band's foot is 17700 down.
    const int32_t reach = 9000 + 8000 + 700;
    for (const Case& c : cases) {
        const std::string objects = picture(1, 0, 0) + (c.box_second ? box(9000, 700) : picture(2, 9000, 700));
        std::string list = p(t("Alpha")) + p(objects) + p(t("Beta"));
        if (c.made_up) list = with_made_up_lines(list, c.in_cell ? 0 : 42520, true);
        const std::string body =
            p(kSection + t("First")) + (c.in_cell ? p(block_table(list, 30000, 6000)) : list);
        std::vector<uint8_t> bytes = three_shapes_package(body);
        if (c.hwp5) bytes = as_hwp5(bytes);
        auto core = load_document(bytes);
        ASSERT_TRUE(core.has_value()) << c.what;
        const auto& paras = core->document.sections.at(0).paragraphs;
        std::span<const model::HwpParagraph> at = std::span<const model::HwpParagraph>(paras).subspan(1);
        if (c.in_cell) {
            ASSERT_EQ(paras.size(), 2u) << c.what;
            const model::HwpTable* table = paras[1].controls[0].table();
            ASSERT_TRUE(table) << c.what;
            at = table->cells.at(0).paragraphs;
        }
        ASSERT_EQ(at.size(), 3u) << c.what;
        ASSERT_EQ(at[1].line_segs.size(), 1u) << c.what;
        ASSERT_FALSE(at[2].line_segs.empty()) << c.what;
        // Below a second object the paragraph's line stands under them both,
        // with a width of its own; the next paragraph follows it.
        const model::LineSeg& first = at[0].line_segs.back();
        const int32_t foot = first.vertical_pos + first.line_height + first.line_spacing + reach;
        const model::LineSeg& own = at[1].line_segs[0];
        EXPECT_EQ(own.vertical_pos, foot) << c.what;
        EXPECT_GT(own.segment_width, 0) << c.what;
        const int32_t next = foot + own.line_height + own.line_spacing;
        EXPECT_EQ(at[2].line_segs[0].vertical_pos, next) << c.what;
        auto tree = build_page_tree(*core, 0, false);
        ASSERT_TRUE(tree) << c.what;
        std::map<std::string, double> tops;
        for (const auto* n : layout::find_render_nodes(tree->root, RenderNodeKind::TextRun))
            tops.try_emplace(n->as<layout::TextRunNode>()->text, n->bbox.y);
        ASSERT_TRUE(tops.count("Alpha") && tops.count("Beta")) << c.what;
        const auto at_px = [](int32_t hwp) { return hwp * 96.0 / 7200.0; };
        EXPECT_NEAR(tops["Beta"] - tops["Alpha"], at_px(next - at[0].line_segs[0].vertical_pos), 1.0) << c.what;
        if (!c.in_cell) continue;
        // The cell holds it: the table reaches below the paragraph after it.
        const auto tables = layout::find_render_nodes(tree->root, RenderNodeKind::Table);
        ASSERT_EQ(tables.size(), 1u) << c.what;
        EXPECT_GE(tables[0]->bbox.y + tables[0]->bbox.height + 0.5, tops["Beta"] + at_px(1000)) << c.what;
    }
}


// Two pictures set top and bottom from the top of a paragraph holding
// nothing else, the second one below the first: edits in the paragraphs
// before and after it (typing, deleting, splitting, a paragraph put in)
// keep its line below the lower picture and the next paragraph below that
// line, as the same document saved (HWPX and HWP 5) and read again has
// them.
TEST(ComposedLines, EditsBesideAParagraphOfSeveralObjectsKeepTheNextBelowTheLowest) {
    const auto p = [](const std::string& inner) {
        return "<hp:p paraPrIDRef=\"0\"><hp:run charPrIDRef=\"0\">" + inner + "</hp:run></hp:p>";
    };
    const auto t = [](const std::string& s) { return "<hp:t>" + s + "</hp:t>"; };
    const auto picture = [](int id, int offset, int below) {
        return fmt::format("<hp:pic id=\"{}\" zOrder=\"{}\" numberingType=\"PICTURE\" textWrap=\"TOP_AND_BOTTOM\" "
                           "textFlow=\"BOTH_SIDES\"><hp:offset x=\"0\" y=\"0\"/><hp:orgSz width=\"16000\" "
                           "height=\"8000\"/><hp:curSz width=\"16000\" height=\"8000\"/><hp:imgRect>"
                           "<hc:pt0 x=\"0\" y=\"0\"/><hc:pt1 x=\"16000\" y=\"0\"/><hc:pt2 x=\"16000\" y=\"8000\"/>"
                           "<hc:pt3 x=\"0\" y=\"8000\"/></hp:imgRect><hc:img binaryItemIDRef=\"none\"/>"
                           "<hp:sz width=\"16000\" widthRelTo=\"ABSOLUTE\" height=\"8000\" heightRelTo=\"ABSOLUTE\"/>"
                           "<hp:pos treatAsChar=\"0\" flowWithText=\"1\" vertRelTo=\"PARA\" horzRelTo=\"COLUMN\" "
                           "vertAlign=\"TOP\" horzAlign=\"LEFT\" vertOffset=\"{}\" horzOffset=\"0\"/>"
                           "<hp:outMargin left=\"0\" right=\"0\" top=\"{}\" bottom=\"{}\"/></hp:pic>",
                           id, id, offset, below, below);
    };
    std::string alpha, beta;
    for (int k = 0; k < 30; ++k) alpha += "Alpha ";
    for (int k = 0; k < 30; ++k) beta += "Beta ";
    // The lower picture's band ends 9000 + 8000 + 700 below the paragraph's
    // top.
    const int32_t reach = 9000 + 8000 + 700;
    const std::string list = p(t(alpha)) + p(picture(1, 0, 0) + picture(2, 9000, 700)) + p(t(beta));
    using testing::EditOp;
    struct Case {
        const char* what;
        size_t paragraph;  // 0 before the pictures' paragraph, 2 after it
        EditOp op;
    };
    const Case cases[] = {
        {"typing before", 0, EditOp::Type},   {"deleting before", 0, EditOp::Delete},
        {"splitting before", 0, EditOp::Split}, {"a paragraph put in before", 0, EditOp::InsertParagraph},
        {"typing after", 2, EditOp::Type},    {"deleting after", 2, EditOp::Delete},
        {"splitting after", 2, EditOp::Split},
    };
    for (const bool in_cell : {false, true})
    for (const bool made_up : {false, true})
        for (const bool hwp5 : {false, true})
            for (const Case& c : cases) {
                const std::string what = fmt::format("{}{}{}{}", c.what, in_cell ? ", in a cell" : "",
                                                     made_up ? ", made-up lines" : "", hwp5 ? ", HWP 5" : "");
                const std::string lines = made_up ? with_made_up_lines(list, in_cell ? 0 : 42520, true) : list;
                const std::string body = in_cell ? p(kSection + t("First")) + p(block_table(lines, 30000, 6000))
                                                 : p(kSection + t("First")) + lines;
                std::vector<uint8_t> bytes = three_shapes_package(body);
                if (hwp5) bytes = as_hwp5(bytes);
                auto core = load_document(bytes);
                ASSERT_TRUE(core.has_value()) << what;
                const testing::EditSite site =
                    in_cell ? testing::EditSite{testing::EditPlace::Cell, {0, 1, 0, 0, c.paragraph}, {}}
                            : testing::EditSite{testing::EditPlace::Body, {0, c.paragraph + 1, 0, 0, 0}, {}};
                ASSERT_TRUE(testing::edit_applies(*core, site, c.op)) << what;
                const auto e = testing::apply_edit_op(*core, site, c.op, testing::words(12));
                ASSERT_FALSE(e) << what << ": " << *e;
                const std::vector<model::HwpParagraph>& paras =
                    in_cell ? core->document.sections.at(0).paragraphs.at(1).controls[0].table()->cells.at(0).paragraphs
                            : core->document.sections.at(0).paragraphs;
                const auto pictures = std::ranges::find_if(paras, [](const model::HwpParagraph& q) {
                    return q.controls.size() == 2 && q.controls[1].picture();
                });
                ASSERT_NE(pictures, paras.end()) << what;
                const size_t at = size_t(pictures - paras.begin());
                ASSERT_TRUE(at > 0 && at + 1 < paras.size()) << what;
                ASSERT_EQ(pictures->line_segs.size(), 1u) << what;
                // The line stands below both pictures, the next paragraph
                // below the line.
                const model::LineSeg& before = paras[at - 1].line_segs.back();
                const int32_t foot = before.vertical_pos + before.line_height + before.line_spacing + reach;
                const model::LineSeg& own = pictures->line_segs[0];
                EXPECT_EQ(own.vertical_pos, foot) << what;
                EXPECT_EQ(paras[at + 1].line_segs.at(0).vertical_pos, foot + own.line_height + own.line_spacing)
                    << what;
                // Where it is drawn, no line of text runs into a picture.
                auto tree = build_page_tree(*core, 0, false);
                ASSERT_TRUE(tree) << what;
                const auto images = layout::find_render_nodes(tree->root, RenderNodeKind::Image);
                EXPECT_EQ(images.size(), 2u) << what;
                for (const auto* line : layout::find_render_nodes(tree->root, RenderNodeKind::TextLine))
                    for (const auto* image : images)
                        EXPECT_FALSE(line->bbox.y + 0.5 < image->bbox.y + image->bbox.height &&
                                     image->bbox.y + 0.5 < line->bbox.y + line->bbox.height)
                            << what << ": a line at " << line->bbox.y << " over a picture at " << image->bbox.y;
                const std::vector<std::string> edited = testing::render_pages(*core);
                for (const testing::Reread how : {testing::Reread::Hwpx, testing::Reread::Hwp5}) {
                    auto again = testing::reread(*core, how, &site);
                    ASSERT_TRUE(again) << what << ": " << again.error();
                    EXPECT_EQ(testing::compare_pages(edited, testing::render_pages(*again)), "")
                        << what << ", read again from " << testing::reread_name(how);
                }
            }
}

// A cell paragraph of one line of text holding a picture set top and bottom
// 3000 below its top, 5000 high with 500 of outer margin: the line stands
// above the picture, and the next paragraph below the picture's band, 8500
// below the paragraph's top, in a whole table as in one cut over pages
// (the paragraph on the first piece or a later one), from HWPX or HWP 5.
// The cell holds what it draws: every line of it is drawn once, inside the
// piece that shows it.
TEST(ComposedLines, TheParagraphAfterACellLineAboveAPictureStartsBelowThePicture) {
    const auto p = [](const std::string& inner) {
        return "<hp:p paraPrIDRef=\"0\"><hp:run charPrIDRef=\"0\">" + inner + "</hp:run></hp:p>";
    };
    const auto t = [](const std::string& s) { return "<hp:t>" + s + "</hp:t>"; };
    const std::string picture =
        "<hp:pic id=\"1\" zOrder=\"1\" numberingType=\"PICTURE\" textWrap=\"TOP_AND_BOTTOM\" textFlow=\"BOTH_SIDES\">"
        "<hp:offset x=\"0\" y=\"0\"/><hp:orgSz width=\"16000\" height=\"5000\"/><hp:curSz width=\"16000\" "
        "height=\"5000\"/><hp:imgRect><hc:pt0 x=\"0\" y=\"0\"/><hc:pt1 x=\"16000\" y=\"0\"/><hc:pt2 x=\"16000\" "
        "y=\"5000\"/><hc:pt3 x=\"0\" y=\"5000\"/></hp:imgRect><hc:img binaryItemIDRef=\"none\"/>"
        "<hp:sz width=\"16000\" widthRelTo=\"ABSOLUTE\" height=\"5000\" heightRelTo=\"ABSOLUTE\"/>"
        "<hp:pos treatAsChar=\"0\" flowWithText=\"1\" vertRelTo=\"PARA\" horzRelTo=\"COLUMN\" vertAlign=\"TOP\" "
        "horzAlign=\"LEFT\" vertOffset=\"3000\" horzOffset=\"0\"/>"
        "<hp:outMargin left=\"0\" right=\"0\" top=\"500\" bottom=\"500\"/></hp:pic>";
    struct Case {
        const char* what;
        int before, after;  // paragraphs of the cell before and after the three
        uint32_t page;      // the page the picture's paragraph is drawn on
    };
    const Case cases[] = {
        {"whole table", 0, 3, 0},
        {"cut table, first piece", 0, 60, 0},
        {"cut table, second piece", 40, 60, 1},
    };
    const auto at_px = [](int32_t hwp) { return hwp * 96.0 / 7200.0; };
    for (const Case& c : cases)
        for (const bool hwp5 : {false, true}) {
            const std::string what = fmt::format("{}{}", c.what, hwp5 ? ", HWP 5" : "");
            std::string list;
            for (int k = 0; k < c.before; ++k) list += p(t(fmt::format("Before{}", k)));
            list += p(t("Alpha")) + p(t("Text") + picture) + p(t("Beta"));
            for (int k = 0; k < c.after; ++k) list += p(t(fmt::format("After{}", k)));
            std::vector<uint8_t> bytes =
                three_shapes_package(p(kSection + t("First")) + p(block_table(list, 30000, 6000)));
            if (hwp5) bytes = as_hwp5(bytes);
            auto core = load_document(bytes);
            ASSERT_TRUE(core.has_value()) << what;
            std::map<std::string, int> drawn;
            std::map<std::string, double> tops;
            std::optional<layout::BoundingBox> image;
            for (uint32_t page = 0;; ++page) {
                auto tree = build_page_tree(*core, page, false);
                if (!tree) break;
                const auto tables = layout::find_render_nodes(tree->root, RenderNodeKind::Table);
                ASSERT_EQ(tables.size(), 1u) << what << " page " << page;
                const layout::BoundingBox& piece = tables[0]->bbox;
                for (const auto* n : layout::find_render_nodes(tree->root, RenderNodeKind::TextRun)) {
                    const std::string& text = n->as<layout::TextRunNode>()->text;
                    if (text == "First") continue;
                    ++drawn[text];
                    if (page == c.page) tops.try_emplace(text, n->bbox.y);
                    EXPECT_LE(n->bbox.y + n->bbox.height, piece.y + piece.height + 0.5)
                        << what << ": " << text << " below its piece on page " << page;
                }
                if (page == c.page)
                    for (const auto* n : layout::find_render_nodes(tree->root, RenderNodeKind::Image)) image = n->bbox;
            }
            ASSERT_TRUE(image && tops.count("Text") && tops.count("Beta")) << what;
            // The line above the picture, the next paragraph below its band.
            EXPECT_LE(tops["Text"] + at_px(1000), image->y) << what;
            EXPECT_NEAR(image->y - tops["Text"], at_px(3000), 0.5) << what;
            EXPECT_NEAR(tops["Beta"] - tops["Text"], at_px(3000 + 5000 + 500), 0.5) << what;
            EXPECT_EQ(drawn.size(), size_t(c.before + c.after + 3)) << what;
            for (const auto& [text, times] : drawn) EXPECT_EQ(times, 1) << what << ": " << text;
        }
}

// A table set as a character in a cell's paragraph, with a caption beside it
// taller than the table: the paragraph's line holds the caption, the next
// paragraph of the cell starts below the caption's foot, and the cell holds
// both, in memory and where it is drawn, HWPX or HWP 5.
TEST(ComposedLines, ACellLineHoldingATableWithATallerCaptionBesideItHoldsTheCaption) {
    const auto p = [](const std::string& inner) {
        return "<hp:p paraPrIDRef=\"0\"><hp:run charPrIDRef=\"0\">" + inner + "</hp:run></hp:p>";
    };
    const auto t = [](const std::string& s) { return "<hp:t>" + s + "</hp:t>"; };
    std::string words;
    for (int k = 0; k < 24; ++k) words += "Side ";
    const auto nested = [&](const char* side) {
        return fmt::format(
            "<hp:tbl rowCnt=\"1\" colCnt=\"1\" pageBreak=\"CELL\" repeatHeader=\"0\" textWrap=\"TOP_AND_BOTTOM\">"
            "<hp:sz width=\"8000\" height=\"3000\"/><hp:pos treatAsChar=\"1\" flowWithText=\"1\" vertRelTo=\"PARA\" "
            "horzRelTo=\"PARA\" vertAlign=\"TOP\" horzAlign=\"LEFT\" vertOffset=\"0\" horzOffset=\"0\"/>"
            "<hp:outMargin left=\"0\" right=\"0\" top=\"0\" bottom=\"0\"/>"
            "<hp:caption side=\"{}\" fullSz=\"0\" width=\"8000\" gap=\"850\" lastWidth=\"8000\"><hp:subList>{}"
            "</hp:subList></hp:caption><hp:inMargin left=\"0\" right=\"0\" top=\"0\" bottom=\"0\"/>"
            "<hp:tr><hp:tc><hp:subList>{}</hp:subList><hp:cellAddr colAddr=\"0\" rowAddr=\"0\"/>"
            "<hp:cellSpan colSpan=\"1\" rowSpan=\"1\"/><hp:cellSz width=\"8000\" height=\"3000\"/>"
            "<hp:cellMargin left=\"0\" right=\"0\" top=\"0\" bottom=\"0\"/></hp:tc></hp:tr></hp:tbl>",
            side, p(t(words)), p(t("In")));
    };
    struct Case {
        const char* what;
        const char* side;
        bool hwp5;
    };
    const Case cases[] = {
        {"right", "RIGHT", false},
        {"left, HWP 5", "LEFT", true},
    };
    for (const Case& c : cases) {
        const std::string list = p(t("Alpha")) + p(nested(c.side)) + p(t("Beta"));
        const std::string body = p(kSection + t("First")) + p(block_table(list, 30000, 6000));
        std::vector<uint8_t> bytes = three_shapes_package(body);
        if (c.hwp5) bytes = as_hwp5(bytes);
        auto core = load_document(bytes);
        ASSERT_TRUE(core.has_value()) << c.what;
        const auto& paras = core->document.sections.at(0).paragraphs;
        ASSERT_EQ(paras.size(), 2u) << c.what;
        const model::HwpTable* table = paras[1].controls[0].table();
        ASSERT_TRUE(table) << c.what;
        const auto& list_paras = table->cells.at(0).paragraphs;
        ASSERT_EQ(list_paras.size(), 3u) << c.what;
        const model::HwpTable* inner = list_paras[1].controls[0].table();
        ASSERT_TRUE(inner && inner->caption) << c.what;
        // The caption's lines, the last one's spacing left out.
        int32_t tall = 0;
        for (const model::HwpParagraph& q : inner->caption->paragraphs)
            for (const model::LineSeg& s : q.line_segs) tall += s.line_height + s.line_spacing;
        tall -= inner->caption->paragraphs.back().line_segs.back().line_spacing;
        ASSERT_GT(tall, 3000) << c.what;
        ASSERT_EQ(list_paras[1].line_segs.size(), 1u) << c.what;
        EXPECT_GE(list_paras[1].line_segs[0].line_height, tall) << c.what;
        const int32_t foot = list_paras[1].line_segs[0].vertical_pos + tall;
        ASSERT_FALSE(list_paras[2].line_segs.empty()) << c.what;
        EXPECT_GE(list_paras[2].line_segs[0].vertical_pos, foot) << c.what;

        auto tree = build_page_tree(*core, 0, false);
        ASSERT_TRUE(tree) << c.what;
        std::map<std::string, layout::BoundingBox> boxes;
        for (const auto* n : layout::find_render_nodes(tree->root, RenderNodeKind::TextRun))
            boxes.try_emplace(n->as<layout::TextRunNode>()->text, n->bbox);
        ASSERT_TRUE(boxes.count("Alpha") && boxes.count("Beta")) << c.what;
        // Beta below every line of the caption.
        double caption_foot = 0.0;
        for (const auto* n : layout::find_render_nodes(tree->root, RenderNodeKind::TextRun))
            if (n->as<layout::TextRunNode>()->text.find("Side") != std::string::npos)
                caption_foot = std::max(caption_foot, n->bbox.y + n->bbox.height);
        ASSERT_GT(caption_foot, 0.0) << c.what;
        EXPECT_GE(boxes["Beta"].y + 0.5, caption_foot) << c.what;
        // The outer table holds Beta.
        const auto tables = layout::find_render_nodes(tree->root, RenderNodeKind::Table);
        ASSERT_FALSE(tables.empty()) << c.what;
        EXPECT_GE(tables[0]->bbox.y + tables[0]->bbox.height + 0.5, boxes["Beta"].y + boxes["Beta"].height) << c.what;
    }
}


// A table nested in a cell that is cut over pages, with a caption beside it
// taller than the table: on the piece that shows it the caption is drawn
// once, inside the body, and the cell's next paragraph starts below the
// caption's foot; every line of the cell is drawn once.
TEST(ComposedLines, ACaptionBesideANestedTableInACutCellKeepsTheNextParagraphBelowIt) {
    const auto p = [](const std::string& inner) {
        return "<hp:p paraPrIDRef=\"0\"><hp:run charPrIDRef=\"0\">" + inner + "</hp:run></hp:p>";
    };
    const auto t = [](const std::string& s) { return "<hp:t>" + s + "</hp:t>"; };
    std::string words;
    for (int k = 0; k < 24; ++k) words += "Side ";
    const auto nested = [&](const char* side, int rows) {
        std::string trs;
        for (int r = 0; r < rows; ++r)
            trs += fmt::format("<hp:tr><hp:tc><hp:subList>{}</hp:subList><hp:cellAddr colAddr=\"0\" rowAddr=\"{}\"/>"
                               "<hp:cellSpan colSpan=\"1\" rowSpan=\"1\"/><hp:cellSz width=\"8000\" height=\"3000\"/>"
                               "<hp:cellMargin left=\"0\" right=\"0\" top=\"0\" bottom=\"0\"/></hp:tc></hp:tr>",
                               p(t(r == 0 ? "In" : "R" + std::to_string(r))), r);
        return fmt::format(
            "<hp:tbl rowCnt=\"{}\" colCnt=\"1\" pageBreak=\"CELL\" repeatHeader=\"0\" textWrap=\"TOP_AND_BOTTOM\">"
            "<hp:sz width=\"8000\" height=\"{}\"/><hp:pos treatAsChar=\"0\" flowWithText=\"1\" vertRelTo=\"PARA\" "
            "horzRelTo=\"PARA\" vertAlign=\"TOP\" horzAlign=\"LEFT\" vertOffset=\"0\" horzOffset=\"0\"/>"
            "<hp:outMargin left=\"0\" right=\"0\" top=\"0\" bottom=\"0\"/>"
            "<hp:caption side=\"{}\" fullSz=\"0\" width=\"8000\" gap=\"850\" lastWidth=\"8000\"><hp:subList>{}"
            "</hp:subList></hp:caption><hp:inMargin left=\"0\" right=\"0\" top=\"0\" bottom=\"0\"/>{}</hp:tbl>",
            rows, rows * 3000, side, p(t(words)), trs);
    };
    struct Case {
        const char* what;
        const char* side;
        int before;  // lines of the cell before the nested table
        bool hwp5;
        int rows = 1;  // of the nested table, 3000 high each
    };
    const Case cases[] = {
        {"right, on the first piece", "RIGHT", 0, false},
        {"right, on the second piece", "RIGHT", 50, false},
        {"left, on the second piece, HWP 5", "LEFT", 50, true},
        {"right, near the first piece's foot", "RIGHT", 44, false},
        {"right, ten rows, near the first piece's foot", "RIGHT", 40, false, 10},
    };
    const auto at = [](int32_t hwp) { return hwp * 96.0 / 7200.0; };
    for (const Case& c : cases) {
        std::vector<std::string> tags = {"Beta"};
        std::string list;
        for (int k = 0; k < c.before; ++k) list += p(t(tags.emplace_back("F" + std::to_string(k))));
        list += p(nested(c.side, c.rows)) + p(t("Beta"));
        for (int r = 1; r < c.rows; ++r) tags.push_back("R" + std::to_string(r));
        for (int k = 0; k < 60; ++k) list += p(t(tags.emplace_back("G" + std::to_string(k))));
        const std::string body = p(kSection + t("First")) + p(block_table(list, 30000, 6000));
        std::vector<uint8_t> bytes = three_shapes_package(body);
        if (c.hwp5) bytes = as_hwp5(bytes);
        auto core = load_document(bytes);
        ASSERT_TRUE(core.has_value()) << c.what;
        ASSERT_GE(page_count(*core), 2u) << c.what;
        std::map<std::string, std::vector<uint32_t>> shown;
        std::map<uint32_t, double> caption_foot;
        std::map<uint32_t, double> beta_top;
        for (uint32_t k = 0; k < page_count(*core); ++k) {
            auto on = build_page_tree(*core, k, false);
            ASSERT_TRUE(on) << c.what;
            for (const auto* n : layout::find_render_nodes(on->root, RenderNodeKind::TextRun)) {
                const std::string& text = n->as<layout::TextRunNode>()->text;
                shown[text].push_back(k);
                EXPECT_LE(n->bbox.y + n->bbox.height, at(84188 - 4252 - 4252) + 0.5) << c.what << ": " << text;
                if (text.find("Side") != std::string::npos)
                    caption_foot[k] = std::max(caption_foot[k], n->bbox.y + n->bbox.height);
                if (text == "Beta") beta_top[k] = n->bbox.y;
            }
        }
        for (const std::string& tag : tags) EXPECT_EQ(shown[tag].size(), 1u) << c.what << ": " << tag;
        ASSERT_EQ(shown["In"].size(), 1u) << c.what;
        const uint32_t page = shown["In"][0];
        ASSERT_TRUE(caption_foot.count(page)) << c.what << ": the caption is drawn with its table";
        EXPECT_EQ(caption_foot.size(), 1u) << c.what;
        ASSERT_EQ(shown["Beta"].size(), 1u) << c.what;
        if (shown["Beta"][0] == page) EXPECT_GE(beta_top[page] + 0.5, caption_foot[page]) << c.what;
    }
}

// The lines of the authoring program stay as stored: short lines of one
// shape, one of them as wide as nothing, and a heading's line of its own
// shape above lines of one shape.
TEST(ComposedLines, StoredLinesOfOneShapeThatFitTheirTextStay) {
    const auto p = [](int chars, const std::string& text, const std::string& lines) {
        return fmt::format("<hp:p paraPrIDRef=\"0\"><hp:run charPrIDRef=\"{}\"><hp:t>{}</hp:t></hp:run>{}</hp:p>",
                           chars, text, lines);
    };
    const std::string short_text = "\uC9E7\uC740 \uAE00";
    struct Case {
        const char* what;
        std::string body;
        bool hwp5;
    };
    const std::string one_shape = p(0, kSection + short_text, lines_of(0, 1000, 1000, 850, 600, 42520)) +
                                  p(0, "4", lines_of(1600, 1000, 1000, 850, 600, 0)) +
                                  p(0, short_text, lines_of(3200, 1000, 1000, 850, 600, 42520));
    const std::string heading = p(1, kSection + "\uC81C\uBAA9", lines_of(0, 2000, 2000, 1700, 1200, 42520)) +
                                p(0, short_text, lines_of(3200, 1000, 1000, 850, 600, 42520)) +
                                p(0, short_text, lines_of(4800, 1000, 1000, 850, 600, 42520));
    const Case cases[] = {
        {"one shape, a line as wide as nothing", one_shape, false},
        {"one shape, a line as wide as nothing, HWP 5", one_shape, true},
        {"a heading of its own shape", heading, false},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = three_shapes_package(c.body);
        if (c.hwp5) bytes = as_hwp5(bytes);
        auto stored = parser::parse_document(bytes);
        ASSERT_TRUE(stored) << c.what;
        auto core = load_document(bytes);
        ASSERT_TRUE(core.has_value()) << c.what;
        const auto& paras = core->document.sections.at(0).paragraphs;
        ASSERT_EQ(paras.size(), 3u) << c.what;
        for (size_t k = 0; k < paras.size(); ++k) {
            EXPECT_FALSE(paras[k].line_segs_reflowed) << c.what << " " << k;
            EXPECT_EQ(paras[k].line_segs, stored->sections.at(0).paragraphs.at(k).line_segs) << c.what << " " << k;
        }
    }
}

}  // namespace
}  // namespace drel::core

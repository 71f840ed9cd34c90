// Keep with next in a file that stores no line positions (as one built from
// a word document): a heading that keeps with the table after it starts on
// the page where the table starts, however many lines stand above it and
// however the table is set, and nothing is lost.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "document_core/document_loading.h"
#include "support/hwpx_package.h"

namespace drel {
namespace {

// Char shape 0 of 10 pt; para shape 0 plain, 1 a heading keeping with the
// next paragraph.
std::vector<uint8_t> package(const std::string& body) {
    const std::string header =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><hh:head xmlns:hh=\"urn:h\" xmlns:hc=\"urn:c\" version=\"1.4\" "
        "secCnt=\"1\"><hh:refList><hh:charProperties itemCnt=\"1\"><hh:charPr id=\"0\" height=\"1000\"/>"
        "</hh:charProperties><hh:paraProperties itemCnt=\"2\">"
        "<hh:paraPr id=\"0\"><hh:align horizontal=\"JUSTIFY\" vertical=\"BASELINE\"/>"
        "<hh:lineSpacing type=\"PERCENT\" value=\"160\" unit=\"HWPUNIT\"/></hh:paraPr>"
        "<hh:paraPr id=\"1\"><hh:align horizontal=\"LEFT\" vertical=\"BASELINE\"/>"
        "<hh:breakSetting keepWithNext=\"1\"/>"
        "<hh:lineSpacing type=\"PERCENT\" value=\"160\" unit=\"HWPUNIT\"/></hh:paraPr>"
        "</hh:paraProperties></hh:refList></hh:head>";
    const std::string section =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><hs:sec xmlns:hs=\"urn:s\" xmlns:hp=\"urn:p\">"
        "<hp:p paraPrIDRef=\"0\"><hp:run charPrIDRef=\"0\"><hp:secPr><hp:pagePr width=\"59528\" "
        "height=\"84188\"><hp:margin left=\"8504\" right=\"8504\" top=\"5668\" bottom=\"4252\" header=\"4252\" "
        "footer=\"4252\" gutter=\"0\"/></hp:pagePr></hp:secPr><hp:t>Start</hp:t></hp:run></hp:p>" +
        body + "</hs:sec>";
    return testing::one_section_hwpx(header, section);
}

std::string para(const std::string& text, int shape = 0) {
    return fmt::format("<hp:p paraPrIDRef=\"{}\"><hp:run charPrIDRef=\"0\"><hp:t>{}</hp:t></hp:run></hp:p>", shape,
                       text);
}

// `count` one-column tables `width` wide of `rows` rows of 3000 HWPUNIT, set
// by `pos` and `wrap`, in a paragraph of their own or after `text`.
std::string table(int rows, const std::string& pos, const std::string& wrap, int width, const std::string& text,
                  int count = 1) {
    std::string s = fmt::format(
        "<hp:tbl rowCnt=\"{}\" colCnt=\"1\" "
        "pageBreak=\"CELL\" repeatHeader=\"0\" textWrap=\"{}\"><hp:sz width=\"{}\" height=\"{}\"/>{}"
        "<hp:outMargin left=\"0\" right=\"0\" top=\"0\" bottom=\"0\"/>"
        "<hp:inMargin left=\"0\" right=\"0\" top=\"0\" bottom=\"0\"/>",
        rows, wrap, width, rows * 3000, pos);
    for (int r = 0; r < rows; ++r)
        s += fmt::format("<hp:tr><hp:tc><hp:subList>{}</hp:subList><hp:cellAddr colAddr=\"0\" rowAddr=\"{}\"/>"
                         "<hp:cellSpan colSpan=\"1\" rowSpan=\"1\"/><hp:cellSz width=\"{}\" height=\"3000\"/>"
                         "<hp:cellMargin left=\"0\" right=\"0\" top=\"0\" bottom=\"0\"/></hp:tc></hp:tr>",
                         para(fmt::format("row {}", r)), r, width);
    s += "</hp:tbl>";
    std::string tables;
    for (int k = 0; k < count; ++k) tables += s;
    return "<hp:p paraPrIDRef=\"0\"><hp:run charPrIDRef=\"0\">" + (text.empty() ? "" : "<hp:t>" + text + "</hp:t>") +
           tables + "</hp:run></hp:p>";
}

TEST(KeepWithNext, AHeadingStartsOnThePageOfTheTableAfterIt) {
    const std::string as_char = "<hp:pos treatAsChar=\"1\" vertRelTo=\"PARA\" horzRelTo=\"PARA\"/>";
    const std::string at_para =
        "<hp:pos treatAsChar=\"0\" flowWithText=\"1\" vertRelTo=\"PARA\" horzRelTo=\"COLUMN\" vertAlign=\"TOP\" "
        "horzAlign=\"LEFT\" vertOffset=\"0\" horzOffset=\"0\"/>";
    const struct {
        const char* what;
        std::string pos, wrap;
        int width = 20000;
        std::string text;
        int count = 1;
    } cases[] = {
        {"set as a character", as_char, "TOP_AND_BOTTOM"},
        {"three set as characters", as_char, "TOP_AND_BOTTOM", 40000, "", 3},
        {"three set as characters, two side by side", as_char, "TOP_AND_BOTTOM", 20000, "", 3},
        {"set as a character in the text line", as_char, "TOP_AND_BOTTOM", 3000, "before "},
        {"beside the text", at_para, "SQUARE"},
        {"between the lines", at_para, "TOP_AND_BOTTOM"},
    };
    for (const auto& c : cases) {
        // From a heading well above the page foot to one at the foot and one
        // on the next page: the heading's page and the table's first page are
        // always the same.
        std::vector<bool> heading_on(2, false);
        for (int filler = 30; filler <= 44; ++filler) {
            std::string body;
            for (int k = 0; k < filler; ++k) body += para(fmt::format("line {}", k));
            body += para("Heading", 1) + table(3, c.pos, c.wrap, c.width, c.text, c.count) + para("After");
            auto core = core::load_document(package(body));
            ASSERT_TRUE(core.has_value()) << c.what;
            ASSERT_FALSE(core->pagination.empty());
            const auto& pages = core->pagination[0].pages;
            const size_t heading = size_t(filler) + 1, tbl = heading + 1, paras = tbl + 2;
            std::vector<size_t> first(paras, SIZE_MAX);
            size_t table_rows = 0;
            for (size_t pg = 0; pg < pages.size(); ++pg)
                for (const auto& col : pages[pg].columns)
                    for (const text::PageItem& it : col.items) {
                        const size_t i = it.para_index();
                        if (i < paras && first[i] == SIZE_MAX) first[i] = pg;
                        if (i != tbl) continue;
                        if (it.get_if<text::PageItem::Table>()) table_rows += 3;
                        if (const auto* pt = it.get_if<text::PageItem::PartialTable>())
                            table_rows += pt->end_row - pt->start_row;
                    }
            EXPECT_EQ(std::count(first.begin(), first.end(), SIZE_MAX), 0) << c.what << ", " << filler;
            EXPECT_EQ(first[heading], first[tbl]) << c.what << ", " << filler << " lines above";
            // A table in its text line has no item of its own: its line shows it.
            if (c.text.empty()) EXPECT_GE(table_rows, 3u) << c.what << ", " << filler;
            if (first[heading] < 2) heading_on[first[heading]] = true;
        }
        EXPECT_TRUE(heading_on[0] && heading_on[1]) << c.what;
    }
}

}  // namespace
}  // namespace drel

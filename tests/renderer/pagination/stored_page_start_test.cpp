// A file whose stored lines start a page with a heading that keeps with the
// paragraph after it: the stored position of the heading's first line at
// the page top counts the heading's spacing before, and the heading starts
// that page, as stored, with the paragraph it keeps with.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "document_core/document_loading.h"
#include "support/hwpx_package.h"

namespace drel {
namespace {

// Char shape 0 of 10 pt; para shape 0 plain, 1 a heading keeping with the
// next paragraph, `before` HWPUNIT above it, 2 a paragraph kept from leaving
// a line alone.
std::vector<uint8_t> package(const std::string& body, int before) {
    const std::string header = fmt::format(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><hh:head xmlns:hh=\"urn:h\" xmlns:hc=\"urn:c\" version=\"1.4\" "
        "secCnt=\"1\"><hh:refList><hh:charProperties itemCnt=\"1\"><hh:charPr id=\"0\" height=\"1000\"/>"
        "</hh:charProperties><hh:paraProperties itemCnt=\"3\">"
        "<hh:paraPr id=\"0\"><hh:align horizontal=\"JUSTIFY\" vertical=\"BASELINE\"/>"
        "<hh:lineSpacing type=\"PERCENT\" value=\"160\" unit=\"HWPUNIT\"/></hh:paraPr>"
        "<hh:paraPr id=\"1\"><hh:align horizontal=\"LEFT\" vertical=\"BASELINE\"/>"
        "<hh:breakSetting keepWithNext=\"1\"/>"
        "<hp:switch xmlns:hp=\"urn:p\"><hp:case hp:required-namespace=\"urn:HwpUnitChar\"><hh:margin>"
        "<hc:prev value=\"{}\" unit=\"HWPUNIT\"/></hh:margin></hp:case></hp:switch>"
        "<hh:lineSpacing type=\"PERCENT\" value=\"160\" unit=\"HWPUNIT\"/></hh:paraPr>"
        "<hh:paraPr id=\"2\"><hh:align horizontal=\"JUSTIFY\" vertical=\"BASELINE\"/>"
        "<hh:breakSetting widowOrphan=\"1\"/>"
        "<hh:lineSpacing type=\"PERCENT\" value=\"160\" unit=\"HWPUNIT\"/></hh:paraPr>"
        "</hh:paraProperties></hh:refList></hh:head>",
        before);
    const std::string section =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><hs:sec xmlns:hs=\"urn:s\" xmlns:hp=\"urn:p\">" + body +
        "</hs:sec>";
    return testing::one_section_hwpx(header, section);
}

constexpr const char* kSecPr =
    "<hp:secPr><hp:pagePr width=\"59528\" height=\"84188\"><hp:margin left=\"8504\" right=\"8504\" top=\"5668\" "
    "bottom=\"4252\" header=\"4252\" footer=\"4252\" gutter=\"0\"/></hp:pagePr></hp:secPr>";

// A paragraph of one stored line of text per entry of `tops`, each line
// of 1000 HWPUNIT with 600 below it (the text of a line starting at
// `chars` times its index).
std::string para(const std::string& text, int shape, const std::vector<int>& tops, int chars = 0,
                 const std::string& lead = "") {
    std::string segs;
    for (size_t k = 0; k < tops.size(); ++k)
        segs += fmt::format("<hp:lineseg textpos=\"{}\" vertpos=\"{}\" vertsize=\"1000\" textheight=\"1000\" "
                            "baseline=\"850\" spacing=\"600\" horzpos=\"0\" horzsize=\"42520\" flags=\"393216\"/>",
                            k * size_t(chars), tops[k]);
    return fmt::format("<hp:p paraPrIDRef=\"{}\"><hp:run charPrIDRef=\"0\">{}<hp:t>{}</hp:t></hp:run>"
                       "<hp:linesegarray>{}</hp:linesegarray></hp:p>",
                       shape, lead, text, segs);
}

TEST(StoredPageStart, AHeadingStoredAtAPageTopBelowItsSpacingStartsThatPage) {
    // 39 lines fill page 1 down to 62400 of its 65764; the heading would fit
    // below them, and the first line of the paragraph after it too, but not
    // its two lines, which it keeps together.
    constexpr int kFillers = 39;
    const struct {
        const char* what;
        int before;        // the heading's spacing before
        bool stored_next;  // the heading stored at the top of page 2
        size_t page;       // the heading's page, from 0
    } cases[] = {
        {"spacing before, stored at the next page's top", 600, true, 1},
        {"no spacing before, stored at the next page's top", 0, true, 1},
        {"spacing before, stored at the page foot", 600, false, 0},
    };
    const std::string words = "word word word word word word word word word word word word word word word ";
    for (const auto& c : cases) {
        std::string body;
        for (int k = 0; k < kFillers; ++k)
            body += para(fmt::format("line {}", k), 0, {k * 1600}, 0, k == 0 ? kSecPr : "");
        const int end = kFillers * 1600;
        const int heading = c.stored_next ? c.before : end + c.before;
        body += para("Heading", 1, {heading});
        const int next = c.stored_next ? heading + 1600 : 0;
        body += para(words + words, 2, {next, next + 1600}, int(words.size()));
        body += para("After", 0, {next + 3200});
        auto core = core::load_document(package(body, c.before));
        ASSERT_TRUE(core.has_value()) << c.what;
        ASSERT_FALSE(core->pagination.empty()) << c.what;
        const auto& pages = core->pagination[0].pages;
        std::vector<size_t> first(kFillers + 3, SIZE_MAX);
        for (size_t pg = 0; pg < pages.size(); ++pg)
            for (const auto& col : pages[pg].columns)
                for (const text::PageItem& it : col.items)
                    if (const size_t i = it.para_index(); i < first.size() && first[i] == SIZE_MAX) first[i] = pg;
        EXPECT_EQ(first[kFillers], c.page) << c.what;
        // The paragraph after it starts the next page, whole.
        EXPECT_EQ(first[kFillers + 1], 1u) << c.what;
        EXPECT_EQ(first[kFillers - 1], 0u) << c.what;
    }
}

}  // namespace
}  // namespace drel

/*
 * Checks the XML that write_draw_text gives for a text box and the changes it makes to the write
 * context. A box is built with the list bits under test, written to text, and flattened into a
 * list of element names with their attributes. In that list index 0 is the box, index 1 its
 * paragraph list and index 2 the first paragraph. The context carries paragraph ids from one box
 * to the next, so a test that reuses it sees the numbering continue.
 */
#include <gtest/gtest.h>

#include "hwpx_write_fixture.h"
#include "platform/xml_reader.h"
#include "serializer/hwpx/context.h"
#include "serializer/hwpx/text_box.h"

namespace drel::serializer::hwpx {
namespace {

using testing::written;
using Attrs = std::vector<std::pair<std::string, std::string>>;

// Every element of the text with its attributes, in order.
std::vector<std::pair<std::string, Attrs>> elements(const std::string& text) {
    std::vector<std::pair<std::string, Attrs>> out;
    platform::XmlReader r(text);
    while (true) {
        auto ev = r.next();
        // A read error ends the loop just as the end of the text does, so broken output shows up
        // as a short list. The size checks in the tests guard the indexing that follows.
        if (!ev || ev->kind == platform::XmlEventKind::Eof) break;
        if (!ev->is_start_or_empty()) continue;
        Attrs a;
        // Names and values are copied into owned strings because the list outlives the reader.
        for (const auto& at : ev->attributes()) a.emplace_back(std::string(at->name), *at->value());
        out.emplace_back(std::string(ev->name), std::move(a));
    }
    return out;
}

std::string attr(const Attrs& a, std::string_view name) {
    for (const auto& [n, v] : a)
        if (n == name) return v;
    // The marker tells a missing attribute apart from one written with an empty value, such as id
    // on the paragraph list.
    return "(absent)";
}

model::DrawText box(uint32_t list_attr, size_t paragraphs) {
    model::DrawText tb;
    tb.list_attr = list_attr;
    // The alignment is derived from the same word as the raw bits, so the two fields of the model
    // cannot disagree.
    tb.vert_align = model::draw_text_vert_align(list_attr);
    tb.max_width = 9000;
    tb.paragraphs.resize(paragraphs);
    return tb;
}

TEST(HwpxTextBox, ListWords) {
    struct Case {
        uint32_t list_attr;
        std::string_view direction, wrap, valign;
    };
    // Each word has its own bit field: direction in the lowest bits, line wrap from bit 3,
    // vertical alignment from bit 5. For example 2u << 5 is 64, which leaves direction and wrap at
    // 0 and gives BOTTOM. Values without a word of their own, such as direction 2 or wrap 3, fall
    // back to the first word.
    const Case cases[] = {
        {0, "HORIZONTAL", "BREAK", "TOP"},
        {1, "VERTICAL", "BREAK", "TOP"},
        {2, "HORIZONTAL", "BREAK", "TOP"},
        {1u << 3, "HORIZONTAL", "SQUEEZE", "TOP"},
        {2u << 3, "HORIZONTAL", "KEEP", "TOP"},
        {3u << 3, "HORIZONTAL", "BREAK", "TOP"},
        {1u << 5, "HORIZONTAL", "BREAK", "CENTER"},
        {2u << 5, "HORIZONTAL", "BREAK", "BOTTOM"},
        {3u << 5, "HORIZONTAL", "BREAK", "TOP"},  // outside the table: the first word
    };
    for (const auto& c : cases) {
        HwpxWriteContext ctx;
        const auto e = elements(written([&](XmlWriter& w) { return write_draw_text(w, box(c.list_attr, 1), ctx); }));
        ASSERT_GE(e.size(), 2u);
        EXPECT_EQ(e[0], (std::pair<std::string, Attrs>{"hp:drawText", {{"lastWidth", "9000"}, {"name", ""}, {"editable", "0"}}}));
        // The whole list is compared, so the order of the attributes is fixed along with their
        // values.
        EXPECT_EQ(e[1].second, (Attrs{{"id", ""},
                                      {"textDirection", std::string(c.direction)},
                                      {"lineWrap", std::string(c.wrap)},
                                      {"vertAlign", std::string(c.valign)},
                                      {"linkListIDRef", "0"},
                                      {"linkListNextIDRef", "0"},
                                      {"textWidth", "0"},
                                      {"textHeight", "0"},
                                      {"hasTextRef", "0"},
                                      {"hasNumRef", "0"}}))
            << c.list_attr;
    }
}

TEST(HwpxTextBox, LinkIds) {
    HwpxWriteContext ctx;
    model::DrawText tb = box(0, 1);
    // Two different ids are used so that swapping the two attributes would be noticed.
    tb.link_id = 31;
    tb.next_link_id = 32;
    const auto e = elements(written([&](XmlWriter& w) { return write_draw_text(w, tb, ctx); }));
    ASSERT_GE(e.size(), 2u);
    EXPECT_EQ(attr(e[1].second, "linkListIDRef"), "31");
    EXPECT_EQ(attr(e[1].second, "linkListNextIDRef"), "32");
}

TEST(HwpxTextBox, ParagraphIdsShapesAndMargins) {
    HwpxWriteContext ctx;
    // Three paragraphs take 40, 41 and 42, and the counter is left at 43 for whatever is written
    // next.
    ctx.next_paragraph_id = 40;
    // References are checked against these sets: shape 9 and style 4 are in neither, so both are
    // written as 0.
    ctx.defined_para_pr_ids = {0, 3};
    ctx.defined_style_ids = {0};
    model::DrawText tb = box(0, 3);
    tb.paragraphs[0].para_shape_id = 3;
    tb.paragraphs[1].para_shape_id = 9;  // not defined: 0
    // Break type 3 gives a page break, while type 1 on the next paragraph gives neither a page nor
    // a column break.
    tb.paragraphs[1].break_type = 3;
    tb.paragraphs[2].break_type = 1;
    tb.paragraphs[2].style_id = 4;
    const std::string text = written([&](XmlWriter& w) { return write_draw_text(w, tb, ctx); });
    const auto e = elements(text);
    std::vector<Attrs> ps;
    for (const auto& [name, a] : e)
        if (name == "hp:p") ps.push_back(a);
    ASSERT_EQ(ps.size(), 3u);
    EXPECT_EQ(ps[0], (Attrs{{"id", "40"}, {"paraPrIDRef", "3"}, {"styleIDRef", "0"}, {"pageBreak", "0"}, {"columnBreak", "0"}, {"merged", "0"}}));
    EXPECT_EQ(attr(ps[1], "paraPrIDRef"), "0");
    EXPECT_EQ(attr(ps[1], "pageBreak"), "1");
    EXPECT_EQ(attr(ps[2], "id"), "42");
    EXPECT_EQ(attr(ps[2], "pageBreak"), "0");
    EXPECT_EQ(attr(ps[2], "columnBreak"), "0");
    EXPECT_EQ(attr(ps[2], "styleIDRef"), "0");
    EXPECT_EQ(ctx.next_paragraph_id, 43u);
    // The ids recorded are those written, after the fallback: 3 from the first paragraph and 0
    // from the others. The undefined 9 is not recorded.
    EXPECT_EQ(ctx.used_para_pr_ids, (std::unordered_set<uint16_t>{0, 3}));
    // The depth is back at 0 once the box is closed, so the next box starts from the same level.
    EXPECT_EQ(ctx.sub_list_depth, 0u);
    // Margins that are all zero leave the element out altogether; the second box below shows that
    // one non-zero side brings back all four.
    EXPECT_EQ(text.find("textMargin"), std::string::npos);
    EXPECT_NE(text.find("<hp:linesegarray>"), std::string::npos);

    // A second box continues the ids; margins 0, 0, 0, 5 are written whole.
    model::DrawText second = box(0, 1);
    second.margins = {0, 0, 0, 5};
    const auto e2 = elements(written([&](XmlWriter& w) { return write_draw_text(w, second, ctx); }));
    EXPECT_EQ(attr(e2[2].second, "id"), "43");
    // The margins come last, after the paragraphs of the box.
    EXPECT_EQ(e2.back(), (std::pair<std::string, Attrs>{
                             "hp:textMargin", {{"left", "0"}, {"right", "0"}, {"top", "0"}, {"bottom", "5"}}}));

    // With no ids defined the stored ids are written and nothing is recorded.
    HwpxWriteContext bare;
    model::DrawText odd = box(0, 1);
    odd.paragraphs[0].para_shape_id = 9;
    const auto e3 = elements(written([&](XmlWriter& w) { return write_draw_text(w, odd, bare); }));
    // An empty set of defined ids turns the check off, so the same 9 that became 0 above is now
    // written unchanged.
    EXPECT_EQ(attr(e3[2].second, "paraPrIDRef"), "9");
    EXPECT_TRUE(bare.used_para_pr_ids.empty());
}

}  // namespace
}  // namespace drel::serializer::hwpx

/*
 * Checks the style sheet container and the lookups built on it: finding by id, parent chains, the
 * last default table style and indent overrides. Each test starts from an empty sheet and fills it
 * through upsert, append, modify or assign, then compares what the lookups return. Positions in
 * the style list matter throughout, since they decide which duplicate id is found and which
 * default table style is last.
 */
#include "docx/styles/style_sheet.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/style_fixture.h"

namespace tressel::docx {
namespace {

using testing::style;

// Turns a chain into ids so it can be compared as a list; the order is kept, outermost ancestor
// first and the style itself last.
std::vector<std::string> chain_ids(const WordStyleSheet& sheet, std::string_view id) {
    std::vector<std::string> out;
    for (const WordStyle* s : style_chain(sheet, id)) out.push_back(s->id);
    return out;
}

TEST(StyleSheet, EmptySheet) {
    const WordStyleSheet sheet = empty_style_sheet();
    EXPECT_TRUE(sheet.styles().empty());
    EXPECT_FALSE(sheet.fallback_font || sheet.latent_styles_xml);
    // An empty sheet counts as having paragraph defaults, though their value is just a plain
    // ParaProps.
    EXPECT_TRUE(sheet.has_para_default);
    EXPECT_FALSE(sheet.implicit_defaults);
    EXPECT_TRUE(doc::char_props_is_default(sheet.default_run));
    EXPECT_EQ(sheet.default_para, doc::ParaProps{});
    EXPECT_EQ(sheet.find("Normal"), nullptr);
    EXPECT_EQ(sheet.last_default_table_style(), nullptr);
}

TEST(StyleSheet, UpsertReplacesInPlace) {
    WordStyleSheet sheet = empty_style_sheet();
    for (const char* id : {"A", "B", "C"}) upsert_style(sheet, style(id));
    WordStyle b = style("B", "A");
    b.name = "bee";
    upsert_style(sheet, b);
    ASSERT_EQ(sheet.styles().size(), 3u);
    EXPECT_EQ(sheet.styles()[1].name, "bee");
    // Comparing addresses rather than contents proves that find points into the sheet's own list,
    // at the slot B already had.
    EXPECT_EQ(sheet.find("B"), &sheet.styles()[1]);
    upsert_style(sheet, style("b"));  // ids are case-sensitive
    EXPECT_EQ(sheet.styles().size(), 4u);
}

TEST(StyleSheet, Chains) {
    WordStyleSheet sheet = empty_style_sheet();
    upsert_style(sheet, style("Normal"));
    upsert_style(sheet, style("Self", "Self"));
    upsert_style(sheet, style("Ping", "Pong"));
    upsert_style(sheet, style("Pong", "Ping"));
    upsert_style(sheet, style("Orphan", "Missing"));
    upsert_style(sheet, style("Body", "Normal"));
    upsert_style(sheet, style("Rung0"));
    // Each rung is based on the one before it, giving a chain of 40 styles that is longer than the
    // walk will follow.
    for (int i = 1; i < 40; ++i) upsert_style(sheet, style("Rung" + std::to_string(i), "Rung" + std::to_string(i - 1)));

    using V = std::vector<std::string>;
    EXPECT_EQ(chain_ids(sheet, "Self"), V{"Self"});
    // A cycle ends before a style would repeat: from Ping the walk reaches Pong, whose parent is
    // Ping again, so each appears once.
    EXPECT_EQ(chain_ids(sheet, "Ping"), (V{"Pong", "Ping"}));
    EXPECT_EQ(chain_ids(sheet, "Pong"), (V{"Ping", "Pong"}));
    // A parent id that names no style ends the chain without dropping the child.
    EXPECT_EQ(chain_ids(sheet, "Orphan"), V{"Orphan"});
    EXPECT_EQ(chain_ids(sheet, "Body"), (V{"Normal", "Body"}));
    EXPECT_EQ(chain_ids(sheet, "normal"), V{});
    EXPECT_EQ(chain_ids(sheet, ""), V{});
    V ladder;
    // The chain is cut to 32 styles counted from the requested one: Rung39 back to Rung8. The far
    // ancestors Rung0 to Rung7 are lost, not the near ones.
    for (int i = 8; i < 40; ++i) ladder.push_back("Rung" + std::to_string(i));
    EXPECT_EQ(chain_ids(sheet, "Rung39"), ladder);
    EXPECT_EQ(chain_ids(sheet, "Rung3"), (V{"Rung0", "Rung1", "Rung2", "Rung3"}));
}

// The index finds the first style of an id, and follows every change of the
// list: appends of a taken id, changed ids, default table styles.
TEST(StyleSheet, IndexFollowsChanges) {
    WordStyleSheet sheet = empty_style_sheet();
    upsert_style(sheet, style("A"));
    WordStyle dup = style("A");
    dup.name = "second";
    // Unlike upsert, append keeps both styles of the same id, so T1 lands at index 2.
    sheet.append(dup);
    upsert_style(sheet, style("T1", std::nullopt, StyleKind::TableStyle));
    ASSERT_EQ(sheet.styles().size(), 3u);
    EXPECT_EQ(sheet.find("A"), &sheet.styles()[0]);
    EXPECT_EQ(sheet.find_index("T1"), 2u);

    sheet.modify(0, [](WordStyle& s) { s.id = "Z"; });
    // With the first A renamed, the duplicate behind it must become the one that is found.
    EXPECT_EQ(sheet.find("A"), &sheet.styles()[1]);
    EXPECT_EQ(sheet.find("Z"), &sheet.styles()[0]);

    WordStyle def = style("T0", std::nullopt, StyleKind::TableStyle);
    def.is_default = true;
    sheet.append(def);  // index 3
    EXPECT_EQ(sheet.last_default_table_style()->id, "T0");
    sheet.modify(2, [](WordStyle& s) { s.is_default = true; });
    // T1 at index 2 is now a default too, but T0 at index 3 comes later in the list and still
    // wins.
    EXPECT_EQ(sheet.last_default_table_style()->id, "T0");
    sheet.modify(3, [](WordStyle& s) { s.kind = StyleKind::ParagraphStyle; });
    EXPECT_EQ(sheet.last_default_table_style()->id, "T1");
    // The replacement T1 is not a default, and T0 is no longer a table style, so none remains.
    upsert_style(sheet, style("T1", std::nullopt, StyleKind::TableStyle));
    EXPECT_EQ(sheet.last_default_table_style(), nullptr);

    // The local def is still a default table style, as modify changed only the sheet's copy.
    std::vector<WordStyle> list{style("X"), style("X", "Y"), def};
    sheet.assign(list);
    EXPECT_EQ(sheet.find("X"), &sheet.styles()[0]);
    EXPECT_EQ(sheet.last_default_table_style(), &sheet.styles()[2]);
}

TEST(StyleSheet, IndentOverrides) {
    WordStyleSheet sheet = empty_style_sheet();
    WordStyle plain = style("Plain");
    plain.para.edit().indent_left = 10;
    plain.para.edit().indent_first = 5;
    upsert_style(sheet, plain);
    WordStyle list = style("List", "Plain");
    list.para.edit().numbering = doc::NumRef{3, 0};
    upsert_style(sheet, list);
    WordStyle chars0 = style("Chars0", "List");
    // A character indent of zero does not count as an override, whereas the 2 in Chars2 does.
    chars0.para.edit().indent_left_chars = 0;
    upsert_style(sheet, chars0);
    WordStyle chars2 = style("Chars2", "List");
    chars2.para.edit().indent_first_chars = 2;
    upsert_style(sheet, chars2);
    WordStyle own = style("Own", "Chars0");
    own.para.edit().indent_left = 18;
    // Own carries both the numbering and a left indent, so only the left flag is set; the
    // first-line indent of 5 comes from Plain, above the numbering.
    own.para.edit().numbering = doc::NumRef{4, 1};
    upsert_style(sheet, own);

    struct Case {
        std::string_view id;
        IndentOverrides want;
    };
    const Case cases[] = {
        {"Plain", {false, false}},  // indents but no numbering anywhere
        {"List", {false, false}},   // the parent's indents lie above the numbered style
        {"Chars0", {false, false}},
        {"Chars2", {false, true}},
        {"Own", {true, false}},
        {"Missing", {false, false}},
    };
    for (const Case& c : cases) EXPECT_EQ(style_indent_overrides(sheet, c.id), c.want) << c.id;
}

}  // namespace
}  // namespace tressel::docx

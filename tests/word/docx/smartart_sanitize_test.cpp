/*
 * Feeds SmartArt item lists, texts and node formats with out-of-range values to the sanitizing
 * functions and compares what comes out. Two small helpers turn a list of levels into items and
 * back, so the level rules can be stated as plain number lists. The list, text and format rules
 * are exercised separately; the test of a whole spec then shows the level and text rules acting
 * together. Parent indices are computed from levels that have not been sanitized.
 */
#include "docx/smart_art/sanitize.h"

#include <string>

#include <gtest/gtest.h>

namespace tressel::docx {
namespace {

// The cast keeps 0 to 255, so 255 can be passed as a level; a larger number would wrap.
std::vector<doc::SmartArtItem> items_at(std::initializer_list<int> levels) {
    std::vector<doc::SmartArtItem> items;
    for (int l : levels) items.push_back({"x", static_cast<uint8_t>(l), {}});
    return items;
}

std::vector<int> levels_of(const std::vector<doc::SmartArtItem>& items) {
    std::vector<int> out;
    for (const auto& i : items) out.push_back(i.level);
    return out;
}

// The first item goes to level 0, a later one may sit at most one level below the item before it,
// and 7 is the deepest level. For 3, 5, 1, 9 and on: 3 becomes 0, 5 becomes 1, 1 stays, then the
// nines climb from 2 to 7 and stay there. The limit counts from the corrected level of the
// previous item, not from its input.
TEST(SmartArtSanitize, ItemCountAndLevels) {
    std::vector<doc::SmartArtItem> none;
    sanitize_smartart_items(none);
    EXPECT_TRUE(none.empty());

    // The cut takes from the end: the numbered texts show that items 0 to 99 survive.
    std::vector<doc::SmartArtItem> many(150);
    for (size_t i = 0; i < many.size(); ++i) many[i].text = std::to_string(i);
    sanitize_smartart_items(many);
    ASSERT_EQ(many.size(), 100u);
    EXPECT_EQ(many.back().text, "99");

    const struct {
        std::initializer_list<int> in;
        std::vector<int> out;
    } cases[] = {
        {{3, 5, 1, 9, 9, 9, 9, 9, 9, 9}, {0, 1, 1, 2, 3, 4, 5, 6, 7, 7}},
        {{255, 255, 255}, {0, 1, 2}},
        {{0, 0, 2, 1}, {0, 0, 1, 1}},
    };
    for (const auto& c : cases) {
        auto items = items_at(c.in);
        sanitize_smartart_items(items);
        EXPECT_EQ(levels_of(items), c.out);
    }
}

// Control characters inside the text turn into a space, CR LF and a lone CR into one LF, and white
// space is trimmed at both ends. Line breaks stop the trimming, which is why a space before a
// final LF stays.
TEST(SmartArtSanitize, Text) {
    const struct {
        const char* name;
        std::string in, out;
    } cases[] = {
        {"controls, CR LF and trailing white space", "\t  word\r\nsecond\x07  ", "word\nsecond"},
        {"leading line breaks stay", "\n\nx", "\n\nx"},
        {"trimming stops at the last LF", "x \n", "x \n"},
        {"lone CR", "a\rb", "a\nb"},
        {"tab inside", "a\tb", "a b"},
        {"C1 control inside", "a\xC2\x85" "b", "a b"},
        {"leading no-break space and control", "\xC2\xA0\x01x", "x"},
        {"leading CR stops the skipping", " \r\nx", "\nx"},
        {"trailing ideographic space", "x\xE3\x80\x80", "x"},
        {"only white space", " \t ", ""},
        {"invalid byte", "a\xFF", "a\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) EXPECT_EQ(clean_smartart_text(c.in), c.out) << c.name;

    EXPECT_EQ(clean_smartart_text(std::string(300, 'a')), std::string(255, 'a'));
    // A CR LF pair counts as one of the 255 characters.
    const std::string pair = std::string(253, 'a') + "\r\nbc";
    // 253 letters and one LF make 254, so b is the last character that fits and c is cut.
    EXPECT_EQ(clean_smartart_text(pair), std::string(253, 'a') + "\nb");
    // 255 characters, not bytes.
    std::string hangul;
    for (int i = 0; i < 300; ++i) hangul += "\xEA\xB0\x80";
    EXPECT_EQ(clean_smartart_text(hangul).size(), 255u * 3);
}

// Numbers out of range are moved to the nearest limit, while a font made of control characters or
// an unknown alignment is unset.
TEST(SmartArtSanitize, Format) {
    doc::SmartArtNodeFormat f;
    f.font = "\x01\x02";
    f.size = 50;
    f.line_width = 20000;
    f.before = 200000;
    f.after = 100000;
    f.spacing = -20000;
    f.align = "center";
    f.bold = true;
    f.fill = doc::Rgb{1, 2, 3};
    normalize_smartart_node_format(f);
    EXPECT_FALSE(f.font);
    EXPECT_EQ(f.size, 100u);
    EXPECT_EQ(f.line_width, 15800u);
    EXPECT_EQ(f.before, 100000u);
    EXPECT_EQ(f.after, 100000u);
    EXPECT_EQ(f.spacing, -10000);
    EXPECT_FALSE(f.align);
    EXPECT_EQ(f.bold, true);
    EXPECT_EQ(f.fill, (doc::Rgb{1, 2, 3}));

    const struct {
        std::optional<uint32_t> size;
        std::optional<uint32_t> expected;
    } sizes[] = {{50, 100}, {100, 100}, {101, 101}, {40000, 40000}, {50000, 40000}, {std::nullopt, std::nullopt}};
    for (const auto& c : sizes) {
        doc::SmartArtNodeFormat g;
        g.size = c.size;
        normalize_smartart_node_format(g);
        EXPECT_EQ(g.size, c.expected);
    }
    for (const char* keep : {"l", "r", "ctr", "just", "dist"}) {
        doc::SmartArtNodeFormat g;
        g.align = keep;
        normalize_smartart_node_format(g);
        EXPECT_EQ(g.align, keep);
    }
    // The match is exact, case and spaces included; center is not turned into ctr.
    for (const char* drop : {"L", "center", "", "ctr "}) {
        doc::SmartArtNodeFormat g;
        g.align = drop;
        normalize_smartart_node_format(g);
        EXPECT_FALSE(g.align) << drop;
    }
    doc::SmartArtNodeFormat g;
    g.font = std::string(200, 'F');
    g.spacing = 20000;
    normalize_smartart_node_format(g);
    EXPECT_EQ(g.font, std::string(128, 'F'));
    EXPECT_EQ(g.spacing, 10000);
}

TEST(SmartArtSanitize, SpecKeepsLayoutAndColours) {
    doc::SmartArtSpec spec;
    spec.layout = doc::SmartArtLayout::Venn;
    spec.colors = doc::SmartArtColors::Colorful;
    spec.items = items_at({4, 4});
    spec.items[0].text = " a ";
    const doc::SmartArtSpec out = sanitize_smartart_spec(spec);
    EXPECT_EQ(out.layout, doc::SmartArtLayout::Venn);
    EXPECT_EQ(out.colors, doc::SmartArtColors::Colorful);
    EXPECT_EQ(levels_of(out.items), (std::vector<int>{0, 1}));
    EXPECT_EQ(out.items[0].text, "a");
    // A second pass over sanitized output changes nothing.
    EXPECT_EQ(sanitize_smartart_spec(out), out);
}

// The parent is the nearest earlier item with a lower level, even when levels are skipped: in 0,
// 1, 2, 1, 0, 3 the last item belongs to index 4. An item with no lower level before it has no
// parent, whatever its own level.
TEST(SmartArtSanitize, ParentIndices) {
    using P = std::vector<std::optional<size_t>>;
    const struct {
        std::initializer_list<int> levels;
        P parents;
    } cases[] = {
        {{0, 1, 2, 1, 0, 3}, {std::nullopt, 0, 1, 0, std::nullopt, 4}},
        {{2}, {std::nullopt}},
        {{2, 3}, {std::nullopt, 0}},
        {{0, 0, 0}, {std::nullopt, std::nullopt, std::nullopt}},
        {{}, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(smartart_parent_indices(items_at(c.levels)), c.parents);
}

}  // namespace
}  // namespace tressel::docx

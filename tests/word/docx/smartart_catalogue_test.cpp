/*
 * Holds the SmartArt catalogue to its fixed data and checks the lookups built on it. Rows tie a
 * layout to an id, a display name and a category; from them come the layout ids written to
 * documents and the names callers may type. Name lookups first reduce the text to a key without
 * separators, then compare without regard to case. keep_visible_chars, tested last, is independent
 * of the catalogue and trims text to a number of visible characters.
 */
#include "docx/smart_art/catalogue.h"

#include <set>
#include <string>

#include <gtest/gtest.h>

#include "docx/smart_art/visible_chars.h"

namespace tressel::docx {
namespace {

using L = doc::SmartArtLayout;
using C = doc::SmartArtColors;

// A layout's numeric value must equal its row index, so a new enum value and its row have to be
// added at the same position.
TEST(SmartArtCatalogue, RowsCoverEveryLayoutOnce) {
    const auto rows = smartart_layout_catalogue();
    ASSERT_EQ(rows.size(), 48u);
    std::set<std::string_view> ids, names;
    size_t urns = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(static_cast<size_t>(rows[i].layout), i);
        // insert reports false for a value already in the set, which makes a duplicate id or name
        // fail here.
        EXPECT_TRUE(ids.insert(rows[i].catalogue_id).second) << rows[i].catalogue_id;
        EXPECT_TRUE(names.insert(rows[i].display_name).second) << rows[i].display_name;
        // Adds 1 for each row with a URN segment and 0 for the others.
        urns += !rows[i].urn_segment.empty();
    }
    EXPECT_EQ(urns, 7u);  // the other 41 have maker URIs
    EXPECT_EQ(smartart_colors_catalogue().size(), 7u);
    EXPECT_EQ(smartart_colors_row(C::Accent3).display_name, "Accent 3");
    EXPECT_EQ(smartart_colors_row(C::Colorful).scheme_id, "colorful");
}

// The id, name and category cannot be derived from one another: Radial is shown as Basic Radial
// and sits in the cycle category, and PyramidList belongs to pyramid, not list.
TEST(SmartArtCatalogue, Rows) {
    const struct {
        L layout;
        std::string_view id, name, category;
    } cases[] = {
        {L::BasicList, "basicList", "Basic List", "list"},
        {L::Radial, "radial", "Basic Radial", "cycle"},
        {L::Venn, "venn", "Basic Venn", "relationship"},
        {L::Timeline, "timeline", "Timeline", "process"},
        {L::CircleHierarchy, "circleHierarchy", "Circle Hierarchy", "hierarchy"},
        {L::ConvergingRadial, "convergingRadial", "Converging Radial", "relationship"},
        {L::CycleMatrix, "cycleMatrix", "Cycle Matrix", "matrix"},
        {L::PyramidList, "pyramidList", "Pyramid List", "pyramid"},
    };
    for (const auto& c : cases) {
        const SmartArtLayoutRow& row = smartart_layout_row(c.layout);
        EXPECT_EQ(row.catalogue_id, c.id);
        EXPECT_EQ(row.display_name, c.name);
        EXPECT_EQ(row.category, c.category);
    }
}

// Rows with a URN segment give the built-in URN, whose last part follows no pattern: BasicList
// ends in default, Cycle in cycle2 and Matrix in matrix3. The other rows, Pyramid among them, give
// a maker URI that ends in their catalogue id.
TEST(SmartArtCatalogue, BuiltinIds) {
    const std::string maker = "https://" + std::string(kSmartArtMakerHost) + "/smartart/";
    const struct {
        L layout;
        std::string id;
    } cases[] = {
        {L::BasicList, "urn:microsoft.com/office/officeart/2005/8/layout/default"},
        {L::Process, "urn:microsoft.com/office/officeart/2005/8/layout/process1"},
        {L::Cycle, "urn:microsoft.com/office/officeart/2005/8/layout/cycle2"},
        {L::Hierarchy, "urn:microsoft.com/office/officeart/2005/8/layout/hierarchy1"},
        {L::Radial, "urn:microsoft.com/office/officeart/2005/8/layout/radial1"},
        {L::Matrix, "urn:microsoft.com/office/officeart/2005/8/layout/matrix3"},
        {L::Venn, "urn:microsoft.com/office/officeart/2005/8/layout/venn1"},
        {L::Pyramid, maker + "pyramid"},
        {L::VerticalList, maker + "verticalList"},
        {L::PyramidList, maker + "pyramidList"},
    };
    for (const auto& c : cases) EXPECT_EQ(smartart_builtin_layout_id(c.layout), c.id);
    // The path is appended as it is, so it has to bring its own leading slash.
    EXPECT_EQ(smartart_maker_uri("/smartart/definitions/"), "https://" + std::string(kSmartArtMakerHost) + "/smartart/definitions/");
}

// Layouts share one sentence per family, and the family is not the category: Radial is listed
// under cycle but is described by its central idea, not as repeating steps.
TEST(SmartArtCatalogue, Descriptions) {
    const struct {
        L layout;
        std::string_view text;
    } cases[] = {
        {L::BasicList, "Shows items of equal weight as blocks in rows."},
        {L::HexagonList, "Shows items of equal weight as blocks in rows."},
        {L::Process, "Shows steps in order, left to right, with arrows between them."},
        {L::DetailedProcess, "Shows steps in order, left to right, with arrows between them."},
        {L::Cycle, "Shows steps that repeat, around a circle."},
        {L::TextCycle, "Shows steps that repeat, around a circle."},
        {L::Hierarchy, "Shows a tree: each item below the item it belongs to."},
        {L::Pyramid, "Shows parts that build on each other, largest at the bottom."},
        {L::SegmentedPyramid, "Shows parts that build on each other, largest at the bottom."},
        {L::Radial, "Shows items around a central idea: the first item is the centre."},
        {L::InterlockingRings, "Shows items around a central idea: the first item is the centre."},
        {L::Matrix, "Shows parts of a whole as quadrants."},
        {L::CycleMatrix, "Shows parts of a whole as quadrants."},
        {L::Venn, "Shows overlapping ideas as overlapping circles."},
    };
    for (const auto& c : cases) EXPECT_EQ(smartart_layout_description(c.layout), c.text) << doc::enum_name(c.layout);
}

// Separators go but case stays, so the folding to one case happens in the lookups. The removed
// characters include the ideographic space and the no-break space, not just ASCII ones.
TEST(SmartArtCatalogue, NameKey) {
    EXPECT_EQ(normalize_name_key(" Basic-List_\t"), "BasicList");
    EXPECT_EQ(normalize_name_key("a\u3000b\u00A0c"), "abc");
    EXPECT_EQ(normalize_name_key(""), "");
}

// Besides the id and the display name, a short form such as list or pyramid is accepted. The whole
// key has to match: Basic Lists finds nothing, although Basic List is a prefix of it.
TEST(SmartArtCatalogue, LayoutFromName) {
    const struct {
        std::string_view name;
        std::optional<L> layout;
    } cases[] = {
        {"list", L::BasicList},
        {"List", L::BasicList},
        {"L-I-S-T", L::BasicList},
        {"Basic List", L::BasicList},
        {"basic-list", L::BasicList},
        {"BASIC_LIST", L::BasicList},
        {"basicList", L::BasicList},
        {"Hierarchy", L::Hierarchy},
        {"Basic Pyramid", L::Pyramid},
        {"pyramid", L::Pyramid},
        {"Step Up Process", L::StepUpProcess},
        {"stepupprocess", L::StepUpProcess},
        {"PYRAMID LIST", L::PyramidList},
        {"organization chart", L::OrganizationChart},
        {"Basic Lists", std::nullopt},
        {"", std::nullopt},
        {"Ｌist", std::nullopt},  // a full-width letter is no ASCII letter
    };
    for (const auto& c : cases) EXPECT_EQ(smartart_layout_from_name(c.name), c.layout) << c.name;
}

// Same matching as for layouts but against the colour rows alone, so the layout name list finds
// nothing, and neither does the British spelling.
TEST(SmartArtCatalogue, ColorsFromName) {
    const struct {
        std::string_view name;
        std::optional<C> colors;
    } cases[] = {
        {"Accent 3", C::Accent3}, {"accent-3", C::Accent3}, {"ACCENT3", C::Accent3},
        {"accent1", C::Accent1},  {"Colorful", C::Colorful}, {"colourful", std::nullopt},
        {"list", std::nullopt},   {"Accent 7", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(smartart_colors_from_name(c.name), c.colors) << c.name;
}

// max counts characters that are kept, not bytes: one Hangul syllable of three bytes uses up a max
// of 1. Control characters, tab included, are dropped without being counted. Some literals are
// split because a hex escape would otherwise swallow a following letter such as c, d or b.
TEST(SmartArtCatalogue, VisibleChars) {
    const struct {
        std::string_view text;
        size_t max;
        std::string_view expected;
    } cases[] = {
        {"abc", 0, ""},
        {"abc", 2, "ab"},
        {"a\tb\x01" "c\x7F", 10, "abc"},
        {"\xC2\x85\xC2\x9F" "d", 1, "d"},  // C1 controls are not counted
        {"\xEA\xB0\x80\xEA\xB0\x80", 1, "\xEA\xB0\x80"},
        {"a\xFF" "b", 3, "a\xEF\xBF\xBD" "b"},  // an invalid byte becomes U+FFFD
        {"\x01\x02", 5, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(keep_visible_chars(c.text, c.max), c.expected);
}

}  // namespace
}  // namespace tressel::docx

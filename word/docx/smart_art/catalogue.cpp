/*
 * Two compile-time tables describe the SmartArt layouts and colour schemes, and the functions here
 * answer lookups in both directions. Going from an enum value to a row is a plain index, which is
 * valid because static assertions tie the row order to the enum order. Going from a user-supplied
 * name to a value first normalises the name, then scans the rows in order and returns the first
 * match. The built-in layout id is derived from a row: a standard urn where the row has a segment
 * for it, a maker URI otherwise.
 */
#include "docx/smart_art/catalogue.h"

#include <array>

#include "base/ascii.h"
#include "base/utf.h"

namespace tressel::docx {

namespace {

using L = doc::SmartArtLayout;
using C = doc::SmartArtColors;

// Several layouts share one description. The sharing does not follow the category column:
// ConvergingRadial has the category "relationship" and Radial has "cycle", yet both use the radial
// text.
constexpr std::string_view kListText = "Shows items of equal weight as blocks in rows.";
constexpr std::string_view kProcessText = "Shows steps in order, left to right, with arrows between them.";
constexpr std::string_view kCycleText = "Shows steps that repeat, around a circle.";
constexpr std::string_view kHierarchyText = "Shows a tree: each item below the item it belongs to.";
constexpr std::string_view kPyramidText = "Shows parts that build on each other, largest at the bottom.";
constexpr std::string_view kRadialText = "Shows items around a central idea: the first item is the centre.";
constexpr std::string_view kMatrixText = "Shows parts of a whole as quadrants.";
constexpr std::string_view kVennText = "Shows overlapping ideas as overlapping circles.";

// Row i must describe the layout whose enum value is i, since smartart_layout_row indexes without
// searching. The fourth column is the last segment of the standard urn; leaving it empty switches
// the layout's built-in id to a maker URI, so filling one in later changes the id that is written
// and recognised for that layout.
constexpr std::array<SmartArtLayoutRow, 48> kLayouts{{
    {L::BasicList, "basicList", "Basic List", "default", "list", kListText},
    {L::Process, "process", "Basic Process", "process1", "process", kProcessText},
    {L::Cycle, "cycle", "Basic Cycle", "cycle2", "cycle", kCycleText},
    {L::Hierarchy, "hierarchy", "Hierarchy", "hierarchy1", "hierarchy", kHierarchyText},
    {L::Pyramid, "pyramid", "Basic Pyramid", "", "pyramid", kPyramidText},
    {L::Radial, "radial", "Basic Radial", "radial1", "cycle", kRadialText},
    {L::Matrix, "matrix", "Basic Matrix", "matrix3", "matrix", kMatrixText},
    {L::Venn, "venn", "Basic Venn", "venn1", "relationship", kVennText},
    {L::VerticalList, "verticalList", "Vertical List", "", "list", kListText},
    {L::HorizontalList, "horizontalList", "Horizontal List", "", "list", kListText},
    {L::BulletList, "bulletList", "Bullet List", "", "list", kListText},
    {L::NumberedList, "numberedList", "Numbered List", "", "list", kListText},
    {L::GroupedList, "groupedList", "Grouped List", "", "list", kListText},
    {L::AlternatingList, "alternatingList", "Alternating List", "", "list", kListText},
    {L::AccentList, "accentList", "Accent List", "", "list", kListText},
    {L::HexagonList, "hexagonList", "Hexagon List", "", "list", kListText},
    {L::ChevronProcess, "chevronProcess", "Chevron Process", "", "process", kProcessText},
    {L::VerticalProcess, "verticalProcess", "Vertical Process", "", "process", kProcessText},
    {L::AlternatingProcess, "alternatingProcess", "Alternating Process", "", "process", kProcessText},
    {L::StepUpProcess, "stepUpProcess", "Step Up Process", "", "process", kProcessText},
    {L::StepDownProcess, "stepDownProcess", "Step Down Process", "", "process", kProcessText},
    {L::Timeline, "timeline", "Timeline", "", "process", kProcessText},
    {L::BendingProcess, "bendingProcess", "Bending Process", "", "process", kProcessText},
    {L::ArrowProcess, "arrowProcess", "Arrow Process", "", "process", kProcessText},
    {L::DetailedProcess, "detailedProcess", "Detailed Process", "", "process", kProcessText},
    {L::ContinuousCycle, "continuousCycle", "Continuous Cycle", "", "cycle", kCycleText},
    {L::SegmentedCycle, "segmentedCycle", "Segmented Cycle", "", "cycle", kCycleText},
    {L::RadialCycle, "radialCycle", "Radial Cycle", "", "cycle", kCycleText},
    {L::GearCycle, "gearCycle", "Gear Cycle", "", "cycle", kCycleText},
    {L::TextCycle, "textCycle", "Text Cycle", "", "cycle", kCycleText},
    {L::HorizontalHierarchy, "horizontalHierarchy", "Horizontal Hierarchy", "", "hierarchy", kHierarchyText},
    {L::OrganizationChart, "organizationChart", "Organization Chart", "", "hierarchy", kHierarchyText},
    {L::TableHierarchy, "tableHierarchy", "Table Hierarchy", "", "hierarchy", kHierarchyText},
    {L::LabeledHierarchy, "labeledHierarchy", "Labeled Hierarchy", "", "hierarchy", kHierarchyText},
    {L::CircleHierarchy, "circleHierarchy", "Circle Hierarchy", "", "hierarchy", kHierarchyText},
    {L::ConvergingRadial, "convergingRadial", "Converging Radial", "", "relationship", kRadialText},
    {L::DivergingRadial, "divergingRadial", "Diverging Radial", "", "relationship", kRadialText},
    {L::RadialList, "radialList", "Radial List", "", "relationship", kRadialText},
    {L::Target, "target", "Target", "", "relationship", kRadialText},
    {L::Balance, "balance", "Balance", "", "relationship", kRadialText},
    {L::Equation, "equation", "Equation", "", "relationship", kRadialText},
    {L::InterlockingRings, "interlockingRings", "Interlocking Rings", "", "relationship", kRadialText},
    {L::TitledMatrix, "titledMatrix", "Titled Matrix", "", "matrix", kMatrixText},
    {L::GridMatrix, "gridMatrix", "Grid Matrix", "", "matrix", kMatrixText},
    {L::CycleMatrix, "cycleMatrix", "Cycle Matrix", "", "matrix", kMatrixText},
    {L::InvertedPyramid, "invertedPyramid", "Inverted Pyramid", "", "pyramid", kPyramidText},
    {L::SegmentedPyramid, "segmentedPyramid", "Segmented Pyramid", "", "pyramid", kPyramidText},
    {L::PyramidList, "pyramidList", "Pyramid List", "", "pyramid", kPyramidText},
}};

// The accents must keep the values 0 to 5: smartart_colors_definition_id computes the accent
// number as value plus one instead of reading it from this table.
constexpr std::array<SmartArtColorsRow, 7> kColors{{
    {C::Accent1, "accent1", "Accent 1"},
    {C::Accent2, "accent2", "Accent 2"},
    {C::Accent3, "accent3", "Accent 3"},
    {C::Accent4, "accent4", "Accent 4"},
    {C::Accent5, "accent5", "Accent 5"},
    {C::Accent6, "accent6", "Accent 6"},
    {C::Colorful, "colorful", "Colorful"},
}};

// The rows are in value order and their ids are the model's value names.
constexpr bool rows_match_the_model() {
    // The id is compared as well as the position, so renaming an enumerator in the model without
    // renaming it here stops the build.
    for (size_t i = 0; i < kLayouts.size(); ++i)
        if (static_cast<size_t>(kLayouts[i].layout) != i || kLayouts[i].catalogue_id != doc::enum_name(kLayouts[i].layout))
            return false;
    for (size_t i = 0; i < kColors.size(); ++i)
        if (static_cast<size_t>(kColors[i].colors) != i || kColors[i].scheme_id != doc::enum_name(kColors[i].colors))
            return false;
    return true;
}
static_assert(rows_match_the_model());
// The row check looks at existing rows alone and would not notice an enumerator added at the end
// of the model's enum. Comparing the counts does.
static_assert(doc::enum_count<doc::SmartArtLayout>() == kLayouts.size());
static_assert(doc::enum_count<doc::SmartArtColors>() == kColors.size());

// The key equals `name` with its spaces removed, ASCII case ignored.
bool key_matches(std::string_view key, std::string_view name) {
    // k is the position in the key and moves only for characters of the name that are not spaces.
    // For "basiclist" against "Basic List" the space is skipped with k at 5, and k ends at 9, the
    // key's length, so they match.
    size_t k = 0;
    for (char c : name) {
        if (c == ' ') continue;
        // The length test must come first: it keeps key[k] in range when the key is shorter than
        // the name, as with "basic" against "Basic List".
        if (k == key.size() || drel::base::ascii_lower(key[k]) != drel::base::ascii_lower(c)) return false;
        ++k;
    }
    // Rejects a key with characters left over, such as "basiclists" for "Basic List".
    return k == key.size();
}

}  // namespace

// The three parts are joined as they are, with no separator added and nothing escaped, so a path
// without its leading slash would run into the host name.
std::string smartart_maker_uri(std::string_view path) {
    std::string out = "https://";
    out += kSmartArtMakerHost;
    out += path;
    return out;
}

// The spans view constants with static storage, so callers may keep them, and references to their
// rows, for the life of the program.
std::span<const SmartArtLayoutRow> smartart_layout_catalogue() { return kLayouts; }
std::span<const SmartArtColorsRow> smartart_colors_catalogue() { return kColors; }

// A value outside the enum, for instance one cast from an unchecked number, yields row 0
// (BasicList) instead of reading past the table. The caller gets no sign that this happened.
const SmartArtLayoutRow& smartart_layout_row(doc::SmartArtLayout layout) {
    const auto i = static_cast<size_t>(layout);
    return kLayouts[i < kLayouts.size() ? i : 0];
}

// Falls back in the same way, here to Accent 1.
const SmartArtColorsRow& smartart_colors_row(doc::SmartArtColors colors) {
    const auto i = static_cast<size_t>(colors);
    return kColors[i < kColors.size() ? i : 0];
}

std::string smartart_builtin_layout_id(doc::SmartArtLayout layout) {
    const SmartArtLayoutRow& row = smartart_layout_row(layout);
    // Process has the segment "process1" and gets the standard prefix followed by it. Timeline has
    // none and gets the maker URI with the path "/smartart/timeline". The catalogue id goes in
    // with its own case, and recognisers compare the result exactly.
    if (!row.urn_segment.empty()) return std::string(kSmartArtLayoutUrnPrefix) + std::string(row.urn_segment);
    return smartart_maker_uri("/smartart/" + std::string(row.catalogue_id));
}

std::string_view smartart_layout_description(doc::SmartArtLayout layout) {
    return smartart_layout_row(layout).description;
}

std::string normalize_name_key(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    for (size_t pos = 0; pos < name.size();) {
        // decode_utf8 moves pos past the character it reads, so start has to be saved first to
        // know which bytes belonged to it. The loop relies on that movement to end.
        const size_t start = pos;
        const char32_t c = drel::base::decode_utf8(name, pos);
        if (c == '-' || c == '_' || drel::base::is_unicode_white_space(c)) continue;
        // Copies the source bytes instead of encoding c again, so what is kept stays byte for byte
        // as given. Case is kept too; "Basic-List" becomes "BasicList", and the callers ignore
        // case when they compare.
        out.append(name.substr(start, pos - start));
    }
    return out;
}

std::optional<doc::SmartArtLayout> smartart_layout_from_name(std::string_view name) {
    const std::string key = normalize_name_key(name);
    // No row has "list" as its id or display name, so this short form needs its own test.
    if (drel::base::ascii_iequals(key, "list")) return doc::SmartArtLayout::BasicList;
    // Both columns are tried because they can differ by more than spacing: "Basic Process" becomes
    // "BasicProcess", which is not the id "process" but does match the display name. An empty key,
    // from an empty name or one made of separators, matches no row and gives nullopt.
    for (const SmartArtLayoutRow& row : kLayouts)
        if (drel::base::ascii_iequals(key, row.catalogue_id) || key_matches(key, row.display_name)) return row.layout;
    return std::nullopt;
}

std::optional<doc::SmartArtColors> smartart_colors_from_name(std::string_view name) {
    // "accent-1", "Accent 1" and "ACCENT_1" all reduce to a key that equals "accent1" once case is
    // ignored.
    const std::string key = normalize_name_key(name);
    for (const SmartArtColorsRow& row : kColors)
        if (drel::base::ascii_iequals(key, row.scheme_id) || key_matches(key, row.display_name)) return row.colors;
    return std::nullopt;
}

}  // namespace tressel::docx

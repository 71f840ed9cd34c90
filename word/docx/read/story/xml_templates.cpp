/*
 * Accepts an element tree only when it fits a fixed table of shapes. Three public helpers each
 * test one element: its exact names and children, fixed attribute values, or integer attributes.
 * matches_row joins them for one table row; allowed finds the row by the element's name, then
 * recurses into the children, so a tree passes only when all its elements do. The answer is a
 * plain yes or no that gives no reason, and no state is kept between calls.
 */
#include "docx/read/story/xml_templates.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

#include "docx/text_filters.h"

namespace tressel::docx {

bool xml_matches_template(const XmlElement& e, std::string_view name, std::span<const std::string_view> attributes,
                          std::span<const std::string_view> children) {
    if (e.name != name || e.attributes.size() != attributes.size()) return false;
    // Each given name once among the attributes, and given once: the
    // attributes are then exactly the given set.
    for (std::string_view want : attributes) {
        size_t seen = 0;
        for (const XmlAttribute& a : e.attributes)
            if (a.name == want) ++seen;
        // Both counts are needed: with equal sizes alone, an element carrying `id` twice could
        // pass for the pair `id`, `name`; here `id` is seen twice and fails. A caller's list that
        // repeats a name never matches.
        if (seen != 1 || std::count(attributes.begin(), attributes.end(), want) != 1) return false;
    }
    size_t next = 0;
    for (const XmlNode& node : e.children) {
        if (const XmlElement* child = node.element()) {
            // The bound is tested before the index, so a surplus child fails rather than reading
            // past the list. The same children in another order do not match.
            if (next >= children.size() || child->name != children[next]) return false;
            ++next;
        } else if (!is_unicode_blank(*node.text())) {
            return false;
        }
    }
    return next == children.size();
}

// Attributes beyond the listed ones are ignored here; xml_matches_template is what rules them out.
// An empty list passes.
bool xml_attrs_have_values(const XmlElement& e, std::span<const std::pair<std::string_view, std::string_view>> values) {
    for (const auto& [name, value] : values) {
        const auto v = xml_attr(e, name);
        if (!v || *v != value) return false;
    }
    return true;
}

bool xml_attrs_are_integers(const XmlElement& e, std::span<const std::string_view> names) {
    for (std::string_view name : names) {
        const auto found = xml_attr(e, name);
        if (!found) return false;
        std::string_view v = *found;
        // std::from_chars takes a minus sign but no plus, so one leading plus is removed first.
        // Without the second test "+-5" would then read as -5; "++5" fails in the parse.
        if (v.starts_with('+')) {
            v.remove_prefix(1);
            if (v.starts_with('-')) return false;
        }
        int64_t parsed = 0;
        if (v.empty() || v == "-") return false;
        auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), parsed);
        // An unparsed rest and an overflow both fail: "12pt" stops at the p, and
        // 9223372036854775808 is one out of range.
        if (ec != std::errc() || end != v.data() + v.size()) return false;
    }
    return true;
}

namespace {

using Names = std::span<const std::string_view>;
using Values = std::span<const std::pair<std::string_view, std::string_view>>;

// One element of the allowed DrawingML text-box shape: its attributes (all
// of them: the fixed values, then the integers, then any others) and its
// child elements in order.
struct TemplateRow {
    std::string_view name;
    Values values;
    Names integers;
    Names others;
    Names children;
};

constexpr std::string_view kWpsNamespace = "http://schemas.microsoft.com/office/word/2010/wordprocessingShape";

constexpr std::pair<std::string_view, std::string_view> kEffectOffset[] = {{"l", "0"}, {"t", "0"}, {"r", "0"}, {"b", "0"}};
constexpr std::pair<std::string_view, std::string_view> kGraphicData[] = {{"uri", kWpsNamespace}};
constexpr std::pair<std::string_view, std::string_view> kCNvSpPr[] = {{"txBox", "1"}};
constexpr std::pair<std::string_view, std::string_view> kSpLocks[] = {{"noChangeArrowheads", "1"}};
constexpr std::pair<std::string_view, std::string_view> kSpPr[] = {{"bwMode", "auto"}};
constexpr std::pair<std::string_view, std::string_view> kPrstGeom[] = {{"prst", "rect"}};
constexpr std::pair<std::string_view, std::string_view> kBodyPr[] = {
    {"rot", "0"}, {"vert", "horz"}, {"wrap", "square"}, {"anchor", "t"}, {"anchorCtr", "0"}};

constexpr std::string_view kHolderChildren[] = {"wp:effectOffset", "a:graphic"};
constexpr std::string_view kGraphicChildren[] = {"a:graphicData"};
constexpr std::string_view kGraphicDataChildren[] = {"wps:wsp"};
constexpr std::string_view kWspChildren[] = {"wps:cNvPr", "wps:cNvSpPr", "wps:spPr", "wps:txbx", "wps:bodyPr"};
constexpr std::string_view kCNvPrIntegers[] = {"id"};
constexpr std::string_view kCNvPrOthers[] = {"name"};
constexpr std::string_view kCNvSpPrChildren[] = {"a:spLocks"};
constexpr std::string_view kSpPrChildren[] = {"a:xfrm", "a:prstGeom", "a:noFill", "a:ln"};
constexpr std::string_view kXfrmChildren[] = {"a:off", "a:ext"};
constexpr std::string_view kOffIntegers[] = {"x", "y"};
constexpr std::string_view kExtIntegers[] = {"cx", "cy"};
constexpr std::string_view kPrstGeomChildren[] = {"a:avLst"};
constexpr std::string_view kLnIntegers[] = {"w"};
constexpr std::string_view kLnChildren[] = {"a:noFill", "a:miter", "a:headEnd", "a:tailEnd"};
constexpr std::string_view kMiterIntegers[] = {"lim"};
constexpr std::string_view kTxbxIntegers[] = {"id"};
constexpr std::string_view kBodyPrIntegers[] = {"lIns", "tIns", "rIns", "bIns"};

constexpr TemplateRow kRows[] = {
    {"wp:e2oholder", {}, {}, {}, kHolderChildren},
    {"wp:effectOffset", kEffectOffset, {}, {}, {}},
    {"a:graphic", {}, {}, {}, kGraphicChildren},
    {"a:graphicData", kGraphicData, {}, {}, kGraphicDataChildren},
    {"wps:wsp", {}, {}, {}, kWspChildren},
    {"wps:cNvPr", {}, kCNvPrIntegers, kCNvPrOthers, {}},
    {"wps:cNvSpPr", kCNvSpPr, {}, {}, kCNvSpPrChildren},
    {"a:spLocks", kSpLocks, {}, {}, {}},
    {"wps:spPr", kSpPr, {}, {}, kSpPrChildren},
    {"a:xfrm", {}, {}, {}, kXfrmChildren},
    {"a:off", {}, kOffIntegers, {}, {}},
    {"a:ext", {}, kExtIntegers, {}, {}},
    {"a:prstGeom", kPrstGeom, {}, {}, kPrstGeomChildren},
    {"a:avLst", {}, {}, {}, {}},
    {"a:noFill", {}, {}, {}, {}},
    {"a:headEnd", {}, {}, {}, {}},
    {"a:tailEnd", {}, {}, {}, {}},
    {"a:noAutofit", {}, {}, {}, {}},
    {"a:spAutoFit", {}, {}, {}, {}},
    {"a:ln", {}, kLnIntegers, {}, kLnChildren},
    {"a:miter", {}, kMiterIntegers, {}, {}},
};

// Rows of up to 12 attributes.
constexpr size_t kMaxRowAttributes = 12;
// The listed elements never nest in themselves, so a tree that matches from wp:e2oholder reaches
// depth 6 at most (down to the a:noFill of a:ln). The limit only bounds the recursion.
constexpr size_t kMaxTemplateDepth = 16;

bool matches_row(const XmlElement& e, const TemplateRow& row, Names children) {
    // Filled without a bound check, so a row's values, integers and others together must fit. The
    // largest row, wps:bodyPr, uses 5 + 4 = 9 slots.
    std::string_view names[kMaxRowAttributes];
    size_t n = 0;
    for (const auto& [name, value] : row.values) names[n++] = name;
    for (std::string_view name : row.integers) names[n++] = name;
    for (std::string_view name : row.others) names[n++] = name;
    return xml_matches_template(e, row.name, std::span(names, n), children) && xml_attrs_have_values(e, row.values) &&
           xml_attrs_are_integers(e, row.integers);
}

bool allowed(const XmlElement& e, size_t depth) {
    const std::string_view name = e.name.view();
    // Cheap rejection before the lookup: the accepted names run from 4 characters (a:ln) to 15
    // (wp:effectOffset). A name outside that range added to the table needs the range widened too.
    if (depth > kMaxTemplateDepth || name.size() < 4 || name.size() > 15) return false;
    bool own = false;
    if (name == "wps:txbx") {
        // Empty, or an id and no child elements.
        own = xml_matches_template(e, name, {}, {}) ||
              (xml_matches_template(e, name, kTxbxIntegers, {}) && xml_attrs_are_integers(e, kTxbxIntegers));
    } else if (name == "wps:bodyPr") {
        // The row's own children stay empty because matches_row takes them separately: the same
        // attributes are tried with each of the two permitted children.
        constexpr TemplateRow row{"wps:bodyPr", kBodyPr, kBodyPrIntegers, {}, {}};
        constexpr std::string_view no_autofit[] = {"a:noAutofit"};
        constexpr std::string_view sp_autofit[] = {"a:spAutoFit"};
        own = matches_row(e, row, no_autofit) || matches_row(e, row, sp_autofit);
    } else {
        // The first row with the name decides, so names in kRows must be unique. An unlisted name
        // finds no row and fails.
        const auto* row = std::find_if(std::begin(kRows), std::end(kRows), [&](const TemplateRow& r) { return r.name == name; });
        own = row != std::end(kRows) && matches_row(e, *row, row->children);
    }
    if (!own) return false;
    // The row has fixed only the names of the children; each child must still pass its own row.
    for (const XmlNode& n : e.children)
        if (const XmlElement* c = n.element(); c && !allowed(*c, depth + 1)) return false;
    return true;
}

}  // namespace

bool is_allowed_gfxdata_markup(const XmlElement& root) { return allowed(root, 0); }

}  // namespace tressel::docx

// Theme-colour bindings of every part of the DOCX corpus: each run colour
// with a theme slot reads to a binding and, unedited, writes back with the
// same attributes; each plain scheme colour of a solid fill does the same;
// placeholder colours keep no binding.
#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "docx/styles/theme_colors.h"
#include "docx/values.h"
#include "docx/xml.h"
#include "docx/xml_write.h"
#include "platform/zip_reader.h"
#include "support/docx_corpus.h"
#include "support/theme_context_fixture.h"

namespace tressel::docx {
namespace {

namespace fs = std::filesystem;

using testing::each_element;

std::string upper(std::string s) {
    // The parameter is unsigned char because toupper is undefined for negative values, which a
    // plain char can hold for non-ASCII bytes.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::toupper(c); });
    return s;
}

// The attributes of the single element in `xml`, hex values upper-cased.
std::vector<std::pair<std::string, std::string>> attrs_of(const XmlElement& e) {
    // Makes two elements comparable whatever their attribute order and hex case: "4f81bd" and
    // "4F81BD" come out alike. The slot name in w:themeColor keeps its case, so a change there
    // still shows as a difference.
    std::vector<std::pair<std::string, std::string>> out;
    for (const XmlAttribute& a : e.attributes)
        out.emplace_back(a.name, a.name == "w:themeColor" ? a.value : upper(a.value));
    std::sort(out.begin(), out.end());
    return out;
}

// Picks the fills that must survive reading and writing exactly: a single scheme colour with no
// attribute but its value, a known slot, and transforms from a short list with values in range.
// Whatever it refuses is not tested as a plain fill, so loosening it widens what the test demands.
bool plain_scheme_fill(const XmlElement& solid) {
    const XmlElement* scheme = nullptr;
    for (const XmlNode& n : solid.children)
        if (const XmlElement* c = n.element()) {
            // A second child element is refused as well as a first one of another kind, so at most
            // one scheme colour gets through. Nodes that are not elements are ignored.
            if (scheme || c->name != "a:schemeClr") return false;
            scheme = c;
        }
    if (!scheme || scheme->attributes.size() != 1) return false;
    if (!parse_theme_slot_drawing(xml_attr(*scheme, "val").value_or(""))) return false;
    for (const XmlNode& n : scheme->children)
        if (const XmlElement* t = n.element()) {
            const std::string_view name = t->name;
            if (name != "a:lumMod" && name != "a:lumOff" && name != "a:tint" && name != "a:shade") return false;
            // A transform must be a bare element with one attribute; even a text node inside it
            // disqualifies the fill.
            if (t->attributes.size() != 1 || !t->children.empty()) return false;
            const long long v = std::atoll(std::string(xml_attr(*t, "val").value_or("x")).c_str());
            // DrawingML percentages are in thousandths of a percent, so 100'000 is 100%. lumMod
            // may go up to 1000%, lumOff may be negative down to -100%, and tint and shade stay
            // between 0 and 100%.
            const bool in_range = name == "a:lumMod"   ? v >= 0 && v <= 1'000'000
                                  : name == "a:lumOff" ? v >= -100'000 && v <= 100'000
                                                       : v >= 0 && v <= 100'000;
            if (!in_range) return false;
        }
    return true;
}

TEST(ThemeColorsCorpus, BindingsWriteBackAsRead) {
    if (!fs::is_directory(testing::docx_corpus_dir())) GTEST_SKIP() << "no DOCX corpus at " << testing::docx_corpus_dir();
    size_t run_colors = 0, case_only = 0, scheme_fills = 0, placeholders = 0;
    for (const fs::path& file : testing::docx_corpus_files()) {
        auto zip = testing::open_docx(file);
        ASSERT_TRUE(zip) << file;
        for (size_t i = 0; i < zip->entry_count(); ++i) {
            const std::string name = zip->entry_name(i);
            if (!name.ends_with(".xml")) continue;
            auto text = zip->read_string(i);
            ASSERT_TRUE(text);
            auto root = read_xml_limited(*text);
            // Entries that do not parse are passed over without a failure; the totals at the end
            // make sure that enough was still examined.
            if (!root) continue;
            const std::string where = file.stem().string() + " " + name;
            each_element(*root, [&](const XmlElement& e) {
                if (e.name == "w:color" && xml_attr(e, "w:themeColor")) {
                    ++run_colors;
                    const auto binding = read_run_color_binding(e, std::nullopt);
                    // A fatal assertion in this lambda ends the visit of this one element; the
                    // walk and the other files go on.
                    ASSERT_TRUE(binding) << where << " " << xml_outer_xml(e);
                    doc::CharProps run;
                    // The binding is the sole property set on the run, so the element written next
                    // has to come from the binding and not from a separately stored colour.
                    run.color_binding = *binding;
                    std::string out;
                    ASSERT_TRUE(write_run_color(out, run));
                    // "<w:color" is 8 characters long, so the namespace declaration lands directly
                    // after the element name. The fragment needs it because it is parsed apart
                    // from the part that declares the prefix. The insertion changes out itself, so
                    // the failure messages show the element with the declaration.
                    auto again = read_xml_limited(
                        out.insert(8, " xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\""));
                    ASSERT_TRUE(again) << out;
                    EXPECT_EQ(attrs_of(*again), attrs_of(e)) << where << " " << xml_outer_xml(e) << " wrote " << out;
                    // The attributes may already have matched while the text differs in order or
                    // letter case; such elements are counted and do not fail the test.
                    if (xml_outer_xml(*again) != xml_outer_xml(e)) ++case_only;
                }
                if (e.name != "a:solidFill") return;
                // Each fill is read as the fill of a shape of its own.
                XmlElement shape;
                shape.name = XmlName("wps:spPr");
                // The node gets a copy of the fill, while scheme below points into the original
                // tree, which later serves as the expected output.
                shape.children.push_back(XmlNode(e));
                const XmlElement* scheme = xml_find_child(e, "a:schemeClr");
                // phClr stands for a colour supplied by whatever uses the theme's format, so it
                // names no slot that could be bound.
                if (scheme && xml_attr(*scheme, "val") == "phClr") {
                    ++placeholders;
                    EXPECT_EQ(read_scheme_color(shape, doc::Rgb{1, 2, 3}), std::nullopt) << where;
                }
                if (!plain_scheme_fill(e)) return;
                ++scheme_fills;
                // The same RGB value goes to the reader and to the writer, which makes the fill
                // count as unedited. With a different one at writing, this would no longer be a
                // test of an unchanged colour.
                const auto binding = read_scheme_color(shape, doc::Rgb{1, 2, 3});
                ASSERT_TRUE(binding) << where << " " << xml_outer_xml(e);
                std::string out;
                ASSERT_TRUE(write_scheme_color(out, &*binding, doc::Rgb{1, 2, 3}, 1.0f));
                // Stricter than for run colours: the text must match character for character,
                // including the order of the transforms. plain_scheme_fill has returned true, so
                // scheme is not null here.
                EXPECT_EQ(out, xml_outer_xml(*scheme)) << where;
            });
        }
    }
    std::printf("%zu run colours with a theme slot (%zu written in another order or letter case), "
                "%zu plain scheme fills, %zu placeholder fills\n",
                run_colors, case_only, scheme_fills, placeholders);
    EXPECT_GT(run_colors, 0u);
    EXPECT_GT(scheme_fills, 0u);
    EXPECT_GT(placeholders, 0u);
}

// A run colour with both a theme slot and an RGB value: the slot resolved
// against the package's theme against the value its producer stored.
TEST(ThemeColorsCorpus, ResolvedColoursAgainstStoredValues) {
    if (!fs::is_directory(testing::docx_corpus_dir())) GTEST_SKIP() << "no DOCX corpus at " << testing::docx_corpus_dir();
    size_t compared = 0, within_one = 0;
    for (const fs::path& file : testing::docx_corpus_files()) {
        auto zip = testing::open_docx(file);
        ASSERT_TRUE(zip);
        const ThemeContext ctx = testing::context_of(*zip);
        for (size_t i = 0; i < zip->entry_count(); ++i) {
            const std::string name = zip->entry_name(i);
            // The theme parts are left out because they define the colours; this test looks at the
            // parts that use them.
            if (!name.starts_with("word/") || !name.ends_with(".xml") || name.starts_with("word/theme/")) continue;
            auto text = zip->read_string(i);
            // The default-constructed expected holds an empty element and not an error, so root
            // alone would look like a success for an unreadable entry. That is why text is tested
            // as well on the next line.
            auto root = text ? read_xml_limited(*text) : std::expected<XmlElement, DocxError>{};
            if (!text || !root) continue;
            each_element(*root, [&](const XmlElement& e) {
                if (e.name != "w:color" || !xml_attr(e, "w:themeColor")) return;
                const auto stored = parse_hex_rgb(xml_attr(e, "w:val").value_or(""));
                // Elements without a usable RGB value have nothing to compare with. Those whose
                // slot does not resolve are left out further down in the same way, without a
                // failure.
                if (!stored) return;
                const auto got = resolve_theme_color(ctx, e, "w:themeColor", "w:themeTint", "w:themeShade");
                if (!got) return;
                ++compared;
                const int dr = std::abs(int(got->r) - stored->red), dg = std::abs(int(got->g) - stored->green),
                          db = std::abs(int(got->b) - stored->blue);
                // The largest channel difference decides, with 1 allowed for rounding: 4F81BD
                // against 4F82BD differs by 0, 1 and 0 and counts as within one.
                if (std::max({dr, dg, db}) <= 1) {
                    ++within_one;
                } else {
                    // A larger difference is printed and not failed, because the stored value is
                    // the producer's own computation and need not follow the same rounding or the
                    // current theme.
                    std::printf("%s %s: %s resolves to %02X%02X%02X\n", file.stem().c_str(), name.c_str(),
                                xml_outer_xml(e).c_str(), got->r, got->g, got->b);
                }
            });
        }
    }
    std::printf("%zu theme colours with a stored value, %zu within 1 per channel\n", compared, within_one);
    // The one expectation on the totals: some colours were compared. How many agree is for the
    // reader of the output to judge, so a drop in within_one does not turn the test red.
    EXPECT_GT(compared, 0u);
}

}  // namespace
}  // namespace tressel::docx

// Fills, effects, lines and run text effects of the DOCX corpus: every
// DrawingML gradient, effect list and line reads and normalises to a stable
// form, and the run text effects and VML fill colours of a few documents read
// as their markup says.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "docx/drawing/effects.h"
#include "docx/drawing/fills.h"
#include "docx/drawing/text_effects.h"
#include "docx/read/color_services.h"
#include "docx/values.h"
#include "docx/xml.h"
#include "support/docx_corpus.h"
#include "word/doc/document_settings.h"

namespace tressel::docx {
namespace {

namespace fs = std::filesystem;
using testing::each_element;

// Opens the corpus packages one by one, parses their XML parts and passes each parsed root to a
// callback. The tests pick gradients, effect lists, lines, run properties and VML colours out of
// those trees and check that reading them gives stable or known values. The parsed tree lives only
// for the duration of the callback, so a callback has to copy what it wants to keep, as
// run_effects does with its records. Totals are collected in captured counters and checked after
// the walk.
void each_part(const std::function<void(const std::string&, const std::string&, const XmlElement&)>& f,
               std::string_view only = {}) {
    for (const fs::path& file : testing::docx_corpus_files()) {
        // An empty filter means the whole corpus. Otherwise the bare file name must match exactly,
        // extension included, and a name that matches nothing ends the walk without a call.
        if (!only.empty() && file.filename() != only) continue;
        auto zip = testing::open_docx(file);
        // ASSERT returns from this function, so a package that does not open ends the walk and the
        // remaining files are not visited. The caller itself carries on with what was counted so
        // far.
        ASSERT_TRUE(zip) << file;
        for (size_t i = 0; i < zip->entry_count(); ++i) {
            const std::string name = zip->entry_name(i);
            // Tests the end of the entry name, so relationship parts ending in .rels and images
            // are left out.
            if (!name.ends_with(".xml")) continue;
            auto text = zip->read_string(i);
            if (!text) continue;
            auto root = read_xml_limited(*text);
            // A part that cannot be read or parsed is passed over without a failure; the minimum
            // counts in the tests catch the case where this happens too often.
            if (root) f(file.filename().string(), name, *root);
        }
    }
}

const std::vector<doc::Rgb>& palette() {
    // The static is filled on first use and then shared, so handing out a reference is fine and
    // the theme is not rebuilt for each element.
    static const std::vector<doc::Rgb> p = doc::default_theme().theme_colors;
    return p;
}

doc::Quad rect_of(const XmlElement* r) {
    // A side that is absent or not a number stays 0, and a null element gives zero on all sides.
    doc::Quad q{};
    if (r == nullptr) return q;
    const char* names[] = {"l", "t", "r", "b"};
    // Values are thousandths of a percent: r="100000" is stored as 100 at index 2.
    for (size_t i = 0; i < 4; ++i)
        if (auto v = xml_attr(*r, names[i]))
            if (auto n = parse_xml_int(*v)) q[i] = static_cast<float>(*n) / 1000.0f;
    return q;
}

// An `a:gradFill` as the DOCX reader builds it.
doc::GradientFill gradient_of(const XmlElement& g) {
    doc::GradientFill out;
    out.stops = read_gradient_stops(xml_find_child(g, "a:gsLst"), 40, palette(), DrawingColor{{1, 2, 3}, 0});
    // The linear form is tried first, and a path is looked at only if there is none.
    if (const XmlElement* lin = xml_find_child(g, "a:lin")) {
        doc::LinearGradient l;
        // The file gives 60000ths of a degree, so ang="2700000" becomes 45.
        if (auto v = xml_attr(*lin, "ang"))
            if (auto n = parse_xml_int(*v)) l.angle = static_cast<float>(*n) / 60000.0f;
        l.scaled = xml_attr(*lin, "scaled") == "1";
        out.kind = l;
    } else if (const XmlElement* path = xml_find_child(g, "a:path")) {
        doc::PathGradient p;
        const auto shape = xml_attr(*path, "path");
        // Anything that is not rect or shape ends up as a circle, a missing attribute included.
        p.shape = shape == "rect" ? doc::PathShape::Rect : shape == "shape" ? doc::PathShape::Shape : doc::PathShape::Circle;
        // Without a fillToRect the focus is zero on all four sides.
        p.focus = rect_of(xml_find_child(*path, "a:fillToRect"));
        out.kind = p;
    }
    // Left at its default when the element is absent, so that no tile rectangle differs from one
    // with zero sides.
    if (const XmlElement* tile = xml_find_child(g, "a:tileRect")) out.tile = rect_of(tile);
    out.rot_with_shape = xml_attr(g, "rotWithShape") == "1";
    return out;
}

class FillsEffectsCorpus : public ::testing::Test {
protected:
    void SetUp() override {
        // Skipping here stops the test body too, so the minimum counts are not checked against a
        // missing corpus.
        if (!fs::is_directory(testing::docx_corpus_dir())) GTEST_SKIP() << "no DOCX corpus";
    }
};

TEST_F(FillsEffectsCorpus, GradientsEffectsAndLinesNormalise) {
    size_t gradients = 0, effect_lists = 0, lines = 0;
    each_part([&](const std::string& file, const std::string& part, const XmlElement& root) {
        each_element(root, [&](const XmlElement& e) {
            const std::string where = file + " " + part;
            if (e.name == "a:gradFill") {
                ++gradients;
                // The gradient is built from the markup first and then sanitised; all later checks
                // compare against this first sanitised result.
                const auto fill = sanitize_fill(gradient_of(e));
                if (fill) {
                    // The sanitised fill is a variant that need not hold a gradient any more, so
                    // the pointer has to be tested before the stops are looked at.
                    if (const auto* g = std::get_if<doc::GradientFill>(&*fill)) {
                        EXPECT_GE(g->stops.size(), 2u) << where;
                        EXPECT_LE(g->stops.size(), 10u) << where;
                        // Sorted means not descending; stops at the same position are allowed.
                        EXPECT_TRUE(std::ranges::is_sorted(g->stops, {}, &doc::GradStop::pos)) << where;
                    }
                    // A second pass must change nothing, so a stored fill stays the same however
                    // often it is read.
                    EXPECT_EQ(sanitize_fill(*fill), fill) << where;
                    // Multiplying alpha by 1 must not disturb the fill either, for example through
                    // rounding.
                    EXPECT_EQ(sanitize_fill(apply_fill_alpha(*fill, 1)), fill) << where;
                }
            } else if (e.name == "a:effectLst") {
                ++effect_lists;
                const doc::ShapeEffects fx = read_shape_effects(e, palette());
                // Compares the reader's result with its sanitised form, so the reader may not
                // return out-of-range values and leave the correction to others.
                EXPECT_EQ(doc::sanitize_shape_effects(fx), fx) << where;
            } else if (e.name == "a:ln") {
                ++lines;
                (void)read_shape_line(&e);
            }
        });
    });
    // Without these minimums, a walk that skipped its parts or matched no tags would pass with no
    // check made.
    EXPECT_GT(gradients, 10u);
    EXPECT_GT(effect_lists, 10u);
    EXPECT_GT(lines, 10u);
}

// The run text effects of one document, in document order.
std::vector<doc::TextEffects> run_effects(std::string_view file) {
    std::vector<doc::TextEffects> out;
    each_part(
        [&](const std::string&, const std::string& part, const XmlElement& root) {
            // Headers, footers and styles carry run properties as well; limiting the walk to the
            // main part keeps the counts of the tests to the body.
            if (part != "word/document.xml") return;
            each_element(root, [&](const XmlElement& e) {
                if (e.name != "w:rPr") return;
                // Starts fresh for each w:rPr and is filled child by child, so effects of one run
                // do not leak into the next.
                doc::TextEffects fx;
                for (const XmlNode& n : e.children)
                    if (const XmlElement* c = n.element()) (void)read_w14_text_effects(*c, palette(), fx);
                // Records equal to the default are left out, so the result lists only properties
                // that carry at least one effect.
                if (!(fx == doc::TextEffects{})) out.push_back(fx);
            });
        },
        file);
    return out;
}

TEST_F(FillsEffectsCorpus, RunTextEffectsOfTheEverythingDocument) {
    const auto all = run_effects("oxmlsdk__complex01-everything.docx");
    ASSERT_FALSE(all.empty());
    size_t reflections = 0, shadows = 0;
    std::vector<float> widths;
    for (const auto& fx : all) {
        if (fx.reflection) {
            ++reflections;
            EXPECT_FLOAT_EQ(fx.reflection->transparency, 47);
            EXPECT_FLOAT_EQ(fx.reflection->size, 35.5f);
            EXPECT_FLOAT_EQ(fx.reflection->blur, 0.5f);
            EXPECT_FLOAT_EQ(fx.reflection->distance, 0);
        }
        if (fx.shadow) {
            ++shadows;
            EXPECT_FLOAT_EQ(fx.shadow->distance, 3);
            EXPECT_FLOAT_EQ(fx.shadow->angle, 45);
        }
        // Widths are collected only from records that have an outline. Rounding to three decimals
        // makes values such as 0.5301 and 0.53 the same before duplicates are removed.
        if (fx.outline) widths.push_back(std::round(fx.outline->width * 1000) / 1000);
    }
    EXPECT_EQ(reflections, 2u);
    EXPECT_EQ(shadows, 2u);
    std::ranges::sort(widths);
    // Needs the sort above, because unique compares neighbours only; the erase then drops the
    // leftover tail.
    widths.erase(std::unique(widths.begin(), widths.end()), widths.end());
    EXPECT_EQ(widths, (std::vector<float>{0, 0.53f, 0.875f}));
}

TEST_F(FillsEffectsCorpus, RunTextEffectsOfTheTextBoxDocument) {
    const auto all = run_effects("docx4j__wps-textbox-drawingml.docx");
    size_t glows = 0, shadows = 0;
    for (const auto& fx : all) {
        if (fx.glow && fx.glow->size == 5) ++glows;
        // Counts a shadow only if angle, blur and distance all have the expected values, so one
        // wrong value lowers the total below 4.
        if (fx.shadow && fx.shadow->angle == 90 && fx.shadow->blur == 3 && fx.shadow->distance == 2) ++shadows;
    }
    // The document's one 5 pt glow sits inside an XML comment, so no run has it.
    EXPECT_EQ(glows, 0u);
    EXPECT_EQ(shadows, 4u);
}

TEST_F(FillsEffectsCorpus, VmlFillColours) {
    // Covers a short hex form, a colour name and a full hex value that are each followed by a
    // bracketed index, and a formula that must give no colour.
    const std::map<std::string, std::optional<doc::Rgb>> known{
        {"#999", doc::Rgb{0x99, 0x99, 0x99}},
        {"white [3212]", doc::Rgb{255, 255, 255}},
        {"#44546a [3215]", doc::Rgb{0x44, 0x54, 0x6A}},
        {"shadow add(102)", std::nullopt},
    };
    std::map<std::string, size_t> seen;
    each_part([&](const std::string& file, const std::string& part, const XmlElement& root) {
        each_element(root, [&](const XmlElement& e) {
            for (const char* attr : {"fillcolor", "color", "color2"}) {
                // Filters on the prefix because attributes called color exist outside VML too.
                if (!(e.name.view().starts_with("v:"))) continue;
                const auto v = xml_attr(e, attr);
                if (!v) continue;
                const auto c = parse_vml_color(*v);
                const auto it = known.find(std::string(*v));
                // Texts outside the table were still parsed above; they just have no expected
                // colour to compare with.
                if (it == known.end()) continue;
                ++seen[it->first];
                EXPECT_EQ(c, it->second) << file << " " << part << " " << *v;
            }
        });
    });
    // Each text in the table must have been met at least once. Looking up an unseen one inserts 0,
    // which fails and prints the text.
    for (const auto& [text, _] : known) EXPECT_GT(seen[text], 0u) << text;
}

}  // namespace
}  // namespace tressel::docx

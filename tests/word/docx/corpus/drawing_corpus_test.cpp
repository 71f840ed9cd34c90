// The drawing vocabulary of the DOCX corpus: VML shape-type paths, the preset
// geometry of SmartArt drawing parts and the points of diagram data parts;
// every DrawingML gradient, effect list and line reads and normalises to a
// stable form, and the run text effects and VML fill colours of a few
// documents read as their markup says.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "docx/drawing/diagram_text.h"
#include "docx/drawing/effects.h"
#include "docx/drawing/fills.h"
#include "docx/drawing/freeform.h"
#include "docx/drawing/geometry.h"
#include "docx/drawing/smartart_geometry.h"
#include "docx/drawing/text_effects.h"
#include "docx/read/color_services.h"
#include "docx/values.h"
#include "docx/xml.h"
#include "support/docx_corpus.h"
#include "word/doc/document_settings.h"

namespace tressel::docx {
namespace {

namespace fs = std::filesystem;
using testing::each_corpus_part;
using testing::each_element;

// Walks the parsed XML parts of the DOCX corpus and feeds the drawing markup it meets to the
// readers under test. Each test hands each_corpus_part a callback that filters parts by name or
// root, then uses each_element to pick elements by tag. Counters captured by reference outlive the
// walk and are checked afterwards, so a walk that met nothing cannot pass. Colours resolve against
// one palette shared by the tests, and run_effects gathers the run effects of a single named
// document. The list here names the presets for which preset_geometry_outline must return nothing.
bool is_model_kind(std::string_view prst) {
    for (std::string_view k : {"rect", "roundRect", "ellipse", "flowChartOr", "triangle", "rtTriangle", "diamond",
                               "cube", "can", "bevel", "line", "rightArrow", "star5", "heart", "straightConnector1",
                               "bentConnector3", "curvedConnector3"})
        if (k == prst) return true;
    return false;
}

// Built on the first call and kept for the whole run, so the returned reference stays valid. These
// are the default theme's colours, not those of the document being read, which keeps the expected
// values the same for every file.
const std::vector<doc::Rgb>& palette() {
    static const std::vector<doc::Rgb> p = doc::default_theme().theme_colors;
    return p;
}

doc::Quad rect_of(const XmlElement* r) {
    // Starts at zero on all four sides, so a null element, a missing side or a number that does
    // not parse leaves that side at 0.
    doc::Quad q{};
    if (r == nullptr) return q;
    // The order fixes the index in the quad: left 0, top 1, right 2, bottom 3. The file counts in
    // thousandths of a percent, so l="50000" gives q[0] = 50.
    const char* names[] = {"l", "t", "r", "b"};
    for (size_t i = 0; i < 4; ++i)
        if (auto v = xml_attr(*r, names[i]))
            if (auto n = parse_xml_int(*v)) q[i] = static_cast<float>(*n) / 1000.0f;
    return q;
}

// An `a:gradFill` as the DOCX reader builds it.
doc::GradientFill gradient_of(const XmlElement& g) {
    doc::GradientFill out;
    out.stops = read_gradient_stops(xml_find_child(g, "a:gsLst"), 40, palette(), DrawingColor{{1, 2, 3}, 0});
    // Linear wins over path when both are present. With neither child, kind keeps its default.
    if (const XmlElement* lin = xml_find_child(g, "a:lin")) {
        doc::LinearGradient l;
        // Angles are stored in 60000ths of a degree: ang="5400000" becomes 90. A missing or
        // unparsable angle keeps the default of LinearGradient.
        if (auto v = xml_attr(*lin, "ang"))
            if (auto n = parse_xml_int(*v)) l.angle = static_cast<float>(*n) / 60000.0f;
        l.scaled = xml_attr(*lin, "scaled") == "1";
        out.kind = l;
    } else if (const XmlElement* path = xml_find_child(g, "a:path")) {
        doc::PathGradient p;
        const auto shape = xml_attr(*path, "path");
        // Circle is the fallback, so it also covers a missing path attribute and any value other
        // than rect or shape.
        p.shape = shape == "rect" ? doc::PathShape::Rect : shape == "shape" ? doc::PathShape::Shape : doc::PathShape::Circle;
        p.focus = rect_of(xml_find_child(*path, "a:fillToRect"));
        out.kind = p;
    }
    // Set only when the element exists, because rect_of(nullptr) would give a zero rectangle and
    // hide the difference between no tile and an empty one.
    if (const XmlElement* tile = xml_find_child(g, "a:tileRect")) out.tile = rect_of(tile);
    out.rot_with_shape = xml_attr(g, "rotWithShape") == "1";
    return out;
}

class DrawingCorpus : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip raised in SetUp keeps the test body from running, so a checkout without the
        // corpus reports skipped tests and not failed counts.
        if (!fs::is_directory(testing::docx_corpus_dir())) GTEST_SKIP() << "no DOCX corpus";
    }
};

TEST_F(DrawingCorpus, ShapeTypePaths) {
    size_t rectangles = 0, formulas = 0;
    each_corpus_part([&](const std::string& file, const std::string& part, const XmlElement& root) {
        each_element(root, [&](const XmlElement& e) {
            if (e.name != "v:shapetype") return;
            const auto path = xml_attr(e, "path");
            if (!path) return;
            // The last two arguments are the target box. A path drawn on a 21600 by 21600 grid is
            // scaled to 100 by 50, which is where the corner points expected below come from.
            const auto got = parse_vml_path(*path, xml_attr(e, "coordsize"), xml_attr(e, "coordorigin"), 100, 50);
            const std::string where = file + " " + part + " " + std::string(*path);
            // An @ in a path refers to a shape formula. The parser must decline such a path as a
            // whole and not return a partly evaluated outline.
            if (path->find('@') != std::string_view::npos) {
                EXPECT_FALSE(got) << where;
                ++formulas;
                return;
            }
            // ASSERT returns from the innermost function, here the element callback, so got is not
            // dereferenced below but the walk goes on with the next element.
            ASSERT_TRUE(got) << where;
            // Left-out numbers are zero. The path moves to 0,0, draws to 0,21600, then r goes
            // 21600 to the right of that point, l draws to 21600,0 and x closes. Scaled, these are
            // 0,0 then 0,50 then 100,50 then 100,0.
            if (*path == "m,l,21600r21600,l21600,xe") {
                ++rectangles;
                ASSERT_EQ(got->drawing.paths.size(), 1u) << where;
                EXPECT_TRUE(got->drawing.paths[0].closed) << where;
                EXPECT_EQ(got->drawing.paths[0].pts,
                          (std::vector<doc::PointF>{{0, 0}, {0, 50}, {100, 50}, {100, 0}}))
                    << where;
            }
        });
    });
    // Lower bounds prove that both branches ran. They are not exact counts, so adding documents to
    // the corpus does not break them.
    EXPECT_GE(rectangles, 5u);
    EXPECT_GE(formulas, 5u);
    std::printf("%zu shape-type rectangles, %zu shape-type paths with formulas\n", rectangles, formulas);
}

TEST_F(DrawingCorpus, SmartArtDrawingPresets) {
    size_t outlines = 0, kinds = 0;
    each_corpus_part([&](const std::string& file, const std::string& part, const XmlElement& root) {
        // Only the drawing parts of diagrams count here; a:prstGeom in other parts is left out.
        if (part.find("diagrams/drawing") == std::string::npos) return;
        each_element(root, [&](const XmlElement& e) {
            if (e.name != "a:prstGeom") return;
            // A missing prst becomes an empty name, which is no model kind, so it lands in the
            // branch that demands an outline.
            const std::string prst(xml_attr(e, "prst").value_or(""));
            const auto outline = preset_geometry_outline(prst);
            // The two sets must not overlap: a preset in the list has no outline, and any other
            // preset found here must have one with at least one path. When a preset moves from one
            // set to the other, is_model_kind has to change with it.
            if (is_model_kind(prst)) {
                EXPECT_FALSE(outline) << file << " " << prst;
                ++kinds;
            } else {
                ASSERT_TRUE(outline) << file << " " << prst;
                EXPECT_FALSE(outline->paths.empty());
                ++outlines;
            }
        });
    });
    EXPECT_GT(outlines, 0u);
    EXPECT_GT(kinds, 0u);
    std::printf("SmartArt drawing presets: %zu outlines, %zu model kinds\n", outlines, kinds);
}

TEST_F(DrawingCorpus, DiagramDataPoints) {
    size_t data_parts = 0, points = 0;
    each_corpus_part([&](const std::string& file, const std::string& part, const XmlElement& root) {
        // Both the root name and the part name have to match, so a data part with a different root
        // is not counted and shows up in the exact total at the end.
        if (root.name != "dgm:dataModel" || part.find("diagrams/data") == std::string::npos) return;
        ++data_parts;
        const XmlElement* list = xml_find_child(root, "dgm:ptLst");
        ASSERT_NE(list, nullptr) << file << " " << part;
        // Holds copies of the points, because the search below runs over a contiguous range of
        // elements while the list's children are nodes that may also be something else.
        std::vector<XmlElement> pts;
        for (const XmlNode& n : list->children)
            if (const XmlElement* p = n.element(); p != nullptr && p->name == "dgm:pt") pts.push_back(*p);
        // The same iterator goes into both searches. The second can only come back null if the
        // first moved it past the point it found, so the pair checks that a data part has exactly
        // one document point and that the search resumes where it stopped.
        auto it = pts.begin();
        EXPECT_NE(find_diagram_doc_point(it, pts.end()), nullptr) << file << " " << part;
        EXPECT_EQ(find_diagram_doc_point(it, pts.end()), nullptr) << file << " " << part;
        // Each point's format survives the three writers.
        for (const XmlElement& pt : pts) {
            ++points;
            const doc::SmartArtNodeFormat f = read_diagram_point_text(pt);
            // The fragment declares its own namespaces because it is parsed as a document of its
            // own. The writers only append to body, so the surrounding tags must be opened and
            // closed here in matching order.
            std::string body =
                "<dgm:pt xmlns:dgm=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\""
                " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><dgm:spPr>";
            write_diagram_line(body, f);
            body += "</dgm:spPr><dgm:t><a:p>";
            write_diagram_para_props(body, f, 2);
            body += "<a:r>";
            write_diagram_run_props(body, "a:rPr", f, std::nullopt, std::nullopt);
            body += "</a:r></a:p></dgm:t></dgm:pt>";
            auto again = read_xml_limited(body);
            // Prints the whole fragment on failure, since markup that does not parse can only be
            // judged by looking at it.
            ASSERT_TRUE(again) << body;
            doc::SmartArtNodeFormat expected = f;
            // A width of zero means no line, and a line colour does not survive that, so the
            // expectation drops it. An unset width does not compare equal to 0 and keeps its line
            // value.
            if (f.line_width == 0u) expected.line.reset();
            EXPECT_EQ(read_diagram_point_text(*again), expected) << file << " " << part << "\n" << body;
        }
    });
    // An exact count, unlike the lower bounds elsewhere: adding or removing a document with a
    // diagram means updating it.
    EXPECT_EQ(data_parts, 7u);
    EXPECT_GT(points, 100u);
    std::printf("%zu diagram data parts, %zu points written and read back\n", data_parts, points);
}

TEST_F(DrawingCorpus, GradientsEffectsAndLinesNormalise) {
    size_t gradients = 0, effect_lists = 0, lines = 0;
    each_corpus_part([&](const std::string& file, const std::string& part, const XmlElement& root) {
        each_element(root, [&](const XmlElement& e) {
            const std::string where = file + " " + part;
            if (e.name == "a:gradFill") {
                ++gradients;
                const auto fill = sanitize_fill(gradient_of(e));
                // Sanitising may give nothing for a gradient it cannot use, which is accepted. It
                // may also give another kind of fill, so the stop checks apply only if the result
                // is still a gradient.
                if (fill) {
                    if (const auto* g = std::get_if<doc::GradientFill>(&*fill)) {
                        EXPECT_GE(g->stops.size(), 2u) << where;
                        EXPECT_LE(g->stops.size(), 10u) << where;
                        // Positions must not go down, but two stops may share one, as in 0, 50,
                        // 50, 100, which makes a hard colour edge.
                        EXPECT_TRUE(std::ranges::is_sorted(g->stops, {}, &doc::GradStop::pos)) << where;
                    }
                    // Sanitising twice must equal sanitising once. Otherwise a fill would change a
                    // little each time it is read and stored.
                    EXPECT_EQ(sanitize_fill(*fill), fill) << where;
                    // An alpha factor of 1 is the neutral case and must leave the fill as it was
                    // once sanitised.
                    EXPECT_EQ(sanitize_fill(apply_fill_alpha(*fill, 1)), fill) << where;
                }
            } else if (e.name == "a:effectLst") {
                ++effect_lists;
                const doc::ShapeEffects fx = read_shape_effects(e, palette());
                // The reader is expected to return values already in sanitised form, so another
                // pass finds nothing to change.
                EXPECT_EQ(doc::sanitize_shape_effects(fx), fx) << where;
            } else if (e.name == "a:ln") {
                // Lines have no expected value here; the check is that reading each one completes.
                ++lines;
                (void)read_shape_line(&e);
            }
        });
    });
    EXPECT_GT(gradients, 10u);
    EXPECT_GT(effect_lists, 10u);
    EXPECT_GT(lines, 10u);
    std::printf("%zu gradients, %zu effect lists, %zu lines read\n", gradients, effect_lists, lines);
}

// The run text effects of one document, in document order.
std::vector<doc::TextEffects> run_effects(std::string_view file) {
    // Stays empty when no corpus file has the given name, so callers have to check for content or
    // for counts above zero.
    std::vector<doc::TextEffects> out;
    each_corpus_part(
        [&](const std::string&, const std::string& part, const XmlElement& root) {
            if (part != "word/document.xml") return;
            each_element(root, [&](const XmlElement& e) {
                // Matches run properties wherever they sit in the body, including those of a
                // paragraph mark, so an entry is not always a visible run.
                if (e.name != "w:rPr") return;
                // One record per w:rPr. The reader is called for each child and adds to the same
                // record, so glow, shadow and outline of a run end up together.
                doc::TextEffects fx;
                for (const XmlNode& n : e.children)
                    if (const XmlElement* c = n.element()) (void)read_w14_text_effects(*c, palette(), fx);
                // Properties without any effect are dropped, while equal records of different runs
                // are kept, which is why the tests can count occurrences.
                if (!(fx == doc::TextEffects{})) out.push_back(fx);
            });
        },
        file);
    return out;
}

TEST_F(DrawingCorpus, RunTextEffectsOfTheEverythingDocument) {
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
        // Rounded to thousandths so that equal widths collapse and match the literals below:
        // 0.8752 becomes 875.2, then 875, then 0.875.
        if (fx.outline) widths.push_back(std::round(fx.outline->width * 1000) / 1000);
    }
    EXPECT_EQ(reflections, 2u);
    EXPECT_EQ(shadows, 2u);
    // unique removes only neighbouring duplicates, so the widths have to be sorted first.
    std::ranges::sort(widths);
    widths.erase(std::unique(widths.begin(), widths.end()), widths.end());
    EXPECT_EQ(widths, (std::vector<float>{0, 0.53f, 0.875f}));
}

TEST_F(DrawingCorpus, RunTextEffectsOfTheTextBoxDocument) {
    const auto all = run_effects("docx4j__wps-textbox-drawingml.docx");
    size_t glows = 0, shadows = 0;
    for (const auto& fx : all) {
        if (fx.glow && fx.glow->size == 5) ++glows;
        // All four conditions must hold on one shadow, so the count of 4 checks the values and not
        // just that shadows exist.
        if (fx.shadow && fx.shadow->angle == 90 && fx.shadow->blur == 3 && fx.shadow->distance == 2) ++shadows;
    }
    // The document's one 5 pt glow sits inside an XML comment, so no run has it.
    EXPECT_EQ(glows, 0u);
    EXPECT_EQ(shadows, 4u);

    // The commented-out run properties, read on their own, give that glow.
    auto zip = testing::open_docx(testing::docx_corpus_dir() / "docx4j__wps-textbox-drawingml.docx");
    ASSERT_TRUE(zip);
    std::optional<std::string> text;
    for (size_t i = 0; i < zip->entry_count(); ++i)
        if (zip->entry_name(i) == "word/document.xml")
            if (auto t = zip->read_string(i)) text = std::move(*t);
    ASSERT_TRUE(text);
    // The search for the end starts at the opening mark. If there is no opening mark both
    // positions are npos, and the assertion stops the test before they are used in arithmetic.
    const size_t open = text->find("<!--"), close = text->find("-->", open);
    ASSERT_TRUE(open != std::string::npos && close != std::string::npos);
    // The opening mark is 4 characters long. With open at 10 and close at 30 this takes 16
    // characters from 14 up to 29, just the text between the marks.
    const std::string inner = text->substr(open + 4, close - open - 4);
    ASSERT_NE(inner.find("w14:glow"), std::string::npos);
    // The commented-out text uses the w and w14 prefixes without declaring them. Its own
    // 7-character opening tag is cut off and replaced by one that declares both, and its closing
    // tag then ends the new element.
    const auto rpr = read_xml_limited(
        "<w:rPr xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\""
        " xmlns:w14=\"http://schemas.microsoft.com/office/word/2010/wordml\">" +
        inner.substr(inner.find("<w:rPr>") + 7));
    ASSERT_TRUE(rpr);
    doc::TextEffects fx;
    for (const XmlNode& n : rpr->children)
        if (const XmlElement* c = n.element()) (void)read_w14_text_effects(*c, palette(), fx);
    ASSERT_TRUE(fx.glow);
    EXPECT_FLOAT_EQ(fx.glow->size, 5);
    EXPECT_FLOAT_EQ(fx.glow->transparency, 60);
    EXPECT_EQ(fx.glow->color, palette().at(5));  // accent2
}

TEST_F(DrawingCorpus, VmlFillColours) {
    // The keys are attribute texts exactly as they occur in the corpus. nullopt means the parser
    // must return no colour for that text, which is checked just like a real colour.
    const std::map<std::string, std::optional<doc::Rgb>> known{
        {"#999", doc::Rgb{0x99, 0x99, 0x99}},
        {"white [3212]", doc::Rgb{255, 255, 255}},
        {"#44546a [3215]", doc::Rgb{0x44, 0x54, 0x6A}},
        {"shadow add(102)", std::nullopt},
    };
    std::map<std::string, size_t> seen;
    each_corpus_part([&](const std::string& file, const std::string& part, const XmlElement& root) {
        each_element(root, [&](const XmlElement& e) {
            for (const char* attr : {"fillcolor", "color", "color2"}) {
                // The attribute names also occur on elements that are not VML, so only names with
                // the v: prefix are considered.
                if (!(e.name.view().starts_with("v:"))) continue;
                const auto v = xml_attr(e, attr);
                if (!v) continue;
                const auto c = parse_vml_color(*v);
                const auto it = known.find(std::string(*v));
                // By now the value has been through the parser, so each VML colour in the corpus
                // is at least parsed, even though only the known texts have a result to compare.
                if (it == known.end()) continue;
                ++seen[it->first];
                EXPECT_EQ(c, it->second) << file << " " << part << " " << *v;
            }
        });
    });
    // Indexing the map creates a zero for a text that was never met, so a known text that has left
    // the corpus fails here by name.
    for (const auto& [text, _] : known) EXPECT_GT(seen[text], 0u) << text;
}

}  // namespace
}  // namespace tressel::docx

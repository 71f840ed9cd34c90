/*
 * Checks that a diagram's spec can be read back from its SmartArt XML, and that an altered or
 * foreign part is refused with a definite reason. The usual path is to build a spec, sanitise it,
 * write it with the document's own writers, perhaps edit the text, parse it and compare the
 * recovered spec with the first one. Sanitising has to come before writing, because recovery
 * yields the sanitised form and a raw spec could compare unequal. The id tests cover the lookup of
 * layouts and colours, and the last tests set recovery from the data part beside the strict
 * reader, which is given the whole package.
 */
#include "docx/smart_art/recovery.h"

#include <random>
#include <string>

#include <gtest/gtest.h>

#include "docx/smart_art/catalogue.h"
#include "docx/smart_art/data_model.h"
#include "docx/smart_art/definition_ids.h"
#include "docx/smart_art/parts.h"
#include "docx/smart_art/reader.h"
#include "docx/smart_art/sanitize.h"
#include "docx/text_filters.h"
#include "support/smartart_package.h"

namespace tressel::docx {
namespace {

using Check = SmartArtRecoveryCheck;
using L = doc::SmartArtLayout;
using C = doc::SmartArtColors;

// A parse failure is recorded with EXPECT, not ASSERT, so the test carries on with an empty
// element and later expectations may fail as well. The first failure reported, with up to 200
// characters of the input, is the one to look at.
XmlElement parsed(std::string_view text) {
    auto e = read_xml_limited(text);
    EXPECT_TRUE(e.has_value()) << text.substr(0, 200);
    return e ? std::move(*e) : XmlElement{};
}

// Each pair is a text and its nesting level, where 0 is the top level. The list is in reading
// order, so {"A", 0}, {"B", 1} makes B a child of A. Every item gets an empty format.
doc::SmartArtSpec items_of(std::initializer_list<std::pair<std::string, int>> items, L layout = L::BasicList) {
    doc::SmartArtSpec s;
    s.layout = layout;
    for (const auto& [text, level] : items) s.items.push_back({text, static_cast<uint8_t>(level), {}});
    return s;
}

TEST(SmartArtDefinitionIds, Layouts) {
    const std::string base = smartart_definitions_base();
    const std::string digits(64, 'a');
    // Two id forms are accepted. Built-in ids must match exactly, so "Default" is refused where
    // "default" is found. Ids under the definitions base need the kind, a name and exactly 64 hex
    // digits of either case: 63, 65 or a final "g" fail. The name in that form is matched more
    // loosely, so "Basic List" finds basicList. The entry that starts with "http" swaps out the
    // first five characters of the base, which shows that the base itself is compared too.
    const std::pair<std::string, std::optional<L>> cases[] = {
        {"urn:microsoft.com/office/officeart/2005/8/layout/default", L::BasicList},
        {"urn:microsoft.com/office/officeart/2005/8/layout/hierarchy1", L::Hierarchy},
        {smartart_builtin_layout_id(L::Pyramid), L::Pyramid},
        {smartart_builtin_layout_id(L::PyramidList), L::PyramidList},
        {"urn:microsoft.com/office/officeart/2005/8/layout/pyramid1", L::Pyramid},
        {"urn:microsoft.com/office/officeart/2005/8/layout/Default", std::nullopt},
        {base + "layout/basicList/" + std::string(64, 'f'), L::BasicList},
        {base + "layout/Basic List/" + std::string(64, 'F'), L::BasicList},
        {base + "layout/stepUpProcess/0123456789abcdef0123456789ABCDEF0123456789abcdef0123456789abcdef", L::StepUpProcess},
        {base + "layout/basicList/" + std::string(63, 'a'), std::nullopt},
        {base + "layout/basicList/" + std::string(65, 'a'), std::nullopt},
        {base + "layout/basicList/" + std::string(63, 'a') + "g", std::nullopt},
        {base + "colors/basicList/" + digits, std::nullopt},
        {base + "layout/nothing/" + digits, std::nullopt},
        {base + "layout/basicList" + digits, std::nullopt},
        {"http" + base.substr(5) + "layout/basicList/" + digits, std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [id, want] : cases) EXPECT_EQ(smartart_layout_from_id(id), want) << id;
}

TEST(SmartArtDefinitionIds, ColorsAndUris) {
    const std::string base = smartart_definitions_base();
    const std::string digits(64, '0');
    EXPECT_EQ(smartart_colors_from_id("urn:microsoft.com/office/officeart/2005/8/colors/accent3_2"), C::Accent3);
    EXPECT_EQ(smartart_colors_from_id("urn:microsoft.com/office/officeart/2005/8/colors/colorful1"), C::Colorful);
    // The suffix is part of the built-in id: accent3_2 maps to Accent3, while accent3_1 gives no
    // scheme at all instead of falling back to the same accent.
    EXPECT_EQ(smartart_colors_from_id("urn:microsoft.com/office/officeart/2005/8/colors/accent3_1"), std::nullopt);
    EXPECT_EQ(smartart_colors_from_id(base + "colors/accent3/" + digits), C::Accent3);
    EXPECT_EQ(smartart_colors_from_id(base + "colors/Accent 6/" + digits), C::Accent6);
    EXPECT_EQ(smartart_colors_from_id(base + "colors/purple/" + digits), std::nullopt);
    EXPECT_EQ(smartart_colors_from_id(base + "layout/accent3/" + digits), std::nullopt);
    // Every scheme's own id and its content-derived id come back.
    for (const SmartArtColorsRow& row : smartart_colors_catalogue()) {
        EXPECT_EQ(smartart_colors_from_id(smartart_colors_definition_id(row.colors).first), row.colors);
        EXPECT_EQ(smartart_colors_from_id(smartart_definition_uri("colors", row.scheme_id, "x")), row.colors);
    }
    // Walking the whole catalogue means that a newly added row is checked without editing this
    // test. A row whose two ids do not both lead back to its own layout fails here.
    for (const SmartArtLayoutRow& row : smartart_layout_catalogue()) {
        EXPECT_EQ(smartart_layout_from_id(smartart_builtin_layout_id(row.layout)), row.layout);
        EXPECT_EQ(smartart_layout_from_id(smartart_definition_uri("layout", row.catalogue_id, "x")), row.layout);
    }
    // The parser only splits the URI and hands back the name as written. An empty name is
    // therefore a result, distinct from nullopt, and "x" is returned although no such scheme
    // exists; rejecting unknown names is left to the catalogue lookups above. A name that contains
    // a slash is no match.
    EXPECT_EQ(parse_definitions_uri(base + "layout//" + digits, "layout"), "");
    EXPECT_EQ(parse_definitions_uri(base + "layout/a/b/" + digits, "layout"), std::nullopt);
    EXPECT_EQ(parse_definitions_uri(base + "style/flat/" + digits, "style"), std::nullopt);  // kinds have six letters
    EXPECT_EQ(parse_definitions_uri(base + "colors/x/" + digits, "colors"), "x");
}

TEST(SmartArtRecovery, TreeComparison) {
    // The left tree has line breaks and spaces between its elements and lists p before q. Neither
    // counts as a difference, but an added attribute, another value or text, an extra child or
    // swapped children do.
    const XmlElement a = parsed("<x:a xmlns:x=\"urn:x\" p=\"1\" q=\"2\">\n  <x:b>t</x:b>  <x:c/></x:a>");
    EXPECT_TRUE(xml_equal_skip_blank_text(a, parsed("<x:a xmlns:x=\"urn:x\" q=\"2\" p=\"1\"><x:b>t</x:b><x:c/></x:a>")));
    EXPECT_FALSE(xml_equal_skip_blank_text(a, parsed("<x:a xmlns:x=\"urn:x\" q=\"2\" p=\"1\" r=\"3\"><x:b>t</x:b><x:c/></x:a>")));
    EXPECT_FALSE(xml_equal_skip_blank_text(a, parsed("<x:a xmlns:x=\"urn:x\" q=\"2\" p=\"1\"><x:b>u</x:b><x:c/></x:a>")));
    EXPECT_FALSE(xml_equal_skip_blank_text(a, parsed("<x:a xmlns:x=\"urn:x\" q=\"2\" p=\"1\"><x:b>t</x:b><x:c/><x:c/></x:a>")));
    EXPECT_FALSE(xml_equal_skip_blank_text(a, parsed("<x:a xmlns:x=\"urn:x\" q=\"2\" p=\"9\"><x:b>t</x:b><x:c/></x:a>")));
    EXPECT_FALSE(xml_equal_skip_blank_text(parsed("<a><b/><c/></a>"), parsed("<a><c/><b/></a>")));
    // A prefixed attribute of the part read also finds the plain one.
    EXPECT_TRUE(xml_equal_skip_blank_text(parsed("<a xmlns:r=\"urn:r\" r:id=\"1\"/>"), parsed("<a id=\"1\"/>")));
    // The same pair is unequal for the other comparison, so the two functions cannot be exchanged
    // where attribute prefixes matter.
    EXPECT_FALSE(xml_trees_equal(parsed("<a xmlns:r=\"urn:r\" r:id=\"1\"/>"), parsed("<a id=\"1\"/>"), false));
}

// The bare data model of a spec with plain items comes back in the first
// comparison; with `type="node"` on a point it does not.
TEST(SmartArtRecovery, FirstComparison) {
    const doc::SmartArtSpec spec = sanitize_smartart_spec(items_of({{"A", 0}, {"B", 1}, {"C", 2}, {"D", 0}}, L::Hierarchy));
    const std::string part = write_smartart_data_model(spec, "rId4", {}, std::nullopt);
    const auto back = recover_smartart_spec_checked(parsed(part), 400, 300);
    ASSERT_TRUE(back.has_value()) << static_cast<int>(back.error());
    EXPECT_EQ(*back, spec);
    std::string typed = part;
    // Model ids are numbered by the writer, and 5 belongs to a point here. If that numbering
    // changes, find returns npos and replace throws, so the test cannot pass on unedited text.
    const std::string point = "<dgm:pt modelId=\"" + smartart_model_id(5) + "\"";
    typed.replace(typed.find(point), point.size(), point + " type=\"node\"");
    // A point with a type is not taken up as an item, so the connection that leads to it now names
    // a destination that recovery does not know.
    EXPECT_EQ(recover_smartart_spec_checked(parsed(typed), 400, 300).error(), Check::UnknownDestination);
}

TEST(SmartArtRecovery, CaseTable) {
    const doc::SmartArtSpec spec = sanitize_smartart_spec(items_of({{"A", 0}, {"B", 1}, {"C", 0}}));
    const std::string part = write_smartart_data_model(spec, "rId4", {}, std::nullopt);
    const auto id = [](uint64_t n) { return smartart_model_id(n); };
    // Each case replaces the first occurrence of from in the written part with to. An empty from
    // leaves the part as it is, and an empty refused means that the original spec must come back.
    struct Case {
        const char* name;
        std::string from, to;
        std::optional<Check> refused;
    };
    // Connections are read in document order, and a source must have been placed by an earlier
    // one. The "moved" connection hangs 9 under 5 before 5 has a place, hence SourceNotPlaced.
    // Pointing the connection for 9 at 1 instead leaves 9 without any place, hence PointNotPlaced.
    // The Differs cases still give a readable spec, but writing that spec again does not reproduce
    // the part, which is how content the spec cannot hold gets noticed.
    const Case cases[] = {
        {"as written", "", "", std::nullopt},
        {"connection placed before its parent",
         "<dgm:cxn modelId=\"" + id(2) + "\"", "<dgm:cxn modelId=\"moved\" srcId=\"" + id(5) + "\" destId=\"" + id(9) +
             "\" srcOrd=\"0\" destOrd=\"0\"/><dgm:cxn modelId=\"" + id(2) + "\"",
         Check::SourceNotPlaced},
        {"unknown layout", "loTypeId=\"urn:microsoft.com/office/officeart/2005/8/layout/default\"",
         "loTypeId=\"urn:microsoft.com/office/officeart/2005/8/layout/default#1\"", Check::UnknownLayout},
        {"unknown colours", "csTypeId=\"", "csTypeId=\"x", Check::UnknownColors},
        {"no drawing relationship", " relId=\"rId4\"", "", Check::NoDrawingRelationship},
        {"no point list", "dgm:ptLst>", "dgm:ptLstX>", Check::NoPointList},
        {"no connection list", "dgm:cxnLst>", "dgm:cxnLstX>", Check::NoConnectionList},
        {"point without text", "<dgm:t><a:bodyPr/><a:lstStyle/><a:p><a:r>", "<dgm:x><a:bodyPr/><a:lstStyle/><a:p><a:r>",
         Check::NoText},
        {"point no connection places", "destId=\"" + id(9) + "\"", "destId=\"" + id(1) + "\"", Check::PointNotPlaced},
        {"source without id", "srcId=\"" + id(1) + "\"", "", Check::NoSource},
        {"an extra attribute", "<dgm:bg/>", "<dgm:bg a=\"1\"/>", Check::Differs},
        {"white space between elements", "<dgm:bg/>", "\n  <dgm:bg/>\n", std::nullopt},
        {"a text the writer would clean", "<a:t>C</a:t>", "<a:t> C</a:t>", Check::Differs},
        {"second paragraph", "<a:t>C</a:t></a:r></a:p>", "<a:t>C</a:t></a:r></a:p><a:p/>", Check::Differs},
    };
    for (const Case& c : cases) {
        std::string text = part;
        if (!c.from.empty()) {
            const size_t at = text.find(c.from);
            // Without this check, a pattern that no longer occurs in the writer's output would
            // leave the part unedited, and an accepting case would pass without testing anything.
            ASSERT_NE(at, std::string::npos) << c.name;
            text.replace(at, c.from.size(), c.to);
            // Only the two list names have this form. The first match was the opening tag, so the
            // closing tag is renamed as well to keep the XML well formed; the offset of 2 skips
            // "</".
            if (c.from.ends_with('>') && c.from.starts_with("dgm:")) {
                const size_t again = text.find("</" + c.from);
                if (again != std::string::npos) text.replace(again + 2, c.from.size(), c.to);
            }
        }
        const auto back = recover_smartart_spec_checked(parsed(text), 400, 300);
        if (c.refused) {
            ASSERT_FALSE(back.has_value()) << c.name;
            EXPECT_EQ(static_cast<int>(back.error()), static_cast<int>(*c.refused)) << c.name;
        } else {
            ASSERT_TRUE(back.has_value()) << c.name << " " << static_cast<int>(back.error());
            EXPECT_EQ(*back, spec) << c.name;
        }
    }
    // More than 100 untyped points.
    std::string many = part;
    std::string points;
    // Three items plus 98 added points make 101, one over the limit. The added points have neither
    // text nor connections, yet the count is what gets reported.
    for (int i = 0; i < 98; ++i) points += "<dgm:pt modelId=\"p" + std::to_string(i) + "\"/>";
    // 12 is the length of "</dgm:ptLst>", so the new points go in just before the end of the list.
    many.replace(many.find("</dgm:ptLst>"), 12, points + "</dgm:ptLst>");
    EXPECT_EQ(recover_smartart_spec_checked(parsed(many), 400, 300).error(), Check::TooManyPoints);
}

// Does every shape show only its own item's text, and every item a shape?
bool shows_items_alone(const doc::SmartArtSpec& spec, float w, float h) {
    std::vector<bool> shown(spec.items.size(), false);
    for (const SmartArtShape& s : layout_smartart_nodes(spec, w, h)) {
        if (s.lines.empty() || s.transition) continue;
        if (!s.item || *s.item >= spec.items.size()) return false;
        if (s.lines.size() != 1 || s.lines[0].text != spec.items[*s.item].text) return false;
        shown[*s.item] = true;
    }
    return std::ranges::all_of(shown, [](bool b) { return b; });
}

// Random diagrams written by our writers: recovery gives the sanitised spec
// back (an outline colour drawn with width 0 is dropped by the writers), the
// strict reader gives it exactly when every shape shows only its own item.
TEST(SmartArtRecovery, RoundTripOfRandomDiagrams) {
    // The fixed seed and plain remainders, with no standard distribution, give the same diagrams
    // with every standard library. Adding or reordering a draw changes all the diagrams after it.
    std::mt19937 rng(404);
    const char* texts[] = {"a < b", "R&D \"q\"", "\xE4\xB8\x80\xE4\xBA\x8C", "line\nbreak", "", "x", "  pad  ", "tab\there"};
    const std::pair<float, float> frames[] = {{1500.3f, 333.3f}, {400, 300}, {200, 150}};
    size_t strict = 0, total = 0;
    for (int round = 0; round < 3; ++round)
        for (const SmartArtLayoutRow& row : smartart_layout_catalogue()) {
            doc::SmartArtSpec spec;
            spec.layout = row.layout;
            spec.colors = static_cast<C>(rng() % 7);
            // The first round draws 0 to 100 items, up to the limit on points, and the later
            // rounds 0 to 8. The last round takes the level modulo 1, which is 0, so its diagrams
            // are flat, while the others nest down to level 2.
            const size_t n = round == 0 ? rng() % 101 : rng() % 9;
            for (size_t i = 0; i < n; ++i) {
                doc::SmartArtItem item{texts[rng() % std::size(texts)], static_cast<uint8_t>(rng() % (round == 2 ? 1 : 3)), {}};
                doc::SmartArtNodeFormat& f = item.format;
                if (rng() % 3 == 0) f.fill = doc::Rgb{1, 2, 3};
                if (rng() % 3 == 0) f.line = doc::Rgb{4, 5, 6};
                if (rng() % 3 == 0) f.line_width = rng() % 2 ? 0 : rng() % 20000;
                if (rng() % 4 == 0) f.size = rng() % 50000;
                if (rng() % 5 == 0) f.font = "Noto <Sans>";
                if (rng() % 5 == 0) f.bold = rng() % 2;
                if (rng() % 5 == 0) f.italic = rng() % 2;
                if (rng() % 5 == 0) f.underline = rng() % 2;
                if (rng() % 5 == 0) f.strike = rng() % 2;
                if (rng() % 5 == 0) f.text_color = doc::Rgb{200, 0, 9};
                if (rng() % 5 == 0) f.align = rng() % 2 ? "r" : "bad";
                if (rng() % 5 == 0) f.before = rng() % 200000;
                if (rng() % 5 == 0) f.after = rng() % 200;
                // The cast comes before the subtraction because the generator is unsigned: a draw
                // of 5 must become -14995 and not wrap around to a huge number. The range is
                // -15000 to 14999.
                if (rng() % 5 == 0) f.spacing = static_cast<int32_t>(rng() % 30000) - 15000;
                spec.items.push_back(std::move(item));
            }
            // Raw draws such as the alignment "bad" or the padded text pass through here first, so
            // everything below compares against sanitised values.
            spec = sanitize_smartart_spec(std::move(spec));
            const auto [w, h] = frames[rng() % std::size(frames)];
            const testing::SmartArtPartSet set = testing::write_smartart_part_set(spec, w, h, "rIdDr1");
            doc::SmartArtSpec want = spec;
            for (doc::SmartArtItem& item : want.items)
                if (item.format.line_width == 0u) item.format.line.reset();

            // Recovery sees only the data part and the frame size, and it has to succeed for every
            // layout and every draw, whatever the strict reader makes of the same diagram.
            const auto recovered = recover_smartart_spec_checked(parsed(set.data), w, h);
            ASSERT_TRUE(recovered.has_value()) << row.catalogue_id << " " << static_cast<int>(recovered.error());
            EXPECT_EQ(*recovered, want) << row.catalogue_id;

            const testing::SmartArtPackage p = testing::smartart_package(set);
            const auto read = read_smartart_checked(p.parts, p.types, testing::smartart_graphic(1), p.rels,
                                                    "word/diagrams/drawing1.xml");
            const bool alone = !want.items.empty() && shows_items_alone(want, w, h);
            // Checked in both directions: the strict reader must accept whenever the prediction
            // holds and refuse whenever it does not. On a mismatch the message shows -1 for an
            // accepted diagram, otherwise the refusal code.
            EXPECT_EQ(read.has_value(), alone)
                << row.catalogue_id << " items " << want.items.size() << " " << (read ? -1 : static_cast<int>(read.error()));
            if (read) EXPECT_EQ(*read, want) << row.catalogue_id;
            strict += read.has_value();
            ++total;
        }
    // Keeps the comparison above meaningful. If nearly all diagrams were refused and predicted so,
    // the loop would pass while hardly testing what the strict reader returns.
    EXPECT_GT(strict, total / 4);
}

// A level-1 item drawn as "• text" in its parent's shape never passes the
// strict reader; recovery gives the diagram back.
TEST(SmartArtRecovery, ChildLinesComeBackThroughRecovery) {
    const doc::SmartArtSpec spec = sanitize_smartart_spec(items_of({{"Root", 0}, {"Child", 1}, {"Other", 0}}));
    const std::vector<SmartArtShape> shapes = layout_smartart_nodes(spec, 400, 300);
    // States the precondition of the test: one shape holds two lines, the second being a bullet
    // followed by "Child" and marked as a child line. Should the layout stop drawing it this way,
    // the test stops here instead of checking some other situation.
    ASSERT_TRUE(std::ranges::any_of(shapes, [](const SmartArtShape& s) {
        return s.lines.size() == 2 && s.lines[1].text == "\xE2\x80\xA2 Child" && s.lines[1].child;
    }));
    const testing::SmartArtPartSet set = testing::write_smartart_part_set(spec, 400, 300, "rIdDr1");
    const testing::SmartArtPackage p = testing::smartart_package(set);
    const auto read =
        read_smartart_checked(p.parts, p.types, testing::smartart_graphic(1), p.rels, "word/diagrams/drawing1.xml");
    ASSERT_FALSE(read.has_value());
    EXPECT_EQ(read.error(), SmartArtReadCheck::ShapeTextDiffers);
    EXPECT_EQ(recover_smartart_spec(parsed(set.data), 400, 300), spec);
    // Another frame lays the shapes out otherwise: the data part then differs.
    EXPECT_EQ(recover_smartart_spec_checked(parsed(set.data), 300, 500).error(), Check::Differs);
}

}  // namespace
}  // namespace tressel::docx

// Graphic frames as HWP charts: kept chart parts carried with their
// related parts, spec charts matched against their kept twins or written
// fresh, the refusals of other graphics, and the chart object's placement.

#include <gtest/gtest.h>

#include <functional>

#include "docx/write/chart_part.h"
#include "parser/hwp5.h"
#include "serializer/hwpx/package.h"
#include "support/conversion_fixture.h"
#include "worker/word_to_hwp/graphic_frames.h"
#include "worker/word_to_hwp/native_parts.h"

namespace mirn::word_to_hwp {
namespace {

using testing::Conversion;
using testing::gap;

// Copies the text into a new shared buffer on each call, so equal texts give equal bytes behind
// different pointers. A check that compares pointers must therefore take the pointer from the side
// data itself.
doc::SideBytes bytes_of(std::string_view text) {
    return std::make_shared<const std::vector<uint8_t>>(text.begin(), text.end());
}
// A null buffer reads as empty text. A lookup with operator[] on a missing part name thus yields
// "" instead of a null dereference.
std::string text_of(const doc::SideBytes& b) { return b ? std::string(b->begin(), b->end()) : std::string(); }

// The default 4.3 is also searched for as text in the kept chart XML by the twin test, which turns
// it into 4.4. Another default would leave that replacement with nothing to change.
doc::ChartSpec chart_spec(double first = 4.3) {
    doc::ChartSpec spec;
    spec.kind = doc::ChartKind::Column;
    spec.categories = {"Category 1", "Category 2"};
    spec.series = {doc::ChartSeries{"Series 1", {first, 2.5}}, doc::ChartSeries{"Series 2", {1.0, 3.0}}};
    return spec;
}

// Sets a spec but no source, which sends the conversion down the path for spec charts. The size is
// in points: a width of 300 comes out as 30,000 units in the converted object.
doc::Graphic spec_graphic(doc::ChartSpec spec) {
    doc::Graphic g;
    g.kind = doc::GraphicKind::Chart;
    g.chart = std::move(spec);
    g.w = 300;
    g.h = 200;
    return g;
}

// The frame carries its own copy of the graphic's size. The alternative text "Sales" is what the
// tests later look for as the chart object's description.
doc::obj::Graphic frame_of(doc::Graphic g) {
    doc::obj::Graphic frame;
    frame.w = g.w;
    frame.h = g.h;
    frame.alt = "Sales";
    frame.graphic = doc::Shared<doc::Graphic>(std::move(g));
    return frame;
}

// The kept parts a document written by this system holds for a spec chart:
// what the one-frame document read back keeps.
std::map<std::string, doc::SideBytes> kept_twin(const doc::ChartSpec& spec) {
    // Gets the parts by running the product's own rebinding on a single frame, so the kept XML and
    // its manifest agree with each other without a hand-written fixture.
    auto rebound = rebind_native_graphic(spec_graphic(spec), 300, 200);
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot be used
    // in a function that returns one. On failure the caller gets an empty map, from which
    // chart_part_name gives an empty name.
    EXPECT_TRUE(rebound.has_value());
    return rebound ? rebound->side_data : std::map<std::string, doc::SideBytes>{};
}

// Finds the chart by its content type in the manifest and not by a fixed path, so the tests do not
// depend on how the rebinding names its parts. The first match wins; an unreadable manifest or one
// without a chart gives an empty name.
std::string chart_part_name(const std::map<std::string, doc::SideBytes>& kept) {
    auto manifest = read_native_part_manifest(kept);
    if (!manifest) return {};
    for (const auto& [name, entry] : *manifest)
        if (entry.content_type == kChartContentType) return name;
    return {};
}

// The search goes on behind the inserted text, so a replacement that contains the searched text is
// not replaced again. The searched text must not be empty: an empty string is found at every
// position and the loop would not end.
std::string replace_all(std::string s, std::string_view from, std::string_view to) {
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) s.replace(at, from.size(), to);
    return s;
}

// Returns "" for success, which lets one comparison cover both outcomes. The converted object is
// dropped, but the context's document, handled names and report keep what the call added, so
// repeated calls on one Conversion build on each other.
std::string converted_failure(Conversion& c, const doc::obj::Graphic& frame, std::string_view id = "s0/b0/o0") {
    auto got = convert_chart_frame_to_hwp(c.ctx(), frame, id);
    return got ? "" : got.error();
}

// Checks the helpers themselves: the twin and kept-chart tests below start from this map, and an
// empty part name here would make their results meaningless.
TEST(GraphicFrames, RebindKeepsTheWrittenChart) {
    const auto kept = kept_twin(chart_spec());
    const std::string chart = chart_part_name(kept);
    ASSERT_FALSE(chart.empty());
    EXPECT_NE(text_of(kept.at(chart)).find("chartSpace"), std::string::npos);
}

TEST(GraphicFrames, OtherGraphicsAreRefused) {
    for (const doc::GraphicKind kind : {doc::GraphicKind::Diagram, doc::GraphicKind::Ink, doc::GraphicKind::Model3d}) {
        Conversion c;
        // The graphic keeps a valid chart spec while its kind is changed, so the refusal must come
        // from the kind and not from missing data.
        doc::Graphic g = spec_graphic(chart_spec());
        g.kind = kind;
        // The returned failure is the code as wrapped by gap(), while the report item on the next
        // line holds the bare code.
        EXPECT_EQ(converted_failure(c, frame_of(g)), gap("GRAPHIC_DECOMPOSITION_MAPPING"));
        EXPECT_EQ(c.last_item(), (worker::ReportItem{"s0/b0/o0", "graphic", "blocked", "GRAPHIC_DECOMPOSITION_MAPPING"}));
    }
    Conversion c;
    // A default graphic has neither spec nor source. It is still handled as a chart: the failure
    // speaks of chart data and the item's kind is "chart", not "graphic".
    doc::Graphic empty;
    EXPECT_EQ(converted_failure(c, frame_of(empty)), gap("MISSING_NATIVE_CHART_DATA"));
    EXPECT_EQ(c.last_item().kind, "chart");
}

// With no side data in the document there is no twin to find, so each of the two frames gets a
// freshly written part, even though their specs are equal.
TEST(GraphicFrames, SpecChartsWithoutKeptParts) {
    Conversion c;
    const doc::obj::Graphic frame = frame_of(spec_graphic(chart_spec()));
    auto first = convert_chart_frame_to_hwp(c.ctx(), frame, "s0/b0/o0");
    ASSERT_TRUE(first.has_value()) << first.error();
    auto second = convert_chart_frame_to_hwp(c.ctx(), frame, "s0/b1/o0");
    ASSERT_TRUE(second.has_value()) << second.error();
    const auto& contents = c.ctx().document.bin_data_contents;
    ASSERT_EQ(contents.size(), 2u);
    // Chart items are numbered from 60,001 upwards in the order of conversion, and the object
    // refers to its item by this number.
    EXPECT_EQ(contents[0].bin_data_id, 60'001);
    EXPECT_EQ(contents[1].bin_data_id, 60'002);
    EXPECT_EQ(contents[0].extension, "ooxml_chart");
    const std::string written = tressel::docx::write_chart_part(chart_spec());
    EXPECT_EQ(text_of(contents[0].bin_data_shared_bytes()), written);
    // The written chart names no external data and so needs no related part, which agrees with the
    // zero extra entries checked further down.
    EXPECT_EQ(written.find("externalData"), std::string::npos);
    const auto* chart = second->get_if<model::OleShape>();
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->bin_data_id, 60'002u);
    EXPECT_EQ(chart->common.description, "Sales");
    // 300 points at 100 units per point.
    EXPECT_EQ(chart->common.width, 30'000u);
    EXPECT_EQ(c.ctx().document.extra_entries.size(), 0u);
    EXPECT_EQ(c.report.output.charts, 2u);
    EXPECT_EQ(c.last_item(), (worker::ReportItem{"s0/b1/o0", "chart", "native", "NATIVE_OBJECT"}));

    // A spec the normaliser would change is refused, not repaired.
    Conversion d;
    doc::ChartSpec bounds = chart_spec();
    // Equal ends of 5 and 5 leave the value axis without any span.
    bounds.options.value_min = 5;
    bounds.options.value_max = 5;
    EXPECT_EQ(converted_failure(d, frame_of(spec_graphic(bounds))), gap("INVALID_CHART_DATA"));
}

// Follows one kept part through three situations: matched under renamed prefixes, already taken by
// an earlier frame, and changed so that it no longer equals the spec.
TEST(GraphicFrames, SpecChartFindsItsKeptTwin) {
    Conversion c;
    c.word.side_data = kept_twin(chart_spec());
    const std::string chart = chart_part_name(c.word.side_data);
    // The same chart under other prefixes still matches.
    const std::string renamed = replace_all(replace_all(text_of(c.word.side_data[chart]), "<c:", "<ch:"), "</c:", "</ch:");
    // The namespace declaration has to be renamed together with the element prefixes; otherwise
    // "ch" would be an undeclared prefix and the part would fail as XML before any matching.
    c.word.side_data[chart] = bytes_of(replace_all(renamed, "xmlns:c=", "xmlns:ch="));
    const doc::obj::Graphic frame = frame_of(spec_graphic(chart_spec()));
    ASSERT_EQ(converted_failure(c, frame), "");
    // The stored bytes carry the renamed prefixes, which the chart writer would not produce. This
    // shows that the kept part itself was carried and not an equal chart written anew.
    EXPECT_EQ(text_of(c.ctx().document.bin_data_contents[0].bin_data_shared_bytes()), text_of(c.word.side_data[chart]));
    EXPECT_TRUE(c.ctx().handled_names.contains(chart));
    // The manifest counts as handled along with the chart part it describes.
    EXPECT_TRUE(c.ctx().handled_names.contains("tressel:embedded.parts"));
    // The second frame with the same spec finds the twin taken: fresh part.
    ASSERT_EQ(converted_failure(c, frame, "s0/b1/o0"), "");
    EXPECT_EQ(text_of(c.ctx().document.bin_data_contents[1].bin_data_shared_bytes()),
              tressel::docx::write_chart_part(chart_spec()));

    // A kept part edited by hand is no twin.
    Conversion e;
    e.word.side_data = kept_twin(chart_spec());
    const std::string name = chart_part_name(e.word.side_data);
    // The kept XML now says 4.4 while the frame's spec still says 4.3, so the two describe
    // different charts.
    e.word.side_data[name] = bytes_of(replace_all(text_of(e.word.side_data[name]), "4.3", "4.4"));
    ASSERT_EQ(converted_failure(e, frame), "");
    // The conversion succeeds with a fresh chart, and the edited part stays out of the handled
    // names because nothing carried it.
    EXPECT_FALSE(e.ctx().handled_names.contains(name));
}

// A document keeping one chart part named by kept frames.
struct KeptChart {
    Conversion c;
    std::string part;
    doc::Embedded source;
    KeptChart() {
        // The twin of the spec serves merely as a source of valid chart bytes and a manifest here;
        // the frame built below has no spec.
        c.word.side_data = kept_twin(chart_spec());
        part = chart_part_name(c.word.side_data);
        // This is the reference a frame holds, not the chart: the element names a relationship id,
        // the relationship names a part, and the part's bytes lie in the side data.
        source.xml = "<c:chart xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" "
                     "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" r:id=\"rId5\"/>";
        // The id must equal the r:id in the XML above. The last field marks the target as
        // internal.
        source.refs = {{"rId5", std::string(kChartRelationshipType), part, false}};
    }
    // Builds the graphic from the current state of `source`, so a test that changes the source has
    // to do so before it calls this.
    doc::obj::Graphic frame() const {
        doc::Graphic g;
        g.kind = doc::GraphicKind::Chart;
        g.source = doc::Shared<doc::Embedded>(source);
        g.w = 300;
        g.h = 200;
        return frame_of(std::move(g));
    }
};

// Unlike spec charts, of which the second gets a part of its own, frames that name the same kept
// part share one item.
TEST(GraphicFrames, KeptChartTravelsOnceForEveryFrame) {
    KeptChart k;
    ASSERT_EQ(converted_failure(k.c, k.frame()), "");
    // Remembered so that the second conversion can be shown to add no related parts again.
    const size_t entries = k.c.ctx().document.extra_entries.size();
    EXPECT_GT(entries, 0u);
    for (const auto& e : k.c.ctx().document.extra_entries) EXPECT_TRUE(e.name.starts_with("Chart/")) << e.name;
    ASSERT_EQ(converted_failure(k.c, k.frame(), "s0/b1/o0"), "");
    const auto& contents = k.c.ctx().document.bin_data_contents;
    ASSERT_EQ(contents.size(), 1u);
    // Compares pointers, not contents: the item shares the buffer of the side data, so a large
    // chart is not copied.
    EXPECT_EQ(contents[0].bin_data_shared_bytes().get(), k.c.word.side_data[k.part].get());
    EXPECT_EQ(k.c.ctx().document.extra_entries.size(), entries);
    // The report counts chart objects, not stored items: two frames over one item make 2.
    EXPECT_EQ(k.c.report.output.charts, 2u);
}

// Two chart objects showing one chart item write and reopen as such.
TEST(GraphicFrames, SharedChartItemWritesAndReopens) {
    KeptChart k;
    model::HwpParagraph paragraph = model::HwpParagraph::new_empty();
    paragraph.char_shapes = {model::CharShapeRef{0, 0}};
    for (const char* id : {"s0/b0/o0", "s0/b0/o1"}) {
        auto chart = convert_chart_frame_to_hwp(k.c.ctx(), k.frame(), id);
        ASSERT_TRUE(chart.has_value()) << chart.error();
        paragraph.controls.push_back(model::Control::make<model::ControlKind::Shape>(std::move(*chart)));
        // An object control takes eight character positions in a paragraph's text, so the two
        // charts add 16 to the count.
        paragraph.char_count += 8;
    }
    // The document is moved out of the context, so this must come after the last conversion that
    // uses the context.
    const model::HwpDocument hwp =
        testing::one_paragraph_document(std::move(k.c.ctx().document), std::move(paragraph));
    const auto written = drel::serializer::hwpx::serialize_hwpx(hwp);
    ASSERT_TRUE(written.has_value()) << drel::serializer::fmt_serialize_error(written.error());
    const auto problems = drel::serializer::hwpx::check_hwpx_package(written->bytes, hwp);
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(problems.empty()) << problems.front();
    const auto reopened = drel::parser::parse_document(written->bytes);
    ASSERT_TRUE(reopened.has_value());
    size_t charts = 0;
    for (const auto& c : reopened->sections.at(0).paragraphs.at(0).controls)
        if (const auto* shape = c.shape(); shape && shape->get_if<model::OleShape>()) {
            // Both objects must still name the same item after the round trip, which shows that
            // the writer did not split the shared item in two.
            EXPECT_EQ(shape->get_if<model::OleShape>()->bin_data_id, 60'001u);
            ++charts;
        }
    EXPECT_EQ(charts, 2u);
}

TEST(GraphicFrames, KeptChartRefusals) {
    struct Case {
        const char* name;
        // Runs on a fresh KeptChart before its frame is built, so changes to the relationships,
        // the XML or the side data all reach the conversion.
        std::function<void(KeptChart&)> set;
        // Empty where the conversion must still succeed. Some codes come wrapped by gap() and
        // others bare, and the table keeps that difference.
        std::string failure;
    };
    // The case with a second id inserts its attribute two characters before the end of the XML,
    // just in front of the closing "/>", so the element stays well formed and the extra id is the
    // only change.
    const Case cases[] = {
        {"a second relationship",
         [](auto& k) { k.source.refs.push_back({"rId6", "http://x/image", "word/media/image1.png", false}); },
         gap("CHART_ROOT_RELATIONSHIP_MAPPING")},
        {"external", [](auto& k) { k.source.refs[0].external = true; }, gap("CHART_ROOT_RELATIONSHIP_MAPPING")},
        {"another type", [](auto& k) { k.source.refs[0].kind += "x"; }, gap("CHART_ROOT_RELATIONSHIP_MAPPING")},
        {"the XML names a second id",
         [](auto& k) { k.source.xml.insert(k.source.xml.size() - 2, " r:embed=\"rId6\""); },
         gap("CHART_ROOT_RELATIONSHIP_MAPPING")},
        {"the chart id twice",
         [](auto& k) {
             // Using the same id again is accepted; what is refused is an id other than that of
             // the single chart relationship.
             k.source.xml = "<c:chart xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" "
                            "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
                            "r:id=\"rId5\"><c:x r:id=\"rId5\"/></c:chart>";
         },
         ""},
        {"a part the manifest lacks", [](auto& k) { k.source.refs[0].target = "word/charts/chart9.xml"; },
         "MISSING_CHART_PART_MANIFEST"},
        {"bytes missing", [](auto& k) { k.c.word.side_data.erase(k.part); }, "MISSING_CHART_XML"},
        {"no chart inside", [](auto& k) { k.c.word.side_data[k.part] = bytes_of("<x/>"); },
         gap("INVALID_CHART_XML")},
        {"rotated frame", [](auto&) {}, gap("CHART_TRANSFORM_MAPPING")},
    };
    for (const Case& k : cases) {
        KeptChart f;
        k.set(f);
        doc::obj::Graphic frame = f.frame();
        // Rotation belongs to the frame's placement, which a KeptChart does not hold, so this case
        // is picked out by its name and its setter does nothing.
        if (std::string_view(k.name) == "rotated frame") frame.float_.rot = 90;
        EXPECT_EQ(converted_failure(f.c, frame), k.failure) << k.name;
    }
}

// The same rule on the path for spec charts: a rotation or either flip is enough on its own to
// refuse the frame.
TEST(GraphicFrames, TransformedChartFramesAreRefused) {
    for (const auto& set : std::vector<std::function<void(doc::Float&)>>{
             [](doc::Float& f) { f.rot = 90; }, [](doc::Float& f) { f.flip_h = true; },
             [](doc::Float& f) { f.flip_v = true; }}) {
        Conversion c;
        doc::obj::Graphic frame = frame_of(spec_graphic(chart_spec()));
        set(frame.float_);
        EXPECT_EQ(converted_failure(c, frame), gap("CHART_TRANSFORM_MAPPING"));
        EXPECT_EQ(c.last_item(), (worker::ReportItem{"s0/b0/o0", "chart", "blocked", "CHART_TRANSFORM_MAPPING"}));
    }
}

TEST(GraphicFrames, KeptChartSizeLimit) {
    KeptChart k;
    std::string chart = text_of(k.c.word.side_data[k.part]);
    // The padding goes in front of the closing root tag, since blanks there leave the XML well
    // formed. The size is then the only thing that differs between the two runs.
    const size_t close = chart.rfind("</c:chartSpace>");
    ASSERT_NE(close, std::string::npos);
    // The limit is inclusive: 8,000,000 bytes pass, and one byte more is reported as invalid chart
    // XML.
    for (const auto& [size, failure] :
         {std::pair<size_t, std::string>{8'000'000, ""}, {8'000'001, gap("INVALID_CHART_XML")}}) {
        KeptChart f;
        std::string padded = chart;
        // The subtraction is unsigned and relies on the chart being shorter than the wanted size;
        // the check below confirms the sum.
        padded.insert(close, size - chart.size(), ' ');
        ASSERT_EQ(padded.size(), size);
        f.c.word.side_data[f.part] = bytes_of(padded);
        const std::string got = converted_failure(f.c, f.frame());
        EXPECT_EQ(got, failure) << size;
    }
}

}  // namespace
}  // namespace mirn::word_to_hwp

// Charts and diagrams in a read document: a graphic of their kind with the
// items drawn from their parts, the spec that reads back and the markup kept
// where the spec does not stand for the object alone; the parts they name
// kept in the manifest. Frames that name no readable part stay markup.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "docx/embedded_parts.h"
#include "docx/read/reader.h"
#include "docx/write/chart_part.h"
#include "docx/write/docx_writer.h"
#include "docx/write/embed.h"
#include "docx/xml.h"
#include "support/minimal_docx.h"
#include "support/model3d_fixtures.h"
#include "support/smartart_package.h"
#include "word/doc/chart_spec.h"
#include "word/doc/document.h"
#include "word/doc/paragraph.h"

namespace tressel::docx {
namespace {

// The frame size in points. The markup holds EMU, 12,700 to a point, so 360 is written as 4572000
// and must read back as exactly 360.
constexpr float kW = 360, kH = 216;
constexpr std::string_view kChartRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/chart";
constexpr std::string_view kChartType = "application/vnd.openxmlformats-officedocument.drawingml.chart+xml";

// Keeps the report beside the document, because a frame that stays markup shows both in its object
// and in a warning.
struct Read {
    doc::WordDocument doc;
    ReadReport report;
    // Matches the whole warning text, so a new wording in the reader has to be carried into the
    // tests, including those that expect no warning.
    bool warned(std::string_view text) const {
        return std::find(report.warnings.begin(), report.warnings.end(), text) != report.warnings.end();
    }
};

Read read(const testing::MinimalDocx& docx) {
    Read r;
    // A failed read is recorded as a test failure and a default document is returned, so the empty
    // optional is not dereferenced.
    auto d = read_docx_with_report(testing::build_minimal_docx(docx), r.report);
    EXPECT_TRUE(d.has_value());
    if (d) r.doc = std::move(*d);
    return r;
}

// The first block must be a paragraph, since std::get throws for another kind. The reference
// points into the document, so callers keep the document in a variable that outlives it.
const doc::InlineObject& only_object(const doc::WordDocument& d) {
    const auto& p = std::get<doc::Paragraph>(d.body.at(0)->v);
    EXPECT_EQ(p.objects.size(), 1u);
    return p.objects.at(0);
}

// One paragraph with an inline drawing, into which the graphic goes as raw XML. The description is
// not escaped, so it must not hold quotes, ampersands or angle brackets.
std::string frame(std::string_view graphic, std::string_view descr = "") {
    return "<w:p><w:r><w:drawing><wp:inline><wp:extent cx=\"" + std::to_string(static_cast<int>(kW * 12700)) +
           "\" cy=\"" + std::to_string(static_cast<int>(kH * 12700)) + "\"/><wp:docPr id=\"7\" name=\"Chart 7\" descr=\"" +
           std::string(descr) + "\"/><wp:cNvGraphicFramePr/>" + std::string(graphic) +
           "</wp:inline></w:drawing></w:r></w:p>";
}

// The id is looked up among the relationships of the document part, so the default must agree with
// the one chart_document adds.
std::string chart_graphic(std::string_view id = "rIdC1") {
    return "<a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/chart\"><c:chart r:id=\"" +
           std::string(id) + "\"/></a:graphicData></a:graphic>";
}

testing::MinimalDocx chart_document(const std::string& part) {
    testing::MinimalDocx d;
    // Part name, content type and relationship have to agree for the chart to be found. The
    // relationship target is relative to word/, so charts/chart1.xml means word/charts/chart1.xml.
    d.parts.emplace_back("word/charts/chart1.xml", testing::bytes_of(part));
    d.overrides.emplace_back("word/charts/chart1.xml", std::string(kChartType));
    d.relationships.push_back({"rIdC1", std::string(kChartRel), "charts/chart1.xml"});
    d.body = frame(chart_graphic(), "sales");
    return d;
}

doc::ChartSpec sample_chart() {
    doc::ChartSpec s;
    s.categories = {"Q1", "Q2", "Q3"};
    s.series = {{"North", {1.0, 2.0, 3.0}}, {"South", {4.0, 5.5, 6.0}}};
    s.title = "Sales";
    // The sanitized form is returned because the specs read back are compared with it for
    // equality.
    return doc::sanitized_chart_spec(s);
}

// A chart as another program writes it: formulas into its own sheet, no
// workbook; only the tolerant external-data test gives its spec.
std::string foreign_chart() {
    // The caches alone carry the content: one series, North, with 7 for Q1 and 8.5 for Q2.
    return R"(<c:chartSpace xmlns:c="http://schemas.openxmlformats.org/drawingml/2006/chart"><c:chart><c:plotArea>)"
           R"(<c:layout/><c:barChart><c:barDir val="col"/><c:grouping val="clustered"/><c:ser><c:idx val="0"/>)"
           R"(<c:order val="0"/><c:tx><c:strRef><c:f>Data!$B$1</c:f><c:strCache><c:ptCount val="1"/><c:pt idx="0">)"
           R"(<c:v>North</c:v></c:pt></c:strCache></c:strRef></c:tx><c:cat><c:strRef><c:f>Data!$A$2:$A$3</c:f>)"
           R"(<c:strCache><c:ptCount val="2"/><c:pt idx="0"><c:v>Q1</c:v></c:pt><c:pt idx="1"><c:v>Q2</c:v></c:pt>)"
           R"(</c:strCache></c:strRef></c:cat><c:val><c:numRef><c:f>Data!B2:B3</c:f><c:numCache><c:ptCount val="2"/>)"
           R"(<c:pt idx="0"><c:v>7</c:v></c:pt><c:pt idx="1"><c:v>8.5</c:v></c:pt></c:numCache></c:numRef></c:val>)"
           R"(</c:ser><c:axId val="1"/><c:axId val="2"/></c:barChart></c:plotArea></c:chart></c:chartSpace>)";
}

// A part counts as kept if the manifest names it and its bytes are stored under the same name.
// Without a manifest, or with a null one, the answer is false.
bool manifest_lists(const doc::WordDocument& d, std::string_view part) {
    const auto it = d.side_data.find(std::string(kEmbeddedPartsKey));
    if (it == d.side_data.end() || !it->second) return false;
    const std::string text(it->second->begin(), it->second->end());
    const auto manifest = parse_embedded_parts_manifest(text);
    return manifest.contains(std::string(part)) && d.side_data.contains(std::string(part));
}

TEST(GraphicFrameReading, ChartsKeepTheirMarkupWhereTheSpecDoesNotStandAlone) {
    struct Case {
        const char* name;
        std::string part;
        bool spec, source;
    };
    // The cases pair a spec without markup, a spec with markup, and markup without a spec. The
    // last has a bar and a line group in one plot area; it still reads as a chart graphic and not
    // as an opaque object.
    const std::vector<Case> cases = {
        {"ours", write_chart_part(sample_chart()), true, false},
        {"foreign", foreign_chart(), true, true},
        {"two groups",
         R"(<c:chartSpace xmlns:c="http://schemas.openxmlformats.org/drawingml/2006/chart"><c:chart><c:plotArea>)"
         R"(<c:barChart/><c:lineChart/></c:plotArea></c:chart></c:chartSpace>)",
         false, true},
    };
    for (const Case& c : cases) {
        const Read r = read(chart_document(c.part));
        const auto* g = std::get_if<doc::obj::Graphic>(&only_object(r.doc).v);
        ASSERT_TRUE(g) << c.name;
        EXPECT_EQ(g->graphic->kind, doc::GraphicKind::Chart) << c.name;
        EXPECT_EQ(g->w, kW) << c.name;
        EXPECT_EQ(g->h, kH) << c.name;
        EXPECT_EQ(g->graphic->w, kW) << c.name;
        EXPECT_EQ(g->alt, "sales") << c.name;
        EXPECT_EQ(g->graphic->chart.has_value(), c.spec) << c.name;
        EXPECT_EQ(g->graphic->source.has_value(), c.source) << c.name;
        // Just the chart written from the sample can be compared with it; the foreign chart holds
        // other data.
        if (c.spec && !c.source) EXPECT_EQ(*g->graphic->chart, sample_chart());
        if (c.spec) EXPECT_FALSE(g->graphic->items.empty()) << c.name;
        if (g->graphic->source) {
            // The first star opens the optional and the second the embedded object it holds, which
            // is why the source is tested before.
            const doc::Embedded& e = **g->graphic->source;
            ASSERT_EQ(e.refs.size(), 1u) << c.name;
            // The reference joins the id as the markup writes it with the full part name, so the
            // markup can later be tied to the part again.
            EXPECT_EQ(e.refs[0].id, "rIdC1");
            EXPECT_EQ(e.refs[0].target, "word/charts/chart1.xml");
            // The markup stands on its own.
            auto kept = read_xml_limited(e.xml);
            ASSERT_TRUE(kept) << e.xml;
            EXPECT_EQ(kept->name, "a:graphic");
        }
        // The chart part is kept in every case: a chart this system wrote is
        // found again by its part.
        EXPECT_TRUE(manifest_lists(r.doc, "word/charts/chart1.xml")) << c.name;
        // The warning belongs to frames left opaque; markup kept as the source of a graphic must
        // not raise it.
        EXPECT_FALSE(r.warned("docx: chart kept as markup")) << c.name;
    }
}

TEST(GraphicFrameReading, ChartsWithoutTheirPartStayMarkup) {
    // Two ways to fail. For the empty string the chart part exists, but the markup names an id
    // that has no relationship. For the other the relationship leads to a part whose root is not a
    // chart.
    for (const std::string part : {std::string(), std::string("<c:notAChart/>")}) {
        testing::MinimalDocx d = chart_document(part.empty() ? "<x/>" : part);
        if (part.empty()) d.body = frame(chart_graphic("rIdMissing"));
        const Read r = read(d);
        EXPECT_TRUE(std::holds_alternative<doc::obj::Opaque>(only_object(r.doc).v)) << part;
        EXPECT_TRUE(r.warned("docx: chart kept as markup")) << part;
    }
}

// A one-graphic document written by this system and read back, as the
// conversion to HWP rebinds a chart.
doc::WordDocument rebound(doc::Graphic graphic) {
    doc::WordDocument d = doc::new_word_document();
    doc::Paragraph p = doc::paragraph_from_text("", {});
    doc::obj::Graphic g;
    // Sets the size of the object and of the graphic inside it. This has to come before the move
    // below, after which a change to the parameter would no longer reach the inserted graphic.
    g.w = graphic.w = kW;
    g.h = graphic.h = kH;
    g.graphic = std::move(graphic);
    EXPECT_TRUE(doc::para_insert_object(p, 0, {std::move(g)}, {}));
    d.body = {doc::make_block(std::move(p))};
    auto bytes = write_docx(d);
    EXPECT_TRUE(bytes);
    // On failure the document as built is returned, so callers still get one object to look at,
    // but the test has already failed.
    if (!bytes) return d;
    auto back = read_docx(*bytes);
    EXPECT_TRUE(back);
    return back ? std::move(*back) : d;
}

TEST(GraphicFrameReading, OwnChartsComeBackAsTheirSpecWithTheirParts) {
    doc::Graphic graphic;
    graphic.kind = doc::GraphicKind::Chart;
    graphic.chart = sample_chart();
    const doc::WordDocument d = rebound(graphic);
    const auto* g = std::get_if<doc::obj::Graphic>(&only_object(d).v);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->graphic->kind, doc::GraphicKind::Chart);
    ASSERT_TRUE(g->graphic->chart);
    EXPECT_EQ(*g->graphic->chart, sample_chart());
    // No kept markup is expected, as the spec stands for the whole chart.
    EXPECT_FALSE(g->graphic->source);
    EXPECT_FALSE(g->graphic->items.empty());
    // The written chart part (and its workbook) stay listed, so that a kept
    // twin can be matched against them.
    size_t charts = 0;
    // Relationship parts end in .rels and are left out. Each remaining name adds 1 if the manifest
    // lists it and its bytes are there, and the sum must be exactly one.
    for (const auto& [name, bytes] : d.side_data)
        if (name.starts_with("word/charts/") && name.ends_with(".xml")) charts += manifest_lists(d, name);
    EXPECT_EQ(charts, 1u);
}

TEST(GraphicFrameReading, OwnModelsComeBackAsTheirSpec) {
    doc::Graphic graphic;
    graphic.kind = doc::GraphicKind::Model3d;
    graphic.model3d = testing::model3d_tetrahedron();
    // A model takes the same trip as a chart and must likewise come back as an equal spec without
    // kept markup.
    const doc::WordDocument d = rebound(graphic);
    const auto* g = std::get_if<doc::obj::Graphic>(&only_object(d).v);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->graphic->kind, doc::GraphicKind::Model3d);
    ASSERT_TRUE(g->graphic->model3d);
    EXPECT_EQ(*g->graphic->model3d, testing::model3d_tetrahedron());
    EXPECT_FALSE(g->graphic->source);
}

doc::SmartArtSpec sample_diagram() {
    doc::SmartArtSpec s;
    s.layout = doc::SmartArtLayout::BasicList;
    s.items = {{"Alpha", 0, {}}, {"Beta", 0, {}}, {"Gamma", 0, {}}};
    return s;
}

testing::MinimalDocx diagram_document(bool with_drawing) {
    testing::MinimalDocx d;
    testing::add_smartart_parts(d, 1, testing::write_smartart_part_set(sample_diagram(), kW, kH, "rIdDr1"));
    // Relies on the drawing being the last entry in each of the three lists. They are shortened
    // together so that no relationship or content type is left for an absent part; the data part
    // still names rIdDr1, which then leads nowhere.
    if (!with_drawing) {
        d.parts.pop_back();
        d.overrides.pop_back();
        d.relationships.pop_back();
    }
    d.body = "<w:p><w:r>" + testing::smartart_drawing_markup(1, kW, kH) + "</w:r></w:p>";
    return d;
}

// Joins the text items in their order and skips the others. The bar after each text keeps two
// items, Alpha and Beta, distinct from a single AlphaBeta.
std::string item_texts(const std::vector<doc::GraphicItem>& items) {
    std::string out;
    for (const doc::GraphicItem& i : items)
        if (const auto* t = std::get_if<doc::item::Text>(&i)) out += t->text + "|";
    return out;
}

TEST(GraphicFrameReading, DiagramsGiveTheirSpecAndKeepEveryPart) {
    for (const bool with_drawing : {true, false}) {
        const Read r = read(diagram_document(with_drawing));
        const auto* g = std::get_if<doc::obj::Graphic>(&only_object(r.doc).v);
        ASSERT_TRUE(g) << with_drawing;
        const doc::Graphic& graphic = *g->graphic;
        EXPECT_EQ(graphic.kind, doc::GraphicKind::Diagram);
        ASSERT_TRUE(graphic.smart_art) << with_drawing;
        // The spec must be the same with and without the drawing part, so it cannot depend on that
        // part.
        EXPECT_EQ(*graphic.smart_art, sample_diagram());
        // Drawn from the drawing part, or without one from the spec.
        EXPECT_EQ(item_texts(graphic.items), "Alpha|Beta|Gamma|") << with_drawing;
        ASSERT_TRUE(graphic.source);
        const doc::Embedded& e = **graphic.source;
        // Four references belong to the ids in the frame's own markup, and the drawing part makes
        // the fifth.
        ASSERT_EQ(e.refs.size(), with_drawing ? 5u : 4u);
        if (with_drawing) {
            // The drawing part, named by the data part, travels with the markup.
            EXPECT_EQ(e.refs.back().id, "rIdDr1");
            EXPECT_EQ(e.refs.back().target, "word/diagrams/drawing1.xml");
        }
        for (const doc::EmbeddedRef& ref : e.refs) EXPECT_TRUE(manifest_lists(r.doc, ref.target)) << ref.target;
        EXPECT_TRUE(read_xml_limited(e.xml));
    }
}

TEST(GraphicFrameReading, DiagramsWrittenBackNameTheirDrawingThroughTheNewIds) {
    // However the data part writes its relId, the copy written names the
    // drawing part through a relationship of the written story part.
    for (const std::string_view form : {R"(relId="rIdDr1")", R"(relId='rIdDr1')", "relId = \"rIdDr1\"",
                                        R"(relId="&#114;IdDr1")"}) {
        // Single quotes, spaces around the equals sign and a character reference for the letter r
        // are all valid XML for the same id, so a search for one fixed spelling would miss some of
        // them.
        SCOPED_TRACE(form);
        testing::MinimalDocx d = diagram_document(true);
        // The data part is the first in the list, which the test for a missing data part relies on
        // as well.
        std::string data(d.parts.front().second.begin(), d.parts.front().second.end());
        const size_t at = data.find(R"(relId="rIdDr1")");
        ASSERT_NE(at, std::string::npos);
        // The number 14 is the length of the attribute text searched for above, quotes included;
        // the new form may be longer or shorter.
        data.replace(at, 14, form);
        d.parts.front().second = testing::bytes_of(data);
        // Relationships ahead of the diagram's move its ids.
        d.relationships.insert(d.relationships.begin(), {"rIdHyper", "http://example.com/link", "https://example.com/"});
        const Read r = read(d);
        ASSERT_TRUE(std::holds_alternative<doc::obj::Graphic>(only_object(r.doc).v));
        const auto bytes = write_docx(r.doc);
        ASSERT_TRUE(bytes);
        const auto parts = open_package(*bytes);
        ASSERT_TRUE(parts);
        const std::vector<Relationship> rels = read_relationships(*parts, "word/document.xml");
        // The writer chooses the part names, so the data part is found by its relationship type.
        // An empty result means that the written document has none.
        auto data_part = [&]() -> std::string {
            for (const auto& rel : rels)
                if (rel.rel_type.ends_with("/diagramData")) return rel.target;
            return {};
        }();
        ASSERT_FALSE(data_part.empty());
        const auto written = find_part(*parts, data_part);
        ASSERT_TRUE(written);
        const auto ids = rel_id_attributes(std::string_view(reinterpret_cast<const char*>(written->data()), written->size()));
        ASSERT_TRUE(ids);
        // The data part must hold one relationship id. It is looked up among the relationships of
        // the document part, where the drawing has to be found under its new id.
        ASSERT_EQ(ids->size(), 1u);
        const Relationship* drawing = find_relationship(rels, ids->front().value);
        ASSERT_TRUE(drawing) << ids->front().value;
        EXPECT_TRUE(drawing->rel_type.ends_with("/diagramDrawing"));
        EXPECT_TRUE(find_part(*parts, drawing->target));
        // Read again, the diagram is drawn from that drawing part.
        auto again = read_docx(*bytes);
        ASSERT_TRUE(again);
        const auto* g = std::get_if<doc::obj::Graphic>(&only_object(*again).v);
        ASSERT_TRUE(g);
        EXPECT_EQ(item_texts(g->graphic->items), "Alpha|Beta|Gamma|");
        // The count shows what the texts cannot: if the drawing part were lost, the same three
        // texts would be drawn from the spec, but there would be 4 references.
        EXPECT_EQ((**g->graphic->source).refs.size(), 5u);
    }
}

TEST(GraphicFrameReading, DiagramsWithoutTheirDataPartStayMarkup) {
    testing::MinimalDocx d = diagram_document(true);
    // Removes the data part, the first in the list, but leaves its relationship, so the id in the
    // markup still resolves to a name under which there is no part.
    d.parts.erase(d.parts.begin());
    const Read r = read(d);
    EXPECT_TRUE(std::holds_alternative<doc::obj::Opaque>(only_object(r.doc).v));
    EXPECT_TRUE(r.warned("docx: diagram kept as markup"));
}

}  // namespace
}  // namespace tressel::docx

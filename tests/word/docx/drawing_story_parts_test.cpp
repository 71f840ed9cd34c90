// Charts, 3D models and SmartArt diagrams written from their model: the
// numbered parts they add, the relationships that name them, the order of
// the parts, and the write failing as a whole when a chart's workbook or a
// model cannot be made. A diagram written this way reads back as the same
// diagram with the shapes of its drawing part.
#include "docx/write/drawing_story.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "docx/read/reader.h"
#include "docx/write/docx_writer.h"
#include "docx/xml.h"
#include "support/model3d_fixtures.h"
#include "word/doc/chart_spec.h"
#include "word/doc/document.h"
#include "word/doc/paragraph.h"

namespace tressel::docx {
namespace {

// Checks what the drawing writers produce along two paths. Whole documents are assembled from
// sample specs by the builder helpers, written, and then searched part by part, following
// relationship ids from the markup to their targets. Other tests call a single graphic writer with
// a DocxWriteContext and a RelationshipSet of their own, so that names can be occupied beforehand
// and pending parts, used names and the deferred error can be inspected directly. That context
// accumulates state from call to call, which is why table-driven cases build a new one for each
// row.
constexpr float kW = 360, kH = 216;

doc::ChartSpec sample_chart() {
    doc::ChartSpec s;
    s.categories = {"Q1", "Q2", "Q3"};
    s.series = {{"North", {1.0, 2.0, 3.0}}, {"South", {4.0, 5.5, 6.0}}};
    s.title = "Sales";
    return doc::sanitized_chart_spec(s);
}

// More series than a workbook sheet holds columns for.
doc::ChartSpec chart_past_the_cell_budget() {
    // Returned without passing through sanitized_chart_spec, so all 300 one-value series, S0 to
    // S299, are still in the spec when the writer gets it.
    doc::ChartSpec s;
    s.categories = {"A"};
    for (int i = 0; i < 300; ++i) s.series.push_back({"S" + std::to_string(i), {1.0}});
    return s;
}

// A title longer than a workbook cell's text.
doc::ChartSpec chart_past_the_text_budget() {
    // The long title is set after sample_chart() has sanitized its spec, so the 300 characters are
    // not put through that step. Categories and series stay good, which leaves the title as the
    // only reason to fail.
    doc::ChartSpec s = sample_chart();
    s.title = std::string(300, 'x');
    return s;
}

doc::SmartArtSpec sample_diagram() {
    doc::SmartArtSpec s;
    s.layout = doc::SmartArtLayout::BasicList;
    s.items = {{"Alpha", 0, {}}, {"Beta", 0, {}}, {"Gamma", 0, {}}};
    return s;
}

// Sets the size on both the object and the graphic inside it. This has to happen before the move,
// because graphic is moved from afterwards. The read-back test compares against the same kW and
// kH.
doc::InlineObject graphic_object(doc::Graphic graphic) {
    doc::obj::Graphic g;
    g.w = graphic.w = kW;
    g.h = graphic.h = kH;
    g.graphic = std::move(graphic);
    return {std::move(g)};
}

doc::Graphic chart_graphic(doc::ChartSpec spec) {
    doc::Graphic g;
    g.kind = doc::GraphicKind::Chart;
    g.chart = std::move(spec);
    return g;
}

doc::Graphic diagram_graphic(doc::SmartArtSpec spec) {
    doc::Graphic g;
    g.kind = doc::GraphicKind::Diagram;
    g.smart_art = std::move(spec);
    return g;
}

// One paragraph holding the graphics in order.
doc::WordDocument document_of(std::vector<doc::Graphic> graphics) {
    doc::WordDocument d = doc::new_word_document();
    doc::Paragraph p = doc::paragraph_from_text("", {});
    // Insert positions count three per object already in the paragraph, which starts out empty:
    // three graphics go in at 0, 3 and 6, each after the one before it. A refused insert is
    // recorded as a test failure.
    for (size_t i = 0; i < graphics.size(); ++i)
        EXPECT_TRUE(doc::para_insert_object(p, i * 3, graphic_object(std::move(graphics[i])), {}));
    // Replaces the whole body, so the paragraph is block 0, where the read-back test looks for it.
    d.body = {doc::make_block(std::move(p))};
    return d;
}

// A failed build is recorded with its error text but does not stop the calling test. The caller
// gets an empty list, so it should assert that a part is present before using its bytes.
std::vector<PackagePart> parts_of(const doc::WordDocument& d) {
    WriteReport report;
    auto parts = build_docx_parts(d, DocxPackageKind::Document, report);
    EXPECT_TRUE(parts.has_value()) << (parts ? "" : fmt_docx_error(parts.error()));
    return parts ? std::move(*parts) : std::vector<PackagePart>{};
}

// Matches the name exactly, including case. The result points into parts, so it is valid only
// while that vector lives unchanged; nullptr means there is no such part.
const PackagePart* find(const std::vector<PackagePart>& parts, std::string_view name) {
    const auto it = std::find_if(parts.begin(), parts.end(), [&](const PackagePart& p) { return p.name == name; });
    return it == parts.end() ? nullptr : &*it;
}

// A name that is not there gives parts.size(), which is greater than every real index.
size_t index_of(const std::vector<PackagePart>& parts, std::string_view name) {
    const auto it = std::find_if(parts.begin(), parts.end(), [&](const PackagePart& p) { return p.name == name; });
    return static_cast<size_t>(it - parts.begin());
}

// Relationship id -> target of a relationships part.
std::map<std::string, std::string> targets_of(const PackagePart* rels) {
    std::map<std::string, std::string> out;
    if (!rels) return out;
    auto root = read_xml_limited(rels->bytes);
    if (!root) return out;
    for (const XmlNode& n : root->children)
        if (const XmlElement* e = n.element())
            out[std::string(xml_attr(*e, "Id").value_or(""))] = std::string(xml_attr(*e, "Target").value_or(""));
    return out;
}

// Plain text search rather than parsing. It takes the first element of that name followed by a
// space, then the first match of the attribute after it, so the element must actually carry the
// attribute. The value starts after the name, the equals sign and the quote: for relId that is 5 +
// 2 = 7 characters on. Returns an empty string when either search finds nothing.
std::string attr_of(std::string_view text, std::string_view element, std::string_view attr) {
    const auto at = text.find("<" + std::string(element) + " ");
    if (at == std::string_view::npos) return {};
    const auto a = text.find(std::string(attr) + "=\"", at);
    if (a == std::string_view::npos) return {};
    const auto from = a + attr.size() + 2;
    return std::string(text.substr(from, text.find('"', from) - from));
}

// Joins the text items in order, each followed by a bar, and passes over every other kind of item.
// The last text gets its bar too.
std::string item_texts(const std::vector<doc::GraphicItem>& items) {
    std::string out;
    for (const doc::GraphicItem& i : items)
        if (const auto* t = std::get_if<doc::item::Text>(&i)) out += t->text + "|";
    return out;
}

TEST(DrawingStoryParts, TheFirstChartAndItsWorkbook) {
    const auto parts = parts_of(document_of({chart_graphic(sample_chart())}));
    ASSERT_TRUE(find(parts, "word/charts/chart1.xml"));
    ASSERT_TRUE(find(parts, "word/embeddings/mirnChart1.xlsx"));
    EXPECT_LT(index_of(parts, "word/embeddings/mirnChart1.xlsx"), index_of(parts, "word/charts/chart1.xml"));
    const auto chart_rels = targets_of(find(parts, "word/charts/_rels/chart1.xml.rels"));
    ASSERT_EQ(chart_rels.size(), 1u);
    // Targets are relative to the folder of the part that owns them. The chart lives in
    // word/charts and has to step up first, while the document in word reaches the chart as
    // charts/chart1.xml.
    EXPECT_EQ(chart_rels.begin()->second, "../embeddings/mirnChart1.xlsx");
    const std::string& main = find(parts, "word/document.xml")->bytes;
    const std::string id = attr_of(main, "c:chart", "r:id");
    EXPECT_EQ(targets_of(find(parts, "word/_rels/document.xml.rels")).at(id), "charts/chart1.xml");
    EXPECT_NE(main.find("name=\"Chart "), std::string::npos);
}

// Chart and workbook numbers are found independently, so chart2.xml can go with mirnChart1.xlsx.
// The five diagram parts share one number, the first that is free for all of them: with drawing1
// and colors2 taken, 1 and 2 both fall out and the whole set becomes 3.
TEST(DrawingStoryParts, ChartAndDiagramNumbersAroundNamesAlreadyTaken) {
    struct Case {
        const char* name;
        std::vector<std::string> taken;
        bool diagram;
        std::vector<std::string> expected;
    } cases[] = {
        {"chart after a kept chart1", {"word/charts/chart1.xml"}, false,
         {"word/embeddings/mirnChart1.xlsx", "word/charts/chart2.xml"}},
        {"chart after a kept workbook", {"word/embeddings/mirnchart1.xlsx"}, false,
         {"word/embeddings/mirnChart2.xlsx", "word/charts/chart1.xml"}},
        {"diagram, nothing taken", {}, true,
         {"word/diagrams/data1.xml", "word/diagrams/layout1.xml", "word/diagrams/quickStyle1.xml",
          "word/diagrams/colors1.xml", "word/diagrams/drawing1.xml"}},
        {"diagram whose layout1 is taken", {"word/diagrams/layout1.xml"}, true,
         {"word/diagrams/data2.xml", "word/diagrams/layout2.xml", "word/diagrams/quickStyle2.xml",
          "word/diagrams/colors2.xml", "word/diagrams/drawing2.xml"}},
        {"diagram whose drawing1 and colors2 are taken (any case)",
         {"word/diagrams/drawing1.xml", "word/diagrams/COLORS2.xml"}, true,
         {"word/diagrams/data3.xml", "word/diagrams/layout3.xml", "word/diagrams/quickStyle3.xml",
          "word/diagrams/colors3.xml", "word/diagrams/drawing3.xml"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DocxWriteContext ctx;
        for (const auto& t : c.taken) {
            // used_part_names holds lower-case names, so a taken name has to be folded before it
            // goes in. Otherwise COLORS2.xml would not block colors2.xml. The unsigned char
            // parameter keeps tolower defined for bytes above 127.
            std::string lower = t;
            std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char ch) { return std::tolower(ch); });
            ctx.used_part_names.insert(lower);
        }
        RelationshipSet rels;
        const std::string graphic = c.diagram ? write_smartart_graphic(ctx, sample_diagram(), kW, kH, rels)
                                              : write_chart_graphic(ctx, sample_chart(), rels);
        ASSERT_FALSE(graphic.empty());
        std::vector<std::string> names;
        for (const PendingPart& p : ctx.pending_parts) names.push_back(p.name);
        // Compares order as well as names: the workbook comes before its chart, and a diagram's
        // data part comes first with its drawing last.
        EXPECT_EQ(names, c.expected);
        EXPECT_TRUE(read_xml_limited(graphic));
    }
}

TEST(DrawingStoryParts, DiagramGraphicNamesItsFourPartsAndTheDataNamesTheDrawing) {
    DocxWriteContext ctx;
    RelationshipSet rels;
    const std::string graphic = write_smartart_graphic(ctx, sample_diagram(), kW, kH, rels);
    ASSERT_EQ(ctx.pending_parts.size(), 5u);
    std::map<std::string, std::string> target_of_id;
    std::map<std::string, std::string> type_of_id;
    for (const auto& e : rels.entries()) {
        target_of_id[e.id] = e.target;
        type_of_id[e.id] = e.type;
    }
    // One relationship per part, the drawing's taken first.
    EXPECT_EQ(rels.entries().size(), 5u);
    EXPECT_EQ(rels.entries().front().target, "diagrams/drawing1.xml");
    const struct {
        const char* attr;
        const char* target;
        const char* type_suffix;
    } named[] = {{"r:dm", "diagrams/data1.xml", "/diagramData"},
                 {"r:lo", "diagrams/layout1.xml", "/diagramLayout"},
                 {"r:qs", "diagrams/quickStyle1.xml", "/diagramQuickStyle"},
                 {"r:cs", "diagrams/colors1.xml", "/diagramColors"}};
    for (const auto& n : named) {
        // An id that is missing from the relationships makes operator[] yield an empty string, so
        // the comparison below fails instead of throwing.
        const std::string id = attr_of(graphic, "dgm:relIds", n.attr);
        EXPECT_EQ(target_of_id[id], n.target) << n.attr;
        EXPECT_TRUE(type_of_id[id].ends_with(n.type_suffix)) << n.attr;
    }
    // The graphic's own markup names only four parts. The drawing is reached through the relId
    // inside the data part, and that id belongs to the story's relationships, which is why the
    // data part has none of its own. The drawing's relationship is therefore first in the set
    // although its part is last in the pending list.
    const std::string drawing_id = rels.entries().front().id;
    EXPECT_EQ(attr_of(ctx.pending_parts[0].bytes, "dsp:dataModelExt", "relId"), drawing_id);
    EXPECT_EQ(ctx.pending_parts[4].content_type, "application/vnd.ms-office.drawingml.diagramDrawing+xml");
    EXPECT_EQ(ctx.pending_parts[0].content_type, "application/vnd.openxmlformats-officedocument.drawingml.diagramData+xml");
    // Index 2 is the quick style part. Its content type ends in diagramStyle, while its
    // relationship type ends in diagramQuickStyle.
    EXPECT_EQ(ctx.pending_parts[2].content_type, "application/vnd.openxmlformats-officedocument.drawingml.diagramStyle+xml");
    for (const PendingPart& p : ctx.pending_parts) {
        EXPECT_TRUE(p.rels.empty()) << p.name;
        EXPECT_TRUE(read_xml_limited(p.bytes)) << p.name;
    }
}

TEST(DrawingStoryParts, ModelledDiagramReadsBackAsTheSameDiagramWithItsDrawing) {
    const doc::WordDocument d = document_of({diagram_graphic(sample_diagram())});
    WriteReport report;
    auto parts = build_docx_parts(d, DocxPackageKind::Document, report);
    ASSERT_TRUE(parts);
    // The writer reports no entry for the graphic frame when it writes a diagram from its model.
    EXPECT_TRUE(std::none_of(report.entries.begin(), report.entries.end(),
                             [](const auto& e) { return e.kind == "graphic frame"; }));
    auto bytes = write_docx(d);
    ASSERT_TRUE(bytes);
    auto back = read_docx(*bytes);
    ASSERT_TRUE(back);
    const auto& p = std::get<doc::Paragraph>(back->body.at(0)->v);
    ASSERT_EQ(p.objects.size(), 1u);
    const auto* g = std::get_if<doc::obj::Graphic>(&p.objects[0].v);
    ASSERT_TRUE(g);
    // Exact float comparison works because the sizes are whole points: 360 points are 4,572,000
    // EMU and 216 points are 2,743,200, so nothing is rounded on the way out and back.
    EXPECT_EQ(g->w, kW);
    EXPECT_EQ(g->h, kH);
    const doc::Graphic& graphic = *g->graphic;
    EXPECT_EQ(graphic.kind, doc::GraphicKind::Diagram);
    ASSERT_TRUE(graphic.smart_art);
    EXPECT_EQ(*graphic.smart_art, sample_diagram());
    // Shapes of the written drawing part, with the diagram's texts.
    EXPECT_EQ(item_texts(graphic.items), "Alpha|Beta|Gamma|");
    // At least one item must be something other than text, so a drawing part reduced to its three
    // labels would not pass.
    EXPECT_TRUE(std::any_of(graphic.items.begin(), graphic.items.end(),
                            [](const doc::GraphicItem& i) { return !std::holds_alternative<doc::item::Text>(i); }));
    // Read back it keeps its markup with all five parts; written again those
    // parts come out the same, the data part's drawing id renumbered to the
    // drawing's relationship in the new package.
    ASSERT_TRUE(graphic.source);
    EXPECT_EQ((**graphic.source).refs.size(), 5u);
    const auto again = parts_of(*back);
    const auto rels = targets_of(find(again, "word/_rels/document.xml.rels"));
    // Cuts from the attribute name up to, but not including, its closing quote; 7 is the length of
    // the name, equals sign and opening quote. The stray quote left behind does no harm, since
    // both sides of the comparison are cut the same way.
    const auto without_rel_id = [](std::string text) {
        const auto at = text.find("relId=\"");
        if (at != std::string::npos) text.erase(at, text.find('"', at + 7) - at);
        return text;
    };
    for (const PackagePart& first : *parts)
        if (first.name.starts_with("word/diagrams/")) {
            const PackagePart* second = find(again, first.name);
            ASSERT_TRUE(second) << first.name;
            // Comparing inside EXPECT_TRUE keeps a mismatch from printing two whole XML parts; the
            // part name is enough to find it.
            EXPECT_TRUE(without_rel_id(second->bytes) == without_rel_id(first.bytes)) << first.name;
            // Only the data part carries the drawing's id. Since the id was cut out of the
            // comparison above, it is checked here by following it through the new package's
            // relationships.
            if (first.name.find("/data") != std::string::npos)
                EXPECT_EQ(rels.at(attr_of(second->bytes, "dsp:dataModelExt", "relId")), "diagrams/drawing1.xml");
        }
}

// The chart sits between the diagrams and still gets number 1, while the diagrams count 1 and 2
// among themselves.
TEST(DrawingStoryParts, TwoDiagramsAndAChartInOneStory) {
    const auto parts =
        parts_of(document_of({diagram_graphic(sample_diagram()), chart_graphic(sample_chart()),
                              diagram_graphic(sample_diagram())}));
    for (const char* name : {"word/diagrams/data1.xml", "word/diagrams/drawing1.xml", "word/diagrams/data2.xml",
                             "word/diagrams/drawing2.xml", "word/charts/chart1.xml"})
        EXPECT_TRUE(find(parts, name)) << name;
    // Each data part's drawing id names its own drawing part.
    const auto rels = targets_of(find(parts, "word/_rels/document.xml.rels"));
    for (const char* n : {"1", "2"}) {
        const std::string data = find(parts, std::string("word/diagrams/data") + n + ".xml")->bytes;
        EXPECT_EQ(rels.at(attr_of(data, "dsp:dataModelExt", "relId")), std::string("diagrams/drawing") + n + ".xml");
    }
    const std::string& main = find(parts, "word/document.xml")->bytes;
    size_t frames = 0;
    // Resuming at at + 1 moves past the match just counted, so the loop advances and ends when no
    // further frame name is found.
    for (size_t at = main.find("name=\"Diagram "); at != std::string::npos; at = main.find("name=\"Diagram ", at + 1))
        ++frames;
    EXPECT_EQ(frames, 2u);
}

TEST(DrawingStoryParts, AChartOrModelThatCannotBeMadeFailsTheWholeWrite) {
    doc::Graphic bad_model;
    bad_model.kind = doc::GraphicKind::Model3d;
    bad_model.model3d = testing::model3d_tetrahedron();
    {
        // Only one coordinate of the second vertex becomes NaN; the rest of the tetrahedron stays
        // valid, so the mesh check alone has to catch it.
        doc::Model3dSpec m = *bad_model.model3d;
        m.mesh.vertices[1][0] = std::numeric_limits<float>::quiet_NaN();
        bad_model.model3d = m;
    }
    struct Case {
        const char* name;
        std::vector<doc::Graphic> graphics;
        std::string text;  // of the first failure, which the write returns
    } cases[] = {
        {"cell budget", {chart_graphic(chart_past_the_cell_budget())}, "chart workbook exceeds the chart cell budget"},
        {"text budget after a good chart", {chart_graphic(sample_chart()), chart_graphic(chart_past_the_text_budget())},
         "chart workbook text exceeds the chart text budget"},
        {"two failures keep the first",
         {chart_graphic(chart_past_the_text_budget()), chart_graphic(chart_past_the_cell_budget())},
         "chart workbook text exceeds the chart text budget"},
    };
    // Both entry points must refuse the document, write_docx and build_docx_parts. A good chart
    // ahead of the bad one does not rescue a partial package.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const doc::WordDocument d = document_of(c.graphics);
        const auto bytes = write_docx(d);
        ASSERT_FALSE(bytes);
        EXPECT_EQ(bytes.error().kind, DocxError::Kind::LimitExceeded);
        EXPECT_EQ(bytes.error().text, c.text);
        WriteReport report;
        EXPECT_FALSE(build_docx_parts(d, DocxPackageKind::Document, report));
    }
    // A failed chart takes no name, part or relationship.
    DocxWriteContext ctx;
    RelationshipSet rels;
    // The writer signals failure by returning an empty string and leaving the reason in
    // ctx.deferred_error; it does not return the error itself.
    EXPECT_EQ(write_chart_graphic(ctx, chart_past_the_cell_budget(), rels), "");
    EXPECT_TRUE(ctx.pending_parts.empty());
    EXPECT_TRUE(rels.empty());
    EXPECT_TRUE(ctx.used_part_names.empty());
    ASSERT_TRUE(ctx.deferred_error);
    EXPECT_EQ(ctx.deferred_error->kind, DocxError::Kind::LimitExceeded);
    // The next good chart takes number 1.
    EXPECT_NE(write_chart_graphic(ctx, sample_chart(), rels), "");
    EXPECT_EQ(ctx.pending_parts.back().name, "word/charts/chart1.xml");
    // The error outlives the later success. That is how one bad chart still fails the whole write
    // when the graphics after it are fine, and how the first failure is the one returned.
    EXPECT_EQ(ctx.deferred_error->text, "chart workbook exceeds the chart cell budget");
    // A model whose mesh is invalid fails the write too.
    EXPECT_FALSE(write_docx(document_of({bad_model})));
}

// A NaN rotation and a full turn of 360 must give exactly the markup of no rotation, while 90 must
// differ. The model's binary is added before its preview image, for the parts and the
// relationships alike.
TEST(DrawingStoryParts, ModelAndItsPreview) {
    doc::Graphic model;
    model.kind = doc::GraphicKind::Model3d;
    model.model3d = testing::model3d_tetrahedron();
    struct Case {
        const char* name;
        float rot;
        bool equal_to_unrotated;
    } cases[] = {{"no rotation", 0, true}, {"NaN rotation", std::numeric_limits<float>::quiet_NaN(), true},
                 {"full turn", 360, true}, {"quarter turn", 90, false}};
    std::string unrotated;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DocxWriteContext ctx;
        RelationshipSet rels;
        TransformFlags t;
        t.rot = c.rot;
        const std::string graphic = write_model3d_graphic_parts(ctx, *model.model3d, kW, kH, t, rels);
        ASSERT_FALSE(graphic.empty());
        ASSERT_EQ(ctx.pending_parts.size(), 2u);
        EXPECT_EQ(ctx.pending_parts[0].name, "word/media/mirnModel3d1.glb");
        EXPECT_EQ(ctx.pending_parts[1].name, "word/media/mirnModel3dPreview1.png");
        ASSERT_EQ(rels.entries().size(), 2u);
        EXPECT_EQ(rels.entries()[0].target, "media/mirnModel3d1.glb");
        EXPECT_EQ(rels.entries()[1].target, "media/mirnModel3dPreview1.png");
        // The first row supplies the reference, so the unrotated case has to stay at the top of
        // the table. The strings are comparable because each row starts with an empty context and
        // so gets the same part names.
        if (unrotated.empty()) unrotated = graphic;
        EXPECT_EQ(graphic == unrotated, c.equal_to_unrotated);
    }
}

// The width limit is inclusive: 4000 is written and 4001 is not. A size that is NaN or zero
// refuses the frame, but an infinite rotation does not.
TEST(DrawingStoryParts, ModelFramesThatCannotBeWrittenTakeNothing) {
    const doc::Model3dSpec model = testing::model3d_tetrahedron();
    struct Case {
        const char* name;
        float w, h, rot;
        bool written;
    } cases[] = {
        {"4000 points", 4000, 100, 0, true},
        {"wider than 4000 points", 4001, 100, 0, false},
        {"height not a number", 100, std::numeric_limits<float>::quiet_NaN(), 0, false},
        {"rotation not finite", 100, 100, std::numeric_limits<float>::infinity(), true},
        {"no size", 0, 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DocxWriteContext ctx;
        RelationshipSet rels;
        TransformFlags t;
        t.rot = c.rot;
        const std::string graphic = write_model3d_graphic_parts(ctx, model, c.w, c.h, t, rels);
        EXPECT_EQ(!graphic.empty(), c.written);
        // A refused frame always leaves a deferred error, so it fails the document and is not
        // silently dropped. A written one adds exactly two of everything, for the model and its
        // preview.
        EXPECT_EQ(ctx.deferred_error.has_value(), !c.written);
        EXPECT_EQ(ctx.pending_parts.size(), c.written ? 2u : 0u);
        EXPECT_EQ(rels.entries().size(), c.written ? 2u : 0u);
        EXPECT_EQ(ctx.used_part_names.size(), c.written ? 2u : 0u);
    }
}

}  // namespace
}  // namespace tressel::docx

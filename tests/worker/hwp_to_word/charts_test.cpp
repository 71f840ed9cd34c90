// Charts and OLE objects into the word document: the readers of chart parts
// and relationships, the copy of a chart with every part it reaches, chart
// objects from their data, and OLE objects behind their previews.

#include <gtest/gtest.h>

#include <map>

#include "base/byte_cursor.h"
#include "docx/embedded_parts.h"
#include "ooxml_chart/parser.h"
#include "platform/cfb_writer.h"
#include "worker/hwp_to_word/aux_chart_resolver.h"
#include "worker/hwp_to_word/charts/charts.h"

namespace mirn::hwp_to_word {
namespace {

// Takes the characters of the view only, with no terminating zero, so the sizes checked later are
// exact.
model::Bytes bytes(std::string_view s) { return model::Bytes(s.begin(), s.end()); }
// A null pointer reads as an empty string, so a comparison with text_of alone does not tell
// missing bytes from empty ones.
std::string text_of(const doc::SideBytes& b) { return b ? std::string(b->begin(), b->end()) : std::string(); }

// Flattens a result to one string, ok or the error code, so that success and failure fit the same
// table column and a mismatch prints the code.
template <class T>
std::string code_of(const Result<T>& r) {
    return r ? std::string("ok") : r.error();
}

// Puts inner below depth open elements. With depth 128 the inner element is the 129th level, which
// is what the depth limit rows rely on.
std::string nested(size_t depth, std::string_view inner) {
    std::string s;
    for (size_t i = 0; i < depth; ++i) s += "<e>";
    s += inner;
    for (size_t i = 0; i < depth; ++i) s += "</e>";
    return s;
}

TEST(ChartPartReaders, ScanRefs) {
    // References are found by the literal names r:id, r:embed and r:link: no row needs the prefix
    // to be declared, and x:id, id, r:ID and R:id are all passed over. An id used twice is listed
    // once, entities are decoded (&amp;1 gives &1), and empty input is valid with no references.
    // At 128 open elements a self-closing child still passes, while a child with a start and end
    // tag goes over the depth limit.
    struct Case {
        std::string xml;
        std::string code;
        std::vector<std::string> refs;
    } cases[] = {
        {"", "ok", {}},
        {"<c:chartSpace xmlns:r=\"x\"><c:externalData r:id=\"rId1\"/><a:blip r:embed=\"rId2\" r:link=\"rId1\"/></c:chartSpace>",
         "ok", {"rId1", "rId2"}},
        {"<a x:id=\"a\" id=\"b\" r:ID=\"c\" R:id=\"d\"/>", "ok", {}},
        {"<a r:id=\"&amp;1\"/>", "ok", {"&1"}},
        {"<a r:id=\"&bogus;\"/>", "INVALID_CHART_XML", {}},
        {"<a r:id=\"1\" r:id=\"2\"/>", "INVALID_CHART_XML", {}},
        {"<!DOCTYPE a><a/>", "INVALID_CHART_XML", {}},
        {"<a><b></a>", "INVALID_CHART_XML", {}},
        {nested(128, "<f/>"), "ok", {}},
        {nested(128, "<f></f>"), "CHART_XML_DEPTH_LIMIT", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xml.substr(0, 80));
        auto r = scan_chart_xml_refs(bytes(c.xml));
        // ASSERT leaves the whole test at the first wrong code, so *r below is read only when the
        // outcome is the expected one.
        ASSERT_EQ(code_of(r), c.code);
        if (r) EXPECT_EQ(*r, c.refs);
    }
}

TEST(ChartPartReaders, Relationships) {
    // The second element has a prefix and is still read, so elements are matched by local name.
    // TargetMode is compared exactly: External marks a relation as external, external in lower
    // case does not.
    auto one = parse_chart_part_rels(bytes(
        "<Relationships xmlns=\"x\"><Relationship Id=\"rId1\" Type=\"t/chartStyle\" Target=\"style1.xml\"/>"
        "<x:Relationship Id=\"rId2\" Type=\"t/image\" Target=\"http://e/\" TargetMode=\"External\"/>"
        "<Relationship Id=\"rId3\" Type=\"t\" Target=\"a\" TargetMode=\"external\"/></Relationships>"));
    ASSERT_TRUE(one);
    ASSERT_EQ(one->size(), 3u);
    EXPECT_EQ((*one)[0], (ChartRelationship{"rId1", "t/chartStyle", "style1.xml", false}));
    EXPECT_TRUE((*one)[1].external);
    EXPECT_FALSE((*one)[2].external);

    // 512 relationships in one part are accepted. The 513th, added below to the same text, makes
    // the whole part fail instead of being cut off.
    std::string many = "<Relationships>";
    for (int i = 0; i < 512; ++i) many += "<Relationship Id=\"r" + std::to_string(i) + "\" Type=\"t\" Target=\"x\"/>";
    EXPECT_EQ(code_of(parse_chart_part_rels(bytes(many + "</Relationships>"))), "ok");
    many += "<Relationship Id=\"last\" Type=\"t\" Target=\"x\"/></Relationships>";
    EXPECT_EQ(code_of(parse_chart_part_rels(bytes(many))), "INVALID_CHART_RELATION");

    // An empty Id, no Id and no Target are all refused as a bad relation. Text that is not
    // acceptable XML gets the code ending in _XML in the next loop, so the two causes stay apart.
    for (std::string_view bad : {"<Relationship Id=\"\" Type=\"t\" Target=\"x\"/>", "<Relationship Type=\"t\" Target=\"x\"/>",
                                 "<Relationship Id=\"a\" Type=\"t\"/>"})
        EXPECT_EQ(code_of(parse_chart_part_rels(bytes(bad))), "INVALID_CHART_RELATION") << bad;
    for (std::string_view bad : {"<a b=\"1\" b=\"2\"/>", "<!DOCTYPE x><a/>", "<a x=\"&zz;\"/>", "<a></b>"})
        EXPECT_EQ(code_of(parse_chart_part_rels(bytes(bad))), "INVALID_CHART_RELATION_XML") << bad;
}

TEST(ChartPartReaders, TargetResolution) {
    // A relative target starts from the folder of the source: Chart/chart1.xml with
    // ../Resources/a/b.png leaves Chart and gives Resources/a/b.png. A leading slash starts from
    // the package root, and dot or empty segments vanish. Refused are targets that climb above the
    // root (../../x), that end up naming no part (.. and /), and those with a scheme, a backslash
    // or a control character.
    struct Case {
        std::string_view source, target, result;
    } cases[] = {
        {"Chart/chart1.xml", "../Resources/a/b.png", "Resources/a/b.png"},
        {"Chart/chart1.xml", "style1.xml", "Chart/style1.xml"},
        {"Chart/chart1.xml", "/Chart/./x//y.xml", "Chart/x/y.xml"},
        {"chart1.xml", "a/b", "a/b"},
        {"Chart/chart1.xml", "../../x", "INVALID_CHART_PART_PATH"},
        {"Chart/chart1.xml", "http://example.com/x", "INVALID_CHART_PART_PATH"},
        {"Chart/chart1.xml", "a\\b", "INVALID_CHART_PART_PATH"},
        {"Chart/chart1.xml", "a\tb", "INVALID_CHART_PART_PATH"},
        {"Chart/chart1.xml", "..", "INVALID_CHART_PART_PATH"},
        {"Chart/chart1.xml", "/", "INVALID_CHART_PART_PATH"},
    };
    for (const auto& c : cases) {
        auto r = resolve_chart_part_target(c.source, c.target);
        // The result column holds either the path or the error code, so one comparison serves both
        // kinds of rows.
        EXPECT_EQ(r ? *r : r.error(), c.result) << c.source << " + " << c.target;
    }
}

TEST(ChartPartReaders, ContentTypes) {
    std::map<std::string, model::Bytes> parts{
        {"Chart/Resources/F/[Content_Types].xml",
         bytes("<Types><Default Extension=\"PNG\" ContentType=\"image/first\"/>"
               "<Default Extension=\"png\" ContentType=\"image/kept\"/>"
               "<Override PartName=\"/media/o.png\" ContentType=\"image/override\"/>"
               "<Default Extension=\"xml\"/></Types>")},
        {"Chart/Resources/G/[Content_Types].xml", bytes("<Types><Default Extension=\"png\" ContentType=\"a\"></Types>")},
    };
    AuxChartResolver resolver(parts);
    // Three outcomes in one string: the type, none when the folder says nothing about the part, or
    // the error code when its type list cannot be read.
    auto t = [&](std::string_view name) {
        auto r = kept_chart_content_type(resolver, name);
        return r ? r->value_or("none") : r.error();
    };
    // PNG and png are the same extension here, and the later Default wins, so image/first is
    // replaced by image/kept.
    EXPECT_EQ(t("Chart/Resources/F/media/p.PNG"), "image/kept");
    // An Override for the exact part beats the Default for its extension. Its PartName counts from
    // the folder of the type list, Chart/Resources/F, not from the document root.
    EXPECT_EQ(t("Chart/Resources/F/media/o.png"), "image/override");
    // A Default without a ContentType is ignored and is no error. The next two names have no type
    // list to ask: one lies directly in Chart/Resources, the other in a folder that has none.
    EXPECT_EQ(t("Chart/Resources/F/media/x.xml"), "none");
    EXPECT_EQ(t("Chart/Resources/p.png"), "none");
    EXPECT_EQ(t("Chart/Resources/H/p.png"), "none");
    // The unclosed Default makes the list of folder G unreadable. That is reported as an error and
    // not taken for a part without a type.
    EXPECT_EQ(t("Chart/Resources/G/p.png"), "INVALID_CHART_CONTENT_TYPES");

    // The relationship type decides before the extension, so a chart style stays a chart style
    // even when named png.
    EXPECT_EQ(chart_part_content_type("x/chartStyle", "png"), "application/vnd.ms-office.chartstyle+xml");
    EXPECT_EQ(chart_part_content_type("x/chartColorStyle", "xml"), "application/vnd.ms-office.chartcolorstyle+xml");
    EXPECT_EQ(chart_part_content_type("x/chart", "bin"), kChartContentType);
    // Relationship types are compared with case, so ChartStyle is not the style type and the
    // extension decides. Extensions are compared without case, as JPEG shows.
    EXPECT_EQ(chart_part_content_type("x/ChartStyle", "JPEG"), "image/jpeg");
    EXPECT_EQ(chart_part_content_type("x/package", "xlsx"),
              "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");
    // An unknown or empty extension falls back to the OLE object type, so every lookup gives some
    // type.
    EXPECT_EQ(chart_part_content_type("x", "bin"), kOleObjectContentType);
    EXPECT_EQ(chart_part_content_type("x", ""), kOleObjectContentType);
}

// ---- Native chart parts ------------------------------------------------------

constexpr std::string_view kChartXml =
    "<c:chartSpace xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><c:chart><c:plotArea>"
    "<c:barChart><c:barDir val=\"col\"/><c:ser><c:idx val=\"0\"/><c:order val=\"0\"/>"
    "<c:val><c:numRef><c:f>Sheet1!$B$2</c:f><c:numCache><c:ptCount val=\"1\"/><c:pt idx=\"0\"><c:v>4</c:v></c:pt>"
    "</c:numCache></c:numRef></c:val></c:ser></c:barChart></c:plotArea></c:chart>{}</c:chartSpace>";

// The tail goes behind the closing c:chart tag, the place for elements such as c:externalData that
// refer to other parts. An empty tail gives a chart without any reference.
std::string chart_xml(std::string_view tail) {
    std::string s(kChartXml);
    s.replace(s.find("{}"), 2, tail);
    return s;
}

// Members are built in the order they are declared, so hwp and report must stay above ctx, which
// is made from them. The conversion works on these same objects: tests add to hwp after ctx exists
// and read report after the call.
struct Fixture {
    model::HwpDocument hwp;
    worker::ExportReport report;
    HwpToWordContext ctx{hwp, report};
    model::CommonObjAttr common;
    Fixture() {
        ctx.document = tressel::doc::new_word_document();
        // Object sizes are in hundredths of a point: 14150 comes out as 141.5 pt and 7200 as 72
        // pt.
        common.width = 14150;
        common.height = 7200;
        common.description = "chart";
    }
    // The list of embedded parts is itself kept in side_data, as lines of tab-separated fields: P
    // for a part with its content type, R for a relation with its owner, id, type, target and
    // mode. Before the first part is added there is no entry, which reads here as empty.
    std::string manifest() const {
        auto it = ctx.document.side_data.find("tressel:embedded.parts");
        return it == ctx.document.side_data.end() ? "" : text_of(it->second);
    }
};

// Values go in without escaping, so pass only text that is valid inside an XML attribute.
std::string rel(std::string_view id, std::string_view type, std::string_view target, bool external = false) {
    return "<Relationship Id=\"" + std::string(id) + "\" Type=\"" + std::string(type) + "\" Target=\"" +
           std::string(target) + "\"" + (external ? " TargetMode=\"External\"" : "") + "/>";
}
std::string rels(std::string_view body) { return "<Relationships>" + std::string(body) + "</Relationships>"; }

TEST(NativeCharts, WithoutSource) {
    Fixture f;
    // No source means that no related part can be looked up. This chart refers to none, so it can
    // be carried on its own.
    auto r = convert_native_chart_to_word(f.ctx, f.common, {}, bytes(chart_xml("")), std::nullopt);
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(f.manifest(), "P\tword/charts/hwpChart0.xml\t" + std::string(kChartContentType) + "\n");
    // With nothing to drop, the chart is stored byte for byte.
    EXPECT_EQ(text_of(f.ctx.document.side_data.at("word/charts/hwpChart0.xml")), chart_xml(""));
    const auto& g = std::get<doc::obj::Graphic>(r->v);
    EXPECT_FLOAT_EQ(g.w, 141.5f);
    EXPECT_FLOAT_EQ(g.h, 72.0f);
    EXPECT_EQ(g.alt, "chart");
    // The drawing is carried as XML with references beside it. The id rIdChart in the XML means
    // nothing until the entry in refs ties it to the stored part, so the two have to stay in step.
    ASSERT_TRUE(g.graphic->source);
    EXPECT_EQ((*g.graphic->source)->xml,
              "<a:graphic xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
              "xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" "
              "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
              "<a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/chart\">"
              "<c:chart r:id=\"rIdChart\"/></a:graphicData></a:graphic>");
    ASSERT_EQ((*g.graphic->source)->refs.size(), 1u);
    EXPECT_EQ((*g.graphic->source)->refs[0].target, "word/charts/hwpChart0.xml");
    EXPECT_EQ(f.report.source.charts, 1u);
    ASSERT_EQ(f.report.items.size(), 1u);
    EXPECT_EQ(f.report.items[0].reasonCode, "PRESERVED_NATIVE_CHART");
    EXPECT_EQ(f.report.items[0].sourceId, "drawing/0");

    // References without a source: refused before anything is added.
    Fixture g2;
    auto refused = convert_native_chart_to_word(g2.ctx, g2.common, {}, bytes(chart_xml("<c:externalData r:id=\"rId1\"/>")),
                                                std::nullopt);
    EXPECT_EQ(code_of(refused), "CHART_RELATED_PART_MISSING");
    EXPECT_TRUE(g2.ctx.document.side_data.empty());
    EXPECT_TRUE(g2.report.items.empty());

    Fixture g3;
    // Well-formed XML is not enough: the bytes also have to be a chart, or nothing is converted.
    EXPECT_EQ(code_of(convert_native_chart_to_word(g3.ctx, g3.common, {}, bytes("<x/>"), std::nullopt)), "INVALID_CHART_XML");
}

// Follows relations depth first, and the order of the expected manifest lines depends on it. Below
// the drawing, its own relation rIdImg is written before the chart's relation rId3 to that
// drawing, because a part is finished before the line that points at it.
TEST(NativeCharts, RelatedPartsWalk) {
    Fixture f;
    // The image is reached twice, from the chart as rId2 and from the drawing as rIdImg, but is
    // copied once as hwpRelated3 and shared. rId4 leads back to the chart itself and resolves to
    // the part already stored, so a loop ends there. rId9 points outside the package.
    std::map<std::string, model::Bytes> parts{
        {"Chart/chart1.xml", bytes(chart_xml("<c:userShapes r:id=\"rId3\"/><c:externalData r:id=\"rId9\"/>"))},
        {"Chart/_rels/chart1.xml.rels",
         bytes(rels(rel("rId1", "x/chartStyle", "style1.xml") + rel("rId2", "x/image", "../Resources/a/image1.PNG") +
                    rel("rId3", "x/chartUserShapes", "drawing1.xml") + rel("rId4", "x/chart", "chart1.xml") +
                    rel("rId9", "x/package", "https://example.com/book.xlsx", true)))},
        {"Chart/style1.xml", bytes("<cs:chartStyle/>")},
        {"Resources/a/image1.PNG", bytes("png-bytes")},
        {"Chart/drawing1.xml", bytes("<c:userShapes><a:blip r:embed=\"rIdImg\"/></c:userShapes>")},
        {"Chart/_rels/drawing1.xml.rels", bytes(rels(rel("rIdImg", "x/image", "../Resources/a/image1.PNG")))},
    };
    auto resolver = std::make_shared<AuxChartResolver>(parts);
    auto r = convert_native_chart_to_word(f.ctx, f.common, {}, parts["Chart/chart1.xml"],
                                          ChartSource{resolver, "Chart/chart1.xml"});
    ASSERT_TRUE(r) << r.error();
    // The manifest entry is made by the chart's own line: the first copy is number 2.
    EXPECT_EQ(f.manifest(),
              "P\tword/charts/hwpChart0.xml\t" + std::string(kChartContentType) + "\n"
              "P\tword/charts/hwpRelated2.xml\tapplication/vnd.ms-office.chartstyle+xml\n"
              "R\tword/charts/hwpChart0.xml\trId1\tx/chartStyle\tword/charts/hwpRelated2.xml\tI\n"
              "P\tword/charts/hwpRelated3.PNG\timage/png\n"
              "R\tword/charts/hwpChart0.xml\trId2\tx/image\tword/charts/hwpRelated3.PNG\tI\n"
              "P\tword/charts/hwpRelated4.xml\tapplication/xml\n"
              "R\tword/charts/hwpRelated4.xml\trIdImg\tx/image\tword/charts/hwpRelated3.PNG\tI\n"
              "R\tword/charts/hwpChart0.xml\trId3\tx/chartUserShapes\tword/charts/hwpRelated4.xml\tI\n"
              "R\tword/charts/hwpChart0.xml\trId4\tx/chart\tword/charts/hwpChart0.xml\tI\n");
    // The external workbook is not kept: its element goes, the cached values stay.
    const std::string chart = text_of(f.ctx.document.side_data.at("word/charts/hwpChart0.xml"));
    EXPECT_EQ(chart, chart_xml("<c:userShapes r:id=\"rId3\"/>"));
    // The external relation is reported as excluded before the chart is reported as kept. It costs
    // the chart one element and does not fail the conversion.
    ASSERT_EQ(f.report.items.size(), 2u);
    EXPECT_EQ(f.report.items[0].disposition, "excluded");
    EXPECT_EQ(f.report.items[0].reasonCode, "INVALID_CHART_PART_PATH");
    EXPECT_EQ(f.report.items[1].reasonCode, "PRESERVED_NATIVE_CHART");
    // What the DOCX side reads of the manifest.
    const auto parsed = tressel::docx::parse_embedded_parts_manifest(f.manifest());
    // Four parts: the chart, the style, the image and the drawing. The chart owns the relations
    // rId1 to rId4; rIdImg belongs to the drawing, and rId9 was never written.
    EXPECT_EQ(parsed.size(), 4u);
    EXPECT_EQ(parsed.at("word/charts/hwpChart0.xml").relationships.size(), 4u);
}

TEST(NativeCharts, WalkFailures) {
    // Takes parts by value, since it adds the chart to them. The default tail refers to rId1, so a
    // case that gives no relation for rId1 fails unless it passes another tail.
    auto run = [](std::map<std::string, model::Bytes> parts, std::string tail = "<c:userShapes r:id=\"rId1\"/>") {
        Fixture f;
        parts["Chart/chart1.xml"] = bytes(chart_xml(tail));
        auto resolver = std::make_shared<AuxChartResolver>(parts);
        return code_of(convert_native_chart_to_word(f.ctx, f.common, {}, parts["Chart/chart1.xml"],
                                                    ChartSource{resolver, "Chart/chart1.xml"}));
    };
    EXPECT_EQ(run({}), "CHART_RELATED_PART_MISSING");
    // The same missing relations part is no error once the chart refers to nothing.
    EXPECT_EQ(run({}, ""), "ok");
    EXPECT_EQ(run({{"Chart/_rels/chart1.xml.rels", bytes(rels(rel("rId1", "t", "gone.xml")))}}),
              "CHART_RELATED_PART_MISSING");
    // Both targets exist here, so the repeated id alone is the cause: a reference to rId1 could
    // mean either part.
    EXPECT_EQ(run({{"Chart/_rels/chart1.xml.rels", bytes(rels(rel("rId1", "t", "a.xml") + rel("rId1", "t", "b.xml")))},
                   {"Chart/a.xml", bytes("<a/>")},
                   {"Chart/b.xml", bytes("<b/>")}}),
              "DUPLICATE_CHART_RELATION");
    // A copied XML part is scanned for references like the chart itself, and rIdX has no relation
    // behind it. The next case has the same bytes under the extension bin, where they are copied
    // without being scanned.
    EXPECT_EQ(run({{"Chart/_rels/chart1.xml.rels", bytes(rels(rel("rId1", "t", "a.xml")))},
                   {"Chart/a.xml", bytes("<a r:id=\"rIdX\"/>")}}),
              "CHART_RELATED_PART_MISSING");
    EXPECT_EQ(run({{"Chart/_rels/chart1.xml.rels", bytes(rels(rel("rId1", "t", "a.bin")))},
                   {"Chart/a.bin", bytes("<a r:id=\"rIdX\"/>")}}),
              "ok");
    // A target inside the package that climbs above its root fails the whole chart, unlike an
    // external one, which is only left out.
    EXPECT_EQ(run({{"Chart/_rels/chart1.xml.rels", bytes(rels(rel("rId1", "t", "../../../x")))}}), "INVALID_CHART_PART_PATH");
    EXPECT_EQ(run({{"Chart/_rels/chart1.xml.rels", bytes("<Relationships><Relationship/>")}}), "INVALID_CHART_RELATION");

    // A chain of parts each pointing at the next: 16 levels below the chart pass, 17 do not.
    auto chain = [&](int levels) {
        // For 2 levels the chart points at p1.bin and p1.bin at p2.bin, which gets no relations
        // part and so ends the chain. Bin parts hold no references to scan, so the walk follows
        // the relations alone.
        std::map<std::string, model::Bytes> parts;
        parts["Chart/_rels/chart1.xml.rels"] = bytes(rels(rel("rId1", "t", "p1.bin")));
        for (int i = 1; i <= levels; ++i) {
            parts["Chart/p" + std::to_string(i) + ".bin"] = bytes("x");
            if (i < levels)
                parts["Chart/_rels/p" + std::to_string(i) + ".bin.rels"] =
                    bytes(rels(rel("rId1", "t", "p" + std::to_string(i + 1) + ".bin")));
        }
        return run(parts);
    };
    EXPECT_EQ(chain(16), "ok");
    EXPECT_EQ(chain(17), "CHART_RELATED_PART_LIMIT");
}

TEST(NativeCharts, CopiedNamesAndParts) {
    // Gives the name under which one related part is copied, or the error code. The target is both
    // the relation's target and the file name in Chart, so it always resolves.
    auto copy_name = [](std::string_view target) {
        Fixture f;
        std::map<std::string, model::Bytes> parts{
            {"Chart/chart1.xml", bytes(chart_xml(""))},
            {"Chart/_rels/chart1.xml.rels", bytes(rels(rel("rId1", "t", target)))},
            {"Chart/" + std::string(target), bytes("x")},
        };
        auto resolver = std::make_shared<AuxChartResolver>(parts);
        auto r = convert_native_chart_to_word(f.ctx, f.common, {}, parts["Chart/chart1.xml"],
                                              ChartSource{resolver, "Chart/chart1.xml"});
        if (!r) return r.error();
        for (const auto& [name, b] : f.ctx.document.side_data)
            if (name.starts_with("word/charts/hwpRelated")) return name;
        // The explicit std::string matters: the lambda's return type is deduced, and a bare
        // literal would not match the other returns.
        return std::string("none");
    };
    // The copy gets a new number but keeps the extension, case included. Anything other than
    // letters and digits turns the extension into bin, and so does a length above 12: abcdefghijkl
    // has 12 characters and stays, abcdefghijklm has 13. An empty extension stays empty behind its
    // dot.
    EXPECT_EQ(copy_name("image1.PNG"), "word/charts/hwpRelated2.PNG");
    EXPECT_EQ(copy_name("data.x-y"), "word/charts/hwpRelated2.bin");
    EXPECT_EQ(copy_name("book.abcdefghijklm"), "word/charts/hwpRelated2.bin");
    EXPECT_EQ(copy_name("book.abcdefghijkl"), "word/charts/hwpRelated2.abcdefghijkl");
    EXPECT_EQ(copy_name("dot."), "word/charts/hwpRelated2.");

    Fixture f;
    // The size limit itself is still accepted, one byte more is not.
    EXPECT_EQ(code_of(add_embedded_part(f.ctx, "a", "t", model::Bytes(kChartPartLimit, 1))), "ok");
    EXPECT_EQ(code_of(add_embedded_part(f.ctx, "b", "t", model::Bytes(kChartPartLimit + 1, 1))), "DRAWING_PART_LIMIT");
    // The manifest has one record a line, so a line break in a part name would split the record.
    // Such a name is refused with the same code as a part that is too large.
    EXPECT_EQ(code_of(add_embedded_part(f.ctx, "c\n", "t", {})), "DRAWING_PART_LIMIT");
    // Adding a name again is no error: the bytes are replaced, while the manifest keeps the old
    // line and gets a second one behind it.
    EXPECT_EQ(code_of(add_embedded_part(f.ctx, "a", "t2", bytes("x"))), "ok");
    EXPECT_EQ(f.manifest(), "P\ta\tt\nP\ta\tt2\n");
    EXPECT_EQ(text_of(f.ctx.document.side_data.at("a")), "x");

    // Only names below Chart/ count, compared with case, so chart/b.xml and the bare name Chart
    // are left out. For a name given twice the later bytes win.
    std::vector<model::DocumentExtraEntry> entries{
        {"Chart/a.xml", bytes("1")}, {"chart/b.xml", bytes("2")}, {"Chart", bytes("3")}, {"Chart/a.xml", bytes("4")}};
    const auto collected = collect_chart_resource_parts(entries);
    ASSERT_EQ(collected.size(), 1u);
    EXPECT_EQ(collected.at("Chart/a.xml"), bytes("4"));
}

TEST(NativeCharts, DropElementsUsingIds) {
    // Removing b takes its content along, so c goes although its id y is not listed. d goes
    // through r:link, and e stays because z is not in the list.
    EXPECT_EQ(drop_elements_using_ids("<a><b r:id=\"x\"><c r:id=\"y\"/></b><d r:link=\"x\"/><e r:id=\"z\"/></a>", {"x"}),
              "<a><e r:id=\"z\"/></a>");
    // The inner b has the same name, so the element must end at its matching end tag and not at
    // the first one found. Ending too early would leave a stray end tag in front of the text t.
    EXPECT_EQ(drop_elements_using_ids("<a><b r:id=\"x\"><b/></b>t</a>", {"x"}), "<a>t</a>");
    EXPECT_EQ(drop_elements_using_ids("<a/>", {"x"}), "<a/>");
}

// ---- Chart objects -----------------------------------------------------------

model::ChartShape column_chart() {
    model::ChartShape c;
    c.common.width = 20000;
    c.common.height = 10000;
    c.common.description = "sales";
    c.chart_type = model::ChartType::Column;
    c.category_axis = model::ChartCategoryAxis{{"Q1", "Q2"}, std::nullopt};
    // The series colour has red in the high byte: 0xFF8000 is expected as 255, 128, 0 further
    // down. South has no colour, which is not the same as black.
    c.series.push_back({"North", {}, {1.5, 2.5}, 0xFF8000});
    c.series.push_back({"South", {}, {3, 4}, std::nullopt});
    return c;
}

TEST(ChartObjects, NativeWordChart) {
    Fixture f;
    model::ChartShape c = column_chart();
    c.legend_shown = true;
    c.legend_position = 5;
    c.title = "Sales";
    c.value_axis = model::ChartValueAxis{0.0, 10.0, std::nullopt};
    // A fill colour is stored the other way round from a series colour, with red in the low byte:
    // 0x0000FF comes out as 255, 0, 0. Mixing up the two orders would swap red and blue.
    c.drawing.fill.solid = model::SolidFill{0x0000FF, 0, -1};
    auto r = convert_chart_object_to_word_inner(f.ctx, c, {});
    ASSERT_TRUE(r) << r.error();
    const auto& g = std::get<doc::obj::Graphic>(r->v);
    // A chart built from its data carries a ChartSpec and no source XML; a kept chart part is the
    // other way round. This is how the tests tell the two routes apart, together with the reason
    // code and the empty side data.
    ASSERT_TRUE(g.graphic->chart);
    const doc::ChartSpec& spec = *g.graphic->chart;
    EXPECT_EQ(spec.kind, doc::ChartKind::Column);
    EXPECT_EQ(spec.categories, (std::vector<std::string>{"Q1", "Q2"}));
    ASSERT_EQ(spec.series.size(), 2u);
    EXPECT_EQ(spec.series[0].values, (std::vector<std::optional<double>>{1.5, 2.5}));
    EXPECT_EQ(spec.legend, doc::LegendPosition::Top);
    EXPECT_EQ(spec.title, "Sales");
    EXPECT_EQ(spec.options.value_max, 10.0);
    // Trailing default formats are dropped by the canonical form.
    ASSERT_EQ(spec.formatting.series.size(), 1u);
    EXPECT_EQ(spec.formatting.series[0].fill, (doc::Rgb{255, 128, 0}));
    // Before the canonical form there is one format for each series, two here. The second has no
    // fill and is last, so it is the one missing from the spec above.
    EXPECT_EQ(chart_series_formats(c).size(), 2u);
    EXPECT_FALSE(chart_series_formats(c)[1].fill);
    EXPECT_EQ(spec.formatting.chart.fill, (doc::Rgb{255, 0, 0}));
    EXPECT_FALSE(g.graphic->items.empty());
    EXPECT_FALSE(g.graphic->source);
    EXPECT_FLOAT_EQ(g.w, 200.0f);
    EXPECT_EQ(f.report.source.charts, 1u);
    ASSERT_EQ(f.report.items.size(), 1u) << f.report.items.back().reasonCode;
    EXPECT_EQ(f.report.items[0].reasonCode, "NATIVE_CHART");
    EXPECT_TRUE(f.ctx.document.side_data.empty());
}

TEST(ChartObjects, KindsLegendsAndRefusals) {
    for (auto [type, kind] : {std::pair{model::ChartType::Bar, doc::ChartKind::Bar},
                              std::pair{model::ChartType::Column, doc::ChartKind::Column},
                              std::pair{model::ChartType::Pie, doc::ChartKind::Pie}}) {
        Fixture f;
        model::ChartShape c = column_chart();
        c.chart_type = type;
        auto r = convert_chart_object_to_word_inner(f.ctx, c, {});
        ASSERT_TRUE(r) << r.error();
        EXPECT_EQ(std::get<doc::obj::Graphic>(r->v).graphic->chart->kind, kind);
    }
    // Position 7 is the bottom and 1 the left. Position 8 gives no legend even though the legend
    // is shown, and a hidden legend gives none whatever its position.
    for (auto [shown, pos, legend] : {std::tuple{true, 7, std::optional(doc::LegendPosition::Bottom)},
                                      std::tuple{true, 8, std::optional<doc::LegendPosition>()},
                                      std::tuple{false, 0, std::optional<doc::LegendPosition>()},
                                      std::tuple{true, 1, std::optional(doc::LegendPosition::Left)}}) {
        Fixture f;
        model::ChartShape c = column_chart();
        c.legend_shown = shown;
        c.legend_position = static_cast<uint8_t>(pos);
        auto r = convert_chart_object_to_word_inner(f.ctx, c, {});
        ASSERT_TRUE(r);
        EXPECT_EQ(std::get<doc::obj::Graphic>(r->v).graphic->chart->legend, legend) << pos;
    }
    // Takes the shape by value and uses a new fixture each time, so no call sees the report or
    // parts of an earlier one.
    auto code = [](model::ChartShape c) {
        Fixture f;
        return code_of(convert_chart_object_to_word_inner(f.ctx, c, {}));
    };
    // An unknown type cannot be built from data, and XML that is not a chart does not help. With
    // real chart XML the same object passes, because the XML is kept as it is and the type is not
    // needed.
    model::ChartShape unknown = column_chart();
    unknown.chart_type = model::ChartType::Unknown;
    EXPECT_EQ(code(unknown), "UNSUPPORTED_CHART_TYPE");
    unknown.chart_xml = bytes("<not-a-chart/>");
    EXPECT_EQ(code(unknown), "UNSUPPORTED_CHART_TYPE");
    unknown.chart_xml = bytes(chart_xml(""));
    EXPECT_EQ(code(unknown), "ok");
    // Own XML that needs parts the object does not have: carried from its data.
    model::ChartShape linked = column_chart();
    linked.chart_xml = bytes(chart_xml("<c:externalData r:id=\"rId1\"/>"));
    {
        Fixture f;
        auto r = convert_chart_object_to_word_inner(f.ctx, linked, {});
        ASSERT_TRUE(r) << r.error();
        EXPECT_TRUE(std::get<doc::obj::Graphic>(r->v).graphic->chart);
        EXPECT_TRUE(f.ctx.document.side_data.empty());
    }
    // One value that is not a number refuses the whole chart; it is not turned into a gap.
    model::ChartShape nan = column_chart();
    nan.series[1].values[0] = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(code(nan), "INVALID_CHART_VALUES");
    // Too many categories and an overlong series name share one code, so the code does not tell
    // which of them was too large.
    model::ChartShape many = column_chart();
    many.category_axis->categories.assign(4001, "c");
    EXPECT_EQ(code(many), "CHART_DATA_LIMIT");
    model::ChartShape long_name = column_chart();
    long_name.series[0].name = std::string(300, 'n');
    EXPECT_EQ(code(long_name), "CHART_DATA_LIMIT");

    // Categories from the first series when the axis has none.
    Fixture f;
    model::ChartShape from_series = column_chart();
    from_series.category_axis.reset();
    from_series.series[0].categories = {"a", "b"};
    auto r = convert_chart_object_to_word_inner(f.ctx, from_series, {});
    ASSERT_TRUE(r);
    EXPECT_EQ(std::get<doc::obj::Graphic>(r->v).graphic->chart->categories, (std::vector<std::string>{"a", "b"}));
    // No axis and no series still converts, to a chart with an empty category list.
    model::ChartShape empty = column_chart();
    empty.category_axis.reset();
    empty.series.clear();
    Fixture g;
    auto e = convert_chart_object_to_word_inner(g.ctx, empty, {});
    ASSERT_TRUE(e) << e.error();
    EXPECT_TRUE(std::get<doc::obj::Graphic>(e->v).graphic->chart->categories.empty());
}

TEST(ChartObjects, PatchedChartPart) {
    Fixture f;
    model::ChartShape c = column_chart();
    // The axis title holds characters that XML reserves, so it shows whether the text is escaped
    // before it is put into the chart part.
    c.value_axis = model::ChartValueAxis{std::nullopt, std::nullopt, "Units & <more>"};
    // West repeats the chart's categories and needs none of its own. East differs and has three
    // categories for two values, so its list must be written as given and not cut to the number of
    // values.
    c.series.push_back({"West", {"Q1", "Q2"}, {5, 6}, std::nullopt});
    c.series.push_back({"East", {"x", "y", "z"}, {7, 8}, std::nullopt});
    auto r = convert_chart_object_to_word_inner(f.ctx, c, {});
    ASSERT_TRUE(r) << r.error();
    ASSERT_EQ(f.report.items.size(), 1u);
    // The same kind of object as in the native test now ends as a stored chart part, because of
    // the axis title and the differing categories set above.
    EXPECT_EQ(f.report.items[0].reasonCode, "PRESERVED_NATIVE_CHART");
    const std::string xml = text_of(f.ctx.document.side_data.at("word/charts/hwpChart0.xml"));
    const std::string title = "<c:title><c:tx><c:rich><a:bodyPr/><a:lstStyle/><a:p><a:r><a:t>Units &amp; &lt;more&gt;"
                              "</a:t></a:r></a:p></c:rich></c:tx></c:title>";
    const size_t val = xml.find("<c:valAx>");
    ASSERT_NE(val, std::string::npos);
    // The search starts inside the value axis and the hit must lie before its end tag, which pins
    // the title to that axis. A second hit would mean it was inserted twice.
    const size_t at = xml.find(title, val);
    ASSERT_NE(at, std::string::npos);
    EXPECT_LT(at, xml.find("</c:valAx>"));
    EXPECT_EQ(xml.find(title, at + 1), std::string::npos);
    // The first title after the start of the category axis is the value axis title, so the
    // category axis has got none by mistake. The check also fails when there is no category axis
    // at all.
    EXPECT_EQ(xml.find("<c:title><c:tx>", xml.find("<c:catAx>")) == at, true);
    // The fourth series has categories of its own; the third keeps the chart's.
    EXPECT_EQ(chart_category_literal({"x", "y", "z"}),
              "<c:cat><c:strLit><c:ptCount val=\"3\"/><c:pt idx=\"0\"><c:v>x</c:v></c:pt><c:pt idx=\"1\"><c:v>y</c:v>"
              "</c:pt><c:pt idx=\"2\"><c:v>z</c:v></c:pt></c:strLit></c:cat>");
    std::vector<std::string> series;
    // Cuts out each series from its start tag up to its end tag, so that the categories can be
    // checked series by series and not somewhere in the whole text.
    for (size_t p = xml.find("<c:ser>"); p != std::string::npos; p = xml.find("<c:ser>", p + 1))
        series.push_back(xml.substr(p, xml.find("</c:ser>", p) - p));
    ASSERT_EQ(series.size(), 4u);
    EXPECT_EQ(series[3].find(chart_category_literal({"x", "y", "z"})) != std::string::npos, true) << series[3];
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(series[i].find("<c:v>x</c:v>"), std::string::npos);
        EXPECT_NE(series[i].find("<c:v>Q2</c:v>"), std::string::npos) << series[i];
    }
    // The title and categories are put in as text, so the result is parsed once more to show that
    // it is still a readable chart.
    EXPECT_TRUE(drel::ooxml_chart::parse_ooxml_chart(xml));
}

// ---- OLE objects -------------------------------------------------------------

model::Bytes compound_file(std::vector<std::pair<std::string, model::Bytes>> streams) {
    std::vector<drel::platform::CfbStreamInput> in;
    for (auto& [name, b] : streams) in.push_back({name, b});
    auto out = drel::platform::write_compound_file(in);
    // ASSERT cannot be used in a function that returns a value. A failed write is recorded here,
    // and the empty bytes returned then make the calling test fail on its own checks.
    EXPECT_TRUE(out);
    return out ? *out : model::Bytes{};
}

// A presentation stream holding a small metafile picture.
model::Bytes metafile_presentation() {
    model::Bytes wmf;
    // The words of a metafile header: type 1 (in memory), a header of 9 words, version 0x300.
    for (uint16_t w : {1, 9, 0x300}) drel::base::put_le<uint16_t>(wmf, w);
    // The metafile's length in 16-bit words: 9 for the header, 5 for each of the two window
    // records and 3 for the end record, 22 in all or 44 bytes. Change it together with the
    // records.
    drel::base::put_le<uint32_t>(wmf, 9 + 5 + 5 + 3);
    drel::base::put_le<uint16_t>(wmf, 0);
    // The largest record, also in words: both window records have 5.
    drel::base::put_le<uint32_t>(wmf, 5);
    drel::base::put_le<uint16_t>(wmf, 0);
    // SetWindowOrg (0, 0), SetWindowExt (y -189, x 189), EOF.
    for (uint16_t w : {5, 0, 0x020B, 0, 0}) drel::base::put_le<uint16_t>(wmf, w);
    // A record starts with its length as a 32-bit value, low word first, hence 5, 0. The arguments
    // come in reverse order, y before x, and 0xFF43 is -189 as a signed 16-bit number.
    for (uint16_t w : {5, 0, 0x020C, 0xFF43, 189}) drel::base::put_le<uint16_t>(wmf, w);
    for (uint16_t w : {3, 0, 0}) drel::base::put_le<uint16_t>(wmf, w);
    model::Bytes s;
    // Nine 32-bit values and the metafile's size make 40 bytes in front of the metafile, the 40
    // that the size check below subtracts. The second value is the clipboard format, 3 for a
    // metafile picture, and the last two are the width and height in HIMETRIC.
    for (uint32_t v : {0xFFFFFFFFu, 3u, 4u, 1u, 0xFFFFFFFFu, 2u, 0u, 5001u, 5001u})
        drel::base::put_le<uint32_t>(s, v);
    drel::base::put_le<uint32_t>(s, static_cast<uint32_t>(wmf.size()));
    s.insert(s.end(), wmf.begin(), wmf.end());
    return s;
}

// The base is built first, so ctx exists before the data is added to hwp. Id 1 ties three things
// together: the list entry, the stored content and the object. If one of them changes, the object
// no longer finds its data.
struct OleFixture : Fixture {
    model::OleShape ole;
    OleFixture(model::Bytes data, std::string extension = "OLE") {
        hwp.doc_info.bin_data_list.push_back(model::BinDataEntry{});
        hwp.doc_info.bin_data_list.back().id = 1;
        hwp.doc_info.bin_data_list.back().data_type = model::BinDataType::Storage;
        hwp.bin_data_contents.push_back(model::BinDataContent::in_memory(1, std::move(data), std::move(extension)));
        ole.bin_data_id = 1;
        ole.common.width = 14150;
        ole.common.height = 7200;
        ole.common.description = "object";
    }
};

TEST(OleObjects, PresentationMetafile) {
    auto wmf = drel::parser::presentation_wmf(metafile_presentation());
    ASSERT_TRUE(wmf);
    // The result starts with the key of a placeable metafile. The stream's own metafile has no
    // such header, so the 22 bytes that carry bounds and resolution are made from the window
    // records and the extent.
    EXPECT_EQ(drel::base::ByteCursor::peek<uint32_t>(*wmf, 0), 0x9AC6CDD7u);
    // Bounds (0, -189)-(189, 0) at 96 units an inch: 189 units over 5001 HIMETRIC.
    EXPECT_EQ(static_cast<int16_t>(drel::base::ByteCursor::peek<uint16_t>(*wmf, 8)), -189);
    EXPECT_EQ(drel::base::ByteCursor::peek<uint16_t>(*wmf, 10), 189);
    // The units per inch follow from both sizes: 5001 HIMETRIC at 2540 an inch is about 1.969
    // inches, and 189 units over that is 96.
    EXPECT_EQ(drel::base::ByteCursor::peek<uint16_t>(*wmf, 14), 96);
    uint16_t x = 0;
    // The header's last word is the XOR of the ten before it, so all eleven words together give 0
    // when it is right.
    for (size_t i = 0; i < 22; i += 2) x ^= drel::base::ByteCursor::peek<uint16_t>(*wmf, i);
    EXPECT_EQ(x, 0) << "checksum";
    // The stream has 40 + 44 = 84 bytes, so the result is 22 + 84 - 40 = 66: the new header and
    // the unchanged metafile.
    EXPECT_EQ(wmf->size(), 22 + metafile_presentation().size() - 40);
    model::Bytes other = metafile_presentation();
    // Byte 4 is the low byte of the clipboard format. Changing 3 to 14 says that the data is no
    // longer this kind of metafile, and it is refused although the bytes behind it are the same.
    other[4] = 14;
    EXPECT_FALSE(drel::parser::presentation_wmf(other));
    const model::Bytes whole = metafile_presentation();
    // The first 50 bytes hold the 40 in front and only 10 of the 44 metafile bytes. Data shorter
    // than its stated size gives no picture.
    EXPECT_FALSE(drel::parser::presentation_wmf(model::Bytes(whole.begin(), whole.begin() + 50)));
}

TEST(OleObjects, PreservedWithPreview) {
    const model::Bytes bmp = [] {
        model::Bytes b{'B', 'M'};
        b.resize(64, 0);
        return b;
    }();
    model::Bytes native;
    // The native stream is a 32-bit length followed by the data, here a picture that can serve as
    // preview.
    drel::base::put_le<uint32_t>(native, static_cast<uint32_t>(bmp.size()));
    native.insert(native.end(), bmp.begin(), bmp.end());
    // Both possible previews are present, and the wmf name expected below shows that the
    // presentation stream is taken before the native picture.
    const model::Bytes cfb = compound_file({{"\x01Ole10Native", native}, {"\x02OlePres000", metafile_presentation()}});
    OleFixture f(cfb);
    // The number in the new names is the count of media already in the document, so four
    // placeholders give 4. The ids inside the object XML follow it: 1025 + 4 = 1029 for the shape
    // and 4 + 1 = 5 for the object.
    for (int i = 0; i < 4; ++i) f.ctx.document.media["m" + std::to_string(i)] = nullptr;
    auto r = convert_ole_object_to_word_inner(f.ctx, f.ole, {});
    ASSERT_TRUE(r) << r.error();
    const auto& image = std::get<doc::obj::Image>(r->v);
    EXPECT_EQ(image.media, "hwp-ole-4.wmf");
    EXPECT_EQ(image.alt, "object");
    EXPECT_FLOAT_EQ(image.w, 141.5f);
    ASSERT_TRUE(image.ole);
    EXPECT_EQ((*image.ole)->xml,
              "<w:object xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
              "xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:o=\"urn:schemas-microsoft-com:office:office\" "
              "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
              "<v:shape id=\"_x0000_i1029\" type=\"#_x0000_t75\" style=\"width:141.5pt;height:72pt\">"
              "<v:imagedata r:id=\"rIdPreview\"/></v:shape><o:OLEObject Type=\"Embed\" ProgID=\"Package\" "
              "ShapeID=\"_x0000_i1029\" DrawAspect=\"Content\" ObjectID=\"_5\" r:id=\"rIdOle\"/></w:object>");
    // The XML names its parts only by rIdPreview and rIdOle, and these two references tie the ids
    // to the stored parts. The order is fixed here as preview, then object, while the manifest
    // lists the object first.
    ASSERT_EQ((*image.ole)->refs.size(), 2u);
    EXPECT_EQ((*image.ole)->refs[0].target, "word/media/hwpOle4.wmf");
    EXPECT_EQ((*image.ole)->refs[1].target, "word/embeddings/hwpOle4.bin");
    // The whole compound file is embedded, not just its native stream.
    EXPECT_EQ(f.ctx.document.side_data.at("word/embeddings/hwpOle4.bin")->size(), cfb.size());
    EXPECT_EQ(f.manifest(), "P\tword/embeddings/hwpOle4.bin\t" + std::string(kOleObjectContentType) +
                                "\nP\tword/media/hwpOle4.wmf\timage/x-wmf\n");
    EXPECT_EQ(f.report.source.shapes, 1u);
    EXPECT_EQ(f.report.items.back().reasonCode, "PRESERVED_OLE_OBJECT");

    // Without a presentation the native raster is the preview.
    OleFixture g(compound_file({{"\x01Ole10Native", native}}));
    auto r2 = convert_ole_object_to_word_inner(g.ctx, g.ole, {});
    ASSERT_TRUE(r2) << r2.error();
    EXPECT_EQ(std::get<doc::obj::Image>(r2->v).media, "hwp-ole-0.bmp");
}

TEST(OleObjects, FallbacksAndRefusals) {
    {
        // The data is no compound file, so there is no object to embed. Its stored preview is
        // still shown as a plain picture, with no embedded part, and the report says that only the
        // look was kept.
        OleFixture f(bytes("abc"));
        f.ole.preview = model::OlePreviewPicture{bytes("png"), model::OlePreviewFormat::Png};
        auto r = convert_ole_object_to_word_inner(f.ctx, f.ole, {});
        ASSERT_TRUE(r) << r.error();
        const auto& image = std::get<doc::obj::Image>(r->v);
        EXPECT_EQ(image.media, "hwp-ole-0.png");
        EXPECT_FALSE(image.ole);
        EXPECT_EQ(f.report.items.back().reasonCode, "OLE_PREVIEW_FALLBACK");
        EXPECT_EQ(f.report.items.back().disposition, "visual-fallback");
        EXPECT_TRUE(f.ctx.document.side_data.empty());
    }
    {
        // A valid compound file, but without a presentation, a native picture or a stored preview
        // there is nothing to show. The object is refused and reported as blocked, and the shape
        // counter stays at 0 because it goes up only for what is converted.
        OleFixture f(compound_file({{"Contents", bytes("x")}}));
        auto r = convert_ole_object_to_word_inner(f.ctx, f.ole, {});
        EXPECT_EQ(code_of(r), "OLE_PREVIEW_MISSING");
        ASSERT_EQ(f.report.items.size(), 1u);
        EXPECT_EQ(f.report.items[0].disposition, "blocked");
        EXPECT_EQ(f.report.source.shapes, 0u);
    }
    {
        // A chart stream inside the compound file: a native chart, its own preview unused.
        OleFixture f(compound_file({{"OOXMLChartContents", bytes(chart_xml(""))}}));
        // A usable preview is set on purpose: the media list must stay empty, which shows that the
        // chart is tried first and the preview is then not added.
        f.ole.preview = model::OlePreviewPicture{bytes("png"), model::OlePreviewFormat::Png};
        auto r = convert_ole_object_to_word_inner(f.ctx, f.ole, {});
        ASSERT_TRUE(r) << r.error();
        EXPECT_TRUE(std::holds_alternative<doc::obj::Graphic>(r->v));
        EXPECT_TRUE(f.ctx.document.media.empty());
    }
    {
        // A chart stream that needs parts the object lacks: a plain OLE object.
        OleFixture f(compound_file({{"OOXMLChartContents", bytes(chart_xml("<c:externalData r:id=\"rId1\"/>"))}}));
        // The failed chart attempt must not end the conversion. The object still has its compound
        // file and this preview, so it is embedded as an ordinary OLE object.
        f.ole.preview = model::OlePreviewPicture{bytes("emf"), model::OlePreviewFormat::Emf};
        auto r = convert_ole_object_to_word_inner(f.ctx, f.ole, {});
        ASSERT_TRUE(r) << r.error();
        EXPECT_EQ(std::get<doc::obj::Image>(r->v).media, "hwp-ole-0.emf");
        EXPECT_EQ(f.report.items.back().reasonCode, "PRESERVED_OLE_OBJECT");
    }
}

TEST(OleObjects, PackageCharts) {
    // An HWPX chart item without a stream name of its own, 3 above the base:
    // its parts come from the document's chart parts as Chart/chart3.xml.
    auto run = [](uint16_t id) {
        Fixture f;
        // The content is the chart XML itself, marked by its extension ooxml_chart, and not a
        // compound file. It refers to rId1, so it converts only when its relations are found among
        // the extra entries.
        f.hwp.bin_data_contents.push_back(
            model::BinDataContent::in_memory(id, bytes(chart_xml("<c:userShapes r:id=\"rId1\"/>")), "ooxml_chart"));
        f.hwp.extra_entries.push_back({"Chart/_rels/chart3.xml.rels", bytes(rels(rel("rId1", "t", "d.xml")))});
        f.hwp.extra_entries.push_back({"Chart/d.xml", bytes("<d/>")});
        model::OleShape ole;
        ole.bin_data_id = id;
        return code_of(convert_ole_object_to_word_inner(f.ctx, ole, {}));
    };
    // The chart number is the id less 60000: 60003 gives 3, whose relations part is in the
    // document. 60000 itself gives no chart3.xml, so rId1 leads nowhere and the conversion is
    // refused.
    EXPECT_EQ(run(60003), "ok");
    EXPECT_EQ(run(60000), "CHART_RELATED_PART_MISSING");
}

}  // namespace
}  // namespace mirn::hwp_to_word

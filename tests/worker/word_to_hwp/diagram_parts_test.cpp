// The kept parts of a SmartArt diagram reached from its relationships.

#include <gtest/gtest.h>

#include <functional>

#include "worker/word_to_hwp/diagram_parts.h"
#include "worker/word_to_hwp/driver.h"
#include "worker/word_to_hwp/graphic_frames.h"
#include "worker/word_to_hwp/native_parts.h"

namespace mirn::word_to_hwp {
namespace {

// Builds small documents with kept SmartArt parts and a manifest, then checks which part names the
// two consume functions mark as handled and how they refuse bad input. DiagramFixture collects
// manifest rows and part bytes, and its run() writes the manifest, calls consume_diagram_parts and
// returns the status with the handled names and report items. The refusal cases each change one
// thing in the graph from with_parts(). The last test takes its parts from rebind_native_graphic
// instead and leaves the fixture aside.
constexpr std::string_view kData = "word/diagrams/data1.xml";
constexpr std::string_view kDrawing = "word/diagrams/drawing1.xml";
constexpr std::string_view kImage = "word/media/image1.png";
const std::string kOffice = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
const std::string kDrawingType = "http://schemas.microsoft.com/office/2007/relationships/diagramDrawing";

// parts and rels hold the manifest as text until run() joins them. A test can therefore change
// word.side_data on its own and make manifest and bytes disagree.
struct DiagramFixture {
    doc::WordDocument word = doc::new_word_document();
    std::string parts, rels;
    doc::Embedded source;

    // Adds a tab-separated "P" row with name and type, and stores the bytes under the same name; a
    // part needs both to be found.
    void part(std::string_view name, std::string_view type, std::string_view data) {
        parts += "P\t" + std::string(name) + "\t" + std::string(type) + "\n";
        word.side_data[std::string(name)] = std::make_shared<const std::vector<uint8_t>>(data.begin(), data.end());
    }
    void rel(std::string_view from, std::string_view id, std::string_view type, std::string_view to) {
        rels += "R\t" + std::string(from) + "\t" + std::string(id) + "\t" + std::string(type) + "\t" +
                std::string(to) + "\tI\n";
    }
    struct Outcome {
        Status status;
        NameSet consumed;
        std::vector<worker::ReportItem> items;
    };
    // Writes only the manifest entry of side_data, so parts a test has erased or replaced stay
    // that way.
    Outcome run() {
        const std::string text = parts + rels;
        word.side_data["tressel:embedded.parts"] = std::make_shared<const std::vector<uint8_t>>(text.begin(), text.end());
        worker::ExportReport report;
        WordToHwpContext ctx(word, report, initial_hwp_document());
        // Braces evaluate their members from left to right, so the handled names and items are
        // copied after consume_diagram_parts has run. The order of Outcome's fields matters for
        // this.
        Outcome o{consume_diagram_parts(ctx, source, "s0/b0/o0"), ctx.handled_names, report.items};
        return o;
    }
};

// The source refers only to the data part; the drawing is reached through it, and the image both
// from the data part and from the drawing. The walk has to follow relationships of relationships
// and cope with meeting a part twice.
DiagramFixture with_parts() {
    DiagramFixture f;
    f.part(kData, "application/vnd.openxmlformats-officedocument.drawingml.diagramData+xml", "<dgm:dataModel xmlns:dgm=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\"/>");
    f.part(kDrawing, "application/vnd.ms-office.drawingml.diagramDrawing+xml", "<dsp:drawing xmlns:dsp=\"http://schemas.microsoft.com/office/drawing/2008/diagram\"/>");
    f.part(kImage, "image/png", "\x89PNG");
    f.rel(kData, "rId1", kDrawingType, kDrawing);
    f.rel(kData, "rId2", kOffice + "/image", kImage);
    f.rel(kDrawing, "rId1", kOffice + "/image", kImage);
    f.source.refs = {{"rId4", kOffice + "/diagramData", std::string(kData), false}};
    return f;
}

TEST(ConsumeDiagramParts, EveryReachedPart) {
    DiagramFixture f = with_parts();
    const auto o = f.run();
    ASSERT_TRUE(o.status.has_value()) << o.status.error();
    // The manifest is expected among the handled names as well, next to the three parts.
    EXPECT_EQ(std::vector<std::string>(o.consumed.begin(), o.consumed.end()),
              (std::vector<std::string>{"tressel:embedded.parts", "word/diagrams/data1.xml",
                                        "word/diagrams/drawing1.xml", "word/media/image1.png"}));
    EXPECT_TRUE(o.items.empty());
}

TEST(ConsumeDiagramParts, Refusals) {
    struct Case {
        const char* name;
        std::function<void(DiagramFixture&)> set;
        std::string failure;
        bool blocked;
    };
    // "Not in the manifest" and "bytes missing" are opposites: the first points at a name without
    // a row, the second erases the image's bytes while its row stays. "External first" also has a
    // hyperlink type and a dot-dot target, so its code shows that the external check comes before
    // those.
    const Case cases[] = {
        {"hyperlink relationship",
         [](auto& f) { f.source.refs.push_back({"rId5", kOffice + "/hyperlink", "word/media/image1.png", false}); },
         "DIAGRAM_RELATED_PART_MAPPING", true},
        {"external first",
         [](auto& f) { f.source.refs.push_back({"rId5", kOffice + "/hyperlink", "http://x/../y", true}); },
         "EXTERNAL_DIAGRAM_PART_MAPPING", true},
        {"leading slash", [](auto& f) { f.source.refs[0].target = "/word/diagrams/data1.xml"; }, "INVALID_DIAGRAM_PART",
         false},
        {"dot-dot segment", [](auto& f) { f.source.refs[0].target = "word/../data1.xml"; }, "INVALID_DIAGRAM_PART",
         false},
        {"not in the manifest", [](auto& f) { f.source.refs[0].target = "word/diagrams/data9.xml"; },
         "MISSING_DIAGRAM_PART_MANIFEST", false},
        {"bytes missing", [](auto& f) { f.word.side_data.erase(std::string(kImage)); }, "MISSING_DIAGRAM_PART", false},
        {"bad XML",
         [](auto& f) {
             // The markup is an element that is never closed. The vector is spelled out because
             // make_shared cannot forward a braced list.
             f.word.side_data[std::string(kDrawing)] =
                 std::make_shared<const std::vector<uint8_t>>(std::vector<uint8_t>{'<', 'a', '>'});
         },
         "INVALID_CHART_XML", false},
        {"over 50 MiB",
         [](auto& f) {
             // 52428800 is 50 * 1024 * 1024, so the image alone takes exactly 50 MiB and the two
             // XML parts come on top.
             f.word.side_data[std::string(kImage)] = std::make_shared<const std::vector<uint8_t>>(52'428'800, 0);
         },
         "DIAGRAM_PART_LIMIT", false},
    };
    for (const Case& c : cases) {
        DiagramFixture f = with_parts();
        c.set(f);
        const auto o = f.run();
        ASSERT_FALSE(o.status.has_value()) << c.name;
        // Blocked cases carry the prefix in the error, while the report item holds the bare code;
        // the others have no prefix and leave the report empty.
        EXPECT_EQ(o.status.error(), (c.blocked ? "EXPORT_MAPPER_GAP:" : "") + c.failure) << c.name;
        if (c.blocked)
            EXPECT_EQ(o.items, (std::vector<worker::ReportItem>{{"s0/b0/o0", "diagram", "blocked", c.failure}}))
                << c.name;
        else
            EXPECT_TRUE(o.items.empty()) << c.name;
    }
    // Calls the function directly, because run() would write a manifest, and the case is about
    // having none.
    DiagramFixture none;
    none.source.refs = {{"rId1", "t/diagramData", "a.xml", false}};
    worker::ExportReport report;
    WordToHwpContext ctx(none.word, report, initial_hwp_document());
    EXPECT_EQ(consume_diagram_parts(ctx, none.source, "x").error(), "MISSING_CHART_MANIFEST");
}

// A diagram without kept markup: the kept SmartArt parts the library
// writes the same for it count as carried.
TEST(ConsumeRebuiltDiagramParts, KeptTwins) {
    doc::Graphic g;
    g.kind = doc::GraphicKind::Diagram;
    g.smart_art = doc::SmartArtSpec{};
    g.smart_art->items = {doc::SmartArtItem{"top", 0, {}}, doc::SmartArtItem{"bottom", 0, {}}};
    // Gives the parts the library writes for this graphic at 200 by 150. The same size is passed
    // to consume_rebuilt_diagram_parts below, so that what it rebuilds can match.
    auto rebound = rebind_native_graphic(g, 200, 150);
    ASSERT_TRUE(rebound.has_value()) << rebound.error();
    auto manifest = read_native_part_manifest(rebound->side_data);
    ASSERT_TRUE(manifest.has_value()) << manifest.error();
    std::vector<std::string> diagram_parts;
    // Keeps diagram parts without relationships of their own; those that refer to other parts are
    // left out of the expectation.
    for (const auto& [name, entry] : *manifest)
        if (entry.content_type.find(".diagram") != std::string::npos && entry.refs.empty()) diagram_parts.push_back(name);
    // With an empty list the loop over diagram_parts below would pass without checking anything.
    ASSERT_FALSE(diagram_parts.empty());

    const auto consumed = [&](const std::map<std::string, doc::SideBytes>& kept) {
        doc::WordDocument word = doc::new_word_document();
        word.side_data = kept;
        worker::ExportReport report;
        WordToHwpContext ctx(word, report, initial_hwp_document());
        const Status status = consume_rebuilt_diagram_parts(ctx, g, 200, 150);
        EXPECT_TRUE(status.has_value()) << status.error();
        return ctx.handled_names;
    };
    const NameSet all = consumed(rebound->side_data);
    for (const std::string& name : diagram_parts) EXPECT_TRUE(all.contains(name)) << name;

    // Attribute order and namespace prefixes do not count; an edited text does.
    auto edited = rebound->side_data;
    std::string data_part;
    for (const std::string& name : diagram_parts) {
        std::string text(edited[name]->begin(), edited[name]->end());
        // The match begins at the ">", so the word starts at at + 1: in "<t>top</t>" at is 2 and
        // characters 3 to 5 are replaced. The brackets keep "top" inside names or attributes from
        // matching.
        const size_t at = text.find(">top<");
        if (at == std::string::npos) continue;
        data_part = name;
        text.replace(at + 1, 3, "TOP");
        // Puts a new buffer into the copied map, so the parts in rebound stay as they were.
        edited[name] = std::make_shared<const std::vector<uint8_t>>(text.begin(), text.end());
    }
    ASSERT_FALSE(data_part.empty());
    const NameSet after_edit = consumed(edited);
    // One edited part is left unhandled, and the manifest with it.
    EXPECT_FALSE(after_edit.contains(data_part));
    EXPECT_FALSE(after_edit.contains("tressel:embedded.parts"));

    // Without a manifest there is nothing to do.
    EXPECT_TRUE(consumed({}).empty());
}

}  // namespace
}  // namespace mirn::word_to_hwp

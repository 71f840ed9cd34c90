// The kept-parts manifest, part names, embedded workbooks and relative
// part targets.

#include <gtest/gtest.h>

#include <functional>

#include "platform/zip_writer.h"
#include "worker/word_to_hwp/driver.h"
#include "worker/word_to_hwp/native_parts.h"

namespace mirn::word_to_hwp {
namespace {

// Holds the manifest and none of the parts it names. The cases that read show that the reader does
// not look for the bytes of a part.
std::map<std::string, doc::SideBytes> kept_manifest(std::string_view text) {
    return {{"tressel:embedded.parts", std::make_shared<const std::vector<uint8_t>>(text.begin(), text.end())}};
}

TEST(ReadNativePartManifest, Cases) {
    struct Case {
        const char* name;
        std::string text;
        std::string code;  // empty: reads
    };
    // A part line has three fields separated by tabs: the mark P, the part name and the content
    // type.
    const std::string p = "P\tword/charts/chart1.xml\tapplication/vnd.openxmlformats-officedocument.drawingml.chart+xml";
    const std::string r = "R\tword/charts/chart1.xml\trId1\thttp://x/package\tword/embeddings/a.xlsx\tI";
    const Case cases[] = {
        {"empty", "", ""},
        {"part and relationship", p + "\n" + r + "\n", ""},
        {"no final LF", p + "\n" + r, ""},
        {"CR LF", p + "\r\n" + r + "\r\n", ""},
        {"blank line", p + "\n\n" + r + "\n", "INVALID_CHART_MANIFEST"},
        {"relationship before its part", r + "\n" + p + "\n", "INVALID_CHART_MANIFEST"},
        {"repeated part", p + "\n" + p + "\n", "INVALID_CHART_MANIFEST"},
        {"repeated id", p + "\n" + r + "\n" + r + "\n", "INVALID_CHART_MANIFEST"},
        {"bad mode", p + "\nR\tword/charts/chart1.xml\trId1\tt\tx.bin\tX\n", "INVALID_CHART_MANIFEST"},
        {"external target unchecked", p + "\nR\tword/charts/chart1.xml\trId1\tt\thttp://a/b?c\tE\n", ""},
        {"internal target checked", p + "\nR\tword/charts/chart1.xml\trId1\tt\t../x.bin\tI\n",
         "INVALID_CHART_MANIFEST"},
        {"empty content type", "P\ta.xml\t\n", "INVALID_CHART_MANIFEST"},
        {"control in content type", "P\ta.xml\ttext/\x7fxml\n", "INVALID_CHART_MANIFEST"},
        {"four fields", "P\ta.xml\ttext/xml\tmore\n", "INVALID_CHART_MANIFEST"},
        {"not UTF-8", "P\ta\xff.xml\ttext/xml\n", "INVALID_CHART_MANIFEST"},
        {"8,000,001 bytes", std::string(8'000'001, 'x'), "CHART_MANIFEST_LIMIT"},
    };
    for (const Case& c : cases) {
        const auto got = read_native_part_manifest(kept_manifest(c.text));
        if (c.code.empty()) EXPECT_TRUE(got.has_value()) << c.name << ": " << (got ? "" : got.error());
        else EXPECT_EQ(got ? std::string("read") : got.error(), c.code) << c.name;
    }
    // A missing manifest is an error, while an empty one reads as a manifest without parts.
    EXPECT_EQ(read_native_part_manifest({}).error(), "MISSING_CHART_MANIFEST");

    const auto m = read_native_part_manifest(kept_manifest(p + "\n" + r + "\n"));
    ASSERT_TRUE(m.has_value());
    ASSERT_EQ(m->size(), 1u);
    const NativePartEntry& e = m->at("word/charts/chart1.xml");
    EXPECT_EQ(e.content_type, "application/vnd.openxmlformats-officedocument.drawingml.chart+xml");
    EXPECT_EQ(e.refs, (std::vector<doc::EmbeddedRef>{{"rId1", "http://x/package", "word/embeddings/a.xlsx", false}}));
}

// The limit of 4,096 parts is inclusive, and one more gives the general error code. At 12 bytes a
// line or less the text stays under 50,000 bytes, so the byte limit plays no part.
TEST(ReadNativePartManifest, PartLimit) {
    std::string text;
    for (int i = 0; i < 4'096; ++i) text += "P\tp" + std::to_string(i) + "\tt/x\n";
    EXPECT_TRUE(read_native_part_manifest(kept_manifest(text)).has_value());
    EXPECT_EQ(read_native_part_manifest(kept_manifest(text + "P\tmore\tt/x\n")).error(), "INVALID_CHART_MANIFEST");
}

TEST(PartNames, ValidAndPrivate) {
    for (const char* ok : {"word/charts/chart1.xml", "a", "WORD/X.XML"}) EXPECT_TRUE(is_valid_part_name(ok)) << ok;
    // Covers empty names and segments, dot segments, a slash at either end, and characters with a
    // meaning in URIs, percent escapes included. The last name holds U+0085, a control character
    // beyond ASCII.
    for (const char* bad : {"", "/word/a.xml", "word//chart1.xml", "word/./chart1.xml", "word/../a.xml", "word/charts/",
                            "word/chart#1.xml", "a%20.xml", "a:b", "a?b", "a\\b", "a\tb", "a\xC2\x85"})
        EXPECT_FALSE(is_valid_part_name(bad)) << bad;
    // The longest accepted name has 2,048 bytes.
    EXPECT_FALSE(is_valid_part_name(std::string(2049, 'a')));
    EXPECT_TRUE(is_valid_part_name(std::string(2048, 'a')));

    // The match ignores case but looks at the very start of the name, so the leading slash in the
    // next line is enough to miss it.
    EXPECT_TRUE(is_private_part_name("MIRN/Session.JSON"));
    EXPECT_FALSE(is_private_part_name("/mirn/session.json"));
    EXPECT_TRUE(is_private_part_name("tressel:AI.notes"));
    EXPECT_FALSE(is_private_part_name(""));
}

// Targets are counted from the folder of the source part. In the first pair that folder is Chart/,
// which the target shares, so nothing goes up; in the second the way leads from word/charts up one
// level and down into word/media.
TEST(RelativePartTarget, FromFolderToFolder) {
    EXPECT_EQ(relative_part_target("Chart/chart3.xml", "Chart/Resources/chart3/word/charts/colors1.xml"),
              "Resources/chart3/word/charts/colors1.xml");
    EXPECT_EQ(relative_part_target("Chart/Resources/chart3/word/charts/style1.xml",
                                   "Chart/Resources/chart3/word/media/image1.png"),
              "../media/image1.png");
    EXPECT_EQ(relationships_part_name("Chart/chart3.xml"), "Chart/_rels/chart3.xml.rels");
    // A name without a folder gives no relationships name instead of one at the top level.
    EXPECT_EQ(relationships_part_name("chart3.xml"), std::nullopt);
}

// A ZIP archive of the entries, stored.
std::vector<uint8_t> zip_of(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& entries) {
    // Takes a list and not a map, so a test can put the same name into the archive twice.
    drel::platform::ZipWriter w;
    for (const auto& [name, data] : entries) w.add(name, data, drel::platform::ZipMethod::Stored);
    return *w.finish();
}

std::vector<uint8_t> bytes(std::string_view s) { return {s.begin(), s.end()}; }

TEST(CheckChartWorkbook, Cases) {
    // Workbooks nested to the given depth, the innermost a plain one.
    auto nested = [](int levels) {
        // Zero levels give the plain workbook, and each further level wraps the result as an
        // embedded workbook of a new archive. nested(4) is thus five archives deep and the last
        // that passes.
        std::vector<uint8_t> inner = zip_of({{"xl/workbook.xml", bytes("<workbook/>")}});
        for (int i = 0; i < levels; ++i) inner = zip_of({{"xl/embeddings/w.xlsx", inner}});
        return inner;
    };
    struct Case {
        const char* name;
        std::vector<uint8_t> data;
        std::string code;
    };
    // The plain case also has a folder entry, "xl/", which must not fail for its closing slash.
    // The case "not a ZIP" starts with the letters PK, so a look at the first two bytes would not
    // be enough to refuse it.
    const Case cases[] = {
        {"plain", zip_of({{"xl/", {}}, {"xl/workbook.xml", bytes("<workbook/>")}}), ""},
        {"depth 4", nested(4), ""},
        {"depth 5", nested(5), "CHART_WORKBOOK_DEPTH_LIMIT"},
        {"not a ZIP", bytes("PK not really"), "INVALID_CHART_WORKBOOK"},
        {"leading slash", zip_of({{"/xl/workbook.xml", bytes("<w/>")}}), "INVALID_CHART_WORKBOOK_PATH"},
        {"repeated name", zip_of({{"a.bin", bytes("1")}, {"a.bin", bytes("2")}}), "INVALID_CHART_WORKBOOK_PATH"},
        {"private name", zip_of({{"mirn/session.json", bytes("{}")}}), "PRIVATE_CHART_METADATA"},
        {"bad XML", zip_of({{"xl/workbook.xml", bytes("<a>")}}), "INVALID_CHART_XML"},
        {"bad rels", zip_of({{"_rels/.rels", bytes("<a/><b/>")}}), "INVALID_CHART_XML_ROOT"},
    };
    for (const Case& c : cases) {
        // The check counts this down, so each case needs a new budget. The 0 in the call is the
        // starting depth.
        uint64_t budget = kChartPackageByteLimit;
        const auto got = check_chart_workbook(c.data, budget, 0);
        if (c.code.empty()) EXPECT_TRUE(got.has_value()) << c.name << ": " << (got ? "" : got.error());
        else EXPECT_EQ(got ? std::string("passed") : got.error(), c.code) << c.name;
    }
}

TEST(CheckChartWorkbook, BudgetCountsEveryLevel) {
    // The two entries unpack to 600 + 400 = 1,000 bytes. A budget of 1,000 is used up to exactly 0
    // and passes, and 999 fails by one byte.
    const auto data = zip_of({{"a.bin", std::vector<uint8_t>(600, 1)}, {"b.bin", std::vector<uint8_t>(400, 2)}});
    uint64_t budget = 1'000;
    EXPECT_TRUE(check_chart_workbook(data, budget, 0).has_value());
    EXPECT_EQ(budget, 0u);
    budget = 999;
    EXPECT_EQ(check_chart_workbook(data, budget, 0).error(), "CHART_WORKBOOK_SIZE_LIMIT");
}

}  // namespace
}  // namespace mirn::word_to_hwp

namespace mirn::word_to_hwp {
namespace {

constexpr std::string_view kChartType = "application/vnd.openxmlformats-officedocument.drawingml.chart+xml";
// Refers to the id rId2, so a manifest used with this chart must give it that relationship;
// without it the chart is refused.
constexpr std::string_view kChartXml =
    "<c:chartSpace xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><c:userShapes r:id=\"rId2\"/>"
    "</c:chartSpace>";

// Builds the side data and its manifest side by side: part() and rel() collect lines, and
// package() joins them, reads them back and runs the packaging.
struct ChartFixture {
    doc::WordDocument word = doc::new_word_document();
    std::string manifest;

    // Adds the manifest line and the bytes together, so a part that the manifest names is also
    // present.
    void part(const std::string& name, std::string_view type, std::string_view data) {
        manifest += "P\t" + name + "\t" + std::string(type) + "\n";
        word.side_data[name] = std::make_shared<const std::vector<uint8_t>>(data.begin(), data.end());
    }
    void rel(const std::string& from, const std::string& id, const std::string& to, char mode = 'I') {
        rels += "R\t" + from + "\t" + id + "\thttp://x/" + id + "\t" + to + "\t" + mode + "\n";
    }
    // Kept apart from the part lines and appended after them, because the reader refuses a
    // relationship that comes before its part. Tests may therefore call part() and rel() in any
    // order.
    std::string rels;

    // Holds copies, since the context and the report end with package().
    struct Packaged {
        Result<doc::SideBytes> result;
        std::vector<std::pair<std::string, std::string>> entries;
        NameSet consumed;
        std::vector<worker::ReportItem> items;
    };
    Packaged package(std::string_view root = "word/charts/chart1.xml") {
        const std::string text = manifest + rels;
        word.side_data["tressel:embedded.parts"] = std::make_shared<const std::vector<uint8_t>>(text.begin(), text.end());
        const auto m = read_native_part_manifest(word.side_data);
        EXPECT_TRUE(m.has_value()) << (m ? "" : m.error());
        worker::ExportReport report;
        WordToHwpContext ctx(word, report, initial_hwp_document());
        // A braced list is evaluated from left to right, so the packaging has run by the time the
        // handled names and the items are copied. The 3 is the chart number that appears as
        // "chart3" in the entry names.
        Packaged p{package_native_chart_parts(ctx, root, *m, 3, "s0/b0/o0"), {}, ctx.handled_names, report.items};
        for (const auto& e : ctx.document.extra_entries) p.entries.emplace_back(e.name, std::string(e.bytes.begin(), e.bytes.end()));
        return p;
    }
};

// A chart without relationships brings no extra entries at all, neither a relationships part nor a
// list of content types.
TEST(PackageNativeChartParts, ChartAlone) {
    ChartFixture f;
    f.part("word/charts/chart1.xml", kChartType,
           "<c:chartSpace xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\"/>");
    const auto p = f.package();
    ASSERT_TRUE(p.result.has_value()) << p.result.error();
    EXPECT_EQ(**p.result, *f.word.side_data.at("word/charts/chart1.xml"));
    EXPECT_TRUE(p.entries.empty());
    EXPECT_TRUE(p.consumed.contains("word/charts/chart1.xml"));
    EXPECT_TRUE(p.consumed.contains("tressel:embedded.parts"));
}

TEST(PackageNativeChartParts, RelatedPartsInOrder) {
    ChartFixture f;
    f.part("word/charts/chart1.xml", kChartType, kChartXml);
    f.part("word/charts/style1.xml", "application/vnd.ms-office.chartstyle+xml",
           "<cs:chartStyle xmlns:cs=\"http://schemas.microsoft.com/office/drawing/2012/chartStyle\" "
           "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" r:embed=\"rId9\"/>");
    f.part("word/media/image1.png", "image/png", "\x89PNG");
    f.rel("word/charts/chart1.xml", "rId2", "word/charts/style1.xml");
    // A second relationship to the same part: the part must be written once, while both
    // relationships stay in the chart's list.
    f.rel("word/charts/chart1.xml", "rId3", "word/charts/style1.xml");
    f.rel("word/charts/style1.xml", "rId9", "word/media/image1.png");
    const auto p = f.package();
    ASSERT_TRUE(p.result.has_value()) << p.result.error();
    std::vector<std::string> names;
    for (const auto& e : p.entries) names.push_back(e.first);
    // The walk goes depth first: the relationships of a part come right after it and before the
    // parts they lead to, and the content types come last. The chart itself is missing here
    // because its bytes are the returned result.
    EXPECT_EQ(names, (std::vector<std::string>{"Chart/_rels/chart3.xml.rels", "Chart/Resources/chart3/word/charts/style1.xml",
                                               "Chart/Resources/chart3/word/charts/_rels/style1.xml.rels",
                                               "Chart/Resources/chart3/word/media/image1.png",
                                               "Chart/Resources/chart3/[Content_Types].xml"}));
    // The targets are rewritten for the new places, counted from the Chart folder where the chart
    // will lie.
    EXPECT_EQ(p.entries[0].second,
              "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
              "<Relationship Id=\"rId2\" Type=\"http://x/rId2\" Target=\"Resources/chart3/word/charts/style1.xml\"/>"
              "<Relationship Id=\"rId3\" Type=\"http://x/rId3\" Target=\"Resources/chart3/word/charts/style1.xml\"/>"
              "</Relationships>");
    // Both parts moved under the same resource folder, so the way between them is as short as
    // before.
    EXPECT_EQ(p.entries[2].second,
              "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
              "<Relationship Id=\"rId9\" Type=\"http://x/rId9\" Target=\"../media/image1.png\"/></Relationships>");
    // Part names keep their old paths with a leading slash, without the resource folder. The chart
    // has no line, since it is not stored below that folder.
    EXPECT_EQ(p.entries[4].second,
              "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
              "<Override PartName=\"/word/charts/style1.xml\" ContentType=\"application/vnd.ms-office.chartstyle+xml\"/>"
              "<Override PartName=\"/word/media/image1.png\" ContentType=\"image/png\"/></Types>");
    EXPECT_EQ(p.consumed.size(), 4u);  // three parts and the manifest
}

TEST(PackageNativeChartParts, Refusals) {
    struct Case {
        const char* name;
        std::function<void(ChartFixture&)> set;
        std::string failure;
        // True where the failure is a mapping gap with the prefix and a blocked item; false where
        // a check on the contents returns its bare code.
        bool blocked;
    };
    // Contains no relationship ids, so in the cases that use it the failure comes from the
    // relationships in the manifest and the parts they lead to.
    const std::string chart_only = "<c:chartSpace xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\"/>";
    const Case cases[] = {
        {"id without relationship", [](auto& f) { f.part("word/charts/chart1.xml", kChartType, kChartXml); },
         "CHART_RELATED_PART_MISSING", true},
        {"back to the chart",
         [&](auto& f) {
             f.part("word/charts/chart1.xml", kChartType, chart_only);
             f.part("word/charts/style1.xml", "application/xml", "<a/>");
             f.rel("word/charts/chart1.xml", "rId1", "word/charts/style1.xml");
             // Leads from the style part back to the chart, which is returned apart from the other
             // parts and so has no place among them to point to.
             f.rel("word/charts/style1.xml", "rId1", "word/charts/chart1.xml");
         },
         "CYCLIC_CHART_ROOT_MAPPING", true},
        {"external relationship",
         [&](auto& f) {
             f.part("word/charts/chart1.xml", kChartType, chart_only);
             // The target is external and has no part line. The manifest reader accepts that, so
             // the refusal comes from the packaging.
             f.rel("word/charts/chart1.xml", "rId1", "http://example.com/a.xlsx", 'E');
         },
         "EXTERNAL_CHART_RELATIONSHIP_MAPPING", true},
        {"strict chart root",
         [](auto& f) {
             // This is the namespace of the strict form of OOXML. The element name is the same, so
             // the root is judged by its namespace as well.
             f.part("word/charts/chart1.xml", kChartType,
                    "<c:chartSpace xmlns:c=\"http://purl.oclc.org/ooxml/drawingml/chart\"/>");
         },
         "INVALID_CHART_XML_ROOT", false},
        {"empty related part",
         [&](auto& f) {
             f.part("word/charts/chart1.xml", kChartType, chart_only);
             f.part("word/embeddings/a.bin", "application/octet-stream", "");
             f.rel("word/charts/chart1.xml", "rId1", "word/embeddings/a.bin");
         },
         "CHART_PART_LIMIT", true},
        {"content type without slash",
         [&](auto& f) {
             f.part("word/charts/chart1.xml", kChartType, chart_only);
             f.part("word/embeddings/a.bin", "binary", "x");
             f.rel("word/charts/chart1.xml", "rId1", "word/embeddings/a.bin");
         },
         "INVALID_CHART_CONTENT_TYPE", true},
        {"upper-case .XML not checked",
         [&](auto& f) {
             f.part("word/charts/chart1.xml", kChartType, chart_only);
             // Broken XML under an upper-case ending and a type that does not speak of XML. It
             // passes, so a change that made the ending match in any case would show up here.
             f.part("word/embeddings/A.XML", "application/octet-stream", "<not xml");
             f.rel("word/charts/chart1.xml", "rId1", "word/embeddings/A.XML");
         },
         "", false},
        {"private related part",
         [&](auto& f) {
             f.part("word/charts/chart1.xml", kChartType, chart_only);
             // The name is valid for the manifest reader, which lets it through; the packaging is
             // what refuses to carry it.
             f.part("mirn/state.json", "application/json", "{}");
             f.rel("word/charts/chart1.xml", "rId1", "mirn/state.json");
         },
         "CHART_PART_PATH_MAPPING", true},
        {"broken workbook",
         [&](auto& f) {
             f.part("word/charts/chart1.xml", kChartType, chart_only);
             // Starts like a ZIP archive but is none. The error of the workbook check comes
             // through unchanged.
             f.part("word/embeddings/a.xlsx", "application/vnd.ms-excel", "PK broken");
             f.rel("word/charts/chart1.xml", "rId1", "word/embeddings/a.xlsx");
         },
         "INVALID_CHART_WORKBOOK", false},
    };
    for (const Case& c : cases) {
        ChartFixture f;
        c.set(f);
        const auto p = f.package();
        if (c.failure.empty()) {
            EXPECT_TRUE(p.result.has_value()) << c.name << ": " << (p.result ? "" : p.result.error());
            continue;
        }
        ASSERT_FALSE(p.result.has_value()) << c.name;
        EXPECT_EQ(p.result.error(), (c.blocked ? "EXPORT_MAPPER_GAP:" : "") + c.failure) << c.name;
        if (c.blocked)
            EXPECT_EQ(p.items, (std::vector<worker::ReportItem>{{"s0/b0/o0", "chart", "blocked", c.failure}})) << c.name;
        // A refusal leaves no related part behind in the document, even when the fault lies in a
        // part reached after the chart itself had passed.
        EXPECT_TRUE(p.entries.empty()) << c.name;
    }
}

}  // namespace
}  // namespace mirn::word_to_hwp

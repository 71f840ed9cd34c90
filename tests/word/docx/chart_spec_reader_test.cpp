// Chart descriptions read back from chart parts: the kinds, counts,
// caches and options of the exact reader, the recovery that keeps a spec
// only when it regenerates its part and workbook, and the tolerant test of
// charts other programs wrote against their embedded workbooks.
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "doc/chart_spec.h"
#include "doc/json.h"
#include "doc/serialize.h"
#include "docx/read/chart/external_data.h"
#include "docx/read/chart/spec_reader.h"
#include "docx/write/chart_part.h"
#include "docx/write/chart_workbook.h"
#include "platform/zip_writer.h"

namespace tressel::docx {
namespace {

using doc::ChartKind;

// Declared on the root element, so the fragments nested inside can use the c, a and r prefixes
// without declaring them again.
constexpr std::string_view kChartNs =
    R"(xmlns:c="http://schemas.openxmlformats.org/drawingml/2006/chart" xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships")";

// A parse failure is recorded and an empty element returned, so the calling test goes on without
// dereferencing a missing tree.
XmlElement tree(std::string_view xml) {
    auto t = read_xml_limited(xml);
    EXPECT_TRUE(t) << xml;
    return t ? std::move(*t) : XmlElement{};
}

// A chart part around one plot area's content.
std::string part(std::string_view plot, std::string_view chart_extra = "") {
    return fmt::format("<c:chartSpace {}><c:chart>{}<c:plotArea><c:layout/>{}</c:plotArea></c:chart></c:chartSpace>",
                       kChartNs, chart_extra, plot);
}

// Each series gets index 0, so plots with several series carry repeated indexes. The reader
// accepts that.
std::string series(std::string_view inner) { return fmt::format("<c:ser><c:idx val=\"0\"/>{}</c:ser>", inner); }

// No kind means that the reader refused the whole chart.
std::optional<ChartKind> kind_of(std::string_view plot) {
    auto s = read_chart_spec(tree(part(plot)), false);
    return s ? std::optional<ChartKind>(s->kind) : std::nullopt;
}

TEST(ChartSpecReader, Kinds) {
    const std::string circle = "<c:marker><c:symbol val=\"circle\"/></c:marker>";
    const std::string none = "<c:marker><c:symbol val=\"none\"/></c:marker>";
    struct Case {
        std::string plot;
        std::optional<ChartKind> kind;
    };
    // A missing bar direction means columns, and pies ignore the grouping. The symbol of a series
    // outranks the radar style: "none" turns the marker style into plain Radar, and a circle turns
    // the standard style into RadarMarkers. Scatter charts are refused when a series shows neither
    // line nor markers, when its series disagree about lines, or when there is no style and no
    // series. An unsupported group refuses the chart even if a bar group follows it.
    const Case cases[] = {
        {"<c:bar3DChart/><c:barChart/>", std::nullopt},
        {"<c:barChart/>", ChartKind::Column},
        {"<c:barChart><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/></c:barChart>", ChartKind::Column},
        {"<c:barChart><c:barDir val=\"bar\"/><c:grouping val=\"percentStacked\"/></c:barChart>", ChartKind::BarPercentStacked},
        {"<c:barChart><c:grouping val=\"stacked\"/></c:barChart>", ChartKind::ColumnStacked},
        {"<c:lineChart>" + series(circle) + series("") + "</c:lineChart>", ChartKind::LineMarkers},
        {"<c:lineChart>" + series(none) + series("") + "</c:lineChart>", ChartKind::Line},
        {"<c:lineChart><c:grouping val=\"stacked\"/>" + series(circle) + "</c:lineChart>", ChartKind::LineStackedMarkers},
        {"<c:areaChart><c:grouping val=\"percentStacked\"/></c:areaChart>", ChartKind::AreaPercentStacked},
        {"<c:pieChart><c:grouping val=\"stacked\"/></c:pieChart>", ChartKind::Pie},
        {"<c:doughnutChart/>", ChartKind::Doughnut},
        {"<c:radarChart><c:radarStyle val=\"marker\"/>" + series("") + "</c:radarChart>", ChartKind::RadarMarkers},
        {"<c:radarChart><c:radarStyle val=\"marker\"/>" + series(none) + "</c:radarChart>", ChartKind::Radar},
        {"<c:radarChart><c:radarStyle val=\"standard\"/>" + series("") + "</c:radarChart>", ChartKind::Radar},
        {"<c:radarChart><c:radarStyle val=\"standard\"/>" + series(circle) + "</c:radarChart>", ChartKind::RadarMarkers},
        {"<c:radarChart><c:radarStyle val=\"filled\"/></c:radarChart>", ChartKind::RadarFilled},
        {"<c:scatterChart><c:scatterStyle val=\"lineMarker\"/>" + series("") + "</c:scatterChart>",
         ChartKind::ScatterLinesMarkers},
        {"<c:scatterChart><c:scatterStyle val=\"lineMarker\"/>" +
             series("<c:spPr><a:ln><a:noFill/></a:ln></c:spPr>" + none) + "</c:scatterChart>",
         std::nullopt},
        {"<c:scatterChart><c:scatterStyle val=\"line\"/>" + series("<c:smooth val=\"1\"/>") + "</c:scatterChart>",
         ChartKind::ScatterSmooth},
        {"<c:scatterChart><c:scatterStyle val=\"marker\"/>" + series("") + series("<c:spPr><a:ln/></c:spPr>") +
             "</c:scatterChart>",
         std::nullopt},
        {"<c:scatterChart/>", std::nullopt},
        {"<c:bubbleChart/>", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(kind_of(c.plot), c.kind) << c.plot;
    // A chart space without a chart element is refused as well.
    EXPECT_FALSE(read_chart_spec(tree(fmt::format("<c:chartSpace {}/>", kChartNs)), false));
}

// One point is written whatever the count, so the limits below are tested against the declared
// count.
std::string val_points(size_t count, size_t first = 0) {
    return fmt::format("<c:val><c:numLit><c:ptCount val=\"{}\"/><c:pt idx=\"{}\"><c:v>1</c:v></c:pt></c:numLit></c:val>",
                       count, first);
}

TEST(ChartSpecReader, CountLimits) {
    // Unlike read_chart_series, which cuts what is too long, this reader refuses the chart. The
    // total is bounded as well as each part: 255 x 392 = 99,960 stays within 100,000, while 255 x
    // 393 = 100,215 does not.
    const auto with = [](size_t series_count, size_t points) {
        std::string plot = "<c:barChart>";
        for (size_t i = 0; i < series_count; ++i) plot += series(val_points(points));
        return read_chart_spec(tree(part(plot + "</c:barChart>")), false).has_value();
    };
    EXPECT_TRUE(with(255, 392));
    EXPECT_FALSE(with(255, 393));
    // At most 255 series are accepted here, although read_chart_series keeps 256.
    EXPECT_FALSE(with(256, 1));
    EXPECT_TRUE(with(1, 4'000));
    EXPECT_FALSE(with(1, 4'001));
    EXPECT_TRUE(with(0, 0));
}

TEST(ChartSpecReader, CachesAndValues) {
    const XmlElement cat = tree(
        "<c:cat xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\"><c:strLit><c:ptCount val=\"3\"/><c:pt idx=\"0\"><c:v>a</c:v></c:pt>"
        "<c:pt idx=\"2\"><c:v>c</c:v></c:pt><c:pt idx=\"3\"><c:v>d</c:v></c:pt><c:pt idx=\"0\"><c:v>A</c:v></c:pt>"
        "</c:strLit></c:cat>");
    // The declared count is final, so index 3 is ignored instead of growing the list. Index 1 has
    // no point and reads as an empty text, and the second entry for index 0 replaces the first.
    EXPECT_EQ(read_chart_cache_texts(cat, false), (std::vector<std::string>{"A", "", "c"}));
    // The flag chooses between referenced and literal data. Asking for one where the part holds
    // the other gives nothing.
    EXPECT_TRUE(read_chart_cache_texts(cat, true).empty());
    const XmlElement nocount = tree("<c:cat xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\"><c:strLit><c:pt idx=\"0\"><c:v>a</c:v></c:pt></c:strLit></c:cat>");
    // Without a count there are no categories, even though a point is present.
    EXPECT_TRUE(read_chart_cache_texts(nocount, false).empty());
    const XmlElement huge = tree("<c:cat xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\"><c:strLit><c:ptCount val=\"99999999999\"/></c:strLit></c:cat>");
    // The size stops one above the 4,000 points a spec may hold, so an oversized cache can still
    // be told from a full one.
    EXPECT_EQ(read_chart_cache_texts(huge, false).size(), 4'001u);
    const XmlElement ref = tree(
        "<c:cat xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\"><c:strRef><c:f>S!$A$2</c:f><c:strCache><c:ptCount val=\"1\"/><c:pt idx=\"0\"><c:v>r</c:v>"
        "</c:pt></c:strCache></c:strRef></c:cat>");
    EXPECT_EQ(read_chart_cache_texts(ref, true), (std::vector<std::string>{"r"}));
    EXPECT_TRUE(read_chart_cache_texts(ref, false).empty());  // literal mode gives no categories

    struct Case {
        const char* text;
        std::optional<double> value;
    };
    // Number texts are not trimmed here, so " 5" is no value, whereas read_number_cache accepts
    // surrounding spaces. An unusable text leaves an empty slot, and the chart itself is still
    // read.
    for (const Case& c : {Case{"1e3", 1000.0}, {"-0.5", -0.5}, {"+2", 2.0}, {"NaN", std::nullopt}, {"inf", std::nullopt},
                          {" 5", std::nullopt}, {"", std::nullopt}, {"1e999", std::nullopt}}) {
        const std::string plot = "<c:lineChart>" +
                                 series(fmt::format("<c:val><c:numLit><c:ptCount val=\"1\"/><c:pt idx=\"0\"><c:v>{}"
                                                    "</c:v></c:pt></c:numLit></c:val>",
                                                    c.text)) +
                                 "</c:lineChart>";
        auto s = read_chart_spec(tree(part(plot)), false);
        ASSERT_TRUE(s) << c.text;
        ASSERT_EQ(s->series[0].values.size(), 1u) << c.text;
        EXPECT_EQ(s->series[0].values[0], c.value) << c.text;
    }
    // The parser itself accepts infinities and NaN. They are filtered out when a series value is
    // stored, as the cases above show.
    EXPECT_EQ(parse_chart_f64("1e999"), std::numeric_limits<double>::infinity());
    // Negative and positive zero compare equal, so this checks the underflow to zero but not its
    // sign.
    EXPECT_EQ(parse_chart_f64("-1e-999"), -0.0);
    EXPECT_TRUE(std::isnan(*parse_chart_f64("NAN")));
    EXPECT_EQ(parse_chart_f64("-Infinity"), -std::numeric_limits<double>::infinity());
    EXPECT_FALSE(parse_chart_f64("1.2.3"));
    EXPECT_FALSE(parse_chart_f64("."));
    EXPECT_FALSE(parse_chart_f64("1e"));
    EXPECT_EQ(parse_chart_u64("+7"), 7u);
    EXPECT_FALSE(parse_chart_u64("-1"));
    // This is 2^64, one past the maximum. Overflow is refused instead of wrapping around.
    EXPECT_FALSE(parse_chart_u64("18446744073709551616"));
    EXPECT_EQ(parse_chart_i16("-100"), -100);
    // 40,000 is above 32,767, the largest signed 16-bit value.
    EXPECT_FALSE(parse_chart_i16("40000"));
}

TEST(ChartSpecReader, TitleLegendLabelsAndOptions) {
    const std::string plot =
        "<c:barChart><c:barDir val=\"col\"/><c:dLbls><c:showVal val=\"true\"/></c:dLbls><c:gapWidth val=\"80\"/>"
        "<c:overlap val=\"-100\"/><c:axId val=\"11\"/><c:axId val=\"22\"/></c:barChart>"
        "<c:catAx><c:axId val=\"11\"/><c:delete val=\"1\"/></c:catAx>"
        "<c:valAx><c:axId val=\"22\"/><c:scaling><c:max val=\"10\"/><c:min val=\"-2\"/></c:scaling>"
        "<c:delete val=\"true\"/><c:numFmt formatCode=\"0.0\" sourceLinked=\"0\"/><c:majorUnit val=\"2.5\"/></c:valAx>";
    auto s = read_chart_spec(tree(part(plot, "<c:title><c:tx><c:rich><a:p><a:r><a:t>Sa</a:t></a:r><a:r><a:t>les</a:t>"
                                             "</a:r></a:p></c:rich></c:tx></c:title><c:legend><c:legendPos val=\"tr\"/>"
                                             "</c:legend>")),
                             false);
    ASSERT_TRUE(s);
    // The texts of the runs are joined without a separator: "Sa" and "les".
    EXPECT_EQ(s->title, "Sales");
    // The top right position has no value of its own and is read as Right.
    EXPECT_EQ(s->legend, doc::LegendPosition::Right);
    // This reader wants the flag written as "1". With "true" the labels stay off, and the value
    // axis below is not hidden, while the "1" on the category axis does hide it.
    EXPECT_FALSE(s->data_labels);
    EXPECT_EQ(s->options.gap_width, 80);
    EXPECT_EQ(s->options.overlap, -100);
    // The value axis has no gridlines element, and that absence is what sets the option.
    EXPECT_TRUE(s->options.hide_gridlines);
    EXPECT_TRUE(s->options.hide_category_axis);
    EXPECT_FALSE(s->options.hide_value_axis);
    EXPECT_EQ(s->options.value_min, -2);
    EXPECT_EQ(s->options.value_max, 10);
    EXPECT_EQ(s->options.value_major_unit, 2.5);
    EXPECT_EQ(s->options.value_format, "0.0");
    auto hole = read_chart_spec(tree(part("<c:doughnutChart><c:holeSize val=\"300\"/></c:doughnutChart>")), false);
    ASSERT_TRUE(hole);
    // A hole size of 300 is left unset, and the rest of the chart is still read.
    EXPECT_FALSE(hole->options.hole_size);
    auto pos = read_chart_spec(tree(part("<c:barChart/>", "<c:legend><c:legendPos val=\"b\"/></c:legend>")), false);
    EXPECT_EQ(pos->legend, doc::LegendPosition::Bottom);
    EXPECT_FALSE(read_chart_spec(tree(part("<c:barChart/>")), false)->legend);
}

TEST(ChartSpecReader, TreeEquality) {
    const XmlElement a = tree("<x:a xmlns:x=\"u\" p=\"1\" q=\"2\"> <x:b>t</x:b> </x:a>");
    // Attribute order and text made up of spaces between elements do not matter to the comparison.
    EXPECT_TRUE(xml_elements_equal(a, tree("<x:a xmlns:x=\"u\" q=\"2\" p=\"1\"><x:b>t</x:b></x:a>")));
    // An extra attribute or an extra child on one side makes the trees differ, so the test covers
    // both sides and does not stop at what the first tree holds.
    EXPECT_FALSE(xml_elements_equal(a, tree("<x:a xmlns:x=\"u\" q=\"2\" p=\"1\" r=\"3\"><x:b>t</x:b></x:a>")));
    EXPECT_FALSE(xml_elements_equal(a, tree("<x:a xmlns:x=\"u\" q=\"2\" p=\"1\"><x:b>t</x:b><x:b/></x:a>")));
    // The order of children counts, unlike that of attributes.
    EXPECT_FALSE(xml_elements_equal(tree("<a><b/><c/></a>"), tree("<a><c/><b/></a>")));
    // Spaces inside a text that has other characters are significant.
    EXPECT_FALSE(xml_elements_equal(tree("<a>a b</a>"), tree("<a>ab</a>")));
    std::string deep;
    for (int i = 0; i < 250; ++i) deep += "<d>";
    for (int i = 0; i < 250; ++i) deep += "</d>";
    EXPECT_TRUE(xml_elements_equal(tree(deep), tree(deep)));
    // The third argument is the depth reached so far. Beyond the limit even identical trees count
    // as different, so recursion stays bounded and recovery refuses a part it cannot compare in
    // full.
    EXPECT_FALSE(xml_elements_equal(tree("<a/>"), tree("<a/>"), 257));
}

// A package holding a chart part, its relationships and its workbook.
struct ChartPackage {
    PartMap parts;
    // The relationships path in rels() is built for this name, so the two have to change together.
    std::string name = "word/charts/chart1.xml";
    // OwnPartsComeBack stores parts a second time under the same name and relies on the new bytes
    // replacing the old ones.
    void put(const std::string& n, std::string_view bytes) {
        parts.insert(n, std::make_shared<const std::vector<uint8_t>>(bytes.begin(), bytes.end()));
    }
    void put(const std::string& n, const std::vector<uint8_t>& bytes) {
        parts.insert(n, std::make_shared<const std::vector<uint8_t>>(bytes));
    }
    void rels(const std::string& entries) {
        put("word/charts/_rels/chart1.xml.rels",
            "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" + entries +
                "</Relationships>");
    }
    // The type is given for the xlsx extension as a whole, with no entry for the workbook itself.
    void types(std::string_view xlsx_type) {
        put("[Content_Types].xml",
            fmt::format("<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                        "<Default Extension=\"xlsx\" ContentType=\"{}\"/></Types>",
                        xlsx_type));
    }
};

std::string workbook_rel(std::string_view id = "rId1", std::string_view target = "../embeddings/book1.xlsx",
                         std::string_view mode = "") {
    // The target is relative to the folder of the chart part, so the default resolves to
    // word/embeddings/book1.xlsx. The mode is raw attribute text and has to bring its own leading
    // space.
    return fmt::format("<Relationship Id=\"{}\" Type=\"{}\" Target=\"{}\"{}/>", id, kPackageRelationshipType, target, mode);
}

doc::ChartSpec sample(ChartKind kind) {
    doc::ChartSpec s;
    s.kind = kind;
    // Scatter charts keep their X values in the categories, so these must read as numbers.
    s.categories = doc::is_scatter_chart(kind) ? std::vector<std::string>{"1", "2.5", "4"}
                                               : std::vector<std::string>{"Q1", "Q2", "Q3"};
    // The missing value checks that a gap survives the trip through the part and the workbook.
    s.series = {{"North", {1.0, std::nullopt, 3.0}}, {"South", {4.0, 5.5, -6.0}}};
    // A pie is given a single series.
    if (doc::is_pie_chart(kind)) s.series.resize(1);
    // The ampersand has to be escaped when written and restored when read.
    s.title = "T & U";
    s.legend = doc::LegendPosition::Top;
    // The spec is sanitized before use, so the comparisons below set the recovered spec against
    // the form the writer works from.
    return doc::sanitized_chart_spec(s);
}

TEST(ChartRecovery, OwnPartsComeBack) {
    // Kinds are reached by casting 0 to 24. One added after these is not covered until this bound
    // and the one in RandomSpecs are raised.
    for (int k = 0; k < 25; ++k) {
        const doc::ChartSpec s = sample(static_cast<ChartKind>(k));
        ChartPackage lit;
        // Written without a relationship id, the part holds literal data, so an empty package is
        // enough.
        EXPECT_EQ(recover_chart_spec(tree(write_chart_part(s)), lit.parts, lit.name), s) << k;

        ChartPackage ref;
        // The referenced form needs three matching pieces: the relationship, the content type of
        // the workbook, and the workbook itself.
        ref.rels(workbook_rel());
        ref.types(kSpreadsheetContentType);
        ref.put("word/embeddings/book1.xlsx", *build_chart_workbook_package(s));
        // The id must be the one that workbook_rel() uses by default, or the part would point at
        // no workbook.
        const XmlElement root = tree(write_chart_part(s, "rId1"));
        EXPECT_EQ(recover_chart_spec(root, ref.parts, ref.name), s) << k;
        auto both = read_chart_part_spec(root, ref.parts, ref.name);
        ASSERT_TRUE(both);
        EXPECT_EQ(both->path, ChartSpecPath::Exact);

        // One more relationship, a changed workbook, another content type: none.
        ChartPackage extra = ref;
        // This replaces the whole relationships part. The link to the workbook is still valid, but
        // the writer makes no second relationship, so the package is not one it could have
        // produced.
        extra.rels(workbook_rel() + "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/"
                                    "officeDocument/2006/relationships/themeOverride\" Target=\"theme.xml\"/>");
        EXPECT_FALSE(recover_chart_spec(root, extra.parts, extra.name)) << k;
        ChartPackage changed = ref;
        doc::ChartSpec other = s;
        // The sample starts with 1 here, so the workbook now disagrees with the value cached in
        // the part.
        other.series[0].values[0] = 9;
        changed.put("word/embeddings/book1.xlsx", *build_chart_workbook_package(other));
        EXPECT_FALSE(recover_chart_spec(root, changed.parts, changed.name)) << k;
        ChartPackage typed = ref;
        // The bytes of the workbook are unchanged; the declared type alone is enough to refuse
        // recovery.
        typed.types("application/octet-stream");
        EXPECT_FALSE(recover_chart_spec(root, typed.parts, typed.name)) << k;
    }
}

// The part as stored in the package decides as its tree does: the same bytes
// again, or other bytes of an equal tree, recover; a part that differs in one
// value's text does not.
TEST(ChartRecovery, StoredPartBytes) {
    const doc::ChartSpec s = sample(ChartKind::ColumnStacked);
    const std::string written = write_chart_part(s);
    std::string indented = written;
    // Two characters become four. Stepping on by 3 lands on the moved "<", so the search does not
    // find its own replacement again.
    for (size_t at = 0; (at = indented.find("><", at)) != std::string::npos; at += 3) indented.replace(at, 2, ">\n <");
    ASSERT_NE(indented, written);
    // A value written with a leading zero reads as the same number, so the
    // spec is the same but does not write this part again.
    std::string changed = written;
    // The search starts at the first number block, because the same edit in a name or category
    // would change a text and so the spec itself.
    const size_t value = changed.find("<c:v>", changed.find("<c:numLit>"));
    ASSERT_NE(value, std::string::npos);
    // The offset 5 is the length of "<c:v>", which puts the zero directly before the first digit.
    changed.insert(value + 5, "0");
    const struct {
        std::string_view stored;
        bool recovers;
    } cases[] = {{written, true}, {indented, true}, {changed, false}};
    for (const auto& c : cases) {
        ChartPackage lit;
        // Here the package also holds the chart part, so recovery can look at its stored bytes as
        // well as the tree it is handed.
        lit.put(lit.name, c.stored);
        EXPECT_EQ(recover_chart_spec(tree(c.stored), lit.parts, lit.name).has_value(), c.recovers) << c.stored;
    }
}

// Random specs on the writer's grids recover exactly; for any spec,
// recovering what was written and writing again changes nothing.
TEST(ChartRecovery, RandomSpecs) {
    // The seed is fixed and numbers are drawn with plain remainders, so a failing round can be
    // repeated by its index. Adding or moving a draw changes every spec after it.
    std::mt19937 rng(7104);
    size_t recovered = 0;
    for (int i = 0; i < 400; ++i) {
        doc::ChartSpec s;
        s.kind = static_cast<ChartKind>(rng() % 25);
        // The range is 0 to 7, so charts without any points are covered too.
        const size_t points = rng() % 8;
        for (size_t p = 0; p < points; ++p)
            s.categories.push_back(doc::is_scatter_chart(s.kind) ? fmt::format("{}", static_cast<int>(rng() % 50) - 10)
                                                                 : fmt::format("C{}", p));
        s.series.resize(1 + rng() % 4);
        for (auto& ser : s.series) {
            ser.name = fmt::format("S{}", rng() % 100);
            for (size_t p = 0; p < points; ++p)
                ser.values.push_back(rng() % 5 ? std::optional<double>((static_cast<int>(rng() % 2001) - 1000) / 8.0)
                                               : std::nullopt);
        }
        if (rng() % 2) s.title = fmt::format("Title {}", rng() % 10);
        if (rng() % 2) s.legend = static_cast<doc::LegendPosition>(rng() % 4);
        s.data_labels = rng() % 2;
        if (rng() % 3 == 0) s.options.gap_width = static_cast<uint16_t>(rng() % 500);
        if (rng() % 3 == 0) s.options.value_max = 100;
        if (rng() % 3 == 0) s.options.hide_gridlines = true;
        if (rng() % 3 == 0) s.formatting.style = static_cast<uint8_t>(1 + rng() % 48);
        // A title's format shows only with a title.
        if (s.title && rng() % 3 == 0) {
            // Sizes step by quarter points, from 2.5 to 52.25.
            s.formatting.title.font_size = (10 + rng() % 200) / 4.0f;
            s.formatting.title.text_color = doc::Rgb{1, 2, 3};
        }
        // Sanitizing comes before writing. Otherwise a spec the writer had to adjust would come
        // back different from the one it is compared with.
        s = doc::sanitized_chart_spec(s);
        ChartPackage lit;
        const auto back = recover_chart_spec(tree(write_chart_part(s)), lit.parts, lit.name);
        if (back) ++recovered;
        if (back) {
            EXPECT_EQ(*back, s) << i << "\n" << doc::to_json_text(doc::serialize_chart_spec(*back)) << "\n"
                                << doc::to_json_text(doc::serialize_chart_spec(s));
            // Equal specs are not enough: the recovered one must also write the same part,
            // character for character.
            EXPECT_EQ(write_chart_part(*back), write_chart_part(s)) << i;
        }
    }
    // The check on the result above just guards the dereference. This count is what fails when a
    // spec is refused.
    EXPECT_EQ(recovered, 400u);
}

// The sheet is reached through names that differ from the usual ones, rId3 and data.xml, and a
// relationship type from the strict form of the standard. A reader has to follow the links instead
// of assuming a path. Cell B3 is passed in as raw XML so that a test can change its type.
std::vector<uint8_t> foreign_workbook(const std::string& sheet_name, const std::string& b3) {
    drel::platform::ZipWriter w(1);
    w.add("[Content_Types].xml", "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>");
    w.add("xl/workbook.xml",
          "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
          "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets><sheet name=\"" +
              sheet_name + "\" sheetId=\"1\" r:id=\"rId3\"/></sheets></workbook>");
    w.add("xl/_rels/workbook.xml.rels",
          "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
          "Id=\"rId3\" Type=\"http://purl.oclc.org/ooxml/officeDocument/relationships/worksheet\" "
          "Target=\"worksheets/data.xml\"/></Relationships>");
    // Cells refer to these texts by position from 0: 0 is "Header", 1 "North", 2 "Q1" and 3 "Q2".
    w.add("xl/sharedStrings.xml",
          "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><si><t>Header</t></si>"
          "<si><t>North</t></si><si><t>Q1</t></si><si><t>Q2</t></si></sst>");
    // Cells A1 and D2 lie outside all the ranges the chart names. They must not make the
    // comparison fail.
    w.add("xl/worksheets/data.xml",
          "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
          "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c></row>"
          "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>2</v></c><c r=\"B2\"><v>7</v></c><c r=\"D2\"><v>99</v></c></row>"
          "<row r=\"3\"><c r=\"A3\" t=\"s\"><v>3</v></c>" +
              b3 + "</row></sheetData></worksheet>");
    return *w.finish();
}

// A chart as another program writes it: its own sheet name, formulas
// without our quoting, a workbook with shared strings and extra cells.
std::string foreign_part(std::string_view sheet_ref, bool external, std::string_view title = "") {
    // The same sheet text goes into all three formulas. The value range has no dollar signs while
    // the others do, so both spellings have to be understood.
    return fmt::format(
        "<c:chartSpace {}><c:chart>{}<c:plotArea><c:layout/><c:barChart><c:barDir val=\"col\"/>"
        "<c:grouping val=\"clustered\"/><c:ser><c:idx val=\"0\"/><c:order val=\"0\"/><c:tx><c:strRef><c:f>{}!$B$1</c:f>"
        "<c:strCache><c:ptCount val=\"1\"/><c:pt idx=\"0\"><c:v>North</c:v></c:pt></c:strCache></c:strRef></c:tx>"
        "<c:cat><c:strRef><c:f>{}!$A$2:$A$3</c:f><c:strCache><c:ptCount val=\"2\"/><c:pt idx=\"0\"><c:v>Q1</c:v></c:pt>"
        "<c:pt idx=\"1\"><c:v>Q2</c:v></c:pt></c:strCache></c:strRef></c:cat><c:val><c:numRef><c:f>{}!B2:B3</c:f>"
        "<c:numCache><c:formatCode>General</c:formatCode><c:ptCount val=\"2\"/><c:pt idx=\"0\"><c:v>7</c:v></c:pt>"
        "<c:pt idx=\"1\"><c:v>8.5</c:v></c:pt></c:numCache></c:numRef></c:val></c:ser><c:axId val=\"1\"/>"
        "<c:axId val=\"2\"/></c:barChart></c:plotArea></c:chart>{}</c:chartSpace>",
        kChartNs, title, sheet_ref, sheet_ref, sheet_ref, external ? "<c:externalData r:id=\"rId1\"/>" : "");
}

TEST(ChartExternalData, ForeignCharts) {
    // No content types part is stored, so accepting these charts shows that this path does not
    // depend on the type that recovery insists on.
    const auto with_book = [](const std::string& part_xml, std::vector<uint8_t> book, std::string rel = workbook_rel()) {
        ChartPackage p;
        p.rels(rel);
        p.put("word/embeddings/book1.xlsx", book);
        return read_chart_external_data(tree(part_xml), p.parts, p.name);
    };
    // This matches the second cached value in the part; a different number or type in the cell
    // would contradict it.
    const std::string b3_number = "<c r=\"B3\"><v>8.5</v></c>";
    auto s = with_book(foreign_part("Sheet1", true), foreign_workbook("Sheet1", b3_number));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->kind, ChartKind::Column);
    EXPECT_EQ(s->categories, (std::vector<std::string>{"Q1", "Q2"}));
    ASSERT_EQ(s->series.size(), 1u);
    EXPECT_EQ(s->series[0].name, "North");
    EXPECT_EQ(s->series[0].values, (std::vector<std::optional<double>>{7.0, 8.5}));
    // "It's" quoted as a sheet name, and without any workbook.
    EXPECT_TRUE(with_book(foreign_part("'It''s'", true), foreign_workbook("It's", b3_number)));
    // With no link to a workbook there is nothing to compare, and the caches are accepted by
    // themselves.
    ChartPackage none;
    EXPECT_TRUE(read_chart_external_data(tree(foreign_part("Data", false)), none.parts, none.name));
    // Refusals.
    EXPECT_FALSE(with_book(foreign_part("Sheet1", true), foreign_workbook("Sheet1", "<c r=\"B3\" t=\"str\"><v>8.5</v></c>")));
    // Sheet names are compared with case, although the spelling differs by one letter.
    EXPECT_FALSE(with_book(foreign_part("Sheet1", true), foreign_workbook("sheet1", b3_number)));
    // A bracketed number refers to another workbook, so the formula is refused even when the sheet
    // has exactly that name.
    EXPECT_FALSE(with_book(foreign_part("[1]Sheet1", true), foreign_workbook("[1]Sheet1", b3_number)));
    // The book is present in the package, but the relationship points outside it.
    EXPECT_FALSE(with_book(foreign_part("Sheet1", true), foreign_workbook("Sheet1", b3_number),
                           workbook_rel("rId1", "file:///tmp/book.xlsx", " TargetMode=\"External\"")));
    // The target is right and the type is not: an OLE object is not taken for a workbook.
    EXPECT_FALSE(with_book(foreign_part("Sheet1", true), foreign_workbook("Sheet1", b3_number),
                           "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                           "relationships/oleObject\" Target=\"../embeddings/book1.xlsx\"/>"));
    const std::string cell_title = "<c:title><c:tx><c:strRef><c:f>Sheet1!$C$1</c:f></c:strRef></c:tx></c:title>";
    // A title taken from a cell refuses the chart, although its series still agree with the
    // workbook.
    EXPECT_FALSE(with_book(foreign_part("Sheet1", true, cell_title), foreign_workbook("Sheet1", b3_number)));
    // Two chart groups, or literal data without formulas.
    const std::string two = part("<c:barChart/><c:lineChart/>");
    EXPECT_FALSE(read_chart_external_data(tree(two), none.parts, none.name));
    doc::ChartSpec lit = sample(ChartKind::Column);
    // The exact reader recovers literal charts like this one. This path needs formulas that name a
    // sheet.
    EXPECT_FALSE(read_chart_external_data(tree(write_chart_part(lit)), none.parts, none.name));

    // The tolerant path says so.
    ChartPackage p;
    p.rels(workbook_rel());
    p.types(kSpreadsheetContentType);
    p.put("word/embeddings/book1.xlsx", foreign_workbook("Sheet1", b3_number));
    // The package has everything exact recovery asks for, but the part is not what the writer
    // would produce, so the result comes from the second path.
    auto both = read_chart_part_spec(tree(foreign_part("Sheet1", true)), p.parts, p.name);
    ASSERT_TRUE(both);
    EXPECT_EQ(both->path, ChartSpecPath::ExternalData);
}

TEST(ChartExternalData, Formulas) {
    // A doubled quote inside a quoted name stands for one quote, and the cell part is returned as
    // written.
    EXPECT_EQ(split_sheet_reference("'It''s'!$B$1"), (std::pair<std::string, std::string>{"It's", "$B$1"}));
    EXPECT_EQ(split_sheet_reference("Data!A2:A5"), (std::pair<std::string, std::string>{"Data", "A2:A5"}));
    // An empty sheet name is passed on as it is, while a missing separator, an unclosed quote and
    // an empty cell part are refused.
    EXPECT_EQ(split_sheet_reference("!A1"), (std::pair<std::string, std::string>{"", "A1"}));
    EXPECT_FALSE(split_sheet_reference("A1"));
    EXPECT_FALSE(split_sheet_reference("'!A1"));
    EXPECT_FALSE(split_sheet_reference("[1]Sheet1!A1"));
    EXPECT_FALSE(split_sheet_reference("Sheet1!"));
    // Formulas are collected at any depth and their names compared after unquoting, so A and 'A'
    // are the same sheet.
    EXPECT_EQ(formula_sheet_name(tree("<r xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\"><c:f>A!B1</c:f><x><c:f>'A'!C1</c:f></x></r>")), "A");
    // Two different sheets give no name at all; the first one found does not win.
    EXPECT_FALSE(formula_sheet_name(tree("<r xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\"><c:f>A!B1</c:f><c:f>B!C1</c:f></r>")));
    EXPECT_FALSE(formula_sheet_name(tree("<r xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\"/>")));
}

}  // namespace
}  // namespace tressel::docx

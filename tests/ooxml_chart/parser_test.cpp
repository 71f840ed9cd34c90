/*
 * Checks what parse_ooxml_chart reads from a chart part given as XML text. The parts are put
 * together from strings by helpers that nest: num_cache goes into values, values and categories
 * into series, series into group and group into part, with axes and titles added beside them.
 * Where a chart is expected, must_parse unwraps the result and the test compares its fields; tests
 * about refused input call the parser directly and look at whether a chart comes back. Larger
 * tests run a table of cases and print the case on failure. The tests share no state, so their
 * order does not matter.
 */
#include "ooxml_chart/parser.h"

#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace drel::ooxml_chart {
namespace {

using Kind = OoxmlChartKind;

// A chart part around a plot area (and whatever follows it in `chart`).
std::string part(std::string_view plot, std::string_view after_plot = "") {
    // The first text goes inside the plot area and the second behind it, still inside the chart
    // element, which is where titles and legends are put. Both are inserted as they stand, without
    // escaping, so a test can pass elements and references.
    return fmt::format(
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<c:chartSpace xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" "
        "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><c:chart>"
        "<c:plotArea><c:layout/>{}</c:plotArea>{}</c:chart></c:chartSpace>",
        plot, after_plot);
}

// A value cache: the count, then (index, text) points.
std::string num_cache(int count, const std::vector<std::pair<int, std::string>>& points) {
    std::string s = "<c:numRef><c:f>Sheet1!$B$2</c:f><c:numCache><c:formatCode>General</c:formatCode>";
    // A negative count leaves ptCount out, which differs from a count of 0: without a count no
    // point is reported missing. Points are written in the order given, not sorted by index, so a
    // test can send them out of order.
    if (count >= 0) s += fmt::format("<c:ptCount val=\"{}\"/>", count);
    for (const auto& [i, v] : points) s += fmt::format("<c:pt idx=\"{}\"><c:v>{}</c:v></c:pt>", i, v);
    return s + "</c:numCache></c:numRef>";
}

// The count equals the number of texts and the indices run from 0, so only a text that cannot be
// read as a number leaves a missing point.
std::string values(const std::vector<std::string>& vs) {
    std::vector<std::pair<int, std::string>> pts;
    for (size_t i = 0; i < vs.size(); ++i) pts.emplace_back(static_cast<int>(i), vs[i]);
    return "<c:val>" + num_cache(static_cast<int>(vs.size()), pts) + "</c:val>";
}

std::string categories(const std::vector<std::string>& cs) {
    std::string s = fmt::format("<c:cat><c:strRef><c:strCache><c:ptCount val=\"{}\"/>", cs.size());
    for (size_t i = 0; i < cs.size(); ++i) s += fmt::format("<c:pt idx=\"{}\"><c:v>{}</c:v></c:pt>", i, cs[i]);
    return s + "</c:strCache></c:strRef></c:cat>";
}

// Each series gets idx 0, so tests tell series apart by their order in the chart. The body follows
// the name and holds whatever else the series needs, such as colours, categories and values.
std::string series(std::string_view name, std::string_view body) {
    return fmt::format(
        "<c:ser><c:idx val=\"0\"/><c:tx><c:strRef><c:strCache><c:pt idx=\"0\"><c:v>{}</c:v></c:pt></c:strCache>"
        "</c:strRef></c:tx>{}</c:ser>",
        name, body);
}

// The axis ids are written after the body, so the reader meets the series of a group before it
// knows their axes and has to hand the ids over afterwards. An empty third argument makes a group
// without axes, as for a pie.
std::string group(std::string_view element, std::string_view body, std::string_view axis_ids = "<c:axId val=\"1\"/><c:axId val=\"2\"/>") {
    return fmt::format("<c:{0}>{1}{2}</c:{0}>", element, body, axis_ids);
}

// All runs go into one paragraph, each as a run of its own, so several texts check the joining. An
// empty text still writes the whole title element.
std::string rich_title(const std::vector<std::string>& runs) {
    std::string s = "<c:title><c:tx><c:rich><a:bodyPr/><a:p>";
    for (const auto& r : runs) s += "<a:r><a:rPr lang=\"ko-KR\"/><a:t>" + r + "</a:t></a:r>";
    return s + "</a:p></c:rich></c:tx><c:overlay val=\"0\"/></c:title>";
}

// The axis already has a scaling element without limits, so a scaling passed as inner is a second
// one on the same axis.
std::string val_ax(std::string_view id, std::string_view pos, std::string_view inner = "") {
    return fmt::format("<c:valAx><c:axId val=\"{}\"/><c:scaling><c:orientation val=\"minMax\"/></c:scaling>"
                       "<c:delete val=\"0\"/><c:axPos val=\"{}\"/>{}<c:crossAx val=\"9\"/></c:valAx>",
                       id, pos, inner);
}

// ASSERT macros need a function that returns void, so a failure is noted with EXPECT and an empty
// chart is returned. The caller then goes on with that chart, so it has to check the series count,
// or use at(), before it reads a series.
OoxmlChart must_parse(const std::string& xml) {
    auto c = parse_ooxml_chart(xml);
    EXPECT_TRUE(c.has_value()) << xml;
    return c.value_or(OoxmlChart{});
}

// These defaults show through wherever a part says nothing: a chart without a legend element ends
// with legend_absent true, and a series outside any group stays Unsupported.
TEST(OoxmlChartReader, ModelStartsAsDocumented) {
    OoxmlChart c;
    EXPECT_EQ(c.kind, Kind::Unsupported);
    EXPECT_TRUE(c.legend_absent);
    EXPECT_FALSE(c.stacked || c.has_secondary_axis || c.title || c.value_min || c.value_max);
    OoxmlChartSeries s;
    EXPECT_EQ(s.kind, Kind::Unsupported);
    EXPECT_FALSE(s.on_secondary_axis || s.color || s.format_code);
}

// Slots that no usable point fills hold 0, so missing_points is what tells a real 0 from a gap.
// Only indices below the given count are listed there.
TEST(OoxmlChartReader, ValueTextsAndPointIndices) {
    struct Case {
        const char* name;
        std::string val;  // the `val` element's content
        std::vector<double> values;
        std::vector<uint32_t> missing;
    };
    // In the truncating case the point at 4 makes five values, the count of 2 cuts them to two
    // zeros, and the point at 1 then gives {0, 3} with index 0 missing. In the next case the count
    // is 2 and the point sits at 3: the list grows to four values, but index 2 lies past the count
    // and is not listed. 1e-400 is stored as 0, while 1e400 is skipped and stays missing. The text
    // 1,5 is refused whole, not read as 1.
    const Case cases[] = {
        {"spaces around values", num_cache(3, {{0, " 1.5 "}, {1, "\n-2\t"}, {2, "\u00A03e1\u3000"}}), {1.5, -2, 30}, {}},
        {"skipped texts stay missing", num_cache(5, {{0, "NaN"}, {1, "inf"}, {2, "word"}, {3, "-Infinity"}, {4, "7"}}),
         {0, 0, 0, 0, 7}, {0, 1, 2, 3}},
        {"too large skipped, too small zero", num_cache(2, {{0, "1e400"}, {1, "1e-400"}}), {0, 0}, {0}},
        {"index clamped", num_cache(-1, {{50000, "4"}}), [] {
             // Index 50000 is held at 10000, so the list has 10,001 values, and without a count
             // none of the zeros is missing.
             std::vector<double> v(10001, 0.0);
             v[10000] = 4;
             return v;
         }(), {}},
        {"no count, gaps hold zero", num_cache(-1, {{2, "5"}, {0, "1"}}), {1, 0, 5}, {}},
        {"count truncates and extends", num_cache(-1, {{4, "9"}}) + num_cache(2, {{1, "3"}}), {0, 3}, {0}},
        {"values after the count", num_cache(2, {{3, "8"}}), {0, 0, 0, 8}, {0, 1}},
        {"missing ascending after stores", num_cache(6, {{4, "1"}, {1, "1"}, {5, "1"}}), {0, 1, 0, 0, 1, 1}, {0, 2, 3}},
        {"number locale independent", num_cache(2, {{0, "1,5"}, {1, "+.25"}}), {0, 0.25}, {0}},
    };
    for (const Case& c : cases) {
        // A case supplies everything inside val, so it can put two caches there, one after the
        // other.
        OoxmlChart chart = must_parse(part(group("lineChart", series("s", "<c:val>" + c.val + "</c:val>"))));
        ASSERT_EQ(chart.series.size(), 1u) << c.name;
        EXPECT_EQ(chart.series[0].values, c.values) << c.name;
        EXPECT_EQ(chart.series[0].missing_points, c.missing) << c.name;
    }
}

TEST(OoxmlChartReader, PointIndexTexts) {
    struct Case {
        const char* idx;
        size_t stored_at;
    };
    // An index must be digits, with a plus allowed in front; any other text, or a number too large
    // to hold, counts as 0. Blanks are not trimmed here, unlike in value texts. Readable indices
    // above 10000 are held at 10000.
    const Case cases[] = {{"+3", 3}, {"-1", 0}, {" 2", 0}, {"2.0", 0}, {"", 0}, {"99999999999999999999999", 0},
                          {"10000", 10000}, {"10001", 10000}, {"0x5", 0}};
    for (const Case& c : cases) {
        // Without a ptCount the list is just long enough for the point, so its size shows where
        // the point was stored.
        std::string val = fmt::format("<c:val><c:numLit><c:pt idx=\"{}\"><c:v>6</c:v></c:pt></c:numLit></c:val>", c.idx);
        OoxmlChart chart = must_parse(part(group("barChart", "<c:ser>" + val + "</c:ser>")));
        ASSERT_EQ(chart.series[0].values.size(), c.stored_at + 1) << c.idx;
        EXPECT_EQ(chart.series[0].values.back(), 6) << c.idx;
    }
}

TEST(OoxmlChartReader, SeriesListsNamesAndFormats) {
    // The x list gets three slots from its count and a 2 in the middle. The bubble sizes have a
    // count but no points and become two zeros, while the y list has one point and no count, so
    // its size is 1.
    std::string scatter_ser =
        "<c:ser><c:tx><c:v>first</c:v><c:v>second</c:v></c:tx>"
        "<c:xVal><c:numLit><c:formatCode></c:formatCode><c:ptCount val=\"3\"/><c:pt idx=\"1\"><c:v>2</c:v></c:pt></c:numLit></c:xVal>"
        "<c:yVal><c:numLit><c:formatCode>0.0%</c:formatCode><c:pt idx=\"0\"><c:v>4</c:v></c:pt></c:numLit></c:yVal>"
        "<c:bubbleSize><c:numLit><c:formatCode>#,##0</c:formatCode><c:ptCount val=\"2\"/></c:numLit></c:bubbleSize></c:ser>";
    OoxmlChart c = must_parse(part(group("bubbleChart", scatter_ser)));
    ASSERT_EQ(c.series.size(), 1u);
    const OoxmlChartSeries& s = c.series[0];
    EXPECT_EQ(s.name, "first");
    EXPECT_EQ(s.x_values, (std::vector<double>{0, 2, 0}));
    EXPECT_EQ(s.values, (std::vector<double>{4}));
    EXPECT_EQ(s.bubble_sizes, (std::vector<double>{0, 0}));
    EXPECT_TRUE(s.missing_points.empty());  // only a value count makes missing points
    // Three format codes are present: an empty one in xVal, this one in yVal and a later one in
    // bubbleSize, which does not replace it.
    EXPECT_EQ(s.format_code, "0.0%");
    EXPECT_EQ(s.kind, Kind::Bubble);
    EXPECT_EQ(s.axis_ids, (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(c.kind, Kind::Bubble);

    // A name only as rich text is not read; an empty first value leaves room
    // for a later one; references resolve inside values.
    OoxmlChart named = must_parse(part(group(
        "lineChart", "<c:ser><c:tx><c:rich><a:p><a:r><a:t>rich</a:t></a:r></a:p></c:rich></c:tx></c:ser>"
                     "<c:ser><c:tx><c:v></c:v><c:v>A&amp;B &lt;&#x41;&#66;&gt;&nbsp;</c:v></c:tx></c:ser>")));
    ASSERT_EQ(named.series.size(), 2u);
    EXPECT_EQ(named.series[0].name, "");
    // The amp, lt and gt references and the numeric ones become characters. XML itself does not
    // define nbsp, so it adds nothing and no blank follows the last character.
    EXPECT_EQ(named.series[1].name, "A&B <AB>");
}

TEST(OoxmlChartReader, ControlCharactersAndBadBytesAddNothing) {
    // A character XML does not allow adds nothing, as a reference or raw; a
    // text that is not UTF-8 adds nothing at all.
    struct Case {
        std::string text;
        const char* name;
    };
    // One literal is split before b because a hex escape takes in every hex digit after it, and b
    // is one; its bytes EF BF BE are U+FFFE. In the case starting with FF FE the letters zz are
    // lost with the bad bytes, as they belong to the same run of text, while the reference behind
    // them is a piece of its own and still gives A. D800 is a lone surrogate, which is no
    // character, whereas 0x7F is allowed in XML and stays.
    const Case cases[] = {
        {"a&#0;b", "ab"},
        {"a&#x1F;b&#xFFFE;&#xFFFF;", "ab"},
        {std::string("a\x01\x08", 3) + "b\x7F", "ab\x7F"},
        {"a\xEF\xBF\xBE" "b", "ab"},
        {"tab&#9;lf&#10;", "tab\tlf\n"},
        {"\xFF\xFEzz&#x41;", "A"},
        {"가&#xD800;나", "가나"},
        {"x&unknown;y", "xy"},
    };
    for (const Case& c : cases) {
        OoxmlChart chart = must_parse(part(group("lineChart", "<c:ser><c:tx><c:v>" + c.text + "</c:v></c:tx></c:ser>")));
        // at() throws when no series came back, which fails the test instead of reading past the
        // end.
        EXPECT_EQ(chart.series.at(0).name, c.name) << c.text;
    }
}

TEST(OoxmlChartReader, CategoriesComeFromTheFirstSeriesOnly) {
    // The second series has three categories against two, so replacing or merging them would show
    // in the size as well.
    OoxmlChart c = must_parse(part(group("barChart", series("a", categories({"x", "y"}) + values({"1", "2"})) +
                                                         series("b", categories({"p", "q", "r"}) + values({"3"})))));
    EXPECT_EQ(c.categories, (std::vector<std::string>{"x", "y"}));

    // The first series is the first in the document: when it has no categories, those of the next
    // one do not step in.
    OoxmlChart none = must_parse(part(group("barChart", series("a", values({"1"})) +
                                                            series("b", categories({"p", "q"}) + values({"3"})))));
    EXPECT_TRUE(none.categories.empty());

    // Gaps in categories hold empty texts; a point count does not size them.
    OoxmlChart gaps = must_parse(part(group(
        "barChart", "<c:ser><c:cat><c:strLit><c:ptCount val=\"9\"/><c:pt idx=\"2\"><c:v> c </c:v></c:pt></c:strLit></c:cat></c:ser>")));
    // The size 3 comes from index 2, not from the count of 9. Unlike numbers, category texts keep
    // their blanks.
    EXPECT_EQ(gaps.categories, (std::vector<std::string>{"", "", " c "}));
}

TEST(OoxmlChartReader, ChartKindFromGroups) {
    struct Case {
        const char* name;
        std::string plot;
        Kind chart;
        std::vector<Kind> series;
    };
    // The same series goes into each group, so a difference in kind can come only from the element
    // around it.
    const std::string one = series("s", values({"1"}));
    // A bar or pie group takes the chart kind over from whatever came before: pie then bar gives
    // Column, line then pie gives Pie. Area, line and the like only set it when nothing has, so
    // area then radar stays Area. Each series keeps the kind of its own group. Bar or Column
    // depends on barDir, where a missing or unknown direction means Column, and the last direction
    // read holds for all bar groups: with bar, then col, both series end as Column.
    const Case cases[] = {
        {"bar then line", group("barChart", one) + group("lineChart", one), Kind::Column, {Kind::Column, Kind::Line}},
        {"bar direction bar", group("barChart", "<c:barDir val=\"bar\"/>" + one) + group("lineChart", one), Kind::Bar,
         {Kind::Bar, Kind::Line}},
        {"line then bar", group("lineChart", one) + group("barChart", one), Kind::Column, {Kind::Line, Kind::Column}},
        {"pie after bar", group("barChart", one) + group("pieChart", one), Kind::Pie, {Kind::Column, Kind::Pie}},
        {"bar after pie", group("pieChart", one) + group("barChart", one), Kind::Column, {Kind::Pie, Kind::Column}},
        {"first of the others wins", group("areaChart", one) + group("radarChart", one), Kind::Area,
         {Kind::Area, Kind::Radar}},
        // 3-D and surface groups read as their flat counterparts and rank
        // as they do.
        {"3-D bar, bar direction bar", group("bar3DChart", "<c:barDir val=\"bar\"/>" + one + one), Kind::Bar,
         {Kind::Bar, Kind::Bar}},
        {"3-D bar, columns", group("bar3DChart", "<c:barDir val=\"col\"/>" + one), Kind::Column, {Kind::Column}},
        {"3-D line", group("line3DChart", one + one), Kind::Line, {Kind::Line, Kind::Line}},
        {"3-D area", group("area3DChart", one), Kind::Area, {Kind::Area}},
        {"3-D pie", group("pie3DChart", one, ""), Kind::Pie, {Kind::Pie}},
        {"surface", group("surfaceChart", one + one), Kind::Line, {Kind::Line, Kind::Line}},
        {"3-D surface", group("surface3DChart", one), Kind::Line, {Kind::Line}},
        {"3-D line before a doughnut", group("line3DChart", one) + group("doughnutChart", one), Kind::Line,
         {Kind::Line, Kind::Doughnut}},
        {"3-D pie after a line", group("lineChart", one) + group("pie3DChart", one), Kind::Pie, {Kind::Line, Kind::Pie}},
        {"3-D bar after a pie", group("pieChart", one) + group("bar3DChart", one), Kind::Column,
         {Kind::Pie, Kind::Column}},
        {"stock and pie-of-pie stay unsupported", group("stockChart", one) + group("ofPieChart", one),
         Kind::Unsupported, {Kind::Unsupported, Kind::Unsupported}},
        {"last direction for all", group("barChart", "<c:barDir val=\"bar\"/>" + one) +
                                       group("barChart", "<c:barDir val=\"col\"/>" + one),
         Kind::Column, {Kind::Column, Kind::Column}},
        {"unknown direction", group("barChart", "<c:barDir val=\"diagonal\"/>" + one), Kind::Column, {Kind::Column}},
        {"series outside a group", one + group("scatterChart", one), Kind::Scatter, {Kind::Unsupported, Kind::Scatter}},
    };
    for (const Case& c : cases) {
        OoxmlChart chart = must_parse(part(c.plot));
        EXPECT_EQ(chart.kind, c.chart) << c.name;
        std::vector<Kind> kinds;
        for (const auto& s : chart.series) kinds.push_back(s.kind);
        EXPECT_EQ(kinds, c.series) << c.name;
    }
}

TEST(OoxmlChartReader, Titles) {
    const std::string one = series("s", values({"1"}));
    // Runs and paragraphs join with nothing between them.
    OoxmlChart joined = must_parse(part(group("barChart", one), rich_title({"매출 ", "현황", ""}) + "<c:legend/>"));
    EXPECT_EQ(joined.title, "매출 현황");

    // A title given as a cell reference: its (first) cached text, for the
    // chart as for an axis.
    const std::string cached = "<c:title><c:tx><c:strRef><c:f>Sheet1!$A$1</c:f><c:strCache><c:ptCount val=\"2\"/>"
                               "<c:pt idx=\"0\"><c:v>cached</c:v></c:pt><c:pt idx=\"1\"><c:v>more</c:v></c:pt>"
                               "</c:strCache></c:strRef></c:tx></c:title>";
    // Two series are used so that the name of a lone series cannot stand in as the title.
    OoxmlChart cell = must_parse(part(group("barChart", one + one) + "<c:catAx><c:axId val=\"1\"/>" + cached +
                                          "</c:catAx>",
                                      cached));
    EXPECT_EQ(cell.title, "cached");
    EXPECT_EQ(cell.category_axis_title, "cached");
    // The cached title has the same strRef and strCache form as a series name, yet must not end up
    // as one.
    EXPECT_EQ(cell.series[0].name, "s");

    // Axis titles: a category axis, a value axis, a date axis (a category
    // axis: the first title stays) and the depth axis of a 3-D chart. None
    // of them reaches the chart title.
    OoxmlChart axes = must_parse(part(group("line3DChart", one + one) +
                                      "<c:catAx><c:axId val=\"1\"/>" + rich_title({"분기"}) + "</c:catAx>" +
                                      val_ax("2", "l", rich_title({"금액"})) + "<c:dateAx><c:axId val=\"3\"/>" +
                                      rich_title({"날짜"}) + "</c:dateAx>" + "<c:serAx>" + rich_title({"계열"}) +
                                      "</c:serAx>"));
    // The date axis offers a category title as well, but the one from catAx was read earlier and
    // is kept. The next chart has only a date axis and does use its title.
    EXPECT_EQ(axes.category_axis_title, "분기");
    EXPECT_EQ(axes.value_axis_title, "금액");
    EXPECT_EQ(axes.series_axis_title, "계열");
    EXPECT_FALSE(axes.title);
    OoxmlChart dates = must_parse(part(group("lineChart", one + one) + "<c:dateAx><c:axId val=\"3\"/>" +
                                       rich_title({"날짜"}) + "</c:dateAx>"));
    EXPECT_EQ(dates.category_axis_title, "날짜");
    EXPECT_FALSE(dates.title);

    // Scatter: the value axis at the bottom is the X axis.
    OoxmlChart scatter = must_parse(part(group("scatterChart", one) + val_ax("1", "b", rich_title({"X축"})) +
                                         val_ax("2", "l", rich_title({"Y축"}))));
    // Both axes are valAx elements, so only axPos tells them apart: b gives the category title and
    // l the value title.
    EXPECT_EQ(scatter.category_axis_title, "X축");
    EXPECT_EQ(scatter.value_axis_title, "Y축");

    // A title alone is a chart without series.
    auto title_only = parse_ooxml_chart(part("", rich_title({"제목"})));
    ASSERT_TRUE(title_only);
    EXPECT_EQ(title_only->title, "제목");
    EXPECT_TRUE(title_only->series.empty());
    // No chart group was read, so the kind keeps its default.
    EXPECT_EQ(title_only->kind, Kind::Unsupported);

    // An empty title run makes no title, and then there is nothing.
    EXPECT_FALSE(parse_ooxml_chart(part("", rich_title({""}))));
    EXPECT_FALSE(parse_ooxml_chart(part("")));
}

// The title an office program shows when the part gives no title text: a
// title element without text shows a lone series' name, else "Chart Title",
// whatever `autoTitleDeleted` says; without a title element a lone series'
// name shows only while `autoTitleDeleted` is given as false.
TEST(OoxmlChartReader, AutomaticTitle) {
    struct Case {
        const char* name;
        // The number of series to build, named s0, s1 and so on; -1 stands for a single series
        // without a name.
        int series;
        std::string before_plot;  // inside `chart`, before the plot area
        std::optional<std::string> title;
    };
    const std::string empty_title = "<c:title><c:layout/><c:overlay val=\"0\"/></c:title>";
    const std::string kept = "<c:autoTitleDeleted val=\"0\"/>";
    const std::string deleted = "<c:autoTitleDeleted val=\"1\"/>";
    // The flag text is trimmed, so false with blanks around it counts as false, while a flag
    // without a value does not. Without a title element, a title needs three things at once: a
    // single series, a name for it and the flag given as false. With an empty title element, the
    // flag has no say, and an unnamed lone series gets the general text just as three series do.
    const Case cases[] = {
        {"empty title, three series", 3, empty_title + kept, "Chart Title"},
        {"empty title, three series, deleted", 3, empty_title + deleted, "Chart Title"},
        {"empty title, one series", 1, empty_title + kept, "s0"},
        {"empty title, one series, deleted", 1, empty_title + deleted, "s0"},
        {"empty title, one series, no flag", 1, empty_title, "s0"},
        {"empty title, one unnamed series", -1, empty_title, "Chart Title"},
        {"no title, one series, kept", 1, kept, "s0"},
        {"no title, one series, kept as false", 1, "<c:autoTitleDeleted val=\" false \"/>", "s0"},
        {"no title, one series, deleted", 1, deleted, std::nullopt},
        {"no title, one series, flag without value", 1, "<c:autoTitleDeleted/>", std::nullopt},
        {"no title, one series, no flag", 1, "", std::nullopt},
        {"no title, three series, kept", 3, kept, std::nullopt},
        {"no title, one unnamed series, kept", -1, kept, std::nullopt},
        {"title text wins", 1, rich_title({"제목"}) + kept, "제목"},
    };
    for (const Case& c : cases) {
        std::string body;
        // A negative number makes the loop below run zero times, so the body is built in exactly
        // one of the two ways.
        if (c.series < 0) body = "<c:ser><c:idx val=\"0\"/>" + values({"1"}) + "</c:ser>";
        for (int i = 0; i < c.series; ++i) body += series(fmt::format("s{}", i), values({"1"}));
        // The part is written out here because these elements come before the plot area, where
        // part() has no place for them. The category axis carries a title without text in each
        // case: if it were taken for the chart's own, the cases with three series and no chart
        // title would wrongly get the general text.
        const std::string xml = fmt::format(
            "<c:chartSpace xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" "
            "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><c:chart>{}<c:plotArea>{}"
            "<c:catAx><c:axId val=\"1\"/>{}</c:catAx></c:plotArea></c:chart></c:chartSpace>",
            c.before_plot, group("bar3DChart", body), empty_title);
        EXPECT_EQ(must_parse(xml).title, c.title) << c.name;
    }
    // An axis title without text is no title at all.
    OoxmlChart axis = must_parse(part(group("barChart", series("s", values({"1"}))) + "<c:catAx>" + empty_title +
                                      "</c:catAx>" + val_ax("2", "l", empty_title)));
    EXPECT_FALSE(axis.category_axis_title);
    EXPECT_FALSE(axis.value_axis_title);
    // The automatic title makes no chart of a part that has nothing else.
    EXPECT_FALSE(parse_ooxml_chart(part("", empty_title + kept)));
}

// A whole 3-D chart part, as an office program writes it: the view, the
// depth axis and the group's own elements change nothing of what is read.
TEST(OoxmlChartReader, ThreeDimensionalChartPart) {
    const std::string view = "<c:view3D><c:rotX val=\"15\"/><c:rotY val=\"20\"/><c:rAngAx val=\"1\"/></c:view3D>"
                             "<c:floor><c:thickness val=\"0\"/></c:floor>";
    // The second series has categories of its own, which must not replace those of the first.
    const std::string body = "<c:barDir val=\"col\"/><c:grouping val=\"stacked\"/><c:varyColors val=\"0\"/>" +
                             series("가", categories({"1분기", "2분기"}) + values({"4.3", "2.5"})) +
                             series("나", categories({"x", "y"}) + values({"2", "5"})) +
                             "<c:gapWidth val=\"150\"/><c:gapDepth val=\"150\"/><c:shape val=\"cylinder\"/>";
    // The depth axis has a position like the others, but it is no valAx, so it takes no part in
    // the search for a secondary axis.
    const std::string axes = "<c:catAx><c:axId val=\"10\"/><c:axPos val=\"b\"/></c:catAx>" + val_ax("20", "l") +
                             "<c:serAx><c:axId val=\"30\"/><c:axPos val=\"b\"/></c:serAx>";
    const std::string xml = fmt::format(
        "<c:chartSpace xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\"><c:chart>"
        "<c:autoTitleDeleted val=\"1\"/>{}<c:plotArea><c:layout/>{}{}</c:plotArea><c:legend/></c:chart>"
        "</c:chartSpace>",
        view, group("bar3DChart", body, "<c:axId val=\"10\"/><c:axId val=\"20\"/><c:axId val=\"30\"/>"), axes);
    OoxmlChart chart = must_parse(xml);
    EXPECT_EQ(chart.kind, Kind::Column);
    EXPECT_TRUE(chart.stacked);
    EXPECT_FALSE(chart.legend_absent);
    // There is no title element, the flag says deleted and there are two series, so no automatic
    // title arises.
    EXPECT_FALSE(chart.title);
    EXPECT_FALSE(chart.has_secondary_axis);
    EXPECT_EQ(chart.categories, (std::vector<std::string>{"1분기", "2분기"}));
    ASSERT_EQ(chart.series.size(), 2u);
    // Exact comparison works here because the text 4.3 and the literal 4.3 both give the same
    // nearest double.
    EXPECT_EQ(chart.series[0].values, (std::vector<double>{4.3, 2.5}));
    EXPECT_EQ(chart.series[1].values, (std::vector<double>{2, 5}));
    for (const auto& s : chart.series) {
        EXPECT_EQ(s.kind, Kind::Column);
        // Each series lists the ids of its whole group in document order, that of the depth axis
        // included.
        EXPECT_EQ(s.axis_ids, (std::vector<std::string>{"10", "20", "30"}));
        EXPECT_FALSE(s.on_secondary_axis);
    }
}

TEST(OoxmlChartReader, ValueAxisLimitsLegendAndGrouping) {
    const std::string one = series("s", values({"1"}));
    struct Case {
        const char* name;
        std::string axes;
        std::optional<double> min, max;
    };
    // Limits count inside a valAx with or without a scaling element around them, and each new one
    // replaces the earlier result even when its text is bad. So the min of 3 on the first axis is
    // lost to the x on the second, and a max without a value clears the 3 before it. Unlike point
    // values, these texts are not trimmed: a 3 with a blank in front gives no limit, and inf gives
    // none either.
    const Case cases[] = {
        {"limits", val_ax("2", "l", "<c:scaling><c:min val=\"-5\"/><c:max val=\"1e2\"/></c:scaling>"), -5, 100},
        {"bad min after a good one clears it",
         val_ax("2", "l", "<c:min val=\"3\"/>") + val_ax("3", "r", "<c:min val=\"x\"/><c:max val=\"4\"/>"),
         std::nullopt, 4},
        {"missing value clears", val_ax("2", "l", "<c:max val=\"3\"/><c:max/>"), std::nullopt, std::nullopt},
        {"untrimmed", val_ax("2", "l", "<c:min val=\" 3\"/><c:max val=\"inf\"/>"), std::nullopt, std::nullopt},
        {"outside a value axis", "<c:catAx><c:min val=\"3\"/></c:catAx>", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        OoxmlChart chart = must_parse(part(group("lineChart", one) + c.axes));
        EXPECT_EQ(chart.value_min, c.min) << c.name;
        EXPECT_EQ(chart.value_max, c.max) << c.name;
        EXPECT_TRUE(chart.legend_absent) << c.name;
    }
    // An empty legend element is enough to turn legend_absent off.
    OoxmlChart stacked = must_parse(part(group("barChart", "<c:grouping val=\"stacked\"/>" + one), "<c:legend/>"));
    EXPECT_TRUE(stacked.stacked);
    EXPECT_FALSE(stacked.legend_absent);
    // The last grouping read decides; a missing value is not stacked.
    EXPECT_FALSE(must_parse(part(group("barChart", "<c:grouping val=\"stacked\"/>" + one) +
                                 group("lineChart", "<c:grouping/>" + one)))
                     .stacked);
    // The flag stands for the grouping stacked alone; percentStacked leaves it off.
    EXPECT_FALSE(must_parse(part(group("barChart", "<c:grouping val=\"percentStacked\"/>" + one))).stacked);
}

TEST(OoxmlChartReader, SecondaryAxis) {
    const std::string one = series("s", values({"1"}));
    // Gives one flag per series in document order, so with the two groups below the first flag
    // belongs to the bars and the second to the line.
    auto secondary_flags = [](const OoxmlChart& c) {
        std::vector<bool> f;
        for (const auto& s : c.series) f.push_back(s.on_secondary_axis);
        return f;
    };
    struct Case {
        const char* name;
        std::string plot;
        bool has_secondary;
        std::vector<bool> flags;
    };
    const std::string two_groups = group("barChart", one, "<c:axId val=\"10\"/><c:axId val=\"20\"/>") +
                                   group("lineChart", one, "<c:axId val=\"30\"/><c:axId val=\"40\"/>") +
                                   "<c:catAx><c:axId val=\"10\"/><c:axPos val=\"b\"/></c:catAx>";
    // With one axis on the left and one on the right, the right one is secondary. When both lie on
    // the same side, the ids are sorted as bytes: of two left axes the second is secondary, of two
    // right ones the first, and top counts as right. As bytes 10 sorts before 9, so 9 comes second
    // and the bars that use it are flagged. When an id is given twice the later position holds: 40
    // ends up on the left, and as the second of two left axes it is still secondary.
    const Case cases[] = {
        {"left and right", two_groups + val_ax("20", "l") + val_ax("40", "r"), true, {false, true}},
        {"order of the axes does not matter", two_groups + val_ax("40", "r") + val_ax("20", "l"), true, {false, true}},
        {"lone right axis is secondary", group("lineChart", one) + val_ax("2", "r"), true, {true}},
        {"two left axes: the second by id is secondary",
         two_groups + val_ax("40", "l") + val_ax("20", "l"), true, {false, true}},
        {"two right axes: the first by id bytes is secondary",
         two_groups + val_ax("40", "r") + val_ax("20", "t"), true, {true, false}},
        {"ids compare as bytes", group("barChart", one, "<c:axId val=\"9\"/>") +
                                     group("lineChart", one, "<c:axId val=\"10\"/>") + val_ax("9", "l") + val_ax("10", "l"),
         true, {true, false}},
        {"an axis without position is not placed", two_groups + "<c:valAx><c:axId val=\"40\"/></c:valAx>" + val_ax("20", "l"),
         false, {false, false}},
        {"a later entry for the same id replaces", two_groups + val_ax("40", "r") + val_ax("40", "l") + val_ax("20", "l"),
         true, {false, true}},
    };
    for (const Case& c : cases) {
        OoxmlChart chart = must_parse(part(c.plot));
        EXPECT_EQ(chart.has_secondary_axis, c.has_secondary) << c.name;
        EXPECT_EQ(secondary_flags(chart), c.flags) << c.name;
    }
    // The same input as a scatter or bubble chart has no secondary axis.
    for (const char* kind : {"scatterChart", "bubbleChart"}) {
        // One left and one right axis would flag the second series of a bar and line chart; for
        // these two kinds the same positions flag nothing.
        std::string plot = group(kind, one, "<c:axId val=\"20\"/>") + group(kind, one, "<c:axId val=\"40\"/>") +
                           val_ax("20", "l") + val_ax("40", "r");
        OoxmlChart chart = must_parse(part(plot));
        EXPECT_FALSE(chart.has_secondary_axis) << kind;
        EXPECT_EQ(secondary_flags(chart), (std::vector<bool>{false, false})) << kind;
    }
}

TEST(OoxmlChartReader, SeriesColours) {
    // The markup lands inside the series, between its name and its values.
    auto colour_of = [](std::string_view sppr) {
        OoxmlChart c = must_parse(part(group("barChart", series("s", std::string(sppr) + values({"1"})))));
        return c.series.at(0).color;
    };
    struct Case {
        std::string sp_pr;
        std::optional<uint32_t> rgb;
    };
    // A hex colour is trimmed, may start with one # or two, and then needs exactly six hex digits:
    // #4472c has five, 4472C4F seven, and 44 2C4 has a blank among its six characters. Scheme
    // names give fixed colours, since the parser is handed no theme, and hlink has none. With zz
    // the first colour is unreadable, so the search goes on to the 00FF00 of the line, which then
    // keeps the later 0000FF out.
    const Case cases[] = {
        {"<c:spPr><a:solidFill><a:srgbClr val=\"4472C4\"/></a:solidFill></c:spPr>", 0x4472C4},
        {"<c:spPr><a:solidFill><a:srgbClr val=\" #4472c4 \"/></a:solidFill></c:spPr>", 0x4472C4},
        {"<c:spPr><a:solidFill><a:srgbClr val=\"##abcdef\"/></a:solidFill></c:spPr>", 0xABCDEF},
        {"<c:spPr><a:solidFill><a:srgbClr val=\"#4472c\"/></a:solidFill></c:spPr>", std::nullopt},
        {"<c:spPr><a:solidFill><a:srgbClr val=\"4472C4F\"/></a:solidFill></c:spPr>", std::nullopt},
        {"<c:spPr><a:solidFill><a:srgbClr val=\"44 2C4\"/></a:solidFill></c:spPr>", std::nullopt},
        {"<c:spPr><a:solidFill><a:schemeClr val=\"accent1\"><a:lumMod val=\"50000\"/></a:schemeClr></a:solidFill></c:spPr>",
         0x70AD47},
        {"<c:spPr><a:solidFill><a:schemeClr val=\"accent2\"/></a:solidFill></c:spPr>", 0x4472C4},
        {"<c:spPr><a:solidFill><a:schemeClr val=\"tx2\"/></a:solidFill></c:spPr>", 0x44546A},
        {"<c:spPr><a:solidFill><a:schemeClr val=\"bg1\"/></a:solidFill></c:spPr>", 0xFFFFFF},
        {"<c:spPr><a:solidFill><a:schemeClr val=\"hlink\"/></a:solidFill></c:spPr>", std::nullopt},
        // A line colour counts; a gradient stop outside a line does not.
        {"<c:spPr><a:ln w=\"28575\"><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill></a:ln></c:spPr>", 0xFF0000},
        {"<c:spPr><a:gradFill><a:gsLst><a:gs pos=\"0\"><a:srgbClr val=\"FF0000\"/></a:gs></a:gsLst></a:gradFill></c:spPr>",
         std::nullopt},
        // The first colour wins, even a bad one is passed over.
        {"<c:spPr><a:solidFill><a:srgbClr val=\"zz\"/></a:solidFill><a:ln><a:solidFill><a:srgbClr val=\"00FF00\"/>"
         "</a:solidFill></a:ln></c:spPr><c:spPr><a:solidFill><a:srgbClr val=\"0000FF\"/></a:solidFill></c:spPr>",
         0x00FF00},
        // Colours of data points, labels, trend lines and error bars are not the series colour.
        {"<c:dPt><c:idx val=\"0\"/><c:spPr><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill></c:spPr></c:dPt>",
         std::nullopt},
        {"<c:dLbls><c:spPr><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill></c:spPr></c:dLbls>"
         "<c:trendline><c:spPr><a:ln><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill></a:ln></c:spPr></c:trendline>"
         "<c:errBars><c:spPr><a:ln><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill></a:ln></c:spPr></c:errBars>"
         "<c:spPr><a:solidFill><a:srgbClr val=\"123456\"/></a:solidFill></c:spPr>",
         0x123456},
    };
    for (const Case& c : cases) EXPECT_EQ(colour_of(c.sp_pr), c.rgb) << c.sp_pr;

    // A pie whose slices each have their own point colour keeps no series colour.
    std::string pie_ser = "<c:ser>";
    for (int i = 0; i < 3; ++i)
        pie_ser += fmt::format("<c:dPt><c:idx val=\"{}\"/><c:spPr><a:solidFill><a:schemeClr val=\"accent{}\"/>"
                               "</a:solidFill></c:spPr></c:dPt>",
                               i, i + 1);
    pie_ser += values({"1", "2", "3"}) + "</c:ser>";
    // The empty last argument leaves out the axis ids, as a pie has no axes.
    OoxmlChart pie = must_parse(part(group("pieChart", pie_ser, "")));
    EXPECT_FALSE(pie.series.at(0).color);

    // A colour outside any series (the plot area's) belongs to no series.
    OoxmlChart outside = must_parse(part(group("barChart", "<c:spPr><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill></c:spPr>" +
                                                              series("s", values({"1"})))));
    EXPECT_FALSE(outside.series.at(0).color);
}

TEST(OoxmlChartReader, MalformedAndOversizedInput) {
    const std::string good = part(group("barChart", series("s", values({"1"}))));
    // The size cases below are this same part with blanks added, so it has to be readable by
    // itself first.
    ASSERT_TRUE(parse_ooxml_chart(good));
    struct Case {
        const char* name;
        std::string xml;
        bool chart;
    };
    std::string padded = good;
    // XML allows blanks after the root element, so this text has exactly the largest accepted size
    // and is still well-formed. One blank more is then refused for its size alone.
    padded.append(kMaxChartXmlBytes - padded.size(), ' ');
    // The checks after the loop pick cases by position, 4 for the type declaration and 7 for the
    // prefixed attribute, so a case added before them shifts those numbers. Elements count without
    // a prefix too, as the bare ser shows. A series that is never closed is not added, which
    // leaves that part with nothing to return. The length 15 is given because the text starts with
    // a zero byte, where a plain literal would end.
    const Case cases[] = {
        {"8,000,000 bytes", padded, true},
        {"8,000,001 bytes", padded + " ", false},
        {"mismatched end tag", "<c:chartSpace><c:ser><c:val></c:ser></c:chartSpace>", false},
        {"ampersand without semicolon", "<c:chartSpace><c:ser><c:tx><c:v>a & b</c:v></c:tx></c:ser></c:chartSpace>", false},
        {"document type declaration passed over",
         "<!DOCTYPE c [<!ENTITY x \"boom\">]><c:ser><c:tx><c:v>&x;</c:v></c:tx></c:ser>", true},
        {"unfinished series dropped", "<c:chartSpace><c:ser><c:val>", false},
        {"empty series element", "<c:chartSpace><c:ser/></c:chartSpace>", true},
        {"prefixed attribute is not val", "<ser><val><ptCount x:val=\"3\"/></val></ser>", true},
        {"not XML at all", std::string("\x00\x01\x02 plain words", 15), false},
        {"empty", "", false},
    };
    for (const Case& c : cases) EXPECT_EQ(parse_ooxml_chart(c.xml).has_value(), c.chart) << c.name;

    // Entities are never expanded, not even declared ones.
    auto declared = parse_ooxml_chart(std::string(cases[4].xml));
    ASSERT_TRUE(declared);
    EXPECT_EQ(declared->series.at(0).name, "");
    // An attribute that names another prefix does not count.
    EXPECT_TRUE(parse_ooxml_chart(std::string(cases[7].xml))->series.at(0).values.empty());
}

// The whole part shares one budget of stored values, categories and series.
TEST(OoxmlChartReader, StorageBudget) {
    // Counted points alone: each `ptCount` element of 10,000 reserves 10,000
    // values; 24 series fit, the 25th does not.
    auto counted = [](int n) {
        std::string plot = "<c:lineChart>";
        for (int i = 0; i < n; ++i) plot += "<c:ser><c:val><c:ptCount val=\"10000\"/></c:val></c:ser>";
        return part(plot + "</c:lineChart>");
    };
    // 24 series need 240,000 values plus one entry each, 240,024 in all; a 25th brings that to
    // 250,025.
    auto fits = parse_ooxml_chart(counted(24));
    ASSERT_TRUE(fits);
    EXPECT_EQ(fits->series.size(), 24u);
    // A count without any points makes every counted index missing, here 0 to 9999.
    EXPECT_EQ(fits->series[0].missing_points.size(), 10000u);
    EXPECT_EQ(fits->series[0].missing_points.back(), 9999u);
    EXPECT_FALSE(parse_ooxml_chart(counted(25)));

    // Many tiny series count one each.
    std::string many = "<c:lineChart>";
    for (int i = 0; i < 250'001; ++i) many += "<ser/>";
    EXPECT_FALSE(parse_ooxml_chart(part(many + "</c:lineChart>")));

    // A counted series shrunk and counted again pays for each growth.
    std::string toggled = "<ser><val>";
    // The list holds at most 10,000 values at a time and ends empty, but 26 growths add up to
    // 260,000, and shrinking gives nothing back.
    for (int i = 0; i < 26; ++i) toggled += "<ptCount val=\"10000\"/><ptCount val=\"0\"/>";
    EXPECT_FALSE(parse_ooxml_chart(toggled + "</val></ser>"));

    // Axis ids copied into every series of their group count too.
    std::string ids = "<lineChart>";
    for (int i = 0; i < 1000; ++i) ids += "<ser/>";
    // 1000 series that each take 300 ids make 300,000 stored ids out of a short text.
    for (int i = 0; i < 300; ++i) ids += fmt::format("<axId val=\"{}\"/>", i);
    EXPECT_FALSE(parse_ooxml_chart(ids + "</lineChart>"));
    // The length of an id counts as well: two copies of 1,000,000 bytes are too much, while two of
    // 800,000 fit. Those 1,600,000 bytes are far more than the number of series refused above, so
    // a byte costs less than a series.
    std::string long_id = "<lineChart><ser/><ser/><axId val=\"" + std::string(1'000'000, '7') + "\"/></lineChart>";
    EXPECT_FALSE(parse_ooxml_chart(long_id));
    EXPECT_TRUE(parse_ooxml_chart("<lineChart><ser/><ser/><axId val=\"" + std::string(800'000, '7') + "\"/></lineChart>"));
}

TEST(OoxmlChartReader, FlagsActAlone) {
    // Elements in unexpected places act by the open flags: a value under a
    // category of a later series is ignored, a `v` outside any cache of a
    // series is dropped, and a title's cached text is no series name.
    OoxmlChart c = must_parse(
        "<c:chartSpace><c:v>stray</c:v><c:barChart><c:ser><c:v>5</c:v><c:val><c:v>3</c:v></c:val></c:ser>"
        "<c:ser><c:cat><c:v>late</c:v></c:cat></c:ser></c:barChart></c:chartSpace>");
    ASSERT_EQ(c.series.size(), 2u);
    // A v directly in val has no pt around it to give an index and is stored as the first value.
    // The 5 before it lies in the series but in none of its lists, so it must not appear in front
    // of the 3.
    EXPECT_EQ(c.series[0].values, (std::vector<double>{3}));
    EXPECT_TRUE(c.categories.empty());
}

}  // namespace
}  // namespace drel::ooxml_chart

// Reading the series of chart groups: caches and literals, point indexes,
// budgets, colours, lines, markers and label settings.
#include "docx/read/chart/series.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/chart_fragment.h"

namespace tressel::docx {
namespace {

using testing::chart_fragment;
using Values = std::vector<std::optional<double>>;

// The declared count is separate from the points written, so a test can claim more points than it
// supplies. Values repeat 0 to 9, which keeps large caches short.
std::string points_xml(size_t count, size_t declared) {
    std::string out = "<c:numCache><c:ptCount val=\"" + std::to_string(declared) + "\"/>";
    for (size_t i = 0; i < count; ++i)
        out += "<c:pt idx=\"" + std::to_string(i) + "\"><c:v>" + std::to_string(i % 10) + "</c:v></c:pt>";
    return out + "</c:numCache>";
}

std::vector<ChartSeriesData> series_of(std::string_view group_xml, bool scatter = false,
                                       std::vector<doc::Rgb> theme = {}) {
    // The parsed tree ends with this call, so the returned series must not refer into it.
    const XmlElement group = chart_fragment(group_xml);
    return read_chart_series(group, scatter, theme);
}

TEST(ChartGroupKind, ExactNames) {
    // The match is on the whole qualified name, prefix and case included. A 3D variant is
    // unsupported rather than read as its flat counterpart.
    const std::pair<std::string_view, ChartGroupKind> cases[] = {
        {"c:barChart", ChartGroupKind::Bar},         {"c:lineChart", ChartGroupKind::Line},
        {"c:areaChart", ChartGroupKind::Area},       {"c:pieChart", ChartGroupKind::Pie},
        {"c:doughnutChart", ChartGroupKind::Doughnut}, {"c:scatterChart", ChartGroupKind::Scatter},
        {"c:radarChart", ChartGroupKind::Radar},     {"c:bar3DChart", ChartGroupKind::Unsupported},
        {"barChart", ChartGroupKind::Unsupported},   {"c:BarChart", ChartGroupKind::Unsupported},
        {"", ChartGroupKind::Unsupported},
    };
    for (const auto& [name, kind] : cases) EXPECT_EQ(chart_group_kind(name), kind) << name;
}

TEST(ChartSeries, TrueTexts) {
    // Spaces around the text are trimmed, the no-break space included, but the rest must be
    // exactly "true" or "1": neither "TRUE" nor "01" counts.
    const std::pair<std::string_view, bool> cases[] = {
        {"true", true}, {"1", true}, {" 1\t", true}, {"\xC2\xA0true", true}, {"TRUE", false},
        {"0", false},   {"", false}, {"yes", false}, {"01", false},
    };
    for (const auto& [text, want] : cases) EXPECT_EQ(is_true_text(text), want) << text;
}

TEST(ChartSeries, CachePointsByIndex) {
    struct Case {
        const char* name;
        std::string xml;
        size_t limit;
        std::vector<std::optional<std::string>> want;
    };
    using P = std::vector<std::optional<std::string>>;
    // The declared count sets the first size and an index beyond it grows the list: count 5 with
    // index 7 gives 8 slots. The limit bounds both, so with limit 3 index 3 is skipped. A point
    // without a value still makes its slot, as index 1 does in the third case. The first count
    // element decides even when unreadable, which is why the 3 after "x" has no effect. Texts keep
    // their spaces.
    const Case cases[] = {
        {"count 5, indexes 0 and 7 grow to 8",
         "<c:ptCount val=\"5\"/><c:pt idx=\"0\"><c:v>a</c:v></c:pt><c:pt idx=\"7\"><c:v>h</c:v></c:pt>", 10,
         P{"a", {}, {}, {}, {}, {}, {}, "h"}},
        {"negative index and index at the limit skipped",
         "<c:ptCount val=\"2\"/><c:pt idx=\"-1\"><c:v>x</c:v></c:pt><c:pt idx=\"3\"><c:v>y</c:v></c:pt>"
         "<c:pt idx=\"1\"><c:v> b </c:v></c:pt>",
         3, P{{}, " b "}},
        {"point without a value is absent, a later point replaces",
         "<c:pt idx=\"0\"><c:v>1</c:v></c:pt><c:pt idx=\"1\"/><c:pt idx=\"0\"><c:v>2</c:v></c:pt>", 5, P{"2", {}}},
        {"count clamped to the limit", "<c:ptCount val=\"999999999999\"/>", 4, P(4)},
        {"unreadable or negative count", "<c:ptCount val=\"x\"/><c:ptCount val=\"3\"/>", 4, P{}},
        {"negative count", "<c:ptCount val=\"-3\"/>", 4, P{}},
        {"index as a decimal", "<c:pt idx=\"1.0\"><c:v>q</c:v></c:pt>", 4, P{{}, "q"}},
        {"no index", "<c:pt><c:v>q</c:v></c:pt>", 4, P{}},
        {"limit zero", "<c:ptCount val=\"5\"/><c:pt idx=\"0\"><c:v>q</c:v></c:pt>", 0, P{}},
    };
    for (const Case& c : cases) {
        const XmlElement cache = chart_fragment("<c:strCache>" + c.xml + "</c:strCache>");
        EXPECT_EQ(read_cache_points(cache.children, c.limit), c.want) << c.name;
    }
}

TEST(ChartSeries, NumberCacheValues) {
    const XmlElement val = chart_fragment(
        "<c:val><c:numRef><c:f>Sheet1!$B$2</c:f><c:numCache><c:formatCode>0.0%</c:formatCode><c:ptCount val=\"8\"/>"
        "<c:pt idx=\"0\"><c:v> 12.5 </c:v></c:pt><c:pt idx=\"1\"><c:v>abc</c:v></c:pt>"
        "<c:pt idx=\"2\"><c:v>inf</c:v></c:pt><c:pt idx=\"3\"><c:v>NaN</c:v></c:pt>"
        "<c:pt idx=\"4\"><c:v>1e400</c:v></c:pt><c:pt idx=\"5\"><c:v>+3</c:v></c:pt>"
        "<c:pt idx=\"6\"><c:v>-2.5E-1</c:v></c:pt></c:numCache></c:numRef></c:val>");
    const NumberCache cache = read_number_cache(&val, 100);
    // Slots keep their position when a value is unusable, so later points do not shift. Text,
    // infinities, NaN and the overflowing 1e400 become absent; "+3" and the trimmed 12.5 are read.
    // The eighth slot comes from the declared count alone.
    EXPECT_EQ(cache.values, (Values{12.5, {}, {}, {}, {}, 3.0, -0.25, {}}));
    EXPECT_EQ(cache.format_code, "0.0%");

    // A literal block is read when there is no cache; an empty format code is none.
    const XmlElement lit = chart_fragment(
        "<c:val><c:numLit><c:formatCode></c:formatCode><c:pt idx=\"1\"><c:v>4</c:v></c:pt></c:numLit></c:val>");
    const NumberCache literal = read_number_cache(&lit, 100);
    EXPECT_EQ(literal.values, (Values{{}, 4.0}));
    EXPECT_FALSE(literal.format_code);

    // A missing element and one holding just a string cache give the same result as a default
    // cache, so callers need no null check first.
    EXPECT_EQ(read_number_cache(nullptr, 100), NumberCache{});
    const XmlElement text_only = chart_fragment("<c:val><c:strRef><c:strCache/></c:strRef></c:val>");
    EXPECT_EQ(read_number_cache(&text_only, 100), NumberCache{});
}

TEST(ChartSeries, ShowValues) {
    // The result has three states: shown, hidden, and not stated. A true delete wins over showVal,
    // and a showVal without a value means shown. A delete without a value does not count as true,
    // so the showVal beside it still decides.
    const std::pair<std::string_view, std::optional<bool>> cases[] = {
        {"<c:dLbls><c:delete val=\"1\"/><c:showVal val=\"1\"/></c:dLbls>", false},
        {"<c:dLbls><c:showVal/></c:dLbls>", true},
        {"<c:dLbls><c:showVal val=\" true \"/></c:dLbls>", true},
        {"<c:dLbls><c:showVal val=\"0\"/></c:dLbls>", false},
        {"<c:dLbls><c:delete/><c:showVal val=\"1\"/></c:dLbls>", true},
        {"<c:dLbls><c:delete val=\"0\"/></c:dLbls>", std::nullopt},
        {"<c:dLbls/>", std::nullopt},
    };
    for (const auto& [xml, want] : cases) {
        const XmlElement e = chart_fragment(xml);
        EXPECT_EQ(read_show_values(&e), want) << xml;
    }
    EXPECT_EQ(read_show_values(nullptr), std::nullopt);
}

TEST(ChartSeries, SeriesCountAndPointBudget) {
    // Series past the 256th are dropped, and the group is still read.
    std::string many = "<c:barChart>";
    for (int i = 0; i < 300; ++i) many += "<c:ser/>";
    EXPECT_EQ(series_of(many + "</c:barChart>").size(), 256u);

    // Ten series of 10,000 points use up the group's 100,000.
    std::string twelve = "<c:lineChart>";
    // Each series is cut from 12,000 to 10,000 points first, so ten of them reach the 100,000 of
    // the group exactly. The last two stay in the list with no values, which keeps the series
    // count intact.
    for (int i = 0; i < 12; ++i) twelve += "<c:ser><c:val>" + points_xml(12'000, 12'000) + "</c:val></c:ser>";
    const auto series = series_of(twelve + "</c:lineChart>");
    ASSERT_EQ(series.size(), 12u);
    for (size_t i = 0; i < 10; ++i) {
        EXPECT_EQ(series[i].values.size(), 10'000u) << i;
        // Point colours are sized to the values that were kept, not to the declared count, so both
        // can be indexed together.
        EXPECT_EQ(series[i].point_colors.size(), 10'000u) << i;
    }
    EXPECT_TRUE(series[10].values.empty());
    EXPECT_TRUE(series[11].values.empty());

    // A claimed count only takes the budget it could fill.
    const auto claimed = series_of("<c:barChart><c:ser><c:val>" + points_xml(2, 60'000) +
                                   "</c:val></c:ser><c:ser><c:val>" + points_xml(0, 60'000) +
                                   "</c:val></c:ser></c:barChart>");
    // The claim of 60,000 is cut to the 10,000 a series may hold. The slots exist although the
    // first series supplies two points and the second none.
    EXPECT_EQ(claimed[0].values.size(), 10'000u);
    EXPECT_EQ(claimed[1].values.size(), 10'000u);
}

TEST(ChartSeries, NamesAndIndexes) {
    const std::string long_name(300, 'n');
    // An index that cannot be read as an unsigned 32-bit number falls back to the position of the
    // series. That holds for "-1", for 4294967296, which is one past the maximum, and for " 3"
    // with its space. A leading plus is accepted.
    const auto series = series_of(
        "<c:barChart>"
        "<c:ser><c:idx val=\"+7\"/><c:tx><c:strRef><c:strCache><c:pt idx=\"0\"><c:v>  Sales </c:v></c:pt>"
        "</c:strCache></c:strRef></c:tx></c:ser>"
        "<c:ser><c:idx val=\"-1\"/><c:tx><c:v>" + long_name + "</c:v></c:tx></c:ser>"
        "<c:ser><c:idx val=\"4294967296\"/><c:tx><c:strRef><c:f>x</c:f></c:strRef></c:tx></c:ser>"
        "<c:ser><c:idx val=\"4294967295\"/></c:ser>"
        "<c:ser><c:idx val=\" 3\"/></c:ser>"
        "</c:barChart>");
    ASSERT_EQ(series.size(), 5u);
    EXPECT_EQ(series[0].name, "Sales");
    EXPECT_EQ(series[0].index, 7u);
    // Names are cut to 200 characters.
    EXPECT_EQ(series[1].name, std::string(200, 'n'));
    EXPECT_EQ(series[1].index, 1u);
    // A name given by a formula without a cache stays empty; the formula text does not stand in
    // for it.
    EXPECT_EQ(series[2].name, "");
    EXPECT_EQ(series[2].index, 2u);
    EXPECT_EQ(series[3].index, 4294967295u);
    EXPECT_EQ(series[4].index, 4u);  // not trimmed
}

TEST(ChartSeries, ColoursAndLines) {
    // Accent colours start at position 4 of the theme list, so accent2 is position 5, (40,50,60),
    // and accent6 would be position 9.
    const std::vector<doc::Rgb> theme = {{0, 0, 0}, {255, 255, 255}, {1, 1, 1}, {2, 2, 2}, {10, 20, 30}, {40, 50, 60}};
    const auto series = series_of(
        "<c:lineChart>"
        "<c:ser><c:spPr><a:solidFill><a:srgbClr val=\"112233\"/></a:solidFill>"
        "<a:ln w=\"12700\"><a:solidFill><a:srgbClr val=\"445566\"/></a:solidFill></a:ln></c:spPr></c:ser>"
        "<c:ser><c:spPr><a:ln w=\"1000000\"><a:solidFill><a:schemeClr val=\"accent2\"/></a:solidFill></a:ln>"
        "</c:spPr></c:ser>"
        "<c:ser><c:spPr><a:ln><a:noFill/></a:ln></c:spPr><c:marker><c:spPr><a:solidFill>"
        "<a:srgbClr val=\"ABCDEF\"/></a:solidFill></c:spPr></c:marker></c:ser>"
        "<c:ser><c:spPr><a:ln w=\"-5\"/></c:spPr></c:ser>"
        "<c:ser><c:spPr><a:solidFill><a:schemeClr val=\"accent6\"/></a:solidFill></c:spPr></c:ser>"
        "</c:lineChart>",
        false, theme);
    ASSERT_EQ(series.size(), 5u);
    // The fill of the series wins over the colour of its line. Where there is no fill, the line
    // colour is used, and the third series takes its colour from its marker.
    EXPECT_EQ(series[0].color, (doc::Rgb{0x11, 0x22, 0x33}));
    EXPECT_EQ(series[0].line_width, 1.0f);
    EXPECT_TRUE(series[0].line_visible);
    EXPECT_EQ(series[1].color, (doc::Rgb{40, 50, 60}));
    // Widths are in EMU, 12,700 to the point. One million would be about 78.7 points and is held
    // to 20; the negative width further down becomes 0.
    EXPECT_EQ(series[1].line_width, 20.0f);
    EXPECT_EQ(series[2].color, (doc::Rgb{0xAB, 0xCD, 0xEF}));
    // A line without a width attribute gets 2.25 points, even one that is not drawn.
    EXPECT_EQ(series[2].line_width, 2.25f);
    EXPECT_FALSE(series[2].line_visible);
    EXPECT_FALSE(series[2].markers);  // markers by default only on scatter series without a line
    EXPECT_EQ(series[3].line_width, 0.0f);
    EXPECT_FALSE(series[3].color);
    EXPECT_FALSE(series[4].color);  // accent6 is past the six colours given
}

TEST(ChartSeries, PointColours) {
    const auto series = series_of(
        "<c:pieChart><c:ser>"
        "<c:dPt><c:idx val=\"1\"/><c:spPr><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill></c:spPr></c:dPt>"
        "<c:dPt><c:idx val=\"3\"/><c:spPr><a:solidFill><a:srgbClr val=\"00FF00\"/></a:solidFill></c:spPr></c:dPt>"
        "<c:dPt><c:idx val=\"-1\"/><c:spPr><a:solidFill><a:srgbClr val=\"00FF00\"/></a:solidFill></c:spPr></c:dPt>"
        "<c:dPt><c:idx val=\"2\"/><c:spPr><a:solidFill><a:srgbClr val=\"0000FF\"/></a:solidFill></c:spPr></c:dPt>"
        "<c:dPt><c:idx val=\"2\"/></c:dPt>"
        "<c:val>" + points_xml(3, 3) + "</c:val></c:ser></c:pieChart>");
    ASSERT_EQ(series.size(), 1u);
    // Indexes 3 and -1 lie outside the three values and are ignored. Index 2 is given twice, and
    // the second entry has no colour, so it clears the blue set by the first.
    EXPECT_EQ(series[0].point_colors,
              (std::vector<std::optional<doc::Rgb>>{std::nullopt, doc::Rgb{255, 0, 0}, std::nullopt}));
}

TEST(ChartSeries, ScatterStylesAndXValues) {
    const auto line_marker = series_of(
        "<c:scatterChart><c:scatterStyle val=\"lineMarker\"/>"
        "<c:ser><c:yVal>" + points_xml(3, 3) + "</c:yVal></c:ser>"
        "<c:ser><c:smooth val=\"1\"/><c:xVal>" + points_xml(2, 2) + "</c:xVal><c:yVal>" + points_xml(2, 2) +
        "</c:yVal></c:ser></c:scatterChart>",
        true);
    ASSERT_EQ(line_marker.size(), 2u);
    EXPECT_TRUE(line_marker[0].line_visible);
    EXPECT_TRUE(line_marker[0].markers);
    EXPECT_FALSE(line_marker[0].smooth);
    // Without X values the points are numbered from 1. The second series has its own cache, which
    // starts at 0.
    EXPECT_EQ(line_marker[0].x_values, (Values{1.0, 2.0, 3.0}));
    EXPECT_EQ(line_marker[1].x_values, (Values{0.0, 1.0}));
    EXPECT_TRUE(line_marker[1].smooth);

    // The group style sets the default for smoothing, and a smooth element on the series overrides
    // it.
    const auto smooth = series_of(
        "<c:scatterChart><c:scatterStyle val=\"smoothMarker\"/><c:ser/><c:ser><c:smooth val=\"0\"/></c:ser>"
        "</c:scatterChart>",
        true);
    EXPECT_TRUE(smooth[0].smooth);
    EXPECT_TRUE(smooth[0].markers);
    EXPECT_FALSE(smooth[1].smooth);

    // No style is "marker": markers without lines. A series line keeps its
    // own visibility, a symbol its own markers.
    const auto plain = series_of(
        "<c:scatterChart><c:ser/>"
        "<c:ser><c:spPr><a:ln w=\"9525\"/></c:spPr><c:marker><c:symbol val=\"none\"/></c:marker></c:ser>"
        "<c:ser><c:spPr/></c:ser></c:scatterChart>",
        true);
    // An empty shape properties element does not turn the line on, as the third series shows; it
    // takes an actual line element, as in the second.
    EXPECT_FALSE(plain[0].line_visible);
    EXPECT_TRUE(plain[0].markers);
    EXPECT_TRUE(plain[1].line_visible);
    EXPECT_FALSE(plain[1].markers);
    EXPECT_FALSE(plain[2].line_visible);

    const auto none = series_of("<c:scatterChart><c:scatterStyle val=\"none\"/><c:ser/></c:scatterChart>", true);
    EXPECT_FALSE(none[0].line_visible);
    EXPECT_FALSE(none[0].markers);

    // Not a scatter group: "c:yVal" is not read, no X values.
    const auto bar = series_of("<c:barChart><c:ser><c:yVal>" + points_xml(2, 2) + "</c:yVal></c:ser></c:barChart>");
    EXPECT_TRUE(bar[0].values.empty());
    EXPECT_TRUE(bar[0].x_values.empty());
}

TEST(ChartSeries, RadarMarkersAndLabels) {
    const auto radar = series_of(
        "<c:radarChart><c:radarStyle val=\"marker\"/><c:ser/>"
        "<c:ser><c:marker><c:symbol val=\"circle\"/></c:marker><c:dLbls><c:showVal val=\"1\"/></c:dLbls></c:ser>"
        "</c:radarChart>");
    EXPECT_TRUE(radar[0].markers);
    // On an optional this checks that nothing was stated, not that labels are off. A stored false
    // would fail here.
    EXPECT_FALSE(radar[0].show_values);
    EXPECT_TRUE(radar[1].markers);
    EXPECT_EQ(radar[1].show_values, true);
    EXPECT_TRUE(radar[1].label_values.empty());
    const auto filled = series_of("<c:radarChart><c:radarStyle val=\"filled\"/><c:ser/></c:radarChart>");
    // The filled style gives no markers by default, unlike the marker style above.
    EXPECT_FALSE(filled[0].markers);
}

TEST(ChartSeries, SeriesFormatting) {
    const auto series = series_of(
        "<c:barChart><c:ser><c:spPr><a:solidFill><a:srgbClr val=\"102030\"/></a:solidFill>"
        "<a:effectLst><a:softEdge rad=\"12700\"/></a:effectLst></c:spPr></c:ser></c:barChart>");
    EXPECT_EQ(series[0].format.fill, (doc::Rgb{0x10, 0x20, 0x30}));
    // The radius is in EMU as well, so 12,700 reads as one point.
    EXPECT_EQ(series[0].format.effects.soft_edge, 1.0f);
}

}  // namespace
}  // namespace tressel::docx

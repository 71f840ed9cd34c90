// Chart parts and embedded workbooks written from chart descriptions: the
// exact markup of each element, the formatting writers, the workbook's
// cells and budgets, and the test of a kept workbook.
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "doc/chart_spec.h"
#include "docx/package.h"
#include "docx/write/chart_part.h"
#include "docx/write/chart_workbook.h"
#include "docx/xml.h"
#include "platform/zip_writer.h"
#include "support/temp_dir.h"

namespace tressel::docx {
namespace {

using doc::ChartKind;
using doc::ChartSeries;
using doc::Rgb;

// Ends in a newline, so the golden text built from it has the root element on the second line. A
// writer that drops or changes that newline fails the comparison.
constexpr std::string_view kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

// A piece is matched as one run of bytes, so a long literal checks the order and adjacency of
// elements as well as their presence. EXPECT_FALSE on it means the piece occurs nowhere in the
// part.
bool has(const std::string& text, std::string_view piece) { return text.find(piece) != std::string::npos; }

// The four values differ, so a swapped series or point shows up in the text. In the workbook the
// names sit in B1 and C1, the categories in A2:A3 and the values in B2:C3.
ChartSpec two_by_two(ChartKind kind) {
    ChartSpec s;
    s.kind = kind;
    s.categories = {"Q1", "Q2"};
    s.series = {{"North", {1.0, 2.0}}, {"South", {3.0, 4.0}}};
    return s;
}

// A default spec is a clustered column chart with no series. The plot still gets both axes, tied
// together by their ids: the category axis 500000001 names 500000002 in crossAx, and the value
// axis names 500000001 back.
TEST(ChartPart, EmptyColumnGolden) {
    const std::string text = write_chart_part(ChartSpec{});
    EXPECT_EQ(text,
              std::string(kDeclaration) +
                  R"(<c:chartSpace xmlns:c="http://schemas.openxmlformats.org/drawingml/2006/chart")"
                  R"( xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main")"
                  R"( xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
                  R"(<c:roundedCorners val="0"/><c:chart><c:autoTitleDeleted val="1"/><c:plotArea><c:layout/>)"
                  R"(<c:barChart><c:barDir val="col"/><c:grouping val="clustered"/><c:varyColors val="0"/>)"
                  R"(<c:gapWidth val="150"/><c:axId val="500000001"/><c:axId val="500000002"/></c:barChart>)"
                  R"(<c:catAx><c:axId val="500000001"/><c:scaling><c:orientation val="minMax"/></c:scaling>)"
                  R"(<c:delete val="0"/><c:axPos val="b"/><c:majorTickMark val="none"/><c:minorTickMark val="none"/>)"
                  R"(<c:tickLblPos val="nextTo"/><c:crossAx val="500000002"/><c:crosses val="autoZero"/>)"
                  R"(<c:auto val="1"/><c:lblAlgn val="ctr"/><c:lblOffset val="100"/><c:noMultiLvlLbl val="0"/></c:catAx>)"
                  R"(<c:valAx><c:axId val="500000002"/><c:scaling><c:orientation val="minMax"/></c:scaling>)"
                  R"(<c:delete val="0"/><c:axPos val="l"/><c:majorGridlines/><c:majorTickMark val="none"/>)"
                  R"(<c:minorTickMark val="none"/><c:tickLblPos val="nextTo"/><c:spPr><a:ln><a:noFill/></a:ln></c:spPr>)"
                  R"(<c:crossAx val="500000001"/><c:crosses val="autoZero"/><c:crossBetween val="between"/></c:valAx>)"
                  R"(</c:plotArea><c:plotVisOnly val="1"/><c:dispBlanksAs val="gap"/></c:chart>)"
                  R"(<c:spPr><a:solidFill><a:schemeClr val="bg1"/></a:solidFill><a:ln><a:noFill/></a:ln></c:spPr>)"
                  R"(</c:chartSpace>)");
    EXPECT_TRUE(read_xml_limited(text));
    // The same spec must give the same bytes on a second call, so ids such as the axis ids can't
    // come from a counter that lives between calls.
    EXPECT_EQ(write_chart_part(ChartSpec{}), text);
}

TEST(ChartPart, TitleLegendAndReferences) {
    ChartSpec s = two_by_two(ChartKind::Column);
    s.title = "A&B";
    s.legend = doc::LegendPosition::Bottom;
    // A legend fill adds an spPr after the overlay element, which the legend check below relies
    // on.
    s.formatting.legend.fill = Rgb{1, 2, 3};
    // Without a relationship id the data is written inline as strLit and numLit, and there is no
    // externalData element.
    const std::string literal = write_chart_part(s);
    EXPECT_TRUE(has(literal, "<a:t>A&amp;B</a:t></a:r></a:p></c:rich></c:tx><c:overlay val=\"0\"/></c:title>"
                             "<c:autoTitleDeleted val=\"0\"/>"));
    EXPECT_TRUE(has(literal, "<c:legend><c:legendPos val=\"b\"/><c:overlay val=\"0\"/><c:spPr>"));
    EXPECT_TRUE(has(literal, "<c:tx><c:v>North</c:v></c:tx>"));
    EXPECT_TRUE(has(literal, "<c:cat><c:strLit><c:ptCount val=\"2\"/><c:pt idx=\"0\"><c:v>Q1</c:v></c:pt>"));
    EXPECT_FALSE(has(literal, "c:externalData"));

    // With a relationship id the same data is written as cell references with caches, and
    // externalData closes the part. Row 1 of the sheet holds series names, so two points take rows
    // 2 and 3; series 0 uses column B and series 1 column C.
    const std::string ref = write_chart_part(s, "rId1");
    EXPECT_TRUE(has(ref, "<c:f>&apos;ChartData&apos;!$A$2:$A$3</c:f>"));
    EXPECT_TRUE(has(ref, "<c:f>&apos;ChartData&apos;!$B$1</c:f>"));
    EXPECT_TRUE(has(ref, "<c:f>&apos;ChartData&apos;!$C$1</c:f>"));
    EXPECT_TRUE(has(ref, "<c:f>&apos;ChartData&apos;!$B$2:$B$3</c:f>"));
    EXPECT_TRUE(has(ref, "<c:f>&apos;ChartData&apos;!$C$2:$C$3</c:f><c:numCache><c:formatCode>General</c:formatCode>"));
    EXPECT_TRUE(ref.ends_with("<c:externalData r:id=\"rId1\"><c:autoUpdate val=\"0\"/></c:externalData></c:chartSpace>"));

    ChartSpec nolegend = s;
    // The legend formatting is still set here, but without a legend position no legend element is
    // written.
    nolegend.legend.reset();
    EXPECT_FALSE(has(write_chart_part(nolegend), "c:legend"));
}

TEST(ChartPart, SeriesNamesAndPoints) {
    ChartSpec s;
    s.categories = {"a", "", "c", "d", "e"};
    // The five values cover a plain number, an absent value, NaN, zero and negative zero. The
    // absent value and NaN lose their pt elements while ptCount stays 5, so the points after them
    // keep idx 3 and 4. Negative zero is written as 0.
    s.series = {{"", {1.0, std::nullopt, std::numeric_limits<double>::quiet_NaN(), 0.0, -0.0}}};
    const std::string literal = write_chart_part(s);
    EXPECT_FALSE(has(literal, "<c:tx>"));
    EXPECT_TRUE(has(literal, "<c:numLit><c:formatCode>General</c:formatCode><c:ptCount val=\"5\"/>"
                             "<c:pt idx=\"0\"><c:v>1</c:v></c:pt><c:pt idx=\"3\"><c:v>0</c:v></c:pt>"
                             "<c:pt idx=\"4\"><c:v>0</c:v></c:pt></c:numLit>"));
    // The empty category at index 1 is left out in the same way: the count stays 5 and the next
    // point has idx 2.
    EXPECT_TRUE(has(literal, "<c:strLit><c:ptCount val=\"5\"/><c:pt idx=\"0\"><c:v>a</c:v></c:pt>"
                             "<c:pt idx=\"2\"><c:v>c</c:v></c:pt>"));
    const std::string ref = write_chart_part(s, "rId1");
    // An empty series name differs between the two forms. Inline data drops the tx element, but
    // the reference form keeps it, pointing at B1 with a count of 1 and no cached point.
    EXPECT_TRUE(has(ref, "<c:tx><c:strRef><c:f>&apos;ChartData&apos;!$B$1</c:f><c:strCache><c:ptCount val=\"1\"/>"
                         "</c:strCache></c:strRef></c:tx>"));
    // Numbers: shortest text, no exponent.
    std::string out;
    // 1e21 has to come out as a 1 and 21 zeros, where a general shortest format would switch to an
    // exponent. The workbook has its own number writer, which does use exponents.
    for (double v : {1.5, 100.0, 1e21, 0.0001, -2.25}) {
        append_chart_number(out, v);
        out.push_back(' ');
    }
    EXPECT_EQ(out, "1.5 100 1000000000000000000000 0.0001 -2.25 ");
}

TEST(ChartPart, KindsAndOptions) {
    EXPECT_FALSE(has(write_chart_part(two_by_two(ChartKind::Column)), "c:overlap"));
    // Stacked columns get an overlap of 100 without being asked, so the parts of a stack line up.
    // Clustered columns omit the element unless the options set it, as the bar chart below does
    // with -50.
    EXPECT_TRUE(has(write_chart_part(two_by_two(ChartKind::ColumnStacked)),
                    "<c:gapWidth val=\"150\"/><c:overlap val=\"100\"/>"));
    ChartSpec bar = two_by_two(ChartKind::Bar);
    bar.options.overlap = -50;
    bar.options.gap_width = 80;
    const std::string b = write_chart_part(bar);
    EXPECT_TRUE(has(b, "<c:barDir val=\"bar\"/>"));
    EXPECT_TRUE(has(b, "<c:gapWidth val=\"80\"/><c:overlap val=\"-50\"/>"));
    // A bar chart lies on its side, so its category axis moves to the left (l), where the column
    // golden has it at the bottom (b).
    EXPECT_TRUE(has(b, "<c:catAx><c:axId val=\"500000001\"/><c:scaling><c:orientation val=\"minMax\"/></c:scaling>"
                       "<c:delete val=\"0\"/><c:axPos val=\"l\"/>"));

    const std::string pie = write_chart_part(two_by_two(ChartKind::Pie));
    EXPECT_TRUE(has(pie, "<c:pieChart><c:varyColors val=\"1\"/>"));
    // The plot area closes straight after the pie chart element: a pie has no axes, so no axis ids
    // may appear either.
    EXPECT_TRUE(has(pie, "<c:firstSliceAng val=\"0\"/></c:pieChart></c:plotArea>"));
    EXPECT_FALSE(has(pie, "c:axId"));
    EXPECT_TRUE(has(write_chart_part(two_by_two(ChartKind::Doughnut)),
                    "<c:firstSliceAng val=\"0\"/><c:holeSize val=\"50\"/></c:doughnutChart>"));

    // Percent stacked charts label the value axis with 0% by default. A value_format in the
    // options replaces that default and is not added beside it.
    ChartSpec pct = two_by_two(ChartKind::ColumnPercentStacked);
    EXPECT_TRUE(has(write_chart_part(pct), "<c:numFmt formatCode=\"0%\" sourceLinked=\"0\"/>"));
    pct.options.value_format = "0.0%";
    EXPECT_TRUE(has(write_chart_part(pct), "<c:numFmt formatCode=\"0.0%\" sourceLinked=\"0\"/>"));
    pct.options.hide_gridlines = true;
    const std::string hidden = write_chart_part(pct);
    EXPECT_FALSE(has(hidden, "c:majorGridlines"));
    // Hiding the gridlines also removes the no-line spPr that the golden text shows just before
    // crossAx on the value axis. The crossAx at the end of the piece ties the check to an axis.
    EXPECT_FALSE(has(hidden, "<c:spPr><a:ln><a:noFill/></a:ln></c:spPr><c:crossAx"));

    ChartSpec axes = two_by_two(ChartKind::Line);
    axes.options.value_min = -1.5;
    axes.options.value_max = 10;
    axes.options.value_major_unit = 2.5;
    axes.options.hide_value_axis = true;
    axes.data_labels = true;
    const std::string line = write_chart_part(axes);
    // The chart schema fixes the order of children, so max comes before min after the orientation.
    // A hidden value axis is still written, marked with delete set to 1, because the category axis
    // refers to its id.
    EXPECT_TRUE(has(line, "<c:orientation val=\"minMax\"/><c:max val=\"10\"/><c:min val=\"-1.5\"/></c:scaling>"
                          "<c:delete val=\"1\"/>"));
    EXPECT_TRUE(has(line, "<c:crossBetween val=\"between\"/><c:majorUnit val=\"2.5\"/></c:valAx>"));
    // A plain line chart turns markers off on the series with the symbol none, while the chart
    // element itself still carries marker set to 1 after its data labels.
    EXPECT_TRUE(has(line, "<c:marker><c:symbol val=\"none\"/></c:marker><c:cat>"));
    EXPECT_TRUE(has(line, "<c:smooth val=\"0\"/></c:ser>"));
    EXPECT_TRUE(has(line, "<c:showVal val=\"1\"/>"));
    EXPECT_TRUE(has(line, "</c:dLbls><c:marker val=\"1\"/><c:axId"));
    EXPECT_TRUE(has(write_chart_part(two_by_two(ChartKind::RadarFilled)), "<c:radarStyle val=\"filled\"/>"));
    EXPECT_TRUE(has(write_chart_part(two_by_two(ChartKind::ScatterSmoothMarkers)), "<c:smooth val=\"1\"/>"));

    // Every kind gives a part the tree reader takes.
    for (int k = 0; k < 25; ++k) {
        const std::string part = write_chart_part(two_by_two(static_cast<ChartKind>(k)), "rId3");
        EXPECT_TRUE(read_xml_limited(part)) << k;
    }
}

TEST(ChartPart, ScatterValues) {
    ChartSpec s;
    s.kind = ChartKind::Scatter;
    // The categories of a scatter chart are its x values. They are written as numbers when each
    // non-empty one reads as a number; the blank at index 1 loses its point but still counts in
    // ptCount.
    s.categories = {"1", "", "2.5"};
    s.series = {{"S", {1.0, 2.0, 3.0}}};
    const std::string literal = write_chart_part(s);
    EXPECT_TRUE(has(literal, "<c:xVal><c:numLit><c:formatCode>General</c:formatCode><c:ptCount val=\"3\"/>"
                             "<c:pt idx=\"0\"><c:v>1</c:v></c:pt><c:pt idx=\"2\"><c:v>2.5</c:v></c:pt></c:numLit></c:xVal>"));
    EXPECT_TRUE(has(literal, "<c:spPr><a:ln w=\"19050\"><a:noFill/></a:ln></c:spPr><c:xVal>"));
    // Both axes of a scatter chart are value axes, so the id 500000001, used by catAx in a column
    // chart, belongs to a valAx here.
    EXPECT_TRUE(has(literal, "<c:valAx><c:axId val=\"500000001\"/>"));
    EXPECT_TRUE(has(literal, "<c:crossBetween val=\"midCat\"/>"));
    EXPECT_TRUE(has(write_chart_part(s, "rId1"), "<c:xVal><c:numRef><c:f>&apos;ChartData&apos;!$A$2:$A$4</c:f>"));
    // One category that isn't a number turns the whole x list into strings, including the 1 beside
    // it.
    s.categories = {"a", "1"};
    EXPECT_TRUE(has(write_chart_part(s), "<c:xVal><c:strLit>"));
    s.formatting.series.resize(1);
    s.formatting.series[0].fill = Rgb{0x12, 0x34, 0x56};
    const std::string formatted = write_chart_part(s);
    // A series fill takes the place of the default no-line spPr and isn't merged with it. The fill
    // also brings an explicit circle marker, which must come after spPr and before xVal.
    EXPECT_TRUE(has(formatted, "<c:spPr><a:solidFill><a:srgbClr val=\"123456\"/></a:solidFill></c:spPr>"
                               "<c:marker><c:symbol val=\"circle\"/></c:marker><c:xVal>"));
}

TEST(ChartFormattingWriter, Elements) {
    const auto spPr = [](const ChartAreaFormat& f) {
        std::string out;
        write_chart_formatting(out, f);
        return out;
    };
    const auto txPr = [](const ChartAreaFormat& f) {
        std::string out;
        write_chart_text_properties(out, f);
        return out;
    };
    ChartAreaFormat f;
    f.font_size = 10.5f;
    // Font settings belong to txPr alone, so a format that sets just a font size must give no spPr
    // at all, not an empty element.
    EXPECT_EQ(spPr(f), "");
    // Sizes are in hundredths of a point: 10.5 becomes 1050.
    EXPECT_EQ(txPr(f), "<c:txPr><a:bodyPr/><a:lstStyle/><a:p><a:pPr><a:defRPr sz=\"1050\"></a:defRPr></a:pPr>"
                       "<a:endParaRPr/></a:p></c:txPr>");
    // 10.125 points is 1012.5 hundredths, and the half is rounded up to 1013. The value is exact
    // in a float, so the test doesn't hang on representation error.
    f.font_size = 10.125f;
    EXPECT_TRUE(has(txPr(f), "sz=\"1013\""));
    ChartAreaFormat color;
    color.text_color = Rgb{255, 0, 0};
    EXPECT_TRUE(has(txPr(color), "<a:defRPr><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill></a:defRPr>"));

    ChartAreaFormat fill;
    fill.fill = Rgb{0x1F, 0x4E, 0x79};
    EXPECT_EQ(spPr(fill), "<c:spPr><a:solidFill><a:srgbClr val=\"1F4E79\"/></a:solidFill></c:spPr>");
    fill.gradient_end = Rgb{0, 0, 0};
    // DrawingML angles are in 60000ths of a degree. With no angle given the gradient runs at 90
    // degrees, written 5400000; the 45 set below gives 2700000.
    EXPECT_TRUE(has(spPr(fill), "<a:lin ang=\"5400000\" scaled=\"1\"/>"));
    fill.gradient_angle = 45;
    EXPECT_TRUE(has(spPr(fill), "<a:gradFill rotWithShape=\"1\"><a:gsLst><a:gs pos=\"0\"><a:srgbClr val=\"1F4E79\"/>"
                                "</a:gs><a:gs pos=\"100000\"><a:srgbClr val=\"000000\"/></a:gs></a:gsLst>"
                                "<a:lin ang=\"2700000\" scaled=\"1\"/></a:gradFill>"));
    // A gradient end without a start fill is ignored, since there is no first stop to run from.
    ChartAreaFormat end_only;
    end_only.gradient_end = Rgb{1, 1, 1};
    EXPECT_EQ(spPr(end_only), "");

    ChartAreaFormat line;
    line.line = Rgb{0, 0, 255};
    // A line colour without a width gets 12700 EMU, which is 1 point.
    EXPECT_EQ(spPr(line), "<c:spPr><a:ln w=\"12700\"><a:solidFill><a:srgbClr val=\"0000FF\"/></a:solidFill></a:ln></c:spPr>");
    ChartAreaFormat width;
    width.line_width = 0.75f;
    // A width without a colour keeps the line element but with noFill: 0.75 x 12700 = 9525.
    EXPECT_EQ(spPr(width), "<c:spPr><a:ln w=\"9525\"><a:noFill/></a:ln></c:spPr>");

    ChartAreaFormat shadow;
    // The numbers are scaled on the way out: blur 4 x 12700 = 50800, distance 3 x 12700 = 38100,
    // direction 45 x 60000 = 2700000. The 60 is a transparency percentage, so the alpha is (100 -
    // 60) x 1000 = 40000.
    shadow.effects.shadow = doc::Shadow{Rgb{0, 0, 0}, 60, 4, 3, 45, false};
    EXPECT_EQ(spPr(shadow), "<c:spPr><a:effectLst><a:outerShdw blurRad=\"50800\" dist=\"38100\" dir=\"2700000\" "
                            "algn=\"ctr\" rotWithShape=\"0\"><a:srgbClr val=\"000000\"><a:alpha val=\"40000\"/>"
                            "</a:srgbClr></a:outerShdw></a:effectLst></c:spPr>");
    shadow.effects.glow = doc::Glow{Rgb{255, 255, 0}, 5, 20};
    const std::string both = spPr(shadow);
    // The effect list has a fixed order in the schema, with glow before the outer shadow,
    // whichever was set first. The glow radius is 5 x 12700 = 63500, and a transparency of 20
    // gives an alpha of 80000.
    EXPECT_LT(both.find("<a:glow rad=\"63500\"><a:srgbClr val=\"FFFF00\"><a:alpha val=\"80000\"/>"),
              both.find("<a:outerShdw"));
    ChartAreaFormat soft;
    soft.effects.soft_edge = 5;
    EXPECT_EQ(spPr(soft), "<c:spPr><a:effectLst><a:softEdge rad=\"63500\"/></a:effectLst></c:spPr>");

    ChartAreaFormat layout;
    // These are floats, and 0.1f widened to a double is 0.10000000149011612. The expected text 0.1
    // shows that the writer must shorten the value as a float or round it.
    layout.layout = doc::Quad{0.1f, 0.05f, 0.8f, 0.1f};
    std::string short_form, full_form;
    // The flag picks the short form, which gives a position and no layoutTarget, size modes, width
    // or height.
    write_chart_layout(short_form, layout, true);
    write_chart_layout(full_form, layout, false);
    EXPECT_EQ(short_form, "<c:layout><c:manualLayout><c:xMode val=\"edge\"/><c:yMode val=\"edge\"/>"
                          "<c:x val=\"0.1\"/><c:y val=\"0.05\"/></c:manualLayout></c:layout>");
    EXPECT_EQ(full_form, "<c:layout><c:manualLayout><c:layoutTarget val=\"outer\"/><c:xMode val=\"edge\"/>"
                         "<c:yMode val=\"edge\"/><c:wMode val=\"factor\"/><c:hMode val=\"factor\"/><c:x val=\"0.1\"/>"
                         "<c:y val=\"0.05\"/><c:w val=\"0.8\"/><c:h val=\"0.1\"/></c:manualLayout></c:layout>");
    std::string rpr;
    write_chart_run_properties(rpr, color);
    EXPECT_EQ(rpr, "<a:rPr><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill></a:rPr>");
}

TEST(ChartWorkbook, ColumnLettersAndNumbers) {
    EXPECT_EQ(column_letters(0), "A");
    EXPECT_EQ(column_letters(25), "Z");
    EXPECT_EQ(column_letters(26), "AA");
    // Columns count from 0, and after Z the letters carry like digits without a zero: IV is 9 x 26
    // + 22 = 256, so index 255. Larger indexes are held at that last column and do not run on.
    EXPECT_EQ(column_letters(255), "IV");
    EXPECT_EQ(column_letters(100'000), "IV");
    struct Case {
        double v;
        const char* text;
    };
    // The workbook writer picks whichever of plain and exponent form is shorter, and plain wins a
    // tie. 1e3 beats 1000, but 100 stays plain because 1e2 is just as long, and so does 0.01
    // against 1e-2.
    for (const Case& c : {Case{1.5, "1.5"}, {100, "100"}, {1e3, "1e3"}, {2500, "2500"}, {0.01, "0.01"}, {1e-3, "1e-3"},
                          {-1e3, "-1e3"}, {123456, "123456"}, {-0.0, "0"}, {1.25e-10, "1.25e-10"}, {1e100, "1e100"}})
        EXPECT_EQ(workbook_number_text(c.v), c.text) << c.v;
    EXPECT_EQ(chart_cell_range(0, 3), "'ChartData'!$A$2:$A$4");
    EXPECT_EQ(chart_cell_range(2, 3), "'ChartData'!$C$2:$C$4");
    // The arguments are a column and a point count. The last row is the count plus 1, because row
    // 1 holds the names. A count of 0 still gives the one-cell range A2:A2, and 9000 is cut to
    // 4000 points, ending at row 4001.
    EXPECT_EQ(chart_cell_range(0, 0), "'ChartData'!$A$2:$A$2");
    EXPECT_EQ(chart_cell_range(1, 9'000), "'ChartData'!$B$2:$B$4001");
}

// Picks the worksheet by its position, the fifth entry, so a change in the order of the workbook's
// parts breaks each test that uses this. On an error it records a failure and returns an empty
// string, so the result is not read from a failed call.
std::string sheet_of(const ChartSpec& s) {
    auto parts = write_chart_workbook(s);
    EXPECT_TRUE(parts) << (parts ? "" : fmt_docx_error(parts.error()));
    return parts ? (*parts)[4].second : "";
}

TEST(ChartWorkbook, Cells) {
    // Row 1 is written even when there is nothing to put in it, and the dimension never shrinks
    // below A1:A1.
    EXPECT_TRUE(sheet_of(ChartSpec{}).ends_with("<dimension ref=\"A1:A1\"/><sheetData><row r=\"1\"></row></sheetData>"
                                                "</worksheet>"));
    ChartSpec cats;
    cats.categories = {"x", "y"};
    EXPECT_TRUE(has(sheet_of(cats), "<dimension ref=\"A1:A3\"/><sheetData><row r=\"1\"></row><row r=\"2\">"
                                    "<c r=\"A2\" t=\"inlineStr\"><is><t xml:space=\"preserve\">x</t></is></c></row>"));
    ChartSpec s = two_by_two(ChartKind::Column);
    s.categories.push_back("Q3");
    s.categories.push_back("Q4");
    // The series have two values against four categories. The longer list sets the height, 4 + 1 =
    // 5 rows, and two series after column A set the width, giving A1:C5. Missing values leave
    // their cells out, so row 4 holds just its category.
    s.series[1].values = {3.0, std::nullopt};
    const std::string sheet = sheet_of(s);
    EXPECT_TRUE(has(sheet, "<dimension ref=\"A1:C5\"/>"));
    EXPECT_TRUE(has(sheet, "<row r=\"1\"><c r=\"B1\" t=\"inlineStr\"><is><t xml:space=\"preserve\">North</t></is></c>"));
    EXPECT_TRUE(has(sheet, "<c r=\"B2\" t=\"n\"><v>1</v></c><c r=\"C2\" t=\"n\"><v>3</v></c></row>"));
    EXPECT_TRUE(has(sheet, "<c r=\"B3\" t=\"n\"><v>2</v></c></row>"));  // C3 absent
    EXPECT_TRUE(has(sheet, "<row r=\"4\"><c r=\"A4\" t=\"inlineStr\"><is><t xml:space=\"preserve\">Q3</t></is></c></row>"));

    ChartSpec escapes;
    // Office Open XML strings read _xHHHH_ as an escaped character, so text that already looks
    // like that has its first underscore written as _x005F_. A carriage return becomes _x000D_,
    // because an XML parser would turn a raw one into a line feed. In the third text _x12_ has too
    // few digits to be an escape, and just the underscore that starts _x0041_ is replaced.
    escapes.categories = {"_x0041_", "a\rb", "_x12_x0041_"};
    const std::string e = sheet_of(escapes);
    EXPECT_TRUE(has(e, ">_x005F_x0041_<"));
    EXPECT_TRUE(has(e, ">a_x000D_b<"));
    EXPECT_TRUE(has(e, ">_x12_x005F_x0041_<"));

    ChartSpec scatter;
    scatter.kind = ChartKind::Scatter;
    scatter.categories = {"1", "", "2.5"};
    const std::string sc = sheet_of(scatter);
    EXPECT_TRUE(has(sc, "<c r=\"A2\" t=\"n\"><v>1</v></c>"));
    // A blank x value leaves an empty row in place, so the later values keep the rows that the
    // chart's references expect.
    EXPECT_TRUE(has(sc, "<row r=\"3\"></row>"));
    EXPECT_TRUE(has(sc, "<c r=\"A4\" t=\"n\"><v>2.5</v></c>"));
    scatter.categories.push_back("x");
    // The same all-or-nothing rule as in the chart part: one text category makes A2 a string as
    // well. Both writers have to agree here, or the part would refer to numbers in cells that hold
    // text.
    EXPECT_TRUE(has(sheet_of(scatter), "<c r=\"A2\" t=\"inlineStr\">"));
}

TEST(ChartWorkbook, Budgets) {
    const auto error = [](const ChartSpec& s) {
        auto r = write_chart_workbook(s);
        return r ? std::string() : fmt_docx_error(r.error());
    };
    ChartSpec cells;
    // 255 x 392 = 99,960 values are accepted. One more value in the first series alone is refused;
    // it makes the longest series 393, and a full block would then be 255 x 393 = 100,215.
    cells.series.assign(255, ChartSeries{"s", std::vector<std::optional<double>>(392, 1.0)});
    EXPECT_EQ(error(cells), "");
    cells.series[0].values.push_back(1.0);
    EXPECT_EQ(error(cells), "limit exceeded: chart workbook exceeds the chart cell budget");
    ChartSpec one;
    // 4000 points in one series is also the count at which chart_cell_range stops growing, so the
    // references can cover the whole column.
    one.series = {{"s", std::vector<std::optional<double>>(4'000, 1.0)}};
    EXPECT_EQ(error(one), "");
    ChartSpec texts;
    // A text may have 255 characters; the 256th, added below, is refused.
    texts.series = {{std::string(255, 'n'), {}}};
    EXPECT_EQ(error(texts), "");
    texts.series[0].name.push_back('n');
    EXPECT_EQ(error(texts), "limit exceeded: chart workbook text exceeds the chart text budget");
    std::string wide;
    // Each of these characters takes four bytes in UTF-8 and two units in UTF-16, so the name is
    // 800 bytes or 400 units long. It passes, which shows that the limit of 255 counts code
    // points.
    for (int i = 0; i < 200; ++i) wide += "\xF0\x9F\x98\x80";
    texts.series[0].name = wide;
    EXPECT_EQ(error(texts), "");
    ChartSpec vt;
    // A vertical tab can't appear in XML 1.0 in any form. Tab, line feed and carriage return are
    // the control characters that can, so the next case passes.
    vt.categories = {"a\x0B"};
    EXPECT_EQ(error(vt), "malformed XML: chart text contains an invalid XML character");
    vt.categories = {"a\t\n\rb"};
    EXPECT_EQ(error(vt), "");
    ChartSpec title;
    // The title is held to the same text budget, although a kept workbook still matches after the
    // title changes.
    title.title = std::string(300, 't');
    EXPECT_EQ(error(title), "limit exceeded: chart workbook text exceeds the chart text budget");
    // The length test of a text comes before its character test.
    ChartSpec order;
    order.categories = {std::string(300, 'x') + "\x0B"};
    EXPECT_EQ(error(order), "limit exceeded: chart workbook text exceeds the chart text budget");
}

TEST(ChartWorkbook, KeptPackageMatches) {
    ChartSpec s = two_by_two(ChartKind::Column);
    s.title = "T";
    auto pkg = build_chart_workbook_package(s);
    ASSERT_TRUE(pkg);
    // Two builds must agree byte for byte, so nothing in the package may depend on the clock or on
    // random ids.
    EXPECT_EQ(*pkg, *build_chart_workbook_package(s));
    EXPECT_TRUE(chart_workbook_matches(*pkg, s));
    ChartSpec value = s;
    value.series[0].values[1] = 2.5;
    EXPECT_FALSE(chart_workbook_matches(*pkg, value));
    ChartSpec name = s;
    name.series[1].name = "West";
    EXPECT_FALSE(chart_workbook_matches(*pkg, name));
    ChartSpec title = s;
    title.title = "Another";
    // A new title alone leaves the kept workbook usable, while a changed value or series name
    // above does not.
    EXPECT_TRUE(chart_workbook_matches(*pkg, title));

    // A sixth entry, or an archive comment, does not match.
    auto parts = *write_chart_workbook(s);
    std::vector<PackageEntry> entries;
    // Each entry is given a pointer and a length into the strings of parts, so parts must stay
    // alive and unchanged for as long as entries is used.
    for (const auto& [n, t] : parts) entries.push_back({n, {reinterpret_cast<const uint8_t*>(t.data()), t.size()}});
    const std::string extra = "x";
    entries.push_back({"xl/extra.xml", {reinterpret_cast<const uint8_t*>(extra.data()), extra.size()}});
    EXPECT_FALSE(chart_workbook_matches(*write_zip_package(entries), s));
    // The end-of-central-directory record ends in the comment length (0): give it one byte.
    std::vector<uint8_t> commented(pkg->begin(), pkg->end() - 2);
    commented.insert(commented.end(), {1, 0, 'c'});
    EXPECT_FALSE(chart_workbook_matches(commented, s));
    // Entry order, compression and time stamps do not matter.
    std::reverse(entries.begin(), entries.end() - 1);
    entries.pop_back();
    EXPECT_TRUE(chart_workbook_matches(*write_zip_package(entries, PackageWriteOptions{0}), s));
    // Two bytes of a ZIP signature are far too short for an archive; the answer must be false,
    // without reading past the end.
    EXPECT_FALSE(chart_workbook_matches(std::vector<uint8_t>{'P', 'K'}, s));
}

}  // namespace
}  // namespace tressel::docx

namespace tressel::docx {
namespace {

// Random specs (NaN, infinities, long and odd texts) once sanitised always
// write: the part is well formed for our reader and for xmllint, the
// workbook is a sound ZIP that matches itself, one changed value or name
// breaks the match and a changed title does not.
TEST(ChartPart, RandomCanonicalSpecsWrite) {
    // The fixed seed gives the same specs on each run, so the index printed on a failure is enough
    // to repeat it. Adding or removing a draw changes all the specs that follow.
    std::mt19937 rng(6801);
    const double specials[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                               -0.0, 1e300, -5.5, 0.1, 1e-300, 123456789.0};
    // The list mixes texts the writers refuse with ones they must escape: 400 characters is over
    // the text limit, and U+FFFE and the control character 1 are not allowed in XML. The entries 1
    // and 2.5 let a scatter chart get numeric x values.
    const std::string texts[] = {"", " x ", "a&b<c>\"'", std::string(400, 'y'), "\xEF\xBF\xBE", "a\x01z", "한글",
                                 "_x0041_", "1", "2.5", "\xF0\x9F\x98\x80"};
    // The process id keeps test processes that run at the same time out of each other's files.
    const std::filesystem::path dir =
        ::drel::testing::temp_root() / ("tressel-chart-parts-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::string files;
    for (int i = 0; i < 300; ++i) {
        ChartSpec s;
        s.kind = static_cast<ChartKind>(rng() % 25);
        s.categories.resize(rng() % 12);
        for (auto& c : s.categories) c = texts[rng() % std::size(texts)];
        // At least one series is always made, because the checks below change series[0].
        s.series.resize(1 + rng() % 5);
        for (auto& ser : s.series) {
            ser.name = texts[rng() % std::size(texts)];
            ser.values.resize(rng() % 15);
            for (auto& v : ser.values)
                if (rng() % 4) v = specials[rng() % std::size(specials)];
        }
        if (rng() % 2) s.title = texts[rng() % std::size(texts)];
        if (rng() % 2) s.legend = static_cast<doc::LegendPosition>(rng() % 4);
        s.data_labels = rng() % 2;
        if (rng() % 2) s.options.value_format = texts[rng() % std::size(texts)];
        if (rng() % 2) s.options.value_min = specials[rng() % std::size(specials)];
        if (rng() % 3 == 0) s.formatting.style = static_cast<uint8_t>(1 + rng() % 48);
        s.formatting.series.resize(rng() % 3);
        for (auto& f : s.formatting.series) {
            if (rng() % 2) f.fill = Rgb{10, 20, 30};
            if (rng() % 2) f.effects.shadow = doc::Shadow{Rgb{0, 0, 0}, 50, 2, 2, 45, true};
        }
        // The box starts at 0.2 and is 1 wide, so it reaches 1.2, past the right edge of the
        // chart.
        if (rng() % 2) s.formatting.title.layout = doc::Quad{0.2f, 0.1f, 1, 0.1f};
        // This has to come before any writing: the workbook writer returns an error for over-long
        // texts and invalid characters, and the random specs contain both.
        doc::sanitize_chart_spec(s);

        const std::string part = write_chart_part(s, rng() % 2 ? std::optional<std::string_view>("rId1") : std::nullopt);
        ASSERT_TRUE(read_xml_limited(part)) << i;
        const auto file = dir / ("chart" + std::to_string(i) + ".xml");
        // The stream is a temporary, closed and flushed at the end of the statement, so the file
        // is complete before xmllint reads it.
        std::ofstream(file) << part;
        files += " '" + file.string() + "'";

        auto pkg = build_chart_workbook_package(s);
        ASSERT_TRUE(pkg) << i << " " << fmt_docx_error(pkg.error());
        EXPECT_TRUE(chart_workbook_matches(*pkg, s)) << i;
        ChartSpec title = s;
        title.title = "changed";
        EXPECT_TRUE(chart_workbook_matches(*pkg, title)) << i;
        ChartSpec name = s;
        // Should the name already have 255 characters, the extra letter makes a spec that no
        // workbook can be written for, and that must count as no match too.
        name.series[0].name += "z";
        EXPECT_FALSE(chart_workbook_matches(*pkg, name)) << i;
        if (!s.series[0].values.empty()) {
            ChartSpec value = s;
            const auto& v = value.series[0].values[0];
            // An absent value becomes 1 and a present one v x 2 + 1. That sum equals v just for
            // -1, which is not among the special values, so the new value differs: -5.5 becomes
            // -10, and 1e-300 becomes 1.
            value.series[0].values[0] = v ? *v * 2 + 1 : 1.0;
            EXPECT_FALSE(chart_workbook_matches(*pkg, value)) << i;
        }
        // Starting a process is slow, so unzip checks one workbook in thirty, ten in all. Unlike
        // xmllint below it is not looked for first, so the test needs it installed.
        if (i % 30 == 0) {
            const auto xlsx = dir / ("book" + std::to_string(i) + ".xlsx");
            std::ofstream(xlsx, std::ios::binary)
                .write(reinterpret_cast<const char*>(pkg->data()), static_cast<std::streamsize>(pkg->size()));
            EXPECT_EQ(std::system(("unzip -tq '" + xlsx.string() + "' >/dev/null").c_str()), 0) << i;
        }
    }
    // xmllint is optional, and without it this check is skipped. All 300 parts go into a single
    // command, which fails if one of them is not well formed.
    if (std::system("command -v xmllint >/dev/null 2>&1") == 0) {
        EXPECT_EQ(std::system(("xmllint --noout" + files).c_str()), 0);
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tressel::docx

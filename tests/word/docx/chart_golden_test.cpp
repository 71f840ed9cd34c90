// Golden item lists of chart drawings, in the word model's compact JSON: one
// file per case under data/chart_items. The geometry of each case is checked
// by the chart reader tests; these files keep every item of it from
// changing unnoticed. TRESSEL_UPDATE_GOLDEN=1 writes them anew.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "docx/read/chart/chart_drawing.h"
#include "docx/read/chart/chart_part_reader.h"
#include "docx/read/chart/formatting/element_drawing.h"
#include "support/chart_fragment.h"
#include "word/doc/json.h"
#include "word/doc/serialize.h"

namespace tressel::docx {
namespace {

namespace fs = std::filesystem;
using doc::GraphicItem;

// The text both written to and compared with the golden files, final newline included. A change in
// the serializer or in this form makes the files differ though no drawing has changed.
std::string items_json(const std::vector<GraphicItem>& items) {
    doc::Json list = doc::Json::array();
    for (const GraphicItem& g : items) list.push_back(doc::serialize_graphic_item(g));
    std::string out;
    doc::write_json(out, list);
    return out + "\n";
}

// The extra markup goes between the name and the values. Names are put in as they stand, so one
// with an ampersand or an angle bracket would break the XML.
std::string series(std::string_view name, std::string_view values, std::string_view extra = "") {
    return "<c:ser><c:tx><c:v>" + std::string(name) + "</c:v></c:tx>" + std::string(extra) + "<c:val><c:numLit>" +
           std::string(values) + "</c:numLit></c:val></c:ser>";
}

// Point indexes count up from 0 without gaps, and the count is taken from the list, so the two
// cannot disagree.
std::string pts(std::initializer_list<double> values) {
    std::string out = "<c:ptCount val=\"" + std::to_string(values.size()) + "\"/>";
    size_t i = 0;
    for (double v : values) {
        char buf[32];
        // %g writes 3 rather than 3.000000 and keeps six significant digits, enough for the small
        // numbers used here; 32 characters hold any such value.
        std::snprintf(buf, sizeof buf, "%g", v);
        out += "<c:pt idx=\"" + std::to_string(i++) + "\"><c:v>" + buf + "</c:v></c:pt>";
    }
    return out;
}

// The category names as literals, with the same numbering as the points, so name i belongs to
// value i.
std::string cats(std::initializer_list<const char*> names) {
    std::string out = "<c:cat><c:strLit><c:ptCount val=\"" + std::to_string(names.size()) + "\"/>";
    size_t i = 0;
    for (const char* n : names) out += "<c:pt idx=\"" + std::to_string(i++) + "\"><c:v>" + n + "</c:v></c:pt>";
    return out + "</c:strLit></c:cat>";
}

// Both axes are marked as not deleted, so they are drawn, and the value axis has gridlines. Cases
// that need a scale of their own write their axes out instead.
constexpr std::string_view kAxes =
    "<c:catAx><c:axId val=\"1\"/><c:delete val=\"0\"/></c:catAx><c:valAx><c:axId val=\"2\"/><c:delete val=\"0\"/>"
    "<c:majorGridlines/></c:valAx>";

// Wraps the markup of a plot area into a chart and reads it in a frame of w by h points. Title and
// legend go in through chart_extra, ahead of the plot area. The built-in colours keep the result
// free of any theme.
std::vector<GraphicItem> drawn(std::string_view plot, std::string_view chart_extra = "", float w = 400, float h = 300) {
    const XmlElement root = testing::chart_fragment("<c:chartSpace><c:chart>" + std::string(chart_extra) +
                                                    "<c:plotArea><c:layout/>" + std::string(plot) +
                                                    "</c:plotArea></c:chart></c:chartSpace>");
    return read_chart_part(root, chart_builtin_colors(), w, h).items;
}

// The name is also the file name of the golden list, so it must be unique: two cases with one name
// would overwrite each other on update. Drawing is put off into a function, so building the table
// draws nothing.
struct Case {
    const char* name;
    std::function<std::vector<GraphicItem>()> make;
};

// The table is built on the first call and kept, which makes the returned reference good for the
// whole run.
const std::vector<Case>& cases() {
    // The first three cases give a width of 0, -5 and NaN with a good height, and so record what a
    // frame without a usable size yields.
    static const std::vector<Case> list = {
        {"frame_zero", [] { return drawn("<c:barChart>" + series("A", pts({1})) + "</c:barChart>", "", 0, 300); }},
        {"frame_negative", [] { return drawn("<c:barChart>" + series("A", pts({1})) + "</c:barChart>", "", -5, 300); }},
        {"frame_nan", [] { return drawn("<c:barChart>" + series("A", pts({1})) + "</c:barChart>", "", std::nanf(""), 300); }},
        {"placeholder_bar3d", [] { return drawn("<c:bar3DChart/>"); }},
        {"placeholder_surface3d", [] { return drawn("<c:surface3DChart/>"); }},
        {"line_without_series", [] { return drawn("<c:lineChart/>" + std::string(kAxes)); }},
        {"combination_bars_only",
         [] {
             // Two chart groups share one plot area; the recorded list shows what becomes of the
             // second.
             return drawn("<c:barChart>" + series("A", pts({1, 2})) + "</c:barChart><c:lineChart>" +
                          series("B", pts({2, 1})) + "</c:lineChart>" + std::string(kAxes));
         }},
        {"percent_stacked_1_3",
         [] {
             // The values 1 and 3 add up to 4, so the shares are 25 and 75 percent.
             return drawn("<c:barChart><c:grouping val=\"percentStacked\"/><c:dLbls><c:showVal val=\"1\"/></c:dLbls>" +
                          series("A", pts({1})) + series("B", pts({3})) + "</c:barChart>" + std::string(kAxes));
         }},
        {"eight_points_five_categories",
         [] {
             // Eight values meet five names, so the last three points have no category of their
             // own.
             return drawn("<c:lineChart><c:ser>" + cats({"a", "b", "c", "d", "e"}) + "<c:val><c:numLit>" +
                          pts({1, 2, 3, 4, 5, 6, 7, 8}) + "</c:numLit></c:val></c:ser></c:lineChart>" + std::string(kAxes));
         }},
        {"clustered_columns",
         [] {
             return drawn("<c:barChart><c:barDir val=\"col\"/>" + series("A", pts({1, 2, 3})) + series("B", pts({3, 2, 1})) +
                          "</c:barChart>" + std::string(kAxes), "<c:autoTitleDeleted val=\"1\"/>");
         }},
        {"stacked_2_minus_1",
         [] {
             // One value on each side of zero, so the two bars cannot simply be piled on one
             // another.
             return drawn("<c:barChart><c:grouping val=\"stacked\"/>" + series("A", pts({2})) + series("B", pts({-1})) +
                          "</c:barChart>" + std::string(kAxes));
         }},
        {"axis_10_20_value_5",
         [] {
             // The value 5 lies below the axis minimum of 10, so the bar has no length inside the
             // scale.
             return drawn("<c:barChart>" + series("A", pts({5})) +
                          "</c:barChart><c:catAx/><c:valAx><c:scaling><c:min val=\"10\"/><c:max val=\"20\"/></c:scaling>"
                          "</c:valAx>");
         }},
        {"sideways_legend",
         [] {
             return drawn("<c:barChart><c:barDir val=\"bar\"/>" + series("A", pts({1, 2})) + series("B", pts({2, 1})) +
                          "</c:barChart>" + std::string(kAxes), "<c:legend><c:legendPos val=\"r\"/></c:legend>");
         }},
        {"right_legend_three_series",
         [] {
             // Names of three, two and one letters give the legend entries different text widths.
             return drawn("<c:lineChart>" + series("abc", pts({1, 2})) + series("de", pts({2, 1})) +
                          series("f", pts({1, 1})) + "</c:lineChart>" + std::string(kAxes),
                          "<c:legend><c:legendPos val=\"r\"/></c:legend>");
         }},
        {"title_layout_and_overlay",
         [] {
             // The position is a fraction of the frame: 0.5 x 400 = 200 across and 0.1 x 300 = 30
             // down.
             return drawn("<c:barChart>" + series("Sales", pts({1, 2})) + "</c:barChart>" + std::string(kAxes),
                          "<c:title><c:layout><c:manualLayout><c:x val=\"0.5\"/><c:y val=\"0.1\"/></c:manualLayout>"
                          "</c:layout><c:overlay val=\"1\"/></c:title>");
         }},
        {"pie_1_1_2_from_90",
         [] {
             // Of a total of 4, the slices take 90, 90 and 180 degrees, starting a quarter turn
             // clockwise from the top.
             return drawn("<c:pieChart><c:varyColors val=\"1\"/>" + series("A", pts({1, 1, 2})) +
                          "<c:firstSliceAng val=\"90\"/></c:pieChart>");
         }},
        {"doughnut_50",
         [] {
             // In a square frame the ring is not limited by one side more than the other. Values 1
             // and 3 take 90 and 270 degrees.
             return drawn("<c:doughnutChart><c:dLbls><c:showVal val=\"1\"/></c:dLbls>" + series("A", pts({1, 3})) +
                          "<c:holeSize val=\"50\"/></c:doughnutChart>", "", 216, 216);
         }},
        {"radar_ticks_and_gridlines",
         [] {
             // Four spokes on a scale from 0 to 100 in steps of 25. The values 50 and 100 fall on
             // a gridline, 20 and 70 between two.
             return drawn("<c:radarChart><c:radarStyle val=\"marker\"/><c:ser>" + cats({"n", "e", "s", "w"}) +
                          "<c:val><c:numLit>" + pts({50, 20, 100, 70}) + "</c:numLit></c:val></c:ser></c:radarChart>"
                          "<c:catAx/><c:valAx><c:majorGridlines/><c:scaling><c:min val=\"0\"/><c:max val=\"100\"/>"
                          "</c:scaling><c:majorUnit val=\"25\"/></c:valAx>");
         }},
        {"box_shadow_glow_soft_edge_gradient",
         [] {
             // One box with a shadow, a glow and a gradient, then a soft-edged one, drawn into the
             // same list, so the order of the layers is recorded too. At a height of 96 the 48
             // gradient strips are 2 points each.
             doc::ChartAreaFormat f;
             f.fill = doc::Rgb{255, 0, 0};
             f.gradient_end = doc::Rgb{0, 0, 255};
             f.effects.shadow = doc::Shadow{doc::Rgb{0, 0, 0}, 0, 8, 4, 90, false};
             f.effects.glow = doc::Glow{doc::Rgb{0, 255, 0}, 8, std::nanf("")};
             ChartItems out;
             draw_area_format(out, f, {10, 10, 40, 96});
             doc::ChartAreaFormat soft;
             soft.fill = doc::Rgb{1, 2, 3};
             soft.effects.soft_edge = 100;
             draw_area_format(out, soft, {0, 0, 40, 20});
             return out.items;
         }},
        {"arcs_4_1_16",
         [] {
             ChartItems out;
             // An arc is appended to a path that already has its starting Move, and angles are in
             // radians. The three sweeps are a full turn, none at all, and 100, which is about
             // 15.9 turns and records how far an excessive sweep is followed.
             std::vector<doc::PathSegment> circle = {doc::seg::Move{60, 50}};
             append_arc_segs(circle, 50, 50, 10, 0, 2 * std::numbers::pi);
             push_stroked_path(out, std::move(circle), doc::Rgb{0, 0, 0}, 1);
             std::vector<doc::PathSegment> none = {doc::seg::Move{50, 40}};
             append_arc_segs(none, 50, 50, 10, 0, 0);
             push_stroked_path(out, std::move(none), doc::Rgb{0, 0, 0}, 1);
             std::vector<doc::PathSegment> many = {doc::seg::Move{50, 40}};
             append_arc_segs(many, 50, 50, 10, 0, 100);
             push_stroked_path(out, std::move(many), doc::Rgb{0, 0, 0}, 1);
             return out.items;
         }},
        {"wrap_and_truncate",
         [] {
             ChartItems out;
             // The lines all get the same rectangle, because it is the text of each line that
             // matters here, not its place.
             for (const std::string& line : wrap_label_text("Total revenue by region", 60, 10))
                 push_text_item(out, {0, 0, 60, 13}, line, 10, doc::TextAlign::Left, false);
             push_text_item(out, {0, 0, 33, 13}, truncate_label("Twelve chars", 33, 10), 10, doc::TextAlign::Left, false);
             // With no width at all the golden file still records what is left of the label.
             push_text_item(out, {0, 0, 0, 13}, truncate_label("Twelve chars", 0, 10), 10, doc::TextAlign::Left, false);
             return out.items;
         }},
    };
    return list;
}

// Draws each case and either compares it byte for byte with its file or, when asked, rewrites the
// file.
TEST(ChartGolden, ItemListsUnchanged) {
    const fs::path dir = fs::path(TRESSEL_DOCX_TEST_DATA) / "chart_items";
    // Only the presence of the variable counts: setting it to 0 rewrites the files as well.
    const bool update = std::getenv("TRESSEL_UPDATE_GOLDEN") != nullptr;
    // Opening an ofstream does not create folders, so without this a first update would write
    // nothing.
    if (update) fs::create_directories(dir);
    for (const Case& c : cases()) {
        const std::string got = items_json(c.make());
        const fs::path file = dir / (std::string(c.name) + ".json");
        if (update) {
            // Binary mode on both the writing and the reading side keeps line ends untouched, so
            // files made on one platform match on another.
            std::ofstream(file, std::ios::binary) << got;
            // An update run compares nothing and so passes whatever is drawn; the changed files
            // have to be looked over by hand.
            continue;
        }
        std::ifstream in(file, std::ios::binary);
        // A missing file ends the test here and leaves the later cases unchecked, whereas a
        // difference in content is reported and the loop goes on.
        ASSERT_TRUE(in) << file;
        // The braces matter: with round brackets the line could be parsed as a function
        // declaration instead of a string read to the end of the file.
        const std::string want{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        EXPECT_EQ(got, want) << c.name;
    }
}

}  // namespace
}  // namespace tressel::docx

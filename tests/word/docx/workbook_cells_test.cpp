// Embedded chart workbooks read back: the package limits, the cell forms a
// chart's data takes, shared and inline strings with their escapes, and the
// workbooks this system writes.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "docx/read/chart/workbook_cells.h"
#include "docx/write/chart_workbook.h"
#include "platform/zip_writer.h"

namespace tressel::docx {
namespace {

using drel::platform::ZipWriter;

constexpr std::string_view kSml = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";

std::string sheet(std::string_view cells, std::string_view prefix = "") {
    const std::string p = prefix.empty() ? "" : std::string(prefix) + ":";
    const std::string decl = prefix.empty() ? " xmlns=\"" + std::string(kSml) + "\""
                                            : " xmlns:" + std::string(prefix) + "=\"" + std::string(kSml) + "\"";
    return "<" + p + "worksheet" + decl + "><" + p + "sheetData><" + p + "row r=\"1\">" + std::string(cells) + "</" + p +
           "row></" + p + "sheetData></" + p + "worksheet>";
}

std::optional<SheetCells> cells_of(std::string_view sheet_xml, std::optional<std::string> shared = std::nullopt) {
    WorkbookPartMap parts;
    parts["xl/worksheets/sheet1.xml"] = std::string(sheet_xml);
    if (shared) parts["xl/sharedStrings.xml"] = *shared;
    return read_sheet_cells(parts, "xl/worksheets/sheet1.xml");
}

SheetCellValue number(double v) { return SheetNumber{v}; }
SheetCellValue text(std::string s) { return SheetCellValue(std::move(s)); }

TEST(WorkbookCells, CellForms) {
    const std::string shared = "<sst xmlns=\"" + std::string(kSml) +
                               "\"><si><t>zero</t></si><si><r><t>o</t></r><r><t>ne</t></r></si>"
                               "<si><t>ab</t><rPh sb=\"0\" eb=\"1\"><t>PH</t></rPh><t>c</t></si><si><t>_x0041_</t></si></sst>";
    auto c = cells_of(sheet(R"(<c r="A1"><v>1e3</v></c><c r="B1" t="n"><v></v></c><c r="C1"/>)"
                            R"(<c r="D1" t="s"><v>+3</v></c><c r="E1" t="s"><v>1</v></c><c r="F1" t="s"><v>2</v></c>)"
                            R"(<c r="G1" t="str"><v>x_x000D_y</v></c><c r="H1" t="str"/>)"
                            R"(<c r="I1" t="inlineStr"><is><r><t>ab</t></r><r><t>cd</t></r></is></c>)"
                            R"(<c r="b2"><v>5</v></c><c r="B2"><v>-0.5</v></c>)"),
                      shared);
    ASSERT_TRUE(c);
    const SheetCells expected = {{"A1", number(1000)}, {"B1", SheetNumber{}},     {"C1", SheetNumber{}},
                                 {"D1", text("A")},    {"E1", text("one")},       {"F1", text("abPHc")},
                                 {"G1", text("x\ry")}, {"H1", text("")},          {"I1", text("abcd")},
                                 {"b2", number(5)},    {"B2", number(-0.5)}};
    EXPECT_EQ(*c, expected);
    // Any prefix serves; the namespace decides.
    auto p = cells_of(sheet(R"(<x:c r="A1"><x:v>2</x:v></x:c>)", "x"));
    ASSERT_TRUE(p);
    EXPECT_EQ(*p, (SheetCells{{"A1", number(2)}}));
    // Elements of another namespace are passed over.
    auto foreign = cells_of(sheet(R"(<c r="A1" xmlns:o="urn:other"><o:v>9</o:v><v>3</v></c>)"));
    ASSERT_TRUE(foreign);
    EXPECT_EQ(*foreign, (SheetCells{{"A1", number(3)}}));
}

TEST(WorkbookCells, UnreadableSheets) {
    const char* cases[] = {
        R"(<c><v>1</v></c>)",                              // no reference
        R"(<c r="A1"><f>SUM(B1:B2)</f><v>3</v></c>)",      // a formula
        R"(<c r="A1" t="b"><v>1</v></c>)",                 // a boolean
        R"(<c r="A1" t="e"><v>#N/A</v></c>)",              // an error
        R"(<c r="A1"><v>inf</v></c>)",                     // not a finite number
        R"(<c r="A1"><v>NaN</v></c>)",
        R"(<c r="A1"><v> 5</v></c>)",
        R"(<c r="A1"><v>1e400</v></c>)",
        R"(<c r="A1" t="s"><v>0</v></c>)",                 // no shared strings at all
        R"(<c r="A1" t="s"><v>-0</v></c>)",
        R"(<c r="A1" t="s"/>)",
        R"(<c r="A1" t="inlineStr"/>)",                    // no inline string
        R"(<c r="A1"><v>1</v></c><c r="A1"><v>2</v></c>)",  // a reference twice
        R"(<c r="A1"><v>1&bogus;</v></c>)",                // a reference that cannot be resolved
        R"(<c r="A1"><c r="A2"/></c>)",                    // a cell inside a cell
    };
    for (const char* cells : cases) EXPECT_FALSE(cells_of(sheet(cells))) << cells;
    EXPECT_FALSE(cells_of("<worksheet xmlns=\"" + std::string(kSml) + "\"><sheetData>"));  // not closed
    EXPECT_FALSE(cells_of(sheet("") + "<x/>"));                                          // two roots
    EXPECT_FALSE(cells_of(std::string("<worksheet>\xff</worksheet>")));                  // not UTF-8
    EXPECT_FALSE(cells_of(std::string(300, '<') + std::string(300, '>')));
    std::string deep = "<worksheet xmlns=\"" + std::string(kSml) + "\">";
    for (int i = 0; i < 300; ++i) deep += "<a>";
    for (int i = 0; i < 300; ++i) deep += "</a>";
    EXPECT_FALSE(cells_of(deep + "</worksheet>"));
    // A sheet that is not in the map, and an unreadable shared-strings part.
    WorkbookPartMap none;
    EXPECT_FALSE(read_sheet_cells(none, "xl/worksheets/sheet1.xml"));
    EXPECT_FALSE(cells_of(sheet(R"(<c r="A1" t="str"><v>x</v></c>)"), "<sst"));
    // Without shared strings, text cells of the other forms read.
    EXPECT_TRUE(cells_of(sheet(R"(<c r="A1" t="str"><v>x</v></c><c r="A2" t="inlineStr"><is><t>y</t></is></c>)")));
}

TEST(WorkbookCells, Escapes) {
    EXPECT_EQ(decode_xhhhh_escapes("_x0041_"), "A");
    EXPECT_EQ(decode_xhhhh_escapes("_xD83D__xDE00_"), "\xF0\x9F\x98\x80");
    EXPECT_EQ(decode_xhhhh_escapes("_xD800_"), "\xEF\xBF\xBD");
    EXPECT_EQ(decode_xhhhh_escapes("_x005F_x0041_"), "_x0041_");
    EXPECT_EQ(decode_xhhhh_escapes("_x41_"), "_x41_");
    EXPECT_EQ(decode_xhhhh_escapes("한_x0020_글"), "한 글");
}

std::vector<uint8_t> zip_of(const std::vector<std::pair<std::string, std::string>>& entries) {
    ZipWriter w(1);
    for (const auto& [name, data] : entries) w.add(name, data);
    return *w.finish();
}

TEST(WorkbookCells, PackageLimits) {
    std::vector<std::pair<std::string, std::string>> entries;
    for (int i = 0; i < 1'000; ++i) entries.emplace_back("x/" + std::to_string(i) + ".xml", "a");
    for (int i = 0; i < 24; ++i) entries.emplace_back("folder" + std::to_string(i) + "/", "");
    auto parts = open_embedded_workbook(zip_of(entries));
    ASSERT_TRUE(parts);
    EXPECT_EQ(parts->size(), 1'000u);  // folders skipped
    entries.emplace_back("folder-more/", "");
    EXPECT_FALSE(open_embedded_workbook(zip_of(entries)));
    EXPECT_FALSE(open_embedded_workbook(zip_of({{"a.xml", "1"}, {"a.xml", "2"}})));
    EXPECT_FALSE(open_embedded_workbook(std::vector<uint8_t>{'P', 'K', 3, 4}));
    // 16 MiB of data in all, however it is split.
    const std::string eight(8 * 1024 * 1024, 'x');
    EXPECT_TRUE(open_embedded_workbook(zip_of({{"a", eight}, {"b", eight}})));
    EXPECT_FALSE(open_embedded_workbook(zip_of({{"a", eight}, {"b", eight}, {"c", "x"}})));
}

TEST(WorkbookCells, OurWorkbooksReadBack) {
    doc::ChartSpec s;
    s.categories = {"North", "South & East", "_x0041_", "line\r"};
    s.series = {{"Sales", {1.5, std::nullopt, 1e3, -2}}, {"", {0.001, 2, 3, 4}}};
    auto pkg = build_chart_workbook_package(s);
    ASSERT_TRUE(pkg);
    auto parts = open_embedded_workbook(*pkg);
    ASSERT_TRUE(parts);
    EXPECT_EQ(parts->size(), 5u);
    auto cells = read_sheet_cells(*parts, "xl/worksheets/sheet1.xml");
    ASSERT_TRUE(cells);
    const SheetCells expected = {
        {"A2", text("North")}, {"A3", text("South & East")}, {"A4", text("_x0041_")}, {"A5", text("line\r")},
        {"B1", text("Sales")}, {"B2", number(1.5)},          {"B4", number(1000)},    {"B5", number(-2)},
        {"C1", text("")},      {"C2", number(0.001)},        {"C3", number(2)},       {"C4", number(3)},
        {"C5", number(4)}};
    EXPECT_EQ(*cells, expected);
}

}  // namespace
}  // namespace tressel::docx

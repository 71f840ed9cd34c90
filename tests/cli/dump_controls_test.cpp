// Control and object lines of the structure dump, made in memory from one
// paragraph holding the controls under test.
#include <gtest/gtest.h>

#include "cli/reports.h"

namespace drel::cli {
namespace {

using model::Control;
using model::ControlKind;

// The dump of a one-section document (A4 portrait, 30 mm side margins, no
// gutter) whose only paragraph holds `controls`.
std::string dump_of(std::vector<Control> controls) {
    // Lengths are in units of 1/7200 inch, so 59528 is 210 mm and 8504 is 30 mm. The body is 59528
    // - 2 * 8504 = 42520 units wide, or 150 mm, and the column test relies on that width.
    model::HwpDocument doc;
    doc.sections.resize(1);
    auto& pd = doc.sections[0].section_def.page_def;
    pd.width = 59528;
    pd.height = 84188;
    pd.margin_left = pd.margin_right = 8504;
    auto p = model::HwpParagraph::new_empty();
    p.controls = std::move(controls);
    doc.sections[0].paragraphs.push_back(std::move(p));
    std::string text;
    {
        // The writer gets a pointer to text and lives only in this block, so it is destroyed
        // before text is returned.
        dump::Out o(&text);
        write_dump(o, doc, {});
    }
    return text;
}

// Matches whole lines only, by putting a newline on both sides of the wanted text. The very first
// line of a dump therefore can't be found this way, and the last one only if it ends in a newline.
// The argument may itself contain a newline, which then checks two neighbouring lines at once.
bool has_line(const std::string& text, std::string_view line) {
    std::string wanted;
    wanted.reserve(line.size() + 2);
    wanted.push_back('\n');
    wanted.append(line);
    wanted.push_back('\n');
    return text.find(wanted) != std::string::npos;
}

model::HwpParagraph text_paragraph(std::string text) {
    auto p = model::HwpParagraph::new_empty();
    p.text = std::move(text);
    return p;
}

// Row and column counts are set by hand and have to agree with the one cell that is added. The
// text goes into the first paragraph of that cell, where the nesting test later hangs further
// tables.
model::HwpTable one_cell_table(std::string text) {
    model::HwpTable t;
    t.rows = t.cols = 1;
    model::HwpCell cell;
    cell.paragraphs.push_back(text_paragraph(std::move(text)));
    t.cells.push_back(std::move(cell));
    return t;
}

TEST(DumpControls, ColumnWidthsRelativeAndAbsolute) {
    model::ColumnDef relative;
    relative.column_count = 2;
    relative.widths = {16384, 16384};
    relative.explicit_widths = true;
    model::ColumnDef absolute;
    absolute.column_count = 1;
    absolute.widths = {14173};
    const auto text = dump_of({Control::make<ControlKind::ColumnDef>(relative),
                               Control::make<ControlKind::ColumnDef>(absolute)});
    EXPECT_TRUE(has_line(text, "  [0]   단별: [너비=75.0mm 간격=0.0mm, 너비=75.0mm 간격=0.0mm]")) << text;
    EXPECT_TRUE(has_line(text, "  [1]   단별: [너비=50.0mm 간격=0.0mm]")) << text;
    EXPECT_TRUE(has_line(text, "  [1] 단정의: 1단, 유형=일반, 간격=0.0mm(0), 같은너비=false")) << text;
}

// Twenty bytes are the threshold as well as the amount shown. With 19 bytes there is no raw line
// at all, while with 40 only the first twenty appear, 00 to 13 in hexadecimal.
TEST(DumpControls, RawControlHeaderBytesFromTwenty) {
    auto short_raw = one_cell_table("a");
    short_raw.raw_ctrl_data = model::Bytes(19, 0xAB);
    auto long_raw = one_cell_table("b");
    // Each byte equals its index, so the printed line shows both the order and the place of the
    // cut.
    for (int i = 0; i < 40; ++i) long_raw.raw_ctrl_data.push_back(uint8_t(i));
    const auto text = dump_of({Control::make<ControlKind::Table>(short_raw), Control::make<ControlKind::Table>(long_raw)});
    EXPECT_EQ(text.find("  [0]   [raw]"), std::string::npos) << text;
    EXPECT_TRUE(has_line(text, "  [1]   [raw] [00, 01, 02, 03, 04, 05, 06, 07, 08, 09, 0A, 0B, 0C, 0D, 0E, 0F, 10, "
                               "11, 12, 13]"))
        << text;
}

// The same content goes in as header and as footer, so the differences in the output come from the
// control kind alone. The cut counts characters, not bytes: 11 for the table summary, 1 for the
// newline and 18 for the start of the cell line make 30, which ends in "tex". The footer gives
// only a number for the nested table.
TEST(DumpControls, HeaderDescriptionsAreCutFooterOnesAreNot) {
    model::HeaderFooter hf;
    auto p = text_paragraph("머리");
    p.controls.push_back(Control::make<ControlKind::Table>(one_cell_table("셀")));
    hf.paragraphs.push_back(std::move(p));
    const auto text = dump_of({Control::make<ControlKind::Header>(hf), Control::make<ControlKind::Footer>(hf)});
    // The description with its cell line runs past 30 characters and is cut.
    EXPECT_TRUE(has_line(text, "  [0]   hp[0] ctrl[0]: 표 1행×1열 셀=1\n  [0]     셀[0] tex...(truncated)")) << text;
    EXPECT_TRUE(has_line(text, "  [1]   fp[0] ctrl[0]: Discriminant(2)")) << text;
    EXPECT_TRUE(has_line(text, "  [0] 머리말(Both): paras=1 \"머리\"")) << text;
}

TEST(DumpObjects, NestedTablesStopBelowDepthThree) {
    model::HwpTable t = one_cell_table("깊이4");
    // Builds from the inside out: each round wraps the table made so far into a new one, so the
    // outermost ends up with text 0 and the innermost keeps text 4. t is moved from and then
    // assigned again before it is next used.
    for (int depth = 3; depth >= 0; --depth) {
        model::HwpTable outer = one_cell_table("깊이" + std::to_string(depth));
        outer.cells[0].paragraphs[0].controls.push_back(Control::make<ControlKind::Table>(std::move(t)));
        t = std::move(outer);
    }
    const auto text = dump_of({Control::make<ControlKind::Table>(std::move(t))});
    size_t inner = 0;
    for (size_t at = text.find("내부표:"); at != std::string::npos; at = text.find("내부표:", at + 1)) ++inner;
    // Of the four tables inside the outermost one, those at depths 1 to 3 are listed. The table at
    // depth 4 is left out together with its text.
    EXPECT_EQ(inner, 3u) << text;
    EXPECT_NE(text.find("text=\"깊이3\""), std::string::npos) << text;
    EXPECT_EQ(text.find("text=\"깊이4\""), std::string::npos) << text;
}

// A polygon without points must print its count but no range line, since there is no smallest or
// largest value to show. With one point both ends of each range are that point, sign included.
TEST(DumpObjects, PolygonRangesAndTextBoxTexts) {
    model::PolygonShape none;
    model::PolygonShape one;
    one.points = {{5, -7}};
    model::RectangleShape box;
    // The text box is optional in the drawing and has to be created before paragraphs can be put
    // into it.
    box.drawing.text_box.emplace();
    // The lengths sit on both sides of the limit: 60 characters are printed in full, while 61 are
    // cut to 60 and followed by three dots. An empty text is shown by a placeholder in place of
    // quotes.
    box.drawing.text_box->paragraphs = {text_paragraph(std::string(60, 'a')), text_paragraph(std::string(61, 'b')),
                                        text_paragraph("")};
    const auto text = dump_of({Control::make<ControlKind::Shape>(model::ShapeObject{none}),
                               Control::make<ControlKind::Shape>(model::ShapeObject{one}),
                               Control::make<ControlKind::Shape>(model::ShapeObject{box})});
    EXPECT_NE(text.find("  [0]   [다각형] points=0\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("좌표범위: x=[0"), std::string::npos) << text;
    EXPECT_TRUE(has_line(text, "    좌표범위: x=[5,5], y=[-7,-7]")) << text;
    EXPECT_NE(text.find("text=\"" + std::string(60, 'a') + "\", ls_count=1"), std::string::npos) << text;
    EXPECT_NE(text.find("text=\"" + std::string(60, 'b') + "...\", ls_count=1"), std::string::npos) << text;
    EXPECT_NE(text.find("p[2]: ps_id=0, cc=1, text=(빈), ls_count=1, ctrls=0"), std::string::npos) << text;
}

}  // namespace
}  // namespace drel::cli

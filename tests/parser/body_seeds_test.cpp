// Sections that exercise the whole BodyText reader at once: every control
// kind, drawing objects and groups, memo lists, master pages and the nesting
// limits. Each must load as a section and as a whole HWP 5 file.
//
// These sections are also the fuzzing seeds: with DREL_BODY_SEEDS_DIR set,
// the test writes each into that folder as hwp5/<name>.hwp and
// hwp5/<name>-stored.hwp (whole files, compressed and not, for fuzz_hwp5)
// and section/<name>.section (the bare record stream, for fuzz_body_text).
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "model/model.h"
#include "model/walk.h"
#include "parser/body_fixture.h"
#include "parser/body_text.h"
#include "parser/hwp5.h"
#include "parser/hwp5_fixture.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"

namespace drel::parser {
namespace {

using fixture::Bytes;
using fixture::Records;

// Object fields shared by tables, shapes, equations and forms. The last one is a counted string,
// so whatever a caller appends, such as a table's u32(0), comes after its text.
std::vector<uint8_t> object_attrs(uint32_t width, uint32_t height) {
    return Bytes().u32(0x2A0311).i32(100).i32(200).u32(width).u32(height).i32(1).zeros(8).u32(5).i32(0).str("obj");
}

// A shape directly under its control stores the id twice, a group member once. With the wrong
// choice each later field would be read four bytes off.
std::vector<uint8_t> component(std::string_view id, bool doubled = false) {
    Bytes b;
    b.id(id);
    if (doubled) b.id(id);
    b.i32(0).i32(0).u16(0).u16(1).u32(1000).u32(1000).u32(1000).u32(1000).u32(0).i16(0).i32(500).i32(500);
    // The count 1 belongs to the matrices below: first a move by (10, 20), then one pair of a
    // scaling by 2 and a quarter turn. The 18 doubles are three 2 × 3 matrices, row by row.
    b.u16(1);
    for (double v : {1.0, 0.0, 10.0, 0.0, 1.0, 20.0, 2.0, 0.0, 0.0, 0.0, 2.0, 0.0, 0.0, -1.0, 0.0, 1.0, 0.0, 0.0})
        b.f64(v);
    b.u32(0).i32(25).u32(1).u8(0);
    b.u32(4).u8(1).u32(90).u32(50).u32(50).u32(0).u32(2).u32(0xFF).u32(0xFF00).u32(0).u8(0);
    return b.u32(0).u32(0).i32(0).i32(0).u32(9).u8(0).u8(0);
}

// The paragraph sits at the same level as its LIST_HEADER, so it belongs to the list by coming
// after it, not by being deeper.
Records text_box(uint16_t level, std::string_view text) {
    Records r;
    r.add(tags::LIST_HEADER, level, Bytes().u32(1).u32(0x20).zeros(8).u32(5000));
    return r.add_all(fixture::text_paragraph(level, text));
}


// number_type goes into the atno header as a raw number: the callers pass 4 for a table, 3 for a
// shape and 5 for an equation.
Records caption_list(uint16_t level, uint32_t number_type) {
    Records r;
    r.add(tags::LIST_HEADER, level, Bytes().u32(1).u32(0).u32(3).u32(8000).i16(200).u32(8000));
    r.add_all(fixture::paragraph(level, Bytes().units("그림 ").ctrl(18, "atno").u16(13)));
    r.add(tags::CTRL_HEADER, level + 1, fixture::ctrl_header("atno", Bytes().u32(number_type)));
    return r;
}

// One paragraph holding one control: its text slot and its records.
Records holder(uint16_t level, std::string_view id, uint16_t code, std::vector<uint8_t> data, const Records& sub) {
    // The records in sub must already carry their levels, starting at level + 2, to fall under the
    // CTRL_HEADER at level + 1. The code is the character that marks the control's slot in the
    // text.
    Records r = fixture::paragraph(level, Bytes().units("a").ctrl(code, id).units("b").u16(13));
    r.add(tags::CTRL_HEADER, level + 1, fixture::ctrl_header(id, data));
    return r.add_all(sub);
}

Records section_definition() {
    Records sub;
    sub.add(tags::PAGE_DEF, 2, Bytes().u32(59528).u32(84188).u32(8504).u32(8504).u32(5668).u32(4252).u32(4252)
                                   .u32(4252).u32(0).u32(0));
    sub.add(tags::FOOTNOTE_SHAPE, 2, Bytes().u32(0).zeros(6).u16(1).u32(0).zeros(10));
    sub.add(tags::FOOTNOTE_SHAPE, 2, Bytes().u32(0).zeros(6).u16(1).u32(0).zeros(10));
    sub.add(tags::PAGE_BORDER_FILL, 2, Bytes().u32(1).zeros(8).u16(1));
    sub.add(tags::LIST_HEADER, 2, Bytes().u32(1).u32(0).u32(40000).u32(60000).u8(0).u8(0).u32(0).u32(0));
    sub.add_all(fixture::text_paragraph(2, "master"));
    Records r = fixture::paragraph(0, Bytes().ctrl(2, "secd").ctrl(2, "cold").u16(13));
    r.add(tags::CTRL_HEADER, 1, fixture::ctrl_header("secd", Bytes().u32(1u << 29).u16(0).zeros(4).u32(8000).zeros(10)));
    // These level 2 records belong to the last level 1 header before them, so they must come ahead
    // of the cold header.
    r.add_all(sub);
    // The value 2 << 2 is 8 and keeps the column count 2 above the two low bits. Two pairs of
    // width and gap follow: 20000 with 500 and 20000 with 0.
    r.add(tags::CTRL_HEADER, 1, fixture::ctrl_header("cold", Bytes().u16(2 << 2).u16(0).u16(20000).u16(500)
                                                         .u16(20000).u16(0).u8(1).u8(1).u32(0)));
    return r;
}

// A paragraph at `level` holding a captioned 1 × 2 table; the first cell
// holds the next table, `depth` tables in all.
Records table(uint16_t level, int depth) {
    // Each table lies two levels below the one around it. For 70 tables the innermost starts at
    // level 138 and its deepest records reach 141, well within the ten bits a record header has
    // for the level.
    const uint16_t inner = level + 2;
    Records sub = caption_list(inner, 4);
    sub.add(tags::TABLE, inner, fixture::table_record(1, 2));
    sub.add(tags::LIST_HEADER, inner, fixture::cell_header(0, 0));
    if (depth > 1) sub.add_all(table(inner, depth - 1));
    else sub.add_all(fixture::text_paragraph(inner, "cell"));
    // The second cell follows the records of all the tables inside the first cell; only its level
    // ties it to this table.
    sub.add(tags::LIST_HEADER, inner, fixture::cell_header(0, 1));
    sub.add_all(fixture::text_paragraph(inner, "right"));
    Bytes data;
    data.raw(object_attrs(20000, 3000)).u32(0);
    return holder(level, "tbl ", 11, data, sub);
}

Records shapes() {
    Records out;
    // A rectangle with caption and text box.
    Records rect = caption_list(2, 3);
    rect.add(tags::SHAPE_COMPONENT, 2, component("$rec", true));
    // Level tells the two lists apart: the caption list at level 2 stands before the component,
    // the text box at level 3 belongs under it.
    rect.add_all(text_box(3, "box text"));
    rect.add(tags::SC_RECT, 3, Bytes().u8(10).zeros(32));
    out.add_all(holder(0, "gso ", 11, object_attrs(5000, 5000), rect));
    // A picture, a chart, an OLE object, a connector, a polygon and a curve.
    Records pic;
    pic.add(tags::SHAPE_COMPONENT, 2, component("$pic", true));
    pic.add(tags::SC_PICTURE, 3, Bytes().zeros(71).u16(1).u8(0).u32(1).zeros(4).u32(10).u32(10).u8(255));
    out.add_all(holder(0, "gso ", 11, object_attrs(3000, 3000), pic));
    Records chart = pic;
    chart.add(tags::CHART_DATA, 3, {1, 2, 3, 4});
    out.add_all(holder(0, "gso ", 11, object_attrs(3000, 3000), chart));
    Records ole;
    ole.add(tags::SHAPE_COMPONENT, 2, component("$ole", true));
    ole.add(tags::SHAPE_COMPONENT_OLE, 3, Bytes().u32(0).i32(100).i32(100).u16(2).zeros(8));
    out.add_all(holder(0, "gso ", 11, object_attrs(3000, 3000), ole));
    Records line;
    line.add(tags::SHAPE_COMPONENT, 2, component("$col", true));
    line.add(tags::SC_LINE, 3, Bytes().zeros(16).u32(4).zeros(16).u32(2).i32(1).i32(1).u16(0).i32(2).i32(2).u16(1));
    out.add_all(holder(0, "gso ", 11, object_attrs(1000, 0), line));
    Records poly;
    poly.add(tags::SHAPE_COMPONENT, 2, component("$pol", true));
    poly.add(tags::SC_POLYGON, 3, Bytes().i32(3).i32(0).i32(0).i32(10).i32(0).i32(5).i32(5));
    out.add_all(holder(0, "gso ", 11, object_attrs(1000, 1000), poly));
    Records curve;
    curve.add(tags::SHAPE_COMPONENT, 2, component("$cur", true));
    // Three points, as in the polygon, then one byte for each of the two segments between them.
    curve.add(tags::SC_CURVE, 3, Bytes().i32(3).i32(0).i32(0).i32(10).i32(0).i32(5).i32(5).u8(1).u8(0));
    out.add_all(holder(0, "gso ", 11, object_attrs(1000, 1000), curve));
    // A group holding an ellipse, an arc, a text rectangle and a nested group.
    Records group;
    group.add(tags::SHAPE_COMPONENT, 2, component("$con", true));
    // Members sit one level below the group's component and their own records one further down.
    // The nested group repeats this, with members at level 4 and their records at level 5.
    group.add(tags::SHAPE_COMPONENT, 3, component("$ell"));
    group.add(tags::SC_ELLIPSE, 4, Bytes().u32(0).zeros(56));
    group.add(tags::SHAPE_COMPONENT, 3, component("$arc"));
    group.add(tags::SC_ARC, 4, Bytes().u8(1).zeros(24));
    group.add(tags::SHAPE_COMPONENT, 3, component("$rec"));
    group.add_all(text_box(4, "member"));
    group.add(tags::SC_RECT, 4, Bytes().u8(0).zeros(32));
    group.add(tags::SHAPE_COMPONENT, 3, component("$con"));
    group.add(tags::SHAPE_COMPONENT, 4, component("$rec"));
    group.add(tags::SC_RECT, 5, Bytes().u8(0).zeros(32));
    group.add(tags::SHAPE_COMPONENT, 4, component("$pic"));
    group.add(tags::SC_PICTURE, 5, Bytes().zeros(80));
    out.add_all(holder(0, "gso ", 11, object_attrs(8000, 8000), group));
    return out;
}

Records controls() {
    Records out;
    // One list serves the header, footer, notes and hidden comment: each holder is at level 0, so
    // its sub-records belong at level 2.
    Records list;
    list.add(tags::LIST_HEADER, 2, Bytes().u32(1).u32(0).u32(40000).u32(4000).u8(0).u8(0));
    list.add_all(fixture::text_paragraph(2, "list text"));
    out.add_all(holder(0, "head", 16, Bytes().u32(0).u8(1), list));
    out.add_all(holder(0, "foot", 16, Bytes().u32(1), list));
    out.add_all(holder(0, "fn  ", 17, Bytes().u16(1).u16(0).u16('(').u16(')').u32(0).u32(7), list));
    out.add_all(holder(0, "en  ", 17, Bytes().u16(1), list));
    out.add_all(holder(0, "tcmt", 15, {}, list));
    out.add_all(holder(0, "atno", 18, Bytes().u32(0).u16(1).zeros(6), {}));
    out.add_all(holder(0, "nwno", 21, Bytes().u32(1).u16(5), {}));
    out.add_all(holder(0, "pgnp", 21, Bytes().u32(0x0401).u16(0).u16(0).u16(0).u16('-'), {}));
    out.add_all(holder(0, "pghd", 21, Bytes().u32(3), {}));
    Records bookmark_set;
    bookmark_set.add(tags::CTRL_DATA, 2, Bytes().zeros(10).str("mark"));
    out.add_all(holder(0, "bokm", 22, Bytes().str("stored"), bookmark_set));
    out.add_all(holder(0, "tcps", 23, Bytes().u16(2).units("12").u8(1).u8(0).u8(0).u8(1).u32(3), {}));
    Records eq = caption_list(2, 5);
    eq.add(tags::EQEDIT, 2, Bytes().u32(0).str("a over b").u32(1000).u32(0).i16(860).str("Equation Version 60")
                              .str("HYhwpEQ"));
    out.add_all(holder(0, "eqed", 11, object_attrs(2000, 1000), eq));
    Records eq2;
    // This layout has one more i16 between 860 and the strings than the equation above, and no
    // caption.
    eq2.add(tags::EQEDIT, 2, Bytes().u32(0).str("x^2").u32(1000).u32(0).i16(860).i16(1).str("v").str("Batang"));
    out.add_all(holder(0, "eqed", 11, object_attrs(2000, 1000), eq2));
    Records form;
    // A wstring property gives its length before its text: 3 for btn, 2 for OK.
    std::string_view props = "Name:wstring:3:btn Caption:wstring:2:OK Enabled:bool:1 TriState:int:0";
    form.add(tags::FORM_OBJECT, 2, Bytes().u32(model::make_ctrl_id("+cbt")).zeros(8)
                                       .u16(uint16_t(base::utf8_to_utf16(props).size())).units(props));
    out.add_all(holder(0, "form", 11, object_attrs(3000, 1000), form));
    // A click-here field around text, a hyperlink and an unknown control.
    Records fields = fixture::paragraph(0, Bytes().ctrl(3, "%clk").units("click").ctrl(4, "%clk").ctrl(3, "%hlk")
                                               .units("link").ctrl(4, "%hlk").ctrl(11, "zzzz").u16(13));
    // Code 3 opens a field and code 4 closes it. Only the opening slot has a CTRL_HEADER, so five
    // slots go with three headers.
    fields.add(tags::CTRL_HEADER, 1, fixture::ctrl_header("%clk", Bytes().u32(1).u8(0)
                                                              .str("Direction:wstring:4:here HelpState:wstring:0:")
                                                              .u32(100)));
    fields.add(tags::CTRL_DATA, 2, Bytes().zeros(10).str("field"));
    fields.add(tags::CTRL_HEADER, 1, fixture::ctrl_header("%hlk", Bytes().u32(0).u8(0).str("http\\://x;1;0;0;").u32(101)));
    fields.add(tags::CTRL_HEADER, 1, fixture::ctrl_header("zzzz", Bytes().u32(9)));
    out.add_all(fields);
    return out;
}

// The last part of the command names the memo the field points to.
Records memo_field(uint16_t level, uint32_t memo) {
    Records r = fixture::paragraph(level, Bytes().ctrl(3, "%%me").units("m").ctrl(4, "%%me").u16(13));
    r.add(tags::CTRL_HEADER, level + 1,
          fixture::ctrl_header("%%me", Bytes().u32(0).u8(0).str(fmt::format("MEMO/0/{}", memo)).u32(0).u32(0)));
    return r;
}

Records memos() {
    Records r = fixture::text_paragraph(0, "before memos");
    r.add_all(memo_field(0, 1)).add_all(memo_field(0, 3));
    // Memo k holds a field that points to memo k + 1, and memo 4 points back to 1: 1, 2, 3, 4, 1.
    // A reader that follows the references must stop by itself.
    for (uint32_t k = 1; k <= 4; ++k) {
        r.add(tags::MEMO_LIST, 1, Bytes().u32(k));
        r.add(tags::LIST_HEADER, 1, Bytes().u32(1).zeros(12));
        r.add_all(memo_field(1, k == 4 ? 1 : k + 1));
    }
    // No MEMO_LIST directly precedes this list, so it is not a fifth memo; its header has the
    // layout of the master page in section_definition.
    r.add(tags::LIST_HEADER, 1, Bytes().u32(1).u32(0).u32(40000).u32(60000).u8(0).u8(0).u32(3).u32(1));
    r.add_all(fixture::text_paragraph(1, "last page"));
    return r;
}

struct Seed {
    std::string name;
    Records records;
};

// Some tests pick seeds by position, 1 for the nested tables, 3 for the controls and 4 for the
// memos, so a new seed belongs at the end. The name also becomes a file name.
std::vector<Seed> seeds() {
    // A tab takes eight units, the code and seven more, here 14 zero bytes. The pair 0xD83D 0xDE00
    // is one character, U+1F600, in two units, so counts of units and of characters differ.
    Records text = fixture::paragraph(0, Bytes().units("Tab").u16(9).zeros(14).units("end ").u16(0xD83D).u16(0xDE00)
                                                .u16(24).u16(30).u16(10).units("line").u16(13));
    // Pairs of a start position and a shape: shape 0 from unit 0, shape 1 from unit 3, where the
    // tab begins after the word Tab.
    text.add(tags::PARA_CHAR_SHAPE, 1, Bytes().u32(0).u32(0).u32(3).u32(1));
    text.add(tags::PARA_LINE_SEG, 1, Bytes().u32(0).i32(0).i32(1000).i32(1000).i32(850).i32(600).i32(0).i32(40000)
                                         .u32(0x60000));
    text.add(tags::PARA_RANGE_TAG, 1, Bytes().u32(0).u32(3).u32(0x01000001));
    return {
        {"section_definition", section_definition().add_all(text)},
        {"nested_tables", table(0, 70)},
        {"shapes", section_definition().add_all(shapes())},
        {"controls", section_definition().add_all(controls())},
        {"memos", memos()},
    };
}

size_t count_paragraphs(const std::vector<model::HwpParagraph>& list) {
    size_t n = 0;
    model::for_each_paragraph_deep(list, [&](const model::HwpParagraph&) { ++n; });
    return n;
}

TEST(BodySeeds, EverySeedLoads) {
    const char* out_dir = std::getenv("DREL_BODY_SEEDS_DIR");
    for (const auto& seed : seeds()) {
        const auto stream = seed.records.stream();
        auto section = parse_section(stream);
        ASSERT_TRUE(section) << seed.name << ": " << model::to_string(section.error());
        EXPECT_GT(count_paragraphs(section->paragraphs), 0u) << seed.name;
        // A parse must give back each nesting level it took; one left over would lower the limit
        // for the next seed.
        EXPECT_EQ(NestingGuard::depth(), 0) << seed.name;

        testing::Hwp5Fixture file;
        // The same stream twice lets the checks on section 1 show that a later section is read
        // like the bare one.
        file.sections = {stream, stream};
        ::testing::internal::CaptureStderr();
        auto doc = parse_hwp5(file.build());
        // Ending the capture comes before the ASSERT, which would otherwise leave the test with
        // standard error still captured.
        const std::string err = ::testing::internal::GetCapturedStderr();
        ASSERT_TRUE(doc) << seed.name << ": " << model::to_string(doc.error());
        if (seed.name == "nested_tables") {
            // Tables 70 deep: what lies past the nesting limit is left out,
            // said on standard error and recorded for each section.
            EXPECT_NE(err.find("경고: Section1 일부 누락: 64단계보다 깊이 중첩된"), std::string::npos) << err;
            ASSERT_EQ(doc->read_losses.size(), 2u);
            EXPECT_EQ(doc->read_losses[1].section, std::optional<uint32_t>(1));
            EXPECT_EQ(doc->read_losses[1].part, "/BodyText/Section1");
        } else {
            EXPECT_EQ(err, "") << seed.name;
            EXPECT_TRUE(doc->read_losses.empty()) << seed.name;
        }
        ASSERT_EQ(doc->sections.size(), 2u) << seed.name;
        EXPECT_EQ(count_paragraphs(doc->sections[1].paragraphs), count_paragraphs(section->paragraphs)) << seed.name;

        if (out_dir) {
            std::filesystem::create_directories(std::filesystem::path(out_dir) / "hwp5");
            std::filesystem::create_directories(std::filesystem::path(out_dir) / "section");
            // The file is built again for each flag: 1 writes it compressed, 0 stored, and the
            // name follows.
            for (uint32_t properties : {1u, 0u}) {
                file.properties = properties;
                const auto bytes = file.build();
                const std::string name = seed.name + (properties ? ".hwp" : "-stored.hwp");
                std::ofstream(std::filesystem::path(out_dir) / "hwp5" / name, std::ios::binary)
                    .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
            }
            std::ofstream(std::filesystem::path(out_dir) / "section" / (seed.name + ".section"), std::ios::binary)
                .write(reinterpret_cast<const char*>(stream.data()), std::streamsize(stream.size()));
        }
    }
}

TEST(BodySeeds, NestedTablesKeepSixtyFourLevels) {
    auto section = parse_section(seeds()[1].records.stream());
    ASSERT_TRUE(section);
    // Counts the paragraph lists entered: the body is 1, the first cell of the outer table 2, and
    // so on. The loop ends at an empty list or at a paragraph without a table.
    int levels = 0;
    const std::vector<model::HwpParagraph>* list = &section->paragraphs;
    while (!list->empty()) {
        ++levels;
        const auto& p = list->front();
        const model::HwpTable* t = p.controls.empty() ? nullptr : p.controls[0].table();
        if (!t) break;
        EXPECT_EQ(t->cells.size(), 2u) << levels;
        ASSERT_TRUE(t->caption);
        if (t->cells.empty()) break;
        list = &t->cells[0].paragraphs;
    }
    EXPECT_EQ(levels, kMaxParagraphNesting);
}

// The tool opens the crafted files: 70 nested tables, the memo cycle.
TEST(BodySeeds, ToolLoadsDeepTablesAndMemoCycle) {
    // One folder per process: several test runs may share the machine.
    const auto dir = ::drel::testing::temp_root() / fmt::format("drel_body_seeds_{}", ::getpid());
    std::filesystem::create_directories(dir);
    const auto all = seeds();
    for (size_t index : {size_t{1}, size_t{4}}) {
        const auto& seed = all[index];
        testing::Hwp5Fixture file;
        file.sections = {seed.records.stream()};
        const auto bytes = file.build();
        const auto path = dir / (seed.name + ".hwp");
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    std::streamsize(bytes.size()));
        const std::string cmd = fmt::format("\"{}\" info \"{}\" > /dev/null 2>&1", ::drel::testing::drel_binary().string(),
                                            path.string());
        // EXPECT lets the loop go on after a failure, so the folder is still removed at the end.
        EXPECT_EQ(std::system(cmd.c_str()), 0) << seed.name;
    }
    std::filesystem::remove_all(dir);
}

TEST(BodySeeds, ControlsAndNumbersOfTheControlsSeed) {
    auto section = parse_section(seeds()[3].records.stream());
    ASSERT_TRUE(section);
    // Asking the map for a kind that did not occur adds it with 0, so a missing control fails its
    // check by name.
    std::map<model::ControlKind, size_t> kinds;
    // Only controls directly in the section's paragraphs are counted. The atno in the equation's
    // caption is therefore left out, and AutoNumber is 1.
    for (const auto& p : section->paragraphs)
        for (const auto& c : p.controls) ++kinds[c.kind()];
    using K = model::ControlKind;
    for (K k : {K::SectionDef, K::ColumnDef, K::Header, K::Footer, K::Footnote, K::Endnote, K::HiddenComment,
                K::AutoNumber, K::NewNumber, K::PageNumberPos, K::PageHide, K::Bookmark, K::CharOverlap,
                K::FormObject, K::Unknown})
        EXPECT_EQ(kinds[k], 1u) << model::control_kind_name(k);
    EXPECT_EQ(kinds[K::Equation], 2u);
    EXPECT_EQ(kinds[K::Field], 2u);
}

}  // namespace
}  // namespace drel::parser

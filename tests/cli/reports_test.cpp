// The report texts of the document commands, made in memory from documents
// built here (no process, no files).
#include <gtest/gtest.h>

#include "cli/reports.h"
#include "cli/roundtrip_check.h"
#include "document_core/document_loading.h"
#include "tools/sample_document.h"

namespace drel::cli {
namespace {

// Builds small documents and checks the report texts made from them, some as a whole and some by
// the lines that matter. The dump and diag writers print through a dump::Out bound to a string,
// which is read once that object is gone, while the info and diff reports return their text. The
// info test loads generated bytes first, so it depends on the reader as well. The form object test
// gets its number of differences back out of the report text with ir_diff_count.
model::Control group_of_two_rectangles() {
    model::GroupShape g;
    for (int i = 0; i < 2; ++i) g.children.push_back(model::ShapeObject{model::RectangleShape{}});
    return model::Control::make<model::ControlKind::Shape>(model::ShapeObject{std::move(g)});
}

TEST(DumpReport, GroupChildrenContinueTheirLine) {
    model::HwpDocument doc;
    doc.sections.resize(1);
    auto p = model::HwpParagraph::new_empty();
    p.controls.push_back(group_of_two_rectangles());
    doc.sections[0].paragraphs.push_back(p);
    std::string text;
    {
        // The inner block destroys o before text is read, so the checks do not depend on when it
        // passes its output on.
        dump::Out o(&text);
        write_dump(o, doc, {});
    }
    EXPECT_NE(text.find("  [0]   [묶음] children=2\n"), std::string::npos) << text;
    // The newline in front ties the child to the start of its own line, so another indent before
    // child[0] would not match.
    EXPECT_NE(text.find("\n    child[0]     [사각형] round=0%\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\n    child[1]     [사각형] round=0%\n"), std::string::npos) << text;
    // An element without flip or rotation prints no transform line.
    EXPECT_EQ(text.find("변환:"), std::string::npos);
}

TEST(DumpReport, DeeplyNestedGroupsStopExpanding) {
    model::ShapeObject inner{model::RectangleShape{}};
    // Works from the inside out: each turn moves the shape so far into a new group, which leaves
    // the rectangle 200 groups deep.
    for (int depth = 0; depth < 200; ++depth) {
        model::GroupShape g;
        g.children.push_back(std::move(inner));
        // inner was moved from just above, so it has to be given the new group before the next
        // turn uses it.
        inner = model::ShapeObject{std::move(g)};
    }
    model::HwpDocument doc;
    doc.sections.resize(1);
    auto p = model::HwpParagraph::new_empty();
    p.controls.push_back(model::Control::make<model::ControlKind::Shape>(std::move(inner)));
    doc.sections[0].paragraphs.push_back(std::move(p));
    std::string text;
    {
        dump::Out o(&text);
        write_dump(o, doc, {});
    }
    // The innermost rectangle is missing, so expansion stopped somewhere above it. The closing
    // totals must still follow, which shows that the dump ran to its end.
    EXPECT_EQ(text.find("[사각형]"), std::string::npos);
    EXPECT_TRUE(text.ends_with("=== 완료: 1 구역, 1 문단 ===\n"));
}

TEST(DumpReport, UnknownControlAndFieldWithoutName) {
    model::HwpDocument doc;
    doc.sections.resize(1);
    auto p = model::HwpParagraph::new_empty();
    p.controls.push_back(model::Control::make<model::ControlKind::Unknown>(model::UnknownControl::of(0x0000abcd)));
    model::Field f;
    // The name stays unset, and the report prints a placeholder for it.
    f.field_type = model::FieldType::Formula;
    f.command = "=SUM(A1)";
    p.controls.push_back(model::Control::make<model::ControlKind::Field>(f));
    doc.sections[0].paragraphs.push_back(std::move(p));
    std::string text;
    {
        dump::Out o(&text);
        write_dump(o, doc, {});
    }
    EXPECT_NE(text.find("  [0] 알수없음: ctrl_id=0x0000abcd\n"), std::string::npos) << text;
    EXPECT_NE(text.find("  [1] 필드: Formula name=\"(이름없음)\" cmd=\"=SUM(A1)\"\n"), std::string::npos) << text;
}

TEST(DiagReport, SectionsBulletsAndHeadedParagraphs) {
    model::HwpDocument doc;
    model::Numbering n;
    n.start_number = 1;
    // Empty formats are left out and the others keep their level: indexes 0 and 2 print as L1 and
    // L3.
    n.level_formats = {"^1.", "", "^3)", "", "", "", ""};
    model::Numbering empty;
    // A numbering without formats still gets its line, which ends after the label and a space. Its
    // start of 1 is the default value.
    empty.level_formats = {};
    doc.doc_info.numberings = {n, empty};
    model::Bullet b1, b2;
    b1.bullet_char = 0xF0A7;
    b2.bullet_char = 0x2022;
    doc.doc_info.bullets = {b1, b2};
    model::ParaShape plain, numbered;
    numbered.head_type = model::HeadType::Number;
    numbered.level = 2;
    numbered.num_id = 1;
    doc.doc_info.para_shapes = {plain, numbered};
    doc.sections.resize(2);
    // The id counts from 1, so 1 leads to Numbering[0]. The second section keeps 0, which is
    // reported as no numbering.
    doc.sections[0].section_def.outline_numbering_id = 1;
    auto p = model::HwpParagraph::new_empty();
    // Index 1 is the numbered shape. The empty paragraph before it has no head type and is left
    // out of the last list, yet it counts for the position, so this one is paragraph 1.
    p.para_shape_id = 1;
    // One character over the 40 that are shown, so the text is cut and gets three dots.
    p.text = std::string(41, 'x');
    doc.sections[1].paragraphs = {model::HwpParagraph::new_empty(), p};
    std::string text;
    {
        dump::Out o(&text);
        write_diag(o, doc);
    }
    const std::string expected =
        "=== DocInfo 요약 ===\n"
        "  Numbering: 2개\n"
        "    [0] start=1, formats: L1=\"^1.\", L3=\"^3)\"\n"
        "    [1] start=1, formats: \n"
        "  Bullet: 2개\n"
        "    [0] char='\xEF\x82\xA7' (U+F0A7)\n"
        "    [1] char='•' (U+2022)\n"
        "\n=== ParaShape head_type 분포 ===\n"
        "  None: 1개, Outline: 0개, Number: 1개, Bullet: 0개\n"
        "\n=== SectionDef 개요번호 ===\n"
        "  구역0: outline_numbering_id=1 → Numbering[0], flags=0x00000000\n"
        "  구역1: outline_numbering_id=0 (없음), flags=0x00000000\n"
        "\n=== 비None head_type 문단 ===\n"
        "  구역1:문단1 head=Number level=2 num_id=1 text=\"" +
        std::string(40, 'x') + "...\"\n";
    // Compares the whole text, so the order of the parts and their blank lines are fixed too.
    EXPECT_EQ(text, expected);
}

TEST(InfoReport, SampleDocumentFromMemory) {
    auto bytes = build_sample_hwp5();
    auto core = core::load_document(bytes);
    ASSERT_TRUE(core);
    // The size is handed in beside the document, and the report has to print that same number.
    auto text = info_report("sample.hwp", bytes.size(), *core);
    EXPECT_TRUE(text.starts_with("파일: sample.hwp\n크기: " + std::to_string(bytes.size()) + " bytes\n버전: 5.0.5.0\n"));
    EXPECT_TRUE(text.ends_with("표1 [구역0:문단3]: 2행×3열, 셀 6개, 쪽나눔=나눔(행 단위) (attr=0x00000006), 제목반복=true\n"));
}

TEST(IrDiffReport, SectionCountDifferenceCounts) {
    model::HwpDocument a, b;
    // Neither document has paragraphs, so the section count is the only thing that can differ, and
    // it counts once, not once for each missing section.
    a.sections.resize(2);
    b.sections.resize(1);
    EXPECT_EQ(ir_diff_report("a", "b", a, b, {}),
              "=== IR 비교: a vs b ===\n[차이] 구역 수: A=2 vs B=1\n\n=== 비교 완료: 차이 1 건 ===\n");
}

// Form objects are compared by their fields; their kept records only when
// both sides have some (one made by another reader has none).
TEST(IrDiffReport, FormObjectsComparedByFieldsAndKeptRecords) {
    // The form is the only control of a new document, so the count comes from the form alone.
    auto doc_with = [](const model::FormObject& f) {
        model::HwpDocument d;
        d.sections.resize(1);
        auto p = model::HwpParagraph::new_empty();
        p.controls.push_back(model::Control::make<model::ControlKind::FormObject>(f));
        d.sections[0].paragraphs.push_back(p);
        return d;
    };
    model::FormObject made;
    made.name = "ComboBox1";
    made.properties = {{"listItem0", "a"}};
    // The same fields as made, plus a kept header and a child record. The pair must show no
    // difference, as made has no records to compare.
    model::FormObject read = made;
    read.raw_ctrl_header = {1, 2, 3};
    read.child_records.push_back({91, 1, model::ByteSlice(model::Bytes{4, 5})});
    // The variants start as copies of read and change one thing each, so one difference is
    // expected.
    model::FormObject renamed = read;
    renamed.name = "ComboBox2";
    model::FormObject other_item = read;
    other_item.properties["listItem0"] = "b";
    model::FormObject other_header = read;
    // One byte shorter than the header of read. Both sides hold records here, so this does count.
    other_header.raw_ctrl_header = {1, 2};
    struct Case {
        const char* name;
        // These refer to the forms above, which have to live until the loop is done.
        const model::FormObject& a;
        const model::FormObject& b;
        uint64_t differences;
    };
    const Case cases[] = {
        {"made elsewhere vs read", made, read, 0},
        {"renamed", made, renamed, 1},
        {"another item", read, other_item, 1},
        {"both with records, another header", read, other_header, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ir_diff_count(ir_diff_report("a", "b", doc_with(c.a), doc_with(c.b), {})), c.differences) << c.name;
}

}  // namespace
}  // namespace drel::cli

/*
 * Checks which numbers a document's auto number controls receive. The builders wrap controls in
 * paragraphs, sections and a document; a test then numbers the whole document, or one control list
 * with counters it keeps itself, and reads the numbers back. Since numbers of one type come from
 * one running count, the expected values also show the order of the walk and which parts it does
 * not enter. One test builds its input as records and sends it through parse_section first, so
 * reading and numbering are checked together.
 */
#include "parser/auto_number.h"

#include <gtest/gtest.h>

#include "model/model.h"
#include "parser/body_fixture.h"
#include "parser/body_text.h"

namespace drel::parser {
namespace {

using fixture::Bytes;
using fixture::Records;
using model::Control;
using model::ControlKind;
using model::NumberType;

// The stored 999 matches no expected number, so a pass that used the stored value instead of
// counting would fail the tests.
Control atno(NumberType t) {
    model::AutoNumber a;
    a.number_type = t;
    a.stored_number = 999;
    return Control::make<ControlKind::AutoNumber>(a);
}
Control nwno(NumberType t, uint16_t n) {
    model::NewNumber x;
    x.number_type = t;
    x.number = n;
    return Control::make<ControlKind::NewNumber>(x);
}
model::HwpParagraph para(std::vector<Control> controls) {
    model::HwpParagraph p;
    p.controls = std::move(controls);
    return p;
}
uint16_t num(const Control& c) { return c.auto_number()->number; }

model::HwpDocument doc_of(std::vector<model::Section> sections) {
    model::HwpDocument d;
    d.doc_properties = model::DocProperties{};  // every start number 1
    d.sections = std::move(sections);
    return d;
}
model::Section section_of(std::vector<model::HwpParagraph> paragraphs) {
    model::Section s;
    s.paragraphs = std::move(paragraphs);
    return s;
}

TEST(AutoNumbers, StartNumbersAndSections) {
    auto doc = doc_of({section_of({para({atno(NumberType::Picture), atno(NumberType::Picture),
                                         atno(NumberType::Table), atno(NumberType::Footnote)})}),
                       section_of({para({atno(NumberType::Table), atno(NumberType::Footnote)})})});
    doc.doc_properties.picture_start_num = 5;
    // Section 1 brings its own table start, so its table reads 10 whatever section 0 counted.
    doc.sections[1].section_def.table_start_number = 10;
    assign_auto_numbers(doc);
    const auto& a = doc.sections[0].paragraphs[0].controls;
    EXPECT_EQ(num(a[0]), 5);
    EXPECT_EQ(num(a[1]), 6);
    EXPECT_EQ(num(a[2]), 1);
    EXPECT_EQ(a[0].auto_number()->stored_number, 999);
    const auto& b = doc.sections[1].paragraphs[0].controls;
    EXPECT_EQ(num(b[0]), 10);
    EXPECT_EQ(num(b[1]), 2);  // footnotes continue

    model::HwpDocument zero = doc_of({section_of({para({atno(NumberType::Equation)})})});
    // Properties marked absent replace the defaults from doc_of, and counting must still begin at
    // 1, not 0.
    zero.doc_properties = model::DocProperties::absent();
    assign_auto_numbers(zero);
    EXPECT_EQ(num(zero.sections[0].paragraphs[0].controls[0]), 1);
}

TEST(AutoNumbers, NewNumberRestartsAndCountersWrap) {
    AutoNumberCounters counters{};
    // A new number leaves the counter one below its value: 3 leaves 2, and the next footnote reads
    // 3. For 0 the counter must stop at 0, giving 1; a plain 0 - 1 in 16 bits would leave 65535
    // and give 0.
    std::vector<Control> controls{nwno(NumberType::Footnote, 3), atno(NumberType::Footnote),
                                  nwno(NumberType::Footnote, 0), atno(NumberType::Footnote)};
    assign_auto_numbers_in_controls(controls, counters);
    EXPECT_EQ(num(controls[1]), 3);
    EXPECT_EQ(num(controls[3]), 1);

    // A total-page number is not counted and moves no counter.
    std::vector<Control> totals{atno(NumberType::TotalPage), atno(NumberType::Footnote)};
    // The counters carry over from the call above, where the footnote count ended at 1, so the
    // footnote here reads 2.
    assign_auto_numbers_in_controls(totals, counters);
    EXPECT_EQ(num(totals[0]), 0);
    EXPECT_EQ(num(totals[1]), 2);

    // A counter holds the last number given, indexed by the NumberType value. One more than 65535
    // does not fit in 16 bits, so the next table reads 0.
    counters[size_t(NumberType::Table)] = 65535;
    std::vector<Control> wrap{atno(NumberType::Table)};
    assign_auto_numbers_in_controls(wrap, counters);
    EXPECT_EQ(num(wrap[0]), 0);
}

TEST(AutoNumbers, CellsBeforeCaptionAndWhatIsNotEntered) {
    model::HwpTable t;
    t.cells.resize(1);
    t.cells[0].paragraphs.push_back(para({atno(NumberType::Equation), atno(NumberType::Equation)}));
    t.caption = model::Caption{};
    t.caption->paragraphs.push_back(para({atno(NumberType::Table)}));

    model::RectangleShape rect;
    rect.drawing.caption = model::Caption{};
    // Caption and text box draw on the same picture count, so their numbers show the order:
    // caption 1, text box 2.
    rect.drawing.caption->paragraphs.push_back(para({atno(NumberType::Picture)}));
    rect.drawing.text_box = model::DrawText{};
    rect.drawing.text_box->paragraphs.push_back(para({atno(NumberType::Picture)}));

    // The member's pictures are still unnumbered when copied. The walk numbers the group's caption
    // but not its children, so the member's text box stays at 0 and the group caption reads 3,
    // right after the rectangle's 2.
    model::RectangleShape member = rect;
    model::GroupShape group;
    group.children.push_back(model::ShapeObject{member});
    group.caption = model::Caption{};
    group.caption->paragraphs.push_back(para({atno(NumberType::Picture)}));

    model::HiddenComment hidden;
    // Paragraphs of a hidden comment are not entered, so this picture keeps 0.
    hidden.paragraphs.push_back(para({atno(NumberType::Picture)}));

    std::vector<Control> controls{Control::make<ControlKind::Table>(t),
                                  Control::make<ControlKind::Shape>(model::ShapeObject{rect}),
                                  Control::make<ControlKind::Shape>(model::ShapeObject{group}),
                                  Control::make<ControlKind::HiddenComment>(hidden)};
    AutoNumberCounters counters{};
    assign_auto_numbers_in_controls(controls, counters);

    const auto& tt = *controls[0].table();
    EXPECT_EQ(num(tt.cells[0].paragraphs[0].controls[0]), 1);
    EXPECT_EQ(num(tt.cells[0].paragraphs[0].controls[1]), 2);
    EXPECT_EQ(num(tt.caption->paragraphs[0].controls[0]), 1);
    const auto* r = controls[1].shape()->get_if<model::RectangleShape>();
    EXPECT_EQ(num(r->drawing.caption->paragraphs[0].controls[0]), 1);
    EXPECT_EQ(num(r->drawing.text_box->paragraphs[0].controls[0]), 2);
    const auto* g = controls[2].shape()->get_if<model::GroupShape>();
    EXPECT_EQ(num(g->caption->paragraphs[0].controls[0]), 3);
    const auto* m = g->children[0].get_if<model::RectangleShape>();
    EXPECT_EQ(num(m->drawing.text_box->paragraphs[0].controls[0]), 0);
    EXPECT_EQ(num(controls[3].hidden_comment()->paragraphs[0].controls[0]), 0);
}

// A paragraph holding a table whose caption reads "표 " and a table number.
Records captioned_table() {
    // The caption's LIST_HEADER comes before the TABLE record and the cell's after it; that order
    // tells the two lists apart. The atno header sits at level 3, below the caption paragraph at
    // level 2 whose text holds its slot.
    Records r = fixture::paragraph(0, Bytes().ctrl(11, "tbl ").u16(13));
    r.add(tags::CTRL_HEADER, 1, fixture::ctrl_header("tbl "));
    r.add(tags::LIST_HEADER, 2, Bytes().u32(1).u32(0).u32(3).zeros(10));
    r.add_all(fixture::paragraph(2, Bytes().units("표 ").ctrl(18, "atno").u16(13)));
    r.add(tags::CTRL_HEADER, 3, fixture::ctrl_header("atno", Bytes().u32(uint32_t(NumberType::Table))));
    r.add(tags::TABLE, 2, fixture::table_record(1, 1));
    r.add(tags::LIST_HEADER, 2, fixture::cell_header(0, 0));
    r.add_all(fixture::text_paragraph(2, "cell"));
    return r;
}

TEST(AutoNumbers, CaptionNumbersRestartAtNewNumber) {
    Records r;
    for (int i = 0; i < 3; ++i) r.add_all(captioned_table());
    r.add_all(fixture::paragraph(0, Bytes().ctrl(18, "nwno").u16(13)));
    r.add(tags::CTRL_HEADER, 1, fixture::ctrl_header("nwno", Bytes().u32(uint32_t(NumberType::Table)).u16(1)));
    r.add_all(captioned_table());
    r.add_all(captioned_table());
    auto section = parse_section(r.stream());
    ASSERT_TRUE(section);
    auto doc = doc_of({std::move(*section)});
    assign_auto_numbers(doc);

    std::vector<uint16_t> numbers;
    for (const auto& p : doc.sections[0].paragraphs)
        if (const auto* t = p.controls.empty() ? nullptr : p.controls[0].table())
            numbers.push_back(num(t->caption->paragraphs.at(0).controls.vec().at(0)));
    EXPECT_EQ(numbers, (std::vector<uint16_t>{1, 2, 3, 1, 2}));
    // The number's placeholder in the caption text.
    EXPECT_EQ(doc.sections[0].paragraphs[0].controls[0].table()->caption->paragraphs[0].text, "표  ");
}

TEST(AutoNumbers, EquationCaptionsAreNumbered) {
    model::Equation eq;
    eq.caption = model::Caption{};
    eq.caption->paragraphs.push_back(para({atno(NumberType::Equation)}));
    // The equation's caption is numbered before the next control in the list: caption 1, then 2
    // for the number that follows.
    std::vector<Control> controls{Control::make<ControlKind::Equation>(eq), atno(NumberType::Equation)};
    AutoNumberCounters counters{};
    assign_auto_numbers_in_controls(controls, counters);
    EXPECT_EQ(num(controls[0].equation()->caption->paragraphs[0].controls[0]), 1);
    EXPECT_EQ(num(controls[1]), 2);
}

TEST(AutoNumbers, RunningTwiceGivesTheSameNumbers) {
    auto doc = doc_of({section_of({para({atno(NumberType::Page), atno(NumberType::Page)})})});
    assign_auto_numbers(doc);
    // Each run counts from the start numbers again. If counts were carried over, the second page
    // number would read 4.
    assign_auto_numbers(doc);
    EXPECT_EQ(num(doc.sections[0].paragraphs[0].controls[1]), 2);
}

}  // namespace
}  // namespace drel::parser

#include "serializer/body_text.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "model/walk.h"
#include "parser/body_text.h"
#include "parser/control/shape.h"
#include "serializer/body_writer.h"

namespace drel::serializer {
namespace {

using body::RecordList;
using body::WriteContext;
using model::Control;
using model::ControlKind;
using Bytes = std::vector<uint8_t>;

std::vector<uint16_t> units_of(std::span<const uint8_t> b) {
    std::vector<uint16_t> u;
    for (size_t i = 0; i + 1 < b.size(); i += 2) u.push_back(uint16_t(b[i] | b[i + 1] << 8));
    return u;
}

uint32_t u32_at(std::span<const uint8_t> b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

Bytes bytes_of(std::span<const uint8_t> s) { return Bytes(s.begin(), s.end()); }

// The records one paragraph gives at level 0.
struct Written {
    RecordList list;
    LossReport losses;
    std::optional<SerializeError> error;

    // The first record with this tag (index), or none.
    std::optional<size_t> find(uint16_t tag, size_t from = 0) const {
        for (size_t i = from; i < list.size(); ++i)
            if (list.rec(i).tag == tag) return i;
        return std::nullopt;
    }
};

Written write_one(const model::HwpParagraph& p, bool last = true) {
    Written w;
    WriteContext cx;
    cx.losses = &w.losses;
    body::write_paragraph(cx, w.list, p, 0, last);
    w.error = cx.error;
    return w;
}

Written write_ctrl(const Control& c, uint16_t level = 1) {
    Written w;
    WriteContext cx;
    cx.losses = &w.losses;
    body::write_control(cx, w.list, c, level, nullptr, nullptr);
    w.error = cx.error;
    return w;
}

model::HwpParagraph text_paragraph(std::string text) {
    model::HwpParagraph p;
    p.text = std::move(text);
    return p;
}

model::Section a4_section() {
    model::Section s;
    auto& g = s.section_def.page_def;
    g.width = 59528;
    g.height = 84188;
    g.margin_left = 8504;
    g.margin_right = 8504;
    g.margin_top = 5668;
    g.margin_bottom = 4252;
    g.margin_header = 4252;
    g.margin_footer = 4252;
    return s;
}

// ---- paragraph text ---------------------------------------------------------------

struct TextCase {
    const char* name;
    model::HwpParagraph paragraph;
    std::vector<uint16_t> units;
    uint32_t mask;
};

std::vector<TextCase> text_cases() {
    std::vector<TextCase> cases;
    cases.push_back({"tab", text_paragraph("a\tb"), {0x61, 9, 0, 0, 0, 0, 0, 0, 0, 0x62, 13}, 0x200});
    {
        model::HwpParagraph p = text_paragraph("A B");
        p.char_offsets = {0, 1, 9};
        p.char_count = 11;
        p.controls.push_back(Control::make<ControlKind::AutoNumber>(model::AutoNumber{}));
        const uint16_t lo = 0x6E6F, hi = 0x6174;  // "atno"
        cases.push_back({"auto number", p, {0x41, 18, lo, hi, 0, 0, 0, 0, 18, 0x42, 13}, 1u << 18});
    }
    {
        // A space with no room for an entry after it stays a space.
        model::HwpParagraph p = text_paragraph("A B");
        p.char_offsets = {0, 1, 2};
        p.char_count = 4;
        p.controls.push_back(Control::make<ControlKind::AutoNumber>(model::AutoNumber{}));
        const uint16_t lo = 0x6E6F, hi = 0x6174;
        cases.push_back({"space", p, {0x41, 0x20, 0x42, 18, lo, hi, 0, 0, 0, 0, 18, 13}, 1u << 18});
    }
    {
        model::Field f;
        f.ctrl_id = model::ctrl_id::kFieldClickHere;
        model::HwpParagraph p = text_paragraph("ab");
        p.controls.push_back(Control::make<ControlKind::Field>(f));
        p.field_ranges = {model::FieldRange{0, 2, 0}};
        const uint16_t lo = 0x6C6B, hi = 0x2563;  // "%clk"
        cases.push_back({"field over the whole text", p,
                         {3, lo, hi, 0, 0, 0, 0, 3, 0x61, 0x62, 4, lo, hi, 0, 0, 0, 0, 4, 13},
                         (1u << 3) | (1u << 4)});
    }
    {
        model::Field f;
        f.ctrl_id = model::ctrl_id::kFieldClickHere;
        model::HwpParagraph p = text_paragraph("ab");
        p.controls.push_back(Control::make<ControlKind::Field>(f));
        p.field_ranges = {model::FieldRange{1, 1, 0}};
        const uint16_t lo = 0x6C6B, hi = 0x2563;
        cases.push_back({"empty field", p,
                         {0x61, 3, lo, hi, 0, 0, 0, 0, 3, 4, lo, hi, 0, 0, 0, 0, 4, 0x62, 13},
                         (1u << 3) | (1u << 4)});
    }
    {
        // A kept control read from a code-18 entry: the reader made its own
        // space of the entry, so the space goes back as the entry.
        model::HwpParagraph p = text_paragraph("A B");
        p.char_offsets = {0, 1, 9};
        p.char_count = 11;
        model::UnknownControl u = model::UnknownControl::of(model::make_ctrl_id("xyzw"));
        u.text_code = 18;
        p.controls.push_back(Control::make<ControlKind::Unknown>(u));
        const uint16_t lo = 0x7A77, hi = 0x7879;  // "xyzw"
        cases.push_back({"kept code-18 control", p, {0x41, 18, lo, hi, 0, 0, 0, 0, 18, 0x42, 13}, 1u << 18});
    }
    {
        // An end kept from a file where it closed nothing, now after a field
        // the writer begins: it is read back as that field's end, so it is
        // written with the field's id.
        model::Field f;
        f.ctrl_id = model::ctrl_id::kFieldClickHere;
        model::HwpParagraph p = text_paragraph("abc");
        p.char_offsets = {0, 9, 10};
        p.char_count = 12;
        p.controls.push_back(Control::make<ControlKind::Field>(f));
        p.field_end_markers = {model::FieldEndMarker{2, 0, 0, 0x00686C6B}};
        const uint16_t lo = 0x6C6B, hi = 0x2563;
        cases.push_back({"kept end after an open field", p,
                         {0x61, 3, lo, hi, 0, 0, 0, 0, 3, 0x62, 4, lo, hi, 0, 0, 0, 0, 4, 0x63, 13},
                         (1u << 3) | (1u << 4)});
    }
    {
        // A kept control with the entry code of a field begin: the reader
        // takes it for a field, so the range naming it is written, and the
        // kept end after the range keeps its own word.
        model::HwpParagraph p = text_paragraph("abc");
        p.char_offsets = {8, 17, 26};
        p.char_count = 28;
        model::UnknownControl u = model::UnknownControl::of(model::make_ctrl_id("xyzw"));
        u.text_code = 3;
        p.controls.push_back(Control::make<ControlKind::Unknown>(u));
        p.field_ranges = {model::FieldRange{0, 1, 0}};
        p.field_end_markers = {model::FieldEndMarker{2, 0, 0, 0x09636C6B}};
        const uint16_t lo = 0x7A77, hi = 0x7879;  // "xyzw"
        cases.push_back({"kept control with a field-begin code", p,
                         {3, lo, hi, 0, 0, 0, 0, 3, 0x61, 4, lo, hi, 0, 0, 0, 0, 4, 0x62, 4, 0x6C6B, 0x0963, 0, 0, 0, 0,
                          4, 0x63, 13},
                         (1u << 3) | (1u << 4)});
    }
    {
        // A field over the whole text and an empty one after it: the ranges
        // list the first as ending first, so it closes before the second
        // begins; listed the other way round, the second sits inside it.
        model::Field date, sign;
        date.ctrl_id = model::ctrl_id::kFieldDate;
        sign.ctrl_id = model::ctrl_id::kFieldClickHere;
        model::HwpParagraph p = text_paragraph("ab");
        p.controls.push_back(Control::make<ControlKind::Field>(date));
        p.controls.push_back(Control::make<ControlKind::Field>(sign));
        const uint16_t dlo = 0x7465, dhi = 0x2564;  // "%dte"
        const uint16_t lo = 0x6C6B, hi = 0x2563;    // "%clk"
        p.field_ranges = {model::FieldRange{0, 2, 0}, model::FieldRange{2, 2, 1}};
        cases.push_back({"field ending before an empty field after the text", p,
                         {3, dlo, dhi, 0, 0, 0, 0, 3, 0x61, 0x62, 4, dlo, dhi, 0, 0, 0, 0, 4,
                          3, lo, hi, 0, 0, 0, 0, 3, 4, lo, hi, 0, 0, 0, 0, 4, 13},
                         (1u << 3) | (1u << 4)});
        p.field_ranges = {model::FieldRange{2, 2, 1}, model::FieldRange{0, 2, 0}};
        cases.push_back({"empty field after the text inside a field", p,
                         {3, dlo, dhi, 0, 0, 0, 0, 3, 0x61, 0x62, 3, lo, hi, 0, 0, 0, 0, 3,
                          4, lo, hi, 0, 0, 0, 0, 4, 4, dlo, dhi, 0, 0, 0, 0, 4, 13},
                         (1u << 3) | (1u << 4)});
    }
    cases.push_back({"no-break space and astral", text_paragraph("\u00A0\U0001F600"), {30, 0xD83D, 0xDE00, 13}, 0});
    {
        model::HwpParagraph p = text_paragraph("x");
        p.controls.push_back(Control::make<ControlKind::Hyperlink>(model::Hyperlink{}));
        p.controls.push_back(Control::make<ControlKind::PageHide>(model::PageHide{}));
        const uint16_t lo = 0x6864, hi = 0x7067;  // "pghd"
        cases.push_back({"entry-less controls are passed", p, {0x78, 21, lo, hi, 0, 0, 0, 0, 21, 13}, 1u << 21});
    }
    return cases;
}

TEST(ParagraphRecords, TextUnitsCountAndMask) {
    for (const auto& c : text_cases()) {
        SCOPED_TRACE(c.name);
        const Written w = write_one(c.paragraph);
        const auto text = w.find(body::tags::PARA_TEXT);
        ASSERT_TRUE(text);
        EXPECT_EQ(units_of(w.list.payload(*text)), c.units);
        const auto header = w.list.payload(0);
        EXPECT_EQ(u32_at(header, 0), uint32_t(c.units.size()) | 0x80000000u);
        EXPECT_EQ(u32_at(header, 4), c.mask);
    }
}

TEST(ParagraphRecords, EmptyParagraphHeaderAndRuns) {
    model::HwpParagraph p;
    Written w = write_one(p, false);
    ASSERT_EQ(w.list.size(), 2u);
    EXPECT_EQ(w.list.payload(0).size(), 22u);
    EXPECT_EQ(u32_at(w.list.payload(0), 0), 1u);
    EXPECT_EQ(bytes_of(w.list.payload(1)), Bytes(8, 0));

    // Read with a PARA_TEXT: one holding only the paragraph end is kept.
    p.has_para_text = true;
    w = write_one(p, false);
    ASSERT_TRUE(w.find(body::tags::PARA_TEXT));
    EXPECT_EQ(units_of(w.list.payload(1)), std::vector<uint16_t>{13});
}

TEST(ParagraphRecords, HeaderFields) {
    struct Case {
        uint8_t kind, raw;
        uint8_t expected;
    };
    for (const Case c : {Case{3, 0, 4}, Case{4, 0, 8}, Case{1, 0, 1}, Case{3, 5, 5}}) {
        model::HwpParagraph p = text_paragraph("a");
        p.break_type = c.kind;
        p.break_flags = c.raw;
        EXPECT_EQ(write_one(p).list.payload(0)[11], c.expected);
    }
    // Kept header bytes from the instance id on.
    model::HwpParagraph p = text_paragraph("a");
    p.raw_extra = model::Bytes{0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6};
    EXPECT_EQ(bytes_of(write_one(p).list.payload(0).subspan(18)), (Bytes{1, 2, 3, 4, 5, 6}));
    p.raw_extra = model::Bytes{0, 0, 0, 0, 0, 0, 1, 2, 3};
    EXPECT_EQ(bytes_of(write_one(p).list.payload(0).subspan(18)), (Bytes{0, 0, 0, 0}));
}

TEST(ParagraphRecords, LineSegmentsWithinTheText) {
    model::HwpParagraph p;
    p.char_count = 20;
    p.line_segs = {model::LineSeg{.text_start = 0}, model::LineSeg{.text_start = 5}, model::LineSeg{.text_start = 40}};
    Written w = write_one(p);
    EXPECT_EQ(w.list.payload(0)[16], 2);
    EXPECT_EQ(w.list.payload(*w.find(body::tags::PARA_LINE_SEG)).size(), 72u);
    p.line_segs = {model::LineSeg{.text_start = 30}, model::LineSeg{.text_start = 40}};
    EXPECT_EQ(write_one(p).list.payload(0)[16], 2);
}

TEST(ParagraphRecords, CountsBeyondTheirFieldAreRefused) {
    model::HwpParagraph p;
    p.range_tags.resize(70000);
    const Written w = write_one(p);
    ASSERT_TRUE(w.error);
    EXPECT_EQ(w.error->kind, SerializeError::Kind::UnsupportedInput);
    EXPECT_NE(w.error->detail.find("range tags"), std::string::npos);
}

// ---- inline controls ------------------------------------------------------------------

TEST(ControlRecords, FixedPayloads) {
    {
        model::Bookmark b{"A"};
        const Written w = write_ctrl(Control::make<ControlKind::Bookmark>(b), 2);
        ASSERT_EQ(w.list.size(), 2u);
        EXPECT_EQ(w.list.rec(0).level, 2);
        // The name stands in the control data alone, as files hold it.
        EXPECT_EQ(bytes_of(w.list.payload(0)), (Bytes{0x6D, 0x6B, 0x6F, 0x62}));
        EXPECT_EQ(w.list.rec(1).tag, body::tags::CTRL_DATA);
        EXPECT_EQ(w.list.rec(1).level, 3);
        EXPECT_EQ(bytes_of(w.list.payload(1)), (Bytes{0x1B, 2, 1, 0, 0, 0, 0, 0x40, 1, 0, 1, 0, 0x41, 0}));
    }
    {
        model::PageHide h{true, true, true, true, true, true};
        const Written w = write_ctrl(Control::make<ControlKind::PageHide>(h));
        ASSERT_EQ(w.list.size(), 1u);
        EXPECT_EQ(bytes_of(w.list.payload(0)), (Bytes{0x64, 0x68, 0x67, 0x70, 0x3F, 0, 0, 0}));
    }
    {
        model::ColumnDef d;
        d.column_count = 3;
        d.widths = {1000, 2000, 3000};
        d.gaps = {100, 200};
        const Written w = write_ctrl(Control::make<ControlKind::ColumnDef>(d));
        const Bytes expected{0x64, 0x6C, 0x6F, 0x63, 0x0C, 0, 0, 0, 0xE8, 3, 0x64, 0, 0xD0, 7, 0xC8, 0, 0xB8, 0x0B, 0, 0,
                             0, 0, 0, 0, 0, 0};
        EXPECT_EQ(bytes_of(w.list.payload(0)), expected);
    }
    {
        // An unknown control without kept records writes its id alone; id 0 nothing.
        const Written w = write_ctrl(Control::make<ControlKind::Unknown>(model::UnknownControl::of(0x61626364)));
        EXPECT_EQ(bytes_of(w.list.payload(0)), (Bytes{0x64, 0x63, 0x62, 0x61}));
        EXPECT_EQ(write_ctrl(Control::make<ControlKind::Unknown>(model::UnknownControl::of(0))).list.size(), 0u);
    }
}

TEST(ControlRecords, PageBorderFillsAreAtLeastThree) {
    for (size_t listed : {0u, 1u, 3u}) {
        model::SectionDef d;
        d.page_border_fill.border_fill_id = 7;
        for (size_t i = 0; i < listed; ++i) d.extra_page_border_fills.push_back({.border_fill_id = uint16_t(10 + i)});
        const Written w = write_ctrl(Control::make<ControlKind::SectionDef>(d));
        std::vector<uint16_t> ids;
        for (size_t i = 0; i < w.list.size(); ++i)
            if (w.list.rec(i).tag == body::tags::PAGE_BORDER_FILL) ids.push_back(w.list.payload(i)[12]);
        std::vector<uint16_t> expected{7};
        for (size_t i = 0; i < listed; ++i) expected.push_back(uint16_t(10 + i));
        while (expected.size() < 3) expected.push_back(7);
        EXPECT_EQ(ids, expected) << listed;
    }
}

// The note shapes' attribute word says the number format, placement and
// numbering the shapes hold, as the reader takes them from it: a word kept
// from a file is written as it was when it says the same; fields set in
// memory replace only their own bits.
TEST(ControlRecords, NoteShapeWordsSayTheShapesFields) {
    struct Case {
        uint32_t attr;
        uint8_t format, placement, numbering;
        uint32_t word;
    } cases[] = {
        {0x00000000, 0, 0, 0, 0x00000000}, {0x00000000, 0, 1, 0, 0x00000100}, {0x00000000, 3, 0, 2, 0x00000803},
        {0x00003304, 4, 0, 0, 0x00003304},  // bits 8..11 at 3 read as 0: kept
        {0x00003304, 4, 1, 0, 0x00003104},  {0x000010FF, 0, 2, 1, 0x000016FF},
    };
    for (const Case& c : cases) {
        model::SectionDef d;
        d.footnote_shape.attr = d.endnote_shape.attr = c.attr;
        d.footnote_shape.number_format = d.endnote_shape.number_format = c.format;
        d.footnote_shape.placement = d.endnote_shape.placement = c.placement;
        d.footnote_shape.numbering = d.endnote_shape.numbering = c.numbering;
        const Written w = write_ctrl(Control::make<ControlKind::SectionDef>(d));
        size_t shapes = 0;
        for (size_t i = 0; i < w.list.size(); ++i)
            if (w.list.rec(i).tag == body::tags::FOOTNOTE_SHAPE) {
                ++shapes;
                EXPECT_EQ(u32_at(w.list.payload(i), 0), c.word) << fmt::format("{:#x}", c.attr);
            }
        EXPECT_EQ(shapes, 2u);
    }
}

TEST(ControlRecords, EquationBaselines) {
    struct Case {
        int16_t baseline;
        uint32_t height;
        int16_t written;
    };
    for (const Case c : {Case{850, 1000, 85}, Case{2000, 3000, 67}, Case{101, 50, 100}, Case{150, 0, 100},
                         Case{100, 1000, 100}, Case{-5, 1000, 0}}) {
        model::Equation e;
        e.baseline = c.baseline;
        e.common.height = c.height;
        const Written w = write_ctrl(Control::make<ControlKind::Equation>(e));
        const auto at = w.find(body::tags::EQEDIT);
        ASSERT_TRUE(at);
        const auto p = w.list.payload(*at);
        // attribute, empty script, font size, colour: the baseline follows.
        EXPECT_EQ(int16_t(p[14] | p[15] << 8), c.written) << c.baseline << "/" << c.height;
    }
}

TEST(ControlRecords, KeptRecordsBeyondTheLevelFieldAreRefused) {
    // Level 1 plus the kept record's 1022 fits the 10-bit level; 1023 would wrap.
    for (uint16_t depth : {1022, 1023}) {
        SCOPED_TRACE(depth);
        model::UnknownControl u = model::UnknownControl::of(model::make_ctrl_id("xyzw"));
        u.child_records.push_back({0x48, depth, model::Bytes{1}});
        const Written w = write_ctrl(Control::make<ControlKind::Unknown>(u), 1);
        if (depth == 1022) {
            ASSERT_FALSE(w.error);
            ASSERT_EQ(w.list.size(), 2u);
            EXPECT_EQ(w.list.rec(1).level, 1023);
            continue;
        }
        ASSERT_TRUE(w.error);
        EXPECT_EQ(w.error->kind, SerializeError::Kind::UnsupportedInput);
        EXPECT_NE(w.error->detail.find("10-bit record level"), std::string::npos) << w.error->detail;
    }
}

TEST(ControlRecords, FieldCommandOverItsLengthIsRefused) {
    model::Field f;
    f.ctrl_id = model::ctrl_id::kFieldClickHere;
    f.command.assign(70000, 'x');
    const Written w = write_ctrl(Control::make<ControlKind::Field>(f));
    ASSERT_TRUE(w.error);
    EXPECT_NE(w.error->detail.find("field command"), std::string::npos);
}

TEST(ControlRecords, HyperlinkIsReportedLost) {
    model::Hyperlink h;
    h.target = "https://example.org";
    const Written w = write_ctrl(Control::make<ControlKind::Hyperlink>(h));
    EXPECT_EQ(w.list.size(), 0u);
    ASSERT_EQ(w.losses.size(), 1u);
    EXPECT_EQ(w.losses[0].kind, "hyperlink");
}

// ---- objects ---------------------------------------------------------------------------

TEST(ObjectRecords, AttributeWordFollowsTheFields) {
    model::CommonObjAttr a;
    a.attr = 0x04000000 | (2u << 21);  // a bit no field holds, wrap behind text
    a.text_wrap = model::TextWrap::BehindText;
    a.width_rel_to = model::SizeRelTo::Paper;
    a.height_rel_to = model::SizeRelTo::Paper;
    EXPECT_EQ(body::compose_obj_attr(a), a.attr);
    a.text_wrap = model::TextWrap::TopAndBottom;
    a.treat_as_char = true;
    a.horz_align = model::HorzAlign::Right;
    EXPECT_EQ(body::compose_obj_attr(a), 0x04000000u | (1u << 21) | 1u | (2u << 10));
}

TEST(ObjectRecords, GroupMembersNestOneLevelPerGroup) {
    model::RectangleShape rect;
    model::GroupShape inner;
    inner.children.push_back(model::ShapeObject{rect});
    model::GroupShape outer;
    outer.children.push_back(model::ShapeObject{inner});
    outer.children.push_back(model::ShapeObject{rect});
    const Written w = write_ctrl(Control::make<ControlKind::Shape>(model::ShapeObject{outer}), 1);
    std::vector<std::pair<uint16_t, uint16_t>> got;
    for (size_t i = 0; i < w.list.size(); ++i) got.emplace_back(w.list.rec(i).tag, w.list.rec(i).level);
    const std::vector<std::pair<uint16_t, uint16_t>> expected{
        {71, 1}, {76, 2}, {76, 3}, {76, 4}, {79, 5}, {76, 3}, {79, 4}};
    EXPECT_EQ(got, expected);
    // A top-level component built in memory carries its id twice, a member once.
    EXPECT_EQ(u32_at(w.list.payload(1), 0), model::make_ctrl_id("$con"));
    EXPECT_EQ(u32_at(w.list.payload(1), 4), model::make_ctrl_id("$con"));
    EXPECT_EQ(u32_at(w.list.payload(3), 0), model::make_ctrl_id("$rec"));
    EXPECT_NE(u32_at(w.list.payload(3), 4), model::make_ctrl_id("$rec"));
}

// A text box's list header ends in its link ids, in a tail read with the
// box or in the one written for a box built in memory.
TEST(ObjectRecords, TextBoxLinkIdsLeadTheListHeaderTail) {
    for (const size_t tail : {size_t{0}, size_t{9}}) {
        model::RectangleShape rect;
        rect.drawing.text_box.emplace();
        rect.drawing.text_box->paragraphs.push_back(text_paragraph("x"));
        rect.drawing.text_box->link_id = 31;
        rect.drawing.text_box->next_link_id = 32;
        rect.drawing.text_box->raw.assign(tail, 0xEE);
        const Written w = write_ctrl(Control::make<ControlKind::Shape>(model::ShapeObject{rect}));
        const auto at = w.find(body::tags::LIST_HEADER);
        ASSERT_TRUE(at);
        const auto payload = w.list.payload(*at);
        ASSERT_EQ(payload.size(), 20 + (tail ? tail : 13)) << tail;
        EXPECT_EQ(u32_at(payload, 20), 31u);
        EXPECT_EQ(u32_at(payload, 24), 32u);
        EXPECT_EQ(payload[28], tail ? 0xEE : 0);
    }
    // A box read without a tail (as from HWPX, whose boxes keep their links
    // in attributes) gets the full one, linked or not.
    struct Case {
        uint32_t link, next;
        size_t size;
    };
    for (const Case c : {Case{31, 32, 33}, Case{32, 0, 33}, Case{0, 0, 33}}) {
        model::RectangleShape rect;
        rect.drawing.component.ctrl_id = model::make_ctrl_id("$rec");
        rect.drawing.text_box.emplace();
        rect.drawing.text_box->paragraphs.push_back(text_paragraph("x"));
        rect.drawing.text_box->link_id = c.link;
        rect.drawing.text_box->next_link_id = c.next;
        const Written w = write_ctrl(Control::make<ControlKind::Shape>(model::ShapeObject{rect}));
        const auto at = w.find(body::tags::LIST_HEADER);
        ASSERT_TRUE(at);
        const auto payload = w.list.payload(*at);
        ASSERT_EQ(payload.size(), c.size) << c.link;
        if (c.size < 28) continue;
        EXPECT_EQ(u32_at(payload, 20), c.link);
        EXPECT_EQ(u32_at(payload, 24), c.next);
    }
}

TEST(ObjectRecords, PictureHeldAsDrawingObjectIsWrittenAsPicture) {
    model::Picture pic;
    pic.bin_data_id = 3;
    const Written w = write_ctrl(Control::make<ControlKind::Shape>(model::ShapeObject{model::Box<model::Picture>(pic)}));
    ASSERT_TRUE(w.find(body::tags::SC_PICTURE));
}

// ---- master pages ----------------------------------------------------------------------

TEST(MasterPages, TextAreaOfNewPages) {
    model::Section s = a4_section();
    model::MasterPage page;
    Buffer h = body::master_page_list_header(page, s.section_def);
    ASSERT_EQ(h.size(), 34u);
    EXPECT_EQ(u32_at(h, 8), 42520u);
    EXPECT_EQ(u32_at(h, 12), 65764u);
    s.section_def.page_def.landscape = true;
    h = body::master_page_list_header(page, s.section_def);
    EXPECT_EQ(u32_at(h, 8), 67180u);
    EXPECT_EQ(u32_at(h, 12), 41104u);
    // Margins beyond the paper give 0, never a wrapped value.
    s.section_def.page_def.margin_left = 90000;
    EXPECT_EQ(u32_at(body::master_page_list_header(page, s.section_def), 12), 41104u);
    EXPECT_EQ(u32_at(body::master_page_list_header(page, s.section_def), 8), 0u);
    // Page kind codes.
    page.is_ext = true;
    EXPECT_EQ(u32_at(body::master_page_list_header(page, s.section_def), 18), 3u);
    page.is_optional_page = true;
    page.page_number = 5;
    EXPECT_EQ(u32_at(body::master_page_list_header(page, s.section_def), 18), 8u);
}

// ---- whole sections: written, read back, compared ---------------------------------------

Buffer write_section(const model::Section& s, LossReport* losses = nullptr) {
    LossReport own;
    auto b = serialize_section(s, true, 0x05010100, 0, losses ? *losses : own);
    EXPECT_TRUE(b.has_value()) << (b ? "" : b.error().detail);
    return b ? *b : Buffer{};
}

model::HwpParagraph memo_paragraph(std::string text) {
    model::HwpParagraph p = text_paragraph(std::move(text));
    p.char_shapes = {{0, 0}};
    return p;
}

model::Section section_with_memos() {
    model::Section s = a4_section();
    model::HwpParagraph p = text_paragraph("one two");
    for (uint32_t n : {1u, 2u}) {
        model::Field f;
        f.ctrl_id = model::ctrl_id::kFieldMemo;
        f.field_type = model::FieldType::Memo;
        f.memo_index = n;
        f.memo_paragraphs = {memo_paragraph(n == 1 ? "first memo" : "second memo")};
        p.controls.push_back(Control::make<ControlKind::Field>(f));
    }
    p.field_ranges = {model::FieldRange{0, 3, 0}, model::FieldRange{4, 7, 1}};
    s.paragraphs.push_back(p);
    return s;
}

std::vector<std::string> memo_texts(const model::Section& s) {
    std::vector<std::string> out;
    model::for_each_paragraph_deep(s.paragraphs, [&](const model::HwpParagraph& p) {
        for (const auto& c : p.controls)
            if (const auto* f = c.field())
                for (const auto& m : f->memo_paragraphs) out.push_back(m.text);
    });
    return out;
}

TEST(SectionRecords, MemosRoundTripAndAnEditTouchesOnlyItsBlock) {
    const model::Section built = section_with_memos();
    const Buffer first = write_section(built);
    auto read = parser::parse_section(first);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(memo_texts(*read), (std::vector<std::string>{"first memo", "second memo"}));
    ASSERT_FALSE(read->tail_records.empty());

    // Written again unedited: the same bytes.
    model::Section again = *read;
    again.raw_stream.reset();
    EXPECT_EQ(write_section(again), first);

    // One memo edited: its block is rebuilt, the other stays byte for byte.
    auto* f = again.paragraphs[0].controls[3].field();  // after the section and column definitions
    ASSERT_NE(f, nullptr);
    f->memo_paragraphs[0].text = "second memo, edited";
    const Buffer edited = write_section(again);
    auto back = parser::parse_section(edited);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(memo_texts(*back), (std::vector<std::string>{"first memo", "second memo, edited"}));
    const auto memo_block = [](const model::Section& s, uint32_t n) {
        const auto& t = s.tail_records;
        for (size_t i = 0; i < t.size(); ++i)
            if (t[i].tag_id == 93 && u32_at(t[i].data.span(), 0) == n) {
                size_t j = i + 1;
                while (j < t.size() && t[j].tag_id != 93) ++j;
                return encode_records(std::span(t).subspan(i, j - i));
            }
        return Buffer{};
    };
    EXPECT_EQ(memo_block(*back, 1), memo_block(*read, 1));
    EXPECT_NE(memo_block(*back, 2), memo_block(*read, 2));
}

TEST(SectionRecords, MasterPageEditRegeneratesOnlyThatPage) {
    model::Section s = a4_section();
    s.paragraphs.push_back(text_paragraph("body"));
    for (auto kind : {model::HeaderFooterApply::Both, model::HeaderFooterApply::Even}) {
        model::MasterPage m;
        m.apply = kind;
        m.paragraphs = {memo_paragraph(kind == model::HeaderFooterApply::Both ? "both" : "even")};
        s.section_def.master_pages.push_back(m);
    }
    const Buffer first = write_section(s);
    auto read = parser::parse_section(first);
    ASSERT_TRUE(read.has_value());
    ASSERT_EQ(read->section_def.master_pages.size(), 2u);
    EXPECT_EQ(read->section_def.master_pages[1].paragraphs[0].text, "even");

    model::Section again = *read;
    EXPECT_EQ(write_section(again), first);
    again.section_def.master_pages[1].paragraphs[0].text = "even, edited";
    auto back = parser::parse_section(write_section(again));
    ASSERT_TRUE(back.has_value());
    ASSERT_EQ(back->section_def.master_pages.size(), 2u);
    EXPECT_EQ(back->section_def.master_pages[0].paragraphs[0].text, "both");
    EXPECT_EQ(back->section_def.master_pages[1].paragraphs[0].text, "even, edited");
    // The untouched page keeps its kept block.
    EXPECT_EQ(back->section_def.master_pages[0].raw_list_header, read->section_def.master_pages[0].raw_list_header);

    // A second page of a kind already written is reported, not silently dropped.
    model::MasterPage extra;
    extra.paragraphs = {memo_paragraph("again")};
    again.section_def.master_pages.push_back(extra);
    LossReport losses;
    write_section(again, &losses);
    ASSERT_EQ(losses.size(), 1u);
    EXPECT_EQ(losses[0].kind, "master page");
}

// Two linked text boxes read without a list-header tail (the form an HWPX
// reader gives) read back linked: the text of the chain still flows on.
// A table whose cells lie past its declared rows and columns (as a damaged
// file gives) is saved with the counts its cells take and reads back whole.
TEST(SectionRecords, TableCellsPastTheCountsReadBack) {
    model::HwpTable t;
    t.rows = 1;
    t.cols = 1;
    t.row_sizes = {2};
    for (const auto& [r, c] : {std::pair<uint16_t, uint16_t>{0, 0}, {0, 2}, {3, 1}}) {
        model::HwpCell cell;
        cell.row = r;
        cell.col = c;
        cell.col_span = cell.row_span = 1;
        cell.width = 1000;
        cell.paragraphs.push_back(text_paragraph("cell " + std::to_string(r) + std::to_string(c)));
        t.cells.push_back(cell);
    }
    model::fit_table_to_cells(t);
    model::rebuild_cell_grid(t);
    model::Section s = a4_section();
    model::HwpParagraph p = text_paragraph("");
    p.controls.push_back(Control::make<ControlKind::Table>(t));
    s.paragraphs.push_back(p);
    auto read = parser::parse_section(write_section(s));
    ASSERT_TRUE(read.has_value());
    ASSERT_FALSE(read->paragraphs[0].controls.empty());
    const model::HwpTable* back = read->paragraphs[0].controls.vec().back().table();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->rows, 4);
    EXPECT_EQ(back->cols, 3);
    EXPECT_EQ(back->row_sizes, (std::vector<uint16_t>{2, 0, 0, 1}));
    ASSERT_TRUE(back->cell_at(0, 2));
    ASSERT_TRUE(back->cell_at(3, 1));
    EXPECT_EQ(back->cell_at(3, 1)->paragraphs.at(0).text, "cell 31");
}

// A header's or footer's vertical alignment rides in bits 5-6 of its list
// attribute word: written from the field, read back the same, and the
// word's other stored bits kept. A stored 3 reads as top and stays.
TEST(SectionRecords, HeaderAndFooterVerticalAlignmentComesBack) {
    struct Case {
        model::VertAlign align;
        std::optional<uint32_t> stored_attr;  // list attribute word of a kept list header
        uint32_t want_attr;
    };
    const Case cases[] = {
        {model::VertAlign::Top, std::nullopt, 0x00},          {model::VertAlign::Center, std::nullopt, 0x20},
        {model::VertAlign::Bottom, std::nullopt, 0x40},       {model::VertAlign::Bottom, 0x00000001, 0x41},
        {model::VertAlign::Top, 0x00000041, 0x01},            {model::VertAlign::Center, 0x00010040, 0x00010020},
        {model::VertAlign::Top, 0x00000060, 0x60},
    };
    for (const bool footer : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << footer << " " << int(c.align) << " " << c.stored_attr.value_or(0));
            model::HeaderFooter hf;
            hf.vertical_align = c.align;
            hf.text_width = 42520;
            hf.text_height = 4252;
            hf.paragraphs.push_back(text_paragraph("f"));
            if (c.stored_attr) {
                hf.raw_list_header.assign(34, 0);
                for (int i = 0; i < 4; ++i) hf.raw_list_header[4 + i] = uint8_t(*c.stored_attr >> (8 * i));
            }
            model::Section s = a4_section();
            model::HwpParagraph p = text_paragraph("x");
            p.controls.push_back(footer ? Control::make<ControlKind::Footer>(hf) : Control::make<ControlKind::Header>(hf));
            s.paragraphs.push_back(p);
            auto read = parser::parse_section(write_section(s));
            ASSERT_TRUE(read.has_value());
            const model::HeaderFooter* back = nullptr;
            for (const auto& rp : read->paragraphs)
                for (const auto& rc : rp.controls)
                    if (rc.kind() == (footer ? ControlKind::Footer : ControlKind::Header)) back = rc.header_footer();
            ASSERT_NE(back, nullptr);
            EXPECT_EQ(back->vertical_align, c.align);
            ASSERT_GE(back->raw_list_header.size(), 8u);
            EXPECT_EQ(u32_at(back->raw_list_header, 4), c.want_attr);
        }
}

TEST(SectionRecords, LinkedTextBoxesReadBackLinked) {
    model::Section s = a4_section();
    model::HwpParagraph p = text_paragraph("x");
    for (const auto& [link, next] : {std::pair<uint32_t, uint32_t>{31, 32}, {32, 0}}) {
        model::RectangleShape rect;
        rect.drawing.component.ctrl_id = model::make_ctrl_id("$rec");
        rect.drawing.text_box.emplace();
        rect.drawing.text_box->paragraphs.push_back(text_paragraph("y"));
        rect.drawing.text_box->link_id = link;
        rect.drawing.text_box->next_link_id = next;
        p.controls.push_back(Control::make<ControlKind::Shape>(model::ShapeObject{rect}));
    }
    s.paragraphs.push_back(p);
    auto read = parser::parse_section(write_section(s));
    ASSERT_TRUE(read.has_value());
    std::vector<std::pair<uint32_t, uint32_t>> links;
    for (const auto& c : read->paragraphs[0].controls)
        if (const auto* shape = c.shape())
            if (const auto* d = shape->drawing(); d && d->text_box)
                links.emplace_back(d->text_box->link_id, d->text_box->next_link_id);
    EXPECT_EQ(links, (std::vector<std::pair<uint32_t, uint32_t>>{{31, 32}, {32, 0}}));
}

TEST(SectionRecords, KeptControlsComeBackWithTheirRecordsAndEntryCode) {
    model::Section s = a4_section();
    model::HwpParagraph p = text_paragraph("x");
    model::UnknownControl u = model::UnknownControl::of(model::make_ctrl_id("idxm"));
    u.raw_ctrl_header = {3, 0, 0x41, 0, 0x42, 0, 0x43, 0};
    u.child_records.push_back({77, 1, model::Bytes{9, 9}});
    u.text_code = 22;
    p.controls.push_back(Control::make<ControlKind::Unknown>(u));
    p.controls.push_back(Control::make<ControlKind::PageHide>(model::PageHide{.hide_header = true}));
    s.paragraphs.push_back(p);
    auto read = parser::parse_section(write_section(s));
    ASSERT_TRUE(read.has_value());
    const auto& c = read->paragraphs[0].controls;
    ASSERT_EQ(c.size(), 4u);
    const auto* back = c[2].unknown();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->raw_ctrl_header, u.raw_ctrl_header);
    ASSERT_EQ(back->child_records.size(), 1u);
    EXPECT_EQ(back->child_records[0].level, 1);
    EXPECT_EQ(back->text_code, 22);
    ASSERT_NE(c[3].page_hide(), nullptr);
}

TEST(SectionRecords, KeptControlRecordsSurviveRegenerateByteEqual) {
    // An unmodelled control with a payload, a child and a grandchild record,
    // followed by a modelled control, written, read and written again.
    model::Section s = a4_section();
    model::HwpParagraph p = text_paragraph("ab");
    model::UnknownControl u = model::UnknownControl::of(model::make_ctrl_id("idxm"));
    u.raw_ctrl_header = {2, 0, 0x4B, 0xD0, 0x78, 0xC7, 0, 0};
    u.child_records.push_back({0x48, 1, model::Bytes{1, 0, 0, 0, 0x20, 0}});
    u.child_records.push_back({0x49, 2, model::Bytes{7}});
    p.controls.push_back(Control::make<ControlKind::Unknown>(u));
    p.controls.push_back(Control::make<ControlKind::PageHide>(model::PageHide{.hide_footer = true}));
    s.paragraphs.push_back(p);
    const Buffer first = write_section(s);
    auto read = parser::parse_section(first);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(write_section(*read), first);

    // The control's records sit under its CTRL_HEADER at their levels.
    auto records = parser::read_records(std::span<const uint8_t>(first));
    ASSERT_TRUE(records.has_value());
    const auto& r = *records;
    auto at = std::find_if(r.begin(), r.end(), [](const parser::HwpRecord& x) {
        return x.tag_id == parser::tags::CTRL_HEADER && x.data.size() >= 4 &&
               u32_at(x.data, 0) == model::make_ctrl_id("idxm");
    });
    ASSERT_NE(at, r.end());
    ASSERT_GE(r.end() - at, 3);
    EXPECT_EQ(bytes_of(std::span<const uint8_t>(at->data).subspan(4)), bytes_of(u.raw_ctrl_header));
    EXPECT_EQ(at[1].tag_id, 0x48);
    EXPECT_EQ(at[1].level, at->level + 1);
    EXPECT_EQ(bytes_of(at[1].data), (Bytes{1, 0, 0, 0, 0x20, 0}));
    EXPECT_EQ(at[2].tag_id, 0x49);
    EXPECT_EQ(at[2].level, at->level + 2);
}

TEST(SectionRecords, OleObjectFieldsComeBackWithOrWithoutKeptBytes) {
    // Bytes kept from an HWP 5 file: aspect "icon" (4), extent, id, outline.
    const Bytes kept = {4, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0xAA, 0xBB, 0xCC, 0xDD, 5, 0, 0, 0, 6, 0, 0, 0};
    struct Case {
        const char* name;
        Bytes raw;
        uint8_t aspect;
        int32_t extent_x, extent_y;
        uint32_t bin_data_id;
        Bytes tail;  // the record after the BinData id
    };
    const std::vector<Case> cases = {
        {"from another reader (no kept bytes)", {}, 2, 14176, 14176, 1, {0x11, 0, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0}},
        {"kept bytes, unchanged", kept, 1, 1, 2, 3, Bytes(kept.begin() + 14, kept.end())},
        {"kept bytes, moved to another entry and resized", kept, 3, 900, 800, 9, Bytes(kept.begin() + 14, kept.end())},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        model::OleShape o;
        o.raw = c.raw;
        o.object_kind = c.aspect;
        o.extent_x = c.extent_x;
        o.extent_y = c.extent_y;
        o.bin_data_id = c.bin_data_id;
        o.drawing.line.color = 0x11;
        o.drawing.line.width = 7;
        model::Section s = a4_section();
        model::HwpParagraph p = text_paragraph("");
        p.controls.push_back(Control::make<ControlKind::Shape>(model::ShapeObject{model::Box<model::OleShape>(o)}));
        s.paragraphs.push_back(p);
        const Buffer first = write_section(s);
        auto read = parser::parse_section(first);
        ASSERT_TRUE(read.has_value());
        const auto& controls = read->paragraphs[0].controls;
        ASSERT_EQ(controls.size(), 3u);
        const auto* back = controls[2].shape() ? controls[2].shape()->get_if<model::OleShape>() : nullptr;
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->object_kind, c.aspect);
        EXPECT_EQ(back->extent_x, c.extent_x);
        EXPECT_EQ(back->extent_y, c.extent_y);
        EXPECT_EQ(back->bin_data_id, c.bin_data_id);
        ASSERT_EQ(back->raw.size(), 26u);
        EXPECT_EQ(Bytes(back->raw.begin() + 14, back->raw.end()), c.tail);
        EXPECT_EQ(write_section(*read), first);
    }
    // An id its 16-bit field cannot hold fails the save instead of naming another entry.
    model::OleShape far;
    far.bin_data_id = 60000 + 10000;
    model::Section s = a4_section();
    model::HwpParagraph p = text_paragraph("");
    p.controls.push_back(Control::make<ControlKind::Shape>(model::ShapeObject{model::Box<model::OleShape>(far)}));
    s.paragraphs.push_back(p);
    LossReport losses;
    const auto refused = serialize_section(s, true, 0x05010100, 0, losses);
    ASSERT_FALSE(refused.has_value());
    EXPECT_NE(refused.error().detail.find("BinData id 70000"), std::string::npos) << refused.error().detail;
}

// The line, fill, shadow and instance id of an OLE object or chart (an HWPX
// source gives them) are written in its component and read back, at the top
// level and inside a group; one holding none keeps the component the
// authoring program writes, its element part alone.
TEST(SectionRecords, EmbeddedObjectDrawingValuesComeBack) {
    struct Values {
        const char* name;
        std::function<void(model::DrawingObjAttr&)> set;
    };
    const std::vector<Values> values = {
        {"nothing", [](model::DrawingObjAttr&) {}},
        {"line", [](model::DrawingObjAttr& d) { d.line = {0x00FF0000u, 50, 0x41u, 1}; }},
        {"outline style only", [](model::DrawingObjAttr& d) { d.line.outline_style = 2; }},
        {"solid fill",
         [](model::DrawingObjAttr& d) {
             d.fill.fill_type = model::FillType::Solid;
             d.fill.solid = model::SolidFill{0x00C0FFEEu, 0x00102030u, 1};
             d.fill.alpha = 40;
         }},
        {"shadow", [](model::DrawingObjAttr& d) { d.shadow = {4, 0x00808080u, 100, -200, 30}; }},
        {"instance id of its own", [](model::DrawingObjAttr& d) { d.instance_id = 0x1234; }},
    };
    auto embedded = [](bool chart, const Values& v) {
        model::DrawingObjAttr d;
        d.component.ctrl_id = model::make_ctrl_id(chart ? "$cht" : "$ole");
        d.component.cur_width = d.component.org_width = 1000;
        d.component.cur_height = d.component.org_height = 800;
        v.set(d);
        if (chart) {
            model::ChartShape c;
            c.common.instance_id = 77;
            c.drawing = d;
            c.raw_chart_data = {1, 2, 3};
            return model::ShapeObject{model::Box<model::ChartShape>(std::move(c))};
        }
        model::OleShape o;
        o.common.instance_id = 77;
        o.drawing = d;
        o.extent_x = 1000;
        o.extent_y = 800;
        o.bin_data_id = 1;
        return model::ShapeObject{model::Box<model::OleShape>(std::move(o))};
    };
    auto same = [](const model::DrawingObjAttr& a, const model::DrawingObjAttr& b) {
        EXPECT_EQ(a.line.color, b.line.color);
        EXPECT_EQ(a.line.width, b.line.width);
        EXPECT_EQ(a.line.attr, b.line.attr);
        EXPECT_EQ(a.line.outline_style, b.line.outline_style);
        EXPECT_EQ(a.fill.fill_type, b.fill.fill_type);
        ASSERT_EQ(a.fill.solid.has_value(), b.fill.solid.has_value());
        if (a.fill.solid) {
            EXPECT_EQ(a.fill.solid->background_color, b.fill.solid->background_color);
            EXPECT_EQ(a.fill.solid->pattern_color, b.fill.solid->pattern_color);
            EXPECT_EQ(a.fill.solid->pattern_type, b.fill.solid->pattern_type);
            EXPECT_EQ(a.fill.alpha, b.fill.alpha);
        }
        EXPECT_EQ(a.shadow.kind, b.shadow.kind);
        EXPECT_EQ(a.shadow.color, b.shadow.color);
        EXPECT_EQ(a.shadow.offset_x, b.shadow.offset_x);
        EXPECT_EQ(a.shadow.offset_y, b.shadow.offset_y);
        EXPECT_EQ(a.shadow.alpha, b.shadow.alpha);
        EXPECT_EQ(a.instance_id, b.instance_id);
    };
    for (const bool chart : {false, true})
        for (const bool member : {false, true})
            for (const auto& v : values) {
                SCOPED_TRACE(fmt::format("{} {} with {}", member ? "grouped" : "top-level", chart ? "chart" : "OLE object",
                                         v.name));
                model::ShapeObject object = embedded(chart, v);
                const model::DrawingObjAttr wanted = *object.drawing();
                model::Section s = a4_section();
                model::HwpParagraph p = text_paragraph("");
                if (member) {
                    model::GroupShape g;
                    g.component.cur_width = g.component.org_width = 2000;
                    g.component.cur_height = g.component.org_height = 2000;
                    g.children.push_back(std::move(object));
                    g.children.push_back(model::ShapeObject{model::RectangleShape{}});
                    p.controls.push_back(Control::make<ControlKind::Shape>(model::ShapeObject{std::move(g)}));
                } else {
                    p.controls.push_back(Control::make<ControlKind::Shape>(std::move(object)));
                }
                s.paragraphs.push_back(p);
                const Buffer first = write_section(s);
                auto read = parser::parse_section(first);
                ASSERT_TRUE(read.has_value());
                const auto& controls = read->paragraphs[0].controls;
                ASSERT_EQ(controls.size(), 3u);
                const model::ShapeObject* back = controls[2].shape();
                ASSERT_NE(back, nullptr);
                if (member) {
                    const auto* g = back->get_if<model::GroupShape>();
                    ASSERT_NE(g, nullptr);
                    ASSERT_EQ(g->children.size(), 2u);
                    back = &g->children[0];
                }
                ASSERT_EQ(back->kind(), chart ? model::ShapeKind::Chart : model::ShapeKind::Ole);
                same(*back->drawing(), wanted);
                EXPECT_EQ(write_section(*read), first);

                // Nothing to say: the component ends with its matrices.
                auto records = parser::read_records(std::span<const uint8_t>(first));
                ASSERT_TRUE(records.has_value());
                const size_t kind_at = size_t(std::find_if(records->begin(), records->end(), [](const parser::HwpRecord& r) {
                                                  return r.tag_id == parser::tags::SHAPE_COMPONENT_OLE ||
                                                         r.tag_id == parser::tags::CHART_DATA;
                                              }) - records->begin());
                ASSERT_LT(kind_at, records->size());
                size_t sc = kind_at;
                while (sc > 0 && (*records)[sc].tag_id != parser::tags::SHAPE_COMPONENT) --sc;
                // One ctrl id (the stored one, not doubled), the fields, one matrix pair.
                const size_t element = 4 + 42 + 2 + 48 + 96;
                if (std::string_view(v.name) == "nothing") EXPECT_EQ((*records)[sc].data.size(), element);
                else EXPECT_GT((*records)[sc].data.size(), element);
            }
}

TEST(SectionRecords, FieldWithoutIdIsWrittenAsTheUnknownField) {
    // A field of a kind HWP 5 has no id for (read from HWPX) stays a field.
    model::Section s = a4_section();
    model::HwpParagraph p = text_paragraph("ab");
    model::Field f;
    f.command = "$RevisionSign;1;";
    p.controls.push_back(Control::make<ControlKind::Field>(f));
    p.controls.push_back(Control::make<ControlKind::PageHide>(model::PageHide{.hide_header = true}));
    p.field_ranges = {model::FieldRange{0, 1, 0}};
    s.paragraphs.push_back(p);
    auto read = parser::parse_section(write_section(s));
    ASSERT_TRUE(read.has_value());
    const auto& back = read->paragraphs[0];
    ASSERT_EQ(back.controls.size(), 4u);
    const auto* field = back.controls[2].field();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->ctrl_id, model::make_ctrl_id("%unk"));
    EXPECT_EQ(field->field_type, model::FieldType::Unknown);
    EXPECT_EQ(field->command, f.command);
    ASSERT_EQ(back.field_ranges.size(), 1u);
    EXPECT_EQ(back.field_ranges[0].start_char_idx, 0u);
    EXPECT_EQ(back.field_ranges[0].end_char_idx, 1u);
    EXPECT_NE(back.controls[3].page_hide(), nullptr);
}

TEST(SectionRecords, DutmalComesBackAndLaterControlsMeetTheirRecords) {
    model::Section s = a4_section();
    model::HwpParagraph p = text_paragraph("x");
    model::Dutmal d;
    d.main_text = "ABC";
    d.sub_text = "1234";
    d.position_bottom = true;
    d.size_ratio = 60;
    d.option = 4;
    d.style_id = 3;
    d.alignment = 3;
    p.controls.push_back(Control::make<ControlKind::Dutmal>(d));
    p.controls.push_back(Control::make<ControlKind::PageHide>(model::PageHide{.hide_header = true}));
    s.paragraphs.push_back(p);
    auto read = parser::parse_section(write_section(s));
    ASSERT_TRUE(read.has_value());
    const auto& c = read->paragraphs[0].controls;
    ASSERT_EQ(c.size(), 4u);  // section and column definitions come first
    const auto* dut = c[2].dutmal();
    ASSERT_NE(dut, nullptr);
    EXPECT_EQ(dut->main_text, "ABC");
    EXPECT_EQ(dut->sub_text, "1234");
    EXPECT_TRUE(dut->position_bottom);
    EXPECT_EQ(dut->size_ratio, 60u);
    EXPECT_EQ(dut->style_id, 3);
    EXPECT_EQ(dut->option, 4);
    EXPECT_EQ(dut->alignment, 3);
    ASSERT_NE(c[3].page_hide(), nullptr);
    EXPECT_TRUE(c[3].page_hide()->hide_header);
}

// A cell's name comes back, whether its list-header tail was kept or not;
// kept bytes before and after the name stay.
TEST(SectionRecords, CellNamesComeBack) {
    Bytes named_tail(15, 7);  // a kept tail holding the name "ab" and two bytes after it
    for (int b : {2, 0, int('a'), 0, int('b'), 0, 0xEE, 0xFF}) named_tail.push_back(static_cast<uint8_t>(b));
    struct Case {
        const char* name;
        Bytes tail;
        std::optional<std::string> cell_name;
        Bytes after;  // kept bytes expected after the name
    };
    const Case cases[] = {
        {"no tail, a name", {}, "셀 이름", {}},
        {"no tail, no name", {}, std::nullopt, {}},
        {"short kept tail, a name", Bytes(13, 1), "x", {}},
        {"kept name, renamed", named_tail, "longer name", {0xEE, 0xFF}},
        {"kept name, same", named_tail, "ab", {0xEE, 0xFF}},
        {"kept name, removed", named_tail, std::nullopt, {0xEE, 0xFF}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        model::HwpTable t;
        t.rows = 1;
        t.cols = 1;
        model::HwpCell cell;
        cell.col_span = cell.row_span = 1;
        cell.width = 1000;
        cell.paragraphs.push_back(text_paragraph("c"));
        if (c.cell_name) cell.name = *c.cell_name;
        if (!c.tail.empty()) cell.raw_list_header_tail = model::ByteSlice(model::Bytes(c.tail));
        t.cells.push_back(cell);
        model::Section s = a4_section();
        model::HwpParagraph p = text_paragraph("");
        p.controls.push_back(Control::make<ControlKind::Table>(t));
        s.paragraphs.push_back(p);
        const Buffer first = write_section(s);
        auto read = parser::parse_section(first);
        ASSERT_TRUE(read.has_value());
        const auto* back = read->paragraphs[0].controls.vec().back().table();
        ASSERT_NE(back, nullptr);
        ASSERT_EQ(back->cells.size(), 1u);
        const auto& got = back->cells[0];
        EXPECT_EQ(got.name ? std::optional<std::string>(*got.name) : std::nullopt, c.cell_name);
        const Bytes tail = bytes_of(got.raw_list_header_tail.span());
        ASSERT_GE(tail.size(), c.after.size());
        EXPECT_EQ(Bytes(tail.end() - static_cast<std::ptrdiff_t>(c.after.size()), tail.end()), c.after);
        EXPECT_EQ(write_section(*read), first);
    }
}

// Form objects made by another reader (no records of their own) come back
// with every field and property, one of each type, and a later control
// still meets its own records.
TEST(SectionRecords, FormObjectsWithoutRecordsComeBack) {
    struct Case {
        model::FormType type;
        const char* name;
        std::map<std::string, std::string> properties;
    };
    const Case cases[] = {
        {model::FormType::ComboBox,
         "ComboBox1",
         {{"listItem0", "a b:c"}, {"listItemDisplay0", "첫째"}, {"listItem1", "-7"}, {"ListBoxRows", "10"},
          {"PosTreatAsChar", "0"}, {"PosVertOffset", "-20"}, {"PosHorzRelTo", "PAGE"}}},
        {model::FormType::CheckBox, "체크 상자: 1", {{"TriState", "0"}, {"Empty", ""}}},
        {model::FormType::RadioButton, "", {{"RadioGroupName", "g 1"}}},
        {model::FormType::Edit, "E", {{"MultiLine", "1"}, {"Smile", "\U0001F600"}}},
        {model::FormType::PushButton, "B", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        model::FormObject f;
        f.form_type = c.type;
        f.name = c.name;
        f.caption = "OK?";
        f.text = "two words";
        f.width = 9921;
        f.height = 1984;
        f.fore_color = 0x00112233;
        f.back_color = 0x00F0F0F0;
        f.value = 1;
        f.enabled = false;
        f.properties.insert(c.properties.begin(), c.properties.end());
        model::Section s = a4_section();
        model::HwpParagraph p = text_paragraph("x");
        p.controls.push_back(Control::make<ControlKind::FormObject>(f));
        p.controls.push_back(Control::make<ControlKind::PageHide>(model::PageHide{.hide_header = true}));
        s.paragraphs.push_back(p);
        LossReport losses;
        const Buffer first = write_section(s, &losses);
        EXPECT_TRUE(losses.empty());
        auto read = parser::parse_section(first);
        ASSERT_TRUE(read.has_value());
        const auto& controls = read->paragraphs[0].controls;
        ASSERT_EQ(controls.size(), 4u);
        const auto* back = controls[2].form_object();
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->form_type, f.form_type);
        EXPECT_EQ(back->name, f.name);
        EXPECT_EQ(back->caption, f.caption);
        EXPECT_EQ(back->text, f.text);
        EXPECT_EQ(back->width, f.width);
        EXPECT_EQ(back->height, f.height);
        EXPECT_EQ(back->fore_color, f.fore_color);
        EXPECT_EQ(back->back_color, f.back_color);
        EXPECT_EQ(back->value, f.value);
        EXPECT_EQ(back->enabled, f.enabled);
        EXPECT_EQ(back->properties, f.properties);
        ASSERT_NE(controls[3].page_hide(), nullptr);
        EXPECT_TRUE(controls[3].page_hide()->hide_header);
        // Read back, the records are kept and written as they are.
        EXPECT_EQ(write_section(*read), first);
    }
}

TEST(SectionRecords, FormObjectPlacementAndUnwritableProperties) {
    model::FormObject f;
    f.name = "F";
    f.width = 500;
    f.properties = {{"PosTreatAsChar", "0"}, {"PosVertOffset", "-20"}, {"PosHorzRelTo", "PAGE"},
                    {"PosHorzAlign", "RIGHT"}, {"OutMarginTop", "30"}, {"a:b", "x"}, {"Name", "other"}};
    const Written w = write_ctrl(Control::make<ControlKind::FormObject>(f));
    ASSERT_EQ(w.list.size(), 2u);
    EXPECT_EQ(w.list.rec(1).tag, body::tags::FORM_OBJECT);
    EXPECT_EQ(w.list.rec(1).level, 2);
    const auto header = w.list.payload(0);
    ASSERT_GE(header.size(), 4u);
    const model::CommonObjAttr a = parser::parse_common_obj_attr(header.subspan(4));
    EXPECT_FALSE(a.treat_as_char);
    EXPECT_EQ(a.vertical_offset, -20);
    EXPECT_EQ(a.horz_rel_to, model::HorzRelTo::Page);
    EXPECT_EQ(a.horz_align, model::HorzAlign::Right);
    EXPECT_EQ(a.vert_rel_to, model::VertRelTo::Para);
    EXPECT_EQ(a.margins[2], 30);
    EXPECT_EQ(a.width, 500u);
    // A key with a colon and one the reader files as the name are lost, each reported.
    EXPECT_EQ(w.losses.size(), 2u);

    f.properties = {{"Long", std::string(70000, 'x')}};
    const Written big = write_ctrl(Control::make<ControlKind::FormObject>(f));
    ASSERT_TRUE(big.error.has_value());
    EXPECT_EQ(big.error->kind, SerializeError::Kind::UnsupportedInput);
    EXPECT_NE(big.error->detail.find("form object"), std::string::npos);
}

// Sections that once read back as something else: the second write of
// each must give the bytes of the first.
struct StableCase {
    const char* name;
    model::Section section;
};

std::vector<StableCase> stable_cases() {
    std::vector<StableCase> cases;
    {
        model::Section s = a4_section();
        model::HwpParagraph p = text_paragraph("abc");
        model::Field f;
        f.ctrl_id = model::ctrl_id::kFieldHyperlink;
        f.command = "x";
        p.controls.push_back(Control::make<ControlKind::Field>(f));
        p.field_end_markers = {model::FieldEndMarker{2, 0, 0, 0x0968686B}, model::FieldEndMarker{3, 0, 0, 0x00420041}};
        s.paragraphs.push_back(p);
        cases.push_back({"kept field ends after a field begun without its end", s});
    }
    {
        // Two kept ends at one place after a field begun without its end:
        // the first closes the field, the second (another id) stays kept.
        model::Section s = a4_section();
        model::HwpParagraph p = text_paragraph("abc");
        model::Field f;
        f.ctrl_id = model::ctrl_id::kFieldClickHere;
        p.controls.push_back(Control::make<ControlKind::Field>(f));
        p.field_end_markers = {model::FieldEndMarker{1, 0, 0, 0x09636C6B}, model::FieldEndMarker{1, 0, 0, 0x327B5E42}};
        p.char_offsets = {8, 25, 26};  // the field begins before the text, both ends before "b"
        p.char_count = 28;
        s.paragraphs.push_back(p);
        cases.push_back({"two kept ends at one place after an open field", s});
    }
    {
        // A kept control written with the entry code of a field begin, a
        // range naming it and a kept end after the range: the reader takes
        // the entry for a field, so its range is written and the kept end
        // stays a kept end.
        model::Section s = a4_section();
        model::HwpParagraph p = text_paragraph("abc");
        model::UnknownControl u = model::UnknownControl::of(model::make_ctrl_id("xyzw"));
        u.text_code = 3;
        p.controls.push_back(Control::make<ControlKind::Unknown>(u));
        p.field_ranges = {model::FieldRange{0, 1, 0}};
        p.field_end_markers = {model::FieldEndMarker{2, 0, 0, 0x09636C6B}};
        p.char_offsets = {8, 17, 26};  // the begin before "a", each end before the next character
        p.char_count = 28;
        s.paragraphs.push_back(p);
        cases.push_back({"range naming a kept control with a field-begin code", s});
    }
    {
        // Two fields whose ranges cross: the reader closes the field begun
        // last with the first end it meets.
        model::Section s = a4_section();
        model::HwpParagraph p = text_paragraph("abcd");
        model::Field a;
        a.ctrl_id = model::ctrl_id::kFieldClickHere;
        model::Field b;
        b.ctrl_id = model::ctrl_id::kFieldHyperlink;
        p.controls.push_back(Control::make<ControlKind::Field>(a));
        p.controls.push_back(Control::make<ControlKind::Field>(b));
        p.field_ranges = {model::FieldRange{0, 2, 0}, model::FieldRange{1, 3, 1}};
        s.paragraphs.push_back(p);
        cases.push_back({"crossing field ranges", s});
    }
    {
        // A field begun after the text without its end, another control
        // after it, and a kept end at the end of the text: the end closes
        // the field, which reads back as a range ending there.
        model::Section s = a4_section();
        model::HwpParagraph p = text_paragraph("abc");
        model::Field f;
        f.ctrl_id = model::ctrl_id::kFieldClickHere;
        p.controls.push_back(Control::make<ControlKind::Field>(f));
        p.controls.push_back(Control::make<ControlKind::Unknown>(model::UnknownControl::of(model::make_ctrl_id("xyzw"))));
        p.field_end_markers = {model::FieldEndMarker{3, 0, 0, 0x09636C6B}};
        s.paragraphs.push_back(p);
        cases.push_back({"kept end at the text end after an open field and another control", s});
    }
    {
        // Records kept after the last paragraph that no list leads (what is
        // left when the block they followed is dropped).
        model::Section s = a4_section();
        s.paragraphs.push_back(text_paragraph("a"));
        s.tail_records.push_back({0, 0, model::ByteSlice(model::Bytes{})});
        s.tail_records.push_back({parser::tags::PARA_HEADER, 2, model::ByteSlice(model::Bytes(24, 0))});
        s.tail_records.push_back({parser::tags::CTRL_HEADER, 1, model::ByteSlice(model::Bytes{'x', 'y', 'z', 'w'})});
        cases.push_back({"kept records no list leads", s});
    }
    {
        // Kept records after the last paragraph and a master page block
        // among them, dropped for a regenerating save.
        model::Section s = a4_section();
        s.paragraphs.push_back(text_paragraph("a"));
        s.tail_records.push_back({0, 0, model::ByteSlice(model::Bytes{})});
        s.tail_records.push_back({parser::tags::LIST_HEADER, 0, model::ByteSlice(model::Bytes(34, 0))});
        s.tail_records.push_back({parser::tags::LIST_HEADER, 1, model::ByteSlice(model::Bytes(34, 0))});
        s.tail_records.push_back({parser::tags::PARA_HEADER, 4, model::ByteSlice(model::Bytes(24, 0))});
        drop_kept_blocks(s);
        cases.push_back({"kept records around a dropped block", s});
    }
    {
        // Groups left with no members, one read with another kind's id.
        model::GroupShape empty;
        empty.component.ctrl_id = model::make_ctrl_id("$ole");
        empty.component.id_doubled = true;
        model::GroupShape outer;
        outer.children.push_back(model::ShapeObject{model::PolygonShape{}});
        outer.children.push_back(model::ShapeObject{model::GroupShape{}});
        model::Section s = a4_section();
        model::HwpParagraph p = text_paragraph("");
        p.controls.push_back(Control::make<ControlKind::Shape>(model::ShapeObject{empty}));
        p.controls.push_back(Control::make<ControlKind::Shape>(model::ShapeObject{outer}));
        s.paragraphs.push_back(p);
        cases.push_back({"empty groups", s});
    }
    {
        // A drawing object whose caption holds another object: each keeps
        // its own component, and one read with another kind's id is
        // written with its own kind's.
        model::RectangleShape inner;
        inner.drawing.component.ctrl_id = model::make_ctrl_id("$pic");
        inner.drawing.component.cur_width = 700;
        model::HwpParagraph in_caption = text_paragraph("");
        in_caption.controls.push_back(Control::make<ControlKind::Shape>(model::ShapeObject{inner}));
        model::RectangleShape outer;
        outer.drawing.component.cur_width = 5000;
        outer.drawing.caption = model::Caption{};
        outer.drawing.caption->paragraphs.push_back(in_caption);
        model::Section s = a4_section();
        model::HwpParagraph p = text_paragraph("");
        p.controls.push_back(Control::make<ControlKind::Shape>(model::ShapeObject{outer}));
        s.paragraphs.push_back(p);
        cases.push_back({"object in the caption of an object", s});
    }
    {
        // Components read with a single id whose x offset holds the id they
        // are written with: read back, the offset must not pass for a
        // doubled id (it would shift every field after it).
        model::LineShape line;
        line.drawing.component.ctrl_id = model::make_ctrl_id("$rec");
        line.drawing.component.offset_x = static_cast<int32_t>(model::make_ctrl_id("$lin"));
        line.drawing.component.cur_width = 900;
        model::GroupShape group;
        group.children.push_back(model::ShapeObject{model::RectangleShape{}});
        group.children.back().get_if<model::RectangleShape>()->drawing.component.offset_x =
            static_cast<int32_t>(model::make_ctrl_id("$rec"));
        group.children.push_back(model::ShapeObject{model::LineShape{}});
        model::Section s = a4_section();
        model::HwpParagraph p = text_paragraph("");
        p.controls.push_back(Control::make<ControlKind::Shape>(model::ShapeObject{line}));
        p.controls.push_back(Control::make<ControlKind::Shape>(model::ShapeObject{group}));
        s.paragraphs.push_back(p);
        cases.push_back({"x offset equal to the component id", s});
    }
    {
        // Two section definitions on different paper, the section's master
        // page with sizes left to the paper: read back, the section takes
        // the last definition's, so the first must not have been given the
        // section's page too (its sizes would come back from the other paper).
        model::Section s = a4_section();
        model::HwpParagraph p = text_paragraph("");
        model::SectionDef other = s.section_def;
        other.page_def.landscape = true;
        p.controls.push_back(Control::make<ControlKind::SectionDef>(other));
        s.paragraphs.push_back(p);
        p.controls.front() = Control::make<ControlKind::SectionDef>(s.section_def);
        s.paragraphs.push_back(p);
        s.section_def.master_pages.push_back(model::MasterPage{});
        cases.push_back({"two section definitions and the section's master page", s});
    }
    {
        // An extended master page under a definition other than the section's
        // own: the pages written after the last paragraph are read back as
        // the section's, so it has no place, and its definition must not
        // count it either.
        model::Section s = a4_section();
        model::SectionDef other = s.section_def;
        model::MasterPage last_page;
        last_page.is_ext = true;
        other.master_pages.push_back(last_page);
        model::HwpParagraph p = text_paragraph("");
        p.controls.push_back(Control::make<ControlKind::SectionDef>(other));
        s.paragraphs.push_back(p);
        p.controls.front() = Control::make<ControlKind::SectionDef>(s.section_def);
        s.paragraphs.push_back(p);
        cases.push_back({"extended master page of another section definition", s});
    }
    return cases;
}

// Damaged section streams (found by fuzzing) read, written with every kept
// block dropped, read and written again: the two writes must be equal.
// kept-list-headers-two-levels: list headers of a section definition at two
// levels, the deeper ones first; two-field-ends-one-place: a field begun and
// two ends at one place; range-naming-a-kept-control: a range whose begin is
// a kept control's entry of code 3, then a kept end.
TEST(SectionRecords, DamagedStreamsWriteStably) {
    for (const char* name :
         {"kept-list-headers-two-levels.bin", "two-field-ends-one-place.bin", "range-naming-a-kept-control.bin"}) {
        SCOPED_TRACE(name);
        std::ifstream in(std::filesystem::path(DREL_SOURCE_DIR) / "tests" / "fixtures" / "sections" / name,
                         std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_FALSE(bytes.empty());
        model::Section section = parser::load_section(bytes, 0);
        drop_kept_blocks(section);
        const Buffer first = write_section(section);
        auto read = parser::parse_section(first);
        ASSERT_TRUE(read.has_value());
        drop_kept_blocks(*read);
        EXPECT_EQ(write_section(*read), first);
    }
}

TEST(SectionRecords, SecondWriteGivesTheFirstBytes) {
    for (const auto& c : stable_cases()) {
        SCOPED_TRACE(c.name);
        const Buffer first = write_section(c.section);
        auto read = parser::parse_section(first);
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(read->paragraphs.size(), c.section.paragraphs.size());
        EXPECT_EQ(write_section(*read), first);
    }
}

}  // namespace
}  // namespace drel::serializer

// Both writers put every control where the paragraph's control places have
// it, in paragraphs whose slots add up and in paragraphs whose slots do not
// (a slot no control takes, a control shown by a space, a control the text
// holds no slot for): each control once, at its place, nothing twice.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "model/model.h"
#include "parser/body_text.h"
#include "parser/hwpx/section.h"
#include "serializer/body_text.h"
#include "serializer/hwpx/context.h"
#include "serializer/hwpx/paragraph.h"

namespace drel::serializer {
namespace {

using model::Control;
using model::ControlKind;

model::HwpParagraph paragraph(std::string text, std::vector<uint32_t> offsets, uint32_t char_count) {
    model::HwpParagraph p;
    p.text = std::move(text);
    p.char_offsets = offsets;
    p.char_count = char_count;
    return p;
}

Control auto_number() {
    model::AutoNumber an;
    an.number = 2;
    an.number_type = model::NumberType::Table;
    return Control::make<ControlKind::AutoNumber>(an);
}

Control page_hide() { return Control::make<ControlKind::PageHide>(model::PageHide{.hide_header = true}); }

// A form object read from an entry of the code that shows a space.
Control form_shown_by_space() {
    model::FormObject f;
    f.form_type = model::FormType::CheckBox;
    f.name = "ok";
    f.width = 1000;
    f.height = 1000;
    f.text_code = 18;
    return Control::make<ControlKind::FormObject>(f);
}

Control kept_shown_by_space() {
    model::UnknownControl u = model::UnknownControl::of(model::make_ctrl_id("xyzw"));
    u.text_code = 18;
    return Control::make<ControlKind::Unknown>(u);
}

// A control, by kind, and where it stands.
struct Placed {
    ControlKind kind;
    size_t at;
    bool shown;
    friend bool operator==(const Placed&, const Placed&) = default;
    friend std::ostream& operator<<(std::ostream& os, const Placed& x) {
        return os << "(kind " << int(x.kind) << " at " << x.at << (x.shown ? " shown)" : ")");
    }
};

std::vector<Placed> placed(const model::HwpParagraph& p) {
    std::vector<Placed> out;
    const auto places = p.control_places();
    for (size_t k = 0; k < p.controls.size(); ++k)
        out.push_back({p.controls[k].kind(), places[k].char_index, places[k].shown});
    return out;
}

struct HwpxBack {
    model::HwpParagraph para;
    std::vector<WriteLoss> losses;
};

HwpxBack hwpx_read_back(const model::HwpParagraph& p) {
    hwpx::HwpxWriteContext ctx = hwpx::build_write_context(model::HwpDocument{});
    std::string xml = R"(<hs:sec xmlns:hs="urn:s" xmlns:hp="urn:p" xmlns:hc="urn:c">)";
    hwpx::write_paragraph_list_xml(xml, std::span(&p, 1), ctx);
    xml += "</hs:sec>";
    auto s = drel::hwpx::read_section_xml(xml);
    EXPECT_TRUE(s) << xml;
    if (!s || s->paragraphs.empty()) return {};
    return {std::move(s->paragraphs.front()), std::move(ctx.losses)};
}

// The paragraph written in an HWP 5 section after an empty first paragraph
// (which takes the section definitions) and read back.
model::HwpParagraph hwp5_read_back(const model::HwpParagraph& p) {
    model::Section s;
    s.section_def.page_def.width = 59528;
    s.section_def.page_def.height = 84188;
    s.paragraphs.push_back(model::HwpParagraph::new_empty());
    s.paragraphs.push_back(p);
    LossReport losses;
    auto bytes = serialize_section(s, true, 0x05010100, 0, losses);
    EXPECT_TRUE(bytes.has_value());
    if (!bytes) return {};
    auto read = parser::parse_section(*bytes);
    EXPECT_TRUE(read.has_value());
    if (!read || read->paragraphs.size() < 2) return {};
    return std::move(read->paragraphs[1]);
}

struct Case {
    const char* name;
    model::HwpParagraph para;
    // What the HWPX writer gives back: a shown control takes its space with
    // it, as it stands in its own slot there.
    std::string hwpx_text;
    std::vector<Placed> hwpx_placed;
    size_t hwpx_losses;  // controls named lost
};

std::vector<Case> cases() {
    std::vector<Case> out;
    {
        // A number shown by its space, then a slot no control takes (an entry
        // read from HWP 5 that stands for nothing) and the one a control takes.
        auto p = paragraph("A BCD", {0, 1, 9, 18, 27}, 29);
        p.controls.push_back(auto_number());
        p.controls.push_back(page_hide());
        out.push_back({"number shown by a space, a slot left empty", std::move(p), "A BCD",
                       {{ControlKind::AutoNumber, 1, true}, {ControlKind::PageHide, 3, false}}, 0});
    }
    {
        // Two numbers, each shown by its space, and a slot more than the
        // controls take, after the text.
        auto p = paragraph("1 2 ", {0, 1, 9, 10}, 27);
        p.controls.push_back(auto_number());
        p.controls.push_back(auto_number());
        out.push_back({"numbers shown by spaces, a slot left after the text", std::move(p), "1 2 ",
                       {{ControlKind::AutoNumber, 1, true}, {ControlKind::AutoNumber, 3, true}}, 0});
    }
    {
        auto p = paragraph("A B", {0, 1, 9}, 11);
        p.controls.push_back(form_shown_by_space());
        out.push_back({"form object shown by a space", std::move(p), "AB", {{ControlKind::FormObject, 1, false}}, 0});
    }
    {
        // The slots add up by count: the form object and the control after it
        // still stand at their own places.
        auto p = paragraph("A BCD", {0, 1, 9, 18, 27}, 29);
        p.controls.push_back(form_shown_by_space());
        p.controls.push_back(page_hide());
        out.push_back({"form object shown by a space, then a control", std::move(p), "ABCD",
                       {{ControlKind::FormObject, 1, false}, {ControlKind::PageHide, 2, false}}, 0});
    }
    {
        // A kept control has no HWPX form: it is named lost, and the space
        // that shows it goes with it.
        auto p = paragraph("A BC", {0, 1, 9, 18}, 20);
        p.controls.push_back(kept_shown_by_space());
        p.controls.push_back(page_hide());
        out.push_back({"kept control shown by a space, then a control", std::move(p), "ABC",
                       {{ControlKind::PageHide, 2, false}}, 1});
    }
    {
        auto p = paragraph("A B C", {0, 1, 9, 10, 18}, 20);
        p.controls.push_back(auto_number());
        p.controls.push_back(kept_shown_by_space());
        out.push_back({"number and kept control, each shown by a space", std::move(p), "A BC",
                       {{ControlKind::AutoNumber, 1, true}}, 1});
    }
    {
        // A link has no slot: the number after it is still shown by its space.
        auto p = paragraph("A B", {0, 1, 9}, 11);
        p.controls.push_back(Control::make<ControlKind::Hyperlink>(model::Hyperlink{}));
        p.controls.push_back(auto_number());
        p.controls.push_back(page_hide());
        out.push_back({"link without a slot before a number", std::move(p), "A B",
                       {{ControlKind::AutoNumber, 1, true}, {ControlKind::PageHide, 3, false}}, 0});
    }
    return out;
}

TEST(ControlPlacesInWriters, HwpxPutsEachControlOnceAtItsPlace) {
    for (const auto& c : cases()) {
        const HwpxBack back = hwpx_read_back(c.para);
        EXPECT_EQ(back.para.text, c.hwpx_text) << c.name;
        const auto got = placed(back.para);
        EXPECT_EQ(got, c.hwpx_placed) << c.name;
        size_t named = 0;
        for (const auto& l : back.losses) named += l.kind == "control";
        EXPECT_EQ(named, c.hwpx_losses) << c.name;
    }
}

TEST(ControlPlacesInWriters, Hwp5ReadsBackTheModelsPlaces) {
    for (const auto& c : cases()) {
        const model::HwpParagraph back = hwp5_read_back(c.para);
        EXPECT_EQ(back.text, c.para.text) << c.name;
        // Links have no HWP 5 form; every other control comes back where it stood.
        std::vector<Placed> want;
        for (const auto& x : placed(c.para))
            if (x.kind != ControlKind::Hyperlink) want.push_back(x);
        const auto got = placed(back);
        EXPECT_EQ(got, want) << c.name;
    }
}

// Both writers agree: what the HWP 5 writer gives back, written as HWPX,
// reads back as the model does.
TEST(ControlPlacesInWriters, BothWritersReadBackTheSame) {
    for (const auto& c : cases()) {
        const HwpxBack direct = hwpx_read_back(c.para);
        const HwpxBack through = hwpx_read_back(hwp5_read_back(c.para));
        EXPECT_EQ(through.para.text, direct.para.text) << c.name;
        EXPECT_EQ(placed(through.para), placed(direct.para)) << c.name;
    }
}

// A field's range stays with its slots through text edits: text inserted at
// a field's begin and a split there leave the range start at the field's
// begin slot, and an empty range stays empty there, so the model and both
// writers agree on where the field begins and ends.

Control field(uint32_t ctrl_id, model::FieldType type) {
    model::Field f;
    f.ctrl_id = ctrl_id;
    f.field_type = type;
    f.id = 7;
    return Control::make<ControlKind::Field>(f);
}

// "abcd" with one field in the given slots, the field's text [s, e), and
// `after` controls in the slots after the field's begin.
model::HwpParagraph with_field(std::vector<uint32_t> offsets, size_t s, size_t e, model::FieldType type,
                               size_t after = 0) {
    auto p = paragraph("abcd", std::move(offsets), uint32_t(21 + 8 * after));
    p.controls.push_back(field(type == model::FieldType::Date ? model::ctrl_id::kFieldDate
                                                              : model::ctrl_id::kFieldClickHere,
                               type));
    for (size_t k = 0; k < after; ++k) p.controls.push_back(page_hide());
    p.field_ranges = {{s, e, 0}};
    return p;
}

struct FieldShape {
    const char* name;
    std::vector<uint32_t> offsets;  // of "abcd", the slots between
    size_t start, end;
    size_t controls_after = 0;
};

const std::vector<FieldShape> kFieldShapes = {
    {"empty field at the start", {16, 17, 18, 19}, 0, 0},
    {"empty field in the middle", {0, 1, 18, 19}, 2, 2},
    {"empty field at the end", {0, 1, 2, 3}, 4, 4},
    {"field at the start", {8, 9, 18, 19}, 0, 2},
    {"field in the middle", {0, 9, 10, 19}, 1, 3},
    {"field at the end", {0, 1, 10, 11}, 2, 4},
    // [begin] a b [end] [control] c [control] d
    {"field, then controls after its end", {8, 9, 26, 35}, 0, 2, 2},
    // a b [begin] [end] [control] c d
    {"empty field, then a control beside it", {0, 1, 26, 27}, 2, 2, 1},
};

struct FieldEdit {
    const char* name;
    // The edited paragraphs, from the paragraph and its field's start and end.
    std::function<std::vector<model::HwpParagraph>(const model::HwpParagraph&, size_t, size_t)> apply;
};

std::vector<model::HwpParagraph> one(model::HwpParagraph p) {
    std::vector<model::HwpParagraph> out;
    out.push_back(std::move(p));
    return out;
}

const std::vector<FieldEdit> kFieldEdits = {
    {"text inserted at the field's start",
     [](const model::HwpParagraph& p, size_t s, size_t) {
         auto q = p;
         q.insert_text_at_char(s, "xy");
         return one(std::move(q));
     }},
    {"text inserted at the field's end",
     [](const model::HwpParagraph& p, size_t, size_t e) {
         auto q = p;
         q.insert_text_at_char(e, "xy");
         return one(std::move(q));
     }},
    {"split at the field's end",
     [](const model::HwpParagraph& p, size_t, size_t e) {
         auto head = p;
         auto tail = head.split_paragraph_at(e);
         std::vector<model::HwpParagraph> out;
         out.push_back(head);
         out.push_back(tail);
         head.append_paragraph(std::move(tail));
         out.push_back(std::move(head));
         return out;
     }},
    {"text inserted at the paragraph's end",
     [](const model::HwpParagraph& p, size_t, size_t) {
         auto q = p;
         q.insert_text_at_char(q.text_char_count(), "xy");
         return one(std::move(q));
     }},
    {"text inserted at the paragraph's start",
     [](const model::HwpParagraph& p, size_t, size_t) {
         auto q = p;
         q.insert_text_at_char(0, "xy");
         return one(std::move(q));
     }},
    {"split at the field's start",
     [](const model::HwpParagraph& p, size_t s, size_t) {
         auto head = p;
         auto tail = head.split_paragraph_at(s);
         std::vector<model::HwpParagraph> out;
         out.push_back(head);
         out.push_back(tail);
         head.append_paragraph(std::move(tail));
         out.push_back(std::move(head));
         return out;
     }},
    {"split at the paragraph's start",
     [](const model::HwpParagraph& p, size_t, size_t) {
         auto head = p;
         auto tail = head.split_paragraph_at(0);
         std::vector<model::HwpParagraph> out;
         out.push_back(std::move(tail));
         return out;
     }},
};

// Each field's range starts where its begin stands.
std::string begins_off_their_slots(const model::HwpParagraph& p) {
    std::string out;
    const auto places = p.control_places();
    for (const auto& r : p.field_ranges)
        if (r.control_idx < places.size() && places[r.control_idx].char_index != r.start_char_idx)
            out += " range " + std::to_string(r.start_char_idx) + "-" + std::to_string(r.end_char_idx) +
                   " begun at " + std::to_string(places[r.control_idx].char_index);
    return out;
}

TEST(ControlPlacesInWriters, FieldRangesStayWithTheirSlotsThroughEdits) {
    for (const auto type : {model::FieldType::Date, model::FieldType::ClickHere})
        for (const FieldShape& shape : kFieldShapes)
            for (const FieldEdit& edit : kFieldEdits) {
                const auto p = with_field(shape.offsets, shape.start, shape.end, type, shape.controls_after);
                ASSERT_EQ(begins_off_their_slots(p), "") << shape.name;
                const auto edited = edit.apply(p, shape.start, shape.end);
                for (size_t k = 0; k < edited.size(); ++k) {
                    const model::HwpParagraph& q = edited[k];
                    const std::string what =
                        std::string(shape.name) + ", " + edit.name + ", paragraph " + std::to_string(k);
                    EXPECT_EQ(begins_off_their_slots(q), "") << what;
                    const model::HwpParagraph hwp5 = hwp5_read_back(q);
                    EXPECT_EQ(hwp5.text, q.text) << what;
                    EXPECT_EQ(placed(hwp5), placed(q)) << what;
                    EXPECT_EQ(hwp5.field_ranges.vec(), q.field_ranges.vec()) << what;
                    const HwpxBack hwpx = hwpx_read_back(q);
                    EXPECT_EQ(hwpx.para.text, q.text) << what;
                    EXPECT_EQ(placed(hwpx.para), placed(q)) << what;
                    EXPECT_EQ(hwpx.para.field_ranges.vec(), q.field_ranges.vec()) << what;
                }
            }
}

// Text inserted where a field with text ends is the field's: it goes before
// the end's slot, and the controls after the end stay after it, each before
// the character it stood before.
TEST(InsertTextAtAField, TextAtAFieldsEndGoesBeforeItsEnd) {
    auto p = with_field({8, 9, 26, 35}, 0, 2, model::FieldType::Date, 2);
    p.insert_text_at_char(2, "xy");
    EXPECT_EQ(p.text, "abxycd");
    EXPECT_EQ(p.field_ranges[0], (model::FieldRange{0, 4, 0}));
    EXPECT_EQ(placed(p), (std::vector<Placed>{{ControlKind::Field, 0, false},
                                              {ControlKind::PageHide, 4, false},
                                              {ControlKind::PageHide, 5, false}}));
    // Given a position after the end's slot, the text is not the field's.
    auto q = with_field({8, 9, 26, 35}, 0, 2, model::FieldType::Date, 2);
    q.insert_text_utf16(2, 26, "xy");
    EXPECT_EQ(q.field_ranges[0], (model::FieldRange{0, 2, 0}));
    EXPECT_EQ(placed(q), (std::vector<Placed>{{ControlKind::Field, 0, false},
                                              {ControlKind::PageHide, 2, false},
                                              {ControlKind::PageHide, 5, false}}));
}

// An empty range stays empty at its begin slot: text inserted after its
// slots (where the text of a paragraph goes) is not the field's, text put
// before them moves the field on.
TEST(InsertTextAtAField, AnEmptyRangeStaysEmptyAtItsSlot) {
    struct Row {
        const char* name;
        std::vector<uint32_t> offsets;
        size_t field_at;
        size_t insert_at;
        std::optional<uint32_t> position;  // given to the text, else chosen
        model::FieldRange want;
    };
    const std::vector<Row> rows = {
        {"at the field's place, after its slots", {0, 1, 18, 19}, 2, 2, std::nullopt, {2, 2, 0}},
        {"at the field's place, before its slots", {0, 1, 18, 19}, 2, 2, 2u, {4, 4, 0}},
        {"at the end, before the field's slots", {0, 1, 2, 3}, 4, 4, std::nullopt, {6, 6, 0}},
        {"before the field", {0, 1, 18, 19}, 2, 1, std::nullopt, {4, 4, 0}},
        {"after the field", {0, 1, 18, 19}, 2, 3, std::nullopt, {2, 2, 0}},
    };
    for (const Row& row : rows) {
        auto p = with_field(row.offsets, row.field_at, row.field_at, model::FieldType::Date);
        if (row.position) p.insert_text_utf16(row.insert_at, *row.position, "xy");
        else p.insert_text_at_char(row.insert_at, "xy");
        ASSERT_EQ(p.field_ranges.size(), 1u) << row.name;
        EXPECT_EQ(p.field_ranges[0], row.want) << row.name;
        EXPECT_EQ(begins_off_their_slots(p), "") << row.name;
    }
    // A paragraph with no text but the field: the text follows its slots.
    auto p = paragraph("", {}, 17);
    p.controls.push_back(field(model::ctrl_id::kFieldDate, model::FieldType::Date));
    p.field_ranges = {{0, 0, 0}};
    p.insert_text_at_char(0, "xy");
    EXPECT_EQ(p.char_offsets.to_vector(), (std::vector<uint32_t>{16, 17}));
    EXPECT_EQ(p.field_ranges[0], (model::FieldRange{0, 0, 0}));
    EXPECT_EQ(begins_off_their_slots(p), "");
}

}  // namespace
}  // namespace drel::serializer

// A paragraph holding a control set in its text (a caption's number, a page
// number, a bookmark, a note mark, a field) split at every character and
// joined again: each control stays with the text it stood in, the halves
// and the joined paragraph save and read back as they are, and the joined
// one equals the paragraph it was split from. Text deleted over such a
// control takes it along; text deleted beside it leaves it where it stood.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <span>

#include "base/utf.h"

#include "edit_reload_harness.h"
#include "editing_fixtures.h"

namespace drel::core {
namespace {

using testing::Reread;

struct InlineCase {
    const char* name;
    model::Control control;
    bool shown;  // the text shows the control as a space at its slot
};

std::vector<InlineCase> inline_cases() {
    std::vector<InlineCase> cases;
    model::AutoNumber number;
    number.number_type = model::NumberType::Table;
    cases.push_back({"auto number", model::Control::make<model::ControlKind::AutoNumber>(number), true});
    cases.push_back({"page number", model::Control::make<model::ControlKind::PageNumberPos>(model::PageNumberPos{}), false});
    model::Bookmark mark;
    mark.name = "here";
    cases.push_back({"bookmark", model::Control::make<model::ControlKind::Bookmark>(mark), false});
    model::Note note;
    note.paragraphs.push_back(model::new_empty_paragraph());
    cases.push_back({"footnote", model::Control::make<model::ControlKind::Footnote>(note), false});
    return cases;
}

// "표 " [control] " 제목" as a reader gives it: the control in a slot of its
// own, or shown by a space at its slot.
model::HwpParagraph caption_like(const InlineCase& c) {
    model::HwpParagraph p = model::new_empty_paragraph();
    p.controls.push_back(c.control);
    p.control_data.resize(1);
    p.has_para_text = true;
    if (c.shown) {
        p.text = "표   제목";  // the middle space is the number
        p.char_offsets = {0, 1, 2, 10, 11, 12};
        p.char_count = 14;
    } else {
        p.text = "표  제목";
        p.char_offsets = {0, 1, 10, 11, 12};
        p.char_count = 14;
    }
    return p;
}

std::vector<model::ControlKind> kinds(const model::HwpParagraph& p) {
    std::vector<model::ControlKind> out;
    for (const auto& c : p.controls) out.push_back(c.kind());
    return out;
}

// Text and control kinds of the body paragraphs after the first (which the
// save gives the section's definitions).
std::vector<std::pair<std::string, std::vector<model::ControlKind>>> body_of(const DocumentCore& core) {
    std::vector<std::pair<std::string, std::vector<model::ControlKind>>> out;
    const auto& body = core.document.sections[0].paragraphs;
    for (size_t k = 1; k < body.size(); ++k) out.push_back({body[k].text, kinds(body[k])});
    return out;
}

TEST(InlineControlSplit, ControlPlaces) {
    for (const InlineCase& c : inline_cases()) {
        SCOPED_TRACE(c.name);
        const model::HwpParagraph p = caption_like(c);
        EXPECT_EQ(p.control_places(), (std::vector<model::HwpParagraph::ControlPlace>{{2, c.shown}}));
    }
    // A space that is not at a control's slot, or not followed by its eight
    // units, is a space.
    model::HwpParagraph plain = caption_like(inline_cases()[0]);
    plain.char_offsets = {0, 1, 2, 3, 4, 5};
    plain.char_count = 6 + 8 + 1;
    EXPECT_EQ(plain.control_places(), (std::vector<model::HwpParagraph::ControlPlace>{{6, false}}));

    // A control the text holds no entry for (a link kept from an HWP 3
    // file, a kept control without a text code) takes no slot: the number
    // after it is still shown by its space, and goes with it.
    model::UnknownControl codeless = model::UnknownControl::of(model::make_ctrl_id("xyzw"));
    codeless.text_code = 0;
    for (const model::Control& none : {model::Control::make<model::ControlKind::Hyperlink>(model::Hyperlink{}),
                                       model::Control::make<model::ControlKind::Unknown>(codeless)}) {
        SCOPED_TRACE(none.kind() == model::ControlKind::Hyperlink ? "link" : "codeless");
        EXPECT_FALSE(model::control_in_text(none));
        model::HwpParagraph p = caption_like(inline_cases()[0]);
        p.controls.insert(p.controls.begin(), none);
        p.control_data.resize(2);
        EXPECT_EQ(p.control_places(), (std::vector<model::HwpParagraph::ControlPlace>{{2, false}, {2, true}}));
        model::HwpParagraph tail = p.split_paragraph_at(3);
        EXPECT_EQ(kinds(p), (std::vector<model::ControlKind>{none.kind(), model::ControlKind::AutoNumber}));
        EXPECT_EQ(p.control_places(), (std::vector<model::HwpParagraph::ControlPlace>{{2, false}, {2, true}}));
        EXPECT_TRUE(tail.controls.empty());
    }
    for (const InlineCase& c : inline_cases()) EXPECT_TRUE(model::control_in_text(c.control)) << c.name;
}

TEST(InlineControlSplit, SplitAndJoinKeepEachControlInPlace) {
    for (const InlineCase& c : inline_cases()) {
        const model::HwpParagraph original = caption_like(c);
        const size_t n = original.text_char_count();
        const size_t stands = original.control_places()[0].char_index;
        for (size_t h = 0; h <= n; ++h) {
            SCOPED_TRACE(fmt::format("{}, split at {}", c.name, h));
            model::HwpParagraph head = original;
            model::HwpParagraph tail = head.split_paragraph_at(h);
            EXPECT_EQ(head.text + tail.text, original.text);
            // The control goes with the text after it (shown: with its space).
            const bool in_tail = stands >= h;
            ASSERT_EQ(head.controls.size(), in_tail ? 0u : 1u);
            ASSERT_EQ(tail.controls.size(), in_tail ? 1u : 0u);
            const model::HwpParagraph& holder = in_tail ? tail : head;
            const size_t local = in_tail ? stands - h : stands;
            EXPECT_EQ(holder.control_places(), (std::vector<model::HwpParagraph::ControlPlace>{{local, c.shown}}));
            EXPECT_EQ(head.control_data.size(), head.controls.size());
            EXPECT_EQ(tail.control_data.size(), tail.controls.size());

            // Saved and read back, both halves hold what they held.
            DocumentCore core = testing::one_section_document();
            auto& body = core.document.sections[0].paragraphs;
            body.push_back(head);
            body.push_back(tail);
            body_paragraphs_inserted(core, 0, 1, 2);
            reflow_body_paragraph(core, 0, 1);
            reflow_body_paragraph(core, 0, 2);
            const auto expected = body_of(core);
            for (Reread how : {Reread::Hwp5, Reread::Hwpx}) {
                SCOPED_TRACE(testing::reread_name(how));
                auto again = testing::reread(core, how);
                ASSERT_TRUE(again) << again.error();
                EXPECT_EQ(body_of(*again), expected);
                const auto& read = again->document.sections[0].paragraphs;
                ASSERT_EQ(read.size(), body.size());
                for (size_t k = 1; k < read.size(); ++k)
                    EXPECT_EQ(read[k].control_places(), body[k].control_places()) << "paragraph " << k;
            }

            // Joined again, the paragraph is the one it was split from.
            head.append_paragraph(std::move(tail));
            EXPECT_EQ(head.text, original.text);
            EXPECT_EQ(head.char_offsets, original.char_offsets);
            EXPECT_EQ(head.char_count, original.char_count);
            EXPECT_EQ(kinds(head), kinds(original));
            EXPECT_EQ(head.control_places(), original.control_places());
            EXPECT_EQ(head.control_data.size(), 1u);
        }
    }
}

// "표 " [begin] "필드" [end] " 제목": a field over "필드", its begin and
// end in slots of their own.
model::HwpParagraph field_like() {
    model::HwpParagraph p = model::new_empty_paragraph();
    model::Field f;
    f.ctrl_id = model::ctrl_id::kFieldClickHere;
    f.field_type = model::FieldType::ClickHere;
    f.command = "Clickhere:set:0:Direction:wstring:0:HelpState:wstring:0:Name:wstring:2:이름";
    f.id = 7;
    p.controls.push_back(model::Control::make<model::ControlKind::Field>(f));
    p.control_data.resize(1);
    p.has_para_text = true;
    p.text = "표 필드 제목";
    p.char_offsets = {0, 1, 10, 11, 20, 21, 22};
    p.char_count = 24;
    p.field_ranges = {model::FieldRange{2, 4, 0}};
    return p;
}

// The paragraph alone in a document, saved and read back in each format:
// the read paragraph holds the same text, controls, places, fields and
// position space as the one saved.
void expect_reads_back(const model::HwpParagraph& p) {
    DocumentCore core = testing::one_section_document();
    auto& body = core.document.sections[0].paragraphs;
    body.push_back(p);
    body_paragraphs_inserted(core, 0, 1, 1);
    reflow_body_paragraph(core, 0, 1);
    const model::HwpParagraph& saved = body[1];
    for (Reread how : {Reread::Hwp5, Reread::Hwpx}) {
        SCOPED_TRACE(testing::reread_name(how));
        auto again = testing::reread(core, how);
        ASSERT_TRUE(again) << again.error();
        const auto& read = again->document.sections[0].paragraphs;
        ASSERT_EQ(read.size(), body.size());
        EXPECT_EQ(read[1].text, saved.text);
        EXPECT_EQ(kinds(read[1]), kinds(saved));
        EXPECT_EQ(read[1].control_places(), saved.control_places());
        EXPECT_EQ(read[1].field_ranges, saved.field_ranges);
        EXPECT_EQ(read[1].char_offsets, saved.char_offsets);
        EXPECT_EQ(read[1].char_count, saved.char_count);
    }
}

// A deletion of `count` characters from `from`; `takes` when the control
// goes with them, else where it stands after.
struct DeleteCase {
    const char* name;
    size_t from, count;
    bool takes;
    size_t stands_after;
};

TEST(InlineControlDelete, DeletingOverAControlTakesIt) {
    // "표   제목", the middle space showing the control.
    const DeleteCase shown[] = {
        {"delete at it", 2, 1, true, 0},
        {"backspace after it", 2, 1, true, 0},
        {"a range around it", 1, 3, true, 0},
        {"a range ending with it", 0, 3, true, 0},
        {"backspace before it", 1, 1, false, 1},
        {"delete after it", 3, 1, false, 2},
    };
    // "표  제목", the control in the slot before character 2.
    const DeleteCase slot[] = {
        {"the characters on both sides", 1, 2, true, 0},
        {"a range around it", 0, 4, true, 0},
        {"backspace before it", 1, 1, false, 1},
        {"delete after it", 2, 1, false, 2},
        {"to the end from after it", 2, 3, false, 2},
    };
    for (const InlineCase& c : inline_cases()) {
        for (const DeleteCase& d : c.shown ? std::span<const DeleteCase>(shown) : std::span<const DeleteCase>(slot)) {
            SCOPED_TRACE(fmt::format("{}: {}", c.name, d.name));
            const model::HwpParagraph original = caption_like(c);
            model::HwpParagraph p = original;
            ASSERT_EQ(p.delete_text_range(d.from, d.count), d.count);
            std::u32string chars = base::utf8_to_utf32(original.text);
            chars.erase(d.from, d.count);
            EXPECT_EQ(p.text, base::utf32_to_utf8(chars));
            if (d.takes) {
                EXPECT_TRUE(p.controls.empty());
                // The control's slot went with it.
                EXPECT_EQ(p.char_count, p.text_char_count() + 1);
            } else {
                EXPECT_EQ(kinds(p), kinds(original));
                EXPECT_EQ(p.control_places(),
                          (std::vector<model::HwpParagraph::ControlPlace>{{d.stands_after, c.shown}}));
            }
            EXPECT_EQ(p.control_data.size(), p.controls.size());
            expect_reads_back(p);
        }
    }
}

TEST(InlineControlDelete, AFieldGoesWhenItsBeginAndEndGo) {
    struct FieldCase {
        const char* name;
        size_t from, count;
        std::string text;
        std::vector<model::FieldRange> ranges;  // empty: the field is gone
    };
    const FieldCase cases[] = {
        {"the whole field and the spaces around it", 1, 4, "표제목", {}},
        {"the field's text alone", 2, 2, "표  제목", {{2, 2, 0}}},
        {"over its begin", 1, 2, "표드 제목", {{1, 2, 0}}},
        {"over its end", 3, 2, "표 필제목", {{2, 3, 0}}},
        {"backspace before it", 1, 1, "표필드 제목", {{1, 3, 0}}},
        {"delete after it", 4, 1, "표 필드제목", {{2, 4, 0}}},
    };
    for (const FieldCase& c : cases) {
        SCOPED_TRACE(c.name);
        model::HwpParagraph p = field_like();
        ASSERT_EQ(p.delete_text_range(c.from, c.count), c.count);
        EXPECT_EQ(p.text, c.text);
        EXPECT_EQ(std::vector<model::FieldRange>(p.field_ranges.begin(), p.field_ranges.end()), c.ranges);
        EXPECT_EQ(p.controls.size(), c.ranges.empty() ? 0u : 1u);
        EXPECT_EQ(p.control_data.size(), p.controls.size());
        // The begin and end keep their slots while the field stays.
        EXPECT_EQ(p.char_count, p.text_char_count() + 16 * p.controls.size() + 1);
        expect_reads_back(p);
    }
}

// A field split at every character and joined again: the field stays with
// the half its text starts in, clipped to it, the halves read back as they
// are, and the joined paragraph is the one split.
TEST(InlineControlSplit, AFieldSplitAndJoinedStaysWhole) {
    const model::HwpParagraph original = field_like();
    const size_t n = original.text_char_count();
    for (size_t h = 0; h <= n; ++h) {
        SCOPED_TRACE(fmt::format("split at {}", h));
        model::HwpParagraph head = original;
        model::HwpParagraph tail = head.split_paragraph_at(h);
        EXPECT_EQ(head.text + tail.text, original.text);
        // The field begins before character 2 and ends before character 4.
        const bool in_head = h > 2;
        const model::HwpParagraph& holder = in_head ? head : tail;
        ASSERT_EQ(holder.controls.size(), 1u);
        EXPECT_TRUE((in_head ? tail : head).controls.empty());
        const std::vector<model::FieldRange> want =
            in_head ? std::vector<model::FieldRange>{{2, std::min<size_t>(4, h), 0}}
                    : std::vector<model::FieldRange>{{2 - h, 4 - h, 0}};
        EXPECT_EQ(std::vector<model::FieldRange>(holder.field_ranges.begin(), holder.field_ranges.end()), want);
        expect_reads_back(head);
        expect_reads_back(tail);

        head.append_paragraph(std::move(tail));
        EXPECT_EQ(head.text, original.text);
        if (!in_head || h >= 4) {
            EXPECT_EQ(head.char_offsets, original.char_offsets);
            EXPECT_EQ(head.char_count, original.char_count);
            EXPECT_EQ(head.field_ranges, original.field_ranges);
        }
        EXPECT_EQ(head.control_places(), original.control_places());
    }
}

}  // namespace
}  // namespace drel::core

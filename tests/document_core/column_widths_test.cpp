// Lines drel composes for a section whose columns differ in width: every
// column's lines are as wide as that column, the ones of a paragraph going
// on into the next column as wide as that one, and a save keeps them so.
#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "document_core/document_core.h"
#include "document_core/editing_fixtures.h"
#include "document_core/events.h"
#include "document_core/document_loading.h"
#include "document_core/field_query.h"
#include "document_core/hwp5_export.h"
#include "document_core/hwpx_save.h"
#include "document_core/section_composition.h"
#include "model/document.h"
#include "renderer/composer/reflow.h"
#include "renderer/pagination/pagination.h"
#include "renderer/pagination/pagination_fixtures.h"

namespace drel::core {
namespace {

using drel::testing::pg::control;

model::HwpParagraph words(int n, uint32_t first_offset) {
    model::HwpParagraph p = model::new_empty_paragraph();
    p.line_segs.clear();  // the file stores none
    for (int i = 0; i < n; ++i) p.text += "word ";
    for (uint32_t i = 0; i < p.text.size(); ++i) p.char_offsets.push_back(i + first_offset);
    p.char_count = uint32_t(p.text.size() + first_offset + 1);
    return p;
}

model::HwpDocument columns_document(const std::vector<uint16_t>& widths, int paragraphs) {
    model::HwpDocument doc = new_empty_document().document;
    model::Section s = core::testing::a4_section();
    model::ColumnDef cols;
    cols.column_count = uint16_t(widths.size());
    cols.same_width = false;
    cols.explicit_widths = true;
    cols.widths = widths;
    cols.gaps.assign(widths.size(), 1134);
    cols.gaps.back() = 0;
    model::HwpParagraph first = words(30, 8);
    first.controls.push_back(control<model::ControlKind::ColumnDef>(cols));
    s.paragraphs.push_back(std::move(first));
    for (int i = 1; i < paragraphs; ++i) s.paragraphs.push_back(words(30 + 7 * (i % 5), 0));
    doc.sections.push_back(std::move(s));
    return doc;
}

struct Seen {
    size_t lines = 0, wide = 0, split = 0;
};

// Every line the pages set in a column is as wide as that column.
Seen expect_lines_in_their_columns(const DocumentCore& core, const char* name) {
    Seen seen;
    const auto& paras = core.document.sections[0].paragraphs;
    std::vector<size_t> columns_of(paras.size(), 0);
    for (const text::PageContent& page : core.pagination[0].pages)
        for (const text::ColumnContent& column : page.columns) {
            const text::PageAreas& areas = column.zone_areas ? *column.zone_areas : page.areas;
            const double width = areas.columns.at(column.column_index).width * 7200.0 / core.dpi;
            double narrowest = width;
            for (const text::Rect& r : areas.columns) narrowest = std::min(narrowest, r.width * 7200.0 / core.dpi);
            for (const text::PageItem& item : column.items) {
                const size_t i = item.para_index();
                size_t from = 0, to = paras[i].line_segs.size();
                if (const auto* part = item.get_if<text::PageItem::PartialParagraph>()) {
                    from = part->start_line;
                    to = part->end_line;
                }
                if (++columns_of[i] == 2) ++seen.split;
                for (size_t l = from; l < to; ++l) {
                    EXPECT_NEAR(paras[i].line_segs[l].segment_width, width, 4)
                        << name << ": paragraph " << i << " line " << l << " in column " << column.column_index
                        << " of page " << page.page_index;
                    ++seen.lines;
                    seen.wide += width > narrowest + 10;
                }
            }
        }
    return seen;
}

// A paragraph of `n` words with a click-here field called `name` holding
// "xyz" after them.
model::HwpParagraph words_with_field(int n, const std::string& name) {
    model::HwpParagraph p = words(n, 0);
    const uint32_t at = uint32_t(p.text.size());
    p.text += "xyz";
    for (uint32_t k = 0; k < 3; ++k) p.char_offsets.push_back(at + 8 + k);
    p.char_count = at + 8 + 3 + 8 + 1;
    p.has_para_text = true;
    model::Field f;
    f.ctrl_id = model::ctrl_id::kFieldClickHere;
    f.field_type = model::FieldType::ClickHere;
    f.name = name;
    f.id = 77;
    p.controls.push_back(model::Control::make<model::ControlKind::Field>(std::move(f)));
    p.control_data.resize(1);
    p.field_ranges = {{at, at + 3, 0}};
    return p;
}

// The lines a paragraph set again after an edit takes, and those of the
// paragraphs the pages move after it, are the lines the document would
// take were it read again: each column's as wide as that column.
TEST(ColumnWidths, EditedParagraphsTakeTheLinesOfTheirColumns) {
    struct Case {
        const char* name;
        std::vector<uint16_t> widths;
        std::vector<size_t> edited;
        int words;  // of the new field text
        bool batch;
    };
    const std::vector<size_t> every_sixth{5, 11, 17, 23, 29, 35, 41, 47, 53, 59};
    for (const Case& c : {Case{"one edit, wide column", {9000, 19000, 12000}, {11}, 60, false},
                          Case{"many edits", {9000, 19000, 12000}, every_sixth, 40, false},
                          Case{"shorter", {19000, 9000, 12000}, every_sixth, 0, false},
                          Case{"in a batch", {12000, 29386}, every_sixth, 40, true}}) {
        model::HwpDocument doc = columns_document(c.widths, 60);
        for (size_t i : every_sixth) doc.sections[0].paragraphs[i] = words_with_field(20, "f" + std::to_string(i));
        auto core = load_model(doc, SourceFormat::Hwpx);
        ASSERT_TRUE(core) << c.name;
        if (c.batch) begin_batch(*core);
        std::string value;
        for (int k = 0; k < c.words; ++k) value += "more ";
        for (size_t i : c.edited) {
            auto r = set_field_value_by_name(*core, "f" + std::to_string(i), value);
            ASSERT_TRUE(r) << c.name << ": " << to_string(r.error());
        }
        if (c.batch) ASSERT_TRUE(end_batch(*core)) << c.name;
        EXPECT_GT(expect_lines_in_their_columns(*core, c.name).wide, 20u) << c.name;

        // Read again from a model without lines, the document takes the
        // same lines and pages.
        model::HwpDocument again = core->document;
        for (model::HwpParagraph& p : again.sections[0].paragraphs) p.line_segs.clear();
        auto fresh = load_model(std::move(again), SourceFormat::Hwpx);
        ASSERT_TRUE(fresh) << c.name;
        EXPECT_EQ(fresh->pagination[0].pages.size(), core->pagination[0].pages.size()) << c.name;
        const auto& edited = core->document.sections[0].paragraphs;
        const auto& read = fresh->document.sections[0].paragraphs;
        ASSERT_EQ(edited.size(), read.size());
        for (size_t i = 0; i < edited.size(); ++i) {
            ASSERT_EQ(edited[i].line_segs.size(), read[i].line_segs.size()) << c.name << ": paragraph " << i;
            for (size_t l = 0; l < edited[i].line_segs.size(); ++l) {
                const model::LineSeg &e = edited[i].line_segs[l], &r = read[i].line_segs[l];
                EXPECT_EQ(std::tuple(e.text_start, e.vertical_pos, e.segment_width),
                          std::tuple(r.text_start, r.vertical_pos, r.segment_width))
                    << c.name << ": paragraph " << i << " line " << l;
            }
        }
    }
}

TEST(ColumnWidths, ComposedLinesTakeTheWidthOfTheirColumn) {
    struct Case {
        const char* name;
        std::vector<uint16_t> widths;
    };
    for (const Case& c : {Case{"narrow first", {9000, 19000, 12000}}, Case{"wide first", {19000, 9000, 12000}},
                          Case{"two columns", {12000, 29386}}}) {
        auto core = load_model(columns_document(c.widths, 60), SourceFormat::Hwpx);
        ASSERT_TRUE(core) << c.name;
        ASSERT_GE(core->pagination.at(0).pages.size(), 2u) << c.name;
        const Seen seen = expect_lines_in_their_columns(*core, c.name);
        EXPECT_GT(seen.wide, 20u) << c.name;
        EXPECT_GT(seen.split, 1u) << c.name << ": paragraphs go on into the next column";

        // Saved as HWPX or HWP 5 and read back, the lines keep their widths
        // and pages.
        auto hwpx = save_hwpx(*core);
        auto hwp5 = export_hwp(*core);
        ASSERT_TRUE(hwpx && hwp5) << c.name;
        for (const std::span<const uint8_t> bytes :
             {std::span<const uint8_t>(hwpx->bytes), std::span<const uint8_t>(hwp5->bytes)}) {
            auto back = load_document(bytes);
            ASSERT_TRUE(back) << c.name;
            EXPECT_EQ(back->pagination.at(0).pages.size(), core->pagination[0].pages.size()) << c.name;
            expect_lines_in_their_columns(*back, c.name);
        }
    }
}

// Sections whose columns are as wide as one another are not set again:
// the rounds do not run for them, on load or after an edit.
TEST(ColumnWidths, ColumnsOfOneWidthAreNotSetAgain) {
    for (const std::vector<uint16_t>& widths : {std::vector<uint16_t>{12000, 12000, 12000}, std::vector<uint16_t>{}}) {
        model::HwpDocument doc = columns_document(widths.empty() ? std::vector<uint16_t>{12000} : widths, 40);
        doc.sections[0].paragraphs[7] = words_with_field(20, "f");
        auto core = load_model(doc, SourceFormat::Hwpx);
        ASSERT_TRUE(core);
        ASSERT_TRUE(set_field_value_by_name(*core, "f", "more more more more more more more more more more"));
        EXPECT_TRUE(core->column_widths.empty()) << widths.size();
        EXPECT_TRUE(core->lines_across.empty()) << widths.size();
    }
}

// A document built without lines (a conversion's result) is written with
// the lines drel sets: each column's as wide as that column.
TEST(ColumnWidths, ABuiltDocumentIsWrittenWithTheLinesOfItsColumns) {
    model::HwpDocument doc = columns_document({9000, 19000, 12000}, 60);
    compose_built_document(doc);
    auto saved = save_hwpx_keeping_review(doc);
    ASSERT_TRUE(saved);
    auto back = load_document(std::span<const uint8_t>(saved->bytes));
    ASSERT_TRUE(back);
    for (const auto& p : back->document.sections[0].paragraphs) EXPECT_FALSE(p.line_segs_reflowed);
    EXPECT_GT(expect_lines_in_their_columns(*back, "built").wide, 20u);
}

// A paragraph of words of many lengths (the `n`th of a run of them) with a
// footnote after its word `mark`, whose mark takes room where the note stands.
model::HwpParagraph words_with_note(int n, int mark) {
    model::HwpParagraph p = words(0, 0);
    uint32_t at = 0;
    for (int i = 0; i < 12 + n % 17; ++i) {
        p.text += std::string(size_t(1 + (n * 5 + i * 7) % 9), char('a' + (n + i) % 26));
        if (i == mark) at = uint32_t(p.text.size());
        p.text += ' ';
    }
    for (uint32_t i = 0; i < p.text.size(); ++i) p.char_offsets.push_back(i + (i >= at ? 8 : 0));
    p.char_count = uint32_t(p.text.size() + 8 + 1);
    model::Note note;
    note.number = 38;
    p.controls.push_back(model::Control::make<model::ControlKind::Footnote>(note));
    p.control_data.resize(p.controls.size());
    return p;
}

// Lines composed in columns of unequal widths give a note's mark the room
// the section's note shape gives it ("(XXXVIII)", not "38)"), as a paragraph
// composed across its column does: the same text breaks the same way
// whichever road composes it.
TEST(ColumnWidths, NoteMarksTakeTheRoomOfTheSectionsNoteShape) {
    model::HwpDocument doc = columns_document({9000, 19000, 12000}, 1);
    model::SectionDef& def = doc.sections[0].section_def;
    def.footnote_shape.number_format = 2;  // capital Roman numerals
    def.footnote_shape.prefix_char = U'(';
    def.footnote_shape.suffix_char = U')';
    for (int i = 0; i < 60; ++i) doc.sections[0].paragraphs.push_back(words_with_note(i, i % 7));
    auto core = load_model(doc, SourceFormat::Hwpx);
    ASSERT_TRUE(core);
    const model::Section& sec = core->document.sections[0];
    const text::NoteMarkShapes notes = note_marks_of(sec);
    size_t compared = 0, shape_matters = 0;
    for (size_t i = 1; i < sec.paragraphs.size(); ++i) {
        const model::HwpParagraph& got = sec.paragraphs[i];
        ASSERT_FALSE(got.line_segs.empty()) << i;
        const int32_t w = got.line_segs.front().segment_width;
        if (std::ranges::any_of(got.line_segs, [&](const model::LineSeg& s) { return s.segment_width != w; }))
            continue;  // split between columns
        model::HwpParagraph plain = got, shaped = got;
        const double width = double(w) * core->dpi / 7200.0;
        text::reflow_paragraph(plain, width, core->styles, core->dpi);
        text::reflow_paragraph(shaped, width, core->styles, core->dpi, 0, notes);
        ++compared;
        if (plain.line_segs.size() != shaped.line_segs.size() ||
            !std::ranges::equal(plain.line_segs, shaped.line_segs,
                                [](const auto& a, const auto& b) { return a.text_start == b.text_start; }))
            ++shape_matters;
        ASSERT_EQ(got.line_segs.size(), shaped.line_segs.size()) << i;
        for (size_t k = 0; k < got.line_segs.size(); ++k)
            EXPECT_EQ(got.line_segs[k].text_start, shaped.line_segs[k].text_start) << i << " line " << k;
    }
    EXPECT_GT(compared, 30u);
    EXPECT_GT(shape_matters, 0u);
}

}  // namespace
}  // namespace drel::core

// A field given new text by name, wherever its paragraph lies (the body, a
// cell, a text box, and lists nested in each other through cells and text
// boxes), draws what the document draws once saved and read again, and what
// the load composes for the new text when the file holds no lines for it.
#include <gtest/gtest.h>

#include "document_core/field_query.h"
#include "document_core/object_ops.h"
#include "edit_reload_harness.h"
#include "editing_fixtures.h"

namespace drel::core {
namespace {

using testing::EditPlace;
using testing::EditSite;
using testing::Reread;
using testing::kWords;
using testing::read_back;

// "앞 " [click-here field `name` holding "xyz"] " 뒤".
model::HwpParagraph field_paragraph(const std::string& name) {
    model::HwpParagraph p = model::new_empty_paragraph();
    p.text = "앞 xyz 뒤";
    p.char_offsets = {0, 1, 10, 11, 12, 21, 22};
    p.char_count = 24;
    p.has_para_text = true;
    model::Field f;
    f.ctrl_id = model::ctrl_id::kFieldClickHere;
    f.field_type = model::FieldType::ClickHere;
    f.name = name;
    f.id = 77;
    p.controls.push_back(model::Control::make<model::ControlKind::Field>(std::move(f)));
    p.control_data.resize(1);
    p.field_ranges = {{2, 5, 0}};
    return p;
}

std::vector<model::HwpParagraph>& body(DocumentCore& core) { return core.document.sections[0].paragraphs; }

// The paragraph holding a new table of rows × cols, taken out of the body
// with the empty one the insertion puts after it.
model::HwpParagraph take_table(DocumentCore& core, uint16_t rows, uint16_t cols) {
    body(core).push_back(model::new_empty_paragraph());
    const size_t at = body(core).size() - 1;
    EXPECT_TRUE(insert_table(core, 0, at, 0, rows, cols));
    EXPECT_EQ(body(core).size(), at + 2);
    model::HwpParagraph p = std::move(body(core)[at]);
    body(core).resize(at);
    return p;
}

// The paragraph holding a new text box, taken out of the body.
model::HwpParagraph take_text_box(DocumentCore& core, uint32_t width, uint32_t height) {
    body(core).push_back(model::new_empty_paragraph());
    ShapeRequest box;
    box.kind = "textbox";
    box.width = width;
    box.height = height;
    box.wrap = "TopAndBottom";
    EXPECT_TRUE(insert_shape(core, 0, body(core).size() - 1, 0, box));
    model::HwpParagraph p = std::move(body(core).back());
    body(core).pop_back();
    return p;
}

std::vector<model::HwpParagraph>& cell_list(model::HwpParagraph& holder, size_t cell = 0) {
    return holder.controls[0].table()->cells[cell].paragraphs;
}

std::vector<model::HwpParagraph>& box_list(model::HwpParagraph& holder) {
    return holder.controls[0].shape()->drawing()->text_box->paragraphs;
}

// The holder list's first paragraph replaced by `inner`.
void put(std::vector<model::HwpParagraph>& list, model::HwpParagraph inner) { list.front() = std::move(inner); }

struct Place {
    const char* field;
    std::vector<CellPathStep> path;  // from its body paragraph
};

constexpr CellPathStep cell(size_t c = 0) { return {0, c, 0, false}; }
constexpr CellPathStep box() { return {0, 0, 0, true}; }

// After the blank document's first paragraph, one body paragraph per place
// holding its field, in the order of the places.
DocumentCore fields_document(std::vector<Place>& places) {
    DocumentCore core = new_empty_document();
    EXPECT_TRUE(create_blank_document(core));
    const auto add = [&](model::HwpParagraph p, Place place) {
        body(core).push_back(std::move(p));
        places.push_back(std::move(place));
    };
    add(field_paragraph("body"), {"body", {}});
    {
        model::HwpParagraph t = take_table(core, 1, 2);
        put(cell_list(t, 1), field_paragraph("cell"));
        add(std::move(t), {"cell", {cell(1)}});
    }
    {
        model::HwpParagraph b = take_text_box(core, 20000, 6000);
        put(box_list(b), field_paragraph("box"));
        add(std::move(b), {"box", {box()}});
    }
    {
        model::HwpParagraph b = take_text_box(core, 12000, 6000);
        put(box_list(b), field_paragraph("box in cell"));
        model::HwpParagraph t = take_table(core, 1, 2);
        put(cell_list(t), std::move(b));
        add(std::move(t), {"box in cell", {cell(), box()}});
    }
    {
        model::HwpParagraph t = take_table(core, 1, 2);
        put(cell_list(t), field_paragraph("cell in box"));
        t.controls[0].table()->common.treat_as_char = true;
        model::HwpParagraph b = take_text_box(core, 30000, 9000);
        put(box_list(b), std::move(t));
        add(std::move(b), {"cell in box", {box(), cell()}});
    }
    {
        model::HwpParagraph inner = take_text_box(core, 10000, 5000);
        put(box_list(inner), field_paragraph("box in box's cell"));
        model::HwpParagraph t = take_table(core, 1, 2);
        put(cell_list(t), std::move(inner));
        t.controls[0].table()->common.treat_as_char = true;
        model::HwpParagraph b = take_text_box(core, 30000, 9000);
        put(box_list(b), std::move(t));
        add(std::move(b), {"box in box's cell", {box(), cell(), box()}});
    }
    {
        model::HwpParagraph inner = take_table(core, 1, 2);
        put(cell_list(inner), field_paragraph("cell in cell's box"));
        inner.controls[0].table()->common.treat_as_char = true;
        model::HwpParagraph b = take_text_box(core, 14000, 7000);
        put(box_list(b), std::move(inner));
        model::HwpParagraph t = take_table(core, 1, 2);
        put(cell_list(t), std::move(b));
        add(std::move(t), {"cell in cell's box", {cell(), box(), cell()}});
    }
    {
        model::HwpParagraph inner = take_table(core, 1, 2);
        put(cell_list(inner), field_paragraph("cell in cell"));
        inner.controls[0].table()->common.treat_as_char = true;
        model::HwpParagraph t = take_table(core, 1, 2);
        put(cell_list(t), std::move(inner));
        add(std::move(t), {"cell in cell", {cell(), cell()}});
    }
    return core;
}

TEST(FieldEditReload, EveryPathDrawsAsItsSavedFileReads) {
    std::vector<Place> places;
    const DocumentCore built = fields_document(places);
    const DocumentCore composed = read_back(built, false);
    for (const bool stored : {true, false}) {
        SCOPED_TRACE(stored ? "lines stored" : "lines composed here");
        for (size_t i = 0; i < places.size(); ++i) {
            const Place& place = places[i];
            SCOPED_TRACE(place.field);
            DocumentCore core = read_back(composed, stored);
            EditSite site;
            site.place = place.path.empty() ? EditPlace::Body : place.path.back().text_box ? EditPlace::TextBox
                                                                                           : EditPlace::Cell;
            site.at = {0, i + 1, 0, place.path.empty() ? 0 : place.path.front().cell, 0};
            site.path = place.path;
            ASSERT_NE(testing::site_paragraph(core, site), nullptr);
            const std::string before = testing::site_paragraph(core, site)->text;
            auto r = set_field_value_by_name(core, place.field, kWords + kWords + kWords);
            ASSERT_TRUE(r) << testing::error_text(r);
            ASSERT_EQ(testing::site_paragraph(core, site)->text, "앞 " + kWords + kWords + kWords + " 뒤") << before;
            // The edited paragraph took the lines of its new text.
            EXPECT_GT(testing::site_paragraph(core, site)->line_segs.size(), 1u);
            const std::vector<std::string> edited = testing::render_pages(core);
            std::vector<Reread> readings{Reread::Hwpx, Reread::Hwp5};
            if (!stored) readings.push_back(Reread::HwpxComposed);
            for (const Reread how : readings) {
                SCOPED_TRACE(testing::reread_name(how));
                auto again = testing::reread(core, how, &site);
                ASSERT_TRUE(again) << again.error();
                EXPECT_EQ(testing::compare_pages(edited, testing::render_pages(*again)), "");
            }
        }
    }
}

}  // namespace
}  // namespace drel::core

// Outline paragraphs naming no numbering of their own take the room of
// their head from their section's outline numbering wherever their lines
// are set again: in a cell laid out again after a nested table grew, in a
// picture's caption set again after the picture changed, and in a cell the
// HWPX writer gives lines because it has none (in the body or on a master
// page).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document_core/document_core.h"
#include "document_core/editing_fixtures.h"
#include "document_core/picture_properties.h"
#include "document_core/text_editing.h"
#include "model/model.h"
#include "parser/hwpx/mod.h"
#include "renderer/composer/reflow.h"
#include "renderer/style_resolver.h"
#include "serializer/hwpx/package.h"

namespace drel::core {
namespace {

constexpr uint16_t kOutlineShape = 1;  // head type Outline, no numbering of its own
constexpr uint16_t kOutlineNumbering = 1;
constexpr uint32_t kWidth = 30000;  // the cell's and the picture's width (HWPUNIT)

// A document whose doc info holds one numbering (a level-1 head "^1." in a
// box of the font size, 200 after it) and a para shape of head type Outline;
// its one section names that numbering as its outline numbering.
model::HwpDocument outline_document() {
    model::HwpDocument doc;
    model::CharShape cs;
    cs.base_size = 1000;
    doc.doc_info.char_shapes = {cs};
    model::ParaShape plain;
    plain.attr1 = model::compose_para_shape_attr1(plain);
    model::ParaShape outline = plain;
    outline.head_type = model::HeadType::Outline;
    outline.attr1 = model::compose_para_shape_attr1(outline);
    doc.doc_info.para_shapes = {plain, outline};
    doc.doc_info.border_fills.resize(1);
    doc.doc_info.styles.resize(1);
    model::Numbering n;
    n.level_formats[0] = "^1.";
    n.heads[0].attr = 0x8;
    n.heads[0].text_offset = 200;
    doc.doc_info.numberings = {n};
    model::Section s = core::testing::a4_section();
    s.section_def.outline_numbering_id = kOutlineNumbering;
    doc.sections.push_back(std::move(s));
    return doc;
}

// An outline paragraph of one long word, which breaks wherever the width
// its head leaves runs out; it stores no lines.
model::HwpParagraph outline_paragraph() {
    model::HwpParagraph p = model::HwpParagraph::new_empty();
    p.para_shape_id = kOutlineShape;
    p.text = std::string(200, 'x');
    p.char_offsets.clear();
    for (uint32_t i = 0; i < p.text.size(); ++i) p.char_offsets.push_back(i);
    p.char_count = uint32_t(p.text.size() + 1);
    p.char_shapes = {{0, 0}};
    p.has_para_text = true;
    p.line_segs.clear();
    return p;
}

model::HwpParagraph holding(model::Control c) {
    model::HwpParagraph p = model::HwpParagraph::new_empty();
    p.text.clear();
    p.char_offsets.clear();
    p.char_count = 9;
    p.controls.push_back(std::move(c));
    p.control_data.resize(p.controls.size());
    return p;
}

model::HwpCell one_cell(std::vector<model::HwpParagraph> paragraphs) {
    model::HwpCell c;
    c.row_span = c.col_span = 1;
    c.width = kWidth;
    c.height = 1000;
    c.has_margin = true;  // no padding
    c.paragraphs = std::move(paragraphs);
    return c;
}

model::HwpTable one_cell_table(std::vector<model::HwpParagraph> paragraphs) {
    model::HwpTable t;
    t.rows = t.cols = 1;
    t.common.width = kWidth;
    t.common.height = 1000;
    t.cells.push_back(one_cell(std::move(paragraphs)));
    return t;
}

std::vector<uint32_t> starts_of(const model::HwpParagraph& p) {
    std::vector<uint32_t> out;
    for (const auto& s : p.line_segs) out.push_back(s.text_start);
    return out;
}

// The line starts of the outline paragraph set `width` HWPUNIT wide with
// outline numbering `outline_id`.
std::vector<uint32_t> reflowed(const text::ResolvedStyleSet& styles, uint32_t width, uint16_t outline_id) {
    model::HwpParagraph p = outline_paragraph();
    text::reflow_paragraph(p, double(width) * 96.0 / 7200.0, styles, 96.0, outline_id);
    return starts_of(p);
}

DocumentCore core_of(model::HwpDocument doc) {
    DocumentCore core = new_empty_document();
    core.document = std::move(doc);
    core.batch_mode = true;
    core.styles = text::resolve_styles(core.document.doc_info, core.dpi);
    return core;
}

// A cell whose nested table flows as a character and grows: the cell's
// paragraphs are laid out again.
std::vector<uint32_t> cell_after_nested_table_grew() {
    model::HwpTable nested = one_cell_table({outline_paragraph()});
    nested.common.treat_as_char = true;
    nested.common.height = 0;
    nested.common.width = kWidth / 2;
    nested.cells[0].width = kWidth / 2;
    model::HwpDocument doc = outline_document();
    doc.sections[0].paragraphs.push_back(holding(model::Control::make<model::ControlKind::Table>(
        one_cell_table({holding(model::Control::make<model::ControlKind::Table>(std::move(nested))),
                        outline_paragraph()}))));
    DocumentCore core = core_of(std::move(doc));
    refresh_table_after_edit(core, 0, 0, 0);
    return starts_of(core.document.sections[0].paragraphs[0].controls[0].table()->cells[0].paragraphs.at(1));
}

// A picture's caption set again when the picture's properties change.
std::vector<uint32_t> caption_after_picture_changed() {
    model::Picture pic;
    pic.common.width = kWidth;
    pic.common.height = 3600;
    pic.common.attr = 0x20000000;
    pic.component.cur_width = kWidth;
    pic.component.cur_height = 3600;
    model::Caption cap;
    cap.direction = model::CaptionDirection::Bottom;
    cap.max_width = kWidth;
    cap.paragraphs = {outline_paragraph()};
    pic.caption = std::move(cap);
    model::HwpDocument doc = outline_document();
    doc.sections[0].paragraphs.push_back(holding(model::Control::make<model::ControlKind::Picture>(std::move(pic))));
    DocumentCore core = core_of(std::move(doc));
    auto r = set_picture_properties(core, 0, 0, 0, R"({"captionVertAlign":"Top"})");
    EXPECT_TRUE(r);
    return starts_of(core.document.sections[0].paragraphs[0].controls[0].picture()->caption->paragraphs.at(0));
}

model::Control table_of_outline_paragraph() {
    return model::Control::make<model::ControlKind::Table>(one_cell_table({outline_paragraph()}));
}

// The first table's first cell paragraph in `paragraphs`.
const model::HwpParagraph* first_cell_paragraph(const std::vector<model::HwpParagraph>& paragraphs) {
    for (const auto& p : paragraphs)
        for (const auto& c : p.controls)
            if (const model::HwpTable* t = c.table(); t && !t->cells.empty() && !t->cells[0].paragraphs.empty())
                return &t->cells[0].paragraphs[0];
    return nullptr;
}

// A cell paragraph without lines written to HWPX and read back: in the
// body, or on a master page of the first section while a later section
// names no outline numbering.
std::vector<uint32_t> cell_written_to_hwpx(bool on_master_page) {
    model::HwpDocument doc = outline_document();
    if (on_master_page) {
        model::MasterPage mp;
        mp.text_width = kWidth;
        mp.text_height = 10000;
        mp.paragraphs.push_back(holding(table_of_outline_paragraph()));
        doc.sections[0].section_def.master_pages.push_back(std::move(mp));
        doc.sections[0].paragraphs.push_back(model::HwpParagraph::new_empty());
        model::Section later = doc.sections[0];
        later.section_def.master_pages.clear();
        later.section_def.outline_numbering_id = 0;
        doc.sections.push_back(std::move(later));
    } else {
        doc.sections[0].paragraphs.push_back(holding(table_of_outline_paragraph()));
    }
    auto written = serializer::hwpx::serialize_hwpx(doc);
    EXPECT_TRUE(written) << (written ? "" : serializer::fmt_serialize_error(written.error()));
    if (!written) return {};
    auto back = hwpx::parse_hwpx(written->bytes);
    EXPECT_TRUE(back);
    if (!back || back->sections.empty()) return {};
    const model::Section& first = back->sections[0];
    const model::HwpParagraph* p = nullptr;
    if (!on_master_page) p = first_cell_paragraph(first.paragraphs);
    else if (!first.section_def.master_pages.empty())
        p = first_cell_paragraph(first.section_def.master_pages[0].paragraphs);
    EXPECT_TRUE(p) << "no cell read back";
    return p ? starts_of(*p) : std::vector<uint32_t>{};
}

TEST(OutlineHeadReflow, LinesSetAgainOutsideTheBodyKeepTheRoomOfTheSectionsOutlineHead) {
    const text::ResolvedStyleSet styles = text::resolve_styles(outline_document().doc_info, 96.0);
    const std::vector<uint32_t> with_head = reflowed(styles, kWidth, kOutlineNumbering);
    // The head takes room: without it the lines break elsewhere.
    ASSERT_GT(with_head.size(), 2u);
    ASSERT_NE(with_head, reflowed(styles, kWidth, 0));
    struct Case {
        const char* name;
        std::vector<uint32_t> (*lines)();
    };
    for (const Case& c : {Case{"cell after its nested table grew", cell_after_nested_table_grew},
                          Case{"picture caption", caption_after_picture_changed},
                          Case{"cell written to HWPX", [] { return cell_written_to_hwpx(false); }},
                          Case{"master page cell written to HWPX", [] { return cell_written_to_hwpx(true); }}})
        EXPECT_EQ(c.lines(), with_head) << c.name;
}

}  // namespace
}  // namespace drel::core

// Measurement and pagination of a document built from the input bytes:
// paragraphs with arbitrary line segments, breaks, page definitions, tables
// (spans, heights, paddings, captions, nesting), pictures, footnotes, headers
// and new numbers. Every section is measured, paginated and renumbered
// through the document pagination driver, then paginated again after a
// section is marked dirty.
#include <optional>

#include "base/byte_cursor.h"
#include "document_core/pagination_driver.h"
#include "document_core/section_composition.h"
#include "model/document.h"
#include "renderer/composer.h"
#include "renderer/style_resolver.h"

using namespace drel;

namespace {

// Subtracting after widening to int32_t gives negative sizes as well: a line height runs from
// -2000 to 63535, and line spacing from -1000 to 64535.
model::LineSeg make_seg(base::ByteCursor& c) {
    model::LineSeg s;
    s.text_start = c.u8();
    s.vertical_pos = c.i32();
    s.line_height = int32_t(c.u16()) - 2000;
    s.text_height = int32_t(c.u16()) - 2000;
    s.baseline_distance = c.u16();
    s.line_spacing = int32_t(c.u16()) - 1000;
    s.column_start = c.u16();
    s.segment_width = int32_t(c.u16()) - 1000;
    return s;
}

// One byte feeds four fields through overlapping shifts, so their values are not independent. For
// 0x53, treat_as_char is 1, the wrap is 41 % 6 = 5, the vertical reference is 5 % 3 = 2 and the
// vertical alignment is 1 % 3 = 1. The modulo keeps each cast within a small range of enum values.
model::CommonObjAttr make_common(base::ByteCursor& c) {
    model::CommonObjAttr a;
    const uint8_t bits = c.u8();
    a.treat_as_char = bits & 1;
    a.text_wrap = model::TextWrap((bits >> 1) % 6);
    a.vert_rel_to = model::VertRelTo((bits >> 4) % 3);
    a.vert_align = model::VertAlign((bits >> 6) % 3);
    a.horz_rel_to = model::HorzRelTo(c.u8() % 4);
    a.vertical_offset = c.i32();
    a.horizontal_offset = int32_t(c.u16());
    // The width stops at 262140, while the height takes the full 32-bit range and so also covers
    // objects far taller than a page.
    a.width = c.u16() * 4u;
    a.height = c.u32();
    return a;
}

// Declared ahead because make_table and make_paragraphs call each other. Each step into a cell,
// caption or note raises depth by one, and tables and note text are made only below depth 4, which
// ends the recursion at paragraphs of depth 4.
std::vector<model::HwpParagraph> make_paragraphs(base::ByteCursor& c, int depth, size_t max);

model::HwpTable make_table(base::ByteCursor& c, int depth) {
    model::HwpTable t;
    t.common = make_common(c);
    // The grid is at most 6 by 4 and may have no rows or columns, while the cells below use rows 0
    // to 7 and columns 0 to 5. Cells can therefore lie outside the grid, share a slot or have a
    // span of zero.
    t.rows = uint16_t(c.u8() % 7);
    t.cols = uint16_t(c.u8() % 5);
    t.cell_spacing = int16_t(c.u16());
    t.repeat_header = c.u8() & 1;
    t.page_break = model::TablePageBreak(c.u8() % 3);
    const size_t cells = c.u8() % 12;
    for (size_t i = 0; i < cells && c.remaining() > 0; ++i) {
        model::HwpCell cell;
        cell.row = uint16_t(c.u8() % 8);
        cell.col = uint16_t(c.u8() % 6);
        cell.row_span = uint16_t(c.u8() % 4);
        cell.col_span = uint16_t(c.u8() % 3);
        cell.height = c.u32();
        cell.width = c.u16();
        cell.has_margin = c.u8() & 1;
        // Braces evaluate their items from left to right, so the four paddings take their bytes in
        // a fixed order.
        cell.padding = {int16_t(c.u16()), int16_t(c.u16()), int16_t(c.u16()), int16_t(c.u16())};
        cell.is_header = c.u8() & 1;
        cell.text_direction = c.u8() % 2;
        // This call consumes a variable number of bytes, so where the next cell starts in the
        // input depends on the content of this one.
        cell.paragraphs = make_paragraphs(c, depth + 1, 3);
        t.cells.push_back(std::move(cell));
    }
    if (c.u8() & 1) {
        model::Caption cap;
        cap.direction = model::CaptionDirection(c.u8() % 4);
        cap.gap = int16_t(c.u16());
        cap.paragraphs = make_paragraphs(c, depth + 1, 2);
        t.caption = std::move(cap);
    }
    return t;
}

std::vector<model::HwpParagraph> make_paragraphs(base::ByteCursor& c, int depth, size_t max) {
    std::vector<model::HwpParagraph> out;
    // The modulo gives 0 to max: with max = 3, a byte of 7 gives 3 and a byte of 8 gives 0.
    // Testing the remaining input in the loop stops paragraphs being added once the bytes run out.
    const size_t n = std::min<size_t>(c.u8() % (max + 1), max);
    for (size_t i = 0; i < n && c.remaining() > 0; ++i) {
        model::HwpParagraph p;
        const uint8_t kind = c.u8();
        p.text = (kind & 1) ? "text" : "";
        // The offsets hang on their own bit, so a kind of 2 gives an empty text with four offsets
        // and a kind of 1 a text with none.
        if (kind & 2) p.char_offsets = {0, 1, 2, 3};
        // The ids 0 to 2 match the three paragraph styles that the entry point adds; a wider range
        // here would need more styles there.
        p.para_shape_id = uint16_t(c.u8() % 3);
        p.break_type = uint8_t(c.u8() % 5);
        const size_t segs = c.u8() % 5;
        for (size_t k = 0; k < segs; ++k) p.line_segs.push_back(make_seg(c));
        const size_t controls = c.u8() % 4;
        for (size_t k = 0; k < controls && c.remaining() > 0; ++k) {
            switch (c.u8() % 8) {
                case 0:
                    // At depth 4 the choice is spent without adding a control, so a paragraph may
                    // end up with fewer controls than were asked for.
                    if (depth < 4) p.controls.push_back(model::Control::make<model::ControlKind::Table>(make_table(c, depth)));
                    break;
                case 1: {
                    model::Picture pic;
                    pic.common = make_common(c);
                    p.controls.push_back(model::Control::make<model::ControlKind::Picture>(std::move(pic)));
                    break;
                }
                case 2: {
                    model::Note n;
                    n.number = c.u16();
                    // Unlike a table, a note at the depth bound is still added, only without
                    // paragraphs, so empty footnotes are covered too.
                    if (depth < 4) n.paragraphs = make_paragraphs(c, depth + 1, 2);
                    p.controls.push_back(model::Control::make<model::ControlKind::Footnote>(std::move(n)));
                    break;
                }
                case 3: {
                    model::HeaderFooter h;
                    h.apply = model::HeaderFooterApply(c.u8() % 3);
                    p.controls.push_back(model::Control::make<model::ControlKind::Header>(std::move(h)));
                    break;
                }
                case 4: {
                    model::NewNumber nn;
                    nn.number = c.u16();
                    p.controls.push_back(model::Control::make<model::ControlKind::NewNumber>(nn));
                    break;
                }
                case 5: {
                    model::ColumnDef cd;
                    // A count of zero columns is possible, as well as one to three.
                    cd.column_count = uint16_t(c.u8() % 4);
                    cd.same_width = c.u8() & 1;
                    cd.spacing = c.u16();
                    cd.column_type = uint8_t(c.u8() % 3);  // normal, balanced, parallel
                    p.controls.push_back(model::Control::make<model::ControlKind::ColumnDef>(std::move(cd)));
                    break;
                }
                case 6: {
                    model::Equation eq;
                    eq.common = make_common(c);
                    p.controls.push_back(model::Control::make<model::ControlKind::Equation>(std::move(eq)));
                    break;
                }
                default:
                    p.controls.push_back(model::Control::make<model::ControlKind::PageHide>(model::PageHide{}));
                    break;
            }
        }
        out.push_back(std::move(p));
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    base::ByteCursor c(std::span<const uint8_t>(data, size));
    model::HwpDocument doc;
    const size_t sections = c.u8() % 3;
    for (size_t s = 0; s < sections; ++s) {
        model::Section sec;
        auto& pd = sec.section_def.page_def;
        // The page size and the margins are read independently, so the margins can exceed the page
        // and leave no body area.
        pd.width = c.u32(59528);
        pd.height = c.u32(84188);
        pd.margin_top = c.u16();
        pd.margin_bottom = c.u16();
        pd.margin_left = c.u16();
        pd.margin_right = c.u16();
        pd.margin_header = c.u16();
        pd.margin_footer = c.u16();
        sec.section_def.hide_empty_line = c.u8() & 1;
        sec.section_def.page_start_number = c.u8();
        // Top-level paragraphs start at depth 0 with a limit of 40, against 3 in a cell and 2 in a
        // caption or note, so most of the length comes from the body.
        sec.paragraphs = make_paragraphs(c, 0, 40);
        doc.sections.push_back(std::move(sec));
    }
    text::ResolvedStyleSet styles;
    for (double f : {0.0, 13.3, 40.0}) {
        text::ResolvedCharStyle cs;
        cs.font_size = f;
        styles.char_styles.push_back(cs);
    }
    // Each style pairs a spacing type with its own amount: types 0, 1 and 2 get 10, 70 and 130.
    // Only the last one breaks the page, so a paragraph with para_shape_id 2 asks for a page break
    // through its style, whatever its break_type.
    for (uint8_t k = 0; k < 3; ++k) {
        text::ResolvedParaStyle ps;
        ps.line_spacing_type = k;
        ps.line_spacing = 10.0 + 60.0 * k;
        ps.spacing_before = k;
        ps.page_break_before = k == 2;
        styles.para_styles.push_back(ps);
    }
    core::compose_sections(doc.sections, styles, 96.0);
    std::vector<std::vector<text::ComposedParagraph>> composed;
    for (const auto& s : doc.sections) {
        // A list is added for a section without paragraphs too, so that composed keeps the same
        // section and paragraph indices as doc.sections.
        composed.emplace_back();
        for (const auto& p : s.paragraphs) composed.back().push_back(text::compose_paragraph(p));
    }
    std::vector<text::PaginationResult> pagination;
    std::vector<text::MeasuredSection> measured;
    std::vector<bool> dirty;
    std::vector<std::optional<std::vector<bool>>> dirty_paras;
    std::vector<std::vector<uint16_t>> columns;
    core::PaginationFields f{doc, composed, styles, 96.0, pagination, measured, dirty, dirty_paras, columns};
    (void)core::paginate_document_fields(f);
    // The flags start out empty, so this pass runs only if the first call has filled them, and the
    // test keeps dirty[0] within bounds. Reusing f lets the second call start from the results of
    // the first instead of from empty lists.
    if (!dirty.empty()) {
        dirty[0] = true;
        (void)core::paginate_document_fields(f);
    }
    return 0;
}

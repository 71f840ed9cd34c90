#pragma once
// Small documents built in code for pagination tests. At 96 dpi 75 HWPUNIT
// are 1 px; the default page has a body 100 px tall and 480 px wide with no
// margins, so five 20 px lines fill a page.

#include <cstdint>
#include <string>
#include <vector>

#include "model/control.h"
#include "model/paragraph.h"
#include "renderer/composer.h"
#include "renderer/pagination/section_measure.h"
#include "renderer/style_resolver.h"

namespace drel::testing::pg {

inline constexpr double kDpi = 96.0;
inline constexpr int32_t kPx = 75;  // HWPUNIT per pixel at 96 dpi

inline model::PageDef page(int32_t body_px = 100, int32_t width_px = 480) {
    model::PageDef d;
    d.width = uint32_t(width_px * kPx);
    d.height = uint32_t(body_px * kPx);
    return d;
}

inline model::ColumnDef one_column() { return model::ColumnDef{}; }

// n columns of equal width without gaps; type 1 balanced, 2 parallel.
inline model::ColumnDef columns(uint16_t n, uint8_t type = 0) {
    model::ColumnDef d;
    d.column_count = n;
    d.same_width = true;
    d.column_type = type;
    return d;
}

inline model::LineSeg seg(int32_t vpos_px, int32_t height_px = 20, int32_t spacing_px = 0, uint32_t text_start = 0,
                          int32_t width_px = 480) {
    model::LineSeg s;
    s.text_start = text_start;
    s.vertical_pos = vpos_px * kPx;
    s.line_height = height_px * kPx;
    s.text_height = height_px * kPx;
    s.baseline_distance = height_px * kPx * 85 / 100;
    s.line_spacing = spacing_px * kPx;
    s.segment_width = width_px * kPx;
    return s;
}

// A paragraph of `lines` lines of 20 px whose stored layout starts at vpos_px.
inline model::HwpParagraph text_para(size_t lines, int32_t vpos_px = 0, std::string text = "text") {
    model::HwpParagraph p;
    p.text = std::move(text);
    for (uint32_t i = 0; i < p.text.size(); ++i) p.char_offsets.push_back(i);
    for (size_t j = 0; j < lines; ++j) p.line_segs.push_back(seg(vpos_px + int32_t(j) * 20, 20, 0, uint32_t(j)));
    p.char_count = uint32_t(p.text.size() + 1);
    return p;
}

// The measurement that the stored 20 px lines give.
inline text::MeasuredParagraph measured_lines(size_t index, size_t lines, double height = 20.0,
                                              double spacing = 0.0) {
    text::MeasuredParagraph m;
    m.para_index = index;
    m.line_heights.assign(lines, height);
    m.line_spacings.assign(lines, spacing);
    m.total_height = double(lines) * (height + spacing);
    return m;
}

// One char style of 20 px and one para style (percent 100, no spacing).
inline text::ResolvedStyleSet styles() {
    text::ResolvedStyleSet s;
    text::ResolvedCharStyle c;
    c.font_size = 20.0;
    s.char_styles.push_back(c);
    text::ResolvedParaStyle p;
    p.line_spacing = 100.0;
    p.line_spacing_type = 0;
    s.para_styles.push_back(p);
    return s;
}

template <model::ControlKind K>
model::Control control(model::Control::Payload<K> payload) {
    return model::Control::make<K>(std::move(payload));
}

inline model::Control header_control(model::HeaderFooterApply apply = model::HeaderFooterApply::Both) {
    model::HeaderFooter h;
    h.apply = apply;
    return control<model::ControlKind::Header>(std::move(h));
}

inline model::Control footnote_control(uint16_t number, size_t lines = 1) {
    model::Note n;
    n.number = number;
    model::HwpParagraph p;
    for (size_t j = 0; j < lines; ++j) p.line_segs.push_back(seg(int32_t(j) * 10, 10));
    n.paragraphs.push_back(p);
    return control<model::ControlKind::Footnote>(std::move(n));
}

// An endnote whose one paragraph holds `lines` stored lines of 20 px.
inline model::Control endnote_control(uint16_t number, size_t lines = 1, std::string text = "note") {
    model::Note n;
    n.number = number;
    n.paragraphs.push_back(text_para(lines, 0, std::move(text)));
    return control<model::ControlKind::Endnote>(std::move(n));
}

inline model::Control new_number_control(uint16_t number) {
    model::NewNumber n;
    n.number_type = model::NumberType::Page;
    n.number = number;
    return control<model::ControlKind::NewNumber>(n);
}

// A cell of `lines` stored 20 px lines.
inline model::HwpCell cell(uint16_t row, uint16_t col, size_t lines, bool header = false) {
    model::HwpCell c;
    c.row = row;
    c.col = col;
    c.row_span = 1;
    c.col_span = 1;
    c.width = 100 * kPx;
    c.is_header = header;
    c.has_margin = true;  // zero padding
    model::HwpParagraph p;
    for (size_t j = 0; j < lines; ++j) p.line_segs.push_back(seg(int32_t(j) * 20, 20, 0, uint32_t(j)));
    c.paragraphs.push_back(p);
    return c;
}

// A one-column block table whose row r holds row_lines[r] lines of 20 px,
// split at a page end between the lines of its cells.
inline model::HwpTable block_table(const std::vector<size_t>& row_lines, bool header_row = false,
                                   bool repeat_header = false) {
    model::HwpTable t;
    t.common.treat_as_char = false;
    t.common.text_wrap = model::TextWrap::TopAndBottom;
    t.common.vert_rel_to = model::VertRelTo::Para;
    t.common.vert_align = model::VertAlign::Top;
    t.rows = uint16_t(row_lines.size());
    t.cols = 1;
    t.repeat_header = repeat_header;
    t.page_break = model::TablePageBreak::RowBreak;
    for (size_t r = 0; r < row_lines.size(); ++r)
        t.cells.push_back(cell(uint16_t(r), 0, row_lines[r], header_row && r == 0));
    return t;
}

// A paragraph that holds only a block table.
inline model::HwpParagraph table_para(model::HwpTable t, int32_t vpos_px = 0) {
    model::HwpParagraph p;
    model::LineSeg s = seg(vpos_px, 20, 0, 0, 0);
    p.line_segs.push_back(s);
    p.char_count = 9;
    p.controls.push_back(control<model::ControlKind::Table>(std::move(t)));
    return p;
}

// Measures a section with the composer and the fixture styles.
inline text::MeasuredSection measure(const std::vector<model::HwpParagraph>& paras,
                                     const text::ResolvedStyleSet& st) {
    std::vector<text::ComposedParagraph> composed;
    for (const auto& p : paras) composed.push_back(text::compose_paragraph(p));
    return text::measure_section(kDpi, paras, composed, st);
}

}  // namespace drel::testing::pg

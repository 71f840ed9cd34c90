#include "document_core/object_ops.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "base/byte_cursor.h"
#include "base/utf.h"
#include "document_core/document_core.h"
#include "document_core/section_composition.h"
#include "document_core/section_refresh.h"
#include "document_core/square_wrap.h"
#include "document_core/text_editing.h"
#include "renderer/composer/reflow.h"
#include "renderer/pagination/column_areas.h"
#include "renderer/pagination/control_position.h"
#include "serializer/body_text.h"

namespace drel::core {

namespace {

using model::Control;
using model::ControlKind;
using model::HwpParagraph;

std::unexpected<DocumentCoreError> render_error(std::string text) {
    return std::unexpected(DocumentCoreError{DocumentCoreError::RenderError{std::move(text)}});
}

// PARA_HEADER bytes after the first 12 for a paragraph of one run, no range
// tags, one line segment and instance id 0.
const model::Bytes kOneRunHeaderExtra = {0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00};

constexpr model::LineSeg default_line_seg(int32_t segment_width) {
    return model::LineSeg{0, 0, 1000, 1000, 850, 600, 0, segment_width, 0x60000};
}

// A paragraph of no text ending a list (cells, text boxes).
HwpParagraph list_paragraph(uint16_t para_shape, uint32_t char_shape, int32_t segment_width) {
    HwpParagraph p = model::new_empty_paragraph();
    p.para_shape_id = para_shape;
    p.char_shapes = {model::CharShapeRef{0, char_shape}};
    p.char_count = 1;
    p.char_count_msb = true;
    p.raw_extra = kOneRunHeaderExtra;
    p.line_segs = {default_line_seg(segment_width)};
    return p;
}

uint32_t first_char_shape(const HwpParagraph& p) { return p.char_shapes.empty() ? 0 : p.char_shapes.front().char_shape_id; }

// ---- tables -----------------------------------------------------------------

// The first border fill with four solid sides of some width (1-based id), or
// a new one of thin black solid sides.
uint16_t table_border_fill_id(model::HwpDocument& doc) {
    auto& fills = doc.doc_info.border_fills;
    for (size_t i = 0; i < fills.size(); ++i) {
        const auto& b = fills[i].borders;
        if (std::all_of(b.begin(), b.end(), [](const model::BorderLine& l) { return l.line_type == 1 && l.width != 0; }))
            return static_cast<uint16_t>(std::min<size_t>(i + 1, 0xFFFF));
    }
    model::BorderFill fill;
    for (auto& side : fill.borders) side = model::BorderLine{1, 1, 0};
    fill.diagonal = model::BorderLine{1, 0, 0};
    fill.attr = 0;
    fill.center_line = 0;
    fills.push_back(std::move(fill));
    doc.doc_info.raw_stream.reset();
    return static_cast<uint16_t>(std::min<size_t>(fills.size(), 0xFFFF));
}

model::Bytes table_ctrl_header(uint32_t width, uint32_t height, uint16_t rows, uint16_t cols) {
    uint32_t instance = 0x7C150000u + uint32_t{cols} * 256u + uint32_t{rows} * 38710u + width;
    if (instance == 0) instance = 0x7C154B69u;
    model::Bytes out;
    base::put_le<uint32_t>(out, 0x002A2310u);
    base::put_le<uint32_t>(out, 0);  // vertical offset
    base::put_le<uint32_t>(out, 0);  // horizontal offset
    base::put_le<uint32_t>(out, width);
    base::put_le<uint32_t>(out, height);
    base::put_le<uint32_t>(out, 0);  // z-order
    for (int i = 0; i < 4; ++i) base::put_le<uint16_t>(out, 283);
    base::put_le<uint32_t>(out, instance);
    base::put_le<uint16_t>(out, 0);
    return out;
}

// ---- shapes -----------------------------------------------------------------

enum class ShapeBuild : uint8_t { Rectangle, TextBox, Ellipse, Arc, Polygon, Line, Connector };

struct KindEntry {
    std::string_view name;
    ShapeBuild build;
    const char* code;
    std::string_view description;
    uint32_t connector_type;
};

constexpr std::string_view kGenericDescription = "그리기 개체.";

constexpr KindEntry kKinds[] = {
    {"rectangle", ShapeBuild::Rectangle, "$rec", "사각형입니다.", 0},
    {"textbox", ShapeBuild::TextBox, "$rec", "글상자입니다.", 0},
    {"ellipse", ShapeBuild::Ellipse, "$ell", "타원입니다.", 0},
    {"arc", ShapeBuild::Arc, "$arc", "호입니다.", 0},
    {"polygon", ShapeBuild::Polygon, "$pol", "다각형입니다.", 0},
    {"line", ShapeBuild::Line, "$lin", "선입니다.", 0},
    {"connector-straight", ShapeBuild::Connector, "$col", "직선 연결선입니다.", 0},
    {"connector-straight-arrow", ShapeBuild::Connector, "$col", kGenericDescription, 1},
    {"connector-stroke", ShapeBuild::Connector, "$col", "꺾인 연결선입니다.", 3},
    {"connector-stroke-arrow", ShapeBuild::Connector, "$col", kGenericDescription, 4},
    {"connector-arc", ShapeBuild::Connector, "$col", "곡선 연결선입니다.", 6},
    {"connector-arc-arrow", ShapeBuild::Connector, "$col", kGenericDescription, 7},
};

KindEntry kind_entry(std::string_view name) {
    for (const auto& k : kKinds)
        if (k.name == name) return k;
    return {name, ShapeBuild::Rectangle, "$rec", kGenericDescription, 0};
}

model::TextWrap wrap_from_name(std::string_view name) {
    if (name == "Square") return model::TextWrap::Square;
    if (name == "Tight") return model::TextWrap::Tight;
    if (name == "Through") return model::TextWrap::Through;
    if (name == "TopAndBottom") return model::TextWrap::TopAndBottom;
    if (name == "BehindText") return model::TextWrap::BehindText;
    return model::TextWrap::InFrontOfText;
}

uint32_t add_sat(uint32_t a, uint32_t b) {
    return a > std::numeric_limits<uint32_t>::max() - b ? std::numeric_limits<uint32_t>::max() : a + b;
}

// 1 + the largest z-order of the drawing objects among the section's body
// paragraphs; 0 without any.
uint32_t next_z_order(const model::Section& section) {
    std::optional<int32_t> top;
    for (const auto& p : section.paragraphs)
        for (const auto& c : p.controls)
            if (const auto* s = c.shape()) top = top ? std::max(*top, s->common().z_order) : s->common().z_order;
    return top ? static_cast<uint32_t>(*top) + 1u : 0u;
}

// The lines of body paragraph `para`, composed across its column, set
// beside the first square object of paragraph `holder` above it that leaves
// a piece of the column when it starts above the object's foot, in the
// pieces its text flow gives, as the load sets the paragraphs after an
// object's own; the composed lines after it move with its end.
void set_head_beside_square_object(DocumentCore& core, size_t section, size_t holder, size_t para, uint16_t outline,
                                   const text::NoteMarkShapes& notes) {
    auto& paras = core.document.sections[section].paragraphs;
    HwpParagraph& head = paras[para];
    if (paras[holder].line_segs.empty() || head.line_segs.empty() || !runs_beside_square_object(head)) return;
    const auto [areas, column] = body_paragraph_column(core, section, para);
    if (areas.columns.empty()) return;
    const text::Rect& col = areas.columns[column];
    for (const model::Control& c : paras[holder].controls) {
        const model::CommonObjAttr* cm = square_set_object(c);
        if (!cm || cm->vert_align != model::VertAlign::Top) continue;
        const auto pieces = free_pieces_beside(c, *cm, areas, col, core.dpi);
        if (pieces.empty()) continue;
        const auto [top, bottom] =
            object_band(c, *cm, paras[holder].line_segs.front().vertical_pos, core.styles, core.dpi);
        if (head.line_segs.front().vertical_pos >= bottom) return;
        const int64_t end = lines_end_of(head);
        const int64_t col_w = std::lround(col.width * 7200.0 / core.dpi);
        if (set_lines_in_pieces(head, pieces, col_w, top, bottom, core.styles, core.dpi, outline, notes))
            move_lines_after(paras, para, lines_end_of(head) - end, true);
        return;
    }
}

}  // namespace

std::expected<std::string, DocumentCoreError> insert_table(DocumentCore& core, size_t section, size_t para,
                                                           size_t char_offset, uint16_t rows, uint16_t cols) {
    auto& sections = core.document.sections;
    if (section >= sections.size())
        return render_error(fmt::format("구역 인덱스 {} 범위 초과 (총 {}개)", section, sections.size()));
    auto& paras = sections[section].paragraphs;
    if (para >= paras.size()) return render_error(fmt::format("문단 인덱스 {} 범위 초과", para));
    if (rows == 0 || cols == 0 || cols > 256 || uint32_t{rows} * cols > kMaxInsertedTableCells)
        return render_error(fmt::format("행/열 수 범위 오류 (행={}, 열={}, 열은 1~256)", rows, cols));

    const model::PageDef& page = sections[section].section_def.page_def;
    int32_t body_width = static_cast<int32_t>(page.width - page.margin_left - page.margin_right);
    // Among columns, the table is as wide as the column its paragraph
    // stands in.
    if (const auto [areas, column] = body_paragraph_column(core, section, para); areas.columns.size() > 1)
        body_width = std::min<int32_t>(
            body_width, static_cast<int32_t>(std::lround(areas.columns[column].width * 7200.0 / core.dpi)));
    const int64_t wide = int64_t{body_width} - 566;
    const uint32_t table_width = wide >= 7201 ? static_cast<uint32_t>(wide) : 7200u;
    const uint32_t col_width = table_width / cols;

    const HwpParagraph& host = paras[para];
    const uint16_t host_ps = host.para_shape_id;
    const uint32_t host_cs = first_char_shape(host);

    const uint16_t border_fill = table_border_fill_id(core.document);

    model::HwpTable table;
    table.rows = rows;
    table.cols = cols;
    table.cell_spacing = 0;
    table.padding = {510, 510, 141, 141};
    table.border_fill_id = border_fill;
    table.row_sizes.assign(rows, cols);
    table.cells.reserve(size_t{rows} * cols);
    for (uint16_t i = 0; i < rows; ++i) {
        for (uint16_t j = 0; j < cols; ++j) {
            model::HwpCell cell;
            cell.col = j;
            cell.row = i;
            cell.col_span = 1;
            cell.row_span = 1;
            cell.width = col_width;
            cell.height = 282;
            cell.padding = {510, 510, 141, 141};
            cell.border_fill_id = border_fill;
            cell.vertical_align = model::VertAlign::Center;
            cell.text_direction = 0;
            cell.paragraphs.push_back(list_paragraph(host_ps, host_cs, static_cast<int32_t>(col_width) - 282));
            table.cells.push_back(std::move(cell));
        }
    }
    model::rebuild_cell_grid(table);
    table.attr = 6;
    table.page_break = model::TablePageBreak::None;
    table.repeat_header = false;
    table.outer_margin = {283, 283, 283, 283};
    table.dirty = true;

    model::CommonObjAttr& common = table.common;
    common.width = col_width * cols;
    common.height = uint32_t{rows} * 1282u;
    common.treat_as_char = false;
    common.flow_with_text = true;
    common.allow_overlap = false;
    common.vert_rel_to = model::VertRelTo::Para;
    common.horz_rel_to = model::HorzRelTo::Para;
    common.vert_align = model::VertAlign::Top;
    common.horz_align = model::HorzAlign::Left;
    common.width_rel_to = model::SizeRelTo::Absolute;
    common.height_rel_to = model::SizeRelTo::Absolute;
    common.text_wrap = model::TextWrap::TopAndBottom;
    // The object's margins are the table's outer ones, as its header reads.
    for (size_t k = 0; k < 4; ++k) common.margins[k] = static_cast<uint16_t>(table.outer_margin[k]);
    table.raw_ctrl_data = table_ctrl_header(common.width, common.height, rows, cols);

    HwpParagraph table_para = model::new_empty_paragraph();
    table_para.char_count = 9;
    table_para.control_mask = 0x800;
    table_para.para_shape_id = host_ps;
    table_para.char_shapes = {model::CharShapeRef{0, host_cs}};
    table_para.controls.push_back(Control::make<ControlKind::Table>(std::move(table)));
    // Among lines drel composed, the paragraphs put in (and the one split
    // for them) are composed and placed as the load composes and places
    // them, the table's cells with them; elsewhere (a section of nothing but
    // blank paragraphs too) they keep the lines made for them here.
    const bool composed = lines_composed_here(paras) &&
                          std::ranges::any_of(paras, [](const HwpParagraph& p) { return p.line_segs_reflowed; });
    if (composed)
        for (model::HwpCell& cell : table_para.controls.back().table()->cells)
            for (HwpParagraph& p : cell.paragraphs) p.line_segs.assign(1, model::LineSeg{.tag = 0x60000});
    table_para.control_data.resize(1);
    table_para.raw_extra = kOneRunHeaderExtra;
    table_para.has_para_text = true;

    HwpParagraph trailing = model::new_empty_paragraph();
    trailing.char_count = 1;
    trailing.para_shape_id = host_ps;
    trailing.char_shapes = {model::CharShapeRef{0, host_cs}};
    trailing.line_segs = {default_line_seg(static_cast<int32_t>(table_width))};
    trailing.raw_extra = kOneRunHeaderExtra;

    sections[section].mark_modified();

    // Among lines drel composed, the paragraphs from `para` on that stand
    // beside a square object of a paragraph above it (their first lines
    // above the object's foot) run across the column once the table stands
    // between them and the object, as the load sets them.
    size_t beside_after = 0;
    std::optional<size_t> holder;
    // The foot of the band the holder's square tables keep clear: the new
    // table is set below another table, as the pages draw it.
    std::optional<int64_t> table_foot;
    // Of its other square objects (pictures, drawing objects): below them
    // the line above takes the room in its spacing.
    std::optional<int64_t> object_foot;
    if (composed) holder = square_object_holder(paras, para);
    if (holder && *holder < para && !paras[*holder].line_segs.empty()) {
        int64_t foot = std::numeric_limits<int64_t>::min();
        const int64_t y0 = paras[*holder].line_segs.front().vertical_pos;
        for (const model::Control& c : paras[*holder].controls) {
            const model::CommonObjAttr* cm = square_set_object(c);
            if (cm) {
                const int64_t bottom = object_band(c, *cm, y0, core.styles, core.dpi).second;
                std::optional<int64_t>& at = c.table() ? table_foot : object_foot;
                at = at ? std::max(*at, bottom) : bottom;
            }
            if (!cm) cm = page_set_object(c);
            if (cm) foot = std::max(foot, object_band(c, *cm, y0, core.styles, core.dpi).second);
        }
        for (size_t k = para; k < paras.size() && runs_beside_square_object(paras[k]) && !paras[k].line_segs.empty() &&
                              paras[k].line_segs.front().vertical_pos < foot;
             ++k)
            ++beside_after;
    }

    size_t placed = para + 1;
    HwpParagraph& target = paras[para];
    const bool has_text = !target.text.empty();
    const bool has_controls = !target.controls.empty();
    // The paragraphs put in: from `first`, `added` of them.
    size_t first = para + 1, added = 3;
    if (has_text && char_offset != 0) {
        HwpParagraph tail = target.split_paragraph_at(char_offset);
        paras.insert(paras.begin() + static_cast<std::ptrdiff_t>(para + 1), std::move(tail));
        paras.insert(paras.begin() + static_cast<std::ptrdiff_t>(para + 1), std::move(table_para));
    } else if (has_text || char_offset != 0 || has_controls) {
        if (has_text && !has_controls) placed = para;
        paras.insert(paras.begin() + static_cast<std::ptrdiff_t>(placed), std::move(table_para));
        first = placed;
        added = 2;
    } else {
        placed = para;
        paras[para] = std::move(table_para);
        added = 1;
    }
    paras.insert(paras.begin() + static_cast<std::ptrdiff_t>(placed + 1), std::move(trailing));
    body_paragraphs_inserted(core, section, first, added);
    if (composed) {
        // The paragraph at `para` was split or replaced unless the table
        // went in after it or before it whole.
        const bool para_changed = first > para && (has_text ? char_offset != 0 : !has_controls && char_offset == 0);
        const size_t from = para_changed ? para : first;
        const double body = text::column_areas(sections[section].section_def.page_def, {}, core.dpi).body_area.width;
        const uint16_t outline = core.document.outline_numbering_of(section);
        const text::NoteMarkShapes notes = note_marks_of(core.document, section);
        // The paragraphs that stood beside the object and now follow the
        // table: the one at `para` too when the table went in before it
        // whole (it stays above the table, or the table took it, otherwise).
        const bool para_below = has_text && char_offset == 0 && !has_controls;
        size_t to = first + added;
        if (beside_after > 0) to += beside_after - (para_below ? 0 : 1);
        to = std::min(to, paras.size());
        for (size_t i = from; i < to; ++i)
            compose_edited_paragraph(paras, i, body, 0.0, false, core.styles, core.dpi, outline, notes);
        // Placed together: a paragraph after the table's stands below it.
        place_composed_lines(paras, from, to - from, core.styles, core.dpi);
        // The part of a split paragraph left above the table still starts
        // beside the object: its lines run beside it, as the load sets them.
        if (holder && *holder < para && has_text && char_offset != 0)
            set_head_beside_square_object(core, section, *holder, para, outline, notes);
        // Started beside a square object above, the table's paragraph and
        // the ones after it go below that object's foot, as the load sets
        // them.
        if (table_foot && placed > 0 && !paras[placed].line_segs.empty()) {
            const int64_t start = paras[placed].line_segs.front().vertical_pos;
            if (start < *table_foot) move_lines_after(paras, placed - 1, *table_foot - start, true);
        }
        if (object_foot && placed > 0 && !paras[placed].line_segs.empty()) {
            const int64_t start = paras[placed].line_segs.front().vertical_pos;
            if (start < *object_foot) move_lines_below_foot(paras, placed - 1, *object_foot - start);
        }
    }

    if (auto paged = restyle_and_paginate(core, section); !paged) return std::unexpected(paged.error());
    core.events.push_back(DocumentEvent{DocumentEventKind::TableRowInserted, {section, placed, 0, 0}});
    return fmt::format("{{\"ok\":true,\"paraIdx\":{},\"controlIdx\":0}}", placed);
}

model::ShapeObject build_inserted_shape(const ShapeRequest& r, uint32_t z, uint16_t para_shape_id,
                                        uint32_t char_shape_id) {
    const KindEntry kind = kind_entry(r.kind);
    const uint32_t w = r.width;
    const uint32_t h = r.height;
    const uint32_t x = static_cast<uint32_t>(r.horz_offset);
    const uint32_t y = static_cast<uint32_t>(r.vert_offset);
    const uint32_t seed = w + 3u * x + 27u * h + 7u * y + 256u * z + 0x7DE30000u;
    const bool text_box = kind.build == ShapeBuild::TextBox;

    model::CommonObjAttr common;
    common.width = w;
    common.height = h;
    common.vertical_offset = r.vert_offset;
    common.horizontal_offset = r.horz_offset;
    common.treat_as_char = r.treat_as_char;
    common.vert_rel_to = text_box ? model::VertRelTo::Para : model::VertRelTo::Paper;
    common.horz_rel_to = text_box ? model::HorzRelTo::Column : model::HorzRelTo::Paper;
    common.vert_align = model::VertAlign::Top;
    common.horz_align = model::HorzAlign::Left;
    common.width_rel_to = model::SizeRelTo::Absolute;
    common.height_rel_to = model::SizeRelTo::Absolute;
    common.flow_with_text = false;
    common.allow_overlap = false;
    common.text_wrap = wrap_from_name(r.wrap);
    common.z_order = static_cast<int32_t>(z);
    common.instance_id = seed | 0x40000000u;
    const uint16_t margin = text_box ? 283 : 0;
    common.margins = {margin, margin, margin, margin};
    common.description = std::string(kind.description);
    // Drawings are numbered as figures (bit 26, which no field holds); every
    // other bit of the word comes from the fields above, so the word says
    // what they say.
    common.attr = text_box ? 0 : 0x04000000u;
    common.attr = serializer::object_attr_word(common);

    model::DrawingObjAttr drawing;
    model::ShapeComponent& comp = drawing.component;
    comp.ctrl_id = model::make_ctrl_id(kind.code);
    comp.org_width = comp.cur_width = w;
    comp.org_height = comp.cur_height = h;
    comp.rotation = 0;
    comp.rotation_center_x = static_cast<int32_t>(w / 2);
    comp.rotation_center_y = static_cast<int32_t>(h / 2);
    comp.flags = 0x00080000u;
    comp.horz_flip = comp.vert_flip = false;
    comp.rotate_image = false;
    drawing.instance_id = (seed & 0x3FFFFFFFu) + 1u;
    drawing.line = model::ShapeBorderLine{0, 33, 0xD1000041u, 0};
    const bool unfilled = kind.build == ShapeBuild::Line || kind.build == ShapeBuild::Connector;
    drawing.fill = model::FillInfo{};
    if (!unfilled) {
        drawing.fill.fill_type = model::FillType::Solid;
        drawing.fill.solid = model::SolidFill{0xFFFFFF, 0, -1};
    }
    if (text_box) {
        model::DrawText box;
        box.list_attr = 0x20;
        box.vert_align = model::VertAlign::Center;
        box.margins = {283, 283, 283, 283};
        box.max_width = w;
        box.raw.assign(13, 0);
        box.paragraphs.push_back(
            list_paragraph(para_shape_id, char_shape_id, w >= 1020 ? static_cast<int32_t>(w - 1020) : 0));
        drawing.text_box = std::move(box);
    }

    const int32_t sw = static_cast<int32_t>(w);
    const int32_t sh = static_cast<int32_t>(h);
    const model::Point line_start{r.horz_flip ? sw : 0, r.vert_flip ? sh : 0};
    const model::Point line_end{r.horz_flip ? 0 : sw, r.vert_flip ? 0 : sh};

    switch (kind.build) {
        case ShapeBuild::Rectangle:
        case ShapeBuild::TextBox: {
            model::RectangleShape s;
            s.common = common;
            s.drawing = std::move(drawing);
            s.round_ratio = 0;
            s.x = {0, sw, sw, 0};
            s.y = {0, 0, sh, sh};
            return model::ShapeObject{std::move(s)};
        }
        case ShapeBuild::Ellipse: {
            model::EllipseShape s;
            s.common = common;
            s.drawing = std::move(drawing);
            s.attr = 0;
            s.center = {sw / 2, sh / 2};
            s.axis1 = {sw, sh / 2};
            s.axis2 = {sw / 2, sh};
            s.start1 = s.end1 = s.start2 = s.end2 = {sw, sh / 2};
            return model::ShapeObject{std::move(s)};
        }
        case ShapeBuild::Arc: {
            model::ArcShape s;
            s.common = common;
            s.drawing = std::move(drawing);
            s.arc_type = 0;
            s.center = {sw / 2, sh / 2};
            s.axis1 = {sw, sh / 2};
            s.axis2 = {sw / 2, 0};
            return model::ShapeObject{std::move(s)};
        }
        case ShapeBuild::Polygon: {
            model::PolygonShape s;
            s.common = common;
            s.drawing = std::move(drawing);
            s.points = r.points.empty() ? std::vector<model::Point>{{sw / 2, 0}, {sw, sh}, {0, sh}} : r.points;
            return model::ShapeObject{std::move(s)};
        }
        case ShapeBuild::Line: {
            model::LineShape s;
            s.common = common;
            s.drawing = std::move(drawing);
            s.start = line_start;
            s.end = line_end;
            s.is_reverse_hv = r.horz_flip || r.vert_flip;
            return model::ShapeObject{std::move(s)};
        }
        case ShapeBuild::Connector: {
            model::LineShape s;
            s.common = common;
            s.drawing = std::move(drawing);
            s.start = line_start;
            s.end = line_end;
            s.is_reverse_hv = false;
            model::Connector conn;
            conn.kind = kind.connector_type;
            conn.raw = {0x1A, 0x00, 0x00, 0x00, 0x00, 0x00};
            if (conn.kind != 0 && conn.kind != 1) {
                conn.control_points = {{s.start.x, s.start.y, 3}, {s.end.x, s.start.y, 2}, {s.end.x, s.end.y, 26}};
            }
            s.connector = std::move(conn);
            return model::ShapeObject{std::move(s)};
        }
    }
    return model::ShapeObject{};
}

std::expected<std::string, DocumentCoreError> insert_shape(DocumentCore& core, size_t section, size_t para,
                                                           size_t char_offset, const ShapeRequest& request) {
    auto& sections = core.document.sections;
    if (section >= sections.size()) return render_error(fmt::format("구역 인덱스 {} 범위 초과", section));
    auto& paras = sections[section].paragraphs;
    if (para >= paras.size()) return render_error(fmt::format("문단 인덱스 {} 범위 초과", para));
    if (request.width == 0 && request.height == 0) return render_error("폭과 높이가 모두 0입니다");

    HwpParagraph& p = paras[para];
    const uint32_t z = next_z_order(sections[section]);
    model::ShapeObject shape = build_inserted_shape(request, z, p.para_shape_id, first_char_shape(p));

    sections[section].mark_modified();

    const std::vector<size_t> indices = text::control_char_indices(p);
    size_t c = p.controls.size();
    for (size_t i = 0; i < indices.size(); ++i) {
        if (indices[i] > char_offset) {
            c = i;
            break;
        }
    }

    const std::u32string chars = base::utf8_to_utf32(p.text);
    const size_t k = std::min(char_offset, chars.size());
    uint32_t q = 0;
    if (k < p.char_offsets.size()) {
        q = p.char_offsets[k];
    } else if (!p.char_offsets.empty()) {
        q = p.char_offsets.back();
        if (!chars.empty()) q = add_sat(q, model::paragraph_units(chars.back()));
    }

    p.control_data.resize(p.controls.size());
    p.controls.insert(p.controls.begin() + static_cast<std::ptrdiff_t>(c), Control::make<ControlKind::Shape>(std::move(shape)));
    p.control_data.insert(p.control_data.begin() + static_cast<std::ptrdiff_t>(c), std::nullopt);
    for (auto& fr : p.field_ranges)
        if (fr.control_idx >= c) ++fr.control_idx;

    if (k < p.char_offsets.size()) {
        std::vector<uint32_t> offsets = p.char_offsets.to_vector();
        for (size_t i = k; i < offsets.size(); ++i) offsets[i] = add_sat(offsets[i], 8);
        p.char_offsets = offsets;
    }
    for (auto& cs : p.char_shapes)
        if (cs.start != 0 && cs.start >= q) cs.start = add_sat(cs.start, 8);
    for (auto& ls : p.line_segs)
        if (ls.text_start != 0 && ls.text_start >= q) ls.text_start = add_sat(ls.text_start, 8);
    for (auto& rt : p.range_tags) {
        if (rt.start >= q) rt.start = add_sat(rt.start, 8);
        if (rt.end >= q) rt.end = add_sat(rt.end, 8);
    }
    p.char_count = add_sat(p.char_count, 8);
    p.control_mask |= 0x800;
    p.has_para_text = true;

    // Set square or top and bottom from the paragraph, the object sends the
    // paragraph's lines beside or below it: they are laid out again as an
    // edit lays them out, and the lines after them follow.
    if (const model::CommonObjAttr& cm = p.controls[c].shape()->common();
        !cm.treat_as_char && cm.vert_rel_to == model::VertRelTo::Para &&
        (cm.text_wrap == model::TextWrap::TopAndBottom || cm.text_wrap == model::TextWrap::Square))
        reflow_body_paragraph(core, section, para);

    recompose_section(core, section);
    if (!core.batch_mode)
        if (auto paged = paginate_document(core); !paged) return std::unexpected(paged.error());
    core.events.push_back(DocumentEvent{DocumentEventKind::PictureInserted, {section, para, 0, 0}});
    return fmt::format("{{\"ok\":true,\"paraIdx\":{},\"controlIdx\":{}}}", para, c);
}

}  // namespace drel::core

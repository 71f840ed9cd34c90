// Object details of the structure dump: table cells, drawing objects,
// placement and shape elements.
#include <algorithm>

#include "base/numeric.h"
#include "base/utf.h"
#include "cli/dump_objects.h"

namespace drel::cli::dump {

namespace {

// Groups deeper than this are not expanded further (hostile files).
constexpr int kMaxGroupDepth = 64;

// Joins the segments into one run for the end of a paragraph line, such as "ls[0] vpos=0 lh=1000
// ls=600, ls[1] vpos=1600 lh=1000 ls=600". A paragraph without segments gives an empty string, so
// the caller needs no test of its own.
std::string line_seg_brief(const model::HwpParagraph& p) {
    std::string s;
    for (size_t i = 0; i < p.line_segs.size(); ++i) {
        const auto& l = p.line_segs[i];
        if (i) s += ", ";
        s += fmt::format("ls[{}] vpos={} lh={} ls={}", i, l.vertical_pos, l.line_height, l.line_spacing);
    }
    return s;
}

void dump_line_info(Out& o, const model::DrawingObjAttr& d, const std::string& I) {
    // The width in :#010x counts the 0x, so a colour of 255 prints as 0x000000ff; the attribute
    // word gets at least four digits and grows when it needs more.
    o.line("{}  선: color={:#010x}, width={}, style={:#06x}", I, d.line.color, d.line.width, d.line.attr);
}

// Prints the box's own line, then one line for each paragraph and, deeper still, one for each line
// segment. Controls inside the box are counted but not expanded, so a table in a text box shows up
// here only as a number.
void dump_text_box(Out& o, const model::DrawText& tb, const std::string& I) {
    o.line("{}  글상자: list_attr={:#010x}, margins=({},{},{},{}), max_width={}, paras={}", I, tb.list_attr,
           tb.margins[0], tb.margins[1], tb.margins[2], tb.margins[3], tb.max_width, tb.paragraphs.size());
    for (size_t p = 0; p < tb.paragraphs.size(); ++p) {
        const auto& para = tb.paragraphs[p];
        std::string shown;
        // The marker for an empty paragraph stands without quotes, which tells it from a text that
        // happens to read the same. The limit counts characters, not bytes: 60 are shown whole,
        // while 61 become the first 60 with "..." inside the closing quote.
        if (para.text.empty())
            shown = "(빈)";
        else if (base::char_count(para.text) <= 60)
            shown = q(para.text);
        else
            shown = q(first_chars(para.text, 60) + "...");
        o.line("{}    p[{}]: ps_id={}, cc={}, text={}, ls_count={}, ctrls={}", I, p, para.para_shape_id,
               para.char_count, shown, para.line_segs.size(), para.controls.size());
        for (size_t s = 0; s < para.line_segs.size(); ++s) {
            const auto& l = para.line_segs[s];
            o.line("{}      ls[{}]: vpos={}, lh={}, th={}, bl={}, cs={}, sw={}", I, s, l.vertical_pos, l.line_height,
                   l.text_height, l.baseline_distance, l.column_start, l.segment_width);
        }
    }
}

// Prints the heading line of the shape's kind, then its placement and element lines, and for a
// group calls itself on the children. `depth` counts the groups around the shape and is 0 for the
// outermost one.
void dump_shape_object_at(Out& o, const model::ShapeObject& shape, const std::string& I, int depth) {
    const auto& common = shape.common();
    const auto& element = shape.component();
    // Captures by reference, which holds because it is called only inside this call. The cases
    // call it after their heading line, and some print more lines behind it.
    auto placement_and_element = [&] {
        dump_object_placement(o, common, I);
        dump_shape_element(o, element, I);
    };
    // There is no default case, so a kind not listed prints nothing. The cases dereference get_if
    // without a test and so rely on kind() naming the alternative that is really held.
    switch (shape.kind()) {
        case model::ShapeKind::Line: {
            const auto& s = *shape.get_if<model::LineShape>();
            o.line("{}[직선] start=({},{}) end=({},{})", I, s.start.x, s.start.y, s.end.x, s.end.y);
            dump_line_info(o, s.drawing, I);
            placement_and_element();
            break;
        }
        case model::ShapeKind::Rectangle: {
            const auto& s = *shape.get_if<model::RectangleShape>();
            o.line("{}[사각형] round={}%", I, s.round_ratio);
            dump_line_info(o, s.drawing, I);
            std::string image;
            // Without an image the suffix stays empty and the line ends after the fill type.
            if (s.drawing.fill.image)
                image = fmt::format(", image=bin_data_id={}, mode={}", s.drawing.fill.image->bin_id,
                                    name(s.drawing.fill.image->mode));
            o.line("{}  채우기: {}{}", I, name(s.drawing.fill.fill_type), image);
            placement_and_element();
            if (s.drawing.text_box) dump_text_box(o, *s.drawing.text_box, I);
            break;
        }
        case model::ShapeKind::Ellipse:
            o.line("{}[타원]", I);
            placement_and_element();
            break;
        case model::ShapeKind::Arc:
            o.line("{}[호]", I);
            placement_and_element();
            break;
        case model::ShapeKind::Polygon: {
            const auto& s = *shape.get_if<model::PolygonShape>();
            o.line("{}[다각형] points={}", I, s.points.size());
            placement_and_element();
            // minmax_element on an empty range returns the end iterator, which must not be
            // dereferenced, so a polygon without points gets no range line. The two axes are
            // searched apart: points (0,5) and (10,2) give x=[0,10], y=[2,5].
            if (!s.points.empty()) {
                auto [minx, maxx] = std::minmax_element(s.points.begin(), s.points.end(),
                                                        [](auto& a, auto& b) { return a.x < b.x; });
                auto [miny, maxy] = std::minmax_element(s.points.begin(), s.points.end(),
                                                        [](auto& a, auto& b) { return a.y < b.y; });
                o.line("{}  좌표범위: x=[{},{}], y=[{},{}]", I, minx->x, maxx->x, miny->y, maxy->y);
            }
            break;
        }
        case model::ShapeKind::Curve:
            o.line("{}[곡선] points={}", I, shape.get_if<model::CurveShape>()->points.size());
            placement_and_element();
            break;
        case model::ShapeKind::Group: {
            const auto& g = *shape.get_if<model::GroupShape>();
            o.line("{}[묶음] children={}", I, g.children.size());
            placement_and_element();
            // Groups at depths 0 to 63 list their children; one at depth 64 still prints its
            // heading, child count and placement, then ends the recursion.
            if (depth >= kMaxGroupDepth) break;
            const std::string C = I + "  ";
            for (size_t c = 0; c < g.children.size(); ++c) {
                // Written without a line end, so the child's heading continues on the same line.
                // That heading begins with the indent again, which leaves extra blanks after
                // "child[0]".
                o.text(fmt::format("{}child[{}] ", C, c));
                dump_shape_object_at(o, g.children[c], C, depth + 1);
            }
            break;
        }
        case model::ShapeKind::Picture:
            o.line("{}[그림] bin_data_id={}", I, shape.get_if<model::Picture>()->bin_data_id);
            placement_and_element();
            break;
        case model::ShapeKind::Chart: {
            const auto& s = *shape.get_if<model::ChartShape>();
            o.line("{}[차트] type={} series={} raw_chart_data={}B", I, name(s.chart_type), s.series.size(),
                   s.raw_chart_data.size());
            placement_and_element();
            break;
        }
        case model::ShapeKind::Ole: {
            const auto& s = *shape.get_if<model::OleShape>();
            o.line("{}[OLE] bin_data_id={} extent={}x{} flags=0x{:02X} raw={}B", I, s.bin_data_id, s.extent_x,
                   s.extent_y, s.flags, s.raw.size());
            placement_and_element();
            break;
        }
    }
}

}  // namespace

// For each cell prints a summary line, the field name if it has one, and then its paragraphs with
// their controls and nested tables. The caller sets the starting depth; tables inside cells are
// printed by a recursive call one level deeper.
void dump_table_cells(Out& o, const model::HwpTable& table, const std::string& I, int depth) {
    for (size_t i = 0; i < table.cells.size(); ++i) {
        const auto& cell = table.cells[i];
        std::string text;
        for (size_t k = 0; k < cell.paragraphs.size(); ++k) {
            // The bar separates paragraphs, empty ones included: "A", "" and "B" become "A||B".
            if (k) text += "|";
            text += first_chars(cell.paragraphs[k].text, 30);
        }
        o.line("{}셀[{}] r={},c={} rs={},cs={} h={} w={} pad=({},{},{},{}) aim={} bf={} paras={} text={}", I, i, cell.row,
               cell.col, cell.row_span, cell.col_span, cell.height, cell.width, cell.padding[0], cell.padding[1],
               cell.padding[2], cell.padding[3], flag(cell.has_margin), cell.border_fill_id, cell.paragraphs.size(),
               q(text));
        if (cell.name) o.line("{}  field={}", I, q(*cell.name));
        for (size_t qi = 0; qi < cell.paragraphs.size(); ++qi) {
            const auto& p = cell.paragraphs[qi];
            // A paragraph with neither segments nor controls gets no line, but its text is still
            // in the cell's summary. The text_len value is a size in bytes, whereas the summary
            // cuts by characters.
            if (!p.line_segs.empty() || !p.controls.empty())
                o.line("{}  p[{}] ps_id={} ctrls={} text_len={} {}", I, qi, p.para_shape_id, p.controls.size(),
                       p.text.size(), line_seg_brief(p));
            for (size_t t = 0; t < p.controls.size(); ++t) {
                const auto& c = p.controls[t];
                // Shapes and pictures get one short line here, without the full details of
                // dump_shape_object. Other control kinds print nothing in this loop.
                if (const auto* s = c.shape()) {
                    o.line("{}    ctrl[{}] {}: tac={}, wrap={}", I, t, model::shape_display_name(s->kind()),
                           flag(s->common().treat_as_char), name(s->common().text_wrap));
                } else if (const auto* pic = c.picture()) {
                    // The millimetres come from pic_mm1, whose order of operations differs from
                    // mm1 and may round the last digit differently. Offsets are printed as
                    // unsigned words.
                    const auto& cm = pic->common;
                    o.line("{}    ctrl[{}] 그림: bin_id={}, w={} h={} ({}×{}mm), tac={}, wrap={}, vert={}(off={}), "
                           "horz={}(off={})",
                           I, t, pic->bin_data_id, cm.width, cm.height, pic_mm1(cm.width), pic_mm1(cm.height),
                           flag(cm.treat_as_char), name(cm.text_wrap), name(cm.vert_rel_to),
                           uint32_t(cm.vertical_offset), name(cm.horz_rel_to), uint32_t(cm.horizontal_offset));
                }
            }
            // From a starting depth of 0, tables at depths 0 to 3 are printed and those inside the
            // cells of depth 3 are not. The test is for equality, so the starting depth must not
            // be above 3. The continue goes on to the next paragraph, so the rest of the cell
            // still prints.
            if (depth == 3) continue;
            // A second pass over the same controls keeps the short control lines of a paragraph
            // together, ahead of the nested tables and their cells.
            for (const auto& c : p.controls) {
                const auto* t = c.table();
                if (!t) continue;
                o.line("{}  p[{}] 내부표: {}행×{}열, 셀={}, cs={}, pad=({},{},{},{})", I, qi, t->rows, t->cols,
                       t->cells.size(), t->cell_spacing, t->padding[0], t->padding[1], t->padding[2], t->padding[3]);
                dump_table_cells(o, *t, I + "    ", depth + 1);
            }
        }
    }
}

void dump_shape_object(Out& o, const model::ShapeObject& shape, const std::string& indent) {
    dump_shape_object_at(o, shape, indent, 0);
}

// Shows sizes in millimetres with the stored HWPUNIT beside them: a width of 14400 prints as
// 50.8mm. The names of the reference frames are the Korean ones, unlike the variant names in the
// cell lines.
void dump_object_placement(Out& o, const model::CommonObjAttr& c, const std::string& I) {
    o.line("{}  크기: {}mm × {}mm ({}×{} HU)", I, mm1(c.width), mm1(c.height), c.width, c.height);
    // Both the millimetre figure and the raw number come from these unsigned words, so a negative
    // offset would print as a very large one: -1 as 4294967295.
    const uint32_t h = uint32_t(c.horizontal_offset), v = uint32_t(c.vertical_offset);
    o.line("{}  위치: 가로={} 오프셋={}mm({}), 세로={} 오프셋={}mm({})", I, horz_rel_name(c.horz_rel_to), mm1(h), h,
           vert_rel_name(c.vert_rel_to), mm1(v), v);
    o.line("{}  배치: {}, 글자처럼={}, z={}", I, wrap_name(c.text_wrap), flag(c.treat_as_char), c.z_order);
}

void dump_shape_element(Out& o, const model::ShapeComponent& e, const std::string& I) {
    const auto& m = e.matrix;
    // The effective size takes the two diagonal factors of the matrix, leaving the cross terms b
    // and d out. A current width of 7200 with m.a = 0.5 gives 3600, shown as 12.7mm. A plain cast
    // would be undefined for a negative product or one too large for 32 bits, hence the cast
    // helper.
    const uint32_t ew = base::saturating_cast<uint32_t>(double(e.cur_width) * m.a);
    const uint32_t eh = base::saturating_cast<uint32_t>(double(e.cur_height) * m.e);
    o.line("{}  요소: orig={}×{}, curr={}×{}, M=[{},{},{}; {},{},{}], offset=({},{}), eff={}mm×{}mm", I, e.org_width,
           e.org_height, e.cur_width, e.cur_height, fixed3(m.a), fixed3(m.b), base::format_f64(m.c), fixed3(m.d),
           fixed3(m.e), base::format_f64(m.f), e.offset_x, e.offset_y, mm1(ew), mm1(eh));
    // An object neither flipped nor turned gets no transformation line.
    if (e.horz_flip || e.vert_flip || e.rotation != 0)
        o.line("{}  변환: 뒤집기=({},{}), 회전={}", I, flag(e.horz_flip), flag(e.vert_flip), e.rotation);
}

}  // namespace drel::cli::dump

#include "document_core/text_editing.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>

#include <fmt/format.h>

#include "base/utf.h"
#include "document_core/column_widths.h"
#include "document_core/document_core.h"
#include "document_core/document_loading.h"
#include "document_core/section_composition.h"
#include "document_core/section_refresh.h"
#include "document_core/square_wrap.h"
#include "renderer/composer/reflow.h"
#include "renderer/height_measurer.h"
#include "renderer/pagination/column_areas.h"
#include "renderer/pagination/list_column_flow.h"
#include "renderer/pagination/model_access.h"
#include "renderer/style_resolver.h"

namespace drel::core {

namespace {

using model::HwpParagraph;

std::unexpected<std::string> fail(std::string text) { return std::unexpected(std::move(text)); }

// The text box of a drawing object that may carry one: rectangles, ellipses,
// polygons and curves.
model::DrawText* text_box_of(model::ShapeObject& shape) {
    model::DrawingObjAttr* d = nullptr;
    if (auto* s = shape.get_if<model::RectangleShape>()) d = &s->drawing;
    else if (auto* s = shape.get_if<model::EllipseShape>()) d = &s->drawing;
    else if (auto* s = shape.get_if<model::PolygonShape>()) d = &s->drawing;
    else if (auto* s = shape.get_if<model::CurveShape>()) d = &s->drawing;
    return d && d->text_box ? &*d->text_box : nullptr;
}

// The list a step of a nested path goes into from `holder`: a cell's
// paragraphs, or a drawing object's text box's; null when the step's
// control is not of its kind or the cell is out of range.
std::vector<HwpParagraph>* step_list(HwpParagraph& holder, const CellPathStep& step) {
    if (step.control >= holder.controls.size()) return nullptr;
    model::Control& c = holder.controls[step.control];
    if (step.text_box) {
        model::ShapeObject* s = c.shape();
        model::DrawingObjAttr* d = s ? s->drawing() : nullptr;
        return d && d->text_box ? &d->text_box->paragraphs : nullptr;
    }
    model::HwpTable* t = c.table();
    if (!t || step.cell >= t->cells.size()) return nullptr;
    return &t->cells[step.cell].paragraphs;
}

// Left and right margins (px) of the paragraph's resolved paragraph style.
std::pair<double, double> para_margins(const text::ResolvedStyleSet& styles, const HwpParagraph& p) {
    if (p.para_shape_id >= styles.para_styles.size()) return {0.0, 0.0};
    const auto& s = styles.para_styles[p.para_shape_id];
    return {s.margin_left, s.margin_right};
}

double px(double hwpunit, double dpi) { return hwpunit * dpi / 7200.0; }

uint32_t to_hwpunit_ceil(double px_value, double dpi) {
    const double v = std::ceil(px_value * 7200.0 / dpi);
    if (!(v > 0)) return 0;
    if (v >= 4294967295.0) return std::numeric_limits<uint32_t>::max();
    return static_cast<uint32_t>(v);
}

// Moves the paragraph's lines by `by` (HWPUNIT).
void shift_lines(HwpParagraph& p, int64_t by) {
    if (by == 0) return;
    for (model::LineSeg& seg : p.line_segs)
        seg.vertical_pos =
            static_cast<int32_t>(std::clamp<int64_t>(seg.vertical_pos + by, 0, std::numeric_limits<int32_t>::max()));
}

// Moves by `by` the lines of paragraph `k` and of those after it, up to
// where the lines start over below `prev` (between paragraphs or inside
// one): those stand in the next column or page already.
void shift_lines_until_restart(std::vector<HwpParagraph>& paras, size_t k, int64_t prev, int64_t by) {
    for (size_t i = k; i < paras.size(); ++i)
        for (model::LineSeg& seg : paras[i].line_segs) {
            if (seg.vertical_pos < prev) return;
            prev = seg.vertical_pos;
            seg.vertical_pos =
                static_cast<int32_t>(std::clamp<int64_t>(seg.vertical_pos + by, 0, std::numeric_limits<int32_t>::max()));
        }
}

}  // namespace

std::expected<HwpParagraph*, std::string> resolve_sub_paragraph(DocumentCore& core, const SubParagraphAddress& at) {
    auto& sections = core.document.sections;
    if (at.section >= sections.size()) return fail(fmt::format("구역 인덱스 {} 범위 초과", at.section));
    auto& paras = sections[at.section].paragraphs;
    if (at.paragraph >= paras.size()) return fail(fmt::format("부모 문단 인덱스 {} 범위 초과", at.paragraph));
    auto& controls = paras[at.paragraph].controls;
    if (at.control >= controls.size()) return fail(fmt::format("컨트롤 인덱스 {} 범위 초과", at.control));
    model::Control& c = controls[at.control];
    if (auto* t = c.table()) {
        if (at.cell == kCaptionCellIndex) {
            if (!t->caption) return fail("지정된 표 컨트롤에 캡션이 없습니다");
            auto& list = t->caption->paragraphs;
            if (at.cell_paragraph >= list.size())
                return fail(fmt::format("캡션 문단 인덱스 {} 범위 초과 (총 {}개)", at.cell_paragraph, list.size()));
            return &list[at.cell_paragraph];
        }
        if (at.cell >= t->cells.size())
            return fail(fmt::format("셀 인덱스 {} 범위 초과 (총 {}개)", at.cell, t->cells.size()));
        auto& list = t->cells[at.cell].paragraphs;
        if (at.cell_paragraph >= list.size())
            return fail(fmt::format("셀 문단 인덱스 {} 범위 초과 (총 {}개)", at.cell_paragraph, list.size()));
        return &list[at.cell_paragraph];
    }
    if (auto* s = c.shape()) {
        model::DrawText* box = text_box_of(*s);
        if (!box) return fail("지정된 Shape 컨트롤에 텍스트 박스가 없습니다");
        if (at.cell_paragraph >= box->paragraphs.size())
            return fail(fmt::format("글상자 문단 인덱스 {} 범위 초과 (총 {}개)", at.cell_paragraph, box->paragraphs.size()));
        return &box->paragraphs[at.cell_paragraph];
    }
    if (auto* pic = c.picture()) {
        if (!pic->caption) return fail("지정된 그림 컨트롤에 캡션이 없습니다");
        auto& list = pic->caption->paragraphs;
        if (at.cell_paragraph >= list.size())
            return fail(fmt::format("캡션 문단 인덱스 {} 범위 초과 (총 {}개)", at.cell_paragraph, list.size()));
        return &list[at.cell_paragraph];
    }
    return fail("지정된 컨트롤이 표, 글상자 또는 그림이 아닙니다");
}

HwpParagraph* find_sub_paragraph(DocumentCore& core, const SubParagraphAddress& at) {
    auto& sections = core.document.sections;
    if (at.section >= sections.size()) return nullptr;
    auto& paras = sections[at.section].paragraphs;
    if (at.paragraph >= paras.size()) return nullptr;
    auto& controls = paras[at.paragraph].controls;
    if (at.control >= controls.size()) return nullptr;
    if (auto* s = controls[at.control].shape(); s && at.cell != 0) return nullptr;
    auto r = resolve_sub_paragraph(core, at);
    return r ? *r : nullptr;
}

std::expected<HwpParagraph*, std::string> walk_cell_path(std::vector<model::Section>& sections, size_t section,
                                                         size_t paragraph, const std::vector<CellPathStep>& path) {
    if (path.empty()) return fail("경로가 비어있습니다");
    if (section >= sections.size()) return fail(fmt::format("구역 {} 범위 초과", section));
    auto& paras = sections[section].paragraphs;
    if (paragraph >= paras.size()) return fail(fmt::format("문단 {} 범위 초과", paragraph));
    HwpParagraph* p = &paras[paragraph];
    for (size_t i = 0; i < path.size(); ++i) {
        const CellPathStep& step = path[i];
        std::vector<HwpParagraph>* list = step_list(*p, step);
        if (!list) {
            if (step.text_box) return fail(fmt::format("경로[{}]: controls[{}]가 글상자가 아닙니다", i, step.control));
            if (step.control < p->controls.size() && p->controls[step.control].table())
                return fail(fmt::format("경로[{}]: 셀 {} 범위 초과", i, step.cell));
            return fail(fmt::format("경로[{}]: controls[{}]가 표가 아닙니다", i, step.control));
        }
        if (step.cell_paragraph >= list->size())
            return fail(fmt::format("경로[{}]: 셀문단 {} 범위 초과", i, step.cell_paragraph));
        p = &(*list)[step.cell_paragraph];
    }
    return p;
}

BodyParagraphColumn body_paragraph_column(const DocumentCore& core, size_t section, size_t paragraph) {
    const auto& paras = core.document.sections[section].paragraphs;
    model::ColumnDef columns;
    for (size_t i = 0; i <= paragraph && i < paras.size(); ++i)
        for (const auto& c : paras[i].controls)
            if (const auto* cd = c.column_def()) columns = *cd;
    BodyParagraphColumn out{text::column_areas(core.document.sections[section].section_def.page_def, columns, core.dpi)};
    if (section < core.para_column_index.size() && paragraph < core.para_column_index[section].size())
        out.column = core.para_column_index[section][paragraph];
    if (out.column >= out.areas.columns.size()) out.column = 0;
    return out;
}

namespace {

// A picture or drawing object set square or top and bottom from the top
// of its paragraph.
const model::CommonObjAttr* object_set_from_top(const model::Control& c) {
    const model::CommonObjAttr* cm = text::ir::drawing_common(c);
    if (!cm || cm->treat_as_char || cm->height == 0 || cm->vert_rel_to != model::VertRelTo::Para ||
        cm->vert_align != model::VertAlign::Top ||
        (cm->text_wrap != model::TextWrap::Square && cm->text_wrap != model::TextWrap::TopAndBottom))
        return nullptr;
    return cm;
}

// Whether paragraph p holds such objects and its lines are the file's.
bool stored_objects_host(const HwpParagraph& p) {
    return !p.line_segs_reflowed && !p.line_segs.empty() &&
           std::ranges::any_of(p.controls, [](const model::Control& c) { return object_set_from_top(c) != nullptr; });
}

// How far below the top of such a paragraph's first line its objects reach
// (the foot of their bands); 0 for any other paragraph.
int64_t stored_objects_foot(const DocumentCore& core, const HwpParagraph& p) {
    if (!stored_objects_host(p)) return 0;
    int64_t foot = 0;
    for (const model::Control& c : p.controls)
        if (const model::CommonObjAttr* cm = object_set_from_top(c))
            foot = std::max(foot, text::drawing_object_foot(c, *cm, core.styles, core.dpi));
    return foot;
}

// Where the first lines of the paragraphs from `from` on that hold such
// objects stand.
std::vector<std::pair<size_t, int32_t>> object_hosts_from(const std::vector<HwpParagraph>& paras, size_t from) {
    std::vector<std::pair<size_t, int32_t>> out;
    for (size_t k = from; k < paras.size(); ++k)
        if (stored_objects_host(paras[k])) out.emplace_back(k, paras[k].line_segs.front().vertical_pos);
    return out;
}

// A paragraph of the file's lines holding such objects that an edit moved
// on its page: the writer did not set its lines there, and they are drel's
// from then on, set beside the objects of the page as a fresh composition
// of the edited document sets them. Moved to where its objects would hang
// below its column's foot, it starts the next column or page, its objects
// with it, as the writer sets it; the lines after it on its page follow it
// there. (An object taller than a column stays where its line is.)
void restart_moved_object_hosts(const DocumentCore& core, size_t section, std::vector<HwpParagraph>& paras,
                                const std::vector<std::pair<size_t, int32_t>>& was) {
    for (const auto& [k, at] : was) {
        if (k == 0 || k >= paras.size()) continue;
        HwpParagraph& q = paras[k];
        const int64_t top = q.line_segs.empty() ? 0 : q.line_segs.front().vertical_pos;
        if (top == at || top == 0) continue;
        const int64_t foot = stored_objects_foot(core, q);
        if (foot <= 0) continue;
        // Where its column starts on the stack: at the first line of the
        // paragraph its lines start over with.
        int64_t base = 0;
        for (size_t b = k; b-- > 0;) {
            if (paras[b].line_segs.empty()) continue;
            const int64_t t = paras[b].line_segs.front().vertical_pos;
            if (t > top) break;
            base = t;
            if (b > 0 && !paras[b - 1].line_segs.empty() && paras[b - 1].line_segs.front().vertical_pos > t) break;
        }
        const auto [areas, column] = body_paragraph_column(core, section, k);
        if (areas.columns.empty()) {
            q.line_segs_reflowed = true;
            continue;
        }
        const int64_t height = std::llround(areas.columns[column].height * 7200.0 / core.dpi);
        if (top - base + foot <= height || foot > height) {
            q.line_segs_reflowed = true;
            continue;
        }
        const int64_t by = -top;
        shift_lines_until_restart(paras, k, top, by);
    }
}

// Where the paragraph after p starts stacking: below p's last line, or
// below the foot of the object whose own line p's one line is (the line
// stands under the object).
int64_t paragraph_end(const DocumentCore& core, const HwpParagraph& p) {
    const int64_t end = lines_end_of(p);
    const int64_t foot = text::own_line_object_foot(p, core.styles, core.dpi);
    return foot > 0 ? std::max(end, p.line_segs.front().vertical_pos + foot) : end;
}

// How far below the paragraph's top its first line stands: below the band
// of the objects that stand over its one line, none for any other.
int64_t first_line_lead(const DocumentCore& core, const HwpParagraph& p) {
    return text::objects_over_line_foot(p, core.styles, core.dpi);
}

// How much more room the paragraph's shape keeps before and after its lines
// than when the pages last measured it (HWPUNIT): a shape given to it since
// changes them. None for a paragraph not measured. The measurement takes
// the room the shape keeps now, so that the change counts once.
std::pair<int64_t, int64_t> take_spacing_change(DocumentCore& core, size_t section, size_t paragraph) {
    if (section >= core.measured_sections.size()) return {0, 0};
    std::vector<text::MeasuredParagraph>& measured = core.measured_sections[section].paragraphs;
    if (paragraph >= measured.size() || measured[paragraph].para_index != paragraph ||
        measured[paragraph].line_heights.empty())
        return {0, 0};
    const HwpParagraph& p = core.document.sections[section].paragraphs[paragraph];
    if (p.para_shape_id >= core.styles.para_styles.size()) return {0, 0};
    text::MeasuredParagraph& m = measured[paragraph];
    const auto room = [&](double v) { return v > 0 ? int64_t{std::llround(v * 7200.0 / core.dpi)} : 0; };
    const std::pair<int64_t, int64_t> change{paragraph_spacing(p, core.styles, core.dpi, false) - room(m.spacing_before),
                                             paragraph_spacing(p, core.styles, core.dpi, true) - room(m.spacing_after)};
    const auto& ps = core.styles.para_styles[p.para_shape_id];
    m.spacing_before = ps.spacing_before;
    m.spacing_after = ps.spacing_after;
    return change;
}

}  // namespace

void reflow_body_paragraph(DocumentCore& core, size_t section, size_t paragraph) {
    auto& sections = core.document.sections;
    if (section >= sections.size() || paragraph >= sections[section].paragraphs.size()) return;
    auto& paras = sections[section].paragraphs;
    const auto [areas, column] = body_paragraph_column(core, section, paragraph);
    if (areas.columns.empty()) return;
    HwpParagraph& p = paras[paragraph];
    const int64_t end = paragraph_end(core, p);
    const bool had_lines = !p.line_segs.empty();
    // A shape given to the paragraph since the pages last measured it keeps
    // another room before and after its lines.
    const auto [more_before, more_after] = take_spacing_change(core, section, paragraph);
    // Where the paragraph starts: above its first line by what the objects
    // it sets top and bottom pushed that down (no higher than the end of the
    // paragraph before, or the top of the page its lines start over on);
    // stacked after the paragraph before, by the room its shape keeps now.
    int32_t top = 0;
    const std::optional<int64_t> was_at =
        had_lines ? std::optional<int64_t>(p.line_segs.front().vertical_pos) : std::nullopt;
    if (had_lines) {
        const int64_t first = *was_at;
        int64_t lead = first_line_below_top_bottom_objects(p, core.styles, core.dpi);
        int64_t room = 0;
        if (paragraph > 0 && !paras[paragraph - 1].line_segs.empty()) {
            const int64_t before = lines_end_of(paras[paragraph - 1]);
            lead = std::min(lead, first >= before ? first - before : first);
            if (first >= before) room = std::max<int64_t>(more_before, before - first);
        }
        top = int32_t(std::clamp<int64_t>(first - std::clamp<int64_t>(lead, 0, std::max<int64_t>(first, 0)) + room,
                                          INT32_MIN, INT32_MAX));
    }
    const uint16_t outline = core.document.outline_numbering_of(section);
    const text::NoteMarkShapes notes = note_marks_of(core.document, section);
    // In columns of unequal widths the paragraph is composed as loading
    // composes it, in the zone's narrowest column: the next pagination sets
    // it in the width of the column it lands in, and the paragraphs after it
    // that the pages move.
    const bool settles = sets_lines_in_column_widths(sections[section]);
    if (settles) {
        double narrowest = areas.columns.front().width;
        for (const text::Rect& r : areas.columns) narrowest = std::min(narrowest, r.width);
        // The lines kept from before they were set beside objects take it
        // so too.
        if (section < core.lines_across.size() && core.lines_across[section].size() == paras.size()) {
            std::vector<std::vector<model::LineSeg>>& across = core.lines_across[section];
            for (size_t i = 0; i < paras.size(); ++i) std::swap(paras[i].line_segs, across[i]);
            const int64_t was = lines_end_of(p);
            compose_lines_in_columns(p, narrowest, SIZE_MAX, narrowest, core.styles, core.dpi, outline, notes);
            move_lines_after(paras, paragraph, lines_end_of(p) - was, true);
            for (size_t i = 0; i < paras.size(); ++i) std::swap(paras[i].line_segs, across[i]);
        }
        compose_lines_in_columns(p, narrowest, SIZE_MAX, narrowest, core.styles, core.dpi, outline, notes);
        if (section < core.column_widths.size()) core.column_widths[section].erase(paragraph);
    } else {
        const auto [pl, pr] = para_margins(core.styles, p);
        text::reflow_paragraph(p, areas.columns[column].width - pl - pr, core.styles, core.dpi, outline, notes);
        finish_composed_lines(p);
    }
    // The paragraph starts where it started (a paragraph that holds nothing
    // is composed at the top).
    if (had_lines && !p.line_segs.empty()) shift_lines(p, int64_t{top} - p.line_segs.front().vertical_pos);
    const std::span<const uint16_t> column_of =
        section < core.para_column_index.size() ? std::span<const uint16_t>(core.para_column_index[section])
                                                : std::span<const uint16_t>{};
    set_lines_below_top_bottom_objects(p, core.styles, core.dpi);
    if (!set_composed_lines_beside_square_objects(p, areas, areas.columns[column], core.styles, core.dpi, outline,
                                                  notes) &&
        !(section < core.pagination.size() &&
          set_composed_lines_over_reaching_object(paras, paragraph, areas, core.styles, core.dpi, outline, notes,
                                                  core.pagination[section])))
        (void)set_composed_lines_beside_earlier_object(paras, paragraph, areas, core.styles, core.dpi, outline, notes,
                                                       column_of);
    // The lines after it on its page (up to where they start a page or
    // column again) move with its end, as the load stacks the lines it
    // composes, instead of standing over it or leaving a gap.
    if (end > 0) {
        const auto hosts = object_hosts_from(paras, paragraph + 1);
        move_lines_after(paras, paragraph, paragraph_end(core, p) - end + more_after, false, was_at);
        restart_moved_object_hosts(core, section, paras, hosts);
    }
    // In columns of unequal widths the next pagination's rounds set the
    // lines beside the objects again, from the lines kept across. So does
    // it for a section of several columns whose lines drel composed beside
    // objects: it sets all of them again as a load does, whatever they are
    // now.
    if (lays_out_composed_lines_over_columns(sections[section])) {
        if (core.dirty_sections.size() < sections.size()) core.dirty_sections.resize(sections.size(), true);
        core.dirty_sections[section] = true;
        return;
    }
    if (!settles) set_lines_beside_square_objects_again(core, section, paragraph);
}

namespace {

// The paragraphs' lines swapped with the lines kept across (twice: there and
// back again).
void swap_lines_across(std::vector<HwpParagraph>& paras, std::vector<std::vector<model::LineSeg>>& across) {
    for (size_t i = 0; i < paras.size() && i < across.size(); ++i) std::swap(paras[i].line_segs, across[i]);
}

// Where paragraph i starts (above its first line by what stands over it),
// or where the one before it ends.
int64_t lines_start_of(const DocumentCore& core, const std::vector<HwpParagraph>& paras, size_t i) {
    if (i < paras.size() && !paras[i].line_segs.empty())
        return paras[i].line_segs.front().vertical_pos - first_line_lead(core, paras[i]);
    return i > 0 && i <= paras.size() ? lines_end_of(paras[i - 1]) : 0;
}

// Where the lines of paragraph `next` start when it follows paragraph
// `prev`: the end of its last line, its spacing after and the next one's
// spacing before, and what stands over the next one's line.
int64_t stacked_start(const DocumentCore& core, const std::vector<HwpParagraph>& paras, size_t prev, size_t next) {
    return paragraph_end(core, paras[prev]) + paragraph_spacing(paras[prev], core.styles, core.dpi, true) +
           paragraph_spacing(paras[next], core.styles, core.dpi, false) + first_line_lead(core, paras[next]);
}
int64_t stacked_start(const DocumentCore& core, const std::vector<HwpParagraph>& paras, size_t i) {
    return stacked_start(core, paras, i - 1, i);
}

// Paragraph `k` and the ones after it, up to where the lines start a page
// or column again, move so that `k` starts at `to` (by default after the
// paragraph before it).
void move_lines_from(const DocumentCore& core, std::vector<HwpParagraph>& paras, size_t k,
                     std::optional<int64_t> to = std::nullopt) {
    if (k >= paras.size() || paras[k].line_segs.empty() || (!to && k == 0)) return;
    const int64_t by = (to ? *to : stacked_start(core, paras, k)) - paras[k].line_segs.front().vertical_pos;
    if (by == 0) return;
    shift_lines_until_restart(paras, k, paras[k].line_segs.front().vertical_pos, by);
}

// The section's measurements follow paragraphs put in at `at` (`count` > 0)
// or taken out from it (`count` < 0): what pagination keeps of a clean
// table is found by its paragraph's index, which must not name another's.
void shift_measurements(DocumentCore& core, size_t section, size_t at, std::ptrdiff_t count) {
    if (section >= core.measured_sections.size()) return;
    text::MeasuredSection& m = core.measured_sections[section];
    const size_t gone = count < 0 ? size_t(-count) : 0;
    std::erase_if(m.tables, [&](const text::MeasuredTable& t) { return t.para_index >= at && t.para_index < at + gone; });
    for (text::MeasuredTable& t : m.tables)
        if (t.para_index >= at) t.para_index = size_t(std::ptrdiff_t(t.para_index) + count);
    if (at > m.paragraphs.size()) return;
    const auto d = static_cast<std::ptrdiff_t>(at);
    if (count > 0)
        m.paragraphs.insert(m.paragraphs.begin() + d, size_t(count), text::MeasuredParagraph{});
    else
        m.paragraphs.erase(m.paragraphs.begin() + d, m.paragraphs.begin() + std::ptrdiff_t(std::min(at + gone, m.paragraphs.size())));
    for (size_t i = at; i < m.paragraphs.size(); ++i) m.paragraphs[i].para_index = i;
}

}  // namespace

void body_paragraphs_inserted(DocumentCore& core, size_t section, size_t at, size_t count) {
    auto& sections = core.document.sections;
    if (count == 0 || section >= sections.size()) return;
    auto& paras = sections[section].paragraphs;
    if (at + count > paras.size()) return;
    const auto d = static_cast<std::ptrdiff_t>(at);
    if (section < core.lines_across.size() && core.lines_across[section].size() + count == paras.size()) {
        std::vector<std::vector<model::LineSeg>>& across = core.lines_across[section];
        across.insert(across.begin() + d, count, {});
        // Put in among lines composed here, they are so too.
        if (at > 0)
            for (size_t i = at; i < at + count; ++i) paras[i].line_segs_reflowed = paras[at - 1].line_segs_reflowed;
        swap_lines_across(paras, across);
        // Each one put in starts where the one before it ends across.
        for (size_t i = at; i < at + count; ++i) {
            const int64_t start = i > 0 ? lines_end_of(paras[i - 1]) : 0;
            std::vector<model::LineSeg>& lines = paras[i].line_segs;
            lines = across[i];
            if (lines.empty()) continue;
            const int64_t by = start - lines.front().vertical_pos;
            for (model::LineSeg& seg : lines)
                seg.vertical_pos = static_cast<int32_t>(std::clamp<int64_t>(
                    seg.vertical_pos + by, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
        }
        // The ones after them move down by what they take.
        const int64_t from = lines_start_of(core, paras, at);
        if (at + count < paras.size()) move_lines_after(paras, at + count - 1, lines_end_of(paras[at + count - 1]) - from, true);
        swap_lines_across(paras, across);
    } else {
        // Elsewhere the lines themselves: each one put in stands after the
        // one before it, and the ones after them follow the last, as the load
        // stacks the lines it reads (unless the next one starts a page of its
        // own).
        const bool next_follows = at + count < paras.size() && !paras[at + count].line_segs.empty() &&
                                  (at == 0 || paras[at + count].line_segs.front().vertical_pos >=
                                                  lines_start_of(core, paras, at - 1));
        for (size_t i = at; i < at + count; ++i)
            if (i > 0 && !paras[i].line_segs.empty())
                shift_lines(paras[i], stacked_start(core, paras, i) - paras[i].line_segs.front().vertical_pos);
        const auto hosts = object_hosts_from(paras, at + count);
        if (next_follows) move_lines_from(core, paras, at + count);
        restart_moved_object_hosts(core, section, paras, hosts);
    }
    if (section < core.column_widths.size()) {
        std::map<size_t, ColumnWidths> shifted;
        for (auto& [i, w] : core.column_widths[section]) shifted.emplace(i >= at ? i + count : i, w);
        core.column_widths[section] = std::move(shifted);
    }
    if (section < core.para_column_index.size()) {
        std::vector<uint16_t>& columns = core.para_column_index[section];
        if (at <= columns.size()) {
            const uint16_t column = at > 0 && at - 1 < columns.size() ? columns[at - 1] : 0;
            columns.insert(columns.begin() + d, count, column);
        }
    }
    if (section < core.dirty_paragraphs.size() && core.dirty_paragraphs[section]) {
        std::vector<bool>& dirty = *core.dirty_paragraphs[section];
        if (at <= dirty.size()) dirty.insert(dirty.begin() + d, count, true);
    }
    shift_measurements(core, section, at, std::ptrdiff_t(count));
}

void body_paragraphs_removed(DocumentCore& core, size_t section, size_t at, size_t count) {
    auto& sections = core.document.sections;
    if (count == 0 || section >= sections.size()) return;
    auto& paras = sections[section].paragraphs;
    if (at + count > paras.size()) return;
    const auto d = static_cast<std::ptrdiff_t>(at);
    const auto e = static_cast<std::ptrdiff_t>(at + count);
    if (section < core.lines_across.size() && core.lines_across[section].size() == paras.size()) {
        std::vector<std::vector<model::LineSeg>>& across = core.lines_across[section];
        swap_lines_across(paras, across);
        // The ones after them move up by what they took.
        const int64_t from = lines_start_of(core, paras, at);
        const int64_t to = lines_end_of(paras[at + count - 1]);
        if (at + count < paras.size() && to > from) move_lines_after(paras, at + count - 1, from - to, true);
        swap_lines_across(paras, across);
        across.erase(across.begin() + d, across.begin() + e);
    } else {
        // The lines after them follow the one before them, or stand where
        // the first taken out stood when that one started a page.
        const size_t next = at + count;
        if (next < paras.size() && !paras[next].line_segs.empty()) {
            const int64_t from = lines_start_of(core, paras, at);
            const bool restarts = at > 0 && from < lines_start_of(core, paras, at - 1);
            const int64_t to = at == 0 || restarts ? from + first_line_lead(core, paras[next])
                                                   : stacked_start(core, paras, at - 1, next);
            const auto hosts = object_hosts_from(paras, next);
            move_lines_from(core, paras, next, to);
            restart_moved_object_hosts(core, section, paras, hosts);
        }
    }
    if (section < core.column_widths.size()) {
        std::map<size_t, ColumnWidths> shifted;
        for (auto& [i, w] : core.column_widths[section])
            if (i < at || i >= at + count) shifted.emplace(i >= at + count ? i - count : i, w);
        core.column_widths[section] = std::move(shifted);
    }
    if (section < core.para_column_index.size()) {
        std::vector<uint16_t>& columns = core.para_column_index[section];
        if (at + count <= columns.size()) columns.erase(columns.begin() + d, columns.begin() + e);
    }
    if (section < core.dirty_paragraphs.size() && core.dirty_paragraphs[section]) {
        std::vector<bool>& dirty = *core.dirty_paragraphs[section];
        if (at + count <= dirty.size()) dirty.erase(dirty.begin() + d, dirty.begin() + e);
    }
    shift_measurements(core, section, at, -std::ptrdiff_t(count));
}

void set_lines_beside_square_objects_again(DocumentCore& core, size_t section, size_t paragraph) {
    auto& sections = core.document.sections;
    if (section >= sections.size() || section >= core.pagination.size()) return;
    auto& paras = sections[section].paragraphs;
    // The paragraphs from the object's own to the edited one, when the
    // edited one runs beside such an object.
    const std::optional<size_t> holder = square_object_holder(paras, paragraph);
    if (!lines_composed_here(paras)) return;
    const model::ColumnDef* start = text::section_start_columns(paras);
    const text::PageAreas areas = text::column_areas(sections[section].section_def.page_def,
                                                     start ? *start : model::ColumnDef{}, core.dpi);
    const text::PaginationResult& pages = core.pagination[section];
    const uint16_t outline = core.document.outline_numbering_of(section);
    const text::NoteMarkShapes notes = note_marks_of(core.document, section);
    if (holder)
        set_lines_after_square_object(paras, *holder, areas, core.styles, core.dpi, outline, notes,
                                      square_object_page_ends(paras, pages, core.styles, core.dpi),
                                      square_object_columns(paras, pages));
    // An object set down from the page or the paper stays where it stands
    // while the lines after the edited paragraph move: those lines are set
    // across their columns again, the pages cut again, and then the lines
    // are set clear of it, as the load sets them.
    // So are the lines beside an object set from the page after it, in the
    // columns around the object's own.
    const std::vector<size_t> reaching = reaching_hosts_after(paras, paragraph, areas);
    if (!set_lines_across_after_edit(paras, paragraph, areas, core.styles, core.dpi, outline, notes)) return;
    core.composed[section] = text::compose_paragraphs(paras);
    core.dirty_sections[section] = true;
    if (section < core.dirty_paragraphs.size()) core.dirty_paragraphs[section].reset();
    if (!paginate_core(core)) return;
    const std::map<size_t, HostColumn> columns = square_object_columns(paras, core.pagination[section]);
    for (const size_t h : reaching)
        set_lines_after_square_object(paras, h, areas, core.styles, core.dpi, outline, notes,
                                      square_object_page_ends(paras, core.pagination[section], core.styles, core.dpi),
                                      columns);
    set_lines_clear_of_down_set_objects_again(paras, core.styles, core.dpi, outline, notes, columns);
}

bool fit_table_to_content(model::HwpTable& table, const text::ResolvedStyleSet& styles, double dpi,
                          uint16_t outline_numbering_id, size_t depth, const text::NoteMarkShapes& notes) {
    if (depth > 9) return false;
    bool changed = false;
    for (auto& cell : table.cells) {
        std::optional<size_t> first_changed;
        for (size_t l = 0; l < cell.paragraphs.size(); ++l) {
            for (auto& c : cell.paragraphs[l].controls) {
                if (auto* nested = c.table();
                    nested && fit_table_to_content(*nested, styles, dpi, outline_numbering_id, depth + 1, notes)) {
                    if (!first_changed) first_changed = l;
                }
            }
        }
        if (!first_changed) continue;
        for (size_t l = *first_changed; l < cell.paragraphs.size(); ++l)
            compose_edited_paragraph(cell.paragraphs, l, cell_line_length(cell, table, dpi),
                                     px(text::kMinCellLineWidth, dpi), cell.text_direction != 0, styles, dpi,
                                     outline_numbering_id, notes);
        changed = true;
    }
    if (table.common.treat_as_char) {
        const uint32_t before = table.common.height;
        table.common.height = 0;
        const text::MeasuredTable m = text::measure_table(dpi, table, 0, 0, styles, depth);
        const uint32_t needed =
            m.row_heights.empty() || m.row_offsets.empty() ? 0 : to_hwpunit_ceil(m.row_offsets.back(), dpi);
        table.common.height = std::max(before, needed);
        if (needed > before) {
            for (auto& cell : table.cells) {
                double sum = 0.0;
                const size_t first = cell.row;
                const size_t span = std::max<size_t>(cell.row_span, 1);
                for (size_t r = first; r < first + span && r < m.row_heights.size(); ++r) sum += m.row_heights[r];
                sum += double(span - 1) * m.cell_spacing;
                cell.height = std::max(cell.height, to_hwpunit_ceil(sum, dpi));
            }
            changed = true;
        }
    }
    if (changed) {
        table.dirty = true;
        model::recompute_grid_sizes(table);
    }
    return changed;
}

namespace {

// The body paragraph holding an object whose extent changed laid out again,
// and the section's paragraphs from it on restacked.
void lay_out_holder_again(DocumentCore& core, size_t section, size_t paragraph) {
    auto& paras = core.document.sections[section].paragraphs;
    paras[paragraph].line_segs.clear();
    reflow_body_paragraph(core, section, paragraph);
    text::restack_line_segs(paras, paras.size(), paragraph, core.styles, core.dpi);
}

// refresh_table_after_edit, and whether the table grew.
bool table_refreshed(DocumentCore& core, size_t section, size_t paragraph, size_t control) {
    auto& sections = core.document.sections;
    if (section >= sections.size() || paragraph >= sections[section].paragraphs.size()) return false;
    auto& paras = sections[section].paragraphs;
    if (control >= paras[paragraph].controls.size()) return false;
    model::HwpTable* t = paras[paragraph].controls[control].table();
    if (!t || !fit_table_to_content(*t, core.styles, core.dpi, core.document.outline_numbering_of(section), 0,
                                    note_marks_of(core.document, section)))
        return false;
    lay_out_holder_again(core, section, paragraph);
    return true;
}

}  // namespace

void refresh_table_after_edit(DocumentCore& core, size_t section, size_t paragraph, size_t control) {
    (void)table_refreshed(core, section, paragraph, control);
}

void reflow_sub_paragraph(DocumentCore& core, const SubParagraphAddress& at) {
    HwpParagraph* p = find_sub_paragraph(core, at);
    if (!p) return;
    auto& paras = core.document.sections[at.section].paragraphs;
    model::Control& c = paras[at.paragraph].controls[at.control];
    const text::ResolvedStyleSet& styles = core.styles;
    const double dpi = core.dpi;
    const uint16_t outline = core.document.outline_numbering_of(at.section);
    const text::NoteMarkShapes notes = note_marks_of(core.document, at.section);
    if (auto* t = c.table()) {
        if (at.cell == kCaptionCellIndex) {
            compose_edited_paragraph(t->caption->paragraphs, at.cell_paragraph,
                                     caption_line_length(*t->caption, px(t->common.width, dpi), dpi), 0.0, false,
                                     styles, dpi, outline, notes);
        } else {
            model::HwpCell& cell = t->cells[at.cell];
            compose_edited_paragraph(cell.paragraphs, at.cell_paragraph, cell_line_length(cell, *t, dpi),
                                     px(text::kMinCellLineWidth, dpi), cell.text_direction != 0, styles, dpi,
                                     outline, notes);
        }
    } else if (auto* s = c.shape()) {
        model::DrawText* box = text_box_of(*s);
        const bool vertical = model::draw_text_vertical(box->list_attr) && s->common().height != 0;
        // A chain of linked boxes whose lines were all composed here runs
        // from box to box again, as the load sets it.
        const bool chain = box->link_id != 0 || box->next_link_id != 0;
        const bool composed = chain && std::all_of(box->paragraphs.begin(), box->paragraphs.end(),
                                                   [](const HwpParagraph& q) { return q.line_segs_reflowed; });
        compose_edited_paragraph(box->paragraphs, at.cell_paragraph, text_box_line_length(*s, *box, dpi), 0.0,
                                 vertical, styles, dpi, outline, notes, composed);
        if (chain) restart_linked_text_boxes(paras, styles, dpi);
    } else if (auto* pic = c.picture()) {
        compose_edited_paragraph(pic->caption->paragraphs, at.cell_paragraph,
                                 caption_line_length(*pic->caption, px(pic->common.width, dpi), dpi), 0.0, false,
                                 styles, dpi, outline, notes);
    }
    // A caption edited: the object's extent with it changed, and with it
    // the line or the room its paragraph takes (a table or picture set as a
    // character raises its line by the caption), which the paragraph is
    // laid out again for, as the load composes it.
    const bool caption = (c.table() && at.cell == kCaptionCellIndex) || c.picture();
    if (!table_refreshed(core, at.section, at.paragraph, at.control) && caption)
        lay_out_holder_again(core, at.section, at.paragraph);
    // A table or box set square whose content changed: the lines beside it
    // are set again.
    if (square_set_object(c)) set_lines_beside_square_objects_again(core, at.section, at.paragraph);
}

std::optional<std::string> reflow_nested_cell_paragraph(DocumentCore& core, size_t section, size_t paragraph,
                                                        const std::vector<CellPathStep>& path) {
    if (path.empty()) return "경로가 비어있습니다";
    auto& sections = core.document.sections;
    if (section >= sections.size() || paragraph >= sections[section].paragraphs.size()) return "문단 범위 초과";
    // The paragraph each step starts from, and the list it lies in.
    std::vector<HwpParagraph*> holders{&sections[section].paragraphs[paragraph]};
    std::vector<std::vector<HwpParagraph>*> lists{&sections[section].paragraphs};
    for (size_t i = 0; i + 1 < path.size(); ++i) {
        std::vector<HwpParagraph>* list = step_list(*holders.back(), path[i]);
        if (!list || path[i].cell_paragraph >= list->size()) {
            const std::vector<CellPathStep> head(path.begin(), path.begin() + std::ptrdiff_t(i + 1));
            auto r = walk_cell_path(sections, section, paragraph, head);
            return r ? "경로가 올바르지 않습니다" : r.error();
        }
        lists.push_back(list);
        holders.push_back(&(*list)[path[i].cell_paragraph]);
    }
    HwpParagraph* holder = holders.back();
    const CellPathStep& last = path.back();
    const text::ResolvedStyleSet& styles = core.styles;
    const double dpi = core.dpi;
    const uint16_t outline = core.document.outline_numbering_of(section);
    const text::NoteMarkShapes notes = note_marks_of(core.document, section);
    model::Control* control = last.control < holder->controls.size() ? &holder->controls[last.control] : nullptr;
    if (last.text_box) {
        model::ShapeObject* s = control ? control->shape() : nullptr;
        model::DrawingObjAttr* d = s ? s->drawing() : nullptr;
        if (!d || !d->text_box) return "경로: 글상자가 아닙니다";
        model::DrawText& box = *d->text_box;
        if (last.cell_paragraph >= box.paragraphs.size()) return "셀문단 범위 초과";
        const bool vertical = model::draw_text_vertical(box.list_attr) && s->common().height != 0;
        const bool chain = box.link_id != 0 || box.next_link_id != 0;
        const bool composed = chain && std::all_of(box.paragraphs.begin(), box.paragraphs.end(),
                                                   [](const HwpParagraph& q) { return q.line_segs_reflowed; });
        compose_edited_paragraph(box.paragraphs, last.cell_paragraph, text_box_line_length(*s, box, dpi), 0.0,
                                 vertical, styles, dpi, outline, notes, composed);
        if (chain) restart_linked_text_boxes(*lists.back(), styles, dpi);
    } else {
        model::HwpTable* t = control ? control->table() : nullptr;
        if (!t) return "경로: 표가 아닙니다";
        if (last.cell >= t->cells.size()) return "셀 범위 초과";
        model::HwpCell& cell = t->cells[last.cell];
        if (last.cell_paragraph >= cell.paragraphs.size()) return "셀문단 범위 초과";
        compose_edited_paragraph(cell.paragraphs, last.cell_paragraph, cell_line_length(cell, *t, dpi),
                                 px(text::kMinCellLineWidth, dpi), cell.text_direction != 0, styles, dpi, outline,
                                 notes);
    }
    // Every table on the path holds the changed paragraph: none keeps its
    // measurement. From the innermost out, a table grows to its content and
    // the paragraph holding it, in a cell or a text box, is composed again
    // in its list as the load composes it; a text box keeps its size, and
    // what holds the box its lines.
    for (size_t depth = path.size(); depth-- > 0;) {
        const CellPathStep& step = path[depth];
        HwpParagraph& at = *holders[depth];
        model::HwpTable* t =
            step.text_box || step.control >= at.controls.size() ? nullptr : at.controls[step.control].table();
        if (!t) continue;
        t->dirty = true;
        if (depth == 0) break;
        (void)fit_table_to_content(*t, styles, dpi, outline, depth, notes);
        const CellPathStep& up = path[depth - 1];
        model::Control& holding = holders[depth - 1]->controls[up.control];
        if (up.text_box) {
            model::ShapeObject& s = *holding.shape();
            model::DrawText& box = *s.drawing()->text_box;
            const bool vertical = model::draw_text_vertical(box.list_attr) && s.common().height != 0;
            compose_edited_paragraph(*lists[depth], up.cell_paragraph, text_box_line_length(s, box, dpi), 0.0,
                                     vertical, styles, dpi, outline, notes);
        } else {
            model::HwpTable& outer = *holding.table();
            model::HwpCell& cell = outer.cells[up.cell];
            compose_edited_paragraph(*lists[depth], up.cell_paragraph, cell_line_length(cell, outer, dpi),
                                     px(text::kMinCellLineWidth, dpi), cell.text_direction != 0, styles, dpi,
                                     outline, notes);
        }
    }
    if (!path.front().text_box) refresh_table_after_edit(core, section, paragraph, path.front().control);
    return std::nullopt;
}

std::expected<std::string, DocumentCoreError> insert_text_in_cell(DocumentCore& core, const SubParagraphAddress& at,
                                                                  size_t char_offset, std::string_view text) {
    auto target = resolve_sub_paragraph(core, at);
    if (!target) return std::unexpected(DocumentCoreError{DocumentCoreError::RenderError{target.error()}});
    const std::string clean = base::is_valid_utf8(text) ? std::string(text) : base::utf8_lossy(text);
    (*target)->insert_text_at_char(char_offset, clean);
    model::Section& section = core.document.sections[at.section];
    model::Control& c = section.paragraphs[at.paragraph].controls[at.control];
    if (auto* t = c.table()) t->dirty = true;
    reflow_sub_paragraph(core, at);
    section.mark_modified();
    // The holding body paragraph may have been laid out again: compose the
    // section afresh so that pagination measures it anew.
    recompose_section(core, at.section);
    if (!core.batch_mode)
        if (auto paged = paginate_document(core); !paged) return std::unexpected(paged.error());
    core.events.push_back(DocumentEvent{DocumentEventKind::CellTextChanged,
                                        {at.section, at.paragraph, at.control, at.cell}});
    const size_t inserted = base::char_count(clean);
    const size_t end = char_offset > std::numeric_limits<size_t>::max() - inserted ? std::numeric_limits<size_t>::max()
                                                                                    : char_offset + inserted;
    return fmt::format("{{\"ok\":true,\"charOffset\":{}}}", end);
}

}  // namespace drel::core

// Where the pages of a section begin in drel's own pagination, for the
// sections whose header, footer, page-number restart or page-hide controls
// take effect on pages past the first: a word section has one header, one
// footer and one start number for all its pages, so one begins on each page
// where HWP changes them.

#include <algorithm>

#include "document_core/document_loading.h"
#include "document_core/hwpx_save.h"
#include "document_core/square_wrap.h"
#include "model/walk.h"
#include "renderer/pagination/header_footer.h"
#include "worker/hwp_to_word/context.h"

namespace mirn::hwp_to_word {

namespace {

constexpr int kCellDepthLimit = 64;

bool has_furniture_in_cells(const model::HwpParagraph& p, int depth) {
    for (const model::Control& c : p.controls) {
        if (depth > 0 && (c.kind() == model::ControlKind::Header || c.kind() == model::ControlKind::Footer)) return true;
        if (const model::HwpTable* t = c.table(); t && depth < kCellDepthLimit)
            for (const model::HwpCell& cell : t->cells)
                for (const model::HwpParagraph& q : cell.paragraphs)
                    if (has_furniture_in_cells(q, depth + 1)) return true;
    }
    return false;
}

// The flow items of a page: paragraphs and tables, not the objects placed
// over them.
bool is_flow(const drel::text::PageItem& item) { return !item.get_if<drel::text::PageItem::Shape>(); }

const drel::text::PageItem* first_flow_item(const drel::text::PageContent& page) {
    for (const auto& column : page.columns)
        for (const auto& item : column.items)
            if (is_flow(item)) return &item;
    return nullptr;
}

bool shows_paragraph(const drel::text::PageContent& page, size_t para) {
    for (const auto& column : page.columns)
        for (const auto& item : column.items)
            if (is_flow(item) && item.para_index() == para) return true;
    return false;
}

// Whether a cut at a UTF-16 position would fall within a field (a link, for
// instance), whose beginning and end must stay in one paragraph.
bool within_field(const model::HwpParagraph& p, uint32_t position) {
    if (p.field_ranges.empty()) return false;
    const size_t n = p.text_char_count();
    size_t f = 0;
    while (f < n && p.utf16_position_of_char(f) < position) ++f;
    for (const model::FieldRange& r : p.field_ranges)
        if (r.start_char_idx <= f && f <= r.end_char_idx) return true;
    return false;
}

// Where page `k` begins. `laid` is the paragraph drel laid out (its load
// clears guide texts), `source` the one the conversion reads.
// `lines_left` lists the paragraphs whose text lines drel set on the page
// before their table's (the table moved on whole): a page that begins with
// the first table of such a paragraph begins a word section at the
// paragraph's end, its tables going after its text; with a later table, at
// the paragraph, its lines going along.
void locate_start(PlannedPage& out, const std::vector<drel::text::PageContent>& pages, size_t k,
                  const std::vector<model::HwpParagraph>& laid, const std::vector<model::HwpParagraph>& source,
                  const std::vector<size_t>& lines_left) {
    using drel::text::PageItem;
    out.start = PlannedPage::Start::Unclean;
    const PageItem* first = first_flow_item(pages[k]);
    if (!first) return;
    const size_t p = first->para_index();
    if (p >= source.size() || p >= laid.size()) return;
    out.para = p;
    const bool left_behind = std::binary_search(lines_left.begin(), lines_left.end(), p) &&
                             (first->get_if<PageItem::Table>() || first->get_if<PageItem::PartialTable>());
    const bool before = k > 0 && shows_paragraph(pages[k - 1], p) && !left_behind;
    // A control's position, when the paragraph's controls are those drel laid out.
    auto at_control = [&](size_t control) {
        if (control >= source[p].controls.size() || laid[p].controls.size() != source[p].controls.size()) return;
        std::vector<uint32_t> positions;
        anchor_controls(source[p], positions);
        if (positions[control] == 0 || within_field(source[p], positions[control])) return;
        out.start = PlannedPage::Start::Inside;
        out.position = positions[control];
    };
    // The paragraph's lines stay on the page before: when the page begins
    // with its first table, the cut comes after its text, at its end, the
    // tables going after the text (a cut before the paragraph would take
    // its lines along).
    auto lines_before = [&](size_t control) {
        out.start = PlannedPage::Start::Paragraph;
        if (laid[p].controls.size() != source[p].controls.size() || source[p].char_count < 2) return;
        for (size_t c = 0; c < control && c < source[p].controls.size(); ++c)
            if (source[p].controls[c].table()) return;
        out.start = PlannedPage::Start::Inside;
        out.position = source[p].char_count - 1;
        out.tables_after_text = true;
    };
    if (first->get_if<PageItem::FullParagraph>()) {
        if (!before) out.start = PlannedPage::Start::Paragraph;
    } else if (const auto* part = first->get_if<PageItem::PartialParagraph>()) {
        if (part->start_line == 0) {
            if (!before) out.start = PlannedPage::Start::Paragraph;
            return;
        }
        // Lines are counted in the text drel laid out; it must be the source's.
        if (laid[p].text != source[p].text || part->start_line >= laid[p].line_segs.size()) return;
        const uint32_t position = laid[p].line_segs[part->start_line].text_start;
        if (position == 0 || within_field(source[p], position)) return;
        out.start = PlannedPage::Start::Inside;
        out.position = position;
    } else if (const auto* table = first->get_if<PageItem::Table>()) {
        if (left_behind) lines_before(table->control_index);
        else if (!before) out.start = PlannedPage::Start::Paragraph;
        else at_control(table->control_index);
    } else if (const auto* rows = first->get_if<PageItem::PartialTable>()) {
        if (rows->start_row != 0 || rows->is_continuation) return;
        if (left_behind) lines_before(rows->control_index);
        else if (!before) out.start = PlannedPage::Start::Paragraph;
        else at_control(rows->control_index);
    }
}

// The header or footer control a page's reference names, when it is one of
// this section's.
const model::HeaderFooter* resolve(const std::optional<drel::text::HeaderFooterRef>& ref, size_t section,
                                   const model::Section& s) {
    if (!ref || ref->section_index != section || ref->para_index >= s.paragraphs.size()) return nullptr;
    const model::HwpParagraph* p = &s.paragraphs[ref->para_index];
    for (const drel::text::CellPathStep& step : ref->cell_path) {
        if (step.control_index >= p->controls.size()) return nullptr;
        const model::HwpTable* t = p->controls[step.control_index].table();
        if (!t || step.cell_index >= t->cells.size() || step.para_index >= t->cells[step.cell_index].paragraphs.size())
            return nullptr;
        p = &t->cells[step.cell_index].paragraphs[step.para_index];
    }
    if (ref->control_index >= p->controls.size()) return nullptr;
    return p->controls[ref->control_index].header_footer();
}

}  // namespace

bool section_needs_pages(const model::Section& section) {
    const auto& ps = section.paragraphs;
    // A section that hides its header or footer on its first page: the
    // plan's first page carries what it hides, also when every header and
    // footer stands in the first paragraph.
    const bool hides_first = section.section_def.hide_header || section.section_def.hide_footer;
    for (size_t i = 0; i < ps.size(); ++i) {
        if (has_furniture_in_cells(ps[i], 0)) return true;
        if (hides_first)
            for (const model::Control& c : ps[i].controls)
                if (c.kind() == model::ControlKind::Header || c.kind() == model::ControlKind::Footer) return true;
        if (i == 0) continue;
        for (const model::Control& c : ps[i].controls) {
            const model::NewNumber* n = c.new_number();
            if (c.kind() == model::ControlKind::Header || c.kind() == model::ControlKind::Footer ||
                c.kind() == model::ControlKind::PageHide || (n && n->number_type == model::NumberType::Page))
                return true;
        }
    }
    return false;
}

namespace {

// Every paragraph of a section, in the order of the deep walk: the body,
// then each master page.
template <class Section, class Paragraph>
std::vector<Paragraph*> section_paragraphs(Section& section) {
    std::vector<Paragraph*> out;
    const auto take = [&](Paragraph& p) { out.push_back(&p); };
    model::for_each_paragraph_deep(section.paragraphs, take);
    for (auto& mp : section.section_def.master_pages) model::for_each_paragraph_deep(mp.paragraphs, take);
    return out;
}

// Lines without a height hold no place: the reader made them up where the
// file stores none.
bool placeless(const model::HwpParagraph& p) {
    return std::ranges::none_of(p.line_segs, [](const model::LineSeg& s) { return s.line_height != 0; });
}

// A paragraph holding nothing gets no lines composed either.
bool stores_no_lines(const model::Section& section) {
    return std::ranges::any_of(section.paragraphs, [](const model::HwpParagraph& p) {
        return placeless(p) && !(p.text.empty() && p.controls.empty());
    });
}

// A table set in lines drel composed grows to its cells' composed lines:
// the paragraph's lines count its grown size, so the table takes it too.
void keep_composed_table_sizes(const model::HwpParagraph& from, model::HwpParagraph& to) {
    if (from.controls.size() != to.controls.size()) return;
    for (size_t k = 0; k < to.controls.size(); ++k) {
        const model::HwpTable* a = from.controls[k].table();
        model::HwpTable* b = to.controls[k].table();
        if (!a || !b || a->cells.size() != b->cells.size() || a->rows != b->rows || a->cols != b->cols ||
            a->common.height <= b->common.height)
            continue;
        b->common.height = a->common.height;
        for (size_t c = 0; c < b->cells.size(); ++c) b->cells[c].height = std::max(b->cells[c].height, a->cells[c].height);
    }
}

}  // namespace

std::optional<ComposedSource> composed_source(const model::HwpDocument& hwp) {
    // Loading lays the whole document out: only a section with paragraphs
    // that store no lines can be one drel composes.
    if (std::ranges::none_of(hwp.sections, stores_no_lines)) return std::nullopt;
    auto core = drel::core::load_model(hwp, drel::core::SourceFormat::Hwpx);
    if (!core || core->pagination.size() != hwp.sections.size() ||
        core->document.sections.size() != hwp.sections.size())
        return std::nullopt;
    const std::optional<model::HwpDocument> restarted = drel::core::composed_lines_restarted(*core);
    if (!restarted || restarted->sections.size() != hwp.sections.size()) return std::nullopt;
    // The lines go to the source's own paragraphs, the rest of it as read:
    // loading also clears what it never draws (the guide text of an empty
    // click-here field), which the conversion carries as it is. A paragraph
    // whose text the load changed keeps no lines.
    ComposedSource out{hwp, nullptr};
    bool any = false;
    for (size_t s = 0; s < hwp.sections.size(); ++s) {
        if (!drel::core::lines_composed_here(restarted->sections[s].paragraphs)) continue;
        const auto from = section_paragraphs<const model::Section, const model::HwpParagraph>(restarted->sections[s]);
        const auto to = section_paragraphs<model::Section, model::HwpParagraph>(out.document.sections[s]);
        if (from.size() != to.size()) continue;
        for (size_t i = 0; i < to.size(); ++i) {
            if (!placeless(*to[i]) || placeless(*from[i]) || from[i]->text != to[i]->text) continue;
            to[i]->line_segs = from[i]->line_segs;
            to[i]->line_segs_reflowed = true;
            keep_composed_table_sizes(*from[i], *to[i]);
            any = true;
        }
    }
    if (!any) return std::nullopt;
    out.layout = std::make_shared<const drel::core::DocumentCore>(std::move(*core));
    return out;
}

const drel::core::DocumentCore* SourceLayout::get() {
    if (!tried_) {
        tried_ = true;
        auto core = drel::core::load_model(hwp_, drel::core::SourceFormat::Hwp5);
        if (core && core->pagination.size() == hwp_.sections.size() &&
            core->document.sections.size() == hwp_.sections.size())
            core_ = std::make_shared<const drel::core::DocumentCore>(std::move(*core));
    }
    return core_.get();
}

std::vector<std::optional<SectionPages>> plan_section_pages(const model::HwpDocument& hwp, SourceLayout& layout) {
    std::vector<std::optional<SectionPages>> plans(hwp.sections.size());
    if (std::none_of(hwp.sections.begin(), hwp.sections.end(), section_needs_pages)) return plans;
    const drel::core::DocumentCore* core = layout.get();
    if (!core) return plans;
    for (size_t s = 0; s < hwp.sections.size(); ++s) {
        const model::Section& source = hwp.sections[s];
        if (!section_needs_pages(source) || s >= core->measured_sections.size()) continue;
        const auto& laid = core->document.sections[s].paragraphs;
        if (laid.size() != source.paragraphs.size()) continue;
        const std::vector<drel::text::PageContent>& pages = core->pagination[s].pages;
        if (pages.empty()) continue;
        // The first page on which each header or footer control stands.
        const auto candidates = drel::text::collect_header_footer_refs(laid, s);
        const auto found = drel::text::find_header_footer_pages(candidates, pages, laid, core->measured_sections[s],
                                                                core->styles, core->dpi);
        // The paragraphs holding page-number restarts, which take effect on
        // the page that shows them (the first page that reaches them).
        std::vector<size_t> restarts;
        for (size_t i = 0; i < laid.size(); ++i)
            for (const model::Control& c : laid[i].controls)
                if (const model::NewNumber* n = c.new_number(); n && n->number_type == model::NumberType::Page)
                    restarts.push_back(i);
        SectionPages plan;
        plan.pages.resize(pages.size());
        size_t reached = 0;
        for (size_t k = 0; k < pages.size(); ++k) {
            PlannedPage& out = plan.pages[k];
            const drel::text::PageContent& page = pages[k];
            size_t top = 0;
            for (const auto& column : page.columns)
                for (const auto& item : column.items) top = std::max(top, item.para_index());
            for (const size_t q : restarts)
                if (q <= top && (k == 0 || q > reached)) out.restarts = true;
            reached = top;
            if (k == 0) {
                out.start = PlannedPage::Start::Paragraph;
                out.para = 0;
            } else {
                locate_start(out, pages, k, laid, source.paragraphs, core->pagination[s].lines_before_moved_tables);
            }
            out.number = page.page_num;
            out.has_header = page.header.has_value();
            out.has_footer = page.footer.has_value();
            out.has_number = page.page_number_pos && page.page_number_pos->position != 0;
            if (page.page_hide) {
                out.hide_header = page.page_hide->hide_header;
                out.hide_footer = page.page_hide->hide_footer;
                out.hide_master = page.page_hide->hide_master_page;
                out.hide_number = page.page_hide->hide_page_number;
            }
            // The last control found on or before the page for each parity
            // (drel's own choice, without what earlier sections carry).
            for (size_t c = 0; c < candidates.size(); ++c) {
                if (!found[c].first || found[c].second > k) continue;
                const auto apply = candidates[c].apply;
                const model::HeaderFooter* hf = resolve(candidates[c].to_ref(), s, source);
                for (size_t parity = 0; parity < 2; ++parity) {
                    if ((apply == model::HeaderFooterApply::Even && parity == 0) ||
                        (apply == model::HeaderFooterApply::Odd && parity == 1))
                        continue;
                    (candidates[c].is_header ? out.header : out.footer)[parity] = hf;
                }
            }
            const size_t parity = page.page_num % 2 == 1 ? 0 : 1;
            out.has_header = out.has_header || out.header[parity];
            out.has_footer = out.has_footer || out.footer[parity];
        }
        if (source.section_def.hide_header) plan.pages.front().hide_header = true;
        if (source.section_def.hide_footer) plan.pages.front().hide_footer = true;
        for (const auto& [on_page, k] : found)
            if (on_page && k < plan.pages.size()) plan.pages[k].new_furniture = true;
        plans[s] = std::move(plan);
    }
    return plans;
}

}  // namespace mirn::hwp_to_word

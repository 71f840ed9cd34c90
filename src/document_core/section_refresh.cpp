#include "document_core/section_refresh.h"

#include <cmath>

#include "document_core/column_widths.h"
#include "document_core/document_core.h"
#include "document_core/document_loading.h"
#include "document_core/section_composition.h"
#include "document_core/square_wrap.h"
#include "document_core/page_tree.h"
#include "renderer/layout/layout_engine.h"
#include "renderer/layout/render_tree.h"
#include "renderer/composer/reflow.h"
#include "renderer/pagination/column_areas.h"
#include "renderer/composer.h"
#include "renderer/style_resolver.h"

namespace drel::core {

namespace {

// How many paragraphs of a section's stored lines an edit may have set
// again beside the objects they moved next to.
constexpr int kStoredBandRounds = 32;

// Whether a paragraph holding an object set from the page or the paper
// starts on the page.
bool starts_page_set_object(const std::vector<model::HwpParagraph>& paras, const text::PageContent& page) {
    for (const text::ColumnContent& col : page.columns)
        for (const text::PageItem& item : col.items) {
            const auto* part = item.get_if<text::PageItem::PartialParagraph>();
            if ((part && part->start_line > 0) || item.para_index() >= paras.size()) continue;
            if (holds_page_set_object_control(paras[item.para_index()])) return true;
        }
    return false;
}

// The body lines of section s's pages as drawn, by page and by column of
// the section's first columns (`areas`); a page holding lines in other
// columns than those is left empty, and so is one on which no paragraph
// holding an object set from the page or the paper starts, nor on the
// page after it (nothing of it is set beside such an object).
std::vector<DrawnColumns> drawn_columns(DocumentCore& core, size_t s, const text::PageAreas& areas) {
    std::vector<DrawnColumns> out;
    uint32_t global = 0;
    for (size_t k = 0; k < s && k < core.pagination.size(); ++k) global += uint32_t(core.pagination[k].pages.size());
    layout::LayoutEngine engine = layout::create_layout_engine(core.dpi);
    const std::vector<model::HwpParagraph>& paras = core.document.sections[s].paragraphs;
    const auto& pages = core.pagination[s].pages;
    for (size_t k = 0; k < pages.size(); ++k) {
        DrawnColumns& page = out.emplace_back(areas.columns.size());
        // The page before one too: it may hold lines an edit moved the
        // object away from.
        if (!starts_page_set_object(paras, pages[k]) &&
            !(k + 1 < pages.size() && starts_page_set_object(paras, pages[k + 1]))) {
            page.clear();
            continue;
        }
        auto tree = build_page_tree(core, engine, global + uint32_t(k), false);
        if (!tree) continue;
        bool known = true;
        for_each_drawn_body_line(*tree, s, core.dpi,
                                 [&](const layout::RenderNode& column, size_t para, size_t line, int64_t top) {
                                     std::optional<size_t> at;
                                     for (size_t m = 0; m < areas.columns.size(); ++m)
                                         if (std::abs(column.bbox.x - areas.columns[m].x) < 1.0 &&
                                             std::abs(column.bbox.y - areas.columns[m].y) < 1.0)
                                             at = m;
                                     if (!at) {
                                         known = false;
                                         return;
                                     }
                                     page[*at].push_back({para, line, top});
                                 });
        if (!known) page.clear();
    }
    return out;
}

bool set_stored_lines_moved_into_bands_of(DocumentCore& core, size_t s, BandsSetBeside& set_before) {
    if (s >= core.pagination.size()) return false;
    model::Section& section = core.document.sections[s];
    std::vector<model::HwpParagraph>& paras = section.paragraphs;
    if (!std::ranges::any_of(paras, holds_page_set_object_control))
        return false;
    const model::ColumnDef* start = text::section_start_columns(paras);
    const text::PageAreas areas =
        text::column_areas(section.section_def.page_def, start ? *start : model::ColumnDef{}, core.dpi);
    if (areas.columns.size() < 2 || lines_composed_here(paras)) return false;
    const std::vector<DrawnColumns> drawn = drawn_columns(core, s, areas);
    if (!set_stored_lines_moved_into_bands(paras, areas, core.styles, core.dpi, core.document.outline_numbering_of(s),
                                           note_marks_of(core.document, s), drawn, &set_before) &&
        !restack_moved_stored_lines(paras, areas, core.styles, core.dpi, drawn))
        return false;
    section.mark_modified();
    recompose_section(core, s);
    return true;
}

}  // namespace

void recompose_section(DocumentCore& core, size_t s) {
    auto& sections = core.document.sections;
    if (s >= sections.size()) return;
    drop_kept_pages(core);
    if (core.composed.size() < sections.size()) core.composed.resize(sections.size());
    core.composed[s] = text::compose_paragraphs(sections[s].paragraphs);
    if (core.dirty_sections.size() < sections.size()) core.dirty_sections.resize(sections.size(), true);
    core.dirty_sections[s] = true;
    if (s < core.dirty_paragraphs.size()) core.dirty_paragraphs[s].reset();
}

std::expected<void, DocumentCoreError> restyle_and_paginate(DocumentCore& core, size_t s) {
    core.styles = text::resolve_styles(core.document.doc_info, core.dpi);
    recompose_section(core, s);
    return paginate_document(core);
}

std::expected<void, DocumentCoreError> paginate_document(DocumentCore& core) {
    // Paragraphs of text put in that were never composed are, as a load of
    // the saved file composes them.
    for (size_t s = 0; s < core.document.sections.size(); ++s)
        if (compose_lines_of_new_paragraphs(core.document.sections[s], core.styles, core.dpi)) {
            core.document.sections[s].mark_modified();
            recompose_section(core, s);
        }
    // The sections laid out again have their lines set in the widths of
    // their columns again, as loading does.
    std::vector<bool> redone = core.dirty_sections;
    redone.resize(core.document.sections.size(), true);
    // Lines of drel's own in several columns, beside objects: the section is
    // set again as a load of the edited document sets it, rounds and all, not
    // by what the edit moved alone.
    for (size_t s = 0; s < core.document.sections.size(); ++s)
        if (redone[s])
            if (auto laid = lay_out_section_as_loaded(core, s); !laid) return laid;
    if (auto paged = paginate_core(core); !paged) return paged;
    // Lines of the file the pages now put elsewhere than the file has them
    // stand where the pages put them, and those of them in the band of an
    // object set from the page, where the file did not lay them out, are set
    // beside it, one paragraph at a time, the pages cut again after each.
    for (size_t s = 0; s < core.document.sections.size(); ++s) {
        if (!redone[s]) continue;
        BandsSetBeside set_before;
        for (int round = 0; round < kStoredBandRounds; ++round) {
            if (!set_stored_lines_moved_into_bands_of(core, s, set_before)) break;
            if (auto paged = paginate_core(core); !paged) return paged;
        }
    }
    return settle_lines_in_column_widths(core, redone);
}

}  // namespace drel::core

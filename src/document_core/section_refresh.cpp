#include "document_core/section_refresh.h"

#include "document_core/column_widths.h"
#include "document_core/document_core.h"
#include "document_core/document_loading.h"
#include "document_core/section_composition.h"
#include "renderer/composer.h"
#include "renderer/style_resolver.h"

namespace drel::core {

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
    return settle_lines_in_column_widths(core, redone);
}

}  // namespace drel::core

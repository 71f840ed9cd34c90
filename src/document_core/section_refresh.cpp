#include "document_core/section_refresh.h"

#include "document_core/document_core.h"
#include "document_core/document_loading.h"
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

std::expected<void, DocumentCoreError> paginate_document(DocumentCore& core) { return paginate_core(core); }

}  // namespace drel::core

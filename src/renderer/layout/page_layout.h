#pragma once
// One page of a section's pagination result as its render tree, and the
// page-tree driver that the document core calls for a page of the document.

#include <cstdint>
#include <expected>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/document.h"
#include "renderer/layout/layout_context.h"
#include "renderer/layout/layout_engine.h"
#include "renderer/layout/page_layers.h"
#include "renderer/layout/render_tree.h"
#include "renderer/pagination/section_measure.h"

namespace drel::layout {

struct PageLayoutInputs {
    const text::PageContent& page;
    const SectionContext& ctx;  // the page's section: paragraphs, composed forms, tables, styles, data
    std::span<const model::HwpParagraph> header_paragraphs;
    std::span<const model::HwpParagraph> footer_paragraphs;
    const model::NoteShape& footnote_shape;
    std::optional<model::PageBorderFill> page_border_fill;
    const model::MasterPage* master_page = nullptr;
    // The endnotes the page's section sets after its body (the pages refer to
    // them by index), the sections they stand in, and the section's endnote
    // shape; a page shows none without the shape.
    std::span<const text::EndnoteRef> endnote_refs = {};
    std::span<const model::Section> sections = {};
    const model::NoteShape* endnote_shape = nullptr;
};

RenderTree layout_page(LayoutEngine& engine, const PageLayoutInputs& in);

// Everything of a loaded document that the driver reads.
struct DocumentLayoutInputs {
    std::span<const model::Section> sections;
    std::span<const text::PaginationResult> pagination;  // one per section
    std::span<const std::vector<text::ComposedParagraph>> composed;
    text::MeasuredTables measured_tables;  // one entry per section
    const text::ResolvedStyleSet& styles;
    std::span<const model::BinDataContent> bin_data;
    bool show_transparent_borders = false;
    bool clip_body = true;
    bool show_control_codes = false;
    std::optional<ActiveField> active_field;
    const std::set<std::pair<uint32_t, bool>>* suppressed_header_footer = nullptr;  // none suppressed when null
    std::string_view document_text;
};

struct PageOutOfRange {
    uint32_t page_index = 0;
};

// The render tree of page `page_index` (counted over the whole document).
// The numbering that precedes the page is replayed first, so a page built on
// its own numbers exactly as in a full render.
std::expected<RenderTree, PageOutOfRange> build_page_tree(LayoutEngine& engine, const DocumentLayoutInputs& doc,
                                                          uint32_t page_index, bool front_master_pages_on_top);

// The layered form of the same page; the engine's overflow records are dropped.
std::expected<PageLayers, PageOutOfRange> build_page_layers(LayoutEngine& engine, const DocumentLayoutInputs& doc,
                                                            uint32_t page_index);

}  // namespace drel::layout

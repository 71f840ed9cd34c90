/*
 * Holds the small operations on a loaded document: counting pages, switching render options,
 * dropping cached drawing data, describing the document as JSON and collecting its embedded fonts.
 * The option setters change what a drawn page looks like, so both end by dropping the kept pages.
 * The queries take the core as const and derive their answers afresh on each call.
 */
#include "document_core/document_core.h"

#include <algorithm>
#include <stdexcept>

#include "base/utf.h"
#include <fmt/format.h>

#include "document_core/page_rendering.h"
#include "document_core/text_utils.h"
#include "renderer/legacy_font_names.h"

namespace drel::core {

DocumentCore new_empty_document() {
    DocumentCore core;
    core.source_format = SourceFormat::Hwp5;
    return core;
}

// Sections with 3 and 2 pages give 5; a core without pagination results still reports one page.
uint32_t page_count(const DocumentCore& core) {
    uint32_t total = 0;
    for (const auto& p : core.pagination) total += static_cast<uint32_t>(p.pages.size());
    return total == 0 ? 1 : total;
}

// Clears the rendered pages together with the layout engine's kept data, since a page redrawn from
// stale paragraph or cell data would still be out of date.
void drop_kept_pages(DocumentCore& core) {
    core.page_render_cache.clear();
    core.layout_engine.paragraph_units.clear();
    core.layout_engine.row_heights.clear();
    core.layout_engine.composed_cells.clear();
    core.layout_engine.cell_heads_of.reset();
    core.layout_engine.table_cells.clear();
}

void set_show_paragraph_marks(DocumentCore& core, bool on) {
    core.show_para_marks = on;
    drop_kept_pages(core);
}

void set_show_control_codes(DocumentCore& core, bool on) {
    core.show_control_codes = on;
    drop_kept_pages(core);
}

std::string render_page_svg_unwrap(DocumentCore& core, uint32_t page) {
    auto svg = render_page_svg(core, page);
    if (!svg) throw std::logic_error(to_string(svg.error()));
    return std::move(*svg);
}

std::string document_info_json(const DocumentCore& core) {
    const auto& doc = core.document;
    std::vector<std::string> names;
    for (size_t lang = 0; lang < doc.doc_info.font_faces.size(); ++lang) {
        for (const auto& face : doc.doc_info.font_faces[lang]) {
            // The language index goes into the lookup, so the substitute may depend on the font
            // list a face stands in.
            auto sub = text::substitute_legacy_font_name(face.name, face.font_type, static_cast<uint8_t>(lang));
            names.emplace_back(sub ? std::string(*sub) : face.name);
        }
    }
    // Sorting comes after substitution because different faces can end up with the same name, and
    // unique removes only adjacent duplicates.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    std::string fonts;
    for (const auto& q : quote_font_names(names)) {
        if (!fonts.empty()) fonts.push_back(',');
        fonts += q;
    }
    const auto& v = doc.header.version;
    // Doubled braces are fmt's escapes for literal ones. The names are inserted as they come, so
    // quote_font_names has to supply their quotes.
    return fmt::format(
        "{{\"version\":\"{}.{}.{}.{}\",\"sectionCount\":{},\"pageCount\":{},\"encrypted\":{},"
        "\"fallbackFont\":\"{}\",\"fontsUsed\":[{}]}}",
        v.major, v.minor, v.build, v.revision, doc.sections.size(), page_count(core),
        doc.header.encrypted ? "true" : "false", escape_json_quotes(core.fallback_font_path), fonts);
}

std::vector<std::vector<uint8_t>> collect_embedded_font_files(const DocumentCore& core) {
    constexpr uint64_t kTotalLimit = 0x8000000;  // 128 MiB
    constexpr uint64_t kItemLimit = 0x2000000;   // 32 MiB
    std::vector<std::vector<uint8_t>> files;
    uint64_t total = 0;
    for (const auto& item : core.document.bin_data_contents) {
        if (total >= kTotalLimit) continue;
        std::string ext = item.extension;
        // Lowercases ASCII letters alone, independent of the locale, so "TTF" matches "ttf".
        std::transform(ext.begin(), ext.end(), ext.begin(),
                       [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; });
        if (ext != "ttf" && ext != "otf" && ext != "ttc") continue;
        auto bytes = item.bin_data_bytes_limited(kItemLimit);
        if (!bytes) continue;
        total += bytes->size();
        // The size is added before this check and not taken back, so the first font to pass the
        // limit also ends the collection. After 120 MiB, a 10 MiB font brings the total to 130 and
        // is left out, and so is a 1 MiB font after it.
        if (total > kTotalLimit) continue;
        files.push_back(std::move(*bytes));
    }
    return files;
}

size_t first_paragraph_char_count(const std::vector<model::HwpParagraph>* paragraphs) {
    if (!paragraphs || paragraphs->empty()) return 0;
    return base::char_count(paragraphs->front().text);
}

}  // namespace drel::core

/*
 * Walks the sections once, in document order, and sends each down one of three paths: before the
 * first dirty section it just reads back what the stored pages carry forward, a clean section
 * after that point gets finish_section on its old pages, and the others are measured, paginated
 * and then finished. The header and footer slots, the carried page-number position and the last
 * page number pass from section to section, so the order of the walk matters. Section and
 * paragraph dirty flags are cleared as each new result is stored, table flags after the whole
 * walk.
 */
#include "document_core/pagination_driver.h"

#include <algorithm>
#include <limits>

#include "model/document.h"
#include "renderer/composer.h"
#include "renderer/pagination/column_areas.h"
#include "renderer/pagination/endnotes.h"
#include "renderer/pagination/header_footer.h"
#include "renderer/pagination/model_access.h"
#include "renderer/pagination/page_numbering.h"
#include "renderer/style_resolver.h"

namespace drel::core {
namespace {

using text::HeaderFooterRef;
using text::PageContent;

// The last header and footer of each page parity seen so far.
struct Slots {
    // A slot stays empty until some section defines a header or footer for that parity.
    std::optional<HeaderFooterRef> odd_header, even_header, odd_footer, even_footer;

    // Later candidates overwrite earlier ones, so the last in refs wins for each parity. One that
    // is neither Even nor Odd fills both slots: such a header followed by an Odd one leaves the
    // second in odd_header and the first in even_header.
    void update(const std::vector<text::HeaderFooterCandidate>& refs) {
        for (const auto& c : refs) {
            auto& odd = c.is_header ? odd_header : odd_footer;
            auto& even = c.is_header ? even_header : even_footer;
            if (c.apply != model::HeaderFooterApply::Even) odd = c.to_ref();
            if (c.apply != model::HeaderFooterApply::Odd) even = c.to_ref();
        }
    }
};

// A section with no column definition at its start gets a default-constructed one.
model::ColumnDef first_column_def(const std::vector<model::HwpParagraph>& paras) {
    const model::ColumnDef* cd = text::section_start_columns(paras);
    return cd ? *cd : model::ColumnDef{};
}

// Clears the old choice first, because a reused section hands in pages that still hold the one
// from an earlier run. With no master pages in the section, that clearing is the whole effect.
void select_master_pages(std::vector<PageContent>& pages, const model::SectionDef& sd, size_t section) {
    for (PageContent& p : pages) {
        p.master_page.reset();
        p.overlay_master_pages.clear();
    }
    const auto& mps = sd.master_pages;
    if (mps.empty()) return;
    std::optional<size_t> odd, even, both;
    std::vector<size_t> ext;
    // Among ordinary master pages the first of each kind wins and later ones are ignored;
    // extension pages are set aside, as they are matched page by page below.
    for (size_t m = 0; m < mps.size(); ++m) {
        if (mps[m].is_ext) {
            ext.push_back(m);
            continue;
        }
        auto& slot = mps[m].apply == model::HeaderFooterApply::Odd    ? odd
                     : mps[m].apply == model::HeaderFooterApply::Even ? even
                                                                       : both;
        if (!slot) slot = m;
    }
    // A kind-specific master page goes before the one for both parities, which fills in where the
    // specific one is missing.
    const std::optional<size_t> odd_choice = odd ? odd : both;
    const std::optional<size_t> even_choice = even ? even : both;
    // Hiding skips the first page altogether, so it gets no extension or overlay master page
    // either.
    const size_t first = sd.hide_master_page ? 1 : 0;
    for (size_t p = first; p < pages.size(); ++p) {
        PageContent& page = pages[p];
        const bool is_odd = page.page_num % 2 == 1;
        if (is_odd && odd_choice) page.master_page = text::MasterPageRef{section, *odd_choice};
        if (!is_odd && even_choice) page.master_page = text::MasterPageRef{section, *even_choice};
        std::optional<size_t> replace;
        std::vector<text::MasterPageRef> overlays;
        for (size_t m : ext) {
            const model::MasterPage& mp = mps[m];
            // An optional page is matched by its position in the section, not by the printed
            // number: page_number 2 picks pages[1] even if its page_num is 6. Other extension
            // pages match the last page of the section.
            const bool matches = mp.is_optional_page ? (mp.page_number && *mp.page_number == p + 1)
                                                     : p + 1 == pages.size();
            if (!matches) continue;
            // Overlapping matches pile up in list order, while of several replacing matches the
            // last one stands.
            if (mp.overlap)
                overlays.push_back(text::MasterPageRef{section, m});
            else
                replace = m;
        }
        if (replace) page.master_page = text::MasterPageRef{section, *replace};
        if (!overlays.empty()) page.overlay_master_pages = std::move(overlays);
    }
}

// Steps that depend on what earlier sections carry forward: page numbers,
// master pages, headers and footers, the page-number position.
void finish_section(std::vector<PageContent>& pages, const model::Section& sec, size_t i, uint32_t start,
                    const text::MeasuredSection& ms, const text::ResolvedStyleSet& styles, double dpi, Slots& slots,
                    std::optional<model::PageNumberPos>& carried_pos, uint32_t& last_page_num) {
    const auto& paras = sec.paragraphs;
    // Numbers come first: the choice of master pages and of inherited headers and footers below
    // goes by whether page_num is odd.
    text::refresh_page_numbers(pages, paras, i, start);
    select_master_pages(pages, sec.section_def, i);
    const auto refs = text::collect_header_footer_refs(paras, i);
    text::assign_headers_footers(pages, paras, ms, styles, dpi, refs);
    // The slots still hold just what earlier sections left, so a page without its own header takes
    // the earlier section's. Updating the slots before this loop would let a header defined late
    // in this section reach back to its first pages.
    for (PageContent& p : pages) {
        const bool odd = p.page_num % 2 == 1;
        if (!p.header) p.header = odd ? slots.odd_header : slots.even_header;
        if (!p.footer) p.footer = odd ? slots.odd_footer : slots.even_footer;
    }
    slots.update(refs);
    // The carried position is applied when no page here has one; a single page with its own keeps
    // it off the whole section.
    if (std::none_of(pages.begin(), pages.end(), [](const PageContent& p) { return p.page_number_pos.has_value(); }))
        for (PageContent& p : pages) p.page_number_pos = carried_pos;
    if (!pages.empty()) {
        if (pages.back().page_number_pos) carried_pos = pages.back().page_number_pos;
        last_page_num = pages.back().page_num;
    }
    // Hiding comes after slots.update and touches the first page alone, so a hidden header is
    // still inherited by later pages and sections.
    if (!pages.empty()) {
        if (sec.section_def.hide_header) pages.front().header.reset();
        if (sec.section_def.hide_footer) pages.front().footer.reset();
    }
}

// A nonzero number of the section's own wins. Otherwise the first section takes the document's
// number, with 0 read as 1, and a later one goes on from the page before: after page 12 it starts
// at 13. At the largest uint32_t the number stays put instead of wrapping to 0.
uint32_t start_number(const model::HwpDocument& doc, size_t i, uint32_t last_page_num) {
    const uint16_t own = doc.sections[i].section_def.page_start_number;
    if (own != 0) return own;
    if (i == 0) return doc.doc_properties.page_start_num == 0 ? 1 : doc.doc_properties.page_start_num;
    return last_page_num == std::numeric_limits<uint32_t>::max() ? last_page_num : last_page_num + 1;
}

// A paragraph split over several columns ends up with the last one visited, since later items
// overwrite earlier ones; a paragraph with no item keeps 0.
std::vector<uint16_t> column_index_of(const std::vector<PageContent>& pages, size_t paragraphs) {
    std::vector<uint16_t> out(paragraphs, 0);
    for (const PageContent& p : pages)
        for (const auto& col : p.columns)
            for (const auto& item : col.items)
                if (item.para_index() < paragraphs) out[item.para_index()] = col.column_index;
    return out;
}

// The endnotes each section sets after its body: a section whose endnote
// shape places them at the end of the section takes its own; the last section
// takes, after its own body, those of every section that places them at the
// end of the document, in section order.
std::vector<text::EndnoteFlow> endnote_flows(const model::HwpDocument& doc) {
    const size_t n = doc.sections.size();
    std::vector<text::EndnoteFlow> flows(n);
    if (n == 0) return flows;
    text::EndnoteFlow& last = flows[n - 1];
    for (size_t i = 0; i < n; ++i) {
        const auto& paras = doc.sections[i].paragraphs;
        const model::NoteShape& shape = doc.sections[i].section_def.endnote_shape;
        // For the last section both branches name the same flow, and its own notes are added last,
        // after those gathered from earlier sections.
        text::EndnoteFlow& flow = text::endnotes_end_section(shape) ? flows[i] : last;
        for (text::EndnoteRef& ref : text::collect_endnotes(paras, i)) {
            flow.notes.push_back(text::resolve_endnote(ref, paras));
            flow.refs.push_back(std::move(ref));
        }
    }
    // Gathered notes are set with the shape of the section that holds them, not the one they came
    // from. The pointer leads into the document, so the flows must not outlive its section list.
    for (size_t i = 0; i < n; ++i) flows[i].shape = &doc.sections[i].section_def.endnote_shape;
    return flows;
}

}  // namespace

std::expected<PaginationRunStats, text::PaginationError> paginate_document_fields(PaginationFields f) {
    PaginationRunStats stats;
    model::HwpDocument& doc = f.document;
    const size_t n = doc.sections.size();

    // A document without sections still gets one result, laid out with default page and column
    // definitions, so here pagination holds one entry against zero sections.
    if (n == 0) {
        f.pagination.clear();
        f.measured_sections.clear();
        text::MeasuredSection ms = text::measure_section(f.dpi, {}, {}, f.styles);
        auto r = text::paginate_section(f.dpi, {}, ms, model::PageDef{}, model::ColumnDef{}, 0, f.styles, false);
        if (!r) return std::unexpected(r.error());
        f.pagination.push_back(std::move(*r));
        f.measured_sections.push_back(std::move(ms));
        ++stats.paginated;
        return stats;
    }

    f.pagination.resize(n);
    f.para_column_index.resize(n);
    f.measured_sections.resize(n);
    // Entries added for new sections start out dirty, which gets them laid out on this run.
    f.dirty_sections.resize(n, true);
    f.dirty_paragraphs.resize(n);

    bool changed = false;
    std::vector<bool> repaginated(n, false);
    Slots slots;
    std::optional<model::PageNumberPos> carried_pos;
    uint32_t last_page_num = 0;
    const std::vector<text::EndnoteFlow> endnotes = endnote_flows(doc);
    // Endnotes gathered from earlier sections change with them: the last
    // section is laid out again whenever one of them is.
    const bool gathers_endnotes = std::any_of(endnotes.back().refs.begin(), endnotes.back().refs.end(),
                                              [&](const text::EndnoteRef& r) { return r.section_index + 1 < n; });

    for (size_t i = 0; i < n; ++i) {
        model::Section& sec = doc.sections[i];
        const auto& paras = sec.paragraphs;
        // Once set, changed stays set, so each section after the first dirty one is visited in
        // full.
        changed = changed || f.dirty_sections[i];
        if (!changed) {
            const auto& pages = f.pagination[i].pages;
            if (!pages.empty()) {
                if (pages.back().page_number_pos) carried_pos = pages.back().page_number_pos;
                last_page_num = pages.back().page_num;
            }
            slots.update(text::collect_header_footer_refs(paras, i));
            continue;
        }
        // Without composed paragraphs there is nothing to measure: the section keeps its dirty
        // flag and the carried values pass it by.
        if (i >= f.composed.size()) continue;

        // A clean section after a redone one: its pages stand as they were;
        // only what flows in from earlier sections is applied again.
        const bool tables_clean = std::none_of(paras.begin(), paras.end(), [](const model::HwpParagraph& p) {
            return std::any_of(p.controls.begin(), p.controls.end(), [](const model::Control& c) {
                const model::HwpTable* t = text::ir::table(c);
                return t && t->dirty;
            });
        });
        // Old pages can stand only if nothing in them could have moved: no dirty table, a
        // measurement for each paragraph, and paragraph flags that are present and all false.
        // Absent flags mean the state is unknown and force a new layout.
        const bool reuse = !f.dirty_sections[i] && !(gathers_endnotes && i + 1 == n) && tables_clean && !f.pagination[i].pages.empty() &&
                           f.measured_sections[i].paragraphs.size() == paras.size() && f.dirty_paragraphs[i] &&
                           std::none_of(f.dirty_paragraphs[i]->begin(), f.dirty_paragraphs[i]->end(),
                                        [](bool d) { return d; });
        if (reuse) {
            const uint32_t start = start_number(doc, i, last_page_num);
            finish_section(f.pagination[i].pages, sec, i, start, f.measured_sections[i], f.styles, f.dpi, slots,
                           carried_pos, last_page_num);
            ++stats.renumbered;
            continue;
        }

        text::MeasuredSection ms = f.measured_sections[i].paragraphs.empty()
                                 ? text::measure_section(f.dpi, paras, f.composed[i], f.styles)
                                 : text::measure_section_incremental(f.dpi, paras, f.composed[i], f.styles,
                                                               f.measured_sections[i], f.dirty_paragraphs[i]);
        const model::ColumnDef cd = first_column_def(paras);
        auto result = text::paginate_section(f.dpi, paras, ms, sec.section_def.page_def, cd, i, f.styles,
                                             sec.section_def.hide_empty_line, &sec.section_def.footnote_shape,
                                             &endnotes[i]);
        // Stopping here leaves sections already stored with their new results, while this one
        // keeps its old result and its flags.
        if (!result) return std::unexpected(result.error());
        const uint32_t start = start_number(doc, i, last_page_num);
        finish_section(result->pages, sec, i, start, ms, f.styles, f.dpi, slots, carried_pos, last_page_num);
        f.measured_sections[i] = std::move(ms);
        f.para_column_index[i] = column_index_of(result->pages, paras.size());
        f.pagination[i] = std::move(*result);
        f.dirty_sections[i] = false;
        f.dirty_paragraphs[i] = std::vector<bool>(paras.size(), false);
        repaginated[i] = true;
        ++stats.paginated;
    }

    // This waits until all sections succeeded, so an engine error leaves the table flags set for
    // the next run. Reused sections are passed over, as the reuse test found no dirty table in
    // them.
    for (size_t i = 0; i < n; ++i) {
        if (!repaginated[i]) continue;
        for (model::HwpParagraph& p : doc.sections[i].paragraphs)
            for (model::Control& c : p.controls)
                if (model::HwpTable* t = c.table()) t->dirty = false;
    }
    return stats;
}

}  // namespace drel::core

#include "document_core/document_loading.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <vector>

#include "base/utf.h"
#include "document_core/load_passes.h"
#include "document_core/pagination_driver.h"
#include "document_core/review.h"
#include "document_core/column_widths.h"
#include "document_core/section_composition.h"
#include "document_core/square_wrap.h"
#include "parser/format_stubs.h"
#include "parser/hwp5.h"
#include "renderer/embedded_font.h"
#include "renderer/composer/reflow.h"
#include "renderer/pagination/column_areas.h"

namespace drel::core {

SourceFormat sniff_source_format(std::span<const uint8_t> bytes) {
    if (bytes.size() <= 7) return SourceFormat::Unknown;
    if (bytes[0] == 'P' && bytes[1] == 'K' && bytes[2] == 3 && bytes[3] == 4 && parser::is_hwpx_package(bytes))
        return SourceFormat::Hwpx;
    if (bytes[0] == 0xD0 && bytes[1] == 0xCF && bytes[2] == 0x11 && bytes[3] == 0xE0) return SourceFormat::Hwp5;
    static constexpr char kHwp3Signature[] = "HWP Document File";
    if (bytes.size() >= 17 && std::memcmp(bytes.data(), kHwp3Signature, 17) == 0) return SourceFormat::Hwp3;
    return SourceFormat::Unknown;
}

namespace {

std::optional<LineLayoutCheck::Kind> judge_paragraph(const model::HwpParagraph& p, bool from_hwpx) {
    if (p.line_segs.empty()) {
        if (p.text.empty()) return std::nullopt;
        return LineLayoutCheck::Kind::MissingLineSegs;
    }
    if (p.line_segs.size() != 1) return std::nullopt;
    if (p.line_segs.front().line_height == 0) return LineLayoutCheck::Kind::ZeroHeightLine;
    if (from_hwpx && p.text.find('\n') == std::string::npos && base::char_count(p.text) > 40)
        return LineLayoutCheck::Kind::SingleLongLine;
    return std::nullopt;
}

// Every paragraph list of a section the load cleans up: the body, then the
// master pages.
template <class F>
void for_each_section_list(model::Section& section, F&& f) {
    f(section.paragraphs);
    for (auto& mp : section.section_def.master_pages) f(mp.paragraphs);
}

}  // namespace

std::expected<void, DocumentCoreError> paginate_core(DocumentCore& core) {
    drop_kept_pages(core);
    PaginationFields fields{core.document,          core.composed,         core.styles,
                            core.dpi,               core.pagination,       core.measured_sections,
                            core.dirty_sections,    core.dirty_paragraphs,
                            core.para_column_index};
    auto run = paginate_document_fields(fields);
    if (!run) return std::unexpected(DocumentCoreError{DocumentCoreError::RenderError{run.error().to_string()}});
    return {};
}

std::vector<LineLayoutCheck> build_line_layout_checks(const std::vector<model::Section>& sections, bool from_hwpx) {
    std::vector<LineLayoutCheck> checks;
    for (size_t s = 0; s < sections.size(); ++s) {
        const auto& paras = sections[s].paragraphs;
        for (size_t p = 0; p < paras.size(); ++p) {
            if (auto kind = judge_paragraph(paras[p], from_hwpx)) {
                LineLayoutCheck c;
                c.section_index = s;
                c.paragraph_index = p;
                c.kind = *kind;
                checks.push_back(c);
            }
            const auto& controls = paras[p].controls;
            for (size_t ci = 0; ci < controls.size(); ++ci) {
                const model::HwpTable* table = controls[ci].table();
                if (!table) continue;
                for (const auto& cell : table->cells) {
                    for (size_t k = 0; k < cell.paragraphs.size(); ++k) {
                        auto kind = judge_paragraph(cell.paragraphs[k], from_hwpx);
                        if (!kind) continue;
                        LineLayoutCheck c;
                        c.location = LineLayoutCheck::Location::TableCellParagraph;
                        c.section_index = s;
                        c.paragraph_index = p;
                        c.control_index = ci;
                        c.cell_paragraph_index = k;
                        c.cell_address = (uint32_t(cell.col) << 16) | cell.row;
                        c.kind = *kind;
                        checks.push_back(c);
                    }
                }
            }
        }
    }
    return checks;
}

namespace {

// The body's lines of section s set from `unset` (as composed before they
// were set beside the objects) beside its objects, in the page ends and the
// columns `ends` and `columns` give.
void set_again_beside_objects(DocumentCore& core, size_t s, const std::vector<model::HwpParagraph>& unset,
                              const std::map<size_t, int64_t>& ends, const std::map<size_t, HostColumn>& columns) {
    model::Section& section = core.document.sections[s];
    section.paragraphs = unset;
    set_section_lines_beside_square_objects(section, core.styles, core.dpi, ends, columns);
    for_each_click_here_guide_paragraph(section.paragraphs,
                                        [](model::HwpParagraph& p) { clear_click_here_guide_text(p); });
    core.composed[s] = text::compose_paragraphs(section.paragraphs);
    core.dirty_sections[s] = true;
    // Their lines changed: every paragraph is measured again.
    if (s < core.dirty_paragraphs.size()) core.dirty_paragraphs[s].reset();
}

using ObjectColumns = std::pair<std::map<size_t, int64_t>, std::map<size_t, HostColumn>>;

// Rounds of setting the lines beside objects reaching over several columns
// again in the columns the pages put their paragraphs in.
constexpr int kObjectColumnRounds = 4;

// Sections of columns of one width whose lines were set beside objects set
// from the page over several columns, in the page ends and columns `set_in`
// gives: the lines set so push a paragraph holding such an object on into
// another column (or start it elsewhere in its own) once the pages are cut
// again, where it reaches over other columns. Such sections are set again
// in the columns the pages now give, a few rounds, until the pages put the
// paragraphs where their lines were set for. One that never gets there
// keeps the lines of the first round. (Columns of unequal widths settle
// with their widths.)
std::expected<void, DocumentCoreError> settle_object_columns(
    DocumentCore& core, const std::vector<std::optional<std::vector<model::HwpParagraph>>>& unset,
    std::vector<std::optional<ObjectColumns>>& set_in) {
    model::HwpDocument& doc = core.document;
    std::vector<std::optional<std::vector<std::vector<model::LineSeg>>>> first(doc.sections.size());
    const auto several = [](const std::map<size_t, HostColumn>& columns) {
        return std::ranges::any_of(columns, [](const auto& c) { return !c.second.others.empty(); });
    };
    for (size_t s = 0; s < doc.sections.size(); ++s) {
        if (!unset[s] || !set_in[s] || unequal_columns(doc.sections[s].paragraphs)) continue;
        first[s].emplace();
        for (const model::HwpParagraph& p : doc.sections[s].paragraphs) first[s]->push_back(p.line_segs);
    }
    for (int round = 0;; ++round) {
        bool moved = false, restored = false;
        for (size_t s = 0; s < doc.sections.size() && s < core.pagination.size(); ++s) {
            if (!first[s]) continue;
            ObjectColumns now{square_object_page_ends(doc.sections[s].paragraphs, core.pagination[s], core.styles,
                                                      core.dpi),
                              square_object_columns(doc.sections[s].paragraphs, core.pagination[s])};
            if ((now.first == set_in[s]->first && same_object_columns(now.second, set_in[s]->second)) ||
                !(several(now.second) || several(set_in[s]->second))) {
                first[s].reset();
                continue;
            }
            if (round == kObjectColumnRounds) {
                std::vector<model::HwpParagraph>& paras = doc.sections[s].paragraphs;
                for (size_t i = 0; i < paras.size() && i < first[s]->size(); ++i) paras[i].line_segs = (*first[s])[i];
                core.composed[s] = text::compose_paragraphs(paras);
                core.dirty_sections[s] = true;
                if (s < core.dirty_paragraphs.size()) core.dirty_paragraphs[s].reset();
                restored = true;
                continue;
            }
            set_again_beside_objects(core, s, *unset[s], now.first, now.second);
            set_in[s] = std::move(now);
            moved = true;
        }
        if (moved || restored)
            if (auto paged = paginate_core(core); !paged) return paged;
        if (!moved) return {};
    }
}

// Sections holding lines of the file, in several columns: the paragraphs
// the file stores no lines for, composed here, that go on from the column
// they start in into later ones an object set from the page or the paper
// reaches into are set there beside it (or below it), now that the pages
// say where they start; the lines after each follow its end. True when any
// section's lines changed (the pages are to be cut again).
bool set_composed_lines_over_reaching_objects(DocumentCore& core) {
    bool any = false;
    for (size_t s = 0; s < core.document.sections.size() && s < core.pagination.size(); ++s) {
        model::Section& section = core.document.sections[s];
        std::vector<model::HwpParagraph>& paras = section.paragraphs;
        if (lines_composed_here(paras) || std::ranges::none_of(paras, holds_page_set_object_control))
            continue;
        const model::ColumnDef* start = text::section_start_columns(paras);
        const text::PageAreas areas =
            text::column_areas(section.section_def.page_def, start ? *start : model::ColumnDef{}, core.dpi);
        if (areas.columns.size() < 2) continue;
        const uint16_t outline = core.document.outline_numbering_of(s);
        const text::NoteMarkShapes notes = note_marks_of(core.document, s);
        bool changed = false;
        for (size_t k = 0; k < paras.size(); ++k) {
            if (!paras[k].line_segs_reflowed || paras[k].line_segs.empty()) continue;
            // The paragraph's lines may be moved to where it stands in its
            // column: the composed ones after it follow how much longer it
            // got (the file's lines stand where the file says).
            const auto extent = [&]() { return lines_end_of(paras[k]) - paras[k].line_segs.front().vertical_pos; };
            const int64_t was = extent();
            if (!set_composed_lines_over_reaching_object(paras, k, areas, core.styles, core.dpi, outline, notes,
                                                         core.pagination[s]))
                continue;
            move_lines_after(paras, k, extent() - was, true);
            changed = true;
        }
        if (!changed) continue;
        core.composed[s] = text::compose_paragraphs(paras);
        core.dirty_sections[s] = true;
        if (s < core.dirty_paragraphs.size()) core.dirty_paragraphs[s].reset();
        any = true;
    }
    return any;
}

// The composed lines of section s (every line of its body drel's) set
// again from the paragraphs' text, as the load sets them: composed across
// their columns, set beside the objects they keep clear of, then set again
// in the page ends and columns the pages give, a few rounds.
std::expected<void, DocumentCoreError> lay_out_composed_section(DocumentCore& core, size_t s) {
    model::Section& section = core.document.sections[s];
    for (model::HwpParagraph& p : section.paragraphs) {
        p.line_segs.assign(1, model::LineSeg{});
        p.line_measured = false;
    }
    compose_section_lines(section, core.styles, core.dpi);
    std::vector<std::optional<std::vector<model::HwpParagraph>>> unset(core.document.sections.size());
    unset[s] = section.paragraphs;
    // Columns of unequal widths set the lines again from those across them.
    if (s < core.column_widths.size()) core.column_widths[s].clear();
    if (s < core.lines_across.size()) core.lines_across[s].clear();
    if (unequal_columns(section.paragraphs)) {
        core.lines_across.resize(core.document.sections.size());
        for (const model::HwpParagraph& p : section.paragraphs) core.lines_across[s].push_back(p.line_segs);
    }
    set_section_lines_beside_square_objects(section, core.styles, core.dpi);
    for_each_click_here_guide_paragraph(section.paragraphs,
                                        [](model::HwpParagraph& p) { clear_click_here_guide_text(p); });
    core.composed[s] = text::compose_paragraphs(section.paragraphs);
    core.dirty_sections[s] = true;
    if (s < core.dirty_paragraphs.size()) core.dirty_paragraphs[s].reset();
    if (auto paged = paginate_core(core); !paged) return paged;
    const std::map<size_t, int64_t> ends =
        square_object_page_ends(section.paragraphs, core.pagination[s], core.styles, core.dpi);
    const std::map<size_t, HostColumn> columns = square_object_columns(section.paragraphs, core.pagination[s]);
    if (ends.empty() && columns.empty()) return {};
    std::vector<std::optional<ObjectColumns>> set_in(core.document.sections.size());
    set_in[s].emplace(ends, columns);
    set_again_beside_objects(core, s, *unset[s], ends, columns);
    if (auto paged = paginate_core(core); !paged) return paged;
    return settle_object_columns(core, unset, set_in);
}

std::expected<DocumentCore, DocumentCoreError> finish_load(SourceFormat format,
                                                           std::expected<model::HwpDocument, model::ParseError> parsed) {
    if (!parsed) return std::unexpected(DocumentCoreError{DocumentCoreError::InvalidFile{model::to_string(parsed.error())}});

    DocumentCore core;
    core.source_format = format;
    core.document = std::move(*parsed);
    model::HwpDocument& doc = core.document;

    // A section its reader lost keeps no page of its own: it is set on the
    // page of the section before it, so that its pages have a size.
    for (const model::ReadLoss& loss : doc.read_losses) {
        if (!loss.section || *loss.section == 0 || *loss.section >= doc.sections.size()) continue;
        model::PageDef& page = doc.sections[*loss.section].section_def.page_def;
        if (page.width == 0 || page.height == 0) page = doc.sections[*loss.section - 1].section_def.page_def;
    }

    for (auto& section : doc.sections)
        for_each_section_list(section, [](std::vector<model::HwpParagraph>& list) {
            for_each_paragraph_preorder(list, [](model::HwpParagraph& p) { clear_excess_line_segs(p); });
        });

    text::load_embedded_fonts(doc);
    core.styles = text::resolve_styles(doc.doc_info, core.dpi);
    core.line_layout_checks = build_line_layout_checks(doc.sections, format == SourceFormat::Hwpx);

    compose_sections(doc.sections, core.styles, core.dpi);
    // The composed lines of the sections whose lines drel composed and that
    // hold square objects, before they are set beside those objects: kept in
    // case the objects have to be set again once the pages are known.
    std::vector<std::optional<std::vector<model::HwpParagraph>>> unset(doc.sections.size());
    for (size_t s = 0; s < doc.sections.size(); ++s)
        if (const auto& paras = doc.sections[s].paragraphs;
            lines_composed_here(paras) && sets_objects_lines_keep_clear_of(paras)) {
            unset[s] = paras;
            if (!unequal_columns(paras)) continue;
            core.lines_across.resize(doc.sections.size());
            for (const model::HwpParagraph& p : paras) core.lines_across[s].push_back(p.line_segs);
        }
    for (auto& section : doc.sections) set_section_lines_beside_square_objects(section, core.styles, core.dpi);

    // The HWP 5 export puts these texts back into the same paragraphs.
    const auto clear_guide_texts = [](model::Section& section) {
        for_each_click_here_guide_paragraph(section.paragraphs,
                                            [](model::HwpParagraph& p) { clear_click_here_guide_text(p); });
    };
    for (auto& section : doc.sections) clear_guide_texts(section);

    core.composed.reserve(doc.sections.size());
    for (const auto& section : doc.sections) core.composed.push_back(text::compose_paragraphs(section.paragraphs));
    core.dirty_sections.assign(doc.sections.size(), true);
    if (auto paged = paginate_core(core); !paged) return std::unexpected(std::move(paged.error()));
    if (set_composed_lines_over_reaching_objects(core))
        if (auto paged = paginate_core(core); !paged) return std::unexpected(std::move(paged.error()));

    // An object whose paragraph starts near a page's foot stands on that
    // page: the lines that go on to the next page do not run beside it, as
    // in documents built without lines. Those sections are set beside their
    // objects again with the objects kept to their pages, and laid out again.
    bool again = false;
    std::vector<std::optional<ObjectColumns>> set_in(doc.sections.size());
    for (size_t s = 0; s < doc.sections.size() && s < core.pagination.size(); ++s) {
        if (!unset[s]) continue;
        const std::map<size_t, int64_t> ends = square_object_page_ends(doc.sections[s].paragraphs, core.pagination[s],
                                                                      core.styles, core.dpi);
        // A paragraph that starts in a later column has its lines set in
        // that column's piece beside the object.
        const std::map<size_t, HostColumn> columns =
            square_object_columns(doc.sections[s].paragraphs, core.pagination[s]);
        if (ends.empty() && columns.empty()) continue;
        set_in[s].emplace(ends, columns);
        set_again_beside_objects(core, s, *unset[s], ends, columns);
        again = true;
    }
    if (again)
        if (auto paged = paginate_core(core); !paged) return std::unexpected(std::move(paged.error()));
    if (again)
        if (auto settled = settle_object_columns(core, unset, set_in); !settled)
            return std::unexpected(std::move(settled.error()));

    // Columns of unequal widths: the lines composed in the narrowest one are
    // composed again in the width of the column the pages put them in.
    if (auto settled = settle_lines_in_column_widths(core, {}); !settled)
        return std::unexpected(std::move(settled.error()));

    if (auto r = store_review_baseline(doc); !r)
        return std::unexpected(DocumentCoreError{DocumentCoreError::InvalidFile{std::move(r.error())}});
    return core;
}

}  // namespace

std::expected<DocumentCore, DocumentCoreError> load_document(std::span<const uint8_t> bytes) {
    HwpxReview review;
    return finish_load(sniff_source_format(bytes), parser::parse_document(bytes, &review));
}

std::expected<DocumentCore, DocumentCoreError> load_document(platform::SharedSpan bytes) {
    const SourceFormat format = sniff_source_format(bytes.bytes());
    HwpxReview review;
    return finish_load(format, parser::parse_document(std::move(bytes), &review));
}

std::expected<DocumentCore, DocumentCoreError> load_model(model::HwpDocument doc, SourceFormat format) {
    return finish_load(format, std::move(doc));
}

bool lays_out_composed_lines_over_columns(const model::Section& section) {
    const std::vector<model::HwpParagraph>& paras = section.paragraphs;
    const bool columns = std::ranges::any_of(paras, [](const model::HwpParagraph& p) {
        return std::ranges::any_of(p.controls, [](const model::Control& c) {
            const model::ColumnDef* cd = c.column_def();
            return cd && cd->column_count >= 2;
        });
    });
    return columns && lines_composed_here(paras) && sets_objects_lines_keep_clear_of(paras);
}

std::expected<void, DocumentCoreError> lay_out_section_as_loaded(DocumentCore& core, size_t s) {
    if (s >= core.document.sections.size() || !lays_out_composed_lines_over_columns(core.document.sections[s]))
        return {};
    if (core.composed.size() < core.document.sections.size()) core.composed.resize(core.document.sections.size());
    if (core.dirty_sections.size() < core.document.sections.size())
        core.dirty_sections.resize(core.document.sections.size(), true);
    return lay_out_composed_section(core, s);
}

std::expected<DocumentCore, DocumentCoreError> document_from_bytes(std::span<const uint8_t> bytes) {
    return load_document(bytes);
}

std::expected<DocumentCore, DocumentCoreError> document_from_bytes(platform::SharedSpan bytes) {
    return load_document(std::move(bytes));
}

}  // namespace drel::core

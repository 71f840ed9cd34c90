#include "document_core/column_widths.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "document_core/document_core.h"
#include "document_core/document_loading.h"
#include "document_core/section_composition.h"
#include "document_core/square_wrap.h"
#include "model/document.h"
#include "renderer/composer/reflow.h"
#include "renderer/height_measurer.h"
#include "renderer/pagination/pagination.h"

namespace drel::core {
namespace {

bool same_width(double a, double b) { return std::abs(a - b) < 0.5; }

// A column of the pages on the section's stack of composed lines: where its
// first line stood when the pages were cut, and its width.
struct StackColumn {
    int64_t start = 0;
    double width = 0.0, narrowest = 0.0;
    size_t para = 0;
    // The column starts with a paragraph that breaks to it: it starts where
    // that paragraph does, wherever the lines before it end.
    bool anchored = false;
};

// The section's lines composed again from `across` (its lines as composed
// before they were set beside its objects) in the widths `widths` gives,
// then set beside the objects, in the columns `hosts` names.
void set_again_beside_objects(model::Section& section, const std::vector<std::vector<model::LineSeg>>& across,
                              const std::map<size_t, ColumnWidths>& widths, const std::map<size_t, int64_t>& ends,
                              const std::map<size_t, HostColumn>& hosts, const text::ResolvedStyleSet& styles,
                              double dpi) {
    std::vector<model::HwpParagraph>& paras = section.paragraphs;
    for (size_t i = 0; i < paras.size(); ++i) paras[i].line_segs = across[i];
    for (const auto& [i, w] : widths) {
        if (i >= paras.size() || paras[i].line_segs.empty() || !paras[i].line_segs_reflowed) continue;
        const int64_t end = lines_end_of(paras[i]);
        compose_lines_in_columns(paras[i], w.first, w.first_lines, w.rest, styles, dpi,
                                 section.section_def.outline_numbering_id, note_marks_of(section), w.later);
        move_lines_after(paras, i, lines_end_of(paras[i]) - end, true);
    }
    set_section_lines_beside_square_objects(section, styles, dpi, ends, hosts);
}

// Rounds of composing lines again in the columns of unequal widths the
// pages put them in.
constexpr int kColumnWidthRounds = 6;

// The lines of the sections set in their column widths, and the widths
// their paragraphs were composed in, as a round left them.
struct RoundLines {
    std::vector<std::vector<std::vector<model::LineSeg>>> lines;  // by section, then paragraph
    std::vector<std::map<size_t, ColumnWidths>> widths;
};

RoundLines round_lines(const DocumentCore& core, const std::vector<bool>& here) {
    RoundLines out;
    out.lines.resize(core.document.sections.size());
    for (size_t s = 0; s < core.document.sections.size(); ++s) {
        if (!here[s]) continue;
        for (const model::HwpParagraph& p : core.document.sections[s].paragraphs) out.lines[s].push_back(p.line_segs);
    }
    out.widths = core.column_widths;
    return out;
}

// Whether `a` stands lower on the stacks than `b`: at the first line the
// two set apart, `a`'s is further down (else the narrower, else the later
// text start).
bool stands_lower(const RoundLines& a, const RoundLines& b) {
    for (size_t s = 0; s < a.lines.size() && s < b.lines.size(); ++s)
        for (size_t i = 0; i < a.lines[s].size() && i < b.lines[s].size(); ++i) {
            const std::vector<model::LineSeg>& x = a.lines[s][i];
            const std::vector<model::LineSeg>& y = b.lines[s][i];
            for (size_t n = 0; n < x.size() && n < y.size(); ++n) {
                if (x[n].vertical_pos != y[n].vertical_pos) return x[n].vertical_pos > y[n].vertical_pos;
                if (x[n].segment_width != y[n].segment_width) return x[n].segment_width < y[n].segment_width;
                if (x[n].text_start != y[n].text_start) return x[n].text_start > y[n].text_start;
            }
            if (x.size() != y.size()) return x.size() > y.size();
        }
    return false;
}

// The widths two sets of composed widths give alike.
bool same_widths_map(const std::map<size_t, ColumnWidths>& a, const std::map<size_t, ColumnWidths>& b) {
    if (a.size() != b.size()) return false;
    for (auto x = a.begin(), y = b.begin(); x != a.end(); ++x, ++y)
        if (x->first != y->first || x->second.first != y->second.first ||
            x->second.first_lines != y->second.first_lines || x->second.rest != y->second.rest ||
            x->second.later != y->second.later)
            return false;
    return true;
}

bool same_round_lines(const RoundLines& a, const RoundLines& b) {
    if (a.lines != b.lines || a.widths.size() != b.widths.size()) return false;
    for (size_t s = 0; s < a.widths.size(); ++s)
        if (!same_widths_map(a.widths[s], b.widths[s])) return false;
    return true;
}

}  // namespace

bool unequal_columns(const std::vector<model::HwpParagraph>& paras) {
    for (const model::HwpParagraph& p : paras)
        for (const model::Control& c : p.controls)
            if (const model::ColumnDef* cd = c.column_def(); cd && cd->column_count >= 2 && !cd->same_width) {
                const size_t n = std::min<size_t>(cd->column_count, cd->widths.size());
                for (size_t k = 1; k < n; ++k)
                    if (cd->widths[k] != cd->widths[0]) return true;
            }
    return false;
}

bool sets_lines_in_column_widths(const model::Section& section) {
    return unequal_columns(section.paragraphs) && lines_composed_here(section.paragraphs);
}

bool set_lines_in_column_widths(model::Section& section, const text::PaginationResult& pages,
                                const text::ResolvedStyleSet& styles, double dpi,
                                std::map<size_t, ColumnWidths>& composed) {
    std::vector<model::HwpParagraph>& paras = section.paragraphs;
    if (!sets_lines_in_column_widths(section)) return false;

    std::vector<StackColumn> columns;
    bool unequal = false;
    for (const text::PageContent& page : pages.pages)
        for (const text::ColumnContent& column : page.columns) {
            const text::PageAreas& areas = column.zone_areas ? *column.zone_areas : page.areas;
            if (column.column_index >= areas.columns.size()) continue;
            for (const text::PageItem& item : column.items) {
                const auto* whole = item.get_if<text::PageItem::FullParagraph>();
                const auto* part = item.get_if<text::PageItem::PartialParagraph>();
                if (!whole && !part) continue;
                const size_t i = item.para_index(), line = part ? part->start_line : 0;
                if (i >= paras.size() || line >= paras[i].line_segs.size()) continue;
                StackColumn c{paras[i].line_segs[line].vertical_pos, areas.columns[column.column_index].width,
                              areas.columns[column.column_index].width, i,
                              line == 0 && paras[i].break_type >= 2};
                for (const text::Rect& r : areas.columns) c.narrowest = std::min(c.narrowest, r.width);
                unequal = unequal || !same_width(c.width, c.narrowest);
                if (columns.empty() || c.start > columns.back().start || c.anchored) columns.push_back(c);
                break;
            }
        }
    if ((!unequal && composed.empty()) || columns.empty()) return false;

    bool changed = false;
    const uint16_t outline = section.section_def.outline_numbering_id;
    const text::NoteMarkShapes notes = note_marks_of(section);
    size_t next = 0;           // the first column that starts below the lines seen so far
    int64_t anchor_shift = 0;  // how far the last column a break starts moved
    // The column a line at `y` stands in, from those up to `next`.
    const auto column_at = [&](int64_t y) -> size_t {
        size_t at = 0;
        for (size_t j = 0; j < columns.size(); ++j) {
            const StackColumn& c = columns[j];
            const int64_t start = c.anchored && c.para < paras.size() && !paras[c.para].line_segs.empty()
                                      ? paras[c.para].line_segs.front().vertical_pos
                                      : c.start + anchor_shift;
            if (j > 0 && start > y) break;
            at = j;
        }
        return at;
    };
    for (size_t i = 0; i < paras.size(); ++i) {
        model::HwpParagraph& p = paras[i];
        while (next < columns.size() && columns[next].para <= i) {
            if (columns[next].anchored && !p.line_segs.empty() && columns[next].para == i)
                anchor_shift = p.line_segs.front().vertical_pos - columns[next].start;
            ++next;
        }
        if (!p.line_segs_reflowed || p.line_segs.empty() || text::line_is_block_objects(p)) continue;
        // The widths the paragraph's lines take where they stand now; set
        // again, they stand elsewhere: twice, so that the split holds.
        const auto wanted = [&]() {
            const size_t first = column_at(p.line_segs.front().vertical_pos);
            ColumnWidths w{columns[first].width, SIZE_MAX, columns[first].width, {}};
            // Going on over more columns, each further one of another
            // width than the one before sets its lines in its own.
            size_t at = first;
            for (size_t l = 1; l < p.line_segs.size(); ++l) {
                const size_t c = column_at(p.line_segs[l].vertical_pos);
                if (c == at) continue;
                at = c;
                if (w.first_lines == SIZE_MAX) {
                    w.first_lines = l;
                    w.rest = columns[c].width;
                } else if (!same_width(columns[c].width, w.later.empty() ? w.rest : w.later.back().second)) {
                    w.later.emplace_back(l, columns[c].width);
                }
            }
            return std::pair{w, columns[first].narrowest};
        };
        const int64_t end = lines_end_of(p);
        bool set = false;
        for (int pass = 0; pass < 3; ++pass) {
            const auto [now, narrowest] = wanted();
            const auto was = composed.find(i);
            const ColumnWidths had = was != composed.end() ? was->second : ColumnWidths{narrowest, SIZE_MAX, narrowest, {}};
            const auto same_later = [&]() {
                if (had.later.size() != now.later.size()) return false;
                for (size_t k = 0; k < now.later.size(); ++k)
                    if (had.later[k].first != now.later[k].first || !same_width(had.later[k].second, now.later[k].second))
                        return false;
                return true;
            };
            if (same_width(had.first, now.first) && same_width(had.rest, now.rest) &&
                (had.first_lines == now.first_lines || (same_width(now.first, now.rest) && now.later.empty())) &&
                same_later())
                break;
            compose_lines_in_columns(p, now.first, now.first_lines, now.rest, styles, dpi, outline, notes, now.later);
            composed[i] = now;
            set = true;
        }
        if (!set) continue;
        move_lines_after(paras, i, lines_end_of(p) - end, true);
        changed = true;
    }
    return changed;
}

std::expected<void, DocumentCoreError> settle_lines_in_column_widths(DocumentCore& core,
                                                                    const std::vector<bool>& sections) {
    return settle_lines_in_column_widths(core, sections, kColumnWidthRounds);
}

std::expected<void, DocumentCoreError> settle_lines_in_column_widths(DocumentCore& core,
                                                                    const std::vector<bool>& sections, int rounds) {
    std::vector<model::Section>& all = core.document.sections;
    const auto marked = [&](size_t s) { return sections.empty() || (s < sections.size() && sections[s]); };
    std::vector<bool> here(all.size(), false);
    bool any = false;
    for (size_t s = 0; s < all.size() && s < core.pagination.size(); ++s)
        any = any || (here[s] = marked(s) && sets_lines_in_column_widths(all[s]));
    if (!any) return {};
    core.column_widths.resize(all.size());
    // The page ends and columns each section's lines were last set beside
    // their objects in.
    std::vector<std::optional<std::pair<std::map<size_t, int64_t>, std::map<size_t, HostColumn>>>> set_in;
    // The wider lines take fewer, and the pages move paragraphs on to other
    // columns: a few rounds, until the columns hold what they were composed
    // for and start where the lines were set beside the objects for.
    // Lines that swing between a few layouts from round to round (a host
    // pushed into the next column pushes the lines before it less, which
    // take it back) keep, once a layout comes round again, the one of those
    // met since that stands lowest: the same, however many rounds ran.
    std::vector<RoundLines> met{round_lines(core, here)};
    for (int round = 0; round < rounds; ++round) {
        bool moved = false;
        for (size_t s = 0; s < all.size() && s < core.pagination.size(); ++s) {
            if (!here[s]) continue;
            // The lines set again across their columns are set beside the
            // objects they stand by again, in the columns the pages put
            // those objects' paragraphs in: the lines beside an object run
            // in the piece of their own column it leaves free.
            const bool objects = sets_objects_lines_keep_clear_of(all[s].paragraphs);
            if (objects && (s >= core.lines_across.size() || core.lines_across[s].size() != all[s].paragraphs.size()))
                continue;
            std::map<size_t, int64_t> ends;
            std::map<size_t, HostColumn> hosts;
            if (objects) {
                ends = square_object_page_ends(all[s].paragraphs, core.pagination[s], core.styles, core.dpi);
                hosts = square_object_columns(all[s].paragraphs, core.pagination[s]);
            }
            const bool widths =
                set_lines_in_column_widths(all[s], core.pagination[s], core.styles, core.dpi, core.column_widths[s]);
            // Lines set beside the objects in columns the pages, cut
            // again, start elsewhere on the stack are set again too.
            const bool columns_moved = objects && round > 0 && s < set_in.size() && set_in[s] &&
                                       (set_in[s]->first != ends || !same_object_columns(set_in[s]->second, hosts));
            if (!widths && !columns_moved) continue;
            if (objects) {
                if (set_in.size() < all.size()) set_in.resize(all.size());
                set_in[s].emplace(ends, hosts);
            }
            if (objects) set_again_beside_objects(all[s], core.lines_across[s], core.column_widths[s], ends, hosts,
                                                  core.styles, core.dpi);
            core.composed[s] = text::compose_paragraphs(all[s].paragraphs);
            core.dirty_sections[s] = true;
            if (s < core.dirty_paragraphs.size()) core.dirty_paragraphs[s].reset();
            moved = true;
        }
        if (!moved) break;
        if (auto paged = paginate_core(core); !paged) return paged;
        RoundLines now = round_lines(core, here);
        const auto again = std::ranges::find_if(met, [&](const RoundLines& m) { return same_round_lines(m, now); });
        if (again == met.end()) {
            met.push_back(std::move(now));
            continue;
        }
        const RoundLines* keep = &*again;
        for (auto m = again; m != met.end(); ++m)
            if (stands_lower(*m, *keep)) keep = &*m;
        if (keep != &*again) {
            core.column_widths = keep->widths;
            for (size_t s = 0; s < all.size() && s < core.pagination.size(); ++s) {
                if (!here[s]) continue;
                for (size_t i = 0; i < all[s].paragraphs.size() && i < keep->lines[s].size(); ++i)
                    all[s].paragraphs[i].line_segs = keep->lines[s][i];
                core.composed[s] = text::compose_paragraphs(all[s].paragraphs);
                core.dirty_sections[s] = true;
                if (s < core.dirty_paragraphs.size()) core.dirty_paragraphs[s].reset();
            }
            if (auto paged = paginate_core(core); !paged) return paged;
        }
        break;
    }
    return {};
}

}  // namespace drel::core

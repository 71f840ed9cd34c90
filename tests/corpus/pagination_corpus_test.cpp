// Page counts of the corpus HWP 5 files against the pages the authoring
// program laid out: a page starts where the stored vertical position of the
// top-level lines goes back up without moving to a further column.
#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <tuple>

#include <fmt/format.h>

#include "corpus/corpus.h"
#include "document_core/document_loading.h"
#include "document_core/pagination_driver.h"
#include "model/document.h"
#include "parser/hwp5.h"
#include "renderer/composer.h"
#include "renderer/pagination/pagination_fixtures.h"
#include "renderer/style_resolver.h"

namespace drel::testing {
namespace {

// Page breaks inside the table controls of a paragraph, seen in the stored
// line segments of their cells: a cell whose text runs on over a page starts
// its lines again near the top there, so its line positions go back up. Each
// row counts the most breaks any cell that starts in it shows.
size_t table_page_breaks(const model::HwpParagraph& p) {
    size_t breaks = 0;
    for (const model::Control& c : p.controls) {
        const model::HwpTable* t = c.table();
        if (!t) continue;
        std::map<uint16_t, size_t> per_row;
        for (const model::HwpCell& cell : t->cells) {
            size_t restarts = 0;
            std::optional<int32_t> prev;
            for (const model::HwpParagraph& cp : cell.paragraphs)
                for (const model::LineSeg& seg : cp.line_segs) {
                    if (prev && seg.vertical_pos < *prev) ++restarts;
                    prev = seg.vertical_pos;
                }
            size_t& row = per_row[cell.row];
            row = std::max(row, restarts);
        }
        for (const auto& [row, n] : per_row) breaks += n;
    }
    return breaks;
}

// Body height of a section's pages in HWPUNIT: the paper less the top,
// bottom, header and footer margins.
int64_t body_height(const model::PageDef& page) {
    const int64_t h = page.landscape ? page.width : page.height;
    return h - int64_t(page.margin_top) - page.margin_bottom - page.margin_header -
           page.margin_footer;
}

// Tables of a paragraph that stand on a later page than its stored line: a
// block table that takes the text flow (top-and-bottom wrap, anchored to the
// paragraph) and, set at the line's stored position, would run below the
// body, though it fits on a page of its own. A line at or below the table's
// height may stand under the table on the table's own page, so only a line
// above that counts. The text after such a table goes on where it is, and the
// table takes the top of the next page.
size_t tables_moved_on(const model::HwpParagraph& p, int64_t body) {
    if (p.line_segs.empty() || body <= 0) return 0;
    size_t moved = 0;
    for (const model::Control& c : p.controls) {
        const model::HwpTable* t = c.table();
        if (!t) continue;
        const model::CommonObjAttr& a = t->common;
        if (a.treat_as_char || a.text_wrap != model::TextWrap::TopAndBottom ||
            a.vert_rel_to != model::VertRelTo::Para)
            continue;
        const int64_t top = int64_t(p.line_segs.front().vertical_pos) + a.vertical_offset;
        const int64_t needed = int64_t(a.height) + a.margins[2] + a.margins[3];
        if (needed <= body && top < needed && top + needed > body) ++moved;
    }
    return moved;
}

// Pages of the stored layout, counted from the file's own line segments: a
// new column starts where a top-level line's vertical position goes back to
// or above the previous line's, unless the line starts at or right of the
// previous line's end (text set on the far side of an object, or a column
// whose lines are stored from the page's left). Line positions are stored
// from the top of their column, so in a section of n columns (its column
// definition, a multi-column break starting the first column again) such a
// restart moves to the next column and only after the last one to the next
// page; a page break always goes to the next page. `strict` counts only
// positions that go strictly back up, and so misses a page that begins at
// the same position as the last line of the one before (a page break
// between one-line pages). A table that runs over columns shows its breaks
// in its cells' lines (table_page_breaks); those columns hold no top-level
// line, so they are added, less the one the next top-level line already
// shows when it goes back up to a position below the top of its column (the
// end of the table stands above it there). A table moved whole to the next
// page (tables_moved_on) lets the text after it go on where it is, so its
// page shows only at the next line that goes back up: a line below the top
// of its page stands under the table; one at the top has the table's page
// before it.
// A column start: section, paragraph and line index of its first line.
using ColumnStart = std::tuple<size_t, size_t, size_t>;

size_t stored_page_count(const model::HwpDocument& doc, bool strict,
                         std::set<ColumnStart>* starts = nullptr) {
    size_t pages = 0;
    for (size_t si = 0; si < doc.sections.size(); ++si) {
        const model::Section& s = doc.sections[si];
        const int64_t body = body_height(s.section_def.page_def);
        size_t sec = 1;
        uint16_t columns = 1, column = 0;
        // The next column, or the next page after the last column.
        auto advance = [&](size_t moves) {
            for (size_t k = 0; k < moves; ++k) {
                if (column + 1 < columns) {
                    ++column;
                } else {
                    ++sec;
                    column = 0;
                }
            }
        };
        const model::LineSeg* prev = nullptr;
        size_t pending_table_breaks = 0;
        size_t moved_tables = 0;
        for (size_t pi = 0; pi < s.paragraphs.size(); ++pi) {
            const model::HwpParagraph& p = s.paragraphs[pi];
            if (p.break_type == 2) column = 0;
            for (const model::Control& c : p.controls)
                if (const model::ColumnDef* cd = c.column_def()) {
                    columns = std::max<uint16_t>(cd->column_count, 1);
                    column = 0;
                    break;
                }
            const bool page_break = p.break_type == 1 || p.break_type == 3;
            for (size_t li = 0; li < p.line_segs.size(); ++li) {
                const model::LineSeg& seg = p.line_segs[li];
                if (!prev && starts) starts->emplace(si, pi, li);
                if (prev && (strict ? seg.vertical_pos < prev->vertical_pos
                                    : seg.vertical_pos <= prev->vertical_pos)) {
                    const int64_t prev_end = int64_t(prev->column_start) + prev->segment_width;
                    if (int64_t(seg.column_start) < prev_end || prev->segment_width <= 0) {
                        // A line below the top of its column has the end of
                        // the table above it: that column is the one it shows.
                        if (pending_table_breaks > 0 && seg.vertical_pos > 0) --pending_table_breaks;
                        if (moved_tables > 0 && seg.vertical_pos > 0) --moved_tables;
                        advance(pending_table_breaks + moved_tables);
                        pending_table_breaks = moved_tables = 0;
                        if (starts) starts->emplace(si, pi, li);
                        if (page_break) {
                            ++sec;
                            column = 0;
                        } else {
                            advance(1);
                        }
                    }
                }
                advance(pending_table_breaks);
                pending_table_breaks = 0;
                prev = &seg;
            }
            const size_t breaks = table_page_breaks(p);
            if (breaks > 0)
                pending_table_breaks += breaks;
            else
                moved_tables += tables_moved_on(p, body);
        }
        advance(pending_table_breaks + moved_tables);
        pages += sec;
    }
    return pages;
}

// A section with a body 100 px tall (the fixtures' scale) whose paragraph 1
// stores its line `line_px` down and anchors a block table `table_px` tall;
// the paragraphs after it store one line each at `next_px`.
model::HwpDocument moved_table_doc(int32_t line_px, int32_t table_px, const std::vector<int32_t>& next_px) {
    model::HwpDocument doc;
    model::Section sec;
    sec.section_def.page_def = pg::page(100);
    sec.paragraphs.push_back(pg::text_para(1, line_px - 20));
    model::HwpTable t = pg::block_table({1});
    t.common.height = uint32_t(table_px * pg::kPx);
    sec.paragraphs.push_back(pg::table_para(std::move(t), line_px));
    for (int32_t v : next_px) sec.paragraphs.push_back(pg::text_para(1, v));
    doc.sections.push_back(std::move(sec));
    return doc;
}

// The stored count sees the page a table took when it moved whole past its
// line, though no top-level line starts there.
TEST(PaginationCorpus, StoredCountSeesATableMovedToThePageAfterItsLine) {
    struct Case {
        int32_t line_px, table_px;
        std::vector<int32_t> next_px;
        size_t pages;
    };
    const Case cases[] = {
        {85, 90, {0}, 3},       // the table alone on page 2; the next line starts page 3
        {85, 90, {95}, 2},      // the next line under the table on page 2
        {50, 60, {75, 62}, 2},  // the text goes on at 75 on page 1; 62 stands under the table
        {50, 60, {75, 0}, 3},   // the same with the table alone on page 2
        {85, 120, {0}, 2},      // taller than a page: cut, not moved (its cells show the cut)
        {70, 60, {0}, 2},       // the line may stand under the table: not counted
        {40, 30, {0}, 2},       // the table fits below its line
    };
    for (const Case& c : cases) {
        const model::HwpDocument doc = moved_table_doc(c.line_px, c.table_px, c.next_px);
        EXPECT_EQ(stored_page_count(doc, false), c.pages) << "line " << c.line_px << " table " << c.table_px;
    }
}

// Files written by programs that do not lay text out store every line at
// position 0: more than one line, all at the top, and no break that would
// put them on pages of their own. They have no stored layout to compare with,
// nor have files that store no lines: the lines drel composes for them are
// not the file's.
bool has_stored_layout(const model::HwpDocument& doc) {
    size_t lines = 0;
    bool composed = false;
    for (const model::Section& s : doc.sections)
        for (const model::HwpParagraph& p : s.paragraphs) {
            // Every section opens with a section break: that one says nothing.
            if (p.break_type != 0 && !(&p == &s.paragraphs.front() && p.break_type == 1)) return true;
            if (p.line_segs_reflowed) {
                composed = true;
                continue;
            }
            for (const model::LineSeg& seg : p.line_segs) {
                if (seg.vertical_pos != 0) return true;
                ++lines;
            }
        }
    return lines == 1 || (lines == 0 && !composed);
}

// Where the positions go back up in a section of two columns, the stored
// layout moves to the next column first, then to the next page; a page
// break goes to the next page from any column.
TEST(PaginationCorpus, StoredCountMovesThroughTheColumnsBeforeThePage) {
    struct Case {
        std::vector<int32_t> first_lines_px;
        std::vector<uint8_t> breaks;
        size_t pages;
    };
    const Case cases[] = {
        {{0, 40, 0, 40}, {0, 0, 0, 0}, 1},      // both columns of page 1
        {{0, 40, 0, 40, 0}, {0, 0, 0, 0, 0}, 2},  // the third column heads page 2
        {{0, 40, 0, 40}, {0, 0, 3, 0}, 2},      // a page break from column 0
    };
    for (const Case& c : cases) {
        model::HwpDocument doc;
        model::Section sec;
        sec.section_def.page_def = pg::page(100);
        for (size_t k = 0; k < c.first_lines_px.size(); ++k) {
            model::HwpParagraph p = pg::text_para(1, c.first_lines_px[k]);
            p.break_type = c.breaks[k];
            sec.paragraphs.push_back(std::move(p));
        }
        model::ColumnDef two;
        two.column_count = 2;
        sec.paragraphs.front().controls.push_back(pg::control<model::ControlKind::ColumnDef>(two));
        doc.sections.push_back(std::move(sec));
        EXPECT_EQ(stored_page_count(doc, false), c.pages) << c.first_lines_px.size() << " paragraphs";
    }
}

// The first line of every column of our pagination: the first item that
// places a paragraph's lines. Objects and tables before it have no line of
// their own in the stored layout, so they count as starts too (a table that
// heads a page with the next paragraph's line under it).
std::set<ColumnStart> our_column_starts(const std::vector<text::PaginationResult>& sections) {
    std::set<ColumnStart> starts;
    for (size_t si = 0; si < sections.size(); ++si)
        for (const text::PageContent& page : sections[si].pages)
            for (const text::ColumnContent& col : page.columns)
                for (const text::PageItem& item : col.items) {
                    if (const auto* f = std::get_if<text::PageItem::FullParagraph>(&item.value)) {
                        starts.emplace(si, f->para_index, 0);
                        break;
                    }
                    if (const auto* pp = std::get_if<text::PageItem::PartialParagraph>(&item.value)) {
                        starts.emplace(si, pp->para_index, pp->start_line);
                        break;
                    }
                    if (const auto* t = std::get_if<text::PageItem::Table>(&item.value))
                        starts.emplace(si, t->para_index, 0);
                    else if (const auto* pt = std::get_if<text::PageItem::PartialTable>(&item.value);
                             pt && !pt->is_continuation)
                        starts.emplace(si, pt->para_index, 0);
                    else if (const auto* sh = std::get_if<text::PageItem::Shape>(&item.value))
                        starts.emplace(si, sh->para_index, 0);
                }
    return starts;
}

struct Outcome {
    size_t starts = 0;          // column starts of the stored layout
    size_t starts_matched = 0;  // of them, where ours starts a column too
    std::string first_missed;
    bool measurable = false;
    size_t ours = 0;
    size_t stored = 0;
    size_t strict = 0;
    std::string note;
};

Outcome paginate_file(const std::filesystem::path& path) {
    Outcome o;
    const auto bytes = read_file(path);
    auto core = core::load_document(bytes);
    if (!core) {
        o.note = core::to_string(core.error());
        return o;
    }
    if (!has_stored_layout(core->document)) {
        o.note = "no stored layout (no lines stored, or every line at position 0)";
        return o;
    }
    o.measurable = true;
    for (const auto& sec : core->pagination) o.ours += sec.pages.size();
    std::set<ColumnStart> stored_starts;
    o.stored = stored_page_count(core->document, false, &stored_starts);
    o.strict = stored_page_count(core->document, true);
    const std::set<ColumnStart> ours = our_column_starts(core->pagination);
    o.starts = stored_starts.size();
    for (const ColumnStart& st : stored_starts) {
        if (ours.contains(st)) {
            ++o.starts_matched;
        } else if (o.first_missed.empty()) {
            const auto [si, pi, li] = st;
            o.first_missed = fmt::format("s{} p{} l{}", si, pi, li);
        }
    }
    return o;
}

// The stored layout cannot show a page that holds only the rest of a table
// cut between rows (no top-level line starts there and no cell line breaks),
// so a few files disagree for the counter's sake; see the notes for the
// per-file reasons. The floors below are what the engine reaches today.
struct Agreement {
    size_t starts = 0;
    size_t starts_matched = 0;
    size_t measurable = 0;
    size_t agree = 0;
    size_t agree_strict = 0;
    std::string table;
};

// Pages of every corpus file of one kind against the stored count; prints
// the table and returns the tallies.
Agreement compare_page_counts(const std::string& kind) {
    Agreement a;
    for (const auto& path : corpus_files(kind)) {
        const Outcome o = paginate_file(path);
        const std::string name = path.filename().string();
        if (!o.measurable) {
            a.table += fmt::format("{}\t-\t-\t-\tnot compared: {}\n", name, o.note);
            continue;
        }
        ++a.measurable;
        if (o.ours == o.stored) ++a.agree;
        if (o.ours == o.strict) ++a.agree_strict;
        a.starts += o.starts;
        a.starts_matched += o.starts_matched;
        a.table += fmt::format("{}\t{}\t{}\t{}\t{}\t{}/{}\t{}\n", name, o.ours, o.stored, o.strict,
                               o.ours == o.stored ? "ok" : "DIFF", o.starts_matched, o.starts,
                               o.first_missed);
    }
    std::printf("file\tours\tstored\tstrict\t\tcolumn starts\tfirst missed\n%s", a.table.c_str());
    std::printf("agreement: %zu of %zu (strict count: %zu); stored column starts also ours: %zu of %zu\n",
                a.agree, a.measurable, a.agree_strict, a.starts_matched, a.starts);
    return a;
}

TEST(PaginationCorpus, PageCountsAgreeWithTheStoredLayout) {
    DREL_REQUIRE_CORPUS();
    const Agreement a = compare_page_counts("hwp5");
    ASSERT_GT(a.measurable, 0u);
    EXPECT_GE(double(a.agree), 0.90 * double(a.measurable)) << a.table;
}

// HWPX packages store the same line positions (hp:lineseg) for their lines.
TEST(PaginationCorpus, HwpxPageCountsAgreeWithTheStoredLayout) {
    DREL_REQUIRE_CORPUS();
    const Agreement a = compare_page_counts("hwpx");
    ASSERT_GT(a.measurable, 0u);
    EXPECT_GE(double(a.agree), 0.90 * double(a.measurable)) << a.table;
}

}  // namespace
}  // namespace drel::testing

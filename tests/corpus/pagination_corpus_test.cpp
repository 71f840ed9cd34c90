// Page counts of the corpus HWP 5 files against the pages the authoring
// program laid out: a page starts where the stored vertical position of the
// top-level lines goes back up without moving to a further column.
#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>

#include <fmt/format.h>

#include "corpus/corpus.h"
#include "document_core/document_loading.h"
#include "document_core/pagination_driver.h"
#include "model/document.h"
#include "parser/hwp5.h"
#include "renderer/composer.h"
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

// Pages of the stored layout, counted from the file's own line segments: a
// page starts where a top-level line's vertical position goes back to or
// above the previous line's, unless the line starts at or right of the
// previous line's end (text set on the far side of an object, or the next
// column). `strict` counts only positions that go strictly back up, and so
// misses a page that begins at the same position as the last line of the
// one before (a page break between one-line pages). A table that runs over
// pages shows its breaks in its cells' lines (table_page_breaks); those pages
// hold no top-level line, so they are added, less the one the next top-level
// line already shows when it goes back up to a position below the top of its
// page (the end of the table stands above it there).
size_t stored_page_count(const model::HwpDocument& doc, bool strict) {
    size_t pages = 0;
    for (const model::Section& s : doc.sections) {
        size_t sec = 1;
        const model::LineSeg* prev = nullptr;
        size_t pending_table_breaks = 0;
        for (const model::HwpParagraph& p : s.paragraphs) {
            for (const model::LineSeg& seg : p.line_segs) {
                if (prev && (strict ? seg.vertical_pos < prev->vertical_pos
                                    : seg.vertical_pos <= prev->vertical_pos)) {
                    const int64_t prev_end = int64_t(prev->column_start) + prev->segment_width;
                    if (int64_t(seg.column_start) < prev_end || prev->segment_width <= 0) {
                        ++sec;
                        // A line below the top of its page has the end of
                        // the table above it: that page is the one it shows.
                        if (pending_table_breaks > 0 && seg.vertical_pos > 0) --pending_table_breaks;
                    }
                }
                sec += pending_table_breaks;
                pending_table_breaks = 0;
                prev = &seg;
            }
            pending_table_breaks += table_page_breaks(p);
        }
        pages += sec + pending_table_breaks;
    }
    return pages;
}

struct Outcome {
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
    o.measurable = true;
    for (const auto& sec : core->pagination) o.ours += sec.pages.size();
    o.stored = stored_page_count(core->document, false);
    o.strict = stored_page_count(core->document, true);
    return o;
}

// The stored layout cannot show a page that holds only a table moved whole
// to it (no top-level line starts there and no cell line breaks), and counts
// a multi-column zone that starts again at the top of its zone as a page, so
// a few files disagree for the counter's sake; see the notes for the
// per-file reasons. The floor below is what the engine reaches today.
TEST(PaginationCorpus, PageCountsAgreeWithTheStoredLayout) {
    DREL_REQUIRE_CORPUS();
    size_t measurable = 0, agree = 0, agree_strict = 0;
    std::string table;
    for (const auto& path : corpus_files("hwp5")) {
        const Outcome o = paginate_file(path);
        const std::string name = path.filename().string();
        if (!o.measurable) {
            table += fmt::format("{}\t-\t-\t-\tnot paginated: {}\n", name, o.note);
            continue;
        }
        ++measurable;
        if (o.ours == o.stored) ++agree;
        if (o.ours == o.strict) ++agree_strict;
        table += fmt::format("{}\t{}\t{}\t{}\t{}\n", name, o.ours, o.stored, o.strict,
                             o.ours == o.stored ? "ok" : "DIFF");
    }
    std::printf("file\tours\tstored\tstrict\n%s", table.c_str());
    std::printf("agreement: %zu of %zu (strict count: %zu)\n", agree, measurable, agree_strict);
    ASSERT_GT(measurable, 0u);
    EXPECT_GE(double(agree), 0.90 * double(measurable)) << table;
}

}  // namespace
}  // namespace drel::testing

// Page counts of the corpus HWP 5 files against the pages the authoring
// program laid out: a page starts where the stored vertical position of the
// top-level lines goes back up without moving to a further column.
#include <cstdio>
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

// Pages of the stored layout, counted from the file's own line segments of
// the top-level paragraphs: a page starts where a line's vertical position
// goes back to or above the previous line's without moving right of the
// page's first column (that only starts the next column). `strict` counts
// only positions that go strictly back up, and so misses a page that begins
// at the same position as the last line of the one before (a page break
// between one-line pages).
size_t stored_page_count(const model::HwpDocument& doc, bool strict) {
    size_t pages = 0;
    for (const model::Section& s : doc.sections) {
        size_t sec = 1;
        std::optional<int32_t> page_x;
        int32_t prev = 0;
        for (const model::HwpParagraph& p : s.paragraphs)
            for (const model::LineSeg& seg : p.line_segs) {
                if (!page_x) {
                    page_x = seg.column_start;
                } else if (strict ? seg.vertical_pos < prev : seg.vertical_pos <= prev) {
                    if (int64_t(seg.column_start) <= int64_t(*page_x) + 10) ++sec;
                    page_x = std::min(*page_x, seg.column_start);
                }
                prev = seg.vertical_pos;
            }
        pages += sec;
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

// The stored layout cannot show a page that holds only the continuation of a
// table (no top-level line starts there), and its column test misreads
// indented lines and multi-column zones, so a few files disagree for the
// counter's sake; see the notes for the per-file reasons. The floor below is
// what the engine reaches today.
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
    EXPECT_GE(double(agree), 0.85 * double(measurable)) << table;
}

}  // namespace
}  // namespace drel::testing

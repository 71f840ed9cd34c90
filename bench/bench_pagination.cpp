// Pagination speed over the corpus HWP 5 files and a long text document, and
// the work an incremental repagination does after a one-character edit.
//
//   bench_pagination [corpus-folder]   (default: $DREL_CORPUS_DIR or ../shared/corpus)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "document_core/pagination_driver.h"
#include "model/document.h"
#include "parser/hwp5.h"
#include "renderer/composer.h"
#include "renderer/pagination/engine.h"
#include "renderer/style_resolver.h"

#include "bench_support.h"

namespace fs = std::filesystem;
using namespace drel;
using bench::Clock;
using bench::corpus_dir;
using bench::read_file;
using bench::seconds_since;

namespace {

// A document together with the data derived from it. composed is indexed [section][paragraph] in
// step with doc.sections and their paragraphs, so any change to a paragraph needs its composed
// entry rebuilt before the next State::run. styles must be filled before pagination as well, since
// both the driver and the engine read it.
struct Loaded {
    std::string name;
    model::HwpDocument doc;
    text::ResolvedStyleSet styles;
    std::vector<std::vector<text::ComposedParagraph>> composed;
};

// Rebuilds all of composed from l.doc, so the sections must be in place first. A section without
// paragraphs still gets its own empty vector, which keeps later section indexes lined up.
void compose(Loaded& l) {
    l.composed.clear();
    for (const auto& s : l.doc.sections) {
        l.composed.emplace_back();
        for (const auto& p : s.paragraphs) l.composed.back().push_back(text::compose_paragraph(p));
    }
}

// The document core's pagination state.
struct State {
    // These vectors start empty and are filled through run. They must outlive the call:
    // engine_rate reads measured, pages() reads pagination, and a second run on the same State can
    // reuse what the first one left.
    std::vector<text::PaginationResult> pagination;
    std::vector<text::MeasuredSection> measured;
    // One flag per section; the edit in main raises the flag of the section it touched before
    // running again.
    std::vector<bool> dirty;
    // Outer index is the section, inner index the paragraph; with it an edit can name the single
    // paragraph that changed.
    std::vector<std::optional<std::vector<bool>>> dirty_paras;
    std::vector<std::vector<uint16_t>> columns;

    core::PaginationRunStats run(Loaded& l) {
        // The 96.0 here is the same value given to resolve_styles and paginate_section. Change
        // them together, or styles and stored measurements would be on different scales.
        auto r = core::paginate_document_fields(core::PaginationFields{l.doc, l.composed, l.styles, 96.0, pagination,
                                                                       measured, dirty, dirty_paras, columns});
        if (!r) {
            // A failure is reported on stderr and gives zeroed statistics, so the benchmark goes
            // on to the next document instead of stopping.
            std::fprintf(stderr, "%s: %s\n", l.name.c_str(), r.error().to_string().c_str());
            return {};
        }
        return *r;
    }
    size_t pages() const {
        size_t n = 0;
        for (const auto& p : pagination) n += p.pages.size();
        return n;
    }
};

// Paginates every section of every document `rounds` times from stored
// measurements; returns pages per second of the engine alone.
double engine_rate(std::vector<Loaded>& docs, std::vector<State>& states, int rounds, size_t& pages_out) {
    size_t pages = 0;
    // The clock covers the whole loop, column lookup included, so any work added inside lowers the
    // reported rate.
    const auto t0 = Clock::now();
    for (int r = 0; r < rounds; ++r) {
        for (size_t d = 0; d < docs.size(); ++d) {
            auto& doc = docs[d].doc;
            for (size_t s = 0; s < doc.sections.size(); ++s) {
                const auto& sec = doc.sections[s];
                model::ColumnDef cd;
                // Definitions are copied in paragraph order for as long as cd has a column_count
                // of 0, so the first nonzero one wins: counts 0, 2, 3 leave the 2.
                for (const auto& p : sec.paragraphs)
                    for (const auto& c : p.controls)
                        if (c.column_def() && cd.column_count == 0) cd = *c.column_def();
                // Reads the measurements of an earlier State::run, which therefore has to come
                // first with the same document; states[d] belongs to docs[d] and measured[s] to
                // section s.
                auto res = text::paginate_section(96.0, sec.paragraphs, states[d].measured[s], sec.section_def.page_def,
                                                  cd, s, docs[d].styles, sec.section_def.hide_empty_line);
                // A section that fails adds no pages, though its time still counts.
                if (res) pages += res->pages.size();
            }
        }
    }
    const double secs = seconds_since(t0);
    // This is the total over all rounds, not the document's page count: 10 pages in 20 rounds give
    // 200.
    pages_out = pages;
    return double(pages) / secs;
}

// A long document of plain text: `pages` pages of 40 one-line paragraphs.
Loaded text_document(size_t pages) {
    Loaded l;
    l.name = "synthetic text";
    model::Section s;
    // The two values of 8504 taken from 59528 leave 42520, the segment_width given to each line
    // below; keep them in step when changing the page size.
    s.section_def.page_def = model::PageDef{59528, 84188, 8504, 8504, 5669, 4252, 4252, 4252, 0, 0, false, {}};
    for (size_t i = 0; i < pages * 40; ++i) {
        model::HwpParagraph p;
        p.text = "가나다라마바사 아자차카타파하";
        // The text has 15 characters, seven syllables, a space and seven more, so the offsets run
        // from 0 to 14 and char_count is one higher at 16. A different text needs both numbers
        // changed.
        for (uint32_t k = 0; k < 15; ++k) p.char_offsets.push_back(k);
        p.char_count = 16;
        p.char_shapes.push_back(model::CharShapeRef{0, 0});
        model::LineSeg seg;
        // Each line advances by 1600, its height of 1000 plus spacing of 600. The position starts
        // again at 0 every 40 paragraphs: paragraph 39 lies at 62400 and paragraph 40 at 0 on the
        // next page.
        seg.vertical_pos = int32_t((i % 40) * 1600);
        seg.line_height = 1000;
        seg.text_height = 1000;
        seg.baseline_distance = 850;
        seg.line_spacing = 600;
        seg.segment_width = 42520;
        p.line_segs.push_back(seg);
        s.paragraphs.push_back(std::move(p));
    }
    l.doc.sections.push_back(std::move(s));
    text::ResolvedCharStyle c;
    // Converts 1000 units at 7200 to the inch into pixels at 96 to the inch, about 13.33. This
    // single character style and the single paragraph style below are what index 0 refers to.
    c.font_size = 1000 * 96.0 / 7200;
    l.styles.char_styles.push_back(c);
    text::ResolvedParaStyle ps;
    l.styles.para_styles.push_back(ps);
    // Has to come after the section is moved into l.doc, because compose reads the paragraphs from
    // there.
    compose(l);
    return l;
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path dir = corpus_dir(argc, argv);
    std::vector<Loaded> docs;
    if (!dir.empty() && fs::is_directory(dir / "hwp5")) {
        std::vector<fs::path> files;
        for (const auto& e : fs::directory_iterator(dir / "hwp5")) files.push_back(e.path());
        // Directory order is unspecified. Sorting makes runs comparable, and it also settles which
        // document lends its styles to the joined one and which section lies in the middle.
        std::sort(files.begin(), files.end());
        for (const auto& f : files) {
            auto bytes = read_file(f);
            auto doc = parser::parse_document(bytes);
            // Files that do not parse are left out, so the printed file count is that of the
            // parsed documents.
            if (!doc) continue;
            Loaded l;
            l.name = f.filename().string();
            // The document is moved in first, since the style resolution and compose below both
            // read l.doc.
            l.doc = std::move(*doc);
            l.styles = text::resolve_styles(l.doc.doc_info, 96.0);
            compose(l);
            docs.push_back(std::move(l));
        }
    } else {
        std::printf("corpus not found; corpus figures skipped\n");
    }

    // Whole road: measurement and pagination of every corpus file.
    std::vector<State> states(docs.size());
    size_t corpus_pages = 0;
    const auto t0 = Clock::now();
    for (size_t d = 0; d < docs.size(); ++d) {
        // Besides being timed, this run fills the measurements that engine_rate uses further down.
        states[d].run(docs[d]);
        corpus_pages += states[d].pages();
    }
    const double full = seconds_since(t0);
    if (!docs.empty()) {
        std::printf("corpus: %zu files, %zu pages; measure + paginate %.1f ms (%.0f pages/s)\n", docs.size(),
                    corpus_pages, full * 1e3, double(corpus_pages) / full);
        size_t pages = 0;
        const double rate = engine_rate(docs, states, 20, pages);
        std::printf("corpus: pagination engine alone %.0f pages/s (%zu pages)\n", rate, pages);
    }

    // Plain text pages.
    {
        // 2000 pages of 40 paragraphs make 80,000 paragraphs.
        Loaded l = text_document(2000);
        State st;
        const auto t1 = Clock::now();
        st.run(l);
        const double secs = seconds_since(t1);
        std::vector<Loaded> one;
        // engine_rate works on parallel vectors, so the document and its state are moved into
        // vectors of one element each. From here on l and st must not be read.
        one.push_back(std::move(l));
        std::vector<State> sts;
        sts.push_back(std::move(st));
        size_t pages = 0;
        const double rate = engine_rate(one, sts, 5, pages);
        std::printf("text: %zu pages; measure + paginate %.1f ms (%.0f pages/s); engine alone %.0f pages/s\n",
                    sts[0].pages(), secs * 1e3, double(sts[0].pages()) / secs, rate);
    }

    // Incremental: all corpus sections in one document, one character typed
    // into a paragraph of a section in the middle.
    if (!docs.empty()) {
        Loaded all;
        all.name = "all corpus sections";
        // Sections are copied, so docs stays intact. With everything in one document, the run
        // statistics can show how many sections a rerun had to paginate.
        for (auto& d : docs)
            for (auto& s : d.doc.sections) all.doc.sections.push_back(s);
        all.styles = docs[0].styles;  // one style set for the joined document
        compose(all);
        State st;
        const auto t2 = Clock::now();
        const auto first = st.run(all);
        const double first_secs = seconds_since(t2);
        const size_t mid = all.doc.sections.size() / 2;
        size_t para = 0;
        // Looks for the first paragraph with text in the middle section. If there is none, para
        // ends equal to the paragraph count, no edit is made, and the second run sees an unchanged
        // document.
        while (para < all.doc.sections[mid].paragraphs.size() && all.doc.sections[mid].paragraphs[para].text.empty())
            ++para;
        if (para < all.doc.sections[mid].paragraphs.size()) {
            auto& p = all.doc.sections[mid].paragraphs[para];
            // The edit needs all the steps that follow it: the paragraph is composed again, the
            // section marked as modified, and the section and paragraph flags raised. Without them
            // the rerun could work from stale data.
            p.insert_text_at_char(0, "x");
            all.composed[mid][para] = text::compose_paragraph(p);
            all.doc.sections[mid].mark_modified();
            st.dirty[mid] = true;
            (*st.dirty_paras[mid])[para] = true;
        }
        // Started after the edit and the recomposition, so the figure holds only the repagination.
        const auto t3 = Clock::now();
        const auto again = st.run(all);
        const double again_secs = seconds_since(t3);
        std::printf("incremental: %zu sections, %zu pages; first run paginated %zu sections in %.1f ms\n",
                    all.doc.sections.size(), st.pages(), first.paginated, first_secs * 1e3);
        std::printf("incremental: after a one-character edit in section %zu: paginated %zu section(s), "
                    "renumbered %zu, in %.2f ms\n",
                    mid, again.paginated, again.renumbered, again_secs * 1e3);
    }
    return 0;
}

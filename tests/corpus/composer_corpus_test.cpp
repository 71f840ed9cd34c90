// Every paragraph of every corpus document composes into one line per stored
// line segment, and the runs give back the paragraph's text.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>

#include <fmt/format.h>

#include "corpus/corpus.h"
#include "base/utf.h"
#include "model/document.h"
#include "model/walk.h"
#include "parser/hwp5.h"
#include "renderer/composer.h"

namespace drel::testing {
namespace {

std::string without_line_feeds(std::string s) {
    std::erase(s, '\n');
    return s;
}

// Segments the composer uses: a paragraph of white space alone on one row
// uses only its first segment.
size_t expected_lines(const model::HwpParagraph& p) {
    const auto& segs = p.line_segs;
    if (segs.empty()) return p.text.empty() ? 0 : 1;
    bool blank = p.controls.empty();
    for (size_t pos = 0; blank && pos < p.text.size();) blank = text::is_white_space(base::decode_utf8(p.text, pos));
    if (blank) {
        bool same_row = true;
        for (size_t i = 1; i < segs.size(); ++i)
            same_row = same_row && segs[i].vertical_pos == segs[i - 1].vertical_pos &&
                       segs[i].column_start > segs[i - 1].column_start;
        if (same_row) return 1;
    }
    return segs.size();
}

// A symbol of the text moved into a run of its own (as opposed to the run of
// an overlapped-characters control).
bool is_isolated_symbol_run(const text::ComposedRun& run) {
    if (!run.char_overlap || run.char_overlap->border_type != 4 || run.char_overlap->inner_char_size != 0) return false;
    const std::u32string cps = base::utf8_to_utf32(run.text);
    return cps.size() == 1 && cps[0] >= 0xF02CE && cps[0] <= 0xF02E1;
}

std::atomic<size_t> g_paragraphs{0};
std::atomic<size_t> g_documents{0};

std::string check_document(const std::filesystem::path& path) {
    const auto bytes = read_file(path);
    auto doc = parser::parse_document(bytes);
    if (!doc) return "";  // files the readers refuse are another test's business
    ++g_documents;
    std::string failure;
    size_t checked = 0;
    model::for_each_document_paragraph(*doc, [&](const model::HwpParagraph& p) {
        if (!failure.empty()) return;
        ++checked;
        ++g_paragraphs;
        const text::ComposedParagraph c = text::compose_paragraph(p);
        if (c.lines.size() != expected_lines(p)) {
            bool only_overlap = p.text.empty() && p.line_segs.empty();
            if (!only_overlap)
                failure = fmt::format("paragraph {}: {} lines for {} segments", checked, c.lines.size(),
                                      p.line_segs.size());
            return;
        }
        std::string rebuilt;
        for (const auto& line : c.lines)
            for (const auto& run : line.runs)
                if ((!run.char_overlap || is_isolated_symbol_run(run)) && !run.ruby) rebuilt += run.text;
        if (without_line_feeds(rebuilt) != without_line_feeds(p.text))
            failure = fmt::format("paragraph {}: runs give {:?}, text is {:?}", checked, rebuilt.substr(0, 80),
                                  p.text.substr(0, 80));
    });
    return failure;
}

TEST(ComposerCorpus, LinesFollowSegmentsAndRunsRebuildText) {
    DREL_REQUIRE_CORPUS();
    expect_corpus_clean({"hwp5", "hwpx", "hwp3"}, check_document);
    std::printf("composed %zu paragraphs of %zu documents\n", g_paragraphs.load(), g_documents.load());
    EXPECT_GT(g_paragraphs.load(), 0u);
}

}  // namespace
}  // namespace drel::testing

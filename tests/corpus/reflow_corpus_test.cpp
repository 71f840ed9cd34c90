// Reflow against the line breaks the authoring program stored: for simple
// paragraphs (no objects, one text width) whose fonts the metrics database
// knows, the recomputed line starts should equal the stored ones. The share
// that agrees measures the metrics; it is printed with a per-family split.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>

#include "base/utf.h"
#include "corpus/corpus.h"
#include "model/document.h"
#include "model/walk.h"
#include "parser/hwp5.h"
#include "renderer/composer/reflow.h"
#include "renderer/font_metrics_data.h"
#include "renderer/layout/text_measurement.h"
#include "renderer/style_resolver.h"

namespace drel::testing {
namespace {

struct Tally {
    size_t total = 0;
    size_t agree = 0;
    size_t multi_total = 0;
    size_t multi_agree = 0;
};

// The family of the paragraph's first character shape (Hangul slot), or
// nothing when some character's family has no metrics.
std::optional<std::string> simple_family(const model::HwpParagraph& p, const text::ResolvedStyleSet& styles) {
    if (p.line_segs.empty() || p.text.empty()) return std::nullopt;
    for (const auto& c : p.controls)
        if (c.kind() != model::ControlKind::SectionDef && c.kind() != model::ControlKind::ColumnDef)
            return std::nullopt;
    for (const auto& s : p.line_segs)
        if (s.segment_width != p.line_segs[0].segment_width || s.column_start != p.line_segs[0].column_start)
            return std::nullopt;
    if (p.para_shape_id >= styles.para_styles.size()) return std::nullopt;
    std::optional<std::string> first;
    for (const auto& ref : p.char_shapes) {
        if (ref.char_shape_id >= styles.char_styles.size()) return std::nullopt;
        const auto& cs = styles.char_styles[ref.char_shape_id];
        for (size_t slot : {0, 1, 2}) {
            std::string_view fam = cs.font_families[slot];
            if (cs.font_faces[slot]) continue;
            if (!text::find_font_metrics(fam, cs.bold, cs.italic)) return std::nullopt;
        }
        if (!first) first = std::string(text::font_family_alias(cs.font_families[0]));
    }
    return first;
}

TEST(ReflowCorpus, StoredLineStartsAgreement) {
    DREL_REQUIRE_CORPUS();
    std::map<std::string, Tally> by_family;
    Tally all;
    for (const char* kind : {"hwp5", "hwpx", "hwp3"}) {
        for (const auto& path : corpus_files(kind)) {
            const auto bytes = read_file(path);
            auto doc = parser::parse_document(bytes);
            if (!doc) continue;
            const text::ResolvedStyleSet styles = text::resolve_styles(doc->doc_info, 96);
            model::for_each_document_paragraph(*doc, [&](const model::HwpParagraph& p) {
                const auto family = simple_family(p, styles);
                if (!family) return;
                model::HwpParagraph copy = p;
                text::reflow_paragraph(copy, p.line_segs[0].segment_width * 96.0 / 7200.0, styles, 96);
                bool same = copy.line_segs.size() == p.line_segs.size();
                for (size_t i = 0; same && i < p.line_segs.size(); ++i)
                    same = copy.line_segs[i].text_start == p.line_segs[i].text_start;
                for (Tally* t : {&all, &by_family[*family]}) {
                    ++t->total;
                    t->agree += same;
                    if (p.line_segs.size() > 1) {
                        ++t->multi_total;
                        t->multi_agree += same;
                    }
                }
                if (!same && std::getenv("DREL_REFLOW_DIFF")) {
                    std::printf("DIFF %s [%s] stored:", path.filename().c_str(), family->c_str());
                    for (const auto& s : p.line_segs) std::printf(" %u", s.text_start);
                    std::printf(" ours:");
                    for (const auto& s : copy.line_segs) std::printf(" %u", s.text_start);
                    std::printf(" | %s\n", p.text.substr(0, 200).c_str());
                }
            });
        }
    }
    const auto pct = [](size_t a, size_t t) { return t ? 100.0 * a / t : 0.0; };
    std::printf("reflow agreement: %zu/%zu paragraphs (%.1f%%), multi-line %zu/%zu (%.1f%%)\n", all.agree,
                all.total, pct(all.agree, all.total), all.multi_agree, all.multi_total,
                pct(all.multi_agree, all.multi_total));
    for (const auto& [fam, t] : by_family)
        std::printf("  %-24s %5zu/%-5zu (%.1f%%)  multi-line %zu/%zu\n", fam.c_str(), t.agree, t.total,
                    pct(t.agree, t.total), t.multi_agree, t.multi_total);
    ASSERT_GT(all.total, 0u);
    EXPECT_GE(pct(all.agree, all.total), 80.0);
}

}  // namespace
}  // namespace drel::testing

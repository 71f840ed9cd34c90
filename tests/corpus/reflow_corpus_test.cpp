// Reflow against the line breaks the authoring program stored: for simple
// paragraphs (no objects, one text width) whose fonts the metrics database
// knows, the recomputed line starts should equal the stored ones. The share
// that agrees measures the metrics; it is printed with a per-family split.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "base/utf.h"
#include "corpus/corpus.h"
#include "document_core/document_loading.h"
#include "document_core/hwp5_export_passes.h"
#include "document_core/square_wrap.h"
#include "renderer/height_measurer.h"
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
                // Lines a reader broke by character count (the file stores no
                // line breaking) are no one's layout to agree with.
                if (p.line_measured) return;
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
    // The agreement reached so far; it may rise, never fall.
    EXPECT_GE(pct(all.agree, all.total), 98.02);
}

// Whether every stored segment of a paragraph ends at one right edge and
// starts at no more than two x positions (the first line's indent aside):
// lines that no object narrows.
bool plain_segments(const model::HwpParagraph& p) {
    const auto& first = p.line_segs.front();
    const int64_t right = int64_t{first.column_start} + first.segment_width;
    std::optional<int32_t> other_start;
    for (size_t i = 1; i < p.line_segs.size(); ++i) {
        const auto& s = p.line_segs[i];
        if (std::abs(int64_t{s.column_start} + s.segment_width - right) > 2) return false;
        if (!other_start) other_start = s.column_start;
        if (s.column_start != *other_start) return false;
    }
    return true;
}

// One line of a paragraph whose reflowed breaks differ from the stored
// ones, for sorting the differences by cause: the first line that differs,
// where the stored and the reflowed line end, the text around both ends, the
// face, ratio, letter spacing and size at the stored end ("(?)" marks a face
// the metrics database does not know), and how far the measured width of
// each of the two lines (trailing spaces left out) lies from the line's room,
// in HWPUNIT at 96 dpi: positive = wider than the room. The room is the
// segment width less the indent on its side; a paragraph head's width is not
// taken off (its type is printed), nor is what the spaces may close up (the
// condense percentage is printed, with the Latin and Hangul break units).
// With DREL_REFLOW_WIDTHS set, the width of each character of the two lines
// follows.
void print_break_class(const std::string& file, const model::HwpParagraph& s, const model::HwpParagraph& r,
                       const text::ResolvedStyleSet& styles) {
    const std::u32string chars = base::utf8_to_utf32(s.text);
    const auto index_of = [&](uint32_t unit) {
        size_t i = 0;
        while (i < chars.size() && i < s.char_offsets.size() && s.char_offsets[i] < unit) ++i;
        return s.char_offsets.empty() ? std::min<size_t>(unit, chars.size()) : i;
    };
    const auto starts = [&](const model::HwpParagraph& p) {
        std::vector<size_t> v;
        for (const auto& g : p.line_segs) v.push_back(index_of(g.text_start));
        v.push_back(chars.size());
        return v;
    };
    const std::vector<size_t> a = starts(s), b = starts(r);
    size_t k = 0;
    while (k + 1 < a.size() && k + 1 < b.size() && a[k + 1] == b[k + 1]) ++k;
    const std::vector<double> w = text::measure_word_chars(s.text, 0, s.char_offsets, s.char_shapes, styles, 0);
    const auto width_of = [&](size_t from, size_t to) {
        while (to > from && (chars[to - 1] == U' ')) --to;
        double x = 0;
        for (size_t i = from; i < to && i < w.size(); ++i) x += w[i];
        return int64_t(std::llround(x * 75.0));
    };
    const text::ResolvedParaStyle* ps = s.para_shape_id < styles.para_styles.size() ? &styles.para_styles[s.para_shape_id] : nullptr;
    const double indent = ps ? ps->indent : 0;
    const double line_w = (r.line_segs.empty() ? s.line_segs[0].segment_width : r.line_segs[0].segment_width) / 75.0;
    const double room_px = line_w - (k == 0 ? std::max(indent, 0.0) : std::max(-indent, 0.0));
    const int64_t room = std::llround(room_px * 75.0);
    const size_t from = a[k];
    const size_t se = k + 1 < a.size() ? a[k + 1] : chars.size();
    const size_t oe = k + 1 < b.size() ? b[k + 1] : chars.size();
    const auto around = [&](size_t at) {
        std::u32string t;
        for (size_t i = at >= 6 ? at - 6 : 0; i < std::min(chars.size(), at + 6); ++i) {
            if (i == at) t += U'|';
            t += chars[i];
        }
        std::string out;
        for (char32_t c : t) base::append_utf8(out, c);
        return out;
    };
    const size_t at = std::min(se, chars.size() ? chars.size() - 1 : 0);
    std::string faces;
    if (at < chars.size()) {
        uint32_t id = s.char_shapes.empty() ? 0 : s.char_shapes.front().char_shape_id;
        for (const auto& c : s.char_shapes)
            if (c.start <= (at < s.char_offsets.size() ? s.char_offsets[at] : at)) id = c.char_shape_id;
        if (id < styles.char_styles.size()) {
            const auto& cs = styles.char_styles[id];
            for (size_t slot : {0, 1})
                faces += fmt::format("{}{}{}/{:.0f}%/{:.1f} ", cs.font_families[slot],
                                     text::find_font_metrics(cs.font_families[slot], cs.bold, cs.italic) ? "" : "(?)",
                                     cs.bold ? "(b)" : "", cs.ratios[slot] * 100, cs.letter_spacings[slot]);
            faces += fmt::format("{:.2f}px", cs.font_size);
        }
    }
    std::string line;
    for (size_t i = from; i < std::max(se, oe) && i < chars.size(); ++i) {
        if (i == std::min(se, oe)) line += "|";
        base::append_utf8(line, chars[i]);
    }
    std::printf("CLASS %s line %zu/%zu stored-end %zu ours-end %zu | stored-fit %+lld ours-fit %+lld room %lld "
                "indent %.1f head %d align %d condense %d words %d/%d | %s | st[%s] ours[%s] | %s [%s]\n",
                file.c_str(), k, s.line_segs.size(), se, oe, (long long)(width_of(from, se) - room),
                (long long)(width_of(from, oe) - room), (long long)room, indent, ps ? ps->head_type : -1,
                ps ? ps->alignment : -1, ps ? ps->condense : -1, ps ? ps->break_latin_word : -1,
                ps ? ps->break_non_latin_word : -1, faces.c_str(), around(se).c_str(), around(oe).c_str(),
                se > oe ? "stored-longer" : "stored-shorter", line.c_str());
    if (std::getenv("DREL_REFLOW_WIDTHS")) {
        std::string t;
        for (size_t i = from; i < std::max(se, oe) && i < chars.size() && i < w.size(); ++i) {
            base::append_utf8(t, chars[i]);
            t += fmt::format("{} ", std::llround(w[i] * 75.0));
        }
        std::printf("  WIDTHS %s\n", t.c_str());
    }
}

// One plain paragraph as a JSON object on a line of its own after "DUMP ",
// for fitting widths and trying line-breaking rules outside the build: the
// file, whether all its lines agree, the stored and the reflowed segment
// width, the para shape's indent (px), head type, alignment, condense and
// break units, the stored and the reflowed line starts (character indices),
// each character as [code point, width in line units, char shape id], the
// para shape id with its two property words, and each char shape used as
// [Hangul face, Latin face, bold, size px, Hangul ratio, Latin ratio, Hangul
// letter spacing px, Latin letter spacing px].
void dump_paragraph(const std::string& file, const model::HwpParagraph& s, const model::HwpParagraph& r,
                    const text::ResolvedStyleSet& styles, bool all, const model::DocInfo* di) {
    const std::u32string chars = base::utf8_to_utf32(s.text);
    const auto index_of = [&](uint32_t unit) {
        size_t i = 0;
        while (i < chars.size() && i < s.char_offsets.size() && s.char_offsets[i] < unit) ++i;
        return s.char_offsets.empty() ? std::min<size_t>(unit, chars.size()) : i;
    };
    const std::vector<double> w = text::measure_word_chars(s.text, 0, s.char_offsets, s.char_shapes, styles, 0);
    const text::ResolvedParaStyle* ps = s.para_shape_id < styles.para_styles.size() ? &styles.para_styles[s.para_shape_id] : nullptr;
    std::string out = fmt::format("{{\"file\":\"{}\",\"same\":{},\"seg\":{},\"oseg\":{},\"indent\":{},\"head\":{},\"align\":{},\"condense\":{},\"bl\":{},\"bn\":{},\"stored\":[",
        file, all ? 1 : 0, s.line_segs[0].segment_width, r.line_segs.empty() ? 0 : r.line_segs[0].segment_width,
        ps ? ps->indent : 0.0, ps ? ps->head_type : -1, ps ? ps->alignment : -1, ps ? ps->condense : -1,
        ps ? ps->break_latin_word : -1, ps ? ps->break_non_latin_word : -1);
    for (size_t k = 0; k < s.line_segs.size(); ++k) out += fmt::format("{}{}", k ? "," : "", index_of(s.line_segs[k].text_start));
    out += "],\"ours\":[";
    for (size_t k = 0; k < r.line_segs.size(); ++k) out += fmt::format("{}{}", k ? "," : "", index_of(r.line_segs[k].text_start));
    out += "],\"chars\":[";
    for (size_t i = 0; i < chars.size(); ++i) {
        uint32_t id = s.char_shapes.empty() ? 0 : s.char_shapes.front().char_shape_id;
        const uint32_t pos = i < s.char_offsets.size() ? s.char_offsets[i] : uint32_t(i);
        for (const auto& c : s.char_shapes)
            if (c.start <= pos) id = c.char_shape_id;
        out += fmt::format("{}[{},{:.4f},{}]", i ? "," : "", uint32_t(chars[i]), i < w.size() ? w[i] * 75.0 : 0.0, id);
    }
    out += fmt::format("],\"ps\":{},\"a1\":{},\"a2\":{},\"shapes\":{{", s.para_shape_id,
                       di && s.para_shape_id < di->para_shapes.size() ? di->para_shapes[s.para_shape_id].attr1 : 0,
                       di && s.para_shape_id < di->para_shapes.size() ? di->para_shapes[s.para_shape_id].attr2 : 0);
    bool first = true;
    for (const auto& ref : s.char_shapes) {
        if (ref.char_shape_id >= styles.char_styles.size()) continue;
        const auto& cs = styles.char_styles[ref.char_shape_id];
        out += fmt::format("{}\"{}\":[\"{}\",\"{}\",{},{},{:.3f},{:.3f},{:.3f},{:.3f}]", first ? "" : ",", ref.char_shape_id,
                           cs.font_families[0], cs.font_families[1], cs.bold ? 1 : 0, cs.font_size, cs.ratios[0], cs.ratios[1],
                           cs.letter_spacings[0], cs.letter_spacings[1]);
        first = false;
    }
    out += "}}";
    std::printf("DUMP %s\n", out.c_str());
}

struct BreakTally {
    size_t paragraphs = 0, paragraphs_same = 0;
    size_t lines = 0, lines_same = 0;        // stored lines; those with the same start and end
    size_t heights = 0, heights_same = 0;    // lines of the same text; those of the same advance
    void add(const BreakTally& o) {
        paragraphs += o.paragraphs;
        paragraphs_same += o.paragraphs_same;
        lines += o.lines;
        lines_same += o.lines_same;
        heights += o.heights;
        heights_same += o.heights_same;
    }
};

// Every document with the stored segments of its plain text paragraphs
// cleared (clear_plain_line_segs) and loaded again, so that those
// paragraphs take the reflow path (at the widths the
// document core gives them). Their new lines are compared with the lines the
// authoring program stored: a stored line counts as reproduced when a new
// line starts and ends where it does, and a reproduced line keeps its height
// when its vertical advance (line height and spacing) is within 1 px of the
// stored one. Lines narrowed by objects are counted on their own. Set
// DREL_REFLOW_DIFF=1 to list every paragraph that breaks otherwise, and
// DREL_REFLOW_DUMP=1 to print every plain one (dump_paragraph), and
// DREL_REFLOW_CLASS=1 to print, for each plain one, its first differing line
// with the widths that sort it by cause (print_break_class).
TEST(ReflowCorpus, ReflowedLinesAgainstStoredLines) {
    DREL_REQUIRE_CORPUS();
    const bool verbose = std::getenv("DREL_REFLOW_DIFF") != nullptr;
    BreakTally plain_all, wrapped_all;
    std::map<std::string, BreakTally> plain_by_face;  // by the face of the first character shape
    size_t pages_kept = 0, page_files = 0;
    std::vector<std::string> page_changes;
    for (const char* kind : {"hwp5", "hwpx", "hwp3"}) {
        for (const auto& path : corpus_files(kind)) {
            const auto bytes = read_file(path);
            auto parsed = parser::parse_document(bytes);
            if (!parsed) continue;
            const model::HwpDocument stored = *parsed;
            model::HwpDocument cleared = std::move(*parsed);
            for (auto& section : cleared.sections) core::clear_plain_line_segs(section.paragraphs);
            std::vector<const model::HwpParagraph*> before;
            model::for_each_document_paragraph(stored, [&](const model::HwpParagraph& p) { before.push_back(&p); });
            std::vector<bool> reflowed;
            model::for_each_document_paragraph(cleared, [&](const model::HwpParagraph& p) {
                reflowed.push_back(p.line_segs.empty() && !before[reflowed.size()]->line_segs.empty());
            });
            const auto format = core::sniff_source_format(bytes);
            auto core = core::load_model(std::move(cleared), format);
            if (!core) continue;
            if (auto kept = core::load_model(stored, format)) {
                const auto pages = [](const core::DocumentCore& c) {
                    size_t n = 0;
                    for (const auto& r : c.pagination) n += r.pages.size();
                    return n;
                };
                ++page_files;
                if (pages(*kept) == pages(*core))
                    ++pages_kept;
                else
                    page_changes.push_back(fmt::format("{} {} -> {}", path.filename().string(), pages(*kept), pages(*core)));
            }
            std::vector<const model::HwpParagraph*> after;
            model::for_each_document_paragraph(core->document, [&](const model::HwpParagraph& p) { after.push_back(&p); });
            if (after.size() != before.size()) continue;

            BreakTally plain, wrapped;
            for (size_t i = 0; i < before.size(); ++i) {
                if (!reflowed[i] || before[i]->line_measured) continue;
                const model::HwpParagraph& s = *before[i];
                const model::HwpParagraph& r = *after[i];
                if (!std::any_of(s.line_segs.begin(), s.line_segs.end(),
                                 [](const model::LineSeg& g) { return g.line_height != 0; }))
                    continue;
                BreakTally& t = plain_segments(s) ? plain : wrapped;
                const size_t units = [&] {
                    size_t n = 0;
                    for (char32_t c : base::utf8_to_utf32(s.text)) n += model::paragraph_units(c);
                    return std::max<size_t>(n, s.char_count);
                }();
                auto end_of = [&](const std::vector<model::LineSeg>& segs, size_t k) -> uint64_t {
                    return k + 1 < segs.size() ? segs[k + 1].text_start : units;
                };
                std::map<std::pair<uint64_t, uint64_t>, const model::LineSeg*> ours;
                for (size_t k = 0; k < r.line_segs.size(); ++k)
                    ours.emplace(std::pair{uint64_t{r.line_segs[k].text_start}, end_of(r.line_segs, k)}, &r.line_segs[k]);
                size_t same = 0;
                for (size_t k = 0; k < s.line_segs.size(); ++k) {
                    const auto found = ours.find({s.line_segs[k].text_start, end_of(s.line_segs, k)});
                    if (found == ours.end()) continue;
                    ++same;
                    const model::LineSeg& g = s.line_segs[k];
                    const model::LineSeg& o = *found->second;
                    ++t.heights;
                    const int64_t d = int64_t{o.line_height} + o.line_spacing - g.line_height - g.line_spacing;
                    if (std::abs(d) <= 75) ++t.heights_same;
                    else if (verbose)
                        std::printf("HEIGHT %s line %zu: spacing %d/%.1f stored %d+%d (text %d, base %d) ours %d+%d (text %d, base %d) | %s\n",
                                    path.filename().c_str(), k,
                                    s.para_shape_id < core->styles.para_styles.size() ? core->styles.para_styles[s.para_shape_id].line_spacing_type : -1,
                                    s.para_shape_id < core->styles.para_styles.size() ? core->styles.para_styles[s.para_shape_id].line_spacing : 0.0,
                                    g.line_height, g.line_spacing, g.text_height,
                                    g.baseline_distance, o.line_height, o.line_spacing, o.text_height,
                                    o.baseline_distance, s.text.substr(0, 60).c_str());
                    if (std::abs(d) > 75 && verbose) {
                        std::printf("   shapes:");
                        for (const auto& cs : s.char_shapes)
                            std::printf(" %u:%u(%.1f)", cs.start, cs.char_shape_id,
                                        cs.char_shape_id < core->styles.char_styles.size() ? core->styles.char_styles[cs.char_shape_id].font_size : 0.0);
                        std::printf(" units %zu count %u\n", units, s.char_count);
                    }
                }
                ++t.paragraphs;
                t.lines += s.line_segs.size();
                t.lines_same += same;
                const bool all = same == s.line_segs.size() && r.line_segs.size() == s.line_segs.size();
                t.paragraphs_same += all;
                if (&t == &plain) {
                    std::string face = "(no shape)";
                    if (!s.char_shapes.empty() && s.char_shapes.front().char_shape_id < core->styles.char_styles.size())
                        face = text::font_family_alias(
                            core->styles.char_styles[s.char_shapes.front().char_shape_id].font_families[0]);
                    BreakTally& f = plain_by_face[face];
                    ++f.paragraphs;
                    f.paragraphs_same += all;
                    f.lines += s.line_segs.size();
                    f.lines_same += same;
                }
                if (std::getenv("DREL_REFLOW_DUMP") && &t == &plain) dump_paragraph(path.filename().string(), s, r, core->styles, all, &core->document.doc_info);
                if (!all && std::getenv("DREL_REFLOW_CLASS") && &t == &plain)
                    print_break_class(path.filename().string(), s, r, core->styles);
                if (!all && verbose) {
                    std::printf("BREAKS %s [%s] width %d/%d stored:", path.filename().c_str(),
                                &t == &plain ? "plain" : "wrapped", s.line_segs[0].segment_width,
                                r.line_segs.empty() ? 0 : r.line_segs[0].segment_width);
                    for (const auto& g : s.line_segs) std::printf(" %u", g.text_start);
                    std::printf(" ours:");
                    for (const auto& g : r.line_segs) std::printf(" %u", g.text_start);
                    std::printf(" | %s\n", s.text.substr(0, 300).c_str());
                }
            }
            if (verbose)
                std::printf("%s: plain %zu/%zu lines, wrapped %zu/%zu lines\n", path.filename().c_str(),
                            plain.lines_same, plain.lines, wrapped.lines_same, wrapped.lines);
            plain_all.add(plain);
            wrapped_all.add(wrapped);
        }
    }
    const auto pct = [](size_t a, size_t t) { return t ? 100.0 * double(a) / double(t) : 100.0; };
    for (const auto& [name, t] : {std::pair{"plain", &plain_all}, std::pair{"beside objects", &wrapped_all}})
        std::printf("reflowed %s: lines %zu/%zu (%.1f%%), paragraphs %zu/%zu (%.1f%%), heights %zu/%zu (%.1f%%)\n",
                    name, t->lines_same, t->lines, pct(t->lines_same, t->lines), t->paragraphs_same, t->paragraphs,
                    pct(t->paragraphs_same, t->paragraphs), t->heights_same, t->heights,
                    pct(t->heights_same, t->heights));
    for (const auto& [face, t] : plain_by_face)
        std::printf("  plain %-24s lines %5zu/%-5zu paragraphs %5zu/%-5zu\n", face.c_str(), t.lines_same, t.lines,
                    t.paragraphs_same, t.paragraphs);
    std::printf("pages kept without stored segments: %zu/%zu files\n", pages_kept, page_files);
    for (const auto& c : page_changes) std::printf("  pages %s\n", c.c_str());
    ASSERT_GT(plain_all.lines, 0u);
    // The agreement reached so far; it may rise, never fall.
    EXPECT_GE(pct(plain_all.lines_same, plain_all.lines), 95.21);
    EXPECT_GE(pct(plain_all.paragraphs_same, plain_all.paragraphs), 97.66);
    // The lines reproduced in the faces most of the corpus is set in: a
    // width that helps one face may not cost another its lines.
    const std::pair<const char*, size_t> face_floors[] = {
        {"Batang", 273},        {"Dotum", 190},         {"Gulim", 1288},
        {"GulimChe", 95},       {"HCR Batang", 178},    {"HYSinMyeongJo-Medium", 221},
        {"Malgun Gothic", 504}, {"NanumGothic", 360},   {"NanumMyeongjo", 199},
    };
    for (const auto& [face, floor] : face_floors) {
        const auto found = plain_by_face.find(face);
        EXPECT_GE(found == plain_by_face.end() ? 0 : found->second.lines_same, floor) << face;
    }
    EXPECT_GE(pct(plain_all.heights_same, plain_all.heights), 99.5);
    // Lines beside objects: on both sides of one, on one side only, and
    // beside the object of an earlier paragraph.
    EXPECT_GE(pct(wrapped_all.lines_same, wrapped_all.lines), 95.0);
}

// Every document with all its stored line segments cleared (the body's,
// and those of cells, text boxes, captions, headers, footers and notes), so
// that drel composes every line, loaded again: the files whose page count
// stays that of the stored layout, and those whose count changes. Each
// paragraph keeps the one flat segment (no place, no height) that a reader
// gives a paragraph whose file stores no lines.
TEST(ReflowCorpus, PagesKeptWithEveryStoredLineCleared) {
    DREL_REQUIRE_CORPUS();
    size_t kept_files = 0, files = 0;
    std::vector<std::string> changes;
    const auto pages = [](const core::DocumentCore& c) {
        size_t n = 0;
        for (const auto& r : c.pagination) n += r.pages.size();
        return n;
    };
    for (const char* kind : {"hwp5", "hwpx", "hwp3"}) {
        for (const auto& path : corpus_files(kind)) {
            const auto bytes = read_file(path);
            auto parsed = parser::parse_document(bytes);
            if (!parsed) continue;
            model::HwpDocument cleared = *parsed;
            model::for_each_document_paragraph(cleared, [](model::HwpParagraph& p) {
                model::LineSeg flat;
                flat.tag = 0x60000;
                p.line_segs = {flat};
            });
            const auto format = core::sniff_source_format(bytes);
            auto stored = core::load_model(std::move(*parsed), format);
            auto composed = core::load_model(std::move(cleared), format);
            if (!stored || !composed) continue;
            ++files;
            if (pages(*stored) == pages(*composed))
                ++kept_files;
            else
                changes.push_back(
                    fmt::format("{} {} -> {}", path.filename().string(), pages(*stored), pages(*composed)));
        }
    }
    std::printf("pages kept with every stored line cleared: %zu/%zu files\n", kept_files, files);
    for (const auto& c : changes) std::printf("  pages %s\n", c.c_str());
    ASSERT_GT(files, 0u);
    // The count reached so far; it may rise, never fall.
    EXPECT_GE(kept_files, 71u);
}

// Every document with the stored lines of its body paragraphs that hold an
// object set square cleared (the paragraphs after them keep theirs), loaded
// again: the object's paragraph composes its lines beside the object. A
// stored line counts as reproduced when a new line starts and ends where it
// does, in the same piece (column start and width within 1 px) and at the
// height of the line before it where the stored one is (a row of pieces).
// Set DREL_REFLOW_DIFF=1 to list the paragraphs composed otherwise.
TEST(ReflowCorpus, LinesOfParagraphsHoldingSquareObjectsAgainstStoredLines) {
    DREL_REQUIRE_CORPUS();
    const bool verbose = std::getenv("DREL_REFLOW_DIFF") != nullptr;
    size_t lines = 0, same = 0, paragraphs = 0, paragraphs_same = 0;
    for (const char* kind : {"hwp5", "hwpx", "hwp3"}) {
        for (const auto& path : corpus_files(kind)) {
            const auto bytes = read_file(path);
            auto parsed = parser::parse_document(bytes);
            if (!parsed) continue;
            const model::HwpDocument stored = *parsed;
            model::HwpDocument cleared = std::move(*parsed);
            std::vector<std::pair<size_t, size_t>> hosts;
            for (size_t si = 0; si < cleared.sections.size(); ++si)
                for (size_t pi = 0; pi < cleared.sections[si].paragraphs.size(); ++pi) {
                    model::HwpParagraph& p = cleared.sections[si].paragraphs[pi];
                    if (p.line_segs.empty() || p.line_measured || !text::has_visible_text(p.text) ||
                        std::ranges::none_of(p.controls, [](const model::Control& c) {
                            return core::square_set_object(c) != nullptr;
                        }))
                        continue;
                    p.line_segs.clear();
                    hosts.emplace_back(si, pi);
                }
            if (hosts.empty()) continue;
            auto core = core::load_model(std::move(cleared), core::sniff_source_format(bytes));
            if (!core) continue;
            for (const auto& [si, pi] : hosts) {
                const model::HwpParagraph& s = stored.sections[si].paragraphs[pi];
                const model::HwpParagraph& r = core->document.sections[si].paragraphs[pi];
                const size_t units = [&] {
                    size_t n = 0;
                    for (char32_t c : base::utf8_to_utf32(s.text)) n += model::paragraph_units(c);
                    return std::max<size_t>(n, s.char_count);
                }();
                const auto key = [&](const std::vector<model::LineSeg>& segs, size_t k) {
                    return std::tuple{segs[k].text_start, k + 1 < segs.size() ? segs[k + 1].text_start : units,
                                      k > 0 && segs[k].vertical_pos == segs[k - 1].vertical_pos};
                };
                size_t found = 0;
                for (size_t k = 0; k < s.line_segs.size(); ++k)
                    for (size_t m = 0; m < r.line_segs.size(); ++m)
                        if (key(s.line_segs, k) == key(r.line_segs, m) &&
                            std::abs(s.line_segs[k].column_start - r.line_segs[m].column_start) <= 75 &&
                            std::abs(s.line_segs[k].segment_width - r.line_segs[m].segment_width) <= 75) {
                            ++found;
                            break;
                        }
                lines += s.line_segs.size();
                same += found;
                ++paragraphs;
                const bool all = found == s.line_segs.size() && r.line_segs.size() == s.line_segs.size();
                paragraphs_same += all;
                if (verbose)
                    for (const model::Control& c : s.controls)
                        if (const model::CommonObjAttr* cm = core::square_set_object(c))
                            std::printf("OBJECT %s %zu.%zu text flow %u, stored lines %zu, %s\n",
                                        path.filename().c_str(), si, pi, unsigned(cm->text_flow), s.line_segs.size(),
                                        all ? "reproduced" : "composed otherwise");
                if (!all && verbose) {
                    std::printf("SQUARE %s %zu.%zu stored:", path.filename().c_str(), si, pi);
                    for (const auto& g : s.line_segs)
                        std::printf(" [%u y%d %d+%d]", g.text_start, g.vertical_pos, g.column_start, g.segment_width);
                    std::printf(" ours:");
                    for (const auto& g : r.line_segs)
                        std::printf(" [%u y%d %d+%d]", g.text_start, g.vertical_pos, g.column_start, g.segment_width);
                    std::printf(" | %s\n", s.text.substr(0, 80).c_str());
                }
            }
        }
    }
    std::printf("reflowed paragraphs holding square objects: lines %zu/%zu, paragraphs %zu/%zu\n", same, lines,
                paragraphs_same, paragraphs);
    ASSERT_GT(lines, 0u);
    // The agreement reached so far (a row ending in an empty right piece
    // among them); it may rise, never fall.
    EXPECT_EQ(same, lines);
    EXPECT_EQ(paragraphs_same, paragraphs);
}

bool hangul_syllable(char32_t c) { return c >= 0xAC00 && c <= 0xD7A3; }

// The non-Latin break unit as the reader hands it to layout (bit 7 of the
// paragraph's first attribute word: set, Hangul breaks anywhere; clear, only
// between words) against the stored lines of the authoring program. A line
// that ends inside a Hangul word although the line holds a space before that
// word, where the line could have ended, shows the unit that breaks words;
// a word longer than a whole line breaks under either unit.
TEST(ReflowCorpus, StoredLinesBreakHangulWordsAsTheBreakUnitSays) {
    DREL_REQUIRE_CORPUS();
    struct Ends {
        size_t all = 0;             // stored line ends inside the text
        size_t inside_word = 0;     // between two Hangul syllables
        size_t word_broken = 0;     // of those, with a space earlier on the line
    };
    Ends by_unit[2];
    const bool verbose = std::getenv("DREL_LAYOUT_FIGURES") != nullptr;
    for (const char* kind : {"hwp5", "hwpx"}) {
        for (const auto& path : corpus_files(kind)) {
            const auto bytes = read_file(path);
            auto doc = parser::parse_document(bytes);
            if (!doc) continue;
            const text::ResolvedStyleSet styles = text::resolve_styles(doc->doc_info, 96);
            Ends file[2];
            model::for_each_document_paragraph(*doc, [&](const model::HwpParagraph& p) {
                if (p.line_segs.size() < 2 || p.para_shape_id >= styles.para_styles.size()) return;
                std::u32string chars;
                for (size_t at = 0; at < p.text.size();) chars.push_back(base::decode_utf8(p.text, at));
                std::map<uint32_t, size_t> index_at;  // UTF-16 position -> character index
                for (size_t i = 0; i < chars.size(); ++i) index_at.emplace(p.utf16_position_of_char(i), i);
                Ends& e = file[styles.para_styles[p.para_shape_id].break_non_latin_word ? 1 : 0];
                size_t line_start = 0;
                for (size_t k = 1; k < p.line_segs.size(); ++k) {
                    const auto it = index_at.find(p.line_segs[k].text_start);
                    if (it == index_at.end() || it->second == 0 || it->second < line_start) continue;
                    const size_t i = it->second;
                    ++e.all;
                    if (hangul_syllable(chars[i - 1]) && hangul_syllable(chars[i])) {
                        ++e.inside_word;
                        size_t word = i - 1;
                        while (word > line_start && hangul_syllable(chars[word - 1])) --word;
                        bool room = false;
                        for (size_t j = line_start; j < word; ++j) room = room || chars[j] == U' ';
                        e.word_broken += room;
                    }
                    line_start = i;
                }
            });
            for (int u = 0; u < 2; ++u) {
                by_unit[u].all += file[u].all;
                by_unit[u].inside_word += file[u].inside_word;
                by_unit[u].word_broken += file[u].word_broken;
            }
            if (verbose && (file[0].all || file[1].all))
                std::printf("%s: words kept %zu/%zu/%zu, letters %zu/%zu/%zu\n", path.filename().c_str(),
                            file[0].word_broken, file[0].inside_word, file[0].all, file[1].word_broken,
                            file[1].inside_word, file[1].all);
        }
    }
    for (int u = 0; u < 2; ++u)
        std::printf("Hangul break unit %s: %zu stored line ends, %zu inside a Hangul word, %zu of them with room "
                    "before the word\n", u ? "letters" : "words", by_unit[u].all, by_unit[u].inside_word,
                    by_unit[u].word_broken);
    // Both units are in use in the corpus; only the letter unit breaks a word
    // that the line had room to move whole.
    ASSERT_GT(by_unit[0].all, 50u);
    ASSERT_GT(by_unit[1].all, 50u);
    EXPECT_EQ(by_unit[0].word_broken, 0u);
    EXPECT_GT(by_unit[1].word_broken, by_unit[1].all / 5);
}

// The legacy Korean faces set the national set's CJK brackets at a full em:
// paragraphs of two or more stored lines that hold one (U+3008-U+301B), set
// in a face whose record stands in for a legacy face, reflow to their stored
// line starts. At half an em, five of the paragraphs set in Gulim break
// otherwise.
TEST(ReflowCorpus, ParagraphsHoldingBracketsOfLegacyFaces) {
    DREL_REQUIRE_CORPUS();
    static const std::set<std::string_view> legacy = {
        "Batang", "Gulim", "Dotum", "Gungsuh", "HYGothic-Medium", "HYGothic-Extra", "HYGraphic-Medium",
        "HYHeadLine-Medium", "HYMyeongJo-Extra", "HYSinMyeongJo-Medium", "Hanyang Sinmyeongjo"};
    size_t total = 0, agree = 0;
    for (const char* kind : {"hwp5", "hwpx"}) {
        for (const auto& path : corpus_files(kind)) {
            const auto bytes = read_file(path);
            auto doc = parser::parse_document(bytes);
            if (!doc) continue;
            const text::ResolvedStyleSet styles = text::resolve_styles(doc->doc_info, 96);
            model::for_each_document_paragraph(*doc, [&](const model::HwpParagraph& p) {
                if (p.line_measured || p.line_segs.size() < 2 || p.char_shapes.empty()) return;
                const std::u32string chars = base::utf8_to_utf32(p.text);
                if (std::none_of(chars.begin(), chars.end(), [](char32_t c) { return c >= 0x3008 && c <= 0x301B; }))
                    return;
                const uint32_t id = p.char_shapes.front().char_shape_id;
                if (id >= styles.char_styles.size()) return;
                const auto& cs = styles.char_styles[id];
                const text::FontMetrics* record = text::find_font_metrics(cs.font_families[0], cs.bold, cs.italic);
                if (!record || !legacy.contains(record->name)) return;
                model::HwpParagraph copy = p;
                text::reflow_paragraph(copy, p.line_segs[0].segment_width * 96.0 / 7200.0, styles, 96);
                bool same = copy.line_segs.size() == p.line_segs.size();
                for (size_t i = 0; same && i < p.line_segs.size(); ++i)
                    same = copy.line_segs[i].text_start == p.line_segs[i].text_start;
                ++total;
                agree += same;
            });
        }
    }
    std::printf("paragraphs holding CJK brackets in legacy faces reflowed as stored: %zu/%zu\n", agree, total);
    ASSERT_GT(total, 0u);
    // The agreement reached so far; it may rise, never fall.
    EXPECT_GE(agree, 11u);
}

}  // namespace
}  // namespace drel::testing

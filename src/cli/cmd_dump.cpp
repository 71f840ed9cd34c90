// dump: the document structure, section by section and paragraph by paragraph.
#include <algorithm>

#include "base/byte_cursor.h"
#include "base/numeric.h"
#include "base/utf.h"
#include "cli/commands.h"
#include "cli/console.h"
#include "cli/dump_objects.h"
#include "cli/load.h"
#include "cli/options.h"
#include "cli/reports.h"
#include "document_core/text_utils.h"

namespace drel::cli {

namespace {

using dump::Out;
using dump::q;

constexpr std::string_view kDumpUsage = "사용법: drel dump <파일.hwp> [--section <번호>] [--para <번호>]";

// Starts at 1 because args[0] is the file path. Unknown arguments are skipped, a flag without a
// value ends the loop, and a repeated flag overrides the earlier one. A value that does not parse
// leaves that filter empty, which means no restriction.
DumpFilters parse_dump_filters(Args args) {
    DumpFilters f;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        std::optional<uint64_t>* target = nullptr;
        if (a == "--section" || a == "-s") target = &f.section;
        else if (a == "--para" || a == "-p") target = &f.para;
        else continue;
        if (i + 1 >= args.size()) break;
        *target = parse_unsigned(args[++i]);
    }
    return f;
}

// Solid, gradient and image parts are tested separately from the fill type, so a fill that carries
// several shows them all. Absent parts add nothing to the line.
void dump_border_fills(Out& o, const model::DocInfo& info) {
    for (size_t i = 0; i < info.border_fills.size(); ++i) {
        const auto& fill = info.border_fills[i].fill;
        std::string solid, gradient, image;
        if (fill.solid)
            solid = fmt::format("bg=#{:06X} pat_type={} pat_color=#{:06X}", fill.solid->background_color,
                                fill.solid->pattern_type, fill.solid->pattern_color);
        if (fill.gradient) gradient = " gradient";
        if (fill.image) image = fmt::format(" image(bin_id={}, mode={})", fill.image->bin_id, dump::name(fill.image->mode));
        o.line("  border_fill[{}] fill_type={} {}{}{}", i, dump::name(fill.fill_type), solid, gradient, image);
    }
}

// Describes a control of a master page in brief, trying table, shape and picture before the kinds
// that need just a name. Whatever is left falls back to its discriminant.
std::string master_control_description(const model::Control& c) {
    if (const auto* t = c.table()) {
        const auto& cm = t->common;
        std::string cells;
        // Only the first three cells are shown, with 20 characters per paragraph. A bar separates
        // paragraphs and a comma separates cells: a cell with A and B followed by one with C gives
        // "A|B, C".
        for (size_t i = 0; i < t->cells.size() && i < 3; ++i) {
            if (i) cells += ", ";
            const auto& paras = t->cells[i].paragraphs;
            for (size_t k = 0; k < paras.size(); ++k) {
                if (k) cells += "|";
                cells += dump::first_chars(paras[k].text, 20);
            }
        }
        // Offsets are printed as unsigned 32-bit values, so an offset of -1 would show as
        // 4294967295.
        return fmt::format("표({}x{}, tac={}, wrap={}, vert={}/{}, horz={}/{}, size={}x{}, cells=[{}])", t->rows,
                           t->cols, dump::flag(cm.treat_as_char), dump::name(cm.text_wrap), dump::name(cm.vert_rel_to),
                           uint32_t(cm.vertical_offset), dump::name(cm.horz_rel_to), uint32_t(cm.horizontal_offset),
                           cm.width, cm.height, cells);
    }
    if (const auto* s = c.shape()) {
        const auto& cm = s->common();
        std::string d = fmt::format("도형(ctrl_id=0x{:08X}, w={}, h={}, attr=0x{:08X}, wc={}, hc={})",
                                    model::ctrl_id::kGso, cm.width, cm.height, cm.attr, dump::name(cm.width_rel_to),
                                    dump::name(cm.height_rel_to));
        // Not every shape has drawing data, and drawing data need not have a text box, so both are
        // tested before use.
        if (const auto* dr = s->drawing(); dr && dr->text_box) {
            const auto& paras = dr->text_box->paragraphs;
            d += fmt::format(" 글상자({}문단)", paras.size());
            for (size_t i = 0; i < paras.size(); ++i) {
                // The description itself contains line breaks. The fixed indents of 10 and 12
                // spaces nest these lines under the caller's "ctrl" line, which is indented by 8;
                // change them together.
                d += fmt::format("\n          tb_p[{}]: cc={} text={}", i, paras[i].controls.size(),
                                 q(dump::first_chars(paras[i].text, 20)));
                for (size_t t = 0; t < paras[i].controls.size(); ++t) {
                    const auto& tc = paras[i].controls[t];
                    std::string dd = tc.auto_number() ? fmt::format("자동번호({})", dump::name(tc.auto_number()->number_type))
                                                      : dump::discriminant(tc);
                    d += fmt::format("\n            tb_ctrl[{}]: {}", t, dd);
                }
            }
        }
        return d;
    }
    if (const auto* p = c.picture())
        return fmt::format("그림(bin_id={}, w={}, h={}, tac={})", p->bin_data_id, p->common.width, p->common.height,
                           dump::flag(p->common.treat_as_char));
    if (c.kind() == model::ControlKind::Header) return std::string("머리말");
    if (c.kind() == model::ControlKind::Footer) return std::string("꼬리말");
    return dump::discriminant(c);
}

// Prints the page's own settings, then each paragraph with up to 30 characters of text, then the
// controls of that paragraph.
void dump_master_page(Out& o, size_t m, const model::MasterPage& mp) {
    o.line("    [{}] {}, 문단 {}개, 영역 {}×{} HU, is_ext={}, overlap={}, ext_flags=0x{:04X}, text_ref={}, num_ref={}", m,
           dump::name(mp.apply), mp.paragraphs.size(), mp.text_width, mp.text_height, dump::flag(mp.is_ext),
           dump::flag(mp.overlap), mp.ext_flags, mp.text_ref, mp.num_ref);
    for (size_t p = 0; p < mp.paragraphs.size(); ++p) {
        const auto& para = mp.paragraphs[p];
        o.line("      p[{}]: cc={}, text={}", p, para.controls.size(),
               q(para.text.empty() ? std::string("(빈 문단)") : dump::first_chars(para.text, 30)));
        for (size_t c = 0; c < para.controls.size(); ++c)
            o.line("        ctrl[{}]: {}", c, master_control_description(para.controls[c]));
    }
}

// Unknown codes, 0 included, give an empty label, so the paragraph heading just ends without one.
std::string_view break_label(uint8_t t) {
    switch (t) {
        case 1: return "[구역나누기]";
        case 2: return "[다단나누기]";
        case 3: return "[쪽나누기]";
        case 4: return "[단나누기]";
        default: return "";
    }
}

// For every run, the first character (in text order) whose UTF-16 position
// lies in [run start, next run start); empty when there is none.
std::vector<std::string> run_first_chars(const model::HwpParagraph& p) {
    // Characters and offsets are parallel lists. Take offsets 0, 1, 10 and runs starting at 0 and
    // 5: the first run covers [0, 5) and yields character 0, the second finds position 10 and
    // yields character 2.
    const auto chars = base::utf8_to_utf32(p.text);
    // The shorter length counts, so characters without an offset, or offsets without a character,
    // are ignored rather than read out of range.
    const size_t n = std::min(chars.size(), p.char_offsets.size());
    // Positions sorted with their character index, and a sparse table of the
    // smallest index over ranges of that order.
    std::vector<std::pair<uint32_t, uint32_t>> by_pos(n);
    for (size_t i = 0; i < n; ++i) by_pos[i] = {p.char_offsets[i], uint32_t(i)};
    // Sorting by position allows a binary search even if the offsets do not ascend. The character
    // index must travel along, because the answer is the earliest character in text order, not the
    // one at the lowest position.
    std::sort(by_pos.begin(), by_pos.end());
    std::vector<std::vector<uint32_t>> sparse;
    if (n > 0) {
        sparse.emplace_back(n);
        for (size_t i = 0; i < n; ++i) sparse[0][i] = by_pos[i].second;
        // Row w holds the smallest index over 2^w neighbouring entries, each built from two halves
        // of the row before. For n = 5 the rows have 5, 4 and 2 entries.
        for (size_t w = 1; (size_t(1) << w) <= n; ++w) {
            const auto& prev = sparse.back();
            std::vector<uint32_t> row(n - (size_t(1) << w) + 1);
            for (size_t i = 0; i < row.size(); ++i) row[i] = std::min(prev[i], prev[i + (size_t(1) << (w - 1))]);
            // The row is finished before it is added, since growing the outer vector may move its
            // elements and invalidate prev.
            sparse.push_back(std::move(row));
        }
    }
    // Picks the largest power of two that fits the range and takes the minimum of two windows, one
    // at each end. For five entries that is 4: [lo, lo + 4) and [hi - 4, hi). The overlap does not
    // matter for a minimum. An empty range would index outside the table, so callers must test for
    // it.
    auto min_index = [&](size_t lo, size_t hi) {  // [lo, hi), non-empty
        size_t w = 0;
        while ((size_t(2) << w) <= hi - lo) ++w;
        return std::min(sparse[w][lo], sparse[w][hi - (size_t(1) << w)]);
    };
    std::vector<std::string> out;
    out.reserve(p.char_shapes.size());
    for (size_t r = 0; r < p.char_shapes.size(); ++r) {
        const uint32_t start = p.char_shapes[r].start;
        // A run ends where the next one starts; the last run is open and gets the largest 32-bit
        // value as its end.
        const uint64_t end = r + 1 < p.char_shapes.size() ? p.char_shapes[r + 1].start : uint64_t(UINT32_MAX);
        std::string c;
        // A run that starts at or after its successor covers nothing and keeps an empty string. An
        // entry is still added for it, so the result has one element per run and the caller can
        // index it by run number.
        if (start < end) {
            // Index 0 in the search key sorts before or equal to any entry at the same position,
            // so lo is the first entry at or after start. The second search compares positions
            // alone and gives the first entry at or after end.
            auto lo = std::lower_bound(by_pos.begin(), by_pos.end(), std::pair<uint32_t, uint32_t>{start, 0});
            auto hi = std::lower_bound(by_pos.begin(), by_pos.end(), std::pair<uint64_t, uint32_t>{end, 0},
                                       [](const auto& a, const auto& b) { return uint64_t(a.first) < b.first; });
            if (lo < hi) base::append_utf8(c, chars[min_index(size_t(lo - by_pos.begin()), size_t(hi - by_pos.begin()))]);
        }
        out.push_back(std::move(c));
    }
    return out;
}

// Prints one paragraph from heading to controls. The stored character count (cc) and the counted
// text length are shown side by side because they come from different sources and may differ.
void dump_paragraph(Out& o, const model::DocInfo& info, size_t j, size_t k, const model::HwpParagraph& p,
                    const dump::SectionGeometry& geo) {
    o.line("");
    const size_t chars = base::char_count(p.text);
    o.line("--- 문단 {}.{} --- cc={}, text_len={}, controls={} {}", j, k, p.char_count, chars, p.controls.size(),
           break_label(p.break_type));
    std::string shown;
    if (p.text.empty())
        shown = "(빈 문단)";
    else if (chars <= 50)
        shown = q(p.text);
    else
        shown = q(dump::first_chars(p.text, 50) + "...");
    o.line("  텍스트: {}", shown);

    if (!p.char_shapes.empty()) {
        const auto firsts = run_first_chars(p);
        for (size_t r = 0; r < p.char_shapes.size(); ++r) {
            const auto& run = p.char_shapes[r];
            // A run with an unknown character shape is skipped, but r still advances with it, so
            // firsts[r] stays matched to its run.
            if (run.char_shape_id >= info.char_shapes.size()) continue;
            const auto& cs = info.char_shapes[run.char_shape_id];
            o.line("  [CS] pos={} id={} bold={} spacing={}% ratio={}% char={}", run.start, run.char_shape_id,
                   dump::flag(cs.bold), cs.spacings[0], cs.ratios[0], dump::dbg(firsts[r]));
        }
    }

    // The tab definition is reached through the paragraph shape, so an id past the table drops
    // both the [PS] lines and the tab line.
    if (p.para_shape_id < info.para_shapes.size()) {
        const auto& ps = info.para_shapes[p.para_shape_id];
        o.line("  [PS] ps_id={} align={} spacing: before={} after={} line={}/{}", p.para_shape_id,
               dump::name(ps.alignment), ps.spacing_before, ps.spacing_after, ps.line_spacing,
               dump::name(ps.line_spacing_type));
        o.line("       margins: left={} right={} indent={} border_fill_id={}", ps.margin_left, ps.margin_right,
               ps.indent, ps.border_fill_id);
        if (ps.border_fill_id != 0)
            o.line("       border_spacing: left={} right={} top={} bottom={}", ps.border_spacing[0],
                   ps.border_spacing[1], ps.border_spacing[2], ps.border_spacing[3]);
        // The paragraph's instance id, the header word a writer keeps (the
        // counts before it are rebuilt from the lists; a paragraph read from
        // elsewhere has none, written as 0).
        if (ps.head_type != model::HeadType::None) {
            // Four bytes at offset 6 need at least ten bytes in all. With nine or fewer the read
            // is avoided and 0 is printed.
            const uint32_t instance_id = p.raw_extra.size() >= 10 ? base::ByteCursor::peek<uint32_t>(p.raw_extra.span(), 6) : 0;
            o.line("       head={} level={} num_id={} attr1=0x{:08X} attr2=0x{:08X} instance_id={}",
                   dump::name(ps.head_type), ps.level, ps.num_id, ps.attr1, ps.attr2, instance_id);
        }
        // The tab id is used directly as a zero-based index. An id past the list is printed with a
        // note instead of being dropped, so a dangling reference remains visible.
        if (ps.tab_def_id < info.tab_defs.size()) {
            const auto& td = info.tab_defs[ps.tab_def_id];
            std::string tabs;
            for (size_t i = 0; i < td.tabs.size(); ++i) {
                const uint32_t pos = uint32_t(td.tabs[i].position);
                if (i) tabs += ", ";
                tabs += fmt::format("tab[{}] pos={} ({}mm) type={} fill={}", i, pos, dump::mm1(pos),
                                    td.tabs[i].tab_type, td.tabs[i].leader);
            }
            if (td.tabs.empty()) tabs = "(없음)";
            o.line("       tab_def_id={} auto_left={} auto_right={} tabs=[{}]", ps.tab_def_id, dump::flag(td.auto_left),
                   dump::flag(td.auto_right), tabs);
        } else {
            o.line("       tab_def_id={} (정의 없음)", ps.tab_def_id);
        }
    }

    for (size_t i = 0; i < p.line_segs.size(); ++i) {
        const auto& l = p.line_segs[i];
        o.line("  ls[{}]: ts={}, vpos={}, lh={}, th={}, bl={}, ls={}, cs={}, sw={}, tag=0x{:08X}", i, l.text_start,
               l.vertical_pos, l.line_height, l.text_height, l.baseline_distance, l.line_spacing, l.column_start,
               l.segment_width, l.tag);
    }
    for (size_t c = 0; c < p.controls.size(); ++c)
        dump::dump_control(o, p.controls[c], fmt::format("  [{}] ", c), geo);
}

}  // namespace

// The two filters are independent. With just a paragraph filter, each section still prints its
// header, followed by its own paragraph of that number if it has one. Border fills belong to the
// whole document and appear only when no filter is set.
void write_dump(Out& o, const model::HwpDocument& doc, const DumpFilters& filters) {
    if (!filters.section && !filters.para) dump_border_fills(o, doc.doc_info);
    // Counted before filtering, so the closing line gives the totals of the whole document even
    // when a single paragraph was printed.
    size_t paragraph_total = 0;
    for (const auto& s : doc.sections) paragraph_total += s.paragraphs.size();
    for (size_t j = 0; j < doc.sections.size(); ++j) {
        // Filters are zero-based like the printed numbers. A section number past the end matches
        // nothing and leaves just the closing line, with no error.
        if (filters.section && *filters.section != j) continue;
        const auto& section = doc.sections[j];
        const auto& sd = section.section_def;
        const auto& pd = sd.page_def;
        o.line("=== 구역 {} ===", j);
        o.line("  용지: {}mm × {}mm ({}×{} HU), {}", dump::mm1(pd.width), dump::mm1(pd.height), pd.width, pd.height,
               pd.landscape ? "가로" : "세로");
        o.line("  여백: 좌={} 우={} 상={} 하={} 머리말={} 꼬리말={} mm", dump::mm1(pd.margin_left),
               dump::mm1(pd.margin_right), dump::mm1(pd.margin_top), dump::mm1(pd.margin_bottom),
               dump::mm1(pd.margin_header), dump::mm1(pd.margin_footer));
        if (!sd.master_pages.empty()) {
            o.line("  바탕쪽: {}개", sd.master_pages.size());
            for (size_t m = 0; m < sd.master_pages.size(); ++m) dump_master_page(o, m, sd.master_pages[m]);
        }
        if (sd.hide_master_page) o.line("  바탕쪽 감추기: true");
        dump::SectionGeometry geo;
        // Width and height are swapped for a landscape page, so a stored 59528 × 84188 gives a
        // paper width of 84188. The paper line above prints the stored values unswapped.
        geo.paper_width = pd.landscape ? pd.height : pd.width;
        // The sum stops at the type's limit instead of wrapping, so huge margins from a damaged
        // file do not turn into a small number in the geometry.
        geo.side_margins = base::saturating_add(pd.margin_left, pd.margin_right);
        geo.gutter = pd.margin_gutter;
        for (size_t k = 0; k < section.paragraphs.size(); ++k) {
            if (filters.para && *filters.para != k) continue;
            dump_paragraph(o, doc.doc_info, j, k, section.paragraphs[k], geo);
        }
    }
    o.line("");
    o.line("=== 완료: {} 구역, {} 문단 ===", doc.sections.size(), paragraph_total);
}

int cmd_dump(Args args) {
    if (args.empty()) {
        errln("오류: HWP 파일 경로를 지정해주세요.\n{}", kDumpUsage);
        return 0;
    }
    // Options are read before the document is loaded, and a bad option is not an error, so loading
    // is the one step here that makes the command return 1.
    const DumpFilters filters = parse_dump_filters(args);
    auto core = read_and_load(args[0]);
    if (!core) return 1;
    Out o;
    write_dump(o, core->document, filters);
    return 0;
}

}  // namespace drel::cli

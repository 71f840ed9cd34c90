// ir-diff: where two documents' models disagree (typically one document as
// HWPX and as HWP 5).
#include <algorithm>
#include <optional>

#include "cli/commands.h"
#include "model/walk.h"
#include "cli/console.h"
#include "cli/load.h"
#include "cli/roundtrip_check.h"
#include "cli/dump_text.h"
#include "cli/options.h"
#include "cli/reports.h"
#include "document_core/review.h"
#include "parser/hwp5.h"

namespace drel::cli {

namespace {

// Words 0 and 1 are the two files, so options start at 2. For "a b -s 1" the flag at index 2 takes
// the word at 3, and the extra increment keeps that value from being read as an option. A flag
// that is the last word has no value and is ignored, as are unknown words; a repeated flag
// overrides the earlier one.
IrDiffFilters parse_ir_diff_filters(Args args) {
    IrDiffFilters f;
    for (size_t i = 2; i + 1 < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "-s" || a == "--section") {
            f.section = parse_unsigned(args[++i]);
        } else if (a == "-p" || a == "--para") {
            f.para = parse_unsigned(args[++i]);
        }
    }
    return f;
}

std::string tab_ext_text(const model::TabExt& e) { return dump::decimal_list(e); }

// The differences of one paragraph pair, in the order they are checked.
std::vector<std::string> paragraph_differences(const model::HwpParagraph& a, const model::HwpParagraph& b) {
    // Each entry becomes one printed line and adds one to the total in ir_diff_report. For the
    // lists below, a differing length is reported alone, and elements are compared only when the
    // lengths agree.
    std::vector<std::string> d;
    // The full texts are compared but only their first 30 characters are shown, so both sides can
    // look alike when the difference lies further on.
    if (a.text != b.text)
        d.push_back(fmt::format("text: A={} vs B={}", dump::dbg(dump::first_chars(a.text, 30)),
                                dump::dbg(dump::first_chars(b.text, 30))));
    if (a.char_count != b.char_count) d.push_back(fmt::format("cc: A={} vs B={}", a.char_count, b.char_count));
    if (a.char_offsets.size() != b.char_offsets.size()) {
        d.push_back(fmt::format("char_offsets len: A={} vs B={}", a.char_offsets.size(), b.char_offsets.size()));
    } else {
        // Only the first mismatch is reported, since one shift usually changes every offset after
        // it: 0,1,2,10 against 0,1,2,3 gives "char_offsets[3]: A=10 vs B=3". This form of
        // std::mismatch reads as many elements from b as a has, so it depends on the length check
        // above.
        auto m = std::mismatch(a.char_offsets.begin(), a.char_offsets.end(), b.char_offsets.begin());
        if (m.first != a.char_offsets.end())
            d.push_back(fmt::format("char_offsets[{}]: A={} vs B={}", m.first - a.char_offsets.begin(), *m.first,
                                    *m.second));
    }
    if (a.para_shape_id != b.para_shape_id)
        d.push_back(fmt::format("ps_id: A={} vs B={}", a.para_shape_id, b.para_shape_id));
    if (a.tab_ext.size() != b.tab_ext.size()) {
        d.push_back(fmt::format("tab_ext count: A={} vs B={}", a.tab_ext.size(), b.tab_ext.size()));
    } else {
        auto m = std::mismatch(a.tab_ext.begin(), a.tab_ext.end(), b.tab_ext.begin());
        if (m.first != a.tab_ext.end())
            d.push_back(fmt::format("tab_ext[{}]: A={} vs B={}", m.first - a.tab_ext.begin(), tab_ext_text(*m.first),
                                    tab_ext_text(*m.second)));
    }
    if (a.line_segs.size() != b.line_segs.size()) {
        d.push_back(fmt::format("line_segs count: A={} vs B={}", a.line_segs.size(), b.line_segs.size()));
    } else {
        // Unlike the offsets, every differing segment is listed, and each of its three fields
        // counts separately. A segment with another start and another height adds two differences.
        for (size_t i = 0; i < a.line_segs.size(); ++i) {
            const auto& x = a.line_segs[i];
            const auto& y = b.line_segs[i];
            if (x.text_start != y.text_start) d.push_back(fmt::format("ls[{}].ts: A={} vs B={}", i, x.text_start, y.text_start));
            if (x.line_height != y.line_height)
                d.push_back(fmt::format("ls[{}].lh: A={} vs B={}", i, x.line_height, y.line_height));
            if (x.segment_width != y.segment_width)
                d.push_back(fmt::format("ls[{}].sw: A={} vs B={}", i, x.segment_width, y.segment_width));
        }
    }
    // Only the number of controls is compared here. What kept controls contain is compared by
    // kept_difference; a table's rows or cell texts are not looked at.
    if (a.controls.size() != b.controls.size())
        d.push_back(fmt::format("controls: A={} vs B={}", a.controls.size(), b.controls.size()));
    if (a.char_shapes.size() != b.char_shapes.size()) {
        d.push_back(fmt::format("char_shapes count: A={} vs B={}", a.char_shapes.size(), b.char_shapes.size()));
    } else {
        // Stops at the first differing run. The start is tested before the id, because ids are
        // only comparable for runs that begin at the same position.
        for (size_t i = 0; i < a.char_shapes.size(); ++i) {
            const auto& x = a.char_shapes[i];
            const auto& y = b.char_shapes[i];
            if (x.start != y.start) {
                d.push_back(fmt::format("cs[{}].pos: A={} vs B={}", i, x.start, y.start));
                break;
            }
            if (x.char_shape_id != y.char_shape_id) {
                d.push_back(fmt::format("cs[{}].id: A={} vs B={}", i, x.char_shape_id, y.char_shape_id));
                break;
            }
        }
    }
    return d;
}

// A control kept as read (not modelled): what identifies it and the
// payload it is written back with.
struct KeptControl {
    uint32_t ctrl_id = 0;
    // Borrowed from the paragraph's control, as are children and form, so a KeptControl must not
    // outlive its document or survive a change to the control list. add_kept_controls sets header
    // and children for both kinds, and kept_difference dereferences them without a null test.
    const model::Bytes* header = nullptr;
    const std::vector<model::RawRecord>* children = nullptr;
    uint16_t text_code = 0;
    // Set only for form objects; null marks a control that is compared by its raw records alone.
    const model::FormObject* form = nullptr;
};

// Takes only the paragraph's own controls, in their order, and skips every modelled kind.
// kept_controls calls it again for the paragraphs nested inside.
void add_kept_controls(const model::HwpParagraph& p, std::vector<KeptControl>& out) {
    for (const auto& c : p.controls) {
        if (const auto* u = c.unknown())
            out.push_back({u->ctrl_id, &u->raw_ctrl_header, &u->child_records, u->text_code});
        else if (const auto* f = c.form_object())
            out.push_back({model::ctrl_id::kFormObject, &f->raw_ctrl_header, &f->child_records, f->text_code, f});
    }
}

// The kept controls of a paragraph and of every list its controls hold.
std::vector<KeptControl> kept_controls(const model::HwpParagraph& p) {
    // The paragraph's own kept controls come first, then those from nested lists. Both documents
    // are gathered in this same order, which is what lets ir_diff_report pair them by index.
    std::vector<KeptControl> out;
    add_kept_controls(p, out);
    for (const auto& c : p.controls)
        model::for_each_control_paragraph(c, [&out](const model::HwpParagraph& q) { add_kept_controls(q, out); });
    return out;
}

// The first difference of two kept controls' payloads, or nothing.
std::optional<std::string> kept_difference(const KeptControl& a, const KeptControl& b) {
    // Checked first, because the payloads of two different control types have nothing meaningful
    // to compare.
    if (a.ctrl_id != b.ctrl_id)
        return fmt::format("id A='{}' vs B='{}'", model::ctrl_id_to_string(a.ctrl_id), model::ctrl_id_to_string(b.ctrl_id));
    if (a.text_code != b.text_code) return fmt::format("문자 코드 A={} vs B={}", a.text_code, b.text_code);
    // Forms are compared by their parsed fields before their raw records. If only one side has a
    // form, the raw comparison below decides.
    if (a.form && b.form) {
        const model::FormObject& x = *a.form;
        const model::FormObject& y = *b.form;
        // The message gives only the two names, so equal names in it mean that one of the other
        // fields differs.
        if (x.form_type != y.form_type || x.name != y.name || x.caption != y.caption || x.text != y.text ||
            x.width != y.width || x.height != y.height || x.fore_color != y.fore_color ||
            x.back_color != y.back_color || x.value != y.value || x.enabled != y.enabled)
            return fmt::format("양식 A=\"{}\" vs B=\"{}\"", x.name, y.name);
        // Shows only the counts; equal numbers here mean that a property's content differs.
        if (x.properties != y.properties)
            return fmt::format("양식 속성 A={}개 vs B={}개", x.properties.size(), y.properties.size());
        // A form object made by another reader has no records of its own:
        // its fields are all there is to compare.
        if ((a.header->empty() && a.children->empty()) || (b.header->empty() && b.children->empty()))
            return std::nullopt;
    }
    // Only sizes are printed, so "헤더 A=40B vs B=40B" stands for two headers of equal length with
    // different bytes.
    if (*a.header != *b.header) return fmt::format("헤더 A={}B vs B={}B", a.header->size(), b.header->size());
    // Equal counts are also what keeps the index loop below within both lists.
    if (a.children->size() != b.children->size())
        return fmt::format("하위 레코드 수 A={} vs B={}", a.children->size(), b.children->size());
    for (size_t i = 0; i < a.children->size(); ++i) {
        const auto& x = (*a.children)[i];
        const auto& y = (*b.children)[i];
        if (x.tag_id != y.tag_id || x.level != y.level || !(x.data == y.data.span()))
            return fmt::format("하위 레코드 {}: A=태그 {} 수준 {} {}B vs B=태그 {} 수준 {} {}B", i, x.tag_id, x.level,
                               x.data.size(), y.tag_id, y.level, y.data.size());
    }
    return std::nullopt;
}

}  // namespace

// Compares sections and their paragraphs first, then paragraph shapes, then tab definitions,
// pairing everything by index. The filters narrow only the section and paragraph part; the
// document-wide tables are always compared in full.
std::string ir_diff_report(std::string_view name_a, std::string_view name_b, const model::HwpDocument& a,
                           const model::HwpDocument& b, const IrDiffFilters& filters) {
    std::string o;
    auto line = [&o](std::string_view s) {
        o.append(s);
        o.push_back('\n');
    };
    line(fmt::format("=== IR 비교: {} vs {} ===", name_a, name_b));
    uint64_t count = 0;
    if (a.sections.size() != b.sections.size()) {
        line(fmt::format("[차이] 구역 수: A={} vs B={}", a.sections.size(), b.sections.size()));
        ++count;  // a different number of sections is a difference
    }
    // Only indexes present on both sides are paired. With 5 sections against 4, sections 0 to 3
    // are compared and the fifth shows up only in the count line above. Nothing is realigned, so
    // an inserted paragraph makes all later pairs of its section compare unlike neighbours.
    const size_t sections = std::min(a.sections.size(), b.sections.size());
    for (size_t s = 0; s < sections; ++s) {
        if (filters.section && *filters.section != s) continue;
        const auto& pa = a.sections[s].paragraphs;
        const auto& pb = b.sections[s].paragraphs;
        // Reported for each section that passes the section filter, even when a paragraph filter
        // is set.
        if (pa.size() != pb.size()) {
            line(fmt::format("[차이] 구역 {}: 문단 수 A={} vs B={}", s, pa.size(), pb.size()));
            ++count;
        }
        const size_t paras = std::min(pa.size(), pb.size());
        for (size_t p = 0; p < paras; ++p) {
            if (filters.para && *filters.para != p) continue;
            auto diffs = paragraph_differences(pa[p], pb[p]);
            // Controls kept as read, in this paragraph and the lists it holds.
            const auto ka = kept_controls(pa[p]), kb = kept_controls(pb[p]);
            if (ka.size() != kb.size())
                diffs.push_back(fmt::format("보존 컨트롤 수: A={} vs B={}", ka.size(), kb.size()));
            for (size_t k = 0; k < std::min(ka.size(), kb.size()); ++k)
                if (auto d = kept_difference(ka[k], kb[k])) diffs.push_back(fmt::format("보존 컨트롤 {}: {}", k, *d));
            // Equal paragraphs leave no trace, so the blank line and heading appear only where
            // something follows them.
            if (diffs.empty()) continue;
            line("");
            line(fmt::format("--- 문단 {}.{} --- \"{}\"", s, p, dump::first_chars(pa[p].text, 30)));
            for (const auto& d : diffs) line("  [차이] " + d);
            count += diffs.size();
        }
    }

    const auto& psa = a.doc_info.para_shapes;
    const auto& psb = b.doc_info.para_shapes;
    if (psa.size() != psb.size()) {
        line("");
        line(fmt::format("[차이] ParaShape 수: A={} vs B={}", psa.size(), psb.size()));
        ++count;
    }
    for (size_t j = 0; j < std::min(psa.size(), psb.size()); ++j) {
        const auto& x = psa[j];
        const auto& y = psb[j];
        std::vector<std::string> fields;
        // Collects the differing fields of one shape so that they can share a line, with the
        // values written as "ml: 0vs100".
        auto cmp = [&fields](std::string_view label, auto u, auto v) {
            if (u != v) fields.push_back(fmt::format("{}: {}vs{}", label, u, v));
        };
        cmp("ml", x.margin_left, y.margin_left);
        cmp("mr", x.margin_right, y.margin_right);
        cmp("indent", x.indent, y.indent);
        cmp("tab_def", x.tab_def_id, y.tab_def_id);
        cmp("sb", x.spacing_before, y.spacing_before);
        cmp("sa", x.spacing_after, y.spacing_after);
        cmp("ls", x.line_spacing, y.line_spacing);
        if (fields.empty()) continue;
        std::string joined;
        for (const auto& f : fields) {
            if (!joined.empty()) joined += ", ";
            joined += f;
        }
        line(fmt::format("  [PS {}] {}", j, joined));
        // Counts fields, not lines: a shape that differs in ml and ls prints one line but adds two
        // to the total.
        count += fields.size();
    }

    const auto& tda = a.doc_info.tab_defs;
    const auto& tdb = b.doc_info.tab_defs;
    if (tda.size() != tdb.size()) {
        line("");
        line(fmt::format("[차이] TabDef 수: A={} vs B={}", tda.size(), tdb.size()));
        ++count;
    }
    for (size_t j = 0; j < std::min(tda.size(), tdb.size()); ++j) {
        const auto& x = tda[j].tabs;
        const auto& y = tdb[j].tabs;
        if (x.size() != y.size()) {
            line(fmt::format("  [TD {}] 탭 수: A={} vs B={}", j, x.size(), y.size()));
            ++count;
            // With a different number of tabs the mismatch counts once and the single tabs are not
            // compared.
            continue;
        }
        for (size_t k = 0; k < x.size(); ++k) {
            // Converted once, so that the comparison and the printed numbers use the same unsigned
            // values.
            const uint32_t xp = uint32_t(x[k].position), yp = uint32_t(y[k].position);
            if (xp == yp && x[k].tab_type == y[k].tab_type && x[k].leader == y[k].leader) continue;
            line(fmt::format("  [TD {}][{}] pos: {}vs{}, type: {}vs{}, fill: {}vs{}", j, k, xp, yp, x[k].tab_type,
                             y[k].tab_type, x[k].leader, y[k].leader));
            // One per tab, even when position, type and fill all differ, unlike the per-field
            // count of paragraph shapes.
            ++count;
        }
    }
    line("");
    // Always written, so a report on two matching documents ends with a count of 0.
    line(fmt::format("=== 비교 완료: 차이 {} 건 ===", count));
    return o;
}

// Reads and parses both files, then prints the report. The status tells whether the comparison
// could be made, not its outcome: it is 0 even when differences were found.
int cmd_ir_diff(Args args) {
    if (args.size() < 2) {
        err("사용법: drel ir-diff <파일A> <파일B> [-s <구역>] [-p <문단>]\n");
        return kUsageError;
    }
    const IrDiffFilters filters = parse_ir_diff_filters(args);
    std::vector<uint8_t> bytes[2];
    // Both files are read before either is parsed, so an unreadable second file is reported
    // without parsing the first.
    for (int i = 0; i < 2; ++i) {
        auto read = read_whole_file(path_from_arg(args[i]));
        if (!read) {
            errln("오류: {} 읽기 실패: {}", args[i], read.error());
            return 1;
        }
        bytes[i] = std::move(*read);
    }
    model::HwpDocument docs[2];
    for (int i = 0; i < 2; ++i) {
        core::HwpxReview review;
        auto parsed = parser::parse_document(bytes[i], &review);
        if (!parsed) {
            errln("오류: {} 파싱 실패: {}", args[i], model::debug_string(parsed.error()));
            return 1;
        }
        // Comes before the document is rewritten below, so the losses reported are those of the
        // document as parsed.
        report_read_losses(*parsed);
        // Compared as written: both writers put a section definition at the
        // head of a section that has none (HWP 3 documents keep theirs
        // elsewhere).
        if (auto written = with_section_controls(*parsed)) *parsed = std::move(*written);
        docs[i] = std::move(*parsed);
    }
    out(ir_diff_report(file_name_text(path_from_arg(args[0])), file_name_text(path_from_arg(args[1])), docs[0],
                       docs[1], filters));
    return 0;
}

}  // namespace drel::cli

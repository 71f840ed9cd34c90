// The control lines of the structure dump.
#include "base/numeric.h"
#include "base/utf.h"
#include "cli/dump_objects.h"
#include "document_core/text_utils.h"

namespace drel::cli::dump {

namespace {

// Indexed by column_type; dump_control maps values of 3 and above to the first entry before
// indexing.
constexpr std::string_view kColumnKinds[] = {"일반", "배분", "병행"};

// Gives three sizes of the same picture, from its common data and the original and current sizes
// of its component, each as raw units and in millimetres. It has no prefix or line feed, so
// dump_control and the header and footer code can place it in their own lines.
std::string picture_description(const model::Picture& pic) {
    const auto& c = pic.common;
    const auto& e = pic.component;
    return fmt::format(
        "그림: bin_id={}, common={}×{} ({}×{}mm), orig={}×{} ({}×{}mm), cur={}×{} ({}×{}mm), tac={}", pic.bin_data_id,
        c.width, c.height, pic_mm1(c.width), pic_mm1(c.height), e.org_width, e.org_height, pic_mm1(e.org_width),
        pic_mm1(e.org_height), e.cur_width, e.cur_height, pic_mm1(e.cur_width), pic_mm1(e.cur_height),
        flag(c.treat_as_char));
}

std::string crop_text(const model::Picture& pic) {
    const auto& k = pic.crop;
    return fmt::format("crop=({},{},{},{}) crop_mm=({},{},{},{})", k[0], k[1], k[2], k[3], pic_mm2(k[0]), pic_mm2(k[1]),
                       pic_mm2(k[2]), pic_mm2(k[3]));
}

// Lists each column's width and the gap after it in millimetres. With explicit_widths the stored
// numbers are shares of the body width, otherwise they are lengths in 1/7200 inch. Example for
// shares: widths 20000 and 10000, gap 2000 and a body of 40000 give a total of 32000, so the first
// column is 20000/32000 of 40000 = 25000 units, or 88.2mm, and its gap is 2500 units, or 8.8mm.
std::string column_width_text(const model::ColumnDef& cd, const SectionGeometry& geo) {
    std::string s;
    // Widths and gaps both count towards the total, so that together they fill the body. 64 bits
    // leave room for the sum of many 16-bit values.
    uint64_t total = 0;
    for (uint16_t w : cd.widths) total += w;
    for (uint16_t g : cd.gaps) total += g;
    // The subtraction stops at 0. Margins wider than the paper then give columns of 0.0mm instead
    // of an unsigned value wrapped round to a huge one.
    const uint32_t body = base::saturating_sub(base::saturating_sub(geo.paper_width, geo.side_margins), geo.gutter);
    for (size_t i = 0; i < cd.widths.size(); ++i) {
        const uint16_t w = cd.widths[i];
        // gaps may be shorter than widths, for instance with no gap after the last column; a
        // missing one counts as 0.
        const uint16_t g = i < cd.gaps.size() ? cd.gaps[i] : 0;
        double wmm = 0, gmm = 0;
        // The total is tested because it is the divisor: if all widths and gaps are 0, the other
        // branch handles them.
        if (cd.explicit_widths && total > 0) {
            wmm = double(w) / double(total) * double(body) * 25.4 / 7200.0;
            gmm = double(g) / double(total) * double(body) * 25.4 / 7200.0;
        } else {
            // The 16 bits are read as signed here, so 7200 gives 25.4mm while 65535 counts as -1.
            wmm = double(int16_t(w)) * 25.4 / 7200.0;
            gmm = double(int16_t(g)) * 25.4 / 7200.0;
        }
        if (i) s += ", ";
        s += fmt::format("너비={}mm 간격={}mm", base::format_fixed(wmm, 1), base::format_fixed(gmm, 1));
    }
    return s;
}

// The stored name, else the value after "Name:" or "Direction:" in the command.
std::string field_display_name(const model::Field& f) {
    // An empty stored name counts as missing, and the search goes on in the command.
    if (f.name && !f.name->empty()) return *f.name;
    if (auto v = model::field_command_value(f, "Name:")) return *v;
    if (auto v = model::field_command_value(f, "Direction:")) return *v;
    return "(이름없음)";
}

// Joins the texts with single spaces. Empty paragraphs are skipped before the separator is added,
// so "A", "" and "B" give "A B".
std::string paragraph_texts(const std::vector<model::HwpParagraph>& paras) {
    std::string s;
    for (const auto& p : paras) {
        if (p.text.empty()) continue;
        if (!s.empty()) s += " ";
        s += p.text;
    }
    return s;
}

// The caller must have checked that c holds an automatic number, since the pointer is used without
// a test.
std::string auto_number_text(const model::Control& c) {
    return fmt::format("자동번호({})", name(c.auto_number()->number_type));
}

// A header control's description (cut by the caller).
std::string header_control_description(const model::Control& c, const std::string& P) {
    // A table's description spans several lines: a head line, one line per cell and one per
    // control inside a cell. The line breaks are part of the string, so P is repeated after each
    // to keep the indentation.
    if (const auto* t = c.table()) {
        std::string d = fmt::format("표 {}행×{}열 셀={}", t->rows, t->cols, t->cells.size());
        for (size_t i = 0; i < t->cells.size(); ++i) {
            const auto& cell = t->cells[i];
            std::string text;
            // Takes up to 20 characters from each paragraph and joins them without a separator.
            for (const auto& p : cell.paragraphs) text += first_chars(p.text, 20);
            d += fmt::format("\n{}    셀[{}] text={}", P, i, dbg(text));
            for (size_t qi = 0; qi < cell.paragraphs.size(); ++qi) {
                const auto& p = cell.paragraphs[qi];
                for (size_t ti = 0; ti < p.controls.size(); ++ti) {
                    const auto& cc = p.controls[ti];
                    std::string dd;
                    if (const auto* s = cc.shape()) {
                        const auto& cm = s->common();
                        dd = fmt::format("Shape vert={}/{} valign={} horz={}/{} halign={} w={} h={}", name(cm.vert_rel_to),
                                         cm.vertical_offset, name(cm.vert_align), name(cm.horz_rel_to),
                                         cm.horizontal_offset, name(cm.horz_align), cm.width, cm.height);
                        // drawing() may give null for a shape, so it is tested before its text box
                        // is looked at.
                        if (const auto* dr = s->drawing(); dr && dr->text_box)
                            for (size_t n = 0; n < dr->text_box->paragraphs.size(); ++n) {
                                const auto& tp = dr->text_box->paragraphs[n];
                                dd += fmt::format(" tb_p[{}] ps_id={} text={}", n, tp.para_shape_id,
                                                  dbg(first_chars(tp.text, 30)));
                            }
                    } else if (cc.auto_number()) {
                        dd = auto_number_text(cc);
                    } else {
                        dd = discriminant(cc);
                    }
                    d += fmt::format("\n{}      p[{}]c[{}]: {}", P, qi, ti, dd);
                }
            }
        }
        return d;
    }
    if (const auto* s = c.shape()) {
        const auto& cm = s->common();
        std::string d = fmt::format("Shape horz={}/{} halign={} w={} h={}", name(cm.horz_rel_to), cm.horizontal_offset,
                                    name(cm.horz_align), cm.width, cm.height);
        if (const auto* dr = s->drawing(); dr && dr->text_box) {
            std::string t;
            for (const auto& tp : dr->text_box->paragraphs) t += first_chars(tp.text, 20);
            d += " text=" + dbg(t);
        }
        return d;
    }
    if (const auto* pic = c.picture()) return picture_description(*pic) + ", " + crop_text(*pic);
    if (c.auto_number()) return auto_number_text(c);
    return discriminant(c);
}

// c must be a header or footer control. The header flag picks the labels and the level of detail:
// header controls get a full description with a length limit, while footer controls are described
// only if they are pictures, without a limit, and otherwise named by discriminant.
void dump_header_footer(Out& o, const model::Control& c, const std::string& P, bool header) {
    const auto& hf = *c.header_footer();
    o.line("{}{}({}): paras={} {}", P, header ? "머리말" : "꼬리말", name(hf.apply), hf.paragraphs.size(),
           q(paragraph_texts(hf.paragraphs)));
    for (size_t p = 0; p < hf.paragraphs.size(); ++p) {
        const auto& controls = hf.paragraphs[p].controls;
        for (size_t ci = 0; ci < controls.size(); ++ci) {
            std::string d;
            if (header) {
                d = header_control_description(controls[ci], P);
                // Descriptions of exactly 30 characters stay whole; one of 45 keeps its first 30
                // and gains the marker. The line breaks and indentation of a table description
                // count too, so little more than its head line remains.
                if (base::char_count(d) > 30) d = first_chars(d, 30) + "...(truncated)";
            } else if (const auto* pic = controls[ci].picture()) {
                d = picture_description(*pic) + ", " + crop_text(*pic);
            } else {
                d = discriminant(controls[ci]);
            }
            o.line("{}  {}[{}] ctrl[{}]: {}", P, header ? "hp" : "fp", p, ci, d);
        }
    }
}

}  // namespace

// Prints one control, with P in front of its lines. Each case uses the accessor that belongs to
// its kind and follows the pointer without a null test, so a label must stay paired with its
// accessor. There is no default: a kind without a case prints nothing.
void dump_control(Out& o, const model::Control& c, const std::string& P, const SectionGeometry& geo) {
    using K = model::ControlKind;
    switch (c.kind()) {
        case K::SectionDef: {
            const auto& sd = *c.section_def();
            o.line("{}구역정의: 용지 {}×{}mm, {}, flags=0x{:08X}", P, mm1(sd.page_def.width), mm1(sd.page_def.height),
                   sd.page_def.landscape ? "가로" : "세로", sd.attr);
            // Printed only when at least one of the three is hidden, but then it shows all three.
            if (sd.hide_header || sd.hide_footer || sd.hide_master_page)
                o.line("{}  감추기: 머리말={} 꼬리말={} 바탕쪽={}", P, flag(sd.hide_header), flag(sd.hide_footer),
                       flag(sd.hide_master_page));
            break;
        }
        case K::ColumnDef: {
            const auto& cd = *c.column_def();
            // Read as a signed 16-bit value, so a stored 65436 is shown as -100, both in
            // millimetres and in the brackets.
            const int16_t gap = int16_t(cd.spacing);
            o.line("{}단정의: {}단, 유형={}, 간격={}mm({}), 같은너비={}", P, cd.column_count,
                   kColumnKinds[cd.column_type < 3 ? cd.column_type : 0], mm1(gap), gap, flag(cd.same_width));
            // column_width_text needs geo to turn shares into lengths; this is the only use of geo
            // in this function.
            if (!cd.widths.empty()) o.line("{}  단별: [{}]", P, column_width_text(cd, geo));
            if (cd.separator_type != 0)
                o.line("{}  구분선: type={}, width={}, color={:#010x}", P, cd.separator_type, cd.separator_width,
                       cd.separator_color);
            break;
        }
        case K::Table: {
            const auto& t = *c.table();
            const auto& cm = t.common;
            o.line("{}표: {}행×{}열, 셀={}, 쪽나눔={} (attr=0x{:08x}), padding=({},{},{},{}), cs={}", P, t.rows, t.cols,
                   t.cells.size(), name(t.page_break), t.attr, t.padding[0], t.padding[1], t.padding[2], t.padding[3],
                   t.cell_spacing);
            for (size_t z = 0; z < t.zones.size(); ++z) {
                const auto& zn = t.zones[z];
                o.line("{}  zone[{}] row={}..{} col={}..{} bf={}", P, z, zn.start_row, zn.end_row, zn.start_col,
                       zn.end_col, zn.border_fill_id);
            }
            // The offsets are shown as unsigned 32-bit values, so -100 appears as 4294967196.
            const uint32_t v = uint32_t(cm.vertical_offset), h = uint32_t(cm.horizontal_offset);
            o.line("{}  [common] treat_as_char={}, wrap={}, vert={}({}={}mm), horz={}({}={}mm)", P,
                   flag(cm.treat_as_char), wrap_name(cm.text_wrap), vert_rel_name(cm.vert_rel_to), v, mm1(v),
                   horz_rel_name(cm.horz_rel_to), h, mm1(h));
            o.line("{}  [common] size={}×{}({}×{}mm), valign={}, halign={}", P, cm.width, cm.height, mm1(cm.width),
                   mm1(cm.height), name(cm.vert_align), name(cm.horz_align));
            // The four margins are stored in the order left, right, top, bottom.
            const auto& m = t.outer_margin;
            o.line("{}  [outer_margin] left={}mm({}) right={}mm({}) top={}mm({}) bottom={}mm({})", P, mm1(m[0]), m[0],
                   mm1(m[1]), m[1], mm1(m[2]), m[2], mm1(m[3]), m[3]);
            // Exactly 20 bytes are read, so shorter data gets no line at all.
            if (t.raw_ctrl_data.size() >= 20) o.line("{}  [raw] {}", P, hex_byte_list(t.raw_ctrl_data.data(), 20));
            dump_table_cells(o, t, P + "  ", 0);
            break;
        }
        case K::Shape:
            // Only the prefix is written here; dump_shape_object continues after it and receives
            // two spaces, not P.
            o.text(P);
            dump_shape_object(o, *c.shape(), "  ");
            break;
        case K::Picture: {
            const auto& pic = *c.picture();
            o.line("{}{}", P, picture_description(pic));
            const auto& r = pic.image_rect;
            const auto& b = pic.border;
            // The corner points are split into one list of x values and one of y values, in the
            // same corner order. The colour appears twice, as hex and as a decimal number: 255
            // gives #0000FF and 255. Doubled braces in the format string print as single ones.
            o.line("{}  border_x={} border_y={} border_color=#{:06X} border_width={} ({}mm) border_attr="
                   "ShapeBorderLine {{ color: {}, width: {}, attr: {}, outline_style: {} }}",
                   P, decimal_list(std::array<int32_t, 4>{r[0].x, r[1].x, r[2].x, r[3].x}),
                   decimal_list(std::array<int32_t, 4>{r[0].y, r[1].y, r[2].y, r[3].y}), b.color, b.width,
                   pic_mm2(b.width), b.color, b.width, b.attr, b.outline_style);
            o.line("{}  {}", P, crop_text(pic));
            dump_object_placement(o, pic.common, "  ");
            break;
        }
        case K::Header: dump_header_footer(o, c, P, true); break;
        case K::Footer: dump_header_footer(o, c, P, false); break;
        // note() serves footnotes and endnotes alike; only the number of paragraphs is printed,
        // not their text.
        case K::Footnote: o.line("{}각주: paragraphs={}", P, c.note()->paragraphs.size()); break;
        case K::Endnote: o.line("{}미주: paragraphs={}", P, c.note()->paragraphs.size()); break;
        case K::AutoNumber:
            o.line("{}자동번호: type={}, number={}", P, name(c.auto_number()->number_type), c.auto_number()->number);
            break;
        case K::NewNumber:
            o.line("{}새번호: type={}, number={}", P, name(c.new_number()->number_type), c.new_number()->number);
            break;
        case K::PageNumberPos:
            o.line("{}쪽번호위치: format={}, pos={}", P, c.page_number_pos()->format, c.page_number_pos()->position);
            break;
        case K::Bookmark: o.line("{}책갈피: {}", P, q(c.bookmark()->name)); break;
        case K::Hyperlink: o.line("{}하이퍼링크: {}", P, q(c.hyperlink()->target)); break;
        case K::Dutmal: o.line("{}덧말: {}", P, q(c.dutmal()->sub_text)); break;
        case K::CharOverlap: {
            std::string chars = "[";
            const auto& list = c.char_overlap()->chars;
            // The separator goes before every character but the first, so an empty list prints as
            // [].
            for (size_t i = 0; i < list.size(); ++i) {
                if (i) chars += ", ";
                chars += core::debug_quoted_char(list[i]);
            }
            chars += "]";
            o.line("{}글자겹침: {}", P, chars);
            break;
        }
        case K::PageHide: {
            const auto& h = *c.page_hide();
            o.line("{}감추기: header={}, footer={}, master={}, border={}, fill={}, page_num={}", P, flag(h.hide_header),
                   flag(h.hide_footer), flag(h.hide_master_page), flag(h.hide_border), flag(h.hide_fill),
                   flag(h.hide_page_number));
            break;
        }
        case K::HiddenComment: o.line("{}숨은설명", P); break;
        case K::Equation: {
            const auto& e = *c.equation();
            o.line("{}수식: script={} font_size={} font={} baseline={} size={}x{} treat_as_char={}", P, q(e.script),
                   e.font_size, q(e.font_name), e.baseline, e.common.width, e.common.height, flag(e.common.treat_as_char));
            break;
        }
        case K::Field: {
            const auto& f = *c.field();
            // The name may itself come from the command; the whole command is printed next to it,
            // so the source of such a name can be checked.
            o.line("{}필드: {} name={} cmd={}", P, name(f.field_type), q(field_display_name(f)), q(f.command));
            break;
        }
        case K::FormObject: {
            const auto& f = *c.form_object();
            o.line("{}양식개체: {} name={} caption={} {}x{}", P, name(f.form_type), q(f.name), q(f.caption), f.width,
                   f.height);
            break;
        }
        // The width of 10 includes the 0x, which leaves eight digits: 255 prints as 0x000000ff.
        case K::Unknown: o.line("{}알수없음: ctrl_id={:#010x}", P, c.unknown()->ctrl_id); break;
    }
}

}  // namespace drel::cli::dump

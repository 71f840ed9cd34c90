// Paragraph controls as section XML.
#include "parser/hwpx/shape_words.h"
#include "serializer/hwpx/controls.h"

#include <fmt/format.h>

#include <cmath>
#include <cstdio>

#include "base/utf.h"
#include "base/warnings.h"
#include "serializer/hwpx/caption.h"
#include "serializer/hwpx/context.h"
#include "serializer/hwpx/header_lists.h"
#include "serializer/hwpx/xml.h"
#include "serializer/hwpx/drawing.h"
#include "serializer/hwpx/fields.h"
#include "serializer/hwpx/forms.h"
#include "serializer/hwpx/paragraph.h"
#include "serializer/hwpx/picture.h"
#include "serializer/hwpx/support.h"
#include "serializer/hwpx/shape_elements.h"
#include "serializer/hwpx/table.h"

namespace drel::serializer::hwpx {
namespace {

namespace words = drel::hwpx::words;

using model::ControlKind;

// The table is indexed by the enum's own value, so its order has to follow model::NumberType. A
// value of 7 or more is past the table and is written as "PAGE".
std::string_view number_type_name(model::NumberType t) {
    static constexpr std::string_view k[] = {"PAGE", "FOOTNOTE", "ENDNOTE", "PICTURE", "TABLE", "EQUATION", "TOTAL_PAGE"};
    return size_t(t) < std::size(k) ? k[size_t(t)] : k[0];
}

// The element is built in a text of its own and joined to `out` only when the writer succeeds, so
// a table or picture that fails halfway leaves no open tag behind. The error goes back to the
// caller, which turns it into a loss and carries on with the next control.
XmlResult append_scratch(std::string& out, auto&& write) {
    auto text = scratch_xml_text(write);
    if (!text) return std::unexpected(text.error());
    out += *text;
    return {};
}

// The first column definition met outside a sub-list while the flag is set is swallowed: it only
// clears the flag, and a second one in the same paragraph is written. Inside a sub-list the flag
// is not touched, so a definition nested in a cell or note cannot use up the skip meant for the
// body.
void write_column(std::string& out, const model::ColumnDef& col, HwpxWriteContext& ctx) {
    if (ctx.sub_list_depth == 0 && ctx.first_para_column_flag) {
        ctx.first_para_column_flag = false;
        return;
    }
    // The width is signed in the context but unsigned here: without the floor of 0, a width of -1
    // would turn into 4294967295.
    out += write_column_properties_xml(col, uint32_t(std::max(ctx.text_width, 0)));
}

// The position indexes the table of eleven words: 0 gives "NONE", 9 gives "INSIDE_TOP", and 11 or
// more falls back to "BOTTOM_CENTER".
void write_page_num(std::string& out, const model::PageNumberPos& pn) {
    static constexpr std::string_view kPos[] = {"NONE",          "TOP_LEFT",     "TOP_CENTER",  "TOP_RIGHT",
                                                "BOTTOM_LEFT",   "BOTTOM_CENTER", "BOTTOM_RIGHT", "OUTSIDE_TOP",
                                                "OUTSIDE_BOTTOM", "INSIDE_TOP",  "INSIDE_BOTTOM"};
    // A number without decoration has no sideChar: the reader takes an
    // absent attribute as none and an empty one as a hyphen.
    const std::string side =
        pn.dash_char == 0 ? std::string() : fmt::format(" sideChar=\"{}\"", format_char_code(pn.dash_char));
    // `side` brings its own leading space, so it can follow the formatType value directly and
    // leaves no gap when it is empty.
    fmt::format_to(std::back_inserter(out), "<hp:ctrl><hp:pageNum pos=\"{}\" formatType=\"{}\"{}/></hp:ctrl>",
                   pn.position < std::size(kPos) ? kPos[pn.position] : "BOTTOM_CENTER",
                   number_format_text(pn.format), side);
}

// Unlike a page number or a bookmark, this element stands without an hp:ctrl around it. Alignment
// 2 is centred and 1 is right; every other value is written as left.
void write_dutmal(std::string& out, const model::Dutmal& d) {
    fmt::format_to(std::back_inserter(out),
                   "<hp:dutmal posType=\"{}\" szRatio=\"{}\" option=\"{}\" styleIDRef=\"{}\" align=\"{}\">"
                   "<hp:mainText>{}</hp:mainText><hp:subText>{}</hp:subText></hp:dutmal>",
                   d.position_bottom ? "BOTTOM" : "TOP", d.size_ratio, d.option, d.style_id,
                   d.alignment == 2 ? "CENTER" : d.alignment == 1 ? "RIGHT" : "LEFT", escape_xml(d.main_text),
                   escape_xml(d.sub_text));
}

// The border type picks one of seven frame words, and 7 or more becomes "CHAR". The words go into
// the file exactly as spelled here. As with hp:dutmal, there is no hp:ctrl around the element.
void write_compose(std::string& out, const model::CharOverlap& co) {
    static constexpr std::string_view kFrames[] = {"CHAR",           "SHAPE_CIRCLE",   "SHAPE_REVERSAL_CIRCLE",
                                                   "SHAPE_RECTANGLE", "SHAPE_REVERSAL_RECTANGLE", "SHAPE_TRIANGLE",
                                                   "SHAPE_REVERSAL_TIRANGLE"};
    std::string text;
    for (char32_t c : co.chars) base::append_utf8(text, c);
    // The inner size is read as a signed byte, so a stored 253 is written as -3. charPrCnt is
    // taken from the same list the loop below walks, which keeps the count equal to the number of
    // hp:charPr elements.
    fmt::format_to(std::back_inserter(out),
                   "<hp:compose circleType=\"{}\" charSz=\"{}\" composeType=\"{}\" charPrCnt=\"{}\" "
                   "composeText=\"{}\">",
                   co.border_type < std::size(kFrames) ? kFrames[co.border_type] : "CHAR",
                   int(int8_t(co.inner_char_size)), co.expansion == 1 ? "OVERLAP" : "SPREAD",
                   co.char_shape_ids.size(), escape_xml(text));
    for (uint32_t id : co.char_shape_ids) fmt::format_to(std::back_inserter(out), "<hp:charPr prIDRef=\"{}\"/>", id);
    out += "</hp:compose>";
}

// The result is a percentage from 0 to 100. A value up to 100 is taken as a percentage already,
// with negatives raised to 0. A larger one is taken as a length in the unit of the height: 850 in
// a height of 1000 gives 85, and 1500 in the same height gives 150, cut to 100. With a height of 0
// there is nothing to divide by, so a large value simply ends at 100.
int32_t equation_baseline(int16_t b, uint32_t h) {
    if (b > 100 && h != 0) {
        const double v = std::round(double(b) * 100.0 / double(h));
        // Only the upper limit is needed here, since a value above 100 over an unsigned height
        // cannot come out negative.
        return int32_t(std::min(v, 100.0));
    }
    return std::clamp<int32_t>(b, 0, 100);
}

// The equation is written straight into `out` as text, in a fixed order: start tag and script,
// size, position and margins, caption, comment. The instance id serves as both `id` and `instid`.
// Bit 0 of `attr` selects the line mode, and the other bits are not written here.
void write_equation(std::string& out, const model::Equation& eq, HwpxWriteContext& ctx) {
    const auto& c = eq.common;
    fmt::format_to(std::back_inserter(out),
                   "<hp:equation id=\"{}\" zOrder=\"{}\" numberingType=\"EQUATION\" textWrap=\"{}\" textFlow=\"{}\" "
                   "lock=\"0\" dropcapstyle=\"None\" instid=\"{}\" version=\"{}\" baseLine=\"{}\" textColor=\"{}\" "
                   "baseUnit=\"{}\" lineMode=\"{}\" font=\"{}\"><hp:script>{}</hp:script>",
                   c.instance_id, c.z_order, words::word_at(words::kTextWrap, size_t(c.text_wrap), "SQUARE"), words::word_at(words::kTextFlow, c.text_flow, "BOTH_SIDES"),
                   c.instance_id, escape_xml(eq.version), equation_baseline(eq.baseline, c.height),
                   format_hwpx_color(eq.color), eq.font_size, (eq.attr & 1) ? "LINE" : "CHAR",
                   escape_xml(eq.font_name), escape_xml(eq.script));
    // The protect attribute appears only for a protected object; otherwise it is absent rather
    // than "0".
    fmt::format_to(std::back_inserter(out),
                   "<hp:sz width=\"{}\" widthRelTo=\"{}\" height=\"{}\" heightRelTo=\"{}\"{}/>", c.width,
                   words::word_at(words::kSizeRelTo, size_t(c.width_rel_to), "ABSOLUTE"), c.height,
                   words::word_at(words::kSizeRelTo, size_t(c.height_rel_to), "ABSOLUTE"),
                   model::object_protects_size(c) ? " protect=\"1\"" : "");
    // The position and margin writers work on an XmlWriter while the rest of this element is plain
    // text, so they get a small writer of their own. Its text has to be joined here to stand
    // between hp:sz and the caption.
    XmlWriter w = part_writer();
    (void)write_object_position(w, c);
    (void)write_out_margin(w, c);
    out += w.str();
    // An equation's caption (its number, as a rule) goes where every object's does.
    if (eq.caption) {
        // The caption is built apart, so one that fails costs only itself: the equation is still
        // closed properly and the caption is listed as a loss.
        if (auto text = scratch_xml_text([&](XmlWriter& cw) { return write_caption_xml(cw, *eq.caption, ctx); }))
            out += *text;
        else
            report_object_loss(ctx, "caption", "equation caption serialization failed", text.error());
    }
    if (!c.description.empty()) out += "<hp:shapeComment>" + escape_xml(c.description) + "</hp:shapeComment>";
    out += "</hp:equation>";
}

// A field counts as a memo by its type, or by a command starting with "MEMO/" when its type is
// unknown. A field of another known type never does, whatever its command says. The bare "MEMO/"
// passes too, being five characters long.
bool is_memo_field(const model::Field& f) {
    return f.field_type == model::FieldType::Memo ||
           (f.field_type == model::FieldType::Unknown && f.command.size() > 4 && f.command.starts_with("MEMO/"));
}

// The hp:parameters text of a field without a kept one.
std::optional<std::string> field_parameters(const model::Field& f) {
    // A kept text wins and goes back unchanged, with its own count; nothing built below is mixed
    // into it.
    if (f.hwpx_texts[1]) return *f.hwpx_texts[1];
    // A field with neither command nor attribute bits has nothing to list, and write_field then
    // takes its other way. A memo is let through even when both are empty, because its ID and
    // Number still have to be written.
    if (f.command.empty() && f.attr == 0 && f.field_type != model::FieldType::Memo) return std::nullopt;
    const std::string clean = sanitize_xml_text(f.command);
    std::string extra;
    // The count must match the parameters written. It starts at 1 for Command, which is present in
    // every text built here. Prop adds one, a memo's ID and Number add two, and Author with
    // MemoShapeIDRef adds two more, so a memo with all of them has 6.
    int cnt = 1;
    if (f.attr != 0) {
        extra = fmt::format("<hp:integerParam name=\"Prop\">{}</hp:integerParam>", f.attr);
        cnt = 2;
    }
    if (is_memo_field(f)) {
        // One index feeds both parameters: 3 gives the ID "memo3" and the Number 3.
        const uint32_t n = model::memo_index(f);
        fmt::format_to(std::back_inserter(extra),
                       "<hp:stringParam name=\"ID\">memo{}</hp:stringParam><hp:integerParam name=\"Number\">{}"
                       "</hp:integerParam>",
                       n, n);
        cnt += 2;
        // This is tested again because a field can be a memo by its type alone, with a command in
        // some other form or none. Such a field gets no Author and no MemoShapeIDRef.
        if (clean.size() > 4 && clean.starts_with("MEMO/")) {
            // The command is cut at its slashes, and the fifth piece may still hold further ones.
            // "MEMO/7/a/b/c/who/x" gives 7, a, b, c and "who/x": the first becomes MemoShapeIDRef,
            // and the last, cut at its next slash, the Author "who". With fewer than five pieces
            // both are left out, and the count stays as it was.
            const auto parts = split_limited(std::string_view(clean).substr(5), '/', 5);
            if (parts.size() == 5) {
                const std::string_view author = parts[4].substr(0, parts[4].find('/'));
                fmt::format_to(std::back_inserter(extra),
                               "<hp:stringParam name=\"Author\">{}</hp:stringParam><hp:stringParam "
                               "name=\"MemoShapeIDRef\">{}</hp:stringParam>",
                               escape_xml(author), escape_xml(parts[0]));
                cnt += 2;
            }
        }
    }
    // `extra` is finished XML whose values were escaped as they were added, so it goes in as it
    // is; escaping it here would turn its tags into text.
    return fmt::format("<hp:parameters cnt=\"{}\" name=\"\"><hp:stringParam name=\"Command\">{}</hp:stringParam>{}"
                       "</hp:parameters>",
                       cnt, escape_xml(clean), extra);
}

// A field with parameters is put together as text; any other goes through write_field_begin. A
// memo always takes the first way, since field_parameters returns a text for every one, so its
// paragraphs have a place inside hp:fieldBegin. The hp:ctrl pair stands around both ways and stays
// balanced when the second one fails.
void write_field(std::string& out, const model::Field& f, HwpxWriteContext& ctx) {
    out += "<hp:ctrl>";
    if (auto params = field_parameters(f)) {
        // The open tag comes without its ">", which is added on the next line before the
        // parameters.
        out += field_begin_open_tag(f);
        out += '>';
        out += *params;
        if (is_memo_field(f) && !f.memo_paragraphs.empty()) {
            out += sub_list_open(0, 0, 0, 0);
            write_paragraph_list_xml(out, f.memo_paragraphs, ctx);
            out += "</hp:subList>";
        }
        out += "</hp:fieldBegin>";
    } else if (auto r = append_scratch(out, [&](XmlWriter& w) { return write_field_begin(w, f); });
               !r) {
        report_object_loss(ctx, "field", "field serialization failed", r.error());
    }
    out += "</hp:ctrl>";
}

}  // namespace

// The element is left open: the caller writes the paragraphs and then "</hp:subList>". Callers
// without a text area of their own, such as notes, memos and hidden comments, pass 0 for both
// sizes. The two flags are uint8_t, which fmt prints as numbers and not as characters.
std::string sub_list_open(uint32_t text_width, uint32_t text_height, uint8_t has_text_ref, uint8_t has_num_ref,
                          std::string_view vert_align) {
    return fmt::format(
        "<hp:subList id=\"\" textDirection=\"HORIZONTAL\" lineWrap=\"BREAK\" vertAlign=\"{}\" linkListIDRef=\"0\" "
        "linkListNextIDRef=\"0\" textWidth=\"{}\" textHeight=\"{}\" hasTextRef=\"{}\" hasNumRef=\"{}\">",
        vert_align, text_width, text_height, has_text_ref, has_num_ref);
}

// The loss goes to two places: `what` only into the warning, `kind` only into the loss report, and
// the error's text into both. The place is read from the context, so current_section and
// current_paragraph must already point at the paragraph being written.
void report_object_loss(HwpxWriteContext& ctx, std::string_view kind, std::string_view what,
                        const SerializeError& error) {
    const std::string text = fmt_serialize_error(error);
    base::warn(fmt::format("[hwpx] {}: {}", what, text));
    ctx.losses.push_back(WriteLoss{std::string(kind), ctx.current_section, ctx.current_paragraph, text});
}

// `element` names both the start and the end tag, so one function serves footnotes and endnotes.
// The marks are written as decimal character codes: a closing bracket is "41". The suffix is
// written even when it is 0.
std::string write_note_ctrl_xml(std::string_view element, const model::Note& note, HwpxWriteContext& ctx) {
    // A note's own character before its number is written only where it has
    // one (the reader takes prefixChar as it takes suffixChar); without it a
    // note decorated on both sides would come back with its closing mark only.
    std::string prefix;
    if (note.prefix_char != 0) prefix = fmt::format(" prefixChar=\"{}\"", uint32_t(note.prefix_char));
    std::string out = fmt::format("<hp:ctrl><hp:{} number=\"{}\"{} suffixChar=\"{}\" instId=\"{}\">", element,
                                  note.number, prefix, uint32_t(note.suffix_char), note.instance_id);
    out += sub_list_open(0, 0, 0, 0);
    write_paragraph_list_xml(out, note.paragraphs, ctx);
    fmt::format_to(std::back_inserter(out), "</hp:subList></hp:{}></hp:ctrl>", element);
    return out;
}

// Headers and footers differ only in `element`. Unlike a note, the sub-list gets the size,
// reference flags and vertical alignment of its own text area.
std::string write_header_footer_ctrl_xml(std::string_view element, const model::HeaderFooter& hf,
                                         HwpxWriteContext& ctx) {
    static constexpr std::string_view kApply[] = {"BOTH", "EVEN", "ODD"};
    uint32_t id = 0;
    // The id is the first four bytes of the kept control data, lowest byte first: 2, 1, 0, 0 gives
    // 258. With fewer than four bytes it stays 0. Each byte is widened before its shift, so a high
    // last byte does not run into the sign bit of an int.
    if (hf.raw_ctrl_data.size() >= 4)
        id = uint32_t(hf.raw_ctrl_data[0]) | uint32_t(hf.raw_ctrl_data[1]) << 8 | uint32_t(hf.raw_ctrl_data[2]) << 16 |
             uint32_t(hf.raw_ctrl_data[3]) << 24;
    std::string out = fmt::format("<hp:ctrl><hp:{} id=\"{}\" applyPageType=\"{}\">", element, id,
                                  size_t(hf.apply) < 3 ? kApply[size_t(hf.apply)] : kApply[0]);
    out += sub_list_open(hf.text_width, hf.text_height, hf.text_ref, hf.num_ref,
                         drel::hwpx::words::word_at(drel::hwpx::words::kListVertAlign,
                                                    static_cast<uint8_t>(hf.vertical_align), "TOP"));
    write_paragraph_list_xml(out, hf.paragraphs, ctx);
    fmt::format_to(std::back_inserter(out), "</hp:subList></hp:{}></hp:ctrl>", element);
    return out;
}

// Controls made as plain text are appended directly; tables, pictures and forms go through
// append_scratch, and a failure becomes a loss instead of ending the write. There is no default
// case, so a kind added to the enum writes nothing until it gets a case here.
void write_control_xml(std::string& out, const model::Control& control, HwpxWriteContext& ctx) {
    switch (control.kind()) {
        // These two kinds write nothing here and are not recorded as losses either.
        case ControlKind::SectionDef:
        case ControlKind::Hyperlink: return;
        case ControlKind::Unknown:
            // A control this writer has no element for (an index mark, say)
            // is named in the loss report instead of vanishing silently.
            if (const uint32_t id = control.unknown()->ctrl_id; id != 0) {
                // The id is read as four characters, the top byte first, and a byte outside
                // printable ASCII shows as "?": 0x41424301 gives "ABC?". This holds whether char
                // is signed or not, since a byte from 0x80 up fails one of the two comparisons.
                std::string name;
                for (int shift = 24; shift >= 0; shift -= 8) {
                    const char c = char((id >> shift) & 0xFF);
                    name += (c >= 0x20 && c < 0x7F) ? c : '?';
                }
                ctx.losses.push_back(WriteLoss{"control", ctx.current_section, ctx.current_paragraph,
                                               fmt::format("control \"{}\" has no HWPX form", name)});
            }
            return;
        case ControlKind::ColumnDef: write_column(out, *control.column_def(), ctx); return;
        case ControlKind::Table:
            if (auto r = append_scratch(out,
                                        [&](XmlWriter& w) { return write_table_xml(w, *control.table(), ctx); });
                !r)
                report_object_loss(ctx, "table", "table serialization failed", r.error());
            return;
        // Drawing objects record their own losses, so there is no result to check.
        case ControlKind::Shape: write_drawing_object_xml(out, *control.shape(), ctx); return;
        case ControlKind::Picture:
            if (auto r = append_scratch(
                    out, [&](XmlWriter& w) { return write_picture_xml(w, *control.picture(), ctx); });
                !r)
                report_object_loss(ctx, "picture", "picture serialization failed", r.error());
            return;
        case ControlKind::Header: out += write_header_footer_ctrl_xml("header", *control.header_footer(), ctx); return;
        case ControlKind::Footer: out += write_header_footer_ctrl_xml("footer", *control.header_footer(), ctx); return;
        case ControlKind::Footnote: out += write_note_ctrl_xml("footNote", *control.note(), ctx); return;
        case ControlKind::Endnote: out += write_note_ctrl_xml("endNote", *control.note(), ctx); return;
        case ControlKind::AutoNumber: out += write_auto_num_ctrl_xml(*control.auto_number()); return;
        case ControlKind::NewNumber: {
            const auto& nn = *control.new_number();
            fmt::format_to(std::back_inserter(out), "<hp:ctrl><hp:newNum num=\"{}\" numType=\"{}\"/></hp:ctrl>",
                           nn.number, number_type_name(nn.number_type));
            return;
        }
        case ControlKind::PageNumberPos: write_page_num(out, *control.page_number_pos()); return;
        case ControlKind::Bookmark:
            // The name is free text inside an attribute, so it is escaped; a quote in it would
            // otherwise end the value early.
            out += "<hp:ctrl><hp:bookmark name=\"" + escape_xml(control.bookmark()->name) + "\"/></hp:ctrl>";
            return;
        case ControlKind::HiddenComment:
            out += "<hp:ctrl><hp:hiddenComment>";
            out += sub_list_open(0, 0, 0, 0);
            write_paragraph_list_xml(out, control.hidden_comment()->paragraphs, ctx);
            out += "</hp:subList></hp:hiddenComment></hp:ctrl>";
            return;
        case ControlKind::Dutmal: write_dutmal(out, *control.dutmal()); return;
        case ControlKind::CharOverlap: write_compose(out, *control.char_overlap()); return;
        case ControlKind::PageHide: {
            const auto& ph = *control.page_hide();
            // The casts make the flags print as 1 and 0, where fmt would write a bool as "true" or
            // "false".
            fmt::format_to(std::back_inserter(out),
                           "<hp:ctrl><hp:pageHiding hideHeader=\"{}\" hideFooter=\"{}\" hideMasterPage=\"{}\" "
                           "hideBorder=\"{}\" hideFill=\"{}\" hidePageNum=\"{}\"/></hp:ctrl>",
                           int(ph.hide_header), int(ph.hide_footer), int(ph.hide_master_page), int(ph.hide_border),
                           int(ph.hide_fill), int(ph.hide_page_number));
            return;
        }
        case ControlKind::Equation: write_equation(out, *control.equation(), ctx); return;
        case ControlKind::Field: write_field(out, *control.field(), ctx); return;
        case ControlKind::FormObject:
            if (auto r = append_scratch(
                    out, [&](XmlWriter& w) { return write_form_object_xml(w, *control.form_object()); });
                !r)
                report_object_loss(ctx, "form object", "form serialization failed", r.error());
            return;
    }
}

}  // namespace drel::serializer::hwpx

/*
 * Turns the document model's blocks into WordprocessingML: write_blocks walks a block list and
 * sends tables to write_table and paragraphs to write_paragraph, while table cells lead back into
 * write_blocks one level deeper. A paragraph is cut first into segments of equal properties, then
 * into pieces, and the pieces are written as runs, with inline objects going through
 * write_story_object. The writers share one DocxWriteContext, which holds the counters for
 * revisions, notes and bookmarks and several one-shot values that one function sets and a later
 * one consumes. The order of calls therefore matters, and writing the same content twice gives
 * different ids. Markup kept from a source is checked before it is copied; what cannot be written
 * is reported through left_out.
 */
#include "docx/write/story.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <utility>
#include <fmt/format.h>
#include <openssl/evp.h>
#include <unicode/ubidi.h>
#include <unicode/utf8.h>

#include "base/ascii.h"
#include "base/utf.h"
#include "docx/drawing/watermark.h"
#include "docx/drop_cap_frames.h"
#include "docx/math/omml.h"
#include "docx/read/story/enclosed_chars.h"
#include "docx/record_ops.h"
#include "docx/styles/effective.h"
#include "docx/styles/overlays.h"
#include "docx/styles/script_tags.h"
#include "docx/styles/style_names.h"
#include "docx/table_columns.h"
#include "docx/write/drawing_story.h"
#include "docx/write/fragment_check.h"
#include "docx/xml_write.h"
#include "platform/zip_writer.h"
#include "word/doc/math_ops.h"
#include "word/doc/model_ops.h"
#include "word/doc/paragraph.h"

namespace tressel::docx {

// Gives back a numbered copy of an equation array, or none when no row got a number; the caller
// then writes its own equation. The equation counter in ctx may have advanced in either case.
std::optional<doc::Math> number_equation_rows(DocxWriteContext& ctx, const doc::Math& math) {
    // Numbering applies just to an equation that consists of one equation array; one with further
    // nodes beside the array is left alone and does not touch the counter.
    if (math.nodes.size() != 1) return std::nullopt;
    const auto* array = std::get_if<doc::math::EqArr>(&math.nodes.front().v);
    if (!array) return std::nullopt;
    doc::math::EqArr rows = *array;
    bool appended = false;
    for (doc::MList& row : rows.rows) {
        if (!doc::math_runs_contain_hash(row)) continue;
        // Each row holding a "#" uses up a number, even if the test below then refuses to print
        // it. If row one has its "#" in the middle and row two ends in one, row two shows 2. The
        // counter stops at its maximum instead of wrapping to 0.
        if (ctx.equation_number != UINT32_MAX) ++ctx.equation_number;
        // The row asks for its number when its mark ends it: the first
        // plain run with a "#" is the row's last node and the "#" its last
        // character.
        size_t at = 0;
        for (; at < row.size(); ++at) {
            const auto* run = std::get_if<doc::MRun>(&row[at].v);
            if (run && !run->nor && !run->lit && run->text.find('#') != std::string::npos) break;
        }
        const auto& run = std::get<doc::MRun>(row[at].v);
        // The search finds the first "#", so it must also be the last character. "x=1#" has it at
        // 3 and length 4, and passes; "#a#" has it at 0 with length 3, and gets no number.
        if (at + 1 != row.size() || run.text.find('#') + 1 != run.text.size()) continue;
        doc::MRun number;
        number.text = std::to_string(ctx.equation_number);
        row.push_back(doc::MNode{std::move(number)});
        appended = true;
    }
    // Returning none here keeps the source markup of the equation in use, since that is dropped
    // only for a copy that gained a number.
    if (!appended) return std::nullopt;
    doc::Math numbered = math;
    numbered.nodes.front().v = std::move(rows);
    numbered.omml.clear();  // the kept markup has no number
    return numbered;
}

namespace {

// Closes what write_sdt leaves open. Each write_sdt call needs exactly one of these later, at the
// same nesting level, or the part is not well-formed.
constexpr std::string_view kControlClose = "</w:sdtContent></w:sdt>";
// The outermost block list has depth 0 and each table cell adds 1, so levels 0 to 24 are written
// and content at 25 is replaced by an empty paragraph. This bounds the recursion between
// write_blocks and write_table.
constexpr uint32_t kMaxBlockDepth = 24;

// Decodes one UTF-8 character at `i`; advances `i`. Invalid bytes read as
// U+FFFD one byte at a time.
char32_t next_char(std::string_view s, size_t& i) {
    // `i` must lie inside the text, as the macro reads the first byte without testing. Since at
    // least one byte is consumed, loops built on this function end.
    int32_t pos = static_cast<int32_t>(i);
    UChar32 c = 0;
    U8_NEXT(reinterpret_cast<const uint8_t*>(s.data()), pos, static_cast<int32_t>(s.size()), c);
    i = static_cast<size_t>(pos);
    return c < 0 ? U'\uFFFD' : static_cast<char32_t>(c);
}

// Four bytes hold any UTF-8 character. A surrogate or a value above U+10FFFF sets the error flag
// and adds nothing, so the output stays valid UTF-8.
void append_utf8(std::string& out, char32_t c) {
    char buf[4];
    int32_t n = 0;
    UBool err = false;
    U8_APPEND(reinterpret_cast<uint8_t*>(buf), n, 4, static_cast<UChar32>(c), err);
    if (!err) out.append(buf, static_cast<size_t>(n));
}

// Empty text writes no element at all. Space is preserved explicitly because XML consumers may
// otherwise drop blanks at the ends, and deleted runs need the delText form.
void write_text_element(std::string& out, bool deleted, std::string_view text) {
    if (text.empty()) return;
    out.append(deleted ? "<w:delText xml:space=\"preserve\">" : "<w:t xml:space=\"preserve\">");
    append_escaped_xml(out, text);
    out.append(deleted ? "</w:delText>" : "</w:t>");
}

// ---- Tracked changes -----------------------------------------------------------
// Every `ins`, `del` and `rev` index names an entry of the document's
// revision list; an index past the list is an unknown revision, written with
// the fallback author and no date.

const doc::Revision* revision_at(const DocxWriteContext& ctx, uint32_t index) {
    // Null stands for an unknown revision; callers test for it and treat the change as real,
    // without move name or kind.
    const auto& list = ctx.document->revisions;
    return index < list.size() ? &list[index] : nullptr;
}

// Has a side effect: each call takes a new w:id, so it should be called once per element written.
// Two elements for the same revision thus carry different ids.
AttrList revision_attribute_list(DocxWriteContext& ctx, uint32_t index) {
    ++ctx.revision_counter;
    const doc::Revision* r = revision_at(ctx, index);
    const auto& settings = ctx.document->settings;
    AttrList a;
    // The id has to stay the first entry: write_move_range_marks reads it from the front and
    // inserts the name right after it.
    a.emplace_back("w:id", std::to_string(ctx.revision_counter));
    // With personal information removed the author is the fixed word "Author", even when the
    // revision is unknown; the date is governed by its own setting.
    if (settings.remove_personal_information) a.emplace_back("w:author", "Author");
    else a.emplace_back("w:author", r && !r->author.empty() ? r->author : std::string("Unknown"));
    if (r && !settings.remove_date_and_time && !r->date.empty()) a.emplace_back("w:date", r->date);
    return a;
}

// The wrapper element of one side of a run's change: none for a formatting
// revision, a move element for a revision of a move.
std::optional<std::string_view> wrapper_name(const DocxWriteContext& ctx, uint32_t index, bool deletion) {
    // The result depends on the revision alone, not on ctx counters, so the opening and the
    // closing side can both ask and get the same name.
    const doc::Revision* r = revision_at(ctx, index);
    if (r && r->kind == doc::RevisionKind::Formatting) return std::nullopt;
    if (r && r->move_name) return deletion ? "w:moveFrom" : "w:moveTo";
    return deletion ? "w:del" : "w:ins";
}

// Deleted text: a deletion that is not a formatting revision and no move, or an unknown one.
bool run_is_deleted(const DocxWriteContext& ctx, const doc::CharProps& p) {
    // Moved-away text has `del` set but is not deleted text: it sits in a moveFrom element with
    // ordinary w:t content. An index that names no revision counts as a deletion, in step with
    // wrapper_name.
    if (!p.del) return false;
    const doc::Revision* r = revision_at(ctx, *p.del);
    return !r || (r->kind != doc::RevisionKind::Formatting && !r->move_name);
}

}  // namespace

// Insertion goes outside, deletion inside, which describes text inserted by one change and then
// deleted by another. Takes up to two revision ids. Pair it with close_revision_wrappers on the
// same properties.
void open_revision_wrappers(DocxWriteContext& ctx, std::string& out, const doc::CharProps& p) {
    if (p.ins)
        if (const auto name = wrapper_name(ctx, *p.ins, false)) write_start_tag_attrs(out, *name, revision_attribute_list(ctx, *p.ins));
    if (p.del)
        if (const auto name = wrapper_name(ctx, *p.del, true)) write_start_tag_attrs(out, *name, revision_attribute_list(ctx, *p.del));
}

void close_revision_wrappers(const DocxWriteContext& ctx, std::string& out, const doc::CharProps& p) {
    // The reverse of the opening order, deletion first, so that the tags nest. No ids are used up
    // here.
    for (const auto& [index, deletion] : {std::pair{p.del, true}, std::pair{p.ins, false}}) {
        if (!index) continue;
        if (const auto name = wrapper_name(ctx, *index, deletion)) {
            out.append("</");
            out.append(*name);
            out.push_back('>');
        }
    }
}

namespace {

// Move ranges around the next content: the open ranges it does not continue
// end, the ranges it starts begin. `wanted` lists (revision index, from).
void write_move_range_marks(DocxWriteContext& ctx, std::string& out, const std::vector<std::pair<uint32_t, bool>>& wanted) {
    // The open ranges live in ctx and span runs and paragraphs. With two moved runs of revision 5
    // followed by a plain run, the range starts before the first, nothing is written before the
    // second, and it ends before the third.
    auto& open = ctx.open_move_ranges;
    for (auto it = open.begin(); it != open.end();) {
        if (std::find(wanted.begin(), wanted.end(), std::pair{it->index, it->from}) != wanted.end()) {
            ++it;
            continue;
        }
        // The end mark repeats the w:id remembered from its start mark, as the id is what joins
        // the two.
        out.append(it->from ? "<w:moveFromRangeEnd" : "<w:moveToRangeEnd");
        append_attr(out, "w:id", it->id);
        out.append("/>");
        it = open.erase(it);
    }
    for (const auto& [index, from] : wanted) {
        const bool is_open = std::any_of(open.begin(), open.end(), [&, index = index, from = from](const auto& m) {
            return m.index == index && m.from == from;
        });
        if (is_open) continue;
        AttrList a = revision_attribute_list(ctx, index);
        const doc::Revision* r = revision_at(ctx, index);
        // Placed at index 1, after the id. A revision without a move name still gets the
        // attribute, empty.
        a.insert(a.begin() + 1, {"w:name", r && r->move_name ? *r->move_name : std::string()});
        write_start_tag_attrs(out, from ? "w:moveFromRangeStart" : "w:moveToRangeStart", a, true);
        // Kept from the attribute list itself, because asking for the id again would draw a new
        // one.
        open.push_back({a.front().second, index, from});
    }
}

// The move ranges a run's (or a mark's) changes belong to.
std::vector<std::pair<uint32_t, bool>> move_ranges_of(const DocxWriteContext& ctx, const doc::CharProps& p) {
    std::vector<std::pair<uint32_t, bool>> list;
    // A move shows up as a deletion at its source and an insertion at its target, so `del` gives
    // the "from" side and `ins` the "to" side. Revisions without a move name add nothing.
    for (const auto& [index, from] : {std::pair{p.del, true}, std::pair{p.ins, false}})
        if (index)
            if (const doc::Revision* r = revision_at(ctx, *index); r && r->move_name) list.emplace_back(*index, from);
    return list;
}

void write_run_property_change(DocxWriteContext& ctx, std::string& out, const doc::PropChange<doc::CharProps>& c,
                               PropIssues* issues) {
    // Records the formatting before the change. It belongs at the end of the enclosing w:rPr, so
    // callers write the current properties first.
    write_start_tag_attrs(out, "w:rPrChange", revision_attribute_list(ctx, c.rev));
    out.append("<w:rPr>");
    write_run_properties(out, c.old, issues);
    out.append("</w:rPr></w:rPrChange>");
}

}  // namespace

void write_run_property_block(DocxWriteContext& ctx, std::string& out, const doc::CharProps& p, PropIssues* issues) {
    // A format change forces the w:rPr element even if the current properties are all default,
    // since the change record has to sit in it. Without one, the helper leaves out an empty
    // element.
    if (p.fmt_change) {
        out.append("<w:rPr>");
        write_run_properties(out, p, issues);
        write_run_property_change(ctx, out, *p.fmt_change, issues);
        out.append("</w:rPr>");
    } else {
        write_run_properties_if_set(out, p, issues);
    }
}

namespace {

void write_instruction_text(std::string& out, bool deleted, std::string_view instr) {
    // Trimmed of white space and padded with one space on each side.
    const std::string_view trimmed = drel::base::trim_unicode_white_space(instr);
    // The deleted form must match the wrapper around the run, just as delText does for ordinary
    // text.
    out.append(deleted ? "<w:delInstrText xml:space=\"preserve\"> " : "<w:instrText xml:space=\"preserve\"> ");
    append_escaped_xml(out, trimmed);
    out.append(deleted ? " </w:delInstrText>" : " </w:instrText>");
}

void write_field_begin(DocxWriteContext& ctx, std::string& out, std::string_view instr, bool locked, bool dirty,
                       std::string_view inner, const doc::CharProps& p, PropIssues* issues,
                       std::string_view instruction_runs = {}) {
    // Writes the begin mark, the instruction and the separator, then stops: the caller adds the
    // result and the end mark and also opens and closes the revision wrappers. `inner` goes inside
    // the begin mark, so it must already be checked markup.
    const bool deleted = run_is_deleted(ctx, p);
    out.append("<w:r>");
    write_run_properties_if_set(out, p, issues);
    out.append("<w:fldChar w:fldCharType=\"begin\"");
    if (locked) out.append(" w:fldLock=\"1\"");
    if (dirty) out.append(" w:dirty=\"true\"");
    if (inner.empty()) {
        out.append("/>");
    } else {
        out.push_back('>');
        out.append(inner);
        out.append("</w:fldChar>");
    }
    out.append("</w:r>");
    // Kept instruction runs replace the generated one entirely; `instr` is then not written.
    if (!instruction_runs.empty()) {
        // The instruction's runs as read: the fields nested in it with them.
        out.append(instruction_runs);
    } else {
        out.append("<w:r>");
        write_run_properties_if_set(out, p, issues);
        write_instruction_text(out, deleted, instr);
        out.append("</w:r>");
    }
    out.append("<w:r>");
    write_run_properties_if_set(out, p, issues);
    out.append("<w:fldChar w:fldCharType=\"separate\"/></w:r>");
}

void write_field_end(DocxWriteContext& ctx, std::string& out, const doc::CharProps& p, PropIssues* issues) {
    // The end mark opens wrappers of its own because the field's start was closed separately and
    // other content may lie between the two.
    open_revision_wrappers(ctx, out, p);
    out.append("<w:r>");
    write_run_properties_if_set(out, p, issues);
    out.append("<w:fldChar w:fldCharType=\"end\"/></w:r>");
    close_revision_wrappers(ctx, out, p);
}

// Half away from zero.
float nearest(double v) { return static_cast<float>(std::round(v)); }

// An enclosed character as an EQ field in six runs: begin, the instruction
// up to the enclosure glyph, the comma, the text, the closing parenthesis,
// end. A square is drawn at 150 % and lowered by a fifth of the size around
// the text; the other enclosures keep the size and the text shrinks to 70 %,
// raised by a tenth.
void write_enclosed_char_field(DocxWriteContext& ctx, std::string& out, const EnclosedChar& enclosed, bool locked,
                               const doc::CharProps& props, PropIssues* issues) {
    // The run's own size wins; a missing or non-finite one is looked up through the styles, as the
    // enclosure has to be scaled from the size the reader sees.
    const float own = props.size && std::isfinite(*props.size) ? *props.size
                                                                : effective_run_props(ctx.document->styles, std::nullopt,
                                                                                      nullptr, props)
                                                                      .size;
    const double m = std::clamp(own, 1.0f, 1638.0f);
    doc::CharProps glyph = props;
    doc::CharProps text = props;
    // Sizes are rounded to half points. At 10.5 points a square gets round(31.5) / 2 = 16 and is
    // lowered by round(4.2) / 2 = 2. For another enclosure the text gets round(14.7) / 2 = 7.5 and
    // is raised by round(2.1) / 2 = 1. The text size never falls below 1 point.
    if (enclosed.kind == EnclosureKind::Square) {
        glyph.size = nearest(m * 3) / 2;
        glyph.position = -0.5f * nearest(m * 0.4);
    } else {
        text.size = std::max(nearest(m * 1.4) / 2, 1.0f);
        text.position = 0.5f * nearest(m * 0.2);
    }
    const std::string instr = format_eq_enclose_field(EnclosedChar{enclosed.text, false, enclosed.kind});
    // The head takes the opening parenthesis and three more bytes, the length of an enclosure
    // glyph in UTF-8. If the instruction reads eq \o(○,A) the head ends after the circle, the rest
    // is ",A)" and the middle is "A". Without a parenthesis all of it becomes the head.
    const size_t open = instr.find('(');
    const size_t head_end = std::min(instr.size(), open == std::string::npos ? instr.size() : open + 4);
    const std::string_view head = std::string_view(instr).substr(0, head_end);
    const std::string_view rest = std::string_view(instr).substr(head_end);
    const std::string_view middle = rest.size() < 2 ? std::string_view() : rest.substr(1, rest.size() - 2);
    const bool deleted = run_is_deleted(ctx, props);
    const std::string_view instr_element = deleted ? "w:delInstrText" : "w:instrText";
    // Each part of the instruction becomes a run of its own because the glyph and the text need
    // different sizes. `lead` carries the blank in front of the head.
    const auto instruction_run = [&](const doc::CharProps& p, std::string_view lead, std::string_view t) {
        out.append("<w:r>");
        write_run_properties_if_set(out, p, issues);
        fmt::format_to(std::back_inserter(out), "<{} xml:space=\"preserve\">", instr_element);
        append_escaped_xml(out, lead);
        append_escaped_xml(out, t);
        fmt::format_to(std::back_inserter(out), "</{}></w:r>", instr_element);
    };
    // One pair of wrappers surrounds all six runs, so the field is inserted or deleted as a whole.
    // No separator or result is written for it.
    open_revision_wrappers(ctx, out, props);
    out.append("<w:r>");
    write_run_properties_if_set(out, props, issues);
    out.append(locked ? "<w:fldChar w:fldCharType=\"begin\" w:fldLock=\"1\"/></w:r>"
                      : "<w:fldChar w:fldCharType=\"begin\"/></w:r>");
    instruction_run(glyph, " ", head);
    instruction_run(props, ",", {});
    instruction_run(text, middle, {});
    instruction_run(props, ")", {});
    out.append("<w:r>");
    write_run_properties_if_set(out, props, issues);
    out.append("<w:fldChar w:fldCharType=\"end\"/></w:r>");
    close_revision_wrappers(ctx, out, props);
}

bool comment_exists(const DocxWriteContext& ctx, uint32_t id) { return ctx.document->comments.contains(id); }

std::string bookmark_id_for(DocxWriteContext& ctx, const std::string& name) {
    // The id is the count of names seen before, and a known name keeps its id. Start "a", start
    // "b", end "a" therefore give 0, 1, 0, which ties an end to its start by name alone.
    const auto [it, added] = ctx.bookmark_ids.emplace(name, static_cast<uint32_t>(ctx.bookmark_ids.size()));
    return std::to_string(it->second);
}

// ---- Inline objects ----------------------------------------------------------------

void write_story_object(DocxWriteContext& ctx, std::string& out, const doc::InlineObject& object,
                        const doc::CharProps& props, RelationshipSet& rels, uint32_t depth, PropIssues* issues) {
    using namespace doc::obj;
    // Most branches that write a run follow the same order: open the wrappers, write the run,
    // close the wrappers. Range marks such as bookmarks and permissions stand outside runs and
    // ignore the run's properties.
    std::visit(
        [&](const auto& o) {
            using T = std::decay_t<decltype(o)>;
            if constexpr (std::is_same_v<T, PositionalTab>) {
                open_revision_wrappers(ctx, out, props);
                out.append("<w:r>");
                write_run_property_block(ctx, out, props, issues);
                out.append("<w:ptab");
                append_attr(out, "w:alignment", checked_enum_name(o.align, issues, "positional tab alignment"));
                append_attr(out, "w:relativeTo", checked_enum_name(o.relative_to, issues, "positional tab base"));
                append_attr(out, "w:leader", checked_enum_name(o.leader, issues, "positional tab leader"));
                out.append("/></w:r>");
                close_revision_wrappers(ctx, out, props);
            } else if constexpr (std::is_same_v<T, Image> || std::is_same_v<T, Graphic> || std::is_same_v<T, Shape> ||
                                 std::is_same_v<T, Group>) {
                write_drawing_object(ctx, out, object, props, rels, depth, issues);
            } else if constexpr (std::is_same_v<T, Field>) {
                // While write_blocks is writing the paragraph that holds the table of contents
                // field, the field is not written but parked in ctx; write_paragraph emits it at
                // the first entry. Clearing the flag limits this to one field.
                if (ctx.toc_field_pending && is_toc_field(o.instr)) {
                    ctx.toc_field_pending = false;
                    ctx.pending_toc_field = DocxWriteContext::TocField{o.instr, props, o.locked, o.dirty};
                    return;
                }
                // Tested before the ordinary field path, since such an instruction is drawn as
                // separately formatted runs and takes no separator or result.
                if (const auto enclosed = parse_enclosed_char_field(o.instr))
                    return write_enclosed_char_field(ctx, out, *enclosed, o.locked, props, issues);
                open_revision_wrappers(ctx, out, props);
                std::string_view form = o.form;
                if (!form.empty()) {
                    // Form field data is copied as markup, so it must be one well-formed w:ffData.
                    // If the check fails just this markup is dropped and reported; the field
                    // itself is still written.
                    if (auto why = check_kept_fragment(form, FragmentKind::Named, "w:ffData")) {
                        ctx.left_out("form field markup", *why);
                        form = {};
                    }
                }
                write_field_begin(ctx, out, o.instr, o.locked, o.dirty, form, props, issues);
                // The result stands between the separator and the end mark. An empty one writes no
                // run, and the end mark follows directly.
                if (!o.result.empty()) {
                    out.append("<w:r>");
                    write_run_properties_if_set(out, props, issues);
                    write_run_text(out, run_is_deleted(ctx, props), o.result);
                    out.append("</w:r>");
                }
                out.append("<w:r>");
                write_run_properties_if_set(out, props, issues);
                out.append("<w:fldChar w:fldCharType=\"end\"/></w:r>");
                close_revision_wrappers(ctx, out, props);
            } else if constexpr (std::is_same_v<T, FieldStart>) {
                // Leaves the field open: its result follows as ordinary runs and objects until a
                // FieldEnd. The wrappers are closed at once, because those runs bring their own.
                open_revision_wrappers(ctx, out, props);
                write_field_begin(ctx, out, o.instr, o.locked, o.dirty, {}, props, issues, o.instruction_markup);
                close_revision_wrappers(ctx, out, props);
            } else if constexpr (std::is_same_v<T, FieldEnd>) {
                write_field_end(ctx, out, props, issues);
            } else if constexpr (std::is_same_v<T, ControlStart> || std::is_same_v<T, ControlEnd>) {
                // Written by the paragraph or block writer, or without partner.
            } else if constexpr (std::is_same_v<T, NoteRef>) {
                const std::string_view ref_name = o.kind == doc::NoteKind::Footnote ? "w:footnoteReference" : "w:endnoteReference";
                doc::CharProps copy = props;
                // True when the reference points at the very note being written: it is then that
                // note's own mark and not a new reference, and must not be numbered again.
                const bool own = ctx.current_note && ctx.current_note->first == o.kind && ctx.current_note->second == o.id;
                // A reference or a note's own mark without style or vertical
                // alignment is raised.
                if (!copy.style && !copy.vert_align) copy.vert_align = doc::RunVertAlign::Superscript;
                if (own) {
                    // The mark is given out once per note. Later references to the note from
                    // inside itself find nothing pending and write nothing.
                    if (!ctx.pending_note_mark) return;
                    const std::string_view mark = *ctx.pending_note_mark;
                    ctx.pending_note_mark.reset();
                    open_revision_wrappers(ctx, out, copy);
                    out.append("<w:r>");
                    write_run_property_block(ctx, out, copy, issues);
                    // A custom mark is plain text and takes the place of the automatic mark
                    // element.
                    if (!o.custom.empty()) {
                        write_text_element(out, false, o.custom);
                    } else {
                        out.push_back('<');
                        out.append(mark);
                        out.append("/>");
                    }
                    out.append("</w:r>");
                    close_revision_wrappers(ctx, out, copy);
                    return;
                }
                // The first reference to a note registers it and fixes its number, so the order in
                // which references are written decides the numbering.
                const uint32_t number = note_number_for(ctx, o.kind, o.id);
                open_revision_wrappers(ctx, out, copy);
                out.append("<w:r>");
                write_run_property_block(ctx, out, copy, issues);
                out.push_back('<');
                out.append(ref_name);
                // Tells the reader to show the text that follows in the same run in place of the
                // automatic number.
                if (!o.custom.empty()) out.append(" w:customMarkFollows=\"1\"");
                append_attr_int(out, "w:id", number);
                out.append("/>");
                if (!o.custom.empty()) write_text_element(out, false, o.custom);
                out.append("</w:r>");
                close_revision_wrappers(ctx, out, copy);
            } else if constexpr (std::is_same_v<T, BookmarkStart>) {
                out.append("<w:bookmarkStart");
                append_attr(out, "w:id", bookmark_id_for(ctx, o.name));
                append_attr(out, "w:name", o.name);
                out.append("/>");
            } else if constexpr (std::is_same_v<T, BookmarkEnd>) {
                out.append("<w:bookmarkEnd");
                append_attr(out, "w:id", bookmark_id_for(ctx, o.name));
                out.append("/>");
            } else if constexpr (std::is_same_v<T, CommentStart>) {
                // A marker for a comment the document does not hold would leave a dangling id, so
                // it is dropped and reported; the end marker makes the same test, so both go
                // together.
                if (!comment_exists(ctx, o.id)) return ctx.left_out("comment marker", "it names no comment");
                out.append("<w:commentRangeStart");
                append_attr_int(out, "w:id", o.id);
                out.append("/>");
            } else if constexpr (std::is_same_v<T, CommentEnd>) {
                // The end marker also writes the run with the comment reference, directly after
                // the range. This is why an end is more than a bare mark and cannot stand wherever
                // a start can.
                if (!comment_exists(ctx, o.id)) return ctx.left_out("comment marker", "it names no comment");
                out.append("<w:commentRangeEnd");
                append_attr_int(out, "w:id", o.id);
                out.append("/><w:r><w:rPr>");
                write_val_element(out, "w:rStyle", ctx.comment_reference_style);
                out.append("</w:rPr><w:commentReference");
                append_attr_int(out, "w:id", o.id);
                out.append("/></w:r>");
            } else if constexpr (std::is_same_v<T, PermStart>) {
                out.append("<w:permStart");
                append_attr_int(out, "w:id", o.id);
                if (!o.group.empty()) append_attr(out, "w:edGrp", o.group);
                if (!o.editor.empty()) append_attr(out, "w:ed", o.editor);
                out.append("/>");
            } else if constexpr (std::is_same_v<T, PermEnd>) {
                out.append("<w:permEnd");
                append_attr_int(out, "w:id", o.id);
                out.append("/>");
            } else if constexpr (std::is_same_v<T, Equation>) {
                std::optional<doc::Rgb> color;
                // Just a plain RGB colour is passed on; any other kind of colour leaves it unset.
                if (props.color)
                    if (const auto* rgb = std::get_if<doc::Rgb>(&*props.color)) color = *rgb;
                // Inline equations are not numbered and do not advance the counter. The numbered
                // copy lives in this branch while it is written.
                const std::optional<doc::Math> numbered = o.display ? number_equation_rows(ctx, o.math) : std::nullopt;
                write_equation(out, o.linear, o.display, numbered ? *numbered : o.math, color);
            } else if constexpr (std::is_same_v<T, Ruby>) {
                const bool deleted = run_is_deleted(ctx, props);
                // Ruby sizes are given in half points, so 5.25 points become 10.5 and round to 11.
                auto nearest_half = [](float v) { return static_cast<long long>(std::round(v * 2.0f)); };
                const float s = std::isfinite(o.size) ? std::clamp(o.size, 1.0f, 1584.0f) : 5.0f;
                const float r = std::isfinite(o.raise) ? std::clamp(o.raise, 0.0f, 1584.0f) : 0.0f;
                // The base size falls back to the run's size and then to 10.5. The second finite
                // test is needed because the size taken from the run may itself be no number.
                float b = std::isfinite(o.base_size) && o.base_size > 0 ? o.base_size : props.size.value_or(10.5f);
                b = std::isfinite(b) ? std::clamp(b, 1.0f, 1584.0f) : 10.5f;
                open_revision_wrappers(ctx, out, props);
                out.append("<w:r>");
                write_run_properties_if_set(out, props, issues);
                out.append("<w:ruby><w:rubyPr>");
                write_val_element(out, "w:rubyAlign", checked_enum_name(o.align, issues, "ruby alignment"));
                write_val_element_int(out, "w:hps", nearest_half(s));
                write_val_element_int(out, "w:hpsRaise", nearest_half(r));
                write_val_element_int(out, "w:hpsBaseText", nearest_half(b));
                write_val_element(out, "w:lid", o.lang.empty() ? std::string_view("ja-JP") : std::string_view(o.lang));
                out.append("</w:rubyPr><w:rt><w:r>");
                // The guide text starts from the run's properties, lays its own formatting over
                // them, and gets the clamped size last, so that the size in the properties and in
                // w:hps agree.
                doc::CharProps guide = props;
                overlay_char_props(guide, char_props_formatting_only(o.props));
                guide.size = s;
                write_run_properties_if_set(out, guide, issues);
                // The texts are read as runs: their tabs and breaks go back as elements.
                if (!o.ruby.empty()) write_run_text(out, deleted, o.ruby);
                out.append("</w:r></w:rt><w:rubyBase><w:r>");
                write_run_properties_if_set(out, props, issues);
                if (!o.base.empty()) write_run_text(out, deleted, o.base);
                out.append("</w:r></w:rubyBase></w:ruby></w:r>");
                close_revision_wrappers(ctx, out, props);
            } else if constexpr (std::is_same_v<T, Opaque>) {
                // DOCX markup is copied as it stands if it passes the check, and then neither
                // wrappers nor run properties are added. If it fails, or the object comes from
                // another format and cannot be converted, the reason is reported and the plain
                // text below takes its place.
                if (o.format == "docx" && !o.xml.empty()) {
                    const auto why = check_kept_fragment(o.xml, FragmentKind::RunLevel);
                    if (!why) {
                        out.append(o.xml);
                        return;
                    }
                    ctx.left_out("kept markup", *why + "; its text is written instead");
                } else if (write_kept_drawing_markup(ctx, out, o, props, rels, issues)) {
                    return;
                } else if (!o.xml.empty()) {
                    ctx.left_out("kept markup", "markup of format \"" + o.format + "\" cannot be written to DOCX");
                }
                // Without a text there is nothing to fall back on, and the object leaves no trace
                // in the paragraph.
                if (o.text.empty()) return;
                open_revision_wrappers(ctx, out, props);
                out.append("<w:r>");
                write_run_property_block(ctx, out, props, issues);
                out.append("<w:t xml:space=\"preserve\">");
                append_escaped_xml(out, o.text);
                out.append("</w:t></w:r>");
                close_revision_wrappers(ctx, out, props);
            }
        },
        object.v);
}

// ---- Paragraphs ----------------------------------------------------------------------

struct Segment {
    // Byte offsets into the paragraph text, the end not included. `props` does not own: it points
    // into the paragraph's runs, at a static default or into the caller's `owned` list, which must
    // outlive the segments.
    uint64_t start = 0, end = 0;
    const doc::CharProps* props = nullptr;
};

// A cheap test by code range that spares most paragraphs the full bidi analysis. ASCII bytes are
// skipped without decoding.
bool has_rtl_chars(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b < 0x80) {
            ++i;
            continue;
        }
        const char32_t c = next_char(text, i);
        if ((c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF) ||
            (c >= 0x10800 && c <= 0x10FFF) || (c >= 0x1E800 && c <= 0x1EFFF))
            return true;
    }
    return false;
}

// Looks at the part before the first "-" or "_", lower-cased: "ar-SA" and "AR" match, "en-US" does
// not. A tag without a separator is compared whole.
bool is_rtl_primary(std::string_view lang) {
    const auto cut = lang.find_first_of("-_");
    const std::string primary = ascii_lower_text(lang.substr(0, cut));
    static constexpr std::array<std::string_view, 13> kRtl = {"he", "iw", "yi", "ar", "fa", "ur", "ps",
                                                               "sd", "ug", "dv", "ku", "ckb", "syr"};
    return std::find(kRtl.begin(), kRtl.end(), primary) != kRtl.end();
}

// Splits the runs into segments; right-to-left pieces of runs without `rtl`
// get adjusted copies kept in `owned`.
std::vector<Segment> bidi_run_segments(const DocxWriteContext& ctx, const doc::Paragraph& p,
                                       std::vector<std::unique_ptr<doc::CharProps>>& owned) {
    // Covers the text from start to end without gaps or overlaps, which write_paragraph relies on.
    // If the bidi analysis is not needed or fails, the plain run segments are the result.
    std::vector<Segment> segs;
    segs.reserve(p.runs.size());
    uint64_t pos = 0;
    const uint64_t len = p.text.size();
    for (const auto& r : p.runs) {
        // Run lengths are cut to the text. For 5 bytes of text and runs of 3 and 4 the segments
        // are 0 to 3 and 3 to 5; runs left with no bytes give no segment.
        const uint64_t end = std::min(len, pos + r.len);
        if (end > pos) segs.push_back({pos, end, &r.props.get()});
        pos = end;
    }
    // Text the runs leave uncovered is still written, unformatted.
    static const doc::CharProps kPlain{};
    if (pos < len) segs.push_back({pos, len, &kPlain});
    // The size limit keeps the lengths within the 32-bit integers that ICU takes; longer texts are
    // written without right-to-left adjustment.
    if (!has_rtl_chars(p.text) || p.text.size() > INT32_MAX / 2) return segs;
    const auto& sheet = ctx.document->styles;
    const auto eff = effective_paragraph_props(sheet, p.props, nullptr);
    // UTF-16 copy with a map from UTF-16 index to byte offset.
    std::vector<UChar> u16;
    std::vector<uint64_t> byte_of;
    u16.reserve(p.text.size());
    for (size_t i = 0; i < p.text.size();) {
        const size_t at = i;
        const char32_t c = next_char(p.text, i);
        if (c > 0xFFFF) {
            // Both halves of a surrogate pair point back to the same byte offset, so the map has
            // one entry for each UTF-16 unit and the indexes stay in step.
            u16.push_back(static_cast<UChar>(U16_LEAD(c)));
            u16.push_back(static_cast<UChar>(U16_TRAIL(c)));
            byte_of.push_back(at);
            byte_of.push_back(at);
        } else {
            u16.push_back(static_cast<UChar>(c));
            byte_of.push_back(at);
        }
    }
    UErrorCode status = U_ZERO_ERROR;
    UBiDi* bidi = ubidi_openSized(static_cast<int32_t>(u16.size()), 0, &status);
    if (U_FAILURE(status) || !bidi) return segs;
    // The paragraph's effective direction gives the base level, 1 for right-to-left and 0
    // otherwise; it decides where neutral characters such as blanks and punctuation go.
    ubidi_setPara(bidi, u16.data(), static_cast<int32_t>(u16.size()), eff.bidi ? 1 : 0, nullptr, &status);
    if (U_FAILURE(status)) {
        ubidi_close(bidi);
        return segs;
    }
    // Level of each byte offset that starts a character.
    std::unordered_map<uint64_t, UBiDiLevel> level_at;
    // Emplace keeps the first entry for an offset, so a surrogate pair counts once. The levels are
    // copied out before the ICU object is closed.
    for (size_t k = 0; k < u16.size(); ++k) level_at.emplace(byte_of[k], ubidi_getLevelAt(bidi, static_cast<int32_t>(k)));
    ubidi_close(bidi);
    const bool style_bidi_lang = style_sets_bidi_language(sheet, p.props.style);

    std::vector<Segment> out;
    for (const auto& s : segs) {
        // A segment that starts or ends inside a character cannot be looked up by character start,
        // and one that already carries `rtl` needs no help. Both pass through unchanged.
        const bool boundary_ok = doc::is_char_boundary(p.text, s.start) && doc::is_char_boundary(p.text, s.end);
        if (!boundary_ok || s.props->rtl) {
            out.push_back(s);
            continue;
        }
        uint64_t piece_start = s.start;
        // Ends the current piece at `piece_end` and starts the next there. Left-to-right pieces
        // reuse the run's properties; right-to-left ones get a changed copy, so the model is never
        // modified.
        auto flush = [&](uint64_t piece_end, bool odd) {
            if (piece_end <= piece_start) return;
            if (!odd) {
                out.push_back({piece_start, piece_end, s.props});
            } else {
                auto copy = std::make_unique<doc::CharProps>(*s.props);
                // Sets the direction and, if neither the run nor a style gives a bidi language,
                // picks one: the run's main language when that is right-to-left, else a guess from
                // the piece, else a guess from the whole paragraph. If none fits, the language
                // stays unset.
                auto adjust = [&](doc::CharProps& c) {
                    if (!c.rtl) c.rtl = true;
                    bool known = c.lang_bidi.has_value() || style_bidi_lang;
                    if (!known && c.style)
                        for (const auto* st : style_chain(sheet, *c.style))
                            if (st->run->lang_bidi) known = true;
                    if (known || c.lang_bidi) return;
                    if (c.lang && is_rtl_primary(*c.lang)) {
                        c.lang_bidi = *c.lang;
                        return;
                    }
                    auto l = rtl_language_for_text(std::string_view(p.text).substr(piece_start, piece_end - piece_start));
                    if (!l) l = rtl_language_for_text(p.text);
                    if (l) c.lang_bidi = std::string(*l);
                };
                adjust(*copy);
                // The old formatting in a change record gets the same treatment, so the direction
                // added here does not look like part of the tracked change.
                if (copy->fmt_change) adjust(copy->fmt_change->old);
                // The raw pointer stays valid when the owner moves into `owned` on the next line,
                // because moving a unique_ptr does not move the object.
                out.push_back({piece_start, piece_end, copy.get()});
                owned.push_back(std::move(copy));
            }
            piece_start = piece_end;
        };
        bool odd = false;
        bool first = true;
        for (uint64_t i = s.start; i < s.end;) {
            const auto it = level_at.find(i);
            // Odd levels run right to left. Characters with levels 0 0 1 1 0 give three pieces,
            // split where the parity changes; going from level 1 to 3 does not split.
            const bool o = it != level_at.end() && (it->second & 1);
            if (first) {
                odd = o;
                first = false;
            } else if (o != odd) {
                flush(i, odd);
                odd = o;
            }
            size_t j = i;
            next_char(p.text, j);
            i = j;
        }
        flush(s.end, odd);
    }
    return out;
}

// Run boundaries recorded at reading are used again just when they still fit the text. Any doubt
// gives an empty list, which costs no content, only the original splits between runs.
std::vector<uint64_t> valid_source_boundaries(const doc::Paragraph& p) {
    if (!p.source_run_boundaries) return {};
    const auto& s = *p.source_run_boundaries;
    if (p.text.size() > 131072 || s.offsets.size() > 4096) return {};
    uint64_t prev = 0;
    for (const auto o : s.offsets) {
        // Offsets must rise strictly, lie inside the text and fall between characters. One bad
        // offset discards all of them.
        if (o <= prev || o >= p.text.size() || !doc::is_char_boundary(p.text, o)) return {};
        prev = o;
    }
    std::array<unsigned char, 32> digest{};
    unsigned int n = 0;
    if (EVP_Digest(p.text.data(), p.text.size(), digest.data(), &n, EVP_sha256(), nullptr) != 1 || n != 32) return {};
    // The stored digest is that of the text the offsets were taken from. After an edit the digests
    // differ and the boundaries, now meaningless, are ignored.
    if (std::memcmp(digest.data(), s.text_sha256.data(), 32) != 0) return {};
    return s.offsets;
}

// All kinds except Text, RunBreak and Object become an element inside the run; a RunBreak writes
// nothing and an Object ends the run.
enum class PieceKind : uint8_t { Text, RunBreak, Tab, LineBreak, PageBreak, ColumnBreak, NoBreakHyphen, SoftHyphen, Sym, Object };

// `seg` is an index into the segments and gives the piece its properties. `cp` is filled in for
// single-character pieces and `object` is meaningful just for the Object kind.
struct Piece {
    PieceKind kind = PieceKind::Text;
    size_t seg = 0;
    uint64_t start = 0, end = 0;  // text bytes; the object's offset
    char32_t cp = 0;
    size_t object = 0;
};

// The pointer test spares a full comparison for pieces of the same segment; equal properties in
// different segments still join into one run.
bool props_equal(const doc::CharProps* a, const doc::CharProps* b) { return a == b || *a == *b; }

// True for an empty string too, so an empty font name counts as no font.
bool is_blank(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); });
}

void write_paragraph(DocxWriteContext& ctx, std::string& out, const doc::Paragraph& p, RelationshipSet& rels,
                     bool section_allowed, uint32_t depth, bool drop_cap_letter) {
    // Works in three stages: the paragraph properties, then one-shot items left in ctx by the
    // callers (note mark, watermark, contents field), then the text cut into pieces and written as
    // runs. Issues found on the way are collected and reported once at the end.
    PropIssues issues;
    // Ids are looked up by the paragraph's address, so a temporary copy, such as the two halves of
    // a drop-cap split, gets none.
    const auto id_it = ctx.paragraph_ids.find(&p);
    if (id_it != ctx.paragraph_ids.end()) {
        out.append("<w:p w14:paraId=\"");
        out.append(id_it->second);
        out.append("\" w14:textId=\"77777777\">");
    } else {
        out.append("<w:p>");
    }
    // Properties.
    const doc::ParaProps* props = &p.props;
    // Declared out here because `props` may point to it for the rest of the function; inside the
    // branch it would be gone too early.
    doc::ParaProps without_drop;
    // Outside the head of a drop-cap split the drop-cap members write nothing.
    if (!drop_cap_letter && (p.props.drop_cap || p.props.drop_cap_font || p.props.drop_cap_margin ||
                             p.props.drop_cap_distance)) {
        without_drop = p.props;
        without_drop.drop_cap.reset();
        without_drop.drop_cap_font.reset();
        without_drop.drop_cap_margin.reset();
        without_drop.drop_cap_distance.reset();
        props = &without_drop;
    }
    // A mark's insertion or deletion of an unknown revision is written with
    // the fallback author rather than dropped.
    const bool mark_wrapped = (p.mark.ins && wrapper_name(ctx, *p.mark.ins, false)) ||
                              (p.mark.del && wrapper_name(ctx, *p.mark.del, true));
    // The paragraph mark has run properties of its own. They are needed for formatting, a format
    // change, or a tracked insertion or deletion of the mark.
    const bool mark_needs_rpr =
        !doc::char_props_is_default(char_props_formatting_only(p.mark)) || p.mark.fmt_change || mark_wrapped;
    const bool section_break = section_allowed && p.section;
    static const doc::ParaProps kDefaultPara{};
    // Without any of these reasons the w:pPr element is left out altogether.
    if (!(*props == kDefaultPara) || mark_needs_rpr || section_break) {
        out.append("<w:pPr>");
        std::optional<AttrList> num_change;
        if (props->num_change) {
            // The attributes are built ahead of the properties because the numbering change is
            // written from within them; its id therefore precedes those of the mark.
            num_change = revision_attribute_list(ctx, props->num_change->rev);
            num_change->emplace_back("w:original", props->num_change->original);
        }
        write_paragraph_properties(out, *props, drop_cap_letter, num_change ? &*num_change : nullptr, &issues);
        if (mark_needs_rpr) {
            out.append("<w:rPr>");
            // The change marks of the paragraph mark are empty elements and the schema wants them
            // before the formatting, with the format change last. They use the same names as the
            // run wrappers, moves included.
            for (const auto& [index, deletion] : {std::pair{p.mark.ins, false}, std::pair{p.mark.del, true}})
                if (index)
                    if (const auto name = wrapper_name(ctx, *index, deletion))
                        write_start_tag_attrs(out, *name, revision_attribute_list(ctx, *index), true);
            write_run_properties(out, p.mark, &issues);
            if (p.mark.fmt_change) write_run_property_change(ctx, out, *p.mark.fmt_change, &issues);
            out.append("</w:rPr>");
        }
        // The schema puts the section after the mark's properties and before the paragraph's
        // change record, which must come last.
        if (section_break) write_sect_pr(ctx, out, *p.section, rels);
        if (props->fmt_change) {
            write_start_tag_attrs(out, "w:pPrChange", revision_attribute_list(ctx, props->fmt_change->rev));
            out.append("<w:pPr>");
            write_paragraph_properties(out, props->fmt_change->old, false, nullptr, &issues);
            out.append("</w:pPr></w:pPrChange>");
        }
        out.append("</w:pPr>");
    }
    // Preamble: a note's reference mark when the note's text does not hold it.
    bool own_mark_inside = false;
    // Looks for a reference to the note being written. If this paragraph holds one, the mark is
    // left for write_story_object to put at that place; otherwise it goes in front of the text
    // here.
    if (ctx.current_note)
        for (const auto& o : p.objects)
            if (const auto* n = std::get_if<doc::obj::NoteRef>(&o.v);
                n && n->kind == ctx.current_note->first && n->id == ctx.current_note->second)
                own_mark_inside = true;
    if (!own_mark_inside && ctx.pending_note_mark) {
        out.append("<w:r><w:rPr><w:vertAlign w:val=\"superscript\"/></w:rPr><");
        out.append(*ctx.pending_note_mark);
        out.append("/></w:r>");
        // Cleared after use so that the note's later paragraphs do not repeat the mark.
        ctx.pending_note_mark.reset();
    }
    // The first top-level paragraph of a header part carries the watermark.
    if (depth == 0 && ctx.pending_watermark_markup) {
        // Consumed by the first paragraph at depth 0; paragraphs in table cells have a greater
        // depth and leave it pending.
        out.append(*ctx.pending_watermark_markup);
        ctx.pending_watermark_markup.reset();
    }
    // The flag is read and reset in one step, so it holds for this paragraph and not for the next.
    // The same goes for the three values taken below.
    const bool toc_first = std::exchange(ctx.toc_first_entry, false);
    if (toc_first && ctx.pending_toc_field) {
        // The field was parked while its own paragraph was written. Its begin, instruction and
        // separator go here, and the end mark goes into the last entry, so the entries between
        // become the field's result.
        const auto field = std::move(*ctx.pending_toc_field);
        ctx.pending_toc_field.reset();
        open_revision_wrappers(ctx, out, field.props);
        write_field_begin(ctx, out, field.instr, field.locked, field.dirty, {}, field.props, &issues);
        close_revision_wrappers(ctx, out, field.props);
    }
    const bool toc_last = std::exchange(ctx.toc_last_entry, false);
    const uint64_t written_before = std::exchange(ctx.leading_markers_written, 0);
    std::vector<uint64_t> inline_offsets;
    // Taken out of ctx before any content is written, leaving an empty list there; the offsets
    // belong to this paragraph alone.
    inline_offsets.swap(ctx.inline_control_offsets);

    const auto boundaries = valid_source_boundaries(p);
    std::vector<std::unique_ptr<doc::CharProps>> owned;
    const auto segs = bidi_run_segments(ctx, p, owned);

    // Pieces.
    std::vector<Piece> pieces;
    // Objects are matched to U+FFFC characters by order: the first placeholder takes the first
    // object, and so on. The counter must therefore run across segments.
    size_t next_object = 0;
    size_t bi = 0;
    for (size_t si = 0; si < segs.size(); ++si) {
        const auto& s = segs[si];
        // With a symbol font set, characters are written as w:sym elements that name the font; a
        // blank font name does not count.
        const bool sym = s.props->sym_font && !is_blank(*s.props->sym_font);
        uint64_t pending = s.start;
        // Turns the ordinary text gathered since `pending` into a piece; nothing is added when
        // there is none.
        auto flush_to = [&](uint64_t end) {
            if (end > pending) pieces.push_back({PieceKind::Text, si, pending, end});
        };
        for (uint64_t i = s.start; i < s.end;) {
            while (bi < boundaries.size() && boundaries[bi] < i) ++bi;
            // A recorded boundary forces a new run even between equal properties. The text before
            // it must be flushed first, or the break would land in front of it.
            if (bi < boundaries.size() && boundaries[bi] == i && i != 0) {
                flush_to(i);
                pieces.push_back({PieceKind::RunBreak, si, i, i});
                pending = i;
                ++bi;
            }
            size_t j = i;
            const char32_t c = next_char(p.text, j);
            std::optional<PieceKind> kind;
            // These characters have elements of their own and must not appear inside w:t. Each
            // becomes one piece, and the text before it is flushed so that the order is kept.
            switch (c) {
                case U'\t': kind = PieceKind::Tab; break;
                case U'\n': kind = PieceKind::LineBreak; break;
                case U'\f': kind = PieceKind::PageBreak; break;
                case U'\x0E': kind = PieceKind::ColumnBreak; break;
                case U'\u2011': kind = PieceKind::NoBreakHyphen; break;
                case U'\u00AD': kind = PieceKind::SoftHyphen; break;
                case U'\uFFFC': kind = PieceKind::Object; break;
                default:
                    // The upper limit is there because w:char holds four hexadecimal digits;
                    // control characters and characters beyond U+FFFF stay text.
                    if (sym && c >= 0x20 && c <= 0xFFFF) kind = PieceKind::Sym;
            }
            if (kind) {
                flush_to(i);
                Piece pc{*kind, si, i, j, c};
                if (*kind == PieceKind::Object) {
                    if (next_object < p.objects.size()) {
                        pc.object = next_object++;
                    } else {
                        pc.kind = PieceKind::Text;  // a placeholder without object: an empty text
                        pc.end = pc.start;
                    }
                }
                pieces.push_back(pc);
                pending = j;
            }
            i = j;
        }
        flush_to(s.end);
    }

    // Emission.
    std::optional<std::pair<std::string, std::optional<std::string>>> open_link;
    // Does nothing when no link is open, so it can be called at each point where a link must not
    // run on.
    auto close_link = [&] {
        if (open_link) out.append("</w:hyperlink>");
        open_link.reset();
    };
    for (size_t k = 0; k < pieces.size();) {
        const Piece& pc = pieces[k];
        const doc::CharProps& sp = *segs[pc.seg].props;
        if (pc.kind == PieceKind::Object) {
            const auto& obj = p.objects[pc.object];
            const bool is_start = std::holds_alternative<doc::obj::ControlStart>(obj.v);
            const bool is_end = std::holds_alternative<doc::obj::ControlEnd>(obj.v);
            // The list must be sorted for the binary search; place_content_controls sorts it and
            // the drop-cap shift keeps the order. Markers not in the list are handled at block
            // level or lack a partner, and fall through to write_story_object, which ignores them.
            if ((is_start || is_end) && std::binary_search(inline_offsets.begin(), inline_offsets.end(), pc.start)) {
                // The link is closed first so that the control's tags and the hyperlink element
                // cannot overlap; content after the marker opens the link again if it still has
                // one.
                close_link();
                if (is_start) write_sdt(out, std::get<doc::obj::ControlStart>(obj.v).control, &ctx);
                else out.append(kControlClose);
                ++k;
                continue;
            }
        }
        // Hyperlink state.
        std::optional<std::pair<std::string, std::optional<std::string>>> link;
        if (sp.link && !sp.link->empty()) {
            std::optional<std::string> frame;
            // The frame counts just when it was recorded for this same target; after the link has
            // been changed it no longer matches and is ignored. Frame names above 4096 bytes are
            // dropped.
            if (sp.link_target_frame && sp.link_target_frame->target == *sp.link &&
                sp.link_target_frame->frame.size() <= 4096)
                frame = sp.link_target_frame->frame;
            link.emplace(*sp.link, std::move(frame));
        }
        // Neighbouring pieces with the same target and frame share one hyperlink element. Any
        // difference, including going from a link to none, closes the old one first.
        if (open_link != link) {
            close_link();
            if (link) {
                out.append("<w:hyperlink");
                // A target such as "#intro" is a place in this document and becomes the anchor
                // "intro"; other targets need an external relationship.
                if (link->first.starts_with("#")) append_attr(out, "w:anchor", std::string_view(link->first).substr(1));
                else append_attr(out, "r:id", rels.add(rel_type::kHyperlink, link->first, true));
                out.append(" w:history=\"1\"");
                if (link->second) append_attr(out, "w:tgtFrame", *link->second);
                out.append(">");
                open_link = std::move(link);
            }
        }
        // The break has done its work by ending the run before it, as the grouping below stops at
        // it.
        if (pc.kind == PieceKind::RunBreak) {
            ++k;
            continue;
        }
        if (pc.kind == PieceKind::Object) {
            // Marks already written ahead of the content controls are skipped. After two of them
            // `written_before` is 6, so the objects at 0 and 3 are passed over and the one at 6 is
            // written.
            if (pc.start >= written_before) write_story_object(ctx, out, p.objects[pc.object], sp, rels, depth, &issues);
            ++k;
            continue;
        }
        // A run over the following pieces of equal properties.
        size_t e = k + 1;
        // Gathers the pieces that can share one run: it stops at a forced break, at an object and
        // where the properties change. Equal properties mean equal links, so a run never crosses a
        // hyperlink border.
        while (e < pieces.size() && pieces[e].kind != PieceKind::RunBreak && pieces[e].kind != PieceKind::Object &&
               props_equal(segs[pieces[e].seg].props, segs[pc.seg].props))
            ++e;
        const bool deleted = run_is_deleted(ctx, sp);
        // Range marks go outside the revision wrappers, so they must be settled before these are
        // opened.
        write_move_range_marks(ctx, out, move_ranges_of(ctx, sp));
        open_revision_wrappers(ctx, out, sp);
        out.append("<w:r>");
        if (sp.fmt_change) {
            // Same rule as in write_run_property_block: a change record needs the element around
            // it, even if no property is set.
            out.append("<w:rPr>");
            write_run_properties(out, sp, &issues);
            write_run_property_change(ctx, out, *sp.fmt_change, &issues);
            out.append("</w:rPr>");
        } else {
            write_run_properties_if_set(out, sp, &issues);
        }
        for (size_t m = k; m < e; ++m) {
            const Piece& q = pieces[m];
            switch (q.kind) {
                case PieceKind::Text: {
                    // Text of neighbouring segments of one run is one `w:t`.
                    uint64_t end = q.end;
                    while (m + 1 < e && pieces[m + 1].kind == PieceKind::Text && pieces[m + 1].start == end &&
                           pieces[m + 1].end > pieces[m + 1].start) {
                        ++m;
                        end = pieces[m].end;
                    }
                    // Covers all text pieces joined above, from the first start to the last end;
                    // this is possible because they adjoin in the text.
                    write_text_element(out, deleted, std::string_view(p.text).substr(q.start, end - q.start));
                    break;
                }
                case PieceKind::Tab: out.append("<w:tab/>"); break;
                case PieceKind::LineBreak: out.append("<w:br/>"); break;
                case PieceKind::PageBreak: out.append("<w:br w:type=\"page\"/>"); break;
                case PieceKind::ColumnBreak: out.append("<w:br w:type=\"column\"/>"); break;
                case PieceKind::NoBreakHyphen: out.append("<w:noBreakHyphen/>"); break;
                case PieceKind::SoftHyphen: out.append("<w:softHyphen/>"); break;
                case PieceKind::Sym:
                    out.append("<w:sym");
                    append_attr(out, "w:font", *segs[q.seg].props->sym_font);
                    // Four upper-case hexadecimal digits with leading zeros: U+F0A7 gives F0A7 and
                    // the letter A gives 0041.
                    append_attr(out, "w:char", fmt::format("{:04X}", static_cast<uint32_t>(q.cp)));
                    out.append("/>");
                    break;
                case PieceKind::RunBreak:
                // Not reached, as the grouping above stops at both kinds; listed so that the
                // switch names each kind.
                case PieceKind::Object: break;
            }
        }
        out.append("</w:r>");
        close_revision_wrappers(ctx, out, sp);
        ctx.hand_on(out);
        k = e;
    }
    close_link();
    // Closes the contents field begun in the first entry. It comes after the last hyperlink is
    // closed, so the mark does not end up inside the link.
    if (toc_last) out.append("<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>");
    // Move ranges the mark continues stay open; all others end here.
    write_move_range_marks(ctx, out, move_ranges_of(ctx, p.mark));
    out.append("</w:p>");
    ctx.note_issues(issues);
}

// ---- Tables and blocks --------------------------------------------------------------

void write_table(DocxWriteContext& ctx, std::string& out, const doc::Table& t, RelationshipSet& rels, uint32_t depth) {
    PropIssues issues;
    // A row without cells is not valid in a table and is passed over; a table with no other rows
    // writes nothing at all, not even the element.
    std::vector<const doc::Row*> rows;
    for (const auto& r : t.rows)
        if (!r.cells.empty()) rows.push_back(&r);
    if (rows.empty()) return;
    out.append("<w:tbl>");
    std::optional<AttrList> change;
    // The attribute list is drawn before the properties are written, which hands it the lower id;
    // the pointer passed on is null when there is no change.
    if (t.props.fmt_change) change = revision_attribute_list(ctx, t.props.fmt_change->rev);
    write_table_properties_element(out, t.props, change ? &*change : nullptr, &issues);
    // The grid gets 1 to 63 columns whatever the model says. Columns without a stored width are
    // given 72 points, written as 1440.
    const uint64_t columns = std::clamp<uint64_t>(table_column_count(t), 1, 63);
    // Shared by the current and the former grid. NaN and negative widths become 0 before scaling
    // to twentieths of a point.
    auto grid_col = [&](float width) {
        const float v = std::isnan(width) || width < 0 ? 0.0f : width;
        out.append("<w:gridCol");
        append_attr_int(out, "w:w", scaled_value(v, 0, 14400, 20));
        out.append("/>");
    };
    out.append("<w:tblGrid>");
    for (uint64_t k = 0; k < columns; ++k) grid_col(k < t.grid.size() ? t.grid[k] : 72.0f);
    if (t.grid_change) {
        write_start_tag_attrs(out, "w:tblGridChange", revision_attribute_list(ctx, t.grid_change->rev));
        out.append("<w:tblGrid>");
        for (size_t k = 0; k < std::min<size_t>(t.grid_change->old.size(), 63); ++k) grid_col(t.grid_change->old[k]);
        out.append("</w:tblGrid></w:tblGridChange>");
    }
    out.append("</w:tblGrid>");
    // Counts controls opened around rows and not yet closed. Closings are limited to this number
    // and the remainder is closed after the last row, so the tags balance even if the model's
    // counts do not.
    uint32_t row_open = 0;
    for (const auto* r : rows) {
        for (const auto& c : r->controls.open) {
            write_sdt(out, c, &ctx);
            ++row_open;
        }
        out.append("<w:tr>");
        // Insertion and deletion of the row are passed to the properties writer instead of
        // wrapping the row, because in this format they are children of w:trPr.
        TrackedMarks row_marks;
        if (r->props.ins) row_marks.emplace_back("w:ins", revision_attribute_list(ctx, *r->props.ins));
        if (r->props.del) row_marks.emplace_back("w:del", revision_attribute_list(ctx, *r->props.del));
        std::optional<AttrList> rchange;
        if (r->props.fmt_change) rchange = revision_attribute_list(ctx, r->props.fmt_change->rev);
        write_row_properties_element(out, r->props, rchange ? &*rchange : nullptr, &issues, &row_marks);
        // Same scheme as for rows, but it starts again with each row, so a control around cells
        // cannot reach into the next one.
        uint32_t cell_open = 0;
        for (const auto& c : r->cells) {
            for (const auto& cc : c.controls.open) {
                write_sdt(out, cc, &ctx);
                ++cell_open;
            }
            out.append("<w:tc>");
            TrackedMarks cell_marks;
            if (const auto& cc = c.props.cell_change) {
                AttrList a = revision_attribute_list(ctx, cc->rev);
                // The two merge values are copied when present, whichever kind of cell change they
                // come with.
                if (cc->vmerge) a.emplace_back("w:vMerge", *cc->vmerge);
                if (cc->vmerge_orig) a.emplace_back("w:vMergeOrig", *cc->vmerge_orig);
                cell_marks.emplace_back(cc->kind == doc::CellChangeKind::Insertion   ? "w:cellIns"
                                        : cc->kind == doc::CellChangeKind::Deletion ? "w:cellDel"
                                                                                    : "w:cellMerge",
                                        std::move(a));
            }
            std::optional<AttrList> cchange;
            if (c.props.fmt_change) cchange = revision_attribute_list(ctx, c.props.fmt_change->rev);
            write_cell_properties_element(out, c.props, cchange ? &*cchange : nullptr, &issues, &cell_marks);
            // `body` is false here, so paragraphs in cells carry no section break and no table of
            // contents is looked for. The greater depth feeds the nesting limit.
            write_blocks(ctx, out, c.blocks, rels, false, depth + 1);
            out.append("</w:tc>");
            const uint32_t n = std::min(cell_open, c.controls.close);
            for (uint32_t k = 0; k < n; ++k) out.append(kControlClose);
            cell_open -= n;
        }
        // Controls still open at the end of the row are closed before the row's end tag; the
        // closings the model asks for at the row itself come after it.
        for (uint32_t k = 0; k < cell_open; ++k) out.append(kControlClose);
        out.append("</w:tr>");
        const uint32_t n = std::min(row_open, r->controls.close);
        for (uint32_t k = 0; k < n; ++k) out.append(kControlClose);
        row_open -= n;
    }
    for (uint32_t k = 0; k < row_open; ++k) out.append(kControlClose);
    out.append("</w:tbl>");
    ctx.note_issues(issues);
}

void write_block_paragraph(DocxWriteContext& ctx, std::string& out, const doc::Paragraph& p, RelationshipSet& rels,
                           bool body, uint32_t depth) {
    std::vector<uint64_t> offsets;
    // Taken away so that the head of a split sees no offsets; they are put back below for the tail
    // or for the unsplit paragraph.
    offsets.swap(ctx.inline_control_offsets);
    // In a document read from DOCX a drop-cap paragraph is the frame as
    // read, all of its letters dropped: it is written whole.
    const bool read_frames = ctx.document->side_data.contains(std::string(kDropCapFramesKey));
    // The model keeps the drop cap and the text in one paragraph, while DOCX wants a framed
    // paragraph with the letter followed by the remaining text. The split is made on copies.
    if (p.props.drop_cap && *p.props.drop_cap != 0 && !p.text.empty() && !read_frames) {
        size_t first_len = 0;
        const char32_t first = next_char(p.text, first_len);
        // The first character must be a real letter and something must follow it. Breaks, tabs and
        // object placeholders cannot be the dropped letter.
        const bool splittable = first != U'\t' && first != U'\n' && first != U'\f' && first != U'\x0E' &&
                                first != U'\uFFFC' && p.text.size() > first_len;
        if (splittable) {
            doc::Paragraph head = p;
            auto tail = doc::para_split_off(head, first_len);
            if (tail) {
                // The drop cap may have its own font, which is set on the runs of the head alone;
                // a blank name leaves the runs as they are.
                if (head.props.drop_cap_font && !is_blank(*head.props.drop_cap_font))
                    for (auto& r : head.runs) r.props.modify([&](doc::CharProps& c) { c.font = *head.props.drop_cap_font; });
                // A section break ends with its last paragraph, so it moves from the head to the
                // tail.
                head.section.reset();
                write_paragraph(ctx, out, head, rels, false, depth, true);
                tail->props.drop_cap.reset();
                tail->section = p.section;
                // The offsets count from the start of the whole text and must be shifted by the
                // length of the letter. With a one-byte letter 5 becomes 4, with a two-byte letter
                // 3.
                for (const auto o : offsets)
                    if (o >= first_len) ctx.inline_control_offsets.push_back(o - first_len);
                write_paragraph(ctx, out, *tail, rels, body, depth, false);
                return;
            }
        }
    }
    // Reached when no split took place, including the case where para_split_off gave no tail; the
    // offsets then apply unchanged.
    ctx.inline_control_offsets = std::move(offsets);
    // A paragraph that is its one letter (or picture) already is the drop
    // cap's frame, as DOCX stores drop caps: it keeps its drop cap.
    size_t first_len = 0;
    if (!p.text.empty()) next_char(p.text, first_len);
    // True makes write_paragraph keep the drop-cap members; otherwise they are stripped and the
    // paragraph is written as ordinary text.
    const bool letter_only = p.props.drop_cap && *p.props.drop_cap != 0 && !p.text.empty() &&
                             (first_len == p.text.size() || read_frames);
    write_paragraph(ctx, out, p, rels, body, depth, letter_only);
}

bool control_ends_at_paragraph_end(const doc::Paragraph& p, uint64_t end_offset) {
    // Steps over the end marker itself, which is a U+FFFC of three bytes. After it just further
    // end markers may follow: with the marker at 6 and a length of 12, the placeholder at 9 must
    // be a ControlEnd too.
    const uint64_t from = end_offset + 3;
    if (!doc::is_char_boundary(p.text, from)) return false;
    for (uint64_t i = from; i < p.text.size(); i += 3) {
        if (p.text.compare(i, 3, "\xEF\xBF\xBC") != 0) return false;
        const auto* o = doc::para_object_at(p, i);
        if (!o || !std::holds_alternative<doc::obj::ControlEnd>(o->v)) return false;
    }
    return true;
}

}  // namespace

void DocxWriteContext::left_out(std::string_view kind, std::string_view reason) {
    // Reporting is optional; without a report the content is dropped silently. The current story
    // name tells the user where it happened.
    if (report) report->add(kind, story, reason);
}

void PartStream::take(std::string& text) {
    // The checksum, the size and the compressor all take the uncompressed bytes. The span points
    // into `text`, so the clearing has to come last; the string can then be filled again.
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    crc = drel::platform::zip_crc32(bytes, crc);
    size += bytes.size();
    deflate.push(bytes);
    text.clear();
}

void DocxWriteContext::note_issues(PropIssues& issues) {
    for (const auto& t : issues.texts) left_out("property value", t + "; the first value was written");
    // Emptied after reporting, so that calling this twice with the same collection does not repeat
    // an entry.
    issues.texts.clear();
}

uint32_t note_number_at(const doc::WordDocument& d, doc::NoteKind kind, size_t position) {
    const doc::SpecialNotes& specials = kind == doc::NoteKind::Footnote ? d.footnote_specials : d.endnote_specials;
    // Ordinary notes come after the reserved ids. The first note, at position 0, gets 1, or 2 when
    // a continuation notice occupies 1; note_pr in the settings lists the same reserved ids.
    return static_cast<uint32_t>(position) + (specials.continuation_notice ? 2 : 1);
}

uint32_t note_number_for(DocxWriteContext& ctx, doc::NoteKind kind, uint32_t id) {
    auto& refs = kind == doc::NoteKind::Footnote ? ctx.footnote_refs : ctx.endnote_refs;
    auto& index = kind == doc::NoteKind::Footnote ? ctx.footnote_numbers : ctx.endnote_numbers;
    // Keeps `refs` in the order of first use with an index beside it. A note referred to twice
    // keeps its first position and number and is not listed again.
    const auto [it, added] = index.emplace(id, static_cast<uint32_t>(refs.size()));
    if (added) refs.push_back(id);
    return note_number_at(*ctx.document, kind, it->second);
}

void write_run_text(std::string& out, bool deleted, std::string_view text) {
    // Gathers ordinary characters until an element has to be written, so that text and breaks come
    // out in their original order.
    std::string pending;
    auto flush = [&] {
        write_text_element(out, deleted, pending);
        pending.clear();
    };
    for (size_t i = 0; i < text.size();) {
        const char32_t c = next_char(text, i);
        if (c == U'\t') {
            flush();
            out.append("<w:tab/>");
        } else if (c == U'\r' || c == U'\n') {
            flush();
            out.append("<w:br/>");
            // CR LF is one line end.
            if (c == U'\r' && i < text.size() && text[i] == '\n') ++i;
        } else if (c == U'\f' || c == U'\x0E') {
            // The page and column breaks the reader gives such text.
            flush();
            // Form feed stands for a page break and U+000E for a column break, the same mapping
            // that write_paragraph uses.
            out.append(c == U'\f' ? "<w:br w:type=\"page\"/>" : "<w:br w:type=\"column\"/>");
        } else if (c < 0x20 || c == U'\uFFFC') {
            // dropped
        } else {
            // Goes through the decoder and back, so invalid bytes arrive here as U+FFFD and the
            // output is valid UTF-8.
            append_utf8(pending, c);
        }
    }
    flush();
}

ControlPlacement place_content_controls(const doc::BlockList& blocks) {
    // Decides for each control whether it is written around whole blocks or inside one paragraph.
    // The three lists have one entry per block, so write_blocks can index them without a test,
    // even when there are no controls.
    ControlPlacement pl;
    pl.opens.resize(blocks.size());
    pl.closes.assign(blocks.size(), 0);
    pl.inline_offsets.resize(blocks.size());
    const auto markers = doc::collect_control_markers(blocks);
    if (markers.empty()) return pl;
    auto pairing = pair_control_markers(markers);
    auto pairs = pairing.pairs;
    // Sorted by start marker, an enclosing control comes before the ones it holds. The stack below
    // and the later look at the encloser's result both depend on this.
    std::sort(pairs.begin(), pairs.end(), [](const ControlPair& a, const ControlPair& b) {
        return a.start != b.start ? a.start < b.start : a.end < b.end;
    });
    const size_t n = pairs.size();
    std::vector<std::optional<size_t>> enclosing(n);
    std::vector<size_t> stack;
    for (size_t i = 0; i < n; ++i) {
        while (!stack.empty() && pairs[stack.back()].end < pairs[i].start) stack.pop_back();
        // What is left on the stack after removing finished controls ends later than this one
        // starts; its top is the innermost encloser. For pairs 0-5, 1-2 and 3-4 the last two both
        // get the first.
        if (!stack.empty()) enclosing[i] = stack.back();
        stack.push_back(i);
    }
    auto para_at = [&](uint64_t block) -> const doc::Paragraph* {
        if (block >= blocks.size() || !blocks[block]) return nullptr;
        return std::get_if<doc::Paragraph>(&blocks[block]->v);
    };
    std::vector<bool> block_level(n, true);
    std::vector<uint64_t> start_block(n), end_block(n);
    for (size_t i = 0; i < n; ++i) {
        const auto& s = markers[pairs[i].start];
        const auto& e = markers[pairs[i].end];
        start_block[i] = s.block;
        end_block[i] = e.block;
        const bool same_para = s.kind == doc::ControlMarker::Kind::ParagraphStart &&
                               e.kind == doc::ControlMarker::Kind::End && e.in_paragraph && s.block == e.block;
        // Controls that span several paragraphs or do not start and end in paragraph text stay at
        // block level; the tests below concern those within one paragraph.
        if (!same_para) continue;
        // A control can go around the whole paragraph if it is marked as a block control and its
        // encloser is at block level as well; otherwise its tags would lie outside those of a
        // control it sits in.
        bool whole = s.control && s.control->block && (!enclosing[i] || block_level[*enclosing[i]]);
        const auto* para = para_at(s.block);
        if (whole && para) {
            // Nothing but the start markers of other controls may precede it. Any letter or other
            // object in front means the control covers just a part of the paragraph and must be
            // inline.
            for (uint64_t k = 0; k < s.offset && whole; k += 3) {
                if (para->text.compare(k, 3, "\xEF\xBF\xBC") != 0) whole = false;
                else if (const auto* o = doc::para_object_at(*para, k); !o || !std::holds_alternative<doc::obj::ControlStart>(o->v))
                    whole = false;
            }
            whole = whole && control_ends_at_paragraph_end(*para, e.offset);
        } else {
            whole = false;
        }
        block_level[i] = whole;
    }
    // A control closing after block S before another begins there moves that one's opening on.
    for (size_t i = 0; i < n; ++i) {
        // Closing tags name no control, so if B opened before a block after which A closes, the
        // closing would end B instead of A.
        if (!block_level[i]) continue;
        std::optional<size_t> m;
        for (size_t j = 0; j < n; ++j)
            if (j != i && block_level[j] && end_block[j] == start_block[i])
                m = m ? std::min(*m, pairs[j].end) : pairs[j].end;
        // With A ending and B then starting in block 2, B opens at block 3, though not beyond the
        // block in which B ends. The marker positions tell whether A really ended before B began.
        if (m && *m < pairs[i].start) start_block[i] = std::min(start_block[i] + 1, end_block[i]);
    }
    for (size_t i = 0; i < n; ++i) {
        const auto& s = markers[pairs[i].start];
        const auto& e = markers[pairs[i].end];
        if (block_level[i]) {
            if (start_block[i] < blocks.size() && s.control) pl.opens[start_block[i]].push_back(s.control);
            // For block-level controls a count is enough at the closing side, since the closing
            // markup is the same for all.
            if (end_block[i] < blocks.size()) ++pl.closes[end_block[i]];
        } else {
            if (s.kind == doc::ControlMarker::Kind::ParagraphStart && s.block < blocks.size())
                pl.inline_offsets[s.block].push_back(s.offset);
            if (e.in_paragraph && e.block < blocks.size()) pl.inline_offsets[e.block].push_back(e.offset);
        }
    }
    for (auto& v : pl.inline_offsets) {
        // write_paragraph searches these lists by bisection, so they have to be sorted.
        std::sort(v.begin(), v.end());
        v.erase(std::unique(v.begin(), v.end()), v.end());
    }
    return pl;
}

// Writes the properties and opens the content, and leaves both w:sdt and w:sdtContent open: the
// caller must add kControlClose. `ctx` may be null, in which case rejected markup is not reported.
void write_sdt(std::string& out, const doc::ContentControl& c, DocxWriteContext* ctx) {
    // True when the kept markup is there and may be copied. Empty markup is simply absent and not
    // reported, while markup that fails the check is.
    auto kept = [&](std::string_view xml, FragmentKind kind, std::string_view expected, std::string_view what) {
        if (xml.empty()) return false;
        if (auto why = check_kept_fragment(xml, kind, expected)) {
            if (ctx) ctx->left_out(what, *why);
            return false;
        }
        return true;
    };
    out.append("<w:sdt><w:sdtPr>");
    if (kept(c.rpr_xml, FragmentKind::Named, "w:rPr", "content control run properties")) out.append(c.rpr_xml);
    if (!c.title.empty()) write_val_element(out, "w:alias", c.title);
    if (!c.tag.empty()) write_val_element(out, "w:tag", c.tag);
    if (c.id) write_val_element_int(out, "w:id", *c.id);
    switch (c.lock) {
        case doc::SdtLock::SdtLocked: out.append("<w:lock w:val=\"sdtLocked\"/>"); break;
        case doc::SdtLock::ContentLocked: out.append("<w:lock w:val=\"contentLocked\"/>"); break;
        case doc::SdtLock::SdtContentLocked: out.append("<w:lock w:val=\"sdtContentLocked\"/>"); break;
        default: break;
    }
    if (!c.placeholder.empty()) {
        out.append("<w:placeholder>");
        write_val_element(out, "w:docPart", c.placeholder);
        out.append("</w:placeholder>");
    }
    if (c.temporary) out.append("<w:temporary/>");
    if (c.showing_placeholder) out.append("<w:showingPlcHdr/>");
    // Checked once and remembered, because the fragments are gone through twice below and a
    // rejected one would otherwise be reported twice.
    std::vector<bool> ok(c.extra.size());
    for (size_t i = 0; i < c.extra.size(); ++i)
        ok[i] = kept(c.extra[i], FragmentKind::RunLevel, {}, "content control property markup");
    // Recognises properties that belong before the control's kind. The character after the name
    // must end it, so that a longer name with the same beginning does not match.
    auto is_early = [](std::string_view x) {
        for (std::string_view n : {"<w:dataBinding", "<w:label", "<w:tabIndex"})
            if (x.starts_with(n) && x.size() > n.size() && (x[n.size()] == ' ' || x[n.size()] == '/' || x[n.size()] == '>'))
                return true;
        return false;
    };
    // The early fragments go in front of the kind and all others follow it, each group in its
    // stored order.
    for (size_t i = 0; i < c.extra.size(); ++i)
        if (ok[i] && is_early(c.extra[i])) out.append(c.extra[i]);
    std::visit(
        [&](const auto& k) {
            using T = std::decay_t<decltype(k)>;
            if constexpr (std::is_same_v<T, doc::cc::Text>) {
                out.append(k.multi_line ? "<w:text w:multiLine=\"1\"/>" : "<w:text/>");
            } else if constexpr (std::is_same_v<T, doc::cc::CheckBox>) {
                out.append("<w14:checkbox><w14:checked");
                append_attr(out, "w14:val", k.checked ? "1" : "0");
                out.append("/><w14:checkedState");
                // Written as four hexadecimal digits, so a ballot box with an X, U+2612, gives
                // 2612. Both states are written whatever the current one is, as the box can be
                // toggled later.
                append_attr(out, "w14:val", fmt::format("{:04X}", static_cast<uint32_t>(k.checked_char)));
                if (!k.checked_font.empty()) append_attr(out, "w14:font", k.checked_font);
                out.append("/><w14:uncheckedState");
                append_attr(out, "w14:val", fmt::format("{:04X}", static_cast<uint32_t>(k.unchecked_char)));
                if (!k.unchecked_font.empty()) append_attr(out, "w14:font", k.unchecked_font);
                out.append("/></w14:checkbox>");
            } else if constexpr (std::is_same_v<T, doc::cc::ComboBox> || std::is_same_v<T, doc::cc::DropDown>) {
                const std::string_view name = std::is_same_v<T, doc::cc::ComboBox> ? "w:comboBox" : "w:dropDownList";
                out.push_back('<');
                out.append(name);
                if (!k.last_value.empty()) append_attr(out, "w:lastValue", k.last_value);
                out.push_back('>');
                for (const auto& item : k.items) {
                    out.append("<w:listItem");
                    append_attr(out, "w:displayText", item.display);
                    // An item without a value takes its display text, so the attribute is not left
                    // empty for an item that shows something.
                    append_attr(out, "w:value", item.value.empty() ? item.display : item.value);
                    out.append("/>");
                }
                write_xml_end_tag(out, name);
            } else if constexpr (std::is_same_v<T, doc::cc::Date>) {
                out.append("<w:date");
                if (!k.full_date.empty()) append_attr(out, "w:fullDate", k.full_date);
                out.push_back('>');
                if (!k.format.empty()) write_val_element(out, "w:dateFormat", k.format);
                if (!k.lid.empty()) write_val_element(out, "w:lid", k.lid);
                if (!k.store_as.empty()) write_val_element(out, "w:storeMappedDataAs", k.store_as);
                if (!k.calendar.empty()) write_val_element(out, "w:calendar", k.calendar);
                out.append("</w:date>");
            } else if constexpr (std::is_same_v<T, doc::cc::Picture>) {
                out.append("<w:picture/>");
            } else if constexpr (std::is_same_v<T, doc::cc::Gallery>) {
                const std::string_view name = k.list ? "w:docPartList" : "w:docPartObj";
                out.push_back('<');
                out.append(name);
                out.push_back('>');
                if (!k.gallery.empty()) write_val_element(out, "w:docPartGallery", k.gallery);
                if (!k.category.empty()) write_val_element(out, "w:docPartCategory", k.category);
                if (k.unique) out.append("<w:docPartUnique/>");
                write_xml_end_tag(out, name);
            } else if constexpr (std::is_same_v<T, doc::cc::RepeatingSection>) {
                out.append("<w15:repeatingSection>");
                if (!k.title.empty()) write_val_element(out, "w15:sectionTitle", k.title);
                if (k.no_insert_delete) out.append("<w15:doNotAllowInsertDeleteSection/>");
                out.append("</w15:repeatingSection>");
            } else if constexpr (std::is_same_v<T, doc::cc::RepeatingSectionItem>) {
                out.append("<w15:repeatingSectionItem/>");
            }
        },
        c.kind);
    for (size_t i = 0; i < c.extra.size(); ++i)
        if (ok[i] && !is_early(c.extra[i])) out.append(c.extra[i]);
    out.append("</w:sdtPr>");
    // The end properties stand between the properties and the content and so cannot be written any
    // earlier or later.
    if (kept(c.end_pr_xml, FragmentKind::Named, "w:sdtEndPr", "content control end properties")) out.append(c.end_pr_xml);
    out.append("<w:sdtContent>");
}

bool has_watermark_text(const doc::WordDocument& d) {
    return d.settings.watermark && watermark_has_text(*d.settings.watermark);
}

bool is_toc_field(std::string_view instr) {
    // The first word between Unicode white space.
    size_t i = 0;
    // Finds the first word and compares it without regard to case. " toc \o" matches, "TOCX" does
    // not, because the whole word is compared.
    size_t start = std::string_view::npos, end = instr.size();
    while (i < instr.size()) {
        const size_t at = i;
        const bool space = drel::base::is_unicode_white_space(next_char(instr, i));
        if (start == std::string_view::npos) {
            if (!space) start = at;
        } else if (space) {
            end = at;
            break;
        }
    }
    // No word at all: the instruction is empty or blank.
    if (start == std::string_view::npos) return false;
    return drel::base::ascii_iequals(instr.substr(start, end - start), "toc");
}

std::optional<std::pair<size_t, size_t>> find_toc_block_range(const doc::BlockList& blocks, const WordStyleSheet& sheet,
                                                              const ControlPlacement& placement) {
    // Finds a contents field without a result of its own that is followed by paragraphs in
    // contents styles, which are then taken as its result. The pair holds the field's block and
    // the last entry, both included: a field in block 3 with entries 4 to 6 gives 3 and 6.
    std::optional<size_t> first;
    for (size_t i = 0; i < blocks.size() && !first; ++i) {
        if (!blocks[i]) continue;
        const auto* p = std::get_if<doc::Paragraph>(&blocks[i]->v);
        if (!p || p->section) continue;
        for (const auto& o : p->objects)
            if (const auto* f = std::get_if<doc::obj::Field>(&o.v); f && f->result.empty() && is_toc_field(f->instr)) {
                first = i;
                break;
            }
    }
    // A field in the last block has no entries after it and is written as an ordinary field.
    if (!first || *first + 1 >= blocks.size()) return std::nullopt;
    size_t k = 0;
    for (size_t i = *first + 1; i < blocks.size(); ++i) {
        const auto* p = blocks[i] ? std::get_if<doc::Paragraph>(&blocks[i]->v) : nullptr;
        // The entries end at the first block that is missing, is no paragraph, has a section
        // break, or has no contents style.
        if (!p || p->section || !p->props.style || !is_toc_style(sheet, *p->props.style)) break;
        ++k;
    }
    if (k == 0) return std::nullopt;
    // Counts the controls open at the field's block: all openings up to and including it, less the
    // closings before it. If one is open the contents already sit in a control and no second one
    // is put around them.
    int64_t open = 0;
    for (size_t i = 0; i <= *first && i < placement.opens.size(); ++i) {
        open += static_cast<int64_t>(placement.opens[i].size());
        if (i < *first) open -= placement.closes[i];
    }
    if (open >= 1) return std::nullopt;
    return std::make_pair(*first, *first + k);
}

// Range marks (bookmarks, comment ranges, permissions) that open a
// paragraph in front of the content controls starting there stood before
// those controls in the source: they are written there, ahead of the
// controls. Returns the bytes of text they cover.
uint64_t write_leading_markers(DocxWriteContext& ctx, std::string& out, const doc::Paragraph& p, RelationshipSet& rels) {
    // The end of a comment range is not among these, as it also writes a run.
    auto is_marker = [](const doc::InlineObject& o) {
        return std::visit(
            [](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                return std::is_same_v<T, doc::obj::BookmarkStart> || std::is_same_v<T, doc::obj::BookmarkEnd> ||
                       std::is_same_v<T, doc::obj::CommentStart> || std::is_same_v<T, doc::obj::PermStart> ||
                       std::is_same_v<T, doc::obj::PermEnd>;
            },
            o.v);
    };
    // Placeholders are three bytes, so the marker with index n must stand at byte 3n. Counting
    // stops at the first text or other object.
    size_t n = 0;
    while (n < p.objects.size() && (n + 1) * 3 <= p.text.size() && p.text.compare(n * 3, 3, "\xEF\xBF\xBC") == 0 &&
           is_marker(p.objects[n]))
        ++n;
    // The marks count just when a control's start follows directly. Two bookmark starts and then a
    // control start return 6; with a letter in between the result is 0 and nothing has been
    // written.
    if (n == 0 || n >= p.objects.size() || (n + 1) * 3 > p.text.size() || p.text.compare(n * 3, 3, "\xEF\xBF\xBC") != 0 ||
        !std::holds_alternative<doc::obj::ControlStart>(p.objects[n].v))
        return 0;
    static const doc::CharProps kPlain{};
    // Must run before write_sdt for this block. The bytes returned tell write_paragraph which
    // objects to skip, or the marks would appear twice.
    for (size_t k = 0; k < n; ++k) write_story_object(ctx, out, p.objects[k], kPlain, rels, 0, nullptr);
    return n * 3;
}

void write_blocks(DocxWriteContext& ctx, std::string& out, const doc::BlockList& blocks, RelationshipSet& rels,
                  bool body, uint32_t depth) {
    // The paragraph is needed because a cell without one is not valid; the content itself is
    // reported as left out.
    if (depth > kMaxBlockDepth) {
        ctx.left_out("nested content", "tables nested too deep");
        out.append("<w:p/>");
        return;
    }
    const auto pl = place_content_controls(blocks);
    const auto toc = body ? find_toc_block_range(blocks, ctx.document->styles, pl) : std::nullopt;
    bool handed_over = false;
    // Starts as true so that a list holding no written block also gets the closing paragraph
    // below.
    bool last_is_table = true;
    for (size_t i = 0; i < blocks.size(); ++i) {
        // Needed just where controls open here and the block is a paragraph; write_paragraph takes
        // the count and resets it.
        if (!pl.opens[i].empty() && blocks[i])
            if (const auto* p = std::get_if<doc::Paragraph>(&blocks[i]->v))
                ctx.leading_markers_written = write_leading_markers(ctx, out, *p, rels);
        for (const auto* c : pl.opens[i]) write_sdt(out, *c, &ctx);
        // The generated control opens after the block's own ones and so lies inside them. The flag
        // makes the next contents field go to ctx instead of the output.
        if (toc && i == toc->first) {
            out.append("<w:sdt><w:sdtPr><w:docPartObj><w:docPartGallery w:val=\"Table of Contents\"/><w:docPartUnique/>"
                       "</w:docPartObj></w:sdtPr><w:sdtContent>");
            ctx.toc_field_pending = true;
        }
        if (toc) {
            // The entries take over the field just if it was really parked. With a single entry
            // both flags fall on the same paragraph, which then holds the begin and the end.
            ctx.toc_first_entry = i == toc->first + 1 && handed_over;
            ctx.toc_last_entry = i == toc->second && handed_over;
        }
        if (!blocks[i]) {
            // A missing block still has its closings, without which the tags opened earlier would
            // stay open.
            if (toc && i == toc->second) out.append(kControlClose);
            for (uint32_t k = 0; k < pl.closes[i]; ++k) out.append(kControlClose);
            continue;
        }
        if (const auto* t = std::get_if<doc::Table>(&blocks[i]->v)) {
            write_table(ctx, out, *t, rels, depth);
            last_is_table = true;
        } else {
            // Set directly before the paragraph is written, which takes the list out of ctx again.
            ctx.inline_control_offsets = pl.inline_offsets[i];
            write_block_paragraph(ctx, out, std::get<doc::Paragraph>(blocks[i]->v), rels, body, depth);
            last_is_table = false;
        }
        if (toc && i == toc->first) {
            // Switched off again even if no field was caught, so that a later contents field is
            // written normally.
            ctx.toc_field_pending = false;
            handed_over = ctx.pending_toc_field.has_value();
        }
        // Opened last, closed first: the generated control ends before the block's own ones do.
        if (toc && i == toc->second) out.append(kControlClose);
        for (uint32_t k = 0; k < pl.closes[i]; ++k) out.append(kControlClose);
        ctx.hand_on(out);
    }
    if (toc) {
        // Nothing about the contents may leak into content written after this list.
        ctx.toc_first_entry = ctx.toc_last_entry = false;
        ctx.pending_toc_field.reset();
    }
    // Cells and stories must not end in a table, so an empty paragraph follows it. At depth 0 it
    // also serves as the carrier of a watermark that found no paragraph before.
    if (blocks.empty() || last_is_table) {
        if (depth == 0 && ctx.pending_watermark_markup) {
            out.append("<w:p>");
            out.append(*ctx.pending_watermark_markup);
            out.append("</w:p>");
            ctx.pending_watermark_markup.reset();
        } else {
            out.append("<w:p/>");
        }
    }
    // A move range never runs on into another part.
    if (depth == 0) write_move_range_marks(ctx, out, {});
}

void write_sect_pr(DocxWriteContext& ctx, std::string& out, const doc::SectionProps& s, RelationshipSet& rels) {
    // Sections must be written in document order, since the headers in effect are passed on from
    // one to the next through ctx.
    PropIssues issues;
    out.append("<w:sectPr>");
    // The watermark header fills the header slots no section has filled yet.
    doc::HeaderSet headers = s.headers;
    if (has_watermark_text(*ctx.document)) {
        // A slot filled by an earlier section is inherited and so is not given the watermark
        // header again. The first-page and even-page slots are considered just when the section or
        // the document uses them.
        const doc::HeaderSet& in_effect = ctx.headers_in_effect;
        if (!in_effect.default_ && !headers.default_) headers.default_ = ctx.watermark_header;
        if (s.title_page && !in_effect.first && !headers.first) headers.first = ctx.watermark_header;
        if (ctx.document->settings.even_and_odd_headers && !in_effect.even && !headers.even)
            headers.even = ctx.watermark_header;
    }
    // Recorded with the watermark header included, which keeps the next section from filling the
    // same slot once more.
    if (headers.default_) ctx.headers_in_effect.default_ = headers.default_;
    if (headers.first) ctx.headers_in_effect.first = headers.first;
    if (headers.even) ctx.headers_in_effect.even = headers.even;
    // The references in ascending story order, headers and footers mixed:
    // the order a reader that numbers stories as it meets them gives back.
    struct Ref {
        uint32_t id;
        std::string_view type;
        bool footer;
    };
    std::vector<Ref> list;
    for (const auto& [set, footer] : {std::pair{static_cast<const doc::HeaderSet*>(&headers), false}, std::pair{&s.footers, true}}) {
        const std::pair<std::string_view, const std::optional<uint32_t>*> slots[] = {
            {"default", &set->default_}, {"first", &set->first}, {"even", &set->even}};
        for (const auto& [type, slot] : slots)
            if (*slot) list.push_back({**slot, type, footer});
    }
    // Stable, so one story used in several slots keeps the order default, first, even.
    std::stable_sort(list.begin(), list.end(), [](const Ref& a, const Ref& b) { return a.id < b.id; });
    for (const auto& [id, type, footer] : list) {
        const auto it = ctx.document->parts.find(id);
        // The watermark header needs no entry among the document's stories, so it is exempt from
        // the lookup; any other id must name a story of the right kind.
        const bool watermark_header = !footer && id == ctx.watermark_header && has_watermark_text(*ctx.document);
        if (!watermark_header && (it == ctx.document->parts.end() ||
                                  it->second.kind != (footer ? doc::StoryKind::Footer : doc::StoryKind::Header))) {
            ctx.left_out(footer ? "footer reference" : "header reference", "it names no such story");
            continue;
        }
        std::string file;
        size_t same_kind = 0;
        // A story already given a file is found by its id and shares it. Otherwise the next number
        // of its kind is used: after two headers the third is header3.xml, regardless of how many
        // footers there are.
        for (const auto& e : ctx.header_footer_parts) {
            if (e.footer != footer) continue;
            ++same_kind;
            if (e.story == id) file = e.file_name;
        }
        if (file.empty()) {
            file = std::string(footer ? "footer" : "header") + std::to_string(same_kind + 1) + ".xml";
            // Also tells the package writer, through ctx, which story belongs in which file.
            ctx.header_footer_parts.push_back({file, id, footer});
        }
        const auto rid = rels.add(footer ? rel_type::kFooter : rel_type::kHeader, file);
        out.append(footer ? "<w:footerReference" : "<w:headerReference");
        append_attr(out, "w:type", type);
        append_attr(out, "r:id", rid);
        out.append("/>");
    }
    write_section_properties(out, s, &issues);
    if (s.fmt_change) {
        // The former section properties hold no header or footer references and come last in the
        // section, as the schema asks.
        write_start_tag_attrs(out, "w:sectPrChange", revision_attribute_list(ctx, s.fmt_change->rev));
        out.append("<w:sectPr>");
        write_section_properties(out, s.fmt_change->old, &issues);
        out.append("</w:sectPr></w:sectPrChange>");
    }
    out.append("</w:sectPr>");
    ctx.note_issues(issues);
}

}  // namespace tressel::docx

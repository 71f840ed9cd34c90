// What one paragraph control becomes: an inline object at its anchor,
// nothing but a change of the section's settings (columns, headers and
// footers, the page number), or an error.

#include <algorithm>

#include "model/walk.h"
#include "renderer/pagination/column_areas.h"
#include "worker/hwp_to_word/context.h"

namespace mirn::hwp_to_word {

namespace {

// Turns one control into an object for its anchor, an empty optional when nothing goes inline, or
// an error. convert_control_to_word picks the branch by control kind, and much of the outcome
// travels through the shared context: section properties, header and footer slots, the pending
// page number, the drawing depth and the report. Number formats take two steps: a shape code
// becomes a Word format with an exactness flag, then a field switch is added where the format
// differs from the one the field shows unaided. section_page_number_format scans a whole section
// before choosing its format.
constexpr uint32_t kIndexMarkId = model::make_ctrl_id("idxm");
constexpr size_t kFormNameLimit = 1024;

// The story is inserted first because the slots hold only its id; if insertion fails, no slot or
// setting has changed.
Result<void> convert_header_footer(HwpToWordContext& ctx, const model::HeaderFooter& hf, bool footer) {
    auto id = insert_word_story(ctx, footer ? doc::StoryKind::Footer : doc::StoryKind::Header, hf.paragraphs);
    if (!id) return std::unexpected(std::move(id.error()));
    // A reference into the document settings, not a per-section flag: once a control sets it,
    // nothing here clears it, so it also affects sections converted later.
    bool& even_and_odd = ctx.document.settings.even_and_odd_headers;
    // The section's pages choose the word sections' stories.
    if (ctx.stories_by_pages) {
        // The key is the control's address in the model, so the model must stay in place for as
        // long as this map is looked up.
        ctx.furniture_stories[&hf] = *id;
        if (hf.apply != model::HeaderFooterApply::Both) even_and_odd = true;
        return {};
    }
    doc::HeaderSet& set = footer ? ctx.section_props.footers : ctx.section_props.headers;
    // Copied by value before the switch overwrites the slots; the cleanup below needs the ids that
    // were there.
    const std::optional<uint32_t> before[] = {set.default_, set.even};
    switch (hf.apply) {
        case model::HeaderFooterApply::Both:
            set.default_ = *id;
            // With the setting on, even pages read their own slot, so a story for both kinds of
            // page must fill it too or those pages would keep the earlier one.
            if (even_and_odd) set.even = *id;
            (footer ? ctx.both_footer : ctx.both_header) = *id;
            break;
        case model::HeaderFooterApply::Even:
            set.even = *id;
            even_and_odd = true;
            break;
        case model::HeaderFooterApply::Odd:
            set.default_ = *id;
            even_and_odd = true;
            break;
    }
    // A later control of the section replaces the earlier one in its slots;
    // a story no slot names any more would stay in the package as a part
    // nothing refers to, so it goes.
    const std::optional<uint32_t>& both = footer ? ctx.both_footer : ctx.both_header;
    // For example, with the setting off, story 5 for both pages followed by story 7 leaves 7 in
    // the default slot, so 5 is erased unless kept_stories holds it. If an odd-page story 9
    // follows 5 instead, 5 leaves the slot but stays, because it is still the recorded story for
    // both pages.
    for (const std::optional<uint32_t>& old : before)
        if (old && old != set.default_ && old != set.even && old != set.first && old != both &&
            !ctx.kept_stories.contains(*old))
            ctx.document.parts.erase(*old);
    return {};
}

std::string_view auto_number_instr(model::NumberType t) {
    switch (t) {
        case model::NumberType::Page: return "PAGE";
        case model::NumberType::Footnote: return "SEQ Footnote";
        case model::NumberType::Endnote: return "SEQ Endnote";
        case model::NumberType::Picture: return "SEQ Figure";
        case model::NumberType::Table: return "SEQ Table";
        case model::NumberType::Equation: return "SEQ Equation";
        case model::NumberType::TotalPage: return "NUMPAGES";
    }
    // Reached only by a value outside the listed enumerators, which is then treated as a page
    // number.
    return "PAGE";
}

// An automatic number's field instruction: a page number takes the
// section's page number format, any other number digits.
std::string auto_number_field_instr(HwpToWordContext& ctx, const model::AutoNumber& an) {
    const doc::NumFmt plain =
        an.number_type == model::NumberType::Page ? ctx.page_number_format : doc::NumFmt::Decimal;
    // A footnote number of shape 2 gives "SEQ Footnote \* ROMAN": upper Roman differs from the
    // plain decimal, so the switch is written.
    return std::string(auto_number_instr(an.number_type)) + number_field_switch(ctx, an.format, plain, "autoNumber");
}

doc::InlineObject plain_field(std::string instr, std::string result) {
    doc::obj::Field f;
    f.instr = std::move(instr);
    f.result = std::move(result);
    return {std::move(f)};
}

// A hyperlink target inside the instruction's quotes: backslashes doubled
// (a field argument reads "\" as an escape), quotes as %22.
std::string hyperlink_target(std::string_view target) {
    std::string out;
    out.reserve(target.size());
    for (char c : target) {
        // The target C:\a"b becomes C:\\a%22b; a bare quote would end the quoted argument early.
        if (c == '\\') out += "\\\\";
        else if (c == '"') out += "%22";
        else out.push_back(c);
    }
    return out;
}

doc::InlineObject ruby_of(const HwpToWordContext& ctx, const model::Dutmal& d) {
    doc::obj::Ruby r;
    r.base = d.main_text;
    r.ruby = d.sub_text;
    r.lang = "ko-KR";
    r.props = char_props_from_char_shape(ctx, d.style_id, 0);
    // Only the low byte counts, with a floor of 50, so a stored ratio of 0 gives 50 and the next
    // line makes the ruby 5 points against a base of 10.
    const uint32_t ratio = std::max<uint32_t>(50, d.size_ratio & 0xFF);
    r.size = static_cast<float>(ratio) * 10.0f / 100.0f;
    r.raise = d.position_bottom ? -5.0f : 10.0f;
    r.base_size = 10.0f;
    r.align = d.alignment == 0 ? doc::RubyAlign::Left : d.alignment == 1 ? doc::RubyAlign::Right : doc::RubyAlign::Center;
    return {std::move(r)};
}

// Columns of their own widths, as drel lays them out in the text width;
// Word takes each column's width and the space after it in points (none
// after the last). Equal columns keep Word's even split.
void set_column_widths(doc::SectionProps& s, const model::ColumnDef& c) {
    // Cleared before the early returns, so widths from an earlier column definition cannot outlive
    // it; an empty list means the even split.
    s.columns.widths.clear();
    // Reads the page width, margins and gutter from the section properties, so these must be set
    // before a column definition is converted.
    const double text = double(s.page_w) - s.margin_left - s.margin_right - s.gutter;
    // Written as a negated comparison so that NaN is turned away along with zero and negative
    // widths.
    if (!(text > 0.0)) return;
    const std::vector<drel::text::ColumnExtent> listed = drel::text::listed_column_extents(c, text, 72.0);
    double total = 0.0;
    for (size_t i = 0; i < listed.size(); ++i) total += listed[i].width + (i + 1 < listed.size() ? listed[i].gap : 0.0);
    // An empty list also ends here, since its total stays 0.
    if (!(total > 0.0)) return;
    for (size_t i = 0; i < listed.size(); ++i)
        s.columns.widths.emplace_back(static_cast<float>(listed[i].width),
                                      static_cast<float>(i + 1 < listed.size() ? listed[i].gap : 0.0));
}

}  // namespace

// The second value tells whether the Word format matches the shape. Shapes 4 and 6 both become
// upper letters, but only 4 is exact; an unlisted shape falls back to inexact decimal.
WordNumberFormat word_number_format(uint8_t shape) {
    using F = doc::NumFmt;
    switch (shape) {
        case 0: return {F::Decimal, true};
        case 1: return {F::DecimalEnclosedCircle, true};
        case 2: return {F::UpperRoman, true};
        case 3: return {F::LowerRoman, true};
        case 4: return {F::UpperLetter, true};
        case 5: return {F::LowerLetter, true};
        case 6: return {F::UpperLetter, false};
        case 7: return {F::LowerLetter, false};
        case 8: return {F::Ganada, true};
        case 9: return {F::Ganada, false};
        case 10: return {F::Chosung, true};
        case 11: return {F::Chosung, false};
        case 12: return {F::KoreanCounting, true};
        case 13: return {F::KoreanDigital2, false};
        case 14: return {F::IdeographEnclosedCircle, true};
        case 15: return {F::IdeographTraditional, false};
        case 16: return {F::IdeographTraditional, true};
        default: return {F::Decimal, false};
    }
}

// Decimal must keep returning a value: number_field_switch dereferences that result without
// checking it.
std::optional<std::string_view> number_format_switch(doc::NumFmt fmt) {
    switch (fmt) {
        case doc::NumFmt::Decimal: return " \\* Arabic";
        case doc::NumFmt::UpperRoman: return " \\* ROMAN";
        case doc::NumFmt::LowerRoman: return " \\* roman";
        case doc::NumFmt::UpperLetter: return " \\* ALPHABETIC";
        case doc::NumFmt::LowerLetter: return " \\* alphabetic";
        default: return std::nullopt;
    }
}

std::string number_field_switch(HwpToWordContext& ctx, uint8_t shape, doc::NumFmt plain, std::string_view kind) {
    const WordNumberFormat f = word_number_format(shape);
    const bool letters = f.fmt == doc::NumFmt::UpperLetter || f.fmt == doc::NumFmt::LowerLetter;
    std::string out;
    bool exact = f.exact;
    // A format equal to the plain one needs no switch, since the field shows it unaided. Letters
    // are the exception and get their switch even then.
    if (f.fmt != plain || letters) {
        if (const auto sw = number_format_switch(f.fmt)) {
            out = *sw;
        } else {
            // No switch can express the format, so digits stand in. They must be requested when
            // the plain format is not decimal: shape 8 in an upper Roman section gives " \*
            // Arabic", while over plain decimal it gives an empty string. Both cases are reported
            // as approximated.
            if (plain != doc::NumFmt::Decimal) out = *number_format_switch(doc::NumFmt::Decimal);
            exact = false;
        }
    }
    if (!exact) record_item(ctx.report, "number/", kind, "native-decomposed", "NUMBER_FORMAT_APPROXIMATED");
    return out;
}

// The two candidates are gathered differently: the last page number position wins, while for page
// auto numbers the first whose format has no switch wins.
doc::NumFmt section_page_number_format(const model::Section& section) {
    std::optional<model::PageNumberPos> position;
    std::optional<doc::NumFmt> unswitched;
    model::for_each_paragraph_deep(section.paragraphs, [&](const model::HwpParagraph& p) {
        for (const model::Control& c : p.controls) {
            if (const model::PageNumberPos* pos = c.page_number_pos()) {
                position = *pos;
            } else if (const model::AutoNumber* an = c.auto_number();
                       an && an->number_type == model::NumberType::Page && !unswitched) {
                const doc::NumFmt f = word_number_format(an->format).fmt;
                if (!number_format_switch(f)) unswitched = f;
            }
        }
    });
    // Position 0 does not choose the format, even if an earlier control had another position,
    // because only the last one was kept.
    if (position && position->position != 0) return word_number_format(position->format).fmt;
    // A page number of shape 8 with no usable position makes the section Ganada, a format that a
    // field could not request by a switch.
    return unswitched.value_or(doc::NumFmt::Decimal);
}

Result<std::optional<doc::InlineObject>> convert_control_to_word(HwpToWordContext& ctx, const model::Control& control) {
    using K = model::ControlKind;
    using Out = std::optional<doc::InlineObject>;
    switch (control.kind()) {
        case K::SectionDef:
        case K::NewNumber:
        case K::PageHide:
            return Out{};
        case K::ColumnDef: {
            const model::ColumnDef& c = *control.column_def();
            // A stored count of 0 means one column.
            ctx.section_props.columns.count = c.column_count == 0 ? 1 : c.column_count;
            // A negative gap (the model keeps it unsigned) gives no space.
            ctx.section_props.columns.space =
                static_cast<float>(std::max<int16_t>(static_cast<int16_t>(c.spacing), 0)) / 100.0f;
            // Word's separator is a plain line: whether one is drawn is all that carries over.
            ctx.section_props.columns.separator = c.separator_type != 0 && ctx.section_props.columns.count > 1;
            set_column_widths(ctx.section_props, c);
            return Out{};
        }
        case K::Shape: {
            // Checked before the increment, so a refused shape leaves the depth unchanged.
            if (ctx.depth >= kDrawingDepthLimit) return fail("DRAWING_DEPTH_LIMIT");
            ctx.depth += 1;
            auto r = convert_graphic_to_word(ctx, *control.shape());
            // The result is held rather than returned at once so that the depth is restored on
            // failure too.
            ctx.depth -= 1;
            // Success may still carry no object, so both levels are tested before the object is
            // adjusted.
            if (r && *r) {
                place_from_furniture_area(ctx, **r);
                keep_wrap_off_outline(ctx, **r);
            }
            return r;
        }
        case K::Picture: {
            auto r = convert_picture_to_word(ctx, *control.picture());
            if (r && *r) {
                place_from_furniture_area(ctx, **r);
                keep_wrap_off_outline(ctx, **r);
            }
            return r;
        }
        case K::Header:
        case K::Footer: {
            if (auto r = convert_header_footer(ctx, *control.header_footer(), control.kind() == K::Footer); !r)
                return std::unexpected(std::move(r.error()));
            return Out{};
        }
        case K::Footnote:
        case K::Endnote: {
            const model::Note& note = *control.note();
            const doc::NoteKind kind = control.kind() == K::Footnote ? doc::NoteKind::Footnote : doc::NoteKind::Endnote;
            auto id = convert_note_to_word(ctx, kind, note.paragraphs, note.prefix_char, note.suffix_char);
            if (!id) return std::unexpected(std::move(id.error()));
            return Out{doc::InlineObject{doc::obj::NoteRef{kind, *id, ""}}};
        }
        case K::AutoNumber: {
            const model::AutoNumber& an = *control.auto_number();
            // A number of the note's own kind inside that note is its mark, so it becomes a
            // reference to the current story. A footnote number inside an endnote fails this test
            // and becomes a SEQ field.
            if (ctx.current_note &&
                ((an.number_type == model::NumberType::Footnote && ctx.current_note->kind == doc::NoteKind::Footnote) ||
                 (an.number_type == model::NumberType::Endnote && ctx.current_note->kind == doc::NoteKind::Endnote)))
                return Out{doc::InlineObject{doc::obj::NoteRef{ctx.current_note->kind, ctx.current_note->story, ""}}};
            // The number stored in the model becomes the field's result text.
            return Out{plain_field(auto_number_field_instr(ctx, an), std::to_string(an.number))};
        }
        case K::PageNumberPos:
            // Nothing is placed at the anchor; the whole control is kept in the context, and a
            // later one overwrites it.
            ctx.pending_page_number = *control.page_number_pos();
            return Out{};
        case K::Hyperlink: {
            const model::Hyperlink& h = *control.hyperlink();
            return Out{plain_field("HYPERLINK \"" + hyperlink_target(h.target) + "\"", h.text)};
        }
        case K::Dutmal:
            return Out{ruby_of(ctx, *control.dutmal())};
        case K::CharOverlap:
            return convert_char_overlap_to_word(ctx, *control.char_overlap());
        case K::Equation:
            // Counted before conversion, so an equation that fails to convert is still in the
            // source count.
            ctx.report.source.equations += 1;
            return convert_equation_to_word(ctx, *control.equation());
        case K::FormObject: {
            const model::FormObject& form = *control.form_object();
            // A name of exactly 1024 passes; 1025 fails before any conversion starts.
            if (form.name.size() > kFormNameLimit) return fail("FORM_NAME_LIMIT");
            return convert_form_to_word(ctx, form);
        }
        case K::Unknown: {
            // An index mark has no place in the word text; anything else
            // unknown cannot be carried at all.
            if (control.unknown()->ctrl_id == kIndexMarkId) {
                // The loss is reported, but the conversion goes on, unlike the failure below.
                record_item(ctx.report, "control/", "indexMark", "excluded", "UNMAPPED_CONTROL");
                return Out{};
            }
            return fail("UNMAPPED_CONTROL:unknown");
        }
        case K::Table:
        case K::Bookmark:
        case K::HiddenComment:
        case K::Field:
            // The paragraph conversion handles these itself.
            return Out{};
    }
    return Out{};
}

}  // namespace mirn::hwp_to_word

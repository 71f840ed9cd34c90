/*
 * Builds the settings part as one string, one element after another in a fixed order, and returns
 * it either alone or merged into the settings part kept from the source. An attached template is
 * resolved first, because its relationship id must be known before its element is written. Model
 * values are clamped or replaced by a default on the way out, so odd numbers in the model still
 * give in-range attributes. The generated text is complete before merge_settings sees it, and it
 * is also the result when the merge gives none.
 */
#include "docx/write/settings_writer.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <string_view>

#include "base/utf.h"
#include "docx/protection.h"
#include "docx/write/prop_writers.h"
#include "docx/write/settings_merge.h"
#include "docx/xml_write.h"

namespace tressel::docx {

namespace {

// Relationship type under which the template is registered; the settings element then carries
// nothing but the resulting r:id.
inline constexpr std::string_view kAttachedTemplate =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/attachedTemplate";

// Twentieths of a point, clamped; not a number gives 0.
long long twentieths(float points, float lo, float hi) {
    // Infinity gives 0 as well, not the nearer limit. The test comes first because clamping cannot
    // repair a NaN and rounding one to an integer has no defined value. With limits 0 and 1584, 36
    // points give 720 and 2000 points give 31680.
    if (!std::isfinite(points)) return 0;
    return std::llround(static_cast<double>(std::clamp(points, lo, hi)) * 20.0);
}

void flag(std::string& out, bool on, std::string_view element) {
    if (!on) return;
    out.push_back('<');
    out.append(element);
    out.append("/>");
}

// The note properties, then, when the package has a part for the kind, the
// ids of its separators and of its continuation notice.
void note_pr(std::string& out, std::string_view element, std::string_view note, const doc::NoteProps& props, bool part,
             const doc::SpecialNotes& specials) {
    fmt::format_to(std::back_inserter(out), "<{}>", element);
    write_note_properties(out, props);
    // The ids agree with note_number_at: -1 and 0 are the separators, 1 is the continuation
    // notice, and ordinary notes start at 1 or, when there is a notice, at 2. Changing one side
    // alone would make ids collide.
    if (part || specials.separator || specials.continuation_separator || specials.continuation_notice) {
        fmt::format_to(std::back_inserter(out), "<{0} w:id=\"-1\"/><{0} w:id=\"0\"/>", note);
        if (specials.continuation_notice) fmt::format_to(std::back_inserter(out), "<{} w:id=\"1\"/>", note);
    }
    fmt::format_to(std::back_inserter(out), "</{}>", element);
}

void zoom(std::string& out, const doc::DocumentSettings& s) {
    using K = doc::ZoomKind;
    // An unset zoom still yields an element, with 100 percent; the stored percentage is not looked
    // at in this case.
    if (s.zoom_kind == K::Unset) {
        out.append("<w:zoom w:percent=\"100\"/>");
        return;
    }
    out.append("<w:zoom");
    switch (s.zoom_kind) {
        case K::FullPage: append_attr(out, "w:val", "fullPage"); break;
        case K::BestFit: append_attr(out, "w:val", "bestFit"); break;
        case K::TextFit: append_attr(out, "w:val", "textFit"); break;
        default: break;
    }
    // The percentage is written for the named zoom kinds too, held to 10 to 500, so a stored 0
    // becomes 10.
    append_attr_int(out, "w:percent", std::clamp<uint32_t>(s.zoom_percent, 10, 500));
    out.append("/>");
}

// Three states: an empty optional writes nothing, while false writes an explicit "0". `flag`
// cannot tell those two apart, so settings where the difference matters come through here.
void on_off_val(std::string& out, std::string_view element, const std::optional<bool>& value) {
    if (value) write_val_element(out, element, *value ? "1" : "0");
}

void append_math_val(std::string& out, std::string_view element, std::string_view value) {
    out.push_back('<');
    out.append(element);
    append_attr(out, "m:val", value);
    out.append("/>");
}

void math_settings(std::string& out, const doc::MathSettings& m) {
    static constexpr std::string_view kBreaks[] = {"before", "after", "repeat"};
    static constexpr std::string_view kSubtractions[] = {"--", "-+", "+-"};
    // The enum values serve as table indexes, so their order must match the two tables. A value of
    // 3 or more falls back to the first entry, "before" or "--", instead of reading past the end.
    const auto brk = static_cast<size_t>(m.brk_bin);
    const auto sub = static_cast<size_t>(m.brk_bin_sub);
    out.append("<m:mathPr>");
    append_math_val(out, "m:brkBin", kBreaks[brk < 3 ? brk : 0]);
    append_math_val(out, "m:brkBinSub", kSubtractions[sub < 3 ? sub : 0]);
    if (m.wrap_right) {
        out.append("<m:wrapRight/>");
    } else {
        // The fallback is chosen before the conversion because `twentieths` would turn a
        // non-finite indent into 0; this way it becomes 72 points, written as 1440.
        const float indent = std::isfinite(m.wrap_indent) ? m.wrap_indent : 72.0f;
        append_math_val(out, "m:wrapIndent", std::to_string(twentieths(indent, 0, 1584)));
    }
    out.append("</m:mathPr>");
}

// The protection element, while the settings hold an edit restriction:
// `w:edit` (left out for "none"), `w:formatting`, `w:enforcement`, then the
// first kept value of each hash attribute in their fixed order, whatever
// order they were read in. Hashes are written as read, never computed.
void document_protection(std::string& out, const doc::DocumentSettings& s) {
    // Without an edit restriction nothing is written, even if formatting protection or hash
    // attributes are set.
    if (!s.protection_edit) return;
    out.append("<w:documentProtection");
    if (*s.protection_edit != "none") append_attr(out, "w:edit", *s.protection_edit);
    if (s.protection_formatting) append_attr(out, "w:formatting", "1");
    append_attr(out, "w:enforcement", "1");
    for (std::string_view name : kProtectionHashAttributes) {
        const auto it = std::find_if(s.protection_attributes.begin(), s.protection_attributes.end(),
                                     [&](const auto& pair) { return pair.first == name; });
        if (it != s.protection_attributes.end()) append_attr(out, name, it->second);
    }
    out.append("/>");
}

}  // namespace

std::string write_settings_part(const doc::WordDocument& d, SettingsNotes notes, RelationshipSet& rels) {
    const auto& s = d.settings;
    std::string template_id;
    if (s.attached_template) {
        // A template name of white space alone counts as none: no relationship is added and the
        // element further down is skipped.
        const std::string_view trimmed = drel::base::trim_unicode_white_space(*s.attached_template);
        if (!trimmed.empty()) template_id = rels.add(kAttachedTemplate, std::string(trimmed), true);
    }
    std::string out = xml_declaration();
    out.append("<w:settings");
    for (const auto& a : root_namespace_attrs()) append_attr(out, a.name, a.value);
    out.push_back('>');
    // From here to the closing tag the calls follow the schema order of the settings children, so
    // a new element has to go in at its schema place rather than at the end.
    zoom(out, s);
    flag(out, s.remove_personal_information, "w:removePersonalInformation");
    flag(out, s.remove_date_and_time, "w:removeDateAndTime");
    // A page background is shown, whether or not its picture is in the media store.
    flag(out, s.display_background_shape || s.background_color || s.background_picture, "w:displayBackgroundShape");
    flag(out, s.mirror_margins, "w:mirrorMargins");
    if (!template_id.empty()) {
        out.append("<w:attachedTemplate");
        append_attr(out, "r:id", template_id);
        out.append("/>");
    }
    flag(out, s.link_styles, "w:linkStyles");
    // Written just for the departure from the default: showing insertions and deletions needs no
    // element. Move tracking and hyphenation of capitals below are inverted in the same way.
    if (!s.show_insertions_and_deletions) out.append("<w:revisionView w:insDel=\"0\"/>");
    flag(out, s.track_revisions, "w:trackRevisions");
    flag(out, !s.track_moves, "w:doNotTrackMoves");
    document_protection(out, s);
    // Unlike the spacings below this is written even at its default. The lower limit of 1 point
    // keeps a zero or negative stop at 20 twentieths.
    write_val_element_int(out, "w:defaultTabStop", twentieths(s.default_tab_stop, 1, 1584));
    flag(out, s.auto_hyphenation, "w:autoHyphenation");
    if (s.consecutive_hyphen_limit != 0)
        write_val_element_int(out, "w:consecutiveHyphenLimit", std::min<uint32_t>(s.consecutive_hyphen_limit, 32767));
    // 18 points, 360 twentieths, is the default and is left out; the tolerance absorbs float
    // rounding. A non-finite zone is left out too.
    if (std::isfinite(s.hyphenation_zone) && std::fabs(s.hyphenation_zone - 18.0f) > 0.01f)
        write_val_element_int(out, "w:hyphenationZone", twentieths(s.hyphenation_zone, 0, 1584));
    flag(out, !s.hyphenate_caps, "w:doNotHyphenateCaps");
    flag(out, s.even_and_odd_headers, "w:evenAndOddHeaders");
    // Both grid spacings default to 9 points, written as 180 twentieths, and are skipped within
    // 0.01 of it. Small values are raised to half a point, so 0 is written as 10.
    for (const auto& [element, spacing] : {std::pair{"w:drawingGridHorizontalSpacing", s.drawing_grid_horizontal_spacing},
                                           std::pair{"w:drawingGridVerticalSpacing", s.drawing_grid_vertical_spacing}})
        if (std::isfinite(spacing) && std::fabs(spacing - 9.0f) > 0.01f)
            write_val_element_int(out, element, twentieths(spacing, 0.5f, 1584));
    write_val_element(out, "w:characterSpacingControl",
                      s.character_spacing_control && !s.character_spacing_control->empty()
                          ? std::string_view(*s.character_spacing_control)
                          : std::string_view("doNotCompress"));
    note_pr(out, "w:footnotePr", "w:footnote", s.footnote_pr, notes.footnotes, d.footnote_specials);
    note_pr(out, "w:endnotePr", "w:endnote", s.endnote_pr, notes.endnotes, d.endnote_specials);
    out.append("<w:compat>");
    on_off_val(out, "w:balanceSingleByteDoubleByteWidth", s.balance_single_byte_double_byte_width);
    flag(out, s.do_not_use_html_paragraph_auto_spacing, "w:doNotUseHTMLParagraphAutoSpacing");
    on_off_val(out, "w:doNotWrapTextWithPunct", s.do_not_wrap_text_with_punct);
    flag(out, s.allow_space_of_same_style_in_table, "w:allowSpaceOfSameStyleInTable");
    // The compatibility mode is written on each save and held to 11 to 15; a mode of 0 becomes 11.
    fmt::format_to(std::back_inserter(out),
                   "<w:compatSetting w:name=\"compatibilityMode\" w:uri=\"{}\" w:val=\"{}\"/></w:compat>", WORD_COMPAT_URI,
                   std::clamp<uint32_t>(s.compatibility_mode, 11, 15));
    if (s.math) math_settings(out, *s.math);
    // Pictures stay as they are unless the document says otherwise.
    on_off_val(out, "w:doNotAutoCompressPictures",
               s.do_not_auto_compress_pictures ? s.do_not_auto_compress_pictures
               : d.media.empty()               ? std::nullopt
                                               : std::optional<bool>(true));
    out.append("</w:settings>");
    // The merge works on finished text, so it must stay the last step. The kept bytes are viewed,
    // not copied, and the view lives no longer than this block.
    if (const auto it = d.side_data.find(std::string(kSettingsOrigKey)); it != d.side_data.end() && it->second) {
        const std::string_view kept(reinterpret_cast<const char*>(it->second->data()), it->second->size());
        if (auto merged = merge_settings(kept, out)) return std::move(*merged);
    }
    return out;
}

}  // namespace tressel::docx

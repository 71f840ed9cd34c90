#include "docx/write/settings_writer.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <string_view>

#include "base/utf.h"
#include "docx/protection.h"
#include "docx/write/fragment_check.h"
#include "docx/write/prop_writers.h"
#include "docx/write/settings_merge.h"
#include "docx/xml_write.h"

namespace tressel::docx {

namespace {

inline constexpr std::string_view kAttachedTemplate =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/attachedTemplate";

// Twentieths of a point, clamped; not a number gives 0.
long long twentieths(float points, float lo, float hi) {
    if (!std::isfinite(points)) return 0;
    return std::llround(static_cast<double>(std::clamp(points, lo, hi)) * 20.0);
}

void flag(std::string& out, bool on, std::string_view element) {
    if (!on) return;
    out.push_back('<');
    out.append(element);
    out.append("/>");
}

void note_pr(std::string& out, std::string_view element, std::string_view note, const doc::NoteProps& props, bool part) {
    fmt::format_to(std::back_inserter(out), "<{}>", element);
    write_note_properties(out, props);
    if (part) fmt::format_to(std::back_inserter(out), "<{0} w:id=\"-1\"/><{0} w:id=\"0\"/>", note);
    fmt::format_to(std::back_inserter(out), "</{}>", element);
}

// The protection element, while the settings hold an edit restriction:
// `w:edit` (left out for "none"), `w:formatting`, `w:enforcement`, then the
// first kept value of each hash attribute in their fixed order, whatever
// order they were read in. Hashes are written as read, never computed.
void document_protection(std::string& out, const doc::DocumentSettings& s) {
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
        const std::string_view trimmed = drel::base::trim_unicode_white_space(*s.attached_template);
        if (!trimmed.empty()) template_id = rels.add(kAttachedTemplate, std::string(trimmed), true);
    }
    std::string out = xml_declaration();
    out.append("<w:settings");
    for (const auto& a : root_namespace_attrs()) append_attr(out, a.name, a.value);
    out.push_back('>');
    // The stored percentage, clamped; none stored writes none, so that the
    // document reads back as it was.
    if (s.zoom) fmt::format_to(std::back_inserter(out), "<w:zoom w:percent=\"{}\"/>", std::clamp<uint32_t>(*s.zoom, 10, 500));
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
    if (!s.show_insertions_and_deletions) out.append("<w:revisionView w:insDel=\"0\"/>");
    flag(out, s.track_revisions, "w:trackRevisions");
    flag(out, !s.track_moves, "w:doNotTrackMoves");
    document_protection(out, s);
    write_val_element_int(out, "w:defaultTabStop", twentieths(s.default_tab_stop, 1, 1584));
    flag(out, s.auto_hyphenation, "w:autoHyphenation");
    if (s.consecutive_hyphen_limit != 0)
        write_val_element_int(out, "w:consecutiveHyphenLimit", std::min<uint32_t>(s.consecutive_hyphen_limit, 32767));
    if (std::isfinite(s.hyphenation_zone) && std::fabs(s.hyphenation_zone - 18.0f) > 0.01f)
        write_val_element_int(out, "w:hyphenationZone", twentieths(s.hyphenation_zone, 0, 1584));
    flag(out, !s.hyphenate_caps, "w:doNotHyphenateCaps");
    flag(out, s.even_and_odd_headers, "w:evenAndOddHeaders");
    for (const auto& [element, spacing] : {std::pair{"w:drawingGridHorizontalSpacing", s.drawing_grid_horizontal_spacing},
                                           std::pair{"w:drawingGridVerticalSpacing", s.drawing_grid_vertical_spacing}})
        if (std::isfinite(spacing) && std::fabs(spacing - 9.0f) > 0.01f)
            write_val_element_int(out, element, twentieths(spacing, 0.5f, 1584));
    write_val_element(out, "w:characterSpacingControl",
                      s.character_spacing_control && !s.character_spacing_control->empty()
                          ? std::string_view(*s.character_spacing_control)
                          : std::string_view("doNotCompress"));
    note_pr(out, "w:footnotePr", "w:footnote", s.footnote_pr, notes.footnotes);
    note_pr(out, "w:endnotePr", "w:endnote", s.endnote_pr, notes.endnotes);
    out.append("<w:compat>");
    if (s.balance_single_byte_double_byte_width) out.append("<w:balanceSingleByteDoubleByteWidth w:val=\"1\"/>");
    flag(out, s.do_not_use_html_paragraph_auto_spacing, "w:doNotUseHTMLParagraphAutoSpacing");
    if (s.do_not_wrap_text_with_punct) out.append("<w:doNotWrapTextWithPunct w:val=\"1\"/>");
    flag(out, s.allow_space_of_same_style_in_table, "w:allowSpaceOfSameStyleInTable");
    fmt::format_to(std::back_inserter(out),
                   "<w:compatSetting w:name=\"compatibilityMode\" w:uri=\"{}\" w:val=\"{}\"/></w:compat>", WORD_COMPAT_URI,
                   std::clamp<uint32_t>(s.compatibility_mode, 11, 15));
    // The math settings as read, while they are one sound element.
    if (s.math_props && !check_kept_fragment(*s.math_props, FragmentKind::Named, "m:mathPr")) out.append(*s.math_props);
    if (s.do_not_auto_compress_pictures) out.append("<w:doNotAutoCompressPictures w:val=\"1\"/>");
    out.append("</w:settings>");
    if (const auto it = d.side_data.find(std::string(kSettingsOrigKey)); it != d.side_data.end() && it->second) {
        const std::string_view kept(reinterpret_cast<const char*>(it->second->data()), it->second->size());
        if (auto merged = merge_settings(kept, out)) return std::move(*merged);
    }
    return out;
}

}  // namespace tressel::docx

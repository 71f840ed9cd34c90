// The settings part: the modelled settings, the colour-scheme mapping and
// the theme font languages.
#include <array>
#include <memory>
#include <string>

#include "docx/math/omml.h"
#include "docx/read/package_readers.h"
#include "docx/read/props/section_props.h"
#include "docx/protection.h"
#include "docx/read/props/value_readers.h"
#include "docx/styles/script_tags.h"
#include "docx/values.h"
#include "docx/write/settings_merge.h"
#include "docx/xml_write.h"
#include "word/doc/enums.h"

namespace tressel::docx {
namespace {

// The position in this list is the index into the colour mapping, so the order must agree with the
// numbers in mapping_value: "w:t1" is entry 0, whose own colour is "dark1", also 0.
constexpr std::array<std::string_view, doc::kThemeColorCount> kMappingAttrs = {
    "w:t1",      "w:bg1",     "w:t2",      "w:bg2",      "w:accent1",  "w:accent2",
    "w:accent3", "w:accent4", "w:accent5", "w:accent6", "w:hyperlink", "w:followedHyperlink"};

// The match is exact, case included. An unknown name gives nothing, and the caller then leaves
// that entry at its own index.
std::optional<uint8_t> mapping_value(std::string_view v) {
    constexpr std::pair<std::string_view, uint8_t> kValues[] = {
        {"dark1", 0},   {"light1", 1},  {"dark2", 2},   {"light2", 3},     {"accent1", 4},           {"accent2", 5},
        {"accent3", 6}, {"accent4", 7}, {"accent5", 8}, {"accent6", 9},    {"hyperlink", 10}, {"followedHyperlink", 11}};
    for (const auto& [name, i] : kValues)
        if (name == v) return i;
    return std::nullopt;
}

std::optional<float> val_length(const XmlElement& e) { return xml_attr_length(e, "w:val"); }

// A missing, negative or too large value reads as absent, so callers keep what they had: "-1" does
// not wrap round to 4294967295.
std::optional<uint32_t> val_u32(const XmlElement& e) {
    const auto v = xml_attr_int(e, "w:val");
    if (!v || *v < 0 || *v > UINT32_MAX) return std::nullopt;
    return static_cast<uint32_t>(*v);
}

doc::NoteProps read_notes(const XmlElement& e) {
    doc::NoteProps p = read_note_properties(e, false);
    // The number format is replaced only when the child is present; otherwise the result of
    // read_note_properties stands.
    if (const auto fmt = xml_child_val(e, "w:numFmt")) p.num_fmt = doc::parse_num_fmt(*fmt);
    return p;
}

// The zoom: its kind from `w:val` (percentage alone for any other value),
// its percentage when readable. A percentage of 100 without a kind is what
// an unset zoom writes, and reads as unset.
void read_zoom(const XmlElement& e, doc::DocumentSettings& s) {
    using K = doc::ZoomKind;
    const std::string_view val = xml_attr(e, "w:val").value_or("");
    const K kind = val == "fullPage" ? K::FullPage : val == "bestFit" ? K::BestFit : val == "textFit" ? K::TextFit
                                                                                                       : K::PercentOnly;
    uint32_t percent = 100;
    if (const auto p = xml_attr_int(e, "w:percent"); p && *p >= 0 && *p <= UINT32_MAX) percent = static_cast<uint32_t>(*p);
    // Percentage 100 with no kind gives Unset, 120 with no kind gives PercentOnly, and "fullPage"
    // with 100 stays FullPage. An unreadable percentage counts as 100, so without a kind it also
    // ends as Unset.
    s.zoom_kind = kind == K::PercentOnly && percent == 100 ? K::Unset : kind;
    s.zoom_percent = percent;
}

// Elements are applied in document order, so a repeated one overrides the earlier. Flags that do
// not appear keep their current value.
void read_compat(const XmlElement& compat, doc::DocumentSettings& s) {
    for (const XmlNode& n : compat.children) {
        const XmlElement* c = n.element();
        if (!c) continue;
        if (c->name == "w:compatSetting") {
            // These elements are name and value pairs, of which only the compatibility mode is
            // modelled. If its value is unreadable, the mode set before the loop in
            // read_settings_root remains.
            if (xml_attr(*c, "w:name").value_or("") != "compatibilityMode") continue;
            if (const auto v = val_u32(*c)) s.compatibility_mode = *v;
        } else if (c->name == "w:balanceSingleByteDoubleByteWidth") {
            s.balance_single_byte_double_byte_width = read_on_off(*c);
        } else if (c->name == "w:doNotUseHTMLParagraphAutoSpacing") {
            s.do_not_use_html_paragraph_auto_spacing = read_on_off(*c);
        } else if (c->name == "w:doNotWrapTextWithPunct") {
            s.do_not_wrap_text_with_punct = read_on_off(*c);
        } else if (c->name == "w:allowSpaceOfSameStyleInTable") {
            s.allow_space_of_same_style_in_table = read_on_off(*c);
        }
    }
}

// An enforced protection into the settings: the edit restriction
// (trimmed; "none" when absent or empty), formatting protection and the
// hash attributes in document order, an unprefixed name read as its "w:"
// form. The names of other attributes are given to `warn`, never values.
bool read_document_protection(const XmlElement& e, doc::DocumentSettings& s, const WarningSink& warn) {
    // Without enforcement nothing is written to the settings, and the attributes are not reported
    // either.
    if (!protection_enforced(e)) return false;
    const auto edit = xml_attr(e, "w:edit");
    const std::string_view restriction = edit ? trim_unicode_space(*edit) : std::string_view();
    s.protection_edit = std::string(restriction.empty() ? std::string_view("none") : restriction);
    const auto formatting = xml_attr(e, "w:formatting");
    s.protection_formatting = formatting && protection_flag_on(*formatting);
    s.protection_attributes.clear();
    for (const XmlAttribute& a : e.attributes) {
        // The name is completed before the comparisons, so "hash" and "w:hash" are treated alike,
        // and the kept attribute carries the prefixed form. The warning below shows the name as
        // the file wrote it.
        std::string name = a.name.find(':') == std::string::npos ? "w:" + a.name : a.name;
        if (is_protection_hash_attribute(name)) {
            s.protection_attributes.emplace_back(std::move(name), a.value);
        } else if (name != "w:edit" && name != "w:formatting" && name != "w:enforcement" && warn) {
            warn("document protection attribute not kept: " + a.name);
        }
    }
    return true;
}

}  // namespace

// Fills the settings in one pass over the root's children and gathers what the theme context
// needs. The context is completed only after the loop, because the elements it depends on are
// accepted in any order. Settings without an element keep the values they came with, apart from
// the compatibility mode.
void read_settings_root(const XmlElement& root, doc::DocumentSettings& s, ThemeContext& ctx,
                        std::span<const Relationship> settings_rels, const WarningSink& warn) {
    // Kept as a view until after the loop, which works because the caller holds `root` for the
    // whole call.
    std::optional<std::string_view> east_asian_lang;
    bool protection_seen = false;
    // A settings part without a compatibility mode is laid out by the rules
    // of the oldest mode (11), not those of a new document.
    s.compatibility_mode = 11;
    for (const XmlNode& n : root.children) {
        const XmlElement* c = n.element();
        if (!c) continue;
        const std::string_view name = c->name;
        if (name == "w:zoom") {
            read_zoom(*c, s);
        } else if (name == "w:removePersonalInformation") {
            s.remove_personal_information = read_on_off(*c);
        } else if (name == "w:removeDateAndTime") {
            s.remove_date_and_time = read_on_off(*c);
        } else if (name == "w:displayBackgroundShape") {
            s.display_background_shape = read_on_off(*c);
        } else if (name == "w:mirrorMargins") {
            s.mirror_margins = read_on_off(*c);
        } else if (name == "w:attachedTemplate") {
            // The id is looked up among the settings part's own relationships, not those of the
            // main part. An id with no match leaves the template as it was.
            if (const auto id = xml_attr(*c, "r:id"))
                if (const Relationship* r = find_relationship(settings_rels, *id)) s.attached_template = r->target;
        } else if (name == "w:linkStyles") {
            s.link_styles = read_on_off(*c);
        } else if (name == "w:trackRevisions") {
            s.track_revisions = read_on_off(*c);
        } else if (name == "w:doNotTrackMoves") {
            // The element states the opposite of the field: present and on, it turns move tracking
            // off. The hyphenation of capitals further down is inverted in the same way.
            s.track_moves = !read_on_off(*c);
        } else if (name == "w:documentProtection") {
            // The first one counts; a writer drops any other.
            if (protection_seen) {
                if (warn) warn("a second document protection is not kept");
            } else {
                read_document_protection(*c, s, warn);
            }
            // Set even when the first protection was not enforced, so a later element is reported
            // and not read in either case.
            protection_seen = true;
        } else if (name == "w:defaultTabStop") {
            // A negative or unreadable length is ignored and the earlier value stays; zero is
            // accepted. The hyphenation zone and grid spacings follow the same rule.
            if (const auto v = val_length(*c); v && *v >= 0) s.default_tab_stop = *v;
        } else if (name == "w:autoHyphenation") {
            s.auto_hyphenation = read_on_off(*c);
        } else if (name == "w:consecutiveHyphenLimit") {
            if (const auto v = val_u32(*c)) s.consecutive_hyphen_limit = *v;
        } else if (name == "w:hyphenationZone") {
            if (const auto v = val_length(*c); v && *v >= 0) s.hyphenation_zone = *v;
        } else if (name == "w:doNotHyphenateCaps") {
            s.hyphenate_caps = !read_on_off(*c);
        } else if (name == "w:evenAndOddHeaders") {
            s.even_and_odd_headers = read_on_off(*c);
        } else if (name == "w:drawingGridHorizontalSpacing") {
            if (const auto v = val_length(*c); v && *v >= 0) s.drawing_grid_horizontal_spacing = *v;
        } else if (name == "w:drawingGridVerticalSpacing") {
            if (const auto v = val_length(*c); v && *v >= 0) s.drawing_grid_vertical_spacing = *v;
        } else if (name == "w:characterSpacingControl") {
            if (const auto v = xml_attr(*c, "w:val")) s.character_spacing_control = std::string(*v);
        } else if (name == "w:footnotePr") {
            s.footnote_pr = read_notes(*c);
        } else if (name == "w:endnotePr") {
            s.endnote_pr = read_notes(*c);
        } else if (name == "w:compat") {
            read_compat(*c, s);
        } else if (name == "m:mathPr") {
            s.math = read_math_settings(*c);
        } else if (name == "w:doNotAutoCompressPictures") {
            s.do_not_auto_compress_pictures = read_on_off(*c);
        } else if (name == "w:clrSchemeMapping") {
            std::array<uint8_t, doc::kThemeColorCount> map{};
            for (size_t i = 0; i < map.size(); ++i) {
                // Each entry starts as its own index, so a missing or unknown attribute maps a
                // colour to itself. With "w:bg1" given as "dark1" and "w:t2" absent, entry 1
                // becomes 0 and entry 2 stays 2.
                map[i] = static_cast<uint8_t>(i);
                if (const auto v = xml_attr(*c, kMappingAttrs[i]))
                    if (const auto index = mapping_value(*v)) map[i] = *index;
            }
            s.color_mapping = map;
        } else if (name == "w:themeFontLang") {
            // Assigned even when the attribute is absent, so a repeated element without it clears
            // the earlier language. The complex script tag changes only for a non-empty language.
            east_asian_lang = xml_attr(*c, "w:eastAsia");
            if (const auto bidi = xml_attr(*c, "w:bidi"); bidi && !bidi->empty())
                ctx.complex_script_tag = std::string(script_tag_for_language(*bidi));
        }
    }
    // Copied even when no mapping element was found, so the context and the settings agree before
    // later readers resolve theme colours.
    ctx.color_mapping = s.color_mapping;
    east_asian_script_for_language(ctx, s.major_fonts, s.minor_fonts, east_asian_lang);
}

// Every way out of this method settles the East Asian script, either directly or through
// read_settings_root. When no settings part is read, the new document's compatibility mode stays,
// since the oldest mode is set only in read_settings_root.
void read_settings(ReadState& state, doc::WordDocument& doc) {
    const Relationship* rel = find_relationship_of_kind(state.main_rels, "settings");
    if (!rel) {
        east_asian_script_for_language(state.theme, doc.settings.major_fonts, doc.settings.minor_fonts, std::nullopt);
        return;
    }
    // Marked before the part is read, so it counts as modelled even when it turns out to be
    // unreadable.
    state.modelled_parts.insert(rel->target);
    // Looking for the part first means an absent one is passed over without the "part missing"
    // warning of read_part_root.
    const auto root = find_part(state.parts, rel->target) ? read_part_root(state, rel->target) : std::nullopt;
    if (!root || root->name != "w:settings") {
        if (root) state.warn(rel->target + ": not a settings part: " + root->name.str());
        east_asian_script_for_language(state.theme, doc.settings.major_fonts, doc.settings.minor_fonts, std::nullopt);
        return;
    }
    const auto rels = read_relationships(state.parts, rel->target, state.sink());
    read_settings_root(*root, doc.settings, state.theme, rels, state.sink());
    // The part was found under this name above, so the bytes are there. The original is kept only
    // when it holds settings the model has no place for.
    const PartBytes bytes = find_part(state.parts, rel->target);
    if (has_unmodelled_settings(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size())))
        doc.side_data["tressel:settings.orig"] = bytes;
}

}  // namespace tressel::docx

/*
 * Reads a paragraph properties element into optional model fields, so that a property not
 * mentioned stays unset. A single pass over the children first tries a table of on/off properties,
 * then a chain of names whose larger cases go to helpers that write into the same record. Numbers
 * are mostly clamped rather than rejected. The run properties of the paragraph mark are returned
 * beside the paragraph's own. Children are handled in document order, so a repeated element
 * usually overrides the earlier one.
 */
#include "docx/read/props/paragraph_props.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/ascii.h"
#include "docx/read/props/borders.h"
#include "docx/read/props/run_props.h"
#include "docx/read/props/value_readers.h"
#include "docx/read/tab_stop.h"
#include "docx/styles/style_ids.h"
#include "docx/styles/theme_colors.h"
#include "docx/values.h"

namespace tressel::docx {
namespace {

// Bound in points for frame sizes, offsets and spaces, and for the drop cap distance.
constexpr float kMaxPosition = 1584.0f;
constexpr size_t kMaxTabs = 64;

// Pairs an element name with the member it sets, so read_paragraph_properties can handle these
// elements with one lookup.
struct OnOff {
    std::string_view name;
    std::optional<bool> doc::ParaProps::*field;
};
// A new plain on/off property needs only a row here and a larger array size. This table is
// searched before the named cases, so a name listed here never reaches them.
constexpr std::array<OnOff, 17> kOnOff{{
    {"w:contextualSpacing", &doc::ParaProps::contextual_spacing},
    {"w:mirrorIndents", &doc::ParaProps::mirror_indents},
    {"w:keepNext", &doc::ParaProps::keep_next},
    {"w:keepLines", &doc::ParaProps::keep_lines},
    {"w:pageBreakBefore", &doc::ParaProps::page_break_before},
    {"w:widowControl", &doc::ParaProps::widow_control},
    {"w:suppressAutoHyphens", &doc::ParaProps::suppress_hyphens},
    {"w:suppressLineNumbers", &doc::ParaProps::suppress_line_numbers},
    {"w:bidi", &doc::ParaProps::bidi},
    {"w:kinsoku", &doc::ParaProps::kinsoku},
    {"w:wordWrap", &doc::ParaProps::word_wrap},
    {"w:overflowPunct", &doc::ParaProps::overflow_punct},
    {"w:topLinePunct", &doc::ParaProps::top_line_punct},
    {"w:autoSpaceDE", &doc::ParaProps::auto_space_de},
    {"w:autoSpaceDN", &doc::ParaProps::auto_space_dn},
    {"w:snapToGrid", &doc::ParaProps::snap_to_grid},
    {"w:adjustRightInd", &doc::ParaProps::adjust_right_indent},
}};

// The first attribute of the two that reads as a length.
std::optional<float> length_or(const XmlElement& e, std::string_view name, std::string_view fallback) {
    // The fallback is used both when the first attribute is missing and when it does not read.
    if (auto v = xml_attr_length(e, name)) return v;
    return xml_attr_length(e, fallback);
}

// Hundredths of a character to characters.
std::optional<float> chars_attr(const XmlElement& e, std::string_view name) {
    const auto v = xml_attr_int(e, name);
    if (!v) return std::nullopt;
    // Clamped while still an integer, which bounds the result to -1584 to 1584 characters. A value
    // of 150 gives 1.5.
    return static_cast<float>(std::clamp<int64_t>(*v, -158400, 158400)) / 100.0f;
}

std::optional<float> chars_or(const XmlElement& e, std::string_view name, std::string_view fallback) {
    if (auto v = chars_attr(e, name)) return v;
    return chars_attr(e, fallback);
}

// Keeps the present value when nothing was read, so a second element that lacks an attribute does
// not erase it.
template <class T>
void set_if(std::optional<T>& field, std::optional<T> v) {
    if (v) field = v;
}

void read_indentation(const XmlElement& e, doc::ParaProps& p) {
    set_if(p.indent_left, length_or(e, "w:left", "w:start"));
    set_if(p.indent_right, length_or(e, "w:right", "w:end"));
    // A hanging indent is stored as a negative first-line indent: 18 becomes -18. `w:firstLine` is
    // looked at only if `w:hanging` gives no length.
    if (const auto hanging = xml_attr_length(e, "w:hanging")) p.indent_first = -*hanging;
    else set_if(p.indent_first, xml_attr_length(e, "w:firstLine"));
    set_if(p.indent_left_chars, chars_or(e, "w:leftChars", "w:startChars"));
    set_if(p.indent_right_chars, chars_or(e, "w:rightChars", "w:endChars"));
    const auto hanging = chars_attr(e, "w:hangingChars");
    const auto first = chars_attr(e, "w:firstLineChars");
    if (hanging) p.indent_first_chars = *hanging == 0.0f && first ? *first : -*hanging;
    else set_if(p.indent_first_chars, first);
}

void read_spacing(const XmlElement& e, doc::ParaProps& p) {
    // Negative spacing becomes zero.
    if (const auto v = xml_attr_length(e, "w:before")) p.space_before = std::max(*v, 0.0f);
    if (const auto v = xml_attr_length(e, "w:after")) p.space_after = std::max(*v, 0.0f);
    auto lines = [&e](std::string_view name) -> std::optional<int32_t> {
        const auto v = xml_attr(e, name);
        return v ? parse_strict_i32(*v) : std::nullopt;
    };
    // Assigned directly, so a missing or unreadable attribute clears the field, unlike the point
    // values above.
    p.space_before_lines = lines("w:beforeLines");
    p.space_after_lines = lines("w:afterLines");
    auto autospacing = [&e](std::string_view name, std::optional<bool>& field) {
        const auto v = xml_attr(e, name);
        if (!v) return;
        const std::string_view t = trim_unicode_space(*v);
        // An attribute that is present but not one of these words sets an explicit false; only a
        // missing one leaves the field alone.
        field = t == "1" || t == "on" || t == "true";
    };
    autospacing("w:beforeAutospacing", p.space_before_auto);
    autospacing("w:afterAutospacing", p.space_after_auto);

    const auto line = xml_attr(e, "w:line");
    // Returns here without touching the line spacing, so anything that does not depend on `w:line`
    // has to be read above.
    if (!line) return;
    const std::string_view rule = xml_attr(e, "w:lineRule").value_or("auto");
    const bool exact = drel::base::ascii_iequals(rule, "exact");
    // Once `w:line` is present the old spacing is dropped, so an unreadable value leaves the field
    // unset.
    p.line_spacing.reset();
    if (exact || drel::base::ascii_iequals(rule, "atleast")) {
        // These two rules take a length in twentieths of a point, and the sign is ignored: 240 and
        // -240 both give 12 points. Rule names match without regard to case.
        if (const auto v = parse_length_pt(*line, 20))
            p.line_spacing = doc::LineSpacing{exact ? doc::LineSpacing::Rule::Exactly : doc::LineSpacing::Rule::AtLeast,
                                              std::fabs(*v)};
    } else if (const auto v = parse_auto_line_spacing(*line)) {
        // Any other rule name, not just "auto", is read as a multiple of the line and held between
        // 0.06 and 132.
        p.line_spacing = doc::LineSpacing{doc::LineSpacing::Rule::Multiple, std::clamp(std::fabs(*v), 0.06f, 132.0f)};
    }
}

// An overload private to this file, for a paragraph's reference to a list; the numbering part has
// its own reader under the same name.
void read_numbering(const XmlElement& e, doc::ParaProps& p) {
    auto number = [&e](std::string_view name) -> std::optional<uint32_t> {
        const XmlElement* c = xml_find_child(e, name);
        const auto v = c ? xml_attr_int(*c, "w:val") : std::nullopt;
        if (!v) return std::nullopt;
        // Negative numbers become 0 and overlarge ones become kNumberingIdNotGiven, so the cast
        // loses nothing.
        return static_cast<uint32_t>(std::clamp<int64_t>(*v, 0, doc::kNumberingIdNotGiven));
    };
    const auto id = number("w:numId");
    const auto level = number("w:ilvl");
    // A missing level is 0 and a level past the last is pulled back to 8, so 12 becomes 8.
    const auto lvl = static_cast<uint8_t>(std::min<uint32_t>(level.value_or(0), 8));
    if (id) p.numbering = doc::NumRef{*id, lvl};
    else if (level) p.numbering = doc::NumRef{doc::kNumberingIdNotGiven, lvl};
}

void read_tabs(const XmlElement& e, doc::ParaProps& p) {
    std::vector<doc::TabStop> tabs;
    size_t seen = 0;
    for (const XmlNode& n : e.children) {
        const XmlElement* c = n.element();
        if (!c || c->name != "w:tab") continue;
        // Counts `w:tab` elements, readable or not, and stops on the 65th.
        if (seen++ == kMaxTabs) break;
        if (auto tab = read_tab_stop(*c)) tabs.push_back(*tab);
    }
    // The list replaces an earlier one even when it is empty. Clearing stops are not filtered out
    // here.
    p.tabs = std::move(tabs);
}

// The match is exact and case-sensitive; a value outside the list is treated as missing.
std::optional<std::string> one_of(const XmlElement& e, std::string_view name,
                                  std::initializer_list<std::string_view> allowed) {
    const auto v = xml_attr(e, name);
    if (!v || std::ranges::find(allowed, *v) == allowed.end()) return std::nullopt;
    return std::string(*v);
}

void read_frame(const XmlElement& e, doc::ParaProps& p) {
    const std::string_view drop = xml_attr(e, "w:dropCap").value_or("");
    if (drop == "drop" || drop == "margin") {
        const auto lines = xml_attr_int(e, "w:lines");
        // Held to 1 to 10 lines, with 3 when the count is missing or unreadable.
        p.drop_cap = static_cast<uint8_t>(lines ? std::clamp<int64_t>(*lines, 1, 10) : 3);
        if (drop == "margin") p.drop_cap_margin = true;
        else p.drop_cap_margin.reset();
        const auto distance = xml_attr_length(e, "w:hSpace");
        if (distance && *distance > 0) p.drop_cap_distance = std::min(*distance, kMaxPosition);
        else p.drop_cap_distance.reset();
        // A drop cap is not a positioned frame, so p.frame is left as it was.
        return;
    }
    doc::TextFrame f;
    if (const auto w = xml_attr_length(e, "w:w"); w && *w > 0) f.w = std::min(*w, kMaxPosition);
    // A negative height counts by its size and zero means no height, whereas a width has to be
    // positive.
    if (const auto h = xml_attr_length(e, "w:h"); h && *h != 0) f.h = std::min(std::fabs(*h), kMaxPosition);
    if (const auto rule = xml_attr(e, "w:hRule")) f.h_exact = *rule == "exact";
    if (const auto x = xml_attr_length(e, "w:x")) f.x = std::clamp(*x, -kMaxPosition, kMaxPosition);
    if (const auto y = xml_attr_length(e, "w:y")) f.y = std::clamp(*y, -kMaxPosition, kMaxPosition);
    f.x_align = one_of(e, "w:xAlign", {"left", "center", "right", "inside", "outside"});
    f.y_align = one_of(e, "w:yAlign", {"top", "center", "bottom", "inside", "outside", "inline"});
    f.h_anchor = one_of(e, "w:hAnchor", {"text", "page", "margin"});
    f.v_anchor = one_of(e, "w:vAnchor", {"text", "page", "margin"});
    f.wrap = one_of(e, "w:wrap", {"auto", "none", "around", "tight", "through", "notBeside"});
    if (const auto v = xml_attr_length(e, "w:hSpace")) f.h_space = std::clamp(*v, 0.0f, kMaxPosition);
    if (const auto v = xml_attr_length(e, "w:vSpace")) f.v_space = std::clamp(*v, 0.0f, kMaxPosition);
    // Present with any other value, even an empty one, means locked.
    if (const auto v = xml_attr(e, "w:anchorLock")) f.anchor_lock = !(*v == "0" || *v == "off" || *v == "false");
    // The frame is stored even if no attribute was usable, which records that the element was
    // there.
    p.frame = std::move(f);
}

}  // namespace

ParagraphPropsRead read_paragraph_properties(const ThemeContext& ctx, const XmlElement& ppr) {
    ParagraphPropsRead out;
    doc::ParaProps& p = out.para;
    for (const XmlNode& n : ppr.children) {
        const XmlElement* c = n.element();
        if (!c) continue;
        const std::string_view name = c->name;
        if (const auto* it = std::ranges::find(kOnOff, name, &OnOff::name); it != kOnOff.end()) {
            p.*(it->field) = read_on_off(*c);
        } else if (name == "w:pStyle") {
            const auto v = xml_attr(*c, "w:val");
            // The id goes through map_style_id with the context, so the stored style is the mapped
            // one and not the raw attribute.
            if (v && !v->empty()) p.style = map_style_id(ctx, *v);
            else p.style.reset();
        } else if (name == "w:jc") {
            const auto v = xml_attr(*c, "w:val");
            if (v) p.align = parse_paragraph_alignment(*v);
            else p.align.reset();
        } else if (name == "w:textAlignment") {
            p.text_alignment = one_of(*c, "w:val", {"top", "auto", "center", "bottom", "baseline"});
        } else if (name == "w:outlineLvl") {
            const auto v = xml_attr_int(*c, "w:val");
            // Clamped to 0 to 9 before the narrowing cast; 300 becomes 9 instead of wrapping to
            // 44.
            if (v) p.outline_level = static_cast<uint8_t>(std::clamp<int64_t>(*v, 0, 9));
            else p.outline_level.reset();
        } else if (name == "w:numPr") {
            read_numbering(*c, p);
        } else if (name == "w:tabs") {
            read_tabs(*c, p);
        } else if (name == "w:pBdr") {
            p.borders = read_borders(*c);
        } else if (name == "w:shd") {
            // The resolved colour is stored apart from the binding, because read_shading may
            // return none although a colour exists, as for a plain clear fill.
            p.shading = read_theme_color_attrs(ctx, *c);
            p.shading_binding = read_shading(ctx, *c);
        } else if (name == "w:cnfStyle") {
            p.conditional_style = read_cnf_style(*c);
        } else if (name == "w:ind") {
            read_indentation(*c, p);
        } else if (name == "w:spacing") {
            read_spacing(*c, p);
        } else if (name == "w:framePr") {
            read_frame(*c, p);
        } else if (name == "w:rPr") {
            // Kept out of the paragraph record because these settings belong to the mark.
            out.mark = read_run_properties(ctx, *c);
        }
    }
    return out;
}

}  // namespace tressel::docx

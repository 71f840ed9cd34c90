/*
 * Turns the document model's run, paragraph, section, table, row and cell properties into
 * WordprocessingML by appending text to a caller's string. Small helpers at the top format
 * attributes, scale measurements and look up names; the property writers call them in the sequence
 * the schema fixes for child elements, so the order of statements is part of the output format.
 * Functions ending in _element also write the enclosing tag, tracked marks and the tracked-change
 * copy of the old properties, while the plain versions write only the children and can therefore
 * be run twice. A value outside its table is noted in the optional PropIssues and replaced by a
 * fallback, so writing carries on.
 */
#include "docx/write/prop_writers.h"

#include <array>
#include <cmath>
#include <fmt/format.h>

#include "docx/read/props/borders.h"
#include "docx/record_ops.h"
#include "docx/styles/theme_colors.h"
#include "docx/vocabularies.h"
#include "docx/write/text_effects_writer.h"
#include "docx/xml_write.h"

namespace tressel::docx {

namespace {

// A name out of a fixed table by code; the first name (noted) past its end.
template <size_t N>
std::string_view table_name(const std::array<std::string_view, N>& table, size_t code, PropIssues* issues,
                            std::string_view what) {
    // The code is an enum value cast to size_t, so a negative value becomes huge and fails this
    // same test. Code 40 in a table of 27 names is noted as outside its table and comes back as
    // entry 0, which makes the first entry of each table its fallback.
    if (code < N) return table[code];
    if (issues) issues->add(std::string(what) + " code " + std::to_string(code) + " outside its table");
    return table[0];
}

// The model's `None` is WordprocessingML's "nil" and its `Empty` is "none".
constexpr std::array<std::string_view, 27> kBorderStyleNames = {
    "nil", "none", "single", "double", "dotted", "dashed", "thick", "triple", "dotDash", "wave",
    "dashSmallGap", "dotDotDash", "thinThickSmallGap", "thickThinSmallGap", "thinThickThinSmallGap",
    "thinThickMediumGap", "thickThinMediumGap", "thinThickThinMediumGap", "thinThickLargeGap",
    "thickThinLargeGap", "thinThickThinLargeGap", "doubleWave", "dashDotStroked", "threeDEmboss",
    "threeDEngrave", "outset", "inset"};
// These tables are indexed by the numeric value of the matching enum, so the order of names has to
// follow the order of enumerators. A new enumerator needs its name at the same position and a
// larger array size; an array size raised without a name leaves an empty name at the end.
constexpr std::array<std::string_view, 11> kUnderlineNames = {
    "none", "single", "words", "double", "thick", "dotted", "dash", "dotDash", "dotDotDash", "wave", "wavyDouble"};
constexpr std::array<std::string_view, 17> kHighlightNames = {
    "none",  "yellow",   "green",       "cyan",    "magenta",    "blue",     "red",       "darkBlue", "darkCyan",
    "darkGreen", "darkMagenta", "darkRed", "darkYellow", "darkGray", "lightGray", "black", "white"};
constexpr std::array<std::string_view, 5> kJustificationNames = {"left", "center", "right", "both", "distribute"};
constexpr std::array<std::string_view, 4> kSectionVAlignNames = {"top", "center", "both", "bottom"};
constexpr std::array<std::string_view, 3> kLineNumberRestartNames = {"newPage", "newSection", "continuous"};
constexpr std::array<std::string_view, 4> kDocGridNames = {"", "lines", "linesAndChars", "snapToChars"};
constexpr std::array<std::string_view, 3> kTextDirectionNames = {"lrTb", "tbRl", "btLr"};
constexpr std::array<std::string_view, 3> kCellVAlignNames = {"top", "center", "bottom"};
constexpr std::array<std::string_view, 3> kHeightRuleNames = {"auto", "atLeast", "exact"};
constexpr std::array<std::string_view, 5> kHorizontalSpecNames = {"left", "center", "right", "inside", "outside"};
constexpr std::array<std::string_view, 5> kVerticalSpecNames = {"top", "center", "bottom", "inside", "outside"};

// Columns and paragraphs share the WordprocessingML anchor "text", so the two model values cannot
// be told apart in the output. Any other value is noted and also becomes "text"; the vertical flag
// affects only the wording of that note.
std::string_view anchor_name(doc::RelativeFrom r, bool vertical, PropIssues* issues) {
    switch (r) {
        case doc::RelativeFrom::Margin: return "margin";
        case doc::RelativeFrom::Page: return "page";
        case doc::RelativeFrom::Column:
        case doc::RelativeFrom::Paragraph: return "text";
        default:
            if (issues) issues->add(vertical ? "table vertical anchor outside its table" : "table horizontal anchor outside its table");
            return "text";
    }
}

}  // namespace

// Clamps in the model's unit first and scales afterwards, so lo and hi are given in points,
// percent or characters and not in file units. With limits 1 to 1638 and factor 2, 10.5 gives 21
// and 5000 gives 3276. Halves round away from zero, and an infinite value ends up at a limit.
long long scaled_value(float v, float lo, float hi, float factor, long long nan_result) {
    // NaN has to leave before the clamp: it compares false with both limits, would pass through
    // unchanged, and converting it to an integer is undefined behaviour.
    if (std::isnan(v)) return nan_result;
    const float c = std::clamp(v, lo, hi);
    const float s = c * factor;
    return static_cast<long long>(std::round(s));
}

// Two uppercase digits per channel with zero padding, so red 255, green 128, blue 0 gives FF8000.
std::string rgb_hex(const doc::Rgb& c) { return fmt::format("{:02X}{:02X}{:02X}", c.r, c.g, c.b); }

// Adds its own leading space, so calls can be chained straight after a tag name. Only the value is
// escaped; the name is copied as it stands and must already be a valid attribute name.
void append_attr(std::string& out, std::string_view name, std::string_view value) {
    out.push_back(' ');
    out.append(name);
    out.append("=\"");
    append_escaped_xml(out, value);
    out.push_back('"');
}

// Digits and a minus sign need no XML escaping, so the number is formatted directly onto the end
// of the output.
void append_attr_int(std::string& out, std::string_view name, long long value) {
    out.push_back(' ');
    out.append(name);
    out.append("=\"");
    fmt::format_to(std::back_inserter(out), "{}", value);
    out.push_back('"');
}

void write_val_element(std::string& out, std::string_view name, std::string_view value) {
    out.push_back('<');
    out.append(name);
    append_attr(out, "w:val", value);
    out.append("/>");
}

void write_val_element_int(std::string& out, std::string_view name, long long value) {
    out.push_back('<');
    out.append(name);
    append_attr_int(out, "w:val", value);
    out.append("/>");
}

// Keeps three states apart. An unset value writes nothing and leaves the property to be inherited,
// true writes the bare element, which means on, and false writes w:val="0", which is needed to
// switch off something a style turns on.
void write_toggle(std::string& out, std::string_view name, const std::optional<bool>& v) {
    if (!v) return;
    out.push_back('<');
    out.append(name);
    if (!*v) out.append(" w:val=\"0\"");
    out.append("/>");
}

// With empty false the tag stays open, and the caller has to write the content and the matching
// end tag.
void write_start_tag_attrs(std::string& out, std::string_view name, const AttrList& attrs, bool empty) {
    out.push_back('<');
    out.append(name);
    for (const auto& [n, v] : attrs) append_attr(out, n, v);
    out.append(empty ? "/>" : ">");
}

// ---- Borders, shading, margins ----------------------------------------------

void write_border(std::string& out, std::string_view name, const doc::Border& b, PropIssues* issues) {
    out.push_back('<');
    out.append(name);
    append_attr(out, "w:val", table_name(kBorderStyleNames, static_cast<size_t>(b.style), issues, "border style"));
    // w:sz counts eighths of a point, so 0.5 becomes 4 and the cap of 12 becomes 96. It is left
    // out only while the width is 0.5 and still flagged implicit; a width changed to 1 is written
    // as 8 even if the flag stayed set.
    if (!(b.width == 0.5f && b.width_implicit)) append_attr_int(out, "w:sz", scaled_value(b.width, 0, 12, 8));
    append_attr_int(out, "w:space", scaled_value(b.space, 0, 31, 1));
    // A border without a colour is written as "auto", not left without the attribute.
    append_attr(out, "w:color", b.color ? rgb_hex(*b.color) : std::string("auto"));
    out.append("/>");
}

void write_borders(std::string& out, std::string_view name, const doc::Borders& b,
                   std::optional<std::string_view> between_name, PropIssues* issues, std::string_view extra_attrs) {
    // The wrapper element is written even when no side is set. extra_attrs goes straight after the
    // element name, so it must be complete attribute text that starts with a space.
    out.push_back('<');
    out.append(name);
    out.append(extra_attrs);
    out.push_back('>');
    if (b.top) write_border(out, "w:top", *b.top, issues);
    if (b.left) write_border(out, "w:left", *b.left, issues);
    if (b.bottom) write_border(out, "w:bottom", *b.bottom, issues);
    if (b.right) write_border(out, "w:right", *b.right, issues);
    // between_name decides which inner borders exist: page borders pass none, paragraphs pass
    // "w:between", and tables and cells pass "w:insideH", the one name that also brings in the
    // vertical inner border.
    if (between_name && b.between) write_border(out, *between_name, *b.between, issues);
    if (between_name && *between_name == "w:insideH" && b.inside_v) write_border(out, "w:insideV", *b.inside_v, issues);
    // Diagonals are valid only inside w:tcBorders, so for other containers a diagonal in the model
    // is passed over.
    if (name == "w:tcBorders") {
        if (b.diagonal_down) write_border(out, "w:tl2br", *b.diagonal_down, issues);
        if (b.diagonal_up) write_border(out, "w:tr2bl", *b.diagonal_up, issues);
    }
    write_xml_end_tag(out, name);
}

bool write_shading(std::string& out, const std::optional<doc::Rgb>& fill,
                   const std::optional<doc::ShadingBinding>& binding) {
    // The binding holds shading attributes together with the fill they stood for. While that fill
    // still equals the current one, the kept attributes are written back, so details a plain RGB
    // fill cannot express survive. Once the fill is edited the two differ and the simple form
    // below replaces them. Two absent fills also count as equal.
    if (binding && binding->visible == fill) {
        const auto kept = kept_shading_attributes(*binding);
        if (!kept.empty()) {
            out.append("<w:shd");
            for (const auto& [n, v] : kept) append_attr(out, n, v);
            out.append("/>");
            return true;
        }
    }
    // False tells the caller that nothing was written, which write_table_shading uses to decide on
    // an explicit "nil".
    if (!fill) return false;
    out.append("<w:shd w:val=\"clear\" w:color=\"auto\"");
    append_attr(out, "w:fill", rgb_hex(*fill));
    out.append("/>");
    return true;
}

void write_cell_margins(std::string& out, std::string_view name, const doc::Quad& margins,
                        const std::optional<uint8_t>& mask) {
    // The position of a side here is both its index in margins and its bit in the mask, so the
    // three must change together.
    static constexpr std::array<std::string_view, 4> kSides = {"w:top", "w:left", "w:bottom", "w:right"};
    out.push_back('<');
    out.append(name);
    out.push_back('>');
    for (size_t i = 0; i < 4; ++i) {
        // Without a mask all four sides are written. With one, bit 0 is top, bit 1 left, bit 2
        // bottom and bit 3 right, so a mask of 5 writes top and bottom and leaves the other two to
        // be inherited.
        if (mask && !(*mask & (1u << i))) continue;
        out.push_back('<');
        out.append(kSides[i]);
        append_attr_int(out, "w:w", scaled_value(margins[i], 0, 1584, 20));
        out.append(" w:type=\"dxa\"/>");
    }
    write_xml_end_tag(out, name);
}

void write_table_cell_spacing(std::string& out, const doc::CellSpacing& spacing) {
    out.append("<w:tblCellSpacing");
    // The number means different things by type: "dxa" counts twentieths of a point, so 2 points
    // is 40, and "pct" counts fiftieths of a percent, so 10 percent is 500. For "auto" and "nil"
    // the width is a fixed 0, and any alternative not tested here ends up as "nil".
    if (const auto* p = std::get_if<doc::CellSpacingPoints>(&spacing)) {
        append_attr_int(out, "w:w", scaled_value(p->value, 0, 14400, 20));
        out.append(" w:type=\"dxa\"/>");
    } else if (const auto* q = std::get_if<doc::CellSpacingPercent>(&spacing)) {
        append_attr_int(out, "w:w", scaled_value(q->value, 0, 1000, 50));
        out.append(" w:type=\"pct\"/>");
    } else if (std::holds_alternative<doc::CellSpacingAuto>(spacing)) {
        out.append(" w:w=\"0\" w:type=\"auto\"/>");
    } else {
        out.append(" w:w=\"0\" w:type=\"nil\"/>");
    }
}

// ---- Run properties -----------------------------------------------------------

namespace {

// Builds w:rFonts from two sources. Attributes kept in the binding are reused for each script slot
// whose font has not changed, which preserves theme font references; slots that did change are
// written from the model as plain font names. Each slot is decided separately, so editing the East
// Asian font leaves a themed Latin font alone.
void write_run_fonts(std::string& out, const doc::CharProps& p) {
    AttrList attrs;
    bool latin = false, hansi = false, ea = false, cs = false;
    bool hint_kept = false;
    if (p.font_binding) {
        const auto& b = *p.font_binding;
        // Each flag says that the font the binding recorded for a slot equals the model's current
        // one, with two unset fonts counting as equal. A true flag lets the kept attributes
        // through and also stops the model's name from being written again below, which would
        // repeat an attribute and make the XML malformed.
        latin = b.latin == p.font;
        hansi = b.high_ansi == p.font_hansi;
        ea = b.east_asia == p.font_ea;
        cs = b.complex == p.font_cs;
        for (const auto& [name, value] : b.attributes) {
            // Empty and overlong values are dropped, and so is any attribute name not listed
            // below, because keep starts out false.
            if (value.empty() || value.size() > 255) continue;
            bool keep = false;
            if (name == "w:ascii" || name == "w:asciiTheme") keep = latin;
            else if (name == "w:hAnsi" || name == "w:hAnsiTheme") keep = hansi;
            else if (name == "w:eastAsia" || name == "w:eastAsiaTheme") keep = ea;
            else if (name == "w:cs" || name == "w:cstheme") keep = cs;
            else if (name == "w:hint") keep = !p.font_hint || *p.font_hint == value;
            if (!keep) continue;
            if (name == "w:hint") hint_kept = true;
            attrs.emplace_back(name, value);
        }
    }
    if (p.font && !latin) attrs.emplace_back("w:ascii", *p.font);
    if (!hansi) {
        // With no binding and no separate high-ANSI font, the main font is written for w:hAnsi as
        // well, because w:ascii alone would not cover those characters. When there is a binding
        // the font is not copied, so an edit to one slot does not spread to the other.
        if (p.font_hansi) attrs.emplace_back("w:hAnsi", *p.font_hansi);
        else if (!p.font_binding && p.font) attrs.emplace_back("w:hAnsi", *p.font);
    }
    // A hint from the model is written only if it is one of the three values listed; others are
    // left out without a note. hint_kept prevents a second w:hint.
    if (p.font_hint && !hint_kept &&
        (*p.font_hint == "cs" || *p.font_hint == "default" || *p.font_hint == "eastAsia"))
        attrs.emplace_back("w:hint", *p.font_hint);
    if (p.font_ea && !ea) attrs.emplace_back("w:eastAsia", *p.font_ea);
    if (p.font_cs && !cs) attrs.emplace_back("w:cs", *p.font_cs);
    if (!attrs.empty()) write_start_tag_attrs(out, "w:rFonts", attrs, true);
}

const char* on_off(bool v) { return v ? "1" : "0"; }

}  // namespace

// Writes the children of w:rPr without the wrapper. The sequence follows the schema, which a
// strict consumer enforces, so a new property belongs at its schema position and not at the end.
void write_run_properties(std::string& out, const doc::CharProps& p, PropIssues* issues) {
    if (p.style) write_val_element(out, "w:rStyle", *p.style);
    write_run_fonts(out, p);
    write_toggle(out, "w:b", p.bold);
    write_toggle(out, "w:bCs", p.bold_cs);
    write_toggle(out, "w:i", p.italic);
    write_toggle(out, "w:iCs", p.italic_cs);
    write_toggle(out, "w:caps", p.caps);
    write_toggle(out, "w:smallCaps", p.small_caps);
    write_toggle(out, "w:strike", p.strike);
    write_toggle(out, "w:dstrike", p.double_strike);
    write_toggle(out, "w:outline", p.outline);
    write_toggle(out, "w:shadow", p.shadow);
    write_toggle(out, "w:emboss", p.emboss);
    write_toggle(out, "w:imprint", p.engrave);
    write_toggle(out, "w:noProof", p.no_proof);
    write_toggle(out, "w:vanish", p.hidden);
    // The plain colour is used only when write_run_color returns false, so that at most one
    // w:color comes from this step. A colour that is not an RGB value is written as "auto".
    if (!write_run_color(out, p) && p.color) {
        if (const auto* rgb = std::get_if<doc::Rgb>(&*p.color)) write_val_element(out, "w:color", rgb_hex(*rgb));
        else write_val_element(out, "w:color", "auto");
    }
    // The factors convert to the unit of each element: spacing is in twentieths of a point, w:w is
    // a percentage, and kerning, position and size are in half-points. Spacing of 1.5 points
    // becomes 30, and a position of -3 points becomes -6.
    if (p.spacing) write_val_element_int(out, "w:spacing", scaled_value(*p.spacing, -1584, 1584, 20));
    if (p.scale) write_val_element_int(out, "w:w", scaled_value(*p.scale, 1, 600, 1));
    if (p.kern) write_val_element_int(out, "w:kern", scaled_value(*p.kern, 0, 1638, 2));
    if (p.position) write_val_element_int(out, "w:position", scaled_value(*p.position, -1584, 1584, 2));
    // Font size supplies its own result for NaN, 2 half-points or 1 point, so an unusable size
    // still gives a positive number. A size of 10.5 is written as 21.
    if (p.size) write_val_element_int(out, "w:sz", std::max(2LL, scaled_value(*p.size, 1, 1638, 2, 2)));
    if (p.size_cs) write_val_element_int(out, "w:szCs", std::max(2LL, scaled_value(*p.size_cs, 1, 1638, 2, 2)));
    if (p.highlight)
        write_val_element(out, "w:highlight",
                          table_name(kHighlightNames, static_cast<size_t>(*p.highlight), issues, "highlight"));
    // A colour without a style still needs the element, so w:u can appear with w:color and no
    // w:val.
    if (p.underline || p.underline_color) {
        out.append("<w:u");
        if (p.underline)
            append_attr(out, "w:val", table_name(kUnderlineNames, static_cast<size_t>(*p.underline), issues, "underline"));
        if (p.underline_color) append_attr(out, "w:color", rgb_hex(*p.underline_color));
        out.append("/>");
    }
    if (p.border) write_border(out, "w:bdr", *p.border, issues);
    // The result is ignored because runs have no "nil" shading to fall back on, unlike tables and
    // cells.
    write_shading(out, p.shading, p.shading_binding);
    if (p.vert_align) write_val_element(out, "w:vertAlign", checked_enum_name(*p.vert_align, issues, "vertical alignment"));
    write_toggle(out, "w:rtl", p.rtl);
    write_toggle(out, "w:cs", p.cs);
    if (p.lang || p.lang_ea || p.lang_bidi) {
        out.append("<w:lang");
        if (p.lang) append_attr(out, "w:val", *p.lang);
        if (p.lang_ea) append_attr(out, "w:eastAsia", *p.lang_ea);
        if (p.lang_bidi) append_attr(out, "w:bidi", *p.lang_bidi);
        out.append("/>");
    }
    if (p.east_asian_layout) {
        const auto& l = *p.east_asian_layout;
        out.append("<w:eastAsianLayout");
        if (l.id) append_attr_int(out, "w:id", *l.id);
        if (l.combine) append_attr(out, "w:combine", on_off(*l.combine));
        if (l.combine_brackets)
            append_attr(out, "w:combineBrackets", checked_enum_name(*l.combine_brackets, issues, "combine brackets"));
        if (l.vert) append_attr(out, "w:vert", on_off(*l.vert));
        if (l.vert_compress) append_attr(out, "w:vertCompress", on_off(*l.vert_compress));
        out.append("/>");
    }
    // The w14 extension elements come after the standard ones. Their prefix has to be declared on
    // an enclosing element for the part to be well-formed with namespaces.
    if (p.text_effects) write_text_effects(out, *p.text_effects);
    if (p.open_type) {
        const auto& o = *p.open_type;
        // Needed because write_val_element always writes the attribute as w:val, while these
        // elements carry w14:val.
        auto w14_val = [&](std::string_view name, std::string_view v) {
            out.push_back('<');
            out.append(name);
            append_attr(out, "w14:val", v);
            out.append("/>");
        };
        if (o.ligatures) w14_val("w14:ligatures", checked_enum_name(*o.ligatures, issues, "ligatures"));
        if (o.number_form) w14_val("w14:numForm", checked_enum_name(*o.number_form, issues, "number form"));
        if (o.number_spacing) w14_val("w14:numSpacing", checked_enum_name(*o.number_spacing, issues, "number spacing"));
        if (o.stylistic_sets) {
            out.append("<w14:stylisticSets>");
            // Slot 0 is stylistic set 1, hence the i + 1. An unset slot is skipped, but a slot set
            // to false is written with "0" and so switches the set off explicitly.
            for (size_t i = 0; i < 20; ++i) {
                const auto& s = (*o.stylistic_sets)[i];
                if (!s) continue;
                out.append("<w14:styleSet");
                append_attr_int(out, "w14:id", static_cast<long long>(i + 1));
                append_attr(out, "w14:val", on_off(*s));
                out.append("/>");
            }
            out.append("</w14:stylisticSets>");
        }
        if (o.contextual_alternates) w14_val("w14:cntxtAlts", on_off(*o.contextual_alternates));
    }
}

void write_run_properties_if_set(std::string& out, const doc::CharProps& p, PropIssues* issues) {
    // The symbol font travels in `w:sym`, not in the properties.
    doc::CharProps formatting = char_props_formatting_only(p);
    // The copy only decides whether an element is needed; the properties written are those of p. A
    // run whose one setting is a symbol font therefore gets no w:rPr.
    formatting.sym_font.reset();
    if (doc::char_props_is_default(formatting)) return;
    out.append("<w:rPr>");
    write_run_properties(out, p, issues);
    out.append("</w:rPr>");
}

// ---- Paragraph properties -----------------------------------------------------

AttrList cnf_style_attributes(const doc::StringMap& map) {
    // The names are looked up in this fixed order, so the output does not depend on how the map
    // orders its keys, and keys not listed are dropped. Values longer than 16 characters are
    // dropped too; the usual w:val is a string of twelve binary digits.
    static constexpr std::array<std::string_view, 13> kNames = {
        "w:val",     "w:firstRow",  "w:lastRow",   "w:firstColumn",        "w:lastColumn",
        "w:oddVBand", "w:evenVBand", "w:oddHBand", "w:evenHBand",          "w:firstRowFirstColumn",
        "w:firstRowLastColumn", "w:lastRowFirstColumn", "w:lastRowLastColumn"};
    AttrList out;
    for (const auto name : kNames) {
        const auto it = map.find(std::string(name));
        if (it != map.end() && it->second.size() <= 16) out.emplace_back(std::string(name), it->second);
    }
    return out;
}

// Writes the children of w:pPr in schema order, without the wrapper. drop_cap_head says whether
// this paragraph is the one to carry the drop cap frame, and numbering_change may be null.
void write_paragraph_properties(std::string& out, const doc::ParaProps& p, bool drop_cap_head,
                                const AttrList* numbering_change, PropIssues* issues) {
    if (p.style) write_val_element(out, "w:pStyle", *p.style);
    write_toggle(out, "w:keepNext", p.keep_next);
    write_toggle(out, "w:keepLines", p.keep_lines);
    write_toggle(out, "w:pageBreakBefore", p.page_break_before);
    // A paragraph can hold one w:framePr, so a drop cap takes precedence and any frame in the
    // model is then not written. A drop cap of 0 lines counts as none and lets the frame through.
    // The line count is capped at 10.
    if (drop_cap_head && p.drop_cap && *p.drop_cap != 0) {
        out.append("<w:framePr");
        append_attr(out, "w:dropCap", p.drop_cap_margin.value_or(false) ? "margin" : "drop");
        append_attr_int(out, "w:lines", std::min<int>(*p.drop_cap, 10));
        if (p.drop_cap_distance && *p.drop_cap_distance > 0)
            append_attr_int(out, "w:hSpace", scaled_value(*p.drop_cap_distance, 0, 1584, 20));
        out.append(" w:wrap=\"around\" w:vAnchor=\"text\" w:hAnchor=\"text\"/>");
    } else if (p.frame) {
        const auto& f = *p.frame;
        out.append("<w:framePr");
        if (f.w) append_attr_int(out, "w:w", twips(*f.w));
        if (f.h) append_attr_int(out, "w:h", twips(*f.h));
        if (f.h_exact) append_attr(out, "w:hRule", *f.h_exact ? "exact" : "atLeast");
        if (f.h_space) append_attr_int(out, "w:hSpace", twips(*f.h_space));
        if (f.v_space) append_attr_int(out, "w:vSpace", twips(*f.v_space));
        if (f.wrap) append_attr(out, "w:wrap", *f.wrap);
        if (f.v_anchor) append_attr(out, "w:vAnchor", *f.v_anchor);
        if (f.h_anchor) append_attr(out, "w:hAnchor", *f.h_anchor);
        if (f.x) append_attr_int(out, "w:x", twips(*f.x));
        if (f.y) append_attr_int(out, "w:y", twips(*f.y));
        if (f.x_align) append_attr(out, "w:xAlign", *f.x_align);
        if (f.y_align) append_attr(out, "w:yAlign", *f.y_align);
        if (f.anchor_lock) append_attr(out, "w:anchorLock", on_off(*f.anchor_lock));
        out.append("/>");
    }
    write_toggle(out, "w:widowControl", p.widow_control);
    if (p.numbering) {
        out.append("<w:numPr>");
        // List levels run from 0 to 8, so a deeper level is written as the ninth and last.
        write_val_element_int(out, "w:ilvl", std::min<int>(p.numbering->level, 8));
        write_val_element_int(out, "w:numId", p.numbering->num);
        // The record of the earlier numbering is a child of w:numPr and must come before its end
        // tag; it is lost when the paragraph has no numbering.
        if (numbering_change) write_start_tag_attrs(out, "w:numberingChange", *numbering_change, true);
        out.append("</w:numPr>");
    }
    write_toggle(out, "w:suppressLineNumbers", p.suppress_line_numbers);
    if (p.borders) write_borders(out, "w:pBdr", *p.borders, std::string_view("w:between"), issues);
    write_shading(out, p.shading, p.shading_binding);
    // An empty list writes nothing, since w:tabs needs at least one child. Tabs after the 64th are
    // dropped.
    if (p.tabs && !p.tabs->empty()) {
        out.append("<w:tabs>");
        const size_t n = std::min<size_t>(p.tabs->size(), 64);
        for (size_t i = 0; i < n; ++i) {
            const auto& t = (*p.tabs)[i];
            out.append("<w:tab");
            append_attr(out, "w:val", checked_enum_name(t.align, issues, "tab alignment"));
            // The absence of w:leader already means no leader.
            if (t.leader != doc::TabLeader::None)
                append_attr(out, "w:leader", checked_enum_name(t.leader, issues, "tab leader"));
            append_attr_int(out, "w:pos", twips(t.pos));
            out.append("/>");
        }
        out.append("</w:tabs>");
    }
    write_toggle(out, "w:suppressAutoHyphens", p.suppress_hyphens);
    write_toggle(out, "w:kinsoku", p.kinsoku);
    write_toggle(out, "w:wordWrap", p.word_wrap);
    write_toggle(out, "w:overflowPunct", p.overflow_punct);
    write_toggle(out, "w:topLinePunct", p.top_line_punct);
    write_toggle(out, "w:autoSpaceDE", p.auto_space_de);
    write_toggle(out, "w:autoSpaceDN", p.auto_space_dn);
    write_toggle(out, "w:bidi", p.bidi);
    write_toggle(out, "w:adjustRightInd", p.adjust_right_indent);
    write_toggle(out, "w:snapToGrid", p.snap_to_grid);
    // All vertical spacing shares one element, so any one of these fields is enough to open it and
    // every attribute inside is tested again. The point, line-count and automatic forms can appear
    // side by side.
    if (p.space_before || p.space_after || p.space_before_lines || p.space_after_lines || p.space_before_auto ||
        p.space_after_auto || p.line_spacing) {
        out.append("<w:spacing");
        if (p.space_before) append_attr_int(out, "w:before", scaled_value(*p.space_before, 0, 14400, 20));
        if (p.space_before_lines) append_attr_int(out, "w:beforeLines", *p.space_before_lines);
        if (p.space_before_auto) append_attr(out, "w:beforeAutospacing", on_off(*p.space_before_auto));
        if (p.space_after) append_attr_int(out, "w:after", scaled_value(*p.space_after, 0, 14400, 20));
        if (p.space_after_lines) append_attr_int(out, "w:afterLines", *p.space_after_lines);
        if (p.space_after_auto) append_attr(out, "w:afterAutospacing", on_off(*p.space_after_auto));
        if (p.line_spacing) {
            const auto& l = *p.line_spacing;
            using R = doc::LineSpacing::Rule;
            if (l.rule == R::AtLeast || l.rule == R::Exactly) {
                // At-least and exact spacing are lengths in twentieths of a point, so 12 becomes
                // 240. The sign is removed because the rule attribute already carries the
                // distinction.
                append_attr_int(out, "w:line", scaled_value(std::fabs(l.value), 0, 14400, 20));
                append_attr(out, "w:lineRule", l.rule == R::AtLeast ? "atLeast" : "exact");
            } else {
                if (l.rule != R::Multiple && issues) issues->add("line spacing rule outside its table");
                // A multiple is counted in 240ths of a line, so 1.5 becomes 360, and the lower
                // limit of 0.06 becomes 14, which keeps the line height above zero. An unknown
                // rule is noted and then treated as a multiple.
                append_attr_int(out, "w:line", scaled_value(l.value, 0.06f, 132, 240));
                append_attr(out, "w:lineRule", "auto");
            }
        }
        out.append("/>");
    }
    if (p.indent_left || p.indent_right || p.indent_first || p.indent_left_chars || p.indent_right_chars ||
        p.indent_first_chars) {
        out.append("<w:ind");
        // The character-based indents count hundredths of a character, so 2 characters becomes
        // 200. They are written next to the point-based values and do not replace them.
        if (p.indent_left_chars) append_attr_int(out, "w:leftChars", scaled_value(*p.indent_left_chars, -1584, 1584, 100));
        if (p.indent_left) append_attr_int(out, "w:left", twips(*p.indent_left));
        if (p.indent_right_chars)
            append_attr_int(out, "w:rightChars", scaled_value(*p.indent_right_chars, -1584, 1584, 100));
        if (p.indent_right) append_attr_int(out, "w:right", twips(*p.indent_right));
        if (p.indent_first_chars) {
            const float v = *p.indent_first_chars;
            append_attr_int(out, v < 0 ? "w:hangingChars" : "w:firstLineChars", scaled_value(std::fabs(v), 0, 1584, 100));
        }
        if (p.indent_first) {
            const float v = *p.indent_first;
            // The sign of the first-line indent selects the attribute and the number itself is
            // written as positive: -18 points becomes w:hanging="360", and 18 points becomes
            // w:firstLine="360".
            append_attr_int(out, v < 0 ? "w:hanging" : "w:firstLine", scaled_value(std::fabs(v), 0, 14400, 20));
        }
        out.append("/>");
    }
    write_toggle(out, "w:contextualSpacing", p.contextual_spacing);
    write_toggle(out, "w:mirrorIndents", p.mirror_indents);
    if (p.align)
        write_val_element(out, "w:jc", table_name(kJustificationNames, static_cast<size_t>(*p.align), issues, "paragraph alignment"));
    // This value is free text in the model, so it is checked against the names accepted here and
    // otherwise left out without a note.
    if (p.text_alignment) {
        const auto& t = *p.text_alignment;
        if (t == "top" || t == "center" || t == "bottom" || t == "baseline" || t == "auto")
            write_val_element(out, "w:textAlignment", t);
    }
    // Level 9 is WordprocessingML's body text, which is why the cap is one above the eight that
    // limits list levels.
    if (p.outline_level) write_val_element_int(out, "w:outlineLvl", std::min<int>(*p.outline_level, 9));
    const auto cnf = cnf_style_attributes(p.conditional_style);
    if (!cnf.empty()) write_start_tag_attrs(out, "w:cnfStyle", cnf, true);
}

// ---- Sections -------------------------------------------------------------------

void write_note_properties(std::string& out, const doc::NoteProps& n, PropIssues* issues) {
    if (n.pos) write_val_element(out, "w:pos", checked_enum_name(*n.pos, issues, "note position"));
    if (n.num_fmt) write_val_element(out, "w:numFmt", checked_enum_name(*n.num_fmt, issues, "number format"));
    if (n.num_start) write_val_element_int(out, "w:numStart", std::clamp<long long>(*n.num_start, 1, 32767));
    if (n.num_restart) write_val_element(out, "w:numRestart", checked_enum_name(*n.num_restart, issues, "note restart"));
}

// Writes the children of the section properties in schema order. Type, page size, margins and
// columns are written every time, while the rest appear only when set or different from the
// default.
void write_section_properties(std::string& out, const doc::SectionProps& s, PropIssues* issues) {
    if (!s.footnote_pr.empty()) {
        out.append("<w:footnotePr>");
        write_note_properties(out, s.footnote_pr, issues);
        out.append("</w:footnotePr>");
    }
    if (!s.endnote_pr.empty()) {
        out.append("<w:endnotePr>");
        write_note_properties(out, s.endnote_pr, issues);
        out.append("</w:endnotePr>");
    }
    write_val_element(out, "w:type", checked_enum_name(s.start, issues, "section start"));
    out.append("<w:pgSz");
    // Width and height are written as stored, so 612 by 792 points becomes 12240 by 15840. The
    // landscape flag only adds the attribute and does not swap the two, so the model must already
    // hold the wide side as page_w.
    append_attr_int(out, "w:w", scaled_value(s.page_w, 36, 14400, 20));
    append_attr_int(out, "w:h", scaled_value(s.page_h, 36, 14400, 20));
    if (s.landscape) out.append(" w:orient=\"landscape\"");
    out.append("/><w:pgMar");
    // In WordprocessingML the top and bottom margins are signed, whereas the other five measures
    // are unsigned; those five are the ones that pass the extra 0.
    append_attr_int(out, "w:top", twips(s.margin_top));
    append_attr_int(out, "w:right", twips(s.margin_right, 0));
    append_attr_int(out, "w:bottom", twips(s.margin_bottom));
    append_attr_int(out, "w:left", twips(s.margin_left, 0));
    append_attr_int(out, "w:header", twips(s.header, 0));
    append_attr_int(out, "w:footer", twips(s.footer, 0));
    append_attr_int(out, "w:gutter", twips(s.gutter, 0));
    out.append("/>");
    if (s.page_borders) {
        // Measured from the text unless the section says otherwise.
        std::string attrs = fmt::format(" w:offsetFrom=\"{}\"", s.page_borders_offset_from.value_or("text"));
        if (s.page_borders_display) attrs += fmt::format(" w:display=\"{}\"", *s.page_borders_display);
        if (s.page_borders_z_order) attrs += fmt::format(" w:zOrder=\"{}\"", *s.page_borders_z_order);
        // Passing no between name limits page borders to the four outer sides.
        write_borders(out, "w:pgBorders", *s.page_borders, std::nullopt, issues, attrs);
    }
    if (s.line_numbers) {
        const auto& l = *s.line_numbers;
        out.append("<w:lnNumType");
        append_attr_int(out, "w:countBy", std::clamp<long long>(l.count_by, 1, 100));
        // The file value is one less than the model's, so a start of 1 is written as 0 and 5 as 4.
        // A start of 0 stays 0, as subtracting from it would go below the range.
        append_attr_int(out, "w:start", std::min<long long>(l.start == 0 ? 0 : l.start - 1, 32767));
        append_attr(out, "w:restart", table_name(kLineNumberRestartNames, static_cast<size_t>(l.restart), issues, "line numbering restart"));
        if (l.distance > 0) append_attr_int(out, "w:distance", scaled_value(l.distance, 0, 14400, 20));
        out.append("/>");
    }
    // Decimal is the default format, so it alone does not cause the element; page_num_set forces
    // it out when decimal was stated explicitly.
    if (s.page_num_set || s.page_num_start || s.page_num_format != doc::NumFmt::Decimal) {
        out.append("<w:pgNumType");
        append_attr(out, "w:fmt", checked_enum_name(s.page_num_format, issues, "page number format"));
        if (s.page_num_start) append_attr_int(out, "w:start", *s.page_num_start);
        out.append("/>");
    }
    const long long count = std::clamp<long long>(s.columns.count, 1, 45);
    out.append("<w:cols");
    append_attr_int(out, "w:space", scaled_value(s.columns.space, 0, 14400, 20));
    append_attr_int(out, "w:num", count);
    if (s.columns.separator) out.append(" w:sep=\"1\"");
    // Individual widths are used only when there is exactly one for each column after the clamp. A
    // count of 3 with two widths falls back to equal columns, so w:num never disagrees with the
    // number of w:col children.
    if (s.columns.widths.size() == static_cast<size_t>(count)) {
        out.append(" w:equalWidth=\"0\">");
        for (const auto& [w, sp] : s.columns.widths) {
            out.append("<w:col");
            append_attr_int(out, "w:w", scaled_value(w, 0, 14400, 20));
            append_attr_int(out, "w:space", scaled_value(sp, 0, 14400, 20));
            out.append("/>");
        }
        out.append("</w:cols>");
    } else {
        out.append("/>");
    }
    // An unset optional writes nothing, while false is written out as "0".
    if (s.form_prot) out.append(*s.form_prot ? "<w:formProt/>" : "<w:formProt w:val=\"0\"/>");
    if (s.valign != doc::SectionVAlign::Top)
        write_val_element(out, "w:vAlign", table_name(kSectionVAlignNames, static_cast<size_t>(s.valign), issues, "section alignment"));
    if (s.title_page) out.append("<w:titlePg/>");
    // Horizontal is the default and is skipped unless the flag says it was set explicitly. The
    // same rule is applied to cells.
    if (s.text_direction != doc::TextDirection::Horizontal || s.text_direction_set)
        write_val_element(out, "w:textDirection",
                          table_name(kTextDirectionNames, static_cast<size_t>(s.text_direction), issues, "text direction"));
    if (s.rtl) out.append("<w:bidi/>");
    if (s.doc_grid) {
        const auto& g = *s.doc_grid;
        out.append("<w:docGrid");
        // The name is looked up before writing because an empty one means that w:type is left out
        // altogether.
        const auto type = table_name(kDocGridNames, static_cast<size_t>(g.kind), issues, "document grid type");
        if (!type.empty()) append_attr(out, "w:type", type);
        // A pitch that is infinite or NaN becomes 360, which is 18 points. The test comes before
        // scaling because the clamp alone would turn infinity into the upper limit.
        append_attr_int(out, "w:linePitch", std::isfinite(g.line_pitch) ? scaled_value(g.line_pitch, 1, 1584, 20) : 360);
        if (g.char_space != 0) append_attr_int(out, "w:charSpace", std::clamp<long long>(g.char_space, -6488064, 6488064));
        out.append("/>");
    }
}

// ---- Tables ---------------------------------------------------------------------

namespace {

void write_table_width(std::string& out, const doc::TableProps& p) {
    out.append("<w:tblW");
    // A percentage wins over a width in points when both are set, and 100 percent is written as
    // 5000. With neither, an explicit "auto" is written, so a table always has a w:tblW.
    if (p.width_pct) {
        append_attr_int(out, "w:w", scaled_value(*p.width_pct, 0, 1000, 50));
        out.append(" w:type=\"pct\"/>");
    } else if (p.width) {
        append_attr_int(out, "w:w", scaled_value(*p.width, 0, 14400, 20));
        out.append(" w:type=\"dxa\"/>");
    } else {
        out.append(" w:w=\"0\" w:type=\"auto\"/>");
    }
}

// Tables have no justified or distributed alignment, so both become "left". The switch has no
// default, which lets a compiler warn about an enumerator added later; a value outside the enum
// reaches the note below.
std::string_view table_jc(doc::Justification j, PropIssues* issues) {
    switch (j) {
        case doc::Justification::Center: return "center";
        case doc::Justification::Right: return "right";
        case doc::Justification::Left:
        case doc::Justification::Justify:
        case doc::Justification::Distribute: return "left";
    }
    if (issues) issues->add("table alignment outside its table");
    return "left";
}

void write_table_indent(std::string& out, float indent) {
    out.append("<w:tblInd");
    append_attr_int(out, "w:w", twips(indent));
    out.append(" w:type=\"dxa\"/>");
}

void write_table_shading(std::string& out, const std::optional<doc::Rgb>& fill,
                         const std::optional<doc::ShadingBinding>& binding, bool nil) {
    // write_shading must stand first in the condition because it does the writing. "nil" follows
    // only when it wrote nothing, so the two never produce a second w:shd.
    if (!write_shading(out, fill, binding) && nil) out.append("<w:shd w:val=\"nil\"/>");
}

}  // namespace

void write_table_properties(std::string& out, const doc::TableProps& p, PropIssues* issues) {
    if (p.style) write_val_element(out, "w:tblStyle", *p.style);
    // An inline table can still carry an overlap setting, written here without any position. A
    // floating table writes w:tblOverlap after its position, and only to forbid overlap.
    if (!p.float_) {
        if (p.inline_overlap) write_val_element(out, "w:tblOverlap", *p.inline_overlap ? "overlap" : "never");
    } else {
        const auto& f = *p.float_;
        out.append("<w:tblpPr");
        // The distances are stored as left, top, right, bottom, while the attributes come in the
        // order left, right, top, bottom; that is why the indices run 0, 2, 1, 3. This differs
        // from cell margins, which start at the top.
        append_attr_int(out, "w:leftFromText", scaled_value(f.dist[0], 0, 1584, 20));
        append_attr_int(out, "w:rightFromText", scaled_value(f.dist[2], 0, 1584, 20));
        append_attr_int(out, "w:topFromText", scaled_value(f.dist[1], 0, 1584, 20));
        append_attr_int(out, "w:bottomFromText", scaled_value(f.dist[3], 0, 1584, 20));
        append_attr(out, "w:vertAnchor", anchor_name(f.v_rel, true, issues));
        append_attr(out, "w:horzAnchor", anchor_name(f.h_rel, false, issues));
        // Each axis is given either as a named alignment or as an offset, never both. The vertical
        // axis below works the same way.
        if (f.h_align)
            append_attr(out, "w:tblpXSpec",
                        table_name(kHorizontalSpecNames, static_cast<size_t>(*f.h_align), issues, "table horizontal position"));
        else
            append_attr_int(out, "w:tblpX", twips(f.x));
        if (f.v_align)
            append_attr(out, "w:tblpYSpec",
                        table_name(kVerticalSpecNames, static_cast<size_t>(*f.v_align), issues, "table vertical position"));
        else
            append_attr_int(out, "w:tblpY", twips(f.y));
        out.append("/>");
        if (!f.overlap) out.append("<w:tblOverlap w:val=\"never\"/>");
    }
    if (p.bidi_visual) out.append("<w:bidiVisual/>");
    write_table_width(out, p);
    if (p.align) write_val_element(out, "w:jc", table_jc(*p.align, issues));
    if (p.cell_spacing) write_table_cell_spacing(out, *p.cell_spacing);
    if (p.indent) write_table_indent(out, *p.indent);
    if (p.borders) write_borders(out, "w:tblBorders", *p.borders, std::string_view("w:insideH"), issues);
    write_table_shading(out, p.shading, p.shading_binding, p.shading_nil);
    if (p.fixed) out.append("<w:tblLayout w:type=\"fixed\"/>");
    if (p.cell_margins) write_cell_margins(out, "w:tblCellMar", *p.cell_margins, p.cell_margins_mask);
    const auto& l = p.look;
    // The two banding bits mean "no banding", so they are set when the model's flag is false. A
    // header row, first column and banded rows without banded columns give 0x20 + 0x80 + 0x400,
    // written as 04A0. The attributes below repeat the same six settings by name, so any change
    // here must be made there too.
    unsigned flags = (l.header_row ? 0x20u : 0) | (l.total_row ? 0x40u : 0) | (l.first_column ? 0x80u : 0) |
                     (l.last_column ? 0x100u : 0) | (!l.banded_rows ? 0x200u : 0) | (!l.banded_columns ? 0x400u : 0);
    out.append("<w:tblLook");
    append_attr(out, "w:val", fmt::format("{:04X}", flags));
    append_attr(out, "w:firstRow", on_off(l.header_row));
    append_attr(out, "w:lastRow", on_off(l.total_row));
    append_attr(out, "w:firstColumn", on_off(l.first_column));
    append_attr(out, "w:lastColumn", on_off(l.last_column));
    append_attr(out, "w:noHBand", on_off(!l.banded_rows));
    append_attr(out, "w:noVBand", on_off(!l.banded_columns));
    out.append("/>");
    if (p.caption) write_val_element(out, "w:tblCaption", *p.caption);
    if (p.description) write_val_element(out, "w:tblDescription", *p.description);
}

void write_table_properties_element(std::string& out, const doc::TableProps& p, const AttrList* change_attrs,
                                    PropIssues* issues) {
    out.append("<w:tblPr>");
    write_table_properties(out, p, issues);
    // The change record must be the last child of w:tblPr. It holds a complete second w:tblPr with
    // the old values, and is written only when the caller passes the attributes and the model has
    // a change. The inner call uses the plain writer, so a change inside the old properties is not
    // nested further.
    if (change_attrs && p.fmt_change) {
        write_start_tag_attrs(out, "w:tblPrChange", *change_attrs);
        out.append("<w:tblPr>");
        write_table_properties(out, p.fmt_change->old, issues);
        out.append("</w:tblPr></w:tblPrChange>");
    }
    out.append("</w:tblPr>");
}

// Writes the children of w:trPr. It also serves for the old properties inside a tracked change, so
// the tracked marks and the change itself are left to write_row_properties_element.
void write_row_properties(std::string& out, const doc::RowProps& p, PropIssues* issues) {
    const auto cnf = cnf_style_attributes(p.conditional_style);
    if (!cnf.empty()) write_start_tag_attrs(out, "w:cnfStyle", cnf, true);
    if (p.grid_before) write_val_element_int(out, "w:gridBefore", p.grid_before);
    if (p.grid_after) write_val_element_int(out, "w:gridAfter", p.grid_after);
    if (p.w_before) {
        out.append("<w:wBefore");
        append_attr_int(out, "w:w", twips(*p.w_before));
        out.append(" w:type=\"dxa\"/>");
    }
    if (p.w_after) {
        out.append("<w:wAfter");
        append_attr_int(out, "w:w", twips(*p.w_after));
        out.append(" w:type=\"dxa\"/>");
    }
    if (p.cant_split) out.append("<w:cantSplit/>");
    if (p.height) {
        out.append("<w:trHeight");
        // The sign of the height is dropped here, and whether it is a minimum or exact comes from
        // height_rule. A height of -15 points is written as 300.
        append_attr_int(out, "w:val", scaled_value(std::fabs(*p.height), 0, 14400, 20));
        append_attr(out, "w:hRule", table_name(kHeightRuleNames, static_cast<size_t>(p.height_rule), issues, "row height rule"));
        out.append("/>");
    }
    if (p.header) out.append("<w:tblHeader/>");
    if (p.cell_spacing) write_table_cell_spacing(out, *p.cell_spacing);
    if (p.justification) {
        const auto& j = *p.justification;
        // The stored text is compared with the names accepted here; any other value leaves out
        // w:jc without a note.
        if (j == "left" || j == "right" || j == "start" || j == "center" || j == "end") write_val_element(out, "w:jc", j);
    }
}

namespace {
// Marks are written as empty elements in the order the caller gives. A null pointer means there
// are none.
void write_tracked_marks(std::string& out, const TrackedMarks* marks) {
    if (!marks) return;
    for (const auto& [name, attrs] : *marks) write_start_tag_attrs(out, name, attrs, true);
}
}  // namespace

void write_row_properties_element(std::string& out, const doc::RowProps& p, const AttrList* change_attrs,
                                  PropIssues* issues, const TrackedMarks* marks) {
    // The row's exceptions to the table properties form their own element before w:trPr, so they
    // are written even when the early return below leaves out the row properties. Only overrides
    // that are set appear: the width is tested first because write_table_width would otherwise
    // write "auto".
    if (p.exceptions) {
        const auto& e = *p.exceptions;
        out.append("<w:tblPrEx>");
        if (e.width_pct || e.width) write_table_width(out, e);
        if (e.align) write_val_element(out, "w:jc", table_jc(*e.align, issues));
        if (e.cell_spacing) write_table_cell_spacing(out, *e.cell_spacing);
        if (e.indent) write_table_indent(out, *e.indent);
        if (e.borders) write_borders(out, "w:tblBorders", *e.borders, std::string_view("w:insideH"), issues);
        write_table_shading(out, e.shading, e.shading_binding, e.shading_nil);
        if (e.fixed) out.append("<w:tblLayout w:type=\"fixed\"/>");
        if (e.cell_margins) write_cell_margins(out, "w:tblCellMar", *e.cell_margins, e.cell_margins_mask);
        out.append("</w:tblPrEx>");
    }
    const bool change = change_attrs && p.fmt_change;
    // Avoids an empty w:trPr. The list mirrors what write_row_properties can write, plus the
    // change and the marks, so a property added there must be added here as well, or a row with
    // only that property would lose it.
    if (p.grid_before == 0 && p.grid_after == 0 && !p.w_before && !p.w_after && !p.height && !p.header &&
        !p.cant_split && !p.cell_spacing && !p.justification && p.conditional_style.empty() && !change &&
        !(marks && !marks->empty()))
        return;
    out.append("<w:trPr>");
    write_row_properties(out, p, issues);
    write_tracked_marks(out, marks);
    if (change) {
        write_start_tag_attrs(out, "w:trPrChange", *change_attrs);
        out.append("<w:trPr>");
        write_row_properties(out, p.fmt_change->old, issues);
        out.append("</w:trPr></w:trPrChange>");
    }
    out.append("</w:trPr>");
}

// Writes the children of w:tcPr in schema order, for both the current and the old properties of a
// cell.
void write_cell_properties(std::string& out, const doc::CellProps& p, PropIssues* issues) {
    const auto cnf = cnf_style_attributes(p.conditional_style);
    if (!cnf.empty()) write_start_tag_attrs(out, "w:cnfStyle", cnf, true);
    out.append("<w:tcW");
    // Here points win over a percentage, the reverse of write_table_width, and the percentage is
    // capped at 100, which is 5000 in the file.
    if (p.width) {
        append_attr_int(out, "w:w", scaled_value(*p.width, 0, 14400, 20));
        out.append(" w:type=\"dxa\"/>");
    } else if (p.width_pct) {
        append_attr_int(out, "w:w", scaled_value(*p.width_pct, 0, 100, 50));
        out.append(" w:type=\"pct\"/>");
    } else {
        out.append(" w:w=\"0\" w:type=\"auto\"/>");
    }
    // A span of 0 or 1 means an ordinary cell and writes nothing; larger spans are capped at 63.
    if (p.span > 1) write_val_element_int(out, "w:gridSpan", std::min<uint32_t>(p.span, 63));
    // A restart has to be named, since w:vMerge without a value means that the cell continues the
    // merge above it.
    if (p.vmerge == doc::VMerge::Restart) out.append("<w:vMerge w:val=\"restart\"/>");
    else if (p.vmerge == doc::VMerge::Continue) out.append("<w:vMerge/>");
    // The name "w:tcBorders" is what makes write_borders include the two diagonals.
    if (p.borders) write_borders(out, "w:tcBorders", *p.borders, std::string_view("w:insideH"), issues);
    write_table_shading(out, p.shading, p.shading_binding, p.shading_nil);
    if (p.no_wrap) out.append("<w:noWrap/>");
    if (p.margins) write_cell_margins(out, "w:tcMar", *p.margins, p.margins_mask);
    std::optional<std::string> direction;
    // The text bound to the cell is used if valid_text_direction returns a value for it and the
    // current direction. Otherwise the direction comes from the three-name table, with horizontal
    // skipped unless it was set explicitly.
    if (p.text_direction_binding) direction = valid_text_direction(p.text_direction, *p.text_direction_binding);
    if (direction) write_val_element(out, "w:textDirection", *direction);
    else if (p.text_direction != doc::TextDirection::Horizontal || p.text_direction_set)
        write_val_element(out, "w:textDirection",
                          table_name(kTextDirectionNames, static_cast<size_t>(p.text_direction), issues, "text direction"));
    write_toggle(out, "w:tcFitText", p.fit_text);
    if (p.valign)
        write_val_element(out, "w:vAlign", table_name(kCellVAlignNames, static_cast<size_t>(*p.valign), issues, "cell alignment"));
    if (p.hide_mark) out.append("<w:hideMark/>");
}

// Unlike the row version, this always writes its wrapper, because the cell width inside is never
// left out. Tracked marks go after the ordinary properties and the change record goes last, as the
// schema requires.
void write_cell_properties_element(std::string& out, const doc::CellProps& p, const AttrList* change_attrs,
                                   PropIssues* issues, const TrackedMarks* marks) {
    out.append("<w:tcPr>");
    write_cell_properties(out, p, issues);
    write_tracked_marks(out, marks);
    if (change_attrs && p.fmt_change) {
        write_start_tag_attrs(out, "w:tcPrChange", *change_attrs);
        out.append("<w:tcPr>");
        write_cell_properties(out, p.fmt_change->old, issues);
        out.append("</w:tcPr></w:tcPrChange>");
    }
    out.append("</w:tcPr>");
}

}  // namespace tressel::docx

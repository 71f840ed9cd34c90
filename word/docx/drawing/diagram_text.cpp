/*
 * Reads the text format of a diagram point and writes such formats back as DrawingML. Reading
 * collects the run property elements and the paragraphs into two lists, and agree reduces each
 * property to a value only if the whole list gives the same one. Writing goes the other way: set
 * fields become attributes or child elements, and unset ones are left out or replaced by the
 * caller's or the level's defaults. The writers append to the caller's string in order, so
 * elements must be emitted in the sequence the schema expects.
 */
#include "docx/drawing/diagram_text.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "docx/values.h"
#include "docx/xml_write.h"

namespace tressel::docx {

namespace {

using Entries = std::vector<const XmlElement*>;  // nullptr: a run without properties

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Optional '+', then decimal digits that fit 32 bits.
std::optional<uint32_t> parse_u32(std::string_view s) {
    // At most one sign is taken off, so "++5" fails the digit test below, as does any white space.
    if (s.starts_with('+')) s.remove_prefix(1);
    if (s.empty() || !std::ranges::all_of(s, is_digit)) return std::nullopt;
    uint64_t v = 0;
    for (char c : s) {
        v = v * 10 + static_cast<uint64_t>(c - '0');
        // Checked after every digit, so v is at most 32 bits wide before the next multiplication
        // and the 64-bit sum cannot wrap, however long the input is.
        if (v > UINT32_MAX) return std::nullopt;
    }
    return static_cast<uint32_t>(v);
}

// Optional sign, then decimal digits that fit a signed 32-bit value; anything else gives no value.
std::optional<int32_t> parse_i32(std::string_view s) {
    bool negative = false;
    if (s.starts_with('+') || s.starts_with('-')) {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    if (s.empty() || !std::ranges::all_of(s, is_digit)) return std::nullopt;
    int64_t v = 0;
    for (char c : s) {
        v = v * 10 + (c - '0');
        // The magnitude may reach 2147483648 here because -2147483648 is valid. The test after the
        // sign is applied then refuses the same magnitude when it is positive.
        if (v > int64_t{INT32_MAX} + 1) return std::nullopt;
    }
    v = negative ? -v : v;
    if (v > INT32_MAX) return std::nullopt;
    return static_cast<int32_t>(v);
}

// Optional '+', then hexadecimal digits that fit 32 bits.
std::optional<uint32_t> parse_hex_u32(std::string_view s) {
    if (s.starts_with('+')) s.remove_prefix(1);
    if (s.empty()) return std::nullopt;
    uint64_t v = 0;
    for (char c : s) {
        int d = -1;
        if (c >= '0' && c <= '9') d = c - '0';
        if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
        if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
        if (d < 0) return std::nullopt;
        v = v * 16 + static_cast<uint64_t>(d);
        if (v > UINT32_MAX) return std::nullopt;
    }
    return static_cast<uint32_t>(v);
}

// Accepts a null element, as child does, so lookups can be chained without testing each step; a
// missing link simply ends as no value.
std::optional<std::string_view> attr(const XmlElement* e, std::string_view name) {
    return e != nullptr ? xml_attr(*e, name) : std::nullopt;
}

// The colour of `a:solidFill`/`a:srgbClr` below `e`.
std::optional<doc::Rgb> srgb_fill(const XmlElement* e) {
    const XmlElement* fill = e != nullptr ? xml_find_child(*e, "a:solidFill") : nullptr;
    const XmlElement* srgb = fill != nullptr ? xml_find_child(*fill, "a:srgbClr") : nullptr;
    const auto v = attr(srgb, "val");
    const auto n = v ? parse_hex_u32(*v) : std::nullopt;
    if (!n) return std::nullopt;
    // The casts keep one byte each: "FF8000" parses to 0xFF8000 and gives red 255, green 128, blue
    // 0.
    return doc::Rgb{static_cast<uint8_t>(*n >> 16), static_cast<uint8_t>(*n >> 8), static_cast<uint8_t>(*n)};
}

// The value every entry gives, when all give the same one.
template <class T>
std::optional<T> agree(const Entries& entries, const std::function<std::optional<T>(const XmlElement&)>& get) {
    // Stays unset for an empty list. Sizes 1800 and 1800 give 1800; 1800 and 1200 give nothing,
    // and so do 1800 and a run without a size, because a missing value counts as disagreement.
    std::optional<T> out;
    for (const XmlElement* e : entries) {
        // A run without properties settles the question at once: it gives no value, so the list
        // cannot agree.
        if (e == nullptr) return std::nullopt;
        std::optional<T> v = get(*e);
        if (!v || (out && !(*out == *v))) return std::nullopt;
        out = std::move(v);
    }
    return out;
}

// Any other text means false, not missing, so a run with b="0" agrees with one that has b="false".
bool is_true(std::string_view v) { return v == "true" || v == "on" || v == "1"; }

const XmlElement* child(const XmlElement* e, std::string_view name) {
    return e != nullptr ? xml_find_child(*e, name) : nullptr;
}

// Reads only spacing given in points. A paragraph that uses a:spcPct has no a:spcPts and so gives
// no value, which leaves the field unset for the whole node.
std::optional<uint32_t> paragraph_spacing(const XmlElement& p, std::string_view name) {
    const XmlElement* pts = child(child(child(&p, "a:pPr"), name), "a:spcPts");
    const auto v = attr(pts, "val");
    return v ? parse_u32(*v) : std::nullopt;
}

XmlAttribute a(std::string_view name, std::string value) { return {std::string(name), std::move(value)}; }

uint32_t rounded_u32(double v) {
    // NaN has to be caught first: std::clamp would pass it through, and converting it to an
    // integer is undefined. The clamp then keeps negative and huge values within the range of the
    // cast.
    if (std::isnan(v)) return 0;
    return static_cast<uint32_t>(std::clamp(std::round(v), 0.0, 4'294'967'295.0));
}

}  // namespace

doc::SmartArtNodeFormat read_diagram_point_text(const XmlElement& pt) {
    doc::SmartArtNodeFormat f;
    // Runs of all paragraphs go into one flat list, so run properties must agree across the whole
    // node and not just within a paragraph. Without a dgm:t both lists stay empty and every text
    // field stays unset, while fill and line are still read.
    Entries runs, paras;
    if (const XmlElement* body = xml_find_child(pt, "dgm:t")) {
        for (const XmlNode& n : body->children) {
            const XmlElement* p = n.element();
            if (p == nullptr || p->name != "a:p") continue;
            paras.push_back(p);
            bool has_runs = false;
            for (const XmlNode& rn : p->children) {
                const XmlElement* r = rn.element();
                if (r == nullptr || (r->name != "a:r" && r->name != "a:fld")) continue;
                has_runs = true;
                // Pushes null when the run has no a:rPr. The entry must not be skipped, or the
                // remaining runs would appear to agree on behalf of this one.
                runs.push_back(xml_find_child(*r, "a:rPr"));
            }
            if (has_runs) continue;
            // A paragraph without runs still has a vote, through its end-of-paragraph properties
            // or else its default run properties. If it has neither, null goes in and no run
            // property can agree.
            const XmlElement* end = xml_find_child(*p, "a:endParaRPr");
            if (end == nullptr) end = child(child(p, "a:pPr"), "a:defRPr");
            runs.push_back(end);
        }
    }
    using E = const XmlElement&;
    f.font = agree<std::string>(runs, [](E r) -> std::optional<std::string> {
        const auto v = attr(xml_find_child(r, "a:latin"), "typeface");
        return v ? std::optional<std::string>(*v) : std::nullopt;
    });
    f.size = agree<uint32_t>(runs, [](E r) {
        const auto v = xml_attr(r, "sz");
        return v ? parse_u32(*v) : std::nullopt;
    });
    // Builds the on/off fields: meaning turns the attribute text into a bool before comparing, so
    // different spellings of the same state agree.
    const auto flag = [&](std::string_view name, bool (*meaning)(std::string_view)) {
        return agree<bool>(runs, [&](E r) -> std::optional<bool> {
            const auto v = xml_attr(r, name);
            return v ? std::optional<bool>(meaning(*v)) : std::nullopt;
        });
    };
    f.bold = flag("b", is_true);
    f.italic = flag("i", is_true);
    // Any style other than "none" counts as underlined, so "sng" and "dbl" agree as true. The
    // style itself is not kept; the writer emits "sng" for true.
    f.underline = flag("u", [](std::string_view v) { return v != "none"; });
    f.strike = flag("strike", [](std::string_view v) { return v != "noStrike"; });
    f.text_color = agree<doc::Rgb>(runs, [](E r) { return srgb_fill(&r); });
    f.spacing = agree<int32_t>(runs, [](E r) {
        const auto v = xml_attr(r, "spc");
        return v ? parse_i32(*v) : std::nullopt;
    });
    f.align = agree<std::string>(paras, [](E p) -> std::optional<std::string> {
        const auto v = attr(xml_find_child(p, "a:pPr"), "algn");
        return v ? std::optional<std::string>(*v) : std::nullopt;
    });
    f.before = agree<uint32_t>(paras, [](E p) { return paragraph_spacing(p, "a:spcBef"); });
    f.after = agree<uint32_t>(paras, [](E p) { return paragraph_spacing(p, "a:spcAft"); });
    if (const XmlElement* sp = xml_find_child(pt, "dgm:spPr")) {
        f.fill = srgb_fill(sp);
        if (const XmlElement* ln = xml_find_child(*sp, "a:ln")) {
            f.line = srgb_fill(ln);
            // The model holds hundredths of a point and 127 EMU make one: 9525 EMU gives 75, which
            // is 0.75 pt. The division drops any remainder.
            if (auto w = xml_attr(*ln, "w"))
                if (auto emu = parse_u32(*w)) f.line_width = *emu / 127;
        }
    }
    return f;
}

void write_diagram_run_props(std::string& out, std::string_view name, const doc::SmartArtNodeFormat& f,
                             std::optional<float> default_size_pt, std::optional<std::string_view> scheme_color) {
    std::vector<XmlAttribute> attrs{a("lang", "en-US")};
    std::optional<uint32_t> size = f.size;
    // The default applies only when the node has no size of its own. It comes in points and is
    // written in hundredths, so 12.5 becomes 1250; the clamp below covers both sources.
    if (!size && default_size_pt) size = rounded_u32(static_cast<double>(*default_size_pt) * 100.0);
    if (size) attrs.push_back(a("sz", std::to_string(std::clamp(*size, kDiagramMinFontSize, kDiagramMaxFontSize))));
    if (f.bold) attrs.push_back(a("b", *f.bold ? "1" : "0"));
    if (f.italic) attrs.push_back(a("i", *f.italic ? "1" : "0"));
    if (f.underline) attrs.push_back(a("u", *f.underline ? "sng" : "none"));
    if (f.strike) attrs.push_back(a("strike", *f.strike ? "sngStrike" : "noStrike"));
    if (f.spacing)
        attrs.push_back(a("spc", std::to_string(std::clamp(*f.spacing, -kDiagramMaxSpacing, kDiagramMaxSpacing))));
    // Decides between an empty element and a start and end pair. It must name every field that
    // writes a child below, otherwise that child would be lost.
    const bool has_children = f.text_color || scheme_color || f.font;
    if (!has_children) {
        write_xml_empty_element(out, name, attrs);
        return;
    }
    write_xml_start_tag(out, name, attrs);
    // The node's own colour takes precedence over the scheme colour. The fill has to come before
    // the fonts, as the schema fixes that order.
    if (f.text_color) {
        write_srgb_fill(out, *f.text_color);
    } else if (scheme_color) {
        write_xml_start_tag(out, "a:solidFill");
        const XmlAttribute val = a("val", std::string(*scheme_color));
        write_xml_empty_element(out, "a:schemeClr", {&val, 1});
        write_xml_end_tag(out, "a:solidFill");
    }
    if (f.font) {
        const XmlAttribute face = a("typeface", *f.font);
        // One typeface is written for Latin, East Asian and complex scripts alike, although the
        // reader looks only at a:latin.
        for (std::string_view e : {"a:latin", "a:ea", "a:cs"}) write_xml_empty_element(out, e, {&face, 1});
    }
    write_xml_end_tag(out, name);
}

void write_diagram_para_props(std::string& out, const doc::SmartArtNodeFormat& f, uint8_t level_code) {
    std::vector<XmlAttribute> attrs;
    // Codes 0 and 1 also bring a default alignment, centred and left, and switch bullets off
    // further down. Higher codes write only what the format sets.
    if (level_code <= 1) attrs.push_back(a("lvl", level_code == 0 ? "0" : "1"));
    if (f.align)
        attrs.push_back(a("algn", *f.align));
    else if (level_code <= 1)
        attrs.push_back(a("algn", level_code == 0 ? "ctr" : "l"));
    // Reachable only for codes above 1, since 0 and 1 have added attributes by now.
    if (attrs.empty() && !f.before && !f.after) return;
    write_xml_start_tag(out, "a:pPr", attrs);
    // Space before must precede space after, and both must precede a:buNone, to keep the schema's
    // order. The values are hundredths of a point, written as they are.
    for (auto [name, value] : {std::pair{"a:spcBef", f.before}, std::pair{"a:spcAft", f.after}}) {
        if (!value) continue;
        write_xml_start_tag(out, name);
        const XmlAttribute val = a("val", std::to_string(*value));
        write_xml_empty_element(out, "a:spcPts", {&val, 1});
        write_xml_end_tag(out, name);
    }
    if (level_code <= 1) write_xml_empty_element(out, "a:buNone");
    write_xml_end_tag(out, "a:pPr");
}

// Appends the fill and then the outline; the element around them is the caller's. With only a
// colour set, a:ln carries no width, and with only a nonzero width it has no fill child.
void write_diagram_line(std::string& out, const doc::SmartArtNodeFormat& f) {
    if (f.fill) write_srgb_fill(out, *f.fill);
    if (!f.line && !f.line_width) return;
    std::vector<XmlAttribute> attrs;
    if (f.line_width) {
        // Reverses the reader's division: 75 becomes 0.75 pt and then 9525 EMU. The result is
        // capped before the integer conversion and again at the written maximum of 20116800 EMU,
        // which is 1,584 pt.
        const float emu = static_cast<float>(*f.line_width) / 100.0f * 12700.0f;
        const double w = std::min(std::round(static_cast<double>(emu)), 1'000'000'000.0);
        attrs.push_back(a("w", std::to_string(std::clamp<int64_t>(static_cast<int64_t>(w), 0, kDiagramMaxLineWidthEmu))));
    }
    write_xml_start_tag(out, "a:ln", attrs);
    // A width of zero means no outline, so a:noFill is written even when a line colour is set.
    if (f.line_width && *f.line_width == 0)
        write_xml_empty_element(out, "a:noFill");
    else if (f.line)
        write_srgb_fill(out, *f.line);
    write_xml_end_tag(out, "a:ln");
}

void write_srgb_fill(std::string& out, doc::Rgb color) {
    write_xml_start_tag(out, "a:solidFill");
    const XmlAttribute val = a("val", format_rgb_hex(Rgb{color.r, color.g, color.b}));
    write_xml_empty_element(out, "a:srgbClr", {&val, 1});
    write_xml_end_tag(out, "a:solidFill");
}

// Alpha and tint reach the output only for an accent fill; the none and light cases return or
// write a bare element without looking at alpha.
void write_scheme_color_fill(std::string& out, const SchemeFill& fill, std::optional<uint32_t> alpha) {
    if (std::holds_alternative<SchemeFillNone>(fill)) {
        write_xml_empty_element(out, "a:noFill");
        return;
    }
    write_xml_start_tag(out, "a:solidFill");
    if (std::holds_alternative<SchemeFillLight>(fill)) {
        const XmlAttribute val = a("val", "lt1");
        write_xml_empty_element(out, "a:schemeClr", {&val, 1});
    } else {
        // The other two alternatives are ruled out by now, so std::get cannot throw. A new
        // alternative in SchemeFill would need its own branch before this one.
        const auto& accent = std::get<SchemeFillAccent>(fill);
        // Out-of-range accents move to the nearest valid one, so 0 writes accent1 and 9 writes
        // accent6.
        const XmlAttribute val = a("val", "accent" + std::to_string(std::clamp<uint32_t>(accent.accent, 1, 6)));
        if (!accent.tint && !alpha) {
            write_xml_empty_element(out, "a:schemeClr", {&val, 1});
        } else {
            // Tint and alpha modify the colour and so must be nested inside a:schemeClr. Both
            // numbers are written unchanged, without a range check.
            write_xml_start_tag(out, "a:schemeClr", {&val, 1});
            if (accent.tint) {
                const XmlAttribute t = a("val", std::to_string(*accent.tint));
                write_xml_empty_element(out, "a:tint", {&t, 1});
            }
            if (alpha) {
                const XmlAttribute t = a("val", std::to_string(*alpha));
                write_xml_empty_element(out, "a:alpha", {&t, 1});
            }
            write_xml_end_tag(out, "a:schemeClr");
        }
    }
    write_xml_end_tag(out, "a:solidFill");
}

}  // namespace tressel::docx

// Border fills (hh:borderFill) and the line, width, diagonal and hatch tables.
#include <algorithm>
#include <cmath>

#include "parser/hwpx/attrs.h"
#include "parser/hwpx/header.h"
#include "parser/hwpx/text_values.h"

namespace drel::hwpx {
namespace {

// Replaces one field of a packed word: the mask clears the old bits first, so a repeated write
// overwrites instead of merging, and value bits beyond the width are dropped. With shift 5, width
// 3 and value 6, the mask is 0xE0 and the field becomes 0xC0.
void set_bits(uint16_t& word, unsigned shift, unsigned width, uint32_t value) {
    uint16_t mask = static_cast<uint16_t>(((1u << width) - 1) << shift);
    word = static_cast<uint16_t>((word & ~mask) | ((value << shift) & mask));
}

// A line element names what it leaves out by the format's defaults: no line
// ("NONE"), 0.1 mm wide, black.
void read_line(const XmlEvent& ev, model::BorderLine& line) {
    // The reset comes before the attributes, so a repeated line element replaces the earlier one
    // whole and keeps nothing from it.
    line = model::BorderLine{0, 0, 0};
    for_each_attr(ev, [&](const XmlAttr& a) {
        if (a.name == "type") line.line_type = parse_border_line_type(attr_string(a));
        else if (a.name == "width") line.width = parse_border_width(attr_string(a));
        else if (a.name == "color") line.color = attr_color(a);
    });
}

// Alpha as a fraction 0-1 of 255; unparsable text leaves it unchanged.
void read_alpha(const XmlAttr& a, uint8_t& alpha) {
    auto v = parse_f64(attr_string(a));
    if (!v) return;
    // NaN passes through std::clamp unchanged, and converting it to an integer is undefined, so it
    // is settled here as 0.
    if (std::isnan(*v)) {
        alpha = 0;
        return;
    }
    double x = std::clamp(*v, 0.0, 1.0) * 255.0;
    // The cast truncates: 0.5 gives 127.5 and is stored as 127. Anything above 1 has already
    // become 255.
    alpha = static_cast<uint8_t>(std::clamp(x, 0.0, 255.0));
}

// Joins the decimal digits found anywhere in the text into one number: "image12" gives 12, and
// "a1b2" gives 12 as well. Text without digits, or a number above 65535, gives 0.
uint16_t digits_of(std::string_view s) {
    uint32_t v = 0;
    bool any = false;
    for (char c : s) {
        if (c < '0' || c > '9') continue;
        any = true;
        v = v * 10 + static_cast<uint32_t>(c - '0');
        // Testing after each digit also keeps the 32-bit sum from wrapping, since v is at most
        // 65535 before the next multiplication.
        if (v > 65535) return 0;
    }
    return any ? static_cast<uint16_t>(v) : 0;
}

}  // namespace

uint8_t parse_border_line_type(std::string_view s) {
    struct Row {
        std::string_view text;
        uint8_t code;
    };
    static constexpr Row kRows[] = {
        {"NONE", 0},          {"SOLID", 1},       {"DASH", 2},        {"DOT", 3},
        {"DASH_DOT", 4},      {"DASH_DOT_DOT", 5}, {"LONG_DASH", 6},  {"CIRCLE", 7},
        {"DOUBLE", 8},        {"DOUBLE_SLIM", 8}, {"SLIM_THICK", 9},  {"THICK_SLIM", 10},
        {"SLIM_THICK_SLIM", 11}, {"WAVE", 12},    {"DOUBLE_WAVE", 13}, {"THICK3D", 14},
        {"THICKREV3D", 15},   {"3D", 16},         {"REV3D", 17},
    };
    for (const auto& r : kRows)
        if (r.text == s) return r.code;
    // Written in other letter case ("none", "Solid"): the same line.
    auto same_letters = [](std::string_view a, std::string_view b) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i) {
            char x = a[i], y = b[i];
            // Only the input is folded to upper case; the table names must therefore stay in upper
            // case to be found by this pass.
            if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
            if (x != y) return false;
        }
        return true;
    };
    for (const auto& r : kRows)
        if (same_letters(s, r.text)) return r.code;
    // Unknown or empty text counts as a solid line. This differs from a line element with no type
    // attribute, which keeps the 0 set in read_line.
    return 1;
}

// Parses only the first word, so a unit after the number does no harm: "0.12 mm" is looked up as
// 0.12. Text without a readable number is looked up as 0.1.
uint8_t parse_border_width(std::string_view s) {
    double mm = 0.1;
    if (auto piece = first_word(s))
        if (auto v = parse_f64(*piece)) mm = *v;
    return nearest_border_width_index(mm);
}

// Codes must fit the three-bit fields that read_border_fill packs them into. Names are matched in
// exact case, and any other text, even empty, gives 7.
uint8_t parse_diagonal_shape(std::string_view s) {
    if (s == "NONE") return 0;
    if (s == "CENTER") return 2;
    if (s == "CENTER_BELOW") return 3;
    if (s == "CENTER_ABOVE") return 6;
    return 7;
}

std::optional<int32_t> parse_hatch_style(std::string_view s) {
    constexpr std::string_view kNames[] = {"HORIZONTAL", "VERTICAL", "BACK_SLASH", "SLASH", "CROSS", "CROSS_DIAGONAL"};
    // Codes are the table position plus one, so "CROSS" is 5. The order of the names is therefore
    // part of the result.
    for (int32_t i = 0; i < 6; ++i)
        if (s == kNames[i]) return i + 1;
    return std::nullopt;
}

// Builds the entry locally and appends it only at the end, so a reader error leaves the table as
// it was.
std::expected<void, model::HwpxError> read_border_fill(const XmlEvent& tag, bool has_content, XmlReader& reader,
                                                       model::DocInfo& info) {
    // A side without its line element has no line: nothing is drawn there.
    model::BorderFill bf;
    for (auto& b : bf.borders) b = model::BorderLine{0, 0, 0};
    bf.diagonal = model::BorderLine{0, 0, 0};
    if (auto c = tag.attributes().find("centerLine")) {
        std::string t = attr_string(*c);
        bf.center_line = t == "VERTICAL" ? 1 : t == "HORIZONTAL" ? 2 : t == "CROSS" ? 3 : 0;
        // Bit 13 records only that some centre line exists; its direction is kept in center_line
        // alone.
        set_bits(bf.attr, 13, 1, bf.center_line != 0 ? 1 : 0);
    }
    model::FillInfo& fill = bf.fill;
    // The loop tracks no depth: elements are matched by name wherever they are nested, so an
    // unrecognised wrapper is passed over while its children are still read. Without content it is
    // skipped, and the reader stays where it is.
    while (has_content) {
        auto ev = reader.next();
        if (!ev) return std::unexpected(xml_error("borderFill: ", ev.error()));
        // Running out of input is not an error here; what was read so far is still appended.
        if (ev->kind == XmlEventKind::Eof) break;
        std::string_view local = ev->local_name();
        if (ev->kind == XmlEventKind::End) {
            if (local == "borderFill") break;
            continue;
        }
        if (!ev->is_start_or_empty()) continue;
        if (local == "leftBorder") read_line(*ev, bf.borders[0]);
        else if (local == "rightBorder") read_line(*ev, bf.borders[1]);
        else if (local == "topBorder") read_line(*ev, bf.borders[2]);
        else if (local == "bottomBorder") read_line(*ev, bf.borders[3]);
        else if (local == "diagonal") read_line(*ev, bf.diagonal);
        else if (local == "slash") {
            for_each_attr(*ev, [&](const XmlAttr& a) {
                // The slash shape takes bits 2 to 4 of attr, so "CENTER" (2) sets 0x08.
                if (a.name == "type") set_bits(bf.attr, 2, 3, parse_diagonal_shape(attr_string(a)));
                else if (a.name == "Crooked") set_bits(bf.attr, 8, 2, attr_u16(a) & 3u);
                else if (a.name == "isCounter") set_bits(bf.attr, 11, 1, attr_bool(a));
            });
        } else if (local == "backSlash") {
            for_each_attr(*ev, [&](const XmlAttr& a) {
                // The back slash shape takes bits 5 to 7. Its Crooked value is a single flag in
                // bit 10, whereas the slash has a two-bit number in bits 8 and 9.
                if (a.name == "type") set_bits(bf.attr, 5, 3, parse_diagonal_shape(attr_string(a)));
                else if (a.name == "Crooked") set_bits(bf.attr, 10, 1, attr_bool(a));
                else if (a.name == "isCounter") set_bits(bf.attr, 12, 1, attr_bool(a));
            });
        } else if (local == "winBrush") {
            // A brush whose face is "none" is a solid fill without a face
            // colour (what an HWP 5 solid fill of no colour is written as),
            // not the absence of a fill: it stays Solid, and paints nothing.
            fill.fill_type = model::FillType::Solid;
            // The -1 means no hatch and survives when hatchStyle is missing or unknown.
            model::SolidFill solid{0, 0, -1};
            for_each_attr(*ev, [&](const XmlAttr& a) {
                if (a.name == "faceColor") {
                    const std::string t = attr_string(a);
                    // OR with 0x20 folds ASCII capitals to small letters, so "NONE" and "None"
                    // match too.
                    const bool none = t.size() == 4 && (t[0] | 0x20) == 'n' && (t[1] | 0x20) == 'o' &&
                                      (t[2] | 0x20) == 'n' && (t[3] | 0x20) == 'e';
                    solid.background_color = none ? 0xFFFFFFFFu : parse_hwpx_color(t);
                } else if (a.name == "hatchColor") {
                    solid.pattern_color = attr_color(a);
                } else if (a.name == "hatchStyle") {
                    if (auto h = parse_hatch_style(attr_string(a))) solid.pattern_type = *h;
                } else if (a.name == "alpha") {
                    // Alpha belongs to the fill as a whole, and gradation writes the same field.
                    read_alpha(a, fill.alpha);
                }
            });
            fill.solid = solid;
        } else if (local == "gradation") {
            fill.fill_type = model::FillType::Gradient;
            model::GradientFill g;
            // Both step and blur write g.step, so the one that comes later in the tag wins.
            for_each_attr(*ev, [&](const XmlAttr& a) {
                if (a.name == "type") g.kind = parse_gradation_type(attr_string(a));
                else if (a.name == "angle") g.angle = attr_i16(a);
                else if (a.name == "centerX") g.center_x = attr_i16(a);
                else if (a.name == "centerY") g.center_y = attr_i16(a);
                else if (a.name == "step" || a.name == "blur") g.step = attr_i16(a);
                else if (a.name == "stepCenter") g.step_center = attr_u8(a);
                else if (a.name == "alpha") read_alpha(a, fill.alpha);
            });
            // Stored before the next event is read, because the colours arrive as separate
            // elements and are appended to it.
            fill.gradient = std::move(g);
        } else if (local == "color") {
            // A colour met before any gradation is ignored, as is one without a value.
            if (fill.gradient)
                if (auto v = ev->attributes().find("value")) fill.gradient->colors.push_back(attr_color(*v));
        } else if (local == "imgBrush") {
            fill.fill_type = model::FillType::Image;
            model::ImageFill img;
            for_each_attr(*ev, [&](const XmlAttr& a) {
                if (a.name == "mode") img.mode = parse_image_fill_mode(attr_string(a));
                else if (a.name == "bright") img.brightness = attr_i8(a);
                else if (a.name == "contrast") img.contrast = attr_i8(a);
            });
            fill.image = img;
        } else if (local == "img" || local == "image") {
            // The image element only refines a brush already seen. Its brightness and contrast
            // override those given on imgBrush.
            if (!fill.image) continue;
            for_each_attr(*ev, [&](const XmlAttr& a) {
                if (a.name == "bright") fill.image->brightness = attr_i8(a);
                else if (a.name == "contrast") fill.image->contrast = attr_i8(a);
                else if (a.name == "effect") {
                    std::string t = attr_string(a);
                    fill.image->effect = t == "GRAY_SCALE" ? 1 : t == "BLACK_WHITE" ? 2 : 0;
                } else if (a.name == "binaryItemIDRef") {
                    fill.image->bin_id = digits_of(attr_string(a));
                }
            });
        }
    }
    // Entries are numbered by position, so even an empty element must add one, or all later
    // entries would shift.
    info.border_fills.push_back(std::move(bf));
    return {};
}

}  // namespace drel::hwpx

/*
 * Decodes raw attribute bytes and converts them to numbers, colours, table codes and plain text.
 * The attribute readers first go through attr_string, which repairs the UTF-8 and resolves
 * references, and then hand the text to a parser that works on a string_view, so the parsers can
 * also be used on text from elsewhere. The integer readers share parse_int, which reports failure
 * as nullopt, and the readers turn that into 0. Nothing here keeps state between calls;
 * skip_element is the one function that moves the XmlReader it is given.
 */
#include "parser/hwpx/attrs.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include <fmt/format.h>

#include "base/utf.h"
#include "parser/hwpx/text_values.h"

namespace drel::hwpx {

std::string lossy_text(std::string_view bytes) { return base::utf8_lossy(bytes); }

std::string attr_string(const XmlAttr& a) {
    // Repair comes before unescaping, so xml_unescape works on valid UTF-8 and the fallback text
    // is valid too.
    std::string decoded = base::utf8_lossy(a.raw_value);
    auto unescaped = platform::xml_unescape(decoded);
    return unescaped ? std::move(*unescaped) : decoded;
}

bool attr_bool(const XmlAttr& a) {
    std::string s = attr_string(a);
    return s == "1" || s == "true";
}

uint32_t attr_color(const XmlAttr& a) { return parse_hwpx_color(attr_string(a)); }

// The sign is taken off first and at least one digit must remain, so "+" and "-" alone give
// nothing, while "-0" gives 0.
std::optional<int64_t> parse_signed(std::string_view s, int64_t min, int64_t max) {
    bool neg = false;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        neg = s[0] == '-';
        s.remove_prefix(1);
    }
    if (s.empty()) return std::nullopt;
    // Accumulate towards the sign so that the minimum fits.
    int64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        int d = c - '0';
        if (neg) {
            // Division truncates towards zero, which makes this test exact before the
            // multiplication can overflow. With min = -128, "-128" reaches v = -12 and d = 8:
            // (-128 + 8) / 10 is -12, so it passes and gives -128. For "-129" the bound is -119 /
            // 10 = -11, and -12 is below it.
            if (v < (min + d) / 10) return std::nullopt;
            v = v * 10 - d;
            if (v < min) return std::nullopt;
        } else {
            if (v > (max - d) / 10) return std::nullopt;
            v = v * 10 + d;
            if (v > max) return std::nullopt;
        }
    }
    return v;
}

// A '-' is refused even in "-0". The max must be at least 9, because max - d is unsigned and would
// wrap below that.
std::optional<uint64_t> parse_unsigned(std::string_view s, uint64_t max) {
    if (!s.empty() && s[0] == '+') s.remove_prefix(1);
    if (s.empty()) return std::nullopt;
    uint64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        uint64_t d = static_cast<uint64_t>(c - '0');
        if (v > (max - d) / 10) return std::nullopt;
        v = v * 10 + d;
    }
    return v;
}

// Out-of-range text is not clamped in these readers: "300" read by attr_u8 gives 0, not 255, and
// so does "12px".
int8_t attr_i8(const XmlAttr& a) { return parse_int<int8_t>(attr_string(a)).value_or(0); }
uint8_t attr_u8(const XmlAttr& a) { return parse_int<uint8_t>(attr_string(a)).value_or(0); }
int16_t attr_i16(const XmlAttr& a) { return parse_int<int16_t>(attr_string(a)).value_or(0); }
uint16_t attr_u16(const XmlAttr& a) { return parse_int<uint16_t>(attr_string(a)).value_or(0); }
int32_t attr_i32(const XmlAttr& a) { return parse_int<int32_t>(attr_string(a)).value_or(0); }
uint32_t attr_u32(const XmlAttr& a) { return parse_int<uint32_t>(attr_string(a)).value_or(0); }

int32_t attr_i32_wrapping(const XmlAttr& a) {
    std::string s = attr_string(a);
    // The signed reading is tried first, so the second attempt matters for values from 2147483648
    // up. "4294967295" fails as int32_t, fits uint32_t and becomes -1.
    if (auto v = parse_int<int32_t>(s)) return *v;
    if (auto u = parse_int<uint32_t>(s)) return static_cast<int32_t>(*u);
    return 0;
}

uint32_t parse_hwpx_color(std::string_view s) {
    if (s.empty() || s == "none") return 0xFFFFFFFFu;
    while (!s.empty() && s[0] == '#') s.remove_prefix(1);
    // A lone "#" has length 0 here and gives 0, unlike the empty string, which returned above.
    if (s.size() != 6 && s.size() != 8) return 0;
    std::string_view digits = s;
    if (!digits.empty() && digits[0] == '+') digits.remove_prefix(1);
    if (digits.empty()) return 0;
    uint32_t v = 0;
    for (char c : digits) {
        uint32_t d;
        if (c >= '0' && c <= '9') d = static_cast<uint32_t>(c - '0');
        else if (c >= 'a' && c <= 'f') d = static_cast<uint32_t>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F') d = static_cast<uint32_t>(c - 'A' + 10);
        else return 0;
        v = (v << 4) | d;
    }
    // RRGGBB / AARRGGBB → red lowest, then green, blue, alpha.
    uint32_t r = (v >> 16) & 0xFF, g = (v >> 8) & 0xFF, b = v & 0xFF, alpha = s.size() == 8 ? (v >> 24) & 0xFF : 0;
    // "#FF8000" has r = FF, g = 80 and b = 00, which gives 0x000080FF; "#80FF8000" adds alpha 80
    // and gives 0x800080FF.
    return (alpha << 24) | (b << 16) | (g << 8) | r;
}

int16_t parse_gradation_type(std::string_view s) {
    if (s == "LINEAR") return 1;
    if (s == "RADIAL") return 2;
    if (s == "CONICAL") return 3;
    if (s == "SQUARE") return 4;
    // Numeric text is passed through without a check against the four named codes, so "7" gives 7.
    return parse_int<int16_t>(s).value_or(0);
}

model::ImageFillMode parse_image_fill_mode(std::string_view s) {
    using M = model::ImageFillMode;
    struct Row {
        std::string_view text;
        M mode;
    };
    // Several words share a mode, as "FIT", "TOTAL" and "STRETCH" do. Matching is case-sensitive,
    // and a word that has no row becomes TileAll.
    static constexpr Row kRows[] = {
        {"TILE_HORZ_TOP", M::TileHorzTop},     {"TILE_HORZ_BOTTOM", M::TileHorzBottom},
        {"TILE_VERT_LEFT", M::TileVertLeft},   {"TILE_VERT_RIGHT", M::TileVertRight},
        {"FIT", M::FitToSize},                 {"TOTAL", M::FitToSize},
        {"STRETCH", M::FitToSize},             {"FIT_TO_SIZE", M::FitToSize},
        {"CENTER", M::Center},                 {"CENTER_TOP", M::CenterTop},
        {"CENTER_BOTTOM", M::CenterBottom},    {"LEFT_CENTER", M::LeftCenter},
        {"LEFT_TOP", M::LeftTop},              {"TOP_LEFT_ALIGN", M::LeftTop},
        {"LEFT_BOTTOM", M::LeftBottom},        {"RIGHT_CENTER", M::RightCenter},
        {"RIGHT_TOP", M::RightTop},            {"RIGHT_BOTTOM", M::RightBottom},
        {"ZOOM", M::Zoom},
    };
    for (const auto& r : kRows)
        if (r.text == s) return r.mode;
    return M::TileAll;
}

namespace {
// The border widths (mm) by their index.
constexpr double kBorderWidths[16] = {0.1, 0.12, 0.15, 0.2, 0.25, 0.3, 0.4, 0.5,
                                      0.6, 0.7,  1.0,  1.5, 2.0,  3.0, 4.0, 5.0};
}  // namespace

double border_width_mm(uint8_t index) { return kBorderWidths[std::min<uint8_t>(index, 15)]; }

uint8_t nearest_border_width_index(double mm) {
    const auto& kWidths = kBorderWidths;
    if (!std::isfinite(mm)) return 0;
    uint8_t best = 0;
    double best_diff = std::fabs(mm - kWidths[0]);
    for (uint8_t i = 1; i < 16; ++i) {
        double d = std::fabs(mm - kWidths[i]);
        // The strict comparison keeps the earlier entry on a tie: 1.25 is 0.25 away from both 1.0
        // and 1.5 and stays at index 10.
        if (d < best_diff) {
            best = i;
            best_diff = d;
        }
    }
    return best;
}

uint8_t parse_line_type(std::string_view s) {
    if (s == "NONE") return 0;
    if (s == "DASH") return 2;
    if (s == "DOT") return 3;
    if (s == "DASH_DOT") return 4;
    if (s == "DASH_DOT_DOT") return 5;
    if (s == "LONG_DASH") return 6;
    if (s == "CIRCLE") return 7;
    // "SOLID" has no test of its own; it shares code 1 with unknown and empty text.
    return 1;
}

// Rounds up, where nearest_border_width_index picks the closest entry: "0.16 mm" gives 3 (0.2),
// although 0.15 is nearer. The table ends at 4.0, so a larger number gives 15, the 5 mm entry of
// kBorderWidths.
uint8_t parse_line_width_index(std::string_view s) {
    static constexpr double kWidths[15] = {0.1, 0.12, 0.15, 0.2, 0.25, 0.3, 0.4, 0.5,
                                           0.6, 0.7,  1.0,  1.5, 2.0,  3.0, 4.0};
    auto piece = first_word(s);
    if (!piece) return 1;
    auto v = parse_f64(*piece);
    if (!v) return 1;
    for (uint8_t i = 0; i < 15; ++i)
        if (kWidths[i] >= *v) return i;  // never for NaN, which gives 15
    return 15;
}

std::string resolve_entity_reference(std::string_view name) {
    std::string out;
    // The fallback appends to the same string without clearing it, so it counts on a failed call
    // leaving out empty.
    if (platform::xml_append_reference(name, out)) return out;
    out.reserve(name.size() + 2);
    out.push_back('&');
    out.append(name.data(), name.size());
    out.push_back(';');
    return out;
}

// Call this only after a Start event. After an Empty event there is no matching end tag, and the
// loop would run on to the end of the parent element.
std::expected<void, model::HwpxError> skip_element(XmlReader& reader) {
    // The start tag already read counts as the first open level. Empty elements fall to the
    // default case and leave the depth alone.
    size_t depth = 1;
    while (true) {
        auto ev = reader.next();
        if (!ev) return std::unexpected(xml_error("skip: ", ev.error()));
        switch (ev->kind) {
            case XmlEventKind::Start: ++depth; break;
            case XmlEventKind::End:
                if (--depth == 0) return {};
                break;
            case XmlEventKind::Eof: return {};
            default: break;
        }
    }
}

model::HwpxError xml_error(std::string_view prefix, const platform::XmlError& e) {
    return model::HwpxError{model::HwpxError::XmlError{fmt::format("{}{}", prefix, e.to_string())}};
}

model::HwpxError xml_error(std::string text) { return model::HwpxError{model::HwpxError::XmlError{std::move(text)}}; }

}  // namespace drel::hwpx

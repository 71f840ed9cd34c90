/*
 * Turns attribute text into numbers, lengths, colours and transform frames, and turns numbers and
 * colours back into text. The readers trim first, then parse strictly, and report failure as an
 * empty optional; the frame reader builds on the length reader and turns failure into zeros.
 * Integers and lengths share one decimal parser, which wraps std::from_chars to add a leading plus
 * sign and to settle results that are out of range.
 */
#include "docx/values.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "base/ascii.h"
#include "base/numeric.h"
#include "base/utf.h"

namespace tressel::docx {
namespace {

constexpr size_t kMaxNumberBytes = 40;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A decimal floating-point number, the whole text: optional sign, digits with
// an optional fraction (".5" and "5." included), optional exponent; the words
// for infinity and not-a-number as std::from_chars reads them.
std::optional<double> parse_decimal(std::string_view s) {
    if (s.empty()) return std::nullopt;
    std::string_view body = s;
    bool negative = false;
    if (body[0] == '+' || body[0] == '-') {
        negative = body[0] == '-';
        body.remove_prefix(1);
    }
    // from_chars takes no '+' and, with a sign already taken, no second one.
    if (body.empty() || body[0] == '+' || body[0] == '-') return std::nullopt;
    double v = 0;
    auto [ptr, ec] = std::from_chars(body.data(), body.data() + body.size(), v, std::chars_format::general);
    if (ptr != body.data() + body.size()) return std::nullopt;
    // from_chars leaves v unmodified in this case, so the limit value has to be chosen here:
    // "1e-999" becomes 0, while "1e999" becomes infinity, which both callers refuse as not finite.
    if (ec == std::errc::result_out_of_range) {
        // Too large gives infinity, too small zero: decide by the exponent.
        size_t e = body.find_first_of("eE");
        bool tiny = e != std::string_view::npos && e + 1 < body.size() && body[e + 1] == '-';
        v = tiny ? 0.0 : HUGE_VAL;
    } else if (ec != std::errc{}) {
        return std::nullopt;
    }
    return negative ? -v : v;
}

}  // namespace

std::string_view trim_unicode_space(std::string_view s) { return drel::base::trim_unicode_white_space(s); }

std::optional<int64_t> parse_xml_int(std::string_view text) {
    std::string_view t = trim_unicode_space(text);
    if (t.empty() || t.size() > kMaxNumberBytes) return std::nullopt;
    {
        // Plain digits go through the integer parser because a double holds integers exactly only
        // up to 2^53: 9007199254740993 would come back ending in 992. Digits beyond the 64-bit
        // range fall through to the decimal path and saturate there.
        std::string_view digits = t;
        if (digits[0] == '+' || digits[0] == '-') digits.remove_prefix(1);
        if (!digits.empty() && std::all_of(digits.begin(), digits.end(), is_digit)) {
            // from_chars takes '-' but not '+'.
            std::string_view num = t[0] == '+' ? t.substr(1) : t;
            int64_t v = 0;
            auto [ptr, ec] = std::from_chars(num.data(), num.data() + num.size(), v);
            if (ec == std::errc{} && ptr == num.data() + num.size()) return v;
        }
    }
    auto d = parse_decimal(t);
    if (!d || !std::isfinite(*d)) return std::nullopt;
    // "2.5" gives 3 and "-2.5" gives -3.
    return drel::base::saturating_cast<int64_t>(std::round(*d));
}

std::optional<float> parse_length_pt(std::string_view text, float divisor) {
    const auto v = parse_length_pt_unclamped(text, divisor);
    if (!v) return std::nullopt;
    return std::clamp(*v, -kMaxLengthPt, kMaxLengthPt);
}

std::optional<float> parse_length_pt_unclamped(std::string_view text, float divisor) {
    std::string_view t = trim_unicode_space(text);
    if (t.empty() || t.size() > kMaxNumberBytes) return std::nullopt;
    // The number part: the longest prefix a decimal number may occupy.
    size_t i = 0;
    const size_t n = t.size();
    if (t[0] == '+' || t[0] == '-') i = 1;
    while (i < n) {
        char c = t[i];
        if (is_digit(c) || c == '.') {
            ++i;
        } else if ((c == 'e' || c == 'E') &&
                   ((i + 1 < n && is_digit(t[i + 1])) ||
                    (i + 2 < n && (t[i + 1] == '+' || t[i + 1] == '-') && is_digit(t[i + 2])))) {
            // Steps over the 'e', or over the 'e' and its sign, and leaves the digits to the
            // branch above. An 'e' without digits after it ends the number, so "3emu" splits into
            // "3" and "emu".
            i += (is_digit(t[i + 1]) ? 1 : 2);
        } else {
            break;
        }
    }
    // The scan only finds where the number may end, and parse_decimal decides whether it is one:
    // "1.2.3" is taken whole and refused, and "pt" leaves an empty prefix, refused as well.
    auto v = parse_decimal(t.substr(0, i));
    if (!v || !std::isfinite(*v)) return std::nullopt;
    std::string unit(trim_unicode_space(t.substr(i)));
    for (char& c : unit) c = drel::base::ascii_lower(c);
    double pt;
    const double value = *v;
    // The divisor applies to a bare number alone: with divisor 20, "240" gives 12 pt while "240pt"
    // stays 240 pt.
    if (unit.empty()) pt = value / static_cast<double>(divisor);
    else if (unit == "pt") pt = value;
    else if (unit == "emu") pt = value / 12700.0;
    else if (unit == "in") pt = value * 72.0;
    else if (unit == "cm") pt = value * 72.0 / 2.54;
    else if (unit == "mm") pt = value * 72.0 / 25.4;
    else if (unit == "pc" || unit == "pi") pt = value * 12.0;
    else if (unit == "px") pt = value * 0.75;
    else return std::nullopt;
    // A double beyond the float range becomes infinite here, so finiteness is tested a second
    // time.
    const float f = static_cast<float>(pt);
    if (!std::isfinite(f)) return std::nullopt;
    return f;
}

std::optional<Rgb> parse_hex_rgb(std::string_view text) {
    std::string_view t = trim_unicode_space(text);
    if (!t.empty() && t[0] == '#') t.remove_prefix(1);
    if (t.size() != 6) return std::nullopt;
    uint8_t v[3];
    // Each pair must be used up completely, so "1G" stops after one digit and refuses the whole
    // text. "#FF8000" gives 255, 128, 0.
    for (size_t k = 0; k < 3; ++k) {
        auto [ptr, ec] = std::from_chars(t.data() + 2 * k, t.data() + 2 * k + 2, v[k], 16);
        if (ec != std::errc{} || ptr != t.data() + 2 * k + 2) return std::nullopt;
    }
    return Rgb{v[0], v[1], v[2]};
}

std::string format_rgb_hex(uint32_t packed) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    // The packed form has red in its lowest byte, so 0x0000FF is written "FF0000", not "0000FF".
    const Rgb c = Rgb::from_packed(packed);
    std::string s(6, '0');
    const uint8_t ch[3] = {c.red, c.green, c.blue};
    for (size_t k = 0; k < 3; ++k) {
        s[2 * k] = kHex[ch[k] >> 4];
        s[2 * k + 1] = kHex[ch[k] & 15];
    }
    return s;
}

namespace {

// Reads one coordinate, with a bare number counting as EMU: "914400" / 12700 = 72 pt. A missing or
// unreadable value gives 0, and so does a zero or negative one when `positive` is set, as it is
// for widths and heights.
float emu_attr(const XmlElement& e, std::string_view name, bool positive) {
    auto v = xml_attr(e, name);
    if (!v) return 0;
    auto pt = parse_length_pt(*v, 12700.0f);
    if (!pt) return 0;
    if (positive && !(*pt > 0)) return 0;
    return std::clamp(*pt, -kMaxLengthPt, kMaxLengthPt);
}

}  // namespace

XfrmFrame read_xfrm_frame(const XmlElement* e) {
    XfrmFrame f;
    if (!e || e->children.empty()) return f;
    const XmlElement* x = xml_find_child(*e, "a:xfrm");
    if (!x) x = xml_find_child(*e, "w14:xfrm");
    if (!x) return f;
    if (const XmlElement* off = xml_find_child(*x, "a:off"))
        f.offset = PointF{emu_attr(*off, "x", false), emu_attr(*off, "y", false)};
    if (const XmlElement* ext = xml_find_child(*x, "a:ext"))
        f.extent = SizeF{emu_attr(*ext, "cx", true), emu_attr(*ext, "cy", true)};
    // The child offset and extent stay empty when their elements are absent, so a caller can tell
    // a missing child space from one at zero; offset and extent are plain zeros in that case.
    if (const XmlElement* off = xml_find_child(*x, "a:chOff"))
        f.child_offset = PointF{emu_attr(*off, "x", false), emu_attr(*off, "y", false)};
    if (const XmlElement* ext = xml_find_child(*x, "a:chExt"))
        f.child_extent = SizeF{emu_attr(*ext, "cx", true), emu_attr(*ext, "cy", true)};
    return f;
}

std::string format_emu_distance(uint32_t emu) { return std::to_string(std::min(emu, kMaxEmuDistance)); }

namespace {

// The shortest round-trip digits d1..dn and exponent of the scientific form
// laid out as 0.d1..dn x 10^k in plain notation.
template <class T>
std::string shortest_plain(T v) {
    // Infinity and NaN print without an exponent, and the search for 'e' below relies on one.
    // Taking zero here also keeps -0 from being written with a sign.
    if (!std::isfinite(v) || v == 0) return "0";
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    const std::string_view sci(buf, static_cast<size_t>(r.ptr - buf));
    const size_t e = sci.find('e');
    std::string out;
    std::string digits;
    for (size_t i = 0; i < e; ++i) {
        if (sci[i] == '-') out.push_back('-');
        else if (sci[i] != '.') digits.push_back(sci[i]);
    }
    int exp10 = 0;
    const char* first = sci.data() + e + 1;
    // to_chars writes a positive exponent as "e+08", and from_chars accepts '-' but not '+'.
    if (*first == '+') ++first;
    std::from_chars(first, sci.data() + sci.size(), exp10);
    const int n = static_cast<int>(digits.size());
    // d.ddd x 10^e equals 0.dddd x 10^(e+1), so k is where the point falls among the digits. 5e-03
    // has k = -2 and gives "0.005", 1.25e+01 has k = 2 and gives "12.5", and 1e+08 has k = 9 with
    // one digit, so eight zeros follow.
    const int k = exp10 + 1;
    if (k <= 0) {
        out += "0.";
        out.append(static_cast<size_t>(-k), '0');
        out += digits;
    } else if (k >= n) {
        out += digits;
        out.append(static_cast<size_t>(k - n), '0');
    } else {
        out.append(digits, 0, static_cast<size_t>(k));
        out.push_back('.');
        out.append(digits, static_cast<size_t>(k));
    }
    return out;
}

}  // namespace

std::string format_shortest_plain(float v) { return shortest_plain(v); }
std::string format_shortest_plain(double v) { return shortest_plain(v); }

}  // namespace tressel::docx

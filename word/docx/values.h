#pragma once
// Attribute text to numbers, lengths, colours and transform frames. All of
// them are lenient: a value they cannot use gives none (or zeros), and the
// caller keeps its default. Texts are trimmed of Unicode white space first;
// numeric texts longer than 40 bytes after trimming are refused.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "docx/xml.h"

namespace tressel::docx {

struct Rgb {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;

    // red in the lowest byte, then green, then blue
    uint32_t packed() const { return red | (uint32_t{green} << 8) | (uint32_t{blue} << 16); }
    static Rgb from_packed(uint32_t v) {
        return {static_cast<uint8_t>(v & 0xFF), static_cast<uint8_t>((v >> 8) & 0xFF),
                static_cast<uint8_t>((v >> 16) & 0xFF)};
    }
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

struct PointF {
    float x = 0;
    float y = 0;
    friend bool operator==(const PointF&, const PointF&) = default;
};

struct SizeF {
    float width = 0;
    float height = 0;
    friend bool operator==(const SizeF&, const SizeF&) = default;
};

// The transform of a DrawingML `a:xfrm`, in points.
struct XfrmFrame {
    std::optional<PointF> child_offset;
    std::optional<SizeF> child_extent;
    PointF offset;
    SizeF extent;
    friend bool operator==(const XfrmFrame&, const XfrmFrame&) = default;
};

// Lengths stay within +-200 inches.
inline constexpr float kMaxLengthPt = 14'400.0f;

// The text without Unicode white space at either end.
std::string_view trim_unicode_space(std::string_view s);

// An integer: decimal digits (with sign) as they are, anything else that
// reads as a decimal floating-point number rounded half away from zero and
// saturated to 64 bits.
std::optional<int64_t> parse_xml_int(std::string_view text);
// A length in points: a number with an optional unit (pt, emu, in, cm, mm,
// pc, pi, px; letter case free), without a unit divided by `divisor`.
// Clamped to +-14,400.
std::optional<float> parse_length_pt(std::string_view text, float divisor);
// The same without the clamp (VML coordinate spaces reach past it); none when
// the result is not a finite float.
std::optional<float> parse_length_pt_unclamped(std::string_view text, float divisor);
// RRGGBB, with or without one leading '#'.
std::optional<Rgb> parse_hex_rgb(std::string_view text);
// A distance in EMU as decimal digits, at most 20,116,800 (22 inches).
inline constexpr uint32_t kMaxEmuDistance = 20'116'800;
std::string format_emu_distance(uint32_t emu);
// A number in plain decimal notation (never an exponent) with the fewest
// significant digits that read back to the same float or double: "0.5", "1",
// "0.33333334", "100000000". Zero of either sign, and anything not finite,
// is written "0".
std::string format_shortest_plain(float v);
std::string format_shortest_plain(double v);
// Six upper-case hex digits, red first.
std::string format_rgb_hex(uint32_t packed_rgb);
inline std::string format_rgb_hex(Rgb c) { return format_rgb_hex(c.packed()); }
// The frame of the element's `a:xfrm` child (else its `w14:xfrm` child).
XfrmFrame read_xfrm_frame(const XmlElement* e);

}  // namespace tressel::docx

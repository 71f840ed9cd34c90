/*
 * Converts transform markup, lengths and shape effects to and from plain numbers, with every
 * function working from its arguments alone. Angles end in normalize_degrees, which keeps the
 * range [0, 360) for the XML reader here and for other callers. Integers are reduced or clamped
 * before they become floating point, so extreme input stays bounded. The box reader is all or
 * nothing, whereas the rotation reader falls back to defaults field by field.
 */
#include "docx/drawing/transform.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "base/numeric.h"
#include "docx/values.h"

namespace tressel::docx {

namespace {

constexpr int64_t kFullTurn = 21'600'000;  // 60,000ths of a degree
constexpr int64_t kMaxOffsetEmu = 1'000'000'000;

double round_hundredths(double v) { return std::round(v * 100.0) / 100.0; }

}  // namespace

float normalize_degrees(double degrees) {
    if (!std::isfinite(degrees)) return 0;
    double r = std::fmod(degrees, 360.0);
    if (r < 0) r += 360.0;
    // The range is tested again after narrowing, because a double just under 360, such as
    // 359.9999999, becomes 360 as a float and must give 0.
    const auto f = static_cast<float>(r);
    return f >= 0 && f < 360.0f ? f : 0.0f;
}

std::optional<bool> read_xml_bool(std::optional<std::string_view> value) {
    if (!value) return std::nullopt;
    if (*value == "1" || *value == "true" || *value == "on") return true;
    if (*value == "0" || *value == "false" || *value == "off") return false;
    return std::nullopt;
}

// Unknown words count as set here, where read_xml_bool gives none: "yes" and an empty value are
// both true.
bool xml_flag_set(std::optional<std::string_view> value) {
    return value && *value != "0" && *value != "off" && *value != "false";
}

XfrmRotation read_xfrm_rotation(const XmlElement* e) {
    if (!e) return {};
    const XmlElement* x = e->name == "a:xfrm" || e->name == "w14:xfrm" ? e : xml_find_child(*e, "a:xfrm");
    if (!x) return {};
    XfrmRotation out;
    const auto rot = xml_attr(*x, "rot");
    // An unreadable rotation counts as 0 and the flips are still read. Whole turns are removed on
    // the integer, so -5,400,000 becomes 16,200,000 and then 270 degrees.
    int64_t r = rot ? parse_xml_int(*rot).value_or(0) : 0;
    r %= kFullTurn;
    if (r < 0) r += kFullTurn;
    out.rot = normalize_degrees(static_cast<float>(static_cast<double>(r) / 60'000.0));
    out.flip_h = xml_flag_set(xml_attr(*x, "flipH"));
    out.flip_v = xml_flag_set(xml_attr(*x, "flipV"));
    return out;
}

std::optional<XfrmEmu> read_xfrm_emu(const XmlElement& xfrm) {
    const XmlElement* off = xml_find_child(xfrm, "a:off");
    const XmlElement* ext = xml_find_child(xfrm, "a:ext");
    if (!off || !ext) return std::nullopt;
    const auto number = [](const XmlElement& e, std::string_view name) -> std::optional<int64_t> {
        const auto v = xml_attr(e, name);
        return v ? parse_xml_int(*v) : std::nullopt;
    };
    const auto x = number(*off, "x"), y = number(*off, "y");
    const auto cx = number(*ext, "cx"), cy = number(*ext, "cy");
    if (!x || !y || !cx || !cy) return std::nullopt;
    // Clamping is done on integers; the bounds are small enough for a double to hold every result
    // exactly.
    return XfrmEmu{static_cast<double>(std::clamp(*x, -kMaxOffsetEmu, kMaxOffsetEmu)),
                   static_cast<double>(std::clamp(*y, -kMaxOffsetEmu, kMaxOffsetEmu)),
                   static_cast<double>(std::clamp(*cx, int64_t{0}, kMaxOffsetEmu)),
                   static_cast<double>(std::clamp(*cy, int64_t{0}, kMaxOffsetEmu))};
}

std::string write_pt_as_emu(float pt) {
    // NaN passes the clamp and is caught below.
    float v = pt < -kMaxLengthPt ? -kMaxLengthPt : (pt > kMaxLengthPt ? kMaxLengthPt : pt);
    if (!std::isfinite(v)) v = 0;
    // 12,700 EMU make a point, so 1.5 pt is written as "19050".
    const double emu = std::round(static_cast<double>(v) * 12'700.0);
    return std::to_string(drel::base::saturating_cast<int64_t>(emu));
}

std::optional<std::pair<float, float>> xml_attr_number_pair(const XmlElement& e, std::string_view name) {
    const auto value = xml_attr(e, name);
    if (!value) return std::nullopt;
    // Splits at the first comma, and each half is trimmed before it is read, so spaces around the
    // comma do no harm.
    const size_t comma = value->find(',');
    if (comma == std::string_view::npos) return std::nullopt;
    const auto first = parse_length_pt_unclamped(trim_unicode_space(value->substr(0, comma)), 1.0f);
    const auto second = parse_length_pt_unclamped(trim_unicode_space(value->substr(comma + 1)), 1.0f);
    if (!first || !second) return std::nullopt;
    // A number that reads but is not finite becomes 0 without affecting the other one.
    const auto finite = [](float f) { return std::isfinite(f) ? f : 0.0f; };
    return std::pair{finite(*first), finite(*second)};
}

// Each side takes the larger of glow and shadow reach, not their sum. A shadow with distance 10,
// angle 0 and blur 4 and no glow reaches 2 - 10 on the left, which counts as 0, then 2 at the top,
// 12 on the right and 2 at the bottom.
doc::Quad effect_extent(const doc::ShapeEffects& effects) {
    const doc::ShapeEffects e = doc::sanitize_shape_effects(effects);
    const double glow = e.glow ? static_cast<double>(e.glow->size) : 0.0;
    double m[4] = {glow, glow, glow, glow};
    if (e.shadow) {
        const doc::Shadow& s = *e.shadow;
        double angle = std::isfinite(s.angle) ? std::clamp(static_cast<double>(s.angle), -1e6, 1e6) : 45.0;
        angle = std::fmod(angle, 360.0);
        if (angle < 0) angle += 360.0;
        if (!std::isfinite(angle) || angle >= 360.0) angle = 0;
        angle *= 0.017453292;
        const double distance = std::isfinite(s.distance) ? std::clamp(static_cast<double>(s.distance), 0.0, 200.0) : 0.0;
        const double half_blur = static_cast<double>(s.blur) * 0.5;
        // Angle 0 points right and 90 points down: a positive dy adds to the bottom reach and
        // takes from the top.
        const double dx = distance * std::cos(angle), dy = distance * std::sin(angle);
        const double reach[4] = {half_blur - dx, half_blur - dy, half_blur + dx, half_blur + dy};
        for (int i = 0; i < 4; ++i) m[i] = std::max(m[i], std::max(reach[i], 0.0));
    }
    doc::Quad out{};
    for (int i = 0; i < 4; ++i) out[static_cast<size_t>(i)] = static_cast<float>(round_hundredths(m[i]));
    return out;
}

}  // namespace tressel::docx

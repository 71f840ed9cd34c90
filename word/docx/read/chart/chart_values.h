#pragma once
// Small readers shared by the chart readers: numbers as chart parts write
// them (locale-free, never trimmed here: callers trim where they must) and
// null-safe child lookups.

#include <cstdint>
#include <optional>
#include <string_view>

#include "docx/xml.h"

namespace tressel::docx::chart_values {

// A decimal floating-point number (optional sign, digits, fraction,
// exponent) that is finite.
std::optional<double> finite_f64(std::string_view text);
// The same read as a float, straight from the text; finite only.
std::optional<float> finite_f32(std::string_view text);
// An optional '+' then decimal digits, within 32 bits.
std::optional<uint32_t> decimal_u32(std::string_view text);

inline const XmlElement* child(const XmlElement* e, std::string_view name) {
    return e ? xml_find_child(*e, name) : nullptr;
}
// `val` of an element, none without the element or the attribute.
inline std::optional<std::string_view> val_of(const XmlElement* e) {
    return e ? xml_attr(*e, "val") : std::nullopt;
}

}  // namespace tressel::docx::chart_values

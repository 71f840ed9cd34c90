#pragma once
// Attribute and value helpers shared by every HWPX element reader.
//
// None of them fails except skip_element: a value that cannot be read
// becomes a fixed default (0, false or the value a table names), so a
// malformed attribute never stops a document from loading.

#include <cstdint>
#include <expected>
#include <limits>
#include <type_traits>
#include <optional>
#include <string>
#include <string_view>

#include "model/doc_info.h"
#include "model/errors.h"
#include "platform/xml_reader.h"

namespace drel::hwpx {

using platform::XmlAttr;
using platform::XmlEvent;
using platform::XmlEventKind;
using platform::XmlReader;

// The attribute's raw bytes as UTF-8 (invalid sequences replaced by
// U+FFFD), with entity and character references resolved; when resolving
// fails, the decoded text as it stands.
std::string attr_string(const XmlAttr& a);
// True exactly for "1" and "true".
bool attr_bool(const XmlAttr& a);
uint32_t attr_color(const XmlAttr& a);

int8_t attr_i8(const XmlAttr& a);
uint8_t attr_u8(const XmlAttr& a);
int16_t attr_i16(const XmlAttr& a);
uint16_t attr_u16(const XmlAttr& a);
int32_t attr_i32(const XmlAttr& a);
uint32_t attr_u32(const XmlAttr& a);
// Signed 32-bit, also accepting unsigned 32-bit values (bits reinterpreted).
int32_t attr_i32_wrapping(const XmlAttr& a);

// Decimal text of an integer type: one optional '+' ('-' too for signed
// types) and one or more ASCII digits, in range; nothing else.
std::optional<int64_t> parse_signed(std::string_view s, int64_t min, int64_t max);
std::optional<uint64_t> parse_unsigned(std::string_view s, uint64_t max);
template <typename T>
std::optional<T> parse_int(std::string_view s);

// "" and "none" → 0xFFFFFFFF; "#RRGGBB" → 0x00BBGGRR; "#AARRGGBB" →
// 0xAABBGGRR; anything else → 0.
uint32_t parse_hwpx_color(std::string_view s);
int16_t parse_gradation_type(std::string_view s);
model::ImageFillMode parse_image_fill_mode(std::string_view s);
// Index 0-15 of the nearest entry of the border-width table (ties to the
// smaller width); 0 for NaN and infinities.
uint8_t nearest_border_width_index(double mm);
// The width (mm) of a border-width index (15 and above: the widest, 5 mm).
double border_width_mm(uint8_t index);

// Line type code of a line-type word ("NONE" 0, "SOLID" and others 1, …).
uint8_t parse_line_type(std::string_view s);
// Index of the first border width at least as large as the number that
// begins the text ("0.12 mm"); 1 when the text does not start with one.
uint8_t parse_line_width_index(std::string_view s);

// The text an entity reference inside element text stands for: character
// references and the five predefined entities resolved, anything else
// written back as "&name;".
std::string resolve_entity_reference(std::string_view name);

// Bytes as text, invalid UTF-8 replaced by U+FFFD.
std::string lossy_text(std::string_view bytes);

// Consumes the content of the element whose start tag was just read, up to
// its end tag (or the end of input). A reader error gives XmlError
// "skip: " + message.
std::expected<void, model::HwpxError> skip_element(XmlReader& reader);

// An XmlError whose text is prefix + the reader's message.
model::HwpxError xml_error(std::string_view prefix, const platform::XmlError& e);
// The same for a message of our own.
model::HwpxError xml_error(std::string text);

// Attributes of a tag as the HWPX readers iterate them: malformed and
// repeated attributes skipped.
template <typename F>
void for_each_attr(const XmlEvent& ev, F&& f) {
    for (const auto& a : ev.attributes())
        if (a) f(*a);
}

// ---- template definitions ----

template <typename T>
std::optional<T> parse_int(std::string_view s) {
    if constexpr (std::is_signed_v<T>) {
        auto v = parse_signed(s, std::numeric_limits<T>::min(), std::numeric_limits<T>::max());
        if (!v) return std::nullopt;
        return static_cast<T>(*v);
    } else {
        auto v = parse_unsigned(s, std::numeric_limits<T>::max());
        if (!v) return std::nullopt;
        return static_cast<T>(*v);
    }
}

}  // namespace drel::hwpx

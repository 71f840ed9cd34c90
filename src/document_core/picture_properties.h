#pragma once
// The picture-properties command and the small key readers it uses on a flat
// JSON text.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "document_core/error.h"

namespace drel::core {

struct DocumentCore;

// Key readers. Each finds the first `"key":` anywhere in the text (nested
// objects included; no white space before the colon) and reads the value
// after it: numbers after optional white space as the longest run of digits
// (and minus signs for the signed reader); booleans after optional white
// space; strings right after the colon (`"key":"`), with \\ \" \n \r \t
// unescaped and other backslash pairs kept.
std::optional<uint32_t> json_u32_field(std::string_view json, std::string_view key);
std::optional<int32_t> json_i32_field(std::string_view json, std::string_view key);
std::optional<std::string> json_string_field(std::string_view json, std::string_view key);
std::optional<bool> json_bool_field(std::string_view json, std::string_view key);

// Changes picture control (section, para, control) from the properties the
// JSON text names (size, placement, wrap, image effects, crop, margins,
// border, description, caption). {"ok":true}, or
// {"ok":true,"captionCharOffset":N} when the call created the caption.
std::expected<std::string, DocumentCoreError> set_picture_properties(DocumentCore& core, size_t section, size_t para,
                                                                     size_t control, std::string_view json);

}  // namespace drel::core

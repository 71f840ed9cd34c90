#pragma once
// Document protection of a settings part (`w:documentProtection`): the
// names the reader, the writer and the settings merge share. The password
// hash attributes are carried as read and never computed, logged or shown.

#include <array>
#include <string_view>

#include "docx/xml.h"

namespace tressel::docx {

// The password hash attributes in the order they are written.
inline constexpr std::array<std::string_view, 16> kProtectionHashAttributes = {
    "w:algorithmName",      "w:hashValue",           "w:saltValue",       "w:spinCount",
    "w:cryptProviderType",  "w:cryptAlgorithmClass", "w:cryptAlgorithmType", "w:cryptAlgorithmSid",
    "w:cryptSpinCount",     "w:cryptProvider",       "w:algIdExt",        "w:algIdExtSource",
    "w:cryptProviderTypeExt", "w:cryptProviderTypeExtSource", "w:hash",   "w:salt"};

bool is_protection_hash_attribute(std::string_view name);

// An on/off attribute value: on unless it is "0", "off", "false", "False"
// or "FALSE" (trimmed).
bool protection_flag_on(std::string_view value);

// Whether the protection element's `w:enforcement` is present and on. Only
// an enforced protection is held by the model; another is kept as read.
bool protection_enforced(const XmlElement& e);

}  // namespace tressel::docx

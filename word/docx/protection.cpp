/*
 * Shared tests on document protection attributes: names match by exact, case-sensitive comparison,
 * and a missing enforcement attribute counts as off, while a present one with an unlisted value
 * counts as on.
 */
#include "docx/protection.h"

#include <algorithm>

#include "docx/values.h"

namespace tressel::docx {

bool is_protection_hash_attribute(std::string_view name) {
    return std::find(kProtectionHashAttributes.begin(), kProtectionHashAttributes.end(), name) !=
           kProtectionHashAttributes.end();
}

bool protection_flag_on(std::string_view value) {
    const std::string_view t = trim_unicode_space(value);
    return !(t == "0" || t == "off" || t == "false" || t == "False" || t == "FALSE");
}

bool protection_enforced(const XmlElement& e) {
    const auto v = xml_attr(e, "w:enforcement");
    return v && protection_flag_on(*v);
}

}  // namespace tressel::docx

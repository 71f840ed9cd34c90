#include "docx/read/props/value_readers.h"

#include <string>

namespace tressel::docx {

doc::StringMap collect_attributes(const XmlElement& e, std::span<const std::string_view> names, size_t limit) {
    doc::StringMap out;
    for (std::string_view name : names) {
        const auto v = xml_attr(e, name);
        if (v && v->size() <= limit) out.emplace(std::string(name), std::string(*v));
    }
    return out;
}

}  // namespace tressel::docx

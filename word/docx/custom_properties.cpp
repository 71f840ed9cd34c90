#include "docx/custom_properties.h"

#include <algorithm>
#include <array>

#include "docx/xml.h"
#include "docx/xml_write.h"
#include "platform/xml_reader.h"
#include "platform/xml_wellformed.h"

namespace tressel::docx {
namespace {

constexpr std::array<std::string_view, 22> kVariantTypes = {
    "i1",  "i2",   "i4",   "i8",    "r4",  "r8",    "cy",    "int",    "ui1",     "ui2",     "ui4",
    "ui8", "bstr", "uint", "bool", "date", "lpstr", "error", "clsid", "lpwstr", "decimal", "filetime"};

bool is_xml_blank(std::string_view s) { return s.find_first_not_of(" \t\r\n") == std::string_view::npos; }

}  // namespace

bool is_custom_property_kind(std::string_view kind) {
    return std::find(kVariantTypes.begin(), kVariantTypes.end(), kind) != kVariantTypes.end();
}

bool is_kept_variant_markup(std::string_view raw) {
    // The value inside a wrapper that declares vt; the wrapper's end tag must
    // be what closes the input, so nothing can break out of the property.
    std::string wrapped = "<x xmlns:vt=\"";
    wrapped += kDocPropsVTypesNs;
    wrapped += "\">";
    wrapped += raw;
    wrapped += "</x>";
    // Characters and encoding by the full well-formedness rules, too.
    if (!drel::platform::xml_check_well_formed(wrapped)) return false;
    drel::platform::XmlNsReader reader(wrapped, drel::platform::XmlNsProfile::Strict);
    using K = drel::platform::XmlEventKind;
    size_t top_elements = 0;
    bool wrapper_closed = false;
    size_t events = 0;
    while (true) {
        auto ev = reader.next();
        if (!ev) return false;
        if (++events == 1) {
            if (ev->kind != K::Start || ev->name != "x") return false;
            continue;
        }
        if (ev->kind == K::Eof) return wrapper_closed && top_elements == 1 && reader.depth() == 0;
        if (wrapper_closed) return false;  // anything after the wrapper
        // Depth after the event: 1 means directly inside the wrapper.
        const size_t depth = reader.depth();
        if (ev->kind == K::End && depth == 0) {
            wrapper_closed = true;
            continue;
        }
        if (ev->kind == K::DocType) return false;
        // Only the predefined entities and character references mean anything.
        if (ev->kind == K::Ref && !ev->resolve_reference()) return false;
        const bool beside = (ev->kind == K::Start && depth == 2) || (ev->kind != K::Start && depth == 1);
        if (!beside) continue;  // inside the variant element
        switch (ev->kind) {
            case K::Start:
            case K::Empty: ++top_elements; break;
            case K::End: break;
            case K::Text:
                if (!is_xml_blank(ev->content)) return false;
                break;
            default: return false;  // references, CDATA, comments, PIs, declarations beside the variant
        }
        if (top_elements > 1) return false;
    }
}

std::string write_custom_properties(std::span<const CustomProperty> entries) {
    std::string out = xml_declaration();
    const XmlAttribute root_attrs[] = {{"xmlns", std::string(kCustomPropertiesNs)},
                                       {"xmlns:vt", std::string(kDocPropsVTypesNs)}};
    write_xml_start_tag(out, "Properties", root_attrs);
    uint64_t pid = 2;
    for (const CustomProperty& p : entries) {
        if (p.name.empty()) continue;
        const uint64_t id = pid++;
        const bool raw = p.kind == "raw";
        if (raw && !is_kept_variant_markup(p.value)) continue;
        const XmlAttribute attrs[] = {
            {"fmtid", std::string(kCustomPropertiesFmtid)}, {"pid", std::to_string(id)}, {"name", p.name}};
        write_xml_start_tag(out, "property", attrs);
        if (raw) {
            out += p.value;
        } else {
            write_xml_text_element(out, "vt:" + (is_custom_property_kind(p.kind) ? p.kind : std::string("lpwstr")), {},
                                   p.value);
        }
        write_xml_end_tag(out, "property");
    }
    write_xml_end_tag(out, "Properties");
    return out;
}

}  // namespace tressel::docx

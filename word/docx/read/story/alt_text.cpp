/*
 * Extracts a drawing's description, title and decorative mark from one XML element. The title is
 * read first because it doubles as the description when that is empty.
 */
#include "docx/read/story/alt_text.h"

#include "base/ascii.h"
#include "docx/record_ops.h"

namespace tressel::docx {
namespace {

bool is_decorative(const XmlElement& pr) {
    const XmlElement* list = xml_find_child(pr, "a:extLst");
    if (!list) return false;
    // A matching extension without a positive mark doesn't end the search, so a later one can
    // still set the flag. Extension URIs are compared without regard to ASCII case.
    for (const XmlNode& n : list->children) {
        const XmlElement* ext = n.element();
        if (!ext || ext->name != "a:ext") continue;
        if (!drel::base::ascii_iequals(xml_attr(*ext, "uri").value_or(""), kDecorativeExtensionUri)) continue;
        for (const XmlNode& m : ext->children) {
            const XmlElement* mark = m.element();
            if (!mark || xml_local_name(mark->name) != "decorative") continue;
            const auto val = xml_attr(*mark, "val");
            // A mark without a val doesn't count; the off values are matched in lower case.
            if (val && *val != "0" && *val != "off" && *val != "false") return true;
        }
    }
    return false;
}

}  // namespace

std::pair<std::string, doc::AltText> read_alt_text(const XmlElement* non_visual) {
    std::pair<std::string, doc::AltText> out;
    if (!non_visual) return out;
    doc::AltText& alt = out.second;
    alt.title = std::string(first_chars(xml_attr(*non_visual, "title").value_or(""), kMaxAltTextChars));
    const std::string_view descr = xml_attr(*non_visual, "descr").value_or("");
    out.first = descr.empty() ? alt.title : std::string(first_chars(descr, kMaxAltTextChars));
    alt.decorative = is_decorative(*non_visual);
    return out;
}

}  // namespace tressel::docx

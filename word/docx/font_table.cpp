/*
 * Makes one forward pass over the XML events, notes insertions by byte offset, and applies them to
 * the original text at the end. A matching font with content is held as pending until its end tag,
 * because an alternate name may still turn up among its children.
 */
#include "docx/font_table.h"

#include <vector>

#include "base/utf.h"
#include "docx/namespaces.h"
#include "docx/xml_patch.h"
#include "docx/xml_write.h"
#include "platform/xml_reader.h"

namespace tressel::docx {
namespace {

using drel::platform::XmlEventKind;

constexpr std::string_view kStrictWordNs = "http://purl.oclc.org/ooxml/wordprocessingml/main";
constexpr std::string_view kKoreanName = "나눔명조";
constexpr std::string_view kAltName = "Nanum Myeongjo";

bool is_word_ns(std::optional<std::string_view> uri) {
    return uri && (*uri == kWordMainNs || *uri == kStrictWordNs);
}

// Declares the w prefix on the element itself, since the part may bind its namespace to another
// prefix. The URI is the one the font element resolved to, so a strict part gets a strict element.
std::string alt_name_element(std::string_view uri) {
    std::string out = "<w:altName xmlns:w=\"";
    append_escaped_xml(out, uri);
    out += "\" w:val=\"";
    out += kAltName;
    out += "\"/>";
    return out;
}

}  // namespace

std::optional<std::string> add_font_alt_names(std::string_view bytes) {
    if (bytes.size() > kFontTableMaxBytes || !drel::base::is_valid_utf8(bytes)) return std::nullopt;
    drel::platform::XmlNsReader reader(bytes, drel::platform::XmlNsProfile::Strict);
    std::vector<TextSplice> patches;
    size_t open = 0, fonts = 0;
    std::optional<TextSplice> pending;
    while (true) {
        auto ev = reader.next();
        if (!ev) return std::nullopt;
        switch (ev->kind) {
            case XmlEventKind::DocType: return std::nullopt;
            case XmlEventKind::Start:
            case XmlEventKind::Empty: {
                // Only a start tag raises the depth; an empty element has no content to go into.
                if (ev->kind == XmlEventKind::Start && open >= kFontTableMaxDepth) return std::nullopt;
                const auto& scope = reader.scope();
                auto uri = scope.resolve_element(ev->name);
                if (open == 1 && is_word_ns(uri) && ev->local_name() == "font") {
                    if (++fonts > kFontTableMaxFonts) return std::nullopt;
                    bool korean = false;
                    for (const auto& attr : ev->attributes()) {
                        if (!attr) return std::nullopt;
                        // An attribute without a prefix is in no namespace, so it can't be the
                        // name looked for.
                        if (attr->local_name() != "name" || attr->prefix().empty()) continue;
                        if (scope.resolve(attr->prefix()) != uri) continue;
                        auto value = attr->value();
                        if (!value) return std::nullopt;
                        korean = korean || *value == kKoreanName;
                    }
                    if (korean) {
                        const std::string element = alt_name_element(*uri);
                        if (ev->kind == XmlEventKind::Empty) {
                            if (!ev->raw.ends_with("/>") || !drel::base::is_valid_utf8(ev->name)) return std::nullopt;
                            // Replaces the closing "/>" with ">", the new element and an end tag
                            // that repeats the element's name as written, prefix included.
                            patches.push_back({ev->end - 2, ev->end,
                                               ">" + element + "</" + std::string(ev->name) + ">"});
                        } else {
                            // Equal start and end offsets make a pure insertion just after the
                            // start tag.
                            pending = TextSplice{ev->end, ev->end, element};
                        }
                    }
                } else if (open == 2 && is_word_ns(uri) && ev->local_name() == "altName") {
                    pending.reset();
                }
                if (ev->kind == XmlEventKind::Start) ++open;
                break;
            }
            case XmlEventKind::End:
                // The count still includes the element that ends here, so 2 means a child of the
                // root, the level fonts are at.
                if (open == 2 && pending) {
                    patches.push_back(std::move(*pending));
                    pending.reset();
                }
                if (open > 0) --open;
                break;
            case XmlEventKind::Eof:
                if (open != 0 || patches.empty()) return std::nullopt;
                return splice_text(bytes, patches);
            default: break;
        }
    }
}

}  // namespace tressel::docx

// Stand-ins for the section reader (see section.h).
#include "parser/hwpx/attrs.h"
#include "parser/hwpx/section.h"

namespace drel::hwpx {

// Reads every event to the end although the result is an empty section, so XML that the reader
// rejects still gives an error.
std::expected<model::Section, model::HwpxError> read_section_xml(std::string_view text) {
    XmlReader reader(text);
    while (true) {
        auto ev = reader.next();
        if (!ev) return std::unexpected(xml_error("section: ", ev.error()));
        if (ev->kind == XmlEventKind::Eof) return model::Section{};
    }
}

// Consumes the element through its end tag, so the caller's next read starts after the paragraph,
// and returns an empty one without a section definition.
std::expected<std::pair<model::HwpParagraph, std::optional<model::SectionDef>>, model::HwpxError> read_paragraph_xml(
    const XmlEvent&, XmlReader& reader) {
    if (auto r = skip_element(reader); !r) return std::unexpected(std::move(r.error()));
    return std::pair<model::HwpParagraph, std::optional<model::SectionDef>>{model::HwpParagraph::new_empty(),
                                                                           std::nullopt};
}

}  // namespace drel::hwpx

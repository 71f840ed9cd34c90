#pragma once
// The section reader's entry points as the package reader uses them
// (section.cpp; the element readers are in section_readers.h).

#include <expected>
#include <optional>
#include <string_view>
#include <utility>

#include "model/control.h"
#include "model/document.h"
#include "model/errors.h"
#include "model/paragraph.h"
#include "platform/xml_reader.h"

namespace drel::hwpx {

// One section part into a Section (paragraphs and the section definition).
std::expected<model::Section, model::HwpxError> read_section_xml(std::string_view text);

// One paragraph element whose start tag was just read, through its end tag,
// with the section definition that it holds, if any.
std::expected<std::pair<model::HwpParagraph, std::optional<model::SectionDef>>, model::HwpxError> read_paragraph_xml(
    const platform::XmlEvent& start, platform::XmlReader& reader);

}  // namespace drel::hwpx

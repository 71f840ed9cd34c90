#pragma once
// Footnote and endnote settings of HWPX section properties
// (hp:footNotePr, hp:endNotePr) into a NoteShape.

#include <expected>
#include <string_view>

#include "model/control.h"
#include "model/errors.h"
#include "platform/xml_reader.h"

namespace drel::hwpx {

// Reads the children of the element whose start tag was just read, through
// its end tag (`element` is its local name). XmlError "note settings: " +
// message on a reader error, "unterminated note settings" when the input
// ends first.
std::expected<model::NoteShape, model::HwpxError> read_note_pr(platform::XmlReader& reader, std::string_view element);

}  // namespace drel::hwpx

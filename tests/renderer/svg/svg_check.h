#pragma once
// Checks of a finished page SVG: well-formed XML, no id twice, every
// url(#…) and href="#…" reference resolves, every base64 data URI decodes.

#include <string>
#include <string_view>

namespace drel::testing {

// Empty when the page passes; otherwise the first problem found.
std::string check_svg_document(std::string_view svg);

// Runs xmllint --noout on the text when xmllint is installed: empty on
// success or when the tool is missing, else its message.
std::string xmllint_problem(std::string_view svg);

}  // namespace drel::testing

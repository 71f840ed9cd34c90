#pragma once
// Checking of ready SVG fragments that other producers hand to the writer.

#include <optional>
#include <string>
#include <string_view>

namespace drel::render {

// The fragment, ready to join a page: it must be well-formed XML content and
// carry nothing that runs script (script or foreign elements, event
// attributes, script URLs); its ids and the references to them get
// `id_prefix` so that two fragments on a page never share an id. Nothing when
// the fragment is refused.
std::optional<std::string> checked_svg_fragment(std::string_view fragment, std::string_view id_prefix);

}  // namespace drel::render

// Equation scripts on arbitrary input: tokenized, parsed, signed, laid out
// and drawn; every fragment must pass the page writer's check.
#include <cstdlib>
#include <string_view>

#include "renderer/equation/layout.h"
#include "renderer/equation/parser.h"
#include "renderer/equation/semantic.h"
#include "renderer/equation/svg.h"
#include "renderer/svg/svg_raw.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace drel::equation;
    const std::string_view script(reinterpret_cast<const char*>(data), size);
    (void)parse_equation_script(script);
    const EqNode tree = parse_eq_script_tree(script);
    const EqLayoutBox box = layout_eq_node(tree, 13.0, false);
    const std::string svg = render_eq_svg_string(box, "#000000", 13.0);
    if (!svg.empty() && !drel::render::checked_svg_fragment(svg, "f-")) std::abort();
    return 0;
}

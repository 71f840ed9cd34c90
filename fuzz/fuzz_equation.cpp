// Equation scripts on arbitrary input: tokenized, parsed, signed, laid out
// and drawn; every fragment must pass the page writer's check.
#include <cstdlib>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "renderer/equation/layout.h"
#include "renderer/equation/parser.h"
#include "renderer/equation/semantic.h"
#include "renderer/equation/svg.h"
#include "renderer/svg/svg_raw.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace drel::equation;
    const std::string_view script(reinterpret_cast<const char*>(data), size);
    (void)parse_equation_script(script);
    {
        // The tree pass and the JSON value pass give the same signature.
        nlohmann::json v = normalize_eq_json(eq_node_to_json(parse_eq_script_tree(script)));
        const bool json_ok = v != "Empty" && eq_json_operands_complete(v);
        EqNode n = normalize_eq_tree(parse_eq_script_tree(script));
        const bool tree_ok = !n.is_empty() && eq_tree_operands_complete(n);
        if (json_ok != tree_ok) std::abort();
        if (json_ok) {
            std::string text;
            append_eq_json_text(text, n);
            if (text != eq_json_text(v)) std::abort();
        }
    }
    const EqNode tree = parse_eq_script_tree(script);
    const EqLayoutBox box = layout_eq_node(tree, 13.0, false);
    const std::string svg = render_eq_svg_string(box, "#000000", 13.0);
    if (!svg.empty() && !drel::render::checked_svg_fragment(svg, "f-")) std::abort();
    return 0;
}

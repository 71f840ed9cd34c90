#pragma once
// Word equations (math node lists) as HWP equation script, and the script
// measured the way the equation engine lays it out. Every node becomes one
// brace group and the grouping of the script follows the node tree; node
// kinds and run formats the script cannot write are refused with a reason
// code.

#include <cstdint>
#include <expected>
#include <string>

#include "word/doc/model.h"

namespace mirn::word_to_hwp {

namespace doc = tressel::doc;

inline constexpr uint32_t kEquationDepthLimit = 32;
inline constexpr size_t kEquationListLimit = 4096;     // nodes in one list
inline constexpr size_t kEquationScriptLimit = 32768;  // bytes

// The script of a node list at nesting `depth` (0 for an equation's own
// list), or the reason code of the first node it cannot write.
std::expected<std::string, std::string> convert_omml_to_equation_script(const doc::MList& nodes, uint32_t depth);

struct EquationMetrics {
    double width = 0;  // points
    double height = 0;
    double ascent = 0;  // top down to the baseline
};
// The script laid out at a font size in points.
EquationMetrics measure_equation_script(std::string_view script, double size_pt);

}  // namespace mirn::word_to_hwp

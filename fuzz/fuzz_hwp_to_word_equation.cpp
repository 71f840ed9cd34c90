// HWP equation scripts to word math on arbitrary text: the conversion
// either refuses with one of its codes or gives math whose linear form can
// be written; nothing deeper than its depth bound is ever built.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "doc/math_ops.h"
#include "worker/hwp_to_word/equations.h"

using namespace mirn::hwp_to_word;

namespace {

size_t depth_of(const tressel::doc::MList& list, size_t level);

size_t depth_of_node(const tressel::doc::MNode& n, size_t level) {
    size_t deepest = level;
    const auto lists = [&](const tressel::doc::MList& l) { deepest = std::max(deepest, depth_of(l, level + 1)); };
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            namespace m = tressel::doc::math;
            if constexpr (std::is_same_v<T, m::Frac>) lists(v.num), lists(v.den);
            else if constexpr (std::is_same_v<T, m::Script>) lists(v.base), lists(v.sub), lists(v.sup);
            else if constexpr (std::is_same_v<T, m::Rad>) lists(v.deg), lists(v.e);
            else if constexpr (std::is_same_v<T, m::Nary>) lists(v.sub), lists(v.sup), lists(v.e);
            else if constexpr (std::is_same_v<T, m::Delim>) for (const auto& e : v.elems) lists(e);
            else if constexpr (std::is_same_v<T, m::Lim>) lists(v.e), lists(v.lim);
            else if constexpr (std::is_same_v<T, m::Acc> || std::is_same_v<T, m::Bar> || std::is_same_v<T, m::BorderBox>) lists(v.e);
            else if constexpr (std::is_same_v<T, m::EqArr>) for (const auto& r : v.rows) lists(r);
            else if constexpr (std::is_same_v<T, m::Matrix>) for (const auto& r : v.rows) for (const auto& c : r) lists(c);
        },
        n.v);
    return deepest;
}

size_t depth_of(const tressel::doc::MList& list, size_t level) {
    size_t deepest = level;
    for (const auto& n : list) deepest = std::max(deepest, depth_of_node(n, level));
    return deepest;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string script(reinterpret_cast<const char*>(data), size);
    auto r = convert_equation_to_word(script);
    if (!r) {
        if (r.error() != "INVALID_EQUATION" && r.error() != "EQUATION_DEPTH" && r.error() != "EMPTY_OPERATOR")
            std::abort();
        return 0;
    }
    // Each node list lies at least one tree level below its parent's.
    if (depth_of(*r, 0) > kEquationDepthLimit + 1) std::abort();
    std::string linear;
    tressel::doc::write_linear_math(*r, linear, 0);
    return 0;
}

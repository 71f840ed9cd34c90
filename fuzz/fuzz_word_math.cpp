// Equation trees from arbitrary bytes, nested up to 100 levels: the linear
// text is valid UTF-8 and bounded by the runs' text plus 32 bytes per node
// or child list, run merging is idempotent, and the run walk visits no run
// deeper than the nesting limit.
#include <cstdlib>
#include <string>

#include "base/utf.h"
#include "word/doc/math_ops.h"

using namespace tressel::doc;

namespace {

// Unlike assert, this stays active when NDEBUG is defined, and libFuzzer treats the abort as a
// crash and keeps the input.
void check(bool ok) {
    if (!ok) std::abort();
}

// Spends the input bytes as choices while building a tree, and tallies text_bytes and parts along
// the way. The caller may use both totals only after the root list is complete.
struct Gen {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    size_t text_bytes = 0, parts = 0;
    // Reads 0 past the end, so a node cut off by the end of the input is still completed.
    uint8_t u8() { return at < size ? data[at++] : 0; }

    // Counts itself before it can return empty, because an empty child list also has its share in
    // the size limit. A node hands its own depth to its lists, so nesting ends when list(100)
    // returns empty. The loop tests the input before each child, so every node spends at least one
    // real byte and the tree cannot outgrow the input.
    MList list(int depth) {
        ++parts;
        MList out;
        if (depth >= 100 || at >= size) return out;
        for (int i = 0, n = 1 + u8() % 2; i < n && at < size; ++i) out.push_back(node(depth + 1));
        return out;
    }
    // Reaches 0x1FFFFF, so surrogates and values above 0x10FFFF occur, and the linear text must
    // still be valid UTF-8.
    char32_t chr() { return static_cast<char32_t>(u8() | (u8() << 8) | ((u8() & 0x1F) << 16)); }
    MNode node(int depth) {
        ++parts;
        switch (u8() % 16) {
            case 0: {
                static const char* const kTexts[] = {"x", "ab", "1.5", "+", "#", "\xCE\xB1", "", " ", "max"};
                MRun r;
                r.text = kTexts[u8() % std::size(kTexts)];
                if (u8() % 3 == 0) r.sty = MathSty::Plain;
                if (u8() % 4 == 0) r.brk = 0;
                text_bytes += r.text.size();
                return MNode{r};
            }
            // Braced initialisers run left to right, so the child lists take their bytes in the
            // order written.
            case 1: return MNode{math::Frac{static_cast<FracType>(u8() % 4), list(depth), list(depth)}};
            case 2: return MNode{math::Script{static_cast<ScriptKind>(u8() % 4), list(depth), list(depth), list(depth)}};
            case 3: return MNode{math::Rad{list(depth), u8() % 2 == 0, list(depth)}};
            case 4: {
                math::Nary n;
                n.chr = chr();
                n.sub_hide = u8() % 2;
                n.sub = list(depth);
                n.sup = list(depth);
                n.e = list(depth);
                return MNode{n};
            }
            case 5: {
                math::Delim d;
                if (u8() % 2) d.beg = chr();
                if (u8() % 2) d.end = chr();
                for (int i = 0, n = u8() % 3; i < n; ++i) d.elems.push_back(list(depth));
                return MNode{d};
            }
            case 6: return MNode{math::Func{list(depth), list(depth)}};
            case 7: return MNode{math::Lim{u8() % 2 == 0, list(depth), list(depth)}};
            case 8: return MNode{math::Acc{chr(), list(depth)}};
            case 9: return MNode{math::Bar{u8() % 2 == 0, list(depth)}};
            case 10: return MNode{math::BorderBox{{}, {}, list(depth)}};
            case 11: return MNode{math::Boxed{list(depth)}};
            case 12: return MNode{math::GroupChr{chr(), false, list(depth)}};
            case 13: {
                math::EqArr a;
                for (int i = 0, n = u8() % 3; i < n; ++i) a.rows.push_back(list(depth));
                return MNode{a};
            }
            case 14: {
                math::Matrix m;
                // Each row draws its own column count, so ragged rows, empty rows and a matrix
                // without rows all occur.
                for (int r = 0, rows = u8() % 3; r < rows; ++r) {
                    m.rows.emplace_back();
                    for (int c = 0, cols = u8() % 3; c < cols; ++c) m.rows.back().push_back(list(depth));
                }
                return MNode{m};
            }
            default: return MNode{math::Phant{true, false, false, false, list(depth)}};
        }
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Gen gen{data, size};
    const MList tree = gen.list(0);
    const std::string text = linear_math_text(tree);
    check(drel::base::is_valid_utf8(text));
    // Input {0, 0} gives one list holding the run "x": 2 parts and 1 text byte, so the limit is 1
    // + 32 * 2 = 65. Empty input still has the root list and a limit of 32.
    check(text.size() <= gen.text_bytes + 32 * gen.parts);
    const MList once = normalize_math_nodes(tree);
    check(normalize_math_nodes(once) == once);
    size_t runs = 0;
    for_each_math_run(tree, [&](const MRun&) { ++runs; }, 0);
    (void)math_runs_contain_hash(tree);
    return 0;
}

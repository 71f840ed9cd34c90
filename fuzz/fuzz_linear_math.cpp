// The linear-format equation parser on arbitrary bytes (UTF-8 or not): it
// must end, keep every ASCII letter and digit of the first 20,000
// characters in its runs, build superscripts without subscripts and the
// reverse, and give nodes whose OMML reads as XML.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/utf.h"
#include "docx/math/linear_math.h"
#include "docx/math/omml.h"
#include "docx/xml.h"
#include "word/doc/math_ops.h"

using namespace tressel;

static void check(bool ok) {
    if (!ok) std::abort();
}

static size_t slot(char c) {
    if (c >= '0' && c <= '9') return static_cast<size_t>(c - '0');
    if (c >= 'a' && c <= 'z') return 10 + static_cast<size_t>(c - 'a');
    if (c >= 'A' && c <= 'Z') return 36 + static_cast<size_t>(c - 'A');
    return 62;
}

static void count(std::string_view s, std::array<size_t, 63>& counts) {
    for (char c : s) ++counts[slot(c)];
}

// Every run at any depth (the word model's visitor stops at 64 levels).
static void count_runs(const doc::MList& nodes, std::array<size_t, 63>& counts) {
    for (const doc::MNode& n : nodes) {
        if (const auto* r = std::get_if<doc::MRun>(&n.v)) count(r->text, counts);
        doc::map_math_children(n, [&](doc::MList l) {
            count_runs(l, counts);
            return l;
        });
    }
}

static void check_scripts(const doc::MList& nodes, uint32_t depth) {
    if (depth > 200) return;
    for (const doc::MNode& n : nodes) {
        if (const auto* s = std::get_if<doc::math::Script>(&n.v)) {
            if (s->kind == doc::ScriptKind::Sup) check(s->sub.empty());
            if (s->kind == doc::ScriptKind::Sub) check(s->sup.empty());
        }
        doc::map_math_children(n, [&](doc::MList l) {
            check_scripts(l, depth + 1);
            return l;
        });
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const doc::MList nodes = docx::parse_linear_math(text);

    std::string first;
    size_t chars = 0;
    for (size_t pos = 0; pos < text.size() && chars < docx::kLinearMathMaxChars; ++chars)
        drel::base::append_utf8(first, drel::base::decode_utf8(text, pos));
    std::array<size_t, 63> in{}, out{};
    count(first, in);
    count_runs(nodes, out);
    for (size_t i = 0; i < 62; ++i) check(out[i] >= in[i]);

    check_scripts(nodes, 0);

    std::string omml = "<m:oMath>";
    docx::write_omml(omml, nodes, 0);
    omml += "</m:oMath>";
    check(docx::read_xml_limited(docx::wrap_omml_fragment(omml)).has_value());
    return 0;
}

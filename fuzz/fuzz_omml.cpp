// The OMML reader and writer on arbitrary bytes as a document part: every
// `m:oMath` and `m:oMathPara` is read, written back both ways (kept markup,
// and from its nodes), and what is written parses and reads again; nodes
// read from written OMML write the same OMML again. Every `m:mathPr` goes
// through the settings reader.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "docx/math/omml.h"
#include "docx/xml.h"

using namespace tressel;
using namespace tressel::docx;

static void check(bool ok) {
    if (!ok) std::abort();
}

static const XmlElement* first_omath(const XmlElement& root) {
    for (const auto& c : root.children)
        if (const XmlElement* e = c.element(); e && e->name.view() == "m:oMath") return e;
    return nullptr;
}

// Written OMML parses; the nodes read from it write the same OMML again.
static doc::MList read_back(const std::string& written) {
    const auto root = read_xml_limited(wrap_omml_fragment(written));
    check(root.has_value());
    const XmlElement* para = root->children.empty() ? nullptr : root->children.front().element();
    check(para != nullptr);
    if (para->name.view() == "m:oMathPara") {
        const XmlElement* m = first_omath(*para);
        return m ? read_omath(*m, doc::MathJc::CenterGroup).nodes : doc::MList{};
    }
    check(para->name.view() == "m:oMath");
    return read_omath(*para, doc::MathJc::CenterGroup).nodes;
}

static void equation(const XmlElement& omath, doc::MathJc jc, bool display) {
    doc::Math math = read_omath(omath, jc);
    (void)uniform_math_run_size(omath, math.nodes);
    const auto color = take_uniform_math_run_color(math.nodes);
    std::string kept;
    write_equation(kept, "", display, math, color);
    (void)read_back(kept);

    doc::Math fresh = math;
    fresh.omml.clear();
    std::string written;
    write_equation(written, "", display, fresh, std::nullopt);
    const doc::MList once = read_back(written);
    std::string again;
    doc::Math second;
    second.nodes = once;
    write_equation(again, "", false, second, std::nullopt);
    const doc::MList twice = read_back(again);
    check(once == twice);
}

static void walk(const XmlElement& e, size_t depth) {
    if (depth > 300) return;
    for (const auto& c : e.children) {
        const XmlElement* ce = c.element();
        if (!ce) continue;
        const std::string_view name = ce->name.view();
        if (name == "m:oMath") {
            equation(*ce, doc::MathJc::CenterGroup, false);
        } else if (name == "m:oMathPara") {
            const doc::MathJc jc = read_omath_para_jc(*ce);
            for (const auto& pc : ce->children)
                if (const XmlElement* m = pc.element(); m && m->name.view() == "m:oMath") equation(*m, jc, true);
        } else {
            if (name == "m:mathPr") (void)read_math_settings(*ce);
            walk(*ce, depth + 1);
        }
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    const auto root = read_xml_limited(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!root) return 0;
    if (root->name.view() == "m:mathPr") (void)read_math_settings(*root);
    if (root->name.view() == "m:oMath") equation(*root, doc::MathJc::CenterGroup, false);
    walk(*root, 0);
    return 0;
}

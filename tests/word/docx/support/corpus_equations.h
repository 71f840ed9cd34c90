/*
 * Gathers the equations of a fixed set of corpus files into one flat list for tests.
 * corpus_equations opens each package, parses its XML parts under word/ and hands every root to
 * collect_equations, which walks the tree and appends what it finds. The order of the list follows
 * the files, their entries and then the document order.
 */
#pragma once
// The equations of the three corpus documents that hold OMML, in part
// order: 15 `m:oMath`, one of them in a footnote.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "docx/math/omml.h"
#include "docx/xml.h"
#include "support/docx_corpus.h"

namespace tressel::docx::testing {

inline constexpr const char* kMathCorpusFiles[] = {"oxmlsdk__omml-equation", "pandoc__omml-equations",
                                                   "oxmlsdk__complex01-everything"};

struct Equation {
    // Origin of the equation as file stem, colon and part name.
    std::string where;
    bool display = false;
    doc::Math math;
};

inline void collect_equations(const XmlElement& e, const std::string& where, std::vector<Equation>& out,
                              size_t depth = 0) {
    // Elements nested deeper than this are left out without an error.
    if (depth > 256) return;
    for (const auto& c : e.children) {
        const XmlElement* ce = c.element();
        if (!ce) continue;
        if (ce->name.view() == "m:oMath") {
            // An inline equation has no paragraph justification of its own, so CenterGroup is
            // passed. The walk does not descend into a found equation.
            out.push_back({where, false, read_omath(*ce, doc::MathJc::CenterGroup)});
        } else if (ce->name.view() == "m:oMathPara") {
            // The justification is read once and shared by the m:oMath elements directly inside
            // this paragraph.
            const doc::MathJc jc = read_omath_para_jc(*ce);
            for (const auto& pc : ce->children)
                if (const XmlElement* m = pc.element(); m && m->name.view() == "m:oMath")
                    out.push_back({where, true, read_omath(*m, jc)});
        } else {
            collect_equations(*ce, where, out, depth + 1);
        }
    }
}

inline std::vector<Equation> corpus_equations() {
    std::vector<Equation> out;
    for (const char* file : kMathCorpusFiles) {
        auto zip = open_docx(docx_corpus_dir() / (std::string(file) + ".docx"));
        EXPECT_TRUE(zip) << file;
        // A package that fails to open is reported as a test failure, and the others are still
        // read.
        if (!zip) continue;
        for (const std::string& name : zip->entry_names()) {
            if (!name.starts_with("word/") || !name.ends_with(".xml")) continue;
            const auto text = zip->read_string(*zip->find(name));
            if (!text) continue;
            const auto root = read_xml_limited(*text);
            if (root) collect_equations(*root, std::string(file) + ":" + name, out);
        }
    }
    return out;
}

}  // namespace tressel::docx::testing

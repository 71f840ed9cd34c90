// The equations of the DOCX corpus: read from OMML with their linear text,
// written back unchanged (byte-equal to the kept markup) and from their
// nodes (checked by xmllint and read back to the same nodes), and their
// linear text parsed again.
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "docx/math/linear_math.h"
#include "docx/math/omml.h"
#include "docx/xml.h"
#include "docx/xml_write.h"
#include "support/corpus_equations.h"
#include "support/docx_corpus.h"
#include "support/math_notation.h"
#include "support/temp_dir.h"
#include "word/doc/math_ops.h"

namespace tressel::docx {
namespace {

namespace fs = std::filesystem;
using testing::corpus_equations;
using testing::Equation;

// Normal text read from `w:r` is plain; written back it reads without a
// style, and in the math font when it had none: the same text.
doc::MList comparable(doc::MList nodes) {
    doc::for_each_math_run(
        nodes,
        [](doc::MRun& r) {
            if (r.nor && r.sty == doc::MathSty::Plain) r.sty.reset();
            if (r.nor && r.font == "Cambria Math") r.font.reset();
        },
        0);
    return nodes;
}

bool xmllint_accepts(const std::string& fragments) {
    const fs::path file = ::drel::testing::temp_root() / ("drel_math_corpus_" + std::to_string(::getpid()) + ".xml");
    std::ofstream(file, std::ios::binary) << xml_declaration() << wrap_omml_fragment(fragments);
    const int rc = std::system(("xmllint --noout " + file.string()).c_str());
    fs::remove(file);
    return rc == 0;
}

class MathCorpus : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::is_directory(testing::docx_corpus_dir())) GTEST_SKIP() << "no DOCX corpus";
    }
};

TEST_F(MathCorpus, ReadWriteBothWays) {
    const auto eqs = corpus_equations();
    EXPECT_EQ(eqs.size(), 15u);
    std::string generated;
    for (const Equation& eq : eqs) {
        const std::string linear = doc::linear_math_text(eq.math.nodes);
        EXPECT_FALSE(linear.empty()) << eq.where;
        // What the document reader keeps: the shared colour lifted off the runs.
        doc::Math kept = eq.math;
        const auto color = take_uniform_math_run_color(kept.nodes);
        std::string unchanged;
        write_equation(unchanged, linear, false, kept, color);
        EXPECT_EQ(unchanged, eq.math.omml) << eq.where;

        doc::Math fresh = kept;
        fresh.omml.clear();
        std::string written;
        write_equation(written, linear, false, fresh, color);
        generated += written;
        const auto root = read_xml_limited(wrap_omml_fragment(written));
        ASSERT_TRUE(root) << written;
        const XmlElement* omath = xml_find_child(*root, "m:oMath");
        ASSERT_TRUE(omath);
        EXPECT_EQ(comparable(read_omath(*omath, doc::MathJc::CenterGroup).nodes), comparable(eq.math.nodes))
            << eq.where << "\n" << testing::math_tree(eq.math.nodes) << "\n"
            << testing::math_tree(read_omath(*omath, doc::MathJc::CenterGroup).nodes);
    }
    if (std::system("command -v xmllint >/dev/null 2>&1") == 0) EXPECT_TRUE(xmllint_accepts(generated));
}

// Parsing the linear text of each equation gives a tree with the same
// linear text, except for the two listed here.
TEST_F(MathCorpus, LinearTextParsesBack) {
    struct Difference {
        const char* linear;
        const char* again;
        const char* reason;
    };
    const Difference known[] = {
        {"cos⁡α+cos⁡β=2cos⁡〖1/2 (α+β)〗  cos⁡〖1/2 (α-β)〗", "cos⁡α+cos⁡β=2cos⁡(1/2(α+β))cos⁡(1/2(α-β))",
         "a function argument in 〖〗 is one invisible group, which the parser dissolves into its nodes; the "
         "writer brackets an argument of several nodes with ( ); spaces standing alone are dropped"},
        {"e^x=1+x/1!+x^2/2!+x^3/3!+…,  -∞<x<∞cos⁡α+cos⁡β=2cos⁡〖1/2 (α+β)〗  cos⁡〖1/2 (α-β)〗",
         "e^x=1+x/(1!)+(x^2)/(2!)+(x^3)/(3!)+…,-∞<x<∞cos⁡α+cos⁡β=2cos⁡(1/2(α+β))cos⁡(1/2(α-β))",
         "the same, and the writer brackets a denominator run with a non-word character (1!) and a script "
         "numerator, which the document wrote bare"},
    };
    size_t equations = 0, differing = 0;
    for (const Equation& eq : corpus_equations()) {
        ++equations;
        const std::string linear = doc::linear_math_text(eq.math.nodes);
        const std::string again = doc::linear_math_text(parse_linear_math(linear));
        const Difference* d = nullptr;
        for (const Difference& k : known)
            if (linear == k.linear) d = &k;
        if (d) {
            ++differing;
            EXPECT_EQ(again, d->again) << d->reason;
        } else {
            EXPECT_EQ(again, linear) << eq.where;
        }
    }
    EXPECT_EQ(equations, 15u);
    EXPECT_EQ(differing, 2u);
}

}  // namespace
}  // namespace tressel::docx

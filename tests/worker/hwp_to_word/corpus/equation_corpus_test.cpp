// Every equation of the corpus's HWP 5 and HWPX documents through the
// conversion: each script converts (no document fails on an equation), and
// the DOCX holds one Office Math element per converted equation, counted
// by an independent reading of its parts (python's zipfile and ElementTree),
// whose math our DOCX reader reads back equal to the converted math.

#include <unistd.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "docx/read/reader.h"
#include "docx/write/docx_writer.h"
#include "parser/hwp5.h"
#include "support/corpus.h"
#include "support/temp_dir.h"
#include "worker/hwp_to_word/hwp_to_word.h"

namespace mirn::hwp_to_word {
namespace {

namespace fs = std::filesystem;
using namespace testing;
namespace doc = tressel::doc;

// Counts elements by exact namespaced tag at any depth, so an oMath wrapped in an oMathPara counts
// once and the wrapper not at all. Each .xml entry below word/ is parsed, so math in headers or
// notes is counted along with the body.
constexpr const char* kCountMath =
    "import sys, zipfile, xml.etree.ElementTree as ET\n"
    "M = '{http://schemas.openxmlformats.org/officeDocument/2006/math}oMath'\n"
    "n = 0\n"
    "with zipfile.ZipFile(sys.argv[1]) as z:\n"
    "    for name in z.namelist():\n"
    "        if name.startswith('word/') and name.endswith('.xml'):\n"
    "            n += sum(1 for _ in ET.fromstring(z.read(name)).iter(M))\n"
    "print(n)\n";

// Appends copies in reading order and enters table cells by recursion, so an equation in a nested
// table is found as well. Blocks that are neither paragraphs nor tables add nothing.
void collect_equations(const doc::BlockList& blocks, std::vector<doc::obj::Equation>& out) {
    for (const doc::BlockRef& b : blocks) {
        if (const auto* p = std::get_if<doc::Paragraph>(&b->v)) {
            for (const doc::InlineObject& o : p->objects)
                if (const auto* eq = std::get_if<doc::obj::Equation>(&o.v)) out.push_back(*eq);
        } else if (const auto* t = std::get_if<doc::Table>(&b->v)) {
            for (const doc::Row& r : t->rows)
                for (const doc::Cell& c : r.cells) collect_equations(c.blocks, out);
        }
    }
}

// The body comes first, then the parts in the order their container yields them. The test pairs
// two of these lists by index, so the order must be the same for a converted document and for its
// reread copy.
std::vector<doc::obj::Equation> equations_of(const doc::WordDocument& d) {
    std::vector<doc::obj::Equation> out;
    collect_equations(d.body, out);
    for (const auto& [id, part] : d.parts) collect_equations(part.blocks, out);
    return out;
}

class EquationCorpus : public ::testing::TestWithParam<std::string> {};

TEST_P(EquationCorpus, EveryEquationBecomesOfficeMath) {
    const std::string name = GetParam();
    std::ifstream in(corpus_dir() / name, std::ios::binary);
    auto bytes = std::make_shared<const std::vector<uint8_t>>(std::istreambuf_iterator<char>(in),
                                                              std::istreambuf_iterator<char>());
    auto hwp = drel::parser::parse_document(bytes);
    if (!hwp) GTEST_SKIP() << "not readable (an encrypted document)";
    worker::ExportReport report;
    auto word = convert_hwp_to_word(*hwp, report);
    if (!word) {
        // These checks don't end the test: if the error is one of the three codes, the recorded
        // failure still counts despite the skip below. Any other refusal is only a skip.
        for (const char* code : {"INVALID_EQUATION", "EQUATION_DEPTH", "EMPTY_OPERATOR"})
            EXPECT_NE(word.error(), code) << "an equation stopped the conversion";
        GTEST_SKIP() << "refused for another reason: " << word.error();
    }
    // Without equations there is nothing to compare, so the document passes here without being
    // written.
    if (report.source.equations == 0) return;
    auto docx = tressel::docx::write_docx(*word);
    ASSERT_TRUE(docx);
    // The process id keeps test processes running at the same time from overwriting each other's
    // files.
    const fs::path out = ::drel::testing::temp_root() / ("equation-corpus-" + std::to_string(::getpid()) + "-" + fs::path(name).stem().string() + ".docx");
    const fs::path script = ::drel::testing::temp_root() / ("equation-corpus-count-" + std::to_string(::getpid()) + ".py");
    {
        // The inner scope closes both streams, which flushes them to disk before python opens the
        // files.
        std::ofstream o(out, std::ios::binary);
        o.write(reinterpret_cast<const char*>(docx->data()), static_cast<std::streamsize>(docx->size()));
        std::ofstream s(script);
        s << kCountMath;
    }
    FILE* p = ::popen(("/usr/bin/python3 '" + script.string() + "' '" + out.string() + "' 2>&1").c_str(), "r");
    ASSERT_NE(p, nullptr);
    char buf[256] = {};
    // fread keeps reading the pipe until it ends or 255 bytes have arrived, so a short count comes
    // in whole.
    const size_t n = fread(buf, 1, sizeof buf - 1, p);
    ::pclose(p);
    // print ends its output with a newline: three equations must give exactly "3\n". As stderr
    // joins the same pipe, a python error shows up in the failure message.
    EXPECT_EQ(std::string(buf, n), std::to_string(report.source.equations) + "\n");
    // Through our own DOCX reader the math comes back as converted.
    auto back = tressel::docx::read_docx(*docx);
    ASSERT_TRUE(back);
    const auto written = equations_of(*word), read = equations_of(*back);
    // Fatal on purpose, as the loop indexes both lists by the size of one.
    ASSERT_EQ(read.size(), written.size());
    for (size_t i = 0; i < read.size(); ++i) {
        EXPECT_EQ(read[i].math.nodes, written[i].math.nodes) << "equation " << i;
        EXPECT_EQ(read[i].linear, written[i].linear) << "equation " << i;
        EXPECT_EQ(read[i].display, written[i].display) << "equation " << i;
    }
    std::printf("%s\t%u equations\n", name.c_str(), static_cast<unsigned>(report.source.equations));
    fs::remove(out);
}

INSTANTIATE_TEST_SUITE_P(Corpus, EquationCorpus, ::testing::ValuesIn(corpus_files()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             // GoogleTest takes only letters, digits and underscores here, so
                             // "hwp5/a-b.hwp" becomes "hwp5_a_b_hwp". Names must also be unique:
                             // two paths differing only in replaced characters would clash.
                             std::string n;
                             for (char c : info.param) n.push_back(std::isalnum(static_cast<unsigned char>(c)) ? c : '_');
                             return n;
                         });

}  // namespace
}  // namespace mirn::hwp_to_word

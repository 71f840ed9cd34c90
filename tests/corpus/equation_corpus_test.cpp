// Equations of real documents drawn on exported pages: formulas, not script
// text, and fragments the page writer accepts.
#include <filesystem>
#include <fstream>
#include <iterator>

#include "cli/run_drel.h"
#include "corpus/corpus.h"

namespace drel::testing {
namespace {

namespace fs = std::filesystem;

struct EquationDoc {
    const char* kind;
    const char* name;
    std::vector<const char*> present;  // drawn pieces (a radical: its path and its sign's text)
    std::vector<const char*> absent;   // script text that must not show
};

std::string exported_pages(const fs::path& doc) {
    const fs::path out = make_temp_dir("equation_pages");
    const auto r = run_drel({"export-svg", doc.string(), "-o", out.string()});
    EXPECT_EQ(r.status, 0) << r.err;
    std::string all;
    for (const auto& entry : fs::directory_iterator(out)) {
        std::ifstream f(entry.path(), std::ios::binary);
        all.append(std::istreambuf_iterator<char>(f), {});
    }
    fs::remove_all(out);
    return all;
}

TEST(EquationCorpus, PagesDrawFormulas) {
    DREL_REQUIRE_CORPUS();
    const EquationDoc docs[] = {
        {"hwp5", "nodehwp__sample-1-uncompressed-equation-ole.hwp",
         {">±</text>", "<path d=\"M", ">√</text>", "<line x1="},
         {"sqrt", "over", "+-"}},
        {"hwp5", "hwplib__equation.hwp", {">2</text>", ">ab</text>"}, {"^{2}", "^"}},
        {"hwpx", "hwpxlib__SimpleEquation.hwpx",
         {">123</text>", ">3466</text>", ">∑</text>", ">34</text>", ">12</text>", "<path d=\"M", ">√</text>"},
         {"sqrt", "over", "sum"}},
    };
    for (const EquationDoc& d : docs) {
        SCOPED_TRACE(d.name);
        const fs::path doc = corpus_dir() / d.kind / d.name;
        if (!fs::exists(doc)) continue;
        const std::string svg = exported_pages(doc);
        EXPECT_EQ(svg.find("refused fragment"), std::string::npos);
        for (const char* piece : d.present) EXPECT_NE(svg.find(piece), std::string::npos) << piece;
        for (const char* text : d.absent) {
            // Script words never reach an element's text.
            EXPECT_EQ(svg.find(std::string(">") + text), std::string::npos) << text;
        }
    }
}

}  // namespace
}  // namespace drel::testing

// The diagram and chart parts of the DOCX corpus read into namespace-resolved
// trees; the outer XML of every node of every diagram part checked by xmllint
// as a document of its own and read back to the same element.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "docx/package.h"
#include "docx/xml_patch.h"
#include "support/temp_dir.h"

namespace tressel::docx {
namespace {

namespace fs = std::filesystem;

// The corpus sits next to the checkout unless DREL_CORPUS_DIR names another place.
fs::path docx_dir() {
    if (const char* env = std::getenv("DREL_CORPUS_DIR"); env && *env) return fs::path(env) / "docx";
    return fs::path(DREL_SOURCE_DIR) / ".." / "shared" / "corpus" / "docx";
}

// Outer XML that stands alone may need declarations which the node inherited in its source. In `<a
// xmlns:x="u"><x:b/></a>`, the text for `x:b` has to carry `xmlns:x` although the node itself has
// no attribute, so declarations are left out of the comparison.
std::vector<XmlNsAttribute> without_declarations(const std::vector<XmlNsAttribute>& attrs) {
    std::vector<XmlNsAttribute> out;
    for (const auto& a : attrs)
        if (a.namespace_uri != XMLNS_NAMESPACE) out.push_back(a);
    return out;
}

TEST(XmlPatchCorpus, DiagramAndChartPartsReadAndOuterXmlStandsAlone) {
    if (!fs::is_directory(docx_dir())) GTEST_SKIP() << "no DOCX corpus at " << docx_dir();
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(docx_dir()))
        if (e.path().extension() == ".docx") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    const fs::path dir = ::drel::testing::temp_root() / ("docx_outer_xml_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    size_t parts_read = 0, outer_written = 0;
    for (const fs::path& file : files) {
        std::ifstream in(file, std::ios::binary);
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        auto parts = open_package(bytes);
        ASSERT_TRUE(parts) << file;
        for (const auto& [name, body] : *parts) {
            // Chart parts are only read into a tree; diagram parts also go through the node by
            // node check.
            const bool diagram = name.starts_with("word/diagrams/");
            if (!(diagram || name.starts_with("word/charts/")) || !name.ends_with(".xml")) continue;
            // This views the package's own bytes without copying. The outer XML is built from the
            // tree and this text together, so both must come from the same part.
            const std::string_view src(reinterpret_cast<const char*>(body->data()), body->size());
            auto tree = read_xml_ns_tree(src);
            ASSERT_TRUE(tree) << file.filename() << " " << name;
            ++parts_read;
            if (!diagram) continue;
            // Node `i` of the part becomes the root of its own document, so it is compared with
            // node 0 of the tree read back.
            for (size_t i = 0; i < tree->size(); ++i) {
                auto outer = xml_ns_outer_xml(*tree, src, i);
                ASSERT_TRUE(outer) << name << " node " << i;
                auto back = read_xml_ns_tree(*outer);
                ASSERT_TRUE(back) << name << " node " << i;
                EXPECT_EQ((*back)[0].namespace_uri, (*tree)[i].namespace_uri);
                EXPECT_EQ((*back)[0].local_name, (*tree)[i].local_name);
                EXPECT_EQ(without_declarations((*back)[0].attributes), without_declarations((*tree)[i].attributes));
                // The running count names the files `0.xml`, `1.xml` and so on across all
                // documents, so none overwrites another. Each stream closes at the end of its
                // turn, before xmllint runs.
                std::ofstream out(dir / (std::to_string(outer_written++) + ".xml"), std::ios::binary);
                out << *outer;
            }
        }
    }
    // With `{} +`, find hands many files to each xmllint process instead of starting one per
    // fragment. In this form find also exits non-zero when any of those processes fails, which is
    // what `rc` relies on.
    const std::string cmd = "find '" + dir.string() + "' -name '*.xml' -exec xmllint --noout {} + 2>&1";
    std::string report;
    FILE* p = ::popen(cmd.c_str(), "r");
    ASSERT_TRUE(p);
    char buf[512];
    while (fgets(buf, sizeof buf, p)) report += buf;
    const int rc = ::pclose(p);
    // The messages are already in `report`, so the fragments can go before the result is checked.
    fs::remove_all(dir);
    EXPECT_EQ(rc, 0) << report.substr(0, 2000);
    std::printf("xml patch corpus: %zu diagram and chart parts read, %zu outer XML fragments pass xmllint\n",
                parts_read, outer_written);
    // Diagram and chart parts together; the number changes with the corpus.
    EXPECT_EQ(parts_read, 40u);
}

}  // namespace
}  // namespace tressel::docx

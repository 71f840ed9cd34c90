// The package metadata of every HWPX document of the corpus through the
// conversion and the DOCX writer: the core, application and custom
// properties of the DOCX equal what an independent reading of
// Contents/content.hpf expects (check_metadata.py), and a document the
// conversion refuses for its metadata is refused with the code that reading
// expects.

#include <unistd.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>

#include "docx/write/docx_writer.h"
#include "parser/hwp5.h"
#include "support/corpus.h"
#include "support/temp_dir.h"
#include "worker/hwp_to_word/context.h"
#include "worker/hwp_to_word/hwp_to_word.h"

namespace mirn::hwp_to_word {
namespace {

namespace fs = std::filesystem;
using namespace testing;

std::vector<std::string> hwpx_files() {
    std::vector<std::string> out;
    const fs::path dir = corpus_dir() / "hwpx";
    if (fs::exists(dir))
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().extension() == ".hwpx") out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

// The command's output without its closing line breaks.
std::string run_line(const std::string& cmd, int& status) {
    std::string out = run(cmd, status);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

// Documents the conversion refuses for something other than their metadata,
// so no DOCX exists to check: each with the code it is refused with.
const std::map<std::string, std::string>& other_refusals() {
    static const std::map<std::string, std::string> m = {
        {"pyhwpx__gov-seoul-sihaengmun.hwpx", "MISSING_PICTURE"},  // a picture whose item reference is empty
    };
    return m;
}

class MetadataCorpus : public ::testing::TestWithParam<std::string> {};

TEST_P(MetadataCorpus, PropertiesAsTheMetadataSays) {
    const fs::path source = corpus_dir() / "hwpx" / GetParam();
    std::ifstream in(source, std::ios::binary);
    auto bytes = std::make_shared<const std::vector<uint8_t>>(std::istreambuf_iterator<char>(in),
                                                              std::istreambuf_iterator<char>());
    auto hwp = drel::parser::parse_document(bytes);
    ASSERT_TRUE(hwp);
    const std::string script = "/usr/bin/python3 '" + std::string(HWP_TO_DOCX_SCRIPT_DIR) + "/check_metadata.py' '" +
                               source.string() + "'";
    worker::ExportReport report;
    auto word = convert_hwp_to_word(*hwp, report);
    int status = 0;
    if (auto r = other_refusals().find(GetParam()); r != other_refusals().end()) {
        ASSERT_FALSE(word) << "converted, though refused before with " << r->second;
        EXPECT_EQ(word.error(), r->second);
        // The metadata alone, mapped onto a new document, still says what the package says.
        worker::ExportReport alone;
        HwpToWordContext ctx(*hwp, alone);
        ctx.document = tressel::doc::new_word_document();
        ASSERT_TRUE(convert_metadata_to_word(ctx));
        word = std::move(ctx.document);
    }
    if (!word) {
        EXPECT_EQ(run_line(script + " 2>&1", status), word.error());
        return;
    }
    auto docx = tressel::docx::write_docx(*word);
    ASSERT_TRUE(docx);
    const fs::path out = ::drel::testing::temp_root() / ("metadata-corpus-" + std::to_string(::getpid()) + "-" + fs::path(GetParam()).stem().string() + ".docx");
    {
        std::ofstream o(out, std::ios::binary);
        o.write(reinterpret_cast<const char*>(docx->data()), static_cast<std::streamsize>(docx->size()));
    }
    EXPECT_EQ(run_line(script + " '" + out.string() + "' 2>&1", status), "ok");
    EXPECT_EQ(status, 0);
    fs::remove(out);
}

INSTANTIATE_TEST_SUITE_P(Corpus, MetadataCorpus, ::testing::ValuesIn(hwpx_files()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string n;
                             for (char c : info.param) n.push_back(std::isalnum(static_cast<unsigned char>(c)) ? c : '_');
                             return n;
                         });

}  // namespace
}  // namespace mirn::hwp_to_word

// The HWP 3 documents of the corpus: each opens through format detection
// with the page setup and styles its writer gave it, every page renders, and
// the texts hold what the files were made to show.
#include <gtest/gtest.h>

#include <cstdio>

#include <fmt/format.h>

#include "base/utf.h"
#include "corpus/corpus.h"
#include "document_core/document_loading.h"
#include "document_core/page_rendering.h"
#include "parser/hwp5.h"

namespace drel::testing {
namespace {

std::string check_frame(const model::HwpDocument& doc) {
    if (model::to_string(doc.header.version) != "3.0.0.0") return "version " + model::to_string(doc.header.version);
    if (doc.sections.size() != 1) return fmt::format("{} sections", doc.sections.size());
    const auto& page = doc.sections[0].section_def.page_def;
    if (page.width != 59528 || page.height != 84188) return fmt::format("paper {} x {}", page.width, page.height);
    if (page.margin_left != 8504 || page.margin_right != 8504 || page.margin_top != 5668 || page.margin_bottom != 2652)
        return fmt::format("margins {}/{}/{}/{}", page.margin_left, page.margin_right, page.margin_top,
                           page.margin_bottom);
    if (doc.doc_info.styles.size() != 14) return fmt::format("{} styles", doc.doc_info.styles.size());
    return "";
}

TEST(Hwp3Corpus, EveryFileOpensAndEveryPageRenders) {
    DREL_REQUIRE_CORPUS();
    size_t pages = 0;
    expect_corpus_clean({"hwp3"}, [&](const std::filesystem::path& path) -> std::string {
        const auto bytes = read_file(path);
        auto doc = parser::parse_document(bytes);
        if (!doc) return model::to_string(doc.error());
        if (auto bad = check_frame(*doc); !bad.empty()) return bad;
        auto core = core::load_document(bytes);
        if (!core) return core::to_string(core.error());
        uint32_t n = 0;
        for (const auto& r : core->pagination) n += static_cast<uint32_t>(r.pages.size());
        if (n == 0) return "no pages";
        for (uint32_t i = 0; i < n; ++i) {
            auto svg = core::render_page_svg(*core, i);
            if (!svg) return fmt::format("page {}: {}", i, core::to_string(svg.error()));
            if (svg->find("<svg") == std::string::npos) return fmt::format("page {}: no svg", i);
        }
        std::printf("%s: %u pages\n", path.filename().c_str(), n);
        pages += n;
        return "";
    });
    std::printf("hwp3 corpus: %zu pages rendered\n", pages);
}

std::optional<model::HwpDocument> open(const std::string& name) {
    const auto path = corpus_dir() / "hwp3" / name;
    if (!std::filesystem::exists(path)) return std::nullopt;
    auto doc = parser::parse_document(read_file(path));
    EXPECT_TRUE(doc) << name;
    if (!doc) return std::nullopt;
    return std::move(*doc);
}

// The ideograph file holds one code for each of U+4E00 to U+62FF: the KS X
// 1001 ideograph its writer chose for it, or a black square where it had
// none; the codes outside the reader's tables are dropped.
TEST(Hwp3Corpus, IdeographFileDecodes) {
    DREL_REQUIRE_CORPUS();
    const auto doc = open("javahwp__cjk-4e00-62ff-v3.hwp");
    if (!doc) GTEST_SKIP() << "file not in the corpus";
    std::u32string text;
    for (const auto& p : doc->sections[0].paragraphs) text += base::utf8_to_utf32(p.text);
    EXPECT_EQ(base::utf32_to_utf8(text.substr(0, 10)), "一丁■七■■■万丈三");
    for (char32_t c : text)
        ASSERT_TRUE(c == U'■' || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF))
            << std::hex << uint32_t(c);
    const size_t dropped = (0x62FF - 0x4E00 + 1) - text.size();
    std::printf("ideograph file: %zu characters, %zu codes outside the tables dropped\n", text.size(), dropped);
    EXPECT_EQ(dropped, 2590u);
}

TEST(Hwp3Corpus, SymbolTableFile) {
    DREL_REQUIRE_CORPUS();
    const auto doc = open("javahwp__special-chars-v3.hwp");
    if (!doc) GTEST_SKIP() << "file not in the corpus";
    const auto& paras = doc->sections[0].paragraphs;
    ASSERT_EQ(paras.size(), 22u);
    EXPECT_EQ(paras[0].text.rfind("한글 특수문자표", 0), 0u);
    // Each row of the table starts with its consonant, then the symbols of
    // that page of the symbol table.
    EXPECT_EQ(paras[2].text.rfind("ㄱ 　 ！", 0), 0u) << paras[2].text;
    EXPECT_NE(paras[7].text.find("┌ ┐ ┘ └"), std::string::npos);
    EXPECT_NE(paras[9].text.find("① ② ③"), std::string::npos);
    EXPECT_NE(paras[12].text.find("ㄱ ㄲ ㄳ"), std::string::npos);
}

}  // namespace
}  // namespace drel::testing

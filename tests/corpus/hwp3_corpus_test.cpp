// The HWP 3 documents of the corpus: each opens through format detection
// with the page setup and styles its writer gave it, every page renders, and
// the texts hold what the files were made to show.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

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

// Hangul syllables, ASCII letters and digits and CJK ideographs: what the
// probe's codecs and our tables must agree on.
std::string filtered(std::string_view text) {
    std::string out;
    for (char32_t c : base::utf8_to_utf32(text)) {
        const bool ascii_alnum = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        if (ascii_alnum || (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF))
            base::append_utf8(out, c);
    }
    return out;
}

// Per body paragraph, our text agrees with an independent walk of the file
// that decodes with Python's own Johab and EUC-KR codecs (hwp3_text_probe.py).
TEST(Hwp3Corpus, TextAgreesWithTheProbe) {
    DREL_REQUIRE_CORPUS();
    if (std::system("python3 -c pass >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3 not found";
    const auto files = corpus_files("hwp3");
    std::string cmd = "python3 '" DREL_SOURCE_DIR "/tests/corpus/hwp3_text_probe.py'";
    for (const auto& f : files) cmd += " '" + f.string() + "'";
    std::string out;
    if (FILE* pipe = ::popen(cmd.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
        ::pclose(pipe);
    }
    const auto probe = nlohmann::json::parse(out, nullptr, false);
    ASSERT_TRUE(probe.is_object()) << out.substr(0, 200);
    size_t compared = 0;
    expect_corpus_clean({"hwp3"}, [&](const std::filesystem::path& path) -> std::string {
        if (!probe.contains(path.string())) return "not probed";
        const auto& expected = probe[path.string()];
        auto doc = parser::parse_document(read_file(path));
        if (!doc) return model::to_string(doc.error());
        const auto& paras = doc->sections[0].paragraphs;
        if (paras.size() != expected.size()) return fmt::format("{} paragraphs, probe {}", paras.size(), expected.size());
        for (size_t i = 0; i < paras.size(); ++i) {
            const std::string ours = filtered(paras[i].text);
            if (ours != expected[i].get<std::string>())
                return fmt::format("paragraph {}: {:?} but the probe reads {:?}", i, ours, expected[i].get<std::string>());
            ++compared;
        }
        return "";
    });
    std::printf("hwp3 text: %zu paragraphs agree with the probe\n", compared);
}

}  // namespace
}  // namespace drel::testing

// Styles and colours against independent computations: the based-on chains
// of every styles part of the DOCX corpus against a Python reading of the
// same rule, the HSL conversion of every 24-bit colour against colorsys,
// and the theme colours of the corpus through every colour transform.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "docx/color_transforms.h"
#include "docx/styles/style_sheet.h"
#include "docx/xml.h"
#include "platform/zip_reader.h"
#include "support/docx_corpus.h"

namespace tressel::docx {
namespace {

namespace fs = std::filesystem;

// Built from the source directory given at compile time, so the scripts are found whatever
// directory the test runs in.
const fs::path kScripts = fs::path(DREL_SOURCE_DIR) / "tests" / "word" / "docx" / "corpus";

// One part of every DOCX of the corpus that has it, by file stem.
std::map<std::string, std::string> corpus_part(std::string_view name) {
    std::map<std::string, std::string> out;
    for (const fs::path& file : testing::docx_corpus_files()) {
        auto zip = testing::open_docx(file);
        EXPECT_TRUE(zip) << file;
        if (!zip) continue;
        const auto index = zip->find(name);
        // A package without the part is passed over silently, while one that cannot be opened or a
        // part that cannot be read counts as a failure. Callers that need a certain number of
        // files check the size themselves.
        if (!index) continue;
        auto text = zip->read_string(*index);
        EXPECT_TRUE(text) << file;
        if (text) out.emplace(file.stem().string(), std::move(*text));
    }
    return out;
}

// A non-zero exit status is recorded as a failure, but whatever was printed is still returned, so
// the caller's comparisons run as well.
std::string run_command(const std::string& cmd) {
    int status = 0;
    std::string out = testing::command_output(cmd, status);
    EXPECT_EQ(status, 0) << cmd;
    return out;
}

class StylesCorpus : public ::testing::Test {
protected:
    // A skip in SetUp keeps the test body from running. Without it, the exact counts expected
    // below would fail on a machine that has no corpus.
    void SetUp() override {
        if (!fs::is_directory(testing::docx_corpus_dir())) GTEST_SKIP() << "no DOCX corpus at " << testing::docx_corpus_dir();
    }
};

TEST_F(StylesCorpus, ChainsMatchAnIndependentReading) {
    // file -> id -> chain, as the script prints them
    std::map<std::string, std::vector<std::pair<std::string, std::string>>> want;
    const std::string listing = run_command("python3 '" + (kScripts / "style_chains.py").string() + "' '" +
                                            testing::docx_corpus_dir().string() + "'");
    size_t from = 0;
    // Takes the text up to each newline; anything after the last newline is ignored, so the script
    // has to end its last line too.
    for (size_t eol; (eol = listing.find('\n', from)) != std::string::npos; from = eol + 1) {
        const std::string line = listing.substr(from, eol - from);
        // The fields are file, style id and chain. For a line "doc", tab, "B", tab, "B", t1 is 3
        // and t2 is 5: the id has length 5 - 3 - 1 = 1, and the chain is the rest of the line.
        const size_t t1 = line.find('\t'), t2 = line.find('\t', t1 + 1);
        want[line.substr(0, t1)].emplace_back(line.substr(t1 + 1, t2 - t1 - 1), line.substr(t2 + 1));
    }

    size_t styles = 0, files = 0;
    for (const auto& [file, text] : corpus_part("word/styles.xml")) {
        auto root = read_xml_limited(text);
        ASSERT_TRUE(root) << file;
        WordStyleSheet sheet = empty_style_sheet();
        for (const XmlNode& node : root->children) {
            const XmlElement* e = node.element();
            if (!e || e->name != "w:style") continue;
            WordStyle s;
            s.id = std::string(xml_attr(*e, "w:styleId").value_or(""));
            const auto type = xml_attr(*e, "w:type").value_or("");
            // A missing or unknown type falls through to a paragraph style, which is also the
            // default kind in WordprocessingML.
            s.kind = type == "character" ? StyleKind::CharacterStyle
                     : type == "table"   ? StyleKind::TableStyle
                     : type == "numbering" ? StyleKind::NumberingStyle
                                           : StyleKind::ParagraphStyle;
            if (const XmlElement* b = xml_find_child(*e, "w:basedOn"))
                if (auto v = xml_attr(*b, "w:val")) s.based_on = std::string(*v);
            upsert_style(sheet, std::move(s));
        }
        ++files;
        const auto& expected = want[file];
        // Fatal, because the loop below indexes both lists. A file the script did not print gets
        // an empty list from operator[], and fails here as soon as its sheet has a style. The
        // order must agree as well, since entries are compared by position.
        ASSERT_EQ(sheet.styles().size(), expected.size()) << file;
        for (size_t i = 0; i < expected.size(); ++i) {
            const WordStyle& s = sheet.styles()[i];
            EXPECT_EQ(s.id, expected[i].first) << file;
            std::string chain;
            // The ids are joined with the unit separator, as in the script's output. XML 1.0 does
            // not allow that character, so it cannot be part of an id, and two different chains
            // cannot give the same text.
            for (const WordStyle* link : style_chain(sheet, s.id)) {
                if (!chain.empty()) chain += '\x1f';
                chain += link->id;
            }
            EXPECT_EQ(chain, expected[i].second) << file << " " << s.id;
            ++styles;
        }
    }
    std::printf("%zu styles of %zu styles parts compared\n", styles, files);
    // Exact totals, so that a file dropped on either side does not go unnoticed. They have to be
    // updated when documents with a styles part join or leave the corpus.
    EXPECT_EQ(files, 35u);
    EXPECT_EQ(styles, 810u);
}

TEST_F(StylesCorpus, HslAgreesWithColorsys) {
    FILE* p = ::popen(("python3 '" + (kScripts / "hls_table.py").string() + "'").c_str(), "r");
    ASSERT_NE(p, nullptr);
    // Room for one red value: 65,536 green and blue pairs of three doubles. The full table would
    // take about 400 MB, so it is streamed through the pipe block by block.
    std::vector<double> block(256 * 256 * 3);
    size_t compared = 0, differing = 0;
    for (uint32_t r = 0; r < 256; ++r) {
        // The script must write raw doubles in this machine's layout, with red changing slowest
        // and blue fastest. A short read is fatal, since the rest of the block would hold stale
        // numbers.
        ASSERT_EQ(fread(block.data(), sizeof(double), block.size(), p), block.size()) << "red " << r;
        for (uint32_t gb = 0; gb < 256 * 256; ++gb) {
            // The high byte of gb is green and the low byte blue: 0x1234 gives g = 0x12 and b =
            // 0x34. The packed colour passed to rgb_to_hsl has red in its lowest byte.
            const uint32_t g = gb >> 8, b = gb & 0xFF;
            const Hsl got = rgb_to_hsl(r | (g << 8) | (b << 16));
            // The triple is read as hue, saturation, lightness. colorsys itself returns lightness
            // before saturation, so the script has to write them in the order expected here.
            const double* want = &block[gb * 3];
            ++compared;
            // Hue is compared as a plain number, without wrapping: 0 and 1 would count as
            // different although they name the same hue.
            if (std::abs(got.h - want[0]) > 1e-12 || std::abs(got.s - want[1]) > 1e-12 ||
                std::abs(got.l - want[2]) > 1e-12) {
                // The first ten differences are reported in full; later ones are just counted, so
                // that a systematic error does not flood the log with millions of lines.
                if (++differing <= 10)
                    ADD_FAILURE() << r << "," << g << "," << b << ": " << got.h << " " << got.s << " " << got.l
                                  << " against " << want[0] << " " << want[1] << " " << want[2];
            }
        }
    }
    EXPECT_EQ(::pclose(p), 0);
    EXPECT_EQ(compared, 1u << 24);
    EXPECT_EQ(differing, 0u);
}

// Every accent and hyperlink colour of the corpus themes through every
// transform at the edge values: each result a colour (nothing above bit 23),
// and without a trap when built with the undefined-behaviour sanitizer.
TEST_F(StylesCorpus, ThemeColoursThroughTransforms) {
    size_t themes = 0, colours = 0, calls = 0;
    for (const auto& [file, text] : corpus_part("word/theme/theme1.xml")) {
        auto root = read_xml_limited(text);
        ASSERT_TRUE(root) << file;
        const XmlElement* scheme = xml_find_descendant(*root, "a:clrScheme");
        ASSERT_NE(scheme, nullptr) << file;
        ++themes;
        for (const char* slot : {"a:accent1", "a:accent2", "a:accent3", "a:accent4", "a:accent5", "a:accent6",
                                 "a:hlink", "a:folHlink"}) {
            const XmlElement* e = xml_find_child(*scheme, slot);
            ASSERT_NE(e, nullptr) << file << " " << slot;
            std::optional<std::string_view> hex;
            if (const XmlElement* srgb = xml_find_child(*e, "a:srgbClr")) hex = xml_attr(*srgb, "val");
            // A system colour names no RGB itself; lastClr holds the value last used for it, and
            // that is what is read here.
            if (const XmlElement* sys = xml_find_child(*e, "a:sysClr")) hex = xml_attr(*sys, "lastClr");
            // Fatal, because hex is dereferenced on the next line.
            ASSERT_TRUE(hex && hex->size() == 6) << file << " " << slot;
            const uint32_t rrggbb = static_cast<uint32_t>(std::stoul(std::string(*hex), nullptr, 16));
            // Swaps red and blue to get the packed order with red lowest: 1F497D gives 0x1F,
            // 0x4900 and 0x7D0000, together 0x7D491F.
            const uint32_t packed = (rrggbb >> 16) | (rrggbb & 0xFF00) | ((rrggbb & 0xFF) << 16);
            ++colours;
            // Five transforms at six values make 30 calls for each colour. The -1.0 lies outside
            // the range of a fraction and probes the handling of negative input.
            for (const char* name : {"tint", "shade", "lumMod", "lumOff", "satMod"})
                for (double v : {0.0, 0.25, 0.5, 0.75, 1.0, -1.0}) {
                    const uint32_t got = apply_color_transform(packed, name, v);
                    // This checks that no channel spills into the top byte; it says nothing about
                    // whether the resulting colour is the right one.
                    EXPECT_EQ(got >> 24, 0u) << file << " " << slot << " " << name << " " << v;
                    ++calls;
                }
        }
    }
    std::printf("%zu themes, %zu colours, %zu transform calls\n", themes, colours, calls);
    EXPECT_EQ(themes, 34u);
    EXPECT_EQ(colours, 34u * 8);
}

}  // namespace
}  // namespace tressel::docx

// Every settings part of the DOCX corpus: the keep verdict, and the merge
// with a fixed generated part checked by xmllint, for kept children, root
// start tag and stability.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "docx/font_table.h"
#include "docx/package.h"
#include "docx/write/settings_merge.h"
#include "support/temp_dir.h"

namespace tressel::docx {
namespace {

namespace fs = std::filesystem;

// The corpus sits next to the checkout unless DREL_CORPUS_DIR names another place.
fs::path docx_dir() {
    // A variable that is set but empty counts as not set; otherwise the result would be `docx`
    // relative to the working directory.
    if (const char* env = std::getenv("DREL_CORPUS_DIR"); env && *env) return fs::path(env) / "docx";
    return fs::path(DREL_SOURCE_DIR) / ".." / "shared" / "corpus" / "docx";
}

// True when xmllint exits with 0, which without a schema means the text is well-formed XML and no
// more. If the tool is not installed the shell returns another status, so the check fails and is
// not skipped. The file at `tmp` is overwritten by each call and left for the caller to remove.
bool xmllint_ok(const std::string& text, const fs::path& tmp) {
    {
        // The inner block closes the stream, and so flushes it, before xmllint opens the file.
        std::ofstream out(tmp, std::ios::binary);
        out << text;
    }
    return std::system(("xmllint --noout '" + tmp.string() + "' 2>/dev/null").c_str()) == 0;
}

// The generated side of every merge. All its children have names from the modelled set in the test
// below, so a child that the test searches for must come from the corpus part.
const char kGenerated[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    "\n"
    R"(<w:settings xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" )"
    R"(xmlns:m="http://schemas.openxmlformats.org/officeDocument/2006/math" )"
    R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
    R"(<w:zoom w:percent="100"/><w:trackRevisions/><w:defaultTabStop w:val="800"/>)"
    R"(<w:characterSpacingControl w:val="compressPunctuation"/><w:compat>)"
    R"(<w:compatSetting w:name="compatibilityMode" w:uri="http://schemas.microsoft.com/office/word" w:val="15"/>)"
    R"(</w:compat><m:mathPr><m:mathFont m:val="Cambria Math"/></m:mathPr></w:settings>)";

// Merges each settings part once and checks what survived, then merges the result two more times
// to see that it settles. Documents without a settings part are passed over and not counted.
TEST(SettingsMergeCorpus, VerdictsAndMerges) {
    if (!fs::is_directory(docx_dir())) GTEST_SKIP() << "no DOCX corpus at " << docx_dir();
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(docx_dir()))
        if (e.path().extension() == ".docx") files.push_back(e.path());
    // Directory order is unspecified; sorting keeps the printed lines in the same order from run
    // to run.
    std::sort(files.begin(), files.end());
    // The process id keeps test processes that run at the same time from writing to one file.
    const fs::path tmp = ::drel::testing::temp_root() / ("docx_settings_" + std::to_string(::getpid()) + ".xml");
    size_t parts = 0, kept = 0, changed_twice = 0;
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        std::ifstream in(file, std::ios::binary);
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        auto map = open_package(bytes);
        ASSERT_TRUE(map);
        PartBytes settings = find_part(*map, "word/settings.xml");
        if (!settings) continue;
        ++parts;
        const std::string text(settings->begin(), settings->end());
        // The verdict is printed and counted but not asserted, and the merge is tried whichever
        // way it falls.
        const bool keep = has_unmodelled_settings(text);
        kept += keep;
        std::printf("settings %-50s keep=%s\n", file.filename().c_str(), keep ? "yes" : "no");
        // Its offsets refer to `text`. They can be used on the merged part only up to
        // `content_start`, which the prefix comparison below shows to be unchanged.
        auto index = read_settings_index(text);
        ASSERT_TRUE(index);
        auto merged = merge_settings(text, kGenerated);
        ASSERT_TRUE(merged);
        EXPECT_TRUE(xmllint_ok(*merged, tmp));
        // Prolog and root start tag as they were.
        EXPECT_EQ(merged->substr(0, index->content_start), text.substr(0, index->content_start));
        // Every unmodelled child without a relationship id, byte for byte and in order.
        size_t from = index->content_start;
        // Each search starts where the last hit ended, which makes order part of the check: if A
        // precedes B in the source but follows it in the result, B is not found after A. It also
        // keeps two equal children from matching the same place.
        for (const SettingsChild& c : index->children) {
            static const std::set<std::string> kModelled = {
                "w:zoom", "w:removePersonalInformation", "w:removeDateAndTime", "w:displayBackgroundShape",
                "w:mirrorMargins", "w:attachedTemplate", "w:linkStyles", "w:trackRevisions", "w:doNotTrackMoves",
                "w:documentProtection", "w:defaultTabStop", "w:autoHyphenation", "w:consecutiveHyphenLimit",
                "w:hyphenationZone", "w:doNotHyphenateCaps", "w:evenAndOddHeaders", "w:drawingGridHorizontalSpacing",
                "w:drawingGridVerticalSpacing", "w:characterSpacingControl", "w:footnotePr", "w:endnotePr",
                "w:compat", "m:mathPr", "w:doNotAutoCompressPictures"};
            // A child whose name the merge replaces but the set lacks would be searched for byte
            // for byte, so the set has to follow the merge.
            const bool modelled = kModelled.contains(c.name);
            if (modelled || c.has_rel_id) continue;
            const std::string child = text.substr(c.start, c.end - c.start);
            const size_t at = merged->find(child, from);
            ASSERT_NE(at, std::string::npos) << c.name;
            from = at + child.size();
        }
        ASSERT_TRUE(read_settings_index(*merged));
        auto second = merge_settings(*merged, kGenerated);
        ASSERT_TRUE(second);
        EXPECT_TRUE(read_settings_index(*second));
        EXPECT_TRUE(xmllint_ok(*second, tmp));
        // A second merge may still change the text; that is counted and does not fail the test.
        changed_twice += *second != *merged;
        // From here on the result must be stable: a third merge has to give exactly what the
        // second gave.
        EXPECT_EQ(merge_settings(*second, kGenerated), second);
    }
    std::filesystem::remove(tmp);
    std::printf("settings corpus: %zu parts, %zu kept, %zu changed on the second merge\n", parts, kept, changed_twice);
    // Counts settings parts, not files, so it also fails when a document is there but its part is
    // not found.
    EXPECT_EQ(parts, 35u);
}

// A result that tests true would mean a patched table. Each font table of the corpus is expected
// to give none.
TEST(FontTableCorpus, NoCorpusFontTableNeedsAPatch) {
    if (!fs::is_directory(docx_dir())) GTEST_SKIP() << "no DOCX corpus at " << docx_dir();
    size_t tables = 0;
    for (const auto& e : fs::directory_iterator(docx_dir())) {
        if (e.path().extension() != ".docx") continue;
        std::ifstream in(e.path(), std::ios::binary);
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        auto map = open_package(bytes);
        ASSERT_TRUE(map);
        PartBytes fonts = find_part(*map, "word/fontTable.xml");
        if (!fonts) continue;
        ++tables;
        EXPECT_FALSE(add_font_alt_names(std::string(fonts->begin(), fonts->end()))) << e.path().filename();
    }
    std::printf("font table corpus: %zu tables, none patched\n", tables);
    // Without this count the test would pass on a directory that has no font tables at all.
    EXPECT_EQ(tables, 35u);
}

}  // namespace
}  // namespace tressel::docx

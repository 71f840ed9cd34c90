// The PDF font configuration: generic families, folder order, the
// document's own fonts and their private folder.
#include <sys/stat.h>

#include <algorithm>
#include <gtest/gtest.h>

#include "renderer/embedded_font.h"
#include "renderer/pdf/pdf_fonts.h"
#include "renderer/pdf/pdf_test_support.h"

namespace drel::render {
namespace {

namespace fs = std::filesystem;
using testing::ScopedEnv;

bool has_family(const PdfFontDatabase& db, std::string_view name) {
    const auto names = db.family_names();
    return std::find(names.begin(), names.end(), name) != names.end();
}

// The order of the candidate list decides, not the order of the installed families: Batang wins
// although NanumMyeongjo comes first in its row. Families outside the list, such as DejaVu Serif,
// are passed over. When nothing matches, the expected result is a name that is not installed, so
// callers still get a non-empty family.
TEST(PdfFonts, FirstAvailableFamily) {
    struct Case {
        std::vector<std::string> families;
        const FamilyCandidates* candidates;
        std::string expected;
    };
    const Case cases[] = {
        {{"DejaVu Serif", "NanumMyeongjo"}, &kSerifCandidates, "NanumMyeongjo"},
        {{"nanummyeongjo"}, &kSerifCandidates, "NanumMyeongjo"},  // spelled as in the list
        {{"NanumMyeongjo", "Batang"}, &kSerifCandidates, "Batang"},
        {{"DejaVu Serif"}, &kSerifCandidates, "바탕"},
        {{}, &kSansSerifCandidates, "맑은 고딕"},
        {{"NanumGothic", "Noto Sans CJK KR"}, &kSansSerifCandidates, "Noto Sans CJK KR"},
        {{"DejaVu Sans Mono"}, &kMonospaceCandidates, "D2Coding"},
        {{"굴림체"}, &kMonospaceCandidates, "굴림체"},
        {{"굴림 체"}, &kMonospaceCandidates, "D2Coding"},  // other characters match exactly
    };
    for (const Case& c : cases) {
        EXPECT_EQ(first_available_family(c.families, *c.candidates), c.expected) << c.expected;
    }
}

// Empty pieces are dropped wherever they stand: ":/a::b:" splits into five pieces, of which only
// "/a" and "b" remain. A relative entry stays relative.
TEST(PdfFonts, FontDirListSplitsAtColons) {
    EXPECT_EQ(split_font_dir_list("/a:/b"), (std::vector<fs::path>{"/a", "/b"}));
    EXPECT_EQ(split_font_dir_list(":/a::b:"), (std::vector<fs::path>{"/a", "b"}));
    EXPECT_TRUE(split_font_dir_list("").empty());
}

// Each test points FONTCONFIG_FILE at the empty configuration made here, so the results depend on
// the folders and fonts it passes in and not on what the machine has installed.
class PdfFontsWithoutSystemFonts : public ::testing::Test {
protected:
    void SetUp() override {
        nanum_ = testing::nanum_folder();
        // GTEST_SKIP returns from SetUp, so config_ is still empty when the fonts are missing.
        if (nanum_.empty()) GTEST_SKIP() << "fonts-nanum is not installed";
        config_ = testing::empty_fontconfig_file();
    }
    // GoogleTest runs TearDown even after a skip in SetUp, hence the check before removing the
    // file.
    void TearDown() override {
        if (!config_.empty()) fs::remove(config_);
    }
    fs::path nanum_, config_;
};

TEST_F(PdfFontsWithoutSystemFonts, NothingGivesTheFirstCandidates) {
    ScopedEnv no_system("FONTCONFIG_FILE", config_.string());
    // An empty value overrides one set in the developer's shell, which could otherwise add folders
    // and change the chosen families.
    ScopedEnv no_dirs("DREL_FONT_DIR", "");
    const PdfFontDatabase db = build_pdf_font_database({}, {});
    EXPECT_TRUE(db.family_names().empty());
    EXPECT_EQ(db.serif(), "바탕");
    EXPECT_EQ(db.sans_serif(), "맑은 고딕");
    EXPECT_EQ(db.monospace(), "D2Coding");
}

TEST_F(PdfFontsWithoutSystemFonts, FontDirFoldersAreLoadedAndMissingOnesSkipped) {
    ScopedEnv no_system("FONTCONFIG_FILE", config_.string());
    // The missing folder comes first, so the test fails if it stops the folders after it from
    // loading.
    ScopedEnv dirs("DREL_FONT_DIR", "/nonexistent-drel-fonts:" + nanum_.string());
    const PdfFontDatabase db = build_pdf_font_database({}, {});
    EXPECT_TRUE(has_family(db, "NanumGothic"));
    EXPECT_EQ(db.serif(), "NanumMyeongjo");
    EXPECT_EQ(db.sans_serif(), "NanumGothic");
}

TEST_F(PdfFontsWithoutSystemFonts, GivenFoldersAreLoaded) {
    ScopedEnv no_system("FONTCONFIG_FILE", config_.string());
    ScopedEnv no_dirs("DREL_FONT_DIR", "");
    // The same folder pair goes in as an argument here, with the environment list empty, so only
    // this route can supply the fonts.
    const std::vector<fs::path> folders{"/nonexistent-drel-fonts", nanum_};
    const PdfFontDatabase db = build_pdf_font_database(folders, {});
    EXPECT_TRUE(has_family(db, "NanumMyeongjo"));
    EXPECT_EQ(db.serif(), "NanumMyeongjo");
}

TEST_F(PdfFontsWithoutSystemFonts, EmbeddedFontsAreNamedByTheirKeyInAPrivateFolder) {
    ScopedEnv no_system("FONTCONFIG_FILE", config_.string());
    ScopedEnv no_dirs("DREL_FONT_DIR", "");
    const std::vector<std::vector<uint8_t>> fonts{testing::read_bytes(nanum_ / "NanumGothic.ttf"),
                                                  std::vector<uint8_t>{'n', 'o', 't', ' ', 'a', ' ', 'f', 'o', 'n', 't'}};
    const std::string key = text::embedded_font_key(fonts[0]);
    // Declared outside the block so the path outlives the database and can be checked after its
    // destruction.
    fs::path folder;
    {
        const PdfFontDatabase db = build_pdf_font_database({}, fonts);
        folder = db.embedded_folder();
        ASSERT_FALSE(folder.empty());
        struct stat st {};
        ASSERT_EQ(::stat(folder.c_str(), &st), 0);
        // The mask drops the file type bits from st_mode, leaving the permissions: full access for
        // the owner, none for others.
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        const auto names = db.family_names();
        // The key and the face's own names; the bytes that are no font add nothing.
        EXPECT_EQ(names, (std::vector<std::string>{key, "NanumGothic", "나눔고딕"}));
    }
    // The database was destroyed at the end of the block, and its folder must be gone with it.
    EXPECT_FALSE(fs::exists(folder));
}

}  // namespace
}  // namespace drel::render

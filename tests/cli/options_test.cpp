// Argument helpers: number values, file stems and safe output names.
#include <gtest/gtest.h>

#include "cli/options.h"

namespace drel::cli {
namespace {

// Checks the text helpers for arguments: parsing numbers, taking the name or stem from a path, and
// turning any label into a file name that stays in its folder.
TEST(Options, ParseUnsigned) {
    struct Case {
        const char* text;
        std::optional<uint64_t> value;
    };
    // One leading plus is accepted, but spaces, a minus or a plus without digits give no value.
    // The largest 64-bit number parses, and one more is refused instead of wrapping to 0.
    const Case cases[] = {{"0", 0},       {"+12", 12},     {"", std::nullopt},   {"+", std::nullopt},
                          {"-1", std::nullopt}, {"x", std::nullopt}, {" 1", std::nullopt}, {"1 ", std::nullopt},
                          {"++1", std::nullopt}, {"18446744073709551615", UINT64_MAX},
                          {"18446744073709551616", std::nullopt}};
    for (const auto& c : cases) EXPECT_EQ(parse_unsigned(c.text), c.value) << c.text;
    EXPECT_EQ(parse_u32("4294967295"), UINT32_MAX);
    EXPECT_EQ(parse_u32("4294967296"), std::nullopt);
}

TEST(Options, FileStems) {
    EXPECT_EQ(file_stem_text("docs/report.hwp"), "report");
    EXPECT_EQ(file_stem_text("보고서.hwpx"), "보고서");
    // Only the last extension is cut off.
    EXPECT_EQ(file_stem_text("a/b.tar.gz"), "b.tar");
    EXPECT_EQ(file_stem_text("dir/"), "");
    EXPECT_EQ(file_name_text("x/y/문서.hwp"), "문서.hwp");
}

TEST(Options, SafeFileNamesStayInsideTheFolder) {
    const std::filesystem::path folder = "out";
    for (const char* label : {"..", ".", "", "../../etc/passwd", "/abs/name", "a\\..\\b", "c:evil", "ok 이름"}) {
        std::string name = safe_file_name(label);
        // Normalising resolves a name such as "..", so the parent equals the folder only if the
        // name is one plain component.
        auto joined = (folder / name).lexically_normal();
        EXPECT_EQ(joined.parent_path(), folder) << label;
        EXPECT_NE(name, "..");
        EXPECT_EQ(name.find('/'), std::string::npos);
    }
    EXPECT_EQ(safe_file_name("ok 이름"), "ok 이름");
    EXPECT_EQ(safe_file_name("../x"), ".._x");
}

}  // namespace
}  // namespace drel::cli

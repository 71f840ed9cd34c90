// @font-face rules: local references, embedded files, subsets, limits and
// the safety of font-file lookups.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "base/base64.h"
#include "cli/run_drel.h"
#include "renderer/font_fixture.h"
#include "renderer/sfnt.h"
#include "renderer/svg/font_faces.h"

namespace drel::render {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// The stream closes when the function returns, so the whole file is on disk before a lookup reads
// it. Binary mode keeps the bytes exact for the comparisons with embedded data.
void write_file(const fs::path& p, const Bytes& b) {
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// Weight and selection end up in the font's OS/2 table, from which the font-weight and font-style
// of a rule are taken. A different weight also makes different file bytes, which lets tests see
// which file was embedded.
Bytes fixture_font(uint16_t weight = 400, uint16_t selection = 0) {
    testing::FontSpec spec;
    spec.advances = {{U'a', 1000}, {U'b', 1100}};
    spec.weight = weight;
    spec.fs_selection = selection;
    return testing::build_font(spec);
}

// The base64 payload of the n-th data URI of a text.
std::optional<Bytes> data_uri_bytes(const std::string& css, size_t n = 0) {
    size_t pos = 0;
    for (size_t i = 0;; ++i) {
        // Each pass moves just behind the next marker, 8 characters long, and stops at the n-th
        // one counted from zero. Too few markers give nullopt, which never equals an expected byte
        // vector.
        pos = css.find(";base64,", pos);
        if (pos == std::string::npos) return std::nullopt;
        pos += 8;
        if (i == n) break;
    }
    const size_t end = css.find('"', pos);
    auto decoded = base::base64_decode(std::string_view(css).substr(pos, end - pos));
    if (!decoded) return std::nullopt;
    return *decoded;
}

// An empty character set stands for a family that was registered but has no text on the page.
SvgRenderer used(SvgFontMode mode, std::initializer_list<std::pair<std::string, std::set<char32_t>>> fonts) {
    SvgRenderer r;
    r.font_mode = mode;
    for (const auto& [family, chars] : fonts) r.used_fonts[family] = chars;
    return r;
}

TEST(FontFaces, LocalModeWritesOneRulePerUsedFamily) {
    const SvgRenderer r = used(SvgFontMode::Local, {{"바탕", {U'a'}}, {"My<Font>", {U'b'}}, {"Unused", {}}});
    const std::string css = build_font_face_css(r, {}, {});
    // The space after an escape such as \3c ends the hex digits. Without it the F of Font would be
    // read as part of the code. The family with an empty character set gets no rule, and known
    // names list their aliases as further local() sources.
    EXPECT_EQ(css, "@font-face { font-family: \"My\\3c Font\\3e \"; src: local(\"My\\3c Font\\3e \"); }\n"
                   "@font-face { font-family: \"바탕\"; src: local(\"바탕\"), local(\"Batang\"), "
                   "local(\"AppleMyungjo\"); }\n");
    EXPECT_EQ(build_font_face_css(used(SvgFontMode::Off, {{"바탕", {U'a'}}}), {}, {}), "");
}

TEST(FontFaces, FullModeEmbedsTheExactFileBytes) {
    const fs::path dir = testing::make_temp_dir("font_full");
    const Bytes font = fixture_font(700, 1);
    write_file(dir / "Fixture Face.ttf", font);
    const fs::path paths[] = {dir};
    const std::string css =
        build_font_face_css(used(SvgFontMode::EmbedFull, {{"Fixture Face", {U'a'}}}), paths, {});
    // rfind with position 0 can only match at the very start, so a result of 0 means that the rule
    // begins with this text. Selection bit 0 marks the font as italic.
    EXPECT_EQ(css.rfind("@font-face { font-family: \"Fixture Face\"; font-weight: 700; font-style: italic; "
                        "src: url(\"data:font/opentype;base64,",
                        0),
              0u);
    EXPECT_TRUE(css.ends_with("\") format(\"opentype\"); }\n"));
    EXPECT_EQ(data_uri_bytes(css), font);
    // The generated name without spaces is found as well.
    fs::rename(dir / "Fixture Face.ttf", dir / "FixtureFace.ttf");
    EXPECT_EQ(data_uri_bytes(build_font_face_css(used(SvgFontMode::EmbedFull, {{"Fixture Face", {U'a'}}}), paths, {})),
              font);
    fs::remove_all(dir);
}

TEST(FontFaces, FileOverTheLimitIsNotEmbedded) {
    const fs::path dir = testing::make_temp_dir("font_big");
    write_file(dir / "Big.ttf", fixture_font());
    // Growing the file only appends zeros and leaves the valid font at the front, so size is what
    // gets it refused. The rule then falls back to local().
    fs::resize_file(dir / "Big.ttf", 33554433);  // sparse: one byte over 32 MiB
    const fs::path paths[] = {dir};
    const std::string css = build_font_face_css(used(SvgFontMode::EmbedFull, {{"Big", {U'a'}}}), paths, {});
    EXPECT_EQ(css, "@font-face { font-family: \"Big\"; src: local(\"Big\"); }\n");
    fs::remove_all(dir);
}

TEST(FontFaces, FifoFolderAndBrokenFilesFallBackToLocal) {
    const fs::path dir = testing::make_temp_dir("font_special");
    // A plain blocking open of a FIFO without a writer never returns, so a lookup that opened it
    // that way would hang this test instead of failing it.
    ASSERT_EQ(::mkfifo((dir / "Pipe.ttf").c_str(), 0600), 0);
    fs::create_directory(dir / "Folder.ttf");
    write_file(dir / "Junk.ttf", Bytes(100, 7));
    testing::FontSpec no_os2;
    no_os2.advances = {{U'a', 1000}};
    // This font is well built except for the missing OS/2 table, and that alone must keep it from
    // being embedded.
    no_os2.os2_length.reset();
    write_file(dir / "NoOs2.ttf", testing::build_font(no_os2));
    const fs::path paths[] = {dir};
    const std::string css = build_font_face_css(
        used(SvgFontMode::EmbedFull, {{"Pipe", {U'a'}}, {"Folder", {U'a'}}, {"Junk", {U'a'}}, {"NoOs2", {U'a'}}}),
        paths, {});
    EXPECT_EQ(css.find("base64"), std::string::npos);
    EXPECT_EQ(css.find("local(\"Pipe\")") != std::string::npos, true);
    EXPECT_NE(css.find("local(\"Folder\")"), std::string::npos);
    fs::remove_all(dir);
}

TEST(FontFaces, DocumentNamesNeverLeaveTheFolder) {
    // Path separators, a colon, a parent reference, a control character and an empty name must
    // each give no candidates at all, so that no path is ever formed from them.
    for (std::string_view bad : {"../fonts/x", "a/b", "a\\b", "c:x", "..", "x\x01y", ""}) {
        EXPECT_TRUE(font_file_candidates(bad).empty()) << bad;
    }
    const auto ok = font_file_candidates("Noto Sans KR");
    EXPECT_NE(std::find(ok.begin(), ok.end(), "Noto Sans KR.ttf"), ok.end());
    EXPECT_NE(std::find(ok.begin(), ok.end(), "NotoSansKR.ttf"), ok.end());
    EXPECT_NE(std::find(ok.begin(), ok.end(), "Noto Sans KR.TTF"), ok.end());
    // The upper-case extension is tried only with the name as written, not with the spaceless
    // form.
    EXPECT_EQ(std::find(ok.begin(), ok.end(), "NotoSansKR.TTF"), ok.end());
    const auto dotum = font_file_candidates("돋움");
    ASSERT_GE(dotum.size(), 5u);
    // A known Korean name maps to the usual file names of that font, and their order is the order
    // of the search.
    EXPECT_EQ(dotum[0], "dotum.ttc");
}

TEST(FontFaces, FoldersAreTheOuterLoop) {
    const fs::path first = testing::make_temp_dir("font_first");
    const fs::path second = testing::make_temp_dir("font_second");
    const Bytes a = fixture_font(300);
    const Bytes b = fixture_font(500);
    write_file(first / "AppleGothic.ttf", a);  // a late candidate in the first folder
    write_file(second / "dotum.ttc", b);       // the first candidate in a later folder
    const fs::path paths[] = {first, second};
    const std::string css = build_font_face_css(used(SvgFontMode::EmbedFull, {{"돋움", {U'a'}}}), paths, {});
    // All candidates are tried in the first folder before the second is looked at, so a late
    // candidate there beats the best one in a later folder. The weights 300 and 500 make the two
    // files differ.
    EXPECT_EQ(data_uri_bytes(css), a);
    fs::remove_all(first);
    fs::remove_all(second);
}

TEST(FontFaces, DocumentFontsComeLastAndAreNotSearchedAgain) {
    const fs::path dir = testing::make_temp_dir("font_doc");
    write_file(dir / "Doc.ttf", fixture_font(100));
    const Bytes doc_font = fixture_font(900);
    // The folder holds a Doc font of weight 100 and the document one of weight 900, so the weight
    // in the CSS shows which was used. NotOnPage is a valid font but not among the used families,
    // so it must not be written.
    const std::vector<EmbeddedFontFile> embedded = {
        {"Doc", std::make_shared<const Bytes>(doc_font)},
        {"NotOnPage", std::make_shared<const Bytes>(doc_font)},
        {"Other", std::make_shared<const Bytes>(Bytes(10, 1))},  // no font: dropped, searched normally
    };
    const fs::path paths[] = {dir};
    const std::string css = build_font_face_css(
        used(SvgFontMode::EmbedFull, {{"Doc", {U'a'}}, {"Other", {U'b'}}, {"Empty", {}}}), paths, embedded);
    EXPECT_EQ(css.find("NotOnPage"), std::string::npos);
    EXPECT_EQ(css.find("Empty"), std::string::npos);
    const size_t other = css.find("local(\"Other\")");
    const size_t doc = css.find("font-family: \"Doc\"");
    ASSERT_NE(other, std::string::npos);
    ASSERT_NE(doc, std::string::npos);
    // Rules from the normal search are written first and the document's own fonts after them.
    // Other appears among the first because its data is not a font and no file in the folder
    // matches.
    EXPECT_LT(other, doc);
    EXPECT_NE(css.find("font-weight: 900"), std::string::npos);
    EXPECT_EQ(css.find("font-weight: 100"), std::string::npos);
    EXPECT_EQ(data_uri_bytes(css), doc_font);
    // The style mode embeds nothing, not even the document's own fonts.
    EXPECT_EQ(build_font_face_css(used(SvgFontMode::Local, {{"Doc", {U'a'}}}), paths, embedded).find("base64"),
              std::string::npos);
    fs::remove_all(dir);
}

TEST(FontFaces, ShortOs2TableIsRefused) {
    testing::FontSpec spec;
    spec.advances = {{U'a', 1000}};
    spec.os2_length = 95;
    Bytes font = testing::build_font(spec);
    auto face = text::sfnt::parse(font);
    ASSERT_TRUE(face);
    // The parsed table is a view into the font buffer, so the pointer difference is its offset
    // there. The version is a big-endian 16-bit number at the table start, which makes at + 1 its
    // low byte.
    const size_t at = static_cast<size_t>(face->os2.data() - font.data());
    font[at + 1] = 4;  // version 4 needs 96 bytes
    std::string out;
    EXPECT_FALSE(append_font_data_face(out, "X", font));
    // A refused font must leave the output untouched, since the caller may already have written
    // other rules to it.
    EXPECT_EQ(out, "");
    font[at + 1] = 1;  // version 1 needs 86
    EXPECT_TRUE(append_font_data_face(out, "X", font));
}

TEST(FontFaces, SubsetModeCutsARealFontDown) {
    const fs::path real = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    if (!fs::exists(real)) GTEST_SKIP() << "DejaVuSans.ttf not installed";
    const fs::path dir = testing::make_temp_dir("font_subset");
    // The copy is named after the family because the lookup goes by file name.
    fs::copy_file(real, dir / "DejaVu Sans.ttf");
    const fs::path paths[] = {dir};
    const std::string css =
        build_font_face_css(used(SvgFontMode::Embed, {{"DejaVu Sans", {U'a', U'Z'}}}), paths, {});
    const auto bytes = data_uri_bytes(css);
    ASSERT_TRUE(bytes);
    EXPECT_LT(bytes->size(), fs::file_size(real) / 10);
    auto face = text::sfnt::parse(*bytes);
    ASSERT_TRUE(face);
    EXPECT_TRUE(text::sfnt::glyph_index(*face, U'a'));
    EXPECT_TRUE(text::sfnt::glyph_index(*face, U'Z'));
    // The full font has a glyph for q, but q is not among the used characters. Its absence shows
    // that the character map was cut down along with the file size.
    EXPECT_FALSE(text::sfnt::glyph_index(*face, U'q'));
    fs::remove_all(dir);
}

}  // namespace
}  // namespace drel::render

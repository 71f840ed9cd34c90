// The system-fonts catalogue: entry rules, JSON form and the real command.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "cli/run_drel.h"
#include "tools/system_fonts.h"

namespace drel::cli {
namespace {

TEST(SystemFonts, EntryNeedsPathAndFamily) {
    // Each of the three faces breaks one condition: no path, no family name, and a path with the
    // byte 0xFF, which can never occur in UTF-8.
    SystemFontFace in_memory{std::nullopt, {"A"}, "A-Regular", FontStyle::Normal};
    SystemFontFace no_family{"/f/a.ttf", {}, "A", FontStyle::Normal};
    SystemFontFace bad_path{std::string("/f/\xff.ttf"), {"A"}, "A", FontStyle::Normal};
    EXPECT_FALSE(font_catalog_entry(in_memory));
    EXPECT_FALSE(font_catalog_entry(no_family));
    EXPECT_FALSE(font_catalog_entry(bad_path));
    // An empty PostScript name does not reject a face; it is written out as an empty string.
    auto e = font_catalog_entry({"/f/a.ttf", {"A", "에이"}, "", FontStyle::Oblique});
    ASSERT_TRUE(e);
    // The comparison is on exact text, so key order and the absence of spaces count as well as the
    // values.
    EXPECT_EQ(font_catalog_json({*e}),
              R"([{"families":["A","에이"],"path":"/f/a.ttf","postscriptName":"","style":"oblique"}])");
}

TEST(SystemFonts, JsonEscapesBackslashes) {
    // In this literal each pair of backslashes is one character; in the raw string below both are
    // real, as JSON requires.
    FontCatalogEntry e{{"Gulim"}, "C:\\Windows\\Fonts\\gulim.ttc", "Gulim", FontStyle::Italic};
    EXPECT_EQ(font_catalog_json({e}),
              R"([{"families":["Gulim"],"path":"C:\\Windows\\Fonts\\gulim.ttc","postscriptName":"Gulim","style":"italic"}])");
    EXPECT_EQ(font_catalog_json({}), "[]");
}

TEST(SystemFonts, CommandListsInstalledFaces) {
    // The extra argument must not make the command fail.
    auto r = testing::run_drel({"system-fonts", "ignored"});
    ASSERT_EQ(r.status, 0);
    ASSERT_TRUE(r.out.ends_with("]\n"));
    auto j = nlohmann::json::parse(r.out);
    ASSERT_TRUE(j.is_array());
    std::map<std::string, int> faces_per_path;
    for (const auto& e : j) {
        // Exactly four keys, so a new field in the JSON has to be added here too.
        ASSERT_EQ(e.size(), 4u);
        EXPECT_FALSE(e.at("families").empty());
        std::string style = e.at("style");
        EXPECT_TRUE(style == "normal" || style == "italic" || style == "oblique");
        faces_per_path[e.at("path")]++;
    }
    // Without fonts the empty array has already passed the checks above, and there is nothing left
    // to look at.
    if (j.empty()) GTEST_SKIP() << "no fonts installed";
    // A collection file lists one entry per face.
    bool collection_seen = false;
    // Two entries with the same .ttc path are enough to show that the faces are listed separately.
    for (const auto& [path, n] : faces_per_path)
        if (path.ends_with(".ttc") && n > 1) collection_seen = true;
    if (!collection_seen) GTEST_SKIP() << "no font collection installed";
}

TEST(SystemFonts, MachineWithoutFontsPrintsEmptyArray) {
    auto dir = testing::make_temp_dir("fonts");
    {
        // The scope closes the configuration before the program starts. It names a font folder
        // that is never created, so no face can be found there.
        std::ofstream f(dir / "fonts.conf");
        f << "<?xml version=\"1.0\"?>\n<fontconfig><dir>" << (dir / "none").string()
          << "</dir><cachedir>" << (dir / "cache").string() << "</cachedir></fontconfig>\n";
    }
    // The variable goes to the child's environment alone; the test process keeps its own font
    // setup.
    auto r = testing::run_drel({"system-fonts"}, {}, {"FONTCONFIG_FILE=" + (dir / "fonts.conf").string()});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "[]\n");
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace drel::cli

// Metafiles of real documents played into SVG: the presentation metafiles
// of three embedded OLE objects. Each SVG must be well-formed for xmllint
// and render with rsvg-convert; the two bitmap previews must come out
// upright at their bitmap's size and match the DIB as PIL decodes it.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include <fmt/format.h>

#include "corpus/corpus.h"
#include "corpus/ole_presentation.h"
#include "wmf/converter/player.h"

namespace drel::testing {
namespace {

std::string run(const std::string& command) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    char buf[512];
    while (fgets(buf, sizeof buf, p)) out += buf;
    const int rc = pclose(p);
    if (rc != 0) out += fmt::format("[exit {}]", rc);
    return out;
}

void write(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

TEST(WmfPlayCorpus, PresentationMetafilesPlayIntoWellFormedSvg) {
    DREL_REQUIRE_CORPUS();
    const auto dir = std::filesystem::temp_directory_path() / fmt::format("drel-wmf-play-{}", ::getpid());
    std::filesystem::create_directories(dir);
    // The bitmap previews' sizes, in source order; the chart has no bitmap.
    const char* sizes[] = {"189x189", "378x378", nullptr};
    for (size_t i = 0; i < std::size(kOleSources); ++i) {
        const auto& s = kOleSources[i];
        SCOPED_TRACE(s.file);
        auto wmf = presentation_metafile(s);
        ASSERT_TRUE(wmf);
        auto svg = wmf::play_wmf_to_svg(wmf::new_wmf_player_state(), *wmf);
        ASSERT_TRUE(svg) << svg.error().text();
        const auto svg_path = dir / fmt::format("{}.svg", i), png_path = dir / fmt::format("{}.png", i);
        const auto wmf_path = dir / fmt::format("{}.wmf", i);
        write(svg_path, *svg);
        write(wmf_path, std::string_view(reinterpret_cast<const char*>(wmf->data()), wmf->size()));
        EXPECT_EQ(run(fmt::format("xmllint --noout '{}' 2>&1", svg_path.string())), "");
        EXPECT_EQ(run(fmt::format("rsvg-convert -o '{}' '{}' 2>&1", png_path.string(), svg_path.string())), "");
        if (!sizes[i]) continue;
        EXPECT_NE(svg->find(fmt::format("viewBox=\"0 0 {} {}\"", 189 * (i + 1), 189 * (i + 1))), std::string::npos)
            << svg->substr(0, 200);
        const std::string probe = run(fmt::format("/usr/bin/python3 '" DREL_SOURCE_DIR
                                                  "/tests/corpus/wmf_dib_probe.py' '{}' '{}' 2>&1",
                                                  wmf_path.string(), png_path.string()));
        unsigned w = 0, h = 0;
        double mean = 1e9;
        ASSERT_EQ(std::sscanf(probe.c_str(), "%ux%u %lf", &w, &h, &mean), 3) << probe;
        EXPECT_EQ(fmt::format("{}x{}", w, h), sizes[i]);
        EXPECT_LE(mean, 2.0) << "rendered picture differs from the DIB (upside down?)";
    }
    if (!getenv("DREL_KEEP")) std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace drel::testing

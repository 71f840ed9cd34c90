// Metafiles of real documents played into SVG: the presentation metafiles
// of three embedded OLE objects. Each SVG must be well-formed for xmllint
// and render with rsvg-convert; the two bitmap previews must come out
// upright at their bitmap's size and match the DIB as PIL decodes it.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include <fmt/format.h>

#include "cli/run_drel.h"
#include "corpus/corpus.h"
#include "corpus/ole_presentation.h"
#include "document_core/document_loading.h"
#include "document_core/page_rendering.h"
#include "platform/zip_reader.h"
#include "platform/zip_writer.h"
#include "wmf/converter/player.h"

namespace drel::testing {
namespace {

// Runs a shell command and returns what it printed on standard output; the callers add 2>&1 so
// that error messages land in the same string. A nonzero status is appended as text, so comparing
// the result with "" demands both silence and exit code 0. The number is the raw value from
// pclose: on Linux an exit code of 1 reads as "[exit 256]".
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
    // The process id in the name keeps test processes that run at the same time out of each
    // other's files.
    const auto dir = ::drel::testing::temp_root() / fmt::format("drel-wmf-play-{}", ::getpid());
    std::filesystem::create_directories(dir);
    // The bitmap previews' sizes, in source order; the chart has no bitmap.
    const char* sizes[] = {"189x189", "378x378", nullptr};
    // The index ties everything together: it picks the source, its expected size, the names of its
    // output files and the view box below, so kOleSources and sizes must keep the same order.
    for (size_t i = 0; i < std::size(kOleSources); ++i) {
        const auto& s = kOleSources[i];
        SCOPED_TRACE(s.file);
        auto wmf = presentation_metafile(s);
        ASSERT_TRUE(wmf);
        wmf::WmfPlayerState state = wmf::new_wmf_player_state();
        auto played = wmf::play_wmf(state, *wmf);
        ASSERT_TRUE(played) << played.error().text();
        // Saves and restores pair up (the chart restores with RESTOREDC -1).
        EXPECT_TRUE(state.saved_contexts.empty());
        // The state is moved away here, so the check of saved_contexts has to stand before this
        // line.
        auto svg = std::optional<std::string>(wmf::build_wmf_svg(std::move(state)));
        const auto svg_path = dir / fmt::format("{}.svg", i), png_path = dir / fmt::format("{}.png", i);
        const auto wmf_path = dir / fmt::format("{}.wmf", i);
        write(svg_path, *svg);
        // The metafile goes to disk as well because the Python probe reads the DIB from it and
        // compares that with the rendered PNG.
        write(wmf_path, std::string_view(reinterpret_cast<const char*>(wmf->data()), wmf->size()));
        EXPECT_EQ(run(fmt::format("xmllint --noout '{}' 2>&1", svg_path.string())), "");
        EXPECT_EQ(run(fmt::format("rsvg-convert -o '{}' '{}' 2>&1", png_path.string(), svg_path.string())), "");
        // Without a bitmap there is nothing to compare, so the chart ends after the xmllint and
        // rsvg-convert checks.
        if (!sizes[i]) continue;
        // 189 * (i + 1) gives 189 for the first source and 378 for the second, which holds only
        // while the two bitmap previews come first.
        EXPECT_NE(svg->find(fmt::format("viewBox=\"0 0 {} {}\"", 189 * (i + 1), 189 * (i + 1))), std::string::npos)
            << svg->substr(0, 200);
        // With 2>&1 a Python traceback ends up in probe, where the failing sscanf assertion below
        // prints it.
        const std::string probe = run(fmt::format("/usr/bin/python3 '" DREL_SOURCE_DIR
                                                  "/tests/corpus/wmf_dib_probe.py' '{}' '{}' 2>&1",
                                                  wmf_path.string(), png_path.string()));
        unsigned w = 0, h = 0;
        double mean = 1e9;
        // The probe has to answer in the form "189x189 0.5": width, height and mean difference,
        // three values in all.
        ASSERT_EQ(std::sscanf(probe.c_str(), "%ux%u %lf", &w, &h, &mean), 3) << probe;
        EXPECT_EQ(fmt::format("{}x{}", w, h), sizes[i]);
        EXPECT_LE(mean, 2.0) << "rendered picture differs from the DIB (upside down?)";
    }
    // Setting DREL_KEEP to any value leaves the files for inspection. A failed ASSERT returns
    // before this line and so leaves them too.
    if (!getenv("DREL_KEEP")) std::filesystem::remove_all(dir);
}

// The number in an attribute of the first tag that holds `anchor`.
double attribute_near(const std::string& svg, size_t anchor, std::string_view name) {
    // Searches back from the anchor to the '<' that opens its tag. Only attributes written between
    // that '<' and the anchor are found; one that comes later gives -1, as does a missing one.
    const size_t tag = svg.rfind('<', anchor);
    // The leading space keeps a short name from matching the end of a longer one: " x=\"" does not
    // match inside " rx=\"".
    const size_t at = svg.find(fmt::format(" {}=\"", name), tag);
    if (tag == std::string::npos || at == std::string::npos || at > anchor) return -1;
    // The 3 covers the space, the equals sign and the opening quote; for width that skips 8
    // characters. atof then stops at the closing quote.
    return std::atof(svg.c_str() + at + name.size() + 3);
}

// A picture document whose picture is a metafile: the pages embed the played
// SVG, and the PDF export draws it.
TEST(WmfPlayCorpus, MetafilePictureInPages) {
    DREL_REQUIRE_CORPUS();
    auto wmf = presentation_metafile(kOleSources[0]);
    ASSERT_TRUE(wmf);
    const auto original = read_file(corpus_dir() / "hwpx" / "hwpxlib__SimplePicture.hwpx");
    auto zip = platform::ZipArchive::open_borrowed(original);
    ASSERT_TRUE(zip);
    platform::ZipWriter out;
    bool replaced = false;
    for (const auto& name : zip->entry_names()) {
        // Only the bytes change and the entry keeps its .jpg name, so whatever refers to it in the
        // package still finds it, and the metafile has to be recognised despite the extension.
        if (name == "BinData/image1.jpg") {
            out.add(name, *wmf);
            replaced = true;
            continue;
        }
        auto data = zip->read(name);
        ASSERT_TRUE(data) << name;
        out.add(name, *data, name == "mimetype" ? platform::ZipMethod::Stored : platform::ZipMethod::Deflated);
    }
    // Had the entry not been there, everything below would examine the original picture.
    ASSERT_TRUE(replaced);
    auto bytes = out.finish();
    ASSERT_TRUE(bytes) << bytes.error();

    auto core = core::document_from_bytes(*bytes);
    ASSERT_TRUE(core);
    auto svg = core::render_page_svg(*core, 0);
    ASSERT_TRUE(svg);
    const size_t at = svg->find("href=\"data:image/svg+xml;base64,");
    ASSERT_NE(at, std::string::npos) << "the picture is not an SVG image";
    const double x = attribute_near(*svg, at, "x"), y = attribute_near(*svg, at, "y");
    const double w = attribute_near(*svg, at, "width"), h = attribute_near(*svg, at, "height");
    // Also catches the -1 that attribute_near returns for a missing width or height.
    ASSERT_GT(w, 10);
    ASSERT_GT(h, 10);
    const double page_w = attribute_near(*svg, svg->find("<svg"), "width");

    const auto dir = make_temp_dir("wmf_page");
    const auto doc = dir / "picture.hwpx", pdf = dir / "picture.pdf";
    std::ofstream(doc, std::ios::binary).write(reinterpret_cast<const char*>(bytes->data()),
                                               static_cast<std::streamsize>(bytes->size()));
    auto r = run_drel({"export-pdf", doc.string(), "-o", pdf.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    // At 72 dpi one pixel is one PDF point. With -singlefile the output is named page.ppm, without
    // a page number, which is the name opened next.
    ASSERT_EQ(run(fmt::format("pdftoppm -r 72 -f 1 -l 1 -singlefile '{}' '{}' 2>&1", pdf.string(),
                              (dir / "page").string())),
              "");
    std::ifstream ppm(dir / "page.ppm", std::ios::binary);
    std::string magic;
    int pw = 0, ph = 0, maxval = 0;
    ppm >> magic >> pw >> ph >> maxval;
    // Exactly one whitespace byte separates maxval from the pixels, and >> leaves it unread;
    // without this call every colour channel would shift by one byte.
    ppm.get();
    ASSERT_EQ(magic, "P6");
    std::vector<uint8_t> pixels(size_t(pw) * ph * 3);
    ppm.read(reinterpret_cast<char*>(pixels.data()), static_cast<std::streamsize>(pixels.size()));
    // Inked pixels inside the picture's box, the drawing's yellow strokes
    // among them (the picture is line work on white).
    const double scale = page_w > 0 ? pw / page_w : 1.0;
    size_t inked = 0, total = 0, yellow = 0;
    // The box is drawn in by two pixels on each side so that its edges do not count. With y = 100,
    // h = 50 and a scale of 1, rows 102 to 147 are read.
    for (int py = int(y * scale) + 2; py < int((y + h) * scale) - 2 && py < ph; ++py)
        for (int px = int(x * scale) + 2; px < int((x + w) * scale) - 2 && px < pw; ++px) {
            const uint8_t* p = pixels.data() + (size_t(py) * pw + px) * 3;
            ++total;
            // One dark channel is enough for ink, so yellow strokes count in both sums: (230, 200,
            // 50) is inked through its blue value and also yellow.
            inked += p[0] < 200 || p[1] < 200 || p[2] < 200;
            yellow += p[0] > 200 && p[1] > 150 && p[2] < 100;
        }
    ASSERT_GT(total, 100u);
    // Of 20000 pixels, more than 200 must be inked and, in the next check, more than 100 yellow.
    EXPECT_GT(inked, total / 100) << inked << " of " << total;
    EXPECT_GT(yellow, total / 200) << yellow << " of " << total;
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace drel::testing

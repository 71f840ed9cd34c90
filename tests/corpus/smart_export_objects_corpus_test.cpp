// Real chart parts and pictures through the smart-export object builders:
// every chart part of the corpus packages is taken as "chartXml" (the
// chart-extension part is not a chart the reader knows), and every PNG of the
// DOCX media embeds with the pixel size libpng reads.
#include <png.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "base/base64.h"
#include "corpus/corpus.h"
#include "platform/zip_reader.h"
#include "smart_export/objects.h"

namespace drel::testing {
namespace {

using smart_export::Json;

// The name is the entry's full path in the package, which the predicates below test; bytes holds
// the unpacked entry, PNG data as well as XML.
struct Part {
    std::string name;
    std::string bytes;
};

// Keeps the entries whose name passes wanted, in archive order. A package that does not open gives
// an empty list and an unreadable entry is left out, both without a test failure; the minimum
// counts at the end of each test notice an empty harvest.
std::vector<Part> parts_of(const std::filesystem::path& package, bool (*wanted)(std::string_view)) {
    std::vector<Part> out;
    auto bytes = std::make_shared<const std::vector<uint8_t>>(read_file(package));
    auto zip = platform::ZipArchive::open(bytes);
    if (!zip) return out;
    for (size_t i = 0; i < zip->entry_count(); ++i) {
        std::string name = zip->entry_name(i);
        if (!wanted(name)) continue;
        auto text = zip->read_string(i, 64u << 20);
        if (text) out.push_back({std::move(name), std::move(*text)});
    }
    return out;
}

// The first prefix also lets word/charts/chartEx1.xml through; the test needs such parts for its
// refusal case and tells them apart by name.
bool chart_part(std::string_view name) {
    return (name.starts_with("word/charts/chart") || name.starts_with("Chart/chart")) && name.ends_with(".xml") &&
           name.find('/', name.rfind('/') + 1) == std::string_view::npos && name.find("rels") == std::string_view::npos;
}

bool media_png(std::string_view name) { return name.starts_with("word/media/") && name.ends_with(".png"); }

smart_export::SmartExportContext blank_context(const Json& input) {
    auto doc = smart_export::prepared_blank_document();
    EXPECT_TRUE(doc);
    return smart_export::make_context(std::move(*doc), input);
}

TEST(SmartExportObjectsCorpus, ChartPartsAsChartXml) {
    if (corpus_dir().empty()) GTEST_SKIP() << "DREL_CORPUS_DIR not set";
    const Json input = Json::object();
    size_t accepted = 0, refused = 0;
    for (const auto& kind : {"docx", "hwpx"})
        for (const auto& package : corpus_files(kind))
            for (const auto& part : parts_of(package, chart_part)) {
                // A new context for each part keeps the builds independent: the id 60001 expected
                // below is the same for every accepted chart, whatever was built before.
                auto context = blank_context(input);
                const Json entry = {{"type", "chart"}, {"width", 300}, {"height", 200}, {"chartXml", part.bytes}};
                const auto built = smart_export::build_object_block(context, entry);
                const bool extension = part.name.find("chartEx") != std::string::npos;
                if (extension) {
                    ++refused;
                    EXPECT_FALSE(built) << package << " " << part.name;
                    // EXPECT_FALSE does not end the test, so error() is read only once the build
                    // is known to have failed.
                    if (!built) {
                        EXPECT_EQ(built.error(), "Invalid chart");
                    }
                } else {
                    ++accepted;
                    EXPECT_TRUE(built) << package << " " << part.name << ": " << built.error();
                    if (built) {
                        EXPECT_EQ(built->get_if<model::OleShape>()->bin_data_id, 60001u);
                    }
                }
            }
    std::printf("chart parts accepted %zu, refused %zu\n", accepted, refused);
    // Without these floors the test would pass on a corpus where no package opened or no name
    // matched.
    EXPECT_GE(accepted, 7u);
    EXPECT_GE(refused, 1u);
}

TEST(SmartExportObjectsCorpus, MediaPngsEmbedWithTheirPixelSize) {
    if (corpus_dir().empty()) GTEST_SKIP() << "DREL_CORPUS_DIR not set";
    size_t embedded = 0;
    for (const auto& package : corpus_files("docx"))
        for (const auto& part : parts_of(package, media_png)) {
            png_image image{};
            image.version = PNG_IMAGE_VERSION;
            // Reading the header is enough for the size; a file libpng refuses is skipped and not
            // counted.
            if (!png_image_begin_read_from_memory(&image, part.bytes.data(), part.bytes.size())) continue;
            const uint32_t w = image.width, h = image.height;
            png_image_free(&image);
            Json input = Json::object();
            input["pictures"]["p"]["bytes"] = base::base64_encode(
                std::span(reinterpret_cast<const uint8_t*>(part.bytes.data()), part.bytes.size()));
            auto context = blank_context(input);
            const Json entry = {{"id", "p"}, {"x", 0}, {"y", 0}, {"width", 100}, {"height", 100}};
            // The entry asks for 100 by 100, yet the dimensions checked below must follow the
            // file's own pixels: a PNG 200 pixels wide has to give 200 * 75 = 15000.
            const auto pic = smart_export::build_positioned_picture(context, entry, false);
            // Widened before multiplying: 65536 by 65536 would wrap to 0 in 32 bits and pass for a
            // small picture.
            if (uint64_t(w) * h > smart_export::kMaxPngPixels) {
                EXPECT_FALSE(pic);
                continue;
            }
            ASSERT_TRUE(pic) << package << " " << part.name << ": " << pic.error();
            EXPECT_EQ(pic->dim_width, w * 75) << package << " " << part.name;
            EXPECT_EQ(pic->dim_height, h * 75) << package << " " << part.name;
            // The context is new for this picture, so the last item is taken as the one just
            // embedded; its size must equal the PNG's, not that of the longer base64 text.
            const auto& stored = context.document.bin_data_contents.back();
            EXPECT_EQ(stored.bin_data_size(), part.bytes.size());
            ++embedded;
        }
    std::printf("media PNGs embedded %zu\n", embedded);
    EXPECT_GT(embedded, 0u);
}

}  // namespace
}  // namespace drel::testing

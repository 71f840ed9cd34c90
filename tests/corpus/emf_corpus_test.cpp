// EMF pictures of real documents: every embedded EMF and every EMF
// presentation of an OLE object plays into well-formed SVG; the estimate
// document's page 2 shows its EMF picture as an SVG document that xmllint
// accepts and that holds the picture's text, and that picture draws ink in
// PDF; the EMF of the word packages draws with rsvg-convert.
#include <fstream>
#include <sstream>

#include <fmt/format.h>

#include "base/base64.h"
#include "cli/run_drel.h"
#include "corpus/corpus.h"
#include "document_core/document_loading.h"
#include "document_core/page_rendering.h"
#include "document_core/page_tree.h"
#include "emf/converter/player.h"
#include "emf/parser/records.h"
#include "parser/ole_container.h"
#include "platform/xml_wellformed.h"
#include "platform/zip_reader.h"
#include "renderer/pdf/pdf_export.h"
#include "renderer/pdf/pdf_test_support.h"
#include "renderer/svg/svg_renderer.h"

namespace drel::testing {
namespace {

namespace fs = std::filesystem;

// Plays EMF pictures from corpus documents into SVG and checks the result by markup, by text and
// by ink. The ink checks share one path: pdf_page_grey has pdftoppm rasterise a PDF's first page,
// read_pgm parses that output and dark_pixels counts in it. A failed step in that path gives an
// empty Grey, whose count is 0 as on a blank page, so the tests assert a width above 0 before they
// count.
const char* kEstimate = "nodehwp__naver-estimate.hwp";

// Grey pixels of a binary PGM ("P5"); empty when the text is none.
struct Grey {
    // Pixels are row-major, one byte each, width * height of them after a successful read_pgm.
    size_t width = 0, height = 0;
    std::vector<uint8_t> pixels;
};
// Reads the header as text through the stream, then copies the raster from the string at the
// stream's position. A header field that is not a number leaves max at 0 and so gives an empty
// Grey.
Grey read_pgm(const std::string& data) {
    Grey g;
    std::istringstream in(data);
    std::string magic;
    int max = 0;
    in >> magic >> g.width >> g.height >> max;
    // A maximum of 255 means one byte per pixel; larger maxima use two.
    if (magic != "P5" || max != 255) return {};
    // One whitespace byte ends the header. Skipping more could swallow first pixels whose value
    // happens to be 0x20 or 0x0A.
    in.get();
    const size_t at = static_cast<size_t>(in.tellg());
    // Refuses a truncated raster, so the copy stays in range: a 15-byte header with 595 x 842
    // needs 501005 bytes.
    if (data.size() < at + g.width * g.height) return {};
    g.pixels.assign(data.begin() + static_cast<std::ptrdiff_t>(at),
                    data.begin() + static_cast<std::ptrdiff_t>(at + g.width * g.height));
    return g;
}

// The PDF's first page at 72 dpi in grey, through pdftoppm.
Grey pdf_page_grey(const std::vector<uint8_t>& pdf, const fs::path& dir) {
    const fs::path file = dir / "page.pdf";
    // The temporary stream closes at the end of the statement, so the whole PDF is on disk before
    // pdftoppm opens it. A later call with the same dir overwrites it.
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(pdf.data()), static_cast<std::streamsize>(pdf.size()));
    // Without an output name pdftoppm writes the image to stdout, which is what read_pgm gets.
    auto run = run_tool("pdftoppm", {"-r", "72", "-gray", "-f", "1", "-l", "1", file.string()});
    return run && run->status == 0 ? read_pgm(run->out) : Grey{};
}

// The box is half-open and clipped to the picture. Below 160 counts as dark: pure red, about 76 by
// the usual luma weights, does, while white and faint edges do not.
size_t dark_pixels(const Grey& g, size_t x0, size_t y0, size_t x1, size_t y1) {
    size_t n = 0;
    for (size_t y = y0; y < std::min(y1, g.height); ++y)
        for (size_t x = x0; x < std::min(x1, g.width); ++x)
            if (g.pixels[y * g.width + x] < 160) ++n;
    return n;
}

TEST(EmfCorpus, EveryEmbeddedEmfPlays) {
    DREL_REQUIRE_CORPUS();
    size_t pictures = 0, presentations = 0;
    expect_corpus_clean({"hwp5", "hwpx"}, [&](const fs::path& file) -> std::string {
        auto core = core::document_from_bytes(read_file(file));
        if (!core) return {};
        for (const auto& item : core->document.bin_data_contents) {
            auto bytes = item.bin_data_shared_bytes_limited(model::kBinDataReadLimit);
            if (!bytes || bytes->empty()) continue;
            // An item recognised as EMF is finished here; the others are tried as OLE containers,
            // and those without an EMF preview are passed over.
            if (emf::looks_like_emf(*bytes)) {
                ++pictures;
                auto doc = emf::emf_svg_document(*bytes);
                if (!doc) return fmt::format("BinData {}: the EMF picture does not play", item.bin_data_id);
                if (!platform::xml_check_well_formed(*doc))
                    return fmt::format("BinData {}: the picture's SVG is not well-formed", item.bin_data_id);
                continue;
            }
            auto contents = parser::read_ole_chart(*bytes);
            if (!contents || !contents->preview_emf) continue;
            ++presentations;
            // The 100 x 100 target is arbitrary, since only playing and well-formedness are
            // checked.
            auto svg = emf::convert_emf_to_svg(*contents->preview_emf, emf::EmfTarget{0, 0, 100, 100});
            if (!svg) return fmt::format("BinData {}: the OLE presentation does not play (kind {})", item.bin_data_id,
                                         static_cast<int>(svg.error().kind));
            if (!platform::xml_check_well_formed(*svg))
                return fmt::format("BinData {}: the presentation's SVG is not well-formed", item.bin_data_id);
        }
        return {};
    });
    std::printf("EMF pictures: %zu, OLE presentations: %zu\n", pictures, presentations);
    // Keeps the test from passing on a corpus where no picture was found; presentations are only
    // reported.
    EXPECT_GE(pictures, 1u);
}

TEST(EmfCorpus, EstimatePageShowsThePicture) {
    DREL_REQUIRE_CORPUS();
    const fs::path file = corpus_dir() / "hwp5" / kEstimate;
    if (!fs::exists(file)) GTEST_SKIP() << "estimate document not in the corpus";
    auto core = core::document_from_bytes(read_file(file));
    ASSERT_TRUE(core.has_value());
    ASSERT_GE(core::page_count(*core), 2u);
    // Page indexes start at 0, so 1 is page 2.
    auto full_page = core::render_page_svg(*core, 1);
    ASSERT_TRUE(full_page.has_value());
    EXPECT_EQ(full_page->find("fill=\"#cccccc\" stroke=\"#999999\""), std::string::npos) << "placeholder still drawn";
    // The picture stands in a copy of a text box that the document parks
    // beside the paper (226 mm from the left edge of a 210 mm page): the page
    // does not draw it, but its node on page 2 holds the played picture.
    auto tree = core::build_page_tree(*core, 1, false);
    ASSERT_TRUE(tree.has_value());
    const layout::RenderNode* image = nullptr;
    // Depth-first walk with an explicit stack; its pointers lead into tree, which must stay alive
    // and unchanged while image is used.
    std::vector<const layout::RenderNode*> todo{&tree->root};
    while (!todo.empty() && !image) {
        const layout::RenderNode* n = todo.back();
        todo.pop_back();
        // An A4 page is 793.7 px wide at 96 dpi and the parked box starts near 854 px, so the
        // limit leaves out pictures that start on the paper.
        if (n->is(layout::RenderNodeKind::Image) && n->bbox.x > 793.0) image = n;
        for (const auto& c : n->children) todo.push_back(&c);
    }
    ASSERT_NE(image, nullptr) << "no picture node on page 2";
    // A copy, so that it can be made visible without changing the tree.
    layout::RenderNode shown = *image;
    shown.visible = true;
    render::SvgRenderer writer = render::create_svg_renderer();
    render::write_svg_node(writer, shown);
    const std::string* page = &writer.output;
    const std::string marker = "href=\"data:image/svg+xml;base64,";
    const size_t at = page->find(marker);
    ASSERT_NE(at, std::string::npos) << "no SVG picture on page 2";
    const size_t start = at + marker.size();
    // The payload runs to the next quote, a character that base64 does not contain.
    auto doc = base::base64_decode(std::string_view(*page).substr(start, page->find('"', start) - start));
    ASSERT_TRUE(doc.has_value());
    const std::string svg(doc->begin(), doc->end());
    EXPECT_NE(svg.find(">2013.</text>"), std::string::npos);
    const fs::path dir = make_temp_dir("emf_corpus");
    if (tool_available("xmllint")) {
        std::ofstream(dir / "picture.svg", std::ios::binary) << svg;
        auto lint = run_tool("xmllint", {"--noout", (dir / "picture.svg").string()});
        EXPECT_TRUE(lint && lint->status == 0);
    }

    // In PDF: the picture element drawn on a page of its own, at its origin.
    const size_t image_at = page->rfind("<image ", at);
    ASSERT_NE(image_at, std::string::npos);
    std::string element = page->substr(image_at, page->find("/>", at) + 2 - image_at);
    double box[4] = {};
    // Relies on the writer putting x, y, width and height first and in this order.
    ASSERT_EQ(std::sscanf(element.c_str(), "<image x=\"%lf\" y=\"%lf\" width=\"%lf\" height=\"%lf\"", &box[0], &box[1],
                          &box[2], &box[3]),
              4);
    // The viewBox starts at the picture's own x and y, which brings a picture from beside the
    // paper to the origin of a page of exactly its size.
    const std::string placed = fmt::format(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"{0}\" height=\"{1}\" viewBox=\"{2} {3} {0} {1}\">{4}</svg>",
        box[2], box[3], box[0], box[1], element);
    auto pdf = render::convert_page_svg_to_pdf(placed, {}, {});
    ASSERT_TRUE(pdf.has_value()) << render::format_pdf_export_error(pdf.error());
    // Only the ink check needs pdftoppm, so the skip comes after the other checks have run.
    if (!tool_available("pdftoppm")) GTEST_SKIP() << "pdftoppm missing";
    const Grey grey = pdf_page_grey(*pdf, dir);
    ASSERT_GT(grey.width, 0u);
    // The picture's red "2013." fills the lower part of the box.
    EXPECT_GT(dark_pixels(grey, 0, 0, grey.width, grey.height), 200u);
}

TEST(EmfCorpus, WordPackageEmfDrawsWithRsvg) {
    DREL_REQUIRE_CORPUS();
    if (!tool_available("rsvg-convert") || !tool_available("pdftoppm")) GTEST_SKIP() << "rsvg-convert or pdftoppm missing";
    const fs::path dir = make_temp_dir("emf_corpus_docx");
    size_t drawn = 0;
    for (const auto& package : corpus_files("docx")) {
        auto zip = platform::ZipArchive::open(std::make_shared<const std::vector<uint8_t>>(read_file(package)));
        if (!zip) continue;
        for (const auto& name : zip->entry_names()) {
            if (!name.starts_with("word/media/") || !name.ends_with(".emf")) continue;
            // The name comes from the archive's own list, so find is dereferenced unchecked.
            auto bytes = zip->read(*zip->find(name));
            ASSERT_TRUE(bytes) << package.filename() << " " << name;
            auto svg = emf::emf_svg_document(*bytes);
            ASSERT_TRUE(svg) << package.filename() << " " << name;
            // The counter also numbers the files, so each picture keeps its own SVG while
            // picture.png is overwritten.
            const fs::path file = dir / fmt::format("picture{}.svg", drawn++);
            std::ofstream(file, std::ios::binary) << *svg;
            auto png = run_tool("rsvg-convert", {file.string(), "-o", (dir / "picture.png").string()});
            EXPECT_TRUE(png && png->status == 0) << package.filename() << " " << name;
            // Without -o the PDF arrives on stdout, ready for pdf_page_grey.
            auto pdf = run_tool("rsvg-convert", {"-f", "pdf", "-b", "white", file.string()});
            ASSERT_TRUE(pdf && pdf->status == 0) << package.filename() << " " << name;
            const Grey grey = pdf_page_grey(std::vector<uint8_t>(pdf->out.begin(), pdf->out.end()), dir);
            ASSERT_GT(grey.width, 0u) << package.filename() << " " << name;
            EXPECT_GT(dark_pixels(grey, 0, 0, grey.width, grey.height), 0u) << package.filename() << " " << name;
        }
    }
    EXPECT_GE(drawn, 1u);
}

}  // namespace
}  // namespace drel::testing

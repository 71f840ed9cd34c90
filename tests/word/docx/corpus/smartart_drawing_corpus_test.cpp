// The SmartArt drawing parts of the corpus as graphic items, each in the
// frame its document gives the diagram (`wp:extent`) and with the
// document's theme colours: the shape kinds and outline point counts, the
// texts in order, every item inside the frame.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "docx/package.h"
#include "docx/read/package_readers.h"
#include "docx/read/theme_context.h"
#include "docx/smart_art/drawing_shapes.h"
#include "docx/values.h"
#include "support/docx_corpus.h"
#include "support/graphic_svg.h"

namespace tressel::docx {
namespace {

namespace fs = std::filesystem;

// Turns the stored SmartArt drawing part of three corpus documents into graphic items and checks
// their kinds, counts, texts and positions. The reading step gathers what the conversion needs
// from the package: the palette from the theme, the frame size from the main part, and the drawing
// part by its name. Its result carries the items together with the frame in points, because the
// test holds every rectangle and checked outline point against that frame. If the diagram's frame
// or its drawing part is not found, the items stay empty and the test stops on that.
struct Diagram {
    std::vector<doc::GraphicItem> items;
    float w = 0, h = 0;
};

// The frame of the first diagram of the main part: the `wp:extent` of the
// drawing whose graphic holds `dgm:relIds`.
const XmlElement* find_diagram_drawing(const XmlElement& e, size_t depth = 0) {
    // Bounds the recursion; anything nested deeper than 200 levels is not searched.
    if (depth > 200) return nullptr;
    // Tested before the children, so the outermost frame in document order wins. The search for
    // `dgm:relIds` passes over frames that hold something else, such as a picture.
    if ((e.name == "wp:inline" || e.name == "wp:anchor") && xml_find_descendant(e, "dgm:relIds")) return &e;
    for (const XmlNode& n : e.children)
        if (const XmlElement* c = n.element())
            if (const XmlElement* found = find_diagram_drawing(*c, depth + 1)) return found;
    return nullptr;
}

// Uses EXPECT with its own early returns, because the fatal ASSERT macros work only in functions
// that return void.
Diagram read_diagram(const std::string& stem) {
    const fs::path file = testing::docx_corpus_dir() / (stem + ".docx");
    std::ifstream in(file, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    auto parts = open_package(bytes);
    EXPECT_TRUE(parts) << stem;
    Diagram d;
    if (!parts) return d;
    // The document's theme colours.
    std::vector<doc::Rgb> palette;
    // A document without a theme part is no failure here; the palette just stays empty.
    if (auto theme = read_part_xml(*parts, "word/theme/theme1.xml"); theme && *theme) {
        doc::DocumentSettings settings;
        // The colours go from the theme into settings and from there into the context, whose list
        // becomes the palette.
        read_theme_root(**theme, settings);
        ThemeContext ctx;
        theme_context_from_settings(settings, ctx);
        palette = ctx.theme_colors;
    }
    auto main = read_part_xml(*parts, "word/document.xml");
    EXPECT_TRUE(main && *main);
    const XmlElement* drawing = find_diagram_drawing(**main);
    EXPECT_TRUE(drawing) << stem;
    if (!drawing) return d;
    const XmlElement* extent = xml_find_child(*drawing, "wp:extent");
    // The extent is given in EMU, 12,700 to a point: a `cx` of 5486400 gives a width of 432.
    d.w = static_cast<float>(*parse_xml_int(*xml_attr(*extent, "cx")) / 12'700.0);
    d.h = static_cast<float>(*parse_xml_int(*xml_attr(*extent, "cy")) / 12'700.0);
    const std::string* drawing_part = nullptr;
    // Matched by prefix and suffix because the number in the name can differ. With several such
    // parts the last one in iteration order is used. The pointer refers to a key of `parts`, so
    // the package must outlive it.
    for (const auto& [name, data] : *parts)
        if (name.starts_with("word/diagrams/drawing") && name.ends_with(".xml")) drawing_part = &name;
    EXPECT_TRUE(drawing_part) << stem;
    if (!drawing_part) return d;
    auto root = read_part_xml(*parts, *drawing_part);
    EXPECT_TRUE(root && *root);
    d.items = read_smartart_drawing_shapes(**root, palette, d.w, d.h, {});
    // Writes a picture for viewing only when the variable is set; the items returned are the same
    // either way.
    if (const char* dir = std::getenv("TRESSEL_SMARTART_SVG_DIR"))
        std::ofstream(fs::path(dir) / (stem + ".svg")) << testing::graphic_items_svg(d.items, d.w, d.h);
    return d;
}

// What one document must give. An empty `shapes` list means that no Shape item may appear, since
// the totals are compared as well.
struct Expected {
    const char* file;
    std::vector<std::pair<doc::ShapeKind, size_t>> shapes;  // kind and how many Shape items
    size_t paths;                                           // outline paths
    std::vector<std::string> texts;
};

TEST(SmartArtDrawingCorpus, ShapesTextsAndFrames) {
    using K = doc::ShapeKind;
    const Expected cases[] = {
        {"oxmlsdk__complex01-everything", {{K::Rectangle, 3}, {K::RoundedRectangle, 3}}, 0, {"Item 1", "Item 2", "Item 3"}},
        {"pandoc__smartart-diagram", {}, 3, {"top", "middle", "bottom"}},
        {"pydocx__inline-shapes-chart-smartart", {{K::RoundedRectangle, 3}}, 2, {"foo", "bar", "baz"}},
    };
    for (const Expected& c : cases) {
        SCOPED_TRACE(c.file);
        const Diagram d = read_diagram(c.file);
        ASSERT_FALSE(d.items.empty());
        std::map<K, size_t> kinds;
        size_t paths = 0;
        std::vector<std::string> texts;
        for (const doc::GraphicItem& item : d.items) {
            // Items that are neither shape, path nor text keep this zero rectangle, so the frame
            // check says nothing about them.
            doc::Quad r{};
            if (const auto* s = std::get_if<doc::item::Shape>(&item)) {
                ++kinds[s->kind];
                r = s->rect;
            } else if (const auto* p = std::get_if<doc::item::Path>(&item)) {
                ++paths;
                // Only Move and Line segments give a point to check; other segments are passed
                // over.
                for (const auto& seg : p->segs) {
                    float x = 0, y = 0;
                    if (const auto* m = std::get_if<doc::seg::Move>(&seg)) x = m->x, y = m->y;
                    else if (const auto* l = std::get_if<doc::seg::Line>(&seg)) x = l->x, y = l->y;
                    else continue;
                    // Half a point of slack on each side: in a frame 432 wide, x may run from -0.5
                    // to 432.5.
                    EXPECT_TRUE(x >= -0.5f && x <= d.w + 0.5f && y >= -0.5f && y <= d.h + 0.5f) << x << "," << y;
                }
                // A path has no rectangle, and its points are already checked, so the checks below
                // are left out.
                continue;
            } else if (const auto* t = std::get_if<doc::item::Text>(&item)) {
                texts.push_back(t->text);
                r = t->rect;
            }
            // The rectangle is x, y, width and height, so the right edge is `r[0] + r[2]` and the
            // bottom edge `r[1] + r[3]`.
            EXPECT_GE(r[0], -0.5f);
            EXPECT_GE(r[1], -0.5f);
            EXPECT_LE(r[0] + r[2], d.w + 0.5f);
            EXPECT_LE(r[1] + r[3], d.h + 0.5f);
        }
        // For a kind that did not occur, `operator[]` adds an entry of 0, which fails against the
        // expected number and leaves the sum below unchanged.
        for (const auto& [kind, n] : c.shapes) EXPECT_EQ(kinds[kind], n) << static_cast<int>(kind);
        size_t shapes = 0;
        for (const auto& [kind, n] : kinds) shapes += n;
        size_t expected_shapes = 0;
        for (const auto& [kind, n] : c.shapes) expected_shapes += n;
        // Catches kinds that are not in the expected list: with three rounded rectangles wanted,
        // one more shape of another kind passes the loop above but gives 4 against 3.
        EXPECT_EQ(shapes, expected_shapes);
        EXPECT_EQ(paths, c.paths);
        // Compared as a list, so the order of the texts counts, not just their presence.
        EXPECT_EQ(texts, c.texts);
    }
}

}  // namespace
}  // namespace tressel::docx

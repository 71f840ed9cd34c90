// The export as a whole: flow and positioned layouts built, saved as HWPX,
// reopened and compared through the model; the failure texts of the
// document, page and positioned-block checks; the two commands.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cctype>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "base/base64.h"
#include "base/warnings.h"
#include "cli/run_drel.h"
#include "document_core/document_loading.h"
#include "document_core/page_tree.h"
#include "model/model.h"
#include "platform/image.h"
#include "platform/zip_reader.h"
#include "smart_export/document.h"
#include "smart_export/lines.h"
#include "smart_export/smart_export_fixture.h"
#include "support/sanitizer.h"

namespace drel::smart_export {
namespace {

namespace fs = std::filesystem;

// Two small fonts of the installed font packages, one TrueType and one CFF.
constexpr const char* kSerifFont = "/usr/share/fonts/truetype/crosextra/Caladea-Regular.ttf";
constexpr const char* kMonoFont = "/usr/share/fonts/opentype/urw-base35/NimbusMonoPS-Regular.otf";

// Reads the whole file in binary. A font that is not installed gives the encoding of no bytes and
// no message here, so a failure then appears in the test that uses the layout.
std::string file_base64(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return base::base64_encode(bytes);
}

// Two by two pixels at four bytes each make the 16 bytes assigned here.
std::string preview_png() {
    platform::RgbaImage img;
    img.width = img.height = 2;
    img.pixels.assign(16, 200);
    return base::base64_encode(*platform::encode_png(img));
}

std::vector<uint8_t> tiny_png(uint32_t w, uint32_t h) {
    platform::RgbaImage img;
    img.width = w;
    img.height = h;
    // Widened before the multiplication, so the product is computed in size_t and not in 32 bits.
    img.pixels.assign(size_t(w) * h * 4, 128);
    return *platform::encode_png(img);
}

// A text run in the serif face at 10 points. The extra keys are written after the defaults and
// therefore replace them: run("2", {{"size", 12}}) has the size 12, while a new key such as "bold"
// is added.
Json run(std::string text, Json extra = Json::object()) {
    Json r = {{"text", std::move(text)}, {"size", 10}, {"font", "Caladea"}, {"fontKey", "serif"}};
    for (auto& [k, v] : extra.items()) r[k] = v;
    return r;
}

// Positions and sizes are in pixels at 96 to the inch, as a browser measures them. The line height
// stays 16 whatever height is given.
Json paragraph(Json runs, double x, double y, double width = 400, double height = 20) {
    return Json{{"type", "paragraph"}, {"x", x},      {"y", y},         {"width", width},
                {"height", height},    {"line", 16}, {"runs", std::move(runs)}};
}

// A4 with margins of 20 mm on all sides. Keys in extra replace or add to these, which is how a
// test gets a page with something in "blocked".
Json page(Json blocks, Json extra = Json::object()) {
    Json p = {{"paper", {{"widthMm", 210}, {"heightMm", 297}, {"marginsMm", {20, 20, 20, 20}}}},
              {"blocked", Json::array()},
              {"blocks", std::move(blocks)}};
    for (auto& [k, v] : extra.items()) p[k] = v;
    return p;
}

// A complete input: both fonts, the preview, one picture named "logo" and the pages. The fonts are
// there whether or not a run uses them. Flow is the layout obtained by leaving layoutMode out, so
// the key is set for positioned pages only.
Json layout(Json pages, bool positioned = false) {
    Json in = {{"version", 1},
               {"fonts",
                {{"serif", {{"bytes", file_base64(kSerifFont)}, {"extension", "ttf"}}},
                 {"mono", {{"bytes", file_base64(kMonoFont)}, {"extension", "otf"}}}}},
               {"preview", preview_png()},
               {"pages", std::move(pages)}};
    in["pictures"]["logo"]["bytes"] = base::base64_encode(tiny_png(4, 3));
    if (positioned) in["layoutMode"] = "positioned";
    return in;
}

// Works on its own copy and returns it, so a shared base stays as it was and calls can be nested
// to set several keys.
Json set(Json j, const std::string& key, Json value) {
    j[key] = std::move(value);
    return j;
}

// The points count from the object's own corner and not from the page's: the path goes right along
// the top edge, then curves from (20, 0) to (0, 20) and closes.
Json path_object(double x, double y) {
    return Json{{"x", x}, {"y", y}, {"width", 20}, {"height", 20}, {"stroke", Json::object()}, {"strokeWidth", 1},
                {"commands", Json::array({Json{{"op", "M"}, {"points", {0, 0}}}, Json{{"op", "L"}, {"points", {20, 0}}},
                                          Json{{"op", "C"}, {"points", {20, 10, 10, 20, 0, 20}}},
                                          Json{{"op", "Z"}, {"points", Json::array()}}})}};
}

// The smallest chart used here: one column series with the two values 1 and 3.
std::string chart_xml() {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
           "<c:chartSpace xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\"><c:chart><c:plotArea>"
           "<c:barChart><c:barDir val=\"col\"/><c:ser><c:idx val=\"0\"/><c:val><c:numRef><c:numCache>"
           "<c:ptCount val=\"2\"/><c:pt idx=\"0\"><c:v>1</c:v></c:pt><c:pt idx=\"1\"><c:v>3</c:v></c:pt>"
           "</c:numCache></c:numRef></c:val></c:ser></c:barChart></c:plotArea></c:chart></c:chartSpace>";
}

// Page one: text with a bookmark and a link to it, a picture placed twice, a
// vector drawing with a group of paths, a chart and a stroked text object.
Json rich_blocks() {
    // The blocks follow each other down the page without overlapping. Children of the drawing are
    // given in page coordinates, so the path at (80, 215) lies just inside the drawing at (76,
    // 210).
    Json blocks = Json::array();
    // The link's "#intro" has to match this bookmark; a link to a name that no bookmark carries
    // makes the export fail.
    blocks.push_back(paragraph(Json::array({Json{{"bookmark", "intro"}}, run("Hello "),
                                            run("bold", {{"bold", true}, {"color", "ff0000"}}),
                                            run(" link", {{"href", "#intro"}})}),
                               76, 76));
    blocks.push_back({{"type", "picture"}, {"id", "logo"}, {"x", 76}, {"y", 100}, {"width", 40}, {"height", 30}});
    // The same id as the block before, in another size: the stored bytes can be shared while the
    // placement differs.
    blocks.push_back({{"type", "picture"}, {"id", "logo"}, {"x", 76}, {"y", 140}, {"width", 80}, {"height", 60}});
    blocks.push_back({{"type", "vector"},
                      {"x", 76},
                      {"y", 210},
                      {"width", 100},
                      {"height", 50},
                      {"children", Json::array({Json{{"kind", "group"},
                                                     {"x", 80},
                                                     {"y", 215},
                                                     {"width", 70},
                                                     {"height", 30},
                                                     {"children", Json::array({path_object(80, 215), path_object(120, 220)})}}})}});
    blocks.push_back({{"type", "chart"}, {"x", 76}, {"y", 270}, {"width", 200}, {"height", 100}, {"chartXml", chart_xml()}});
    return blocks;
}

// Takes the paragraphs of the sections themselves; text in cells, notes and text boxes is not
// included.
std::vector<std::string> texts_of(const model::HwpDocument& doc) {
    std::vector<std::string> out;
    for (const auto& s : doc.sections)
        for (const auto& p : s.paragraphs)
            if (!p.text.empty()) out.push_back(p.text);
    return out;
}

// Checks the model as built, then the same input after saving and reopening. Each input page
// becomes a section of its own, hence two sections for two pages.
TEST(SmartExportDocument, FlowLayoutSavedAndReopened) {
    const Json input = layout(Json::array({page(rich_blocks()), page(Json::array({paragraph(
                                                                     Json::array({run("second page")}), 76, 76)}))}));
    const auto doc = build_smart_export_document(input);
    ASSERT_TRUE(doc) << doc.error();
    EXPECT_EQ(doc->sections.size(), 2u);
    EXPECT_EQ(doc->doc_properties.section_count, 2);
    // Fonts in key order: mono 1, serif 2; then one stored picture (3).
    ASSERT_GE(doc->bin_data_contents.size(), 3u);
    EXPECT_EQ(doc->bin_data_contents[0].extension, "otf");
    // The stored size equals the file's size, so the font went in at its full length.
    EXPECT_EQ(doc->bin_data_contents[0].bin_data_size(), fs::file_size(kMonoFont));
    EXPECT_EQ(doc->bin_data_contents[1].extension, "ttf");
    EXPECT_EQ(doc->bin_data_contents[1].bin_data_size(), fs::file_size(kSerifFont));
    size_t pngs = 0, charts = 0;
    for (const auto& c : doc->bin_data_contents) {
        // The comparison counts as 0 or 1.
        pngs += c.extension == "png";
        charts += c.extension == "ooxml_chart";
    }
    // Two placements of "logo" share a single stored picture.
    EXPECT_EQ(pngs, 1u);
    EXPECT_EQ(charts, 1u);
    ASSERT_EQ(doc->extra_entries.size(), 2u);
    // The text preview comes first; expect_exported() also relies on this position when it
    // compares the preview text.
    EXPECT_EQ(doc->extra_entries[0].name, "Preview/PrvText.txt");

    const auto bytes = smart_export_hwpx(input, false);
    ASSERT_TRUE(bytes) << bytes.error();
    auto reopened = core::load_document(*bytes);
    ASSERT_TRUE(reopened);
    EXPECT_EQ(core::page_count(*reopened), 2u);
    const auto texts = texts_of(reopened->document);
    ASSERT_FALSE(texts.empty());
    // The three text runs of the first paragraph end up as one paragraph text, so the search
    // covers the joins between them.
    EXPECT_NE(texts.front().find("Hello bold link"), std::string::npos) << texts.front();
}

// One page with a header, two text boxes, a table marked for layout and a shape. The expected
// numbers are pixels times 75, the units of 1/7200 inch in one pixel, so 100 px is 7500.
TEST(SmartExportDocument, PositionedLayout) {
    Json blocks = Json::array();
    blocks.push_back(set(paragraph(Json::array({run("Header")}), 76, 30), "region", "header"));
    blocks.push_back(paragraph(Json::array({run("x"), run("2", {{"vertical", "superscript"}, {"size", 12}})}), 100, 5,
                               200, 20));
    blocks.push_back(set(paragraph(Json::array({run("Aligned")}), 100, 300, 200, 30), "verticalAlign", "bottom"));
    // With "layout" set the table is taken apart into separate shapes. Its left border becomes one
    // of them; the top border has the style "none" and leaves nothing behind.
    Json table = {{"type", "table"}, {"layout", true}, {"x", 100}, {"y", 400}, {"width", 100}, {"height", 40},
                  {"columns", {60, 40}},
                  {"rows", Json::array({Json{{"height", 40},
                                             {"cells", Json::array({Json{{"column", 0},
                                                                          {"colspan", 1},
                                                                          {"rowspan", 1},
                                                                          {"fill", "eeeeee"},
                                                                          {"borders", Json::array({Json{{"side", "left"},
                                                                                                        {"size", 6},
                                                                                                        {"color", "000000"}},
                                                                                                   Json{{"side", "top"},
                                                                                                        {"size", 6},
                                                                                                        {"style", "none"}}})},
                                                                          {"blocks", Json::array({paragraph(
                                                                                         Json::array({run("cell")}), 102,
                                                                                         402, 50, 20)})}}})}}})}};
    blocks.push_back(table);
    blocks.push_back({{"type", "shape"}, {"preset", "rect"}, {"x", 300}, {"y", 500}, {"width", 40}, {"height", 20},
                      {"outlineWidth", 1}, {"outline", "000000"}});
    const Json input = layout(Json::array({page(blocks)}), true);
    const auto doc = build_smart_export_document(input);
    ASSERT_TRUE(doc) << doc.error();
    ASSERT_EQ(doc->sections.size(), 1u);
    // The objects of the page hang on its first paragraph, in a fixed order that the indices below
    // depend on.
    const auto& anchor = doc->sections[0].paragraphs.at(0);
    // Header, text box, text box, fill, border, cell text box, shape.
    ASSERT_EQ(anchor.controls.size(), 7u);
    EXPECT_TRUE(anchor.controls[0].header_footer());
    // The header 30 px below the paper edge, the body still 20 mm below it.
    EXPECT_EQ(doc->sections[0].section_def.page_def.margin_top, 2250u);
    EXPECT_EQ(doc->sections[0].section_def.page_def.margin_header, 5669u - 2250u);
    const auto& sup = shape_object_inner(*anchor.controls[1].shape());
    EXPECT_EQ(sup.z_order, 11);
    EXPECT_EQ(sup.vertical_offset, 0);  // y 5 less the 5 px headroom
    EXPECT_EQ(sup.horizontal_offset, 7500);
    // The box was raised by 5 px to make room for the superscript; 5 x 75 = 375 of inner margin
    // pushes the text back down to where it was measured.
    EXPECT_EQ(anchor.controls[1].shape()->drawing()->text_box->margins[2], 375);
    const auto& bottom = *anchor.controls[2].shape();
    // 30 px x 75 = 2250: the box keeps the whole given height, since aligning to the bottom needs
    // the room above the text.
    EXPECT_EQ(bottom.common().height, 2250u);
    EXPECT_EQ(bottom.drawing()->text_box->vert_align, model::VertAlign::Bottom);
    // A border is a thin shape of its own: size 6 comes out as 75 units, one pixel, and its length
    // is the row's 40 px, 3000 units.
    const auto& border = shape_object_inner(*anchor.controls[4].shape());
    EXPECT_EQ(border.width, 75u);
    EXPECT_EQ(border.height, 3000u);
    EXPECT_EQ(shape_object_inner(*anchor.controls[6].shape()).vertical_offset, 37500);

    const auto bytes = smart_export_hwpx(input, false);
    ASSERT_TRUE(bytes) << bytes.error();
    auto reopened = core::load_document(*bytes);
    ASSERT_TRUE(reopened);
    // The table and the shapes float, so they do not push the text on to a second page.
    EXPECT_EQ(core::page_count(*reopened), 1u);
}

// Header and footer blocks cut their areas from the margins so that each
// starts where it was measured: the header area between the top margin and
// the body, the footer area between the body and the bottom margin.
TEST(SmartExportDocument, HeaderAndFooterAreasStartAtTheirBlocks) {
    // A4 with a top margin of 20 mm (5,669) and a bottom margin of 15 mm
    // (4,252); the body ends 79,937 below the paper's top edge.
    auto block = [](const char* region, double y, double height) {
        // The region's name is also the text, and x and width stay fixed, so that y and height
        // alone decide the result.
        return set(paragraph(Json::array({run(region)}), 76, y, 300, height), "region", region);
    };
    const struct {
        Json blocks;
        // In units of 1/7200 inch. As long as the header starts within the top margin, top and
        // header add up to 5669: a header at 30 px gives 2250 + 3419, and one at 45 px gives 3375
        // + 2294.
        uint32_t top, header, footer, bottom;
    } cases[] = {
        {Json::array(), 5669, 0, 0, 4252},
        {Json::array({block("header", 30, 20)}), 2250, 3419, 0, 4252},
        // Below the top margin: the body starts at the header.
        {Json::array({block("header", 100, 20)}), 7500, 0, 0, 4252},
        // Two headers: the last one counts.
        {Json::array({block("header", 30, 20), block("header", 45, 20)}), 3375, 2294, 0, 4252},
        // Inside the body: the body ends where the footer starts.
        {Json::array({block("footer", 1000, 20)}), 5669, 0, 4937, 4252},
        // Inside the bottom margin: the footer takes the margin's upper
        // 1,500 (20 px) from its top at 82,500 down; 189 remain below.
        {Json::array({block("footer", 1100, 20)}), 5669, 0, 1500, 189},
        // Taller than the paper leaves: the margin goes to 0.
        {Json::array({block("footer", 1100, 100)}), 5669, 0, 1689, 0},
        {Json::array({block("footer", 1100, 20), block("footer", 1000, 20)}), 5669, 0, 4937, 4252},
    };
    for (const auto& c : cases) {
        Json p = page(c.blocks);
        // The bottom margin differs from the others, so a mix-up of sides would show. The footer
        // numbers follow from it: a footer at 1000 px starts at 75,000, and 79,937 - 75,000 leaves
        // 4937.
        p["paper"]["marginsMm"] = {20, 20, 15, 20};
        const auto doc = build_smart_export_document(layout(Json::array({p}), true));
        ASSERT_TRUE(doc) << doc.error();
        const auto& pd = doc->sections.at(0).section_def.page_def;
        EXPECT_EQ(pd.margin_top, c.top) << c.blocks.dump();
        EXPECT_EQ(pd.margin_header, c.header) << c.blocks.dump();
        EXPECT_EQ(pd.margin_footer, c.footer) << c.blocks.dump();
        EXPECT_EQ(pd.margin_bottom, c.bottom) << c.blocks.dump();
    }
}

// ---- The commands -------------------------------------------------------------------

struct CommandRun {
    // Stays -1 unless the process ended by itself, so a crash cannot be taken for an exit status
    // of 1.
    int status = -1;
    std::string out, err;
};

// The command reading `input`, or the file `from` when given; writing to a
// file of its own, or to `to` when given.
CommandRun run_command(const std::string& command, const std::string& input, const fs::path& from = {},
                       const fs::path& to = {}) {
    // The name holds the process id, so test processes running side by side do not share files.
    // Calls within one process use the same directory one after another.
    const fs::path dir = ::drel::testing::temp_root() / fmt::format("drel_smart_{}", ::getpid());
    fs::create_directories(dir);
    // The temporary stream is closed at the end of this statement, which puts the whole input on
    // disk before the command starts.
    if (from.empty()) std::ofstream(dir / "in.json", std::ios::binary) << input;
    // Paths are in single quotes for the shell. Standard output and standard error go to separate
    // files, so that tests can require one to be empty while the other holds text.
    const std::string cmd = fmt::format("'{}' {} < '{}' > '{}' 2> '{}'", DREL_BINARY, command,
                                        (from.empty() ? dir / "in.json" : from).string(),
                                        (to.empty() ? dir / "out" : to).string(), (dir / "err").string());
    CommandRun r;
    const int raw = std::system(cmd.c_str());
    // system() returns a wait status in which the exit code has to be looked up, and that code
    // means something only after a normal exit.
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    auto slurp = [](const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    // When the output went to another place there is no such file here, and reading it gives an
    // empty string.
    r.out = slurp(dir / "out");
    r.err = slurp(dir / "err");
    fs::remove_all(dir);
    return r;
}

// The package as other programs see it: the ZIP tests sound, every XML part
// is well-formed, export-svg writes one well-formed drawing per page with no
// stand-in for a picture or an object it could not draw, and export-pdf
// draws every page, one by one and all together. Gives the drawings.
std::vector<std::string> expect_sound_package(const std::string& package, uint32_t pages) {
    // The checks below do not stop at a failure, apart from a package that cannot be unpacked, so
    // one run reports as much as it can. The drawings come in directory order, which need not be
    // page order.
    std::vector<std::string> drawings;
    const fs::path dir = drel::testing::make_temp_dir("smart_package");
    const fs::path file = dir / "out.hwpx";
    std::ofstream(file, std::ios::binary) << package;
    EXPECT_EQ(std::system(fmt::format("unzip -tq '{}' >/dev/null", file.string()).c_str()), 0);
    const int unpacked = std::system(fmt::format("cd '{}' && unzip -q out.hwpx -d x", dir.string()).c_str());
    EXPECT_EQ(unpacked, 0);
    // Walking a directory that does not exist would throw, so the function ends here.
    if (unpacked != 0) return drawings;
    size_t xml_parts = 0;
    for (const auto& entry : fs::recursive_directory_iterator(dir / "x")) {
        const auto ext = entry.path().extension();
        // The package also holds pictures and fonts; the XML parts are picked by extension, .hpf
        // and .rdf being XML under other names.
        if (!entry.is_regular_file() || (ext != ".xml" && ext != ".hpf" && ext != ".rdf")) continue;
        ++xml_parts;
        EXPECT_EQ(std::system(fmt::format("xmllint --noout '{}'", entry.path().string()).c_str()), 0)
            << entry.path().lexically_relative(dir / "x");
    }
    // Keeps the loop above from passing by finding nothing to check.
    EXPECT_GE(xml_parts, 4u);

    const auto svg = drel::testing::run_drel({"export-svg", file.string(), "-o", (dir / "svg").string()});
    EXPECT_EQ(svg.status, 0) << svg.err;
    // If the command wrote no directory, iterating over it would throw; this way the missing
    // drawings show in the count below.
    if (fs::is_directory(dir / "svg"))
        for (const auto& entry : fs::directory_iterator(dir / "svg")) {
            if (entry.path().extension() != ".svg") continue;
            const auto name = entry.path().filename();
            EXPECT_EQ(std::system(fmt::format("xmllint --noout '{}'", entry.path().string()).c_str()), 0) << name;
            std::ifstream in(entry.path(), std::ios::binary);
            drawings.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            const std::string& svg_text = drawings.back();
            // A drawing of 200 bytes or less would be little more than an empty frame.
            EXPECT_GT(svg_text.size(), 200u) << name;
            EXPECT_EQ(svg_text.find(R"(fill="#cccccc" stroke="#999999" stroke-dasharray="4")"), std::string::npos)
                << name << ": a picture drawn as a stand-in";
            EXPECT_EQ(svg_text.find("stroke-dasharray=\"6 3\"/>\n<text"), std::string::npos)
                << name << ": an object drawn as a stand-in";
        }
    EXPECT_EQ(drawings.size(), pages);

    // Counts page objects in the raw bytes. "/Type /Page" also matches the page tree's "/Type
    // /Pages", which the comparison of 12 characters sorts out. The page objects have to be stored
    // uncompressed for this to find them.
    auto count_pages = [](const fs::path& pdf) {
        std::ifstream in(pdf, std::ios::binary);
        const std::string s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        size_t n = 0;
        for (size_t at = s.find("/Type /Page"); at != std::string::npos; at = s.find("/Type /Page", at + 1))
            if (s.compare(at, 12, "/Type /Pages") != 0) ++n;
        return n;
    };
    // Each page is exported alone, counted from 0, which catches a page that draws only as part of
    // the whole document.
    for (uint32_t p = 0; p < pages; ++p) {
        const fs::path pdf = dir / fmt::format("page{}.pdf", p);
        const auto r = drel::testing::run_drel({"export-pdf", file.string(), "-o", pdf.string(), "-p", std::to_string(p)});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(count_pages(pdf), 1u) << "page " << p;
    }
    const auto all = drel::testing::run_drel({"export-pdf", file.string(), "-o", (dir / "all.pdf").string()});
    EXPECT_EQ(all.status, 0) << all.err;
    EXPECT_EQ(count_pages(dir / "all.pdf"), pages);
    fs::remove_all(dir);
    // Handed back so that a caller can look for particular elements, such as the number of images.
    return drawings;
}

// Every bad input through both commands: exit status 1, the failure line on
// standard error and nothing on standard output. Where an input has two
// faults, the first one checked is the one reported.
TEST(SmartExportCommands, BadInputFailsWithItsTextAndWritesNothing) {
    // Sets the value at a JSON pointer such as "/pages/0/paper/widthMm" in its own copy of the
    // input. Nested calls put two bad values into one input, which is how the order of the checks
    // is tested.
    auto with = [](Json input, const std::string& pointer, Json value) {
        input[Json::json_pointer(pointer)] = std::move(value);
        return input;
    };
    // A valid flow input. Nearly all the cases change one thing in it or in its positioned twin,
    // so the reported text can be put down to that change.
    const Json base = layout(Json::array({page(Json::array({paragraph(Json::array({run("a")}), 76, 76)}))}));
    const Json positioned_base = set(base, "layoutMode", "positioned");
    Json many = Json::array();
    for (int i = 0; i < 51; ++i) many.push_back(page(Json::array()));
    // The bytes are no valid font either. That "Font limit" is reported shows that the number of
    // fonts is checked before their content.
    Json fonts17 = Json::object();
    for (int i = 0; i < 17; ++i) fonts17[fmt::format("f{}", i)] = Json{{"bytes", "!"}};
    // A signature and seven more bytes: one short of the 12 that a font needs. The next one has
    // exactly 12 and appears again among the inputs that pass.
    const std::string otto11 = base::base64_encode(std::vector<uint8_t>{'O', 'T', 'T', 'O', 0, 0, 0, 0, 0, 0, 0});
    const std::string otto12 = base::base64_encode(std::vector<uint8_t>{'O', 'T', 'T', 'O', 0, 0, 0, 0, 0, 0, 0, 0});
    const Json bad_font = {{"a", {{"bytes", otto11}, {"extension", "otf"}}}};
    // The first seven of the eight bytes of the PNG signature.
    const std::string png7 = base::base64_encode(std::vector<uint8_t>{0x89, 'P', 'N', 'G', 13, 10, 26});

    Json middle = set(paragraph(Json::array({run("a")}), 100, 100), "verticalAlign", "middle");
    // The marker at x 40 stands to the right of its paragraph at x 30, but it has to come before
    // the text; the valid list item in the positioned page test has its marker at 80 and its
    // paragraph at 100.
    Json marker = paragraph(Json::array({run("a")}), 30, 100);
    marker["list"] = {{"marker", {{"x", 40}}}};
    Json deep = paragraph(Json::array({run("a")}), 10, 10);
    // Each round wraps the paragraph so far as a decoration of a new one: 13 levels, one more than
    // the nesting that passes below.
    for (int i = 0; i < 13; ++i) {
        Json outer = paragraph(Json::array({run("a")}), 10, 10);
        outer["decorations"] = Json::array({deep});
        deep = outer;
    }
    // A decomposed table: one row of two columns, one cell with a top border.
    const Json table_cell = {{"column", 0}, {"colspan", 1}, {"rowspan", 1},
                             {"borders", Json::array({Json{{"side", "top"}, {"size", 6}, {"color", "000000"}}})},
                             {"blocks", Json::array()}};
    // The columns 60 and 40 fill the width of 100, and one cell covers the first of them. The
    // cases for a span or a column that does not fit count against these two columns and the
    // single row.
    const Json table = {{"type", "table"}, {"layout", true}, {"x", 100}, {"y", 100}, {"width", 100}, {"height", 20},
                        {"columns", {60, 40}},
                        {"rows", Json::array({Json{{"height", 20}, {"cells", Json::array({table_cell})}}})}};
    // A positioned input whose only block is this table; t and c below are the pointers to the
    // table and to its cell.
    const Json tabled = with(positioned_base, "/pages/0/blocks", Json::array({table}));
    const std::string t = "/pages/0/blocks/0";
    const std::string c = t + "/rows/0/cells/0";
    // One column over the limit, each a pixel wide, so it is their number that is refused and not
    // a width.
    Json wide = Json::array();
    for (int i = 0; i < 101; ++i) wide.push_back(1);
    // 25,000 visible borders: each counts as a positioned object and as the
    // block of its one-block flow, so with the table they make 50,001.
    Json borders = Json::array();
    for (int i = 0; i < 25000; ++i) borders.push_back(Json{{"side", "left"}, {"size", 6}, {"color", "000000"}});

    // An input and the text it must fail with. A plain string is sent as it stands, for input that
    // no Json value could produce.
    const std::pair<Json, std::string> cases[] = {
        {with(base, "/version", 1.0), "Unsupported IR"},
        {with(base, "/version", "1"), "Unsupported IR"},
        {with(base, "/pages", many), "Page limit"},
        {with(base, "/pages", Json::array()), "Page limit"},
        {with(base, "/pages", nullptr), "Invalid pages"},
        {with(base, "/fonts", nullptr), "FONT_UNAVAILABLE"},
        {with(base, "/fonts", fonts17), "Font limit"},
        {with(base, "/fonts", bad_font), "Invalid font"},
        {with(base, "/fonts", {{"a", {{"bytes", otto12}, {"extension", "woff"}}}}), "Invalid font"},
        {with(base, "/fonts", {{"a", {{"bytes", "T1RUTw="}, {"extension", "otf"}}}}), "Invalid font"},
        {with(base, "/pages/0/paper/widthMm", 99.9), "Invalid paper"},
        {with(base, "/pages/0/paper/widthMm", 420.01), "Invalid paper"},
        {with(base, "/pages/0/paper/widthMm", -1), "Invalid widthMm"},
        {with(with(base, "/pages/0/paper/widthMm", 100), "/pages/0/paper/marginsMm", {0, 50, 0, 50}),
         "Invalid margins"},
        {with(base, "/pages/0/paper/marginsMm", {80.5, 10, 10, 10}), "Invalid margins"},
        {with(base, "/pages/0/paper/marginsMm", {"10", 10, 10, 10}), "Invalid margins"},
        {with(base, "/pages/0/paper/marginsMm", {10, 10, 10}), "Invalid margins"},
        {with(base, "/pages/0/paper/marginsMm", nullptr), "Invalid marginsMm"},
        {with(base, "/pages/0/blocked", {1}), "Unsupported layout"},
        {with(base, "/pages/0/blocked", nullptr), "Invalid blocked"},
        {with(base, "/pages/0/blocks", nullptr), "Invalid blocks"},
        {with(base, "/preview", png7), "Invalid preview"},
        {with(base, "/preview", nullptr), "Invalid preview"},
        {with(base, "/pages/0/blocks/0/runs", Json::array({run("go", {{"href", "#nowhere"}})})),
         "Missing bookmark target"},
        {with(positioned_base, "/pages/0/blocks", Json::array({middle})), "Invalid paragraph vertical alignment"},
        {with(positioned_base, "/pages/0/blocks", Json::array({marker})), "Invalid list marker origin"},
        {with(positioned_base, "/pages/0/blocks", Json::array({deep})), "Node limit"},
        {with(tabled, c + "/borders", borders), "Node limit"},
        {with(base, "/pages/0/paper/heightMm", nullptr), "Invalid heightMm"},
        {with(base, "/pages/0/paper/heightMm", 594.5), "Invalid paper"},
        {with(base, "/pages/0/paper/heightMm", 99), "Invalid paper"},
        {with(with(base, "/pages/0/paper/heightMm", 100), "/pages/0/paper/marginsMm", {50, 10, 50, 10}),
         "Invalid margins"},
        {with(positioned_base, "/pages/0/blocks", nullptr), "Invalid blocks"},
        {with(positioned_base, "/pages/0/blocks/0/x", nullptr), "Invalid x"},
        {with(positioned_base, "/pages/0/blocks/0/x", 100000.5), "Invalid x"},
        {with(positioned_base, "/pages/0/blocks/0/y", -1), "Invalid y"},
        {with(positioned_base, "/pages/0/blocks/0/width", "400"), "Invalid width"},
        {with(positioned_base, "/pages/0/blocks/0/height", nullptr), "Invalid height"},
        {with(with(positioned_base, "/pages/0/blocks/0/region", "header"), "/pages/0/blocks/0/width", nullptr),
         "Invalid width"},
        {with(positioned_base, "/pages/0/blocks/0/line", nullptr), "Invalid line"},
        {with(tabled, t + "/columns", Json::array()), "Table limit"},
        {with(tabled, t + "/columns", wide), "Table limit"},
        {with(tabled, t + "/columns", {60, 0}), "Table limit"},
        {with(tabled, t + "/columns", {10000.5, 40}), "Table limit"},
        {with(tabled, t + "/rows", Json::array()), "Table limit"},
        {with(tabled, t + "/columns", nullptr), "Invalid columns"},
        {with(tabled, t + "/rows", nullptr), "Invalid rows"},
        {with(tabled, t + "/rows/0/cells", nullptr), "Invalid cells"},
        {with(tabled, t + "/rows/0/height", nullptr), "Invalid height"},
        {with(tabled, c + "/borders", nullptr), "Invalid borders"},
        {with(tabled, c + "/blocks", nullptr), "Invalid blocks"},
        {with(tabled, c + "/column", 1.5), "Invalid cell"},
        {with(tabled, c + "/column", -1), "Invalid cell"},
        {with(tabled, c + "/colspan", 0), "Invalid span"},
        {with(tabled, c + "/colspan", 3), "Invalid span"},
        {with(with(tabled, c + "/column", 1), c + "/colspan", 2), "Invalid span"},
        {with(tabled, c + "/rowspan", 2), "Invalid span"},
        {with(tabled, c + "/borders/0/side", "middle"), "Invalid border"},
        {with(tabled, c + "/borders/0/size", nullptr), "Invalid size"},
        // The order of the checks: the version before the pages, a font
        // before any page, the first page before the second and before the
        // preview.
        {with(with(base, "/version", 2), "/pages", nullptr), "Unsupported IR"},
        {with(with(base, "/fonts", bad_font), "/pages/0/blocked", {1}), "Invalid font"},
        {with(with(with(base, "/pages", Json::array({page(Json::array(), {{"blocked", Json::array({1})}}), page(Json::array())})),
                   "/pages/1/paper/widthMm", 99.9),
              "/preview", png7),
         "Unsupported layout"},
        {with(with(base, "/pages/0/paper/widthMm", 99.9), "/preview", png7), "Invalid paper"},
        {"[1, 2]", "Unsupported IR"},
        {"{\"version\": 1, \"version\": 1}", "Invalid IR"},
    };
    for (const auto& [input, text] : cases) {
        // Dumping a parsed object could not give the same key twice, so such input has to be kept
        // as text.
        const std::string bytes = input.is_string() ? input.get<std::string>() : input.dump();
        // The two commands share their checks and differ in the prefix, so each input goes through
        // both.
        for (const auto& [command, prefix] : {std::pair{"smart-export-hwpx", "Smart HWPX export failed: "},
                                              std::pair{"smart-export-hwpx-auto", "Smart HWPX auto export failed: "}}) {
            const CommandRun r = run_command(command, bytes);
            EXPECT_EQ(r.status, 1) << command << ": " << text;
            // Compared whole: a second line or a warning on standard error fails the case as well.
            EXPECT_EQ(r.err, prefix + text + "\n") << command;
            // The message gives the size alone, since unexpected output would be a binary package.
            EXPECT_TRUE(r.out.empty()) << command << ": " << text << ", " << r.out.size() << " bytes";
        }
    }
    // The values at the edges pass: a font of exactly 12 bytes with its
    // signature, no fonts at all, the largest paper, margins of 80 mm, an
    // invisible border of any side, paragraph decorations 12 levels deep,
    // a table at its column limit, 24,999 borders (49,999 counted objects).
    const Json shallow = [&] {
        // Twelve rounds where deep had thirteen: the two stand on either side of the nesting
        // limit.
        Json p = paragraph(Json::array({run("a")}), 10, 10);
        for (int i = 0; i < 12; ++i) {
            Json outer = paragraph(Json::array({run("a")}), 10, 10);
            outer["decorations"] = Json::array({p});
            p = outer;
        }
        return p;
    }();
    Json hundred = Json::array();
    // The limit itself, against the 101 columns refused above.
    for (int i = 0; i < 100; ++i) hundred.push_back(1);
    // Removing one border leaves 24,999. Counted twice, with the table added, they make 49,999
    // where 25,000 made 50,001.
    borders.erase(borders.end() - 1);
    const Json passing[] = {
        with(with(base, "/fonts", {{"a", {{"bytes", otto12}, {"extension", "otf"}}}}), "/pages/0/blocks", Json::array()),
        with(with(base, "/fonts", Json::object()), "/pages/0/blocks", Json::array()),
        with(with(base, "/pages/0/paper/widthMm", 420), "/pages/0/paper/heightMm", 594),
        with(base, "/pages/0/paper/marginsMm", {80, 10, 80, 10}),
        with(with(tabled, c + "/borders/0/side", "middle"), c + "/borders/0/style", "none"),
        with(with(tabled, c + "/borders/0/side", "middle"), c + "/borders/0/size", 0),
        with(positioned_base, "/pages/0/blocks", Json::array({shallow})),
        with(tabled, t + "/columns", hundred),
        with(tabled, c + "/borders", borders),
    };
    for (const Json& input : passing) {
        // Building is enough here, because the limits are checked while the document is built; no
        // command is run. The message shows only the beginning of the input, which carries whole
        // fonts.
        const auto built = build_smart_export_document(input);
        EXPECT_TRUE(built) << built.error() << "\n" << input.dump().substr(0, 300);
    }
}

// The input's size limit (a reader one byte over it), an input that cannot
// be read and an output that cannot be written, through both commands.
TEST(SmartExportCommands, InputAndOutputFailures) {
    const fs::path dir = drel::testing::make_temp_dir("smart_io");
    // 128 x 1024 x 1024 bytes, 128 MiB.
    constexpr size_t kLimit = 134'217'728;
    {
        // One JSON value and white space to the limit: read whole, it parses.
        std::string text = "{}";
        text.resize(kLimit, ' ');
        // Both files come from the same string, the second with one byte more. The block around
        // them frees it before the commands are started.
        std::ofstream(dir / "at_limit.json", std::ios::binary) << text;
        text.push_back('\n');
        std::ofstream(dir / "over_limit.json", std::ios::binary) << text;
    }
    // A directory can be opened as standard input, but reading from it fails, which tests an error
    // during the read and not at the opening.
    fs::create_directories(dir / "a_directory");
    const Json input = layout(Json::array({page(Json::array({paragraph(Json::array({run("a")}), 76, 76)}))}));
    // An empty path means the usual file of run_command(). The first three cases replace the
    // input; the last keeps a valid one and sends the output to a device that is always full.
    const struct {
        fs::path from, to;
        std::string text;
    } cases[] = {
        {dir / "over_limit.json", {}, "IR limit"},
        {dir / "at_limit.json", {}, "Unsupported IR"},
        {dir / "a_directory", {}, std::strerror(EISDIR)},
        {{}, "/dev/full", std::strerror(ENOSPC)},
    };
    for (const auto& k : cases)
        for (const auto& [command, prefix] : {std::pair{"smart-export-hwpx", "Smart HWPX export failed: "},
                                              std::pair{"smart-export-hwpx-auto", "Smart HWPX auto export failed: "}}) {
            const CommandRun r = run_command(command, input.dump(), k.from, k.to);
            EXPECT_EQ(r.status, 1) << command << ": " << k.text;
            // For the last two cases the text is the system's own description of the error, taken
            // from strerror() and not spelled out.
            EXPECT_EQ(r.err, prefix + k.text + "\n") << command;
            EXPECT_TRUE(r.out.empty()) << command << ": " << k.text;
        }
    fs::remove_all(dir);
}

TEST(SmartExportCommands, PackageOnSuccessAndOneLineOnFailure) {
    // The page with text, pictures, a drawing and a chart goes through the whole command, so the
    // package check has something of each to draw.
    const Json input = layout(Json::array({page(rich_blocks())}));
    const CommandRun ok = run_command("smart-export-hwpx", input.dump());
    ASSERT_EQ(ok.status, 0) << ok.err;
    EXPECT_TRUE(ok.err.empty()) << ok.err;
    ASSERT_GT(ok.out.size(), 4u);
    // The first two bytes of a ZIP file.
    EXPECT_EQ(ok.out.substr(0, 2), "PK");
    const auto drawings = expect_sound_package(ok.out, 1);
    // The picture placed twice is drawn twice.
    if (drawings.size() == 1) {
        size_t images = 0;
        // Counts image elements in the drawing's text; the blank after the name keeps longer
        // element names out.
        for (size_t at = drawings[0].find("<image "); at != std::string::npos; at = drawings[0].find("<image ", at + 1))
            ++images;
        EXPECT_EQ(images, 2u);
    }

    // 1.0 equals 1 as a number but is written as a fraction, and the version has to be an integer.
    const CommandRun bad = run_command("smart-export-hwpx", R"({"version": 1.0})");
    EXPECT_EQ(bad.status, 1);
    EXPECT_TRUE(bad.out.empty());
    EXPECT_EQ(bad.err, "Smart HWPX export failed: Unsupported IR\n");
    // Text after the JSON value makes the whole input unreadable. It is reported as such, although
    // "{}" alone would fail for its missing version.
    const CommandRun bad_auto = run_command("smart-export-hwpx-auto", "{} x");
    EXPECT_EQ(bad_auto.status, 1);
    EXPECT_TRUE(bad_auto.out.empty());
    EXPECT_EQ(bad_auto.err, "Smart HWPX auto export failed: Invalid IR\n");
}

TEST(SmartExportCommands, OverflowingPagesOnlyForThePlainCommand) {
    // 120 lines, 10 px apart from 76 down: the last is at 76 + 1190 = 1266, while A4 paper ends at
    // about 1123 px.
    Json blocks = Json::array();
    for (int i = 0; i < 120; ++i)
        blocks.push_back(paragraph(Json::array({run(fmt::format("line {}", i))}), 76, 76 + 10.0 * i, 400, 10));
    // The first page's lines run past its paper: two pages become three.
    const Json input = layout(
        Json::array({page(blocks), page(Json::array({paragraph(Json::array({run("last")}), 76, 76, 400, 10)}))}));
    const CommandRun plain = run_command("smart-export-hwpx", input.dump());
    // The plain command insists that an input page stays one page and writes nothing when it does
    // not.
    EXPECT_EQ(plain.status, 1);
    EXPECT_TRUE(plain.out.empty());
    EXPECT_EQ(plain.err, "Smart HWPX export failed: Native page overflow\n");
    const CommandRun automatic = run_command("smart-export-hwpx-auto", input.dump());
    // The automatic command takes the same input and reports no error: the text may go on to a
    // further page.
    EXPECT_EQ(automatic.status, 0) << automatic.err;
    EXPECT_TRUE(automatic.err.empty()) << automatic.err;
    auto reopened = core::load_document(std::vector<uint8_t>(automatic.out.begin(), automatic.out.end()));
    ASSERT_TRUE(reopened);
    // The sections still follow the two input pages; the third page comes from the first section
    // running over.
    EXPECT_EQ(reopened->document.sections.size(), 2u);
    EXPECT_EQ(core::page_count(*reopened), 3u);
}

TEST(SmartExportCommands, WildCurvesFailFastWithinMemory) {
    // 50,000 cubics that never flatten: the export-wide point budget stops
    // them long before they are all built.
    std::string children;
    // The text is put together by hand, since 50,000 Json objects would cost the test itself a
    // good deal of time and memory. The comma goes in front of each object but the first.
    for (int i = 0; i < 50000; ++i) {
        if (i) children += ',';
        // Doubled braces are literal ones in a format string. The last x runs from 0 to 9, so
        // neighbouring curves are not equal.
        children += fmt::format(
            R"({{"x":1,"y":1,"width":9,"height":9,"commands":[{{"op":"M","points":[0,0]}},)"
            R"({{"op":"C","points":[99999,0,0,99999,{},0]}}]}})",
            i % 10);
    }
    Json base = layout(Json::array({page(Json::array())}));
    std::string text = base.dump();
    const std::string vector = R"({"type":"vector","x":76,"y":76,"width":100,"height":100,"children":[)" + children + "]}";
    const std::string marker = R"("blocks":[])";
    // An empty page dumps its blocks as exactly this text, without blanks, and there is one page,
    // so the first match is the right one. The key "blocked" does not match.
    text.replace(text.find(marker), marker.size(), R"("blocks":[)" + vector + "]");
    // Guards the test's premise that the input is large; a small one would prove nothing about
    // memory.
    ASSERT_GT(text.size(), 3'000'000u);
    const fs::path dir = ::drel::testing::temp_root() / fmt::format("drel_smart_wild_{}", ::getpid());
    fs::create_directories(dir);
    std::ofstream(dir / "in.json", std::ios::binary) << text;
    // The time program writes the peak memory in KiB to a file of its own, so that it does not mix
    // with the command's standard error, and passes on the command's exit status.
    const std::string cmd = fmt::format("/usr/bin/time -f %M -o '{0}/mem' '{1}' smart-export-hwpx < '{0}/in.json' "
                                        "> '{0}/out' 2> '{0}/err'",
                                        dir.string(), DREL_BINARY);
    const auto t0 = std::chrono::steady_clock::now();
    const int raw = std::system(cmd.c_str());
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    // Status 1 after a normal exit tells a reported failure from a process stopped by a signal,
    // for example when memory runs out.
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 1);
    std::ifstream err(dir / "err"), mem(dir / "mem");
    std::string line;
    std::getline(err, line);
    EXPECT_EQ(line, "Smart HWPX export failed: Path limit");
    // The output file was created by the shell; nothing was written to it.
    EXPECT_EQ(fs::file_size(dir / "out"), 0u);
    // The last line holds the size (an exit-status note may come first).
    long kib = 0;
    // Lines that do not start with a digit are skipped, so the value left over is the last size
    // found. With none it stays 0, which the next check refuses.
    for (std::string l; std::getline(mem, l);)
        if (!l.empty() && std::isdigit(static_cast<unsigned char>(l[0]))) kib = std::stol(l);
    EXPECT_GT(kib, 0);
    // 300 MiB, passed through memory_bound_kib() for the kind of build the test runs in.
    EXPECT_LT(kib, drel::testing::memory_bound_kib(300 * 1024)) << kib << " KiB";
    // Wall-clock time, with starting the process and reading the input included.
    EXPECT_LT(seconds, 10.0);
    std::printf("wild curves: %.2f s, peak %ld KiB\n", seconds, kib);
    fs::remove_all(dir);
}


// ---- Pages and model after the command -----------------------------------------------

// A document as lines: paragraph texts with their list kind, notes with their
// numbers, equations with their scripts, tables with their cell spans, and
// the contents of headers, footers and text boxes, in document order.
void outline_paragraphs(const model::DocInfo& info, const std::vector<model::HwpParagraph>& paragraphs,
                        const std::string& indent, std::vector<std::string>& out) {
    for (const auto& p : paragraphs) {
        int head = -1;
        // A paragraph whose shape id is outside the table is shown with head -1, so a broken
        // reference stays visible in the outline and does not read past the end.
        if (p.para_shape_id < info.para_shapes.size()) head = int(info.para_shapes[p.para_shape_id].head_type);
        out.push_back(fmt::format("{}p head={} \"{}\"", indent, head, p.text));
        for (const auto& c : p.controls) {
            // Kinds without a branch here, such as bookmarks, links and pictures, leave no line.
            // Two equal outlines therefore say nothing about those; expect_model_as_input() and
            // kinds_in() look at them.
            if (const auto* n = c.note()) {
                out.push_back(fmt::format("{}  note {}", indent, n->number));
                // Nested content goes through the same function with a deeper indent, so a
                // paragraph that moved out of its note or cell changes its line even when its text
                // is the same.
                outline_paragraphs(info, n->paragraphs, indent + "    ", out);
            } else if (const auto* e = c.equation()) {
                out.push_back(fmt::format("{}  equation \"{}\"", indent, e->script));
            } else if (const auto* t = c.table()) {
                out.push_back(fmt::format("{}  table {} cells", indent, t->cells.size()));
                for (const auto& cell : t->cells) {
                    out.push_back(fmt::format("{}    cell {},{} span {}x{}", indent, cell.row, cell.col, cell.row_span,
                                              cell.col_span));
                    outline_paragraphs(info, cell.paragraphs, indent + "      ", out);
                }
            } else if (const auto* h = c.header_footer()) {
                out.push_back(fmt::format("{}  header/footer", indent));
                outline_paragraphs(info, h->paragraphs, indent + "    ", out);
            } else if (const auto* s = c.shape()) {
                const auto* d = s->drawing();
                // A shape without a text box adds nothing to the outline.
                if (d && d->text_box) {
                    out.push_back(fmt::format("{}  text box", indent));
                    outline_paragraphs(info, d->text_box->paragraphs, indent + "    ", out);
                }
            }
        }
    }
}

// Gives strings and not a comparison, so that two documents can be compared with EXPECT_EQ and a
// test can also search the lines for a single entry.
std::vector<std::string> outline(const model::HwpDocument& doc) {
    std::vector<std::string> out;
    for (size_t i = 0; i < doc.sections.size(); ++i) {
        out.push_back(fmt::format("section {}", i));
        outline_paragraphs(doc.doc_info, doc.sections[i].paragraphs, "  ", out);
    }
    return out;
}

// ---- The reopened model against the input -------------------------------------

// A colour as the input writes it ("rrggbb") in the model's byte order.
uint32_t colorref(std::string_view hex) {
    // Red and blue change places: "7030a0" is 0x7030A0, and 0xA0 moved up, 0x30 left in the middle
    // and 0x70 moved down give 0xA03070.
    const uint32_t v = static_cast<uint32_t>(std::stoul(std::string(hex), nullptr, 16));
    return ((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF);
}

// A paragraph of the input: its text as the document holds it, each text
// run with the character it starts at, and its bookmark, link and note runs.
struct InputParagraph {
    std::string text;
    // The pointers lead into the input's Json, which has to outlive this struct and must not be
    // changed in the meantime.
    std::vector<std::pair<size_t, const Json*>> runs;
};

// The paragraph blocks of the input in reading order: a paragraph, then the
// paragraphs of its notes; a table's cells row by row. A note's first
// paragraph starts with its number: two characters in the text.
void input_paragraphs(const Json& blocks, std::vector<InputParagraph>& out, std::vector<const Json*>& cells,
                      bool note = false) {
    for (const Json& block : blocks) {
        if (block.value("type", "") == "table") {
            for (const Json& row : block["rows"])
                for (const Json& c : row["cells"]) {
                    // Cells are recorded before their content, row by row, in the same order as
                    // model_paragraphs() meets them; expect_model_as_input() pairs the two lists
                    // by index.
                    cells.push_back(&c);
                    // The note flag is left at false: a paragraph in a cell does not start with a
                    // note's number.
                    input_paragraphs(c["blocks"], out, cells);
                }
            continue;
        }
        // Pictures, shapes, drawings and charts have no runs and so no paragraph of their own
        // here.
        if (!block.contains("runs")) continue;
        InputParagraph p;
        size_t chars = 0;
        if (const Json* list = block.contains("list") ? &block["list"] : nullptr;
            list && list->value("format", "") == "decimal-leading-zero") {
            // Such numbers are text in the document: index 7 gives "07. ", and the first run
            // starts at character 4. The prefix is plain ASCII, so its bytes and characters are
            // the same in number.
            p.text = fmt::format("{:02}. ", (*list)["index"].get<int>());
            chars = p.text.size();
        }
        // The addresses are compared to find the first block of the list. Later paragraphs of the
        // same note carry no number.
        if (note && &block == &blocks.front()) {
            p.text = "  ";
            chars = 2;
        }
        const size_t at = out.size();
        // Stored before its runs are read, so that the paragraph stands in front of those of its
        // notes.
        out.push_back(std::move(p));
        std::vector<const Json*> notes;
        for (const Json& r : block["runs"]) {
            // Runs without text are recorded too. A bookmark or note run gets the position reached
            // so far and does not move it on.
            out[at].runs.emplace_back(chars, &r);
            if (r.contains("text")) {
                const std::string t = r["text"];
                out[at].text += t;
                // Positions in the model count characters and not bytes; with Korean text the
                // length of the string would point too far.
                chars += base::char_count(t);
            } else if (r.value("break", false)) {
                out[at].text += '\n';
                ++chars;
            }
            if (r.contains("note")) notes.push_back(&r["note"]);
        }
        // Notes wait until the paragraph's runs are done. Their paragraphs then follow directly,
        // in the order in which model_paragraphs() goes from a paragraph into its controls.
        for (const Json* n : notes) input_paragraphs((*n)["paragraphs"], out, cells, true);
    }
}

// The paragraphs of a document in reading order, each followed by those of
// its controls; and its table cells.
void model_paragraphs(const std::vector<model::HwpParagraph>& paragraphs, std::vector<const model::HwpParagraph*>& out,
                      std::vector<const model::HwpCell*>& cells) {
    // Must visit content in the same order as input_paragraphs(), because the results are compared
    // index by index. Headers, footers and text boxes are entered where their control stands.
    for (const auto& p : paragraphs) {
        out.push_back(&p);
        for (const auto& c : p.controls) {
            if (const auto* n = c.note()) model_paragraphs(n->paragraphs, out, cells);
            if (const auto* h = c.header_footer()) model_paragraphs(h->paragraphs, out, cells);
            if (const auto* t = c.table())
                for (const auto& cell : t->cells) {
                    cells.push_back(&cell);
                    model_paragraphs(cell.paragraphs, out, cells);
                }
            // The members of a group are not entered. This agrees with the input side, where text
            // inside a drawing is not a paragraph either.
            if (const auto* s = c.shape())
                if (const auto* d = s->drawing(); d && d->text_box) model_paragraphs(d->text_box->paragraphs, out, cells);
        }
    }
}

// The reopened document holds the input's paragraphs in order with their
// texts; each text run keeps its size, weight, slant, position and colour,
// and its face embeds the very font bytes its key names; a link keeps its
// command, a bookmark its name, a note its number; table cells keep their
// places, spans, fills and border colours.
void expect_model_as_input(const Json& input, const model::HwpDocument& doc) {
    std::map<std::string, std::vector<uint8_t>> font_bytes;
    // Decoded once for each key, since the bytes are compared again for every text run that uses
    // the font.
    for (const auto& [key, entry] : input["fonts"].items()) font_bytes[key] = *base::base64_decode(entry["bytes"].get<std::string>());
    std::vector<InputParagraph> wanted;
    std::vector<const Json*> input_cells;
    for (const Json& page : input["pages"]) input_paragraphs(page["blocks"], wanted, input_cells);
    std::vector<const model::HwpParagraph*> found;
    std::vector<const model::HwpCell*> cells;
    for (const auto& section : doc.sections) model_paragraphs(section.paragraphs, found, cells);
    // Empty paragraphs are dropped from both lists: the document has some that the input does not,
    // such as those that carry floating objects, and they would shift the pairs.
    std::erase_if(wanted, [](const InputParagraph& p) { return p.text.empty(); });
    std::erase_if(found, [](const model::HwpParagraph* p) { return p->text.empty(); });

    std::vector<std::string> wanted_texts, found_texts;
    for (const auto& p : wanted) wanted_texts.push_back(p.text);
    for (const auto* p : found) found_texts.push_back(p->text);
    // The texts are compared as whole lists first. It has to be an assertion, because the loop
    // below takes found[i] for wanted[i].
    ASSERT_EQ(found_texts, wanted_texts);

    const auto& info = doc.doc_info;
    for (size_t i = 0; i < wanted.size(); ++i) {
        const model::HwpParagraph& p = *found[i];
        for (const auto& [start, r] : wanted[i].runs) {
            const std::string where = fmt::format("\"{}\" at {}", p.text, start);
            if (r->contains("text") && !(*r)["text"].get<std::string>().empty()) {
                // The character at the run's start stands for the run. A wrong start would pick up
                // the format of the run before, so this tests the positions as well.
                const auto id = p.char_shape_id_at(start);
                ASSERT_TRUE(id && *id < info.char_shapes.size()) << where;
                const auto& cs = info.char_shapes[*id];
                // The model holds hundredths of a point: 10 becomes 1000. Rounding avoids a value
                // one too low when a fraction is not exact in binary.
                EXPECT_EQ(cs.base_size, std::lround((*r)["size"].get<double>() * 100)) << where;
                EXPECT_EQ(cs.bold, r->value("bold", false)) << where;
                EXPECT_EQ(cs.italic, r->value("italic", false)) << where;
                EXPECT_EQ(cs.superscript, r->value("vertical", "") == "superscript") << where;
                EXPECT_EQ(cs.text_color, colorref(r->value("color", "000000"))) << where;
                const auto& face = info.font_faces.at(0).at(cs.font_ids[0]);
                EXPECT_EQ(face.name, (*r)["font"].get<std::string>()) << where;
                EXPECT_TRUE(face.is_embedded) << where;
                // The font's data is found by its id and not by its place in the list, as a reader
                // of the document would do it.
                const auto content = std::ranges::find_if(doc.bin_data_contents, [&](const model::BinDataContent& c) {
                    return face.embedded_bin_id && c.bin_data_id == *face.embedded_bin_id;
                });
                ASSERT_NE(content, doc.bin_data_contents.end()) << where << ": no embedded font bytes";
                const auto held = content->bin_data_bytes_limited(64u << 20);
                ASSERT_TRUE(held) << where;
                // Compared inside EXPECT_TRUE, so that a failure does not print two whole fonts.
                EXPECT_TRUE(*held == font_bytes.at((*r)["fontKey"].get<std::string>())) << where << ": other font bytes";
            }
            if (r->contains("href")) {
                const model::Field* link = nullptr;
                for (const auto& f : p.field_ranges)
                    if (f.start_char_idx <= start && start < f.end_char_idx) link = p.controls[f.control_idx].field();
                ASSERT_TRUE(link) << where;
                // The target with its "#" and a fixed tail, "#top;1;0;0;" for a link to "top".
                EXPECT_EQ(link->command, (*r)["href"].get<std::string>() + ";1;0;0;") << where;
            }
            if (r->contains("bookmark")) {
                const std::string name = (*r)["bookmark"];
                // The bookmark may stand anywhere in the paragraph; its exact position is not
                // checked here.
                EXPECT_TRUE(std::ranges::any_of(p.controls, [&](const model::Control& c) {
                    return c.bookmark() && c.bookmark()->name == name;
                })) << where << ": bookmark " << name;
            }
            if (r->contains("note")) {
                const int number = (*r)["note"]["number"];
                // A note in the right paragraph with another number fails, so this also covers
                // numbering that goes on over pages.
                EXPECT_TRUE(std::ranges::any_of(p.controls, [&](const model::Control& c) {
                    return c.note() && int(c.note()->number) == number;
                })) << where << ": note " << number;
            }
        }
    }

    // Cells: only tables kept as tables (positioned ones become shapes).
    if (cells.empty()) return;
    // Both lists run row by row, so equal lengths are enough to pair them by index.
    ASSERT_EQ(cells.size(), input_cells.size());
    for (size_t i = 0; i < cells.size(); ++i) {
        const Json& c = *input_cells[i];
        // The ids count from 1 and 0 means none, hence the subtraction at the lookup below.
        ASSERT_GE(cells[i]->border_fill_id, 1);
        EXPECT_EQ(cells[i]->col, c["column"].get<uint32_t>()) << "cell " << i;
        EXPECT_EQ(cells[i]->col_span, c["colspan"].get<uint32_t>()) << "cell " << i;
        EXPECT_EQ(cells[i]->row_span, c["rowspan"].get<uint32_t>()) << "cell " << i;
        const auto& bf = info.border_fills.at(cells[i]->border_fill_id - 1);
        if (c.contains("fill")) {
            ASSERT_TRUE(bf.fill.solid) << "cell " << i;
            EXPECT_EQ(bf.fill.solid->background_color, colorref(c["fill"].get<std::string>())) << "cell " << i;
        }
        // The order in which the model stores a cell's borders. The position in this list is the
        // index into bf.borders; a side that is not in it would give 4 and stop at the assertion.
        static constexpr std::string_view kSides[] = {"left", "right", "top", "bottom"};
        for (const Json& border : c["borders"]) {
            const size_t slot = std::ranges::find(kSides, border["side"].get<std::string>()) - std::begin(kSides);
            ASSERT_LT(slot, 4u);
            EXPECT_EQ(bf.borders[slot].color, colorref(border["color"].get<std::string>()))
                << "cell " << i << " " << kSides[slot];
            // The colour alone would not do: a border can hold one and still have no line to draw.
            // Sides that the input does not name are not checked.
            EXPECT_NE(bf.borders[slot].line_type, 0) << "cell " << i << " " << kSides[slot];
        }
    }
}

// The nodes from the root down to the first text run holding `needle`.
bool path_to_text(const layout::RenderNode& node, std::string_view needle, std::vector<const layout::RenderNode*>& path) {
    // The node goes on the path first and is taken off again if neither it nor its children hold
    // the text. A failed search leaves the path as it was, and a successful one leaves the nodes
    // from the root to the run.
    path.push_back(&node);
    // The needle has to lie within one run. The tests search for a single word, since longer text
    // may be split where the format or the line changes.
    if (const auto* run = node.as<layout::TextRunNode>(); run && run->text.find(needle) != std::string::npos) return true;
    for (const auto& child : node.children)
        if (path_to_text(child, needle, path)) return true;
    path.pop_back();
    return false;
}

// For failure messages: the chain of nodes with their corners shows at which level a text left its
// place.
std::string kinds_of(const std::vector<const layout::RenderNode*>& path) {
    std::string s;
    for (const auto* n : path)
        s += fmt::format("{}({:.2f},{:.2f}) ", layout::render_node_kind_name(n->kind()), n->bbox.x, n->bbox.y);
    return s;
}

// Where a text must land: on page `page`, the first line's top (flow) or the
// text box's corner (positioned).
struct Expected {
    uint32_t page;
    std::string needle;
    // In pixels from the page's corner. x is compared for positioned pages only.
    double x, y;
};

// The export through the plain command, checked as a package: the command's
// bytes reopen without a warning line into the document the builder makes.
void expect_exported(const Json& input, size_t pages, core::DocumentCore& out_core, std::string& out_bytes) {
    // The two output parameters are set at the very end. An assertion that fails here leaves this
    // function only, so callers have to ask HasFatalFailure() before they use them.
    const CommandRun ok = run_command("smart-export-hwpx", input.dump());
    ASSERT_EQ(ok.status, 0) << ok.err;
    ASSERT_TRUE(ok.err.empty()) << ok.err;
    const auto built = build_smart_export_document(input);
    ASSERT_TRUE(built) << built.error();

    const std::vector<uint8_t> bytes(ok.out.begin(), ok.out.end());
    // Set up before loading, so that it catches what the reader writes; an export that can be read
    // only with warnings is a failure.
    base::ScopedWarningCapture warnings;
    auto reopened = core::load_document(bytes);
    ASSERT_TRUE(reopened);
    EXPECT_TRUE(warnings.lines().empty()) << fmt::format("{}", fmt::join(warnings.lines(), "\n"));
    EXPECT_EQ(core::page_count(*reopened), pages);
    // One section for each input page, and with the line above no section running over to a second
    // page.
    EXPECT_EQ(reopened->document.sections.size(), pages);
    // The document built in memory and the one read back from the command's bytes must have the
    // same structure. Text lost or moved by the writer or the reader shows here.
    EXPECT_EQ(outline(reopened->document), outline(*built));
    // The preview the input gave, and the text the builder gathered.
    auto entry = [&](std::string_view name) -> std::string {
        for (const auto& e : reopened->document.extra_entries)
            if (e.name == name) return std::string(e.bytes.begin(), e.bytes.end());
        // A text that no preview would hold, so that a missing entry fails the comparison with a
        // readable message.
        return "(missing)";
    };
    const auto preview = base::base64_decode(input["preview"].get<std::string>());
    ASSERT_TRUE(preview);
    // Compared inside EXPECT_TRUE to keep the image bytes out of the failure message.
    EXPECT_TRUE(entry("Preview/PrvImage.png") == std::string(preview->begin(), preview->end()));
    EXPECT_EQ(entry("Preview/PrvText.txt"), std::string(built->extra_entries.at(0).bytes.begin(),
                                                        built->extra_entries.at(0).bytes.end()));
    // Every page draws without a placeholder for something it could not draw.
    for (uint32_t p = 0; p < pages; ++p) {
        auto tree = core::build_page_tree(*reopened, p, false);
        ASSERT_TRUE(tree) << "page " << p;
        EXPECT_TRUE(layout::find_render_nodes(tree->root, layout::RenderNodeKind::Placeholder).empty()) << "page " << p;
    }
    out_bytes = ok.out;
    // Moved last, because the lambda and the loop above still read from reopened.
    out_core = std::move(*reopened);
}

// Each expected text found on its page and where it belongs: the top of the
// line holding it (flow, 2 px) or the shape holding it (positioned, 0.5 px).
void expect_positions(core::DocumentCore& doc, const std::vector<Expected>& expected, bool positioned) {
    for (const auto& e : expected) {
        auto tree = core::build_page_tree(doc, e.page, false);
        ASSERT_TRUE(tree) << e.needle;
        std::vector<const layout::RenderNode*> path;
        ASSERT_TRUE(path_to_text(tree->root, e.needle, path)) << e.needle << " not on page " << e.page;
        const layout::RenderNode* at = nullptr;
        // Goes from the text run back towards the root and stops at the nearest match, so a text
        // box inside another shape is measured by its own frame.
        for (auto it = path.rbegin(); it != path.rend() && !at; ++it) {
            const auto kind = (*it)->kind();
            if (positioned ? (kind == layout::RenderNodeKind::Rectangle || kind == layout::RenderNodeKind::TextBox)
                           : kind == layout::RenderNodeKind::TextLine)
                at = *it;
        }
        ASSERT_TRUE(at) << e.needle << ": " << kinds_of(path);
        if (positioned) {
            EXPECT_NEAR(at->bbox.x, e.x, 0.5) << e.needle << ": " << kinds_of(path);
            EXPECT_NEAR(at->bbox.y, e.y, 0.5) << e.needle << ": " << kinds_of(path);
        } else {
            // Only the height on the page is compared in flow, within 2 px, as the fonts' line
            // heights are rounded on the way.
            EXPECT_NEAR(at->bbox.y, e.y, 2.0) << e.needle << ": " << kinds_of(path);
        }
    }
}

// A table cell; its borders: top, or all four sides in their own colours.
Json cell(uint32_t column, uint32_t colspan, Json blocks, std::vector<std::string> colors = {"000000"}) {
    // The colours are given in this order, clockwise from the top but starting down the left side,
    // which is not the order the model stores; the input names each side, so nothing depends on
    // it.
    static const char* const kSides[] = {"top", "left", "bottom", "right"};
    Json borders = Json::array();
    // One colour gives a top border only and two give top and left; colours after the fourth are
    // ignored.
    for (size_t i = 0; i < colors.size() && i < 4; ++i)
        borders.push_back(Json{{"side", kSides[i]}, {"size", 1}, {"color", colors[i]}});
    return Json{{"column", column}, {"colspan", colspan}, {"rowspan", 1}, {"padding", {1, 1, 1, 1}},
                {"borders", std::move(borders)}, {"blocks", std::move(blocks)}};
}

TEST(SmartExportPages, FlowLayoutKeepsLinesAndContent) {
    // Heights as a browser measures them: one line of 16 px each.
    auto paragraph = [](Json runs, double x, double y) {
        return ::drel::smart_export::paragraph(std::move(runs), x, y, 400, 16);
    };
    Json note = paragraph(Json::array({run("Echo footnote")}), 0, 0);
    Json item1 = paragraph(Json::array({run("Bravo item")}), 76, 110);
    // Equal ids put the items into one list, and the indices 1 and 2 are what the list counts by
    // itself, so both become numbered paragraphs, head 2 in the outline.
    item1["list"] = {{"ordered", true}, {"index", 1}, {"id", "L"}};
    Json item2 = paragraph(Json::array({run("Charlie item")}), 76, 134);
    item2["list"] = {{"ordered", true}, {"index", 2}, {"id", "L"}};
    // A number the list cannot count itself is written as text.
    Json item7 = paragraph(Json::array({run("Foxtrot item")}), 76, 158);
    item7["list"] = {{"ordered", true}, {"index", 7}, {"id", "Z"}, {"format", "decimal-leading-zero"}};
    // The position 0, 0 is not used: in the flow layout a cell's text stands where its table puts
    // it, which is why "Golf" is expected at 222, just below the table's top at 220.
    const Json golf = paragraph(Json::array({run("Golf "), run("cell", {{"bold", true}, {"color", "7030a0"}})}), 0, 0);
    // Two rows of 20 px and columns of 200 and 100. The first row is one cell across both columns,
    // so the second row's cells test that the column numbers do not slip.
    Json table = {{"type", "table"}, {"x", 76}, {"y", 220}, {"width", 300}, {"height", 40}, {"columns", {200, 100}},
                  {"rows",
                   {{{"height", 20}, {"cells", {set(cell(0, 2, {golf}, {"ff0000", "00b050", "0070c0", "ffc000"}),
                                                    "fill", "f2f2f2")}}},
                    {{"height", 20},
                     {"cells", {cell(0, 1, Json::array(), {"112233"}), cell(1, 1, Json::array(), {"445566", "778899"})}}}}}};
    const Json mono = {{"font", "Nimbus Mono PS"}, {"fontKey", "mono"}, {"size", 12}, {"italic", true},
                       {"color", "1f4e79"}};
    // The blocks stand in the order of their y values. The gaps between them have to be turned
    // into spacing, which is what the positions checked below measure.
    const Json first = Json::array(
        {paragraph(Json::array({Json{{"bookmark", "top"}}, run("Alpha opening "),
                                run("bold", {{"bold", true}, {"color", "c00000"}}), run(" words", mono)}),
                   76, 76),
         item1, item2, item7, table, paragraph(Json::array({run("Hotel after", {{"href", "#top"}})}), 76, 290),
         // Last on its page: the fraction makes its line taller than the 16 px
         // given here, which would push whatever follows.
         paragraph(Json::array({run("Delta note"), Json{{"note", {{"number", 1}, {"paragraphs", {note}}}}},
                                Json{{"math", {{"script", "a over b"}}}, {"size", 12}}}),
                   76, 330)});
    Json note2 = paragraph(Json::array({run("Kilo footnote")}), 0, 0);
    // The second page starts at 300, far below its margin: space above the first paragraph has to
    // be kept as well.
    const Json second = Json::array(
        {paragraph(Json::array({Json{{"bookmark", "second"}}, run("India second page"),
                                Json{{"note", {{"number", 2}, {"paragraphs", {note2}}}}}}),
                   76, 300),
         paragraph(Json::array({run("Juliet back", {{"href", "#second"}, {"size", 9}})}), 76, 340)});
    const Json input = layout(Json::array({page(first), page(second)}));

    core::DocumentCore doc;
    std::string bytes;
    expect_exported(input, 2, doc, bytes);
    // A failed assertion in the helper does not end this test, and doc would still be empty.
    if (::testing::Test::HasFatalFailure()) return;
    // Lists, the note and the equation, the spanning cell, through the model.
    const auto lines = outline(doc.document);
    const std::string all = fmt::format("{}", fmt::join(lines, "\n"));
    EXPECT_NE(all.find("note 1"), std::string::npos) << all;
    EXPECT_NE(all.find("Echo footnote\""), std::string::npos) << all;
    EXPECT_NE(all.find("equation \"a over b\""), std::string::npos) << all;
    // Row span first, then column span: one row high and two columns wide.
    EXPECT_NE(all.find("cell 0,0 span 1x2"), std::string::npos) << all;
    EXPECT_NE(all.find("cell 1,1 span 1x1"), std::string::npos) << all;
    EXPECT_NE(all.find("head=2 \"Bravo item\""), std::string::npos) << all;
    EXPECT_NE(all.find("head=2 \"Charlie item\""), std::string::npos) << all;
    // Head 0 is a paragraph without a list; the number is part of its text.
    EXPECT_NE(all.find("head=0 \"07. Foxtrot item\""), std::string::npos) << all;
    expect_model_as_input(input, doc.document);

    // Page, word and place; a text pushed to the next page fails on its page before its position
    // is compared.
    expect_positions(doc,
                     {{0, "Alpha", 76, 76},
                      {0, "Bravo", 76, 110},
                      {0, "Charlie", 76, 134},
                      {0, "Foxtrot", 76, 158},
                      {0, "Golf", 78, 222},
                      {0, "Delta", 76, 330},
                      {0, "Hotel", 76, 290},
                      {1, "India", 76, 300},
                      {1, "Juliet", 76, 340}},
                     false);
    // The table starts at its input y and keeps its rows' heights.
    auto tree = core::build_page_tree(doc, 0, false);
    ASSERT_TRUE(tree);
    const auto tables = layout::find_render_nodes(tree->root, layout::RenderNodeKind::Table);
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_NEAR(tables[0]->bbox.y, 220, 2.0);
    // The two rows of 20 px together.
    EXPECT_NEAR(tables[0]->bbox.height, 40, 2.0);
    expect_sound_package(bytes, 2);
}

TEST(SmartExportPages, PositionedLayoutPutsTextBoxesInPlace) {
    Json marked = paragraph(Json::array({run("Lima item")}), 100, 260, 200);
    // The marker has a place of its own, 20 px to the left of the text, and the list starts at 3
    // and not at 1.
    marked["list"] = {{"ordered", true}, {"index", 3}, {"id", "P"}, {"marker", {{"x", 80}, {"runs", {run("3.")}}}}};
    Json table = {{"type", "table"}, {"layout", true}, {"x", 100}, {"y", 400}, {"width", 200}, {"height", 40},
                  {"columns", {120, 80}},
                  {"rows",
                   {{{"height", 40},
                     {"cells",
                      {set(cell(0, 1, Json::array({paragraph(Json::array({run("November cell")}), 102, 402, 110)})),
                           "fill", "eeeeee"),
                       cell(1, 1, Json::array())}}}}}};
    // Headers and footers are blocks among the others and are told apart by their region. The
    // remaining blocks are far enough apart for each box to be recognised by its position.
    const Json first = Json::array(
        {set(paragraph(Json::array({run("Papa header", {{"bold", true}})}), 76, 30, 300), "region", "header"),
         paragraph(Json::array({Json{{"bookmark", "juliet"}}, run("Juliet box", {{"color", "00b050"}})}), 100, 120, 200),
         paragraph(Json::array({run("Kilo"), run("2", {{"vertical", "superscript"}, {"size", 12}})}), 100, 200, 200),
         marked,
         paragraph(Json::array({run("Mike "), Json{{"math", {{"script", "x^2"}}}, {"size", 10}}}), 100, 330, 200),
         table,
         set(paragraph(Json::array({run("Quebec footer", {{"size", 8}})}), 76, 1080, 300), "region", "footer")});
    // The link leads back to a bookmark on the first page, so names have to be known across pages,
    // and its run changes to the other font inside the paragraph.
    const Json second = Json::array({paragraph(
        Json::array({run("Oscar late "), run("back", {{"href", "#juliet"}, {"font", "Nimbus Mono PS"}, {"fontKey", "mono"}})}),
        150, 300, 200)});
    const Json input = layout(Json::array({page(first), page(second)}), true);

    core::DocumentCore doc;
    std::string bytes;
    expect_exported(input, 2, doc, bytes);
    if (::testing::Test::HasFatalFailure()) return;
    const auto lines = outline(doc.document);
    const std::string all = fmt::format("{}", fmt::join(lines, "\n"));
    EXPECT_NE(all.find("equation \"x^2\""), std::string::npos) << all;
    // The item is a numbered paragraph inside its text box, although its marker was given as runs.
    EXPECT_NE(all.find("head=2 \"Lima item\""), std::string::npos) << all;
    expect_model_as_input(input, doc.document);

    // The superscript lifts its box by its headroom (ceil(2 * 12 / 3 + 2) = 10
    // px); the marker moves the box's left edge to the marker.
    expect_positions(doc,
                     {{0, "Juliet", 100, 120},
                      {0, "Kilo", 100, 190},
                      {0, "Lima", 80, 260},
                      {0, "Mike", 100, 330},
                      {0, "November", 102, 402},
                      {1, "Oscar", 150, 300}},
                     true);
    // The header and the footer stand where they were measured; the body
    // starts at the page's top margin.
    auto tree = core::build_page_tree(doc, 0, false);
    ASSERT_TRUE(tree);
    for (const auto& [needle, y] : {std::pair{"Papa", 30.0}, std::pair{"Quebec", 1080.0}}) {
        std::vector<const layout::RenderNode*> path;
        ASSERT_TRUE(path_to_text(tree->root, needle, path)) << needle;
        // Searches from the root, so this is the outermost line above the text. Header and footer
        // text is not in a text box and is measured by its line.
        const auto line = std::ranges::find_if(path, [](const layout::RenderNode* n) {
            return n->kind() == layout::RenderNodeKind::TextLine;
        });
        ASSERT_NE(line, path.end()) << needle << ": " << kinds_of(path);
        EXPECT_NEAR((*line)->bbox.y, y, 0.5) << needle << ": " << kinds_of(path);
    }
    const auto& pd = doc.document.sections[0].section_def.page_def;
    // 20 mm in the model's units: the header at 30 px takes 2250 from the top, and the remaining
    // 3419 are the header's area.
    EXPECT_EQ(pd.margin_top + pd.margin_header, 5669u);
    expect_sound_package(bytes, 2);
}


// How many objects of each kind a document holds, in paragraphs, cells,
// notes, headers, footers, text boxes and groups alike: "Shape:Rectangle",
// "Picture", "Equation", "Bookmark" and so on.
void count_kinds(const std::vector<model::HwpParagraph>& paragraphs, std::map<std::string, int>& out);

// Calls count_kinds() for the text in a box, which calls this function for the shapes in its
// paragraphs. That is why the other one is declared in front.
void count_shape(const model::ShapeObject& s, std::map<std::string, int>& out) {
    // Indexed by the numeric value of the shape's kind, so the order has to follow that
    // enumeration and a kind added there needs a name here.
    static constexpr const char* kNames[] = {"Line", "Rectangle", "Ellipse", "Arc",   "Polygon",
                                             "Curve", "Group",    "Picture", "Chart", "Ole"};
    ++out[fmt::format("Shape:{}", kNames[size_t(s.kind())])];
    // A group counts as itself and its children are counted too, however deep they lie.
    if (const auto* g = s.get_if<model::GroupShape>())
        for (const auto& child : g->children) count_shape(child, out);
    if (const auto* d = s.drawing(); d && d->text_box) count_kinds(d->text_box->paragraphs, out);
}

void count_kinds(const std::vector<model::HwpParagraph>& paragraphs, std::map<std::string, int>& out) {
    for (const auto& p : paragraphs)
        for (const auto& c : p.controls) {
            // A shape appears twice in the result, under its control kind here and under "Shape:"
            // with its own kind from count_shape(); numbers of the two sorts must not be added up.
            ++out[std::string(model::control_kind_name(c.kind()))];
            if (const auto* s = c.shape()) count_shape(*s, out);
            if (const auto* n = c.note()) count_kinds(n->paragraphs, out);
            if (const auto* h = c.header_footer()) count_kinds(h->paragraphs, out);
            if (const auto* t = c.table())
                for (const auto& cell : t->cells) count_kinds(cell.paragraphs, out);
        }
}

// The totals are for the whole document, not for a page.
std::map<std::string, int> kinds_in(const model::HwpDocument& doc) {
    std::map<std::string, int> out;
    for (const auto& s : doc.sections) count_kinds(s.paragraphs, out);
    return out;
}

// Every block kind (paragraph, table, picture, shape, vector drawing, chart)
// and every run kind (text, break, bookmark, link, note, equation, inline
// object, inline shape, inline picture), paragraph and page decorations and
// a page background, in both layouts; positioned pages add a header and a
// footer, and their table is taken apart. Each export goes through the
// command and is checked as a package and against its input.
TEST(SmartExportPages, EveryBlockAndRunKindInBothLayouts) {
    // Hides the helper of the same name to give paragraphs a height of one line, 16 px and not 20.
    auto paragraph = [](Json runs, double x, double y, double width = 400, double height = 16) {
        return ::drel::smart_export::paragraph(std::move(runs), x, y, width, height);
    };
    // Has no position of its own: it is used as an inline object in a paragraph, and again in the
    // drawing, where x and y are added.
    const Json tiny_path = {{"width", 12}, {"height", 12}, {"stroke", {{"color", "0000ff"}}}, {"strokeWidth", 1},
                            {"commands", Json::array({Json{{"op", "M"}, {"points", {0, 0}}},
                                                      Json{{"op", "L"}, {"points", {12, 12}}}})}};
    const Json inline_shape = {{"preset", "ellipse"}, {"x", 0},   {"y", 0},         {"width", 12},
                               {"height", 12},        {"fill", "00ff00"}, {"outline", "000000"}, {"outlineWidth", 1}};
    const Json inline_picture = {{"id", "logo"}, {"x", 0}, {"y", 0}, {"width", 16}, {"height", 12}};
    const Json note = paragraph(Json::array({run("Sierra footnote")}), 0, 0);
    // All the run kinds in one paragraph, so that each has to keep its place between the others.
    // The text runs around the break, the note and the objects test that the characters are
    // counted the same way on both sides.
    const Json runs = Json::array(
        {Json{{"bookmark", "start"}}, run("Romeo "), run("bold", {{"bold", true}, {"color", "c00000"}}),
         Json{{"break", true}}, run("H"), run("2", {{"vertical", "subscript"}, {"size", 8}}), run("O "),
         run("back", {{"href", "#start"}, {"italic", true}}), Json{{"note", {{"number", 1}, {"paragraphs", {note}}}}},
         Json{{"math", {{"script", "x over y"}}}, {"size", 10}}, Json{{"object", tiny_path}},
         Json{{"shape", inline_shape}}, Json{{"picture", inline_picture}}, run(" end")});
    Json decorated = paragraph(Json::array({run("Tango decorated")}), 76, 200);
    // A frame slightly larger than the paragraph and a picture at its right end; these belong to
    // the paragraph and are not blocks of the page.
    decorated["decorations"] = Json::array(
        {Json{{"type", "shape"}, {"preset", "roundRect"}, {"radius", 4}, {"x", 74}, {"y", 198}, {"width", 404},
              {"height", 20}, {"fill", "fff2cc"}, {"outline", "bf9000"}, {"outlineWidth", 1}},
         Json{{"type", "picture"}, {"id", "logo"}, {"x", 460}, {"y", 200}, {"width", 16}, {"height", 12}}});
    const Json text_object = {{"kind", "text"}, {"x", 90}, {"y", 330}, {"width", 60}, {"height", 14},
                              {"size", 10},     {"text", "label"},     {"font", "Caladea"}, {"fontKey", "serif"}};
    // Path and text lie together in a group, so the export has to go down one level to find them.
    const Json vector = {{"type", "vector"}, {"x", 76}, {"y", 320}, {"width", 100}, {"height", 40},
                         {"children", Json::array({Json{{"kind", "group"}, {"x", 76}, {"y", 320}, {"width", 100},
                                                        {"height", 40},
                                                        {"children", Json::array({set(set(tiny_path, "x", 80), "y", 325), text_object})}}})}};
    Json first = Json::array(
        {paragraph(runs, 76, 76, 400, 40), decorated,
         Json{{"type", "picture"}, {"id", "logo"}, {"x", 76}, {"y", 230}, {"width", 40}, {"height", 30}},
         Json{{"type", "shape"}, {"preset", "rect"}, {"x", 76}, {"y", 270}, {"width", 60}, {"height", 30},
              {"fill", "dae3f3"}, {"outline", "2f5597"}, {"outlineWidth", 2}},
         vector,
         Json{{"type", "chart"}, {"x", 76}, {"y", 370}, {"width", 200}, {"height", 100}, {"chartXml", chart_xml()}}});
    const Json uniform = paragraph(Json::array({run("Uniform cell")}), 78, 502, 100);
    Json table = {{"type", "table"}, {"x", 76}, {"y", 500}, {"width", 300}, {"height", 40}, {"columns", {150, 150}},
                  {"rows",
                   {{{"height", 20}, {"cells", {set(cell(0, 2, {uniform}, {"ff0000", "00b050", "0070c0", "ffc000"}),
                                                    "fill", "f2f2f2")}}},
                    {{"height", 20},
                     {"cells", {cell(0, 1, Json::array(), {"112233"}), cell(1, 1, Json::array(), {"445566"})}}}}}};
    Json second = Json::array({paragraph(Json::array({run("Victor second")}), 76, 76), table});
    Json page2 = page(second);
    // A4 in pixels, rounded up to whole ones: 210 mm is 793.7 and 297 mm is 1122.5. An empty
    // outline colour and a width of 0 ask for no frame.
    page2["background"] = {{"type", "shape"}, {"preset", "rect"}, {"x", 0},   {"y", 0}, {"width", 794},
                           {"height", 1123},  {"fill", "fafafa"}, {"outline", ""}, {"outlineWidth", 0}};
    // Belongs to the page and stands in its top margin. Given by id without a type, it is the
    // fourth picture counted below.
    page2["decorations"] = Json::array({Json{{"id", "logo"}, {"x", 700}, {"y", 40}, {"width", 40}, {"height", 30}}});

    for (const bool positioned : {false, true}) {
        SCOPED_TRACE(positioned ? "positioned" : "flow");
        // Copied anew for each layout, because the positioned pass adds a header and a footer to
        // it.
        Json pages = Json::array({page(first), page2});
        if (positioned) {
            // Block 1 of the second page is the table; marked like this, it is taken apart into
            // shapes and text boxes.
            pages[1]["blocks"][1]["layout"] = true;
            pages[0]["blocks"].push_back(
                set(paragraph(Json::array({run("Whiskey header")}), 76, 30, 300), "region", "header"));
            pages[0]["blocks"].push_back(
                set(paragraph(Json::array({run("Xray footer", {{"size", 8}})}), 76, 1080, 300), "region", "footer"));
        }
        const Json input = layout(pages, positioned);
        core::DocumentCore doc;
        std::string bytes;
        expect_exported(input, 2, doc, bytes);
        // Also skips the second layout, as there would be nothing to look at in this one.
        if (::testing::Test::HasFatalFailure()) return;
        expect_model_as_input(input, doc.document);
        expect_sound_package(bytes, 2);

        auto kinds = kinds_in(doc.document);
        // Formatted before the lookups below, which add an entry of 0 for a name that was not
        // found; the message lists just the kinds that are there.
        const std::string all = fmt::format("{}", kinds);
        EXPECT_EQ(kinds["Bookmark"], 1) << all;
        EXPECT_EQ(kinds["Footnote"], 1) << all;
        EXPECT_EQ(kinds["Equation"], 1) << all;
        // A link may come back as either of the two control kinds, so their sum is tested.
        EXPECT_GE(kinds["Field"] + kinds["Hyperlink"], 1) << all;
        EXPECT_EQ(kinds["Shape:Curve"], 2) << all;  // inline and in the drawing
        EXPECT_EQ(kinds["Shape:Ellipse"], 1) << all;
        // A lower bound, since the export may use groups of its own besides the one in the
        // drawing.
        EXPECT_GE(kinds["Shape:Group"], 1) << all;
        EXPECT_GE(kinds["Shape:Ole"] + kinds["Shape:Chart"], 1) << all;
        // Inline, beside the paragraph, the block, the page decoration.
        EXPECT_EQ(kinds["Picture"], 4) << all;
        if (positioned) {
            EXPECT_EQ(kinds["Header"], 1) << all;
            EXPECT_EQ(kinds["Footer"], 1) << all;
            // The table's content is still there, as expect_model_as_input() has compared its
            // text, but no table control may be left.
            EXPECT_EQ(kinds["Table"], 0) << all;
        } else {
            EXPECT_EQ(kinds["Table"], 1) << all;
        }
    }
}

}  // namespace
}  // namespace drel::smart_export

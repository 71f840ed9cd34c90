// The export as a whole: flow and positioned layouts built, saved as HWPX,
// reopened and compared through the model; the failure texts of the
// document, page and positioned-block checks; the two commands.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "base/base64.h"
#include "document_core/document_loading.h"
#include "model/model.h"
#include "platform/image.h"
#include "platform/zip_reader.h"
#include "smart_export/document.h"
#include "smart_export/lines.h"
#include "smart_export/smart_export_fixture.h"

namespace drel::smart_export {
namespace {

namespace fs = std::filesystem;

std::string file_base64(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return base::base64_encode(bytes);
}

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
    img.pixels.assign(size_t(w) * h * 4, 128);
    return *platform::encode_png(img);
}

Json run(std::string text, Json extra = Json::object()) {
    Json r = {{"text", std::move(text)}, {"size", 10}, {"font", "DejaVu Sans"}, {"fontKey", "sans"}};
    for (auto& [k, v] : extra.items()) r[k] = v;
    return r;
}

Json paragraph(Json runs, double x, double y, double width = 400, double height = 20) {
    return Json{{"type", "paragraph"}, {"x", x},      {"y", y},         {"width", width},
                {"height", height},    {"line", 16}, {"runs", std::move(runs)}};
}

Json page(Json blocks, Json extra = Json::object()) {
    Json p = {{"paper", {{"widthMm", 210}, {"heightMm", 297}, {"marginsMm", {20, 20, 20, 20}}}},
              {"blocked", Json::array()},
              {"blocks", std::move(blocks)}};
    for (auto& [k, v] : extra.items()) p[k] = v;
    return p;
}

Json layout(Json pages, bool positioned = false) {
    Json in = {{"version", 1},
               {"fonts",
                {{"sans", {{"bytes", file_base64("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")}, {"extension", "ttf"}}},
                 {"mono",
                  {{"bytes", file_base64("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf")}, {"extension", "ttf"}}}}},
               {"preview", preview_png()},
               {"pages", std::move(pages)}};
    in["pictures"]["logo"]["bytes"] = base::base64_encode(tiny_png(4, 3));
    if (positioned) in["layoutMode"] = "positioned";
    return in;
}

Json set(Json j, const std::string& key, Json value) {
    j[key] = std::move(value);
    return j;
}

Json path_object(double x, double y) {
    return Json{{"x", x}, {"y", y}, {"width", 20}, {"height", 20}, {"stroke", Json::object()}, {"strokeWidth", 1},
                {"commands", Json::array({Json{{"op", "M"}, {"points", {0, 0}}}, Json{{"op", "L"}, {"points", {20, 0}}},
                                          Json{{"op", "C"}, {"points", {20, 10, 10, 20, 0, 20}}},
                                          Json{{"op", "Z"}, {"points", Json::array()}}})}};
}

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
    Json blocks = Json::array();
    blocks.push_back(paragraph(Json::array({Json{{"bookmark", "intro"}}, run("Hello "),
                                            run("bold", {{"bold", true}, {"color", "ff0000"}}),
                                            run(" link", {{"href", "#intro"}})}),
                               76, 76));
    blocks.push_back({{"type", "picture"}, {"id", "logo"}, {"x", 76}, {"y", 100}, {"width", 40}, {"height", 30}});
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

std::vector<std::string> texts_of(const model::HwpDocument& doc) {
    std::vector<std::string> out;
    for (const auto& s : doc.sections)
        for (const auto& p : s.paragraphs)
            if (!p.text.empty()) out.push_back(p.text);
    return out;
}

TEST(SmartExportDocument, FlowLayoutSavedAndReopened) {
    const Json input = layout(Json::array({page(rich_blocks()), page(Json::array({paragraph(
                                                                     Json::array({run("second page")}), 76, 76)}))}));
    const auto doc = build_smart_export_document(input);
    ASSERT_TRUE(doc) << doc.error();
    EXPECT_EQ(doc->sections.size(), 2u);
    EXPECT_EQ(doc->doc_properties.section_count, 2);
    // Fonts in key order: mono 1, sans 2; then one stored picture (3).
    ASSERT_GE(doc->bin_data_contents.size(), 3u);
    EXPECT_EQ(doc->bin_data_contents[0].extension, "ttf");
    EXPECT_EQ(doc->bin_data_contents[0].bin_data_size(),
              fs::file_size("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"));
    size_t pngs = 0, charts = 0;
    for (const auto& c : doc->bin_data_contents) {
        pngs += c.extension == "png";
        charts += c.extension == "ooxml_chart";
    }
    EXPECT_EQ(pngs, 1u);
    EXPECT_EQ(charts, 1u);
    ASSERT_EQ(doc->extra_entries.size(), 2u);
    EXPECT_EQ(doc->extra_entries[0].name, "Preview/PrvText.txt");

    const auto bytes = smart_export_hwpx(input, false);
    ASSERT_TRUE(bytes) << bytes.error();
    auto reopened = core::load_document(*bytes);
    ASSERT_TRUE(reopened);
    EXPECT_EQ(core::page_count(*reopened), 2u);
    const auto texts = texts_of(reopened->document);
    ASSERT_FALSE(texts.empty());
    EXPECT_NE(texts.front().find("Hello bold link"), std::string::npos) << texts.front();
}

TEST(SmartExportDocument, PositionedLayout) {
    Json blocks = Json::array();
    blocks.push_back(set(paragraph(Json::array({run("Header")}), 76, 30), "region", "header"));
    blocks.push_back(paragraph(Json::array({run("x"), run("2", {{"vertical", "superscript"}, {"size", 12}})}), 100, 5,
                               200, 20));
    blocks.push_back(set(paragraph(Json::array({run("Aligned")}), 100, 300, 200, 30), "verticalAlign", "bottom"));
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
    const auto& anchor = doc->sections[0].paragraphs.at(0);
    // Header, text box, text box, fill, border, cell text box, shape.
    ASSERT_EQ(anchor.controls.size(), 7u);
    EXPECT_TRUE(anchor.controls[0].header_footer());
    EXPECT_EQ(doc->sections[0].section_def.page_def.margin_header, 2250u);
    const auto& sup = shape_object_inner(*anchor.controls[1].shape());
    EXPECT_EQ(sup.z_order, 11);
    EXPECT_EQ(sup.vertical_offset, 0);  // y 5 less the 5 px headroom
    EXPECT_EQ(sup.horizontal_offset, 7500);
    EXPECT_EQ(anchor.controls[1].shape()->drawing()->text_box->margins[2], 375);
    const auto& bottom = *anchor.controls[2].shape();
    EXPECT_EQ(bottom.common().height, 2250u);
    EXPECT_EQ(bottom.drawing()->text_box->vert_align, model::VertAlign::Bottom);
    const auto& border = shape_object_inner(*anchor.controls[4].shape());
    EXPECT_EQ(border.width, 75u);
    EXPECT_EQ(border.height, 3000u);
    EXPECT_EQ(shape_object_inner(*anchor.controls[6].shape()).vertical_offset, 37500);

    const auto bytes = smart_export_hwpx(input, false);
    ASSERT_TRUE(bytes) << bytes.error();
    auto reopened = core::load_document(*bytes);
    ASSERT_TRUE(reopened);
    EXPECT_EQ(core::page_count(*reopened), 1u);
}

TEST(SmartExportDocument, FailureTexts) {
    auto with = [](Json input, const std::string& pointer, Json value) {
        input[Json::json_pointer(pointer)] = std::move(value);
        return input;
    };
    const Json base = layout(Json::array({page(Json::array({paragraph(Json::array({run("a")}), 76, 76)}))}));
    Json many = Json::array();
    for (int i = 0; i < 51; ++i) many.push_back(page(Json::array()));
    Json fonts17 = Json::object();
    for (int i = 0; i < 17; ++i) fonts17[fmt::format("f{}", i)] = Json{{"bytes", "!"}};
    const std::string otto11 = base::base64_encode(std::vector<uint8_t>{'O', 'T', 'T', 'O', 0, 0, 0, 0, 0, 0, 0});
    const std::string otto12 = base::base64_encode(std::vector<uint8_t>{'O', 'T', 'T', 'O', 0, 0, 0, 0, 0, 0, 0, 0});
    const std::pair<Json, std::string> cases[] = {
        {with(base, "/version", 1.0), "Unsupported IR"},
        {with(base, "/version", "1"), "Unsupported IR"},
        {with(base, "/pages", many), "Page limit"},
        {with(base, "/pages", Json::array()), "Page limit"},
        {with(base, "/pages", nullptr), "Invalid pages"},
        {with(base, "/fonts", nullptr), "FONT_UNAVAILABLE"},
        {with(base, "/fonts", fonts17), "Font limit"},
        {with(base, "/fonts", {{"a", {{"bytes", otto11}, {"extension", "otf"}}}}), "Invalid font"},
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
        {with(base, "/preview", base::base64_encode(std::vector<uint8_t>{0x89, 'P', 'N', 'G', 13, 10, 26})),
         "Invalid preview"},
        {with(base, "/preview", nullptr), "Invalid preview"},
        {with(base, "/pages/0/blocks/0/runs", Json::array({run("go", {{"href", "#nowhere"}})})),
         "Missing bookmark target"},
    };
    for (const auto& [input, text] : cases) {
        const auto doc = build_smart_export_document(input);
        ASSERT_FALSE(doc) << text;
        EXPECT_EQ(doc.error(), text);
    }
    // A font of exactly 12 bytes with its signature passes.
    const auto twelve = build_smart_export_document(
        with(with(base, "/fonts", {{"a", {{"bytes", otto12}, {"extension", "otf"}}}}), "/pages/0/blocks", Json::array()));
    EXPECT_TRUE(twelve) << twelve.error();
}

TEST(SmartExportDocument, PositionedFailureTexts) {
    auto positioned = [](Json block) {
        return layout(Json::array({page(Json::array({std::move(block)}))}), true);
    };
    Json middle = set(paragraph(Json::array({run("a")}), 100, 100), "verticalAlign", "middle");
    Json marker = paragraph(Json::array({run("a")}), 30, 100);
    marker["list"] = {{"marker", {{"x", 40}}}};
    Json deep = paragraph(Json::array({run("a")}), 10, 10);
    for (int i = 0; i < 13; ++i) {
        Json outer = paragraph(Json::array({run("a")}), 10, 10);
        outer["decorations"] = Json::array({deep});
        deep = outer;
    }
    const std::pair<Json, std::string> cases[] = {
        {positioned(middle), "Invalid paragraph vertical alignment"},
        {positioned(marker), "Invalid list marker origin"},
        {positioned(deep), "Node limit"},
    };
    for (const auto& [input, text] : cases) {
        const auto doc = build_smart_export_document(input);
        ASSERT_FALSE(doc) << text;
        EXPECT_EQ(doc.error(), text);
    }
}

// ---- The commands -------------------------------------------------------------------

struct CommandRun {
    int status = -1;
    std::string out, err;
};

CommandRun run_command(const std::string& command, const std::string& input) {
    const fs::path dir = fs::temp_directory_path() / fmt::format("drel_smart_{}", ::getpid());
    fs::create_directories(dir);
    {
        std::ofstream(dir / "in.json", std::ios::binary) << input;
    }
    const std::string cmd = fmt::format("'{}' {} < '{}' > '{}' 2> '{}'", DREL_BINARY, command,
                                        (dir / "in.json").string(), (dir / "out").string(), (dir / "err").string());
    CommandRun r;
    const int raw = std::system(cmd.c_str());
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    auto slurp = [](const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    r.out = slurp(dir / "out");
    r.err = slurp(dir / "err");
    fs::remove_all(dir);
    return r;
}

TEST(SmartExportCommands, PackageOnSuccessAndOneLineOnFailure) {
    const Json input = layout(Json::array({page(rich_blocks())}));
    const CommandRun ok = run_command("smart-export-hwpx", input.dump());
    ASSERT_EQ(ok.status, 0) << ok.err;
    EXPECT_TRUE(ok.err.empty()) << ok.err;
    ASSERT_GT(ok.out.size(), 4u);
    EXPECT_EQ(ok.out.substr(0, 2), "PK");
    // Every XML part is well-formed for an independent checker.
    const fs::path dir = fs::temp_directory_path() / fmt::format("drel_smart_pkg_{}", ::getpid());
    fs::create_directories(dir);
    std::ofstream(dir / "out.hwpx", std::ios::binary) << ok.out;
    EXPECT_EQ(std::system(fmt::format("unzip -tq '{}' >/dev/null", (dir / "out.hwpx").string()).c_str()), 0);
    if (std::system("command -v xmllint >/dev/null 2>&1") == 0) {
        ASSERT_EQ(std::system(fmt::format("cd '{}' && unzip -q out.hwpx -d x", dir.string()).c_str()), 0);
        const std::string lint = fmt::format(
            "cd '{}/x' && find . -name '*.xml' -o -name '*.hpf' -o -name '*.rdf' | xargs -r xmllint --noout",
            dir.string());
        EXPECT_EQ(std::system(lint.c_str()), 0);
    }
    fs::remove_all(dir);

    const CommandRun bad = run_command("smart-export-hwpx", R"({"version": 1.0})");
    EXPECT_EQ(bad.status, 1);
    EXPECT_TRUE(bad.out.empty());
    EXPECT_EQ(bad.err, "Smart HWPX export failed: Unsupported IR\n");
    const CommandRun bad_auto = run_command("smart-export-hwpx-auto", "{} x");
    EXPECT_EQ(bad_auto.status, 1);
    EXPECT_TRUE(bad_auto.out.empty());
    EXPECT_EQ(bad_auto.err, "Smart HWPX auto export failed: Invalid IR\n");
}

TEST(SmartExportCommands, OverflowingPagesOnlyForThePlainCommand) {
    Json blocks = Json::array();
    for (int i = 0; i < 120; ++i)
        blocks.push_back(paragraph(Json::array({run(fmt::format("line {}", i))}), 76, 76 + 10.0 * i, 400, 10));
    const Json input = layout(Json::array({page(blocks), page(blocks)}));
    const CommandRun plain = run_command("smart-export-hwpx", input.dump());
    EXPECT_EQ(plain.status, 1);
    EXPECT_TRUE(plain.out.empty());
    EXPECT_EQ(plain.err, "Smart HWPX export failed: Native page overflow\n");
    const CommandRun automatic = run_command("smart-export-hwpx-auto", input.dump());
    EXPECT_EQ(automatic.status, 0) << automatic.err;
    EXPECT_EQ(automatic.out.substr(0, 2), "PK");
}

TEST(SmartExportCommands, WildCurvesFailFastWithinMemory) {
    // 50,000 cubics that never flatten: the export-wide point budget stops
    // them long before they are all built.
    std::string children;
    for (int i = 0; i < 50000; ++i) {
        if (i) children += ',';
        children += fmt::format(
            R"({{"x":1,"y":1,"width":9,"height":9,"commands":[{{"op":"M","points":[0,0]}},)"
            R"({{"op":"C","points":[99999,0,0,99999,{},0]}}]}})",
            i % 10);
    }
    Json base = layout(Json::array({page(Json::array())}));
    std::string text = base.dump();
    const std::string vector = R"({"type":"vector","x":76,"y":76,"width":100,"height":100,"children":[)" + children + "]}";
    const std::string marker = R"("blocks":[])";
    text.replace(text.find(marker), marker.size(), R"("blocks":[)" + vector + "]");
    ASSERT_GT(text.size(), 3'000'000u);
    const fs::path dir = fs::temp_directory_path() / fmt::format("drel_smart_wild_{}", ::getpid());
    fs::create_directories(dir);
    std::ofstream(dir / "in.json", std::ios::binary) << text;
    const std::string cmd = fmt::format("/usr/bin/time -f %M -o '{0}/mem' '{1}' smart-export-hwpx < '{0}/in.json' "
                                        "> '{0}/out' 2> '{0}/err'",
                                        dir.string(), DREL_BINARY);
    const auto t0 = std::chrono::steady_clock::now();
    const int raw = std::system(cmd.c_str());
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 1);
    std::ifstream err(dir / "err"), mem(dir / "mem");
    std::string line;
    std::getline(err, line);
    EXPECT_EQ(line, "Smart HWPX export failed: Path limit");
    EXPECT_EQ(fs::file_size(dir / "out"), 0u);
    // The last line holds the size (an exit-status note may come first).
    long kib = 0;
    for (std::string l; std::getline(mem, l);)
        if (!l.empty() && std::isdigit(static_cast<unsigned char>(l[0]))) kib = std::stol(l);
    EXPECT_GT(kib, 0);
    EXPECT_LT(kib, 300 * 1024) << kib << " KiB";
    EXPECT_LT(seconds, 10.0);
    std::printf("wild curves: %.2f s, peak %ld KiB\n", seconds, kib);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace drel::smart_export

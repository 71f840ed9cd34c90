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


// ---- Pages and model after the command -----------------------------------------------

// A document as lines: paragraph texts with their list kind, notes with their
// numbers, equations with their scripts, tables with their cell spans, and
// the contents of headers, footers and text boxes, in document order.
void outline_paragraphs(const model::DocInfo& info, const std::vector<model::HwpParagraph>& paragraphs,
                        const std::string& indent, std::vector<std::string>& out) {
    for (const auto& p : paragraphs) {
        int head = -1;
        if (p.para_shape_id < info.para_shapes.size()) head = int(info.para_shapes[p.para_shape_id].head_type);
        out.push_back(fmt::format("{}p head={} \"{}\"", indent, head, p.text));
        for (const auto& c : p.controls) {
            if (const auto* n = c.note()) {
                out.push_back(fmt::format("{}  note {}", indent, n->number));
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
                if (d && d->text_box) {
                    out.push_back(fmt::format("{}  text box", indent));
                    outline_paragraphs(info, d->text_box->paragraphs, indent + "    ", out);
                }
            }
        }
    }
}

std::vector<std::string> outline(const model::HwpDocument& doc) {
    std::vector<std::string> out;
    for (size_t i = 0; i < doc.sections.size(); ++i) {
        out.push_back(fmt::format("section {}", i));
        outline_paragraphs(doc.doc_info, doc.sections[i].paragraphs, "  ", out);
    }
    return out;
}

// The nodes from the root down to the first text run holding `needle`.
bool path_to_text(const layout::RenderNode& node, std::string_view needle, std::vector<const layout::RenderNode*>& path) {
    path.push_back(&node);
    if (const auto* run = node.as<layout::TextRunNode>(); run && run->text.find(needle) != std::string::npos) return true;
    for (const auto& child : node.children)
        if (path_to_text(child, needle, path)) return true;
    path.pop_back();
    return false;
}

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
    double x, y;
};

// The export through the plain command, checked as a package: the command's
// bytes reopen without a warning line into the document the builder makes.
void expect_exported(const Json& input, size_t pages, core::DocumentCore& out_core, std::string& out_bytes) {
    const CommandRun ok = run_command("smart-export-hwpx", input.dump());
    ASSERT_EQ(ok.status, 0) << ok.err;
    ASSERT_TRUE(ok.err.empty()) << ok.err;
    const auto built = build_smart_export_document(input);
    ASSERT_TRUE(built) << built.error();

    const std::vector<uint8_t> bytes(ok.out.begin(), ok.out.end());
    base::ScopedWarningCapture warnings;
    auto reopened = core::load_document(bytes);
    ASSERT_TRUE(reopened);
    EXPECT_TRUE(warnings.lines().empty()) << fmt::format("{}", fmt::join(warnings.lines(), "\n"));
    EXPECT_EQ(core::page_count(*reopened), pages);
    EXPECT_EQ(reopened->document.sections.size(), pages);
    EXPECT_EQ(outline(reopened->document), outline(*built));
    // Every page draws without a placeholder for something it could not draw.
    for (uint32_t p = 0; p < pages; ++p) {
        auto tree = core::build_page_tree(*reopened, p, false);
        ASSERT_TRUE(tree) << "page " << p;
        EXPECT_TRUE(layout::find_render_nodes(tree->root, layout::RenderNodeKind::Placeholder).empty()) << "page " << p;
    }
    out_bytes = ok.out;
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
            EXPECT_NEAR(at->bbox.y, e.y, 2.0) << e.needle << ": " << kinds_of(path);
        }
    }
}

// export-pdf draws every page of the package, one by one and all together.
void expect_pdf_pages(const std::string& package, uint32_t pages) {
    const fs::path dir = drel::testing::make_temp_dir("smart_pdf");
    const fs::path file = dir / "out.hwpx";
    std::ofstream(file, std::ios::binary) << package;
    auto count_pages = [](const fs::path& pdf) {
        std::ifstream in(pdf, std::ios::binary);
        const std::string s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        size_t n = 0;
        for (size_t at = s.find("/Type /Page"); at != std::string::npos; at = s.find("/Type /Page", at + 1))
            if (s.compare(at, 12, "/Type /Pages") != 0) ++n;
        return n;
    };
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
}

Json cell(uint32_t column, uint32_t colspan, Json blocks) {
    return Json{{"column", column}, {"colspan", colspan}, {"rowspan", 1}, {"padding", {1, 1, 1, 1}},
                {"borders", Json::array({Json{{"side", "top"}, {"size", 1}, {"color", "000000"}}})},
                {"blocks", std::move(blocks)}};
}

TEST(SmartExportPages, FlowLayoutKeepsLinesAndContent) {
    // Heights as a browser measures them: one line of 16 px each.
    auto paragraph = [](Json runs, double x, double y) {
        return ::drel::smart_export::paragraph(std::move(runs), x, y, 400, 16);
    };
    Json note = paragraph(Json::array({run("Echo footnote")}), 0, 0);
    Json item1 = paragraph(Json::array({run("Bravo item")}), 76, 110);
    item1["list"] = {{"ordered", true}, {"index", 1}, {"id", "L"}};
    Json item2 = paragraph(Json::array({run("Charlie item")}), 76, 134);
    item2["list"] = {{"ordered", true}, {"index", 2}, {"id", "L"}};
    Json table = {{"type", "table"}, {"x", 76}, {"y", 220}, {"width", 300}, {"height", 40}, {"columns", {200, 100}},
                  {"rows",
                   {{{"height", 20}, {"cells", {cell(0, 2, Json::array())}}},
                    {{"height", 20}, {"cells", {cell(0, 1, Json::array()), cell(1, 1, Json::array())}}}}}};
    const Json first = Json::array(
        {paragraph(Json::array({Json{{"bookmark", "top"}}, run("Alpha opening words")}), 76, 76), item1, item2,
         table, paragraph(Json::array({run("Hotel after", {{"href", "#top"}})}), 76, 290),
         // Last on its page: the fraction makes its line taller than the 16 px
         // given here, which would push whatever follows.
         paragraph(Json::array({run("Delta note"), Json{{"note", {{"number", 1}, {"paragraphs", {note}}}}},
                                Json{{"math", {{"script", "a over b"}}}, {"size", 12}}}),
                   76, 330)});
    const Json second = Json::array({paragraph(Json::array({run("India second page")}), 76, 300)});
    const Json input = layout(Json::array({page(first), page(second)}));

    core::DocumentCore doc;
    std::string bytes;
    expect_exported(input, 2, doc, bytes);
    if (::testing::Test::HasFatalFailure()) return;
    // Lists, the note and the equation, the spanning cell, through the model.
    const auto lines = outline(doc.document);
    const std::string all = fmt::format("{}", fmt::join(lines, "\n"));
    EXPECT_NE(all.find("note 1"), std::string::npos) << all;
    EXPECT_NE(all.find("Echo footnote\""), std::string::npos) << all;
    EXPECT_NE(all.find("equation \"a over b\""), std::string::npos) << all;
    EXPECT_NE(all.find("cell 0,0 span 1x2"), std::string::npos) << all;
    EXPECT_NE(all.find("cell 1,1 span 1x1"), std::string::npos) << all;
    EXPECT_NE(all.find("head=2 \"Bravo item\""), std::string::npos) << all;
    EXPECT_NE(all.find("head=2 \"Charlie item\""), std::string::npos) << all;

    expect_positions(doc,
                     {{0, "Alpha", 76, 76},
                      {0, "Bravo", 76, 110},
                      {0, "Charlie", 76, 134},
                      {0, "Delta", 76, 330},
                      {0, "Hotel", 76, 290},
                      {1, "India", 76, 300}},
                     false);
    // The table starts at its input y and keeps its rows' heights.
    auto tree = core::build_page_tree(doc, 0, false);
    ASSERT_TRUE(tree);
    const auto tables = layout::find_render_nodes(tree->root, layout::RenderNodeKind::Table);
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_NEAR(tables[0]->bbox.y, 220, 2.0);
    EXPECT_NEAR(tables[0]->bbox.height, 40, 2.0);
    expect_pdf_pages(bytes, 2);
}

TEST(SmartExportPages, PositionedLayoutPutsTextBoxesInPlace) {
    Json marked = paragraph(Json::array({run("Lima item")}), 100, 260, 200);
    marked["list"] = {{"ordered", true}, {"index", 3}, {"id", "P"}, {"marker", {{"x", 80}, {"runs", {run("3.")}}}}};
    Json table = {{"type", "table"}, {"layout", true}, {"x", 100}, {"y", 400}, {"width", 200}, {"height", 40},
                  {"columns", {120, 80}},
                  {"rows",
                   {{{"height", 40},
                     {"cells",
                      {set(cell(0, 1, Json::array({paragraph(Json::array({run("November cell")}), 102, 402, 110)})),
                           "fill", "eeeeee"),
                       cell(1, 1, Json::array())}}}}}};
    const Json first = Json::array(
        {paragraph(Json::array({run("Juliet box")}), 100, 120, 200),
         paragraph(Json::array({run("Kilo"), run("2", {{"vertical", "superscript"}, {"size", 12}})}), 100, 200, 200),
         marked,
         paragraph(Json::array({run("Mike "), Json{{"math", {{"script", "x^2"}}}, {"size", 10}}}), 100, 330, 200),
         table});
    const Json second = Json::array({paragraph(Json::array({run("Oscar late")}), 150, 300, 200)});
    const Json input = layout(Json::array({page(first), page(second)}), true);

    core::DocumentCore doc;
    std::string bytes;
    expect_exported(input, 2, doc, bytes);
    if (::testing::Test::HasFatalFailure()) return;
    const auto lines = outline(doc.document);
    const std::string all = fmt::format("{}", fmt::join(lines, "\n"));
    EXPECT_NE(all.find("equation \"x^2\""), std::string::npos) << all;
    EXPECT_NE(all.find("head=2 \"Lima item\""), std::string::npos) << all;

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
    expect_pdf_pages(bytes, 2);
}

}  // namespace
}  // namespace drel::smart_export

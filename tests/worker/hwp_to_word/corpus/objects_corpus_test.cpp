// The corpus's charts, OLE objects and form controls through the conversion,
// checked in the written DOCX by an independent reading (zipfile,
// ElementTree, olefile, and the office suite's PDF of it when installed):
// the HWPX chart keeps its chart part and is drawn, the OLE object keeps its
// compound file behind its metafile preview, the combo box keeps its list
// item, and the objects without any preview refuse with one blocked item.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "docx/write/docx_writer.h"
#include "parser/hwp5.h"
#include "parser/ole_container.h"
#include "wmf/converter/player.h"
#include "support/corpus.h"
#include "worker/hwp_to_word/hwp_to_word.h"
#include "support/temp_dir.h"

namespace mirn::hwp_to_word {
namespace {

namespace fs = std::filesystem;
using namespace testing;

struct Converted {
    std::shared_ptr<drel::model::HwpDocument> hwp;
    worker::ExportReport report;
    std::expected<tressel::doc::WordDocument, std::string> word = std::unexpected(std::string("not run"));
};

std::optional<Converted> convert(const std::string& name) {
    const fs::path path = corpus_dir() / name;
    if (!fs::exists(path)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    auto bytes = std::make_shared<const std::vector<uint8_t>>(std::istreambuf_iterator<char>(in),
                                                              std::istreambuf_iterator<char>());
    auto hwp = drel::parser::parse_document(bytes);
    if (!hwp) return std::nullopt;
    Converted c;
    c.hwp = std::make_shared<drel::model::HwpDocument>(std::move(*hwp));
    c.word = convert_hwp_to_word(*c.hwp, c.report);
    return c;
}

// Writes the DOCX and reads it with check_objects.py.
nlohmann::json check_docx(const tressel::doc::WordDocument& word, const std::string& stem) {
    auto docx = tressel::docx::write_docx(word);
    EXPECT_TRUE(docx);
    if (!docx) return {};
    const fs::path work = ::drel::testing::temp_root() / ("objects-corpus-" + std::to_string(::getpid())) / stem;
    fs::remove_all(work);
    fs::create_directories(work);
    const fs::path out = work / (stem + ".docx");
    {
        std::ofstream o(out, std::ios::binary);
        o.write(reinterpret_cast<const char*>(docx->data()), static_cast<std::streamsize>(docx->size()));
    }
    const std::string cmd = "/usr/bin/python3 '" + std::string(HWP_TO_DOCX_SCRIPT_DIR) + "/check_objects.py' '" +
                            out.string() + "' '" + work.string() + "' 2>&1";
    FILE* p = ::popen(cmd.c_str(), "r");
    std::string text;
    char buf[4096];
    for (size_t n; p && (n = fread(buf, 1, sizeof buf, p)) > 0;) text.append(buf, n);
    if (p) ::pclose(p);
    fs::remove_all(work.parent_path());
    auto j = nlohmann::json::parse(text, nullptr, false);
    EXPECT_FALSE(j.is_discarded()) << text;
    return j;
}

size_t count_items(const worker::ExportReport& r, std::string_view code) {
    size_t n = 0;
    for (const auto& i : r.items) n += i.reasonCode == code;
    return n;
}

TEST(ObjectsCorpus, PackageChartKeepsItsChartPart) {
    auto c = convert("hwpx/hwpxlib__err20230426-chart.hwpx");
    if (!c) GTEST_SKIP() << "corpus file not present";
    ASSERT_TRUE(c->word) << c->word.error();
    EXPECT_EQ(count_items(c->report, "PRESERVED_NATIVE_CHART"), 1u);
    EXPECT_EQ(c->report.source.charts, 1u);
    const auto j = check_docx(*c->word, "chart");
    ASSERT_EQ(j["charts"].size(), 1u) << j.dump();
    const auto& chart = j["charts"][0];
    EXPECT_TRUE(std::string(chart["name"]).starts_with("word/charts/hwpChart"));
    EXPECT_EQ(chart["type"], "application/vnd.openxmlformats-officedocument.drawingml.chart+xml");
    EXPECT_EQ(chart["root"], "{http://schemas.openxmlformats.org/drawingml/2006/chart}chartSpace");
    EXPECT_TRUE(chart["referenced"]);
    EXPECT_EQ(chart["series"], nlohmann::json::array({"계열 1", "계열 2", "계열 3"}));
    // The office suite draws it: its legend's series names are in the PDF's text.
    if (j.contains("pdf_text")) {
        const std::string text = j["pdf_text"];
        for (const char* s : {"계열 1", "계열 2", "계열 3"}) EXPECT_NE(text.find(s), std::string::npos) << s;
    }
}

// The same object as an HWP 5 storage and as a package item (which keeps
// the length of the storage stream in front of the compound file and lists
// itself as not embedded).
TEST(ObjectsCorpus, OleObjectKeepsItsCompoundFileAndPreview) {
    for (const char* name : {"hwp5/hwplib__ole-object.hwp", "hwpx/hwpxlib__SimpleOLE.hwpx"}) {
        SCOPED_TRACE(name);
        auto c = convert(name);
        if (!c) continue;
        ASSERT_TRUE(c->word) << c->word.error();
        EXPECT_EQ(count_items(c->report, "PRESERVED_OLE_OBJECT"), 1u);

        // The item's presentation is a metafile picture (clipboard format 3),
        // taken out as a WMF file our own player reads; its native data is a BMP.
        const drel::model::BinDataContent* item = nullptr;
        for (const auto& b : c->hwp->bin_data_contents)
            if (b.extension == "OLE" || b.extension == "ole") item = &b;
        ASSERT_NE(item, nullptr);
        auto bytes = item->bin_data_bytes_limited(52428800);
        ASSERT_TRUE(bytes);
        auto contents = drel::parser::read_ole_chart(*bytes);
        ASSERT_TRUE(contents);
        ASSERT_TRUE(contents->preview_wmf);
        EXPECT_FALSE(contents->preview_emf);
        ASSERT_TRUE(contents->native_image);
        EXPECT_EQ(contents->native_image->kind, drel::parser::OleImageKind::Bmp);
        auto svg = drel::wmf::play_wmf_to_svg(drel::wmf::new_wmf_player_state(), *contents->preview_wmf);
        ASSERT_TRUE(svg);
        EXPECT_GT(svg->size(), 1000u);

        const auto j = check_docx(*c->word, "ole");
        ASSERT_EQ(j["embeddings"].size(), 1u) << j.dump();
        const auto& e = j["embeddings"][0];
        EXPECT_EQ(e["type"], "application/vnd.openxmlformats-officedocument.oleObject");
        EXPECT_TRUE(e["cfb"]);
        EXPECT_TRUE(e["native_bmp"]);
        EXPECT_EQ(e["streams"], nlohmann::json::array({"\x01" "CompObj", "\x01" "Ole", "\x01" "Ole10Native", "\x02" "OlePres000"}));
        ASSERT_EQ(j["previews"].size(), 1u);
        EXPECT_EQ(j["previews"][0]["head"], "d7cdc69a");  // the placeable metafile key
    }
}

TEST(ObjectsCorpus, ComboBoxKeepsItsListItem) {
    auto c = convert("hwpx/hwpxlib__SimpleComboBox.hwpx");
    if (!c) GTEST_SKIP() << "corpus file not present";
    ASSERT_TRUE(c->word) << c->word.error();
    EXPECT_EQ(count_items(c->report, "NATIVE_FORM_LIST"), 1u);
    const auto j = check_docx(*c->word, "combo");
    EXPECT_EQ(j["combos"], nlohmann::json::parse(R"([[["", ""]]])"));
}

TEST(ObjectsCorpus, ObjectsWithoutAnyPreviewRefuse) {
    for (const char* name : {"hwp5/hwplib__chart.hwp", "hwp5/nodehwp__sample-1-uncompressed-equation-ole.hwp"}) {
        SCOPED_TRACE(name);
        auto c = convert(name);
        if (!c) continue;
        ASSERT_FALSE(c->word);
        EXPECT_EQ(c->word.error(), "OLE_PREVIEW_MISSING");
        size_t blocked = 0;
        for (const auto& i : c->report.items) blocked += i.disposition == "blocked";
        EXPECT_EQ(blocked, 1u);
        EXPECT_EQ(count_items(c->report, "OLE_PREVIEW_MISSING"), 1u);
    }
}

}  // namespace
}  // namespace mirn::hwp_to_word

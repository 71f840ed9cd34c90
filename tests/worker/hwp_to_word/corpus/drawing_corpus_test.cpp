// The drawings of every HWP 5 and HWPX document of the corpus through the
// conversion and the DOCX writer, read back from the package by
// check_drawing_docx.py: the report's drawing items match the pictures,
// shapes and groups the story parts hold, no group stands inside a group,
// and each picture's media part holds exactly the bytes of the BinData
// stream its reference names (a 1-based position in the DocInfo list).
// Documents refused for other objects are skipped.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>

#include <nlohmann/json.hpp>

#include "docx/write/docx_writer.h"
#include "model/document.h"
#include "parser/hwp5.h"
#include "support/corpus.h"
#include "support/temp_dir.h"
#include "worker/hwp_to_word/hwp_to_word.h"

namespace mirn::hwp_to_word {
namespace {

namespace fs = std::filesystem;
using namespace testing;
namespace model = drel::model;

// What the source holds, wherever it stands (body, cells, text boxes,
// groups, captions, headers, footers and notes): the picture references and
// the characters of character overlaps.
struct Source {
    std::vector<uint16_t> refs;
    size_t overlap_chars = 0;
    size_t lone_overlaps = 0;  // overlaps of one character
};

void walk(const std::vector<model::HwpParagraph>& paragraphs, Source& refs);

void walk_shape(const model::ShapeObject& s, Source& refs) {
    if (const auto* pic = s.get_if<model::Picture>()) refs.refs.push_back(pic->bin_data_id);
    if (const model::DrawingObjAttr* d = s.drawing(); d && d->text_box) walk(d->text_box->paragraphs, refs);
    if (const auto* g = s.get_if<model::GroupShape>())
        for (const model::ShapeObject& child : g->children) walk_shape(child, refs);
    if (const model::Caption* c = s.caption()) walk(c->paragraphs, refs);
}

void walk(const std::vector<model::HwpParagraph>& paragraphs, Source& refs) {
    for (const model::HwpParagraph& p : paragraphs)
        for (const model::Control& c : p.controls) {
            if (const model::HwpTable* t = c.table()) {
                for (const auto& cell : t->cells) walk(cell.paragraphs, refs);
                if (t->caption) walk(t->caption->paragraphs, refs);
            } else if (const model::ShapeObject* s = c.shape()) {
                walk_shape(*s, refs);
            } else if (const model::Picture* pic = c.picture()) {
                refs.refs.push_back(pic->bin_data_id);
                if (pic->caption) walk(pic->caption->paragraphs, refs);
            } else if (const model::HeaderFooter* hf = c.header_footer()) {
                walk(hf->paragraphs, refs);
            } else if (const model::Note* n = c.note()) {
                walk(n->paragraphs, refs);
            } else if (const model::CharOverlap* o = c.char_overlap()) {
                refs.overlap_chars += o->chars.size();
                refs.lone_overlaps += o->chars.size() == 1;
            }
        }
}

// Documents the conversion refuses, with the code.
const std::map<std::string, std::string>& refusals() {
    static const std::map<std::string, std::string> m = {
        {"hwpx/pyhwpx__gov-seoul-sihaengmun.hwpx", "MISSING_PICTURE"},  // an empty picture reference
    };
    return m;
}

class DrawingCorpus : public ::testing::TestWithParam<std::string> {};

TEST_P(DrawingCorpus, DrawingsAsTheReportSays) {
    const std::string name = GetParam();
    const fs::path source = corpus_dir() / name;
    std::ifstream in(source, std::ios::binary);
    auto bytes = std::make_shared<const std::vector<uint8_t>>(std::istreambuf_iterator<char>(in),
                                                              std::istreambuf_iterator<char>());
    auto hwp = drel::parser::parse_document(bytes);
    if (!hwp) GTEST_SKIP() << "not readable";  // encrypted or distribution documents
    worker::ExportReport report;
    auto word = convert_hwp_to_word(*hwp, report);
    if (auto r = refusals().find(name); r != refusals().end()) {
        ASSERT_FALSE(word);
        EXPECT_EQ(word.error(), r->second);
        return;
    }
    // Refusals for objects other than drawings (OLE objects without a
    // preview, say) are the conversion corpus test's to check.
    if (!word) GTEST_SKIP() << "refused: " << word.error();
    auto docx = tressel::docx::write_docx(*word);
    ASSERT_TRUE(docx);

    std::map<std::string, size_t> items;
    size_t forms = 0;
    for (const auto& i : report.items) {
        ++items[i.reasonCode];
        forms += i.kind == "form";
    }
    Source src;
    for (const model::Section& s : hwp->sections) walk(s.paragraphs, src);
    const std::vector<uint16_t>& refs = src.refs;

    const fs::path work = ::drel::testing::temp_root() / ("drawing-corpus-" + std::to_string(::getpid()));
    fs::create_directories(work);
    const std::string stem = fs::path(name).stem().string();
    const fs::path out = work / (stem + ".docx"), refs_path = work / (stem + ".json");
    {
        std::ofstream o(out, std::ios::binary);
        o.write(reinterpret_cast<const char*>(docx->data()), static_cast<std::streamsize>(docx->size()));
        std::ofstream r(refs_path);
        r << nlohmann::json(refs).dump();
    }
    const bool hwp5 = name.starts_with("hwp5/");
    std::string cmd = "/usr/bin/python3 '" + std::string(HWP_TO_DOCX_SCRIPT_DIR) + "/check_drawing_docx.py' '" +
                      out.string() + "'";
    if (hwp5) cmd += " '" + source.string() + "' '" + refs_path.string() + "'";
    int status = 0;
    const std::string result = run(cmd + " 2>&1", status);
    ASSERT_EQ(status, 0) << result;
    std::map<std::string, size_t> found;
    size_t media_checked = 0;
    std::istringstream lines(result);
    for (std::string line; std::getline(lines, line);) {
        const size_t tab = line.find('\t');
        if (tab == std::string::npos) continue;
        const std::string key = line.substr(0, tab), rest = line.substr(tab + 1);
        if (key == "media") {
            ++media_checked;
            EXPECT_TRUE(rest.starts_with("ok")) << rest;
        } else {
            found[key] = std::stoul(rest);
        }
    }
    if (hwp5) EXPECT_EQ(media_checked, refs.size());
    EXPECT_EQ(found["nested"], 0u) << "a group inside a group";
    // Every picture the report names is one picture element, as is each
    // image fill layer and each painted fill.
    EXPECT_EQ(found["pictures"], items["NATIVE_PICTURE"] + items["NATIVE_IMAGE_LAYER"] +
                                     items["UNSUPPORTED_PAINT_ONLY_IMAGE"])
        << result;
    // Every shape is one shape element, as is each caption's text box and
    // each character of an overlap; an image fill layer may add the shape
    // that keeps the fill under the picture, and a form object may be drawn
    // as a shape.
    const size_t shapes = items["NATIVE_SHAPE"] + items["NATIVE_CAPTION_TEXT"] + src.overlap_chars;
    if (items["NATIVE_IMAGE_LAYER"] == 0 && forms == 0) EXPECT_EQ(found["shapes"], shapes) << result;
    else EXPECT_GE(found["shapes"], shapes) << result;
    // Every group the report names that was not flattened into another is
    // one group element, as is each caption's group, each overlap of more
    // than one character (one character is its shape alone) and each image
    // fill layer.
    EXPECT_EQ(found["groups"] + items["NATIVE_GROUP_MEMBERS_FLATTENED"] + src.lone_overlaps,
              items["NATIVE_GROUP"] + items["NATIVE_CAPTION_TEXT"] + items["NATIVE_EDITABLE_CHAR_COMPOSITION"] +
                  items["NATIVE_IMAGE_LAYER"])
        << result;
    std::printf("%s\tmedia checked=%zu\tpictures=%zu shapes=%zu groups=%zu\titems: picture=%zu layer=%zu painted=%zu shape=%zu caption=%zu "
                "group=%zu flattened=%zu overlap=%zu\n",
                name.c_str(), media_checked, found["pictures"], found["shapes"], found["groups"], items["NATIVE_PICTURE"],
                items["NATIVE_IMAGE_LAYER"], items["UNSUPPORTED_PAINT_ONLY_IMAGE"], items["NATIVE_SHAPE"],
                items["NATIVE_CAPTION_TEXT"], items["NATIVE_GROUP"], items["NATIVE_GROUP_MEMBERS_FLATTENED"],
                items["NATIVE_EDITABLE_CHAR_COMPOSITION"]);
    if (!HasFailure()) {
        fs::remove(out);
        fs::remove(refs_path);
        std::error_code ec;
        fs::remove(work, ec);
    }
}

INSTANTIATE_TEST_SUITE_P(Corpus, DrawingCorpus, ::testing::ValuesIn(corpus_files()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string n;
                             for (char c : info.param) n.push_back(std::isalnum(static_cast<unsigned char>(c)) ? c : '_');
                             return n;
                         });

}  // namespace
}  // namespace mirn::hwp_to_word

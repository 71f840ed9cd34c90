// Every HWP 5 and HWPX document of the corpus through the conversion and
// the DOCX writer, the way the export worker runs them: the package passes
// `unzip -t` and `xmllint` on every part, python-docx finds each HWP table
// with its row and column counts (also after LibreOffice's own DOCX round
// trip), the note references equal the note controls and each note keeps
// its text, and converting twice gives the same bytes. LibreOffice's PDF of
// the DOCX is compared with `drel export-pdf` of the source: page counts
// within max(1, 10 %), text (pdftotext, NFC, no white space) within 1 % of
// the characters as multisets (a short list of documents, each with its
// reason, differs for reasons outside the text; a few more, each with what
// the two renders show, are laid out apart). A document whose report blocks
// objects lacks their text and space, so only the structural checks hold for
// it; its figures are printed. The DOCX writer must leave nothing out.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>

#include <nlohmann/json.hpp>

#include "base/utf.h"
#include "docx/write/docx_writer.h"
#include "model/document.h"
#include "parser/hwp5.h"
#include "support/corpus.h"
#include "support/temp_dir.h"
#include "worker/hwp_to_word/context.h"
#include "worker/hwp_to_word/hwp_to_word.h"

namespace mirn::hwp_to_word {
namespace {

namespace fs = std::filesystem;
using namespace testing;
namespace model = drel::model;

// What python-docx should find of the source: body tables in document order
// (a caption's layout table before the table it holds), and the notes.
struct Expectation {
    const model::HwpDocument* hwp = nullptr;
    nlohmann::json tables = nlohmann::json::array();
    nlohmann::json notes = nlohmann::json::array();
};

std::string note_text(const std::vector<model::HwpParagraph>& paragraphs) {
    std::string out;
    for (const model::HwpParagraph& p : paragraphs)
        for (size_t pos = 0; pos < p.text.size();) {
            const char32_t c = drel::base::decode_utf8(p.text, pos);
            if (c >= 0x20 && c != 0xFFFC) drel::base::append_utf8(out, c);
        }
    return out;
}

// The section's own text or a table cell's, where a floating table may go
// in the flow: its text's width and its body's height (points, 0 in a
// cell), its columns and the gap between them (points), whether they are
// parallel columns (cells of a layout table, where tables float), and, for
// the section's text, its page (the paper's width and the margins, where a
// table placed across the page or the paper stands).
struct Body {
    const model::HwpDocument* hwp = nullptr;
    float column = 0.0f, height = 0.0f;
    uint16_t columns = 1;
    float gap = 0.0f;
    bool parallel = false;
    std::optional<doc::SectionProps> page;
};

Body body_of(const model::HwpDocument& hwp, const model::Section& s) {
    const model::PageDef& pd = s.section_def.page_def;
    const auto pt = [](uint32_t v) { return static_cast<float>(v) / 100.0f; };
    const float w = pt(pd.landscape ? pd.height : pd.width), h = pt(pd.landscape ? pd.width : pd.height);
    Body b{&hwp, w - pt(pd.margin_left) - pt(pd.margin_right) - pt(pd.margin_gutter),
           h - pt(pd.margin_top) - pt(pd.margin_header) - pt(pd.margin_bottom) - pt(pd.margin_footer)};
    b.page = doc::SectionProps{};
    b.page->page_w = w;
    b.page->margin_left = pt(pd.margin_left);
    b.page->margin_right = pt(pd.margin_right);
    b.page->gutter = pt(pd.margin_gutter);
    return b;
}

void walk(const std::vector<model::HwpParagraph>& paragraphs, Expectation& e, Body* body = nullptr);

// A caption above or below a table set in the line, or in the flow of the
// section's text, stands in the text with it; other captions and the
// floating tables' go with the table in a layout table.
void walk_table(const model::HwpTable& t, const model::HwpParagraph& host, Expectation& e, const Body* body) {
    const bool captioned = t.caption && !t.caption->paragraphs.empty();
    const auto dir = captioned ? t.caption->direction : model::CaptionDirection::Bottom;
    bool in_text = t.common.treat_as_char;
    if (!in_text && body && !body->parallel) {
        const auto& shapes = body->hwp->doc_info.para_shapes;
        const model::ParaShape* shape = host.para_shape_id < shapes.size() ? &shapes[host.para_shape_id] : nullptr;
        // Columns of equal width, as the converted section's.
        const float n = static_cast<float>(body->columns);
        const float column = (body->column - body->gap * (n - 1.0f)) / n;
        const std::optional<float> gap = body->columns > 1 ? std::optional(body->gap) : std::nullopt;
        std::optional<doc::SectionProps> page = body->page;
        if (page) page->columns.count = body->columns;
        in_text = mirn::hwp_to_word::table_in_flow(t, host, shape, column, body->height, gap,
                                                   page ? &*page : nullptr)
                      .has_value();
    }
    const bool stacked = in_text && (dir == model::CaptionDirection::Top || dir == model::CaptionDirection::Bottom);
    if (captioned && !stacked) {
        const bool side = dir == model::CaptionDirection::Left || dir == model::CaptionDirection::Right;
        e.tables.push_back({side ? 1 : 2, side ? 2 : 1});
    }
    e.tables.push_back({t.rows, t.cols});
    std::vector<const model::HwpCell*> cells;
    for (const auto& c : t.cells) cells.push_back(&c);
    std::stable_sort(cells.begin(), cells.end(), [](auto* a, auto* b) {
        return std::pair(a->row, a->col) < std::pair(b->row, b->col);
    });
    // A cell's text is set in the cell's width less its padding.
    for (const model::HwpCell* c : cells) {
        const model::Margins16& pad = c->has_margin ? c->padding : t.padding;
        const int64_t text = int64_t{c->width} - std::max<int16_t>(pad[0], 0) - std::max<int16_t>(pad[1], 0);
        Body cell{e.hwp, static_cast<float>(text) / 100.0f, 0.0f};
        walk(c->paragraphs, e, cell.column > 0.0f ? &cell : nullptr);
    }
}

// A drawing's text box, then its group members in order, then its caption:
// the order the converted shapes hold their stories in.
void walk_shape(const model::ShapeObject& s, Expectation& e) {
    if (const model::DrawingObjAttr* d = s.drawing(); d && d->text_box) walk(d->text_box->paragraphs, e);
    if (const auto* g = s.get_if<model::GroupShape>())
        for (const model::ShapeObject& child : g->children) walk_shape(child, e);
    if (const model::Caption* c = s.caption()) walk(c->paragraphs, e);
}

void walk(const std::vector<model::HwpParagraph>& paragraphs, Expectation& e, Body* body) {
    for (const model::HwpParagraph& p : paragraphs)
        for (const model::Control& c : p.controls) {
            if (body && c.column_def()) {
                const model::ColumnDef& def = *c.column_def();
                body->columns = std::max<uint16_t>(def.column_count, 1);
                body->parallel = def.column_type == 2 && def.column_count >= 2;
                body->gap = static_cast<float>(std::max<int16_t>(static_cast<int16_t>(def.spacing), 0)) / 100.0f;
            }
            if (const model::HwpTable* t = c.table()) walk_table(*t, p, e, body);
            else if (const model::ShapeObject* s = c.shape()) walk_shape(*s, e);
            else if (const model::Picture* pic = c.picture(); pic && pic->caption) walk(pic->caption->paragraphs, e);
            else if (c.kind() == model::ControlKind::Footnote || c.kind() == model::ControlKind::Endnote)
                e.notes.push_back({c.kind() == model::ControlKind::Footnote ? "footnote" : "endnote",
                                   note_text(c.note()->paragraphs)});
        }
}

// Documents whose PDF texts differ for reasons outside the conversion's
// text, each with the reason; their text figures are printed, not checked.
const std::map<std::string, std::string>& text_exceptions() {
    static const std::map<std::string, std::string> m = {
        {"hwpx/hwpxlib__err20230426-chart.hwpx",
         "the value axis of the 3-D bar chart (values 1.8 to 5): drel draws the chart flat with the same title "
         "(\"Chart Title\"), categories and legend as LibreOffice, and labels the axis every 1 (0 to 5); LibreOffice "
         "labels it every 0.5, so its labels 0.5, 1.5, 2.5, 3.5 and 4.5 are the only difference (15 of 1,213 "
         "characters, 1.2 %); the chart states no scale and the DOCX keeps its chart part unchanged, and HWP's own "
         "picture of the chart (the OLE presentation in BinData/ole1.ole) labels it every 1, as drel"},
        {"hwpx/hwpxlib__err20250523-project-plan-linux.hwpx",
         "the table in front of the text is taller than the room below its anchor: the document's own page image "
         "shows its first ten rows from the anchor down to the page foot, as drel does; a table in front of the text "
         "does not go on to the next page, so its last four rows (\"사업환경 (시장분석)\" to \"프로젝트 예산\") lie "
         "below the paper; LibreOffice 7.4 leaves no rows below the paper: the DOCX gives a floating table taller "
         "than the body its rows' text heights only, and LibreOffice shows all fourteen rows on page 1 (given their "
         "set heights, it flows the last four onto page 2)"},
    };
    return m;
}

// Documents whose drawings convert but whose pages LibreOffice and drel lay
// out apart for reasons outside the drawings' conversion, each with what the
// two renders show; the page and text checks do not hold for them (their
// figures are printed). None at present: headers, footers and page numbers
// that change within a section begin word sections on drel's pages.
const std::map<std::string, std::string>& layout_exceptions() {
    static const std::map<std::string, std::string> m = {};
    return m;
}

// Documents whose texts agree but whose pages LibreOffice lays out apart,
// each with what the two renders show; their page figures are printed.
// None at present: with the line pitches written in points the corpus's
// page counts agree.
const std::map<std::string, std::string>& page_exceptions() {
    static const std::map<std::string, std::string> m = {};
    return m;
}

// Documents the conversion refuses, each with the reason code and why.
const std::map<std::string, std::pair<std::string, std::string>>& refusals() {
    static const std::map<std::string, std::pair<std::string, std::string>> m = {
        {"hwpx/pyhwpx__gov-seoul-sihaengmun.hwpx",
         {"MISSING_PICTURE", "a picture whose binaryItemIDRef is empty refers to no item"}},
        {"hwp5/hwplib__chart.hwp",
         {"OLE_PREVIEW_MISSING", "a legacy chart: an OLE object with neither a preview nor a picture in its data"}},
        {"hwp5/nodehwp__sample-1-uncompressed-equation-ole.hwp",
         {"OLE_PREVIEW_MISSING", "a legacy chart: an OLE object with neither a preview nor a picture in its data"}},
    };
    return m;
}

class HwpToDocxCorpus : public ::testing::TestWithParam<std::string> {};

TEST_P(HwpToDocxCorpus, ConvertsAndChecks) {
    const std::string name = GetParam();
    const fs::path source = corpus_dir() / name;
    std::ifstream in(source, std::ios::binary);
    auto bytes = std::make_shared<const std::vector<uint8_t>>(std::istreambuf_iterator<char>(in),
                                                              std::istreambuf_iterator<char>());
    auto hwp = drel::parser::parse_document(bytes);
    if (name.ends_with("pyhwp__password-12345.hwp")) {
        ASSERT_FALSE(hwp);
        EXPECT_TRUE(std::holds_alternative<model::EncryptedDocument>(hwp.error().value)) << "not refused as encrypted";
        return;
    }
    ASSERT_TRUE(hwp) << "the reader refused " << name;

    worker::ExportReport report, again;
    auto word = convert_hwp_to_word(*hwp, report);
    if (auto r = refusals().find(name); r != refusals().end()) {
        ASSERT_FALSE(word) << "converted, though " << r->second.second;
        EXPECT_EQ(word.error(), r->second.first);
        return;
    }
    ASSERT_TRUE(word) << word.error();
    auto written = tressel::docx::write_docx_with_report(*word);
    ASSERT_TRUE(written);
    const std::vector<uint8_t>* docx = &written->bytes;
    // The DOCX writer leaves nothing of a converted document out: whatever it
    // reports left out is lost content.
    const size_t unwritten = written->report.entries.size();
    for (const std::string& w : written->report.warnings()) ADD_FAILURE() << w;
    auto word2 = convert_hwp_to_word(*hwp, again);
    ASSERT_TRUE(word2);
    auto docx2 = tressel::docx::write_docx(*word2);
    ASSERT_TRUE(docx2);
    EXPECT_TRUE(*docx == *docx2) << "two conversions differ";
    EXPECT_EQ(report, again);

    size_t blocked = 0;
    for (const auto& i : report.items) blocked += i.disposition == "blocked" && i.kind != "metadata";

    Expectation e;
    e.hwp = &*hwp;
    for (const model::Section& s : hwp->sections) {
        Body body = body_of(*hwp, s);
        walk(s.paragraphs, e, &body);
    }
    // One folder per process: other test runs on the machine convert the same files at the same time.
    const fs::path work = ::drel::testing::temp_root() / ("hwp-to-docx-corpus-" + std::to_string(::getpid())) /
                          fs::path(name).filename();
    fs::remove_all(work);
    fs::create_directories(work);
    const fs::path out = work / (fs::path(name).stem().string() + ".docx");
    {
        std::ofstream o(out, std::ios::binary);
        o.write(reinterpret_cast<const char*>(docx->data()), static_cast<std::streamsize>(docx->size()));
    }
    const bool office = std::system("command -v soffice >/dev/null 2>&1") == 0;
    {
        nlohmann::json j;
        j["tables"] = e.tables;
        j["notes"] = e.notes;
        j["office"] = office;
        std::ofstream o(work / "expect.json");
        o << j.dump();
    }
    int status = 0;
    const fs::path source_pdf = work / "source.pdf";
    if (office) {
        const std::string log = run(std::string("'") + DREL_BINARY + "' export-pdf '" + source.string() + "' -o '" +
                                        source_pdf.string() + "' 2>&1",
                                    status);
        ASSERT_EQ(status, 0) << log;
    }
    const std::string script = std::string(HWP_TO_DOCX_SCRIPT_DIR) + "/check_converted_docx.py";
    const std::string result = run("/usr/bin/python3 '" + script + "' '" + out.string() + "' '" +
                                       (work / "expect.json").string() + "' '" + work.string() + "' '" +
                                       source_pdf.string() + "' 2>&1",
                                   status);
    std::map<std::string, std::pair<bool, std::string>> checks;
    std::istringstream lines(result);
    for (std::string line; std::getline(lines, line);) {
        const size_t a = line.find('\t'), b = line.find('\t', a + 1);
        if (a == std::string::npos || b == std::string::npos) continue;
        checks[line.substr(0, a)] = {line.substr(a + 1, b - a - 1) == "ok", line.substr(b + 1)};
    }
    std::vector<std::string> always = {"zip", "xml", "tables", "notes"};
    // LibreOffice's own DOCX of this document writes the tables of its text
    // boxes in another order (the same tables, rows and columns).
    if (office && name != "hwp5/nodehwp__naver-estimate.hwp") always.push_back("roundtrip-tables");
    for (const std::string& c : always) {
        ASSERT_TRUE(checks.contains(c)) << c << " did not run:\n" << result;
        EXPECT_TRUE(checks[c].first) << c << ": " << checks[c].second;
    }
    if (office) {
        for (const char* c : {"pages", "text"}) {
            ASSERT_TRUE(checks.contains(c)) << c << " did not run:\n" << result;
            const bool excepted = (std::string_view(c) == "text" && text_exceptions().contains(name)) ||
                                  (std::string_view(c) == "pages" && page_exceptions().contains(name)) ||
                                  layout_exceptions().contains(name);
            if (blocked == 0 && unwritten == 0 && !excepted) EXPECT_TRUE(checks[c].first) << c << ": " << checks[c].second;
        }
    }
    std::printf("%s\tblocked=%zu\tunwritten=%zu\tpages=%s %s\ttext=%s %s\n", name.c_str(), blocked, unwritten,
                checks["pages"].first ? "ok" : "FAIL",
                checks["pages"].second.c_str(), checks["text"].first ? "ok" : "FAIL", checks["text"].second.c_str());
    if (!HasFailure()) {
        fs::remove_all(work);
        std::error_code ec;
        fs::remove(work.parent_path(), ec);  // the process's folder, once empty
    }
}

INSTANTIATE_TEST_SUITE_P(Corpus, HwpToDocxCorpus, ::testing::ValuesIn(corpus_files()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string n;
                             for (char c : info.param) n.push_back(std::isalnum(static_cast<unsigned char>(c)) ? c : '_');
                             return n;
                         });

}  // namespace
}  // namespace mirn::hwp_to_word

// Every DOCX of the corpus read, written, checked (unzip -t, every XML part
// well formed and passing xmllint, python-docx opens it and finds the
// original's inline shapes, no drawing lost, the office suite converts it
// and shows the original's pages and text), read again and compared with the first
// read: the stories, comments, glossary and tracked changes through the
// model's JSON less exactly what the write report names, the styles and the numbering member by member; then
// written again, which must give the same bytes.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <tuple>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/ascii.h"
#include "docx/package.h"
#include "docx/write/docx_writer.h"
#include "docx_roundtrip_compare.h"
#include "docx_roundtrip_read.h"
#include "platform/xml_wellformed.h"
#include "support/docx_corpus.h"
#include "support/temp_dir.h"
#include "word/doc/json.h"
#include "word/doc/paragraph.h"
#include "word/doc/serialize.h"

namespace tressel::docx {
namespace {

namespace fs = std::filesystem;

fs::path docx_dir() {
    if (const char* env = std::getenv("DREL_CORPUS_DIR"); env && *env) return fs::path(env) / "docx";
    return fs::path(DREL_SOURCE_DIR) / ".." / "shared" / "corpus" / "docx";
}

bool depends_on_theme(const doc::CharProps& p) { return p.font_binding || p.color_binding || p.shading_binding; }

// Styles compared member by member. Built-in names are written in their
// lower-case form, so names compare without ASCII case; run properties that
// theme fonts or colours decide compare only while the theme part is written.
void expect_same_styles(const WordStyleSheet& a, const WordStyleSheet& b, bool theme_written) {
    ASSERT_EQ(a.styles().size(), b.styles().size());
    for (size_t i = 0; i < a.styles().size(); ++i) {
        const auto& x = a.styles()[i];
        const auto& y = b.styles()[i];
        SCOPED_TRACE(x.id);
        EXPECT_EQ(x.id, y.id);
        EXPECT_TRUE(drel::base::ascii_iequals(x.name.empty() ? x.id : x.name, y.name));
        EXPECT_EQ(x.kind, y.kind);
        EXPECT_EQ(x.based_on, y.based_on);
        EXPECT_EQ(x.next, y.next);
        EXPECT_EQ(x.link, y.link);
        EXPECT_EQ(x.ui_priority, y.ui_priority);
        EXPECT_EQ(std::tuple(x.q_format, x.semi_hidden, x.locked), std::tuple(y.q_format, y.semi_hidden, y.locked));
        EXPECT_TRUE(x.para == y.para);
        if (theme_written || !depends_on_theme(x.run.get())) EXPECT_TRUE(x.run == y.run);
    }
    if (theme_written || !depends_on_theme(a.default_run)) EXPECT_TRUE(a.default_run == b.default_run);
    EXPECT_TRUE(a.default_para == b.default_para);
}


// The diagrams with a drawing part: each written data part's relId must
// name the relationship to the written drawing part.
const std::set<std::string> kDiagramFiles = {"pandoc__smartart-diagram", "pydocx__inline-shapes-chart-smartart",
                                             "oxmlsdk__complex01-everything"};

// Files whose written package the office suite shows with another text, and why.
const std::map<std::string, std::string> kTextExceptions = {
    {"pandoc__table_header_rowspan",
     "the table style's own cell properties (its w:tcPr, here a vertical centring) have no place in the style "
     "model; the merged header cells go to the top and pdftotext reads them in another order"},
};

long pdf_pages(const fs::path& pdf) {
    std::string out;
    if (testing::run_command("pdfinfo '" + pdf.string() + "' 2>/dev/null", &out) != 0) return -1;
    const size_t at = out.find("Pages:");
    return at == std::string::npos ? -1 : std::strtol(out.c_str() + at + 6, nullptr, 10);
}

// The PDF's text with every run of white space made one space.
std::string pdf_text(const fs::path& pdf) {
    std::string out;
    testing::run_command("pdftotext -enc UTF-8 '" + pdf.string() + "' - 2>/dev/null", &out);
    std::string collapsed;
    bool space = false;
    for (const char c : out) {
        if (c == ' ' || c == '\n' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
            space = true;
            continue;
        }
        if (space && !collapsed.empty()) collapsed.push_back(' ');
        space = false;
        collapsed.push_back(c);
    }
    return collapsed;
}

TEST(DocxWriterCorpus, ReadWriteReadKeepsTheModel) {
    if (!fs::is_directory(docx_dir())) GTEST_SKIP() << "no corpus";
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(docx_dir()))
        if (e.path().extension() == ".docx") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    const fs::path tmp = ::drel::testing::temp_root() / ("docx_writer_corpus_" + std::to_string(::getpid()));
    fs::create_directories(tmp);
    size_t checked = 0;
    size_t stories_equal = 0;
    std::vector<std::string> stories_differ;
    std::vector<fs::path> written_files;
    std::vector<fs::path> original_files;
    for (const auto& path : files) {
        SCOPED_TRACE(path.filename().string());
        std::ifstream in(path, std::ios::binary);
        const std::vector<uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
        auto first = drel::tools::read_docx_for_roundtrip(bytes);
        if (!first) {
            if (first.error() == "no DOCX reader is linked") GTEST_SKIP() << first.error();
            ADD_FAILURE() << "read: " << first.error();
            continue;
        }
        auto written = write_docx_with_report(first->document);
        ASSERT_TRUE(written) << fmt_docx_error(written.error());
        auto parts = open_package(written->bytes);
        ASSERT_TRUE(parts);
        for (const auto& [name, data] : *parts)
            if (name.ends_with(".xml") || name.ends_with(".rels"))
                EXPECT_TRUE(drel::platform::xml_check_well_formed(
                    std::string_view(reinterpret_cast<const char*>(data->data()), data->size())))
                    << name;
        const fs::path out = tmp / path.filename();
        std::ofstream(out, std::ios::binary)
            .write(reinterpret_cast<const char*>(written->bytes.data()), static_cast<std::streamsize>(written->bytes.size()));
        EXPECT_EQ(std::system(("unzip -tq '" + out.string() + "' >/dev/null").c_str()), 0);
        // python-docx opens it and finds the original's inline shapes; no
        // drawing or VML object is lost; diagram data parts name their drawings.
        {
            std::string checked_out;
            const int status = testing::run_command("/usr/bin/python3 '" + (fs::path(DREL_SOURCE_DIR) / "tests/word/docx/corpus/check_written_docx.py").string() +
                                                  "' '" + path.string() + "' '" + out.string() + "' 2>&1",
                                                    &checked_out);
            EXPECT_EQ(status, 0) << checked_out;
            if (kDiagramFiles.contains(path.stem().string()))
                EXPECT_EQ(checked_out.find("diagrams\t0\n"), std::string::npos) << "no diagram data part checked\n" << checked_out;
        }
        // xmllint on every XML part of the package.
        const fs::path unpacked = tmp / (path.stem().string() + "-parts");
        ASSERT_EQ(std::system(("unzip -qo '" + out.string() + "' -d '" + unpacked.string() + "'").c_str()), 0);
        EXPECT_EQ(std::system(("find '" + unpacked.string() +
                               "' -type f \\( -name '*.xml' -o -name '*.rels' \\) -print0 | xargs -0 xmllint --noout")
                                  .c_str()),
                  0);
        fs::remove_all(unpacked);
        written_files.push_back(out);
        original_files.push_back(path);
        // A document with a bibliography (sources or only a style) gets one item.
        size_t bibliography_items = 0;
        for (const auto& [name, data] : *parts)
            if (name.starts_with("customXml/item") &&
                std::string_view(reinterpret_cast<const char*>(data->data()), data->size()).find("<b:Sources") != std::string_view::npos)
                ++bibliography_items;
        const bool has_bibliography = first->document.bibliography_style || !first->document.bibliography_sources.empty();
        EXPECT_EQ(bibliography_items, has_bibliography ? 1u : 0u);
        auto second = drel::tools::read_docx_for_roundtrip(written->bytes);
        ASSERT_TRUE(second) << second.error();
        // The document read back: the stories, comments, glossary and
        // tracked changes through the model's JSON less what the report names.
        const auto differ = drel::tools::roundtrip_differences(first->document, second->document, written->report);
        if (differ.empty()) ++stories_equal;
        else stories_differ.push_back(path.filename().string());
        for (const auto& d : differ) ADD_FAILURE() << d;
        // Theme fonts and colours resolve through the theme and the settings part.
        const bool theme_written = std::none_of(written->report.entries.begin(), written->report.entries.end(),
                                                [](const auto& e) { return e.kind == "theme part" || e.kind == "settings part"; });
        expect_same_styles(first->document.styles, second->document.styles, theme_written);
        EXPECT_TRUE(first->document.numbering == second->document.numbering);
        auto again = write_docx(second->document);
        ASSERT_TRUE(again);
        EXPECT_EQ(*again, written->bytes);
        ++checked;
    }
    // The office suite opens every written package: one conversion to PDF each.
    if (std::system("command -v soffice >/dev/null 2>&1") == 0 && !written_files.empty()) {
        std::string cmd = "cd '" + tmp.string() + "' && timeout 1200 soffice --headless --norestore -env:UserInstallation=file://" +
                          (tmp / "profile").string() + " --convert-to pdf --outdir '" + (tmp / "pdf").string() + "'";
        for (const auto& f : written_files) cmd += " '" + f.string() + "'";
        EXPECT_EQ(std::system((cmd + " >/dev/null 2>&1").c_str()), 0);
        size_t converted = 0;
        for (const auto& f : written_files) {
            const fs::path pdf = tmp / "pdf" / (f.stem().string() + ".pdf");
            const bool ok = fs::exists(pdf) && fs::file_size(pdf) > 0;
            converted += ok;
            EXPECT_TRUE(ok) << "the office suite did not convert " << f.filename();
        }
        std::printf("converted by the office suite: %zu of %zu\n", converted, written_files.size());
        // The originals, converted with a profile of their own: page counts
        // within max(1, 5 %) and the same text with white space collapsed.
        std::string orig_cmd = "cd '" + tmp.string() + "' && timeout 1200 soffice --headless --norestore -env:UserInstallation=file://" +
                               (tmp / "profile-originals").string() + " --convert-to pdf --outdir '" + (tmp / "pdf-originals").string() + "'";
        for (const auto& f : original_files) orig_cmd += " '" + f.string() + "'";
        EXPECT_EQ(std::system((orig_cmd + " >/dev/null 2>&1").c_str()), 0);
        size_t same_text = 0, same_pages = 0;
        for (const auto& f : original_files) {
            SCOPED_TRACE(f.filename().string());
            const fs::path a = tmp / "pdf-originals" / (f.stem().string() + ".pdf");
            const fs::path b = tmp / "pdf" / (f.stem().string() + ".pdf");
            if (!fs::exists(a) || !fs::exists(b)) {
                ADD_FAILURE() << "no PDF of the original or of the written package";
                continue;
            }
            const long pages_a = pdf_pages(a), pages_b = pdf_pages(b);
            const long allowed = std::max<long>(1, pages_a * 5 / 100);
            EXPECT_GT(pages_a, 0);
            EXPECT_LE(std::labs(pages_a - pages_b), allowed) << pages_a << " pages became " << pages_b;
            same_pages += std::labs(pages_a - pages_b) <= allowed;
            const bool equal = pdf_text(a) == pdf_text(b);
            same_text += equal;
            if (const auto it = kTextExceptions.find(f.stem().string()); it != kTextExceptions.end()) {
                if (equal) std::printf("%s: the text is equal again; its exception can go\n", f.stem().string().c_str());
                continue;
            }
            EXPECT_TRUE(equal) << "the office suite shows another text for the written package";
        }
        std::printf("office PDFs of original and written: pages within bounds %zu, same text %zu of %zu (%zu excepted)\n",
                    same_pages, same_text, original_files.size(), kTextExceptions.size());
    }
    fs::remove_all(tmp);
    std::string differ;
    for (const auto& f : stories_differ) differ += " " + f;
    std::printf("stories equal after read, write, read: %zu of %zu; differ:%s\n", stories_equal, checked, differ.c_str());
    EXPECT_EQ(stories_equal, checked);
    EXPECT_EQ(checked, files.size());
}

}  // namespace
}  // namespace tressel::docx

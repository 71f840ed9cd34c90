// Every DOCX of the corpus read, written, checked (unzip -t, every XML part
// well formed and passing xmllint, python-docx opens it, the office suite
// converts it), read again and compared with the first
// read: the stories, comments, glossary and tracked changes through the
// model's JSON less exactly what the write report names, the styles and the numbering member by member; then
// written again, which must give the same bytes.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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


TEST(DocxWriterCorpus, ReadWriteReadKeepsTheModel) {
    if (!fs::is_directory(docx_dir())) GTEST_SKIP() << "no corpus";
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(docx_dir()))
        if (e.path().extension() == ".docx") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    const fs::path tmp = fs::temp_directory_path() / ("docx_writer_corpus_" + std::to_string(::getpid()));
    fs::create_directories(tmp);
    size_t checked = 0;
    size_t stories_equal = 0;
    std::vector<std::string> stories_differ;
    std::vector<fs::path> written_files;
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
        EXPECT_EQ(std::system(("/usr/bin/python3 -c 'import docx,sys; docx.Document(sys.argv[1])' '" + out.string() + "'").c_str()), 0);
        // xmllint on every XML part of the package.
        const fs::path unpacked = tmp / (path.stem().string() + "-parts");
        ASSERT_EQ(std::system(("unzip -qo '" + out.string() + "' -d '" + unpacked.string() + "'").c_str()), 0);
        EXPECT_EQ(std::system(("find '" + unpacked.string() +
                               "' -type f \\( -name '*.xml' -o -name '*.rels' \\) -print0 | xargs -0 xmllint --noout")
                                  .c_str()),
                  0);
        fs::remove_all(unpacked);
        written_files.push_back(out);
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

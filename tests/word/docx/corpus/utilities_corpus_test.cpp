// The reader and writer utilities over the DOCX corpus: every shading that
// keeps a theme binding writes back with the same attributes, and a minimal
// document carrying those shadings on paragraphs and runs converts to PDF
// with the office suite (qpdf finds it sound); roman font names and the
// theme's fill style lists have the counts xmllint's XPath gives.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "docx/read/props/borders.h"
#include "docx/read/props/utilities.h"
#include "docx/xml.h"
#include "docx/xml_write.h"
#include "support/docx_corpus.h"
#include "support/minimal_docx.h"
#include "support/temp_dir.h"
#include "support/theme_context_fixture.h"
#include "support/xml_fragment.h"

namespace tressel::docx {
namespace {

namespace fs = std::filesystem;

// Returns the exit status of a shell command. The captured text is handed over only when the
// caller passes `out`, so probes such as `command -v` can leave it off.
int run(const std::string& cmd, std::string* out = nullptr) {
    int status = 0;
    std::string text = testing::command_output(cmd, status);
    if (out) *out = std::move(text);
    return status;
}

// Gives an empty directory whose name holds the process id, so test processes running side by side
// do not share one. Clearing it first matters when an id comes round again: a `shading.pdf` left
// from an earlier run would satisfy the exists check below. The caller removes the directory.
fs::path scratch_dir(std::string_view what) {
    fs::path dir = ::drel::testing::temp_root() / fmt::format("tressel-{}-{}", what, ::getpid());
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// A skip raised in SetUp keeps the test body from running, so the tests below can list the corpus
// files without checking for the directory again.
class UtilitiesCorpus : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::is_directory(testing::docx_corpus_dir())) GTEST_SKIP() << "no DOCX corpus";
    }
};

// The empty `w:shd` the writer puts out for a binding.
std::string written_shading(const doc::ShadingBinding& b) {
    // The result binds no namespace for `w:`, so it has to be placed in text that declares the
    // prefix or be parsed by a helper that knows it.
    std::string out = "<w:shd";
    // Attributes appear in the order kept_shading_attributes gives, which makes equal bindings
    // yield equal strings; the set of distinct shadings in the test below relies on that.
    for (const auto& [name, value] : kept_shading_attributes(b))
        out += fmt::format(" {}=\"{}\"", name, escape_xml(value));
    return out + "/>";
}

// Works in two stages. The first walks the corpus, checks each binding and gathers the written
// strings in a set. The second puts each distinct string into one document, so a shading used
// hundreds of times in the corpus is converted once, and the sorted set gives the document a
// stable order.
TEST_F(UtilitiesCorpus, ShadingsWriteBackAndConvert) {
    std::set<std::string> written;
    size_t bindings = 0;
    for (const fs::path& file : testing::docx_corpus_files()) {
        auto zip = testing::open_docx(file);
        ASSERT_TRUE(zip) << file;
        // The theme context belongs to one file. The element and its written copy are both read
        // against it, so a difference between the two readings can only come from the attributes.
        const ThemeContext ctx = testing::context_of(*zip);
        for (size_t i = 0; i < zip->entry_count(); ++i) {
            const std::string name = zip->entry_name(i);
            if (!name.ends_with(".xml")) continue;
            auto text = zip->read_string(i);
            // When the text could not be read, the default-made `std::expected` holds an empty
            // element and counts as a success. That is why the next line tests `text` as well as
            // `root`.
            auto root = text ? read_xml_limited(*text) : std::expected<XmlElement, DocxError>{};
            if (!text || !root) continue;
            testing::each_element(*root, [&](const XmlElement& e) {
                if (e.name != "w:shd") return;
                const auto binding = read_shading(ctx, e);
                if (!binding) return;
                ++bindings;
                const std::string where = file.stem().string() + " " + name;
                // The written attributes are the element's own, in the fixed order.
                const auto kept = kept_shading_attributes(*binding);
                // `own` counts the attributes the binding should have kept and is also the index
                // of the next one in `kept`. If an element has the first and third names of the
                // list and the third value is over the size limit, `own` ends at 1 and `kept` must
                // hold one pair.
                size_t own = 0;
                for (std::string_view attr : kShadingAttributeNames)
                    if (const auto v = xml_attr(e, attr); v && v->size() <= kMaxShadingValueBytes) {
                        // Guards the index on the next lines. A failure here returns from the
                        // lambda alone, so the walk goes on with the next element.
                        ASSERT_LT(own, kept.size()) << where;
                        EXPECT_EQ(kept[own].first, attr) << where;
                        EXPECT_EQ(kept[own].second, *v) << where;
                        ++own;
                    }
                // Catches the opposite case, where `kept` holds more pairs than the element has
                // fitting attributes.
                EXPECT_EQ(own, kept.size()) << where;
                const std::string out = written_shading(*binding);
                const XmlElement again = testing::fragment(out);
                // Compares whole optionals, so a written shading that no longer reads as a binding
                // fails as well as one that reads differently.
                EXPECT_EQ(read_shading(ctx, again), binding) << where << " " << out;
                written.insert(out);
            });
        }
    }
    // Without this, a corpus walk that found no binding would pass with nothing checked.
    EXPECT_GT(bindings, 0u);
    std::printf("%zu shading bindings, %zu distinct written shadings\n", bindings, written.size());

    // The round trip checks have already run at this point, so a machine without soffice misses
    // the conversion stage only.
    if (run("command -v soffice >/dev/null 2>&1") != 0) GTEST_SKIP() << "no soffice";
    testing::MinimalDocx minimal;
    size_t n = 0;
    for (const std::string& shd : written) {
        // The same `w:shd` goes once into paragraph properties and once into run properties. The
        // index in the text tells the pairs apart, starting with "Shaded paragraph 0" and "Shaded
        // run 0".
        minimal.body += fmt::format("<w:p><w:pPr>{0}</w:pPr><w:r><w:t>Shaded paragraph {1}</w:t></w:r></w:p>"
                                 "<w:p><w:r><w:rPr>{0}</w:rPr><w:t>Shaded run {1}</w:t></w:r></w:p>",
                                 shd, n);
        ++n;
    }
    const auto bytes = testing::build_minimal_docx(minimal);
    ASSERT_FALSE(bytes.empty());
    const fs::path dir = scratch_dir("lo-shading");
    const fs::path docx = dir / "shading.docx";
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // soffice opens the file.
    std::ofstream(docx, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    std::string log;
    // The profile inside the scratch directory keeps the conversion apart from the user's own
    // office settings and any instance using them. `timeout` turns a hang into a non-zero status
    // after 300 seconds, and `2>&1` brings the error text into `log`.
    const int rc = run(fmt::format("timeout 300 soffice --headless --norestore -env:UserInstallation=file://{} "
                                   "--convert-to pdf --outdir '{}' '{}' 2>&1",
                                   (dir / "profile").string(), dir.string(), docx.string()),
                       &log);
    EXPECT_EQ(rc, 0) << log;
    // soffice names its output after the input's stem, so `shading.docx` becomes `shading.pdf` in
    // the `--outdir` directory.
    const fs::path pdf = dir / "shading.pdf";
    ASSERT_TRUE(fs::exists(pdf)) << log;
    std::string check;
    EXPECT_EQ(run(fmt::format("qpdf --check '{}' 2>&1", pdf.string()), &check), 0) << check;
    // Each shading gives one paragraph and one run, hence `2 * n`: 3 distinct shadings are
    // reported as 6.
    std::printf("%zu shaded paragraphs and runs converted; PDF of %zu bytes passes qpdf --check\n", 2 * n,
                static_cast<size_t>(fs::file_size(pdf)));
    fs::remove_all(dir);
}

// The number xmllint's XPath gives for `expr` on the part's text.
std::optional<size_t> xpath_count(const fs::path& dir, const std::string& text, const std::string& expr) {
    // Each call overwrites the same `part.xml`, so calls that share a directory must follow one
    // another.
    const fs::path part = dir / "part.xml";
    std::ofstream(part, std::ios::binary) << text;
    std::string out;
    // The expression stands in single quotes for the shell, so `expr` must hold none itself; the
    // expressions below use double quotes throughout.
    if (run(fmt::format("xmllint --xpath '{}' '{}' 2>/dev/null", expr, part.string()), &out) != 0) return std::nullopt;
    // `std::stoul` stops at the first character that is not a digit, so the newline after the
    // number does no harm.
    return std::stoul(out);
}

// Accepts the Transitional and the Strict namespace. The outer parentheses are needed because
// `and` binds tighter than `or` in XPath, and this text is pasted in after an `and`.
constexpr const char* kIsW =
    "(namespace-uri()=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" or "
    "namespace-uri()=\"http://purl.oclc.org/ooxml/wordprocessingml/main\")";
constexpr const char* kIsA =
    "(namespace-uri()=\"http://schemas.openxmlformats.org/drawingml/2006/main\" or "
    "namespace-uri()=\"http://purl.oclc.org/ooxml/drawingml/main\")";

TEST_F(UtilitiesCorpus, FontAndFillStyleCountsMatchXPath) {
    if (run("command -v xmllint >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xmllint";
    const fs::path dir = scratch_dir("xpath-counts");
    // A font counts when its first family child says roman and its name is not empty.
    const std::string fonts_expr = fmt::format(
        "count(/*/*[local-name()=\"font\" and {0}][string-length(@*[local-name()=\"name\" and {0}])>0 and "
        "*[local-name()=\"family\" and {0}][1]/@*[local-name()=\"val\" and {0}]=\"roman\"])",
        kIsW);
    const auto fill_expr = [](const char* list) {
        return fmt::format("count(//*[local-name()=\"fmtScheme\" and {0}]/*[local-name()=\"{1}\" and {0}]/*)", kIsA,
                           list);
    };
    size_t files = 0, fonts = 0, fills = 0, background_fills = 0;
    for (const fs::path& file : testing::docx_corpus_files()) {
        auto zip = testing::open_docx(file);
        ASSERT_TRUE(zip) << file;
        for (const char* part : {"word/fontTable.xml", "word/theme/theme1.xml"}) {
            const auto i = zip->find(part);
            if (!i) continue;
            const auto text = zip->read_string(*i);
            const auto root = text ? read_xml_limited(*text) : std::expected<XmlElement, DocxError>{};
            if (!root) continue;
            const std::string where = file.stem().string() + " " + part;
            // Wrapping `part` in a string_view compares the characters; `==` on two `const char*`
            // would compare addresses.
            if (std::string_view(part) == "word/fontTable.xml") {
                const size_t got = roman_font_names(*root).size();
                // xpath_count gives an empty optional when xmllint fails, and that differs from
                // every number, zero included. A failed command therefore cannot pass as a font
                // table without roman fonts.
                EXPECT_EQ(std::optional<size_t>(got), xpath_count(dir, *text, fonts_expr)) << where;
                fonts += got;
                ++files;
                continue;
            }
            const XmlElement* scheme = xml_find_descendant(*root, "a:fmtScheme");
            // A theme without a format scheme or without the list passes a null pointer. The
            // collector must then return an empty result, since XPath counts 0 for the same part.
            const size_t fill = collect_fill_style_elements(scheme ? xml_find_child(*scheme, "a:fillStyleLst") : nullptr).size();
            const size_t bg =
                collect_fill_style_elements(scheme ? xml_find_child(*scheme, "a:bgFillStyleLst") : nullptr).size();
            EXPECT_EQ(std::optional<size_t>(fill), xpath_count(dir, *text, fill_expr("fillStyleLst"))) << where;
            EXPECT_EQ(std::optional<size_t>(bg), xpath_count(dir, *text, fill_expr("bgFillStyleLst"))) << where;
            fills += fill;
            background_fills += bg;
        }
    }
    fs::remove_all(dir);
    // The totals show that the comparisons were not all 0 against 0.
    EXPECT_GT(fonts, 0u);
    EXPECT_GT(fills, 0u);
    std::printf("%zu font tables: %zu roman names; %zu fill styles, %zu background fill styles\n", files, fonts, fills,
                background_fills);
}

}  // namespace
}  // namespace tressel::docx

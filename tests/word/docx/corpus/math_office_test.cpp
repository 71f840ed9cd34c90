// Equations written by the OMML writer, converted by the office suite
// (headless, with its formula module) to ODT: each equation becomes one
// formula object whose StarMath text is checked. Skipped when the suite is
// not installed.
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "docx/math/linear_math.h"
#include "docx/math/omml.h"
#include "docx/xml.h"
#include "docx/xml_write.h"
#include "word/doc/math_ops.h"
#include "platform/zip_reader.h"
#include "platform/zip_writer.h"
#include "support/corpus_equations.h"
#include "support/docx_corpus.h"
#include "support/temp_dir.h"

namespace tressel::docx {
namespace {

namespace fs = std::filesystem;

bool have_office() {
    return std::system("command -v soffice >/dev/null 2>&1") == 0 &&
           fs::exists("/usr/lib/libreoffice/program/libsmlo.so");
}

// A package with one paragraph per OMML fragment.
std::vector<uint8_t> docx_with(const std::vector<std::string>& fragments) {
    std::string doc = xml_declaration() + "<w:document";
    write_xml_attributes(doc, root_namespace_attrs());
    doc += "><w:body>";
    for (const std::string& f : fragments) doc += "<w:p>" + f + "</w:p>";
    doc += "<w:sectPr/></w:body></w:document>";
    drel::platform::ZipWriter zip;
    zip.add("[Content_Types].xml",
            xml_declaration() +
                "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                "<Override PartName=\"/word/document.xml\" ContentType=\"application/"
                "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></Types>");
    zip.add("_rels/.rels", xml_declaration() +
                               "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                               "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/"
                               "2006/relationships/officeDocument\" Target=\"word/document.xml\"/></Relationships>");
    zip.add("word/document.xml", doc);
    auto bytes = zip.finish();
    EXPECT_TRUE(bytes);
    return bytes ? *bytes : std::vector<uint8_t>{};
}

std::string unescape(std::string s) {
    const std::pair<const char*, const char*> entities[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
    for (const auto& [from, to] : entities)
        for (size_t p = s.find(from); p != std::string::npos; p = s.find(from, p + 1)) s.replace(p, strlen(from), to);
    return s;
}

class Office {
public:
    Office() : dir_(::drel::testing::temp_root() / ("drel_math_office_" + std::to_string(::getpid()))) {
        fs::create_directories(dir_);
    }
    ~Office() { fs::remove_all(dir_); }
    Office(const Office&) = delete;
    Office& operator=(const Office&) = delete;

    // Converts the package; the file's bytes in the target format.
    std::optional<std::vector<uint8_t>> convert(const fs::path& docx, const std::string& format) {
        const std::string cmd = "cd " + dir_.string() + " && soffice -env:UserInstallation=file://" +
                                (dir_ / "profile").string() + " --headless --convert-to " + format +
                                " --outdir " + (dir_ / "out").string() + " '" + docx.string() +
                                "' >/dev/null 2>&1";
        if (std::system(cmd.c_str()) != 0) return std::nullopt;
        const fs::path out = dir_ / "out" / (docx.stem().string() + "." + format);
        if (!fs::exists(out)) return std::nullopt;
        std::ifstream in(out, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
        fs::remove(out);
        return bytes;
    }

    fs::path write(const std::string& name, const std::vector<uint8_t>& bytes) {
        const fs::path p = dir_ / name;
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<std::streamsize>(bytes.size()));
        return p;
    }

    // The StarMath text of each formula object, in document order (an
    // object the document shows twice counts once).
    std::optional<std::vector<std::string>> formulas(const fs::path& docx) {
        auto odt = convert(docx, "odt");
        if (!odt) return std::nullopt;
        auto zip = drel::platform::ZipArchive::open(std::make_shared<const std::vector<uint8_t>>(std::move(*odt)));
        if (!zip) return std::nullopt;
        const auto content = zip->read_string(*zip->find("content.xml"));
        if (!content) return std::nullopt;
        std::vector<std::string> out, seen;
        static const std::regex href(R"~(<draw:object [^>]*xlink:href="\./([^"]+)")~");
        static const std::regex note(R"~(<annotation encoding="StarMath 5.0">([^<]*)</annotation>)~");
        for (std::sregex_iterator it(content->begin(), content->end(), href), end; it != end; ++it) {
            if (std::ranges::find(seen, (*it)[1].str()) != seen.end()) continue;
            seen.push_back((*it)[1].str());
            const auto idx = zip->find((*it)[1].str() + "/content.xml");
            std::string object;
            if (idx)
                if (auto text = zip->read_string(*idx)) object = std::move(*text);
            std::smatch m;
            if (std::regex_search(object, m, note))
                out.push_back(unescape(m[1].str()));
            else
                out.push_back("(no annotation)");
        }
        return out;
    }

private:
    fs::path dir_;
};

// The case table written from linear text only, and the StarMath text the
// suite gives each formula (reviewed once): fractions as "over" (the suite
// shows a skewed fraction as a plain one, a linear one with "/" and one
// without bar as "binom"), scripts as "rsub"/"rsup" or "^", matrices as
// "matrix", equation arrays as "stack" (the suite also splits the numbered
// equation's one row at its "#"), an empty n-ary body as "<?>".
const std::pair<const char*, const char*> kLinearCases[] = {
    {"a/b", R"~({a} over {b})~"},
    {"a⁄b", R"~({a} over {b})~"},
    {"a∕b", R"~({a} / {b})~"},
    {"a¦b", R"~(binom {a} {b})~"},
    {"a+b/c", R"~(a+ {b} over {c})~"},
    {"(a+b)/c", R"~({a+b} over {c})~"},
    {"x_1^2", R"~({x} rsub {1} rsup {2})~"},
    {"x^2_1", R"~({x} rsub {1} rsup {2})~"},
    {"x^a^b", R"~({{x} ^ {a}} ^ {b})~"},
    {"12^2", R"~(1 {2} ^ {2})~"},
    {"sin x", R"~(sin {x})~"},
    {"sinx", R"~(sinx)~"},
    {"sin^2 x", R"~({sin} ^ {2} {x})~"},
    {"lim_(n→∞) a_n", R"~(lim from {n→∞} {{a} rsub {n}})~"},
    {"√(n&x)", R"~(nroot {n} {x})~"},
    {"∛x", R"~(nroot {3} {x})~"},
    {"√x", R"~(sqrt {x})~"},
    {"∑_(i=1)^n▒i", R"~(sum from {i=1} to {n} {i})~"},
    {"∑_i x", R"~(sum from {i} <?> x)~"},
    {"■(a&b@c&d)", R"~(matrix {a # b ## c # d})~"},
    {"█(x&=1@y&=2)", R"~(stack { x&=1 # y&=2 })~"},
    {"■x", R"~(■x)~"},
    {"|x|", R"~(left lline x right rline)~"},
    {"|x", R"~(|x)~"},
    {"(a", R"~(left (a right none)~"},
    {"a)", R"~(a))~"},
    {"├(x┤", R"~(left (x right none)~"},
    {"├[x]┤", R"~(left [x right ])~"},
    {"├x)", R"~(left none x right ))~"},
    {"x^(a+b)", R"~({x} ^ {a+b})~"},
    {"(a+b)^2", R"~({left (a+b right )} ^ {2})~"},
    {"E=mc^2#(1)", R"~(stack { E=m {c} ^ {2} # left (1 right ) })~"},
    {"a ⬚ b", R"~(ab)~"},
};

TEST(MathOffice, LinearCasesAsFormulas) {
    if (!have_office()) GTEST_SKIP() << "office suite with its formula module not installed";
    std::vector<std::string> fragments;
    for (const auto& [text, starmath] : kLinearCases) {
        std::string out;
        write_equation(out, text, false, doc::Math{}, std::nullopt);
        fragments.push_back(out);
    }
    Office office;
    const auto got = office.formulas(office.write("linear.docx", docx_with(fragments)));
    ASSERT_TRUE(got);
    ASSERT_EQ(got->size(), std::size(kLinearCases));
    for (size_t i = 0; i < got->size(); ++i) EXPECT_EQ((*got)[i], kLinearCases[i].second) << kLinearCases[i].first;
}

// The corpus documents, and their equations written back unchanged and
// from their nodes: the same formulas (compared as sorted lists, since a
// footnote's formula sits elsewhere in the converted document).
TEST(MathOffice, CorpusEquationsBothWays) {
    if (!have_office()) GTEST_SKIP() << "office suite with its formula module not installed";
    if (!fs::is_directory(testing::docx_corpus_dir())) GTEST_SKIP() << "no DOCX corpus";
    Office office;
    std::vector<std::string> original;
    for (const char* file : testing::kMathCorpusFiles) {
        const auto got = office.formulas(testing::docx_corpus_dir() / (std::string(file) + ".docx"));
        ASSERT_TRUE(got) << file;
        original.insert(original.end(), got->begin(), got->end());
    }
    std::vector<std::string> kept, fresh;
    for (const auto& eq : testing::corpus_equations()) {
        doc::Math m = eq.math;
        const auto color = take_uniform_math_run_color(m.nodes);
        const std::string linear = doc::linear_math_text(m.nodes);
        std::string a, b;
        write_equation(a, linear, eq.display, m, color);
        m.omml.clear();
        write_equation(b, linear, eq.display, m, color);
        kept.push_back(a);
        fresh.push_back(b);
    }
    const auto kept_formulas = office.formulas(office.write("kept.docx", docx_with(kept)));
    const auto fresh_formulas = office.formulas(office.write("fresh.docx", docx_with(fresh)));
    ASSERT_TRUE(kept_formulas);
    ASSERT_TRUE(fresh_formulas);
    // The reader merges neighbouring runs with equal properties, so the
    // suite's text of a written formula can lack spaces it put between the
    // original's runs: texts are compared without white space.
    const auto squeezed = [](std::vector<std::string> v) {
        for (auto& t : v) std::erase_if(t, [](char c) { return c == ' '; });
        std::sort(v.begin(), v.end());
        return v;
    };
    EXPECT_EQ(squeezed(*kept_formulas), squeezed(original));
    EXPECT_EQ(squeezed(*fresh_formulas), squeezed(original));

    // The formulas written from nodes show in the PDF.
    if (std::system("command -v pdftotext >/dev/null 2>&1") != 0) return;
    const auto pdf = office.convert(office.write("fresh.docx", docx_with(fresh)), "pdf");
    ASSERT_TRUE(pdf);
    const fs::path file = office.write("fresh.pdf", *pdf);
    const fs::path text = file.string() + ".txt";
    ASSERT_EQ(std::system(("pdftotext -q '" + file.string() + "' '" + text.string() + "'").c_str()), 0);
    std::ifstream in(text);
    const std::string shown((std::istreambuf_iterator<char>(in)), {});
    for (const char* piece : {"∃", "α", "∑", "cos", "nπx", "⋯"}) EXPECT_NE(shown.find(piece), std::string::npos) << piece;
}

}  // namespace
}  // namespace tressel::docx

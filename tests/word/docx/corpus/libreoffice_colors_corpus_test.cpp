// A minimal document whose runs carry every kind of run colour the readers
// and writers handle (theme slots with tints and shades, malformed tints,
// plain values, automatic) converts to PDF with the office suite: the
// conversion succeeds, qpdf finds the PDF sound and its text holds every run.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/minimal_docx.h"
#include "support/office_pdf.h"

namespace tressel::docx {
namespace {

namespace fs = std::filesystem;

// Returns the status that `command_output` reports for `cmd`. The captured output goes to `out`
// when the caller passes one and is dropped when `out` is null.
int run(const std::string& cmd, std::string* out = nullptr) {
    int status = 0;
    std::string text = testing::command_output(cmd, status);
    if (out) *out = std::move(text);
    return status;
}

TEST(LibreOfficeColors, MinimalDocumentConvertsToPdf) {
    if (!testing::have_office()) GTEST_SKIP() << "no soffice";
    // The malformed entries are tints of three digits ("0BF", "BF0"), an upper-case "AUTO", a
    // value of five digits and a shade that is not hexadecimal. The header below picks its colour
    // by position, so a new entry belongs at the end.
    const std::vector<std::string> colors = {
        R"(<w:color w:val="000000" w:themeColor="text1"/>)",
        R"(<w:color w:val="404040" w:themeColor="text1" w:themeTint="BF"/>)",
        R"(<w:color w:val="404040" w:themeColor="text1" w:themeTint="0BF"/>)",
        R"(<w:color w:val="404040" w:themeColor="text1" w:themeTint="BF0"/>)",
        R"(<w:color w:val="1F3864" w:themeColor="accent1" w:themeShade="80"/>)",
        R"(<w:color w:val="FF0000" w:themeColor="accent2"/>)",
        R"(<w:color w:val="00FF00"/>)",
        R"(<w:color w:val="AUTO"/>)",
        R"(<w:color w:val="auto" w:themeColor="background1"/>)",
        R"(<w:color w:val="12345"/>)",
        R"(<w:color w:themeColor="hyperlink" w:themeShade="zz"/>)",
    };
    testing::MinimalDocx spec;
    std::vector<std::string> texts;
    for (size_t i = 0; i < colors.size(); ++i) {
        // Counting from 10 gives every label two digits, ColourRun10 to ColourRun20, so none is a
        // prefix of another. Counted from 0, a lost ColourRun1 would still be found inside
        // ColourRun10.
        texts.push_back("ColourRun" + std::to_string(i + 10));
        spec.body += "<w:p><w:r><w:rPr>" + colors[i] + "</w:rPr><w:t>" + texts.back() + "</w:t></w:r></w:p>";
    }
    // The header is a separate story from the body; its run takes entry 5, FF0000 with accent2.
    spec.header = "<w:p><w:r><w:rPr>" + colors[5] + "</w:rPr><w:t>HeaderRun</w:t></w:r></w:p>";
    texts.push_back("HeaderRun");
    const auto bytes = testing::build_minimal_docx(spec);
    ASSERT_FALSE(bytes.empty());

    const auto converted = testing::convert_docx_to_pdf(bytes, "colors");
    EXPECT_EQ(converted.status, 0) << converted.log;
    const fs::path& pdf = converted.pdf;
    // The steps below open the PDF, so a missing file ends the test here with the converter's log.
    ASSERT_TRUE(fs::exists(pdf)) << converted.log;
    std::string check;
    EXPECT_EQ(testing::qpdf_check(pdf, &check), 0) << check;
    std::string text;
    // The "-" sends the text to standard output, and 2>&1 adds error messages to it, so a failed
    // search below prints them too.
    EXPECT_EQ(run("pdftotext -layout '" + pdf.string() + "' - 2>&1", &text), 0);
    for (const std::string& t : texts) EXPECT_NE(text.find(t), std::string::npos) << t << " not in\n" << text;
    std::printf("%zu coloured runs converted; PDF of %zu bytes passes qpdf --check\n", texts.size(),
                static_cast<size_t>(fs::file_size(pdf)));
    // Removal comes last because `pdf` names a file in this directory and its size is read just
    // above.
    std::filesystem::remove_all(converted.dir);
}

}  // namespace
}  // namespace tressel::docx

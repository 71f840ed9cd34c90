// One generated diagram per layout in one document, each with its five
// parts as our writers make them: python3-docx opens the package, the
// office suite converts it to PDF, and the PDF's text holds every item
// text of every diagram. The same for the diagrams written by the DOCX
// writer from the document model alone.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "docx/smart_art/catalogue.h"
#include "docx/smart_art/sanitize.h"
#include "docx/write/docx_writer.h"
#include "docx/write/theme_writer.h"
#include "word/doc/document.h"
#include "word/doc/paragraph.h"
#include "support/docx_corpus.h"
#include "support/office_pdf.h"
#include "support/smartart_package.h"
#include "support/temp_dir.h"

namespace tressel::docx {
namespace {

namespace fs = std::filesystem;
using testing::run_command;

// Every item text is in the PDF the office suite makes of the package.
void expect_texts_in_pdf(const std::vector<uint8_t>& bytes, std::string_view stem, const std::vector<std::string>& texts) {
    // Fatal assertions, so a failed conversion ends here with the converter's log instead of a
    // list of missing texts.
    const testing::OfficePdf pdf = testing::convert_docx_to_pdf(bytes, stem);
    ASSERT_EQ(pdf.status, 0) << pdf.log;
    ASSERT_TRUE(fs::exists(pdf.pdf)) << pdf.log;
    std::string text;
    ASSERT_EQ(run_command("pdftotext '" + pdf.pdf.string() + "' - 2>&1", &text), 0);
    std::string flat;
    // A narrow shape can wrap or hyphenate a word, which leaves it in pieces in the PDF's text.
    // With line ends, spaces and hyphens gone, "Kilo-" and "b1" on two lines read "Kilob1" again.
    // The item texts hold none of the three characters themselves.
    for (char c : text) if (c != '\n' && c != ' ' && c != '-') flat.push_back(c);
    size_t missing = 0;
    for (const std::string& t : texts)
        if (flat.find(t) == std::string::npos) {
            ++missing;
            ADD_FAILURE() << "not in the PDF: " << t;
        }
    EXPECT_EQ(missing, 0u);
    pdf.remove();
}

TEST(SmartArtOffice, EveryLayoutConverts) {
    testing::MinimalDocx doc;
    std::vector<std::string> texts;
    size_t n = 0;
    for (const SmartArtLayoutRow& row : smartart_layout_catalogue()) {
        // Counted from 1; the number picks the colours and the tag and ties the parts and the
        // frame of one diagram together.
        ++n;
        doc::SmartArtSpec spec;
        spec.layout = row.layout;
        // Goes round the values 0 to 6: the first row gets 1, the seventh 0, the eighth 1 again.
        spec.colors = static_cast<doc::SmartArtColors>(n % 7);
        // Row 1 gives "b1" and row 27 "b27", so a text missing from the PDF points to its layout.
        const std::string tag = std::string(1, static_cast<char>('a' + n % 26)) + std::to_string(n);
        for (const char* word : {"Kilo", "Lima", "Mike"}) {
            spec.items.push_back({std::string(word) + tag, 0, {}});
            // Noted before sanitizing, so a sanitizer that changed one of these texts would make
            // the search in the PDF fail.
            texts.push_back(spec.items.back().text);
        }
        spec = sanitize_smartart_spec(std::move(spec));
        const float w = 432, h = 216;
        testing::add_smartart_parts(doc, n, testing::write_smartart_part_set(spec, w, h, "rIdDr" + std::to_string(n)));
        doc.body += "<w:p><w:r><w:t>" + std::string(row.display_name) + "</w:t></w:r></w:p><w:p><w:r>" +
                    testing::smartart_drawing_markup(n, w, h) + "</w:r></w:p>";
    }
    // The theme the scheme colours of the diagrams refer to.
    doc.parts.emplace_back("word/theme/theme1.xml", testing::bytes_of(write_theme_part(doc::WordDocument{})));
    // The part needs a content type and a relationship as well. The relationship's target is
    // relative to the word folder, the other two names are not.
    doc.overrides.emplace_back("word/theme/theme1.xml", "application/vnd.openxmlformats-officedocument.theme+xml");
    doc.relationships.push_back(
        {"rIdTheme1", std::string(testing::kDiagramRelPrefix) + "theme", "theme/theme1.xml"});
    const std::vector<uint8_t> bytes = testing::build_minimal_docx(doc);
    ASSERT_FALSE(bytes.empty());

    // The process id keeps test runs side by side out of each other's directory.
    const fs::path dir = ::drel::testing::temp_root() / ("tressel-smartart-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path docx = dir / "diagrams.docx";
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before unzip reads it.
    std::ofstream(docx, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    std::string out;
    EXPECT_EQ(run_command("unzip -tq '" + docx.string() + "' 2>&1", &out), 0) << out;
    // Tries the import first, so a missing module gets its own message and is not taken for a
    // package that does not open.
    if (run_command("/usr/bin/python3 -c 'import docx' 2>/dev/null") == 0) {
        EXPECT_EQ(run_command("/usr/bin/python3 -c 'import docx, sys; d = docx.Document(sys.argv[1]); "
                              "print(len(d.paragraphs), len(d.inline_shapes))' '" + docx.string() + "' 2>&1", &out),
                  0)
            << out;
        // 48 layouts with a name paragraph and a diagram paragraph each make 96, and one inline
        // shape each makes 48. One more layout in the catalogue turns this into 98 and 49.
        EXPECT_EQ(out, "96 48\n");
    } else {
        ADD_FAILURE() << "python3-docx is missing (scripts/setup installs it)";
    }
    fs::remove_all(dir);

    // The skip returns from the test, so it comes after the checks that need no office suite and
    // after the clean-up. The conversion works from the bytes, not from the removed file.
    if (!testing::have_office()) GTEST_SKIP() << "no soffice";
    expect_texts_in_pdf(bytes, "smartart", texts);
}

TEST(SmartArtOffice, DiagramsWrittenFromTheModelConvert) {
    doc::WordDocument d = doc::new_word_document();
    std::vector<std::string> texts;
    size_t n = 0;
    for (const SmartArtLayoutRow& row : smartart_layout_catalogue()) {
        ++n;
        doc::Graphic graphic;
        graphic.kind = doc::GraphicKind::Diagram;
        doc::SmartArtSpec spec;
        spec.layout = row.layout;
        spec.colors = static_cast<doc::SmartArtColors>(n % 7);
        const std::string tag = std::string(1, static_cast<char>('a' + n % 26)) + std::to_string(n);
        for (const char* word : {"Oscar", "Papa", "Quebec"}) {
            spec.items.push_back({std::string(word) + tag, 0, {}});
            texts.push_back(spec.items.back().text);
        }
        graphic.smart_art = sanitize_smartart_spec(std::move(spec));
        doc::obj::Graphic g;
        // Frame and graphic get the same size, and get it before the move, after which graphic
        // must not be read.
        g.w = graphic.w = 432;
        g.h = graphic.h = 216;
        g.graphic = std::move(graphic);
        d.body.push_back(doc::make_block(doc::paragraph_from_text(row.display_name, {})));
        doc::Paragraph p = doc::paragraph_from_text("", {});
        ASSERT_TRUE(doc::para_insert_object(p, 0, {std::move(g)}, {}));
        d.body.push_back(doc::make_block(std::move(p)));
    }
    const auto bytes = write_docx(d);
    ASSERT_TRUE(bytes);
    // Another name than in the test above, as both can run in one process and so share the id.
    const fs::path dir = ::drel::testing::temp_root() / ("tressel-smartart-model-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path docx = dir / "diagrams.docx";
    std::ofstream(docx, std::ios::binary).write(reinterpret_cast<const char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
    std::string out;
    EXPECT_EQ(run_command("unzip -tq '" + docx.string() + "' 2>&1", &out), 0) << out;
    if (run_command("/usr/bin/python3 -c 'import docx' 2>/dev/null") == 0) {
        EXPECT_EQ(run_command("/usr/bin/python3 -c 'import docx, sys; d = docx.Document(sys.argv[1]); "
                              "print(len(d.inline_shapes))' '" + docx.string() + "' 2>&1", &out),
                  0)
            << out;
        // Compared with n, so this count follows the catalogue without an edit.
        EXPECT_EQ(out, std::to_string(n) + "\n");
    }
    fs::remove_all(dir);
    if (!testing::have_office()) GTEST_SKIP() << "no soffice";
    expect_texts_in_pdf(*bytes, "smartart-model", texts);
}

}  // namespace
}  // namespace tressel::docx

// A written document whose notes refer to one another: a footnote referred
// to from the body, one only from an endnote and one only from a comment.
// Every reference id the package holds names a note it holds. The office
// suite refuses any package with a footnote reference inside an endnote or a
// comment (whatever the id), so it prints the same document without those
// two references: the body's footnote and the endnote.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "docx/package.h"
#include "docx/write/docx_writer.h"
#include "support/docx_corpus.h"
#include "support/temp_dir.h"
#include "word/doc/paragraph.h"

namespace tressel::docx {
namespace {

namespace fs = std::filesystem;
using testing::run_command;

// Builds a small document in memory, writes it to a package and checks the result twice: first by
// searching the XML for reference ids and the notes they name, then by converting a package to PDF
// and searching its text. notes_document supplies both variants, with the nested references for
// the XML search and without them for the conversion. Objects such as note references sit in the
// text as this placeholder, U+FFFC in UTF-8, and text_blocks pairs the text with the list of
// objects. The XML checks come first, so they count even where the office suite is not installed.
constexpr std::string_view kObj = "\xEF\xBF\xBC";

doc::BlockList text_blocks(std::string text, std::vector<doc::InlineObject> objects = {}) {
    doc::Paragraph p = doc::new_paragraph();
    p.text = std::move(text);
    // One run covers the whole paragraph. Its end is a byte count, three for each placeholder, and
    // is taken from p.text because text has been moved from by now.
    p.runs.push_back({p.text.size(), {}});
    p.objects = std::move(objects);
    return {doc::make_block(std::move(p))};
}

// The stories are added before whatever refers to them, since each reference needs the id that
// add_story_part returned. With nested_references false, the second and third footnotes are still
// added but nothing refers to them.
doc::WordDocument notes_document(bool nested_references = true) {
    doc::WordDocument d = doc::new_word_document();
    const auto f1 = doc::add_story_part(d, doc::StoryKind::Footnote, text_blocks("Footnote from the body"));
    const auto f2 = doc::add_story_part(d, doc::StoryKind::Footnote, text_blocks("Footnote from the endnote"));
    const auto f3 = doc::add_story_part(d, doc::StoryKind::Footnote, text_blocks("Footnote from the comment"));
    const auto e1 = doc::add_story_part(
        d, doc::StoryKind::Endnote,
        nested_references ? text_blocks("Endnote text" + std::string(kObj),
                                        {doc::InlineObject{doc::obj::NoteRef{doc::NoteKind::Footnote, f2, ""}}})
                          : text_blocks("Endnote text"));
    // Index 0 is the number that CommentStart and CommentEnd carry in the body below.
    d.comments[0].author = "Reviewer";
    d.comments[0].story = doc::add_story_part(
        d, doc::StoryKind::Comment,
        nested_references ? text_blocks("Comment text" + std::string(kObj),
                                        {doc::InlineObject{doc::obj::NoteRef{doc::NoteKind::Footnote, f3, ""}}})
                          : text_blocks("Comment text"));
    // Four placeholders match the four objects in order: the footnote after "Body", then the
    // endnote, the comment's start and its end after " text". That makes 4 + 3 + 5 + 9 = 21 bytes.
    d.body = text_blocks("Body" + std::string(kObj) + " text" + std::string(kObj) + std::string(kObj) + std::string(kObj),
                         {doc::InlineObject{doc::obj::NoteRef{doc::NoteKind::Footnote, f1, ""}},
                          doc::InlineObject{doc::obj::NoteRef{doc::NoteKind::Endnote, e1, ""}},
                          doc::InlineObject{doc::obj::CommentStart{0}}, doc::InlineObject{doc::obj::CommentEnd{0}}});
    return d;
}

// The prefix has to end with the attribute's opening quote; what follows up to the next quote is
// the value. With <w:footnoteReference w:id=" as prefix, the text <w:footnoteReference w:id="2"/>
// gives "2". Elements that put another attribute before w:id are not found.
std::vector<std::string> attribute_values(const std::string& text, const std::string& prefix) {
    std::vector<std::string> out;
    for (size_t at = text.find(prefix); at != std::string::npos; at = text.find(prefix, at + 1)) {
        const size_t start = at + prefix.size();
        out.push_back(text.substr(start, text.find('"', start) - start));
    }
    return out;
}

TEST(DocxWriterOffice, NoteReferencesAllExistAndTheNotesPrint) {
    const auto bytes = write_docx(notes_document());
    ASSERT_TRUE(bytes);
    auto parts = open_package(*bytes);
    ASSERT_TRUE(parts);
    std::string all, footnotes, endnotes;
    for (const auto& [name, data] : *parts) {
        const std::string text(data->begin(), data->end());
        // All parts are joined because the references are spread over the body, the endnotes and
        // the comments.
        all += text;
        if (name == "word/footnotes.xml") footnotes = text;
        if (name == "word/endnotes.xml") endnotes = text;
    }
    const auto footnote_refs = attribute_values(all, "<w:footnoteReference w:id=\"");
    // One each from the body, the endnote and the comment. The loop below would pass on an empty
    // list, so the count matters.
    EXPECT_EQ(footnote_refs.size(), 3u);
    // The searched text includes the closing quote and bracket, so id 2 cannot be satisfied by a
    // note numbered 20.
    for (const auto& id : footnote_refs)
        EXPECT_NE(footnotes.find("<w:footnote w:id=\"" + id + "\">"), std::string::npos) << id;
    for (const auto& id : attribute_values(all, "<w:endnoteReference w:id=\""))
        EXPECT_NE(endnotes.find("<w:endnote w:id=\"" + id + "\">"), std::string::npos) << id;

    // No reference in the body leads to these two notes, so their text shows that the writer also
    // keeps notes reached only from other stories.
    EXPECT_NE(footnotes.find("Footnote from the endnote"), std::string::npos);
    EXPECT_NE(footnotes.find("Footnote from the comment"), std::string::npos);

    if (run_command("command -v soffice >/dev/null 2>&1") != 0) GTEST_SKIP() << "no soffice";
    const auto printable = write_docx(notes_document(false));
    ASSERT_TRUE(printable);
    const fs::path dir = ::drel::testing::temp_root() / ("tressel-lo-notes-" + std::to_string(::getpid()));
    // Clears what an earlier run with the same process id may have left, so that an old PDF cannot
    // pass for a new one.
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path docx = dir / "notes.docx";
    std::ofstream(docx, std::ios::binary)
        .write(reinterpret_cast<const char*>(printable->data()), static_cast<std::streamsize>(printable->size()));
    // A profile of its own keeps this run apart from an office instance that is already open. The
    // path must be absolute to make a valid file URL.
    const std::string profile = "file://" + (dir / "profile").string();
    std::string log;
    // After 300 seconds timeout ends the conversion with a non-zero status, so a hanging office
    // suite fails the test instead of blocking it.
    EXPECT_EQ(run_command("timeout 300 soffice --headless --norestore -env:UserInstallation=" + profile +
                              " --convert-to pdf --outdir '" + dir.string() + "' '" + docx.string() + "' 2>&1",
                          &log),
              0)
        << log;
    const fs::path pdf = dir / "notes.pdf";
    // Checked apart from the exit status, which can be 0 although no PDF was written.
    ASSERT_TRUE(fs::exists(pdf)) << log;
    std::string text;
    ASSERT_EQ(run_command("pdftotext -layout '" + pdf.string() + "' - 2>&1", &text), 0) << text;
    // The other two footnotes are not looked for, as nothing refers to them in this variant.
    for (const char* expected : {"Body", "Footnote from the body", "Endnote text"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    // Not reached when an ASSERT above fails, so the directory then stays behind for inspection.
    fs::remove_all(dir);
}

}  // namespace
}  // namespace tressel::docx

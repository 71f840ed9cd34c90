// Tracked changes: the insertions and deletions an HWPX package records
// become word revisions, written as `w:ins` and `w:del` (deleted text as
// `w:delText`) with the author and date of the change; the document opens
// showing them accepted, and nothing of the deleted text is lost.

#include <gtest/gtest.h>

#include <regex>

#include "docx/write/docx_writer.h"
#include "parser/hwp5.h"
#include "parser/hwpx/hwpx_fixture.h"
#include "support/ir_builder.h"
#include "support/package_part.h"

namespace mirn::hwp_to_word {
namespace {

using namespace testing;
namespace fx = drel::hwpx::testing;

std::string header_with_changes() {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><hh:head xmlns:hh=\"urn:h\" version=\"1.4\" secCnt=\"1\"><hh:refList>"
           "<hh:trackChanges itemCnt=\"3\">"
           "<hh:trackChange type=\"Insert\" date=\"2023-02-07T10:21:00Z\" authorID=\"1\" hide=\"0\" id=\"1\"/>"
           "<hh:trackChange type=\"Delete\" date=\"2023-02-07T10:22:00Z\" authorID=\"1\" hide=\"0\" id=\"2\"/>"
           "<hh:trackChange type=\"Delete\" date=\"yesterday\" authorID=\"9\" id=\"3\"/></hh:trackChanges>"
           "<hh:trackChangeAuthors itemCnt=\"1\"><hh:trackChangeAuthor name=\"fff\" mark=\"1\" id=\"0\"/>"
           "</hh:trackChangeAuthors></hh:refList></hh:head>";
}

// Paragraph one deletes " 추적" and inserts "인간은" after a tab; a deletion
// opened at the end of paragraph two takes in its end and the start of
// paragraph three; paragraph four holds a change the list does not know.
std::string section_with_changes() {
    return fx::section_xml(
        "<hp:p><hp:run><hp:t>변경<hp:deleteBegin Id=\"2\" TcId=\"2\"/> 추적<hp:deleteEnd Id=\"2\" TcId=\"2\" paraend=\"0\"/> "
        "<hp:tab width=\"3112\" leader=\"0\" type=\"1\"/><hp:insertBegin Id=\"1\" TcId=\"1\"/>인간은"
        "<hp:insertEnd Id=\"1\" TcId=\"1\" paraend=\"0\"/></hp:t></hp:run></hp:p>"
        "<hp:p><hp:run><hp:t>keep<hp:deleteBegin Id=\"3\" TcId=\"3\"/>gone</hp:t></hp:run></hp:p>"
        "<hp:p><hp:run><hp:t>also<hp:deleteEnd Id=\"3\" TcId=\"3\" paraend=\"1\"/>kept</hp:t></hp:run></hp:p>"
        "<hp:p><hp:run><hp:t><hp:insertBegin TcId=\"8\"/>new<hp:insertEnd TcId=\"8\"/></hp:t></hp:run></hp:p>");
}

model::HwpDocument read_package(const std::string& header, const std::string& section) {
    fx::Parts parts = fx::basic_parts({}, header);
    for (auto& [name, data] : parts)
        if (name == "Contents/section0.xml") data = section;
    const std::vector<uint8_t> bytes = fx::make_zip(parts);
    auto hwp = drel::parser::parse_document(bytes);
    EXPECT_TRUE(hwp.has_value());
    return hwp ? std::move(*hwp) : model::HwpDocument{};
}

// The body's runs as "text" for plain runs, "+text" for inserted and
// "-text" for deleted ones, with the paragraph mark's change as "¶+"/"¶-".
std::string runs_of(const doc::WordDocument& d) {
    std::string out;
    for (const doc::BlockRef& b : d.body) {
        const auto* p = std::get_if<doc::Paragraph>(&b->v);
        if (!p) continue;
        if (!out.empty()) out += " | ";
        uint64_t at = 0;
        for (const doc::Run& r : p->runs) {
            out += r.props->ins ? "+" : r.props->del ? "-" : "";
            out += "[" + p->text.substr(at, r.len) + "]";
            at += r.len;
        }
        if (p->mark.ins) out += "¶+";
        if (p->mark.del) out += "¶-";
    }
    return out;
}

TEST(TrackChanges, HwpxInsertionsAndDeletionsBecomeWordRevisions) {
    const model::HwpDocument hwp = read_package(header_with_changes(), section_with_changes());
    ASSERT_EQ(hwp.sections.size(), 1u);
    worker::ExportReport report;
    auto word = convert_hwp_to_word(hwp, report);
    ASSERT_TRUE(word) << word.error();

    EXPECT_EQ(runs_of(*word),
              "[변경]-[ 추적][ \t]+[인간은] | [keep]-[gone]¶- | -[also][kept] | +[new]");
    // One revision per change and side in the order first met: the author
    // found by place when no author has the change's author id, a date that
    // is no date and time left out, a change missing from the list without
    // either.
    ASSERT_EQ(word->revisions.size(), 4u);
    const doc::Revision expected[] = {
        {"fff", "2023-02-07T10:22:00Z", std::nullopt, doc::RevisionKind::Deletion},
        {"fff", "2023-02-07T10:21:00Z", std::nullopt, doc::RevisionKind::Insertion},
        {"", "", std::nullopt, doc::RevisionKind::Deletion},
        {"", "", std::nullopt, doc::RevisionKind::Insertion},
    };
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(word->revisions[i], expected[i]) << i;
    EXPECT_FALSE(word->settings.show_insertions_and_deletions);
    // Every character counts, the deleted ones too.
    EXPECT_EQ(report.source.textCharacters, 29u);

    auto docx = tressel::docx::write_docx(*word);
    ASSERT_TRUE(docx);
    const std::string body = part_of(*docx, "word/document.xml");
    EXPECT_TRUE(std::regex_search(body, std::regex("<w:del w:id=\"[0-9]+\" w:author=\"fff\" w:date=\"2023-02-07T10:22:00Z\">"
                                                   "<w:r>(<w:rPr>.*?</w:rPr>)?<w:delText xml:space=\"preserve\"> 추적</w:delText></w:r></w:del>")))
        << body;
    EXPECT_TRUE(std::regex_search(body, std::regex("<w:ins w:id=\"[0-9]+\" w:author=\"fff\" w:date=\"2023-02-07T10:21:00Z\">"
                                                   "<w:r>(<w:rPr>.*?</w:rPr>)?<w:t xml:space=\"preserve\">인간은</w:t></w:r></w:ins>")))
        << body;
    EXPECT_TRUE(std::regex_search(body, std::regex("<w:ins w:id=\"[0-9]+\" w:author=\"Unknown\"><w:r>(<w:rPr>.*?</w:rPr>)?"
                                                   "<w:t xml:space=\"preserve\">new</w:t>")))
        << body;
    // The deleted paragraph end: the mark's properties hold the deletion.
    EXPECT_TRUE(std::regex_search(body, std::regex("<w:pPr>.*?<w:rPr>.*?<w:del w:id=\"[0-9]+\" w:author=\"Unknown\"/>")))
        << body;
    EXPECT_EQ(body.find("<w:t xml:space=\"preserve\"> 추적"), std::string::npos);
    const std::string settings = part_of(*docx, "word/settings.xml");
    EXPECT_NE(settings.find("<w:revisionView w:insDel=\"0\"/><w:defaultTabStop"), std::string::npos) << settings;
}

// Without tracked changes nothing of the above is written.
TEST(TrackChanges, DocumentsWithoutChangesWriteNoRevisions) {
    const model::HwpDocument hwp =
        read_package(fx::kMinimalHeader, fx::section_xml("<hp:p><hp:run><hp:t>plain</hp:t></hp:run></hp:p>"));
    worker::ExportReport report;
    auto word = convert_hwp_to_word(hwp, report);
    ASSERT_TRUE(word);
    EXPECT_TRUE(word->revisions.empty());
    EXPECT_TRUE(word->settings.show_insertions_and_deletions);
    auto docx = tressel::docx::write_docx(*word);
    ASSERT_TRUE(docx);
    EXPECT_EQ(part_of(*docx, "word/settings.xml").find("revisionView"), std::string::npos);
    const std::string body = part_of(*docx, "word/document.xml");
    EXPECT_EQ(body.find("<w:ins"), std::string::npos);
    EXPECT_EQ(body.find("<w:del"), std::string::npos);
}

TEST(TrackChanges, RevisionDatesAreSchemaDateTimes) {
    struct Case {
        const char* text;
        bool valid;
    };
    const Case cases[] = {
        {"2023-02-07T10:21:00Z", true},      {"2023-02-07T10:21:00", true},
        {"2023-02-07T10:21:00.125+09:00", true}, {"2023-02-07T10:21:00-05:30", true},
        {"", false},                         {"2023-02-07", false},
        {"2023-13-07T10:21:00Z", false},     {"2023-02-07T24:00:00Z", false},
        {"2023-02-07 10:21:00", false},      {"2023-02-07T10:21:00Zx", false},
        {"2023-02-07T10:21:00.Z", false},    {"2023-02-07T10:21:00+9:00", false},
    };
    for (const Case& c : cases) EXPECT_EQ(is_xsd_date_time(c.text), c.valid) << c.text;
}

}  // namespace
}  // namespace mirn::hwp_to_word

/*
 * Checks the bibliography code in both directions: reading b:Sources markup into sources and a
 * style name, and writing them back as a part. Small helpers assemble the XML, and read runs the
 * reader on it with fresh duplicate tracking, a source limit and an optional list that collects
 * warnings. Many tests write what was read and read it again, which pins the rule that writing
 * settles after one pass. The last test drives the package-level reader, where the limit and the
 * duplicate tracking run over several custom XML items. The long round-trip test also needs the
 * xmllint and unzip tools, and writes to a temporary directory.
 */
#include "docx/bibliography/bibliography.h"
#include "docx/read/bibliography_reader.h"
#include "docx/read/reader.h"
#include "docx/write/docx_writer.h"
#include "support/temp_dir.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace tressel::docx {
namespace {

// Ends before the closing bracket of the start tag, so that callers can append attributes such as
// StyleName first.
const std::string kOpen = "<b:Sources xmlns:b=\"http://schemas.openxmlformats.org/officeDocument/2006/bibliography\"";

XmlElement parse(const std::string& xml) {
    auto r = read_xml_limited(xml);
    // Not an ASSERT, because those need a function returning void. On a parse failure the test is
    // marked failed and goes on with an empty element, so a null result is not dereferenced.
    EXPECT_TRUE(r.has_value()) << xml;
    return r ? *r : XmlElement{};
}

// A part holding the given sources (inner markup of each b:Source).
XmlElement part(const std::vector<std::string>& sources, const std::string& attrs = "") {
    std::string xml = kOpen + attrs + ">";
    for (const auto& s : sources) xml += "<b:Source>" + s + "</b:Source>";
    xml += "</b:Sources>";
    return parse(xml);
}

// Empty parts are left out and not written as empty elements, which lets a case have a middle name
// without a first name. The text is not escaped.
std::string person(const std::string& last, const std::string& first = "", const std::string& middle = "") {
    std::string p = "<b:Person><b:Last>" + last + "</b:Last>";
    if (!first.empty()) p += "<b:First>" + first + "</b:First>";
    if (!middle.empty()) p += "<b:Middle>" + middle + "</b:Middle>";
    return p + "</b:Person>";
}

std::string authors(const std::string& persons) {
    // The outer b:Author is the container for all roles and the inner one is the author role.
    // Editors sit in the same container as b:Editor.
    return "<b:Author><b:Author><b:NameList>" + persons + "</b:NameList></b:Author></b:Author>";
}

BibliographyRead read(const XmlElement& root, size_t limit = kMaxBibliographySources,
                      std::vector<std::string>* warnings = nullptr) {
    // A new record for each call, so duplicates are found only within one part. Tests that need
    // tracking across parts call read_bibliography with their own BibliographySeen.
    BibliographySeen seen;
    return read_bibliography(root, seen, limit, [&](std::string_view w) {
        if (warnings) warnings->emplace_back(w);
    });
}

TEST(Bibliography, StyleName) {
    EXPECT_EQ(read(part({}, " StyleName=\"APA\"")).style, "APA");
    EXPECT_TRUE(read(part({}, " StyleName=\"APA\"")).sources.empty());
    EXPECT_FALSE(read(part({}, " StyleName=\"  \"")).style);
    EXPECT_FALSE(read(part({})).style);
    // The name is cut to 64 characters. The Hangul syllable takes three bytes in UTF-8, so 70 of
    // them, 210 bytes, come back as 192 bytes, with no character split. A blank name counts as no
    // style.
    const std::string longer(100, 'x');
    EXPECT_EQ(read(part({}, " StyleName=\"" + longer + "\"")).style, std::string(64, 'x'));
    // Characters, not bytes.
    std::string hangul;
    for (int i = 0; i < 70; ++i) hangul += "가";
    const auto style = read(part({}, " StyleName=\"" + hangul + "\"")).style;
    ASSERT_TRUE(style);
    EXPECT_EQ(style->size(), 64u * 3);
}

TEST(Bibliography, Duplicates) {
    BibliographySeen seen;
    // Six sources go in and three stay. The second A is a repeat by tag, and the first one wins.
    // Untagged sources are compared by content: the second "same" by Kim is dropped, but the one
    // by Lee differs and stays as index 2. The last has only a year, with no tag, title or author,
    // and is not kept.
    auto first = read_bibliography(part({"<b:Tag>A</b:Tag><b:Title>one</b:Title>", "<b:Tag>A</b:Tag><b:Title>two</b:Title>",
                                         "<b:Title>same</b:Title>" + authors(person("Kim")),
                                         "<b:Title>same</b:Title>" + authors(person("Kim")),
                                         "<b:Title>same</b:Title>" + authors(person("Lee")),
                                         "<b:Year>2020</b:Year>"}),
                                   seen, kMaxBibliographySources);
    ASSERT_EQ(first.sources.size(), 3u);
    EXPECT_EQ(first.sources[0].title, "one");
    EXPECT_EQ(first.sources[2].authors, "Lee");
    // Across parts of one document.
    auto second = read_bibliography(part({"<b:Tag>A</b:Tag>", "<b:Tag>B</b:Tag>"}), seen, kMaxBibliographySources);
    ASSERT_EQ(second.sources.size(), 1u);
    EXPECT_EQ(second.sources[0].tag, "B");
}

TEST(Bibliography, PersonsAndRoles) {
    struct Case {
        std::string source;
        std::string authors, editors;
    };
    // A name is joined as "Last, First Middle" and persons are separated by "; ". A middle name
    // without a first name is dropped, so Kim with only J gives "Kim". The later rows show the
    // looser nestings that are accepted as well: a role directly under the source, and a person
    // without a name list around it.
    const Case cases[] = {
        {authors(person("Kim", "Min", "J")), "Kim, Min J", ""},
        {authors(person("Kim", "", "J")), "Kim", ""},
        {authors(person("Kim", "Min") + person("Lee", "Ann")), "Kim, Min; Lee, Ann", ""},
        {"<b:Author><b:NameList>" + person("Park") + "</b:NameList></b:Author>", "Park", ""},
        {"<b:Editor><b:NameList>" + person("Choi") + "</b:NameList></b:Editor>", "", "Choi"},
        {"<b:Author><b:Editor><b:NameList>" + person("Han") + "</b:NameList></b:Editor></b:Author>", "", "Han"},
        {"<b:Author><b:Author>" + person("Bare") + "</b:Author></b:Author>", "Bare", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        auto r = read(part({"<b:Tag>t</b:Tag>" + c.source}));
        ASSERT_EQ(r.sources.size(), 1u);
        EXPECT_EQ(r.sources[0].authors, c.authors);
        EXPECT_EQ(r.sources[0].editors, c.editors);
        EXPECT_FALSE(r.sources[0].corporate_author);
    }
}

TEST(Bibliography, CorporateAuthorIsKept) {
    auto r = read(part({"<b:Author><b:Author><b:Corporate>  Korea Statistics </b:Corporate></b:Author></b:Author>"}));
    ASSERT_EQ(r.sources.size(), 1u);  // untagged, no title: the author alone keeps it
    EXPECT_EQ(r.sources[0].authors, "Korea Statistics");
    EXPECT_TRUE(r.sources[0].corporate_author);
    const std::string written = write_bibliography_part(r.sources, std::nullopt);
    // The name has to come back as b:Corporate. Written as a name list it would be read as a
    // person's last name, and corporate_author would be lost.
    EXPECT_NE(written.find("<b:Author><b:Author><b:Corporate>Korea Statistics</b:Corporate></b:Author></b:Author>"),
              std::string::npos)
        << written;
    auto again = read(parse(written));
    EXPECT_EQ(again.sources, r.sources);
}

TEST(Bibliography, AccessDates) {
    struct Case {
        std::string source, accessed;
    };
    // The pieces are joined with hyphens in the order year, month, day, and stop at the first gap:
    // a day without a month is dropped. A b:Accessed text takes precedence over the pieces.
    const Case cases[] = {
        {"<b:YearAccessed>2024</b:YearAccessed><b:MonthAccessed>5</b:MonthAccessed><b:DayAccessed>7</b:DayAccessed>",
         "2024-5-7"},
        {"<b:YearAccessed>2024</b:YearAccessed><b:DayAccessed>7</b:DayAccessed>", "2024"},
        {"<b:YearAccessed>2024</b:YearAccessed><b:MonthAccessed>5</b:MonthAccessed>", "2024-5"},
        {"<b:Accessed>yesterday</b:Accessed><b:YearAccessed>2024</b:YearAccessed>", "yesterday"},
    };
    for (const auto& c : cases) {
        auto r = read(part({"<b:Tag>t</b:Tag>" + c.source}));
        ASSERT_EQ(r.sources.size(), 1u);
        EXPECT_EQ(r.sources[0].accessed, c.accessed);
    }
    // Written back: only forms whose year is the four-digit piece are split.
    struct Written {
        std::string accessed, pieces;
    };
    // "7/2023" is read as month and year, so the year piece is 2023 and the month 7. "5-7-2024"
    // gives no pieces, and neither does a year alone or a month in words.
    const Written written[] = {
        {"2024-5-7", "<b:YearAccessed>2024</b:YearAccessed><b:MonthAccessed>5</b:MonthAccessed><b:DayAccessed>7</b:DayAccessed>"},
        {"2024-5", "<b:YearAccessed>2024</b:YearAccessed><b:MonthAccessed>5</b:MonthAccessed>"},
        {"7/2023", "<b:YearAccessed>2023</b:YearAccessed><b:MonthAccessed>7</b:MonthAccessed>"},
        {"5-7-2024", ""},
        {"2024", ""},
        {"May 2024", ""},
    };
    for (const auto& w : written) {
        BibliographySource s;
        s.tag = "t";
        s.accessed = w.accessed;
        const std::string out = write_bibliography_part({s}, "APA");
        SCOPED_TRACE(out);
        const std::string tail = "<b:Accessed>" + w.accessed + "</b:Accessed>";
        // The text is always written unchanged after the pieces. The search is anchored at the end
        // of b:SourceType, so a row with empty pieces also proves that none were written in
        // between.
        EXPECT_NE(out.find("</b:SourceType>" + w.pieces + tail), std::string::npos);
    }
}

TEST(Bibliography, IdentifiersKeepTheirKind) {
    // A source has one identifier field. When both elements are present the DOI is kept and the
    // standard number is dropped.
    auto r = read(part({"<b:Tag>a</b:Tag><b:DOI>10.1000/xyz</b:DOI><b:StandardNumber>978-89-1</b:StandardNumber>",
                        "<b:Tag>b</b:Tag><b:StandardNumber>978-89-1</b:StandardNumber>"}));
    ASSERT_EQ(r.sources.size(), 2u);
    EXPECT_EQ(r.sources[0].identifier, "10.1000/xyz");
    EXPECT_EQ(r.sources[1].identifier, "978-89-1");
    const std::string out = write_bibliography_part(r.sources, "APA");
    // The kind is not stored but is found again from the text when writing, so is_doi decides
    // which element is used. It wants the prefix "10." at the start and a slash: "10.1234" has no
    // slash, and "978-10./x" starts with something else.
    EXPECT_NE(out.find("<b:DOI>10.1000/xyz</b:DOI></b:Source>"), std::string::npos) << out;
    EXPECT_NE(out.find("<b:StandardNumber>978-89-1</b:StandardNumber></b:Source>"), std::string::npos) << out;
    EXPECT_EQ(out.find("<b:DOI>978"), std::string::npos) << out;
    EXPECT_TRUE(is_doi("10.1234/abc.5"));
    EXPECT_FALSE(is_doi("10.1234"));
    EXPECT_FALSE(is_doi("978-10./x"));
}

TEST(Bibliography, SourceTypes) {
    struct Case {
        std::string_view text, key, written;
    };
    // Empty text counts as a book, and blanks are trimmed. An unknown name is kept as a lower-case
    // key but is written as Book, as "Legal" shows. "JOURNALARTICLE" gets the key "journalarticle"
    // and not "article", yet both keys are written as JournalArticle.
    const Case cases[] = {
        {"", "book", "Book"},
        {" Misc ", "other", "Misc"},
        {"misc", "other", "Misc"},
        {"Art", "art", "Art"},
        {"Legal", "legal", "Book"},
        {"JournalArticle", "article", "JournalArticle"},
        {"BookSection", "bookSection", "BookSection"},
        {"InternetSite", "website", "InternetSite"},
        {"DocumentFromInternetSite", "documentfrominternetsite", "DocumentFromInternetSite"},
        {"documentfrominternetsite", "documentfrominternetsite", "DocumentFromInternetSite"},
        {"ArticleInAPeriodical", "periodical", "ArticleInAPeriodical"},
        {"conferenceproceedings", "conference", "ConferenceProceedings"},
        {"JOURNALARTICLE", "journalarticle", "JournalArticle"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(source_type_from_name(c.text), c.key);
        EXPECT_EQ(source_type_name(source_type_from_name(c.text)), c.written);
    }
}

TEST(Bibliography, NameListWriting) {
    std::string out;
    // Names are split at semicolons and then at the comma. After the comma the first word is the
    // first name and the rest the middle name, with runs of blanks reduced to one: "Ji   Hoon  Jr"
    // gives Ji and "Hoon Jr". Empty entries are skipped, but ",Solo" is still a person, with an
    // empty last name.
    write_bibliography_name_list(out, "Kim, Min J; Lee ;; ,Solo; Park,  Ji   Hoon  Jr");
    EXPECT_EQ(out,
              "<b:NameList>"
              "<b:Person><b:Last>Kim</b:Last><b:First>Min</b:First><b:Middle>J</b:Middle></b:Person>"
              "<b:Person><b:Last>Lee</b:Last></b:Person>"
              "<b:Person><b:Last></b:Last><b:First>Solo</b:First></b:Person>"
              "<b:Person><b:Last>Park</b:Last><b:First>Ji</b:First><b:Middle>Hoon Jr</b:Middle></b:Person>"
              "</b:NameList>");
}

// A person list of blanks writes no role, so a second read and write
// gives the same part as the first write.
TEST(Bibliography, BlankPersonsWriteNoRole) {
    BibliographySource s;
    s.tag = "t";
    s.authors = " ; ";
    s.editors = "Kim";
    const std::string out = write_bibliography_part({s}, "APA");
    // The container opens directly with the editor, which shows that the blank author list left no
    // empty role in front of it.
    EXPECT_NE(out.find("<b:Author><b:Editor>"), std::string::npos) << out;
    s.editors = " ";
    // With both lists blank the outer container has to go as well, so the search is for the bare
    // element name.
    EXPECT_EQ(write_bibliography_part({s}, "APA").find("b:Author"), std::string::npos);
    // Blanks, characters XML cannot hold and names without letters on
    // either side of the comma all read back as no person.
    for (const std::string last : {" ", "\x1d\r\r\x05", ",", " , "}) {
        SCOPED_TRACE(last);
        BibliographySource b;
        b.tag = "t";
        b.authors = last;
        b.title = "\x1d";
        const std::string first = write_bibliography_part({b}, "APA");
        EXPECT_EQ(first.find("b:Author"), std::string::npos) << first;
        EXPECT_EQ(first.find("b:Title"), std::string::npos) << first;
        auto again = read(parse(first));
        // An empty role or title in the first part would be lost on reading, and the second part
        // would then differ from the first.
        EXPECT_EQ(write_bibliography_part(again.sources, again.style), first);
    }
}

TEST(Bibliography, LimitWarnsOnce) {
    std::vector<std::string> sources;
    // Distinct tags, so that the limit drops sources here and not the duplicate check.
    for (int i = 0; i < 5; ++i) sources.push_back(fmt::format("<b:Tag>t{}</b:Tag>", i));
    std::vector<std::string> warnings;
    auto r = read(part(sources), 3, &warnings);
    EXPECT_EQ(r.sources.size(), 3u);
    EXPECT_TRUE(r.truncated);
    ASSERT_EQ(warnings.size(), 1u);
    // The text names 10000 although this call passes a limit of 3: the wording does not follow the
    // argument.
    EXPECT_EQ(warnings[0], "docx: more than 10000 bibliography sources; the rest are dropped");
    // Duplicates do not count towards the allowance.
    warnings.clear();
    // Three sources against a limit of two: the repeated x is not counted, so y still fits.
    // Reaching the limit exactly is not truncation.
    r = read(part({"<b:Tag>x</b:Tag>", "<b:Tag>x</b:Tag>", "<b:Tag>y</b:Tag>"}), 2, &warnings);
    EXPECT_EQ(r.sources.size(), 2u);
    EXPECT_FALSE(r.truncated);
    EXPECT_TRUE(warnings.empty());
}

TEST(Bibliography, DataNoFieldHoldsIsReported) {
    std::vector<std::string> warnings;
    auto r = read(part({"<b:Tag>a</b:Tag><b:BookTitle>Collected</b:BookTitle><b:Author><b:Translator><b:NameList>" +
                            person("Yun") + "</b:NameList></b:Translator></b:Author>",
                        "<b:Tag>b</b:Tag><b:BookTitle>Again</b:BookTitle><b:Institution>KAIST</b:Institution>"}),
                  kMaxBibliographySources, &warnings);
    EXPECT_EQ(r.sources.size(), 2u);
    ASSERT_EQ(warnings.size(), 1u);
    // One warning covers the whole part, and b:BookTitle is named once although two sources have
    // it. The list does not follow the markup, where the first b:BookTitle comes before
    // b:Translator.
    EXPECT_EQ(warnings[0], "docx: bibliography data not kept: b:Translator, b:BookTitle, b:Institution");
}

// Every type of the table, an organisation, editors only, identifiers of
// both kinds, each access form, markup characters and Hangul: read, write,
// read again gives the same sources, and the parts are well formed.
TEST(Bibliography, SourcesSurviveWritingAndReading) {
    const char* types[] = {"Book", "BookSection", "JournalArticle", "ArticleInAPeriodical", "ConferenceProceedings",
                           "Report", "SoundRecording", "Performance", "DocumentFromInternetSite", "InternetSite",
                           "Film", "Interview", "Patent", "ElectronicSource", "Case", "Misc", "Thesis", "Standard",
                           "Art"};
    std::vector<std::string> src;
    // The title holds escaped markup characters, which are decoded on reading and must be escaped
    // again on writing. Otherwise the written part would not parse.
    for (size_t i = 0; i < std::size(types); ++i)
        src.push_back(fmt::format("<b:Tag>T{}</b:Tag><b:SourceType>{}</b:SourceType><b:Title>제목 {} &amp; &lt;co&gt;</b:Title>",
                                  i, types[i], i) +
                      authors(person("김", "민", "J") + person("Lee")));
    src.push_back("<b:Tag>corp</b:Tag><b:Author><b:Author><b:Corporate>통계청</b:Corporate></b:Author></b:Author>");
    src.push_back("<b:Tag>ed</b:Tag><b:Author><b:Editor><b:NameList>" + person("Ed", "Only") +
                  "</b:NameList></b:Editor></b:Author><b:DOI>10.5555/12345678</b:DOI>");
    src.push_back("<b:Tag>isbn</b:Tag><b:StandardNumber>978-0-306-40615-7</b:StandardNumber>"
                  "<b:YearAccessed>2024</b:YearAccessed><b:MonthAccessed>5</b:MonthAccessed><b:DayAccessed>7</b:DayAccessed>");
    // Only the DOI of this source survives the first read. The comparisons below are therefore
    // between the first and second read, not against this markup.
    src.push_back("<b:Tag>both</b:Tag><b:DOI>10.1/2</b:DOI><b:StandardNumber>ISSN 1</b:StandardNumber>"
                  "<b:Accessed>7/2023</b:Accessed><b:URL>https://example.org/?a=1&amp;b=2</b:URL>");
    src.push_back("<b:Tag>full</b:Tag><b:Year>2001</b:Year><b:Month>May</b:Month><b:Day>3</b:Day><b:City>서울</b:City>"
                  "<b:Publisher>P</b:Publisher><b:JournalName>J</b:JournalName><b:Edition>2</b:Edition>"
                  "<b:Volume>4</b:Volume><b:Issue>1</b:Issue><b:Pages>1-9</b:Pages><b:Accessed>5-7-2024</b:Accessed>");
    // 19 types and five special sources. The next count must match it, which shows that none was
    // taken for a duplicate or dropped as empty.
    ASSERT_EQ(src.size(), 24u);
    auto first = read(part(src, " StyleName=\"Chicago\""));
    ASSERT_EQ(first.sources.size(), 24u);
    const std::string written = write_bibliography_part(first.sources, first.style);
    auto second = read(parse(written));
    EXPECT_EQ(second.style, "Chicago");
    ASSERT_EQ(second.sources.size(), first.sources.size());
    for (size_t i = 0; i < first.sources.size(); ++i) {
        SCOPED_TRACE(first.sources[i].tag);
        EXPECT_EQ(second.sources[i], first.sources[i]);
    }
    // Comparing the text as well catches differences in output that the source comparison would
    // not show.
    EXPECT_EQ(write_bibliography_part(second.sources, second.style), written);
    EXPECT_NE(written.find("SelectedStyle=\"\\Chicago.XSL\" StyleName=\"Chicago\""), std::string::npos);

    // The process id keeps test processes that run at the same time out of each other's directory.
    const auto dir = ::drel::testing::temp_root() / fmt::format("drel-bib-{}", ::getpid());
    std::filesystem::create_directories(dir);
    // Each stream is a temporary, destroyed at the end of its statement. That flushes and closes
    // the file before the external tools open it.
    std::ofstream(dir / "item1.xml") << written;
    std::ofstream(dir / "itemProps1.xml") << write_bibliography_item_props();
    const std::string cmd = fmt::format("xmllint --noout '{}' '{}' 2>&1", (dir / "item1.xml").string(),
                                        (dir / "itemProps1.xml").string());
    // xmllint prints nothing for well-formed input and returns nonzero otherwise. A missing tool
    // also gives a nonzero status, so the test then fails and is not skipped.
    EXPECT_EQ(std::system(cmd.c_str()), 0);

    // In a written DOCX: the package passes unzip -t and reads back the same sources.
    doc::WordDocument d = doc::new_word_document();
    d.bibliography_sources = first.sources;
    d.bibliography_style = first.style;
    const auto package = write_docx(d);
    ASSERT_TRUE(package);
    std::ofstream(dir / "sources.docx", std::ios::binary)
        .write(reinterpret_cast<const char*>(package->data()), static_cast<std::streamsize>(package->size()));
    EXPECT_EQ(std::system(fmt::format("unzip -tq '{}' >/dev/null", (dir / "sources.docx").string()).c_str()), 0);
    const auto back = read_docx(*package);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->bibliography_sources, first.sources);
    EXPECT_EQ(back->bibliography_style, "Chicago");
    std::filesystem::remove_all(dir);
}

TEST(Bibliography, StyleWithoutSourcesIsWritten) {
    // Outer blanks are trimmed. The inner blank stays in StyleName but is removed from the file
    // name in SelectedStyle, so "IEEE 2006" gives IEEE2006.XSL. Without a style, both attributes
    // name APA.
    const std::string out = write_bibliography_part({}, std::optional<std::string>("  IEEE 2006 "));
    EXPECT_NE(out.find("SelectedStyle=\"\\IEEE2006.XSL\" StyleName=\"IEEE 2006\""), std::string::npos) << out;
    auto r = read(parse(out));
    EXPECT_EQ(r.style, "IEEE 2006");
    EXPECT_TRUE(r.sources.empty());
    EXPECT_NE(write_bibliography_part({}, std::nullopt).find("SelectedStyle=\"\\APA.XSL\" StyleName=\"APA\""),
              std::string::npos);
    // A name made only of Hangul falls back to the APA file name in SelectedStyle.
    EXPECT_NE(write_bibliography_part({}, std::optional<std::string>("한국")).find("SelectedStyle=\"\\APA.XSL\""),
              std::string::npos);
}

// The document's allowance runs over its items: the item that reaches
// 10,000 sources is cut with one warning and no later item is read; items
// read are held by the model, others are left to the kept parts.
TEST(BibliographyItems, AllowanceRunsOverTheItems) {
    // Builds an item with count sources tagged from t{first} upwards, so a tag tells which item a
    // source came from. An empty style leaves the attribute out.
    auto item = [](size_t first, size_t count, const std::string& style) {
        std::string xml = kOpen + (style.empty() ? "" : " StyleName=\"" + style + "\"") + ">";
        for (size_t i = first; i < first + count; ++i) xml += fmt::format("<b:Source><b:Tag>t{}</b:Tag></b:Source>", i);
        xml += "</b:Sources>";
        return std::make_shared<const std::vector<uint8_t>>(xml.begin(), xml.end());
    };
    PartMap parts;
    // Leaves room for exactly one more source. Item 2 has a different root element and uses none
    // of the allowance.
    parts.insert("customXml/item1.xml", item(0, 9'999, ""));
    const std::string other = "<cover xmlns=\"urn:x\"/>";
    parts.insert("customXml/item2.xml", std::make_shared<const std::vector<uint8_t>>(other.begin(), other.end()));
    // The first of the two, t10000, is the 10,000th source and fits; t10001 is dropped and causes
    // the warning. The style also comes from here, because item 1 has none, and the IEEE of item 4
    // is not looked at.
    parts.insert("customXml/item3.xml", item(10'000, 2, "Harvard"));
    parts.insert("customXml/item4.xml", item(20'000, 1, "IEEE"));
    ReadReport report;
    // The state refers to the local report, which is why the warnings can be checked there after
    // the call.
    ReadState state{parts, {}, {}, {}, {}, report};
    const std::string type = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/customXml";
    // Items are found through the relationships of the main document and not by listing the parts,
    // so each one needs an entry of this type.
    for (int i = 1; i <= 4; ++i)
        state.main_rels.push_back({fmt::format("rId{}", i), type, fmt::format("customXml/item{}.xml", i), false});
    doc::WordDocument doc = doc::new_word_document();
    read_bibliography_items(state, doc);
    EXPECT_EQ(doc.bibliography_sources.size(), 10'000u);
    EXPECT_EQ(doc.bibliography_sources.back().tag, "t10000");
    EXPECT_EQ(doc.bibliography_style, "Harvard");
    ASSERT_EQ(report.warnings.size(), 1u);
    EXPECT_EQ(report.warnings[0], "docx: more than 10000 bibliography sources; the rest are dropped");
    EXPECT_TRUE(state.modelled_parts.contains("customXml/item1.xml"));
    EXPECT_FALSE(state.modelled_parts.contains("customXml/item2.xml"));
    // A truncated item still counts as held by the model, although one of its sources was dropped.
    EXPECT_TRUE(state.modelled_parts.contains("customXml/item3.xml"));
    EXPECT_FALSE(state.modelled_parts.contains("customXml/item4.xml"));
}

}  // namespace
}  // namespace tressel::docx

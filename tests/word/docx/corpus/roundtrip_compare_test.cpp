// The comparison of docx_roundtrip: a whole field as first read equals the
// complex field it reads back as, unless its instruction, result or flags
// changed; a kept drawing frame that does not come back is a difference
// even when the write report names kept markup; kept VML whose relationship
// ids changed compares by what they point at; authors and dates compare as
// the settings have them written.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "docx_roundtrip_compare.h"
#include "word/doc/document.h"
#include "word/doc/paragraph.h"

namespace {

namespace doc = tressel::doc;

// Builds pairs of small documents, one as first read and one as it would be read back, and checks
// whether the round-trip comparison finds differences between them. No DOCX is written or read
// here: the second document is put together by hand. Helpers place inline objects in a paragraph,
// wrap it in a document and add the setting that reading back brings along. In the tables each row
// names one outcome and says whether it must count as the same, which means an empty list of
// differences.
doc::Paragraph with_object(std::string_view before, doc::InlineObject o, std::string_view after,
                           std::vector<doc::InlineObject> more = {}) {
    doc::Paragraph p = doc::paragraph_from_text(before, {});
    uint64_t at = p.text.size();
    EXPECT_TRUE(doc::para_insert_object(p, at, std::move(o), {}));
    // Steps over the object just inserted, which takes three bytes of the text. With "a " before
    // it, the first object sits at offset 2 and the next goes in at 5.
    at += 3;
    for (auto& m : more) {
        EXPECT_TRUE(doc::para_insert_object(p, at, std::move(m), {}));
        at += 3;
    }
    // Inserted at the end of the text, so it follows the objects however many there are.
    EXPECT_TRUE(doc::para_insert_text(p, p.text.size(), after, {}));
    return p;
}

doc::WordDocument document_of(doc::Paragraph p) {
    doc::WordDocument d = doc::new_word_document();
    // Replaces whatever body a new document starts with, so the paragraph is the only block.
    d.body = {doc::make_block(std::move(p))};
    return d;
}

// A document as read back: with the character compression the writer gives.
doc::WordDocument read_back(doc::Paragraph p) {
    doc::WordDocument d = document_of(std::move(p));
    // Only the second document of a pair gets this, so rows expected to be equal also need the
    // comparison to accept the setting.
    d.settings.character_spacing_control = "doNotCompress";
    return d;
}

// The form a field reads back in: its start, its result as text, its end.
doc::WordDocument complex_field(const std::string& instr, const std::string& result, bool locked, bool dirty) {
    // Each further insert goes at the current end, so the calls must stay in this order to give "a
    // ", start, result, end, " b". With an empty result, start and end stand side by side.
    doc::Paragraph p = with_object("a ", {doc::obj::FieldStart{instr, locked, dirty, false}}, "");
    EXPECT_TRUE(doc::para_insert_text(p, p.text.size(), result, {}));
    EXPECT_TRUE(doc::para_insert_object(p, p.text.size(), {doc::obj::FieldEnd{}}, {}));
    EXPECT_TRUE(doc::para_insert_text(p, p.text.size(), " b", {}));
    return read_back(std::move(p));
}

// The first document has the field as one object that holds instruction, result and lock; the
// second has it as start, text and end. Only the first row agrees in all of them, and each other
// row changes exactly one value.
TEST(RoundtripCompare, AWholeFieldComparesInTheFormItReadsBackIn) {
    doc::obj::Field f;
    f.instr = "PAGE";
    f.result = "3";
    f.locked = true;
    const doc::WordDocument first = document_of(with_object("a ", {f}, " b"));
    const tressel::docx::WriteReport none;
    const struct Case {
        const char* name;
        doc::WordDocument second;
        bool same;
    } cases[] = {
        {"as written", complex_field("PAGE", "3", true, false), true},
        {"instruction changed", complex_field("NUMPAGES", "3", true, false), false},
        {"result lost", complex_field("PAGE", "", true, false), false},
        {"lock lost", complex_field("PAGE", "3", false, false), false},
        {"made dirty", complex_field("PAGE", "3", true, true), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto d = drel::tools::roundtrip_differences(first, c.second, none);
        // A row can also fail because no difference was found where one was expected, and then the
        // list is empty: `front()` must not be called without this test.
        EXPECT_EQ(d.empty(), c.same) << (d.empty() ? std::string() : d.front());
    }
}

TEST(RoundtripCompare, AKeptDrawingFrameThatDoesNotComeBackCounts) {
    doc::obj::Opaque frame;
    frame.format = "wp:inline";
    frame.xml = "<wp:inline><wp:docPr id=\"1\" name=\"Group 1\"/></wp:inline>";
    doc::obj::Opaque other;
    other.format = "w:unknown";
    other.xml = "<w:unknown/>";
    tressel::docx::WriteReport report;
    // One entry stands against two kept objects in `first`. With both gone a difference must
    // remain, so the entry does not cover the frame; with only `other` gone the list must be
    // empty.
    report.add("kept markup", "body", "markup of format \"wp:inline\" cannot be written to DOCX");
    const doc::WordDocument first = document_of(with_object("a ", {frame}, " b", {{other}}));
    // Both gone: the frame is missed, the other kept markup is what the report names.
    EXPECT_FALSE(drel::tools::roundtrip_differences(first, read_back(doc::paragraph_from_text("a  b", {})), report).empty());
    // The frame back, changed (a reference dropped): what it holds is not compared.
    doc::obj::Opaque changed = frame;
    changed.xml = "<wp:inline><wp:docPr id=\"7\" name=\"Group 7\"/></wp:inline>";
    const auto d = drel::tools::roundtrip_differences(first, read_back(with_object("a ", {changed}, " b")), report);
    // The message is evaluated only when the expectation fails, so `front()` is reached only with
    // a list that has an entry.
    EXPECT_TRUE(d.empty()) << d.front();
}

// Gives the markup and its link the same id, so that `r:id` in the XML resolves through `links`.
// The element name is taken from the format, and the style is there for a row to change the markup
// itself and not only the id.
doc::obj::Opaque kept_vml(std::string_view format, std::string_view id, std::string_view target, bool external,
                          std::string_view style = "width:10pt") {
    doc::obj::Opaque o;
    o.format = std::string(format);
    o.xml = "<" + o.format + "><v:shape id=\"_x0000_i1025\" style=\"" + std::string(style) +
            "\"><v:imagedata r:id=\"" + std::string(id) + "\" o:title=\"\"/></v:shape></" + o.format + ">";
    o.links.push_back({std::string(id), "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image",
                       std::string(target), external});
    return o;
}

TEST(RoundtripCompare, KeptVmlComparesByWhatItsRelationshipsPointAt) {
    const tressel::docx::WriteReport none;
    // Two formats, each with a kept part and with a linked file, and four rows for each pair:
    // sixteen comparisons.
    for (const char* format : {"w:pict", "w:object"}) {
        for (const bool external : {false, true}) {
            SCOPED_TRACE(std::string(format) + (external ? " linked" : " kept part"));
            const std::string target = external ? "file:///C:/a.png" : "word/media/image1.png";
            // The first document uses `rId5` and every row `rId12`, so no row can be equal merely
            // because the ids agree.
            const doc::WordDocument first = document_of(with_object("a ", {kept_vml(format, "rId5", target, external)}, " b"));
            // For a kept part, `image1_2.png` must count as a copy of `image1.png`, while
            // `image2.png` is another target. A linked file has no such copy, so there the second
            // row uses the same target as the first.
            const struct Case {
                const char* name;
                doc::obj::Opaque second;
                bool same;
            } cases[] = {
                {"id given anew", kept_vml(format, "rId12", target, external), true},
                {"a copy of the kept part", kept_vml(format, "rId12", external ? target : "word/media/image1_2.png", external),
                 true},
                {"points elsewhere", kept_vml(format, "rId12", external ? "file:///C:/b.png" : "word/media/image2.png", external),
                 false},
                {"markup changed", kept_vml(format, "rId12", target, external, "width:20pt"), false},
            };
            for (const Case& c : cases) {
                SCOPED_TRACE(c.name);
                const auto d = drel::tools::roundtrip_differences(first, read_back(with_object("a ", {c.second}, " b")), none);
                EXPECT_EQ(d.empty(), c.same) << (d.empty() ? std::string() : d.front());
            }
        }
    }
}

// The first document has Kim, K and the date in every row; the row gives what came back. Where
// personal information is to be removed, "Author" and "A" are the right outcome and the real name
// is the difference; without that setting it is the other way round. Dates follow their own flag,
// with an empty string as the removed form.
TEST(RoundtripCompare, AuthorsAndDatesAsTheSettingsHaveThemWritten) {
    const tressel::docx::WriteReport none;
    const struct Case {
        const char* name;
        bool remove_personal, remove_dates;
        const char *author, *initials, *date;  // as read back
        bool same;
    } cases[] = {
        {"kept", false, false, "Kim", "K", "2024-05-01T10:00:00Z", true},
        {"kept, author lost", false, false, "Author", "A", "2024-05-01T10:00:00Z", false},
        {"personal information removed", true, false, "Author", "A", "2024-05-01T10:00:00Z", true},
        {"personal information removed, author kept", true, false, "Kim", "K", "2024-05-01T10:00:00Z", false},
        {"dates removed", false, true, "Kim", "K", "", true},
        {"both removed", true, true, "Author", "A", "", true},
        {"both removed, date kept", true, true, "Author", "A", "2024-05-01T10:00:00Z", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto with = [&](doc::WordDocument d, const char* author, const char* initials, const char* date) {
            // Both documents get the same two flags, so a difference can come only from author,
            // initials or date.
            d.settings.remove_personal_information = c.remove_personal;
            d.settings.remove_date_and_time = c.remove_dates;
            // The same values go into a revision and into a comment, so both places take part in
            // the comparison.
            d.revisions.push_back({author, date, std::nullopt, doc::RevisionKind::Insertion});
            doc::WordComment comment;
            comment.author = author;
            comment.initials = initials;
            comment.date = date;
            d.comments.emplace(0, comment);
            return d;
        };
        const doc::WordDocument first = with(document_of(doc::paragraph_from_text("a b", {})), "Kim", "K",
                                             "2024-05-01T10:00:00Z");
        const doc::WordDocument second = with(read_back(doc::paragraph_from_text("a b", {})), c.author, c.initials, c.date);
        const auto d = drel::tools::roundtrip_differences(first, second, none);
        EXPECT_EQ(d.empty(), c.same) << (d.empty() ? std::string() : d.front());
    }
}

}  // namespace

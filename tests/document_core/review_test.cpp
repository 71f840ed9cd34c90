/*
 * Builds small HWPX packages in memory from XML strings and checks how tracked changes travel
 * through reading, saving and drawing. The helpers nest: header and section texts go into a
 * package, which is zipped to bytes, and those bytes go to the review reader, the parser or the
 * full loader. Parsing a package with pending changes attaches extra entries to the document,
 * among them the original bytes, and the save check later relies on these to decide whether that
 * original may be written back. Change ids tie the fixtures together: the ids listed in the header
 * must match the TcId values of the markers in the section text.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/warnings.h"
#include "document_core/document_loading.h"
#include "document_core/page_rendering.h"
#include "document_core/review.h"
#include "platform/zip_writer.h"

namespace drel::core {
namespace {

using Parts = std::vector<std::pair<std::string, std::string>>;

// Parts are added in the order given, so the caller decides which entry comes first in the
// archive.
std::vector<uint8_t> zip(const Parts& parts) {
    platform::ZipWriter w;
    for (const auto& [n, d] : parts) w.add(n, d, platform::ZipMethod::Deflated);
    return *w.finish();
}

// The changes text is spliced in as raw XML directly under the head element, after the reference
// list; an empty string gives a header that lists no changes. The single charPr with id 0 is the
// one the section's runs refer to.
std::string header(const std::string& changes) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><hh:head xmlns:hh=\"urn:h\" version=\"1.4\" secCnt=\"1\">"
           "<hh:refList><hh:charProperties itemCnt=\"1\"><hh:charPr id=\"0\" height=\"1000\"/></hh:charProperties>"
           "</hh:refList>" +
           changes + "</hh:head>";
}

// Ids 1 and 2 are the TcId values used in kTracked, and both changes point at author id 1, so the
// reader has to look the name up in the author list.
const std::string kChanges =
    "<hh:trackChanges><hh:trackChange type=\"Insert\" date=\"2024-01-01\" authorID=\"1\" id=\"1\"/>"
    "<hh:trackChange type=\"Delete\" date=\"2024-01-02\" authorID=\"1\" id=\"2\"/></hh:trackChanges>"
    "<hh:trackChangeAuthors><hh:trackChangeAuthor id=\"1\" name=\"김철수\"/></hh:trackChangeAuthors>";

// The text goes in unescaped, so callers may pass marker elements but must write an ampersand as
// an entity themselves.
std::string section(const std::string& text_inner) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><hs:sec xmlns:hs=\"urn:s\" xmlns:hp=\"urn:p\">"
           "<hp:p paraPrIDRef=\"0\"><hp:run charPrIDRef=\"0\"><hp:t>" +
           text_inner + "</hp:t></hp:run></hp:p></hs:sec>";
}

// Accepting both changes keeps the inserted words and drops "old": "keep " + "new & shiny" + " " +
// "end". The space before the deletion lies outside both pairs of markers, so it stays.
const std::string kTracked =
    "keep <hp:insertBegin Id=\"1\" TcId=\"1\"/>new &amp; shiny<hp:insertEnd Id=\"1\" TcId=\"1\"/> "
    "<hp:deleteBegin Id=\"2\" TcId=\"2\"/>old<hp:deleteEnd Id=\"2\" TcId=\"2\"/>end";

std::vector<uint8_t> package(const std::string& header_xml, const std::string& section_xml, Parts extra = {}) {
    Parts p = {
        {"mimetype", "application/hwp+zip"},
        {"Contents/content.hpf",
         "<?xml version=\"1.0\"?><opf:package xmlns:opf=\"urn:o\"><opf:manifest>"
         "<opf:item id=\"header\" href=\"Contents/header.xml\" media-type=\"application/xml\"/>"
         "<opf:item id=\"section0\" href=\"Contents/section0.xml\" media-type=\"application/xml\"/>"
         "</opf:manifest><opf:spine><opf:itemref idref=\"header\"/><opf:itemref idref=\"section0\"/></opf:spine>"
         "</opf:package>"},
        {"Contents/header.xml", header_xml},
        {"Contents/section0.xml", section_xml},
    };
    // Extra parts follow the four standard ones, which leaves mimetype as the first entry whatever
    // a test adds.
    for (auto& e : extra) p.push_back(std::move(e));
    return zip(p);
}

TEST(Review, NoChangesNoEntries) {
    auto bytes = package(header(""), section("plain"));
    auto st = read_review_changes(bytes);
    ASSERT_TRUE(st) << st.error();
    EXPECT_FALSE(st->pending);
    EXPECT_FALSE(st->can_resolve);
    auto doc = parse_hwpx_reviewed(bytes);
    ASSERT_TRUE(doc);
    for (const auto& e : doc->extra_entries) EXPECT_FALSE(is_review_entry_name(e.name)) << e.name;
    // The result has two layers: an error means the save is refused, while success with an empty
    // inner value means there is no original package to keep, as here.
    auto kept = kept_review_package(*doc);
    ASSERT_TRUE(kept);
    EXPECT_FALSE(*kept);
}

TEST(Review, SimpleInsertAndDeleteReadInAcceptedForm) {
    auto bytes = package(header(kChanges), section(kTracked));
    auto st = read_review_changes(bytes);
    ASSERT_TRUE(st) << st.error();
    EXPECT_TRUE(st->pending);
    EXPECT_TRUE(st->can_resolve);
    EXPECT_TRUE(st->preview_final);
    ASSERT_EQ(st->changes.size(), 2u);
    // The change text is decoded, so the entity in the section XML comes back as a plain
    // ampersand.
    EXPECT_EQ(st->changes[0].text, "new & shiny");
    EXPECT_EQ(st->changes[1].text, "old");
    EXPECT_EQ(st->changes[0].author, "김철수");
    // The whole string is compared, so key order and the unescaped ampersand are part of what
    // callers can rely on.
    EXPECT_EQ(review_state_json(*st),
              "{\"pending\":true,\"canResolve\":true,\"previewFinal\":true,\"reason\":\"\",\"changes\":["
              "{\"id\":\"1\",\"kind\":\"Insert\",\"author\":\"김철수\",\"date\":\"2024-01-01\",\"text\":\"new & shiny\"},"
              "{\"id\":\"2\",\"kind\":\"Delete\",\"author\":\"김철수\",\"date\":\"2024-01-02\",\"text\":\"old\"}]}");

    auto doc = parse_hwpx_reviewed(bytes);
    ASSERT_TRUE(doc) << model::to_string(doc.error());
    ASSERT_EQ(doc->sections.at(0).paragraphs.size(), 1u);
    EXPECT_EQ(doc->sections[0].paragraphs[0].text, "keep new & shiny end");
    ASSERT_TRUE(doc->find_extra_entry(kReviewOriginal));
    // The stored original is the complete input archive, byte for byte, not a package zipped again
    // from its parts.
    EXPECT_EQ(doc->find_extra_entry(kReviewOriginal)->bytes, bytes);
    ASSERT_TRUE(doc->find_extra_entry(kReviewReport));
    ASSERT_TRUE(doc->find_extra_entry(kReviewBaseline));
    EXPECT_EQ(doc->find_extra_entry(kReviewBaseline)->bytes.size(), 16u);
}

TEST(Review, RewriteKeepsEveryOtherByte) {
    const std::string xml =
        "<?xml version=\"1.0\"?>\n<a:sec  x='1'><a:run charTcId=\"3\"  charPrIDRef=\"0\"><a:t>a<a:deleteBegin Id=\"1\" "
        "TcId=\"2\"/>gone&amp;<a:deleteEnd Id=\"1\" TcId=\"2\"/>&#x41;</a:t><!-- c --></a:run>\n</a:sec>";
    // Only the review markup may go: the charTcId attribute with the one space before it, and the
    // deletion from its begin marker to its end marker. The double spaces, the single-quoted
    // attribute, the comment and the reference &#x41;, which must not turn into "A", all stay. The
    // prefix here is "a", so matching cannot depend on "hp".
    auto out = rewrite_review_xml(xml);
    ASSERT_TRUE(out) << out.error();
    EXPECT_EQ(*out,
              "<?xml version=\"1.0\"?>\n<a:sec  x='1'><a:run  charPrIDRef=\"0\"><a:t>a&#x41;</a:t><!-- c --></a:run>\n"
              "</a:sec>");
}

// Each case breaks the pairing of listed changes and markers, or uses a form that cannot be
// resolved. Either side alone is enough to make the document pending: markers with an empty list,
// or a listed change that no marker uses.
TEST(Review, UnresolvableCases) {
    struct Case {
        const char* what;
        std::string header_changes;
        std::string text;
    };
    const std::string ins = "<hh:trackChange type=\"Insert\" id=\"1\"/>";
    const Case cases[] = {
        {"markers without listed changes", "", "a<hp:insertBegin Id=\"1\" TcId=\"1\"/>b<hp:insertEnd Id=\"1\" TcId=\"1\"/>"},
        {"listed change never used", ins, "plain"},
        {"duplicate ids", ins + ins, "a<hp:insertBegin Id=\"1\" TcId=\"1\"/>b<hp:insertEnd Id=\"1\" TcId=\"1\"/>"},
        {"paraend", ins, "a<hp:insertBegin Id=\"1\" TcId=\"1\"/>b<hp:insertEnd Id=\"1\" TcId=\"1\" paraend=\"1\"/>"},
        {"element inside", ins,
         "a<hp:insertBegin Id=\"1\" TcId=\"1\"/>b<hp:tab/><hp:insertEnd Id=\"1\" TcId=\"1\"/>"},
        {"unknown kind", "<hh:trackChange type=\"Move\" id=\"1\"/>",
         "a<hp:insertBegin Id=\"1\" TcId=\"1\"/>b<hp:insertEnd Id=\"1\" TcId=\"1\"/>"},
    };
    for (const auto& c : cases) {
        auto bytes = package(header(c.header_changes), section(c.text));
        auto st = read_review_changes(bytes);
        ASSERT_TRUE(st) << c.what << ": " << st.error();
        EXPECT_TRUE(st->pending) << c.what;
        EXPECT_FALSE(st->can_resolve) << c.what;
        EXPECT_EQ(st->reason, kReviewUnresolvableReason) << c.what;
    }
    // An unresolvable document is read as it stands.
    auto doc = parse_hwpx_reviewed(package(header(ins + ins), section(
        "a<hp:insertBegin Id=\"1\" TcId=\"1\"/>b<hp:insertEnd Id=\"1\" TcId=\"1\"/>")));
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->sections[0].paragraphs[0].text, "ab");
    // The original is attached even when the changes cannot be resolved, since the document is
    // still pending.
    EXPECT_TRUE(doc->find_extra_entry(kReviewOriginal));
}

TEST(Review, SaveGuard) {
    const std::string page =
        "<hp:run charPrIDRef=\"0\"><hp:secPr><hp:pagePr width=\"59528\" height=\"84188\">"
        "<hp:margin left=\"8504\" right=\"8504\" top=\"5668\" bottom=\"4252\" header=\"4252\" footer=\"4252\" "
        "gutter=\"0\"/></hp:pagePr></hp:secPr></hp:run>";
    auto xml = section(kTracked);
    // Inserting before the first run puts the page definition into the same paragraph as the
    // tracked text, so that paragraph is still number 0 in the edits below.
    xml.insert(xml.find("<hp:run"), page);
    auto bytes = package(header(kChanges), xml);
    auto core = load_document(bytes);
    ASSERT_TRUE(core);
    // The check runs on the document as the full loader leaves it, so nothing that loading does
    // may count as a change.
    auto kept = kept_review_package(core->document);
    ASSERT_TRUE(kept) << kept.error();
    ASSERT_TRUE(*kept);
    EXPECT_EQ(**kept, bytes);

    // Editing a copy leaves the loaded document untouched.
    model::HwpDocument changed = core->document;
    changed.paragraph_for_edit(0, 0)->insert_text_at_char(0, "x");
    auto refused = kept_review_package(changed);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), kReviewChangedError);

    // Put back as loaded: the save passes again.
    changed.paragraph_for_edit(0, 0)->delete_text_range(0, 1);
    // The verdict depends on the present content, not on whether an edit ever took place:
    // inserting one character and deleting it again matches the baseline.
    auto again = kept_review_package(changed);
    ASSERT_TRUE(again) << again.error();
    EXPECT_TRUE(*again);
}

TEST(Review, PackagePartsNeverBecomeReviewEntries) {
    // A crafted package carrying parts under the review names: the reader
    // keeps none of them, so a save cannot write foreign bytes.
    auto bytes = package(header(""), section("plain"),
                         {{"__drel_review_original", "foreign"}, {"__drel_review_resolved", "foreign"},
                          {"__drel_review_baseline", "0123456789abcdef"}});
    auto doc = parse_hwpx_reviewed(bytes);
    ASSERT_TRUE(doc);
    // The forged baseline is 16 bytes long, the same size as a real one, so its length cannot be
    // what gives it away; the name alone must keep it out.
    for (const auto& e : doc->extra_entries) EXPECT_FALSE(is_review_entry_name(e.name)) << e.name;
    auto kept = kept_review_package(*doc);
    ASSERT_TRUE(kept);
    EXPECT_FALSE(*kept);

    // Entries present before the review attaches its own are replaced.
    model::HwpDocument d;
    d.extra_entries.push_back({"__drel_review_original", {1, 2, 3}});
    ReviewState st;
    // Set by hand, because the package itself holds no changes.
    st.pending = true;
    ASSERT_TRUE(attach_review_entries(d, bytes, st));
    // Counting as well as comparing catches both ways to go wrong: the old entry left beside the
    // new one, or the old three bytes kept in its place.
    size_t originals = 0;
    for (const auto& e : d.extra_entries)
        if (e.name == kReviewOriginal) {
            ++originals;
            EXPECT_EQ(e.bytes, bytes);
        }
    EXPECT_EQ(originals, 1u);
}

TEST(Review, FingerprintIgnoresLineSegmentsAndReviewEntries) {
    auto doc = parse_hwpx_reviewed(package(header(""), section("text")));
    ASSERT_TRUE(doc);
    auto a = review_fingerprint(*doc);
    // Line segments are layout results. If they counted, composing the lines again would look like
    // an edit and block the save. The section XML stores no segments, so this index relies on the
    // parser supplying one.
    doc->sections[0].paragraphs[0].line_segs[0].line_height = 1234;
    doc->extra_entries.push_back({"__drel_review_report", {1}});
    auto b = review_fingerprint(*doc);
    // Both results are tested before they are dereferenced, since a fingerprint can fail.
    ASSERT_TRUE(a && b);
    EXPECT_EQ(*a, *b);
}

}  // namespace
}  // namespace drel::core

namespace drel::core {
namespace {

// The page shows the accepted text: inserted words appear, deleted ones do not.
TEST(Review, PageShowsTheAcceptedText) {
    const std::string page =
        "<hp:run charPrIDRef=\"0\"><hp:secPr><hp:pagePr width=\"59528\" height=\"84188\">"
        "<hp:margin left=\"8504\" right=\"8504\" top=\"5668\" bottom=\"4252\" header=\"4252\" footer=\"4252\" "
        "gutter=\"0\"/></hp:pagePr></hp:secPr></hp:run>";
    auto xml = section(kTracked);
    xml.insert(xml.find("<hp:run"), page);
    auto bytes = package(header(kChanges), xml);
    auto core = load_document(bytes);
    ASSERT_TRUE(core) << to_string(core.error());
    auto svg = render_page_svg(*core, 0);
    ASSERT_TRUE(svg) << to_string(svg.error());
    std::string shown;
    // Joins the content of the text elements in the order they appear in the SVG. The search
    // resumes one character past each match, and an element whose closing tag does not follow its
    // opening one adds nothing.
    for (size_t at = svg->find("<text"); at != std::string::npos; at = svg->find("<text", at + 1)) {
        const size_t open = svg->find('>', at), close = svg->find("</text>", at);
        if (open != std::string::npos && close != std::string::npos && open < close) shown += svg->substr(open + 1, close - open - 1);
    }
    // The content is raw SVG, so the ampersand is still escaped, and the spaces of "keep new &
    // shiny end" do not appear in any text element.
    EXPECT_EQ(shown, "keepnew&amp;shinyend") << *svg;
}

}  // namespace
}  // namespace drel::core

// Package metadata of an HWPX document: reading the OPF items, mapping them
// onto core, application and custom properties, and the all-or-nothing
// failure; the equation-script escaping of literal text.

#include <gtest/gtest.h>

#include <functional>

#include "support/ir_builder.h"
#include "worker/hwp_to_word/equation_escape.h"
#include "worker/hwp_to_word/metadata/metadata_items.h"

namespace mirn::hwp_to_word {
namespace {

using namespace testing;

// The tests build small OPF packages as strings and run them through two stages: reading, which
// turns XML into an ordered list of items or one reason code, and mapping, which spreads those
// items over core, application and custom properties. Reading rejects on structure and limits;
// mapping rejects on values, types and clashes, and must leave document and report untouched when
// it fails. Later tests cover core properties filled from the fields that show them, and the
// escaping of literal text in equation scripts. The mapping tests use a fresh fixture for each
// run, so no state passes between cases.
constexpr std::string_view kPackageHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<opf:package xmlns:opf=\"http://www.idpf.org/2007/opf/\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\">"
    "<opf:metadata>";
// Closes what kPackageHead opens, so the two belong together; a case that uses the head alone is
// an unfinished document.
constexpr std::string_view kPackageTail = "</opf:metadata><opf:manifest/></opf:package>";

// The head binds opf to a namespace with a trailing slash, while several cases below write it
// without one. The reader has to recognise both spellings.
std::string package(std::string_view body) { return std::string(kPackageHead) + std::string(body) + std::string(kPackageTail); }

// The text goes in unescaped, which lets cases pass character references such as a line feed; a
// literal ampersand or angle bracket has to be escaped by the caller. The item's type travels in
// the attribute called content.
std::string meta(std::string_view name, std::string_view type, std::string_view text) {
    return "<opf:meta name=\"" + std::string(name) + "\" content=\"" + std::string(type) + "\">" + std::string(text) +
           "</opf:meta>";
}

std::string code_of(const Result<std::vector<MetadataItem>>& r) { return r ? std::string("ok") : r.error(); }

// Appends without looking for an equal name, which the test for duplicate parts depends on.
void add_entry(model::HwpDocument& hwp, std::string_view name, std::string_view bytes) {
    hwp.extra_entries.push_back({std::string(name), model::Bytes(bytes.begin(), bytes.end())});
}

// Each input breaks a single rule where it can, because the reader returns one code and a second
// fault could hide the first. Malformed XML, a wrong root, a wrong namespace, a bad reference and
// a bad name each have their own code, so a change in the order of checks shows up here.
TEST(MetadataReading, ReasonCodes) {
    struct Case {
        std::string text;
        std::string code;
    };
    // A child element inside a title is refused, since the title would lose its structure. The
    // same child inside the language element passes, because that element is dropped before its
    // content matters.
    const std::string nest_title = package("<dc:title>a<opf:x/>b</dc:title>");
    // A bare metadata fragment is accepted after leading white space by wrapping it in a package.
    // After the root, white space is allowed but text or a second root is not. A name of 513
    // characters is too long, and an empty name is refused like an absent one. An attribute given
    // twice is an XML error, not a name error.
    const Case cases[] = {
        {package(meta("creator", "text", "Kim")), "ok"},
        {"  \n<opf:metadata><opf:meta name=\"creator\" content=\"text\">Kim</opf:meta></opf:metadata>", "ok"},
        // The wrapper declares only `opf`.
        {"<opf:metadata><dc:title>x</dc:title></opf:metadata>", "INVALID_METADATA_NAMESPACE"},
        // Only the exact bare start tag is wrapped.
        {"<opf:metadata/>", "INVALID_METADATA_NAMESPACE"},
        {"<package><metadata/></package>", "INVALID_METADATA_ROOT"},
        {"<opf:manifest xmlns:opf=\"http://www.idpf.org/2007/opf\"/>", "INVALID_METADATA_ROOT"},
        {"<!DOCTYPE x>" + package(""), "METADATA_DOCTYPE_FORBIDDEN"},
        {package("<dc:title>a&nbsp;b</dc:title>"), "INVALID_METADATA_ENTITY"},
        {package("<dc:title>a&#xD800;b</dc:title>"), "INVALID_METADATA_ENTITY"},
        // References to characters outside XML are resolved; the mapping refuses them.
        {package("<dc:title>a&#0;b</dc:title>"), "ok"},
        {"<opf:package xmlns:opf=\"http://www.idpf.org/2007/opf\"><opf:metadata/><opf:metadata/></opf:package>",
         "DUPLICATE_METADATA"},
        {nest_title, "STRUCTURED_METADATA_UNSUPPORTED"},
        {package("<dc:language>ko<opf:x/></dc:language>"), "ok"},
        {package("<opf:meta name=\"MIRN:Chat  \">a<opf:x/></opf:meta>"), "ok"},
        {package("<opf:meta content=\"text\">a</opf:meta>"), "INVALID_METADATA_NAME"},
        {package("<opf:meta name=\"\">a</opf:meta>"), "INVALID_METADATA_NAME"},
        {package("<opf:meta name=\"" + std::string(513, 'n') + "\">a</opf:meta>"), "INVALID_METADATA_NAME"},
        {package("<opf:meta name=\"a\" name=\"b\">a</opf:meta>"), "INVALID_METADATA_XML"},
        {package("<dc:title>x</dc:creator>"), "INVALID_METADATA_XML"},
        // Names without a local part are no element names.
        {package("<opf: >x</opf:>"), "INVALID_METADATA_XML"},
        {package("<dc:a:b>x</dc:a:b>"), "INVALID_METADATA_XML"},
        {package("") + "tail", "INVALID_METADATA_XML"},
        {package("") + " \n\t", "ok"},
        {package("") + "<opf:package xmlns:opf=\"http://www.idpf.org/2007/opf\"/>", "INVALID_METADATA_XML"},
        {std::string(kPackageHead) + "<dc:title>x</dc:title>", "INVALID_METADATA_XML"},
        {"\xff", "INVALID_METADATA_XML"},
        {"", "INVALID_METADATA_XML"},
    };
    for (const Case& c : cases) EXPECT_EQ(code_of(read_metadata_text(c.text)), c.code) << c.text;
}

TEST(MetadataReading, ItemsInDocumentOrder) {
    // The names " MIRN:SESSION" and " MIRN:SESSIONS" differ by one letter: the first is dropped
    // and the second kept, so the match covers the whole name with outer spaces ignored. The kept
    // name still has its leading space. A title nested in a foreign element is ignored, as it is
    // no direct child of the metadata element.
    const std::string text = package(
        "<dc:title> T &amp; <![CDATA[<x>]]>&#xAC00;</dc:title>"
        "<dc:language>ko</dc:language>"
        "<opf:meta name=\" MIRN:SESSION\" content=\"text\">dropped</opf:meta>"
        "<opf:meta name=\" MIRN:SESSIONS\" content=\"text\">kept</opf:meta>"
        "<x:other xmlns:x=\"urn:x\"><dc:title>ignored</dc:title></x:other>"
        "<opf:meta name=\"MirnExportVisualFallbacksV1\">gone</opf:meta>"
        "<opf:meta name=\"tressel:AI.notes\">gone</opf:meta>"
        "<opf:meta name=\"CreatedDate\" content=\"text\"/>"
        "<dc:creator>Kim</dc:creator>"
        "<dc:description>a\r\nb\rc&#13;<![CDATA[\r\n]]></dc:description>");
    // An OPF metadata element inside the manifest is no metadata block.
    const std::string with_manifest = text.substr(0, text.size() - std::string(kPackageTail).size()) +
                                      "</opf:metadata><opf:manifest><opf:metadata><dc:subject>no</dc:subject>"
                                      "</opf:metadata></opf:manifest></opf:package>";
    // Both inputs must give the same list. In the second, the subject sits in a metadata element
    // below the manifest and must neither appear as an item nor count as a duplicate block.
    for (const std::string& t : {text, with_manifest}) {
        auto r = read_metadata_text(t);
        ASSERT_TRUE(r) << r.error();
        // Dublin Core elements carry no type of their own and get "text". The title joins plain
        // text, an entity, a CDATA section and a numeric reference into one string with its
        // leading space kept. An empty element still yields an item, with empty text.
        const std::vector<MetadataItem> want = {
            {"title", "text", " T & <x>\xEA\xB0\x80"},
            {" MIRN:SESSIONS", "text", "kept"},
            {"CreatedDate", "text", ""},
            {"creator", "text", "Kim"},
            // Stored line ends arrive as LF; a character reference keeps its CR.
            {"description", "text", "a\nb\nc\r\n"},
        };
        EXPECT_EQ(*r, want);
    }
    // No metadata block at all, and an empty one.
    for (std::string_view t : {"<opf:package xmlns:opf=\"http://www.idpf.org/2007/opf\"><opf:manifest/></opf:package>",
                               "<opf:metadata></opf:metadata>"}) {
        auto r = read_metadata_text(t);
        ASSERT_TRUE(r) << r.error();
        // Having no metadata is a success with an empty list, not an error.
        EXPECT_TRUE(r->empty());
    }
}

TEST(MetadataReading, Limits) {
    std::string items;
    // 1024 items are the most that is accepted; the next line but one adds a single item more.
    for (int i = 0; i < 1024; ++i) items += "<dc:x>v</dc:x>";
    EXPECT_EQ(code_of(read_metadata_text(package(items))), "ok");
    EXPECT_EQ(code_of(read_metadata_text(package(items + "<dc:x>v</dc:x>"))), "METADATA_LIMIT");

    // The text limit is inclusive: 65536 characters pass and 65537 fail.
    EXPECT_EQ(code_of(read_metadata_text(package("<dc:x>" + std::string(65536, 'a') + "</dc:x>"))), "ok");
    EXPECT_EQ(code_of(read_metadata_text(package("<dc:x>" + std::string(65537, 'a') + "</dc:x>"))), "METADATA_LIMIT");
    // Text split over several pieces counts as one.
    EXPECT_EQ(code_of(read_metadata_text(package("<dc:x>" + std::string(65536, 'a') + "&amp;</dc:x>"))),
              "METADATA_LIMIT");

    // The metadata element itself is the first level, so the loops add one element fewer than the
    // number given: nested(63) holds 62 inner elements.
    const auto nested = [](int levels) {
        std::string s = "<opf:metadata>";
        for (int i = 1; i < levels; ++i) s += "<a>";
        for (int i = 1; i < levels; ++i) s += "</a>";
        return s + "</opf:metadata>";
    };
    // The wrapper adds the package root: 63 levels inside it make 64.
    EXPECT_EQ(code_of(read_metadata_text(nested(63))), "ok");
    // Too much depth is reported as invalid XML and not with the limit code used for item count
    // and text length.
    EXPECT_EQ(code_of(read_metadata_text(nested(64))), "INVALID_METADATA_XML");

    // 8 MiB of input is read, a byte more is refused before any parsing.
    std::string big = package("");
    // White space after the root is legal, so padding there reaches the exact size without
    // changing what is parsed.
    big.append(kMetadataMaxBytes - big.size(), ' ');
    EXPECT_EQ(code_of(read_metadata_text(big)), "ok");
    big.push_back(' ');
    EXPECT_EQ(code_of(read_metadata_text(big)), "METADATA_XML_LIMIT");
}

TEST(MetadataReading, FindsThePart) {
    model::HwpDocument hwp = small_document();
    // A document without the part gives success holding no value. That differs from a part that is
    // there but has no items, which gives an empty list.
    auto none = read_metadata_items(hwp);
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->has_value());

    // The content is not XML, so picking up this entry by mistake would turn the next read into an
    // error.
    add_entry(hwp, "contents/content.hpf", "junk");  // names compare exactly
    add_entry(hwp, "Contents/content.hpf", package(meta("creator", "text", "Kim")));
    auto one = read_metadata_items(hwp);
    ASSERT_TRUE(one && one->has_value());
    EXPECT_EQ((*one)->size(), 1u);

    // The second part has no items, yet its presence alone is an error; the reader does not choose
    // between the two.
    add_entry(hwp, "Contents/content.hpf", package(""));
    auto two = read_metadata_items(hwp);
    ASSERT_FALSE(two);
    EXPECT_EQ(two.error(), "DUPLICATE_METADATA_PART");
}

TEST(MetadataDateTime, Rule) {
    // A year divisible by 100 is a leap year only if 400 divides it too, so February 29 is valid
    // in 2000 and not in 1900. The zone offset may reach 14:00 in either direction.
    for (std::string_view ok : {"2024-02-29T10:00:00Z", "2000-02-29T00:00:00Z", "2024-01-01T00:00:00.123+09:00",
                                "2024-01-01T00:00:00-14:00", "2024-12-31T23:59:59+13:59"})
        EXPECT_TRUE(is_valid_metadata_datetime(ok)) << ok;
    // The zone is required, its offset stops at 14:00 and needs its colon, and a fraction needs a
    // digit after the point. Year 0000, second 60, hour 24 and a lower-case t are refused. Nothing
    // is trimmed, so a space in front or a character left over at the end also makes the value
    // invalid.
    for (std::string_view bad :
         {"2023-02-29T10:00:00Z", "1900-02-29T00:00:00Z", "0000-01-01T00:00:00Z", "2024-01-01T23:59:60Z",
          "2024-01-01T00:00:00+14:30", "2024-01-01T00:00:00", "2024-01-01T00:00:00.Z", "2024-01-01t00:00:00Z",
          "2024-01-01", "2024-04-31T00:00:00Z", "2024-01-01T00:00:00+09:00x", "2024-01-01T00:00:00+0900",
          " 2024-01-01T00:00:00Z", "2006-02-06 22:49:08", "2024-13-01T00:00:00Z", "2024-01-01T24:00:00Z"})
        EXPECT_FALSE(is_valid_metadata_datetime(bad)) << bad;
}

// Holds copies of the outcome, because the fixture that produced it is gone once map_metadata
// returns.
struct Mapped {
    std::string code;
    doc::WordDocument word;
    std::vector<worker::ReportItem> items;
};

// Runs one package through the mapping in a fixture of its own. The optional prepare step changes
// the Word document before the conversion, so a test can plant properties that the metadata will
// meet.
Mapped map_metadata(std::string_view content, const std::function<void(doc::WordDocument&)>& prepare = {}) {
    Fixture fx;
    add_entry(fx.hwp, "Contents/content.hpf", content);
    if (prepare) prepare(fx.ctx.document);
    auto r = convert_metadata_to_word(fx.ctx);
    // Document and report are returned on failure as well, which is what lets a test check that a
    // failed run changed nothing.
    return {r ? "ok" : r.error(), fx.ctx.document, fx.report.items};
}

TEST(MetadataMapping, CoreApplicationAndCustom) {
    // The pair of name and type decides where an item goes. The title element fills the core
    // title, while a title typed lpwstr becomes a custom property; a revision typed integer fills
    // the core number, while one typed text becomes custom. Neither pair counts as a duplicate.
    const Mapped m = map_metadata(package(
        "<dc:title>Report</dc:title>" + meta("lastsaveby", "text", "Lee") + meta("CreatedDate", "text", "") +
        meta("ModifiedDate", "text", "2024-01-01T00:00:00Z") + meta("revision", "integer", "+7") +
        meta("Company", "lpwstr", "ACME") + meta("title", "lpwstr", "custom title") + meta("Count", "i4", " 42 ") +
        meta("Ratio", "r8", ".5") + meta("Done", "bool", "true") + meta("When", "filetime", "2024-01-01T00:00:00Z") +
        meta("revision", "text", "r1") + "<dc:keywords>a, b</dc:keywords>"));
    ASSERT_EQ(m.code, "ok");
    EXPECT_EQ(m.word.core.title, "Report");
    EXPECT_EQ(m.word.core.last_modified_by, "Lee");
    // An empty date is accepted for the core field and leaves it empty; it does not become a
    // custom property.
    EXPECT_EQ(m.word.core.created, "");
    EXPECT_EQ(m.word.core.modified, "2024-01-01T00:00:00Z");
    // A leading plus sign is allowed in a revision number.
    EXPECT_EQ(m.word.core.revision, 7u);
    EXPECT_EQ(m.word.core.keywords, "a, b");
    // Values are checked against their type but stored as written, so " 42 " keeps its spaces and
    // ".5" its missing zero. The type text becomes lpwstr, and the others keep their names.
    const std::vector<doc::CustomProperty> custom = {
        {"title", "lpwstr", "custom title"}, {"Count", "i4", " 42 "},
        {"Ratio", "r8", ".5"},               {"Done", "bool", "true"},
        {"When", "filetime", "2024-01-01T00:00:00Z"}, {"revision", "lpwstr", "r1"}};
    EXPECT_EQ(m.word.custom_properties, custom);
    // An application property has no field in the document model used here. It is kept as side
    // data, one line of name, tab, value and line feed.
    const auto kept = m.word.side_data.find("tressel:app.kept");
    ASSERT_NE(kept, m.word.side_data.end());
    EXPECT_EQ(std::string(kept->second->begin(), kept->second->end()), "Company\tACME\n");
    std::vector<std::string> ids;
    for (const auto& it : m.items) {
        EXPECT_EQ(it.kind, "document-property");
        EXPECT_EQ(it.disposition, "native");
        EXPECT_EQ(it.reasonCode, "NATIVE_OBJECT");
        ids.push_back(it.sourceId);
    }
    // The report names each item by its source name in source order, whichever kind of property it
    // became. The two titles and the two revisions therefore appear twice.
    EXPECT_EQ(ids, (std::vector<std::string>{"title", "lastsaveby", "CreatedDate", "ModifiedDate", "revision",
                                             "Company", "title", "Count", "Ratio", "Done", "When", "revision",
                                             "keywords"}));

    // Dates outside the rule leave the core dates unset and are kept as text.
    const Mapped dates = map_metadata(package(meta("CreatedDate", "text", " 2024-01-01T00:00:00Z") +
                                              meta("ModifiedDate", "text", "2006-02-06 22:49:08") +
                                              meta("CreatedDate", "text", "2024-01-01T00:00:00Z")));
    ASSERT_EQ(dates.code, "ok");
    // The first CreatedDate has a leading space and went to the custom properties, so the core
    // date was still free for the valid one that came third. The two do not clash, as they ended
    // in different places.
    EXPECT_EQ(dates.word.core.created, "2024-01-01T00:00:00Z");
    EXPECT_EQ(dates.word.core.modified, "");
    EXPECT_EQ(dates.word.custom_properties,
              (std::vector<doc::CustomProperty>{{"CreatedDate", "lpwstr", " 2024-01-01T00:00:00Z"},
                                                {"ModifiedDate", "lpwstr", "2006-02-06 22:49:08"}}));
    // An item stored as custom text is reported like any other, so three items give three entries.
    EXPECT_EQ(dates.items.size(), 3u);

    // Company of type text is an ordinary custom property.
    const Mapped text_company = map_metadata(package(meta("Company", "text", "ACME")));
    ASSERT_EQ(text_company.code, "ok");
    EXPECT_EQ(text_company.word.custom_properties, (std::vector<doc::CustomProperty>{{"Company", "lpwstr", "ACME"}}));
    // The side data entry is created when there is something to keep, not as an empty placeholder.
    EXPECT_FALSE(text_company.word.side_data.count("tressel:app.kept"));
}

// A revision may have leading zeros and reaches 4294967295, the largest unsigned 32-bit number,
// but takes no spaces or minus sign. An i4 covers the signed 32-bit range. An r8 needs a digit on
// at least one side of the point and a finite value: 1e400 exceeds a double and is refused, as are
// the words for infinity and not-a-number. The type integer has no custom counterpart.
TEST(MetadataMapping, RevisionAndCustomChecks) {
    struct Case {
        std::string body;
        std::string code;
    };
    // Several names lead to the same core field, such as keyword and keywords, or lastsaveby and
    // lastModifiedBy, so using both is a duplicate. Custom names clash when they match in lower
    // case. A company value may have 512 characters but no tab or line feed: those separate the
    // fields and lines of the side data, and such a value could not be read back from it.
    const Case cases[] = {
        {meta("revision", "integer", "007"), "ok"},
        {meta("revision", "integer", "4294967295"), "ok"},
        {meta("revision", "integer", " 7"), "INVALID_METADATA_REVISION"},
        {meta("revision", "integer", "-1"), "INVALID_METADATA_REVISION"},
        {meta("revision", "integer", "4294967296"), "INVALID_METADATA_REVISION"},
        {meta("revision", "integer", "1") + meta("revision", "integer", "2"), "DUPLICATE_CORE_METADATA"},
        {meta("n", "integer", "1"), "CUSTOM_PROPERTY_TYPE_MAPPING"},
        {meta("n", "i4", "2147483647") + meta("m", "i4", "-2147483648"), "ok"},
        {meta("n", "i4", "2147483648"), "CUSTOM_PROPERTY_TYPE_MAPPING"},
        {meta("n", "i4", "+"), "CUSTOM_PROPERTY_TYPE_MAPPING"},
        {meta("n", "bool", "True"), "CUSTOM_PROPERTY_TYPE_MAPPING"},
        {meta("n", "r8", "5.") + meta("m", "r8", "-1.5e-3"), "ok"},
        {meta("n", "r8", "1e400"), "CUSTOM_PROPERTY_TYPE_MAPPING"},
        {meta("n", "r8", "NaN"), "CUSTOM_PROPERTY_TYPE_MAPPING"},
        {meta("n", "r8", "inf"), "CUSTOM_PROPERTY_TYPE_MAPPING"},
        {meta("n", "r8", "."), "CUSTOM_PROPERTY_TYPE_MAPPING"},
        {meta("n", "date", "2024-01-01T00:00:00Z"), "CUSTOM_PROPERTY_TYPE_MAPPING"},
        {meta("n", "filetime", "2024-01-01"), "CUSTOM_PROPERTY_TYPE_MAPPING"},
        {meta("Project", "text", "a") + meta("PROJECT", "lpwstr", "b"), "DUPLICATE_CUSTOM_METADATA"},
        // Lower-casing is Unicode's, not only ASCII's.
        {meta("\xC3\x84rger", "text", "a") + meta("\xC3\xA4RGER", "text", "b"), "DUPLICATE_CUSTOM_METADATA"},
        {"<dc:title>a</dc:title><opf:title>b</opf:title>", "DUPLICATE_CORE_METADATA"},
        {meta("keyword", "text", "a") + meta("keywords", "text", "b"), "DUPLICATE_CORE_METADATA"},
        {meta("lastsaveby", "text", "a") + meta("lastModifiedBy", "text", "b"), "DUPLICATE_CORE_METADATA"},
        // A date outside the rule is a custom property of its name, so two of
        // them clash there.
        {meta("CreatedDate", "text", "2006-02-06 22:49:08") + meta("CreatedDate", "text", "x"),
         "DUPLICATE_CUSTOM_METADATA"},
        {meta("Company", "lpwstr", std::string(512, 'c')), "ok"},
        {meta("Company", "lpwstr", std::string(513, 'c')), "INVALID_COMPANY_METADATA"},
        {meta("Company", "lpwstr", "a\tb"), "INVALID_COMPANY_METADATA"},
        {meta("Company", "lpwstr", "a&#10;b"), "INVALID_COMPANY_METADATA"},
        {meta("Company", "lpwstr", "a") + meta("Company", "lpwstr", "b"), "INVALID_COMPANY_METADATA"},
        // The text check comes before any other check of the item.
        {meta("n", "date", "a&#x1;"), "INVALID_METADATA_TEXT"},
        {meta("title", "text", "&#xFFFE;"), "INVALID_METADATA_TEXT"},
        {"<dc:title>a&#0;b</dc:title>", "INVALID_METADATA_TEXT"},
    };
    for (const Case& c : cases) EXPECT_EQ(map_metadata(package(c.body)).code, c.code) << c.body;

    // The clash check also covers properties the document had before the conversion, again without
    // regard to case.
    EXPECT_EQ(map_metadata(package(meta("project", "text", "x")),
                           [](doc::WordDocument& w) { w.custom_properties.push_back({"PROJECT", "lpwstr", "old"}); })
                  .code,
              "DUPLICATE_CUSTOM_METADATA");
    EXPECT_EQ(map_metadata(package(meta("Company", "lpwstr", "x")),
                           [](doc::WordDocument& w) {
                               // The stored bytes are empty, yet the mapping refuses: an existing
                               // entry under this key is neither overwritten nor extended.
                               w.side_data["tressel:app.kept"] = std::make_shared<const std::vector<uint8_t>>();
                           })
                  .code,
              "DUPLICATE_APPLICATION_METADATA");
}

TEST(MetadataMapping, FailureLeavesTheDocumentAsItWas) {
    // Starts from filled properties, so the comparison below would notice a cleared value as well
    // as an overwritten one.
    const auto prepare = [](doc::WordDocument& w) {
        w.core.title = "before";
        w.core.revision = 3;
        w.custom_properties.push_back({"Old", "lpwstr", "v"});
    };
    Fixture fx;
    prepare(fx.ctx.document);
    const doc::WordDocument before = fx.ctx.document;
    // Both bodies put valid items ahead of the faulty one. In the first, title, company and a
    // number have been accepted before the bool fails, so a mapping that wrote as it went would
    // leave them behind. The results have to be gathered and checked first and applied at the end.
    for (const std::string& body :
         {std::string("<dc:title>new</dc:title>") + meta("Company", "lpwstr", "ACME") + meta("A", "i4", "1") +
              meta("B", "bool", "maybe"),
          std::string("<dc:title>new</dc:title>") + meta("Company", "lpwstr", "ACME") + meta("revision", "integer", "x")}) {
        // Each run has its own fixture prepared the same way, so the copy taken from fx serves as
        // the reference.
        const Mapped m = map_metadata(package(body), prepare);
        EXPECT_NE(m.code, "ok");
        EXPECT_EQ(m.word.core, before.core);
        EXPECT_EQ(m.word.custom_properties, before.custom_properties);
        EXPECT_EQ(m.word.side_data, before.side_data);
        // The report follows the same rule: items accepted before the failure must not be listed.
        EXPECT_TRUE(m.items.empty());
    }
    // No metadata part: nothing changes and nothing is reported.
    ASSERT_TRUE(convert_metadata_to_word(fx.ctx));
    EXPECT_EQ(fx.ctx.document.core, before.core);
    EXPECT_TRUE(fx.report.items.empty());
}

// A summary field shows the document's title: where the source holds no
// title, the word title takes the text the field shows, so updating the
// field keeps it. A title the metadata gives stays; an empty or blank field
// text gives none.
TEST(MetadataMapping, PropertiesFieldsShowFillMissingOnes) {
    // Builds a paragraph of text, field start, shown text, field end and a full stop. The field's
    // start is given in characters through char_count; a byte count would overshoot, since the
    // prefix used below has 4 characters but 8 bytes in UTF-8. The full stop after the end catches
    // a reader that runs past the field, because it would show up in the title.
    const auto summary_paragraph = [](std::string_view before, std::string_view shown) {
        model::Field f;
        f.field_type = model::FieldType::Summary;
        return ParaBuilder()
            .text(before)
            .control(model::Control::make<model::ControlKind::Field>(std::move(f)))
            .text(shown)
            .field_end(drel::base::char_count(before), 0)
            .text(".")
            .build();
    };
    struct Case {
        const char* label;
        std::vector<std::string> shown;  // one summary field each, in order
        std::string metadata_title;
        bool in_table;
        std::string title;
    };
    // In the third row the first field shows a blank, so it is passed over and the second one
    // gives the title; the third comes too late. The last two rows cover a field inside a table
    // cell and a field with no text, which leaves the title empty.
    const Case cases[] = {
        {"no title: the field's text", {"박성균"}, "", false, "박성균"},
        {"the metadata's title stays", {"박성균"}, "보고서", false, "보고서"},
        {"the first field with text", {" ", "첫째", "둘째"}, "", false, "첫째"},
        {"in a table cell", {"표 안"}, "", true, "표 안"},
        {"an empty field gives none", {""}, "", false, ""},
    };
    for (const Case& c : cases) {
        model::HwpDocument hwp = small_document();
        std::vector<model::HwpParagraph> paragraphs;
        for (const std::string& text : c.shown) paragraphs.push_back(summary_paragraph("제목: ", text));
        if (c.in_table) {
            model::HwpTable t = grid_table(1, 1);
            t.cells[0].paragraphs = std::move(paragraphs);
            // A moved-from vector has no specified content, so it is cleared before it is used
            // again for the paragraph that holds the table.
            paragraphs.clear();
            paragraphs.push_back(ParaBuilder().control(model::Control::make<model::ControlKind::Table>(std::move(t))).build());
        }
        hwp.sections.push_back(section_of(std::move(paragraphs)));
        if (!c.metadata_title.empty())
            add_entry(hwp, "Contents/content.hpf", package("<dc:title>" + c.metadata_title + "</dc:title>"));
        worker::ExportReport report;
        // Runs the complete conversion and not just the metadata step, because the title is taken
        // from a field in the converted body.
        auto word = convert_hwp_to_word(hwp, report);
        ASSERT_TRUE(word) << c.label << ": " << word.error();
        EXPECT_EQ(word->core.title, c.title) << c.label;
        // A summary field stands for the title alone, so its text must not reach the creator.
        EXPECT_TRUE(word->core.creator.empty()) << c.label;
    }

    // Other properties by word's names, in any case; a quoted name; custom
    // names and instructions that only begin alike are left alone.
    doc::WordDocument d = doc::new_word_document();
    // Removes the blocks a new document starts with, so the fields below are the whole body.
    d.body.clear();
    // Each insertion puts a placeholder or text into p.text, so the position is read again from
    // its size every time. That keeps the order start, shown text, end.
    const auto field_paragraph = [](std::string instr, std::string_view text) {
        doc::Paragraph p = doc::new_paragraph();
        EXPECT_TRUE(doc::para_insert_object(p, 0, doc::InlineObject{doc::obj::FieldStart{std::move(instr), false, false}}, {}));
        EXPECT_TRUE(doc::para_insert_text(p, p.text.size(), text, {}));
        EXPECT_TRUE(doc::para_insert_object(p, p.text.size(), doc::InlineObject{doc::obj::FieldEnd{}}, {}));
        return doc::make_block(std::move(p));
    };
    // Leading and doubled spaces, a lower-case property name and trailing switches must not hide
    // the property: Word's author is the core creator.
    d.body.push_back(field_paragraph(" DOCPROPERTY  author \\* MERGEFORMAT", "Kim"));
    d.body.push_back(field_paragraph("DOCPROPERTY \"Subject\"", "S"));
    d.body.push_back(field_paragraph("DOCPROPERTY Project", "P"));
    // The keyword runs straight into the name without a space, so this is no DOCPROPERTY
    // instruction and the title stays empty.
    d.body.push_back(field_paragraph("DOCPROPERTYTitle", "T"));
    // Set before the fill runs, so the field showing "K" finds a value and must not replace it.
    d.core.keywords = "kept";
    d.body.push_back(field_paragraph("DOCPROPERTY Keywords", "K"));
    fill_properties_fields_show(d);
    EXPECT_EQ(d.core.creator, "Kim");
    EXPECT_EQ(d.core.subject, "S");
    EXPECT_EQ(d.core.title, "");
    EXPECT_EQ(d.core.keywords, "kept");
    // Project is not a core property. Its field is ignored and does not create a custom one.
    EXPECT_TRUE(d.custom_properties.empty());
}

// Each character is handled by itself: a letter gets its own braces, a space becomes a tilde, a
// digit or plain operator stays bare, and a character with a meaning in the script is quoted. "x
// y" thus becomes "{x}~{y}", and a run of special characters gives one quoted piece after another.
TEST(EquationEscape, Characters) {
    struct Case {
        std::string_view in, out;
    };
    const Case cases[] = {
        {"x y", "{x}~{y}"},
        {"a_1", "{a}\"_\"1"},
        {"\xEA\xB0\x80" "1", "{\xEA\xB0\x80}1"},                  // Hangul syllable, digit
        {"\xC2\xB0\xC2\xB1", "\xC2\xB0\xC2\xB1"},                 // degree and plus-minus unchanged
        {"\xCE\xB1\xC3\xA9", "{\xCE\xB1}{\xC3\xA9}"},             // Greek, accented Latin
        {"\xC2\xAA", "{\xC2\xAA}"},                               // first alphabetic above ASCII
        {"\xC2\xA9", "\xC2\xA9"},
        {"{}_#&^\\~`", "\"{\"\"}\"\"_\"\"#\"\"&\"\"^\"\"\\\"\"~\"\"`\""},
        {"+=()", "+=()"},
        {"\xE2\x88\x91", "\xE2\x88\x91"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(escape_equation_text(c.in), c.out) << c.in;
    // This letter lies beyond U+FFFF and takes four bytes in UTF-8, so the escaping has to work on
    // whole code points and not on bytes or UTF-16 units.
    EXPECT_EQ(escape_equation_char(U'\U0001D400'), "{\xF0\x9D\x90\x80}");  // math bold A is alphabetic
}

}  // namespace
}  // namespace mirn::hwp_to_word

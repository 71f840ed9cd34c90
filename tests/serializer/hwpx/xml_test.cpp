// XML primitives of the HWPX writer: escaping, number and colour texts, the
// element-content check and the part writer's profile.
#include "serializer/hwpx/xml.h"

#include <gtest/gtest.h>

#include "platform/xml_reader.h"
#include "platform/xml_wellformed.h"
#include "serializer/hwpx/namespaces.h"

namespace drel::serializer::hwpx {
namespace {

TEST(HwpxXml, EscapeTable) {
    struct Case {
        std::string_view in, out;
    };
    // Tab, line feed and carriage return become numeric references because an XML parser would
    // otherwise normalise them, turning them into spaces in attribute values. A replacement stands
    // for a whole character: the three bytes of U+FFFE give one U+FFFD. The row with a NUL passes
    // its length explicitly, since the literal would otherwise end at "a", and its "b" is a
    // separate literal so that it is not read as part of the hex escape.
    const Case cases[] = {
        {"a<b & 'c'", "a&lt;b &amp; &apos;c&apos;"},
        {"plain text", "plain text"},
        {"\"q\">", "&quot;q&quot;&gt;"},
        {"한글 \xF0\x9F\x98\x80", "한글 \xF0\x9F\x98\x80"},  // Hangul and a character past the BMP
        {"a\tb\nc\rd", "a&#9;b&#10;c&#13;d"},
        // Characters XML cannot carry become U+FFFD instead of breaking the part.
        {"x\x01y\x08\x0B\x0C\x0E\x1F", "x\xEF\xBF\xBDy\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"\xEF\xBF\xBE\xEF\xBF\xBF", "\xEF\xBF\xBD\xEF\xBF\xBD"},  // U+FFFE, U+FFFF
        {std::string_view("a\0b", 3), "a\xEF\xBF\xBD" "b"},
        {"\xff", "\xEF\xBF\xBD"},  // invalid UTF-8
    };
    for (const auto& c : cases) EXPECT_EQ(escape_xml(c.in), c.out) << c.in;
}

TEST(HwpxXml, EscapedTextStandsInAttributesAndContent) {
    // One escaped form has to serve inside double quotes, inside single quotes and as content, so
    // both kinds of quote must be replaced. The text also holds a ready-made entity, whose
    // ampersand is escaped again like any other.
    const std::string hostile = "name\x01\"/><x a='\x0C'>&amp;\xEF\xBF\xBF";
    const std::string doc = "<r a=\"" + escape_xml(hostile) + "\" b='" + escape_xml(hostile) + "'>" +
                            escape_xml(hostile) + "</r>";
    EXPECT_TRUE(platform::xml_check_well_formed(doc)) << doc;
}

TEST(HwpxXml, SanitizeKeepsWhiteSpaceAndEscapesNothing) {
    // Just the characters XML cannot carry are replaced here. The "<" survives, so the result
    // still has to be escaped before it goes into markup.
    EXPECT_EQ(sanitize_xml_text("a<\t\n\r\x02\xEF\xBF\xBE"), "a<\t\n\r\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(HwpxXml, PartWriterUsesThePredefinedEntities) {
    // The part writer escapes attribute values and text alike, with the same replacements as
    // escape_xml.
    XmlWriter w = part_writer();
    w.start_element("hp:t");
    w.attribute("name", "it's \"x\"\x01\t");
    w.text("<a & 'b'>\r\x02");
    w.end_element();
    EXPECT_EQ(w.str(),
              "<hp:t name=\"it&apos;s &quot;x&quot;\xEF\xBF\xBD&#9;\">&lt;a &amp; &apos;b&apos;&gt;&#13;\xEF\xBF\xBD"
              "</hp:t>");
    // The default profile keeps its own form.
    platform::XmlWriter plain;
    plain.start_element("a");
    // Here the apostrophe stays bare and the control character is dropped, where the part writer
    // gives an entity and U+FFFD.
    plain.text("'\x01");
    plain.end_element();
    EXPECT_EQ(plain.str(), "<a>'</a>");
}

TEST(HwpxXml, CloseStartTagGivesAnEndTag) {
    XmlWriter w = part_writer();
    w.start_element("hh:paraHead");
    // Without this call an element with no content is closed as an empty tag, as the "e" element
    // in NumberTexts shows.
    w.close_start_tag();
    w.end_element();
    EXPECT_EQ(w.str(), "<hh:paraHead></hh:paraHead>");
}

TEST(HwpxXml, NumberTexts) {
    struct Case {
        double v;
        std::string_view text;
    };
    // Whole numbers are written without a decimal point, and fractions with no padding digits: 0.2
    // stays "0.2".
    for (const Case& c : {Case{0.5019607843137255, "0.5019607843137255"}, Case{1, "1"}, Case{-0.25, "-0.25"},
                          Case{0.2, "0.2"}, Case{0, "0"}})
        EXPECT_EQ(format_double(c.v), c.text);
    struct AlphaCase {
        uint8_t alpha;
        std::string_view text;
    };
    // The alpha byte is divided by 255: 51 / 255 gives 0.2 and 128 / 255 gives 0.5019607843137255.
    for (const AlphaCase& c : {AlphaCase{0, "0"}, AlphaCase{255, "1"}, AlphaCase{51, "0.2"},
                               AlphaCase{128, "0.5019607843137255"}, AlphaCase{1, "0.00392156862745098"}})
        EXPECT_EQ(format_alpha(c.alpha), c.text) << int(c.alpha);
    XmlWriter w = part_writer();
    w.start_element("e");
    // The one-byte types must come out as numbers although C++ streams treat them as characters.
    // The uint32_t and int64_t values lie outside the range of a 32-bit int, so a narrowing
    // conversion would show.
    attr_int(w, "a", int8_t{-5});
    attr_int(w, "b", uint32_t{4000000000});
    attr_int(w, "c", uint8_t{200});
    attr_int(w, "d", int64_t{-9000000000});
    w.end_element();
    EXPECT_EQ(w.str(), "<e a=\"-5\" b=\"4000000000\" c=\"200\" d=\"-9000000000\"/>");
}

TEST(HwpxXml, ColourTexts) {
    struct Case {
        uint32_t colour;
        std::string_view text;
    };
    // Red is in the lowest byte, so the bytes are reversed for the text: 0x00CC8844 gives 44, 88,
    // CC. A non-zero top byte is written in front, as in 0x80112233, which gives 80 and then 33,
    // 22, 11. The value with all bits set means "none"; 0xFFFFFFFE, one below it, is an ordinary
    // colour with top byte FF.
    for (const Case& c : {Case{0xFFFFFFFF, "none"}, Case{0, "#000000"}, Case{0x000000FF, "#FF0000"},
                          Case{0x00CC8844, "#4488CC"}, Case{0x7F000000, "#7F000000"}, Case{0x80112233, "#80332211"},
                          Case{0xFFFFFFFE, "#FFFEFFFF"}})
        EXPECT_EQ(format_hwpx_color(c.colour), c.text);
}

TEST(HwpxXml, ElementContentCheck) {
    struct Case {
        std::string_view fragment;
        bool ok;
    };
    // A fragment must be balanced by itself, because it is placed inside an element that is
    // already open. "<a/></r><r>" is refused although its tags would pair up inside an r element.
    // The undeclared hh prefix is accepted, while a DOCTYPE or an XML declaration is not, since
    // these belong at the start of a document.
    const Case cases[] = {
        {"", true},
        {"<hh:a x=\"1\"/>text<hh:b></hh:b>", true},
        {"&amp;&#13;", true},
        {"<a>", false},
        {"</hh:head><x>", false},
        {"<a/></r><r>", false},
        {"&undefined;", false},
        {"<!DOCTYPE x><a/>", false},
        {"\x01", false},
        {"<?xml version=\"1.0\"?>", false},
    };
    for (const auto& c : cases) EXPECT_EQ(is_xml_element_content(c.fragment), c.ok) << c.fragment;
}

TEST(HwpxXml, NamespaceTable) {
    EXPECT_EQ(namespace_uri("hh"), "http://www.hancom.co.kr/hwpml/2011/head");
    EXPECT_EQ(namespace_uri("opf"), "http://www.idpf.org/2007/opf/");
    EXPECT_EQ(namespace_uri("config"), "urn:oasis:names:tc:opendocument:xmlns:config:1.0");
    // An unknown prefix gives an empty text and no error, which is why the loop below looks for
    // empty results: it catches a prefix put in one of the three lists without a table entry.
    EXPECT_EQ(namespace_uri("nope"), "");
    for (auto prefixes : {std::span<const std::string_view>(kContentPartPrefixes),
                          std::span<const std::string_view>(kHeaderPrefixes),
                          std::span<const std::string_view>(kContentHpfPrefixes)})
        for (auto p : prefixes) EXPECT_FALSE(namespace_uri(p).empty()) << p;
}

}  // namespace
}  // namespace drel::serializer::hwpx

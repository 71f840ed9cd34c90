/*
 * Feeds single footNotePr and endNotePr elements to read_note_pr and checks how their attributes
 * end up in a NoteShape, including the packed attr bits, and how malformed input is reported.
 */
#include "parser/hwpx/note_settings.h"

#include <gtest/gtest.h>

namespace drel::hwpx {
namespace {

// Consumes the start tag first, so read_note_pr begins just inside the element. The element name
// is passed without its prefix. EXPECT is used because the fatal ASSERT macros cannot appear in a
// function that returns a value.
std::expected<model::NoteShape, model::HwpxError> read_note(const std::string& xml, std::string_view element) {
    static std::string storage;
    storage = xml;
    platform::XmlReader reader(storage);
    auto start = reader.next();
    EXPECT_TRUE(start);
    return read_note_pr(reader, element);
}

TEST(HwpxNoteSettings, Footnote) {
    // The trailing <after/> lies beyond the end tag and must not affect the result.
    auto n = read_note(
        "<hp:footNotePr><hp:autoNumFormat type=\"DIGIT\" userChar=\"\" prefixChar=\"\" suffixChar=\")\" "
        "supscript=\"0\"/><hp:noteLine length=\"-1\" type=\"SOLID\" width=\"0.12 mm\" color=\"#000000\"/>"
        "<hp:noteSpacing betweenNotes=\"283\" belowLine=\"567\" aboveLine=\"850\"/>"
        "<hp:numbering type=\"CONTINUOUS\" newNum=\"1\"/><hp:placement place=\"EACH_COLUMN\" beneathText=\"0\"/>"
        "</hp:footNotePr><after/>",
        "footNotePr");
    ASSERT_TRUE(n);
    EXPECT_EQ(n->attr, 0u);
    EXPECT_EQ(n->suffix_char, U')');
    EXPECT_EQ(n->prefix_char, 0u);
    EXPECT_EQ(n->start_number, 1);
    // The length -1 has to survive storage, so it is compared as a signed number.
    EXPECT_EQ(static_cast<int32_t>(n->separator_length), -1);
    EXPECT_EQ(n->note_spacing, 283);
    EXPECT_EQ(n->separator_margin_bottom, 567);
    EXPECT_EQ(n->separator_margin_top, 850);
    EXPECT_EQ(n->separator_line_type, 1);
    EXPECT_EQ(n->separator_line_width, 1);
}

TEST(HwpxNoteSettings, EndnoteBitsAndFormats) {
    auto n = read_note(
        "<hp:endNotePr><hp:autoNumFormat type=\"ROMAN_SMALL\" supscript=\"true\"/>"
        "<hp:numbering type=\"ON_SECTION\"/><hp:placement place=\"END_OF_SECTION\" beneathText=\"1\"/></hp:endNotePr>",
        "endNotePr");
    ASSERT_TRUE(n);
    // Adds up to 0x3503: format code 3, bits 8 and 10 for numbering and placement, bits 12 and 13
    // for supscript and beneathText.
    EXPECT_EQ(n->attr, 3u | 0x500u | (1u << 12) | (1u << 13));
    EXPECT_EQ(n->number_format, 3);
    auto yes = read_note("<hp:endNotePr><hp:autoNumFormat supscript=\"yes\" type=\"USER_CHAR\" userChar=\"※\"/></hp:endNotePr>",
                         "endNotePr");
    // The value "yes" does not count as true, so nothing is set beyond the format code.
    EXPECT_EQ(yes->attr, 0x81u);
    EXPECT_EQ(yes->user_symbol, U'※');
    auto big = read_note("<hp:endNotePr><hp:autoNumFormat type=\"200\"/></hp:endNotePr>", "endNotePr");
    // A numeric type goes into attr as it is, while number_format falls back to 0.
    EXPECT_EQ(big->attr, 200u);
    EXPECT_EQ(big->number_format, 0);
    auto circle = read_note("<hp:endNotePr><hp:autoNumFormat type=\"CIRCLE_DIGIT\"/></hp:endNotePr>", "endNotePr");
    EXPECT_EQ(circle->number_format, 1);
}

TEST(HwpxNoteSettings, Failures) {
    // The input ends before the closing tag.
    auto cut = read_note("<hp:footNotePr><hp:autoNumFormat type=\"DIGIT\"/>", "footNotePr");
    ASSERT_FALSE(cut);
    EXPECT_EQ(model::to_string(cut.error()), "XML 파싱 오류: unterminated note settings");
    auto bad = read_note("<hp:footNotePr><a></b></hp:footNotePr>", "footNotePr");
    ASSERT_FALSE(bad);
    EXPECT_TRUE(model::to_string(bad.error()).starts_with("XML 파싱 오류: note settings: mismatched end tag"));
}

}  // namespace
}  // namespace drel::hwpx

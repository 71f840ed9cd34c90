/*
 * Feeds small drawing-property elements to read_alt_text and checks both halves of the pair it
 * returns: the text to use, and the AltText record with the title and the decorative flag. The
 * cases cover a missing element, the choice between description and title, the length limits, and
 * the extension that marks a picture as decorative.
 */
#include "docx/read/story/alt_text.h"

#include <gtest/gtest.h>

#include "support/xml_fragment.h"

namespace tressel::docx {
namespace {


// Wraps mark in an extension with the given uri, on an element with the description "d" and no
// title.
std::string decorative(std::string_view uri, std::string_view mark) {
    return R"(<wp:docPr id="1" name="Picture 1" descr="d"><a:extLst><a:ext uri=")" + std::string(uri) + R"(">)" +
           std::string(mark) + "</a:ext></a:extLst></wp:docPr>";
}

TEST(AltText, TitleDescriptionAndDecorative) {
    const auto none = read_alt_text(nullptr);
    EXPECT_EQ(none.first, "");
    EXPECT_EQ(none.second, doc::AltText{});

    const XmlElement titled = testing::known_fragment(R"(<wp:docPr id="1" name="P" title="A title" descr=""/>)");
    const auto [text, alt] = read_alt_text(&titled);
    EXPECT_EQ(text, "A title");
    // An empty description falls back to the title for the first half.
    EXPECT_EQ(alt, (doc::AltText{"", "A title", false}));

    const XmlElement both = testing::known_fragment(R"(<pic:cNvPr id="1" name="P" title="T" descr="A &quot;chart&quot;"/>)");
    EXPECT_EQ(read_alt_text(&both).first, "A \"chart\"");

    std::string long_descr = "<wp:docPr id=\"1\" name=\"P\" descr=\"";
    // Each syllable takes 3 bytes, so 36,000 bytes cut to 30,000 leave 10,000 characters. The
    // limit counts characters, not bytes, and a cut does not split one.
    for (int i = 0; i < 12'000; ++i) long_descr += "\xEA\xB0\x80";  // one Hangul syllable each
    long_descr += "\" title=\"" + std::string(12'000, 't') + "\"/>";
    const XmlElement long_pr = testing::known_fragment(long_descr);
    const auto cut = read_alt_text(&long_pr);
    EXPECT_EQ(cut.first.size(), 30'000u);
    EXPECT_EQ(cut.second.title.size(), 10'000u);

    const std::string uri = "{C183D7F6-B498-43B3-948B-1728B52AA6E4}";
    const std::string ns = R"( xmlns:adec="http://schemas.microsoft.com/office/drawing/2017/decorative")";
    // The uri matches in either letter case, and the element counts with or without its prefix. A
    // missing val means not decorative, a foreign uri is ignored, and an unrelated element ahead
    // of the mark is skipped.
    const struct {
        std::string xml;
        bool decorative;
    } cases[] = {
        {decorative(uri, "<adec:decorative" + ns + " val=\"1\"/>"), true},
        {decorative("{c183d7f6-b498-43b3-948b-1728b52aa6e4}", "<adec:decorative" + ns + " val=\"true\"/>"), true},
        {decorative(uri, "<decorative val=\"on\"/>"), true},
        {decorative(uri, "<adec:decorative" + ns + " val=\"0\"/>"), false},
        {decorative(uri, "<adec:decorative" + ns + " val=\"off\"/>"), false},
        {decorative(uri, "<adec:decorative" + ns + " val=\"false\"/>"), false},
        {decorative(uri, "<adec:decorative" + ns + "/>"), false},
        {decorative("{FF2B5EF4-FFF2-40B4-BE49-F238E27FC236}", "<adec:decorative" + ns + " val=\"1\"/>"), false},
        {decorative(uri, "<a16:creationId xmlns:a16=\"http://schemas.microsoft.com/office/drawing/2014/main\" id=\"x\"/>"
                         "<adec:decorative" + ns + " val=\"1\"/>"), true},
    };
    for (const auto& c : cases) {
        const XmlElement pr = testing::known_fragment(c.xml);
        const auto r = read_alt_text(&pr);
        EXPECT_EQ(r.second.decorative, c.decorative) << c.xml;
        // The description comes through whether or not the picture is decorative.
        EXPECT_EQ(r.first, "d");
        EXPECT_EQ(r.second.text, "");
    }
}

}  // namespace
}  // namespace tressel::docx

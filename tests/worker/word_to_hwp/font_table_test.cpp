// The strict font-table reader and the embedded-font mapper on tables
// without embedded faces.

#include <gtest/gtest.h>

#include "worker/word_to_hwp/driver.h"
#include "worker/word_to_hwp/font_table.h"
#include "worker/word_to_hwp/mappers.h"

namespace mirn::word_to_hwp {
namespace {

// The prefixes must be bound for the cases to reach the checks they aim at, because an unbound
// prefix on an element or attribute is itself a namespace error. w14 is not bound: the cases only
// name it inside the value of mc:Ignorable.
constexpr const char* kNs =
    "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
    "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\"";

// The root attributes follow the last namespace declaration directly, so a caller has to begin
// them with a space. The fonts go in as raw XML without escaping, which lets the cases pass
// comments, references and CDATA sections.
std::string table(std::string_view fonts, std::string_view root_attributes = "") {
    return std::string("<w:fonts ") + kNs + std::string(root_attributes) + ">" + std::string(fonts) + "</w:fonts>";
}

// The exact code is compared, so a new case should break one rule only; with two broken, the code
// shows just the one that was met first.
TEST(ConvertFontTable, Refusals) {
    struct Case {
        const char* name;
        std::string xml;
        std::string code;  // empty: reads
    };
    // Several neighbours mark an edge together: mc:Ignorable reads on the root but not on a font,
    // references to a tab and a line feed pass as white space while a CDATA section holding one
    // space does not, and names are compared with their case, so "A" and "a" are two fonts.
    const Case cases[] = {
        {"mc:Ignorable on the root", table("<w:font w:name=\"A\"/>", " mc:Ignorable=\"w14\""), ""},
        {"mc:Ignorable on a font", table("<w:font w:name=\"A\" mc:Ignorable=\"w14\"/>"), "FONT_TABLE_ATTRIBUTE_MAPPING"},
        {"unprefixed attribute", table("<w:font name=\"A\"/>"), "FONT_TABLE_ATTRIBUTE_MAPPING"},
        {"attribute not allowed", table("<w:font w:name=\"A\"><w:altName w:name=\"x\"/></w:font>"),
         "FONT_TABLE_ATTRIBUTE_MAPPING"},
        {"comments between fonts", table("<w:font w:name=\"A\"/><!-- c --><w:font w:name=\"B\"/>"), ""},
        {"white space as references", table("&#9;<w:font w:name=\"A\"/>&#10;"), ""},
        {"text between fonts", table("x<w:font w:name=\"A\"/>"), "FONT_TABLE_TEXT_MAPPING"},
        {"entity reference", table("&amp;"), "FONT_TABLE_TEXT_MAPPING"},
        {"CDATA", table("<![CDATA[ ]]>"), "FONT_TABLE_TEXT_MAPPING"},
        {"other namespace", "<fonts/>", "FONT_TABLE_NAMESPACE_MAPPING"},
        {"unknown element", table("<w:font w:name=\"A\"><w:other/></w:font>"), "FONT_TABLE_ELEMENT_MAPPING"},
        {"too deep", table("<w:font w:name=\"A\"><w:sig><w:sig/></w:sig></w:font>"), "FONT_TABLE_ELEMENT_MAPPING"},
        {"font without name", table("<w:font/>"), "MISSING_FONT_NAME"},
        {"empty name", table("<w:font w:name=\"\"/>"), "INVALID_FONT_NAME"},
        {"name of 513 bytes", table("<w:font w:name=\"" + std::string(513, 'a') + "\"/>"), "INVALID_FONT_NAME"},
        {"same name twice", table("<w:font w:name=\"A\"/><w:font w:name=\"A\"/>"), "INVALID_FONT_NAME"},
        {"names differing in case", table("<w:font w:name=\"A\"/><w:font w:name=\"a\"/>"), ""},
        {"embedBold twice",
         table("<w:font w:name=\"A\"><w:embedBold r:id=\"r1\"/><w:embedBold r:id=\"r2\"/></w:font>"),
         "DUPLICATE_FONT_PROPERTY"},
        {"altName empty", table("<w:font w:name=\"A\"><w:altName w:val=\"\"/></w:font>"), "INVALID_FONT_ALTERNATIVE"},
        {"panose of 19 digits", table("<w:font w:name=\"A\"><w:panose1 w:val=\"0201050400010101010\"/></w:font>"),
         "INVALID_FONT_PANOSE"},
        {"panose of 21 digits", table("<w:font w:name=\"A\"><w:panose1 w:val=\"020105040001010101011\"/></w:font>"),
         "INVALID_FONT_PANOSE"},
        {"panose with G", table("<w:font w:name=\"A\"><w:panose1 w:val=\"0G010504000101010101\"/></w:font>"),
         "INVALID_FONT_PANOSE"},
        {"embed without id", table("<w:font w:name=\"A\"><w:embedRegular w:fontKey=\"k\"/></w:font>"),
         "INVALID_FONT_REFERENCE"},
        {"repeated attribute", table("<w:font w:name=\"A\" w:name=\"B\"/>"), "INVALID_CHART_XML"},
        {"1,025 fonts",
         [] {
             // The names f0 to f1024 are short and all different, so it is their number that is
             // refused, although the code is the same as for a bad name.
             std::string f;
             for (int i = 0; i < 1'025; ++i) f += "<w:font w:name=\"f" + std::to_string(i) + "\"/>";
             return table(f);
         }(),
         "INVALID_FONT_NAME"},
    };
    for (const Case& c : cases) {
        const auto got = convert_font_table_to_hwp(c.xml);
        // An empty code asks for success. In the other branch "read" stands for a table that was
        // accepted, so a missing refusal shows up as a plain mismatch instead of a read of an
        // absent error.
        if (c.code.empty()) EXPECT_TRUE(got.has_value()) << c.name << ": " << (got ? "" : got.error());
        else EXPECT_EQ(got ? std::string("read") : got.error(), c.code) << c.name;
    }
}

TEST(ConvertFontTable, Fields) {
    // These are the strict namespace URIs, unlike those in kNs, so the document is written out
    // instead of built by table(). A default namespace covers elements but not unprefixed
    // attributes, hence the same URI is bound to w as well.
    const auto got = convert_font_table_to_hwp(
        "<fonts xmlns=\"http://purl.oclc.org/ooxml/wordprocessingml/main\" "
        "xmlns:w=\"http://purl.oclc.org/ooxml/wordprocessingml/main\" "
        "xmlns:r=\"http://purl.oclc.org/ooxml/officeDocument/relationships\">"
        "<font w:name=\"Batang\"><altName w:val=\"바탕\"/><panose1 w:val=\"02010504000101010101\"/></font>"
        "<font w:name=\"Plain\"><charset w:val=\"00\"/></font>"
        "<font w:name=\"Alt\"><altName w:val=\"B\"/></font>"
        "<font w:name=\"Emb\"><embedBold r:id=\"rId2\"/><embedItalic r:id=\"rId3\"/></font></fonts>");
    // The streamed message is evaluated only when the assertion fails, so error() is read only if
    // there is one.
    ASSERT_TRUE(got.has_value()) << got.error();
    ASSERT_EQ(got->size(), 4u);
    const FontTableEntry& batang = (*got)[0];
    EXPECT_EQ(batang.face.alt_name, std::optional<std::string>("바탕"));
    EXPECT_EQ(batang.face.font_type, 1);
    // The 20 hex digits are taken in pairs: 02 01 05 04 00 and so on give the ten bytes 2, 1, 5,
    // 4, 0, 1, 1, 1, 1, 1.
    EXPECT_EQ(batang.face.type_info, (std::array<uint8_t, 10>{2, 1, 5, 4, 0, 1, 1, 1, 1, 1}));
    // An alternate name alone does not set this flag, as the font "Alt" shows; here the panose
    // does, and for "Plain" the charset.
    EXPECT_TRUE(batang.extra_descriptors);
    EXPECT_TRUE((*got)[1].extra_descriptors);
    EXPECT_FALSE((*got)[2].extra_descriptors);
    // The two flags are bold and italic in that order, and the references keep the order of their
    // elements.
    EXPECT_EQ((*got)[3].embedded,
              (std::vector<EmbeddedFaceRef>{{"rId2", true, false}, {"rId3", false, true}}));
}

// Type 2 needs both a known family name and a notTrueType mark that is on. Failing that, an
// alternate name gives 1 and its absence 0.
TEST(ConvertFontTable, HftFamiliesNotTrueTypeAreHftFaces) {
    struct Case {
        std::string_view name;
        std::string font;
        uint8_t font_type;
    };
    // The mark is an on/off property, so an element without w:val counts as on. Cases with both
    // children come in either order, because type 2 must win over the 1 of the alternate name
    // whichever is read first.
    const std::vector<Case> cases = {
        {"no mark", "<w:font w:name=\"HCI Poppy\"/>", 0},
        {"mark without value", "<w:font w:name=\"HCI Poppy\"><w:notTrueType/></w:font>", 2},
        {"mark on", "<w:font w:name=\"HCI Poppy\"><w:notTrueType w:val=\"on\"/></w:font>", 2},
        {"mark true", "<w:font w:name=\"HCI Poppy\"><w:notTrueType w:val=\"true\"/></w:font>", 2},
        {"mark 1", "<w:font w:name=\"HCI Poppy\"><w:notTrueType w:val=\"1\"/></w:font>", 2},
        {"mark off", "<w:font w:name=\"HCI Poppy\"><w:notTrueType w:val=\"0\"/></w:font>", 0},
        {"mark false", "<w:font w:name=\"HCI Poppy\"><w:notTrueType w:val=\"false\"/></w:font>", 0},
        {"alternate name only", "<w:font w:name=\"HCI Poppy\"><w:altName w:val=\"A\"/></w:font>", 1},
        {"alternate name, then mark",
         "<w:font w:name=\"HCI Poppy\"><w:altName w:val=\"A\"/><w:notTrueType/></w:font>", 2},
        {"mark, then alternate name",
         "<w:font w:name=\"HCI Poppy\"><w:notTrueType/><w:altName w:val=\"A\"/></w:font>", 2},
        {"alternate name, mark off",
         "<w:font w:name=\"HCI Poppy\"><w:altName w:val=\"A\"/><w:notTrueType w:val=\"off\"/></w:font>", 1},
        // Word marks OpenType and bitmap faces so too; they are no HFT faces.
        {"mark on a face of no HFT family", "<w:font w:name=\"Tahoma\"><w:notTrueType/></w:font>", 0},
        {"mark on a name that only starts like one", "<w:font w:name=\"HCI Poppy Pro\"><w:notTrueType/></w:font>", 0},
    };
    for (const Case& c : cases) {
        const auto got = convert_font_table_to_hwp(table(c.font));
        ASSERT_TRUE(got.has_value()) << c.name << ": " << got.error();
        // One entry must exist before index 0 is read below; the assertion ends the test
        // otherwise.
        ASSERT_EQ(got->size(), 1u) << c.name;
        EXPECT_EQ((*got)[0].face.font_type, c.font_type) << c.name;
    }
}

TEST(ConvertEmbeddedFonts, HftFaceInEveryLanguageList) {
    doc::WordDocument word = doc::new_word_document();
    const std::string xml = table("<w:font w:name=\"HCI Poppy\"><w:notTrueType/></w:font><w:font w:name=\"B\"/>");
    // The mapper finds the table under its part name, as raw bytes, so the string is copied into a
    // byte vector.
    word.side_data["word/fontTable.xml"] = std::make_shared<const std::vector<uint8_t>>(xml.begin(), xml.end());
    worker::ExportReport report;
    // The conversion writes its items through the context into this report, so the report has to
    // outlive the context.
    WordToHwpContext ctx(word, report, initial_hwp_document());
    ASSERT_TRUE(convert_embedded_fonts_to_hwp(ctx).has_value());
    ASSERT_EQ(ctx.document.doc_info.font_faces.size(), 7u);
    // The faces stand in table order, so index 0 is the marked family and index 1 the plain font
    // "B" in each list.
    for (const auto& faces : ctx.document.doc_info.font_faces) {
        ASSERT_EQ(faces.size(), 2u);
        EXPECT_EQ(faces[0].font_type, 2);
        EXPECT_NE(faces[1].font_type, 2);
    }
}

// Both letter cases are read, and a leading plus sign is allowed but needs a digit after it.
TEST(ParseHexByte, Cases) {
    EXPECT_EQ(parse_hex_byte("ff"), 0xFF);
    EXPECT_EQ(parse_hex_byte("+0A"), 0x0A);
    // Hex 100 is 256, one more than a byte holds. It is not the three characters that matter,
    // since "+0A" has three too.
    EXPECT_EQ(parse_hex_byte("100"), std::nullopt);
    EXPECT_EQ(parse_hex_byte("+"), std::nullopt);
    EXPECT_EQ(parse_hex_byte(""), std::nullopt);
    EXPECT_EQ(parse_hex_byte("g"), std::nullopt);
}

TEST(ConvertEmbeddedFonts, FontsWithoutEmbeddedFaces) {
    doc::WordDocument word = doc::new_word_document();
    // Only "B" carries a descriptor, the charset, and that alone moves its report item from
    // "native" to "native-decomposed".
    const std::string xml = table("<w:font w:name=\"A\"/><w:font w:name=\"B\"><w:charset w:val=\"81\"/></w:font>");
    word.side_data["word/fontTable.xml"] = std::make_shared<const std::vector<uint8_t>>(xml.begin(), xml.end());
    worker::ExportReport report;
    WordToHwpContext ctx(word, report, initial_hwp_document());
    ASSERT_TRUE(convert_embedded_fonts_to_hwp(ctx).has_value());
    // The whole list is compared, so an additional item or another order fails as well.
    EXPECT_EQ(report.items, (std::vector<worker::ReportItem>{
                                {"font:A", "font", "native", "NATIVE_OBJECT"},
                                {"font:B", "font", "native-decomposed", "FONT_DESCRIPTOR_HINTS_RESOLVED_TO_NATIVE_FACE"}}));
    EXPECT_TRUE(ctx.handled_names.contains("word/fontTable.xml"));
    // Binary data would come from embedded faces, and neither font refers to one.
    EXPECT_TRUE(ctx.document.bin_data_contents.empty());
    EXPECT_EQ(ctx.font_table_faces.size(), 2u);
    // Every font in every one of the seven language lists, in table order.
    ASSERT_EQ(ctx.document.doc_info.font_faces.size(), 7u);
    for (const auto& faces : ctx.document.doc_info.font_faces) {
        ASSERT_EQ(faces.size(), 2u);
        EXPECT_EQ(faces[0].name, "A");
        EXPECT_EQ(faces[1].name, "B");
    }

    // No font table is put into this document. That is no error: the conversion succeeds and
    // leaves the report empty.
    doc::WordDocument none = doc::new_word_document();
    worker::ExportReport quiet;
    WordToHwpContext empty(none, quiet, initial_hwp_document());
    ASSERT_TRUE(convert_embedded_fonts_to_hwp(empty).has_value());
    EXPECT_TRUE(quiet.items.empty());
}

}  // namespace
}  // namespace mirn::word_to_hwp

// header.xml: the part frame, every list, the shared element writers, and a
// read back through the HWPX header reader.
#include "serializer/hwpx/header.h"

#include <gtest/gtest.h>

#include "parser/hwpx/header.h"
#include "platform/xml_wellformed.h"
#include "serializer/hwpx/fill_brush.h"
#include "serializer/hwpx/header_lists.h"
#include "support/doc_info_compare.h"

namespace drel::serializer::hwpx {
namespace {

// Builds the context first, because the writer resolves its references through it, then checks the
// result is well formed. On failure it reports the error and returns an empty string, so the
// fragment checks that follow fail instead of the program crashing.
std::string header_of(const model::HwpDocument& doc) {
    const auto ctx = build_write_context(doc);
    auto r = write_header_xml(doc, ctx);
    EXPECT_TRUE(r) << (r ? "" : r.error().detail);
    if (!r) return {};
    EXPECT_TRUE(platform::xml_check_well_formed(*r)) << *r;
    return *r;
}

bool has(const std::string& text, std::string_view fragment) { return text.find(fragment) != std::string::npos; }

// Runs one list writer on a fresh part writer and returns only what it wrote, without declaration
// or head element. Tests can therefore compare a whole list exactly, where header_of leaves them
// to search for fragments.
template <typename F>
std::string written(F&& f) {
    XmlWriter w = part_writer();
    f(w);
    return w.take();
}

TEST(HwpxHeader, FrameOfAnEmptyDocument) {
    model::HwpDocument doc;  // no sections, start numbers all 0
    const std::string h = header_of(doc);
    EXPECT_TRUE(h.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><hh:head "
                              "xmlns:ha=\"http://www.hancom.co.kr/hwpml/2011/app\""));
    EXPECT_TRUE(has(h, "xmlns:hm=\"http://www.hancom.co.kr/hwpml/2011/master-page\" "
                       "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:opf=\"http://www.idpf.org/2007/opf/\" "
                       "xmlns:epub=\"http://www.idpf.org/2007/ops\""));
    // Two values are raised here: secCnt is 1 although there are no sections, and start numbers of
    // 0 are written as 1.
    EXPECT_TRUE(has(h, "xmlns:config=\"urn:oasis:names:tc:opendocument:xmlns:config:1.0\" version=\"1.2\" secCnt=\"1\">"
                       "<hh:beginNum page=\"1\" footnote=\"1\" endnote=\"1\" pic=\"1\" tbl=\"1\" equation=\"1\"/>"
                       "<hh:refList></hh:refList>"));
    EXPECT_TRUE(h.ends_with("</hh:refList><hh:compatibleDocument targetProgram=\"HWP201X\"><hh:layoutCompatibility>"
                            "<hh:char/><hh:paragraph/><hh:section/><hh:object/><hh:field/></hh:layoutCompatibility>"
                            "</hh:compatibleDocument><hh:docOption><hh:linkinfo path=\"\" pageInherit=\"0\" "
                            "footnoteInherit=\"0\"/></hh:docOption><hh:trackchageConfig flags=\"0\"/></hh:head>"));
    // An empty list leaves no element behind, not even one with itemCnt="0".
    for (std::string_view list : {"hh:fontfaces", "hh:borderFills", "hh:charProperties", "hh:tabProperties",
                                  "hh:numberings", "hh:bullets", "hh:paraProperties", "hh:styles",
                                  "hh:memoProperties"})
        EXPECT_FALSE(has(h, list)) << list;
}

TEST(HwpxHeader, KeptVersionAndTail) {
    model::HwpDocument doc;
    doc.sections.resize(2);
    doc.doc_info.header_version = "1.4";
    // The tail is inserted as it stands, so its "&amp;" must not be escaped again.
    doc.doc_info.header_tail_xml = "<hh:compatibleDocument targetProgram=\"X\"/><hh:other a=\"&amp;\"/>";
    const std::string h = header_of(doc);
    EXPECT_TRUE(has(h, "version=\"1.4\" secCnt=\"2\">"));
    EXPECT_TRUE(h.ends_with("</hh:refList><hh:compatibleDocument targetProgram=\"X\"/><hh:other a=\"&amp;\"/></hh:head>"));

    // An empty tail differs from an unset one. Empty means that the source had nothing after
    // refList, and nothing is written. Unset gives the generated elements seen in
    // FrameOfAnEmptyDocument.
    doc.doc_info.header_tail_xml = "";
    EXPECT_TRUE(header_of(doc).ends_with("</hh:refList></hh:head>"));

    // A tail that cannot stand as element content is not inserted: the
    // generated elements are written, with a warning.
    for (std::string_view bad : {"</hh:head><x>", "<a>", "&nope;", "\x01"}) {
        // The four cases break in different ways: one closes the head early, one leaves an element
        // open, one uses an undefined entity, and one holds a character that XML 1.0 forbids. Each
        // would make the whole header unreadable if inserted.
        doc.doc_info.header_tail_xml = std::string(bad);
        ::testing::internal::CaptureStderr();
        const std::string out = header_of(doc);
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_TRUE(has(out, "<hh:trackchageConfig flags=\"0\"/></hh:head>")) << bad;
        EXPECT_TRUE(err.starts_with("경고: ")) << err;
    }
}

TEST(HwpxHeader, CentreLineTable) {
    struct Case {
        uint16_t attr;
        uint8_t center_line;
        std::string_view text;
        uint16_t written;
    };
    // A non-zero center_line decides by itself. With 0 the attribute decides, and only if bit 13
    // is set: 0x0500 lacks it and stays NONE, while 0x2000 alone means CROSS. Vertical sets bits 8
    // and 9, horizontal bit 10, cross all three. For example 0x18FC with a horizontal line gains
    // 0x2400 and becomes 0x3CFC.
    const Case cases[] = {
        {0x0000, 1, "VERTICAL", 0x2300},   {0x0000, 2, "HORIZONTAL", 0x2400}, {0x0000, 3, "CROSS", 0x2700},
        {0x0500, 0, "NONE", 0x0500},       {0x2100, 0, "VERTICAL", 0x2300},   {0x2400, 0, "HORIZONTAL", 0x2400},
        {0x2500, 0, "CROSS", 0x2700},      {0x2000, 0, "CROSS", 0x2700},
        // The diagonals (bits 2-7, 11, 12) stay when a centre line is written.
        {0x18FC, 2, "HORIZONTAL", 0x3CFC}, {0x20A4, 0, "CROSS", 0x27A4},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(center_line_text(c.attr, c.center_line), c.text) << std::hex << c.attr;
        EXPECT_EQ(border_fill_effective_attr(c.attr, c.center_line), c.written) << std::hex << c.attr;
    }
}

TEST(HwpxHeader, BorderFillElements) {
    model::HwpDocument doc;
    model::BorderFill horizontal;
    horizontal.center_line = 2;
    // Width code 16 is written as 0.1 mm, and the colour 0xFFFFFFFF as the word none. The next
    // border shows the byte order: 0x000000FF is red.
    horizontal.borders[0] = {1, 16, 0xFFFFFFFF};
    horizontal.borders[1] = {17, 1, 0x000000FF};
    model::BorderFill hwp5;
    hwp5.attr = 0x2100;
    // Line code 20 is written as SOLID, and width code 2 as 0.15 mm. A code without a word of its
    // own still draws a line, whereas code 0 leaves the diagonal out.
    hwp5.diagonal = {20, 2, 0};
    doc.doc_info.border_fills = {horizontal, hwp5};
    const std::string h = header_of(doc);
    // The Crooked values follow from the effective attribute. The horizontal line gives 0x2400, so
    // slash has 0 and backSlash has 1. In the second fill 0x2100 becomes 0x2300, and slash has 3.
    EXPECT_TRUE(has(h, "<hh:borderFills itemCnt=\"2\"><hh:borderFill id=\"1\" threeD=\"0\" shadow=\"0\" "
                       "centerLine=\"HORIZONTAL\" breakCellSeparateLine=\"0\"><hh:slash type=\"NONE\" Crooked=\"0\" "
                       "isCounter=\"0\"/><hh:backSlash type=\"NONE\" Crooked=\"1\" isCounter=\"0\"/>"
                       "<hh:leftBorder type=\"SOLID\" width=\"0.1 mm\" color=\"none\"/><hh:rightBorder type=\"REV3D\" "
                       "width=\"0.12 mm\" color=\"#FF0000\"/>"));
    EXPECT_TRUE(has(h, "<hh:borderFill id=\"2\" threeD=\"0\" shadow=\"0\" centerLine=\"VERTICAL\" "
                       "breakCellSeparateLine=\"0\"><hh:slash type=\"NONE\" Crooked=\"3\" isCounter=\"0\"/>"));
    EXPECT_TRUE(has(h, "<hh:diagonal type=\"SOLID\" width=\"0.15 mm\" color=\"#000000\"/></hh:borderFill>"));
    // Looks at the raw bytes for a NUL, which a printed string would not show and XML does not
    // allow.
    EXPECT_EQ(std::count(h.begin(), h.end(), '\0'), 0);
    // Cuts the text before the second fill, because that one does have a diagonal.
    EXPECT_FALSE(has(h.substr(0, h.find("id=\"2\"")), "hh:diagonal"));  // code 0 writes no diagonal
}

TEST(HwpxHeader, FillBrushes) {
    model::HwpDocument doc;
    // Id 4 at position 1, so the image brush below can show the step from position to id.
    doc.bin_data_contents.push_back(model::BinDataContent::in_memory(4, {1}, "png"));
    const auto ctx = build_write_context(doc);
    auto brush = [&](const model::FillInfo& f) { return written([&](XmlWriter& w) { write_fill_brush(w, f, ctx); }); };

    model::FillInfo none;
    EXPECT_EQ(brush(none), "");
    // No fill with a kept solid part: no brush, since any brush reads back
    // as a fill (a brush without a face colour is a solid fill of none).
    none.solid = model::SolidFill{0xFFFFFFFF, 0x00000000, -1};
    EXPECT_EQ(brush(none), "");
    none.solid = model::SolidFill{0x00FF0000, 0x00000000, -1};
    EXPECT_EQ(brush(none), "");
    model::FillInfo solid;
    solid.fill_type = model::FillType::Solid;
    // Alpha is written as a fraction of 255: 128 / 255 gives 0.5019607843137255, and 255 further
    // down gives plain 1.
    solid.alpha = 128;
    // A solid fill without its colour part still writes a brush, with black for both colours and
    // no hatchStyle.
    EXPECT_EQ(brush(solid), "<hc:fillBrush><hc:winBrush faceColor=\"#000000\" hatchColor=\"#000000\" "
                            "alpha=\"0.5019607843137255\"/></hc:fillBrush>");
    solid.solid = model::SolidFill{0x00FFFFFF, 0x000000FF, 9};
    EXPECT_EQ(brush(solid), "<hc:fillBrush><hc:winBrush faceColor=\"#FFFFFF\" hatchColor=\"#FF0000\" "
                            "hatchStyle=\"CROSS_DIAGONAL\" alpha=\"0.5019607843137255\"/></hc:fillBrush>");
    model::FillInfo image;
    image.fill_type = model::FillType::Image;
    image.image = model::ImageFill{1, -3, 5, 1, model::ImageFillMode::FitToSize};  // position 1 names id 4
    EXPECT_EQ(brush(image), "<hc:fillBrush><hc:imgBrush mode=\"TOTAL\"><hc:img binaryItemIDRef=\"image4\" "
                            "bright=\"-3\" contrast=\"5\" effect=\"GRAY_SCALE\" alpha=\"0\"/></hc:imgBrush>"
                            "</hc:fillBrush>");
    // 9 is neither a position nor an id. The brush keeps its mode but has no hc:img, so the header
    // never names an item that the manifest lacks.
    image.image->bin_id = 9;
    EXPECT_EQ(brush(image), "<hc:fillBrush><hc:imgBrush mode=\"TOTAL\"/></hc:fillBrush>");
    model::FillInfo gradient;
    gradient.fill_type = model::FillType::Gradient;
    // Without gradient data the zeros are written out, the type as "0" and not as a word.
    EXPECT_EQ(brush(gradient), "<hc:fillBrush><hc:gradation type=\"0\" angle=\"0\" centerX=\"0\" centerY=\"0\" "
                               "step=\"0\" colorNum=\"0\" stepCenter=\"0\" alpha=\"0\"/></hc:fillBrush>");
    // The colours again have red in the low byte, so 0x000000FF comes first as #FF0000. The
    // positions 0 and 100 do not appear in the output.
    gradient.gradient = model::GradientFill{2, 90, 50, 40, 255, 10, {0x000000FF, 0x00FF0000}, {0, 100}};
    gradient.alpha = 255;
    EXPECT_EQ(brush(gradient), "<hc:fillBrush><hc:gradation type=\"RADIAL\" angle=\"90\" centerX=\"50\" "
                               "centerY=\"40\" step=\"255\" colorNum=\"2\" stepCenter=\"10\" alpha=\"1\">"
                               "<hc:color value=\"#FF0000\"/><hc:color value=\"#0000FF\"/></hc:gradation>"
                               "</hc:fillBrush>");
}

TEST(HwpxHeader, FontFaces) {
    model::HwpDocument doc;
    // One slot for each of the seven language groups. Only slot 1, LATIN, has fonts, so itemCnt is
    // 1 and the six empty groups are not written.
    doc.doc_info.font_faces.resize(7);
    model::FontFace plain;
    plain.name = "A&B";
    model::FontFace rich;
    rich.name = "R";
    rich.font_type = 2;
    rich.is_embedded = true;
    // A reference kept from a source is written unchanged, without a lookup. The plain font has
    // none and omits the attribute, but the substitute font writes it even when empty.
    rich.binary_item_id_ref = "kept";
    rich.substitute = model::SubstituteFont{"S", "", std::nullopt, false, 2};
    // The first byte picks the family word, and 9 gives FCAT_UNKNOWN. The second byte, 11, has no
    // attribute, so weight takes the third byte, 2, and xHeight the last, 9.
    rich.type_info = std::array<uint8_t, 10>{9, 11, 2, 3, 4, 5, 6, 7, 8, 9};
    doc.doc_info.font_faces[1] = {plain, rich};
    const std::string h = header_of(doc);
    EXPECT_TRUE(has(h, "<hh:fontfaces itemCnt=\"1\"><hh:fontface lang=\"LATIN\" fontCnt=\"2\"><hh:font id=\"0\" "
                       "face=\"A&amp;B\" type=\"TTF\" isEmbedded=\"0\"/><hh:font id=\"1\" face=\"R\" type=\"HFT\" "
                       "isEmbedded=\"1\" binaryItemIDRef=\"kept\"><hh:substFont face=\"S\" type=\"HFT\" "
                       "isEmbedded=\"0\" binaryItemIDRef=\"\"/><hh:typeInfo familyType=\"FCAT_UNKNOWN\" weight=\"2\" "
                       "proportion=\"3\" contrast=\"4\" strokeVariation=\"5\" armStyle=\"6\" letterform=\"7\" "
                       "midline=\"8\" xHeight=\"9\"/></hh:font></hh:fontface></hh:fontfaces>"));

    // An embedded font whose data is missing fails the whole header, unlike the image brush above,
    // which drops its picture. header_of expects success, so the writer is called directly here.
    doc.doc_info.font_faces[1][0].embedded_bin_id = 12;
    const auto ctx = build_write_context(doc);
    auto r = write_header_xml(doc, ctx);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), SerializeError::xml_write("embedded font `A&B` references missing BinData id 12"));
    doc.bin_data_contents.push_back(model::BinDataContent::in_memory(12, {1}, "ttf"));
    // header_of builds a new context, which is needed because ctx was made before content 12
    // existed. isEmbedded stays 0: it follows its own flag and not the BinData id.
    EXPECT_TRUE(has(header_of(doc), "face=\"A&amp;B\" type=\"TTF\" isEmbedded=\"0\" binaryItemIDRef=\"image12\"/>"));
}

TEST(HwpxHeader, NumberingHeads) {
    model::Numbering n;
    n.start_number = 0;
    // Gives every level its own text, start number and format, so a mixed-up level would show.
    for (size_t i = 0; i < 7; ++i) {
        n.level_formats[i] = "^" + std::to_string(i + 1) + ".";
        n.level_start_numbers[i] = static_cast<uint32_t>(i + 1);
        n.heads[i].number_format = static_cast<uint8_t>(i);
    }
    n.level_formats[0] = "<^1&>";
    // 0x1D is binary 11101: the low two bits are 1 for CENTER, bit 2 sets useInstWidth, bit 3
    // autoIndent, and bit 4 selects HWPUNIT. Number format 99 is written as DIGIT, and the char
    // shape id 0xFFFFFFFF is written unsigned.
    n.heads[6] = model::ParaHead{0x1D, 0xFFFFFFFF, -3, 50, 99};
    const std::string text = written([&](XmlWriter& w) { write_numberings(w, {n}); });
    EXPECT_TRUE(text.starts_with("<hh:numberings itemCnt=\"1\"><hh:numbering id=\"1\" start=\"0\"><hh:paraHead "
                                 "start=\"1\" level=\"1\" align=\"LEFT\" useInstWidth=\"0\" autoIndent=\"0\" "
                                 "widthAdjust=\"0\" textOffsetType=\"PERCENT\" textOffset=\"0\" numFormat=\"DIGIT\" "
                                 "charPrIDRef=\"0\" checkable=\"0\">&lt;^1&amp;&gt;</hh:paraHead>"));
    size_t heads = 0;
    for (size_t p = 0; (p = text.find("<hh:paraHead ", p)) != std::string::npos; ++p) ++heads;
    // The model has seven levels but ten heads are written. Levels 8 to 10 repeat the attributes
    // and start number of level 7 with empty text.
    EXPECT_EQ(heads, 10u);
    const std::string level7 = "align=\"CENTER\" useInstWidth=\"1\" autoIndent=\"1\" widthAdjust=\"-3\" "
                               "textOffsetType=\"HWPUNIT\" textOffset=\"50\" numFormat=\"DIGIT\" "
                               "charPrIDRef=\"4294967295\" checkable=\"0\"";
    EXPECT_TRUE(has(text, "start=\"7\" level=\"7\" " + level7 + ">^7.</hh:paraHead>"));
    for (int level : {8, 9, 10})
        EXPECT_TRUE(has(text, "start=\"7\" level=\"" + std::to_string(level) + "\" " + level7 + "></hh:paraHead>"));

    // Heads kept from an HWPX source travel as they were; malformed ones do not.
    n.level_heads_xml = "<hh:paraHead level=\"1\">x</hh:paraHead>";
    // The kept text replaces all the generated heads, so a single head stays single and is not
    // filled up to ten.
    EXPECT_EQ(written([&](XmlWriter& w) { write_numberings(w, {n}); }),
              "<hh:numberings itemCnt=\"1\"><hh:numbering id=\"1\" start=\"0\"><hh:paraHead level=\"1\">x"
              "</hh:paraHead></hh:numbering></hh:numberings>");
    // As with the header tail, an empty string counts as kept and gives a numbering without heads.
    n.level_heads_xml = "";
    EXPECT_EQ(written([&](XmlWriter& w) { write_numberings(w, {n}); }),
              "<hh:numberings itemCnt=\"1\"><hh:numbering id=\"1\" start=\"0\"></hh:numbering></hh:numberings>");
    // This text would close the numbering early and add an element beside it. The writer warns and
    // generates the ten heads from the level data instead.
    n.level_heads_xml = "</hh:numbering><hh:evil/>";
    ::testing::internal::CaptureStderr();
    const std::string regenerated = written([&](XmlWriter& w) { write_numberings(w, {n}); });
    EXPECT_TRUE(::testing::internal::GetCapturedStderr().starts_with("경고: "));
    EXPECT_FALSE(has(regenerated, "evil"));
    EXPECT_TRUE(has(regenerated, "level=\"10\""));
}

TEST(HwpxHeader, Bullets) {
    model::Bullet unset;
    // Character 0 cannot be written in XML, so a black circle, U+25CF, takes its place.
    unset.bullet_char = 0;
    // The format sits from bit 5 up and the alignment in the low bits: 3 gives ROMAN_SMALL and 2
    // gives RIGHT. In the second bullet format 31 is written as DIGIT.
    unset.attr = (3u << 5) | 2;
    model::Bullet image;
    image.bullet_char = U'\uF0A7';
    // A non-zero image id sets useImage to 1. The id itself is not written, and the character is
    // still given.
    image.image_bullet_id = 3;
    image.attr = 31u << 5;
    EXPECT_EQ(written([&](XmlWriter& w) { write_bullets(w, {unset, image}); }),
              "<hh:bullets itemCnt=\"2\"><hh:bullet id=\"1\" char=\"\xE2\x97\x8F\" useImage=\"0\"><hh:paraHead "
              "level=\"0\" align=\"RIGHT\" useInstWidth=\"0\" autoIndent=\"0\" widthAdjust=\"0\" "
              "textOffsetType=\"PERCENT\" textOffset=\"0\" numFormat=\"ROMAN_SMALL\" charPrIDRef=\"0\" "
              "checkable=\"0\"/></hh:bullet><hh:bullet id=\"2\" char=\"\xEF\x82\xA7\" useImage=\"1\"><hh:paraHead "
              "level=\"0\" align=\"LEFT\" useInstWidth=\"0\" autoIndent=\"0\" widthAdjust=\"0\" "
              "textOffsetType=\"PERCENT\" textOffset=\"0\" numFormat=\"DIGIT\" charPrIDRef=\"0\" checkable=\"0\"/>"
              "</hh:bullet></hh:bullets>");
}

TEST(HwpxHeader, CharAndTabProperties) {
    model::CharShape plain;
    plain.base_size = 1000;
    // The strikeout flag is off, so shape 11 is not used and the text says NONE. With the flag on,
    // as in the next shape, the default shape is written as SOLID.
    plain.strikeout_shape = 11;
    // Index 2 is hanja and index 0 is hangul. The zeros in the other slots are written as they
    // are, not replaced by usual values such as 100.
    plain.spacings[2] = -5;
    plain.ratios[0] = 200;
    // Codes without a word fall back differently: shadow type 9 becomes CONTINUOUS, but mark 7
    // becomes NONE.
    plain.shadow_type = 9;
    plain.sym_mark = 7;
    EXPECT_EQ(written([&](XmlWriter& w) { write_char_properties(w, {plain}); }),
              "<hh:charProperties itemCnt=\"1\"><hh:charPr id=\"0\" height=\"1000\" textColor=\"#000000\" "
              "shadeColor=\"none\" useFontSpace=\"0\" useKerning=\"0\" symMark=\"NONE\" borderFillIDRef=\"0\">"
              "<hh:fontRef hangul=\"0\" latin=\"0\" hanja=\"0\" japanese=\"0\" other=\"0\" symbol=\"0\" user=\"0\"/>"
              "<hh:ratio hangul=\"200\" latin=\"0\" hanja=\"0\" japanese=\"0\" other=\"0\" symbol=\"0\" user=\"0\"/>"
              "<hh:spacing hangul=\"0\" latin=\"0\" hanja=\"-5\" japanese=\"0\" other=\"0\" symbol=\"0\" user=\"0\"/>"
              "<hh:relSz hangul=\"0\" latin=\"0\" hanja=\"0\" japanese=\"0\" other=\"0\" symbol=\"0\" user=\"0\"/>"
              "<hh:offset hangul=\"0\" latin=\"0\" hanja=\"0\" japanese=\"0\" other=\"0\" symbol=\"0\" user=\"0\"/>"
              "<hh:underline type=\"NONE\" shape=\"SOLID\" color=\"#000000\"/><hh:strikeout shape=\"NONE\" "
              "color=\"#000000\"/><hh:outline type=\"NONE\"/><hh:shadow type=\"CONTINUOUS\" color=\"#000000\" "
              "offsetX=\"0\" offsetY=\"0\"/></hh:charPr></hh:charProperties>");
    model::CharShape flags;
    // Flags that seem to exclude each other are written side by side. The order of the elements is
    // fixed: italic and bold before the underline, the rest after the shadow.
    flags.italic = flags.bold = flags.emboss = flags.engrave = flags.superscript = flags.subscript = true;
    flags.strikeout = true;
    // A shade colour with a non-zero top byte keeps it as the first pair of digits: 0x80112233
    // becomes #80332211.
    flags.shade_color = 0x80112233;
    const std::string f = written([&](XmlWriter& w) { write_char_properties(w, {flags}); });
    EXPECT_TRUE(has(f, "shadeColor=\"#80332211\""));
    EXPECT_TRUE(has(f, "<hh:italic/><hh:bold/><hh:underline"));
    EXPECT_TRUE(has(f, "<hh:strikeout shape=\"SOLID\""));
    EXPECT_TRUE(has(f, "/><hh:emboss/><hh:engrave/><hh:supscript/><hh:subscript/></hh:charPr>"));

    model::TabDef empty;
    model::TabDef one;
    one.auto_left = true;
    // A stop before the margin is left out: written as an unsigned pos it
    // came back as a stop at the far right (this once expected pos="4000000000").
    one.tabs = {{static_cast<int32_t>(4000000000u), 0, 0}, {8000, 3, 2}};
    EXPECT_EQ(written([&](XmlWriter& w) { write_tab_properties(w, {empty, one}); }),
              "<hh:tabProperties itemCnt=\"2\"><hh:tabPr id=\"0\" autoTabLeft=\"0\" autoTabRight=\"0\"/>"
              "<hh:tabPr id=\"1\" autoTabLeft=\"1\" autoTabRight=\"0\">"
              "<hh:tabItem pos=\"8000\" type=\"DECIMAL\" leader=\"DOT\"/></hh:tabPr>"
              "</hh:tabProperties>");
}

TEST(HwpxHeader, ParagraphStyleAndMemoProperties) {
    model::ParaShape s;
    s.line_spacing_type = model::LineSpacingType::Fixed;
    s.line_spacing = 1000;
    // The hp:case branch holds halved lengths and hp:default the full ones. Halving cuts towards
    // zero: -2001 gives -1000, and 1 gives 0. A fixed line spacing is a length too, so 1000
    // becomes 500.
    s.indent = -2001;
    s.margin_left = 1;
    // Sets bits 9 to 15, which hold condense, to their maximum of 127.
    s.attr1 = 0xFE00;
    const std::string p = written([&](XmlWriter& w) { write_para_properties(w, {s}); });
    EXPECT_TRUE(has(p, "<hh:paraPr id=\"0\" tabPrIDRef=\"0\" condense=\"127\" fontLineHeight=\"0\" snapToGrid=\"0\" "
                       "suppressLineNumbers=\"0\" checked=\"0\"><hh:align horizontal=\"JUSTIFY\" vertical=\"BASELINE\"/>"
                       "<hh:heading type=\"NONE\" idRef=\"0\" level=\"0\"/><hh:breakSetting breakLatinWord=\"KEEP_WORD\" "
                       "breakNonLatinWord=\"BREAK_WORD\" widowOrphan=\"0\" keepWithNext=\"0\" keepLines=\"0\" "
                       "pageBreakBefore=\"0\" lineWrap=\"BREAK\"/><hh:autoSpacing eAsianEng=\"0\" eAsianNum=\"0\"/>"
                       "<hp:switch><hp:case hp:required-namespace=\"http://www.hancom.co.kr/hwpml/2016/HwpUnitChar\">"
                       "<hh:margin><hc:intent value=\"-1000\" unit=\"HWPUNIT\"/><hc:left value=\"0\" unit=\"HWPUNIT\"/>"));
    EXPECT_TRUE(has(p, "<hh:lineSpacing type=\"FIXED\" value=\"500\" unit=\"HWPUNIT\"/></hp:case><hp:default><hh:margin>"
                       "<hc:intent value=\"-2001\" unit=\"HWPUNIT\"/><hc:left value=\"1\" unit=\"HWPUNIT\"/>"));
    EXPECT_TRUE(has(p, "<hh:lineSpacing type=\"FIXED\" value=\"1000\" unit=\"HWPUNIT\"/></hp:default></hp:switch>"
                       "<hh:border borderFillIDRef=\"0\" offsetLeft=\"0\" offsetRight=\"0\" offsetTop=\"0\" "
                       "offsetBottom=\"0\" connect=\"0\" ignoreMargin=\"0\"/></hh:paraPr>"));
    // The last argument asks for the halved form, but a percentage is not a length and stays 160.
    const std::string percent = written([](XmlWriter& w) {
        write_line_spacing(w, 160, model::LineSpacingType::Percent, true);
    });
    EXPECT_EQ(percent, "<hh:lineSpacing type=\"PERCENT\" value=\"160\" unit=\"HWPUNIT\"/>");
    // A word kept from the source wins over the one that the attribute bits would give.
    s.break_latin_word_text = "ODD";
    s.attr1 = 1u << 5;
    EXPECT_TRUE(has(written([&](XmlWriter& w) { write_para_properties(w, {s}); }), "breakLatinWord=\"ODD\""));

    // Language 0 is written as 1042, while -1 in the second style goes out unchanged. The next
    // style 255 is written although the list has only two styles.
    model::Style a{"바탕글", "Normal", std::nullopt, 0, 0, 0, 0, 255};
    model::Style b{"c", "", std::nullopt, -1, 1, 2, 1, 0};
    EXPECT_EQ(written([&](XmlWriter& w) { write_styles(w, {a, b}); }),
              "<hh:styles itemCnt=\"2\"><hh:style id=\"0\" type=\"PARA\" name=\"바탕글\" engName=\"Normal\" "
              "paraPrIDRef=\"0\" charPrIDRef=\"0\" nextStyleIDRef=\"255\" langID=\"1042\" lockForm=\"0\"/>"
              "<hh:style id=\"1\" type=\"CHAR\" name=\"c\" engName=\"\" paraPrIDRef=\"1\" charPrIDRef=\"2\" "
              "nextStyleIDRef=\"0\" langID=\"-1\" lockForm=\"0\"/></hh:styles>");

    struct LineCase {
        uint8_t code;
        std::string_view text;
    };
    // Codes 18 and 99 become SOLID, so an unlisted code still draws a line. Only 0 means NONE.
    for (const LineCase& c : {LineCase{0, "NONE"}, LineCase{12, "WAVE"}, LineCase{13, "DOUBLEWAVE"},
                              LineCase{14, "THICK3D"}, LineCase{17, "REV3D"}, LineCase{18, "SOLID"},
                              LineCase{99, "SOLID"}})
        EXPECT_EQ(memo_line_type_text(c.code), c.text);
    model::MemoShape m7;
    // Memo shapes carry their own id, so 7 is written before 3 in list order, and neither is
    // renumbered by position.
    m7.id = 7;
    m7.line_type = 13;
    m7.memo_type = "NOMAL";
    model::MemoShape m3;
    m3.id = 3;
    m3.line_color = 0xFFFFFFFF;
    EXPECT_EQ(written([&](XmlWriter& w) { write_memo_properties(w, {m7, m3}); }),
              "<hh:memoProperties itemCnt=\"2\"><hh:memoPr id=\"7\" width=\"0\" lineWidth=\"0\" lineType=\"DOUBLEWAVE\" "
              "lineColor=\"#000000\" fillColor=\"#000000\" activeColor=\"#000000\" memoType=\"NOMAL\"/><hh:memoPr "
              "id=\"3\" width=\"0\" lineWidth=\"0\" lineType=\"NONE\" lineColor=\"none\" fillColor=\"#000000\" "
              "activeColor=\"#000000\" memoType=\"\"/></hh:memoProperties>");
}

TEST(HwpxHeader, NamesWithControlCharactersStayReadable) {
    model::HwpDocument doc;
    model::Style st;
    // XML 1.0 cannot hold these control characters even as references, so one of them in a name
    // would make the whole header unreadable. Each becomes U+FFFD, while the brackets and the
    // quote are escaped and come back.
    st.name = "a\x01<b>\x1F";
    doc.doc_info.styles = {st};
    doc.doc_info.font_faces = {{model::FontFace{}}};
    doc.doc_info.font_faces[0][0].name = "f\x0B\"";
    const std::string h = header_of(doc);
    auto tables = ::drel::hwpx::read_header_xml(h);
    ASSERT_TRUE(tables);
    EXPECT_EQ(tables->doc_info.styles[0].name, "a\xEF\xBF\xBD<b>\xEF\xBF\xBD");
    EXPECT_EQ(tables->doc_info.font_faces[0][0].name, "f\xEF\xBF\xBD\"");
}

TEST(HwpxHeader, ReadsBackAsTheSameTables) {
    model::HwpDocument doc;
    model::DocInfo& info = doc.doc_info;
    info.font_faces.resize(7);
    model::FontFace face;
    face.name = "함초롬바탕";
    face.font_type = 1;
    // The second byte is 0 because it has no attribute, so another value would be lost on the way.
    face.type_info = std::array<uint8_t, 10>{2, 0, 8, 4, 0, 1, 1, 1, 1, 1};
    info.font_faces[0] = {face, face};
    info.font_faces[6] = {face};
    model::BorderFill bf;
    for (auto& b : bf.borders) b = {1, 3, 0x00102030};
    bf.fill.fill_type = model::FillType::Solid;
    bf.fill.solid = model::SolidFill{0x00FFFFFF, 0x00000000, 2};
    // 51 / 255 is 0.2, and reading has to turn the fraction back into 51.
    bf.fill.alpha = 51;
    bf.attr = 0x0024;
    info.border_fills = {bf, model::BorderFill{}};
    info.border_fills[1].center_line = 3;
    // The same bits that the writer derives for a cross, so the attribute read back can equal the
    // one set here.
    info.border_fills[1].attr = 0x2700;
    for (auto& b : info.border_fills[1].borders) b = {2, 0, 0};
    model::CharShape cs;
    cs.base_size = 1100;
    cs.font_ids = {1, 0, 0, 0, 0, 0, 0};
    cs.ratios = {100, 90, 100, 100, 100, 100, 100};
    cs.rel_sizes = {100, 100, 100, 100, 100, 100, 100};
    cs.spacings = {-5, 0, 0, 0, 0, 0, 3};
    cs.bold = true;
    cs.underline_type = 1;
    cs.underline_shape = 2;
    cs.shade_color = 0xFFFFFFFF;
    cs.text_color = 0x000000FF;
    cs.shadow_type = 1;
    cs.shadow_offset_x = 10;
    cs.shadow_offset_y = -10;
    cs.border_fill_id = 2;
    info.char_shapes = {cs, model::CharShape{}};
    info.char_shapes[1].shade_color = 0xFFFFFFFF;
    model::TabDef tab;
    tab.auto_right = true;
    tab.tabs = {{-400, 0, 0}, {16000, 1, 2}};  // the stop before the margin is left out
    // Every leader with a word of its own comes back as it was.
    model::TabDef leaders;
    // Codes 0 to 11 at stops 1000 to 12000, each at its own position, so a wrong leader can be
    // traced to its code.
    for (uint8_t k = 0; k < 12; ++k) leaders.tabs.push_back({1000 * (k + 1), 0, k});
    info.tab_defs = {model::TabDef{}, tab, leaders};
    model::Numbering n;
    for (size_t i = 0; i < 7; ++i) n.level_formats[i] = "^" + std::to_string(i + 1) + ")";
    n.heads[0] = {0x0C, 1, 0, 50, 8};
    info.numberings = {n};
    model::Bullet bullet;
    bullet.bullet_char = U'\u25A0';
    bullet.attr = 0x09;
    info.bullets = {bullet};
    model::ParaShape ps;
    ps.attr1 = (1u << 8) | (2u << 5) | (1u << 16) | (2u << 20) | (1u << 28);
    ps.attr2 = 0x30;
    // The margin, the indent and the spacings in both shapes are even, so the halved copies lose
    // nothing.
    ps.margin_left = 2000;
    ps.indent = -1000;
    ps.spacing_after = 600;
    ps.line_spacing = 160;
    ps.alignment = model::Alignment::Center;
    ps.head_type = model::HeadType::Number;
    // The references count differently: numbering 1 is the first and border fill 2 the second,
    // since both start at 1, while tab definition 1 is the second, since those start at 0.
    ps.num_id = 1;
    ps.level = 2;
    ps.tab_def_id = 1;
    ps.border_fill_id = 2;
    ps.border_spacing = {1, 2, 3, 4};
    model::ParaShape fixed;
    fixed.line_spacing_type = model::LineSpacingType::Minimum;
    fixed.line_spacing = 1200;
    info.para_shapes = {ps, fixed};
    // The language is set to 1042 here because 0 would be written as 1042 and so come back
    // changed.
    info.styles = {model::Style{"바탕글", "Normal", std::nullopt, 1042, 0, 0, 0, 0},
                   model::Style{"강조", "Emphasis", std::nullopt, 1042, 1, 1, 1, 0}};
    model::MemoShape memo;
    memo.id = 4;
    memo.width = 15591;
    memo.line_type = 2;
    memo.line_width = 1;
    memo.line_color = 0x00B6D7AE;
    memo.fill_color = 0x00F0FFE9;
    memo.active_color = 0x00CFF1C7;
    memo.memo_type = "NOMAL";
    info.memo_shapes = {memo};
    // The start number lives outside the tables and gets its own check. A 0 would not do, since it
    // is written as 1.
    doc.doc_properties.page_start_num = 3;

    const std::string h = header_of(doc);
    auto back = ::drel::hwpx::read_header_xml(h);
    ASSERT_TRUE(back) << model::to_string(back.error());
    // The comparison returns a list of differences, so a failure prints all those it found and not
    // just the first.
    const auto diffs = testing::compare_header_tables(info, back->doc_info);
    EXPECT_TRUE(diffs.empty()) << fmt::format("{}", fmt::join(diffs, "\n"));
    EXPECT_EQ(back->doc_properties.page_start_num, 3);
}

}  // namespace
}  // namespace drel::serializer::hwpx

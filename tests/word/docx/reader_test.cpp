/*
 * Exercises the reading of WordprocessingML packages, from raw bytes to the document model and the
 * read report. Some tests build a package in memory with PackageFixture, zip it and pass it to the
 * reader, then check both the returned document and the warnings. Others parse one XML fragment
 * with read_xml_limited and call the reader for that part directly, so defaults and conversions
 * can be checked without a package. Parts the model does not hold travel in the document's
 * side_data, under their part names and under "tressel:" marker keys, and the font tests read
 * their data back from there. Several tests build one item too many on purpose, so a changed limit
 * needs its counts changed here too.
 */
#include "docx/read/reader.h"

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "agile_encrypt.h"
#include "base/warnings.h"
#include "docx/embedded_parts.h"
#include "docx/read/fonts.h"
#include "docx/read/kept_parts.h"
#include "docx/read/package_readers.h"
#include "docx/read/story/custom_property_reader.h"
#include "support/package_fixture.h"

namespace tressel::docx {
namespace {

using testing::PackageFixture;
using testing::Rel;
using testing::root_open;
using testing::word_package;

// A missing key and a null pointer both give "<absent>", while an entry that exists but holds no
// bytes gives an empty string. A comparison can therefore tell "not stored" from "stored empty".
std::string side_text(const doc::WordDocument& d, const std::string& key) {
    const auto it = d.side_data.find(key);
    if (it == d.side_data.end() || !it->second) return "<absent>";
    return std::string(it->second->begin(), it->second->end());
}

// Matches a fragment anywhere inside a warning, so a test can name just the telling part of the
// message. The fragment must be specific enough not to occur in some other warning of the same
// read.
bool warned(const ReadReport& r, std::string_view text) {
    return std::any_of(r.warnings.begin(), r.warnings.end(),
                       [&](const std::string& w) { return w.find(text) != std::string::npos; });
}

// Takes 0xRRGGBB, and the narrowing casts drop the higher bits. For 0x4472C4 the shifts give 0x44,
// 0x4472 cut to 0x72, and 0x4472C4 cut to 0xC4.
doc::Rgb hex(uint32_t v) { return {static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)}; }

// Each case breaks the way to the main part at a different stage: the package relationship, its
// target, the root element, the XML itself and the zip container. The error has to say which stage
// failed, so the expected text differs for each one.
TEST(DocxReader, EntryFailures) {
    struct Case {
        std::string name;
        std::vector<uint8_t> bytes;
        std::string text;
    };
    PackageFixture no_rel = word_package();
    // Adding relationships for a source replaces the set it had, so the empty list takes away the
    // officeDocument relationship that word_package supplies. The main part itself stays in the
    // package, yet the error still names word/document.xml as missing, which shows that the part
    // is not picked up by its usual name alone.
    no_rel.add_rels("", {});
    PackageFixture dangling = word_package();
    dangling.add_rels("", {{"rId1", "officeDocument", "word/gone.xml"}});
    // Built from an empty fixture because the main part needs a different root. The relationship
    // is sound and the XML is well formed, so nothing but the root element's name can cause the
    // refusal.
    PackageFixture glossary;
    glossary.add("word/document.xml", root_open("w:glossaryDocument") + "</w:glossaryDocument>");
    glossary.add_rels("", {{"rId1", "officeDocument", "word/document.xml"}});
    PackageFixture broken = word_package();
    // Replaces the main part with a start tag that is never closed, so the failure comes from the
    // XML parser and not from the package lookup.
    broken.add("word/document.xml", "<w:document");
    const std::string not_zip = "plain text, not an archive";

    const Case cases[] = {
        {"no officeDocument relationship", no_rel.zip(), "missing part: word/document.xml"},
        {"target absent", dangling.zip(), "missing part: word/gone.xml"},
        {"glossary root", glossary.zip(), "not a Word document: w:glossaryDocument"},
        {"broken main part", broken.zip(), "malformed XML: "},
        {"not an archive", {not_zip.begin(), not_zip.end()}, "not a valid zip package: "},
    };
    for (const Case& c : cases) {
        ReadReport report;
        const auto doc = read_docx_with_report(c.bytes, report);
        ASSERT_FALSE(doc) << c.name;
        // Compares the beginning of the message, because the malformed XML and zip cases end in a
        // colon followed by detail that is not pinned down here.
        EXPECT_TRUE(fmt_docx_error(doc.error()).starts_with(c.text)) << c.name << ": " << fmt_docx_error(doc.error());
    }
}

TEST(DocxReader, DroppedEntityReferencesAreReported) {
    // The text reads without the reference; the read report names the part,
    // the count and the first name, and so does its warning.
    const std::vector<uint8_t> package =
        word_package("<w:p><w:r><w:t>a&nbsp;b&hellip;</w:t></w:r></w:p>").zip();
    // XML itself defines just five named entities, and nbsp and hellip are not among them. With no
    // DTD to declare them both are undefined, hence a count of 2, with "nbsp" as the first in text
    // order.
    ReadReport report;
    const auto doc = read_docx_with_report(package, report);
    ASSERT_TRUE(doc) << fmt_docx_error(doc.error());
    ASSERT_EQ(report.dropped_references.size(), 1u);
    EXPECT_EQ(report.dropped_references[0].part, "word/document.xml");
    EXPECT_EQ(report.dropped_references[0].count, 2u);
    EXPECT_EQ(report.dropped_references[0].first, "nbsp");
    // Looks for the whole warning and not a fragment, so the part name, the count and the first
    // name are all fixed in their places.
    EXPECT_NE(std::find(report.warnings.begin(), report.warnings.end(),
                        "docx: word/document.xml: 2 reference(s) to undefined entities dropped from the text "
                        "(the first &nbsp;)"),
              report.warnings.end());
}

TEST(DocxReader, EncryptedPackageAsksForPassword) {
    const std::vector<uint8_t> package = word_package("<w:p><w:r><w:t>secret</w:t></w:r></w:p>").zip();
    const auto file = drel::fixtures::encrypt_agile_package(package, "pw", {HashAlgorithm::Sha512, 256, 100, true});
    ASSERT_TRUE(file);
    // Without a password the encrypted file must end in its own message, not in the error for
    // bytes that are no zip package.
    const auto doc = read_docx(*file);
    ASSERT_FALSE(doc);
    EXPECT_EQ(fmt_docx_error(doc.error()), "this document is protected with a password");
    ReadReport report;
    EXPECT_TRUE(read_docx_with_password(*file, "pw", report));
    // "PW" differs from the right password in case alone, so the comparison has to be case
    // sensitive. The kind of the error is checked here, since a caller that wants to ask again
    // must tell a wrong password from other failures.
    const auto wrong = read_docx_with_password(*file, "PW", report);
    ASSERT_FALSE(wrong);
    EXPECT_EQ(wrong.error().kind, DocxError::Kind::PasswordIncorrect);
}

TEST(DocxReader, MainPartFoundByRelationship) {
    // A main part under another name, with Strict relationship types.
    PackageFixture p = word_package("<w:p/>", {{"rIdS", "http://purl.oclc.org/ooxml/officeDocument/relationships/styles", "styles.xml"}},
                                    "word/document2.xml");
    // The package relationship is replaced so that it names document2.xml with the Strict type
    // URI. The types are written out in full because the short names used elsewhere expand to the
    // transitional URIs. The styles relationship is Strict as well, so finding the style "Mine"
    // proves that both lookups accept that form.
    p.add_rels("", {{"rId1", "http://purl.oclc.org/ooxml/officeDocument/relationships/officeDocument", "word/document2.xml"}});
    p.add("word/styles.xml", root_open("w:styles") + R"(<w:style w:type="paragraph" w:styleId="Mine"><w:name w:val="Mine"/></w:style></w:styles>)");
    ReadReport report;
    const auto doc = read_docx_with_report(p.zip(), report);
    ASSERT_TRUE(doc) << fmt_docx_error(doc.error());
    EXPECT_TRUE(doc->styles.find("Mine"));
}

// Holds the inside of a theme part and its closing tag, but not the opening one; users put
// root_open("a:theme") in front. The gaps are deliberate test input: lt1 has no lastClr, lt2 has
// an unreadable value, the twelfth colour is left out, and some typefaces are empty. Two tests
// share the text, so a change here shifts the expectations of both.
constexpr std::string_view kTheme = R"(<a:themeElements><a:clrScheme name="x">
<a:dk1><a:sysClr val="windowText" lastClr="111111"/></a:dk1><a:lt1><a:sysClr val="window"/></a:lt1>
<a:dk2><a:srgbClr val="222222"/></a:dk2><a:lt2><a:srgbClr val="zz"/></a:lt2>
<a:accent1><a:srgbClr val="4472C4"/></a:accent1><a:accent2><a:srgbClr val="ED7D31"/></a:accent2>
<a:accent3><a:srgbClr val="A5A5A5"/></a:accent3><a:accent4><a:srgbClr val="FFC000"/></a:accent4>
<a:accent5><a:srgbClr val="5B9BD5"/></a:accent5><a:accent6><a:srgbClr val="70AD47"/></a:accent6>
<a:hlink><a:srgbClr val="0563C1"/></a:hlink></a:clrScheme>
<a:fontScheme name="f"><a:majorFont><a:latin typeface="Major"/><a:ea typeface=""/><a:cs typeface="MajorCs"/>
<a:font script="Hang" typeface="Malgun Gothic"/><a:font script="Jpan" typeface="Yu Gothic"/></a:majorFont>
<a:minorFont><a:latin typeface="Minor"/><a:ea typeface="MinorEa"/><a:cs typeface=""/>
<a:font script="Hang" typeface="Batang"/></a:minorFont></a:fontScheme>
<a:fmtScheme name="MIRN Effects: Soft"><a:fillStyleLst><a:solidFill><a:schemeClr val="phClr"/></a:solidFill>
<a:noFill/></a:fillStyleLst><a:bgFillStyleLst><a:solidFill><a:schemeClr val="phClr"/></a:solidFill></a:bgFillStyleLst>
</a:fmtScheme></a:themeElements></a:theme>)";

TEST(DocxReader, ThemeIntoSettingsAndContext) {
    PackageFixture p = word_package("<w:p/>", {{"rId1", "theme", "theme/theme1.xml"}, {"rId2", "settings", "settings.xml"}});
    p.add("word/theme/theme1.xml", root_open("a:theme") + std::string(kTheme));
    // Swaps the first background and text colours and gives accent1 a target that does not exist.
    // The swap shows up in the colour mapping checked below, while the bad value must leave its
    // slot alone.
    p.add("word/settings.xml", root_open("w:settings") +
                                   R"(<w:themeFontLang w:val="en-US" w:eastAsia="ko-KR" w:bidi="ar-SA"/>)"
                                   R"(<w:clrSchemeMapping w:bg1="dark1" w:t1="light1" w:accent1="nonsense"/></w:settings>)");
    ReadReport report;
    const auto doc = read_docx_with_report(p.zip(), report);
    ASSERT_TRUE(doc);
    const doc::DocumentSettings& s = doc->settings;
    // The built-in theme gives the expected value for the slots the part fails to fill. Comparing
    // with it, and not with fixed colours, keeps the test valid if the defaults change.
    const doc::DocumentSettings builtin = doc::default_theme();
    // The slots run dk1, lt1, dk2, lt2, accent1 to accent6, then the two link colours, so accent1
    // is index 4 and the missing last colour is index 11. The size stays 12 even though the part
    // names fewer colours.
    ASSERT_EQ(s.theme_colors.size(), 12u);
    EXPECT_EQ(s.theme_colors[0], hex(0x111111));  // sysClr lastClr
    EXPECT_EQ(s.theme_colors[1], builtin.theme_colors[1]);  // sysClr without lastClr
    EXPECT_EQ(s.theme_colors[2], hex(0x222222));
    EXPECT_EQ(s.theme_colors[3], builtin.theme_colors[3]);  // unreadable value
    EXPECT_EQ(s.theme_colors[4], hex(0x4472C4));
    EXPECT_EQ(s.theme_colors[11], builtin.theme_colors[11]);  // missing slot
    EXPECT_EQ(s.major_latin, "Major");
    EXPECT_EQ(s.minor_latin, "Minor");
    EXPECT_EQ(s.major_fonts.complex, "MajorCs");
    EXPECT_EQ(s.minor_fonts.east_asian, "MinorEa");
    EXPECT_EQ(s.major_fonts.scripts.at("Jpan"), "Yu Gothic");
    // "Soft" occurs in the test theme only at the end of the format scheme's name, so the effects
    // value is taken from that name.
    EXPECT_EQ(s.theme_effects, doc::ThemeEffects::Soft);
    EXPECT_EQ(s.fill_styles.size(), 2u);
    EXPECT_EQ(s.background_fill_styles.size(), 1u);
    // Entries follow the order of the theme slots, with text 1 at index 0 and background 1 at
    // index 1. Text 1 mapped to light1 gives 1, and background 1 mapped to dark1 gives 0. The
    // unknown target for accent1 leaves index 4 at its default of 4.
    const std::array<uint8_t, 12> mapping = {1, 0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    EXPECT_EQ(s.color_mapping, mapping);
    EXPECT_FALSE(warned(report, "theme missing"));
}

TEST(DocxReader, ThemeContextFromParts) {
    doc::DocumentSettings s = doc::default_theme();
    ThemeContext ctx;
    const auto theme = read_xml_limited(root_open("a:theme") + std::string(kTheme));
    ASSERT_TRUE(theme);
    // The three steps build on each other: the theme part fills the settings, the context takes
    // its colours and fonts from those settings, and the settings part then adds the languages
    // that choose the script fonts. Filling the context before the theme is read would leave it
    // with the built-in theme.
    read_theme_root(*theme, s);
    theme_context_from_settings(s, ctx);
    const auto settings = read_xml_limited(root_open("w:settings") +
                                           R"(<w:themeFontLang w:eastAsia="ko-KR" w:bidi="ar-SA"/></w:settings>)");
    ASSERT_TRUE(settings);
    read_settings_root(*settings, s, ctx, {});
    EXPECT_EQ(ctx.theme_colors, s.theme_colors);
    EXPECT_EQ(ctx.major_fonts.latin, "Major");
    // The language ko-KR selects the "Hang" entry of each font list. The major font has an empty
    // East Asian typeface, but the minor font names "MinorEa" and still resolves to "Batang", so
    // the entry for the script wins over the general typeface.
    EXPECT_EQ(ctx.major_east_asian, "Malgun Gothic");
    EXPECT_EQ(ctx.minor_east_asian, "Batang");
    // The script tag is derived from the complex script language: ar-SA gives "Arab".
    EXPECT_EQ(ctx.complex_script_tag, "Arab");
    // This settings part has no colour mapping element, and the context keeps that apart from a
    // mapping that equals the default order.
    EXPECT_FALSE(ctx.color_mapping);
}

TEST(DocxReader, ThemeMissing) {
    // Covers both ways a theme can be missing: no relationship at all, and a relationship whose
    // target part is not in the package. Either way the read succeeds with the built-in colours
    // and one and the same warning.
    for (const bool with_rel : {false, true}) {
        PackageFixture p = with_rel ? word_package("<w:p/>", {{"rId1", "theme", "theme/theme1.xml"}}) : word_package();
        ReadReport report;
        const auto doc = read_docx_with_report(p.zip(), report);
        ASSERT_TRUE(doc);
        EXPECT_TRUE(warned(report, "docx: theme missing")) << with_rel;
        EXPECT_EQ(doc->settings.theme_colors, doc::default_theme().theme_colors);
    }
}

// The original settings part is kept only if it holds something the model has no place for. In the
// second case the rsids element is enough to keep it, although the tab stop beside it is modelled;
// the other two cases are fully covered by the model and leave no copy behind.
TEST(DocxReader, SettingsKeptOnlyWhenUnmodelled) {
    struct Case {
        std::string children;
        bool kept;
    };
    const Case cases[] = {
        {R"(<w:zoom w:percent="120"/><w:defaultTabStop w:val="720"/><w:trackRevisions/>)", false},
        {R"(<w:defaultTabStop w:val="720"/><w:rsids><w:rsidRoot w:val="00112233"/></w:rsids>)", true},
        {R"(<w:compat><w:compatSetting w:name="compatibilityMode" w:uri="http://schemas.microsoft.com/office/word" w:val="14"/></w:compat>)", false},
    };
    for (const Case& c : cases) {
        PackageFixture p = word_package("<w:p/>", {{"rId1", "settings", "settings.xml"}});
        p.add("word/settings.xml", root_open("w:settings") + c.children + "</w:settings>");
        ReadReport report;
        const auto doc = read_docx_with_report(p.zip(), report);
        ASSERT_TRUE(doc);
        EXPECT_EQ(doc->side_data.contains("tressel:settings.orig"), c.kept) << c.children;
        if (c.kept) {
            // What is kept is the whole part, character for character, and not just the elements
            // the model lacks.
            EXPECT_EQ(side_text(*doc, "tressel:settings.orig"), p.parts.at("word/settings.xml"));
        }
    }
}

// Starts from default settings and reads one part that touches many fields. On/off elements count
// as on when they have no value, as with removePersonalInformation, and "0" turns them off, as
// with mirrorMargins. Elements whose names begin with doNot clear a positive field in the model,
// so doNotTrackMoves ends as track_moves being false.
TEST(DocxReader, SettingsValues) {
    doc::DocumentSettings s = doc::default_theme();
    ThemeContext ctx;
    const auto root = read_xml_limited(root_open("w:settings") + R"(
<w:zoom w:percent="150"/><w:removePersonalInformation/><w:mirrorMargins w:val="0"/>
<w:attachedTemplate r:id="rT"/><w:doNotTrackMoves/><w:defaultTabStop w:val="709"/>
<w:autoHyphenation/><w:consecutiveHyphenLimit w:val="3"/><w:hyphenationZone w:val="425"/>
<w:doNotHyphenateCaps/><w:evenAndOddHeaders/><w:drawingGridHorizontalSpacing w:val="100"/>
<w:characterSpacingControl w:val="compressPunctuation"/>
<w:footnotePr><w:pos w:val="beneathText"/><w:numFmt w:val="lowerRoman"/><w:numStart w:val="3"/></w:footnotePr>
<w:compat><w:doNotWrapTextWithPunct/><w:compatSetting w:name="compatibilityMode" w:val="14"/></w:compat>
</w:settings>)");
    ASSERT_TRUE(root);
    // The attached template is given in the settings as the relationship id rT alone, so its path
    // can come only from this list, which has to be passed in with the part.
    const std::vector<Relationship> rels = {{"rT", "x/attachedTemplate", "file:///Normal.dotm", true}};
    read_settings_root(*root, s, ctx, rels);
    // The zoom element has a percentage but no w:val to name a fitting mode, which is what
    // PercentOnly stands for.
    EXPECT_EQ(s.zoom_kind, doc::ZoomKind::PercentOnly);
    EXPECT_EQ(s.zoom_percent, 150u);
    EXPECT_TRUE(s.remove_personal_information);
    EXPECT_FALSE(s.mirror_margins);
    EXPECT_EQ(s.attached_template, "file:///Normal.dotm");
    EXPECT_FALSE(s.track_moves);
    // Lengths arrive in twentieths of a point and are stored in points: 709 / 20 = 35.45. In the
    // same way the hyphenation zone of 425 becomes 21.25 and the grid spacing of 100 becomes 5.
    EXPECT_FLOAT_EQ(s.default_tab_stop, 35.45f);
    EXPECT_TRUE(s.auto_hyphenation);
    EXPECT_EQ(s.consecutive_hyphen_limit, 3u);
    EXPECT_FLOAT_EQ(s.hyphenation_zone, 21.25f);
    EXPECT_FALSE(s.hyphenate_caps);
    EXPECT_TRUE(s.even_and_odd_headers);
    EXPECT_FLOAT_EQ(s.drawing_grid_horizontal_spacing, 5.0f);
    EXPECT_EQ(s.character_spacing_control, "compressPunctuation");
    EXPECT_EQ(s.footnote_pr.num_fmt, doc::NumFmt::LowerRoman);
    EXPECT_EQ(s.footnote_pr.num_start, 3u);
    EXPECT_EQ(s.do_not_wrap_text_with_punct, true);
    // The compatSetting in this part has no w:uri, unlike the one in the test above, and is still
    // read.
    EXPECT_EQ(s.compatibility_mode, 14u);
}

// Reads one styles part and one numbering part straight from XML. Both hold some entries that have
// to be dropped, cut down or filled in, such as a repeated style id, an oversized band, a skipped
// list level and a level out of range.
TEST(DocxReader, StylesAndNumbering) {
    ThemeContext ctx;
    const auto styles = read_xml_limited(root_open("w:styles") + R"(
<w:docDefaults><w:rPrDefault><w:rPr><w:sz w:val="22"/></w:rPr></w:rPrDefault><w:pPrDefault/></w:docDefaults>
<w:latentStyles w:count="3"><w:lsdException w:name="Normal"/></w:latentStyles>
<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/><w:qFormat/></w:style>
<w:style w:type="paragraph" w:styleId="Heading1"><w:name w:val="heading 1"/><w:basedOn w:val="Normal"/>
  <w:next w:val="Normal"/><w:uiPriority w:val="9"/><w:pPr><w:jc w:val="center"/></w:pPr><w:rPr><w:b/></w:rPr></w:style>
<w:style w:type="character" w:customStyle="1" w:styleId="Mine"><w:name w:val="Mine"/><w:semiHidden/></w:style>
<w:style w:type="table" w:styleId="Grid"><w:name w:val="Grid"/><w:tblPr><w:tblStyleRowBandSize w:val="5000"/></w:tblPr>
  <w:tblStylePr w:type="firstRow"><w:rPr><w:b/></w:rPr><w:tcPr><w:vAlign w:val="center"/></w:tcPr></w:tblStylePr></w:style>
<w:style w:type="paragraph" w:styleId="Normal"><w:name w:val="second Normal"/></w:style>
</w:styles>)");
    ASSERT_TRUE(styles);
    const WordStyleSheet sheet = read_styles_root(ctx, *styles);
    // The document defaults give a size but no font, so the sheet falls back to this name.
    EXPECT_EQ(sheet.fallback_font, "Times New Roman");
    // The w:pPrDefault element is empty; its mere presence sets the flag.
    EXPECT_TRUE(sheet.has_para_default);
    ASSERT_TRUE(sheet.latent_styles_xml);
    EXPECT_NE(sheet.latent_styles_xml->find("lsdException"), std::string::npos);
    const WordStyle* normal = sheet.find("Normal");
    ASSERT_TRUE(normal);
    EXPECT_EQ(normal->name, "Normal");  // the first of a repeated id
    // A style counts as built in unless it is marked w:customStyle, which is why "Mine" below is
    // the one that does not.
    EXPECT_TRUE(normal->is_default && normal->q_format && normal->built_in);
    const WordStyle* h1 = sheet.find("Heading1");
    ASSERT_TRUE(h1);
    EXPECT_EQ(h1->based_on, "Normal");
    EXPECT_EQ(h1->ui_priority, 9u);
    EXPECT_EQ(h1->para->align, doc::Justification::Center);
    const WordStyle* mine = sheet.find("Mine");
    ASSERT_TRUE(mine);
    EXPECT_TRUE(mine->semi_hidden && !mine->built_in && mine->kind == StyleKind::CharacterStyle);
    const WordStyle* grid = sheet.find("Grid");
    ASSERT_TRUE(grid && grid->table);
    // The part asks for a band of 5000 rows, and the reader holds the value down to its upper
    // limit of 1000.
    EXPECT_EQ(grid->table->row_band_size, 1000u);
    EXPECT_EQ(table_style_condition(*grid->table, TableStyleCondition::FirstRow).valign, doc::CellVAlign::Center);
    // Every w:style counts, the repeated id too, before the quick styles.
    EXPECT_GE(sheet.styles().size(), 5u);

    // The raw string needs a delimiter of its own because the level text "%1)" ends in a bracket
    // followed by a quote, and those two characters would close a plain raw string in the middle
    // of the XML.
    const auto numbering = read_xml_limited(root_open("w:numbering") + R"x(
<w:abstractNum w:abstractNumId="3"><w:nsid w:val="1A2B3C4D"/><w:multiLevelType w:val="hybridMultilevel"/>
  <w:lvl w:ilvl="0"><w:start w:val="2"/><w:numFmt w:val="upperRoman"/><w:lvlText w:val="%1)"/><w:lvlJc w:val="end"/>
    <w:pPr><w:tabs><w:tab w:val="num" w:pos="1080"/></w:tabs><w:ind w:left="1080" w:hanging="360"/></w:pPr></w:lvl>
  <w:lvl w:ilvl="2"><w:numFmt w:val="bullet"/><w:lvlText w:val="&#xF0B7;"/><w:suff w:val="space"/><w:lvlRestart w:val="0"/>
    <w:lvlPicBulletId w:val="4"/></w:lvl>
  <w:lvl w:ilvl="12"/></w:abstractNum>
<w:num w:numId="7"><w:abstractNumId w:val="3"/><w:lvlOverride w:ilvl="1"><w:startOverride w:val="5"/></w:lvlOverride></w:num>
<w:num w:numId="8"/>
</w:numbering>)x");
    ASSERT_TRUE(numbering);
    const doc::WordNumbering n = read_numbering_root(ctx, *numbering);
    ASSERT_EQ(n.abstract_nums.size(), 1u);
    const doc::AbstractNum& a = n.abstract_nums[0];
    EXPECT_EQ(a.id, 3u);
    EXPECT_EQ(a.nsid, "1A2B3C4D");
    // The list position of a level is its w:ilvl. Levels 0 and 2 are given, so the gap at 1 is
    // filled with the default level, and level 12 is out of range and dropped, which leaves three
    // entries.
    ASSERT_EQ(a.levels.size(), 3u);
    EXPECT_EQ(a.levels[0].start, 2u);
    EXPECT_EQ(a.levels[0].fmt, doc::NumFmt::UpperRoman);
    EXPECT_EQ(a.levels[0].text, "%1)");
    // The part says "end", which the model stores as Right.
    EXPECT_EQ(a.levels[0].justification, doc::Justification::Right);
    // Twips again: 1080 / 20 = 54 points for the indent and the tab, and 360 / 20 = 18 for the
    // hanging part.
    EXPECT_FLOAT_EQ(a.levels[0].indent_left, 54.0f);
    EXPECT_FLOAT_EQ(a.levels[0].hanging, 18.0f);
    EXPECT_EQ(a.levels[0].tab_pos, 54.0f);
    EXPECT_EQ(a.levels[1], doc::default_list_level());
    EXPECT_EQ(a.levels[2].suffix, doc::ListSuffix::Space);
    EXPECT_FALSE(a.levels[2].restart);
    EXPECT_EQ(a.levels[2].pic_bullet_id, 4u);
    // The instance with id 8 names no abstract list and is dropped, so only id 7 is left.
    ASSERT_EQ(n.nums.size(), 1u);
    EXPECT_EQ(n.nums[0].abstract_id, 3u);
    ASSERT_EQ(n.nums[0].start_overrides.size(), 1u);
    EXPECT_EQ(n.nums[0].start_overrides[0].level, 1);
    EXPECT_EQ(n.nums[0].start_overrides[0].start, 5u);
}

// A list level given without its list id takes the id of the nearest style
// of the paragraph's chain that names one ("Normal" for a paragraph without
// a style), in the paragraph and in the properties its change records hold;
// with no style to lend one the reference goes.
TEST(DocxReader, ListLevelWithoutItsListTakesTheStyles) {
    // Leaves w:pPr open on purpose, so that the caller can add more properties, such as a change
    // record, before closing it. An empty style name leaves out w:pStyle altogether.
    auto level_only = [](std::string_view style, int level) {
        return "<w:pPr>" + (style.empty() ? std::string() : "<w:pStyle w:val=\"" + std::string(style) + "\"/>") +
               "<w:numPr><w:ilvl w:val=\"" + std::to_string(level) + "\"/></w:numPr>";
    };
    // Five paragraphs, checked by index below: a style that inherits a list, no style, a style
    // without a list, a change record with a level of its own, and a complete reference that must
    // stay as it is.
    const std::string body = "<w:p>" + level_only("Child", 2) + "</w:pPr></w:p>" +
                             "<w:p>" + level_only("", 1) + "</w:pPr></w:p>" +
                             "<w:p>" + level_only("Plain", 3) + "</w:pPr></w:p>" +
                             "<w:p>" + level_only("Child", 4) +
                             "<w:pPrChange w:id=\"1\" w:author=\"a\">" + level_only("Child", 1) +
                             "</w:pPr></w:pPrChange></w:pPr></w:p>" +
                             R"(<w:p><w:pPr><w:pStyle w:val="Child"/><w:numPr><w:ilvl w:val="1"/><w:numId w:val="3"/></w:numPr></w:pPr></w:p>)";
    // Runs once with a plain Normal and once with Normal naming list 9. In both runs Child reaches
    // list 5 through Base first, so a list on Normal must not change its result.
    for (const bool normal_lists : {false, true}) {
        PackageFixture p = word_package(body, {{"rId1", "styles", "styles.xml"}});
        p.add("word/styles.xml",
              root_open("w:styles") + R"(<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/>)" +
                  (normal_lists ? R"(<w:pPr><w:numPr><w:numId w:val="9"/></w:numPr></w:pPr>)" : "") +
                  R"(</w:style>
<w:style w:type="paragraph" w:styleId="Base"><w:name w:val="Base"/><w:basedOn w:val="Normal"/>
  <w:pPr><w:numPr><w:ilvl w:val="0"/><w:numId w:val="5"/></w:numPr></w:pPr></w:style>
<w:style w:type="paragraph" w:styleId="Child"><w:name w:val="Child"/><w:basedOn w:val="Base"/></w:style>
<w:style w:type="paragraph" w:styleId="Plain"><w:name w:val="Plain"/></w:style></w:styles>)",
              std::string(testing::kWordMl) + "styles+xml");
        ReadReport report;
        const auto doc = read_docx_with_report(p.zip(), report);
        ASSERT_TRUE(doc) << fmt_docx_error(doc.error());
        ASSERT_GE(doc->body.size(), 5u);
        auto props = [&](size_t i) { return std::get<doc::Paragraph>(doc->body.at(i)->v).props; };
        // A reference is written as list id, then level. Child has no numbering itself and takes
        // id 5 from Base, but the level stays the paragraph's own 2 and not Base's 0.
        EXPECT_EQ(props(0).numbering, (doc::NumRef{5, 2}));
        // The paragraph without a style depends on Normal: it becomes list 9 at level 1 when
        // Normal names a list, and loses its numbering when it does not.
        EXPECT_EQ(props(1).numbering, normal_lists ? std::optional(doc::NumRef{9, 1}) : std::nullopt) << normal_lists;
        // Plain is not based on Normal, so its chain ends without a list in both runs. Normal is
        // used for a paragraph without a style, not as a last resort for every chain.
        EXPECT_EQ(props(2).numbering, std::nullopt);
        EXPECT_EQ(props(3).numbering, (doc::NumRef{5, 4}));
        ASSERT_TRUE(props(3).fmt_change);
        // The old properties in the change record are completed in the same way from the style
        // they name, and keep their own level of 1 beside the paragraph's 4.
        EXPECT_EQ(props(3).fmt_change->old.numbering, (doc::NumRef{5, 1}));
        EXPECT_EQ(props(4).numbering, (doc::NumRef{3, 1}));
    }
}

TEST(DocxReader, Properties) {
    const auto core = read_xml_limited(std::string(
        R"(<cp:coreProperties xmlns:cp="http://schemas.openxmlformats.org/package/2006/metadata/core-properties")"
        R"( xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:dcterms="http://purl.org/dc/terms/")"
        R"( xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">)") + R"(
<dc:title>T</dc:title><dc:creator>C</dc:creator><cp:lastModifiedBy>L</cp:lastModifiedBy>
<cp:revision>12</cp:revision><dcterms:created xsi:type="dcterms:W3CDTF">2024-05-01T10:00:00Z</dcterms:created>
</cp:coreProperties>)");
    ASSERT_TRUE(core);
    const doc::CoreProperties p = read_core_properties(*core);
    EXPECT_EQ(p.title, "T");
    EXPECT_EQ(p.creator, "C");
    EXPECT_EQ(p.last_modified_by, "L");
    EXPECT_EQ(p.revision, 12u);
    EXPECT_EQ(p.created, "2024-05-01T10:00:00Z");

    const auto app = read_xml_limited(
        R"(<Properties xmlns="http://schemas.openxmlformats.org/officeDocument/2006/extended-properties">)"
        R"(<Template>Normal.dotm</Template><Pages>3</Pages><Company>ACME</Company><Manager>a&#9;b</Manager>)"
        R"(<LinksUpToDate>false</LinksUpToDate></Properties>)");
    ASSERT_TRUE(app);
    // The kept properties are stored one to a line, as name, tab and value. The Manager value
    // contains a tab and would break that form, so it is left out, and so is the page count.
    EXPECT_EQ(read_app_kept(*app), "Template\tNormal.dotm\nCompany\tACME\nLinksUpToDate\tfalse\n");

    const auto custom = read_xml_limited(std::string(
        R"(<Properties xmlns="http://schemas.openxmlformats.org/officeDocument/2006/custom-properties")"
        R"( xmlns:vt="http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes">)") + R"(
<property fmtid="{D5CDD505-2E9C-101B-9397-08002B2CF9AE}" pid="2" name="Client"><vt:lpwstr>Kim</vt:lpwstr></property>
<property pid="3" name="Count"><vt:i4>7</vt:i4></property>
<property pid="4" name="List"><vt:vector size="1" baseType="lpwstr"><vt:lpwstr>x</vt:lpwstr></vt:vector></property>
<property pid="5" name="Empty"/></Properties>)");
    ASSERT_TRUE(custom);
    const auto props = read_custom_properties(*custom);
    // Four properties go in and three come out, as the one without a value element is skipped.
    // Only the first has a fmtid, so that attribute is not required.
    ASSERT_EQ(props.size(), 3u);
    EXPECT_EQ(props[0], (doc::CustomProperty{"Client", "lpwstr", "Kim"}));
    EXPECT_EQ(props[1], (doc::CustomProperty{"Count", "i4", "7"}));
    // A vector has no simple text form, so its XML is kept whole under the kind "raw".
    EXPECT_EQ(props[2].kind, "raw");
    EXPECT_NE(props[2].value.find("vt:vector"), std::string::npos);
}

// A package with parts the model does not hold.
PackageFixture package_with_kept_parts() {
    // Mixes parts the model reads (styles, footer), parts it can only carry along (web settings,
    // custom XML, glossary) and the macro project, which is stored in its own way. The font table
    // test uses this package as well, so its font entry must stay.
    PackageFixture p = word_package("<w:p/>", {{"rId1", "styles", "styles.xml"},
                                               {"rId2", "webSettings", "webSettings.xml"},
                                               {"rId3", "customXml", "../customXml/item1.xml"},
                                               {"rId4", "http://schemas.microsoft.com/office/2006/relationships/vbaProject", "vbaProject.bin"},
                                               {"rId5", "footer", "footer1.xml"},
                                               {"rId6", "image", "media/image1.png"},
                                               {"rId7", "glossaryDocument", "glossary/document.xml"},
                                               {"rId8", "fontTable", "fontTable.xml"}});
    p.add("word/styles.xml", root_open("w:styles") + "</w:styles>", std::string(testing::kWordMl) + "styles+xml");
    p.add("word/webSettings.xml", root_open("w:webSettings") + "</w:webSettings>", std::string(testing::kWordMl) + "webSettings+xml");
    p.add("customXml/item1.xml", "<c:coverPage xmlns:c=\"x\"/>");
    // The properties part has no relationship from the main part. It can be found only by
    // following this one, which tests that keeping a part also brings in what it points to.
    p.add_rels("customXml/item1.xml", {{"rId1", "customXmlProps", "itemProps1.xml"}});
    p.add("customXml/itemProps1.xml", "<ds:datastoreItem xmlns:ds=\"y\"/>", "application/vnd.openxmlformats-officedocument.customXmlProperties+xml");
    p.add("word/vbaProject.bin", "VBA", "application/vnd.ms-office.vbaProject");
    p.add_rels("word/vbaProject.bin", {{"rId1", "http://schemas.microsoft.com/office/2006/relationships/wordVbaData", "vbaData.xml"}});
    p.add("word/vbaData.xml", "<wne:vbaSuppData xmlns:wne=\"z\"/>", "application/vnd.ms-word.vbaData+xml");
    p.add("word/footer1.xml", root_open("w:ftr") + "<w:p/></w:ftr>");
    p.add("word/media/image1.png", "PNG");
    p.add("word/glossary/document.xml", root_open("w:glossaryDocument") + "</w:glossaryDocument>", std::string(testing::kWordMl) + "document.glossary+xml");
    p.add("word/fontTable.xml", root_open("w:fonts") + R"(<w:font w:name="Nanum"><w:altName w:val="NanumGothic"/></w:font></w:fonts>)",
          std::string(testing::kWordMl) + "fontTable+xml");
    p.add("docProps/thumbnail.jpeg", "JPEG", "image/jpeg");
    // Setting the package relationships replaces the earlier ones, so the officeDocument entry has
    // to be listed again next to the thumbnail, or the main part would not be found.
    p.add_rels("", {{"rId1", "officeDocument", "word/document.xml"},
                    {"rId2", "http://schemas.openxmlformats.org/package/2006/relationships/metadata/thumbnail", "docProps/thumbnail.jpeg"}});
    return p;
}

TEST(DocxReader, KeptPartsAreTheUnmodelledOnes) {
    ReadReport report;
    const auto doc = read_docx_with_report(package_with_kept_parts().zip(), report);
    ASSERT_TRUE(doc);
    const std::string manifest = side_text(*doc, "tressel:embedded.parts");
    const EmbeddedPartsManifest m = parse_embedded_parts_manifest(manifest);
    std::vector<std::string> names;
    for (const auto& [name, entry] : m) names.push_back(name);
    // Listed in byte order, because the names are compared in the order in which the manifest
    // yields them. The macro project and its data part are missing here, since they are stored
    // under other keys checked further down.
    const std::vector<std::string> want = {"customXml/item1.xml", "customXml/itemProps1.xml", "docProps/thumbnail.jpeg",
                                           "word/fontTable.xml",  "word/glossary/document.xml", "word/webSettings.xml"};
    EXPECT_EQ(names, want) << manifest;
    EXPECT_EQ(m.at("word/webSettings.xml").content_type, std::string(testing::kWordMl) + "webSettings+xml");
    EXPECT_EQ(m.at("customXml/item1.xml").relationships.size(), 1u);
    for (const std::string& name : want) EXPECT_TRUE(doc->side_data.contains(name)) << name;
    EXPECT_FALSE(doc->side_data.contains("word/styles.xml"));
    EXPECT_FALSE(doc->side_data.contains("word/footer1.xml"));
    // A root line holds the source, the full relationship type and the part name, separated by
    // tabs. "D" marks a relationship of the main document part and "P" one of the package itself,
    // as the thumbnail line below shows. The item's properties part gets no line, since it is
    // reached through the item.
    EXPECT_EQ(side_text(*doc, "tressel:customXml.roots"),
              "D\thttp://schemas.openxmlformats.org/officeDocument/2006/relationships/customXml\tcustomXml/item1.xml\n");
    EXPECT_EQ(side_text(*doc, "tressel:unmodelled.roots"),
              "D\thttp://schemas.openxmlformats.org/officeDocument/2006/relationships/webSettings\tword/webSettings.xml\n"
              "D\thttp://schemas.openxmlformats.org/officeDocument/2006/relationships/glossaryDocument\tword/glossary/document.xml\n"
              "P\thttp://schemas.openxmlformats.org/package/2006/relationships/metadata/thumbnail\tdocProps/thumbnail.jpeg\n");
    EXPECT_EQ(side_text(*doc, "word/vbaProject.bin"), "VBA");
    // The part related to the macro project is listed with its relationship type, name and content
    // type, so that the link can be rebuilt from this one entry.
    EXPECT_EQ(side_text(*doc, "tressel:vbaProject.related"),
              "http://schemas.microsoft.com/office/2006/relationships/wordVbaData\tword/vbaData.xml\t"
              "application/vnd.ms-word.vbaData+xml\n");
}

TEST(DocxReader, KeepPartRefusesAndStopsAtLimits) {
    PackageFixture p = word_package();
    p.add("word/a\tb.xml", "x");
    p.add("word/a:b.xml", "x");
    p.add("word/ok.xml", "x");
    // One target can be kept, one has a percent sign in its name, and one is the main part. They
    // cover the three outcomes: follow it, drop the relationship, or keep the relationship without
    // copying the part.
    p.add_rels("word/ok.xml", {{"rId1", "x", "fine.xml"}, {"rId2", "x", "bad%20name.xml"}, {"rId3", "x", "document.xml"}});
    p.add("word/fine.xml", "y");
    p.add("word/footer3.xml", "x");
    p.add("docProps/core.xml", "x");
    for (int i = 0; i < 4100; ++i) p.add("word/many/p" + std::to_string(i) + ".bin", "z");
    const PartMap parts = p.part_map();
    ReadReport report;
    // The state is put together by hand because keep_part is called here without a full read. It
    // reports into the same `report` object that the test looks at.
    ReadState state{parts, read_content_types(parts), "word/document.xml", {}, {}, report};
    // A full read would record which parts the model holds; here the main part has to be entered
    // by hand, or the case that expects "the model holds it" would fail.
    state.modelled_parts.insert("word/document.xml");
    doc::WordDocument doc = doc::new_word_document();

    struct Case {
        std::string name;
        bool kept;
        std::string why;
    };
    const Case cases[] = {
        {"word/a\tb.xml", false, "its name cannot be kept"},
        {"word/a:b.xml", false, "its name cannot be kept"},
        {"word/absent.xml", false, "it is missing"},
        {"word/document.xml", false, "the model holds it"},
        {"word/footer3.xml", false, "the writer makes it"},
        {"docProps/core.xml", false, "the writer makes it"},
        {"word/ok.xml", true, ""},
    };
    for (const Case& c : cases) {
        // Cleared before each case, so that a reason left over from an earlier refusal cannot
        // satisfy the check for this one.
        report.warnings.clear();
        EXPECT_EQ(keep_part(state, doc, c.name), c.kept) << c.name;
        if (!c.kept) {
            EXPECT_TRUE(warned(report, c.why)) << c.name;
        }
    }
    // The closure follows relationships to keepable parts only; a target
    // that fails the name rule loses its relationship.
    EXPECT_TRUE(state.kept.contains("word/fine.xml"));
    EXPECT_FALSE(state.kept.contains("word/document.xml"));
    // The relationships to fine.xml and document.xml remain, and the one to the name with the
    // percent sign is gone. The link to the main part stays although that part is not kept as a
    // copy.
    ASSERT_EQ(state.kept.at("word/ok.xml").relationships.size(), 2u);
    // Two parts are already kept at this point, ok.xml and fine.xml, so the first 4094 of these
    // fill the limit of 4096 and the last six are refused.
    for (int i = 0; i < 4100; ++i) keep_part(state, doc, "word/many/p" + std::to_string(i) + ".bin");
    EXPECT_EQ(state.kept.size(), 4096u);
    EXPECT_TRUE(warned(report, "limit of 4096 parts"));
}

TEST(DocxReader, KeptRelationshipsStopAtTheLimit) {
    PackageFixture p = word_package();
    std::vector<Rel> rels;
    for (int i = 0; i < 1030; ++i) rels.push_back({"rId" + std::to_string(i), "x", "https://example.test/" + std::to_string(i)});
    // External targets need no part in the package, so the relationships can be counted without
    // adding 1030 parts. The first 1024 stay and six are cut, while the part itself is still kept.
    for (Rel& r : rels) r.external = true;
    p.add("word/many.xml", "x");
    p.add_rels("word/many.xml", rels);
    const PartMap parts = p.part_map();
    ReadReport report;
    ReadState state{parts, read_content_types(parts), "word/document.xml", {}, {}, report};
    doc::WordDocument doc = doc::new_word_document();
    ASSERT_TRUE(keep_part(state, doc, "word/many.xml"));
    EXPECT_EQ(state.kept.at("word/many.xml").relationships.size(), 1024u);
    EXPECT_TRUE(warned(report, "relationships of word/many.xml stop at the limit of 1024"));
}

TEST(DocxReader, KeptNameRule) {
    // Names have to be plain relative paths: no leading, trailing or doubled slash, no dot
    // segments, no backslash and no characters with a meaning in a URI. The name in Korean script
    // passes, but a control character in UTF-8 (C2 85), the delete character and a byte that is
    // not valid UTF-8 are refused.
    const std::pair<std::string_view, bool> cases[] = {
        {"word/media/image1.png", true}, {"customXml/item1.xml", true}, {"word/\xED\x95\x9C.xml", true},
        {"", false}, {"/word/x.xml", false}, {"word//x.xml", false}, {"word/./x.xml", false},
        {"word/../x.xml", false}, {"word/x.xml/", false}, {"word/a\nb", false}, {"word/a\rb", false},
        {"word/a#b", false}, {"word/a%20b", false}, {"word/a?b", false}, {"word\\a", false},
        {"word/\xC2\x85", false}, {"word/\x7F", false}, {"word/\xFF", false},
    };
    for (const auto& [name, ok] : cases) EXPECT_EQ(is_keepable_part_name(name), ok) << name;
    // The length limit includes its end: 2048 bytes pass and one more fails.
    EXPECT_TRUE(is_keepable_part_name(std::string(2048, 'a')));
    EXPECT_FALSE(is_keepable_part_name(std::string(2049, 'a')));
}

}  // namespace
}  // namespace tressel::docx

namespace tressel::docx {
namespace {

// Returns an empty string when the file cannot be opened, so the caller needs just one length
// check to cover both a missing font and one too short to use.
std::string read_file(const char* path) {
    std::FILE* f = std::fopen(path, "rb");
    if (!f) return {};
    std::string out;
    char buf[65536];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) out.append(buf, n);
    std::fclose(f);
    return out;
}

// A package whose font table embeds `fonts` fonts with all four faces, each
// face a part of its own; the first face's bytes are `first` obfuscated with
// `key`.
PackageFixture font_package(size_t fonts, const std::string& first, std::string_view key) {
    PackageFixture p = word_package("<w:p/>", {{"rId1", "fontTable", "fontTable.xml"}});
    std::string table = root_open("w:fonts");
    std::vector<Rel> rels;
    // Counts faces across all fonts, starting at 1, so relationship ids and part names stay
    // unique: the first face of the second font is number 5.
    size_t n = 0;
    for (size_t f = 0; f < fonts; ++f) {
        table += "<w:font w:name=\"F" + std::to_string(f) + "\">";
        for (const char* face : {"embedRegular", "embedBold", "embedItalic", "embedBoldItalic"}) {
            const std::string id = "rIdF" + std::to_string(++n);
            const std::string part = "fonts/font" + std::to_string(n) + ".odttf";
            std::string data = n == 1 ? first : "face " + std::to_string(n);
            // Only the very first face holds real data and a key; the others are short filler text
            // without one. Masking is an exclusive or, so the same call that masks the bytes here
            // gives the originals back when the reader applies the key again.
            if (n == 1) {
                auto k = parse_font_key(key);
                EXPECT_TRUE(k);
                std::vector<uint8_t> bytes(data.begin(), data.end());
                xor_font_header(bytes, *k);
                data.assign(bytes.begin(), bytes.end());
            }
            table += std::string("<w:") + face + " r:id=\"" + id + "\"" +
                     (n == 1 ? " w:fontKey=\"" + std::string(key) + "\"" : std::string()) + "/>";
            rels.push_back({id, "font", part});
            p.add("word/" + part, data, "application/vnd.openxmlformats-officedocument.obfuscatedFont");
        }
        table += "</w:font>";
    }
    p.add("word/fontTable.xml", table + "</w:fonts>", std::string(testing::kWordMl) + "fontTable+xml");
    p.add_rels("word/fontTable.xml", rels);
    return p;
}

TEST(DocxReader, EmbeddedFonts) {
    const std::string font = read_file("/usr/share/fonts/truetype/crosextra/Caladea-Bold.ttf");
    // Masking covers the first 32 bytes and leaves shorter data as it is, so a shorter file could
    // not show that the key was used.
    if (font.size() < 32) GTEST_SKIP() << "no Debian font to embed";
    // A fresh random key each run (named on failure), as a word processor
    // makes one for every embedded font.
    std::random_device rd;
    std::string key = "{";
    for (size_t i = 0; i < 32; ++i) {
        // The hyphens go in before digits 8, 12, 16 and 20, which gives the grouping 8-4-4-4-12
        // that parse_font_key expects inside the braces.
        if (i == 8 || i == 12 || i == 16 || i == 20) key += '-';
        key += "0123456789ABCDEF"[rd() % 16];
    }
    key += "}";
    SCOPED_TRACE(key);
    {
        ReadReport report;
        const auto doc = read_docx_with_report(font_package(1, font, key).zip(), report);
        ASSERT_TRUE(doc);
        const auto faces = read_embedded_fonts(*doc);
        ASSERT_EQ(faces.size(), 4u);
        EXPECT_EQ(faces[0].font_name, "F0");
        EXPECT_EQ(faces[0].style, "Regular");
        EXPECT_EQ(faces[3].style, "Bold Italic");
        // Equality with the file on disk shows that the key from the font table was found, parsed
        // and applied to the right face.
        EXPECT_TRUE(faces[0].data == std::vector<uint8_t>(font.begin(), font.end()));
        EXPECT_EQ(read_font_table(*doc).size(), 1u);
    }
    {
        // 17 fonts of four faces: the 65th face is not read.
        ReadReport report;
        const auto doc = read_docx_with_report(font_package(17, font, key).zip(), report);
        ASSERT_TRUE(doc);
        // 17 × 4 = 68 faces go in and 64 come out. The surplus is left out without making the call
        // fail.
        EXPECT_EQ(read_embedded_fonts(*doc).size(), 64u);
    }
}

TEST(DocxReader, EmbeddedFontsStopAtTheirByteBudget) {
    ReadReport report;
    // The font's content does not matter, because the stored parts are replaced below; this read
    // is there to set up the font table and its relationships.
    auto doc = read_docx_with_report(font_package(1, "plain", "{00112233-4455-6677-8899-AABBCCDDEEFF}").zip(), report);
    ASSERT_TRUE(doc);
    // Four faces of 45 MiB each (one buffer shared): the third would pass 128 MiB.
    const auto big = std::make_shared<const std::vector<uint8_t>>(45u << 20, uint8_t{7});
    // The replacement goes under the part names that font_package gave the faces. Fonts are read
    // from side_data when asked for, so a change after the read still takes effect.
    for (int i = 1; i <= 4; ++i) doc->side_data["word/fonts/font" + std::to_string(i) + ".odttf"] = big;
    const auto faces = read_embedded_fonts(*doc);
    // Two faces make 90 MiB and a third would make 135. The reader stops before the face that
    // would pass the budget and returns the earlier ones whole.
    ASSERT_EQ(faces.size(), 2u);
    EXPECT_EQ(faces[1].style, "Bold");
    EXPECT_EQ(faces[1].data.size(), 45u << 20);
}

TEST(DocxReader, FontKeys) {
    const auto key = parse_font_key("{00112233-4455-6677-8899-AABBCCDDEEFF}");
    ASSERT_TRUE(key);
    // Read from the last pair of digits to the first.
    EXPECT_EQ((*key)[0], 0xFF);
    EXPECT_EQ((*key)[15], 0x00);
    // Counted from the end of the text, the pairs run FF, EE, DD, CC, BB, AA, 99, 88, so index 7
    // is 0x88.
    EXPECT_EQ((*key)[7], 0x88);
    // In turn: no braces, one digit too few, hyphens in the wrong places, and a character that is
    // not a hex digit.
    for (const char* bad : {"00112233-4455-6677-8899-AABBCCDDEEFF", "{00112233-4455-6677-8899-AABBCCDDEEF}",
                            "{0011223344556677-8899-AABBCCDDEEFF-}", "{00112233-4455-6677-8899-AABBCCDDEEFG}"})
        EXPECT_FALSE(parse_font_key(bad)) << bad;
    // The first 32 bytes are masked with the key twice over; the rest stay.
    std::vector<uint8_t> zeros(40, 0);
    // Zero bytes combined with the key by exclusive or give the key itself, so the buffer shows
    // directly which key byte was applied at each position.
    xor_font_header(zeros, *key);
    const std::vector<uint8_t> masked = {0xFF, 0xEE, 0xDD, 0xCC, 0xBB, 0xAA, 0x99, 0x88,
                                         0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11, 0x00};
    for (size_t i = 0; i < 40; ++i) EXPECT_EQ(zeros[i], i < 32 ? masked[i % 16] : 0) << i;
    std::vector<uint8_t> short_font = {1, 2, 3};
    xor_font_header(short_font, *key);
    // Data shorter than the 32-byte header is left alone, not masked in part.
    EXPECT_EQ(short_font, (std::vector<uint8_t>{1, 2, 3}));
}

TEST(DocxReader, FontTableSubstitutes) {
    ReadReport report;
    const auto doc = read_docx_with_report(package_with_kept_parts().zip(), report);
    ASSERT_TRUE(doc);
    // The table is read from the kept font table part in side_data and maps a font's name to its
    // alternative name, so it depends on that part being kept.
    const auto table = read_font_table(*doc);
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(table.at("Nanum"), "NanumGothic");
}

}  // namespace
}  // namespace tressel::docx

namespace tressel::docx {
namespace {

TEST(DocxReader, RootLinesStopAtTheLimit) {
    std::vector<Rel> rels;
    PackageFixture p;
    // With numbers 0 to 2049 and a limit of 2048, the last two parts fall outside.
    for (int i = 0; i < 2050; ++i) {
        const std::string name = "custom" + std::to_string(i) + ".xml";
        rels.push_back({"rIdC" + std::to_string(i), "customXml", "../customXml/" + name});
        p.add("customXml/" + name, "<x/>");
    }
    // A relationship type holding a line break never reaches a marker.
    rels.push_back({"rIdBad", "webSettings\nx", "webSettings.xml"});
    p.add("word/webSettings.xml", "<x/>");
    const PackageFixture base = word_package("<w:p/>", rels);
    // The base package supplies the main part and its relationships; the custom parts were added
    // to the other fixture before. The two are joined here and read as a part map, without going
    // through a zip archive.
    for (const auto& [name, text] : base.parts) p.parts.emplace(name, text);
    p.types = base.types;
    ReadReport report;
    const auto doc = read_document(p.part_map(), report);
    ASSERT_TRUE(doc);
    const std::string roots = side_text(*doc, "tressel:customXml.roots");
    EXPECT_EQ(std::count(roots.begin(), roots.end(), '\n'), 2048);
    EXPECT_TRUE(warned(report, "customXml/custom2049.xml: past the limit of 2048 roots"));
    // A part past the limit loses more than its marker line: its content is not kept either.
    EXPECT_FALSE(doc->side_data.contains("customXml/custom2049.xml"));
    // The web settings relationship was the only candidate for this marker. With its type refused
    // there is nothing to write, so the key is absent and not merely empty.
    EXPECT_EQ(side_text(*doc, "tressel:unmodelled.roots"), "<absent>");
}

}  // namespace
}  // namespace tressel::docx

namespace tressel::docx {
namespace {

TEST(DocxReader, PlainReadSendsWarningsToTheWarningLines) {
    // The capture has to exist before the read. read_docx takes no report, so its warnings go to
    // the shared warning lines and could not be collected afterwards.
    drel::base::ScopedWarningCapture capture;
    ASSERT_TRUE(read_docx(word_package().zip()));
    EXPECT_TRUE(std::find(capture.lines().begin(), capture.lines().end(), "docx: theme missing") != capture.lines().end());
}

}  // namespace
}  // namespace tressel::docx

namespace tressel::docx {
namespace {

// Checks how the formats for parts of a table are sorted out: wholeTable is merged into the style,
// known conditions can be looked up one by one, and an unknown condition is ignored.
TEST(DocxReader, TableStyleFormats) {
    const auto styles = read_xml_limited(root_open("w:styles") + R"(
<w:style w:type="table" w:styleId="T"><w:name w:val="T"/>
  <w:tblPr><w:tblStyleColBandSize w:val="2"/><w:tblBorders><w:top w:val="single" w:sz="8"/></w:tblBorders></w:tblPr>
  <w:tblStylePr w:type="wholeTable"><w:pPr><w:jc w:val="right"/></w:pPr><w:rPr><w:i/></w:rPr>
    <w:tcPr><w:tcBorders><w:bottom w:val="single" w:sz="4"/></w:tcBorders><w:shd w:val="clear" w:fill="112233"/></w:tcPr></w:tblStylePr>
  <w:tblStylePr w:type="lastRow"><w:tcPr><w:tcBorders><w:top w:val="double" w:sz="4"/><w:bottom w:val="single" w:sz="4"/></w:tcBorders></w:tcPr></w:tblStylePr>
  <w:tblStylePr w:type="band2Horz"><w:tcPr><w:shd w:val="clear" w:fill="ABCDEF"/></w:tcPr></w:tblStylePr>
  <w:tblStylePr w:type="noSuchCondition"><w:rPr><w:b/></w:rPr></w:tblStylePr>
</w:style></w:styles>)");
    ASSERT_TRUE(styles);
    const WordStyleSheet sheet = read_styles_root(ThemeContext{}, *styles);
    const WordStyle* t = sheet.find("T");
    ASSERT_TRUE(t && t->table);
    // The whole-table format lies over the style itself.
    EXPECT_EQ(t->run->italic, true);
    // The only bold in this part belongs to the unknown condition, so a bold run here would mean
    // that its format had leaked into the style itself.
    EXPECT_FALSE(t->run->bold);
    EXPECT_EQ(t->para->align, doc::Justification::Right);
    ASSERT_TRUE(t->table->whole_table_borders);
    // The two borders come from different places: the top from the style's own table borders, the
    // bottom from the whole-table cell format. Merging one must not wipe out the other.
    EXPECT_TRUE(t->table->whole_table_borders->top && t->table->whole_table_borders->bottom);
    EXPECT_EQ(t->table->whole_table_shading, hex(0x112233));
    EXPECT_EQ(t->table->col_band_size, 2u);
    // lastRow keeps its top border apart and gets it back whole.
    ASSERT_TRUE(t->table->last_row_top_border);
    // The lookup puts the format together again from what is stored, so both borders are present
    // although the top one is held in a field of its own. Code that reads the stored condition
    // directly has to take that field into account.
    const TableConditionProps last = table_style_condition(*t->table, TableStyleCondition::LastRow);
    ASSERT_TRUE(last.borders);
    EXPECT_TRUE(last.borders->top && last.borders->bottom);
    EXPECT_EQ(table_style_condition(*t->table, TableStyleCondition::Band2Horz).shading, hex(0xABCDEF));
}

}  // namespace
}  // namespace tressel::docx

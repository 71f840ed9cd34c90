/*
 * Checks how the header part of a document is read into its tables: fonts, character and paragraph
 * shapes, styles, tabs, border fills, numberings, bullets, memo shapes and tracked changes. Most
 * tests write a few elements, wrap them with head, run read_header_xml through read and look at
 * the resulting DocInfo. Table entries are addressed by position, so the order and number of
 * results matter as much as their fields. Bad attribute values fall back to a default, input that
 * stops early keeps what was read, and mismatched end tags fail; error_of covers that last case.
 */
#include "parser/hwpx/header.h"

#include <gtest/gtest.h>

namespace drel::hwpx {
namespace {

// The body lands inside refList and the tail between the end of refList and the end of head, the
// stretch that header_tail_xml captures.
std::string head(const std::string& body, const std::string& tail = "") {
    return "<?xml version=\"1.0\"?><hh:head xmlns:hh=\"u\" version=\"1.4\"><hh:refList>" + body + "</hh:refList>" +
           tail + "</hh:head>";
}

// A failed parse is recorded as a test failure and replaced by empty tables, so the caller's
// checks run on without touching a missing value.
HeaderTables read(const std::string& text) {
    auto r = read_header_xml(text);
    EXPECT_TRUE(r) << (r ? "" : model::to_string(r.error()));
    return r ? std::move(*r) : HeaderTables{};
}

std::string error_of(const std::string& text) {
    auto r = read_header_xml(text);
    return r ? std::string("(no error)") : model::to_string(r.error());
}

// ---- 9.103 scan ----

TEST(HwpxHeader, EmptyTextGivesEmptyTables) {
    for (std::string text : {"", "<?xml version=\"1.0\"?>"}) {
        auto t = read(text);
        // The seven font lists, one per language, exist even without input, so code may index them
        // by language before checking their size.
        EXPECT_EQ(t.doc_info.font_faces.size(), 7u);
        for (const auto& l : t.doc_info.font_faces) EXPECT_TRUE(l.empty());
        EXPECT_TRUE(t.doc_info.char_shapes.empty());
        EXPECT_EQ(t.doc_properties.section_count, 1);
        EXPECT_EQ(t.doc_properties.page_start_num, 0);
        EXPECT_FALSE(t.doc_info.header_tail_xml);
    }
}

TEST(HwpxHeader, TailTextBetweenRefListAndHead) {
    EXPECT_EQ(read(head("", "<hh:compatibleDocument/>")).doc_info.header_tail_xml, "<hh:compatibleDocument/>");
    // An empty tail is present but empty. Without a refList, in the next case, it is absent, and a
    // caller can tell the two apart.
    EXPECT_EQ(read(head("")).doc_info.header_tail_xml, "");
    EXPECT_FALSE(read("<hh:head></hh:head>").doc_info.header_tail_xml);
    // The same structure under the prefix h gives no tail, so this capture depends on the hh
    // prefix.
    EXPECT_FALSE(read("<h:head><h:refList></h:refList></h:head>").doc_info.header_tail_xml);
}

TEST(HwpxHeader, MismatchedEndTagFails) {
    EXPECT_TRUE(error_of(head("<hh:paraProperties></hh:charProperties>"))
                    .starts_with("XML 파싱 오류: header.xml: mismatched end tag"));
}

TEST(HwpxHeader, HeadVersion) {
    EXPECT_EQ(read_head_version(head("")), "1.4");
    EXPECT_FALSE(read_head_version("<hh:head secCnt=\"1\"/>"));
    // Elements before the head are passed over, and the value is unescaped.
    EXPECT_EQ(read_head_version("<x:other/><hh:head version=\"2&amp;3\"/>"), "2&3");
    // Broken XML ahead of the head gives no version instead of an error, so this function can't
    // tell a bad document from one without a version.
    EXPECT_FALSE(read_head_version("<a></b><hh:head version=\"1\"/>"));
    EXPECT_FALSE(read_head_version(""));
}

TEST(HwpxHeader, BeginNum) {
    auto t = read(head("<hh:beginNum page=\"3\"/>"));
    EXPECT_EQ(t.doc_properties.page_start_num, 3);
    EXPECT_EQ(t.doc_properties.footnote_start_num, 0);
    EXPECT_EQ(t.doc_properties.equation_start_num, 0);
    // The element also counts without a prefix. The equation value is not a number and leaves 0.
    auto all = read(head("<beginNum page=\"1\" footnote=\"2\" endnote=\"3\" pic=\"4\" tbl=\"5\" equation=\"x\"/>"));
    EXPECT_EQ(all.doc_properties.table_start_num, 5);
    EXPECT_EQ(all.doc_properties.picture_start_num, 4);
    EXPECT_EQ(all.doc_properties.equation_start_num, 0);
}

TEST(HwpxHeader, NumberingRawXmlDependsOnPositionalCharIds) {
    const std::string numbering =
        "<hh:numberings><hh:numbering id=\"1\" start=\"2\"><hh:paraHead level=\"1\">^1.</hh:paraHead>"
        "</hh:numbering></hh:numberings>";
    // The numbering comes before the charPr elements, so whether its raw XML may stay is settled
    // after they have been read. Here the ids 0, 1 and 2 equal their positions, and the raw text
    // is kept.
    auto ok = read(head(numbering + "<hh:charPr id=\"0\"/><hh:charPr id=\"1\"/><hh:charPr id=\"2\"/>"));
    ASSERT_EQ(ok.doc_info.numberings.size(), 1u);
    EXPECT_EQ(ok.doc_info.numberings[0].level_heads_xml, "<hh:paraHead level=\"1\">^1.</hh:paraHead>");
    EXPECT_EQ(ok.doc_info.numberings[0].start_number, 2);
    // The third charPr is at position 2 but has id 5 or none. That drops the raw XML of both
    // numberings, the one before the charPr list and the one after it, while the parsed formats
    // stay. The id "+1" reads as 1 and does no harm.
    for (const char* third : {"<hh:charPr id=\"5\"/>", "<hh:charPr/>"}) {
        auto t = read(head(numbering + "<hh:charPr id=\"0\"/><hh:charPr id=\"+1\"/>" + third + numbering));
        ASSERT_EQ(t.doc_info.numberings.size(), 2u);
        EXPECT_FALSE(t.doc_info.numberings[0].level_heads_xml) << third;
        EXPECT_FALSE(t.doc_info.numberings[1].level_heads_xml) << third;
        EXPECT_EQ(t.doc_info.numberings[0].level_formats[0], "^1.");
        EXPECT_EQ(t.doc_info.char_shapes.size(), 3u);
    }
}

// ---- 9.104 fonts ----

TEST(HwpxHeader, FontLanguagesAndPositions) {
    // A font before the first fontface goes to list 0, and so does one under the unknown
    // lower-case word latin. A second LATIN block appends to list 1. A fontface without lang stays
    // with the language before it, so J2 joins J1 in list 3.
    auto t = read(head(
        "<hh:font face=\"before\"/>"
        "<hh:fontface lang=\"LATIN\"><hh:font face=\"L1\"/><hh:font face=\"\"/><hh:font face=\"L2\"/></hh:fontface>"
        "<hh:fontface lang=\"LATIN\"><hh:font face=\"L3\"/></hh:fontface>"
        "<hh:fontface lang=\"latin\"><hh:font face=\"H1\"/></hh:fontface>"
        "<hh:fontface lang=\"JAPANESE\"><hh:font face=\"J1\"/></hh:fontface>"
        "<hh:fontface fontCnt=\"1\"><hh:font face=\"J2\"/></hh:fontface>"));
    const auto& f = t.doc_info.font_faces;
    ASSERT_EQ(f[0].size(), 2u);
    EXPECT_EQ(f[0][0].name, "before");
    EXPECT_EQ(f[0][1].name, "H1");
    ASSERT_EQ(f[1].size(), 3u);
    // The font with an empty face takes no place, so L2 follows L1 directly. Font references count
    // positions in this list.
    EXPECT_EQ(f[1][1].name, "L2");
    EXPECT_EQ(f[1][2].name, "L3");
    ASSERT_EQ(f[3].size(), 2u);
    EXPECT_EQ(f[3][1].name, "J2");
}

TEST(HwpxHeader, FontDetails) {
    // The first font gathers the odd cases: two substitutes, a typeInfo nested in an unknown
    // element, and a weight of 300 that doesn't fit a byte.
    auto t = read(head(
        "<hh:fontface lang=\"HANGUL\">"
        "<hh:font face=\"바탕체\" type=\"TTF\" isEmbedded=\"true\" binaryItemIDRef=\"b1\">"
        "<hh:substFont face=\"S1\" type=\"HFT\" isEmbedded=\"1\" binaryItemIDRef=\"s\"/>"
        "<hh:substFont face=\"S2\" type=\"TTF\"/>"
        "<hh:typeInfo familyType=\"FCAT_GOTHIC\" weight=\"300\" proportion=\"4\" xHeight=\"9\"/>"
        "<hh:unknown><hh:typeInfo familyType=\"FCAT_SSERIF\"/></hh:unknown>"
        "</hh:font>"
        "<hh:font face=\"굴림\" isEmbedded=\"1\"><hh:typeInfo familyType=\"fcat_gothic\"/></hh:font>"
        "<hh:font face=\"굴림체\"><hh:typeInfo/></hh:font>"
        "<hh:font face=\"바탕\" type=\"HFT\"><hh:typeInfo/></hh:font>"
        "<hh:font face=\"HY신명조\"><hh:typeInfo></hh:typeInfo></hh:font>"
        "<hh:font face=\"self\" type=\"TTF\"/>"
        "</hh:fontface>"));
    const auto& f = t.doc_info.font_faces[0];
    ASSERT_EQ(f.size(), 6u);
    EXPECT_EQ(f[0].font_type, 1);
    // The word "true" doesn't count here, and the "1" on the substFont inside doesn't leak out to
    // the font. For the second font "1" does set the flag.
    EXPECT_FALSE(f[0].is_embedded);
    EXPECT_EQ(f[0].binary_item_id_ref, "b1");
    ASSERT_TRUE(f[0].substitute);
    // Of two substitutes the later one stands.
    EXPECT_EQ(f[0].substitute->name, "S2");
    ASSERT_TRUE(f[0].type_info);
    EXPECT_EQ((*f[0].type_info)[0], 2);
    // Slot 1 has no attribute behind it and depends on the font: 굴림 gives 11 with nothing but a
    // familyType, while 굴림체 gives 0. The nested FCAT_SSERIF has no effect on slot 0.
    EXPECT_EQ((*f[0].type_info)[1], 3);
    // The weight 300 is out of range for a byte and becomes 0 rather than 255.
    EXPECT_EQ((*f[0].type_info)[2], 0);
    EXPECT_EQ((*f[0].type_info)[3], 4);
    EXPECT_EQ((*f[0].type_info)[9], 9);
    EXPECT_TRUE(f[1].is_embedded);
    EXPECT_EQ((*f[1].type_info)[0], 0);
    EXPECT_EQ((*f[1].type_info)[1], 11);
    EXPECT_EQ((*f[2].type_info)[1], 0);
    EXPECT_EQ((*f[3].type_info)[1], 0);
    EXPECT_EQ((*f[4].type_info)[1], 3);
    // No typeInfo element means no value, which differs from an empty one: f[2] has a value with 0
    // in slot 1.
    EXPECT_FALSE(f[5].type_info);
    EXPECT_FALSE(f[5].substitute);
}

// ---- 9.105 character properties ----

TEST(HwpxHeader, CharPrDefaults) {
    auto t = read(head("<hh:charPr id=\"0\" height=\"1000\"></hh:charPr>"));
    ASSERT_EQ(t.doc_info.char_shapes.size(), 1u);
    const auto& c = t.doc_info.char_shapes[0];
    EXPECT_EQ(c.base_size, 1000);
    // The untouched defaults differ by field: ratios stay 0 while relative sizes start at 100. A
    // reader of these shapes must not take a ratio of 0 for a value written in the file.
    for (size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(c.ratios[i], 0);
        EXPECT_EQ(c.rel_sizes[i], 100);
        EXPECT_EQ(c.font_ids[i], 0);
    }
    EXPECT_EQ(c.shade_color, 0u);
    EXPECT_FALSE(c.bold);
    EXPECT_EQ(c.attr, 0u);
}

TEST(HwpxHeader, CharPrChildren) {
    // Covers the attributes and child elements of a character shape, with values that are out of
    // range, misspelt in case or incomplete. The elements with ids 1 to 3 vary symMark and
    // strikeout. The last has a capital C in its name and must not add a shape, so five elements
    // give four shapes.
    auto t = read(head(
        "<hh:charPr id=\"0\" textColor=\"#FF0000\" shadeColor=\"none\" useKerning=\"true\" useFontSpace=\"1\" "
        "symMark=\"SIDE\" borderFillIDRef=\"2\">"
        "<hh:fontRef hangul=\"70000\" latin=\"+3\"/><hh:ratio hanja=\"-5\" latin=\"90\"/>"
        "<hh:spacing hanja=\"-5\"/><hh:relSz user=\"80\"/><hh:offset other=\"-3\"/>"
        "<hh:bold></hh:bold><hh:italic x=\"1\"/><hh:supscript/><hh:emboss/><hh:engrave/>"
        "<hh:underline type=\"BOTTOM\" shape=\"DOUBLE_SLIM\" color=\"#0000FF\"/>"
        "<hh:strikeout shape=\"WAVE\" color=\"#00FF00\"/>"
        "<hh:outline type=\"DASH\"/><hh:shadow type=\"DROP\" offsetX=\"10\" offsetY=\"200\" color=\"#010203\"/>"
        "</hh:charPr>"
        "<charPr id=\"1\" symMark=\"side\"><hh:strikeout shape=\"NONE\"/></charPr>"
        "<hh:charPr id=\"2\"><hh:strikeout shape=\"SOLID\"/></hh:charPr>"
        "<hh:charPr id=\"3\"><hh:strikeout shape=\"wave\"/></hh:charPr>"
        "<hh:CharPr id=\"4\"/>"));
    const auto& cs = t.doc_info.char_shapes;
    ASSERT_EQ(cs.size(), 4u);
    const auto& c = cs[0];
    EXPECT_EQ(c.text_color, 0x000000FFu);
    EXPECT_EQ(c.shade_color, 0xFFFFFFFFu);
    EXPECT_TRUE(c.use_kerning);
    EXPECT_TRUE(c.use_font_space);
    EXPECT_EQ(c.sym_mark, 5);
    EXPECT_EQ(c.border_fill_id, 2);
    // 70000 doesn't fit 16 bits and falls back to 0, while "+3" is a valid number.
    EXPECT_EQ(c.font_ids[0], 0);
    EXPECT_EQ(c.font_ids[1], 3);
    // The ratio is unsigned, so -5 gives 0; the spacing below is signed and keeps -5.
    EXPECT_EQ(c.ratios[2], 0);
    EXPECT_EQ(c.ratios[1], 90);
    EXPECT_EQ(c.spacings[2], -5);
    EXPECT_EQ(c.rel_sizes[6], 80);
    // An attribute that is missing from relSz leaves the default 100 for that language.
    EXPECT_EQ(c.rel_sizes[0], 100);
    EXPECT_EQ(c.offsets[4], -3);
    EXPECT_TRUE(c.bold && c.italic && c.superscript && c.emboss && c.engrave);
    EXPECT_FALSE(c.subscript);
    // Bold, italic and superscript have fields of their own and add nothing to this word, which
    // has just bits 13 and 14 set.
    EXPECT_EQ(c.attr, 0x6000u);
    EXPECT_EQ(c.underline_type, 1);
    // Underline and strikeout share neither their codes nor a type with border lines: DOUBLE_SLIM
    // is 7 here and 8 for a border.
    EXPECT_EQ(c.underline_shape, 7);
    EXPECT_EQ(c.underline_color, 0x00FF0000u);
    EXPECT_TRUE(c.strikeout);
    EXPECT_EQ(c.strikeout_shape, 11);
    EXPECT_EQ(c.outline_type, 4);
    EXPECT_EQ(c.shadow_type, 1);
    EXPECT_EQ(c.shadow_offset_x, 10);
    // 200 is outside a signed byte, whose top is 127, so the offset falls back to 0; 10 fits.
    EXPECT_EQ(c.shadow_offset_y, 0);
    EXPECT_EQ(c.shadow_color, 0x00030201u);
    // The lower-case word isn't recognised and means no mark, where SIDE gave 5.
    EXPECT_EQ(cs[1].sym_mark, 0);
    EXPECT_FALSE(cs[1].strikeout);
    EXPECT_TRUE(cs[2].strikeout);
    // A solid strikeout has shape 0, the same as an unset field, so the strikeout flag has to be
    // tested and not the shape.
    EXPECT_EQ(cs[2].strikeout_shape, 0);
    // An unknown shape word turns the strikeout off instead of drawing a solid line, unlike border
    // types, where unknown words become solid.
    EXPECT_FALSE(cs[3].strikeout);
}

// The input stops inside the charPr. The shape is still added with what was read so far, while a
// wrong end tag at the same depth fails the parse.
TEST(HwpxHeader, CharPrCutByEndOfInput) {
    auto t = read("<hh:head><hh:charPr id=\"0\" height=\"7\"><hh:bold/>");
    ASSERT_EQ(t.doc_info.char_shapes.size(), 1u);
    EXPECT_TRUE(t.doc_info.char_shapes[0].bold);
    EXPECT_TRUE(error_of("<hh:head><hh:charPr><hh:bold></hh:italic></hh:charPr>")
                    .starts_with("XML 파싱 오류: charPr: mismatched end tag"));
}

// ---- 9.106 styles ----

TEST(HwpxHeader, Styles) {
    // Covers an empty style, a full one and two that vary type and langID. CHARACTER and CHAR both
    // give kind 1, and the lower-case word stays at 0.
    auto t = read(head(
        "<hh:style/>"
        "<hh:style id=\"1\" type=\"CHARACTER\" name=\"본문\" engName=\"Body\" paraPrIDRef=\"3\" charPrIDRef=\"4\" "
        "nextStyleIDRef=\"300\" langID=\"-1\"><hh:charPr id=\"0\"/></hh:style>"
        "<hh:style type=\"char\" langID=\"40000\"/><hh:style type=\"CHAR\" langID=\"abc\"/>"));
    const auto& s = t.doc_info.styles;
    ASSERT_EQ(s.size(), 4u);
    EXPECT_EQ(s[0].kind, 0);
    EXPECT_EQ(s[0].lang_id, 1042);
    EXPECT_EQ(s[1].kind, 1);
    EXPECT_EQ(s[1].name, "본문");
    EXPECT_EQ(s[1].english_name, "Body");
    EXPECT_EQ(s[1].para_shape_id, 3);
    EXPECT_EQ(s[1].char_shape_id, 4);
    // 300 doesn't fit a byte, so the next style falls back to 0.
    EXPECT_EQ(s[1].next_style_id, 0);
    EXPECT_EQ(s[1].lang_id, -1);
    EXPECT_EQ(s[2].kind, 0);
    // The language falls back to 1042, not to 0, for missing, unreadable and out-of-range text:
    // 40000 exceeds a signed 16-bit value. A negative number that fits, such as -1 above, is kept.
    EXPECT_EQ(s[2].lang_id, 1042);
    EXPECT_EQ(s[3].kind, 1);
    EXPECT_EQ(s[3].lang_id, 1042);
    // The charPr inside the style is seen by the scan.
    EXPECT_EQ(t.doc_info.char_shapes.size(), 1u);
}

// ---- 9.107 tab properties ----

std::vector<model::TabItem> tabs_of(const std::string& tab_pr) {
    // Expects the text to hold one tabPr and returns its tabs; with none, the failed check is
    // followed by an empty list.
    auto t = read(head(tab_pr));
    EXPECT_EQ(t.doc_info.tab_defs.size(), 1u);
    return t.doc_info.tab_defs.empty() ? std::vector<model::TabItem>{} : t.doc_info.tab_defs[0].tabs;
}

TEST(HwpxHeader, TabProperties) {
    auto selfclosing = read(head("<hh:tabPr autoTabLeft=\"1\" autoTabRight=\"true\"/>"));
    ASSERT_EQ(selfclosing.doc_info.tab_defs.size(), 1u);
    EXPECT_TRUE(selfclosing.doc_info.tab_defs[0].auto_left);
    // "true" does not set this flag, "1" does for the left one.
    EXPECT_FALSE(selfclosing.doc_info.tab_defs[0].auto_right);

    // Opens the case branch that is recognised by this namespace text. Lengths in it are doubled
    // when read, so 4000 there stands for 8000.
    const std::string kCase = "<hp:case hp:required-namespace=\"http://www.hancom.co.kr/hwpml/2016/HwpUnitChar\">";
    // Both branches describe the same tab, so one entry results, not two. The type and leader come
    // from the case branch, since the default has neither, and 4000 doubled agrees with the 8000
    // of the default.
    auto both = tabs_of("<hh:tabPr><hp:switch>" + kCase +
                        "<hh:tabItem pos=\"4000\" type=\"DECIMAL\" leader=\"TRIM\"/></hp:case>"
                        "<hp:default><hh:tabItem pos=\"8000\"/></hp:default></hp:switch></hh:tabPr>");
    ASSERT_EQ(both.size(), 1u);
    EXPECT_EQ(both[0].position, 8000);
    EXPECT_EQ(both[0].tab_type, 3);
    EXPECT_EQ(both[0].leader, 11);

    auto only_default =
        tabs_of("<hh:tabPr><hp:switch><hp:default><hh:tabItem pos=\"8000\"/></hp:default></hp:switch></hh:tabPr>");
    ASSERT_EQ(only_default.size(), 1u);
    // Values of the default branch are taken as written, without doubling.
    EXPECT_EQ(only_default[0].position, 8000);

    auto other_case = tabs_of(
        "<hh:tabPr><hp:switch><hp:case hp:required-namespace=\"urn:other\"><hh:tabItem pos=\"1\"/></hp:case>"
        "<hp:default><hh:tabItem pos=\"8000\"/></hp:default></hp:switch></hh:tabPr>");
    // A case with another namespace is ignored and the default is used in its place.
    ASSERT_EQ(other_case.size(), 1u);
    EXPECT_EQ(other_case[0].position, 8000);

    auto plain = tabs_of(
        "<hh:tabPr><hh:tabItem pos=\"300\" type=\"decimal\" leader=\"DOUBLE_SLIM\"/><hh:tabItem pos=\"100\"/></hh:tabPr>");
    ASSERT_EQ(plain.size(), 2u);
    // Tabs keep the order of the file, so 300 stays ahead of 100 and code that needs them sorted
    // must do that itself.
    EXPECT_EQ(plain[0].position, 300);
    EXPECT_EQ(plain[0].tab_type, 0);
    // DOUBLE_SLIM is no leader word and gives 0, although it names an underline shape.
    EXPECT_EQ(plain[0].leader, 0);
    EXPECT_EQ(plain[1].position, 100);

    auto huge = tabs_of("<hh:tabPr><hp:switch>" + kCase + "<hh:tabItem pos=\"3000000000\"/></hp:case></hp:switch></hh:tabPr>");
    ASSERT_EQ(huge.size(), 1u);
    // Doubling 3000000000 would overflow, so the position stops at the 32-bit maximum.
    EXPECT_EQ(huge[0].position, 2147483647);

    auto cut = read("<hh:head><hh:tabPr><hh:tabItem pos=\"5\"/>");
    ASSERT_EQ(cut.doc_info.tab_defs.size(), 1u);
    // The tab read before the input ended is kept.
    EXPECT_EQ(cut.doc_info.tab_defs[0].tabs.size(), 1u);
}

// ---- 9.108 paragraph properties ----

model::ParaShape para_of(const std::string& para_pr) {
    auto t = read(head(para_pr));
    EXPECT_EQ(t.doc_info.para_shapes.size(), 1u);
    return t.doc_info.para_shapes.empty() ? model::ParaShape{} : t.doc_info.para_shapes[0];
}

// Starts a unit case for paragraph lengths, which are doubled on reading in the same way as tab
// positions.
const std::string kUnitCase = "<hp:case hp:required-namespace=\"http://www.hancom.co.kr/hwpml/2016/HwpUnitChar\">";

TEST(HwpxHeader, ParaPrDefaults) {
    auto p = para_of("<hh:paraPr id=\"0\"></hh:paraPr>");
    EXPECT_EQ(p.alignment, model::Alignment::Justify);
    EXPECT_EQ(p.margin_left, 0);
    EXPECT_EQ(p.line_spacing, 0);
    EXPECT_EQ(p.line_spacing_type, model::LineSpacingType::Percent);
    // Two bits are on before anything is read: 0x80, which BREAK_WORD for non-Latin text clears
    // below, and 0x100, the grid bit. Starting from 0 would change paragraphs that leave these
    // settings out.
    EXPECT_EQ(p.attr1, 0x180u);
}

TEST(HwpxHeader, ParaPrAttributesAndChildren) {
    // The value sits in the seven bits from bit 9. 100 ends as 75 and a negative value as 0, so it
    // can't spill into neighbouring bits.
    EXPECT_EQ((para_of("<hh:paraPr condense=\"100\"/>").attr1 >> 9) & 0x7F, 75u);
    EXPECT_EQ((para_of("<hh:paraPr condense=\"-5\"/>").attr1 >> 9) & 0x7F, 0u);
    auto b = para_of(
        "<hh:paraPr><hh:breakSetting breakLatinWord=\"BREAK_WORD\" breakNonLatinWord=\"BREAK_WORD\" "
        "widowOrphan=\"1\" keepWithNext=\"0\"/></hh:paraPr>");
    // Bits 5 and 6 hold the Latin break rule and bit 7 the non-Latin one, so the same word
    // BREAK_WORD sets 2 in the first and clears the second.
    EXPECT_EQ((b.attr1 >> 5) & 3, 2u);
    EXPECT_EQ(b.attr1 & 0x80, 0u);
    EXPECT_NE(b.attr1 & (1u << 16), 0u);
    EXPECT_EQ(b.attr1 & (1u << 17), 0u);
    auto keep = para_of("<hh:paraPr><hh:breakSetting breakNonLatinWord=\"KEEP_WORD\" breakLatinWord=\"ODD\"/></hh:paraPr>");
    EXPECT_NE(keep.attr1 & 0x80, 0u);
    EXPECT_EQ((keep.attr1 >> 5) & 3, 0u);
    // An unknown word leaves the bits at 0, but its text is kept so that it isn't lost.
    EXPECT_EQ(keep.break_latin_word_text, "ODD");
    auto h = para_of("<hh:paraPr><hh:heading type=\"NUMBERING\" idRef=\"2\" level=\"3\"/></hh:paraPr>");
    EXPECT_EQ(h.head_type, model::HeadType::Number);
    EXPECT_EQ(h.num_id, 2);
    EXPECT_EQ(h.level, 3);
    // The word holds the head, level, alignment and line spacing kind as an
    // HWP 5 record does: decoded, it gives the same fields.
    auto word = para_of(
        "<hh:paraPr><hh:align horizontal=\"RIGHT\"/><hh:heading type=\"NUMBER\" idRef=\"2\" level=\"5\"/>"
        "<hh:lineSpacing type=\"FIXED\" value=\"1000\"/></hh:paraPr>");
    // The head kind sits in bits 23 and 24 and the level in the three bits from 25, so level 5
    // adds 5 << 25.
    EXPECT_EQ(word.attr1 & ((3u << 23) | (7u << 25)), (uint32_t(word.head_type) << 23) | (5u << 25));
    model::ParaShape decoded = word;
    model::decode_para_shape_attr1(decoded);
    EXPECT_EQ(decoded.head_type, word.head_type);
    EXPECT_EQ(decoded.level, 5);
    EXPECT_EQ(decoded.alignment, model::Alignment::Right);
    EXPECT_EQ(decoded.line_spacing_type, model::LineSpacingType::Fixed);
    // Composing the word again from the decoded fields must give the same bits; a field that only
    // one of the two functions knows would show up here.
    EXPECT_EQ(model::compose_para_shape_attr1(decoded), word.attr1);
    // This word is not mapped to an alignment and ends at the default, Justify.
    EXPECT_EQ(para_of("<hh:paraPr><hh:align horizontal=\"DISTRIBUTE_SPACE\"/></hh:paraPr>").alignment,
              model::Alignment::Justify);
    // The align element counts without its prefix. The vertical part goes to bits 20 and 21.
    auto a = para_of("<hh:paraPr><align horizontal=\"CENTER\" vertical=\"BOTTOM\"/></hh:paraPr>");
    EXPECT_EQ(a.alignment, model::Alignment::Center);
    EXPECT_EQ((a.attr1 >> 20) & 3, 3u);
    auto m = para_of("<hh:paraPr><hh:margin left=\"100\"/></hh:paraPr>");
    EXPECT_EQ(m.margin_left, 100);
    // Children of a margin outside a switch are read as written (a
    // package without unit switches keeps its indents).
    auto plain = para_of(
        "<hh:paraPr><hh:margin><hc:intent value=\"-2800\" unit=\"HWPUNIT\"/><hc:left value=\"7\"/>"
        "<hc:prev value=\"568\"/></hh:margin><hc:right value=\"9\"/></hh:paraPr>");
    EXPECT_EQ(plain.indent, -2800);
    EXPECT_EQ(plain.margin_left, 7);
    EXPECT_EQ(plain.spacing_before, 568);
    // The right element stands after the end of margin and outside a switch, so its 9 is not read.
    EXPECT_EQ(plain.margin_right, 0);
    // An attribute with a prefix isn't taken for snapToGrid, so the default grid bit stays on.
    auto prefixed = para_of("<hh:paraPr hh:snapToGrid=\"0\"/>");
    EXPECT_NE(prefixed.attr1 & 0x100, 0u);
    auto border = para_of(
        "<hh:paraPr><hh:border borderFillIDRef=\"4\" offsetLeft=\"-2\" offsetBottom=\"9\" connect=\"1\" "
        "ignoreMargin=\"true\"/><hh:autoSpacing eAsianEng=\"1\" eAsianNum=\"0\"/></hh:paraPr>");
    EXPECT_EQ(border.border_fill_id, 4);
    // The four spacings are stored with left at index 0 and bottom at index 3; negative offsets
    // are kept.
    EXPECT_EQ(border.border_spacing[0], -2);
    EXPECT_EQ(border.border_spacing[3], 9);
    EXPECT_NE(border.attr1 & (1u << 28), 0u);
    // ignoreMargin accepts "true", and connect "1", so neither bit depends on one spelling.
    EXPECT_NE(border.attr1 & (1u << 29), 0u);
    EXPECT_EQ(border.attr2, 0x10u);
}

TEST(HwpxHeader, ParaPrSwitch) {
    // When both branches are present the case branch wins: -300 doubled gives -600, not the -900
    // of the default. The line spacing stands in the default branch alone and is not taken over,
    // so it stays 0.
    auto both = para_of("<hh:paraPr><hp:switch>" + kUnitCase +
                        "<hh:margin><hc:left value=\"-300\" unit=\"HWPUNIT\"/></hh:margin></hp:case>"
                        "<hp:default><hh:margin><hc:left value=\"-900\"/></hh:margin>"
                        "<hh:lineSpacing type=\"PERCENT\" value=\"160\"/></hp:default></hp:switch></hh:paraPr>");
    EXPECT_EQ(both.margin_left, -600);
    EXPECT_EQ(both.line_spacing, 0);
    // Odd values: the halved unit branch lost the last bit, the default
    // branch that agrees with it keeps it.
    auto odd = para_of("<hh:paraPr><hp:switch>" + kUnitCase +
                       "<hh:margin><hc:left value=\"3189\" unit=\"HWPUNIT\"/><hc:intent value=\"-2\"/></hh:margin>"
                       "<hh:lineSpacing type=\"FIXED\" value=\"600\"/></hp:case>"
                       "<hp:default><hh:margin><hc:left value=\"6379\"/><hc:intent value=\"-5\"/></hh:margin>"
                       "<hh:lineSpacing type=\"FIXED\" value=\"1201\"/></hp:default></hp:switch></hh:paraPr>");
    EXPECT_EQ(odd.margin_left, 6379);
    EXPECT_EQ(odd.indent, -5);
    EXPECT_EQ(odd.line_spacing, 1201);
    auto fixed = para_of("<hh:paraPr><hp:switch>" + kUnitCase +
                         "<hh:lineSpacing type=\"FIXED\" value=\"600\"/></hp:case></hp:switch></hh:paraPr>");
    // A fixed line spacing is a length and is doubled. The percentage below is not, or 160 would
    // become 320.
    EXPECT_EQ(fixed.line_spacing, 1200);
    EXPECT_EQ(fixed.line_spacing_type, model::LineSpacingType::Fixed);
    auto percent = para_of("<hh:paraPr><hp:switch>" + kUnitCase +
                           "<hh:lineSpacing type=\"PERCENT\" value=\"160\"/></hp:case></hp:switch></hh:paraPr>");
    EXPECT_EQ(percent.line_spacing, 160);
    // Doubling 2000000000 leaves the 32-bit range in both directions, so the values stop at its
    // ends. The elements stand directly in the case, without a margin around them.
    auto sat = para_of("<hh:paraPr><hp:switch>" + kUnitCase +
                       "<hc:left value=\"2000000000\"/><hc:right value=\"-2000000000\"/></hp:case></hp:switch></hh:paraPr>");
    EXPECT_EQ(sat.margin_left, 2147483647);
    // The minimum is written as a subtraction because 2147483648 alone doesn't fit a 32-bit int
    // literal.
    EXPECT_EQ(sat.margin_right, -2147483647 - 1);
    auto only_default = para_of(
        "<hh:paraPr><hp:switch><hp:default><hc:intent value=\"-900\"/><hh:lineSpacing type=\"AT_LEAST\" "
        "value=\"700\"/></hp:default></hp:switch></hh:paraPr>");
    // Without a case branch the default is read as written, here with AT_LEAST as the minimum
    // spacing kind.
    EXPECT_EQ(only_default.indent, -900);
    EXPECT_EQ(only_default.line_spacing, 700);
    EXPECT_EQ(only_default.line_spacing_type, model::LineSpacingType::Minimum);
    auto other = para_of(
        "<hh:paraPr><hp:switch><hp:case hp:required-namespace=\"urn:x\"><hc:left value=\"5\"/></hp:case>"
        "</hp:switch></hh:paraPr>");
    // The namespace isn't recognised and there is no default, so the margin keeps its initial 0.
    EXPECT_EQ(other.margin_left, 0);
    // The input ends three levels deep, and the value read there still reaches the paragraph
    // shape.
    auto unterminated = read("<hh:head><hh:paraPr><hp:switch><hp:default><hc:prev value=\"4\"/>");
    ASSERT_EQ(unterminated.doc_info.para_shapes.size(), 1u);
    EXPECT_EQ(unterminated.doc_info.para_shapes[0].spacing_before, 4);
    // The error names the element being read when the wrong end tag came: the switch here, the
    // paraPr in the next case.
    EXPECT_TRUE(error_of("<hh:head><hh:paraPr><hp:switch></hp:case>").starts_with("XML 파싱 오류: switch: "));
    EXPECT_TRUE(error_of("<hh:head><hh:paraPr></hp:case>").starts_with("XML 파싱 오류: paraPr: "));
}

TEST(HwpxHeader, ParaPrIdsArePositions) {
    // The ids 5 and 2 are ignored and the shapes are stored in file order, so a reference to a
    // paragraph shape is an index into this list.
    auto t = read(head("<hh:paraPr id=\"5\" tabPrIDRef=\"1\"/><hh:paraPr id=\"2\" tabPrIDRef=\"2\"/>"));
    ASSERT_EQ(t.doc_info.para_shapes.size(), 2u);
    EXPECT_EQ(t.doc_info.para_shapes[0].tab_def_id, 1);
    EXPECT_EQ(t.doc_info.para_shapes[1].tab_def_id, 2);
}

// ---- 9.109 border fills ----

model::BorderFill fill_of(const std::string& bf) {
    auto t = read(head(bf));
    EXPECT_EQ(t.doc_info.border_fills.size(), 1u);
    return t.doc_info.border_fills.empty() ? model::BorderFill{} : t.doc_info.border_fills[0];
}

TEST(HwpxHeader, BorderFillDefaultsAndLines) {
    // A side without its line element has no line (it once read as a solid
    // 0.1 mm line, which drew a box around characters and cells whose fill
    // draws none).
    auto d = fill_of("<hh:borderFill id=\"1\"></hh:borderFill>");
    for (const auto& b : d.borders) {
        EXPECT_EQ(b.line_type, 0);
        EXPECT_EQ(b.width, 0);
    }
    EXPECT_EQ(d.diagonal.line_type, 0);
    EXPECT_EQ(d.fill.fill_type, model::FillType::None);
    EXPECT_EQ(d.attr, 0);
    // Gives each side a different defect or form: a good line, an unknown type, no type, and a
    // width that is no number. The diagonal's width has no unit. Both slashes and the centre line
    // feed the attribute word checked last.
    auto lines = fill_of(
        "<hh:borderFill centerLine=\"CROSS\"><hh:leftBorder type=\"DOUBLE_SLIM\" width=\"0.13 mm\" color=\"#FF0000\"/>"
        "<hh:rightBorder type=\"bogus\" width=\"0.14 mm\"/><hh:topBorder width=\"7 mm\"/>"
        "<hh:bottomBorder width=\"thin\"/><hh:diagonal type=\"WAVE\" width=\"0.5\"/>"
        "<hh:slash type=\"CENTER\" Crooked=\"3\" isCounter=\"1\"/><hh:backSlash type=\"ALL\" Crooked=\"true\"/>"
        "</hh:borderFill>");
    EXPECT_EQ(lines.center_line, 3);
    EXPECT_EQ(lines.borders[0].line_type, 8);
    // Widths go to the nearest entry: 0.13 gives 1 and 0.14 gives 2.
    EXPECT_EQ(lines.borders[0].width, 1);
    EXPECT_EQ(lines.borders[0].color, 0xFFu);
    // An unknown type word becomes a solid line, while a missing type, on the top border, means no
    // line.
    EXPECT_EQ(lines.borders[1].line_type, 1);
    EXPECT_EQ(lines.borders[1].width, 2);
    EXPECT_EQ(lines.borders[2].line_type, 0);  // an element without a type is no line
    EXPECT_EQ(lines.borders[2].width, 15);
    EXPECT_EQ(lines.borders[3].width, 0);
    EXPECT_EQ(lines.diagonal.line_type, 12);
    EXPECT_EQ(lines.diagonal.width, 7);
    // The centre line sets bit 13. The slash puts CENTER as 2 at bit 2, its Crooked 3 at bit 8,
    // and isCounter at bit 11. The backslash puts ALL as 7 at bit 5 and its Crooked at bit 10.
    // Together that makes 0x2FE8.
    EXPECT_EQ(lines.attr, (1u << 13) | (2u << 2) | (3u << 8) | (1u << 11) | (7u << 5) | (1u << 10));
    auto none = fill_of("<hh:borderFill centerLine=\"NONE\"><hh:slash Crooked=\"true\"/></hh:borderFill>");
    // NONE leaves bit 13 clear, and a slash without a type adds nothing to the word here, Crooked
    // or not.
    EXPECT_EQ(none.attr, 0);
    // A line element replaces the whole line: a second one without a type
    // leaves no line.
    auto twice = fill_of("<hh:borderFill><hh:leftBorder type=\"SOLID\" color=\"#FF0000\"/><hh:leftBorder/></hh:borderFill>");
    EXPECT_EQ(twice.borders[0].line_type, 0);
    EXPECT_EQ(twice.borders[0].color, 0u);
}

TEST(HwpxHeader, BorderLineTypeWords) {
    struct Case {
        std::string_view text;
        uint8_t code;
    };
    const Case cases[] = {
        {"NONE", 0},          {"SOLID", 1},        {"DOUBLE", 8},     {"DOUBLE_SLIM", 8}, {"DOUBLE_WAVE", 13},
        {"THICK3D", 14},      {"THICKREV3D", 15},  {"3D", 16},        {"REV3D", 17},
        // Other letter case names the same line.
        {"none", 0},          {"None", 0},         {"solid", 1},      {"dash_dot", 4},
        // Anything else stays a solid line.
        {"bogus", 1},         {"", 1},             {"NONE ", 1},
    };
    for (const Case& c : cases) EXPECT_EQ(parse_border_line_type(c.text), c.code) << c.text;
}

TEST(HwpxHeader, BorderFillBrushes) {
    // A brush without a face colour is a solid fill that paints nothing (an
    // HWP 5 solid fill of no colour); it once read as no fill, which lost
    // the fill type on every save of an HWP 5 document as HWPX.
    auto none = fill_of("<hh:borderFill><hh:fillBrush><hh:winBrush faceColor=\"none\" alpha=\"0.5\"/></hh:fillBrush></hh:borderFill>");
    EXPECT_EQ(none.fill.fill_type, model::FillType::Solid);
    ASSERT_TRUE(none.fill.solid);
    EXPECT_EQ(none.fill.solid->background_color, 0xFFFFFFFFu);
    EXPECT_EQ(none.fill.solid->pattern_type, -1);
    // Alpha is a fraction scaled to a byte and cut off: 0.5 times 255 is 127.5, stored as 127.
    EXPECT_EQ(none.fill.alpha, 127);
    auto hatch = fill_of("<hh:borderFill><hh:winBrush faceColor=\"none\" hatchStyle=\"SLASH\" alpha=\"128\"/></hh:borderFill>");
    EXPECT_EQ(hatch.fill.fill_type, model::FillType::Solid);
    // A hatch style sets the pattern, where a brush without one has -1.
    EXPECT_EQ(hatch.fill.solid->pattern_type, 4);
    // 128 is far above the fraction's top of 1, so the result stops at 255 and doesn't wrap.
    EXPECT_EQ(hatch.fill.alpha, 255);
    auto upper = fill_of("<hh:borderFill><hh:winBrush faceColor=\"NONE\"/></hh:borderFill>");
    EXPECT_EQ(upper.fill.fill_type, model::FillType::Solid);
    EXPECT_EQ(upper.fill.solid->background_color, 0xFFFFFFFFu);  // no colour, never black
    // The first color element stands outside a gradation and must not end up in its colours. The
    // solid brush that follows is kept beside the gradient, but the fill type follows the
    // gradation.
    auto grad = fill_of(
        "<hh:borderFill><hh:color value=\"#111111\"/><hh:winBrush faceColor=\"#FFFFFF\"/>"
        "<hh:gradation type=\"RADIAL\" angle=\"90\" centerX=\"10\" step=\"50\" stepCenter=\"3\" alpha=\"-1\">"
        "<hh:color value=\"#FF0000\"/></hh:gradation>"
        "<hh:gradation type=\"LINEAR\"><hh:color value=\"#00FF00\"/><hh:color value=\"#0000FF\"/></hh:gradation>"
        "</hh:borderFill>");
    EXPECT_EQ(grad.fill.fill_type, model::FillType::Gradient);
    ASSERT_TRUE(grad.fill.solid);
    ASSERT_TRUE(grad.fill.gradient);
    EXPECT_EQ(grad.fill.gradient->kind, 1);
    // The second gradation replaces the first as a whole: the angle of 90 is gone, and the colours
    // are just its own two.
    EXPECT_EQ(grad.fill.gradient->angle, 0);
    EXPECT_EQ(grad.fill.gradient->colors, (std::vector<uint32_t>{0x0000FF00u, 0x00FF0000u}));
    EXPECT_EQ(grad.fill.alpha, 0);
    // The first img comes before an imgBrush has started and is ignored, so image9 doesn't become
    // the picture.
    auto img = fill_of(
        "<hh:borderFill><hh:img binaryItemIDRef=\"image9\"/><hh:imgBrush mode=\"TOTAL\" bright=\"5\">"
        "<hh:img binaryItemIDRef=\"image0012\" effect=\"GRAY_SCALE\" contrast=\"-3\"/></hh:imgBrush></hh:borderFill>");
    EXPECT_EQ(img.fill.fill_type, model::FillType::Image);
    ASSERT_TRUE(img.fill.image);
    // The number at the end of the reference is the id: image0012 gives 12, leading zeros
    // included.
    EXPECT_EQ(img.fill.image->bin_id, 12);
    EXPECT_EQ(img.fill.image->mode, model::ImageFillMode::FitToSize);
    EXPECT_EQ(img.fill.image->brightness, 5);
    EXPECT_EQ(img.fill.image->contrast, -3);
    EXPECT_EQ(img.fill.image->effect, 1);
    // A reference without digits gives 0, as does 70000 below, which exceeds 16 bits. In these
    // cases the img or image element follows a closed imgBrush and is still read.
    EXPECT_EQ(fill_of("<hh:borderFill><hh:imgBrush/><hh:img binaryItemIDRef=\"letters\"/></hh:borderFill>").fill.image->bin_id, 0);
    EXPECT_EQ(fill_of("<hh:borderFill><hh:imgBrush/><hh:image binaryItemIDRef=\"x70000\"/></hh:borderFill>").fill.image->bin_id, 0);
    EXPECT_EQ(fill_of("<hh:borderFill><hh:imgBrush/><hh:image binaryItemIDRef=\"ab7\"/></hh:borderFill>").fill.image->bin_id, 7);
}

// ---- 9.110 numbering and bullets ----

TEST(HwpxHeader, NumberingLevels) {
    // Ten levels are written although the seventh is the last one checked in the parsed arrays;
    // the tenth is looked for in the raw XML.
    std::string heads;
    for (int level = 1; level <= 10; ++level)
        heads += "<hh:paraHead level=\"" + std::to_string(level) + "\" numFormat=\"ROMAN_UPPER\">^" +
                 std::to_string(level) + "</hh:paraHead>";
    // The second level 2 head comes after the generated ones and must replace their values. The
    // head without a level carries text that must not show up in the first level.
    auto t = read(head("<hh:numbering start=\"4\"><hh:paraHead text=\"no level\"/>" + heads +
                       "<hh:paraHead level=\"2\" start=\"9\" align=\"RIGHT\" useInstWidth=\"1\" autoIndent=\"true\" "
                       "textOffsetType=\"HWPUNIT\" numFormat=\"+12\" widthAdjust=\"-5\" textOffset=\"50\" "
                       "charPrIDRef=\"x\" text=\"A\">&lt;&#x41;&foo;<![CDATA[<c>]]><hh:x/>z</hh:paraHead>"
                       "<hh:paraHead level=\"3\" numFormat=\"300\"/>"
                       "</hh:numbering>"));
    ASSERT_EQ(t.doc_info.numberings.size(), 1u);
    const auto& n = t.doc_info.numberings[0];
    EXPECT_EQ(n.start_number, 4);
    EXPECT_EQ(n.level_formats[0], "^1");
    EXPECT_EQ(n.heads[0].number_format, 2);
    // No charPrIDRef gives 0xFFFFFFFF, meaning no shape. An unreadable one, on level 2, gives 0
    // instead, which is a valid position.
    EXPECT_EQ(n.heads[0].char_shape_id, 0xFFFFFFFFu);
    EXPECT_EQ(n.level_formats[6], "^7");
    // The text attribute comes first and the body is appended piece by piece: A, then < and A from
    // the references, the unknown &foo; as written, the CDATA <c>, nothing for the empty element,
    // and z.
    EXPECT_EQ(n.level_formats[1], "A<A&foo;<c>z");
    EXPECT_EQ(n.level_start_numbers[1], 9u);
    EXPECT_EQ(n.level_start_numbers[0], 0u);
    // The word combines the alignment in the low bits, a flag each for useInstWidth, autoIndent
    // and the offset type, and the number format 12 from bit 5 on.
    EXPECT_EQ(n.heads[1].attr, 2u | 4u | 8u | 16u | (12u << 5));
    EXPECT_EQ(n.heads[1].number_format, 12);
    EXPECT_EQ(n.heads[1].width_adjust, -5);
    EXPECT_EQ(n.heads[1].text_offset, 50);
    EXPECT_EQ(n.heads[1].char_shape_id, 0u);
    // 300 doesn't fit a byte, so the format falls back to 0.
    EXPECT_EQ(n.heads[2].number_format, 0);
    // The raw text of the heads still holds the levels after the seventh, so they aren't lost.
    EXPECT_NE(n.level_heads_xml->find("level=\"10\""), std::string::npos);
}

TEST(HwpxHeader, NumberFormats) {
    // Words match in exact letter case, and two spellings share code 2. A plain number passes
    // through when it fits a byte, so "+12" is 12, while 300 and -1 give 0.
    const std::pair<const char*, uint8_t> cases[] = {
        {"ROMAN_UPPER", 2}, {"ROMAN_CAPITAL", 2}, {"+12", 12}, {"300", 0}, {"roman_upper", 0},
        {"DECAGON_CIRCLE_HANJA", 16}, {"HANGUL_NUMBER", 12}, {"-1", 0}, {"", 0},
    };
    for (const auto& [text, code] : cases) EXPECT_EQ(parse_number_format(text), code) << text;
}

TEST(HwpxHeader, Bullets) {
    // Three bullets: one with a character reference and no head, a full one, and one without a
    // character.
    auto t = read(head(
        "<hh:bullets><hh:bullet id=\"1\" char=\"&#x2022;\" useImage=\"true\"/>"
        "<hh:bullet char=\"●\" useImage=\"1\"><hh:paraHead level=\"1\" align=\"CENTER\" charPrIDRef=\"7\" "
        "widthAdjust=\"3\" textOffset=\"40\" numFormat=\"DIGIT\">text</hh:paraHead></hh:bullet>"
        "<hh:bullet><hh:img/></hh:bullet></hh:bullets>"));
    const auto& b = t.doc_info.bullets;
    ASSERT_EQ(b.size(), 3u);
    // The attribute isn't unescaped: the first character of its text is stored, which for a
    // reference is the ampersand.
    EXPECT_EQ(b[0].bullet_char, U'&');
    // "true" doesn't count as an image bullet; "1" on the second one does.
    EXPECT_EQ(b[0].image_bullet_id, 0);
    EXPECT_EQ(b[0].char_shape_id, 0xFFFFFFFFu);
    EXPECT_EQ(b[1].bullet_char, U'●');
    EXPECT_EQ(b[1].image_bullet_id, 1);
    EXPECT_EQ(b[1].attr, 1u);
    EXPECT_EQ(b[1].char_shape_id, 7u);
    EXPECT_EQ(b[1].width_adjust, 3);
    EXPECT_EQ(b[1].text_offset, 40);
    // A missing character is stored as 0, so code that draws bullets has to expect that value.
    EXPECT_EQ(b[2].bullet_char, 0u);
}

// ---- 9.111 memo properties ----

TEST(HwpxHeader, MemoProperties) {
    // The first memoPr has no attributes and shows the defaults. The second sets most of them, and
    // the last two vary the line type.
    auto t = read(head(
        "<hh:memoProperties><hh:memoPr/><hh:memoPr id=\"4\" width=\"100\" lineType=\"DOUBLEWAVE\" lineWidth=\"0.12 mm\" "
        "lineColor=\"#FF0000\" fillColor=\"none\" memoType=\"A&amp;B\"/><hh:memoPr lineType=\"DOUBLE_WAVE\"/>"
        "<hh:memoPr lineType=\"NONE\"></hh:memoPr></hh:memoProperties>"));
    const auto& m = t.doc_info.memo_shapes;
    ASSERT_EQ(m.size(), 4u);
    EXPECT_EQ(t.doc_info.memo_shape_count, 4u);
    EXPECT_EQ(m[0].id, 1u);
    EXPECT_EQ(m[0].width, 15591u);
    EXPECT_EQ(m[0].line_type, 1);
    EXPECT_EQ(m[0].line_width, 1);
    EXPECT_EQ(m[0].line_color, 0u);
    EXPECT_EQ(m[0].fill_color, 0x99FFCCu);
    EXPECT_EQ(m[0].active_color, 0x99FFFFu);
    // The default is this exact spelling, so a comparison with it must use the same letters.
    EXPECT_EQ(m[0].memo_type, "NOMAL");
    EXPECT_EQ(m[1].id, 4u);
    // Both spellings, with and without the underscore, give 13.
    EXPECT_EQ(m[1].line_type, 13);
    // The written width 0.12 gives 0, while a missing width gives 1, so the two must not be
    // treated as equal.
    EXPECT_EQ(m[1].line_width, 0);
    EXPECT_EQ(m[1].fill_color, 0xFFFFFFFFu);
    EXPECT_EQ(m[1].memo_type, "A&B");
    EXPECT_EQ(m[2].line_type, 13);
    EXPECT_EQ(m[3].line_type, 0);
}

// The change list and its authors; an author is found by its id, else by
// its 1-based place in the list (the ids of one writer start at 0 while its
// changes count authors from 1).
TEST(HwpxHeader, TrackChangesAndAuthors) {
    auto t = read(head(
        "<hh:trackChanges itemCnt=\"3\"><hh:trackChange type=\"Insert\" date=\"2023-02-07T10:21:00Z\" authorID=\"1\" "
        "hide=\"0\" id=\"1\"/><hh:trackChange type=\"Delete\" date=\"2023-02-08T01:02:03Z\" authorID=\"5\" id=\"2\"/>"
        "<hh:trackChange type=\"CharShape\" id=\"9\" authorID=\"7\"/></hh:trackChanges>"
        "<hh:trackChangeAuthors itemCnt=\"2\"><hh:trackChangeAuthor name=\"fff\" mark=\"1\" id=\"0\"/>"
        "<hh:trackChangeAuthor name=\"A&amp;B\" id=\"5\"/></hh:trackChangeAuthors>"));
    const model::DocInfo& info = t.doc_info;
    // hide has three states: "0" gives false and a missing attribute gives no value, as for the
    // second change. A missing date becomes an empty string.
    EXPECT_EQ(info.track_changes,
              (std::vector<model::TrackChange>{{1, "Insert", "2023-02-07T10:21:00Z", 1, false, std::nullopt},
                                               {2, "Delete", "2023-02-08T01:02:03Z", 5, std::nullopt, std::nullopt},
                                               {9, "CharShape", "", 7, std::nullopt, std::nullopt}}));
    EXPECT_EQ(info.track_change_authors,
              (std::vector<model::TrackChangeAuthor>{{0, "fff", true}, {5, "A&B", std::nullopt}}));
    struct Case {
        uint32_t author_id;
        const char* name;  // null: none
    };
    // An id match comes first: 0 and 5 are found that way. 1 and 2 are no ids, so they count as
    // places and give the first and second author. 3 and 7 match neither an id nor a place.
    for (const Case& c : {Case{0, "fff"}, Case{5, "A&B"}, Case{1, "fff"}, Case{2, "A&B"}, Case{3, nullptr}, Case{7, nullptr}}) {
        const model::TrackChangeAuthor* a = info.track_change_author(c.author_id);
        // A missing author is compared as "(none)", so a null result is not dereferenced and a
        // failure prints readable text.
        EXPECT_EQ(a ? a->name : "(none)", c.name ? c.name : "(none)") << c.author_id;
    }
    ASSERT_TRUE(info.track_change(9));
    EXPECT_EQ(info.track_change(9)->type, "CharShape");
    // Changes are found by id alone: the list has a third entry, but its id is 9, so 3 finds
    // nothing.
    EXPECT_EQ(info.track_change(3), nullptr);
}

}  // namespace
}  // namespace drel::hwpx

/*
 * Builds small DocInfo values by hand, passes them through resolve_styles at a chosen dpi and
 * checks the resolved character, paragraph and border styles by their index. resolve_text_style
 * then takes one character style and one language slot out of the resolved set, and
 * measure_text_width works on its result. The set reflects the DocInfo at the time of the call, so
 * a test that edits the document resolves again before it checks. Document lengths are 1/7200
 * inch: 1000 units at 96 dpi become 1000 * 96 / 7200 = 13.3333 px. Character classification and
 * headline detection need no document and are called directly.
 */
#include "renderer/style_resolver.h"

#include <gtest/gtest.h>

#include "renderer/embedded_font.h"
#include "renderer/layout/text_measurement.h"

namespace drel::text {
namespace {

// The type matters as much as the name: the tests use 1 for a TrueType face and 2 for an HFT face,
// and the same name can resolve differently under each.
model::FontFace face(std::string name, uint8_t type = 1) {
    model::FontFace f;
    f.name = std::move(name);
    f.font_type = type;
    return f;
}

// Tests compare the returned pointer itself, so two embedded faces that share a family name can
// still be told apart.
std::shared_ptr<const EmbeddedFontFace> embedded(uint16_t id, std::vector<std::string> names, bool bold) {
    auto f = std::make_shared<EmbeddedFontFace>();
    f->bin_data_id = id;
    f->family_names = std::move(names);
    f->bold = bold;
    return f;
}

// One list per language slot, matching the seven entries of font_ids. Each list starts with a face
// at id 0, so a zero id resolves in every slot and faces appended by a test start at id 1.
model::DocInfo doc_with_faces() {
    model::DocInfo di;
    di.font_faces.resize(7);
    for (auto& list : di.font_faces) list.push_back(face("함초롬바탕"));
    return di;
}

TEST(StyleResolver, FamiliesPerSlot) {
    model::DocInfo di = doc_with_faces();
    di.font_faces[0].push_back(face("굴림", 2));
    di.font_faces[0].push_back(face("새굴림", 2));
    model::CharShape cs;
    cs.base_size = 1000;
    // Slot 0 picks the first appended face. Slot 1 has a single face, so id 5 is out of range and
    // must give an empty family and no embedded face, not the face at id 0.
    cs.font_ids = {1, 5, 0, 0, 0, 0, 0};  // Latin id beyond its list
    di.char_shapes.push_back(cs);
    // The second shape differs only in slot 0, where id 2 names an HFT face that is replaced by
    // another family. The HFT face at id 1 keeps its own name.
    cs.font_ids[0] = 2;
    di.char_shapes.push_back(cs);

    const ResolvedStyleSet set = resolve_styles(di, 96);
    ASSERT_EQ(set.char_styles.size(), 2u);
    const auto& a = set.char_styles[0];
    EXPECT_EQ(a.font_families[0], "굴림");
    EXPECT_EQ(a.font_family, "굴림");
    EXPECT_EQ(a.font_families[1], "");
    EXPECT_FALSE(a.font_faces[1]);
    EXPECT_EQ(a.font_families[2], "함초롬바탕");
    EXPECT_EQ(set.char_styles[1].font_families[0], "함초롬돋움");
}

TEST(StyleResolver, HftFaceWithWidthsOfItsOwn) {
    // An HFT face whose widths were fitted from the documents set in it is
    // drawn by its substitute family and measured by its own record; the
    // same name as a TrueType face is neither.
    model::DocInfo di = doc_with_faces();
    di.font_faces[1].push_back(face("한양신명조", 2));
    di.font_faces[1].push_back(face("한양신명조", 1));
    di.font_faces[1].push_back(face("#신명조", 2));
    model::CharShape cs;
    cs.base_size = 1400;
    // Each shape selects one of the appended faces in the Latin slot only, so shape i uses id i +
    // 1 and slot 0 stays a control without a metrics family.
    for (uint16_t id : {1, 2, 3}) {
        cs.font_ids = {0, id, 0, 0, 0, 0, 0};
        di.char_shapes.push_back(cs);
    }
    // At 7200 dpi one document unit is one pixel, so a base size of 1400 stays 1400 and measured
    // widths can be compared with plain fractions of it.
    const ResolvedStyleSet set = resolve_styles(di, 7200);
    ASSERT_EQ(set.char_styles.size(), 3u);
    struct Case {
        const char* family;
        const char* metrics;
    };
    // The first and third faces are drawn with the same substitute, but only the first has a
    // metrics record. The family name alone therefore does not tell which widths apply.
    const Case cases[] = {{"HY신명조", "Hanyang Sinmyeongjo"}, {"한양신명조", ""}, {"HY신명조", ""}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(set.char_styles[i].font_families[1], cases[i].family) << i;
        EXPECT_EQ(set.char_styles[i].metrics_families[1], cases[i].metrics) << i;
        EXPECT_EQ(set.char_styles[i].metrics_families[0], "") << i;
    }
    // Measured at 1400 HWPUNIT: the fitted record's hyphen and space, where
    // the substitute's record or the half-em rule would give other widths.
    const TextStyle own = resolve_text_style(set, 0, 1);
    EXPECT_EQ(own.metrics_family, "Hanyang Sinmyeongjo");
    // Style 2 shares its drawn family with style 0, so a difference in measured width can only
    // come from the metrics family. The fitted hyphen lies between 770 and 910, the substitute's
    // below 630.
    const TextStyle substitute = resolve_text_style(set, 2, 1);
    const double hyphen = measure_text_width("-", own);
    EXPECT_GT(hyphen, 1400 * 0.55);
    EXPECT_LT(hyphen, 1400 * 0.65);
    EXPECT_LT(measure_text_width("-", substitute), 1400 * 0.45);
    EXPECT_GT(measure_text_width(" ", own), 1400 * 0.5);
}

TEST(StyleResolver, EmbeddedFaceChoice) {
    model::DocInfo di = doc_with_faces();
    // The case differs from both embedded spellings, and in the first embedded face the matching
    // name is the second in its list. The match must ignore case and look at every family name.
    di.font_faces[0][0] = face("My Font");
    di.font_faces[0].push_back(face("Times New Roman"));
    di.font_faces[1][0] = face("Times New Roman");
    di.font_faces[1][0].embedded_bin_id = 99;  // no embedded face has it
    // The first two faces match the same name and differ in weight, so the bold flag of the
    // character shape decides. The third carries the name used in slot 1, which would be found if
    // a failed id fell back to a name search.
    di.embedded_fonts = {embedded(1, {"Other", "my font"}, false), embedded(2, {"MY FONT"}, true),
                         embedded(3, {"Times New Roman"}, false)};
    model::CharShape regular;
    model::CharShape bold;
    bold.bold = true;
    di.char_shapes = {regular, bold};

    ResolvedStyleSet set = resolve_styles(di, 96);
    EXPECT_EQ(set.char_styles[0].font_faces[0], di.embedded_fonts[0]);
    EXPECT_EQ(set.char_styles[0].font_families[0], "My Font");
    EXPECT_EQ(set.char_styles[1].font_faces[0], di.embedded_fonts[1]);
    // An embedded id that matches nothing goes to the name substitution, not the name search.
    EXPECT_FALSE(set.char_styles[0].font_faces[1]);
    EXPECT_EQ(set.char_styles[0].font_families[1], "함초롬바탕");

    // Both bold: the first match stays.
    di.embedded_fonts[0] = embedded(1, {"my font"}, true);
    set = resolve_styles(di, 96);
    EXPECT_EQ(set.char_styles[1].font_faces[0], di.embedded_fonts[0]);

    // By embedded id.
    di.font_faces[0][0].embedded_bin_id = 3;
    set = resolve_styles(di, 96);
    EXPECT_EQ(set.char_styles[0].font_faces[0], di.embedded_fonts[2]);
    EXPECT_EQ(set.char_styles[0].font_families[0], "My Font");
}

TEST(StyleResolver, SizesAndSpacings) {
    model::DocInfo di = doc_with_faces();
    model::CharShape cs;
    cs.base_size = 1000;
    // Spacings are percentages of the font size: -5 % of 13.3333 px is -0.6667 and 10 % is 1.3333.
    // The shadow offset of 10 scales the same way.
    cs.spacings = {-5, 10, 0, 0, 0, 0, 0};
    cs.ratios = {90, 100, 100, 100, 100, 100, 100};
    cs.shadow_offset_x = 10;
    di.char_shapes.push_back(cs);
    const ResolvedStyleSet set = resolve_styles(di, 96);
    const auto& r = set.char_styles[0];
    EXPECT_NEAR(r.font_size, 13.3333, 1e-4);
    EXPECT_NEAR(r.letter_spacing, -0.6667, 1e-4);
    EXPECT_NEAR(r.letter_spacings[1], 1.3333, 1e-4);
    // The fields without a slot index mirror slot 0, hence 90 / 100 here, while the Latin style
    // below reads its own ratio of 1.0.
    EXPECT_DOUBLE_EQ(r.ratio, 0.9);

    const TextStyle latin = resolve_text_style(set, 0, 1);
    EXPECT_EQ(latin.font_family, "함초롬바탕");
    EXPECT_NEAR(latin.letter_spacing, 1.3333, 1e-4);
    EXPECT_TRUE(latin.space_letter_spacing);
    EXPECT_NEAR(*latin.space_letter_spacing, 1.3333, 1e-4);
    EXPECT_DOUBLE_EQ(latin.ratio, 1.0);
    EXPECT_TRUE(latin.spacing_is_relative);
    EXPECT_NEAR(latin.shadow_offset_x, 1.3333, 1e-4);
    // Only style 0 exists, so index 1 yields a default style instead of failing. Its size of 0 and
    // spacing_is_relative of false set it apart from a resolved one.
    const TextStyle missing = resolve_text_style(set, 1, 0);
    EXPECT_EQ(missing.font_size, 0);
    EXPECT_FALSE(missing.spacing_is_relative);
    EXPECT_EQ(missing.shadow_color, 0xB2B2B2u);
}

TEST(StyleResolver, RelativeSizesAndOffsetsPerSlot) {
    model::DocInfo di = doc_with_faces();
    model::CharShape cs;
    cs.base_size = 5300;
    cs.rel_sizes = {65, 100, 0, 250, 100, 100, 100};
    // Offsets are percentages of the base size, not of the slot's reduced size. The base is 5300 *
    // 96 / 7200 = 70.6667 px, so slot 0 moves by -8.48 px even though its glyphs are drawn at 65
    // %.
    cs.offsets = {-12, 0, 0, 0, 100, -100, 0};
    di.char_shapes.push_back(cs);
    const ResolvedStyleSet set = resolve_styles(di, 96);
    const auto& r = set.char_styles[0];
    const double px = 5300 * 96.0 / 7200;
    EXPECT_DOUBLE_EQ(r.relative_sizes[0], 0.65);
    EXPECT_DOUBLE_EQ(r.relative_sizes[1], 1.0);
    EXPECT_DOUBLE_EQ(r.relative_sizes[2], 1.0);  // a stored 0 draws at the character size
    EXPECT_DOUBLE_EQ(r.relative_sizes[3], 2.5);
    EXPECT_NEAR(r.baseline_offsets[0], -0.12 * px, 1e-9);
    EXPECT_NEAR(r.baseline_offsets[4], px, 1e-9);
    EXPECT_NEAR(r.baseline_offsets[5], -px, 1e-9);
    EXPECT_EQ(r.font_size, px);  // the line's size is the base size

    struct Case {
        size_t slot;
        double relative, offset;
    };
    // Slot 9 lies past the seven slots and must give the values of slot 0.
    const Case cases[] = {{0, 0.65, -0.12 * px}, {1, 1.0, 0.0}, {5, 1.0, -px}, {9, 0.65, -0.12 * px}};
    for (const Case& c : cases) {
        const TextStyle t = resolve_text_style(set, 0, c.slot);
        EXPECT_DOUBLE_EQ(t.relative_size, c.relative) << c.slot;
        EXPECT_NEAR(t.baseline_offset, c.offset, 1e-9) << c.slot;
        EXPECT_EQ(t.font_size, px) << c.slot;
    }
    const TextStyle missing = resolve_text_style(set, 1, 0);
    EXPECT_EQ(missing.relative_size, 1.0);
    EXPECT_EQ(missing.baseline_offset, 0.0);
}

TEST(StyleResolver, CondenseComesFromBitsNineToFifteenAndStopsAtThreeQuarters) {
    struct Case {
        uint32_t attr1;
        uint8_t want;
    };
    // The field is seven bits wide and can hold up to 127, so 100 and 127 are both cut to 75. The
    // third case sets flags on either side of the field and the last sets every bit except the
    // field, so a wrong shift or mask changes the result.
    for (const Case& c : {Case{0, 0}, Case{30u << 9, 30}, Case{(75u << 9) | (1u << 7) | (1u << 16), 75},
                          Case{100u << 9, 75}, Case{0x7Fu << 9, 75}, Case{~(0x7Fu << 9), 0}}) {
        model::DocInfo di;
        model::ParaShape ps;
        ps.attr1 = c.attr1;
        di.para_shapes.push_back(ps);
        EXPECT_EQ(resolve_styles(di, 96).para_styles[0].condense, c.want) << std::hex << c.attr1;
    }
}

TEST(StyleResolver, ParagraphStyles) {
    model::DocInfo di;
    model::TabDef td;
    td.auto_right = true;
    // The three values are position, type and leader. Tab positions are halved on conversion: 8000
    // units are 106.6667 px and resolve to 53.3333.
    td.tabs = {{8000, 1, 3}};
    di.tab_defs.push_back(td);
    model::ParaShape ps;
    ps.line_spacing = 160;
    // Margin and indent are halved like the tab positions, so 2000 gives 13.3333 px and -4000
    // gives -26.6667. The border spacing of 2000 is not halved and gives 26.6667.
    ps.margin_left = 2000;
    ps.indent = -4000;
    ps.border_spacing = {2000, 0, 0, 0};
    // The value 2 starting at bit 5 is the Latin break mode and bit 7 the separate non-Latin flag;
    // reading bit 7 into the Latin field would give 6 instead of 2. Bit 22 is the font line height
    // flag, cleared again for the second shape.
    ps.attr1 = (1u << 16) | (1u << 19) | (2u << 5) | (1u << 7) | (1u << 22);
    di.para_shapes.push_back(ps);
    ps.attr1 &= ~(1u << 22);
    ps.line_spacing_type = model::LineSpacingType::Fixed;
    // With fixed spacing the number is a length and is converted and halved, 2000 units to 13.3333
    // px. The first shape's 160 is a percentage and passes through unchanged.
    ps.line_spacing = 2000;
    // Only tab definition 0 exists. An id past the list leaves the paragraph without tab stops and
    // without the automatic right tab.
    ps.tab_def_id = 5;
    di.para_shapes.push_back(ps);

    const ResolvedStyleSet set = resolve_styles(di, 96);
    const auto& a = set.para_styles[0];
    EXPECT_DOUBLE_EQ(a.line_spacing, 160.0);
    EXPECT_NEAR(a.margin_left, 13.3333, 1e-4);
    EXPECT_NEAR(a.indent, -26.6667, 1e-4);
    EXPECT_NEAR(a.border_offset_left, 26.6667, 1e-4);
    EXPECT_NEAR(a.default_tab_width, 53.3333, 1e-4);
    ASSERT_EQ(a.tab_stops.size(), 1u);
    EXPECT_NEAR(a.tab_stops[0].position, 53.3333, 1e-4);
    EXPECT_EQ(a.tab_stops[0].tab_type, 1);
    EXPECT_EQ(a.tab_stops[0].leader, 3);
    EXPECT_EQ(a.auto_tab_right, 1);
    EXPECT_EQ(a.widow_orphan, 1);
    EXPECT_EQ(a.keep_with_next, 0);
    EXPECT_EQ(a.page_break_before, 1);
    EXPECT_EQ(a.break_latin_word, 2);
    EXPECT_EQ(a.break_non_latin_word, 1);
    EXPECT_EQ(a.font_line_height, 1);
    const auto& b = set.para_styles[1];
    EXPECT_EQ(b.font_line_height, 0);
    EXPECT_NEAR(b.line_spacing, 13.3333, 1e-4);
    EXPECT_EQ(b.line_spacing_type, 1);
    EXPECT_TRUE(b.tab_stops.empty());
    EXPECT_EQ(b.auto_tab_right, 0);
}

TEST(StyleResolver, BorderFills) {
    model::DocInfo di;
    model::BorderFill solid;
    solid.fill.fill_type = model::FillType::Solid;
    solid.fill.solid = model::SolidFill{0x00FF00, 0x0000FF, -1};
    model::BorderFill none_colour = solid;
    // All bits set stands for no colour, so the fill resolves to nothing instead of to opaque
    // white.
    none_colour.fill.solid->background_color = 0xFFFFFFFF;
    model::BorderFill pattern = solid;
    // A pattern type of 0 or more replaces the plain fill: the resolved style has a pattern and
    // has_solid is false, so the two are not both drawn.
    pattern.fill.solid->pattern_type = 3;
    model::BorderFill gradient;
    gradient.fill.fill_type = model::FillType::Gradient;
    gradient.fill.gradient = model::GradientFill{};
    // Without positions the stops are spread evenly, so three colours land at 0, 0.5 and 1. The
    // positioned copy below gives percentages, and 30 becomes 0.3.
    gradient.fill.gradient->colors = {1, 2, 3};
    model::BorderFill many = gradient;
    // Too many colours drop the whole gradient instead of shortening the list, and a centre of 201
    // is refused in the same way.
    many.fill.gradient->colors.assign(65, 0);
    model::BorderFill off_centre = gradient;
    off_centre.fill.gradient->center_x = 201;
    model::BorderFill positioned = gradient;
    positioned.fill.gradient->positions = {0, 30, 100};
    di.border_fills = {solid, none_colour, pattern, gradient, many, off_centre, positioned};

    const ResolvedStyleSet set = resolve_styles(di, 96);
    EXPECT_TRUE(set.border_fills[0].has_solid);
    EXPECT_EQ(set.border_fills[0].solid_color, 0x00FF00u);
    EXPECT_FALSE(set.border_fills[0].pattern);
    EXPECT_FALSE(set.border_fills[1].has_solid);
    EXPECT_FALSE(set.border_fills[2].has_solid);
    ASSERT_TRUE(set.border_fills[2].pattern);
    EXPECT_EQ(set.border_fills[2].pattern->kind, 3);
    ASSERT_TRUE(set.border_fills[3].gradient);
    EXPECT_EQ(set.border_fills[3].gradient->stops, (std::vector<double>{0, 0.5, 1}));
    EXPECT_FALSE(set.border_fills[4].gradient);
    EXPECT_FALSE(set.border_fills[5].gradient);
    EXPECT_EQ(set.border_fills[6].gradient->stops, (std::vector<double>{0, 0.3, 1}));
}

TEST(StyleResolver, CharLanguage) {
    // The numbers are the slots used by font_ids: 0 Hangul, 1 Latin, 2 Han, 3 kana, 5 symbols. The
    // ASCII space and exclamation mark go to slot 0 but digits to slot 1, and the ideographic
    // space U+3000 counts as a symbol, unlike the ASCII one. U+20000 checks Han characters outside
    // the basic plane.
    const std::pair<char32_t, uint8_t> cases[] = {
        {U'A', 1}, {U'가', 0}, {U'\u3131', 0}, {U'漢', 2}, {U'あ', 3}, {U'\u2192', 5}, {U' ', 0},
        {U'!', 0}, {U'é', 1},  {U'7', 1},      {U'\U00020000', 2}, {U'\u3000', 5}, {U'\u31F0', 3},
    };
    for (const auto& [c, slot] : cases) EXPECT_EQ(classify_char_language(c), slot) << uint32_t(c);
}

TEST(StyleResolver, HeadlineFamilies) {
    // Only the first family of a CSS list counts, after quotes and surrounding blanks are removed.
    // The comparison is case-sensitive, so the lower-case hy spelling below is not a match.
    EXPECT_TRUE(is_headline_font_family("'HY헤드라인M', serif"));
    EXPECT_TRUE(is_headline_font_family("  \"HYHeadLine Medium\"  "));
    EXPECT_TRUE(is_headline_font_family("HY견고딕"));
    EXPECT_FALSE(is_headline_font_family("serif, 'HY헤드라인M'"));
    EXPECT_FALSE(is_headline_font_family("hy견고딕"));
    EXPECT_FALSE(is_headline_font_family(""));
}

}  // namespace
}  // namespace drel::text

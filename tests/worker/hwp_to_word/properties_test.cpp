// Run, paragraph and border properties, tab stops both ways, lists and
// note settings.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "support/ir_builder.h"

namespace mirn::hwp_to_word {
namespace {

using namespace testing;

TEST(Properties, CharShapes) {
    model::HwpDocument hwp = small_document();
    model::CharShape& cs = hwp.doc_info.char_shapes[0];
    cs.rel_sizes[0] = 100;
    cs.rel_sizes[1] = 90;
    cs.spacings[1] = -10;
    cs.offsets[0] = 20;
    cs.ratios[1] = 95;
    cs.bold = true;
    cs.underline_type = 2;
    cs.text_color = 0x00332211;
    cs.superscript = true;
    cs.use_kerning = true;
    Fixture fx(hwp);
    const doc::CharProps hangul = char_props_from_char_shape(fx.ctx, 0, 0);
    const doc::CharProps latin = char_props_from_char_shape(fx.ctx, 0, 1);
    EXPECT_FLOAT_EQ(*hangul.size, 10.0f);
    EXPECT_FLOAT_EQ(*latin.size, 9.0f);
    EXPECT_FLOAT_EQ(*latin.spacing, -0.855f);  // -10 % of a 9 pt letter at 95 %
    EXPECT_FLOAT_EQ(*hangul.position, -2.0f);  // offset 20 % lowers the text by 2 pt
    EXPECT_FLOAT_EQ(*latin.scale, 95.0f);
    EXPECT_EQ(hangul.font, latin.font);
    EXPECT_EQ(hangul.font, "Latin Face");
    EXPECT_EQ(hangul.font_ea, "Hangul Face");
    EXPECT_EQ(hangul.font_cs, "Other Face");
    EXPECT_EQ(hangul.bold, true);
    EXPECT_EQ(hangul.underline, doc::UnderlineStyle::Single);
    EXPECT_EQ(hangul.color, (doc::Color{doc::Rgb{0x11, 0x22, 0x33}}));
    EXPECT_EQ(hangul.vert_align, doc::RunVertAlign::Superscript);
    EXPECT_FALSE(hangul.shading);
    EXPECT_FLOAT_EQ(*hangul.kern, 1.0f);
    EXPECT_EQ(hangul.lang_ea, "ko-KR");
    EXPECT_TRUE(doc::char_props_is_default(char_props_from_char_shape(fx.ctx, 1, 0)));
}

// HWP spaces letters by a share of each character's width, which its size
// and width ratio make; the word file's one length after every character is
// that share of a full-width letter, so condensed Hangul lines keep their
// length and break where HWP breaks them.
TEST(Properties, LetterSpacingFollowsTheSizeAndRatio) {
    const struct {
        const char* name;
        uint8_t rel_size, ratio;
        int8_t spacing;
        float expected;  // points, for a base size of 10 pt
    } cases[] = {
        {"full size and width", 100, 100, -10, -1.0f},
        {"condensed to 80 %", 100, 80, -10, -0.8f},
        {"widened to 150 %", 100, 150, 10, 1.5f},
        {"at a relative size of 50 %", 50, 100, 20, 1.0f},
        {"no spacing", 100, 80, 0, 0.0f},
        {"at a stored relative size of 0, the full size", 0, 100, -10, -1.0f},
    };
    for (const auto& c : cases) {
        model::HwpDocument hwp = small_document();
        model::CharShape& cs = hwp.doc_info.char_shapes[0];
        cs.rel_sizes.fill(c.rel_size);
        cs.ratios.fill(c.ratio);
        cs.spacings.fill(c.spacing);
        Fixture fx(hwp);
        for (size_t slot : {size_t{0}, size_t{1}}) {
            const doc::CharProps p = char_props_from_char_shape(fx.ctx, 0, slot);
            ASSERT_TRUE(p.spacing) << c.name;
            EXPECT_NEAR(*p.spacing, c.expected, 1e-5) << c.name << " slot " << slot;
        }
    }
}

TEST(Properties, ParaShapes) {
    struct Case {
        model::LineSpacingType type;
        int32_t value;  // the model's value: percent, or 1/200 pt
        doc::LineSpacing expected;
    };
    const Case cases[] = {
        {model::LineSpacingType::Percent, 160, {doc::LineSpacing::Rule::Multiple, 1.6f}},
        {model::LineSpacingType::Fixed, 2000, {doc::LineSpacing::Rule::Exactly, 10.0f}},
        {model::LineSpacingType::Minimum, 2000, {doc::LineSpacing::Rule::AtLeast, 10.0f}},
        {model::LineSpacingType::SpaceOnly, 2000, {doc::LineSpacing::Rule::AtLeast, 10.0f}},
    };
    for (const Case& c : cases) {
        model::HwpDocument hwp = small_document();
        model::ParaShape& ps = hwp.doc_info.para_shapes[0];
        ps.line_spacing_type = c.type;
        ps.line_spacing = c.value;
        ps.margin_left = 2000;
        ps.indent = -1000;
        ps.spacing_before = 400;
        ps.attr1 = (1u << 16) | (1u << 18);
        ps.alignment = model::Alignment::Split;
        ps.break_latin_word_text = "BREAK_WORD";
        Fixture fx(hwp);
        auto p = para_props_from_para_shape(fx.ctx, 0);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->line_spacing, c.expected);
        // A hanging first line stays at the margin: the left indent takes the hang in.
        EXPECT_FLOAT_EQ(*p->indent_left, 15.0f);
        EXPECT_FLOAT_EQ(*p->indent_first, -5.0f);
        EXPECT_FLOAT_EQ(*p->space_before, 2.0f);
        EXPECT_EQ(p->widow_control, true);
        EXPECT_EQ(p->keep_next, false);
        EXPECT_EQ(p->keep_lines, true);
        EXPECT_EQ(p->align, doc::Justification::Distribute);
        EXPECT_EQ(p->word_wrap, false);
    }
    Fixture fx;
    auto none = para_props_from_para_shape(fx.ctx, 7);
    ASSERT_TRUE(none);
    EXPECT_EQ(*none, doc::ParaProps{});
}

// The Latin-word break comes by name from HWPX and as attribute bits 5-6
// from HWP 5; the name wins where both are there.
TEST(Properties, LatinWordBreakFromNameOrAttributeBits) {
    struct Case {
        std::optional<std::string> text;
        uint32_t bits;  // attribute word 1, bits 5-6
        bool word_wrap;
    };
    const Case cases[] = {
        {std::nullopt, 0, true},  {std::nullopt, 1, true},       {std::nullopt, 2, false},
        {"KEEP_WORD", 2, true},   {"BREAK_WORD", 0, false},      {"HYPHENATION", 0, true},
    };
    for (const Case& c : cases) {
        model::HwpDocument hwp = small_document();
        model::ParaShape& ps = hwp.doc_info.para_shapes[0];
        ps.break_latin_word_text = c.text;
        ps.attr1 = c.bits << 5;
        Fixture fx(hwp);
        auto p = para_props_from_para_shape(fx.ctx, 0);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->word_wrap, c.word_wrap) << c.text.value_or("(none)") << " bits " << c.bits;
    }
}

// HWP sets a line at its tallest character's size plus the line spacing;
// the word pitch says that in points, from the stored line segments when
// they agree and hold the text, else from the para shape.
TEST(Properties, LinePitchOfParagraphs) {
    using R = doc::LineSpacing::Rule;
    using T = model::LineSpacingType;
    struct Seg {
        int32_t height, spacing, vpos;
        uint32_t start = 0;  // the line's first character
    };
    struct Case {
        const char* what;
        T type;
        int32_t value;                 // percent, or 1/200 pt
        std::vector<uint32_t> shapes;  // char shapes used: 0 is 10 pt, 1 is 20 pt
        std::vector<Seg> segs;
        int objects;  // 0 none, 1 a picture set in the line (61.34 pt), 2 a table set in the line, 3 a line
                      // set in the line (0 pt), 4 a picture of 57.51 pt with a caption above it (a line of
                      // 1 pt and a gap of 2.83 pt), 5 that picture without its caption
        doc::LineSpacing expected;
        float space_after;
        bool in_cell = false;
    };
    const Case cases[] = {
        {"percent of the size", T::Percent, 160, {0}, {}, 0, {R::Exactly, 16.0f}, 0.0f},
        {"percent below 100", T::Percent, 60, {1}, {}, 0, {R::Exactly, 12.0f}, 0.0f},
        // Characters of two sizes: one exact pitch (once the tallest
        // one's, 32 pt) would set every line at it. A percentage sets each
        // line at its own tallest character's size times it, as a multiple
        // of lines says; for a gap below the line the smallest one's pitch
        // is the least, lines of the taller ones grow.
        {"characters of two sizes", T::Percent, 160, {0, 1}, {}, 0, {R::Multiple, 1.6f}, 0.0f},
        {"characters of two sizes, space only", T::SpaceOnly, 2000, {0, 1}, {}, 0, {R::AtLeast, 20.0f}, 0.0f},
        {"characters of two sizes, a picture in the line", T::Percent, 160, {0, 1}, {}, 1, {R::AtLeast, 16.0f},
         0.0f},
        {"characters of two sizes, fixed", T::Fixed, 2000, {0, 1}, {}, 0, {R::Exactly, 10.0f}, 0.0f},
        {"a picture in the line grows it", T::Percent, 160, {0}, {}, 1, {R::AtLeast, 16.0f}, 0.0f},
        {"fixed", T::Fixed, 2000, {0}, {}, 1, {R::Exactly, 10.0f}, 0.0f},
        {"space only adds to the size", T::SpaceOnly, 2000, {0}, {}, 0, {R::Exactly, 20.0f}, 0.0f},
        {"minimum below the size", T::Minimum, 1000, {0}, {}, 0, {R::Exactly, 10.0f}, 0.0f},
        {"minimum with a picture", T::Minimum, 1000, {0}, {}, 1, {R::AtLeast, 5.0f}, 0.0f},
        {"stored pitch", T::Percent, 100, {0}, {{1729, 0, 0}, {1729, 0, 1729}}, 0, {R::Exactly, 17.29f}, 0.0f},
        // Lines laid out at different pitches: the lowest is the least.
        {"stored pitches that disagree", T::Percent, 160, {0}, {{1000, 600, 0}, {1200, 600, 1600}}, 0,
         {R::AtLeast, 16.0f}, 0.0f},
        {"stored pitches of two sizes", T::Percent, 160, {0, 1}, {{2000, 1200, 0}, {1000, 600, 3200}}, 0,
         {R::Multiple, 1.6f}, 0.0f},
        {"stored pitches of two sizes, space only", T::SpaceOnly, 1200, {0, 1}, {{2000, 600, 0}, {1000, 600, 2600}},
         0, {R::AtLeast, 16.0f}, 0.0f},
        {"segments lower than the text", T::Percent, 160, {1}, {{1000, 600, 0}}, 0, {R::Exactly, 32.0f}, 0.0f},
        // Lines of two sizes at one pitch, each as high as its own
        // characters: the pitch is exact. A line lower than a character it
        // holds was not laid out for it: the least pitch stays.
        {"stored lines of two sizes at one pitch", T::Minimum, 4400, {0, 1}, {{1000, 1200, 0, 0}, {2000, 200, 2200, 1}},
         0, {R::Exactly, 22.0f}, 0.0f},
        {"stored lines of two sizes at one fixed pitch", T::Fixed, 4400, {0, 1},
         {{1000, 1200, 0, 0}, {2000, 200, 2200, 1}}, 0, {R::Exactly, 22.0f}, 0.0f},
        {"a stored line lower than a character it holds", T::Minimum, 4400, {0, 1},
         {{1000, 1200, 0, 0}, {2000, 200, 2200, 2}}, 0, {R::AtLeast, 22.0f}, 0.0f},
        // A negative spacing sets the lines closer than their stored height
        // (the face's line, taller than the characters): the pitch holds
        // the characters and stays; one below their size does not.
        {"lines closer than their height", T::Percent, 75, {0}, {{1496, -374, 0}, {1496, -374, 1122}}, 0,
         {R::Exactly, 11.22f}, 0.0f},
        {"lines closer than their characters", T::Percent, 75, {0}, {{1000, -400, 0}}, 0, {R::Exactly, 7.5f}, 0.0f},
        {"one line holding a picture", T::Percent, 170, {0}, {{6134, 840, 0}}, 1, {R::AtLeast, 61.34f}, 8.4f},
        {"one line holding a lower object", T::Percent, 170, {0}, {{6134, 840, 0}}, 3, {R::Exactly, 61.34f}, 8.4f},
        // A picture with its caption stands in the line as one group.
        {"one line holding a captioned picture", T::Percent, 170, {0}, {{6134, 840, 0}}, 4, {R::AtLeast, 61.34f},
         8.4f},
        {"one line holding a lower picture", T::Percent, 170, {0}, {{6134, 840, 0}}, 5, {R::Exactly, 61.34f}, 8.4f},
        {"lines holding a picture", T::Percent, 160, {0}, {{1000, 600, 0}, {1000, 600, 1600}}, 1,
         {R::AtLeast, 16.0f}, 0.0f},
        {"a table set in the line", T::Percent, 160, {0}, {{6000, 600, 0}}, 2, {R::Exactly, 16.0f}, 0.0f},
        // In a cell the spacing of a paragraph's only line follows the
        // paragraph, where the last one of the cell gives it up.
        {"one line in a cell", T::Percent, 160, {0}, {{1000, 600, 0}}, 0, {R::Exactly, 10.0f}, 6.0f, true},
        {"a picture in a cell", T::Percent, 170, {0}, {{6134, 840, 0}}, 1, {R::AtLeast, 61.34f}, 8.4f, true},
        {"one line of negative spacing in a cell", T::Percent, 160, {0}, {{1000, -1000, 0}}, 0, {R::Exactly, 10.0f},
         0.0f, true},
        {"lines in a cell", T::Percent, 160, {0}, {{1000, 600, 0}, {1000, 600, 1600}}, 0, {R::Exactly, 16.0f},
         0.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        model::HwpDocument hwp = small_document();
        hwp.doc_info.char_shapes.push_back(hwp.doc_info.char_shapes[0]);
        hwp.doc_info.char_shapes[1].base_size = 2000;
        model::ParaShape& ps = hwp.doc_info.para_shapes[0];
        ps.line_spacing_type = c.type;
        ps.line_spacing = c.value;
        ParaBuilder b;
        b.text("ab");
        for (size_t i = 0; i < c.shapes.size(); ++i) b.char_shape(static_cast<uint32_t>(i), c.shapes[i]);
        if (c.objects == 1 || c.objects == 3 || c.objects == 4 || c.objects == 5) {
            model::Picture pic;
            pic.common.treat_as_char = true;
            pic.common.height = c.objects == 1 ? 6134 : c.objects == 3 ? 0 : 5751;
            if (c.objects == 4) {
                model::Caption cap;
                cap.direction = model::CaptionDirection::Top;
                cap.gap = 283;
                cap.paragraphs.push_back(text_paragraph(""));
                cap.paragraphs.back().line_segs = {model::LineSeg{.line_height = 100, .text_height = 100}};
                pic.caption = std::move(cap);
            }
            b.control(make_control<model::ControlKind::Picture>(std::move(pic)));
        } else if (c.objects == 2) {
            model::HwpTable t = grid_table(1, 1);
            t.common.treat_as_char = true;
            b.control(make_control<model::ControlKind::Table>(std::move(t)));
        }
        model::HwpParagraph p = b.build();
        for (const Seg& s : c.segs) {
            model::LineSeg seg;
            seg.line_height = seg.text_height = s.height;
            seg.line_spacing = s.spacing;
            seg.vertical_pos = s.vpos;
            seg.text_start = s.start;
            p.line_segs.push_back(seg);
        }
        Fixture fx(hwp);
        doc::ParaProps props;
        props.space_after = 0.0f;
        apply_paragraph_line_spacing(fx.ctx, p, props, c.in_cell);
        ASSERT_TRUE(props.line_spacing);
        EXPECT_EQ(props.line_spacing->rule, c.expected.rule);
        EXPECT_NEAR(props.line_spacing->value, c.expected.value, 1e-4);
        EXPECT_NEAR(*props.space_after, c.space_after, 1e-4);
    }
    // A para shape outside the list leaves the properties alone.
    Fixture fx;
    model::HwpParagraph p = ParaBuilder().text("a").para_shape(3).build();
    doc::ParaProps props;
    apply_paragraph_line_spacing(fx.ctx, p, props);
    EXPECT_FALSE(props.line_spacing);
}

TEST(Properties, BordersAndShading) {
    model::BorderFill fill;
    fill.borders[0] = {0, 0, 0};
    fill.borders[1] = {2, 16, 0x0000FF};
    fill.borders[2] = {8, 10, 0};
    fill.borders[3] = {3, 3, 0};
    const doc::Borders b = borders_from_border_fill(fill);
    EXPECT_EQ(b.left->style, doc::BorderStyle::None);
    EXPECT_NEAR(b.left->width, 0.2834646f, 1e-6);
    EXPECT_EQ(b.right->style, doc::BorderStyle::Dashed);
    EXPECT_FLOAT_EQ(b.right->width, 0.5f);
    EXPECT_EQ(b.right->color, (doc::Rgb{0xFF, 0, 0}));
    EXPECT_EQ(b.top->style, doc::BorderStyle::Double);
    EXPECT_EQ(b.bottom->style, doc::BorderStyle::Dotted);
    EXPECT_FALSE(b.between);
}

TEST(Properties, TabStops) {
    model::HwpDocument hwp = small_document();
    model::TabDef def;
    // A stop stored at a negative position is left out.
    def.tabs = {{-52058, 0, 0}, {4000, 0, 0}, {6000, 1, 1}, {8000, 2, 2}, {10000, 3, 3}, {12000, 9, 9}};
    hwp.doc_info.tab_defs.push_back(def);
    Fixture fx(hwp);
    auto p = para_props_from_para_shape(fx.ctx, 0);
    ASSERT_TRUE(p && p->tabs);
    const std::vector<doc::TabStop> expected = {{20.0f, doc::TabAlign::Left, doc::TabLeader::None},
                                                {30.0f, doc::TabAlign::Right, doc::TabLeader::Underscore},
                                                {40.0f, doc::TabAlign::Center, doc::TabLeader::Dot},
                                                {50.0f, doc::TabAlign::Decimal, doc::TabLeader::Hyphen},
                                                {60.0f, doc::TabAlign::Left, doc::TabLeader::None}};
    EXPECT_EQ(*p->tabs, expected);

    struct Back {
        doc::TabStop stop;
        const char* error;
        int32_t position;
    };
    const Back backs[] = {
        {{20.0f, doc::TabAlign::Left, doc::TabLeader::Hyphen}, nullptr, 4000},
        {{-1.0f, doc::TabAlign::Left, doc::TabLeader::None}, "INVALID_DIMENSION", 0},
        {{21474802.0f, doc::TabAlign::Left, doc::TabLeader::None}, "INVALID_DIMENSION", 0},
        {{std::numeric_limits<float>::quiet_NaN(), doc::TabAlign::Left, doc::TabLeader::None}, "INVALID_DIMENSION", 0},
        {{21474800.0f, doc::TabAlign::Right, doc::TabLeader::None}, nullptr, 2147483647},
        {{5.0f, doc::TabAlign::Bar, doc::TabLeader::None}, "TAB_ALIGNMENT_MAPPING", 0},
        {{5.0f, doc::TabAlign::Left, doc::TabLeader::MiddleDot}, "TAB_LEADER_MAPPING", 0},
    };
    for (const Back& b : backs) {
        auto r = tab_stops_to_hwp({b.stop});
        if (b.error) {
            ASSERT_FALSE(r);
            EXPECT_EQ(r.error(), b.error);
        } else {
            ASSERT_TRUE(r);
            ASSERT_EQ(r->size(), 1u);
            EXPECT_EQ((*r)[0].position, b.position);
        }
    }
    auto clear = tab_stops_to_hwp({{5.0f, doc::TabAlign::Clear, doc::TabLeader::MiddleDot}});
    ASSERT_TRUE(clear);
    EXPECT_TRUE(clear->empty());
    auto hyphen = tab_stops_to_hwp({{1.0f, doc::TabAlign::Center, doc::TabLeader::Hyphen}});
    EXPECT_EQ((*hyphen)[0].leader, 3);  // the dash leader
    EXPECT_EQ((*hyphen)[0].tab_type, 2);
}

// ---- Lists ------------------------------------------------------------------

model::HwpDocument list_document() {
    model::HwpDocument hwp = small_document();
    model::Numbering n;
    for (size_t i = 0; i < 7; ++i) {
        n.level_formats[i] = "^" + std::to_string(i + 1) + ".";
        n.heads[i].char_shape_id = 0;
        n.heads[i].text_offset = 50;
        n.heads[i].attr = 0x8;  // hanging
    }
    n.level_formats[1] = "(^2^1)";
    n.heads[0].number_format = 8;
    hwp.doc_info.numberings.push_back(n);
    model::Bullet b;
    b.bullet_char = U'\U0001F600';
    hwp.doc_info.bullets.push_back(b);
    model::ParaShape number;
    number.head_type = model::HeadType::Number;
    number.num_id = 1;
    model::ParaShape outline = number;
    outline.head_type = model::HeadType::Outline;
    outline.level = 9;
    model::ParaShape bullet = number;
    bullet.head_type = model::HeadType::Bullet;
    hwp.doc_info.para_shapes = {number, outline, bullet};
    return hwp;
}

TEST(Lists, SharedDefinitionsAndIndents) {
    Fixture fx(list_document());
    auto number = para_props_from_para_shape(fx.ctx, 0);
    auto outline = para_props_from_para_shape(fx.ctx, 1);
    auto bullet = para_props_from_para_shape(fx.ctx, 2);
    ASSERT_TRUE(number && outline && bullet);
    // Number and outline heads of one numbering share a list; a bullet of the same id is another.
    EXPECT_EQ(number->numbering, (doc::NumRef{1, 0}));
    EXPECT_EQ(outline->numbering, (doc::NumRef{1, 6}));
    EXPECT_EQ(bullet->numbering, (doc::NumRef{2, 0}));
    EXPECT_EQ(fx.ctx.document.numbering.nums.size(), 2u);
    EXPECT_EQ(outline->outline_level, 6);

    // Text offset 50 %, width adjustment 0, hanging, 10 pt number: a 15 pt hanging indent.
    EXPECT_FLOAT_EQ(*number->indent_left, 15.0f);
    EXPECT_FLOAT_EQ(*number->indent_first, -15.0f);
    ASSERT_TRUE(number->tabs);
    EXPECT_EQ(*number->tabs, (std::vector<doc::TabStop>{{15.0f, doc::TabAlign::Left, doc::TabLeader::None}}));

    const auto& abs = fx.ctx.document.numbering.abstract_nums;
    ASSERT_EQ(abs.size(), 2u);
    EXPECT_EQ(abs[0].levels[0].text, "%1.");
    EXPECT_EQ(abs[0].levels[1].text, "(%2%1)");
    EXPECT_EQ(abs[0].levels[0].fmt, doc::NumFmt::Ganada);
    EXPECT_EQ(abs[1].levels[3].text, "\xF0\x9F\x98\x80");
    EXPECT_EQ(abs[1].levels[3].fmt, doc::NumFmt::Bullet);
}

// A head whose box takes its text's width is followed by the gap alone:
// the level's suffix is a space, the paragraph gets no tab stop for it (a
// tab would go on to the paragraph's next stop, such as the far one of a
// table of contents), and a hanging head hangs by its first item's text and
// the gap; boxes of the font size keep the tab.
TEST(Lists, HeadsAsWideAsTheirText) {
    struct Case {
        uint32_t attr;
        doc::ListSuffix suffix;
        bool tab;
        bool hangs;
    };
    const Case cases[] = {
        {0x8, doc::ListSuffix::Tab, true, true},
        {0xC, doc::ListSuffix::Space, false, true},
        {0x4, doc::ListSuffix::Space, false, false},
    };
    for (const Case& c : cases) {
        model::HwpDocument hwp = list_document();
        for (auto& head : hwp.doc_info.numberings[0].heads) head.attr = c.attr;
        hwp.doc_info.numberings[0].heads[0].number_format = 0;
        hwp.doc_info.numberings[0].level_formats[0] = "^1.";
        hwp.doc_info.font_faces[1][0].name = "함초롬바탕";  // measured by its own metrics
        Fixture fx(hwp);
        auto number = para_props_from_para_shape(fx.ctx, 0);
        ASSERT_TRUE(number) << c.attr;
        EXPECT_EQ(fx.ctx.document.numbering.abstract_nums.at(0).levels[0].suffix, c.suffix) << c.attr;
        EXPECT_EQ(number->tabs.has_value() && !number->tabs->empty(), c.tab) << c.attr;
        const float hang = number->indent_left.value_or(0.0f);
        if (!c.hangs) {
            EXPECT_FLOAT_EQ(hang, 0.0f) << c.attr;
        } else if (c.tab) {
            EXPECT_FLOAT_EQ(hang, 15.0f) << c.attr;
        } else {
            // "1." in the font and 5 pt: less than the 15 pt of a box of the font size.
            EXPECT_GT(hang, 5.0f) << c.attr;
            EXPECT_LT(hang, 15.0f) << c.attr;
        }
        EXPECT_FLOAT_EQ(number->indent_first.value_or(0.0f), -hang) << c.attr;
    }
}

// A head naming no char shape of its own is drawn in the text's (the
// paragraph's at its last character, a style's own): its indents and tab stop
// are measured in that one; with none given the indents stay as they are.
TEST(Lists, HeadWithoutACharShapeIsMeasuredInTheTexts) {
    model::HwpDocument hwp = list_document();
    for (auto& head : hwp.doc_info.numberings[0].heads) head.char_shape_id = 0xFFFFFFFFu;
    hwp.doc_info.bullets[0].char_shape_id = 0xFFFFFFFFu;
    hwp.doc_info.bullets[0].attr = 0x8;
    hwp.doc_info.bullets[0].text_offset = 50;
    for (const uint16_t para_shape : {uint16_t{0}, uint16_t{2}}) {
        Fixture fx(hwp);
        auto unmeasured = para_props_from_para_shape(fx.ctx, para_shape);
        auto measured = para_props_from_para_shape(fx.ctx, para_shape, 0);
        ASSERT_TRUE(unmeasured && measured) << para_shape;
        EXPECT_FLOAT_EQ(unmeasured->indent_left.value_or(0.0f), 0.0f) << para_shape;
        EXPECT_FALSE(unmeasured->tabs) << para_shape;
        // Text offset 50 %, hanging, in the 10 pt text: a 15 pt hanging indent.
        EXPECT_FLOAT_EQ(measured->indent_left.value_or(0.0f), 15.0f) << para_shape;
        EXPECT_FLOAT_EQ(measured->indent_first.value_or(0.0f), -15.0f) << para_shape;
        ASSERT_TRUE(measured->tabs) << para_shape;
        EXPECT_EQ(*measured->tabs, (std::vector<doc::TabStop>{{15.0f, doc::TabAlign::Left, doc::TabLeader::None}}))
            << para_shape;
    }
}

// An outline paragraph naming no numbering counts in its section's outline
// numbering; without one (or with one the document lacks) it has no number.
TEST(Lists, OutlineWithoutNumberingUsesTheSectionsNumbering) {
    model::HwpDocument hwp = list_document();
    hwp.doc_info.para_shapes[1].num_id = 0;
    hwp.doc_info.para_shapes[1].level = 2;
    for (const uint16_t section_numbering : {uint16_t{0}, uint16_t{1}, uint16_t{5}}) {
        Fixture fx(hwp);
        fx.ctx.outline_numbering_id = section_numbering;
        auto outline = para_props_from_para_shape(fx.ctx, 1);
        ASSERT_TRUE(outline) << section_numbering;
        EXPECT_EQ(outline->outline_level, 2);
        if (section_numbering == 1) {
            EXPECT_EQ(outline->numbering, (doc::NumRef{1, 2}));
            EXPECT_EQ(fx.ctx.document.numbering.abstract_nums.at(0).levels[2].text, "%3.");
        } else {
            EXPECT_FALSE(outline->numbering) << section_numbering;
            EXPECT_TRUE(fx.ctx.document.numbering.abstract_nums.empty());
        }
    }
}

// HWP's symbol-font bullets sit at private-use code points; the level text
// is the character they stand for, other characters stay as they are.
TEST(Lists, SymbolFontBulletsBecomeTheirCharacters) {
    const struct {
        char32_t source;
        const char* level_text;
    } cases[] = {
        {U'\uF06C', "\u25CF"}, {U'\uF0A7', "\u25AA"}, {U'\uF0FC', "\u2714"},
        {U'\u25A0', "\u25A0"}, {U'-', "-"},             {U'\uF021', "\uF021"},
    };
    for (const auto& c : cases) {
        model::HwpDocument hwp = list_document();
        hwp.doc_info.bullets[0].bullet_char = c.source;
        Fixture fx(std::move(hwp));
        ASSERT_TRUE(para_props_from_para_shape(fx.ctx, 2));
        const auto& abs = fx.ctx.document.numbering.abstract_nums;
        ASSERT_EQ(abs.size(), 1u);
        EXPECT_EQ(abs[0].levels[0].text, c.level_text) << std::hex << uint32_t(c.source);
    }
}

TEST(Lists, NumberKinds) {
    struct Case {
        uint8_t kind;
        doc::NumFmt fmt;
    };
    const Case cases[] = {{0, doc::NumFmt::Decimal},           {1, doc::NumFmt::DecimalEnclosedCircle},
                          {2, doc::NumFmt::UpperRoman},        {3, doc::NumFmt::LowerRoman},
                          {4, doc::NumFmt::UpperLetter},       {5, doc::NumFmt::LowerLetter},
                          {6, doc::NumFmt::Decimal},           {8, doc::NumFmt::Ganada},
                          {10, doc::NumFmt::Chosung},          {12, doc::NumFmt::KoreanCounting},
                          {14, doc::NumFmt::IdeographEnclosedCircle}, {16, doc::NumFmt::IdeographTraditional},
                          {0x80, doc::NumFmt::Decimal}};
    for (const Case& c : cases) EXPECT_EQ(list_num_fmt(c.kind), c.fmt) << int(c.kind);
}

TEST(Lists, NoListAndMissingDefinitions) {
    model::HwpDocument hwp = list_document();
    for (auto& f : hwp.doc_info.numberings[0].level_formats) f.clear();
    model::ParaShape missing_number;
    missing_number.head_type = model::HeadType::Number;
    missing_number.num_id = 2;
    model::ParaShape missing_bullet = missing_number;
    missing_bullet.head_type = model::HeadType::Bullet;
    model::ParaShape follows_text;
    follows_text.head_type = model::HeadType::Bullet;
    follows_text.num_id = 1;
    hwp.doc_info.bullets[0].attr = 0x4;
    hwp.doc_info.para_shapes.push_back(missing_number);
    hwp.doc_info.para_shapes.push_back(missing_bullet);
    hwp.doc_info.para_shapes.push_back(follows_text);
    Fixture fx(hwp);
    auto outline = para_props_from_para_shape(fx.ctx, 1);
    ASSERT_TRUE(outline);
    EXPECT_FALSE(outline->numbering);
    EXPECT_FLOAT_EQ(*outline->indent_left, 0.0f);
    EXPECT_EQ(para_props_from_para_shape(fx.ctx, 3).error(), "MISSING_NUMBERING");
    EXPECT_EQ(para_props_from_para_shape(fx.ctx, 4).error(), "MISSING_BULLET");
    auto plain = para_props_from_para_shape(fx.ctx, 5);
    ASSERT_TRUE(plain);
    EXPECT_TRUE(plain->numbering);
    EXPECT_FALSE(plain->tabs);
}

// ---- Note settings ------------------------------------------------------------

TEST(NoteSettings, CodesInCheckOrder) {
    struct Case {
        bool endnote;
        uint16_t start;
        uint8_t placement, numbering, format;
        const char* error;
    };
    const Case cases[] = {
        {false, 32767, 0, 0, 0, nullptr},
        {false, 32768, 0, 0, 0, "UNSUPPORTED_NOTE_START"},
        {true, 40000, 5, 5, 9, "UNSUPPORTED_NOTE_START"},
        {true, 1, 2, 5, 9, "UNSUPPORTED_ENDNOTE_PLACEMENT"},
        {true, 1, 1, 2, 9, "UNSUPPORTED_ENDNOTE_PAGE_RESTART"},
        {true, 1, 1, 1, 9, "UNSUPPORTED_NOTE_NUMBER_FORMAT"},
        {false, 1, 0, 0, 0x81, "UNSUPPORTED_NOTE_NUMBER_FORMAT"},
        {false, 1, 0, 2, 8, nullptr},
    };
    for (const Case& c : cases) {
        model::NoteShape s;
        s.start_number = c.start;
        s.placement = c.placement;
        s.numbering = c.numbering;
        s.number_format = c.format;
        auto r = convert_note_props_to_word(s, c.endnote);
        if (c.error) {
            ASSERT_FALSE(r);
            EXPECT_EQ(r.error(), c.error);
        } else {
            EXPECT_TRUE(r);
        }
    }
}

TEST(NoteSettings, Values) {
    model::NoteShape foot;
    foot.numbering = 2;
    foot.number_format = 8;
    foot.start_number = 0;
    foot.attr = 0x2000;
    auto f = convert_note_props_to_word(foot, false);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->pos, doc::NotePosition::BeneathText);
    EXPECT_EQ(f->num_restart, doc::NoteNumRestart::EachPage);
    EXPECT_EQ(f->num_fmt, doc::NumFmt::Ganada);
    EXPECT_FALSE(f->num_start);
    // Numbering kinds past 2 read as continuous.
    foot.numbering = 3;
    foot.start_number = 1;
    f = convert_note_props_to_word(foot, false);
    EXPECT_EQ(f->num_restart, doc::NoteNumRestart::Continuous);
    EXPECT_EQ(f->num_start, 1u);
    model::NoteShape end;
    end.placement = 1;
    auto e = convert_note_props_to_word(end, true);
    EXPECT_EQ(e->pos, doc::NotePosition::SectEnd);

    // Only used note kinds are checked; columns limit footnote placement.
    model::Section section;
    section.section_def.footnote_shape.number_format = 9;
    section.section_def.footnote_shape.placement = 1;
    doc::SectionProps props = default_section_props();
    EXPECT_TRUE(convert_note_settings_to_word(section, props, false, false));
    EXPECT_TRUE(props.footnote_pr.empty());
    section.section_def.footnote_shape.number_format = 0;
    EXPECT_TRUE(convert_note_settings_to_word(section, props, true, false));
    props.columns.count = 2;
    EXPECT_EQ(convert_note_settings_to_word(section, props, true, false).error(), "UNSUPPORTED_FOOTNOTE_COLUMN_PLACEMENT");
}

}  // namespace
}  // namespace mirn::hwp_to_word

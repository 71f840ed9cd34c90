// Paragraph properties as para shapes, word paragraph styles as HWP
// styles, and list levels as numberings and bullets.

#include <gtest/gtest.h>

#include "support/conversion_fixture.h"
#include "worker/hwp_to_word/context.h"
#include "worker/word_to_hwp/lists.h"
#include "worker/word_to_hwp/para_shapes.h"
#include "worker/word_to_hwp/records.h"

namespace mirn::word_to_hwp {
namespace {

using testing::Conversion;
using testing::gap;
namespace docx = tressel::docx;

// A style sheet whose "Normal" style and defaults set nothing.
void plain_sheet(doc::WordDocument& w) {
    w.styles = docx::WordStyleSheet{};
    docx::WordStyle normal;
    normal.id = "Normal";
    normal.name = "Normal";
    normal.is_default = true;
    w.styles.upsert(std::move(normal));
}

void add_style(doc::WordDocument& w, std::string id, doc::ParaProps para, std::optional<std::string> based_on = {},
               std::optional<std::string> next = {}) {
    docx::WordStyle s;
    s.id = id;
    s.name = id + " name";
    s.para = std::move(para);
    s.based_on = std::move(based_on);
    s.next = std::move(next);
    w.styles.upsert(std::move(s));
}

// One abstract definition (id 1) of nine default levels; num instances 1
// and 2 over it.
void add_numbering(doc::WordDocument& w) {
    doc::AbstractNum a;
    a.id = 1;
    for (int i = 0; i < 9; ++i) a.levels.push_back(doc::default_list_level());
    w.numbering.abstract_nums.push_back(a);
    w.numbering.nums.push_back(doc::NumInstance{1, 1, {}, {}});
    w.numbering.nums.push_back(doc::NumInstance{2, 1, {}, {}});
}
doc::ListLevel& level(doc::WordDocument& w, size_t i) { return w.numbering.abstract_nums[0].levels.at(i); }

struct Shaped {
    std::string failure;
    model::ParaShape shape;
};
Shaped shape_of(Conversion& c, const doc::ParaProps& props, std::string_view id = "s0/b0") {
    const auto got = convert_paragraph_properties_to_hwp(c.ctx(), props, id);
    if (!got) return {got.error(), {}};
    return {"", c.info().para_shapes.at(*got)};
}

uint32_t composed_attr1(uint32_t bits, const model::ParaShape& s) {
    model::ParaShape copy = s;
    copy.attr1 = bits;
    return model::compose_para_shape_attr1(copy);
}

TEST(ParaShapes, EmptyPropertiesOfAPlainSheet) {
    Conversion c;
    plain_sheet(c.word);
    const Shaped got = shape_of(c, {});
    ASSERT_EQ(got.failure, "");
    const model::ParaShape& s = got.shape;
    EXPECT_EQ(s.alignment, model::Alignment::Left);
    EXPECT_EQ(s.margin_left, 0);
    EXPECT_EQ(s.margin_right, 0);
    EXPECT_EQ(s.indent, 0);
    EXPECT_EQ(s.spacing_before, 0);
    EXPECT_EQ(s.spacing_after, 0);
    EXPECT_EQ(s.line_spacing_type, model::LineSpacingType::Percent);
    EXPECT_EQ(s.line_spacing, 100);
    // Bit 7, snap to grid and widow control; the model keeps the alignment
    // and line-spacing kind in the same word.
    EXPECT_EQ(s.attr1, composed_attr1(0x10180, s));
    EXPECT_EQ(s.attr2, 0x30u);
    EXPECT_EQ(s.break_latin_word_text, "KEEP_WORD");
    EXPECT_EQ(s.head_type, model::HeadType::None);
    EXPECT_EQ(s.num_id, 0);
}

TEST(ParaShapes, LineSpacingIndentsAndAlignment) {
    using R = doc::LineSpacing::Rule;
    const struct {
        const char* name;
        doc::ParaProps props;
        model::LineSpacingType type;
        int32_t spacing;
    } spacings[] = {
        {"auto 1.15", {.line_spacing = doc::LineSpacing{R::Multiple, 1.15f}}, model::LineSpacingType::Percent, 115},
        // Fixed and minimum spacings are lengths of the para shape: 200 per point.
        {"exact 12", {.line_spacing = doc::LineSpacing{R::Exactly, 12.0f}}, model::LineSpacingType::Fixed, 2400},
        {"at least 0", {.line_spacing = doc::LineSpacing{R::AtLeast, 0.0f}}, model::LineSpacingType::Minimum, 0},
    };
    for (const auto& k : spacings) {
        Conversion c;
        plain_sheet(c.word);
        const Shaped got = shape_of(c, k.props);
        ASSERT_EQ(got.failure, "") << k.name;
        EXPECT_EQ(got.shape.line_spacing_type, k.type) << k.name;
        EXPECT_EQ(got.shape.line_spacing, k.spacing) << k.name;
        EXPECT_EQ(got.shape.line_spacing2, static_cast<uint32_t>(k.spacing)) << k.name;
    }

    Conversion c;
    plain_sheet(c.word);
    const Shaped indented = shape_of(c, {.align = doc::Justification::Center, .indent_left = 36.0f,
                                         .indent_first = -18.0f, .space_after = 6.0f});
    // The first line hangs 18 pt left of the 36 pt indent: HWP keeps the
    // first line at its left margin (18 pt) and sets the others 18 pt in.
    // (The margin was once the 36 pt left indent, which set every line of a
    // hanging paragraph 18 pt right of where word sets it.)
    EXPECT_EQ(indented.shape.margin_left, 3600);
    EXPECT_EQ(indented.shape.indent, -3600);
    EXPECT_EQ(indented.shape.spacing_after, 1200);
    EXPECT_EQ(indented.shape.alignment, model::Alignment::Center);
    EXPECT_EQ(shape_of(c, {.indent_left = std::nanf("")}).failure, "INVALID_PARAGRAPH_METRIC");
}

TEST(ParaShapes, FlagsAndVerticalAlignment) {
    Conversion c;
    plain_sheet(c.word);
    const Shaped kept = shape_of(c, {.keep_next = true, .keep_lines = true, .page_break_before = true});
    EXPECT_EQ(kept.shape.attr1 & 0xF0000u, 0xF0000u);
    const Shaped spaced = shape_of(c, {.auto_space_de = false});  // carried as autoSpaceDE
    ASSERT_EQ(spaced.failure, "");
    EXPECT_EQ(spaced.shape.attr2, 0x20u);
    EXPECT_EQ(shape_of(c, {.word_wrap = false}).shape.break_latin_word_text, "BREAK_WORD");
    const struct {
        const char* text;
        uint32_t bits;
    } aligns[] = {{"top", 1}, {"center", 2}, {"bottom", 3}, {"baseline", 0}, {"auto", 0}};
    for (const auto& a : aligns)
        EXPECT_EQ((shape_of(c, {.text_alignment = a.text}).shape.attr1 >> 20) & 3u, a.bits) << a.text;
    EXPECT_EQ(shape_of(c, {.text_alignment = "middle"}).failure, gap("TEXT_ALIGNMENT_MAPPING"));
}

TEST(ParaShapes, RefusedProperties) {
    const struct {
        const char* name;
        doc::ParaProps style_props;  // of the paragraph's style "Inherits"
        doc::ParaProps direct;
        std::string failure;
    } cases[] = {
        {"inherited contextual spacing", {.contextual_spacing = true}, {.style = "Inherits"},
         gap("PARAGRAPH_PROPERTY_MAPPING")},
        {"inherited frame", {.frame = doc::TextFrame{.w = 100.0f}}, {.style = "Inherits"},
         gap("PARAGRAPH_PROPERTY_MAPPING")},
        {"direct contextual spacing", {}, {.contextual_spacing = true}, gap("UNMAPPED_PROPERTY_contextualSpacing")},
        {"direct frame", {}, {.frame = doc::TextFrame{.w = 100.0f}}, gap("UNMAPPED_PROPERTY_frame")},
        {"inherited spacing in lines", {.space_before_lines = 100}, {.style = "Inherits"},
         gap("PARAGRAPH_PROPERTY_MAPPING")},
        {"outline level 7", {}, {.outline_level = 7}, gap("OUTLINE_LEVEL_RANGE")},
    };
    for (const auto& k : cases) {
        Conversion c;
        plain_sheet(c.word);
        add_style(c.word, "Inherits", k.style_props);
        EXPECT_EQ(shape_of(c, k.direct).failure, k.failure) << k.name;
        EXPECT_EQ(c.blocked_count(), 1u) << k.name;
    }
}

TEST(ParaShapes, OutlineLevelsShareOneNumbering) {
    Conversion c;
    plain_sheet(c.word);
    const Shaped six = shape_of(c, {.outline_level = 6}, "s0/b0");
    const Shaped again = shape_of(c, {.outline_level = 2}, "s0/b1");
    ASSERT_EQ(six.failure, "");
    EXPECT_EQ(six.shape.head_type, model::HeadType::Outline);
    EXPECT_EQ(six.shape.level, 6);
    EXPECT_EQ(six.shape.num_id, 1);
    EXPECT_EQ(again.shape.num_id, 1);
    EXPECT_EQ(c.info().numberings.size(), 1u);
    ASSERT_EQ(c.report.items.size(), 2u);
    EXPECT_EQ(c.report.items[0], (worker::ReportItem{"s0/b0", "heading", "native", "NATIVE_UNNUMBERED_OUTLINE"}));
    EXPECT_EQ(c.report.items[1].sourceId, "s0/b1");
    EXPECT_EQ(shape_of(c, {.outline_level = 9}).shape.head_type, model::HeadType::None);

    // A numbered heading takes its head from the list.
    add_numbering(c.word);
    const Shaped numbered = shape_of(c, {.outline_level = 1, .numbering = doc::NumRef{1, 0}}, "s0/b3");
    EXPECT_EQ(numbered.shape.head_type, model::HeadType::Number);
    EXPECT_EQ(c.report.items.size(), 2u);
}

TEST(ParaShapes, ListIndentsFromTheLevelUnlessTheStyleSetsThem) {
    Conversion c;
    plain_sheet(c.word);
    add_numbering(c.word);  // level 0: left 36, hanging 18
    add_style(c.word, "ListStyle", {.indent_left = 50.0f, .numbering = doc::NumRef{1, 0}});
    const Shaped through_style = shape_of(c, {.style = "ListStyle"});
    ASSERT_EQ(through_style.failure, "");
    // The style's 50 pt less the level's hanging 18 pt, where the first line
    // (with the number) starts.
    EXPECT_EQ(through_style.shape.margin_left, 6400);
    EXPECT_EQ(through_style.shape.indent, -3600);  // minus the level's hanging indent
    EXPECT_EQ(through_style.shape.head_type, model::HeadType::Number);
    const Shaped direct = shape_of(c, {.style = "ListStyle", .numbering = doc::NumRef{1, 0}});
    EXPECT_EQ(direct.shape.margin_left, 3600);  // the level's 36 pt less its hanging 18 pt
    EXPECT_EQ(shape_of(c, {.numbering = doc::NumRef{9, 0}}).failure, "MISSING_LIST_LEVEL");
}

TEST(ParaShapes, EqualFormattingGetsItsOwnBorderFillAndSoItsOwnParaShape) {
    Conversion c;
    plain_sheet(c.word);
    const auto a = convert_paragraph_properties_to_hwp(c.ctx(), {.indent_left = 10.0f}, "s0/b0");
    const auto b = convert_paragraph_properties_to_hwp(c.ctx(), {.indent_left = 10.0f}, "s0/b1");
    ASSERT_TRUE(a && b);
    EXPECT_NE(*a, *b);
    ASSERT_EQ(c.info().para_shapes.size(), 2u);
    EXPECT_EQ(c.info().border_fills.size(), 2u);
    EXPECT_EQ(c.info().para_shapes[*a].border_fill_id, 1);
    EXPECT_EQ(c.info().para_shapes[*b].border_fill_id, 2);
    model::ParaShape same_fill = c.info().para_shapes[*b];  // alike but for the border fill
    same_fill.border_fill_id = 1;
    EXPECT_TRUE(same_para_shape(c.info().para_shapes[*a], same_fill));
    EXPECT_EQ(c.info().tab_defs.size(), 1u);  // the document's own tab definition without stops
    const auto tabbed = convert_paragraph_properties_to_hwp(
        c.ctx(), {.tabs = std::vector<doc::TabStop>{{72.0f, doc::TabAlign::Left, doc::TabLeader::None}}}, "s0/b2");
    ASSERT_TRUE(tabbed);
    EXPECT_EQ(c.info().para_shapes.at(*tabbed).tab_def_id, 1);
    EXPECT_EQ(c.info().tab_defs.at(1).tabs.at(0).position, 14400);  // tab positions count 200 per point
}

// Word draws neighbours bordered alike as one box; HWP joins paragraphs
// that connect their borders and share a border fill.
TEST(ParaShapes, NeighboursBorderedAlikeShareTheirFillAndConnect) {
    Conversion c;
    plain_sheet(c.word);
    doc::Borders box;
    for (auto* side : {&box.left, &box.right, &box.top, &box.bottom})
        *side = doc::Border{.style = doc::BorderStyle::Single, .width = 0.5f};
    doc::Borders other = box;
    other.bottom->width = 1.5f;
    const doc::Rgb yellow{0xFF, 0xF2, 0xCC};
    const struct {
        doc::ParaProps props;
        uint16_t fill;  // the border fill id the paragraph gets
        bool connect;
    } cases[] = {
        {{.borders = box}, 1, true},
        {{.indent_left = 10.0f, .borders = box}, 1, true},  // a neighbour of the same borders
        {{.borders = other}, 2, true},                      // other borders: a box of its own
        {{.shading = yellow, .borders = other}, 3, true},   // the same sides over another fill
        {{.shading = yellow, .borders = other}, 3, true},
        {{.shading = yellow}, 4, false},  // shading alone: no sides to join
        {{.shading = yellow}, 5, false},
        {{}, 6, false},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Shaped got = shape_of(c, cases[i].props);
        ASSERT_EQ(got.failure, "") << i;
        EXPECT_EQ(got.shape.border_fill_id, cases[i].fill) << i;
        EXPECT_EQ((got.shape.attr1 >> 28) & 1, cases[i].connect ? 1u : 0u) << i;
    }
    EXPECT_EQ(c.info().border_fills.size(), 6u);
}

TEST(Styles, MadeOnceWithTheirNextStyle) {
    Conversion c;
    plain_sheet(c.word);
    add_style(c.word, "Heading1", {.keep_next = true}, "Normal", "Body");
    add_style(c.word, "Body", {}, std::nullopt, "Body");
    const auto heading = convert_style_to_hwp(c.ctx(), "Heading1", "s0/b0");
    ASSERT_TRUE(heading) << heading.error();
    const auto& styles = c.info().styles;
    ASSERT_EQ(styles.size(), 2u);
    EXPECT_EQ(styles[0].name, "Heading1 name");
    EXPECT_EQ(styles[0].english_name, "Heading1");
    EXPECT_EQ(styles[0].next_style_id, 1);
    EXPECT_EQ(styles[1].next_style_id, 1);  // its own
    EXPECT_EQ(styles[0].lang_id, 0x412);
    EXPECT_EQ(*convert_style_to_hwp(c.ctx(), "Heading1", "s0/b5"), 0);
    EXPECT_EQ(c.info().styles.size(), 2u);
    ASSERT_FALSE(c.report.items.empty());
    EXPECT_EQ(c.last_item(), (worker::ReportItem{"style/Heading1", "style", "native-decomposed",
                                                 "RESOLVED_STYLE_INHERITANCE"}));

    const auto unknown = convert_style_to_hwp(c.ctx(), "NoSuchStyle", "s0/b1");
    ASSERT_TRUE(unknown);
    EXPECT_EQ(c.info().styles.at(*unknown).name, "NoSuchStyle");
    EXPECT_EQ(c.info().styles.at(*unknown).next_style_id, *unknown);
}

TEST(Styles, LanguagesAndTheStyleLimit) {
    const struct {
        const char* lang;
        uint16_t id;
    } langs[] = {{"en-US", 0x409}, {"ja-JP", 0x411}, {"zh-CN", 0x804}, {"ja-jp", 0x412}, {"ko-KR", 0x412}};
    for (const auto& l : langs) {
        Conversion c;
        plain_sheet(c.word);
        c.word.styles.default_run.lang = l.lang;
        const auto got = convert_style_to_hwp(c.ctx(), "Normal", "p");
        ASSERT_TRUE(got) << got.error();
        EXPECT_EQ(c.info().styles.at(*got).lang_id, l.id) << l.lang;
    }
    Conversion c;
    plain_sheet(c.word);
    for (int i = 0; i < 256; ++i) ASSERT_TRUE(convert_style_to_hwp(c.ctx(), "S" + std::to_string(i), "p")) << i;
    EXPECT_EQ(convert_style_to_hwp(c.ctx(), "S256", "p").error(), "STYLE_LIMIT");
    EXPECT_EQ(*convert_style_to_hwp(c.ctx(), "S3", "p"), 3);
}

// ---- List levels -----------------------------------------------------------

struct Listed {
    std::string failure;
    ListHead head;
};
Listed list_head(Conversion& c, uint32_t num, uint8_t lvl) {
    const auto got = convert_list_level_to_hwp(c.ctx(), num, lvl, "s0/b0");
    if (!got) return {got.error(), {}};
    return {"", *got};
}

TEST(ListLevels, NumberedLevelTextsAndHeads) {
    const struct {
        doc::ListSuffix suffix;
        std::string text;
        uint32_t attr;
        int16_t offset;
    } cases[] = {{doc::ListSuffix::Tab, "^1.", 0x10, 700},
                 {doc::ListSuffix::Space, "^1. ", 0x14, 0},
                 {doc::ListSuffix::Nothing, "^1.", 0x14, 0}};
    for (const auto& k : cases) {
        Conversion c;
        add_numbering(c.word);
        level(c.word, 0).suffix = k.suffix;
        level(c.word, 0).run_props.size = 11.0f;
        const Listed got = list_head(c, 1, 0);
        ASSERT_EQ(got.failure, "");
        EXPECT_EQ(got.head.type, model::HeadType::Number);
        const model::Numbering& n = c.info().numberings.at(got.head.id - 1);
        EXPECT_EQ(n.level_formats[0], k.text);
        EXPECT_EQ(n.heads[0].attr, k.attr);  // decimal: format code 0
        EXPECT_EQ(n.heads[0].text_offset, k.offset);
        EXPECT_EQ(n.heads[0].number_format, 0);
    }
    Conversion c;
    add_numbering(c.word);
    level(c.word, 1).text = "%1.%2.";
    level(c.word, 1).fmt = doc::NumFmt::LowerRoman;
    c.word.numbering.nums[0].start_overrides.push_back({0, 5});
    ASSERT_EQ(list_head(c, 1, 0).failure, "");
    const model::Numbering& n = c.info().numberings.at(0);
    EXPECT_EQ(n.level_formats[1], "^1.^2.");
    EXPECT_EQ(n.heads[1].attr, 0x10u | (3u << 5));
    EXPECT_EQ(n.level_start_numbers[0], 5u);
    EXPECT_EQ(n.level_start_numbers[1], 1u);
}

// A word processor centres a centred number on the first line's indent and
// ends a right-aligned one there; HWP aligns it in a box that starts where
// the line starts. The box starts half its size or all of it before the
// indent, and the gap to the text at the hanging indent grows by as much.
// A level without run properties is drawn at its paragraph's size.
TEST(ListLevels, CentredAndRightNumbersStartTheirBoxBeforeTheIndent) {
    const struct {
        doc::Justification align;
        std::optional<float> run_size, head_size;
        uint32_t attr;
        int16_t offset;
        float lead;
    } cases[] = {
        {doc::Justification::Left, 11.0f, std::nullopt, 0x10, 700, 0.0f},
        {doc::Justification::Center, 11.0f, std::nullopt, 0x11, 1250, 5.5f},
        {doc::Justification::Right, 11.0f, std::nullopt, 0x12, 1800, 11.0f},
        {doc::Justification::Center, 11.0f, 20.0f, 0x11, 1250, 5.5f},  // sized by its own run properties
        {doc::Justification::Center, std::nullopt, 20.0f, 0x11, 800, 10.0f},
        {doc::Justification::Right, std::nullopt, 20.0f, 0x12, 1800, 20.0f},
    };
    for (const auto& k : cases) {
        Conversion c;
        add_numbering(c.word);
        doc::ListLevel& l = level(c.word, 0);
        l.justification = k.align;
        l.hanging = 18.0f;
        if (k.run_size) l.run_props.size = *k.run_size;
        const auto got = convert_list_level_to_hwp(c.ctx(), 1, 0, "s0/b0", k.head_size);
        ASSERT_TRUE(got) << got.error();
        const model::ParaHead& head = c.info().numberings.at(got->id - 1).heads[0];
        EXPECT_EQ(head.attr, k.attr) << int(k.align);
        EXPECT_EQ(head.text_offset, k.offset) << int(k.align);
        EXPECT_FLOAT_EQ(list_level_box_lead(c.ctx(), l, k.head_size), k.lead) << int(k.align);
        // A box as wide as its number has nothing before the indent.
        l.suffix = doc::ListSuffix::Space;
        EXPECT_FLOAT_EQ(list_level_box_lead(c.ctx(), l, k.head_size), 0.0f);
    }
}

// A bullet followed by a space or by nothing is as wide as itself: with a
// space HWP's usual gap of half its size follows it, else none.
TEST(ListLevels, BulletsFollowedByASpaceOrNothing) {
    const struct {
        doc::ListSuffix suffix;
        doc::Justification align;
        uint32_t attr;
        int16_t offset;
    } cases[] = {{doc::ListSuffix::Space, doc::Justification::Left, 0x4, 50},
                 {doc::ListSuffix::Space, doc::Justification::Right, 0x6, 50},
                 {doc::ListSuffix::Nothing, doc::Justification::Center, 0x15, 0}};
    for (const auto& k : cases) {
        Conversion c;
        add_numbering(c.word);
        level(c.word, 0).fmt = doc::NumFmt::Bullet;
        level(c.word, 0).text = "*";
        level(c.word, 0).suffix = k.suffix;
        level(c.word, 0).justification = k.align;
        const Listed got = list_head(c, 1, 0);
        ASSERT_EQ(got.failure, "");
        ASSERT_EQ(got.head.type, model::HeadType::Bullet);
        const model::Bullet& b = c.info().bullets.at(got.head.id - 1);
        EXPECT_EQ(b.bullet_char, U'*');
        EXPECT_EQ(b.attr, k.attr) << int(k.suffix);
        EXPECT_EQ(b.text_offset, k.offset) << int(k.suffix);
    }
}

TEST(ListLevels, SharingBetweenLevelsAndInstances) {
    Conversion c;
    add_numbering(c.word);
    const Listed l0 = list_head(c, 1, 0);
    const Listed l1 = list_head(c, 1, 1);
    const Listed other = list_head(c, 2, 0);
    EXPECT_EQ(l0.head.id, l1.head.id);
    ASSERT_EQ(l0.failure, "");
    EXPECT_NE(other.head.id, l0.head.id);
    EXPECT_EQ(c.info().numberings.size(), 2u);
    // Levels that mix bullets and numbers convert only at the bullet levels.
    level(c.word, 2).fmt = doc::NumFmt::Bullet;
    level(c.word, 2).text = "\xE2\x80\xA2";  // •
    c.word.numbering.nums.push_back(doc::NumInstance{3, 1, {}, {}});
    EXPECT_EQ(list_head(c, 3, 0).failure, gap("LIST_NUMBER_FORMAT_MAPPING"));

    Conversion b;
    add_numbering(b.word);
    for (auto& l : b.word.numbering.abstract_nums[0].levels) {
        l.fmt = doc::NumFmt::Bullet;
        l.text = "\xE2\x80\xA2";
    }
    const Listed first = list_head(b, 1, 0);
    const Listed shared = list_head(b, 1, 0);
    const Listed deeper = list_head(b, 1, 1);
    const Listed elsewhere = list_head(b, 2, 0);
    ASSERT_EQ(first.failure, "");
    EXPECT_EQ(first.head.type, model::HeadType::Bullet);
    EXPECT_EQ(first.head.id, shared.head.id);
    EXPECT_NE(deeper.head.id, first.head.id);
    EXPECT_NE(elsewhere.head.id, first.head.id);
    ASSERT_EQ(b.info().bullets.size(), 3u);
    EXPECT_EQ(b.info().bullets[0].bullet_char, U'\u2022');
    EXPECT_EQ(b.info().bullet_count, 3u);
}

// A label whose level sets no run properties is drawn as the paragraph's
// text is (word takes the paragraph mark's properties): its head names no
// char shape, so that HWP draws it in the paragraph's own; a level with
// run properties gets a char shape of them.
TEST(ListLevels, LabelsWithoutRunPropertiesTakeTheParagraphsCharShape) {
    for (const bool bullet : {false, true}) {
        for (const bool sized : {false, true}) {
            Conversion c;
            add_numbering(c.word);
            if (bullet) {
                level(c.word, 0).fmt = doc::NumFmt::Bullet;
                level(c.word, 0).text = "\xE2\x97\x8F";  // ●
            }
            if (sized) level(c.word, 0).run_props.size = 14.0f;
            const Listed got = list_head(c, 1, 0);
            ASSERT_EQ(got.failure, "");
            const uint32_t id = bullet ? c.info().bullets.at(got.head.id - 1).char_shape_id
                                       : c.info().numberings.at(got.head.id - 1).heads[0].char_shape_id;
            if (!sized) {
                EXPECT_EQ(id, 0xFFFFFFFFu) << bullet;
            } else {
                ASSERT_LT(id, c.info().char_shapes.size()) << bullet;
                EXPECT_EQ(c.info().char_shapes[id].base_size, 1400) << bullet;
            }
        }
    }
}

// The word formats our HWP to DOCX conversion gives HWP's number shapes
// come back as those shapes; so do the five both sides share.
TEST(ListLevels, NumberShapesBothWays) {
    const std::pair<doc::NumFmt, uint8_t> cases[] = {
        {doc::NumFmt::Decimal, 0},         {doc::NumFmt::DecimalEnclosedCircle, 1}, {doc::NumFmt::UpperRoman, 2},
        {doc::NumFmt::LowerLetter, 5},     {doc::NumFmt::Ganada, 8},                {doc::NumFmt::Chosung, 10},
        {doc::NumFmt::KoreanCounting, 12}, {doc::NumFmt::IdeographEnclosedCircle, 14},
        {doc::NumFmt::IdeographTraditional, 16},
    };
    for (const auto& [fmt, shape] : cases) {
        EXPECT_EQ(mirn::hwp_to_word::list_num_fmt(shape), fmt) << int(shape);
        Conversion c;
        add_numbering(c.word);
        level(c.word, 0).fmt = fmt;
        const Listed l = list_head(c, 1, 0);
        ASSERT_EQ(l.failure, "") << int(shape);
        ASSERT_EQ(c.info().numberings.size(), 1u);
        EXPECT_EQ(c.info().numberings[0].heads[0].number_format, shape);
        EXPECT_EQ(c.info().numberings[0].heads[0].attr >> 5, shape);
    }
}

TEST(ListLevels, Refusals) {
    const struct {
        const char* name;
        void (*set)(doc::WordDocument&);
        uint8_t level;
        std::string failure;
    } cases[] = {
        {"decimalZero at level 5 refuses level 0",
         [](doc::WordDocument& w) {
             level(w, 4).fmt = doc::NumFmt::UpperLetter;
             level(w, 5).fmt = doc::NumFmt::DecimalZero;
         },
         0, gap("LIST_NUMBER_FORMAT_MAPPING")},
        {"level 7", [](doc::WordDocument&) {}, 7, gap("LIST_LEVEL_RANGE")},
        {"legal numbering", [](doc::WordDocument& w) { level(w, 3).is_legal = true; }, 0, gap("LIST_RESTART_MAPPING")},
        {"no restart", [](doc::WordDocument& w) { level(w, 0).restart = false; }, 0, gap("LIST_RESTART_MAPPING")},
        {"tab 36.005 passes", [](doc::WordDocument& w) { level(w, 0).tab_pos = 36.005f; }, 0, ""},
        {"tab 36.02", [](doc::WordDocument& w) { level(w, 0).tab_pos = 36.02f; }, 0, gap("LIST_TAB_MAPPING")},
        {"negative hanging", [](doc::WordDocument& w) { level(w, 0).hanging = -1.0f; }, 0, gap("INVALID_LIST_METRIC")},
        {"distributed", [](doc::WordDocument& w) { level(w, 0).justification = doc::Justification::Distribute; }, 0,
         gap("LIST_ALIGNMENT_MAPPING")},
        {"two-character bullet",
         [](doc::WordDocument& w) {
             level(w, 0).fmt = doc::NumFmt::Bullet;
             level(w, 0).text = "ab";
         },
         0, gap("BULLET_MAPPING")},
        {"empty bullet", [](doc::WordDocument& w) {
             level(w, 0).fmt = doc::NumFmt::Bullet;
             level(w, 0).text.clear();
         },
         0, "EMPTY_BULLET"},
        {"text offset beyond 16 bits", [](doc::WordDocument& w) { level(w, 0).hanging = 400.0f; }, 0,
         "DIMENSION_RANGE"},
    };
    for (const auto& k : cases) {
        Conversion c;
        add_numbering(c.word);
        k.set(c.word);
        EXPECT_EQ(list_head(c, 1, k.level).failure, k.failure) << k.name;
        if (k.failure.starts_with("EXPORT_MAPPER_GAP:")) EXPECT_EQ(c.last_item().kind, "list") << k.name;
    }
}

}  // namespace
}  // namespace mirn::word_to_hwp

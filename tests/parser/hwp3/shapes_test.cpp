/*
 * Checks how HWP 3 character and paragraph shape records become model shapes, and how DocLists
 * shares equal entries. A fixture struct is turned into record bytes, parsed by record_char or
 * record_para and then converted, so a wrong field offset shows up as well as a wrong conversion.
 * DocLists works on the DocInfo it was given: new tab definitions, paragraph shapes and border
 * fills appear in the vectors of info. The ids expected within one test therefore depend on the
 * order of its calls.
 */
#include "parser/hwp3/shapes.h"

#include <gtest/gtest.h>

#include "parser/hwp3/records.h"
#include "parser/hwp3/hwp3_fixture.h"

namespace drel::hwp3 {
namespace {

CharShape3 record_char(const fixture::CharShapeFields& s) { return parse_char_shape(fixture::char_shape(s)); }
ParaShape3 record_para(const fixture::ParaShapeFields& s) { return parse_para_shape(fixture::para_shape(s)); }

TEST(Hwp3Shapes, PaletteAndShadeColours) {
    const uint32_t palette[] = {0x000000, 0xFF0000, 0x008000, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
    for (uint8_t i = 0; i < 8; ++i) EXPECT_EQ(palette_color(i), palette[i]) << int(i);
    // An index past the eight colours gives white, the same as index 7.
    EXPECT_EQ(palette_color(9), 0xFFFFFFu);

    struct Case {
        uint8_t ratio, index;
        uint32_t expected;
    };
    // A shade mixes the colour with white channel by channel and rounds down: at ratio 50 a
    // channel of 0 becomes 127 (0x7F) and one of 255 stays 255, so blue gives 0x7F7FFF. Ratio 0
    // gives the marker 0xFFFFFFFF whatever the colour would be, and 150 gives the same black as
    // 100 would.
    const Case shades[] = {
        {0, 3, 0xFFFFFFFF}, {50, 0, 0x7F7F7F}, {100, 1, 0xFF0000}, {150, 0, 0x000000},
        {100, 2, 0x00FF00},  // index 2 is not special for shades
        {50, 4, 0x7F7FFF},
    };
    for (const auto& c : shades) EXPECT_EQ(shade_color(c.ratio, c.index), c.expected) << int(c.ratio) << "/" << int(c.index);
}

TEST(Hwp3Shapes, CharacterShapeFields) {
    const auto c = convert_hwp3_char_shape(record_char({.size = 250, .shade_color = 0, .text_color = 2,
                                                       .shade_ratio = 50, .attr = 0x1F | 0x20, .font = 3}));
    // Sizes grow fourfold, 250 to 1000. The underline has no colour of its own in the input and
    // takes the text colour.
    EXPECT_EQ(c.base_size, 1000);
    EXPECT_EQ(c.text_color, 0x008000u);
    EXPECT_EQ(c.underline_color, 0x008000u);
    EXPECT_EQ(c.shade_color, 0x7F7F7Fu);
    EXPECT_EQ(c.attr, 0x3Fu);
    EXPECT_TRUE(c.italic);
    EXPECT_TRUE(c.bold);
    EXPECT_EQ(c.underline_type, 1);
    EXPECT_EQ(c.outline_type, 1);
    EXPECT_EQ(c.shadow_type, 1);
    EXPECT_FALSE(c.strikeout);
    // The record is given a single font, which has to fill all seven slots.
    for (size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(c.font_ids[i], 3);
        EXPECT_EQ(c.ratios[i], 100);
        EXPECT_EQ(c.rel_sizes[i], 100);
        EXPECT_EQ(c.offsets[i], 0);
    }
}

TEST(Hwp3Shapes, ParagraphShapeFields) {
    struct Case {
        fixture::ParaShapeFields in;
        int32_t left, indent, line_spacing;
        model::LineSpacingType type;
        model::Alignment alignment;
    };
    // Margins and indent are multiplied by 4. A left margin of 40000 must be read as unsigned,
    // while the indent keeps its sign. The top bit of line_spacing selects fixed spacing, and the
    // remaining 300 becomes 2400, a factor of 8; without that bit the number stays a percentage.
    // Alignment 6 falls back to Justify.
    const Case cases[] = {
        {{.left = 40000, .indent = -100, .line_spacing = 160}, 160000, -400, 160, model::LineSpacingType::Percent,
         model::Alignment::Justify},
        {{.line_spacing = 0x8000 + 300, .alignment = 3}, 0, 0, 2400, model::LineSpacingType::Fixed,
         model::Alignment::Center},
        {{.alignment = 5}, 0, 0, 160, model::LineSpacingType::Percent, model::Alignment::Split},
        {{.alignment = 6}, 0, 0, 160, model::LineSpacingType::Percent, model::Alignment::Justify},
    };
    for (const auto& c : cases) {
        model::DocInfo info;
        // Slot 0 stands for the definition without tab stops of its own, which is why the shapes
        // below expect tab_def_id 0.
        info.tab_defs.emplace_back();
        DocLists lists(info);
        const auto p = convert_hwp3_para_shape(record_para(c.in), lists);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->margin_left, c.left);
        EXPECT_EQ(p->indent, c.indent);
        EXPECT_EQ(p->line_spacing, c.line_spacing);
        EXPECT_EQ(p->line_spacing_type, c.type);
        EXPECT_EQ(p->alignment, c.alignment);
        EXPECT_EQ(p->tab_def_id, 0);
    }
    // Here the tab definition list is empty, and a paragraph without tabs still converts.
    model::DocInfo info;
    DocLists lists(info);
    const auto p = convert_hwp3_para_shape(record_para({.right = 10, .after = 20, .before = 30}), lists);
    EXPECT_EQ(p->margin_right, 40);
    EXPECT_EQ(p->spacing_after, 80);
    EXPECT_EQ(p->spacing_before, 120);
}

TEST(Hwp3Shapes, TabStopsSkipDefaultsAndShareEqualDefinitions) {
    model::DocInfo info;
    info.tab_defs.emplace_back();
    DocLists lists(info);
    // Each pair is an entry index in the record's tab table and the tab put there; the tab holds
    // type, leader and position in that order.
    auto tab_id = [&](std::vector<std::pair<size_t, fixture::Tab>> tabs) {
        return convert_hwp3_para_shape(record_para({.tabs = std::move(tabs)}), lists).value().tab_def_id;
    };
    // The default position of entry i is (i + 1) * 1000, and entries at their default are dropped.
    // With nothing left, the shape uses definition 0 and the list does not grow.
    EXPECT_EQ(tab_id({{0, {0, 0, 1000}}}), 0) << "entry 0 at its default position";
    EXPECT_EQ(tab_id({{0, {0, 0, 0}}}), 0) << "position 0 is a default stop";
    EXPECT_EQ(info.tab_defs.size(), 1u);

    const uint16_t a = tab_id({{0, {0, 0, 1001}}});
    EXPECT_EQ(a, 1);
    ASSERT_EQ(info.tab_defs[1].tabs.size(), 1u);
    EXPECT_EQ(info.tab_defs[1].tabs[0].position, 1001 * 8) << "twice HWPUNIT";

    EXPECT_EQ(tab_id({{3, {0, 0, 1000}}}), 2) << "entry 3's default would be 4000";
    EXPECT_EQ(tab_id({{0, {0, 0, 1001}}}), a) << "equal stops share";

    const uint16_t two = tab_id({{0, {1, 1, 500}}, {1, {0, 2, 700}}});
    EXPECT_EQ(two, 3);
    EXPECT_EQ(info.tab_defs[3].tabs[0].leader, 3) << "leader 1 becomes 3";
    EXPECT_EQ(info.tab_defs[3].tabs[1].leader, 2);
    EXPECT_EQ(info.tab_defs[3].tabs[0].tab_type, 1);
    // Stops are compared in entry order, so swapping the two makes a fourth new definition, while
    // the original order finds id 3 again.
    EXPECT_EQ(tab_id({{0, {0, 2, 700}}, {1, {1, 1, 500}}}), 4) << "another order is another definition";
    EXPECT_EQ(tab_id({{0, {1, 1, 500}}, {1, {0, 2, 700}}}), two);
}

TEST(Hwp3Shapes, TabLookupGivesTheFirstPlainMatchOfTheList) {
    model::DocInfo info;
    info.tab_defs.emplace_back();
    model::TabDef automatic;
    // This definition has the same stop, 1001 * 8 = 8008, but its automatic flag keeps it from
    // matching. The lookup must pass over id 1 and take id 2, the first of the two plain twins.
    automatic.auto_left = true;
    automatic.tabs = {{8008, 0, 0}};
    info.tab_defs.push_back(automatic);
    model::TabDef plain;
    plain.tabs = {{8008, 0, 0}};
    info.tab_defs.push_back(plain);
    info.tab_defs.push_back(plain);
    // The lists are made after info is filled, so entries that were already there must be found
    // too.
    DocLists lists(info);
    const auto p = convert_hwp3_para_shape(record_para({.tabs = {{0, {0, 0, 1001}}}}), lists);
    EXPECT_EQ(p->tab_def_id, 2);
}

TEST(Hwp3Shapes, EqualParagraphShapesAndBorderFillsShareOneEntry) {
    model::DocInfo info;
    info.para_shapes.emplace_back();
    info.border_fills.emplace_back();
    DocLists lists(info);
    model::ParaShape a;
    a.margin_left = 100;
    model::ParaShape b = a;
    b.margin_left = 200;
    // Paragraph shape ids count from 0, so after the one existing entry the first new shape gets
    // 1.
    EXPECT_EQ(lists.shared_para_shape(a).value(), 1);
    EXPECT_EQ(lists.shared_para_shape(b).value(), 2);
    EXPECT_EQ(lists.shared_para_shape(a).value(), 1);
    EXPECT_EQ(info.para_shapes.size(), 3u);

    model::BorderFill f;
    f.fill.fill_type = model::FillType::Solid;
    f.fill.solid = model::SolidFill{0x7F7F7F, 0, 0};
    // Border fill ids count from 1, so after one existing entry the first new fill gets 2, not 1.
    EXPECT_EQ(lists.shared_border_fill(f).value(), 2);
    EXPECT_EQ(lists.shared_border_fill(f).value(), 2);
    f.fill.solid->background_color = 0;
    EXPECT_EQ(lists.shared_border_fill(f).value(), 3);
}

TEST(Hwp3Shapes, DistinctParagraphShapesStopAt65535) {
    model::DocInfo info;
    DocLists lists(info);
    model::ParaShape s;
    // Starting from an empty list, this takes every 16-bit id from 0 to 65535. The counter is
    // wider than 16 bits so that the loop can end.
    for (int32_t i = 0; i <= 0xFFFF; ++i) {
        s.margin_left = i;
        ASSERT_TRUE(lists.shared_para_shape(s)) << i;
    }
    // No earlier shape has a negative margin, so this one needs a new id and none is left.
    s.margin_left = -1;
    const auto over = lists.shared_para_shape(s);
    ASSERT_FALSE(over);
    EXPECT_EQ(model::to_string(over.error()), "파싱 오류가 발생했습니다: More than 65535 distinct paragraph shapes");
}

TEST(Hwp3Shapes, BorderFillIdsStopAt65535) {
    model::DocInfo info;
    info.border_fills.emplace_back();
    DocLists lists(info);
    model::BorderFill f;
    f.fill.solid = model::SolidFill{};
    // Id 1 belongs to the entry added above, so the loop begins at 2 and the colour doubles as the
    // expected id.
    for (uint32_t i = 2; i <= 0xFFFF; ++i) {
        f.fill.solid->background_color = i;
        ASSERT_EQ(lists.shared_border_fill(f).value(), i);
    }
    EXPECT_EQ(lists.shared_border_fill(f).value(), 0xFFFF) << "an equal one is still found";
    // Colour 0 was not used in the loop, so this fill cannot be shared and has to fail. Appending
    // without a lookup is refused at the same limit.
    f.fill.solid->background_color = 0;
    const auto over = lists.shared_border_fill(f);
    ASSERT_FALSE(over);
    EXPECT_EQ(model::to_string(over.error()), "파싱 오류가 발생했습니다: More than 65535 distinct border fills");
    EXPECT_FALSE(lists.appended_border_fill(f));
}

}  // namespace
}  // namespace drel::hwp3

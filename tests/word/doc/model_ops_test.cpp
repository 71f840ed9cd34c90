// Run property difference, paragraph property overlay, position order,
// content-control markers and the keyword parsers.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "word/doc/model_ops.h"
#include "word/doc/paragraph.h"

using namespace tressel::doc;

namespace {
// Checks the operations that compare, combine and scan the document model, with inputs built in
// place and results compared as whole values where possible. Subtracting base properties and
// overlaying paragraph properties are tested around their exceptions, the members that do not
// follow the plain rule. Marker collection pairs the placeholder characters in a paragraph's text
// with its object list, so its expected offsets count bytes. Positions and keywords are checked by
// direct calls.
const std::string kObj = "\xEF\xBF\xBC";
}

TEST(CharPropsMinusBase, Cases) {
    CharProps run;
    run.bold = true;
    run.size = 12;
    // Text effects and the format change are exempt from the subtraction: both sides hold equal
    // values here, and the result must still carry them.
    run.text_effects.emplace();
    run.fmt_change.emplace();
    CharProps base;
    base.bold = true;
    base.size = 11;
    base.italic = true;
    base.text_effects.emplace();
    base.fmt_change.emplace();
    CharProps want;
    want.size = 12;
    want.text_effects.emplace();
    want.fmt_change.emplace();
    EXPECT_EQ(char_props_minus_base(run, base), want);  // never adds italic

    CharProps same = base;
    CharProps only;
    only.text_effects = base.text_effects;
    only.fmt_change = base.fmt_change;
    EXPECT_EQ(char_props_minus_base(same, base), only);

    CharProps nan;
    // A NaN size differs even from itself, so it survives subtraction of the very same properties.
    nan.size = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(char_props_minus_base(nan, nan).size.has_value());
}

TEST(CharPropsMinusBase, ColourFollowsBinding) {
    CharProps run, base;
    run.color = Rgb{1, 2, 3};
    base.color = Rgb{1, 2, 3};
    run.color_binding = WordColorBinding{.slot = ThemeColorSlot::Accent1};
    // The colours are equal and only the bindings differ. Colour and binding are kept or dropped
    // as a pair, so the equal colour must stay too.
    base.color_binding = WordColorBinding{.slot = ThemeColorSlot::Accent2};
    CharProps r = char_props_minus_base(run, base);
    EXPECT_EQ(r.color, run.color);
    EXPECT_EQ(r.color_binding, run.color_binding);
    base.color_binding = run.color_binding;
    r = char_props_minus_base(run, base);
    EXPECT_FALSE(r.color);
    EXPECT_FALSE(r.color_binding);

    run.shading = Rgb{9, 9, 9};
    base.shading = Rgb{9, 9, 9};
    // Shading follows the same pair rule, here with a base that has the colour but no binding at
    // all.
    run.shading_binding = ShadingBinding{.attributes = {{"w:fill", "x"}}};
    r = char_props_minus_base(run, base);
    EXPECT_EQ(r.shading, run.shading);
    EXPECT_EQ(r.shading_binding, run.shading_binding);
    base.shading_binding = run.shading_binding;
    r = char_props_minus_base(run, base);
    EXPECT_FALSE(r.shading);
    EXPECT_FALSE(r.shading_binding);
}

TEST(CharPropsMinusBase, OpenTypeMemberwise) {
    CharProps run, base;
    run.open_type = OpenTypeFeatures{.ligatures = Ligatures{}, .number_form = NumberForm{}};
    // Shares the ligatures but not the number form, so the features are compared one by one and
    // only the number form remains.
    base.open_type = OpenTypeFeatures{.ligatures = run.open_type->ligatures};
    CharProps r = char_props_minus_base(run, base);
    ASSERT_TRUE(r.open_type);
    EXPECT_EQ(*r.open_type, (OpenTypeFeatures{.number_form = NumberForm{}}));
    base.open_type = run.open_type;
    // When no feature is left the whole optional must be absent, not present with nothing in it.
    EXPECT_FALSE(char_props_minus_base(run, base).open_type);
    CharProps none;
    EXPECT_EQ(char_props_minus_base(run, none).open_type, run.open_type);
}

TEST(ParaPropsOverlay, Cases) {
    ParaProps base;
    base.keep_next = true;
    base.tabs = std::vector<TabStop>{{36}, {72}};
    base.shading = Rgb{1, 1, 1};
    base.shading_binding = ShadingBinding{};
    base.borders = Borders{.top = Border{}, .left = Border{}, .bottom = Border{}, .right = Border{}};
    base.frame = TextFrame{.w = 10, .x = 5, .x_align = "left"};
    base.conditional_style = {{"a", "b"}};
    base.num_change = NumChange{1, "x"};
    base.fmt_change.emplace();
    base.line_spacing = LineSpacing{LineSpacing::Rule::Exactly, 12};

    // An overlay with nothing set must leave every member of the base as it was.
    ParaProps unchanged = base;
    para_props_overlay(unchanged, ParaProps{});
    EXPECT_EQ(unchanged, base);

    ParaProps o;
    // False is a set value and overrides true. Only an absent member lets the base show through.
    o.keep_next = false;
    o.tabs = std::vector<TabStop>{{144}};
    // The overlay brings a shading without a binding. The base's binding must go, since it belongs
    // to the colour being replaced.
    o.shading = Rgb{2, 2, 2};
    // Borders are replaced as a whole: the base's left, bottom and right borders do not survive an
    // overlay that sets just the top.
    o.borders = Borders{.top = Border{}};
    // Frames merge member by member, unlike borders. The width 10 stays, x becomes 7, and the
    // base's x_align is cleared because the overlay gives an explicit x.
    o.frame = TextFrame{.x = 7};
    // The conditional style, the numbering change and the format change are set here to show that
    // the overlay does not carry them over. The base's values must remain.
    o.conditional_style = {{"c", "d"}};
    o.num_change = NumChange{2, "y"};
    ParaProps old_change;
    old_change.keep_lines = true;
    o.fmt_change = PropChange<ParaProps>{3, old_change};
    ParaProps r = base;
    para_props_overlay(r, o);
    EXPECT_EQ(r.keep_next, false);
    EXPECT_EQ(r.tabs, o.tabs);
    EXPECT_EQ(r.shading, o.shading);
    EXPECT_FALSE(r.shading_binding);
    EXPECT_EQ(r.borders, o.borders);
    EXPECT_EQ(r.frame, (TextFrame{.w = 10, .x = 7}));
    EXPECT_EQ(r.conditional_style, base.conditional_style);
    EXPECT_EQ(r.num_change, base.num_change);
    EXPECT_EQ(r.fmt_change, base.fmt_change);
    EXPECT_EQ(r.line_spacing, base.line_spacing);

    ParaProps bare;
    ParaProps framed;
    framed.frame = TextFrame{.w = 3, .wrap = "around"};
    para_props_overlay(bare, framed);
    EXPECT_EQ(bare.frame, framed.frame);

    ParaProps empty_tabs;
    // A present but empty tab list is a value too, and it removes the base's tab stops.
    empty_tabs.tabs.emplace();
    ParaProps t = base;
    para_props_overlay(t, empty_tabs);
    ASSERT_TRUE(t.tabs);
    EXPECT_TRUE(t.tabs->empty());
}

TEST(DocPositions, Order) {
    DocPosition body{StoryId::body(), {5}, 9};
    DocPosition part{StoryId::part(0), {0}, 0};
    DocPosition part2{StoryId::part(2), {0}, 0};
    // The story decides first: the body comes before a part although its path and offset are
    // larger.
    EXPECT_EQ(order_position_pair(part, body).first, body);
    EXPECT_EQ(order_position_pair(part2, part).first, part);
    DocPosition p0{StoryId::body(), {0}, 7};
    DocPosition p01{StoryId::body(), {0, 1}, 0};
    // Within a story the path is compared before the offset, and a path that is a prefix of
    // another comes first, so {0} at offset 7 precedes {0, 1} at offset 0.
    EXPECT_EQ(order_position_pair(p01, p0).first, p0);
    DocPosition o3{StoryId::body(), {0}, 3};
    EXPECT_EQ(order_position_pair(p0, o3).first, o3);
    DocPosition twin = p0;
    auto [a, b] = order_position_pair(p0, twin);
    EXPECT_EQ(a, p0);
    EXPECT_EQ(b, twin);
    EXPECT_EQ(story_id_text(StoryId::part(12)), "Part(12)");
    EXPECT_EQ(story_id_text(StoryId::body()), "Body");
}

TEST(ControlMarkers, Cases) {
    EXPECT_TRUE(collect_control_markers({}).empty());

    Table t;
    t.controls.open = {ContentControl{.tag = "t1"}, ContentControl{.tag = "t2"}};
    // More closings than the collector will emit: one table yields at most 10000 end markers.
    t.controls.close = 25000;
    Paragraph p;
    // The placeholder is three bytes of UTF-8. With a at 0 the first one starts at 1, b sits at 4
    // and the second starts at 5, which are the offsets expected below.
    p.text = "a" + kObj + "b" + kObj;
    p.objects = {InlineObject{obj::ControlStart{ContentControl{.tag = "p"}}}, InlineObject{obj::ControlEnd{}}};
    Paragraph shorter;
    shorter.text = kObj + kObj;
    // Two placeholders but one object, and that one is not a control, so the paragraph adds no
    // markers.
    shorter.objects = {InlineObject{obj::BookmarkStart{"b"}}};
    Paragraph plain;
    plain.text = kObj;  // placeholder without ControlStart/ControlEnd objects
    BlockList blocks{make_block(t), make_block(p), make_block(shorter), make_block(plain)};
    auto m = collect_control_markers(blocks);
    ASSERT_EQ(m.size(), 2u + 10000u + 2u);
    EXPECT_EQ(m[0].kind, ControlMarker::Kind::TableStart);
    EXPECT_EQ(m[0].control->tag, "t1");
    EXPECT_EQ(m[1].control->tag, "t2");
    EXPECT_EQ(m[2].kind, ControlMarker::Kind::End);
    // Table and paragraph ends share one kind, and in_paragraph is what tells them apart.
    EXPECT_FALSE(m[2].in_paragraph);
    EXPECT_EQ(m[2].block, 0u);
    // Two table starts and 10000 ends come first, so the paragraph's markers begin at index 10002.
    const ControlMarker& start = m[10002];
    EXPECT_EQ(start.kind, ControlMarker::Kind::ParagraphStart);
    EXPECT_EQ(start.offset, 1u);
    EXPECT_EQ(start.block, 1u);
    EXPECT_EQ(start.control->tag, "p");
    const ControlMarker& end = m[10003];
    EXPECT_EQ(end.kind, ControlMarker::Kind::End);
    EXPECT_TRUE(end.in_paragraph);
    EXPECT_EQ(end.offset, 5u);
    EXPECT_EQ(end.block, 1u);

    Paragraph missing;
    missing.text = kObj + kObj;
    // The second placeholder has no object. It must be skipped without reading past the list,
    // leaving one marker.
    missing.objects = {InlineObject{obj::ControlEnd{}}};
    auto mm = collect_control_markers({make_block(missing)});
    ASSERT_EQ(mm.size(), 1u);
    EXPECT_EQ(mm[0].offset, 0u);
}

TEST(KeywordParsers, Cases) {
    EXPECT_EQ(parse_wrap_text_side("LEFT"), WrapTextSide::Left);
    EXPECT_EQ(parse_wrap_text_side(" bothsides\t"), WrapTextSide::BothSides);
    // The literal is split because a hex escape takes in as many hex digits as follow, and the b
    // of both would be read as one. The surrounding characters are an ideographic space and a
    // no-break space, so trimming goes beyond ASCII.
    EXPECT_EQ(parse_wrap_text_side("\xE3\x80\x80" "both\xC2\xA0"), WrapTextSide::BothSides);
    EXPECT_EQ(parse_wrap_text_side("Largest"), WrapTextSide::Largest);
    EXPECT_EQ(parse_wrap_text_side("right"), WrapTextSide::Right);
    EXPECT_EQ(parse_wrap_text_side("both sides"), std::nullopt);
    EXPECT_EQ(parse_wrap_text_side(""), std::nullopt);
    EXPECT_EQ(parse_wrap_text_side("   "), std::nullopt);

    EXPECT_EQ(parse_ptab_align("center"), PtabAlign::Center);
    // Unlike the wrap side, this parser and the ruby one match exactly: neither letter case nor a
    // leading space is forgiven.
    EXPECT_EQ(parse_ptab_align("Left"), std::nullopt);
    EXPECT_EQ(parse_ptab_align(" left"), std::nullopt);
    EXPECT_EQ(parse_ptab_align(""), std::nullopt);

    EXPECT_EQ(parse_ruby_align("rightVertical"), RubyAlign::RightVertical);
    EXPECT_EQ(parse_ruby_align("distributeSpace"), RubyAlign::DistributeSpace);
    EXPECT_EQ(parse_ruby_align("distribute"), std::nullopt);
    EXPECT_EQ(parse_ruby_align("Left"), std::nullopt);
    EXPECT_EQ(parse_ruby_align(" left"), std::nullopt);
    EXPECT_EQ(parse_ruby_align(""), std::nullopt);
}

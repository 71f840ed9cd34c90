// Paragraph text editing: positions, runs, segments, range tags and field
// ranges stay consistent through insert, delete and split.

#include "model/paragraph.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>

#include "base/utf.h"

namespace drel::model {
namespace {

// A paragraph with the given text and offsets (0, 1, 2, … when none given).
HwpParagraph para(std::string text, std::vector<uint32_t> offsets = {}, bool auto_offsets = true) {
    HwpParagraph p;
    p.text = std::move(text);
    if (offsets.empty() && auto_offsets) {
        uint32_t u = 0;
        size_t n = 0;
        for (size_t i = 0; i < p.text.size(); ++i) n += (uint8_t(p.text[i]) & 0xC0) != 0x80;
        for (size_t i = 0; i < n; ++i) offsets.push_back(u++);
    }
    p.char_offsets = std::move(offsets);
    p.char_count = uint32_t(p.char_offsets.size() + 1);
    p.has_para_text = !p.text.empty();
    return p;
}

Control table_control() { return Control::make<ControlKind::Table>(HwpTable{}); }
Control field_control(uint32_t id) {
    Field f;
    f.ctrl_id = make_ctrl_id("%clk");
    f.field_type = FieldType::ClickHere;
    f.id = id;
    return Control::make<ControlKind::Field>(f);
}

TEST(CharShapeIdAt, RunsAndFallbacks) {
    HwpParagraph p = para("abcdef");
    EXPECT_FALSE(p.char_shape_id_at(0));
    p.char_shapes = {{2, 7}, {4, 9}};
    EXPECT_EQ(p.char_shape_id_at(0), 7u);  // before the first run: the first run's id
    EXPECT_EQ(p.char_shape_id_at(3), 7u);
    EXPECT_EQ(p.char_shape_id_at(4), 9u);
    EXPECT_EQ(p.char_shape_id_at(100), 9u);  // past the end: position after the last character
}

TEST(InsertText, RunsAfterThePointMove) {
    HwpParagraph p = para("hello world");
    p.char_shapes = {{0, 1}, {5, 2}};
    p.line_segs = {LineSeg{0}, LineSeg{6}};
    p.insert_text_at_char(0, "ab");
    EXPECT_EQ(p.text, "abhello world");
    EXPECT_EQ(p.char_shapes, (std::vector<CharShapeRef>{{0, 1}, {7, 2}}));
    EXPECT_EQ(p.line_segs[0].text_start, 0u);
    EXPECT_EQ(p.line_segs[1].text_start, 8u);
    EXPECT_EQ(p.char_offsets.front(), 0u);
    EXPECT_EQ(p.char_offsets[2], 2u);
    EXPECT_EQ(p.char_count, 14u);
}

TEST(InsertText, PositionRules) {
    struct Case {
        const char* name;
        HwpParagraph p;
        size_t at;
        std::vector<uint32_t> offsets;
    };
    HwpParagraph two_controls;  // no text, no offsets, two controls
    two_controls.controls.push_back(table_control());
    two_controls.controls.push_back(table_control());
    HwpParagraph tab_last = para("a\t", {0, 1});
    // A number read with a space in its place, last in the text: what is
    // added after it goes after its slot, and the space still shows it.
    HwpParagraph number_last = para("A ", {0, 1});
    number_last.char_count = 10;
    number_last.controls.push_back(Control::make<ControlKind::AutoNumber>(AutoNumber{}));
    const Case cases[] = {
        {"after control slot", para("abc", {8, 9, 10}), 3, {8, 9, 10, 11}},
        {"no offsets, two controls", two_controls, 0, {16}},
        {"in the middle", para("abc", {8, 9, 10}), 1, {8, 9, 10, 11}},
        {"past the end", para("abc", {0, 1, 2}), 5, {0, 1, 2, 19}},
        {"after a tab", tab_last, 2, {0, 1, 9}},
        {"after a number shown by its space", number_last, 2, {0, 1, 9}},
        {"past the end after a number shown by its space", number_last, 3, {0, 1, 17}},
    };
    for (Case c : cases) {
        const auto places_before = c.p.control_places();
        c.p.insert_text_at_char(c.at, "x");
        EXPECT_EQ(c.p.char_offsets, c.offsets) << c.name;
        EXPECT_EQ(c.p.control_places(), places_before) << c.name;
    }
}

TEST(InsertText, TabsAndAstralCharacters) {
    HwpParagraph p = para("ab", {0, 1});
    p.tab_ext = {};
    p.char_shapes = {{0, 1}, {1, 2}};
    p.range_tags = {{1, 2, 0x01000000}};
    p.insert_text_at_char(1, "\t😀");
    EXPECT_EQ(p.text, "a\t😀b");
    EXPECT_EQ(p.char_offsets, (std::vector<uint32_t>{0, 1, 9, 11}));  // tab 8 units, astral 2
    EXPECT_EQ(p.char_shapes[1].start, 11u);                         // v == u joins the run before
    EXPECT_EQ(p.range_tags[0], (RangeTag{11, 12, 0x01000000}));
    EXPECT_EQ(p.tab_ext.size(), 1u);  // one extension group per tab
    EXPECT_EQ(p.char_count, 13u);     // grows by units: 8 for the tab, 2 for the astral character

    // A second tab before the first takes the first group slot.
    p.tab_ext[0] = TabExt{1, 2, 3, 4, 5, 6, 7};
    p.insert_text_at_char(0, "\t");
    ASSERT_EQ(p.tab_ext.size(), 2u);
    EXPECT_EQ(p.tab_ext[0], TabExt{});
    EXPECT_EQ(p.tab_ext[1], (TabExt{1, 2, 3, 4, 5, 6, 7}));
}

TEST(InsertText, FieldRangesGrowAtTheirEdges) {
    HwpParagraph p = para("abcdef");
    p.field_ranges = {{1, 3, 0}, {4, 4, 1}};
    p.field_end_markers = {{3, 0, 0, 0}, {2, 0, 0, 0}};
    p.insert_text_at_char(3, "XY");
    EXPECT_EQ(p.field_ranges[0], (FieldRange{1, 5, 0}));  // inserted at the end: inside
    EXPECT_EQ(p.field_ranges[1], (FieldRange{6, 6, 1}));
    EXPECT_EQ(p.field_end_markers[0].char_position, 5u);
    EXPECT_EQ(p.field_end_markers[1].char_position, 2u);
    p.insert_text_at_char(1, "Z");  // at a field's start: inside too
    EXPECT_EQ(p.field_ranges[0], (FieldRange{1, 6, 0}));
}

TEST(InsertText, EmptyTextIsNoOpAndInvalidUtf8IsRepaired) {
    HwpParagraph p = para("ab");
    const HwpParagraph before = p;
    p.insert_text_at_char(1, "");
    EXPECT_EQ(p.text, before.text);
    EXPECT_EQ(p.char_count, before.char_count);
    p.insert_text_at_char(1, std::string_view("\xFF", 1));
    EXPECT_EQ(p.text, "a\uFFFDb");
    EXPECT_EQ(p.char_offsets, (std::vector<uint32_t>{0, 1, 2}));
}

TEST(DeleteText, CountsAndClamps) {
    HwpParagraph p = para("abcde");
    EXPECT_EQ(p.delete_text_range(2, 10), 3u);
    EXPECT_EQ(p.text, "ab");
    EXPECT_EQ(p.char_count, 3u);
    EXPECT_EQ(p.delete_text_range(2, 1), 0u);
    EXPECT_EQ(p.delete_text_range(0, 0), 0u);
    EXPECT_EQ(p.text, "ab");
}

TEST(DeleteText, RangeTagsAndRuns) {
    HwpParagraph p = para("0123456789");
    p.range_tags = {{2, 9, 1}, {5, 9, 2}};
    p.char_shapes = {{0, 1}, {5, 2}, {6, 3}};
    EXPECT_EQ(p.delete_text_range(4, 2), 2u);
    EXPECT_EQ(p.text, "01236789");
    EXPECT_EQ(p.range_tags[0], (RangeTag{2, 7, 1}));
    EXPECT_EQ(p.range_tags[1], (RangeTag{4, 7, 2}));
    EXPECT_EQ(p.char_shapes, (std::vector<CharShapeRef>{{0, 1}, {4, 2}, {4, 3}}));
    EXPECT_EQ(p.char_offsets, (std::vector<uint32_t>{0, 1, 2, 3, 4, 5, 6, 7}));
}

TEST(DeleteText, AcrossControlsTabsAndAstral) {
    // "a" [table slot] "b" tab "😀" "c": offsets 0, 9, 10, 18, 20.
    HwpParagraph p = para("ab\t😀c", {0, 9, 10, 18, 20});
    p.controls.push_back(table_control());
    p.tab_ext = {TabExt{4000, 0, 1, 0, 0, 0, 0}};
    p.char_shapes = {{0, 1}, {10, 2}, {18, 3}, {20, 4}};
    // Delete "b", tab and the astral character: positions 9 .. 20 go.
    EXPECT_EQ(p.delete_text_range(1, 3), 3u);
    EXPECT_EQ(p.text, "ac");
    EXPECT_EQ(p.char_offsets, (std::vector<uint32_t>{0, 9}));
    EXPECT_TRUE(p.tab_ext.empty());
    EXPECT_EQ(p.char_shapes, (std::vector<CharShapeRef>{{0, 1}, {9, 2}, {9, 3}, {9, 4}}));
    // The control's slot before "b" survives: it still sits in the gap 1..9.
    EXPECT_EQ(p.control_char_positions(), (std::vector<size_t>{1}));
}

TEST(DeleteText, FieldRangesShrinkOrVanish) {
    HwpParagraph p = para("abcdefghij");
    p.field_ranges = {{2, 4, 0}, {1, 8, 1}, {6, 9, 2}};
    p.field_end_markers = {{5, 0, 0, 0}, {9, 0, 0, 0}};
    EXPECT_EQ(p.delete_text_range(2, 3), 3u);  // characters 2, 3, 4
    // (2,4) collapses to (2,2) and stays; (1,8) becomes (1,5); (6,9) becomes (3,6).
    EXPECT_EQ(p.field_ranges, (std::vector<FieldRange>{{2, 2, 0}, {1, 5, 1}, {3, 6, 2}}));
    EXPECT_EQ(p.field_end_markers[0].char_position, 2u);
    EXPECT_EQ(p.field_end_markers[1].char_position, 6u);
}

TEST(DeleteText, SlotsAfterTheDeletedTextStay) {
    // [field begin] "ab" [field end] "c" [table] "d": deleting the field's
    // text keeps the field end's slot, and deleting "c" keeps the table's.
    HwpParagraph p = para("abcd", {8, 9, 18, 27});
    p.controls.push_back(field_control(1));
    p.controls.push_back(table_control());
    p.field_ranges = {{0, 2, 0}};
    EXPECT_EQ(p.delete_text_range(0, 2), 2u);
    EXPECT_EQ(p.char_offsets, (std::vector<uint32_t>{16, 25}));
    EXPECT_EQ(p.field_ranges, (std::vector<FieldRange>{{0, 0, 0}}));
    EXPECT_EQ(p.delete_text_range(0, 1), 1u);
    EXPECT_EQ(p.char_offsets, (std::vector<uint32_t>{24}));
    EXPECT_EQ(p.control_char_positions(), (std::vector<size_t>{0, 0}));
}

// The header count stays the UTF-16 length of the paragraph (plus its end)
// through every edit, tabs and characters outside the BMP included: the last
// line of a composed paragraph ends there.
TEST(EditedParagraph, CountIsInUnits) {
    auto units_of = [](const HwpParagraph& p) {
        uint32_t u = 0;
        size_t pos = 0;
        while (pos < p.text.size()) u += paragraph_units(base::decode_utf8(p.text, pos));
        return u;
    };
    struct Case {
        const char* name;
        std::function<void(HwpParagraph&)> edit;
        uint32_t count;
    };
    const Case cases[] = {
        {"insert a tab and astral characters", [](HwpParagraph& p) { p.insert_text_at_char(2, "\t😀😀z"); }, 3 + 13},
        {"delete a tab", [](HwpParagraph& p) {
             p.insert_text_at_char(1, "\t");
             p.delete_text_range(1, 1);
         }, 3},
        {"delete an astral character", [](HwpParagraph& p) {
             p.insert_text_at_char(0, "😀");
             p.delete_text_range(0, 1);
         }, 3},
    };
    for (const auto& c : cases) {
        HwpParagraph p = para("ab", {0, 1});
        c.edit(p);
        EXPECT_EQ(p.char_count, c.count) << c.name;
        EXPECT_EQ(p.char_count, units_of(p) + 1) << c.name;
    }
    // Split: each half counts its own units.
    HwpParagraph p = para("ab", {0, 1});
    p.insert_text_at_char(1, "\t😀");  // a, tab, astral, b
    HwpParagraph tail = p.split_paragraph_at(2);
    EXPECT_EQ(p.char_count, 1u + 8u + 1u);
    EXPECT_EQ(tail.char_count, 2u + 1u + 1u);
}

TEST(ControlCharPositions, SlotsFieldEndsAndTrailingControls) {
    // [field begin] "ab" [field end] [table] "c" [table after the text]
    HwpParagraph p = para("abc", {8, 9, 26});
    p.controls.push_back(field_control(1));
    p.controls.push_back(table_control());
    p.controls.push_back(table_control());
    p.field_ranges = {{0, 2, 0}};
    EXPECT_EQ(p.control_char_positions(), (std::vector<size_t>{0, 2, 3}));

    HwpParagraph no_offsets = para("abc", {}, false);
    no_offsets.controls.push_back(table_control());
    EXPECT_EQ(no_offsets.control_char_positions(), (std::vector<size_t>{3}));
}

TEST(SplitParagraph, HeadAndTailHeaders) {
    HwpParagraph p = para("abcdef");
    p.char_shapes = {{0, 5}};
    p.para_shape_id = 3;
    p.style_id = 2;
    p.break_flags = 4;
    p.break_type = 3;
    p.raw_extra = {1, 2, 3};
    p.line_segs = {LineSeg{0, 100, 1200, 1100, 900, 500, 10, 30000, 0x60000}};
    p.numbering_restart = 1;
    p.numbering_start = 4;
    p.line_geometry_flag = 1;
    HwpParagraph tail = p.split_paragraph_at(3);
    // The head still restarts its list; the tail continues it; neither keeps
    // the stored line geometry.
    EXPECT_EQ(p.numbering_restart, 1u);
    EXPECT_EQ(p.numbering_start, 4u);
    EXPECT_EQ(tail.numbering_restart, 2u);
    EXPECT_EQ(tail.numbering_start, 0u);
    EXPECT_EQ(p.line_geometry_flag, 0);
    EXPECT_EQ(tail.line_geometry_flag, 0);
    EXPECT_EQ(HwpParagraph::new_empty().numbering_restart, 2u);
    EXPECT_EQ(p.text, "abc");
    EXPECT_EQ(p.char_count, 4u);
    EXPECT_EQ(tail.text, "def");
    EXPECT_EQ(tail.char_count, 4u);
    EXPECT_TRUE(tail.has_para_text);
    EXPECT_EQ(tail.char_offsets, (std::vector<uint32_t>{0, 1, 2}));
    EXPECT_EQ(tail.char_shapes, (std::vector<CharShapeRef>{{0, 5}}));
    EXPECT_EQ(tail.para_shape_id, 3);
    EXPECT_EQ(tail.style_id, 2);
    EXPECT_EQ(tail.break_type, 0);
    EXPECT_EQ(tail.break_flags, 0);
    EXPECT_EQ(tail.raw_extra, (Bytes{1, 2, 3}));
    // The head's fresh segment stands where its first line stood; the
    // tail's at the top, for whoever puts it in a list to place.
    const LineSeg expected{0, 0, 1200, 1100, 900, 500, 0, 30000, 0x60000};
    const LineSeg head_expected{0, 100, 1200, 1100, 900, 500, 0, 30000, 0x60000};
    EXPECT_EQ(p.line_segs, std::vector<LineSeg>{head_expected});
    EXPECT_EQ(tail.line_segs, std::vector<LineSeg>{expected});

    HwpParagraph q = para("abcdef");
    q.char_shapes = {{0, 5}, {2, 6}};
    HwpParagraph empty_tail = q.split_paragraph_at(6);
    EXPECT_EQ(empty_tail.text, "");
    EXPECT_FALSE(empty_tail.has_para_text);
    EXPECT_EQ(empty_tail.char_shapes, (std::vector<CharShapeRef>{{0, 6}}));
    EXPECT_EQ(empty_tail.char_count, 1u);
}

TEST(SplitParagraph, DefaultSegmentWhenFirstLineHasNoHeight) {
    for (std::vector<LineSeg> segs : {std::vector<LineSeg>{}, std::vector<LineSeg>{LineSeg{0, 0, 0, 5, 5, 5, 0, 9, 1}}}) {
        HwpParagraph p = para("abcd");
        p.line_segs = segs;
        HwpParagraph tail = p.split_paragraph_at(2);
        const LineSeg expected{0, 0, 400, 400, 320, 0, 0, 0, 0x60000};
        EXPECT_EQ(p.line_segs, std::vector<LineSeg>{expected});
        EXPECT_EQ(tail.line_segs, std::vector<LineSeg>{expected});
    }
}

TEST(SplitParagraph, ControlBeforeTheSplitCharacterMovesToTail) {
    // "ab" [table] "cd": offsets 0, 1, 10, 11.
    HwpParagraph p = para("abcd", {0, 1, 10, 11});
    p.controls.push_back(table_control());
    p.control_data = {Bytes{9}};
    p.char_shapes = {{0, 1}, {10, 2}};
    HwpParagraph tail = p.split_paragraph_at(2);
    EXPECT_TRUE(p.controls.empty());
    ASSERT_EQ(tail.controls.size(), 1u);
    EXPECT_EQ(tail.controls[0].kind(), ControlKind::Table);
    EXPECT_EQ(tail.char_offsets, (std::vector<uint32_t>{8, 9}));
    // A run started exactly at the cut, so no run is put in front of it.
    EXPECT_EQ(tail.char_shapes, (std::vector<CharShapeRef>{{8, 2}}));
    EXPECT_EQ(tail.char_count, 2u + 8u + 1u);
    EXPECT_EQ(p.char_count, 3u);
    // The kept control data travels with its control.
    EXPECT_TRUE(p.control_data.empty());
    EXPECT_EQ(tail.control_data, (std::vector<std::optional<Bytes>>{Bytes{9}}));
    EXPECT_EQ(tail.control_char_positions(), (std::vector<size_t>{0}));
}

TEST(SplitParagraph, FieldRangesAndTheirControls) {
    // "ab" [begin 0] "cd" [end] "ef" [begin 1] "g" [end] "h"
    HwpParagraph p = para("abcdefgh", {0, 1, 10, 11, 20, 21, 30, 40});
    p.controls.push_back(field_control(1));
    p.controls.push_back(field_control(2));
    p.control_data = {Bytes{1}, Bytes{2}};
    p.field_ranges = {{2, 4, 0}, {6, 7, 1}};
    p.field_end_markers = {{7, 5, 6, 0}, {1, 0, 0, 0}, {7, 1, 2, 0}};
    EXPECT_EQ(p.control_char_positions(), (std::vector<size_t>{2, 6}));

    HwpParagraph tail = p.split_paragraph_at(3);  // inside the first field
    EXPECT_EQ(p.text, "abc");
    EXPECT_EQ(p.field_ranges, (std::vector<FieldRange>{{2, 3, 0}}));  // clipped, control stays
    ASSERT_EQ(p.controls.size(), 1u);
    EXPECT_EQ(p.controls[0].field()->id, 1u);
    EXPECT_EQ(p.control_data, (std::vector<std::optional<Bytes>>{Bytes{1}}));
    EXPECT_EQ(tail.text, "defgh");
    ASSERT_EQ(tail.controls.size(), 1u);
    EXPECT_EQ(tail.controls[0].field()->id, 2u);
    EXPECT_EQ(tail.control_data, (std::vector<std::optional<Bytes>>{Bytes{2}}));
    EXPECT_EQ(tail.field_ranges, (std::vector<FieldRange>{{3, 4, 0}}));  // renumbered
    EXPECT_EQ(tail.field_end_markers,
              (std::vector<FieldEndMarker>{{4, 1, 2, 0}, {4, 5, 6, 0}}));  // sorted
    EXPECT_EQ(p.field_end_markers, (std::vector<FieldEndMarker>{{1, 0, 0, 0}}));
    EXPECT_EQ(p.char_count, 3u + 8u * (1 + 1 + 1) + 1u);
    EXPECT_EQ(tail.char_count, 5u + 8u * (1 + 1 + 2) + 1u);
}

TEST(SplitParagraph, TabExtensionsFollowTheirTabs) {
    HwpParagraph p = para("a\tb\tc", {0, 1, 9, 10, 18});
    p.tab_ext = {TabExt{1}, TabExt{2}};
    HwpParagraph tail = p.split_paragraph_at(3);
    EXPECT_EQ(p.tab_ext, std::vector<TabExt>{TabExt{1}});
    EXPECT_EQ(tail.tab_ext, std::vector<TabExt>{TabExt{2}});
    EXPECT_EQ(tail.char_offsets, (std::vector<uint32_t>{0, 8}));
}

TEST(SplitParagraph, EmptyHeadLosesParaText) {
    HwpParagraph p = para("abc");
    HwpParagraph tail = p.split_paragraph_at(0);
    EXPECT_EQ(p.text, "");
    EXPECT_FALSE(p.has_para_text);
    EXPECT_EQ(p.char_count, 1u);
    EXPECT_EQ(tail.text, "abc");
    EXPECT_EQ(tail.char_shapes, (std::vector<CharShapeRef>{{0, 0}}));
}

TEST(SplitParagraph, RangeTagsSpanningTheCutAreDropped) {
    HwpParagraph p = para("abcdef");
    p.range_tags = {{0, 2, 1}, {1, 5, 2}, {4, 6, 3}};
    HwpParagraph tail = p.split_paragraph_at(3);
    EXPECT_EQ(p.range_tags, (std::vector<RangeTag>{{0, 2, 1}}));
    EXPECT_EQ(tail.range_tags, (std::vector<RangeTag>{{1, 3, 3}}));
}

// Tracked-change marks follow the text they cover: text typed at a mark's
// edge stays outside it, text inside grows it; a deletion shrinks it (and
// drops it once empty); a split cuts it in two.
TEST(TrackChangeMarks, FollowEdits) {
    using Marks = std::vector<TrackChangeMark>;
    // Each edit returns the tail of a split, or nothing.
    using Edit = std::function<HwpParagraph(HwpParagraph&)>;
    auto insert = [](size_t at) -> Edit {
        return [at](HwpParagraph& p) {
            p.insert_text_at_char(at, "xy");
            return HwpParagraph{};
        };
    };
    auto erase = [](size_t at, size_t count) -> Edit {
        return [at, count](HwpParagraph& p) {
            p.delete_text_range(at, count);
            return HwpParagraph{};
        };
    };
    auto split = [](size_t at) -> Edit { return [at](HwpParagraph& p) { return p.split_paragraph_at(at); }; };
    struct Case {
        const char* what;
        Edit edit;
        Marks head;
        Marks tail;
    };
    const Case cases[] = {
        {"insert at the start", insert(2), {{4, 6, 1, true}}, {}},
        {"insert inside", insert(3), {{2, 6, 1, true}}, {}},
        {"insert at the end", insert(4), {{2, 4, 1, true}}, {}},
        {"delete across the start", erase(1, 2), {{1, 2, 1, true}}, {}},
        {"delete all of it", erase(2, 2), {}, {}},
        {"split inside", split(3), {{2, 3, 1, true}}, {{0, 1, 1, true}}},
        {"split before it", split(1), {}, {{1, 3, 1, true}}},
        {"split after it", split(5), {{2, 4, 1, true}}, {}},
    };
    for (const Case& c : cases) {
        HwpParagraph p = para("abcdef");
        p.track_changes = {{2, 4, 1, true}};
        const HwpParagraph tail = c.edit(p);
        EXPECT_EQ(std::as_const(p.track_changes).vec(), c.head) << c.what;
        EXPECT_EQ(std::as_const(tail.track_changes).vec(), c.tail) << c.what;
    }
}

TEST(NewEmptyParagraph, Defaults) {
    const HwpParagraph p = new_empty_paragraph();
    EXPECT_TRUE(p.text.empty());
    EXPECT_EQ(p.line_segs, (std::vector<LineSeg>{{0, 0, 1000, 1000, 850, 600, 0, 0, 0x60000}}));
    EXPECT_EQ(p.char_count, 1u);
    EXPECT_FALSE(p.has_para_text);
    EXPECT_FALSE(p.line_segs_reflowed);
}

}  // namespace
}  // namespace drel::model

namespace drel::model {
namespace {

// Line feeds inserted in one pass equal the same feeds inserted one by one
// from the last to the first, whatever the paragraph holds.
TEST(ParagraphLineBreaks, OnePassEqualsOneByOne) {
    std::mt19937 rng(7);
    const std::u32string alphabet = U"ab\t\U0001F600\u00E9 ";
    for (int round = 0; round < 300; ++round) {
        HwpParagraph p = HwpParagraph::new_empty();
        std::u32string chars;
        const size_t n = 1 + rng() % 20;
        for (size_t i = 0; i < n; ++i) chars.push_back(alphabet[rng() % alphabet.size()]);
        p.insert_text_at_char(0, base::utf32_to_utf8(chars));
        p.tab_ext.assign(size_t(std::count(chars.begin(), chars.end(), U'\t')), TabExt{});
        const uint32_t end = p.char_count;
        p.char_shapes.clear();
        for (uint32_t s = 0; s < end; s += 1 + rng() % 5) p.char_shapes.push_back({s, s});
        for (uint32_t s = 0; s < end; s += 1 + rng() % 6) p.line_segs.push_back(LineSeg{s, 0, 1, 1, 1, 0, 0, 0, 0});
        p.range_tags.push_back(RangeTag{uint32_t(rng() % end), uint32_t(rng() % (end + 1)), 1});
        p.field_ranges.push_back(FieldRange{rng() % n, rng() % (n + 1), 0});
        p.field_end_markers.push_back(FieldEndMarker{rng() % (n + 1), 0, 0});
        {
            const uint32_t a = uint32_t(rng() % end);
            p.track_changes.push_back(TrackChangeMark{a, a + 1 + uint32_t(rng() % (end - a)), 1, false});
        }

        std::vector<size_t> at;
        for (size_t i = 0; i < n; ++i)
            if (rng() % 3 == 0) at.push_back(i);
        HwpParagraph one_by_one = p;
        for (size_t k = at.size(); k-- > 0;) one_by_one.insert_text_at_char(at[k], "\n");
        insert_line_breaks(p, at);
        EXPECT_EQ(p.text, one_by_one.text);
        EXPECT_TRUE(std::ranges::equal(p.char_offsets, one_by_one.char_offsets)) << p.text;
        EXPECT_TRUE(std::ranges::equal(p.char_shapes, one_by_one.char_shapes)) << p.text;
        EXPECT_EQ(p.line_segs, one_by_one.line_segs);
        EXPECT_TRUE(std::ranges::equal(p.range_tags, one_by_one.range_tags));
        EXPECT_TRUE(std::ranges::equal(p.track_changes, one_by_one.track_changes));
        EXPECT_TRUE(std::ranges::equal(p.field_ranges, one_by_one.field_ranges));
        EXPECT_TRUE(std::ranges::equal(p.field_end_markers, one_by_one.field_end_markers));
        EXPECT_EQ(p.char_count, one_by_one.char_count);
        EXPECT_EQ(p.tab_ext.size(), one_by_one.tab_ext.size());
    }
}

}  // namespace
}  // namespace drel::model

/*
 * Checks how table styles are found, merged and split by condition, such as first row or banded
 * column. The helpers build small styles whose grey level or row band size works as a tag, so a
 * result shows which style or side it came from. Sheet tests add styles with upsert_style and then
 * resolve them. The other tests work on property structs directly, storing, fetching or overlaying
 * conditions whose data is spread over plain members and a map. Several tests go on with the same
 * object, so the order of their steps matters.
 */
#include "docx/styles/table_styles.h"

#include <array>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "docx/styles/overlays.h"

namespace tressel::docx {
namespace {

using C = TableStyleCondition;
using doc::Border;
using doc::Borders;

// The width and style are the same for each line, so two borders differ just by their grey.
Border line(uint8_t grey) {
    Border b;
    b.style = doc::BorderStyle::Single;
    b.width = 0.5f;
    b.color = doc::Rgb{grey, grey, grey};
    return b;
}

// Sets the first four members of Borders and leaves the rest, such as the diagonals, at their
// defaults.
Borders four(uint8_t grey) { return Borders{line(grey), line(grey), line(grey), line(grey)}; }

WordStyle style(std::string id, StyleKind kind, std::optional<std::string> based_on = std::nullopt) {
    WordStyle s;
    s.id = std::move(id);
    s.kind = kind;
    s.based_on = std::move(based_on);
    // The table part must exist before table_style writes through it, and the other kinds of style
    // get none.
    if (kind == StyleKind::TableStyle) s.table = TableStyleProps{};
    return s;
}

// The row band size doubles as the mark by which band_of recognises a style after it was resolved.
WordStyle table_style(std::string id, uint32_t row_band, bool is_default = false,
                      std::optional<std::string> based_on = std::nullopt) {
    WordStyle s = style(std::move(id), StyleKind::TableStyle, std::move(based_on));
    s.table->row_band_size = row_band;
    s.is_default = is_default;
    return s;
}

// Gives nullopt when no style was found, so a missing style fails a comparison instead of being
// dereferenced.
std::optional<uint32_t> band_of(const std::optional<ResolvedTableStyle>& r) {
    if (!r) return std::nullopt;
    return r->table.row_band_size;
}

TEST(TableStyles, ConditionNames) {
    const char* names[] = {"wholeTable", "firstRow", "lastRow", "firstCol", "lastCol", "band1Vert", "band2Vert",
                           "band1Horz",  "band2Horz", "neCell", "nwCell",  "seCell",  "swCell"};
    // The result is the position in this list, and 13, one past the last, means no match. Case and
    // a trailing space count.
    for (uint8_t i = 0; i < 13; ++i) EXPECT_EQ(parse_table_style_condition(names[i]), i) << names[i];
    for (const char* other : {"FirstRow", "", "wholetable", "firstRow "})
        EXPECT_EQ(parse_table_style_condition(other), 13) << other;
}

// Cell flags by position: (row, grid column, span) in a table of
// `rows` x `cols` with the given look and band sizes.
TEST(TableStyles, CellConditionalFlags) {
    // The fields are header row, total row, banded rows, first column, last column and banded
    // columns, in that order.
    doc::TableLook all{true, true, true, true, true, true};
    struct Case {
        const char* what;
        doc::TableLook look;
        uint32_t row_band, col_band, row, rows, col, span, cols;
        uint16_t want;
    };
    // Without a header row or first column, banding starts at row 0 and column 0.
    const doc::TableLook bands_only{false, false, true, false, false, true};
    // A header row and a first column get no band along their own axis and are left out of the
    // count. Row 2 under a header is (2 - 1) / 1 = 1, an odd band number, so it takes Band2Horz
    // even though it is also the last row. Sizes above 1000 act as 1000: row 1000 / 1000 = 1 gives
    // the second band, column 999 / 1000 = 0 the first. A cell is in the last column when column
    // plus span reaches the count, and 1 + 0xFFFFFFFF must not wrap round to 0 there.
    const Case cases[] = {
        {"middle cell", all, 1, 1, 1, 3, 1, 1, 3, kCellWholeTable | kCellBand1Vert | kCellBand1Horz},
        {"top right", all, 1, 1, 0, 3, 2, 1, 3,
         kCellWholeTable | kCellBand2Vert | kCellLastCol | kCellFirstRow | kCellNeCell},
        {"top left", all, 1, 1, 0, 3, 0, 1, 3, kCellWholeTable | kCellFirstCol | kCellFirstRow | kCellNwCell},
        {"bottom left", all, 1, 1, 2, 3, 0, 1, 3,
         kCellWholeTable | kCellBand2Horz | kCellFirstCol | kCellLastRow | kCellSwCell},
        {"bottom right", all, 1, 1, 2, 3, 2, 1, 3,
         kCellWholeTable | kCellBand2Vert | kCellBand2Horz | kCellLastCol | kCellLastRow | kCellSeCell},
        {"band size 0 switches banding off", all, 0, 0, 1, 3, 1, 1, 3, kCellWholeTable},
        {"band size 5000 acts as 1000", bands_only, 5000, 5000, 1000, 3000, 999, 1, 3000,
         kCellWholeTable | kCellBand1Vert | kCellBand2Horz},
        {"band size 5000, the other bands", bands_only, 5000, 5000, 999, 3000, 1000, 1, 3000,
         kCellWholeTable | kCellBand2Vert | kCellBand1Horz},
        {"one column: no last column", all, 1, 1, 0, 3, 0, 1, 1,
         kCellWholeTable | kCellFirstCol | kCellFirstRow | kCellNwCell},
        {"one row: no last row", all, 1, 1, 0, 1, 2, 1, 3,
         kCellWholeTable | kCellBand2Vert | kCellLastCol | kCellFirstRow | kCellNeCell},
        {"no header: bands start at the first row", bands_only, 2, 2, 0, 5, 1, 1, 5,
         kCellWholeTable | kCellBand1Vert | kCellBand1Horz},
        {"a span reaching the last column", all, 1, 1, 1, 3, 1, 2, 3,
         kCellWholeTable | kCellBand1Vert | kCellBand1Horz | kCellLastCol},
        {"a span that saturates", all, 1, 1, 1, 3, 1, 0xFFFFFFFFu, 3,
         kCellWholeTable | kCellBand1Vert | kCellBand1Horz | kCellLastCol},
    };
    // Comparing the whole flag word also catches a flag that is set but should not be.
    for (const Case& c : cases)
        EXPECT_EQ(cell_conditional_flags(c.look, c.row_band, c.col_band, c.row, c.rows, c.col, c.span, c.cols),
                  c.want)
            << c.what;
    // The flag order names the conditions in the order they are applied.
    for (uint8_t bit = 0; bit < kTableConditionCount; ++bit)
        EXPECT_EQ(static_cast<int>(kConditionsInFlagOrder[bit]),
                  parse_table_style_condition(std::array<const char*, 13>{
                      "wholeTable", "band1Vert", "band2Vert", "band1Horz", "band2Horz", "firstCol", "lastCol",
                      "firstRow", "lastRow", "neCell", "nwCell", "seCell", "swCell"}[bit]));
}

TEST(TableStyles, EffectiveStyleFallbacks) {
    // D2 goes in after D1 and both are marked as default. TableNormal goes in last and is not
    // marked, so a result of 3 shows that the default mark outranks that name.
    WordStyleSheet sheet = empty_style_sheet();
    upsert_style(sheet, table_style("D1", 1, true));
    upsert_style(sheet, table_style("Plain", 2));
    upsert_style(sheet, table_style("D2", 3, true));
    upsert_style(sheet, style("Para", StyleKind::ParagraphStyle));
    upsert_style(sheet, table_style("TableNormal", 4));

    // Two defaults: the later one. A paragraph style or a missing id falls back.
    EXPECT_EQ(band_of(effective_table_style(sheet, std::nullopt)), 3u);
    EXPECT_EQ(band_of(effective_table_style(sheet, "Para")), 3u);
    EXPECT_EQ(band_of(effective_table_style(sheet, "Missing")), 3u);
    EXPECT_EQ(band_of(effective_table_style(sheet, "Plain")), 2u);
    // resolve_table_style does not fall back: an id of the wrong kind gives nothing, where
    // effective_table_style chose the default.
    EXPECT_EQ(resolve_table_style(sheet, "Para"), std::nullopt);

    // With no marked default, the style with the id TableNormal is the next choice.
    WordStyleSheet plain = empty_style_sheet();
    upsert_style(plain, table_style("TableNormal", 4));
    EXPECT_EQ(band_of(effective_table_style(plain, std::nullopt)), 4u);
    // Storing the same id again replaces the style. As a paragraph style it no longer qualifies,
    // so nothing is left to fall back on.
    upsert_style(plain, style("TableNormal", StyleKind::ParagraphStyle));
    EXPECT_EQ(effective_table_style(plain, std::nullopt), std::nullopt);
    EXPECT_EQ(effective_table_style(empty_style_sheet(), "X"), std::nullopt);
}

TEST(TableStyles, ChainsKeepOnlyTableStyles) {
    WordStyleSheet sheet = empty_style_sheet();
    WordStyle root = table_style("Root", 2);
    root.table->whole_table_borders = four(0x11);
    root.run.edit().bold = true;
    upsert_style(sheet, root);
    // The middle link is a paragraph style. Its own properties must be skipped while the walk goes
    // on through it to Root, so the 99 and the italic below must not show up in the result.
    WordStyle middle = style("Middle", StyleKind::ParagraphStyle, "Root");
    middle.para.edit().space_after = 99;
    middle.run.edit().italic = true;
    upsert_style(sheet, middle);
    WordStyle leaf = table_style("Leaf", 5, false, "Middle");
    leaf.table->whole_table_borders.emplace().left = line(0x22);
    // Zero is a value that was set, not a missing one, and it has to survive the merge.
    leaf.para.edit().space_after = 0;
    upsert_style(sheet, leaf);

    const auto r = resolve_table_style(sheet, "Leaf");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->run.bold, true);
    EXPECT_FALSE(r->run.italic);
    EXPECT_EQ(r->para.space_after, 0.0f);
    EXPECT_EQ(r->table.row_band_size, 5u);
    // A child that sets only the left side keeps the parent's other sides.
    Borders want = four(0x11);
    // Borders merge side by side along the chain, so the grey 0x22 replaces one side of the four
    // from Root.
    want.left = line(0x22);
    EXPECT_EQ(r->table.whole_table_borders, want);
    EXPECT_EQ(resolve_table_style(sheet, "Middle"), std::nullopt);
}

TEST(TableStyles, StoringAndFetchingConditions) {
    TableStyleProps props;

    // lastRow: the top border is kept apart and joined again.
    TableConditionProps last;
    // Two sides with different greys show where each one ends up when the record is split.
    last.borders.emplace().top = line(1);
    last.borders->bottom = line(2);
    store_table_style_condition(props, C::LastRow, last);
    EXPECT_EQ(props.last_row_top_border, line(1));
    Borders bottom_only;
    bottom_only.bottom = line(2);
    EXPECT_EQ(props.last_row_borders, bottom_only);
    // Fetching has to give back exactly what was stored, although the top border lives in a member
    // of its own.
    EXPECT_EQ(table_style_condition(props, C::LastRow), last);

    TableConditionProps top_only;
    top_only.borders.emplace().top = line(3);
    // A store replaces the earlier record whole: the bottom border from before is gone, and
    // last_row_borders is unset, not an empty set.
    store_table_style_condition(props, C::LastRow, top_only);
    EXPECT_EQ(props.last_row_top_border, line(3));
    EXPECT_EQ(props.last_row_borders, std::nullopt);
    EXPECT_EQ(table_style_condition(props, C::LastRow), top_only);
    EXPECT_FALSE(props.conditions.contains(C::LastRow));

    // firstRow with run properties and shading only: no map entry.
    TableConditionProps first;
    // These two properties have members of their own for the first row, so the map needs no entry
    // for them, yet the fetch still has to join them.
    first.run_props.bold = true;
    first.shading = doc::Rgb{1, 2, 3};
    store_table_style_condition(props, C::FirstRow, first);
    EXPECT_FALSE(props.conditions.contains(C::FirstRow));
    EXPECT_EQ(props.first_row_run.bold, true);
    EXPECT_EQ(table_style_condition(props, C::FirstRow), first);

    // firstRow with only a vertical alignment: an entry holding just that.
    TableConditionProps valign;
    valign.valign = doc::CellVAlign::Bottom;
    // The vertical alignment has no member of its own and goes into the map. The bold from the
    // previous store must vanish, since the new record does not carry it.
    store_table_style_condition(props, C::FirstRow, valign);
    ASSERT_TRUE(props.conditions.contains(C::FirstRow));
    EXPECT_EQ(props.conditions.at(C::FirstRow), valign);
    EXPECT_FALSE(props.first_row_run.bold);

    // band2Horz is kept whole, and an empty record removes it.
    TableConditionProps band;
    band.run_props.italic = true;
    // A border set that is present but empty differs from no set, and the round trip has to keep
    // that difference.
    band.borders.emplace();
    band.shading = doc::Rgb{4, 5, 6};
    store_table_style_condition(props, C::Band2Horz, band);
    EXPECT_EQ(props.conditions.at(C::Band2Horz), band);
    EXPECT_EQ(table_style_condition(props, C::Band2Horz), band);
    // Storing an empty record is how an entry is removed. Fetching it afterwards gives a default
    // record, not an error.
    store_table_style_condition(props, C::Band2Horz, TableConditionProps{});
    EXPECT_FALSE(props.conditions.contains(C::Band2Horz));
    EXPECT_EQ(table_style_condition(props, C::Band2Horz), TableConditionProps{});

    // wholeTable never gives run properties or an alignment.
    props.whole_table_borders = four(7);
    // These values are put straight into the map, past the store function, so the fetch itself has
    // to filter them. It drops the run properties and the alignment, passes fit_text on and takes
    // the borders from the member.
    props.conditions[C::WholeTable].run_props.bold = true;
    props.conditions[C::WholeTable].align = doc::Justification::Center;
    props.conditions[C::WholeTable].fit_text = true;
    const TableConditionProps whole = table_style_condition(props, C::WholeTable);
    EXPECT_TRUE(doc::char_props_is_default(whole.run_props));
    EXPECT_EQ(whole.align, std::nullopt);
    EXPECT_EQ(whole.fit_text, true);
    EXPECT_EQ(whole.borders, four(7));

    EXPECT_TRUE(is_empty_table_condition(TableConditionProps{}));
    TableConditionProps present_empty;
    // A present but empty border set already makes a condition count as not empty.
    present_empty.borders.emplace();
    EXPECT_FALSE(is_empty_table_condition(present_empty));
}

TEST(TableStyles, BorderSetLevels) {
    // Expected rule: a side set in the overlay wins, and an unset side keeps the base's border.
    // With an unset base the overlay's set is taken as it is, even when it is empty.
    Borders bottom;
    bottom.bottom = line(9);
    struct Case {
        const char* what;
        std::optional<Borders> base, overlay, want;
    };
    Borders merged = four(1);
    merged.bottom = line(9);
    const Case cases[] = {
        {"bottom only over four sides", four(1), bottom, merged},
        {"a set over an unset base is taken whole", std::nullopt, bottom, bottom},
        {"an unset overlay keeps the base", four(1), std::nullopt, four(1)},
        {"a present empty set keeps the base's sides", four(1), Borders{}, four(1)},
        {"a present empty set over an unset base", std::nullopt, Borders{}, Borders{}},
        {"unset over unset", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        TableConditionProps base, overlay;
        base.borders = c.base;
        overlay.borders = c.overlay;
        overlay_table_condition_props(base, overlay);
        EXPECT_EQ(base.borders, c.want) << c.what;

        // The same cases run through the table-level overlay as well, because both functions must
        // merge border sets alike.
        TableStyleProps tbase, toverlay;
        tbase.band1_vert_borders = c.base;
        toverlay.band1_vert_borders = c.overlay;
        overlay_table_style_props(tbase, toverlay);
        EXPECT_EQ(tbase.band1_vert_borders, c.want) << c.what;
    }
    // Paragraph border sets are replaced whole.
    doc::ParaProps pbase, poverlay;
    // With a merge by side, three sides of grey 1 would remain. Here just the bottom border may be
    // left.
    pbase.borders = four(1);
    poverlay.borders = bottom;
    overlay_para_props(pbase, poverlay);
    EXPECT_EQ(pbase.borders, bottom);
}

TEST(TableStyles, ConditionOverlay) {
    TableConditionProps base;
    base.valign = doc::CellVAlign::Bottom;
    base.shading = doc::Rgb{1, 1, 1};
    base.shading_binding = doc::ShadingBinding{{{"w:themeFill", "accent1"}}, std::nullopt};
    base.run_props.bold = true;

    // An overlay with nothing set must change nothing in the base.
    TableConditionProps unset;
    overlay_table_condition_props(base, unset);
    EXPECT_EQ(base.valign, doc::CellVAlign::Bottom);

    TableConditionProps overlay;
    overlay.valign = doc::CellVAlign::Center;
    // The new colour comes without a binding, so the old theme binding has to go. Otherwise the
    // base would name accent1 beside a colour that does not belong to it.
    overlay.shading = doc::Rgb{2, 2, 2};
    overlay.run_props.italic = true;
    // An explicit false is a set value and must reach the base, just as true would.
    overlay.fit_text = false;
    overlay_table_condition_props(base, overlay);
    EXPECT_EQ(base.valign, doc::CellVAlign::Center);
    EXPECT_EQ(base.shading, (doc::Rgb{2, 2, 2}));
    EXPECT_EQ(base.shading_binding, std::nullopt);
    EXPECT_EQ(base.run_props.bold, true);
    EXPECT_EQ(base.run_props.italic, true);
    EXPECT_EQ(base.fit_text, false);
}

// A main condition's colour (its member) and binding (its map entry) travel
// together.
TEST(TableStyles, ShadingPairs) {
    const doc::ShadingBinding accent1{{{"w:themeFill", "accent1"}}, std::nullopt};
    const doc::ShadingBinding accent4{{{"w:themeFill", "accent4"}}, std::nullopt};
    TableStyleProps base;
    // The base has one condition with colour and binding, one with a colour alone and one map
    // entry without shading, so each overlay below can be checked for what it must leave alone.
    base.first_row_shading = doc::Rgb{1, 1, 1};
    base.conditions[C::FirstRow].shading_binding = accent1;
    base.band1_vert_shading = doc::Rgb{3, 3, 3};
    base.conditions[C::Band2Vert].fit_text = true;

    TableStyleProps colour_only;
    // Just the colour is given, so the old binding of the first row must be cleared, while the
    // other condition keeps its colour.
    colour_only.first_row_shading = doc::Rgb{2, 2, 2};
    TableStyleProps r1 = base;
    overlay_table_style_props(r1, colour_only);
    EXPECT_EQ(r1.first_row_shading, (doc::Rgb{2, 2, 2}));
    EXPECT_EQ(r1.conditions[C::FirstRow].shading_binding, std::nullopt);
    EXPECT_EQ(r1.band1_vert_shading, (doc::Rgb{3, 3, 3}));

    TableStyleProps binding_only;
    // This is the reverse case: a new binding without a colour clears the colour of band1Vert, and
    // the pair of the first row stays complete.
    binding_only.conditions[C::Band1Vert].shading_binding = accent4;
    TableStyleProps r2 = base;
    overlay_table_style_props(r2, binding_only);
    EXPECT_EQ(r2.band1_vert_shading, std::nullopt);
    EXPECT_EQ(r2.conditions[C::Band1Vert].shading_binding, accent4);
    EXPECT_EQ(r2.first_row_shading, (doc::Rgb{1, 1, 1}));
    EXPECT_EQ(r2.conditions[C::FirstRow].shading_binding, accent1);

    // An overlay with an empty map leaves the base's map alone.
    TableStyleProps r3 = base;
    TableStyleProps bands;
    // Comparing the whole map shows that Band2Vert, which holds no shading, survives as well,
    // while the band size is still taken over.
    bands.row_band_size = 2;
    overlay_table_style_props(r3, bands);
    EXPECT_EQ(r3.conditions, base.conditions);
    EXPECT_EQ(r3.row_band_size, 2u);
}

}  // namespace
}  // namespace tressel::docx

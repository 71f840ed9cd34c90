/*
 * Checks three small table helpers of the docx code against literal expected values: the column
 * count of a table, the lookup of an attribute pair and the text form of a distance in EMU. Each
 * test walks a list of cases and passes the case name or input to the expectation, so a failure
 * tells which case broke. The tests share no state, and row_of builds the rows that the count
 * cases use.
 */
#include "docx/table_columns.h"

#include <string>

#include <gtest/gtest.h>

#include "docx/values.h"
#include "docx/xml.h"

namespace tressel::docx {
namespace {

// Makes one cell per span and stores the numbers unclamped, so a span of 0 or 100 reaches
// table_column_count as given.
doc::Row row_of(std::initializer_list<uint32_t> spans, uint32_t before = 0, uint32_t after = 0) {
    doc::Row r;
    r.props.grid_before = before;
    r.props.grid_after = after;
    for (uint32_t s : spans) {
        doc::Cell c;
        c.props.span = s;
        r.cells.push_back(std::move(c));
    }
    return r;
}

TEST(TableColumns, Count) {
    const struct {
        const char* name;
        size_t grid;
        std::vector<doc::Row> rows;
        uint64_t expected;
    } cases[] = {
        {"no rows", 5, {}, 5},
        {"spans 0, 1 and 2", 0, {row_of({0, 1, 2})}, 4},
        {"a span of 100 counts 63", 0, {row_of({100})}, 63},
        {"grid_before 70 counts 63", 0, {row_of({1}, 70)}, 64},
        {"grid_before 0 counts 0, span 0 counts 1", 0, {row_of({0}, 0, 0)}, 1},
        {"grid_after counts too", 2, {row_of({1, 1}, 1, 2)}, 5},
        {"the grid is wider", 10, {row_of({0, 1, 0, 1}), row_of({1, 1, 1, 1})}, 10},
        {"the widest row wins", 1, {row_of({1}), row_of({63, 63}), row_of({2})}, 126},
    };
    for (const auto& c : cases) {
        doc::Table t;
        // The expected counts follow the number of grid entries, not their width, so one width
        // serves here. A row adds up before, spans and after: 1 + (1 + 1) + 2 = 5 beats a grid of
        // 2.
        t.grid.assign(c.grid, 10.0f);
        t.rows = c.rows;
        EXPECT_EQ(table_column_count(t), c.expected) << c.name;
    }
}

TEST(TableColumns, AttributePair) {
    const auto element = [](std::vector<XmlAttribute> attrs) {
        XmlElement e;
        e.name = "w:rFonts";
        for (auto& a : attrs) e.attributes.push_back(std::move(a));
        return e;
    };
    using P = std::optional<std::pair<std::string, std::string>>;
    // Three bytes per character make 300 bytes, which shows that the limit of 255 counts bytes and
    // not characters.
    const std::string hangul100 = [] {
        std::string s;
        for (int i = 0; i < 100; ++i) s += "\xEA\xB0\x80";
        return s;
    }();
    const struct {
        const char* name;
        XmlElement e;
        std::string_view ask;
        P expected;
    } cases[] = {
        {"255 bytes", element({{"w:ascii", std::string(255, 'a')}}), "w:ascii", P{{"w:ascii", std::string(255, 'a')}}},
        {"256 bytes", element({{"w:ascii", std::string(256, 'a')}}), "w:ascii", std::nullopt},
        {"empty value", element({{"w:ascii", ""}}), "w:ascii", std::nullopt},
        {"absent", element({{"w:hAnsi", "Arial"}}), "w:ascii", std::nullopt},
        {"300 bytes in 100 characters", element({{"w:ascii", hangul100}}), "w:ascii", std::nullopt},
        {"unprefixed fallback keeps the name asked for", element({{"ascii", "Arial"}}), "w:ascii", P{{"w:ascii", "Arial"}}},
        {"a long exact value hides the short one", element({{"w:ascii", std::string(300, 'a')}, {"ascii", "Arial"}}),
         "w:ascii", std::nullopt},
        {"the first of two", element({{"w:hint", "eastAsia"}, {"w:hint", "cs"}}), "w:hint", P{{"w:hint", "eastAsia"}}},
    };
    for (const auto& c : cases) EXPECT_EQ(xml_attr_pair(c.e, c.ask), c.expected) << c.name;
}

// Distances above 20116800 are cut to that number, so 20116801 and the largest uint32_t give the
// same text.
TEST(TableColumns, EmuDistance) {
    const struct {
        uint32_t emu;
        std::string_view text;
    } cases[] = {{0, "0"},
                 {12700, "12700"},
                 {20116800, "20116800"},
                 {20116801, "20116800"},
                 {4294967295u, "20116800"},
                 {7, "7"}};
    for (const auto& c : cases) EXPECT_EQ(format_emu_distance(c.emu), c.text) << c.emu;
}

}  // namespace
}  // namespace tressel::docx

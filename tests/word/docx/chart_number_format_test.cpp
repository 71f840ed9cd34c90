// Number-format codes on chart labels: sections, placeholders, percent,
// scientific notation, literals, and dates and times.
#include "docx/read/chart/number_format.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tressel::docx {
namespace {

// A semicolon ends a section only outside quotes and when no backslash precedes it. The pieces
// keep their quotes and backslashes, and empty pieces are kept too, so ";;" gives three. An
// unclosed quote runs to the end of the code.
TEST(ChartNumberFormat, Sections) {
    using S = std::vector<std::string_view>;
    const std::pair<std::string_view, S> cases[] = {
        {"", S{""}},
        {"0.00", S{"0.00"}},
        {"0;(0)", S{"0", "(0)"}},
        {"0;\"a;b\"0;zero", S{"0", "\"a;b\"0", "zero"}},
        {"0;\\;0", S{"0", "\\;0"}},
        {"0;", S{"0", ""}},
        {";;", S{"", "", ""}},
        {"\"open;", S{"\"open;"}},
        {"0\\", S{"0\\"}},
    };
    for (const auto& [code, want] : cases) EXPECT_EQ(split_format_sections(code), want) << code;
}

// Both 0 and # count once a point has been seen, and quoted text is not skipped: in the fourth
// case one digit before the quote and two inside it make 3. The count stops at 12.
TEST(ChartNumberFormat, Decimals) {
    const std::pair<std::string_view, int> cases[] = {
        {"0", 0}, {"0.00", 2}, {"#,##0.0#", 2}, {"0.0 \"x.00\"", 3}, {".#0#", 3}, {"0.00000000000000000", 12},
        {"General", 0}, {"0.", 0},
    };
    for (const auto& [section, want] : cases) EXPECT_EQ(count_format_decimals(section), want) << section;
}

TEST(ChartNumberFormat, Numbers) {
    // With a scale, the general form takes its decimals from the scale, as axis ticks need: 0.2
    // gives one decimal, 0.25 two, and 1e-7 is held to six. Without one the value becomes a plain
    // label.
    struct Case {
        std::string_view code;
        double value;
        std::optional<double> scale;
        std::string_view want;
    };
    // Scientific form with E+ writes the exponent's sign in both directions, while E- writes it
    // only when negative, so 12345 gives 1.2E4. A second section replaces the minus sign, which
    // turns -5 into (5), but a value as small as -1e-12 counts as zero and uses the first section.
    const Case cases[] = {
        {"0.0%", 0.1234, 1.0, "12.3%"},
        {"#,##0.00", 1234.5, 1.0, "1,234.50"},
        {"#,##0.00", -1234.5, 1.0, "-1,234.50"},
        {"#,##0", 1234567890.0, 1.0, "1,234,567,890"},
        {"#,##0", 999.0, 1.0, "999"},
        {"0.00E+00", 12345.0, 1.0, "1.23E+04"},
        {"0.00E+00", 0.00012, 1.0, "1.20E-04"},
        {"0.00E+00", 0.0, 1.0, "0.00E+00"},
        {"0.0E-0", 12345.0, 1.0, "1.2E4"},
        {"0.0E+000", -0.5, 1.0, "-5.0E-001"},
        {"##0.0E+00%", 12345.0, 1.0, "1.2E+04%"},  // no percent scaling in scientific form
        {"General", 0.6000000001, 0.2, "0.6"},
        {"General", 2.5, 1.0, "2"},
        {"General", 3.5, 1.0, "4"},
        {"General", -0.0001, 1.0, "0"},
        {"General", 0.0, 0.25, "0.00"},
        {"General", 1.0 / 3.0, 1e-7, "0.333333"},
        {"", 7.25, 0.5, "7.2"},
        {"\"Total\"", 7.0, 1.0, "7"},
        {"000-0000", 5551234.0, 1.0, "5551234"},
        {"[$\xE2\x82\xAC-407]#,##0", 1234.0, 1.0, "\xE2\x82\xAC" "1,234"},
        {"[Red]0.0", 2.0, 1.0, "2.0"},
        {"[$USD]0", 2.0, 1.0, "USD2"},
        {"\"$\"#,##0.00\" net\"", 1500.0, 1.0, "$1,500.00 net"},
        {"0 \"m\\\"\"", 3.0, 1.0, "3 m\\"},
        {"\\(0\\)", 4.0, 1.0, "(4)"},
        {"_(0_)", 4.0, 1.0, " 4 "},
        {"*-0", 4.0, 1.0, "4"},
        {"0.0", -0.04, 1.0, "0.0"},  // the sign goes with the digits shown
        {"0.0", -0.06, 1.0, "-0.1"},
        {"0;(0)", -5.0, 1.0, "(5)"},
        {"0", -5.0, 1.0, "-5"},
        {"0;(0)", -1e-12, 1.0, "0"},
        {"0e0", 3.0, 1.0, "3"},  // an 'e' without a sign is a literal, dropped between digits
        {"#.##", 0.5, 1.0, "0.50"},
        // Labels have no scale: the general form is a plain label.
        {"General", 2.5, std::nullopt, "2.5"},
        {"@", 0.25, std::nullopt, "0.25"},
        {"[$-409]General", 1234.5678, std::nullopt, "1234.5678"},
        {"General\" kg\"", -0.0000001, std::nullopt, "0"},
        {"General", 1e15, std::nullopt, "1000000000000000"},
        {"0.0", 2.25, std::nullopt, "2.2"},  // ties to even on the binary value
        {"0.0", 2.35, std::nullopt, "2.4"},  // 2.35000000000000008882
    };
    // The -1 appears only in the failure message, where it stands for a missing scale.
    for (const Case& c : cases)
        EXPECT_EQ(format_number(c.value, c.code, c.scale), c.want)
            << c.code << " " << c.value << " scale " << c.scale.value_or(-1);
}

// Plain labels keep at most six decimals, drop trailing zeros and avoid exponents. A value that
// rounds to zero loses its minus sign.
TEST(ChartNumberFormat, PlainLabels) {
    const std::pair<double, std::string_view> cases[] = {
        {2.5, "2.5"}, {3, "3"}, {-0.0, "0"}, {-0.0000001, "0"}, {1e15, "1000000000000000"},
        {0.1234567, "0.123457"}, {-42, "-42"}, {123456789012.5, "123456789012.5"},
    };
    for (const auto& [v, want] : cases) EXPECT_EQ(plain_label_number(v), want) << v;
}

TEST(ChartNumberFormat, DatesAndTimes) {
    struct Case {
        std::string_view code;
        double value;
        bool date1904;
        std::string_view want;
    };
    // Serial 60 is the nonexistent 29 February 1900, which spreadsheets count as a day. Weekdays
    // run straight through it, Tuesday for 59 and Thursday for 61. An m means minutes next to an
    // hour or second run and a month elsewhere, so "yyyy-mm h:mm" uses both. Times are cut rather
    // than rounded up: 0.99999999 stays at 23:59:59.
    const Case cases[] = {
        {"yyyy-mm-dd", 45000, false, "2023-03-15"},
        {"d mmm yy", 45000, false, "15 Mar 23"},
        {"dddd", 45000, false, "Wednesday"},
        {"ddd d mmmm yyyy", 45000, false, "Wed 15 March 2023"},
        {"mmmmm", 45000, false, "M"},
        {"m/d/yy", 45000, false, "3/15/23"},
        {"h:mm AM/PM", 0.75, false, "6:00 PM"},
        {"hh:mm:ss", 0.75, false, "18:00:00"},
        {"h:mm a/p", 0.25, false, "6:00 A"},
        {"hh AM/PM", 0.0, false, "12 AM"},
        {"h:mm:ss", 0.99999999, false, "23:59:59"},
        {"yyyy-mm h:mm", 45000.5, false, "2023-03 12:00"},
        {"mm:ss", 0.5 + 61.0 / 86400, false, "01:01"},
        {"yyyy-mm-dd", 60, false, "1900-02-29"},
        {"yyyy-mm-dd dddd", 59, false, "1900-02-28 Tuesday"},
        {"yyyy-mm-dd dddd", 61, false, "1900-03-01 Thursday"},
        {"yyyy-mm-dd dddd", 1, false, "1900-01-01 Sunday"},
        {"yyyy-mm-dd dddd", 0, false, "1900-01-00 Saturday"},
        {"yyyy-mm-dd", 0, true, "1904-01-01"},
        {"yyyy-mm-dd", 2958465, false, "9999-12-31"},
        {"\"Day\" d", 45000, false, "Day 15"},
        {"[$-409]d-mmm", 45000, false, "15-Mar"},
        {"[h]:mm", 0.75, false, ":01"},  // no hour run: a month
        {"yyyy-mm-dd;@", 45000, false, "2023-03-15"},
        // Not dates: negative and too large serials, codes without date letters.
        {"yyyy-mm-dd", -1, false, "-1"},
        {"yyyy-mm-dd", 2958466, false, "2958466"},
        {"0.0", 45000, false, "45000.0"},
        {"\"d\"0", 5, false, "d5"},
        {"0.0\\s", 2.5, false, "2.5s"},
        {"General", 2.5, false, "2.5"},
    };
    // No scale is passed, so a value that cannot be a date falls back to its label form, as -1
    // does.
    for (const Case& c : cases)
        EXPECT_EQ(format_chart_value(c.value, c.code, std::nullopt, c.date1904), c.want) << c.code << " " << c.value;
}

// For every 97th serial from 61 to the last day of 9999, every month end and
// every 29 February, the date under "yyyy-mm-dd dddd" equals what Python's
// datetime computes (tests/tools/chart_dates.py).
TEST(ChartNumberFormat, DatesAgreeWithPythonDatetime) {
    const std::filesystem::path script = std::filesystem::path(DREL_SOURCE_DIR) / "tests" / "tools" / "chart_dates.py";
    // The shell starts even when python3 or the script is missing, so popen still succeeds then;
    // the exit status checked at pclose reveals it.
    FILE* p = ::popen(("python3 '" + script.string() + "'").c_str(), "r");
    ASSERT_NE(p, nullptr);
    char line[128];
    size_t rows = 0, mismatches = 0;
    while (std::fgets(line, sizeof line, p)) {
        std::string_view row(line);
        // The last row may come without a newline, so it is removed only when present.
        if (!row.empty() && row.back() == '\n') row.remove_suffix(1);
        const size_t tab = row.find('\t');
        ASSERT_NE(tab, std::string_view::npos) << row;
        const double serial = std::stod(std::string(row.substr(0, tab)));
        const std::string got = format_chart_value(serial, "yyyy-mm-dd dddd", std::nullopt, false);
        // The counter rises only for a differing row, and only the first five are printed, so a
        // systematic error does not flood the log.
        if (got != row.substr(tab + 1) && ++mismatches <= 5) ADD_FAILURE() << row << " gave " << got;
        ++rows;
    }
    EXPECT_EQ(::pclose(p), 0);
    EXPECT_EQ(mismatches, 0u);
    // This catches a script that prints too little yet exits with 0. Every 97th serial gives about
    // 30,500 rows and 8,100 years of month ends about 97,200, so neither group reaches the limit
    // alone.
    EXPECT_GT(rows, 120'000u);
}

}  // namespace
}  // namespace tressel::docx

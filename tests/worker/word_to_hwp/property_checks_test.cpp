// Property checks on the word model's JSON forms: what passes over a
// property (carried, null, false, the default's value), which key is
// reported first, and the blocked item left behind.

#include <gtest/gtest.h>

#include "support/conversion_fixture.h"
#include "worker/word_to_hwp/property_checks.h"

namespace mirn::word_to_hwp {
namespace {

using testing::gap;

// Holds what one check returned beside what it left in the report, since a refusal has to show in
// both.
struct Outcome {
    std::string failure;  // "" on success
    size_t items = 0;
    worker::ReportItem last;
};

// Gives each check a fresh report, so the item count belongs to that call alone. The callers'
// generic lambdas pick the check and its arguments.
template <class F>
Outcome run(F check) {
    worker::ExportReport report;
    const Status s = check(report);
    return {s ? "" : s.error(), report.items.size(), report.items.empty() ? worker::ReportItem{} : report.items.back()};
}

// The table and paragraph checks take the caller's list of carried keys. It is empty here, so the
// default records have to pass on their values and not because a key is listed.
TEST(PropertyChecks, DefaultRecordsPassWhateverIsCarried) {
    EXPECT_EQ(run([](auto& r) { return check_row_props_mapped(r, doc::RowProps{}, "t"); }).failure, "");
    EXPECT_EQ(run([](auto& r) { return check_cell_props_mapped(r, doc::CellProps{}, "c"); }).failure, "");
    EXPECT_EQ(run([](auto& r) { return check_table_props_mapped(r, doc::TableProps{}, {}, "t"); }).failure, "");
    EXPECT_EQ(run([](auto& r) { return check_para_props_mapped(r, doc::ParaProps{}, {}, "p"); }).failure, "");
}

TEST(PropertyChecks, FirstUnmappedKeyInByteOrder) {
    doc::RowProps row;
    row.cant_split = true;
    EXPECT_EQ(run([&](auto& r) { return check_row_props_mapped(r, row, "s0/b1"); }).failure, "");
    row.justification = "center";
    const Outcome refused = run([&](auto& r) { return check_row_props_mapped(r, row, "s0/b1"); });
    EXPECT_EQ(refused.failure, gap("UNMAPPED_PROPERTY_justification"));
    ASSERT_EQ(refused.items, 1u);
    // The item holds the bare reason, while the returned failure is the same reason in its gap()
    // form.
    EXPECT_EQ(refused.last, (worker::ReportItem{"s0/b1", "property", "blocked", "UNMAPPED_PROPERTY_justification"}));

    doc::CellProps cell;
    cell.no_wrap = true;
    // Set after no_wrap, so the order of assignment can't explain the result: keys are compared as
    // text, and the check stops at the first one it refuses.
    cell.fit_text = true;
    EXPECT_EQ(run([&](auto& r) { return check_cell_props_mapped(r, cell, "c"); }).failure,
              gap("UNMAPPED_PROPERTY_fitText"));  // fitText sorts before noWrap
}

// Null and false count as nothing to lose, even where false departs from the default. Zero and
// empty text are real values, so an indent of 0 is refused when nothing carries it.
TEST(PropertyChecks, PassOverRules) {
    const std::array<std::string_view, 1> carried = {"keepNext"};
    const struct {
        const char* name;
        void (*set)(doc::ParaProps&);
        std::string failure;
    } cases[] = {
        {"false flag not carried", [](doc::ParaProps& p) { p.bidi = false; }, ""},
        {"false where the default is true", [](doc::ParaProps& p) { p.widow_control = false; }, ""},
        {"carried key never examined", [](doc::ParaProps& p) { p.keep_next = true; }, ""},
        {"true flag not carried", [](doc::ParaProps& p) { p.bidi = true; }, gap("UNMAPPED_PROPERTY_bidi")},
        {"zero is a value", [](doc::ParaProps& p) { p.indent_left = 0.0f; }, gap("UNMAPPED_PROPERTY_indentLeft")},
        {"empty text is a value", [](doc::ParaProps& p) { p.style = ""; }, gap("UNMAPPED_PROPERTY_style")},
    };
    for (const auto& c : cases) {
        doc::ParaProps props;
        c.set(props);
        EXPECT_EQ(run([&](auto& r) { return check_para_props_mapped(r, props, carried, "p"); }).failure, c.failure)
            << c.name;
    }
}

// 1u, 1 and 1.0 are the same number stored as unsigned, signed and floating point, and they count
// as different. Arrays and objects are compared all the way down, including their length.
TEST(PropertyChecks, JsonEqualityKeepsNumberKinds) {
    EXPECT_TRUE(json_values_equal(doc::Json(1u), doc::Json(1u)));
    EXPECT_FALSE(json_values_equal(doc::Json(1u), doc::Json(1)));
    EXPECT_FALSE(json_values_equal(doc::Json(1u), doc::Json(1.0)));
    EXPECT_TRUE(json_values_equal(doc::Json::parse(R"({"a":[1,{"b":"x"}]})"), doc::Json::parse(R"({"a":[1,{"b":"x"}]})")));
    EXPECT_FALSE(json_values_equal(doc::Json::parse(R"({"a":[1]})"), doc::Json::parse(R"({"a":[1,2]})")));
}

}  // namespace
}  // namespace mirn::word_to_hwp

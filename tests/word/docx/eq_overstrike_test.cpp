/*
 * Checks how an EQ overstrike instruction becomes a list of plain argument texts and an alignment.
 * The first test runs whole instructions through the field parser, the second calls the
 * argument-to-text step by itself. A refused instruction gives an empty optional, not a partly
 * filled field.
 */
#include "docx/eq_overstrike.h"

#include <gtest/gtest.h>

namespace tressel::docx {
namespace {

using A = EqAlignment;

TEST(EqOverstrike, Fields) {
    // With no alignment switch the result is centred, and with two the later one counts, so \ac\al
    // gives Left. Unescaped brackets drop out of the text but still shield their commas: f(x,z)
    // stays one argument, "fx,z".
    const struct {
        std::string_view instr;
        std::optional<EqOverstrikeField> field;
    } cases[] = {
        {"eq \\o\\ac(\u25CB,\u5B57)", EqOverstrikeField{{"\u25CB", "\u5B57"}, A::Centre}},
        {"EQ \\O\\AR(a;b)", EqOverstrikeField{{"a", "b"}, A::Right}},
        {"eq \\o(a,b)", EqOverstrikeField{{"a", "b"}, A::Centre}},
        {"  eq  \\o \\al ( a , b ) \\* MERGEFORMAT", EqOverstrikeField{{" a ", " b "}, A::Left}},
        {"eq \\o\\ac\\al(a,b)", EqOverstrikeField{{"a", "b"}, A::Left}},
        {"eq \\o\\ax(a,b)", std::nullopt},
        {"eq \\o\\ac(a,b", std::nullopt},
        {"eq \\o\\ac a,b)", std::nullopt},
        {"eq \\o\\ac", std::nullopt},
        {"eq \\o\\a", std::nullopt},
        {"eqn \\o(a,b)", std::nullopt},
        {"e \\o(a,b)", std::nullopt},
        {"eq \\x(a,b)", std::nullopt},
        {"eq\\o\\ac(a,b)", EqOverstrikeField{{"a", "b"}, A::Centre}},
        {"eq \\o\\ac(f(x),y)", EqOverstrikeField{{"fx", "y"}, A::Centre}},
        {"eq \\o\\ac(f(x,z),y)", EqOverstrikeField{{"fx,z", "y"}, A::Centre}},
        {"eq \\o\\ac(a\\,b,c)", EqOverstrikeField{{"a,b", "c"}, A::Centre}},
        {"eq \\o\\ac(\\(1\\),\\\\)", EqOverstrikeField{{"(1)", "\\"}, A::Centre}},
        {"eq \\o\\ac(\\s\\up5 x,y)", EqOverstrikeField{{" x", "y"}, A::Centre}},
        {"eq \\o\\ac(\\s\\up 5x,y)", EqOverstrikeField{{"x", "y"}, A::Centre}},
        {"eq \\o()", EqOverstrikeField{{""}, A::Centre}},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_eq_overstrike_field(c.instr), c.field) << c.instr;

    // Seventeen arguments, 0 to 16, still parse, but the list stops at sixteen, so its last entry
    // is 15.
    std::string seventeen = "eq \\o(";
    for (int i = 0; i < 17; ++i) seventeen += (i ? "," : "") + std::to_string(i);
    seventeen += ") trailing (x,y)";
    const auto f = parse_eq_overstrike_field(seventeen);
    ASSERT_TRUE(f);
    ASSERT_EQ(f->arguments.size(), 16u);
    EXPECT_EQ(f->arguments.back(), "15");
}

TEST(EqOverstrike, ArgumentText) {
    EXPECT_EQ(eq_argument_plain_text("\\s\\up5 x"), " x");
    // The sign and decimal point belong to the number after \do, so -2.5 goes with the switch and
    // only x is left.
    EXPECT_EQ(eq_argument_plain_text("\\s\\do-2.5x"), "x");
    EXPECT_EQ(eq_argument_plain_text("a\\"), "a");
    EXPECT_EQ(eq_argument_plain_text("(\\;)"), ";");
    EXPECT_EQ(eq_argument_plain_text("\u5B57"), "\u5B57");
}

}  // namespace
}  // namespace tressel::docx

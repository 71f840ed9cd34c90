// equation-signatures: the exchange framing and its limits.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "cli/equation_signatures.h"
#include "cli/run_drel.h"

namespace drel::cli {
namespace {

// Feeds JSON arrays of equation scripts to the comparison and checks the array that comes back,
// first through the functions and then through the command with its standard input. An element
// that can't be turned into a signature becomes null, while input that isn't an array of strings
// refuses the whole call. The size limit and the writing in pieces are tested as well, and the
// joined pieces must equal what the plain function returns.
TEST(EquationSignatures, Framing) {
    EXPECT_EQ(*equation_signatures_json("[]"), "[]");
    // The signature is itself JSON inside a JSON string, hence the escaped quotes. The blank
    // script gives null, and white space after the array is accepted.
    EXPECT_EQ(*equation_signatures_json("[\"  \", \"a over b\"] \n\t"),
              R"~([null,"{\"Fraction\":{\"denom\":{\"Text\":\"b\"},\"numer\":{\"Text\":\"a\"}}}"])~");
    // These are in turn a number as element, an object, a bare string, text after the array, a
    // byte that isn't valid UTF-8, an unclosed array, a nested array and no input at all.
    for (const char* bad : {"[1]", "{}", "\"a\"", "[\"a\"] x", "[\"\xff\"]", "[", "[[\"a\"]]", ""}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(equation_signatures_json(bad).has_value());
    }
}

TEST(EquationSignatures, Limits) {
    // Two brackets and the blanks between them make exactly the limit, which is still allowed. One
    // more blank is refused, although it would change nothing in the result.
    std::string exact = "[" + std::string(kEquationInputLimit - 2, ' ') + "]";
    EXPECT_EQ(*equation_signatures_json(exact), "[]");
    exact.push_back(' ');
    EXPECT_EQ(equation_signatures_json(exact).error(), "Equation comparison input limit");

    const auto start = std::chrono::steady_clock::now();
    // A parser that called itself for each bracket could run out of stack here, so a quick refusal
    // is asked for.
    EXPECT_FALSE(equation_signatures_json(std::string(1'000'000, '[')).has_value());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
}

// A long output comes in pieces whose joint text is the whole array; a bad
// element late in the input gives its error before any piece; a failing sink
// stops the writing.
TEST(EquationSignatures, StreamedPieces) {
    std::string input = "[";
    for (int i = 0; i < 5000; ++i) input += i ? ",\"sum_{i=1}^n a_i over b\"" : "\"sum_{i=1}^n a_i over b\"";
    input += ']';
    std::string joined;
    size_t pieces = 0;
    ASSERT_TRUE(write_equation_signatures(input, [&](std::string_view piece) {
        joined += piece;
        ++pieces;
        return true;
    }));
    EXPECT_GT(pieces, 2u);
    EXPECT_EQ(joined, *equation_signatures_json(input));

    std::string bad = input;
    // Goes in just before the closing bracket, so everything ahead of the 7 is valid. No piece may
    // have been written by then, which means the whole input is checked before output starts.
    bad.insert(bad.size() - 1, ",7");
    pieces = 0;
    const auto refused = write_equation_signatures(bad, [&](std::string_view) { return ++pieces, true; });
    EXPECT_FALSE(refused.has_value());
    EXPECT_EQ(pieces, 0u);

    pieces = 0;
    // The sink counts its call and then refuses, so exactly one piece is offered.
    const auto stopped = write_equation_signatures(input, [&](std::string_view) { return ++pieces, false; });
    ASSERT_FALSE(stopped.has_value());
    EXPECT_EQ(stopped.error(), "write");
    EXPECT_EQ(pieces, 1u);
}

TEST(EquationSignatures, Command) {
    // The unclosed brace in the second script spoils only that element: it becomes null and the
    // command still succeeds.
    const auto ok = testing::run_drel({"equation-signatures"}, R"~(["x^2", "{a"])~");
    EXPECT_EQ(ok.status, 0);
    EXPECT_EQ(ok.out, R"~(["{\"Superscript\":{\"base\":{\"Text\":\"x\"},\"sup\":{\"Number\":\"2\"}}}",null])~");
    EXPECT_EQ(ok.err, "");

    // The brackets come on top of a full limit of blanks, so the input is two bytes too long.
    const auto over = testing::run_drel({"equation-signatures"}, "[" + std::string(kEquationInputLimit, ' ') + "]");
    EXPECT_EQ(over.status, 1);
    EXPECT_EQ(over.out, "");
    EXPECT_EQ(over.err, "Equation comparison failed: Equation comparison input limit\n");

    const auto number = testing::run_drel({"equation-signatures"}, "[1]");
    EXPECT_EQ(number.status, 1);
    EXPECT_EQ(number.err.rfind("Equation comparison failed: ", 0), 0u);
}

}  // namespace
}  // namespace drel::cli

// Points to HWPUNIT: acceptance ranges, rounding of floats widened to
// double, the 16-bit conversions and the margin order; the geometry of a
// new shape component with its 146 bytes of matrices.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "worker/word_to_hwp/lengths.h"

namespace mirn::word_to_hwp {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
// Stands for a value that is no acceptable length at all, such as NaN, infinity or a number of
// points beyond the accepted range. The code below is for a good length whose count does not fit
// in 16 bits.
const std::string kInvalid = "INVALID_DIMENSION";
const std::string kRange = "DIMENSION_RANGE";

// Turns a count or an error code into one string, so a table can list both kinds of result in a
// single column.
template <class T>
std::string outcome(const std::expected<T, std::string>& r) {
    return r ? std::to_string(*r) : r.error();
}

TEST(Lengths, UnsignedCounts) {
    // Floats of this size lie 2 apart, so 21,474,802 is the very next one after 21,474,800 and the
    // pair pins the upper limit. At 100 units per point it would still fit in 32 signed bits, so
    // the refusal comes from the accepted range and not from overflow.
    const struct {
        float pt;
        std::string want;
    } cases[] = {
        {0.0f, "0"},          {-0.0f, "0"},
        {0.125f, "13"},       // 12.5 rounds away from zero
        {1.005f, "100"},      // the float is 1.00499999…
        {72.0f, "7200"},      {21474800.0f, "2147480000"},
        {21474802.0f, kInvalid}, {-0.01f, kInvalid},
        {kInf, kInvalid},     {kNaN, kInvalid},
    };
    for (const auto& c : cases) EXPECT_EQ(outcome(pt_to_hwpunit(c.pt)), c.want) << c.pt;
}

TEST(Lengths, SignedAndSixteenBitCounts) {
    EXPECT_EQ(outcome(pt_to_signed_hwpunit(-72.0f)), "-7200");
    // Halves round away from zero on the negative side too: -12.5 becomes -13, not -12.
    EXPECT_EQ(outcome(pt_to_signed_hwpunit(-0.125f)), "-13");
    EXPECT_EQ(outcome(pt_to_signed_hwpunit(-21474800.0f)), "-2147480000");
    EXPECT_EQ(outcome(pt_to_signed_hwpunit(-21474802.0f)), kInvalid);
    EXPECT_EQ(outcome(pt_to_signed_hwpunit(kNaN)), kInvalid);

    // 327.67 has no exact float, so the product is only near 32,767 and rounding has to come
    // before the 16-bit check.
    EXPECT_EQ(outcome(pt_to_hwpunit_i16(327.67f)), "32767");
    EXPECT_EQ(outcome(pt_to_hwpunit_i16(327.68f)), kRange);
    EXPECT_EQ(outcome(pt_to_hwpunit_i16(-327.68f)), "-32768");
    EXPECT_EQ(outcome(pt_to_hwpunit_i16(-327.69f)), kRange);
    EXPECT_EQ(outcome(pt_to_hwpunit_i16(1e9f)), kInvalid);  // not DIMENSION_RANGE
}

TEST(Lengths, MarginsAreConvertedInWordOrderAndGivenInHwpOrder) {
    // With left and right both 5.4 points, the result shows that the pairs change places but
    // cannot tell left from right. The next case uses four different values for that.
    const auto m = margins_to_hwpunit_i16({0.0f, 5.4f, 0.0f, 5.4f});
    ASSERT_TRUE(m);
    EXPECT_EQ(*m, (std::array<int16_t, 4>{540, 540, 0, 0}));
    const auto ordered = margins_to_hwpunit_i16({1.0f, 2.0f, 3.0f, 4.0f});  // top, left, bottom, right
    EXPECT_EQ(*ordered, (std::array<int16_t, 4>{200, 400, 100, 300}));  // left, right, top, bottom
    // The top margin comes first in Word order, so its NaN is reported although the left margin of
    // 400 points, 40,000 units, would not fit in 16 bits either.
    EXPECT_EQ(margins_to_hwpunit_i16({kNaN, 400.0f, 0.0f, 0.0f}).error(), kInvalid);
    // The left margin (second) fails before the bottom one (third).
    EXPECT_EQ(margins_to_hwpunit_i16({0.0f, 400.0f, kNaN, 0.0f}).error(), kRange);
}

// Skips the two leading bytes and reads the double at the given index, lowest byte first. The 146
// bytes are 2 + 18 * 8, three matrices of six doubles, which start at indexes 0, 6 and 12.
double matrix_value(const model::Bytes& bytes, size_t index) {
    uint64_t bits = 0;
    // The byte is widened to 64 bits before the shift; as a plain int it could not be shifted by
    // up to 56 places.
    for (int i = 0; i < 8; ++i) bits |= uint64_t{bytes[2 + index * 8 + i]} << (8 * i);
    return std::bit_cast<double>(bits);
}

TEST(Lengths, RenderMatricesKeepTheSignOfAZeroSine) {
    model::ShapeComponent c;
    // An original size of 0 would make the scale 100 / 0, so this case checks that the factor
    // falls back to 1.
    c.org_width = 0;
    c.org_height = 0;
    c.cur_width = 100;
    c.cur_height = 50;
    c.rotation_center_x = 50;
    c.rotation_center_y = 25;
    build_render_matrices(c);
    ASSERT_EQ(c.raw_matrix.size(), 146u);
    EXPECT_EQ(c.raw_matrix[0], 1);
    EXPECT_EQ(c.raw_matrix[1], 0);
    EXPECT_EQ(matrix_value(c.raw_matrix, 6), 1.0);   // sx: an original width of 0 scales by 1
    EXPECT_EQ(matrix_value(c.raw_matrix, 10), 1.0);  // sy
    const double rotation[6] = {1.0, -0.0, 0.0, 0.0, 1.0, 0.0};
    for (size_t i = 0; i < 6; ++i) {
        const double v = matrix_value(c.raw_matrix, 12 + i);
        EXPECT_EQ(v, rotation[i]) << i;
        // The comparison above treats 0.0 and -0.0 as equal, so the sign bit needs a check of its
        // own.
        EXPECT_EQ(std::signbit(v), std::signbit(rotation[i])) << i;
    }
}

// Sizes turn into units at 100 per point, the centre is half of each (3,600 and 1,800), and
// original and current size are equal, so the scale matrix is the identity even though the object
// is rotated.
TEST(Lengths, ShapeComponentOfARotatedObject) {
    doc::Float placement;
    placement.rot = 90.0f;
    const auto c = new_shape_component(72.0f, 36.0f, placement);
    ASSERT_TRUE(c) << c.error();
    EXPECT_EQ(c->org_width, 7200u);
    EXPECT_EQ(c->cur_width, 7200u);
    EXPECT_EQ(c->org_height, 3600u);
    EXPECT_EQ(c->cur_height, 3600u);
    EXPECT_EQ(c->rotation_center_x, 3600);
    EXPECT_EQ(c->rotation_center_y, 1800);
    EXPECT_EQ(c->rotation, 90);
    ASSERT_EQ(c->raw_matrix.size(), 146u);
    const double scale[6] = {1, 0, 0, 0, 1, 0};
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(matrix_value(c->raw_matrix, 6 + i), scale[i]) << i;

    // Whole turns are dropped (450 gives 90), a negative angle keeps its sign, and halves round
    // away from zero. An angle that is not finite counts as no rotation, whereas a width of NaN is
    // an error.
    const struct {
        float rot;
        int16_t want;
    } rotations[] = {{-90.0f, -90}, {450.0f, 90}, {45.5f, 46}, {-45.5f, -46}, {kNaN, 0}, {kInf, 0}};
    for (const auto& r : rotations) {
        placement.rot = r.rot;
        EXPECT_EQ(new_shape_component(1.0f, 1.0f, placement)->rotation, r.want) << r.rot;
    }
    EXPECT_EQ(new_shape_component(kNaN, 1.0f, {}).error(), kInvalid);
    EXPECT_EQ(new_shape_component(1.0f, -1.0f, {}).error(), kInvalid);
}

}  // namespace
}  // namespace mirn::word_to_hwp

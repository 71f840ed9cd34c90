/*
 * Checks how fonts carried inside a document are read, measured and limited. The tests build font
 * bytes in memory with build_font, hand them to load_font_face and look at the facts, advances and
 * text widths the face then gives. Character spacing goes straight from raw bytes through
 * char_spacing_runs. The last test runs load_embedded_fonts, which fills doc_info.embedded_fonts
 * from the document's binary items.
 */
#include "renderer/embedded_font.h"

#include <gtest/gtest.h>

#include <cmath>
#include <regex>

#include "model/document.h"
#include "renderer/font_fixture.h"
#include "renderer/layout/text_measurement.h"

namespace drel::text {
namespace {

using testing::build_font;
using testing::FontSpec;

std::shared_ptr<const std::vector<uint8_t>> shared(std::vector<uint8_t> v) {
    return std::make_shared<const std::vector<uint8_t>>(std::move(v));
}

TEST(EmbeddedFont, LoadsFacts) {
    FontSpec spec;
    spec.family_names = {u"Fixture Sans", u"픽스처 산스"};
    spec.weight = 700;
    // Bit 5 of fsSelection is the bold flag and bit 0 the italic one.
    spec.fs_selection = 0x20;
    spec.advances = {{U'A', 1000}};
    const auto bytes = shared(build_font(spec));
    const auto face = load_font_face(7, bytes);
    ASSERT_TRUE(face);
    EXPECT_EQ(face->bin_data_id, 7);
    EXPECT_EQ(face->units_per_em, 2048);
    EXPECT_EQ(face->weight, 700);
    EXPECT_TRUE(face->bold);
    EXPECT_FALSE(face->italic);
    EXPECT_EQ(face->family_names, (std::vector<std::string>{"Fixture Sans", "픽스처 산스"}));
    EXPECT_TRUE(std::regex_match(face->key, std::regex("drel-embedded-[0-9a-f]{16}-" +
                                                       std::to_string(bytes->size()))));
    // The key comes from the bytes alone, so the item id 7 plays no part in it.
    EXPECT_EQ(face->key, embedded_font_key(*bytes));
}

TEST(EmbeddedFont, Os2AndPostVariants) {
    FontSpec none;
    none.os2_length.reset();
    auto f = load_font_face(1, shared(build_font(none)));
    ASSERT_TRUE(f);
    EXPECT_EQ(f->weight, 400);
    EXPECT_FALSE(f->bold);

    FontSpec tiny;
    // The weight sits at byte 4 of the OS/2 table, so a 4-byte table ends just before it. The
    // result is then 0, not the 400 of a font without the table.
    tiny.os2_length = 4;
    f = load_font_face(1, shared(build_font(tiny)));
    ASSERT_TRUE(f);
    EXPECT_EQ(f->weight, 0);

    FontSpec short_os2;  // weight readable, fsSelection not
    // fsSelection starts at byte 62, past these 40 bytes, so the bold and italic bits of 0x21 must
    // not show up.
    short_os2.os2_length = 40;
    short_os2.fs_selection = 0x21;
    short_os2.weight = 300;
    f = load_font_face(1, shared(build_font(short_os2)));
    EXPECT_EQ(f->weight, 300);
    EXPECT_FALSE(f->bold);
    EXPECT_FALSE(f->italic);

    FontSpec slanted;
    // The angle is 16.16 fixed point, here -12 degrees. A slant in the post table or the
    // fsSelection bit is each enough for italic.
    slanted.italic_angle = int32_t(-12 << 16);
    f = load_font_face(1, shared(build_font(slanted)));
    EXPECT_TRUE(f->italic);

    FontSpec upright;
    upright.italic_angle = 0;
    upright.fs_selection = 0x01;
    f = load_font_face(1, shared(build_font(upright)));
    EXPECT_TRUE(f->italic);
}

TEST(EmbeddedFont, RejectsGarbage) {
    EXPECT_FALSE(load_font_face(1, shared({})));
    // A bare 12-byte header that announces 200 tables with no records behind it.
    EXPECT_FALSE(load_font_face(1, shared({0, 1, 0, 0, 0, 200, 0, 0, 0, 0, 0, 0})));
    std::vector<uint8_t> bytes = build_font(FontSpec{});
    bytes.resize(40);  // directory cut short
    EXPECT_FALSE(load_font_face(1, shared(bytes)));
    EXPECT_FALSE(load_font_face(1, nullptr));
}

TEST(EmbeddedFont, Advances) {
    FontSpec spec;
    spec.advances = {{U'A', 1000}, {U' ', 300}};
    const auto face = load_font_face(1, shared(build_font(spec)));
    ASSERT_TRUE(face);
    // 12 x 1000 x 75 / 2048 = 439.45 -> 439/75 px.
    EXPECT_DOUBLE_EQ(*face_glyph_advance(*face, U'A', 12, false), 439.0 / 75.0);
    // A space is half an em unless the font's own space is asked for.
    EXPECT_DOUBLE_EQ(*face_glyph_advance(*face, U' ', 12, false), 6.0);
    // 12 x 300 x 75 / 2048 = 131.8, cut to 131, gives 131/75 px.
    EXPECT_DOUBLE_EQ(*face_glyph_advance(*face, U' ', 12, true), std::trunc(12 * 300 * 75.0 / 2048) / 75.0);
    EXPECT_FALSE(face_glyph_advance(*face, U'Z', 12, false));
    EXPECT_FALSE(face_glyph_advance(*face, U'Z', 12, false));
    // The missing glyph leaves an entry too, so the cache also remembers misses.
    EXPECT_EQ(face->advance_cache.count(U'Z'), 1u);

    // Measurement asks the face first and falls back for what it lacks.
    TextStyle st;
    st.font_family = "Arial";
    st.font_size = 12;
    st.font_face = face;
    EXPECT_DOUBLE_EQ(measure_text_width("A", st), 439.0 / 75.0);
    EXPECT_DOUBLE_EQ(measure_text_width("B", st), 8.0);  // Arial's B: 1366/2048 at 12 px
}

TEST(EmbeddedFont, CharSpacingRuns) {
    FontSpec spec;
    spec.units_per_em = 1000;
    // With 1000 units per em, a glyph at 10 px is 10 px wide, so 3 px of spacing is 30 %.
    // Neighbours with equal percentages share one run.
    spec.advances = {{U'a', 1000}, {U'b', 1000}, {U'\t', 1000}};
    const auto bytes = build_font(spec);
    using Runs = std::vector<std::pair<uint32_t, int8_t>>;
    EXPECT_EQ(char_spacing_runs("ab", bytes, 10, 0), (Runs{{0, 0}}));
    EXPECT_EQ(char_spacing_runs("", bytes, 10, 3), (Runs{{0, 0}}));
    EXPECT_EQ(char_spacing_runs("ab", bytes, 10, 3), (Runs{{0, 30}}));
    // 'x' has no glyph: fallback width 1 column x 10 x 0.5 = 5 px -> 60 %, clamped to 50.
    EXPECT_EQ(char_spacing_runs("a\tx", bytes, 10, 3), (Runs{{0, 30}, {9, 50}}));
    // Unreadable font: every cluster falls back; a wide character counts two columns.
    EXPECT_EQ(char_spacing_runs("가a", {1, 2, 3}, 10, 2), (Runs{{0, 20}, {1, 40}}));
    // -100 px on a 10 px glyph would be -1000 %, clamped to -50.
    EXPECT_EQ(char_spacing_runs("ab", bytes, 10, -100), (Runs{{0, -50}}));
}

}  // namespace
}  // namespace drel::text

namespace drel::text {
namespace {

model::BinDataContent font_item(uint16_t id, size_t size, std::string ext) {
    std::vector<uint8_t> bytes = testing::build_font(testing::FontSpec{});
    // Pads with zeros up to the wanted size. A larger font keeps its length, since cutting it
    // would break its tables.
    if (bytes.size() < size) bytes.resize(size, 0);
    return model::BinDataContent::in_memory(id, std::move(bytes), std::move(ext));
}

// The 40 MiB font is refused for its size, "ttc" for its extension and the three bytes as
// unreadable. Extensions match in any letter case.
TEST(EmbeddedFont, DocumentLimits) {
    constexpr size_t kMiB = 1 << 20;
    model::HwpDocument doc;
    doc.bin_data_contents.push_back(font_item(1, 40 * kMiB, "ttf"));
    doc.bin_data_contents.push_back(font_item(2, 1000, "TTF"));
    doc.bin_data_contents.push_back(font_item(3, 1000, "ttc"));
    doc.bin_data_contents.push_back(font_item(4, 1000, "OtF"));
    doc.bin_data_contents.push_back(model::BinDataContent::in_memory(5, {1, 2, 3}, "ttf"));
    load_embedded_fonts(doc);
    ASSERT_EQ(doc.doc_info.embedded_fonts.size(), 2u);
    EXPECT_EQ(doc.doc_info.embedded_fonts[0]->bin_data_id, 2);
    EXPECT_EQ(doc.doc_info.embedded_fonts[1]->bin_data_id, 4);

    model::HwpDocument five;
    for (uint16_t i = 1; i <= 5; ++i) five.bin_data_contents.push_back(font_item(i, 30 * kMiB, "ttf"));
    load_embedded_fonts(five);
    // 30 MiB passes for a single font, but after four of them (120 MiB) the fifth is left out.
    ASSERT_EQ(five.doc_info.embedded_fonts.size(), 4u);
    EXPECT_EQ(five.doc_info.embedded_fonts[3]->bin_data_id, 4);
}

}  // namespace
}  // namespace drel::text

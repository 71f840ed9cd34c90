// Character overlaps as groups of text-box shapes (one component: the shape alone).

#include <gtest/gtest.h>

#include "support/ir_builder.h"

namespace mirn::hwp_to_word {
namespace {

using namespace testing;

// Only these three fields are set; the rest keep the model's defaults, so a test that needs sizes
// or char shapes fills them in afterwards. stacked turns into expansion 1, which puts the
// components on top of each other instead of side by side.
model::CharOverlap overlap(std::vector<char32_t> chars, uint8_t border, bool stacked = false) {
    model::CharOverlap o;
    o.chars = std::move(chars);
    o.border_type = border;
    o.expansion = stacked ? 1 : 0;
    return o;
}

// Unwraps the result and the optional without a check, so assert both first. std::get throws when
// the overlap had one component and came back as a bare shape. The reference points into r, which
// must outlive it.
const doc::obj::Group& group_of(const Result<std::optional<doc::InlineObject>>& r) {
    return std::get<doc::obj::Group>((*r)->v);
}

// A shape holds no text itself: its story is a key into the document's parts, and the text sits in
// the first block there. A shape without a story must not be passed, and a block of another type
// than Paragraph throws.
std::string shape_text(const Fixture& fx, const doc::obj::Shape& s) {
    return std::get<doc::Paragraph>(fx.ctx.document.parts.at(*s.story).blocks.at(0)->v).text;
}

std::string story_text(const Fixture& fx, const doc::GroupChild& c) {
    return shape_text(fx, std::get<doc::obj::Shape>(c.obj->v));
}

// The component texts: of each group member, or of the one shape.
std::vector<std::string> texts_of(const Fixture& fx, const Result<std::optional<doc::InlineObject>>& r) {
    std::vector<std::string> out;
    // The else belongs to this if, since the loop body has no if of its own. Both forms end as a
    // list, so a test can compare texts without knowing whether a group was made.
    if (const auto* g = std::get_if<doc::obj::Group>(&(*r)->v))
        for (const auto& c : g->children) out.push_back(story_text(fx, c));
    else out.push_back(shape_text(fx, std::get<doc::obj::Shape>((*r)->v)));
    return out;
}

TEST(CharOverlap, EmptyAndLimits) {
    Fixture fx;
    // No characters is a success that holds no object, even with border 9, and it leaves the
    // report untouched. The caller thus has to tell an empty optional from an error.
    auto none = convert_char_overlap_to_word(fx.ctx, overlap({}, 9));
    ASSERT_TRUE(none && !*none);
    EXPECT_TRUE(fx.report.items.empty());
    // 1024 characters is the last accepted count and 1025 the first refused. The border type has
    // its own range but shares the error code, as border 7 with a single character shows.
    EXPECT_TRUE(convert_char_overlap_to_word(fx.ctx, overlap(std::vector<char32_t>(1024, U'a'), 0)));
    EXPECT_EQ(convert_char_overlap_to_word(fx.ctx, overlap(std::vector<char32_t>(1025, U'a'), 0)).error(), "CHAR_OVERLAP_LIMIT");
    EXPECT_EQ(convert_char_overlap_to_word(fx.ctx, overlap({U'a'}, 7)).error(), "CHAR_OVERLAP_LIMIT");
}

TEST(CharOverlap, ShapesTextAndReport) {
    {
        Fixture fx;
        // Two items are already in the report, so the new item's id comes out as overlap/2: the
        // number is the count of items before it.
        fx.report.items.resize(2);
        auto r = convert_char_overlap_to_word(fx.ctx, overlap({U'1', U'2'}, 2));
        ASSERT_TRUE(r && *r);
        const doc::obj::Group& g = group_of(r);
        // Two components of 10 pt side by side make a frame 20 wide and still 10 high. Member i
        // starts at 10 * i, so at 0 and 10.
        EXPECT_FLOAT_EQ(g.w, 20.0f);
        EXPECT_FLOAT_EQ(g.ch_h, 10.0f);
        EXPECT_EQ(g.float_.alt.text, "12");
        ASSERT_EQ(g.children.size(), 2u);
        for (size_t i = 0; i < 2; ++i) {
            const auto& s = std::get<doc::obj::Shape>(g.children[i].obj->v);
            EXPECT_EQ(s.kind, doc::ShapeKind::Ellipse);
            EXPECT_FLOAT_EQ(g.children[i].x, 10.0f * static_cast<float>(i));
            // Border 2 is the inverted look: the ellipse is filled black, so the text run checked
            // below has to be white to be readable.
            EXPECT_EQ(std::get<doc::SolidFill>(*s.fill).color, (doc::Rgb{0, 0, 0}));
            EXPECT_EQ(s.stroke, (doc::Rgb{0, 0, 0}));
            EXPECT_FLOAT_EQ(s.stroke_width, 0.6f);
            const doc::StoryPart& story = fx.ctx.document.parts.at(*s.story);
            EXPECT_TRUE(story.body.no_wrap);
            EXPECT_EQ(story.body.anchor, doc::TextBodyAnchor::Center);
            const auto& p = std::get<doc::Paragraph>(story.blocks.at(0)->v);
            EXPECT_EQ(p.runs.at(0).props->color, (doc::Color{doc::Rgb{255, 255, 255}}));
            EXPECT_FLOAT_EQ(*p.runs.at(0).props->size, 10.0f);
            EXPECT_EQ(p.props.align, doc::Justification::Center);
        }
        EXPECT_EQ(fx.report.items.back(),
                  (worker::ReportItem{"overlap/2", "characterComposition", "native-decomposed", "NATIVE_EDITABLE_CHAR_COMPOSITION"}));
        // The group counts as one shape however many members it has, while the text counter goes
        // up by each of the two characters.
        EXPECT_EQ(fx.report.source.shapes, 1u);
        EXPECT_EQ(fx.report.source.textCharacters, 2u);
    }
    {
        Fixture fx;
        auto r = convert_char_overlap_to_word(fx.ctx, overlap({U'a', U'b'}, 0, true));
        const doc::obj::Group& g = group_of(r);
        // Stacked components share one place: both members sit at x 0 and the frame stays one
        // component wide, 10 instead of 20.
        EXPECT_FLOAT_EQ(g.w, 10.0f);
        for (const auto& c : g.children) {
            const auto& s = std::get<doc::obj::Shape>(c.obj->v);
            EXPECT_EQ(s.kind, doc::ShapeKind::TextBox);
            EXPECT_FALSE(s.fill);
            EXPECT_FALSE(s.stroke);
            EXPECT_FLOAT_EQ(c.x, 0.0f);
        }
    }
    // The number of expected texts also tells the form of the result: more than one means a group,
    // exactly one means the bare shape.
    struct Text {
        std::vector<char32_t> chars;
        uint8_t border;
        std::vector<std::string> texts;
    };
    // With border 1 the circled digit gives a plain 3, as the ellipse already draws the circle;
    // with border 0 the glyph has to keep its own circle. The two code points of the merged number
    // make one text and so no group.
    const Text texts[] = {
        {{U'③'}, 1, {"3"}},
        {{U'③'}, 0, {"③"}},
        {{0xF012B}, 0, {"(인)"}},
        {{0xF02D0}, 0, {"3"}},
        // Positional digit glyphs make one number, in either order.
        {{0xF0292, 0xF0289}, 3, {"10"}},
        // Not a Unicode scalar value: the replacement character.
        {{0xD800, 0x110000}, 0, {"\xEF\xBF\xBD", "\xEF\xBF\xBD"}},
    };
    for (const Text& t : texts) {
        Fixture fx;
        auto r = convert_char_overlap_to_word(fx.ctx, overlap(t.chars, t.border));
        ASSERT_TRUE(r && *r);
        EXPECT_EQ(texts_of(fx, r), t.texts);
        EXPECT_EQ(std::holds_alternative<doc::obj::Group>((*r)->v), t.texts.size() > 1);
    }
}

// One component is its one shape in the group's frame, not a group of one.
TEST(CharOverlap, OneComponentIsItsShape) {
    // alt and text differ on purpose: alt keeps the source characters as UTF-8 in their given
    // order, while text is what the shape shows. In the last row alt holds two private-use
    // characters and text is 10.
    struct Case {
        std::vector<char32_t> chars;
        uint8_t border;
        doc::ShapeKind kind;
        const char* alt;
        const char* text;
    };
    const Case cases[] = {
        {{U'③'}, 1, doc::ShapeKind::Ellipse, "③", "3"},
        {{U'가'}, 3, doc::ShapeKind::Rectangle, "가", "가"},
        {{U'A'}, 0, doc::ShapeKind::TextBox, "A", "A"},
        {{0xF0292, 0xF0289}, 5, doc::ShapeKind::Triangle, "\xF3\xB0\x8A\x92\xF3\xB0\x8A\x89", "10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Fixture fx;
        auto r = convert_char_overlap_to_word(fx.ctx, overlap(c.chars, c.border));
        ASSERT_TRUE(r && *r);
        const auto* s = std::get_if<doc::obj::Shape>(&(*r)->v);
        ASSERT_TRUE(s);
        EXPECT_EQ(s->kind, c.kind);
        EXPECT_FLOAT_EQ(s->w, 10.0f);
        EXPECT_FLOAT_EQ(s->h, 10.0f);
        EXPECT_EQ(s->float_.wrap, doc::WrapKind::Inline);
        EXPECT_EQ(s->float_.alt.text, c.alt);
        EXPECT_EQ(shape_text(fx, *s), c.text);
        EXPECT_EQ(fx.report.items.back().reasonCode, "NATIVE_EDITABLE_CHAR_COMPOSITION");
        EXPECT_EQ(fx.report.source.shapes, 1u);
    }
}

TEST(CharOverlap, SizesAndCharShapes) {
    model::HwpDocument d = small_document();
    model::CharShape big = d.doc_info.char_shapes[0];
    // Sizes are in hundredths of a point, so 2000 is 20 pt. The shape gets index 1, behind the one
    // small_document brings.
    big.base_size = 2000;
    d.doc_info.char_shapes.push_back(big);
    Fixture fx(d);
    model::CharOverlap o = overlap({U'a', U'b', U'c'}, 3);
    o.inner_char_size = 50;
    // 0xFFFFFFFF stands for no char shape and is passed over, so index 1 sets the base size. With
    // an inner size of 50 percent the text is 20 * 50 / 100 = 10 pt in a shape that stays 20 wide,
    // also for the third character, which has no id in the list.
    o.char_shape_ids = {0xFFFFFFFF, 1};
    auto r = convert_char_overlap_to_word(fx.ctx, o);
    ASSERT_TRUE(r && *r);
    const doc::obj::Group& g = group_of(r);
    // The base char shape is the first given (1, 20 pt); sizes halve, shapes do not.
    EXPECT_FLOAT_EQ(g.h, 20.0f);
    for (size_t i = 0; i < 3; ++i) {
        const auto& s = std::get<doc::obj::Shape>(g.children[i].obj->v);
        EXPECT_FLOAT_EQ(s.w, 20.0f);
        const auto& p = std::get<doc::Paragraph>(fx.ctx.document.parts.at(*s.story).blocks.at(0)->v);
        EXPECT_FLOAT_EQ(*p.runs.at(0).props->size, 10.0f) << i;
    }
}

}  // namespace
}  // namespace mirn::hwp_to_word

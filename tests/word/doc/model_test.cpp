// Model checks: chart-format validity, effect clean-up, equality, digests,
// shared blocks and deep nesting.
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>

#include <gtest/gtest.h>

#include "support/temp_dir.h"
#include "word/doc/serialize.h"

using namespace tressel::doc;

namespace {

// Checks the word model at its edges: number ranges, NaN, shared storage, digests and depth.
// Tables of small setters change one member of a default chart format, run or property set and
// state the expected verdict. Sharing is observed through the addresses of the values behind
// copied handles, before and after a change. The digest tests build the same shape in two field
// orders and compare the hash with that of an external tool, and the last test nests groups,
// tables and fractions deeply before writing them as JSON.
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// The colour is fixed to black and the last flag to false, leaving the four numbers to vary.
Shadow shadow(float transparency, float blur, float distance, float angle) {
    return Shadow{{0, 0, 0}, transparency, blur, distance, angle, false};
}

}  // namespace

TEST(ChartAreaFormat, ValidityCases) {
    struct Case {
        const char* name;
        std::function<void(ChartAreaFormat&)> set;
        bool valid;
    };
    // Each range is probed on and just past its ends. Gradient angles include 360 but shadow
    // angles stop short of it. Line width may be 0, while glow size, soft edge and layout width
    // must be above 0. Layout x and y may lie from -1 to 2. NaN and infinity have to fail, which a
    // check written as "reject if below or above" would miss for NaN.
    const Case cases[] = {
        {"nothing set", [](ChartAreaFormat&) {}, true},
        {"colours are not tested", [](ChartAreaFormat& f) { f.fill = Rgb{1, 2, 3}; f.overlay = true; }, true},
        {"gradient 0", [](ChartAreaFormat& f) { f.gradient_angle = 0; }, true},
        {"gradient 360", [](ChartAreaFormat& f) { f.gradient_angle = 360; }, true},
        {"gradient 360.1", [](ChartAreaFormat& f) { f.gradient_angle = 360.1f; }, false},
        {"gradient -1", [](ChartAreaFormat& f) { f.gradient_angle = -1; }, false},
        {"gradient NaN", [](ChartAreaFormat& f) { f.gradient_angle = kNaN; }, false},
        {"line 50", [](ChartAreaFormat& f) { f.line_width = 50; }, true},
        {"line 50.5", [](ChartAreaFormat& f) { f.line_width = 50.5f; }, false},
        {"line 0", [](ChartAreaFormat& f) { f.line_width = 0; }, true},
        {"line infinite", [](ChartAreaFormat& f) { f.line_width = kInf; }, false},
        {"font 0.5", [](ChartAreaFormat& f) { f.font_size = 0.5f; }, false},
        {"font 1", [](ChartAreaFormat& f) { f.font_size = 1; }, true},
        {"font 200", [](ChartAreaFormat& f) { f.font_size = 200; }, true},
        {"font 201", [](ChartAreaFormat& f) { f.font_size = 201; }, false},
        {"layout bounds", [](ChartAreaFormat& f) { f.layout = Quad{-1, 2, 2, 0.01f}; }, true},
        {"layout width 0", [](ChartAreaFormat& f) { f.layout = Quad{0, 0, 0, 1}; }, false},
        {"layout x -1.01", [](ChartAreaFormat& f) { f.layout = Quad{-1.01f, 0, 1, 1}; }, false},
        {"layout y 2.01", [](ChartAreaFormat& f) { f.layout = Quad{0, 2.01f, 1, 1}; }, false},
        {"layout height 2.5", [](ChartAreaFormat& f) { f.layout = Quad{0, 0, 1, 2.5f}; }, false},
        {"layout NaN", [](ChartAreaFormat& f) { f.layout = Quad{0, 0, kNaN, 1}; }, false},
        {"shadow in range", [](ChartAreaFormat& f) { f.effects.shadow = shadow(100, 100, 200, 359.5f); }, true},
        {"shadow angle 360", [](ChartAreaFormat& f) { f.effects.shadow = shadow(0, 0, 0, 360); }, false},
        {"shadow angle -1", [](ChartAreaFormat& f) { f.effects.shadow = shadow(0, 0, 0, -1); }, false},
        {"shadow transparency NaN", [](ChartAreaFormat& f) { f.effects.shadow = shadow(kNaN, 0, 0, 0); }, false},
        {"shadow blur 101", [](ChartAreaFormat& f) { f.effects.shadow = shadow(0, 101, 0, 0); }, false},
        {"shadow distance 201", [](ChartAreaFormat& f) { f.effects.shadow = shadow(0, 0, 201, 0); }, false},
        {"glow 0", [](ChartAreaFormat& f) { f.effects.glow = Glow{{}, 0, 0}; }, false},
        {"glow 150", [](ChartAreaFormat& f) { f.effects.glow = Glow{{}, 150, 100}; }, true},
        {"glow 151", [](ChartAreaFormat& f) { f.effects.glow = Glow{{}, 151, 0}; }, false},
        {"glow transparency -1", [](ChartAreaFormat& f) { f.effects.glow = Glow{{}, 5, -1}; }, false},
        {"soft edge 0", [](ChartAreaFormat& f) { f.effects.soft_edge = 0.0f; }, false},
        {"soft edge 100", [](ChartAreaFormat& f) { f.effects.soft_edge = 100.0f; }, true},
        {"soft edge NaN", [](ChartAreaFormat& f) { f.effects.soft_edge = kNaN; }, false},
    };
    for (const auto& c : cases) {
        // A fresh default for each case, so a value set by one setter cannot affect the next
        // verdict.
        ChartAreaFormat f;
        c.set(f);
        EXPECT_EQ(is_valid_chart_area_format(f), c.valid) << c.name;
    }
}

TEST(ChartAreaFormat, EffectCleanUp) {
    ShapeEffects e;
    // Mixes the two kinds of repair. Values that are not finite fall back to a default, 60 for
    // transparency, 0 for blur and 45 for the angle, while a finite value out of range moves to
    // the nearest end, so the distance -5 becomes 0.
    e.shadow = Shadow{{1, 2, 3}, kNaN, kInf, -5, kNaN, true};
    // The size is finite and is cut to 150, the transparency is NaN and takes the default 60.
    e.glow = Glow{{4, 5, 6}, 200, kNaN};
    e.soft_edge = 150.0f;
    ShapeEffects c = sanitize_shape_effects(e);
    ASSERT_TRUE(c.shadow && c.glow && c.soft_edge);
    EXPECT_EQ(c.shadow->transparency, 60);
    EXPECT_EQ(c.shadow->blur, 0);
    EXPECT_EQ(c.shadow->distance, 0);
    EXPECT_EQ(c.shadow->angle, 45);
    EXPECT_EQ(c.shadow->color, (Rgb{1, 2, 3}));
    EXPECT_TRUE(c.shadow->rot_with_shape);
    EXPECT_EQ(c.glow->size, 150);
    EXPECT_EQ(c.glow->transparency, 60);
    EXPECT_EQ(*c.soft_edge, 100);

    struct Angle {
        float in, out;
    };
    // Angles wrap into 0 up to but not including 360, so -90 gives 270. Large ones are first
    // capped at 1000000: 2e6 then leaves 1000000 - 999720 = 280, where wrapping it directly would
    // leave 200. For -1e-6, adding 360 in float rounds to 360 itself, which must come out as 0.
    for (auto a : {Angle{-90, 270}, Angle{720, 0}, Angle{370, 10}, Angle{-360, 0}, Angle{2e6f, 1000000.0f - 2777 * 360.0f},
                   Angle{-1e-6f, 0}}) {
        ShapeEffects s;
        s.shadow = shadow(0, 0, 0, a.in);
        EXPECT_FLOAT_EQ(sanitize_shape_effects(s).shadow->angle, a.out) << a.in;
    }
    ShapeEffects none;
    // A glow without a usable size and a negative soft edge are removed altogether, not clamped,
    // so the result equals empty effects.
    none.glow = Glow{{}, kNaN, 0};
    none.soft_edge = -1.0f;
    EXPECT_EQ(sanitize_shape_effects(none), ShapeEffects{});
}

TEST(WordModelEquality, MemberWiseAndNaNNeverEqual) {
    CharProps a, b;
    EXPECT_TRUE(char_props_is_default(a));
    a.size = kNaN;
    b.size = kNaN;
    EXPECT_FALSE(a == b);
    // A NaN size is still a set size, so the properties are not default and the run below must
    // write them out.
    EXPECT_FALSE(char_props_is_default(a));
    EXPECT_TRUE(serialize_run(tressel::doc::Run{1, a}).contains("props"));

    // Through boxes: equal values in separate boxes compare equal.
    CharProps c, d;
    c.fmt_change = PropChange<CharProps>{1, {}};
    d.fmt_change = PropChange<CharProps>{1, {}};
    EXPECT_EQ(c, d);
    // Writes through the box of d alone. If the two boxes were one value, c would change as well
    // and the values would stay equal.
    d.fmt_change->old.bold = true;
    EXPECT_NE(c, d);

    ShapeExtra e;
    EXPECT_TRUE(shape_extra_is_default(e));
    e.source = ShapeSource{};
    EXPECT_FALSE(shape_extra_is_default(e));
    ShapeExtra f = e;  // deep copy
    EXPECT_EQ(e, f);
    e.vml_rect = VmlRectSource{};
    // The NaN sits deep inside an optional member. An exact copy must still compare unequal, so
    // equality has to reach down to it and may not stop at a shallower test.
    e.vml_rect->float_.rot = kNaN;
    ShapeExtra g = e;
    EXPECT_NE(e, g);

    // Shared handles compare their values.
    Float p, q;
    // The two polygons live behind separate handles, so comparing handles by address would wrongly
    // call them different.
    p.wrap_polygon = Shared<WrapPolygon>(WrapPolygon{true, {{0, 0}}});
    q.wrap_polygon = Shared<WrapPolygon>(WrapPolygon{true, {{0, 0}}});
    EXPECT_EQ(p, q);
}

TEST(WordRunProps, SharedUntilChangedAndComparedByValue) {
    // Copies share one value; a change reaches only the run that makes it.
    tressel::doc::Run a{3, {}};
    a.props.modify([](CharProps& c) { c.bold = true; });
    tressel::doc::Run b = a;
    // Comparing addresses shows the sharing itself, which comparing values could not.
    EXPECT_EQ(&a.props.get(), &b.props.get());
    b.props.modify([](CharProps& c) { c.italic = true; });
    EXPECT_NE(&a.props.get(), &b.props.get());
    EXPECT_FALSE(a.props->italic.has_value());
    EXPECT_TRUE(b.props->bold.value() && b.props->italic.value());
    const CharProps* own = &b.props.get();
    b.props.modify([](CharProps& c) { c.size = 9; });  // not shared: changed in place
    EXPECT_EQ(&b.props.get(), own);

    // Equality is the values' own, whatever the handles: separate equal
    // values are equal (zeros of both signs too), a NaN is unequal even to
    // the value it shares, and every member counts, not only the common ones.
    const auto with = [](auto set) {
        // Starts from default properties and applies one setter, so each row names just the member
        // it is about. Every call makes its own value, so two calls give equal contents behind
        // separate handles.
        CharProps c;
        set(c);
        return tressel::doc::RunProps(std::move(c));
    };
    struct Case {
        const char* name;
        tressel::doc::RunProps x, y;
        bool equal;
    };
    // One handle is copied into both sides of a row. A shortcut that treats a shared address as
    // equal would get that row wrong.
    const tressel::doc::RunProps nan = with([](CharProps& c) { c.size = kNaN; });
    const Case cases[] = {
        {"both absent", {}, {}, true},
        {"absent and empty value", {}, CharProps{}, true},
        {"separate equal", with([](CharProps& c) { c.font = "Batang"; }), with([](CharProps& c) { c.font = "Batang"; }), true},
        {"zero signs", with([](CharProps& c) { c.size = 0.0f; }), with([](CharProps& c) { c.size = -0.0f; }), true},
        {"size differs", with([](CharProps& c) { c.size = 10; }), with([](CharProps& c) { c.size = 11; }), false},
        {"NaN shared with itself", nan, nan, false},
        {"rare member differs", with([](CharProps& c) { c.emboss = true; }), {}, false},
        {"rare member equal", with([](CharProps& c) { c.kern = 2; }), with([](CharProps& c) { c.kern = 2; }), true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.x == c.y, c.equal) << c.name;
        // The same verdict is required against the plain value, including for absent properties,
        // whose get() must equal a default set.
        EXPECT_EQ(c.x == c.y.get(), c.equal) << c.name;
    }
}

TEST(WordModelBlocks, CopiesShareBlocksUntilOneChanges) {
    BlockList a;
    Paragraph p;
    p.text = "x";
    a.push_back(make_block(p));
    BlockList b = a;
    EXPECT_EQ(a[0].get(), b[0].get());
    // The block is shared at this point, so it is copied into b's slot first, and the write lands
    // in that copy. Changing it through the shared handle would alter a as well.
    std::get<Paragraph>(make_unique_block(b[0]).v).text = "y";
    EXPECT_NE(a[0].get(), b[0].get());
    EXPECT_EQ(std::get<Paragraph>(a[0]->v).text, "x");
    EXPECT_EQ(std::get<Paragraph>(b[0]->v).text, "y");
    BlockList c = a;
    // Called for its effect on the slot: c shares the block with a, so a new block with the same
    // content takes its place.
    make_unique_block(c[0]);  // a copy of equal value
    EXPECT_NE(c[0].get(), a[0].get());
    EXPECT_TRUE(block_lists_equal(a, c));
    EXPECT_FALSE(block_lists_equal(a, b));
    Block* before = b[0].get();
    make_unique_block(b[0]);  // already unique: kept
    EXPECT_EQ(b[0].get(), before);
}

namespace {

// A text box shape with its story, built with the fields set in the order given.
std::pair<InlineObject, ShapeStory> text_box(bool reversed) {
    obj::Shape s;
    ShapeStory story;
    // The steps capture the two locals by reference and run before the function returns. Each one
    // sets a different member, so any order has to end in the same values.
    auto fields = std::vector<std::function<void()>>{
        [&] { s.kind = ShapeKind::TextBox; },
        [&] { s.w = 144.5f; },
        [&] { s.h = 72; },
        [&] { s.stroke = Rgb{0, 0, 0}; },
        [&] { s.stroke_width = 0.75f; },
        [&] { s.story = 7; },
        [&] { s.float_.wrap = WrapKind::Square; },
        [&] { s.float_.h_rel = RelativeFrom::Page; },
        [&] { s.float_.x = 0.1f; },
        [&] { s.float_.alt.text = "상자 \"1\""; },
        [&] { s.fill = ShapeFill{SolidFill{{255, 255, 255}, 0}}; },
        [&] { story.kind = StoryKind::TextBox; },
        [&] { story.body.inset = std::array<uint32_t, 4>{91440, 45720, 91440, 45720}; },
        [&] {
            Paragraph p;
            p.text = "안녕\tworld";
            // Run lengths count bytes: the two Hangul syllables take 6, the tab 1 and the word 5,
            // so the run covers 12.
            p.runs.push_back(tressel::doc::Run{p.text.size(), {}});
            p.runs[0].props.modify([](tressel::doc::CharProps& c) { c.size = 10.5f; });
            story.blocks.push_back(make_block(p));
        },
    };
    if (reversed) std::reverse(fields.begin(), fields.end());
    for (auto& f : fields) f();
    return {InlineObject{s}, story};
}

std::string sha256sum_of_file(const std::string& text) {
    // The process id in the name keeps test processes running at the same time from overwriting
    // each other's file.
    auto path = ::drel::testing::temp_root() / ("word_digest_" + std::to_string(::getpid()) + ".json");
    {
        // The inner scope closes the stream before the command starts, so the tool reads the whole
        // text. Binary mode keeps the bytes unchanged.
        std::ofstream out(path, std::ios::binary);
        out << text;
    }
    std::string cmd = "sha256sum " + path.string();
    std::string result;
    // If the pipe cannot be opened the result stays empty, and the comparison in the caller fails
    // instead of passing by accident.
    if (FILE* p = ::popen(cmd.c_str(), "r")) {
        char buf[128];
        while (std::fgets(buf, sizeof buf, p)) result += buf;
        ::pclose(p);
    }
    std::filesystem::remove(path);
    // The tool prints the digest, then spaces and the path, so cutting at the first space leaves
    // the digest.
    return result.substr(0, result.find(' '));
}

}  // namespace

TEST(WordJsonDigest, TextBoxPairMatchesSha256sum) {
    auto [object, story] = text_box(false);
    Json pair = text_box_marker_value(object, story);
    std::string text = to_json_text(pair);
    // Pins the outer shape of the text that is hashed: the object first, then the story under
    // part, with its blocks leading.
    ASSERT_EQ(text.rfind("{\"object\":{", 0), 0u);
    ASSERT_NE(text.find(",\"part\":{\"blocks\":[{\"kind\":\"para\""), std::string::npos);
    std::string mine = text_box_marker_hash(object, story);
    // A SHA-256 digest has 32 bytes, which makes 64 hexadecimal digits.
    EXPECT_EQ(mine.size(), 64u);
    // Comes after the checks that need no tool, so a machine without it still runs those.
    if (std::system("command -v sha256sum >/dev/null 2>&1") != 0) GTEST_SKIP() << "no sha256sum";
    EXPECT_EQ(mine, sha256sum_of_file(text));
}

TEST(WordJsonDigest, FieldOrderDoesNotShow) {
    auto [o1, s1] = text_box(false);
    auto [o2, s2] = text_box(true);
    EXPECT_EQ(text_box_marker_hash(o1, s1), text_box_marker_hash(o2, s2));
    // A changed member does show.
    std::get<obj::Shape>(o2.v).float_.x = 0.2f;
    // Guards against a hash that ignores its input: a new x position alone must give a different
    // digest.
    EXPECT_NE(text_box_marker_hash(o1, s1), text_box_marker_hash(o2, s2));
}

TEST(WordJsonDepth, DeepNestingSerialises) {
    // A group nested 128 deep.
    InlineObject leaf{obj::FieldEnd{}};
    for (int i = 0; i < 128; ++i) {
        obj::Group g;
        g.children.push_back(GroupChild{0, 0, std::move(leaf)});
        // The finished group becomes the leaf of the next pass. Moving it avoids copying the
        // growing chain each time.
        leaf = InlineObject{std::move(g)};
    }
    std::string groups = to_json_text(serialize_inline_object(leaf));
    size_t count = 0;
    // Counts the quoted kind name, resuming one character past each hit. One hit per group shows
    // that no level was cut off or replaced on the way to text.
    for (size_t at = groups.find("\"group\""); at != std::string::npos; at = groups.find("\"group\"", at + 1)) ++count;
    EXPECT_EQ(count, 128u);

    // Tables nested 64 deep, each holding the next in its only cell.
    BlockRef inner = make_block(Paragraph{});
    for (int i = 0; i < 64; ++i) {
        Table t;
        Row r;
        Cell c;
        c.blocks.push_back(inner);
        r.cells.push_back(std::move(c));
        t.rows.push_back(std::move(r));
        // The table takes over as the inner block, so after 64 passes it is the outermost one,
        // with the empty paragraph at the bottom.
        inner = make_block(std::move(t));
    }
    std::string tables = to_json_text(serialize_block(*inner));
    EXPECT_EQ(Json::parse(tables).dump().size() > 0, true);
    // Reading the text back and writing it again must give identical bytes, which shows that the
    // deep output is well formed and its layout stable.
    EXPECT_EQ(to_json_text(Json::parse(tables)), tables);

    // An equation 128 deep.
    MNode node{MRun{"x"}};
    for (int i = 0; i < 128; ++i) {
        math::Frac f;
        // Nesting goes through the numerators, while each denominator holds a single run, so the
        // tree is 128 fractions deep but stays small.
        f.num.push_back(std::move(node));
        f.den.push_back(MNode{MRun{"2"}});
        node = MNode{std::move(f)};
    }
    obj::Equation eq;
    eq.math.nodes.push_back(std::move(node));
    std::string math = to_json_text(serialize_inline_object(InlineObject{eq}));
    // The same round trip as for the tables, this time for nested math nodes inside an inline
    // object.
    EXPECT_EQ(to_json_text(Json::parse(math)), math);
}

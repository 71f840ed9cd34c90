/*
 * Checks the small readers and writers for drawing geometry and for drawing locks. The Transform
 * tests run tables of XML or plain values through rotation, box, unit, number pair, effect extent
 * and keyword functions. The Locks tests read lock flags from a parent element and write them
 * back, filtered by LockKind. Much of what is pinned down is the difference between a missing
 * result and a default one, because the functions do not treat bad or absent input alike.
 */
#include "docx/drawing/transform.h"

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "docx/drawing/locks.h"
#include "docx/drawing/pos_align.h"
#include "support/drawing_fragment.h"

namespace tressel::docx {
namespace {

using testing::drawing_fragment;

// Angles are 60000ths of a degree wrapped into 0 up to 360: -5400000 is -90 and becomes 270. An
// unreadable angle gives 0 but does not stop the flips from being read. For flips, 0, false and
// off mean unset, while False with a capital counts as set.
TEST(Transform, RotationAndFlips) {
    struct Case {
        std::string_view xml;
        XfrmRotation want;
    };
    const Case cases[] = {
        {R"(<a:xfrm rot="-5400000"/>)", {270, false, false}},
        {R"(<a:xfrm rot="21600000"/>)", {0, false, false}},
        {R"(<a:xfrm rot="5400000"/>)", {90, false, false}},
        {R"(<a:xfrm rot="-21600001"/>)", {359.99998f, false, false}},
        {R"(<a:xfrm rot="abc" flipH="1" flipV="on"/>)", {0, true, true}},
        {R"(<a:xfrm flipH="false" flipV="False"/>)", {0, false, true}},
        {R"(<a:xfrm flipH="0" flipV="off"/>)", {0, false, false}},
        {R"(<w14:xfrm rot="60000"/>)", {1, false, false}},
        // A container: its first a:xfrm child, never a w14:xfrm child.
        {R"(<pic:spPr><a:xfrm rot="120000" flipH="1"/><a:xfrm rot="60000"/></pic:spPr>)", {2, true, false}},
        {R"(<pic:spPr><w14:xfrm rot="120000" flipH="1"/></pic:spPr>)", {0, false, false}},
    };
    for (const Case& c : cases) {
        const XmlElement e = drawing_fragment(c.xml);
        const XfrmRotation got = read_xfrm_rotation(&e);
        // -21600001 leaves a remainder just below a full turn, which a float can only approximate,
        // so the angle is compared with a tolerance.
        EXPECT_FLOAT_EQ(got.rot, c.want.rot) << c.xml;
        EXPECT_EQ(got.flip_h, c.want.flip_h) << c.xml;
        EXPECT_EQ(got.flip_v, c.want.flip_v) << c.xml;
    }
    EXPECT_EQ(read_xfrm_rotation(nullptr), XfrmRotation{});
}

// Offsets are held to plus or minus 1e9 and extents to 0 through 1e9, so a width of -5 becomes 0.
// All four numbers are required: one missing or unreadable value makes the whole box absent
// instead of partly filled.
TEST(Transform, BoxInEmu) {
    struct Case {
        std::string_view xml;
        std::optional<XfrmEmu> want;
    };
    const Case cases[] = {
        {R"(<a:xfrm><a:off x="10" y="-20"/><a:ext cx="30" cy="40"/></a:xfrm>)", XfrmEmu{10, -20, 30, 40}},
        {R"(<a:xfrm><a:off x="2000000000" y="-2000000000"/><a:ext cx="-5" cy="3000000000"/></a:xfrm>)",
         XfrmEmu{1e9, -1e9, 0, 1e9}},
        {R"(<a:xfrm><a:ext cx="30" cy="40"/></a:xfrm>)", std::nullopt},
        {R"(<a:xfrm><a:off x="1"/><a:ext cx="30" cy="40"/></a:xfrm>)", std::nullopt},
        {R"(<a:xfrm><a:off x="1" y="2"/><a:ext cx="x" cy="40"/></a:xfrm>)", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(read_xfrm_emu(drawing_fragment(c.xml)), c.want) << c.xml;
}

// One point is 12700 EMU and the result is held to 14400 points either way: 14400 * 12700 =
// 182880000. Infinity lands on that limit, but NaN has no side to go to and becomes 0. The result
// is a whole number: 0.0001 * 12700 = 1.27 gives 1.
TEST(Transform, PointsAsEmu) {
    const std::pair<float, std::string_view> cases[] = {
        {14400.5f, "182880000"},
        {-14400.5f, "-182880000"},
        {-1, "-12700"},
        {0.5f, "6350"},
        {std::numeric_limits<float>::quiet_NaN(), "0"},
        {std::numeric_limits<float>::infinity(), "182880000"},
        {0.0001f, "1"},
        {0, "0"},
    };
    for (const auto& [pt, want] : cases) EXPECT_EQ(write_pt_as_emu(pt), want) << pt;
}

// Exactly two numbers are required, each with optional spaces and unit; 1in is 72 points. A third
// number or an empty half refuses the pair, with the same result as a missing attribute.
TEST(Transform, NumberPairs) {
    const std::pair<std::string_view, std::optional<std::pair<float, float>>> cases[] = {
        {"21600,21600", std::pair{21600.0f, 21600.0f}},
        {"1000000,-2", std::pair{1000000.0f, -2.0f}},
        {" 1in , 2in ", std::pair{72.0f, 144.0f}},
        {"-5,0.5", std::pair{-5.0f, 0.5f}},
        {"21600", std::nullopt},
        {"1,2,3", std::nullopt},
        {"1,", std::nullopt},
        {"a,1", std::nullopt},
    };
    for (const auto& [value, want] : cases) {
        const XmlElement e = drawing_fragment("<v:group coordsize=\"" + std::string(value) + "\"/>");
        EXPECT_EQ(xml_attr_number_pair(e, "coordsize"), want) << value;
    }
    EXPECT_EQ(xml_attr_number_pair(drawing_fragment("<v:group/>"), "coordsize"), std::nullopt);
}

// The sides run left, top, right, bottom. A shadow reaches half its blur in every direction,
// shifted by its distance: blur 8 and distance 3 to the right give 4 - 3 = 1 on the left, 4 + 3 =
// 7 on the right and 4 above and below. A side never goes below 0. With a glow as well, each side
// takes the larger reach, not the sum.
TEST(Transform, EffectExtent) {
    struct Case {
        doc::ShapeEffects effects;
        doc::Quad want;
    };
    doc::Shadow right;
    right.blur = 8;
    right.distance = 3;
    right.angle = 0;
    doc::Shadow down;
    down.blur = 0;
    down.distance = 10;
    down.angle = 90;
    // Copied from right before the distance changes, so it keeps blur 8 and angle 0; the right
    // side is then 200 + 4 = 204.
    doc::Shadow far = right;
    far.distance = 500;  // held to 200
    doc::Glow glow;
    glow.size = 5;
    const Case cases[] = {
        {{}, {0, 0, 0, 0}},
        {{.glow = glow}, {5, 5, 5, 5}},
        {{.shadow = right}, {1, 4, 7, 4}},
        {{.shadow = down}, {0, 0, 0, 10}},
        {{.shadow = right, .glow = glow}, {5, 5, 7, 5}},
        {{.shadow = far}, {0, 4, 204, 4}},
    };
    for (const Case& c : cases) {
        const doc::Quad got = effect_extent(c.effects);
        // Near 0 this comparison allows almost no difference, so a trace of cosine left over at 90
        // degrees would fail the downward shadow.
        for (size_t i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(got[i], c.want[i]) << i;
    }
}

// Both parsers match whole lower-case words without trimming. An unknown word and an absent value
// give the same empty result, which leaves the choice of default to the caller. Horizontal and
// vertical words share values: left and top are both Start.
TEST(Transform, KeywordParsers) {
    const std::pair<std::optional<std::string_view>, std::optional<bool>> bools[] = {
        {"1", true},  {"true", true},  {"on", true},  {"0", false},     {"false", false},
        {"off", false}, {"True", {}},  {"yes", {}},   {" 1", {}},       {std::nullopt, {}},
    };
    for (const auto& [v, want] : bools) EXPECT_EQ(read_xml_bool(v), want) << v.value_or("(absent)");

    using doc::AnchorAlign;
    const std::pair<std::string_view, std::optional<AnchorAlign>> aligns[] = {
        {"left", AnchorAlign::Start}, {"top", AnchorAlign::Start},      {"center", AnchorAlign::Center},
        {"right", AnchorAlign::End},  {"bottom", AnchorAlign::End},     {"inside", AnchorAlign::Inside},
        {"outside", AnchorAlign::Outside}, {"Center", {}}, {"absolute", {}}, {" left", {}}, {"", {}},
    };
    for (const auto& [v, want] : aligns) EXPECT_EQ(parse_pos_align(v), want) << v;
}

// Joins the attributes as name=value, each followed by a space, so a non-empty expected string
// ends in a space. The order is kept as returned, which makes it part of the check.
std::string lock_names(const doc::DrawingLocks* locks, LockKind kind) {
    std::string out;
    for (const XmlAttribute& a : drawing_locks_attrs(locks, kind)) out += a.name + "=" + a.value + " ";
    return out;
}

TEST(Locks, ReadOnlyTheFlagsOfTheKind) {
    // Holds all thirteen flags, so any flag absent from an expected string was filtered out by the
    // kind. The second literal starts with a space to keep the attributes apart.
    constexpr std::string_view kAll =
        R"(noAdjustHandles="1" noChangeArrowheads="1" noChangeAspect="1" noChangeShapeType="1" noCrop="1")"
        R"( noDrilldown="1" noEditPoints="1" noGrp="1" noMove="1" noResize="1" noRot="1" noSelect="1" noTextEdit="1")";
    const std::pair<LockKind, std::string_view> cases[] = {
        {LockKind::Picture,
         "noAdjustHandles=1 noChangeArrowheads=1 noChangeAspect=1 noChangeShapeType=1 noCrop=1 noEditPoints=1 noGrp=1 "
         "noMove=1 noResize=1 noRot=1 noSelect=1 "},
        {LockKind::Shape,
         "noAdjustHandles=1 noChangeArrowheads=1 noChangeAspect=1 noChangeShapeType=1 noEditPoints=1 noGrp=1 noMove=1 "
         "noResize=1 noRot=1 noSelect=1 noTextEdit=1 "},
        {LockKind::Connector,
         "noAdjustHandles=1 noChangeArrowheads=1 noChangeAspect=1 noChangeShapeType=1 noEditPoints=1 noGrp=1 noMove=1 "
         "noResize=1 noRot=1 noSelect=1 "},
        {LockKind::GraphicFrame, "noChangeAspect=1 noDrilldown=1 noGrp=1 noMove=1 noResize=1 noSelect=1 "},
    };
    for (const auto& [kind, want] : cases) {
        const std::string name(lock_element_name(kind));
        // The same parent name serves every kind, which shows that only the name of the locks
        // child decides what is read.
        const XmlElement parent = drawing_fragment("<wp:cNvGraphicFramePr><" + name + " " + std::string(kAll) +
                                                   "/></wp:cNvGraphicFramePr>");
        const auto locks = read_drawing_locks(&parent, kind);
        ASSERT_TRUE(locks.has_value()) << name;
        // Reading and writing agree on the flags of the kind, in table order.
        EXPECT_EQ(lock_names(&*locks, kind), want) << name;
        // A set of every flag writes the same.
        doc::DrawingLocks all{true, true, true, true, true, true, true, true, true, true, true, true, true};
        EXPECT_EQ(lock_names(&all, kind), want) << name;
    }
    EXPECT_EQ(read_drawing_locks(nullptr, LockKind::Shape), std::nullopt);
    // A shape looks for a:spLocks, so a:picLocks under a shape's parent counts as no locks at all.
    const XmlElement other = drawing_fragment(R"(<wps:cNvSpPr><a:picLocks noMove="1"/></wps:cNvSpPr>)");
    EXPECT_EQ(read_drawing_locks(&other, LockKind::Shape), std::nullopt);
    // Flags read by the tri-state boolean: only 1, true and on.
    const XmlElement words = drawing_fragment(
        R"(<wps:cNvSpPr><a:spLocks noMove="true" noResize="on" noRot="True" noGrp="yes" noSelect="0"/></wps:cNvSpPr>)");
    const auto word_locks = read_drawing_locks(&words, LockKind::Shape);
    ASSERT_TRUE(word_locks.has_value());
    EXPECT_EQ(lock_names(&*word_locks, LockKind::Shape), "noMove=1 noResize=1 ");
}

// Here an empty result means the picture default, aspect and arrowheads locked and nothing else. A
// missing locks element or a null parent gives a set with no flags instead. The second row still
// equals the default because noTextEdit is not a picture flag and is dropped before the
// comparison.
TEST(Locks, PictureDefaultReadsAsNone) {
    const std::pair<std::string_view, std::optional<std::string_view>> cases[] = {
        {R"(<pic:cNvPicPr><a:picLocks noChangeAspect="1" noChangeArrowheads="1"/></pic:cNvPicPr>)", std::nullopt},
        {R"(<pic:cNvPicPr><a:picLocks noChangeAspect="1" noChangeArrowheads="1" noTextEdit="1"/></pic:cNvPicPr>)",
         std::nullopt},
        {R"(<pic:cNvPicPr><a:picLocks noChangeAspect="1"/></pic:cNvPicPr>)", "noChangeAspect=1 "},
        {R"(<pic:cNvPicPr/>)", ""},
    };
    for (const auto& [xml, want] : cases) {
        const XmlElement e = drawing_fragment(xml);
        const auto locks = read_picture_locks(&e);
        // Must stop the test on a mismatch, since the next step reads through both optionals.
        ASSERT_EQ(locks.has_value(), want.has_value()) << xml;
        if (locks) {
            EXPECT_EQ(lock_names(&*locks, LockKind::Picture), *want) << xml;
        }
    }
    EXPECT_EQ(read_picture_locks(nullptr), doc::DrawingLocks{});
}

TEST(Locks, Writing) {
    // The three flags are chosen so that each kind writes a different part: a graphic frame only
    // noDrilldown, a picture noCrop and noRot, a shape only noRot.
    doc::DrawingLocks frame;
    frame.no_crop = true;
    frame.no_rotation = true;
    frame.no_drilldown = true;
    const std::vector<XmlAttribute> attrs = {{"id", "1"}};
    struct Case {
        const doc::DrawingLocks* locks;
        LockKind kind;
        std::string_view name;
        std::string_view want;
    };
    const doc::DrawingLocks none;
    const Case cases[] = {
        {&frame, LockKind::GraphicFrame, "wp:cNvGraphicFramePr",
         R"(<wp:cNvGraphicFramePr id="1"><a:graphicFrameLocks noDrilldown="1"/></wp:cNvGraphicFramePr>)"},
        {&frame, LockKind::Picture, "pic:cNvPicPr",
         R"(<pic:cNvPicPr id="1"><a:picLocks noCrop="1" noRot="1"/></pic:cNvPicPr>)"},
        {&none, LockKind::Shape, "wps:cNvSpPr", R"(<wps:cNvSpPr id="1"/>)"},
        {nullptr, LockKind::Shape, "wps:cNvSpPr", R"(<wps:cNvSpPr id="1"/>)"},
        // A set whose only flag the kind lacks writes no locks element.
        {&frame, LockKind::Shape, "wps:cNvSpPr", R"(<wps:cNvSpPr id="1"><a:spLocks noRot="1"/></wps:cNvSpPr>)"},
    };
    // The caller's attributes go on the outer element, which is still written, self-closed, when
    // the locks are null or have no flags.
    for (const Case& c : cases) {
        std::string out;
        write_cnv_pr_with_locks(out, c.name, attrs, c.locks, c.kind);
        EXPECT_EQ(out, c.want);
    }
    std::string out;
    // Without an outer element, both an empty set and a null pointer must write nothing at all.
    write_drawing_locks(out, &none, LockKind::Picture);
    write_drawing_locks(out, nullptr, LockKind::Picture);
    EXPECT_EQ(out, "");
}

}  // namespace
}  // namespace tressel::docx

// The metafile player: whole metafiles built record by record, played into
// SVG; the record loop's rules, the device context, the object table and
// saved contexts, and drawings probed as pixels after librsvg draws them.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "renderer/svg/svg_image.h"
#include "platform/xml_wellformed.h"
#include "wmf/converter/player.h"
#include "wmf/parser/player_records.h"
#include "wmf/wmf_builder.h"

namespace drel::wmf {
namespace {

using testing::Bytes;
using testing::Field;
using testing::WmfBuilder;
using namespace record_type;
constexpr auto w = Field::w;
constexpr auto d = Field::d;

// Record colours keep red in the low byte. The probes and SVG colours further down have red first,
// so kRed is looked for there as 0xFF0000.
constexpr uint32_t kRed = 0x0000FF, kBlue = 0xFF0000, kWhite = 0xFFFFFF;

// Builder shorthands.
void brush(WmfBuilder& b, uint16_t style, uint32_t color, uint16_t hatch = 0) {
    b.add(META_CREATEBRUSHINDIRECT, {w(style), d(color), w(hatch)});
}
void pen(WmfBuilder& b, uint16_t style, int16_t width, uint32_t color) {
    b.add(META_CREATEPENINDIRECT, {w(style), w(width), w(0), d(color)});
}
void select(WmfBuilder& b, uint16_t index) { b.add(META_SELECTOBJECT, {w(index)}); }
// The record stores its corners from last to first, bottom, right, top, left; the helper takes
// them in the usual order so that the cases stay readable.
void rect(WmfBuilder& b, int l, int t, int r, int bo) { b.add(META_RECTANGLE, {w(bo), w(r), w(t), w(l)}); }
// Both records store y before x.
void window(WmfBuilder& b, int ox, int oy, int ex, int ey) {
    b.add(META_SETWINDOWORG, {w(oy), w(ox)});
    b.add(META_SETWINDOWEXT, {w(ey), w(ex)});
}
// Written with no scans, so the bounding rectangle is all there is to describe the region.
void region(WmfBuilder& b, int l, int t, int r, int bo) {
    b.add(META_CREATEREGION, {w(0), w(6), d(0), w(22), w(0), w(0), w(l), w(t), w(r), w(bo)});
}
// A null pen and a solid brush of `color` selected (slots 0 and 1).
WmfBuilder filled(uint32_t color) {
    WmfBuilder b;
    // Style 5 draws no outline, so a shape made with this builder shows its fill alone. The order
    // matters too: objects take slots as they are created, and the cases count on their own first
    // object getting slot 2.
    pen(b, 5, 0, 0);
    select(b, 0);
    brush(b, 0, color);
    select(b, 1);
    return b;
}

// With DREL_WMF_SEED_DIR set, every metafile the cases build is also
// written there (seeds for fuzz_wmf).
const std::vector<uint8_t>& seeded(const std::vector<uint8_t>& bytes) {
    // Numbers the files across the whole run, so a later test does not overwrite the seeds of an
    // earlier one.
    static int count = 0;
    if (const char* dir = std::getenv("DREL_WMF_SEED_DIR"); dir && bytes.size() < 65536) {
        const std::string path = std::string(dir) + "/builder-" + std::to_string(count++) + ".wmf";
        // A file that cannot be opened is passed over, so writing seeds has no say in whether a
        // test passes.
        if (FILE* f = std::fopen(path.c_str(), "wb")) {
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
    }
    // Hands back the reference it was given, so it can be wrapped around an argument; a temporary
    // passed in lives until the surrounding call has ended.
    return bytes;
}

// The full path from bytes to SVG text, with a new state for each call. Use state_after instead
// when a case looks at the player's values.
std::expected<std::string, WmfConvertError> play(const WmfBuilder& b) {
    return play_wmf_to_svg(new_wmf_player_state(), seeded(b.bytes()));
}

// Plays the builder's records from the beginning, so calling it again after adding records repeats
// the earlier ones. The check is an EXPECT because ASSERT cannot be used in a function that
// returns a value; after a failure the state is returned as far as it got.
WmfPlayerState state_after(const WmfBuilder& b) {
    WmfPlayerState s = new_wmf_player_state();
    auto r = play_wmf(s, seeded(b.bytes()));
    EXPECT_TRUE(r) << r.error().text();
    return s;
}

// At least one element must have been written, as the index of the last would otherwise wrap
// around. The text is copied, so it may outlive the state.
std::string last_element(const WmfPlayerState& s) {
    return std::string(element_text(s, s.element_ends.size() - 1));
}

std::string error_of(const WmfBuilder& b) {
    auto r = play(b);
    return r ? "(played)" : r.error().text();
}

TEST(WmfPlayLoop, RecordStream) {
    // No META_EOF: the next record size is missing.
    WmfBuilder b;
    rect(b, 0, 0, 10, 10);
    // Calls the player directly because play() has no way to leave out the closing META_EOF.
    auto r = play_wmf_to_svg(new_wmf_player_state(), b.bytes(false));
    ASSERT_FALSE(r);
    // Has to hold before the next line, since std::get throws when the error is of the other type.
    ASSERT_TRUE(r.error().is_parse());
    EXPECT_EQ(std::get<WmfParseError>(r.error().error).kind, WmfParseError::Kind::NotEnoughBytes);

    // Bytes after META_EOF are never looked at.
    auto bytes = b.bytes();
    bytes.insert(bytes.end(), {0xFF, 0xFF, 0x01});
    EXPECT_TRUE(play_wmf_to_svg(new_wmf_player_state(), bytes));

    // A size-0 record costs 4 bytes and a record number.
    WmfBuilder z;
    z.raw(Bytes{}.u32(0).b);
    rect(z, 0, 0, 10, 10);
    auto svg = play(z);
    ASSERT_TRUE(svg) << svg.error().text();
    // Element numbers follow the records, not the elements: the empty record takes 1, so the
    // rectangle is elem2.
    EXPECT_NE(svg->find("id=\"elem2\""), std::string::npos) << *svg;

    WmfBuilder unknown;
    unknown.add(0x0001, {w(0)});
    EXPECT_EQ(error_of(unknown), "unexpected enum value: record_function `0x0001` is not match any RecordType");

    // A rejected escape is skipped; the records after it still play.
    WmfBuilder esc = filled(kRed);
    // Claims 200 bytes of data and supplies 4.
    esc.add(META_ESCAPE, {w(0x0F), w(200), d(0x43464D57)});
    // Two words are less than the three of a record header, yet the loop must still find the
    // rectangle that follows.
    esc.add(META_ESCAPE, {}, 2);
    rect(esc, 0, 0, 10, 10);
    svg = play(esc);
    ASSERT_TRUE(svg) << svg.error().text();
    EXPECT_NE(svg->find("<rect "), std::string::npos);

    // A reader's failure is a parse error.
    WmfBuilder bad;
    bad.add(META_SETMAPMODE, {w(9)});
    EXPECT_EQ(error_of(bad), "unexpected enum value: unexpected value as MapMode: 0x0009");
}

TEST(WmfPlayLoop, DeviceContextValues) {
    WmfBuilder b;
    // The record gives y first, so this is 400 wide and -300 high. The sign is kept in flip_y and
    // the extent is stored as positive.
    b.add(META_SETWINDOWEXT, {w(-300), w(400)});
    auto s = state_after(b);
    EXPECT_EQ(s.context.window_extent, (PointS16{400, 300}));
    EXPECT_TRUE(s.context.flip_y);
    EXPECT_TRUE(s.context.window_extent_set);
    // A later positive height does not undo the flip: state_after plays both records, and flip_y
    // is still set at the end.
    b.add(META_SETWINDOWEXT, {w(300), w(400)});
    EXPECT_TRUE(state_after(b).context.flip_y);

    struct Scale {
        int x_num, x_denom;
        float want;
    };
    // Two doublings; a zero denominator or a zero result changes nothing.
    for (const auto& c : {Scale{2, 1, 4.0f}, Scale{0, 1, 1.0f}, Scale{3, 0, 1.0f}}) {
        WmfBuilder sc;
        // The second pair is the horizontal one, denominator before numerator. With 2 and 1
        // applied twice the scale goes from 1 to 2 to 4. The vertical pair stays 1 over 1.
        sc.add(META_SCALEWINDOWEXT, {w(1), w(1), w(c.x_denom), w(c.x_num)});
        sc.add(META_SCALEWINDOWEXT, {w(1), w(1), w(c.x_denom), w(c.x_num)});
        EXPECT_EQ(state_after(sc).context.window_scale_x, c.want) << c.x_num << "/" << c.x_denom;
    }

    struct Align {
        uint16_t mode, h, v;
        bool update;
    };
    // The mode is split into three parts. 0x0019 is 0x18 and 0x01, so it sets vertical alignment
    // 24 and the update flag. 0x0004 and 0x0010 are not complete alignments and fall back to 0,
    // and 0x0008 is kept as vertical alignment 2.
    for (const auto& c : {Align{0x0006, 6, 0, false}, Align{0x0004, 0, 0, false}, Align{0x0010, 0, 0, false},
                          Align{0x0019, 0, 24, true}, Align{0x0008, 0, 2, false}, Align{0x0002, 2, 0, false}}) {
        WmfBuilder a;
        a.add(META_SETTEXTALIGN, {w(c.mode)});
        // Copied out, because the state it belongs to is a temporary.
        const auto ctx = state_after(a).context;
        EXPECT_EQ(ctx.text_align_h, c.h) << c.mode;
        EXPECT_EQ(ctx.text_align_v, c.v) << c.mode;
        EXPECT_EQ(ctx.text_align_update_cp, c.update) << c.mode;
    }
}

TEST(WmfPlayObjects, TableAndSelection) {
    WmfBuilder b;
    // Limits the table to three slots, which the first three objects fill in the order of their
    // creation.
    b.objects = 3;
    pen(b, 0, 1, 0);
    brush(b, 0, kRed);
    b.add(META_CREATEFONTINDIRECT, {w(10), w(0), w(0), w(0), w(400), w(0), w(0), w(0), w(0),
                                    Field::raw({'A', 0})});
    pen(b, 0, 2, 0);  // no free slot: dropped
    auto s = state_after(b);
    ASSERT_EQ(s.object_table.size(), 3u);
    EXPECT_TRUE(std::holds_alternative<Pen>(s.object_table[0]));
    EXPECT_TRUE(std::holds_alternative<Brush>(s.object_table[1]));
    EXPECT_TRUE(std::holds_alternative<Font>(s.object_table[2]));

    // Deleting slot 7 of 3 changes nothing; deleting 1 frees it for the next.
    b.add(META_DELETEOBJECT, {w(7)});
    b.add(META_DELETEOBJECT, {w(1)});
    b.add(META_CREATEPALETTE, {w(0x0300), w(1), d(0x00102030)});
    // The deletes and the new palette are played after the original records. The delete of slot 7
    // has to leave the table as it was, and the palette lands in slot 1, the lowest free one.
    s = state_after(b);
    EXPECT_TRUE(std::holds_alternative<std::shared_ptr<const Palette>>(s.object_table[1]));

    struct Case {
        std::function<void(WmfBuilder&)> records;
        std::string error;
    };
    // A slot outside the table and a slot emptied by a delete give the same error, while an object
    // of the wrong kind has its own. The polyline with a count of 0 fails as well, since a path
    // needs a first point to start from.
    const Case cases[] = {
        {[](WmfBuilder& m) { select(m, 5); }, "Graphics Object is null"},
        {[](WmfBuilder& m) {
             pen(m, 0, 1, 0);
             m.add(META_DELETEOBJECT, {w(0)});
             select(m, 0);
         },
         "Graphics Object is null"},
        {[](WmfBuilder& m) {
             pen(m, 0, 1, 0);
             m.add(META_SELECTPALETTE, {w(0)});
         },
         "Graphics Object is not palette object"},
        {[](WmfBuilder& m) { m.add(META_POLYLINE, {w(0)}); }, "aPoints[0] is not defined"},
        {[](WmfBuilder& m) {
             m.add(META_DIBBITBLT, {d(0x00CC0020), w(0), w(0), w(0), w(10), w(10), w(0), w(0)});
         },
         "no source bitmap specified: TernaryRasterOperation SRCCOPY cannot access source bitmap."},
    };
    for (const auto& c : cases) {
        WmfBuilder m;
        c.records(m);
        EXPECT_EQ(error_of(m), c.error);
    }
    // Counts that claim more than the record holds (the readers never
    // deliver such records; the handlers check anyway).
    struct Poly {
        std::vector<uint16_t> counts;
        uint16_t polygons;
        size_t points;
        std::string error;
    };
    // With counts of 3 and 3, the first polygon uses points 0 to 2 and the second points 3 to 5,
    // so with 4 points the first one missing is number 4. In the other row there is a second
    // polygon but no count for it.
    for (const auto& c : {Poly{{3, 3}, 2, 4, "aPoints[4] is not defined"},
                          Poly{{3}, 2, 3, "aPointsPerPolygon[1] is not defined"}}) {
        PolyPolygonFields f;
        f.number_of_polygons = c.polygons;
        f.points_per_polygon = c.counts;
        f.points.resize(c.points);
        WmfPlayerState st = new_wmf_player_state();
        // Handed straight to the handler, past the readers, with a new state for each row.
        auto r = play_state_record(st, 1, StateRecord{META_POLYPOLYGON, f});
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().message, c.error);
    }
    PointsFields short_list;
    short_list.number_of_points = 5;
    short_list.points.resize(4);
    WmfPlayerState st = new_wmf_player_state();
    EXPECT_EQ(play_state_record(st, 1, StateRecord{META_POLYLINE, short_list}).error().message,
              "aPoints[4] is not defined");
}

TEST(WmfPlayObjects, SavedContexts) {
    // A pen made inside a save block stays in the table after the restore;
    // the restore brings back the brush and the clip.
    WmfBuilder b = filled(kRed);
    // What is saved here is the null pen, the red brush and no clip, and those are the values
    // checked after the restore.
    b.add(META_SAVEDC, {});
    brush(b, 0, kBlue);  // slot 2
    select(b, 2);
    region(b, 0, 0, 5, 5);  // slot 3
    b.add(META_SELECTCLIPREGION, {w(3)});
    pen(b, 0, 4, 0);  // slot 4
    select(b, 4);
    b.add(META_RESTOREDC, {w(-1)});
    auto s = state_after(b);
    EXPECT_TRUE(s.saved_contexts.empty());
    EXPECT_EQ(s.selected.brush.color, kRed);
    EXPECT_EQ(s.selected.pen.line_style, 5);
    EXPECT_FALSE(s.clip_path);
    // The object table is not part of a saved context, so a restore neither frees nor removes what
    // was created since the save.
    EXPECT_TRUE(std::holds_alternative<Pen>(s.object_table[4]));
    // The pen made inside the block can still be selected.
    select(b, 4);
    EXPECT_EQ(state_after(b).selected.pen.width_x, 4);

    struct Case {
        std::vector<int> restores;  // after three saves
        size_t left;
    };
    // A negative number counts back from the newest save and a positive one names a save from the
    // oldest. After three saves, -1 leaves 2, -3 leaves none, 1 leaves none and 2 leaves 1. Zero
    // and numbers beyond the three saves, 4 and -4, change nothing.
    for (const auto& c : {Case{{-1}, 2}, Case{{-3}, 0}, Case{{1}, 0}, Case{{2}, 1}, Case{{0}, 3}, Case{{4}, 3},
                          Case{{-4}, 3}, Case{{-1, -1}, 1}}) {
        WmfBuilder m;
        for (int i = 0; i < 3; ++i) m.add(META_SAVEDC, {});
        for (int r : c.restores) m.add(META_RESTOREDC, {w(r)});
        EXPECT_EQ(state_after(m).saved_contexts.size(), c.left) << c.restores[0];
    }

    // Saves past 1,024 are only counted, so restores stay paired with them.
    struct Deep {
        int restore;
        size_t kept;
        uint64_t counted;
    };
    // Of 2,000 saves 1,024 are kept and 976 only counted. Restoring -10 lowers the count to 966.
    // Restoring -977 uses up the whole count and one kept context, leaving 1,023. Restoring 1025
    // names the first counted save, so the count becomes 0 and the kept ones all stay, while 1024
    // takes the last kept one as well.
    for (const auto& c : {Deep{0, 1024, 976}, Deep{-977, 1023, 0}, Deep{-10, 1024, 966}, Deep{1025, 1024, 0},
                          Deep{1024, 1023, 0}}) {
        WmfBuilder deep;
        for (int i = 0; i < 2000; ++i) deep.add(META_SAVEDC, {});
        deep.add(META_RESTOREDC, {w(c.restore)});
        s = state_after(deep);
        EXPECT_EQ(s.saved_contexts.size(), c.kept) << c.restore;
        EXPECT_EQ(s.uncounted_saves, c.counted) << c.restore;
    }
    WmfBuilder many;
    // Far past the limit, so memory for saved contexts must stop growing while the count goes on.
    for (int i = 0; i < 100000; ++i) many.add(META_SAVEDC, {});
    s = state_after(many);
    EXPECT_EQ(s.saved_contexts.size(), kMaxSavedContexts);
    EXPECT_EQ(s.uncounted_saves, 100000u - kMaxSavedContexts);

    WmfBuilder pairs;
    for (int i = 0; i < 100000; ++i) pairs.add(META_SAVEDC, {}).add(META_RESTOREDC, {w(-1)});
    // Started after the records are built, so the time is that of serialising and playing them.
    // The generous limit is there to catch a save or restore whose cost grows with the number of
    // records already played.
    const auto start = std::chrono::steady_clock::now();
    s = state_after(pairs);
    EXPECT_TRUE(s.saved_contexts.empty());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST(WmfPlayShapes, GoldenElements) {
    struct Case {
        std::function<void(WmfBuilder&)> records;
        std::string element;
    };
    // Attributes are written in alphabetical order, so this run can be shared: names up to the
    // stroke ones come before it, and width, x and y after it. It is the outline of a player with
    // no pen selected, black and one unit wide.
    const std::string stroke =
        R"(stroke="#000000" stroke-dasharray="none" stroke-linecap="butt" stroke-linejoin="miter" )"
        R"(stroke-opacity="1.00" stroke-width="1")";
    // The expected texts are compared whole, so a new attribute or another number format changes
    // every row it touches. An element's number is its record's number, which makes it elem2 where
    // one setup record comes first. The round rectangle's corner of 8 by 6 is halved into rx 4 and
    // ry 3. The black BITBLT starts at y 60 with height -40, which is turned into y 20 and height
    // 40.
    const Case cases[] = {
        // Record 1 after two records of setup.
        {[](WmfBuilder& m) { rect(m, 10, 20, 110, 70); },
         R"(<rect fill="none" fill-rule="evenodd" height="50" id="elem1" )" + stroke +
             R"( width="100" x="10" y="20"></rect>)"},
        // Corners in reverse order: a positive size at the lower corner.
        {[](WmfBuilder& m) { rect(m, 110, 70, 10, 20); },
         R"(<rect fill="none" fill-rule="evenodd" height="50" id="elem1" )" + stroke +
             R"( width="100" x="10" y="20"></rect>)"},
        {[](WmfBuilder& m) {
             m.add(META_SETWINDOWORG, {w(100), w(100)});
             // The record holds y and then x, so the end point is 90 - 100 = -10 across and 80 -
             // 100 = -20 down.
             m.add(META_LINETO, {w(80), w(90)});
         },
         R"(<path d="M 0 0 L -10 -20" fill="none" id="elem2" )" + stroke + "></path>"},
        {[](WmfBuilder& m) { m.add(META_POLYGON, {w(3), w(0), w(0), w(10), w(0), w(10), w(10)}); },
         R"(<polygon fill="none" fill-rule="evenodd" id="elem1" points="0,0 10,0 10,10" )" + stroke +
             "></polygon>"},
        {[](WmfBuilder& m) { m.add(META_POLYLINE, {w(1), w(5), w(6)}); },
         R"(<path d="M 5 6" fill="none" id="elem1" )" + stroke + "></path>"},
        {[](WmfBuilder& m) {
             m.add(META_SCALEWINDOWEXT, {w(1), w(2), w(1), w(2)});
             // The box is 40 by 40 with its centre at 20, 30. The window scale of 2 halves
             // everything, which gives the centre 10, 15 and radii of 10.
             m.add(META_ELLIPSE, {w(50), w(40), w(10), w(0)});
         },
         R"(<ellipse cx="10" cy="15" fill="none" fill-rule="evenodd" id="elem2" rx="10" ry="10" )" + stroke +
             "></ellipse>"},
        {[](WmfBuilder& m) { m.add(META_ROUNDRECT, {w(6), w(8), w(70), w(110), w(20), w(10)}); },
         R"(<rect fill="none" fill-rule="evenodd" height="50" id="elem1" rx="4" ry="3" )" + stroke +
             R"( width="100" x="10" y="20"></rect>)"},
        // Arc from east to north: a quarter, counterclockwise.
        {[](WmfBuilder& m) { m.add(META_ARC, {w(0), w(50), w(50), w(100), w(100), w(100), w(0), w(0)}); },
         R"(<path d="M 100 50 A 50 50 0 0 0 50 0" fill="none" id="elem1" )" + stroke + "></path>"},
        // From north to east: three quarters.
        {[](WmfBuilder& m) { m.add(META_ARC, {w(50), w(100), w(0), w(50), w(100), w(100), w(0), w(0)}); },
         R"(<path d="M 50 0 A 50 50 0 1 0 100 50" fill="none" id="elem1" )" + stroke + "></path>"},
        // Radials outside the ellipse end where they cut it.
        {[](WmfBuilder& m) { m.add(META_CHORD, {w(-40), w(50), w(50), w(300), w(100), w(100), w(0), w(0)}); },
         R"(<path d="M 100 50 A 50 50 0 0 0 50 0 Z" fill="none" fill-rule="evenodd" id="elem1" )" + stroke +
             "></path>"},
        {[](WmfBuilder& m) { m.add(META_PIE, {w(0), w(50), w(50), w(100), w(100), w(100), w(0), w(0)}); },
         R"(<path d="M 50 50 L 100 50 A 50 50 0 0 0 50 0 Z" fill="none" fill-rule="evenodd" id="elem1" )" +
             stroke + "></path>"},
        // Both radials alike: the whole ellipse.
        {[](WmfBuilder& m) { m.add(META_ARC, {w(50), w(100), w(50), w(100), w(100), w(100), w(0), w(0)}); },
         R"(<path d="M 100 50 A 50 50 0 1 0 0 50 A 50 50 0 1 0 100 50" fill="none" id="elem1" )" + stroke +
             "></path>"},
        {[](WmfBuilder& m) {
             m.add(META_SETWINDOWORG, {w(5), w(5)});
             // Height, width, y and x follow the operation. Less the origin of 5 the rectangle
             // starts at 10, 25; its height of -10 runs upward, so it is written as y 15 and
             // height 10.
             m.add(META_PATBLT, {d(0x00F00021), w(-10), w(20), w(30), w(15)});
         },
         R"(<rect fill="none" fill-rule="evenodd" height="10" id="elem2" stroke="none" width="20" x="10" )"
         R"(y="15"></rect>)"},
        {[](WmfBuilder& m) { m.add(META_BITBLT, {d(0x00000042), w(0), w(0), w(0), w(-40), w(30), w(60), w(10)}); },
         R"(<rect fill="black" height="40" id="elem1" stroke="none" width="30" x="10" y="20"></rect>)"},
    };
    for (const auto& c : cases) {
        WmfBuilder m;
        c.records(m);
        auto s = state_after(m);
        // Ends the test before last_element, which needs at least one element.
        ASSERT_FALSE(s.element_ends.empty()) << c.element;
        EXPECT_EQ(last_element(s), c.element);
    }
}

// The view box of a played picture: min x, min y, width, height.
std::array<int, 4> view_box(const std::string& svg) {
    // Stays all zeros when there is no view box in the text.
    std::array<int, 4> v{};
    const auto at = svg.find("viewBox=\"");
    // The 9 is the length of the text searched for, so the scan starts at the first number.
    if (at != std::string::npos) std::sscanf(svg.c_str() + at + 9, "%d %d %d %d", &v[0], &v[1], &v[2], &v[3]);
    return v;
}

// Checks the drawn picture and not its markup, which leaves the player free to express a shape in
// another way as long as the pixels agree.
TEST(WmfPlayShapes, RasterisedProbes) {
    struct Probe {
        int x, y;
        // Red is in the high byte here, the reverse of the colours put into the records.
        uint32_t rgb;
    };
    struct Case {
        const char* name;
        std::function<WmfBuilder()> build;
        std::vector<Probe> probes;  // in SVG units
    };
    const Case cases[] = {
        {"fill inside and outside",
         [] {
             auto b = filled(kRed);
             window(b, 0, 0, 100, 100);
             rect(b, 10, 10, 50, 50);
             return b;
         },
         {{30, 30, 0xFF0000}, {70, 70, kWhite}, {5, 30, kWhite}}},
        {"y-up picture upright",
         [] {
             auto b = filled(kRed);
             // The origin is at y 100 and the extent is negative, so a logical y comes out at 100
             // - y. The strip from 0 to 30 is drawn from 70 to 100, and the probe at y 85 hits it.
             window(b, 0, 100, 100, -100);
             rect(b, 0, 0, 100, 30);  // the bottom strip
             return b;
         },
         {{50, 85, 0xFF0000}, {50, 15, kWhite}}},
        {"origin-centred picture unfolded",
         [] {
             auto b = filled(kRed);
             window(b, 0, 0, 100, 100);
             // Lies outside the window on the negative side, so the view box has to grow to take
             // it in. If the signs were lost, both squares would land on the same spot.
             rect(b, -40, -40, -10, -10);
             brush(b, 0, kBlue);
             select(b, 2);
             rect(b, 10, 10, 40, 40);
             return b;
         },
         {{-25, -25, 0xFF0000}, {25, 25, 0x0000FF}, {-25, 25, kWhite}}},
        {"chord and pie",
         [] {
             auto b = filled(kRed);
             window(b, 0, 0, 200, 100);
             // The radials end at 100, 50 and 50, 0, and the chord joins those points, so the
             // filled part is where x - y is above 50. The probe 80, 25 gives 55 and is red; 70,
             // 30 gives 40 and is white.
             b.add(META_CHORD, {w(0), w(50), w(50), w(100), w(100), w(100), w(0), w(0)});
             // The same arc moved 100 to the right, but closed through the centre, so the point
             // matching the white chord probe, 170, 30, is filled here.
             b.add(META_PIE, {w(0), w(150), w(50), w(200), w(100), w(200), w(0), w(100)});
             return b;
         },
         {{80, 25, 0xFF0000}, {70, 30, kWhite}, {30, 70, kWhite}, {180, 25, 0xFF0000}, {170, 30, 0xFF0000},
          {130, 70, kWhite}}},
        {"clip with origin",
         [] {
             auto b = filled(kRed);
             window(b, 100, 100, 100, 100);
             // Given in the same coordinates as the shapes, so the origin of 100 has to be taken
             // off the clip too; it then covers 10 to 50.
             region(b, 110, 110, 150, 150);
             b.add(META_SELECTCLIPREGION, {w(2)});
             rect(b, 100, 100, 200, 200);
             return b;
         },
         {{30, 30, 0xFF0000}, {70, 70, kWhite}}},
        {"restore brings back brush and clip",
         [] {
             auto b = filled(kRed);
             window(b, 0, 0, 100, 100);
             b.add(META_SAVEDC, {});
             brush(b, 0, kBlue);
             select(b, 2);
             region(b, 0, 0, 10, 10);
             b.add(META_SELECTCLIPREGION, {w(3)});
             // Undoes both the blue brush and the small clip. The red probe at 50, 50 lies outside
             // that clip and the one at 5, 5 inside it.
             b.add(META_RESTOREDC, {w(-1)});
             rect(b, 0, 0, 100, 100);
             return b;
         },
         {{50, 50, 0xFF0000}, {5, 5, 0xFF0000}}},
        {"stretched bitmap, y-up, upright",
         [] {
             WmfBuilder b;
             window(b, 0, 0, 40, -40);
             // 2 x 2, 24 bits, bottom-up: bottom row red, top row blue.
             Bytes dib;
             testing::info_header(dib, {40, 2, 2, 1, 24});
             // Pixels are blue, green, red. Two of them take 6 bytes, and 2 zeros fill the row up
             // to a multiple of 4.
             dib.raw({0, 0, 255, 0, 0, 255, 0, 0}).raw({255, 0, 0, 255, 0, 0, 0, 0});
             // The height of -40 goes with the window's negative extent, and the two together must
             // leave the picture upright, its blue row on top.
             b.add(META_DIBSTRETCHBLT, {d(0x00CC0020), w(2), w(2), w(0), w(0), w(-40), w(40), w(0), w(0),
                                        Field::raw(dib.b)});
             return b;
         },
         {{20, 5, 0x0000FF}, {20, 35, 0xFF0000}}},
    };
    for (const auto& c : cases) {
        // Adds the case's name to any failure below, which the coordinates alone would not
        // identify.
        SCOPED_TRACE(c.name);
        auto svg = play(c.build());
        ASSERT_TRUE(svg) << svg.error().text();
        ASSERT_TRUE(platform::xml_check_well_formed(*svg)) << *svg;
        const auto vb = view_box(*svg);
        // Drawn at the size of the view box, one pixel to a unit, so a probe becomes a pixel by
        // taking off the view box's corner. The origin-centred case relies on this for its
        // negative coordinates.
        auto raster = testing::rasterise(*svg, vb[2], vb[3]);
        ASSERT_TRUE(raster) << *svg;
        for (const auto& p : c.probes)
            EXPECT_EQ(raster->at(p.x - vb[0], p.y - vb[1]), p.rgb) << p.x << "," << p.y;
    }
}

TEST(WmfPlayText, ExtTextOut) {
    // The word 0x8100 is stored low byte first, so the byte before the charset gets 0 and the
    // charset gets 0x81, which is 129. These two records come first, which is why the text below
    // is elem6.
    auto base = [] {
        WmfBuilder b;
        // Height -16, charset HANGUL_CHARSET, face "A".
        b.add(META_CREATEFONTINDIRECT, {w(-16), w(0), w(0), w(0), w(400), w(0), w(0x8100), w(0), w(0),
                                        Field::raw({'A', 0})});
        select(b, 0);
        return b;
    };
    // Returns an empty string when nothing was drawn, so that last_element is not called without
    // an element.
    auto text_of = [](const WmfBuilder& b) {
        auto s = state_after(b);
        return s.element_ends.empty() ? std::string() : last_element(s);
    };
    // "한글" in code page 949 with two inter-character distances.
    WmfBuilder b = base();
    b.add(META_SETTEXTALIGN, {w(0x0006)});
    b.add(META_SETBKMODE, {w(2)});
    // The low byte is red, so red and green are full and blue is 0, which the filter writes as
    // #FFFF00.
    b.add(META_SETBKCOLOR, {d(0x00FFFF)});
    // The count of 4 is in bytes and makes two characters. The distance of 20 less the font size
    // of 16 equals the dx of 4 on the second one.
    b.add(META_EXTTEXTOUT, {w(200), w(100), w(4), w(0), Field::raw({0xC7, 0xD1, 0xB1, 0xDB}), w(20), w(20),
                            w(20), w(20)});
    auto s = state_after(b);
    ASSERT_EQ(s.defs.size(), 1u);
    EXPECT_NE(fmt_svg_element(s.defs[0]).find(R"(flood-color="#FFFF00")"), std::string::npos);
    EXPECT_EQ(last_element(s),
              "<text dominant-baseline=\"auto\" fill=\"#000000\" filter=\"url(#defs0)\" font-family=\"&apos;A&apos;\" "
              "font-size=\"16\" font-weight=\"400\" id=\"elem6\" text-anchor=\"middle\" x=\"100\" y=\"212\">"
              "<tspan >\xED\x95\x9C</tspan><tspan dx=\"4\">\xEA\xB8\x80</tspan></text>");

    // Vertical alignment offsets from the font height.
    struct Align {
        uint16_t mode;
        const char* y;
    };
    // For this font of size 16, mode 0x0018 leaves y at 200, 0x0000 moves it down by 12 and 0x0008
    // moves it up by 3.
    for (const auto& a : {Align{0x0018, "y=\"200\""}, Align{0x0000, "y=\"212\""}, Align{0x0008, "y=\"197\""}}) {
        WmfBuilder m = base();
        m.add(META_SETTEXTALIGN, {w(a.mode)});
        m.add(META_TEXTOUT, {w(1), Field::raw({'a', 0}), w(200), w(100)});
        EXPECT_NE(text_of(m).find(a.y), std::string::npos) << a.mode << " " << text_of(m);
    }

    // Text is escaped, and characters XML cannot carry are dropped.
    WmfBuilder esc;
    // The byte 0x01 is counted in the record's 4 but must be missing from the output, while the
    // two markup characters are replaced by entities.
    esc.add(META_TEXTOUT, {w(4), Field::raw({'&', '<', 0x01, 'b'}), w(0), w(0)});
    auto svg = play(esc);
    ASSERT_TRUE(svg);
    EXPECT_NE(svg->find(">&amp;&lt;b</text>"), std::string::npos) << *svg;
    EXPECT_TRUE(platform::xml_check_well_formed(*svg));

    WmfBuilder undecodable = base();
    // The count of 1 leaves the lead byte 0xB0 on its own; the zero after it only fills the word.
    // Text that cannot be decoded stops the whole picture.
    undecodable.add(META_TEXTOUT, {w(1), Field::raw({0xB0, 0}), w(0), w(0)});
    EXPECT_EQ(error_of(undecodable), "Failed to decode string with specified charset");
}

std::vector<uint8_t> dib_pattern_brush() {
    Bytes dib;
    testing::info_header(dib, {40, 2, 2, 1, 24});
    dib.raw({0, 0, 255, 0, 0, 255, 0, 0}).raw({255, 0, 0, 255, 0, 0, 0, 0});
    return dib.b;
}

// A picture brush or a background filter can be large next to the shapes using it, so the number
// of definitions must follow the objects and not the drawing records.
TEST(WmfPlayBudget, PictureBrushIsDefinedOnce) {
    WmfBuilder b;
    b.add(META_DIBCREATEPATTERNBRUSH, {w(5), w(0), Field::raw(dib_pattern_brush())});
    select(b, 0);
    for (int i = 0; i < 50; ++i) rect(b, 0, 0, 10, 10);
    b.add(META_SETBKMODE, {w(2)});
    // These share one filter, as the background colour is the same for all five.
    for (int i = 0; i < 5; ++i) b.add(META_EXTTEXTOUT, {w(0), w(0), w(1), w(0), Field::raw({'a', 0})});
    // A new brush in the same slot gets its own definition.
    b.add(META_DELETEOBJECT, {w(0)});
    // Identical bytes in the same slot, so a definition looked up by slot number would wrongly be
    // reused here, and one looked up by content would make the count below 2.
    b.add(META_DIBCREATEPATTERNBRUSH, {w(5), w(0), Field::raw(dib_pattern_brush())});
    select(b, 0);
    rect(b, 0, 0, 10, 10);
    auto s = state_after(b);
    ASSERT_EQ(s.defs.size(), 3u);  // pattern, filter, second pattern
    EXPECT_EQ(s.defs[0].name, "pattern");
    EXPECT_EQ(s.defs[1].name, "filter");
    EXPECT_NE(element_text(s, 0).find(R"~(fill="url(#defs0)")~"), std::string::npos);
    // Elements 0 to 49 are the rectangles, so this is the last use of the first brush, and element
    // 50 is the first text.
    EXPECT_NE(element_text(s, 49).find(R"~(fill="url(#defs0)")~"), std::string::npos);
    EXPECT_NE(element_text(s, 50).find(R"~(filter="url(#defs1)")~"), std::string::npos);
    EXPECT_NE(last_element(s).find(R"~(fill="url(#defs2)")~"), std::string::npos);
}

TEST(WmfPlayBudget, OutputIsBounded) {
    WmfBuilder b = filled(kRed);
    for (int i = 0; i < 100; ++i) rect(b, 0, 0, 10, 10);
    WmfPlayerState s = new_wmf_player_state();
    // Lowered so that a small metafile reaches it: 100 rectangles would need to average no more
    // than 40 bytes to fit, and a written one is longer than that.
    s.output_budget = 4000;
    auto r = play_wmf_to_svg(std::move(s), b.bytes());
    ASSERT_FALSE(r);
    // Running out of budget is kept apart from a malformed record, so callers can tell the two
    // errors from each other.
    EXPECT_FALSE(r.error().is_parse());
    EXPECT_EQ(r.error().text(), "the picture's SVG passes 4000 bytes");
}

TEST(WmfPlayAssembly, ViewBoxFromOwnAttributes) {
    // A text whose content names a width does not widen the picture.
    WmfBuilder b;
    window(b, 0, 0, 100, 50);
    // The 14 characters spell out a width attribute of 30000, which a search through the finished
    // markup could mistake for a real one.
    b.add(META_TEXTOUT, {w(14), Field::raw({' ', 'w', 'i', 'd', 't', 'h', '=', '"', '3', '0', '0', '0', '0', '"'}),
                         w(10), w(10)});
    // Reaches from -10 to 40 across, so together with the window's 0 to 100 the view box starts at
    // -10 and is 110 wide.
    rect(b, -10, 5, 40, 25);
    auto svg = play(b);
    ASSERT_TRUE(svg);
    EXPECT_TRUE(svg->starts_with(R"(<svg viewBox="-10 0 110 50" xmlns="http://www.w3.org/2000/svg">)")) << *svg;
    EXPECT_EQ(play(WmfBuilder{}).value(), R"(<svg viewBox="0 0 1024 1024" xmlns="http://www.w3.org/2000/svg"></svg>)");
    // A placeable header gives the window; no mirror group is written.
    WmfBuilder p;
    // Left, top, right, bottom. The width is 410 - 10 = 400. The top is above the bottom in value,
    // so the height is 300 - 20 = 280 with the y axis pointing up.
    p.placeable = std::array<int16_t, 4>{10, 300, 410, 20};
    auto s = state_after(p);
    EXPECT_EQ(s.context.window_extent, (PointS16{400, 280}));
    EXPECT_EQ(s.context.window_origin, (PointS16{10, 300}));
    EXPECT_TRUE(s.context.flip_y);
    EXPECT_EQ(play(p).value(), R"(<svg viewBox="0 0 400 280" xmlns="http://www.w3.org/2000/svg"></svg>)");
}

TEST(WmfPlayPages, PicturesPrepareAsSvg) {
    WmfBuilder b = filled(kRed);
    rect(b, 0, 0, 10, 10);
    const auto good = b.bytes();
    auto p = render::prepare_image_for_svg(good);
    EXPECT_EQ(p.mime, "image/svg+xml");
    EXPECT_TRUE(std::string(p.converted.begin(), p.converted.end()).starts_with("<svg "));
    // Without META_EOF the picture keeps its bytes.
    p = render::prepare_image_for_svg(b.bytes(false));
    // A picture that cannot be played is not an error at this level: it keeps its own type, and an
    // empty conversion tells the caller to use the original bytes.
    EXPECT_EQ(p.mime, "image/x-wmf");
    EXPECT_TRUE(p.converted.empty());
}

}  // namespace
}  // namespace drel::wmf

// Object entries: limits, placement, rendering matrices, groups and vector
// drawings, pictures, fill and outline, paths, text objects and charts.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "base/base64.h"
#include "ooxml_chart/parser.h"
#include "smart_export/objects.h"
#include "smart_export/smart_export_fixture.h"

namespace drel::smart_export {
namespace {

using testing::Fixture;

// Keys in extra replace the defaults or join them, so a test states just what differs from a 10 px
// path at the origin.
Json path_entry(Json commands, Json extra = Json::object()) {
    Json e = {{"id", "p"}, {"x", 0}, {"y", 0}, {"width", 10}, {"height", 10}, {"commands", std::move(commands)}};
    for (auto& [k, v] : extra.items()) e[k] = v;
    return e;
}

Json cmd(std::string op, std::vector<double> points) { return Json{{"op", std::move(op)}, {"points", points}}; }

// Three corners and a close. The closing command has no points of its own and brings the outline
// back to its first point.
Json square_path() {
    return Json::array({cmd("M", {0, 0}), cmd("L", {10, 0}), cmd("L", {10, 10}), cmd("Z", {})});
}

Json group_entry(Json children, double x = 0, double y = 0) {
    return Json{{"kind", "group"}, {"x", x}, {"y", y}, {"width", 50}, {"height", 50}, {"children", std::move(children)}};
}

// Success maps to "ok", so one string comparison covers both outcomes and a failed test prints the
// actual message.
std::string error_of(const Result<model::ShapeObject>& r) { return r ? std::string("ok") : r.error(); }

// ---- Limits, placement and matrices ------------------------------------------------

TEST(SmartExportObjects, NestingAndCountLimits) {
    // Each level wraps the entry in one more group, with the path innermost. Twenty groups around
    // a path are accepted and the twenty-first is refused.
    auto nested = [](int levels) {
        Json e = path_entry(square_path());
        for (int i = 0; i < levels; ++i) e = group_entry(Json::array({e}));
        return e;
    };
    Fixture f;
    EXPECT_EQ(error_of(build_object_block(f.context, nested(20))), "ok");
    EXPECT_EQ(error_of(build_object_block(f.context, nested(21))), "Object limit");

    // The counter runs across pages and blocks: the 50,001st object fails.
    Fixture g;
    // The counter lives in the context, so presetting it stands in for 49,999 objects built
    // earlier. The first call takes the 50,000th place.
    g.context.node_count = 49999;
    EXPECT_EQ(error_of(build_object_block(g.context, path_entry(square_path()))), "ok");
    EXPECT_EQ(error_of(build_object_block(g.context, path_entry(square_path()))), "Object limit");
}

TEST(SmartExportObjects, BoxRotationFlipAndInstanceIds) {
    Fixture f;
    // Sizes are 75 units per pixel, so 10 px is 750, and a size of zero or a fraction of a unit
    // ends as 1, not 0. Angles become whole degrees in one turn: -90 is 270, 725 - 720 is 5 and
    // 12.4 is 12.
    struct Case {
        Json extra;
        uint32_t width, height;
        int16_t rotation;
    } cases[] = {
        {{{"width", 0}}, 1, 750, 0},
        {{{"width", 0.01}}, 1, 750, 0},
        {{{"rotation", -90}}, 750, 750, 270},
        {{{"rotation", 725}}, 750, 750, 5},
        {{{"rotation", 12.4}}, 750, 750, 12},
    };
    // Ids run on from 10001 through the fixture's shared context, so the cases depend on their
    // order. EXPECT_EQ evaluates its arguments once, which makes the increment inside it count
    // once per case.
    uint32_t expected_id = 10001;
    for (const auto& c : cases) {
        const auto s = build_object_block(f.context, path_entry(square_path(), c.extra));
        ASSERT_TRUE(s) << s.error();
        EXPECT_EQ(s->common().width, c.width) << c.extra.dump();
        EXPECT_EQ(s->common().height, c.height) << c.extra.dump();
        EXPECT_EQ(s->component().rotation, c.rotation) << c.extra.dump();
        EXPECT_EQ(s->common().instance_id, expected_id++);
        EXPECT_TRUE(s->common().treat_as_char);
        EXPECT_EQ(s->common().text_wrap, model::TextWrap::TopAndBottom);
    }
    const auto flipped = build_object_block(f.context, path_entry(square_path(), {{"flipH", true}}));
    ASSERT_TRUE(flipped);
    EXPECT_TRUE(flipped->component().horz_flip);
    // A flip needs the JSON value true; a string such as "yes" is ignored without an error.
    const auto not_flipped = build_object_block(f.context, path_entry(square_path(), {{"flipH", "yes"}}));
    EXPECT_FALSE(not_flipped->component().horz_flip);
}

TEST(SmartExportObjects, MatrixBytesOfARotatedFlippedMember) {
    // Bytes written independently (struct.pack('<H', 1) and '<d' for the
    // translation (750, 375), identity scale and 30° about (3750, 1875)).
    const std::string expected =
        "0100000000000000f03f000000000000000000000000007087400000000000000000000000000000f03f000000000070774000000000"
        "0000f03f000000000000000000000000000000000000000000000000000000000000f03f0000000000000000ab4c58e87ab6eb3fffffff"
        "ffffffdfbf9e5110739e7f9640ffffffffffffdf3fab4c58e87ab6eb3f30d777c6305f99c0";
    Fixture f;
    // The member is 7500 by 3750 units, which puts the centre of rotation at (3750, 1875). Its
    // offset is taken from the group's corner: (40 - 30) * 75 = 750 and (25 - 20) * 75 = 375. The
    // flip is carried by horz_flip and not by the matrices, whose scale stays the identity.
    Json member = path_entry(square_path(), {{"x", 40}, {"y", 25}, {"width", 100}, {"height", 50}, {"rotation", 30},
                                             {"flipH", true}});
    const auto g = build_object_block(f.context, group_entry(Json::array({member}), 30, 20));
    ASSERT_TRUE(g) << g.error();
    const auto* group = g->get_if<model::GroupShape>();
    ASSERT_TRUE(group);
    ASSERT_EQ(group->children.size(), 1u);
    const auto& comp = group->children[0].component();
    EXPECT_EQ(comp.offset_x, 750);
    EXPECT_EQ(comp.offset_y, 375);
    EXPECT_EQ(comp.group_level, 1);
    EXPECT_TRUE(comp.horz_flip);
    // Comparing as hex text makes a mismatch readable in the test output, and the bytes appear in
    // the order in which they are stored.
    std::string hex;
    for (uint8_t b : comp.raw_matrix) hex += fmt::format("{:02x}", b);
    EXPECT_EQ(hex, expected);
}

TEST(SmartExportObjects, GroupMembersAndOffsets) {
    Fixture f;
    // A member at x 10 in a group at x 30: offset -1500. The top-level group
    // itself may lie at a negative x.
    Json member = path_entry(square_path(), {{"x", 10}, {"y", 20}});
    // With the group at -30 the member lies (10 + 30) * 75 = 3000 units to its right; both have y
    // 20, so the vertical offset is 0.
    const auto g = build_object_block(f.context, group_entry(Json::array({member}), -30, 20));
    ASSERT_TRUE(g) << g.error();
    const auto& child = g->get_if<model::GroupShape>()->children.at(0);
    EXPECT_EQ(child.component().offset_x, 3000);
    EXPECT_EQ(child.component().offset_y, 0);
    // Members float in front of the text inside their group, unlike a top-level object, which is
    // placed as a character.
    EXPECT_FALSE(child.common().treat_as_char);
    EXPECT_EQ(child.common().text_wrap, model::TextWrap::InFrontOfText);

    const auto g2 = build_object_block(f.context, group_entry(Json::array({member}), 30, 20));
    EXPECT_EQ(g2->get_if<model::GroupShape>()->children.at(0).component().offset_x, -1500);

    // Members need their own position; groups need "children".
    Json no_x = path_entry(square_path());
    // The top-level entry is placed in line, but a member's offset is worked out from its own x
    // and y, so a missing key is an error and does not default to 0.
    no_x.erase("x");
    EXPECT_EQ(error_of(build_object_block(f.context, group_entry(Json::array({no_x})))), "Invalid x");
    Json no_children = group_entry(Json::array());
    no_children.erase("children");
    EXPECT_EQ(error_of(build_object_block(f.context, no_children)), "Invalid children");
    Json far = path_entry(square_path(), {{"y", -100001}});
    EXPECT_EQ(error_of(build_object_block(f.context, group_entry(Json::array({far})))), "Invalid y");
}

TEST(SmartExportObjects, VectorDrawings) {
    // The paths sit in a group at 0, 0 while the vector lies at 100, 200. That difference shows
    // which origin the offsets below are measured from.
    const Json paths = Json::array({path_entry(square_path(), {{"x", 110}, {"y", 220}}),
                                    path_entry(square_path(), {{"x", 120}, {"y", 200}})});
    const Json vector = {{"type", "vector"}, {"x", 100}, {"y", 200}, {"width", 40}, {"height", 30},
                         {"children", Json::array({group_entry(paths)})}};

    Fixture positioned(true);
    const auto v = build_object_block(positioned.context, vector);
    ASSERT_TRUE(v) << v.error();
    const auto* g = v->get_if<model::GroupShape>();
    ASSERT_TRUE(g);
    EXPECT_EQ(g->common.instance_id, 10001u);
    // In positioned mode the inner group is dissolved: its two paths become direct members behind
    // a placeholder rectangle that comes first. Code that walks the children must expect that
    // extra one.
    ASSERT_EQ(g->children.size(), 3u);
    const auto* placeholder = g->children[0].get_if<model::RectangleShape>();
    ASSERT_TRUE(placeholder);
    EXPECT_EQ(placeholder->common.instance_id, 10002u);
    // The placeholder covers the whole drawing: 40 px is 3000 units and 30 px is 2250. It has
    // neither outline nor fill, so it takes up the area without being seen.
    EXPECT_EQ(placeholder->common.width, 3000u);
    EXPECT_EQ(placeholder->common.text_wrap, model::TextWrap::Square);
    EXPECT_EQ(placeholder->drawing.component.group_level, 1);
    EXPECT_EQ(placeholder->drawing.line.attr, 0u);
    EXPECT_EQ(placeholder->drawing.fill.fill_type, model::FillType::None);
    EXPECT_EQ(placeholder->y, (std::array<int32_t, 4>{0, 0, 2250, 2250}));
    for (size_t i = 1; i < 3; ++i) {
        EXPECT_EQ(g->children[i].kind(), model::ShapeKind::Curve);
        EXPECT_EQ(g->children[i].component().group_level, 1);
    }
    // Offsets count from the vector's corner: (110 - 100) * 75 = 750 and (220 - 200) * 75 = 1500.
    // Measured from the dissolved group, x would have been 8250.
    EXPECT_EQ(g->children[1].component().offset_x, 750);
    EXPECT_EQ(g->children[1].component().offset_y, 1500);
    EXPECT_EQ(g->children[2].component().offset_x, 1500);
    // The outer group has 10001, the placeholder 10002 and the second path 10004, so the dissolved
    // group uses up no id.
    EXPECT_EQ(g->children[2].common().instance_id, 10004u);

    // Outside positioned mode a vector is a plain group: groups stay nested.
    Fixture flow;
    const auto plain = build_object_block(flow.context, vector);
    ASSERT_TRUE(plain) << plain.error();
    const auto* pg = plain->get_if<model::GroupShape>();
    ASSERT_EQ(pg->children.size(), 1u);
    EXPECT_EQ(pg->children[0].kind(), model::ShapeKind::Group);
}

// ---- Pictures ------------------------------------------------------------------------

// A PNG signature and header of the given pixel size, padded to `size` bytes.
std::vector<uint8_t> png_header(uint32_t w, uint32_t h, size_t size = 24) {
    // Eight signature bytes, the header chunk's length of 13, its name, then width and height with
    // the high byte first: 24 bytes in all. No pixel data follows, so a test built on this relies
    // on the header checks alone.
    std::vector<uint8_t> b = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    for (uint32_t v : {w, h})
        for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<uint8_t>(v >> s));
    // resize also cuts: a size of 23 drops the last byte of the height.
    b.resize(size, 0);
    return b;
}

// This fills the input alone. Nothing reaches the document until a picture with this id is built.
void add_picture(Fixture& f, const std::string& id, const std::vector<uint8_t>& bytes) {
    f.input["pictures"][id]["bytes"] = base::base64_encode(bytes);
}

Json placement(std::string id, Json extra = Json::object()) {
    Json e = {{"id", std::move(id)}, {"x", 10}, {"y", 20}, {"width", 100}, {"height", 50}};
    for (auto& [k, v] : extra.items()) e[k] = v;
    return e;
}

// A call that succeeds has lasting effects: it stores the picture on first use and may take an
// instance id, which matters to tests that count either.
std::string picture_error(Fixture& f, const Json& entry) {
    const auto p = build_positioned_picture(f.context, entry, false);
    return p ? std::string("ok") : p.error();
}

TEST(SmartExportPictures, ImageChecks) {
    Fixture f;
    const size_t before = f.context.document.bin_data_contents.size();
    add_picture(f, "24", png_header(1, 1));
    add_picture(f, "23", png_header(1, 1, 23));
    // The header is valid here, so the single byte over the limit is what makes this one fail.
    add_picture(f, "big", png_header(1, 1, kMaxPngBytes + 1));
    // 4000 by 6000 is 24,000,000 pixels and still passes; one more column is refused as "Image
    // limit". A height of zero gets the same error.
    add_picture(f, "max", png_header(4000, 6000));
    add_picture(f, "over", png_header(4001, 6000));
    add_picture(f, "flat", png_header(10, 0));
    auto sig = png_header(1, 1);
    sig[1] = 'Q';
    add_picture(f, "sig", sig);
    // A character after the padding breaks the Base64, which is reported as "Invalid image". Bytes
    // that decode but do not form a PNG header, and an id with no picture, give "Invalid PNG".
    f.input["pictures"]["b64"]["bytes"] = "iVBORw0KGgo=x";
    const std::pair<std::string, std::string> cases[] = {
        {"24", "ok"},           {"23", "Invalid PNG"},  {"big", "Invalid PNG"},   {"max", "ok"},
        {"over", "Image limit"}, {"flat", "Image limit"}, {"sig", "Invalid PNG"}, {"b64", "Invalid image"},
        {"absent", "Invalid PNG"},
    };
    for (const auto& [id, expected] : cases) EXPECT_EQ(picture_error(f, placement(id)), expected) << id;
    // Two cases succeed, "24" and "max", and just those two were stored; a refused picture leaves
    // no data behind.
    EXPECT_EQ(f.context.document.bin_data_contents.size(), before + 2);
}

TEST(SmartExportPictures, PlacementCropAndTexts) {
    Fixture f;
    add_picture(f, "a", png_header(100, 50));
    const auto p = build_positioned_picture(
        f.context,
        placement("a", {{"crop", {{"left", 0.1}, {"top", 0}, {"right", 0.2}, {"bottom", 0}}},
                        {"alt", "al\x01t"},
                        {"sourceUrl", "http://x/\x02"}}),
        false);
    ASSERT_TRUE(p) << p.error();
    // The crop holds edge positions in the full image, 7500 by 3750 units: left is 0.1 * 7500 =
    // 750 and right is 7500 - 0.2 * 7500 = 6000. The "right" key is the share cut away, not a
    // coordinate.
    EXPECT_EQ(p->crop, (std::array<int32_t, 4>{750, 0, 6000, 3750}));
    EXPECT_EQ(p->dim_width, 7500u);
    EXPECT_EQ(p->dim_height, 3750u);
    EXPECT_EQ(p->common.horizontal_offset, 750);
    EXPECT_EQ(p->common.vertical_offset, 1500);
    EXPECT_EQ(p->common.width, 7500u);
    EXPECT_EQ(p->common.z_order, 1);
    EXPECT_EQ(p->common.text_wrap, model::TextWrap::InFrontOfText);
    // Control characters in the description and the link become spaces, so the length of the text
    // stays the same.
    EXPECT_EQ(p->common.description, "al t");
    EXPECT_EQ(p->href, "http://x/ ");
    EXPECT_EQ(p->image_rect[2], (model::Point{7500, 3750}));
    const auto& entry = f.context.document.doc_info.bin_data_list.back();
    EXPECT_EQ(entry.attr, 0x0101);
    EXPECT_EQ(entry.data_type, model::BinDataType::Embedding);
    EXPECT_EQ(entry.extension, "png");
    EXPECT_EQ(entry.id, p->bin_data_id);
    // The first placement of a picture uses the id of its stored data as instance id; later
    // placements draw from the shared counter.
    EXPECT_EQ(p->common.instance_id, p->bin_data_id);

    const auto behind = build_positioned_picture(f.context, placement("a"), true);
    ASSERT_TRUE(behind);
    EXPECT_EQ(behind->common.z_order, 0);
    EXPECT_EQ(behind->common.text_wrap, model::TextWrap::BehindText);

    // Left and right must leave something between them, so 0.5 and 0.5 fail. All four keys have to
    // be there as numbers, none may be negative, and 1 is already too much for a single side.
    const Json bad_crops[] = {
        {{"left", 0.5}, {"right", 0.5}, {"top", 0}, {"bottom", 0}},
        {{"left", 0}, {"right", 0}, {"top", 0}},
        {{"left", 1}, {"right", 0}, {"top", 0}, {"bottom", 0}},
        {{"left", -0.1}, {"right", 0}, {"top", 0}, {"bottom", 0}},
        {{"left", "0"}, {"right", 0}, {"top", 0}, {"bottom", 0}},
    };
    for (const auto& crop : bad_crops)
        EXPECT_EQ(picture_error(f, placement("a", {{"crop", crop}})), "Invalid image crop") << crop.dump();
    Json no_y = placement("a");
    no_y.erase("y");
    EXPECT_EQ(picture_error(f, no_y), "Invalid y");
}

TEST(SmartExportPictures, OneStoredCopyPerPictureId) {
    Fixture f;
    add_picture(f, "a", png_header(100, 50));
    const size_t before = f.context.document.bin_data_contents.size();
    const auto first = build_positioned_picture(f.context, placement("a"), false);
    // The same id with another size and crop: the data is shared, while size, crop and instance id
    // belong to the placement.
    const auto second = build_positioned_picture(
        f.context, placement("a", {{"width", 10}, {"crop", {{"left", 0.5}, {"top", 0}, {"right", 0}, {"bottom", 0}}}}),
        false);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(f.context.document.bin_data_contents.size(), before + 1);
    EXPECT_EQ(f.context.document.doc_info.bin_data_list.size(), 1u);
    EXPECT_EQ(first->bin_data_id, second->bin_data_id);
    EXPECT_NE(first->common.instance_id, second->common.instance_id);
    EXPECT_EQ(second->common.instance_id, 10001u);
    EXPECT_EQ(second->common.width, 750u);
    // Half of the image's 7500 units is 3750. The crop is measured on the stored image, not on
    // this placement's width of 750.
    EXPECT_EQ(second->crop[0], 3750);
    // Per-placement checks still apply.
    EXPECT_EQ(picture_error(f, placement("a", {{"width", -1}})), "Invalid width");
}

TEST(SmartExportPictures, IdsStayBelowTheChartRange) {
    Fixture f;
    add_picture(f, "a", png_header(2, 2));
    add_picture(f, "b", png_header(2, 2));
    auto& contents = f.context.document.bin_data_contents;
    // Padding up to 59,999 entries makes the next id 60000, the last one a picture may have, since
    // charts start at 60001.
    while (contents.size() < 59999)
        contents.push_back(model::BinDataContent::in_memory(uint16_t(contents.size() + 1), {}, "dat"));
    const auto last = build_positioned_picture(f.context, placement("a"), false);
    ASSERT_TRUE(last) << last.error();
    EXPECT_EQ(last->bin_data_id, 60000);
    // This needs a second picture: "a" is already stored and would be reused without asking for a
    // new id.
    EXPECT_EQ(picture_error(f, placement("b")), "Asset limit");
}

TEST(SmartExportPictures, AsObjectEntries) {
    Fixture f;
    add_picture(f, "a", png_header(10, 10));
    // An image entry placed as an object takes its description from "id" and not from "alt". It
    // stands in line as a character, so its x of 10 gives no offset, and its instance id comes
    // from the counter.
    const auto s = build_object_block(f.context, placement("a", {{"kind", "image"}, {"alt", "alt text"}, {"id", "a"}}));
    ASSERT_TRUE(s) << s.error();
    const auto* pic = s->get_if<model::Picture>();
    ASSERT_TRUE(pic);
    EXPECT_EQ(pic->common.description, "a");
    EXPECT_TRUE(pic->common.treat_as_char);
    EXPECT_EQ(pic->common.horizontal_offset, 0);
    EXPECT_EQ(pic->common.instance_id, 10001u);
    // 146 bytes are a two-byte count and three matrices of six doubles: 2 + 3 * 48.
    EXPECT_EQ(pic->component.raw_matrix.size(), 146u);
}

// ---- Fill and outline ---------------------------------------------------------------

TEST(SmartExportObjects, FillAndOutline) {
    // Colours are stored with red in the lowest byte, so "ff0000" becomes 0x0000FF. A leading "#"
    // is not understood and gives black, but the fill stays solid. Opacity 0.5 is stored as alpha
    // 128, and an opacity of zero or below removes the fill altogether.
    struct Case {
        Json paint;
        model::FillType type;
        uint32_t color;
        uint8_t alpha;
    } cases[] = {
        {{{"fill", {{"color", "ff0000"}}}}, model::FillType::Solid, 0x0000FF, 0},
        {{{"fill", {{"color", "#ff0000"}}}}, model::FillType::Solid, 0, 0},
        {{{"fill", {{"color", "00ff00"}, {"opacity", 0.5}}}}, model::FillType::Solid, 0x00FF00, 128},
        {{{"fill", {{"color", "00ff00"}, {"opacity", 0}}}}, model::FillType::None, 0, 0},
        {{{"fill", {{"color", "00ff00"}, {"opacity", -3}}}}, model::FillType::None, 0, 0},
        // Only an object paints.
        {{{"fill", nullptr}}, model::FillType::None, 0, 0},
        {{{"fill", "ff0000"}}, model::FillType::None, 0, 0},
        {Json::object(), model::FillType::None, 0, 0},
    };
    for (const auto& c : cases) {
        model::DrawingObjAttr d;
        ASSERT_TRUE(apply_object_paint(c.paint, d)) << c.paint.dump();
        EXPECT_EQ(d.fill.fill_type, c.type) << c.paint.dump();
        EXPECT_EQ(d.fill.alpha, c.alpha) << c.paint.dump();
        // The solid details are read just for solid fills, because the other cases have none to
        // look at.
        if (c.type == model::FillType::Solid) {
            EXPECT_EQ(d.fill.solid->background_color, c.color) << c.paint.dump();
            EXPECT_EQ(d.fill.solid->pattern_color, 0xFFFFFFFFu);
            EXPECT_EQ(d.fill.solid->pattern_type, -1);
        }
    }

    model::DrawingObjAttr g;
    // The angle is rounded, 44.6 to 45, and offsets become percent, 0.5 to 50. An opacity of 2 is
    // above the range and counts as opaque, which is stored as alpha 0.
    const Json gradient = {{"fill", {{"angle", 44.6},
                                     {"stops", Json::array({{{"color", "0000ff"}, {"offset", 0.5}, {"opacity", 2}},
                                                            {{"color", "ff0000"}, {"offset", 1}}})}}}};
    ASSERT_TRUE(apply_object_paint(gradient, g));
    EXPECT_EQ(g.fill.fill_type, model::FillType::Gradient);
    EXPECT_EQ(g.fill.alpha, 0);
    EXPECT_EQ(g.fill.gradient->angle, 45);
    EXPECT_EQ(g.fill.gradient->kind, 1);
    EXPECT_EQ(g.fill.gradient->step, 50);
    EXPECT_EQ(g.fill.gradient->positions, (std::vector<int32_t>{50, 100}));
    EXPECT_EQ(g.fill.gradient->colors, (std::vector<uint32_t>{0xFF0000, 0x0000FF}));

    // An outline is drawn as soon as the "stroke" key is present, even when it is null; a null
    // fill paints nothing. An empty dash list gives the same attr as no list, and a filled one
    // changes it from 1 to 2. The width is again 75 units per pixel.
    struct Stroke {
        Json paint;
        uint32_t color, attr;
        int32_t width;
    } strokes[] = {
        {{{"stroke", Json::object()}, {"strokeWidth", 2}}, 0, 1, 150},
        {{{"stroke", {{"color", "0000ff"}}}, {"strokeWidth", 1}, {"dash", Json::array()}}, 0xFF0000, 1, 75},
        {{{"stroke", nullptr}, {"strokeWidth", 1}, {"dash", {4, 2}}}, 0, 2, 75},
        {Json::object(), 0, 0, 0},
    };
    for (const auto& s : strokes) {
        model::DrawingObjAttr d;
        ASSERT_TRUE(apply_object_paint(s.paint, d)) << s.paint.dump();
        EXPECT_EQ(d.line.color, s.color) << s.paint.dump();
        EXPECT_EQ(d.line.attr, s.attr) << s.paint.dump();
        EXPECT_EQ(d.line.width, s.width) << s.paint.dump();
    }
    model::DrawingObjAttr d;
    // Once "stroke" is present the width has no default, so leaving it out is an error.
    const auto missing = apply_object_paint({{"stroke", Json::object()}}, d);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), "Invalid strokeWidth");
}

// ---- Paths ----------------------------------------------------------------------

TEST(SmartExportPaths, PointsAndCommands) {
    Fixture f;
    // EXPECT_TRUE does not stop the test, so a failed build returns an empty list here and avoids
    // reading a shape that does not exist.
    auto points_of = [&](Json commands) {
        const auto s = build_object_block(f.context, path_entry(std::move(commands)));
        EXPECT_TRUE(s) << s.error();
        return s ? s->get_if<model::CurveShape>()->points : std::vector<model::Point>{};
    };
    // The close adds the first point again, which gives four points for three corners.
    EXPECT_EQ(points_of(square_path()),
              (std::vector<model::Point>{{0, 0}, {750, 0}, {750, 750}, {0, 0}}));
    EXPECT_TRUE(points_of(Json::array()).empty());
    EXPECT_EQ(points_of(Json::array({cmd("M", {1, 1}), cmd("M", {2, 2})})),
              (std::vector<model::Point>{{75, 75}, {150, 150}}));
    // A straight cubic adds its end point only.
    EXPECT_EQ(points_of(Json::array({cmd("M", {0, 0}), cmd("C", {1, 0, 2, 0, 3, 0})})),
              (std::vector<model::Point>{{0, 0}, {225, 0}}));
    // A bent cubic and a quadratic end on their end points.
    const auto bent = points_of(Json::array({cmd("M", {0, 0}), cmd("C", {0, 10, 10, 10, 10, 0}),
                                             cmd("Q", {15, 10, 20, 0})}));
    // The start and the two end points alone would be three, so more than four shows that the
    // bends are drawn with points in between.
    ASSERT_GT(bent.size(), 4u);
    EXPECT_EQ(bent.back(), (model::Point{1500, 0}));

    const auto s = build_object_block(f.context, path_entry(square_path()));
    // There is one entry for each stretch between neighbouring points: four points, three entries.
    EXPECT_EQ(s->get_if<model::CurveShape>()->segment_types, (std::vector<uint8_t>{0, 0, 0}));

    // Command names are case sensitive and one letter long, and "L" takes exactly two numbers. A
    // missing "points" key, a coordinate that is a string or out of range, and "commands" that is
    // not an array each have their own message.
    const std::pair<Json, std::string> bad[] = {
        {Json::array({cmd("m", {0, 0})}), "Invalid path command"},
        {Json::array({cmd("LL", {0, 0})}), "Invalid path command"},
        {Json::array({cmd("L", {0, 0, 1})}), "Invalid path command"},
        {Json::array({Json{{"op", "L"}}}), "Invalid points"},
        {Json::array({Json{{"op", "L"}, {"points", {0, "1"}}}}), "Invalid point"},
        {Json::array({cmd("L", {0, 100001})}), "Invalid point"},
        {Json("M"), "Invalid commands"},
    };
    for (const auto& [commands, text] : bad)
        EXPECT_EQ(error_of(build_object_block(f.context, path_entry(commands))), text) << commands.dump();
}

TEST(SmartExportPaths, PointLimits) {
    Fixture f;
    Json many = Json::array();
    // 30,000 points in one path are accepted. path_entry takes its argument by value, so the list
    // is still whole afterwards and one more command takes it over the limit.
    for (int i = 0; i < 30000; ++i) many.push_back(cmd("L", {double(i % 7), 1}));
    EXPECT_EQ(error_of(build_object_block(f.context, path_entry(many))), "ok");
    many.push_back(cmd("L", {1, 1}));
    EXPECT_EQ(error_of(build_object_block(f.context, path_entry(many))), "Path limit");

    // All paths of an export share one budget.
    Fixture g;
    // Three points are left in the budget. The first path uses two, and the second needs two where
    // one remains, so it fails although it is short itself.
    g.context.path_points = kPathPointBudget - 3;
    EXPECT_EQ(error_of(build_object_block(g.context, path_entry(Json::array({cmd("M", {0, 0}), cmd("L", {1, 1})})))),
              "ok");
    EXPECT_EQ(error_of(build_object_block(g.context, path_entry(Json::array({cmd("M", {0, 0}), cmd("L", {1, 1})})))),
              "Path limit");
}

// ---- Text objects ---------------------------------------------------------------

TEST(SmartExportObjects, TextObjects) {
    Fixture f;
    const Json entry = {{"kind", "text"}, {"id", "label"}, {"size", 12}, {"width", 100}, {"height", 10},
                        {"text", "ab"},   {"font", "Fixture"}, {"fontKey", "f"}, {"fill", {{"color", "ff0000"}}},
                        {"stroke", Json::object()}, {"strokeWidth", 1}};
    const auto s = build_object_block(f.context, entry);
    ASSERT_TRUE(s) << s.error();
    const auto* r = s->get_if<model::RectangleShape>();
    ASSERT_TRUE(r);
    // The box is larger than the entry asks for: 8700 units are 116 px for a width of 100. The
    // corners, the text box and the line segment must agree on that width.
    EXPECT_EQ(r->common.width, 8700u);
    EXPECT_EQ(r->common.height, 1575u);
    EXPECT_EQ(r->x, (std::array<int32_t, 4>{0, 8700, 8700, 0}));
    // On a text object the fill colours the letters and not the rectangle, which stays empty; the
    // stroke still outlines the rectangle.
    EXPECT_EQ(r->drawing.fill.fill_type, model::FillType::None);
    EXPECT_EQ(r->drawing.line.attr, 1u);
    ASSERT_TRUE(r->drawing.text_box);
    const auto& box = *r->drawing.text_box;
    EXPECT_EQ(box.max_width, 8700u);
    // The attribute starts at 0; freeze_text_box_lines sets bits 3 and 4 later, when it fixes the
    // lines.
    EXPECT_EQ(box.list_attr, 0u);
    ASSERT_EQ(box.paragraphs.size(), 1u);
    const auto& p = box.paragraphs[0];
    EXPECT_EQ(p.text, "ab");
    testing::expect_sound_paragraph(f.info(), p);
    // Line height 16 px; the text has the fill colour.
    EXPECT_EQ(p.line_segs.at(0).line_height, 1200);
    EXPECT_EQ(p.line_segs.at(0).segment_width, 8700);
    EXPECT_EQ(f.info().char_shapes.at(p.char_shapes[0].char_shape_id).text_color, 0x0000FFu);

    // Own runs replace the text keys; "size" is still required.
    Json with_runs = entry;
    with_runs["runs"] = Json::array({testing::text_run("W")});
    const auto t = build_object_block(f.context, with_runs);
    ASSERT_TRUE(t) << t.error();
    EXPECT_EQ(t->get_if<model::RectangleShape>()->drawing.text_box->paragraphs[0].text, "W");
    with_runs.erase("size");
    EXPECT_EQ(error_of(build_object_block(f.context, with_runs)), "Invalid size");
}

// ---- Charts ---------------------------------------------------------------------

std::string chart_xml(std::string_view tail = "</c:chartSpace>") {
    // The tail replaces the closing tag, so a caller can leave the root open, or put markup before
    // or after its end, without repeating the chart.
    return fmt::format(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<c:chartSpace xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\"><c:chart><c:plotArea>"
        "<c:barChart><c:barDir val=\"col\"/><c:ser><c:idx val=\"0\"/><c:val><c:numRef><c:numCache>"
        "<c:ptCount val=\"2\"/><c:pt idx=\"0\"><c:v>1</c:v></c:pt><c:pt idx=\"1\"><c:v>3</c:v></c:pt>"
        "</c:numCache></c:numRef></c:val></c:ser></c:barChart></c:plotArea></c:chart>{}",
        tail);
}

// The XML is taken as Json and not as a string, which lets a test pass null.
Json chart_entry(Json xml) {
    return Json{{"type", "chart"}, {"width", 200}, {"height", 100}, {"chartXml", std::move(xml)}};
}

TEST(SmartExportCharts, StoredAsChartParts) {
    Fixture f;
    const auto first = build_object_block(f.context, chart_entry(chart_xml()));
    // The same XML twice makes two parts with ids 60001 and 60002; charts are not shared the way
    // pictures with one id are.
    const auto second = build_object_block(f.context, chart_entry(chart_xml()));
    ASSERT_TRUE(first && second) << error_of(first);
    const auto* ole = first->get_if<model::OleShape>();
    ASSERT_TRUE(ole);
    EXPECT_EQ(ole->bin_data_id, 60001u);
    EXPECT_EQ(second->get_if<model::OleShape>()->bin_data_id, 60002u);
    EXPECT_EQ(ole->common.width, 15000u);
    EXPECT_EQ(ole->drawing.line.attr, 0u);
    const auto& stored = f.context.document.bin_data_contents.back();
    EXPECT_EQ(stored.extension, "ooxml_chart");
    EXPECT_EQ(stored.bin_data_size(), chart_xml().size());

    // The reader alone would take an unclosed root; the stored part must be XML.
    const std::string unclosed = chart_xml("");
    // This shows that the parser accepts the unclosed text, so its refusal below comes from a
    // separate check in the builder.
    ASSERT_TRUE(ooxml_chart::parse_ooxml_chart(unclosed));
    const std::pair<Json, std::string> bad[] = {
        {chart_xml("<!-- c --></c:chartSpace>"), "Invalid chart"},
        {unclosed, "Invalid chart"},
        {chart_xml("</c:chartSpace><extra/>"), "Invalid chart"},
        {nullptr, "Invalid chart"},
        {"<a/>", "Invalid chart"},
        {std::string(kMaxChartXml + 1, ' '), "Invalid chart"},
    };
    const size_t count = f.context.document.bin_data_contents.size();
    for (const auto& [xml, text] : bad) EXPECT_EQ(error_of(build_object_block(f.context, chart_entry(xml))), text);
    // A refused chart must not leave a part behind, or it would use up one of the limited ids.
    EXPECT_EQ(f.context.document.bin_data_contents.size(), count);

    auto& contents = f.context.document.bin_data_contents;
    // The last entry is added at size 5535 and gets 60001 + 5535 - 1 = 65535, the largest value a
    // uint16_t holds. No id is left for another chart, so even valid XML is refused.
    while (contents.size() < 5535 + 1)
        contents.push_back(model::BinDataContent::in_memory(uint16_t(60001 + contents.size() - 1), {}, "ooxml_chart"));
    EXPECT_EQ(error_of(build_object_block(f.context, chart_entry(chart_xml()))), "Chart limit");
}

}  // namespace
}  // namespace drel::smart_export

// Pictures: placement, original size and crop (in the image's own size when
// its header tells it), border and transparency,
// the image formats carried, one BinData item per media item (its bytes
// shared with the word document), the id range and package size limits,
// and the kept shape-property markup that is plain or not.

#include <gtest/gtest.h>

#include <limits>
#include <memory>

#include "support/conversion_fixture.h"
#include "worker/word_to_hwp/mappers.h"
#include "worker/word_to_hwp/pictures.h"

namespace mirn::word_to_hwp {
namespace {

using testing::Conversion;
using testing::gap;

// NaN compares false with everything, so a range check written as "below 0 or above 100" lets it
// through. The crop and transparency cases feed it in to show that it is refused like any other
// bad value.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Makes n equal bytes in a shared, immutable buffer. No image header can be read from such a fill,
// so a picture using it has its crop worked out from the picture's size instead of from pixels.
doc::SideBytes bytes_of(size_t n, uint8_t fill = 0x89) { return std::make_shared<const std::vector<uint8_t>>(n, fill); }

// The default of 80 × 60 pt is what the expected numbers rest on: 8000 × 6000 in HWP units at 100
// a point, and 1016000 × 762000 EMU at 12700 a point in the markup cases.
doc::obj::Image image(std::string media = "media/image1.png", float w = 80.0f, float h = 60.0f) {
    doc::obj::Image i;
    i.media = std::move(media);
    i.w = w;
    i.h = h;
    return i;
}

// Adds 16 filler bytes under the picture's media name when the word document has none, and leaves
// media a test has already stored alone. A test for absent media therefore can't go through this
// helper.
Result<model::Picture> convert(Conversion& c, doc::obj::Image i, std::string_view id = "s0/b0/o0") {
    if (!c.word.media.contains(i.media)) c.word.media[i.media] = bytes_of(16);
    return convert_picture_to_hwp(c.ctx(), doc::InlineObject{std::move(i)}, id);
}

doc::PictureAppearance appearance() { return doc::PictureAppearance{}; }

// Follows one picture through every part of the result: placement, original size, crop, ids,
// report counts and the stored media entry.
TEST(Pictures, InlinePictureWithCrop) {
    Conversion c;
    doc::obj::Image i = image();
    // The order is left, top, right, bottom, as fractions of the image. Cutting 0.1 from the left
    // and 0.1 from the right leaves 0.8 of the width visible.
    i.crop = {0.1f, 0.0f, 0.1f, 0.0f};
    i.alt = "A photograph";
    const auto got = convert(c, i);
    ASSERT_TRUE(got) << got.error();
    EXPECT_TRUE(got->common.treat_as_char);
    EXPECT_EQ(got->common.width, 8000u);
    EXPECT_EQ(got->common.height, 6000u);
    EXPECT_EQ(got->common.description, "A photograph");
    // The same number serves as the drawing object's id and as the picture's own, so one picture
    // uses up one object id, counted from 1.
    EXPECT_EQ(got->common.instance_id, 1u);
    EXPECT_EQ(got->instance_id, 1u);
    EXPECT_EQ(got->component.org_width, 10000u);  // 80 pt of 80 % of the image
    EXPECT_EQ(got->component.org_height, 6000u);
    EXPECT_EQ(got->component.cur_width, 8000u);
    // The filler bytes tell no pixel size, so the crop is in the original size of 10000 × 6000:
    // left 0.1 × 10000 = 1000, right 10000 - 1000 = 9000, full height.
    EXPECT_EQ(got->crop, (std::array<int32_t, 4>{1000, 0, 9000, 6000}));
    // The corner opposite the origin is at the displayed size, not at the uncropped 10000.
    EXPECT_EQ(got->image_rect[2], (model::Point{8000, 6000}));
    // Without a stroke the border attribute stays 0; a solid border gives 1 in the tests further
    // down.
    EXPECT_EQ(got->border.attr, 0u);
    EXPECT_EQ(got->alpha, 0u);
    EXPECT_EQ(got->bin_data_id, 1u);
    EXPECT_EQ(c.report.source.pictures, 1u);
    EXPECT_EQ(c.report.output.pictures, 1u);
    EXPECT_EQ(c.last_item(), (worker::ReportItem{"s0/b0/o0", "picture", "native", "NATIVE_OBJECT"}));

    const auto& info = c.ctx().document.doc_info;
    ASSERT_EQ(info.bin_data_list.size(), 1u);
    // The list entry's id has to equal the picture's bin_data_id, because that number is what ties
    // the picture to its media.
    EXPECT_EQ(info.bin_data_list[0].id, 1u);
    EXPECT_EQ(info.bin_data_list[0].data_type, model::BinDataType::Embedding);
    EXPECT_EQ(info.bin_data_list[0].extension, "png");
}

// A PNG header of 200 × 100 pixels (the rest is not read).
doc::SideBytes png_of_200_by_100() {
    std::vector<uint8_t> b = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                              0,    0,    0,    200,  0,    0,    0,    100,  8, 2, 0, 0,  0,   0,   0,   0};
    return std::make_shared<const std::vector<uint8_t>>(std::move(b));
}

TEST(Pictures, CropInTheImagesOwnSize) {
    Conversion c;
    // Stored before convert runs, so that the helper keeps this header and doesn't put filler
    // bytes in its place.
    c.word.media["media/image1.png"] = png_of_200_by_100();
    doc::obj::Image i = image();
    i.crop = {0.1f, 0.25f, 0.1f, 0.0f};
    const auto got = convert(c, i);
    ASSERT_TRUE(got) << got.error();
    // 200 pixels × 75 = 15000 and 100 pixels × 75 = 7500; 75 is 7200 units an inch at 96 pixels an
    // inch.
    EXPECT_EQ(got->dim_width, 15000u);  // 75 a pixel
    EXPECT_EQ(got->dim_height, 7500u);
    // Left is 0.1 × 15000 = 1500, top 0.25 × 7500 = 1875, right 15000 - 1500 = 13500, and the
    // bottom is uncut at 7500.
    EXPECT_EQ(got->crop, (std::array<int32_t, 4>{1500, 1875, 13500, 7500}));
    // 8000 shown divided by the visible 0.8 gives 10000, so the pixel size changes the crop's
    // scale but not this field.
    EXPECT_EQ(got->component.org_width, 10000u);  // the original size stays the picture's

    Conversion whole;
    whole.word.media["media/image1.png"] = png_of_200_by_100();
    const auto uncropped = convert(whole, image());
    ASSERT_TRUE(uncropped);
    // With no crop the rectangle still has to be written out as the whole image in pixel-derived
    // units, not as zeros.
    EXPECT_EQ(uncropped->crop, (std::array<int32_t, 4>{0, 0, 15000, 7500}));
}

TEST(Pictures, BorderAndTransparency) {
    Conversion c;
    doc::obj::Image i = image();
    doc::PictureAppearance a = appearance();
    a.stroke = doc::Rgb{0x11, 0x22, 0x33};
    a.stroke_width = 1.5f;
    a.transparency = 37.5f;
    a.geometry = doc::ShapeKind::Rectangle;  // a plain rectangle passes
    i.appearance = a;
    const auto got = convert(c, i);
    ASSERT_TRUE(got) << got.error();
    // Red goes in the lowest byte and blue in the third, so 11 22 33 reads as 0x332211.
    EXPECT_EQ(got->border.color, 0x332211u);
    // Border widths are in hundredths of a point: 1.5 × 100 = 150.
    EXPECT_EQ(got->border.width, 150);
    EXPECT_EQ(got->border.attr, 1u);
    // Transparency is a whole percentage in HWP, so 37.5 is rounded to 38.
    EXPECT_EQ(got->alpha, 38u);

    for (const float t : {120.0f, -1.0f, kNaN}) {
        Conversion bad;
        a.transparency = t;
        i.appearance = a;
        const auto refused = convert(bad, i);
        ASSERT_FALSE(refused);
        // A value outside 0 to 100 is a plain failure: the bare code without the gap() form, and
        // no item in the report. A feature that can't be mapped is reported as blocked instead.
        EXPECT_EQ(refused.error(), "INVALID_PICTURE_ALPHA") << t;
        EXPECT_TRUE(bad.report.items.empty());
    }
}

// Each row changes one thing on an otherwise convertible picture, so the refusal can be put down
// to that change. All of these are mapping gaps, which leave one blocked item behind.
TEST(Pictures, RefusedAppearancesAndObjects) {
    const struct {
        const char* name;
        void (*change)(doc::obj::Image&);
        std::string reason;
    } cases[] = {
        {"ole", [](doc::obj::Image& i) { i.ole = doc::Embedded{}; }, "PICTURE_EFFECT_OR_EMBED_MAPPING"},
        {"shadow", [](doc::obj::Image& i) { auto a = appearance(); a.effects.shadow = doc::Shadow{}; i.appearance = a; },
         "PICTURE_EFFECT_OR_EMBED_MAPPING"},
        {"soft edge", [](doc::obj::Image& i) { auto a = appearance(); a.effects.soft_edge = 2.0f; i.appearance = a; },
         "PICTURE_EFFECT_OR_EMBED_MAPPING"},
        {"round cap", [](doc::obj::Image& i) { auto a = appearance(); a.line.cap = doc::LineCap::Round; i.appearance = a; },
         "PICTURE_EFFECT_OR_EMBED_MAPPING"},
        {"dashed", [](doc::obj::Image& i) { auto a = appearance(); a.line.dash = doc::PresetDash::Dash; i.appearance = a; },
         "PICTURE_EFFECT_OR_EMBED_MAPPING"},
        {"double", [](doc::obj::Image& i) { auto a = appearance(); a.line.compound = doc::LineCompound::Double; i.appearance = a; },
         "PICTURE_EFFECT_OR_EMBED_MAPPING"},
        {"join", [](doc::obj::Image& i) { auto a = appearance(); a.line.join = doc::LineJoinRound{}; i.appearance = a; },
         "PICTURE_EFFECT_OR_EMBED_MAPPING"},
        {"ellipse", [](doc::obj::Image& i) { auto a = appearance(); a.geometry = doc::ShapeKind::Ellipse; i.appearance = a; },
         "PICTURE_EFFECT_OR_EMBED_MAPPING"},
        {"corner", [](doc::obj::Image& i) { auto a = appearance(); a.corner = 5u; i.appearance = a; },
         "PICTURE_EFFECT_OR_EMBED_MAPPING"},
        {"webp", [](doc::obj::Image& i) { i.media = "media/image1.webp"; }, "IMAGE_FORMAT_MAPPING"},
        {"no dot", [](doc::obj::Image& i) { i.media = "media/image1"; }, "IMAGE_FORMAT_MAPPING"},
        {"title", [](doc::obj::Image& i) { i.float_.alt.title = "T"; }, "DRAWING_ACCESSIBILITY_MAPPING"},
    };
    for (const auto& k : cases) {
        Conversion c;
        doc::obj::Image i = image();
        k.change(i);
        // The helper stores bytes under the changed media name too, so the webp and dotless rows
        // fail for their format and not for missing media. The id differs from the helper's
        // default to show that the caller's id reaches the report.
        const auto got = convert(c, i, "s1/b4/o2");
        ASSERT_FALSE(got) << k.name;
        EXPECT_EQ(got.error(), gap(k.reason)) << k.name;
        ASSERT_EQ(c.blocked_count(), 1u) << k.name;
        EXPECT_EQ(c.last_item().sourceId, "s1/b4/o2") << k.name;
    }
}

// The outline DrawingML writes for an ordinary solid line (single, flat
// cap, solid dash: what our HWP to DOCX conversion writes for every
// picture) says nothing the border line does not carry.
TEST(Pictures, PlainOutlineIsCarried) {
    Conversion c;
    doc::obj::Image i = image();
    // The same three line fields refuse a picture when they hold Double, Round or Dash. Here they
    // are set, but to the values of an ordinary line, so the check has to look at the value and
    // not merely at whether the field is present.
    auto a = appearance();
    a.line.compound = doc::LineCompound::Single;
    a.line.cap = doc::LineCap::Flat;
    a.line.dash = doc::PresetDash::Solid;
    a.stroke = doc::Rgb{0x10, 0x20, 0x30};
    a.stroke_width = 1.0f;
    i.appearance = a;
    const auto got = convert(c, i);
    ASSERT_TRUE(got) << got.error();
    EXPECT_EQ(c.blocked_count(), 0u);
    EXPECT_EQ(got->border.attr, 1u);  // solid
    EXPECT_EQ(got->border.color, 0x302010u);
}

TEST(Pictures, Formats) {
    const struct {
        const char* media;
        const char* extension;
    } cases[] = {{"media/image1.JPEG", "jpeg"}, {"media/scan.tif", "tif"}, {"media/a.b.png", "png"},
                 {"media/x.Wmf", "wmf"},       {"media/x.svg", "svg"},    {"media/x.webp", nullptr},
                 {"media/x", nullptr},         {"media/x.", nullptr},     {"media/x.png.exe", nullptr}};
    // The format is whatever follows the last dot, lower-cased: "a.b.png" gives png, while
    // "x.png.exe" gives exe and is refused. An empty ending, as in "x.", counts as no format.
    for (const auto& k : cases) {
        const auto got = picture_format(k.media);
        if (k.extension) EXPECT_EQ(got, std::optional<std::string>(k.extension)) << k.media;
        else EXPECT_FALSE(got) << k.media;
    }
    Conversion c;
    const auto jpeg = convert(c, image("media/image1.JPEG"));
    ASSERT_TRUE(jpeg);
    // The lower-cased extension is written in two places, the stored content and the list entry,
    // and both must agree. It is kept as "jpeg" and not shortened to "jpg".
    EXPECT_EQ(c.ctx().document.bin_data_contents.at(0).extension, "jpeg");
    EXPECT_EQ(c.ctx().document.doc_info.bin_data_list.at(0).extension, "jpeg");
}

// Bad input, as opposed to a feature with no mapping: the bare failure code comes back and nothing
// is recorded. Crops of 0.5 + 0.5, or of 1 from the bottom, leave no visible part, and the
// original size is found by dividing by that part.
TEST(Pictures, PlainFailures) {
    const struct {
        const char* name;
        void (*change)(doc::obj::Image&);
        std::string failure;
    } cases[] = {
        {"crop 0.5 + 0.5", [](doc::obj::Image& i) { i.crop = {0.5f, 0, 0.5f, 0}; }, "INVALID_PICTURE_CROP"},
        {"crop bottom 1", [](doc::obj::Image& i) { i.crop = {0, 0, 0, 1.0f}; }, "INVALID_PICTURE_CROP"},
        {"crop negative", [](doc::obj::Image& i) { i.crop = {-0.01f, 0, 0, 0}; }, "INVALID_PICTURE_CROP"},
        {"crop NaN", [](doc::obj::Image& i) { i.crop = {0, kNaN, 0, 0}; }, "INVALID_PICTURE_CROP"},
        {"missing media", [](doc::obj::Image& i) { i.media = "media/none.png"; }, "MISSING_IMAGE_ASSET"},
        {"empty media", [](doc::obj::Image& i) { i.media = "media/empty.png"; }, "INVALID_IMAGE_ASSET"},
        {"50 MiB + 1", [](doc::obj::Image& i) { i.media = "media/big.png"; }, "INVALID_IMAGE_ASSET"},
    };
    for (const auto& k : cases) {
        Conversion c;
        c.word.media["media/image1.png"] = bytes_of(16);
        c.word.media["media/empty.png"] = bytes_of(0);
        // One byte over the limit is the smallest size that must be refused. The buffer is really
        // allocated, and again for each row.
        c.word.media["media/big.png"] = bytes_of(kPictureMediaByteLimit + 1);
        doc::obj::Image i = image();
        k.change(i);
        // Calls the converter directly, because the convert helper would supply the very media
        // that the "missing media" row needs to be absent.
        const auto got = convert_picture_to_hwp(c.ctx(), doc::InlineObject{i}, "p");
        ASSERT_FALSE(got) << k.name;
        EXPECT_EQ(got.error(), k.failure) << k.name;
        EXPECT_TRUE(c.report.items.empty()) << k.name;
        // A failed picture must leave the document as it was, so no media may be stored before
        // these checks have passed.
        EXPECT_TRUE(c.ctx().document.bin_data_contents.empty()) << k.name;
    }
    Conversion negative_zero;
    doc::obj::Image i = image();
    // Negative zero compares equal to zero, so it is a valid crop; a test on the sign bit would
    // wrongly refuse it.
    i.crop = {-0.0f, 0, 0, 0};
    EXPECT_TRUE(convert(negative_zero, i));
}

// Media items are matched by name: the first use stores the bytes and gives them an id, and later
// uses of that name get the same id back. Four pictures over two names therefore give 1, 2, 1, 1
// and two stored items.
TEST(Pictures, OneBinDataItemPerMediaItem) {
    Conversion c;
    const doc::SideBytes shared = bytes_of(10'000, 0x42);
    c.word.media["media/image1.png"] = shared;
    c.word.media["media/image2.jpg"] = bytes_of(8);
    std::vector<uint16_t> ids;
    for (const char* media : {"media/image1.png", "media/image2.jpg", "media/image1.png", "media/image1.png"}) {
        const auto got = convert(c, image(media));
        ASSERT_TRUE(got) << got.error();
        ids.push_back(got->bin_data_id);
    }
    EXPECT_EQ(ids, (std::vector<uint16_t>{1, 2, 1, 1}));
    const auto& doc = c.ctx().document;
    ASSERT_EQ(doc.bin_data_contents.size(), 2u);
    ASSERT_EQ(doc.doc_info.bin_data_list.size(), 2u);
    const auto* held = std::get_if<model::BinDataPayload::InMemory>(&doc.bin_data_contents[0].data.value);
    ASSERT_NE(held, nullptr);
    // Comparing addresses is the point here, since equal contents would also pass if the bytes had
    // been copied.
    EXPECT_EQ(held->bytes.get(), shared.get());  // the media bytes themselves, not a copy
    EXPECT_EQ(c.report.source.pictures, 4u);
    // Object ids start at 1 and aren't shared the way media ids are: four pictures take 1 to 4,
    // which leaves 5 as the next.
    EXPECT_EQ(c.ctx().next_object_id, 5u);  // each picture is an object of its own
}

// The new id is the number of stored contents plus one. 59,998 items give 59,999, the last id
// accepted; 59,999 items would need 60,000. With 65,535 items the id would be 65,536, past 16
// bits, and that has a failure code of its own, so it must be tested before the lower limit.
TEST(Pictures, BinDataIdRange) {
    for (const size_t existing : {size_t{59'998}, size_t{59'999}, size_t{65'535}}) {
        Conversion c;
        auto& contents = c.ctx().document.bin_data_contents;
        contents.resize(existing);
        const auto got = convert(c, image());
        if (existing == 59'998) {
            ASSERT_TRUE(got) << got.error();
            EXPECT_EQ(got->bin_data_id, 59'999u);
        } else {
            ASSERT_FALSE(got);
            EXPECT_EQ(got.error(), existing == 59'999 ? "ASSET_LIMIT" : "RESOURCE_LIMIT");
        }
    }
}

// Holds no bytes; only tells their number.
class SizedResolver final : public model::BinDataResolver {
public:
    // Claims any size without allocating it, so a package of about 256 MiB costs the test nothing.
    // The loading methods return nothing, so a size check that read the contents instead of asking
    // for their size would see none.
    explicit SizedResolver(uint64_t size) : size_(size) {}
    std::string debug_text() const override { return "sized"; }
    model::Bytes load(std::string_view) const override { return {}; }
    std::optional<model::Bytes> load_limited(std::string_view, uint64_t) const override { return std::nullopt; }
    uint64_t size(std::string_view) const override { return size_; }

private:
    uint64_t size_;
};

// The limit of 268,435,456 bytes may be reached but not passed. With 268,435,440 bytes held, the
// 16 new ones land on it exactly; with one more held they go over, and the document keeps just the
// item it had.
TEST(Pictures, PackageContentLimit) {
    for (const uint64_t held : {uint64_t{268'435'456 - 16}, uint64_t{268'435'456 - 15}}) {
        Conversion c;
        c.ctx().document.bin_data_contents.push_back(
            model::BinDataContent::lazy(1, "BIN0001.dat", std::make_shared<SizedResolver>(held), "dat"));
        const auto got = convert(c, image());  // 16 bytes of media
        if (held == 268'435'456 - 16) {
            EXPECT_TRUE(got) << got.error();
        } else {
            ASSERT_FALSE(got);
            EXPECT_EQ(got.error(), "PACKAGE_SIZE_LIMIT");
            EXPECT_EQ(c.ctx().document.bin_data_contents.size(), 1u);
        }
    }
    // A media item already stored adds nothing.
    Conversion c;
    ASSERT_TRUE(convert(c, image()));
    c.ctx().document.bin_data_contents.push_back(
        model::BinDataContent::lazy(2, "BIN0002.dat", std::make_shared<SizedResolver>(268'435'456 - 16), "dat"));
    // The first picture's 16 bytes and the claimed size already fill the limit exactly. Counting
    // image1.png a second time would go 16 bytes over, so success shows that stored media isn't
    // counted again.
    EXPECT_TRUE(convert(c, image()));
}

// Says the same as an 80 × 60 pt picture placed by turned(): rot is in 60000ths of a degree, so
// 5400000 is 90 degrees, and 1016000 / 12700 = 80. The pic and a prefixes are used without being
// declared.
constexpr const char* kPlainSource =
    R"(<pic:spPr bwMode="auto"><a:xfrm rot="5400000" flipH="1"><a:off x="0" y="0"/><a:ext cx="1016000" cy="762000"/></a:xfrm>)"
    R"(<a:prstGeom prst="rect"><a:avLst/></a:prstGeom></pic:spPr>)";

// Must stay in step with the rotation and flip in kPlainSource; a change to just one of them turns
// the plain cases into refusals.
doc::Float turned() {
    doc::Float f;
    f.rot = 90.0f;
    f.flip_h = true;
    return f;
}

// Kept markup is plain when it repeats what the picture already carries: size, placement, a
// rectangle. Anything beyond that is "not plain", while markup that can't be read is a failure.
// Sizes may differ by 1 EMU, which absorbs rounding: 1016001 passes against 1016000, 1016002
// doesn't.
TEST(Pictures, KeptSourceMarkup) {
    const std::string declared =
        R"(<pic:spPr xmlns:pic="http://schemas.openxmlformats.org/drawingml/2006/picture" )"
        R"(xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" bwMode="auto">)"
        "\n  <a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"1016000\" cy=\"762000\"/></a:xfrm></pic:spPr>";
    const struct {
        const char* name;
        std::string xml;
        doc::Float placement;
        std::string want;  // "plain", "not plain" or a failure
    } cases[] = {
        {"plain", kPlainSource, turned(), "plain"},
        {"declared prefixes", declared, doc::Float{}, "plain"},
        {"line inside", R"(<pic:spPr bwMode="auto"><a:ln w="9525"><a:noFill/></a:ln></pic:spPr>)", {}, "not plain"},
        {"other rotation", kPlainSource, doc::Float{}, "not plain"},
        {"other size", R"(<pic:spPr><a:xfrm><a:ext cx="1016002" cy="762000"/></a:xfrm></pic:spPr>)", {}, "not plain"},
        {"size within 1 EMU", R"(<pic:spPr><a:xfrm><a:ext cx="1016001" cy="761999"/></a:xfrm></pic:spPr>)", {}, "plain"},
        {"offset", R"(<pic:spPr><a:xfrm><a:off x="1" y="0"/></a:xfrm></pic:spPr>)", {}, "not plain"},
        {"bwMode white", R"(<pic:spPr bwMode="white"/>)", {}, "not plain"},
        {"ellipse", R"(<pic:spPr><a:prstGeom prst="ellipse"/></pic:spPr>)", {}, "not plain"},
        {"text", R"(<pic:spPr>x</pic:spPr>)", {}, "not plain"},
        {"reference", R"(<pic:spPr>&#32;</pic:spPr>)", {}, "not plain"},
        {"relationship", R"(<pic:spPr><a:blipFill r:embed="rId4"/></pic:spPr>)", {}, "not plain"},
        {"unknown prefix", R"(<q:spPr/>)", {}, "INVALID_CHART_XML_NAMESPACE"},
        {"broken", R"(<pic:spPr><a:xfrm></pic:spPr>)", {}, "INVALID_CHART_XML"},
    };
    for (const auto& k : cases) {
        const auto got = is_plain_picture_source(doc::Embedded{k.xml, {}}, 80.0f, 60.0f, k.placement);
        // Three outcomes are folded into one string: a failure code, or the true or false of a
        // successful check.
        const std::string outcome = !got ? got.error() : *got ? "plain" : "not plain";
        EXPECT_EQ(outcome, k.want) << k.name;
    }
    // Relationship references kept beside the markup: not plain, unread.
    doc::Embedded referenced{"<broken", {doc::EmbeddedRef{"rId1", "image", "media/x.png", false}}};
    EXPECT_EQ(is_plain_picture_source(referenced, 1, 1, {}), Result<bool>(false));

    Conversion c;
    doc::obj::Image i = image();
    doc::PictureAppearance a = appearance();
    // The outline is in the kept markup alone and not in the appearance's own fields, so
    // converting would lose it without notice. The picture is refused instead.
    a.source = doc::Embedded{R"(<pic:spPr bwMode="auto"><a:ln w="9525"/></pic:spPr>)", {}};
    i.appearance = a;
    const auto refused = convert(c, i);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), gap("PICTURE_SOURCE_EFFECT_MAPPING"));
    a.source = doc::Embedded{kPlainSource, {}};
    i.appearance = a;
    // The placement has to match the markup's rotation and flip. With the default placement this
    // source is the "other rotation" row above, which isn't plain.
    i.float_ = turned();
    Conversion plain;
    EXPECT_TRUE(convert(plain, i));
}

TEST(Pictures, NotAPicture) {
    Conversion c;
    const auto got = convert_picture_to_hwp(c.ctx(), doc::InlineObject{doc::obj::Shape{}}, "x");
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error(), "INVALID_PICTURE");
}

}  // namespace
}  // namespace mirn::word_to_hwp

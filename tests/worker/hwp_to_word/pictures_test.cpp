// Pictures: their items found through the DocInfo list, media names,
// legacy PCX pictures as PNG, crop, border, blip and shadow.

#include <gtest/gtest.h>

#include "support/ir_builder.h"
#include "worker/hwp_to_word/drawing/drawing.h"

namespace mirn::hwp_to_word {
namespace {

using namespace testing;

// ---- PCX fixtures -----------------------------------------------------------

using Pixel = std::array<uint8_t, 3>;

// Builds a small PCX file in memory. A test sets the header fields and puts the raw scan lines in
// scan, and bytes() encodes them. Nothing checks that scan matches the stated size, which lets a
// test describe thousands of rows without holding any pixels.
struct Pcx {
    uint8_t bpp = 8, planes = 1;
    // bytes_per_line counts one plane of one row, padding included, so a complete scan holds h *
    // planes * bytes_per_line bytes.
    uint16_t w = 0, h = 0, bytes_per_line = 0;
    std::array<Pixel, 16> ega{};
    std::vector<uint8_t> scan;  // every plane of every row, uncompressed
    // Set only for the 8-bit, one-plane form; left empty, the file ends right after its scan
    // lines.
    std::optional<std::array<Pixel, 256>> palette;

    std::vector<uint8_t> bytes() const {
        std::vector<uint8_t> b(128, 0);
        b[0] = 0x0A, b[1] = 5, b[2] = 1, b[3] = bpp;
        // The header stores the last column and row, not the size; the minimum corner in bytes 4
        // to 7 stays zero. Width 4 is written as 3, low byte first. The size must be at least 1,
        // as 0 would be written as 65535.
        b[8] = static_cast<uint8_t>((w - 1) & 0xFF), b[9] = static_cast<uint8_t>((w - 1) >> 8);
        b[10] = static_cast<uint8_t>((h - 1) & 0xFF), b[11] = static_cast<uint8_t>((h - 1) >> 8);
        for (size_t i = 0; i < 16; ++i)
            for (size_t c = 0; c < 3; ++c) b[16 + i * 3 + c] = ega[i][c];
        b[65] = planes;
        b[66] = static_cast<uint8_t>(bytes_per_line & 0xFF), b[67] = static_cast<uint8_t>(bytes_per_line >> 8);
        // Run-length coded: bytes with both top bits set go as runs of one.
        for (uint8_t v : scan) {
            // A byte with both top bits set would be read as a run count, so it needs a count of
            // one before it: 200 (0xC8) goes out as C1 C8, while 10 goes out as it is.
            if ((v & 0xC0) == 0xC0) b.push_back(0xC1);
            b.push_back(v);
        }
        // The 256-colour palette follows the pixels as a marker byte and 768 plain bytes. It is
        // not run-length coded, so it must stay outside the loop above.
        if (palette) {
            b.push_back(0x0C);
            for (const Pixel& p : *palette) b.insert(b.end(), p.begin(), p.end());
        }
        return b;
    }
};

constexpr Pixel kWhite{255, 255, 255}, kRed{200, 10, 10}, kGreen{10, 200, 10}, kBlue{10, 10, 200};

// Converts the PCX bytes to PNG, decodes that PNG again and groups the result into RGBA pixels,
// row by row. A failed conversion is reported here with its error and gives an empty list, so the
// caller's comparison fails too.
std::vector<std::array<uint8_t, 4>> decoded_pixels(const std::vector<uint8_t>& pcx) {
    auto png = convert_pcx_to_png(pcx);
    EXPECT_TRUE(png) << (png ? "" : png.error());
    if (!png) return {};
    auto image = drel::platform::decode_png(*png);
    EXPECT_TRUE(image);
    std::vector<std::array<uint8_t, 4>> out;
    for (size_t i = 0; i + 3 < image->pixels.size(); i += 4)
        out.push_back({image->pixels[i], image->pixels[i + 1], image->pixels[i + 2], image->pixels[i + 3]});
    return out;
}

std::array<uint8_t, 4> opaque(Pixel p) { return {p[0], p[1], p[2], 255}; }
// White pixels are expected to come out transparent: the colour stays 255, 255, 255 and only the
// alpha drops to 0.
constexpr std::array<uint8_t, 4> kClear{255, 255, 255, 0};

TEST(Pcx, EveryVariantDecodesToItsPixels) {
    // 4 × 2 pixels: white, red, green, blue / blue, green, red, white.
    const std::vector<std::array<uint8_t, 4>> colours = {kClear,       opaque(kRed), opaque(kGreen), opaque(kBlue),
                                                         opaque(kBlue), opaque(kGreen), opaque(kRed), kClear};
    // The 16-entry header palette shared by the 4-bit and planar cases. Entries 4 to 15 stay
    // black, so an index read wrongly as 4 or more shows up as a wrong colour.
    std::array<Pixel, 16> ega{};
    ega[0] = kWhite, ega[1] = kRed, ega[2] = kGreen, ega[3] = kBlue;
    // The second row is the first one reversed, so swapped rows or mirrored columns would change
    // the result. Each case below stores these same indices in its own layout.
    const uint8_t idx[2][4] = {{0, 1, 2, 3}, {3, 2, 1, 0}};
    {
        Pcx p{.bpp = 8, .planes = 1, .w = 4, .h = 2, .bytes_per_line = 4};
        std::array<Pixel, 256> pal{};
        // Entries from 200 up make each index byte have both top bits set, so this case also runs
        // through the escaped form in bytes().
        pal[200] = kWhite, pal[201] = kRed, pal[202] = kGreen, pal[203] = kBlue;
        for (auto& row : idx)
            for (uint8_t i : row) p.scan.push_back(static_cast<uint8_t>(200 + i));
        p.palette = pal;
        EXPECT_EQ(decoded_pixels(p.bytes()), colours) << "8-bit palette";
    }
    {
        Pcx p{.bpp = 8, .planes = 3, .w = 4, .h = 2, .bytes_per_line = 4};
        const Pixel* table[] = {&kWhite, &kRed, &kGreen, &kBlue};
        for (auto& row : idx)
            for (size_t c = 0; c < 3; ++c)
                for (uint8_t i : row) p.scan.push_back((*table[i])[c]);
        EXPECT_EQ(decoded_pixels(p.bytes()), colours) << "24-bit";
    }
    {
        Pcx p{.bpp = 4, .planes = 1, .w = 4, .h = 2, .bytes_per_line = 2, .ega = ega};
        for (auto& row : idx) {
            // Two pixels share a byte, the left one in the high half: the first row becomes 0x01,
            // 0x23.
            p.scan.push_back(static_cast<uint8_t>(row[0] << 4 | row[1]));
            p.scan.push_back(static_cast<uint8_t>(row[2] << 4 | row[3]));
        }
        EXPECT_EQ(decoded_pixels(p.bytes()), colours) << "4-bit";
    }
    {
        Pcx p{.bpp = 1, .planes = 4, .w = 4, .h = 2, .bytes_per_line = 2, .ega = ega};
        for (auto& row : idx)
            for (unsigned plane = 0; plane < 4; ++plane) {
                // Each plane gives one bit of the index, plane 0 the lowest, and the leftmost
                // pixel sits in the top bit. For the first row, 0 1 2 3, plane 0 is 01010000,
                // plane 1 is 00110000, and planes 2 and 3 are zero.
                uint8_t bits = 0;
                for (size_t x = 0; x < 4; ++x) bits |= static_cast<uint8_t>(((row[x] >> plane) & 1) << (7 - x));
                p.scan.push_back(bits);
                // Four pixels fill only half a byte; this second byte is padding up to
                // bytes_per_line and must not turn into pixels.
                p.scan.push_back(0);
            }
        EXPECT_EQ(decoded_pixels(p.bytes()), colours) << "16-colour planar";
    }
    {
        // 1-bit: set bits white (transparent), clear bits black.
        Pcx p{.bpp = 1, .planes = 1, .w = 4, .h = 2, .bytes_per_line = 2};
        // The second and fourth bytes are padding. The header palette is all black here, so the
        // white pixels can't come from it.
        p.scan = {0b10100000, 0, 0b01010000, 0};
        const std::array<uint8_t, 4> black{0, 0, 0, 255};
        EXPECT_EQ(decoded_pixels(p.bytes()),
                  (std::vector<std::array<uint8_t, 4>>{kClear, black, kClear, black, black, kClear, black, kClear}))
            << "1-bit";
    }
}

TEST(Pcx, LimitsAndBrokenFiles) {
    // 8000 x 4001 is 32,008,000 pixels, just over the limit, while 8000 x 4000 is exactly
    // 32,000,000 and passes. Both files lack scan data, so the first error also shows that the
    // size is checked before the pixels are read.
    Pcx big{.bpp = 8, .planes = 3, .w = 8000, .h = 4001, .bytes_per_line = 8000};
    EXPECT_EQ(convert_pcx_to_png(big.bytes()).error(), "PCX_PIXEL_LIMIT");
    big.h = 4000;
    EXPECT_EQ(convert_pcx_to_png(big.bytes()).error(), "INVALID_PCX_PIXELS");  // past the limit, no pixels
    // 100 bytes are fewer than the 128 of the header.
    EXPECT_EQ(convert_pcx_to_png(std::vector<uint8_t>(100, 0x0A)).error(), "INVALID_PCX");
    Pcx no_palette{.bpp = 8, .planes = 1, .w = 2, .h = 1, .bytes_per_line = 2};
    // Both pixels are there, so only the missing palette can make this file fail.
    no_palette.scan = {1, 2};
    EXPECT_EQ(convert_pcx_to_png(no_palette.bytes()).error(), "INVALID_PCX_PALETTE");
}

// ---- Picture assets ---------------------------------------------------------

model::BinDataEntry entry(uint16_t id, model::BinDataType type, std::string ext) {
    model::BinDataEntry e;
    e.id = id;
    e.data_type = type;
    e.extension = std::move(ext);
    return e;
}

// The two lists are joined by id: entries give the order that references count in, contents give
// the bytes.
model::HwpDocument with_items(std::vector<model::BinDataEntry> entries, std::vector<model::BinDataContent> contents) {
    model::HwpDocument d = small_document();
    d.doc_info.bin_data_list = std::move(entries);
    d.bin_data_contents = std::move(contents);
    return d;
}

TEST(PictureAssets, ReferencesArePositionsInTheDocInfoList) {
    using T = model::BinDataType;
    // DocInfo ids 3, 1, 2; the content list in another order.
    Fixture fx(with_items({entry(3, T::Embedding, "png"), entry(1, T::Embedding, "jpg"), entry(2, T::Embedding, "bmp")},
                          {model::BinDataContent::in_memory(1, {11}, "jpg"), model::BinDataContent::in_memory(2, {22}, "bmp"),
                           model::BinDataContent::in_memory(3, {33}, "png")}));
    // A reference counts from 1 into the DocInfo list, and the id found there selects the content
    // and names the media. Reference 1 meets the entry with id 3, so it yields byte 33 as
    // hwp-3.png. Taken as an id, it would yield byte 11.
    struct Case {
        uint16_t reference;
        const char* media;
        uint8_t byte;
    };
    for (const Case& c : {Case{1, "hwp-3.png", 33}, Case{2, "hwp-1.jpg", 11}, Case{3, "hwp-2.bmp", 22}}) {
        auto name = convert_picture_asset_to_word(fx.ctx, c.reference);
        ASSERT_TRUE(name);
        EXPECT_EQ(*name, c.media);
        EXPECT_EQ(*fx.ctx.document.media.at(*name), std::vector<uint8_t>{c.byte});
    }
    // One entry with id 2, referred to as 1.
    Fixture one(with_items({entry(2, T::Embedding, "png")}, {model::BinDataContent::in_memory(2, {7}, "png")}));
    EXPECT_EQ(*convert_picture_asset_to_word(one.ctx, 1), "hwp-2.png");
    // Reference 3 is beyond the list and no content has id 3; reference 0 is no position at all.
    EXPECT_EQ(convert_picture_asset_to_word(one.ctx, 3).error(), "MISSING_PICTURE");
    EXPECT_EQ(convert_picture_asset_to_word(one.ctx, 0).error(), "MISSING_PICTURE");

    // A link, or an entry whose stream is missing, has no bytes; beyond the
    // list, the item's own id is looked up.
    Fixture gaps(with_items({entry(0, T::Link, ""), entry(5, T::Embedding, "png")},
                            {model::BinDataContent::in_memory(1, {1}, "png"), model::BinDataContent::in_memory(60001, {2}, "png")}));
    // A content item with id 1 does exist here. The position holds a link, though, and a reference
    // within the list does not fall back to the item's id.
    EXPECT_EQ(convert_picture_asset_to_word(gaps.ctx, 1).error(), "MISSING_PICTURE");
    EXPECT_EQ(convert_picture_asset_to_word(gaps.ctx, 2).error(), "MISSING_PICTURE");
    EXPECT_EQ(*convert_picture_asset_to_word(gaps.ctx, 60001), "hwp-60001.png");
}

TEST(PictureAssets, ExtensionsAndContent) {
    using T = model::BinDataType;
    Pcx pcx{.bpp = 8, .planes = 3, .w = 1, .h = 1, .bytes_per_line = 1};
    pcx.scan = {255, 255, 255};
    Fixture fx(with_items({entry(1, T::Embedding, "PNG"), entry(2, T::Embedding, "xyz"), entry(3, T::Embedding, "png"),
                           entry(4, T::Embedding, "pcx")},
                          {model::BinDataContent::in_memory(1, {1, 2}, "PNG"), model::BinDataContent::in_memory(2, {1}, "xyz"),
                           model::BinDataContent::in_memory(3, {}, "png"), model::BinDataContent::in_memory(4, pcx.bytes(), "pcx")}));
    // The extension is matched without regard to case and written in lower case in the media name.
    EXPECT_EQ(*convert_picture_asset_to_word(fx.ctx, 1), "hwp-1.png");
    EXPECT_EQ(convert_picture_asset_to_word(fx.ctx, 2).error(), "UNSUPPORTED_PICTURE_FORMAT");
    EXPECT_EQ(convert_picture_asset_to_word(fx.ctx, 3).error(), "EMPTY_PICTURE");
    // Neither the plain PNG nor the two failures leave a report item, so the one checked below
    // comes from the PCX conversion.
    EXPECT_TRUE(fx.report.items.empty());
    // The name takes the extension of the converted bytes, not the one in the entry.
    EXPECT_EQ(*convert_picture_asset_to_word(fx.ctx, 4), "hwp-4.png");
    EXPECT_EQ(fx.report.items.back(), (worker::ReportItem{"drawing/0", "pictureAsset", "visual-fallback", "LEGACY_PCX_TO_PNG"}));
    auto white = drel::platform::decode_png(*fx.ctx.document.media.at("hwp-4.png"));
    ASSERT_TRUE(white);
    EXPECT_EQ(white->pixels, (std::vector<uint8_t>{255, 255, 255, 0}));
}

// ---- Pictures ---------------------------------------------------------------

model::Picture picture() {
    // Object sizes are in hundredths of a point, so this picture is 100 x 50 pt. The original size
    // of 1000 x 500 is what a crop is measured against when the picture has no size of its own.
    model::Picture p;
    p.bin_data_id = 1;
    p.common.width = 10000;
    p.common.height = 5000;
    p.component.org_width = 1000;
    p.component.org_height = 500;
    return p;
}

Fixture picture_fixture() {
    // The three bytes are no real PNG; these tests need only a non-empty stream with a supported
    // extension.
    return Fixture(with_items({entry(1, model::BinDataType::Embedding, "png")},
                              {model::BinDataContent::in_memory(1, {1, 2, 3}, "png")}));
}

// The reference points into r, so the result must be kept in a variable for as long as the image
// is used. An error or an empty optional must be ruled out first.
const doc::obj::Image& image_of(const Result<std::optional<doc::InlineObject>>& r) {
    return std::get<doc::obj::Image>((*r)->v);
}

TEST(Pictures, BlipTexts) {
    const std::string ns = "<a:blip xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\">";
    // The arguments are brightness, contrast, effect and transparency. Percentages are written in
    // thousandths, so -20 becomes -20000, and brightness and contrast appear together even when
    // one of them is zero.
    EXPECT_EQ(picture_blip_xml(-20, 0, 0, 0), ns + "<a:lum bright=\"-20000\" contrast=\"0\"/></a:blip>");
    EXPECT_EQ(picture_blip_xml(0, 0, 2, 0), ns + "<a:biLevel thresh=\"50000\"/></a:blip>");
    // The parts keep this order: luminance, effect, alpha. The alpha amount is what remains
    // visible, so a transparency of 30 gives 100 - 30 = 70, written as 70000.
    EXPECT_EQ(picture_blip_xml(5, -7, 1, 30), ns +
                                                  "<a:lum bright=\"5000\" contrast=\"-7000\"/><a:grayscl/>"
                                                  "<a:alphaModFix amt=\"70000\"/></a:blip>");
    EXPECT_EQ(picture_blip_xml(0, 0, 0, 100), ns + "<a:alphaModFix amt=\"0\"/></a:blip>");

    Fixture fx = picture_fixture();
    model::Picture p = picture();
    auto plain = convert_picture_to_word(fx.ctx, p);
    ASSERT_TRUE(plain && *plain);
    EXPECT_FALSE((*image_of(plain).appearance)->blip);
    // Alpha counts towards transparency here: 255 is fully transparent, not fully opaque.
    p.alpha = 255;
    auto clear = convert_picture_to_word(fx.ctx, p);
    const auto& look = **image_of(clear).appearance;
    EXPECT_FLOAT_EQ(look.transparency, 100.0f);
    ASSERT_TRUE(look.blip);
    EXPECT_EQ(look.blip->media, "hwp-1.png");
    EXPECT_EQ(look.blip->source->xml, ns + "<a:alphaModFix amt=\"0\"/></a:blip>");
    EXPECT_EQ(fx.report.source.pictures, 2u);
    EXPECT_EQ(fx.report.items.at(0), (worker::ReportItem{"drawing/0", "picture", "native", "NATIVE_PICTURE"}));
}

TEST(Pictures, CropBorderAndSize) {
    // The picture's own size (1333 x 666 here, as for a picture inserted at
    // another resolution than the shape's original size of 1000 x 500) is
    // what the crop measures; without it, the original size.
    struct Crop {
        // The crop holds the left, top, right and bottom edges of the visible part; the expected
        // values are the shares cut off each side. For 100, 50, 900, 500 on 1000 x 500 these are
        // 100/1000, 50/500, 1 - 900/1000 and 1 - 500/500. An area without width means no crop, and
        // edges outside the picture are pulled back to it.
        std::array<int32_t, 4> crop;
        doc::Quad expected;
        // Zero stands for a picture without its own size. Only the last case tells the two sizes
        // apart: measured on 1000 x 500, its right side would lose nothing.
        uint32_t dim_w = 0, dim_h = 0;
    };
    for (const Crop& c : {Crop{{100, 50, 900, 500}, {0.1f, 0.1f, 0.1f, 0.0f}}, Crop{{100, 0, 100, 500}, {0, 0, 0, 0}},
                          Crop{{-100, 0, 2000, 500}, {0, 0, 0, 0}},
                          Crop{{0, 0, 1333, 666}, {0, 0, 0, 0}, 1333, 666},
                          Crop{{0, 0, 1000, 333}, {0, 0, 1.0f - 1000.0f / 1333, 0.5f}, 1333, 666}}) {
        Fixture fx = picture_fixture();
        model::Picture p = picture();
        p.crop = c.crop;
        p.dim_width = c.dim_w;
        p.dim_height = c.dim_h;
        auto r = convert_picture_to_word(fx.ctx, p);
        ASSERT_TRUE(r && *r);
        for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(image_of(r).crop[i], c.expected[i], 1e-6) << i;
        // The width comes from the object, so cropping does not change it.
        EXPECT_FLOAT_EQ(image_of(r).w, 100.0f);
    }
    // A border of line type 0 is no stroke, whatever its width; type 1 of
    // width 0 is the thinnest line.
    struct Border {
        uint32_t attr;
        int32_t width;
        bool stroked;
        float stroke_width;
    };
    // Widths are hundredths of a point, 75 giving 0.75, and the width is filled in even when there
    // is no stroke.
    for (const Border& b : {Border{0, 50, false, 0.5f}, Border{1, 0, true, 0.0f}, Border{2, 75, true, 0.75f}}) {
        Fixture fx = picture_fixture();
        model::Picture p = picture();
        p.border.attr = b.attr;
        p.border.width = b.width;
        p.border.color = 0x00010203;
        auto r = convert_picture_to_word(fx.ctx, p);
        const auto& look = **image_of(r).appearance;
        EXPECT_EQ(look.stroke.has_value(), b.stroked);
        if (b.stroked) {
            // The colour keeps red in its lowest byte, so 0x00010203 reads as red 3, green 2, blue
            // 1.
            EXPECT_EQ(*look.stroke, (doc::Rgb{3, 2, 1}));
        }
        EXPECT_FLOAT_EQ(look.stroke_width, b.stroke_width);
    }
    Fixture missing;
    EXPECT_EQ(convert_picture_to_word(missing.ctx, picture()).error(), "MISSING_PICTURE");
    // A picture that can't be converted is not counted.
    EXPECT_EQ(missing.report.source.pictures, 0u);
}

TEST(Pictures, Shadows) {
    using Texts = std::optional<std::string>;
    auto shadow_of = [](Texts alpha, Texts radius, Texts distance, Texts direction) {
        model::PictureShadowEffect e;
        e.alpha = std::move(alpha);
        e.radius = std::move(radius);
        e.distance = std::move(distance);
        e.direction = std::move(direction);
        return e;
    };
    struct Case {
        model::PictureShadowEffect effect;
        float transparency;
    };
    // The effect's alpha is opacity from 0 to 1: 0.25 gives a transparency of 75. A value of 2 is
    // held at 1, and a missing one counts as opaque, so both give 0.
    for (const Case& c : {Case{shadow_of("0.25", "600", "300", "45"), 75}, Case{shadow_of("2", {}, {}, {}), 0},
                          Case{model::PictureShadowEffect{}, 0}}) {
        Fixture fx = picture_fixture();
        model::Picture p = picture();
        p.shadow_effect = c.effect;
        auto r = convert_picture_to_word(fx.ctx, p);
        ASSERT_TRUE(r) << r.error();
        const auto& shadow = (*image_of(r).appearance)->effects.shadow;
        ASSERT_TRUE(shadow);
        EXPECT_FLOAT_EQ(shadow->transparency, c.transparency);
        EXPECT_TRUE(shadow->rot_with_shape);
    }
    Fixture fx = picture_fixture();
    model::Picture p = picture();
    model::PictureShadowEffect e = shadow_of("0.5", "600", "450", "180");
    e.rotation_style = "0";
    // Colour parts are texts as well: 300 is held at 255, 12.7 is cut to 12 rather than rounded,
    // and -4 is raised to 0.
    e.effects_color = model::EffectsColor{"RGB", {}, {}, {}, model::EffectsColor::Rgb{"300", "12.7", "-4"}};
    p.shadow_effect = e;
    auto r = convert_picture_to_word(fx.ctx, p);
    ASSERT_TRUE(r);
    const doc::Shadow& s = *(*image_of(r).appearance)->effects.shadow;
    // Radius and distance are converted from hundredths of a point, 600 to 6 and 450 to 4.5, and
    // rotation style "0" turns off rotating with the shape.
    EXPECT_EQ(s, (doc::Shadow{{255, 12, 0}, 50, 6, 4.5f, 180, false}));
    // Missing values are accepted, but a text that is no number fails the whole picture. The last
    // report item is then still the one from the successful conversion above.
    p.shadow_effect = shadow_of({}, {}, "abc", {});
    auto bad = convert_picture_to_word(fx.ctx, p);
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error(), "INVALID_PICTURE_SHADOW");
    EXPECT_EQ(fx.report.items.back().reasonCode, "NATIVE_PICTURE");
}

}  // namespace
}  // namespace mirn::hwp_to_word

// The painter of shape fills on arbitrary fills, frames, outlines and fill
// pictures: whatever it paints is a picture of the frame's raster size,
// painted the same twice, and encodes as PNG.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

#include "worker/hwp_to_word/drawing/drawing.h"

namespace hw = mirn::hwp_to_word;
namespace doc = tressel::doc;
namespace model = drel::model;

namespace {

// Bytes are drawn through one Input cursor into a fill, an optional picture, the original size of
// the shape and one inline object. The painter then runs twice on those same arguments, and the
// two results are compared before the raster's size is checked against fill_raster_size and the
// raster is encoded. A breach prints a line and aborts, which the fuzzer records as a crash, while
// giving no raster both times passes. Each draw moves the shared cursor, so adding or reordering
// one changes what saved inputs mean.
class Input {
public:
    explicit Input(std::span<const uint8_t> d) : d_(d) {}
    // Past the end this gives 0, so flags turn false and drawn loop counts become 0; a short input
    // still builds a complete case.
    uint8_t u8() { return i_ < d_.size() ? d_[i_++] : 0; }
    uint16_t u16() { return static_cast<uint16_t>(u8() | (u8() << 8)); }
    uint32_t u32() { return u16() | (uint32_t{u16()} << 16); }
    bool flag() { return u8() & 1; }
    // The first byte modulo 8 picks the case: zero, 0 down to -255, NaN, 0 to about 1023.98 in
    // steps of 1/64, and for the remaining four values 1 to 256.
    float length() {
        switch (u8() % 8) {
            case 0: return 0;
            case 1: return -static_cast<float>(u8());
            case 2: return NAN;
            case 3: return static_cast<float>(u16()) / 64.0f;
            default: return 1.0f + static_cast<float>(u8());
        }
    }

private:
    std::span<const uint8_t> d_;
    size_t i_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    Input in(std::span<const uint8_t>(data, size));
    model::FillInfo fill;
    if (in.flag()) fill.solid = model::SolidFill{in.u32(), in.u32(), static_cast<int32_t>(in.u8() % 9) - 1};
    if (in.flag()) {
        fill.gradient = model::GradientFill{};
        fill.gradient->kind = in.flag() ? 3 : static_cast<int16_t>(in.u8() % 6);
        fill.gradient->angle = static_cast<int16_t>(in.u16());
        fill.gradient->center_x = static_cast<int16_t>(in.u16());
        fill.gradient->center_y = static_cast<int16_t>(in.u8());
        // Colours and positions are counted separately, 0 to 5 each, so three colours may come
        // with one position or with none.
        for (size_t n = in.u8() % 6; n > 0; --n) fill.gradient->colors.push_back(in.u32());
        for (size_t n = in.u8() % 6; n > 0; --n) fill.gradient->positions.push_back(static_cast<int8_t>(in.u8()));
    }
    drel::platform::RgbaImage picture;
    if (in.flag()) {
        fill.image = model::ImageFill{1, static_cast<int8_t>(in.u8()), static_cast<int8_t>(in.u8()), in.u8(),
                                      static_cast<model::ImageFillMode>(in.u8() % 16)};
        picture.width = 1 + in.u8() % 16;
        picture.height = 1 + in.u8() % 16;
        picture.pixels.resize(size_t{picture.width} * picture.height * 4);
        for (uint8_t& b : picture.pixels) b = in.u8();
    }
    fill.alpha = in.u8();
    model::ShapeComponent sc;
    sc.org_width = in.flag() ? 0 : in.u16();
    sc.org_height = in.flag() ? 0 : in.u16();

    // The frame stays small enough for quick runs; the size rule is the same.
    const float w = in.length(), h = in.length();
    doc::InlineObject object;
    switch (in.u8() % 4) {
        case 0: object = doc::InlineObject{doc::obj::Image{"x", w, h}}; break;
        case 1: {
            doc::obj::Shape s{in.flag() ? doc::ShapeKind::Ellipse : doc::ShapeKind::RoundedRectangle, w, h};
            if (in.flag()) s.extra.corner = in.u32();
            object = doc::InlineObject{s};
            break;
        }
        default: {
            doc::obj::Shape s{doc::ShapeKind::Freeform, w, h};
            doc::Freeform f;
            // The outline's own box is drawn apart from the frame's w and h, and like the points
            // it may be zero, negative or NaN.
            f.w = in.length();
            f.h = in.length();
            for (size_t p = in.u8() % 3; p > 0; --p) {
                doc::FreePath path;
                for (size_t n = in.u8() % 12; n > 0; --n) path.pts.push_back({in.length(), in.length()});
                f.paths.push_back(std::move(path));
            }
            s.freeform = doc::Shared<doc::Freeform>(std::move(f));
            object = doc::InlineObject{s};
            break;
        }
    }
    const drel::platform::RgbaImage* pic = fill.image ? &picture : nullptr;
    auto a = hw::paint_fill_raster(fill, pic, sc, object);
    auto b = hw::paint_fill_raster(fill, pic, sc, object);
    // Presence is compared first, so the pixels are only reached when both runs gave a raster.
    if (a.has_value() != b.has_value() || (a && a->pixels != b->pixels)) {
        std::fprintf(stderr, "painting twice differs\n");
        std::abort();
    }
    if (!a) return 0;
    const auto [pw, ph] = hw::fill_raster_size(w, h);
    // The side limits do not imply the area limit: at width 4096 a height of 1977 passes (8097792
    // pixels) and 1978 does not.
    if (a->width != pw || a->height != ph || a->width > 4096 || a->height > 4096 ||
        uint64_t{a->width} * a->height > 8100000) {
        std::fprintf(stderr, "raster of %ux%u for a %gx%g frame\n", a->width, a->height, double(w), double(h));
        std::abort();
    }
    if (!drel::platform::encode_png(*a, drel::platform::PngColor::Rgba, drel::platform::PngPacking::Quick)) {
        std::fprintf(stderr, "painted fill does not encode\n");
        std::abort();
    }
    return 0;
}

// Shape fills: the solid and gradient parts of an HWP fill as the word
// shape's own fill, and what a word fill cannot carry (hatches, conical
// gradients, placed or adjusted pictures) painted inside the object's
// outline into an RGBA PNG that lies under the object in a two-member group.
//
// The painting is single-precision arithmetic exactly as written here
// (round halves away from zero, truncating remainders; the library is built
// without contraction), so a painted PNG has the same bytes on every build.

#include <algorithm>
#include <cmath>
#include <limits>

#include "worker/hwp_to_word/drawing/drawing.h"

namespace mirn::hwp_to_word {

namespace {

// A fill reaches the document by one of three routes. convert_pattern_fill_to_word maps it to a
// shape fill or fails with a code, and convert_image_fill_layer adds the picture as an image layer
// without painting. convert_fill_to_word paints: it resolves the picture, paint_fill_raster takes
// the covered pixels from build_fill_mask and fill_mask_row_spans and their colours from
// FillPainter, and the PNG goes into ctx.document.media and is grouped with the object. A
// FillPainter has to pass valid() before colour() is used. paint_fill_pixel runs the same painter
// for a single point.
constexpr float kDegreesPerRadian = 57.29578f;
constexpr float kHatchPeriod = 4.5f;
constexpr float kHatchHalfWidth = 0.375f;
constexpr uint32_t kDefaultCorner = 16667;

// round(v) (halves away from zero) clamped to 0..255, without a library
// call or a branch: v is first clamped to [0, 255] (NaN to 0), where the
// fraction c - trunc(c) is exact.
uint8_t clamp_round(float v) {
    float c = v > 0.0f ? v : 0.0f;
    c = c < 255.0f ? c : 255.0f;
    const int i = static_cast<int>(c);
    return static_cast<uint8_t>(i + (c - static_cast<float>(i) >= 0.5f));
}

// The top byte is a flag, not an opacity: zero means opaque and anything else fully transparent,
// so 0x00FF8040 is opaque with red 0x40, green 0x80 and blue 0xFF, while 0xFFFFFFFF has alpha 0.
uint8_t colour_alpha(uint32_t word) { return (word >> 24) == 0 ? 255 : 0; }
Rgba colour_of(uint32_t word) {
    return {static_cast<uint8_t>(word & 0xFF), static_cast<uint8_t>((word >> 8) & 0xFF),
            static_cast<uint8_t>((word >> 16) & 0xFF), colour_alpha(word)};
}

// x mod period brought into [0, |period|).
float wrap(float x, float period) {
    float r = std::fmod(x, period);
    if (r < 0.0f) r += std::fabs(period);
    return r;
}

// Converting a float outside the target range to an integer is undefined in C++, so both ends are
// cut off first. The negated test also sends NaN to 0.
uint32_t saturating_u32(float v) {
    if (!(v > 0.0f)) return 0;
    if (v >= 4294967295.0f) return std::numeric_limits<uint32_t>::max();
    return static_cast<uint32_t>(v);
}

}  // namespace

Result<std::optional<doc::ShapeFill>> convert_pattern_fill_to_word(const model::FillInfo& fill) {
    // fill.alpha counts transparency, not opacity: 0 gives 0 percent, 51 gives 20 and 255 gives
    // 100. The painting route reads it the same way through its keep factor.
    const float t = static_cast<float>(fill.alpha) * 100.0f / 255.0f;
    // A gradient takes precedence, so solid is looked at only when there is none. A hatch fails, a
    // plain colour becomes a solid fill, and a colour word with any high bit set falls through to
    // the empty result, which means no fill and is not an error.
    if (!fill.gradient) {
        if (fill.solid && fill.solid->pattern_type >= 1) return fail("PATTERN_FILL_MAPPING");
        if (fill.solid && fill.solid->background_color < 0x1000000u) {
            const doc::Rgb c = rgb_from_hwp(fill.solid->background_color);
            return std::optional<doc::ShapeFill>(doc::SolidFill{c, t});
        }
        return std::optional<doc::ShapeFill>{};
    }
    const model::GradientFill& g = *fill.gradient;
    const size_t n = g.colors.size();
    // At least two stops are needed because the even spacing below divides by n - 1. Positions
    // must be absent or match the colours one for one; FillPainter is more lenient and spaces out
    // whichever positions are missing.
    if (n < 2 || n > 128 || (!g.positions.empty() && g.positions.size() != n)) return fail("GRADIENT_STOPS_INVALID");
    doc::GradientFill out;
    for (size_t i = 0; i < n; ++i) {
        doc::GradStop stop;
        // Without positions the stops are spread evenly over 0 to 100: three colours land at 0, 50
        // and 100.
        stop.pos = g.positions.empty() ? static_cast<float>(i) * 100.0f / static_cast<float>(n - 1)
                                       : static_cast<float>(g.positions[i]);
        stop.color = rgb_from_hwp(g.colors[i]);
        stop.transparency = t;
        out.stops.push_back(stop);
    }
    const float cx = g.center_x, cy = g.center_y;
    // Kind 3 ends in the default branch here, and it is the one gradient kind FillPainter accepts,
    // so no gradient kind is handled by both routes.
    switch (g.kind) {
        case 1: out.kind = doc::LinearGradient{static_cast<float>(g.angle), true}; break;
        // The first and third insets add up to 100, as do the second and fourth, so the inner
        // rectangle shrinks to the centre point: a centre of 30, 50 gives 30, 50, 70, 50.
        case 2: out.kind = doc::PathGradient{doc::PathShape::Circle, {cx, cy, 100.0f - cx, 100.0f - cy}}; break;
        case 4: out.kind = doc::PathGradient{doc::PathShape::Rect, {cx, cy, 100.0f - cx, 100.0f - cy}}; break;
        default: return fail("UNSUPPORTED_CONICAL_GRADIENT");
    }
    out.rot_with_shape = true;
    return std::optional<doc::ShapeFill>(std::move(out));
}

// Objects that are not shapes, and shapes that match no test below, get the default mask. The
// order matters: an ellipse is decided before any freeform path is looked at, and a freeform
// before the corner radius.
FillMask build_fill_mask(const doc::InlineObject& object) {
    FillMask m;
    const auto* shape = std::get_if<doc::obj::Shape>(&object.v);
    if (!shape) return m;
    if (shape->kind == doc::ShapeKind::Ellipse) {
        m.kind = FillMask::Kind::Ellipse;
        return m;
    }
    if (shape->freeform) {
        m.kind = FillMask::Kind::Polygons;
        const doc::Freeform& f = **shape->freeform;
        // Path points are in the freeform's own box and are scaled to the shape's size: a box 200
        // wide in a shape 100 wide gives sx = 0.5. The 0.01 floor keeps a box of zero width or
        // height from dividing by zero.
        const float sx = shape->w / std::max(f.w, 0.01f), sy = shape->h / std::max(f.h, 0.01f);
        for (const doc::FreePath& path : f.paths) {
            std::vector<doc::PointF> pts;
            pts.reserve(path.pts.size());
            for (const doc::PointF& p : path.pts) pts.push_back({p.first * sx, p.second * sy});
            m.polygons.push_back(std::move(pts));
        }
        return m;
    }
    if (shape->kind == doc::ShapeKind::RoundedRectangle) {
        const uint32_t corner = shape->extra.corner.value_or(kDefaultCorner);
        // The corner value is in 100000ths of the shorter side: the default 16667 on a 120 by 60
        // shape gives a radius of about 10.
        m.radius = std::min(shape->w, shape->h) * static_cast<float>(corner) / 100000.0f;
    }
    return m;
}

// Returns the covered x ranges of the horizontal line at y, from left to right. paint_fill_raster
// walks them with a cursor that never moves back, so a new mask kind has to keep that order too.
std::vector<std::pair<float, float>> fill_mask_row_spans(const FillMask& mask, float y, float w, float h) {
    std::vector<std::pair<float, float>> spans;
    switch (mask.kind) {
        case FillMask::Kind::RoundedRect: {
            const float r = mask.radius;
            float inset = 0.0f, d = 0.0f;
            // d is how far the line lies inside the corner zone, measured from the arc's centre.
            // With r = 10 and y = 2, d is 8 and the inset is 10 - sqrt(100 - 64) = 4. Between the
            // corner zones the inset stays 0. The max keeps rounding from handing sqrt a negative
            // number.
            if (y < r && (d = r - y) > 0.0f) inset = r - std::sqrt(std::max(r * r - d * d, 0.0f));
            else if (y > h - r && (d = y - (h - r)) > 0.0f) inset = r - std::sqrt(std::max(r * r - d * d, 0.0f));
            spans.push_back({inset, w - inset});
            break;
        }
        case FillMask::Kind::Ellipse: {
            const float rx = w / 2.0f, ry = h / 2.0f;
            // m is the height relative to the centre, -1 at the top and 1 at the bottom. For w =
            // 100, h = 60 and y = 12 it is -0.6, half is 0.8 * 50 = 40 and the span is 10 to 90. h
            // must not be zero, which paint_fill_raster checks before it gets here.
            const float m = (y - ry) / ry;
            const float half = std::sqrt(std::max(1.0f - m * m, 0.0f)) * rx;
            spans.push_back({rx - half, rx + half});
            break;
        }
        case FillMask::Kind::Polygons: {
            std::vector<float> xs;
            for (const auto& pts : mask.polygons) {
                if (pts.size() <= 2) continue;
                for (size_t i = 0; i < pts.size(); ++i) {
                    const doc::PointF p = pts[i], q = pts[(i + 1) % pts.size()];
                    // The lower bound counts and the upper does not, so a line through a vertex
                    // meets just one of two edges that continue past it, and the crossings stay
                    // even in number. A horizontal edge has equal bounds and never passes, which
                    // also keeps the division below from having a zero divisor.
                    if (std::min(p.second, q.second) <= y && y < std::max(p.second, q.second))
                        xs.push_back((q.first - p.first) * (y - p.second) / (q.second - p.second) + p.first);
                }
            }
            // Crossings of all polygons are pooled before pairing, which gives the even-odd rule:
            // an outer outline crossed at 0 and 100 with an inner one at 40 and 60 yields 0 to 40
            // and 60 to 100, leaving a hole.
            std::sort(xs.begin(), xs.end());
            for (size_t i = 0; i + 1 < xs.size(); i += 2) spans.push_back({xs[i], xs[i + 1]});
            break;
        }
    }
    return spans;
}

namespace {

// What one point's colour needs of its x or of its y alone, worked out once
// per column or per row of a raster: the distance from the gradient centre,
// the hatch coordinate and the picture column or row sampled (-1 outside).
struct AxisSample {
    float from_centre = 0;
    float hatch = 0;
    int32_t texel = -1;
};

// The fill's parts read once, so the per-pixel work is what depends on both
// x and y: the hatch test, the conical angle and the picture blend. Every
// value is computed with the same operations as one point on its own would
// be, so a raster and a probe agree to the bit.
class FillPainter {
public:
    // Keeps a pointer to the picture rather than a copy, so the picture must outlive the painter.
    // An unusable gradient returns early with valid_ false and the picture not placed.
    FillPainter(const model::FillInfo& fill, const drel::platform::RgbaImage* picture,
                const model::ShapeComponent& component, float w, float h) {
        if (fill.solid) {
            background_ = colour_of(fill.solid->background_color);
            pattern_ = colour_of(fill.solid->pattern_color);
            hatch_type_ = fill.solid->pattern_type >= 1 && fill.solid->pattern_type <= 5 ? fill.solid->pattern_type : 0;
        }
        if (fill.gradient) {
            const model::GradientFill& g = *fill.gradient;
            const size_t n = g.colors.size();
            if (g.kind != 3 || n < 2 || n > 128) {
                valid_ = false;
                return;
            }
            conical_ = true;
            hatch_type_ = 0;  // the gradient replaces the background and its hatch
            cx_ = static_cast<float>(g.center_x) * w / 100.0f;
            cy_ = static_cast<float>(g.center_y) * h / 100.0f;
            angle_ = static_cast<float>(g.angle);
            for (size_t i = 0; i < n; ++i) {
                // Positions and colours are pushed in pairs, so both lists have the same length of
                // at least two, which conical_colour relies on when it reads stop k - 1.
                stop_pos_.push_back(i < g.positions.size() ? static_cast<float>(g.positions[i])
                                                           : static_cast<float>(i) * 100.0f / static_cast<float>(n - 1));
                const Rgba c = colour_of(g.colors[i]);
                stop_colour_.push_back({static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2]),
                                        static_cast<float>(c[3])});
            }
        }
        // If any of these conditions fails, picture_ stays null, texel stays -1 on both axes and
        // colour() leaves out the blend.
        if (picture && fill.image && picture->width > 0 && picture->height > 0) place_picture(*fill.image, *picture, component, w, h);
    }

    bool valid() const { return valid_; }

    AxisSample column(float x) const {
        AxisSample s;
        s.from_centre = x - cx_;
        if (hatch_type_ != 0) s.hatch = wrap(x, kHatchPeriod);
        if (picture_) s.texel = texel(x - sx_, wrap_x_, iw_, dx_, picture_->width);
        return s;
    }
    AxisSample row(float y) const {
        AxisSample s;
        s.from_centre = y - cy_;
        if (hatch_type_ != 0) s.hatch = wrap(y, kHatchPeriod);
        if (picture_) s.texel = texel(y - sy_, wrap_y_, ih_, dy_, picture_->height);
        return s;
    }

    // Only for a valid painter.
    Rgba colour(const AxisSample& col, const AxisSample& row) const {
        Rgba base = background_;
        // Layers are applied from the bottom up: background, hatch, conical gradient in place of
        // both, then the picture. The picture needs a texel on both axes, so points beside it keep
        // the colour below.
        if (hatch_type_ != 0 && on_hatch(hatch_type_, col.hatch, row.hatch)) base = pattern_;
        if (conical_) base = conical_colour(col.from_centre, row.from_centre);
        if (col.texel >= 0 && row.texel >= 0) blend_picture(base, col.texel, row.texel);
        return base;
    }

private:
    static bool on_hatch(int32_t type, float u, float v) {
        // u comes from x and v from y, both already wrapped to the 4.5 period. A hit within 0.375
        // on either side makes a band 0.75 wide along the tested axis. Types 4 and 5 are each the
        // union of two such bands.
        auto hit = [](float t) { return std::fabs(t) < kHatchHalfWidth; };
        switch (type) {
            case 1: return hit(u - 2.25f);
            case 2: return hit(u + v - 4.5f);
            case 3: return hit(u - v);
            case 4: return hit(u - 2.25f) || hit(v - 2.25f);
            case 5: return hit(u - v) || hit(u + v - 4.5f);
            default: return false;
        }
    }

    // Maps a distance from the picture's origin to a pixel index: offset 30 of a drawn length of
    // 60 over 200 pixels gives 100. The negated range test also yields -1 for NaN and for a drawn
    // length of zero, and the min with pixels - 1 catches rounding up to the far edge.
    static int32_t texel(float offset, bool wrapped, float period, float drawn, uint32_t pixels) {
        if (wrapped) offset = wrap(offset, period);
        if (!(offset >= 0.0f && offset < drawn)) return -1;
        return static_cast<int32_t>(std::min(pixels - 1, saturating_u32(std::trunc(offset / drawn * static_cast<float>(pixels)))));
    }

    Rgba conical_colour(float dx, float dy) const {
        // atan2 gives -180 to 180 degrees, and the start angle is subtracted before the result is
        // brought to 0 to 360. With angle_ = 90, a point straight to the right has a = -90, turn =
        // 270 and p = 75; with stops at 0, 50 and 100 that is halfway between the last two
        // colours.
        const float a = std::atan2(dy, dx) * kDegreesPerRadian - angle_;
        // The remainder is exact, and a itself below a whole turn.
        float turn = std::fabs(a) < 360.0f ? a : std::fmod(a, 360.0f);
        if (turn < 0.0f) turn += 360.0f;
        const float p = turn / 360.0f * 100.0f;
        const size_t n = stop_pos_.size();
        // k is the upper stop of the pair to blend. It starts at the last stop for a p beyond all
        // positions, and the search begins at 1 so that k - 1 exists. The clamp on f then holds
        // the end colours outside the stops.
        size_t k = n - 1;
        for (size_t i = 1; i < n; ++i)
            if (stop_pos_[i] >= p) {
                k = i;
                break;
            }
        const float lo = stop_pos_[k - 1], hi = stop_pos_[k];
        // Two stops at the same position would divide by zero; the 0.001 floor turns them into a
        // hard edge instead.
        const float f = std::clamp((p - lo) / std::max(hi - lo, 0.001f), 0.0f, 1.0f);
        const auto& l = stop_colour_[k - 1];
        const auto& u = stop_colour_[k];
        Rgba out;
        for (size_t c = 0; c < 4; ++c) out[c] = clamp_round((1.0f - f) * l[c] + f * u[c]);
        return out;
    }

    void place_picture(const model::ImageFill& img, const drel::platform::RgbaImage& picture,
                       const model::ShapeComponent& component, float w, float h) {
        picture_ = &picture;
        effect_ = img.effect;
        const float pw = static_cast<float>(picture.width), ph = static_cast<float>(picture.height);
        // The stored original size sets the natural size; if it is zero, each pixel counts as
        // 0.75, so 200 pixels become 150.
        iw_ = component.org_width != 0 ? hwp_pt(component.org_width) : pw * 0.75f;
        ih_ = component.org_height != 0 ? hwp_pt(component.org_height) : ph * 0.75f;
        // The drawn size starts out as the natural size, and FitToSize and Zoom alone change it.
        // The tiling modes depend on the two being equal, since texel wraps by one and tests
        // against the other.
        dx_ = iw_;
        dy_ = ih_;
        using M = model::ImageFillMode;
        switch (img.mode) {
            case M::TileAll: wrap_x_ = wrap_y_ = true; break;
            case M::TileHorzTop: wrap_x_ = true; break;
            case M::TileHorzBottom: sy_ = h - ih_, wrap_x_ = true; break;
            case M::TileVertLeft: wrap_y_ = true; break;
            case M::TileVertRight: sx_ = w - iw_, wrap_y_ = true; break;
            case M::FitToSize: dx_ = w, dy_ = h; break;
            case M::Center: sx_ = (w - iw_) / 2.0f, sy_ = (h - ih_) / 2.0f; break;
            case M::CenterTop: sx_ = (w - iw_) / 2.0f; break;
            case M::CenterBottom: sx_ = (w - iw_) / 2.0f, sy_ = h - ih_; break;
            case M::LeftCenter: sy_ = (h - ih_) / 2.0f; break;
            case M::LeftTop: break;
            case M::LeftBottom: sy_ = h - ih_; break;
            case M::RightCenter: sx_ = w - iw_, sy_ = (h - ih_) / 2.0f; break;
            case M::RightTop: sx_ = w - iw_; break;
            case M::RightBottom: sx_ = w - iw_, sy_ = h - ih_; break;
            case M::Zoom: {
                // The smaller ratio fits the whole picture in and keeps its proportions: 400 by
                // 200 in a 100 by 100 frame gives z = 0.25, a drawn size of 100 by 50 and sy_ =
                // 25.
                const float z = std::min(w / pw, h / ph);
                dx_ = pw * z;
                dy_ = ph * z;
                sx_ = (w - dx_) / 2.0f;
                sy_ = (h - dy_) / 2.0f;
                break;
            }
        }
        // Both factors must be set before the table loop, because adjust() reads them. Brightness
        // 20 adds 51 and contrast 50 scales by 1.5 around 128. The floor at 0 keeps a contrast
        // below -100 from inverting the picture.
        bright_ = static_cast<float>(img.brightness) * 2.55f;
        contrast_ = std::max(static_cast<float>(img.contrast) / 100.0f + 1.0f, 0.0f);
        for (size_t v = 0; v < 256; ++v) {
            adjusted_[v] = adjust(static_cast<float>(v));
            unit_[v] = static_cast<float>(v) / 255.0f;
        }
    }

    // A sampled channel after contrast and brightness (an integer value).
    float adjust(float c) const { return std::round(std::clamp((c - 128.0f) * contrast_ + 128.0f + bright_, 0.0f, 255.0f)); }

    void blend_picture(Rgba& base, int32_t col, int32_t row) const {
        const uint8_t* s = &picture_->pixels[(static_cast<size_t>(row) * picture_->width + static_cast<size_t>(col)) * 4];
        float adjusted[3];
        // Effect 1 makes the picture grey and effect 2 splits it into two tones at 128. The grey
        // value can be fractional, so it goes through adjust() directly, while the two-tone result
        // is 0 or 255 and can use the table.
        if (effect_ == 1 || effect_ == 2) {
            const float lum = 0.299f * static_cast<float>(s[0]) + 0.587f * static_cast<float>(s[1]) + 0.114f * static_cast<float>(s[2]);
            adjusted[0] = effect_ == 1 ? adjust(lum) : adjusted_[lum >= 128.0f ? 255 : 0];
            adjusted[1] = adjusted[2] = adjusted[0];
        } else {
            for (size_t i = 0; i < 3; ++i) adjusted[i] = adjusted_[s[i]];
        }
        if (s[3] == 255) {
            // Opaque: the blend below gives the adjusted channels exactly.
            for (size_t i = 0; i < 3; ++i) base[i] = static_cast<uint8_t>(adjusted[i]);
            base[3] = 255;
            return;
        }
        const float ba = unit_[base[3]], ia = unit_[s[3]];
        // The picture is laid over the base by alpha. A black pixel with alpha 51 over opaque
        // white gives oa = 1 and (255 * 0.8 + 0) / 1 = 204. If both are fully transparent, oa is 0
        // and the division is skipped.
        const float oa = ba * (1.0f - ia) + ia;
        if (oa > 0.0f)
            for (size_t i = 0; i < 3; ++i)
                base[i] = clamp_round((static_cast<float>(base[i]) * ba * (1.0f - ia) + adjusted[i] * ia) / oa);
        base[3] = clamp_round(oa * 255.0f);
    }

    bool valid_ = true;
    Rgba background_{0, 0, 0, 0};
    Rgba pattern_{0, 0, 0, 0};
    int32_t hatch_type_ = 0;
    bool conical_ = false;
    float cx_ = 0, cy_ = 0, angle_ = 0;
    std::vector<float> stop_pos_;
    std::vector<std::array<float, 4>> stop_colour_;
    const drel::platform::RgbaImage* picture_ = nullptr;
    uint8_t effect_ = 0;
    float iw_ = 0, ih_ = 0, sx_ = 0, sy_ = 0, dx_ = 0, dy_ = 0;
    bool wrap_x_ = false, wrap_y_ = false;
    float bright_ = 0, contrast_ = 1;
    std::array<float, 256> adjusted_{};  // channel value -> after contrast and brightness
    std::array<float, 256> unit_{};      // channel value -> value / 255
};

}  // namespace

// Gives the colour at x, y in the frame's units, without the outline mask and without fill.alpha,
// both of which paint_fill_raster applies itself. A painter is built on every call, so this is
// costly for many points.
Result<Rgba> paint_fill_pixel(const model::FillInfo& fill, const drel::platform::RgbaImage* picture,
                              const model::ShapeComponent& component, float x, float y, float w, float h) {
    const FillPainter painter(fill, picture, component, w, h);
    if (!painter.valid()) return fail("INVALID_RASTER_GRADIENT");
    return painter.colour(painter.column(x), painter.row(y));
}

std::pair<uint32_t, uint32_t> fill_raster_size(float w, float h) {
    // Three limits compete: about 8 million pixels in all, 4096 on a side, and 2 pixels per unit.
    // A 400 by 300 frame is held by the last and gives 800 by 600; 3000 by 2000 is held by the
    // area and gives 3465 by 2310, slightly over it because of the rounding up. Both sizes must be
    // positive.
    const float s = std::min({std::sqrt(8000000.0f / (w * h)), 4096.0f / std::max(w, h), 2.0f});
    return {std::max<uint32_t>(1, saturating_u32(std::ceil(w * s))), std::max<uint32_t>(1, saturating_u32(std::ceil(h * s)))};
}

Result<drel::platform::RgbaImage> paint_fill_raster(const model::FillInfo& fill, const drel::platform::RgbaImage* picture,
                                                    const model::ShapeComponent& component,
                                                    const doc::InlineObject& object) {
    const auto [w, h] = object_frame_size(object);
    if (!std::isfinite(w) || !std::isfinite(h) || !(w > 0.0f) || !(h > 0.0f)) return fail("INVALID_FILL_FRAME");
    const auto [W, H] = fill_raster_size(w, h);
    drel::platform::RgbaImage raster;
    raster.width = W;
    raster.height = H;
    // The raster starts fully transparent, so pixels outside the mask need no writing.
    raster.pixels.assign(static_cast<size_t>(W) * H * 4, 0);
    raster.has_alpha = true;
    const FillMask mask = build_fill_mask(object);
    const FillPainter painter(fill, picture, component, w, h);
    std::vector<float> xs(W);
    std::vector<AxisSample> columns(W);
    for (uint32_t c = 0; c < W; ++c) {
        // Samples are taken at pixel centres: with W = 800 and w = 400, column 0 reads x = 0.25.
        xs[c] = (static_cast<float>(c) + 0.5f) / static_cast<float>(W) * w;
        columns[c] = painter.column(xs[c]);
    }
    const float keep = 1.0f - static_cast<float>(fill.alpha) / 255.0f;
    for (uint32_t r = 0; r < H; ++r) {
        const float y = (static_cast<float>(r) + 0.5f) / static_cast<float>(H) * h;
        const auto spans = fill_mask_row_spans(mask, y, w, h);
        const AxisSample row = painter.row(y);
        size_t span = 0;
        uint8_t* pixels = raster.pixels.data() + static_cast<size_t>(r) * W * 4;
        for (uint32_t c = 0; c < W; ++c) {
            const float x = xs[c];
            while (span < spans.size() && spans[span].second < x) ++span;
            // Past the last span nothing more in the row can be covered, so the row ends; before
            // the next span the pixel is merely skipped.
            if (span == spans.size()) break;
            if (spans[span].first > x) continue;
            // The painter is checked at the first covered pixel, so an invalid gradient under a
            // mask that covers no pixel centre yields an empty raster rather than an error.
            if (!painter.valid()) return fail("INVALID_RASTER_GRADIENT");
            const Rgba colour = painter.colour(columns[c], row);
            uint8_t* px = pixels + static_cast<size_t>(c) * 4;
            px[0] = colour[0];
            px[1] = colour[1];
            px[2] = colour[2];
            px[3] = clamp_round(static_cast<float>(colour[3]) * keep);
        }
    }
    return raster;
}

Result<doc::InlineObject> convert_fill_to_word(HwpToWordContext& ctx, doc::InlineObject object,
                                               const model::FillInfo& fill, const model::ShapeComponent& component) {
    const auto [w, h] = object_frame_size(object);
    if (!std::isfinite(w) || !std::isfinite(h) || !(w > 0.0f) || !(h > 0.0f)) return fail("INVALID_FILL_FRAME");
    std::optional<drel::platform::RgbaImage> picture;
    if (fill.image) {
        // The asset conversion returns the media name, and the bytes are then looked up under it
        // in ctx.document.media.
        auto media = convert_picture_asset_to_word(ctx, fill.image->bin_id);
        if (!media) return std::unexpected(std::move(media.error()));
        auto it = ctx.document.media.find(*media);
        if (it == ctx.document.media.end() || !it->second) return fail("MISSING_FILL_IMAGE");
        picture = decode_fill_picture(*it->second);
        if (!picture) return fail("INVALID_FILL_IMAGE");
    }
    auto raster = paint_fill_raster(fill, picture ? &*picture : nullptr, component, object);
    if (!raster) return std::unexpected(std::move(raster.error()));
    auto png = drel::platform::encode_png(*raster, drel::platform::PngColor::Rgba, drel::platform::PngPacking::Quick);
    if (!png) return fail("FILL_PNG_ENCODING");
    // The number is the media count before this entry is inserted, so the name has to be built
    // ahead of the assignment below.
    const std::string name = "hwp-paint-" + std::to_string(ctx.document.media.size()) + ".png";
    ctx.document.media[name] = std::make_shared<const std::vector<uint8_t>>(std::move(*png));

    doc::obj::Group g;
    // The group takes over the placement, and the object's own is cleared because it now sits at
    // 0, 0 inside the group.
    if (doc::Float* f = object_float(object)) {
        g.float_ = std::move(*f);
        *f = doc::Float{};
    }
    // The child coordinate space equals the group's size, so the children are neither scaled nor
    // shifted.
    g.w = g.ch_w = w;
    g.h = g.ch_h = h;
    doc::PictureAppearance look;
    if (auto* shape = std::get_if<doc::obj::Shape>(&object.v)) {
        // Effects move to the painted picture, which now stands for the filled body, and are
        // cleared on the shape so they are not applied twice. The shape's fill goes too, or it
        // would cover the picture below.
        look.effects = std::move(shape->effects);
        shape->effects = doc::ShapeEffects{};
        shape->fill.reset();
    }
    doc::obj::Image painted;
    painted.media = name;
    painted.w = w;
    painted.h = h;
    painted.appearance = doc::Shared<doc::PictureAppearance>(std::move(look));
    // Later children are drawn over earlier ones, so the painted picture has to be added before
    // the object.
    g.children.push_back(doc::GroupChild{0, 0, doc::InlineObject{std::move(painted)}});
    g.children.push_back(doc::GroupChild{0, 0, std::move(object)});
    record_drawing_item(ctx.report, "shapeFill", "visual-fallback", "UNSUPPORTED_PAINT_ONLY_IMAGE");
    return doc::InlineObject{std::move(g)};
}

Result<doc::InlineObject> convert_image_fill_layer(HwpToWordContext& ctx, doc::InlineObject object, uint16_t bin_id) {
    auto* shape = std::get_if<doc::obj::Shape>(&object.v);
    if (!shape) return fail("IMAGE_FILL_SHAPE");
    doc::obj::Group g;
    g.float_ = shape->float_;
    const doc::ShapeKind kind = shape->kind;
    const float w = shape->w, h = shape->h;
    const std::optional<uint32_t> corner = shape->extra.corner;
    auto media = convert_picture_asset_to_word(ctx, bin_id);
    if (!media) return std::unexpected(std::move(media.error()));
    std::optional<doc::ShapeFill> taken = std::move(shape->fill);
    // A moved-from optional still counts as holding a value, so it is reset() that really leaves
    // the shape unfilled.
    shape->fill.reset();
    shape->float_ = doc::Float{};

    doc::obj::Image layer;
    layer.media = *media;
    layer.w = w;
    layer.h = h;
    doc::PictureAppearance look;
    // A text box kind is replaced by a plain rectangle for the picture's outline; other kinds pass
    // through unchanged, with the corner value.
    look.geometry = kind == doc::ShapeKind::TextBox ? doc::ShapeKind::Rectangle : kind;
    look.corner = corner;
    layer.appearance = doc::Shared<doc::PictureAppearance>(std::move(look));

    g.w = g.ch_w = w;
    g.h = g.ch_h = h;
    // An existing fill must stay visible below the picture, so a copy of the shape carries it as
    // the bottom layer. Text, effects and stroke are removed from the copy, since the original on
    // top still has them and they would appear twice.
    if (taken) {
        doc::obj::Shape under = *shape;
        under.fill = std::move(taken);
        under.story.reset();
        under.effects = doc::ShapeEffects{};
        under.stroke.reset();
        g.children.push_back(doc::GroupChild{0, 0, doc::InlineObject{std::move(under)}});
    }
    g.children.push_back(doc::GroupChild{0, 0, doc::InlineObject{std::move(layer)}});
    g.children.push_back(doc::GroupChild{0, 0, std::move(object)});
    record_drawing_item(ctx.report, "imageFill", "native", "NATIVE_IMAGE_LAYER");
    return doc::InlineObject{std::move(g)};
}

}  // namespace mirn::hwp_to_word

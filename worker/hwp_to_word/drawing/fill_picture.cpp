// The picture of a painted fill, decoded to RGBA: raster formats through
// the platform decoders; SVG, EMF and WMF drawn by the drawing module
// (librsvg and cairo, loaded only when such a picture is painted), the
// metafiles first played into SVG.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "emf/converter/player.h"
#include "renderer/pdf/pdf_backend.h"
#include "wmf/converter/player.h"
#include "worker/hwp_to_word/drawing/drawing.h"

namespace mirn::hwp_to_word {

namespace {

constexpr drel::platform::ImageLimits kFillPictureLimits{16384, uint64_t{128} << 20};
// Vector pictures have no pixels of their own: drawn at their size in
// pixels, scaled down to fit this many a side (a painted fill has no more).
constexpr double kVectorSideLimit = 4096;

uint32_t u32le(std::span<const uint8_t> b, size_t at) {
    return uint32_t{b[at]} | uint32_t{b[at + 1]} << 8 | uint32_t{b[at + 2]} << 16 | uint32_t{b[at + 3]} << 24;
}

bool is_emf(std::span<const uint8_t> b) { return b.size() >= 44 && u32le(b, 0) == 1 && std::memcmp(b.data() + 40, " EMF", 4) == 0; }

bool is_wmf(std::span<const uint8_t> b) {
    if (b.size() >= 4 && u32le(b, 0) == 0x9AC6CDD7u) return true;
    // A standard header: type 1 or 2, 9 words long.
    return b.size() >= 18 && (b[0] == 1 || b[0] == 2) && b[1] == 0 && b[2] == 9 && b[3] == 0;
}

bool looks_like_svg(std::span<const uint8_t> b) {
    size_t i = 0;
    if (b.size() >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) i = 3;
    while (i < b.size() && (b[i] == ' ' || b[i] == '\t' || b[i] == '\r' || b[i] == '\n')) ++i;
    if (i >= b.size() || b[i] != '<') return false;
    const std::string_view head(reinterpret_cast<const char*>(b.data()) + i, std::min<size_t>(b.size() - i, 65536));
    return head.find("<svg") != std::string_view::npos;
}

std::optional<drel::platform::RgbaImage> draw_svg(const std::string& svg) {
    auto api = drel::render::pdf_backend();
    if (!api || (*api)->raster_rgba == nullptr) return std::nullopt;
    DrelPdfMessage quiet{nullptr, [](void*, const char*) {}};
    void* handle = (*api)->svg_parse(svg.data(), svg.size(), quiet);
    if (handle == nullptr) return std::nullopt;
    double w = 0, h = 0;
    if (!(*api)->svg_size(handle, &w, &h) || !std::isfinite(w) || !std::isfinite(h) || !(w > 0) || !(h > 0)) {
        (*api)->svg_free(handle);
        return std::nullopt;
    }
    const double scale = std::min(1.0, kVectorSideLimit / std::max(w, h));
    const int pw = std::max(1, static_cast<int>(std::lround(w * scale)));
    const int ph = std::max(1, static_cast<int>(std::lround(h * scale)));
    drel::platform::RgbaImage image;
    image.width = static_cast<uint32_t>(pw);
    image.height = static_cast<uint32_t>(ph);
    image.pixels.assign(size_t(pw) * size_t(ph) * 4, 0);
    const int drawn = (*api)->raster_rgba(handle, pw, ph, image.pixels.data(), size_t(pw) * 4);
    (*api)->svg_free(handle);
    if (!drawn) return std::nullopt;
    image.has_alpha = true;
    return image;
}

}  // namespace

std::optional<drel::platform::RgbaImage> decode_fill_picture(std::span<const uint8_t> bytes) {
    if (drel::platform::sniff_image_format(bytes) != drel::platform::ImageFormat::Unknown)
        return drel::platform::decode_raster_image(bytes, kFillPictureLimits);
    if (is_emf(bytes)) {
        if (auto svg = drel::emf::emf_svg_document(bytes)) return draw_svg(*svg);
        return std::nullopt;
    }
    if (is_wmf(bytes)) {
        if (auto svg = drel::wmf::play_wmf_to_svg(drel::wmf::new_wmf_player_state(), bytes)) return draw_svg(*svg);
        return std::nullopt;
    }
    if (looks_like_svg(bytes)) return draw_svg(std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    return std::nullopt;
}

}  // namespace mirn::hwp_to_word

#pragma once
// Whole metafiles for the player tests: a header, records built field by
// field, META_EOF; and a rasteriser that draws the played SVG with librsvg
// so cases can probe pixels.

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "renderer/pdf/pdf_backend.h"
#include "wmf/wmf_bytes.h"

namespace drel::testing {

struct WmfBuilder {
    uint16_t objects = 8;
    std::vector<uint8_t> body;
    // left, top, right, bottom of a placeable header.
    std::optional<std::array<int16_t, 4>> placeable;

    WmfBuilder& add(uint16_t function, std::initializer_list<Field> fields, int64_t size = -1) {
        auto r = record(function, fields, size);
        body.insert(body.end(), r.begin(), r.end());
        return *this;
    }
    WmfBuilder& raw(const std::vector<uint8_t>& bytes) {
        body.insert(body.end(), bytes.begin(), bytes.end());
        return *this;
    }
    std::vector<uint8_t> bytes(bool eof = true) const {
        Bytes out;
        if (placeable) {
            out.u32(0x9AC6CDD7).u16(0);
            for (int16_t v : *placeable) out.i16(v);
            out.u16(1440).u32(0).u16(0);
        }
        const auto words = uint32_t(9 + body.size() / 2 + (eof ? 3 : 0));
        out.u16(1).u16(9).u16(0x0300).u32(words).u16(objects).u32(0).u16(0);
        out.raw(body);
        if (eof) out.u32(3).u16(0);
        return out.b;
    }
};

// Pixels of an SVG drawn on white into width x height (0xRRGGBB each).
struct Raster {
    int width = 0, height = 0;
    std::vector<uint32_t> rgb;
    uint32_t at(int x, int y) const { return rgb[size_t(y) * width + x]; }
};

inline std::optional<Raster> rasterise(const std::string& svg, int width, int height) {
    auto api = render::pdf_backend();
    if (!api) return std::nullopt;
    void* h = (*api)->svg_parse(svg.data(), svg.size(), DrelPdfMessage{nullptr, nullptr});
    if (!h) return std::nullopt;
    std::vector<uint8_t> bgra(size_t(width) * height * 4);
    const int drawn = (*api)->raster_bgra(h, width, height, bgra.data(), size_t(width) * 4);
    (*api)->svg_free(h);
    if (!drawn) return std::nullopt;
    Raster r{width, height, {}};
    r.rgb.resize(size_t(width) * height);
    for (size_t i = 0; i < r.rgb.size(); ++i)
        r.rgb[i] = uint32_t(bgra[4 * i + 2]) << 16 | uint32_t(bgra[4 * i + 1]) << 8 | bgra[4 * i];
    return r;
}

}  // namespace drel::testing

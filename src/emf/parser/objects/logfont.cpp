#include "emf/parser/objects/logfont.h"

#include <array>

#include "base/utf.h"

namespace drel::emf {

EmfResult<LogFont> read_log_font(BodyCursor& c) {
    LogFont f;
    DREL_EMF_TRY(f.height, c.i32());
    DREL_EMF_TRY(f.width, c.i32());
    DREL_EMF_TRY(f.escapement, c.i32());
    DREL_EMF_TRY(f.orientation, c.i32());
    DREL_EMF_TRY(f.weight, c.i32());
    std::span<const uint8_t> b;
    DREL_EMF_TRY(b, c.bytes(8));
    f.italic = b[0];
    f.underline = b[1];
    f.strike_out = b[2];
    f.char_set = b[3];
    f.out_precision = b[4];
    f.clip_precision = b[5];
    f.quality = b[6];
    f.pitch_and_family = b[7];
    std::span<const uint8_t> name;
    DREL_EMF_TRY(name, c.bytes(64));
    std::array<uint16_t, 32> units{};
    size_t n = 0;
    for (; n < units.size(); ++n) {
        const auto u = static_cast<uint16_t>(name[2 * n] | (name[2 * n + 1] << 8));
        if (u == 0) break;
        units[n] = u;
    }
    f.face_name = base::utf16_to_utf8_lossy(std::span<const uint16_t>(units.data(), n));
    return f;
}

}  // namespace drel::emf

// A whole metafile played into SVG: every result must be a well-formed XML
// document within the player's output bound.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

#include "platform/xml_wellformed.h"
#include "wmf/converter/player.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto svg = drel::wmf::play_wmf_to_svg(drel::wmf::new_wmf_player_state(), std::span<const uint8_t>(data, size));
    if (!svg) return 0;
    if (svg->size() > drel::wmf::kWmfSvgBudget + 4096) {
        std::fprintf(stderr, "SVG of %zu bytes passes the bound\n", svg->size());
        std::abort();
    }
    if (auto ok = drel::platform::xml_check_well_formed(*svg); !ok) {
        std::fprintf(stderr, "ill-formed SVG\n");
        std::abort();
    }
    return 0;
}

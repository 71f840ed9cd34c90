#include "parser/format_stubs.h"

#include "parser/hwpx/package.h"

namespace drel::parser {

// The HWPX reader exists: detection forwards to it.
bool is_hwpx_package(std::span<const uint8_t> bytes) { return hwpx::is_hwpx_package(bytes); }

std::expected<model::HwpDocument, model::Hwp3Error> parse_hwp3_unavailable(std::span<const uint8_t>) {
    return std::unexpected(model::Hwp3Error{model::Hwp3Error::UnsupportedFeature{"HWP 3.0 읽기"}});
}

}  // namespace drel::parser

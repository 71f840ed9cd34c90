#include "parser/format_stubs.h"

#include "platform/zip_reader.h"

namespace drel::parser {

bool is_hwpx_package(std::span<const uint8_t> bytes) {
    auto zip = platform::ZipArchive::open_borrowed(bytes);
    if (!zip) return false;
    return zip->find("Contents/content.hpf").has_value() && zip->find("Contents/header.xml").has_value();
}

std::expected<model::HwpDocument, model::HwpxError> parse_hwpx_unavailable(std::span<const uint8_t>) {
    return std::unexpected(model::HwpxError{model::HwpxError::ConversionError{"HWPX 읽기는 아직 지원하지 않습니다"}});
}

std::expected<model::HwpDocument, model::Hwp3Error> parse_hwp3_unavailable(std::span<const uint8_t>) {
    return std::unexpected(model::Hwp3Error{model::Hwp3Error::UnsupportedFeature{"HWP 3.0 읽기"}});
}

}  // namespace drel::parser

// EMF pictures: the player on arbitrary bytes and boxes. Whatever converts is
// one well-formed group within the output bound with no NaN or infinity in
// its markup; the page form of the picture is a well-formed document.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>

#include "emf/converter/player.h"
#include "emf/parser/records.h"
#include "platform/xml_wellformed.h"

using namespace drel::emf;

static void check(bool ok) {
    if (!ok) std::abort();
}

static void check_markup(const std::string& svg) {
    check(drel::platform::xml_check_well_formed(svg).has_value());
    std::string markup;
    bool in_tag = false;
    for (char c : svg) {
        if (c == '<') in_tag = true;
        if (in_tag) markup.push_back(c);
        if (c == '>') in_tag = false;
    }
    check(markup.find("NaN") == std::string::npos && markup.find("inf") == std::string::npos);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::span<const uint8_t> bytes(data, size);
    EmfTarget box{10, 20, 200, 100};
    // Input that is no picture carries a box in front of one.
    if (!looks_like_emf(bytes) && size >= 16) {
        std::memcpy(&box, data, 16);
        bytes = bytes.subspan(16);
    }
    auto svg = convert_emf_to_svg(bytes, box);
    auto records = parse_emf_records(bytes);
    if (svg) {
        check(records.has_value());
        check(svg->size() <= kMaxEmfSvgBytes);
        check(svg->starts_with("<g transform=\"matrix(") && svg->ends_with("</g>"));
        check_markup(*svg);
    } else {
        check(!records || svg.error() == EmfParseError::output_too_large());
    }
    if (auto doc = emf_svg_document(bytes)) check_markup(*doc);
    return 0;
}

/*
 * Formats one record of a dump as text: a heading line and, for some tags, the payload in
 * hexadecimal. The pieces are not joined here; a caller asks the tag test whether hex lines belong
 * under the heading. Both indent two spaces per level, which keeps the bytes three columns right
 * of the record's tag for indexes up to 999.
 */
#include "cli/record_dump.h"

#include <fmt/format.h>

namespace drel::cli {

std::string_view record_tag_name(uint16_t tag) {
    static constexpr std::string_view kNames[] = {
        "PARA_HEADER",  "PARA_TEXT",        "PARA_CHAR_SHAPE", "PARA_LINE_SEG", "PARA_RANGE_TAG",
        "CTRL_HEADER",  "LIST_HEADER",      "PAGE_DEF",        "FOOTNOTE_SHAPE", "PAGE_BORDER_FILL",
        "SHAPE_COMPONENT", "TABLE",         "SC_LINE",         "SC_RECT",       "SC_ELLIPSE",
        "SC_ARC",       "SC_POLYGON",       "SC_CURVE",        "?",             "SC_PICTURE",
        "SC_CONTAINER", "CTRL_DATA",
    };
    // Tag 66 is entry 0 and tag 87 the last, so the entries must stay in tag order; the "?" keeps
    // the place of tag 84.
    if (tag < 66 || tag > 87) return "?";
    return kNames[tag - 66];
}

bool record_is_hex_dumped(uint16_t tag) {
    return tag == 71 || tag == 72 || tag == 76 || tag == 79 || tag == 85 || tag == 87;
}

std::string record_line(size_t index, uint16_t tag, uint16_t level, size_t size) {
    return fmt::format("[{:>3}] {}tag={:<3} {:<16} lv={} sz={}\n", index, std::string(size_t(level) * 2, ' '), tag,
                       record_tag_name(tag), level, size);
}

std::string record_hex_lines(uint16_t level, std::span<const uint8_t> data) {
    std::string out;
    std::string lead = std::string(7, ' ') + std::string(size_t(level) * 2, ' ') + "  ";
    // A short last line is not padded: 20 bytes give lines of 16 and 4, and empty data gives no
    // line.
    for (size_t i = 0; i < data.size(); i += 16) {
        out += lead;
        for (size_t k = i; k < data.size() && k < i + 16; ++k) {
            if (k > i) out.push_back(' ');
            out += fmt::format("{:02x}", data[k]);
        }
        out.push_back('\n');
    }
    return out;
}

}  // namespace drel::cli

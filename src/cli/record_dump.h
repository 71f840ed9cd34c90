#pragma once
// Lines of the record dump (dump-records).

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace drel::cli {

// Name of a body-text record tag ("PARA_HEADER"), "?" for tags not named.
std::string_view record_tag_name(uint16_t tag);
// Whether the record's data is also printed in hexadecimal.
bool record_is_hex_dumped(uint16_t tag);
// "[  0] tag=66  PARA_HEADER      lv=0 sz=22" plus a line feed.
std::string record_line(size_t index, uint16_t tag, uint16_t level, size_t size);
// The data in lines of 16 bytes: seven spaces, the level indent, two spaces,
// lower-case hex bytes separated by spaces; each line ends in a line feed.
std::string record_hex_lines(uint16_t level, std::span<const uint8_t> data);

}  // namespace drel::cli

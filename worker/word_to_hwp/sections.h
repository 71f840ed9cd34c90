#pragma once
// Section pieces shared by the section mapper and its tests.

#include <cstdint>
#include <expected>
#include <string>

#include "word/doc/model.h"

namespace mirn::word_to_hwp {

// The HWP number shape of a note number format: decimal 0, upper and
// lower Roman 2 and 3, upper and lower letters 4 and 5; any other format
// fails with "NOTE_NUMBER_FORMAT_MAPPING".
std::expected<uint8_t, std::string> map_note_number_format(tressel::doc::NumFmt format);

}  // namespace mirn::word_to_hwp

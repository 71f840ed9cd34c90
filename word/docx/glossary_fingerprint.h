#pragma once
// The fingerprint of a glossary (building-block list), shared by the reader,
// which stores the fingerprint of the list it read under
// `tressel:glossary.read`, and the writer, which compares it to tell an
// untouched glossary from a changed one.

#include <span>
#include <string>
#include <string_view>

#include "word/doc/document.h"

namespace tressel::docx {

inline constexpr std::string_view kGlossaryReadKey = "tressel:glossary.read";

// The 64-bit FNV-1a hash of the list's canonical text (each block's members
// and blocks in the model's JSON form, one line a block), as 16 lower-case
// hexadecimal digits.
std::string glossary_fingerprint(std::span<const doc::BuildingBlock> glossary);

}  // namespace tressel::docx

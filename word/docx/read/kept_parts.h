#pragma once
// The rule every kept part name and kept relationship target follows, and
// the limits of what one read keeps.

#include <cstddef>
#include <string_view>

namespace tressel::docx {

// The writer copies at most this many kept parts, relationships of one part
// and lines of one roots marker; the reader keeps no more.
inline constexpr size_t kMaxKeptParts = 4'096;
inline constexpr size_t kMaxKeptRelationships = 1'024;
inline constexpr size_t kMaxRootLines = 2'048;

// A name a part may be kept under: 1 to 2048 bytes of UTF-8, no leading
// '/', none of NUL '#' '%' ':' '?' '\', no control character (TAB, CR and
// LF included) and nothing from U+007F to U+009F, and '/'-separated
// segments that are neither empty nor "." or "..". This is the converter's
// test of a valid part name, so one kept name can never make a whole
// manifest invalid, and it implies the package writer's safe-name test.
bool is_keepable_part_name(std::string_view name);

// Names the writer makes itself (lower-case): relationship parts, the
// document properties (a thumbnail apart), headers and footers.
bool is_writer_reserved_part_name(std::string_view lower_name);

}  // namespace tressel::docx

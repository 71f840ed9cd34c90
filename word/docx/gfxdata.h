#pragma once
// The check on VML graphic data (`o:gfxdata`): base64 of a small ZIP package
// holding a DrawingML copy of a shape. The attribute is kept only when the
// package has exactly the one four-part form word processors write, within
// tight size and shape limits; anything else is dropped, never repaired.

#include <string_view>

namespace tressel::docx {

inline constexpr size_t kGfxdataMaxText = 32'768;
inline constexpr size_t kGfxdataMaxEntryBytes = 16'384;
inline constexpr size_t kGfxdataMaxTotalBytes = 32'768;

// Yes or no; nothing is reported and nothing of the package is kept.
bool is_valid_gfxdata(std::string_view text);

}  // namespace tressel::docx

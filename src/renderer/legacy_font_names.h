#pragma once
// Legacy font names of HWP documents (HFT faces, renamed families) mapped to
// the families that measurement and the renderers know.

#include <cstdint>
#include <optional>
#include <string_view>

namespace drel::text {

// The substitute family for a face name, its font type (2 = HFT) and the
// font-language slot (0 Hangul, 1 Latin, ...); nothing keeps the name.
// Matching is exact on the bytes of the whole name.
std::optional<std::string_view> substitute_legacy_font_name(std::string_view name, uint8_t font_type,
                                                            uint8_t lang_slot);

// The width record that measures an HFT face whose widths were fitted from
// the documents set in it; the face is still drawn by its substitute family.
std::optional<std::string_view> hft_face_metrics_family(std::string_view name, uint8_t font_type);

// Whether the name is one of the HFT families above (in any slot): a face of
// that name that is not TrueType is an HFT face.
bool is_legacy_hft_family(std::string_view name);

}  // namespace drel::text

#pragma once
// Kept settings data the HWP document has no place for: web settings,
// application metadata, unmodelled package roots, the source settings part
// and the kept-parts manifest. Each may be left behind only when it is
// empty, a default editor cache, or already carried by the model; anything
// else is refused.

#include <string_view>

#include "worker/word_to_hwp/context.h"

namespace mirn::word_to_hwp {

inline constexpr std::string_view kWebSettingsPart = "word/webSettings.xml";
inline constexpr std::string_view kAppKeptKey = "tressel:app.kept";
inline constexpr std::string_view kUnmodelledRootsKey = "tressel:unmodelled.roots";
inline constexpr std::string_view kSettingsOrigKey = "tressel:settings.orig";
inline constexpr size_t kAppKeptByteLimit = 8'192;

// Whether the source settings part holds nothing but settings the model
// carries with the same values and editor caches at their defaults (a
// closed table of elements, attributes and values). The kept XML check's
// codes, or "INVALID_SETTINGS_CACHE_XML" for a part that does not read.
Result<bool> check_settings_cache(std::string_view settings_xml, const doc::WordDocument& word);

}  // namespace mirn::word_to_hwp

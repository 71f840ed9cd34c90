#pragma once
// Form controls: an inline text box whose story is one paragraph holding
// one content control becomes one HWP form object (edit field, check box,
// combo box or drop-down list). Everything of the box, its paragraph and
// its control that the form object cannot carry refuses the conversion
// (kind "form"). The mapper itself is `convert_form_control_to_hwp`
// (mappers.h).

#include <string_view>

#include "worker/word_to_hwp/context.h"

namespace mirn::word_to_hwp {

inline constexpr size_t kFormContentLimit = 1'048'576;   // bytes of the control's content
inline constexpr size_t kFormNameLimit = 1'024;           // bytes of its title or tag
inline constexpr size_t kFormListItemLimit = 1'000;       // entries of a list
inline constexpr size_t kFormRunPropertiesLimit = 65'536;  // bytes of the kept run properties

// Whether the control's kept run-properties fragment (`w:rPr` markup, the
// main namespace bound to "w" around it) holds only what the form object's
// character shape carries: one `w:rPr` whose children are among b, i, u, w,
// sz, bCs, iCs, shd, kern, lang, szCs, color, strike, rStyle, rFonts,
// emboss, dstrike, imprint, outline, spacing and position, each once, with
// the attributes each allows. An empty fragment is acceptable, one past
// 65,536 bytes is not; "INVALID_FORM_RUN_PROPERTIES" when it does not read
// as XML.
Result<bool> form_run_properties_acceptable(std::string_view fragment);

}  // namespace mirn::word_to_hwp

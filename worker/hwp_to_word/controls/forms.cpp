// Form objects. Not carried into the word document yet: each is recorded
// as blocked, so the export refuses rather than losing the form.

#include "worker/hwp_to_word/context.h"

namespace mirn::hwp_to_word {

Result<std::optional<doc::InlineObject>> convert_form_to_word(HwpToWordContext& ctx, const model::FormObject&) {
    record_item(ctx.report, "form/", "form", "blocked", "UNSUPPORTED_FORM");
    return std::optional<doc::InlineObject>{};
}

}  // namespace mirn::hwp_to_word

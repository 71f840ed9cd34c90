// Equations. Not carried into the word document yet: each is recorded as
// blocked, so the export refuses rather than losing them.

#include "worker/hwp_to_word/context.h"

namespace mirn::hwp_to_word {

Result<std::optional<doc::InlineObject>> convert_equation_to_word(HwpToWordContext& ctx, const model::Equation&) {
    record_item(ctx.report, "control/", "equation", "blocked", "UNSUPPORTED_EQUATION");
    return std::optional<doc::InlineObject>{};
}

}  // namespace mirn::hwp_to_word

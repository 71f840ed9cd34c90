/*
 * Builds gap failures and hands out the conversion's step budget and object ids from counters in
 * the shared context.
 */
#include "worker/word_to_hwp/context.h"

namespace mirn::word_to_hwp {

std::string record_mapping_gap(worker::ExportReport& report, std::string_view source_id, std::string_view kind,
                               std::string_view reason_code) {
    report.items.push_back({std::string(source_id), std::string(kind), "blocked", std::string(reason_code)});
    std::string failure(kMapperGapPrefix);
    failure += reason_code;
    return failure;
}

Status take_conversion_step(WordToHwpContext& ctx, uint32_t depth, uint32_t depth_limit) {
    // Refused calls count too. With the limit at 100,000, `taken` 99,999 still passes and 100,000
    // fails; the maximum check keeps the counter from wrapping to 0.
    const uint64_t taken = ctx.block_calls;
    if (taken == UINT64_MAX) return fail("RESOURCE_LIMIT");
    ctx.block_calls = taken + 1;
    if (depth >= depth_limit || taken >= kBlockCallLimit) return fail("RESOURCE_LIMIT");
    return {};
}

Result<uint32_t> take_object_id(WordToHwpContext& ctx) {
    if (ctx.next_object_id == UINT32_MAX) return fail("OBJECT_LIMIT");
    return ctx.next_object_id++;
}

}  // namespace mirn::word_to_hwp

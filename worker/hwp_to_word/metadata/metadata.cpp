// Document metadata. A document that carries package metadata (an HWPX
// package's Contents/content.hpf) gets one blocked item until the metadata
// reaches the word document's properties; documents without any record
// nothing.

#include "worker/hwp_to_word/context.h"

namespace mirn::hwp_to_word {

Result<void> convert_metadata_to_word(HwpToWordContext& ctx) {
    if (ctx.hwp.find_extra_entry("Contents/content.hpf"))
        ctx.report.items.push_back({"metadata", "metadata", "blocked", "UNSUPPORTED_METADATA"});
    return {};
}

}  // namespace mirn::hwp_to_word

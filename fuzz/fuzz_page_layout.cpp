// Page layout of a document loaded from the input bytes (HWP 5, HWPX or
// HWP 3): every page, up to a budget, is built as a render tree and as the
// layered form, in order and then one page again alone, and a page beyond
// the document is refused.
#include <cstddef>
#include <cstdint>
#include <span>

#include "document_core/document_loading.h"
#include "document_core/page_tree.h"

using namespace drel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto core = core::load_document(std::span<const uint8_t>(data, size));
    if (!core) return 0;
    uint64_t pages = 0;
    for (const auto& r : core->pagination) pages += r.pages.size();
    constexpr uint64_t kPageBudget = 24;
    const uint32_t n = static_cast<uint32_t>(pages < kPageBudget ? pages : kPageBudget);
    for (uint32_t i = 0; i < n; ++i) {
        (void)core::build_page_tree(*core, i, false);
        (void)core::build_page_layers(*core, i);
    }
    if (n > 0) (void)core::build_page_tree(*core, n / 2, true);
    if (core::build_page_tree(*core, static_cast<uint32_t>(pages), false)) __builtin_trap();
    return 0;
}

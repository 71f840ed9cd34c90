#pragma once
// Memo lists: the content of memo fields, stored after a section's last
// paragraph, and its expansion into the fields that refer to it.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <vector>

#include "model/document.h"
#include "model/errors.h"
#include "parser/record.h"

namespace drel::parser {

// One memo list found in a section's records (exists only while reading).
struct Memo {
    std::vector<model::HwpParagraph> paragraphs;
    size_t first_record = 0;  // index of the MEMO_LIST record
    size_t end_record = 0;    // index just after the memo's last paragraph
    uint32_t memo_id = 0;
};

// Memo expansion may copy at most this many estimated bytes per section.
inline constexpr uint64_t kMemoExpansionBudget = 268435456;
// At most this many memos are expanded inside one another.
inline constexpr size_t kMaxMemoNesting = 64;

// The well-formed memo lists of the records, in stream order.
std::vector<Memo> parse_memo_list(std::span<const HwpRecord> records);
std::vector<Memo> parse_memo_list(std::span<const model::RawRecord> records);

// Copies each memo's paragraphs into every memo field that refers to it,
// recursively for memo fields inside memos. Fails when the copies would
// exceed the section's budget.
std::expected<void, model::BodyTextError> expand_memo_references(model::Section& section,
                                                                std::span<const HwpRecord> records);

}  // namespace drel::parser

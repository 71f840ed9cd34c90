/*
 * Decides whether a table set as a character keeps its place in a text line, judging by an
 * estimate of its width summed over columns. With visible text in the paragraph the table must
 * stay under nine tenths of the line; otherwise the paragraph's inline tables are weighed
 * together.
 */
#include "renderer/composer/table_fit.h"

#include <algorithm>

#include "base/numeric.h"
#include "base/utf.h"

namespace drel::text::detail {
namespace {

bool visible(char32_t c) {
    const bool space = (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
                       (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
                       c == 0x205F || c == 0x3000;
    const bool control = c < 0x20 || (c >= 0x7F && c <= 0x9F);
    // U+FFFC, the object replacement character, holds an object's place and does not count as
    // text.
    return !space && !control && c != 0xFFFC;
}

}  // namespace

int32_t inline_table_width(const model::HwpTable& table) {
    std::vector<uint32_t> widest(table.cols, 0);
    // A cell whose column lies past table.cols is skipped, which keeps the index in bounds.
    for (const auto& cell : table.cells)
        if (cell.col_span == 1 && cell.col < table.cols) widest[cell.col] = std::max(widest[cell.col], cell.width);
    uint32_t sum = 0;
    for (uint32_t w : widest) sum += w == 0 ? 1800u : w;
    return static_cast<int32_t>(sum);
}

bool inline_table_fits(const model::HwpTable& table, int32_t available_width, std::string_view text,
                       const std::vector<model::Control>& controls) {
    bool has_visible = false;
    for (size_t pos = 0; pos < text.size() && !has_visible;) has_visible = visible(base::decode_utf8(text, pos));
    // The bound is exclusive: in a line of 10000, a table of 8999 fits and one of 9000 does not.
    if (has_visible) return inline_table_width(table) < base::to_i32(available_width * 0.9);
    int64_t sum = 0;
    size_t count = 0;
    for (const auto& c : controls)
        if (const auto* t = c.table(); t && t->common.treat_as_char) {
            ++count;
            sum += inline_table_width(*t);
        }
    // A single inline table without visible text gives false, however narrow it is.
    return count >= 2 && sum <= available_width;
}

}  // namespace drel::text::detail

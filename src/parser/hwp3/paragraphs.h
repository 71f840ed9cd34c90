#pragma once
// The paragraph lists of an HWP 3 body: the body text and every list nested
// in it (cells, captions, notes, headers and footers, hidden comments).

#include <cstdint>
#include <vector>

#include "model/paragraph.h"
#include "parser/hwp3/pictures.h"
#include "parser/hwp3/records.h"
#include "parser/hwp3/shapes.h"

namespace drel::hwp3 {

// Lists nested deeper than this fail with a parse error.
inline constexpr int kMaxListNesting = 32;

// What every list of one document reads with.
struct ListContext {
    DocLists& lists;
    PictureRegistry& pictures;
    int32_t left_margin = 0;  // HWPUNIT
    int32_t text_width = 1;   // HWPUNIT
    int nesting = 0;          // lists open around the one being read
};

// Reads one paragraph list from the cursor up to and including its end
// marker, appending shapes and border fills to the document's lists.
Result<std::vector<model::HwpParagraph>> parse_hwp3_paragraphs(Cursor& c, ListContext& ctx);

// A list nested in the one being read: counts on the nesting bound.
Result<std::vector<model::HwpParagraph>> parse_nested_hwp3_paragraphs(Cursor& c, ListContext& ctx);

}  // namespace drel::hwp3

#pragma once
// HWP 3 character and paragraph shapes to the model's shapes, and the
// document-wide lists the reader appends them to.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "model/doc_info.h"
#include "parser/hwp3/records.h"

namespace drel::hwp3 {

// Colour index 0-7 (larger act as 7) to 0x00BBGGRR: black, blue, dark green,
// cyan, red, magenta, yellow, white.
uint32_t palette_color(uint8_t index);
// A character shade of `ratio` percent in colour `index`; 0xFFFFFFFF (none)
// for ratio 0.
uint32_t shade_color(uint8_t ratio, uint8_t index);

// A border fill with four solid black borders (line type 1, width 0) and
// nothing else: the document's default entry and the base of the others.
model::BorderFill plain_border_fill();

model::CharShape convert_hwp3_char_shape(const CharShape3& s);

// The DocInfo lists while a document is read. Tab definitions without
// automatic tabs are found by their items (the first equal one in the list
// wins); the paragraph shapes and border fills the paragraphs bring are
// shared when equal, so their 16-bit ids do not run out on a long document.
class DocLists {
public:
    explicit DocLists(model::DocInfo& info);

    model::DocInfo& info;

    // Index of the first plain tab definition with exactly these items,
    // appended when there is none.
    Result<uint16_t> tab_def(std::vector<model::TabItem> items);
    // Index of an equal paragraph shape appended through here, else of the
    // shape appended now; fails past index 65,535.
    Result<uint16_t> shared_para_shape(const model::ParaShape& shape);
    // 1-based id of an equal border fill appended through here, else of the
    // one appended now; fails past id 65,535.
    Result<uint16_t> shared_border_fill(const model::BorderFill& fill);
    // 1-based id of `fill` appended as a new entry; fails past id 65,535.
    Result<uint16_t> appended_border_fill(model::BorderFill fill);

private:
    std::unordered_map<std::string, uint16_t> tab_index_;
    std::unordered_map<std::string, uint16_t> para_index_;
    std::unordered_map<std::string, uint16_t> fill_index_;
};

// Converts and, when the paragraph has stops of its own, finds or appends
// their tab definition. Tab positions are kept in twice HWPUNIT, the unit of
// the model's tab items.
Result<model::ParaShape> convert_hwp3_para_shape(const ParaShape3& s, DocLists& lists);

}  // namespace drel::hwp3

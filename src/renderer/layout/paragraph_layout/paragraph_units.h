#pragma once
// The UTF-16 position space of a paragraph's stored text, in which every
// control takes an 8-unit slot between the characters. Paragraph layout
// places runs, inline objects, note marks, labels and field markers by their
// positions in this one space; character indices (of the composer and of the
// field ranges) are converted on the way in.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "model/paragraph.h"

namespace drel::layout {

class ParagraphUnits {
public:
    // The space of `paragraph`: its stored character offsets when they are
    // usable (one per character, increasing), else offsets rebuilt from the
    // text with an 8-unit slot per control. Null: the plain character index
    // space of a paragraph without source data.
    explicit ParagraphUnits(const model::HwpParagraph* paragraph);

    size_t char_count() const { return starts_.empty() ? 0 : starts_.size() - 1; }
    // Position of character i (the end of the text for i at or past the count).
    uint64_t char_position(size_t i) const;
    // Position just after character i - 1: where a control that stands
    // before character i begins (0 for i = 0).
    uint64_t gap_before(size_t i) const;
    // Slot of control c; the end of the text when the paragraph has no such control.
    uint64_t control_position(size_t c) const;
    // The number of characters in [first, end) that begin before `pos`.
    size_t chars_before(uint64_t pos, size_t first, size_t end) const;
    // The number of TAB characters before character i.
    size_t tabs_before(size_t i) const;
    // Object controls (tables, drawing objects, pictures, equations) whose
    // following character lies before character i: the editing position of
    // character i is i plus this count.
    size_t objects_before(size_t i) const;

    const std::u32string& chars() const { return chars_; }

private:
    std::u32string chars_;
    std::vector<uint64_t> starts_;  // one per character, then the end
    std::vector<uint64_t> ends_;    // one per character
    std::vector<uint64_t> controls_;
    std::vector<size_t> control_chars_;  // following character per control
    std::vector<size_t> object_chars_;   // following character of each object control, ascending
    std::vector<size_t> tab_prefix_;     // TABs before each character, then the total
};

}  // namespace drel::layout

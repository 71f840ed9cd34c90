#pragma once
// Operations over word-model records: run property difference, paragraph
// property overlay, content-control markers of a block list and the keyword
// parsers of the reader.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "word/doc/model.h"

namespace tressel::doc {

// The run's properties without every member the base already has with the
// same value (colour and shading follow their bindings; OpenType features
// are reduced member by member; text effects and format changes stay).
CharProps char_props_minus_base(CharProps run, const CharProps& base);

// Lays `overlay` over `base`: each member the overlay sets replaces the
// base's (tabs, borders, numbering and line spacing whole; shading with its
// binding), the frame merges with each axis's position and alignment as a
// pair, and `conditional_style`, `num_change` and `fmt_change` are never
// taken.
void para_props_overlay(ParaProps& base, const ParaProps& overlay);
void text_frame_overlay(TextFrame& base, const TextFrame& overlay);

struct ControlMarker {
    enum class Kind : uint8_t { TableStart, ParagraphStart, End };
    Kind kind = Kind::End;
    const ContentControl* control = nullptr;  // for the two start kinds
    uint64_t offset = 0;                      // placeholder offset inside a paragraph
    bool in_paragraph = false;                // End: a ControlEnd object, not a table's close count
    uint64_t block = 0;
};
// Where content controls open and close in `blocks`, in document order. The
// markers point into `blocks`. A table contributes at most 10000 ends.
std::vector<ControlMarker> collect_control_markers(const BlockList& blocks);

std::optional<WrapTextSide> parse_wrap_text_side(std::string_view s);
std::optional<PtabAlign> parse_ptab_align(std::string_view s);
std::optional<RubyAlign> parse_ruby_align(std::string_view s);

}  // namespace tressel::doc

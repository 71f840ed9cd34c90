#pragma once
// The words of drawing-object attributes in HWPX section parts, shared by
// the section reader and the HWPX writer so that both sides use one table.
//
// Lookups by code are range checked: a code outside a table gives the
// table's fallback word, never a read past its end.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace drel::hwpx::words {

// The word of `code` in `table`, or `fallback` when the code is outside it.
constexpr std::string_view word_at(std::span<const std::string_view> table, uint64_t code,
                                   std::string_view fallback) {
    return code < table.size() ? table[static_cast<size_t>(code)] : fallback;
}
// The position of `word` in `table`.
constexpr std::optional<uint32_t> code_of(std::span<const std::string_view> table, std::string_view word) {
    for (size_t i = 0; i < table.size(); ++i)
        if (table[i] == word) return static_cast<uint32_t>(i);
    return std::nullopt;
}

// Outline style, bits 0-5 of a drawing object's line attribute.
inline constexpr std::array<std::string_view, 12> kLineStyle = {
    "NONE",     "SOLID",       "DASH",       "DOT",        "DASH_DOT",   "DASH_DOT_DOT",
    "LONG_DASH", "CIRCLE",     "DOUBLE_SLIM", "SLIM_THICK", "THICK_SLIM", "SLIM_THICK_SLIM"};

// End cap, bits 6-9: 1 flat, 2 square, anything else round.
inline constexpr std::array<std::string_view, 3> kEndCap = {"ROUND", "FLAT", "SQUARE"};

// Arrow style of a line end, 6 bits; 0 and 9-63 "NORMAL".
inline constexpr std::array<std::string_view, 9> kArrowStyle = {
    "NORMAL",    "ARROW",          "CONCAVE_ARROW", "EMPTY_DIAMOND", "EMPTY_CIRCLE",
    "EMPTY_BOX", "FILLED_DIAMOND", "FILLED_CIRCLE", "FILLED_BOX"};

// Arrow size of a line end, 4 bits; 0 and 9-15 "SMALL_SMALL".
inline constexpr std::array<std::string_view, 9> kArrowSize = {
    "SMALL_SMALL",   "SMALL_MEDIUM", "SMALL_BIG", "MEDIUM_SMALL", "MEDIUM_MEDIUM",
    "MEDIUM_BIG",    "BIG_SMALL",    "BIG_MEDIUM", "BIG_BIG"};

// Outline position: 1 outer, 2 inner, anything else normal.
inline constexpr std::array<std::string_view, 3> kOutlineStyle = {"NORMAL", "OUTER", "INNER"};

// Drop shadow kinds 0-14 ("PARELLEL" is the format's own spelling).
inline constexpr std::array<std::string_view, 15> kShadowType = {
    "NONE",          "PARELLEL_LEFTTOP",  "PARELLEL_RIGHTTOP", "PARELLEL_LEFTBOTTOM", "PARELLEL_RIGHTBOTTOM",
    "SHEAR_LEFTTOP", "SHEAR_RIGHTTOP",    "SHEAR_LEFTBOTTOM",  "SHEAR_RIGHTBOTTOM",   "PERS_LEFTTOP",
    "PERS_RIGHTTOP", "PERS_LEFTBOTTOM",   "PERS_RIGHTBOTTOM",  "SCALE_NARROW",        "SCALE_ENLARGE"};

// Connector kinds 0-8.
inline constexpr std::array<std::string_view, 9> kConnectorType = {
    "STRAIGHT_NOARROW", "STRAIGHT_ONEWAY", "STRAIGHT_BOTH", "STROKE_NOARROW", "STROKE_ONEWAY",
    "STROKE_BOTH",      "ARC_NOARROW",     "ARC_ONEWAY",    "ARC_BOTH"};

// Arc kind of an arc, and of an ellipse drawn as an arc (bits 2-9 of its
// word): 0 an open arc, 1 a pie (closed through the centre), 2 a chord.
inline constexpr std::array<std::string_view, 3> kArcType = {"NORMAL", "PIE", "CHORD"};

// OLE draw aspect 0-3.
inline constexpr std::array<std::string_view, 4> kDrawAspect = {"CONTENT", "ICON", "THUMBNAIL", "DOCPRINT"};

// Caption numbering kind of an object, bits 26-28 of its attribute word.
inline constexpr std::array<std::string_view, 4> kNumberingType = {"NONE", "PICTURE", "TABLE", "EQUATION"};

// Text flow around an object, 0-3.
inline constexpr std::array<std::string_view, 4> kTextFlow = {"BOTH_SIDES", "LEFT_ONLY", "RIGHT_ONLY", "LARGEST_ONLY"};

// Text wrapping, in the order of model::TextWrap.
inline constexpr std::array<std::string_view, 6> kTextWrap = {"SQUARE",         "TIGHT",       "THROUGH",
                                                             "TOP_AND_BOTTOM", "BEHIND_TEXT", "IN_FRONT_OF_TEXT"};

// Placement references and alignments, in the order of the model's enumerations.
inline constexpr std::array<std::string_view, 3> kVertRelTo = {"PAPER", "PAGE", "PARA"};
inline constexpr std::array<std::string_view, 4> kHorzRelTo = {"PAPER", "PAGE", "COLUMN", "PARA"};
inline constexpr std::array<std::string_view, 5> kVertAlign = {"TOP", "CENTER", "BOTTOM", "INSIDE", "OUTSIDE"};
inline constexpr std::array<std::string_view, 5> kHorzAlign = {"LEFT", "CENTER", "RIGHT", "INSIDE", "OUTSIDE"};
// Size reference, in the order of model::SizeRelTo.
inline constexpr std::array<std::string_view, 5> kSizeRelTo = {"PAPER", "PAGE", "COLUMN", "PARA", "ABSOLUTE"};

// Vertical alignment of a text box's list: 0 top, 1 center, 2 bottom.
inline constexpr std::array<std::string_view, 3> kListVertAlign = {"TOP", "CENTER", "BOTTOM"};
// Line wrap of a list, bits 3-4 of its attribute: 1 squeeze, 2 keep, else break.
inline constexpr std::array<std::string_view, 3> kLineWrap = {"BREAK", "SQUEEZE", "KEEP"};

// Master-page kinds: apply-to 0-2, then the two extended kinds.
inline constexpr std::array<std::string_view, 3> kMasterPageApply = {"BOTH", "EVEN", "ODD"};
inline constexpr std::string_view kMasterPageLast = "LAST_PAGE";
inline constexpr std::string_view kMasterPageOptional = "OPTIONAL_PAGE";

}  // namespace drel::hwpx::words

#pragma once
// Placement enumerations, the common object attributes and captions shared
// by tables, drawing objects, pictures and equations.
//
// Include "model/paragraph.h" (or "model/model.h") to get every record of
// the paragraph/control tree complete; this header is pulled in by it.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "model/common.h"

namespace drel::model {

struct HwpParagraph;

enum class TextWrap : uint8_t { Square, Tight, Through, TopAndBottom, BehindText, InFrontOfText };
enum class HorzRelTo : uint8_t { Paper, Page, Column, Para };
enum class VertRelTo : uint8_t { Paper, Page, Para };
enum class HorzAlign : uint8_t { Left, Center, Right, Inside, Outside };
enum class VertAlign : uint8_t { Top, Center, Bottom, Inside, Outside };
enum class SizeRelTo : uint8_t { Paper, Page, Column, Para, Absolute };
enum class TablePageBreak : uint8_t { None, CellBreak, RowBreak };
enum class CaptionDirection : uint8_t { Left, Right, Top, Bottom };
enum class HeaderFooterApply : uint8_t { Both, Even, Odd };
// TotalPage: the document's page count (an automatic number only).
enum class NumberType : uint8_t { Page, Footnote, Endnote, Picture, Table, Equation, TotalPage };
enum class BindingType : uint8_t { SingleSided, DuplexSided, TopFlip };
enum class FormType : uint8_t { PushButton, CheckBox, ComboBox, RadioButton, Edit };
enum class FieldType : uint8_t {
    Unknown,
    Date,
    DocDate,
    Path,
    Bookmark,
    MailMerge,
    CrossRef,
    Formula,
    ClickHere,
    Summary,
    UserInfo,
    Hyperlink,
    Memo,
    PrivateInfoSecurity,
    TableOfContents,
};

// Left, right, top, bottom.
using Margins16 = std::array<int16_t, 4>;
using UMargins16 = std::array<uint16_t, 4>;

// Placement attributes of tables, drawing objects, pictures and equations.
struct CommonObjAttr {
    uint32_t attr = 0;  // as stored; bits 2, 20 and 26+ have no field of their own
    bool treat_as_char = false;
    VertRelTo vert_rel_to = VertRelTo::Paper;
    VertAlign vert_align = VertAlign::Top;
    HorzRelTo horz_rel_to = HorzRelTo::Paper;
    HorzAlign horz_align = HorzAlign::Left;
    bool flow_with_text = false;
    bool allow_overlap = false;
    SizeRelTo width_rel_to = SizeRelTo::Absolute;
    SizeRelTo height_rel_to = SizeRelTo::Absolute;
    TextWrap text_wrap = TextWrap::Square;
    uint8_t text_flow = 0;
    int32_t vertical_offset = 0;
    int32_t horizontal_offset = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    int32_t z_order = 0;
    UMargins16 margins{};  // left, right, top, bottom
    uint32_t instance_id = 0;
    int32_t prevent_page_break = 0;
    std::string description;
    Bytes raw_tail;  // every byte after the description
};

// Two bits of the stored word without a field: bit 2, the object takes part
// in the spacing of the line it stands in; bit 20, its size is protected.
inline constexpr uint32_t kObjAffectsLineSpacing = 1u << 2;
inline constexpr uint32_t kObjProtectsSize = 1u << 20;
inline bool object_affects_line_spacing(const CommonObjAttr& c) { return (c.attr & kObjAffectsLineSpacing) != 0; }
inline bool object_protects_size(const CommonObjAttr& c) { return (c.attr & kObjProtectsSize) != 0; }
inline void set_object_affects_line_spacing(CommonObjAttr& c, bool on) {
    c.attr = on ? (c.attr | kObjAffectsLineSpacing) : (c.attr & ~kObjAffectsLineSpacing);
}
inline void set_object_protects_size(CommonObjAttr& c, bool on) {
    c.attr = on ? (c.attr | kObjProtectsSize) : (c.attr & ~kObjProtectsSize);
}

// Caption of a table or drawing object.
struct Caption {
    std::vector<HwpParagraph> paragraphs;
    CaptionDirection direction = CaptionDirection::Bottom;
    bool include_margin = false;
    uint32_t width = 0;
    int16_t gap = 0;
    uint32_t max_width = 0;
    VertAlign vertical_align = VertAlign::Top;
};

}  // namespace drel::model

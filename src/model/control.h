#pragma once
// Paragraph controls: the Control variant (fixed order) and its payloads.
//
// Include "model/paragraph.h" (or "model/model.h") for the complete tree.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <variant>
#include <vector>

#include "model/common.h"
#include "model/control_common.h"
#include "model/doc_info.h"
#include "model/shape.h"

namespace drel::model {

// ---- Control ids ------------------------------------------------------------

namespace ctrl_id {
inline constexpr uint32_t kSectionDef = make_ctrl_id("secd");
inline constexpr uint32_t kColumnDef = make_ctrl_id("cold");
inline constexpr uint32_t kTable = make_ctrl_id("tbl ");
inline constexpr uint32_t kGso = make_ctrl_id("gso ");
inline constexpr uint32_t kHeader = make_ctrl_id("head");
inline constexpr uint32_t kFooter = make_ctrl_id("foot");
inline constexpr uint32_t kFootnote = make_ctrl_id("fn  ");
inline constexpr uint32_t kEndnote = make_ctrl_id("en  ");
inline constexpr uint32_t kAutoNumber = make_ctrl_id("atno");
inline constexpr uint32_t kNewNumber = make_ctrl_id("nwno");
inline constexpr uint32_t kPageNumberPos = make_ctrl_id("pgnp");
inline constexpr uint32_t kBookmark = make_ctrl_id("bokm");
inline constexpr uint32_t kCharOverlap = make_ctrl_id("tcps");
inline constexpr uint32_t kPageHide = make_ctrl_id("pghd");
inline constexpr uint32_t kHiddenComment = make_ctrl_id("tcmt");
inline constexpr uint32_t kEquation = make_ctrl_id("eqed");
inline constexpr uint32_t kFormObject = make_ctrl_id("form");
// Field ids begin with '%'.
inline constexpr uint32_t kFieldDate = make_ctrl_id("%dte");
inline constexpr uint32_t kFieldDocDate = make_ctrl_id("%ddt");
inline constexpr uint32_t kFieldPath = make_ctrl_id("%pat");
inline constexpr uint32_t kFieldBookmark = make_ctrl_id("%bmk");
inline constexpr uint32_t kFieldMailMerge = make_ctrl_id("%mmg");
inline constexpr uint32_t kFieldCrossRef = make_ctrl_id("%xrf");
inline constexpr uint32_t kFieldFormula = make_ctrl_id("%fmu");
inline constexpr uint32_t kFieldClickHere = make_ctrl_id("%clk");
inline constexpr uint32_t kFieldSummary = make_ctrl_id("%smr");
inline constexpr uint32_t kFieldUserInfo = make_ctrl_id("%usr");
inline constexpr uint32_t kFieldHyperlink = make_ctrl_id("%hlk");
inline constexpr uint32_t kFieldMemo = make_ctrl_id("%%me");
inline constexpr uint32_t kFieldPrivateInfo = make_ctrl_id("%cpr");
inline constexpr uint32_t kFieldToc = make_ctrl_id("%toc");
}  // namespace ctrl_id

constexpr bool is_field_ctrl_id(uint32_t id) { return (id >> 24) == uint32_t('%'); }
// The FieldType of a field control id (Unknown for any other "%" id).
FieldType field_type_from_ctrl_id(uint32_t id);
// The four characters of a control id, first character first.
std::string ctrl_id_to_string(uint32_t id);

// ---- Section definition -----------------------------------------------------

struct PageDef {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t margin_left = 0;
    uint32_t margin_right = 0;
    uint32_t margin_top = 0;
    uint32_t margin_bottom = 0;
    uint32_t margin_header = 0;
    uint32_t margin_footer = 0;
    uint32_t margin_gutter = 0;
    uint32_t attr = 0;
    bool landscape = false;
    BindingType binding = BindingType::SingleSided;
};

struct NoteShape {
    uint32_t attr = 0;
    uint8_t number_format = 0;
    uint8_t placement = 0;
    uint8_t numbering = 0;
    char32_t user_symbol = 0;
    char32_t prefix_char = 0;
    char32_t suffix_char = 0;
    uint16_t start_number = 0;  // the reader gives 1 when the record lacks it
    uint32_t separator_length = 0;
    uint16_t separator_margin_top = 0;
    uint16_t separator_margin_bottom = 0;
    uint16_t note_spacing = 0;
    uint8_t separator_line_type = 0;
    uint8_t separator_line_width = 0;
    uint32_t separator_color = 0;
};

struct PageBorderFill {
    uint32_t attr = 0;
    uint16_t offset_left = 0;
    uint16_t offset_right = 0;
    uint16_t offset_top = 0;
    uint16_t offset_bottom = 0;
    uint16_t border_fill_id = 0;
};

struct MasterPage {
    std::vector<HwpParagraph> paragraphs;
    Bytes raw_list_header;
    HeaderFooterApply apply = HeaderFooterApply::Both;
    uint32_t text_width = 0;
    uint32_t text_height = 0;
    uint8_t text_ref = 0;
    uint8_t num_ref = 0;
    bool is_ext = false;
    bool is_optional_page = false;
    std::optional<uint32_t> page_number;
    uint32_t ext_flags = 0;
    bool overlap = false;         // ext_flags bit 0
    bool page_front = false;      // ext_flags bit 1
    bool ext_no_overlap = false;  // is_ext && !overlap
};

struct SectionDef {
    uint32_t attr = 0;
    bool hide_header = false;
    bool hide_footer = false;
    bool hide_master_page = false;
    bool hide_border = false;
    bool hide_fill = false;
    bool hide_empty_line = false;
    uint8_t page_starts_on = 0;
    uint16_t column_gap = 0;
    uint32_t default_tab_stop = 0;
    uint16_t outline_numbering_id = 0;
    uint16_t page_start_number = 0;
    uint16_t picture_start_number = 0;
    uint16_t table_start_number = 0;
    uint16_t equation_start_number = 0;
    Bytes raw_tail;
    PageDef page_def;
    NoteShape footnote_shape;
    NoteShape endnote_shape;
    PageBorderFill page_border_fill;
    std::vector<PageBorderFill> extra_page_border_fills;
    std::vector<RawRecord> child_records;
    std::vector<MasterPage> master_pages;
};

// ---- Column definition ------------------------------------------------------

struct ColumnDef {
    uint16_t attr = 0;
    uint8_t column_type = 0;  // 0 normal, 1 balanced, 2 parallel
    uint16_t column_count = 0;
    bool right_to_left = false;
    bool same_width = false;
    uint16_t spacing = 0;
    std::vector<uint16_t> widths;
    std::vector<uint16_t> gaps;
    bool explicit_widths = false;
    uint8_t separator_type = 0;
    uint8_t separator_width = 0;
    uint32_t separator_color = 0;
};

// ---- Tables -----------------------------------------------------------------

struct CellZone {
    uint16_t start_row = 0;
    uint16_t start_col = 0;
    uint16_t end_row = 0;
    uint16_t end_col = 0;
    uint16_t border_fill_id = 0;
};

struct HwpCell {
    std::vector<HwpParagraph> paragraphs;
    uint16_t col = 0;
    uint16_t row = 0;
    uint16_t col_span = 0;
    uint16_t row_span = 0;
    uint32_t width = 0;
    uint32_t height = 0;  // negative as i32 counts as unset in height measurement
    Margins16 padding{};  // left, right, top, bottom
    uint16_t border_fill_id = 0;
    uint16_t list_flags = 0;
    bool has_margin = false;  // list_flags bit 0
    bool is_header = false;   // list_flags bit 2
    VertAlign vertical_align = VertAlign::Top;
    uint8_t text_direction = 0;
    OptionalBox<std::string> name;  // rarely present
    ByteSlice raw_list_header_tail;
};

struct HwpTable {
    CommonObjAttr common;
    Bytes raw_ctrl_data;
    Margins16 outer_margin{};  // left, right, top, bottom
    uint32_t attr = 0;
    TablePageBreak page_break = TablePageBreak::None;
    bool repeat_header = false;
    uint16_t rows = 0;
    uint16_t cols = 0;
    int16_t cell_spacing = 0;
    Margins16 padding{};  // left, right, top, bottom
    std::vector<uint16_t> row_sizes;
    uint16_t border_fill_id = 0;
    std::vector<CellZone> zones;
    Bytes raw_table_tail;
    std::vector<HwpCell> cells;
    // Row-major (slot r × cols + c) index into `cells`; see rebuild_cell_grid.
    std::vector<std::optional<uint32_t>> cell_grid;
    std::optional<Caption> caption;
    bool dirty = false;

    // The cell covering (row, col), or null (outside the grid or uncovered).
    const HwpCell* cell_at(uint32_t row, uint32_t col) const;
    HwpCell* cell_at(uint32_t row, uint32_t col);
};

// The largest grid rebuild_cell_grid builds.
inline constexpr size_t kMaxCellGridSlots = 4'000'000;

// Rebuilds `cell_grid` from the cells' addresses and spans.
void rebuild_cell_grid(HwpTable& table);
// Raises the row and column counts to hold every cell's address (a cell
// past the counts is kept, not dropped); the rows added get their cell
// counts in `row_sizes`. Spans running past the counts are left as they are.
void fit_table_to_cells(HwpTable& table);
// Writes the table's total width and height (from its cells) into the object
// width and height of `raw_ctrl_data`; `common` is not changed.
void recompute_grid_sizes(HwpTable& table);

// ---- Other payloads ---------------------------------------------------------

struct HeaderFooter {
    HeaderFooterApply apply = HeaderFooterApply::Both;
    uint32_t attr = 0;
    // Where the text stands in the header or footer area when it is shorter.
    VertAlign vertical_align = VertAlign::Top;
    std::vector<HwpParagraph> paragraphs;
    Bytes raw_ctrl_data;
    Bytes raw_list_header;
    uint32_t text_width = 0;
    uint32_t text_height = 0;
    uint8_t text_ref = 0;
    uint8_t num_ref = 0;
};

struct Note {
    uint16_t number = 0;
    char32_t prefix_char = 0;
    char32_t suffix_char = 0;
    uint32_t number_shape = 0;
    uint32_t instance_id = 0;
    std::vector<HwpParagraph> paragraphs;
};

struct HiddenComment {
    std::vector<HwpParagraph> paragraphs;
};

struct AutoNumber {
    NumberType number_type = NumberType::Page;
    uint8_t format = 0;
    bool superscript = false;
    char32_t user_symbol = 0;
    char32_t prefix_char = 0;
    char32_t suffix_char = 0;
    uint16_t stored_number = 0;
    uint16_t number = 0;  // assigned by auto numbering
};

// Attribute bits 0-3 of an automatic or new number: 6-15 read as Page.
constexpr NumberType number_type_from_bits(uint32_t v) {
    v &= 0xF;
    return v <= 6 ? NumberType(v) : NumberType::Page;
}

struct NewNumber {
    NumberType number_type = NumberType::Page;
    uint16_t number = 0;
};

struct PageNumberPos {
    uint8_t format = 0;
    uint8_t position = 0;
    char32_t user_symbol = 0;
    char32_t prefix_char = 0;
    char32_t suffix_char = 0;
    char32_t dash_char = 0;
};

struct PageHide {
    bool hide_header = false;
    bool hide_footer = false;
    bool hide_master_page = false;
    bool hide_border = false;
    bool hide_fill = false;
    bool hide_page_number = false;
};

struct Bookmark {
    std::string name;
};

struct Hyperlink {
    std::string target;
    std::string text;
};

struct Dutmal {
    std::string main_text;
    std::string sub_text;
    uint32_t size_ratio = 0;
    uint16_t style_id = 0;
    bool position_bottom = false;
    uint8_t alignment = 0;
    uint8_t option = 0;
};

struct CharOverlap {
    std::vector<char32_t> chars;
    std::vector<uint32_t> char_shape_ids;
    uint8_t border_type = 0;
    uint8_t inner_char_size = 0;
    uint8_t expansion = 0;
};

struct Equation {
    CommonObjAttr common;
    uint32_t attr = 0;
    std::string script;
    uint32_t font_size = 0;
    uint32_t color = 0;
    int16_t baseline = 0;
    int16_t extra_word = 0;
    std::string version;
    std::string font_name;
    Bytes raw_ctrl_data;
    // The caption list an equation control may carry ("수식 1" and the like);
    // kept so that its text and controls are not lost.
    std::optional<Caption> caption;
};

struct Field {
    uint32_t ctrl_id = 0;
    FieldType field_type = FieldType::Unknown;
    uint32_t attr = 0;  // bit 0: editable in form mode
    uint8_t extra_attr = 0;
    std::string command;
    uint32_t id = 0;
    uint32_t memo_index = 0;  // stored memo number (cache); see model::memo_index()
    std::optional<std::string> name;
    std::vector<HwpParagraph> memo_paragraphs;
    std::array<std::optional<std::string>, 2> hwpx_texts;
};

// The value of a named parameter in a field command ("Name:" etc.).
std::optional<std::string> field_command_value(const Field& field, std::string_view key);
// The display name of a click-here field; absent for other kinds.
std::optional<std::string> field_control_name(const Field& field);
// The memo number of a memo field, 0 when none.
uint32_t memo_index(const Field& field);

struct FormObject {
    FormType form_type = FormType::PushButton;
    // As read from HWP 5: the CTRL_HEADER payload after the id, the records
    // under it (levels counted from the CTRL_HEADER's, so 1 is a direct
    // child) and the code of its PARA_TEXT entry. Written back as they are.
    Bytes raw_ctrl_header;
    std::vector<RawRecord> child_records;
    uint16_t text_code = 11;
    std::string name;
    std::string caption;
    std::string text;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t fore_color = 0;
    uint32_t back_color = 0;
    int32_t value = 0;
    bool enabled = true;
    std::unordered_map<std::string, std::string> properties;
};

// A control the reader does not interpret, kept to be written back: the
// CTRL_HEADER payload after the id, the records under it (levels counted
// from the CTRL_HEADER's, so 1 is a direct child) and the code of its
// PARA_TEXT entry.
struct UnknownControl {
    uint32_t ctrl_id = 0;
    Bytes raw_ctrl_header;
    std::vector<RawRecord> child_records;
    uint16_t text_code = 11;

    // A control known only by its id, nothing kept.
    static UnknownControl of(uint32_t id) {
        UnknownControl u;
        u.ctrl_id = id;
        return u;
    }
};

// ---- Control ----------------------------------------------------------------

// The variant numbers are fixed and shared by every reader, writer and pass.
enum class ControlKind : uint8_t {
    SectionDef,
    ColumnDef,
    Table,
    Shape,
    Picture,
    Header,
    Footer,
    Footnote,
    Endnote,
    AutoNumber,
    NewNumber,
    PageNumberPos,
    Bookmark,
    Hyperlink,
    Dutmal,
    CharOverlap,
    PageHide,
    HiddenComment,
    Equation,
    Field,
    FormObject,
    Unknown,
};

// An inline control of a paragraph. Every payload with a heap part or more
// than a few words is boxed, so a control stays small (32 bytes);
// Header/Footer and Footnote/Endnote share payload types and are told apart
// by kind().
//
//   Control c = Control::make<ControlKind::Table>(std::move(table));
//   if (HwpTable* t = c.get_if<ControlKind::Table>()) ...
//   if (auto* t = c.table()) ...
struct Control {
    using Value = std::variant<Box<SectionDef>, Box<ColumnDef>, Box<HwpTable>, Box<ShapeObject>, Box<Picture>,
                               Box<HeaderFooter>, Box<HeaderFooter>, Box<Note>, Box<Note>, AutoNumber, NewNumber,
                               PageNumberPos, Box<Bookmark>, Box<Hyperlink>, Box<Dutmal>, Box<CharOverlap>, PageHide,
                               Box<HiddenComment>, Box<Equation>, Box<Field>, Box<FormObject>, Box<UnknownControl>>;
    Value value;

    ControlKind kind() const { return ControlKind(value.index()); }

private:
    template <class A>
    struct Unbox {
        using type = A;
        static A* get(A* a) { return a; }
    };
    template <class T>
    struct Unbox<Box<T>> {
        using type = T;
        static T* get(Box<T>* b) { return b->get(); }
    };

public:
    // The payload type of a kind (the unboxed record).
    template <ControlKind K>
    using Payload = typename Unbox<std::variant_alternative_t<size_t(K), Value>>::type;

    template <ControlKind K>
    static Control make(Payload<K> payload) {
        return Control{Value(std::in_place_index<size_t(K)>, std::move(payload))};
    }

    template <ControlKind K>
    Payload<K>* get_if() {
        auto* a = std::get_if<size_t(K)>(&value);
        return a ? Unbox<std::variant_alternative_t<size_t(K), Value>>::get(a) : nullptr;
    }
    template <ControlKind K>
    const Payload<K>* get_if() const {
        return const_cast<Control*>(this)->get_if<K>();
    }

    // Named accessors (null when the control is of another kind).
    SectionDef* section_def() { return get_if<ControlKind::SectionDef>(); }
    const SectionDef* section_def() const { return get_if<ControlKind::SectionDef>(); }
    ColumnDef* column_def() { return get_if<ControlKind::ColumnDef>(); }
    const ColumnDef* column_def() const { return get_if<ControlKind::ColumnDef>(); }
    HwpTable* table() { return get_if<ControlKind::Table>(); }
    const HwpTable* table() const { return get_if<ControlKind::Table>(); }
    ShapeObject* shape() { return get_if<ControlKind::Shape>(); }
    const ShapeObject* shape() const { return get_if<ControlKind::Shape>(); }
    Picture* picture() { return get_if<ControlKind::Picture>(); }
    const Picture* picture() const { return get_if<ControlKind::Picture>(); }
    // Header or footer payload (either kind).
    HeaderFooter* header_footer();
    const HeaderFooter* header_footer() const;
    // Footnote or endnote payload (either kind).
    Note* note();
    const Note* note() const;
    AutoNumber* auto_number() { return get_if<ControlKind::AutoNumber>(); }
    const AutoNumber* auto_number() const { return get_if<ControlKind::AutoNumber>(); }
    NewNumber* new_number() { return get_if<ControlKind::NewNumber>(); }
    const NewNumber* new_number() const { return get_if<ControlKind::NewNumber>(); }
    PageNumberPos* page_number_pos() { return get_if<ControlKind::PageNumberPos>(); }
    const PageNumberPos* page_number_pos() const { return get_if<ControlKind::PageNumberPos>(); }
    Bookmark* bookmark() { return get_if<ControlKind::Bookmark>(); }
    const Bookmark* bookmark() const { return get_if<ControlKind::Bookmark>(); }
    Hyperlink* hyperlink() { return get_if<ControlKind::Hyperlink>(); }
    const Hyperlink* hyperlink() const { return get_if<ControlKind::Hyperlink>(); }
    Dutmal* dutmal() { return get_if<ControlKind::Dutmal>(); }
    const Dutmal* dutmal() const { return get_if<ControlKind::Dutmal>(); }
    CharOverlap* char_overlap() { return get_if<ControlKind::CharOverlap>(); }
    const CharOverlap* char_overlap() const { return get_if<ControlKind::CharOverlap>(); }
    PageHide* page_hide() { return get_if<ControlKind::PageHide>(); }
    const PageHide* page_hide() const { return get_if<ControlKind::PageHide>(); }
    HiddenComment* hidden_comment() { return get_if<ControlKind::HiddenComment>(); }
    const HiddenComment* hidden_comment() const { return get_if<ControlKind::HiddenComment>(); }
    Equation* equation() { return get_if<ControlKind::Equation>(); }
    const Equation* equation() const { return get_if<ControlKind::Equation>(); }
    Field* field() { return get_if<ControlKind::Field>(); }
    const Field* field() const { return get_if<ControlKind::Field>(); }
    FormObject* form_object() { return get_if<ControlKind::FormObject>(); }
    const FormObject* form_object() const { return get_if<ControlKind::FormObject>(); }
    UnknownControl* unknown() { return get_if<ControlKind::Unknown>(); }
    const UnknownControl* unknown() const { return get_if<ControlKind::Unknown>(); }
};

// The variant name ("SectionDef", "Table", …, "Unknown").
std::string_view control_kind_name(ControlKind kind);

}  // namespace drel::model

#include "model/paragraph.h"

/*
 * Turns stored control codes into model values and back: packs a column definition into its
 * attribute word, and maps control ids to field types and text. It also finds the payload of
 * paired control kinds and names each kind. The functions share no mutable state and need no call
 * order.
 */
#include "model/control.h"
#include "model/column_attr.h"

#include <array>

#include "model/paragraph.h"

namespace drel::model {

uint16_t compose_column_def_attr(const ColumnDef& d) {
    // A bit group replaced by `code` unless it still decodes to it.
    auto keep_or_set = [](uint32_t word, int shift, uint32_t mask, uint32_t stored_decoded, uint32_t code) {
        if (stored_decoded == code) return word;
        return (word & ~(mask << shift)) | ((code & mask) << shift);
    };
    uint32_t w = d.attr;
    const uint32_t kind = w & 3;
    // A stored 3 decodes as type 0, so with column_type 0 the bits stay 3 instead of becoming 0.
    w = keep_or_set(w, 0, 3, kind == 3 ? 0 : kind, d.column_type & 3);
    w = keep_or_set(w, 2, 0xFF, (w >> 2) & 0xFF, d.column_count);
    // Only the value 1 means right to left. Stored bits 2 with right_to_left false are kept; with
    // true they become 1. Passing ~0u matches neither code, which forces the write.
    if ((((w >> 10) & 3) == 1) != d.right_to_left) w = keep_or_set(w, 10, 3, ~0u, d.right_to_left ? 1 : 0);
    w = keep_or_set(w, 12, 1, (w >> 12) & 1, d.same_width ? 1 : 0);
    return static_cast<uint16_t>(w);
}

FieldType field_type_from_ctrl_id(uint32_t id) {
    switch (id) {
        case ctrl_id::kFieldDate: return FieldType::Date;
        case ctrl_id::kFieldDocDate: return FieldType::DocDate;
        case ctrl_id::kFieldPath: return FieldType::Path;
        case ctrl_id::kFieldBookmark: return FieldType::Bookmark;
        case ctrl_id::kFieldMailMerge: return FieldType::MailMerge;
        case ctrl_id::kFieldCrossRef: return FieldType::CrossRef;
        case ctrl_id::kFieldFormula: return FieldType::Formula;
        case ctrl_id::kFieldClickHere: return FieldType::ClickHere;
        case ctrl_id::kFieldSummary: return FieldType::Summary;
        case ctrl_id::kFieldUserInfo: return FieldType::UserInfo;
        case ctrl_id::kFieldHyperlink: return FieldType::Hyperlink;
        case ctrl_id::kFieldMemo: return FieldType::Memo;
        case ctrl_id::kFieldPrivateInfo: return FieldType::PrivateInfoSecurity;
        case ctrl_id::kFieldToc: return FieldType::TableOfContents;
        // Ids of controls that are not fields, such as a table's, also end here.
        default: return FieldType::Unknown;
    }
}

std::string ctrl_id_to_string(uint32_t id) {
    std::string s(4, ' ');
    // The first character sits in the top byte, so 0x25256D65 gives "%%me".
    s[0] = char(id >> 24);
    s[1] = char(id >> 16);
    s[2] = char(id >> 8);
    s[3] = char(id);
    return s;
}

// Both kinds hold the same payload type, so the lookup goes by kind; the result is null for any
// other control.
HeaderFooter* Control::header_footer() {
    if (auto* h = get_if<ControlKind::Header>()) return h;
    return get_if<ControlKind::Footer>();
}
const HeaderFooter* Control::header_footer() const { return const_cast<Control*>(this)->header_footer(); }

Note* Control::note() {
    if (auto* n = get_if<ControlKind::Footnote>()) return n;
    return get_if<ControlKind::Endnote>();
}
const Note* Control::note() const { return const_cast<Control*>(this)->note(); }

std::string_view control_kind_name(ControlKind kind) {
    // Indexed by the ControlKind value, so the names must stay in enum order.
    static constexpr std::array<std::string_view, 22> kNames = {
        "SectionDef", "ColumnDef", "Table",         "Shape",       "Picture",  "Header",        "Footer",
        "Footnote",   "Endnote",   "AutoNumber",    "NewNumber",   "PageNumberPos", "Bookmark", "Hyperlink",
        "Dutmal",     "CharOverlap", "PageHide",    "HiddenComment", "Equation", "Field",       "FormObject",
        "Unknown",
    };
    const size_t i = size_t(kind);
    return i < kNames.size() ? kNames[i] : std::string_view();
}

}  // namespace drel::model

#pragma once
// The property writers of the DOCX writer: run, paragraph, section, table,
// row and cell properties and the border, shading and margin elements they
// share. Each is pure: a record in, WordprocessingML text appended to `out`.
// Only what the record sets is written, in schema order, with lengths
// clamped, converted and rounded half away from zero. A value code outside
// its name table writes the table's first name and is noted in `issues`.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "docx/write/write_report.h"
#include "word/doc/model.h"

namespace tressel::docx {

// (name, value) attribute pairs a caller builds (revision attributes...).
using AttrList = std::vector<std::pair<std::string, std::string>>;
// Tracked-change marks of a row or cell (w:ins, w:cellDel ...), each an
// empty element with its attributes, written before the change record.
using TrackedMarks = std::vector<std::pair<std::string_view, AttrList>>;

// ---- Conversions -------------------------------------------------------------

// clamp(v, lo, hi) * factor in 32-bit floating point, rounded half away from
// zero; NaN gives `nan_result`, infinities clamp.
long long scaled_value(float v, float lo, float hi, float factor, long long nan_result = 0);
inline long long twips(float v, float lo = -14400.0f, float hi = 14400.0f) { return scaled_value(v, lo, hi, 20.0f); }
std::string rgb_hex(const doc::Rgb& c);

// The name of an enumeration value, or the first name (noted) when the code
// lies outside the table.
template <class E>
std::string_view checked_enum_name(E e, PropIssues* issues, std::string_view what) {
    if (doc::enum_known(e)) return doc::enum_name(e);
    if (issues) issues->add(std::string(what) + " code " + std::to_string(static_cast<size_t>(e)) + " outside its table");
    return doc::EnumNames<E>::v[0];
}

// ---- Small element helpers --------------------------------------------------

void append_attr(std::string& out, std::string_view name, std::string_view value);
void append_attr_int(std::string& out, std::string_view name, long long value);
void write_val_element(std::string& out, std::string_view name, std::string_view value);
void write_val_element_int(std::string& out, std::string_view name, long long value);
// on: <name/>; off: <name w:val="0"/>; unset: nothing.
void write_toggle(std::string& out, std::string_view name, const std::optional<bool>& v);
void write_start_tag_attrs(std::string& out, std::string_view name, const AttrList& attrs, bool empty = false);

// ---- Borders, shading, margins ----------------------------------------------

void write_border(std::string& out, std::string_view name, const doc::Border& b, PropIssues* issues = nullptr);
// `between_name` names the slot between paragraphs (`w:between`) or rows
// (`w:insideH`, which also brings `w:insideV`); the diagonals only in `w:tcBorders`.
void write_borders(std::string& out, std::string_view name, const doc::Borders& b,
                   std::optional<std::string_view> between_name, PropIssues* issues = nullptr,
                   std::string_view extra_attrs = {});
// Writes `w:shd` from a still-matching binding, else a plain clear fill;
// false when nothing was written.
bool write_shading(std::string& out, const std::optional<doc::Rgb>& fill,
                   const std::optional<doc::ShadingBinding>& binding);
void write_cell_margins(std::string& out, std::string_view name, const doc::Quad& margins,
                        const std::optional<uint8_t>& mask);
void write_table_cell_spacing(std::string& out, const doc::CellSpacing& spacing);

// ---- Run and paragraph properties -------------------------------------------

// The children of `w:rPr` (no tags; never the change marks, links or symbol font).
void write_run_properties(std::string& out, const doc::CharProps& p, PropIssues* issues = nullptr);
// The whole `w:rPr`, or nothing when the record holds no formatting.
void write_run_properties_if_set(std::string& out, const doc::CharProps& p, PropIssues* issues = nullptr);
// The `w:cnfStyle` attributes in their fixed order, values of at most 16 bytes.
AttrList cnf_style_attributes(const doc::StringMap& map);
// The children of `w:pPr` before the mark's run properties.
void write_paragraph_properties(std::string& out, const doc::ParaProps& p, bool drop_cap_head,
                                const AttrList* numbering_change, PropIssues* issues = nullptr);

// ---- Sections ---------------------------------------------------------------

void write_note_properties(std::string& out, const doc::NoteProps& n, PropIssues* issues = nullptr);
// The children of `w:sectPr` that follow the header and footer references.
void write_section_properties(std::string& out, const doc::SectionProps& s, PropIssues* issues = nullptr);

// ---- Tables -----------------------------------------------------------------

void write_table_properties(std::string& out, const doc::TableProps& p, PropIssues* issues = nullptr);
void write_table_properties_element(std::string& out, const doc::TableProps& p, const AttrList* change_attrs,
                                    PropIssues* issues = nullptr);
void write_row_properties(std::string& out, const doc::RowProps& p, PropIssues* issues = nullptr);
void write_row_properties_element(std::string& out, const doc::RowProps& p, const AttrList* change_attrs,
                                  PropIssues* issues = nullptr, const TrackedMarks* marks = nullptr);
void write_cell_properties(std::string& out, const doc::CellProps& p, PropIssues* issues = nullptr);
void write_cell_properties_element(std::string& out, const doc::CellProps& p, const AttrList* change_attrs,
                                   PropIssues* issues = nullptr, const TrackedMarks* marks = nullptr);

}  // namespace tressel::docx

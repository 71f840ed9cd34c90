#pragma once
// The readers of section properties (`w:sectPr`) and note properties
// (`w:footnotePr`, `w:endnotePr`). Headers, footers and change records are
// resolved by the document reader; these readers leave them empty.

#include <string>
#include <vector>

#include "docx/xml.h"
#include "word/doc/model.h"

namespace tressel::docx {

inline constexpr size_t kMaxColumns = 45;

// A `w:headerReference` or `w:footerReference` with its relationship id.
struct HeaderFooterRef {
    std::string type;  // as written; "default" when missing
    std::string rel_id;
    bool footer = false;
    bool operator==(const HeaderFooterRef&) const = default;
};

struct SectionPropsRead {
    doc::SectionProps props;
    std::vector<HeaderFooterRef> refs;  // document order
};

// What a section says when its `w:sectPr` says nothing: US Letter portrait,
// one-inch margins, half-inch header and footer distances, one column with
// a half-inch space.
doc::SectionProps default_section_properties();

SectionPropsRead read_section_properties(const XmlElement& sect_pr);
// Only the first child of each name counts; the number format only when
// `read_num_fmt` says so.
doc::NoteProps read_note_properties(const XmlElement& e, bool read_num_fmt);
// (width, space after) of the first 45 `w:col` children.
std::vector<doc::PointF> read_column_widths(const XmlElement& cols);

}  // namespace tressel::docx

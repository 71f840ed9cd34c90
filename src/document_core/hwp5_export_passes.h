#pragma once
// The preparation of a document read from HWPX for the HWP 5 writer. The
// export runs it on a copy; the open document is never changed.
//
// Steps, in order:
//   1. embedded BinData entries get the HWP 5 attribute word (kind,
//      access state "loaded") and lose the link paths only links carry;
//   2. memo field commands that name a memo by id are rewritten to name it
//      by position, and every memo field caches its memo number;
//   3. a section whose first paragraph holds no section definition gets one
//      (a copy of the section's own), in an 8-unit slot of its own at the
//      front of the paragraph;
//   4. line segments that describe no composed layout are dropped, and
//      every table gets the control-header bytes of its placement;
//   5. a border fill of no kind holding a solid part becomes a solid fill
//      (the only form an HWP 5 record holds that part in; neither draws);
//   6. members of groups lose their own placement (wrap, offsets, size of
//      a whole object), which an HWP 5 member has no record for;
//   7. the chart part an OLE object shows goes into an OLE storage item of
//      its own (stream "OOXMLChartContents"), the form an HWP 5 file holds
//      it in, and the object names that item;
//   8. OLE objects get the record bytes the writer composes.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "model/model.h"

namespace drel::core {

// Memo id → memo position (1-based). The model keeps no document memo list,
// so a document's map is empty; the remap then only caches memo numbers.
using MemoPositions = std::unordered_map<uint32_t, uint32_t>;

// The map of a memo list given by ids in document order; a repeated id
// keeps its later position.
MemoPositions memo_positions(const std::vector<uint32_t>& memo_ids);

// Rewrites the memo fields of one paragraph: "MEMO/<id>/<tail>" becomes
// "MEMO/<position>/<tail>" for ids in the map (65535 and unknown ids stay),
// and each memo field caches its memo number as read before the change.
void remap_memo_field_numbers(const MemoPositions& positions, model::HwpParagraph& paragraph);

// Empties the line segments of paragraphs with visible text and no objects,
// not laid out by the composer, whose segments describe no layout (the
// first line not at the start, lines out of order or past the paragraph
// end, or no line with a height); segments that do are the source's line
// breaks and are kept. Descends into table cells and captions, picture
// captions, headers, footers and notes (not shapes, hidden comments or
// field memos).
void clear_stale_line_segs(std::vector<model::HwpParagraph>& paragraphs);

// The same walk emptying the segments of every such paragraph, whether they
// describe a layout or not: the paragraphs a reader lays out anew when a
// file stores no lines for them.
void clear_plain_line_segs(std::vector<model::HwpParagraph>& paragraphs);

// Gives every table without control-header bytes those of its placement
// attributes, nested tables in cells included.
void fill_table_ctrl_headers(std::vector<model::HwpParagraph>& paragraphs);

// An OLE object's data read from a package is an item listed there as
// embedded or not (the package has no storage kind); in an HWP 5 file the
// compound file of an OLE object is a storage entry. Embedded entries shown
// by OLE objects whose data is a compound file (bare or behind its length)
// become storages holding the bare file. Returns the entries changed.
size_t store_ole_objects_in_storages(model::HwpDocument& doc);

// Inserts a section definition (a copy of `def`) as the paragraph's first
// control, in a slot of its own: positions after it move 8 units on.
void insert_section_def_control(model::HwpParagraph& paragraph, const model::SectionDef& def);

// The format a document goes to, for the sections its writer writes from
// the model: the HWP 5 writer writes a section that keeps its stream (the
// section as read) from that stream, the HWPX writer every section from its
// paragraphs.
enum class GuideTextTarget { Hwp5, Hwpx };

// Whether a section the writer of `target` writes from the model has a
// paragraph the load clears with an untouched click-here field whose guide
// text the load took out.
bool has_emptied_click_here_fields(const model::HwpDocument& doc, GuideTextTarget target);

// Gives those fields their guide text back (restore_click_here_guide_text),
// the form a file holds an untouched field in, in the sections the writer
// of `target` writes from the model; the others are left as they are.
// Returns the fields filled.
size_t restore_click_here_guide_texts(model::HwpDocument& doc, GuideTextTarget target);

// The whole preparation (steps above); returns a one-line report of what it
// changed.
std::string prepare_hwpx_for_hwp5(model::HwpDocument& doc);

// The preparation for a document from HWPX; for any other source nothing
// changes and the report is "source_format != Hwpx".
std::string normalize_for_hwp5(model::HwpDocument& doc, bool from_hwpx);

}  // namespace drel::core

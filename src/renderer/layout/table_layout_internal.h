#pragma once
// Helpers shared by the table, split-table, cell-content and picture modules.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "model/bin_data.h"
#include "renderer/composer.h"
#include "renderer/composer/reflow.h"
#include "renderer/layout/border_rendering/border_rendering.h"
#include "renderer/layout/paragraph_layout/paragraph_layout.h"
#include "renderer/layout/table_layout.h"
#include "renderer/pagination/model_access.h"

namespace drel::shape {

inline constexpr uint64_t kPictureByteLimit = 268'435'456;  // 256 MiB

// Paddings of a cell: its own margins or the table's, top and bottom scaled
// to half the declared height when the height cannot hold them and what the
// cell holds, `held` px (its content, when measuring its row; its box, when
// drawing it), is no taller than that height. A cell whose content or row
// grew past the height takes the whole padding, as the row measured for it
// counts it and as documents store such a table's height: a cell draws so
// whether its height was stored before it grew or after.
struct CellPadding {
    double left = 0.0, right = 0.0, top = 0.0, bottom = 0.0;
};
CellPadding cell_padding(const LayoutEngine& engine, const model::HwpCell& cell, const model::HwpTable& table,
                         double held);
// The same, held being the cell's content, measured (only when the height is
// too small for the padding).
CellPadding cell_padding(LayoutEngine& engine, const model::HwpCell& cell, const model::HwpTable& table,
                         const text::ResolvedStyleSet& styles, uint64_t depth);

// The width (px) a cell's lines are set in when its box leaves `inner` px
// between its paddings: the cell's own line length (text::cell_line_length),
// which a spanning cell stored narrower than its columns keeps, but never
// wider than the box, nor narrower than the widest line the file stores for
// it. A cell written vertically keeps `inner`.
double cell_text_width(const LayoutEngine& engine, const model::HwpCell& cell, const model::HwpTable& table,
                       const text::ResolvedStyleSet& styles, double inner);

// An object (table, picture, drawing object) set in front of the text or
// behind it, not in its line: it takes no room, so its paragraph's lines are
// laid as any other's and the next paragraph follows them.
using text::ir::over_text;
inline bool over_text(const model::HwpTable& t) { return over_text(t.common); }

// Whether a paragraph holds a table that takes room in its cell: any table
// but one over or under the text.
bool holds_flow_table(const model::HwpParagraph& p);
// The height of those tables together (`nested_table_height` each, at `depth`).
double flow_tables_height(LayoutEngine& engine, const model::HwpParagraph& p, const text::ResolvedStyleSet& styles,
                          uint64_t depth);

const text::ResolvedParaStyle* para_style(const text::ResolvedStyleSet& styles, uint16_t id);

// How far below its paragraph's top a table set in a cell's flow, top and
// bottom from the top of its paragraph, stands: its vertical offset (px),
// 0 for any other table.
double cell_flow_table_offset(const LayoutEngine& engine, const model::HwpTable& table);

// How far below its paragraph's top a picture or drawing object set in a
// cell's flow keeps what follows (px): one set top and bottom from the top
// of its paragraph down to the foot of its band (its offset, outer margin
// below and caption counted), any other its height and what its caption
// takes above, below or past its foot.
double cell_flow_object_reach(const LayoutEngine& engine, const model::Control& control,
                              const model::CommonObjAttr& common, const text::ResolvedStyleSet& styles);

// Where a caption above or below a table of width `width` standing at `x`
// runs (x, width in px): under the table, or, when the caption takes in the
// table's margins, over its left and right outer margins as well.
std::pair<double, double> stacked_caption_span(const LayoutEngine& engine, const model::HwpTable& table, double x,
                                               double width);

// The x of a table of width `width` (px) set against its horizontal reference
// starting at `rx`, `rw` wide, by its alignment and offset. Set from the left,
// the table keeps its left outer margin (a negative one counts as none) from
// where its offset puts it, as documents show it.
double table_x_in_reference(const LayoutEngine& engine, const model::HwpTable& table, double rx, double rw,
                            double width);

// The data item of a 1-based id: position id − 1 when it exists, else the
// first item carrying the id.
const model::BinDataContent* find_bin_item(std::span<const model::BinDataContent> items, uint16_t id);

// Composition without head texts (the heights do not depend on them).
std::vector<text::ComposedParagraph> compose_for_measure(std::span<const model::HwpParagraph> paragraphs);

// compose_cell_paragraphs (with_heads) or compose_for_measure, kept by the
// engine for the pages of a table cut over them: a cell that runs over many
// pages is composed once. The page numbers are not filled in.
const std::vector<text::ComposedParagraph>& kept_cell_composition(LayoutEngine& engine,
                                                                  std::span<const model::HwpParagraph> paragraphs,
                                                                  const text::ResolvedStyleSet& styles,
                                                                  bool with_heads);

// The kept column widths and cell order of a table (made once for it).
const LayoutEngine::TableCells& kept_table_cells(LayoutEngine& engine, const model::HwpTable& table,
                                                 uint64_t column_count);

// The sums of the line heights of that kept composition (built once for it).
const LayoutEngine::CellLineSums& kept_cell_line_sums(LayoutEngine& engine,
                                                      std::span<const model::HwpParagraph> paragraphs,
                                                      const text::ResolvedStyleSet& styles, bool with_heads);

// The room a composed line of a cell takes where paragraph layout draws it:
// its stored height and spacing, or, for a line stored shorter than its
// largest font, the font's height and the spacing its paragraph's rule
// gives that font. Cut cells choose their lines by it, as pagination
// measures them.
struct CellLineRoom {
    double height = 0.0;
    double spacing = 0.0;
};
CellLineRoom cell_line_room(const LayoutEngine& engine, const text::ResolvedStyleSet& styles,
                            const text::ResolvedParaStyle* style, const text::ComposedLine& line);
// The same for line `k` of `paragraph` (`style` its paragraph style), one
// of a cell's list that another paragraph follows where `followed`: the one
// line of a paragraph holding nothing but pictures or drawing objects set
// top and bottom reaches down to the foot of their band, where the next
// paragraph starts.
CellLineRoom cell_line_room(const LayoutEngine& engine, const text::ResolvedStyleSet& styles,
                            const text::ResolvedParaStyle* style, const model::HwpParagraph& paragraph,
                            const text::ComposedParagraph& composed, size_t k, bool followed);

// Whether fill_cell_page_numbers has anything to fill in these paragraphs.
bool cell_shows_page_numbers(std::span<const model::HwpParagraph> paragraphs);

// What a paragraph of a cell passes to paragraph layout.
struct CellParagraphCall {
    uint64_t section_index = 0;
    uint64_t para_index = 0;  // the paragraph's index in its cell
    CellPath path;
    bool last_paragraph = false;
    const model::HwpParagraph* source = nullptr;
    std::span<const model::BinDataContent> bin_data;
};

// Lines [first, end) of a cell paragraph through paragraph layout; the y below them.
using text::kMinCellLineWidth;

double lay_cell_paragraph_lines(LayoutEngine& engine, RenderTree& tree, RenderNode& parent,
                                const text::ComposedParagraph& composed, const text::ResolvedStyleSet& styles,
                                const BoundingBox& area, double y, size_t first, size_t end,
                                const CellParagraphCall& call);

// The Equation node of an equation standing alone in a cell paragraph, at (x, top).
struct CellEquationPlace {
    uint64_t section_index = 0;
    std::optional<uint64_t> para_index, control_index;  // the table's paragraph and control
    uint64_t cell_index = 0, cell_para_index = 0, equation_control_index = 0;
};
layout::EquationNode cell_equation_payload(const LayoutEngine& engine, const model::Equation& eq,
                                           const CellEquationPlace& place);
// Width, height and baseline (px) of an equation.
struct EquationSize {
    double width = 0.0, height = 0.0, baseline = 0.0;
};
EquationSize equation_size(const LayoutEngine& engine, const model::Equation& eq);

// The path of a cell paragraph: the given path with its last step set to
// (cell, paragraph), else one step under the source, else none.
CellPath cell_paragraph_path(const CellPath* given, std::optional<std::pair<uint64_t, uint64_t>> source,
                             uint64_t cell_index, uint64_t para_index, uint8_t text_direction = 0);


// A table over or under the text of a cell paragraph: placed in `area` (the
// cell's content edge and inner width, from the paragraph's top down) from
// the paragraph's edges (its margins) or the cell's, by its alignment and
// offsets. It takes no room; `depth` is its own nesting depth.
void lay_over_text_table(LayoutEngine& engine, RenderTree& tree, RenderNode& cell_node, const model::HwpTable& t,
                         const text::ResolvedStyleSet& styles, std::span<const model::BinDataContent> bin_data,
                         const BoundingBox& area, const text::ResolvedParaStyle* ps, const CellPath& path,
                         uint64_t depth, uint64_t section_index);

// The text of a cell paragraph holding a block table, as one line at
// (x0, y0), the table standing right of it; its width (0 without text).
double draw_block_table_text(const LayoutEngine& engine, RenderTree& tree, RenderNode& cell_node,
                             const text::ComposedParagraph& cp, const text::ResolvedStyleSet& styles,
                             const CellPath& path, double x0, double y0, uint64_t section_index);

// The widths of a cell paragraph's inline objects (treat-as-char tables,
// pictures and drawing objects, and equations) per composed line: each
// on the first line that is empty or still has room for it, else on the last.
struct InlineSlots {
    InlineSlots(const LayoutEngine& engine, const model::HwpParagraph& p, const text::ComposedParagraph& cp,
                double inner_w);
    // Where the inline objects of line k start: by the paragraph's alignment
    // over the room they leave, else at its left margin and indent.
    double line_start(size_t k, const text::ResolvedParaStyle* ps, double content_x) const;

    std::vector<double> widths;
    double inner_width = 0.0;
};

// The width a table set in a line takes: the table and its left and right
// outer margins (`in_line_table_room`).
double inline_table_width(const LayoutEngine& engine, const model::HwpTable& t);

// Whether the line layout drew control `control_index` (an Image or Equation
// node) among parent's children [from, to).
bool drawn_by_line_layout(const RenderNode& parent, size_t from, size_t to, uint64_t control_index);

// The path one nesting step below `base`.
CellPath extend_path(const CellPath& base, const layout::CellPathEntry& step);

// Fills the page number into the runs of paragraphs holding a page-number
// auto number, and the page count (when known, not 0) into those of
// paragraphs holding only a total-page one.
void fill_cell_page_numbers(std::span<text::ComposedParagraph> composed, std::span<const model::HwpParagraph> paragraphs,
                            uint32_t page_number, uint32_t total_pages);

// The text drawn for a composed run.
inline const std::string& run_text(const text::ComposedRun& r) { return r.display_text ? *r.display_text : r.text; }

// Any character of the runs that is not white space.
bool runs_have_visible_text(const text::ComposedParagraph& cp);

}  // namespace drel::shape

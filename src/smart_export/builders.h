#pragma once
// The builders of smart export: runs and their character shapes, lists,
// paragraph blocks with their inline controls, shapes, tables and the block
// flow. Each works on the one context of the export and answers its product
// or the text of the first failure.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "smart_export/context.h"

namespace drel::smart_export {

// ---- Runs and character shapes ----------------------------------------------

// The character shape of a run's style keys: a copy of character shape 0 with
// size, weight, decoration, colours and the run's embedded font (its font
// faces found or appended per language). A "background" appends a border fill.
// The shape itself is not stored.
Result<model::CharShape> build_run_char_shape(SmartExportContext& context, const Json& run);

// ---- Lists ------------------------------------------------------------------

// The text an ordered list item opens its paragraph with when the numbering
// cannot express its number (a number outside 0..65535 or the zero-padded
// style); nothing when the item uses a numbering or bullet. Fails with
// "Invalid list start" when such an item has no integer "index".
Result<std::optional<std::string>> list_number_text(const Json& list);

// Makes `shape` a numbered or bulleted heading of the list's definition,
// created on the first item of its list key.
Status apply_paragraph_list(SmartExportContext& context, const Json& list, std::string_view scope,
                            model::ParaShape& shape);

// ---- Paragraphs ---------------------------------------------------------------

// One paragraph block as one paragraph with a paragraph shape of its own,
// positioned text, character-shape runs, controls and one provisional line.
// x0, y0 and width0 are the origin and width (px) of the flow or box the
// paragraph belongs to.
Result<model::HwpParagraph> build_paragraph_block(SmartExportContext& context, const Json& block, double x0,
                                                  double y0, double width0);

// A decoration: a positioned shape for "type" "shape", else a positioned
// picture. The caller places it.
Result<model::Control> build_decoration_object(SmartExportContext& context, const Json& decoration);

// ---- Shapes -------------------------------------------------------------------

// A rectangle, rounded rectangle or ellipse, inline (in the text like a
// character) or positioned (behind the text at the block's x and y).
Result<model::ShapeObject> build_shape_object(SmartExportContext& context, const Json& block, bool positioned);

// ---- Tables -------------------------------------------------------------------

// A table block as the anchor paragraph that carries the table. x0, y0 and
// width are the containing flow's; depth its nesting depth.
Result<model::HwpParagraph> build_table_block(SmartExportContext& context, const Json& block, double x0, double y0,
                                              double width, uint32_t depth);

// ---- Block flow ---------------------------------------------------------------

inline constexpr uint32_t kMaxFlowDepth = 12;

// A list of blocks as consecutive paragraphs keeping the measured vertical
// distances (spacer paragraphs and spacing before); objects each in an anchor
// paragraph of their own.
Result<std::vector<model::HwpParagraph>> build_block_flow(SmartExportContext& context, const Json& blocks, double x0,
                                                          double y0, double width, uint32_t depth);

// ---- Run lists ----------------------------------------------------------------

// No run has "picture", "shape", "object" or "math".
bool runs_are_plain(const Json& runs);
// Some run has "note", "bookmark", "object", "picture", "shape" or "math".
bool runs_have_inline_items(const Json& runs);
// The characters (Unicode scalar values) of the runs' "text" values.
size_t runs_text_length(const Json& runs);
// Every ";" as "%3B".
std::string escape_semicolons(std::string_view text);

// One step of the scan for the height vertical runs of text `vertical` need:
// for such a run with a numeric "size" s, max(v, ceil(2s/3 + 2)) (a NaN v is
// replaced); v for any other run.
double read_positioned_vertical_size(const Json& run, std::string_view vertical, double v);

// ---- Arrays and texts -----------------------------------------------------------

// Some element is not a finite number in (0, 10000].
bool has_invalid_size(const Json& values);
// The numeric elements added up (others count 0).
double sum_of_numbers(const Json& values);
// The numeric "height" of every element added up.
double sum_of_heights(const Json& values);
// Every element as a double, -1 where it is not a number.
std::vector<double> numbers_or_minus_one(const Json& values);
Json json_string_value(std::string_view text);

}  // namespace drel::smart_export

#pragma once
// Property checks: before a mapper carries some properties of a word
// record, every other property the record sets must be at its default.
// The record's JSON form is compared with its type's default form key by
// key, in ascending byte order of the keys; a carried key, a null and a
// false are passed over, and the first other key whose value differs from
// the default's is refused with the blocked item (source id, "property",
// "UNMAPPED_PROPERTY_" + key). A record without a JSON form fails with
// "INVALID_PROPERTIES".

#include <initializer_list>
#include <span>
#include <string_view>

#include "worker/word_to_hwp/context.h"

namespace mirn::word_to_hwp {

using KeyList = std::span<const std::string_view>;

// JSON value equality where numbers are equal only when of the same kind
// (unsigned, signed or floating) and value.
bool json_values_equal(const doc::Json& a, const doc::Json& b);

// The check on JSON forms already made.
Status check_json_props_mapped(worker::ExportReport& report, const doc::Json& record, const doc::Json& defaults,
                               KeyList carried, std::string_view source_id);

Status check_para_props_mapped(worker::ExportReport& report, const doc::ParaProps& props, KeyList carried,
                               std::string_view source_id);
// Carried: span, width, vmerge, valign, shading, borders, margins,
// marginsMask, textDirection, textDirectionSet.
Status check_cell_props_mapped(worker::ExportReport& report, const doc::CellProps& props,
                               std::string_view source_id);
// Carried: height, heightRule, header, cantSplit.
Status check_row_props_mapped(worker::ExportReport& report, const doc::RowProps& props, std::string_view source_id);
Status check_table_props_mapped(worker::ExportReport& report, const doc::TableProps& props, KeyList carried,
                                std::string_view source_id);
Status check_shape_extra_mapped(worker::ExportReport& report, const doc::ShapeExtra& extra, KeyList carried,
                                std::string_view source_id);

// True when an outline says no more than the plain line an HWP drawing
// gets: each part absent or single / flat / solid, and no join. Such an
// outline is what DrawingML writes for an ordinary solid line (our own
// HWP to DOCX conversion writes it for every shape and picture), and the
// line description carries it whole.
bool is_plain_outline(const doc::ShapeLine& line);

}  // namespace mirn::word_to_hwp

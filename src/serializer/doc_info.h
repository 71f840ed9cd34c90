#pragma once
// The DocInfo stream of the HWP 5 writer: the document-wide tables as
// records, the counterpart of parser/doc_info.
//
// An unchanged document gets back the stream it was read from. Otherwise
// the stream is rebuilt in table order, and every item that still holds the
// payload it was read with is written with exactly that payload; only items
// without one are encoded from their fields by the builders below. Records
// the reader did not model follow last, unchanged.

#include <cstdint>
#include <expected>
#include <string>

#include "model/document.h"
#include "serializer/error.h"
#include "serializer/record_writer.h"

namespace drel::serializer {

// The uncompressed DocInfo stream (its section count as the model holds it;
// the file writer sets the real one). Fails with UnsupportedInput, naming
// the item, when a text does not fit in an HWP string. What a record cannot
// hold (a bullet character beyond U+FFFF) goes to `losses`.
std::expected<Buffer, SerializeError> serialize_doc_info(const model::HwpDocument& doc, LossReport& losses);
std::expected<Buffer, SerializeError> serialize_doc_info(const model::HwpDocument& doc);

// Whether serialize_doc_info can hand back the kept stream: it is there, the
// tables were not changed, and nothing in them needs writing differently
// (an item name the container could not hold as read).
bool doc_info_stream_kept(const model::DocInfo& info);

// The extension a BinData item's stream name and BIN_DATA record carry:
// ASCII letters, digits and "_" only, at most 23 of them (so that
// "BIN0000." + extension fits in a compound-file name).
std::string clean_bin_data_extension(std::string_view extension);

// Payload builders, one per record kind, in the order the stream holds them.
// Those that write texts fail with the name of the text that does not fit
// in an HWP string.
Buffer doc_properties_payload(const model::DocProperties& props);
Buffer id_mappings_payload(const model::DocInfo& info);
std::expected<Buffer, std::string> bin_data_payload(const model::BinDataEntry& entry);
std::expected<Buffer, std::string> face_name_payload(const model::FontFace& face);
Buffer border_fill_payload(const model::BorderFill& fill);
Buffer char_shape_payload(const model::CharShape& shape);
Buffer tab_def_payload(const model::TabDef& tab_def);
std::expected<Buffer, std::string> numbering_payload(const model::Numbering& numbering);
Buffer bullet_payload(const model::Bullet& bullet);
Buffer para_shape_payload(const model::ParaShape& shape);
std::expected<Buffer, std::string> style_payload(const model::Style& style);
Buffer memo_shape_payload(const model::MemoShape& shape);

// The BIN_DATA attribute word: the held word with the kind (bits 0-3), the
// compression mode (bits 4-5) and the access state (bits 8-9) taken from
// the entry's fields, which decide how the item is named and stored.
uint16_t bin_data_attr(const model::BinDataEntry& entry);

// A fill description (border fills, drawing objects): the counterpart of
// parser::read_fill_info.
void write_fill_info(Buffer& out, const model::FillInfo& fill);

}  // namespace drel::serializer

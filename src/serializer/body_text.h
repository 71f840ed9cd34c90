#pragma once
// BodyText section streams of the HWP 5 writer.

#include <cstddef>
#include <cstdint>
#include <expected>

#include "model/document.h"
#include "serializer/error.h"
#include "serializer/record_writer.h"

namespace drel::serializer {

// The uncompressed record stream of one section. A section that still holds
// the stream it was read from is written as that stream. `version` is the
// document's version word (major in the top byte); with
// `extend_para_headers` paragraph headers get the two bytes newer versions
// carry. What cannot be written goes to `losses`; what the format cannot
// hold at all fails the save.
std::expected<Buffer, SerializeError> serialize_section(const model::Section& section, bool extend_para_headers,
                                                        uint32_t version, size_t section_index,
                                                        LossReport& losses);

// The bytes after the control id of an object's control header, composed
// from its placement fields as the section writer writes them (a stored
// attribute bit group stays while it still reads as its field). Fails when
// the description is longer than its 16-bit length can say.
std::expected<Buffer, SerializeError> common_obj_attr_bytes(const model::CommonObjAttr& attr);

// The attribute word of those bytes alone: the stored word with each bit
// group that no longer reads as its field replaced by the field's code.
uint32_t object_attr_word(const model::CommonObjAttr& attr);

// The OLE record of an object as the section writer writes it: its kept
// bytes (or, without them, a record of its outline) with the fields over theirs.
Buffer ole_record_bytes(const model::OleShape& ole);

// Drops the kept master-page and memo-list blocks of a section (and its kept
// stream), so that the next save writes them from the model; the records
// kept after the last paragraph go with them.
void drop_kept_blocks(model::Section& section);

}  // namespace drel::serializer

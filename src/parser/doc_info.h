#pragma once
// The DocInfo stream of an HWP 5 file: the document-wide tables and the
// document properties record.
//
// The reader is driven by record lengths, never by the file version: a
// field for which the payload has no bytes left takes its default, and
// fields that later revisions appended are read only when present.

#include <expected>
#include <span>
#include <string>
#include <string_view>

#include "base/byte_cursor.h"
#include "model/doc_info.h"
#include "model/errors.h"

namespace drel::parser {

struct ParsedDocInfo {
    model::DocInfo doc_info;
    model::DocProperties doc_properties = model::DocProperties::absent();
};

// Parses the whole decompressed DocInfo stream. `raw_stream` is left for the
// caller to fill.
std::expected<ParsedDocInfo, model::DocInfoError> parse_doc_info(std::span<const uint8_t> stream);
// The same over a kept stream: the records' raw_data are slices of it.
std::expected<ParsedDocInfo, model::DocInfoError> parse_doc_info(const model::SharedBytes& stream);

// A fill description at the cursor (border fills and drawing objects).
// Never fails; moves the cursor past what it read.
model::FillInfo read_fill_info(base::ByteCursor& cursor);

// A u16 count and that many UTF-16LE units, decoded leniently and passed
// through replace_xml_invalid_chars.
std::expected<std::string, model::DocInfoError> read_doc_info_string(base::ByteCursor& cursor);

// Appends text to out, replacing by U+FFFD every character XML 1.0 does not
// allow (controls other than TAB, LF, CR; U+FFFE; U+FFFF).
void replace_xml_invalid_chars(std::string_view text, std::string& out);

}  // namespace drel::parser

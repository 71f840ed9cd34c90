#pragma once
// The HWP 5 file writer: one HwpDocument into the bytes of an HWP 5.0
// compound file, the counterpart of parser/hwp5.
//
// Streams, in this order (which is also the order of directory entries and
// data sectors): /FileHeader, /DocInfo, /BodyText/Section0.., one
// /BinData/BIN####.ext per embedded item, /PrvImage, /PrvText, then every
// stream kept from the file the document was read from, at its own path (a
// kept stream at a generated path replaces the generated one). DocInfo and
// the sections are raw deflate streams when the document is compressed;
// BinData items follow their entry's compression mode. The document is only
// read.

#include <cstdint>
#include <expected>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "model/document.h"
#include "serializer/error.h"
#include "serializer/record_writer.h"

namespace drel::serializer {

// The largest BinData item loaded into memory for writing; a larger one is
// copied in its stored form (converted when its compression differs).
inline constexpr uint64_t kBinDataWriteLimit = 268435456;  // 256 MiB

// The whole file and what it could not hold. Fails (nothing written) when
// the document holds something the format cannot express, a compression
// fails, or the container cannot be built.
std::expected<WrittenFile, SerializeError> serialize_hwp5(const model::HwpDocument& doc);

// The same with the deflate step given (compress_stream's form); tests give
// one that fails.
using DeflateStep = std::function<std::expected<Buffer, SerializeError>(std::span<const uint8_t>)>;
std::expected<WrittenFile, SerializeError> serialize_hwp5(const model::HwpDocument& doc, const DeflateStep& compress);

// The FileHeader stream: the kept header bytes when there are any, else 256
// bytes with the signature, the version word at 32 and the properties word
// at 36.
Buffer file_header_bytes(const model::FileHeader& header);

// What the writer copies from the file a document was read from, and what
// drop_kept_forms gives up so that it is written from the model instead.
enum class KeptForms : uint8_t {
    DocInfo,  // the DocInfo stream and every table item's payload
    All,      // that and every section's kept stream
};
void drop_kept_forms(model::HwpDocument& doc, KeptForms which);

// Raw deflate (no zlib header or trailer), level 6, one complete stream.
std::expected<Buffer, SerializeError> compress_stream(std::span<const uint8_t> bytes);

// "BIN" + the id as four upper-case hex digits + "." + the extension,
// cleaned (clean_bin_data_extension).
std::string bin_data_item_name(uint16_t id, std::string_view extension);

}  // namespace drel::serializer

#pragma once
// The record stream of HWP 5 content streams (DocInfo and the BodyText
// sections, after decompression): a flat sequence of tagged records whose
// nesting is given only by their levels.
//
// Record layout (little-endian): a u32 header with the tag id in bits 0-9,
// the level in bits 10-19 and the size in bits 20-31; when the size field is
// 4095 a u32 extended size follows; then the payload.

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/byte_cursor.h"
#include "model/common.h"
#include "model/errors.h"

namespace drel::parser {

// A record payload: a byte view like std::span<const uint8_t> (which it
// converts to), with a 32-bit length so that a record stays at 24 bytes —
// a stream is split into one record per few dozen bytes, and the list is
// held while the stream is read.
#pragma pack(push, 4)
class RecordBytes {
public:
    RecordBytes() = default;
    RecordBytes(std::span<const uint8_t> s)  // NOLINT: implicit by design
        : ptr_(s.data()), len_(static_cast<uint32_t>(s.size())) {}
    const uint8_t* data() const { return ptr_; }
    size_t size() const { return len_; }
    bool empty() const { return len_ == 0; }
    uint8_t operator[](size_t i) const { return ptr_[i]; }
    const uint8_t* begin() const { return ptr_; }
    const uint8_t* end() const { return ptr_ + len_; }
    std::span<const uint8_t> span() const { return {ptr_, len_}; }
    operator std::span<const uint8_t>() const { return span(); }  // NOLINT: implicit by design
    std::span<const uint8_t> subspan(size_t offset) const { return span().subspan(offset); }
    std::span<const uint8_t> subspan(size_t offset, size_t count) const { return span().subspan(offset, count); }

private:
    const uint8_t* ptr_ = nullptr;
    uint32_t len_ = 0;
};
#pragma pack(pop)

// One record: a view of its payload in the stream it was split from, which
// must outlive the record. `owner`, when set, is the shared buffer holding
// that stream, so that a kept record can point into it (see keep_payload).
// A payload is under 4 GiB (its size field has 32 bits).
struct HwpRecord {
    const model::SharedBytes* owner = nullptr;
    RecordBytes data;  // the payload
    uint16_t tag_id = 0;
    uint16_t level = 0;
};
static_assert(sizeof(HwpRecord) == 24);

// The payload of a record as the model keeps it: a slice of the owning
// buffer when the record has one, else a copy. With `from`, the payload's
// bytes from that offset on (empty when it is past the end).
model::ByteSlice keep_payload(const HwpRecord& r);
model::ByteSlice keep_payload(const HwpRecord& r, size_t from);

// Tag numbers the readers dispatch on.
namespace tags {
inline constexpr uint16_t DOCUMENT_PROPERTIES = 16;
inline constexpr uint16_t ID_MAPPINGS = 17;
inline constexpr uint16_t BIN_DATA = 18;
inline constexpr uint16_t FACE_NAME = 19;
inline constexpr uint16_t BORDER_FILL = 20;
inline constexpr uint16_t CHAR_SHAPE = 21;
inline constexpr uint16_t TAB_DEF = 22;
inline constexpr uint16_t NUMBERING = 23;
inline constexpr uint16_t BULLET = 24;
inline constexpr uint16_t PARA_SHAPE = 25;
inline constexpr uint16_t STYLE = 26;
inline constexpr uint16_t PARA_HEADER = 66;
inline constexpr uint16_t PARA_TEXT = 67;
inline constexpr uint16_t PARA_CHAR_SHAPE = 68;
inline constexpr uint16_t PARA_LINE_SEG = 69;
inline constexpr uint16_t PARA_RANGE_TAG = 70;
inline constexpr uint16_t CTRL_HEADER = 71;
inline constexpr uint16_t LIST_HEADER = 72;
inline constexpr uint16_t PAGE_DEF = 73;
inline constexpr uint16_t FOOTNOTE_SHAPE = 74;
inline constexpr uint16_t PAGE_BORDER_FILL = 75;
inline constexpr uint16_t SHAPE_COMPONENT = 76;
inline constexpr uint16_t TABLE = 77;
inline constexpr uint16_t SC_LINE = 78;
inline constexpr uint16_t SC_RECT = 79;
inline constexpr uint16_t SC_ELLIPSE = 80;
inline constexpr uint16_t SC_ARC = 81;
inline constexpr uint16_t SC_POLYGON = 82;
inline constexpr uint16_t SC_CURVE = 83;
inline constexpr uint16_t SHAPE_COMPONENT_OLE = 84;
inline constexpr uint16_t SC_PICTURE = 85;
inline constexpr uint16_t SC_CONTAINER = 86;
inline constexpr uint16_t CTRL_DATA = 87;
inline constexpr uint16_t EQEDIT = 88;
inline constexpr uint16_t FORM_OBJECT = 91;
inline constexpr uint16_t MEMO_SHAPE = 92;
inline constexpr uint16_t MEMO_LIST = 93;
inline constexpr uint16_t CHART_DATA = 95;
}  // namespace tags

// The name of a tag from the table above, or an empty view.
std::string_view tag_name(uint16_t tag_id);

// Splits a whole stream into records. A tail of 1 to 3 bytes is ignored; a
// record running past the end fails the whole split with UnexpectedEof, a
// cut extended-size field with IoError.
std::expected<std::vector<HwpRecord>, model::RecordError> read_records(std::span<const uint8_t> stream);
// The same over a shared stream: the records know their owner. `stream`
// itself (the handle, not only the bytes) must outlive the records.
std::expected<std::vector<HwpRecord>, model::RecordError> read_records(const model::SharedBytes& stream);
// Records would point into a temporary.
std::expected<std::vector<HwpRecord>, model::RecordError> read_records(std::vector<uint8_t>&& stream) = delete;
std::expected<std::vector<HwpRecord>, model::RecordError> read_records(model::SharedBytes&& stream) = delete;

// An I/O failure of the string readers.
struct StringReadError {
    enum class Kind { UnexpectedEnd, InvalidData };
    Kind kind = Kind::UnexpectedEnd;
    std::string text;
};

// The text of an unexpected end of data ("failed to fill whole buffer").
inline constexpr std::string_view kShortReadText = "failed to fill whole buffer";

// A u16 count and that many UTF-16LE code units, decoded strictly. On short
// data the cursor moves to the end.
std::expected<std::string, StringReadError> read_utf16_string(base::ByteCursor& cursor);
// n UTF-16LE code units, decoded strictly.
std::expected<std::string, StringReadError> read_utf16_units(base::ByteCursor& cursor, size_t n);

}  // namespace drel::parser

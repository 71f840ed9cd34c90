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

// Reads a stream's records one at a time, front to back, with the checks of
// read_records, so that a reader can walk a stream without holding a list of
// all its records. The stream (and `owner`) must outlive the records.
class RecordCursor {
public:
    RecordCursor() = default;
    explicit RecordCursor(std::span<const uint8_t> stream, const model::SharedBytes* owner = nullptr)
        : data_(stream.data()), size_(stream.size()), owner_(owner) {}

    // True when no record is left: fewer than 4 bytes remain (a tail of 1 to
    // 3 bytes is ignored).
    bool at_end() const { return size_ - pos_ < 4; }
    // Where the next record's header starts.
    size_t offset() const { return pos_; }

    // Reads the next record into `out` (call only while !at_end()). False
    // when the record is damaged — error() tells how — and the cursor then
    // stands at the end. The quick form for loops over every record.
    [[gnu::always_inline]] bool read(HwpRecord& out) {
        uint32_t header;
        size_t start, size;
        if (!step(header, start, size)) [[unlikely]]
            return false;
        out.owner = owner_;
        out.data = std::span<const uint8_t>(data_ + start, size);
        out.tag_id = static_cast<uint16_t>(header & 0x3FF);
        out.level = static_cast<uint16_t>((header >> 10) & 0x3FF);
        return true;
    }

    // Moves past the next record giving only its tag and level, for passes
    // over the record headers alone; fails as read() does.
    [[gnu::always_inline]] bool skip(uint16_t& tag_id, uint16_t& level) {
        uint32_t header;
        size_t start, size;
        if (!step(header, start, size)) [[unlikely]]
            return false;
        tag_id = static_cast<uint16_t>(header & 0x3FF);
        level = static_cast<uint16_t>((header >> 10) & 0x3FF);
        return true;
    }

    // The next record (call only while !at_end()). A record running past the
    // end fails with UnexpectedEof, a cut extended-size field with IoError.
    std::expected<HwpRecord, model::RecordError> next() {
        HwpRecord r;
        if (!read(r)) return std::unexpected(error());
        return r;
    }

    // What the last failed read found.
    model::RecordError error() const;

private:
    enum class Failure : uint8_t { None, ShortSize, PastEnd };

    // Decodes the header at the current position and moves past the record:
    // the header word, where the payload starts and its size.
    [[gnu::always_inline]] bool step(uint32_t& header, size_t& start, size_t& size) {
        header = base::ByteCursor::load<uint32_t>(data_ + pos_);
        uint64_t declared = header >> 20;
        start = pos_ + 4;
        if (declared == 0xFFF) [[unlikely]] {
            if (size_ - start < 4) return fail(Failure::ShortSize, header, 0, 0);
            declared = base::ByteCursor::load<uint32_t>(data_ + start);
            start += 4;
        }
        const size_t available = size_ - start;
        if (declared > available) [[unlikely]]
            return fail(Failure::PastEnd, header, declared, available);
        size = static_cast<size_t>(declared);
        pos_ = start + size;
        return true;
    }

    bool fail(Failure kind, uint32_t header, uint64_t size, size_t available) {
        failure_ = kind;
        failed_header_ = header;
        failed_size_ = size;
        failed_available_ = available;
        pos_ = size_;
        return false;
    }

    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
    size_t pos_ = 0;
    const model::SharedBytes* owner_ = nullptr;
    uint64_t failed_size_ = 0;
    size_t failed_available_ = 0;
    uint32_t failed_header_ = 0;
    Failure failure_ = Failure::None;
};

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

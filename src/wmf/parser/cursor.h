#pragma once
// The input cursor over a metafile held in memory, and the little-endian
// reading primitives of every WMF reader.
//
// Every primitive returns its value with the count of bytes it consumed, or
// NotEnoughBytes naming the count wanted and the count obtained. A short read
// leaves the bytes it could take consumed: readers never step back.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "wmf/parser/error.h"

// Evaluates a WmfResult expression; on failure returns its error from the
// calling function, otherwise assigns the value to `lhs`.
#define DREL_WMF_TRY(lhs, expr)                                       \
    do {                                                              \
        auto drel_wmf_try_result_ = (expr);                           \
        if (!drel_wmf_try_result_)                                    \
            return std::unexpected(std::move(drel_wmf_try_result_).error()); \
        lhs = std::move(*drel_wmf_try_result_);                       \
    } while (0)

// The same for a WmfResult<void> (or any result whose value is not kept).
#define DREL_WMF_CHECK(expr)                                          \
    do {                                                              \
        auto drel_wmf_try_result_ = (expr);                           \
        if (!drel_wmf_try_result_)                                    \
            return std::unexpected(std::move(drel_wmf_try_result_).error()); \
    } while (0)

namespace drel::wmf {

class WmfCursor {
public:
    WmfCursor() = default;
    explicit WmfCursor(std::span<const uint8_t> data) : data_(data) {}

    size_t position() const { return pos_; }
    size_t remaining() const { return data_.size() - pos_; }
    bool at_end() const { return pos_ >= data_.size(); }

    // Takes up to n bytes from the front: fewer when the input ends.
    std::span<const uint8_t> take(uint64_t n) {
        const size_t k = n < remaining() ? static_cast<size_t>(n) : remaining();
        auto s = data_.subspan(pos_, k);
        pos_ += k;
        return s;
    }

private:
    std::span<const uint8_t> data_;
    size_t pos_ = 0;
};

// A value and the number of bytes its read consumed.
template <typename T>
struct Read {
    T value{};
    uint64_t count = 0;
};

WmfResult<Read<uint8_t>> read_u8(WmfCursor& c);
WmfResult<Read<uint16_t>> read_u16(WmfCursor& c);
// read_u16 taken as signed, for the fields MS-WMF types as signed.
WmfResult<Read<int16_t>> read_i16(WmfCursor& c);
WmfResult<Read<uint32_t>> read_u32(WmfCursor& c);
WmfResult<Read<int32_t>> read_i32(WmfCursor& c);
WmfResult<Read<std::array<uint8_t, 6>>> read_byte_array6(WmfCursor& c);
WmfResult<Read<std::array<uint8_t, 18>>> read_byte_array18(WmfCursor& c);
// n bytes as a new buffer; n = 0 gives an empty buffer without touching the
// input. The buffer never holds more than the input had left, whatever n
// says. A short input fails naming n and the count obtained, and leaves the
// input consumed to its end.
WmfResult<Read<std::vector<uint8_t>>> read_bytes(WmfCursor& c, uint64_t n);
// Consumes n bytes without keeping them; fails as read_bytes does.
WmfResult<uint64_t> skip_bytes(WmfCursor& c, uint64_t n);

// A cursor together with the count of bytes a record reader has consumed so
// far: each read adds its count.
struct FieldReader {
    WmfCursor& cursor;
    uint64_t consumed = 0;

    WmfResult<uint8_t> u8();
    WmfResult<uint16_t> u16();
    WmfResult<int16_t> i16();
    WmfResult<uint32_t> u32();
    WmfResult<int32_t> i32();
    WmfResult<std::vector<uint8_t>> bytes(uint64_t n);
    WmfResult<void> skip(uint64_t n);
    // Adds the count of a structure reader's result and returns its value.
    template <typename T>
    WmfResult<T> take(WmfResult<Read<T>> r) {
        if (!r) return std::unexpected(std::move(r).error());
        consumed += r->count;
        return std::move(r->value);
    }
};

}  // namespace drel::wmf

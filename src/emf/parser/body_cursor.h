#pragma once
// The error of the EMF reader and the cursor its record readers read with.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <expected>
#include <span>

namespace drel::emf {

// Why a picture could not be read (or, for OutputTooLarge, played): the
// signature or type value found, the Size value, or the offset and byte
// count of a read that ran out of data. Offsets are positions in the whole
// picture for framing errors and positions in the record body for errors of
// a record's reader.
struct EmfParseError {
    enum class Kind : uint8_t { BadSignature, NotHeader, NotEnoughData, MisalignedSize, SizeTooSmall, OutputTooLarge };
    Kind kind = Kind::NotEnoughData;
    uint64_t value = 0;   // BadSignature, NotHeader, MisalignedSize, SizeTooSmall
    uint64_t offset = 0;  // NotEnoughData
    uint64_t needed = 0;  // NotEnoughData

    static EmfParseError bad_signature(uint32_t v) { return {Kind::BadSignature, v, 0, 0}; }
    static EmfParseError not_header(uint32_t type) { return {Kind::NotHeader, type, 0, 0}; }
    static EmfParseError not_enough_data(uint64_t offset, uint64_t needed) {
        return {Kind::NotEnoughData, 0, offset, needed};
    }
    static EmfParseError misaligned_size(uint32_t size) { return {Kind::MisalignedSize, size, 0, 0}; }
    static EmfParseError size_too_small(uint32_t size) { return {Kind::SizeTooSmall, size, 0, 0}; }
    static EmfParseError output_too_large() { return {Kind::OutputTooLarge, 0, 0, 0}; }

    bool operator==(const EmfParseError&) const = default;
};

template <typename T>
using EmfResult = std::expected<T, EmfParseError>;

// Little-endian reads over one record body. A read for which too few bytes
// remain fails with NotEnoughData at the cursor's position, naming the bytes
// the read wanted, and consumes nothing.
class BodyCursor {
public:
    explicit BodyCursor(std::span<const uint8_t> data) : data_(data) {}

    size_t position() const { return pos_; }
    size_t remaining() const { return data_.size() - pos_; }
    std::span<const uint8_t> data() const { return data_; }

    EmfResult<std::span<const uint8_t>> bytes(size_t n) {
        if (remaining() < n) return std::unexpected(EmfParseError::not_enough_data(pos_, n));
        auto s = data_.subspan(pos_, n);
        pos_ += n;
        return s;
    }
    EmfResult<uint32_t> u32() { return read<uint32_t>(); }
    EmfResult<int32_t> i32() { return read<int32_t>(); }
    EmfResult<int16_t> i16() { return read<int16_t>(); }
    EmfResult<uint16_t> u16() { return read<uint16_t>(); }
    EmfResult<float> f32() { return read<float>(); }

private:
    template <typename T>
    EmfResult<T> read() {
        if (remaining() < sizeof(T)) return std::unexpected(EmfParseError::not_enough_data(pos_, sizeof(T)));
        T v;
        std::memcpy(&v, data_.data() + pos_, sizeof(T));  // little-endian host
        pos_ += sizeof(T);
        return v;
    }

    std::span<const uint8_t> data_;
    size_t pos_ = 0;
};

// Evaluates an EmfResult expression; on failure returns its error from the
// calling function, otherwise assigns the value to `lhs`.
#define DREL_EMF_TRY(lhs, expr)                                               \
    do {                                                                      \
        auto drel_emf_try_result_ = (expr);                                   \
        if (!drel_emf_try_result_) return std::unexpected(drel_emf_try_result_.error()); \
        lhs = *drel_emf_try_result_;                                          \
    } while (0)

}  // namespace drel::emf

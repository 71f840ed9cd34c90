#pragma once
// Little-endian reading over a byte span.
//
// The plain readers follow the rule the HWP record payloads live by: a field for
// which too few bytes remain takes its default and moves the cursor to the end,
// so every later field takes its default as well. The try_ readers report a
// short read instead and leave the cursor where it was.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <type_traits>

namespace drel::base {

class ByteCursor {
public:
    ByteCursor() = default;
    explicit ByteCursor(std::span<const uint8_t> data) : data_(data) {}

    size_t position() const { return pos_; }
    size_t size() const { return data_.size(); }
    size_t remaining() const { return data_.size() - pos_; }
    bool at_end() const { return pos_ >= data_.size(); }
    bool has(size_t n) const { return remaining() >= n; }
    std::span<const uint8_t> data() const { return data_; }
    std::span<const uint8_t> rest() const { return data_.subspan(pos_); }

    // Moves to an absolute position, clamped to the end.
    void seek(size_t pos) { pos_ = pos < data_.size() ? pos : data_.size(); }
    // Skips n bytes, stopping at the end.
    void skip(size_t n) { pos_ += n < remaining() ? n : remaining(); }

    uint8_t u8(uint8_t def = 0) { return read<uint8_t>(def); }
    int8_t i8(int8_t def = 0) { return read<int8_t>(def); }
    uint16_t u16(uint16_t def = 0) { return read<uint16_t>(def); }
    int16_t i16(int16_t def = 0) { return read<int16_t>(def); }
    uint32_t u32(uint32_t def = 0) { return read<uint32_t>(def); }
    int32_t i32(int32_t def = 0) { return read<int32_t>(def); }
    uint64_t u64(uint64_t def = 0) { return read<uint64_t>(def); }
    int64_t i64(int64_t def = 0) { return read<int64_t>(def); }
    float f32(float def = 0) { return read<float>(def); }
    double f64(double def = 0) { return read<double>(def); }

    // n bytes, or an empty span (cursor at the end) when fewer remain.
    std::span<const uint8_t> bytes(size_t n) {
        if (!has(n)) {
            pos_ = data_.size();
            return {};
        }
        auto s = data_.subspan(pos_, n);
        pos_ += n;
        return s;
    }
    // Up to n bytes: whatever remains when fewer than n do.
    std::span<const uint8_t> bytes_upto(size_t n) {
        size_t k = n < remaining() ? n : remaining();
        auto s = data_.subspan(pos_, k);
        pos_ += k;
        return s;
    }

    std::optional<uint8_t> try_u8() { return try_read<uint8_t>(); }
    std::optional<uint16_t> try_u16() { return try_read<uint16_t>(); }
    std::optional<uint32_t> try_u32() { return try_read<uint32_t>(); }
    std::optional<int32_t> try_i32() { return try_read<int32_t>(); }
    std::optional<uint64_t> try_u64() { return try_read<uint64_t>(); }
    std::optional<std::span<const uint8_t>> try_bytes(size_t n) {
        if (!has(n)) return std::nullopt;
        auto s = data_.subspan(pos_, n);
        pos_ += n;
        return s;
    }

    // Little-endian value at an absolute offset, or def when it does not fit.
    template <typename T>
    static T peek(std::span<const uint8_t> data, size_t offset, T def = T{}) {
        if (offset > data.size() || data.size() - offset < sizeof(T)) return def;
        return load<T>(data.data() + offset);
    }

    template <typename T>
    static T load(const uint8_t* p) {
        static_assert(std::is_trivially_copyable_v<T>);
        if constexpr (sizeof(T) == 1) {
            T v;
            std::memcpy(&v, p, 1);
            return v;
        } else {
            using U = std::conditional_t<sizeof(T) == 2, uint16_t,
                                         std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>>;
            U u = 0;
            for (size_t i = 0; i < sizeof(T); ++i) u |= static_cast<U>(static_cast<U>(p[i]) << (8 * i));
            T v;
            std::memcpy(&v, &u, sizeof(T));
            return v;
        }
    }

private:
    template <typename T>
    T read(T def) {
        if (!has(sizeof(T))) {
            pos_ = data_.size();
            return def;
        }
        T v = load<T>(data_.data() + pos_);
        pos_ += sizeof(T);
        return v;
    }
    template <typename T>
    std::optional<T> try_read() {
        if (!has(sizeof(T))) return std::nullopt;
        T v = load<T>(data_.data() + pos_);
        pos_ += sizeof(T);
        return v;
    }

    std::span<const uint8_t> data_;
    size_t pos_ = 0;
};

// Little-endian appending, the writers' side of the cursor.
template <typename T, typename Vec>
inline void put_le(Vec& out, T value) {
    static_assert(std::is_trivially_copyable_v<T>);
    using U = std::conditional_t<sizeof(T) == 1, uint8_t,
              std::conditional_t<sizeof(T) == 2, uint16_t,
              std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>>>;
    U u;
    std::memcpy(&u, &value, sizeof(T));
    for (size_t i = 0; i < sizeof(T); ++i) out.push_back(static_cast<uint8_t>(u >> (8 * i)));
}

}  // namespace drel::base

#pragma once
// Small building blocks shared by every record of the document model: byte
// lists, shared immutable buffers, the value-semantic owning box and the
// four-character control ids.

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace drel::model {

// An owned byte list (record payloads kept for writing back).
using Bytes = std::vector<uint8_t>;

// Large immutable bytes (pictures, kept streams): copying the handle never
// copies the bytes. A null handle means "absent".
using SharedBytes = std::shared_ptr<const Bytes>;

inline SharedBytes make_shared_bytes(Bytes bytes) {
    return std::make_shared<const Bytes>(std::move(bytes));
}

// A byte range of a shared immutable buffer. Record payloads read from a
// file are slices of the decompressed stream they came from, so keeping them
// for writing back costs no copy; a slice built from a byte list owns a
// buffer of its own. Slices compare by content. A default slice is empty and
// has no buffer.
class ByteSlice {
public:
    using value_type = uint8_t;
    using const_iterator = const uint8_t*;
    using iterator = const_iterator;

    ByteSlice() = default;
    ByteSlice(Bytes bytes)  // NOLINT: implicit by design (an owned payload)
        : size_(checked_size(bytes.size())) {
        if (!bytes.empty()) buffer_ = make_shared_bytes(std::move(bytes));
    }
    ByteSlice(std::initializer_list<uint8_t> bytes) : ByteSlice(Bytes(bytes)) {}
    // Bytes [offset, offset + size) of `buffer`, clamped to the buffer.
    ByteSlice(SharedBytes buffer, size_t offset, size_t size) : buffer_(std::move(buffer)) {
        const size_t total = buffer_ ? buffer_->size() : 0;
        const size_t at = offset < total ? offset : total;
        offset_ = checked_size(at);
        size_ = checked_size(size < total - at ? size : total - at);
    }

    const uint8_t* data() const { return buffer_ ? buffer_->data() + offset_ : nullptr; }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const uint8_t* begin() const { return data(); }
    const uint8_t* end() const { return data() + size_; }
    uint8_t operator[](size_t i) const { return data()[i]; }
    std::span<const uint8_t> span() const { return {data(), size_}; }
    operator std::span<const uint8_t>() const { return span(); }  // NOLINT: implicit by design
    Bytes to_bytes() const { return Bytes(begin(), end()); }

    // The buffer the slice points into (null for an empty default slice).
    const SharedBytes& buffer() const { return buffer_; }
    size_t offset() const { return offset_; }

    friend bool operator==(const ByteSlice& a, const ByteSlice& b) { return equal_bytes(a.span(), b.span()); }
    friend bool operator==(const ByteSlice& a, const Bytes& b) { return equal_bytes(a.span(), b); }
    friend bool operator==(const ByteSlice& a, std::span<const uint8_t> b) { return equal_bytes(a.span(), b); }

private:
    static bool equal_bytes(std::span<const uint8_t> a, std::span<const uint8_t> b) {
        return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size()) == 0);
    }

    // Offsets and sizes are 32-bit (a slice is 24 bytes): streams and
    // payloads are far smaller than 4 GiB.
    static uint32_t checked_size(size_t n) {
        if (n > UINT32_MAX) throw std::length_error("ByteSlice: buffer over 4 GiB");
        return static_cast<uint32_t>(n);
    }

    SharedBytes buffer_;
    uint32_t offset_ = 0;
    uint32_t size_ = 0;
};

// An owning pointer with value semantics: copying a Box copies the payload,
// moving it moves the pointer. Used for large control payloads so that a
// control stays small. A Box is never null except after being moved from;
// only assignment and destruction are valid on a moved-from Box.
//
// T may be incomplete where a Box<T> member is declared; it must be complete
// where the Box is constructed, copied or destroyed.
template <typename T>
class Box {
public:
    Box() : p_(new T()) {}
    Box(const T& v) : p_(new T(v)) {}              // NOLINT: implicit by design
    Box(T&& v) : p_(new T(std::move(v))) {}        // NOLINT: implicit by design
    Box(const Box& o) : p_(o.p_ ? new T(*o.p_) : nullptr) {}
    Box(Box&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    Box& operator=(const Box& o) {
        if (this != &o) {
            T* n = o.p_ ? new T(*o.p_) : nullptr;
            delete p_;
            p_ = n;
        }
        return *this;
    }
    Box& operator=(Box&& o) noexcept {
        if (this != &o) {
            delete p_;
            p_ = std::exchange(o.p_, nullptr);
        }
        return *this;
    }
    ~Box() { delete p_; }

    T& operator*() { return *p_; }
    const T& operator*() const { return *p_; }
    T* operator->() { return p_; }
    const T* operator->() const { return p_; }
    T* get() { return p_; }
    const T* get() const { return p_; }

private:
    T* p_;
};

// An optional value kept on the heap: one pointer wide, null when absent.
// For optional fields that most records leave empty, where an inline
// std::optional would cost its full size in every record. Reads like
// std::optional (bool test, *, ->, value_or, comparisons with a value,
// another OptionalBox or std::nullopt); copying copies the value.
template <typename T>
class OptionalBox {
public:
    using value_type = T;

    OptionalBox() = default;
    OptionalBox(std::nullopt_t) {}                                  // NOLINT: implicit by design
    OptionalBox(const T& v) : p_(std::make_unique<T>(v)) {}          // NOLINT: implicit by design
    OptionalBox(T&& v) : p_(std::make_unique<T>(std::move(v))) {}    // NOLINT: implicit by design
    OptionalBox(const std::optional<T>& v) : p_(v ? std::make_unique<T>(*v) : nullptr) {}  // NOLINT
    OptionalBox(const OptionalBox& o) : p_(o.p_ ? std::make_unique<T>(*o.p_) : nullptr) {}
    OptionalBox(OptionalBox&&) noexcept = default;
    OptionalBox& operator=(const OptionalBox& o) {
        if (this != &o) p_ = o.p_ ? std::make_unique<T>(*o.p_) : nullptr;
        return *this;
    }
    OptionalBox& operator=(OptionalBox&&) noexcept = default;
    OptionalBox& operator=(std::nullopt_t) {
        p_.reset();
        return *this;
    }
    template <typename U = T>
        requires std::is_constructible_v<T, U&&> && (!std::is_same_v<std::remove_cvref_t<U>, OptionalBox>) &&
                 (!std::is_same_v<std::remove_cvref_t<U>, std::nullopt_t>)
    OptionalBox& operator=(U&& v) {
        if (p_) *p_ = T(std::forward<U>(v));
        else p_ = std::make_unique<T>(std::forward<U>(v));
        return *this;
    }

    bool has_value() const { return p_ != nullptr; }
    explicit operator bool() const { return p_ != nullptr; }
    T& operator*() { return *p_; }
    const T& operator*() const { return *p_; }
    T* operator->() { return p_.get(); }
    const T* operator->() const { return p_.get(); }
    const T& value() const {
        if (!p_) throw std::bad_optional_access();
        return *p_;
    }
    T& value() {
        if (!p_) throw std::bad_optional_access();
        return *p_;
    }
    template <typename U>
    T value_or(U&& fallback) const {
        return p_ ? *p_ : T(std::forward<U>(fallback));
    }
    template <typename... A>
    T& emplace(A&&... a) {
        p_ = std::make_unique<T>(std::forward<A>(a)...);
        return *p_;
    }
    void reset() { p_.reset(); }
    std::optional<T> to_optional() const { return p_ ? std::optional<T>(*p_) : std::nullopt; }

    friend bool operator==(const OptionalBox& a, const OptionalBox& b) {
        return a.p_ && b.p_ ? *a.p_ == *b.p_ : !a.p_ && !b.p_;
    }
    friend bool operator==(const OptionalBox& a, std::nullopt_t) { return !a.p_; }
    friend bool operator==(const OptionalBox& a, const std::optional<T>& b) {
        return a.p_ && b ? *a.p_ == *b : !a.p_ && !b;
    }
    template <typename U>
        requires(!std::is_same_v<U, OptionalBox> && !std::is_same_v<U, std::nullopt_t> &&
                 !std::is_same_v<U, std::optional<T>>) && requires(const T& t, const U& u) { t == u; }
    friend bool operator==(const OptionalBox& a, const U& b) {
        return a.p_ && *a.p_ == b;
    }

private:
    std::unique_ptr<T> p_;
};

// A control id: four ASCII characters, the first in the most significant
// byte ("tbl " is 0x74626C20). HWP 5 stores it little-endian.
constexpr uint32_t make_ctrl_id(char a, char b, char c, char d) {
    return (uint32_t(uint8_t(a)) << 24) | (uint32_t(uint8_t(b)) << 16) | (uint32_t(uint8_t(c)) << 8) |
           uint32_t(uint8_t(d));
}
constexpr uint32_t make_ctrl_id(std::string_view s) {
    return s.size() == 4 ? make_ctrl_id(s[0], s[1], s[2], s[3]) : 0;
}

// A Unicode scalar value held in a "character" field; a UTF-16 surrogate
// read from a file is stored as U+0000 (see char_from_u16).
constexpr char32_t char_from_u16(uint16_t v) {
    return (v >= 0xD800 && v <= 0xDFFF) ? U'\0' : char32_t(v);
}

}  // namespace drel::model

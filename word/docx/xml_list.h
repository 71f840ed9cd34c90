/*
 * Keeps names and child lists in small handles that manage their own memory. The name type tells
 * its two storage forms apart by its last byte, and its text is read through view(), which picks
 * the form. The list holds raw storage in which only the first size_ slots contain live objects;
 * growth moves them into a new block. Both own their memory alone: a copy duplicates it, while a
 * move takes it over and leaves the source empty but usable. Pointers, iterators and views into
 * either can therefore go stale when the object changes or moves.
 */
#pragma once
// Compact containers of the element tree. A part may hold millions of
// elements, most of them without attributes or children and with short
// names, so an element must cost little: an empty list allocates nothing and
// takes 16 bytes, and a name of up to 15 bytes lives inside the element.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace tressel::docx {

// Owned UTF-8 text in 16 bytes: inline up to 15 bytes, on the heap beyond.
class XmlName {
public:
    XmlName() noexcept { clear_inline(); }
    XmlName(std::string_view s) { assign(s); }  // NOLINT: converts like std::string
    XmlName(const char* s) : XmlName(std::string_view(s)) {}
    XmlName(const std::string& s) : XmlName(std::string_view(s)) {}
    XmlName(const XmlName& o) { assign(o.view()); }
    // Taking the raw bytes also takes over any heap pointer, so the source must be reset, or both
    // destructors would free the same block.
    XmlName(XmlName&& o) noexcept {
        std::memcpy(bytes_, o.bytes_, sizeof bytes_);
        o.clear_inline();
    }
    XmlName& operator=(const XmlName& o) {
        if (this != &o) {
            // The copy is built before anything is released, so a failed allocation leaves this
            // name as it was.
            XmlName copy(o);
            swap(copy);
        }
        return *this;
    }
    XmlName& operator=(XmlName&& o) noexcept {
        if (this != &o) {
            release();
            std::memcpy(bytes_, o.bytes_, sizeof bytes_);
            o.clear_inline();
        }
        return *this;
    }
    XmlName& operator=(std::string_view s) {
        // `s` may view this name's own bytes, as when a name is cut down to a part of itself;
        // copying first keeps them alive until the swap.
        XmlName copy(s);
        swap(copy);
        return *this;
    }
    XmlName& operator=(const std::string& s) { return *this = std::string_view(s); }
    XmlName& operator=(const char* s) { return *this = std::string_view(s); }
    ~XmlName() { release(); }

    // Swapping raw bytes is enough because no form stores a pointer into the object itself; view()
    // works out the inline address on every call.
    void swap(XmlName& o) noexcept {
        unsigned char t[sizeof bytes_];
        std::memcpy(t, bytes_, sizeof t);
        std::memcpy(bytes_, o.bytes_, sizeof t);
        std::memcpy(o.bytes_, t, sizeof t);
    }

    // An inline view points into this object and dies with it. Heap text has no terminating zero,
    // so data() must be used together with size().
    std::string_view view() const noexcept {
        if (on_heap()) return {heap_ptr(), heap_len()};
        return {reinterpret_cast<const char*>(bytes_), bytes_[kTag]};
    }
    operator std::string_view() const noexcept { return view(); }
    std::string str() const { return std::string(view()); }
    const char* data() const noexcept { return view().data(); }
    size_t size() const noexcept { return view().size(); }
    bool empty() const noexcept { return size() == 0; }
    bool starts_with(std::string_view p) const noexcept { return view().starts_with(p); }
    bool ends_with(std::string_view p) const noexcept { return view().ends_with(p); }
    auto begin() const noexcept { return view().begin(); }
    auto end() const noexcept { return view().end(); }

    friend bool operator==(const XmlName& a, const XmlName& b) noexcept { return a.view() == b.view(); }
    friend bool operator==(const XmlName& a, std::string_view b) noexcept { return a.view() == b; }
    friend bool operator==(const XmlName& a, const char* b) noexcept { return a.view() == std::string_view(b); }
    friend bool operator==(const XmlName& a, const std::string& b) noexcept { return a.view() == std::string_view(b); }
    friend auto operator<=>(const XmlName& a, const XmlName& b) noexcept { return a.view() <=> b.view(); }
    friend std::string operator+(const XmlName& a, std::string_view b) { return std::string(a.view()).append(b); }
    friend std::string operator+(std::string_view a, const XmlName& b) { return std::string(a).append(b.view()); }

private:
    // The last byte holds the length of inline text or kHeap. No inline length reaches 0xFF, so
    // the two can't be confused.
    static constexpr size_t kTag = 15;
    static constexpr unsigned char kHeap = 0xFF;

    bool on_heap() const noexcept { return bytes_[kTag] == kHeap; }
    const char* heap_ptr() const noexcept {
        const char* p;
        std::memcpy(&p, bytes_, sizeof p);
        return p;
    }
    uint32_t heap_len() const noexcept {
        uint32_t n;
        std::memcpy(&n, bytes_ + 8, sizeof n);
        return n;
    }
    // All zero bytes mean tag 0, an empty inline name. Nothing is freed here, so a heap pointer
    // must be released or handed over beforehand.
    void clear_inline() noexcept {
        std::memset(bytes_, 0, sizeof bytes_);
    }
    // For constructors only: it overwrites bytes_ without releasing an old block. "w:p" becomes
    // three text bytes, zeros and tag 3; heap text becomes the pointer in bytes 0 to 7, the length
    // in 8 to 11 and tag 0xFF.
    void assign(std::string_view s) {
        if (s.size() < kTag) {
            clear_inline();
            if (!s.empty()) std::memcpy(bytes_, s.data(), s.size());
            bytes_[kTag] = static_cast<unsigned char>(s.size());
            return;
        }
        // The length is stored in 32 bits, so a longer text has to fail before it is cut short.
        if (s.size() > UINT32_MAX) throw std::length_error("XmlName too long");
        char* p = new char[s.size()];
        std::memcpy(p, s.data(), s.size());
        const auto n = static_cast<uint32_t>(s.size());
        clear_inline();
        std::memcpy(bytes_, &p, sizeof p);
        std::memcpy(bytes_ + 8, &n, sizeof n);
        bytes_[kTag] = kHeap;
    }
    void release() noexcept {
        if (on_heap()) delete[] heap_ptr();
    }

    alignas(8) unsigned char bytes_[16];
};

// A vector in 16 bytes (pointer, 32-bit size and capacity) that allocates
// nothing while empty.
template <typename T>
class XmlList {
public:
    using value_type = T;
    using iterator = T*;
    using const_iterator = const T*;

    XmlList() noexcept = default;
    XmlList(std::initializer_list<T> init) {
        reserve(init.size());
        for (const T& v : init) push_back(v);
    }
    XmlList(const XmlList& o) {
        reserve(o.size_);
        for (const T& v : o) push_back(v);
    }
    XmlList(XmlList&& o) noexcept : data_(o.data_), size_(o.size_), cap_(o.cap_) {
        o.data_ = nullptr;
        o.size_ = o.cap_ = 0;
    }
    // Copying before the swap lets `o` sit inside one of this list's own elements, as a child's
    // list does in a tree, and keeps the old contents if the copy throws.
    XmlList& operator=(const XmlList& o) {
        if (this != &o) {
            XmlList copy(o);
            swap(copy);
        }
        return *this;
    }
    XmlList& operator=(XmlList&& o) noexcept {
        if (this != &o) {
            destroy();
            data_ = o.data_;
            size_ = o.size_;
            cap_ = o.cap_;
            o.data_ = nullptr;
            o.size_ = o.cap_ = 0;
        }
        return *this;
    }
    ~XmlList() { destroy(); }

    void swap(XmlList& o) noexcept {
        std::swap(data_, o.data_);
        std::swap(size_, o.size_);
        std::swap(cap_, o.cap_);
    }

    size_t size() const noexcept { return size_; }
    size_t capacity() const noexcept { return cap_; }
    bool empty() const noexcept { return size_ == 0; }
    T* data() noexcept { return data_; }
    const T* data() const noexcept { return data_; }
    T* begin() noexcept { return data_; }
    T* end() noexcept { return data_ + size_; }
    const T* begin() const noexcept { return data_; }
    const T* end() const noexcept { return data_ + size_; }
    T& operator[](size_t i) noexcept { return data_[i]; }
    const T& operator[](size_t i) const noexcept { return data_[i]; }
    // Like indexing and pop_back, front and back check nothing; the list must not be empty.
    T& front() noexcept { return data_[0]; }
    const T& front() const noexcept { return data_[0]; }
    T& back() noexcept { return data_[size_ - 1]; }
    const T& back() const noexcept { return data_[size_ - 1]; }

    void reserve(size_t n) {
        if (n > cap_) reallocate(n);
    }
    void push_back(const T& v) { emplace_back(v); }
    void push_back(T&& v) { emplace_back(std::move(v)); }
    template <typename... Args>
    T& emplace_back(Args&&... args) {
        // Also true for a fresh list, where both are 0, so the first element allocates.
        if (size_ == cap_) {
            // The argument may live in this list: build it before moving.
            T tmp(std::forward<Args>(args)...);
            reallocate(grown());
            ::new (static_cast<void*>(data_ + size_)) T(std::move(tmp));
        } else {
            ::new (static_cast<void*>(data_ + size_)) T(std::forward<Args>(args)...);
        }
        return data_[size_++];
    }
    void pop_back() noexcept { data_[--size_].~T(); }
    // Keeps the storage for reuse; shrink_to_fit afterwards gives it back.
    void clear() noexcept {
        std::destroy(data_, data_ + size_);
        size_ = 0;
    }
    T* insert(const T* pos, T v) {
        // The position is kept as an index because emplace_back may move the storage and leave
        // `pos` dangling.
        const size_t at = static_cast<size_t>(pos - data_);
        emplace_back(std::move(v));
        // Brings the appended element into place: inserting x at 1 in a, b, c gives a, b, c, x and
        // then a, x, b, c.
        std::rotate(data_ + at, data_ + size_ - 1, data_ + size_);
        return data_ + at;
    }
    T* erase(const T* pos) { return erase(pos, pos + 1); }
    T* erase(const T* first, const T* last) {
        const size_t a = static_cast<size_t>(first - data_);
        const size_t b = static_cast<size_t>(last - data_);
        // An empty range must stop here, or the elements after it would be moved onto themselves.
        if (a == b) return data_ + a;
        // Erasing indexes 1 to 2 of a, b, c, d, e moves d and e down to 1 and 2, destroys the
        // leftover slots 3 and 4 and sets the size to 3. Capacity stays.
        std::move(data_ + b, data_ + size_, data_ + a);
        std::destroy(data_ + size_ - (b - a), data_ + size_);
        size_ -= static_cast<uint32_t>(b - a);
        return data_ + a;
    }
    void shrink_to_fit() {
        if (cap_ > size_) reallocate(size_);
    }

    friend bool operator==(const XmlList& a, const XmlList& b) {
        // Lists of different length are unequal, and order counts: the same attributes in another
        // order compare unequal.
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }

private:
    // Capacity runs 0, 1, 4, 8, 16 and so on, so a single child costs one slot. From about half
    // the 32-bit range it jumps to the maximum, since doubling would no longer fit cap_.
    size_t grown() const {
        if (cap_ == 0) return 1;
        if (cap_ < 4) return 4;
        if (cap_ >= UINT32_MAX / 2) {
            if (cap_ == UINT32_MAX) throw std::length_error("XmlList too long");
            return UINT32_MAX;
        }
        return size_t{cap_} * 2;
    }
    // `n` must be at least size_, which every caller ensures. The new block is obtained before any
    // element moves, so a failed allocation changes nothing; n = 0 frees the storage and leaves a
    // null pointer.
    void reallocate(size_t n) {
        // Checked here rather than in the class body, because an element's child list is declared
        // while its node type is still incomplete.
        static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
        if (n > UINT32_MAX) throw std::length_error("XmlList too long");
        T* fresh = n ? static_cast<T*>(::operator new(n * sizeof(T))) : nullptr;
        for (uint32_t i = 0; i < size_; ++i) {
            ::new (static_cast<void*>(fresh + i)) T(std::move(data_[i]));
            data_[i].~T();
        }
        if (data_) ::operator delete(data_);
        data_ = fresh;
        cap_ = static_cast<uint32_t>(n);
    }
    // A null data_ goes with zero size and capacity. Resetting the fields leaves a valid empty
    // list, not a dangling one.
    void destroy() noexcept {
        if (!data_) return;
        std::destroy(data_, data_ + size_);
        ::operator delete(data_);
        data_ = nullptr;
        size_ = cap_ = 0;
    }

    T* data_ = nullptr;
    uint32_t size_ = 0;
    uint32_t cap_ = 0;
};

}  // namespace tressel::docx

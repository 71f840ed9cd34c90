/*
 * Where the elements live follows from cap_ alone: at 1 they use the inline slot, above 1 a block
 * that the list owns and frees in release(). The slot and the heap pointer share the same bytes,
 * so an element must be copied out before release() runs, and release() leaves size_ for its
 * caller to settle. Growing, assigning and inserting can move the elements, which leaves earlier
 * pointers and iterators dangling.
 */
#pragma once
// A list of plain records that usually holds a single element: the first
// element lives inside the list itself, so the common one-element list
// takes no heap block; longer lists move to the heap. Contiguous (pointers
// as iterators, data(), converts to std::span), and written through the
// usual vector calls. For trivially copyable element types only.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <new>
#include <span>
#include <stdexcept>
#include <type_traits>
#include <vector>

namespace drel::model {

template <class T>
class ShortList {
    // Elements are moved with memcpy and memmove, and blocks are freed without running
    // destructors, so both traits must hold.
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

public:
    using value_type = T;
    using size_type = size_t;
    using difference_type = std::ptrdiff_t;
    using reference = T&;
    using const_reference = const T&;
    using iterator = T*;
    using const_iterator = const T*;

    ShortList() : heap_(nullptr) {}
    // Delegating to ShortList() first sets heap_, size_ and cap_, which assign() relies on.
    ShortList(std::initializer_list<T> values) : ShortList() { assign(values.begin(), values.end()); }
    ShortList(const std::vector<T>& values) : ShortList() { assign(values.begin(), values.end()); }  // NOLINT
    template <std::forward_iterator It>
    ShortList(It first, It last) : ShortList() {
        assign(first, last);
    }
    ShortList(const ShortList& o) : ShortList() { assign(o.begin(), o.end()); }
    // An inline element is copied into the new list's slot, so pointers to it don't follow the
    // move; a heap block changes owner and keeps its addresses.
    ShortList(ShortList&& o) noexcept : ShortList() { take(o); }
    ShortList& operator=(const ShortList& o) {
        if (this != &o) assign(o.begin(), o.end());
        return *this;
    }
    ShortList& operator=(ShortList&& o) noexcept {
        if (this != &o) {
            // The old block must go before take() overwrites heap_ and cap_.
            release();
            take(o);
        }
        return *this;
    }
    ShortList& operator=(const std::vector<T>& values) {
        assign(values.begin(), values.end());
        return *this;
    }
    ShortList& operator=(std::initializer_list<T> values) {
        assign(values.begin(), values.end());
        return *this;
    }
    ~ShortList() { release(); }

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    size_t capacity() const { return cap_; }
    T* data() { return cap_ > 1 ? heap_ : inline_ptr(); }
    const T* data() const { return cap_ > 1 ? heap_ : inline_ptr(); }
    iterator begin() { return data(); }
    iterator end() { return data() + size_; }
    const_iterator begin() const { return data(); }
    const_iterator end() const { return data() + size_; }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }
    T& operator[](size_t i) { return data()[i]; }
    const T& operator[](size_t i) const { return data()[i]; }
    T& front() { return data()[0]; }
    const T& front() const { return data()[0]; }
    T& back() { return data()[size_ - 1]; }
    const T& back() const { return data()[size_ - 1]; }
    operator std::span<const T>() const { return {data(), size_}; }  // NOLINT: implicit by design
    std::vector<T> to_vector() const { return std::vector<T>(begin(), end()); }

    void reserve(size_t n) {
        if (n > cap_) grow_to(n);
    }
    void push_back(const T& v) {
        const T copy = v;  // v may live in this list
        if (size_ == cap_) grow_to(size_t{cap_} * 2);
        data()[size_++] = copy;
    }
    template <class... A>
    T& emplace_back(A&&... a) {
        push_back(T{std::forward<A>(a)...});
        return back();
    }
    // Needs a non-empty list, as size_ is unsigned. The capacity stays, so a list cut to one
    // element this way remains on the heap.
    void pop_back() { --size_; }
    // Also gives the heap block back, unlike std::vector::clear().
    void clear() {
        release();
        size_ = 0;
    }
    void resize(size_t n) { resize(n, T{}); }
    // Growing reserves exactly n slots, without doubling; shrinking only lowers size_ and keeps
    // the block.
    void resize(size_t n, const T& v) {
        const T copy = v;
        reserve(n);
        for (size_t i = size_; i < n; ++i) data()[i] = copy;
        size_ = static_cast<uint32_t>(n);
    }
    // Replaces the list by [first, last) (which may lie in this list), sized
    // exactly: no spare room is kept.
    template <std::forward_iterator It>
    void assign(It first, It last) {
        const size_t n = static_cast<size_t>(std::distance(first, last));
        if (n <= 1) {
            if (n == 1) {
                // Copied out first because release() may free the block it lives in, and its write
                // to heap_ overwrites the slot.
                const T one = *first;
                release();
                std::memcpy(static_cast<void*>(one_), &one, sizeof(T));
            } else {
                release();
            }
        } else if (n == cap_) {
            std::copy(first, last, data());
        } else {
            if (n >= UINT32_MAX) throw std::length_error("ShortList: too many elements");
            // The new block is filled before the old one is freed, because the source may lie in
            // the old one.
            T* fresh = static_cast<T*>(::operator new(n * sizeof(T)));
            std::copy(first, last, fresh);
            release();
            heap_ = fresh;
            cap_ = static_cast<uint32_t>(n);
        }
        size_ = static_cast<uint32_t>(n);
    }
    void assign(size_t n, const T& v) {
        const T copy = v;
        clear();
        resize(n, copy);
    }
    iterator insert(const_iterator pos, const T& v) { return insert(pos, size_t{1}, v); }
    iterator insert(const_iterator pos, size_t n, const T& v) {
        const T copy = v;
        // Kept as an index, since open_gap() may reallocate and leave pos dangling.
        const size_t at = static_cast<size_t>(pos - begin());
        open_gap(at, n);
        std::fill_n(data() + at, n, copy);
        return data() + at;
    }
    template <std::forward_iterator It>
    iterator insert(const_iterator pos, It first, It last) {
        const size_t at = static_cast<size_t>(pos - begin());
        const std::vector<T> items(first, last);  // the source may live in this list
        open_gap(at, items.size());
        std::copy(items.begin(), items.end(), data() + at);
        return data() + at;
    }
    iterator erase(const_iterator pos) { return erase(pos, pos + 1); }
    // Slides the tail down over the hole: erasing [1, 3) of 5 elements moves 2 elements to index 1
    // and leaves size_ at 3. The capacity doesn't change.
    iterator erase(const_iterator first, const_iterator last) {
        const size_t a = static_cast<size_t>(first - begin());
        const size_t b = static_cast<size_t>(last - begin());
        T* d = data();
        std::memmove(static_cast<void*>(d + a), d + b, (size_ - b) * sizeof(T));
        size_ -= static_cast<uint32_t>(b - a);
        return d + a;
    }
    // Goes through a copy because clear() frees the block. A single remaining element returns to
    // the inline slot; 3 elements in a block of 4 end in a block of 3.
    void shrink_to_fit() {
        if (cap_ <= 1 || size_ == cap_) return;
        const std::vector<T> items(begin(), end());
        clear();
        assign(items.begin(), items.end());
    }

    friend bool operator==(const ShortList& a, const ShortList& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }
    friend bool operator==(const ShortList& a, const std::vector<T>& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }

private:
    T* inline_ptr() { return std::launder(reinterpret_cast<T*>(one_)); }
    const T* inline_ptr() const { return std::launder(reinterpret_cast<const T*>(one_)); }
    // Callers pass more than cap_, so n is at least 2; with a cap_ of 1, data() would ignore the
    // new block.
    void grow_to(size_t n) {
        if (n >= UINT32_MAX) throw std::length_error("ShortList: too many elements");
        T* fresh = static_cast<T*>(::operator new(n * sizeof(T)));
        if (size_) std::memcpy(static_cast<void*>(fresh), data(), size_ * sizeof(T));
        release();
        heap_ = fresh;
        cap_ = static_cast<uint32_t>(n);
    }
    // Leaves n slots with stale contents at index at, which the caller must fill. Adding 2 to a
    // full list of 4 asks for max(6, 8) = 8 slots; adding 10 gets 14.
    void open_gap(size_t at, size_t n) {
        if (size_ + n > cap_) grow_to(std::max<size_t>(size_ + n, size_t{cap_} * 2));
        T* d = data();
        std::memmove(static_cast<void*>(d + at + n), d + at, (size_ - at) * sizeof(T));
        size_ += static_cast<uint32_t>(n);
    }
    // Clearing heap_ also wipes an inline element. size_ keeps its value, which grow_to() counts
    // on.
    void release() {
        if (cap_ > 1) ::operator delete(heap_);
        heap_ = nullptr;
        cap_ = 1;
    }
    // Frees nothing, so this list must own no block on entry; o ends as a valid empty list.
    void take(ShortList& o) {
        size_ = o.size_;
        cap_ = o.cap_;
        if (o.cap_ > 1) heap_ = o.heap_;
        else std::memcpy(one_, o.one_, sizeof(T));
        o.heap_ = nullptr;
        o.cap_ = 1;
        o.size_ = 0;
    }

    union {
        T* heap_;
        alignas(T) unsigned char one_[sizeof(T)];
    };
    uint32_t size_ = 0;
    uint32_t cap_ = 1;  // 1: the single slot in place
};

}  // namespace drel::model

#pragma once
// The UTF-16 position of every character of a paragraph's text, held
// compactly.
//
// Positions mostly step by one from character to character; they jump only
// after a tab (8 units), an astral character (2) and where control slots lie
// between two characters. The list is therefore kept as runs: the position of
// character 0 plus, for each later character whose position is not one past
// the previous one, that character's index and position. A paragraph of plain
// text keeps no heap block at all; one with a few controls or tabs keeps a few
// eight-byte breakpoints.
//
// Reading looks like a vector of uint32_t (size, operator[], front, back,
// random-access iteration, == against another list or a std::vector). Writing
// goes through push_back / pop_back / assign / clear or a whole new list
// (`to_vector()`, change, assign back): no element is handed out by reference.
// Positions are any uint32_t values; they need not increase.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <vector>

namespace drel::model {

class CharOffsets {
public:
    using value_type = uint32_t;
    using size_type = size_t;
    using difference_type = std::ptrdiff_t;
    using reference = uint32_t;
    using const_reference = uint32_t;

    // A random-access iterator yielding positions by value.
    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using iterator_concept = std::random_access_iterator_tag;
        using value_type = uint32_t;
        using difference_type = std::ptrdiff_t;
        using reference = uint32_t;
        using pointer = void;

        const_iterator() = default;
        const_iterator(const CharOffsets* list, size_t index) : list_(list), index_(index) {}

        uint32_t operator*() const { return (*list_)[index_]; }
        uint32_t operator[](difference_type n) const { return (*list_)[index_ + static_cast<size_t>(n)]; }
        const_iterator& operator++() { ++index_; return *this; }
        const_iterator operator++(int) { auto t = *this; ++index_; return t; }
        const_iterator& operator--() { --index_; return *this; }
        const_iterator operator--(int) { auto t = *this; --index_; return t; }
        const_iterator& operator+=(difference_type n) { index_ += static_cast<size_t>(n); return *this; }
        const_iterator& operator-=(difference_type n) { index_ -= static_cast<size_t>(n); return *this; }
        friend const_iterator operator+(const_iterator it, difference_type n) { return it += n; }
        friend const_iterator operator+(difference_type n, const_iterator it) { return it += n; }
        friend const_iterator operator-(const_iterator it, difference_type n) { return it -= n; }
        friend difference_type operator-(const const_iterator& a, const const_iterator& b) {
            return static_cast<difference_type>(a.index_) - static_cast<difference_type>(b.index_);
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.index_ == b.index_; }
        friend auto operator<=>(const const_iterator& a, const const_iterator& b) { return a.index_ <=> b.index_; }

    private:
        const CharOffsets* list_ = nullptr;
        size_t index_ = 0;
    };
    using iterator = const_iterator;

    CharOffsets() = default;
    CharOffsets(std::initializer_list<uint32_t> values) { assign(values.begin(), values.end()); }
    CharOffsets(const std::vector<uint32_t>& values) { assign(values.begin(), values.end()); }  // NOLINT: implicit
    template <std::forward_iterator It>
    CharOffsets(It first, It last) {
        assign(first, last);
    }
    CharOffsets(const CharOffsets& o);
    CharOffsets(CharOffsets&& o) noexcept;
    CharOffsets& operator=(const CharOffsets& o);
    CharOffsets& operator=(CharOffsets&& o) noexcept;
    CharOffsets& operator=(std::initializer_list<uint32_t> values) {
        assign(values.begin(), values.end());
        return *this;
    }
    CharOffsets& operator=(const std::vector<uint32_t>& values) {
        assign(values.begin(), values.end());
        return *this;
    }
    ~CharOffsets() { release(); }

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    // Position of character i (i < size()).
    uint32_t operator[](size_t i) const {
        if (!runs_ || runs_[0].index == 0 || i < runs_[1].index) return base_ + static_cast<uint32_t>(i);
        return run_value(i);
    }
    uint32_t front() const { return base_; }
    uint32_t back() const {
        if (!runs_ || runs_[0].index == 0) return base_ + (size_ - 1);
        const Run& r = runs_[runs_[0].index];
        return r.base + (size_ - 1 - r.index);
    }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size_}; }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }

    void push_back(uint32_t v);
    void pop_back();
    void clear() {
        release();
        size_ = 0;
        base_ = 0;
    }
    // Replaces the list by [first, last); the breakpoint block is sized exactly.
    template <std::forward_iterator It>
    void assign(It first, It last) {
        clear();
        if (first == last) return;
        size_t breaks = 0;
        size_t n = 1;
        uint32_t prev = static_cast<uint32_t>(*first);
        for (It it = std::next(first); it != last; ++it, ++n) {
            const uint32_t v = static_cast<uint32_t>(*it);
            breaks += v != prev + 1;
            prev = v;
        }
        check_size(n);
        reserve_runs(breaks);
        base_ = static_cast<uint32_t>(*first);
        prev = base_;
        uint32_t count = 0;
        uint32_t i = 1;
        for (It it = std::next(first); it != last; ++it, ++i) {
            const uint32_t v = static_cast<uint32_t>(*it);
            if (v != prev + 1) runs_[++count] = Run{i, v};
            prev = v;
        }
        if (runs_) runs_[0].index = count;
        size_ = static_cast<uint32_t>(n);
    }
    // The positions as a plain list (for editing).
    std::vector<uint32_t> to_vector() const { return std::vector<uint32_t>(begin(), end()); }
    // Number of breakpoints kept (positions not one past the previous one).
    size_t breakpoint_count() const { return runs_ ? runs_[0].index : 0; }
    // Heap bytes held (the breakpoint block).
    size_t heap_bytes() const { return runs_ ? (size_t{runs_[0].base} + 1) * sizeof(Run) : 0; }
    // Drops any spare room of the breakpoint block.
    void shrink_to_fit();

    friend bool operator==(const CharOffsets& a, const CharOffsets& b);
    friend bool operator==(const CharOffsets& a, const std::vector<uint32_t>& b);

private:
    // From `index` on, character i sits at base + (i - index) (mod 2^32).
    // runs_[0] holds {count, capacity}; the runs follow at runs_[1..count].
    struct Run {
        uint32_t index;
        uint32_t base;
    };

    uint32_t run_value(size_t i) const;
    void reserve_runs(size_t n);
    void release();
    static void check_size(size_t n);

    uint32_t size_ = 0;
    uint32_t base_ = 0;  // position of character 0
    Run* runs_ = nullptr;  // null: no breakpoints
};

}  // namespace drel::model

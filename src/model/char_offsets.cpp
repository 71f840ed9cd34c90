#include "model/char_offsets.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace drel::model {

CharOffsets::CharOffsets(const CharOffsets& o) : size_(o.size_), base_(o.base_) {
    const size_t n = o.breakpoint_count();
    if (n == 0) return;
    reserve_runs(n);
    std::memcpy(runs_ + 1, o.runs_ + 1, n * sizeof(Run));
    runs_[0].index = static_cast<uint32_t>(n);
}

CharOffsets::CharOffsets(CharOffsets&& o) noexcept : size_(o.size_), base_(o.base_), runs_(o.runs_) {
    o.runs_ = nullptr;
    o.size_ = 0;
    o.base_ = 0;
}

CharOffsets& CharOffsets::operator=(const CharOffsets& o) {
    if (this != &o) {
        CharOffsets copy(o);
        *this = std::move(copy);
    }
    return *this;
}

CharOffsets& CharOffsets::operator=(CharOffsets&& o) noexcept {
    if (this != &o) {
        release();
        size_ = o.size_;
        base_ = o.base_;
        runs_ = o.runs_;
        o.runs_ = nullptr;
        o.size_ = 0;
        o.base_ = 0;
    }
    return *this;
}

uint32_t CharOffsets::run_value(size_t i) const {
    // The last run starting at or before i (the first run starts after 0, and
    // i is at or past it).
    const Run* first = runs_ + 1;
    const Run* last = first + runs_[0].index;
    const Run* r = std::upper_bound(first, last, i, [](size_t x, const Run& run) { return x < run.index; }) - 1;
    return r->base + static_cast<uint32_t>(i - r->index);
}

void CharOffsets::check_size(size_t n) {
    if (n >= std::numeric_limits<uint32_t>::max()) throw std::length_error("CharOffsets: too many characters");
}

void CharOffsets::reserve_runs(size_t n) {
    const size_t count = breakpoint_count();
    const size_t capacity = runs_ ? runs_[0].base : 0;
    if (n <= capacity) return;
    check_size(n);
    Run* fresh = new Run[n + 1];
    fresh[0] = Run{static_cast<uint32_t>(count), static_cast<uint32_t>(n)};
    if (count) std::memcpy(fresh + 1, runs_ + 1, count * sizeof(Run));
    delete[] runs_;
    runs_ = fresh;
}

void CharOffsets::release() {
    delete[] runs_;
    runs_ = nullptr;
}

void CharOffsets::push_back(uint32_t v) {
    if (size_ == 0) {
        base_ = v;
        size_ = 1;
        return;
    }
    check_size(size_ + size_t{1});
    if (v != back() + 1) {
        const size_t count = breakpoint_count();
        const size_t capacity = runs_ ? runs_[0].base : 0;
        if (count == capacity) reserve_runs(std::max<size_t>(4, 2 * capacity));
        runs_[count + 1] = Run{size_, v};
        runs_[0].index = static_cast<uint32_t>(count + 1);
    }
    ++size_;
}

void CharOffsets::pop_back() {
    if (size_ == 0) return;
    if (--size_ == 0) {
        clear();
        return;
    }
    size_t count = breakpoint_count();
    while (count > 0 && runs_[count].index >= size_) --count;
    if (count == 0) {
        release();
    } else {
        runs_[0].index = static_cast<uint32_t>(count);
    }
}

void CharOffsets::shrink_to_fit() {
    const size_t count = breakpoint_count();
    if (!runs_ || runs_[0].base == count) return;
    if (count == 0) {
        release();
        return;
    }
    Run* fresh = new Run[count + 1];
    std::memcpy(fresh, runs_, (count + 1) * sizeof(Run));
    fresh[0].base = static_cast<uint32_t>(count);
    delete[] runs_;
    runs_ = fresh;
}

bool operator==(const CharOffsets& a, const CharOffsets& b) {
    // Every list is held in its one canonical form (a breakpoint exactly
    // where a position is not one past the previous one).
    const size_t n = a.breakpoint_count();
    if (a.size_ != b.size_ || a.base_ != b.base_ || n != b.breakpoint_count()) return false;
    return n == 0 || std::memcmp(a.runs_ + 1, b.runs_ + 1, n * sizeof(CharOffsets::Run)) == 0;
}

bool operator==(const CharOffsets& a, const std::vector<uint32_t>& b) {
    return a.size() == b.size() && std::equal(b.begin(), b.end(), a.begin());
}

}  // namespace drel::model

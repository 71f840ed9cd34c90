#pragma once
// A list that is empty in almost every record holding it: one pointer wide,
// and no heap block at all while empty. When it has elements it holds a
// std::vector of its own, and it reads like one (it converts to
// `const std::vector<T>&`, compares with vectors, iterates with the
// vector's iterators).
//
// Writing goes through the usual vector calls (push_back, insert, erase,
// resize, assign, clear) or through `vec()`, which hands out the vector
// itself (creating an empty one if there was none).

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace drel::model {

template <class T>
class RareList {
public:
    using Vector = std::vector<T>;
    using value_type = T;
    using size_type = size_t;
    using difference_type = std::ptrdiff_t;
    using reference = T&;
    using const_reference = const T&;
    using iterator = typename Vector::iterator;
    using const_iterator = typename Vector::const_iterator;

    RareList() = default;
    RareList(std::initializer_list<T> values) { set(Vector(values)); }
    RareList(Vector values) { set(std::move(values)); }  // NOLINT: implicit by design
    RareList(const RareList& o) : p_(o.empty() ? nullptr : std::make_unique<Vector>(*o.p_)) {}
    RareList(RareList&&) noexcept = default;
    RareList& operator=(const RareList& o) {
        if (this != &o) p_ = o.empty() ? nullptr : std::make_unique<Vector>(*o.p_);
        return *this;
    }
    RareList& operator=(RareList&&) noexcept = default;
    RareList& operator=(Vector values) {
        set(std::move(values));
        return *this;
    }
    RareList& operator=(std::initializer_list<T> values) {
        set(Vector(values));
        return *this;
    }

    size_t size() const { return p_ ? p_->size() : 0; }
    bool empty() const { return !p_ || p_->empty(); }
    size_t capacity() const { return p_ ? p_->capacity() : 0; }
    const T& operator[](size_t i) const { return (*p_)[i]; }
    T& operator[](size_t i) { return (*p_)[i]; }
    const T& front() const { return p_->front(); }
    T& front() { return p_->front(); }
    const T& back() const { return p_->back(); }
    T& back() { return p_->back(); }
    const T* data() const { return p_ ? p_->data() : nullptr; }
    T* data() { return p_ ? p_->data() : nullptr; }
    const_iterator begin() const { return p_ ? p_->cbegin() : none().cbegin(); }
    const_iterator end() const { return p_ ? p_->cend() : none().cend(); }
    iterator begin() { return p_ ? p_->begin() : none().begin(); }
    iterator end() { return p_ ? p_->end() : none().end(); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }

    // The elements as a vector (a shared empty one when there are none).
    const Vector& vec() const { return p_ ? *p_ : none(); }
    operator const Vector&() const { return vec(); }  // NOLINT: implicit by design
    // The vector itself, for writing (created empty when absent).
    Vector& vec() {
        if (!p_) p_ = std::make_unique<Vector>();
        return *p_;
    }

    void push_back(const T& v) { vec().push_back(v); }
    void push_back(T&& v) { vec().push_back(std::move(v)); }
    template <class... A>
    T& emplace_back(A&&... a) {
        return vec().emplace_back(std::forward<A>(a)...);
    }
    template <class... A>
    iterator insert(const_iterator pos, A&&... a) {
        const auto at = pos - cbegin();
        Vector& v = vec();
        return v.insert(v.cbegin() + at, std::forward<A>(a)...);
    }
    iterator erase(const_iterator pos) {
        const auto at = pos - cbegin();
        return p_->erase(p_->cbegin() + at);
    }
    iterator erase(const_iterator first, const_iterator last) {
        if (first == last) return begin() + (first - cbegin());
        const auto a = first - cbegin();
        const auto b = last - cbegin();
        return p_->erase(p_->cbegin() + a, p_->cbegin() + b);
    }
    void pop_back() { p_->pop_back(); }
    void clear() { p_.reset(); }
    void resize(size_t n) {
        if (n == 0) clear();
        else vec().resize(n);
    }
    void resize(size_t n, const T& v) {
        if (n == 0) clear();
        else vec().resize(n, v);
    }
    template <class... A>
    void assign(A&&... a) {
        vec().assign(std::forward<A>(a)...);
        if (p_->empty()) p_.reset();
    }
    void reserve(size_t n) {
        if (n) vec().reserve(n);
    }
    void shrink_to_fit() {
        if (p_ && p_->empty()) p_.reset();
        else if (p_) p_->shrink_to_fit();
    }

    friend bool operator==(const RareList& a, const RareList& b) { return a.vec() == b.vec(); }
    friend bool operator==(const RareList& a, const Vector& b) { return a.vec() == b; }

private:
    // The shared empty vector that stands for an absent one; never written.
    static Vector& none() {
        static Vector empty;
        return empty;
    }
    void set(Vector v) {
        if (v.empty()) p_.reset();
        else p_ = std::make_unique<Vector>(std::move(v));
    }

    std::unique_ptr<Vector> p_;
};

// Removes the elements matching `pred`; returns how many were removed.
template <class T, class Pred>
size_t erase_if(RareList<T>& list, Pred pred) {
    if (list.empty()) return 0;
    const size_t n = std::erase_if(list.vec(), pred);
    if (list.empty()) list.clear();
    return n;
}

}  // namespace drel::model

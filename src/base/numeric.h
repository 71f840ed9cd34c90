#pragma once
// Saturating float-to-integer conversion and checked integer arithmetic.

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <type_traits>

namespace drel::base {

// Converts a floating value to an integer type the way lengths are converted
// everywhere: truncation toward zero, saturation at the type's limits, NaN
// giving 0.
template <typename I, typename F>
constexpr I saturating_cast(F v) {
    static_assert(std::is_integral_v<I> && std::is_floating_point_v<F>);
    if (std::isnan(v)) return 0;
    constexpr auto lo = std::numeric_limits<I>::min();
    constexpr auto hi = std::numeric_limits<I>::max();
    if (v <= static_cast<F>(lo)) return lo;
    // static_cast<F>(hi) may round up to 2^N; anything at or above it saturates.
    if (v >= static_cast<F>(hi)) return hi;
    return static_cast<I>(v);
}

inline int32_t to_i32(double v) { return saturating_cast<int32_t>(v); }
inline uint32_t to_u32(double v) { return saturating_cast<uint32_t>(v); }
inline int64_t to_i64(double v) { return saturating_cast<int64_t>(v); }
// Rounds to nearest (halves away from zero), then saturates.
inline int32_t round_i32(double v) { return saturating_cast<int32_t>(std::round(v)); }

template <typename T>
constexpr std::optional<T> checked_add(T a, T b) {
    T r;
    if (__builtin_add_overflow(a, b, &r)) return std::nullopt;
    return r;
}
template <typename T>
constexpr std::optional<T> checked_sub(T a, T b) {
    T r;
    if (__builtin_sub_overflow(a, b, &r)) return std::nullopt;
    return r;
}
template <typename T>
constexpr std::optional<T> checked_mul(T a, T b) {
    T r;
    if (__builtin_mul_overflow(a, b, &r)) return std::nullopt;
    return r;
}
template <typename T>
constexpr T saturating_add(T a, T b) {
    T r;
    if (!__builtin_add_overflow(a, b, &r)) return r;
    if constexpr (std::is_signed_v<T>) return b < 0 ? std::numeric_limits<T>::min() : std::numeric_limits<T>::max();
    return std::numeric_limits<T>::max();
}
template <typename T>
constexpr T saturating_sub(T a, T b) {
    T r;
    if (!__builtin_sub_overflow(a, b, &r)) return r;
    if constexpr (std::is_signed_v<T>) return b > 0 ? std::numeric_limits<T>::min() : std::numeric_limits<T>::max();
    return std::numeric_limits<T>::min();
}
template <typename T>
constexpr T saturating_mul(T a, T b) {
    T r;
    if (!__builtin_mul_overflow(a, b, &r)) return r;
    if constexpr (std::is_signed_v<T>) return ((a < 0) != (b < 0)) ? std::numeric_limits<T>::min() : std::numeric_limits<T>::max();
    return std::numeric_limits<T>::max();
}

// HWPUNIT (1/7200 inch) to pixels at a dpi: multiply first, divide second.
constexpr double hwpunit_to_px(double v, double dpi) { return v * dpi / 7200.0; }
constexpr double px_to_hwpunit(double px, double dpi) { return px * 7200.0 / dpi; }

}  // namespace drel::base

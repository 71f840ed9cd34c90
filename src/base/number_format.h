#pragma once
// Locale-independent number text.
//
// Default form of an f64: the shortest decimal text that reads back as the
// same value, never with an exponent, without a decimal point when integral;
// "-0" for negative zero, "NaN", "inf", "-inf". Fixed form: exactly N
// decimals, rounded to nearest with ties to even on the exact binary value.

#include <cstdint>
#include <string>

namespace drel::base {

std::string format_f64(double v);
void append_f64(std::string& out, double v);

std::string format_fixed(double v, int decimals);
void append_fixed(std::string& out, double v, int decimals);

// f32 in its own shortest form (as a float, not widened to double).
std::string format_f32(float v);

}  // namespace drel::base

/*
 * Turns floating-point values into locale-independent decimal text with std::to_chars. The append
 * functions write digits to a stack buffer and then append them, and the double format functions
 * call them on an empty string. NaN and infinities are settled before to_chars, so the buffers
 * hold finite numbers only.
 */
#include "base/number_format.h"

#include <charconv>
#include <cmath>

namespace drel::base {
namespace {

bool append_special(std::string& out, double v) {
    if (std::isnan(v)) {
        out += "NaN";
        return true;
    }
    if (std::isinf(v)) {
        out += v < 0 ? "-inf" : "inf";
        return true;
    }
    return false;
}

}  // namespace

void append_f64(std::string& out, double v) {
    if (append_special(out, v)) return;
    // Fixed notation of the largest double needs 309 integer digits; the
    // smallest subnormal 1074 fraction digits plus "-0.".
    char buf[1100];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    out.append(buf, r.ptr);
}

std::string format_f64(double v) {
    std::string s;
    append_f64(s, v);
    return s;
}

void append_fixed(std::string& out, double v, int decimals) {
    if (append_special(out, v)) return;
    if (decimals < 0) decimals = 0;
    // With 309 integer digits, a sign, a point and 400 decimals the text has at most 711
    // characters, so it fits buf and r.ec needs no check.
    if (decimals > 400) decimals = 400;
    char buf[800];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    out.append(buf, r.ptr);
}

std::string format_fixed(double v, int decimals) {
    std::string s;
    append_fixed(s, v, decimals);
    return s;
}

std::string format_f32(float v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
    char buf[200];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    return std::string(buf, r.ptr);
}

}  // namespace drel::base

// Small questions the page builders ask of runs and arrays.

#include <cmath>

#include <nlohmann/json.hpp>

#include "smart_export/builders.h"

namespace drel::smart_export {

// Reads sizes and heights out of JSON values without changing them and hands back plain numbers or
// flags, so input of the wrong kind turns into a default and not into an error.
double read_positioned_vertical_size(const Json& run, std::string_view vertical, double v) {
    if (text_member(run, "vertical") != vertical) return v;
    const auto s = number_member(run, "size");
    if (!s) return v;
    const double need = std::ceil(2.0 * *s / 3.0 + 2.0);
    // Size 12 needs ceil(8 + 2) = 10, which replaces a NaN v and can otherwise only raise it.
    return std::isnan(v) ? need : std::fmax(v, need);
}

bool has_invalid_size(const Json& values) {
    if (!values.is_array()) return false;
    for (const Json& v : values) {
        if (!v.is_number()) return true;
        const double d = v.get<double>();
        // Zero fails and exactly 10000 passes.
        if (!std::isfinite(d) || !(d > 0) || d > 10000) return true;
    }
    return false;
}

double sum_of_numbers(const Json& values) {
    double sum = 0;
    if (values.is_array())
        for (const Json& v : values)
            if (v.is_number()) sum += v.get<double>();
    return sum;
}

double sum_of_heights(const Json& values) {
    double sum = 0;
    if (values.is_array())
        for (const Json& v : values) sum += number_member(v, "height").value_or(0.0);
    return sum;
}

// Keeps one entry per element, so positions still match the array; a non-number becomes -1.
std::vector<double> numbers_or_minus_one(const Json& values) {
    std::vector<double> out;
    if (values.is_array())
        for (const Json& v : values) out.push_back(v.is_number() ? v.get<double>() : -1.0);
    return out;
}

Json json_string_value(std::string_view text) { return Json(std::string(text)); }

}  // namespace drel::smart_export

// Chart label formatting on arbitrary format codes and numbers: the first
// byte chooses the date system and whether a scale is given, the next 16
// bytes are the number and the scale (any bit pattern: NaN, infinities and
// subnormals included), the rest is the format code. Every label stays
// within three times the code's length plus 512 bytes, and a code that is
// valid UTF-8 gives valid UTF-8.
#include <cstdint>
#include <cstdlib>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "base/utf.h"
#include "docx/read/chart/number_format.h"

using namespace tressel::docx;

static void check(bool ok) {
    if (!ok) std::abort();
}

static void check_label(const std::string& label, std::string_view code, bool utf8) {
    check(label.size() <= 3 * code.size() + 512);
    if (utf8) check(drel::base::is_valid_utf8(label));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 17 || size > 4096) return 0;
    const uint8_t flags = data[0];
    double value = 0, step = 0;
    std::memcpy(&value, data + 1, sizeof value);
    std::memcpy(&step, data + 9, sizeof step);
    const std::string_view code(reinterpret_cast<const char*>(data + 17), size - 17);
    const bool date1904 = flags & 1;
    const std::optional<double> scale = (flags & 2) ? std::optional(step) : std::nullopt;
    const bool utf8 = drel::base::is_valid_utf8(code);

    check_label(format_number(value, code, scale), code, utf8);
    check_label(format_chart_value(value, code, scale, date1904), code, utf8);
    // Serials inside the date range reach the date writer whatever the bytes say.
    const double serial = std::fabs(std::fmod(value, 2'958'466.0));
    if (std::isfinite(serial)) check_label(format_chart_value(serial, code, scale, date1904), code, utf8);
    for (std::string_view section : split_format_sections(code)) {
        check(count_format_decimals(section) <= 12);
        check_label(render_format_section(section, value, scale), code, utf8);
    }
    return 0;
}

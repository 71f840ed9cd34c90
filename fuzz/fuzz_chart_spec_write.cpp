// Chart descriptions built from arbitrary bytes, sanitised and written:
// sanitising twice changes nothing, both part modes read back as XML, and a
// workbook that can be made matches itself and not a changed spec. Bytes
// whose first is 0xFF are taken as a kept workbook package instead, tested
// against a fixed spec.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "doc/chart_spec.h"
#include "docx/write/chart_part.h"
#include "docx/write/chart_workbook.h"
#include "docx/xml.h"

using namespace tressel;

static void check(bool ok) {
    if (!ok) std::abort();
}

namespace {

// A cursor over bytes it does not own; p and n move together. Reading past the end is allowed and
// gives zeros, so a short input still describes a complete spec.
struct Bytes {
    const uint8_t* p;
    size_t n;
    uint8_t u8() {
        if (n == 0) return 0;
        --n;
        return *p++;
    }
    uint16_t u16() { return static_cast<uint16_t>(u8() | u8() << 8); }
    double f64() {
        uint64_t bits = 0;
        // The first byte is the lowest: 00 00 00 00 00 00 F0 3F gives 1.0. The bits are copied as
        // they are, so NaN and infinities come out too.
        for (int i = 0; i < 8; ++i) bits |= static_cast<uint64_t>(u8()) << (8 * i);
        double d;
        std::memcpy(&d, &bits, 8);
        return d;
    }
    float f32() {
        uint32_t bits = 0;
        for (int i = 0; i < 4; ++i) bits |= static_cast<uint32_t>(u8()) << (8 * i);
        float f;
        std::memcpy(&f, &bits, 4);
        return f;
    }
    std::string text() {
        // min takes n by reference, so it compares with the count left after u8() has taken the
        // length byte. A length of 200 with 5 bytes left gives a 5-byte string, which need not be
        // UTF-8.
        const size_t len = std::min<size_t>(u8(), n);
        std::string s(reinterpret_cast<const char*>(p), len);
        p += len;
        n -= len;
        return s;
    }
};

// A set bit takes its bytes from b and a clear bit takes none, so the order of these lines is the
// input layout; moving one changes what an existing input means.
doc::ChartAreaFormat area(Bytes& b) {
    doc::ChartAreaFormat f;
    const uint16_t bits = b.u16();
    if (bits & 1) f.fill = doc::Rgb{b.u8(), b.u8(), b.u8()};
    if (bits & 2) f.gradient_end = doc::Rgb{b.u8(), b.u8(), b.u8()};
    if (bits & 4) f.gradient_angle = b.f32();
    if (bits & 8) f.line = doc::Rgb{b.u8(), b.u8(), b.u8()};
    if (bits & 16) f.line_width = b.f32();
    // Braced initialisers are evaluated left to right, which fixes the order of the reads. Only
    // one colour byte is drawn; the other two channels stay 0.
    if (bits & 32) f.effects.shadow = doc::Shadow{doc::Rgb{b.u8(), 0, 0}, b.f32(), b.f32(), b.f32(), b.f32(), bool(b.u8() & 1)};
    if (bits & 64) f.effects.glow = doc::Glow{doc::Rgb{0, b.u8(), 0}, b.f32(), b.f32()};
    if (bits & 128) f.effects.soft_edge = b.f32();
    if (bits & 256) f.text_color = doc::Rgb{b.u8(), b.u8(), b.u8()};
    if (bits & 512) f.font_size = b.f32();
    if (bits & 1024) f.layout = doc::Quad{b.f32(), b.f32(), b.f32(), b.f32()};
    f.overlay = bits & 2048;
    return f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The size test guards data[0]. Taking 0xFF away from the spec path loses no chart kind: 255 %
    // 25 is 5, which a first byte of 5 gives as well.
    if (size > 0 && data[0] == 0xFF) {
        doc::ChartSpec fixed;
        fixed.categories = {"a", "b"};
        fixed.series = {{"S", {1.0, 2.0}}};
        (void)docx::chart_workbook_matches(std::span<const uint8_t>(data + 1, size - 1), fixed);
        return 0;
    }
    Bytes b{data, size};
    doc::ChartSpec s;
    s.kind = static_cast<doc::ChartKind>(b.u8() % 25);
    const uint8_t flags = b.u8();
    s.categories.resize(b.u16() % 5'000);
    // Up to 4,999 categories exist before one is read; the loop stops when the bytes run out and
    // the rest stay empty, so a few bytes can still make a long list.
    for (size_t i = 0; i < s.categories.size() && b.n; ++i) s.categories[i] = b.text();
    s.series.resize(b.u8() % 40);
    for (auto& ser : s.series) {
        ser.name = b.text();
        ser.values.resize(b.u16() % 4'100);
        // One byte per value says whether its bits follow: odd reads eight more, even leaves the
        // value as resize made it.
        for (auto& v : ser.values)
            if (b.n && (b.u8() & 1)) v = b.f64();
    }
    if (flags & 1) s.title = b.text();
    if (flags & 2) s.legend = static_cast<doc::LegendPosition>(b.u8() % 4);
    s.data_labels = flags & 4;
    if (flags & 8) s.options.gap_width = b.u16();
    // The cast makes negative overlaps reachable: 0xFFFF becomes -1.
    if (flags & 16) s.options.overlap = static_cast<int16_t>(b.u16());
    if (flags & 32) s.options.hole_size = b.u8();
    if (flags & 64) s.options.value_format = b.text();
    if (flags & 128) {
        s.options.value_min = b.f64();
        s.options.value_max = b.f64();
        s.options.value_major_unit = b.f64();
        s.options.first_slice_angle = b.u16();
    }
    const uint8_t fmt = b.u8();
    if (fmt & 1) s.formatting.style = b.u8();
    if (fmt & 2) s.formatting.chart = area(b);
    if (fmt & 4) s.formatting.plot = area(b);
    if (fmt & 8) s.formatting.title = area(b);
    if (fmt & 16) s.formatting.legend = area(b);
    // Counted apart from s.series, so there may be more formats than series or fewer.
    s.formatting.series.resize(b.u8() % 8);
    for (auto& f : s.formatting.series) f = area(b);

    const doc::ChartSpec canonical = doc::sanitized_chart_spec(s);
    check(doc::sanitized_chart_spec(canonical) == canonical);
    for (bool reference : {false, true}) {
        const std::string part = docx::write_chart_part(canonical, reference ? std::optional<std::string_view>("rId1")
                                                                             : std::nullopt);
        check(docx::read_xml_limited(part).has_value());
        // A second write must give the same text, which catches output that depends on state left
        // by the first.
        check(part == docx::write_chart_part(canonical, reference ? std::optional<std::string_view>("rId1")
                                                                  : std::nullopt));
    }
    // Every canonical spec has its workbook.
    auto pkg = docx::build_chart_workbook_package(canonical);
    check(pkg.has_value());
    {
        check(docx::chart_workbook_matches(*pkg, canonical));
        if (!canonical.series.empty()) {
            doc::ChartSpec other = canonical;
            // Adding a letter changes any name, an empty one included, so a matcher that accepts
            // everything fails here.
            other.series[0].name += "x";
            check(!docx::chart_workbook_matches(*pkg, other));
        }
    }
    return 0;
}

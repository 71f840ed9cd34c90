/*
 * Answers small questions about text and geometry without keeping results between calls; the one
 * lasting object is a character iterator per thread. A split position goes through ICU's grapheme
 * rules first and then through a stricter syllable test, which callers with their own iterator can
 * enter directly. The remaining functions turn angles, spans and spacing markup into plain
 * numbers. Out-of-range numbers are mostly clamped, and missing markup gives no value.
 */
#include "docx/drawing/smartart_geometry.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

#include <unicode/brkiter.h>
#include <unicode/utext.h>

#include "base/utf.h"
#include "docx/values.h"

namespace tressel::docx {

namespace {

constexpr double kDeg = std::numbers::pi / 180.0;

// One character iterator a thread, reused.
icu::BreakIterator* character_iterator() {
    // Built on a thread's first call. If ICU fails then, the null pointer is kept for the life of
    // the thread and creation is not tried again.
    thread_local std::unique_ptr<icu::BreakIterator> it = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> b(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        return U_SUCCESS(status) ? std::move(b) : nullptr;
    }();
    return it.get();
}

// `pos` is a byte offset, which is how a UText over UTF-8 counts. ICU takes it as a 32-bit number,
// hence the size limit. When the iterator cannot be used the answer is true, leaving the decision
// to the syllable test of the caller.
bool is_grapheme_boundary(std::string_view text, size_t pos) {
    icu::BreakIterator* it = character_iterator();
    if (it == nullptr || text.size() > static_cast<size_t>(INT32_MAX)) return true;
    UErrorCode status = U_ZERO_ERROR;
    UText* ut = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
    if (U_FAILURE(status)) return true;
    it->setText(ut, status);
    const bool boundary = U_FAILURE(status) || it->isBoundary(static_cast<int32_t>(pos));
    // Leave the iterator on an empty text so it keeps nothing of the caller's.
    it->setText(icu::UnicodeString());
    utext_close(ut);
    return boundary;
}

bool is_continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Needs pos > 0. Steps back over continuation bytes, at most four bytes in all, so malformed text
// cannot send it further: with a three-byte character ending at pos 3, start goes 2, 1, 0.
char32_t char_before(std::string_view text, size_t pos) {
    size_t start = pos - 1;
    while (start > 0 && pos - start < 4 && is_continuation(static_cast<unsigned char>(text[start]))) --start;
    return drel::base::decode_utf8(text, start);
}

// Both ends of a range are included; a single code point is written as a pair of equal values.
bool stays_with_syllable(char32_t c) {
    static constexpr std::pair<char32_t, char32_t> kRanges[] = {
        {0x102B, 0x103E}, {0x1056, 0x1059}, {0x105E, 0x1060}, {0x1062, 0x1064}, {0x1067, 0x106D},
        {0x1071, 0x1074}, {0x1082, 0x108D}, {0x108F, 0x108F}, {0x109A, 0x109D}, {0x17B4, 0x17D1},
        {0x17D3, 0x17D3}, {0x17DD, 0x17DD}, {0x1A55, 0x1A5E}, {0x1A61, 0x1A7C}, {0x1A7F, 0x1A7F},
        {0xA9E5, 0xA9E5}, {0xAA7B, 0xAA7D},
    };
    return std::ranges::any_of(kRanges, [c](auto r) { return c >= r.first && c <= r.second; });
}

}  // namespace

bool is_cluster_break(std::string_view text, size_t pos) {
    if (pos == 0 || pos >= text.size()) return true;
    // A position inside a UTF-8 sequence is refused before ICU is asked.
    if (is_continuation(static_cast<unsigned char>(text[pos]))) return false;
    return is_grapheme_boundary(text, pos) && is_cluster_break_at_boundary(text, pos);
}

bool is_cluster_break_at_boundary(std::string_view text, size_t pos) {
    if (pos == 0 || pos >= text.size()) return true;
    if (is_continuation(static_cast<unsigned char>(text[pos]))) return false;
    const char32_t before = char_before(text, pos);
    // These three signs join the next consonant to the one before, so a cut right after them would
    // break the stack.
    if (before == 0x1039 || before == 0x17D2 || before == 0x1A60) return false;
    size_t at = pos;
    return !stays_with_syllable(drel::base::decode_utf8(text, at));
}

bool is_wrap_space(char32_t c) {
    // Both exclusions must come before the general test, because Unicode counts line terminators
    // and no-break spaces as white space too.
    if ((c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029) return false;
    if (c == 0xA0 || c == 0x2007 || c == 0x202F) return false;
    return drel::base::is_unicode_white_space(c);
}

std::vector<doc::GraphicTextSpan> line_spans(std::span<const doc::GraphicTextSpan> spans, uint64_t a, uint64_t b) {
    std::vector<doc::GraphicTextSpan> out;
    for (const doc::GraphicTextSpan& s : spans) {
        // Ranges are half-open, so a span that only touches the line's edge is dropped. For the
        // line [5, 8) a span [3, 10) becomes [0, 3).
        if (!(s.end > a && s.start < b)) continue;
        doc::GraphicTextSpan c = s;
        c.start = std::max(s.start, a) - a;
        c.end = std::min(s.end, b) - a;
        out.push_back(std::move(c));
    }
    return out;
}

std::array<PointD, 5> pentagon_points(double rx, double ry) {
    std::array<PointD, 5> out{};
    for (int i = 0; i < 5; ++i) {
        // Starting at -90 degrees gives (rx, 0), the top centre, since y grows downwards; each
        // step adds 72 degrees.
        const double t = (72.0 * i - 90.0) * kDeg;
        out[static_cast<size_t>(i)] = {rx + rx * std::cos(t), ry + ry * std::sin(t)};
    }
    return out;
}

void append_arc_points(std::vector<PointD>& out, const ArcSpec& arc) { arc_points(arc, std::nullopt, out); }

// Points win over a percentage, but an unreadable points value falls through to it. A points value
// of 600 gives 6 times `factor`; a percentage value of 20000 gives 0.2 times `base`. Negative
// numbers become 0.
std::optional<float> read_text_spacing(const XmlElement* p_pr, std::string_view name, float base, float factor) {
    const XmlElement* spacing = p_pr != nullptr ? xml_find_child(*p_pr, name) : nullptr;
    if (spacing == nullptr) return std::nullopt;
    if (const XmlElement* pts = xml_find_child(*spacing, "a:spcPts"))
        if (auto v = xml_attr(*pts, "val"))
            if (auto n = parse_xml_int(*v))
                return factor * static_cast<float>(std::clamp(static_cast<double>(*n) / 100.0, 0.0, 1000.0));
    if (const XmlElement* pct = xml_find_child(*spacing, "a:spcPct"))
        if (auto v = xml_attr(*pct, "val"))
            if (auto n = parse_xml_int(*v))
                return base * static_cast<float>(std::clamp(static_cast<double>(*n) / 100000.0, 0.0, 10.0));
    return std::nullopt;
}

std::vector<size_t> radial_satellites(std::span<const std::optional<size_t>> parents, size_t from, size_t to) {
    std::vector<size_t> out;
    // An end past the list is cut back, so `parents` is not read out of range; from >= to gives an
    // empty result.
    to = std::min(to, parents.size());
    for (size_t i = from; i < to; ++i)
        if (!parents[i] || *parents[i] == 0) out.push_back(i);
    return out;
}

std::optional<std::string_view> diagram_point_type(const XmlElement& pt) {
    for (const XmlAttribute& a : pt.attributes)
        if (a.name == "type") return a.value;
    return std::nullopt;
}

// A 100 x 50 box turned by 90 degrees fills 50 x 100, so the result is (-25, 25). Sides are
// clamped to 0..4000, and a non-finite side or rotation counts as 0.
std::pair<float, float> rotated_extent_offsets(float rotation, float w, float h) {
    double r = std::isfinite(rotation) ? std::fmod(static_cast<double>(rotation), 360.0) : 0.0;
    if (r < 0) r += 360.0;
    // Adding 360 to a tiny negative remainder can round to exactly 360, which is brought back to
    // 0.
    if (!(r >= 0 && r < 360)) r = 0;
    const auto size = [](float v) { return std::isfinite(v) ? std::clamp(static_cast<double>(v), 0.0, 4000.0) : 0.0; };
    const double ww = size(w), hh = size(h);
    const double s = std::abs(std::sin(r * kDeg)), c = std::abs(std::cos(r * kDeg));
    return {static_cast<float>((c * ww + s * hh - ww) / 2), static_cast<float>((s * ww + c * hh - hh) / 2)};
}

}  // namespace tressel::docx

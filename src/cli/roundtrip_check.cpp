/*
 * Measures how far two versions of a document agree, as stored streams, as records, as rendered
 * pages and as report text. Stream views are built first and have compression undone, so the same
 * content packed differently is no difference; the DocInfo view can then go on to the record
 * comparison. Page comparison renders both documents and tolerates tiny numeric noise in the
 * markup. The comparisons that return lists report agreement as an empty list, and the functions
 * share no state.
 */
#include "cli/roundtrip_check.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string_view>

#include <fmt/format.h>

#include "base/inflate.h"
#include "cli/reports.h"
#include "document_core/page_rendering.h"
#include "parser/bin_data_loader.h"
#include "parser/record.h"
#include "platform/cfb.h"
#include "serializer/section_controls.h"

namespace drel::cli {
namespace {

bool is_record_stream(std::string_view path) { return path == "/DocInfo" || path.starts_with("/BodyText/"); }

// Inflated bytes count only when the compressed stream reached its end; a failed or partial
// inflate gives back the stored bytes unchanged.
std::vector<uint8_t> inflated_or_stored(std::vector<uint8_t> stored) {
    auto plain = base::inflate(stored, base::InflateFormat::Raw);
    if (plain && plain->stream_end) return std::move(plain->bytes);
    return stored;
}

// When one input is the beginning of the other, the offset is the shorter length: 3 and 5 bytes
// with a common start give "3 vs 5 bytes, first difference at 3". Equal inputs would give their
// size as the offset, so callers test for inequality first.
std::string first_difference(std::span<const uint8_t> a, std::span<const uint8_t> b) {
    const size_t n = std::min(a.size(), b.size());
    size_t i = 0;
    while (i < n && a[i] == b[i]) ++i;
    if (a.size() == b.size()) return fmt::format("{} bytes, first difference at {}", a.size(), i);
    return fmt::format("{} vs {} bytes, first difference at {}", a.size(), b.size(), i);
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The length of the decimal number at the front of `s` (optional sign,
// digits, optional fraction), 0 when there is none.
size_t number_length(std::string_view s) {
    size_t i = 0;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
    const size_t digits = i;
    while (i < s.size() && is_digit(s[i])) ++i;
    bool any = i > digits;
    if (i < s.size() && s[i] == '.') {
        const size_t frac = ++i;
        while (i < s.size() && is_digit(s[i])) ++i;
        any = any || i > frac;
    }
    // A sign or a dot alone is no number, while "5." and ".5" both have length 2. An exponent is
    // not part of the number.
    return any ? i : 0;
}

}  // namespace

// Walks both texts with an index each, because equal values may be written with different lengths.
// Outside tags the bytes must match exactly; inside a tag, numbers that start at the same step are
// compared by value and everything else byte by byte.
bool svgs_alike(std::string_view a, std::string_view b) {
    constexpr double kNoise = 1e-6;
    size_t i = 0, j = 0;
    bool in_tag = false;  // numbers of the markup, not of the text drawn
    while (i < a.size() && j < b.size()) {
        if (!in_tag) {
            if (a[i] != b[j]) return false;
            in_tag = a[i] == '<';
            ++i;
            ++j;
            continue;
        }
        if (a[i] == '>' && b[j] == '>') in_tag = false;
        // A number starts here when it does not continue a name (so the
        // digits of "x2" are compared as text).
        const bool after_word_a = i > 0 && (std::isalnum(static_cast<unsigned char>(a[i - 1])) || a[i - 1] == '.');
        const bool after_word_b = j > 0 && (std::isalnum(static_cast<unsigned char>(b[j - 1])) || b[j - 1] == '.');
        const size_t na = after_word_a ? 0 : number_length(a.substr(i));
        const size_t nb = after_word_b ? 0 : number_length(b.substr(j));
        if (na > 0 && nb > 0) {
            const std::string x(a.substr(i, na)), y(b.substr(j, nb));
            if (x != y) {
                const double dx = std::strtod(x.c_str(), nullptr), dy = std::strtod(y.c_str(), nullptr);
                // "12.5" and "12.50" agree, 1.000000 and 1.000002 do not. The negated test also
                // rejects a NaN, which two numbers too large for a double would give when
                // subtracted.
                if (!(std::fabs(dx - dy) < kNoise)) return false;
            }
            i += na;
            j += nb;
            continue;
        }
        if (a[i] != b[j]) return false;
        ++i;
        ++j;
    }
    // Both texts must be used up, otherwise a drawing cut short would pass as like the full one.
    return i == a.size() && j == b.size();
}

std::expected<std::vector<StreamView>, std::string> hwp5_stream_views(std::span<const uint8_t> file) {
    auto cf = platform::CompoundFile::open(file, platform::CfbMode::Strict);
    if (!cf) return std::unexpected(cf.error());
    bool compressed = false;
    // Bit 0 of the byte at offset 36 is the compression flag. If the header is missing or too
    // short the flag stays false, and DocInfo and section streams are left as stored.
    if (auto header = cf->read("/FileHeader"); header && header->size() >= 40) compressed = ((*header)[36] & 1) != 0;
    std::vector<StreamView> out;
    for (const auto& e : cf->walk()) {
        if (e.object_type != platform::CfbObjectType::Stream) continue;
        auto bytes = cf->read(e.index);
        // One unreadable stream fails the whole call, so a returned list is never missing a stream
        // silently.
        if (!bytes) return std::unexpected(fmt::format("{}: {}", e.path, bytes.error()));
        StreamView v{e.path, std::move(*bytes)};
        if (compressed && is_record_stream(v.path)) v.bytes = inflated_or_stored(std::move(v.bytes));
        // BinData is decoded whatever the header flag says; when decoding yields nothing the bytes
        // stay as read.
        if (v.path.starts_with("/BinData/"))
            if (auto item = parser::decode_bin_data_stream(v.bytes, UINT64_MAX, true)) v.bytes = std::move(*item);
        out.push_back(std::move(v));
    }
    return out;
}

std::vector<std::string> compare_stream_views(const std::vector<StreamView>& a, const std::vector<StreamView>& b) {
    // Points into `b`, which outlives the map. Matched paths are erased as they are found, so what
    // remains at the end is only in the second file. Differences therefore come in the order of
    // `a`, followed by the leftovers in path order.
    std::map<std::string, const StreamView*> in_b;
    for (const auto& v : b) in_b[v.path] = &v;
    std::vector<std::string> out;
    for (const auto& v : a) {
        auto it = in_b.find(v.path);
        if (it == in_b.end()) {
            out.push_back(fmt::format("{}: only in the first file", v.path));
            continue;
        }
        if (v.bytes != it->second->bytes)
            out.push_back(fmt::format("{}: {}", v.path, first_difference(v.bytes, it->second->bytes)));
        in_b.erase(it);
    }
    for (const auto& [path, v] : in_b) out.push_back(fmt::format("{}: only in the second file", path));
    return out;
}

std::vector<RecordDifference> compare_record_streams(std::span<const uint8_t> a, std::span<const uint8_t> b) {
    auto ra = parser::read_records(a);
    auto rb = parser::read_records(b);
    if (!ra || !rb) return {{0, 0, "record stream does not split into records"}};
    std::vector<RecordDifference> out;
    const size_t n = std::min(ra->size(), rb->size());
    for (size_t i = 0; i < n; ++i) {
        const auto& x = (*ra)[i];
        const auto& y = (*rb)[i];
        // Records are paired by position, with no search for a better match, so after an inserted
        // record the later pairs are one place off. Payloads of a pair with unlike tag or level
        // are not compared.
        if (x.tag_id != y.tag_id || x.level != y.level) {
            out.push_back({i, x.tag_id,
                           fmt::format("tag/level {}/{} vs {}/{}", x.tag_id, x.level, y.tag_id, y.level)});
            continue;
        }
        const std::span<const uint8_t> px = x.data, py = y.data;
        if (!std::equal(px.begin(), px.end(), py.begin(), py.end()))
            out.push_back({i, x.tag_id, first_difference(px, py)});
    }
    // The index is that of the first record without a partner: 10 against 12 records gives index
    // 10, with tag 0 as no single record is meant.
    if (ra->size() != rb->size())
        out.push_back({n, 0, fmt::format("record count {} vs {}", ra->size(), rb->size())});
    return out;
}

std::expected<std::vector<uint8_t>, std::string> hwp5_doc_info_stream(std::span<const uint8_t> file) {
    auto views = hwp5_stream_views(file);
    if (!views) return std::unexpected(views.error());
    for (auto& v : *views)
        if (v.path == "/DocInfo") return std::move(v.bytes);
    return std::unexpected("no /DocInfo stream");
}

std::vector<std::string> compare_page_svgs(core::DocumentCore& a, core::DocumentCore& b) {
    std::vector<std::string> out;
    const uint32_t na = core::page_count(a), nb = core::page_count(b);
    if (na != nb) out.push_back(fmt::format("page count {} vs {}", na, nb));
    // Only pages both sides have are rendered; surplus pages show up in the count line alone.
    // Pages count from 0 here and from 1 in the messages.
    for (uint32_t p = 0; p < std::min(na, nb); ++p) {
        auto sa = core::render_page_svg(a, p);
        auto sb = core::render_page_svg(b, p);
        if (!sa || !sb) {
            // A page that fails to render on both sides is passed over without a line.
            if (sa.has_value() != sb.has_value()) out.push_back(fmt::format("page {}: renders on one side only", p + 1));
            continue;
        }
        // Exact equality is tried first to spare the slower walk. The offset reported is the first
        // differing byte, which may lie in a number within the tolerance, ahead of the difference
        // that made the page fail.
        if (*sa != *sb && !svgs_alike(*sa, *sb))
            out.push_back(fmt::format("page {}: SVG {}", p + 1,
                                      first_difference(std::span(reinterpret_cast<const uint8_t*>(sa->data()), sa->size()),
                                                       std::span(reinterpret_cast<const uint8_t*>(sb->data()), sb->size()))));
    }
    return out;
}

std::string dump_text(const core::DocumentCore& core) {
    std::string text;
    {
        // The inner scope destroys the writer before the string it points to is returned. The
        // empty filters select the whole document.
        dump::Out o(&text);
        write_dump(o, core.document, {});
    }
    return text;
}

uint64_t ir_diff_count(const std::string& report) {
    const std::string_view marker = "=== 비교 완료: 차이 ";
    const size_t at = report.rfind(marker);
    // A report without the completion line gives the largest value, so it cannot be mistaken for
    // zero differences. The search runs from the end, so the last such line counts.
    if (at == std::string::npos) return UINT64_MAX;
    uint64_t n = 0;
    for (size_t i = at + marker.size(); i < report.size() && report[i] >= '0' && report[i] <= '9'; ++i)
        n = n * 10 + uint64_t(report[i] - '0');
    return n;
}

std::optional<model::HwpDocument> with_section_controls(const model::HwpDocument& doc) {
    std::optional<model::HwpDocument> out;
    for (size_t i = 0; i < doc.sections.size(); ++i) {
        auto first = serializer::ensure_section_controls(doc.sections[i]);
        if (!first) continue;
        // The document is copied once, at the first section that needs a change; later sections
        // are still read from the original and changed in the copy.
        if (!out) out = doc;
        out->sections[i].paragraphs.front() = std::move(*first);
        // The section is marked because its paragraph was replaced directly, which by itself
        // leaves no sign of the change.
        out->sections[i].mark_modified();
    }
    return out;
}

}  // namespace drel::cli

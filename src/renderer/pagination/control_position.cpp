#include "renderer/pagination/control_position.h"

#include <algorithm>
#include <map>

#include "base/utf.h"
#include "renderer/height_measurer.h"
#include "renderer/pagination/model_access.h"

namespace drel::text {
namespace {

// Width in stream units of each character of the text. A tab takes 8 units in
// the stream like a control does, so a control after a tab starts after all 8.
std::vector<uint8_t> char_widths(const std::string& text) {
    std::vector<uint8_t> w;
    size_t pos = 0;
    while (pos < text.size()) w.push_back(uint8_t(model::paragraph_units(base::decode_utf8(text, pos))));
    return w;
}

// Field ranges whose closing marker takes a slot of its own.
bool counted_field_end(const model::HwpParagraph& p, const model::FieldRange& r) {
    if (r.control_idx >= p.controls.size()) return false;
    const model::Field* f = ir::field(p.controls[r.control_idx]);
    return f && (f->field_type == model::FieldType::ClickHere || f->field_type == model::FieldType::Hyperlink ||
                 f->field_type == model::FieldType::Memo);
}

size_t counted_ends_at(const model::HwpParagraph& p, size_t char_index) {
    size_t n = 0;
    for (const model::FieldRange& r : p.field_ranges)
        if (r.end_char_idx == char_index && counted_field_end(p, r)) ++n;
    return n;
}

}  // namespace

std::vector<size_t> control_char_indices(const model::HwpParagraph& p) {
    const size_t n = p.controls.size();
    std::vector<size_t> out;
    if (n == 0) return out;
    out.reserve(n);
    if (p.char_offsets.empty()) {
        size_t objects = 0;
        for (const model::Control& c : p.controls) {
            out.push_back(objects);
            if (ir::table(c) || ir::shape(c) || ir::picture(c) || ir::equation(c)) ++objects;
        }
        return out;
    }
    const std::vector<uint8_t> widths = char_widths(p.text);
    auto fill = [&](int64_t gap, size_t index) {
        for (int64_t k = gap / 8; k > 0 && out.size() < n; --k) out.push_back(index);
    };
    fill(std::max<int64_t>(int64_t(p.char_offsets[0]) - 8 * int64_t(counted_ends_at(p, 0)), 0), 0);
    for (size_t j = 0; j + 1 < p.char_offsets.size() && out.size() < n; ++j) {
        const int64_t end = int64_t(p.char_offsets[j]) + (j < widths.size() ? widths[j] : 1);
        const int64_t next = p.char_offsets[j + 1];
        if (next > end) fill(std::max<int64_t>(next - end - 8 * int64_t(counted_ends_at(p, j + 1)), 0), j + 1);
    }
    const size_t chars = widths.size();
    while (out.size() < n) out.push_back(chars);
    return out;
}

std::optional<uint32_t> control_text_position(const model::HwpParagraph& p, size_t index) {
    if (p.char_offsets.empty() || index >= p.controls.size()) return std::nullopt;
    const std::vector<size_t> idx = control_char_indices(p);
    if (index >= idx.size()) return std::nullopt;
    const size_t k = idx[index];
    const std::vector<uint8_t> widths = char_widths(p.text);
    uint64_t base = 0;
    if (k > 0) {
        if (k - 1 >= p.char_offsets.size() || k - 1 >= widths.size()) return std::nullopt;
        base = uint64_t(p.char_offsets[k - 1]) + widths[k - 1];
    }
    uint64_t e = 0;
    for (size_t c = 0; c < index; ++c)
        if (idx[c] == k) ++e;
    for (const model::FieldRange& r : p.field_ranges)
        if (r.end_char_idx == k && r.control_idx < index && counted_field_end(p, r)) ++e;
    if (e > 0x1FFFFFFF) return std::nullopt;
    const uint64_t pos = base + 8 * e;
    if (pos > 0xFFFFFFFFu) return std::nullopt;
    if (k < p.char_offsets.size() && pos + 8 > p.char_offsets[k]) return std::nullopt;
    return uint32_t(pos);
}

std::optional<size_t> control_line_index(const model::HwpParagraph& p, size_t index) {
    if (p.line_segs.empty()) return std::nullopt;
    const auto pos = control_text_position(p, index);
    if (!pos) return std::nullopt;
    std::optional<size_t> line;
    for (size_t j = 0; j < p.line_segs.size(); ++j)
        if (int64_t(p.line_segs[j].text_start) <= int64_t(*pos)) line = j;
    return line;
}

size_t control_segment_index(const model::HwpParagraph& p, size_t index) {
    if (const auto line = control_line_index(p, index)) return *line;
    if (!p.text.empty() || p.line_segs.empty()) return index;
    const uint64_t pos = uint64_t(index) * 8;
    size_t line = 0;
    for (size_t j = 0; j < p.line_segs.size(); ++j)
        if (uint64_t(p.line_segs[j].text_start) <= pos) line = j;
    return line;
}

std::vector<size_t> outside_table_lines(const model::HwpParagraph& p) {
    const size_t n = p.controls.size();
    std::vector<size_t> out(n, kNoLine);
    const int32_t avail = p.line_segs.empty() ? 0 : p.line_segs.front().segment_width;
    // Without visible text the tables fit the line all together or not at all.
    const bool text = has_visible_text(p.text);
    std::optional<bool> all_fit;
    size_t count = 0;
    for (size_t k = 0; k < n; ++k) {
        const model::HwpTable* t = ir::table(p.controls[k]);
        if (!t || !t->common.treat_as_char) continue;
        bool fits;
        if (text) {
            fits = tables_fit_in_line(*t, avail, p.text, p.controls);
        } else {
            if (!all_fit) all_fit = tables_fit_in_line(*t, avail, p.text, p.controls);
            fits = *all_fit;
        }
        if (!fits) {
            out[k] = 0;
            ++count;
        }
    }
    if (count == 0) return out;
    if (count == 1 || p.line_segs.empty()) {
        for (size_t k = 0; k < n; ++k)
            if (out[k] != kNoLine) out[k] = control_segment_index(p, k);
        return out;
    }
    // Slots of all controls in one pass (control_text_position for each).
    std::vector<std::optional<uint32_t>> pos(n);
    if (!p.char_offsets.empty()) {
        const std::vector<size_t> idx = control_char_indices(p);
        const std::vector<uint8_t> widths = char_widths(p.text);
        std::map<size_t, std::vector<size_t>> ends;  // char index -> controls of counted field ends there
        for (const model::FieldRange& r : p.field_ranges)
            if (counted_field_end(p, r)) ends[r.end_char_idx].push_back(r.control_idx);
        for (auto& [_, v] : ends) std::sort(v.begin(), v.end());
        size_t run_start = 0;
        for (size_t c = 0; c < n && c < idx.size(); ++c) {
            const size_t k = idx[c];
            if (c == 0 || idx[c - 1] != k) run_start = c;
            uint64_t base = 0;
            if (k > 0) {
                if (k - 1 >= p.char_offsets.size() || k - 1 >= widths.size()) continue;
                base = uint64_t(p.char_offsets[k - 1]) + widths[k - 1];
            }
            uint64_t e = c - run_start;
            if (auto it = ends.find(k); it != ends.end())
                e += uint64_t(std::lower_bound(it->second.begin(), it->second.end(), c) - it->second.begin());
            if (e > 0x1FFFFFFF) continue;
            const uint64_t at = base + 8 * e;
            if (at > 0xFFFFFFFFu || (k < p.char_offsets.size() && at + 8 > p.char_offsets[k])) continue;
            pos[c] = uint32_t(at);
        }
    }
    // The last segment starting at or before a slot (control_line_index).
    const bool sorted = std::is_sorted(p.line_segs.begin(), p.line_segs.end(),
                                       [](const model::LineSeg& x, const model::LineSeg& y) {
                                           return x.text_start < y.text_start;
                                       });
    auto segment_at = [&](uint64_t at) -> std::optional<size_t> {
        if (sorted) {
            auto it = std::upper_bound(p.line_segs.begin(), p.line_segs.end(), at,
                                       [](uint64_t v, const model::LineSeg& s) { return v < uint64_t(s.text_start); });
            if (it == p.line_segs.begin()) return std::nullopt;
            return size_t(it - p.line_segs.begin()) - 1;
        }
        std::optional<size_t> line;
        for (size_t j = 0; j < p.line_segs.size(); ++j)
            if (uint64_t(p.line_segs[j].text_start) <= at) line = j;
        return line;
    };
    for (size_t k = 0; k < n; ++k) {
        if (out[k] == kNoLine) continue;
        std::optional<size_t> line = pos[k] ? segment_at(*pos[k]) : std::nullopt;
        if (line) out[k] = *line;
        else if (!p.text.empty()) out[k] = k;
        else out[k] = segment_at(uint64_t(k) * 8).value_or(0);
    }
    return out;
}

}  // namespace drel::text

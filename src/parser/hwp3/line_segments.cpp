#include "parser/hwp3/line_segments.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/utf.h"
#include "model/control.h"

namespace drel::hwp3 {

namespace {

int32_t clamp32(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

int32_t sat_add(int32_t a, int32_t b) { return clamp32(int64_t{a} + b); }

bool has_inline_object(const model::HwpParagraph& p) {
    for (const auto& c : p.controls) {
        if (const auto* pic = c.picture(); pic && pic->common.treat_as_char) return true;
        if (const auto* s = c.shape(); s && s->common().treat_as_char) return true;
    }
    return false;
}

// One segment per 39 characters (a line ends at its last space when it has
// one) for a long paragraph stored without line records.
std::vector<uint32_t> synthetic_starts(const model::HwpParagraph& p) {
    std::vector<uint32_t> starts;
    const auto offsets = p.char_offsets.to_vector();
    std::vector<char32_t> chars;
    chars.reserve(offsets.size());
    for (size_t at = 0; at < p.text.size();) chars.push_back(base::decode_utf8(p.text, at));
    if (chars.size() <= 40 || chars.size() != offsets.size()) return starts;
    if (std::find(chars.begin(), chars.end(), U'\n') != chars.end()) return starts;
    size_t start = 0;
    starts.push_back(offsets[0]);
    while (chars.size() - start >= 39) {
        const size_t close = start + 38;  // the 39th character of the line
        size_t next = close;
        for (size_t k = close; k > start; --k)
            if (chars[k - 1] == U' ') {
                next = k;
                break;
            }
        if (next >= chars.size()) break;
        starts.push_back(offsets[next]);
        start = next;
    }
    return starts;
}

}  // namespace

int32_t baseline_of(int32_t v) {
    const float f = static_cast<float>(v) * 0.85f;
    if (std::isnan(f)) return 0;
    if (f > 2147483520.0f) return std::numeric_limits<int32_t>::max();
    if (f < -2147483648.0f) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(f);
}

LineMetrics line_metrics(const model::HwpParagraph& p, uint32_t base_shape, const model::DocInfo& info) {
    LineMetrics m;
    const auto& shapes = info.char_shapes;
    int32_t s = base_shape < shapes.size() ? shapes[base_shape].base_size : 1000;
    const uint32_t limit = p.char_count == 0 ? 1 : p.char_count;
    const std::vector<model::CharShapeRef> runs(p.char_shapes.begin(), p.char_shapes.end());
    bool any = false;
    int32_t largest = 0;
    for (size_t i = 0; i < runs.size(); ++i) {
        if (runs[i].start >= limit) continue;
        if (i + 1 < runs.size() && runs[i + 1].start == runs[i].start) continue;
        if (runs[i].char_shape_id >= shapes.size()) continue;
        largest = any ? std::max(largest, shapes[runs[i].char_shape_id].base_size) : shapes[runs[i].char_shape_id].base_size;
        any = true;
    }
    if (any) s = largest;
    m.m = s < 101 ? 100 : s;
    if (p.para_shape_id < info.para_shapes.size()) {
        const auto& ps = info.para_shapes[p.para_shape_id];
        if (ps.line_spacing_type != model::LineSpacingType::Percent) {
            m.fixed = true;
            m.h = ps.line_spacing / 2;
        } else {
            m.e = ps.line_spacing - 100;
        }
    }
    if (m.fixed) {
        m.line_height = std::max(m.h, 100);
        m.spacing = m.h - m.m;
    } else {
        m.line_height = m.m;
        m.spacing = clamp32(int64_t{m.m} * m.e / 100);
    }
    m.baseline = baseline_of(m.m);
    return m;
}

void build_line_segs(model::HwpParagraph& p, std::span<const LineRecord> lines, std::span<const uint32_t> slot_pos,
                     uint16_t char_count, uint8_t header_flags, const LineMetrics& m, LineState& state) {
    const uint32_t final_pos = p.char_count == 0xFFFFFFFF ? p.char_count : p.char_count - 1;
    const bool inline_object = has_inline_object(p);
    std::vector<model::LineSeg> segs;
    auto plain = [&](uint32_t start) {
        model::LineSeg s;
        s.text_start = start;
        s.line_height = m.line_height;
        s.text_height = m.m;
        s.baseline_distance = m.baseline;
        s.line_spacing = m.spacing;
        s.tag = kLineSegTag;
        return s;
    };
    if (lines.empty()) {
        const auto starts = synthetic_starts(p);
        if (starts.empty()) segs.push_back(plain(0));
        for (uint32_t st : starts) segs.push_back(plain(st));
    } else {
        segs.reserve(lines.size());
        uint32_t prev_start = final_pos;
        for (const auto& rec : lines) {
            const uint16_t f0 = rec.f[0], f2 = rec.f[2];
            model::LineSeg s = plain(f0 < char_count ? slot_pos[f0] : prev_start);
            if (f2 != 0) {
                const int32_t t = int32_t{f2} * 4;
                s.text_height = t;
                s.baseline_distance = baseline_of(t);
                if (m.fixed) {
                    s.line_height = m.h;
                    s.line_spacing = m.h - t;
                } else {
                    s.line_height = t;
                    s.line_spacing = inline_object ? 600 : clamp32(int64_t{t} * m.e / 100);
                }
            }
            prev_start = s.text_start;
            segs.push_back(s);
        }
        // One record for a long paragraph is no line breaking (some writers
        // store just that): its lines are made as for a paragraph without
        // records, each with the record's metrics.
        if (lines.size() == 1 && segs.front().text_start == 0) {
            const auto starts = synthetic_starts(p);
            if (starts.size() > 1) {
                const model::LineSeg first = segs.front();
                segs.clear();
                for (uint32_t st : starts) {
                    segs.push_back(first);
                    segs.back().text_start = st;
                }
            }
        }
        const auto& r = lines.front().f;
        const bool single_empty = lines.size() == 1 && r[0] == 0 && r[1] == 0 && r[3] == 0 && r[4] == 0 &&
                                  r[5] == 0 && r[6] == 0;
        if (single_empty && p.controls.empty() && int32_t{r[2]} * 4 > m.m) {
            auto& s = segs.front();
            s.line_height = p.text.empty() ? m.line_height : 0;
            s.text_height = m.m;
            const double b = double(m.m) * 0.85;
            s.baseline_distance = std::isnan(b) ? 0 : clamp32(static_cast<int64_t>(std::clamp(b, -2147483648.0, 2147483647.0)));
            s.line_spacing = m.spacing;
        }
    }

    // Page start: the previous header asked for one, or the first line record
    // carries the page flags.
    const bool new_page = state.prev_flag_page || (!lines.empty() && (lines.front().f[6] & 0x8001) == 0x8001);
    if (new_page) {
        state.vertical_pos = 0;
        if (!p.text.empty() || !p.controls.empty()) p.break_type = 3;
        if (!state.first && state.page < 0xFFFF) ++state.page;
    }
    state.first = false;
    state.prev_flag_page = header_flags & 2;

    for (size_t i = 0; i < segs.size(); ++i) {
        if (i == 0) {
            segs[i].vertical_pos = state.vertical_pos;
        } else if (i < lines.size() && lines[i].f[3] < lines[i - 1].f[3]) {
            segs[i].vertical_pos = 0;
        } else {
            segs[i].vertical_pos = sat_add(sat_add(segs[i - 1].vertical_pos, segs[i - 1].line_height), segs[i - 1].line_spacing);
        }
    }
    const auto& last = segs.back();
    state.vertical_pos = sat_add(sat_add(last.vertical_pos, last.line_height), last.line_spacing);

    // An inline table keeps its lines to the height of their text.
    for (const auto& c : p.controls)
        if (const auto* t = c.table(); t && t->common.treat_as_char) {
            for (auto& s : segs) {
                s.line_height = s.text_height;
                s.line_spacing = 0;
            }
            break;
        }
    p.line_segs = std::move(segs);
}

}  // namespace drel::hwp3

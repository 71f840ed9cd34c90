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

// The first picture of the paragraph that floats beside the text; shapes
// holding a picture count when `shapes` is set.
const model::CommonObjAttr* floating_picture(const model::HwpParagraph& p, const TextArea& area, bool shapes,
                                             WrapValues& wrap) {
    for (const auto& c : p.controls) {
        const model::CommonObjAttr* a = nullptr;
        if (const auto* pic = c.picture())
            a = &pic->common;
        else if (const auto* s = c.shape(); shapes && s && s->get_if<model::Picture>())
            a = &s->common();
        if (!a) continue;
        if (auto w = floating_wrap(*a, area)) {
            wrap = *w;
            return a;
        }
    }
    return nullptr;
}

uint16_t sat16(int64_t v) { return static_cast<uint16_t>(std::clamp<int64_t>(v, 0, 0xFFFF)); }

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

std::optional<WrapValues> floating_wrap(const model::CommonObjAttr& a, const TextArea& area) {
    if (a.treat_as_char || a.text_wrap != model::TextWrap::Square || a.horizontal_offset == 0) return std::nullopt;
    const int64_t x = int64_t{a.horizontal_offset} - (a.horz_rel_to == model::HorzRelTo::Paper ? area.left_margin : 0);
    const int64_t right = x + a.width;
    if (right <= 0 || x >= area.text_width) return std::nullopt;
    WrapValues w;
    if (x < area.text_width / 2) {
        w.column_start = clamp32(right);
        w.segment_width = clamp32(int64_t{area.text_width} - right);
    } else {
        w.segment_width = clamp32(x);
    }
    if (w.segment_width <= 0) return std::nullopt;
    return w;
}

bool is_single_empty_line_record(std::span<const LineRecord> lines) {
    if (lines.size() != 1) return false;
    const auto& r = lines.front().f;
    return r[0] == 0 && r[1] == 0 && r[3] == 0 && r[4] == 0 && r[5] == 0 && r[6] == 0;
}

void mark_single_line_paragraphs(std::vector<model::HwpParagraph>& paras, std::span<const uint8_t> single_empty,
                                 bool other_records) {
    if (other_records) return;
    for (size_t i = 0; i < paras.size() && i < single_empty.size(); ++i) {
        auto& p = paras[i];
        if (single_empty[i] && p.controls.empty() && !p.text.empty() && p.line_segs.size() == 1)
            p.line_geometry_flag = 1;
    }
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
                     uint16_t char_count, uint8_t header_flags, const LineMetrics& m, const TextArea& area,
                     LineState& state) {
    const uint32_t final_pos = p.char_count == 0xFFFFFFFF ? p.char_count : p.char_count - 1;
    const bool inline_object = has_inline_object(p);
    std::vector<model::LineSeg> segs;
    bool made_up = false;  // the lines were broken here, not by the writer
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
        made_up = starts.size() > 1;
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
                made_up = true;
            }
        }
        if (is_single_empty_line_record(lines) && p.controls.empty() && int32_t{lines.front().f[2]} * 4 > m.m) {
            auto& s = segs.front();
            s.line_height = p.text.empty() ? m.line_height : 0;
            s.text_height = m.m;
            const double b = double(m.m) * 0.85;
            s.baseline_distance = std::isnan(b) ? 0 : clamp32(static_cast<int64_t>(std::clamp(b, -2147483648.0, 2147483647.0)));
            s.line_spacing = m.spacing;
        }
    }

    // The line records' vertical positions (a segment past the records, one
    // of the lines made for a single record, has the last one's).
    auto f3_of = [&](size_t i) -> uint16_t { return lines.empty() ? 0 : lines[std::min(i, lines.size() - 1)].f[3]; };
    const uint16_t first_f3 = f3_of(0), last_f3 = lines.empty() ? 0 : lines.back().f[3];

    // Wrap by line records: a floating picture opens a range of its page's
    // line positions; the lines of later paragraphs inside it wrap too,
    // until a page starts or a paragraph ends past the range.
    WrapValues wrap;
    if (const auto* pic = floating_picture(p, area, false, wrap)) {
        // Offsets above the page or paragraph count from its top.
        int64_t start = pic->vertical_offset / 4;
        if (pic->vert_rel_to == model::VertRelTo::Para) start += first_f3;
        state.range_open = true;
        state.range_start = sat16(start);
        state.range_end = sat16(int64_t{state.range_start} + pic->height / 4);
        state.range_wrap = wrap;
        for (auto& s : segs) {
            s.column_start = wrap.column_start;
            s.segment_width = wrap.segment_width;
        }
    } else if (state.range_open) {
        const bool page_turned = state.prev_flag_page || (state.prev_last_f3 != 0 && first_f3 < state.prev_last_f3);
        if (page_turned || last_f3 >= state.range_end) {
            state.range_open = false;
        } else {
            for (size_t i = 0; i < segs.size(); ++i) {
                if (f3_of(i) >= state.range_end || (lines.empty() && state.range_start > 0)) continue;
                segs[i].column_start = state.range_wrap.column_start;
                segs[i].segment_width = state.range_wrap.segment_width;
            }
        }
    }
    state.prev_last_f3 = last_f3;

    // Page start: the previous header asked for one, or the first line record
    // carries the page flags.
    const bool new_page = state.prev_flag_page || (!lines.empty() && (lines.front().f[6] & 0x8001) == 0x8001);
    if (new_page) {
        state.vertical_pos = 0;
        state.wrap_bottom = 0;
        if (!p.text.empty() || !p.controls.empty()) p.break_type = 3;
        if (!state.first && state.page < 0xFFFF) ++state.page;
    }
    state.first = false;
    state.prev_flag_page = header_flags & 2;

    // Wrap by vertical position: a floating picture (placed near the top of
    // the paper, it starts the page's positions again) sets a bottom; the
    // lines above it wrap beside it, those below take the whole width.
    if (const auto* pic = floating_picture(p, area, true, wrap)) {
        const auto& a = *pic;
        if (a.vert_rel_to == model::VertRelTo::Paper && a.vertical_offset <= sat_add(area.left_margin, 2400))
            state.vertical_pos = 0;
        state.bottom_seen = true;
        state.bottom_wrap = wrap;
        state.wrap_bottom = clamp32(int64_t{state.vertical_pos} + a.margins[2] + int64_t{a.height} + a.margins[3]);
    }
    auto wrap_by_bottom = [&](model::LineSeg& s) {
        if (!state.bottom_seen) return;
        if (state.wrap_bottom > 0 && s.vertical_pos < state.wrap_bottom) {
            if (s.column_start == 0 && s.segment_width == 0) {
                s.column_start = state.bottom_wrap.column_start;
                s.segment_width = state.bottom_wrap.segment_width;
            }
        } else if (state.wrap_bottom == 0) {
            if (s.column_start == 0 && s.segment_width == 0) s.segment_width = area.text_width;
        } else if (state.wrap_bottom > 0 && (s.column_start > 0 || s.segment_width == 0)) {
            s.column_start = 0;
            s.segment_width = area.text_width;
        }
    };

    for (size_t i = 0; i < segs.size(); ++i) {
        if (i == 0) {
            segs[i].vertical_pos = state.vertical_pos;
        } else if (i < lines.size() && lines[i].f[3] < lines[i - 1].f[3]) {
            segs[i].vertical_pos = 0;
            state.wrap_bottom = 0;
        } else {
            segs[i].vertical_pos = sat_add(sat_add(segs[i - 1].vertical_pos, segs[i - 1].line_height), segs[i - 1].line_spacing);
        }
        wrap_by_bottom(segs[i]);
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
    // Lines made up by character count know nothing of the characters'
    // widths: composition breaks such a paragraph again, unless it wraps
    // beside a picture, whose place only these segments carry.
    const bool wraps = std::any_of(segs.begin(), segs.end(), [&](const model::LineSeg& s) {
        return s.column_start != 0 || (s.segment_width != 0 && s.segment_width != area.text_width);
    });
    p.line_measured = made_up && !wraps;
    p.line_segs = std::move(segs);
}

}  // namespace drel::hwp3

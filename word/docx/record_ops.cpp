/*
 * Stateless helpers for document records: they strip or replace single properties, bring margins,
 * text and wrap points within fixed limits, and match control markers into nested pairs. Apart
 * from the text setter, which cuts its input with first_chars, they work independently of one
 * another.
 */
#include "docx/record_ops.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "base/numeric.h"
#include "base/utf.h"

namespace tressel::docx {

void set_run_color(doc::CharProps& props, doc::Color color) {
    props.color = color;
    // The binding belonged to the previous colour; left in place, it would stand beside a colour
    // it does not describe.
    props.color_binding.reset();
}

doc::CharProps char_props_formatting_only(const doc::CharProps& props) {
    doc::CharProps out = props;
    out.link.reset();
    out.link_target_frame.reset();
    out.ins.reset();
    out.del.reset();
    out.fmt_change.reset();
    return out;
}

doc::ParaProps para_props_without_change(const doc::ParaProps& props) {
    doc::ParaProps out = props;
    out.num_change.reset();
    out.fmt_change.reset();
    return out;
}

doc::Quad effective_cell_margins(const doc::CellProps& cell, const doc::Quad& table) {
    if (!cell.margins) return table;
    doc::Quad out = table;
    for (size_t i = 0; i < 4; ++i) {
        const float m = (*cell.margins)[i];
        // Bit i of the mask stands for side i, and no mask means all four are given. With mask 5
        // only sides 0 and 2 come from the cell. A NaN or infinite value keeps the table's margin,
        // and -3 becomes 0.
        const bool given = !cell.margins_mask || ((*cell.margins_mask >> i) & 1u) != 0;
        if (given && std::isfinite(m)) out[i] = std::clamp(m, 0.0f, kMaxCellMargin);
    }
    return out;
}

std::string_view first_chars(std::string_view text, size_t limit) {
    size_t pos = 0;
    // Counts decoded characters, not bytes, so a cut does not fall inside a sequence: for "éa" and
    // a limit of 1 the result is two bytes long. The returned view points into `text`, which must
    // outlive it.
    for (size_t n = 0; n < limit && pos < text.size(); ++n) drel::base::decode_utf8(text, pos);
    return text.substr(0, pos);
}

// Object kinds other than these four are left unchanged.
void set_object_text_capped(doc::InlineObject& object, std::string_view text) {
    const std::string cut(first_chars(text, kMaxObjectTextChars));
    if (auto* image = std::get_if<doc::obj::Image>(&object.v))
        image->alt = cut;
    else if (auto* graphic = std::get_if<doc::obj::Graphic>(&object.v))
        graphic->alt = cut;
    else if (auto* shape = std::get_if<doc::obj::Shape>(&object.v))
        shape->float_.alt.text = cut;
    else if (auto* group = std::get_if<doc::obj::Group>(&object.v))
        group->float_.alt.text = cut;
}

// Matches each end with the latest marker still open, using a stack of indexes. The third value of
// a pair is how many markers still enclose it: start, start, end, end gives {1, 2, 1} and then {0,
// 3, 0}, so inner pairs come before outer ones.
ControlPairing pair_control_markers(std::span<const doc::ControlMarker> markers) {
    ControlPairing out;
    std::vector<size_t> open;
    for (size_t i = 0; i < markers.size(); ++i) {
        if (markers[i].kind != doc::ControlMarker::Kind::End) {
            open.push_back(i);
        } else if (open.empty()) {
            out.unmatched.push_back(i);
        } else {
            const size_t s = open.back();
            open.pop_back();
            out.pairs.push_back({s, i, open.size()});
        }
    }
    out.unmatched.insert(out.unmatched.end(), open.begin(), open.end());
    std::sort(out.unmatched.begin(), out.unmatched.end());
    return out;
}

std::vector<std::pair<int32_t, int32_t>> scale_wrap_points(std::span<const doc::PointF> points, float scale,
                                                           size_t max_count) {
    auto quantise = [scale](float v) {
        const int32_t q = drel::base::round_i32(static_cast<double>(v) * static_cast<double>(scale));
        return std::clamp(q, -kMaxWrapCoordinate, kMaxWrapCoordinate);
    };
    std::vector<std::pair<int32_t, int32_t>> out;
    for (const auto& [x, y] : points) {
        // The limit applies to points kept, so those skipped for a NaN or infinite coordinate do
        // not use it up.
        if (out.size() >= max_count) break;
        if (!std::isfinite(x) || !std::isfinite(y)) continue;
        out.emplace_back(quantise(x), quantise(y));
    }
    return out;
}

}  // namespace tressel::docx

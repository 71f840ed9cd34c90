// Paragraph, run and line-segment writer of the section parts.
//
// Runs are cut at the paragraph's character-shape boundaries (UTF-16
// positions). Every control is written once, where the paragraph's control
// places put it (the rule the model and the HWP 5 writer follow): before the
// character it stands at, in place of the space that shows it, or after the
// text.
#include "serializer/hwpx/paragraph.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "base/utf.h"
#include "renderer/style_resolver.h"
#include "serializer/hwpx/context.h"
#include "serializer/hwpx/header_lists.h"
#include "serializer/hwpx/controls.h"
#include "serializer/hwpx/text_box.h"
#include "serializer/hwpx/xml.h"

namespace drel::serializer::hwpx {
namespace {

using model::Control;
using model::ControlKind;

constexpr uint32_t kU32Max = std::numeric_limits<uint32_t>::max();

uint32_t sat_add(uint32_t a, uint64_t b) {
    const uint64_t s = uint64_t(a) + b;
    return s > kU32Max ? kU32Max : uint32_t(s);
}

uint32_t saturate_u32(int64_t v) {
    if (v < 0) return 0;
    return v > int64_t(kU32Max) ? kU32Max : uint32_t(v);
}

int32_t saturate_i32(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return int32_t(v);
}

// The characters of a text and the byte offset where each begins (one more
// offset for the end).
struct DecodedText {
    std::vector<char32_t> chars;
    std::vector<size_t> starts;
};

DecodedText decode_chars(std::string_view text) {
    DecodedText d;
    d.chars.reserve(text.size());
    d.starts.reserve(text.size() + 1);
    size_t pos = 0;
    while (pos < text.size()) {
        d.starts.push_back(pos);
        d.chars.push_back(base::decode_utf8(text, pos));
    }
    d.starts.push_back(text.size());
    return d;
}

// A character shape id checked against the ids the header defines: unknown
// ids become 0 (when the header defines any), and the written id is recorded.
uint32_t checked_char_pr_id(HwpxWriteContext& ctx, uint32_t id) {
    if (ctx.defined_char_pr_ids.empty()) return id;
    if (!ctx.defined_char_pr_ids.contains(id)) id = 0;
    ctx.used_char_pr_ids.insert(id);
    return id;
}

// Builds the hp:run elements of one paragraph.
class RunWriter {
public:
    RunWriter(std::vector<std::pair<uint32_t, uint32_t>> bounds) : bounds_(std::move(bounds)) {}

    std::string& content() { return content_; }
    std::string& pending() { return pending_; }

    void flush_pending_text(std::span<const model::TabExt> tabs, size_t& tab_index) {
        if (pending_.empty() && marks_.empty()) return;
        content_ += write_text_element_xml(pending_, tabs, tab_index, marks_);
        pending_.clear();
        marks_.clear();
    }

    // An empty element inside the text, after what is pending.
    void mark(std::string_view markup) { marks_.push_back({pending_.size(), std::string(markup)}); }

    void close_run() {
        const uint32_t id = bounds_[std::min(next_, bounds_.size()) - 1].second;
        fmt::format_to(std::back_inserter(runs_), "<hp:run charPrIDRef=\"{}\">", id);
        if (content_.empty()) runs_ += "<hp:t></hp:t>";
        else runs_ += content_;
        runs_ += "</hp:run>";
        content_.clear();
        ++next_;
    }

    // Closes the open run while the next boundary starts at or before `x`.
    void close_runs_up_to(uint32_t x) {
        while (next_ < bounds_.size() && bounds_[next_].first <= x) close_run();
    }

    // Closes the runs that start before `x` and opens the first one starting
    // at `x`, so that what follows belongs to it.
    void open_first_run_at(uint32_t x) {
        while (next_ < bounds_.size() && bounds_[next_].first < x) close_run();
        if (next_ < bounds_.size() && bounds_[next_].first == x) close_run();
    }

    bool next_boundary_at_or_before(uint32_t x) const { return next_ < bounds_.size() && bounds_[next_].first <= x; }

    std::string finish() {
        while (next_ <= bounds_.size()) close_run();
        return std::move(runs_);
    }

private:
    std::vector<std::pair<uint32_t, uint32_t>> bounds_;
    size_t next_ = 1;
    std::string runs_;
    std::string content_;
    std::string pending_;
    std::vector<TextMark> marks_;
};

// Empty elements that stand in the text at positions: highlight begins and
// ends and tracked-change markers, in position order. At one place an end
// comes before a begin, except that an empty highlight opens before it
// closes.
struct PositionedMark {
    uint32_t at = 0;
    int order = 0;  // 0 end, 1 begin, 2 end of an empty range
    std::string markup;
};

void add_highlight_marks(std::vector<PositionedMark>& marks, const model::HwpParagraph& para, HwpxWriteContext& ctx) {
    size_t other = 0;
    for (const auto& t : para.range_tags) {
        if ((t.tag >> 24) != kHighlightTagKind) {
            ++other;
            continue;
        }
        if (t.start > t.end) continue;
        marks.push_back({t.start, 1, markpen_begin_xml(t.tag)});
        marks.push_back({t.end, t.start == t.end ? 2 : 0, std::string(kMarkpenEnd)});
    }
    if (other > 0)
        ctx.losses.push_back(WriteLoss{"range tag", ctx.current_section, ctx.current_paragraph,
                                       fmt::format("{} range tag(s) other than highlights have no HWPX form", other)});
}

std::string change_marker_xml(bool deletion, bool end, uint32_t change_id, bool paragraph_end) {
    const char* kind = deletion ? "delete" : "insert";
    if (!end) return fmt::format("<hp:{}Begin Id=\"{}\" TcId=\"{}\"/>", kind, change_id, change_id);
    return fmt::format("<hp:{}End Id=\"{}\" TcId=\"{}\" paraend=\"{}\"/>", kind, change_id, change_id,
                       paragraph_end ? 1 : 0);
}

// The begin and end markers of the paragraph's tracked changes. A change
// that takes in the paragraph end stays open into the paragraphs written
// after it (the context carries it), and is ended where they stop going
// on with it.
void add_change_marks(std::vector<PositionedMark>& marks, const model::HwpParagraph& para, HwpxWriteContext& ctx) {
    auto& open = ctx.open_track_change;
    if (para.track_changes.empty() && !open) return;
    // The paragraph end's position; a mark reaching past it takes it in.
    uint32_t last = 0;
    for (const auto& m : para.track_changes) last = std::max(last, m.end);
    const uint32_t para_end = para.char_count > 0 ? para.char_count - 1 : last;
    bool first = true;
    for (const auto& m : para.track_changes) {
        if (m.end <= m.start) continue;
        const bool carried = first && open && m.start == 0 && open->change_id == m.change_id &&
                             open->deletion == m.deletion;
        if (first && open && !carried) {
            marks.push_back({0, 0, change_marker_xml(open->deletion, true, open->change_id, true)});
            open.reset();
        }
        first = false;
        if (!carried) marks.push_back({m.start, 1, change_marker_xml(m.deletion, false, m.change_id, false)});
        if (m.end > para_end) {
            open = HwpxWriteContext::OpenChange{m.change_id, m.deletion};
        } else {
            marks.push_back({m.end, 0, change_marker_xml(m.deletion, true, m.change_id, carried)});
            open.reset();
        }
    }
    if (first && open) {
        marks.push_back({0, 0, change_marker_xml(open->deletion, true, open->change_id, true)});
        open.reset();
    }
}

std::vector<PositionedMark> positioned_marks(const model::HwpParagraph& para, HwpxWriteContext& ctx) {
    std::vector<PositionedMark> marks;
    add_highlight_marks(marks, para, ctx);
    add_change_marks(marks, para, ctx);
    std::stable_sort(marks.begin(), marks.end(), [](const PositionedMark& a, const PositionedMark& b) {
        return a.at != b.at ? a.at < b.at : a.order < b.order;
    });
    return marks;
}

// The guide text of an untouched click-here field, which loading took out of
// the text (it stands in the field while nothing was typed into it); empty
// for every other control.
std::string click_here_guide(const Control& c) {
    const model::Field* f = c.field();
    if (!f || f->field_type != model::FieldType::ClickHere || (f->attr & 0x8000)) return {};
    return model::field_command_value(*f, "Direction:").value_or(std::string{});
}

}  // namespace

bool first_run_is_section_run(const model::HwpParagraph& para) {
    const auto& refs = para.char_shapes;
    if (refs.size() < 2 || refs[0].start != 0) return false;
    // Leading section and column definitions: one of each at most.
    size_t walked = 0;
    bool sec = false, col = false;
    for (const auto& c : para.controls) {
        if (c.kind() == ControlKind::SectionDef && !sec) sec = true;
        else if (c.kind() == ControlKind::ColumnDef && !col) col = true;
        else break;
        ++walked;
    }
    const uint32_t lead = sec ? uint32_t(8 * walked) : 0;
    return refs[1].start == 0 || (lead != 0 && refs[1].start == lead);
}

SerializeError xml_utf8_error(std::string_view detail) {
    return SerializeError::xml_write(fmt::format("invalid UTF-8 from XML writer: {}", detail));
}

std::string format_char_code(uint32_t code) {
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return {};
    std::string s;
    base::append_utf8(s, char32_t(code));
    return escape_xml(s);
}

std::string markpen_begin_xml(uint32_t tag) {
    return fmt::format("<hp:markpenBegin color=\"{}\"/>", format_hwpx_color(tag & 0xFFFFFF));
}

std::string write_text_element_xml(std::string_view text, std::span<const model::TabExt> tabs, size_t& tab_index,
                                   std::span<const TextMark> marks) {
    std::string out = "<hp:t>";
    std::string plain;
    auto close_plain = [&] {
        if (!plain.empty()) out += escape_xml(plain);
        plain.clear();
    };
    size_t pos = 0, next_mark = 0;
    auto marks_up_to = [&](size_t offset) {
        if (next_mark < marks.size() && marks[next_mark].offset <= offset) close_plain();
        for (; next_mark < marks.size() && marks[next_mark].offset <= offset; ++next_mark)
            out += marks[next_mark].markup;
    };
    while (pos < text.size()) {
        const size_t at = pos;
        marks_up_to(at);
        const char32_t c = base::decode_utf8(text, pos);
        if (c == U'\t') {
            close_plain();
            uint32_t width = 4000, leader = 0, type = 1;
            if (tab_index < tabs.size()) {
                width = tabs[tab_index][0];
                leader = tabs[tab_index][1];
                type = tabs[tab_index][2];
            }
            ++tab_index;
            fmt::format_to(std::back_inserter(out), "<hp:tab width=\"{}\" leader=\"{}\" type=\"{}\"/>", width, leader,
                           type);
        } else if (c == U'\n') {
            close_plain();
            out += "<hp:lineBreak/>";
        } else if (c < 0x20) {
            // carriage returns and control characters are never written
        } else {
            plain.append(text.substr(at, pos - at));
        }
    }
    close_plain();
    marks_up_to(std::string_view::npos);
    out += "</hp:t>";
    return out;
}

std::string write_auto_num_ctrl_xml(const model::AutoNumber& an) {
    static constexpr std::string_view kTypes[] = {"PAGE",  "FOOTNOTE", "ENDNOTE",   "PICTURE",
                                                  "TABLE", "EQUATION", "TOTAL_PAGE"};
    const size_t t = size_t(an.number_type);
    const std::string_view type = t < std::size(kTypes) ? kTypes[t] : "PAGE";
    const std::string_view format = note_number_format_text(an.format);
    // The number the document gives it; one that reading does not count (the
    // total page count) keeps the number the file held.
    const uint16_t number = an.number != 0 ? an.number : an.stored_number;
    return fmt::format(
        "<hp:ctrl><hp:autoNum num=\"{}\" numType=\"{}\"><hp:autoNumFormat type=\"{}\" userChar=\"{}\" "
        "prefixChar=\"{}\" suffixChar=\"{}\" supscript=\"{}\"/></hp:autoNum></hp:ctrl>",
        number, type, format, format_char_code(an.user_symbol), format_char_code(an.prefix_char),
        format_char_code(an.suffix_char), an.superscript ? 1 : 0);
}

void write_field_end_ctrl_xml(std::string& out, std::span<const Control> controls, size_t index) {
    if (index >= controls.size()) return;
    const model::Field* f = controls[index].field();
    if (!f) return;
    fmt::format_to(std::back_inserter(out), "<hp:ctrl><hp:fieldEnd beginIDRef=\"{}\"/></hp:ctrl>", f->id);
}

// The id a field end carries: an HWP 5 source holds it as the word after
// the end's code.
uint32_t marker_field_id(const model::FieldEndMarker& m) { return m.field_id != 0 ? m.field_id : m.end_data; }

void write_field_end_marker_xml(std::string& out, uint32_t begin_id, uint32_t field_id) {
    if (field_id == 0)
        fmt::format_to(std::back_inserter(out), "<hp:ctrl><hp:fieldEnd beginIDRef=\"{}\"/></hp:ctrl>", begin_id);
    else
        fmt::format_to(std::back_inserter(out), "<hp:ctrl><hp:fieldEnd beginIDRef=\"{}\" fieldid=\"{}\"/></hp:ctrl>",
                       begin_id, field_id);
}

std::string paragraph_start_tag(const model::HwpParagraph& para, uint32_t id, uint32_t para_pr, uint32_t style) {
    return fmt::format(
        "<hp:p id=\"{}\" paraPrIDRef=\"{}\" styleIDRef=\"{}\" pageBreak=\"{}\" columnBreak=\"{}\" merged=\"0\">", id,
        para_pr, style, para.break_type == 3 ? 1 : 0, para.break_type == 4 ? 1 : 0);
}

void append_line_seg_xml(std::string& out, const model::LineSeg& s) {
    fmt::format_to(std::back_inserter(out),
                   "<hp:lineseg textpos=\"{}\" vertpos=\"{}\" vertsize=\"{}\" textheight=\"{}\" baseline=\"{}\" "
                   "spacing=\"{}\" horzpos=\"{}\" horzsize=\"{}\" flags=\"{}\"/>",
                   s.text_start, s.vertical_pos, s.line_height, s.text_height, s.baseline_distance, s.line_spacing,
                   s.column_start, s.segment_width, s.tag);
}

std::string write_line_segs_xml(std::span<const model::LineSeg> segs) {
    std::string out;
    out.reserve(segs.size() * 160);
    for (const auto& s : segs) append_line_seg_xml(out, s);
    return out;
}

void push_synthetic_line_seg_xml(std::string& out, uint32_t text_pos, uint32_t vert_pos) {
    fmt::format_to(std::back_inserter(out),
                   "<hp:lineseg textpos=\"{}\" vertpos=\"{}\" vertsize=\"1000\" textheight=\"1000\" baseline=\"850\" "
                   "spacing=\"600\" horzpos=\"0\" horzsize=\"42520\" flags=\"393216\"/>",
                   text_pos, vert_pos);
}

std::string write_paragraph_runs_xml(const model::HwpParagraph& para, HwpxWriteContext& ctx) {
    const bool run_flag = ctx.first_para_run_flag;
    ctx.first_para_run_flag = false;

    const auto& controls = para.controls;
    if (para.text.empty() && para.char_shapes.empty() && controls.empty() && para.field_ranges.empty() &&
        para.field_end_markers.empty() && para.track_changes.empty() && !ctx.open_track_change)
        return {};

    // Run boundaries.
    std::vector<std::pair<uint32_t, uint32_t>> bounds;
    bounds.reserve(para.char_shapes.size() + 1);
    for (const auto& r : para.char_shapes)
        bounds.emplace_back(r.start, checked_char_pr_id(ctx, r.char_shape_id));
    if (run_flag && first_run_is_section_run(para)) {
        bounds.erase(bounds.begin());
        // The definitions stand in the first run: a run the model starts
        // before them starts after them.
        const auto& refs = para.char_shapes;
        if (refs[1].start == 0 && !controls.empty() && controls[0].kind() == ControlKind::SectionDef)
            ctx.losses.push_back(WriteLoss{"character run", ctx.current_section, ctx.current_paragraph,
                                           "a run that starts before the section definitions starts after them"});
    }
    if (bounds.empty()) bounds.emplace_back(0, 0);

    const DecodedText decoded = decode_chars(para.text);
    const std::vector<char32_t>& chars = decoded.chars;
    // Where each control stands.
    const std::vector<model::HwpParagraph::ControlPlace> places = para.control_places();

    RunWriter rw(std::move(bounds));
    const std::span<const model::TabExt> tabs(para.tab_ext.data(), para.tab_ext.size());
    size_t tab_index = 0;
    auto flush = [&] { rw.flush_pending_text(tabs, tab_index); };
    // Highlights: their begin and end marks go into the text as the
    // positions they stand at are reached.
    const std::vector<PositionedMark> highlights = positioned_marks(para, ctx);
    size_t next_highlight = 0;
    auto highlights_up_to = [&](uint32_t at) {
        for (; next_highlight < highlights.size() && highlights[next_highlight].at <= at; ++next_highlight)
            rw.mark(highlights[next_highlight].markup);
    };
    auto finish = [&] {
        highlights_up_to(kU32Max);
        flush();
        return rw.finish();
    };
    const std::span<const Control> ctrl_span(controls.data(), controls.size());
    auto write_ctrl = [&](size_t idx) { write_control_xml(rw.content(), controls[idx], ctx); };

    const auto& ranges = para.field_ranges;
    const auto& markers = para.field_end_markers;

    if (markers.empty() && ranges.empty() && controls.empty() && highlights.empty() &&
        rw.next_boundary_at_or_before(kU32Max) == false) {
        if (!para.text.empty()) rw.content() += write_text_element_xml(para.text, tabs, tab_index);
        return rw.finish();
    }

    const size_t n_off = para.char_offsets.size();
    auto offset_of = [&](size_t i, uint32_t fallback) -> uint32_t {
        return i < n_off ? para.char_offsets[i] : fallback;
    };

    // The walk: W is the next control to write, P the running position.
    std::vector<bool> range_done(ranges.size(), false);
    std::vector<bool> marker_done(markers.size(), false);
    uint32_t p = 0;
    size_t w = 0;
    auto step = [&] { p = sat_add(p, 8); };
    auto write_marker = [&](size_t m) {
        write_field_end_marker_xml(rw.content(), markers[m].begin_id_ref, marker_field_id(markers[m]));
        marker_done[m] = true;
    };
    auto control_unwritten = [&](size_t idx) { return idx >= w && idx < controls.size(); };
    // A field's end is written only once its begin is: a range whose control
    // still waits for its slot is ended after that control.
    auto range_ready = [&](size_t r) { return !range_done[r] && !control_unwritten(ranges[r].control_idx); };
    // Closes runs up to P and writes the field end of range `r`; an empty
    // click-here field gets its guide text back first, in the run that
    // starts at the field's content.
    auto end_range = [&](size_t r) {
        const size_t idx = ranges[r].control_idx;
        if (ranges[r].start_char_idx == ranges[r].end_char_idx && idx < controls.size()) {
            if (const std::string guide = click_here_guide(controls[idx]); !guide.empty()) {
                flush();
                rw.open_first_run_at(p);
                size_t no_tabs = 0;
                rw.content() += write_text_element_xml(guide, {}, no_tabs);
            }
        }
        rw.close_runs_up_to(p);
        write_field_end_ctrl_xml(rw.content(), ctrl_span, idx);
        range_done[r] = true;
    };
    // Field ends of the empty ranges at char `i` that belong to control `idx`.
    auto empty_ranges_of = [&](size_t idx, std::optional<size_t> at_char) {
        for (size_t r = 0; r < ranges.size(); ++r) {
            if (range_done[r] || ranges[r].start_char_idx != ranges[r].end_char_idx || ranges[r].control_idx != idx)
                continue;
            if (at_char && ranges[r].start_char_idx != *at_char) continue;
            end_range(r);
            step();
        }
    };

    if (chars.empty()) {
        for (; w < controls.size(); ++w) {
            rw.close_runs_up_to(p);
            write_ctrl(w);
            step();
        }
        for (size_t r = 0; r < ranges.size(); ++r) {
            if (!range_ready(r) || ranges[r].start_char_idx != ranges[r].end_char_idx) continue;
            end_range(r);
            step();
        }
        for (size_t m = 0; m < markers.size(); ++m) {
            if (markers[m].char_position != 0) continue;
            rw.close_runs_up_to(p);
            write_marker(m);
            step();
        }
    }

    for (size_t i = 0; i < chars.size(); ++i) {
        const size_t at = decoded.starts[i], pos = decoded.starts[i + 1];
        const uint32_t o = offset_of(i, p);
        // Field ends kept without their begin, then the controls that stand
        // in slots before the character.
        for (size_t m = 0; m < markers.size(); ++m) {
            if (marker_done[m] || markers[m].char_position != i) continue;
            highlights_up_to(p);
            flush();
            rw.close_runs_up_to(p);
            write_marker(m);
            step();
        }
        const auto shown_here = [&] { return w < places.size() && places[w].shown && places[w].char_index == i; };
        while (w < places.size() && places[w].char_index <= i && !shown_here()) {
            highlights_up_to(p);
            flush();
            rw.close_runs_up_to(p);
            write_ctrl(w);
            step();
            empty_ranges_of(w, i);
            ++w;
        }
        for (size_t r = 0; r < ranges.size(); ++r) {
            if (!range_ready(r) || ranges[r].start_char_idx != i || ranges[r].end_char_idx != i) continue;
            flush();
            end_range(r);
        }
        // A control shown by a space is written in its place.
        if (shown_here()) {
            flush();
            rw.close_runs_up_to(p);
            write_ctrl(w);
            step();
            ++w;
        } else {
            if (rw.next_boundary_at_or_before(o)) {
                flush();
                rw.close_runs_up_to(o);
            }
            highlights_up_to(o);
            rw.pending().append(para.text, at, pos - at);
            p = sat_add(std::max(p, o), model::paragraph_units(chars[i]));
        }
        for (size_t r = 0; r < ranges.size(); ++r) {
            if (!range_ready(r) || ranges[r].end_char_idx != i + 1 || ranges[r].start_char_idx >= i + 1) continue;
            flush();
            end_range(r);
            step();
        }
    }

    highlights_up_to(p);
    flush();
    for (size_t r = 0; r < ranges.size(); ++r) {
        if (!range_ready(r)) continue;
        end_range(r);
        step();
    }
    for (size_t m = 0; m < markers.size(); ++m) {
        if (marker_done[m]) continue;
        rw.close_runs_up_to(p);
        write_marker(m);
        step();
    }
    for (; w < controls.size(); ++w) {
        rw.close_runs_up_to(p);
        write_ctrl(w);
        step();
        empty_ranges_of(w, std::nullopt);
    }
    for (size_t r = 0; r < ranges.size(); ++r) {
        if (range_done[r]) continue;
        end_range(r);
        step();
    }
    return finish();
}

ParagraphParts write_paragraph_parts_xml(const model::HwpParagraph& para, uint32_t vstart, HwpxWriteContext& ctx) {
    ParagraphParts parts;
    parts.runs = write_paragraph_runs_xml(para, ctx);

    if (!para.line_segs.empty()) {
        parts.line_segs = write_line_segs_xml(para.line_segs);
        const auto& last = para.line_segs.back();
        const int64_t end = int64_t(last.vertical_pos) + std::max<int64_t>(last.line_height, 0);
        parts.next_vertical = end > int64_t(vstart) ? saturate_u32(end) : sat_add(vstart, 1600);
        return parts;
    }

    if (!para.text.empty() || !para.controls.empty()) {
        push_synthetic_line_seg_xml(parts.line_segs, 0, vstart);
        uint32_t running = 0;
        uint64_t breaks = 0;
        const size_t n_off = para.char_offsets.size();
        size_t pos = 0, i = 0;
        while (pos < para.text.size()) {
            const char32_t c = base::decode_utf8(para.text, pos);
            const uint32_t at = i < n_off ? para.char_offsets[i] : running;
            ++i;
            if (c == U'\t') {
                running = sat_add(at, 8);
            } else if (c == U'\n') {
                ++breaks;
                push_synthetic_line_seg_xml(parts.line_segs, sat_add(at, 1), sat_add(vstart, 1600 * breaks));
                running = sat_add(at, 1);
            } else if (c < 0x20) {
                // not counted
            } else {
                running = sat_add(at, c >= 0x10000 ? 2 : 1);
            }
        }
        parts.next_vertical = sat_add(vstart, 1600 * (breaks + 1));
        return parts;
    }

    // An empty paragraph: one line sized by its styles.
    const double dpi = ctx.dpi > 0 ? ctx.dpi : 96.0;
    uint32_t cs = 0;
    if (auto id = para.char_shape_id_at(0)) cs = *id;
    else if (!para.char_shapes.empty()) cs = para.char_shapes.front().char_shape_id;
    static const text::ResolvedStyleSet kNoStyles;
    const text::ResolvedStyleSet& styles = ctx.resolved_styles ? *ctx.resolved_styles : kNoStyles;
    double line = 1000.0 * dpi / 7200.0;
    if (cs < styles.char_styles.size() && styles.char_styles[cs].font_size > 0) line = styles.char_styles[cs].font_size;
    double spacing = 600.0 * dpi / 7200.0;
    if (para.para_shape_id < styles.para_styles.size()) {
        const auto& ps = styles.para_styles[para.para_shape_id];
        const double v = ps.line_spacing;
        switch (ps.line_spacing_type) {
            case 0: spacing = (v / 100.0 - 1.0) * line; break;
            case 1: spacing = v - line; break;
            case 2: spacing = v; break;
            default: spacing = v - line; break;
        }
        spacing = std::max(spacing, 0.0);
    }
    model::LineSeg seg;
    seg.line_height = saturate_i32(std::round(line * 7200.0 / dpi));
    seg.text_height = seg.line_height;
    seg.baseline_distance = saturate_i32(std::round(0.85 * line * 7200.0 / dpi));
    seg.line_spacing = saturate_i32(std::round(spacing * 7200.0 / dpi));
    seg.segment_width = 42520;
    seg.tag = 0x60000;
    append_line_seg_xml(parts.line_segs, seg);
    const int64_t hs = int64_t(seg.line_height) + seg.line_spacing;
    parts.next_vertical = hs > 0 ? sat_add(vstart, uint64_t(hs)) : vstart;
    return parts;
}

void write_paragraph_list_xml(std::string& out, std::span<const model::HwpParagraph> paras, HwpxWriteContext& ctx) {
    ++ctx.sub_list_depth;
    uint32_t v = 0;
    for (const auto& para : paras) {
        const uint32_t ps = checked_para_shape_id(ctx, para.para_shape_id);
        const uint32_t st = checked_style_id(ctx, para.style_id);
        const uint32_t id = ctx.next_paragraph_id++;
        ParagraphParts parts = write_paragraph_parts_xml(para, v, ctx);
        out += paragraph_start_tag(para, id, ps, st);
        out += parts.runs;
        out += "<hp:linesegarray>";
        out += parts.line_segs;
        out += "</hp:linesegarray></hp:p>";
        v = parts.next_vertical;
    }
    --ctx.sub_list_depth;
}

}  // namespace drel::serializer::hwpx

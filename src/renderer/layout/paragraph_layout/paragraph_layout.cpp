#include "renderer/layout/paragraph_layout/paragraph_layout.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "base/numeric.h"
#include "base/utf.h"
#include "renderer/equation/layout.h"
#include "renderer/height_measurer.h"
#include "renderer/layout/layout_context.h"
#include "renderer/layout/object_hooks.h"
#include "renderer/layout/paragraph_layout/head_measure.h"
#include "renderer/layout/table_layout.h"
#include "renderer/layout/paragraph_layout/paragraph_units.h"
#include "renderer/layout/text_measurement.h"
#include "renderer/number_formats.h"
#include "renderer/pagination/line_metrics.h"
#include "renderer/pagination/model_access.h"

namespace drel::layout {

namespace {

using model::ControlKind;

// Whether the paragraph places a picture, drawing object or table square
// against itself (not as a character): its text may run beside it.
bool holds_square_object(const model::HwpParagraph& p) {
    return std::any_of(p.controls.begin(), p.controls.end(),
                       [](const model::Control& c) { return text::ir::square_placed(c) != nullptr; });
}

constexpr uint8_t kJustify = 0, kRight = 2, kCenter = 3, kDistribute = 4, kSplit = 5;
constexpr uint8_t kSpacingPercent = 0, kSpacingSpaceOnly = 2;
constexpr uint64_t kPictureByteLimit = 268'435'456;  // 256 MiB
constexpr uint64_t kNoEnd = std::numeric_limits<uint64_t>::max();
constexpr uint32_t kLabelColor = 255;        // red
constexpr uint32_t kFieldMarkColor = 26316;  // 0x0066CC

// The para style values layout reads, with the defaults of a missing style.
struct ParaValues {
    std::vector<text::ResolvedTabStop> tab_stops;
    double line_spacing = 160.0;
    double margin_left = 0, margin_right = 0, indent = 0, spacing_before = 0, spacing_after = 0;
    double default_tab_width = 0;
    uint16_t border_fill_id = 0;
    bool auto_tab_right = false;
    uint8_t line_spacing_type = kSpacingPercent;
    uint8_t alignment = kJustify;
    uint8_t condense = 0;  // percent a space may close up by when the line is broken
};

ParaValues para_values(const text::ResolvedStyleSet& styles, uint16_t id) {
    ParaValues v;
    const auto* ps = para_style_of(styles, id);
    if (!ps) return v;
    v.tab_stops = ps->tab_stops;
    v.line_spacing = ps->line_spacing;
    v.margin_left = ps->margin_left;
    v.margin_right = ps->margin_right;
    v.indent = ps->indent;
    v.spacing_before = ps->spacing_before;
    v.spacing_after = ps->spacing_after;
    v.default_tab_width = ps->default_tab_width;
    v.border_fill_id = ps->border_fill_id;
    v.auto_tab_right = ps->auto_tab_right != 0;
    v.line_spacing_type = ps->line_spacing_type;
    v.alignment = ps->alignment;
    v.condense = ps->condense;
    return v;
}

double spacing_for_font(const ParaValues& ps, double font) {
    double s;
    if (ps.line_spacing_type == kSpacingPercent) s = font * (ps.line_spacing / 100.0 - 1.0);
    else if (ps.line_spacing_type == kSpacingSpaceOnly) s = ps.line_spacing;
    else s = ps.line_spacing - font;
    return s < 0 ? 0.0 : s;
}

double positive_size(double size) { return (size > 0 && std::isfinite(size)) ? size : 12.0; }

bool contains_f081c(std::string_view s) { return s.find("\xF3\xB0\xA0\x9C") != std::string_view::npos; }

// The text a run shows and is measured by.
const std::string& shown_text(const text::ComposedRun& r) {
    return (r.display_text && !contains_f081c(r.text)) ? *r.display_text : r.text;
}


// The style of a ruby text: the main text's, at the control's size ratio
// (its low byte, in percent; none gives half the size).
text::TextStyle ruby_style(const text::TextStyle& main, const text::ComposedRun::Ruby& ruby) {
    text::TextStyle st = main;
    const uint32_t ratio = ruby.size_ratio & 0xFFu;
    st.font_size = positive_size(main.font_size) * (ratio == 0 ? 0.5 : double(ratio) / 100.0);
    st.superscript = st.subscript = false;
    return st;
}

const model::BinDataContent* find_bin(std::span<const model::BinDataContent> items, uint16_t id) {
    if (id == 0) return nullptr;
    if (id - 1u < items.size()) return &items[id - 1];
    for (const auto& b : items)
        if (b.bin_data_id == id) return &b;
    return nullptr;
}

std::string header_footer_pages(model::HeaderFooterApply a) {
    switch (a) {
        case model::HeaderFooterApply::Even: return "짝수 쪽";
        case model::HeaderFooterApply::Odd: return "홀수 쪽";
        default: return "양 쪽";
    }
}

// An inline object of the paragraph, placed by its UTF-16 position.
struct Entry {
    uint64_t position = 0;
    double width = 0.0;
    size_t control_index = 0;
    const model::Control* control = nullptr;
    bool placed = false;
};

struct NoteMark {
    uint64_t position = 0;
    uint16_t number = 0;
    bool endnote = false;
    size_t index = 0;  // in the composed paragraph's mark list
};

struct Label {
    uint64_t position = 0;
    std::string text;
};

// A marker collected for the line before it is inserted.
struct Marker {
    RenderNode node;
    double x = 0.0;
    double width = 0.0;
};

// What a marker of the line shows, before the line's runs are placed: its
// text and style, the position it stands at and its width.
struct MarkerText {
    std::string text;
    text::TextStyle style;
    uint64_t position = 0;
    TextRunMarker marker;
    std::optional<uint64_t> char_offset;
    double width = 0.0;
};

// Whether the items of `list` stand in position order.
template <class T>
bool in_position_order(const std::vector<T>& list) {
    return std::is_sorted(list.begin(), list.end(), [](const T& a, const T& b) { return a.position < b.position; });
}

// The indices [first, last) of the items of `list` that may lie in [lo, hi):
// those that do when the list is in position order, else all of them.
template <class T>
std::pair<size_t, size_t> position_range(const std::vector<T>& list, bool ordered, uint64_t lo, uint64_t hi) {
    if (!ordered) return {0, list.size()};
    const auto before = [](const T& t, uint64_t p) { return t.position < p; };
    const auto first = std::lower_bound(list.begin(), list.end(), lo, before);
    const auto last = std::lower_bound(first, list.end(), hi, before);
    return {static_cast<size_t>(first - list.begin()), static_cast<size_t>(last - list.begin())};
}

class ParagraphLayouter {
public:
    struct Line;
    ParagraphLayouter(LayoutEngine& engine, RenderTree& tree, RenderNode& parent, const text::ComposedParagraph& cp,
                      const text::ResolvedStyleSet& styles, const BoundingBox& area, const ParagraphLayoutOptions& opt,
                      std::shared_ptr<const ParagraphUnits> units)
        : engine_(engine), tree_(tree), parent_(parent), cp_(cp), styles_(styles), area_(area), opt_(opt),
          src_(opt.source), ps_(para_values(styles, cp.para_shape_id)), units_ptr_(std::move(units)),
          units_(*units_ptr_) {}

    double run(double y, size_t start_line, size_t end_line);

private:
    // ---- set-up ----
    void build_entries();
    void build_head(size_t start_line);
    void build_control_lines();
    void build_labels();
    void build_inline_tabs();
    void build_markers();
    double place_note_number(double y);
    double empty_paragraph_line(double y);

    // ---- one line ----
    double lay_line(size_t k, double y, size_t range_start, size_t range_end);
    double measure_content(Line& ln);
    void place_ruby_run(Line& ln, size_t i, std::vector<Entry*>& entries);
    double measure_run_width(const text::ComposedRun& r, const text::TextStyle& st, size_t run_first,
                             size_t run_end, uint64_t lo, uint64_t hi);
    void place_runs(Line& ln);
    void place_plain_run(Line& ln, size_t i);
    void place_run_with_entries(Line& ln, size_t i, std::vector<Entry*>& entries);
    void place_entry(Line& ln, Entry& e);
    void place_objects_only_line(Line& ln);
    // Appends the mark node at the line's x in `st` (without the line's
    // extra spacing) and returns its width.
    double place_note_mark(Line& ln, const NoteMark& mk, const text::TextStyle& st);
    // The style of the character shape in effect at `position`, for what a
    // line without runs draws there.
    text::TextStyle style_at(uint64_t position) const;
    // The widths of the note marks of a line without runs.
    double run_less_marks_width(const Line& ln) const;
    void place_labels_before(Line& ln, uint64_t position);
    std::vector<MarkerText> line_markers(const Line& ln, const text::TextStyle& base) const;
    double markers_width(const Line& ln) const;
    void place_markers(Line& ln);
    double trailing_space_width(const Line& ln) const;
    // A note mark stands after the line's last character.
    bool mark_ends_line(const Line& ln) const;
    text::TextStyle run_style(const Line& ln, size_t i, double x) const;
    RenderNode text_run_node(const Line& ln, std::string text, const text::TextStyle& st, double x, double w,
                             std::optional<uint64_t> char_offset, std::optional<uint32_t> char_shape_id);
    void push_position(Line& ln) { ln.positions.emplace_back(ln.u16_cursor, ln.x); }
    double x_of(const Line& ln, uint64_t pos) const;
    double marker_x(const Line& ln, uint64_t pos) const;
    void apply_pending_tab(Line& ln, double width);
    double tab_aligned_width(const Line& ln, size_t i, double width) const;
    double runs_width(const Line& ln, size_t first, const std::string& joined, const std::vector<size_t>& ends,
                      size_t begin, size_t end) const;
    void set_tab_tail(const Line& ln, size_t i, text::TextStyle& st) const;
    void note_tab_after(Line& ln, const std::string& text, const text::TextStyle& st);
    bool entry_belongs_to_line(const Entry& e, size_t k) const;
    std::optional<std::pair<double, double>> stored_line_box(size_t k) const;
    void inline_table(Line& ln, Entry& e, const model::HwpTable& table, double y);
    FormObjectNode form_node(const model::FormObject& form, size_t control_index) const;
    bool field_is_active(size_t control_index) const;
    // The paragraph is one of a list inside an object (a cell, a text box,
    // a caption).
    bool in_object_list() const { return opt_.cell_path.entries && !opt_.cell_path.entries->empty(); }

    LayoutEngine& engine_;
    RenderTree& tree_;
    RenderNode& parent_;
    const text::ComposedParagraph& cp_;
    const text::ResolvedStyleSet& styles_;
    const BoundingBox& area_;
    const ParagraphLayoutOptions& opt_;
    const model::HwpParagraph* src_;
    ParaValues ps_;
    std::shared_ptr<const ParagraphUnits> units_ptr_;
    const ParagraphUnits& units_;

    std::vector<Entry> entries_;  // in position order
    std::vector<NoteMark> marks_;
    std::vector<Label> labels_;
    bool marks_ordered_ = false, labels_ordered_ = false;
    // The field ranges of click-here fields, and the bookmarks' slots.
    std::vector<size_t> click_fields_;
    struct Slot {
        uint64_t position = 0;
    };
    std::vector<Slot> bookmarks_;
    bool bookmarks_ordered_ = false;
    // The stored line of each control, when the composed lines are the stored ones.
    const std::vector<size_t>* control_line_ = nullptr;
    std::vector<text::InlineTab> inline_tabs_;
    std::vector<size_t> line_first_char_;  // first character of each composed line
    // The stored layout set rows of this paragraph in pieces beside objects:
    // every line stands in its own stored segment.
    bool pieces_ = false;
    std::optional<HeadMeasure> head_;
    bool head_from_numbering_text_ = false;
    double head_advance0_ = 0.0, head_advance_later_ = 0.0;
    double note_number_extra_ = 0.0;
    uint64_t char_offset_ = 0;  // running editing position

public:
    struct Line {
        size_t k = 0;
        const text::ComposedLine* cl = nullptr;
        bool last_of_paragraph = false;
        double top = 0.0;       // where the runs stand
        double height = 0.0;
        double baseline = 0.0;
        double text_x = 0.0;    // after the alignment offset
        double text_start = 0.0;  // before it
        double line_x = 0.0;
        double width = 0.0;
        double avail = 0.0;
        double extra = 0.0;     // first-line extra offset of this line
        double measure_origin = 0.0;  // x offset from the area's left edge where measuring starts
        double x = 0.0;
        double extra_space = 0.0, extra_char = 0.0;
        uint64_t u16_start = 0, u16_end = kNoEnd;  // the line's share of the position space
        std::vector<size_t> run_first;  // first character of each run
        std::vector<uint64_t> run_lo, run_hi;  // each run's share of the position space
        std::vector<text::TextStyle> styles;
        std::vector<double> widths;
        std::vector<std::pair<uint64_t, double>> positions;
        uint64_t u16_cursor = 0;
        // The labels and note marks that may stand in the line, from the
        // first of them, and which of them are placed.
        size_t label_first = 0, mark_first = 0;
        std::vector<bool> label_placed;
        std::vector<bool> mark_placed;
        std::vector<Entry*> entries;  // the line's inline objects
        std::vector<size_t> trailing_spaces;  // per run: its spaces at the end of a justified line
        std::optional<std::pair<uint8_t, double>> pending_tab;  // kind (1 right, 2 centre, 3 auto, 4 decimal), stop x from area
        RenderNode node;
    };
};

// ---------------------------------------------------------------------------
// Set-up

void ParagraphLayouter::build_entries() {
    const auto measured = measure_inline_controls(cp_.inline_controls, src_, engine_);
    entries_.reserve(measured.size());
    for (const auto& m : measured) {
        Entry e;
        e.width = m.width;
        e.control_index = m.control_index;
        if (src_ && m.control_index < src_->controls.size()) {
            e.control = &src_->controls[m.control_index];
            e.position = units_.control_position(m.control_index);
        } else {
            e.position = units_.gap_before(static_cast<size_t>(m.position));
        }
        entries_.push_back(e);
    }
    std::stable_sort(entries_.begin(), entries_.end(),
                     [](const Entry& a, const Entry& b) { return a.position < b.position; });

    // Note marks: the composer lists them in control order; with a source
    // paragraph each takes the slot of its note control.
    std::vector<size_t> note_controls;
    if (src_)
        for (size_t c = 0; c < src_->controls.size(); ++c)
            if (src_->controls[c].kind() == ControlKind::Footnote || src_->controls[c].kind() == ControlKind::Endnote)
                note_controls.push_back(c);
    for (size_t i = 0; i < cp_.footnote_markers.size(); ++i) {
        const auto& fm = cp_.footnote_markers[i];
        NoteMark m;
        m.number = fm.number;
        m.endnote = fm.endnote;
        m.index = i;
        m.position = i < note_controls.size() ? units_.control_position(note_controls[i])
                                              : units_.gap_before(static_cast<size_t>(fm.position));
        marks_.push_back(m);
    }
}

void ParagraphLayouter::build_head(size_t start_line) {
    uint32_t default_id = 0;
    for (size_t k = cp_.lines.size(); k-- > 0;)
        if (!cp_.lines[k].runs.empty()) {
            default_id = cp_.lines[k].runs.back().char_shape_id;
            break;
        }
    const double dpi = engine_.dpi;
    if (auto h = measure_number_head(cp_.para_shape_id, default_id, styles_, dpi, cp_.numbering_text);
        h && !h->text.empty()) {
        head_ = std::move(h);
    } else if (auto o = measure_outline_head(cp_.para_shape_id, cp_.head_numbering_id, default_id, styles_, dpi,
                                             cp_.numbering_text)) {
        head_ = std::move(o);
    } else if (src_) {
        head_ = measure_head_of_paragraph(*src_, styles_, dpi);
    } else {
        head_ = measure_bullet_head(cp_.para_shape_id, default_id, styles_, dpi);
    }
    if (head_) {
        head_advance0_ = std::max(head_->advance, 0.0);
        head_advance_later_ = std::max(head_->hanging_indent, 0.0);
        return;
    }
    if (start_line == 0 && cp_.numbering_text) {
        text::TextStyle st;
        if (!cp_.lines.empty() && !cp_.lines[0].runs.empty())
            st = text::resolve_text_style(styles_, cp_.lines[0].runs[0].char_shape_id, cp_.lines[0].runs[0].lang_slot);
        HeadMeasure h;
        h.text = *cp_.numbering_text;
        h.text_width = text::measure_text_width(h.text, st);
        h.style = std::move(st);
        h.advance = h.text_width;
        h.hanging_indent = h.text_width;
        head_advance0_ = head_advance_later_ = std::max(h.text_width, 0.0);
        head_ = std::move(h);
        head_from_numbering_text_ = true;
    }
}

void ParagraphLayouter::build_control_lines() {
    if (!src_ || src_->line_segs.size() != cp_.lines.size()) return;
    control_line_ = &units_.control_lines();
}

void ParagraphLayouter::build_markers() {
    if (!src_) return;
    for (size_t r = 0; r < src_->field_ranges.size(); ++r) {
        const auto& fr = src_->field_ranges[r];
        if (fr.control_idx >= src_->controls.size()) continue;
        const model::Field* f = src_->controls[fr.control_idx].field();
        if (f && f->field_type == model::FieldType::ClickHere) click_fields_.push_back(r);
    }
    if (!engine_.show_control_codes) return;
    for (size_t c = 0; c < src_->controls.size(); ++c)
        if (src_->controls[c].kind() == ControlKind::Bookmark) bookmarks_.push_back(Slot{units_.control_position(c)});
    bookmarks_ordered_ = in_position_order(bookmarks_);
}

void ParagraphLayouter::build_labels() {
    if (!engine_.show_control_codes || !src_) return;
    for (size_t c = 0; c < src_->controls.size(); ++c) {
        std::string label = control_code_label(src_->controls[c]);
        if (!label.empty()) labels_.push_back(Label{units_.control_position(c), std::move(label)});
    }
}

void ParagraphLayouter::build_inline_tabs() {
    inline_tabs_.reserve(cp_.tab_ext.size());
    for (const auto& t : cp_.tab_ext)
        inline_tabs_.push_back(text::InlineTab{t[0], static_cast<uint8_t>(t[1] & 0xFF), t[2]});
}

double ParagraphLayouter::place_note_number(double y) {
    if (opt_.note_number.empty()) return y;
    std::string text = opt_.note_number;
    const uint32_t cs = src_ && !src_->char_shapes.empty() ? src_->char_shapes.front().char_shape_id : 0;
    text::TextStyle st = text::resolve_text_style(styles_, cs, 0);
    if (opt_.note_number_scale != 1.0) st.font_size = std::max(opt_.note_number_scale * st.font_size, 8.0);
    const double w = text::measure_text_width(text, st);
    double h, b;
    if (!cp_.lines.empty()) {
        h = engine_.px(cp_.lines[0].line_height);
        b = engine_.px(cp_.lines[0].baseline_distance);
    } else {
        h = 1.2 * positive_size(st.font_size);
        b = 0.85 * positive_size(st.font_size);
    }
    const double x = area_.x + ps_.margin_left + std::max(0.0, ps_.indent);
    TextRunNode run;
    run.style = std::move(st);
    run.section_index = opt_.section_index;
    run.para_index = opt_.para_index;
    run.text = std::move(text);
    run.cell_path = opt_.cell_path;
    run.char_shape_id = cs;
    run.baseline = b;
    run.para_shape_id = cp_.para_shape_id;
    run.char_offset = 0;
    if (cs < styles_.char_styles.size()) run.border_fill_id = styles_.char_styles[cs].border_fill_id;
    parent_.children.push_back(tree_.make_node(std::move(run), BoundingBox{x, y, w, h}));
    note_number_extra_ = w;
    return y;
}

double ParagraphLayouter::empty_paragraph_line(double y) {
    double height, baseline, spacing;
    uint16_t border = 0;
    if (src_) {
        bool segs_usable = false;
        for (const auto& s : src_->line_segs)
            if (s.line_height >= 1 || s.line_spacing >= 1) segs_usable = true;
        std::optional<uint32_t> cs = char_shape_at(*src_, 0);
        if (cs && *cs < styles_.char_styles.size()) border = styles_.char_styles[*cs].border_fill_id;
        if (!src_->controls.empty() && segs_usable && !src_->line_segs.empty()) {
            const auto& s = src_->line_segs.front();
            height = engine_.px(s.line_height);
            baseline = engine_.px(s.baseline_distance);
            spacing = engine_.px(s.line_spacing);
            double eq_size = 0.0;
            for (const auto& c : src_->controls)
                if (const auto* eq = c.equation()) eq_size = std::max(eq_size, equation::equation_font_px(*eq, engine_.dpi));
            if (eq_size > 0) baseline = std::max(baseline, 0.8 * eq_size);
        } else {
            double f = 0.0;
            if (cs && *cs < styles_.char_styles.size()) f = styles_.char_styles[*cs].font_size;
            if (!(f > 0)) f = engine_.px(1000);
            height = f;
            baseline = 0.85 * f;
            spacing = para_style_of(styles_, cp_.para_shape_id) ? spacing_for_font(ps_, f) : engine_.px(600);
        }
    } else {
        height = engine_.px(1000);
        baseline = engine_.px(850);
        spacing = engine_.px(600);
    }
    RenderNode line = tree_.make_node(TextLineNode{opt_.section_index, opt_.para_index, height, baseline,
                                                   TextLineSegment{0, ps_.margin_left,
                                                                   area_.width - ps_.margin_left - ps_.margin_right},
                                                   in_object_list()},
                                      BoundingBox{area_.x, y, area_.width, height});
    TextRunNode run;
    run.section_index = opt_.section_index;
    run.para_index = opt_.para_index;
    run.cell_path = opt_.cell_path;
    run.baseline = baseline;
    run.para_shape_id = cp_.para_shape_id;
    run.char_offset = 0;
    run.border_fill_id = border;
    run.ends_paragraph = true;
    line.children.push_back(tree_.make_node(std::move(run), BoundingBox{area_.x, y, 0, height}));
    parent_.children.push_back(std::move(line));
    // As after any other last line of a cell or text box, the spacing below
    // it is not part of the list.
    return y + height + (opt_.last_para_of_cell ? 0.0 : spacing);
}

// ---------------------------------------------------------------------------
// Positions

double ParagraphLayouter::x_of(const Line& ln, uint64_t pos) const {
    const auto& list = ln.positions;
    if (list.empty()) return ln.x;
    for (size_t i = 0; i + 1 < list.size(); ++i) {
        const auto [o0, x0] = list[i];
        const auto [o1, x1] = list[i + 1];
        if (o0 <= pos && pos <= o1) {
            if (o0 == o1) return x0;
            return x0 + double(pos - o0) / double(o1 - o0) * (x1 - x0);
        }
    }
    if (list.size() == 1 && list[0].first == pos) return list[0].second;
    return list.back().second;
}

double ParagraphLayouter::marker_x(const Line& ln, uint64_t pos) const {
    // The last run's share of the position space runs on over the controls
    // after its last character, to the next line's start: a marker there
    // stands at the end of the line's text, not somewhere inside the run.
    if (!ln.cl->runs.empty() && !ln.positions.empty()) {
        const size_t end_char = ln.run_first.back() + base::char_count(ln.cl->runs.back().text);
        if (pos >= units_.gap_before(end_char)) return ln.positions.back().second;
    }
    return x_of(ln, pos);
}

bool ParagraphLayouter::entry_belongs_to_line(const Entry& e, size_t k) const {
    if (!control_line_ || e.control_index >= control_line_->size()) return true;
    const size_t line = (*control_line_)[e.control_index];
    if (line == k) return true;
    const bool is_table = e.control && e.control->kind() == ControlKind::Table;
    return !is_table && line < cp_.lines.size() && !cp_.lines[line].runs.empty();
}

// ---------------------------------------------------------------------------
// Styles and run nodes

text::TextStyle ParagraphLayouter::run_style(const Line& ln, size_t i, double x) const {
    text::TextStyle st = ln.styles[i];
    st.line_x_offset = x - area_.x;
    st.extra_word_spacing = ln.extra_space;
    st.extra_char_spacing = ln.extra_char;
    set_tab_tail(ln, i, st);
    return st;
}

RenderNode ParagraphLayouter::text_run_node(const Line& ln, std::string text, const text::TextStyle& st, double x,
                                            double w, std::optional<uint64_t> char_offset,
                                            std::optional<uint32_t> char_shape_id) {
    TextRunNode run;
    run.style = st;
    run.section_index = opt_.section_index;
    run.para_index = opt_.para_index;
    run.text = std::move(text);
    run.cell_path = opt_.cell_path;
    run.char_shape_id = char_shape_id;
    run.baseline = ln.baseline;
    run.para_shape_id = cp_.para_shape_id;
    run.char_offset = char_offset;
    if (char_shape_id && *char_shape_id < styles_.char_styles.size())
        run.border_fill_id = styles_.char_styles[*char_shape_id].border_fill_id;
    return tree_.make_node(std::move(run), BoundingBox{x, ln.top, w, ln.height});
}

// After a run that ends in a TAB: the stop that aligns the next run.
void ParagraphLayouter::note_tab_after(Line& ln, const std::string& text, const text::TextStyle& st) {
    ln.pending_tab.reset();
    if (text.empty() || text.back() != '\t') return;
    const size_t last_tab = text.rfind('\t');
    const double w = text::measure_text_width(std::string_view(text).substr(0, last_tab), st);
    const double x = st.line_x_offset + w + 0.5;
    if (const auto hit = text::next_tab_stop(ps_.tab_stops, st.line_x_offset + w, ln.avail)) {
        const uint8_t type = hit->stop->tab_type;
        if (type == 1 || type == 2) ln.pending_tab = std::make_pair(type, hit->position);
        if (type == 3) ln.pending_tab = std::make_pair(uint8_t{4}, hit->position);
        return;
    }
    if (ps_.auto_tab_right && x < ln.avail) ln.pending_tab = std::make_pair(uint8_t{3}, ln.avail);
}

// The width a right, centre or decimal stop aligns when run i follows it:
// the text up to the next TAB, over the runs it spans (the script runs of
// one number or word), up to the decimal point for a decimal stop. `width`
// is run i's own width.
double ParagraphLayouter::tab_aligned_width(const Line& ln, size_t i, double width) const {
    if (!ln.pending_tab || i >= ln.cl->runs.size()) return width;
    const text::ComposedRun& first = ln.cl->runs[i];
    if (first.ruby || first.char_overlap) return width;
    std::string joined;
    std::vector<size_t> ends;  // the runs' byte ends in `joined`
    for (size_t j = i; j < ln.cl->runs.size() && j < ln.styles.size(); ++j) {
        const text::ComposedRun& r = ln.cl->runs[j];
        if (r.ruby || r.char_overlap) break;
        joined += shown_text(r);
        ends.push_back(joined.size());
        if (joined.find('\t') != std::string::npos) break;
    }
    size_t end = ln.pending_tab->first == 4 ? text::decimal_align_offset(joined) : joined.find('\t');
    if (end == std::string::npos) end = joined.size();
    // Run i whole (its own measure, note marks included) and what follows.
    if (end >= ends.front() && joined.find('\t') >= ends.front())
        return width + runs_width(ln, i + 1, joined, std::vector<size_t>(ends.begin() + 1, ends.end()), ends.front(), end);
    return runs_width(ln, i, joined, ends, 0, end);
}

// The width of bytes [begin, end) of `joined`, the texts of runs `first`..
// laid end to end (their byte ends in `ends`, the first run from `begin`),
// each part in its run's style.
double ParagraphLayouter::runs_width(const Line& ln, size_t first, const std::string& joined,
                                     const std::vector<size_t>& ends, size_t begin, size_t end) const {
    double w = 0;
    for (size_t k = 0; k < ends.size() && begin < end; ++k) {
        const size_t stop = std::min(ends[k], end);
        if (stop > begin) {
            text::TextStyle st = ln.styles[first + k];
            st.extra_word_spacing = ln.extra_space;
            st.extra_char_spacing = ln.extra_char;
            w += text::measure_text_width(std::string_view(joined).substr(begin, stop - begin), st);
        }
        begin = ends[k];
    }
    return w;
}

// Run i's TABs align what follows them in the run; the last one also takes
// in the following runs up to their first TAB.
void ParagraphLayouter::set_tab_tail(const Line& ln, size_t i, text::TextStyle& st) const {
    st.tab_tail_width = st.tab_tail_decimal_width = 0.0;
    if (i >= ln.cl->runs.size()) return;
    const std::string& own = shown_text(ln.cl->runs[i]);
    const size_t tab = own.rfind('\t');
    if (tab == std::string::npos || tab + 1 == own.size()) return;
    std::string joined = own.substr(tab + 1);
    const size_t own_end = joined.size();
    std::vector<size_t> ends;
    for (size_t j = i + 1; j < ln.cl->runs.size() && j < ln.styles.size(); ++j) {
        const text::ComposedRun& r = ln.cl->runs[j];
        if (r.ruby || r.char_overlap) break;
        joined += shown_text(r);
        ends.push_back(joined.size());
        if (joined.find('\t', own_end) != std::string::npos) break;
    }
    if (ends.empty()) return;
    size_t seg_end = joined.find('\t', own_end);
    if (seg_end == std::string::npos) seg_end = joined.size();
    st.tab_tail_width = runs_width(ln, i + 1, joined, ends, own_end, seg_end);
    const size_t point = text::decimal_align_offset(joined);
    if (point > own_end) st.tab_tail_decimal_width = runs_width(ln, i + 1, joined, ends, own_end, point);
}

// Moves x for a run of `width` that follows a right, centre or decimal stop.
void ParagraphLayouter::apply_pending_tab(Line& ln, double width) {
    if (!ln.pending_tab) return;
    const auto [kind, s] = *ln.pending_tab;
    if (kind == 2) ln.x = area_.x + s - width * 0.5;
    else ln.x = area_.x + s - width;
    ln.pending_tab.reset();
}

// ---------------------------------------------------------------------------
// Measuring

double ParagraphLayouter::measure_run_width(const text::ComposedRun& r, const text::TextStyle& st, size_t,
                                            size_t, uint64_t lo, uint64_t hi) {
    double w;
    if (r.ruby) {
        return std::max(text::measure_text_width(r.text, st), text::measure_text_width(r.ruby->text, ruby_style(st, *r.ruby)));
    } else if (r.char_overlap) {
        std::u32string chars;
        size_t pos = 0;
        while (pos < r.text.size()) chars.push_back(base::decode_utf8(r.text, pos));
        w = text::overlap_run_width(chars, st.font_size);
    } else {
        w = text::measure_text_width(shown_text(r), st);
    }
    const auto [first, last] = position_range(marks_, marks_ordered_, lo, hi);
    for (size_t j = first; j < last; ++j)
        if (const NoteMark& m = marks_[j]; m.position >= lo && m.position < hi)
            w += text::note_mark_width(note_mark_text(engine_, m.number, m.endnote), st);
    return w;
}

// The width of the plain spaces (not underlined or struck out) that end the
// line, in the last run's style.
bool ParagraphLayouter::mark_ends_line(const Line& ln) const {
    if (ln.cl->runs.empty() || marks_.empty()) return false;
    const uint64_t text_end = units_.gap_before(ln.run_first.back() + base::char_count(ln.cl->runs.back().text));
    const auto [first, last] = position_range(marks_, marks_ordered_, text_end, ln.u16_end);
    for (size_t j = first; j < last; ++j)
        if (marks_[j].position >= text_end && marks_[j].position < ln.u16_end) return true;
    return false;
}

double ParagraphLayouter::trailing_space_width(const Line& ln) const {
    // Spaces a note mark follows do not end the line.
    if (mark_ends_line(ln)) return 0.0;
    size_t trailing = 0;
    for (size_t i = ln.cl->runs.size(); i-- > 0;) {
        const auto& st = ln.styles[i];
        if (st.underline_type != 0 || st.strikeout) break;
        const std::string& t = ln.cl->runs[i].text;
        size_t j = t.size();
        while (j > 0 && t[j - 1] == ' ') --j;
        trailing += t.size() - j;
        if (j > 0) break;
    }
    if (trailing == 0 || ln.styles.empty()) return 0.0;
    return text::measure_text_width(std::string(trailing, ' '), ln.styles.back());
}

double ParagraphLayouter::measure_content(Line& ln) {
    // Simulated placement from the line start: runs advance x, a run after a
    // right or centre stop moves to the stop.
    const double start = ln.measure_origin;
    ln.x = area_.x + start;
    ln.pending_tab.reset();
    ln.widths.assign(ln.styles.size(), 0.0);
    for (size_t i = 0; i < ln.styles.size(); ++i) {
        const auto& r = ln.cl->runs[i];
        text::TextStyle st = ln.styles[i];
        st.line_x_offset = ln.x - area_.x;
        set_tab_tail(ln, i, st);
        const double w = measure_run_width(r, st, ln.run_first[i], ln.run_first[i] + base::char_count(r.text),
                                           ln.run_lo[i], ln.run_hi[i]);
        // Overlapped characters are placed at the width measured here.
        ln.widths[i] = w;
        apply_pending_tab(ln, tab_aligned_width(ln, i, w));
        st.line_x_offset = ln.x - area_.x;
        ln.x += w;
        note_tab_after(ln, shown_text(r), st);
    }
    ln.pending_tab.reset();
    return std::max(ln.x - (area_.x + start), 0.0);
}

// ---------------------------------------------------------------------------
// Placing runs

void ParagraphLayouter::place_labels_before(Line& ln, uint64_t position) {
    for (size_t j = 0; j < ln.label_placed.size(); ++j) {
        const Label& l = labels_[ln.label_first + j];
        if (ln.label_placed[j] || l.position < ln.u16_start || l.position >= ln.u16_end || l.position > position)
            continue;
        ln.label_placed[j] = true;
        text::TextStyle st = ln.styles.empty() ? text::resolve_text_style(styles_, 0, 0) : ln.styles.front();
        for (size_t r = 0; r < ln.styles.size() && r < ln.run_lo.size(); ++r)
            if (ln.run_lo[r] <= l.position && l.position < ln.run_hi[r]) st = ln.styles[r];
        st.font_size = positive_size(st.font_size) * 0.55;
        st.text_color = kLabelColor;
        st.line_x_offset = ln.x - area_.x;
        const double w = text::measure_text_width(l.text, st);
        RenderNode n = text_run_node(ln, l.text, st, ln.x, w, std::nullopt, std::nullopt);
        auto* run = n.as<TextRunNode>();
        run->marker = TextRunMarker{TextRunMarker::Kind::ControlCode, l.position};
        run->para_shape_id = cp_.para_shape_id;
        run->border_fill_id = 0;
        ln.node.children.push_back(std::move(n));
        ln.x += w;
    }
}

// A ruby control: its main text set in the line at the run's char shape,
// the ruby text at its size ratio (half by default) over the main text, or
// under it when the control says so; the narrower of the two is aligned in
// the wider.
void ParagraphLayouter::place_ruby_run(Line& ln, size_t i, std::vector<Entry*>& entries) {
    for (Entry* e : entries) place_entry(ln, *e);
    const text::ComposedRun& r = ln.cl->runs[i];
    const text::ComposedRun::Ruby& ruby = *r.ruby;
    text::TextStyle st = run_style(ln, i, ln.x);
    text::TextStyle sub = ruby_style(st, ruby);
    const double main_w = text::measure_text_width(r.text, st);
    const double sub_w = text::measure_text_width(ruby.text, sub);
    const double width = std::max(main_w, sub_w);
    apply_pending_tab(ln, width);
    const auto offset_in = [&](double w) {
        const double room = width - w;
        return ruby.alignment == 1 ? room : ruby.alignment == 2 ? room * 0.5 : 0.0;
    };
    const bool last_run = (i + 1 == ln.styles.size());
    {
        st.line_x_offset = ln.x + offset_in(main_w) - area_.x;
        RenderNode n = text_run_node(ln, r.text, st, ln.x + offset_in(main_w), main_w, std::nullopt, r.char_shape_id);
        auto* tr = n.as<TextRunNode>();
        if (last_run) {
            tr->ends_paragraph = ln.last_of_paragraph;
            tr->ends_with_line_break = ln.cl->has_line_break;
        }
        ln.node.children.push_back(std::move(n));
        if (!ruby.text.empty()) {
            const double size = positive_size(st.font_size), sub_size = positive_size(sub.font_size);
            // Above: the ruby's descent rests on the main text's ascent;
            // below: its ascent hangs from the main text's descent.
            const double baseline_y = ln.top + ln.baseline;
            const double sub_baseline = ruby.below ? baseline_y + size * 0.2 + sub_size * 0.85
                                                   : baseline_y - size * 0.8 - sub_size * 0.15;
            sub.line_x_offset = ln.x + offset_in(sub_w) - area_.x;
            RenderNode s = text_run_node(ln, ruby.text, sub, ln.x + offset_in(sub_w), sub_w, std::nullopt, r.char_shape_id);
            s.bbox.y = sub_baseline - sub_size * 0.85;
            s.bbox.height = sub_size;
            s.as<TextRunNode>()->baseline = sub_size * 0.85;
            ln.node.children.push_back(std::move(s));
        }
    }
    ln.x += width;
    ln.pending_tab.reset();
}

void ParagraphLayouter::place_plain_run(Line& ln, size_t i) {
    const text::ComposedRun& r = ln.cl->runs[i];
    const std::string& shown = shown_text(r);
    const size_t first = ln.run_first[i];
    const size_t count = base::char_count(r.text);
    text::TextStyle st = run_style(ln, i, ln.x);
    double width = ln.widths[i];
    if (!r.char_overlap) width = text::measure_text_width(shown, st);
    // Spaces at the end of a justified line keep their own width.
    if (i < ln.trailing_spaces.size()) width -= double(ln.trailing_spaces[i]) * ln.extra_space;
    apply_pending_tab(ln, tab_aligned_width(ln, i, width));
    st.line_x_offset = ln.x - area_.x;

    // Tab leaders.
    if (shown.find('\t') != std::string::npos) {
        text::TextStyle ps = st;
        ps.inline_tabs.clear();
        const auto positions = text::compute_char_positions(shown, ps);
        const size_t tab0 = units_.tabs_before(first);
        std::vector<text::InlineTab> tabs;
        // The run's own TABs take the inline tabs from its first one on.
        const size_t own = static_cast<size_t>(std::count(shown.begin(), shown.end(), '\t'));
        if (tab0 < inline_tabs_.size())
            tabs.assign(inline_tabs_.begin() + std::ptrdiff_t(tab0),
                        inline_tabs_.begin() + std::ptrdiff_t(std::min(inline_tabs_.size(), tab0 + own)));
        st.tab_leaders = text::tab_leader_segments(shown, positions, ps, tabs);
    }

    const double run_x = ln.x;
    const uint32_t cs_id = r.char_shape_id;
    const text::ResolvedBorderFill* fill = nullptr;
    if (cs_id < styles_.char_styles.size()) {
        const uint16_t bf = styles_.char_styles[cs_id].border_fill_id;
        if (bf != 0 && bf <= styles_.border_fills.size()) fill = &styles_.border_fills[bf - 1];
    }
    // The shaded box starts after leading spaces; a run of spaces only is covered whole.
    double box_x = run_x, box_w = width;
    if (!r.char_overlap) {
        size_t lead = 0;
        while (lead < shown.size() && shown[lead] == ' ') ++lead;
        if (lead > 0 && lead < shown.size()) {
            const double lw = text::measure_text_width(std::string_view(shown).substr(0, lead), st);
            box_x = run_x + lw;
            box_w = std::max(width - lw, 0.0);
        }
    }
    if (fill && fill->has_solid) {
        RectangleNode rect;
        rect.style.fill_color = fill->solid_color;
        ln.node.children.push_back(tree_.make_node(std::move(rect), BoundingBox{box_x, ln.top, box_w, ln.height}));
    }
    if (src_ && count > 0) {
        // A highlight covers its own characters: its edges are where the
        // characters at its ends stand in the run (a run drawn from another
        // text, or of overlapped characters, shares its width out evenly).
        const bool by_text = !r.char_overlap && base::char_count(shown) == count;
        auto edge = [&](size_t k) {
            if (k == 0) return 0.0;
            if (k >= count) return width;
            if (!by_text) return width * double(k) / double(count);
            const std::string_view head = std::string_view(shown).substr(0, base::utf8_offset_of_char(shown, k));
            return std::clamp(text::measure_text_width(head, st), 0.0, width);
        };
        const uint64_t lo = units_.char_position(first), hi = units_.gap_before(first + count);
        for (const auto& tag : src_->range_tags) {
            if ((tag.tag >> 24) != 2) continue;
            if (!(tag.start < hi && tag.end > lo)) continue;
            const size_t a = units_.chars_before(tag.start, first, first + count);
            const size_t b = units_.chars_before(tag.end, first, first + count);
            if (b <= a) continue;
            RectangleNode rect;
            rect.style.fill_color = tag.tag & 0xFFFFFFu;
            const double x0 = run_x + edge(a), x1 = run_x + edge(b);
            ln.node.children.push_back(
                tree_.make_node(std::move(rect), BoundingBox{x0, ln.top, std::max(x1 - x0, 0.0), ln.height}));
        }
    }

    // Text split by the note marks due in this run.
    const bool last_run = (i + 1 == ln.styles.size());
    uint64_t offset = char_offset_;
    size_t cut_char = 0;   // characters of the run already emitted
    size_t cut_byte = 0;
    double mark_widths = 0.0;
    auto emit_text = [&](size_t end_char, size_t end_byte, bool final_piece) {
        std::string piece = r.char_overlap ? r.text.substr(cut_byte, end_byte - cut_byte)
                                           : shown.substr(cut_byte, end_byte - cut_byte);
        double w = final_piece && cut_byte == 0 ? width : text::measure_text_width(piece, st);
        if (r.char_overlap) w = width;
        RenderNode n = text_run_node(ln, std::move(piece), st, ln.x, w, offset, cs_id);
        auto* tr = n.as<TextRunNode>();
        if (r.char_overlap) {
            tr->char_overlap = true;
            tr->overlap_kind = r.char_overlap->border_type;
            tr->overlap_size = static_cast<int8_t>(r.char_overlap->inner_char_size);
        }
        if (final_piece && last_run) {
            tr->ends_paragraph = ln.last_of_paragraph;
            tr->ends_with_line_break = ln.cl->has_line_break;
        }
        ln.node.children.push_back(std::move(n));
        ln.x += w;
        offset += end_char - cut_char;
        cut_char = end_char;
        cut_byte = end_byte;
    };
    const bool can_split = !r.char_overlap && shown.size() == r.text.size();
    for (size_t j = 0; j < ln.mark_placed.size(); ++j) {
        const NoteMark& mk = marks_[ln.mark_first + j];
        if (ln.mark_placed[j] || mk.position < ln.run_lo[i] || mk.position >= ln.run_hi[i]) continue;
        ln.mark_placed[j] = true;
        size_t at = can_split ? units_.chars_before(mk.position, first, first + count) : count;
        if (at > cut_char) {
            size_t byte = cut_byte, c = cut_char;
            while (c < at && byte < shown.size()) {
                base::decode_utf8(shown, byte);
                ++c;
            }
            emit_text(at, byte, false);
        }
        mark_widths += place_note_mark(ln, mk, st);
    }
    // Spaces hanging past the end of a justified line carry no underline or
    // strikeout: the decoration ends with the line's last word.
    const size_t hanging = i < ln.trailing_spaces.size() ? ln.trailing_spaces[i] : 0;
    if (hanging > 0 && can_split && (st.underline_type != 0 || st.strikeout) && count - hanging >= cut_char) {
        if (count - hanging > cut_char) emit_text(count - hanging, shown.size() - hanging, false);
        st.underline_type = 0;
        st.strikeout = false;
        st.extra_word_spacing = 0.0;
    }
    if (cut_byte < (r.char_overlap ? r.text.size() : shown.size()) || cut_char == 0)
        emit_text(count, r.char_overlap ? r.text.size() : shown.size(), true);

    if (fill) {
        const double top = ln.top, bottom = ln.top + ln.height;
        auto add = [&](const model::BorderLine& line, double x1, double y1, double x2, double y2) {
            for (auto& n : build_border_line_nodes(tree_, line, x1, y1, x2, y2)) ln.node.children.push_back(std::move(n));
        };
        add(fill->borders[0], box_x, top, box_x, bottom);
        add(fill->borders[1], box_x + box_w, top, box_x + box_w, bottom);
        add(fill->borders[2], box_x, top, box_x + box_w, top);
        add(fill->borders[3], box_x, bottom, box_x + box_w, bottom);
    }
    (void)mark_widths;
    note_tab_after(ln, shown, st);
    const bool digits = r.char_overlap && [&] {
        std::u32string chars;
        size_t pos = 0;
        while (pos < r.text.size()) chars.push_back(base::decode_utf8(r.text, pos));
        return text::decode_pua_digit_sequence(chars).has_value();
    }();
    char_offset_ += digits ? 1 : count;
}

double ParagraphLayouter::place_note_mark(Line& ln, const NoteMark& mk, const text::TextStyle& st) {
    FootnoteMarkerNode fm;
    fm.text = note_mark_text(engine_, mk.number, mk.endnote);
    fm.font_family = st.font_family;
    fm.font_size = st.font_size;
    fm.section_index = opt_.section_index.value_or(0);
    fm.para_index = opt_.para_index;
    fm.control_index = mk.index;
    fm.color = st.text_color;
    fm.number = mk.number;
    // The mark is drawn without the line's extra spacing, and was
    // measured so when the line was set.
    text::TextStyle plain = st;
    plain.extra_char_spacing = plain.extra_word_spacing = 0.0;
    const double mw = text::note_mark_width(fm.text, plain);
    ln.node.children.push_back(tree_.make_node(std::move(fm), BoundingBox{ln.x, ln.top, mw, ln.height}));
    ln.x += mw;
    return mw;
}

text::TextStyle ParagraphLayouter::style_at(uint64_t position) const {
    std::optional<uint32_t> id;
    if (src_)
        for (const auto& r : src_->char_shapes) {
            if (!id || r.start <= position) id = r.char_shape_id;
            if (r.start > position) break;
        }
    if (!id)
        for (size_t k = cp_.lines.size(); k-- > 0 && !id;)
            if (!cp_.lines[k].runs.empty()) id = cp_.lines[k].runs.back().char_shape_id;
    return text::resolve_text_style(styles_, id.value_or(0), 0);
}

double ParagraphLayouter::run_less_marks_width(const Line& ln) const {
    double w = 0.0;
    if (!ln.cl->runs.empty()) return w;
    const auto [first, last] = position_range(marks_, marks_ordered_, ln.u16_start, ln.u16_end);
    for (size_t j = first; j < last; ++j)
        if (const NoteMark& m = marks_[j]; m.position >= ln.u16_start && m.position < ln.u16_end)
            w += text::note_mark_width(note_mark_text(engine_, m.number, m.endnote), style_at(m.position));
    return w;
}

void ParagraphLayouter::place_entry(Line& ln, Entry& e) {
    e.placed = true;
    if (!src_ || !e.control) return;
    const model::Control& c = *e.control;
    const double baseline_y = ln.top + ln.baseline;
    const bool in_cell = opt_.cell_path.entries.has_value();
    auto record = [&](double x, double y) {
        tree_.inline_positions[make_inline_position_key(opt_.section_index.value_or(0), opt_.para_index,
                                                        e.control_index, opt_.cell_path)] = InlinePosition{x, y};
    };
    if (const auto* pic = c.picture()) {
        if (!opt_.bin_data) return;
        const double h = engine_.px(static_cast<double>(pic->common.height));
        const double y = std::max(baseline_y - h, ln.top);
        ImageNode img;
        img.source = SourceLocation{opt_.section_index, opt_.para_index, e.control_index};
        if (const auto* bin = find_bin(*opt_.bin_data, pic->bin_data_id))
            img.data = bin->bin_data_shared_bytes_limited(kPictureByteLimit);
        const auto& cr = pic->crop;
        if (cr[0] < cr[2] && cr[1] < cr[3] && !(cr[0] == 0 && cr[1] == 0 && cr[2] == 0 && cr[3] == 0))
            img.crop = ImageCrop{cr[0], cr[1], cr[2], cr[3]};
        if (pic->dim_width != 0 && pic->dim_height != 0) {
            img.original_size = std::make_pair(engine_.px(pic->dim_width), engine_.px(pic->dim_height));
            img.original_size_hwpunit = std::make_pair(base::saturating_cast<int32_t>(double(pic->dim_width)),
                                                       base::saturating_cast<int32_t>(double(pic->dim_height)));
        }
        img.bin_data_id = pic->bin_data_id;
        img.transform = shape_component_transform(pic->component);
        img.brightness = pic->brightness;
        img.contrast = pic->contrast;
        img.effect = pic->effect;
        img.fill_mode = 16;
        img.text_wrap = static_cast<uint8_t>(pic->common.text_wrap);
        // A caption beside the picture takes its room in the line on that
        // side; the caption itself is laid out with the column's objects.
        const text::SideCaptionRoom room = text::side_caption_room(pic->caption ? &*pic->caption : nullptr);
        const double before = engine_.px(double(room.before));
        const double w = std::max(e.width - before - engine_.px(double(room.after)), 0.0);
        ln.node.children.push_back(
            tree_.make_node(std::move(img), turned_picture_box(engine_, *pic, BoundingBox{ln.x + before, y, w, h})));
        ln.x += e.width;
        ++char_offset_;
    } else if (const auto* shape = c.shape()) {
        const double h = engine_.px(static_cast<double>(shape->common().height));
        record(ln.x, std::max(baseline_y - h, ln.top));
        ln.x += e.width;
        ++char_offset_;
    } else if (const auto* eq = c.equation()) {
        const equation::EquationBox ext = equation::layout_equation_control(*eq, engine_.dpi);
        const double y = ln.top + std::max(ln.baseline - ext.baseline, 0.0);
        const double w = std::max(ext.width, e.width);
        EquationNode n = equation_render_node(*eq, ext);
        n.source = SourceLocation{opt_.section_index, opt_.para_index, e.control_index};
        if (opt_.cell_path.entries && !opt_.cell_path.entries->empty()) {
            const auto& first = opt_.cell_path.entries->front();
            n.source.para_index = opt_.cell_path.root_para_index;
            n.cell_control_index = first.control_index;
            n.cell_index = first.cell_index;
            n.cell_para_index = first.para_index;
        }
        record(ln.x, y);
        ln.node.children.push_back(tree_.make_node(std::move(n), BoundingBox{ln.x, y, w, ext.height}));
        ln.x += w;
        ++char_offset_;
    } else if (const auto* table = c.table()) {
        if (!table->common.treat_as_char || !opt_.bin_data || in_cell) {
            ln.x += e.width;
            return;
        }
        // The table stands inside its room, which stands on the baseline as
        // a character of its height does.
        const double h = engine_.px(static_cast<double>(table->common.height));
        const double y = shape::in_line_table_room_top(engine_, *table, h, ln.top, baseline_y);
        record(ln.x, y);
        inline_table(ln, e, *table, y);
        ln.x += e.width;
        ++char_offset_;
    } else if (const auto* form = c.form_object()) {
        const double h = engine_.px(static_cast<double>(form->height));
        const double y = std::max(baseline_y - h, ln.top);
        ln.node.children.push_back(tree_.make_node(form_node(*form, e.control_index), BoundingBox{ln.x, y, e.width, h}));
        ln.x += e.width;
        ++char_offset_;
    } else {
        ln.x += e.width;
    }
}


void ParagraphLayouter::inline_table(Line& ln, Entry& e, const model::HwpTable& table, double y) {
    SectionContext ctx{{}, {}, {}, {}, styles_, opt_.bin_data ? *opt_.bin_data : std::span<const model::BinDataContent>{},
                       static_cast<size_t>(opt_.section_index.value_or(0)), 0, {}};
    TableRequest req;
    req.para_index = static_cast<size_t>(opt_.para_index);
    req.control_index = e.control_index;
    req.area = area_;
    req.y = y;
    req.alignment = ps_.alignment;
    req.explicit_x = ln.x;
    req.inline_table = true;
    req.para_start_y = ln.top;
    // The table's nodes go to the paragraph's parent, ahead of the line itself.
    layout_table(engine_, tree_, parent_, table, ctx, req);
}

FormObjectNode ParagraphLayouter::form_node(const model::FormObject& form, size_t control_index) const {
    FormObjectNode n;
    if (opt_.cell_path.entries && !opt_.cell_path.entries->empty())
        n.cell_context = FormCellContext{opt_.cell_path.root_para_index, opt_.cell_path.entries->front()};
    n.caption = form.caption;
    n.text = form.text;
    n.fore_color_text = color_to_hex(form.fore_color);
    n.back_color_text = color_to_hex(form.back_color);
    n.name = form.name;
    n.section_index = opt_.section_index.value_or(0);
    n.para_index = opt_.para_index;
    n.control_index = control_index;
    n.value = static_cast<uint32_t>(form.value);
    n.flags = form.enabled ? 1 : 0;
    n.form_type = static_cast<uint8_t>(form.form_type);
    return n;
}

void ParagraphLayouter::place_run_with_entries(Line& ln, size_t i, std::vector<Entry*>& entries) {
    const text::ComposedRun& r = ln.cl->runs[i];
    const std::string& shown = (shown_text(r).size() == r.text.size()) ? shown_text(r) : r.text;
    const size_t first = ln.run_first[i];
    const size_t count = base::char_count(r.text);
    text::TextStyle st = run_style(ln, i, ln.x);
    const bool last_run = (i + 1 == ln.styles.size());
    size_t cut_char = 0, cut_byte = 0;
    auto piece_until = [&](size_t at) {
        size_t byte = cut_byte, c = cut_char;
        while (c < at && byte < shown.size()) {
            base::decode_utf8(shown, byte);
            ++c;
        }
        std::string piece = shown.substr(cut_byte, byte - cut_byte);
        cut_byte = byte;
        const size_t n = c - cut_char;
        cut_char = c;
        return std::make_pair(std::move(piece), n);
    };
    for (Entry* e : entries) {
        const size_t at = units_.chars_before(e->position, first, first + count);
        auto [piece, n] = piece_until(at);
        if (!piece.empty()) {
            st.line_x_offset = ln.x - area_.x;
            const double w = text::measure_text_width(piece, st);
            ln.node.children.push_back(text_run_node(ln, std::move(piece), st, ln.x, w, char_offset_, r.char_shape_id));
            ln.x += w;
            char_offset_ += n;
        }
        place_entry(ln, *e);
    }
    auto [rest, n] = piece_until(count);
    st.line_x_offset = ln.x - area_.x;
    const bool ends_line = last_run && (ln.last_of_paragraph || ln.cl->has_line_break);
    if (!rest.empty() || ends_line) {
        const double w = rest.empty() ? 0.0 : text::measure_text_width(rest, st);
        RenderNode node = text_run_node(ln, std::move(rest), st, ln.x, w, char_offset_, r.char_shape_id);
        auto* tr = node.as<TextRunNode>();
        if (last_run) {
            tr->ends_paragraph = ln.last_of_paragraph;
            tr->ends_with_line_break = ln.cl->has_line_break;
        }
        ln.node.children.push_back(std::move(node));
        ln.x += w;
        char_offset_ += n;
    }
    note_tab_after(ln, shown, st);
}

void ParagraphLayouter::place_objects_only_line(Line& ln) {
    const bool in_cell = opt_.cell_path.entries.has_value();
    std::vector<Entry*> here;
    for (Entry* e : ln.entries)
        if (!e->placed && e->position >= ln.u16_start && e->position < ln.u16_end) here.push_back(e);
    if (src_ && opt_.bin_data && !in_cell)
        for (Entry* e : here)
            if (e->control && e->control->kind() == ControlKind::Table) place_entry(ln, *e);
    if (src_)
        for (Entry* e : here)
            if (!e->placed && e->control && e->control->kind() == ControlKind::FormObject) place_entry(ln, *e);
    if (src_ && opt_.bin_data) {
        double total = 0.0;
        bool any = false;
        for (Entry* e : here) {
            total += e->width;
            any |= !e->placed && e->control && e->control->kind() == ControlKind::Picture;
        }
        if (any) {
            // The group takes its place from the line's text start: the
            // line's own alignment offset (already counting these objects)
            // is not applied on top.
            ln.x -= ln.text_x - ln.text_start;
            const double free = std::max(ln.avail - total, 0.0);
            if (ps_.alignment == kRight) ln.x += free;
            else if (ps_.alignment == kCenter || ps_.alignment == kDistribute) ln.x += free * 0.5;
            for (Entry* e : here)
                if (!e->placed && e->control && e->control->kind() == ControlKind::Picture) place_entry(ln, *e);
        }
    }
    for (Entry* e : here)
        if (!e->placed && e->control &&
            (e->control->kind() == ControlKind::Shape || e->control->kind() == ControlKind::Equation))
            place_entry(ln, *e);
    // A note whose mark did not fit after the text before it: the mark
    // stands alone on its line.
    for (size_t j = 0; j < ln.mark_placed.size(); ++j) {
        const NoteMark& mk = marks_[ln.mark_first + j];
        if (ln.mark_placed[j] || mk.position < ln.u16_start || mk.position >= ln.u16_end) continue;
        ln.mark_placed[j] = true;
        place_note_mark(ln, mk, style_at(mk.position));
    }
    TextRunNode run;
    run.section_index = opt_.section_index;
    run.para_index = opt_.para_index;
    run.cell_path = opt_.cell_path;
    run.baseline = ln.baseline;
    run.para_shape_id = cp_.para_shape_id;
    run.char_offset = char_offset_;
    run.ends_paragraph = ln.last_of_paragraph;
    run.ends_with_line_break = ln.cl->has_line_break;
    ln.node.children.push_back(tree_.make_node(std::move(run), BoundingBox{ln.text_x, ln.top, std::max(ln.avail, 0.0), ln.height}));
}

bool ParagraphLayouter::field_is_active(size_t control_index) const {
    const auto& af = engine_.active_field;
    if (!af) return false;
    if (af->section_index != opt_.section_index.value_or(0) || af->para_index != opt_.para_index ||
        af->control_index != control_index)
        return false;
    const auto& a = af->cell_path.entries;
    const auto& b = opt_.cell_path.entries;
    if (!a && !b) return true;
    if (!a || !b || a->size() != b->size()) return false;
    for (size_t i = 0; i < a->size(); ++i)
        if ((*a)[i].control_index != (*b)[i].control_index || (*a)[i].cell_index != (*b)[i].cell_index) return false;
    return true;
}

std::vector<MarkerText> ParagraphLayouter::line_markers(const Line& ln, const text::TextStyle& base) const {
    std::vector<MarkerText> out;
    if (!src_) return out;
    auto small = [&](uint32_t color) {
        text::TextStyle st = base;
        st.font_size = positive_size(base.font_size) * 0.55;
        st.text_color = color;
        st.tab_leaders.clear();
        return st;
    };
    auto add = [&](std::string text, text::TextStyle st, uint64_t at, TextRunMarker marker,
                   std::optional<uint64_t> offset) {
        const double w = text.empty() ? 0.0 : text::measure_text_width(text, st);
        out.push_back(MarkerText{std::move(text), std::move(st), at, marker, offset, w});
    };
    auto in_line = [&](uint64_t pos) { return pos >= ln.u16_start && pos < ln.u16_end; };
    const bool codes = engine_.show_control_codes;
    for (const size_t r : click_fields_) {
        const auto& fr = src_->field_ranges[r];
        const model::Field* f = src_->controls[fr.control_idx].field();
        const uint64_t start = units_.control_position(fr.control_idx);
        const uint64_t end = units_.gap_before(fr.end_char_idx);
        const uint64_t xs = units_.gap_before(fr.start_char_idx);
        if (codes && in_line(start))
            add("[누름틀 시작]", small(kFieldMarkColor), xs, TextRunMarker{TextRunMarker::Kind::FieldStart, 0}, std::nullopt);
        // An empty field's text starts after the slot of its begin: where
        // the file's own line broke right there, its guide text began the
        // next line, and is shown at that line's start.
        if (const uint64_t text_at = start + 8; fr.start_char_idx == fr.end_char_idx && in_line(text_at)) {
            const uint64_t at = std::max(xs, ln.u16_start);
            add("", base, at, TextRunMarker{}, fr.start_char_idx);
            if (!field_is_active(fr.control_idx))
                if (auto guide = model::field_command_value(*f, "Direction:")) {
                    text::TextStyle st = base;
                    st.text_color = kLabelColor;
                    st.italic = true;
                    st.tab_leaders.clear();
                    add(*guide, st, at, TextRunMarker{}, std::nullopt);
                }
        }
        if (codes && in_line(std::max(end, start)))
            add("[누름틀 끝]", small(kFieldMarkColor), end, TextRunMarker{TextRunMarker::Kind::FieldEnd, 0},
                std::nullopt);
    }
    if (codes) {
        const auto [first, last] = position_range(bookmarks_, bookmarks_ordered_, ln.u16_start, ln.u16_end);
        for (size_t b = first; b < last; ++b)
            if (in_line(bookmarks_[b].position))
                add("[책갈피]", small(kLabelColor), bookmarks_[b].position, TextRunMarker{}, std::nullopt);
    }
    return out;
}

// The width the line's markers take: they stand in the line as its text
// does, so the line is justified and aligned over them too.
double ParagraphLayouter::markers_width(const Line& ln) const {
    if (click_fields_.empty() && bookmarks_.empty()) return 0.0;
    const auto& runs = ln.cl->runs;
    const text::TextStyle base = runs.empty() ? text::TextStyle{}
                                              : text::resolve_text_style(styles_, runs.back().char_shape_id,
                                                                         runs.back().lang_slot);
    double w = 0.0;
    for (const MarkerText& m : line_markers(ln, base)) w += m.width;
    return w;
}

void ParagraphLayouter::place_markers(Line& ln) {
    if (!src_) return;
    std::vector<Marker> markers;
    const text::TextStyle base = ln.styles.empty() ? text::TextStyle{} : ln.styles.back();
    for (MarkerText& m : line_markers(ln, base)) {
        const double x = marker_x(ln, m.position);
        RenderNode n = text_run_node(ln, std::move(m.text), m.style, x, m.width, m.char_offset, std::nullopt);
        auto* tr = n.as<TextRunNode>();
        tr->marker = m.marker;
        tr->border_fill_id = 0;
        markers.push_back(Marker{std::move(n), x, m.width});
    }
    if (markers.empty()) return;
    std::stable_sort(markers.begin(), markers.end(), [](const Marker& a, const Marker& b) { return a.x < b.x; });
    double shift = 0.0;
    for (auto& m : markers) {
        if (m.width == 0.0) continue;
        const double nx = m.x + shift;
        for (auto& child : ln.node.children)
            if (child.bbox.x >= nx) child.bbox.x += m.width;
        m.node.bbox.x = nx;
        m.x = nx;
        shift += m.width;
    }
    for (auto& m : markers) ln.node.children.push_back(std::move(m.node));
}

double ParagraphLayouter::lay_line(size_t k, double y, size_t range_start, size_t range_end) {
    const text::ComposedLine& cl = cp_.lines[k];
    Line ln;
    ln.k = k;
    ln.cl = &cl;
    ln.last_of_paragraph = (k + 1 == cp_.lines.size());

    // Characters of the line's runs and the line's share of the position space.
    size_t c = cl.char_start;
    for (const auto& r : cl.runs) {
        ln.run_first.push_back(c);
        if (!r.ruby) c += base::char_count(r.text);  // a ruby's texts are not the paragraph's
    }
    const bool by_segments = src_ && src_->line_segs.size() == cp_.lines.size() && cp_.stored_starts_in_order;
    if (by_segments) {
        ln.u16_start = k == 0 ? 0 : uint64_t(uint32_t(src_->line_segs[k].text_start));
        ln.u16_end = ln.last_of_paragraph ? kNoEnd : uint64_t(uint32_t(src_->line_segs[k + 1].text_start));
    } else {
        ln.u16_start = k == 0 ? 0 : units_.gap_before(cl.char_start);
        ln.u16_end = ln.last_of_paragraph ? kNoEnd : units_.gap_before(cp_.lines[k + 1].char_start);
    }
    if (ln.u16_end < ln.u16_start) ln.u16_end = ln.u16_start;
    for (size_t i = 0; i < cl.runs.size(); ++i) {
        const uint64_t lo = i == 0 ? ln.u16_start : units_.gap_before(ln.run_first[i]);
        const uint64_t hi = i + 1 == cl.runs.size() ? ln.u16_end : units_.gap_before(ln.run_first[i + 1]);
        ln.run_lo.push_back(std::clamp(lo, ln.u16_start, ln.u16_end));
        ln.run_hi.push_back(std::clamp(hi, ln.u16_start, ln.u16_end));
    }

    // 1. Lines composed for another column width are left to that column.
    if (opt_.filter_segment_width && cl.segment_width > 0 &&
        std::abs(int64_t(cl.segment_width) - opt_.expected_segment_width) >= 201)
        return y;

    char_offset_ = cl.char_start + (src_ ? units_.objects_before(cl.char_start) : 0);

    // 2. Run styles and the largest font.
    double largest = 0.0;
    for (const auto& r : cl.runs) {
        text::TextStyle st = text::resolve_text_style(styles_, r.char_shape_id, r.lang_slot);
        st.tab_stops = ps_.tab_stops;
        st.default_tab_width = ps_.default_tab_width;
        st.auto_tab_right = ps_.auto_tab_right;
        largest = std::max(largest, positive_size(st.font_size));
        ln.styles.push_back(std::move(st));
    }
    if (k == 0 && head_) {
        double hs = positive_size(head_->style.font_size);
        if (head_->style.superscript || head_->style.subscript) hs *= 0.7;
        largest = std::max(largest, hs);
    }

    // 3. Line height and spacing.
    double height = engine_.px(cl.line_height);
    double spacing = engine_.px(cl.line_spacing);
    if (largest > 0 && largest > height + 8 * std::numeric_limits<double>::epsilon() * largest) {
        height = largest;
        spacing = spacing_for_font(ps_, largest);
    }

    // The line's inline objects: those of the paragraph that belong to it
    // and stand in its share of the position space (every use of them below
    // looks at those alone).
    {
        const auto [first, last] = position_range(entries_, true, ln.u16_start, ln.u16_end);
        for (size_t i = first; i < last; ++i)
            if (entry_belongs_to_line(entries_[i], k)) ln.entries.push_back(&entries_[i]);
    }
    bool has_table_in_line = false;
    for (const Entry* e : ln.entries) {
        if (!e->control) continue;
        if (const auto* t = e->control->table(); t && t->common.treat_as_char && e->position >= ln.u16_start &&
                                                e->position < ln.u16_end)
            has_table_in_line = true;
    }

    // 4. Baseline. A line raised by an inline object keeps its stored
    // baseline too: the text sits at the foot of the tall line, on the
    // baseline the object stands on, not at the line's top.
    ln.baseline = engine_.px(cl.baseline_distance);
    if (largest > 0) ln.baseline = std::max(ln.baseline, 0.8 * largest);
    ln.height = height;
    ln.top = y;

    // 5-6. Indent and the line box across.
    double indent = 0.0;
    if (ps_.indent > 0 && k == 0) indent = ps_.indent;
    if (ps_.indent < 0 && k != 0) indent = -ps_.indent;
    ln.line_x = area_.x + ps_.margin_left + indent;
    ln.width = area_.width - ps_.margin_left - indent - ps_.margin_right;
    if (pieces_ && src_->line_segs[k].segment_width > 0) {
        const model::LineSeg& seg = src_->line_segs[k];
        ln.line_x = area_.x + engine_.px(seg.column_start) + indent;
        ln.width = engine_.px(seg.segment_width) - indent;
    } else if (has_table_in_line && cl.segment_width > 0) {
        const int64_t area_hwp = static_cast<int64_t>(base::saturating_cast<int32_t>(std::trunc(area_.width / engine_.dpi * 7200.0)));
        if (int64_t(cl.segment_width) + cl.column_start < area_hwp - 200) {
            ln.line_x = area_.x + engine_.px(cl.column_start) + ps_.margin_left + indent;
            ln.width = engine_.px(cl.segment_width) - ps_.margin_left - indent - ps_.margin_right;
        }
    } else if (src_ && src_->line_geometry_flag == 1 && k < src_->line_segs.size()) {
        // Lines placed by the paragraph's own stored segments.
        const model::LineSeg& seg = src_->line_segs[k];
        ln.line_x = area_.x + ps_.margin_left + indent + engine_.px(seg.column_start);
        if (seg.segment_width > 0) ln.width = engine_.px(seg.segment_width);
    } else if (const auto box = stored_line_box(k)) {
        // The stored layout set this line in a narrower piece of the area
        // (beside an object): the line was broken for that piece.
        ln.line_x = area_.x + box->first + indent;
        ln.width = box->second - indent;
    }
    if (opt_.min_line_width > 0.0) {
        if (opt_.lines_from_left_edge) {
            ln.line_x = area_.x + indent;
            ln.width = opt_.min_line_width - indent;
        }
        // An indent that leaves the line narrower than that is not applied:
        // the text stays on the line instead of running out of the area.
        if (indent != 0.0 && ln.width < opt_.min_line_width - 0.01) {
            ln.line_x -= indent;
            ln.width += indent;
            indent = 0.0;
        }
    }

    // Objects the text does not run over: a line that would overlap one
    // starts below it (the stored layout moved it there too).
    // A line without text has nothing to keep clear, but for the one line
    // of a paragraph holding nothing but several objects set top and
    // bottom, which stands below them.
    bool line_has_text = src_ && text::objects_over_line_foot(*src_, styles_, engine_.dpi) > 0;
    for (const auto& r : cl.runs)
        if (text_has_visible_non_space(r.text)) line_has_text = true;
    const bool set_across = !pieces_ && !stored_line_box(k);
    for (size_t pass = 0; line_has_text && pass < opt_.keep_clear.size(); ++pass) {
        bool moved = false;
        for (const auto& [r, across, from_line] : opt_.keep_clear)
            if (k >= from_line && (across || set_across) && y < r.y + r.height && y + height > r.y &&
                ln.line_x < r.x + r.width && ln.line_x + ln.width > r.x) {
                y = r.y + r.height;
                moved = true;
            }
        if (!moved) break;
    }
    ln.top = y;

    // 8. The line node takes its id before its children.
    ln.node = tree_.make_node(TextLineNode{opt_.section_index, opt_.para_index, height, ln.baseline,
                                           TextLineSegment{static_cast<uint32_t>(k), ln.line_x - area_.x - indent,
                                                           ln.width + indent},
                                           in_object_list()},
                              BoundingBox{ln.line_x, y, ln.width, height});

    // 9. Content width, justification and alignment.
    ln.extra = (k == range_start) ? opt_.first_line_extra_x + note_number_extra_ : 0.0;
    const double head_adv = (k == 0) ? head_advance0_ : head_advance_later_;
    ln.avail = ln.width - ln.extra - std::max(head_adv, 0.0);
    for (auto& st : ln.styles) st.available_width = ln.avail;
    ln.measure_origin = (ln.line_x - area_.x) + ln.extra;
    double w = measure_content(ln);
    double objects = 0.0;
    for (const Entry* e : ln.entries)
        if (e->position >= ln.u16_start && e->position < ln.u16_end) objects += e->width;
    if (objects > 0) w += objects;
    // The markers (a click-here field's guide text) widen the line: the
    // file's own line holds a guide text as text, set with the rest.
    w += markers_width(ln);
    w += run_less_marks_width(ln);

    size_t n = 0;
    bool has_tab = false;
    for (const auto& r : cl.runs) {
        size_t pos = 0;
        while (pos < r.text.size()) {
            const char32_t ch = base::decode_utf8(r.text, pos);
            if (ch == U'\t') has_tab = true;
            else ++n;
        }
    }
    const uint8_t align = ps_.alignment;
    const bool range_reaches_end = range_end == cp_.lines.size();
    const bool last_line = range_reaches_end && ln.last_of_paragraph;
    // The line's spaces between words, and those after its last word (which
    // hang past the line's end, underlined or struck out or not). Spaces
    // before a picture, drawing or equation or a note mark that ends the
    // line stand inside it (tables in the line are set by their own rules).
    auto count_spaces = [&] {
        size_t total_spaces = 0, trailing = 0;
        bool counting_trailing = true;
        if (!cl.runs.empty()) {
            const uint64_t text_end = units_.gap_before(ln.run_first.back() + base::char_count(cl.runs.back().text));
            for (const Entry* e : ln.entries)
                if (e->width > 0 && e->position >= text_end && e->position >= ln.u16_start &&
                    e->position < ln.u16_end && !(e->control && e->control->table()))
                    counting_trailing = false;
            // So do spaces before a note mark that ends the line.
            if (mark_ends_line(ln)) counting_trailing = false;
        }
        ln.trailing_spaces.assign(cl.runs.size(), 0);
        for (size_t i = cl.runs.size(); i-- > 0;) {
            std::u32string chars;
            size_t pos = 0;
            while (pos < cl.runs[i].text.size()) chars.push_back(base::decode_utf8(cl.runs[i].text, pos));
            for (size_t j = chars.size(); j-- > 0;) {
                if (chars[j] == U' ') {
                    if (counting_trailing) {
                        ++trailing;
                        ++ln.trailing_spaces[i];
                    } else {
                        ++total_spaces;
                    }
                } else {
                    counting_trailing = false;
                }
            }
        }
        return std::pair{total_spaces, trailing};
    };
    const double space = ln.styles.empty() ? 0.0 : text::measure_text_width(" ", ln.styles.front());
    auto content_width = [&](size_t trailing) {
        return trailing > 0 ? w - text::measure_text_width(std::string(trailing, ' '), ln.styles.back()) : w;
    };
    if (cl.has_line_break || align != kJustify || last_line) {
        if (n >= 2 && (align == kDistribute || (align == kSplit && !last_line && !cl.has_line_break))) {
            ln.extra_char = (ln.avail - w) / double(n);
        } else if (n >= 2 && w > ln.avail && !has_tab) {
            // A line holding more than its room: where the paragraph lets
            // spaces close up when its lines are broken, they give up that
            // share first, as they did when the line was broken; what is
            // still over comes out of every character. Spaces after the last
            // word stay inside the line here: underlined, they are a blank to
            // be filled in, drawn to the line's end.
            double over = w - ln.avail;
            if (ps_.condense > 0 && space > 0) {
                const auto [between_words, trailing] = count_spaces();
                ln.trailing_spaces.clear();
                if (const size_t spaces = between_words + trailing; between_words > 0) {
                    ln.extra_space = std::max(-over / double(spaces), -(ps_.condense / 100.0) * space);
                    over += ln.extra_space * double(spaces);
                }
            }
            if (over > 1e-9) ln.extra_char = -over / double(n);
        }
    } else {
        if (const auto [total_spaces, trailing] = count_spaces(); total_spaces > 0) {
            const double per = (ln.avail - content_width(trailing)) / double(total_spaces);
            // A space gives up at most half its width, or the share the
            // paragraph lets its lines close spaces up by when they are
            // broken, where that is more: the line holds what was set in it.
            const double close_up = std::max(0.5, ps_.condense / 100.0);
            ln.extra_space = std::max(per, -close_up * space);
        } else if (n >= 2) {
            ln.extra_char = (ln.avail - w) / double(n);
        }
    }

    ln.text_x = ln.line_x + ln.extra + (k != 0 ? head_advance_later_ : 0.0);
    ln.text_start = ln.text_x;
    // Spaces that end the line hang past it: a right-aligned or centred
    // line is aligned by its text (the file's own page image shows a title
    // followed by a run of spaces centred as if they were not there).
    const bool aligned = align == kRight || align == kCenter || (align == kDistribute && n < 2);
    const double aligned_w = aligned ? std::max(w - trailing_space_width(ln), 0.0) : w;
    if (align == kRight) ln.text_x += std::max(ln.avail - aligned_w, 0.0);
    else if (aligned) ln.text_x += std::max(ln.avail - aligned_w, 0.0) * 0.5;
    ln.x = ln.text_x;

    // Head run.
    if (k == 0 && head_) {
        RenderNode hn = text_run_node(ln, head_->text, head_->style, ln.text_x + head_->text_x, head_->text_width,
                                      std::nullopt, std::nullopt);
        hn.as<TextRunNode>()->border_fill_id = 0;
        ln.node.children.push_back(std::move(hn));
        ln.x = ln.text_x + head_advance0_;
    }

    // Runs, objects, labels.
    {
        const auto [lf, ll] = position_range(labels_, labels_ordered_, ln.u16_start, ln.u16_end);
        const auto [mf, ml] = position_range(marks_, marks_ordered_, ln.u16_start, ln.u16_end);
        ln.label_first = lf;
        ln.label_placed.assign(ll - lf, false);
        ln.mark_first = mf;
        ln.mark_placed.assign(ml - mf, false);
    }
    ln.positions.emplace_back(ln.u16_start, ln.x);
    if (!cl.runs.empty()) {
        for (size_t i = 0; i < cl.runs.size(); ++i) {
            place_labels_before(ln, units_.char_position(ln.run_first[i]));
            std::vector<Entry*> in_run;
            for (Entry* e : ln.entries)
                if (!e->placed && e->position >= ln.run_lo[i] && e->position < ln.run_hi[i]) in_run.push_back(e);
            if (cl.runs[i].ruby) place_ruby_run(ln, i, in_run);
            else if (in_run.empty()) place_plain_run(ln, i);
            else place_run_with_entries(ln, i, in_run);
            ln.positions.emplace_back(ln.run_hi[i], ln.x);
        }
        ln.styles.assign(1, text::resolve_text_style(styles_, 0, 0));
        place_labels_before(ln, kNoEnd);
        ln.styles.assign(1, text::resolve_text_style(styles_, cl.runs.back().char_shape_id, cl.runs.back().lang_slot));
    } else {
        place_objects_only_line(ln);
        ln.styles.assign(1, text::resolve_text_style(styles_, 0, 0));
        place_labels_before(ln, kNoEnd);
        ln.styles.clear();
    }
    place_markers(ln);

    parent_.children.push_back(std::move(ln.node));

    // 11. Advance; a piece with another piece of its row after it does not.
    if (pieces_ && text::piece_continues_row(src_->line_segs, k) && k + 1 < range_end) return y;
    y += height;
    // The column's last item ends its column with this range's last line,
    // also when the paragraph goes on in the next column: the spacing below
    // that line is not part of this column.
    const bool last_of_range = k + 1 >= std::min(range_end, cp_.lines.size());
    const bool drop_spacing = (range_reaches_end && ln.last_of_paragraph && opt_.last_para_of_cell) ||
                              (last_of_range && opt_.last_item_of_column);
    if (spacing > 0 && !drop_spacing) y += spacing;
    // A fixed spacing smaller than the line sets the next line of the
    // paragraph that much higher, as its lines are composed and counted;
    // after the paragraph's last line the flow takes it back itself.
    if (spacing < 0 && !drop_spacing && !ln.last_of_paragraph) y += std::max(spacing, -height);
    return y;
}

// Where the stored layout set line k when that is a narrower piece of the
// area than the paragraph's margins leave (text beside an object): x from the
// area's left edge and width, in px, the margins lying within the piece. The
// piece must lie between the margins; lines we composed ourselves, or
// segments made for another width, keep the margin box, but for those we
// set beside an object the paragraph, or one before it, places square.
std::optional<std::pair<double, double>> ParagraphLayouter::stored_line_box(size_t k) const {
    if (!src_ ||
        (src_->line_segs_reflowed && !holds_square_object(*src_) && !opt_.composed_beside_earlier_object) ||
        src_->line_segs.size() != cp_.lines.size() || k >= src_->line_segs.size())
        return std::nullopt;
    const model::LineSeg& seg = src_->line_segs[k];
    if (seg.segment_width <= 0 || seg.column_start < 0) return std::nullopt;
    constexpr double kSlack = 1.0;
    const double x = engine_.px(seg.column_start);
    const double w = engine_.px(seg.segment_width);
    const double left = ps_.margin_left, right = area_.width - ps_.margin_right;
    if (x < left - kSlack || x + w > right + kSlack) return std::nullopt;
    if (x <= left + kSlack && x + w >= right - kSlack) return std::nullopt;
    return std::make_pair(x, w);
}

double ParagraphLayouter::run(double y, size_t start_line, size_t end_line) {
    const double start_y = y;
    // A line at its stored position has the spacing above it already.
    if (start_line == 0 && ps_.spacing_before > 0 && !opt_.follow_stored_segments &&
        (opt_.keep_spacing_at_top || !(std::abs(y - area_.y) < 1.0)))
        y += ps_.spacing_before;
    const double border_top = ps_.border_fill_id != 0 ? start_y : y;

    build_entries();
    build_head(start_line);
    build_control_lines();
    build_labels();
    build_inline_tabs();
    marks_ordered_ = in_position_order(marks_);
    labels_ordered_ = in_position_order(labels_);
    build_markers();
    pieces_ = src_ && src_->line_segs.size() == cp_.lines.size() &&
              (opt_.follow_stored_segments || units_.has_row_pieces());

    const size_t count = cp_.lines.size();
    end_line = std::min(end_line, count);
    if (start_line == 0) y = place_note_number(y);
    bool reached_end = false;
    if (count == 0) {
        if (start_line == 0) {
            y = empty_paragraph_line(y);
            reached_end = true;
        }
    } else {
        for (size_t k = start_line; k < end_line; ++k) y = lay_line(k, y, start_line, end_line);
        reached_end = end_line == count && start_line < count;
    }

    if (ps_.border_fill_id != 0 && y > border_top)
        engine_.paragraph_borders.push_back(ParagraphBorderSegment{area_.x, border_top, area_.width, ps_.border_fill_id, y});
    if (reached_end && ps_.spacing_after > 0) y += ps_.spacing_after;
    return y;
}

}  // namespace

std::string control_code_label(const model::Control& control) {
    using K = ControlKind;
    switch (control.kind()) {
        case K::Table: {
            const auto* t = control.table();
            return (t && t->common.treat_as_char) ? "[표]" : "";
        }
        case K::Shape: {
            static constexpr const char* kNames[] = {"직선", "사각형", "타원", "호", "다각형", "곡선",
                                                     "묶음", "그림(묶음내)", "차트", "OLE"};
            const auto* s = control.shape();
            const size_t k = s ? static_cast<size_t>(s->kind()) : 0;
            return k < std::size(kNames) ? std::string("[") + kNames[k] + "]" : "";
        }
        case K::Picture: return "[그림]";
        case K::Header: return "[머리말(" + header_footer_pages(control.header_footer()->apply) + ")]";
        case K::Footer: return "[꼬리말(" + header_footer_pages(control.header_footer()->apply) + ")]";
        case K::Footnote: return "[각주]";
        case K::Endnote: return "[미주]";
        case K::NewNumber: return "[새 번호]";
        case K::PageNumberPos: return "[쪽 번호 위치]";
        case K::Bookmark: return "[책갈피:" + control.bookmark()->name + "]";
        case K::PageHide: return "[감추기]";
        default: return "";
    }
}

double layout_paragraph(LayoutEngine& engine, RenderTree& tree, RenderNode& parent,
                        const text::ComposedParagraph& composed, const text::ResolvedStyleSet& styles,
                        const BoundingBox& area, double y, size_t start_line, size_t end_line,
                        const ParagraphLayoutOptions& options) {
    // A piece of the paragraph (one page or column of it): its other pieces
    // read the same position space.
    const bool piece = start_line > 0 || end_line < composed.lines.size();
    std::shared_ptr<const ParagraphUnits> units = piece ? engine.paragraph_units.get(options.source)
                                                        : engine.paragraph_units.find(options.source);
    if (!units) units = std::make_shared<const ParagraphUnits>(options.source);
    ParagraphLayouter layouter(engine, tree, parent, composed, styles, area, options, std::move(units));
    return layouter.run(y, start_line, end_line);
}

std::string note_mark_text(const LayoutEngine& engine, uint16_t number, bool endnote) {
    return text::note_mark_text(number, endnote ? engine.endnote_shape : engine.footnote_shape);
}

}  // namespace drel::layout

/*
 * Turns a run of UTF-8 text and its style into widths, character positions, tab targets and tab
 * leader spans. A Measurer takes the style's sizes and font source once, and a ClusterCursor feeds
 * it the text one cluster at a time, so a syllable spelled with conjoining jamo advances as one
 * glyph. Tabs are resolved against the line rather than the run: line_x_offset is added to compare
 * with stops and taken off again for the result. Measurer keeps a reference to the style, so the
 * style must outlive it. Positions and cluster indexes count code points, while offsets into UTF-8
 * text count bytes.
 */
#include "renderer/layout/text_measurement.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/numeric.h"
#include "base/utf.h"
#include "renderer/composer.h"
#include "renderer/embedded_font.h"
#include "renderer/font_metrics_data.h"
#include "renderer/style_resolver.h"

namespace drel::text {
namespace {

bool positive_finite(double v) { return std::isfinite(v) && v > 0; }

bool is_leading_jamo(char32_t c) { return (c >= 0x1100 && c <= 0x115F) || (c >= 0xA960 && c <= 0xA97F); }
bool is_vowel_jamo(char32_t c) { return (c >= 0x1160 && c <= 0x11A7) || (c >= 0xD7B0 && c <= 0xD7C6); }
bool is_trailing_jamo(char32_t c) { return (c >= 0x11A8 && c <= 0x11FF) || (c >= 0xD7CB && c <= 0xD7FB); }

// The halfwidth forms among the full-width block: halfwidth CJK punctuation,
// katakana and Hangul letters (U+FF61-U+FFDC) and the halfwidth symbols
// U+FFE8-U+FFEE. Their width class is half an em.
bool is_halfwidth_form(char32_t c) { return (c >= 0xFF61 && c <= 0xFFDC) || (c >= 0xFFE8 && c <= 0xFFEE); }

// Characters measured as one em when no font knows them.
bool is_em_wide(char32_t c) {
    return (c >= 0x3130 && c <= 0x318F) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xD7B0 && c <= 0xD7FF) ||
           (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0x3040 && c <= 0x30FF) || (c >= 0x1100 && c <= 0x11FF) || (c >= 0xA960 && c <= 0xA97F) ||
           (c >= 0xFF00 && c <= 0xFFEF && !is_halfwidth_form(c)) || c == 0x00A3 || c == 0x00A5 || c == 0x20A9 ||
           c == 0x20AC;
}

std::string_view trim(std::string_view s) {
    const auto ws = [](char ch) { return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == '\f' || ch == '\v'; };
    while (!s.empty() && ws(s.front())) s.remove_prefix(1);
    while (!s.empty() && ws(s.back())) s.remove_suffix(1);
    return s;
}

// The metrics source of a style, resolved once per measurement.
struct GlyphSource {
    // Borrowed from the style's font_face holder, so a GlyphSource must not outlive the style it
    // was built from.
    const EmbeddedFontFace* face = nullptr;
    bool use_font_space = false;
    const FontMetrics* record = nullptr;
    bool table_space = false;  // the record's own space advance is used
    bool coverage = false;     // the record has full coverage tables
    bool bold = false;
    bool italic = false;

    explicit GlyphSource(const TextStyle& st)
        : face(st.font_face.get()), use_font_space(st.use_font_space), bold(st.bold), italic(st.italic) {
        std::string_view family = st.font_family;
        // Of a comma-separated family list only the first name is looked up.
        if (const size_t comma = family.find(','); comma != std::string_view::npos) family = family.substr(0, comma);
        family = trim(family);
        if (!st.metrics_family.empty()) {
            // A face measured by widths of its own, space included.
            record = find_font_metrics(st.metrics_family, st.bold, st.italic);
            if (record) {
                table_space = true;
                return;
            }
        }
        // Also reached when metrics_family is set but has no record, so the ordinary family then
        // decides the widths.
        record = find_font_metrics(measured_family(family), st.bold, st.italic);
        if (record) {
            table_space = measures_own_space(*record, family);
            coverage = record->name == "HCR Batang" || record->name == "HCR Dotum";
        }
    }

    std::optional<double> advance(char32_t c, double size) const {
        // The embedded face has the first say; a character it gives no advance for falls through
        // to the metrics record. An empty result leaves the fallback width to the caller.
        if (face) {
            if (auto a = face_glyph_advance(*face, c, size, use_font_space)) return a;
        }
        if (!record) return std::nullopt;
        const uint32_t em = record->units_per_em;
        if (em == 0) return std::nullopt;
        uint32_t adv;
        if (c == U' ' && !table_space) {
            // Unless the record's own space is in use, a space is half an em whatever the record
            // holds for it.
            adv = em / 2;
        } else if (auto a = metrics_advance(*record, c)) {
            adv = *a;
        } else if (coverage) {
            auto b = builtin_glyph_advance(record->name, bold, italic, c);
            if (!b || b->units_per_em == 0) return std::nullopt;
            // The built-in advance is in that font's own units, so it is rescaled to the record's
            // em before the common formula below: 512 of 1024 becomes 500 where the record's em is
            // 1000.
            adv = em * b->advance / b->units_per_em;
        } else {
            return std::nullopt;
        }
        // The middle dot and the marks U+2018 to U+2027 are halved when the font makes them a full
        // em or wider. With an em of 1000, an advance of 1000 becomes 500, while 600 stays.
        if ((c == 0x00B7 || (c >= 0x2018 && c <= 0x2027)) && adv >= em) adv = em / 2;
        // Advances fall on a grid of 1/75, glyph by glyph, before ratio and spacing are applied.
        // Summing unrounded widths elsewhere would therefore drift away from these positions.
        return base::to_i32(size * adv / em * 75.0) / 75.0;
    }
};

// Per-style constants of char_advance.
class Measurer {
public:
    explicit Measurer(const TextStyle& st) : st_(st), src_(st) {
        // size_ is the nominal size that relative letter spacing is divided by, while eff_size_ is
        // the size glyphs are drawn at after superscript, subscript and relative size. For a
        // superscript of size 10 they are 10 and 7.
        size_ = positive_finite(st.font_size) ? st.font_size : 12.0;
        eff_size_ = glyph_placement(st).size;
        ratio_ = st.ratio > 0 ? st.ratio : 1.0;
        // Without a default tab width the step is four times the font size, or 48 when that size
        // is unusable. It has to stay above zero because default_step_target divides by it.
        double step = st.default_tab_width > 0 ? st.default_tab_width
                                                : (positive_finite(st.font_size) ? 4 * st.font_size : 48.0);
        step_ = step > 0 ? step : 48.0;
    }

    double advance(char32_t c, size_t cluster_len) const {
        double base;
        double spacing = st_.letter_spacing;
        if (c == 0x2007) {
            // A fixed-width space is a quarter of an em: the stored lines of
            // the documents that hold one leave it between a tenth and three
            // tenths of an em (at half an em they hold less text than they
            // do).
            base = eff_size_ * 0.25 * ratio_;
        } else {
            // The advance of the cluster's first code point stands for the whole cluster.
            // cluster_len matters only when the font source has no answer: two or more code points
            // then take one em, like the wide characters, and others half an em.
            auto g = src_.advance(c, eff_size_);
            if (g)
                base = *g;
            else
                base = (cluster_len >= 2 || is_em_wide(c)) ? eff_size_ : eff_size_ * 0.5;
            base *= ratio_;
            if (c == U' ' && st_.space_letter_spacing) spacing = *st_.space_letter_spacing;
        }
        // Relative spacing scales with the glyph. At size 20 with a spacing of -1, a base of 20
        // becomes 19 and a base of 10 becomes 9.5; absolute spacing would take 1 off both. The
        // extra spacings are added afterwards, unscaled.
        double adv = st_.spacing_is_relative ? base * (spacing / size_ + 1.0) : base + spacing;
        adv += st_.extra_char_spacing;
        if (c == U' ') adv += st_.extra_word_spacing;
        return adv;
    }

    double step() const { return step_; }
    const TextStyle& style() const { return st_; }

private:
    const TextStyle& st_;
    GlyphSource src_;
    double size_ = 12, eff_size_ = 12, ratio_ = 1, step_ = 48;
};

// Walks a UTF-8 text cluster by cluster.
struct ClusterCursor {
    std::string_view text;
    size_t pos = 0;

    // The cluster's first code point and its number of code points; false at the end.
    bool next(char32_t& first, size_t& count) {
        if (pos >= text.size()) return false;
        first = base::decode_utf8(text, pos);
        count = 1;
        if (is_leading_jamo(first) && pos < text.size()) {
            // Looks ahead on a copy; pos moves only once the next code point is known to belong to
            // the cluster, so one that does not is returned by the next call. A trailing jamo
            // joins only after a vowel, and a leading jamo alone is a cluster of one.
            size_t p = pos;
            const char32_t v = base::decode_utf8(text, p);
            if (is_vowel_jamo(v)) {
                pos = p;
                count = 2;
                if (p < text.size()) {
                    const char32_t t = base::decode_utf8(text, p);
                    if (is_trailing_jamo(t)) {
                        pos = p;
                        count = 3;
                    }
                }
            }
        }
        return true;
    }
};

// Sum of the advances after a TAB up to the next TAB or the end.
double segment_width(const Measurer& m, std::string_view text, size_t from) {
    ClusterCursor cur{text, from};
    char32_t c;
    size_t n;
    double w = 0;
    while (cur.next(c, n)) {
        if (c == U'\t') break;
        w += m.advance(c, n);
    }
    return w;
}

// Advances from `from` up to byte `end`.
double width_until(const Measurer& m, std::string_view text, size_t from, size_t end) {
    // Cutting only the end keeps byte offsets the same as in the full text, so `from` needs no
    // adjustment.
    ClusterCursor cur{text.substr(0, end), from};
    char32_t c;
    size_t n;
    double w = 0;
    while (cur.next(c, n)) w += m.advance(c, n);
    return w;
}

double default_step_target(double abs_x, double step, double line_x_offset) {
    // Lands strictly past abs_x even when it sits on a multiple: with a step of 48, 50 and 48 both
    // go to 96. With a line_x_offset of 10 the returned target is 86, relative to the run.
    return (std::floor(abs_x / step) + 1) * step - line_x_offset;
}

void trace_right_tab(double abs_x, double tab_pos, double offset, double rel, double seg_w, double avail,
                     double result) {
    if (!debug_tab_positions_enabled()) return;
    std::fprintf(stderr,
                 "[DEBUG_TAB_POS] RIGHT tab: abs_x=%.2f, tab_pos=%.2f, line_x_offset=%.2f, rel_tab=%.2f, "
                 "seg_w=%.2f, avail_w=%.2f, result_x=%.2f\n",
                 abs_x, tab_pos, offset, rel, seg_w, avail, result);
}

// Target x of a TAB by tab stops, auto right tab or default step.
double tab_target(const Measurer& m, double x, std::string_view text, size_t after_tab) {
    const TextStyle& st = m.style();
    // Stops and available_width are measured from the line's start, x from the run's start.
    // Comparisons use abs_x, and each returned target has line_x_offset taken off.
    const double abs_x = st.line_x_offset + x;
    const bool stops = !st.tab_stops.empty() || st.auto_tab_right;
    if (!stops) return default_step_target(abs_x, m.step(), st.line_x_offset);
    if (const auto hit = next_tab_stop(st.tab_stops, abs_x, st.available_width)) {
        const ResolvedTabStop& stop = *hit->stop;
        const double sx = hit->position;
        const double rel = sx - st.line_x_offset;
        // The segment runs on into the following runs when no TAB ends it here.
        const bool open_end = text.find('\t', after_tab) == std::string_view::npos;
        const double tail = open_end ? st.tab_tail_width : 0.0;
        // Right tab: the text after it ends at the stop. With the stop at 300, an offset of 100
        // and 50 of following text, the target is 150, so the text spans 250 to 300 on the line.
        if (stop.tab_type == 1) {
            const double seg_w = segment_width(m, text, after_tab) + tail;
            const double target = rel - seg_w;
            trace_right_tab(abs_x, sx, st.line_x_offset, rel, seg_w, st.available_width, target);
            return target;
        }
        if (stop.tab_type == 2) return rel - (segment_width(m, text, after_tab) + tail) / 2;
        if (stop.tab_type == 3) {
            // Only the part before the alignment point is pulled left of the stop. If that point
            // is not met before this text ends, the number may go on in later runs, so
            // tab_tail_decimal_width is taken off too.
            const size_t point = decimal_align_offset(text, after_tab);
            const double more = open_end && point == text.size() ? st.tab_tail_decimal_width : 0.0;
            return rel - width_until(m, text, after_tab, point) - more;
        }
        return rel;
    }
    // The automatic right tab applies only when no stop lies ahead, and only while more than 0.5
    // of the width is left. Past that, the default step takes over.
    if (st.auto_tab_right && st.available_width > abs_x + 0.5) {
        const bool open_end = text.find('\t', after_tab) == std::string_view::npos;
        const double seg_w = segment_width(m, text, after_tab) + (open_end ? st.tab_tail_width : 0.0);
        const double rel = st.available_width - st.line_x_offset;
        const double target = rel - seg_w;
        trace_right_tab(abs_x, st.available_width, st.line_x_offset, rel, seg_w, st.available_width, target);
        return target;
    }
    return default_step_target(abs_x, m.step(), st.line_x_offset);
}

// A tab never moves text backwards. When the aligned text is wider than the room before its stop,
// the target falls left of x and the tab gets no width: x 120 with target 90 stays at 120.
double advance_to(double x, double target) { return (target > x) ? target : x; }

}  // namespace

std::optional<TabStopHit> next_tab_stop(const std::vector<ResolvedTabStop>& stops, double abs_x, double avail) {
    // The first match in list order wins, so the stops need ascending positions for it to be the
    // nearest. A stop beyond a positive avail is moved to avail, and one within 0.5 of abs_x
    // counts as reached. With stops at 100 and 500, avail 400 and abs_x 100.2, the hit is 400. The
    // hit points into the vector, which must stay alive and unchanged while it is used.
    for (const ResolvedTabStop& stop : stops) {
        double sx = stop.position;
        if (avail > 0 && sx > avail) sx = avail;
        if (sx > abs_x + 0.5) return TabStopHit{&stop, sx};
    }
    return std::nullopt;
}

namespace {

// The stretch runs from `from` to the next TAB or line break; the marks
// looked for are ASCII, so UTF-8 bytes and code points are read alike.
template <typename Text>
size_t decimal_offset_in(Text text, size_t from) {
    size_t end = from;
    while (end < text.size() && text[end] != '\t' && text[end] != '\n') ++end;
    // A period anywhere in the stretch wins, even one outside a number. Otherwise the point is the
    // end of the first number: "No 1,234 won" gives 8.
    for (size_t k = from; k < end; ++k)
        if (text[k] == '.') return k;
    const auto digit = [&](size_t k) { return k < end && text[k] >= '0' && text[k] <= '9'; };
    size_t k = from;
    while (k < end && !digit(k)) ++k;
    // Without any digit the whole stretch stands left of the stop, as with a right tab.
    if (k == end) return end;
    while (digit(k) || (k < end && text[k] == ',' && digit(k + 1))) ++k;
    return k;
}

}  // namespace

size_t decimal_align_offset(std::string_view text, size_t from) { return decimal_offset_in(text, from); }
size_t decimal_align_offset(std::u32string_view text, size_t from) { return decimal_offset_in(text, from); }

bool debug_tab_positions_enabled() {
    // The environment is read once, on the first call; later changes to the variable have no
    // effect. Unset, empty and "0" mean off.
    static const bool enabled = [] {
        const char* v = std::getenv("DREL_DEBUG_TAB_POS");
        return v && *v && std::string_view(v) != "0";
    }();
    return enabled;
}

GlyphPlacement glyph_placement(const TextStyle& style) {
    GlyphPlacement g;
    const double size = positive_finite(style.font_size) ? style.font_size : 12.0;
    // Box and shift follow the nominal size: at 10, a superscript gets a box of 7 and a shift of
    // -3, a subscript 7 and +1.5. Superscript wins if both are set. The relative size then shrinks
    // or grows the glyph without changing the box, so 0.5 on that superscript gives a glyph size
    // of 3.5.
    g.box_size = (style.superscript || style.subscript) ? size * 0.7 : size;
    if (style.superscript)
        g.box_shift = -0.3 * size;
    else if (style.subscript)
        g.box_shift = 0.15 * size;
    g.size = positive_finite(style.relative_size) ? g.box_size * style.relative_size : g.box_size;
    g.shift = std::isfinite(style.baseline_offset) ? g.box_shift + style.baseline_offset : g.box_shift;
    return g;
}

TextStyle resolve_text_style(const ResolvedStyleSet& styles, uint32_t char_shape_id, size_t slot) {
    TextStyle t;
    // An unknown shape id yields a default style rather than an error. The tab stops, offsets and
    // widths of the line are not set here either; callers that measure tabs have to fill them in.
    if (char_shape_id >= styles.char_styles.size()) return t;
    const ResolvedCharStyle& cs = styles.char_styles[char_shape_id];
    // For a slot out of range, family, spacing and ratio come from the shape's general values,
    // while the metrics family, face, relative size and baseline offset come from slot 0.
    const bool in_range = slot < kLangSlots;
    t.font_family = in_range && !cs.font_families[slot].empty() ? cs.font_families[slot] : cs.font_family;
    t.metrics_family = in_range ? cs.metrics_families[slot] : cs.metrics_families[0];
    t.font_face = in_range ? cs.font_faces[slot] : cs.font_faces[0];
    t.font_size = cs.font_size;
    t.letter_spacing = in_range ? cs.letter_spacings[slot] : cs.letter_spacing;
    // Spaces take the spacing of slot 1 whatever slot the run is in; Measurer uses it in place of
    // letter_spacing.
    t.space_letter_spacing = cs.letter_spacings[1];
    t.ratio = in_range ? cs.ratios[slot] : cs.ratio;
    t.relative_size = cs.relative_sizes[in_range ? slot : 0];
    t.baseline_offset = cs.baseline_offsets[in_range ? slot : 0];
    t.spacing_is_relative = true;
    t.text_color = cs.text_color;
    t.shadow_color = cs.shadow_color;
    t.underline_color = cs.underline_color;
    t.strikeout_color = cs.strikeout_color;
    t.shade_color = cs.shade_color;
    // Shadow offsets are percentages of the font size: 10 at size 20 gives 2.
    t.shadow_offset_x = cs.shadow_offset_x * cs.font_size / 100.0;
    t.shadow_offset_y = cs.shadow_offset_y * cs.font_size / 100.0;
    t.use_font_space = cs.use_font_space != 0;
    t.bold = cs.bold != 0;
    t.italic = cs.italic != 0;
    t.strikeout = cs.strikeout != 0;
    t.emboss = cs.emboss != 0;
    t.engrave = cs.engrave != 0;
    t.superscript = cs.superscript != 0;
    t.subscript = cs.subscript != 0;
    t.underline_type = cs.underline_type;
    t.underline_shape = cs.underline_shape;
    t.strikeout_shape = cs.strikeout_shape;
    t.outline_type = cs.outline_type;
    t.shadow_type = cs.shadow_type;
    t.sym_mark = cs.sym_mark;
    return t;
}

std::optional<double> glyph_advance(const TextStyle& style, char32_t c, double size) {
    // The raw advance at the given size, without ratio or spacing. The font source is looked up
    // again on each call, so whole texts are better measured through a Measurer.
    return GlyphSource(style).advance(c, size);
}

// Null when no record matches, even if the style has an embedded face.
const FontMetrics* style_font_metrics(const TextStyle& style) { return GlyphSource(style).record; }

double note_mark_size(double run_size) {
    // A run of 20 gives 11, while a run of 10 would give 5.5 and is raised to 7.
    return std::max(0.55 * ((run_size > 0 && std::isfinite(run_size)) ? run_size : 12.0), 7.0);
}

TextStyle note_mark_style(const TextStyle& run) {
    TextStyle st = run;
    st.font_size = note_mark_size(run.font_size);
    // The mark's size is already reduced; leaving these set would make glyph_placement shrink it a
    // second time, from 11 to 7.7 for a run of 20.
    st.superscript = st.subscript = false;
    st.relative_size = 1.0;
    return st;
}

double note_mark_width(std::string_view mark_text, const TextStyle& run) {
    return measure_text_width(mark_text, note_mark_style(run));
}

double measure_text_width(std::string_view text, const TextStyle& style) {
    const Measurer m(style);
    ClusterCursor cur{text};
    char32_t c;
    size_t n;
    double x = 0;
    while (cur.next(c, n)) {
        // Inline tabs are not consulted here, unlike in compute_char_positions, so the two can
        // differ for a text whose style carries them.
        if (c == U'\t')
            x = advance_to(x, tab_target(m, x, text, cur.pos));
        else
            x += m.advance(c, n);
    }
    return x;
}

// Returns one entry more than there are code points, entry i being the left edge of code point i.
// The later code points of a cluster all sit at its right edge: an advance of 10 followed by a
// three-jamo syllable of 20 gives 0, 10, 30, 30, 30.
std::vector<double> compute_char_positions(std::string_view text, const TextStyle& style) {
    const Measurer m(style);
    std::vector<double> pos;
    pos.reserve(text.size() + 1);
    pos.push_back(0);
    ClusterCursor cur{text};
    char32_t c;
    size_t n;
    double x = 0;
    size_t tab_index = 0;
    while (cur.next(c, n)) {
        if (c == U'\t') {
            double target;
            if (tab_index < style.inline_tabs.size()) {
                const InlineTab& it = style.inline_tabs[tab_index];
                // Inline tab widths are in 1/7200 inch and positions in 1/96 inch, so 1800 becomes
                // 24. The width counts from the current x; kinds 1 and 2 then give back all or
                // half of the text that follows.
                target = x + it.width * 96.0 / 7200.0;
                if (it.kind == 1)
                    target -= segment_width(m, text, cur.pos);
                else if (it.kind == 2)
                    target -= segment_width(m, text, cur.pos) / 2;
            } else {
                target = tab_target(m, x, text, cur.pos);
            }
            // Counts every tab, so the n-th entry of inline_tabs belongs to the n-th tab of the
            // text. Tabs beyond the list use the stops.
            ++tab_index;
            x = advance_to(x, target);
        } else {
            x += m.advance(c, n);
        }
        for (size_t k = 0; k < n; ++k) pos.push_back(x);
    }
    return pos;
}

double measure_text_extent(std::string_view text, const TextStyle& style) {
    const Measurer m(style);
    ClusterCursor cur{text};
    char32_t c;
    size_t n;
    double x = 0;
    while (cur.next(c, n)) {
        // Stops and the automatic right tab are left aside: each tab goes to the next default
        // step.
        if (c == U'\t')
            x = advance_to(x, default_step_target(style.line_x_offset + x, m.step(), style.line_x_offset));
        else
            x += m.advance(c, n);
    }
    return x;
}

std::vector<TabLeaderSegment> tab_leader_segments(std::string_view text, const std::vector<double>& positions,
                                                  const TextStyle& style,
                                                  const std::vector<InlineTab>& inline_tabs) {
    std::vector<TabLeaderSegment> out;
    size_t pos = 0, index = 0, tab_index = 0;
    while (pos < text.size()) {
        const char32_t c = base::decode_utf8(text, pos);
        if (c == U'\t') {
            // positions is indexed by code point, as compute_char_positions returns it. A tab
            // without both edges there is skipped but still counted, keeping later tabs paired
            // with their inline entries.
            if (index + 1 < positions.size()) {
                const double start = positions[index], end = positions[index + 1];
                uint8_t leader = 0;
                if (tab_index < inline_tabs.size() && inline_tabs[tab_index].leader != 0) {
                    leader = inline_tabs[tab_index].leader;
                } else {
                    // Repeats the choice of next_tab_stop, with the same clamp and 0.5 tolerance.
                    // The two have to agree, or a tab would show the leader of a stop it did not
                    // go to.
                    for (const ResolvedTabStop& stop : style.tab_stops) {
                        double sx = stop.position;
                        if (style.available_width > 0 && sx > style.available_width) sx = style.available_width;
                        if (sx > style.line_x_offset + start + 0.5) {
                            leader = stop.leader;
                            break;
                        }
                    }
                }
                // Gaps of 1 or less get no leader. The leader stops a quarter of the font size
                // short of the following text: a tab from 100 to 150 at size 12 is filled up to
                // 147. The max keeps a short gap from ending before it starts.
                if (end > start + 1 && leader != 0)
                    out.push_back({start, std::max(start, end - 0.25 * style.font_size), leader});
            }
            ++tab_index;
        }
        ++index;
    }
    return out;
}

// The length stands at a cluster's first code point and 0 at the rest: a three-jamo syllable
// followed by a letter gives 3, 0, 0, 1. The grouping must match ClusterCursor, or lengths and
// measured positions would disagree.
std::vector<uint8_t> cluster_lengths(std::u32string_view chars) {
    std::vector<uint8_t> out(chars.size(), 1);
    for (size_t i = 0; i < chars.size();) {
        size_t len = 1;
        if (is_leading_jamo(chars[i]) && i + 1 < chars.size() && is_vowel_jamo(chars[i + 1])) {
            len = 2;
            if (i + 2 < chars.size() && is_trailing_jamo(chars[i + 2])) len = 3;
        }
        out[i] = static_cast<uint8_t>(len);
        for (size_t k = 1; k < len; ++k) out[i + k] = 0;
        i += len;
    }
    return out;
}

std::vector<std::pair<size_t, std::string>> split_text_clusters(std::string_view text) {
    std::vector<std::pair<size_t, std::string>> out;
    ClusterCursor cur{text};
    char32_t c;
    size_t n;
    size_t index = 0;
    while (true) {
        const size_t start = cur.pos;
        if (!cur.next(c, n)) break;
        out.emplace_back(index, std::string(text.substr(start, cur.pos - start)));
        // The index paired with each cluster is that of its first code point, so it fits the
        // entries of compute_char_positions and skips numbers after a jamo syllable.
        index += n;
    }
    return out;
}

double overlap_run_width(std::u32string_view chars, double font_size) {
    const double size = (font_size > 0 && std::isfinite(font_size)) ? font_size : 12.0;
    // A sequence that decodes as digits takes the width of one character. Otherwise each code
    // point takes a full em, so three at size 10 give 30.
    return decode_pua_digit_sequence(chars) ? size : size * double(chars.size());
}

}  // namespace drel::text

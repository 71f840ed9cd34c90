#include "renderer/composer/reflow.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <unordered_map>

#include "base/numeric.h"
#include "base/utf.h"
#include "model/control.h"
#include "renderer/composer.h"
#include "renderer/composer/line_breaking.h"
#include "renderer/equation/layout.h"
#include "renderer/font_metrics_data.h"
#include "renderer/height_measurer.h"
#include "renderer/layout/paragraph_layout/head_measure.h"
#include "renderer/layout/paragraph_layout/head_text.h"
#include "renderer/layout/text_measurement.h"
#include "renderer/pagination/control_position.h"
#include "renderer/pagination/model_access.h"
#include "renderer/style_resolver.h"

namespace drel::text {
namespace {

using Kind = LineToken::Kind;

bool positive_finite(double v) { return std::isfinite(v) && v > 0; }

// Line units: 1/75 px, whatever the dpi.
int64_t units(double px) { return base::to_i32(px * 75.0); }

int32_t sat_add(int64_t a, int64_t b) {
    return static_cast<int32_t>(std::clamp<int64_t>(a + b, INT32_MIN, INT32_MAX));
}

uint32_t char_shape_at(std::span<const model::CharShapeRef> runs, uint64_t pos) {
    if (runs.empty()) return 0;
    uint32_t id = runs.front().char_shape_id;
    bool found = false;
    for (const auto& r : runs)
        if (r.start <= pos) {
            id = r.char_shape_id;
            found = true;
        }
    return found ? id : runs.front().char_shape_id;
}

uint64_t position_of(const model::CharOffsets& offsets, size_t i) { return i < offsets.size() ? offsets[i] : i; }

// Text styles of one reflow, by (char shape, slot).
class StyleCache {
public:
    explicit StyleCache(const ResolvedStyleSet& styles) : styles_(styles) {}

    const TextStyle& get(uint32_t id, uint8_t slot) {
        const uint64_t key = (uint64_t{id} << 8) | slot;
        auto it = cache_.find(key);
        if (it == cache_.end()) it = cache_.emplace(key, resolve_text_style(styles_, id, slot)).first;
        return it->second;
    }

private:
    const ResolvedStyleSet& styles_;
    std::unordered_map<uint64_t, TextStyle> cache_;
};

double size_of(const TextStyle& st) { return st.font_size > 0 ? st.font_size : 12.0; }

double extent_of(char32_t c, const TextStyle& st) {
    std::string s;
    base::append_utf8(s, c);
    return measure_text_extent(s, st);
}

// The part of character c's advance `adv` in style st that is letter
// spacing: the gap the character leaves before the next one.
double letter_gap(char32_t c, const TextStyle& st, double adv) {
    const double spacing = c == U' ' && st.space_letter_spacing ? *st.space_letter_spacing : st.letter_spacing;
    if (spacing == 0 || c == 0x2007) return 0;
    if (!st.spacing_is_relative) return spacing;
    const double size = positive_finite(st.font_size) ? st.font_size : 12.0;
    return size + spacing > 0 ? adv * spacing / (size + spacing) : 0;
}

struct Measured {
    std::vector<double> widths;
    std::vector<double> gaps;
    double font_size = 0;
    uint8_t last_slot = 0;
};

// Measures word[0..] whose first character has index `first` in the paragraph.
Measured measure_chars(std::u32string_view word, size_t first, const model::CharOffsets& offsets,
                       std::span<const model::CharShapeRef> shapes, StyleCache& cache, uint8_t start_slot) {
    Measured m;
    m.widths.reserve(word.size());
    uint8_t slot = start_slot;
    for (size_t j = 0; j < word.size(); ++j) {
        const char32_t c = word[j];
        if (!is_symbol_char(c)) slot = classify_char_language(c);
        const TextStyle& st = cache.get(char_shape_at(shapes, position_of(offsets, first + j)), slot);
        m.widths.push_back(extent_of(c, st));
        m.gaps.push_back(letter_gap(c, st, m.widths.back()));
        m.font_size = std::max(m.font_size, size_of(st));
    }
    m.last_slot = slot;
    return m;
}

// The share of the size above and below the baseline of a line set in st's
// face: the face's own ascent and descent where its font file gave them,
// else the size rule's 85 / 15.
struct FaceShare {
    double ascent = 0.85;
    double descent = 0.15;
};

FaceShare face_share(const TextStyle& st) {
    const FontMetrics* record = style_font_metrics(st);
    if (!record || record->units_per_em == 0 || record->ascent == 0) return {};
    return {double(record->ascent) / record->units_per_em, double(record->descent) / record->units_per_em};
}

// A line's extent above and below its baseline, HWPUNIT.
struct LineExtent {
    int32_t ascent = 0;
    int32_t descent = 0;

    void take(double size, const FaceShare& share, double dpi) {
        const double h = size * 7200.0 / dpi;
        ascent = std::max(ascent, base::round_i32(h * share.ascent));
        descent = std::max(descent, base::round_i32(h * share.descent));
    }
};

struct LineEntry {
    size_t start = 0;
    size_t end = 0;
    double font = 0;
    // Set when the line starts at an object: where it starts in code units.
    std::optional<uint32_t> start_unit;
};

struct SegmentRule {
    double dpi = 96;
    int32_t width = 0;
    uint32_t tag = 0x60000;
    uint8_t spacing_type = 0;
    double spacing = 160;

    int32_t fixed_value() const { return base::to_i32(spacing * 7200.0 / dpi); }
    // Fixed and minimum spacing: what the fixed height leaves above a line of height h.
    int32_t spacing_above(int32_t h) const {
        return static_cast<int32_t>(std::clamp<int64_t>(int64_t{fixed_value()} - h, 0, INT32_MAX));
    }

    // Spacing in percent of a line whose text is h high: counted in steps of
    // 4 HWPUNIT, the height's whole steps times the share beyond 100 %,
    // rounded to the nearest step, as the stored layouts hold it.
    int32_t percent_spacing(int32_t h) const {
        return base::saturating_cast<int32_t>(4.0 * std::round(double(h / 4) * (spacing - 100.0) / 100.0));
    }

    model::LineSeg make(double size) const {
        const int32_t h = base::round_i32(size * 7200.0 / dpi);
        return make(h, base::round_i32(h * 0.85));
    }

    // A line fitted to its faces: as high as its tallest ascent and deepest
    // descent, the baseline below the ascent.
    model::LineSeg make(const LineExtent& e) const { return make(sat_add(e.ascent, e.descent), e.ascent); }

    model::LineSeg make(int32_t h, int32_t baseline) const {
        model::LineSeg seg;
        seg.line_height = seg.text_height = h;
        seg.baseline_distance = baseline;
        // Percent below 100 and a fixed pitch below the line's height close
        // the lines up: their spacing is negative, as the stored layouts keep it.
        switch (spacing_type) {
            case 0: seg.line_spacing = percent_spacing(h); break;
            case 1: seg.line_spacing = sat_add(fixed_value(), -int64_t{h}); break;
            case 2: seg.line_spacing = fixed_value(); break;
            default: seg.line_spacing = spacing_above(h); break;
        }
        seg.column_start = 0;
        seg.segment_width = width;
        seg.tag = tag;
        return seg;
    }
};

// How a TAB advances: the paragraph's stops and the default steps, which
// count from the paragraph's left text edge, `origin_first` / `origin_other`
// px left of where the first / the following lines start.
struct TabRule {
    double step = 48;
    const std::vector<ResolvedTabStop>* stops = nullptr;
    bool auto_right = false;
    double origin_first = 0;
    double origin_other = 0;
};

// Fills lines from the token list.
class LineFiller {
public:
    // Lines before the `narrow_from`-th and from the `narrow_lines`-th on
    // have `widen` more room; with `extras`, line n has extras[n] more (the
    // last one for the lines after them) instead.
    LineFiller(const std::vector<LineToken>& tokens, const std::u32string& chars, int64_t avail_first,
               int64_t avail_other, const TabRule& tabs, size_t narrow_lines = SIZE_MAX, int64_t widen = 0,
               size_t narrow_from = 0, const std::vector<int64_t>* extras = nullptr, int condense = 0)
        : tokens_(tokens), chars_(chars), avail_first_(avail_first), avail_other_(avail_other), tabs_(tabs),
          step_(tabs.step), narrow_from_(narrow_from), narrow_lines_(narrow_lines), widen_(widen), extras_(extras),
          condense_(std::clamp(condense, 0, 75)) {
        for (size_t k = 1; k < tokens_.size() && sorted_; ++k) sorted_ = tokens_[k - 1].start <= tokens_[k].start;
    }

    // Each character's letter spacing (px, by character index).
    void set_gaps(const std::vector<double>* gaps) { gaps_ = gaps; }

    std::vector<LineEntry> run() {
        if (tokens_.empty()) return {LineEntry{0, 0, 0, std::nullopt}};
        for (size_t t = 0; t < tokens_.size(); ++t) take(t);
        const LineToken& last = tokens_.back();
        const size_t end = last.kind == Kind::Text ? last.end : last.kind == Kind::InlineBox ? last.start : last.start + 1;
        if (end >= s_) emit(s_, end, m_);
        if (lines_.empty()) lines_.push_back({0, chars_.size(), 0, std::nullopt});
        return std::move(lines_);
    }

private:
    struct Candidate {
        size_t end;
        int64_t x;
        double m;
    };

    int64_t avail() const {
        const size_t n = lines_.size();
        if (extras_ && !extras_->empty())
            return (first_line_ ? avail_first_ : avail_other_) + (*extras_)[std::min(n, extras_->size() - 1)];
        return (first_line_ ? avail_first_ : avail_other_) + (n < narrow_from_ || n >= narrow_lines_ ? widen_ : 0);
    }

    void emit(size_t a, size_t b, double font) {
        lines_.push_back({a, b, font, start_unit_});
        start_unit_.reset();
        first_line_ = false;
        cand_.reset();
        spaces_ = 0;
    }

    // How much the spaces taken on the line so far may close up.
    int64_t shrink() const { return spaces_ * condense_ / 100; }

    // How far text may run past the room and still count as fitting, in
    // HWPUNIT: a tenth of a point. The advances summed here round otherwise
    // than the authoring program's; its stored lines keep text that runs up
    // to 8 past the room by these sums and push on text that runs 12 past.
    static constexpr int64_t kFitSlack = 10;

    // Whether text ending at x (what the spaces may close up counted) fits.
    bool fits(int64_t x) const { return x <= avail() + kFitSlack + shrink(); }

    // Letter spacing goes between characters: a line cut after character i
    // inside the text (no space, tab or line break follows it) has no
    // spacing after that character, so its fit counts the character without
    // it: a tightly set character takes its full advance there, a widely set
    // one leaves its gap off. The paragraph's last character keeps its
    // spacing before the end mark.
    int64_t unspaced(size_t i) const {
        if (!gaps_ || i + 1 >= chars_.size() || i >= gaps_->size()) return 0;
        const char32_t next = chars_[i + 1];
        if (next == U' ' || next == U'\t' || next == U'\n') return 0;
        return -units((*gaps_)[i]);
    }

    void take(size_t t) {
        const LineToken& tok = tokens_[t];
        // What follows an object on a line of its own starts the next line;
        // spaces stay with the object, a line break ends its line.
        if (break_after_ && tok.kind != Kind::Space) {
            break_after_ = false;
            if (tok.kind != Kind::LineBreak) {
                emit(s_, tok.start, m_);
                s_ = tok.start;
                start_unit_ = after_unit_;
                x_ = 0;
                m_ = 0;
            }
        }
        switch (tok.kind) {
            case Kind::Space:
                cand_ = Candidate{tok.start, x_, std::max(m_, tok.font_size)};
                m_ = std::max(m_, tok.font_size);
                x_ += units(tok.width);
                spaces_ += units(tok.width);
                break;
            case Kind::Tab: {
                const int64_t next = tab_next(t, x_);
                const double m2 = std::max(m_, tok.font_size);
                if (next <= avail() || s_ >= tok.start) {
                    cand_ = Candidate{tok.start, x_, m2};
                    x_ = next;
                    m_ = m2;
                } else if (!cand_) {
                    emit(s_, tok.start, m2);
                    s_ = tok.start;
                    x_ = tab_next(t, 0);
                    m_ = tok.font_size;
                } else {
                    const Candidate c = *cand_;
                    emit(s_, c.end, c.m);
                    s_ = c.end;
                    x_ = tab_next(t, x_ - c.x);
                    m_ = m2;
                }
                break;
            }
            case Kind::LineBreak:
                emit(s_, tok.start + 1, m_);
                s_ = tok.start + 1;
                x_ = 0;
                m_ = 0;
                break;
            case Kind::InlineBox: {
                const int64_t w = units(tok.width);
                // The line's first item stays on it however wide; objects
                // before one character start lines of their own too.
                const bool first = s_ >= tok.start && !(start_unit_ && tok.code_unit && *tok.code_unit > *start_unit_);
                if ((x_ + w <= avail() + 15 && !tok.own_line) || first) {
                    x_ += w;
                    m_ = std::max(m_, tok.font_size);
                } else {
                    // An object that does not fit goes to the next line,
                    // which starts at it.
                    emit(s_, tok.start, std::max(m_, tok.font_size));
                    s_ = tok.start;
                    start_unit_ = tok.code_unit;
                    x_ = w;
                    m_ = tok.font_size;
                }
                if (tok.own_line) {
                    break_after_ = true;
                    after_unit_ = tok.code_unit ? std::optional<uint32_t>(*tok.code_unit + 8) : std::nullopt;
                }
                break;
            }
            case Kind::Text:
                take_text(t);
                break;
        }
    }

    void take_text(size_t t) {
        const LineToken& tok = tokens_[t];
        const int64_t w = units(tok.width);
        const double fs = tok.font_size;
        const int64_t cut = tok.end > tok.start ? unspaced(tok.end - 1) : 0;
        if (fits(x_ + w + cut)) {
            x_ += w;
            m_ = std::max(m_, fs);
            cand_ = Candidate{tok.end, x_, m_};
            return;
        }
        if (cand_ && s_ < tok.start) {
            const Candidate c = *cand_;
            emit(s_, c.end, c.m);
            size_t start = c.end;
            while (start < chars_.size() && chars_[start] == U' ') ++start;
            s_ = start;
            // A note's mark after the spaces goes on with the text after it.
            for (size_t k = t; k-- > 0 && tokens_[k].start >= start;)
                if (tokens_[k].kind == Kind::InlineBox && tokens_[k].note_mark && tokens_[k].start == start)
                    start_unit_ = tokens_[k].code_unit;
            x_ = carried_width(t);
            if (fits(x_ + w + cut)) {
                x_ += w;
                m_ = fs;
                cand_ = Candidate{tok.end, x_, fs};
                return;
            }
        }
        split(tok);
    }

    // Where the TAB of token t, standing at x on the current line, sends the
    // text after it: to a left stop; so that the text up to the next TAB ends
    // at a right stop, is centred on a centre stop, or has its decimal point
    // on a decimal stop; to the right edge by the automatic right tab; else
    // by the default step. It never moves back.
    int64_t tab_next(size_t t, int64_t x) const {
        const double origin = first_line_ ? tabs_.origin_first : tabs_.origin_other;
        const double room = avail() / 75.0;
        const double abs_x = origin + x / 75.0;
        double target;
        const auto hit = tabs_.stops ? next_tab_stop(*tabs_.stops, abs_x, room) : std::nullopt;
        if (hit && hit->stop->tab_type == 0) {
            target = hit->position - origin;
        } else if (hit) {
            const uint8_t type = hit->stop->tab_type;
            const size_t limit = type == 3 ? decimal_align_offset(chars_, tokens_[t].start + 1) : SIZE_MAX;
            const double w = width_after_tab(t, limit);
            target = hit->position - origin - (type == 2 ? w / 2 : w);
        } else if (tabs_.auto_right && room > abs_x + 0.5) {
            target = room - origin - width_after_tab(t, SIZE_MAX);
        } else {
            target = (std::floor(abs_x / step_) + 1) * step_ - origin;
        }
        return std::max(x, units(target));
    }

    // Width of the text after the TAB of token t up to the next TAB or line
    // break, or up to character `limit` when that comes first.
    double width_after_tab(size_t t, size_t limit) const {
        double w = 0;
        for (size_t k = t + 1; k < tokens_.size(); ++k) {
            const LineToken& o = tokens_[k];
            if (o.kind == Kind::Tab || o.kind == Kind::LineBreak || o.start >= limit) break;
            if (o.kind == Kind::Text && o.end > limit) {
                for (size_t i = o.start; i < limit && i - o.start < o.char_widths.size(); ++i)
                    w += o.char_widths[i - o.start];
                break;
            }
            w += o.width;
        }
        return w;
    }

    // Width of the tokens before token t that lie at or after the line start.
    // Tokens come in position order, so the walk goes back from t and stops
    // at the first token before the line start.
    int64_t carried_width(size_t t) {
        int64_t x = 0;
        for (size_t k = t; k-- > 0;) {
            const LineToken& o = tokens_[k];
            if (sorted_ && o.start < s_) break;
            if ((o.kind == Kind::Text || o.kind == Kind::Space || o.kind == Kind::InlineBox) && o.start >= s_)
                x += units(o.width);
            if (o.kind == Kind::Space && o.start >= s_) spaces_ += units(o.width);
        }
        return x;
    }

    void split(const LineToken& tok) {
        const double fs = tok.font_size;
        int64_t a = avail() + kFitSlack + shrink();
        struct SplitCand {
            size_t index;
            int64_t x;
            bool usable;
        };
        std::optional<SplitCand> sc;
        const double full = std::max(fs, 12.0);
        for (size_t i = tok.start; i < tok.end; ++i) {
            int64_t u;
            if (i - tok.start < tok.char_widths.size()) {
                u = units(tok.char_widths[i - tok.start]);
            } else {
                const char32_t c = i < chars_.size() ? chars_[i] : U' ';
                const bool wide = (c >= 0x1100 && c <= 0x11FF) || (c >= 0x3040 && c <= 0x30FF) ||
                                  (c >= 0x3130 && c <= 0x318F) || (c >= 0x3400 && c <= 0x4DBF) ||
                                  (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA960 && c <= 0xA97F) ||
                                  (c >= 0xAC00 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFAFF) ||
                                  (c >= 0xFF00 && c <= 0xFFEF);
                u = units(wide ? full : full * 0.5);
            }
            std::optional<SplitCand> cut;
            const int64_t cut_gap = unspaced(i);
            if (i > s_ && is_break_allowed(chars_, i)) {
                if (x_ + u + cut_gap > a)
                    cut = SplitCand{i, x_, true};
                else {
                    sc = SplitCand{i, x_, true};
                    x_ += u;
                }
            } else {
                if (x_ + u + cut_gap <= a)
                    x_ += u;
                else if (sc && sc->usable)
                    cut = sc;
                else if (i > s_)
                    // A run that may not break at all (a row of dots or dashes)
                    // and does not fit is cut where the line ends.
                    cut = SplitCand{i, x_, false};
                else
                    x_ += u;
            }
            if (cut) {
                emit(s_, cut->index, fs);
                s_ = cut->index;
                x_ = x_ + u - cut->x;
                a = avail() + kFitSlack;
                sc.reset();
            }
        }
        cand_.reset();
        m_ = fs;
    }

    const std::vector<LineToken>& tokens_;
    const std::u32string& chars_;
    int64_t avail_first_, avail_other_;
    TabRule tabs_;
    double step_;
    size_t narrow_from_;
    size_t narrow_lines_;
    int64_t widen_;
    const std::vector<int64_t>* extras_;
    const std::vector<double>* gaps_ = nullptr;
    int64_t condense_;
    int64_t spaces_ = 0;  // the width of the spaces on the line so far
    std::vector<LineEntry> lines_;
    size_t s_ = 0;
    int64_t x_ = 0;
    double m_ = 0;
    std::optional<Candidate> cand_;
    std::optional<uint32_t> start_unit_;
    std::optional<uint32_t> after_unit_;
    bool break_after_ = false;
    bool first_line_ = true;
    bool sorted_ = true;
};

// Whether chars[from, to) hold a Hangul letter.
bool holds_reflow_hangul(std::u32string_view chars, size_t from, size_t to) {
    for (size_t i = from; i < to && i < chars.size(); ++i)
        if (is_reflow_hangul(chars[i])) return true;
    return false;
}

// Where Hangul is broken by words, a word runs from space to space: the
// Latin letters, digits and signs written against Hangul ("9pt크기로") stay
// with it, and so does everything else between the spaces once the word
// holds a Hangul letter ("KTX경부선+KTX호남선" is one word, also across the
// sign between two of its Latin parts). Hanja and kana still break on their
// own. `before_holds_hangul` says whether the text before `at` holds a
// Hangul letter, `to` is where the text from `at` ends.
bool joins_hangul_word(std::u32string_view chars, size_t at, bool before_holds_hangul, size_t to) {
    if (at == 0 || at >= chars.size()) return false;
    for (const char32_t c : {chars[at - 1], chars[at]}) {
        const uint8_t slot = classify_char_language(c);
        if (slot == 2 || slot == 3) return false;
    }
    return before_holds_hangul || holds_reflow_hangul(chars, at, to);
}

const model::CommonObjAttr* treat_as_char_common(const model::Control& c) {
    using K = model::ControlKind;
    const model::CommonObjAttr* common = nullptr;
    switch (c.kind()) {
        case K::Table: common = &c.table()->common; break;
        case K::Shape: common = &c.get_if<K::Shape>()->common(); break;
        case K::Picture: common = &c.get_if<K::Picture>()->common; break;
        case K::Equation: common = &c.get_if<K::Equation>()->common; break;
        default: return nullptr;
    }
    return common->treat_as_char ? common : nullptr;
}

}  // namespace

std::optional<std::vector<uint32_t>> control_code_unit_positions(const model::HwpParagraph& p) {
    std::vector<uint32_t> out;
    if (p.controls.empty()) return out;
    if (p.text.empty()) {
        for (size_t k = 0; k < p.controls.size(); ++k) out.push_back(static_cast<uint32_t>(std::min<uint64_t>(8 * k, UINT32_MAX)));
        return out;
    }
    if (p.char_offsets.empty()) return std::nullopt;
    uint64_t gap_start = 0;
    size_t pos = 0, i = 0;
    while (pos < p.text.size() && out.size() < p.controls.size()) {
        const char32_t c = base::decode_utf8(p.text, pos);
        if (i >= p.char_offsets.size()) break;
        const uint64_t off = p.char_offsets[i];
        for (uint64_t slot = gap_start; slot + 8 <= off && out.size() < p.controls.size(); slot += 8)
            out.push_back(static_cast<uint32_t>(std::min<uint64_t>(slot, UINT32_MAX)));
        gap_start = off + model::paragraph_units(c);
        ++i;
    }
    for (uint64_t slot = gap_start; out.size() < p.controls.size(); slot += 8)
        out.push_back(static_cast<uint32_t>(std::min<uint64_t>(slot, UINT32_MAX)));
    return out;
}

std::vector<double> measure_word_chars(std::string_view word, size_t first, const model::CharOffsets& char_offsets,
                                       std::span<const model::CharShapeRef> char_shapes,
                                       const ResolvedStyleSet& styles, uint8_t start_slot) {
    const std::u32string chars = base::utf8_to_utf32(word);
    StyleCache cache(styles);
    return measure_chars(chars, first, char_offsets, char_shapes, cache, start_slot).widths;
}

std::optional<LineToken> measure_inline_control(const model::HwpParagraph& p, const std::vector<size_t>& char_indices,
                                                const std::optional<std::vector<uint32_t>>& code_units,
                                                const ResolvedStyleSet& styles, double dpi, size_t k,
                                                int32_t available) {
    if (k >= p.controls.size()) return std::nullopt;
    const model::Control& c = p.controls[k];
    const size_t index = k < char_indices.size() ? char_indices[k] : 0;
    const uint64_t pos = code_units && k < code_units->size() ? uint64_t{(*code_units)[k]} : position_of(p.char_offsets, index);
    const auto box = [&](double width, double font_size) {
        LineToken tok;
        tok.kind = Kind::InlineBox;
        tok.start = tok.end = index;
        if (code_units && k < code_units->size()) tok.code_unit = (*code_units)[k];
        tok.width = width;
        tok.font_size = font_size;
        return tok;
    };
    // A ruby is drawn in the line as one unbroken piece as wide as its
    // wider text, the ruby text at its size ratio (half by default): a ruby
    // that does not fit where the line ends moves whole to the next line.
    if (const model::Dutmal* dm = c.get_if<model::ControlKind::Dutmal>()) {
        if (dm->main_text.empty() && dm->sub_text.empty()) return std::nullopt;
        uint8_t slot = 0;
        for (size_t at = 0; at < dm->main_text.size() && slot == 0;)
            slot = classify_char_language(base::decode_utf8(dm->main_text, at));
        const TextStyle st = resolve_text_style(styles, char_shape_at(p.char_shapes, pos), slot);
        TextStyle sub = st;
        const uint32_t ratio = dm->size_ratio & 0xFFu;
        sub.font_size = size_of(st) * (ratio == 0 ? 0.5 : double(ratio) / 100.0);
        sub.superscript = sub.subscript = false;
        return box(std::max(measure_text_width(dm->main_text, st), measure_text_width(dm->sub_text, sub)), size_of(st));
    }
    // Overlapped characters are one unbroken piece, as wide as layout sets
    // them, in the char shape of their first character that names one.
    if (const model::CharOverlap* ov = c.get_if<model::ControlKind::CharOverlap>()) {
        if (ov->chars.empty()) return std::nullopt;
        uint32_t id = 0;
        for (uint32_t cs : ov->char_shape_ids)
            if (cs != 0xFFFFFFFFu) {
                id = cs;
                break;
            }
        const TextStyle st = resolve_text_style(styles, id, 0);
        return box(overlap_run_width(std::u32string_view(ov->chars.data(), ov->chars.size()), st.font_size),
                   size_of(st));
    }
    const model::CommonObjAttr* common = treat_as_char_common(c);
    if (!common) return std::nullopt;
    const TextStyle st = resolve_text_style(styles, char_shape_at(p.char_shapes, pos), 0);
    double fs = positive_finite(st.font_size) ? st.font_size : 12.0;
    if (st.superscript || st.subscript) fs *= 0.7;

    double width = 0;
    bool own_line = false;
    using K = model::ControlKind;
    if (c.kind() == K::Table) {
        // Whether the table sits in the text line is judged against the
        // width the lines are set to now, as the layout judges it against
        // the lines made here. A table outside the text line still takes
        // its room in the lines: they break before it as before any
        // character, and one among text stands on a line of its own, as
        // the layout sets it between the lines. The line holds a table
        // with its side margins and a caption beside it.
        const model::HwpTable& t = *c.table();
        own_line = has_visible_text(p.text) && !tables_fit_in_line(t, available, p.text, p.controls);
        const ir::InLineTableMargins room = ir::in_line_table_margins(t);
        width = (double(room.left) + table_width_for_line(t) + room.right +
                 double(side_caption_room(t.caption ? &*t.caption : nullptr).total())) *
                dpi / 7200.0;
    } else {
        // Equations without a stored width take the laid-out width.
        const model::Equation* eq = c.get_if<model::ControlKind::Equation>();
        // A caption beside the object stands in the line with it.
        width = eq && common->width == 0 ? equation::layout_equation_control(*eq, dpi).width
                                         : double(common->width + side_caption_room(object_caption(c)).total()) *
                                               dpi / 7200.0;
    }
    LineToken tok = box(width, fs);
    tok.own_line = own_line;
    return tok;
}

int64_t list_line_length(int64_t width, int64_t height, const model::Margins16& margins, bool vertical) {
    const size_t a = vertical ? 2 : 0;
    return (vertical ? height : width) - margins[a] - margins[a + 1];
}

int64_t cell_line_length(const model::HwpCell& cell, const model::HwpTable& table) {
    return list_line_length(cell.width, cell.height, cell.has_margin ? cell.padding : table.padding,
                            cell.text_direction != 0);
}

void set_vertical_baselines(model::HwpParagraph& p) {
    for (model::LineSeg& s : p.line_segs) s.baseline_distance = s.line_height / 2;
}

void reflow_paragraph(model::HwpParagraph& p, double width, const ResolvedStyleSet& styles, double dpi,
                      uint16_t outline_numbering_id, const NoteMarkShapes& notes) {
    reflow_paragraph_beside(p, width, SIZE_MAX, width, styles, dpi, 0, outline_numbering_id, notes);
}

namespace {

// reflow_paragraph_beside, or with `widths` (px, one a line, the last one
// for the lines after them) each line in its own width.
void reflow_lines(model::HwpParagraph& p, double width, size_t narrow_lines, double wide_width,
                  const ResolvedStyleSet& styles, double dpi, size_t narrow_from, uint16_t outline_numbering_id,
                  const NoteMarkShapes& notes, const std::vector<double>* widths) {
    if (widths && widths->empty()) widths = nullptr;
    if (widths) {
        width = *std::min_element(widths->begin(), widths->end());
        narrow_lines = SIZE_MAX;
        narrow_from = 0;
        wide_width = width;
    }
    p.line_segs_reflowed = true;
    if (!(dpi > 0)) dpi = 96;
    SegmentRule rule;
    rule.dpi = dpi;
    rule.width = base::to_i32(width * 7200.0 / dpi);
    const int32_t y0 = p.line_segs.empty() ? 0 : p.line_segs.front().vertical_pos;
    if (!p.line_segs.empty() && p.line_segs.front().tag != 0) rule.tag = p.line_segs.front().tag;

    const ResolvedParaStyle* ps = p.para_shape_id < styles.para_styles.size() ? &styles.para_styles[p.para_shape_id] : nullptr;
    double indent = 0, tab_step = 48;
    uint8_t break_latin = 0;
    bool hangul_words = true;
    if (ps) {
        rule.spacing = ps->line_spacing;
        rule.spacing_type = ps->line_spacing_type;
        indent = ps->indent;
        if (ps->default_tab_width > 0) tab_step = ps->default_tab_width;
        break_latin = ps->break_latin_word;
        hangul_words = ps->break_non_latin_word == 0;
    }
    double base_size = 12;
    if (!p.char_shapes.empty()) {
        const uint32_t id = p.char_shapes.front().char_shape_id;
        if (id < styles.char_styles.size() && styles.char_styles[id].font_size > 0)
            base_size = styles.char_styles[id].font_size;
    }
    // The number or bullet head: its width on the first line, what it keeps
    // free on the following lines, and the size of its text.
    double head_first = 0, head_other = 0;
    std::optional<double> head_size;
    std::optional<layout::HeadMeasure> head = layout::measure_head_of_paragraph(p, styles, dpi);
    if (!head && ps && (ps->head_type == layout::kHeadNumber || ps->head_type == layout::kHeadOutline)) {
        // A number head as wide as its number, and every outline head: the
        // number is counted where the paragraph is laid out, so it is
        // measured here as the level's first item shows it, with the rest
        // of the level's text (a dot, a space after it), which takes the
        // first line's room as drawn; its style still sets the first line's
        // size. An outline level without a number has no head.
        std::string first_item;
        const uint16_t id = layout::numbering_id_for(*ps, outline_numbering_id);
        if (id > 0 && id <= styles.numberings.size()) {
            const model::Numbering& n = styles.numberings[id - 1];
            first_item = layout::expand_numbering_format(n.level_formats[std::min<size_t>(ps->level, 6)], {}, n,
                                                         n.level_start_numbers);
        }
        const uint32_t last_shape = p.char_shapes.empty() ? 0 : p.char_shapes.back().char_shape_id;
        head = ps->head_type == layout::kHeadNumber
                   ? layout::measure_number_head(p.para_shape_id, last_shape, styles, dpi, first_item)
                   : layout::measure_outline_head(p.para_shape_id, outline_numbering_id, last_shape, styles, dpi,
                                                  first_item);
    }
    if (head) {
        head_first = head->advance;
        head_other = head->hanging_indent;
        double hs = positive_finite(head->style.font_size) ? head->style.font_size : 12.0;
        if (head->style.superscript || head->style.subscript) hs *= 0.7;
        head_size = hs;
    }
    const int64_t avail_first = units(std::max(width - std::max(indent, 0.0) - head_first, 1.0));
    const int64_t avail_other = units(std::max(width - std::max(-indent, 0.0) - head_other, 1.0));

    StyleCache cache(styles);
    const bool fitted = ps && ps->font_line_height;
    FaceShare base_share;
    if (fitted && !p.char_shapes.empty()) base_share = face_share(cache.get(p.char_shapes.front().char_shape_id, 0));

    if (p.text.empty() && p.controls.empty()) {
        const double size = head_size && *head_size >= base_size ? *head_size : base_size;
        LineExtent e;
        e.take(size, base_share, dpi);
        model::LineSeg seg = fitted ? rule.make(e) : rule.make(size);
        seg.text_start = 0;
        seg.vertical_pos = 0;
        p.line_segs = {seg};
        return;
    }

    const std::u32string chars = base::utf8_to_utf32(p.text);
    const auto& offsets = p.char_offsets;
    const auto& shapes = p.char_shapes;

    // Tokens from the controls, merged in below before the text tokens they
    // precede. A word ends before an object on a line of its own.
    std::vector<LineToken> control_tokens;
    const std::vector<size_t> char_indices = control_char_indices(p);
    const auto code_units = control_code_unit_positions(p);
    for (size_t k = 0; k < p.controls.size(); ++k)
        if (auto t = measure_inline_control(p, char_indices, code_units, styles, dpi, k, rule.width))
            control_tokens.push_back(std::move(*t));
    std::vector<size_t> word_stops;
    for (const LineToken& t : control_tokens)
        if (t.own_line) word_stops.push_back(t.start);
    std::sort(word_stops.begin(), word_stops.end());
    const auto stops_word = [&](size_t at) { return std::binary_search(word_stops.begin(), word_stops.end(), at); };

    // Tokens from the text, with the font-language slot each ends in.
    std::vector<LineToken> text_tokens;
    std::vector<uint8_t> text_slots;
    // Each character's letter spacing, px.
    std::vector<double> gaps(chars.size(), 0.0);
    uint8_t slot = 0;
    for (size_t i = 0; i < chars.size();) {
        const char32_t c = chars[i];
        const uint32_t id = char_shape_at(shapes, position_of(offsets, i));
        LineToken tok;
        tok.start = i;
        if (c == U'\t') {
            tok.kind = Kind::Tab;
            tok.font_size = size_of(cache.get(id, slot));
            text_tokens.push_back(std::move(tok));
            text_slots.push_back(slot);
            ++i;
            continue;
        }
        if (c == U'\n') {
            tok.kind = Kind::LineBreak;
            text_tokens.push_back(std::move(tok));
            text_slots.push_back(slot);
            ++i;
            continue;
        }
        if (c == U' ') {
            const TextStyle& st = cache.get(id, slot);
            tok.kind = Kind::Space;
            tok.width = extent_of(c, st);
            tok.font_size = size_of(st);
            text_tokens.push_back(std::move(tok));
            text_slots.push_back(slot);
            ++i;
            continue;
        }
        const uint8_t own = classify_char_language(c);
        size_t end = i + 1;
        bool word = false;
        uint8_t word_slot = slot;
        if (is_reflow_hangul(c) && hangul_words) {
            while (end < chars.size() && !stops_word(end)) {
                const char32_t d = chars[end];
                const uint8_t ds = classify_char_language(d);
                if (d == U'\t' || d == U'\n' || d == U' ' || (ds == 1 && !is_reflow_hangul(d)) || ds == 2 || ds == 3)
                    break;
                ++end;
            }
            while (end < chars.size() && !stops_word(end) && is_line_start_forbidden(chars[end])) ++end;
            word = true;
        } else if (is_reflow_hangul(c)) {
            word_slot = own;
        } else if (own == 1 && break_latin < 2) {
            while (end < chars.size() && !stops_word(end)) {
                const char32_t d = chars[end];
                if (d == U'\t' || d == U'\n' || d == U' ') break;
                if (!(classify_char_language(d) == 1 || is_symbol_char(d))) break;
                ++end;
                if (break_latin == 1 && d == U'-') break;
            }
            word = true;
        } else if (own == 1) {
            word_slot = 1;
        } else if (own == 2 || own == 3) {
            word_slot = own;
        } else {
            word_slot = is_symbol_char(c) ? slot : own;
        }
        Measured m;
        if (word) {
            m = measure_chars(std::u32string_view(chars).substr(i, end - i), i, offsets, shapes, cache, slot);
        } else {
            const TextStyle& st = cache.get(id, word_slot);
            m.widths = {extent_of(c, st)};
            m.gaps = {letter_gap(c, st, m.widths.front())};
            m.font_size = size_of(st);
            m.last_slot = word_slot;
        }
        for (size_t j = 0; j < m.gaps.size() && i + j < gaps.size(); ++j) gaps[i + j] = m.gaps[j];
        tok.kind = Kind::Text;
        tok.end = end;
        for (double w : m.widths) tok.width += w;
        tok.font_size = m.font_size;
        tok.char_widths = std::move(m.widths);
        slot = m.last_slot;
        text_tokens.push_back(std::move(tok));
        text_slots.push_back(slot);
        i = end;
    }

    // Note marks. A mark is drawn after the character before it, as wide as
    // it is drawn in the text's style, and takes that room in the line: after
    // a word or a sign it moves with that word, so a line never ends between
    // them; first in the paragraph or after a space it is an unbroken piece of
    // its own before what follows.
    bool mark_boxes = false;
    for (size_t k = 0; k < p.controls.size(); ++k) {
        const model::Control& c = p.controls[k];
        const bool endnote = c.kind() == model::ControlKind::Endnote;
        if (c.kind() != model::ControlKind::Footnote && !endnote) continue;
        const model::Note* note = c.note();
        const std::string mark = note_mark_text(note ? note->number : 0, endnote ? notes.endnote : notes.footnote);
        const size_t at = std::min(k < char_indices.size() ? char_indices[k] : 0, chars.size());
        const uint64_t unit = code_units && k < code_units->size() ? uint64_t{(*code_units)[k]} : position_of(offsets, at);
        const uint32_t id = char_shape_at(shapes, unit);
        // The text token holding the character before the mark.
        auto it = std::upper_bound(text_tokens.begin(), text_tokens.end(), at,
                                   [](size_t a, const LineToken& t) { return a <= t.start; });
        const size_t before = size_t(it - text_tokens.begin());
        const uint8_t mark_slot = before > 0 ? text_slots[before - 1] : 0;
        if (at > 0 && before > 0 && text_tokens[before - 1].kind == Kind::Text && text_tokens[before - 1].end >= at) {
            LineToken& word = text_tokens[before - 1];
            const double w = note_mark_width(mark, cache.get(id, mark_slot));
            word.width += w;
            if (at - 1 - word.start < word.char_widths.size()) word.char_widths[at - 1 - word.start] += w;
            continue;
        }
        LineToken box;
        box.kind = Kind::InlineBox;
        box.start = box.end = at;
        if (code_units && k < code_units->size()) box.code_unit = (*code_units)[k];
        box.width = note_mark_width(mark, cache.get(id, mark_slot));
        box.note_mark = true;
        control_tokens.push_back(std::move(box));
        mark_boxes = true;
    }
    if (mark_boxes)
        std::stable_sort(control_tokens.begin(), control_tokens.end(), [](const LineToken& a, const LineToken& b) {
            return a.start < b.start ||
                   (a.start == b.start && a.code_unit.value_or(0) < b.code_unit.value_or(0));
        });


    std::vector<LineToken> tokens;
    tokens.reserve(text_tokens.size() + control_tokens.size());
    size_t next_control = 0;
    // Whether the last token's text holds a Hangul letter (as it grows).
    bool back_hangul = false;
    for (auto& t : text_tokens) {
        while (next_control < control_tokens.size() && control_tokens[next_control].start <= t.start) {
            tokens.push_back(std::move(control_tokens[next_control++]));
            back_hangul = false;
        }
        // Glue text that may not be broken apart.
        if (t.kind == Kind::Text && !tokens.empty() && tokens.back().kind == Kind::Text &&
            tokens.back().end == t.start &&
            (!is_break_allowed(chars, t.start) ||
             (hangul_words && joins_hangul_word(chars, t.start, back_hangul, t.end)))) {
            LineToken& prev = tokens.back();
            if (hangul_words && !back_hangul) back_hangul = holds_reflow_hangul(chars, t.start, t.end);
            prev.end = t.end;
            prev.width += t.width;
            prev.char_widths.insert(prev.char_widths.end(), t.char_widths.begin(), t.char_widths.end());
            prev.font_size = std::max(prev.font_size, t.font_size);
            continue;
        }
        back_hangul = hangul_words && t.kind == Kind::Text && holds_reflow_hangul(chars, t.start, t.end);
        tokens.push_back(std::move(t));
    }
    while (next_control < control_tokens.size()) tokens.push_back(std::move(control_tokens[next_control++]));

    const bool any_wide = narrow_lines != SIZE_MAX || narrow_from > 0;
    const int64_t widen = any_wide ? std::max<int64_t>(units(wide_width) - units(width), 0) : 0;
    TabRule tabs;
    tabs.step = tab_step;
    if (ps) {
        // The stops count from the paragraph's left text edge, as drawn.
        tabs.stops = &ps->tab_stops;
        tabs.auto_right = ps->auto_tab_right != 0;
        tabs.origin_first = ps->margin_left + std::max(indent, 0.0) + head_first;
        tabs.origin_other = ps->margin_left + std::max(-indent, 0.0) + head_other;
    }
    // Each line's room over the narrowest one's.
    std::vector<int64_t> extras;
    if (widths)
        for (const double w : *widths) extras.push_back(std::max<int64_t>(units(w) - units(width), 0));
    LineFiller filler(tokens, chars, avail_first, avail_other, tabs, narrow_lines, widen, narrow_from,
                      widths ? &extras : nullptr, ps ? ps->condense : 0);
    filler.set_gaps(&gaps);
    std::vector<LineEntry> lines = filler.run();
    if (head_size && !lines.empty()) lines.front().font = std::max(lines.front().font, *head_size);
    // The paragraph's end mark stands on the last line in the char shape in
    // effect after the last character, or after the last control of a
    // paragraph without text, whose line the char shapes of its controls
    // size too.
    const auto take_size = [&](LineEntry& line, uint64_t at) {
        const uint32_t id = char_shape_at(shapes, at);
        if (id < styles.char_styles.size() && styles.char_styles[id].font_size > 0)
            line.font = std::max(line.font, styles.char_styles[id].font_size);
    };
    const uint64_t end_mark_at = [&]() -> uint64_t {
        const size_t last = std::min(offsets.size(), chars.size());
        return last == 0 ? chars.size() : uint64_t{offsets[last - 1]} + base::utf16_units(chars[last - 1]);
    }();
    if (!lines.empty() && !chars.empty()) {
        take_size(lines.back(), end_mark_at);
    } else if (lines.size() == 1 && code_units && !code_units->empty()) {
        for (uint32_t at : *code_units) take_size(lines.back(), at);
        take_size(lines.back(), uint64_t{code_units->back()} + 8);
    }

    // Segments.
    std::vector<model::LineSeg> segs;
    segs.reserve(lines.size());
    for (size_t li = 0; li < lines.size(); ++li) {
        const double line_size = lines[li].font > 0 ? lines[li].font : base_size;
        model::LineSeg seg = rule.make(line_size);
        if (fitted) {
            // Each character's face sets the line's extent, and so do the
            // head on the first line and the end mark on the last; a line
            // of objects alone counts its size in the paragraph's face.
            LineExtent e;
            uint8_t slot = 0;
            for (size_t j = lines[li].start; j < std::min(lines[li].end, chars.size()); ++j) {
                if (!is_symbol_char(chars[j])) slot = classify_char_language(chars[j]);
                const TextStyle& st = cache.get(char_shape_at(shapes, position_of(offsets, j)), slot);
                e.take(size_of(st), face_share(st), dpi);
            }
            if (li == 0 && head_size) e.take(*head_size, face_share(head->style), dpi);
            if (li + 1 == lines.size() && !chars.empty()) {
                const TextStyle& st = cache.get(char_shape_at(shapes, end_mark_at), slot);
                e.take(size_of(st), face_share(st), dpi);
            }
            if (e.ascent == 0 && e.descent == 0) e.take(line_size, base_share, dpi);
            const model::LineSeg f = rule.make(e);
            seg.line_height = f.line_height;
            seg.text_height = f.text_height;
            seg.baseline_distance = f.baseline_distance;
            seg.line_spacing = f.line_spacing;
        }
        if ((li < narrow_from || li >= narrow_lines) && widen > 0) seg.segment_width = base::to_i32(wide_width * 7200.0 / dpi);
        if (widths) seg.segment_width = base::to_i32((*widths)[std::min(li, widths->size() - 1)] * 7200.0 / dpi);
        const size_t start = lines[li].start;
        if (li == 0) {
            seg.text_start = 0;
        } else if (lines[li].start_unit) {
            seg.text_start = *lines[li].start_unit;
        } else if (start < offsets.size()) {
            seg.text_start = offsets[start];
        } else if (!offsets.empty()) {
            const size_t last = offsets.size() - 1;
            const uint32_t len = last < chars.size() ? static_cast<uint32_t>(base::utf16_units(chars[last])) : 1;
            seg.text_start = offsets[last] + len;
        } else {
            seg.text_start = static_cast<uint32_t>(std::min<size_t>(start, UINT32_MAX));
        }
        segs.push_back(seg);
    }

    // Where control k stands (in UTF-16 units) and the line holding it.
    const auto control_pos = [&](size_t k) -> uint64_t {
        if (code_units && k < code_units->size()) return (*code_units)[k];
        const size_t index = k < char_indices.size() ? char_indices[k] : 0;
        if (index < offsets.size()) return offsets[index];
        return (offsets.empty() ? 0 : offsets.back()) + (chars.empty() ? 0 : base::utf16_units(chars.back()));
    };
    const auto line_at = [&](uint64_t pos) {
        model::LineSeg* target = nullptr;
        for (auto& seg : segs)
            if (seg.text_start <= pos) target = &seg;
        return target;
    };

    // Inline objects raise their line.
    for (size_t k = 0; k < p.controls.size(); ++k) {
        const model::Control& c = p.controls[k];
        const model::CommonObjAttr* common = treat_as_char_common(c);
        if (!common) continue;
        int64_t t = 0;
        int64_t hanging = -1;  // a caption below the object hangs below the line's base
        int32_t base_percent = 85;  // how far down the object the line's base stands
        std::optional<int64_t> own_base;  // an equation's own baseline below its top
        using K = model::ControlKind;
        if (c.kind() == K::Table) {
            const auto& tm = c.table()->outer_margin;
            t = int64_t{common->height} + std::max<int64_t>(tm[2], 0) + std::max<int64_t>(tm[3], 0);
            // A caption above or below the table is in its line too, the
            // baseline near the foot of the whole.
            if (const auto& cap = c.table()->caption) {
                const double ch = measure_caption_height(dpi, &*cap, styles);
                if (ch > 0) {
                    const int64_t cc = base::to_i32(ch * 7200.0 / dpi);
                    if (cap->direction == model::CaptionDirection::Top ||
                        cap->direction == model::CaptionDirection::Bottom)
                        t += cc + std::max<int64_t>(cap->gap, 0);
                    else
                        t = std::max(t, cc);
                }
            }
        } else if (c.kind() == K::Equation) {
            const model::Equation& eq = *c.get_if<K::Equation>();
            const equation::EquationBox box = equation::layout_equation_control(eq, dpi);
            t = base::to_i32(box.height * 7200.0 / dpi);
            // An equation stands on the line's base with its own baseline:
            // the stored share of its height, a stored distance, or where
            // its laid-out main row has it.
            own_base = eq.baseline >= 1 && eq.baseline <= 100 ? base::round_i32(double(t) * eq.baseline / 100.0)
                                                               : base::round_i32(box.baseline * 7200.0 / dpi);
            own_base = std::clamp<int64_t>(*own_base, 0, std::max<int64_t>(t, 0));
        } else {
            const auto top = static_cast<int16_t>(common->margins[2]);
            const auto bottom = static_cast<int16_t>(common->margins[3]);
            t = std::max<int64_t>(top, 0) + int64_t{common->height} + std::max<int64_t>(bottom, 0);
            const model::Caption* cap = c.kind() == K::Shape ? c.get_if<K::Shape>()->caption()
                                                             : (c.get_if<K::Picture>()->caption
                                                                    ? &*c.get_if<K::Picture>()->caption
                                                                    : nullptr);
            if (cap) {
                const double ch = measure_caption_height(dpi, cap, styles);
                if (ch > 0) {
                    const int64_t cc = base::to_i32(ch * 7200.0 / dpi);
                    if (cap->direction == model::CaptionDirection::Top ||
                        cap->direction == model::CaptionDirection::Bottom) {
                        hanging = cap->direction == model::CaptionDirection::Bottom ? cc + cap->gap : 0;
                        t = cc + t + cap->gap;
                    } else
                        t = std::max(t, cc);
                }
            }
        }
        const uint64_t pos = control_pos(k);
        model::LineSeg* target = line_at(pos);
        if (!target) continue;
        const int32_t ti = static_cast<int32_t>(std::clamp<int64_t>(t, INT32_MIN, INT32_MAX));
        if (own_base) {
            // The line takes the higher of the two parts above the base and
            // the deeper of the two below it.
            const int64_t above = std::max<int64_t>(target->baseline_distance, *own_base);
            const int64_t below =
                std::max<int64_t>(int64_t{target->line_height} - target->baseline_distance, t - *own_base);
            const int64_t h = std::clamp<int64_t>(above + below, INT32_MIN, INT32_MAX);
            if (h > target->line_height || above > target->baseline_distance) {
                const int32_t hi = static_cast<int32_t>(h);
                target->line_height = hi;
                target->text_height = std::max(target->text_height, hi);
                target->baseline_distance = static_cast<int32_t>(std::clamp<int64_t>(above, INT32_MIN, INT32_MAX));
                if (rule.spacing_type == 1 || rule.spacing_type == 3) target->line_spacing = rule.spacing_above(hi);
            }
            continue;
        }
        if (target->line_height < ti) {
            target->line_height = target->text_height = ti;
            // The object stands on the line's base, its caption above it or
            // hanging below it.
            target->baseline_distance = hanging >= 0 ? base::to_i32(std::max<int64_t>(t - hanging, 0))
                                                     : base::round_i32(double(ti) * base_percent / 100.0);
            if (rule.spacing_type == 1 || rule.spacing_type == 3)
                target->line_spacing = rule.spacing_above(ti);
        }
    }

    // A ruby text set over its main text raises the line's text by the
    // ruby's size (the main text's, at the ruby's ratio, half by default):
    // the text height and the base grow by the tallest ruby of the line, and
    // a spacing in percent follows the taller text.
    std::vector<int32_t> ruby_raise(segs.size(), 0);
    for (size_t k = 0; k < p.controls.size(); ++k) {
        const model::Dutmal* dm = p.controls[k].get_if<model::ControlKind::Dutmal>();
        if (!dm || dm->position_bottom || dm->sub_text.empty()) continue;
        const uint64_t pos = control_pos(k);
        model::LineSeg* target = line_at(pos);
        if (!target) continue;
        const uint32_t id = char_shape_at(shapes, pos);
        const double size = id < styles.char_styles.size() && styles.char_styles[id].font_size > 0
                                ? styles.char_styles[id].font_size
                                : base_size;
        const uint32_t ratio = dm->size_ratio & 0xFFu;
        const int32_t raise = base::round_i32(size * 7200.0 / dpi * (ratio == 0 ? 50.0 : double(ratio)) / 100.0);
        int32_t& r = ruby_raise[size_t(target - segs.data())];
        r = std::max(r, raise);
    }
    for (size_t li = 0; li < segs.size(); ++li) {
        if (ruby_raise[li] <= 0) continue;
        model::LineSeg& seg = segs[li];
        seg.text_height = sat_add(std::max(seg.text_height, seg.line_height), ruby_raise[li]);
        seg.baseline_distance = sat_add(seg.baseline_distance, ruby_raise[li]);
        if (rule.spacing_type == 0) seg.line_spacing = rule.percent_spacing(seg.text_height);
    }

    // Vertical positions.
    int32_t y = y0;
    for (auto& seg : segs) {
        seg.vertical_pos = y;
        y = sat_add(int64_t{y} + seg.line_height, seg.line_spacing);
    }
    p.line_segs = std::move(segs);
}

}  // namespace

void reflow_paragraph_beside(model::HwpParagraph& p, double width, size_t narrow_lines, double wide_width,
                             const ResolvedStyleSet& styles, double dpi, size_t narrow_from,
                             uint16_t outline_numbering_id, const NoteMarkShapes& notes) {
    reflow_lines(p, width, narrow_lines, wide_width, styles, dpi, narrow_from, outline_numbering_id, notes, nullptr);
}

void reflow_paragraph_in_widths(model::HwpParagraph& p, const std::vector<double>& widths,
                                const ResolvedStyleSet& styles, double dpi, uint16_t outline_numbering_id,
                                const NoteMarkShapes& notes) {
    reflow_lines(p, widths.empty() ? 1.0 : widths.front(), SIZE_MAX, 0.0, styles, dpi, 0, outline_numbering_id, notes,
                 &widths);
}

namespace {

// The spacing before (or after) a paragraph in HWPUNIT, 0 without a style.
int64_t paragraph_spacing(const model::HwpParagraph& p, const ResolvedStyleSet* styles, double dpi, bool after) {
    if (!styles || p.para_shape_id >= styles->para_styles.size() || !(dpi > 0)) return 0;
    const ResolvedParaStyle& ps = styles->para_styles[p.para_shape_id];
    const double v = after ? ps.spacing_after : ps.spacing_before;
    if (!(v > 0)) return 0;
    return base::round_i32(v * 7200.0 / dpi);
}

void restack(std::vector<model::HwpParagraph>& paragraphs, size_t count, size_t from, const ResolvedStyleSet* styles,
             double dpi) {
    count = std::min(count, paragraphs.size());
    if (from >= count) return;
    const auto end_of = [](const model::HwpParagraph& p) -> int64_t {
        const auto& s = p.line_segs.back();
        return int64_t{s.vertical_pos} + s.line_height + s.line_spacing;
    };
    // Where the next paragraph's spacing before starts: the end of the
    // paragraph before and its spacing after (0 when it has no lines); from
    // the list's first paragraph, that one keeps its place.
    std::optional<int64_t> y;
    if (from > 0) {
        const auto& prev = paragraphs[from - 1];
        y = prev.line_segs.empty() ? 0 : end_of(prev) + paragraph_spacing(prev, styles, dpi, true);
    } else if (paragraphs[0].line_segs.empty()) {
        y = 0;
    }
    for (size_t i = from; i < count; ++i) {
        auto& p = paragraphs[i];
        if (p.line_segs.empty()) continue;
        if (y) {
            const int64_t d = *y + paragraph_spacing(p, styles, dpi, false) - p.line_segs.front().vertical_pos;
            for (auto& s : p.line_segs) s.vertical_pos = sat_add(s.vertical_pos, d);
        }
        y = end_of(p) + paragraph_spacing(p, styles, dpi, true);
    }
}

}  // namespace

void restack_line_segs(std::vector<model::HwpParagraph>& paragraphs, size_t count, size_t from) {
    restack(paragraphs, count, from, nullptr, 96.0);
}

void restack_line_segs(std::vector<model::HwpParagraph>& paragraphs, size_t count, size_t from,
                       const ResolvedStyleSet& styles, double dpi) {
    restack(paragraphs, count, from, &styles, dpi);
}

}  // namespace drel::text

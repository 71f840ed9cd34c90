/*
 * Estimates text widths from a per-character share of the font size, wraps text on that measure,
 * and searches for the largest font size at which a diagram's shapes hold their lines. Wrapping
 * has two stages: prepare finds the permitted breaks and sums each segment in ems, then assemble
 * fills lines from the segments for one size and limit. Segments do not depend on the size, so the
 * font search prepares a line once and assembles it again per size. The break iterators are shared
 * per thread; prepare releases them before returning, which lets assemble wrap an overlong word
 * through a nested wrap_text_lines call.
 */
#include "docx/smart_art/text_fit.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>

#include "base/utf.h"
#include "docx/drawing/smartart_geometry.h"

namespace tressel::docx {

namespace {

using drel::base::decode_utf8;

bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }
// Offset 0 and offsets at or past the end count as boundaries, so text[pos] is read only inside
// the text. A caller that needs pos <= size has to test that itself.
bool on_char_boundary(std::string_view text, size_t pos) {
    return pos == 0 || pos >= text.size() || !is_continuation(text[pos]);
}

// Needs pos > 0. It steps back over continuation bytes to at most four bytes before pos, the
// longest UTF-8 sequence, so a run of stray continuation bytes cannot send it far back.
char32_t code_point_before(std::string_view text, size_t pos) {
    size_t start = pos - 1;
    while (start > 0 && pos - start < 4 && is_continuation(text[start])) --start;
    return decode_utf8(text, start);
}

bool is_wide(char32_t c) {
    static constexpr std::pair<char32_t, char32_t> kWide[] = {
        {0x1100, 0x115F}, {0x2E80, 0x303E}, {0x3041, 0x33FF}, {0x3400, 0x4DBF}, {0x4E00, 0x9FFF},   {0xA000, 0xA4CF},
        {0xAC00, 0xD7A3}, {0xF900, 0xFAFF}, {0xFE30, 0xFE4F}, {0xFF00, 0xFF60}, {0xFFE0, 0xFFE6}, {0x20000, 0x3FFFD},
    };
    if (c < 0x1100) return false;
    return std::ranges::any_of(kWide, [c](auto r) { return c >= r.first && c <= r.second; });
}

bool is_zero_width(char32_t c) { return c == 0x200B || c == 0x200C || c == 0x200D || c == 0x2060 || c == 0xFEFF; }
bool is_glue(char32_t c) { return c == 0xA0 || c == 0x2007 || c == 0x202F || c == 0x2060 || c == 0xFEFF; }
bool is_line_terminator(char32_t c) { return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029; }

float em_fraction(char32_t c) {
    switch (c) {
        case U'@': case U'M': case U'W': case U'm': case U'w': case U'%': case U'&':
            return 1.0f;
        default:
            break;
    }
    // No zero-width or wide character of the lists above lies below 0x1100, so this early exit
    // changes no result and spares such text the range scan.
    if (c < 0x1100) return 0.55f;
    if (is_zero_width(c)) return 0.0f;
    return is_wide(c) ? 1.0f : 0.55f;
}

// Sum of the em fractions of text[a, b), and its character count.
struct EmSum {
    float em = 0;
    uint32_t chars = 0;
};
// Offset a must be a character boundary, as decode_utf8 moves pos past each character it reads.
// Zero-width characters add nothing to em but count in chars, so letter spacing applies to them
// too. "Wa" gives em 1.55 and chars 2.
EmSum em_sum(std::string_view text, size_t a, size_t b) {
    EmSum s;
    for (size_t pos = a; pos < b;) {
        s.em += em_fraction(decode_utf8(text, pos));
        ++s.chars;
    }
    return s;
}

// The block test comes first, so a Greek or Hangul letter fails although it is alphabetic. A digit
// such as '7' is not alphabetic and passes by its character type.
bool is_latin_alnum(char32_t c) {
    if (!(c <= 0x024F || (c >= 0x1E00 && c <= 0x1EFF) || (c >= 0xAB30 && c <= 0xAB6F))) return false;
    if (u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC)) return true;
    const int8_t t = u_charType(static_cast<UChar32>(c));
    return t == U_DECIMAL_DIGIT_NUMBER || t == U_LETTER_NUMBER || t == U_OTHER_NUMBER;
}

// The spans of a text, searched by binary search when they are in text
// order (starts and ends non-decreasing), else scanned.
class SpanIndex {
public:
    // One pair out of order turns the binary search off for the whole list. The index keeps a
    // view, so the spans must outlive it.
    explicit SpanIndex(std::span<const doc::GraphicTextSpan> spans) : spans_(spans) {
        for (size_t i = 1; i < spans.size() && ordered_; ++i)
            ordered_ = spans[i].start >= spans[i - 1].start && spans[i].end >= spans[i - 1].end;
    }
    bool empty() const { return spans_.empty(); }

    // The spans with end > a and start < b, in list order. Ordered spans
    // are found by binary search, starting from where the last call ended
    // (line assembly asks in increasing order).
    std::span<const doc::GraphicTextSpan> overlapping(size_t a, size_t b) const {
        // Unordered spans come back whole, overlapping or not, so the caller must test each one
        // itself, as width does.
        if (!ordered_) return spans_;
        const size_t n = spans_.size();
        size_t first = std::min(hint_, n);
        // The hint is usable only if the spans before it end at or before a. Ends do not decrease,
        // so the one just before it decides; a query further back starts over at 0.
        if (first > 0 && spans_[first - 1].end > a) first = 0;
        size_t steps = 0;
        while (first < n && spans_[first].end <= a && ++steps < 4) ++first;
        // After up to three single steps, the rest is searched by halves. With ends 5, 9, 12, 20,
        // 30 and a = 25, the steps stop at the span ending at 20 and the search finds the one
        // ending at 30.
        if (first < n && spans_[first].end <= a)
            first = static_cast<size_t>(std::partition_point(spans_.begin() + static_cast<ptrdiff_t>(first), spans_.end(),
                                                             [a](const auto& s) { return s.end <= a; }) -
                                        spans_.begin());
        hint_ = first;
        size_t last = first;
        while (last < n && spans_[last].start < b) ++last;
        return spans_.subspan(first, last - first);
    }

    // `whole`, when given, is the sum of text[a, b), used for spans that cover all of it.
    float width(std::string_view text, size_t a, size_t b, const EmSum* whole = nullptr) const {
        // A range that is reversed, too long or cuts a character has width 0. So has text that no
        // span covers.
        if (a > b || b > text.size() || !on_char_boundary(text, a) || !on_char_boundary(text, b)) return 0;
        float total = 0;
        for (const doc::GraphicTextSpan& s : overlapping(a, b)) {
            if (!(s.end > a && s.start < b)) continue;
            const size_t lo = static_cast<size_t>(std::max<uint64_t>(s.start, a));
            const size_t hi = static_cast<size_t>(std::min<uint64_t>(s.end, b));
            if (!on_char_boundary(text, lo) || !on_char_boundary(text, hi)) continue;
            const EmSum e = whole != nullptr && lo == a && hi == b ? *whole : em_sum(text, lo, hi);
            const float w = e.em * s.size + static_cast<float>(e.chars) * s.spacing;
            // Negative spacing can outweigh the characters. The floor applies per span, so one
            // span cannot shorten its neighbours: four 'a' at size 10 with spacing -6 give 22 - 24
            // = -2 and count as 0.
            total += w > 0 ? w : 0.0f;
        }
        return total;
    }

private:
    std::span<const doc::GraphicTextSpan> spans_;
    bool ordered_ = true;
    // Only a starting point for the next search; it affects speed, not results. Const calls write
    // it, so one index must not be used from two threads at once.
    mutable size_t hint_ = 0;
};

// The line-break and grapheme iterators of this thread, made once and
// pointed at each text in turn.
struct Iterators {
    std::unique_ptr<icu::BreakIterator> line, chars;
    Iterators() {
        UErrorCode status = U_ZERO_ERROR;
        line.reset(icu::BreakIterator::createLineInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status)) line.reset();
        status = U_ZERO_ERROR;
        chars.reset(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status)) chars.reset();
    }
};

// Thread-local because an ICU iterator carries its text and position with it. Uses on one thread
// must not overlap either: a second Bound on the same iterator would take the text away from the
// first.
Iterators& iterators() {
    thread_local Iterators it;
    return it;
}

// Points an iterator at a text for one scope; afterwards it holds an empty
// text again, so it keeps no reference to the caller's bytes.
class Bound {
public:
    // Afterwards get() is null when there is no iterator, the text is too long for 32-bit
    // positions, or ICU reported a failure. The text's bytes must stay in place while the object
    // lives.
    Bound(icu::BreakIterator* it, std::string_view text) : it_(it) {
        if (it_ == nullptr || text.size() > static_cast<size_t>(INT32_MAX)) {
            it_ = nullptr;
            return;
        }
        UErrorCode status = U_ZERO_ERROR;
        utext_openUTF8(&ut_, text.data(), static_cast<int64_t>(text.size()), &status);
        if (U_SUCCESS(status)) it_->setText(&ut_, status);
        if (U_FAILURE(status)) release();
    }
    ~Bound() { release(); }
    Bound(const Bound&) = delete;
    Bound& operator=(const Bound&) = delete;
    icu::BreakIterator* get() const { return it_; }

private:
    // After a failed constructor this runs again from the destructor, so it_ is cleared here.
    // utext_close accepts a UText that was never opened.
    void release() {
        if (it_ != nullptr) it_->setText(icu::UnicodeString());
        utext_close(&ut_);
        it_ = nullptr;
    }
    icu::BreakIterator* it_;
    UText ut_ = UTEXT_INITIALIZER;
};

// ASCII, CJK ideographs and precomposed Hangul syllables: characters with
// no cluster-extending role (the syllables only join Jamo, which are not
// among them). Between two of them, CR LF aside, there is always a cluster
// boundary that no syllable rule forbids: the common case, decided without
// the grapheme iterator.
bool is_plain_char(char32_t c) { return c < 0x80 || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7A3); }
// Needs 0 < q < text.size(). False means "not decided here" rather than "no boundary"; the caller
// then asks the grapheme iterator.
bool plain_pair_boundary(std::string_view text, size_t q) {
    const auto b0 = static_cast<unsigned char>(text[q - 1]), a0 = static_cast<unsigned char>(text[q]);
    if (b0 < 0x80 && a0 < 0x80) return !(b0 == '\r' && a0 == '\n');
    if (is_continuation(text[q])) return false;
    size_t at = q;
    return is_plain_char(code_point_before(text, q)) && is_plain_char(decode_utf8(text, at));
}

// One accepted break and the segment it ends (from the previous one).
// Positions are 32-bit: the break iterators work on texts below 2 GiB.
struct Segment {
    // word_end <= content_end <= end holds in each segment, and the next one starts at end. For
    // "ab \n" the three are 2, 3 and 4.
    uint32_t end = 0;          // the break position
    uint32_t content_end = 0;  // end without trailing line terminators (mandatory breaks)
    uint32_t word_end = 0;     // content end without trailing breakable spaces
    // Sums in ems, free of any font size. The word sum decides whether the segment still fits; the
    // content sum is what it adds to the line.
    EmSum word, content;
    bool mandatory = false;
    bool terminated = false;  // line terminators were removed
    bool glue = false;        // the content holds a no-break character
};

struct Prepared {
    std::string_view text;
    std::vector<Segment> segments;
};

struct Candidate {
    size_t pos;
    bool mandatory;
};

// Where a run of characters matching `pred` that ends at `end` starts, not
// before `start`.
template <class Pred>
size_t strip_back(std::string_view text, size_t start, size_t end, Pred pred) {
    // Goes back one whole character per round: "ab\r\n" stripped of line terminators moves end
    // from 4 to 3 to 2.
    while (end > start) {
        size_t from = end - 1;
        while (from > start && is_continuation(text[from])) --from;
        size_t at = from;
        if (!pred(decode_utf8(text, at))) break;
        end = from;
    }
    return end;
}

// The accepted breaks of a text under the rules, with their segments.
Prepared prepare(std::string_view text, const WrapRules& rules) {
    // The result refers to the text without copying it, so the text must outlive it.
    Prepared p{text, {}};
    const size_t len = text.size();
    Iterators& its = iterators();
    const Bound chars(its.chars.get(), text);
    if (chars.get() == nullptr) {  // no iterator or a text of 2 GiB: one segment
        // Both em sums stay 0 here, so without spans the segment has no width and is not wrapped.
        Segment s;
        s.end = s.content_end = s.word_end = static_cast<uint32_t>(std::min<size_t>(len, UINT32_MAX));
        s.mandatory = true;
        p.segments.push_back(s);
        return p;
    }
    // Latin cluster boundaries, found first: the grapheme iterator then
    // answers the boundary questions of the line breaks.
    std::vector<size_t> latin;
    if (rules.latin_line_break && rules.wrap) {
        size_t prev = 0;
        // This walk must finish before the isBoundary calls below, because isBoundary moves the
        // same iterator.
        for (int32_t b = chars.get()->next(); b != icu::BreakIterator::DONE; b = chars.get()->next()) {
            const auto q = static_cast<size_t>(b);
            // A refused boundary leaves prev alone, so the left-hand test looks at the first
            // character of the whole joined cluster.
            if (!is_cluster_break_at_boundary(text, q)) continue;
            if (q > 0 && q < len) {
                size_t at_p = prev, at_q = q;
                if (is_latin_alnum(decode_utf8(text, at_p)) && is_latin_alnum(decode_utf8(text, at_q))) latin.push_back(q);
            }
            prev = q;
        }
    }
    size_t start = 0;
    // Turns a break position into a segment or ignores it. A refused break leaves start unchanged,
    // so its text runs on into the next segment. Positions must come in rising order; repeats fall
    // out at the first test.
    const auto consider = [&](size_t q, bool mandatory) {
        if (q <= start) return;
        if (!mandatory) {
            if (!rules.wrap) return;
            if (q < len && !plain_pair_boundary(text, q)) {
                if (is_continuation(text[q])) return;
                if (!chars.get()->isBoundary(static_cast<int32_t>(q))) return;
                if (!is_cluster_break_at_boundary(text, q)) return;
            }
            const char32_t b = code_point_before(text, q);
            // After a space or U+200B a break is allowed under either switch. Elsewhere a wide
            // character on either side puts it under ea_line_break, and otherwise latin_line_break
            // decides: with that off, the break after the hyphen in "well-known" is refused.
            if (!(is_wrap_space(b) || b == 0x200B)) {
                size_t at = q;
                const bool wide = is_wide(b) || (q < len && is_wide(decode_utf8(text, at)));
                if (!(wide ? rules.ea_line_break : rules.latin_line_break)) return;
            }
        }
        Segment s;
        s.end = static_cast<uint32_t>(q);
        s.mandatory = mandatory;
        size_t content_end = q;
        if (mandatory) {
            content_end = strip_back(text, start, q, is_line_terminator);
            s.terminated = content_end < q;
        }
        const size_t word_end = strip_back(text, start, content_end, is_wrap_space);
        s.content_end = static_cast<uint32_t>(content_end);
        s.word_end = static_cast<uint32_t>(word_end);
        for (size_t pos = start; pos < content_end;) {
            const char32_t ch = decode_utf8(text, pos);
            const float f = em_fraction(ch);
            // pos is already past the character, so this takes in exactly the characters that end
            // by word_end.
            if (pos <= word_end) {
                s.word.em += f;
                ++s.word.chars;
            }
            s.content.em += f;
            ++s.content.chars;
            s.glue = s.glue || is_glue(ch);
        }
        p.segments.push_back(s);
        start = q;
    };
    // The line breaks, with the Latin boundaries merged in by position (the
    // line breaker's kind wins where both give one); the end is mandatory.
    size_t next_latin = 0;
    // Passes on the Latin boundaries before q and discards one equal to q, which the caller adds
    // itself. For "ab cd" the Latin boundaries 1 and 4 and the line breaks 3 and 5 merge into 1,
    // 3, 4, 5.
    const auto latin_before = [&](size_t q) {
        for (; next_latin < latin.size() && latin[next_latin] <= q; ++next_latin)
            if (latin[next_latin] < q) consider(latin[next_latin], false);
    };
    const Bound line(its.line.get(), text);
    if (icu::BreakIterator* it = line.get()) {
        for (int32_t b = it->next(); b != icu::BreakIterator::DONE; b = it->next()) {
            const auto q = static_cast<size_t>(b);
            if (q == 0) continue;
            const int32_t status = it->getRuleStatus();
            latin_before(q);
            consider(q, (status >= UBRK_LINE_HARD && status < UBRK_LINE_HARD_LIMIT) || q >= len);
        }
    }
    // Has work left only without a line iterator; the text is then cut at its Latin boundaries and
    // its end.
    latin_before(len);
    if (start < len) consider(len, true);
    return p;
}

bool has_ink(std::string_view s) {
    for (size_t pos = 0; pos < s.size();)
        if (!is_wrap_space(decode_utf8(s, pos))) return true;
    return false;
}

std::string_view without_trailing_spaces(std::string_view s) {
    size_t end = s.size();
    while (end > 0) {
        size_t from = end - 1;
        while (from > 0 && is_continuation(s[from])) --from;
        size_t at = from;
        if (!is_wrap_space(decode_utf8(s, at))) break;
        end = from;
    }
    return s.substr(0, end);
}

// Greedy first-fit assembly of the prepared breaks into lines. `out`, when
// given, receives the lines; the line count is returned either way.
size_t assemble(const Prepared& p, float size, float limit, size_t cap, const WrapRules& rules, const SpanIndex& spans,
                std::vector<std::string>* out) {
    const std::string_view text = p.text;
    size_t lines = 0;
    std::string current;
    bool ink = false;
    bool line_open = false;  // the current line holds something (when counting only)
    float w = 0;
    // Without spans the ready sums are merely scaled, so counting the same segments again at
    // another size stays cheap.
    const auto width = [&](size_t a, size_t b, const EmSum& sum) {
        return spans.empty() ? sum.em * size : spans.width(text, a, b, &sum);
    };
    // Closes the current line and returns true once the cap is reached, on which the loop below
    // stops. Trimming is for soft wraps; a line ended by a mandatory break keeps its trailing
    // spaces.
    const auto finish = [&](bool trim) {
        if (out != nullptr) out->emplace_back(trim ? without_trailing_spaces(current) : std::string_view(current));
        current.clear();
        ink = false;
        line_open = false;
        w = 0;
        return ++lines == cap;
    };
    const auto append = [&](std::string_view piece) {
        if (out != nullptr) current += piece;
        line_open = line_open || !piece.empty();
        ink = ink || has_ink(piece);
    };
    size_t start = 0;
    bool terminated = false;
    for (const Segment& s : p.segments) {
        terminated = s.terminated;
        const float word_w = width(start, s.word_end, s.word);
        // word_w leaves out trailing spaces, so those may hang over the limit. A line without ink
        // is not closed, or leading spaces would make a blank line. For "aaa bbb" at size 10 and
        // limit 30, "aaa " takes 22 and "bbb" 16.5; 38.5 is too wide, so "bbb" starts a new line.
        if (ink && w + word_w > limit && finish(true)) return lines;
        const std::string_view content = text.substr(start, s.content_end - start);
        // A word too long for a line of its own is cut by a nested call with both switches on.
        // That call cannot pass this test again, so the nesting stays one level deep. A word
        // holding a no-break character stays whole and overruns the limit.
        if (word_w > limit && !s.glue && !(rules.ea_line_break && rules.latin_line_break)) {
            const auto near = spans.empty() ? std::span<const doc::GraphicTextSpan>{} : spans.overlapping(start, s.content_end);
            const std::vector<doc::GraphicTextSpan> local = line_spans(near, start, s.content_end);
            const std::vector<std::string> pieces =
                wrap_text_lines(content, size, limit, cap - lines, WrapRules{true, true, true}, local);
            size_t from = 0;
            for (size_t i = 0; i < pieces.size(); ++i) {
                const std::string& piece = pieces[i];
                // Wrapped pieces may have lost spaces, so their lengths need not add up to the
                // content. Searching from the end of the previous piece recovers the byte range
                // that the width calls need.
                const size_t found = content.find(piece, from);
                const size_t at = found == std::string_view::npos ? from : found;
                const size_t a = start + std::min(at, content.size());
                const size_t b = start + std::min(at + piece.size(), content.size());
                append(piece);
                // The last piece stays open so that following text can continue on its line, and
                // its width therefore goes into w.
                if (i + 1 < pieces.size()) {
                    if (finish(false)) return lines;
                } else {
                    w += spans.empty() ? em_sum(text, a, b).em * size : spans.width(text, a, b);
                }
                from = std::min(at + piece.size(), content.size());
            }
        } else {
            append(content);
            w += width(start, s.content_end, s.content);
        }
        if (s.mandatory && finish(false)) return lines;
        start = s.end;
    }
    // A final line break opens one more, empty line: "a\n" closes "a" in the loop and adds ""
    // here, while "a" alone gives one line.
    if ((line_open || terminated) && lines < cap) finish(false);
    return lines;
}

// A box width or size that is zero, negative, infinite or NaN means no limit, so that mandatory
// breaks alone end lines.
float wrap_limit(const WrapRules& rules, float box_width, float size) {
    const bool bounded = rules.wrap && std::isfinite(box_width) && box_width > 0 && std::isfinite(size) && size > 0;
    return bounded ? box_width : std::numeric_limits<float>::infinity();
}

}  // namespace

float estimate_text_width(std::string_view text, float size) {
    if (text.empty()) return 0;
    return em_sum(text, 0, text.size()).em * size;
}

float span_text_width(std::string_view text, std::span<const doc::GraphicTextSpan> spans, float default_size,
                      size_t start, size_t end) {
    if (start > end || end > text.size() || !on_char_boundary(text, start) || !on_char_boundary(text, end)) return 0;
    // default_size applies only when there are no spans at all; it does not fill gaps between
    // spans.
    if (spans.empty()) return estimate_text_width(text.substr(start, end - start), default_size);
    return SpanIndex(spans).width(text, start, end);
}

std::vector<std::string> wrap_text_lines(std::string_view text, float size, float box_width, size_t max_lines,
                                         const WrapRules& rules, std::span<const doc::GraphicTextSpan> spans) {
    std::vector<std::string> lines;
    // A maximum of 0 must leave here: assemble compares the count with the cap only after adding a
    // line, so it would never meet 0.
    if (text.empty() || max_lines == 0) return lines;
    const size_t cap = std::min(max_lines, kWrapMaxLines);
    const Prepared p = prepare(text, rules);
    assemble(p, size, wrap_limit(rules, box_width, size), cap, rules, SpanIndex(spans), &lines);
    return lines;
}

// 24 gives 19 (19.2 rounded down); 7 gives 5, which is raised to 6.
float smartart_child_font_size(float size) { return std::clamp(std::floor(size * 0.8f), 6.0f, 24.0f); }

float fit_smartart_font_size(std::span<const SmartArtShape> shapes) {
    if (shapes.empty()) return 24;
    constexpr WrapRules kRules{true, true, false};
    constexpr size_t kMaxLines = 10'000;
    struct Line {
        Prepared prepared;
        float widest_word = 0;  // em
        bool child = false;
    };
    struct Box {
        std::vector<Line> lines;
        float width = 0, height = 0;
    };
    // The breaks and the widest word of every line are found once; only
    // the assembly runs again for each size.
    std::vector<Box> boxes;
    for (const SmartArtShape& s : shapes) {
        if (s.lines.empty()) continue;
        Box box{{}, s.text_width, s.text_height};
        for (const SmartArtTextLine& l : s.lines) {
            Line line{prepare(l.text, kRules), 0, l.child};
            float word = 0;
            // Finds the longest run between white space in ems, so one multiplication per size
            // tells whether it fits. Hyphens and wide characters do not end a run, although a line
            // may break there.
            for (size_t pos = 0; pos < l.text.size();) {
                const char32_t c = decode_utf8(l.text, pos);
                if (drel::base::is_unicode_white_space(c)) {
                    word = 0;
                    continue;
                }
                word += em_fraction(c);
                line.widest_word = std::max(line.widest_word, word);
            }
            box.lines.push_back(std::move(line));
        }
        boxes.push_back(std::move(box));
    }
    const SpanIndex no_spans({});
    for (int size = 24; size >= 7; --size) {
        const float s = static_cast<float>(size);
        const float child = smartart_child_font_size(s);
        // Shapes without lines were skipped above; if no box is left this holds at once and the
        // result is 24.
        const bool fits = std::ranges::all_of(boxes, [&](const Box& box) {
            float h = 0;
            for (const Line& line : box.lines) {
                const float p = line.child ? child : s;
                if (line.widest_word * p > box.width) return false;
                size_t n = 0;
                if (!line.prepared.text.empty())
                    n = assemble(line.prepared, p, wrap_limit(kRules, box.width, p), kMaxLines, kRules, no_spans, nullptr);
                // An empty line still takes the height of one. At size 24, one plain and two child
                // lines that do not wrap take 24 * 1.2 + 2 * 19 * 1.2 = 74.4.
                h += p * static_cast<float>(std::max<size_t>(n, 1)) * 1.2f;
            }
            return !(h > box.height);
        });
        if (fits) return s;
    }
    return 6;
}

}  // namespace tressel::docx

/*
 * Turns a value and a number-format code into label text. `format_chart_value` first reads the
 * code's first section as a date and renders the value as a serial day number when it finds a date
 * run or an AM/PM marker; otherwise `format_number` picks a section by sign. Both paths split the
 * section into tokens, which resolves quotes, escapes and brackets, and then build the text from
 * the tokens. Tokens can hold views into the caller's code string, so that string must outlive
 * them. No state is kept between calls.
 */
#include "docx/read/chart/number_format.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "base/ascii.h"
#include "base/number_format.h"

namespace tressel::docx {

namespace {

// Bytes of the UTF-8 character starting at i (1 for a stray byte), never
// past the end.
size_t char_len(std::string_view s, size_t i) {
    // Lead bytes below 0xE0 announce two bytes, below 0xF0 three, the rest four. A continuation
    // byte met on its own counts as one, so a loop stepping by this length still advances. `i`
    // must be inside `s`.
    const auto b = static_cast<unsigned char>(s[i]);
    const size_t n = b < 0xC0 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    return std::min(n, s.size() - i);
}

// The text of a bracket whose content (between '[' and ']') begins with '$':
// up to the first '-'.
std::string_view bracket_text(std::string_view content) {
    // "[$€-407]" arrives as "$€-407" and gives "€"; "[$-409]" and "[Red]" both give an empty text,
    // for which the tokenizers add no token. Without a '-', `find` returns npos and `substr` keeps
    // the whole rest.
    if (content.empty() || content[0] != '$') return {};
    content.remove_prefix(1);
    return content.substr(0, content.find('-'));
}

// The content of the bracket opened at i and the index after its ']' (or
// after the end of the section when it is never closed).
std::pair<std::string_view, size_t> read_bracket(std::string_view s, size_t i) {
    const size_t close = s.find(']', i + 1);
    if (close == std::string_view::npos) return {s.substr(i + 1), s.size()};
    return {s.substr(i + 1, close - i - 1), close + 1};
}

// The text of the quote opened at i and the index after its closing quote.
std::pair<std::string_view, size_t> read_quoted(std::string_view s, size_t i) {
    const size_t close = s.find('"', i + 1);
    // An unclosed quote takes the rest of the section as its text, and the returned size ends the
    // caller's loop.
    if (close == std::string_view::npos) return {s.substr(i + 1), s.size()};
    return {s.substr(i + 1, close - i - 1), close + 1};
}

// ---- Number sections ------------------------------------------------------

struct NumberToken {
    // Whatever is not a Literal counts as a digit token in `render_format_section`, which cuts
    // prefix and suffix at the first and last of them. A new kind would move those cuts.
    enum Kind : uint8_t { Literal, Placeholder, Exponent } kind = Literal;
    std::string_view text;  // Literal
    char placeholder = 0;   // Placeholder
    bool plus = false;      // Exponent: the sign was '+'
};

// Reads the section left to right, consuming at least one byte per turn. Characters without a
// special meaning, '%' among them, become literals of one UTF-8 character each.
std::vector<NumberToken> number_tokens(std::string_view s) {
    std::vector<NumberToken> out;
    size_t i = 0;
    while (i < s.size()) {
        const char c = s[i];
        if (c == '"') {
            auto [text, next] = read_quoted(s, i);
            out.push_back({NumberToken::Literal, text});
            i = next;
        } else if (c == '#' || c == ',' || c == '.' || c == '0') {
            out.push_back({NumberToken::Placeholder, {}, c});
            ++i;
        } else if ((c == 'E' || c == 'e') && i + 1 < s.size() && (s[i + 1] == '+' || s[i + 1] == '-')) {
            // An 'E' counts as an exponent only with a sign right behind it, so the 'e' letters of
            // "General" stay literals.
            out.push_back({NumberToken::Exponent, {}, 0, s[i + 1] == '+'});
            i += 2;
        } else if (c == '\\') {
            // The escaped character is taken whole, so a multi-byte one is not split; a backslash
            // that ends the section adds nothing.
            ++i;
            if (i < s.size()) {
                const size_t n = char_len(s, i);
                out.push_back({NumberToken::Literal, s.substr(i, n)});
                i += n;
            }
        } else if (c == '*') {
            // Neither '*' nor the character after it reaches the label.
            ++i;
            if (i < s.size()) i += char_len(s, i);
        } else if (c == '_') {
            // '_' and the character after it become one space, whatever that character is: "0_)"
            // writes 5 as "5 ".
            out.push_back({NumberToken::Literal, " "});
            ++i;
            if (i < s.size()) i += char_len(s, i);
        } else if (c == '[') {
            auto [content, next] = read_bracket(s, i);
            if (const std::string_view text = bracket_text(content); !text.empty())
                out.push_back({NumberToken::Literal, text});
            i = next;
        } else {
            const size_t n = char_len(s, i);
            out.push_back({NumberToken::Literal, s.substr(i, n)});
            i += n;
        }
    }
    return out;
}

// The general form under an axis step: as many decimals (up to six) as the
// step needs.
std::string general_form(double a, std::optional<double> scale) {
    if (!scale) return plain_label_number(a);
    // Six decimals remain when no power of ten up to 10^5 makes the step whole. A step of 0.25
    // gives 0.25, 2.5, then 25, so k stops at 2 and 0.5 is written "0.50".
    int decimals = 6;
    double power = 1;
    for (int k = 0; k <= 5; ++k, power *= 10) {
        const double y = power * *scale;
        // The tolerance absorbs binary rounding: 0.07 * 100 comes out slightly above 7 and must
        // still count as whole.
        if (std::fabs(y - std::round(y)) <= 1e-9) {
            decimals = k;
            break;
        }
    }
    std::string text = drel::base::format_fixed(a, decimals);
    // A text without a nonzero digit loses its minus sign, so "-0.00" becomes "0.00".
    if (text.find_first_not_of("-0.") == std::string::npos) text.erase(0, text.find_first_not_of('-'));
    return text;
}

// Expects bare digits, without sign or decimal point, because the groups are counted from the end
// of the string.
void group_thousands(std::string& digits) {
    const size_t n = digits.size();
    if (n <= 3) return;
    std::string out;
    out.reserve(n + n / 3);
    for (size_t i = 0; i < n; ++i) {
        // A comma goes in wherever a multiple of three digits is left: for "1234567" that is
        // before index 1 and index 4, giving "1,234,567". The test on `i` prevents a leading comma
        // when the length is itself a multiple of three.
        if (i > 0 && (n - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    digits = std::move(out);
}

// Writes a section without an exponent. The number is formatted as an absolute value and the sign
// added by hand, so that the minus can stand before the prefix: -5 with the prefix "$" becomes
// "-$5".
std::string fixed_digits(std::string_view prefix, std::string_view suffix, std::string_view pattern, double a) {
    const bool percent = prefix.find('%') != std::string_view::npos || suffix.find('%') != std::string_view::npos;
    // The scaling comes before the rounding, so 0.125 under "0.0%" is formatted as 12.5 and
    // becomes "12.5%".
    const double g = percent ? a * 100 : a;
    const std::string digits = drel::base::format_fixed(std::fabs(g), count_format_decimals(pattern));
    const size_t point = digits.find('.');
    std::string whole = digits.substr(0, point);
    if (pattern.find(',') != std::string_view::npos) group_thousands(whole);
    std::string out;
    // The sign depends on the rounded digits: -0.001 under "0.00" has only zeros left and is
    // written "0.00", not "-0.00".
    if (g < 0 && digits.find_first_not_of("0.") != std::string::npos) out += '-';
    out.append(prefix).append(whole);
    // Appends from the point onwards, point included; grouping has touched only the whole part.
    if (point != std::string::npos) out.append(digits, point);
    out.append(suffix);
    return out;
}

// Writes 12345 under "0.00E+00" as "1.23E+04": the mantissa pattern "0.00" gives two decimals, the
// two placeholders after the exponent a width of two, and `plus` the '+' sign.
std::string scientific_digits(std::string_view prefix, std::string_view suffix, std::string_view mantissa_pattern,
                              size_t exponent_width, bool plus, double a) {
    const int decimals = count_format_decimals(mantissa_pattern);
    // With at most 12 decimals from `count_format_decimals`, the longest double needs fewer than
    // 20 characters, so the conversion fits and `r.ptr` marks its end.
    std::array<char, 64> buf{};
    const auto r = std::to_chars(buf.data(), buf.data() + buf.size(), std::fabs(a), std::chars_format::scientific,
                                 decimals);
    const std::string_view text(buf.data(), static_cast<size_t>(r.ptr - buf.data()));
    const size_t e = text.find('e');
    std::string_view mantissa = text.substr(0, e);
    int exponent = 0;
    // Infinity and NaN are written without an 'e'; the whole text is then the mantissa and the
    // exponent stays 0.
    if (e != std::string_view::npos) {
        std::string_view ex = text.substr(e + 1);
        // `from_chars` accepts a leading '-' but no '+', so the plus has to go first or the
        // exponent would stay 0.
        if (!ex.empty() && ex[0] == '+') ex.remove_prefix(1);
        std::from_chars(ex.data(), ex.data() + ex.size(), exponent);
    }
    std::string digits = std::to_string(exponent < 0 ? -exponent : exponent);
    // At least one digit, at most four padded ones, however many placeholders the code has. Longer
    // exponents are not cut: 100 under a width of two stays "100".
    const size_t width = std::clamp<size_t>(exponent_width, 1, 4);
    if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
    std::string out(prefix);
    if (a < 0) out += '-';
    out.append(mantissa).append("E");
    if (exponent < 0) out += '-';
    else if (plus) out += '+';
    out.append(digits).append(suffix);
    return out;
}

// ---- Date sections --------------------------------------------------------

struct DateToken {
    // Kinds other than Text make the section a date in `format_chart_value`; the two markers also
    // switch hours to the twelve-hour clock.
    enum Kind : uint8_t { Text, LongMarker, ShortMarker, Run } kind = Text;
    std::string_view text;  // Text
    char letter = 0;        // Run: d, h, m, s or y
    size_t length = 0;      // Run
    bool minutes = false;   // Run of 'm': minutes, not month
};

bool is_date_letter(char c) {
    const char l = drel::base::ascii_lower(c);
    return l == 'd' || l == 'h' || l == 'm' || l == 's' || l == 'y';
}

// `i` must not exceed the size of `s`, since the subtraction is unsigned.
bool starts_with_folded(std::string_view s, size_t i, std::string_view word) {
    return s.size() - i >= word.size() && drel::base::ascii_iequals(s.substr(i, word.size()), word);
}

// Works in two passes: the first cuts the section into texts, markers and letter runs, the second
// decides which 'm' runs are minutes, which depends on their neighbours.
std::vector<DateToken> date_tokens(std::string_view s) {
    std::vector<DateToken> out;
    size_t i = 0;
    while (i < s.size()) {
        const char c = s[i];
        if (c == '"') {
            auto [text, next] = read_quoted(s, i);
            out.push_back({DateToken::Text, text});
            i = next;
        } else if (c == '\\') {
            ++i;
            if (i < s.size()) {
                const size_t n = char_len(s, i);
                out.push_back({DateToken::Text, s.substr(i, n)});
                i += n;
            }
        } else if (c == '_') {
            out.push_back({DateToken::Text, " "});
            ++i;
            if (i < s.size()) i += char_len(s, i);
        } else if (c == '*') {
            ++i;
            if (i < s.size()) i += char_len(s, i);
        } else if (c == '[') {
            auto [content, next] = read_bracket(s, i);
            if (const std::string_view text = bracket_text(content); !text.empty())
                out.push_back({DateToken::Text, text});
            i = next;
        } else if (starts_with_folded(s, i, "AM/PM")) {
            // The marker is consumed in one piece; read letter by letter, its 'M' would turn into
            // a month run.
            out.push_back({DateToken::LongMarker, {}});
            i += 5;
        } else if (starts_with_folded(s, i, "A/P")) {
            out.push_back({DateToken::ShortMarker, {}});
            i += 3;
        } else if (is_date_letter(c)) {
            const char letter = drel::base::ascii_lower(c);
            size_t j = i;
            while (j < s.size() && drel::base::ascii_lower(s[j]) == letter) ++j;
            // A run is one letter repeated in either case, so "yyyy" is a single token of length 4
            // and "hmm" makes two.
            out.push_back({DateToken::Run, {}, letter, j - i});
            i = j;
        } else {
            const size_t n = char_len(s, i);
            out.push_back({DateToken::Text, s.substr(i, n)});
            i += n;
        }
    }
    // An 'm' or 'mm' right after an hour or right before a second is minutes.
    const DateToken* previous = nullptr;
    DateToken* pending = nullptr;  // a short 'm' run waiting for the next run
    for (DateToken& t : out) {
        // Texts and markers are skipped, so "right after" means the neighbouring run: in "h:mm"
        // the colon does not separate the two. The vector no longer grows here, which keeps both
        // pointers valid.
        if (t.kind != DateToken::Run) continue;
        if (pending && t.letter == 's') pending->minutes = true;
        // Only the very next run can settle a waiting 'm'. In "mm:ss" it is seconds and makes it
        // minutes; in "mm-dd" it is a day, so the run stays a month.
        pending = nullptr;
        // Three or more letters ask for a month name, so they are never minutes, not even after an
        // hour.
        if (t.letter == 'm' && t.length <= 2) {
            if (previous && previous->letter == 'h') t.minutes = true;
            else pending = &t;
        }
        previous = &t;
    }
    return out;
}

// Indexed by `SerialDate::weekday`, so Sunday must stay first. The short form is cut from the
// first three letters.
constexpr std::array<std::string_view, 7> kDayNames = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                       "Thursday", "Friday", "Saturday"};
// Indexed by month - 1; the short and one-letter forms are cut from these names.
constexpr std::array<std::string_view, 12> kMonthNames = {"January", "February", "March",     "April",
                                                          "May",     "June",     "July",      "August",
                                                          "September", "October", "November", "December"};

// The defaults are day 0 itself, 1900-01-00, which `serial_date` returns with only the weekday
// filled in.
struct SerialDate {
    int year = 1900;
    unsigned month = 1;
    unsigned day = 0;
    unsigned weekday = 0;  // 0 Sunday
};

// The 1900 date system: day 0 is 1900-01-00, day 60 the 29 February 1900
// that never was; from day 61 the proleptic Gregorian calendar.
SerialDate serial_date(int64_t n) {
    using namespace std::chrono;
    SerialDate d;
    // Day 1 is a Sunday here and day 61 a Thursday, which matches the real 1 March 1900; earlier
    // days are one weekday off the real calendar because of the invented day 60. Adding 7 is
    // needed for day 0, where -1 % 7 is -1 in C++; the result is 6, Saturday.
    d.weekday = static_cast<unsigned>(((n - 1) % 7 + 7) % 7);
    if (n == 0) return d;
    if (n == 60) {
        d.month = 2;
        d.day = 29;
        return d;
    }
    // The origin moves back a day after the invented leap day: 59 counts from 31 December to 28
    // February 1900, 61 from 30 December to 1 March.
    const sys_days origin = n < 60 ? sys_days{year{1899} / December / 31} : sys_days{year{1899} / December / 30};
    const year_month_day ymd{origin + days{n}};
    d.year = static_cast<int>(ymd.year());
    d.month = static_cast<unsigned>(ymd.month());
    d.day = static_cast<unsigned>(ymd.day());
    return d;
}

// Pads with zeros up to `width` but never cuts: 12 at width 1 stays "12".
void append_padded(std::string& out, int64_t v, size_t width) {
    const std::string digits = std::to_string(v);
    if (digits.size() < width) out.append(width - digits.size(), '0');
    out += digits;
}

// The caller must have checked the range of `serial`: the cast to an integer and the four-digit
// year rely on it.
std::string render_date(double serial, std::span<const DateToken> tokens) {
    const double whole = std::floor(serial);
    const auto day_number = static_cast<int64_t>(whole);
    const auto seconds = static_cast<int64_t>(std::max(0.0, std::round((serial - whole) * 86'400.0)));
    // A time within half a second of midnight rounds to 86'400. It is held at 23:59:59, since
    // rolling over to 0:00:00 would need the next date as well.
    const int64_t clock = std::min<int64_t>(seconds, 86'399);
    const int64_t hour = clock / 3'600;
    const int64_t minute = clock / 60 % 60;
    const int64_t second = clock % 60;
    const bool pm = seconds >= 43'200;
    const SerialDate date = serial_date(day_number);
    // A marker anywhere in the section affects the hours, even those before it, so the tokens are
    // searched before rendering starts.
    const bool twelve_hours = std::any_of(tokens.begin(), tokens.end(), [](const DateToken& t) {
        return t.kind == DateToken::LongMarker || t.kind == DateToken::ShortMarker;
    });

    std::string out;
    for (const DateToken& t : tokens) {
        switch (t.kind) {
        case DateToken::Text: out += t.text; break;
        case DateToken::LongMarker: out += pm ? "PM" : "AM"; break;
        case DateToken::ShortMarker: out += pm ? "P" : "A"; break;
        case DateToken::Run: {
            const size_t len = t.length;
            switch (t.letter) {
            case 'd':
                if (len <= 2) append_padded(out, date.day, len);
                else out += len == 3 ? kDayNames[date.weekday].substr(0, 3) : kDayNames[date.weekday];
                break;
            case 'm':
                if (t.minutes) {
                    append_padded(out, minute, len);
                } else if (len <= 2) {
                    append_padded(out, date.month, len);
                } else {
                    const std::string_view name = kMonthNames[date.month - 1];
                    // Three letters give "Jan", four "January", five or more "J".
                    out += len == 3 ? name.substr(0, 3) : len == 4 ? name : name.substr(0, 1);
                }
                break;
            case 'h': {
                int64_t h = hour;
                // Hours 0 and 12 both show as 12: 0.75 is 18:00 and appears as 6 with "PM", 0.5 as
                // 12 with "PM".
                if (twelve_hours) h = h % 12 == 0 ? 12 : h % 12;
                append_padded(out, h, std::min<size_t>(len, 2));
                break;
            }
            case 's': append_padded(out, second, std::min<size_t>(len, 2)); break;
            case 'y':
                if (len <= 2) append_padded(out, date.year % 100, 2);
                else append_padded(out, date.year, 4);
                break;
            default: break;
            }
            break;
        }
        }
    }
    return out;
}

}  // namespace

// The result always has at least one section, so callers may use the first without a check. A ';'
// at the end gives an empty last section.
std::vector<std::string_view> split_format_sections(std::string_view code) {
    std::vector<std::string_view> out;
    size_t start = 0;
    bool quoted = false;
    for (size_t i = 0; i < code.size(); ++i) {
        const char c = code[i];
        // Inside quotes a backslash is ordinary text and does not hide the closing quote, just as
        // in `read_quoted`. Outside, it skips the next character, so an escaped quote or ';' has
        // no effect.
        if (c == '"') quoted = !quoted;
        else if (quoted) continue;
        else if (c == '\\') ++i;
        else if (c == ';') {
            out.push_back(code.substr(start, i - start));
            start = i + 1;
        }
    }
    out.push_back(code.substr(std::min(start, code.size())));
    return out;
}

int count_format_decimals(std::string_view section) {
    const size_t point = section.find('.');
    if (point == std::string_view::npos) return 0;
    // "0.0#" gives 2. The cap also bounds the text `scientific_digits` must fit into its buffer.
    const auto n = std::count_if(section.begin() + static_cast<std::ptrdiff_t>(point) + 1, section.end(),
                                 [](char c) { return c == '#' || c == '0'; });
    return static_cast<int>(std::min<std::ptrdiff_t>(n, 12));
}

std::string plain_label_number(double v) {
    std::string text;
    if (std::fabs(v) < 1e15 && v == std::trunc(v)) {
        text = drel::base::format_fixed(v, 0);
    } else {
        text = drel::base::format_fixed(v, 6);
        // Only a text with a point may lose zeros; otherwise the zeros of a whole number would go.
        // "2.500000" becomes "2.5", and "3.000000" first "3." and then "3".
        if (text.find('.') != std::string::npos) {
            text.erase(text.find_last_not_of('0') + 1);
            if (text.back() == '.') text.pop_back();
        }
    }
    // A tiny negative such as -1e-7 loses all its decimals above and arrives here as "-0".
    if (text == "-0") text = "0";
    return text;
}

std::string render_format_section(std::string_view section, double value, std::optional<double> scale) {
    const std::vector<NumberToken> tokens = number_tokens(section);
    const auto is_digit_token = [](const NumberToken& t) { return t.kind != NumberToken::Literal; };
    const auto first = std::find_if(tokens.begin(), tokens.end(), is_digit_token);
    // "General" ends here, as it has no placeholder. Its letters, tokenized as literals, are not
    // written.
    if (first == tokens.end()) return general_form(value, scale);
    // A digit token exists at this point, so the reverse search succeeds; `base()` turns its
    // result into the forward iterator just behind the last one.
    const auto last = std::find_if(tokens.rbegin(), tokens.rend(), is_digit_token).base();  // one past

    std::string prefix, suffix, pattern, exponent_pattern;
    const NumberToken* exponent = nullptr;
    for (auto t = tokens.begin(); t != first; ++t) prefix += t->text;
    for (auto t = last; t != tokens.end(); ++t) suffix += t->text;
    for (auto t = first; t != last; ++t) {
        // Placeholders before the first exponent shape the mantissa, those after it only the
        // exponent's width. The pointer stays valid because `tokens` is const and outlives its
        // use.
        if (t->kind == NumberToken::Exponent && !exponent) exponent = &*t;
        else if (t->kind == NumberToken::Placeholder) (exponent ? exponent_pattern : pattern) += t->placeholder;
    }
    if (!exponent) return fixed_digits(prefix, suffix, pattern, value);
    return scientific_digits(prefix, suffix, pattern, exponent_pattern.size(), exponent->plus, value);
}

std::string format_number(double x, std::string_view code, std::optional<double> scale) {
    // Tick positions can carry rounding noise: with a step of 0.1, anything closer to zero than
    // 1e-10 is written as zero and cannot pick the negative section.
    const double zero_below = 1e-9 * scale.value_or(1.0);
    const double v = std::fabs(x) < zero_below ? 0.0 : x;
    const std::vector<std::string_view> sections = split_format_sections(code);
    // The second section gets the absolute value because it expresses the sign itself: -2.5 under
    // "0.0;(0.0)" becomes "(2.5)". With a single section the renderer adds the minus.
    if (v < 0 && sections.size() >= 2) return render_format_section(sections[1], -v, scale);
    return render_format_section(sections[0], v, scale);
}

std::string format_chart_value(double value, std::string_view code, std::optional<double> scale, bool date1904) {
    // Day 0 of the 1904 system is 1 January 1904, which is day 1'462 in the 1900 system. Only the
    // date path uses the shifted serial; the number path gets the value unchanged.
    const double serial = date1904 ? value + 1'462.0 : value;
    // The last serial allowed is 2'958'465, 31 December 9999. Both tests are negated so that NaN,
    // which fails every comparison, also goes to the number path and never reaches the integer
    // cast.
    if (!(serial >= 0.0) || !(serial < 2'958'466.0)) return format_number(value, code, scale);
    const std::vector<DateToken> tokens = date_tokens(split_format_sections(code)[0]);
    const bool is_date = std::any_of(tokens.begin(), tokens.end(),
                                     [](const DateToken& t) { return t.kind != DateToken::Text; });
    if (!is_date) return format_number(value, code, scale);
    return render_date(serial, tokens);
}

}  // namespace tressel::docx

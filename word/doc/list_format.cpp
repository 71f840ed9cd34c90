/*
 * Writes a list number as text in the requested numbering format. append_list_number picks a
 * writer by format, and the writers append to the caller's string without touching what it already
 * holds. Many share a few helpers driven by tables: digit by digit, by position in a sequence, by
 * consecutive code points, or by East Asian counting units. Word formats first build English words
 * and then change their case. Sequences and enclosed forms fall back to plain decimal digits
 * outside their range, while the letter, Russian and Chicago forms write nothing for 0.
 */
#include "word/doc/list_format.h"

#include <array>
#include <charconv>
#include <optional>

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "base/utf.h"

namespace tressel::doc {

namespace {

using drel::base::append_utf8;

// ---- Tables ----------------------------------------------------------------------

constexpr std::string_view kSmallWords[20] = {
    "zero",    "one",     "two",       "three",    "four",     "five",    "six",
    "seven",   "eight",   "nine",      "ten",      "eleven",   "twelve",  "thirteen",
    "fourteen", "fifteen", "sixteen",  "seventeen", "eighteen", "nineteen"};
// The first two entries are never read, because append_words takes numbers below 20 from
// kSmallWords.
constexpr std::string_view kTensWords[10] = {"",      "",      "twenty",  "thirty", "forty",
                                             "fifty", "sixty", "seventy", "eighty", "ninety"};

struct RomanPair {
    uint32_t value;
    std::string_view text;
};
// Must stay in descending order with the subtractive pairs in place, since append_roman takes the
// largest value that fits. Without the 900 entry, 900 would come out as dcccc.
constexpr RomanPair kRoman[] = {{1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"},
                                {90, "xc"},  {50, "l"},   {40, "xl"}, {10, "x"},   {9, "ix"},
                                {5, "v"},    {4, "iv"},   {1, "i"}};

// Without ё, й, ъ and ь.
constexpr char32_t kRussian[] = U"абвгдежзиклмнопрстуфхцчшщыэюя";
// An array of single characters without a terminator, so it holds exactly the four marks that
// append_chicago cycles through.
constexpr char32_t kChicago[] = {U'*', U'\u2020', U'\u2021', U'\u00A7'};

constexpr std::string_view kKoreanTens[10] = {"", "열", "스물", "서른", "마흔", "쉰", "예순", "일흔", "여든", "아흔"};
constexpr std::string_view kKoreanUnits[10] = {"", "하나", "둘", "셋", "넷", "다섯", "여섯", "일곱", "여덟", "아홉"};

constexpr char32_t kAiueoHalf[] = U"ｱｲｳｴｵｶｷｸｹｺｻｼｽｾｿﾀﾁﾂﾃﾄﾅﾆﾇﾈﾉﾊﾋﾌﾍﾎﾏﾐﾑﾒﾓﾔﾕﾖﾗﾘﾙﾚﾛﾜｦﾝ";
// ヰ and ヱ have no half-width form and stay full width.
constexpr char32_t kIrohaHalf[] = U"ｲﾛﾊﾆﾎﾍﾄﾁﾘﾇﾙｦﾜｶﾖﾀﾚｿﾂﾈﾅﾗﾑｳヰﾉｵｸﾔﾏｹﾌｺｴﾃｱｻｷﾕﾒﾐｼヱﾋﾓｾｽ";
constexpr char32_t kAiueoFull[] = U"アイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモヤユヨラリルレロワヲン";
constexpr char32_t kIrohaFull[] = U"イロハニホヘトチリヌルヲワカヨタレソツネナラムウヰノオクヤマケフコエテアサキユメミシヱヒモセス";
constexpr char32_t kGanada[] = U"가나다라마바사아자차카타파하";
constexpr char32_t kChosung[] = U"ㄱㄴㄷㄹㅁㅂㅅㅇㅈㅊㅋㅌㅍㅎ";
// std::size counts the terminator of a literal, hence the minus one. The 29 here is also the
// literal base used in append_russian and the size of the upper-case table.
static_assert(std::size(kRussian) - 1 == 29);
static_assert(std::size(kAiueoHalf) - 1 == 46 && std::size(kAiueoFull) - 1 == 46);
static_assert(std::size(kIrohaHalf) - 1 == 47 && std::size(kIrohaFull) - 1 == 47);
static_assert(std::size(kGanada) - 1 == 14 && std::size(kChosung) - 1 == 14);

constexpr char32_t kStems[] = U"甲乙丙丁戊己庚辛壬癸";
constexpr char32_t kBranches[] = U"子丑寅卯辰巳午未申酉戌亥";
static_assert(std::size(kStems) - 1 == 10 && std::size(kBranches) - 1 == 12);

constexpr char32_t kIdeographDigits[] = U"〇一二三四五六七八九";
constexpr char32_t kKoreanDigits[] = U"영일이삼사오육칠팔구";

// The characters and rules by which append_counting spells a number. Tables differ in their
// characters, in whether skipped places are marked, and in when a leading one is dropped.
struct CountingTable {
    char32_t digits[11];  // 0-9 and a terminator
    char32_t ten, hundred, thousand, ten_thousand, hundred_million;
    // Written once for a run of skipped places inside a number. Without it gaps are left unmarked,
    // and the value 0 alone is written as 〇.
    char32_t zero;     // 0: none
    // For 112, rule 0 and rule 1 both keep the one before ten, since it is not at the start; rule
    // 2 drops it before hundred and ten. For 12, rule 1 drops it too. A one in the last place of a
    // group is always written, so 10000 keeps it under every rule.
    uint8_t one_rule;  // 0: one always written; 1: left out before ten at the start; 2: before every unit
};

constexpr CountingTable kJapaneseCounting{U"〇一二三四五六七八九", U'十', U'百', U'千', U'万', U'億', 0, 2};
constexpr CountingTable kJapaneseLegal{U"〇壱弐参四伍六七八九", U'拾', U'百', U'阡', U'萬', U'億', 0, 0};
constexpr CountingTable kKoreanCounting{U"영일이삼사오육칠팔구", U'십', U'백', U'천', U'만', U'억', 0, 2};
constexpr CountingTable kChineseCountingThousand{U"〇一二三四五六七八九", U'十', U'百', U'千', U'万', U'亿', U'零', 1};
constexpr CountingTable kTaiwaneseCountingThousand{U"〇一二三四五六七八九", U'十', U'百', U'千', U'萬', U'億', U'零', 1};
constexpr CountingTable kChineseLegalSimplified{U"零壹贰叁肆伍陆柒捌玖", U'拾', U'佰', U'仟', U'万', U'亿', U'零', 0};
constexpr CountingTable kIdeographLegalTraditional{U"零壹貳參肆伍陸柒捌玖", U'拾', U'佰', U'仟', U'萬', U'億', U'零', 0};

// ---- Pieces ----------------------------------------------------------------------

void append_decimal(std::string& out, uint32_t v) {
    char buf[16];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

void append_repeated(std::string& out, char32_t c, uint32_t n) {
    std::string one;
    append_utf8(one, c);
    for (uint32_t i = 0; i < n; ++i) out += one;
}

void append_roman(std::string& out, uint32_t value) {
    // The cap bounds the output: there is no sign above m, so 50000 is already fifty of them, and
    // larger values look the same. Zero gives no text.
    uint32_t v = std::min<uint32_t>(value, 50000);
    for (const RomanPair& p : kRoman)
        while (v >= p.value) {
            out += p.text;
            v -= p.value;
        }
}

void append_letters(std::string& out, uint32_t value, bool upper) {
    if (value == 0) return;
    // Letters repeat rather than carry: 26 is z, 27 is aa, 28 is bb. The cap of 779 is thirty
    // letters z, reached at 780; larger values give that text as well.
    const uint32_t b = std::min<uint32_t>(value - 1, 779);
    out.append(b / 26 + 1, static_cast<char>((upper ? 'A' : 'a') + b % 26));
}

// Upper-case Russian letters, taken once from the full case mapping.
const std::array<char32_t, 29>& russian_upper() {
    // Built on first use, and initialised once even when several threads arrive together. Entries
    // keep the order of kRussian, so one index serves both cases.
    static const std::array<char32_t, 29> table = [] {
        std::array<char32_t, 29> t{};
        for (size_t i = 0; i < t.size(); ++i) {
            icu::UnicodeString s(static_cast<UChar32>(kRussian[i]));
            s.toUpper(icu::Locale::getRoot());
            t[i] = static_cast<char32_t>(s.char32At(0));
        }
        return t;
    }();
    return table;
}

void append_russian(std::string& out, uint32_t value, bool upper) {
    if (value == 0) return;
    // The same repeating scheme with 29 letters: 30 is the first letter twice. 870 is 30 times 29,
    // so no label exceeds thirty letters.
    const uint32_t b = std::min<uint32_t>(value, 870) - 1;
    append_repeated(out, upper ? russian_upper()[b % 29] : kRussian[b % 29], b / 29 + 1);
}

void append_chicago(std::string& out, uint32_t value) {
    if (value == 0) return;
    // 1 to 4 give one mark each, 5 gives two asterisks. The repeat count stops at ten, but the
    // mark itself keeps cycling, so 41 is ten asterisks and 42 ten daggers.
    append_repeated(out, kChicago[(value - 1) % 4], std::min<uint32_t>((value - 1) / 4, 9) + 1);
}

void append_ordinal(std::string& out, uint32_t value) {
    append_decimal(out, value);
    // The last two digits are tested first, because 11, 12 and 13 take "th" although 1, 2 and 3 do
    // not: 111th, but 121st.
    const uint32_t h = value % 100, t = value % 10;
    if (h >= 11 && h <= 13)
        out += "th";
    else
        out += t == 1 ? "st" : t == 2 ? "nd" : t == 3 ? "rd" : "th";
}

// Splits off thousands, then hundreds, and recurses on each part; an empty remainder writes
// nothing, so "zero" appears only for 0 itself. 342015 becomes "three hundred forty-two thousand
// fifteen". The list formats clamp to 999999, which keeps the part before "thousand" below 1000.
void append_words(std::string& out, uint32_t n) {
    if (n < 20) {
        out += kSmallWords[n];
    } else if (n < 100) {
        out += kTensWords[n / 10];
        if (n % 10) {
            out += '-';
            out += kSmallWords[n % 10];
        }
    } else if (n < 1000) {
        append_words(out, n / 100);
        out += " hundred";
        if (n % 100) {
            out += ' ';
            append_words(out, n % 100);
        }
    } else {
        append_words(out, n / 1000);
        out += " thousand";
        if (n % 1000) {
            out += ' ';
            append_words(out, n % 1000);
        }
    }
}

std::string ordinal_words(uint32_t value) {
    std::string words = english_number_words(std::min<uint32_t>(value, 999999));
    // Only the last word takes the ordinal form. For 21, "twenty-one" is cut after the hyphen,
    // "one" becomes "first", and the title case gives "Twenty-First". A single word has no
    // separator and is replaced whole.
    const size_t cut = words.find_last_of("- ");
    const size_t start = cut == std::string::npos ? 0 : cut + 1;
    // Must be copied before words is shortened, since the text it takes is cut off there.
    std::string last = words.substr(start);
    words.resize(start);
    // Words for which adding "th" would give the wrong spelling, such as "fiveth" or "eightth".
    static constexpr std::pair<std::string_view, std::string_view> kIrregular[] = {
        {"one", "first"}, {"two", "second"}, {"three", "third"},  {"five", "fifth"},
        {"eight", "eighth"}, {"nine", "ninth"}, {"twelve", "twelfth"}};
    for (const auto& [word, ordinal] : kIrregular)
        if (last == word) return title_case_words(words + std::string(ordinal));
    // The tens: "forty" loses its y and becomes "fortieth".
    if (!last.empty() && last.back() == 'y') {
        while (!last.empty() && last.back() == 'y') last.pop_back();
        last += "ieth";
    } else {
        last += "th";
    }
    return title_case_words(words + last);
}

// Replaces decimal digits one for one, without units: 305 becomes 三〇五. The table must hold ten
// entries in the order 0 to 9, as it is indexed without a check.
void append_digit_map(std::string& out, uint32_t value, const char32_t* digits) {
    char buf[16];
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    for (const char* p = buf; p != r.ptr; ++p) append_utf8(out, digits[*p - '0']);
}

void append_fullwidth_digits(std::string& out, uint32_t value) {
    append_digit_map(out, value, U"０１２３４５６７８９");
}

void append_enclosed(std::string& out, uint32_t value, char32_t first, uint32_t count) {
    // The forms are consecutive code points beginning with the one for 1, so value 3 with first
    // 0x2460 gives 0x2462. Zero and values above count are written as decimal digits.
    if (value >= 1 && value <= count)
        append_utf8(out, first + value - 1);
    else
        append_decimal(out, value);
}

void append_sequence(std::string& out, uint32_t value, std::u32string_view seq) {
    // Callers pass a terminated array, and the view made from it ends before the terminator, so
    // size() is the number of letters. There is no wrap-around: with 46 letters, 47 is written as
    // "47".
    if (value >= 1 && value <= seq.size())
        append_utf8(out, seq[value - 1]);
    else
        append_decimal(out, value);
}

void append_korean_legal(std::string& out, uint32_t value) {
    if (value == 0 || value >= 100) {
        append_decimal(out, value);
        return;
    }
    // Tens and units are whole words set side by side, 21 being 스물하나. Entry 0 of both tables is
    // empty, so 20 is just 스물 and 5 just 다섯.
    out += kKoreanTens[value / 10];
    out += kKoreanUnits[value % 10];
}

void append_counting(std::string& out, uint32_t value, const CountingTable& t) {
    if (value == 0) {
        append_utf8(out, t.zero ? t.zero : U'〇');
        return;
    }
    // Splits into groups of four digits: 120005 gives 0, 12 and 5. The first group is at most 42
    // for a 32-bit value.
    const uint32_t groups[3] = {value / 100000000, (value / 10000) % 10000, value % 10000};
    const char32_t group_units[3] = {t.hundred_million, t.ten_thousand, 0};
    const char32_t position_units[4] = {t.thousand, t.hundred, t.ten, 0};
    // written becomes true with the first digit, so leading zeros leave no trace. pending notes a
    // gap that is marked only when another digit follows.
    bool written = false, pending = false;
    for (int g = 0; g < 3; ++g) {
        if (groups[g] == 0) {
            if (written) pending = true;
            continue;
        }
        const uint32_t d[4] = {groups[g] / 1000, groups[g] / 100 % 10, groups[g] / 10 % 10, groups[g] % 10};
        for (int p = 0; p < 4; ++p) {
            if (d[p] == 0) {
                if (written) pending = true;
                continue;
            }
            // One mark covers the whole gap: 1005 becomes 一千零五, while 100 stays 一百 because nothing
            // follows. The note outlives the group, so 100000005 is 一亿零五.
            if (pending && t.zero) append_utf8(out, t.zero);
            pending = false;
            // p counts from the thousands, so p <= 1 means thousand or hundred and p == 2 means
            // ten. Under rule 1, 12 is 十二, but 20010 is 二万零一十, because a digit was already
            // written.
            const bool leave_out_one =
                d[p] == 1 && ((p <= 1 && t.one_rule == 2) || (p == 2 && (t.one_rule == 2 || (t.one_rule == 1 && !written))));
            if (!leave_out_one) append_utf8(out, t.digits[d[p]]);
            if (position_units[p]) append_utf8(out, position_units[p]);
            written = true;
        }
        // Reached only for groups that are not zero, so an empty group leaves no stray unit
        // behind.
        if (group_units[g]) append_utf8(out, group_units[g]);
    }
}

void append_ten_thousand_digits(std::string& out, uint32_t value) {
    const uint32_t groups[3] = {value / 100000000, (value / 10000) % 10000, value % 10000};
    const char32_t units[3] = {U'億', U'万', 0};
    bool written = false;
    for (int g = 0; g < 3; ++g) {
        // Skips empty leading groups. The last group has no unit and is never skipped, so 0 still
        // gives 〇.
        if (!written && groups[g] == 0 && units[g]) continue;
        if (written) {
            // Later groups are padded to four digits: 10005 becomes 一万〇〇〇五. A group of 0 counts as
            // one digit wide, because append_digit_map writes one 〇 for it.
            const uint32_t width = groups[g] >= 1000 ? 4 : groups[g] >= 100 ? 3 : groups[g] >= 10 ? 2 : 1;
            append_repeated(out, U'〇', 4 - width);
        }
        append_digit_map(out, groups[g], kIdeographDigits);
        if (units[g]) append_utf8(out, units[g]);
        written = true;
    }
}

// Starts at from so that label text already in the string keeps its case. Bytes of multi-byte
// UTF-8 characters lie outside a to z and pass unchanged.
void append_upper_ascii(std::string& out, size_t from) {
    for (size_t i = from; i < out.size(); ++i)
        if (out[i] >= 'a' && out[i] <= 'z') out[i] = static_cast<char>(out[i] - 'a' + 'A');
}

}  // namespace

// ---- Entry points ------------------------------------------------------------------

std::string english_number_words(uint32_t n) {
    std::string out;
    append_words(out, n);
    return out;
}

std::string upper_case_full(std::string_view text) {
    bool ascii = true;
    for (unsigned char c : text) ascii = ascii && c < 0x80;
    if (ascii) {
        // The root mapping of ASCII is a to z onto A to Z, nothing else.
        std::string out(text);
        append_upper_ascii(out, 0);
        return out;
    }
    // The full mapping can change the length, as with ß becoming SS, so the result is built anew.
    // The root locale keeps language-specific rules, such as the Turkish dotted i, out of it.
    icu::UnicodeString s = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    s.toUpper(icu::Locale::getRoot());
    std::string out;
    s.toUTF8String(out);
    return out;
}

std::string title_case_words(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    bool at_start = true;
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t begin = pos;
        // decode_utf8 moves pos past the character, and begin to pos is then its byte range.
        // Upper-casing such a slice never splits a multi-byte character.
        const char32_t c = drel::base::decode_utf8(text, pos);
        const std::string_view ch = text.substr(begin, pos - begin);
        if (at_start)
            out += upper_case_full(ch);
        else
            out += ch;
        // Only the character right after a hyphen or space is raised; the rest is copied as it
        // stands, not lowered.
        at_start = c == U'-' || c == U' ';
    }
    return out;
}

void append_list_number(std::string& out, NumFmt fmt, uint32_t value) {
    // Remembers where this number begins, so that the upper-case Roman form does not alter label
    // text in front of it.
    const size_t from = out.size();
    switch (fmt) {
        case NumFmt::LowerRoman: append_roman(out, value); return;
        case NumFmt::UpperRoman:
            append_roman(out, value);
            append_upper_ascii(out, from);
            return;
        case NumFmt::LowerLetter: append_letters(out, value, false); return;
        case NumFmt::UpperLetter: append_letters(out, value, true); return;
        case NumFmt::Ordinal: append_ordinal(out, value); return;
        case NumFmt::CardinalText:
            out += title_case_words(english_number_words(std::min<uint32_t>(value, 999999)));
            return;
        case NumFmt::OrdinalText: out += ordinal_words(value); return;
        case NumFmt::DecimalZero:
            // Pads to two digits only: 5 is 05, 10 and above are unchanged.
            if (value < 10) out += '0';
            append_decimal(out, value);
            return;
        case NumFmt::Bullet:
        case NumFmt::None: return;
        case NumFmt::Chicago: append_chicago(out, value); return;
        case NumFmt::IdeographDigital:
        case NumFmt::TaiwaneseDigital:
        case NumFmt::KoreanDigital2: append_digit_map(out, value, kIdeographDigits); return;
        case NumFmt::KoreanDigital: append_digit_map(out, value, kKoreanDigits); return;
        case NumFmt::JapaneseCounting: append_counting(out, value, kJapaneseCounting); return;
        case NumFmt::JapaneseLegal: append_counting(out, value, kJapaneseLegal); return;
        case NumFmt::KoreanCounting: append_counting(out, value, kKoreanCounting); return;
        case NumFmt::ChineseCountingThousand: append_counting(out, value, kChineseCountingThousand); return;
        case NumFmt::TaiwaneseCountingThousand: append_counting(out, value, kTaiwaneseCountingThousand); return;
        case NumFmt::ChineseLegalSimplified: append_counting(out, value, kChineseLegalSimplified); return;
        case NumFmt::IdeographLegalTraditional: append_counting(out, value, kIdeographLegalTraditional); return;
        case NumFmt::ChineseCounting:
            // Below 100 the number is spelled with units, above that digit by digit: 12 is 十二, but
            // 100 is 一〇〇.
            if (value < 100)
                append_counting(out, value, kChineseCountingThousand);
            else
                append_digit_map(out, value, kIdeographDigits);
            return;
        case NumFmt::TaiwaneseCounting:
            if (value < 100)
                append_counting(out, value, kTaiwaneseCountingThousand);
            else
                append_digit_map(out, value, kIdeographDigits);
            return;
        case NumFmt::JapaneseDigitalTenThousand: append_ten_thousand_digits(out, value); return;
        case NumFmt::DecimalFullWidth:
        case NumFmt::DecimalFullWidth2: append_fullwidth_digits(out, value); return;
        case NumFmt::Aiueo: append_sequence(out, value, kAiueoHalf); return;
        case NumFmt::Iroha: append_sequence(out, value, kIrohaHalf); return;
        case NumFmt::AiueoFullWidth: append_sequence(out, value, kAiueoFull); return;
        case NumFmt::IrohaFullWidth: append_sequence(out, value, kIrohaFull); return;
        case NumFmt::Ganada: append_sequence(out, value, kGanada); return;
        case NumFmt::Chosung: append_sequence(out, value, kChosung); return;
        case NumFmt::DecimalEnclosedCircle: append_enclosed(out, value, 0x2460, 20); return;
        case NumFmt::DecimalEnclosedFullstop: append_enclosed(out, value, 0x2488, 20); return;
        case NumFmt::DecimalEnclosedParen: append_enclosed(out, value, 0x2474, 20); return;
        // Shares its first code point with DecimalEnclosedCircle but stops at 10, so 11 is written
        // as plain digits.
        case NumFmt::DecimalEnclosedCircleChinese: append_enclosed(out, value, 0x2460, 10); return;
        case NumFmt::IdeographEnclosedCircle: append_enclosed(out, value, 0x3280, 10); return;
        case NumFmt::IdeographTraditional: append_sequence(out, value, kStems); return;
        case NumFmt::IdeographZodiac: append_sequence(out, value, kBranches); return;
        case NumFmt::IdeographZodiacTraditional:
            // Both cycles advance together and meet again after 60, the least common multiple of
            // 10 and 12: 1 is 甲子, 11 is 甲戌, 60 is 癸亥.
            if (value >= 1 && value <= 60) {
                append_utf8(out, kStems[(value - 1) % 10]);
                append_utf8(out, kBranches[(value - 1) % 12]);
            } else {
                append_decimal(out, value);
            }
            return;
        case NumFmt::KoreanLegal: append_korean_legal(out, value); return;
        case NumFmt::RussianLower: append_russian(out, value, false); return;
        case NumFmt::RussianUpper: append_russian(out, value, true); return;
        case NumFmt::NumberInDash:
            out += "- ";
            append_decimal(out, value);
            out += " -";
            return;
        // Formats without a case of their own are written as decimal digits, so a new enumerator
        // gives readable labels before it has a writer.
        default: append_decimal(out, value); return;
    }
}

std::string format_list_number(NumFmt fmt, uint32_t value) {
    std::string out;
    append_list_number(out, fmt, value);
    return out;
}

}  // namespace tressel::doc

// List number formats: worked values of every format, the counting systems,
// zero, caps and sequence ends, and independent checks against ICU's
// rule-based number formatter and case mapping.
#include <unicode/locid.h>
#include <unicode/rbnf.h>
#include <unicode/unistr.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/utf.h"
#include "word/doc/list_format.h"

using namespace tressel::doc;

namespace {

// Checks the text that format_list_number produces for a number in a given NumFmt. Tables of
// expected strings cover each format, the East Asian counting systems, zero, and the points where
// a sequence ends or a cap takes hold. Wider sweeps then compare English words, ordinals and roman
// numerals with ICU, and test every format for valid UTF-8 and bounded length. The tests share
// only the small helpers and the list of formats that print plain decimal digits.
std::string rep(std::string_view s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// These formats must give plain decimal digits for every value tested. The list also marks them as
// covered in the worked table and adds a stricter check in the wide sweep, so a format that gains
// its own text must leave this list and get a row there.
const NumFmt kDecimalFallback[] = {
    NumFmt::Decimal,       NumFmt::Hex,          NumFmt::DecimalHalfWidth, NumFmt::VietnameseCounting,
    NumFmt::Hebrew1,       NumFmt::Hebrew2,      NumFmt::ArabicAlpha,      NumFmt::ArabicAbjad,
    NumFmt::HindiVowels,   NumFmt::HindiConsonants, NumFmt::HindiNumbers, NumFmt::HindiCounting,
    NumFmt::ThaiLetters,   NumFmt::ThaiNumbers,  NumFmt::ThaiCounting,     NumFmt::BahtText,
    NumFmt::DollarText};

bool is_decimal_fallback(NumFmt f) {
    for (NumFmt d : kDecimalFallback)
        if (d == f) return true;
    return false;
}

// Upper-cases through ICU directly instead of upper_case_full, so the comparison does not rest on
// the case helper that is itself tested below. The root locale keeps language rules such as the
// Turkish dotted i out of it.
std::string icu_upper(const std::string& s) {
    icu::UnicodeString u = icu::UnicodeString::fromUTF8(s);
    u.toUpper(icu::Locale::getRoot());
    std::string out;
    u.toUTF8String(out);
    return out;
}

}  // namespace

TEST(ListNumberFormat, WorkedValues) {
    // The values are chosen for their effect: 27 is one past the Latin alphabet and past the end
    // of the shorter symbol sequences, and 3999 is beyond the letter cap. Each expect list is read
    // by position and needs one entry for each value.
    const uint32_t values[] = {1, 4, 9, 10, 27, 3999};
    struct Row {
        NumFmt fmt;
        std::vector<std::string> expect;
    };
    const Row rows[] = {
        {NumFmt::Decimal, {"1", "4", "9", "10", "27", "3999"}},
        {NumFmt::DecimalZero, {"01", "04", "09", "10", "27", "3999"}},
        {NumFmt::Ordinal, {"1st", "4th", "9th", "10th", "27th", "3999th"}},
        {NumFmt::LowerRoman, {"i", "iv", "ix", "x", "xxvii", "mmmcmxcix"}},
        {NumFmt::UpperRoman, {"I", "IV", "IX", "X", "XXVII", "MMMCMXCIX"}},
        {NumFmt::LowerLetter, {"a", "d", "i", "j", "aa", rep("z", 30)}},
        {NumFmt::UpperLetter, {"A", "D", "I", "J", "AA", rep("Z", 30)}},
        {NumFmt::CardinalText,
         {"One", "Four", "Nine", "Ten", "Twenty-Seven", "Three Thousand Nine Hundred Ninety-Nine"}},
        {NumFmt::OrdinalText,
         {"First", "Fourth", "Ninth", "Tenth", "Twenty-Seventh", "Three Thousand Nine Hundred Ninety-Ninth"}},
        {NumFmt::Chicago, {"*", "§", "***", "†††", rep("‡", 7), rep("‡", 10)}},
        {NumFmt::NumberInDash, {"- 1 -", "- 4 -", "- 9 -", "- 10 -", "- 27 -", "- 3999 -"}},
        {NumFmt::DecimalFullWidth, {"１", "４", "９", "１０", "２７", "３９９９"}},
        {NumFmt::DecimalFullWidth2, {"１", "４", "９", "１０", "２７", "３９９９"}},
        {NumFmt::IdeographDigital, {"一", "四", "九", "一〇", "二七", "三九九九"}},
        {NumFmt::TaiwaneseDigital, {"一", "四", "九", "一〇", "二七", "三九九九"}},
        {NumFmt::KoreanDigital2, {"一", "四", "九", "一〇", "二七", "三九九九"}},
        {NumFmt::KoreanDigital, {"일", "사", "구", "일영", "이칠", "삼구구구"}},
        {NumFmt::JapaneseCounting, {"一", "四", "九", "十", "二十七", "三千九百九十九"}},
        {NumFmt::JapaneseLegal, {"壱", "四", "九", "壱拾", "弐拾七", "参阡九百九拾九"}},
        {NumFmt::JapaneseDigitalTenThousand, {"一", "四", "九", "一〇", "二七", "三九九九"}},
        {NumFmt::KoreanCounting, {"일", "사", "구", "십", "이십칠", "삼천구백구십구"}},
        {NumFmt::KoreanLegal, {"하나", "넷", "아홉", "열", "스물일곱", "3999"}},
        {NumFmt::ChineseCounting, {"一", "四", "九", "十", "二十七", "三九九九"}},
        {NumFmt::ChineseCountingThousand, {"一", "四", "九", "十", "二十七", "三千九百九十九"}},
        {NumFmt::ChineseLegalSimplified, {"壹", "肆", "玖", "壹拾", "贰拾柒", "叁仟玖佰玖拾玖"}},
        {NumFmt::TaiwaneseCounting, {"一", "四", "九", "十", "二十七", "三九九九"}},
        {NumFmt::TaiwaneseCountingThousand, {"一", "四", "九", "十", "二十七", "三千九百九十九"}},
        {NumFmt::IdeographLegalTraditional, {"壹", "肆", "玖", "壹拾", "貳拾柒", "參仟玖佰玖拾玖"}},
        {NumFmt::Aiueo, {"ｱ", "ｴ", "ｹ", "ｺ", "ﾋ", "3999"}},
        {NumFmt::AiueoFullWidth, {"ア", "エ", "ケ", "コ", "ヒ", "3999"}},
        {NumFmt::Iroha, {"ｲ", "ﾆ", "ﾘ", "ﾇ", "ｵ", "3999"}},
        {NumFmt::IrohaFullWidth, {"イ", "ニ", "リ", "ヌ", "オ", "3999"}},
        {NumFmt::Ganada, {"가", "라", "자", "차", "27", "3999"}},
        {NumFmt::Chosung, {"ㄱ", "ㄹ", "ㅈ", "ㅊ", "27", "3999"}},
        {NumFmt::DecimalEnclosedCircle, {"①", "④", "⑨", "⑩", "27", "3999"}},
        {NumFmt::DecimalEnclosedFullstop, {"⒈", "⒋", "⒐", "⒑", "27", "3999"}},
        {NumFmt::DecimalEnclosedParen, {"⑴", "⑷", "⑼", "⑽", "27", "3999"}},
        {NumFmt::DecimalEnclosedCircleChinese, {"①", "④", "⑨", "⑩", "27", "3999"}},
        {NumFmt::IdeographEnclosedCircle, {"㊀", "㊃", "㊈", "㊉", "27", "3999"}},
        {NumFmt::IdeographTraditional, {"甲", "丁", "壬", "癸", "27", "3999"}},
        {NumFmt::IdeographZodiac, {"子", "卯", "申", "酉", "27", "3999"}},
        {NumFmt::IdeographZodiacTraditional, {"甲子", "丁卯", "壬申", "癸酉", "庚寅", "3999"}},
        {NumFmt::RussianLower, {"а", "г", "и", "к", "э", rep("я", 30)}},
        {NumFmt::RussianUpper, {"А", "Г", "И", "К", "Э", rep("Я", 30)}},
        {NumFmt::Bullet, {"", "", "", "", "", ""}},
        {NumFmt::None, {"", "", "", "", "", ""}},
    };
    // One flag per format, indexed by its enum value. The final loop fails for a format that is
    // neither in the rows nor in the fallback list, so a new NumFmt cannot be added without an
    // expected result.
    std::vector<bool> covered(enum_count<NumFmt>());
    for (const Row& r : rows) {
        covered[static_cast<size_t>(r.fmt)] = true;
        for (size_t i = 0; i < std::size(values); ++i)
            EXPECT_EQ(format_list_number(r.fmt, values[i]), r.expect[i])
                << num_fmt_name(r.fmt) << " of " << values[i];
    }
    for (NumFmt f : kDecimalFallback) {
        covered[static_cast<size_t>(f)] = true;
        for (uint32_t v : values) EXPECT_EQ(format_list_number(f, v), std::to_string(v)) << num_fmt_name(f);
    }
    for (size_t i = 0; i < covered.size(); ++i)
        EXPECT_TRUE(covered[i]) << "no worked row for " << enum_name(static_cast<NumFmt>(i));
}

TEST(ListNumberFormat, CountingSystems) {
    // Most of these values have gaps or a leading one, which is where the systems differ. For 101,
    // Chinese writes a zero sign (一百零一) while Japanese and Korean skip the gap (百一, 백일). For 10,
    // everyday forms drop the one (十) and legal forms keep it (壹拾). Each row needs twelve entries
    // in this order.
    const uint32_t values[] = {0, 1, 10, 11, 27, 101, 110, 1010, 3999, 10000, 100100, 100000001};
    struct Row {
        NumFmt fmt;
        std::vector<std::string> expect;
    };
    const Row rows[] = {
        {NumFmt::JapaneseCounting,
         {"〇", "一", "十", "十一", "二十七", "百一", "百十", "千十", "三千九百九十九", "一万", "十万百", "一億一"}},
        {NumFmt::JapaneseLegal,
         {"〇", "壱", "壱拾", "壱拾壱", "弐拾七", "壱百壱", "壱百壱拾", "壱阡壱拾", "参阡九百九拾九", "壱萬",
          "壱拾萬壱百", "壱億壱"}},
        {NumFmt::KoreanCounting,
         {"〇", "일", "십", "십일", "이십칠", "백일", "백십", "천십", "삼천구백구십구", "일만", "십만백", "일억일"}},
        {NumFmt::ChineseCountingThousand,
         {"零", "一", "十", "十一", "二十七", "一百零一", "一百一十", "一千零一十", "三千九百九十九", "一万",
          "十万零一百", "一亿零一"}},
        {NumFmt::TaiwaneseCountingThousand,
         {"零", "一", "十", "十一", "二十七", "一百零一", "一百一十", "一千零一十", "三千九百九十九", "一萬",
          "十萬零一百", "一億零一"}},
        {NumFmt::ChineseLegalSimplified,
         {"零", "壹", "壹拾", "壹拾壹", "贰拾柒", "壹佰零壹", "壹佰壹拾", "壹仟零壹拾", "叁仟玖佰玖拾玖", "壹万",
          "壹拾万零壹佰", "壹亿零壹"}},
        {NumFmt::IdeographLegalTraditional,
         {"零", "壹", "壹拾", "壹拾壹", "貳拾柒", "壹佰零壹", "壹佰壹拾", "壹仟零壹拾", "參仟玖佰玖拾玖", "壹萬",
          "壹拾萬零壹佰", "壹億零壹"}},
    };
    for (const Row& r : rows)
        for (size_t i = 0; i < std::size(values); ++i)
            EXPECT_EQ(format_list_number(r.fmt, values[i]), r.expect[i])
                << num_fmt_name(r.fmt) << " of " << values[i];
    // A run of zeros across an empty ten-thousand group writes one zero sign,
    // never a trailing one.
    EXPECT_EQ(format_list_number(NumFmt::ChineseCountingThousand, 200000000), "二亿");
    // The digits split into groups of four: 1, 0001 and 0000. The zeros before the 1 in the middle
    // group give a single 零, and the empty last group gives nothing.
    EXPECT_EQ(format_list_number(NumFmt::ChineseCountingThousand, 100010000), "一亿零一万");
    // The largest value splits into 42, 9496 and 7295. No group has a gap, so no zero sign
    // appears.
    EXPECT_EQ(format_list_number(NumFmt::ChineseCountingThousand, 4294967295u),
              "四十二亿九千四百九十六万七千二百九十五");
}

TEST(ListNumberFormat, ValueZero) {
    struct Case {
        NumFmt fmt;
        const char* expect;
    };
    // Zero falls into three kinds. Letters, roman numerals and the Chicago symbols have nothing
    // for it and give an empty string; fixed symbol sequences begin at 1 and fall back to "0";
    // counting and digit systems write their own zero sign, which differs between them, as with 〇
    // for Japanese and 零 for Chinese.
    const Case cases[] = {
        {NumFmt::Decimal, "0"},          {NumFmt::LowerRoman, ""},        {NumFmt::UpperRoman, ""},
        {NumFmt::LowerLetter, ""},       {NumFmt::UpperLetter, ""},       {NumFmt::RussianLower, ""},
        {NumFmt::RussianUpper, ""},      {NumFmt::Chicago, ""},           {NumFmt::Ordinal, "0th"},
        {NumFmt::DecimalZero, "00"},     {NumFmt::CardinalText, "Zero"},  {NumFmt::OrdinalText, "Zeroth"},
        {NumFmt::DecimalEnclosedCircle, "0"}, {NumFmt::IdeographEnclosedCircle, "0"},
        {NumFmt::Aiueo, "0"},            {NumFmt::Ganada, "0"},           {NumFmt::IdeographTraditional, "0"},
        {NumFmt::IdeographZodiac, "0"},  {NumFmt::IdeographZodiacTraditional, "0"},
        {NumFmt::KoreanLegal, "0"},      {NumFmt::JapaneseCounting, "〇"}, {NumFmt::KoreanCounting, "〇"},
        {NumFmt::ChineseLegalSimplified, "零"}, {NumFmt::ChineseCounting, "零"},
        {NumFmt::JapaneseDigitalTenThousand, "〇"}, {NumFmt::KoreanDigital, "영"},
        {NumFmt::IdeographDigital, "〇"}, {NumFmt::DecimalFullWidth, "０"}, {NumFmt::NumberInDash, "- 0 -"},
    };
    for (const Case& c : cases) EXPECT_EQ(format_list_number(c.fmt, 0), c.expect) << num_fmt_name(c.fmt);
}

TEST(ListNumberFormat, EdgesAndCaps) {
    struct Case {
        NumFmt fmt;
        uint32_t value;
        std::string expect;
    };
    const uint32_t top = std::numeric_limits<uint32_t>::max();
    // Two rules apply at the upper end. Fixed sequences switch to decimal digits after their last
    // symbol: Ganada 14 is 하 and 15 is "15". Repeating and spelled-out forms are capped. Roman
    // numerals stop at 50000, which is fifty m, and number words stop at 999999. Letters stop at
    // thirty repeats of the last letter: 779 is thirty y and 780 thirty z. Chicago limits only the
    // length to ten, so the symbol still changes from 37 to 38.
    const Case cases[] = {
        {NumFmt::JapaneseDigitalTenThousand, 10000, "一万〇〇〇〇"},
        {NumFmt::JapaneseDigitalTenThousand, 12345, "一万二三四五"},
        {NumFmt::JapaneseDigitalTenThousand, 100000000, "一億〇〇〇〇万〇〇〇〇"},
        {NumFmt::JapaneseDigitalTenThousand, 100000005, "一億〇〇〇〇万〇〇〇五"},
        {NumFmt::Ganada, 14, "하"},
        {NumFmt::Ganada, 15, "15"},
        {NumFmt::Chosung, 14, "ㅎ"},
        {NumFmt::Chosung, 15, "15"},
        {NumFmt::Aiueo, 46, "ﾝ"},
        {NumFmt::Aiueo, 47, "47"},
        {NumFmt::AiueoFullWidth, 46, "ン"},
        {NumFmt::Iroha, 25, "ヰ"},  // no half-width form
        {NumFmt::Iroha, 43, "ヱ"},
        {NumFmt::Iroha, 47, "ｽ"},
        {NumFmt::Iroha, 48, "48"},
        {NumFmt::IrohaFullWidth, 47, "ス"},
        {NumFmt::OrdinalText, 12, "Twelfth"},
        {NumFmt::OrdinalText, 20, "Twentieth"},
        {NumFmt::OrdinalText, 100, "One Hundredth"},
        {NumFmt::OrdinalText, 1000, "One Thousandth"},
        {NumFmt::OrdinalText, 999999, "Nine Hundred Ninety-Nine Thousand Nine Hundred Ninety-Ninth"},
        {NumFmt::OrdinalText, top, "Nine Hundred Ninety-Nine Thousand Nine Hundred Ninety-Ninth"},
        {NumFmt::CardinalText, 101, "One Hundred One"},
        {NumFmt::CardinalText, top, "Nine Hundred Ninety-Nine Thousand Nine Hundred Ninety-Nine"},
        {NumFmt::IdeographZodiacTraditional, 1, "甲子"},
        {NumFmt::IdeographZodiacTraditional, 11, "甲戌"},
        {NumFmt::IdeographZodiacTraditional, 60, "癸亥"},
        {NumFmt::IdeographZodiacTraditional, 61, "61"},
        {NumFmt::IdeographTraditional, 11, "11"},
        {NumFmt::IdeographZodiac, 12, "亥"},
        {NumFmt::IdeographZodiac, 13, "13"},
        {NumFmt::KoreanLegal, 99, "아흔아홉"},
        {NumFmt::KoreanLegal, 100, "100"},
        {NumFmt::KoreanLegal, 30, "서른"},
        {NumFmt::LowerRoman, 49999, rep("m", 49) + "cmxcix"},
        {NumFmt::LowerRoman, 50000, rep("m", 50)},
        {NumFmt::LowerRoman, top, rep("m", 50)},
        {NumFmt::LowerLetter, 26, "z"},
        {NumFmt::LowerLetter, 53, "aaa"},
        {NumFmt::LowerLetter, 779, rep("y", 30)},
        {NumFmt::LowerLetter, 780, rep("z", 30)},
        {NumFmt::UpperLetter, top, rep("Z", 30)},
        {NumFmt::RussianLower, 29, "я"},
        {NumFmt::RussianLower, 30, "аа"},
        {NumFmt::RussianLower, 869, rep("ю", 30)},
        {NumFmt::RussianLower, top, rep("я", 30)},
        {NumFmt::Chicago, 5, "**"},
        {NumFmt::Chicago, 36, rep("§", 9)},
        {NumFmt::Chicago, 37, rep("*", 10)},
        {NumFmt::Chicago, 38, rep("†", 10)},
        {NumFmt::Ordinal, 101, "101st"},
        {NumFmt::Ordinal, 111, "111th"},
        {NumFmt::Ordinal, 112, "112th"},
        {NumFmt::Ordinal, 113, "113th"},
        {NumFmt::Ordinal, 22, "22nd"},
        {NumFmt::Ordinal, 23, "23rd"},
        {NumFmt::Ordinal, top, "4294967295th"},
        {NumFmt::DecimalZero, 123, "123"},
        {NumFmt::DecimalEnclosedCircle, 20, "⑳"},
        {NumFmt::DecimalEnclosedCircle, 21, "21"},
        {NumFmt::DecimalEnclosedFullstop, 20, "⒛"},
        {NumFmt::DecimalEnclosedParen, 20, "⒇"},
        {NumFmt::DecimalEnclosedCircleChinese, 11, "11"},
        {NumFmt::IdeographEnclosedCircle, 11, "11"},
        {NumFmt::ChineseCounting, 99, "九十九"},
        {NumFmt::ChineseCounting, 100, "一〇〇"},
        {NumFmt::TaiwaneseCounting, 100, "一〇〇"},
        {NumFmt::Hex, 255, "255"},
    };
    // The table also holds near misses: 111 to 113 take "th" although 101 takes "st", and the
    // digital ten-thousand form keeps all four digits of a lower group, so 10000 is 一万〇〇〇〇.
    for (const Case& c : cases)
        EXPECT_EQ(format_list_number(c.fmt, c.value), c.expect) << num_fmt_name(c.fmt) << " of " << c.value;
}

// English words and roman numerals against ICU's rule-based formatter.
TEST(ListNumberFormat, AgreesWithRuleBasedFormatter) {
    // One status variable serves all three constructors. ICU calls do nothing once the status
    // holds an error, so the single check below covers them together.
    UErrorCode st = U_ZERO_ERROR;
    icu::RuleBasedNumberFormat spell(icu::URBNF_SPELLOUT, icu::Locale::getEnglish(), st);
    icu::RuleBasedNumberFormat ordinal(icu::URBNF_ORDINAL, icu::Locale::getEnglish(), st);
    icu::RuleBasedNumberFormat systems(icu::URBNF_NUMBERING_SYSTEM, icu::Locale::getRoot(), st);
    ASSERT_TRUE(U_SUCCESS(st)) << u_errorName(st);
    // The rule sets are named explicitly so that the comparison does not depend on which set a
    // formatter uses by default.
    const icu::UnicodeString cardinal_set("%spellout-numbering"), ordinal_set("%spellout-ordinal"),
        roman_set("%roman-lower");
    // Formats v with the named rule set, or with the formatter's default set when the pointer is
    // null, and returns UTF-8. The ordinal digits below use the null form.
    auto fmt = [&](icu::RuleBasedNumberFormat& f, const icu::UnicodeString* set, int32_t v) {
        icu::UnicodeString out;
        icu::FieldPosition pos;
        UErrorCode e = U_ZERO_ERROR;
        if (set)
            f.format(v, *set, out, pos, e);
        else
            f.format(v, out, pos);
        std::string s;
        out.toUTF8String(s);
        return s;
    };
    int differences = 0;
    // The range ends at 999999 because the number words are capped there and larger values would
    // no longer agree. The loop also stops after about twenty differences, so a systematic mistake
    // does not flood the log with failures.
    for (int32_t v = 0; v <= 999999 && differences < 20; ++v) {
        const auto u = static_cast<uint32_t>(v);
        // ICU spells in lower case, as in "twenty-seven", so the words are brought to the list
        // style "Twenty-Seven" before they are compared.
        const std::string cardinal = title_case_words(fmt(spell, &cardinal_set, v));
        const std::string ordinal_words = title_case_words(fmt(spell, &ordinal_set, v));
        std::string digits = fmt(ordinal, nullptr, v);
        // ICU groups the digits, as in "1,000th", while the list format writes them without
        // commas.
        std::erase(digits, ',');
        if (format_list_number(NumFmt::CardinalText, u) != cardinal) ++differences;
        if (format_list_number(NumFmt::OrdinalText, u) != ordinal_words) ++differences;
        if (format_list_number(NumFmt::Ordinal, u) != digits) ++differences;
        EXPECT_EQ(format_list_number(NumFmt::CardinalText, u), cardinal);
        EXPECT_EQ(format_list_number(NumFmt::OrdinalText, u), ordinal_words);
        EXPECT_EQ(format_list_number(NumFmt::Ordinal, u), digits);
        // Roman numerals are compared only in their classical range. The list format gives an
        // empty string for 0 and simply goes on repeating m above 3999, which is a convention of
        // its own.
        if (v >= 1 && v <= 3999) {
            EXPECT_EQ(format_list_number(NumFmt::LowerRoman, u), fmt(systems, &roman_set, v));
        }
    }
    EXPECT_EQ(differences, 0);
}

// Every format over 0-200,000 and the top 1,000 values: valid UTF-8, at most
// 200 bytes, upper forms equal to the case-mapped lower forms, fallbacks
// equal to plain decimal text.
TEST(ListNumberFormat, AllFormatsStayBounded) {
    // Small values cover the sequence ends and caps, and the top 1,000 cover values near the limit
    // of the 32-bit range. The same list serves both sweeps below.
    std::vector<uint32_t> values;
    for (uint32_t v = 0; v <= 200000; ++v) values.push_back(v);
    for (uint32_t i = 0; i < 1000; ++i) values.push_back(std::numeric_limits<uint32_t>::max() - i);
    const std::pair<NumFmt, NumFmt> upper_pairs[] = {{NumFmt::UpperRoman, NumFmt::LowerRoman},
                                                     {NumFmt::UpperLetter, NumFmt::LowerLetter},
                                                     {NumFmt::RussianUpper, NumFmt::RussianLower}};
    // Walks the enum by number, so a newly added format is included without a change here.
    for (size_t f = 0; f < enum_count<NumFmt>(); ++f) {
        const auto fmt = static_cast<NumFmt>(f);
        size_t failures = 0;
        for (uint32_t v : values) {
            const std::string s = format_list_number(fmt, v);
            // The length limit is what makes the caps necessary: without one, the roman form of
            // 4294967295 would need 4,294,967 letters m. For the fallback formats the text must
            // also equal the plain decimal digits.
            const bool ok = drel::base::is_valid_utf8(s) && s.size() <= 200 &&
                            (!is_decimal_fallback(fmt) || s == std::to_string(v));
            // The counter goes up only for a failing value, and just the first three per format
            // are reported. Using ADD_FAILURE on those alone avoids an assertion message for each
            // of some 200,000 values.
            if (!ok && failures++ < 3) ADD_FAILURE() << num_fmt_name(fmt) << " of " << v << ": " << s;
        }
    }
    // The lower-case form serves as the reference, so this finds an upper form whose letters,
    // length or cap differ from it. The values themselves are pinned by the tables above.
    for (const auto& [upper, lower] : upper_pairs) {
        size_t failures = 0;
        for (uint32_t v : values) {
            const std::string u = format_list_number(upper, v);
            // The mismatch is tested first, so the counter is raised only by real differences and
            // again limits the report to three per pair.
            if (u != icu_upper(format_list_number(lower, v)) && failures++ < 3)
                ADD_FAILURE() << num_fmt_name(upper) << " of " << v << ": " << u;
        }
    }
}

TEST(ListNumberFormat, CaseMappingIgnoresTurkishRules) {
    EXPECT_EQ(upper_case_full("iv"), "IV");
    EXPECT_EQ(upper_case_full("straße"), "STRASSE");  // full mapping, one character to two
    // Upper-cased, not title-cased: U+01C6 becomes U+01C4; the ligature fi becomes two letters.
    EXPECT_EQ(title_case_words("ǆemal-ﬁve one i"), "Ǆemal-FIve One I");
}

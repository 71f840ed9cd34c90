/*
 * Decodes 16-bit Johab codes to Unicode by splitting a code into three five-bit letter fields and
 * computing the Hangul syllable from them. Codes that are no syllable are looked up in generated
 * tables. decode_johab_code is strict and reports failure as an empty optional, while
 * johab_to_unicode accepts more codes and answers "?" for the rest. decode_johab_field applies the
 * latter to byte text.
 */
#include <algorithm>

#include "parser/hwp3/johab_table.h"

namespace drel::hwp3 {
namespace {

// Bit-field value to part index, -1 where the value is no letter.
constexpr int8_t kInitial[32] = {-1, -1, 0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13,
                                 14, 15, 16, 17, 18, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
constexpr int8_t kVowel[32] = {-1, -1, -1, 0,  1,  2,  3,  4,  -1, -1, 5,  6,  7,  8,  9,  10,
                               -1, -1, 11, 12, 13, 14, 15, 16, -1, -1, 17, 18, 19, 20, -1, -1};
// Value 1 maps to 0, the syllable without a final consonant; 18 is a gap, so from 19 on the index
// is two lower than the value.
constexpr int8_t kFinal[32] = {-1, 0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14,
                               15, 16, -1, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, -1, -1};

}  // namespace

// Bits 10 to 14 hold the initial, 5 to 9 the vowel and 0 to 4 the final; bit 15 marks the code as
// Johab.
int johab_initial_index(uint16_t code) { return kInitial[(code >> 10) & 0x1F]; }
int johab_vowel_index(uint16_t code) { return kVowel[(code >> 5) & 0x1F]; }
int johab_final_index(uint16_t code) { return kFinal[code & 0x1F]; }

std::optional<char32_t> decode_johab_code(uint16_t code) {
    if (code & 0x8000) {
        const int i = johab_initial_index(code), v = johab_vowel_index(code), f = johab_final_index(code);
        // Unicode orders syllables by initial, vowel and final, with 28 finals per vowel and 21 *
        // 28 = 588 syllables per initial. 0xD065 has the fields 20, 3 and 5, hence the indices 18,
        // 0 and 4, and gives 0xAC00 + 10584 + 4 = 0xD55C.
        if (i >= 0 && v >= 0 && f >= 0) return static_cast<char32_t>(0xAC00 + i * 588 + v * 28 + f);
    }
    const auto table = johab_non_syllables();
    // The binary search needs the table sorted by code.
    const auto it = std::lower_bound(table.begin(), table.end(), code,
                                     [](const JohabPair& p, uint16_t c) { return p.code < c; });
    if (it != table.end() && it->code == code) return it->scalar;
    return std::nullopt;
}

}  // namespace drel::hwp3

#include "base/utf.h"
#include "parser/hwp3/johab.h"

namespace drel::hwp3 {

namespace {

constexpr char32_t kUndecoded = U'?';

// A KS X 1001 cell of the generated tables; 0 marks an unassigned one.
char32_t cell_or_undecoded(char32_t cell) { return cell ? cell : kUndecoded; }

}  // namespace

char32_t johab_to_unicode(uint16_t code) {
    if (code < 0x80) return code;
    // The word processor's Hanja area: KS X 1001 rows CA to FD, in order.
    if (static_cast<uint16_t>(code - 0x4000) < 4888) return cell_or_undecoded(ksx1001_hanja_cells()[code - 0x4000]);
    if (code & 0x8000) {
        const int i = johab_initial_index(code), v = johab_vowel_index(code);
        if (i >= 0 && v >= 0) {
            const int f = johab_final_index(code);
            // An invalid final counts as none here: 0x8860 gives 0xAC00, where decode_johab_code
            // would go to the table.
            return static_cast<char32_t>(0xAC00 + i * 588 + v * 28 + (f < 0 ? 0 : f));
        }
        const auto table = johab_non_syllables();
        const auto it = std::lower_bound(table.begin(), table.end(), code,
                                         [](const JohabPair& p, uint16_t c) { return p.code < c; });
        return it != table.end() && it->code == code ? it->scalar : kUndecoded;
    }
    // The symbol area: rows of 96 codes standing for KS X 1001 rows A1 to A9
    // and AC; the first and last code of a row are no cell.
    const uint16_t d = static_cast<uint16_t>(code - 0x3400);
    // Codes below 0x3400 have wrapped to large values of d, so the one comparison rejects them
    // too.
    if (d < 960 && d % 96 != 0 && d % 96 != 95) {
        // Drops the two unused codes of each row: 0x3461 has d = 97, row 1, position 1, and so
        // cell 94. An unassigned cell goes on to the switch and ends as "?".
        const char32_t cell = ksx1001_symbol_cells()[d / 96 * 94 + (d % 96 - 1)];
        if (cell) return cell;
    }
    // Single codes outside the areas above. The results from 0xF0000 up are private use
    // characters, whose look depends on the font.
    switch (code) {
        case 0x0081: return 0x201C;
        case 0x0082: return 0x201D;
        case 0x0083: return 0x2018;
        case 0x0084: return 0x2019;
        case 0x2BCE: return 0xF012B;
        case 0x301C: return 0xF0D0F;
        case 0x303D: return 0xF0D27;
        case 0x3366: return 0x25CB;
        default: return kUndecoded;
    }
}

std::string decode_johab_field(std::span<const uint8_t> field) {
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
        const uint8_t b = field[i];
        if (b == 0) break;
        if (b < 0x80) {
            out.push_back(static_cast<char>(b));
            continue;
        }
        if (i + 1 == field.size()) {
            out.push_back('?');
            break;
        }
        // The lead byte has its top bit set, so the code is at least 0x8000 and the Hanja and
        // symbol areas are not reached from here. A zero as second byte belongs to the code and
        // does not end the text.
        base::append_utf8(out, johab_to_unicode(static_cast<uint16_t>(b << 8 | field[i + 1])));
        ++i;
    }
    return out;
}

}  // namespace drel::hwp3

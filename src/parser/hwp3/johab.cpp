#include <algorithm>

#include "parser/hwp3/johab_table.h"

namespace drel::hwp3 {
namespace {

// Bit-field value to part index, -1 where the value is no letter.
constexpr int8_t kInitial[32] = {-1, -1, 0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13,
                                 14, 15, 16, 17, 18, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
constexpr int8_t kVowel[32] = {-1, -1, -1, 0,  1,  2,  3,  4,  -1, -1, 5,  6,  7,  8,  9,  10,
                               -1, -1, 11, 12, 13, 14, 15, 16, -1, -1, 17, 18, 19, 20, -1, -1};
constexpr int8_t kFinal[32] = {-1, 0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14,
                               15, 16, -1, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, -1, -1};

}  // namespace

int johab_initial_index(uint16_t code) { return kInitial[(code >> 10) & 0x1F]; }
int johab_vowel_index(uint16_t code) { return kVowel[(code >> 5) & 0x1F]; }
int johab_final_index(uint16_t code) { return kFinal[code & 0x1F]; }

std::optional<char32_t> decode_johab_code(uint16_t code) {
    if (code & 0x8000) {
        const int i = johab_initial_index(code), v = johab_vowel_index(code), f = johab_final_index(code);
        if (i >= 0 && v >= 0 && f >= 0) return static_cast<char32_t>(0xAC00 + i * 588 + v * 28 + f);
    }
    const auto table = johab_non_syllables();
    const auto it = std::lower_bound(table.begin(), table.end(), code,
                                     [](const JohabPair& p, uint16_t c) { return p.code < c; });
    if (it != table.end() && it->code == code) return it->scalar;
    return std::nullopt;
}

}  // namespace drel::hwp3

#pragma once
// Enclosed characters (a character or short text inside a circle, square,
// triangle or diamond), stored in documents as an EQ field with the
// overstrike switch: eq \o\ac(○,text). Recognised when the reader finishes
// a complex field and written back in one normal form.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tressel::docx {

enum class EnclosureKind : uint8_t { Circle, Square, Triangle, Diamond };

struct EnclosedChar {
    std::string text;  // as the argument gives it, unescaped
    bool enlarge = false;  // the enclosure is drawn larger than the text
    EnclosureKind kind = EnclosureKind::Circle;
    friend bool operator==(const EnclosedChar&, const EnclosedChar&) = default;
};

// The kind of a single enclosure glyph (white space around it allowed);
// none for anything else.
std::optional<EnclosureKind> enclosure_of_char(std::string_view text);
// The glyph written for a kind.
std::string_view enclosure_glyph(EnclosureKind kind);

// "eq \o\ac(" glyph "," escaped text ")".
std::string format_eq_enclose_field(const EnclosedChar& c);
// The same with " \* enlarge" after it when the enclosure is enlarged.
std::string format_enclosed_char_field(const EnclosedChar& c);
// An overstrike field of a glyph and a text (either order); none otherwise.
std::optional<EnclosedChar> parse_enclosed_char_field(std::string_view instr);

// The instruction of a complex field as its runs gave it, with the font
// size of each instruction run.
struct EnclosedFieldRuns {
    struct Run {
        size_t offset = 0;            // where the run's text starts in `instr`
        std::optional<float> size;    // its font size in points, when it has one
    };
    std::string instr;
    std::vector<Run> runs;               // in increasing offset order
    std::optional<float> default_size;  // for instruction runs without a size
};
// The enclosed character of such a field, enlarged when the glyph's run is
// larger than the text's (or than the default size).
std::optional<EnclosedChar> split_enclosed_char_result(const EnclosedFieldRuns& field);

}  // namespace tressel::docx

/*
 * Converts between the EQ overstrike instruction and a kind, a text and an enlarge flag. Parsing
 * takes the flag from the switch after the field, whereas splitting a field with run sizes parses
 * it first and then replaces the flag by comparing font sizes.
 */
#include "docx/read/story/enclosed_chars.h"

#include <algorithm>

#include "base/ascii.h"
#include "base/utf.h"
#include "docx/eq_overstrike.h"

namespace tressel::docx {
namespace {

struct GlyphRow {
    EnclosureKind kind;
    std::u32string_view accepted;  // the written glyph first
};

// Look-alike glyphs map to one kind, so a field read with U+25EF is written back with U+25CB. The
// first glyph of each row has to agree with enclosure_glyph.
constexpr GlyphRow kGlyphs[] = {
    {EnclosureKind::Circle, U"\u25CB\u25E6\u25EF\u2B58\u3007"},
    {EnclosureKind::Square, U"\u25A1\u25A2\u25FB\u25FD\u2B1C"},
    {EnclosureKind::Triangle, U"\u25B3\u22BF\u25B5"},
    {EnclosureKind::Diamond, U"\u25C7\u22C4\u25CA\u2B26"},
};

std::optional<EnclosureKind> kind_of(char32_t c) {
    for (const GlyphRow& row : kGlyphs)
        if (row.accepted.find(c) != std::u32string_view::npos) return row.kind;
    return std::nullopt;
}

constexpr float kSizeTolerance = 0.01f;

}  // namespace

std::optional<EnclosureKind> enclosure_of_char(std::string_view text) {
    const std::string_view t = drel::base::trim_unicode_white_space(text);
    if (t.empty()) return std::nullopt;
    size_t pos = 0;
    const char32_t c = drel::base::decode_utf8(t, pos);
    // Bytes left after one decoded character mean a longer text, which is no enclosure.
    if (pos != t.size()) return std::nullopt;
    return kind_of(c);
}

std::string_view enclosure_glyph(EnclosureKind kind) {
    switch (kind) {
        case EnclosureKind::Circle: return "\u25CB";
        case EnclosureKind::Square: return "\u25A1";
        case EnclosureKind::Triangle: return "\u25B3";
        case EnclosureKind::Diamond: return "\u25C7";
    }
    return "\u25CB";
}

std::string format_eq_enclose_field(const EnclosedChar& c) {
    std::string out = "eq \\o\\ac(";
    out += enclosure_glyph(c.kind);
    out += ',';
    // Escaping byte by byte works on UTF-8, as multi-byte characters contain no ASCII bytes. The
    // text a,b in a circle becomes eq \o\ac(○,a\,b).
    for (char ch : c.text) {
        if (ch == '(' || ch == ')' || ch == ',' || ch == ';' || ch == '\\') out += '\\';
        out += ch;
    }
    out += ')';
    return out;
}

std::string format_enclosed_char_field(const EnclosedChar& c) {
    std::string out = format_eq_enclose_field(c);
    if (c.enlarge) out += " \\* enlarge";
    return out;
}

std::optional<EnclosedChar> parse_enclosed_char_field(std::string_view instr) {
    const auto field = parse_eq_overstrike_field(instr);
    if (!field || field->arguments.size() != 2) return std::nullopt;
    EnclosedChar out;
    // The first argument is tried first, so with two glyphs it is the enclosure and the second is
    // the text.
    if (const auto kind = enclosure_of_char(field->arguments[0])) {
        out.kind = *kind;
        out.text = field->arguments[1];
    } else if (const auto second = enclosure_of_char(field->arguments[1])) {
        out.kind = *second;
        out.text = field->arguments[0];
    } else {
        return std::nullopt;
    }
    if (drel::base::trim_unicode_white_space(out.text).empty()) return std::nullopt;
    // The switch is looked for after the last parenthesis, since escaped ones may occur in the
    // text. Any other ending leaves enlarge false.
    const size_t close = instr.rfind(')');
    if (close == std::string_view::npos) return std::nullopt;
    out.enlarge = drel::base::ascii_iequals(drel::base::trim_unicode_white_space(instr.substr(close + 1)), "\\* enlarge");
    return out;
}

std::optional<EnclosedChar> split_enclosed_char_result(const EnclosedFieldRuns& field) {
    auto parsed = parse_enclosed_char_field(field.instr);
    if (!parsed) return std::nullopt;
    const std::string_view instr = field.instr;
    // The glyph: the first character of the instruction of the parsed kind.
    std::optional<size_t> glyph;
    // Searches by kind, not by the normal glyph, because the instruction may hold any accepted
    // variant.
    for (size_t pos = 0; pos < instr.size();) {
        const size_t at = pos;
        if (kind_of(drel::base::decode_utf8(instr, pos)) == parsed->kind) {
            glyph = at;
            break;
        }
    }
    if (!glyph) return std::nullopt;
    // Just the first character of the text is located, as its run decides the text size. If it
    // isn't found from the glyph onwards, the glyph's own offset is used, and equal sizes give no
    // enlargement.
    size_t first_len = 0;
    drel::base::decode_utf8(parsed->text, first_len);
    const size_t found = instr.find(std::string_view(parsed->text).substr(0, first_len), *glyph);
    const size_t text_at = found == std::string_view::npos ? *glyph : found;
    // Relies on the runs being in offset order: with runs at 0, 9 and 12, offset 10 belongs to the
    // run at 9.
    auto size_at = [&](size_t offset) -> std::optional<float> {
        const EnclosedFieldRuns::Run* last = nullptr;
        for (const auto& r : field.runs)
            if (r.offset <= offset) last = &r;
        return last ? last->size : std::nullopt;
    };
    const auto g = size_at(*glyph);
    const auto t = size_at(text_at);
    const auto& d = field.default_size;
    // A glyph of 18 with text of 12 and a default of 12 is enlarged. A glyph of 12 with text of 8
    // is not, because there the text was shrunk below the default. A glyph run without a size
    // never counts as enlarged.
    bool enlarge = false;
    if (g) {
        if (!t)
            enlarge = !d || *g > *d + kSizeTolerance;
        else
            enlarge = *g > *t + kSizeTolerance && (!d || *t >= *d - kSizeTolerance);
    }
    parsed->enlarge = enlarge;
    return parsed;
}

}  // namespace tressel::docx

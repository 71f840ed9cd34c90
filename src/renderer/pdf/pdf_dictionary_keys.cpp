/*
 * Finds dictionary entries in a finished PDF whose key is repeated later in the same dictionary
 * and overwrites them with spaces in place. The cross-reference table gives each object's number,
 * generation and offset; a small recursive-descent reader then starts at that offset, checks the
 * object header and walks the value, noting the byte ranges of superseded entries. Those ranges
 * are blanked only after the whole object has read cleanly. The reader works with absolute file
 * positions, so a noted range applies directly to the buffer, and the file's length and offsets do
 * not change.
 */
#include "renderer/pdf/pdf_dictionary_keys.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace drel::render {

namespace {

// Dictionaries and arrays nested deeper than this make an object unreadable.
constexpr int kMaxNesting = 64;

bool is_space(uint8_t c) { return c == 0 || c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }

bool is_delimiter(uint8_t c) {
    return c == '(' || c == ')' || c == '<' || c == '>' || c == '[' || c == ']' || c == '{' || c == '}' ||
           c == '/' || c == '%';
}

// Bytes of 0x80 and above are regular too, so they can be part of names and tokens.
bool is_regular(uint8_t c) { return !is_space(c) && !is_delimiter(c); }

int hex_value(uint8_t c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool all_digits(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A decimal number of at most 18 digits.
bool parse_count(std::string_view s, uint64_t& out) {
    // Eighteen digits stay below 10^18, which fits in 64 bits, so the sum cannot overflow. An
    // empty string fails here as well, and callers rely on that when no token was found.
    if (!all_digits(s) || s.size() > 18) return false;
    out = 0;
    for (const char c : s) out = out * 10 + static_cast<uint64_t>(c - '0');
    return true;
}

// Absolute byte offsets in the file; `end` is one past the last byte.
struct Range {
    size_t begin = 0;
    size_t end = 0;
};

// Reads the value of one indirect object and notes the dictionary entries
// whose key comes again later in their dictionary.
class ObjectReader {
public:
    ObjectReader(std::span<const uint8_t> bytes, size_t pos) : b_(bytes), pos_(pos) {}

    // "N G obj", the value, then "endobj" or "stream".
    bool read_object(uint64_t number, uint64_t generation) {
        uint64_t n = 0, g = 0;
        skip_space();
        // The header must carry the number the table promised, so an offset that leads to some
        // other object is rejected before anything is noted.
        if (!parse_count(token(), n) || n != number) return false;
        skip_space();
        if (!parse_count(token(), g) || g != generation) return false;
        skip_space();
        if (token() != "obj") return false;
        if (!value(0)) return false;
        skip_space();
        const std::string_view end = token();
        return end == "endobj" || end == "stream";
    }

    // Ranges noted before a failure stay in the list, so use it only when read_object() returned
    // true.
    const std::vector<Range>& repeated() const { return repeated_; }

private:
    bool at_end() const { return pos_ >= b_.size(); }
    // Past the end this gives 0, which is neither a hex digit nor an angle bracket, so lookahead
    // needs no bounds check of its own.
    uint8_t peek(size_t ahead = 0) const { return pos_ + ahead < b_.size() ? b_[pos_ + ahead] : uint8_t{0}; }

    void skip_space() {
        while (!at_end()) {
            const uint8_t c = b_[pos_];
            if (is_space(c)) {
                ++pos_;
            } else if (c == '%') {
                while (!at_end() && b_[pos_] != '\n' && b_[pos_] != '\r') ++pos_;
            } else {
                break;
            }
        }
    }

    // A run of regular characters (a number or a keyword); empty when none.
    std::string_view token() {
        const size_t start = pos_;
        while (!at_end() && is_regular(b_[pos_])) ++pos_;
        return std::string_view(reinterpret_cast<const char*>(b_.data()) + start, pos_ - start);
    }

    // Picks the kind of value from its first byte and leaves pos_ just behind it. Success consumes
    // at least one byte, which is what makes the loops in array() and dictionary() end.
    bool value(int depth) {
        // The object's own value has depth 0 and each container adds one, so the recursion stops
        // at a fixed depth whatever the input.
        if (depth > kMaxNesting) return false;
        skip_space();
        if (at_end()) return false;
        const uint8_t c = b_[pos_];
        if (c == '/') {
            std::string ignored;
            return name(ignored);
        }
        if (c == '(') return literal_string();
        if (c == '<') return peek(1) == '<' ? dictionary(depth) : hex_string();
        if (c == '[') return array(depth);
        // A closing bracket or brace where a value should start fails the whole object.
        if (!is_regular(c)) return false;
        const std::string_view first = token();
        if (all_digits(first)) {
            // "n g R" is one value.
            const size_t after_first = pos_;
            skip_space();
            if (all_digits(token())) {
                skip_space();
                if (token() == "R") return true;
            }
            // Not a reference, so the lookahead is undone. In `[1 2 3]` the tokens 2 and 3 are
            // tried after 1; 3 is not "R", and reading resumes right after 1 so that 2 becomes a
            // value of its own.
            pos_ = after_first;
        }
        return true;
    }

    // A name with its #xx escapes decoded.
    bool name(std::string& out) {
        ++pos_;  // '/'
        out.clear();
        while (!at_end() && is_regular(b_[pos_])) {
            const uint8_t c = b_[pos_];
            const int hi = c == '#' ? hex_value(peek(1)) : -1;
            const int lo = c == '#' ? hex_value(peek(2)) : -1;
            // Decoding lets different spellings of a key compare equal: `/x#36` gives 3 * 16 + 6 =
            // 54, the character 6, the same key as `/x6`. A '#' without two hex digits is kept as
            // it is.
            if (hi >= 0 && lo >= 0) {
                out.push_back(static_cast<char>(hi * 16 + lo));
                pos_ += 3;
            } else {
                out.push_back(static_cast<char>(c));
                ++pos_;
            }
        }
        return true;
    }

    bool literal_string() {
        ++pos_;  // '('
        // Unescaped parentheses nest: `(a(b)c)` counts 1, 2, 1, 0 and ends at the last one.
        size_t open = 1;
        while (!at_end()) {
            const uint8_t c = b_[pos_++];
            if (c == '\\') {
                if (at_end()) return false;
                // Skipping one byte is enough, even for an octal escape, since its remaining
                // digits do not affect the count.
                ++pos_;
            } else if (c == '(') {
                ++open;
            } else if (c == ')' && --open == 0) {
                return true;
            }
        }
        return false;
    }

    bool hex_string() {
        ++pos_;  // '<'
        while (!at_end()) {
            const uint8_t c = b_[pos_++];
            if (c == '>') return true;
            if (!is_space(c) && hex_value(c) < 0) return false;
        }
        return false;
    }

    bool array(int depth) {
        ++pos_;  // '['
        while (true) {
            skip_space();
            if (at_end()) return false;
            if (b_[pos_] == ']') {
                ++pos_;
                return true;
            }
            if (!value(depth + 1)) return false;
        }
    }

    bool dictionary(int depth) {
        pos_ += 2;  // "<<"
        // Local to this call, so the same key in a nested or neighbouring dictionary is no repeat.
        std::unordered_map<std::string, Range> seen;
        std::string key;
        while (true) {
            skip_space();
            if (at_end()) return false;
            if (b_[pos_] == '>') {
                if (peek(1) != '>') return false;
                pos_ += 2;
                return true;
            }
            if (b_[pos_] != '/') return false;
            const size_t begin = pos_;
            name(key);
            if (!value(depth + 1)) return false;
            // Runs from the key's slash to the end of its value; white space before the next key
            // stays outside.
            const Range entry{begin, pos_};
            auto [it, inserted] = seen.try_emplace(key, entry);
            if (!inserted) {
                // The later entry is the one readers use: the earlier goes.
                repeated_.push_back(it->second);
                // With three equal keys the first two are noted in turn and the third remains.
                it->second = entry;
            }
        }
    }

    std::span<const uint8_t> b_;
    size_t pos_ = 0;
    std::vector<Range> repeated_;
};

// One object as the table lists it; the offset counts from the start of the file.
struct XrefEntry {
    uint64_t number = 0;
    uint64_t generation = 0;
    size_t offset = 0;
};

// The in-use entries of the classic cross-reference table that the file's
// last "startxref" points at; nothing when there is no such table.
std::vector<XrefEntry> read_xref_table(std::span<const uint8_t> b) {
    const std::string_view text(reinterpret_cast<const char*>(b.data()), b.size());
    // The search runs from the back because an updated file can hold several of these keywords.
    const size_t key = text.rfind("startxref");
    if (key == std::string_view::npos) return {};
    size_t pos = key + 9;
    while (pos < text.size() && is_space(static_cast<uint8_t>(text[pos]))) ++pos;
    size_t digits_end = pos;
    while (digits_end < text.size() && text[digits_end] >= '0' && text[digits_end] <= '9') ++digits_end;
    uint64_t table = 0;
    if (!parse_count(text.substr(pos, digits_end - pos), table) || table >= text.size()) return {};
    pos = static_cast<size_t>(table);
    if (text.substr(pos, 4) != "xref") return {};
    pos += 4;
    std::vector<XrefEntry> entries;
    while (true) {
        while (pos < text.size() && is_space(static_cast<uint8_t>(text[pos]))) ++pos;
        // Only the trailer keyword ends the table normally; running out of text fails the number
        // check below and yields no entries.
        if (text.substr(pos, 7) == "trailer") return entries;
        // A subsection: "first count", then count entries of 20 bytes each.
        uint64_t first = 0, count = 0;
        size_t end = pos;
        while (end < text.size() && is_regular(static_cast<uint8_t>(text[end]))) ++end;
        if (!parse_count(text.substr(pos, end - pos), first)) return {};
        pos = end;
        while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
        end = pos;
        while (end < text.size() && is_regular(static_cast<uint8_t>(text[end]))) ++end;
        if (!parse_count(text.substr(pos, end - pos), count)) return {};
        pos = end;
        while (pos < text.size() && is_space(static_cast<uint8_t>(text[pos]))) ++pos;
        // Dividing avoids an overflow of count * 20, and the check guarantees that each line below
        // has its full 20 bytes, so the fixed indexes are in range.
        if (count > (text.size() - pos) / 20) return {};
        for (uint64_t i = 0; i < count; ++i, pos += 20) {
            const std::string_view line = text.substr(pos, 20);
            uint64_t offset = 0, generation = 0;
            // In `0000000017 00000 n` the offset fills columns 0 to 9, the generation 11 to 15,
            // and the type letter is at 17. One malformed entry discards the whole table.
            if (line[10] != ' ' || line[16] != ' ' || !parse_count(line.substr(0, 10), offset) ||
                !parse_count(line.substr(11, 5), generation)) {
                return {};
            }
            if (line[17] == 'n') {
                if (offset >= text.size()) return {};
                // Numbers run on from the subsection's first: a header `3 2` describes objects 3
                // and 4.
                entries.push_back({first + i, generation, static_cast<size_t>(offset)});
            } else if (line[17] != 'f') {
                return {};
            }
        }
    }
}

}  // namespace

size_t blank_repeated_dictionary_keys(std::span<uint8_t> pdf) {
    const std::vector<XrefEntry> objects = read_xref_table(pdf);
    size_t blanked = 0;
    for (const XrefEntry& object : objects) {
        ObjectReader reader(pdf, object.offset);
        if (!reader.read_object(object.number, object.generation)) continue;
        for (const Range& r : reader.repeated()) {
            // Ranges may overlap when a superseded value itself holds a repeated key; filling
            // twice does no harm, and both entries are counted.
            std::fill(pdf.begin() + static_cast<ptrdiff_t>(r.begin), pdf.begin() + static_cast<ptrdiff_t>(r.end),
                      uint8_t{' '});
            ++blanked;
        }
    }
    return blanked;
}

}  // namespace drel::render

#include "base/json_text.h"

#include <array>
#include <cstdint>

namespace drel::base {

namespace {

// Bytes a character adds beyond itself when escaped: quote, backslash and the
// short escapes take one more, other control characters five more (\u00XX).
constexpr std::array<uint8_t, 256> kEscapeExtra = [] {
    std::array<uint8_t, 256> t{};
    for (int c = 0; c < 0x20; ++c) t[c] = 5;
    for (int c : {'"', '\\', '\n', '\r', '\t', '\b', '\f'}) t[c] = 1;
    return t;
}();

}  // namespace

void append_json_string(std::string& out, std::string_view s) {
    size_t extra = 0;
    for (char c : s) extra += kEscapeExtra[static_cast<unsigned char>(c)];
    const size_t at = out.size();
    // One growth for the whole literal; the bytes are then written in place.
    // The callback returns the length written, not its size argument: some
    // library versions pass the grown capacity there.
    out.resize_and_overwrite(at + s.size() + extra + 2, [&](char* buf, size_t) {
        char* p = buf + at;
        *p++ = '"';
        if (extra == 0) {
            s.copy(p, s.size());
            p += s.size();
        } else {
            static constexpr char kHex[] = "0123456789abcdef";
            for (char ch : s) {
                const auto c = static_cast<unsigned char>(ch);
                if (kEscapeExtra[c] == 0) {
                    *p++ = ch;
                    continue;
                }
                *p++ = '\\';
                switch (c) {
                    case '"': *p++ = '"'; break;
                    case '\\': *p++ = '\\'; break;
                    case '\n': *p++ = 'n'; break;
                    case '\r': *p++ = 'r'; break;
                    case '\t': *p++ = 't'; break;
                    case '\b': *p++ = 'b'; break;
                    case '\f': *p++ = 'f'; break;
                    default:
                        *p++ = 'u';
                        *p++ = '0';
                        *p++ = '0';
                        *p++ = kHex[c >> 4];
                        *p++ = kHex[c & 0xF];
                }
            }
        }
        *p++ = '"';
        return static_cast<size_t>(p - buf);
    });
}

}  // namespace drel::base

/*
 * Turns the bytes of a metafile string into UTF-8, given the font's character set.
 * decode_metafile_string picks the route: the Symbol table, a byte order mark, or else the code
 * page of the character set, which is decoded by a byte table, by ICU or by the Johab table.
 * Outside the Symbol route, one byte that cannot be decoded fails the whole string. The byte
 * tables are built once and shared by all threads, while ICU converters for multi-byte pages are
 * kept per thread. Both are indexed by a page's position in kCodePages.
 */
#include "wmf/parser/metafile_string.h"

#include <array>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>

#include "base/utf.h"
#include "parser/hwp3/johab_table.h"

namespace drel::wmf {
namespace {

// Symbol font characters by byte; 0 where a byte has none.
constexpr char16_t kSymbol[256] = {
    0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000,
    0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000,
    0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000,
    0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000,
    0x0020, 0x0021, 0x2200, 0x0023, 0x2203, 0x0025, 0x0026, 0x220D,
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    0x2245, 0x0391, 0x0392, 0x03A7, 0x0394, 0x0395, 0x03A6, 0x0393,
    0x0397, 0x0399, 0x03D1, 0x039A, 0x039B, 0x039C, 0x039D, 0x039F,
    0x03A0, 0x0398, 0x03A1, 0x03A3, 0x03A4, 0x03A5, 0x03C2, 0x03A9,
    0x039E, 0x03A8, 0x0396, 0x005B, 0x2234, 0x005D, 0x22A5, 0x005F,
    0x203E, 0x03B1, 0x03B2, 0x03C7, 0x03B4, 0x03B5, 0x03C6, 0x03B3,
    0x03B7, 0x03B9, 0x03D5, 0x03BA, 0x03BB, 0x03BC, 0x03BD, 0x03BF,
    0x03C0, 0x03B8, 0x03C1, 0x03C3, 0x03C4, 0x03C5, 0x03D6, 0x03C9,
    0x03BE, 0x03C8, 0x03B6, 0x007B, 0x007C, 0x007D, 0x007E, 0x0000,
    0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000,
    0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000,
    0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000,
    0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000,
    0x20AC, 0x03D2, 0x2032, 0x2264, 0x2044, 0x221E, 0x0192, 0x2663,
    0x2666, 0x2665, 0x2660, 0x2194, 0x2190, 0x2191, 0x2192, 0x2193,
    0x00B0, 0x00B1, 0x2033, 0x2265, 0x00D7, 0x221D, 0x2202, 0x2022,
    0x00F7, 0x2260, 0x2261, 0x2248, 0x2026, 0x23D0, 0x23AF, 0x21B5,
    0x2135, 0x2111, 0x211C, 0x2118, 0x2297, 0x2295, 0x2205, 0x2229,
    0x222A, 0x2283, 0x2287, 0x2284, 0x2282, 0x2286, 0x2208, 0x2209,
    0x2220, 0x2207, 0x00AE, 0x00A9, 0x2122, 0x220F, 0x221A, 0x22C5,
    0x00AC, 0x2227, 0x2228, 0x21D4, 0x21D0, 0x21D1, 0x21D2, 0x21D3,
    0x25CA, 0x27E8, 0x00AE, 0x00A9, 0x2122, 0x2211, 0x239B, 0x239C,
    0x239D, 0x23A1, 0x23A2, 0x23A3, 0x23A7, 0x23A8, 0x23A9, 0x23AA,
    0x0000, 0x27E9, 0x222B, 0x2320, 0x23AE, 0x2321, 0x239E, 0x239F,
    0x23A0, 0x23A4, 0x23A5, 0x23A6, 0x23AB, 0x23AC, 0x23AD, 0x0000,
};

// One message for every failure; it names neither the byte nor the code page. The kind is
// MismatchedField, so to_text puts "unexpected bytes pattern: " in front.
WmfParseError decode_failure() {
    return WmfParseError::mismatched("Failed to decode string with specified charset");
}

// How a code page is decoded. Single-byte pages go through a table built
// once from the ICU converter of the page (the places ICU leaves empty in
// 0x80-0x9F hold the C1 control of the same value, as the Windows decoder and
// the web's tables give them); multi-byte pages go through ICU with a
// converter that stops at the first bad byte; Johab goes through the Johab
// table.
enum class Method : uint8_t { SingleByte, Icu, Johab };

struct CodePageInfo {
    uint16_t code_page;
    Method method;
    // Null for Johab, which never opens a converter.
    const char* icu_name;
};

// 1252 must stay first, as code_page_info falls back on entry 0. Page 936 is opened as gb18030, so
// four-byte sequences decode as well as the two-byte ones.
constexpr std::array<CodePageInfo, 16> kCodePages{{
    {1252, Method::SingleByte, "windows-1252"},
    {932, Method::Icu, "ibm-943_P15A-2003"},  // Windows-31J
    {949, Method::Icu, "windows-949-2000"},   // Unified Hangul Code
    {1361, Method::Johab, nullptr},
    {936, Method::Icu, "gb18030"},
    {950, Method::Icu, "ibm-1375_P100-2008"},  // Big5 with the Hong Kong additions
    {1253, Method::SingleByte, "windows-1253"},
    {1254, Method::SingleByte, "windows-1254"},
    {1258, Method::SingleByte, "windows-1258"},
    {1255, Method::SingleByte, "windows-1255"},
    {1256, Method::SingleByte, "windows-1256"},
    {1257, Method::SingleByte, "windows-1257"},
    {1251, Method::SingleByte, "windows-1251"},
    {874, Method::SingleByte, "windows-874-2000"},
    {1250, Method::SingleByte, "windows-1250"},
    {437, Method::SingleByte, "ibm-437_P100-1995"},
}};

// Returns a reference into kCodePages, not a copy: the decoders subtract the array's start from
// its address to get the page's index.
const CodePageInfo& code_page_info(uint16_t cp) {
    for (const auto& i : kCodePages)
        if (i.code_page == cp) return i;
    return kCodePages[0];
}

struct ConverterCloser {
    void operator()(UConverter* c) const { ucnv_close(c); }
};
using ConverterPtr = std::unique_ptr<UConverter, ConverterCloser>;

// ICU's default is to put a substitute character in place of bad input and carry on; the stop
// callback makes it report an error instead. Returns null if the converter cannot be opened or set
// up.
ConverterPtr open_stopping_converter(const char* name) {
    UErrorCode err = U_ZERO_ERROR;
    ConverterPtr c(ucnv_open(name, &err));
    if (U_FAILURE(err)) return nullptr;
    ucnv_setToUCallBack(c.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &err);
    if (U_FAILURE(err)) return nullptr;
    return c;
}

// UTF-16 units of `bytes` through the converter, or nothing on any bad or
// unmappable byte (an incomplete sequence at the end included).
std::optional<std::u16string> icu_to_utf16(UConverter* c, std::span<const uint8_t> bytes) {
    ucnv_reset(c);
    // Two units per byte and four spare leave room for the text and the terminator that ICU
    // appends: 3 bytes get a buffer of 10 units.
    std::u16string out(bytes.size() * 2 + 4, u'\0');
    UErrorCode err = U_ZERO_ERROR;
    const int32_t n = ucnv_toUChars(c, reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()),
                                    reinterpret_cast<const char*>(bytes.data()), static_cast<int32_t>(bytes.size()),
                                    &err);
    // The not-terminated warning is no failure to U_FAILURE, so it is tested by itself; it means
    // the text filled the buffer to its last unit.
    if (U_FAILURE(err) || err == U_STRING_NOT_TERMINATED_WARNING || n < 0) return std::nullopt;
    out.resize(static_cast<size_t>(n));
    return out;
}

// Single-byte decoding tables, one per page, built on first use from ICU.
using ByteTable = std::array<char16_t, 256>;  // 0xFFFF: no character

// The first call builds the tables of all single-byte pages, and call_once makes other threads
// wait until they are complete. After that they are only read, so no lock is needed. info must be
// an element of kCodePages, not a copy.
const ByteTable& single_byte_table(const CodePageInfo& info) {
    static std::once_flag once;
    static std::array<ByteTable, kCodePages.size()> tables;
    std::call_once(once, [] {
        for (size_t p = 0; p < kCodePages.size(); ++p) {
            ByteTable& t = tables[p];
            t.fill(0xFFFF);
            // The table of a multi-byte or Johab page stays all 0xFFFF; it exists only to keep the
            // indexes equal to those of kCodePages.
            if (kCodePages[p].method != Method::SingleByte) continue;
            auto conv = open_stopping_converter(kCodePages[p].icu_name);
            const uint16_t cp = kCodePages[p].code_page;
            for (unsigned b = 0; b < 256; ++b) {
                // Every page keeps ASCII as it is, controls included (ICU's
                // IBM table for 437 moves 0x1A, 0x1C and 0x7F).
                if (b < 0x80) {
                    t[b] = static_cast<char16_t>(b);
                    continue;
                }
                // Without a converter the page still decodes ASCII, and bytes from 0xA0 up stay
                // without a character.
                if (conv) {
                    const uint8_t byte = static_cast<uint8_t>(b);
                    auto u = icu_to_utf16(conv.get(), std::span<const uint8_t>(&byte, 1));
                    // ICU fills a few holes of the Windows pages with
                    // private-use or best-fit characters (874: 0xDB-0xDE,
                    // 0xFC-0xFF; 1253: 0xAA); the pages leave them undefined.
                    if (u && u->size() == 1 && !((*u)[0] >= 0xE000 && (*u)[0] <= 0xF8FF) && !(cp == 1253 && b == 0xAA))
                        t[b] = (*u)[0];
                }
                // Runs after the ICU lookup, so it fills only what is still empty: a vacant 0x81
                // becomes U+0081. An empty byte above 0x9F, such as 0xDB on page 874, keeps 0xFFFF
                // and makes decoding fail. Page 437 is left out of this rule.
                if (t[b] == 0xFFFF && b <= 0x9F && cp != 437) t[b] = static_cast<char16_t>(b);
            }
            // ICU's IBM table gives 437's 0xE6 as the Greek mu; the Windows
            // and Unicode tables of the page give the micro sign.
            if (cp == 437) t[0xE6] = u'\u00B5';
        }
    });
    return tables[static_cast<size_t>(&info - kCodePages.data())];
}

std::optional<std::string> decode_single_byte(const CodePageInfo& info, std::span<const uint8_t> bytes) {
    const ByteTable& t = single_byte_table(info);
    std::string out;
    out.reserve(bytes.size());
    for (uint8_t b : bytes) {
        // One byte without a character rejects the string; no partial text is returned.
        if (t[b] == 0xFFFF) return std::nullopt;
        base::append_utf8(out, t[b]);
    }
    return out;
}

std::optional<std::string> decode_icu(const CodePageInfo& info, std::span<const uint8_t> bytes) {
    // One converter per page for the life of the thread; reset before use.
    thread_local std::array<ConverterPtr, kCodePages.size()> converters;
    auto& conv = converters[static_cast<size_t>(&info - kCodePages.data())];
    // A failed open leaves the slot null, so the next call for this page tries again.
    if (!conv) conv = open_stopping_converter(info.icu_name);
    if (!conv) return std::nullopt;
    auto u = icu_to_utf16(conv.get(), bytes);
    if (!u) return std::nullopt;
    auto s = base::utf16_to_utf8_strict(std::span<const uint16_t>(reinterpret_cast<const uint16_t*>(u->data()), u->size()));
    if (!s) return std::nullopt;
    return std::move(*s);
}

// Bytes below 0x80 stand for themselves. Any other byte leads a pair, taken high byte first: 0x88
// 0x61 is looked up as 0x8861. A lead byte at the very end, or a pair without a character, fails
// the string.
std::optional<std::string> decode_johab(std::span<const uint8_t> bytes) {
    std::string out;
    out.reserve(bytes.size() * 2);
    for (size_t i = 0; i < bytes.size();) {
        const uint8_t b = bytes[i];
        if (b < 0x80) {
            out.push_back(static_cast<char>(b));
            ++i;
            continue;
        }
        if (i + 1 >= bytes.size()) return std::nullopt;
        const auto cp = hwp3::decode_johab_code(static_cast<uint16_t>(b << 8 | bytes[i + 1]));
        if (!cp) return std::nullopt;
        base::append_utf8(out, *cp);
        i += 2;
    }
    return out;
}

// Expects the bytes after the byte order mark. An odd count cannot be whole units and fails.
std::optional<std::string> decode_utf16(std::span<const uint8_t> bytes, bool big_endian) {
    if (bytes.size() % 2) return std::nullopt;
    std::vector<uint16_t> units(bytes.size() / 2);
    for (size_t i = 0; i < units.size(); ++i) {
        const uint8_t a = bytes[2 * i], b = bytes[2 * i + 1];
        // a is the earlier byte in the string: 0x41 0x00 gives 0x0041 in little-endian order and
        // 0x4100 in big-endian order.
        units[i] = big_endian ? static_cast<uint16_t>(a << 8 | b) : static_cast<uint16_t>(b << 8 | a);
    }
    auto s = base::utf16_to_utf8_strict(units);
    if (!s) return std::nullopt;
    return std::move(*s);
}

}  // namespace

uint16_t charset_code_page(uint8_t character_set) {
    switch (character_set) {
        case charset::SHIFTJIS_CHARSET: return 932;
        case charset::HANGUL_CHARSET: return 949;
        case charset::JOHAB_CHARSET: return 1361;
        case charset::GB2312_CHARSET: return 936;
        case charset::CHINESEBIG5_CHARSET: return 950;
        case charset::GREEK_CHARSET: return 1253;
        case charset::TURKISH_CHARSET: return 1254;
        case charset::VIETNAMESE_CHARSET: return 1258;
        case charset::HEBREW_CHARSET: return 1255;
        case charset::ARABIC_CHARSET: return 1256;
        case charset::BALTIC_CHARSET: return 1257;
        case charset::RUSSIAN_CHARSET: return 1251;
        case charset::THAI_CHARSET: return 874;
        case charset::EASTEUROPE_CHARSET: return 1250;
        case charset::OEM_CHARSET: return 437;
        // Character sets without a case of their own, unknown values included, are read as 1252,
        // so this function never fails. SYMBOL_CHARSET has no case, as decode_metafile_string
        // handles it before asking for a page.
        default: return 1252;
    }
}

// Returns 0 for a byte without a character; the caller has to test for it.
char32_t symbol_char(uint8_t byte) { return kSymbol[byte]; }

// Cannot fail: bytes without a character are dropped. 0x61 gives U+03B1, while 0x7F gives nothing.
// Three bytes are reserved for each input byte because a 16-bit character needs at most three in
// UTF-8.
std::string map_symbol_bytes(std::span<const uint8_t> bytes) {
    std::string out;
    out.reserve(bytes.size() * 3);
    for (uint8_t b : bytes)
        if (kSymbol[b]) base::append_utf8(out, kSymbol[b]);
    return out;
}

WmfResult<std::string> decode_metafile_string(std::span<const uint8_t> bytes, uint8_t character_set) {
    std::optional<std::string> text;
    // Tested ahead of the byte order marks, so a Symbol string that starts with 0xFF 0xFE is still
    // read byte by byte through the table.
    if (character_set == charset::SYMBOL_CHARSET) {
        text = map_symbol_bytes(bytes);
    } else if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
        // A mark overrides the character set and is not part of the text. If what follows is not
        // valid UTF-8 the string fails; there is no second try with the code page.
        const auto rest = bytes.subspan(3);
        const std::string_view sv(reinterpret_cast<const char*>(rest.data()), rest.size());
        if (base::is_valid_utf8(sv)) text = std::string(sv);
    } else if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
        text = decode_utf16(bytes.subspan(2), false);
    } else if (bytes.size() >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF) {
        text = decode_utf16(bytes.subspan(2), true);
    } else {
        const CodePageInfo& info = code_page_info(charset_code_page(character_set));
        switch (info.method) {
            case Method::SingleByte: text = decode_single_byte(info, bytes); break;
            case Method::Icu: text = decode_icu(info, bytes); break;
            case Method::Johab: text = decode_johab(bytes); break;
        }
    }
    if (!text) return std::unexpected(decode_failure());
    // Zero characters are removed wherever they stand, and the text after them is kept: "A", zero,
    // "B" becomes "AB". This has to wait until the text is UTF-8, since in UTF-16 a zero byte is
    // half of an ordinary unit such as 0x0041.
    std::erase(*text, '\0');
    return std::move(*text);
}

}  // namespace drel::wmf

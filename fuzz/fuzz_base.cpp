// Byte cursor, UTF-16 decoding, base64 and the limited inflater on arbitrary input.
#include "base/base64.h"
#include "base/byte_cursor.h"
#include "base/inflate.h"
#include "base/utf.h"

#include <string_view>

// Results are thrown away: a run fails only by crashing, hanging or tripping a sanitizer.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::span<const uint8_t> in(data, size);
    drel::base::ByteCursor c(in);
    while (!c.at_end()) {
        // The input is its own script: one byte picks the read, and the bytes after it are the
        // operands. A 7 followed by a 3 picks case 2 and asks for three bytes. The decoders after
        // the loop start again from the whole input.
        switch (c.u8() % 5) {
            case 0: (void)c.u16(); break;
            case 1: (void)c.u32(); break;
            case 2: (void)c.bytes(c.u8()); break;
            case 3: c.skip(c.u16()); break;
            default: (void)c.f64(); break;
        }
    }
    (void)drel::base::utf16le_to_utf8_strict(in);
    (void)drel::base::utf16le_to_utf8_lossy(in);
    (void)drel::base::utf8_lossy(std::string_view(reinterpret_cast<const char*>(data), size));
    (void)drel::base::base64_decode(std::string_view(reinterpret_cast<const char*>(data), size));
    (void)drel::base::inflate(in, drel::base::InflateFormat::Raw, 1 << 20);
    (void)drel::base::inflate(in, drel::base::InflateFormat::Zlib, 1 << 20);
    return 0;
}

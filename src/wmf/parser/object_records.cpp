/*
 * Parses the metafile records that create, select and delete drawing objects. A structure reader
 * such as `read_pen` or `read_region` starts at the first byte of its structure and gives back the
 * value with the number of bytes it used. A record reader runs one of these, or a lambda of its
 * own, inside `read_record`. Reads made by a nested reader pass through `r.take`, which carries
 * their byte count into `r.consumed`, so fields have to be read in stored order. Fonts differ: the
 * face name has no length field, so `read_font` needs a cursor that ends where the record ends.
 */
#include "wmf/parser/object_records.h"

#include <fmt/format.h>

#include "wmf/parser/metafile_string.h"

namespace drel::wmf {
namespace {

// Accepts exactly the values named in the `charset` namespace, so a constant added there is still
// rejected by `read_font` until it gets a case here.
bool valid_charset(uint8_t v) {
    switch (v) {
        case 0: case 1: case 2: case 77: case 128: case 129: case 130: case 134: case 136: case 161: case 162:
        case 163: case 177: case 178: case 186: case 204: case 222: case 238: case 255: return true;
        default: return false;
    }
}

// Changes A to Z without regard to locale. The bytes of multi-byte UTF-8 characters lie outside
// that range and pass unchanged, so decoded names stay valid UTF-8.
std::string ascii_lower(std::string s) {
    for (char& ch : s)
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    return s;
}

// The face name field: up to 32 bytes of what is left, up to the first zero.
WmfResult<void> read_facename(FieldReader& r, Font& f) {
    // A record that ends early still yields a name: with 10 bytes left the field is 10 bytes long,
    // while with 50 left it is 32 and the other 18 stay unread.
    const uint64_t n = r.cursor.remaining() < 32 ? r.cursor.remaining() : 32;
    std::vector<uint8_t> field;
    DREL_WMF_TRY(field, r.bytes(n));
    // The zero is optional. Without one, `len` stops at the field size and the whole field is the
    // name; with one, the bytes behind it are never decoded.
    size_t len = 0;
    while (len < field.size() && field[len] != 0) ++len;
    const std::span<const uint8_t> name(field.data(), len);
    std::string ansi;
    // The same bytes are decoded as ANSI and in the font's own character set. Both decodings have
    // to succeed, and the ANSI one is kept as an alternate when the two differ.
    DREL_WMF_TRY(ansi, decode_metafile_string(name, charset::ANSI_CHARSET));
    DREL_WMF_TRY(f.facename, decode_metafile_string(name, f.charset));
    if (ansi != f.facename) f.alternate_facenames.push_back(ansi);
    // The alternates must be searched too. Under SYMBOL_CHARSET the bytes of "Symbol" decode to
    // Greek letters, so the word survives only in the ANSI reading. Case and position do not
    // matter: "MySYMBOLs" matches as well.
    bool symbol = ascii_lower(f.facename).find("symbol") != std::string::npos;
    for (const auto& alt : f.alternate_facenames) symbol = symbol || ascii_lower(alt).find("symbol") != std::string::npos;
    if (symbol) {
        // Set after both decodings, so `facename` keeps the reading made with the character set
        // stored in the record.
        f.charset = charset::SYMBOL_CHARSET;
        // This test is exact, unlike the search above. "SymbolMT" gains "Symbol" as an alternate,
        // while a face already listed as "Symbol" gets no duplicate.
        bool named = f.facename == "Symbol";
        for (const auto& alt : f.alternate_facenames) named = named || alt == "Symbol";
        if (!named) f.alternate_facenames.emplace_back("Symbol");
    }
    return {};
}

// Wraps a structure reader that finds its own end from the data. The reader is not told the record
// size, so this does not suit a structure that runs to the end of its record; fonts therefore take
// another path.
template <typename T>
WmfResult<WmfRecord<T>> read_struct_record(WmfCursor& c, uint64_t consumed, uint32_t record_size,
                                           uint16_t record_function, uint16_t own,
                                           WmfResult<Read<T>> (*reader)(WmfCursor&)) {
    return read_record<T>(c, consumed, record_size, record_function, own, FunctionCheck::LowByte,
                          [&](FieldReader& r) { return r.take(reader(r.cursor)); });
}

// Shared by the delete, select and clip region records, which carry a single object index. The
// index is returned as stored and is not compared with any table of objects here.
WmfResult<MetaObjectIndex> read_index_record(WmfCursor& c, uint64_t consumed, uint32_t record_size,
                                             uint16_t record_function, uint16_t own) {
    return read_record<uint16_t>(c, consumed, record_size, record_function, own, FunctionCheck::LowByte,
                                 [](FieldReader& r) { return r.u16(); });
}

}  // namespace

WmfResult<Read<WmfRect>> read_wmf_rect(WmfCursor& c) {
    FieldReader r{c, 0};
    WmfRect rect;
    DREL_WMF_TRY(rect.left, r.i16());
    DREL_WMF_TRY(rect.top, r.i16());
    DREL_WMF_TRY(rect.right, r.i16());
    DREL_WMF_TRY(rect.bottom, r.i16());
    return Read<WmfRect>{rect, r.consumed};
}

// Each accepted style uses the same 8 bytes: 2 for the style, 4 for the colour and 2 for the
// hatch. Parts that a style does not use are skipped, so the cursor ends at the same place. Styles
// that are known but not handled give an unsupported error, and unknown numbers give an unexpected
// value error.
WmfResult<Read<LogBrush>> read_log_brush(WmfCursor& c) {
    FieldReader r{c, 0};
    LogBrush b;
    DREL_WMF_TRY(b.style, r.u16());
    switch (b.style) {
        case brush_style::BS_SOLID:
            DREL_WMF_TRY(b.color, r.take(read_color_ref(c)));
            DREL_WMF_CHECK(r.skip(2));
            break;
        case brush_style::BS_HATCHED:
            DREL_WMF_TRY(b.color, r.take(read_color_ref(c)));
            DREL_WMF_TRY(b.hatch, r.u16());
            if (b.hatch > 5) return std::unexpected(unexpected_value("HatchStyle", b.hatch, 4));
            break;
        case brush_style::BS_NULL:
        case brush_style::BS_PATTERN:
        case brush_style::BS_DIBPATTERN:
        // These 6 bytes stand where other styles have colour and hatch. Their content is ignored
        // and both fields keep their default of 0.
        case brush_style::BS_DIBPATTERNPT: DREL_WMF_CHECK(r.skip(6)); break;
        case brush_style::BS_INDEXED: return std::unexpected(WmfParseError::unsupported("BrushStyle BS_INDEXED"));
        case brush_style::BS_PATTERN8X8:
            return std::unexpected(WmfParseError::unsupported("BrushStyle BS_PATTERN8X8"));
        case brush_style::BS_DIBPATTERN8X8:
            return std::unexpected(WmfParseError::unsupported("BrushStyle BS_DIBPATTERN8X8"));
        case brush_style::BS_MONOPATTERN:
            return std::unexpected(WmfParseError::unsupported("BrushStyle BS_MONOPATTERN"));
        default: return std::unexpected(unexpected_value("BrushStyle", b.style, 4));
    }
    return Read<LogBrush>{b, r.consumed};
}

// Reads 18 bytes of fixed fields and then the face name. Enumerated fields are checked as they are
// read, so the first bad one decides the error and the fields behind it stay unread.
WmfResult<Read<Font>> read_font(WmfCursor& c) {
    FieldReader r{c, 0};
    Font f;
    DREL_WMF_TRY(f.height, r.i16());
    DREL_WMF_TRY(f.width, r.i16());
    DREL_WMF_TRY(f.escapement, r.i16());
    DREL_WMF_TRY(f.orientation, r.i16());
    DREL_WMF_TRY(f.weight, r.i16());
    uint8_t b = 0;
    DREL_WMF_TRY(b, r.u8());
    // Just 0x01 counts as set. Another nonzero byte such as 0xFF leaves the flag false and is not
    // an error; the next two flags work alike.
    f.italic = b == 0x01;
    DREL_WMF_TRY(b, r.u8());
    f.underline = b == 0x01;
    DREL_WMF_TRY(b, r.u8());
    f.strike_out = b == 0x01;
    DREL_WMF_TRY(f.charset, r.u8());
    if (!valid_charset(f.charset)) return std::unexpected(unexpected_value("CharacterSet", f.charset, 2));
    DREL_WMF_TRY(f.out_precision, r.u8());
    // Leaves 0, 1 and 3 to 10 as accepted values.
    if (f.out_precision == 2 || f.out_precision > 10)
        return std::unexpected(unexpected_value("OutPrecision", f.out_precision, 2));
    DREL_WMF_TRY(f.clip_precision, r.u8());
    switch (f.clip_precision) {
        // The values are compared whole, not as a bit mask, so a combination such as 0x30 is
        // rejected.
        case 0: case 1: case 2: case 0x10: case 0x20: case 0x40: case 0x80: break;
        default: return std::unexpected(unexpected_value("ClipPrecision", f.clip_precision, 2));
    }
    DREL_WMF_TRY(f.quality, r.u8());
    if (f.quality > 5) return std::unexpected(unexpected_value("FontQuality", f.quality, 2));
    DREL_WMF_TRY(b, r.u8());
    // One byte holds the family in its high four bits and the pitch in its low two: 0x22 gives
    // family 2 and pitch 2. Bits 2 and 3 are ignored. Testing the byte against 0x60 is the same as
    // rejecting families above 5.
    f.family = static_cast<uint8_t>(b >> 4);
    if (b >= 0x60) return std::unexpected(unexpected_value("FamilyFont", f.family, 2));
    f.pitch = static_cast<uint8_t>(b & 3);
    if (f.pitch == 3) return std::unexpected(unexpected_value("PitchFont", f.pitch, 2));
    // Has to come after the charset field, which selects the decoding and which this call may
    // replace with SYMBOL_CHARSET.
    DREL_WMF_CHECK(read_facename(r, f));
    return Read<Font>{std::move(f), r.consumed};
}

WmfResult<Read<Pen>> read_pen(WmfCursor& c) {
    FieldReader r{c, 0};
    Pen p;
    uint16_t style = 0;
    DREL_WMF_TRY(style, r.u16());
    // The style word packs line style, end cap and join, and unknown values fall back instead of
    // failing. 0x1102 gives line style 2, cap 0x0100 and join 0x1000. 0x3309 has no known part and
    // becomes line style 0, cap 0x0200 and join 0x2000. Bits 4 to 7 are ignored.
    p.line_style = (style & 0x000F) <= 8 ? (style & 0x000F) : 0;
    const uint16_t cap = style & 0x0F00, join = style & 0xF000;
    p.end_cap = cap == 0x0000 || cap == 0x0100 || cap == 0x0200 ? cap : 0x0200;
    p.join = join == 0x0000 || join == 0x1000 || join == 0x2000 ? join : 0x2000;
    DREL_WMF_TRY(p.width_x, r.i16());
    DREL_WMF_TRY(p.width_y, r.i16());
    DREL_WMF_TRY(p.color, r.take(read_color_ref(c)));
    return Read<Pen>{p, r.consumed};
}

WmfResult<Read<Scan>> read_scan(WmfCursor& c) {
    FieldReader r{c, 0};
    Scan s;
    DREL_WMF_TRY(s.count, r.u16());
    // The count is in 16-bit values, not pairs, so it must be even. A count of 4 means two
    // ScanLines, and the whole scan then takes 16 bytes.
    if (s.count % 2)
        return std::unexpected(WmfParseError::mismatched(fmt::format("The count field `{}` must be even value", s.count)));
    DREL_WMF_TRY(s.top, r.u16());
    DREL_WMF_TRY(s.bottom, r.u16());
    s.scan_lines.reserve(s.count / 2);
    for (unsigned i = 0; i < s.count / 2u; ++i) {
        ScanLine l;
        DREL_WMF_TRY(l.left, r.u16());
        DREL_WMF_TRY(l.right, r.u16());
        s.scan_lines.push_back(l);
    }
    DREL_WMF_TRY(s.count2, r.u16());
    // The count is stored again behind the lines. A mismatch means that the two ends of the scan
    // disagree about its length, so the scan is refused.
    if (s.count2 != s.count)
        return std::unexpected(WmfParseError::mismatched(
            fmt::format("The count field `{}` and count2 field `{}` must have same value", s.count, s.count2)));
    return Read<Scan>{std::move(s), r.consumed};
}

WmfResult<Read<Region>> read_region(WmfCursor& c) {
    FieldReader r{c, 0};
    Region g;
    DREL_WMF_TRY(g.next_in_region, r.u16());
    DREL_WMF_TRY(g.object_type, r.u16());
    DREL_WMF_TRY(g.object_count, r.u32());
    DREL_WMF_TRY(g.region_size, r.u16());
    DREL_WMF_TRY(g.scan_count, r.u16());
    DREL_WMF_TRY(g.max_scan, r.u16());
    DREL_WMF_TRY(g.bounding_rectangle, r.take(read_wmf_rect(c)));
    // The field is read unsigned but limited to the positive 16-bit range: 0xFFFF is reported as
    // -1. Checking before the reserve keeps the loop at 32767 scans or fewer.
    if (g.scan_count & 0x8000)
        return std::unexpected(WmfParseError::mismatched(fmt::format(
            "The scan_count field `{}` must not be negative", static_cast<int16_t>(g.scan_count))));
    g.scans.reserve(g.scan_count);
    for (unsigned i = 0; i < g.scan_count; ++i) {
        Scan s;
        DREL_WMF_TRY(s, r.take(read_scan(c)));
        g.scans.push_back(std::move(s));
    }
    // Tested after the scans, so an error inside a scan is reported ahead of a wrong object type.
    if (g.object_type != 0x0006) return std::unexpected(WmfParseError::mismatched("The object_type field must be 0x0006"));
    return Read<Region>{std::move(g), r.consumed};
}

WmfResult<MetaObjectIndex> read_meta_deleteobject(WmfCursor& c, uint64_t consumed, uint32_t record_size,
                                                  uint16_t record_function) {
    return read_index_record(c, consumed, record_size, record_function, record_type::META_DELETEOBJECT);
}

WmfResult<MetaObjectIndex> read_meta_selectobject(WmfCursor& c, uint64_t consumed, uint32_t record_size,
                                                  uint16_t record_function) {
    return read_index_record(c, consumed, record_size, record_function, record_type::META_SELECTOBJECT);
}

WmfResult<MetaObjectIndex> read_meta_selectclipregion(WmfCursor& c, uint64_t consumed, uint32_t record_size,
                                                      uint16_t record_function) {
    return read_index_record(c, consumed, record_size, record_function, record_type::META_SELECTCLIPREGION);
}

WmfResult<WmfRecord<LogBrush>> read_meta_createbrushindirect(WmfCursor& c, uint64_t consumed, uint32_t record_size,
                                                             uint16_t record_function) {
    return read_struct_record<LogBrush>(c, consumed, record_size, record_function,
                                        record_type::META_CREATEBRUSHINDIRECT, read_log_brush);
}

WmfResult<WmfRecord<Font>> read_meta_createfontindirect(WmfCursor& c, uint64_t consumed, uint32_t record_size,
                                                        uint16_t record_function) {
    return read_record<Font>(
        c, consumed, record_size, record_function, record_type::META_CREATEFONTINDIRECT, FunctionCheck::LowByte,
        [&](FieldReader& r) -> WmfResult<Font> {
            // The record size counts 16-bit words. It is widened before doubling so that large
            // values do not wrap, and the comparison below keeps the subtraction from going under
            // zero. A size of 28 is 56 bytes; with 6 consumed, 50 remain, which is 18 for the
            // fixed fields and 32 for the name.
            const uint64_t whole = 2 * uint64_t{record_size};
            std::vector<uint8_t> rest;
            DREL_WMF_TRY(rest, r.bytes(whole > r.consumed ? whole - r.consumed : 0));
            WmfCursor inner(rest);
            auto font = read_font(inner);
            if (!font) return std::unexpected(std::move(font).error());
            // Just the value is passed on. `r.bytes` has already counted the bytes, including
            // those the font left unread, so adding the inner count would count them twice.
            return std::move(font->value);
        });
}

WmfResult<WmfRecord<Pen>> read_meta_createpenindirect(WmfCursor& c, uint64_t consumed, uint32_t record_size,
                                                      uint16_t record_function) {
    return read_struct_record<Pen>(c, consumed, record_size, record_function, record_type::META_CREATEPENINDIRECT,
                                   read_pen);
}

WmfResult<WmfRecord<Palette>> read_meta_createpalette(WmfCursor& c, uint64_t consumed, uint32_t record_size,
                                                      uint16_t record_function) {
    return read_record<Palette>(
        c, consumed, record_size, record_function, record_type::META_CREATEPALETTE, FunctionCheck::LowByte,
        [](FieldReader& r) -> WmfResult<Palette> {
            Palette p;
            DREL_WMF_TRY(p, r.take(read_palette(r.cursor)));
            // The start value is checked here, after `read_palette` has returned, so the whole
            // palette has been read by then.
            if (p.start != 0x0300)
                return std::unexpected(WmfParseError::mismatched(fmt::format(
                    "The start field in the palette object must be `0x0300`, but `0x{:04X}`", p.start)));
            return p;
        });
}

WmfResult<WmfRecord<Region>> read_meta_createregion(WmfCursor& c, uint64_t consumed, uint32_t record_size,
                                                    uint16_t record_function) {
    return read_struct_record<Region>(c, consumed, record_size, record_function, record_type::META_CREATEREGION,
                                      read_region);
}

WmfResult<WmfRecord<PatternBrush>> read_meta_createpatternbrush(WmfCursor& c, uint64_t consumed,
                                                                uint32_t record_size, uint16_t record_function) {
    return read_record<PatternBrush>(
        c, consumed, record_size, record_function, record_type::META_CREATEPATTERNBRUSH, FunctionCheck::LowByte,
        [](FieldReader& r) -> WmfResult<PatternBrush> {
            PatternBrush p;
            DREL_WMF_TRY(p.bitmap16, r.take(read_bitmap16_header(r.cursor)));
            DREL_WMF_CHECK(r.skip(4));  // the rest of the 14-byte Bitmap16 field
            DREL_WMF_TRY(p.reserved, r.take(read_byte_array18(r.cursor)));
            // The header decides how many pattern bytes follow: 8 pixels wide, 8 high and 1 bit a
            // pixel gives rows of 2 bytes and a pattern of 16. They go to `pattern`, not to
            // `bitmap16.bits`.
            DREL_WMF_TRY(p.pattern, r.bytes(bitmap16_bits_size(p.bitmap16)));
            return p;
        });
}

WmfResult<WmfRecord<DibPatternBrush>> read_meta_dibcreatepatternbrush(WmfCursor& c, uint64_t consumed,
                                                                      uint32_t record_size,
                                                                      uint16_t record_function) {
    return read_record<DibPatternBrush>(
        c, consumed, record_size, record_function, record_type::META_DIBCREATEPATTERNBRUSH, FunctionCheck::LowByte,
        [](FieldReader& r) -> WmfResult<DibPatternBrush> {
            DibPatternBrush p;
            uint16_t style = 0;
            DREL_WMF_TRY(style, r.u16());
            if (style >= 10) return std::unexpected(unexpected_value("BrushStyle", style, 4));
            DREL_WMF_TRY(p.color_usage, r.u16());
            if (p.color_usage >= 3) return std::unexpected(unexpected_value("ColorUsage", p.color_usage, 4));
            // Has to happen before the bitmap is read, because the usage sets the size of the
            // colour table entries. The stored value is still checked above, so BS_PATTERN with a
            // usage of 3 fails.
            if (style == brush_style::BS_PATTERN) p.color_usage = color_usage::DIB_RGB_COLORS;
            // Reduces the accepted styles to two; style 0, for example, becomes BS_DIBPATTERNPT.
            p.style = style == brush_style::BS_PATTERN ? brush_style::BS_PATTERN : brush_style::BS_DIBPATTERNPT;
            DREL_WMF_TRY(p.dib, r.take(read_device_independent_bitmap(r.cursor, p.color_usage)));
            return p;
        });
}

}  // namespace drel::wmf

/*
 * Decodes META_ESCAPE records by table: a sorted list maps each escape value to a name and a
 * layout, and the layout picks how the bytes after byte_count are read. read_escape_record reads
 * the escape function, looks up its entry, reads byte_count and hands layout and count to
 * read_fields, which returns one alternative of the EscapeFields variant. The reads must keep that
 * order, as they share one cursor that moves on with them. What is left of the record is then
 * discarded. The first error ends the read and is returned in place of a record.
 */
#include "wmf/parser/escape_records.h"

#include <algorithm>

#include <fmt/format.h>

namespace drel::wmf {
namespace {

// How an escape's fields are read.
enum class Layout : uint8_t {
    Unsupported,  // no reader: the record fails as not supported
    // no fields: byte_count must be 0
    None,
    // byte_count raw bytes, with no check on their content
    Data,
    ClipToPath,
    DrawPatternRect,
    EncapsulatedPostScript,
    Word,  // one u16, byte_count 2
    GetColorTable,
    // one u32 out of the PostScriptFeatureSetting values, byte_count 4
    Feature,
    EmfComment,
    // one u16 that must itself be a known escape value, byte_count 2
    Query,
    Cap,
    Join,
    MiterLimit,
    SpclPassthrough2,
    // as Data, but only with a byte_count below 260
    StartDoc,
};

// An escape without a reader still has an entry, so that it fails by name: 0x0006 gives "Metafile
// Escapes `FLUSHOUT` is not supported", while 0x0024, which has no entry, fails as an unexpected
// enum value.
struct EscapeEntry {
    uint16_t value;
    const char* name;
    Layout layout;
};

// Every MetafileEscapes value, in value order.
constexpr EscapeEntry kEscapes[] = {
    {0x0001, "NEWFRAME", Layout::None},
    {0x0002, "ABORTDOC", Layout::None},
    {0x0003, "NEXTBAND", Layout::None},
    {0x0004, "SETCOLORTABLE", Layout::Data},
    {0x0005, "GETCOLORTABLE", Layout::GetColorTable},
    {0x0006, "FLUSHOUT", Layout::Unsupported},
    {0x0007, "DRAFTMODE", Layout::Unsupported},
    {0x0008, "QUERYESCSUPPORT", Layout::Query},
    {0x0009, "SETABORTPROC", Layout::Unsupported},
    {0x000A, "STARTDOC", Layout::StartDoc},
    {0x000B, "ENDDOC", Layout::None},
    {0x000C, "GETPHYSPAGESIZE", Layout::None},
    {0x000D, "GETPRINTINGOFFSET", Layout::None},
    {0x000E, "GETSCALINGFACTOR", Layout::None},
    {0x000F, "META_ESCAPE_ENHANCED_METAFILE", Layout::EmfComment},
    {0x0010, "SETPENWIDTH", Layout::Unsupported},
    {0x0011, "SETCOPYCOUNT", Layout::Word},
    {0x0012, "SETPAPERSOURCE", Layout::Unsupported},
    {0x0013, "PASSTHROUGH", Layout::Data},
    {0x0014, "GETTECHNOLOGY", Layout::Unsupported},
    {0x0015, "SETLINECAP", Layout::Cap},
    {0x0016, "SETLINEJOIN", Layout::Join},
    {0x0017, "SETMITERLIMIT", Layout::MiterLimit},
    {0x0018, "BANDINFO", Layout::Unsupported},
    {0x0019, "DRAWPATTERNRECT", Layout::DrawPatternRect},
    {0x001A, "GETVECTORPENSIZE", Layout::Unsupported},
    {0x001B, "GETVECTORBRUSHSIZE", Layout::Unsupported},
    {0x001C, "ENABLEDUPLEX", Layout::Unsupported},
    {0x001D, "GETSETPAPERBINS", Layout::Unsupported},
    {0x001E, "GETSETPRINTORIENT", Layout::Unsupported},
    {0x001F, "ENUMPAPERBINS", Layout::Unsupported},
    {0x0020, "SETDIBSCALING", Layout::Unsupported},
    {0x0021, "EPSPRINTING", Layout::Word},
    {0x0022, "ENUMPAPERMETRICS", Layout::Unsupported},
    {0x0023, "GETSETPAPERMETRICS", Layout::Unsupported},
    {0x0025, "POSTSCRIPT_DATA", Layout::Data},
    {0x0026, "POSTSCRIPT_IGNORE", Layout::None},
    {0x002A, "GETDEVICEUNITS", Layout::None},
    {0x0100, "GETEXTENDEDTEXTMETRICS", Layout::None},
    {0x0102, "GETPAIRKERNTABLE", Layout::None},
    {0x0200, "EXTTEXTOUT", Layout::None},
    {0x0201, "GETFACENAME", Layout::None},
    {0x0202, "DOWNLOADFACE", Layout::None},
    {0x0801, "METAFILE_DRIVER", Layout::None},
    {0x0C01, "QUERYDIBSUPPORT", Layout::None},
    {0x1000, "BEGIN_PATH", Layout::None},
    {0x1001, "CLIP_TO_PATH", Layout::ClipToPath},
    {0x1002, "END_PATH", Layout::None},
    {0x100E, "OPENCHANNEL", Layout::None},
    {0x100F, "DOWNLOADHEADER", Layout::None},
    {0x1010, "CLOSECHANNEL", Layout::None},
    {0x1013, "POSTSCRIPT_PASSTHROUGH", Layout::Data},
    {0x1014, "ENCAPSULATED_POSTSCRIPT", Layout::EncapsulatedPostScript},
    {0x1015, "POSTSCRIPT_IDENTIFY", Layout::Data},
    {0x1016, "POSTSCRIPT_INJECTION", Layout::Data},
    {0x1017, "CHECKJPEGFORMAT", Layout::Data},
    {0x1018, "CHECKPNGFORMAT", Layout::Data},
    {0x1019, "GET_PS_FEATURESETTING", Layout::Feature},
    {0x101A, "MXDC_ESCAPE", Layout::Unsupported},
    {0x11D8, "SPCLPASSTHROUGH2", Layout::SpclPassthrough2},
};

// Binary search, so kEscapes must stay sorted by value; an entry out of order could hide itself or
// others. lower_bound gives the first entry not below v, which still has to be compared: 0x0024
// lands on the entry for 0x0025 and yields nullptr, and a value above 0x11D8 lands on the end.
const EscapeEntry* find_escape(uint16_t v) {
    auto it = std::lower_bound(std::begin(kEscapes), std::end(kEscapes), v,
                               [](const EscapeEntry& e, uint16_t x) { return e.value < x; });
    return it != std::end(kEscapes) && it->value == v ? &*it : nullptr;
}

WmfParseError mismatch(std::string text) { return WmfParseError::mismatched(std::move(text)); }

// byte_count must be `want`: "The byte_count `0x0002` field must be `0x0004`".
WmfResult<void> byte_count_is(uint16_t byte_count, uint16_t want) {
    if (byte_count == want) return {};
    return std::unexpected(
        mismatch(fmt::format("The byte_count `0x{:04X}` field must be `0x{:04X}`", byte_count, want)));
}

// x comes before y in the record; a point takes 8 bytes.
WmfResult<PointL> point_l(FieldReader& r) {
    PointL p;
    DREL_WMF_TRY(p.x, r.i32());
    DREL_WMF_TRY(p.y, r.i32());
    return p;
}

// SETLINECAP and SETLINEJOIN: -2, 0, 1 or 2, then byte_count 4.
WmfResult<EscapeFields> postscript_line(FieldReader& r, uint16_t byte_count, const char* name) {
    int32_t v = 0;
    DREL_WMF_TRY(v, r.i32());
    // The value is checked before byte_count, so a record wrong in both reports the value. -2
    // passes and is kept as 0xFFFFFFFE; -1 fails and is shown as 0xFFFFFFFF.
    if (v != -2 && v != 0 && v != 1 && v != 2)
        return std::unexpected(unexpected_value(name, static_cast<uint32_t>(v), 8));
    DREL_WMF_CHECK(byte_count_is(byte_count, 4));
    return EscapeDword{static_cast<uint32_t>(v)};
}

// Reads all the fixed fields before checking any of them, so a record cut short within them fails
// on the read even if an earlier field is wrong as well. The EMF data comes last, after every
// check has passed.
WmfResult<EscapeFields> emf_comment(FieldReader& r, uint16_t byte_count) {
    EmfComment e;
    DREL_WMF_TRY(e.comment_identifier, r.u32());
    DREL_WMF_TRY(e.comment_type, r.u32());
    DREL_WMF_TRY(e.version, r.u32());
    DREL_WMF_TRY(e.checksum, r.u16());
    DREL_WMF_TRY(e.flags, r.u32());
    DREL_WMF_TRY(e.comment_record_count, r.u32());
    DREL_WMF_TRY(e.current_record_size, r.u32());
    DREL_WMF_TRY(e.remaining_bytes, r.u32());
    DREL_WMF_TRY(e.enhanced_metafile_data_size, r.u32());
    // 34 is the size of the fixed fields above: eight of 4 bytes and the 2-byte checksum. With 100
    // bytes of EMF data byte_count must be 134.
    const uint32_t whole = e.enhanced_metafile_data_size + 34;
    if (byte_count != whole)
        return std::unexpected(mismatch(
            fmt::format("The byte_count `0x{:08X}` field must be same as `0x{:08X}`", byte_count, whole)));
    if (e.comment_identifier != kEmfCommentIdentifier)
        return std::unexpected(mismatch(fmt::format("The comment_identifier `0x{:08X}` field must be `0x43464D57`",
                                                    e.comment_identifier)));
    if (e.comment_type != 1)
        return std::unexpected(
            mismatch(fmt::format("The comment_type `0x{:08X}` field must be `0x00000001`", e.comment_type)));
    if (e.version != 0x00010000)
        return std::unexpected(mismatch(fmt::format("The version `0x{:08X}` field must be `0x00010000`", e.version)));
    if (e.flags != 0)
        return std::unexpected(mismatch(fmt::format("The flags `0x{:08X}` field must be `0x00000000`", e.flags)));
    // 8192 itself passes. The amount read below comes from enhanced_metafile_data_size, not from
    // this field.
    if (e.current_record_size > 8192)
        return std::unexpected(mismatch(fmt::format(
            "The current_record_size `{}` field must be less than or equal to `8192`", e.current_record_size)));
    DREL_WMF_TRY(e.enhanced_metafile_data, r.bytes(e.enhanced_metafile_data_size));
    return e;
}

// Expects r to stand right after byte_count. Layouts of a fixed size read their fields first and
// compare byte_count afterwards, so a wrong count is reported only when the fields could be read
// and held accepted values. A new layout needs a case here, or its records end in the error at the
// bottom.
WmfResult<EscapeFields> read_fields(FieldReader& r, Layout layout, uint16_t byte_count) {
    switch (layout) {
        case Layout::Unsupported: break;  // handled by the caller
        case Layout::None:
            if (byte_count != 0)
                return std::unexpected(
                    mismatch(fmt::format("The byte_count `0x{:04X}` field must be `0x0000`", byte_count)));
            return EscapeNone{};
        case Layout::Data: {
            EscapeData d;
            DREL_WMF_TRY(d.data, r.bytes(byte_count));
            return d;
        }
        case Layout::ClipToPath: {
            struct ClipToPath f;
            DREL_WMF_TRY(f.clip_function, r.u16());
            // Checked before reserved1 is read, so a bad clip function is the first thing
            // reported: 3 fails as "0x0003".
            if (f.clip_function > 2)
                return std::unexpected(unexpected_value("PostScriptClipping", f.clip_function, 4));
            DREL_WMF_TRY(f.reserved1, r.u16());
            DREL_WMF_CHECK(byte_count_is(byte_count, 4));
            if (f.reserved1 != 0)
                return std::unexpected(
                    mismatch(fmt::format("The reserved1 `0x{:04X}` field should be `0x0000`", f.reserved1)));
            return f;
        }
        case Layout::DrawPatternRect: {
            struct DrawPatternRect f;
            DREL_WMF_TRY(f.position, point_l(r));
            DREL_WMF_TRY(f.size, point_l(r));
            DREL_WMF_TRY(f.style, r.u16());
            DREL_WMF_TRY(f.pattern, r.u16());
            // Two points of 8 bytes and two u16 fields make 8 + 8 + 2 + 2 = 20.
            DREL_WMF_CHECK(byte_count_is(byte_count, 20));
            return f;
        }
        case Layout::EncapsulatedPostScript: {
            struct EncapsulatedPostScript f;
            DREL_WMF_TRY(f.size, r.u32());
            DREL_WMF_TRY(f.version, r.u32());
            // The three points take 24 bytes, which with size and version makes 32 bytes read
            // ahead of the data.
            for (auto& p : f.points) DREL_WMF_TRY(p, point_l(r));
            if (byte_count < f.size)
                return std::unexpected(mismatch(fmt::format(
                    "The byte_count field `0x{:04X}` field must be greater than or equal to size field `0x{:04X}`",
                    byte_count, f.size)));
            DREL_WMF_TRY(f.data, r.bytes(static_cast<uint32_t>(f.size - 32)));
            return f;
        }
        case Layout::Word: {
            EscapeWord f;
            DREL_WMF_TRY(f.value, r.u16());
            DREL_WMF_CHECK(byte_count_is(byte_count, 2));
            return f;
        }
        case Layout::Query: {
            EscapeWord f;
            // Any escape in the table is accepted here, also one without a reader: a query for
            // FLUSHOUT (0x0006) reads without error. The reader works on the cursor directly, so
            // its result goes through r.take to keep r in step.
            DREL_WMF_TRY(f.value, r.take(read_escape_function(r.cursor)));
            DREL_WMF_CHECK(byte_count_is(byte_count, 2));
            return f;
        }
        case Layout::GetColorTable: {
            struct GetColorTable f;
            DREL_WMF_TRY(f.start, r.u16());
            DREL_WMF_CHECK(r.skip(f.start));
            DREL_WMF_TRY(f.color_table, r.bytes(static_cast<uint16_t>(byte_count - f.start)));
            return f;
        }
        case Layout::Feature: {
            EscapeDword f;
            // The accepted values are checked inside the reader, so a bad setting is reported
            // ahead of a bad byte_count.
            DREL_WMF_TRY(f.value, r.take(read_postscript_feature_setting(r.cursor)));
            DREL_WMF_CHECK(byte_count_is(byte_count, 4));
            return f;
        }
        case Layout::EmfComment: return emf_comment(r, byte_count);
        case Layout::Cap: return postscript_line(r, byte_count, "PostScriptCap");
        case Layout::Join: return postscript_line(r, byte_count, "PostScriptJoin");
        case Layout::MiterLimit: {
            EscapeDword f;
            DREL_WMF_TRY(f.value, r.u32());
            DREL_WMF_CHECK(byte_count_is(byte_count, 4));
            return f;
        }
        case Layout::SpclPassthrough2: {
            struct SpclPassthrough2 f;
            DREL_WMF_TRY(f.reserved, r.u32());
            DREL_WMF_TRY(f.size, r.u16());
            // The length of the data is the record's own size field, not byte_count.
            DREL_WMF_TRY(f.raw_data, r.bytes(f.size));
            return f;
        }
        case Layout::StartDoc: {
            // Checked before any data is read: 259 passes, 260 fails.
            if (byte_count >= 260)
                return std::unexpected(
                    mismatch(fmt::format("The byte_count `{}` field must be less than `260`", byte_count)));
            EscapeData d;
            DREL_WMF_TRY(d.data, r.bytes(byte_count));
            return d;
        }
    }
    // Only Layout::Unsupported gets here. read_escape_record turns such escapes away earlier, with
    // the escape's name in the message.
    return std::unexpected(WmfParseError::unsupported("escape layout"));
}

}  // namespace

// Accepts whatever the table lists, so an escape without a reader passes here and is refused later
// by read_escape_record. The result of read_u16 is returned as it came, for the caller's r.take.
WmfResult<Read<uint16_t>> read_escape_function(WmfCursor& c) {
    auto v = read_u16(c);
    if (!v) return std::unexpected(std::move(v).error());
    if (!find_escape(v->value)) return std::unexpected(unexpected_value("MetafileEscapes", v->value, 4));
    return *v;
}

WmfResult<Read<uint32_t>> read_postscript_feature_setting(WmfCursor& c) {
    auto v = read_u32(c);
    if (!v) return std::unexpected(std::move(v).error());
    // Accepted are 0 to 6, 0x1000 and 0x1FFF; 7 fails as "0x00000007".
    if (v->value > 6 && v->value != 0x1000 && v->value != 0x1FFF)
        return std::unexpected(unexpected_value("PostScriptFeatureSetting", v->value, 8));
    return *v;
}

// Escapes without a reader have a name too: 0x0006 gives "FLUSHOUT", while 0x0024 gives "UNKNOWN".
const char* escape_function_name(uint16_t function) {
    const EscapeEntry* e = find_escape(function);
    return e ? e->name : "UNKNOWN";
}

WmfResult<EscapeRecord> read_escape_record(WmfCursor& body, uint64_t consumed, uint32_t record_size,
                                           uint16_t record_function) {
    DREL_WMF_CHECK(check_record_function(record_function, record_type::META_ESCAPE));
    // Starts from the bytes the caller has already consumed, so that r.consumed counts from the
    // same point as the caller's count and can be set against record_size below.
    FieldReader r{body, consumed};
    EscapeRecord rec;
    rec.record_size = record_size;
    rec.record_function = record_function;
    DREL_WMF_TRY(rec.escape_function, r.take(read_escape_function(body)));
    // Cannot be null: read_escape_function has just found the value in the same table.
    const EscapeEntry* e = find_escape(rec.escape_function);
    // Decided before byte_count is read, so an unsupported escape fails the same way whatever its
    // count.
    if (e->layout == Layout::Unsupported)
        return std::unexpected(
            WmfParseError::unsupported(fmt::format("Metafile Escapes `{}` is not supported", e->name)));
    DREL_WMF_TRY(rec.byte_count, r.u16());
    DREL_WMF_TRY(rec.fields, read_fields(r, e->layout, rec.byte_count));
    // The fields may end before the record does: records are measured in 16-bit words, so a
    // byte_count of 3 leaves at least one byte over. This must follow read_fields, as r.consumed
    // tells how much has been used.
    DREL_WMF_CHECK(discard_record_rest(body, record_size, r.consumed));
    rec.consumed = r.consumed;
    return rec;
}

}  // namespace drel::wmf

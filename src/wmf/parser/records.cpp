#include "wmf/parser/records.h"

#include <fmt/format.h>

namespace drel::wmf {

WmfResult<Read<PlaceableHeader>> read_placeable_header(WmfCursor& c, uint32_t key) {
    FieldReader r{c, 0};
    PlaceableHeader h;
    h.key = key;
    DREL_WMF_TRY(h.hwmf, r.i16());
    DREL_WMF_TRY(h.bounding_box.left, r.i16());
    DREL_WMF_TRY(h.bounding_box.top, r.i16());
    DREL_WMF_TRY(h.bounding_box.right, r.i16());
    DREL_WMF_TRY(h.bounding_box.bottom, r.i16());
    DREL_WMF_TRY(h.inch, r.u16());
    DREL_WMF_TRY(h.reserved, r.u32());
    DREL_WMF_TRY(h.checksum, r.u16());
    return Read<PlaceableHeader>{h, r.consumed};
}

WmfResult<Read<MetaHeader>> read_meta_header(WmfCursor& c, uint32_t first_word) {
    MetaHeader h;
    h.type = static_cast<uint16_t>(first_word & 0xFFFF);
    if (h.type != 1 && h.type != 2) return std::unexpected(unexpected_value("MetafileType", h.type, 4));
    h.header_size = static_cast<uint16_t>(first_word >> 16);
    FieldReader r{c, 0};
    DREL_WMF_TRY(h.version, r.u16());
    if (h.version != 0x0100 && h.version != 0x0300)
        return std::unexpected(unexpected_value("MetafileVersion", h.version, 4));
    DREL_WMF_TRY(h.size_low, r.u16());
    DREL_WMF_TRY(h.size_high, r.u16());
    DREL_WMF_TRY(h.number_of_objects, r.u16());
    DREL_WMF_TRY(h.max_record, r.u32());
    DREL_WMF_TRY(h.number_of_members, r.u16());
    if (h.number_of_members != 0)
        return std::unexpected(WmfParseError::mismatched("The number_of_members field should be `0x0000`"));
    return Read<MetaHeader>{h, r.consumed};
}

WmfResult<Read<ColorRef>> read_color_ref(WmfCursor& c) {
    auto a = read_u32(c);
    if (!a) return std::unexpected(std::move(a).error());
    return Read<ColorRef>{a->value & 0x00FFFFFF, 4};
}

WmfResult<Read<PaletteEntry>> read_palette_entry(WmfCursor& c) {
    auto a = read_u32(c);
    if (!a) return std::unexpected(std::move(a).error());
    PaletteEntry e;
    e.red = static_cast<uint8_t>(a->value);
    e.green = static_cast<uint8_t>(a->value >> 8);
    e.blue = static_cast<uint8_t>(a->value >> 16);
    e.values = static_cast<uint8_t>(a->value >> 24);
    if (e.values != 0 && e.values != 0x01 && e.values != 0x02 && e.values != 0x04)
        return std::unexpected(
            WmfParseError::unexpected_enum(fmt::format("invalid value {} as PaletteEntryFlag", e.values)));
    return Read<PaletteEntry>{e, 4};
}

WmfResult<Read<Palette>> read_palette(WmfCursor& c) {
    FieldReader r{c, 0};
    Palette p;
    DREL_WMF_TRY(p.start, r.u16());
    DREL_WMF_TRY(p.number_of_entries, r.u16());
    // A 16-bit count: at most 65535 entries reserved up front.
    p.entries.reserve(p.number_of_entries);
    for (uint32_t i = 0; i < p.number_of_entries; ++i) {
        PaletteEntry e;
        DREL_WMF_TRY(e, r.take(read_palette_entry(c)));
        p.entries.push_back(e);
    }
    return Read<Palette>{std::move(p), r.consumed};
}

WmfResult<uint16_t> read_enum_u16(FieldReader& r, const char* name, uint16_t low, uint16_t high) {
    uint16_t v = 0;
    DREL_WMF_TRY(v, r.u16());
    if (v < low || v > high) return std::unexpected(unexpected_value(name, v, 4));
    return v;
}

WmfResult<void> check_record_function(uint16_t record_function, uint16_t own_type) {
    if ((record_function & 0xFF) == (own_type & 0xFF)) return {};
    return std::unexpected(WmfParseError::mismatched(fmt::format(
        "The low-order byte of record_function `0x{:04X}` field must be same as `0x{:04X}`", record_function,
        own_type)));
}

WmfResult<void> discard_record_rest(WmfCursor& c, uint32_t record_size, uint64_t consumed) {
    const uint64_t whole = 2 * static_cast<uint64_t>(record_size);
    if (whole <= consumed) return {};
    auto s = skip_bytes(c, whole - consumed);
    if (!s) return std::unexpected(std::move(s).error());
    return {};
}

}  // namespace drel::wmf

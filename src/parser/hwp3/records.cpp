/*
 * Cuts the records of an HWP 3 file out of a byte cursor. Each reader takes a whole record with
 * bytes(), which checks the length once and returns a view, and then picks fields at fixed
 * offsets; bytes between those fields are passed over. A failure goes up unchanged to the caller.
 * The character and paragraph shape parsers check no length themselves, because they also work on
 * parts of larger records such as styles and paragraph headers.
 */
#include "parser/hwp3/records.h"

#include <fmt/format.h>

#include "parser/hwp3/johab.h"

namespace drel::hwp3 {

Hwp3Error short_read_error() { return Hwp3Error{Hwp3Error::IoError{"failed to fill whole buffer"}}; }

// Takes 64 bits so that a count is checked before it is narrowed to size_t. The limit itself still
// passes.
Status check_hwp3_record_count(uint64_t n) {
    if (n <= kRecordLimit) return {};
    return std::unexpected(Hwp3Error{
        Hwp3Error::IoError{fmt::format("HWP3 record count overflow: requested {}, cap {}", n, kRecordLimit)}});
}

Result<std::span<const uint8_t>> Cursor::bytes(size_t n) {
    // Compared with what remains rather than as pos_ + n, which could wrap for a huge n.
    if (remaining() < n) {
        // A failed read uses up the rest, so a later read of one byte or more fails as well
        // instead of picking up in the middle of a record.
        pos_ = data_.size();
        return std::unexpected(short_read_error());
    }
    auto s = data_.subspan(pos_, n);
    pos_ += n;
    return s;
}

Result<std::span<const uint8_t>> Cursor::counted_bytes(uint64_t n) {
    // A count over the limit fails with the cursor unmoved; one within it but past the end of the
    // data gives the short-read error and moves to the end.
    if (auto ok = check_hwp3_record_count(n); !ok) return std::unexpected(ok.error());
    return bytes(static_cast<size_t>(n));
}

Result<uint8_t> Cursor::u8() {
    auto b = bytes(1);
    if (!b) return std::unexpected(b.error());
    return (*b)[0];
}

Result<uint16_t> Cursor::u16() {
    auto b = bytes(2);
    if (!b) return std::unexpected(b.error());
    return field<uint16_t>(*b, 0);
}

Result<uint32_t> Cursor::u32() {
    auto b = bytes(4);
    if (!b) return std::unexpected(b.error());
    return field<uint32_t>(*b, 0);
}

Result<DocInfoBlock> read_doc_info_block(Cursor& c) {
    auto rec = c.bytes(kDocInfoSize);
    if (!rec) return std::unexpected(rec.error());
    const auto r = *rec;
    DocInfoBlock b;
    b.landscape = r[5];
    b.paper_height = field<uint16_t>(r, 6);
    b.paper_width = field<uint16_t>(r, 8);
    b.margin_top = field<uint16_t>(r, 10);
    b.margin_bottom = field<uint16_t>(r, 12);
    b.margin_left = field<uint16_t>(r, 14);
    b.margin_right = field<uint16_t>(r, 16);
    b.margin_header = field<uint16_t>(r, 18);
    b.margin_footer = field<uint16_t>(r, 20);
    b.gutter = field<uint16_t>(r, 22);
    for (size_t i = 0; i < 4; ++i) b.page_border_gaps[i] = field<uint16_t>(r, 112 + 2 * i);
    b.page_border_kind = field<uint16_t>(r, 120);
    b.hide_empty_lines = r[122];
    b.compressed = r[124];
    b.info_block_length = field<uint16_t>(r, 126);
    return b;
}

// The bytes are dropped but still have to be there, as the next read starts right behind them.
Status skip_summary(Cursor& c) {
    if (auto r = c.bytes(kSummarySize); !r) return std::unexpected(r.error());
    return {};
}

Result<InfoBlock> read_info_block(Cursor& c) {
    auto head = c.bytes(4);
    if (!head) return std::unexpected(head.error());
    InfoBlock b;
    b.id = field<uint16_t>(*head, 0);
    auto data = c.bytes(field<uint16_t>(*head, 2));
    if (!data) return std::unexpected(data.error());
    b.data = *data;
    return b;
}

Result<ExtraBlock> read_extra_block(Cursor& c) {
    auto id = c.u32();
    if (!id) return std::unexpected(id.error());
    ExtraBlock b;
    b.id = *id;
    // A type-0 block is its id alone: no length is read, so only four bytes are consumed.
    if (b.id == 0) return b;
    auto n = c.u32();
    if (!n) return std::unexpected(n.error());
    auto data = c.counted_bytes(*n);
    if (!data) return std::unexpected(data.error());
    b.data = *data;
    return b;
}

// Reads up to byte 30, so r must hold at least 31 bytes. The three runs of seven fill bytes 2 to
// 22. Spacings are signed: 0xFB is -5.
CharShape3 parse_char_shape(std::span<const uint8_t> r) {
    CharShape3 s;
    s.size = field<uint16_t>(r, 0);
    for (size_t i = 0; i < 7; ++i) {
        s.font_ids[i] = r[2 + i];
        s.ratios[i] = r[9 + i];
        s.spacings[i] = static_cast<int8_t>(r[16 + i]);
    }
    s.shade_color = r[23];
    s.text_color = r[24];
    s.shade_ratio = r[25];
    s.attr = r[26];
    s.reserved = field<uint32_t>(r, 27);
    return s;
}

ParaShape3 parse_para_shape(std::span<const uint8_t> r) {
    ParaShape3 s;
    s.margin_left = field<uint16_t>(r, 0);
    s.margin_right = field<uint16_t>(r, 2);
    s.indent = field<int16_t>(r, 4);
    s.line_spacing = field<uint16_t>(r, 6);
    s.spacing_after = field<uint16_t>(r, 8);
    s.alignment = r[11];
    for (size_t k = 0; k < 40; ++k) {
        // Forty four-byte tabs fill bytes 12 to 171; the last starts at 12 + 4 * 39 = 168.
        const size_t at = 12 + 4 * k;
        s.tabs[k] = TabStop3{r[at], r[at + 1], field<uint16_t>(r, at + 2)};
    }
    s.shading = r[180];
    s.spacing_before = field<uint16_t>(r, 183);
    return s;
}

Result<CharShape3> read_char_shape(Cursor& c) {
    auto rec = c.bytes(kCharShapeSize);
    if (!rec) return std::unexpected(rec.error());
    return parse_char_shape(*rec);
}

Result<Style3> read_style(Cursor& c) {
    auto rec = c.bytes(kStyleSize);
    if (!rec) return std::unexpected(rec.error());
    Style3 s;
    s.name = decode_johab_field(rec->first(20));
    s.char_shape = parse_char_shape(rec->subspan(20, kCharShapeSize));
    s.para_shape = parse_para_shape(rec->subspan(20 + kCharShapeSize, kParaShapeSize));
    return s;
}

Result<ParaHeader> read_para_header(Cursor& c) {
    const size_t start = c.position();
    auto head = c.bytes(3);
    if (!head) return std::unexpected(head.error());
    ParaHeader h;
    h.prev_shape = (*head)[0];
    h.char_count = field<uint16_t>(*head, 1);
    if (h.char_count == 0) {
        // The end marker: only its first three bytes mean anything.
        if (c.remaining() < 40) {
            // Leaves the cursor where a failed bytes() would.
            c.to_end();
            return std::unexpected(short_read_error());
        }
        // Counted from the start of the header, so the marker is consumed whole. No paragraph
        // shape is read behind it, even when prev_shape is 0.
        c.seek(start + kParaHeaderSize);
        return h;
    }
    auto rest = c.bytes(kParaHeaderSize - 3);
    if (!rest) return std::unexpected(rest.error());
    const auto r = *rest;  // offsets below are those of the header less 3
    h.line_count = field<uint16_t>(r, 0);
    h.char_shape_flag = r[2];
    h.flags = r[3];
    h.special_mask = field<uint32_t>(r, 4);
    h.style = r[8];
    h.char_shape = parse_char_shape(r.subspan(9, kCharShapeSize));
    // Only a prev_shape of 0 has a shape record behind the header; for other values the cursor
    // already stands at the end of what belongs to it.
    if (h.prev_shape == 0) {
        auto ps = c.bytes(kParaShapeSize);
        if (!ps) return std::unexpected(ps.error());
        h.has_para_shape = true;
        h.para_shape = parse_para_shape(*ps);
    }
    return h;
}

Result<LineRecord> read_line_record(Cursor& c) {
    auto rec = c.bytes(kLineRecordSize);
    if (!rec) return std::unexpected(rec.error());
    LineRecord l;
    for (size_t i = 0; i < 7; ++i) l.f[i] = field<uint16_t>(*rec, 2 * i);
    return l;
}

}  // namespace drel::hwp3

/*
 * Turns the records of a DocInfo stream into the document-wide tables and the document properties.
 * parse_doc_info splits the stream, walks the records once in stream order and hands each payload
 * to the reader for its tag; results are stored together with the payload they came from. The
 * counts from ID_MAPPINGS are shared across the walk: they size the lists and decide which
 * language a font face belongs to, so that record has to come before the faces. Once the stream is
 * split, only binary data, font face and style records can end the parse with an error.
 */
#include "parser/doc_info.h"

#include <algorithm>
#include <array>
#include <optional>

#include "base/utf.h"
#include "parser/record.h"

namespace drel::parser {
namespace {

using base::ByteCursor;
using model::Bytes;
using model::DocInfoError;

std::unexpected<DocInfoError> io_error(std::string text) {
    return std::unexpected(DocInfoError{DocInfoError::IoError{std::move(text)}});
}

// Skips n bytes; a skip past the end leaves the cursor where it is.
void skip_within(ByteCursor& c, uint64_t n) {
    if (n <= c.remaining()) c.skip(static_cast<size_t>(n));
}

// An optional string: absent when fewer than 2 bytes are left for the count
// or when the units cannot be read or decoded; a count of 0 gives "".
std::optional<std::string> read_optional_string(ByteCursor& c) {
    if (!c.has(2)) return std::nullopt;
    auto s = read_utf16_string(c);
    if (!s) return std::nullopt;
    return std::move(*s);
}

model::DocProperties read_document_properties(std::span<const uint8_t> payload) {
    ByteCursor c(payload);
    model::DocProperties p;
    p.section_count = c.u16(1);
    p.page_start_num = c.u16(1);
    p.footnote_start_num = c.u16(1);
    p.endnote_start_num = c.u16(1);
    p.picture_start_num = c.u16(1);
    p.table_start_num = c.u16(1);
    p.equation_start_num = c.u16(1);
    // The caret fields are optional and read in sequence, each only if the one before it was
    // there: 6 bytes left give the list id and leave the other two at their defaults.
    if (c.has(4)) {
        p.caret_list_id = c.u32();
        if (c.has(4)) {
            p.caret_para_id = c.u32();
            if (c.has(4)) p.caret_char_pos = c.u32();
        }
    }
    return p;
}

// Fails only when the attribute word is missing; paths or extensions that cannot be read just stay
// absent. The word holds the kind in bits 0 to 3, the compression in bits 4 and 5 (3 is stored as
// 0) and the status in bits 8 and 9: 0x0121 is Embedding, compression 2, status 1.
std::expected<model::BinDataEntry, DocInfoError> read_bin_data(std::span<const uint8_t> payload) {
    if (payload.size() < 2) return io_error(std::string(kShortReadText));
    ByteCursor c(payload);
    model::BinDataEntry e;
    e.attr = c.u16();
    switch (e.attr & 0x0F) {
        case 1: e.data_type = model::BinDataType::Embedding; break;
        case 2: e.data_type = model::BinDataType::Storage; break;
        default: e.data_type = model::BinDataType::Link; break;
    }
    const uint8_t compression = (e.attr >> 4) & 0x03;
    e.compression = compression == 3 ? 0 : compression;
    e.status = (e.attr >> 8) & 0x03;
    if (e.data_type == model::BinDataType::Link) {
        e.abs_path = read_optional_string(c);
        e.rel_path = read_optional_string(c);
    } else {
        e.id = c.u16();
        e.extension = read_optional_string(c);
    }
    return e;
}

// Bits of the first byte tell which parts follow the name, in this order: 0x80 a substitute font,
// 0x40 ten bytes of type info, 0x20 a default name. Only an unreadable main name is an error.
std::expected<model::FontFace, DocInfoError> read_face_name(std::span<const uint8_t> payload) {
    ByteCursor c(payload);
    model::FontFace f;
    const uint8_t prop = c.u8();
    f.font_type = prop & 0x03;
    auto name = read_utf16_string(c);
    if (!name) return io_error(name.error().text);
    f.name = std::move(*name);
    if (prop & 0x80) {
        const uint8_t kind = c.u8();
        if (auto sub = read_optional_string(c)) {
            model::SubstituteFont s;
            s.name = *sub;
            s.font_type = kind;
            f.substitute = std::move(s);
            f.alt_name = std::move(*sub);
        }
    }
    if (prop & 0x40) {
        auto bytes = c.bytes(10);
        if (bytes.size() == 10) {
            std::array<uint8_t, 10> info{};
            std::copy(bytes.begin(), bytes.end(), info.begin());
            f.type_info = info;
        }
    }
    if (prop & 0x20) f.default_name = read_optional_string(c);
    return f;
}

model::BorderLine read_border_line(ByteCursor& c, bool clamp_type) {
    model::BorderLine b;
    const uint8_t t = c.u8();
    b.line_type = clamp_type ? model::border_line_type_from_stored(t) : t;
    b.width = c.u8();
    b.color = c.u32();
    return b;
}

// The fill comes last because its length varies, and is read from where the diagonal ends. The
// diagonal keeps its raw type byte, while the sides pass theirs through
// border_line_type_from_stored. center_line is derived from attr, not stored.
model::BorderFill read_border_fill(std::span<const uint8_t> payload) {
    ByteCursor c(payload);
    model::BorderFill b;
    b.attr = c.u16();
    for (auto& line : b.borders) line = read_border_line(c, true);
    b.diagonal = read_border_line(c, false);
    b.fill = read_fill_info(c);
    b.center_line = model::border_fill_center_line(b.attr);
    return b;
}

// The arrays are stored whole, one after another, so the loops must keep this order. The attribute
// word is decoded last, once it has been read.
model::CharShape read_char_shape(std::span<const uint8_t> payload) {
    ByteCursor c(payload);
    model::CharShape s;
    for (auto& v : s.font_ids) v = c.u16();
    for (auto& v : s.ratios) v = c.u8(100);
    for (auto& v : s.spacings) v = c.i8();
    for (auto& v : s.rel_sizes) v = c.u8(100);
    for (auto& v : s.offsets) v = c.i8();
    s.base_size = c.i32(1000);
    s.attr = c.u32();
    s.shadow_offset_x = c.i8();
    s.shadow_offset_y = c.i8();
    s.text_color = c.u32();
    s.underline_color = c.u32();
    s.shade_color = c.u32(0xFFFFFF);
    s.shadow_color = c.u32(0xB2B2B2);
    if (c.has(2)) {
        s.border_fill_id = c.u16();
        if (c.has(4)) s.strikeout_color = c.u32();
    }
    model::decode_char_shape_attr(s);
    return s;
}

model::TabDef read_tab_def(std::span<const uint8_t> payload) {
    ByteCursor c(payload);
    model::TabDef t;
    t.attr = c.u32();
    t.auto_left = t.attr & 1;
    t.auto_right = (t.attr >> 1) & 1;
    // The size test keeps payload.size() - 8 from wrapping below zero. An entry takes 8 bytes, so
    // the announced count is cut to what fits: 30 bytes announcing 5 tabs give (30 - 8) / 8 = 2,
    // and each entry read is complete.
    if (payload.size() >= 8) {
        const uint64_t count = std::min<uint64_t>(c.u32(), (payload.size() - 8) / 8);
        t.tabs.reserve(static_cast<size_t>(count));
        for (uint64_t i = 0; i < count; ++i) {
            model::TabItem item;
            item.position = c.i32();
            item.tab_type = c.u8();
            item.leader = c.u8();
            c.skip(2);
            t.tabs.push_back(item);
        }
    }
    return t;
}

// Each of the seven levels is a fixed head followed by a counted format string, so where a level
// starts depends on the string lengths before it. The start numbers follow all seven levels and
// default to 1.
model::Numbering read_numbering(std::span<const uint8_t> payload) {
    ByteCursor c(payload);
    model::Numbering n;
    for (size_t level = 0; level < 7; ++level) {
        model::ParaHead& h = n.heads[level];
        h.attr = c.u32();
        h.number_format = static_cast<uint8_t>((h.attr >> 5) & 0x1F);
        h.width_adjust = c.i16();
        h.text_offset = c.i16();
        h.char_shape_id = c.u32();
        const uint16_t len = c.u16();
        std::string& text = n.level_formats[level];
        for (uint16_t k = 0; k < len; ++k) {
            // A string that runs past the payload keeps the units read so far. Moving to the end
            // drops a stray odd byte, so the remaining levels and start numbers take defaults and
            // not misread data.
            if (!c.has(2)) {
                c.seek(c.size());
                break;
            }
            const uint16_t unit = c.u16();
            // Units are converted one by one, so a surrogate half has no character of its own and
            // is dropped, as zero units are.
            if (unit == 0 || (unit >= 0xD800 && unit <= 0xDFFF)) continue;
            base::append_utf8(text, unit);
        }
    }
    n.start_number = c.u16(1);
    for (auto& v : n.level_start_numbers) v = c.u32(1);
    return n;
}

model::Bullet read_bullet(std::span<const uint8_t> payload) {
    ByteCursor c(payload);
    model::Bullet b;
    b.attr = c.u32();
    b.width_adjust = c.i16();
    b.text_offset = c.i16();
    b.char_shape_id = c.u32();
    // An absent bullet character reads as U+2022, while a surrogate half becomes U+25CF. For the
    // check character further down, both cases give 0.
    const uint16_t ch = c.u16(0x2022);
    b.bullet_char = (ch >= 0xD800 && ch <= 0xDFFF) ? U'\u25CF' : char32_t{ch};
    b.image_bullet_id = c.i32();
    for (auto& v : b.image_bullet) v = c.u8();
    const uint16_t check = c.u16();
    b.check_bullet_char = (check >= 0xD800 && check <= 0xDFFF) ? 0 : char32_t{check};
    return b;
}

model::ParaShape read_para_shape(std::span<const uint8_t> payload) {
    ByteCursor c(payload);
    model::ParaShape p;
    p.attr1 = c.u32();
    p.margin_left = c.i32();
    p.margin_right = c.i32();
    p.indent = c.i32();
    p.spacing_before = c.i32();
    p.spacing_after = c.i32();
    p.line_spacing = c.i32(160);
    p.tab_def_id = c.u16();
    p.num_id = c.u16();
    p.border_fill_id = c.u16();
    for (auto& v : p.border_spacing) v = c.i16();
    if (c.has(4)) {
        p.attr2 = c.u32();
        if (c.has(4)) {
            p.attr3 = c.u32();
            if (c.has(4)) p.line_spacing2 = c.u32();
        }
    }
    model::decode_para_shape_attr1(p);
    return p;
}

std::expected<model::Style, DocInfoError> read_style(std::span<const uint8_t> payload) {
    ByteCursor c(payload);
    model::Style s;
    auto name = read_doc_info_string(c);
    if (!name) return std::unexpected(name.error());
    s.name = std::move(*name);
    auto english = read_doc_info_string(c);
    if (!english) return std::unexpected(english.error());
    s.english_name = std::move(*english);
    s.kind = c.u8();
    s.next_style_id = c.u8();
    s.lang_id = c.i16(1042);
    s.para_shape_id = c.u16();
    s.char_shape_id = c.u16();
    return s;
}

// The fields take 22 bytes, the least parse_doc_info accepts before calling this, so none falls
// back to a default.
model::MemoShape read_memo_shape(std::span<const uint8_t> payload, uint32_t id) {
    ByteCursor c(payload);
    model::MemoShape m;
    m.width = c.u32();
    m.line_type = c.u8();
    m.line_width = c.u8();
    m.line_color = c.u32();
    m.fill_color = c.u32();
    m.active_color = c.u32();
    m.extra_value = c.u32();
    m.memo_type = "NOMAL";
    m.id = id;
    return m;
}

}  // namespace

// The kind word is a set of flags: 1 solid, 4 gradient, 2 image, with the parts stored in that
// order. Several may be set; each part is kept and fill_type names the last one read, so kind 5
// fills both solid and gradient and reports Gradient.
model::FillInfo read_fill_info(ByteCursor& c) {
    model::FillInfo f;
    const uint32_t kind = c.u32();
    if (kind == 0) {
        skip_within(c, 4);
        return f;
    }
    if (kind & 0x1) {
        model::SolidFill s;
        s.background_color = c.u32(0xFFFFFF);
        s.pattern_color = c.u32();
        s.pattern_type = c.i32(-1);
        f.solid = s;
        f.fill_type = model::FillType::Solid;
    }
    if (kind & 0x4) {
        model::GradientFill g;
        g.kind = c.u8(1);
        // Angle, centre and step take 32 bits each, but only the low 16 are kept, as a signed
        // value: 0xFFFFFFF6 gives -10.
        g.angle = static_cast<int16_t>(c.u32() & 0xFFFF);
        g.center_x = static_cast<int16_t>(c.u32(50) & 0xFFFF);
        g.center_y = static_cast<int16_t>(c.u32(50) & 0xFFFF);
        g.step = static_cast<int16_t>(c.u32() & 0xFFFF);
        // A missing count differs from a count of 0: the first gives two zero colours and moves
        // the cursor to the end, the second gives an empty colour list.
        const std::optional<uint32_t> count = c.try_u32();
        if (!count) {
            c.seek(c.size());
            g.colors = {0, 0};
        } else {
            // At most 64 positions and colours are kept; the rest of a longer
            // list is skipped so the fields after it stay aligned.
            const uint32_t kept = std::min<uint32_t>(*count, 64);
            const uint64_t dropped_bytes = (uint64_t{*count} - kept) * 4;
            // Positions are present only for three or more colours; with fewer, the colours follow
            // the count directly. A count of 70 keeps 64 positions and skips 6 * 4 = 24 bytes,
            // then does the same for the colours.
            if (*count >= 3) {
                g.positions.reserve(kept);
                for (uint32_t i = 0; i < kept; ++i) g.positions.push_back(c.i32());
                c.skip(static_cast<size_t>(std::min<uint64_t>(dropped_bytes, c.remaining())));
            }
            g.colors.reserve(kept);
            for (uint32_t i = 0; i < kept; ++i) g.colors.push_back(c.u32());
            c.skip(static_cast<size_t>(std::min<uint64_t>(dropped_bytes, c.remaining())));
        }
        f.gradient = std::move(g);
        f.fill_type = model::FillType::Gradient;
    }
    if (kind & 0x2) {
        model::ImageFill img;
        const uint8_t mode = c.u8();
        img.mode = (mode >= 1 && mode <= 15) ? static_cast<model::ImageFillMode>(mode) : model::ImageFillMode::TileAll;
        img.brightness = c.i8();
        img.contrast = c.i8();
        img.effect = c.u8();
        img.bin_id = c.u16();
        f.image = img;
        f.fill_type = model::FillType::Image;
    }
    const uint32_t extra = c.u32();
    if (extra != 0) {
        if (f.gradient)
            f.gradient->step_center = c.u8();
        else
            skip_within(c, extra);
    }
    // One alpha byte follows per flagged part, in the order of the parts. Each is read even when
    // alpha is already set, to keep the cursor aligned. The first nonzero one wins: bytes 0 and 80
    // for kind 5 give 80.
    if (kind & 0x1) f.alpha = c.u8();
    if (kind & 0x4) {
        const uint8_t a = c.u8();
        if (f.alpha == 0) f.alpha = a;
    }
    if (kind & 0x2) {
        const uint8_t a = c.u8();
        if (f.alpha == 0) f.alpha = a;
    }
    return f;
}

std::expected<std::string, DocInfoError> read_doc_info_string(ByteCursor& c) {
    auto count = c.try_u16();
    // Halving the bytes left ignores an odd last byte: 3 units with 5 bytes left fail, as 5 / 2 =
    // 2. On failure the cursor goes to the end, so no later field is read from inside the string.
    if (!count || c.remaining() / 2 < *count) {
        c.seek(c.size());
        return io_error(std::string(kShortReadText));
    }
    const std::string decoded = base::utf16le_to_utf8_lossy(c.bytes(size_t{*count} * 2));
    std::string out;
    out.reserve(decoded.size());
    replace_xml_invalid_chars(decoded, out);
    return out;
}

void replace_xml_invalid_chars(std::string_view text, std::string& out) {
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t start = pos;
        const char32_t cp = base::decode_utf8(text, pos);
        const bool bad = (cp < 0x20 && cp != 0x09 && cp != 0x0A && cp != 0x0D) || cp == 0xFFFE || cp == 0xFFFF;
        if (bad)
            base::append_utf8(out, U'\uFFFD');
        else
            out.append(text.substr(start, pos - start));
    }
}

namespace {

// Appends a record's reading, which keeps the record's payload.
template <typename T>
void push_kept(std::vector<T>& list, T item, const HwpRecord& r) {
    item.raw_data = keep_payload(r);
    list.push_back(std::move(item));
}

// Room for the announced number of entries, never more than there are
// records left to read.
template <typename T>
void reserve_announced(std::vector<T>& list, uint32_t announced, size_t records_left) {
    // The announced count comes from the data and is only a hint. The cap keeps a huge value from
    // reserving that much memory, and a list can still grow past the reserve.
    list.reserve(std::min<size_t>(announced, records_left));
}

}  // namespace

std::expected<ParsedDocInfo, DocInfoError> parse_doc_info(std::span<const uint8_t> stream) {
    // Copies the bytes so that the payload slices kept in raw_data refer to shared storage and not
    // to the caller's span.
    return parse_doc_info(model::make_shared_bytes(model::Bytes(stream.begin(), stream.end())));
}

std::expected<ParsedDocInfo, DocInfoError> parse_doc_info(const model::SharedBytes& stream) {
    auto records = read_records(stream);
    if (!records) return std::unexpected(DocInfoError{DocInfoError::RecordError{model::to_string(records.error())}});

    ParsedDocInfo out;
    model::DocInfo& info = out.doc_info;
    // Each language gets its list up front, so indexing by lang is valid whatever records follow.
    info.font_faces.resize(model::kFontLanguageCount);
    std::array<uint32_t, 16> id_counts{};
    std::array<uint32_t, model::kFontLanguageCount> font_counters{};
    size_t lang = 0;

    for (const HwpRecord& r : *records) {
        const std::span<const uint8_t> payload = r.data;
        switch (r.tag_id) {
            case tags::DOCUMENT_PROPERTIES:
                out.doc_properties = read_document_properties(payload);
                out.doc_properties.raw_data = keep_payload(r);
                break;
            case tags::ID_MAPPINGS: {
                ByteCursor c(payload);
                for (size_t i = 0; i < 15; ++i) id_counts[i] = c.u32();
                id_counts[15] = c.has(4) ? c.u32() : 0;
                info.bullet_count = id_counts[12];
                info.memo_shape_count = id_counts[15];
                const size_t left = records->size();
                reserve_announced(info.bin_data_list, id_counts[0], left);
                for (size_t k = 0; k < model::kFontLanguageCount; ++k)
                    reserve_announced(info.font_faces[k], id_counts[1 + k], left);
                reserve_announced(info.border_fills, id_counts[8], left);
                reserve_announced(info.char_shapes, id_counts[9], left);
                reserve_announced(info.tab_defs, id_counts[10], left);
                reserve_announced(info.numberings, id_counts[11], left);
                reserve_announced(info.bullets, id_counts[12], left);
                reserve_announced(info.para_shapes, id_counts[13], left);
                reserve_announced(info.styles, id_counts[14], left);
                reserve_announced(info.memo_shapes, id_counts[15], left);
                break;
            }
            case tags::BIN_DATA: {
                auto e = read_bin_data(payload);
                if (!e) return std::unexpected(e.error());
                e->raw_data = keep_payload(r);
                info.bin_data_list.push_back(std::move(*e));
                break;
            }
            case tags::FACE_NAME: {
                auto face = read_face_name(payload);
                if (!face) return std::unexpected(face.error());
                // A face does not name its language; its place in the stream decides. Languages
                // that have received their announced number are passed over: with counts 2, 0, 3
                // the first two faces go to language 0 and the third goes to language 2.
                face->raw_data = keep_payload(r);
                while (lang < model::kFontLanguageCount && font_counters[lang] >= id_counts[1 + lang]) ++lang;
                // Faces beyond the sum of the counts are read but not stored, and they do not go
                // to extra_records either.
                if (lang < model::kFontLanguageCount) {
                    info.font_faces[lang].push_back(std::move(*face));
                    ++font_counters[lang];
                }
                break;
            }
            case tags::BORDER_FILL: push_kept(info.border_fills, read_border_fill(payload), r); break;
            case tags::CHAR_SHAPE: push_kept(info.char_shapes, read_char_shape(payload), r); break;
            case tags::TAB_DEF: push_kept(info.tab_defs, read_tab_def(payload), r); break;
            case tags::NUMBERING: push_kept(info.numberings, read_numbering(payload), r); break;
            case tags::BULLET: push_kept(info.bullets, read_bullet(payload), r); break;
            case tags::PARA_SHAPE: push_kept(info.para_shapes, read_para_shape(payload), r); break;
            case tags::STYLE: {
                auto s = read_style(payload);
                if (!s) return std::unexpected(s.error());
                s->raw_data = keep_payload(r);
                info.styles.push_back(std::move(*s));
                break;
            }
            case tags::MEMO_SHAPE:
                // Ids start at 1 and follow the list order. A shorter payload uses up no id and
                // falls through to be kept raw.
                if (payload.size() >= 22) {
                    push_kept(info.memo_shapes,
                              read_memo_shape(payload, static_cast<uint32_t>(info.memo_shapes.size() + 1)), r);
                    break;
                }
                [[fallthrough]];
            default: info.extra_records.push_back(model::RawRecord{r.tag_id, r.level, keep_payload(r)}); break;
        }
    }
    return out;
}

}  // namespace drel::parser

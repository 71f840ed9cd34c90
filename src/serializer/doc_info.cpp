/*
 * Writes the document-information records of an HWP model as one byte stream, reusing bytes kept
 * from reading wherever they still hold. serialize_doc_info returns the whole kept stream if it
 * can; otherwise it writes the document properties, the item counts, one record per list item and
 * last the extra records. Each list item passes through append_item, which copies its kept payload
 * or calls the builder for its type. Builders that write text do so through Texts, so an over-long
 * string ends as an error naming the record. The counts come from the same lists that are written
 * after them, so the two must change together.
 */
#include "serializer/doc_info.h"

#include <fmt/format.h>

#include "parser/record.h"

namespace drel::serializer {
namespace {

namespace tags = parser::tags;

// Replaces `mask` bits of `word` at `shift` by `value`.
template <typename W>
W with_bits(W word, int shift, uint32_t mask, uint32_t value) {
    // The value is masked before shifting, so an oversized one loses its high bits instead of
    // spilling into neighbouring fields. With word 0x32, shift 4, mask 3 and value 1, bits 4-5 are
    // cleared to give 0x02, then 0x10 is added: 0x12.
    return static_cast<W>((word & ~(W(mask) << shift)) | (W(value & mask) << shift));
}

// Texts of one payload; remembers the first that had to be cut.
struct Texts {
    // Refers to the builder's own buffer, so numbers written directly and texts put here land in
    // call order.
    Buffer& out;
    // Points at the caller's label without copying it until finish(), so labels must outlive this
    // object; the builders pass string literals.
    const char* cut = nullptr;
    void put(std::string_view text, const char* what) {
        // The write comes first in the condition, so later texts are still written after one was
        // cut, while the first label stays.
        if (!write_hwp_string(out, text) && !cut) cut = what;
    }
    std::expected<Buffer, std::string> finish() {
        if (cut) return std::unexpected(std::string(cut));
        // `out` is a reference, so without the move the buffer would be copied. The builder's
        // buffer is emptied by this, so finish() has to be the last step.
        return std::move(out);
    }
};

void write_border_line(Buffer& b, const model::BorderLine& line) {
    write_u8(b, line.line_type);
    write_u8(b, line.width);
    write_u32(b, line.color);
}

// The 12-byte head shared by numbering levels and bullets; a change here alters both records.
void write_para_head(Buffer& b, uint32_t attr, int16_t width_adjust, int16_t text_offset, uint32_t char_shape_id) {
    write_u32(b, attr);
    write_i16(b, width_adjust);
    write_i16(b, text_offset);
    write_u32(b, char_shape_id);
}

// What the reader makes of a BIN_DATA attribute word.
model::BinDataType bin_data_kind_of(uint16_t attr) {
    // Only the low four bits count. Values other than 1 and 2 read as a link, so an attribute word
    // ending in 5 agrees with a Link entry and bin_data_attr leaves it alone.
    switch (attr & 0x0F) {
        case 1: return model::BinDataType::Embedding;
        case 2: return model::BinDataType::Storage;
        default: return model::BinDataType::Link;
    }
}

// The kept BIN_DATA payload still says what the entry's fields say, and the
// item name it gives is one the container holds as it is.
bool bin_data_payload_kept(const model::BinDataEntry& e) {
    // Two bytes are the least that can hold the attribute word read next.
    if (!e.raw_data || e.raw_data->size() < 2) return false;
    // The word is stored low byte first: bytes 0x11 0x01 give 0x0111.
    const uint16_t held = static_cast<uint16_t>((*e.raw_data)[0] | ((*e.raw_data)[1] << 8));
    if (held != bin_data_attr(e)) return false;
    // A link has no extension to check. For other kinds, an extension such as "p-ng" cleans to
    // "png", differs from what is held, and so makes the record be rebuilt with the cleaned name.
    return e.data_type == model::BinDataType::Link || !e.extension ||
           clean_bin_data_extension(*e.extension) == *e.extension;
}

// Appends one record built from a kept payload or a builder's result.
template <typename Item, typename Build>
std::expected<void, SerializeError> append_item(Buffer& out, uint16_t tag, const Item& item, std::string_view what,
                                                size_t index, Build&& build, bool use_kept = true) {
    // With use_kept false the record is rebuilt even though a payload is held; BIN_DATA entries
    // use this when their fields have moved away from the kept bytes.
    if (use_kept && item.raw_data) {
        append_record(out, tag, 1, item.raw_data->span());
        return {};
    }
    auto payload = build(item);
    // Builders without text return a plain Buffer, which has no error to test, so the choice must
    // be made at compile time for both kinds to share this template.
    if constexpr (std::is_same_v<decltype(payload), Buffer>) {
        append_record(out, tag, 1, payload);
    } else {
        // The error text is the label given to Texts::put. A long name in the fourth style reads
        // "DocInfo STYLE 3: name is longer than ...", as the index counts from 0.
        if (!payload)
            return std::unexpected(SerializeError::unsupported(fmt::format(
                "DocInfo {} {}: {} is longer than an HWP string holds ({} UTF-16 units)", what, index,
                payload.error(), kMaxHwpStringUnits)));
        append_record(out, tag, 1, *payload);
    }
    return {};
}

template <typename Item, typename Build>
std::expected<void, SerializeError> append_list(Buffer& out, uint16_t tag, const std::vector<Item>& items,
                                                std::string_view what, Build&& build) {
    // Stops at the first item that fails. Records appended before it stay in `out`, which the
    // caller then drops.
    for (size_t i = 0; i < items.size(); ++i)
        if (auto r = append_item(out, tag, items[i], what, i, build); !r) return r;
    return {};
}

size_t extra_records_of(const model::DocInfo& info, uint16_t tag) {
    size_t n = 0;
    for (const auto& r : info.extra_records) n += r.tag_id == tag;
    return n;
}

}  // namespace

// Keeps ASCII letters, digits and underscore, drops everything else and stops growing at 23
// characters: "tar.gz" becomes "targz". The result may be empty.
std::string clean_bin_data_extension(std::string_view extension) {
    std::string out;
    for (char c : extension) {
        const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        if (keep && out.size() < 23) out.push_back(c);
    }
    return out;
}

uint16_t bin_data_attr(const model::BinDataEntry& e) {
    uint16_t attr = e.attr;
    // The kind bits are rewritten only when they read as another kind, so an unusual held value
    // with the same meaning survives unchanged.
    if (bin_data_kind_of(attr) != e.data_type) attr = with_bits(attr, 0, 0x0F, static_cast<uint32_t>(e.data_type));
    // A held compression value of 3 reads as 0. Thus 0x31 stays 0x31 when the entry's compression
    // is 0, but becomes 0x11 when it is 1.
    const uint32_t held_compression = (attr >> 4) & 3;
    if ((held_compression == 3 ? 0 : held_compression) != e.compression) attr = with_bits(attr, 4, 3, e.compression);
    // Status is written over bits 8-9 unconditionally; bits 6-7 and 10-15 go out as held.
    return with_bits(attr, 8, 3, e.status);
}

bool doc_info_stream_kept(const model::DocInfo& info) {
    // The whole stream can be reused only if nothing was marked as modified and the bytes are
    // there.
    if (info.modified || !info.raw_stream) return false;
    // Entries are checked even in an unmodified document: a single one without a usable payload
    // forces the full rebuild, in which other items still reuse their own kept bytes.
    for (const auto& e : info.bin_data_list)
        if (!bin_data_payload_kept(e)) return false;
    return true;
}

// ---- Payload builders ----------------------------------------------------------

Buffer doc_properties_payload(const model::DocProperties& p) {
    // A kept payload wins outright here; the fields are not compared with it.
    if (p.raw_data) return p.raw_data->to_bytes();
    Buffer b;
    b.reserve(26);
    // Seven 16-bit values in record order, 14 bytes, followed by three 32-bit caret values for 26
    // in all.
    for (uint16_t v : {p.section_count, p.page_start_num, p.footnote_start_num, p.endnote_start_num,
                       p.picture_start_num, p.table_start_num, p.equation_start_num})
        write_u16(b, v);
    write_u32(b, p.caret_list_id);
    write_u32(b, p.caret_para_id);
    write_u32(b, p.caret_char_pos);
    return b;
}

Buffer id_mappings_payload(const model::DocInfo& info) {
    Buffer b;
    b.reserve(64);
    write_u32(b, static_cast<uint32_t>(info.bin_data_list.size()));
    // A language without a face list still writes 0, since the counts are told apart by position
    // alone.
    for (size_t k = 0; k < model::kFontLanguageCount; ++k)
        write_u32(b, static_cast<uint32_t>(k < info.font_faces.size() ? info.font_faces[k].size() : 0));
    write_u32(b, static_cast<uint32_t>(info.border_fills.size()));
    write_u32(b, static_cast<uint32_t>(info.char_shapes.size()));
    write_u32(b, static_cast<uint32_t>(info.tab_defs.size()));
    write_u32(b, static_cast<uint32_t>(info.numberings.size()));
    // The records the stream holds: modelled ones and kept raw ones alike.
    write_u32(b, static_cast<uint32_t>(info.bullets.size() + extra_records_of(info, tags::BULLET)));
    write_u32(b, static_cast<uint32_t>(info.para_shapes.size()));
    write_u32(b, static_cast<uint32_t>(info.styles.size()));
    // Two modelled memo shapes and one extra MEMO_SHAPE record give 3, matching the records
    // written by the end of the stream.
    write_u32(b, static_cast<uint32_t>(info.memo_shapes.size() + extra_records_of(info, tags::MEMO_SHAPE)));
    return b;
}

std::expected<Buffer, std::string> bin_data_payload(const model::BinDataEntry& e) {
    Buffer b;
    Texts texts{b};
    // Uses the same function that bin_data_payload_kept compares against, so both agree on what
    // the entry's attribute word is.
    write_u16(b, bin_data_attr(e));
    if (e.data_type == model::BinDataType::Link) {
        // A missing path is written as an empty string, which keeps the relative path in second
        // place.
        texts.put(e.abs_path.value_or(""), "absolute path");
        texts.put(e.rel_path.value_or(""), "relative path");
    } else {
        write_u16(b, e.id);
        // Without an extension the record ends here, so that the reader
        // names the item as this writer does ("dat" or "OLE").
        if (e.extension) texts.put(clean_bin_data_extension(*e.extension), "extension");
    }
    return texts.finish();
}

std::expected<Buffer, std::string> face_name_payload(const model::FontFace& f) {
    // The alternate font: the alternate name as read (even an empty one),
    // else a substitute face with a name.
    const std::string* alt = nullptr;
    if (f.alt_name)
        alt = &*f.alt_name;
    else if (f.substitute && !f.substitute->name.empty())
        alt = &f.substitute->name;
    // The low two bits carry the font type and the high bits announce which optional parts follow.
    // Type 1 with an alternate and a default name gives 0x01 | 0x20 | 0x80 = 0xA1.
    uint8_t attr = f.font_type & 0x03;
    if (f.default_name) attr |= 0x20;
    if (f.type_info) attr |= 0x40;
    if (alt) attr |= 0x80;
    Buffer b;
    Texts texts{b};
    write_u8(b, attr);
    texts.put(f.name, "name");
    if (alt) {
        // The substitute's type applies only when the alternate name is its name; an alternate
        // name of another face takes this font's own type.
        write_u8(b, f.substitute && f.substitute->name == *alt ? f.substitute->font_type : (f.font_type & 0x03));
        texts.put(*alt, "alternate name");
    }
    // The order is alternate name, type info, default name, which is not the order of the flag
    // bits.
    if (f.type_info) write_bytes(b, *f.type_info);
    if (f.default_name) texts.put(*f.default_name, "default name");
    return texts.finish();
}

void write_fill_info(Buffer& b, const model::FillInfo& f) {
    using model::FillType;
    // The kind word names the fill's kind and every part the fill holds, in
    // the reader's order: solid, gradient, image. A fill of no kind that
    // still holds a part (an HWPX brush without a face colour) keeps it.
    uint32_t kind = 0;
    if (f.fill_type == FillType::Solid || f.solid) kind |= 0x1;
    if (f.fill_type == FillType::Image || f.image) kind |= 0x2;
    if (f.fill_type == FillType::Gradient || f.gradient) kind |= 0x4;
    write_u32(b, kind);
    // An empty fill is just two zero words, with no alpha bytes after them.
    if (kind == 0) {
        write_u32(b, 0);
        return;
    }
    if (kind & 0x1) {
        // The kind may say solid while no solid part is held. Default values then fill the place,
        // so the bytes match the announced kind; gradient and image do the same.
        const model::SolidFill s = f.solid.value_or(model::SolidFill{});
        write_u32(b, s.background_color);
        write_u32(b, s.pattern_color);
        write_i32(b, s.pattern_type);
    }
    if (kind & 0x4) {
        const model::GradientFill g = f.gradient.value_or(model::GradientFill{});
        write_u8(b, static_cast<uint8_t>(g.kind));
        write_i32(b, g.angle);
        write_i32(b, g.center_x);
        write_i32(b, g.center_y);
        write_i32(b, g.step);
        const size_t count = g.colors.size();
        write_u32(b, static_cast<uint32_t>(count));
        // Positions are present only for three or more colours and come before the colours. Five
        // colours without a full set get 0, 25, 50, 75, 100; four get 0, 33, 66, 100. The guard
        // also keeps the divisor above zero.
        if (count > 2) {
            // One position per colour: those held, or evenly spaced from 0
            // to 100 when they are not all there.
            for (size_t i = 0; i < count; ++i)
                write_i32(b, g.positions.size() == count ? g.positions[i]
                                                         : static_cast<int32_t>(i * 100 / (count - 1)));
        }
        for (uint32_t c : g.colors) write_u32(b, c);
    }
    if (kind & 0x2) {
        const model::ImageFill img = f.image.value_or(model::ImageFill{});
        write_u8(b, static_cast<uint8_t>(img.mode));
        write_i8(b, img.brightness);
        write_i8(b, img.contrast);
        write_u8(b, img.effect);
        write_u16(b, img.bin_id);
    }
    if (kind & 0x4) {
        // The 1 announces the single step_center byte that follows; fills without a gradient write
        // 0 and no byte.
        write_u32(b, 1);
        write_u8(b, f.gradient ? f.gradient->step_center : 0);
    } else {
        write_u32(b, 0);
    }
    // One alpha byte per part, in the same order.
    for (uint32_t bit : {0x1u, 0x4u, 0x2u})
        if (kind & bit) write_u8(b, f.alpha);
}

Buffer border_fill_payload(const model::BorderFill& bf) {
    Buffer b;
    write_u16(b, bf.attr);
    for (const auto& line : bf.borders) write_border_line(b, line);
    write_border_line(b, bf.diagonal);
    write_fill_info(b, bf.fill);
    return b;
}

Buffer char_shape_payload(const model::CharShape& cs) {
    // The held attribute word with each field written over its bits; bits
    // whose reading already gives the field's value stay as held.
    uint32_t a = cs.attr;
    a = with_bits(a, 0, 1, cs.italic);
    a = with_bits(a, 1, 1, cs.bold);
    // The record stores underline type 1 as 1 and type 2 as 3. A held 2 reads as type 0, so it is
    // left in place while underline_type is 0.
    const uint32_t held_underline = (a >> 2) & 3;
    const uint8_t held_type = held_underline == 1 ? 1 : held_underline == 3 ? 2 : 0;
    if (held_type != cs.underline_type)
        a = with_bits(a, 2, 3, cs.underline_type == 1 ? 1 : cs.underline_type == 2 ? 3 : 0);
    a = with_bits(a, 4, 0xF, cs.underline_shape);
    a = with_bits(a, 8, 7, cs.outline_type);
    a = with_bits(a, 11, 3, cs.shadow_type);
    a = with_bits(a, 13, 1, cs.emboss);
    a = with_bits(a, 14, 1, cs.engrave);
    a = with_bits(a, 15, 1, cs.superscript);
    a = with_bits(a, 16, 1, cs.subscript);
    // Tests bits 19-20 of the three-bit field at 18, so field values 2 to 7 mean struck out and 1
    // does not. Switching on writes 2, which sets bit 19; switching off clears all three bits.
    const bool held_strikeout = (a & 0x180000) != 0;
    if (cs.strikeout && !held_strikeout) a = with_bits(a, 18, 7, 2);
    if (!cs.strikeout && held_strikeout) a = with_bits(a, 18, 7, 0);
    a = with_bits(a, 21, 0xF, cs.sym_mark);
    a = with_bits(a, 25, 1, cs.use_font_space);
    a = with_bits(a, 26, 0xF, cs.strikeout_shape);
    // Bits 17 and 31 are covered by no field and leave as they were in cs.attr.
    a = with_bits(a, 30, 1, cs.use_kerning);

    Buffer b;
    b.reserve(74);
    // Each array is written whole before the next starts, not grouped by language.
    for (uint16_t v : cs.font_ids) write_u16(b, v);
    for (uint8_t v : cs.ratios) write_u8(b, v);
    for (int8_t v : cs.spacings) write_i8(b, v);
    for (uint8_t v : cs.rel_sizes) write_u8(b, v);
    for (int8_t v : cs.offsets) write_i8(b, v);
    write_i32(b, cs.base_size);
    write_u32(b, a);
    write_i8(b, cs.shadow_offset_x);
    write_i8(b, cs.shadow_offset_y);
    write_u32(b, cs.text_color);
    write_u32(b, cs.underline_color);
    write_u32(b, cs.shade_color);
    write_u32(b, cs.shadow_color);
    write_u16(b, cs.border_fill_id);
    write_u32(b, cs.strikeout_color);
    return b;
}

Buffer tab_def_payload(const model::TabDef& t) {
    Buffer b;
    // Eight bytes for the attribute and count, then eight per tab: three tabs take 32.
    b.reserve(8 + 8 * t.tabs.size());
    uint32_t attr = with_bits(t.attr, 0, 1, t.auto_left);
    attr = with_bits(attr, 1, 1, t.auto_right);
    write_u32(b, attr);
    write_u32(b, static_cast<uint32_t>(t.tabs.size()));
    for (const auto& tab : t.tabs) {
        write_i32(b, tab.position);
        write_u8(b, tab.tab_type);
        write_u8(b, tab.leader);
        // Two zero bytes fill the entry up to its eight bytes.
        write_u16(b, 0);
    }
    return b;
}

std::expected<Buffer, std::string> numbering_payload(const model::Numbering& n) {
    Buffer b;
    Texts texts{b};
    for (size_t level = 0; level < 7; ++level) {
        const model::ParaHead& h = n.heads[level];
        // The number format replaces bits 5-9 of the held head attribute; format 8 becomes 0x100
        // there.
        write_para_head(b, with_bits(h.attr, 5, 0x1F, h.number_format), h.width_adjust, h.text_offset,
                        h.char_shape_id);
        texts.put(n.level_formats[level], "level format");
    }
    write_u16(b, n.start_number);
    for (uint32_t v : n.level_start_numbers) write_u32(b, v);
    return texts.finish();
}

Buffer bullet_payload(const model::Bullet& bu) {
    Buffer b;
    b.reserve(24);
    write_para_head(b, bu.attr, bu.width_adjust, bu.text_offset, bu.char_shape_id);
    // A character beyond 16 bits is replaced by U+25CF, a black circle, and one for the check
    // bullet below by 0. serialize_doc_info reports both, so its conditions must stay in step with
    // these.
    write_u16(b, bu.bullet_char <= 0xFFFF ? static_cast<uint16_t>(bu.bullet_char) : 0x25CF);
    write_i32(b, bu.image_bullet_id);
    write_bytes(b, bu.image_bullet);
    write_u16(b, bu.check_bullet_char <= 0xFFFF ? static_cast<uint16_t>(bu.check_bullet_char) : 0);
    return b;
}

Buffer para_shape_payload(const model::ParaShape& p) {
    const uint32_t a = model::compose_para_shape_attr1(p);

    Buffer b;
    b.reserve(54);
    write_u32(b, a);
    write_i32(b, p.margin_left);
    write_i32(b, p.margin_right);
    write_i32(b, p.indent);
    write_i32(b, p.spacing_before);
    write_i32(b, p.spacing_after);
    write_i32(b, p.line_spacing);
    write_u16(b, p.tab_def_id);
    write_u16(b, p.num_id);
    write_u16(b, p.border_fill_id);
    for (int16_t v : p.border_spacing) write_i16(b, v);
    write_u32(b, p.attr2);
    write_u32(b, p.attr3);
    write_u32(b, p.line_spacing2);
    return b;
}

std::expected<Buffer, std::string> style_payload(const model::Style& s) {
    Buffer b;
    Texts texts{b};
    texts.put(s.name, "name");
    texts.put(s.english_name, "English name");
    write_u8(b, s.kind);
    write_u8(b, s.next_style_id);
    // Every id as held, 0 included: the record has a place for it and a
    // reader takes it as it is.
    write_i16(b, s.lang_id);
    write_u16(b, s.para_shape_id);
    write_u16(b, s.char_shape_id);
    // A closing zero word that no model field supplies.
    write_u16(b, 0);
    return texts.finish();
}

Buffer memo_shape_payload(const model::MemoShape& m) {
    // The reader's layout: line type at 4, line width at 5.
    Buffer b;
    b.reserve(22);
    write_u32(b, m.width);
    write_u8(b, m.line_type);
    write_u8(b, m.line_width);
    write_u32(b, m.line_color);
    write_u32(b, m.fill_color);
    write_u32(b, m.active_color);
    write_u32(b, m.extra_value);
    return b;
}

// ---- The stream ----------------------------------------------------------------

std::expected<Buffer, SerializeError> serialize_doc_info(const model::HwpDocument& doc) {
    // Losses are gathered and dropped here; a caller that wants to report replaced characters
    // needs the other overload.
    LossReport losses;
    return serialize_doc_info(doc, losses);
}

std::expected<Buffer, SerializeError> serialize_doc_info(const model::HwpDocument& doc, LossReport& losses) {
    const model::DocInfo& info = doc.doc_info;
    // Returns a copy of the kept bytes and leaves `losses` untouched, since nothing is converted.
    if (doc_info_stream_kept(info)) return *info.raw_stream;

    Buffer out;
    // These two records sit at level 0, while append_item puts list items at level 1.
    append_record(out, tags::DOCUMENT_PROPERTIES, 0, doc_properties_payload(doc.doc_properties));
    append_record(out, tags::ID_MAPPINGS, 0, id_mappings_payload(info));
    for (size_t i = 0; i < info.bin_data_list.size(); ++i) {
        const auto& e = info.bin_data_list[i];
        // Not done through append_list, because each entry has to decide for itself whether its
        // kept payload may be used.
        if (auto r = append_item(out, tags::BIN_DATA, e, "BIN_DATA", i, bin_data_payload, bin_data_payload_kept(e)); !r)
            return std::unexpected(r.error());
    }
    // Face lists past the language limit are skipped, just as id_mappings_payload leaves them out
    // of the counts.
    for (size_t lang = 0; lang < std::min(info.font_faces.size(), model::kFontLanguageCount); ++lang)
        if (auto r = append_list(out, tags::FACE_NAME, info.font_faces[lang], fmt::format("FACE_NAME (language {})", lang),
                                 face_name_payload);
            !r)
            return std::unexpected(r.error());
    // Called on the spot, so the eight lists share one error check. They follow the order of the
    // counts in id_mappings_payload.
    auto lists = [&]() -> std::expected<void, SerializeError> {
        if (auto r = append_list(out, tags::BORDER_FILL, info.border_fills, "BORDER_FILL", border_fill_payload); !r)
            return r;
        if (auto r = append_list(out, tags::CHAR_SHAPE, info.char_shapes, "CHAR_SHAPE", char_shape_payload); !r)
            return r;
        if (auto r = append_list(out, tags::TAB_DEF, info.tab_defs, "TAB_DEF", tab_def_payload); !r) return r;
        if (auto r = append_list(out, tags::NUMBERING, info.numberings, "NUMBERING", numbering_payload); !r)
            return r;
        if (auto r = append_list(out, tags::BULLET, info.bullets, "BULLET", bullet_payload); !r) return r;
        if (auto r = append_list(out, tags::PARA_SHAPE, info.para_shapes, "PARA_SHAPE", para_shape_payload); !r)
            return r;
        if (auto r = append_list(out, tags::STYLE, info.styles, "STYLE", style_payload); !r) return r;
        return append_list(out, tags::MEMO_SHAPE, info.memo_shapes, "MEMO_SHAPE", memo_shape_payload);
    }();
    if (!lists) return std::unexpected(lists.error());
    for (size_t i = 0; i < info.bullets.size(); ++i) {
        const auto& bu = info.bullets[i];
        // A kept payload went out byte for byte, so no character was replaced in it.
        if (bu.raw_data) continue;
        for (char32_t c : {bu.bullet_char, bu.check_bullet_char})
            if (c > 0xFFFF)
                losses.push_back({"bullet character", std::nullopt, std::nullopt,
                                  fmt::format("BULLET {}: U+{:X} does not fit the record's 16-bit character", i,
                                              uint32_t(c))});
    }
    // Extra records keep their own tag, level and relative order, and follow all modelled items.
    for (const auto& r : info.extra_records) append_record(out, r.tag_id, r.level, r.data.span());
    return out;
}

}  // namespace drel::serializer

/*
 * Unpacks packed property words into separate fields, packs one of them again, and answers lookups
 * in the DocInfo tables. The decode functions leave the word itself alone, so a later change to a
 * paragraph field reaches the word only through compose_para_shape_attr1. The lookups return
 * pointers into DocInfo's own vectors, which dangle once a vector reallocates.
 */
#include "model/doc_info.h"

namespace drel::model {

// Bit 13 switches the line on, then bits 8 and 10 choose its direction: 0x2100 gives 1, 0x2400
// gives 2, and both or neither (0x2500, 0x2000) give 3.
uint8_t border_fill_center_line(uint16_t attr) {
    if (!(attr & 0x2000)) return 0;
    const bool b8 = attr & 0x0100;
    const bool b10 = attr & 0x0400;
    if (b8 && !b10) return 1;
    if (!b8 && b10) return 2;
    return 3;
}

void decode_char_shape_attr(CharShape& cs) {
    const uint32_t a = cs.attr;
    cs.italic = a & 1;
    cs.bold = (a >> 1) & 1;
    // The stored codes differ from the field's: stored 3 becomes 2, and stored 2 reads as no
    // underline.
    switch ((a >> 2) & 3) {
        case 1: cs.underline_type = 1; break;
        case 3: cs.underline_type = 2; break;
        default: cs.underline_type = 0; break;
    }
    cs.underline_shape = uint8_t((a >> 4) & 0xF);
    cs.outline_type = uint8_t((a >> 8) & 0x7);
    cs.shadow_type = uint8_t((a >> 11) & 0x3);
    cs.emboss = (a >> 13) & 1;
    cs.engrave = (a >> 14) & 1;
    cs.superscript = (a >> 15) & 1;
    cs.subscript = (a >> 16) & 1;
    // Either of bits 19 and 20 is enough.
    cs.strikeout = (a & 0x180000) != 0;
    cs.sym_mark = uint8_t((a >> 21) & 0xF);
    cs.use_font_space = (a >> 25) & 1;
    cs.strikeout_shape = uint8_t((a >> 26) & 0xF);
    cs.use_kerning = (a >> 30) & 1;
}

void decode_para_shape_attr1(ParaShape& ps) {
    const uint32_t a = ps.attr1;
    ps.line_spacing_type = LineSpacingType(a & 3);
    const uint32_t align = (a >> 2) & 7;
    ps.alignment = align <= 5 ? Alignment(align) : Alignment::Justify;
    ps.head_type = HeadType((a >> 23) & 3);
    ps.level = uint8_t((a >> 25) & 7);
}

uint32_t compose_para_shape_attr1(const ParaShape& ps) {
    // Clears the target bits before setting them, and masks the value so that an oversized one
    // cannot spill into neighbouring bits.
    auto with = [](uint32_t word, int shift, uint32_t mask, uint32_t value) {
        return (word & ~(mask << shift)) | ((value & mask) << shift);
    };
    uint32_t a = with(ps.attr1, 0, 3, static_cast<uint32_t>(ps.line_spacing_type));
    // Compares what the held bits read as, not the bits themselves: a held 6 with Justify (0)
    // stays 6, while a change to Left writes 1.
    const uint32_t held_align = (a >> 2) & 7;
    if ((held_align <= 5 ? held_align : 0) != static_cast<uint32_t>(ps.alignment))
        a = with(a, 2, 7, static_cast<uint32_t>(ps.alignment));
    a = with(a, 23, 3, static_cast<uint32_t>(ps.head_type));
    return with(a, 25, 7, ps.level);
}

const FontFace* DocInfo::font_face(size_t lang, size_t id) const {
    // The language test must come first, since the second test indexes with it.
    if (lang >= font_faces.size() || id >= font_faces[lang].size()) return nullptr;
    return &font_faces[lang][id];
}

const TrackChange* DocInfo::track_change(uint32_t id) const {
    for (const TrackChange& c : track_changes)
        if (c.id == id) return &c;
    return nullptr;
}

const TrackChangeAuthor* DocInfo::track_change_author(uint32_t author_id) const {
    for (const TrackChangeAuthor& a : track_change_authors)
        if (a.id == author_id) return &a;
    // Reached only when no id matched: with authors 5 and 9, id 2 gives the second. The lower
    // bound keeps 0 from wrapping in the subtraction.
    if (author_id >= 1 && author_id <= track_change_authors.size()) return &track_change_authors[author_id - 1];
    return nullptr;
}

}  // namespace drel::model

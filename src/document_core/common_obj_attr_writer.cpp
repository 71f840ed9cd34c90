/*
 * Serialises an object's placement attributes into little-endian bytes in a fixed field order.
 * When no attribute word is stored, one is packed from the separate fields, with two helpers
 * mapping the height reference and the text wrap to their codes. Nothing is kept between calls.
 */
#include "document_core/common_obj_attr_writer.h"

#include <algorithm>

#include "base/byte_cursor.h"
#include "base/utf.h"

namespace drel::core {

namespace {

// Any reference other than Paper or Page becomes 2, so the code fits in bits 18 and 19.
uint32_t height_rel_code(model::SizeRelTo r) {
    switch (r) {
        case model::SizeRelTo::Paper: return 0;
        case model::SizeRelTo::Page: return 1;
        default: return 2;
    }
}

uint32_t wrap_code(model::TextWrap w) {
    switch (w) {
        case model::TextWrap::TopAndBottom: return 1;
        case model::TextWrap::BehindText: return 2;
        case model::TextWrap::InFrontOfText: return 3;
        default: return 0;  // Square, Tight, Through
    }
}

}  // namespace

// The cast fields go in by enumerator value, so renumbering those enums changes the output. With
// Paper height, TopAndBottom wrap, treat_as_char set and all else zero, the word is 1 | 1 << 21 =
// 0x200001.
uint32_t compose_common_obj_attr_word(const model::CommonObjAttr& a) {
    uint32_t w = 0;
    if (a.treat_as_char) w |= 1u;
    w |= (static_cast<uint32_t>(a.vert_rel_to) & 3u) << 3;
    w |= (static_cast<uint32_t>(a.vert_align) & 7u) << 5;
    w |= (static_cast<uint32_t>(a.horz_rel_to) & 3u) << 8;
    w |= (static_cast<uint32_t>(a.horz_align) & 7u) << 10;
    if (a.flow_with_text) w |= 1u << 13;
    if (a.allow_overlap) w |= 1u << 14;
    w |= (static_cast<uint32_t>(a.width_rel_to) & 7u) << 15;
    w |= height_rel_code(a.height_rel_to) << 18;
    w |= wrap_code(a.text_wrap) << 21;
    w |= (static_cast<uint32_t>(a.text_flow) & 3u) << 24;
    return w;
}

std::vector<uint8_t> write_common_obj_attr(const model::CommonObjAttr& a) {
    std::vector<uint8_t> out;
    const std::u16string desc = base::utf8_to_utf16(a.description);
    // Capped once for both the length field and the loop, so they agree: 70000 units are written
    // as 65535, followed directly by the tail.
    const size_t units = std::min<size_t>(desc.size(), 0xFFFF);
    out.reserve(42 + 2 * units + a.raw_tail.size());
    base::put_le<uint32_t>(out, a.attr != 0 ? a.attr : compose_common_obj_attr_word(a));
    base::put_le<int32_t>(out, a.vertical_offset);
    base::put_le<int32_t>(out, a.horizontal_offset);
    base::put_le<uint32_t>(out, a.width);
    base::put_le<uint32_t>(out, a.height);
    base::put_le<int32_t>(out, a.z_order);
    for (uint16_t m : a.margins) base::put_le<uint16_t>(out, m);
    base::put_le<uint32_t>(out, a.instance_id);
    base::put_le<int32_t>(out, a.prevent_page_break);
    base::put_le<uint16_t>(out, static_cast<uint16_t>(units));
    for (size_t i = 0; i < units; ++i) base::put_le<uint16_t>(out, static_cast<uint16_t>(desc[i]));
    out.insert(out.end(), a.raw_tail.begin(), a.raw_tail.end());
    return out;
}

}  // namespace drel::core

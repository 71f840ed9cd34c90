// Numberings and bullets (hh:numbering, hh:bullet) with their paragraph heads.
#include "base/utf.h"
#include "parser/hwpx/attrs.h"
#include "parser/hwpx/header.h"

namespace drel::hwpx {
namespace {

// Heads state their level as 1 to 7, while the arrays they fill are indexed 0 to 6.
constexpr size_t kLevels = 7;

// Copies one head into the slot of its level. A level outside 1 to 7 is dropped here, so the index
// stays within the arrays; level 3, for instance, lands in slot 2. When two heads name the same
// level, the later one replaces the head and the format text of the earlier.
void store_level(model::Numbering& n, ParaHeadAttrs&& h) {
    if (h.level < 1 || h.level > kLevels) return;
    size_t slot = h.level - 1;
    n.heads[slot] = h.head;
    n.level_formats[slot] = std::move(h.text);
    // Without a start attribute the slot keeps what it had, which is the 0 that read_numbering
    // filled in unless an earlier head of this level set it.
    if (h.start) n.level_start_numbers[slot] = *h.start;
}

}  // namespace

// Searches the table for an exact, case-sensitive match; several spellings share one code, so the
// mapping cannot be turned back into the text. A name not in the table is tried as a plain number
// ("3" gives 3), and whatever is left becomes 0, the same code as DIGIT.
uint8_t parse_number_format(std::string_view s) {
    struct Row {
        std::string_view text;
        uint8_t code;
    };
    static constexpr Row kRows[] = {
        {"DIGIT", 0},
        {"ARABIC", 0},
        {"CIRCLED_DIGIT", 1},
        {"ROMAN_CAPITAL", 2},
        {"ROMAN_UPPER", 2},
        {"ROMAN", 2},
        {"ROMAN_SMALL", 3},
        {"ROMAN_LOWER", 3},
        {"LATIN_CAPITAL", 4},
        {"LATIN_UPPER", 4},
        {"ALPHA_CAPITAL", 4},
        {"LATIN_SMALL", 5},
        {"LATIN_LOWER", 5},
        {"ALPHA_SMALL", 5},
        {"CIRCLED_LATIN_CAPITAL", 6},
        {"CIRCLED_LATIN_SMALL", 7},
        {"HANGUL_SYLLABLE", 8},
        {"CIRCLED_HANGUL_SYLLABLE", 9},
        {"HANGUL_JAMO", 10},
        {"CIRCLED_HANGUL_JAMO", 11},
        {"HANGUL_PHONETIC", 12},
        {"HANGUL_NUMBER", 12},
        {"IDEOGRAPH", 13},
        {"HANJA_NUMBER", 13},
        {"CIRCLED_IDEOGRAPH", 14},
        {"DECAGON_CIRCLE", 15},
        {"DECAGON_CIRCLE_HANJA", 16},
    };
    for (const auto& r : kRows)
        if (r.text == s) return r.code;
    return parse_int<uint8_t>(s).value_or(0);
}

// Tests its own names first and leaves the rest to parse_number_format. HANGUL and HANJA are not
// in that table and would fall through to 0 there. The codes 0x80 and 0x81 lie well above the
// table's highest, 16.
uint8_t parse_control_number_format(std::string_view s) {
    // Older packages spell three shapes short: CIRCLE_DIGIT, and HANGUL and
    // HANJA for the syllable (가, 나, 다) and ideograph (一, 二, 三) counts.
    if (s == "CIRCLE_DIGIT") return 1;
    if (s == "HANGUL") return 8;
    if (s == "HANJA") return 13;
    if (s == "SYMBOL" || s == "FOUR_SYMBOL") return 0x80;
    if (s == "USER_CHAR") return 0x81;
    return parse_number_format(s);
}

// Builds a head from the attributes of the tag alone. Text between the tags is added by
// read_numbering, while read_bullet makes no use of the text at all.
ParaHeadAttrs read_para_head(const XmlEvent& tag) {
    ParaHeadAttrs h;
    // All bits set stands for a head without charPrIDRef; read_bullet starts from the same value.
    h.head.char_shape_id = 0xFFFFFFFFu;
    auto set_bit = [&](unsigned bit, bool on) {
        if (on) h.head.attr |= 1u << bit;
        else h.head.attr &= ~(1u << bit);
    };
    for_each_attr(tag, [&](const XmlAttr& a) {
        if (a.name == "level") h.level = attr_u32(a);
        else if (a.name == "start") h.start = attr_u32(a);
        else if (a.name == "align") {
            std::string t = attr_string(a);
            // Bits 0 and 1 hold the alignment; any text but CENTER and RIGHT counts as 0.
            uint32_t v = t == "CENTER" ? 1 : t == "RIGHT" ? 2 : 0;
            h.head.attr = (h.head.attr & ~3u) | v;
        } else if (a.name == "useInstWidth") set_bit(2, attr_bool(a));
        else if (a.name == "autoIndent") set_bit(3, attr_bool(a));
        else if (a.name == "textOffsetType") set_bit(4, attr_string(a) == "HWPUNIT");
        else if (a.name == "numFormat") {
            // The whole code goes into number_format and its low five bits also into bits 5 to 9
            // of attr. ROMAN_SMALL, code 3, sets 3 << 5 = 0x60 there.
            h.head.number_format = parse_number_format(attr_string(a));
            h.head.attr = (h.head.attr & ~(0x1Fu << 5)) | (uint32_t{h.head.number_format & 0x1Fu} << 5);
        } else if (a.name == "widthAdjust") h.head.width_adjust = attr_i16(a);
        else if (a.name == "textOffset") h.head.text_offset = attr_i16(a);
        else if (a.name == "charPrIDRef") h.head.char_shape_id = attr_u32(a);
        else if (a.name == "text") h.text = attr_string(a);
    });
    return h;
}

// Gathers the heads up to the closing tag or the end of the input and appends the numbering only
// then, so a reader error leaves info unchanged. The markup between the tags is also kept word for
// word.
std::expected<void, model::HwpxError> read_numbering(const XmlEvent& tag, bool has_content, XmlReader& reader,
                                                     model::DocInfo& info, std::string_view header_text) {
    model::Numbering n;
    n.start_number = 0;
    n.level_start_numbers.fill(0);
    if (auto s = tag.attributes().find("start")) n.start_number = attr_u16(*s);
    // This offset and inner_end both index header_text, which therefore has to be the same text
    // the reader walks over.
    const size_t inner_begin = tag.end;
    size_t inner_end = inner_begin;
    while (has_content) {
        // Taken before the next event is read, so that the slice ends in front of the closing tag
        // and not behind it.
        const size_t before = reader.position();
        auto ev = reader.next();
        if (!ev) return std::unexpected(xml_error("numbering: ", ev.error()));
        if (ev->kind == XmlEventKind::Eof || (ev->kind == XmlEventKind::End && ev->local_name() == "numbering")) {
            inner_end = before;
            break;
        }
        if (!ev->is_start_or_empty() || ev->local_name() != "paraHead") continue;
        ParaHeadAttrs h = read_para_head(*ev);
        if (ev->kind == XmlEventKind::Start) {
            while (true) {
                auto c = reader.next();
                if (!c) return std::unexpected(xml_error("numbering paraHead: ", c.error()));
                if (c->kind == XmlEventKind::Eof) break;
                if (c->kind == XmlEventKind::End && c->local_name() == "paraHead") break;
                if (c->kind == XmlEventKind::Text) {
                    // Text that is not valid UTF-8 is left out whole, whereas CDATA goes through
                    // the lossy conversion.
                    if (base::is_valid_utf8(c->content)) h.text.append(c->content);
                } else if (c->kind == XmlEventKind::CData) {
                    h.text += base::utf8_lossy(c->content);
                } else if (c->kind == XmlEventKind::Ref) {
                    h.text += resolve_entity_reference(c->name);
                }
            }
        }
        // Content was appended to the text attribute, so text="^1" followed by the content "." is
        // stored as "^1.".
        store_level(n, std::move(h));
    }
    if (inner_begin <= inner_end && inner_end <= header_text.size())
        n.level_heads_xml = std::string(header_text.substr(inner_begin, inner_end - inner_begin));
    else
        n.level_heads_xml = std::string();
    info.numberings.push_back(std::move(n));
    return {};
}

// Hands the bullet back instead of storing it. If there are several paraHead children the last one
// decides, and their level, start and text are not carried over.
std::expected<model::Bullet, model::HwpxError> read_bullet(const XmlEvent& tag, bool has_content, XmlReader& reader) {
    model::Bullet b;
    b.bullet_char = 0;
    b.char_shape_id = 0xFFFFFFFFu;
    for_each_attr(tag, [&](const XmlAttr& a) {
        if (a.name == "char") {
            // The raw text between the quotes, references not resolved.
            b.bullet_char = 0;
            if (!a.raw_value.empty() && base::is_valid_utf8(a.raw_value)) {
                size_t pos = 0;
                // Only the first code point counts: "●x" gives U+25CF.
                b.bullet_char = base::decode_utf8(a.raw_value, pos);
            }
        } else if (a.name == "useImage") {
            b.image_bullet_id = a.raw_value == "1" ? 1 : 0;
        }
    });
    while (has_content) {
        auto ev = reader.next();
        if (!ev) return std::unexpected(xml_error("bullet: ", ev.error()));
        if (ev->kind == XmlEventKind::Eof) break;
        if (ev->kind == XmlEventKind::End) {
            if (ev->local_name() == "bullet") break;
            // The closing tag of a paraHead written with content passes through here; only that of
            // the bullet ends the loop.
            continue;
        }
        if (!ev->is_start_or_empty() || ev->local_name() != "paraHead") continue;
        ParaHeadAttrs h = read_para_head(*ev);
        b.attr = h.head.attr;
        b.char_shape_id = h.head.char_shape_id;
        b.width_adjust = h.head.width_adjust;
        b.text_offset = h.head.text_offset;
    }
    return b;
}

}  // namespace drel::hwpx

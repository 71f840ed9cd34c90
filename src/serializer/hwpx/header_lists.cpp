// header.xml lists: character, tab, numbering, bullet, paragraph, style and
// memo properties.
#include "serializer/hwpx/header_lists.h"

#include <array>

#include "base/utf.h"
#include "base/warnings.h"
#include "serializer/hwpx/header.h"
#include "serializer/hwpx/namespaces.h"

namespace drel::serializer::hwpx {
namespace {

template <typename T>
void language_values(XmlWriter& w, std::string_view element, const std::array<T, 7>& values) {
    // The values are copied into int32_t so that arrays of different element types can share
    // write_language_values, which takes exactly seven in its fixed language order.
    int32_t v[7];
    for (size_t i = 0; i < 7; ++i) v[i] = static_cast<int32_t>(values[i]);
    write_language_values(w, element, v);
}

// The code is the index into the table, so the order of the names is part of the format. Codes 7
// and up give "NONE".
std::string_view sym_mark_text(uint8_t code) {
    static constexpr std::array<std::string_view, 7> kNames{"NONE", "DOT_ABOVE", "RING_ABOVE", "CARON",
                                                            "TILDE", "SIDE",     "COLON"};
    return code < kNames.size() ? kNames[code] : "NONE";
}

// Used for both underline and strikeout. Code 0 is already a solid line and the table has no
// "NONE", so a caller must express an absent line by itself. Codes 13 and up fall back to "SOLID".
std::string_view line_shape_text(uint8_t code) {
    static constexpr std::array<std::string_view, 13> kNames{
        "SOLID",      "DASH",       "DOT",             "DASH_DOT", "DASH_DOT_DOT", "LONG_DASH", "CIRCLE",
        "DOUBLE_SLIM", "SLIM_THICK", "THICK_SLIM", "SLIM_THICK_SLIM", "WAVE", "DOUBLE_WAVE"};
    return code < kNames.size() ? kNames[code] : "SOLID";
}

std::string_view outline_text(uint8_t code) {
    static constexpr std::array<std::string_view, 7> kNames{"NONE",     "SOLID",        "DOT", "THICK",
                                                            "DASH",     "DASH_DOT", "DASH_DOT_DOT"};
    return code < kNames.size() ? kNames[code] : "NONE";
}

// Every code above 1 becomes "CONTINUOUS", so 2 and 7 read the same afterwards.
std::string_view shadow_text(uint8_t code) { return code == 0 ? "NONE" : code == 1 ? "DROP" : "CONTINUOUS"; }

std::string_view underline_type_text(uint8_t code) { return code == 1 ? "BOTTOM" : code == 2 ? "TOP" : "NONE"; }

// Codes past 3 are written as "LEFT"; note_document_losses counts such stops, so its limit and
// this mapping have to change together.
std::string_view tab_type_text(uint8_t code) {
    return code == 1 ? "RIGHT" : code == 2 ? "CENTER" : code == 3 ? "DECIMAL" : "LEFT";
}

// The leader words of hh:tabItem, as HWPX files spell them and the reader
// reads them back (8 is "DOUBLE_LINE" there, not the border's "DOUBLE_SLIM").
std::string_view leader_text(uint8_t code) {
    // Twelve names cover codes 0 to 11. The loss count for tab stops tests for a leader above 11,
    // so adding a word here means moving that limit too.
    static constexpr std::array<std::string_view, 12> kNames{
        "NONE",      "SOLID",       "DOT",        "DASH",       "DASH_DOT",   "DASH_DOT_DOT",
        "LONG_DASH", "CIRCLE",      "DOUBLE_LINE", "THIN_THICK", "THICK_THIN", "TRIM"};
    return code < kNames.size() ? kNames[code] : "NONE";
}

// Head attributes shared by numbering and bullet heads.
void head_align_attrs(XmlWriter& w, uint32_t attr) {
    // The two low bits hold the alignment, where both 0 and 3 come out as "LEFT"; bits 2 and 3 are
    // flags. For example attr 13 (8 + 4 + 1) gives "CENTER" with useInstWidth and autoIndent both
    // set.
    const uint32_t align = attr & 3;
    w.attribute("align", align == 1 ? "CENTER" : align == 2 ? "RIGHT" : "LEFT");
    attr_bool(w, "useInstWidth", attr & 4);
    attr_bool(w, "autoIndent", attr & 8);
}

// Leaves hh:paraHead open so that the caller can add text to it; the caller must end the element.
// The number format is a parameter of its own because numberings take it from the head while
// bullets cut it out of their property word. Without a start value the attribute is left out.
void para_head(XmlWriter& w, const model::ParaHead& head, std::optional<uint32_t> start, uint32_t level,
               uint32_t format, bool bullet) {
    w.start_element("hh:paraHead");
    if (start) attr_int(w, "start", *start);
    attr_int(w, "level", level);
    head_align_attrs(w, head.attr);
    attr_int(w, "widthAdjust", head.width_adjust);
    // Bit 4 says how textOffset is to be read, so the unit and the number below it belong
    // together.
    w.attribute("textOffsetType", (head.attr & 16) ? "HWPUNIT" : "PERCENT");
    attr_int(w, "textOffset", head.text_offset);
    w.attribute("numFormat", number_format_text(format));
    attr_int(w, "charPrIDRef", head.char_shape_id);
    w.attribute("checkable", "0");
    (void)bullet;
}

// Bits count from 0 at the low end: bit(0x100, 8) is true.
bool bit(uint32_t word, unsigned n) { return (word >> n) & 1; }

}  // namespace

std::string_view number_format_text(uint32_t format) {
    static constexpr std::array<std::string_view, 17> kNames{
        "DIGIT",          "CIRCLED_DIGIT",         "ROMAN_CAPITAL",       "ROMAN_SMALL",
        "LATIN_CAPITAL",  "LATIN_SMALL",           "CIRCLED_LATIN_CAPITAL", "CIRCLED_LATIN_SMALL",
        "HANGUL_SYLLABLE", "CIRCLED_HANGUL_SYLLABLE", "HANGUL_JAMO",      "CIRCLED_HANGUL_JAMO",
        "HANGUL_PHONETIC", "IDEOGRAPH",            "CIRCLED_IDEOGRAPH",   "DECAGON_CIRCLE",
        "DECAGON_CIRCLE_HANJA"};
    return format < kNames.size() ? kNames[format] : "DIGIT";
}

std::string_view note_number_format_text(uint32_t format) {
    // The two note codes must be tested before the table lookup: 0x80 is 128, far past the 17
    // names, and would come out as "DIGIT".
    if (format == 0x80) return "SYMBOL";
    if (format == 0x81) return "USER_CHAR";
    return number_format_text(format);  // formats without a name are written as plain digits
}

// Not interchangeable with line_shape_text: here 0 is "NONE" and 1 is "SOLID", there 0 is "SOLID"
// and 1 is "DASH". Codes 18 and up give "SOLID".
std::string_view memo_line_type_text(uint8_t code) {
    static constexpr std::array<std::string_view, 18> kNames{
        "NONE",      "SOLID",  "DASH",        "DOT",        "DASH_DOT",   "DASH_DOT_DOT",
        "LONG_DASH", "CIRCLE", "DOUBLE_SLIM", "SLIM_THICK", "THICK_SLIM", "SLIM_THICK_SLIM",
        "WAVE",      "DOUBLEWAVE", "THICK3D", "THICKREV3D", "3D",         "REV3D"};
    return code < kNames.size() ? kNames[code] : "SOLID";
}

XmlResult write_char_properties(XmlWriter& w, const std::vector<model::CharShape>& shapes) {
    if (shapes.empty()) return {};
    w.start_element("hh:charProperties");
    attr_int(w, "itemCnt", shapes.size());
    uint32_t id = 0;
    for (const auto& cs : shapes) {
        w.start_element("hh:charPr");
        // The id is the position in the list. The charPrIDRef values of heads and styles are
        // written unchanged from the model, so skipping or reordering a shape here would make them
        // point at the wrong one.
        attr_int(w, "id", id++);
        attr_int(w, "height", cs.base_size);
        w.attribute("textColor", format_hwpx_color(cs.text_color));
        // A stored shade of 0 stands for no shading and is written as the word "none", not passed
        // through the colour formatter.
        w.attribute("shadeColor", cs.shade_color == 0 ? std::string("none") : format_hwpx_color(cs.shade_color));
        attr_bool(w, "useFontSpace", cs.use_font_space);
        attr_bool(w, "useKerning", cs.use_kerning);
        w.attribute("symMark", sym_mark_text(cs.sym_mark));
        attr_int(w, "borderFillIDRef", cs.border_fill_id);
        language_values(w, "hh:fontRef", cs.font_ids);
        language_values(w, "hh:ratio", cs.ratios);
        language_values(w, "hh:spacing", cs.spacings);
        language_values(w, "hh:relSz", cs.rel_sizes);
        language_values(w, "hh:offset", cs.offsets);
        if (cs.italic) w.empty_element("hh:italic");
        if (cs.bold) w.empty_element("hh:bold");
        // Underline, strikeout, outline and shadow are written for every shape, with "NONE" when
        // absent, whereas italic, bold, emboss, engrave and the script positions appear only when
        // set.
        w.start_element("hh:underline");
        w.attribute("type", underline_type_text(cs.underline_type));
        w.attribute("shape", line_shape_text(cs.underline_shape));
        w.attribute("color", format_hwpx_color(cs.underline_color));
        w.end_element();
        w.start_element("hh:strikeout");
        // The flag decides before the shape code does: a shape with strikeout off and code 0 would
        // otherwise be written as "SOLID".
        w.attribute("shape", cs.strikeout ? line_shape_text(cs.strikeout_shape) : "NONE");
        w.attribute("color", format_hwpx_color(cs.strikeout_color));
        w.end_element();
        w.start_element("hh:outline");
        w.attribute("type", outline_text(cs.outline_type));
        w.end_element();
        w.start_element("hh:shadow");
        w.attribute("type", shadow_text(cs.shadow_type));
        w.attribute("color", format_hwpx_color(cs.shadow_color));
        attr_int(w, "offsetX", cs.shadow_offset_x);
        attr_int(w, "offsetY", cs.shadow_offset_y);
        w.end_element();
        if (cs.emboss) w.empty_element("hh:emboss");
        if (cs.engrave) w.empty_element("hh:engrave");
        if (cs.superscript) w.empty_element("hh:supscript");
        if (cs.subscript) w.empty_element("hh:subscript");
        w.end_element();
    }
    w.end_element();
    return {};
}

XmlResult write_tab_properties(XmlWriter& w, const std::vector<model::TabDef>& defs) {
    if (defs.empty()) return {};
    w.start_element("hh:tabProperties");
    attr_int(w, "itemCnt", defs.size());
    uint16_t id = 0;
    for (const auto& def : defs) {
        w.start_element("hh:tabPr");
        // A definition whose stops are all skipped still gets its hh:tabPr, so the ids that
        // tabPrIDRef uses stay in step with the list.
        attr_int(w, "id", id++);
        attr_bool(w, "autoTabLeft", def.auto_left);
        attr_bool(w, "autoTabRight", def.auto_right);
        for (const auto& tab : def.tabs) {
            // pos is unsigned: a stop before the margin, which no tab
            // reaches, would come back at the far right, past every line.
            if (tab.position < 0) continue;
            w.start_element("hh:tabItem");
            // The cast cannot wrap, since negative positions have been skipped above.
            attr_int(w, "pos", static_cast<uint32_t>(tab.position));
            w.attribute("type", tab_type_text(tab.tab_type));
            w.attribute("leader", leader_text(tab.leader));
            w.end_element();
        }
        w.end_element();
    }
    w.end_element();
    return {};
}

XmlResult write_numberings(XmlWriter& w, const std::vector<model::Numbering>& numberings) {
    if (numberings.empty()) return {};
    w.start_element("hh:numberings");
    attr_int(w, "itemCnt", numberings.size());
    uint16_t id = 0;
    for (const auto& n : numberings) {
        w.start_element("hh:numbering");
        // Incremented before use, so the first numbering has id 1. The warning further down names
        // the numbering by this same id.
        attr_int(w, "id", ++id);
        attr_int(w, "start", n.start_number);
        // The heads an HWPX source had travel as they were, when they can
        // stand as element content.
        bool kept = false;
        if (n.level_heads_xml) {
            // The kept text is copied without escaping, so it has to be well-formed content and
            // use only prefixes the header declares; otherwise it could make the whole document
            // unreadable. If either check fails, the heads are built from the model after a
            // warning.
            if (is_xml_element_content(*n.level_heads_xml) && uses_only_prefixes(*n.level_heads_xml, kHeaderPrefixes)) {
                // The start tag has to be closed first, or the raw heads would land among the
                // attributes of hh:numbering.
                w.close_start_tag();
                w.raw(*n.level_heads_xml);
                kept = true;
            } else {
                base::warn(fmt::format("경고: Contents/header.xml: 번호 문단 머리 {}의 보관된 XML이 올바르지 않아 모델에서 씀",
                                 id));
            }
        }
        if (!kept) {
            // Ten levels are written from seven stored ones. Level 1 uses index 0, level 7 uses
            // index 6, and levels 8 to 10 repeat index 6: for level 9, min(9, 7) - 1 is 6. The min
            // also keeps the index inside the arrays.
            for (uint32_t level = 1; level <= 10; ++level) {
                const size_t stored = std::min<uint32_t>(level, 7) - 1;
                const model::ParaHead& head = n.heads[stored];
                para_head(w, head, n.level_start_numbers[stored], level, head.number_format, false);
                w.close_start_tag();
                // Levels 8 to 10 borrow the head and start number of level 7 but not its format
                // text, so their heads stay empty.
                if (level <= 7) w.text(n.level_formats[stored]);
                w.end_element();
            }
        }
        w.end_element();
    }
    w.end_element();
    return {};
}

XmlResult write_bullets(XmlWriter& w, const std::vector<model::Bullet>& bullets) {
    if (bullets.empty()) return {};
    w.start_element("hh:bullets");
    attr_int(w, "itemCnt", bullets.size());
    uint16_t id = 0;
    for (const auto& b : bullets) {
        w.start_element("hh:bullet");
        // Bullet ids start at 1, like those of numberings.
        attr_int(w, "id", ++id);
        std::string ch;
        const char32_t c = b.bullet_char;
        // 0 and 0xFFFF both count as no character and are replaced by a filled circle, U+25CF, so
        // the char attribute is not left without a visible sign.
        base::append_utf8(ch, (c == 0 || c == 0xFFFF) ? U'\u25CF' : c);
        w.attribute("char", ch);
        attr_bool(w, "useImage", b.image_bullet_id > 0);
        // A temporary head carries the bullet's fields so that para_head can write both kinds.
        model::ParaHead head;
        head.attr = b.attr;
        head.char_shape_id = b.char_shape_id;
        head.width_adjust = b.width_adjust;
        head.text_offset = b.text_offset;
        // Bits 5 to 9 hold the number format. For attr 0x48, 0x48 >> 5 is 2, "ROMAN_CAPITAL",
        // while bit 3 of the same word sets autoIndent. The field can reach 31, and values above
        // 16 become "DIGIT". A bullet has no start number and its one head is level 0.
        para_head(w, head, std::nullopt, 0, (b.attr >> 5) & 0x1F, true);
        // The first end closes the hh:paraHead that para_head left open, the second the hh:bullet.
        w.end_element();
        w.end_element();
    }
    w.end_element();
    return {};
}

XmlResult write_para_margin(XmlWriter& w, const model::ParaShape& s, bool halve) {
    auto value = [&](std::string_view element, int32_t v) {
        w.start_element(element);
        // Integer division drops the remainder toward zero, so an indent of -2001 becomes -1000,
        // not -1001.
        attr_int(w, "value", halve ? v / 2 : v);
        w.attribute("unit", "HWPUNIT");
        w.end_element();
    };
    w.start_element("hh:margin");
    value("hc:intent", s.indent);
    value("hc:left", s.margin_left);
    value("hc:right", s.margin_right);
    value("hc:prev", s.spacing_before);
    value("hc:next", s.spacing_after);
    w.end_element();
    return {};
}

XmlResult write_line_spacing(XmlWriter& w, int32_t spacing, model::LineSpacingType type, bool halve) {
    using T = model::LineSpacingType;
    w.start_element("hh:lineSpacing");
    // Any type other than the three tested is written as "AT_LEAST".
    w.attribute("type", type == T::Percent ? "PERCENT"
                        : type == T::Fixed ? "FIXED"
                        : type == T::SpaceOnly ? "BETWEEN_LINES"
                                               : "AT_LEAST");
    // With halve set, a fixed spacing of 1600 becomes 800, but 160 percent stays 160 because a
    // ratio does not depend on the unit.
    attr_int(w, "value", halve && type != T::Percent ? spacing / 2 : spacing);
    w.attribute("unit", "HWPUNIT");
    w.end_element();
    return {};
}

XmlResult write_para_properties(XmlWriter& w, const std::vector<model::ParaShape>& shapes) {
    if (shapes.empty()) return {};
    static constexpr std::array<std::string_view, 6> kAlign{"JUSTIFY", "LEFT",       "RIGHT",
                                                            "CENTER",  "DISTRIBUTE", "DISTRIBUTE_SPACE"};
    static constexpr std::array<std::string_view, 4> kVertical{"BASELINE", "TOP", "CENTER", "BOTTOM"};
    static constexpr std::array<std::string_view, 4> kHead{"NONE", "OUTLINE", "NUMBER", "BULLET"};
    w.start_element("hh:paraProperties");
    attr_int(w, "itemCnt", shapes.size());
    uint16_t id = 0;
    for (const auto& s : shapes) {
        const uint32_t a1 = s.attr1;
        w.start_element("hh:paraPr");
        attr_int(w, "id", id++);
        attr_int(w, "tabPrIDRef", s.tab_def_id);
        // Bits 9 to 15, a value from 0 to 127.
        attr_int(w, "condense", (a1 >> 9) & 0x7F);
        attr_bool(w, "fontLineHeight", bit(a1, 22));
        attr_bool(w, "snapToGrid", bit(a1, 8));
        w.attribute("suppressLineNumbers", "0");
        w.attribute("checked", "0");
        w.start_element("hh:align");
        // The remainder keeps an out-of-range enum value inside the table: 6 wraps to 0,
        // "JUSTIFY". The heading type below is guarded in the same way.
        w.attribute("horizontal", kAlign[static_cast<size_t>(s.alignment) % kAlign.size()]);
        w.attribute("vertical", kVertical[(a1 >> 20) & 3]);
        w.end_element();
        w.start_element("hh:heading");
        w.attribute("type", kHead[static_cast<size_t>(s.head_type) % kHead.size()]);
        attr_int(w, "idRef", s.num_id);
        attr_int(w, "level", s.level);
        w.end_element();
        w.start_element("hh:breakSetting");
        // A kept word wins over the property bits. Without one, bits 5 and 6 decide, and both 0
        // and 3 give "KEEP_WORD".
        if (s.break_latin_word_text) {
            w.attribute("breakLatinWord", *s.break_latin_word_text);
        } else {
            const uint32_t b = (a1 >> 5) & 3;
            w.attribute("breakLatinWord", b == 1 ? "HYPHENATION" : b == 2 ? "BREAK_WORD" : "KEEP_WORD");
        }
        w.attribute("breakNonLatinWord", bit(a1, 7) ? "KEEP_WORD" : "BREAK_WORD");
        attr_bool(w, "widowOrphan", bit(a1, 16));
        attr_bool(w, "keepWithNext", bit(a1, 17));
        attr_bool(w, "keepLines", bit(a1, 18));
        attr_bool(w, "pageBreakBefore", bit(a1, 19));
        w.attribute("lineWrap", "BREAK");
        w.end_element();
        w.start_element("hh:autoSpacing");
        attr_bool(w, "eAsianEng", bit(s.attr2, 4));
        attr_bool(w, "eAsianNum", bit(s.attr2, 5));
        w.end_element();
        // The same margins and line spacing are written twice. A reader that knows the required
        // namespace takes the case, with halved lengths; others take the default, with the stored
        // ones. A left margin of 2000 is 1000 in the case and 2000 in the default, so a change to
        // one branch needs its match in the other.
        w.start_element("hp:switch");
        w.start_element("hp:case");
        w.attribute("hp:required-namespace", namespace_uri("hwpunitchar"));
        write_para_margin(w, s, true);
        write_line_spacing(w, s.line_spacing, s.line_spacing_type, true);
        w.end_element();
        w.start_element("hp:default");
        write_para_margin(w, s, false);
        write_line_spacing(w, s.line_spacing, s.line_spacing_type, false);
        w.end_element();
        w.end_element();
        w.start_element("hh:border");
        attr_int(w, "borderFillIDRef", s.border_fill_id);
        // The four spacings are stored in the order left, right, top, bottom.
        attr_int(w, "offsetLeft", s.border_spacing[0]);
        attr_int(w, "offsetRight", s.border_spacing[1]);
        attr_int(w, "offsetTop", s.border_spacing[2]);
        attr_int(w, "offsetBottom", s.border_spacing[3]);
        attr_bool(w, "connect", bit(a1, 28));
        attr_bool(w, "ignoreMargin", bit(a1, 29));
        w.end_element();
        w.end_element();
    }
    w.end_element();
    return {};
}

XmlResult write_styles(XmlWriter& w, const std::vector<model::Style>& styles) {
    if (styles.empty()) return {};
    w.start_element("hh:styles");
    attr_int(w, "itemCnt", styles.size());
    uint16_t id = 0;
    for (const auto& st : styles) {
        w.start_element("hh:style");
        attr_int(w, "id", id++);
        // Every kind but 1 is written as "PARA"; kinds above 1 are counted as a loss by
        // note_document_losses.
        w.attribute("type", st.kind == 1 ? "CHAR" : "PARA");
        w.attribute("name", st.name);
        w.attribute("engName", st.english_name);
        attr_int(w, "paraPrIDRef", st.para_shape_id);
        attr_int(w, "charPrIDRef", st.char_shape_id);
        attr_int(w, "nextStyleIDRef", st.next_style_id);
        // Language 0 is replaced by 1042, Korean, and so cannot be told from a real 1042 when read
        // back; note_document_losses reports how many styles this touches.
        attr_int(w, "langID", st.lang_id == 0 ? int16_t{1042} : st.lang_id);
        w.attribute("lockForm", "0");
        w.end_element();
    }
    w.end_element();
    return {};
}

XmlResult write_memo_properties(XmlWriter& w, const std::vector<model::MemoShape>& shapes) {
    if (shapes.empty()) return {};
    w.start_element("hh:memoProperties");
    attr_int(w, "itemCnt", shapes.size());
    for (const auto& m : shapes) {
        w.start_element("hh:memoPr");
        // Unlike the other lists, the id is the one the memo shape holds, not its position, so the
        // order of the list does not affect references.
        attr_int(w, "id", m.id);
        attr_int(w, "width", m.width);
        attr_int(w, "lineWidth", m.line_width);
        w.attribute("lineType", memo_line_type_text(m.line_type));
        w.attribute("lineColor", format_hwpx_color(m.line_color));
        w.attribute("fillColor", format_hwpx_color(m.fill_color));
        w.attribute("activeColor", format_hwpx_color(m.active_color));
        w.attribute("memoType", m.memo_type);
        w.end_element();
    }
    w.end_element();
    return {};
}

}  // namespace drel::serializer::hwpx

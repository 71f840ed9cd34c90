// The header scan and the readers of fonts, character properties, styles,
// tab properties, memo properties and start numbers.
#include "parser/hwpx/header.h"

#include <limits>

#include "base/utf.h"
#include "parser/hwpx/attrs.h"

namespace drel::hwpx {
namespace {

// The position is the language index used for the font lists and for the per-language arrays of a
// character shape. These upper-case names are compared with the lang attribute of fontface, the
// lower-case ones with attribute names in charPr children. Both tables must keep the same order,
// or fonts and the ids that refer to them would belong to different languages.
constexpr std::string_view kLanguages[model::kFontLanguageCount] = {"HANGUL", "LATIN",  "HANJA", "JAPANESE",
                                                                    "OTHER",  "SYMBOL", "USER"};
constexpr std::string_view kLanguageAttrs[model::kFontLanguageCount] = {"hangul", "latin",  "hanja", "japanese",
                                                                        "other",  "symbol", "user"};

// derived_serif_style tests for the value 2 given to HFT, so the two must change together.
uint8_t parse_font_type(std::string_view s) {
    if (s == "TTF") return 1;
    if (s == "HFT") return 2;
    return 0;
}

// Per-language attributes of one charPr child into a seven-entry array.
template <typename T>
void read_language_group(const XmlEvent& ev, std::array<T, 7>& values) {
    // Languages without an attribute keep the value already in the array, which lets the caller
    // preset defaults. A value that does not parse as T becomes 0. With relSz preset to 100,
    // latin="80" changes entry 1 alone.
    for_each_attr(ev, [&](const XmlAttr& a) {
        for (size_t i = 0; i < model::kFontLanguageCount; ++i)
            if (a.name == kLanguageAttrs[i]) values[i] = parse_int<T>(attr_string(a)).value_or(0);
    });
}

// The position in the table is the code. SOLID and an unknown word both give 0, so the code alone
// cannot tell whether a line was named; is_line_shape_name answers that.
uint8_t parse_line_shape_code(std::string_view s) {
    constexpr std::string_view kNames[] = {"SOLID",      "DASH",       "DOT",           "DASH_DOT",
                                           "DASH_DOT_DOT", "LONG_DASH", "CIRCLE",        "DOUBLE_SLIM",
                                           "SLIM_THICK", "THICK_SLIM", "SLIM_THICK_SLIM", "WAVE",
                                           "DOUBLE_WAVE"};
    for (uint8_t i = 0; i < std::size(kNames); ++i)
        if (s == kNames[i]) return i;
    return 0;
}

// The code is the position of the name, so a new name belongs at the end. An unknown word gives 0,
// the same as NONE.
uint8_t parse_sym_mark(std::string_view s) {
    constexpr std::string_view kNames[] = {"NONE", "DOT_ABOVE", "RING_ABOVE", "CARON", "TILDE", "SIDE", "COLON"};
    for (uint8_t i = 0; i < std::size(kNames); ++i)
        if (s == kNames[i]) return i;
    return 0;
}

// Not interchangeable with the line shape table: this one starts with NONE, and DASH is 4 here but
// 1 there.
uint8_t parse_outline_type(std::string_view s) {
    constexpr std::string_view kNames[] = {"NONE", "SOLID", "DOT", "THICK", "DASH", "DASH_DOT", "DASH_DOT_DOT"};
    for (uint8_t i = 0; i < std::size(kNames); ++i)
        if (s == kNames[i]) return i;
    return 0;
}

uint8_t parse_shadow_type(std::string_view s) {
    if (s == "DROP") return 1;
    if (s == "CONTINUOUS") return 2;
    return 0;
}

// Any other word, or an absent one, gives 0.
uint8_t parse_tab_type(std::string_view s) {
    if (s == "RIGHT") return 1;
    if (s == "CENTER") return 2;
    if (s == "DECIMAL") return 3;
    return 0;
}

// NONE takes position 0, which shifts the line names by one or more against parse_line_shape_code:
// SOLID is 1 and DASH is 3 here.
uint8_t parse_tab_leader(std::string_view s) {
    constexpr std::string_view kNames[] = {"NONE",      "SOLID",  "DOT",         "DASH",
                                           "DASH_DOT",  "DASH_DOT_DOT", "LONG_DASH", "CIRCLE",
                                           "DOUBLE_LINE", "THIN_THICK", "THICK_THIN", "TRIM"};
    for (uint8_t i = 0; i < std::size(kNames); ++i)
        if (s == kNames[i]) return i;
    return 0;
}

// A tab position in the model's signed field: values past its range (a
// doubled position saturates) become its largest value.
int32_t tab_position(uint64_t pos) {
    // The limit is applied in 64 bits, before narrowing. The largest 32-bit position doubled is
    // 8589934590 and becomes 2147483647 instead of a negative number.
    return static_cast<int32_t>(std::min<uint64_t>(pos, std::numeric_limits<int32_t>::max()));
}

}  // namespace

// ---------------------------------------------------------------------------
// Start numbers and char-shape ids

void read_begin_num(const XmlEvent& tag, model::DocProperties& props) {
    // Only the numbers present in the tag are set; the others keep what props already holds.
    for_each_attr(tag, [&](const XmlAttr& a) {
        if (a.name == "page") props.page_start_num = attr_u16(a);
        else if (a.name == "footnote") props.footnote_start_num = attr_u16(a);
        else if (a.name == "endnote") props.endnote_start_num = attr_u16(a);
        else if (a.name == "pic") props.picture_start_num = attr_u16(a);
        else if (a.name == "tbl") props.table_start_num = attr_u16(a);
        else if (a.name == "equation") props.equation_start_num = attr_u16(a);
    });
}

// Tells whether the id of a charPr equals the index it will get, where count is the number of
// shapes stored before it. The third charPr matches with id "2". An id that is missing or not a
// number counts as a mismatch.
bool char_pr_id_matches(const XmlEvent& tag, size_t count) {
    auto id = tag.attributes().find("id");
    if (!id) return false;
    auto v = parse_int<uint64_t>(attr_string(*id));
    return v && *v == count;
}

// ---------------------------------------------------------------------------
// Fonts

uint8_t parse_font_family_type(std::string_view s) {
    // Known names are numbered from 1, so FCAT_MYUNGJO is 1 and FCAT_GOTHIC is 2; 0 is left for a
    // name that is not in the table.
    constexpr std::string_view kNames[] = {"FCAT_MYUNGJO", "FCAT_GOTHIC", "FCAT_SSERIF", "FCAT_BRUSHSCRIPT",
                                           "FCAT_DECORATIVE", "FCAT_NONRECTMJ", "FCAT_NONRECTGT"};
    for (uint8_t i = 0; i < std::size(kNames); ++i)
        if (s == kNames[i]) return static_cast<uint8_t>(i + 1);
    return 0;
}

// The first test must stay first, since it makes the face name irrelevant for type 2. After that
// 굴림 has to match in full, while 바탕 and 명조 may stand anywhere in the name: 바탕체 gives 3, but 굴림체
// gives 0.
uint8_t derived_serif_style(std::string_view face, uint8_t font_type) {
    if (font_type == 2) return 0;
    if (face == "굴림") return 11;
    if (face.find("바탕") != std::string_view::npos || face.find("명조") != std::string_view::npos) return 3;
    return 0;
}

// Builds the ten bytes by fixed position, with 0 where an attribute is absent. The face and font
// type come from the enclosing font, because the byte at position 1 depends on them and not on
// this tag.
std::array<uint8_t, 10> read_type_info(const XmlEvent& tag, std::string_view face, uint8_t font_type) {
    std::array<uint8_t, 10> info{};
    // The serif style is not written in HWPX; it follows from the font.
    info[1] = derived_serif_style(face, font_type);
    for_each_attr(tag, [&](const XmlAttr& a) {
        if (a.name == "familyType") info[0] = parse_font_family_type(attr_string(a));
        else if (a.name == "weight") info[2] = attr_u8(a);
        else if (a.name == "proportion") info[3] = attr_u8(a);
        else if (a.name == "contrast") info[4] = attr_u8(a);
        else if (a.name == "strokeVariation") info[5] = attr_u8(a);
        else if (a.name == "armStyle") info[6] = attr_u8(a);
        else if (a.name == "letterform") info[7] = attr_u8(a);
        else if (a.name == "midline") info[8] = attr_u8(a);
        else if (a.name == "xHeight") info[9] = attr_u8(a);
    });
    return info;
}

// An embedded font is recognised by the text "1" alone; read_font applies the same test to the
// main font.
model::SubstituteFont read_subst_font(const XmlEvent& tag) {
    model::SubstituteFont s;
    for_each_attr(tag, [&](const XmlAttr& a) {
        if (a.name == "face") s.name = attr_string(a);
        else if (a.name == "type") s.font_type = parse_font_type(attr_string(a));
        else if (a.name == "isEmbedded") s.is_embedded = attr_string(a) == "1";
        else if (a.name == "binaryItemIDRef") s.binary_item_id_ref = attr_string(a);
    });
    return s;
}

// Reads one font and appends it to the list of the given language, which must be below
// kFontLanguageCount. has_content is false for an empty-element tag; the loop must not run then,
// since it would consume the elements after the font.
std::expected<void, model::HwpxError> read_font(const XmlEvent& tag, bool has_content, XmlReader& reader,
                                                std::vector<std::vector<model::FontFace>>& lists, size_t language) {
    model::FontFace font;
    for_each_attr(tag, [&](const XmlAttr& a) {
        if (a.name == "face") font.name = attr_string(a);
        else if (a.name == "type") font.font_type = parse_font_type(attr_string(a));
        else if (a.name == "isEmbedded") font.is_embedded = attr_string(a) == "1";
        else if (a.name == "binaryItemIDRef") font.binary_item_id_ref = attr_string(a);
    });
    while (has_content) {
        auto ev = reader.next();
        if (!ev) return std::unexpected(xml_error("", ev.error()));
        if (ev->kind == XmlEventKind::Eof) break;
        std::string_view local = ev->local_name();
        if (ev->kind == XmlEventKind::End) {
            if (local == "font") break;
            continue;
        }
        if (!ev->is_start_or_empty()) continue;
        if (local == "typeInfo") {
            // The name and type are known by now, because they are attributes of the start tag and
            // so come before any child.
            font.type_info = read_type_info(*ev, font.name, font.font_type);
        } else if (local == "substFont") {
            // Read in either form; a start-tag form's content is passed over.
            font.substitute = read_subst_font(*ev);
            if (ev->kind == XmlEventKind::Start)
                if (auto r = skip_element(reader); !r) return r;
        } else if (ev->kind == XmlEventKind::Start) {
            if (auto r = skip_element(reader); !r) return r;
        }
    }
    // A font without a name is dropped, but only after its content has been consumed, so the
    // reader stands behind it either way.
    if (font.name.empty()) return {};
    // Makes sure the index used next exists even if the caller passed a shorter list.
    // read_header_xml has already set up all the lists, so nothing changes there.
    if (lists.size() < model::kFontLanguageCount) lists.resize(model::kFontLanguageCount);
    lists[language].push_back(std::move(font));
    return {};
}

// ---------------------------------------------------------------------------
// Character properties

bool is_line_shape_name(std::string_view s) {
    // SOLID is tested by name because its code 0 is also the code for an unknown word. "WAVE" has
    // code 11 and counts as a line; "NONE" and unknown words do not.
    return s == "SOLID" || (s != "NONE" && parse_line_shape_code(s) != 0);
}

// Appends exactly one shape on success and none on a reader error. The scan relies on this when it
// compares ids with the number of shapes stored so far.
std::expected<void, model::HwpxError> read_char_pr(const XmlEvent& tag, bool has_content, XmlReader& reader,
                                                   model::DocInfo& info) {
    model::CharShape cs;
    // Set before the children are read, so a language that relSz does not mention stays at 100
    // instead of 0.
    cs.rel_sizes.fill(100);
    for_each_attr(tag, [&](const XmlAttr& a) {
        if (a.name == "height") cs.base_size = attr_i32(a);
        else if (a.name == "textColor") cs.text_color = attr_color(a);
        else if (a.name == "shadeColor") cs.shade_color = attr_color(a);
        else if (a.name == "useFontSpace") cs.use_font_space = attr_bool(a);
        else if (a.name == "useKerning") cs.use_kerning = attr_bool(a);
        else if (a.name == "symMark") cs.sym_mark = parse_sym_mark(attr_string(a));
        else if (a.name == "borderFillIDRef") cs.border_fill_id = attr_u16(a);
    });
    while (has_content) {
        auto ev = reader.next();
        if (!ev) return std::unexpected(xml_error("charPr: ", ev.error()));
        if (ev->kind == XmlEventKind::Eof) break;
        std::string_view local = ev->local_name();
        if (ev->kind == XmlEventKind::End) {
            if (local == "charPr") break;
            continue;
        }
        if (!ev->is_start_or_empty()) continue;
        // For these flags the presence of the element is enough; its attributes are not looked at.
        if (local == "bold") cs.bold = true;
        else if (local == "italic") cs.italic = true;
        else if (local == "subscript") cs.subscript = true;
        else if (local == "supscript") cs.superscript = true;
        else if (local == "emboss") {
            // Recorded twice, as a flag and as bit 13 of attr; engrave does the same with bit 14.
            // Code that changes one has to change the other.
            cs.emboss = true;
            cs.attr |= 0x2000;
        } else if (local == "engrave") {
            cs.engrave = true;
            cs.attr |= 0x4000;
        } else if (local == "fontRef") read_language_group(*ev, cs.font_ids);
        else if (local == "ratio") read_language_group(*ev, cs.ratios);
        else if (local == "spacing") read_language_group(*ev, cs.spacings);
        else if (local == "relSz") read_language_group(*ev, cs.rel_sizes);
        else if (local == "offset") read_language_group(*ev, cs.offsets);
        else if (local == "underline") {
            for_each_attr(*ev, [&](const XmlAttr& a) {
                if (a.name == "type") {
                    // The words BOTTOM and TOP select 1 and 2, and any other type gives 0. The
                    // shape is read separately, so a line shape may be stored even when the type
                    // is 0.
                    std::string t = attr_string(a);
                    cs.underline_type = t == "BOTTOM" ? 1 : t == "TOP" ? 2 : 0;
                } else if (a.name == "shape") cs.underline_shape = parse_line_shape_code(attr_string(a));
                else if (a.name == "color") cs.underline_color = attr_color(a);
            });
        } else if (local == "strikeout") {
            for_each_attr(*ev, [&](const XmlAttr& a) {
                if (a.name == "shape") {
                    std::string t = attr_string(a);
                    // Code and flag are kept apart because the code is ambiguous at 0: both
                    // "SOLID" and "NONE" store shape 0, but only "SOLID" sets the strikeout flag.
                    cs.strikeout_shape = parse_line_shape_code(t);
                    cs.strikeout = is_line_shape_name(t);
                } else if (a.name == "color") cs.strikeout_color = attr_color(a);
            });
        } else if (local == "outline") {
            // Without a type attribute the outline keeps its default value.
            if (auto t = ev->attributes().find("type")) cs.outline_type = parse_outline_type(attr_string(*t));
        } else if (local == "shadow") {
            for_each_attr(*ev, [&](const XmlAttr& a) {
                if (a.name == "type") cs.shadow_type = parse_shadow_type(attr_string(a));
                else if (a.name == "color") cs.shadow_color = attr_color(a);
                else if (a.name == "offsetX") cs.shadow_offset_x = attr_i8(a);
                else if (a.name == "offsetY") cs.shadow_offset_y = attr_i8(a);
            });
        }
    }
    // Reached after the end tag, after early end of input and for an empty-element tag alike, so
    // each charPr read without error takes one index.
    info.char_shapes.push_back(std::move(cs));
    return {};
}

// ---------------------------------------------------------------------------
// Styles

void read_style(const XmlEvent& tag, model::DocInfo& info) {
    model::Style st;
    for_each_attr(tag, [&](const XmlAttr& a) {
        if (a.name == "name") st.name = attr_string(a);
        else if (a.name == "engName") st.english_name = attr_string(a);
        else if (a.name == "type") {
            std::string t = attr_string(a);
            // Both spellings mean the same kind, and any other type falls to 0.
            st.kind = (t == "CHAR" || t == "CHARACTER") ? 1 : 0;
        } else if (a.name == "paraPrIDRef") st.para_shape_id = attr_u16(a);
        else if (a.name == "charPrIDRef") st.char_shape_id = attr_u16(a);
        else if (a.name == "nextStyleIDRef") st.next_style_id = attr_u8(a);
        else if (a.name == "langID") {
            // Unlike the ids above, a language that does not parse leaves the default of the style
            // untouched.
            if (auto v = parse_int<int16_t>(attr_string(a))) st.lang_id = *v;
        }
    });
    info.styles.push_back(std::move(st));
}

// ---------------------------------------------------------------------------
// Tab properties

std::expected<void, model::HwpxError> read_tab_pr(const XmlEvent& tag, bool has_content, XmlReader& reader,
                                                  model::DocInfo& info) {
    // One definition is built per tabPr. The stops may be written directly or inside a switch that
    // gives the same stops twice, in a case and in a default, so both are collected and the choice
    // is made after the end tag.
    model::TabDef def;
    for_each_attr(tag, [&](const XmlAttr& a) {
        if (a.name == "autoTabLeft") def.auto_left = attr_string(a) == "1";
        else if (a.name == "autoTabRight") def.auto_right = attr_string(a) == "1";
    });
    // Stops written directly and those of a matching case share one list and keep their document
    // order. The default ones wait separately until it is known whether a case supplied any.
    std::vector<model::TabItem> plain_and_case, defaults;
    bool in_case = false, in_default = false, case_seen = false;
    while (has_content) {
        auto ev = reader.next();
        if (!ev) return std::unexpected(xml_error("tabPr: ", ev.error()));
        if (ev->kind == XmlEventKind::Eof) break;
        std::string_view local = ev->local_name();
        if (ev->kind == XmlEventKind::End) {
            // The flags describe where the reader stands now, so each is cleared at its end tag;
            // otherwise stops after the switch would be treated as part of it.
            if (local == "case") in_case = false;
            else if (local == "default") in_default = false;
            else if (local == "tabPr") break;
            continue;
        }
        if (ev->kind == XmlEventKind::Start && local == "case") {
            // The attribute name is not checked: any readable attribute whose value contains
            // HwpUnitChar marks the case as the matching one. Attributes that fail to parse are
            // passed over.
            for (const auto& a : ev->attributes()) {
                if (a && attr_string(*a).find("HwpUnitChar") != std::string::npos) {
                    in_case = true;
                    break;
                }
            }
        } else if (ev->kind == XmlEventKind::Start && local == "default") {
            in_default = true;
        } else if (ev->is_start_or_empty() && local == "tabItem") {
            uint32_t pos = 0;
            model::TabItem item;
            for_each_attr(*ev, [&](const XmlAttr& a) {
                if (a.name == "pos") pos = attr_u32(a);
                else if (a.name == "type") item.tab_type = parse_tab_type(attr_string(a));
                else if (a.name == "leader") item.leader = parse_tab_leader(attr_string(a));
            });
            if (in_case) {
                // Stops in such a case are stored at twice their written value, so 4000 becomes
                // 8000, while default and direct stops are stored as written. Widening to 64 bits
                // first keeps the doubling from wrapping before tab_position limits it.
                item.position = tab_position(uint64_t{pos} * 2);
                plain_and_case.push_back(item);
                // Set by a stop and not by the case itself, so a matching case without stops still
                // lets the default ones be used.
                case_seen = true;
            } else if (in_default) {
                item.position = tab_position(pos);
                defaults.push_back(item);
            } else {
                item.position = tab_position(pos);
                plain_and_case.push_back(item);
            }
        }
    }
    // The default stops are a fallback: they are used only if no matching case gave a stop and
    // there is at least one of them. Adding both lists would store the same stops twice.
    def.tabs = (!case_seen && !defaults.empty()) ? std::move(defaults) : std::move(plain_and_case);
    // Stored even when it has no stops, so that each tabPr keeps its place in the list.
    info.tab_defs.push_back(std::move(def));
    return {};
}

// ---------------------------------------------------------------------------
// Memo properties

void read_memo_pr(const XmlEvent& tag, model::DocInfo& info) {
    model::MemoShape m;
    // These are the values for attributes the tag leaves out. They must be set before the
    // attributes are read, or they would overwrite them.
    m.id = 1;
    m.width = 15591;
    m.line_type = 1;
    m.line_width = 1;
    m.line_color = 0;
    m.fill_color = 0x99FFCC;
    m.active_color = 0x99FFFF;
    m.memo_type = "NOMAL";
    for_each_attr(tag, [&](const XmlAttr& a) {
        if (a.name == "id") m.id = attr_u32(a);
        else if (a.name == "width") m.width = attr_u32(a);
        else if (a.name == "lineWidth") m.line_width = attr_u8(a);
        else if (a.name == "lineColor") m.line_color = attr_color(a);
        else if (a.name == "fillColor") m.fill_color = attr_color(a);
        else if (a.name == "activeColor") m.active_color = attr_color(a);
        else if (a.name == "lineType") {
            std::string t = attr_string(a);
            // DOUBLEWAVE is handled here and gets 13; the other words share the parser for border
            // lines.
            m.line_type = t == "DOUBLEWAVE" ? 13 : parse_border_line_type(t);
        } else if (a.name == "memoType") m.memo_type = attr_string(a);
    });
    info.memo_shapes.push_back(std::move(m));
    // The count is taken from the list after each addition, so the two stay equal.
    info.memo_shape_count = static_cast<uint32_t>(info.memo_shapes.size());
}

// ---------------------------------------------------------------------------
// Tracked changes and their authors

void read_track_change(const XmlEvent& tag, model::DocInfo& info) {
    // Type and date are kept as the text in the file, with no check of their form. Attributes that
    // are absent leave the defaults.
    model::TrackChange c;
    for_each_attr(tag, [&](const XmlAttr& a) {
        if (a.name == "id") c.id = attr_u32(a);
        else if (a.name == "type") c.type = attr_string(a);
        else if (a.name == "date") c.date = attr_string(a);
        else if (a.name == "authorID") c.author_id = attr_u32(a);
        else if (a.name == "hide") c.hide = attr_bool(a);
        else if (a.name == "charshapeID") c.char_shape_id = attr_u32(a);
    });
    info.track_changes.push_back(std::move(c));
}

// Authors go into a list of their own in document order, apart from the changes; nothing is looked
// up or joined here.
void read_track_change_author(const XmlEvent& tag, model::DocInfo& info) {
    model::TrackChangeAuthor author;
    for_each_attr(tag, [&](const XmlAttr& a) {
        if (a.name == "id") author.id = attr_u32(a);
        else if (a.name == "name") author.name = attr_string(a);
        else if (a.name == "mark") author.mark = attr_bool(a);
    });
    info.track_change_authors.push_back(std::move(author));
}

// ---------------------------------------------------------------------------
// The scan

std::expected<HeaderTables, model::HwpxError> read_header_xml(std::string_view text) {
    // info refers into out, so all that the readers add to it is already part of the result
    // returned at the end.
    HeaderTables out;
    model::DocInfo& info = out.doc_info;
    // Every language gets an empty list up front, so indexing by language works even in a header
    // without fonts.
    info.font_faces.assign(model::kFontLanguageCount, {});
    // Set by a fontface tag and used by the font elements after it, which do not name their
    // language themselves. A font before any fontface would go to index 0.
    size_t language = 0;
    // Stays true only while every charPr carries its own index as id; one exception is enough to
    // clear it for good.
    bool positional_char_ids = true;
    XmlReader reader(text);
    // A flat scan in which containers such as refList are simply walked through. Readers that take
    // the reader consume their element's content, so that content does not come up again here; end
    // tags need no handling.
    while (true) {
        auto ev = reader.next();
        if (!ev) return std::unexpected(xml_error("header.xml: ", ev.error()));
        if (ev->kind == XmlEventKind::Eof) break;
        if (!ev->is_start_or_empty()) continue;
        const bool start = ev->kind == XmlEventKind::Start;
        std::string_view local = ev->local_name();
        // Starts out as success, so branches that cannot fail leave it alone and the single check
        // at the end of the loop serves the others.
        std::expected<void, model::HwpxError> r;
        if (local == "fontface") {
            for_each_attr(*ev, [&](const XmlAttr& a) {
                if (a.name != "lang") return;
                std::string v = attr_string(a);
                // Reset before the search, so an unknown language falls to index 0 rather than to
                // the language of the previous fontface.
                language = 0;
                for (size_t i = 0; i < model::kFontLanguageCount; ++i)
                    if (v == kLanguages[i]) language = i;
            });
        } else if (local == "font") {
            r = read_font(*ev, start, reader, info.font_faces, language);
        } else if (local == "charPr") {
            // Must come before read_char_pr, which adds the shape and so changes the number the id
            // is compared with.
            if (!char_pr_id_matches(*ev, info.char_shapes.size())) positional_char_ids = false;
            r = read_char_pr(*ev, start, reader, info);
        } else if (local == "tabPr") {
            r = read_tab_pr(*ev, start, reader, info);
        } else if (local == "style") {
            read_style(*ev, info);
        } else if (local == "paraPr") {
            r = read_para_pr(*ev, start, reader, info);
        } else if (local == "borderFill") {
            std::optional<uint32_t> id;
            if (auto a = ev->attributes().find("id")) id = parse_int<uint32_t>(attr_string(*a));
            r = read_border_fill(*ev, start, reader, info);
            // A missing or unreadable id is added as an empty entry, so the list has one entry for
            // each border fill read and its positions still count.
            if (r) out.border_fill_ids.push_back(id);
        } else if (local == "numbering") {
            r = read_numbering(*ev, start, reader, info, text);
        } else if (local == "bullet") {
            // This reader returns the bullet instead of storing it, so its error is passed on
            // here, and the list and its count are updated together.
            auto b = read_bullet(*ev, start, reader);
            if (!b) return std::unexpected(std::move(b.error()));
            info.bullets.push_back(std::move(*b));
            info.bullet_count = static_cast<uint32_t>(info.bullets.size());
        } else if (local == "memoPr") {
            read_memo_pr(*ev, info);
        } else if (local == "trackChange") {
            read_track_change(*ev, info);
        } else if (local == "trackChangeAuthor") {
            read_track_change_author(*ev, info);
        } else if (local == "beginNum") {
            read_begin_num(*ev, out.doc_properties);
        }
        if (!r) return std::unexpected(std::move(r.error()));
    }
    out.doc_properties.section_count = 1;
    constexpr std::string_view kRefListEnd = "</hh:refList>", kHeadEnd = "</hh:head>";
    // Keeps the raw text between the end of the reference list and the end of the head, cut from
    // the input without parsing. The tags are searched for literally, prefix included, so with
    // another prefix nothing is kept. If they stand side by side, the kept text is an empty
    // string, which differs from none at all.
    if (size_t a = text.find(kRefListEnd); a != std::string_view::npos) {
        size_t from = a + kRefListEnd.size();
        if (size_t b = text.find(kHeadEnd, from); b != std::string_view::npos)
            info.header_tail_xml = std::string(text.substr(from, b - from));
    }
    // Has to wait for the end of the scan, because a mismatching charPr may come after the
    // numberings. A single mismatch drops the kept level XML of every numbering.
    if (!positional_char_ids)
        for (auto& n : info.numberings) n.level_heads_xml.reset();
    return out;
}

// Looks no further than the first head element, so the rest of the header is not parsed. A reader
// error, the end of the input and a head without a version all give the same empty result.
std::optional<std::string> read_head_version(std::string_view text) {
    XmlReader reader(text);
    while (true) {
        auto ev = reader.next();
        if (!ev || ev->kind == XmlEventKind::Eof) return std::nullopt;
        if (!ev->is_start_or_empty() || ev->local_name() != "head") continue;
        auto v = ev->attributes().find("version");
        if (!v) return std::nullopt;
        return attr_string(*v);
    }
}

}  // namespace drel::hwpx

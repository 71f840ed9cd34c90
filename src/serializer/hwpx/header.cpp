// header.xml: the part frame, font faces, border fills and the fixed
// elements after the lists.
#include "serializer/hwpx/header.h"

#include "parser/hwpx/header.h"

#include <array>

#include "base/warnings.h"
#include "serializer/hwpx/fill_brush.h"
#include "serializer/hwpx/header_lists.h"
#include "serializer/hwpx/namespaces.h"

namespace drel::serializer::hwpx {
namespace {

// The position is the language index of DocInfo::font_faces, so the order must not change.
constexpr std::array<std::string_view, 7> kFontLanguages{"HANGUL", "LATIN",  "HANJA", "JAPANESE",
                                                         "OTHER",  "SYMBOL", "USER"};

// Only type 2 is "HFT"; any other number, 0 included, is written as "TTF".
std::string_view font_type_text(uint8_t font_type) { return font_type == 2 ? "HFT" : "TTF"; }

std::string_view family_type_text(uint8_t family) {
    static constexpr std::array<std::string_view, 8> kNames{"FCAT_UNKNOWN",     "FCAT_MYUNGJO",    "FCAT_GOTHIC",
                                                            "FCAT_SSERIF",      "FCAT_BRUSHSCRIPT", "FCAT_DECORATIVE",
                                                            "FCAT_NONRECTMJ",   "FCAT_NONRECTGT"};
    return family < kNames.size() ? kNames[family] : kNames[0];
}

// Writes one font with its optional substitute and type information. The id is the font's position
// in its own language list. The reference of the main face is resolved before the element is
// started, so a missing embedded file is reported before any of this font is written.
XmlResult write_font(XmlWriter& w, const model::FontFace& face, size_t id, const HwpxWriteContext& ctx) {
    auto ref = font_binary_item_ref(ctx, face.embedded_bin_id.has_value(), face.embedded_bin_id.value_or(0),
                                    face.binary_item_id_ref, face.name);
    if (!ref) return std::unexpected(ref.error());
    w.start_element("hh:font");
    attr_int(w, "id", id);
    w.attribute("face", face.name);
    w.attribute("type", font_type_text(face.font_type));
    attr_bool(w, "isEmbedded", face.is_embedded);
    // The main font leaves the attribute out when there is no reference; hh:substFont below writes
    // it even when empty.
    if (!ref->empty()) w.attribute("binaryItemIDRef", *ref);
    if (face.substitute) {
        const model::SubstituteFont* alt = face.substitute.operator->();
        auto alt_ref = font_binary_item_ref(ctx, alt->embedded_bin_id.has_value(), alt->embedded_bin_id.value_or(0),
                                            alt->binary_item_id_ref, alt->name);
        // hh:font is still open at this point. The error travels through write_font_faces to
        // write_header_xml, which returns it and drops the writer with its partial text.
        if (!alt_ref) return std::unexpected(alt_ref.error());
        w.start_element("hh:substFont");
        w.attribute("face", alt->name);
        w.attribute("type", font_type_text(alt->font_type));
        attr_bool(w, "isEmbedded", alt->is_embedded);
        w.attribute("binaryItemIDRef", *alt_ref);
        w.end_element();
    }
    if (face.type_info) {
        const auto& t = *face.type_info;
        w.start_element("hh:typeInfo");
        // t[1], the serif style, is passed over because hh:typeInfo has no attribute for it;
        // note_header_losses reports it when it matters.
        w.attribute("familyType", family_type_text(t[0]));
        attr_int(w, "weight", t[2]);
        attr_int(w, "proportion", t[3]);
        attr_int(w, "contrast", t[4]);
        attr_int(w, "strokeVariation", t[5]);
        attr_int(w, "armStyle", t[6]);
        attr_int(w, "letterform", t[7]);
        attr_int(w, "midline", t[8]);
        attr_int(w, "xHeight", t[9]);
        w.end_element();
    }
    w.end_element();
    return {};
}

// Writes the font lists by language. Lists beyond the seventh have no language name and are
// ignored, and empty lists are skipped, so with fonts only for languages 0 and 2 itemCnt is 2 and
// the elements are HANGUL and HANJA.
XmlResult write_font_faces(XmlWriter& w, const model::DocInfo& info, const HwpxWriteContext& ctx) {
    const size_t lists = std::min<size_t>(info.font_faces.size(), kFontLanguages.size());
    // Counted in a pass of its own because itemCnt is an attribute of the start tag and must be
    // known before the first child is written.
    size_t non_empty = 0;
    for (size_t i = 0; i < lists; ++i)
        if (!info.font_faces[i].empty()) ++non_empty;
    if (non_empty == 0) return {};
    w.start_element("hh:fontfaces");
    attr_int(w, "itemCnt", non_empty);
    for (size_t lang = 0; lang < lists; ++lang) {
        const auto& faces = info.font_faces[lang];
        if (faces.empty()) continue;
        w.start_element("hh:fontface");
        w.attribute("lang", kFontLanguages[lang]);
        attr_int(w, "fontCnt", faces.size());
        // Ids restart at 0 in each language, so a font is identified by language and id together.
        for (size_t j = 0; j < faces.size(); ++j)
            if (auto r = write_font(w, faces[j], j, ctx); !r) return r;
        w.end_element();
    }
    w.end_element();
    return {};
}

// Writes one of the two diagonal descriptions of a border fill. bend and reversed arrive already
// cut out of the attribute word by the caller.
XmlResult write_diagonal(XmlWriter& w, std::string_view element, std::string_view shape, uint16_t bend,
                         bool reversed) {
    w.start_element(element);
    w.attribute("type", shape);
    attr_int(w, "Crooked", bend);
    attr_bool(w, "isCounter", reversed);
    w.end_element();
    return {};
}

std::string_view diagonal_shape_text(unsigned shape) {
    static constexpr std::array<std::string_view, 8> kShapes{"NONE", "ALL",          "CENTER", "CENTER_BELOW",
                                                             "ALL",  "ALL",          "CENTER_ABOVE", "ALL"};
    // The mask keeps the index within the eight entries. Only 0, 2, 3 and 6 have a word of their
    // own; the other values mean "ALL".
    return kShapes[shape & 7];
}

// Writes the border fills with ids counted from 1 in list order, unlike fonts, which count from 0.
// Reordering or dropping an entry would therefore shift the ids of those after it.
XmlResult write_border_fills(XmlWriter& w, const model::DocInfo& info, const HwpxWriteContext& ctx) {
    if (info.border_fills.empty()) return {};
    w.start_element("hh:borderFills");
    attr_int(w, "itemCnt", info.border_fills.size());
    uint16_t id = 0;
    for (const auto& bf : info.border_fills) {
        ++id;
        // Works on the adjusted word, because the centre line shares bits 8 to 10 with the bends
        // of the diagonals. With attr 0 and center_line 1 the word is 0x2300, so hh:slash gets
        // Crooked 3 and hh:backSlash Crooked 0.
        const uint16_t f = border_fill_effective_attr(bf.attr, bf.center_line);
        w.start_element("hh:borderFill");
        attr_int(w, "id", id);
        w.attribute("threeD", "0");
        w.attribute("shadow", "0");
        w.attribute("centerLine", center_line_text(bf.attr, bf.center_line));
        w.attribute("breakCellSeparateLine", "0");
        // Bits 2-4 hold the slash shape, 8-9 its bend and 11 its reversal; for the back slash on
        // the next line these are bits 5-7, 10 and 12.
        write_diagonal(w, "hh:slash", diagonal_shape_text((f >> 2) & 7), (f >> 8) & 3, (f >> 11) & 1);
        write_diagonal(w, "hh:backSlash", diagonal_shape_text((f >> 5) & 7), (f >> 10) & 1, (f >> 12) & 1);
        // The order of the borders array is left, right, top, bottom.
        write_border_line(w, "hh:leftBorder", bf.borders[0]);
        write_border_line(w, "hh:rightBorder", bf.borders[1]);
        write_border_line(w, "hh:topBorder", bf.borders[2]);
        write_border_line(w, "hh:bottomBorder", bf.borders[3]);
        if (bf.diagonal.line_type != 0) {
            // A copy, so that replacing an unknown line type by 1 ("SOLID") does not touch the
            // document. Type 0 leaves the whole element out.
            model::BorderLine diagonal = bf.diagonal;
            if (diagonal.line_type >= 18) diagonal.line_type = 1;
            write_border_line(w, "hh:diagonal", diagonal);
        }
        if (auto r = write_fill_brush(w, bf.fill, ctx); !r) return r;
        w.end_element();
    }
    w.end_element();
    return {};
}

// Default compatibility block, used by write_header_xml when no usable kept tail exists; the five
// children are empty elements.
void write_compatible_document(XmlWriter& w) {
    w.start_element("hh:compatibleDocument");
    w.attribute("targetProgram", "HWP201X");
    w.start_element("hh:layoutCompatibility");
    for (std::string_view name : {"hh:char", "hh:paragraph", "hh:section", "hh:object", "hh:field"})
        w.empty_element(name);
    w.end_element();
    w.end_element();
}

void write_doc_option(XmlWriter& w) {
    w.start_element("hh:docOption");
    w.start_element("hh:linkinfo");
    w.attribute("path", "");
    w.attribute("pageInherit", "0");
    w.attribute("footnoteInherit", "0");
    w.end_element();
    w.end_element();
}

// Start numbers count from 1; a stored 0 is written as 1 and other values pass through.
uint16_t one_when_zero(uint16_t v) { return v == 0 ? 1 : v; }

}  // namespace

// Gives the attribute word with its centre line bits brought to one of three patterns: 0x2300
// vertical, 0x2400 horizontal, 0x2700 cross. A center_line of 1 to 3 decides alone; otherwise the
// bits of the word do. The branches must agree with center_line_text, which names the same choice
// in words.
uint16_t border_fill_effective_attr(uint16_t attr, uint8_t center_line) {
    // The centre line lives in bits 8-10 and 13; the diagonals and the
    // other bits of the word stay as they are.
    constexpr uint16_t kCentreBits = 0x2700;
    const uint16_t kept = attr & static_cast<uint16_t>(~kCentreBits);
    switch (center_line) {
        case 1: return kept | 0x2300;
        case 2: return kept | 0x2400;
        case 3: return kept | 0x2700;
        default: break;
    }
    // Without bit 13 there is no centre line, so bits 8 to 10 belong to the diagonals alone and
    // the word is returned untouched.
    if (!(attr & 0x2000)) return attr;
    // With bit 8 set, bit 10 decides between vertical and cross: 0x2100 becomes 0x2300, and 0x2500
    // becomes 0x2700.
    if (attr & 0x0100) return kept | 0x2300 | (attr & 0x0400);
    // Without bit 8, bit 10 means horizontal, so 0x2400 stays as it is; with neither bit, 0x2000
    // becomes the cross 0x2700.
    return kept | ((attr & 0x0400) ? 0x2400 : 0x2700);
}

// Names the centre line from the same inputs and in the same precedence as
// border_fill_effective_attr: an explicit 1 to 3 wins over the word.
std::string_view center_line_text(uint16_t attr, uint8_t center_line) {
    switch (center_line) {
        case 1: return "VERTICAL";
        case 2: return "HORIZONTAL";
        case 3: return "CROSS";
        default: break;
    }
    if (!(attr & 0x2000)) return "NONE";
    const bool b8 = attr & 0x0100, b10 = attr & 0x0400;
    if (b8 && !b10) return "VERTICAL";
    if (!b8 && b10) return "HORIZONTAL";
    // Covers both bits set and neither set, the two cases in which the effective word is 0x2700.
    return "CROSS";
}

// Finds the package item of a font. A face without an embedded BinData id passes its kept
// reference through, which may be empty. A face with one must resolve: an unknown id is an error
// that ends the whole header, unlike an image brush, which just drops its image.
std::expected<std::string, SerializeError> font_binary_item_ref(const HwpxWriteContext& ctx, bool embedded_kind,
                                                                uint16_t bin_id, std::string_view kept,
                                                                std::string_view face_name) {
    if (!embedded_kind) return std::string(kept);
    if (auto id = lookup_bin_item_id(ctx, bin_id)) return *id;
    return std::unexpected(SerializeError::xml_write(
        fmt::format("embedded font `{}` references missing BinData id {}", face_name, bin_id)));
}

// Writes one attribute per language in the fixed order. The reference to an array of seven makes
// the compiler refuse an array of another length, so the loop bound always fits.
XmlResult write_language_values(XmlWriter& w, std::string_view element, const int32_t (&values)[7]) {
    static constexpr std::array<std::string_view, 7> kNames{"hangul", "latin",  "hanja", "japanese",
                                                            "other",  "symbol", "user"};
    w.start_element(element);
    for (size_t i = 0; i < 7; ++i) attr_int(w, kNames[i], values[i]);
    w.end_element();
    return {};
}

// Counts what the header elements cannot hold and adds it to the loss report by kind, with a
// number of items instead of an entry for each one. It writes no XML and changes nothing in the
// document.
void note_header_losses(const model::DocInfo& info, LossReport& losses) {
    size_t default_names = 0, serif_styles = 0;
    for (const auto& faces : info.font_faces)
        for (const auto& f : faces) {
            // An empty default name carries no information, so leaving it out is not a loss.
            if (f.default_name && !f.default_name->empty()) ++default_names;
            // A serif style equal to the one derived from the face name and type can be worked out
            // again; only a differing one is counted.
            if (f.type_info && (*f.type_info)[1] != ::drel::hwpx::derived_serif_style(f.name, f.font_type))
                ++serif_styles;
        }
    size_t attr3 = 0;
    for (const auto& ps : info.para_shapes)
        if (ps.attr3 != 0) ++attr3;
    auto lose = [&](size_t count, std::string kind, std::string_view what) {
        add_counted_loss(losses, count, std::move(kind), what);
    };
    lose(default_names, "font default name", "font face(s) name a default face; header.xml has no place for it");
    lose(serif_styles, "font serif style",
         "font face(s) give a serif style in their type information that their face does not imply; hh:typeInfo has "
         "no place for it");
    lose(attr3, "paragraph property word 3", "paragraph shape(s) hold bits of their third property word; hh:paraPr has no place for them");
}

// The tracked changes and their authors, which the section markers name.
static void write_track_change_lists(XmlWriter& w, const model::DocInfo& info) {
    // Each list is written only when it has entries. hide, charshapeID and the author's mark are
    // optional in the model, and an absent one is left out rather than written as false or 0.
    if (!info.track_changes.empty()) {
        w.start_element("hh:trackChanges");
        attr_int(w, "itemCnt", info.track_changes.size());
        for (const auto& c : info.track_changes) {
            w.start_element("hh:trackChange");
            w.attribute("type", c.type);
            w.attribute("date", c.date);
            attr_int(w, "authorID", c.author_id);
            if (c.hide) attr_bool(w, "hide", *c.hide);
            attr_int(w, "id", c.id);
            if (c.char_shape_id) attr_int(w, "charshapeID", *c.char_shape_id);
            w.end_element();
        }
        w.end_element();
    }
    if (!info.track_change_authors.empty()) {
        w.start_element("hh:trackChangeAuthors");
        attr_int(w, "itemCnt", info.track_change_authors.size());
        for (const auto& a : info.track_change_authors) {
            w.start_element("hh:trackChangeAuthor");
            w.attribute("name", a.name);
            if (a.mark) attr_bool(w, "mark", *a.mark);
            attr_int(w, "id", a.id);
            w.end_element();
        }
        w.end_element();
    }
}

// Builds the whole part as one string: root, start numbers, the reference lists, then the trailing
// elements. The first list that fails ends the work, and the caller gets the error and no partial
// text.
std::expected<std::string, SerializeError> write_header_xml(const model::HwpDocument& doc,
                                                            const HwpxWriteContext& ctx) {
    const model::DocInfo& info = doc.doc_info;
    XmlWriter w = part_writer();
    w.raw(kXmlDeclarationTight);
    w.start_element("hh:head");
    // Must come while the hh:head start tag is still open, since namespace declarations are
    // attributes. The same prefix set later decides whether a kept tail can be used.
    declare_namespaces(w, kHeaderPrefixes);
    w.attribute("version", info.header_version.value_or("1.2"));
    // A document without sections still declares one.
    attr_int(w, "secCnt", doc.sections.empty() ? size_t{1} : doc.sections.size());

    const model::DocProperties& p = doc.doc_properties;
    w.start_element("hh:beginNum");
    attr_int(w, "page", one_when_zero(p.page_start_num));
    attr_int(w, "footnote", one_when_zero(p.footnote_start_num));
    attr_int(w, "endnote", one_when_zero(p.endnote_start_num));
    attr_int(w, "pic", one_when_zero(p.picture_start_num));
    attr_int(w, "tbl", one_when_zero(p.table_start_num));
    attr_int(w, "equation", one_when_zero(p.equation_start_num));
    w.end_element();

    // Always a start and an end tag: readers find what follows the lists by
    // the end tag.
    w.start_element("hh:refList");
    w.close_start_tag();
    if (auto r = write_font_faces(w, info, ctx); !r) return std::unexpected(r.error());
    if (auto r = write_border_fills(w, info, ctx); !r) return std::unexpected(r.error());
    if (auto r = write_char_properties(w, info.char_shapes); !r) return std::unexpected(r.error());
    if (auto r = write_tab_properties(w, info.tab_defs); !r) return std::unexpected(r.error());
    if (auto r = write_numberings(w, info.numberings); !r) return std::unexpected(r.error());
    if (auto r = write_bullets(w, info.bullets); !r) return std::unexpected(r.error());
    if (auto r = write_para_properties(w, info.para_shapes); !r) return std::unexpected(r.error());
    if (auto r = write_styles(w, info.styles); !r) return std::unexpected(r.error());
    if (auto r = write_memo_properties(w, info.memo_shapes); !r) return std::unexpected(r.error());
    write_track_change_lists(w, info);
    w.end_element();

    // The elements an HWPX source had after the lists travel as they were,
    // when they can stand as element content.
    bool tail_written = false;
    if (info.header_tail_xml) {
        // Raw text is not checked by the writer, so both tests are needed: content that is not
        // balanced would break the part, and a prefix not declared on hh:head would make it
        // invalid for namespace-aware readers.
        if (is_xml_element_content(*info.header_tail_xml) &&
            uses_only_prefixes(*info.header_tail_xml, kHeaderPrefixes)) {
            w.raw(*info.header_tail_xml);
            tail_written = true;
        } else {
            // A bad tail is not an error: it is warned about, and the default elements below take
            // its place.
            base::warn("경고: Contents/header.xml: 보관된 머리 뒷부분 XML이 올바르지 않아 기본 요소로 씀");
        }
    }
    // The defaults are all or nothing. A kept tail replaces the three elements together, even if
    // it holds only some of them, so none is written twice.
    if (!tail_written) {
        write_compatible_document(w);
        write_doc_option(w);
        w.start_element("hh:trackchageConfig");
        w.attribute("flags", "0");
        w.end_element();
    }
    w.end_element();
    return w.take();
}

}  // namespace drel::serializer::hwpx

#pragma once
// Legacy VML drawings kept as markup: a straight line (`v:line`) and a
// straight connector (`v:shape` drawn with the standard straight-connector
// `v:shapetype`) are not converted but written back as they were read, when
// a strict allow-list passes them. Beside that, the small operations on kept
// or copied VML markup: text-box content, unsafe `o:gfxdata` and `r:embed`
// attributes, `mso-next-textbox` references and relationship attributes.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "docx/xml.h"

namespace tressel::docx {

// The serialised kept copy is at most this long.
inline constexpr size_t kKeptPictMaxBytes = 16'384;

// "true", "t", "1" / "false", "f", "0"; any other value is neither.
bool vml_bool_true(std::string_view value);
bool vml_bool_false(std::string_view value);

// A signed (or non-negative) VML length within +-`limit` points: a number
// with no unit or one of pt, emu, in, cm, mm, pc, pi, px (letter case as
// written here), 1 to 40 bytes once trimmed. None when it fails.
std::optional<double> kept_vml_length_pt(std::string_view text, double limit, bool non_negative);

struct SingleVmlShape {
    const XmlElement* shape = nullptr;
    const XmlElement* shapetype = nullptr;  // a leading `v:shapetype` inside the picture
};
// The only shape of a `w:pict` and the shape type before it, if any; none
// when the picture is not a plain node or holds anything else.
std::optional<SingleVmlShape> single_vml_shape(const XmlElement& pict);
// The shape (with the shape type that goes with it, or null) is a straight
// line from the origin or a straight connector, in the allowed vocabulary.
bool is_simple_vml_shape(const XmlElement& shape, const XmlElement* shapetype);
// The standard straight-connector shape type (spt 32).
bool is_connector_shapetype(const XmlElement& e);

// The kept copy of a `w:pict` (its serialised text), or none when the
// picture does not qualify. `shapetype` is the document's `v:shapetype`
// whose id the shape's type names (null when there is none); a connector
// that refers to it gets a copy of it as its picture's first child.
std::optional<std::string> keep_simple_pict(const XmlElement& pict, const XmlElement* shapetype);
// The picture qualifies on its own (only a shape type inside it counts).
bool is_simple_pict(const XmlElement& pict);
// Kept picture text as the writer writes it back: parsed again (at most
// 16,384 bytes), still qualifying, serialised; none otherwise.
std::optional<std::string> kept_pict_for_writing(std::string_view kept);

struct TxbxContentRef {
    const XmlElement* textbox = nullptr;  // the `v:textbox`
    const XmlElement* content = nullptr;  // its `w:txbxContent` child
};
// The first `v:textbox` below `e` (depth first, document order) that has a
// `w:txbxContent` child; none below 256 levels.
std::optional<TxbxContentRef> find_txbx_content(const XmlElement& e);
// Empties every `w:txbxContent` below (and at) `e` and drops unsafe
// `o:gfxdata` attributes on the way; the number emptied, or none when the
// markup is nested deeper than 16 levels.
std::optional<size_t> clear_txbx_content(XmlElement& e);

// Removes every `o:gfxdata` whose value is no valid graphic-data package.
void remove_invalid_gfxdata(XmlAttributeList& attrs);
// Removes every `r:embed`.
void remove_r_embed_attribute(XmlAttributeList& attrs);

struct RenamedTextBox {
    std::string old_id;
    std::string new_id;
};
// One declaration of a `v:textbox` style: a `mso-next-textbox` (any ASCII
// case) pointing with '#' at a renamed box points at its new id; every other
// declaration is returned unchanged.
std::string remap_next_textbox_decl(std::string_view decl, std::span<const RenamedTextBox> renamed);

// Some attribute of either list names a relationship ("r:..." or "?:...").
bool next_rel_attr(std::span<const XmlAttribute> first, std::span<const XmlAttribute> second);
// The same, or some attribute is "o:gfxdata".
bool next_rel_or_gfxdata_attr(std::span<const XmlAttribute> first, std::span<const XmlAttribute> second);

}  // namespace tressel::docx

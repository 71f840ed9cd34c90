#pragma once
// Kept drawing markup written back: an `Embedded` object (OLE objects, ink,
// graphic frames, VML shapes, picture blips) parsed again, the kept parts it
// refers to copied into the new package under free names (with every part
// they relate to), its relationship ids renumbered for the part being
// written, and its frame fitted to the object's current size, rotation,
// flips and description. Two budgets per write bound the markup written and
// the bytes of repeated copies.

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "docx/xml.h"
#include "docx/write/story.h"
#include "word/doc/model.h"

namespace tressel::docx {

// The frame an object stands in now.
struct EmbeddedFrame {
    const doc::Float* placement = nullptr;
    float w = 0, h = 0;
    std::string_view descr;
};

// The kept element rebuilt for the part whose relationships are `rels`, or
// none (left out; reported under `what` unless the markup does not parse).
std::optional<XmlElement> write_embedded_object(DocxWriteContext& ctx, const doc::Embedded& object,
                                                RelationshipSet& rels, const EmbeddedFrame* frame,
                                                std::string_view what);

// The id under which `rels` names what one kept reference names: the same
// link outside the package (written as read, never followed), the picture
// the media store holds (stored once, as media), or a copy of the kept part
// made by `copy_kept_part` (its written name also to `written`); none when
// the part cannot be had.
std::optional<std::string> relate_kept_reference(DocxWriteContext& ctx, const doc::EmbeddedRef& r, RelationshipSet& rels,
                                                 std::map<std::string, std::string, std::less<>>& rename,
                                                 std::vector<size_t>& added, std::string* written = nullptr);

// Copies a kept part and every kept part it relates to into the pending
// parts, recording source -> written names in `rename`; the written name, or
// none when the part is not available. Indexes of the parts added go to `added`.
std::optional<std::string> copy_kept_part(DocxWriteContext& ctx, std::string_view name,
                                          std::map<std::string, std::string, std::less<>>& rename,
                                          std::vector<size_t>& added);

// A part name free in the package (ASCII case ignored), now taken: the
// wanted name, else its stem with "_2", "_3"... before the extension; a
// name the writer makes itself becomes "word/embeddings/part.xml".
std::string allocate_part_name(DocxWriteContext& ctx, std::string_view wanted);
// prefix + N + suffix for the smallest free N, now taken.
std::string allocate_numbered_part_name(DocxWriteContext& ctx, std::string_view prefix, std::string_view suffix);
// One N free for every prefix at once.
std::vector<std::string> allocate_numbered_part_names(DocxWriteContext& ctx, const std::vector<std::string_view>& prefixes,
                                                      std::string_view suffix);

// A kept part that can be copied: listed in the manifest, held in the
// document's side data, and named by a valid part name.
bool kept_part_available(const DocxWriteContext& ctx, std::string_view name);
// The bytes a copy of the parts (and everything they reach) costs.
uint64_t kept_closure_cost(const DocxWriteContext& ctx, const std::vector<std::string>& names);

// Every `r:*` and `o:relid` attribute whose value the map holds gets the new id.
void remap_relationship_ids(XmlElement& e, const std::map<std::string, std::string, std::less<>>& ids, size_t depth = 0);
// The `relId="..."` values of a part's bytes replaced by the map.
std::string remap_rel_ids_in_text(std::string_view bytes, const std::map<std::string, std::string, std::less<>>& ids);
// One unprefixed `relId` attribute of an XML part: where its raw value
// stands in the bytes (after the quote), and the value as XML reads it.
struct RelIdAttribute {
    size_t offset = 0, size = 0;
    std::string value;
};
// Every `relId` attribute of a well-formed UTF-8 XML part, in document
// order; none when the bytes are no such part.
std::optional<std::vector<RelIdAttribute>> rel_id_attributes(std::string_view bytes);
// The `relId` values the map holds replaced, as XML reads them (either
// quote, white space around the equals sign, references), every other byte
// kept; with `clear_unknown` a value the map does not hold becomes empty.
// Bytes that are no well-formed UTF-8 XML get `remap_rel_ids_in_text`.
std::string remap_rel_id_attributes(std::string_view bytes, const std::map<std::string, std::string, std::less<>>& ids,
                                    bool clear_unknown);
// Fits kept drawing markup to a frame: transforms, extents, effect extents,
// drawing ids and descriptions, VML styles.
void apply_frame_to_kept_markup(DocxWriteContext& ctx, XmlElement& e, float w, float h, const doc::Float& placement,
                                std::string_view descr, size_t depth = 0);
// A VML style with the frame's position, size, rotation and flips.
std::string rewrite_vml_style(std::string_view style, float w, float h, const doc::Float& placement);
// Points with at most two decimals, trailing zeros dropped.
std::string format_vml_points(float pt);

// Kept markup (one element, prefixes of the known namespaces undeclared) read again.
std::expected<XmlElement, DocxError> parse_kept_markup(std::string_view xml);

// The next drawing id, and a kept id when it is free.
std::string next_drawing_id(DocxWriteContext& ctx);
std::string drawing_id_for(DocxWriteContext& ctx, std::optional<uint32_t> kept);

}  // namespace tressel::docx

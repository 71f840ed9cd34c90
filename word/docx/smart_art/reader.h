#pragma once
// The strict reader of a SmartArt diagram in a DOCX package: the graphic
// frame's relationships to the five diagram parts, checked against one
// another (relationships, content types, definition ids, connections, texts
// and drawing shapes), give the diagram's description only when every
// check holds and the items are already in their sanitised form.

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "docx/package.h"
#include "docx/xml_patch.h"
#include "word/doc/model.h"

namespace tressel::docx {

// The first check a diagram fails (for tests; never shown or logged).
enum class SmartArtReadCheck : uint8_t {
    // The frame and the package.
    MarkupUnreadable,
    GraphicData,
    GraphicDataUri,
    RelIds,
    DefinitionRelationship,
    DataPartMissing,
    DataPartText,
    DataPartUnreadable,
    DrawingExtension,
    DrawingRelationship,
    PartNamesRepeat,
    DrawingPartName,
    ContentType,
    PartText,
    // The data model.
    NotDataModel,
    PointList,
    PointElement,
    PointId,
    PointIdRepeat,
    NodeCount,
    PointCount,
    RootPoint,
    RootProperties,
    LayoutDefinitionId,
    QuickStyleId,
    ColorsDefinitionId,
    UnknownLayout,
    UnknownColors,
    ConnectionList,
    ConnectionElement,
    ParentConnection,
    ParentRepeat,
    OrderRepeat,
    PresentationConnection,
    PresentationRepeat,
    NoParent,
    ParentNotRead,
    TooDeep,
    OrderNotIncreasing,
    NodeText,
    NodeFormat,
    NotSanitised,
    TreeDiffers,
    // The drawing.
    DrawingUnreadable,
    NotDrawing,
    ShapeId,
    ShapeIdRepeat,
    ShapePoint,
    ShapePresentation,
    PointTextMarkup,
    ShapeText,
    ShapeTextDiffers,
    ShapeAssociation,
    NodeNotShown,
};

inline constexpr size_t kSmartArtMaxPartBytes = 8'388'608;
inline constexpr size_t kSmartArtMaxPoints = 10'000;
inline constexpr size_t kSmartArtMaxModelIdBytes = 128;
inline constexpr size_t kSmartArtMaxParagraphs = 1'024;

// `source_markup`: the drawing markup that holds the graphic frame, standing
// on its own (one `a:graphicData`); `rels`: the relationships of the part
// that holds it; `drawing_part`: the diagram's drawing part as the caller
// found it.
std::optional<doc::SmartArtSpec> read_smartart(const PartMap& parts, const ContentTypes& types,
                                               std::string_view source_markup, std::span<const Relationship> rels,
                                               std::string_view drawing_part);
std::expected<doc::SmartArtSpec, SmartArtReadCheck> read_smartart_checked(const PartMap& parts,
                                                                          const ContentTypes& types,
                                                                          std::string_view source_markup,
                                                                          std::span<const Relationship> rels,
                                                                          std::string_view drawing_part);

// The five part texts: data model, layout definition, quick style, colours, drawing.
using SmartArtPartTexts = std::array<std::string_view, 5>;
std::optional<doc::SmartArtSpec> read_smartart_data_model(const SmartArtPartTexts& texts);
std::expected<doc::SmartArtSpec, SmartArtReadCheck> read_smartart_data_model_checked(const SmartArtPartTexts& texts);

// The text of a body (`dgm:t` or `dsp:txBody`) from its child elements:
// paragraphs joined by LF; none for markup beyond runs, breaks and fields,
// or a text that cleaning would change.
std::optional<std::string> read_smartart_text_body(std::string_view text, const XmlNsTree& tree,
                                                   std::span<const uint32_t> children);
// An `a:t` from its raw content: references decoded, CR LF and CR made LF;
// none for child elements, "<" (comments, CDATA) or a bad reference.
std::optional<std::string> read_run_text(std::string_view text, const XmlNsElement& t);

// The bytes as text when they are at most 8 MiB of valid UTF-8.
std::optional<std::string_view> part_text_limited(std::span<const uint8_t> bytes);
// The id without a final "#" and digits.
std::string_view strip_type_id_suffix(std::string_view id);

}  // namespace tressel::docx

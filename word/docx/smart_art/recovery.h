#pragma once
// A SmartArt description rebuilt from a diagram's data part alone, kept
// only when writing that description again gives the same data part:
// first as the bare data model, else as the whole parts writer writes it
// for the diagram's own layout id.

#include <cstdint>
#include <expected>
#include <optional>

#include "docx/xml.h"
#include "word/doc/model.h"

namespace tressel::docx {

// The first check a data part fails in recovery (for tests; never shown).
enum class SmartArtRecoveryCheck : uint8_t {
    NoPointList,
    NoRootPoint,
    NoRootProperties,
    UnknownLayout,
    UnknownColors,
    NoDrawingRelationship,
    TooManyPoints,
    NoRootModelId,
    NoConnectionList,
    UnknownDestination,
    NoSource,
    SourceNotPlaced,
    TooDeep,
    NoText,
    PointNotPlaced,
    RegeneratedUnreadable,
    Differs,
};

// `data` is the data part's document element as read_xml_limited reads it;
// width and height (points) are the frame's, for the parts writer.
std::optional<doc::SmartArtSpec> recover_smartart_spec(const XmlElement& data, float width, float height);
std::expected<doc::SmartArtSpec, SmartArtRecoveryCheck> recover_smartart_spec_checked(const XmlElement& data,
                                                                                      float width, float height);

}  // namespace tressel::docx

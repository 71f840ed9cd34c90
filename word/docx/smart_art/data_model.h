#pragma once
// The data part of a SmartArt diagram (`dgm:dataModel`): a document point,
// per item a node point with its two transition points and the connection
// to its parent, and per laid-out shape a presentation point with its
// connections.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "docx/smart_art/layout.h"
#include "word/doc/model.h"

namespace tressel::docx {

// "{5743A57A-0000-4000-8000-" and n as 12 upper-case hexadecimal digits, "}".
// Ids: 0 the document point; 4i+1 item i's node point, 4i+2 its connection,
// 4i+3 and 4i+4 its parent and sibling transitions; 0x20000 the root
// presentation point, 0x20001+k shape k's; 0x30000+2k and 0x30001+2k shape
// k's presentation connections.
std::string smartart_model_id(uint64_t n);
std::array<std::string, 4> smartart_item_model_ids(size_t item);

// The layout, quick-style and colours definition ids a diagram names.
struct SmartArtDefinitionIds {
    std::string layout, style, colors;
};

// The colours definition id and category of a scheme.
std::pair<std::string, std::string> smartart_colors_definition_id(doc::SmartArtColors colors);

// The semantic data model; `drawing_rel_id` relates the drawing part. The
// shapes give the text of number badges (parent transitions).
std::string write_smartart_data_model(const doc::SmartArtSpec& spec, std::string_view drawing_rel_id,
                                      std::span<const SmartArtShape> shapes,
                                      const std::optional<SmartArtDefinitionIds>& ids);
// The data model with the presentation points and connections of the shapes
// spliced in after the semantic ones.
std::string extend_smartart_data_model(std::string_view data_model, const doc::SmartArtSpec& spec,
                                       std::span<const SmartArtShape> shapes, std::string_view layout_id);

}  // namespace tressel::docx

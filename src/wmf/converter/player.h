#pragma once
// The metafile player: plays the records of a Windows Metafile into an SVG
// tree and writes it out as one standalone SVG document.
//
// Coordinates map from logical units by (coordinate - window origin) times
// the sign of that axis's window extent, divided by the window scale, so a
// picture whose y axis runs upward comes out upright. Shapes are written
// with positive sizes at their lower corner; a bitmap whose destination maps
// to a negative size is mirrored. The saved-context stack keeps attributes,
// selected objects and the clip path (never the object table), up to 1,024
// entries. The SVG the play makes is bounded: past kWmfSvgBudget bytes of
// elements and definitions the play ends with an error.

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "wmf/converter/graphics_object.h"
#include "wmf/converter/svg/svg_node.h"
#include "wmf/parser/records.h"
#include "wmf/parser/state_records.h"

namespace drel::wmf {

inline constexpr uint64_t kWmfSvgBudget = uint64_t{64} << 20;
inline constexpr size_t kMaxSavedContexts = 1024;

// A failure of a record handler.
struct WmfPlayError {
    std::string message;
    bool operator==(const WmfPlayError&) const = default;
};

// Parse: a reader failed (or the record function is unknown); Play: a
// handler failed.
struct WmfConvertError {
    std::variant<WmfParseError, WmfPlayError> error;
    bool is_parse() const { return error.index() == 0; }
    // The failure's text: the parse error's text form, or the handler's
    // message.
    std::string text() const;
};

struct PointS16 {
    int16_t x = 0, y = 0;
    bool operator==(const PointS16&) const = default;
};

// The attributes a saved context keeps.
struct DeviceContext {
    float window_scale_x = 1.0f, window_scale_y = 1.0f;
    PointS16 window_extent{1024, 1024};  // absolute values
    // The signs of the last window extent: -1 for an axis that runs the
    // other way.
    int8_t extent_sign_x = 1, extent_sign_y = 1;
    PointS16 window_origin{0, 0};
    bool window_extent_set = false;
    bool flip_y = false;
    PointS16 position{0, 0};  // in SVG units
    ColorRef bk_color = 0xFFFFFF;
    ColorRef text_color = 0;
    uint16_t bk_mode = 1;  // TRANSPARENT
    uint16_t poly_fill_mode = 1;  // ALTERNATE
    uint16_t map_mode = 1;
    uint16_t rop2 = 0;
    uint16_t text_align_h = 0;
    uint16_t text_align_v = 24;
    bool text_align_update_cp = false;
    std::optional<WmfRect> clip_rect;
};

struct SavedContext {
    DeviceContext context;
    SelectedObjects selected;
    std::optional<std::string> clip_path;
};

struct WmfPlayerState {
    SelectedObjects selected;
    DeviceContext context;
    std::vector<GraphicsObject> object_table;
    std::vector<SavedContext> saved_contexts;
    // Saves past kMaxSavedContexts: counted so restores stay paired.
    uint64_t uncounted_saves = 0;
    std::vector<SvgNode> defs;
    // The drawing, written as it is made: the elements' text one after
    // another, where each one ends, and how far their own x, y, width and
    // height (a text's font size below its y) reach.
    std::string elements_text;
    std::vector<size_t> element_ends;
    int64_t min_x = 0, min_y = 0, max_x = 0, max_y = 0;
    std::optional<std::string> clip_path;
    // Written size of `defs` and `elements` so far.
    uint64_t output_bytes = 0;
    uint64_t output_budget = kWmfSvgBudget;
};

WmfPlayerState new_wmf_player_state();

// A logical point in SVG units (saturated to 16 bits).
PointS16 to_svg_point(const WmfPlayerState& state, int32_t x, int32_t y);
// Takes the point as the picture size when no extent is known yet and the
// point lies beyond the current one on both axes.
void grow_extent(WmfPlayerState& state, PointS16 p);
// Adds "id" elem{n} (n > 0) and the current clip path, and writes the
// element after the others; fails past the output budget.
std::expected<void, WmfPlayError> push_svg_element(WmfPlayerState& state, uint64_t record_number, SvgNode element);
// The text of the index-th element written.
std::string_view element_text(const WmfPlayerState& state, size_t index);

// Appends a definition; fails past the output budget.
std::expected<void, WmfPlayError> push_svg_def(WmfPlayerState& state, SvgNode def);

// The handler of a state, drawing or control record (the records of
// read_state_record): sets the device context, or draws.
std::expected<void, WmfPlayError> play_state_record(WmfPlayerState& state, uint64_t record_number,
                                                    const StateRecord& record);

// The header step: sizes the object table and, with a placeable header,
// takes the window from its bounding box.
void apply_wmf_header(WmfPlayerState& state, const std::optional<PlaceableHeader>& placeable,
                      const MetaHeader& header);

// The SVG document of a played picture: the view box spans the window
// extent and every element's own x, y, width and height (a text's font size
// below its y).
std::string build_wmf_svg(WmfPlayerState state);

// Plays the header and every record up to META_EOF into `state`.
std::expected<void, WmfConvertError> play_wmf(WmfPlayerState& state, std::span<const uint8_t> bytes);

// Plays a whole metafile (optionally with its placeable header) with a
// fresh state from new_wmf_player_state.
std::expected<std::string, WmfConvertError> play_wmf_to_svg(WmfPlayerState state, std::span<const uint8_t> bytes);

}  // namespace drel::wmf

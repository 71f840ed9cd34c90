#pragma once
// EMF pictures played into SVG.
//
// The player writes element text straight into one growing output, record by
// record, inside one group whose matrix maps the header's Bounds onto the
// picture's box on the page. It keeps a small device context (pen, brush,
// font, current position, text colour), the object table, the saved contexts
// and the path being gathered. Only drawing records write anything; mapping
// modes, windows, viewports and world transforms are read and change nothing.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "emf/parser/records.h"

namespace drel::emf {

// Saved contexts kept; saves beyond are only counted so restores stay paired.
inline constexpr size_t kMaxSavedContexts = 1024;
// The most SVG text one picture may produce.
inline constexpr size_t kMaxEmfSvgBytes = size_t{64} << 20;

// Pixels of the bitmaps one picture may decode to re-encode them as PNG
// (256 MiB of RGBA); bitmaps past it are embedded as the BMP they are.
inline constexpr uint64_t kMaxDecodedPixels = uint64_t{64} << 20;

struct EmfTarget {
    float x = 0, y = 0, width = 0, height = 0;
};

struct EmfDeviceContext {
    std::optional<LogFont> font;
    std::optional<LogBrush> brush;
    std::optional<LogPen> pen;
    PointL position;
    ColorRef text_color = 0;
};

using EmfObject = std::variant<LogPen, LogBrush, LogFont>;

struct EmfPlayerState {
    EmfDeviceContext dc;
    std::vector<EmfDeviceContext> saved;
    uint64_t saved_uncounted = 0;  // saves past kMaxSavedContexts
    std::unordered_map<uint32_t, EmfObject> object_table;
    std::string output;
    std::string path_data;
    bool in_path = false;
    EmfTarget target;
    RectL bounds;
    uint64_t decoded_pixels = 0;  // bitmap pixels re-encoded so far
    bool too_large = false;  // output (with the gathered path) passed kMaxEmfSvgBytes
};

// The SVG group of a picture drawn into the box, or the reader's error
// (OutputTooLarge when the text would pass kMaxEmfSvgBytes).
EmfResult<std::string> convert_emf_to_svg(std::span<const uint8_t> data, const EmfTarget& target);

// A whole SVG document of the picture: viewBox 0 0 w h with w x h the size
// of the header's Bounds, stretched (preserveAspectRatio none) over whatever
// box it is drawn in, holding the group drawn into 0, 0, w, h. Nothing when
// the picture does not convert or its Bounds are empty.
std::optional<std::string> emf_svg_document(std::span<const uint8_t> data);

// The group's opening tag for the header's Bounds and the box.
void begin_emf_group(EmfPlayerState& state);
// Plays one record (the header after the matrix does nothing).
void play_emf_record(EmfPlayerState& state, const EmfRecord& record);
// Plays records in order.
void play_emf_records(EmfPlayerState& state, std::span<const EmfRecord> records);

// Text for element content and attribute values: the five predefined
// entities escaped; C0 controls other than tab, line feed and carriage
// return, and U+FFFE and U+FFFF, dropped (XML cannot hold them).
void escape_svg_text(std::string& out, std::string_view text);

// "x,y" of each point, joined by single spaces.
void format_emf_points(std::string& out, std::span<const PointS> points);

}  // namespace drel::emf

#pragma once
// SmartArt drawing parts (`dsp:drawing`) as the word model's graphic items:
// the shape tree walked with its group transforms, the drawing shrunk into
// its frame, and each shape converted into a picture, a shape of a known
// kind or outline paths, followed by its text as positioned lines.

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "docx/xml.h"
#include "word/doc/model.h"

namespace tressel::docx {

// Maps drawing coordinates to output points: (x * scale_x + offset_x, ...).
struct DrawingTransform {
    double scale_x = 1, offset_x = 0, scale_y = 1, offset_y = 0;
};

// A shape's box in drawing coordinates (EMU).
struct DrawingBox {
    double x = 0, y = 0, width = 0, height = 0;
};

// The media part name of a picture relationship id, when known.
using MediaResolver = std::function<std::optional<std::string>(std::string_view rel_id)>;

inline constexpr size_t kDrawingMaxShapes = 10'000;
inline constexpr size_t kDrawingMaxItems = 50'000;
inline constexpr size_t kDrawingMaxGroupDepth = 8;

// The items of a diagram drawn from its spec: the drawing part this system
// writes for it, read back (no pictures). Empty when that part does not read.
std::vector<doc::GraphicItem> render_smartart_shapes(const doc::SmartArtSpec& spec, std::span<const doc::Rgb> palette,
                                                     float frame_w, float frame_h);

// The items of a drawing part's root, in points from the frame's top left;
// empty without a `dsp:spTree`.
std::vector<doc::GraphicItem> read_smartart_drawing_shapes(const XmlElement& root, std::span<const doc::Rgb> palette,
                                                           float frame_w, float frame_h,
                                                           const MediaResolver& resolve_media);

struct CollectedShape {
    const XmlElement* shape = nullptr;
    DrawingTransform transform;
};
// The `dsp:sp` of `e` and of its groups (down to depth 8), each with the
// transform into drawing coordinates; at most 10,000.
void collect_drawing_shapes(const XmlElement& e, const DrawingTransform& t, size_t depth,
                            std::vector<CollectedShape>& out);

// One `dsp:sp` appended to `items` as a picture or geometry, then its text.
void read_smartart_drawing_shape(const XmlElement& shape, const DrawingTransform& t, const DrawingBox& box,
                                 std::span<const doc::Rgb> palette, float text_scale,
                                 const MediaResolver& resolve_media, std::vector<doc::GraphicItem>& items);

// The model kind drawn for a preset name; none for the presets drawn as
// outlines or polygons.
std::optional<doc::ShapeKind> shape_kind_for_preset(std::string_view name);

// The "val N" of the named guide in the first `a:avLst` of `geom`, clamped
// to +-1e9; the default otherwise.
double adjust_guide_value(const XmlElement* geom, std::string_view name, double fallback);

// The text body of a shape as positioned lines (`filled`: the shape got a
// fill colour).
void convert_drawing_text_body(const XmlElement& shape, const DrawingTransform& t, const DrawingBox& box,
                               std::span<const doc::Rgb> palette, float text_scale, bool filled,
                               std::vector<doc::GraphicItem>& items);

}  // namespace tressel::docx

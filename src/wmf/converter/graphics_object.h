#pragma once
// The drawing objects of the metafile player: brushes, and the object-table
// slot value that holds a brush, font, palette, pen or region.
//
// Picture data (pattern bits, DIBs, palettes, region scans) is held by
// shared, immutable handles, so copying an object into the selected set or
// into a saved context never copies pixels. A picture brush also carries the
// definitions the player has already written for it (its pattern, its text
// background filter, its data URL): each brush object turns into SVG once,
// and later uses refer to that definition. The handle lives as long as some
// slot, selection or saved context holds the brush.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "wmf/parser/object_records.h"

namespace drel::wmf {

// What the player already made of a picture brush.
struct BrushDefinitions {
    std::optional<std::string> data_url;
    std::optional<std::string> pattern_id;
    std::optional<std::string> filter_id;
};

struct Brush {
    enum class Kind : uint8_t { DibPattern, Hatched, Pattern, Solid, Null };
    Kind kind = Kind::Null;
    ColorRef color = 0;     // Solid, Hatched
    uint16_t hatch = 0;     // Hatched: HatchStyle
    uint16_t color_usage = 0;  // DibPattern
    // Pattern: the Bitmap16 head with the pattern bits in `bits`.
    std::shared_ptr<const Bitmap16> bitmap16;
    // DibPattern.
    std::shared_ptr<const DeviceIndependentBitmap> dib;
    // Pattern and DibPattern: shared by every copy of this brush object.
    std::shared_ptr<BrushDefinitions> definitions;

    static Brush null() { return {}; }
    static Brush solid(ColorRef c) {
        Brush b;
        b.kind = Kind::Solid;
        b.color = c;
        return b;
    }
    static Brush hatched(uint16_t style, ColorRef c) {
        Brush b;
        b.kind = Kind::Hatched;
        b.hatch = style;
        b.color = c;
        return b;
    }
    static Brush dib_pattern(DeviceIndependentBitmap dib, uint16_t color_usage);
};

struct EmptySlot {};

using GraphicsObject = std::variant<Brush, Font, std::shared_ptr<const Palette>, Pen,
                                    std::shared_ptr<const Region>, EmptySlot>;

struct SelectedObjects {
    Brush brush;
    Font font;
    std::shared_ptr<const Palette> palette;  // none at first
    std::shared_ptr<const Region> region;    // none at first
    Pen pen;
};

// Null brush, the "System" font of height and width 12, black solid pen of
// width 1 with flat caps and miter joins, no palette, no region.
SelectedObjects default_selected_objects();

// The brush of META_CREATEPATTERNBRUSH: its Bitmap16 head and pattern bits.
Brush pattern_brush_from_record(const PatternBrush& record);

// Replaces the table by `slots` empty slots.
void reset_object_table(std::vector<GraphicsObject>& table, uint16_t slots);

// Whether an uncompressed DIB holds all the pixel bytes its header calls
// for (compressed pictures are taken as they are). One that does not draws
// nothing: its missing rows would be made up.
bool dib_has_pixels(const DeviceIndependentBitmap& dib);

// The DIB of a Bitmap16: its rows re-aligned from 2 to 4 bytes, top row
// first (device-dependent bitmaps store the top row first); a 1-bit picture
// gets black (0) and white (1). Nothing when the bits are shorter than the
// head says or the head is not a picture (a size or bit count that is not
// positive).
std::optional<DeviceIndependentBitmap> bitmap16_to_dib(const Bitmap16& head, const std::vector<uint8_t>& bits);

}  // namespace drel::wmf

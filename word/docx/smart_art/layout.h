#pragma once
// SmartArt layout: a diagram's items and a frame size turned into an
// ordered list of positioned preset shapes with their colours and texts.
// Lengths are points in the frame (origin top left, y down); angles are
// degrees clockwise from the x axis. The list order is the drawing order.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "word/doc/model.h"

namespace tressel::docx {

// A scheme colour of a shape's fill or outline.
struct SmartArtColorRef {
    enum Kind : uint32_t { Accent = 0, AccentTint = 1, NoColor = 2, AccentAlt = 3, Light = 4 };
    uint32_t kind = Accent;
    uint32_t tint = 0;    // AccentTint: thousandths of a percent
    uint32_t accent = 1;  // 1..6
    bool operator==(const SmartArtColorRef&) const = default;
};

// One paragraph of a shape's text; `child` marks the text of a descendant
// item shown inside its ancestor's shape (drawn smaller).
struct SmartArtTextLine {
    std::string text;
    bool child = false;
    bool operator==(const SmartArtTextLine&) const = default;
};

struct SmartArtShape {
    std::optional<int64_t> adjust;       // the preset's "adj" guide (100000 = 1.0)
    std::optional<size_t> item;          // the item whose text and format it shows
    std::vector<SmartArtTextLine> lines;
    std::optional<uint32_t> alpha;       // fill opacity, thousandths of a percent
    SmartArtColorRef fill;
    SmartArtColorRef line{SmartArtColorRef::Light};
    std::string preset;
    float x = 0, y = 0, width = 0, height = 0;
    float text_x = 0, text_y = 0, text_width = 0, text_height = 0;  // frame coordinates
    float rotation = 0;    // degrees about the box centre
    float line_width = 1;  // points
    bool flip = false;     // mirrored; a "line" then runs bottom-left to top-right
    bool transition = false;  // stands for the connection from the item's parent
    bool dark_text = false;   // text in the dark colour instead of the light one
    bool operator==(const SmartArtShape&) const = default;
};

// The accent number 1..6 of the k-th placed node.
uint32_t smartart_accent(doc::SmartArtColors colors, size_t k);

// The item's text as the first line, then with `descendants` one line
// "• text" per following deeper item; one empty line for an index past the end.
std::vector<SmartArtTextLine> smartart_node_lines(std::span<const doc::SmartArtItem> items, size_t index,
                                                  bool descendants);

// The indices of the level-0 items, in order.
std::vector<size_t> smartart_roots(std::span<const doc::SmartArtItem> items);

// Moves the text of every shape that has some into a transparent upright
// "rect" over its text rectangle, appended after all shapes.
void add_text_overlays(std::vector<SmartArtShape>& shapes);

// The frame is clamped to 0..20000 points (non-finite sizes count 0); a
// frame under 1 x 1 or a diagram without items gives no shapes.
std::vector<SmartArtShape> layout_smartart_nodes(const doc::SmartArtSpec& spec, float width, float height);

}  // namespace tressel::docx

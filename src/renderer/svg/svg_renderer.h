#pragma once
// The SVG writer: turns the render tree of one page into one SVG document.
//
// One SvgRenderer serves one page render. The caller sets the switches, calls
// write_svg_node with the page root and takes `output`; definitions (clips,
// gradients, patterns, markers, image filters) are collected in `defs` and
// placed after the svg start tag when the page ends.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "renderer/layout/render_tree.h"
#include "renderer/svg/svg_image.h"

namespace drel::render {

// Font handling of a page export: none, local() references, embedded subsets
// of the used characters, or whole embedded font files.
enum class SvgFontMode : uint8_t { Off = 0, Local = 1, Embed = 2, EmbedFull = 3 };

struct OverlayBox {
    uint64_t section = 0;
    layout::BoundingBox bbox;
};

struct TableOverlay {
    uint64_t section_index = 0;
    uint64_t para_index = 0;
    uint64_t control_index = 0;
    layout::BoundingBox bbox;
    uint16_t row_count = 0;
    uint16_t col_count = 0;
};

struct SvgRenderer {
    std::string output;
    std::vector<std::string> defs;
    std::set<std::string> marker_ids;
    std::set<std::string> image_filter_ids;
    // Per font family, the characters drawn with it (filled when font_mode is not Off).
    std::map<std::string, std::set<char32_t>> used_fonts;
    // Key section * 100000 + paragraph.
    std::map<uint64_t, OverlayBox> paragraph_overlays;
    std::vector<TableOverlay> table_overlays;
    size_t defs_insert_pos = 0;
    double page_width = 0.0;
    double page_height = 0.0;
    uint32_t gradient_counter = 0;
    uint32_t id_counter = 0;
    uint32_t overlay_depth = 0;
    int32_t overlay_section = -1;
    // Numbers the raw fragments of a page whose ids are scoped.
    uint32_t raw_fragment_counter = 0;
    bool show_para_marks = false;
    bool show_control_codes = false;
    bool debug_overlay = false;
    SvgFontMode font_mode = SvgFontMode::Off;
    PictureUse picture_use = PictureUse::Kept;
};

SvgRenderer create_svg_renderer();

// Appends the SVG of the node and its descendants. Called with a Page node it
// writes the whole document.
void write_svg_node(SvgRenderer& r, const layout::RenderNode& node);

// Starts and ends the page document (start tag, defs, overlay, end tag).
void begin_page_svg(SvgRenderer& r, double width, double height);
void end_page_svg(SvgRenderer& r);

// Text for XML content and attribute values: the five markup characters as
// entities, TAB/LF/CR kept, other control characters and U+FFFE/U+FFFF
// dropped, invalid UTF-8 replaced by U+FFFD.
std::string escape_svg_text(std::string_view text);
void append_escaped(std::string& out, std::string_view text);

// "#rrggbb" of a 0x00BBGGRR colour (bits 24-31 ignored).
std::string svg_color_hex(uint32_t color);

}  // namespace drel::render

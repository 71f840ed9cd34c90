/*
 * Converts a word border set and shading colour into one HWP border fill record and hands it to
 * the context, returning the index that other records use to refer to it. Styles and diagonals
 * without an HWP equal are refused through the report, so a line is not replaced by a similar one.
 */
#include "worker/word_to_hwp/borders.h"

#include <cmath>

#include "parser/hwpx/attrs.h"
#include "worker/word_to_hwp/records.h"

namespace mirn::word_to_hwp {

namespace {

// The HWP line type of a word border style; none when HWP has no equal line.
std::optional<uint8_t> line_type(doc::BorderStyle style) {
    using S = doc::BorderStyle;
    // None and Empty both give 0, which is a valid type and differs from the empty result that
    // makes the caller refuse the border.
    switch (style) {
        case S::None:
        case S::Empty: return 0;
        case S::Single: return 1;
        case S::Dashed: return 2;
        case S::Dotted: return 3;
        case S::DotDash: return 4;
        case S::DotDotDash: return 5;
        case S::Double: return 8;
        case S::Wave: return 12;
        case S::DoubleWave: return 13;
        default: return std::nullopt;
    }
}

}  // namespace

// Red goes in the lowest byte, the reverse of the usual RRGGBB: r 0x12, g 0x34, b 0x56 gives
// 0x563412.
uint32_t hwp_color(const doc::Rgb& c) {
    return uint32_t{c.r} | (uint32_t{c.g} << 8) | (uint32_t{c.b} << 16);
}

// Looks at the four outer sides and ignores diagonals. A style that HWP cannot carry still counts
// as a line here.
bool has_border_line(const std::optional<doc::Borders>& borders) {
    if (!borders) return false;
    for (const auto* side : {&borders->left, &borders->right, &borders->top, &borders->bottom})
        if (*side && (*side)->style != doc::BorderStyle::None && (*side)->style != doc::BorderStyle::Empty) return true;
    return false;
}

Result<uint16_t> convert_borders_to_hwp(WordToHwpContext& ctx, const std::optional<doc::Borders>& borders,
                                        const std::optional<doc::Rgb>& shading, std::string_view source_id) {
    model::BorderFill fill;
    if (borders) {
        if (borders->diagonal_down || borders->diagonal_up)
            return fail(record_mapping_gap(ctx.report, source_id, "border", "DIAGONAL_BORDER_MAPPING"));
        // HWP order: left, right, top, bottom.
        const std::optional<doc::Border>* sides[4] = {&borders->left, &borders->right, &borders->top,
                                                      &borders->bottom};
        for (size_t i = 0; i < 4; ++i) {
            // An unset side keeps the default line of a new BorderFill.
            if (!*sides[i]) continue;
            const doc::Border& border = **sides[i];
            const auto type = line_type(border.style);
            if (!type) return fail(record_mapping_gap(ctx.report, source_id, "border", "BORDER_STYLE_MAPPING"));
            if (!std::isfinite(border.width) || border.width < 0.0f) return fail("INVALID_BORDER_WIDTH");
            model::BorderLine& line = fill.borders[i];
            line.line_type = *type;
            // Word gives the width in points and the lookup takes millimetres: 0.5 pt is about
            // 0.176 mm, and the index of the nearest listed width is stored.
            line.width = drel::hwpx::nearest_border_width_index(static_cast<double>(border.width) * 25.4 / 72.0);
            // A border without a colour of its own becomes black.
            line.color = border.color ? hwp_color(*border.color) : 0;
        }
    }
    if (shading) {
        fill.fill.fill_type = model::FillType::Solid;
        fill.fill.solid = model::SolidFill{hwp_color(*shading), 0, -1};
        // Our fills keep transparency (0 opaque, 255 clear), as HWPX's
        // alpha does: shading is opaque.
        fill.fill.alpha = 0;
    }
    // Reached without borders and shading as well, so the caller then gets the index of a default
    // fill.
    return append_border_fill(ctx, fill);
}

}  // namespace mirn::word_to_hwp

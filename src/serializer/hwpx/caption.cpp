// Captions and column properties.
#include "serializer/hwpx/caption.h"

#include <fmt/format.h>

#include <cmath>

#include "parser/hwpx/shape_words.h"
#include "serializer/hwpx/context.h"
#include "serializer/hwpx/xml.h"
#include "serializer/hwpx/paragraph.h"

namespace drel::serializer::hwpx {

// Index 0 gives "0.1", 6 gives "0.4" and 14, the last entry, "4.0"; each higher index gives "5.0".
// The views point at string literals, so they stay valid after the call.
std::string_view line_width_mm(uint8_t index) {
    static constexpr std::string_view k[] = {"0.1", "0.12", "0.15", "0.2", "0.25", "0.3", "0.4", "0.5",
                                             "0.6", "0.7",  "1.0",  "1.5", "2.0",  "3.0", "4.0"};
    return index < std::size(k) ? k[index] : "5.0";
}

// Red is in the lowest byte and blue in the third, so the bytes are printed from low to high:
// 0x00FF8000 becomes "#0080FF". The top byte is ignored.
std::string rgb_hex(uint32_t color) {
    return fmt::format("#{:02X}{:02X}{:02X}", color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

XmlResult write_caption_xml(XmlWriter& w, const model::Caption& caption,
                                                      HwpxWriteContext& ctx) {
    static constexpr std::string_view kSides[] = {"LEFT", "RIGHT", "TOP", "BOTTOM"};
    w.start_element("hp:caption");
    // The enum value indexes kSides, so the array must keep the enum's order. A value past the
    // table is written as BOTTOM.
    w.attribute("side", size_t(caption.direction) < 4 ? kSides[size_t(caption.direction)] : "BOTTOM");
    w.attribute("fullSz", caption.include_margin ? "1" : "0");
    w.attribute("width", fmt::format_int(caption.width).c_str());
    w.attribute("gap", fmt::format_int(caption.gap).c_str());
    w.attribute("lastWidth", fmt::format_int(caption.max_width).c_str());
    w.start_element("hp:subList");
    w.attribute("id", "");
    w.attribute("textDirection", "HORIZONTAL");
    w.attribute("lineWrap", "BREAK");
    w.attribute("vertAlign", drel::hwpx::words::word_at(drel::hwpx::words::kListVertAlign,
                                                        static_cast<uint8_t>(caption.vertical_align), "TOP"));
    w.attribute("linkListIDRef", "0");
    w.attribute("linkListNextIDRef", "0");
    w.attribute("textWidth", "0");
    w.attribute("textHeight", "0");
    w.attribute("hasTextRef", "0");
    w.attribute("hasNumRef", "0");
    std::string paras;
    write_paragraph_list_xml(paras, caption.paragraphs, ctx);
    // The paragraphs are already markup when they come back, so they go in raw. This has to happen
    // before the first end_element, which closes the subList; the second closes the caption.
    w.raw(paras);
    w.end_element();
    w.end_element();
    return {};
}

std::string write_column_properties_xml(const model::ColumnDef& col, uint32_t text_width) {
    static constexpr std::string_view kTypes[] = {"NEWSPAPER", "BALANCED_NEWSPAPER", "PARALLEL"};
    std::string out = fmt::format(
        "<hp:ctrl><hp:colPr id=\"\" type=\"{}\" layout=\"{}\" colCount=\"{}\" sameSz=\"{}\" sameGap=\"{}\"",
        col.column_type < 3 ? kTypes[col.column_type] : kTypes[0], col.right_to_left ? "RIGHT" : "LEFT",
        col.column_count, col.same_width ? 1 : 0, int16_t(col.spacing));
    const bool separator = col.separator_type != 0;
    // Column sizes are written only when the columns differ and each has a width; a list shorter
    // than column_count is left out whole.
    const bool sizes = !col.same_width && col.widths.size() >= col.column_count;
    if (!separator && !sizes) {
        out += "/></hp:ctrl>";
        return out;
    }
    out += '>';
    if (separator) {
        static constexpr std::string_view kLines[] = {"DASH",      "DOT",        "DASH_DOT",   "DASH_DOT_DOT",
                                                      "LONG_DASH", "CIRCLE",     "DOUBLE_SLIM", "SLIM_THICK",
                                                      "THICK_SLIM", "SLIM_THICK_SLIM"};
        const uint8_t t = col.separator_type;
        // Codes 2 to 11 map to kLines from index 0, so 2 is DASH and 8 is DOUBLE_SLIM. Code 1 and
        // codes above 11 become SOLID; 0 never gets here.
        const std::string_view type = t >= 2 && t <= 11 ? kLines[t - 2] : "SOLID";
        fmt::format_to(std::back_inserter(out), "<hp:colLine type=\"{}\" width=\"{} mm\" color=\"{}\"/>", type,
                       line_width_mm(col.separator_width), rgb_hex(col.separator_color));
    }
    if (sizes) {
        uint64_t h = 0;
        for (uint16_t v : col.widths) h += v;
        for (uint16_t v : col.gaps) h += v;
        // With explicit_widths set, widths and gaps are stretched together to fill text_width.
        // Widths 1000 and 2000 with gaps 200 and 0 add up to 3200; a text_width of 6400 gives
        // scale 2, so the columns are written as 2000/400 and 4000/0. A zero sum or text_width
        // keeps the stored values, avoiding a division by zero or columns of no width.
        const double scale =
            h != 0 && text_width != 0 && col.explicit_widths ? double(text_width) / double(h) : 1.0;
        auto scaled = [&](uint16_t v) -> uint64_t {
            const double r = std::round(double(v) * scale);
            // The range is checked before the cast, keeping the result within 32 bits. Each value
            // is rounded by itself, so the written sum can differ slightly from text_width.
            return r <= 0 ? 0 : r >= 4294967295.0 ? 4294967295u : uint64_t(r);
        };
        // The gap list may be shorter than the widths; a column without an entry gets gap 0.
        for (size_t i = 0; i < col.column_count && i < col.widths.size(); ++i)
            fmt::format_to(std::back_inserter(out), "<hp:colSz width=\"{}\" gap=\"{}\"/>", scaled(col.widths[i]),
                           i < col.gaps.size() ? scaled(col.gaps[i]) : 0);
    }
    out += "</hp:colPr></hp:ctrl>";
    return out;
}

}  // namespace drel::serializer::hwpx

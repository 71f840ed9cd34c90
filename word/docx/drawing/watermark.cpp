/*
 * Turns a VML text-path shape into a `TextWatermark` record and such a record back into one run.
 * Reading takes the shape's id or its placement as the sign of a watermark, then fills in the text
 * and the look, with defaults where a font or colour is missing or unreadable. Writing checks
 * `watermark_has_text`, gets the frame from `watermark_text_size` and joins fixed markup with the
 * record's values. The id prefix and the centred absolute position it writes are the same marks
 * the reader looks for.
 */
#include "docx/drawing/watermark.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include <fmt/format.h>

#include "base/ascii.h"
#include "base/utf.h"
#include "docx/drawing/vml_style.h"
#include "docx/read/color_services.h"
#include "docx/text_filters.h"
#include "docx/values.h"
#include "docx/xml_write.h"

namespace tressel::docx {

namespace {

constexpr std::string_view kWatermarkIdPrefix = "PowerPlusWaterMarkObject";
constexpr std::string_view kDefaultFont = "Aptos";
constexpr doc::Rgb kSilver{0xC0, 0xC0, 0xC0};

std::string_view first_chars(std::string_view s, size_t n) { return s.substr(0, drel::base::utf8_offset_of_char(s, n)); }

bool is_font_edge(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '"' || c == '\''; }

// Quotes and ASCII space come off both ends in any mix, so a quoted CSS family name yields the
// bare name; other Unicode space is trimmed last.
std::string_view trim_font(std::string_view s) {
    while (!s.empty() && is_font_edge(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_font_edge(s.back())) s.remove_suffix(1);
    return trim_unicode_space(s);
}

bool valid_length(float v) { return std::isfinite(v) && v > 0; }

// A page length for sizing: 0 when not finite, held to 72..4,000 pt.
double page_length(float v) { return std::clamp(std::isfinite(v) ? static_cast<double>(v) : 0.0, 72.0, 4'000.0); }

}  // namespace

std::optional<TextWatermark> read_text_watermark(const XmlElement& shape) {
    const XmlElement* path = xml_find_child(shape, "v:textpath");
    if (!path) return std::nullopt;
    // A missing "on" counts as switched on, and the three off values are matched in exact case.
    if (const auto on = xml_attr(*path, "on"); on && (*on == "false" || *on == "0" || *on == "f")) return std::nullopt;

    const std::string_view style = xml_attr(shape, "style").value_or("");
    const auto centred = [&](std::string_view name, std::string_view want) {
        const auto v = css_style_value(style, name);
        return v && drel::base::ascii_iequals(*v, want);
    };
    const bool named = xml_attr(shape, "id").value_or("").starts_with(kWatermarkIdPrefix);
    // The id prefix is enough by itself; without it all three style values must match, which keeps
    // ordinary text-path shapes out.
    if (!named && !(centred("position", "absolute") && centred("mso-position-horizontal", "center") &&
                    centred("mso-position-vertical", "center")))
        return std::nullopt;

    const auto string = xml_attr(*path, "string");
    if (!string) return std::nullopt;
    TextWatermark wm;
    wm.text = std::string(first_chars(*string, kWatermarkMaxTextChars));
    // The blank test runs on the text after the cut, so 200 spaces followed by a word count as no
    // text, just as in `watermark_has_text`.
    if (trim_unicode_space(wm.text).empty()) return std::nullopt;

    wm.font = std::string(kDefaultFont);
    if (const auto family = css_style_value(xml_attr(*path, "style").value_or(""), "font-family")) {
        const std::string_view font = first_chars(trim_font(*family), kWatermarkMaxFontChars);
        if (!font.empty()) wm.font = std::string(font);
    }

    const auto fill = xml_attr(shape, "fillcolor");
    wm.color = (fill ? parse_vml_color(*fill) : std::nullopt).value_or(kSilver);

    wm.semitransparent = false;
    // The record keeps only whether the fill is see-through: an opacity of 0.3 and one of 0.8 both
    // set the flag, and the writer gives either back as .5. An unreadable value leaves the
    // watermark opaque.
    if (const XmlElement* f = xml_find_child(shape, "v:fill"))
        if (const auto opacity = xml_attr(*f, "opacity"))
            if (const auto v = parse_vml_fraction(*opacity); v && !std::isnan(*v))
                wm.semitransparent = std::clamp(*v, 0.0f, 1.0f) < 1.0f;

    const auto width = css_style_value(style, "width"), height = css_style_value(style, "height");
    const auto w = width ? parse_length_pt(*width, 1.0f) : std::nullopt;
    const auto h = height ? parse_length_pt(*height, 1.0f) : std::nullopt;
    // Both lengths must be usable, or the size stays unset and `watermark_text_size` works one out
    // from the page.
    if (w && h && valid_length(*w) && valid_length(*h))
        wm.size = std::pair{std::min(*w, kWatermarkMaxFramePt), std::min(*h, kWatermarkMaxFramePt)};

    // Any rotation other than 0 counts as diagonal; its angle isn't kept, and the writer uses 315
    // degrees.
    wm.diagonal = read_vml_rotation_flip(style).rot != 0;
    return wm;
}

std::pair<float, float> watermark_text_size(const TextWatermark& wm, float page_width, float page_height) {
    if (wm.size && valid_length(wm.size->first) && valid_length(wm.size->second))
        return {std::min(wm.size->first, kWatermarkMaxFramePt), std::min(wm.size->second, kWatermarkMaxFramePt)};
    double base = page_length(page_width);
    // For a 612 x 792 pt page the diagonal is about 1,001 pt, so the frame is about 500 pt wide;
    // upright text would get 306 pt.
    if (wm.diagonal) base = std::sqrt(base * base + page_length(page_height) * page_length(page_height));
    const double width = std::clamp(base * 0.5, 36.0, 2'000.0);
    const double chars =
        static_cast<double>(std::max<size_t>(1, drel::base::char_count(first_chars(wm.text, kWatermarkMaxTextChars))));
    // Each character is taken to be 0.55 of the height wide: five characters across 500 pt give
    // 500 / 2.75, about 182 pt. The count is at least 1, so an empty text doesn't divide by zero.
    const double height = std::clamp(width / (chars * 0.55), 12.0, 400.0);
    return {static_cast<float>(width), static_cast<float>(height)};
}

bool watermark_has_text(const TextWatermark& wm) {
    return !trim_unicode_space(first_chars(wm.text, kWatermarkMaxTextChars)).empty();
}

std::optional<std::string> write_text_watermark(const TextWatermark& wm, uint64_t number, float page_width,
                                                float page_height) {
    if (!watermark_has_text(wm)) return std::nullopt;
    const std::string_view text = first_chars(wm.text, kWatermarkMaxTextChars);
    const auto [w, h] = watermark_text_size(wm, page_width, page_height);
    std::string font = strip_css_unsafe_chars(wm.font, kWatermarkMaxFontChars);
    // Stripping can leave nothing of the name, so the default is chosen after it.
    if (trim_unicode_space(font).empty()) font = std::string(kDefaultFont);

    const std::string style =
        fmt::format("position:absolute;margin-left:0;margin-top:0;width:{:.1f}pt;height:{:.1f}pt;{}"
                    "z-index:-251654144;mso-position-horizontal:center;mso-position-horizontal-relative:margin;"
                    "mso-position-vertical:center;mso-position-vertical-relative:margin",
                    w, h, wm.diagonal ? "rotation:315;" : "");
    // The font name stands in double quotes inside a double-quoted attribute, so this string has
    // to pass through `escape_xml` below.
    const std::string path_style = "font-family:\"" + font + "\";font-size:1pt";

    std::string out;
    out += "<w:r><w:rPr><w:noProof/></w:rPr><w:pict>"
           "<v:shapetype id=\"_x0000_t136\" coordsize=\"21600,21600\" o:spt=\"136\" "
           "path=\"m0,0l21600,0m0,21600l21600,21600e\">"
           "<v:path textpathok=\"t\"/><v:textpath on=\"t\" fitshape=\"t\"/></v:shapetype>";
    out += fmt::format("<v:shape id=\"{}{}\" type=\"#_x0000_t136\" style=\"{}\" o:allowincell=\"f\" "
                       "fillcolor=\"#{:02X}{:02X}{:02X}\" stroked=\"f\">",
                       kWatermarkIdPrefix, number, escape_xml(style), wm.color.r, wm.color.g, wm.color.b);
    if (wm.semitransparent) out += "<v:fill opacity=\".5\"/>";
    out += "<v:textpath style=\"" + escape_xml(path_style) + "\" string=\"" + escape_xml(text) + "\"/>";
    out += "</v:shape></w:pict></w:r>";
    return out;
}

}  // namespace tressel::docx

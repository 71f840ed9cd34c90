#pragma once
// Theme colours: the sixteen slots and their names in WordprocessingML and
// DrawingML, the resolution of theme colour attributes with tint and shade,
// the effective colour of a shading, and the bindings that remember which
// theme slot a run colour or a shape fill came from, so that an unchanged
// colour is written back as the same theme reference.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "docx/read/theme_context.h"
#include "docx/xml.h"
#include "word/doc/model.h"

namespace tressel::docx {

std::string_view theme_slot_word_name(doc::ThemeColorSlot slot);     // "accent1", "text1", "hyperlink"...
std::string_view theme_slot_drawing_name(doc::ThemeColorSlot slot);  // "accent1", "tx1", "hlink"...
// Exact, case-sensitive; "none" is no slot.
std::optional<doc::ThemeColorSlot> parse_theme_slot_word(std::string_view name);
std::optional<doc::ThemeColorSlot> parse_theme_slot_drawing(std::string_view name);
// The slot's entry in the theme colour list, before any scheme mapping.
uint8_t theme_slot_index(doc::ThemeColorSlot slot);

// A `w:themeTint`-like attribute as a fraction: an optional "+", then a
// hexadecimal number of at most 255, divided by 255.
std::optional<double> parse_theme_tint(const XmlElement& e, std::string_view attr);
// The colour of the theme attribute, lightened by its tint attribute and
// darkened by its shade attribute (on HSL lightness).
std::optional<doc::Rgb> resolve_theme_color(const ThemeContext& ctx, const XmlElement& e, std::string_view theme_attr,
                                            std::string_view tint_attr, std::string_view shade_attr);
// The effective colour of a `w:shd`: the fill, mixed with the pattern
// colour for "solid" and "pctN" patterns; none for "nil".
std::optional<doc::Rgb> read_theme_color_attrs(const ThemeContext& ctx, const XmlElement& shd);

// The theme binding of a `w:color` element, with `visible` the colour the
// run got from it; none when the element's theme attributes are not
// strictly well formed.
std::optional<doc::WordColorBinding> read_run_color_binding(const XmlElement& color,
                                                            const std::optional<doc::Color>& visible);
// Writes the run's `w:color` from its binding while the binding still
// matches the run's colour; false (nothing written) otherwise.
bool write_run_color(std::string& out, const doc::CharProps& run);

inline constexpr size_t kMaxSchemeTransforms = 16;
// The scheme colour binding of a shape's `a:solidFill` (the first one among
// the element's children) holding one plain `a:schemeClr` with in-range
// lumMod, lumOff, tint and shade children.
std::optional<doc::SchemeColorBinding> read_scheme_color(const XmlElement& sp_pr, const std::optional<doc::Rgb>& fill);
// Writes the `a:schemeClr` of a binding that still matches `fill` at full
// opacity; false (nothing written) otherwise.
bool write_scheme_color(std::string& out, const doc::SchemeColorBinding* binding, const doc::Rgb& fill,
                        float opacity);

}  // namespace tressel::docx

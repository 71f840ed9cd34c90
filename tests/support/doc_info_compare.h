#pragma once
// Field-by-field comparison of the DocInfo tables that header.xml carries,
// for the HWPX header round trip. Fields the HWPX header has no place for
// are left out, and values the header writes in a normalised form are
// compared in that form:
//   - font faces: the raw record, the alternate and default names, the
//     serif-style byte of the type information (not written; the reader
//     derives it) and the binaryItemIDRef (generated for embedded faces);
//     the font type only as HFT or not;
//   - border fills: the property word as written (the centre line in bits
//     8-10 and 13, the 3D and shadow bits dropped), border line types past
//     the ones the reader names;
//   - character shapes: the raw property word (its decoded fields compare);
//   - tab definitions: the raw property word; a negative position (written
//     unsigned) reads back as the largest one, a kind past decimal as left;
//   - numberings: levels past 7 are not in the model; heads kept as XML are
//     compared by what they read back as;
//   - bullets: the check character and image bytes, the attr bits past 9;
//   - border fills: a fill that is none loses a kept solid part;
//   - paragraph shapes: odd margins, indents, spacings and non-percent line
//     spacings come back one unit nearer zero (the reader takes the
//     character-unit case, which holds half values); attr1 bits the header does not carry, attr3 and the
//     second line spacing;
//   - styles: a language id 0 is written as 1042;
//   - memo shapes: the extra value.

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "model/doc_info.h"

namespace drel::testing {

template <typename T>
std::string compare_value_text(const T& v) {
    if constexpr (std::is_enum_v<T>)
        return fmt::to_string(static_cast<int>(v));
    else if constexpr (std::is_integral_v<T> && sizeof(T) == 1)
        return fmt::to_string(static_cast<int>(v));
    else
        return fmt::to_string(v);
}

inline std::vector<std::string> compare_header_tables(const model::DocInfo& a, const model::DocInfo& b) {
    std::vector<std::string> out;
    auto diff = [&](const std::string& where, const auto& x, const auto& y) {
        if (!(x == y)) out.push_back(fmt::format("{}: {} vs {}", where, compare_value_text(x), compare_value_text(y)));
    };
    auto count = [&](std::string_view table, size_t x, size_t y) {
        if (x != y) out.push_back(fmt::format("{} count: {} vs {}", table, x, y));
        return std::min(x, y);
    };
#define DREL_CMP(table, i, expr_a, expr_b) diff(fmt::format("{}[{}].{}", table, i, #expr_a), expr_a, expr_b)

    // Font faces: the written lists are the non-empty ones of the first seven.
    for (size_t lang = 0; lang < model::kFontLanguageCount; ++lang) {
        static const std::vector<model::FontFace> kNone;
        const auto& fa = lang < a.font_faces.size() ? a.font_faces[lang] : kNone;
        const auto& fb = lang < b.font_faces.size() ? b.font_faces[lang] : kNone;
        const std::string table = fmt::format("font[{}]", lang);
        const size_t n = count(table, fa.size(), fb.size());
        for (size_t i = 0; i < n; ++i) {
            const auto &x = fa[i], &y = fb[i];
            DREL_CMP(table, i, x.name, y.name);
            DREL_CMP(table, i, x.is_embedded, y.is_embedded);
            DREL_CMP(table, i, x.font_type == 2, y.font_type == 2);
            DREL_CMP(table, i, x.substitute.has_value(), y.substitute.has_value());
            if (x.substitute && y.substitute) {
                DREL_CMP(table, i, x.substitute->name, y.substitute->name);
                DREL_CMP(table, i, x.substitute->font_type == 2, y.substitute->font_type == 2);
                DREL_CMP(table, i, x.substitute->is_embedded, y.substitute->is_embedded);
            }
            DREL_CMP(table, i, x.type_info.has_value(), y.type_info.has_value());
            if (x.type_info && y.type_info) {
                auto tx = *x.type_info, ty = *y.type_info;
                tx[1] = ty[1] = 0;
                if (tx[0] > 7) tx[0] = 0;
                diff(fmt::format("{}[{}].type_info", table, i), fmt::format("{}", fmt::join(tx, ",")),
                     fmt::format("{}", fmt::join(ty, ",")));
            }
        }
    }

    const size_t nbf = count("border_fill", a.border_fills.size(), b.border_fills.size());
    for (size_t i = 0; i < nbf; ++i) {
        const auto &x = a.border_fills[i], &y = b.border_fills[i];
        for (size_t k = 0; k < 4; ++k) {
            DREL_CMP("border_fill", i, x.borders[k].line_type, y.borders[k].line_type);
            DREL_CMP("border_fill", i, x.borders[k].width, y.borders[k].width);
            DREL_CMP("border_fill", i, x.borders[k].color, y.borders[k].color);
        }
        DREL_CMP("border_fill", i, x.diagonal.line_type, y.diagonal.line_type);
        if (x.diagonal.line_type != 0) {
            DREL_CMP("border_fill", i, x.diagonal.width, y.diagonal.width);
            DREL_CMP("border_fill", i, x.diagonal.color, y.diagonal.color);
        }
        DREL_CMP("border_fill", i, x.fill.fill_type, y.fill.fill_type);
        DREL_CMP("border_fill", i, x.fill.alpha, y.fill.alpha);
        if (x.fill.solid && y.fill.solid) {
            DREL_CMP("border_fill", i, x.fill.solid->background_color, y.fill.solid->background_color);
            DREL_CMP("border_fill", i, x.fill.solid->pattern_color, y.fill.solid->pattern_color);
            DREL_CMP("border_fill", i, std::max(x.fill.solid->pattern_type, 0), std::max(y.fill.solid->pattern_type, 0));
        }
        if (x.fill.gradient && y.fill.gradient) {
            const auto &g = *x.fill.gradient, &h = *y.fill.gradient;
            DREL_CMP("border_fill", i, g.kind, h.kind);
            DREL_CMP("border_fill", i, g.angle, h.angle);
            DREL_CMP("border_fill", i, g.center_x, h.center_x);
            DREL_CMP("border_fill", i, g.center_y, h.center_y);
            DREL_CMP("border_fill", i, g.step, h.step);
            DREL_CMP("border_fill", i, g.step_center, h.step_center);
            diff(fmt::format("border_fill[{}].colors", i), fmt::format("{}", fmt::join(g.colors, ",")),
                 fmt::format("{}", fmt::join(h.colors, ",")));
        }
        if (x.fill.image && y.fill.image) {
            DREL_CMP("border_fill", i, x.fill.image->mode, y.fill.image->mode);
            DREL_CMP("border_fill", i, x.fill.image->brightness, y.fill.image->brightness);
            DREL_CMP("border_fill", i, x.fill.image->contrast, y.fill.image->contrast);
            DREL_CMP("border_fill", i, x.fill.image->effect, y.fill.image->effect);
        }
    }

    const size_t ncs = count("char_shape", a.char_shapes.size(), b.char_shapes.size());
    for (size_t i = 0; i < ncs; ++i) {
        const auto &x = a.char_shapes[i], &y = b.char_shapes[i];
        auto seven = [&](std::string_view name, const auto& p, const auto& q) {
            std::vector<int> u(p.begin(), p.end()), v(q.begin(), q.end());
            diff(fmt::format("char_shape[{}].{}", i, name), fmt::format("{}", fmt::join(u, ",")),
                 fmt::format("{}", fmt::join(v, ",")));
        };
        seven("font_ids", x.font_ids, y.font_ids);
        seven("ratios", x.ratios, y.ratios);
        seven("spacings", x.spacings, y.spacings);
        seven("rel_sizes", x.rel_sizes, y.rel_sizes);
        seven("offsets", x.offsets, y.offsets);
        DREL_CMP("char_shape", i, x.base_size, y.base_size);
        DREL_CMP("char_shape", i, x.text_color, y.text_color);
        DREL_CMP("char_shape", i, x.shade_color == 0 ? 0xFFFFFFFFu : x.shade_color, y.shade_color);
        DREL_CMP("char_shape", i, x.underline_color, y.underline_color);
        DREL_CMP("char_shape", i, x.strikeout_color, y.strikeout_color);
        DREL_CMP("char_shape", i, x.shadow_color, y.shadow_color);
        DREL_CMP("char_shape", i, x.shadow_offset_x, y.shadow_offset_x);
        DREL_CMP("char_shape", i, x.shadow_offset_y, y.shadow_offset_y);
        DREL_CMP("char_shape", i, x.border_fill_id, y.border_fill_id);
        DREL_CMP("char_shape", i, x.italic, y.italic);
        DREL_CMP("char_shape", i, x.bold, y.bold);
        DREL_CMP("char_shape", i, x.underline_type, y.underline_type);
        DREL_CMP("char_shape", i, x.underline_shape, y.underline_shape);
        DREL_CMP("char_shape", i, x.outline_type, y.outline_type);
        DREL_CMP("char_shape", i, x.shadow_type, y.shadow_type);
        DREL_CMP("char_shape", i, x.emboss, y.emboss);
        DREL_CMP("char_shape", i, x.engrave, y.engrave);
        DREL_CMP("char_shape", i, x.superscript, y.superscript);
        DREL_CMP("char_shape", i, x.subscript, y.subscript);
        DREL_CMP("char_shape", i, x.strikeout, y.strikeout);
        if (x.strikeout) DREL_CMP("char_shape", i, x.strikeout_shape, y.strikeout_shape);
        DREL_CMP("char_shape", i, x.sym_mark, y.sym_mark);
        DREL_CMP("char_shape", i, x.use_font_space, y.use_font_space);
        DREL_CMP("char_shape", i, x.use_kerning, y.use_kerning);
    }

    const size_t ntab = count("tab_def", a.tab_defs.size(), b.tab_defs.size());
    for (size_t i = 0; i < ntab; ++i) {
        const auto &x = a.tab_defs[i], &y = b.tab_defs[i];
        DREL_CMP("tab_def", i, x.auto_left, y.auto_left);
        DREL_CMP("tab_def", i, x.auto_right, y.auto_right);
        // Stops before the margin have no unsigned position and are left
        // out (this once expected them back at the largest position, a stop
        // past every line); kinds past decimal are written LEFT.
        std::vector<model::TabItem> kept;
        for (const auto& t : x.tabs)
            if (t.position >= 0) kept.push_back(t);
        const size_t n = count(fmt::format("tab_def[{}].tabs", i), kept.size(), y.tabs.size());
        for (size_t k = 0; k < n; ++k) {
            DREL_CMP("tab_def", i, kept[k].position, y.tabs[k].position);
            DREL_CMP("tab_def", i, kept[k].tab_type > 3 ? uint8_t{0} : kept[k].tab_type, y.tabs[k].tab_type);
            DREL_CMP("tab_def", i, kept[k].leader, y.tabs[k].leader);
        }
    }

    const size_t nnum = count("numbering", a.numberings.size(), b.numberings.size());
    for (size_t i = 0; i < nnum; ++i) {
        const auto &x = a.numberings[i], &y = b.numberings[i];
        DREL_CMP("numbering", i, x.start_number, y.start_number);
        for (size_t k = 0; k < 7; ++k) {
            DREL_CMP("numbering", i, x.level_formats[k], y.level_formats[k]);
            DREL_CMP("numbering", i, x.level_start_numbers[k], y.level_start_numbers[k]);
            DREL_CMP("numbering", i, x.heads[k].attr & 0x1F, y.heads[k].attr & 0x1F);
            DREL_CMP("numbering", i, x.heads[k].char_shape_id, y.heads[k].char_shape_id);
            DREL_CMP("numbering", i, x.heads[k].width_adjust, y.heads[k].width_adjust);
            DREL_CMP("numbering", i, x.heads[k].text_offset, y.heads[k].text_offset);
            DREL_CMP("numbering", i, x.heads[k].number_format > 16 ? 0 : x.heads[k].number_format,
                     y.heads[k].number_format);
        }
    }

    const size_t nbul = count("bullet", a.bullets.size(), b.bullets.size());
    for (size_t i = 0; i < nbul; ++i) {
        const auto &x = a.bullets[i], &y = b.bullets[i];
        const char32_t cx = (x.bullet_char == 0 || x.bullet_char == 0xFFFF) ? U'\u25CF' : x.bullet_char;
        DREL_CMP("bullet", i, static_cast<uint32_t>(cx), static_cast<uint32_t>(y.bullet_char));
        DREL_CMP("bullet", i, x.attr & 0x1F, y.attr & 0x1F);
        DREL_CMP("bullet", i, ((x.attr >> 5) & 0x1F) > 16 ? 0u : (x.attr >> 5) & 0x1F, (y.attr >> 5) & 0x1F);
        DREL_CMP("bullet", i, x.char_shape_id, y.char_shape_id);
        DREL_CMP("bullet", i, x.width_adjust, y.width_adjust);
        DREL_CMP("bullet", i, x.text_offset, y.text_offset);
        DREL_CMP("bullet", i, x.image_bullet_id > 0, y.image_bullet_id > 0);
    }

    const size_t nps = count("para_shape", a.para_shapes.size(), b.para_shapes.size());
    for (size_t i = 0; i < nps; ++i) {
        const auto &x = a.para_shapes[i], &y = b.para_shapes[i];
        // Bits the header carries: 5-22 and 28-29 (line spacing kind,
        // alignment, heading kind and level are compared as fields).
        constexpr uint32_t kCarried = 0x007FFFE0u | 0x30000000u;
        constexpr uint32_t kFields = 0x0000001Cu | 0x01800000u | 0x06000000u | 0x00000003u;
        uint32_t ax = x.attr1 & kCarried & ~kFields, ay = y.attr1 & kCarried & ~kFields;
        if (x.break_latin_word_text || y.break_latin_word_text) ax &= ~0x60u, ay &= ~0x60u;
        if (((x.attr1 >> 5) & 3) == 3) ax &= ~0x60u;  // 3 is written as 0 (KEEP_WORD)
        DREL_CMP("para_shape", i, ax, ay);
        DREL_CMP("para_shape", i, x.attr2 & 0x30, y.attr2 & 0x30);
        // The character-unit case holds half values; the default branch that
        // agrees with it gives the odd ones back, so the values are exact.
        DREL_CMP("para_shape", i, x.margin_left, y.margin_left);
        DREL_CMP("para_shape", i, x.margin_right, y.margin_right);
        DREL_CMP("para_shape", i, x.indent, y.indent);
        DREL_CMP("para_shape", i, x.spacing_before, y.spacing_before);
        DREL_CMP("para_shape", i, x.spacing_after, y.spacing_after);
        DREL_CMP("para_shape", i, x.line_spacing, y.line_spacing);
        DREL_CMP("para_shape", i, x.line_spacing_type, y.line_spacing_type);
        DREL_CMP("para_shape", i, x.tab_def_id, y.tab_def_id);
        DREL_CMP("para_shape", i, x.num_id, y.num_id);
        DREL_CMP("para_shape", i, x.head_type, y.head_type);
        DREL_CMP("para_shape", i, x.level, y.level);
        DREL_CMP("para_shape", i, x.alignment, y.alignment);
        DREL_CMP("para_shape", i, x.border_fill_id, y.border_fill_id);
        for (size_t k = 0; k < 4; ++k) DREL_CMP("para_shape", i, x.border_spacing[k], y.border_spacing[k]);
        if (x.break_latin_word_text) DREL_CMP("para_shape", i, *x.break_latin_word_text, y.break_latin_word_text.value_or(""));
    }

    const size_t nst = count("style", a.styles.size(), b.styles.size());
    for (size_t i = 0; i < nst; ++i) {
        const auto &x = a.styles[i], &y = b.styles[i];
        DREL_CMP("style", i, x.name, y.name);
        DREL_CMP("style", i, x.english_name, y.english_name);
        DREL_CMP("style", i, x.kind == 1, y.kind == 1);
        DREL_CMP("style", i, x.para_shape_id, y.para_shape_id);
        DREL_CMP("style", i, x.char_shape_id, y.char_shape_id);
        DREL_CMP("style", i, x.next_style_id, y.next_style_id);
        DREL_CMP("style", i, x.lang_id == 0 ? int16_t{1042} : x.lang_id, y.lang_id);
    }

    const size_t nmemo = count("memo_shape", a.memo_shapes.size(), b.memo_shapes.size());
    for (size_t i = 0; i < nmemo; ++i) {
        const auto &x = a.memo_shapes[i], &y = b.memo_shapes[i];
        DREL_CMP("memo_shape", i, x.id, y.id);
        DREL_CMP("memo_shape", i, x.width, y.width);
        DREL_CMP("memo_shape", i, x.line_width, y.line_width);
        DREL_CMP("memo_shape", i, x.line_type >= 18 ? uint8_t{1} : x.line_type, y.line_type);
        DREL_CMP("memo_shape", i, x.line_color, y.line_color);
        DREL_CMP("memo_shape", i, x.fill_color, y.fill_color);
        DREL_CMP("memo_shape", i, x.active_color, y.active_color);
        DREL_CMP("memo_shape", i, x.memo_type, y.memo_type);
    }
#undef DREL_CMP
    return out;
}

}  // namespace drel::testing

/*
 * Converts the document's character shapes, paragraph shapes and border fills into values ready
 * for layout at one dpi. The results keep the order of the source tables, so an index into a
 * DocInfo table also works on the resolved one. resolve_styles drives the conversion, and each
 * character shape passes through choose_face once per language slot. An id outside its table
 * leaves default values instead of failing. The two public functions at the end stand apart from
 * this: one sorts characters into the language slots, the other tests a family list.
 */
#include "renderer/style_resolver.h"

#include "base/ascii.h"
#include "renderer/embedded_font.h"
#include "renderer/legacy_font_names.h"

namespace drel::text {
namespace {

// All three members stay empty when the slot or font id is out of range. `face` is set only for an
// embedded font, `metrics_family` only for a substituted one.
struct FaceChoice {
    std::string family;
    std::shared_ptr<const EmbeddedFontFace> face;
    std::string metrics_family;  // empty: measured by `family`
};

// Tries an embedded face first, then a substitute for a legacy name, and last the name as the
// document stores it.
FaceChoice choose_face(const model::DocInfo& di, const model::CharShape& cs, size_t slot) {
    if (slot >= di.font_faces.size()) return {};
    const auto& list = di.font_faces[slot];
    const size_t id = cs.font_ids[slot];
    if (id >= list.size()) return {};
    const model::FontFace& ff = list[id];

    // An explicit id is matched by id alone. When no embedded font carries it, the search by name
    // is not tried and control goes on to the legacy substitution below.
    if (ff.embedded_bin_id) {
        for (const auto& ef : di.embedded_fonts)
            if (ef && ef->bin_data_id == *ff.embedded_bin_id) return {ff.name, ef};
    } else {
        // Among embedded faces with a matching name, the one with the fewest style differences
        // wins. For bold upright text a bold face scores 0, a regular one 1 and an italic one 2.
        // The strict comparison keeps the earliest face on a tie, and a face is accepted even at
        // score 2.
        std::shared_ptr<const EmbeddedFontFace> best;
        int best_score = 0;
        for (const auto& ef : di.embedded_fonts) {
            if (!ef) continue;
            bool match = false;
            for (const auto& n : ef->family_names)
                if (base::ascii_iequals(n, ff.name)) {
                    match = true;
                    break;
                }
            if (!match) continue;
            const int score = (ef->bold != cs.bold ? 1 : 0) + (ef->italic != cs.italic ? 1 : 0);
            if (!best || score < best_score) {
                best = ef;
                best_score = score;
            }
        }
        if (best) return {ff.name, best};
    }
    // The slot is passed along because the same name may be replaced differently per language.
    if (auto sub = substitute_legacy_font_name(ff.name, ff.font_type, static_cast<uint8_t>(slot))) {
        const auto metrics = hft_face_metrics_family(ff.name, ff.font_type);
        return {std::string(*sub), nullptr, metrics ? std::string(*metrics) : std::string()};
    }
    return {ff.name, nullptr};
}

ResolvedCharStyle resolve_char(const model::DocInfo& di, const model::CharShape& cs, double dpi) {
    ResolvedCharStyle r;
    // Sizes are stored in 1/7200 inch: 1000 (10 pt) at 96 dpi gives 13.33 px. It must be set
    // before the loop, which scales spacings and offsets by it.
    r.font_size = cs.base_size * dpi / 7200.0;
    for (size_t j = 0; j < kLangSlots; ++j) {
        FaceChoice choice = choose_face(di, cs, j);
        r.font_families[j] = std::move(choice.family);
        r.font_faces[j] = std::move(choice.face);
        r.metrics_families[j] = std::move(choice.metrics_family);
        // The stored spacing is a percentage of the font size, so -5 at 13.33 px gives -0.67 px.
        // The slot's relative size does not enter here.
        r.letter_spacings[j] = cs.spacings[j] * r.font_size / 100.0;
        r.ratios[j] = cs.ratios[j] / 100.0;
        // A stored 0 is no size at all; the text is drawn at the character size.
        r.relative_sizes[j] = cs.rel_sizes[j] > 0 ? cs.rel_sizes[j] / 100.0 : 1.0;
        r.baseline_offsets[j] = cs.offsets[j] * r.font_size / 100.0;
    }
    // The single-value fields mirror slot 0, so they can be filled only after the loop.
    r.font_family = r.font_families[0];
    r.letter_spacing = r.letter_spacings[0];
    r.ratio = r.ratios[0];
    r.text_color = cs.text_color;
    r.underline_color = cs.underline_color;
    r.strikeout_color = cs.strikeout_color;
    r.shadow_color = cs.shadow_color;
    r.shade_color = cs.shade_color;
    r.border_fill_id = cs.border_fill_id;
    r.use_font_space = cs.use_font_space;
    r.use_kerning = cs.use_kerning;
    r.bold = cs.bold;
    r.italic = cs.italic;
    r.strikeout = cs.strikeout;
    r.emboss = cs.emboss;
    r.engrave = cs.engrave;
    r.superscript = cs.superscript;
    r.subscript = cs.subscript;
    r.underline_type = cs.underline_type;
    r.underline_shape = cs.underline_shape;
    r.strikeout_shape = cs.strikeout_shape;
    r.outline_type = cs.outline_type;
    r.shadow_type = cs.shadow_type;
    r.shadow_offset_x = cs.shadow_offset_x;
    r.shadow_offset_y = cs.shadow_offset_y;
    r.sym_mark = cs.sym_mark;
    return r;
}

ResolvedParaStyle resolve_para(const model::DocInfo& di, const model::ParaShape& ps, double dpi) {
    const auto px = [dpi](double v) { return v * dpi / 7200.0; };
    // These lengths are stored at twice the scale of the others: 7200 gives 96 px through px at 96
    // dpi, but 48 px through halfpx. Using the wrong helper doubles or halves a distance.
    const auto halfpx = [dpi](double v) { return v * dpi / 7200.0 * 0.5; };
    ResolvedParaStyle r;
    // A dangling tab definition id leaves the paragraph without tab stops and with auto_tab_right
    // at 0.
    if (ps.tab_def_id < di.tab_defs.size()) {
        const model::TabDef& td = di.tab_defs[ps.tab_def_id];
        r.tab_stops.reserve(td.tabs.size());
        for (const auto& t : td.tabs) r.tab_stops.push_back({halfpx(t.position), t.tab_type, t.leader});
        r.auto_tab_right = td.auto_right ? 1 : 0;
    }
    r.line_spacing_type = static_cast<uint8_t>(ps.line_spacing_type);
    // A percentage is not a length and must not be scaled by dpi: 160 stays 160 at every
    // resolution.
    r.line_spacing = ps.line_spacing_type == model::LineSpacingType::Percent ? double(ps.line_spacing)
                                                                              : halfpx(ps.line_spacing);
    r.margin_left = halfpx(ps.margin_left);
    r.margin_right = halfpx(ps.margin_right);
    r.indent = halfpx(ps.indent);
    r.spacing_before = halfpx(ps.spacing_before);
    r.spacing_after = halfpx(ps.spacing_after);
    // Unlike the margins above, border distances are stored at full scale.
    r.border_offset_left = px(ps.border_spacing[0]);
    r.border_offset_right = px(ps.border_spacing[1]);
    r.border_offset_top = px(ps.border_spacing[2]);
    r.border_offset_bottom = px(ps.border_spacing[3]);
    r.default_tab_width = px(4000);
    r.num_id = ps.num_id;
    r.border_fill_id = ps.border_fill_id;
    // attr1 packs several flags into one word, so each field is shifted down and masked to its own
    // width.
    r.widow_orphan = (ps.attr1 >> 16) & 1;
    r.keep_with_next = (ps.attr1 >> 17) & 1;
    r.keep_lines = (ps.attr1 >> 18) & 1;
    r.page_break_before = (ps.attr1 >> 19) & 1;
    r.head_type = static_cast<uint8_t>(ps.head_type);
    r.alignment = static_cast<uint8_t>(ps.alignment);
    r.level = ps.level;
    r.break_latin_word = (ps.attr1 >> 5) & 3;
    r.break_non_latin_word = (ps.attr1 >> 7) & 1;
    // The seven-bit field can hold up to 127, so the value is capped: a stored 100 becomes 75.
    r.condense = static_cast<uint8_t>(std::min<uint32_t>((ps.attr1 >> 9) & 0x7F, 75));
    r.font_line_height = (ps.attr1 >> 22) & 1;
    return r;
}

// The borders are copied for every fill type. A fill whose payload is absent is left unset, as
// with FillType::None.
ResolvedBorderFill resolve_border_fill(const model::BorderFill& bf) {
    ResolvedBorderFill r;
    r.borders = bf.borders;
    r.diagonal = bf.diagonal;
    r.attr = bf.attr;
    const model::FillInfo& fill = bf.fill;
    switch (fill.fill_type) {
        case model::FillType::None:
            break;
        case model::FillType::Solid:
            if (fill.solid) {
                const auto& s = *fill.solid;
                // A colour with any bit of the top byte set means "no colour".
                r.has_solid = s.pattern_type <= 0 && s.background_color < 0x1000000;
                // The colour is stored even when has_solid is false, so readers must test the flag
                // first. With a pattern the flag is false and the background travels inside the
                // pattern.
                r.solid_color = s.background_color;
                if (s.pattern_type > 0) r.pattern = ResolvedPattern{s.pattern_type, s.pattern_color, s.background_color};
            }
            break;
        case model::FillType::Image:
            if (fill.image) {
                const auto& im = *fill.image;
                r.image = ResolvedImageFill{im.bin_id, im.brightness, im.contrast, im.effect, im.mode};
            }
            break;
        case model::FillType::Gradient:
            if (fill.gradient) {
                const auto& g = *fill.gradient;
                const size_t n = g.colors.size();
                // At least two colours are needed, since the even spacing below divides by n - 1.
                // Outside these limits the whole gradient is dropped, not clamped.
                if (n >= 2 && n <= 64 && g.center_x >= -200 && g.center_x <= 200 && g.center_y >= -200 &&
                    g.center_y <= 200) {
                    ResolvedGradient rg;
                    rg.colors = g.colors;
                    if (g.positions.empty()) {
                        // Without stored positions the colours are spread evenly: three colours
                        // get stops 0, 0.5 and 1.
                        for (size_t i = 0; i < n; ++i) rg.stops.push_back(double(i) / double(n - 1));
                    } else {
                        for (int32_t p : g.positions) rg.stops.push_back(p / 100.0);
                    }
                    rg.kind = g.kind;
                    rg.angle = g.angle;
                    rg.center_x = g.center_x;
                    rg.center_y = g.center_y;
                    r.gradient = std::move(rg);
                }
            }
            break;
    }
    return r;
}

// Returns a view into the caller's characters, empty when every character is in the set.
std::string_view trim_chars(std::string_view s, std::string_view chars) {
    while (!s.empty() && chars.find(s.front()) != std::string_view::npos) s.remove_prefix(1);
    while (!s.empty() && chars.find(s.back()) != std::string_view::npos) s.remove_suffix(1);
    return s;
}

}  // namespace

ResolvedStyleSet resolve_styles(const model::DocInfo& di, double dpi) {
    ResolvedStyleSet set;
    set.char_styles.reserve(di.char_shapes.size());
    for (const auto& cs : di.char_shapes) set.char_styles.push_back(resolve_char(di, cs, dpi));
    set.para_styles.reserve(di.para_shapes.size());
    for (const auto& ps : di.para_shapes) set.para_styles.push_back(resolve_para(di, ps, dpi));
    set.border_fills.reserve(di.border_fills.size());
    for (const auto& bf : di.border_fills) set.border_fills.push_back(resolve_border_fill(bf));
    set.numberings = di.numberings;
    set.bullets = di.bullets;
    return set;
}

// The first matching range decides. Slots 4 and 6 are never returned. The ideographic space U+3000
// lies in a symbol range and gives 5, while an ASCII space falls through to 0.
uint8_t classify_char_language(char32_t c) {
    if ((c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xD7B0 && c <= 0xD7FF) || (c >= 0x1100 && c <= 0x11FF) ||
        (c >= 0xA960 && c <= 0xA97F) || (c >= 0x3130 && c <= 0x318F))
        return 0;
    if ((c >= 0x1E00 && c <= 0x1EFF) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
        (c >= 0x00C0 && c <= 0x024F))
        return 1;
    if ((c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0xF900 && c <= 0xFAFF) ||
        (c >= 0x20000 && c <= 0x2A6DF))
        return 2;
    if ((c >= 0x3040 && c <= 0x30FF) || (c >= 0x31F0 && c <= 0x31FF)) return 3;
    if ((c >= 0x2190 && c <= 0x21FF) || (c >= 0x25A0 && c <= 0x25FF) || (c >= 0x2700 && c <= 0x27BF) ||
        (c >= 0x2460 && c <= 0x24FF) || (c >= 0x2500 && c <= 0x257F) || (c >= 0x2580 && c <= 0x259F) ||
        (c >= 0x2600 && c <= 0x26FF) || (c >= 0x3000 && c <= 0x303F) || (c >= 0x2200 && c <= 0x23FF))
        return 5;
    return 0;
}

// Blanks are removed before quotes, so blanks inside the quotes stay and prevent a match. From
// "'HY견고딕', serif" the name HY견고딕 remains, and the comparison is exact, including case.
bool is_headline_font_family(std::string_view family_list) {
    std::string_view first = family_list.substr(0, family_list.find(','));
    first = trim_chars(first, " \t\n\r\f\v");
    first = trim_chars(first, "'");
    first = trim_chars(first, "\"");
    static constexpr std::string_view kHeadline[] = {
        "HY견고딕", "HY그래픽", "HYHeadLine M", "HY견명조B", "HY그래픽M", "HY헤드라인M", "HYHeadLine Medium",
    };
    for (std::string_view h : kHeadline)
        if (first == h) return true;
    return false;
}

}  // namespace drel::text

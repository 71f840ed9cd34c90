/*
 * Turns one run's properties into a HWP char shape and gives back its id together with the
 * properties it resolved. convert_run_to_hwp is a fixed series of gates: the direct properties
 * first, then those resolved through effective_run, then the numbers; only after these are faces
 * looked up and the record built. A refusal notes a mapping gap in ctx.report and returns an
 * error, while a bare fail() returns just its code. font_face_id may append to the face lists in
 * ctx.document, so a later run with the same name, slot and embedded font gets the face an earlier
 * one made.
 */
#include "worker/word_to_hwp/runs.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "word/doc/serialize.h"
#include "worker/word_to_hwp/borders.h"
#include "worker/word_to_hwp/lengths.h"
#include "worker/word_to_hwp/property_checks.h"
#include "worker/word_to_hwp/records.h"

namespace mirn::word_to_hwp {

namespace {

// A key listed here only gets past the first check; its value can still be refused later. noProof
// is listed, for example, yet a run that resolves to it being on is refused.
constexpr std::array<std::string_view, 32> kCarriedRunKeys = {
    "style",     "font",      "fontHansi",     "fontEa",       "fontCs", "size",     "bold",     "boldCs",
    "italic",    "italicCs",  "sizeCs",        "fontBinding",  "underline", "underlineColor", "strike",
    "doubleStrike", "color",  "highlight",     "shading",      "vertAlign", "spacing", "scale",   "position",
    "kern",      "outline",   "emboss",        "engrave",      "link",   "lang",     "langEa",   "langBidi",
    "noProof"};

// Names are compared exactly, case included, which is why both w:csTheme and w:cstheme stand here.
constexpr std::array<std::string_view, 10> kBindingAttributes = {
    "w:ascii", "w:hAnsi", "w:eastAsia", "w:cs", "w:hint", "w:asciiTheme", "w:hAnsiTheme", "w:eastAsiaTheme",
    "w:csTheme", "w:cstheme"};

std::unexpected<std::string> refuse_run(WordToHwpContext& ctx, std::string_view source_id, std::string_view reason) {
    return fail(record_mapping_gap(ctx.report, source_id, "run", reason));
}

// Accepts what XML 1.0 text can hold, up to 512 bytes. The limit counts UTF-8 bytes, not
// characters: Hangul syllables take three each, so 170 of them fit.
bool binding_value_fits(const std::string& value) {
    if (value.size() > 512) return false;
    for (size_t i = 0; i < value.size(); ++i) {
        const auto c = static_cast<unsigned char>(value[i]);
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') return false;
        // U+FFFE and U+FFFF: EF BF BE / EF BF BF.
        if (c == 0xEF && i + 2 < value.size() && static_cast<unsigned char>(value[i + 1]) == 0xBF &&
            (static_cast<unsigned char>(value[i + 2]) == 0xBE || static_cast<unsigned char>(value[i + 2]) == 0xBF))
            return false;
    }
    return true;
}

// An unset direct tag agrees with anything. A set one needs an equal default: "ko-KR" fails
// against "en-US" and also against no default at all.
bool same_tag(const std::optional<std::string>& direct, const std::optional<std::string>& defaults) {
    return !direct || (defaults && *defaults == *direct);
}

// Rounds first and clamps after. The bounds are tested before the cast because converting NaN or
// an out-of-range double to int is undefined.
int round_clamp(float v, int lo, int hi) {
    const double r = round_half_away(static_cast<double>(v));
    if (!(r >= lo)) return lo;  // NaN included
    return static_cast<int>(std::min<double>(r, hi));
}

// None and Single share shape 0; underline_type is what tells them apart in the char shape. A
// style without a value here makes the caller refuse the run.
std::optional<uint8_t> underline_shape(doc::UnderlineStyle u) {
    using U = doc::UnderlineStyle;
    switch (u) {
        case U::None:
        case U::Single: return 0;
        case U::Double: return 7;
        case U::Dotted: return 2;
        case U::Dash: return 1;
        case U::Wave: return 11;
        default: return std::nullopt;
    }
}

// A colour that is not an explicit RGB value becomes 0, which is black.
uint32_t color_value(const doc::Color& c) {
    if (const auto* rgb = std::get_if<doc::Rgb>(&c)) return hwp_color(*rgb);
    return 0;
}

// The char shape's attribute word in the HWP 5 bit layout.
uint32_t compose_attr(const model::CharShape& c) {
    // Each multi-bit field is masked to its width so that a large value cannot spill into its
    // neighbours. Bold with a double underline (type 1, shape 7) gives 0x2 + 0x4 + 0x70 = 0x76; a
    // double strike adds 1 << 18 and 7 << 26.
    uint32_t a = 0;
    if (c.italic) a |= 1u;
    if (c.bold) a |= 1u << 1;
    a |= uint32_t{c.underline_type & 3u} << 2;
    a |= uint32_t{c.underline_shape & 0xFu} << 4;
    a |= uint32_t{c.outline_type & 7u} << 8;
    a |= uint32_t{c.shadow_type & 3u} << 11;
    if (c.emboss) a |= 1u << 13;
    if (c.engrave) a |= 1u << 14;
    if (c.superscript) a |= 1u << 15;
    if (c.subscript) a |= 1u << 16;
    if (c.strikeout) a |= 1u << 18;
    a |= uint32_t{c.sym_mark & 0xFu} << 21;
    if (c.use_font_space) a |= 1u << 25;
    a |= uint32_t{c.strikeout_shape & 0xFu} << 26;
    if (c.use_kerning) a |= 1u << 30;
    return a;
}

}  // namespace

// The embedded font is settled before the face list is searched, because the search matches on
// name and binding together. The bold and regular cuts of one font can therefore be separate faces
// of the same name.
Result<uint16_t> font_face_id(WordToHwpContext& ctx, size_t slot, std::string_view name, bool bold, bool italic) {
    std::optional<uint16_t> binding;
    const auto& embedded = ctx.embedded_face_ids;
    if (!embedded.empty()) {
        auto it = embedded.find(EmbeddedFaceKey{std::string(name), bold, italic});
        // Without an embedded face for this exact style, the regular one of the same name is used.
        if (it == embedded.end()) it = embedded.find(EmbeddedFaceKey{std::string(name), false, false});
        if (it != embedded.end()) binding = it->second;
    }
    auto& lists = ctx.document.doc_info.font_faces;
    if (slot >= lists.size() || slot >= model::kFontLanguageCount) return fail("INVALID_FONT_SCRIPT");
    if (const auto found = find_font_face(ctx, slot, name, binding)) {
        if (*found > UINT16_MAX) return fail("RESOURCE_LIMIT");
        return static_cast<uint16_t>(*found);
    }
    auto& faces = lists[slot];
    // Ids are 16-bit, so the last face that can be added is number 65,535, when the list holds
    // 65,535 entries.
    if (faces.size() >= 65536) return fail("RESOURCE_LIMIT");
    model::FontFace face;
    if (const auto t = ctx.font_table_faces.find(name); t != ctx.font_table_faces.end()) face = t->second;
    // Set after the template is copied, so the face has its name even when the font table has no
    // template for it.
    face.name = std::string(name);
    if (binding) {
        face.is_embedded = true;
        face.embedded_bin_id = *binding;
        face.binary_item_id_ref = "image" + std::to_string(*binding);
    }
    faces.push_back(std::move(face));
    // Must follow the push_back: the note is about a face already at the end of the list.
    note_font_face(ctx, slot);
    return static_cast<uint16_t>(faces.size() - 1);
}

tressel::docx::EffectiveRunProps effective_run(const WordToHwpContext& ctx, const std::optional<std::string>& para_style,
                                               const doc::CharProps& props) {
    const doc::CharProps* table_run = ctx.cell_context ? &ctx.cell_context->run : nullptr;
    return tressel::docx::effective_run_props(ctx.word.styles, para_style, table_run, props);
}

// For callers that need only the id; spaces keep the font's own width, since half_em_space stays
// at its default.
Result<uint32_t> convert_run_properties_to_hwp(WordToHwpContext& ctx, const std::optional<std::string>& para_style,
                                               const doc::CharProps& props, std::string_view source_id) {
    auto run = convert_run_to_hwp(ctx, para_style, props, source_id);
    if (!run) return std::unexpected(std::move(run.error()));
    return run->char_shape_id;
}

Result<ConvertedRun> convert_run_to_hwp(WordToHwpContext& ctx, const std::optional<std::string>& para_style,
                                        const doc::CharProps& props, std::string_view source_id,
                                        bool half_em_space) {
    static const doc::Json kEmpty = doc::Json::object();
    // 1-2: every set property is one the char shape carries.
    if (auto checked = check_json_props_mapped(ctx.report, doc::serialize_char_props(props), kEmpty,
                                               kCarriedRunKeys, source_id);
        !checked)
        return std::unexpected(std::move(checked.error()));

    // 3: proofing languages are the document's own.
    const doc::CharProps& defaults = ctx.word.styles.default_run;
    // Looks at the run's direct tags only, not at tags that come from a style.
    if (!same_tag(props.lang, defaults.lang) || !same_tag(props.lang_ea, defaults.lang_ea) ||
        !same_tag(props.lang_bidi, defaults.lang_bidi))
        return refuse_run(ctx, source_id, "RUN_PROOFING_LANGUAGE_MAPPING");

    // 4: font binding attributes.
    if (props.font_binding) {
        for (const auto& [name, value] : props.font_binding->attributes)
            if (std::ranges::find(kBindingAttributes, name) == kBindingAttributes.end() || !binding_value_fits(value))
                return refuse_run(ctx, source_id, "FONT_BINDING_ATTRIBUTE_MAPPING");
    }

    // 5: resolved properties.
    ConvertedRun out{0, effective_run(ctx, para_style, props)};
    // From here on the checks read resolved values, so an unsupported property is refused even
    // when it comes from a style and the run itself does not set it.
    const tressel::docx::EffectiveRunProps& e = out.effective;

    if (e.no_proof) return refuse_run(ctx, source_id, "TEXT_PROOFING_DISABLED_MAPPING");
    if (e.hidden || e.caps || e.small_caps || e.shadow || e.rtl || e.cs || e.text_effects || e.border || e.ins ||
        e.del || e.fmt_change_rev || e.ligatures || e.contextual_alternates)
        return refuse_run(ctx, source_id, "RUN_PROPERTY_MAPPING");
    // A char shape has one size, one bold and one italic for all scripts, so the complex-script
    // values must equal the main ones. The complex-script and East Asian fonts may differ, having
    // slots of their own.
    if ((e.font_hansi && *e.font_hansi != e.font) || e.font_hint || !(e.size_cs == e.size) || e.bold_cs != e.bold ||
        e.italic_cs != e.italic)
        return refuse_run(ctx, source_id, "SCRIPT_SPECIFIC_CHARACTER_MAPPING");
    // Both end up in the single shade colour, so they can stand together only when equal.
    if (e.highlight && e.shading && !(*e.highlight == *e.shading))
        return refuse_run(ctx, source_id, "HIGHLIGHT_AND_SHADING_MAPPING");

    // 10: direct metrics are finite.
    for (const auto& v : {props.size, props.size_cs, props.spacing, props.scale, props.position, props.kern})
        if (v && !std::isfinite(*v)) return fail("INVALID_CHARACTER_METRIC");

    // 11: base size.
    const auto height = pt_to_hwpunit(e.size);
    if (!height) return std::unexpected(height.error());
    // Catches sizes that round to nothing, such as 0.004 pt, and keeps a zero size out of the
    // divisions below.
    if (*height == 0) return fail("INVALID_FONT_SIZE");

    // 12: ranges HWP can hold, in 32-bit floats.
    // HWP spaces letters by a share of each character's width, its width
    // ratio applied: the share that spaces a full-width letter as the run
    // does must round to one HWP holds, else the run is refused (a spacing
    // held to the range would be lost without a word).
    const float position_pct = e.position * 100.0f / e.size;
    // With 1 pt of spacing on 10 pt text the share is 10 at scale 100, but 20 at scale 50, where a
    // full-width letter is only 5 pt wide.
    const float spacing_share = e.spacing * 100.0f / e.size * 100.0f / e.scale;
    // The negated comparisons also refuse NaN. The 50.5 bound goes with the rounding below: 50.4
    // becomes 50, which fits, while 50.5 would become 51.
    if (!std::isfinite(e.scale) || e.scale < 50.0f || e.scale > 200.0f || !(std::fabs(position_pct) <= 100.0f) ||
        !(std::fabs(spacing_share) < 50.5f))
        return refuse_run(ctx, source_id, "CHAR_METRICS_RANGE");

    // 13: faces per language slot.
    model::CharShape c;
    const std::string& ascii = e.font;
    const std::string& east_asian = e.font_ea ? *e.font_ea : ascii;
    const std::string& high_ansi = e.font_hansi ? *e.font_hansi : ascii;
    // In HWP's slot order: Hangul, Latin, Hanja, Japanese, other, symbol, user. The pointers lead
    // into out.effective, which outlives the loop.
    const std::array<const std::string*, 7> slot_fonts = {&east_asian, &high_ansi, &east_asian, &east_asian,
                                                          &e.font_cs,  &high_ansi, &high_ansi};
    for (size_t slot = 0; slot < 7; ++slot) {
        const auto id = font_face_id(ctx, slot, *slot_fonts[slot], e.bold, e.italic);
        if (!id) return std::unexpected(id.error());
        c.font_ids[slot] = *id;
    }

    // 14: underline.
    const auto shape = underline_shape(e.underline);
    if (!shape) return refuse_run(ctx, source_id, "UNDERLINE_STYLE_MAPPING");

    // 15.
    if (*height > static_cast<uint32_t>(INT32_MAX)) return fail("FONT_SIZE_RANGE");

    // 16: the record.
    const auto ratio = static_cast<uint8_t>(round_clamp(e.scale, 0, 255));
    const auto spacing = static_cast<int8_t>(round_clamp(spacing_share, -50, 50));
    // The sign flips because Word raises text with a positive position and HWP lowers it with a
    // positive offset: 3 pt up on 10 pt text gives -30.
    const auto offset = static_cast<int8_t>(round_clamp(-position_pct, -128, 127));
    c.ratios.fill(ratio);
    c.spacings.fill(spacing);
    c.rel_sizes.fill(100);
    c.offsets.fill(offset);
    c.base_size = static_cast<int32_t>(*height);
    c.text_color = color_value(e.color);
    // When both are set they are equal by now, so the order does not matter. 0xFFFFFFFF stands for
    // no shade.
    c.shade_color = e.shading ? hwp_color(*e.shading) : e.highlight ? hwp_color(*e.highlight) : 0xFFFFFFFFu;
    // Word's value is the smallest size at which kerning starts, while HWP has only on or off: a
    // threshold of 12 on 10 pt text gives off, 10 gives on.
    c.use_kerning = e.kern > 0.0f && e.kern <= e.size;
    c.use_font_space = !half_em_space;
    c.italic = e.italic;
    c.bold = e.bold;
    c.underline_type = e.underline == doc::UnderlineStyle::None ? 0 : 1;
    c.underline_shape = *shape;
    c.underline_color = e.underline_color ? hwp_color(*e.underline_color) : 0;
    c.strikeout = e.strike || e.double_strike;
    c.strikeout_shape = e.double_strike ? 7 : 0;
    c.outline_type = e.outline ? 1 : 0;
    c.emboss = e.emboss;
    c.engrave = e.engrave;
    c.superscript = e.vert_align == doc::RunVertAlign::Superscript;
    c.subscript = e.vert_align == doc::RunVertAlign::Subscript;
    // Has to come after every field it packs and before interning, which compares whole records.
    c.attr = compose_attr(c);
    const auto id = intern_char_shape(ctx, c);
    if (!id) return std::unexpected(id.error());
    out.char_shape_id = *id;
    return out;
}

}  // namespace mirn::word_to_hwp

// Character shapes of runs, and list membership of paragraphs.

#include <cmath>
#include <limits>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/utf.h"
#include "smart_export/builders.h"

namespace drel::smart_export {

namespace {

// Turns a JSON run into a character shape and a JSON list into the head settings of a paragraph.
// Both append to tables in the document's doc_info and refer to the entries by id. Border fills,
// numberings and bullets count from 1, because their id is the table size after the push, while
// fonts and character shapes use the zero-based index. A list with a marker first builds the
// marker's character shape through the run builder, then finds or creates its definition under a
// key in context.list_ids. Entries already appended stay in place when a later step fails.
constexpr uint32_t kMaxTableEntries = 65535;

model::BorderFill solid_border_fill(std::optional<uint32_t> color) {
    model::BorderFill bf;
    if (color) {
        bf.fill.fill_type = model::FillType::Solid;
        bf.fill.solid = model::SolidFill{*color, 0xFFFFFFFFu, -1};
    }
    return bf;
}

}  // namespace

// ---- Runs -----------------------------------------------------------------------

Result<model::CharShape> build_run_char_shape(SmartExportContext& context, const Json& run) {
    auto& info = context.document.doc_info;
    // The copy needs at least one shape in the table, and a field not set below keeps the first
    // shape's value.
    model::CharShape cs = info.char_shapes.front();
    cs.raw_data.reset();

    const auto size = require_number(run, "size");
    if (!size) return std::unexpected(size.error());
    // Stored in hundredths: size 10.5 becomes 1050.
    cs.base_size = round_to_i32(*size * 100.0);

    cs.bold = flag_member(run, "bold");
    cs.italic = flag_member(run, "italic");
    cs.strikeout = flag_member(run, "strike");
    const auto vertical = text_member(run, "vertical");
    cs.superscript = vertical && *vertical == "superscript";
    cs.subscript = vertical && *vertical == "subscript";
    cs.underline_type = flag_member(run, "underline") ? 1 : 0;
    const auto color = text_member(run, "color");
    cs.text_color = color ? colorref_from_hex(*color) : 0;

    cs.use_font_space = true;
    cs.ratios.fill(100);
    cs.rel_sizes.fill(100);

    if (const auto spacing = number_member(run, "spacing")) {
        // Dropping the sign lets one test cover both directions: -10001 and 10001 fail, while
        // -10000 passes.
        const double a = std::fabs(*spacing);
        if (!std::isfinite(a) || a > 10000.0) return fail("Invalid character spacing");
    }
    cs.spacings.fill(0);

    if (const auto bg = text_member(run, "background"); bg && !bg->empty()) {
        const uint32_t shade = colorref_from_hex(*bg);
        cs.shade_color = shade;
        // The id is the table size after the push, so the check must come first: 65535 is the
        // highest id that fits 16 bits.
        if (info.border_fills.size() >= kMaxTableEntries) return fail("Border limit");
        info.border_fills.push_back(solid_border_fill(shade));
        cs.border_fill_id = static_cast<uint16_t>(info.border_fills.size());
    }

    const std::string name = replace_control_characters(text_member(run, "font").value_or(""));
    const std::string_view key = text_member(run, "fontKey").value_or("");
    if (info.font_faces.size() < model::kFontLanguageCount) info.font_faces.resize(model::kFontLanguageCount);
    // The font file is chosen by fontKey alone; an unknown key fails the run even if a face with
    // the right name exists.
    const auto found = context.font_ids.find(std::string(key));
    if (found == context.font_ids.end()) return fail("FONT_UNAVAILABLE");
    const uint16_t bin_id = found->second;
    for (size_t lang = 0; lang < model::kFontLanguageCount; ++lang) {
        auto& faces = info.font_faces[lang];
        // One past the end means not found. If the search leaves it there, the face pushed below
        // lands at exactly this index.
        size_t index = faces.size();
        for (size_t i = 0; i < faces.size(); ++i) {
            const auto& f = faces[i];
            // Name and file must both match, so one file used under two names gives two faces.
            if (f.is_embedded && f.embedded_bin_id == bin_id && f.name.size() == name.size() && f.name == name) {
                index = i;
                break;
            }
        }
        if (index == faces.size()) {
            model::FontFace face;
            face.name = name;
            face.embedded_bin_id = bin_id;
            face.is_embedded = true;
            face.font_type = 1;
            faces.push_back(std::move(face));
        }
        // Font ids are zero-based, so 65535 still fits; 65536 would wrap to 0 and select the first
        // face.
        if (index > std::numeric_limits<uint16_t>::max()) return fail("Font limit");
        cs.font_ids[lang] = static_cast<uint16_t>(index);
    }
    info.modified = true;
    return cs;
}

// ---- Lists ----------------------------------------------------------------------

namespace {

// A format not listed, such as decimal or an empty one, gives 0.
uint8_t number_format_code(std::string_view format) {
    if (format == "upper-roman") return 2;
    if (format == "lower-roman") return 3;
    if (format == "upper-alpha" || format == "upper-latin") return 4;
    if (format == "lower-alpha" || format == "lower-latin") return 5;
    return 0;
}

// A marker character that would be a control code in the text.
bool unusable_marker_char(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0xFFFE || c == 0xFFFF;
}

// Only the first character of the marker text counts. An unusable or missing one falls back to the
// format, and an unknown format to the round bullet.
char32_t bullet_char(const Json& list, const Json* marker_run) {
    if (marker_run) {
        if (const auto text = text_member(*marker_run, "text"); text && !text->empty()) {
            size_t pos = 0;
            const char32_t c = base::decode_utf8(*text, pos);
            if (!unusable_marker_char(c)) return c;
        }
    }
    const std::string_view format = text_member(list, "format").value_or("");
    if (format == "circle") return U'\u25CB';
    if (format == "square") return U'\u25AA';
    return U'\u2022';
}

}  // namespace

// Gives text only for ordered lists whose number has to be written out: index 7 with a leading
// zero gives "07. ", and index 70000 gives "70000. ". An empty optional is not a failure; it means
// the list needs no written number.
Result<std::optional<std::string>> list_number_text(const Json& list) {
    if (!flag_member(list, "ordered")) return std::optional<std::string>{};
    const bool leading_zero = text_member(list, "format") == "decimal-leading-zero";
    const auto index = unsigned_member(list, "index");
    if (index && *index <= 65535 && !leading_zero) return std::optional<std::string>{};
    const Json* v = member(list, "index");
    int64_t n;
    if (const auto u = v ? unsigned_value(*v) : std::nullopt) {
        // A larger value would turn negative in the cast below.
        if (*u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return fail("Invalid list start");
        n = static_cast<int64_t>(*u);
    } else if (v && v->is_number_integer()) {
        n = v->get<int64_t>();
    } else {
        return fail("Invalid list start");
    }
    return std::optional<std::string>(leading_zero ? fmt::format("{:02}. ", n) : fmt::format("{}. ", n));
}

// The shape is written only after the last check, so a failure leaves it as it was, though table
// entries may have been added by then.
Status apply_paragraph_list(SmartExportContext& context, const Json& list, std::string_view scope,
                            model::ParaShape& shape) {
    auto& info = context.document.doc_info;
    const bool ordered = flag_member(list, "ordered");
    const std::string_view id = text_member(list, "id").value_or("");
    const Json* marker = member(list, "marker");
    // Only such lists keep one definition across scopes. With id "a" and scope "s", an ordered
    // list gets the key "a:true:" when shared and "a:true:s" otherwise.
    const bool shared = !marker && !context.positioned && !id.empty();
    const std::string key = fmt::format("{}:{}:{}", id, ordered ? "true" : "false", shared ? "" : scope);

    const Json* marker_run = nullptr;
    uint32_t marker_shape = 0xFFFFFFFFu;
    int16_t width_adjust = 0;
    if (marker) {
        const auto runs = require_array(*marker, "runs");
        if (!runs) return std::unexpected(runs.error());
        // A list head holds a single character shape id, so a marker must be exactly one run.
        if ((*runs)->size() != 1) return fail("Unsupported list marker font mix");
        marker_run = &(**runs)[0];
        auto cs = build_run_char_shape(context, *marker_run);
        if (!cs) return std::unexpected(cs.error());
        const auto advance = require_number(list, "advance");
        if (!advance) return std::unexpected(advance.error());
        // base_size / 75 is the font size in pixels, so the result is how far the advance exceeds
        // it, in 1/75 pixel. Advance 20 with base size 1000 gives 1500 - 1000 = 500.
        const double w = std::round((*advance - cs->base_size / 75.0) * 75.0);
        // Tested before the cast to 16 bits, and phrased so that NaN fails too.
        if (!(w >= -32768.0 && w <= 32767.0)) return fail("List marker width limit");
        width_adjust = static_cast<int16_t>(w);
        marker_shape = static_cast<uint32_t>(info.char_shapes.size());
        info.char_shapes.push_back(std::move(*cs));
    }

    const auto level_value = unsigned_member(list, "level");
    // Levels run from 0 to 6: a higher one is cut to 6 and a missing one becomes 0.
    const auto level = static_cast<uint8_t>(level_value ? std::min<uint64_t>(*level_value, 6) : 0);

    uint16_t def_id;
    if (const auto it = context.list_ids.find(key); it != context.list_ids.end()) {
        def_id = it->second;
    } else {
        model::ParaHead head;
        head.attr = marker ? 24u : 12u;
        head.char_shape_id = marker_shape;
        head.width_adjust = width_adjust;
        head.text_offset = marker ? 0 : 50;
        if (ordered) {
            const auto index = unsigned_member(list, "index");
            // The start must fit the 16-bit start_number. It is checked only when a definition is
            // created, not when one is reused.
            if (!index || *index > 65535) return fail("Invalid list start");
            const uint8_t code = number_format_code(text_member(list, "format").value_or(""));
            // The code is kept twice, here from bit 5 up and in number_format, and the two must
            // agree: code 3 adds 96.
            head.attr |= uint32_t(code) << 5;
            head.number_format = code;
            if (info.numberings.size() >= kMaxTableEntries) return fail("List limit");
            model::Numbering n;
            // The array index counts from 0 and the placeholder from 1: "^1.", "^2." and so on.
            for (size_t i = 0; i < n.level_formats.size(); ++i) n.level_formats[i] = fmt::format("^{}.", i + 1);
            n.heads.fill(head);
            n.level_start_numbers.fill(static_cast<uint32_t>(*index));
            n.start_number = static_cast<uint16_t>(*index);
            info.numberings.push_back(std::move(n));
            def_id = static_cast<uint16_t>(info.numberings.size());
        } else {
            if (info.bullets.size() >= kMaxTableEntries) return fail("List limit");
            model::Bullet b;
            b.bullet_char = bullet_char(list, marker_run);
            b.attr = head.attr;
            b.char_shape_id = head.char_shape_id;
            b.width_adjust = head.width_adjust;
            b.text_offset = head.text_offset;
            b.image_bullet_id = 0;
            info.bullets.push_back(std::move(b));
            // Mirrors the vector's size, so it must follow every push.
            info.bullet_count = static_cast<uint32_t>(info.bullets.size());
            def_id = static_cast<uint16_t>(info.bullets.size());
        }
        // Stored only once the definition exists, so a failed attempt leaves no key that points
        // nowhere.
        context.list_ids.emplace(key, def_id);
    }

    shape.head_type = ordered ? model::HeadType::Number : model::HeadType::Bullet;
    shape.num_id = def_id;
    shape.level = level;
    // Clears bits 23 to 27, then puts the head type in the lower two and the level in the upper
    // three, which the cap of 6 fits. Level 2 adds 0x4000000.
    shape.attr1 = (shape.attr1 & ~(0x1Fu << 23)) | (uint32_t(shape.head_type) << 23) | (uint32_t(level) << 25);
    info.modified = true;
    return {};
}

}  // namespace drel::smart_export

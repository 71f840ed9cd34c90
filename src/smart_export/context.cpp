/*
 * Creates the state that one export shares and supplies the checked reads and conversions its
 * builders depend on. The blank document is prepared first, then moved into a context, whose
 * document tables grow as shapes are appended and referred to by index. JSON readers build on one
 * lookup that answers null for a missing key or a non-object, so optional fields fall through as
 * nothing, while the require functions turn the same cases into an error text. Unit conversions
 * meet in two rounding functions that keep results within the integer range.
 */
#include "smart_export/context.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "base/utf.h"
#include "document_core/hwp5_export.h"
#include "parser/hwp5.h"

namespace drel::smart_export {

// Keeps only the address of `input`, so the JSON must outlive the context. A missing, non-text or
// differently spelled "layoutMode" leaves `positioned` false.
SmartExportContext make_context(model::HwpDocument document, const Json& input) {
    SmartExportContext c;
    c.document = std::move(document);
    c.input = &input;
    const auto mode = text_member(input, "layoutMode");
    c.positioned = mode && *mode == "positioned";
    return c;
}

Result<model::HwpDocument> prepared_blank_document(model::SectionDef* first_section) {
    auto parsed = parser::parse_hwp5(core::blank_document_bytes());
    // Shape 0 must exist because minimize_anchor_paragraph copies the front character shape
    // without checking. A section is demanded only when the caller wants its definition.
    if (!parsed || parsed->doc_info.char_shapes.empty() || parsed->doc_info.para_shapes.empty() ||
        (first_section && parsed->sections.empty()))
        return fail("Blank document failed");
    model::HwpDocument doc = std::move(*parsed);
    // Has to precede the clear below, which destroys the section being copied.
    if (first_section) *first_section = doc.sections.front().section_def;
    doc.sections.clear();
    doc.doc_info.bin_data_list.clear();
    doc.bin_data_contents.clear();
    doc.extra_streams.clear();
    doc.extra_entries.clear();
    doc.preview.reset();
    doc.doc_info.modified = true;
    return doc;
}

// ---- Units ------------------------------------------------------------------

int32_t round_to_i32(double v) {
    // Converting NaN to an integer is undefined in C++, and NaN would pass both limit comparisons
    // below unnoticed.
    if (std::isnan(v)) return 0;
    const double r = std::round(v);
    // The limits are compared as doubles before the cast, since casting an out-of-range double is
    // undefined.
    if (r <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    if (r >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(r);
}

uint32_t round_to_u32(double v) {
    if (std::isnan(v)) return 0;
    const double r = std::round(v);
    if (r <= 0) return 0;
    if (r >= static_cast<double>(std::numeric_limits<uint32_t>::max())) return std::numeric_limits<uint32_t>::max();
    return static_cast<uint32_t>(r);
}

// NaN fails `px > 0` and becomes 0, as negatives do. Example: 10.5 px gives 787.5, rounded to 788.
uint32_t px_to_hwpunit(double px) { return round_to_u32((px > 0 ? px : 0.0) * 75.0); }
// Keeps the sign, and halves round away from zero: -0.5 px gives -37.5, then -38.
int32_t px_to_hwpunit_signed(double px) { return round_to_i32(px * 75.0); }
// Example: 210 mm gives 1512000 / 25.4 = 59527.56, so 59528. Negative lengths end as 0 in
// round_to_u32.
uint32_t mm_to_hwpunit(double mm) { return round_to_u32(mm * 7200.0 / 25.4); }

// ---- Field readers ----------------------------------------------------------

const Json* member(const Json& value, std::string_view key) {
    // The returned pointer refers into `value`, so it is usable only while that JSON stays alive
    // and unchanged.
    if (!value.is_object()) return nullptr;
    const auto it = value.find(key);
    return it == value.end() ? nullptr : &*it;
}

std::optional<std::string_view> text_member(const Json& value, std::string_view key) {
    const Json* v = member(value, key);
    if (!v || !v->is_string()) return std::nullopt;
    // A view of the string held by the JSON, not a copy; it must not outlive that value.
    return std::string_view(v->get_ref<const std::string&>());
}

bool flag_member(const Json& value, std::string_view key) {
    const Json* v = member(value, key);
    return v && v->is_boolean() && v->get<bool>();
}

std::optional<double> number_member(const Json& value, std::string_view key) {
    const Json* v = member(value, key);
    if (!v || !v->is_number()) return std::nullopt;
    return v->get<double>();
}

std::optional<uint64_t> unsigned_value(const Json& value) {
    if (value.is_number_unsigned()) return value.get<uint64_t>();
    // nlohmann can hold a non-negative integer in its signed type, for instance when set from a
    // C++ int, so the unsigned test alone would miss it.
    if (value.is_number_integer() && value.get<int64_t>() >= 0) return static_cast<uint64_t>(value.get<int64_t>());
    return std::nullopt;
}

std::optional<uint64_t> unsigned_member(const Json& value, std::string_view key) {
    const Json* v = member(value, key);
    return v ? unsigned_value(*v) : std::nullopt;
}

static std::unexpected<std::string> invalid(std::string_view key) {
    return std::unexpected("Invalid " + std::string(key));
}

Result<const Json*> require_array(const Json& value, std::string_view key) {
    const Json* v = member(value, key);
    if (!v || !v->is_array()) return invalid(key);
    return v;
}

Result<double> require_number(const Json& value, std::string_view key) {
    const auto n = number_member(value, key);
    // The finite test is needed for NaN, which compares false against both limits and would
    // otherwise be accepted.
    if (!n || !std::isfinite(*n) || *n < 0 || *n > kMaxLength) return invalid(key);
    return *n;
}

uint32_t colorref_from_hex(std::string_view text) {
    // Drops a single sign only; in "++1" the second plus is not a digit, so the result is 0.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return 0;
    uint64_t v = 0;
    for (char ch : text) {
        int d;
        if (ch >= '0' && ch <= '9') d = ch - '0';
        else if (ch >= 'a' && ch <= 'f') d = ch - 'a' + 10;
        else if (ch >= 'A' && ch <= 'F') d = ch - 'A' + 10;
        else return 0;
        v = v * 16 + static_cast<uint64_t>(d);
        // Checking after every digit also keeps `v` from overflowing 64 bits, however long the
        // text. Leading zeros do no harm.
        if (v > 0xFFFFFFFFu) return 0;
    }
    // Swaps the red and blue bytes: "FF8000" becomes 0x0080FF. Bits above the low 24 are dropped.
    return static_cast<uint32_t>(((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF));
}

static bool ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool is_bookmark_name(std::string_view text) {
    // The empty test must come first, because front() on an empty view is undefined.
    if (text.empty() || text.size() > 40 || !ascii_letter(text.front())) return false;
    return std::all_of(text.begin(), text.end(), [](char c) {
        return ascii_letter(c) || (c >= '0' && c <= '9') || c == '-' || c == '_';
    });
}

bool has_space_or_control(std::string_view text) {
    size_t pos = 0;
    while (pos < text.size()) {
        const char32_t c = base::decode_utf8(text, pos);
        if (base::is_unicode_white_space(c) || c <= 0x1F || (c >= 0x7F && c <= 0x9F)) return true;
    }
    return false;
}

bool contains_markup_declaration(std::string_view text) { return text.find("<!") != std::string_view::npos; }

bool contains_markup_declaration(std::span<const uint8_t> bytes) {
    return contains_markup_declaration(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::string replace_control_characters(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t start = pos;
        const auto byte = static_cast<unsigned char>(text[pos]);
        if (byte < 0x20) {
            out.push_back(byte == '\t' || byte == '\n' ? static_cast<char>(byte) : ' ');
            ++pos;
            continue;
        }
        if (byte < 0x80) {
            out.push_back(static_cast<char>(byte));
            ++pos;
            continue;
        }
        const char32_t c = base::decode_utf8(text, pos);
        // Other characters are copied as their source bytes instead of being encoded again. U+007F
        // and U+0080-009F are therefore kept, although has_space_or_control reports them.
        if (c == 0xFFFE || c == 0xFFFF) out.push_back(' ');
        else out.append(text.substr(start, pos - start));
    }
    return out;
}

// ---- Shared model helpers ---------------------------------------------------

model::CommonObjAttr& shape_object_inner(model::ShapeObject& shape) { return shape.common(); }
const model::CommonObjAttr& shape_object_inner(const model::ShapeObject& shape) { return shape.common(); }

std::optional<uint32_t> tallest_inline_object(std::span<const model::Control> controls) {
    std::optional<uint32_t> best;
    auto take = [&](uint32_t h) { best = best ? std::max(*best, h) : h; };
    for (const auto& c : controls) {
        // Equations count whatever their placement; shapes and pictures count only when treated as
        // characters.
        if (const auto* eq = c.equation()) take(eq->common.height);
        else if (const auto* s = c.shape()) {
            const auto& common = shape_object_inner(*s);
            if (common.treat_as_char) take(common.height);
        } else if (const auto* p = c.picture()) {
            if (p->common.treat_as_char) take(p->common.height);
        }
    }
    return best;
}

// The cache is keyed by spacing alone, so one cache must serve a single `tmpl` and a single
// document; otherwise it would return ids of another shape.
uint32_t spacing_variant_char_shape(SmartExportContext& context, SpacingCache& cache, const model::CharShape& tmpl,
                                    int8_t spacing) {
    // Maps -128..127 onto 0..255, so every int8_t value has a slot. The reference points into the
    // cache and stays valid when the shape table grows.
    uint32_t& slot = cache.ids[static_cast<size_t>(spacing + 128)];
    if (slot != SpacingCache::kNone) return slot;
    // Copied before push_back, which may reallocate the table and leave `tmpl` dangling if it
    // refers to one of its elements.
    model::CharShape cs = tmpl;
    cs.spacings.fill(spacing);
    auto& shapes = context.document.doc_info.char_shapes;
    const auto id = static_cast<uint32_t>(shapes.size());
    shapes.push_back(std::move(cs));
    slot = id;
    return id;
}

void minimize_anchor_paragraph(SmartExportContext& context, model::HwpParagraph& paragraph) {
    auto& info = context.document.doc_info;
    // With an id outside the table the paragraph shape step is skipped, but the text still gets
    // its small character shape.
    if (paragraph.para_shape_id < info.para_shapes.size()) {
        auto& ps = info.para_shapes[paragraph.para_shape_id];
        ps.raw_data.reset();
        ps.spacing_before = 0;
        ps.spacing_after = 0;
        ps.line_spacing = 100;
        ps.line_spacing2 = 100;
        ps.line_spacing_type = model::LineSpacingType::Percent;
    }
    model::CharShape cs = info.char_shapes.front();
    cs.raw_data.reset();
    cs.base_size = 75;
    // The size before appending is the new shape's index. Nothing is cached here, so each call
    // adds another character shape.
    const auto id = static_cast<uint32_t>(info.char_shapes.size());
    info.char_shapes.push_back(std::move(cs));
    paragraph.char_shapes.clear();
    paragraph.char_shapes.push_back(model::CharShapeRef{0, id});
}

}  // namespace drel::smart_export

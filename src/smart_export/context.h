#pragma once
// Smart export: a page layout measured by a browser (JSON) rebuilt as a
// native document. This header holds what every builder shares: the builder
// context of one export, the error convention (a plain text, English for our
// own checks), the unit conversions and the field readers.

#include <cstdint>
#include <expected>
#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include <nlohmann/json_fwd.hpp>

#include "model/document.h"

namespace drel::smart_export {

using Json = nlohmann::json;

// Every operation answers its product or the text that ends the export.
template <typename T>
using Result = std::expected<T, std::string>;
using Status = std::expected<void, std::string>;

inline std::unexpected<std::string> fail(std::string_view text) { return std::unexpected(std::string(text)); }

// Limits shared by the builders.
inline constexpr double kMaxLength = 100000.0;
inline constexpr uint64_t kNodeLimit = 50000;
inline constexpr uint32_t kFirstInstanceId = 10000;
// Points of all object paths of one export together.
inline constexpr uint64_t kPathPointBudget = 2'000'000;

// The builder context of one export.
struct SmartExportContext {
    // y (px) of the outermost table whose cells are being built.
    std::optional<double> outer_table_top;
    // The document under construction; builders append to its tables.
    model::HwpDocument document;
    // Plain text gathered while paragraphs are built (the preview text).
    std::string preview_text;
    // The whole input; read only.
    const Json* input = nullptr;
    // Font key → binary item id of its embedded font file.
    std::unordered_map<std::string, uint16_t> font_ids;
    // List key → numbering or bullet id.
    std::unordered_map<std::string, uint16_t> list_ids;
    std::unordered_set<std::string> bookmark_names;
    std::unordered_set<std::string> bookmark_targets;
    // Picture id → its image, stored once per export.
    struct StoredPicture {
        uint16_t bin_id = 0;
        uint32_t pixel_width = 0;
        uint32_t pixel_height = 0;
    };
    std::unordered_map<std::string, StoredPicture> stored_pictures;
    // Path points built so far, across every object.
    uint64_t path_points = 0;
    // Objects and blocks built so far, across every page and flow.
    uint64_t node_count = 0;
    // Incremented before each use: the first id handed out is 10001.
    uint32_t next_instance_id = kFirstInstanceId;
    bool positioned = false;
    bool in_note = false;

    uint32_t take_instance_id() { return ++next_instance_id; }
};

// A context over a prepared document; `positioned` follows the input's
// "layoutMode".
SmartExportContext make_context(model::HwpDocument document, const Json& input);

// The built-in blank document ready to build into: sections, binary lists,
// extra entries and optional values emptied. Fails with "Blank document failed".
// `first_section`, when given, receives the blank's first section definition
// (the page template) before the sections go.
Result<model::HwpDocument> prepared_blank_document(model::SectionDef* first_section = nullptr);

// ---- Units ------------------------------------------------------------------
// Rounding is half away from zero, the limit applies after rounding, and the
// multiplication comes before the division.

// px to HWPUNIT for sizes and offsets: round(max(px, 0) × 75) in 0..2^32-1.
uint32_t px_to_hwpunit(double px);
// px to HWPUNIT for signed positions: round(px × 75) in the i32 range.
int32_t px_to_hwpunit_signed(double px);
// mm to HWPUNIT: round(mm × 7200 / 25.4) in 0..2^32-1.
uint32_t mm_to_hwpunit(double mm);
constexpr double mm_to_px(double mm) { return mm * 96.0 / 25.4; }
constexpr double hwpunit_to_px(double v) { return v / 75.0; }
// round(v) limited to the range of i32 / u32 (NaN gives 0).
int32_t round_to_i32(double v);
uint32_t round_to_u32(double v);

// ---- Field readers ----------------------------------------------------------

// value[key] when value is an object holding the key, else null.
const Json* member(const Json& value, std::string_view key);
// The text at value[key], or nothing when absent or not a text.
std::optional<std::string_view> text_member(const Json& value, std::string_view key);
// True only for the JSON value true.
bool flag_member(const Json& value, std::string_view key);
// A JSON number (integer or fractional) as a double.
std::optional<double> number_member(const Json& value, std::string_view key);

// A JSON integer that is not negative (written without fraction or
// exponent), as an unsigned value.
std::optional<uint64_t> unsigned_value(const Json& value);
std::optional<uint64_t> unsigned_member(const Json& value, std::string_view key);

// The array value[key], or "Invalid " + key.
Result<const Json*> require_array(const Json& value, std::string_view key);
// A JSON number, finite, not negative (negative zero passes), at most
// 100,000; else "Invalid " + key.
Result<double> require_number(const Json& value, std::string_view key);

// "RRGGBB" (an optional leading "+", no "#") to 0x00BBGGRR; 0 for anything
// that does not parse as an unsigned 32-bit hexadecimal number.
uint32_t colorref_from_hex(std::string_view text);
// 1 to 40 bytes: an ASCII letter, then letters, digits, "-" and "_".
bool is_bookmark_name(std::string_view text);
// Any Unicode white space or control character (U+0000-001F, U+007F-009F).
bool has_space_or_control(std::string_view text);
// The bytes "<!" anywhere.
bool contains_markup_declaration(std::span<const uint8_t> bytes);
bool contains_markup_declaration(std::string_view text);

// Input text made safe for a paragraph or a stored name: characters below
// U+0020 other than tab and line feed are control codes of the format (and
// most cannot be written into XML), so they become spaces, as do U+FFFE and
// U+FFFF. Every character keeps its place in the text.
std::string replace_control_characters(std::string_view text);

// ---- Shared model helpers ---------------------------------------------------

// The placement record of a drawing object, whatever its kind.
model::CommonObjAttr& shape_object_inner(model::ShapeObject& shape);
const model::CommonObjAttr& shape_object_inner(const model::ShapeObject& shape);

// The largest height among equations and among shapes and pictures placed as
// characters; nothing when there is none.
std::optional<uint32_t> tallest_inline_object(std::span<const model::Control> controls);

// Letter-spacing variants of one character shape: spacing value → id.
struct SpacingCache {
    static constexpr uint32_t kNone = 0xFFFFFFFFu;
    std::array<uint32_t, 256> ids;  // at spacing + 128
    SpacingCache() { ids.fill(kNone); }
};
// The id of a copy of `tmpl` whose seven spacings equal `spacing`, appended
// on the first request for that value.
uint32_t spacing_variant_char_shape(SmartExportContext& context, SpacingCache& cache, const model::CharShape& tmpl,
                                    int8_t spacing);

// Makes a paragraph as low as possible: its paragraph shape (in place, so
// every paragraph sharing it changes) loses its spacing and takes 100 %
// line spacing; its text takes one new character shape of 0.75 pt.
void minimize_anchor_paragraph(SmartExportContext& context, model::HwpParagraph& paragraph);

}  // namespace drel::smart_export

#pragma once
// Fill-in fields of a document: listing every field with its location and
// current text, and giving a click-here field (or a named table cell) new
// text by name while the paragraph's positional data stays consistent.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document_core/error.h"
#include "model/paragraph.h"

namespace drel::model {
struct Section;
}

namespace drel::core {

struct DocumentCore;

// One step from a paragraph into a list held by one of its controls.
struct PathStep {
    enum class Kind : uint8_t { InCell, InTextBox };
    Kind kind = Kind::InCell;
    uint64_t control_index = 0;
    uint64_t cell_index = 0;  // InCell only
    uint64_t paragraph_index = 0;

    friend bool operator==(const PathStep&, const PathStep&) = default;
};

struct FieldEntry {
    model::Field field;  // a copy; for a named cell a synthesized click-here field with ctrl_id 0
    std::vector<PathStep> path;
    uint64_t section_index = 0;
    uint64_t paragraph_index = 0;  // the top-level paragraph
    std::string value;
    uint64_t field_range_index = 0;  // 0 for a named cell
};

// Every field of the document in document order: per paragraph its field
// ranges, then the lists of its tables (named cells first, then their
// paragraphs) and of its drawing objects' text boxes.
std::vector<FieldEntry> collect_fields(const DocumentCore& core);

// Sets the text of the first click-here field (or named cell) called `name`.
// {"ok":true,"fieldId":N,"oldValue":"…","newValue":"…"}; failures are
// InvalidField.
std::expected<std::string, DocumentCoreError> set_field_value_by_name(DocumentCore& core, std::string_view name,
                                                                      std::string_view value);

// Replaces the text of field range `range_index` of the paragraph that
// `path` reaches from body paragraph (section, paragraph) and moves every
// position behind it. An error message when anything does not resolve or
// the field holds objects or other fields.
std::expected<void, std::string> set_field_text(std::vector<model::Section>& sections,
                                                const std::vector<PathStep>& path, uint64_t section_index,
                                                uint64_t paragraph_index, uint64_t range_index,
                                                std::string_view value);

// The paragraph `path` reaches from `top`, or an error message.
std::expected<model::HwpParagraph*, std::string> resolve_field_path(model::HwpParagraph& top,
                                                                    const std::vector<PathStep>& path);

// The parameter-set XML with its "Prop" integer parameter set to `value`
// (added when missing); nothing when the XML cannot be read or written back.
std::optional<std::string> set_prop_parameter(std::string_view xml, uint32_t value);

// A JSON string: backslash, quote, TAB, LF and CR escaped, other characters
// below U+0020 as \u00XX, everything else as is.
std::string json_quote(std::string_view text);

// Position helpers (UTF-16 units; a tab takes 8).
uint64_t utf16_units(std::string_view text);
uint32_t paragraph_end_position(const model::HwpParagraph& p);
void recompute_char_count(model::HwpParagraph& p);

}  // namespace drel::core

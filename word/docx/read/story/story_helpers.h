#pragma once
// Small operations the story reader uses while it builds paragraphs and
// tables: the branch of alternate content to read, appending text and inline
// objects, field instructions, on/off attributes, content controls and
// custom XML around table rows and cells, comparing two elements, a pass
// over every inline object of a document, and the fonts of the Hangul
// character set in the font table.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "docx/xml.h"
#include "word/doc/document.h"

namespace tressel::docx {

// The branch of an `mc:AlternateContent` to read: the first `mc:Choice` all
// of whose required prefixes are accepted ones (none required counts), else
// the first `mc:Fallback`, else the first `mc:Choice`; null when there is
// neither.
const XmlElement* select_mc_choice(const XmlElement& alternate);
// The `Requires` of the first choice an `mc:AlternateContent` passes over to
// read its fallback; none when a choice is read or there is no choice.
std::optional<std::string> skipped_mc_choice(const XmlElement& alternate);

// Appends U+FFFC for the object and the object itself at the end of a
// paragraph under construction; the last run grows when its properties
// equal `props`, else a run is added. The stamp is left alone.
void push_inline_object(doc::Paragraph& p, doc::InlineObject object, const doc::CharProps& props);
// Appends text the same way; an empty text changes nothing.
void push_run_text(doc::Paragraph& p, std::string_view text, const doc::CharProps& props);

inline constexpr size_t kMaxFieldInstructionChars = 1024;
// A field instruction: its first 1,024 characters, controls as spaces, white
// space around it removed.
std::string clean_field_instruction(std::string_view instr);
// A table of contents ("TOC" as the first word) or an add-in field (the
// instruction begins with "ADDIN"); letter case free.
bool is_toc_or_addin_field(std::string_view instr);
// An on/off attribute of fields and note references: absent, "0", "off"
// and "false" are off, every other value on.
bool xml_attr_on_off(const XmlElement& e, std::string_view name);

// How many content controls and custom XML wrappers around table rows and
// cells record their controls.
inline constexpr size_t kMaxTableWrapperDepth = 8;

// A row (or cell) found below the wrappers of its table (or row).
struct WrappedTableItem {
    const XmlElement* element = nullptr;  // the `w:tr` or `w:tc`
    doc::ControlWrap controls;            // controls opening on it, wrappers ending after it
    // The element's depth below the container (1 for a direct child).
    size_t nesting = 1;
    // Range marks (bookmarks, comment ranges...) written between rows or
    // cells: those before this element, and for the last one those after it.
    std::vector<const XmlElement*> marks_before, marks_after;
};
// Collects the `wanted` children ("w:tr" of a `w:tbl`, "w:tc" of a `w:tr`)
// of `container`, looking through `w:customXml` and `w:sdt` wrappers: each
// block-level control opens on the first element it wraps and closes after
// the last; a wrapper around nothing leaves no trace. Controls nested deeper
// than 8 wrappers are not recorded, but the rows and cells inside them are
// still found. The reader passes empty lists and depth 0. Returns the number
// of controls that wrapped something and were not recorded.
size_t unwrap_table_sdt(const XmlElement& container, std::string_view wanted, std::vector<WrappedTableItem>& found,
                        std::vector<doc::ContentControl>& pending, size_t depth);

// Applies `change` to every inline object for which `matches` holds, in the
// body and then in each story in ascending id order, tables nested at any
// depth included (walked without recursion). Only blocks holding a match
// are made unique (copied when shared); each changed paragraph takes a fresh
// revision stamp.
void for_each_inline_object(doc::WordDocument& doc, const std::function<bool(const doc::InlineObject&)>& matches,
                            const std::function<void(doc::InlineObject&)>& change);

// Same name, same attributes in any order, the same children in order
// (white-space text passed over, except inside `a:t`). False below 256
// levels; callers pass depth 0.
bool xml_element_equal_unordered(const XmlElement& a, const XmlElement& b, size_t depth);

inline constexpr size_t kMaxKoreanCharsetFonts = 2'000;
// The next `w:font` child of the font table from `pos` on whose first
// `w:charset` is "81" (Hangul) and whose name has 1 to 256 bytes; `pos` is
// left after it. None when no further font qualifies.
std::optional<std::string> next_korean_charset_font(const XmlElement& fonts, size_t& pos);
// The names of the first 2,000 such fonts, in font-table order.
std::vector<std::string> collect_korean_charset_fonts(const XmlElement& fonts);

}  // namespace tressel::docx

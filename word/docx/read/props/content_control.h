#pragma once
// The content control reader: one `w:sdtPr` into the word model's control
// record. Nothing fails; unreadable values take their defaults and every
// child the record does not model is kept as markup for the writer.

#include <cstddef>
#include <optional>
#include <string>
#include <utility>

#include "docx/xml.h"
#include "word/doc/model.h"

namespace tressel::docx {

// Characters kept of each attribute text.
inline constexpr size_t kContentControlTextCap = 1024;
// Bytes of kept markup of unmodelled children, all together.
inline constexpr size_t kContentControlExtraCap = 65'536;
// Items read of one list.
inline constexpr size_t kContentControlMaxListItems = 1000;

// The control of one `w:sdtPr` (none gives the default record); `block` is
// stored as given.
doc::ContentControl read_content_control(const XmlElement* sdt_pr, bool block);

// The flag of `w:val`, else `w14:val`, else `w15:val`: true when absent,
// false only for exactly "false", "off" and "0".
bool xml_any_val(const XmlElement& e);

// A check box state (`w14:checkedState`, `w14:uncheckedState`, or none):
// the character of its hexadecimal `w14:val` (the default for a missing or
// unusable value, a control character or U+FFFC) and its font.
std::pair<char32_t, std::string> read_checkbox_state(const XmlElement* state, char32_t fallback);

// Steps over the `w:listItem` children of a list element, at most 1000.
class ListItemReader {
public:
    explicit ListItemReader(const XmlElement& list) : list_(list) {}
    std::optional<doc::ListItem> next();

private:
    const XmlElement& list_;
    size_t pos_ = 0;
    size_t given_ = 0;
};

// Reads the next item from `reader`: the step of the list readers.
inline std::optional<doc::ListItem> read_list_item(ListItemReader& reader) { return reader.next(); }

}  // namespace tressel::docx

#pragma once
// Small operations the DOCX reader, the DOCX writer and the converter share:
// text-box insets, roman font names, theme fill style lists, kept VML style
// declarations, allowed value lists and bibliography persons. None fails;
// each keeps to its stated limits.

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "docx/xml.h"
#include "word/doc/model.h"

namespace tressel::docx {

// Inner margin of a text body without insets: left and right, top and bottom.
inline constexpr float kTextBoxInsetSidePt = 7.2f;
inline constexpr float kTextBoxInsetEndPt = 3.6f;
inline constexpr uint32_t kTextBoxMaxInsetEmu = 20'116'800;  // 1584 pt
inline constexpr size_t kMaxRomanFontNames = 2000;
inline constexpr size_t kMaxFontNameBytes = 256;
inline constexpr size_t kMaxFillStyles = 999;

// Left, top, right, bottom inset of a text body in points. Each stored inset
// is a signed EMU value: a negative one gives 0, a larger one than 1584 pt
// gives 1584 pt.
std::array<float, 4> text_box_insets_pt(const doc::TextBody& body);

// The `w:name` of each `w:font` child of the font table root whose first
// `w:family` is exactly "roman", for names of 1 to 256 bytes; at most 2000.
std::vector<std::string> roman_font_names(const XmlElement& fonts);

// The element children of a fill style list (`a:fillStyleLst`,
// `a:bgFillStyleLst`) copied whole, at most 999; none gives none.
std::vector<std::shared_ptr<const XmlElement>> collect_fill_style_elements(const XmlElement* list);

// True when a VML style declares "position: absolute" (ASCII case ignored).
bool style_has_absolute_position(std::string_view style);

// Steps over the declarations of a VML style that survive a rebuild: size,
// flip and rotation are always dropped, and with an absolute position the
// top, left and their margins too. Each kept declaration is given trimmed.
class KeptStyleDeclarations {
public:
    KeptStyleDeclarations(std::string_view style, bool absolute) : rest_(style), absolute_(absolute) {}
    std::optional<std::string_view> next();

private:
    std::string_view rest_;
    bool absolute_;
    bool done_ = false;
};

inline KeptStyleDeclarations kept_style_declarations(std::string_view style, bool absolute) {
    return KeptStyleDeclarations(style, absolute);
}

// Writes `container` with one empty `child` (`w:val` = the value) for each
// value in `allowed`, in the order of `values`; nothing when none is allowed.
void write_allowed_value_list(std::string& out, std::string_view container, std::string_view child,
                              std::span<const std::string> values, std::span<const std::string_view> allowed);

// Steps over the person elements of a bibliography contributor: the
// children with the local name "Person" of each child with the local name
// "NameList", in document order.
class NameListPersons {
public:
    explicit NameListPersons(const XmlElement& contributor) : contributor_(contributor) {}
    const XmlElement* next();

private:
    const XmlElement& contributor_;
    size_t outer_ = 0;
    const XmlElement* list_ = nullptr;
    size_t inner_ = 0;
};

inline NameListPersons name_list_persons(const XmlElement& contributor) { return NameListPersons(contributor); }

}  // namespace tressel::docx

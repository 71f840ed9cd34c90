/*
 * Builds a style sheet in one pass over the root's direct children, starting from the empty sheet
 * and passing each finished style to upsert. Header fields are decoded here, while property
 * elements go only to the callbacks in the readers struct. On/off child elements and on/off
 * attributes treat a missing value differently, so the flags are not all read alike.
 */
#pragma once
// A test-side reading of a styles part into a style sheet: the header of
// every `w:style` (id, name, kind, links, flags) and, through the readers a
// test hands in, the document defaults and each style's properties.

#include <charconv>
#include <functional>
#include <string>
#include <string_view>

#include "docx/styles/style_sheet.h"
#include "docx/xml.h"

namespace tressel::docx::testing {

// Either function may be left empty: it is tested before each call, and the properties it would
// have read keep their defaults.
struct StylePropReaders {
    std::function<doc::ParaProps(const XmlElement&)> para;  // a `w:pPr`
    std::function<doc::CharProps(const XmlElement&)> run;   // a `w:rPr`
};

// A missing element is off, but an element without `w:val` is on, so `<w:qFormat/>` gives true and
// `<w:qFormat w:val="0"/>` gives false.
inline bool xml_on(const XmlElement* e) {
    if (!e) return false;
    const auto v = xml_attr(*e, "w:val");
    return !v || *v == "1" || *v == "true" || *v == "on";
}

inline WordStyleSheet read_styles_part(const XmlElement& root, const StylePropReaders& readers = {}) {
    WordStyleSheet sheet = empty_style_sheet();
    // A missing child and a child without `w:val` both give nullopt, which keeps an absent link
    // distinct from an empty one.
    auto text = [](const XmlElement& e, std::string_view child) -> std::optional<std::string> {
        if (const XmlElement* c = xml_find_child(e, child))
            if (auto v = xml_attr(*c, "w:val")) return std::string(*v);
        return std::nullopt;
    };
    if (const XmlElement* defaults = xml_find_child(root, "w:docDefaults")) {
        if (const XmlElement* r = xml_find_child(*defaults, "w:rPrDefault"))
            if (const XmlElement* rpr = xml_find_child(*r, "w:rPr"); rpr && readers.run) sheet.default_run = readers.run(*rpr);
        if (const XmlElement* p = xml_find_child(*defaults, "w:pPrDefault"))
            if (const XmlElement* ppr = xml_find_child(*p, "w:pPr"); ppr && readers.para)
                sheet.default_para = readers.para(*ppr);
    }
    for (const XmlNode& node : root.children) {
        const XmlElement* e = node.element();
        if (!e || e->name != "w:style") continue;
        WordStyle s;
        s.id = std::string(xml_attr(*e, "w:styleId").value_or(""));
        s.name = text(*e, "w:name").value_or("");
        const auto type = xml_attr(*e, "w:type").value_or("");
        // A missing or unknown type falls through to a paragraph style.
        s.kind = type == "character"   ? StyleKind::CharacterStyle
                 : type == "table"     ? StyleKind::TableStyle
                 : type == "numbering" ? StyleKind::NumberingStyle
                                       : StyleKind::ParagraphStyle;
        // Unlike the child elements read by xml_on, a missing attribute here means off.
        const auto def = xml_attr(*e, "w:default");
        s.is_default = def && (*def == "1" || *def == "true" || *def == "on");
        const auto custom = xml_attr(*e, "w:customStyle");
        s.built_in = !(custom && (*custom == "1" || *custom == "true" || *custom == "on"));
        s.based_on = text(*e, "w:basedOn");
        s.next = text(*e, "w:next");
        s.link = text(*e, "w:link");
        s.q_format = xml_on(xml_find_child(*e, "w:qFormat"));
        s.semi_hidden = xml_on(xml_find_child(*e, "w:semiHidden"));
        s.locked = xml_on(xml_find_child(*e, "w:locked"));
        // The priority stays unset when the text has no leading digits or exceeds 32 bits, such as
        // "-1" or "4294967296".
        if (auto p = text(*e, "w:uiPriority")) {
            uint32_t v = 0;
            if (std::from_chars(p->data(), p->data() + p->size(), v).ec == std::errc{}) s.ui_priority = v;
        }
        if (const XmlElement* ppr = xml_find_child(*e, "w:pPr"); ppr && readers.para) s.para = readers.para(*ppr);
        if (const XmlElement* rpr = xml_find_child(*e, "w:rPr"); rpr && readers.run) s.run = readers.run(*rpr);
        // Table styles get an empty property set; their table formatting is not read here.
        if (s.kind == StyleKind::TableStyle) s.table = TableStyleProps{};
        sheet.upsert(std::move(s));
    }
    return sheet;
}

}  // namespace tressel::docx::testing

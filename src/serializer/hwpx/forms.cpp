/*
 * Writes one form object as a single element whose name and attributes depend on its kind. Most
 * attributes are described by small tables of attribute, property key and default, which
 * write_props looks up in the object's property map and writes in table order. The rest, such as
 * name, colours, size and text, come from the object's own fields. Kind-specific attributes come
 * first, then the common ones, then the children: character properties, list items or text, size,
 * position and margins.
 */
#include "serializer/hwpx/forms.h"

#include <fmt/format.h>

namespace drel::serializer::hwpx {

namespace {

using model::FormType;

// One attribute taken from the property map, with its default.
struct PropAttr {
    std::string_view attribute;
    // Key in the property map. It may differ from the attribute: "numOnly" is read from "Number"
    // and "autoSz" from "AutoSize".
    std::string_view key;
    // Written only when the key is absent; a key present with an empty value writes an empty
    // attribute.
    std::string_view fallback;
};

constexpr PropAttr kButtonProps[] = {
    {"radioGroupName", "RadioGroupName", ""},
    {"triState", "TriState", "0"},
    {"backStyle", "BackStyle", "OPAQUE"},
};
constexpr PropAttr kComboProps[] = {
    {"listBoxRows", "ListBoxRows", "4"},
    {"listBoxWidth", "ListBoxWidth", "0"},
    {"editEnable", "EditEnable", "1"},
};
constexpr PropAttr kEditProps[] = {
    {"multiLine", "MultiLine", "0"},
    {"passwordChar", "PasswordChar", ""},
    {"maxLength", "MaxLength", "2147483647"},
    {"scrollBars", "ScrollBars", "NONE"},
    {"tabKeyBehavior", "TabKeyBehavior", "NEXT_OBJECT"},
    {"numOnly", "Number", "0"},
    {"readOnly", "ReadOnly", "0"},
    {"alignText", "AlignText", "LEFT"},
};
// The common attributes are split into two tables because "enabled", taken from a field and not
// from the map, is written between them.
constexpr PropAttr kCommonAfterColors[] = {
    {"groupName", "GroupName", ""},
    {"tabStop", "TabStop", "1"},
    {"editable", "Editable", "1"},
    {"tabOrder", "TabOrder", "0"},
};
constexpr PropAttr kCommonAfterEnabled[] = {
    {"borderTypeIDRef", "BorderType", "0"},
    {"drawFrame", "DrawFrame", "1"},
    {"printable", "Printable", "1"},
    {"command", "Command", ""},
};
constexpr PropAttr kCharPr[] = {
    {"charPrIDRef", "CharShapeID", "0"},
    {"followContext", "FollowContext", "0"},
    {"autoSz", "AutoSize", "0"},
    {"wordWrap", "WordWrap", "0"},
};
constexpr PropAttr kSzTail[] = {{"protect", "SzProtect", "0"}};
constexpr PropAttr kPos[] = {
    {"treatAsChar", "PosTreatAsChar", "1"},
    {"affectLSpacing", "PosAffectLSpacing", "0"},
    {"flowWithText", "PosFlowWithText", "1"},
    {"allowOverlap", "PosAllowOverlap", "1"},
    {"holdAnchorAndSO", "PosHoldAnchorAndSO", "0"},
    {"vertRelTo", "PosVertRelTo", "PARA"},
    {"horzRelTo", "PosHorzRelTo", "COLUMN"},
    {"vertAlign", "PosVertAlign", "TOP"},
    {"horzAlign", "PosHorzAlign", "LEFT"},
    {"vertOffset", "PosVertOffset", "0"},
    {"horzOffset", "PosHorzOffset", "0"},
};
constexpr PropAttr kOutMargin[] = {
    {"left", "OutMarginLeft", "0"},
    {"right", "OutMarginRight", "0"},
    {"top", "OutMarginTop", "0"},
    {"bottom", "OutMarginBottom", "0"},
};

// The result points into the form's map or at the fallback, never at the key, so the key may be a
// temporary while the form and the fallback must outlive the result.
std::string_view prop(const model::FormObject& f, std::string_view key, std::string_view fallback) {
    auto it = f.properties.find(std::string(key));
    return it == f.properties.end() ? fallback : std::string_view(it->second);
}

// N is deduced from the array, so a row added to a table is written without any count to update.
template <size_t N>
void write_props(XmlWriter& w, const model::FormObject& f, const PropAttr (&table)[N]) {
    for (const auto& p : table) w.attribute(p.attribute, prop(f, p.key, p.fallback));
}

// "#RRGGBB"; the top byte is not written.
std::string form_color(uint32_t c) {
    // The lowest byte is red: 0x00112233 gives "#332211".
    return fmt::format("#{:02X}{:02X}{:02X}", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

std::string_view element_of(FormType t) {
    switch (t) {
        case FormType::PushButton: return "hp:btn";
        case FormType::CheckBox: return "hp:checkBtn";
        case FormType::ComboBox: return "hp:comboBox";
        case FormType::RadioButton: return "hp:radioBtn";
        case FormType::Edit: return "hp:edit";
    }
    // Reached only by a value outside the enumeration; it is written as a push button element,
    // though the caller then gives it the edit box attributes.
    return "hp:btn";
}

}  // namespace

// Numbers must run without a gap: with listItem0, listItem1 and listItem3 the result has two
// items. The views point into the form's map, so the form must outlive them and stay unchanged.
std::vector<std::string_view> collect_combo_list_items(const model::FormObject& form) {
    std::vector<std::string_view> out;
    if (form.properties.empty()) return out;
    for (size_t n = 0;; ++n) {
        auto it = form.properties.find(fmt::format("listItem{}", n));
        if (it == form.properties.end()) break;
        out.push_back(it->second);
    }
    return out;
}

XmlResult write_form_object_xml(XmlWriter& w, const model::FormObject& f) {
    // These three kinds share one set of attributes; only the element name tells them apart.
    const bool button =
        f.form_type == FormType::PushButton || f.form_type == FormType::CheckBox || f.form_type == FormType::RadioButton;
    w.start_element(element_of(f.form_type));
    if (button) {
        w.attribute("caption", f.caption);
        // Only the value 1 counts as checked; 0, 2 or a negative value gives "UNCHECKED".
        w.attribute("value", f.value == 1 ? "CHECKED" : "UNCHECKED");
        write_props(w, f, kButtonProps);
    } else if (f.form_type == FormType::ComboBox) {
        write_props(w, f, kComboProps);
        // The same text field serves two kinds: here it is an attribute, while an edit box writes
        // it as element content further down.
        w.attribute("selectedValue", f.text);
    } else {
        write_props(w, f, kEditProps);
    }
    w.attribute("name", f.name);
    w.attribute("foreColor", form_color(f.fore_color));
    w.attribute("backColor", form_color(f.back_color));
    write_props(w, f, kCommonAfterColors);
    w.attribute("enabled", f.enabled ? "1" : "0");
    write_props(w, f, kCommonAfterEnabled);

    w.start_element("hp:formCharPr");
    write_props(w, f, kCharPr);
    w.end_element();

    if (f.form_type == FormType::ComboBox) {
        const auto items = collect_combo_list_items(f);
        for (size_t n = 0; n < items.size(); ++n) {
            w.start_element("hp:listItem");
            // Pairs the display text with the value by the same index; an item without a
            // listItemDisplay key gets an empty display text but keeps its value.
            w.attribute("displayText", prop(f, fmt::format("listItemDisplay{}", n), ""));
            w.attribute("value", items[n]);
            w.end_element();
        }
    } else if (f.form_type == FormType::Edit) {
        w.start_element("hp:text");
        // Start and end tag also when empty (text closes the start tag).
        w.text(f.text);
        w.end_element();
    }

    // Width and height come from fields, while what they are relative to comes from the map, so
    // the attributes are written by hand in their order and only the last one through a table.
    w.start_element("hp:sz");
    w.attribute("width", fmt::format("{}", f.width));
    w.attribute("widthRelTo", prop(f, "SzWidthRelTo", "ABSOLUTE"));
    w.attribute("height", fmt::format("{}", f.height));
    w.attribute("heightRelTo", prop(f, "SzHeightRelTo", "ABSOLUTE"));
    write_props(w, f, kSzTail);
    w.end_element();
    w.start_element("hp:pos");
    write_props(w, f, kPos);
    w.end_element();
    w.start_element("hp:outMargin");
    write_props(w, f, kOutMargin);
    w.end_element();

    w.end_element();
    return {};
}

}  // namespace drel::serializer::hwpx

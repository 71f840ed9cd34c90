// Form objects (buttons, check and radio buttons, combo boxes, edits) and
// the inline ruby text (hp:dutmal) and character composition (hp:compose).
#include <algorithm>
#include <fmt/format.h>

#include "base/utf.h"
#include "parser/hwpx/section_readers.h"

namespace drel::hwpx {
namespace {

using model::Control;
using model::ControlKind;

// One rule for turning an XML attribute into a property name: context is the local name of the
// element, or "form" for the form object's own tag whatever that tag is called.
struct KeyEntry {
    std::string_view context;
    std::string_view attribute;
    std::string_view key;
};

// The context is part of the lookup because attribute names such as left or protect say little
// without their element. Attributes with neither an entry here nor a field of their own are
// dropped. The key is not always the attribute respelled: numOnly is stored as Number.
constexpr KeyEntry kFormKeys[] = {
    {"form", "tabStop", "TabStop"},
    {"form", "numOnly", "Number"},
    {"form", "command", "Command"},
    {"form", "readOnly", "ReadOnly"},
    {"form", "tabOrder", "TabOrder"},
    {"form", "triState", "TriState"},
    {"form", "editable", "Editable"},
    {"form", "alignText", "AlignText"},
    {"form", "backStyle", "BackStyle"},
    {"form", "drawFrame", "DrawFrame"},
    {"form", "groupName", "GroupName"},
    {"form", "maxLength", "MaxLength"},
    {"form", "multiLine", "MultiLine"},
    {"form", "printable", "Printable"},
    {"form", "scrollBars", "ScrollBars"},
    {"form", "editEnable", "EditEnable"},
    {"form", "listBoxRows", "ListBoxRows"},
    {"form", "passwordChar", "PasswordChar"},
    {"form", "listBoxWidth", "ListBoxWidth"},
    {"form", "tabKeyBehavior", "TabKeyBehavior"},
    {"form", "radioGroupName", "RadioGroupName"},
    {"form", "borderTypeIDRef", "BorderType"},
    {"formCharPr", "charPrIDRef", "CharShapeID"},
    {"formCharPr", "followContext", "FollowContext"},
    {"formCharPr", "autoSz", "AutoSize"},
    {"formCharPr", "wordWrap", "WordWrap"},
    {"sz", "widthRelTo", "SzWidthRelTo"},
    {"sz", "heightRelTo", "SzHeightRelTo"},
    {"sz", "protect", "SzProtect"},
    {"pos", "treatAsChar", "PosTreatAsChar"},
    {"pos", "affectLSpacing", "PosAffectLSpacing"},
    {"pos", "flowWithText", "PosFlowWithText"},
    {"pos", "allowOverlap", "PosAllowOverlap"},
    {"pos", "holdAnchorAndSO", "PosHoldAnchorAndSO"},
    {"pos", "vertRelTo", "PosVertRelTo"},
    {"pos", "vertAlign", "PosVertAlign"},
    {"pos", "horzRelTo", "PosHorzRelTo"},
    {"pos", "horzAlign", "PosHorzAlign"},
    {"pos", "vertOffset", "PosVertOffset"},
    {"pos", "horzOffset", "PosHorzOffset"},
    {"outMargin", "left", "OutMarginLeft"},
    {"outMargin", "right", "OutMarginRight"},
    {"outMargin", "top", "OutMarginTop"},
    {"outMargin", "bottom", "OutMarginBottom"},
};

// Works on the attributes of one child only and does not move the reader, so the caller must deal
// with the child's content. Width and height of sz go to numeric fields; the other sz attributes
// go through the key table and are kept as text.
void read_form_child(std::string_view local, const XmlEvent& ev, model::FormObject& form, size_t& counter) {
    // Gathered first and stored after the loop, since the two attributes may come in either order
    // and either may be absent.
    std::string item_value, item_display;
    const bool list_item = local == "listItem";
    for_each_attr(ev, [&](const XmlAttr& a) {
        if (local == "sz" && a.name == "width") form.width = attr_u32(a);
        else if (local == "sz" && a.name == "height") form.height = attr_u32(a);
        else if (list_item && a.name == "value") item_value = attr_string(a);
        else if (list_item && a.name == "displayText") item_display = attr_string(a);
        else if (auto key = form_property_key(local, a.name)) form.properties[std::string(*key)] = attr_string(a);
    });
    // Both keys are written even when an attribute is missing, which keeps value and display text
    // under the same number. Counting starts at 0, so the second item is stored as listItem1 and
    // listItemDisplay1.
    if (list_item) {
        form.properties[fmt::format("listItem{}", counter)] = std::move(item_value);
        form.properties[fmt::format("listItemDisplay{}", counter)] = std::move(item_display);
        ++counter;
    }
}

// Text of hp:text up to the first end tag; reader errors are passed over.
void read_form_text(XmlReader& reader, std::string& out) {
    while (true) {
        auto ev = reader.next();
        if (!ev) continue;  // the reader has moved past the fault; Eof ends the loop
        switch (ev->kind) {
            case XmlEventKind::Eof:
            case XmlEventKind::End: return;
            case XmlEventKind::Text:
            case XmlEventKind::CData:
                // A piece of text that is not valid UTF-8 is left out as a whole; the pieces
                // around it are still added.
                if (base::is_valid_utf8(ev->content)) out.append(ev->content);
                break;
            // References arrive as events of their own between the pieces of text, so they must be
            // resolved here for the text to be complete and in order.
            case XmlEventKind::Ref: out += resolve_entity_reference(ev->name); break;
            default: break;
        }
    }
}

}  // namespace

// Both names must match exactly. ("sz", "protect") gives SzProtect, while ("form", "protect")
// gives nothing. The returned view points at a string literal and stays valid for the whole run of
// the program.
std::optional<std::string_view> form_property_key(std::string_view context, std::string_view attribute) {
    for (const auto& e : kFormKeys)
        if (e.context == context && e.attribute == attribute) return e.key;
    return std::nullopt;
}

// Shared by all the form types: the caller passes the type, and the start tag supplies the name to
// wait for at the end. Reads through that end tag; input that ends early yields the form as read
// so far, while a reader error outside a text child is returned.
std::expected<Control, model::HwpxError> read_form_object(const XmlEvent& start, model::FormType type,
                                                          XmlReader& reader) {
    model::FormObject form;
    form.form_type = type;
    for_each_attr(start, [&](const XmlAttr& a) {
        // The named fields are tried first and only the remaining attributes go to the key table,
        // so a value is stored in one place only.
        if (a.name == "name") form.name = attr_string(a);
        else if (a.name == "caption") form.caption = attr_string(a);
        else if (a.name == "selectedValue") form.text = attr_string(a);
        else if (a.name == "value") form.value = attr_string(a) == "CHECKED" ? 1 : 0;
        else if (a.name == "enabled") form.enabled = attr_bool(a);
        else if (a.name == "foreColor") form.fore_color = attr_color(a);
        else if (a.name == "backColor") form.back_color = attr_color(a);
        else if (auto key = form_property_key("form", a.name)) form.properties[std::string(*key)] = attr_string(a);
    });
    const std::string_view own = start.local_name();
    // Lives outside the loop so that list items keep counting up from one child to the next.
    size_t counter = 0;
    while (true) {
        auto ev = reader.next();
        if (!ev) return std::unexpected(xml_error("form_object: ", ev.error()));
        if (ev->kind == XmlEventKind::Eof) break;
        std::string_view l = ev->local_name();
        if (ev->kind == XmlEventKind::End) {
            if (l == own) break;
            continue;
        }
        if (ev->kind == XmlEventKind::Start) {
            if (l == "text") {
                // The text is appended to what selectedValue may have put there: "A" followed by a
                // text child "B" gives "AB". The call consumes the end tag too, so no skip follows
                // it.
                read_form_text(reader, form.text);
            } else {
                // The attributes are read before the content is skipped. The skip keeps nested
                // elements from being taken for direct children of the form.
                read_form_child(l, *ev, form, counter);
                if (auto r = skip_element(reader); !r) return std::unexpected(std::move(r.error()));
            }
        } else if (ev->kind == XmlEventKind::Empty) {
            // An empty-element tag has no content, so nothing is skipped; a skip here would run
            // into the elements that follow.
            read_form_child(l, *ev, form, counter);
        }
    }
    return Control::make<ControlKind::FormObject>(std::move(form));
}

// Takes the settings from the start tag and the two texts from its children. Children may come in
// either order, and one that is missing leaves its text at the default.
std::expected<Control, model::HwpxError> read_dutmal(const XmlEvent& start, XmlReader& reader) {
    model::Dutmal d;
    for_each_attr(start, [&](const XmlAttr& a) {
        if (a.name == "align") {
            std::string v = attr_string(a);
            d.alignment = v == "RIGHT" ? 1 : v == "CENTER" ? 2 : 0;
        } else if (a.name == "option") {
            // Capped before the cast: 300 becomes 255, where a plain cast would wrap to 44.
            d.option = static_cast<uint8_t>(std::min<uint32_t>(attr_u32(a), 0xFF));
        } else if (a.name == "posType") {
            d.position_bottom = attr_string(a) == "BOTTOM";
        } else if (a.name == "szRatio") {
            d.size_ratio = attr_u8(a);
        } else if (a.name == "styleIDRef") {
            d.style_id = attr_u16(a);
        }
    });
    while (true) {
        auto ev = reader.next();
        if (!ev) return std::unexpected(xml_error("dutmal: ", ev.error()));
        if (ev->kind == XmlEventKind::Eof) break;
        std::string_view l = ev->local_name();
        if (ev->kind == XmlEventKind::End && l == "dutmal") break;
        // Only a start tag can bring text or content to skip. Empty elements and stray end tags
        // need no action.
        if (ev->kind != XmlEventKind::Start) continue;
        if (l == "mainText" || l == "subText") {
            // Reads up to the end tag with the same name as the child, so the loop goes on behind
            // it.
            auto t = read_text_until_end(reader, l);
            if (!t) return std::unexpected(std::move(t.error()));
            (l == "mainText" ? d.main_text : d.sub_text) = std::move(*t);
        } else if (auto r = skip_element(reader); !r) {
            return std::unexpected(std::move(r.error()));
        }
    }
    return Control::make<ControlKind::Dutmal>(std::move(d));
}

// The characters may come from the composeText attribute or from a child of that name. The child
// is read later and replaces the attribute's characters, even when it is empty.
std::expected<Control, model::HwpxError> read_compose(const XmlEvent& start, XmlReader& reader) {
    model::CharOverlap co;
    // Turns UTF-8 into one entry per code point, so a three-byte Hangul syllable becomes one
    // entry. The loop ends only because decode_utf8 moves pos forward.
    auto chars_of = [](const std::string& s) {
        std::vector<char32_t> out;
        size_t pos = 0;
        while (pos < s.size()) out.push_back(base::decode_utf8(s, pos));
        return out;
    };
    for_each_attr(start, [&](const XmlAttr& a) {
        if (a.name == "circleType") {
            // The position in the table is the code, so entries must not be reordered;
            // SHAPE_RECTANGLE is 3. The blank first entry holds the place of code 0, which an
            // unknown word keeps, and the search starts behind it.
            static constexpr std::string_view kWords[] = {"",
                                                          "SHAPE_CIRCLE",
                                                          "SHAPE_REVERSAL_CIRCLE",
                                                          "SHAPE_RECTANGLE",
                                                          "SHAPE_REVERSAL_RECTANGLE",
                                                          "SHAPE_TRIANGLE",
                                                          "SHAPE_REVERSAL_TIRANGLE"};
            std::string v = attr_string(a);
            co.border_type = 0;
            for (size_t i = 1; i < std::size(kWords); ++i)
                if (v == kWords[i]) co.border_type = static_cast<uint8_t>(i);
        } else if (a.name == "charSz") {
            // A signed size kept in an unsigned byte: -3 is stored as 253, so it must be cast back
            // to a signed byte to recover the sign.
            co.inner_char_size = static_cast<uint8_t>(attr_i8(a));
        } else if (a.name == "composeType") {
            co.expansion = attr_string(a) == "OVERLAP" ? 1 : 0;
        } else if (a.name == "composeText") {
            co.chars = chars_of(attr_string(a));
        }
    });
    while (true) {
        auto ev = reader.next();
        if (!ev) return std::unexpected(xml_error("compose: ", ev.error()));
        if (ev->kind == XmlEventKind::Eof) break;
        std::string_view l = ev->local_name();
        if (ev->kind == XmlEventKind::End && l == "compose") break;
        if (ev->kind == XmlEventKind::Empty && l == "charPr") {
            // The ids are collected in document order, and a charPr without a prIDRef adds no
            // entry.
            if (auto a = ev->attributes().find("prIDRef")) co.char_shape_ids.push_back(attr_u32(*a));
        } else if (ev->kind == XmlEventKind::Start && l == "composeText") {
            // Text and references are joined before decoding, because one composeText can be split
            // over several events.
            std::string text;
            while (true) {
                auto in = reader.next();
                if (!in) return std::unexpected(xml_error("composeText: ", in.error()));
                // This leaves the inner loop only; the outer loop then asks the reader for its
                // next event.
                if (in->kind == XmlEventKind::Eof) break;
                if (in->kind == XmlEventKind::End && in->local_name() == "composeText") break;
                if (in->kind == XmlEventKind::Text) text.append(in->content);
                else if (in->kind == XmlEventKind::Ref) text += resolve_entity_reference(in->name);
            }
            co.chars = chars_of(text);
        } else if (ev->kind == XmlEventKind::Start) {
            if (auto r = skip_element(reader); !r) return std::unexpected(std::move(r.error()));
        }
    }
    return Control::make<ControlKind::CharOverlap>(std::move(co));
}

}  // namespace drel::hwpx

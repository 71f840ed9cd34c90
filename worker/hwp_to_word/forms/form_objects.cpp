// Form objects rebuilt from native pieces: a text box holding one
// paragraph, in which check boxes, combo boxes and edit boxes keep their
// editable part as a content control, push buttons show their caption, and
// radio buttons are drawn as a small group beside their caption.

#include <algorithm>
#include <charconv>
#include <cmath>

#include "base/utf.h"
#include "word/doc/paragraph.h"
#include "worker/hwp_to_word/forms/form_properties.h"

namespace mirn::hwp_to_word {

namespace {

constexpr doc::Rgb kFrameGrey{0xA0, 0xA0, 0xA0};
constexpr doc::Rgb kRadioOutline{0x60, 0x60, 0x60};
constexpr doc::Rgb kWhite{0xFF, 0xFF, 0xFF};
constexpr doc::Rgb kBlack{0x00, 0x00, 0x00};
// Left and right inset of the text box; 12700 EMU make a point.
constexpr uint32_t kFormInsetEmu = 28575;  // 2.25 pt

// An attribute value: characters XML 1.0 cannot hold dropped (as for every
// attribute the conversion writes), the five markup characters escaped.
std::string xml_attr_value(std::string_view s) {
    const std::string escaped = escape_xml_attr(s);
    std::string out;
    out.reserve(escaped.size());
    for (char c : escaped) {
        if (c == '\'') out += "&apos;";
        else out.push_back(c);
    }
    return out;
}

// Word gives font sizes in half points: 10.5 becomes 21, and 5.25 becomes 10.5 and rounds to 11.
// The negated comparison also sends NaN to the minimum of 1, and the upper bound keeps the cast
// within uint32_t.
uint32_t half_points(float size) {
    const double v = std::round(static_cast<double>(size) * 2.0);
    if (!(v >= 1.0)) return 1;
    if (v >= 4294967295.0) return 4294967295u;
    return static_cast<uint32_t>(v);
}

// The whole text has to be an unsigned number, with one leading plus allowed. "+7" gives 7; "-3",
// "7a", an empty text and a number too large for 32 bits all give 0, the same id as a missing
// property.
uint32_t parse_char_shape_id(const FormProperties& p) {
    std::string text = form_text_property(p, "CharShapeID", "0");
    std::string_view s = text;
    if (s.starts_with('+')) s.remove_prefix(1);
    uint32_t id = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), id);
    if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size()) return 0;
    return id;
}

// The property may hold a number or a word. Other values, like a missing property, leave the
// choice to the form type.
doc::Justification form_alignment(const model::FormObject& form) {
    const auto it = form.properties.find("AlignText");
    if (it != form.properties.end()) {
        if (it->second == "1" || it->second == "CENTER") return doc::Justification::Center;
        if (it->second == "2" || it->second == "RIGHT") return doc::Justification::Right;
    }
    return form.form_type == model::FormType::PushButton ? doc::Justification::Center : doc::Justification::Left;
}

struct FormOutcome {
    std::string_view disposition;
    std::string_view reason;
};

// The disposition and reason code that the report gets for each form type. Edit leaves the switch
// and shares the final return with any value outside the enumeration.
FormOutcome form_outcome(model::FormType type) {
    switch (type) {
    case model::FormType::PushButton: return {"native-decomposed", "FORM_BUTTON_EDITABLE_VISUAL_NO_ACTION"};
    case model::FormType::CheckBox: return {"native", "NATIVE_FORM_CHECKBOX"};
    case model::FormType::ComboBox: return {"native", "NATIVE_FORM_LIST"};
    case model::FormType::RadioButton: return {"native-decomposed", "FORM_RADIO_EDITABLE_VISUAL_NO_GROUP_ACTION"};
    case model::FormType::Edit: break;
    }
    return {"native", "NATIVE_FORM_TEXT"};
}

// Appends at the end of the paragraph, so the order of calls is the order of the content. Empty
// text is a success that inserts nothing, which lets callers pass an empty caption or value
// unchecked.
Result<void> insert_text(doc::Paragraph& p, std::string_view text, const doc::CharProps& props) {
    if (text.empty()) return {};
    if (auto r = doc::para_insert_text(p, p.text.size(), text, props); !r) return std::unexpected(edit_error_text(r.error()));
    return {};
}

Result<void> insert_object(doc::Paragraph& p, doc::InlineObject object, const doc::CharProps& props) {
    if (auto r = doc::para_insert_object(p, p.text.size(), std::move(object), props); !r)
        return std::unexpected(edit_error_text(r.error()));
    return {};
}

}  // namespace

// The run properties as XML text for a content control, which carries them beside the same values
// in run_props. A property that is not set gets no element, so it stays inherited.
std::string form_run_properties_xml(const doc::CharProps& props) {
    std::string out = "<w:rPr>";
    std::string fonts;
    auto font_attr = [&fonts](std::string_view name, const std::optional<std::string>& v) {
        if (v) fonts += " w:" + std::string(name) + "=\"" + xml_attr_value(*v) + "\"";
    };
    font_attr("ascii", props.font);
    // Falls back to the main font, so that ascii and hAnsi characters do not end up in different
    // fonts when just one is given.
    font_attr("hAnsi", props.font_hansi ? props.font_hansi : props.font);
    font_attr("eastAsia", props.font_ea);
    font_attr("cs", props.font_cs);
    if (!fonts.empty()) out += "<w:rFonts" + fonts + "/>";
    // Only a plain RGB colour is written; another kind of colour leaves the element out.
    if (props.color)
        if (const auto* rgb = std::get_if<doc::Rgb>(&*props.color)) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "%02X%02X%02X", rgb->r, rgb->g, rgb->b);
            out += "<w:color w:val=\"" + std::string(hex) + "\"/>";
        }
    if (props.size) out += "<w:sz w:val=\"" + std::to_string(half_points(*props.size)) + "\"/>";
    // Bold and italic have three states: unset writes nothing, while an explicit false writes 0
    // and so switches off what a style would give.
    if (props.bold) out += std::string("<w:b w:val=\"") + (*props.bold ? "1" : "0") + "\"/>";
    if (props.italic) out += std::string("<w:i w:val=\"") + (*props.italic ? "1" : "0") + "\"/>";
    return out + "</w:rPr>";
}

// Builds the paragraph first, moves it into a new text box story of the document, then returns the
// shape that shows the story. The order matters: the report is counted from the paragraph before
// it is moved, and the shape needs the story's id. Errors from the list, the paragraph edits and
// the placement are passed on to the caller.
Result<std::optional<doc::InlineObject>> convert_form_to_word(HwpToWordContext& ctx, const model::FormObject& form) {
    const FormProperties& props = form.properties;
    // Form sizes are in hundredths of a point, so 2400 gives 24 pt. The floor of 1 pt keeps a zero
    // or negative size from reaching the shapes.
    const float w = std::max(static_cast<float>(form.width) / 100.0f, 1.0f);
    const float h = std::max(static_cast<float>(form.height) / 100.0f, 1.0f);
    const model::FormType type = form.form_type;

    // 1. Run properties.
    doc::CharProps base = char_props_from_char_shape(ctx, parse_char_shape_id(props), 0);
    // The form's own text colour replaces the one from the character shape.
    base.color = doc::Color{rgb_from_hwp(form.fore_color)};
    // Without a character shape the size follows the height, kept between 5.25 and 9 pt: a height
    // of 12 gives 6.6, a height of 8 gives 5.25 and a height of 20 gives 9.
    if (!props.contains("CharShapeID")) base.size = std::min(std::max(h * 0.55f, 5.25f), 9.0f);

    // 2. Paragraph.
    doc::Paragraph p = doc::new_paragraph();
    p.props.align = form_alignment(form);
    p.props.space_before = 0.0f;
    p.props.space_after = 0.0f;
    p.props.line_spacing = doc::LineSpacing{doc::LineSpacing::Rule::Multiple, 1.0f};

    // 3. The editable part.
    std::optional<doc::ContentControlKind> kind;
    std::vector<doc::ListItem> items;
    switch (type) {
    case model::FormType::PushButton:
    case model::FormType::RadioButton: break;
    case model::FormType::CheckBox: {
        doc::cc::CheckBox box;
        box.checked = form.value != 0;
        box.checked_char = U'\u2611';
        box.unchecked_char = U'\u2610';
        kind = box;
        break;
    }
    case model::FormType::ComboBox: {
        // The parsed script is kept in the context, so later combo boxes of the document reuse it
        // instead of reading it again.
        if (!ctx.form_script) ctx.form_script = std::make_shared<FormScriptState>();
        auto read = read_form_list_items(form, ctx.hwp.extra_entries, ctx.form_script->script);
        if (!read) return std::unexpected(std::move(read.error()));
        items = std::move(*read);
        // An editable list accepts typed text as well; a drop-down allows just its entries. The
        // items are copied into the control because the display text is looked up in them below.
        if (form_bool_property(props, "EditEnable", true)) kind = doc::cc::ComboBox{items, form.text};
        else kind = doc::cc::DropDown{items, form.text};
        break;
    }
    case model::FormType::Edit: {
        // Text that already holds a line break makes the control multi-line even if the property
        // says otherwise, so that the break fits the control's kind.
        const bool line_break = form.text.find_first_of("\r\n") != std::string::npos;
        kind = doc::cc::Text{form_bool_property(props, "MultiLine", false) || line_break};
        break;
    }
    }

    // 4, 5. Paragraph content.
    doc::CharProps control_props = base;
    // The box glyph is sized by the form's height, not by the character shape: a height of 12
    // gives 8.4 pt, and from about 14 upwards it stays at 9.75. The caption keeps the base size.
    if (type == model::FormType::CheckBox) control_props.size = std::min(h * 0.7f, 9.75f);
    if (!kind) {
        if (auto r = insert_text(p, form.caption, base); !r) return std::unexpected(r.error());
    } else {
        std::string display;
        if (type == model::FormType::CheckBox) display = form.value != 0 ? "\u2611" : "\u2610";
        else if (type == model::FormType::Edit) display = form.text;
        else {
            display = form.text;
            // The form stores the chosen value, while the control has to show the entry's display
            // text. An entry without a value is compared by its display text, the first match
            // wins, and a text that matches no entry is shown as it is.
            for (const auto& item : items)
                if ((item.value.empty() ? item.display : item.value) == form.text) {
                    display = item.display;
                    break;
                }
        }
        doc::ContentControl control;
        control.tag = form.name;
        control.title = form.name;
        control.kind = std::move(*kind);
        control.run_props = control_props;
        control.rpr_xml = form_run_properties_xml(control_props);
        const bool editable = form.enabled && form_bool_property(props, "Editable", true);
        // The content can be changed only if the form is enabled, is editable and is not
        // read-only; otherwise the lock covers the content.
        control.lock = editable && !form_bool_property(props, "ReadOnly", false) ? doc::SdtLock::Unlocked
                                                                                 : doc::SdtLock::ContentLocked;
        // The start mark, the text and the end mark have to be inserted in this order, since what
        // lies between the marks is the control's content. The check box caption comes after the
        // end mark and so stays outside the control.
        if (auto r = insert_object(p, doc::InlineObject{doc::obj::ControlStart{std::move(control)}}, control_props); !r)
            return std::unexpected(r.error());
        if (auto r = insert_text(p, display, control_props); !r) return std::unexpected(r.error());
        if (auto r = insert_object(p, doc::InlineObject{doc::obj::ControlEnd{}}, control_props); !r)
            return std::unexpected(r.error());
        if (type == model::FormType::CheckBox && !form.caption.empty())
            if (auto r = insert_text(p, " " + form.caption, base); !r) return std::unexpected(r.error());
    }

    // 6. Counts and report.
    ctx.report.source.shapes += 1;
    ctx.report.source.paragraphs += 1;
    {
        size_t pos = 0;
        // Counts characters, not bytes, and leaves out U+FFFC, the object replacement character,
        // so that the marks of inline objects do not count as text. This must run before the
        // paragraph is moved into the story.
        while (pos < p.text.size())
            if (drel::base::decode_utf8(p.text, pos) != 0xFFFC) ctx.report.source.textCharacters += 1;
    }
    const FormOutcome outcome = form_outcome(type);
    record_item(ctx.report, "form/", "form", outcome.disposition, outcome.reason);

    // 7. Story.
    doc::BlockList blocks;
    blocks.push_back(doc::make_block(std::move(p)));
    const uint32_t story = doc::add_story_part(ctx.document, doc::StoryKind::TextBox, std::move(blocks));
    auto story_it = ctx.document.parts.find(story);
    if (story == 0 || story_it == ctx.document.parts.end()) return fail("FORM_STORY_MISSING");
    // A reference into the document's parts; the radio button branch changes the same body again
    // at the end.
    doc::TextBody& body = story_it->second.body;
    body.inset = std::array<uint32_t, 4>{kFormInsetEmu, 0, kFormInsetEmu, 0};
    body.no_wrap = !form_bool_property(props, "WordWrap", true);
    body.anchor = form_bool_property(props, "MultiLine", false) ? doc::TextBodyAnchor::Top : doc::TextBodyAnchor::Center;

    // 8. Placement.
    auto placement = read_form_placement(form);
    if (!placement) return std::unexpected(std::move(placement.error()));

    // 9. Frame.
    std::optional<doc::Rgb> fill, outline;
    if (type == model::FormType::PushButton || type == model::FormType::ComboBox || type == model::FormType::Edit) {
        if (form_bool_property(props, "DrawFrame", true)) outline = kFrameGrey;
        const std::string back = form_text_property(props, "BackStyle", "OPAQUE");
        if (back != "0" && back != "TRANSPARENT") fill = rgb_from_hwp(form.back_color);
    }
    doc::obj::Shape shape = make_simple_shape(w, h, doc::ShapeKind::TextBox, fill, outline, story);

    // 10. Everything but a radio button: the text box itself.
    if (type != model::FormType::RadioButton) {
        // The text box carries the placement itself here; for a radio button the group takes it
        // instead, so it is moved just once on either path.
        shape.float_ = std::move(*placement);
        return std::optional<doc::InlineObject>{doc::InlineObject{std::move(shape)}};
    }

    // 11. A radio button: circle, dot when chosen, caption box.
    const float d = std::max(std::min(h * 0.6f, 9.75f), 0.5f);
    const float xt = std::min(w, d + 3.75f);
    shape.w = std::max(w - xt, 0.1f);
    // The caption box already starts clear of the circle, so the usual side insets are removed.
    body.inset = std::array<uint32_t, 4>{0, 0, 0, 0};
    doc::obj::Group group;
    group.float_ = std::move(*placement);
    // Outer and inner sizes are equal, so the children's positions and sizes are in the same
    // points as the form, without scaling.
    group.w = group.ch_w = w;
    group.h = group.ch_h = h;
    auto child = [](doc::obj::Shape s, float x, float y) {
        doc::GroupChild c;
        c.x = x;
        c.y = y;
        c.obj = doc::Box<doc::InlineObject>(doc::InlineObject{std::move(s)});
        return c;
    };
    group.children.push_back(child(make_simple_shape(d, d, doc::ShapeKind::Ellipse, kWhite, kRadioOutline, std::nullopt),
                                   1.5f, (h - d) / 2.0f));
    // The dot is half as wide as the circle and moved in by a quarter of its diameter on both
    // axes, which centres it. With a height of 12 the circle lies at 1.5, 2.4 and the 3.6 wide dot
    // at 3.3, 4.2. It is added after the circle so that it lies on top of the white fill.
    if (form.value != 0)
        group.children.push_back(child(make_simple_shape(d / 2.0f, d / 2.0f, doc::ShapeKind::Ellipse, kBlack,
                                                         std::nullopt, std::nullopt),
                                       1.5f + d / 4.0f, (h - d) / 2.0f + d / 4.0f));
    group.children.push_back(child(std::move(shape), xt, 0.0f));
    return std::optional<doc::InlineObject>{doc::InlineObject{std::move(group)}};
}

}  // namespace mirn::hwp_to_word

/*
 * Turns a text box whose story is a single paragraph holding one content control into an HWP form
 * object: a combo box, an edit field or a check box. The conversion is a chain of checks on
 * structure, control properties, frame, paragraph and characters, each refusing what the form
 * object has no place for, so that nothing is dropped silently. The form is then built from what
 * passed, with the remaining checks made as its parts are filled in. The story reference, the
 * counts and the native-item record are written to the shared context at the very end, after the
 * last refusal.
 */
#include "worker/word_to_hwp/form_controls.h"

#include <array>
#include <cmath>
#include <set>

#include "base/utf.h"
#include "docx/read/props/utilities.h"
#include "docx/styles/effective.h"
#include "docx/styles/overlays.h"
#include "word/doc/paragraph.h"
#include "worker/word_to_hwp/anchors.h"
#include "worker/word_to_hwp/mappers.h"
#include "worker/word_to_hwp/native_xml.h"
#include "worker/word_to_hwp/property_checks.h"
#include "worker/word_to_hwp/records.h"
#include "worker/word_to_hwp/runs.h"

namespace mirn::word_to_hwp {

namespace {

// The two ballot boxes a check box may show. Other symbols are refused, because the form stores a
// checked state and no symbol of its own.
constexpr char32_t kCheckedSymbol = U'\u2611';
constexpr char32_t kUncheckedSymbol = U'\u2610';
constexpr uint32_t kFormDepthLimit = 25;
constexpr size_t kMarkBytes = 3;  // U+FFFC in UTF-8

// ---- The kept run properties ----------------------------------------------

bool attribute_allowed(std::string_view element, std::string_view attribute) {
    // rFonts is decided here completely, so the general rule for "val" below does not apply to it.
    if (element == "rFonts") {
        static constexpr std::array<std::string_view, 9> kFonts = {
            "cs", "hint", "hAnsi", "ascii", "cstheme", "eastAsia", "hAnsiTheme", "asciiTheme", "eastAsiaTheme"};
        return std::ranges::find(kFonts, attribute) != kFonts.end();
    }
    if (attribute == "val") return true;
    if ((element == "u" || element == "shd") && attribute == "color") return true;
    if (element == "shd" && attribute == "fill") return true;
    if (element == "lang" && (attribute == "bidi" || attribute == "eastAsia")) return true;
    return false;
}

// An element outside this list does not make the fragment invalid, just unacceptable for a form.
bool carried_run_element(std::string_view name) {
    static constexpr std::array<std::string_view, 21> kElements = {
        "b",    "i",    "u",      "w",      "sz",     "bCs",     "iCs",    "shd",     "kern",    "lang",    "szCs",
        "color", "strike", "rStyle", "rFonts", "emboss", "dstrike", "imprint", "outline", "spacing", "position"};
    return std::ranges::find(kElements, name) != kElements.end();
}

}  // namespace

// There are three outcomes: a failure for XML that cannot be read, false for readable properties
// that a form cannot take, and true. No properties at all is acceptable.
Result<bool> form_run_properties_acceptable(std::string_view fragment) {
    if (fragment.empty()) return true;
    if (fragment.size() > kFormRunPropertiesLimit) return false;
    // The fragment uses prefixes without declaring them and need not have a single root, so it is
    // wrapped in an element that supplies both.
    std::string text = "<root xmlns:w=\"";
    text += kWordMainNamespace;
    text += "\">";
    text += fragment;
    text += "</root>";

    KeptXmlReader reader(text);
    // This can only go from true to false. The scan goes on after it drops, so that broken XML
    // further along is still reported as a failure and not as a mere refusal.
    bool acceptable = true;
    bool root_closed = false;
    size_t properties = 0;
    std::set<std::string, std::less<>> children;
    for (;;) {
        auto e = reader.next();
        if (!e) return fail("INVALID_FORM_RUN_PROPERTIES");
        if (e->kind == xml::XmlEventKind::Eof) break;
        if (e->kind == xml::XmlEventKind::Text && reader.depth() == 0 &&
            e->content.find_first_not_of(" \t\r\n") != std::string_view::npos)
            return fail("INVALID_FORM_RUN_PROPERTIES");
        // An end tag in the fragment itself could close the wrapper early; remembering it makes
        // any element after that point a failure.
        if (e->kind == xml::XmlEventKind::End && reader.depth() == 0) root_closed = true;
        if (!e->is_start_or_empty()) {
            // Text inside the properties, or any other construct there, is
            // nothing a character shape holds.
            if (reader.depth() >= 2 && (e->kind == xml::XmlEventKind::CData ||
                                        (e->kind == xml::XmlEventKind::Text &&
                                         e->content.find_first_not_of(" \t\r\n") != std::string_view::npos) ||
                                        (e->kind == xml::XmlEventKind::Ref && !is_white_space_reference(*e))))
                acceptable = false;
            continue;
        }
        // Depth counts the element just opened; an empty one is not counted.
        const size_t level = reader.depth() - (e->kind == xml::XmlEventKind::Start ? 1 : 0);
        // With root, rPr and b open the reader's depth is 3, which makes the level of b 2. Written
        // as an empty element, b is not counted, the depth is 2, and the level is 2 again.
        if (root_closed || (level == 0 && e->local_name() != "root")) return fail("INVALID_FORM_RUN_PROPERTIES");
        if (level == 0) continue;
        const auto ns = reader.element_namespace(e->name);
        if (!ns) return fail("INVALID_FORM_RUN_PROPERTIES");
        const bool main = *ns == kWordMainNamespace;
        if (level == 1) {
            // Level 1 must be a single rPr; the counter also shows at the end whether there was
            // one at all.
            if (!main || e->local_name() != "rPr" || ++properties > 1) acceptable = false;
        } else if (level == 2) {
            // A property given twice is refused, since it would be unclear which of the two
            // counts.
            if (!main || !carried_run_element(e->local_name()) || !children.emplace(e->local_name()).second)
                acceptable = false;
        } else {
            acceptable = false;
        }
        for (const auto& a : e->attributes()) {
            if (!a) return fail("INVALID_FORM_RUN_PROPERTIES");
            // Values are checked before namespace declarations are passed over, so an unreadable
            // value fails in those as well.
            if (!a->value()) return fail("INVALID_FORM_RUN_PROPERTIES");
            if (is_namespace_declaration(a->name)) continue;
            const auto ans = reader.attribute_namespace(a->name);
            if (!ans) return fail("INVALID_FORM_RUN_PROPERTIES");
            // Requires the main namespace and level 2, so an attribute on rPr itself also makes
            // the fragment unacceptable.
            if (*ans != kWordMainNamespace || level != 2 || !attribute_allowed(e->local_name(), a->local_name()))
                acceptable = false;
        }
    }
    // A fragment of white space alone is not empty, yet has no rPr, and so gives false.
    return acceptable && properties == 1;
}

namespace {

// ---- The mapper ------------------------------------------------------------

std::unexpected<std::string> refuse(WordToHwpContext& ctx, std::string_view source_id, std::string_view reason) {
    // Goes through the report as a gap of the "form" kind under the object's source id, then
    // returns as the failure; plain fail calls skip that step.
    return fail(record_mapping_gap(ctx.report, source_id, "form", reason));
}

bool is_control_start(const doc::InlineObject& o) { return std::holds_alternative<doc::obj::ControlStart>(o.v); }
bool is_control_end(const doc::InlineObject& o) { return std::holds_alternative<doc::obj::ControlEnd>(o.v); }

// Either end of a control is enough. A paragraph with a lone marker is thereby treated as a
// damaged form and refused later, not passed over as an ordinary text box.
bool holds_control_marker(const doc::Paragraph& p) {
    return std::ranges::any_of(p.objects, [](const doc::InlineObject& o) { return is_control_start(o) || is_control_end(o); });
}

// Works on its own copy of the first shape: with the size made equal, any remaining difference is
// something other than size.
bool same_except_base_size(model::CharShape a, const model::CharShape& b) {
    a.base_size = b.base_size;
    return same_char_shape(a, b);
}

std::string flag(bool on) { return on ? "1" : "0"; }

std::string_view horz_rel_name(model::HorzRelTo r) {
    switch (r) {
        case model::HorzRelTo::Column: return "COLUMN";
        case model::HorzRelTo::Page: return "PAGE";
        case model::HorzRelTo::Paper: return "PAPER";
        default: return "PARA";
    }
}
std::string_view vert_rel_name(model::VertRelTo r) {
    switch (r) {
        case model::VertRelTo::Page: return "PAGE";
        case model::VertRelTo::Paper: return "PAPER";
        default: return "PARA";
    }
}
// Indexed by the enum's numeric value, so the names have to stay in the enum's order; a value past
// the end falls back to the first name. The vertical table below works the same way.
std::string_view horz_align_name(model::HorzAlign a) {
    static constexpr std::array<std::string_view, 5> kNames = {"LEFT", "CENTER", "RIGHT", "INSIDE", "OUTSIDE"};
    return kNames[static_cast<size_t>(a) < kNames.size() ? static_cast<size_t>(a) : 0];
}
std::string_view vert_align_name(model::VertAlign a) {
    static constexpr std::array<std::string_view, 5> kNames = {"TOP", "CENTER", "BOTTOM", "INSIDE", "OUTSIDE"};
    return kNames[static_cast<size_t>(a) < kNames.size() ? static_cast<size_t>(a) : 0];
}

// The effective value of a list entry: its value, else its display text.
const std::string& entry_value(const doc::ListItem& item) { return item.value.empty() ? item.display : item.value; }

// Holds references and views into the document and the caller's locals, so it must not outlive the
// conversion call that fills it.
struct FormParts {
    const doc::obj::Shape& shape;
    const doc::ShapeStory& story;
    const doc::Paragraph& para;
    const doc::ContentControl& control;
    std::string_view content;
    std::string_view trailing;
};

// The list entries and the selected text of a combo box or drop-down list.
Status convert_list(WordToHwpContext& ctx, const FormParts& f, const std::vector<doc::ListItem>& items,
                    std::string_view last_value, bool combo, std::string_view source_id, model::FormObject& form) {
    // The size limit bounds the properties written below, which are two for each entry.
    if (items.size() > kFormListItemLimit || list_entries_unrepresentable(items))
        return refuse(ctx, source_id, "FORM_LIST_LIMIT");
    // First looks for the entry that the shown text and the stored last value select. The form
    // then takes that entry's value, which may differ from the text on display.
    const doc::ListItem* selected = find_list_entry(items, f.content, last_value);
    if (selected) {
        form.text = entry_value(*selected);
    } else {
        // Without a matching entry, a combo box may hold typed text, provided the stored last
        // value is absent or agrees with it.
        const bool typed = combo && (last_value.empty() || last_value == f.content);
        // A drop-down list cannot hold typed text, so the one case left is a list with nothing
        // selected: no content and no last value.
        const bool empty_list = !combo && f.content.empty() && last_value.empty();
        if (!typed && !empty_list) return refuse(ctx, source_id, "FORM_LIST_SELECTION_MAPPING");
        // Content naming an entry by its value while showing other text
        // would change what the list shows.
        const doc::ListItem* by_value = find_list_entry_by_value(items, f.content);
        if (by_value && by_value->display != f.content) return refuse(ctx, source_id, "FORM_LIST_SELECTION_MAPPING");
        form.text = std::string(f.content);
    }
    form.form_type = model::FormType::ComboBox;
    // This flag is what separates the two kinds in HWP, as both become a ComboBox: 1 lets the user
    // type, 0 restricts them to the list.
    form.properties["EditEnable"] = flag(combo);
    for (size_t i = 0; i < items.size(); ++i) {
        // The shared number ties value and display text together. A first entry shown as "Red"
        // with an empty value gives "Red" for both listItem0 and listItemDisplay0.
        form.properties["listItem" + std::to_string(i)] = entry_value(items[i]);
        form.properties["listItemDisplay" + std::to_string(i)] = items[i].display;
    }
    return {};
}

}  // namespace

// An empty optional means the object is not a form and may be handled as something else; a failure
// means it is one but cannot be carried over without loss. Callers must keep the two apart.
Result<std::optional<model::FormObject>> convert_form_control_to_hwp(WordToHwpContext& ctx,
                                                                     const doc::InlineObject& object,
                                                                     std::string_view source_id, uint32_t depth) {
    using None = std::optional<model::FormObject>;
    const auto* shape = std::get_if<doc::obj::Shape>(&object.v);
    if (!shape || shape->kind != doc::ShapeKind::TextBox || !shape->story) return None{};
    const auto story_it = ctx.word.parts.find(*shape->story);
    if (story_it == ctx.word.parts.end()) return fail("MISSING_TEXTBOX_STORY");
    const doc::ShapeStory& story = story_it->second;
    // Looks at the story's own paragraphs only, so a control deeper inside another block does not
    // make the text box a form. Empty block references are passed over.
    const bool has_control = std::ranges::any_of(story.blocks, [](const doc::BlockRef& b) {
        const auto* p = b ? std::get_if<doc::Paragraph>(&b->v) : nullptr;
        return p && holds_control_marker(*p);
    });
    if (story.blocks.empty() || !has_control) return None{};
    // Taken after the early exits, so ordinary text boxes use up no conversion step here.
    if (auto step = take_conversion_step(ctx, depth, kFormDepthLimit); !step) return std::unexpected(step.error());

    // Structure.
    if (story.blocks.size() > 1) return refuse(ctx, source_id, "FORM_BLOCK_STRUCTURE_MAPPING");
    const auto* para = std::get_if<doc::Paragraph>(&story.blocks[0]->v);
    if (!para) return fail("FORM_BLOCK_STRUCTURE_MAPPING");
    const std::vector<uint64_t> marks = doc::object_placeholder_offsets(para->text);
    // The text must be marker, content, marker, trailing text, with nothing before the first
    // marker and no other object. Requiring the second offset to be at least 3 also keeps the
    // subtraction below from wrapping around.
    if (para->objects.size() != 2 || !is_control_start(para->objects[0]) || !is_control_end(para->objects[1]) ||
        marks.size() != 2 || marks[0] != 0 || marks[1] < kMarkBytes || para->section)
        return refuse(ctx, source_id, "FORM_CONTROL_RANGE_MAPPING");
    const std::string_view text = para->text;
    // Offsets are in bytes. For the content "abc" the marks are at 0 and 6, so the content is the
    // 3 bytes from 3 and the trailing text starts at 9.
    const std::string_view content = text.substr(kMarkBytes, marks[1] - kMarkBytes);
    const std::string_view trailing = text.substr(marks[1] + kMarkBytes);
    const doc::ContentControl& control = std::get<doc::obj::ControlStart>(para->objects[0].v).control;
    if (content.size() > kFormContentLimit || !has_only_text_chars(content) || !has_only_text_chars(trailing) ||
        control.title.size() > kFormNameLimit || control.tag.size() > kFormNameLimit)
        return refuse(ctx, source_id, "FORM_TEXT_LIMIT");
    // These are settings the form object has no field for. Title and tag may both be given only
    // when they are equal, because the form has a single name.
    if (control.temporary || control.showing_placeholder || !control.placeholder.empty() ||
        !control.placeholder_text.empty() || !control.extra.empty() || !control.end_pr_xml.empty() ||
        control.lock == doc::SdtLock::SdtLocked || control.lock == doc::SdtLock::SdtContentLocked ||
        (!control.title.empty() && !control.tag.empty() && control.title != control.tag))
        return refuse(ctx, source_id, "FORM_CONTROL_PROPERTY_MAPPING");
    // Unreadable run properties end the conversion with their own code, while readable ones that
    // cannot be carried become a recorded gap.
    auto run_properties = form_run_properties_acceptable(control.rpr_xml);
    if (!run_properties) return std::unexpected(run_properties.error());
    if (!*run_properties) return refuse(ctx, source_id, "FORM_CONTROL_PROPERTY_MAPPING");
    // When both are set they are known to be equal by now, so the choice matters only when one is
    // empty.
    const std::string& name = control.title.empty() ? control.tag : control.title;
    // Alternative text has no place of its own in the form, so it must be empty or repeat the
    // name.
    if (!has_only_text_chars(name) || (!shape->float_.alt.text.empty() && shape->float_.alt.text != name))
        return refuse(ctx, source_id, "FORM_NAME_MAPPING");
    static constexpr std::array<std::string_view, 1> kCarriedExtra = {"id"};
    if (auto extra = check_shape_extra_mapped(ctx.report, shape->extra, kCarriedExtra, source_id); !extra)
        return std::unexpected(extra.error());

    // Frame.
    const doc::TextBody& body = story.body;
    const doc::Float& placement = shape->float_;
    const std::array<float, 4> insets = tressel::docx::text_box_insets_pt(body);
    // The form's properties include no insets, so the text box must already have these for the
    // change to lose nothing.
    static constexpr std::array<float, 4> kFormInsets = {2.25f, 0.0f, 2.25f, 0.0f};
    // Written as !(w > 0) and not as w <= 0, so that a size that is not a number is refused too.
    if (!(shape->w > 0) || !(shape->h > 0) || shape->freeform || shape->effects != doc::ShapeEffects{} ||
        placement.rot != 0 || placement.flip_h || placement.flip_v || placement.z != 0 ||
        (placement.wrap != doc::WrapKind::Inline && placement.wrap != doc::WrapKind::Square) ||
        placement.wrap_text != doc::WrapTextSide::BothSides || body.next || body.auto_fit || body.auto_color ||
        body.vert != doc::TextBodyVert::Horz || insets_differ(insets, kFormInsets))
        return refuse(ctx, source_id, "FORM_FRAME_MAPPING");

    // Placement.
    auto common = convert_drawing_anchor_to_hwp(ctx, shape->w, shape->h, placement, source_id, false);
    if (!common) return std::unexpected(common.error());

    // The story paragraph.
    static constexpr std::array<std::string_view, 5> kCarriedParagraph = {"style", "align", "spaceBefore",
                                                                          "spaceAfter", "lineSpacing"};
    if (auto checked = check_para_props_mapped(ctx.report, para->props, kCarriedParagraph, source_id); !checked)
        return std::unexpected(checked.error());
    // Resolved through the styles, so an indent or spacing that comes from a style is refused just
    // like one set on the paragraph itself.
    const tressel::docx::EffectiveParaProps effective =
        tressel::docx::effective_paragraph_props(ctx.word.styles, para->props, nullptr);
    if (effective.indent_left != 0 || effective.indent_right != 0 || effective.indent_first != 0 ||
        effective.space_before != 0 || effective.space_after != 0 ||
        effective.line_spacing.rule != doc::LineSpacing::Rule::Multiple || effective.line_spacing.value != 1.0f ||
        (effective.align != doc::Justification::Left && effective.align != doc::Justification::Center &&
         effective.align != doc::Justification::Right))
        return refuse(ctx, source_id, "FORM_PARAGRAPH_MAPPING");

    // Caption and trailing text.
    const bool check_box = std::holds_alternative<doc::cc::CheckBox>(control.kind);
    std::string caption;
    if (check_box) {
        // Text after a check box becomes its caption, less the one space that separates them: "
        // Agree" gives "Agree". Further spaces stay in the caption.
        if (!trailing.empty()) {
            if (trailing.front() != ' ') return fail("FORM_CAPTION_MAPPING");
            caption = std::string(trailing.substr(1));
        }
    } else if (!trailing.empty()) {
        return refuse(ctx, source_id, "FORM_CAPTION_MAPPING");
    }

    // Characters: one shape for the whole paragraph.
    auto run_at = [&](uint64_t at) -> const doc::CharProps& {
        uint64_t end = 0;
        for (const doc::Run& r : para->runs) {
            end += r.len;
            if (at < end) return r.props.get();
        }
        return para->mark;
    };
    // The form has one character shape, taken from the first byte of the content. An empty control
    // has no such run, so its typing properties stand in, or the paragraph mark when it has none.
    const doc::CharProps& reference_props =
        !content.empty() ? run_at(kMarkBytes) : control.run_props ? *control.run_props : para->mark;
    auto reference = convert_run_to_hwp(ctx, para->props.style, reference_props, source_id);
    if (!reference) return std::unexpected(reference.error());
    const uint32_t reference_id = reference->char_shape_id;
    // Looks a shape up by id at each use. A reference kept across a further conversion could
    // dangle if that conversion makes the table grow.
    auto shape_of = [&](uint32_t id) -> const model::CharShape& { return ctx.document.doc_info.char_shapes[id]; };
    {
        uint64_t start = 0;
        // The loop runs one round past the runs, for text that no run covers and that therefore
        // takes the mark's properties. When the runs reach the end of the text, that round is
        // empty and skipped.
        for (size_t r = 0; r <= para->runs.size(); ++r) {
            const bool mark = r == para->runs.size();
            // Cut to the text length, so that a run claiming more bytes than the text has cannot
            // lead the symbol check below past the end.
            const uint64_t end = mark ? text.size() : std::min<uint64_t>(text.size(), start + para->runs[r].len);
            if (start >= end) {
                start = end;
                continue;
            }
            auto id = convert_run_properties_to_hwp(ctx, para->props.style, mark ? para->mark : para->runs[r].props.get(),
                                                    source_id);
            if (!id) return std::unexpected(id.error());
            // Equal ids settle most cases cheaply; different ids may still stand for shapes that
            // are equal by value.
            if (*id != reference_id && !same_char_shape(shape_of(*id), shape_of(reference_id))) {
                // Only the check-box symbols of the content may take another size.
                bool symbols_only = check_box && same_except_base_size(shape_of(*id), shape_of(reference_id));
                for (size_t at = start; symbols_only && at < end;) {
                    const size_t here = at;
                    const char32_t c = drel::base::decode_utf8(text, at);
                    // decode_utf8 moves at forward, so here keeps the character's start. A
                    // differently sized run that also covers a marker or part of the caption fails
                    // this test, since those lie outside the content.
                    symbols_only = here >= kMarkBytes && here < marks[1] && (c == kCheckedSymbol || c == kUncheckedSymbol);
                }
                if (!symbols_only) return refuse(ctx, source_id, "FORM_MIXED_CHARACTER_MAPPING");
            }
            start = end;
        }
    }
    if (control.run_props) {
        // Properties the control prescribes for new text are laid over those of the reference. The
        // result must look the same, since the form has a single shape for present and future
        // text; for a check box the size may differ.
        doc::CharProps typing = reference_props;
        // The symbol font, when there is one, takes precedence over the font resolved for the
        // reference run.
        if (reference_props.sym_font) typing.font_hansi = reference_props.sym_font;
        else if (reference->effective.font_hansi) typing.font_hansi = reference->effective.font_hansi;
        tressel::docx::overlay_char_props(typing, *control.run_props);
        auto id = convert_run_properties_to_hwp(ctx, para->props.style, typing, source_id);
        if (!id) return std::unexpected(id.error());
        const model::CharShape& typed = shape_of(*id);
        const model::CharShape& ref = shape_of(reference_id);
        if (!(check_box ? same_except_base_size(typed, ref) : same_char_shape(typed, ref)))
            return refuse(ctx, source_id, "FORM_TYPING_CHARACTER_MAPPING");
    }

    // Built in a local object, so a refusal further down drops it whole.
    model::FormObject form;
    form.name = name;
    form.caption = std::move(caption);
    form.fore_color = shape_of(reference_id).text_color;
    auto& props = form.properties;
    // The form refers to the shape by its index in the document's table, as decimal text.
    props["CharShapeID"] = std::to_string(reference_id);
    props["WordWrap"] = flag(!body.no_wrap);
    // The two stronger locks were refused above. Unlocked sets Editable and ContentLocked sets
    // ReadOnly, so the two are never both 1.
    props["Editable"] = flag(control.lock == doc::SdtLock::Unlocked);
    props["ReadOnly"] = flag(control.lock == doc::SdtLock::ContentLocked);
    // Left is the fallback, and after the paragraph check it is the only other alignment possible.
    props["AlignText"] = effective.align == doc::Justification::Center  ? "CENTER"
                         : effective.align == doc::Justification::Right ? "RIGHT"
                                                                        : "LEFT";

    // By kind.
    const FormParts parts{*shape, story, *para, control, content, trailing};
    // Stays false for lists and check boxes; it decides the vertical alignment required below.
    bool multi_line = false;
    if (const auto* combo = std::get_if<doc::cc::ComboBox>(&control.kind)) {
        if (auto r = convert_list(ctx, parts, combo->items, combo->last_value, true, source_id, form); !r)
            return std::unexpected(r.error());
    } else if (const auto* list = std::get_if<doc::cc::DropDown>(&control.kind)) {
        if (auto r = convert_list(ctx, parts, list->items, list->last_value, false, source_id, form); !r)
            return std::unexpected(r.error());
    } else if (const auto* edit = std::get_if<doc::cc::Text>(&control.kind)) {
        // A single-line field has no way to show a break, so content containing one is refused and
        // not joined.
        if (!edit->multi_line && content.find_first_of("\r\n") != std::string_view::npos)
            return refuse(ctx, source_id, "FORM_MULTILINE_MAPPING");
        multi_line = edit->multi_line;
        form.form_type = model::FormType::Edit;
        form.text = std::string(content);
        props["MultiLine"] = flag(multi_line);
    } else if (const auto* box = std::get_if<doc::cc::CheckBox>(&control.kind)) {
        const std::string_view symbol = box->checked ? "\u2611" : "\u2610";
        // The content must be exactly the symbol for the stored state. A box marked checked that
        // shows the unchecked symbol is refused, as the form would change what the reader sees.
        if (box->checked_char != kCheckedSymbol || box->unchecked_char != kUncheckedSymbol ||
            !box->checked_font.empty() || !box->unchecked_font.empty() || content != symbol)
            return refuse(ctx, source_id, "FORM_CHECK_SYMBOL_MAPPING");
        form.form_type = model::FormType::CheckBox;
        form.value = box->checked ? 1 : 0;
    } else {
        return refuse(ctx, source_id, "FORM_CONTROL_KIND_MAPPING");
    }

    // The box.
    const doc::TextBodyAnchor anchor = multi_line ? doc::TextBodyAnchor::Top : doc::TextBodyAnchor::Center;
    if (body.anchor != anchor) return refuse(ctx, source_id, "FORM_VERTICAL_ALIGNMENT_MAPPING");
    if (check_box) {
        // A check box is written as transparent and must have no fill; the other kinds need an
        // opaque solid colour, which becomes the background.
        if (shape->fill) return refuse(ctx, source_id, "FORM_BACKGROUND_MAPPING");
        props["BackStyle"] = "TRANSPARENT";
    } else {
        const auto* solid = shape->fill ? std::get_if<doc::SolidFill>(&*shape->fill) : nullptr;
        if (!solid || solid->transparency != 0) return refuse(ctx, source_id, "FORM_BACKGROUND_MAPPING");
        // Red goes in the lowest byte: the colour 12 34 56 in hexadecimal becomes 0x563412.
        form.back_color = uint32_t(solid->color.r) | uint32_t(solid->color.g) << 8 | uint32_t(solid->color.b) << 16;
    }
    // A border is on or off in the form, so a visible one must match this one grey and width, with
    // 0.001 of tolerance; 0.5995 passes and 0.61 does not. A check box may have no border at all.
    if (shape->stroke) {
        const doc::Rgb& s = *shape->stroke;
        if (check_box || s.r != 0xA0 || s.g != 0xA0 || s.b != 0xA0 || !(std::fabs(shape->stroke_width - 0.6f) <= 0.001f))
            return refuse(ctx, source_id, "FORM_BORDER_MAPPING");
    }
    props["DrawFrame"] = flag(shape->stroke.has_value());
    const model::CommonObjAttr& c = *common;
    props["PosTreatAsChar"] = flag(c.treat_as_char);
    props["PosFlowWithText"] = flag(c.flow_with_text);
    props["PosAllowOverlap"] = flag(c.allow_overlap);
    // Offsets are written as unsigned 32-bit text, so a negative one appears wrapped: -100 becomes
    // 4294967196.
    props["PosHorzOffset"] = std::to_string(static_cast<uint32_t>(c.horizontal_offset));
    props["PosVertOffset"] = std::to_string(static_cast<uint32_t>(c.vertical_offset));
    props["PosHorzRelTo"] = std::string(horz_rel_name(c.horz_rel_to));
    props["PosVertRelTo"] = std::string(vert_rel_name(c.vert_rel_to));
    props["PosHorzAlign"] = std::string(horz_align_name(c.horz_align));
    props["PosVertAlign"] = std::string(vert_align_name(c.vert_align));
    // Margins go the other way and are written as signed 16-bit numbers, so a stored 65535 comes
    // out as -1.
    props["OutMarginLeft"] = std::to_string(static_cast<int16_t>(c.margins[0]));
    props["OutMarginRight"] = std::to_string(static_cast<int16_t>(c.margins[1]));
    props["OutMarginTop"] = std::to_string(static_cast<int16_t>(c.margins[2]));
    props["OutMarginBottom"] = std::to_string(static_cast<int16_t>(c.margins[3]));
    form.width = c.width;
    form.height = c.height;

    // Finish.
    ctx.referenced_stories.insert(*shape->story);
    uint64_t chars = 0;
    // Counts characters, not bytes, and leaves out the two object markers. A checked box with the
    // trailing text " Agree" counts 7: the symbol, the space and five letters.
    for (size_t at = 0; at < text.size();)
        if (drel::base::decode_utf8(text, at) != U'\uFFFC') ++chars;
    // Source and output grow by the same amounts, because the form carries over the whole shape,
    // its paragraph and its text.
    for (worker::ContentCounts* counts : {&ctx.report.source, &ctx.report.output}) {
        ++counts->shapes;
        ++counts->paragraphs;
        counts->textCharacters += chars;
    }
    worker::record_native_item(ctx.report.items, source_id, "form");
    return std::optional<model::FormObject>(std::move(form));
}

}  // namespace mirn::word_to_hwp

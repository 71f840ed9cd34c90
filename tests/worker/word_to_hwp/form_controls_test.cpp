// Form controls: text boxes holding one content control as HWP form
// objects (check boxes, lists, edit fields), their properties, and the
// refusals of whatever the form object cannot carry.

#include <gtest/gtest.h>

#include <functional>

#include "support/conversion_fixture.h"
#include "worker/word_to_hwp/form_controls.h"
#include "worker/word_to_hwp/mappers.h"

namespace mirn::word_to_hwp {
namespace {

using testing::Conversion;
using testing::gap;

// U+FFFC, the object replacement character, in UTF-8. It holds the place of an inline object in
// paragraph text and takes three bytes, which counts because run lengths here are in bytes.
constexpr std::string_view kMark = "\xEF\xBF\xBC";
// The same number has to be the box's story reference and the key in the document's parts;
// otherwise the conversion ends in MISSING_TEXTBOX_STORY.
constexpr uint32_t kStory = 7;
constexpr uint32_t kEmuPerPoint = 12'700;

// One form text box: the control, its content and trailing text, the box
// and its story body, all changeable before `run`.
struct FormFixture {
    Conversion c;
    doc::ContentControl control;
    // The content lies between the two object marks and so inside the control; the trailing text
    // follows the second mark and is outside it.
    std::string content;
    std::string trailing;
    doc::obj::Shape shape;
    doc::TextBody body;
    doc::ParaProps para_props;
    std::vector<doc::Run> runs;  // empty: one run over the whole text

    // The defaults make a frame that converts as a single-line edit field, so a test changes only
    // what it is about and a refusal can be traced to that change.
    FormFixture() {
        shape.kind = doc::ShapeKind::TextBox;
        shape.w = 100;
        shape.h = 20;
        shape.story = kStory;
        // The second value is the transparency: 0 is opaque, and the 0.5 of a later case is
        // refused.
        shape.fill = doc::ShapeFill{doc::SolidFill{doc::Rgb{0xFF, 0xFF, 0xFF}, 0}};
        shape.stroke = doc::Rgb{0xA0, 0xA0, 0xA0};
        shape.stroke_width = 0.6f;
        // A single-line field has to be centred and a multi-line one must not be, so a case that
        // changes one of the two alone is refused.
        body.anchor = doc::TextBodyAnchor::Center;
        body.inset = std::array<uint32_t, 4>{28'575, 0, 28'575, 0};  // 2.25 pt left and right
        control.kind = doc::cc::Text{};
        control.title = "field1";
        // The document's Normal style spaces paragraphs; the form's does not.
        para_props.space_before = 0.0f;
        para_props.space_after = 0.0f;
        para_props.line_spacing = doc::LineSpacing{doc::LineSpacing::Rule::Multiple, 1};
    }
    // A check box takes no frame, so the fill and stroke set by the constructor have to go. The
    // content must be the symbol that the control names for its state, here U+2611 when checked
    // and U+2610 when not.
    void check_box(bool checked) {
        control.kind = doc::cc::CheckBox{checked, U'\u2611', "", U'\u2610', ""};
        content = checked ? "\u2611" : "\u2610";
        shape.fill.reset();
        shape.stroke.reset();
    }
    // Entry i shows "Item i" and has the value "vi", counted from 0. Display and value differ so
    // that a test can tell which of them ended up in the form.
    void list(bool combo, size_t n) {
        std::vector<doc::ListItem> items;
        for (size_t i = 0; i < n; ++i) items.push_back({"Item " + std::to_string(i), "v" + std::to_string(i)});
        if (combo) control.kind = doc::cc::ComboBox{items, ""};
        else control.kind = doc::cc::DropDown{items, ""};
    }
    // The two marks in the text belong to the two objects by order: the first to the start of the
    // control, the second to its end. Adding a mark without an object, or the reverse, would break
    // that pairing.
    doc::Paragraph paragraph() const {
        doc::Paragraph p;
        p.text = std::string(kMark) + content + std::string(kMark) + trailing;
        // Without runs of its own, the paragraph gets one run over its full byte length. Runs
        // given by a test have to add up to that same length, marks included.
        p.runs = runs.empty() ? std::vector<doc::Run>{doc::Run{p.text.size(), doc::CharProps{}}} : runs;
        p.props = para_props;
        p.objects = {doc::InlineObject{doc::obj::ControlStart{control}}, doc::InlineObject{doc::obj::ControlEnd{}}};
        return p;
    }
    // There are three outcomes: an error, a success holding nothing when the object is no form
    // control, and a success holding the form. The story is built anew on each call, so field
    // changes made before the call take effect.
    Result<std::optional<model::FormObject>> run() {
        doc::ShapeStory story;
        story.body = body;
        story.blocks = {doc::make_block(paragraph())};
        c.word.parts[kStory] = std::move(story);
        return convert_form_control_to_hwp(c.ctx(), doc::InlineObject{shape}, "s0/b0/o0", 0);
    }
    // The form, or a failure naming why not.
    model::FormObject form() {
        auto got = run();
        // A fatal assertion cannot be used in a function that returns a value, so a failure is
        // recorded here and an empty form returned for the caller's checks to go on with.
        EXPECT_TRUE(got.has_value()) << got.error();
        if (!got || !*got) return {};
        return **got;
    }
};

TEST(FormControls, CheckBoxWithCaption) {
    FormFixture f;
    f.check_box(true);
    // The space only separates the caption from the box and is not part of it: " Agree" becomes
    // the caption "Agree".
    f.trailing = " Agree";
    const model::FormObject form = f.form();
    EXPECT_EQ(form.form_type, model::FormType::CheckBox);
    EXPECT_EQ(form.value, 1);
    EXPECT_EQ(form.caption, "Agree");
    EXPECT_EQ(form.name, "field1");
    // Both properties follow from the missing fill and stroke; the edit field and lists, which
    // keep theirs, have DrawFrame 1.
    EXPECT_EQ(form.properties.at("BackStyle"), "TRANSPARENT");
    EXPECT_EQ(form.properties.at("DrawFrame"), "0");
    EXPECT_EQ(f.c.last_item(), (worker::ReportItem{"s0/b0/o0", "form", "native", "NATIVE_OBJECT"}));
    // The story is marked as referenced because its content has moved into the form.
    EXPECT_TRUE(f.c.ctx().referenced_stories.contains(kStory));
    // Two marks, the symbol, the space and "Agree": only the text counts.
    EXPECT_EQ(f.c.report.source.textCharacters, 7u);
    EXPECT_EQ(f.c.report.output.shapes, 1u);
    EXPECT_EQ(f.c.report.source.paragraphs, 1u);

    FormFixture unchecked;
    unchecked.check_box(false);
    EXPECT_EQ(unchecked.form().value, 0);

    // The caption must follow one space; without it the box has no HWP form.
    FormFixture glued;
    glued.check_box(true);
    glued.trailing = "Agree";
    const auto refused = glued.run();
    ASSERT_FALSE(refused.has_value());
    // The bare code comes back here, not wrapped by gap() as for trailing text after an edit
    // field, and no blocked item is left in the report.
    EXPECT_EQ(refused.error(), "FORM_CAPTION_MAPPING");
    EXPECT_EQ(glued.c.blocked_count(), 0u);
}

TEST(FormControls, ListSelection) {
    {  // a drop-down list showing its second entry carries that entry's value
        FormFixture f;
        f.list(false, 3);
        f.content = "Item 1";
        const model::FormObject form = f.form();
        EXPECT_EQ(form.form_type, model::FormType::ComboBox);
        // The form's text is the value of the chosen entry, not what the control displays: "Item
        // 1" is looked up and gives "v1".
        EXPECT_EQ(form.text, "v1");
        EXPECT_EQ(form.properties.at("EditEnable"), "0");
        // The keys are numbered from 0, so listItem2 and listItemDisplay2 are the third and last
        // entry.
        EXPECT_EQ(form.properties.at("listItem2"), "v2");
        EXPECT_EQ(form.properties.at("listItemDisplay2"), "Item 2");
        EXPECT_EQ(form.properties.at("DrawFrame"), "1");
        EXPECT_EQ(form.back_color, 0xFFFFFFu);
    }
    {  // content outside a drop-down list
        FormFixture f;
        f.list(false, 3);
        f.content = "typed";
        EXPECT_EQ(f.run().error(), gap("FORM_LIST_SELECTION_MAPPING"));
        // The report item carries the bare code, while the returned error carries the one built by
        // gap().
        EXPECT_EQ(f.c.last_item(), (worker::ReportItem{"s0/b0/o0", "form", "blocked", "FORM_LIST_SELECTION_MAPPING"}));
    }
    {  // a combo box keeps typed content
        FormFixture f;
        f.list(true, 3);
        f.content = "typed";
        const model::FormObject form = f.form();
        EXPECT_EQ(form.text, "typed");
        EXPECT_EQ(form.properties.at("EditEnable"), "1");
    }
    {  // content naming an entry by its value but showing other text
        FormFixture f;
        f.list(true, 3);
        // A chosen entry is stored by its value, so a typed "v1" would look the same in the form
        // as the entry displayed as "Item 1". It is refused rather than turned into that entry.
        f.content = "v1";
        EXPECT_EQ(f.run().error(), gap("FORM_LIST_SELECTION_MAPPING"));
    }
    {  // an empty drop-down list
        FormFixture f;
        f.list(false, 3);
        // No content means that nothing is selected, which is allowed even where typing is not.
        EXPECT_EQ(f.form().text, "");
    }
    // 1,000 entries are the most that convert. "Item 999" is the last of them and exists in the
    // longer list too, so only the count can cause the refusal.
    for (const auto& [n, failure] : {std::pair<size_t, std::string>{1000, ""}, {1001, gap("FORM_LIST_LIMIT")}}) {
        FormFixture f;
        f.list(true, n);
        f.content = "Item 999";
        const auto got = f.run();
        EXPECT_EQ(got.has_value() ? "" : got.error(), failure) << n << " items";
    }
}

TEST(FormControls, EditFieldProperties) {
    FormFixture f;
    f.content = "Kim";
    // Locked content gives ReadOnly 1 and Editable 0. The lock on the control itself, SdtLocked,
    // is refused instead.
    f.control.lock = doc::SdtLock::ContentLocked;
    f.para_props.align = doc::Justification::Right;
    f.shape.float_.wrap = doc::WrapKind::Square;
    f.shape.float_.h_rel = doc::RelativeFrom::Page;
    // Lengths become hundredths of a point, so -12.5 gives -1250. The property is written
    // unsigned, which makes it 4294967296 - 1250 = 4294966046.
    f.shape.float_.x = -12.5f;
    // The distance of 3 points turns into margins of 300 on the left and right only; top and
    // bottom stay 0.
    f.shape.float_.dist = 3;
    f.shape.fill = doc::ShapeFill{doc::SolidFill{doc::Rgb{0x10, 0x20, 0x30}, 0}};
    const model::FormObject form = f.form();
    EXPECT_EQ(form.form_type, model::FormType::Edit);
    EXPECT_EQ(form.text, "Kim");
    // The red byte is the lowest: red 0x10, green 0x20 and blue 0x30 give 0x302010.
    EXPECT_EQ(form.back_color, 0x302010u);
    EXPECT_EQ(form.width, 10'000u);
    EXPECT_EQ(form.height, 2'000u);
    // All properties are compared, so a new one has to be added here. CharShapeID is copied from
    // the result, because the number is assigned during conversion; what it points to is checked
    // at the end.
    const std::map<std::string, std::string> expected = {
        {"AlignText", "RIGHT"},       {"CharShapeID", form.properties.at("CharShapeID")},
        {"DrawFrame", "1"},           {"Editable", "0"},
        {"MultiLine", "0"},           {"OutMarginBottom", "0"},
        {"OutMarginLeft", "300"},     {"OutMarginRight", "300"},
        {"OutMarginTop", "0"},        {"PosAllowOverlap", "1"},
        {"PosFlowWithText", "1"},     {"PosHorzAlign", "LEFT"},
        {"PosHorzOffset", "4294966046"},  // -1250 as unsigned 32 bits
        {"PosHorzRelTo", "PAPER"},    {"PosTreatAsChar", "0"},
        {"PosVertAlign", "TOP"},      {"PosVertOffset", "0"},
        {"PosVertRelTo", "PARA"},     {"ReadOnly", "1"},
        {"WordWrap", "1"},
    };
    const std::map<std::string, std::string> got(form.properties.begin(), form.properties.end());
    EXPECT_EQ(got, expected);
    const uint32_t shape_id = static_cast<uint32_t>(std::stoul(form.properties.at("CharShapeID")));
    EXPECT_EQ(form.fore_color, f.c.info().char_shapes.at(shape_id).text_color);
}

TEST(FormControls, NotFormControls) {
    Conversion c;
    doc::obj::Image picture;
    picture.media = "word/media/image1.png";
    auto none = convert_form_control_to_hwp(c.ctx(), doc::InlineObject{picture}, "s0/b0/o0", 0);
    // The outer value says that nothing went wrong, the inner one that there is a form. Here the
    // first is set and the second is not.
    ASSERT_TRUE(none.has_value());
    EXPECT_FALSE(none->has_value());

    // A text box whose story holds no content control goes on as a shape.
    FormFixture plain;
    doc::ShapeStory story;
    story.blocks = {doc::make_block(doc::paragraph_from_text("text", {}))};
    plain.c.word.parts[kStory] = story;
    none = convert_form_control_to_hwp(plain.c.ctx(), doc::InlineObject{plain.shape}, "s0/b0/o0", 0);
    ASSERT_TRUE(none.has_value());
    EXPECT_FALSE(none->has_value());
    // An object that is passed over must leave no item behind.
    EXPECT_TRUE(plain.c.report.items.empty());

    FormFixture missing;
    // No part is stored under 99. A dangling reference is an error and not a box without a form.
    missing.shape.story = 99;
    EXPECT_EQ(convert_form_control_to_hwp(missing.c.ctx(), doc::InlineObject{missing.shape}, "x", 0).error(),
              "MISSING_TEXTBOX_STORY");
}

TEST(FormControls, Refusals) {
    struct Case {
        const char* name;
        // Each change is applied to a fresh fixture just before it runs, so cases cannot affect
        // one another.
        std::function<void(FormFixture&)> set;
        std::string failure;
    };
    const Case cases[] = {
        {"default insets", [](auto& f) { f.body.inset.reset(); }, gap("FORM_FRAME_MAPPING")},
        {"insets 0.002 pt off", [](auto& f) { f.body.inset = std::array<uint32_t, 4>{28'600, 0, 28'575, 0}; },
         gap("FORM_FRAME_MAPPING")},
        {"rotated", [](auto& f) { f.shape.float_.rot = 90; }, gap("FORM_FRAME_MAPPING")},
        {"behind text", [](auto& f) { f.shape.float_.wrap = doc::WrapKind::BehindText; }, gap("FORM_FRAME_MAPPING")},
        {"auto fit", [](auto& f) { f.body.auto_fit = true; }, gap("FORM_FRAME_MAPPING")},
        {"single line at the top", [](auto& f) { f.body.anchor = doc::TextBodyAnchor::Top; },
         gap("FORM_VERTICAL_ALIGNMENT_MAPPING")},
        {"multi-line at the centre", [](auto& f) { f.control.kind = doc::cc::Text{true}; },
         gap("FORM_VERTICAL_ALIGNMENT_MAPPING")},
        {"line break in one line", [](auto& f) { f.content = "a\nb"; }, gap("FORM_MULTILINE_MAPPING")},
        {"bold twice in the kept run properties",
         [](auto& f) { f.control.rpr_xml = "<w:rPr><w:b/><w:b/></w:rPr>"; }, gap("FORM_CONTROL_PROPERTY_MAPPING")},
        {"unreadable run properties", [](auto& f) { f.control.rpr_xml = "<w:rPr>"; }, "INVALID_FORM_RUN_PROPERTIES"},
        {"placeholder shown", [](auto& f) { f.control.showing_placeholder = true; },
         gap("FORM_CONTROL_PROPERTY_MAPPING")},
        {"title and tag differ", [](auto& f) { f.control.tag = "other"; }, gap("FORM_CONTROL_PROPERTY_MAPPING")},
        {"locked control", [](auto& f) { f.control.lock = doc::SdtLock::SdtLocked; },
         gap("FORM_CONTROL_PROPERTY_MAPPING")},
        {"other alternative text", [](auto& f) { f.shape.float_.alt.text = "x"; }, gap("FORM_NAME_MAPPING")},
        {"trailing text", [](auto& f) { f.trailing = " x"; }, gap("FORM_CAPTION_MAPPING")},
        {"rich text", [](auto& f) { f.control.kind = doc::cc::RichText{}; }, gap("FORM_CONTROL_KIND_MAPPING")},
        {"transparent fill", [](auto& f) { f.shape.fill = doc::ShapeFill{doc::SolidFill{doc::Rgb{}, 0.5f}}; },
         gap("FORM_BACKGROUND_MAPPING")},
        {"black frame", [](auto& f) { f.shape.stroke = doc::Rgb{0, 0, 0}; }, gap("FORM_BORDER_MAPPING")},
        {"thick frame", [](auto& f) { f.shape.stroke_width = 1; }, gap("FORM_BORDER_MAPPING")},
        {"indented", [](auto& f) { f.para_props.indent_left = 10.0f; }, gap("UNMAPPED_PROPERTY_indentLeft")},
        {"double spaced",
         [](auto& f) { f.para_props.line_spacing = doc::LineSpacing{doc::LineSpacing::Rule::Multiple, 2}; },
         gap("FORM_PARAGRAPH_MAPPING")},
        {"justified", [](auto& f) { f.para_props.align = doc::Justification::Justify; },
         gap("FORM_PARAGRAPH_MAPPING")},
        {"a bold letter", [](auto& f) {
             // The text is mark, "a", "b", mark, or 3 + 1 + 1 + 3 = 8 bytes. The first run takes
             // the mark and "a" (4), the bold one only "b" (1), the last the closing mark (3).
             f.content = "ab";
             doc::CharProps bold;
             bold.bold = true;
             f.runs = {doc::Run{4, {}}, doc::Run{1, bold}, doc::Run{3, {}}};
         }, gap("FORM_MIXED_CHARACTER_MAPPING")},
        {"typing in another size", [](auto& f) {
             // The content keeps the default size while the control would type in 20 points. An
             // edit field has one character shape for both, so they must agree.
             f.content = "ab";
             doc::CharProps big;
             big.size = 20.0f;
             f.control.run_props = big;
         }, gap("FORM_TYPING_CHARACTER_MAPPING")},
        {"check box with a frame", [](auto& f) {
             // The stroke is put back after check_box() has cleared it; in the other order it
             // would be lost.
             f.check_box(true);
             f.shape.stroke = doc::Rgb{0xA0, 0xA0, 0xA0};
         }, gap("FORM_BORDER_MAPPING")},
        {"check box with a cross", [](auto& f) {
             // check_box() has to run first, since it sets the kind that is replaced here. The
             // content stays U+2611 while the control now names U+2612 for the checked state.
             f.check_box(true);
             f.control.kind = doc::cc::CheckBox{true, U'\u2612', "", U'\u2610', ""};
         }, gap("FORM_CHECK_SYMBOL_MAPPING")},
        {"check box symbol in a font", [](auto& f) {
             f.check_box(false);
             f.control.kind = doc::cc::CheckBox{false, U'\u2611', "", U'\u2610', "Wingdings"};
         }, gap("FORM_CHECK_SYMBOL_MAPPING")},
    };
    for (const Case& k : cases) {
        FormFixture f;
        k.set(f);
        const auto got = f.run();
        EXPECT_EQ(got.has_value() ? "" : got.error(), k.failure) << k.name;
        // Refusals of the gap kind must also leave an item of kind "form" last in the report.
        // Errors such as INVALID_FORM_RUN_PROPERTIES, and the unmapped indent, are left out of
        // this check.
        if (k.failure.starts_with("EXPORT_MAPPER_GAP:") && !k.failure.ends_with("indentLeft")) {
            EXPECT_EQ(f.c.last_item().kind, "form") << k.name;
        }
    }

    // The story must be the one paragraph.
    FormFixture two;
    // run() stores a single paragraph, so this story is put together by hand. It keeps the
    // fixture's body, so the frame cannot be the reason, and its second paragraph is empty to show
    // that even such a one is refused.
    doc::ShapeStory story;
    story.body = two.body;
    story.blocks = {doc::make_block(two.paragraph()), doc::make_block(doc::paragraph_from_text("", {}))};
    two.c.word.parts[kStory] = story;
    EXPECT_EQ(convert_form_control_to_hwp(two.c.ctx(), doc::InlineObject{two.shape}, "x", 0).error(),
              gap("FORM_BLOCK_STRUCTURE_MAPPING"));
}

TEST(FormControls, CheckBoxSizes) {
    doc::CharProps big;
    big.size = 14.0f;
    // Typing in the box may take another size: HWP keeps the one shape.
    FormFixture f;
    f.check_box(true);
    f.trailing = " Agree";
    f.control.run_props = big;
    EXPECT_EQ(f.form().caption, "Agree");

    // The symbol's own run is the shape of the whole box: a caption of
    // another size has no form.
    FormFixture g;
    g.check_box(true);
    g.trailing = " Agree";
    // In bytes: 3 for the first mark, 3 for the symbol U+2611 in the large size, then 3 for the
    // second mark and 6 for " Agree", 15 in all.
    g.runs = {doc::Run{3, {}}, doc::Run{3, big}, doc::Run{3 + 6, {}}};
    EXPECT_EQ(g.run().error(), gap("FORM_MIXED_CHARACTER_MAPPING"));
}

TEST(FormControls, StepBudget) {
    FormFixture f;
    f.c.ctx();
    doc::ShapeStory story;
    story.body = f.body;
    story.blocks = {doc::make_block(f.paragraph())};
    f.c.word.parts[kStory] = story;
    // The last argument counts towards a limit: 24 still converts and 25 ends in RESOURCE_LIMIT.
    // run() passes 0, so the function is called directly here.
    EXPECT_TRUE(convert_form_control_to_hwp(f.c.ctx(), doc::InlineObject{f.shape}, "x", 24).has_value());
    EXPECT_EQ(convert_form_control_to_hwp(f.c.ctx(), doc::InlineObject{f.shape}, "x", 25).error(), "RESOURCE_LIMIT");
}

TEST(FormRunProperties, Acceptance) {
    // "no" means well-formed but not acceptable, a code means unreadable. The prefix w works
    // undeclared, whereas q does not, and a declared x bound to the same namespace is as good as
    // w. A fragment that closes and reopens a root is unreadable, and 65,537 spaces, one over 64
    // KiB, give "no" although an empty fragment gives "yes".
    const struct {
        std::string fragment;
        std::string outcome;  // "yes", "no" or the failure
    } cases[] = {
        {"", "yes"},
        {"<w:rPr/>", "yes"},
        {"<w:rPr><w:b/><w:i w:val=\"0\"/><w:sz w:val=\"24\"/></w:rPr>", "yes"},
        {"<w:rPr><w:rFonts w:ascii=\"A\" w:hAnsi=\"A\" w:eastAsia=\"B\" w:hint=\"eastAsia\"/></w:rPr>", "yes"},
        {"<w:rPr><w:u w:val=\"single\" w:color=\"FF0000\"/><w:shd w:val=\"clear\" w:color=\"auto\" "
         "w:fill=\"FFFF00\"/><w:lang w:val=\"ko-KR\" w:eastAsia=\"ko-KR\" w:bidi=\"ar-SA\"/></w:rPr>",
         "yes"},
        {"<x:rPr xmlns:x=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><x:b/></x:rPr>", "yes"},
        {"<w:rPr><w:b/><w:b/></w:rPr>", "no"},
        {"<w:rPr><w:highlight w:val=\"yellow\"/></w:rPr>", "no"},
        {"<w:rPr><w:rFonts w:val=\"A\"/></w:rPr>", "no"},
        {"<w:rPr><w:b w:color=\"red\"/></w:rPr>", "no"},
        {"<w:rPr><w:b val=\"1\"/></w:rPr>", "no"},
        {"<w:rPr/><w:rPr/>", "no"},
        {"<w:pPr/>", "no"},
        {"<w:rPr><w:b><w:i/></w:b></w:rPr>", "no"},
        {"<w:rPr w:rsidR=\"00AB\"/>", "no"},
        {"<w:rPr>text</w:rPr>", "no"},
        {"<w:rPr>", "INVALID_FORM_RUN_PROPERTIES"},
        {"<q:rPr/>", "INVALID_FORM_RUN_PROPERTIES"},
        {"</root><root/>", "INVALID_FORM_RUN_PROPERTIES"},
        {std::string(65'537, ' '), "no"},
    };
    for (const auto& k : cases) {
        const auto got = form_run_properties_acceptable(k.fragment);
        const std::string outcome = got ? (*got ? "yes" : "no") : got.error();
        // The fragment is cut to 80 characters so that the longest case cannot flood the failure
        // message.
        EXPECT_EQ(outcome, k.outcome) << k.fragment.substr(0, 80);
    }
}

}  // namespace
}  // namespace mirn::word_to_hwp

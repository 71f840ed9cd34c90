// Form objects: the typed property readers, the placement, combo-box
// entries from properties and from the default script, and the text boxes,
// content controls and radio groups the forms become.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "base/inflate.h"
#include "base/utf.h"
#include "word/doc/document.h"
#include "word/doc/paragraph.h"
#include "worker/hwp_to_word/forms/form_properties.h"

namespace mirn::hwp_to_word {
namespace {

// These tests feed hand-built form objects through the property readers, the list-item reader and
// the whole form conversion, then compare the outcome with exact values or error codes. Small
// helpers reduce a result to one string, so successes and failures fit the same comparison. The
// conversion tests go through FormFixture: its context collects the converted text in the
// document's story parts and one report entry after another, and a shape reaches its paragraph
// through the story id it carries. A test therefore has to keep the fixture alive while it reads
// paragraphs, and the last report entry belongs to the latest conversion.
template <class T>
std::string code_of(const Result<T>& r) {
    return r ? std::string("ok") : r.error();
}

// Formats with the shortest digits that give the float back, so a length and an error code can
// share one expected string.
std::string fmt_float(float v) { return fmt::format("{}", v); }

// Replaces the whole property map and leaves the other fields at their defaults, so a test sees
// the effect of the given properties alone.
model::FormObject form_with(std::initializer_list<std::pair<const std::string, std::string>> props) {
    model::FormObject f;
    f.properties = props;
    return f;
}

TEST(FormProperties, Values) {
    // Boolean text is trimmed and compared without regard to case: " FALSE " and "Off" are false.
    // An empty value that is present also counts as false, while "yes" and "2" are true. The first
    // five calls pass the opposite of the expected answer as fallback, so a reader that merely
    // returned its fallback would fail; the fallback applies when the key is absent.
    const FormProperties p{{"a", " FALSE "}, {"b", "yes"}, {"c", ""}, {"d", "Off"}, {"e", "2"}};
    EXPECT_FALSE(form_bool_property(p, "a", true));
    EXPECT_TRUE(form_bool_property(p, "b", false));
    EXPECT_FALSE(form_bool_property(p, "c", true));
    EXPECT_FALSE(form_bool_property(p, "d", true));
    EXPECT_TRUE(form_bool_property(p, "e", false));
    EXPECT_TRUE(form_bool_property(p, "absent", true));
    EXPECT_EQ(form_text_property(p, "b", "x"), "yes");
    EXPECT_EQ(form_text_property(p, "zz", "x"), "x");

    // Lengths are whole hundredths of a point, so "-150" reads as -1.5. A negative number may also
    // arrive as its unsigned 32-bit form: 4294967146 is 2^32 - 150 and gives -1.5 too, while 2^32
    // itself is out of range. An absent key is 0 but an empty value is an error, as are a fraction
    // and a leading space. The lowest 32-bit value prints as -21474836 because a float of that
    // size cannot hold the .48.
    struct Len {
        std::optional<std::string> text;
        std::string result;
    } lens[] = {{"-150", "-1.5"}, {"4294967146", "-1.5"}, {"+200", "2"}, {std::nullopt, "0"},
                {"4294967296", "INVALID_FORM_POSITION"}, {"1.5", "INVALID_FORM_POSITION"}, {" 150", "INVALID_FORM_POSITION"},
                {"-", "INVALID_FORM_POSITION"}, {"", "INVALID_FORM_POSITION"}, {"-2147483649", "INVALID_FORM_POSITION"},
                {"-2147483648", "-21474836"}, {"99999999999999999999", "INVALID_FORM_POSITION"}};
    for (const auto& l : lens) {
        FormProperties q;
        // The key is left out altogether for nullopt, which keeps "absent" distinct from "present
        // but empty".
        if (l.text) q["k"] = *l.text;
        auto r = form_length_property(q, "k");
        std::string got = r ? fmt_float(*r) : r.error();
        EXPECT_EQ(got, l.result) << l.text.value_or("(absent)");
    }
    // LEFT yields no alignment rather than a start value, and so does an unknown word. RIGHT and
    // BOTTOM share End, as one reader serves both axes.
    EXPECT_FALSE(form_align_property({{"k", "LEFT"}}, "k"));
    EXPECT_EQ(form_align_property({{"k", "RIGHT"}}, "k"), doc::AnchorAlign::End);
    EXPECT_EQ(form_align_property({{"k", "BOTTOM"}}, "k"), doc::AnchorAlign::End);
    EXPECT_FALSE(form_align_property({{"k", "center"}}, "k"));
    // The names do not carry over one to one: the source's PAGE becomes Word's margin, and PAPER
    // becomes Word's page. Swapping them would shift a form by the page margin. An unknown word
    // gives the fallback.
    EXPECT_EQ(form_rel_property({{"k", "PAGE"}}, "k", doc::RelativeFrom::Paragraph), doc::RelativeFrom::Margin);
    EXPECT_EQ(form_rel_property({{"k", "PAPER"}}, "k", doc::RelativeFrom::Paragraph), doc::RelativeFrom::Page);
    EXPECT_EQ(form_rel_property({{"k", "x"}}, "k", doc::RelativeFrom::Paragraph), doc::RelativeFrom::Paragraph);
}

TEST(FormProperties, Placement) {
    // The side margins differ on purpose. 200 and 500 are 2 and 5 points, and the single side
    // distance takes the larger, 5. The negative top margin is raised to 0, whereas the negative
    // horizontal offset stays -1.5. The horizontal reference is not given and falls back to
    // Column.
    auto f = form_with({{"PosTreatAsChar", " FALSE "}, {"PosHorzOffset", "-150"}, {"PosVertRelTo", "PAPER"},
                        {"OutMarginLeft", "200"}, {"OutMarginRight", "500"}, {"OutMarginTop", "-100"},
                        {"PosVertAlign", "RIGHT"}, {"PosAllowOverlap", "0"}});
    f.name = "F1";
    auto p = read_form_placement(f);
    ASSERT_TRUE(p) << p.error();
    EXPECT_EQ(p->wrap, doc::WrapKind::Square);
    EXPECT_FLOAT_EQ(p->x, -1.5f);
    EXPECT_EQ(p->v_rel, doc::RelativeFrom::Page);
    EXPECT_EQ(p->h_rel, doc::RelativeFrom::Column);
    EXPECT_FLOAT_EQ(p->dist, 5.0f);
    EXPECT_FLOAT_EQ(p->dist_top, 0.0f);
    // RIGHT on the vertical axis still gives End, because the alignment reader does not know which
    // axis it serves.
    EXPECT_EQ(p->v_align, doc::AnchorAlign::End);
    EXPECT_FALSE(p->h_align);
    EXPECT_TRUE(p->disallow_overlap);
    // The form's name becomes the alternative text of the placed object.
    EXPECT_EQ(p->alt.text, "F1");
    // Without PosTreatAsChar a form sits in the line like a character; the case above needed an
    // explicit false value to float.
    auto inline_form = read_form_placement(model::FormObject{});
    ASSERT_TRUE(inline_form);
    EXPECT_EQ(inline_form->wrap, doc::WrapKind::Inline);
    // This form is inline, yet a malformed margin still fails the placement: the lengths are
    // checked whichever wrap applies.
    EXPECT_EQ(code_of(read_form_placement(form_with({{"OutMarginBottom", "1.5"}}))), "INVALID_FORM_POSITION");
}

// The script entry as HWP stores it: UTF-16LE, raw deflate.
model::DocumentExtraEntry script_entry(std::string_view text) {
    // The path returned here starts with a slash, while the limit cases below write it without
    // one; the reader has to find the script under both spellings.
    const auto units = drel::base::utf8_to_utf16le(text);
    return {"/Scripts/DefaultJScript", drel::base::deflate(units, drel::base::InflateFormat::Raw)};
}

// Joins display and value so that one comparison covers the order, the texts and the fallback from
// a missing display to the value.
std::vector<std::string> displays(const std::vector<doc::ListItem>& items) {
    std::vector<std::string> out;
    for (const auto& i : items) out.push_back(i.display + "=" + i.value);
    return out;
}

TEST(FormListItems, FromPropertiesAndScript) {
    // Items follow the number in their key, not the order given here. "+3" counts as 3, but "-1",
    // "X" and a bare "+" are no item numbers and are skipped. Items 2 and 3 have no display text
    // and show their value instead.
    auto props = form_with({{"listItem2", "b"}, {"listItem1", "a"}, {"listItemDisplay1", "Apple"}, {"listItem-1", "no"},
                            {"listItemX", "no"}, {"listItem+", "no"}, {"listItem+3", "c"}});
    auto items = read_form_list_items(props, {});
    ASSERT_TRUE(items) << items.error();
    EXPECT_EQ(displays(*items), (std::vector<std::string>{"Apple=a", "b=b", "c=c"}));

    model::FormObject f;
    f.name = "F1";
    // Spaces around the name, the dot and the arguments are allowed, and the closing semicolon may
    // be missing. Calls are skipped one by one when they name another form, hold an unknown
    // escape, use an index below -1 or have no numeric index; the rest of the script still counts.
    const std::vector<model::DocumentExtraEntry> entries{script_entry(
        "F1.InsertString(\"first\", 2);\r\n"
        "  F1 .InsertString ( \"x\\\"y\" , -1 )\n"
        "F2.InsertString(\"other\", 0);\n"
        "F1.InsertString(\"bad\\q\", 0);\n"
        "F1.InsertString(\"zero\", 0);\n"
        "F1.InsertString(\"neg\", -2);\n"
        "F1.InsertString(\"noindex\", x);\n"
        "F1.InsertString(\"\\ud83d\\ude00\\ud800\", 2);\n")};
    auto s = read_form_list_items(f, entries);
    ASSERT_TRUE(s) << s.error();
    // Index 0 comes first, the two items with index 2 keep their script order, and -1 means the
    // end of the list. The escaped surrogate pair joins into one character, while the lone high
    // surrogate after it turns into U+FFFD.
    EXPECT_EQ(displays(*s), (std::vector<std::string>{"zero=zero", "first=first", "\U0001F600\uFFFD=\U0001F600\uFFFD",
                                                      "x\"y=x\"y"}));

    // Exceeding the item count fails the whole list instead of cutting it short, and one text of
    // 1025 characters is refused with the same code.
    std::string many;
    for (int i = 0; i < 1001; ++i) many += "F1.InsertString(\"i\", 0);\n";
    EXPECT_EQ(code_of(read_form_list_items(f, {script_entry(many)})), "FORM_LIST_LIMIT");
    EXPECT_EQ(code_of(read_form_list_items(f, {script_entry("F1.InsertString(\"" + std::string(1025, 'a') + "\", 0)")})),
              "FORM_LIST_LIMIT");
    // Inflating past 4 MiB refuses; damaged or odd-length data gives no entries.
    model::DocumentExtraEntry big{"Scripts/DefaultJScript",
                                  drel::base::deflate(model::Bytes(kFormScriptLimit + 2, ' '), drel::base::InflateFormat::Raw)};
    // The spaces compress to very little, so the limit has to act on the inflated size. Going over
    // by two bytes keeps the length even, so the odd-length rule cannot be what answers.
    EXPECT_EQ(code_of(read_form_list_items(f, {big})), "FORM_SCRIPT_LIMIT");
    // Three bytes are not whole UTF-16 units. Such a script counts as having no entries, which is
    // a success with an empty list and not an error.
    model::DocumentExtraEntry odd{"Scripts/DefaultJScript", drel::base::deflate(model::Bytes(3, 'a'), drel::base::InflateFormat::Raw)};
    auto none = read_form_list_items(f, {odd});
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty());
    // The same oversized script gives an empty list here: script calls are matched by form name,
    // so a form without one must return before the size limit can refuse it.
    model::FormObject unnamed;
    auto unnamed_items = read_form_list_items(unnamed, {big});
    ASSERT_TRUE(unnamed_items);
    EXPECT_TRUE(unnamed_items->empty());
}

TEST(FormListItems, JsonStrings) {
    // A lone low surrogate is replaced by U+FFFD and decoding goes on, but an unknown escape, too
    // few hex digits or a raw control character such as a tab rejects the whole string.
    EXPECT_EQ(decode_json_string_content("a\\u0041\\n\\/"), "aA\n/");
    EXPECT_EQ(decode_json_string_content("\\udc00x"), "\uFFFDx");
    EXPECT_FALSE(decode_json_string_content("\\x"));
    EXPECT_FALSE(decode_json_string_content("\\u12"));
    EXPECT_FALSE(decode_json_string_content("a\tb"));
}

// ---- Form objects ------------------------------------------------------------

struct FormFixture {
    model::HwpDocument hwp;
    worker::ExportReport report;
    // Built from hwp and report, so it must stay declared after them: members are initialised in
    // declaration order.
    HwpToWordContext ctx{hwp, report};
    FormFixture() { ctx.document = doc::new_word_document(); }
    // A conversion can fail, succeed with nothing, or yield an object. The first two record a test
    // failure and return a default object, so the caller never dereferences an empty result.
    doc::InlineObject convert(const model::FormObject& f) {
        auto r = convert_form_to_word(ctx, f);
        EXPECT_TRUE(r && *r) << (r ? "nothing" : r.error());
        return r && *r ? **r : doc::InlineObject{};
    }
    // A shape holds just the id of its text; the blocks live in the document's parts. A shape
    // without a story must not be passed, and an unknown id makes at() throw.
    const doc::StoryPart& story_of(const doc::obj::Shape& s) { return ctx.document.parts.at(*s.story); }
    // Looks at the first block alone and throws if that block is not a paragraph.
    const doc::Paragraph& paragraph_of(const doc::obj::Shape& s) {
        return std::get<doc::Paragraph>(story_of(s).blocks.front()->v);
    }
};

// Takes points and stores hundredths, the unit of the source: 60 becomes 6000.
model::FormObject form(model::FormType type, uint32_t w_pt, uint32_t h_pt) {
    model::FormObject f;
    f.form_type = type;
    f.name = "F1";
    f.width = w_pt * 100;
    f.height = h_pt * 100;
    return f;
}

// Returns the first control that starts in the paragraph. If there is none it records a failure
// and hands back a static empty control, because the returned reference must outlive the call.
const doc::ContentControl& control_of(const doc::Paragraph& p) {
    for (const auto& o : p.objects)
        if (const auto* c = std::get_if<doc::obj::ControlStart>(&o.v)) return c->control;
    static const doc::ContentControl none;
    ADD_FAILURE() << "no content control";
    return none;
}

TEST(FormObjects, CheckBox) {
    FormFixture fx;
    // Five entries are put in beforehand so that the new id, "form/5", shows that numbering
    // follows the position in the report and not a count of forms.
    fx.report.items.resize(5);
    auto f = form(model::FormType::CheckBox, 60, 20);
    f.value = 1;
    f.caption = "Yes";
    // The low byte of the source colour is red, so 0x0000FF must come out as FF0000 in the run
    // properties.
    f.fore_color = 0x0000FF;
    const auto shape = std::get<doc::obj::Shape>(fx.convert(f).v);
    EXPECT_EQ(shape.kind, doc::ShapeKind::TextBox);
    EXPECT_FALSE(shape.fill);
    EXPECT_FALSE(shape.stroke);
    const doc::Paragraph& p = fx.paragraph_of(shape);
    // The two U+FFFC characters stand for the start and end of the content control. The check mark
    // lies between them and the caption outside, so toggling the box cannot touch the caption.
    EXPECT_EQ(p.text, "\uFFFC\u2611\uFFFC Yes");
    EXPECT_EQ(p.props.align, doc::Justification::Left);
    const doc::ContentControl& c = control_of(p);
    EXPECT_EQ(c.tag, "F1");
    EXPECT_EQ(c.title, "F1");
    EXPECT_EQ(c.lock, doc::SdtLock::Unlocked);
    const auto& box = std::get<doc::cc::CheckBox>(c.kind);
    EXPECT_TRUE(box.checked);
    EXPECT_EQ(box.checked_char, U'\u2611');
    ASSERT_TRUE(c.run_props);
    EXPECT_FLOAT_EQ(*c.run_props->size, 9.75f);  // min(20 × 0.7, 9.75)
    // Word counts font sizes in half points: 9.75 × 2 = 19.5, rounded to 20.
    EXPECT_EQ(c.rpr_xml, "<w:rPr><w:color w:val=\"FF0000\"/><w:sz w:val=\"20\"/></w:rPr>");
    // The caption keeps the base size: min(max(20 × 0.55, 5.25), 9) = 9.
    EXPECT_FLOAT_EQ(*p.runs.back().props->size, 9.0f);
    ASSERT_EQ(fx.report.items.size(), 6u);
    EXPECT_EQ(fx.report.items[5], (worker::ReportItem{"form/5", "form", "native", "NATIVE_FORM_CHECKBOX"}));
    EXPECT_EQ(fx.report.source.shapes, 1u);
    // Counts the check mark, the space and the three letters of the caption; the two object
    // placeholders are left out.
    EXPECT_EQ(fx.report.source.textCharacters, 5u);
    EXPECT_EQ(fx.story_of(shape).body.anchor, doc::TextBodyAnchor::Center);
    EXPECT_EQ(fx.story_of(shape).body.inset, (std::array<uint32_t, 4>{28575, 0, 28575, 0}));
    EXPECT_EQ(shape.float_.wrap, doc::WrapKind::Inline);
}

TEST(FormObjects, SizesAlignmentFillAndLocks) {
    {
        FormFixture fx;
        auto f = form(model::FormType::PushButton, 40, 8);
        f.caption = "Go";
        const auto shape = std::get<doc::obj::Shape>(fx.convert(f).v);
        const doc::Paragraph& p = fx.paragraph_of(shape);
        EXPECT_EQ(p.text, "Go");
        EXPECT_EQ(p.props.align, doc::Justification::Center);
        // 8 × 0.55 = 4.4 lies under the lower bound, so the size is raised to 5.25.
        EXPECT_FLOAT_EQ(*p.runs.front().props->size, 5.25f);
        EXPECT_EQ(shape.stroke, (doc::Rgb{0xA0, 0xA0, 0xA0}));
        EXPECT_TRUE(shape.fill);
        EXPECT_EQ(fx.report.items.back().reasonCode, "FORM_BUTTON_EDITABLE_VISUAL_NO_ACTION");
    }
    // Alignment may be a number or a word. BackStyle drops the fill for "0" or the exact word
    // TRANSPARENT; in lower case it has no effect. A read-only field is locked, and so is a
    // disabled form even when its properties say it can be edited.
    struct Case {
        model::FormType type;
        FormProperties props;
        bool enabled;
        doc::Justification align;
        bool filled;
        doc::SdtLock lock;
    } cases[] = {
        {model::FormType::PushButton, {{"AlignText", "2"}}, true, doc::Justification::Right, true, doc::SdtLock::Unlocked},
        {model::FormType::Edit, {}, true, doc::Justification::Left, true, doc::SdtLock::Unlocked},
        {model::FormType::Edit, {{"BackStyle", "TRANSPARENT"}}, true, doc::Justification::Left, false, doc::SdtLock::Unlocked},
        {model::FormType::Edit, {{"BackStyle", "0"}}, true, doc::Justification::Left, false, doc::SdtLock::Unlocked},
        {model::FormType::Edit, {{"BackStyle", "transparent"}}, true, doc::Justification::Left, true, doc::SdtLock::Unlocked},
        {model::FormType::Edit, {{"ReadOnly", "1"}}, true, doc::Justification::Left, true, doc::SdtLock::ContentLocked},
        {model::FormType::Edit, {{"Editable", "1"}, {"ReadOnly", "0"}}, false, doc::Justification::Left, true,
         doc::SdtLock::ContentLocked},
        {model::FormType::Edit, {{"AlignText", "CENTER"}, {"DrawFrame", "0"}}, true, doc::Justification::Center, true,
         doc::SdtLock::Unlocked},
    };
    for (const auto& c : cases) {
        FormFixture fx;
        auto f = form(c.type, 40, 10);
        f.properties = c.props;
        f.enabled = c.enabled;
        const auto shape = std::get<doc::obj::Shape>(fx.convert(f).v);
        const doc::Paragraph& p = fx.paragraph_of(shape);
        EXPECT_EQ(p.props.align, c.align);
        EXPECT_EQ(shape.fill.has_value(), c.filled);
        // Tests for the presence of DrawFrame, not its value. That holds because the one row that
        // has the key sets it to "0"; a row with another value would need a column of its own.
        EXPECT_EQ(shape.stroke.has_value(), !c.props.contains("DrawFrame"));
        // Push buttons become plain text without a content control, so control_of would record a
        // failure for them and their lock column goes unread.
        if (c.type != model::FormType::PushButton) EXPECT_EQ(control_of(p).lock, c.lock);
    }
}

TEST(FormObjects, ComboAndEditBoxes) {
    FormFixture fx;
    auto combo = form(model::FormType::ComboBox, 60, 12);
    // The form's text names an item by its value. "b" therefore shows "Banana", while the control
    // remembers "b" as its last value.
    combo.properties = {{"listItem1", "a"}, {"listItemDisplay1", "Apple"}, {"listItem2", "b"}, {"listItemDisplay2", "Banana"}};
    combo.text = "b";
    auto shape = std::get<doc::obj::Shape>(fx.convert(combo).v);
    const doc::Paragraph& p = fx.paragraph_of(shape);
    EXPECT_EQ(doc::strip_object_placeholders(p.text), "Banana");
    const auto& kind = std::get<doc::cc::ComboBox>(control_of(p).kind);
    EXPECT_EQ(kind.items.size(), 2u);
    EXPECT_EQ(kind.last_value, "b");
    EXPECT_EQ(fx.report.items.back().reasonCode, "NATIVE_FORM_LIST");

    // Switching off typing turns the same list into a drop-down, which accepts listed items alone.
    combo.properties["EditEnable"] = "false";
    shape = std::get<doc::obj::Shape>(fx.convert(combo).v);
    EXPECT_TRUE(std::holds_alternative<doc::cc::DropDown>(control_of(fx.paragraph_of(shape)).kind));

    auto edit = form(model::FormType::Edit, 60, 12);
    // A line break in the text makes the control multi-line even without the MultiLine property,
    // but the text stays centred vertically. Setting the property is what moves it to the top.
    edit.text = "one\ntwo";
    shape = std::get<doc::obj::Shape>(fx.convert(edit).v);
    EXPECT_TRUE(std::get<doc::cc::Text>(control_of(fx.paragraph_of(shape)).kind).multi_line);
    EXPECT_EQ(fx.story_of(shape).body.anchor, doc::TextBodyAnchor::Center);
    edit.properties = {{"MultiLine", "1"}, {"WordWrap", "0"}};
    shape = std::get<doc::obj::Shape>(fx.convert(edit).v);
    EXPECT_EQ(fx.story_of(shape).body.anchor, doc::TextBodyAnchor::Top);
    EXPECT_TRUE(fx.story_of(shape).body.no_wrap);
    EXPECT_EQ(fx.report.items.back().reasonCode, "NATIVE_FORM_TEXT");

    auto bad = form(model::FormType::Edit, 10, 10);
    bad.properties = {{"PosVertOffset", "x"}};
    // Calls the converter directly, since the fixture's convert would record this expected error
    // as a test failure.
    EXPECT_EQ(code_of(convert_form_to_word(fx.ctx, bad)), "INVALID_FORM_POSITION");
}

TEST(FormObjects, RadioButton) {
    FormFixture fx;
    auto f = form(model::FormType::RadioButton, 30, 12);
    f.caption = "Choice";
    f.value = 1;
    // A radio button becomes a group, so the floating placement has to land on the group itself
    // and not on the shapes inside it.
    f.properties = {{"PosTreatAsChar", "0"}};
    const auto group = std::get<doc::obj::Group>(fx.convert(f).v);
    EXPECT_FLOAT_EQ(group.w, 30.0f);
    EXPECT_FLOAT_EQ(group.ch_h, 12.0f);
    EXPECT_EQ(group.float_.wrap, doc::WrapKind::Square);
    ASSERT_EQ(group.children.size(), 3u);
    const auto& circle = std::get<doc::obj::Shape>(group.children[0].obj->v);
    EXPECT_EQ(circle.kind, doc::ShapeKind::Ellipse);
    // The circle is 0.6 of the height, 12 × 0.6 = 7.2, and is centred vertically: (12 - 7.2) / 2 =
    // 2.4.
    EXPECT_FLOAT_EQ(circle.w, 7.2f);
    EXPECT_FLOAT_EQ(group.children[0].x, 1.5f);
    EXPECT_FLOAT_EQ(group.children[0].y, 2.4f);
    EXPECT_EQ(circle.stroke, (doc::Rgb{0x60, 0x60, 0x60}));
    const auto& dot = std::get<doc::obj::Shape>(group.children[1].obj->v);
    // The dot is half as wide as the circle and shares its centre: 1.5 + (7.2 - 3.6) / 2 = 3.3
    // across and 2.4 + 1.8 = 4.2 down.
    EXPECT_FLOAT_EQ(dot.w, 3.6f);
    EXPECT_FLOAT_EQ(group.children[1].x, 3.3f);
    EXPECT_FLOAT_EQ(group.children[1].y, 4.2f);
    EXPECT_EQ(dot.fill, (doc::ShapeFill{doc::SolidFill{doc::Rgb{0, 0, 0}, 0.0f}}));
    const auto& box = std::get<doc::obj::Shape>(group.children[2].obj->v);
    // The caption starts 2.25 after the circle, 1.5 + 7.2 + 2.25 = 10.95, and takes the rest of
    // the width: 30 - 10.95 = 19.05.
    EXPECT_FLOAT_EQ(group.children[2].x, 10.95f);
    EXPECT_FLOAT_EQ(box.w, 19.05f);
    EXPECT_EQ(fx.story_of(box).body.inset, (std::array<uint32_t, 4>{0, 0, 0, 0}));
    EXPECT_EQ(fx.paragraph_of(box).text, "Choice");
    EXPECT_EQ(fx.report.items.back().reasonCode, "FORM_RADIO_EDITABLE_VISUAL_NO_GROUP_ACTION");
    // An unselected button has no dot, so the group shrinks to two children and index 2 no longer
    // exists.
    f.value = 0;
    EXPECT_EQ(std::get<doc::obj::Group>(fx.convert(f).v).children.size(), 2u);
}

TEST(FormObjects, RunPropertiesXml) {
    doc::CharProps p;
    p.font = "A&B's";
    // A control character may not appear in XML 1.0, so it is dropped from the font name, while
    // the ampersand and apostrophe in the other name are escaped.
    p.font_ea = std::string("\x01Gulim");
    p.size = 10.25f;
    p.bold = true;
    p.italic = false;
    // 10.25 points are 20.5 half points, rounded up to 21. Italic is set to false and is written
    // as 0; a property that is not set is left out, as the empty case below shows.
    EXPECT_EQ(form_run_properties_xml(p), "<w:rPr><w:rFonts w:ascii=\"A&amp;B&apos;s\" w:hAnsi=\"A&amp;B&apos;s\" w:eastAsia=\"Gulim\"/>"
                                          "<w:sz w:val=\"21\"/><w:b w:val=\"1\"/><w:i w:val=\"0\"/></w:rPr>");
    EXPECT_EQ(form_run_properties_xml({}), "<w:rPr></w:rPr>");
    doc::CharProps tiny;
    // 0.1 points would round to 0 half points; the written size never goes below 1.
    tiny.size = 0.1f;
    EXPECT_EQ(form_run_properties_xml(tiny), "<w:rPr><w:sz w:val=\"1\"/></w:rPr>");
}

}  // namespace
}  // namespace mirn::hwp_to_word

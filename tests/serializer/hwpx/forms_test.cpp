/*
 * Checks the XML written for form controls: check box, push button, radio button, combo box and
 * edit field. A form with few values set shows the defaults, a table then compares what each kind
 * adds, and the last test lets the property map override defaults and sends the result through the
 * reader and back. The comparisons go through elements(), which parses the written text into
 * ordered lists, so the order of attributes counts as well as their values.
 */
#include <gtest/gtest.h>

#include "hwpx_write_fixture.h"
#include "platform/xml_reader.h"
#include "serializer/hwpx/forms.h"

namespace drel::serializer::hwpx {
namespace {

using model::FormType;
using testing::written;
using Attrs = std::vector<std::pair<std::string, std::string>>;

// The (name, value) attributes of each element of a written form, in order.
std::vector<std::pair<std::string, Attrs>> elements(const std::string& text) {
    // The loop ends at the end of input and also at the first parse error. Broken output therefore
    // gives a short list, which the size checks in the tests turn into a failure.
    std::vector<std::pair<std::string, Attrs>> out;
    platform::XmlReader r(text);
    while (true) {
        auto ev = r.next();
        if (!ev || ev->kind == platform::XmlEventKind::Eof) break;
        if (!ev->is_start_or_empty()) continue;
        Attrs a;
        for (const auto& at : ev->attributes()) a.emplace_back(std::string(at->name), *at->value());
        out.emplace_back(std::string(ev->name), std::move(a));
    }
    return out;
}

// Sets only what the tests need to tell apart. Colours hold blue in the high byte and red in the
// low one, so 0x00FF8000 is written as #0080FF. The width is the largest 32-bit value, to show
// that it is written unsigned.
model::FormObject form(FormType type) {
    model::FormObject f;
    f.form_type = type;
    f.name = "n";
    f.fore_color = 0x00FF8000;  // blue 255, green 128, red 0
    f.back_color = 0x120000FF;  // red 255; the top byte is not written
    f.width = 4294967295u;
    f.height = 20;
    return f;
}

TEST(HwpxFormObjects, EveryDefaultOfACheckBox) {
    const auto e = elements(written([&](XmlWriter& w) { return write_form_object_xml(w, form(FormType::CheckBox)); }));
    // Five elements: the control itself, its character properties, its size, its position and its
    // outer margin.
    ASSERT_EQ(e.size(), 5u);
    EXPECT_EQ(e[0].first, "hp:checkBtn");
    // Attrs is a vector, so this fixes the order too: the kind's own attributes first, then those
    // every form shares, starting with name.
    EXPECT_EQ(e[0].second, (Attrs{{"caption", ""},
                                  {"value", "UNCHECKED"},
                                  {"radioGroupName", ""},
                                  {"triState", "0"},
                                  {"backStyle", "OPAQUE"},
                                  {"name", "n"},
                                  {"foreColor", "#0080FF"},
                                  {"backColor", "#FF0000"},
                                  {"groupName", ""},
                                  {"tabStop", "1"},
                                  {"editable", "1"},
                                  {"tabOrder", "0"},
                                  {"enabled", "1"},
                                  {"borderTypeIDRef", "0"},
                                  {"drawFrame", "1"},
                                  {"printable", "1"},
                                  {"command", ""}}));
    EXPECT_EQ(e[1], (std::pair<std::string, Attrs>{
                        "hp:formCharPr", {{"charPrIDRef", "0"}, {"followContext", "0"}, {"autoSz", "0"}, {"wordWrap", "0"}}}));
    EXPECT_EQ(e[2].second, (Attrs{{"width", "4294967295"},
                                  {"widthRelTo", "ABSOLUTE"},
                                  {"height", "20"},
                                  {"heightRelTo", "ABSOLUTE"},
                                  {"protect", "0"}}));
    EXPECT_EQ(e[3].second, (Attrs{{"treatAsChar", "1"},
                                  {"affectLSpacing", "0"},
                                  {"flowWithText", "1"},
                                  {"allowOverlap", "1"},
                                  {"holdAnchorAndSO", "0"},
                                  {"vertRelTo", "PARA"},
                                  {"horzRelTo", "COLUMN"},
                                  {"vertAlign", "TOP"},
                                  {"horzAlign", "LEFT"},
                                  {"vertOffset", "0"},
                                  {"horzOffset", "0"}}));
    EXPECT_EQ(e[4], (std::pair<std::string, Attrs>{
                        "hp:outMargin", {{"left", "0"}, {"right", "0"}, {"top", "0"}, {"bottom", "0"}}}));
}

TEST(HwpxFormObjects, KindAttributesAndChildren) {
    struct Case {
        FormType type;
        std::string_view element;
        Attrs head;  // the kind's own attributes
    };
    // Value 2 in the loop below still gives UNCHECKED. The text goes to a different place for each
    // kind: a combo box writes it as selectedValue, an edit field as a child element, and buttons
    // do not write it.
    const Case cases[] = {
        {FormType::PushButton, "hp:btn",
         {{"caption", "c"}, {"value", "UNCHECKED"}, {"radioGroupName", ""}, {"triState", "0"}, {"backStyle", "OPAQUE"}}},
        {FormType::RadioButton, "hp:radioBtn",
         {{"caption", "c"}, {"value", "UNCHECKED"}, {"radioGroupName", ""}, {"triState", "0"}, {"backStyle", "OPAQUE"}}},
        {FormType::ComboBox, "hp:comboBox",
         {{"listBoxRows", "4"}, {"listBoxWidth", "0"}, {"editEnable", "1"}, {"selectedValue", "t<"}}},
        {FormType::Edit, "hp:edit",
         {{"multiLine", "0"},
          {"passwordChar", ""},
          {"maxLength", "2147483647"},
          {"scrollBars", "NONE"},
          {"tabKeyBehavior", "NEXT_OBJECT"},
          {"numOnly", "0"},
          {"readOnly", "0"},
          {"alignText", "LEFT"}}},
    };
    for (const auto& c : cases) {
        model::FormObject f = form(c.type);
        f.caption = "c";
        f.text = "t<";
        f.value = 2;
        const std::string text = written([&](XmlWriter& w) { return write_form_object_xml(w, f); });
        const auto e = elements(text);
        ASSERT_FALSE(e.empty());
        EXPECT_EQ(e[0].first, c.element);
        EXPECT_EQ(Attrs(e[0].second.begin(), e[0].second.begin() + long(c.head.size())), c.head) << c.element;
        // The shared attributes must begin right after the head, so an extra attribute of the kind
        // would fail here even if the head itself matched.
        EXPECT_EQ(e[0].second[c.head.size()].first, "name");
        if (c.type == FormType::Edit) EXPECT_NE(text.find("<hp:text>t&lt;</hp:text>"), std::string::npos) << text;
        else EXPECT_EQ(text.find("hp:text"), std::string::npos);
    }
    // Empty text still writes the hp:text element, as a start and end tag.
    model::FormObject edit = form(FormType::Edit);
    EXPECT_NE(written([&](XmlWriter& w) { return write_form_object_xml(w, edit); }).find("<hp:text></hp:text>"),
              std::string::npos);
    model::FormObject checked = form(FormType::RadioButton);
    // Value 1 is the checked state. Index 1 is the value attribute, right after the caption.
    checked.value = 1;
    EXPECT_EQ(elements(written([&](XmlWriter& w) { return write_form_object_xml(w, checked); }))[0].second[1].second,
              "CHECKED");
}

TEST(HwpxFormObjects, PropertiesItemsAndReadBack) {
    model::FormObject f = form(FormType::ComboBox);
    f.text = "sel";
    f.enabled = false;
    // Property names map to attributes and replace their defaults, even with an empty value:
    // ListBoxRows turns the default 4 into "". Names without an attribute are dropped.
    f.properties = {{"listItem0", "v0"},      {"listItemDisplay0", "d0"}, {"listItem1", "v1"},
                    {"listItem3", "v3"},      {"listItemDisplay3", "d3"}, {"ListBoxRows", ""},
                    {"PosVertOffset", "-20"}, {"CharShapeID", "7"},       {"SzWidthRelTo", "PAPER"},
                    {"NotAnAttribute", "x"},  {"Command", "a&\"'<b"}};
    // Items are collected by counting up from listItem0 until a number is missing. listItem2 does
    // not exist, so listItem3 is not reached although it has a value and a display text.
    EXPECT_EQ(collect_combo_list_items(f), (std::vector<std::string_view>{"v0", "v1"}));
    const std::string text = written([&](XmlWriter& w) { return write_form_object_xml(w, f); });
    EXPECT_EQ(text.find("NotAnAttribute"), std::string::npos);
    const auto e = elements(text);
    // The usual five elements plus the two collected items.
    ASSERT_EQ(e.size(), 7u);
    EXPECT_EQ(e[0].second[0], (std::pair<std::string, std::string>{"listBoxRows", ""}));
    EXPECT_EQ(e[2], (std::pair<std::string, Attrs>{"hp:listItem", {{"displayText", "d0"}, {"value", "v0"}}}));
    // An item without a display text still writes the attribute, empty.
    EXPECT_EQ(e[3], (std::pair<std::string, Attrs>{"hp:listItem", {{"displayText", ""}, {"value", "v1"}}}));

    auto controls = testing::read_back_controls(text);
    ASSERT_EQ(controls.size(), 1u);
    const auto* back = controls[0].form_object();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->form_type, FormType::ComboBox);
    EXPECT_EQ(back->text, "sel");
    EXPECT_FALSE(back->enabled);
    EXPECT_EQ(back->width, f.width);
    EXPECT_EQ(back->fore_color, f.fore_color);
    // The top byte was never written, so 0x120000FF comes back as 0x000000FF.
    EXPECT_EQ(back->back_color, f.back_color & 0xFFFFFF);
    EXPECT_EQ(back->properties.at("Command"), "a&\"'<b");
    EXPECT_EQ(back->properties.at("PosVertOffset"), "-20");
    EXPECT_EQ(back->properties.at("SzWidthRelTo"), "PAPER");
    // Both items return under the same numbered names, so the collecting function works on a form
    // from the reader as well as on a built one.
    EXPECT_EQ(collect_combo_list_items(*back), (std::vector<std::string_view>{"v0", "v1"}));
    // Written again, the read-back form gives the same text.
    EXPECT_EQ(written([&](XmlWriter& w) { return write_form_object_xml(w, *back); }), text);

    model::FormObject other = form(FormType::Edit);
    // List items belong to combo boxes: an edit field with the same property writes none.
    other.properties = {{"listItem0", "v"}};
    EXPECT_EQ(written([&](XmlWriter& w) { return write_form_object_xml(w, other); }).find("listItem"), std::string::npos);
}

}  // namespace
}  // namespace drel::serializer::hwpx

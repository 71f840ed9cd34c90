// Form objects: the typed property readers, the placement, combo-box
// entries from properties and from the default script, and the text boxes,
// content controls and radio groups the forms become.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "base/inflate.h"
#include "base/utf.h"
#include "word/doc/document.h"
#include "worker/hwp_to_word/forms/form_properties.h"

namespace mirn::hwp_to_word {
namespace {

template <class T>
std::string code_of(const Result<T>& r) {
    return r ? std::string("ok") : r.error();
}

std::string fmt_float(float v) { return fmt::format("{}", v); }

model::FormObject form_with(std::initializer_list<std::pair<const std::string, std::string>> props) {
    model::FormObject f;
    f.properties = props;
    return f;
}

TEST(FormProperties, Values) {
    const FormProperties p{{"a", " FALSE "}, {"b", "yes"}, {"c", ""}, {"d", "Off"}, {"e", "2"}};
    EXPECT_FALSE(form_bool_property(p, "a", true));
    EXPECT_TRUE(form_bool_property(p, "b", false));
    EXPECT_FALSE(form_bool_property(p, "c", true));
    EXPECT_FALSE(form_bool_property(p, "d", true));
    EXPECT_TRUE(form_bool_property(p, "e", false));
    EXPECT_TRUE(form_bool_property(p, "absent", true));
    EXPECT_EQ(form_text_property(p, "b", "x"), "yes");
    EXPECT_EQ(form_text_property(p, "zz", "x"), "x");

    struct Len {
        std::optional<std::string> text;
        std::string result;
    } lens[] = {{"-150", "-1.5"}, {"4294967146", "-1.5"}, {"+200", "2"}, {std::nullopt, "0"},
                {"4294967296", "INVALID_FORM_POSITION"}, {"1.5", "INVALID_FORM_POSITION"}, {" 150", "INVALID_FORM_POSITION"},
                {"-", "INVALID_FORM_POSITION"}, {"", "INVALID_FORM_POSITION"}, {"-2147483649", "INVALID_FORM_POSITION"},
                {"-2147483648", "-21474836"}, {"99999999999999999999", "INVALID_FORM_POSITION"}};
    for (const auto& l : lens) {
        FormProperties q;
        if (l.text) q["k"] = *l.text;
        auto r = form_length_property(q, "k");
        std::string got = r ? fmt_float(*r) : r.error();
        EXPECT_EQ(got, l.result) << l.text.value_or("(absent)");
    }
    EXPECT_FALSE(form_align_property({{"k", "LEFT"}}, "k"));
    EXPECT_EQ(form_align_property({{"k", "RIGHT"}}, "k"), doc::AnchorAlign::End);
    EXPECT_EQ(form_align_property({{"k", "BOTTOM"}}, "k"), doc::AnchorAlign::End);
    EXPECT_FALSE(form_align_property({{"k", "center"}}, "k"));
    EXPECT_EQ(form_rel_property({{"k", "PAGE"}}, "k", doc::RelativeFrom::Paragraph), doc::RelativeFrom::Margin);
    EXPECT_EQ(form_rel_property({{"k", "PAPER"}}, "k", doc::RelativeFrom::Paragraph), doc::RelativeFrom::Page);
    EXPECT_EQ(form_rel_property({{"k", "x"}}, "k", doc::RelativeFrom::Paragraph), doc::RelativeFrom::Paragraph);
}

TEST(FormProperties, Placement) {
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
    EXPECT_EQ(p->v_align, doc::AnchorAlign::End);
    EXPECT_FALSE(p->h_align);
    EXPECT_TRUE(p->disallow_overlap);
    EXPECT_EQ(p->alt.text, "F1");
    auto inline_form = read_form_placement(model::FormObject{});
    ASSERT_TRUE(inline_form);
    EXPECT_EQ(inline_form->wrap, doc::WrapKind::Inline);
    EXPECT_EQ(code_of(read_form_placement(form_with({{"OutMarginBottom", "1.5"}}))), "INVALID_FORM_POSITION");
}

// The script entry as HWP stores it: UTF-16LE, raw deflate.
model::DocumentExtraEntry script_entry(std::string_view text) {
    const auto units = drel::base::utf8_to_utf16le(text);
    return {"/Scripts/DefaultJScript", drel::base::deflate(units, drel::base::InflateFormat::Raw)};
}

std::vector<std::string> displays(const std::vector<doc::ListItem>& items) {
    std::vector<std::string> out;
    for (const auto& i : items) out.push_back(i.display + "=" + i.value);
    return out;
}

TEST(FormListItems, FromPropertiesAndScript) {
    auto props = form_with({{"listItem2", "b"}, {"listItem1", "a"}, {"listItemDisplay1", "Apple"}, {"listItem-1", "no"},
                            {"listItemX", "no"}, {"listItem+", "no"}, {"listItem+3", "c"}});
    auto items = read_form_list_items(props, {});
    ASSERT_TRUE(items) << items.error();
    EXPECT_EQ(displays(*items), (std::vector<std::string>{"Apple=a", "b=b", "c=c"}));

    model::FormObject f;
    f.name = "F1";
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
    EXPECT_EQ(displays(*s), (std::vector<std::string>{"zero=zero", "first=first", "\U0001F600\uFFFD=\U0001F600\uFFFD",
                                                      "x\"y=x\"y"}));

    std::string many;
    for (int i = 0; i < 1001; ++i) many += "F1.InsertString(\"i\", 0);\n";
    EXPECT_EQ(code_of(read_form_list_items(f, {script_entry(many)})), "FORM_LIST_LIMIT");
    EXPECT_EQ(code_of(read_form_list_items(f, {script_entry("F1.InsertString(\"" + std::string(1025, 'a') + "\", 0)")})),
              "FORM_LIST_LIMIT");
    // Inflating past 4 MiB refuses; damaged or odd-length data gives no entries.
    model::DocumentExtraEntry big{"Scripts/DefaultJScript",
                                  drel::base::deflate(model::Bytes(kFormScriptLimit + 2, ' '), drel::base::InflateFormat::Raw)};
    EXPECT_EQ(code_of(read_form_list_items(f, {big})), "FORM_SCRIPT_LIMIT");
    model::DocumentExtraEntry odd{"Scripts/DefaultJScript", drel::base::deflate(model::Bytes(3, 'a'), drel::base::InflateFormat::Raw)};
    auto none = read_form_list_items(f, {odd});
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty());
    model::FormObject unnamed;
    auto unnamed_items = read_form_list_items(unnamed, {big});
    ASSERT_TRUE(unnamed_items);
    EXPECT_TRUE(unnamed_items->empty());
}

TEST(FormListItems, JsonStrings) {
    EXPECT_EQ(decode_json_string_content("a\\u0041\\n\\/"), "aA\n/");
    EXPECT_EQ(decode_json_string_content("\\udc00x"), "\uFFFDx");
    EXPECT_FALSE(decode_json_string_content("\\x"));
    EXPECT_FALSE(decode_json_string_content("\\u12"));
    EXPECT_FALSE(decode_json_string_content("a\tb"));
}

}  // namespace
}  // namespace mirn::hwp_to_word

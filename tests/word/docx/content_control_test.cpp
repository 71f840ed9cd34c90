/*
 * Feeds small w:sdtPr fragments to read_content_control and compares the resulting ContentControl
 * with expected values. The read helper wraps the inner markup and parses it, and most tests go
 * through it with a table of cases. Together they fix how the reader picks a kind, what it does
 * with repeated, malformed or oversized input, and which markup it keeps as text because it has no
 * field for it. Two helpers of the reader, read_checkbox_state and xml_any_val, are also called
 * directly.
 */
#include "docx/read/props/content_control.h"

#include <string>
#include <variant>

#include <gtest/gtest.h>

#include "support/xml_fragment.h"

namespace tressel::docx {
namespace {

using testing::fragment;
namespace cc = doc::cc;

// The leading space lets this follow an element name directly when the fragments are put together.
constexpr std::string_view kW15 = " xmlns:w15=\"http://schemas.microsoft.com/office/word/2012/wordml\"";

// The parsed element is local and gone once this returns, so the ContentControl has to own all the
// text it holds.
doc::ContentControl read(const std::string& inner, bool block = false) {
    const XmlElement e = fragment("<w:sdtPr" + std::string(kW15) + ">" + inner + "</w:sdtPr>");
    return read_content_control(&e, block);
}

TEST(ContentControl, Kinds) {
    struct Case {
        std::string inner;
        doc::ContentControlKind want;
    };
    // When several kind elements are present the last one decides: text followed by richText gives
    // RichText, and the reverse order gives Text. Flags are false just for exact spellings, so
    // multiLine "off" is false while "False" counts as true. A list item without display text
    // keeps an empty one, unknown children of a list are skipped, and the tab inside a display
    // text is dropped, turning x, tab, y into "xy".
    const Case cases[] = {
        {"", cc::RichText{}},
        {"<w:tag w:val=\"t\"/>", cc::RichText{}},
        {"<w:text/><w:richText/>", cc::RichText{}},
        {"<w:richText/><w:text/>", cc::Text{false}},
        {"<w:text w:multiLine=\"1\"/>", cc::Text{true}},
        {"<w:text w:multiLine=\"off\"/>", cc::Text{false}},
        {"<w:text w:multiLine=\"False\"/>", cc::Text{true}},
        {"<w:picture/>", cc::Picture{}},
        {"<w:Text/>", cc::RichText{}},  // another case: kept, not a kind
        {"<w14:text/>", cc::RichText{}},  // another prefix
        {"<w:date w:fullDate=\"2024-01-02T00:00:00Z\"><w:dateFormat w:val=\"M/d/yyyy\"/><w:lid w:val=\"en-US\"/>"
         "<w:storeMappedDataAs w:val=\"dateTime\"/><w:calendar w:val=\"gregorian\"/></w:date>",
         cc::Date{"2024-01-02T00:00:00Z", "M/d/yyyy", "en-US", "gregorian", "dateTime"}},
        {"<w:date/>", cc::Date{}},
        {"<w:docPartObj><w:docPartGallery w:val=\"Cover Pages\"/><w:docPartUnique/></w:docPartObj>",
         cc::Gallery{false, "Cover Pages", "", true}},
        {"<w:docPartList><w:docPartGallery w:val=\"Quick Parts\"/><w:docPartCategory w:val=\"General\"/>"
         "<w:docPartUnique w:val=\"0\"/></w:docPartList>",
         cc::Gallery{true, "Quick Parts", "General", false}},
        {"<w15:repeatingSection><w15:sectionTitle w15:val=\"Rows\"/><w15:doNotAllowInsertDeleteSection/>"
         "</w15:repeatingSection>",
         cc::RepeatingSection{"Rows", true}},
        {"<w15:repeatingSection/>", cc::RepeatingSection{"", false}},
        {"<w15:repeatingSectionItem/>", cc::RepeatingSectionItem{}},
        {"<w:dropDownList w:lastValue=\"b\"><w:listItem w:displayText=\"A\" w:value=\"a\"/><w:other/>"
         "<w:listItem w:value=\"b\"/></w:dropDownList>",
         cc::DropDown{{{"A", "a"}, {"", "b"}}, "b"}},
        {"<w:comboBox><w:listItem w:displayText=\"x&#9;y\" w:value=\"1\"/></w:comboBox>",
         cc::ComboBox{{{"xy", "1"}}, ""}},
    };
    for (const Case& c : cases) EXPECT_EQ(read(c.inner).kind, c.want) << c.inner;
}

TEST(ContentControl, Fields) {
    struct Case {
        std::string inner;
        std::optional<int64_t> id;
        doc::SdtLock lock;
        bool temporary;
        bool showing;
    };
    using enum doc::SdtLock;
    // Ids may have spaces around them and one sign, and must fit in 64 signed bits:
    // 9223372036854775807 is read, one more gives no id. A repeated element replaces the earlier
    // one even when it is invalid, so id 5 followed by an empty id ends with none, and sdtLocked
    // followed by a lock without a value ends as Unlocked. The on/off flags accept their value
    // under the w14 and w15 prefixes too.
    const Case cases[] = {
        {"<w:id w:val=\" -12 \"/>", -12, Unlocked, false, false},
        {"<w:id w:val=\"+7\"/>", 7, Unlocked, false, false},
        {"<w:id w:val=\"9223372036854775807\"/>", INT64_MAX, Unlocked, false, false},
        {"<w:id w:val=\"9223372036854775808\"/>", std::nullopt, Unlocked, false, false},
        {"<w:id w:val=\"-\"/>", std::nullopt, Unlocked, false, false},
        {"<w:id w:val=\"+-3\"/>", std::nullopt, Unlocked, false, false},
        {"<w:id w:val=\"12x\"/>", std::nullopt, Unlocked, false, false},
        {"<w:id/>", std::nullopt, Unlocked, false, false},
        {"<w:id w:val=\"5\"/><w:id w:val=\"\"/>", std::nullopt, Unlocked, false, false},
        {"<w:lock w:val=\"sdtLocked\"/>", std::nullopt, SdtLocked, false, false},
        {"<w:lock w:val=\"SdtLocked\"/>", std::nullopt, Unlocked, false, false},
        {"<w:lock w:val=\"contentLocked\"/>", std::nullopt, ContentLocked, false, false},
        {"<w:lock w:val=\"sdtContentLocked\"/>", std::nullopt, SdtContentLocked, false, false},
        {"<w:lock w:val=\"sdtLocked\"/><w:lock/>", std::nullopt, Unlocked, false, false},
        {"<w:temporary/>", std::nullopt, Unlocked, true, false},
        {"<w:temporary w:val=\"False\"/>", std::nullopt, Unlocked, true, false},
        {"<w:temporary w:val=\"false\"/>", std::nullopt, Unlocked, false, false},
        {"<w:temporary w14:val=\"off\"/>", std::nullopt, Unlocked, false, false},
        {"<w:showingPlcHdr w15:val=\"0\"/>", std::nullopt, Unlocked, false, false},
        {"<w:showingPlcHdr w:val=\"1\"/>", std::nullopt, Unlocked, false, true},
    };
    for (const Case& c : cases) {
        const doc::ContentControl r = read(c.inner);
        EXPECT_EQ(r.id, c.id) << c.inner;
        EXPECT_EQ(r.lock, c.lock) << c.inner;
        EXPECT_EQ(r.temporary, c.temporary) << c.inner;
        EXPECT_EQ(r.showing_placeholder, c.showing) << c.inner;
        // An element the reader recognises must not also be kept as extra markup, even when its
        // value was rejected, as with the id "12x".
        EXPECT_TRUE(r.extra.empty()) << c.inner;
    }
}

TEST(ContentControl, Texts) {
    // Longer than the limit of 1024 characters, so the expected tag below is a cut copy, not an
    // empty or rejected one.
    const std::string long_tag(2000, 'g');
    doc::ContentControl r = read("<w:tag w:val=\"" + long_tag + "\"/><w:alias w:val=\"Ti&#9;tle&#x7F;\"/>"
                                 "<w:placeholder><w:docPart w:val=\"DefaultPlaceholder_1\"/></w:placeholder>");
    EXPECT_EQ(r.tag, std::string(1024, 'g'));
    // Control characters inside the text are removed, not replaced by a space: both the tab and
    // the 0x7F disappear.
    EXPECT_EQ(r.title, "Title");
    EXPECT_EQ(r.placeholder, "DefaultPlaceholder_1");
    EXPECT_EQ(read("<w:tag w:val=\"a&#9;b\"/>").tag, "ab");
    EXPECT_EQ(read("<w:placeholder><w:other w:val=\"x\"/></w:placeholder>").placeholder, "");
}

TEST(ContentControl, CheckBoxes) {
    struct Case {
        std::string inner;
        cc::CheckBox want;
    };
    // Takes the arguments in the order of the expected values: the checked flag, then symbol and
    // font for the checked state, then the same pair for the unchecked state.
    const auto box = [](bool checked, char32_t on, std::string on_font, char32_t off, std::string off_font) {
        return cc::CheckBox{checked, on, std::move(on_font), off, std::move(off_font)};
    };
    // State values are hexadecimal without a 0x prefix. One that cannot be used falls back to the
    // default for its state, U+2612 when checked and U+2610 when not. That covers surrogates
    // (D800), control characters (1F), FFFC, values past 10FFFF, negative numbers, and 100000000,
    // which needs 33 bits and would wrap to zero in 32. The font is read independently, so "MS
    // Gothic" survives beside the rejected D800. A checked element without a value means checked,
    // while a missing one means unchecked.
    const Case cases[] = {
        {"<w14:checked w14:val=\"1\"/><w14:checkedState w14:val=\"2612\" w14:font=\"Aptos\"/>",
         box(true, U'\u2612', "Aptos", U'\u2610', "")},
        {"<w14:checked w14:val=\"0\"/><w14:checkedState w14:val=\"D800\" w14:font=\"MS Gothic\"/>"
         "<w14:uncheckedState w14:val=\"1F\"/>",
         box(false, U'\u2612', "MS Gothic", U'\u2610', "")},
        {"<w14:checked/><w14:checkedState w14:val=\" +00FE \"/><w14:uncheckedState w14:val=\"a8\" w14:font=\"Wingdings\"/>",
         box(true, U'\u00FE', "", U'\u00A8', "Wingdings")},
        {"<w14:checkedState w14:val=\"FFFC\"/><w14:uncheckedState w14:val=\"110000\"/>",
         box(false, U'\u2612', "", U'\u2610', "")},
        {"<w14:checkedState w14:val=\"1F600\"/><w14:uncheckedState w14:val=\"-20\"/>",
         box(false, U'\U0001F600', "", U'\u2610', "")},
        {"<w14:checkedState w14:val=\"100000000\"/><w14:uncheckedState w14:val=\"0x41\"/>",
         box(false, U'\u2612', "", U'\u2610', "")},
        {"", box(false, U'\u2612', "", U'\u2610', "")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(read("<w14:checkbox>" + c.inner + "</w14:checkbox>").kind, doc::ContentControlKind{c.want}) << c.inner;
    // Without a state element the caller's fallback symbol comes back, with an empty font.
    EXPECT_EQ(read_checkbox_state(nullptr, U'x'), (std::pair<char32_t, std::string>{U'x', ""}));
}

TEST(ContentControl, ListItemsStopAtAThousand) {
    std::string items;
    // The number in each display text shows which items survive: with 1200 written and 1000 kept,
    // the last must be d999, so the surplus is cut from the end.
    for (int i = 0; i < 1200; ++i) items += "<w:listItem w:displayText=\"d" + std::to_string(i) + "\" w:value=\"v\"/>";
    const doc::ContentControl r = read("<w:comboBox>" + items + "</w:comboBox>");
    const auto* combo = std::get_if<cc::ComboBox>(&r.kind);
    ASSERT_TRUE(combo);
    ASSERT_EQ(combo->items.size(), 1000u);
    EXPECT_EQ(combo->items.back().display, "d999");
}

TEST(ContentControl, KeptMarkup) {
    // Run properties go to a field of their own, while children without a field land in extra as
    // written and in document order. Element names are matched by case and prefix, which is why
    // Text and both w15 elements end up there.
    const doc::ContentControl r =
        read("<w:rPr><w:b/><w:color w:val=\"FF0000\"/></w:rPr><w:dataBinding w:xpath=\"/a\"/>"
             "<w:Text/><w15:color w:val=\"00FF00\"/><w15:appearance w15:val=\"hidden\"/>");
    EXPECT_EQ(r.rpr_xml, "<w:rPr><w:b/><w:color w:val=\"FF0000\"/></w:rPr>");
    ASSERT_EQ(r.extra.size(), 4u);
    EXPECT_EQ(r.extra[0], "<w:dataBinding w:xpath=\"/a\"/>");
    EXPECT_EQ(r.extra[1], "<w:Text/>");
    EXPECT_EQ(r.extra[2], "<w15:color w:val=\"00FF00\"/>");
    EXPECT_EQ(r.extra[3], "<w15:appearance w15:val=\"hidden\"/>");

    // 40,000 bytes kept; a second big child would pass 65,536 and is dropped,
    // the small one after it still fits.
    const std::string big = "<w:big w:val=\"" + std::string(40'000, 'x') + "\"/>";
    const doc::ContentControl capped = read(big + big + "<w:small/>");
    ASSERT_EQ(capped.extra.size(), 2u);
    // The size shows that the child was kept whole: 14 + 40,000 + 3 = 40,017 bytes. Two of them
    // would make 80,034, over the limit, while the 10 bytes of the small one bring the total to
    // 40,027.
    EXPECT_EQ(capped.extra[0].size(), big.size());
    EXPECT_EQ(capped.extra[1], "<w:small/>");
}

TEST(ContentControl, NoProperties) {
    for (bool block : {false, true}) {
        // A missing element and an empty one must both equal a default ContentControl, apart from
        // the block flag, which comes from the caller and not from the markup.
        doc::ContentControl want;
        want.block = block;
        EXPECT_EQ(read_content_control(nullptr, block), want);
        EXPECT_EQ(read("", block), want);
    }
}

TEST(ContentControl, AnyVal) {
    struct Case {
        std::string attrs;
        bool want;
    };
    // The value is compared without trimming, so " 0" is true, unlike the ids above, where spaces
    // are ignored. In the last case w:val says 1 and w14:val says 0, and w:val wins.
    const Case cases[] = {
        {"", true},          {"w:val=\"0\"", false},  {"w:val=\"off\"", false}, {"w:val=\"OFF\"", true},
        {"w:val=\" 0\"", true}, {"w14:val=\"false\"", false}, {"w15:val=\"0\"", false},
        {"w:val=\"1\" w14:val=\"0\"", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(xml_any_val(fragment("<w:x" + std::string(kW15) + " " + c.attrs + "/>")), c.want) << c.attrs;
}

}  // namespace
}  // namespace tressel::docx

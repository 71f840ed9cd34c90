/*
 * Checks how a field becomes a fieldBegin and fieldEnd pair and what the HWPX reader makes of that
 * pair. The first test fixes how the type word is chosen, the second writes both begin forms and
 * parses them back, and the third starts from XML and asks for the same word again. The word kept
 * from a source file travels in hwpx_texts[0], which links the reader's result to the writer's
 * choice.
 */
#include <gtest/gtest.h>

#include "hwpx_write_fixture.h"
#include "serializer/hwpx/fields.h"

namespace drel::serializer::hwpx {
namespace {

using model::FieldType;
using testing::written;

// The kept argument fills the slot that holds a source file's type word. nullopt means no word was
// kept, which is not the same as an empty one.
model::Field field(FieldType type, std::string command = {}, std::optional<std::string> kept = std::nullopt) {
    model::Field f;
    f.field_type = type;
    f.command = std::move(command);
    f.hwpx_texts[0] = std::move(kept);
    return f;
}

TEST(HwpxFieldMarkers, TypeWords) {
    struct Case {
        model::Field f;
        std::string_view want;
    };
    // For an Unknown field a non-empty kept word wins, then the command decides: "MEMO/" or
    // "$Revision" at its start, otherwise CROSSREF. "MEMO" without the slash is not enough. A
    // known type keeps its own word, so Date ignores METATAG, but TableOfContents accepts the kept
    // spelling TABLE_OF_CONTENTS and refuses the lower-case one and "1TOC".
    const Case cases[] = {
        {field(FieldType::Summary), "SUMMERY"},
        {field(FieldType::Date), "DATE"},
        {field(FieldType::DocDate), "DOC_DATE"},
        {field(FieldType::ClickHere), "CLICK_HERE"},
        {field(FieldType::MailMerge), "MAILMERGE"},
        {field(FieldType::PrivateInfoSecurity), "PRIVATE_INFO"},
        {field(FieldType::Unknown, "MEMO/1/2"), "MEMO"},
        {field(FieldType::Unknown, "MEMO"), "CROSSREF"},
        {field(FieldType::Unknown, "MEMO/"), "MEMO"},
        {field(FieldType::Unknown, "$Revision 3"), "PROOFREADING_MARKS"},
        {field(FieldType::Unknown, "$Revisio"), "CROSSREF"},
        {field(FieldType::Unknown, ""), "CROSSREF"},
        {field(FieldType::Unknown, "", "PROOFREADING_MARKS_SIGN"), "PROOFREADING_MARKS_SIGN"},
        {field(FieldType::Unknown, "", "METATAG"), "METATAG"},
        {field(FieldType::TableOfContents, "", "TABLE_OF_CONTENTS"), "TABLE_OF_CONTENTS"},
        {field(FieldType::TableOfContents, "", "table_of_contents"), "TABLEOFCONTENTS"},
        {field(FieldType::TableOfContents, "", "1TOC"), "TABLEOFCONTENTS"},
        {field(FieldType::TableOfContents), "TABLEOFCONTENTS"},
        {field(FieldType::Date, "", "METATAG"), "DATE"},
        {field(FieldType::Unknown, "MEMO/x", ""), "MEMO"},
    };
    for (const auto& c : cases) EXPECT_EQ(field_type_word(c.f), c.want) << c.f.command;
}

// Both begin forms and the end marker read back with the values written;
// a name XML cannot fully carry has U+FFFD for its U+0001, as every
// attribute value of the writer.
TEST(HwpxFieldMarkers, BeginAndEndReadBack) {
    model::Field f = field(FieldType::ClickHere);
    // Above the signed 32-bit maximum, so an id handled as a signed number would not come back
    // equal.
    f.id = 4000000000u;
    f.attr = 1;
    // Holds the XML special characters plus a tab and a newline. XML turns a raw tab or newline in
    // an attribute into a space, so both survive only as character references.
    f.name = std::string("a&\"'<\tb\x01>\n");
    const std::string empty_form = written([&](XmlWriter& w) { return write_field_begin(w, f); });
    // The open form stops before the closing bracket, so that a caller can add attributes or
    // children. Here the test closes it itself.
    const std::string open_form = field_begin_open_tag(f) + "></hp:fieldBegin>";
    const std::string end = written([&](XmlWriter& w) { return write_field_end(w, f.id, 7); });
    for (const std::string& begin : {empty_form, open_form}) {
        auto controls = testing::read_back_controls("<hp:ctrl>" + begin + "</hp:ctrl><hp:ctrl>" + end + "</hp:ctrl>");
        // The begin and end markers together read back as one control, not two.
        ASSERT_EQ(controls.size(), 1u) << begin;
        const auto* g = controls[0].field();
        ASSERT_TRUE(g);
        EXPECT_EQ(g->id, f.id);
        EXPECT_EQ(g->field_type, FieldType::ClickHere);
        EXPECT_EQ(g->name, std::optional<std::string>("a&\"'<\tb\uFFFD>\n")) << begin;
    }
    EXPECT_EQ(end, R"(<hp:fieldEnd beginIDRef="4000000000" fieldid="7"/>)");
    // A field id of 0 leaves the fieldid attribute out.
    EXPECT_EQ(written([&](XmlWriter& w) { return write_field_end(w, 3, 0); }), R"(<hp:fieldEnd beginIDRef="3"/>)");
    // No name: the attribute is there, empty; editable follows bit 0.
    model::Field plain = field(FieldType::Date);
    EXPECT_EQ(field_begin_open_tag(plain), R"(<hp:fieldBegin id="0" type="DATE" name="" editable="0")");
}

TEST(HwpxFieldMarkers, UnknownWordsComeBack) {
    for (std::string_view word : {"PROOFREADING_MARKS_SIGN", "METATAG", "PROOFREADING_MARKS", "SOMETHING_NEW"}) {
        auto controls = testing::read_back_controls(
            "<hp:ctrl><hp:fieldBegin id=\"1\" type=\"" + std::string(word) + "\" name=\"\" editable=\"0\"/></hp:ctrl>");
        ASSERT_EQ(controls.size(), 1u);
        const auto* f = controls[0].field();
        ASSERT_TRUE(f);
        EXPECT_EQ(f->field_type, FieldType::Unknown);
        // The model has no type for these words, so they survive only through the kept text: the
        // field reads as Unknown and still writes its word.
        EXPECT_EQ(field_type_word(*f), word);
    }
}

}  // namespace
}  // namespace drel::serializer::hwpx

// Every editing command with indices and offsets far outside the document:
// a clear error or a clamped edit, never a crash.
#include <gtest/gtest.h>

#include <limits>

#include <fmt/format.h>

#include "document_core/field_query.h"
#include "document_core/object_ops.h"
#include "document_core/picture_properties.h"
#include "document_core/text_editing.h"
#include "editing_fixtures.h"

namespace drel::core {
namespace {

// Gives the commands indices, offsets, field ranges and JSON that do not fit the document, then
// checks both the returned result and the state left in the core. Each test makes its own core, so
// no edit carries over. kHuge is the largest size_t, so adding one wraps to 0 and would slip past
// a bound check written as index + 1 <= size.
constexpr size_t kHuge = std::numeric_limits<size_t>::max();

TEST(EditingHostileInput, IndicesOutOfRange) {
    DocumentCore core = testing::loaded_sample();
    EXPECT_FALSE(insert_table(core, kHuge, 0, 0, 1, 1));
    EXPECT_FALSE(insert_table(core, 0, kHuge, 0, 1, 1));
    ShapeRequest r;
    r.width = 10;
    EXPECT_FALSE(insert_shape(core, kHuge, 0, 0, r));
    EXPECT_FALSE(insert_shape(core, 0, kHuge, 0, r));
    // The third and fifth members stay kHuge, so the call must be refused whichever value the
    // fourth takes.
    for (size_t i : {size_t{0}, size_t{1}, kHuge, kCaptionCellIndex})
        EXPECT_FALSE(insert_text_in_cell(core, {0, 0, kHuge, i, kHuge}, 0, "x"));
    EXPECT_FALSE(set_picture_properties(core, 0, kHuge, 0, "{}"));
    EXPECT_FALSE(set_picture_properties(core, 0, 0, kHuge, "{}"));
    EXPECT_FALSE(walk_cell_path(core.document.sections, 0, 0, {{kHuge, kHuge, kHuge}}));
    // Unlike its neighbours, this call must return a value although the section and paragraph do
    // not exist.
    EXPECT_TRUE(reflow_nested_cell_paragraph(core, kHuge, kHuge, {{0, 0, 0}}).has_value());
    EXPECT_FALSE(set_field_text(core.document.sections, {}, 0, 0, kHuge, "x"));
    reflow_body_paragraph(core, kHuge, kHuge);
    refresh_table_after_edit(core, 0, kHuge, kHuge);
    // Covers every call above, including the two that return nothing to check: none may leave an
    // event behind.
    EXPECT_TRUE(core.events.empty());
}

TEST(EditingHostileInput, OffsetsPastTheText) {
    DocumentCore core = testing::loaded_sample();
    ShapeRequest r;
    r.width = 10;
    ASSERT_TRUE(insert_shape(core, 0, 1, kHuge, r));
    ASSERT_TRUE(insert_table(core, 0, 1, kHuge, 2, 2));
    // The sample's table paragraph (3 before the insertions) now sits later;
    // find a table and write far past the end of a cell.
    size_t para = 0;
    // The order of the tests matters: the size check guards paragraphs[para], and the empty check
    // guards controls[0].
    while (para < core.document.sections[0].paragraphs.size() &&
           (core.document.sections[0].paragraphs[para].controls.empty() ||
            !core.document.sections[0].paragraphs[para].controls[0].table()))
        ++para;
    ASSERT_LT(para, core.document.sections[0].paragraphs.size());
    auto t = insert_text_in_cell(core, {0, para, 0, 0, 0}, kHuge, "끝");
    ASSERT_TRUE(t) << testing::error_text(t);
    // The expected offset is kHuge itself; adding the one inserted character would wrap it to 0.
    EXPECT_EQ(*t, fmt::format(R"({{"ok":true,"charOffset":{}}})", kHuge));
}

TEST(EditingHostileInput, BrokenFieldRanges) {
    DocumentCore core = testing::one_section_document();
    model::HwpParagraph p = testing::text_paragraph("abc", 3);
    model::Field f;
    f.field_type = model::FieldType::ClickHere;
    f.name = "f";
    p.controls.push_back(model::Control::make<model::ControlKind::Field>(f));
    // The first range runs backwards (5 to 2), the second ends at 99 in a three-character text,
    // and the third points at control 7 when only control 0 exists. Only the third yields no
    // entry, hence two below.
    p.field_ranges = {{5, 2, 0}, {1, 99, 0}, {0, 0, 7}};
    core.document.sections[0].paragraphs[0] = p;
    const auto entries = collect_fields(core);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].value, "");
    EXPECT_EQ(to_string(set_field_value_by_name(core, "f", "x").error()),
              "필드 오류: 필드 텍스트 범위가 올바르지 않습니다");
    EXPECT_EQ(core.document.sections[0].paragraphs[0].text, "abc");
}

TEST(EditingHostileInput, GarbageJson) {
    DocumentCore core = testing::one_section_document();
    auto& p = core.document.sections[0].paragraphs[0];
    p.controls.push_back(model::Control::make<model::ControlKind::Picture>(model::Picture{}));
    // A missing value, a string cut off after a backslash, a number above the 32-bit maximum of
    // 4294967295, and bytes that are not UTF-8.
    for (std::string_view json : {std::string_view("\"width\":"), std::string_view("\"description\":\"\\"),
                                  std::string_view("\"hasCaption\":true,\"captionWidth\":99999999999"),
                                  std::string_view("\xff\xfe\"width\":\xff")})
        EXPECT_TRUE(set_picture_properties(core, 0, 0, 0, json));
    // The third string sets the caption, and the fourth must not remove it.
    EXPECT_TRUE(core.document.sections[0].paragraphs[0].controls[0].picture()->caption);
}

}  // namespace
}  // namespace drel::core

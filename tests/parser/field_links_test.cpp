#include <gtest/gtest.h>

#include "model/model.h"
#include "parser/field_links.h"

namespace drel::parser {
namespace {

model::Control field(uint32_t id) {
    model::Field f;
    f.id = id;
    return model::Control::make<model::ControlKind::Field>(std::move(f));
}

// Paragraph 0 opens fields 11 and 12 and closes 12; paragraph 1 closes one
// field of an earlier paragraph (11) and opens 13; paragraph 2 closes 13
// and then finds nothing open.
TEST(FieldLinks, EndsClosingEarlierParagraphsGetTheirIds) {
    std::vector<model::HwpParagraph> ps(3);
    ps[0].controls = {field(11), field(12)};
    ps[0].field_ranges = {model::FieldRange{1, 2, 1}};
    ps[1].controls = {field(13)};
    ps[1].field_end_markers = {model::FieldEndMarker{0, 0, 0, 0}};
    ps[2].field_end_markers = {model::FieldEndMarker{4, 0, 0, 0}, model::FieldEndMarker{2, 0, 0, 0}};
    link_field_ends_across_paragraphs(ps);
    EXPECT_EQ(ps[1].field_end_markers[0].begin_id_ref, 11u);
    // The earlier position closes first.
    EXPECT_EQ(ps[2].field_end_markers[1].begin_id_ref, 13u);
    EXPECT_EQ(ps[2].field_end_markers[0].begin_id_ref, 0u);
}

}  // namespace
}  // namespace drel::parser

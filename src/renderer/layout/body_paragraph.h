#pragma once
// A range of lines of one body paragraph in a column: through paragraph layout
// when the paragraph has a composed form, else one line per stored segment.

#include "renderer/layout/layout_context.h"
#include "renderer/layout/paragraph_layout/paragraph_layout.h"
#include "renderer/layout/layout_engine.h"
#include "renderer/layout/render_tree.h"

namespace drel::layout {

struct BodyParagraphRequest {
    const model::HwpParagraph* paragraph = nullptr;
    const text::ComposedParagraph* composed = nullptr;  // null: the stored-segment fallback
    BoundingBox column;
    double y = 0.0;
    size_t start_line = 0;
    size_t end_line = 0;
    size_t para_index = 0;
    bool last_item = false;
    bool uneven = false;
    int32_t column_width_hwpunit = 0;
    bool follow_stored_segments = false;  // lines beside an object: each in its stored segment
    std::vector<ParagraphLayoutOptions::KeepClear> keep_clear;  // objects the lines go below
};

// Whether drel composed the lines of body paragraph `p` beside a square
// object of a paragraph before it: walking back over the paragraphs (their
// lines composed or stored) to the one that holds such an object, on the
// same page, p starts above the object's foot.
bool composed_beside_earlier_object(const SectionContext& ctx, size_t p);

// Whether a body paragraph holds an object its page's lines were set beside
// from the page or the paper: square and placed across from the page or the
// paper, or set square down from its top.
bool holds_page_set_object(const model::HwpParagraph& p);

// Whether drel may have composed the lines of body paragraph `p`, laid out in
// `column`, beside a square object set from the page or the paper that
// another paragraph holds on the same page: an object that reaches into the
// columns around its own, whose lines drel set in the piece it leaves free.
// The paragraph holding it starts on the page being laid out, or stands near
// p on the section's stack, within the page's columns.
bool composed_beside_page_object(const LayoutEngine& engine, const SectionContext& ctx, size_t p,
                                 const BoundingBox& column);

double layout_body_paragraph(LayoutEngine& engine, RenderTree& tree, RenderNode& parent, const SectionContext& ctx,
                             const BodyParagraphRequest& request);

// The composed lines of body paragraph `p` as the page being laid out shows
// them: when p holds a page-number or page-count auto number, a copy kept in
// `own` with the page's numbers in the places the numbers left in its text;
// otherwise `composed` itself. The composed form is shared by every page the
// paragraph lies on, so the numbers go in a copy.
const text::ComposedParagraph& composed_for_page(const LayoutEngine& engine, const model::HwpParagraph* p,
                                                 const text::ComposedParagraph& composed,
                                                 std::optional<text::ComposedParagraph>& own);

}  // namespace drel::layout

#pragma once
// The endnotes a page shows, in its body below the text: where they begin,
// the endnote shape's separator with its spacing above and below; then each
// note's paragraphs laid out as body paragraphs, a note's first line opened by
// its number as the shape shows it, and the shape's spacing between two notes.

#include <span>
#include <string>

#include "model/document.h"
#include "renderer/layout/layout_context.h"
#include "renderer/layout/layout_engine.h"
#include "renderer/layout/render_tree.h"

namespace drel::layout {

// What the number an endnote shows (`number`, as its section's shape writes
// the note's number) takes from the text of the first line of its first
// paragraph `first`, px: the number set in place of the space that stands
// for the note's own number control, in that text's style, less that
// space; without such a control, the number set before the text, a little
// smaller.
double endnote_number_room(const model::HwpParagraph& first, const std::string& number,
                           const text::ResolvedStyleSet& styles);

// A Column node across the body holding the page's endnotes. `body_bottom`
// is where the laid-out body text ends on the page (the notes begin no
// higher); `shape` is the endnote shape of the page's section (separator and
// spacings), while each note's number takes the shape of its own section.
RenderNode layout_endnotes(LayoutEngine& engine, RenderTree& tree, const text::PageEndnotes& endnotes,
                           std::span<const text::EndnoteRef> refs, std::span<const model::Section> sections,
                           const SectionContext& ctx, const BoundingBox& body, double body_bottom,
                           const model::NoteShape& shape);

}  // namespace drel::layout

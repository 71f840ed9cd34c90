#pragma once
// The endnotes a page shows, in its body below the text: where they begin,
// the endnote shape's separator with its spacing above and below; then each
// note's paragraphs laid out as body paragraphs, a note's first line opened by
// its number as the shape shows it, and the shape's spacing between two notes.

#include <span>

#include "model/document.h"
#include "renderer/layout/layout_context.h"
#include "renderer/layout/layout_engine.h"
#include "renderer/layout/render_tree.h"

namespace drel::layout {

// A Column node across the body holding the page's endnotes. `body_bottom`
// is where the laid-out body text ends on the page (the notes begin no
// higher); `shape` is the endnote shape of the page's section (separator and
// spacings), while each note's number takes the shape of its own section.
RenderNode layout_endnotes(LayoutEngine& engine, RenderTree& tree, const text::PageEndnotes& endnotes,
                           std::span<const text::EndnoteRef> refs, std::span<const model::Section> sections,
                           const SectionContext& ctx, const BoundingBox& body, double body_bottom,
                           const model::NoteShape& shape);

}  // namespace drel::layout

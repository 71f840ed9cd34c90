#pragma once
// Endnotes: where each endnote control of a section stands, and the notes a
// section's pagination sets after its body. An endnote shape places its
// section's notes at the end of the section (placement 1) or at the end of the
// document (any other placement), where they follow the last section's body.

#include <cstddef>
#include <span>
#include <vector>

#include "model/control.h"
#include "model/paragraph.h"
#include "renderer/pagination/pagination.h"

namespace drel::text {

// The endnote controls of a section in reading order: top-level paragraphs,
// the cells of their tables (nested tables too) and the text boxes of their
// drawing objects, each before the controls that follow it.
std::vector<EndnoteRef> collect_endnotes(std::span<const model::HwpParagraph> paragraphs, size_t section_index);

// The note a reference names in the paragraphs of its section; null when the
// path leads to no endnote.
const model::Note* resolve_endnote(const EndnoteRef& ref, std::span<const model::HwpParagraph> section_paragraphs);

// Whether an endnote shape sets its notes at the end of their section.
inline bool endnotes_end_section(const model::NoteShape& shape) { return shape.placement == 1; }

// The endnotes a section's pagination sets after its body, with the shape
// whose separator and spacings they take.
struct EndnoteFlow {
    std::vector<EndnoteRef> refs;
    std::vector<const model::Note*> notes;  // one per reference, resolved
    const model::NoteShape* shape = nullptr;
};

}  // namespace drel::text

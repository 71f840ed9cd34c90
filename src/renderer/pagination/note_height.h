#pragma once
// The height a footnote takes in the note area below the body. Pagination
// keeps this much room free for the note and the note area draws the note in
// it, so both use this one measure.

#include <span>

#include "model/control.h"
#include "model/paragraph.h"

namespace drel::text {
struct ResolvedStyleSet;

// Every line of the note's paragraphs with the spacing below it, except the
// note's very last line; a paragraph after the first adds the spacing above
// and below it, as paragraph layout sets it; a paragraph without lines counts
// one empty line of 400 units.
// A paragraph holding objects set between lines (see note_block_objects_height)
// adds their height, its text set below them (the first paragraph's number
// is text); one without text is as tall as the taller of its lines and its
// objects.
double note_paragraphs_height(std::span<const model::HwpParagraph> paras, const ResolvedStyleSet& styles, double dpi);

// The tables, pictures and drawing objects a note paragraph sets between lines (not as
// characters, not in front of or behind the text), one below the other from
// the paragraph's top: their heights with their outer margins above and below.
double note_block_objects_height(const model::HwpParagraph& p, double dpi);
// One control's share of it (0 for any other control).
double note_block_object_height(const model::Control& c, double dpi);

// Whether a note paragraph's text sets below its objects: it holds a
// character to draw.
bool note_paragraph_has_text(const model::HwpParagraph& p);

// The rule above the notes: its stroke width (never below half a pixel), and
// the room it takes with the space the shape keeps above and below it.
double note_separator_thickness(const model::NoteShape& shape);
double note_separator_height(const model::NoteShape& shape, double dpi);
// The space between two notes.
double note_spacing_height(const model::NoteShape& shape, double dpi);

}  // namespace drel::text

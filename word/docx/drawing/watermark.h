#pragma once
// Text watermarks: the VML text-path shape a header holds, read into a small
// record and written back as one run.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "docx/xml.h"
#include "word/doc/model.h"

namespace tressel::docx {

inline constexpr size_t kWatermarkMaxTextChars = 200;
inline constexpr size_t kWatermarkMaxFontChars = 100;
inline constexpr float kWatermarkMaxFramePt = 4'000.0f;

// The record is the word model's.
using doc::TextWatermark;

// The watermark of a VML shape: a shape with a `v:textpath` that is not
// switched off, named as a watermark object or centred on both axes with an
// absolute position, and holding a text. None for any other shape.
std::optional<TextWatermark> read_text_watermark(const XmlElement& shape);

// The frame of the watermark, in points: its own size when it has a valid
// one, else half the page width (or half the page diagonal for a diagonal
// watermark) with a height fitting the text.
std::pair<float, float> watermark_text_size(const TextWatermark& wm, float page_width, float page_height);

// Whether the watermark has a text to draw: its first 200 characters are not
// all white space.
bool watermark_has_text(const TextWatermark& wm);

// The `w:r` that holds the watermark shape, as one text without white space
// between tags; `number` completes the shape id. None for a text that is
// empty after trimming.
std::optional<std::string> write_text_watermark(const TextWatermark& wm, uint64_t number, float page_width,
                                                float page_height);

}  // namespace tressel::docx

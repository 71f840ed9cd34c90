#pragma once
// The math run every producer of equation nodes starts from.

#include <string>
#include <utility>

#include "word/doc/model.h"

namespace tressel::docx {

// A run of `text` with every property at its default: no style, Roman
// letters, not normal text, not literal, no size, colour, font or break.
inline doc::MRun new_math_run(std::string text) {
    doc::MRun r;
    r.text = std::move(text);
    return r;
}

}  // namespace tressel::docx

#pragma once
// Automatic numbering: writes into every automatic-number control the value
// it stands for, in reading order, honouring the document's and each
// section's start numbers and the new-number controls that restart a count.

#include <array>
#include <cstdint>
#include <vector>

#include "model/document.h"

namespace drel::parser {

// The last number given per NumberType (Page, Footnote, Endnote, Picture,
// Table, Equation, and a TotalPage slot that is never counted); the next
// automatic number of a type is its counter + 1.
using AutoNumberCounters = std::array<uint16_t, 7>;

void assign_auto_numbers(model::HwpDocument& doc);

// The recursive part over one paragraph's controls.
void assign_auto_numbers_in_controls(std::vector<model::Control>& controls, AutoNumberCounters& counters);

}  // namespace drel::parser

#pragma once
// The stored attribute word of a column definition, built from its fields.

#include <cstdint>

#include "model/control.h"

namespace drel::model {

// The word as the HWP 5 writer writes it: `attr` with each bit group the
// fields hold set from them (a group that still decodes to its field is kept
// as stored).
uint16_t compose_column_def_attr(const ColumnDef& d);

}  // namespace drel::model

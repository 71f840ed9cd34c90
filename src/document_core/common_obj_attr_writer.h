#pragma once
// The HWP 5 control-header body of an object's placement attributes.

#include <cstdint>
#include <vector>

#include "model/control_common.h"

namespace drel::core {

// The attribute word composed from the fields (bits not represented by a
// field stay 0). The writer below uses a non-zero stored word instead.
uint32_t compose_common_obj_attr_word(const model::CommonObjAttr& attr);

// The bytes that follow the control id in an HWP 5 control header:
// attribute word, offsets, size, z-order, outer margins, instance id,
// page-break prevention, description (u16 length + UTF-16LE, at most 0xFFFF
// units) and the kept trailing bytes.
std::vector<uint8_t> write_common_obj_attr(const model::CommonObjAttr& attr);

}  // namespace drel::core

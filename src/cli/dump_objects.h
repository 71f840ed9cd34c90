#pragma once
// The control lines and object details of the structure dump.

#include <cstdint>
#include <string>

#include "cli/dump_text.h"

namespace drel::cli::dump {

// Section values used by the column-definition line.
struct SectionGeometry {
    uint32_t paper_width = 0;        // the paper height when landscape
    uint32_t side_margins = 0;       // left + right
    uint32_t gutter = 0;
};

// The lines of one paragraph control, each beginning with `prefix`.
void dump_control(Out& o, const model::Control& c, const std::string& prefix, const SectionGeometry& geo);

void dump_table_cells(Out& o, const model::HwpTable& table, const std::string& indent, int depth);
void dump_shape_object(Out& o, const model::ShapeObject& shape, const std::string& indent);
void dump_object_placement(Out& o, const model::CommonObjAttr& common, const std::string& indent);
void dump_shape_element(Out& o, const model::ShapeComponent& element, const std::string& indent);

}  // namespace drel::cli::dump

#pragma once
// Field-by-field comparison of two document models: every field of every
// record, walked in declaration order, one difference per field that holds
// different values (a list of a different length is one difference, its
// common elements are still compared). It is what tells which values a
// writer drops: read a document, write it, read the file back and compare.
//
// Paths name the way down from the document: "doc_info.border_fills[3].fill.
// fill_type", "sections[0].paragraphs[2].controls[1].Table.cells[0].
// paragraphs[0].text". `field_class` strips the indexes from a path so that
// the differences of many files can be counted by the field they are in.
//
// The field lists live in model_compare.cpp; each record's list is checked
// against the record at compile time (a field added to a record and not to
// its list does not build).

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "model/document.h"

namespace drel::cli {

struct ModelDifference {
    std::string path;
    std::string expected;
    std::string actual;
};

struct ModelCompareOptions {
    // Fields left out, by their own name ("raw_data") wherever they stand.
    std::vector<std::string> ignored_fields;
    // Called with each field's path (indexes included); true leaves it out.
    std::function<bool(std::string_view path)> ignore;
    // Floating-point values agree when they agree in single precision (the
    // precision HWPX writes matrices in).
    bool single_precision_floats = false;
    // The walk stops after this many differences.
    size_t limit = 1000;
};

// The differences, in walk order.
std::vector<ModelDifference> compare_models(const model::HwpDocument& expected, const model::HwpDocument& actual,
                                            const ModelCompareOptions& options);

// "sections[0].paragraphs[12].text" → "sections[].paragraphs[].text".
std::string field_class(std::string_view path);

// "path: expected=… actual=…".
std::string fmt_model_difference(const ModelDifference& d);

// The fields that hold what a reader kept as it was read (record payloads,
// whole streams, undecoded bytes) or that only one format fills in, by
// name; a document written in another format cannot have them as they were.
const std::vector<std::string>& kept_form_fields();

}  // namespace drel::cli

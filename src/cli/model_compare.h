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
    // Floating-point values agree when they agree to single precision (the
    // precision HWPX writes matrices in; a matrix composed of such values
    // agrees to within a few of its units in the last place).
    bool single_precision_floats = false;
    // The walk stops after this many differences.
    size_t limit = 1000;
    // The two documents come from different formats: both are compared in
    // the form the two formats share (see normalise_across_formats), floats
    // to single precision, and a paragraph that stores no line segments
    // agrees with one that has some (a writer makes lines up for it, as the
    // layout does).
    bool across_formats = false;
    // Set by across_formats: the last of those rules.
    bool unstored_lines_agree = false;
};

// The differences, in walk order.
std::vector<ModelDifference> compare_models(const model::HwpDocument& expected, const model::HwpDocument& actual,
                                            const ModelCompareOptions& options);

// "sections[0].paragraphs[12].text" → "sections[].paragraphs[].text".
std::string field_class(std::string_view path);

// "path: expected=… actual=…".
std::string fmt_model_difference(const ModelDifference& d);

// Brings a document into the form that an HWP 5 and an HWPX reading of the
// same content share, where the two formats (or their readers and writers,
// by rule) hold one value differently:
//   - BinData items are numbered by their content (extension and bytes) and
//     listed in that order; every reference to an item (pictures, OLE
//     objects, image fills, embedded fonts) names the item it resolves to.
//     HWP 5 references items by their place in the DocInfo list, an HWPX
//     package by its manifest, and the HWPX reader numbers items by their
//     place in the package. A linked item is its path (HWP 5 gives it no id
//     and no extension; an absent path and an empty one are the same).
//   - An object without an instance id of its own takes its object's id:
//     the HWPX writer writes it so, the HWPX reader reads pictures so.
//   - A field of no known kind has no control id ("%unk", the id the HWP 5
//     writer gives it, is the same).
//   - The id a field end without its begin carries is one value, held as
//     `field_id` from HWPX and as `end_data` from HWP 5.
//   - The number of a total-page auto number is the layout's: the HWP 5
//     reader leaves it unassigned (the stored number is compared).
//   - An HWPX package holds its preview as the parts Preview/PrvImage.png and
//     Preview/PrvText.txt, which its reader keeps as they are.
//   - Of an object's stored attribute word only the bits no decoded field
//     holds are compared; of a section definition's, the bits the HWP 5
//     writer does not rebuild from the flags and master pages. A paragraph
//     shape's first attribute word and a column definition's word are
//     compared as the writers build them from the decoded fields.
//   - A section definition has three page borders (both sides, even, odd);
//     one not held is the first repeated, as the HWP 5 writer writes it.
void normalise_across_formats(model::HwpDocument& doc);

// Brings a document into the form the HWP 5 writer gives it when it writes
// the sections from the model: the kept byte tails of paragraph headers,
// section definitions and text box list headers as the writer writes them,
// the values it rebuilds from decoded fields (counts, link ids, the extended
// master-page count) left 0 and an absent tail as the default tail. Applied
// to a source and to the file written from it, only what the writer did not
// write as it was read differs.
void normalise_written_from_model(model::HwpDocument& doc);

// The fields that hold what a reader kept as it was read (record payloads,
// whole streams, undecoded bytes) or that only one format fills in, by
// name; a document written in another format cannot have them as they were.
const std::vector<std::string>& kept_form_fields();

}  // namespace drel::cli

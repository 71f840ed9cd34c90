#pragma once
// Whether a document survives being written as HWPX and read back: the
// differences between the document before the write (expected) and the one
// read back (actual), and the line-segment differences of their paragraphs.
//
// Paths: a difference found inside a control keeps the indexes of the
// top-level paragraph that holds it and describes the way down, e.g.
// "/ctrl[1]tbl.cell[2].p[0]" or "/ctrl[0]shape.child[1].tb.p[0]". Controls
// are paired by their index in the paragraph's whole control list and
// compared only where both are of the same kind; the kind lists leave out
// definitions, bookmarks, hyperlinks, hidden comments and unknown controls.
// Paragraph text is not compared here (see the text check of the tools).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/document.h"

namespace drel::serializer::hwpx {

// The kinds of difference, in their fixed order.
enum class IrDifferenceKind : uint8_t {
    SectionCount,
    ParagraphCount,
    CharShapeCount,
    ParaShapeCount,
    BorderFillCount,
    TabDefCount,
    NumberingCount,
    StyleCount,
    BinDataContentCount,
    CharShapeRuns,
    ControlKinds,
    LineSegs,
    PageDefFields,
    Visibility,
    TableCaption,
    ObjectCaption,
    ObjectComment,
    FieldContent,
    PictureSize,
    TablePageBreakMode,
    HoldAnchor,
    FlowWithText,
    AllowOverlap,
};

// One difference. Which fields a kind fills:
//  - the document counts (SectionCount and the DocInfo/bin data counts):
//    expected_count, actual_count; ParagraphCount also section;
//  - PageDefFields, Visibility: section, detail;
//  - CharShapeRuns, ControlKinds: section, paragraph, path,
//    expected, actual (texts);
//  - every other kind: section, paragraph, path, detail.
struct IrDifference {
    IrDifferenceKind kind = IrDifferenceKind::SectionCount;
    size_t section = 0;
    size_t paragraph = 0;
    std::string path;
    size_t expected_count = 0;
    size_t actual_count = 0;
    std::string expected;
    std::string actual;
    std::string detail;
};

// The one-line text of a difference.
std::string fmt_ir_difference(const IrDifference& d);
void fmt_ir_difference(const IrDifference& d, std::string& sink);

// One line-segment difference: a count entry (the paragraphs hold different
// numbers of segments) or a value entry (one field of one segment).
struct LineSegDiff {
    std::string path;
    size_t section = 0;
    size_t paragraph = 0;
    bool is_count = false;
    size_t line = 0;              // value entry
    std::string_view field_name;  // value entry: "textpos" … "flags"
    int64_t expected = 0;
    int64_t actual = 0;
};

// The nine compared segment fields in their test order.
inline constexpr std::string_view kLineSegFieldNames[] = {
    "textpos", "vertpos", "vertsize", "textheight", "baseline", "spacing", "horzpos", "horzsize", "flags",
};

// Every line-segment difference of paragraphs present on both sides, depth
// first (a nested paragraph's records follow its holder's).
std::vector<LineSegDiff> diff_line_segments(const model::HwpDocument& expected, const model::HwpDocument& actual);

// Every difference: sections, page definitions, visibility flags and
// paragraphs (text, runs, control kinds, the compared attributes of tables,
// pictures, drawing objects, equations and fields, captions), then the
// DocInfo counts, then one LineSegs per line-segment difference.
std::vector<IrDifference> compare_roundtrip_documents(const model::HwpDocument& expected,
                                                      const model::HwpDocument& actual);

}  // namespace drel::serializer::hwpx

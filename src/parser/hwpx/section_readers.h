#pragma once
// Element readers of the section XML, shared by the section, paragraph,
// control, table, shape, picture and form readers (not for use outside
// src/parser/hwpx).
//
// Every reader is handed the one XmlReader of the part being read, right
// after the start tag of its element, and returns once it has consumed that
// element's end tag (or the end of input). Errors carry one prefix: that of
// the innermost reader whose own read failed; callers pass them on.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/model.h"
#include "parser/hwpx/attrs.h"
#include "parser/hwpx/section.h"

namespace drel::hwpx {

using ParagraphResult = std::expected<std::pair<model::HwpParagraph, std::optional<model::SectionDef>>, model::HwpxError>;

// Markers standing for inline items among the pieces of a paragraph.
inline constexpr char kMarkerControl = '\x02';
inline constexpr char kMarkerFieldBegin = '\x03';
inline constexpr char kMarkerFieldEnd = '\x04';
inline constexpr char kMarkerAutoNumber = '\x12';

// The tracked change that a begin marker opened and no end marker has
// closed yet. Markers stand in document order, so a change runs on through
// paragraph ends and nested paragraph lists until its end marker: the open
// change is state of the part being read (per thread), which a
// TrackChangeScope starts and ends.
struct OpenTrackChange {
    uint32_t change_id = 0;
    bool deletion = false;
    friend bool operator==(const OpenTrackChange&, const OpenTrackChange&) = default;
};

// While it lives, paragraphs carry an open change over to the paragraphs
// after them. Outside any scope, each outermost paragraph starts and ends
// with none open.
class TrackChangeScope {
public:
    TrackChangeScope();
    ~TrackChangeScope();
    TrackChangeScope(const TrackChangeScope&) = delete;
    TrackChangeScope& operator=(const TrackChangeScope&) = delete;

private:
    bool outer_;
};

// What a paragraph collects while it is read.
struct ParagraphPieces {
    // A highlighter begin (with its colour) or end inside a text piece.
    struct Markpen {
        size_t piece = 0;
        size_t offset = 0;  // byte offset within the piece's text
        std::optional<uint32_t> color;
    };
    // A place where the open tracked change of the part changes: a begin or
    // end marker inside a text piece (at a byte offset) or between pieces
    // (offset 0 of the next piece), or the end of a nested paragraph list
    // that left a different change open.
    struct ChangePoint {
        size_t piece = 0;
        size_t offset = 0;
        std::optional<OpenTrackChange> open;  // what is open from here on
    };
    std::vector<std::string> pieces;
    std::vector<std::pair<uint32_t, uint32_t>> field_end_refs;  // (beginIDRef, fieldid)
    std::vector<Markpen> markpens;
    std::vector<ChangePoint> change_points;

    void marker(char c) { pieces.emplace_back(1, c); }
};

// The nesting guard shared by paragraphs and containers (per thread, 64
// active readers at most). Acquire fails with "section nesting exceeds 64
// levels"; the level is given back when the guard goes away.
class NestingGuard {
public:
    static std::expected<NestingGuard, model::HwpxError> acquire();
    NestingGuard(NestingGuard&& o) noexcept : held_(std::exchange(o.held_, false)) {}
    NestingGuard(const NestingGuard&) = delete;
    NestingGuard& operator=(const NestingGuard&) = delete;
    NestingGuard& operator=(NestingGuard&&) = delete;
    ~NestingGuard();
    // Active readers on this thread (for tests).
    static int depth();

private:
    NestingGuard() : held_(true) {}
    bool held_;
};
inline constexpr int kMaxNesting = 64;

// ---- section and paragraph ----
model::LineSeg read_lineseg_attrs(const XmlEvent& ev);
void read_sec_pr_attrs(const XmlEvent& ev, model::SectionDef& def);
// The UTF-16 length of the pieces (8 per marker and per tab).
uint32_t segments_utf16_length(const std::vector<std::string>& pieces);

// ---- section definition ----
std::expected<std::optional<model::ColumnDef>, model::HwpxError> read_sec_pr(XmlReader& reader, model::SectionDef& def);
model::ColumnDef read_col_pr_attributes(const XmlEvent& ev);
std::expected<model::ColumnDef, model::HwpxError> read_col_pr(const XmlEvent& ev, XmlReader& reader);

// ---- inline controls and fields ----
std::expected<void, model::HwpxError> read_ctrl(XmlReader& reader, std::vector<model::Control>& controls,
                                                ParagraphPieces& pieces);
struct SubList {
    std::vector<model::HwpParagraph> paragraphs;
    model::VertAlign vertical_align = model::VertAlign::Top;
    uint32_t text_width = 0;
    uint32_t text_height = 0;
    uint8_t has_text_ref = 0;
    uint8_t has_num_ref = 0;
};
std::expected<SubList, model::HwpxError> read_sub_list(XmlReader& reader, std::string_view owner);
model::NumberType parse_number_type(std::string_view s);
model::Field read_field_begin_attributes(const XmlEvent& ev);
std::expected<model::Field, model::HwpxError> read_field_begin(const XmlEvent& ev, XmlReader& reader);
std::string escape_xml_chars(std::string_view s);

// ---- objects ----
model::CommonObjAttr default_common();
void read_object_attrs(const XmlEvent& ev, model::CommonObjAttr& common, model::ShapeComponent& component);
// The numbering category an object's numberingType names, into bits 26-28 of
// its attribute word ("PICTURE" 1, "TABLE" 2, "EQUATION" 3, else 0).
void apply_numbering_type(model::CommonObjAttr& common, std::string text);
// True when `local` is one of the placement children it handles.
bool apply_object_child(std::string_view local, const XmlEvent& ev, model::CommonObjAttr& common,
                        model::ShapeComponent& component, bool& pos_seen);
void read_flip(const XmlEvent& ev, model::ShapeComponent& component);
void read_rotation_info(const XmlEvent& ev, model::ShapeComponent& component);
std::expected<std::string, model::HwpxError> read_text_until_end(XmlReader& reader, std::string_view local);
std::expected<model::Caption, model::HwpxError> read_caption(const XmlEvent& ev, XmlReader& reader);
model::TextWrap parse_text_wrap(std::string_view s);
// "PAPER", "PAGE", "COLUMN", "PARA"; anything else absolute.
model::SizeRelTo parse_size_rel_to(std::string_view s);
uint8_t parse_text_flow(std::string_view s);

std::expected<model::HwpTable, model::HwpxError> read_table_xml(const XmlEvent& ev, XmlReader& reader);
std::expected<model::Control, model::HwpxError> read_drawing_object(std::string_view local, const XmlEvent& ev,
                                                                    XmlReader& reader);
std::expected<model::Control, model::HwpxError> read_container(const XmlEvent& ev, XmlReader& reader, int depth);
std::expected<model::Picture, model::HwpxError> read_picture(const XmlEvent& ev, XmlReader& reader);
uint8_t parse_alpha_percent(std::string_view s);
std::expected<model::Control, model::HwpxError> read_equation(const XmlEvent& ev, XmlReader& reader);
std::expected<std::optional<model::Control>, model::HwpxError> read_ole_object(const XmlEvent& ev, XmlReader& reader,
                                                                               bool has_children);
std::expected<std::optional<model::Control>, model::HwpxError> read_chart_object(const XmlEvent& ev,
                                                                                 XmlReader& reader,
                                                                                 bool has_children);
std::expected<std::optional<model::Control>, model::HwpxError> read_switch(XmlReader& reader);
std::expected<model::Control, model::HwpxError> read_form_object(const XmlEvent& ev, model::FormType type,
                                                                 XmlReader& reader);
std::optional<std::string_view> form_property_key(std::string_view context, std::string_view attribute);
std::expected<model::Control, model::HwpxError> read_dutmal(const XmlEvent& ev, XmlReader& reader);
std::expected<model::Control, model::HwpxError> read_compose(const XmlEvent& ev, XmlReader& reader);

// ---- fill, line, shadow, rendering matrix ----
std::expected<model::FillInfo, model::HwpxError> read_fill_brush(XmlReader& reader);
model::ShapeBorderLine read_line_shape(const XmlEvent& ev);
model::ShapeShadow read_shape_shadow(const XmlEvent& ev);
std::expected<void, model::HwpxError> read_rendering_info(XmlReader& reader, model::ShapeComponent& component);

// The unsigned number formed by the ASCII digits of a value (0 when there
// are none or it does not fit the type's range `max`).
uint64_t digits_number(std::string_view s, uint64_t max);
// The bin data id of an image reference as the package reader leaves it:
// "image" followed by the decimal id. Anything else named no binary item of
// the package and gives 0 (no picture) rather than a number read out of it.
uint16_t normalised_image_id(std::string_view s);

}  // namespace drel::hwpx

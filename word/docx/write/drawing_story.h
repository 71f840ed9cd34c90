#pragma once
// The drawing objects of a story: pictures, graphic frames (charts, SmartArt
// diagrams, ink, 3D models), shapes and text boxes, groups and canvases,
// written as DrawingML inside `w:drawing`, as kept VML re-used while the
// object is unchanged since reading, or as a VML horizontal rule; and the
// frame every drawing stands in (`wp:inline` or `wp:anchor`).

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "docx/write/drawing_writers.h"
#include "docx/write/story.h"
#include "docx/xml.h"
#include "word/doc/document.h"

namespace tressel::docx {

// One drawing object (an image, graphic, shape or group) in its run frame;
// other objects write nothing.
void write_drawing_object(DocxWriteContext& ctx, std::string& out, const doc::InlineObject& object,
                          const doc::CharProps& props, RelationshipSet& rels, uint32_t depth, PropIssues* issues);

// Drawing markup the reader kept whole (a picture frame of a linked or
// missing image, a group or canvas holding one, a VML object it does not
// model) written back: its links outside the package as read and its kept
// parts copied, in relationships of `rels`, without the references it can
// no longer resolve; false when the markup is none of these, or a group or
// canvas would lose more than the images of its pictures.
bool write_kept_drawing_markup(DocxWriteContext& ctx, std::string& out, const doc::obj::Opaque& o,
                               const doc::CharProps& props, RelationshipSet& rels, PropIssues* issues);
// The drawing ids the shapes of every story keep (group members included).
std::set<uint32_t> kept_drawing_ids(const doc::WordDocument& d);
// The text-box stories of linked chains: id of the chain and place in it.
std::map<uint32_t, TextBoxLink> build_textbox_links(const doc::WordDocument& d);
// True (and the story pushed) when the text-box story may be written here:
// not inside itself, at most 4 deep, at most 64 nested entries below one
// top-level box. The caller pops it afterwards.
bool enter_nested_story(NestedStories& stack, uint32_t id);

// The start tag of `wp:inline` or `wp:anchor` and its children up to
// `wp:docPr`, left open.
void write_drawing_anchor(DocxWriteContext& ctx, std::string& out, const doc::Float& f, float w, float h,
                          std::string_view id, std::string_view name, std::string_view descr);
// A whole `w:drawing` around a graphic frame.
void write_graphic_frame_drawing(DocxWriteContext& ctx, std::string& out, const doc::Float& f, float w, float h,
                                 std::string_view id, std::string_view name, std::string_view descr,
                                 const XmlElement& graphic);
// `wp:docPr`, `pic:cNvPr` or `wps:cNvPr`.
void write_nonvisual_drawing_props(std::string& out, std::string_view element, std::string_view id, std::string_view name,
                                   std::string_view descr, const doc::Float& f, bool hidden);
// `pic:pic` of an image at an offset inside its group (0, 0 elsewhere).
void write_picture(DocxWriteContext& ctx, std::string& out, const doc::obj::Image& image, std::string_view media_file,
                   float x, float y, RelationshipSet& rels);
// `wps:wsp` of a shape; `id` is given for group members.
void write_wps_shape(DocxWriteContext& ctx, std::string& out, const doc::obj::Shape& shape,
                     std::optional<std::string_view> id, float x, float y, RelationshipSet& rels, uint32_t depth);

// The wrap polygon of an outline in unit coordinates: at most 1024 points
// in the 21600-unit space; none for fewer than 3.
std::optional<doc::WrapPolygon> wrap_polygon_from_points(const std::vector<doc::PointF>& points);

// Kept VML markup renumbered for drawing id `id`.
void rename_vml_shape_ids(XmlElement& pict, std::string_view id);
bool is_simple_vml_rect(const XmlElement& pict);
bool is_simple_vml_textbox(const XmlElement& pict);
bool textbox_next_link_ok(const XmlElement& shape, std::string_view style);

// The `a:graphic` of a modelled chart, 3D model or SmartArt diagram with
// its parts added to the pending parts; empty after a failure (recorded in
// the context's deferred error).
std::string write_chart_graphic(DocxWriteContext& ctx, const doc::ChartSpec& chart, RelationshipSet& rels);
// The five parts of a diagram share one number; the data part names the
// drawing part by the story's relationship id.
std::string write_smartart_graphic(DocxWriteContext& ctx, const doc::SmartArtSpec& spec, float w, float h,
                                   RelationshipSet& rels);
std::string write_model3d_graphic_parts(DocxWriteContext& ctx, const doc::Model3dSpec& spec, float w, float h,
                                        const TransformFlags& t, RelationshipSet& rels);

}  // namespace tressel::docx

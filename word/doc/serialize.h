#pragma once
// The JSON form of every word-model record: one conversion per record,
// returning a new value tree. None of them fails. The compact text and its
// digest come from json.h.

#include "word/doc/json.h"
#include "word/doc/model.h"

namespace tressel::doc {

struct WordDocument;

// A whole document: body, final section, story parts, core and custom
// properties and the digest of each side-data block (document.cpp).
Json serialize_word_document(const WordDocument& doc);

// Block tree.
Json serialize_block(const Block& b);
Json serialize_block_list(const BlockList& blocks);
Json serialize_paragraph(const Paragraph& p);
Json serialize_run(const Run& r);
Json serialize_source_run_boundaries(const SourceRunBoundaries& s);
Json serialize_table(const Table& t);
Json serialize_row(const Row& r);
Json serialize_cell(const Cell& c);
Json serialize_control_wrap(const ControlWrap& w);

// Inline objects and their parts.
Json serialize_inline_object(const InlineObject& o);
Json serialize_group_child(const GroupChild& c);
Json serialize_float(const Float& f);
Json serialize_alt_text(const AltText& a);
Json serialize_wrap_polygon(const WrapPolygon& w);
Json serialize_drawing_locks(const DrawingLocks& l);

// Shape style and text effects.
std::string_view shape_kind_name(ShapeKind k);
Json serialize_shape_fill(const ShapeFill& f);
Json serialize_fill(const ShapeFill& f);
Json serialize_gradient_kind(const GradientKind& k);
Json serialize_grad_stop(const GradStop& s);
Json serialize_canvas_style(const CanvasStyle& c);
Json serialize_shape_effects(const ShapeEffects& e);
Json serialize_shadow(const Shadow& s);
Json serialize_glow(const Glow& g);
Json serialize_line_dash(const LineDash& d);
Json serialize_freeform(const Freeform& f);
Json serialize_free_path(const FreePath& p);
Json serialize_text_effects(const TextEffects& e);
Json serialize_text_fill(const TextFill& f);
Json serialize_text_outline(const TextOutline& o);
Json serialize_reflection(const Reflection& r);
Json serialize_text_warp(const TextWarp& w);

// Content controls, equations, 3D models.
Json serialize_content_control(const ContentControl& c);
Json serialize_content_control_kind(const ContentControlKind& k);
Json serialize_list_item(const ListItem& i);
Json serialize_math(const Math& m);
Json serialize_math_node(const MNode& n);
Json serialize_model3d_spec(const Model3dSpec& s);
Json serialize_mesh3d(const Mesh3d& m);

// Sections and stories.
Json serialize_section_props(const SectionProps& s);
Json serialize_columns(const Columns& c);
Json serialize_doc_grid(const DocGrid& g);
Json serialize_line_numbering(const LineNumbering& l);
Json serialize_header_set(const HeaderSet& h);
Json serialize_note_props(const NoteProps& n);
Json serialize_resolved_note_props(const ResolvedNoteProps& n);
Json serialize_shape_story(const ShapeStory& s);
Json serialize_text_body(const TextBody& b);

// Shapes, lines, kept sources.
Json serialize_shape_extra(const ShapeExtra& e);
Json serialize_shape_line(const ShapeLine& l);
Json serialize_line_join(const LineJoin& j);
Json serialize_conn_end(const ConnEnd& c);
Json serialize_horizontal_rule(const HorizontalRule& h);
Json serialize_shape_source(const ShapeSource& s);
Json serialize_vml_rect_source(const VmlRectSource& s);
Json serialize_vml_line_source(const VmlLineSource& s);
Json serialize_vml_text_box_source(const VmlTextBoxSource& s);
Json serialize_embedded(const Embedded& e);
Json serialize_embedded_ref(const EmbeddedRef& r);

// Charts, SmartArt, pictures, graphic frames.
Json serialize_chart_spec(const ChartSpec& c);
Json serialize_chart_series(const ChartSeries& s);
Json serialize_chart_options(const ChartOptions& o);
Json serialize_chart_formatting(const ChartFormatting& f);
Json serialize_chart_area_format(const ChartAreaFormat& f);
Json serialize_smart_art_spec(const SmartArtSpec& s);
Json serialize_smart_art_item(const SmartArtItem& i);
Json serialize_smart_art_node_format(const SmartArtNodeFormat& f);
Json serialize_picture_appearance(const PictureAppearance& p);
Json serialize_picture_blip(const PictureBlip& b);
Json serialize_picture_vector(const PictureVector& v);
Json serialize_picture_vector_path(const PictureVectorPath& p);
Json serialize_vml_picture_source(const VmlPictureSource& s);
Json serialize_graphic(const Graphic& g);
Json serialize_graphic_item(const GraphicItem& i);
Json serialize_path_segment(const PathSegment& s);
Json serialize_graphic_text_span(const GraphicTextSpan& s);

// Colours, borders, shading.
Json serialize_rgb(const Rgb& c);
Json serialize_color(const Color& c);
Json serialize_word_color_binding(const WordColorBinding& b);
Json serialize_scheme_color_binding(const SchemeColorBinding& b);
Json serialize_color_transform(const ColorTransform& t);
Json serialize_border(const Border& b);
Json serialize_borders(const Borders& b);
Json serialize_shading_binding(const ShadingBinding& b);

// Property records.
Json serialize_char_props(const CharProps& p);
Json serialize_east_asian_layout(const EastAsianLayout& l);
Json serialize_open_type_features(const OpenTypeFeatures& f);
Json serialize_para_props(const ParaProps& p);
Json serialize_table_props(const TableProps& p);
Json serialize_cell_spacing(const CellSpacing& s);
Json serialize_row_props(const RowProps& p);
Json serialize_cell_props(const CellProps& p);
std::string_view serialize_vmerge(VMerge m);

// The pair whose digest names a measured text box in the export markers:
// {"object": the shape's form, "part": its story's form}.
Json text_box_marker_value(const InlineObject& object, const ShapeStory& story);
// Lower-case hexadecimal SHA-256 of that pair's compact text.
std::string text_box_marker_hash(const InlineObject& object, const ShapeStory& story);

}  // namespace tressel::doc

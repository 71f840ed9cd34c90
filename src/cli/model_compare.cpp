/*
 * Compares two documents field by field and lists the places where they differ, each with its path
 * and the two values as text. Macros generate an each_field function for each record type, and
 * Walk recurses through them, choosing by type how a value is compared and stopping once the limit
 * is reached. For documents of different formats, compare_models first brings copies of both to a
 * common form, so that differences of storage alone drop out, and then compares the copies with
 * looser rules. normalise_written_from_model is a separate step that compare_models does not run.
 */
#include "cli/model_compare.h"

#include <algorithm>
#include <cmath>
#include <concepts>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <ranges>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <variant>
#include <vector>

#include <fmt/format.h>

#include "base/utf.h"
#include "document_core/hwp5_export_passes.h"
#include "model/column_attr.h"
#include "model/model.h"
#include "model/walk.h"
#include "serializer/hwpx/fixed_parts.h"

namespace drel::cli {
namespace {

// Applies m to each argument, one macro per count, because the preprocessor does not expand a
// macro inside itself. FE_3(m, x, y, z) handles x and leaves y and z to FE_2. The results stand
// side by side without a separator, as statements need. The family ends at 48, which is the
// largest number of fields a record's list can have.
#define DREL_MC_FE_1(m, x) m(x)
#define DREL_MC_FE_2(m, x, ...) m(x) DREL_MC_FE_1(m, __VA_ARGS__)
#define DREL_MC_FE_3(m, x, ...) m(x) DREL_MC_FE_2(m, __VA_ARGS__)
#define DREL_MC_FE_4(m, x, ...) m(x) DREL_MC_FE_3(m, __VA_ARGS__)
#define DREL_MC_FE_5(m, x, ...) m(x) DREL_MC_FE_4(m, __VA_ARGS__)
#define DREL_MC_FE_6(m, x, ...) m(x) DREL_MC_FE_5(m, __VA_ARGS__)
#define DREL_MC_FE_7(m, x, ...) m(x) DREL_MC_FE_6(m, __VA_ARGS__)
#define DREL_MC_FE_8(m, x, ...) m(x) DREL_MC_FE_7(m, __VA_ARGS__)
#define DREL_MC_FE_9(m, x, ...) m(x) DREL_MC_FE_8(m, __VA_ARGS__)
#define DREL_MC_FE_10(m, x, ...) m(x) DREL_MC_FE_9(m, __VA_ARGS__)
#define DREL_MC_FE_11(m, x, ...) m(x) DREL_MC_FE_10(m, __VA_ARGS__)
#define DREL_MC_FE_12(m, x, ...) m(x) DREL_MC_FE_11(m, __VA_ARGS__)
#define DREL_MC_FE_13(m, x, ...) m(x) DREL_MC_FE_12(m, __VA_ARGS__)
#define DREL_MC_FE_14(m, x, ...) m(x) DREL_MC_FE_13(m, __VA_ARGS__)
#define DREL_MC_FE_15(m, x, ...) m(x) DREL_MC_FE_14(m, __VA_ARGS__)
#define DREL_MC_FE_16(m, x, ...) m(x) DREL_MC_FE_15(m, __VA_ARGS__)
#define DREL_MC_FE_17(m, x, ...) m(x) DREL_MC_FE_16(m, __VA_ARGS__)
#define DREL_MC_FE_18(m, x, ...) m(x) DREL_MC_FE_17(m, __VA_ARGS__)
#define DREL_MC_FE_19(m, x, ...) m(x) DREL_MC_FE_18(m, __VA_ARGS__)
#define DREL_MC_FE_20(m, x, ...) m(x) DREL_MC_FE_19(m, __VA_ARGS__)
#define DREL_MC_FE_21(m, x, ...) m(x) DREL_MC_FE_20(m, __VA_ARGS__)
#define DREL_MC_FE_22(m, x, ...) m(x) DREL_MC_FE_21(m, __VA_ARGS__)
#define DREL_MC_FE_23(m, x, ...) m(x) DREL_MC_FE_22(m, __VA_ARGS__)
#define DREL_MC_FE_24(m, x, ...) m(x) DREL_MC_FE_23(m, __VA_ARGS__)
#define DREL_MC_FE_25(m, x, ...) m(x) DREL_MC_FE_24(m, __VA_ARGS__)
#define DREL_MC_FE_26(m, x, ...) m(x) DREL_MC_FE_25(m, __VA_ARGS__)
#define DREL_MC_FE_27(m, x, ...) m(x) DREL_MC_FE_26(m, __VA_ARGS__)
#define DREL_MC_FE_28(m, x, ...) m(x) DREL_MC_FE_27(m, __VA_ARGS__)
#define DREL_MC_FE_29(m, x, ...) m(x) DREL_MC_FE_28(m, __VA_ARGS__)
#define DREL_MC_FE_30(m, x, ...) m(x) DREL_MC_FE_29(m, __VA_ARGS__)
#define DREL_MC_FE_31(m, x, ...) m(x) DREL_MC_FE_30(m, __VA_ARGS__)
#define DREL_MC_FE_32(m, x, ...) m(x) DREL_MC_FE_31(m, __VA_ARGS__)
#define DREL_MC_FE_33(m, x, ...) m(x) DREL_MC_FE_32(m, __VA_ARGS__)
#define DREL_MC_FE_34(m, x, ...) m(x) DREL_MC_FE_33(m, __VA_ARGS__)
#define DREL_MC_FE_35(m, x, ...) m(x) DREL_MC_FE_34(m, __VA_ARGS__)
#define DREL_MC_FE_36(m, x, ...) m(x) DREL_MC_FE_35(m, __VA_ARGS__)
#define DREL_MC_FE_37(m, x, ...) m(x) DREL_MC_FE_36(m, __VA_ARGS__)
#define DREL_MC_FE_38(m, x, ...) m(x) DREL_MC_FE_37(m, __VA_ARGS__)
#define DREL_MC_FE_39(m, x, ...) m(x) DREL_MC_FE_38(m, __VA_ARGS__)
#define DREL_MC_FE_40(m, x, ...) m(x) DREL_MC_FE_39(m, __VA_ARGS__)
#define DREL_MC_FE_41(m, x, ...) m(x) DREL_MC_FE_40(m, __VA_ARGS__)
#define DREL_MC_FE_42(m, x, ...) m(x) DREL_MC_FE_41(m, __VA_ARGS__)
#define DREL_MC_FE_43(m, x, ...) m(x) DREL_MC_FE_42(m, __VA_ARGS__)
#define DREL_MC_FE_44(m, x, ...) m(x) DREL_MC_FE_43(m, __VA_ARGS__)
#define DREL_MC_FE_45(m, x, ...) m(x) DREL_MC_FE_44(m, __VA_ARGS__)
#define DREL_MC_FE_46(m, x, ...) m(x) DREL_MC_FE_45(m, __VA_ARGS__)
#define DREL_MC_FE_47(m, x, ...) m(x) DREL_MC_FE_46(m, __VA_ARGS__)
#define DREL_MC_FE_48(m, x, ...) m(x) DREL_MC_FE_47(m, __VA_ARGS__)
// The same ladder with commas between the results, for the name list of a structured binding,
// where a trailing comma would not compile.
#define DREL_MC_FC_1(m, x) m(x)
#define DREL_MC_FC_2(m, x, ...) m(x), DREL_MC_FC_1(m, __VA_ARGS__)
#define DREL_MC_FC_3(m, x, ...) m(x), DREL_MC_FC_2(m, __VA_ARGS__)
#define DREL_MC_FC_4(m, x, ...) m(x), DREL_MC_FC_3(m, __VA_ARGS__)
#define DREL_MC_FC_5(m, x, ...) m(x), DREL_MC_FC_4(m, __VA_ARGS__)
#define DREL_MC_FC_6(m, x, ...) m(x), DREL_MC_FC_5(m, __VA_ARGS__)
#define DREL_MC_FC_7(m, x, ...) m(x), DREL_MC_FC_6(m, __VA_ARGS__)
#define DREL_MC_FC_8(m, x, ...) m(x), DREL_MC_FC_7(m, __VA_ARGS__)
#define DREL_MC_FC_9(m, x, ...) m(x), DREL_MC_FC_8(m, __VA_ARGS__)
#define DREL_MC_FC_10(m, x, ...) m(x), DREL_MC_FC_9(m, __VA_ARGS__)
#define DREL_MC_FC_11(m, x, ...) m(x), DREL_MC_FC_10(m, __VA_ARGS__)
#define DREL_MC_FC_12(m, x, ...) m(x), DREL_MC_FC_11(m, __VA_ARGS__)
#define DREL_MC_FC_13(m, x, ...) m(x), DREL_MC_FC_12(m, __VA_ARGS__)
#define DREL_MC_FC_14(m, x, ...) m(x), DREL_MC_FC_13(m, __VA_ARGS__)
#define DREL_MC_FC_15(m, x, ...) m(x), DREL_MC_FC_14(m, __VA_ARGS__)
#define DREL_MC_FC_16(m, x, ...) m(x), DREL_MC_FC_15(m, __VA_ARGS__)
#define DREL_MC_FC_17(m, x, ...) m(x), DREL_MC_FC_16(m, __VA_ARGS__)
#define DREL_MC_FC_18(m, x, ...) m(x), DREL_MC_FC_17(m, __VA_ARGS__)
#define DREL_MC_FC_19(m, x, ...) m(x), DREL_MC_FC_18(m, __VA_ARGS__)
#define DREL_MC_FC_20(m, x, ...) m(x), DREL_MC_FC_19(m, __VA_ARGS__)
#define DREL_MC_FC_21(m, x, ...) m(x), DREL_MC_FC_20(m, __VA_ARGS__)
#define DREL_MC_FC_22(m, x, ...) m(x), DREL_MC_FC_21(m, __VA_ARGS__)
#define DREL_MC_FC_23(m, x, ...) m(x), DREL_MC_FC_22(m, __VA_ARGS__)
#define DREL_MC_FC_24(m, x, ...) m(x), DREL_MC_FC_23(m, __VA_ARGS__)
#define DREL_MC_FC_25(m, x, ...) m(x), DREL_MC_FC_24(m, __VA_ARGS__)
#define DREL_MC_FC_26(m, x, ...) m(x), DREL_MC_FC_25(m, __VA_ARGS__)
#define DREL_MC_FC_27(m, x, ...) m(x), DREL_MC_FC_26(m, __VA_ARGS__)
#define DREL_MC_FC_28(m, x, ...) m(x), DREL_MC_FC_27(m, __VA_ARGS__)
#define DREL_MC_FC_29(m, x, ...) m(x), DREL_MC_FC_28(m, __VA_ARGS__)
#define DREL_MC_FC_30(m, x, ...) m(x), DREL_MC_FC_29(m, __VA_ARGS__)
#define DREL_MC_FC_31(m, x, ...) m(x), DREL_MC_FC_30(m, __VA_ARGS__)
#define DREL_MC_FC_32(m, x, ...) m(x), DREL_MC_FC_31(m, __VA_ARGS__)
#define DREL_MC_FC_33(m, x, ...) m(x), DREL_MC_FC_32(m, __VA_ARGS__)
#define DREL_MC_FC_34(m, x, ...) m(x), DREL_MC_FC_33(m, __VA_ARGS__)
#define DREL_MC_FC_35(m, x, ...) m(x), DREL_MC_FC_34(m, __VA_ARGS__)
#define DREL_MC_FC_36(m, x, ...) m(x), DREL_MC_FC_35(m, __VA_ARGS__)
#define DREL_MC_FC_37(m, x, ...) m(x), DREL_MC_FC_36(m, __VA_ARGS__)
#define DREL_MC_FC_38(m, x, ...) m(x), DREL_MC_FC_37(m, __VA_ARGS__)
#define DREL_MC_FC_39(m, x, ...) m(x), DREL_MC_FC_38(m, __VA_ARGS__)
#define DREL_MC_FC_40(m, x, ...) m(x), DREL_MC_FC_39(m, __VA_ARGS__)
#define DREL_MC_FC_41(m, x, ...) m(x), DREL_MC_FC_40(m, __VA_ARGS__)
#define DREL_MC_FC_42(m, x, ...) m(x), DREL_MC_FC_41(m, __VA_ARGS__)
#define DREL_MC_FC_43(m, x, ...) m(x), DREL_MC_FC_42(m, __VA_ARGS__)
#define DREL_MC_FC_44(m, x, ...) m(x), DREL_MC_FC_43(m, __VA_ARGS__)
#define DREL_MC_FC_45(m, x, ...) m(x), DREL_MC_FC_44(m, __VA_ARGS__)
#define DREL_MC_FC_46(m, x, ...) m(x), DREL_MC_FC_45(m, __VA_ARGS__)
#define DREL_MC_FC_47(m, x, ...) m(x), DREL_MC_FC_46(m, __VA_ARGS__)
#define DREL_MC_FC_48(m, x, ...) m(x), DREL_MC_FC_47(m, __VA_ARGS__)
// Yields its 49th argument. The callers put the fields in front of the 48 macro names, so the
// number of fields shifts the right name into that place: three fields push FE_3 to position 49.
// To allow more fields, both ladders, this parameter list and the two name lists must grow
// together.
#define DREL_MC_PICK(_1,_2,_3,_4,_5,_6,_7,_8,_9,_10,_11,_12,_13,_14,_15,_16,_17,_18,_19,_20,_21,_22,_23,_24,_25,_26,_27,_28,_29,_30,_31,_32,_33,_34,_35,_36,_37,_38,_39,_40,_41,_42,_43,_44,_45,_46,_47,_48, NAME, ...) NAME
// The names must run downwards from 48 to 1, since the shift by the number of fields selects from
// the end of the list.
#define DREL_MC_EACH(m, ...) DREL_MC_PICK(__VA_ARGS__, DREL_MC_FE_48,DREL_MC_FE_47,DREL_MC_FE_46,DREL_MC_FE_45,DREL_MC_FE_44,DREL_MC_FE_43,DREL_MC_FE_42,DREL_MC_FE_41,DREL_MC_FE_40,DREL_MC_FE_39,DREL_MC_FE_38,DREL_MC_FE_37,DREL_MC_FE_36,DREL_MC_FE_35,DREL_MC_FE_34,DREL_MC_FE_33,DREL_MC_FE_32,DREL_MC_FE_31,DREL_MC_FE_30,DREL_MC_FE_29,DREL_MC_FE_28,DREL_MC_FE_27,DREL_MC_FE_26,DREL_MC_FE_25,DREL_MC_FE_24,DREL_MC_FE_23,DREL_MC_FE_22,DREL_MC_FE_21,DREL_MC_FE_20,DREL_MC_FE_19,DREL_MC_FE_18,DREL_MC_FE_17,DREL_MC_FE_16,DREL_MC_FE_15,DREL_MC_FE_14,DREL_MC_FE_13,DREL_MC_FE_12,DREL_MC_FE_11,DREL_MC_FE_10,DREL_MC_FE_9,DREL_MC_FE_8,DREL_MC_FE_7,DREL_MC_FE_6,DREL_MC_FE_5,DREL_MC_FE_4,DREL_MC_FE_3,DREL_MC_FE_2,DREL_MC_FE_1)(m, __VA_ARGS__)
#define DREL_MC_EACH_COMMA(m, ...) DREL_MC_PICK(__VA_ARGS__, DREL_MC_FC_48,DREL_MC_FC_47,DREL_MC_FC_46,DREL_MC_FC_45,DREL_MC_FC_44,DREL_MC_FC_43,DREL_MC_FC_42,DREL_MC_FC_41,DREL_MC_FC_40,DREL_MC_FC_39,DREL_MC_FC_38,DREL_MC_FC_37,DREL_MC_FC_36,DREL_MC_FC_35,DREL_MC_FC_34,DREL_MC_FC_33,DREL_MC_FC_32,DREL_MC_FC_31,DREL_MC_FC_30,DREL_MC_FC_29,DREL_MC_FC_28,DREL_MC_FC_27,DREL_MC_FC_26,DREL_MC_FC_25,DREL_MC_FC_24,DREL_MC_FC_23,DREL_MC_FC_22,DREL_MC_FC_21,DREL_MC_FC_20,DREL_MC_FC_19,DREL_MC_FC_18,DREL_MC_FC_17,DREL_MC_FC_16,DREL_MC_FC_15,DREL_MC_FC_14,DREL_MC_FC_13,DREL_MC_FC_12,DREL_MC_FC_11,DREL_MC_FC_10,DREL_MC_FC_9,DREL_MC_FC_8,DREL_MC_FC_7,DREL_MC_FC_6,DREL_MC_FC_5,DREL_MC_FC_4,DREL_MC_FC_3,DREL_MC_FC_2,DREL_MC_FC_1)(m, __VA_ARGS__)

// The prefix keeps the bindings apart from the parameters of each_field: Matrix has fields called
// a and b, which would otherwise redeclare them.
#define DREL_MC_BIND(x) b_##x
// The field's own spelling becomes its name in the path, so renaming a field also changes the
// paths and the ignore entries that match it. Values are read through a and b, not through the
// bindings, which serve only to check the count.
#define DREL_MC_CALL(x) f(#x, a.x, b.x);
// The fields of one record, in declaration order. The structured binding
// does not compile unless the list names exactly as many fields as the
// record has.
#define DREL_MC_FIELDS(Type, ...)                                                      \
    template <class F>                                                                 \
    void each_field(const Type& a, const Type& b, F&& f) {                             \
        [[maybe_unused]] const auto& [DREL_MC_EACH_COMMA(DREL_MC_BIND, __VA_ARGS__)] = a; \
        DREL_MC_EACH(DREL_MC_CALL, __VA_ARGS__)                                        \
    }

using namespace model;

// The order within a list is the order in which differences are reported, and with a limit it
// decides which of them are kept. A new field in a record has to be added to its list before this
// compiles again. The check is of the number of names, so a name given twice in place of another
// one would pass it and leave a field out of the comparison.
DREL_MC_FIELDS(HwpVersion, major, minor, build, revision)
DREL_MC_FIELDS(FileHeader, raw_data, version, properties, compressed, encrypted)
DREL_MC_FIELDS(Preview, image, image_format, text)
DREL_MC_FIELDS(ExtraStream, path, data)
DREL_MC_FIELDS(DocumentExtraEntry, name, bytes)
DREL_MC_FIELDS(ReadLoss, section, part, reason)
DREL_MC_FIELDS(RawRecord, tag_id, level, data)
DREL_MC_FIELDS(DocProperties, raw_data, caret_list_id, caret_para_id, caret_char_pos, section_count, page_start_num,
               footnote_start_num, endnote_start_num, picture_start_num, table_start_num, equation_start_num)
DREL_MC_FIELDS(BinDataEntry, raw_data, abs_path, rel_path, extension, attr, id, data_type, compression, status)
DREL_MC_FIELDS(SubstituteFont, name, binary_item_id_ref, embedded_bin_id, is_embedded, font_type)
DREL_MC_FIELDS(FontFace, name, binary_item_id_ref, raw_data, alt_name, default_name, substitute, embedded_bin_id,
               is_embedded, type_info, font_type)
DREL_MC_FIELDS(BorderLine, line_type, width, color)
DREL_MC_FIELDS(SolidFill, background_color, pattern_color, pattern_type)
DREL_MC_FIELDS(GradientFill, kind, angle, center_x, center_y, step, step_center, colors, positions)
DREL_MC_FIELDS(ImageFill, bin_id, brightness, contrast, effect, mode)
DREL_MC_FIELDS(FillInfo, fill_type, solid, gradient, image, alpha)
DREL_MC_FIELDS(BorderFill, raw_data, fill, borders, diagonal, attr, center_line)
DREL_MC_FIELDS(CharShape, raw_data, font_ids, ratios, spacings, rel_sizes, offsets, base_size, attr, shadow_offset_x,
               shadow_offset_y, text_color, underline_color, shade_color, shadow_color, border_fill_id,
               strikeout_color, italic, bold, underline_type, underline_shape, outline_type, shadow_type, emboss,
               engrave, superscript, subscript, strikeout, sym_mark, use_font_space, strikeout_shape, use_kerning)
DREL_MC_FIELDS(TabItem, position, tab_type, leader)
DREL_MC_FIELDS(TabDef, tabs, raw_data, attr, auto_left, auto_right)
DREL_MC_FIELDS(ParaHead, attr, char_shape_id, width_adjust, text_offset, number_format)
DREL_MC_FIELDS(Numbering, level_formats, raw_data, level_heads_xml, heads, level_start_numbers, start_number)
DREL_MC_FIELDS(Bullet, raw_data, bullet_char, check_bullet_char, attr, char_shape_id, image_bullet_id, image_bullet,
               width_adjust, text_offset)
DREL_MC_FIELDS(ParaShape, raw_data, break_latin_word_text, border_spacing, attr1, margin_left, margin_right, indent,
               spacing_before, spacing_after, line_spacing, attr2, attr3, line_spacing2, tab_def_id, num_id,
               border_fill_id, line_spacing_type, head_type, alignment, level)
DREL_MC_FIELDS(Style, name, english_name, raw_data, lang_id, para_shape_id, char_shape_id, kind, next_style_id)
DREL_MC_FIELDS(MemoShape, memo_type, raw_data, id, width, line_color, fill_color, active_color, extra_value, line_type,
               line_width)
DREL_MC_FIELDS(TrackChange, id, type, date, author_id, hide, char_shape_id)
DREL_MC_FIELDS(TrackChangeAuthor, id, name, mark)
DREL_MC_FIELDS(DocInfo, bin_data_list, font_faces, embedded_fonts, border_fills, char_shapes, tab_defs, numberings,
               bullets, para_shapes, styles, extra_records, memo_shapes, track_changes, track_change_authors,
               raw_stream, header_tail_xml, header_version, bullet_count, memo_shape_count, modified)

DREL_MC_FIELDS(CharShapeRef, start, char_shape_id)
DREL_MC_FIELDS(LineSeg, text_start, vertical_pos, line_height, text_height, baseline_distance, line_spacing,
               column_start, segment_width, tag)
DREL_MC_FIELDS(RangeTag, start, end, tag)
DREL_MC_FIELDS(TrackChangeMark, start, end, change_id, deletion)
DREL_MC_FIELDS(FieldRange, start_char_idx, end_char_idx, control_idx)
DREL_MC_FIELDS(FieldEndMarker, char_position, begin_id_ref, field_id, end_data)
DREL_MC_FIELDS(HwpParagraph, text, char_offsets, char_shapes, line_segs, range_tags, track_changes, field_ranges,
               field_end_markers, controls, control_data, raw_extra, tab_ext, char_count, control_mask,
               numbering_restart, numbering_start, para_shape_id, style_id, break_type, break_flags, char_count_msb,
               has_para_text, line_segs_reflowed, line_measured, line_geometry_flag)

DREL_MC_FIELDS(CommonObjAttr, attr, treat_as_char, vert_rel_to, vert_align, horz_rel_to, horz_align, flow_with_text,
               allow_overlap, width_rel_to, height_rel_to, text_wrap, text_flow, vertical_offset, horizontal_offset,
               width, height, z_order, margins, instance_id, prevent_page_break, description, raw_tail)
DREL_MC_FIELDS(Caption, paragraphs, direction, include_margin, width, gap, max_width, vertical_align)

DREL_MC_FIELDS(PageDef, width, height, margin_left, margin_right, margin_top, margin_bottom, margin_header,
               margin_footer, margin_gutter, attr, landscape, binding)
DREL_MC_FIELDS(NoteShape, attr, number_format, placement, numbering, user_symbol, prefix_char, suffix_char,
               start_number, separator_length, separator_margin_top, separator_margin_bottom, note_spacing,
               separator_line_type, separator_line_width, separator_color)
DREL_MC_FIELDS(PageBorderFill, attr, offset_left, offset_right, offset_top, offset_bottom, border_fill_id)
DREL_MC_FIELDS(MasterPage, paragraphs, raw_list_header, apply, text_width, text_height, text_ref, num_ref, is_ext,
               is_optional_page, page_number, ext_flags, overlap, page_front, ext_no_overlap)
DREL_MC_FIELDS(SectionDef, attr, hide_header, hide_footer, hide_master_page, hide_border, hide_fill, hide_empty_line,
               page_starts_on, column_gap, default_tab_stop, outline_numbering_id, page_start_number,
               picture_start_number, table_start_number, equation_start_number, raw_tail, page_def, footnote_shape,
               endnote_shape, page_border_fill, extra_page_border_fills, child_records, master_pages)
DREL_MC_FIELDS(ColumnDef, attr, column_type, column_count, right_to_left, same_width, spacing, widths, gaps,
               explicit_widths, separator_type, separator_width, separator_color)
DREL_MC_FIELDS(CellZone, start_row, start_col, end_row, end_col, border_fill_id)
DREL_MC_FIELDS(HwpCell, paragraphs, col, row, col_span, row_span, width, height, padding, border_fill_id, list_flags,
               has_margin, is_header, vertical_align, text_direction, name, raw_list_header_tail)
DREL_MC_FIELDS(HwpTable, common, raw_ctrl_data, outer_margin, attr, page_break, repeat_header, rows, cols,
               cell_spacing, padding, row_sizes, border_fill_id, zones, raw_table_tail, cells, cell_grid, caption,
               dirty)
DREL_MC_FIELDS(HeaderFooter, apply, attr, vertical_align, paragraphs, raw_ctrl_data, raw_list_header, text_width, text_height,
               text_ref, num_ref)
DREL_MC_FIELDS(Note, number, prefix_char, suffix_char, number_shape, instance_id, paragraphs)
DREL_MC_FIELDS(HiddenComment, paragraphs)
DREL_MC_FIELDS(AutoNumber, number_type, format, superscript, user_symbol, prefix_char, suffix_char, stored_number,
               number)
DREL_MC_FIELDS(NewNumber, number_type, number)
DREL_MC_FIELDS(PageNumberPos, format, position, user_symbol, prefix_char, suffix_char, dash_char)
DREL_MC_FIELDS(PageHide, hide_header, hide_footer, hide_master_page, hide_border, hide_fill, hide_page_number)
DREL_MC_FIELDS(Bookmark, name)
DREL_MC_FIELDS(Hyperlink, target, text)
DREL_MC_FIELDS(Dutmal, main_text, sub_text, size_ratio, style_id, position_bottom, alignment, option)
DREL_MC_FIELDS(CharOverlap, chars, char_shape_ids, border_type, inner_char_size, expansion)
DREL_MC_FIELDS(Equation, common, attr, script, font_size, color, baseline, extra_word, version, font_name,
               raw_ctrl_data, caption)
DREL_MC_FIELDS(Field, ctrl_id, field_type, attr, extra_attr, command, id, memo_index, name, memo_paragraphs,
               hwpx_texts)
DREL_MC_FIELDS(FormObject, form_type, raw_ctrl_header, child_records, text_code, name, caption, text, width, height,
               fore_color, back_color, value, enabled, properties)
DREL_MC_FIELDS(UnknownControl, ctrl_id, raw_ctrl_header, child_records, text_code)

DREL_MC_FIELDS(Point, x, y)
DREL_MC_FIELDS(Matrix, a, b, c, d, e, f)
DREL_MC_FIELDS(ShapeComponent, ctrl_id, id_doubled, offset_x, offset_y, group_level, local_version, org_width,
               org_height, cur_width, cur_height, flags, horz_flip, vert_flip, rotation, rotation_center_x,
               rotation_center_y, matrix, raw_matrix, rotate_image)
DREL_MC_FIELDS(ShapeBorderLine, color, width, attr, outline_style)
DREL_MC_FIELDS(ShapeShadow, kind, color, offset_x, offset_y, alpha)
DREL_MC_FIELDS(DrawText, paragraphs, list_attr, vert_align, margins, max_width, link_id, next_link_id, raw)
DREL_MC_FIELDS(DrawingObjAttr, component, line, fill, shadow, instance_id, text_box, caption)
DREL_MC_FIELDS(ConnectorPoint, x, y, kind)
DREL_MC_FIELDS(Connector, kind, start_subject_id, start_subject_index, end_subject_id, end_subject_index,
               control_points, raw)
DREL_MC_FIELDS(LineShape, common, drawing, start, end, is_reverse_hv, connector)
DREL_MC_FIELDS(RectangleShape, common, drawing, round_ratio, x, y)
DREL_MC_FIELDS(EllipseShape, common, drawing, attr, center, axis1, axis2, start1, end1, start2, end2)
DREL_MC_FIELDS(ArcShape, common, drawing, arc_type, center, axis1, axis2)
DREL_MC_FIELDS(PolygonShape, common, drawing, points)
DREL_MC_FIELDS(CurveShape, common, drawing, points, segment_types)
DREL_MC_FIELDS(GroupShape, common, component, children, caption)
DREL_MC_FIELDS(ChartSeries, name, categories, values, color)
DREL_MC_FIELDS(ChartCategoryAxis, categories, title)
DREL_MC_FIELDS(ChartValueAxis, minimum, maximum, title)
DREL_MC_FIELDS(ChartShape, common, drawing, chart_type, series, raw_chart_data, chart_xml, category_axis, value_axis,
               title, legend_shown, legend_position, paragraphs)
DREL_MC_FIELDS(OlePreviewPicture, bytes, format)
DREL_MC_FIELDS(OleShape, common, drawing, extent_x, extent_y, bin_data_id, object_kind, flags, raw, preview,
               paragraphs)
DREL_MC_FIELDS(XyTexts, x, y)
DREL_MC_FIELDS(EffectsColor::Rgb, r, g, b)
DREL_MC_FIELDS(EffectsColor, type, scheme_idx, system_idx, preset_idx, rgb)
DREL_MC_FIELDS(PictureShadowEffect, style, alpha, radius, direction, distance, align_style, rotation_style, skew,
               scale, effects_color)
DREL_MC_FIELDS(Picture, common, component, border, image_rect, crop, inner_margins, brightness, contrast, effect,
               bin_data_id, border_alpha, instance_id, alpha, dim_width, dim_height, raw, caption, href,
               shadow_effect)

DREL_MC_FIELDS(Section, section_def, paragraphs, raw_stream, tail_records)
DREL_MC_FIELDS(HwpDocument, header, doc_properties, doc_info, sections, preview, bin_data_contents, extra_streams,
               extra_entries, read_losses)

// ---- the walk -------------------------------------------------------------

template <class T>
concept Described = requires(const T& v) { each_field(v, v, [](std::string_view, const auto&, const auto&) {}); };

// Byte containers are recognised as a whole so that two differing blobs give one entry with the
// first differing position, not one entry for each byte.
template <class T>
concept ByteBlob = std::same_as<T, Bytes> || std::same_as<T, ByteSlice> || std::same_as<T, platform::SharedSpan>;

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};
// OptionalBox is handled like std::optional, since the walk needs only has_value and dereferencing
// from either.
template <class T>
struct IsOptional<OptionalBox<T>> : std::true_type {};

template <class T>
struct IsVariant : std::false_type {};
template <class... T>
struct IsVariant<std::variant<T...>> : std::true_type {};

template <class T>
struct IsBox : std::false_type {};
template <class T>
struct IsBox<Box<T>> : std::true_type {};

template <class T>
struct IsSharedPtr : std::false_type {};
template <class T>
struct IsSharedPtr<std::shared_ptr<T>> : std::true_type {};

// These overloads bring the three byte containers to one span type for the comparison. The span is
// a view: it holds only as long as the argument lives.
std::span<const uint8_t> blob_bytes(const Bytes& b) { return b; }
std::span<const uint8_t> blob_bytes(const ByteSlice& b) { return b.span(); }
std::span<const uint8_t> blob_bytes(const platform::SharedSpan& b) { return b.bytes(); }

// Renders a text for a difference entry: control characters below 0x20 as hex escapes, quotes and
// backslashes with a backslash before them, and the rest copied byte for byte from the source. A
// line feed becomes \x0a, which keeps the entry on one line.
std::string quoted(std::string_view s) {
    constexpr size_t kShown = 60;
    std::string out = "\"";
    // `at` is a byte position that decode_utf8 moves on, and `n` counts the characters shown.
    // Counting characters lets a cut fall between two of them and not inside a multi-byte
    // sequence.
    size_t at = 0, n = 0;
    while (at < s.size() && n < kShown) {
        const size_t from = at;
        const char32_t c = base::decode_utf8(s, at);
        if (c < 0x20) out += fmt::format("\\x{:02x}", uint32_t(c));
        else if (c == '"' || c == '\\') out += fmt::format("\\{}", char(c));
        else out.append(s.substr(from, at - from));
        ++n;
    }
    // Bytes left over mean that the text was cut at 60 characters; a text of exactly 60 gets no
    // dots.
    if (at < s.size()) out += "...";
    out += "\"";
    return out;
}

// Gives a scalar or a string as text for a difference entry.
template <class T>
std::string value_text(const T& v) {
    // The order of the tests matters: bool and char32_t are integral types too and would print as
    // plain numbers if that test came first. A char32_t of 0x41 prints as U+0041. Enums show their
    // number, and the widening cast makes character-sized integers print as numbers as well.
    // Whatever is left must convert to a string view.
    if constexpr (std::is_same_v<T, bool>) return v ? "true" : "false";
    else if constexpr (std::is_same_v<T, char32_t>) return fmt::format("U+{:04X}", uint32_t(v));
    else if constexpr (std::is_enum_v<T>) return fmt::to_string(static_cast<int64_t>(v));
    else if constexpr (std::is_integral_v<T>) return fmt::to_string(static_cast<int64_t>(v));
    else if constexpr (std::is_floating_point_v<T>) return fmt::format("{}", v);
    else return quoted(v);
}

// Called once for each side of a differing pair, with `expected_side` choosing which one to
// describe. Blobs 01 02 03 and 01 05 give "3 bytes, [1]=02" and "2 bytes, [1]=05".
std::string blob_difference_text(std::span<const uint8_t> a, std::span<const uint8_t> b, bool expected_side) {
    const size_t n = std::min(a.size(), b.size());
    size_t i = 0;
    while (i < n && a[i] == b[i]) ++i;
    const auto& mine = expected_side ? a : b;
    // When one blob is the beginning of the other, the shorter side has no byte at the first
    // difference and shows its size alone: 01 02 03 against 01 02 gives "3 bytes, [2]=03" and "2
    // bytes".
    return i < mine.size() ? fmt::format("{} bytes, [{}]={:02x}", mine.size(), i, mine[i])
                           : fmt::format("{} bytes", mine.size());
}

// f(alternative of a, the same alternative of b); the two hold the same index.
template <class V, class F, size_t... I>
void visit_pair(const V& a, const V& b, F&& f, std::index_sequence<I...>) {
    ((a.index() == I ? (f(std::get<I>(a), std::get<I>(b)), 0) : 0), ...);
}
template <class V, class F>
void visit_pair(const V& a, const V& b, F&& f) {
    // Calls f with the same type on both sides, unlike std::visit over two variants, which would
    // need f to compile for every mixture of alternatives. The caller must have checked that the
    // indexes agree, since std::get throws when b holds another one.
    visit_pair(a, b, f, std::make_index_sequence<std::variant_size_v<V>>{});
}

// Agreement to single precision: within eight units in the last place of
// a float, or a thousandth (a value composed of single-precision parts, such
// as a matrix of an object in a group, strays by the rounding of its largest
// part: a translation of thousands of HWPUNIT by a few thousandths).
bool single_precision_equal(double a, double b) {
    // Must come first: two equal infinities have NaN as their difference and would fail the test
    // below. A NaN on either side does not count as equal.
    if (a == b) return true;
    const double scale = std::max(std::abs(a), std::abs(b));
    // Eight float units come to about 9.5e-7 of the larger value. At 7200 that allows roughly
    // 0.0069; at 100 it would be 0.000095, so the fixed thousandth applies instead. The fixed part
    // governs up to a magnitude of about 1049.
    return std::abs(a - b) <= std::max(scale * 8.0 * double(std::numeric_limits<float>::epsilon()), 1e-3);
}

// Carries out the comparison. path_ names the value now being compared; each function that
// lengthens it cuts it back before returning, so that the next sibling starts from the right
// parent. The options and the result list are held by reference and must outlive the walk.
class Walk {
public:
    Walk(const ModelCompareOptions& options, std::vector<ModelDifference>& out) : options_(options), out_(out) {}

    // Checked before work is started as well as before an entry is added, so a walk over large
    // documents ends soon after the limit is reached. A limit of 0 therefore gives no differences
    // at all.
    bool full() const { return out_.size() >= options_.limit; }

    // Compares one named field: extends the path, asks the ignore rules and hands the pair to the
    // matching `value` overload.
    template <class T>
    void field(std::string_view name, const T& a, const T& b) {
        if (full()) return;
        // Holds for the expected side only: with the option set, an expected paragraph without
        // line segments agrees with whatever the actual one has, while expected segments missing
        // from the actual side are still reported.
        if constexpr (std::is_same_v<T, std::vector<LineSeg>>)
            if (options_.unstored_lines_agree && name == "line_segs" && a.empty()) return;
        // Remembering the length is enough to restore the path, with no copy of the string at each
        // level.
        const size_t mark = path_.size();
        // Fields of the document itself start the path, so they get no leading dot.
        if (!path_.empty()) path_ += '.';
        path_ += name;
        // The path must already end in this field, because both the dotted entries and the
        // callback look at it. Ignoring a field leaves out everything beneath it.
        if (!ignored(name) && (!options_.ignore || !options_.ignore(path_))) value(a, b);
        path_.resize(mark);
    }

private:
    // A plain entry names the field wherever it stands; one with a dot or
    // brackets ("tab_defs[].attr") names it by the end of its field class.
    bool ignored(std::string_view name) const {
        for (const auto& entry : options_.ignored_fields) {
            // A plain name such as "raw_data" matches in each record that has a field of that
            // name, at whatever depth.
            if (entry == name) return true;
            const size_t dot = entry.rfind('.');
            // Compares the last part before building the field class, which would otherwise be
            // made for each field and entry.
            if (dot == std::string::npos || std::string_view(entry).substr(dot + 1) != name) continue;
            const std::string cls = field_class(path_);
            // For the path "doc_info.tab_defs[3].attr" the class is "doc_info.tab_defs[].attr",
            // which ends in the entry "tab_defs[].attr" right after a dot. The dot keeps the entry
            // from matching the tail of a longer name. The size test comes first because the index
            // would otherwise run below zero.
            if (cls == entry || (cls.size() > entry.size() && cls.ends_with(entry) &&
                                 cls[cls.size() - entry.size() - 1] == '.'))
                return true;
        }
        return false;
    }

    void differ(std::string expected, std::string actual) {
        // Tested again here because a caller can add one entry and then go on to its parts, as
        // `range` does after reporting the counts.
        if (!full()) out_.push_back(ModelDifference{path_, std::move(expected), std::move(actual)});
    }

    // Elements are not checked against the ignore rules themselves; those apply to the list as a
    // field and to the fields inside its elements.
    template <class T>
    void element(size_t i, const T& a, const T& b) {
        if (full()) return;
        const size_t mark = path_.size();
        path_ += fmt::format("[{}]", i);
        value(a, b);
        path_.resize(mark);
    }

    // Reports a difference in length as one entry and then compares the pairs both lists have.
    // Lists of 3 and 5 items give "3 items" against "5 items", followed by whatever differs at
    // places 0 to 2. Pairing is by position, so one item inserted at the front can make the later
    // pairs differ too.
    template <class Ra, class Rb>
    void range(const Ra& a, const Rb& b) {
        const size_t na = std::ranges::size(a), nb = std::ranges::size(b);
        if (na != nb) differ(fmt::format("{} items", na), fmt::format("{} items", nb));
        auto ia = std::ranges::begin(a);
        // The iterators are advanced beside the index, so the container need not offer access by
        // position.
        auto ib = std::ranges::begin(b);
        for (size_t i = 0; i < std::min(na, nb) && !full(); ++i, ++ia, ++ib) element(i, *ia, *ib);
    }

    // Overloads for particular types are preferred to the template below when the types match
    // exactly. Controls of different kinds have no fields to set against each other, so the two
    // kind names are the whole entry.
    void value(const Control& a, const Control& b) {
        if (a.kind() != b.kind()) {
            differ(std::string(control_kind_name(a.kind())), std::string(control_kind_name(b.kind())));
            return;
        }
        // Goes through `field` with the kind's name, which makes the kind a step of the path and
        // lets ignore rules name it.
        visit_pair(a.value, b.value, [&](const auto& x, const auto& y) { field(control_kind_name(a.kind()), x, y); });
    }

    void value(const ShapeObject& a, const ShapeObject& b) {
        // Indexed by the number of the kind without a range check, so the names must follow the
        // order of ShapeKind and a new kind needs its name here.
        static constexpr std::string_view kNames[] = {"Line",  "Rectangle", "Ellipse", "Arc",   "Polygon",
                                                      "Curve", "Group",     "Picture", "Chart", "Ole"};
        const auto ka = size_t(a.kind()), kb = size_t(b.kind());
        if (ka != kb) {
            differ(std::string(kNames[ka]), std::string(kNames[kb]));
            return;
        }
        // Equal kinds mean equal alternatives, which visit_pair requires. The path gets the kind
        // as a step, as in "Rectangle.round_ratio".
        visit_pair(a.value, b.value, [&](const auto& x, const auto& y) { field(kNames[ka], x, y); });
    }

    // Written by hand because the bytes are obtained through a method and not as a plain field,
    // which the field lists cannot express.
    void value(const BinDataContent& a, const BinDataContent& b) {
        field("bin_data_id", a.bin_data_id, b.bin_data_id);
        field("extension", a.extension, b.extension);
        // Avoids fetching the bytes when no more entries can be taken.
        if (full()) return;
        const SharedBytes x = a.bin_data_shared_bytes(), y = b.bin_data_shared_bytes();
        const size_t mark = path_.size();
        // Gives the bytes a place in the path. The name is not passed through `field`, so the
        // ignore callback is what can leave them out, by a path ending in ".data".
        path_ += ".data";
        if (!options_.ignore || !options_.ignore(path_))
            if (!(*x == *y)) differ(blob_difference_text(*x, *y, true), blob_difference_text(*x, *y, false));
        path_.resize(mark);
    }

    // Walked like a list so that an entry names the position that differs.
    void value(const CharOffsets& a, const CharOffsets& b) { range(a, b); }

    void value(const std::unordered_map<std::string, std::string>& a,
               const std::unordered_map<std::string, std::string>& b) {
        // The order of an unordered_map is unspecified and may differ between two equal maps;
        // sorted copies give the entries a stable order.
        const std::map<std::string, std::string> x(a.begin(), a.end()), y(b.begin(), b.end());
        for (const auto& [k, v] : x) {
            auto it = y.find(k);
            // A key the actual side lacks is compared with the text "(none)", so it shows up as an
            // ordinary difference of strings under that key.
            field(k, v, it == y.end() ? std::string("(none)") : it->second);
        }
        // Keys found only on the actual side follow after the others; the shared ones were
        // compared in the first loop.
        for (const auto& [k, v] : y)
            if (!x.contains(k)) field(k, std::string("(none)"), v);
    }

    // Chooses the comparison by type, at compile time. The order of the branches counts: strings
    // and byte containers must be caught before the general list branch, which would compare them
    // item by item. Optionals, boxes, shared pointers and plain variants add no step to the path,
    // so the value inside is reported under the name of the field that holds it.
    template <class T>
    void value(const T& a, const T& b) {
        if constexpr (Described<T>) {
            each_field(a, b, [this](std::string_view name, const auto& x, const auto& y) { field(name, x, y); });
        } else if constexpr (ByteBlob<T>) {
            const auto x = blob_bytes(a), y = blob_bytes(b);
            if (!std::ranges::equal(x, y)) differ(blob_difference_text(x, y, true), blob_difference_text(x, y, false));
        } else if constexpr (IsOptional<T>::value) {
            // When one side holds a value and the other does not, the entry says so and the value
            // itself is not shown. Two absent values agree.
            if (a.has_value() != b.has_value()) differ(a.has_value() ? "present" : "absent", b.has_value() ? "present" : "absent");
            else if (a.has_value()) value(*a, *b);
        } else if constexpr (IsBox<T>::value) {
            value(*a, *b);
        } else if constexpr (IsSharedPtr<T>::value) {
            using E = typename T::element_type;
            if constexpr (std::is_same_v<std::remove_const_t<E>, Bytes>) {
                // Shared bytes are compared by content, so two separate copies of the same data
                // agree, as do two null pointers.
                if (bool(a) != bool(b)) differ(a ? "present" : "absent", b ? "present" : "absent");
                else if (a) value(*a, *b);
            }
            // Shared run-time state (loaded fonts) is not document content.
        } else if constexpr (IsVariant<T>::value) {
            // Without names for the alternatives, the entry gives their index numbers.
            if (a.index() != b.index()) {
                differ(fmt::format("alternative {}", a.index()), fmt::format("alternative {}", b.index()));
                return;
            }
            visit_pair(a, b, [&](const auto& x, const auto& y) { value(x, y); });
        } else if constexpr (std::is_same_v<T, std::string>) {
            if (a != b) differ(value_text(a), value_text(b));
        } else if constexpr (std::ranges::sized_range<T>) {
            range(a, b);
        } else if constexpr (std::is_floating_point_v<T>) {
            // The negated form makes a NaN count as a difference under either rule, even against
            // another NaN.
            if (!(options_.single_precision_floats ? single_precision_equal(a, b) : a == b))
                differ(value_text(a), value_text(b));
        } else {
            if (!(a == b)) differ(value_text(a), value_text(b));
        }
    }

    const ModelCompareOptions& options_;
    std::vector<ModelDifference>& out_;
    // The dotted path of the current value, empty at the document, for instance
    // "sections[0].paragraphs[4].text".
    std::string path_;
};

}  // namespace

// Returns the differences in walking order, at most `limit` of them; an empty list means that
// nothing outside the ignored fields differed.
std::vector<ModelDifference> compare_models(const model::HwpDocument& expected, const model::HwpDocument& actual,
                                            const ModelCompareOptions& options) {
    if (options.across_formats) {
        // Normalising changes a document in place, so it works on copies and leaves the caller's
        // two documents as they were.
        model::HwpDocument a = expected, b = actual;
        normalise_across_formats(a);
        normalise_across_formats(b);
        ModelCompareOptions within = options;
        // Clearing the flag lets the call below take the direct path, so the recursion goes one
        // level deep. The other two settings are switched on whatever the caller chose, while the
        // ignore rules and the limit are kept.
        within.across_formats = false;
        within.single_precision_floats = true;
        within.unstored_lines_agree = true;
        return compare_models(a, b, within);
    }
    std::vector<ModelDifference> out;
    Walk walk(options, out);
    // Starts at the document's fields and not at the document, so the paths begin with names such
    // as "doc_info".
    each_field(expected, actual, [&walk](std::string_view name, const auto& x, const auto& y) { walk.field(name, x, y); });
    return out;
}

namespace {

using namespace model;

// ---- the form two formats share -----------------------------------------------

std::string lower_ascii(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

// Numbers the embedded items by extension and content, starting at 1, so that two documents
// holding the same items in another order or under other ids give them the same numbers. It keeps
// a reference to the document's list and finds items by their place in it, so it serves only while
// that list is alive and unchanged.
class BinDataNumbering {
public:
    explicit BinDataNumbering(const HwpDocument& doc) : contents_(doc.bin_data_contents) {
        const size_t n = contents_.size();
        bytes_.reserve(n);
        // Fetches the bytes once and keeps them, since the sort below looks at the same item many
        // times.
        for (const auto& c : contents_) bytes_.push_back(c.bin_data_shared_bytes());
        // Sorts positions and not the items, because the results are stored by original place.
        std::vector<size_t> order(n);
        for (size_t i = 0; i < n; ++i) order[i] = i;
        auto less = [&](size_t x, size_t y) {
            // The extension is compared in lower case, so "PNG" and "png" count as one, and the
            // bytes decide between items with the same extension.
            const std::string ex = lower_ascii(contents_[x].extension), ey = lower_ascii(contents_[y].extension);
            if (ex != ey) return ex < ey;
            return std::ranges::lexicographical_compare(*bytes_[x], *bytes_[y]);
        };
        std::stable_sort(order.begin(), order.end(), less);
        // Items of the same content are one item: they share a number.
        rank_.assign(n, 0);
        size_t number = 0;
        for (size_t r = 0; r < n; ++r) {
            // In sorted order an item is either greater than the one before or equal to it, so a
            // false result means the same content. Items png A, jpg B, PNG A sort as B, A, A and
            // get the numbers 2, 1, 2 in list order.
            if (r == 0 || less(order[r - 1], order[r])) ++number;
            // References are 16 bits wide here; items numbered beyond 65535 would share that last
            // number.
            rank_[order[r]] = static_cast<uint16_t>(std::min<size_t>(number, 0xFFFF));
        }
    }

    // The number of the item a reference names, found the way pages find
    // it (by place in the list first, then by id); 0 for none.
    uint16_t of_reference(uint32_t ref) const {
        // Zero means no item, and it has to be ruled out before 1 is subtracted. With three items,
        // reference 2 names the second in the list, while reference 7 lies outside it and is
        // looked up as an id.
        if (ref == 0) return 0;
        if (ref - 1 < contents_.size()) return rank_[ref - 1];
        return of_id(ref);
    }
    // The number of the item with that id; 0 for none.
    uint16_t of_id(uint32_t id) const {
        // With duplicate ids the first item in the list wins.
        for (size_t i = 0; i < contents_.size(); ++i)
            if (contents_[i].bin_data_id == id) return rank_[i];
        return 0;
    }
    // Takes a place in the list, counted from 0 and not checked, as opposed to the references and
    // ids above.
    uint16_t rank(size_t content) const { return rank_[content]; }

private:
    const std::vector<BinDataContent>& contents_;
    std::vector<SharedBytes> bytes_;
    std::vector<uint16_t> rank_;
};

// The result is in the new numbering, so a fill must pass through here once: a second pass would
// take the new number for a reference and could name another item.
void renumber_fill(FillInfo& fill, const BinDataNumbering& n) {
    if (fill.image) fill.image->bin_id = n.of_reference(fill.image->bin_id);
}

// A group member's placement is its component's: HWP 5 stores no object
// attributes for members, and the HWPX reader takes them from the member's
// offset and size.
void place_member(ShapeObject& s) {
    const ShapeComponent& sc = s.component();
    CommonObjAttr& c = s.common();
    c.horizontal_offset = sc.offset_x;
    c.vertical_offset = sc.offset_y;
    // A current size of 0 falls back to the original size, for each dimension on its own.
    c.width = sc.cur_width != 0 ? sc.cur_width : sc.org_width;
    c.height = sc.cur_height != 0 ? sc.cur_height : sc.org_height;
}

// Brings the parts of a definition that the formats store differently to one form. It runs on the
// section's own definition and on the copy among the paragraph controls.
void normalise_section_def(SectionDef& def) {
    // The bits the HWP 5 writer rebuilds from the flags and master pages.
    def.attr &= 0x1FC7FFE0u;
    // A page number of 0 and an absent one are treated as the same thing.
    for (auto& mp : def.master_pages)
        if (mp.page_number == 0u) mp.page_number.reset();
    // HWP 5 stores three page borders (both sides, even, odd); where a
    // document holds fewer, the writer repeats the first.
    while (def.extra_page_border_fills.size() < 2) def.extra_page_border_fills.push_back(def.page_border_fill);
}

// The object bits no field of the record holds; the rest the decoded fields
// beside it hold. A word naming no numbering kind stands for the object's
// own (`own`, 0 for a drawing object or a group member): an object built
// without a stored word holds none.
void keep_unfielded_bits(CommonObjAttr& c, uint32_t own = 0) {
    // 1, 2, 20, the numbering kind (26-28), 30 and 31; bit 29, the
    // caption's presence, the caption holds.
    c.attr &= 0x2u | kObjAffectsLineSpacing | kObjProtectsSize | 0xDC000000u;
    // Fills in the kind when bits 26 and 27 are both clear: own = 2 sets 0x08000000. A kind
    // already stored there stays, and own = 0 changes nothing.
    if (((c.attr >> 26) & 3) == 0) c.attr |= own << 26;
}

// The mark that an image turns with its object draws nothing where the
// object, and every group holding it, is not turned; HWP 5 holds no mark.
void drop_idle_turning_mark(ShapeComponent& c, bool group_turned) {
    if (!group_turned && c.rotation == 0) c.rotate_image = false;
}

// Normalises a shape and, for a group, its members down through the nested groups. `member` tells
// that the shape lies in a group, `group_turned` that at least one group around it is rotated.
void normalise_object(ShapeObject& s, const BinDataNumbering& n, bool member = false, bool group_turned = false) {
    // A picture that stands on its own has numbering kind 1; the same picture inside a group has
    // none.
    keep_unfielded_bits(s.common(), s.kind() == ShapeKind::Picture && !member ? 1 : 0);
    drop_idle_turning_mark(s.component(), group_turned);
    if (auto* pic = s.get_if<Picture>()) {
        pic->bin_data_id = n.of_reference(pic->bin_data_id);
        // A picture without an instance id of its own takes the one of its object attributes, so a
        // side that stores the number once agrees with a side that stores it twice.
        if (pic->instance_id == 0) pic->instance_id = pic->common.instance_id;
        // The steps below deal with OLE objects, drawing attributes and groups, none of which a
        // picture needs.
        return;
    }
    if (auto* ole = s.get_if<OleShape>()) ole->bin_data_id = n.of_reference(ole->bin_data_id);
    // Not every kind has drawing attributes, a group being one that keeps its component directly,
    // so the pointer is tested.
    if (auto* d = s.drawing()) {
        renumber_fill(d->fill, n);
        if (d->instance_id == 0) d->instance_id = s.common().instance_id;
    }
    if (auto* g = s.get_if<GroupShape>())
        for (auto& child : g->children) {
            place_member(child);
            // Once a group is turned, the flag stays true for everything beneath it, even for
            // groups inside that are not turned themselves.
            normalise_object(child, n, true, group_turned || g->component.rotation != 0);
        }
}

// Normalises one paragraph and its controls. It does not go into paragraphs nested in tables or
// boxes; the deep walk in normalise_across_formats calls it for those.
void normalise_paragraph(HwpParagraph& p, const BinDataNumbering& n) {
    // A marker with field_id 0 may hold its number in end_data; swapping moves it over, and does
    // nothing when both are 0.
    for (auto& m : p.field_end_markers)
        if (m.field_id == 0) std::swap(m.field_id, m.end_data);
    // A section's definition and its first column definition lead its first
    // paragraph in either order; HWPX writes the definition first.
    if (p.controls.size() >= 2 && p.controls[0].kind() == ControlKind::ColumnDef &&
        p.controls[1].kind() == ControlKind::SectionDef) {
        // Field ranges refer to controls by index, so the indexes have to follow the swap: the
        // exclusive or turns 0 into 1 and 1 into 0, and those from 2 upwards stay.
        std::swap(p.controls[0], p.controls[1]);
        for (auto& r : p.field_ranges)
            if (r.control_idx < 2) r.control_idx ^= 1;
    }
    for (auto& c : p.controls) {
        if (auto* def = c.section_def()) {
            // The section holds its master pages; the definition's own copy is
            // the HWP 5 reader's.
            def->master_pages.clear();
            normalise_section_def(*def);
        }
        if (auto* pic = c.picture()) {
            // A picture held directly as a control gets the same treatment as one inside a shape
            // object that is not in a group: numbering kind 1, and no group that could turn it.
            keep_unfielded_bits(pic->common, 1);
            drop_idle_turning_mark(pic->component, false);
            pic->bin_data_id = n.of_reference(pic->bin_data_id);
            if (pic->instance_id == 0) pic->instance_id = pic->common.instance_id;
        } else if (auto* table = c.table()) {
            // Tables pass numbering kind 2 and equations kind 3, for words in which none is
            // stored.
            keep_unfielded_bits(table->common, 2);
        } else if (auto* eq = c.equation()) {
            keep_unfielded_bits(eq->common, 3);
        } else if (auto* shape = c.shape()) {
            normalise_object(*shape, n);
        } else if (auto* f = c.field()) {
            // Both conditions are needed: a field of a known type keeps its control id, and so
            // does an unknown one with another id.
            if (f->field_type == FieldType::Unknown && f->ctrl_id == make_ctrl_id("%unk")) f->ctrl_id = 0;
        } else if (auto* a = c.auto_number()) {
            // Clears the stored total on both sides, so a page count that differs does not show up
            // as a difference.
            if (a->number_type == NumberType::TotalPage) a->number = 0;
        } else if (auto* col = c.column_def()) {
            // Rebuilt from the decoded fields on both sides, so the word can differ only where
            // those fields do.
            col->attr = compose_column_def_attr(*col);
        } else if (auto* hf = c.header_footer()) {
            // The low two bits are the pages it applies to (3 reads as both),
            // which `apply` holds; the package stores no word.
            hf->attr = (hf->attr & ~3u) | uint32_t(hf->apply);
        }
    }
}

}  // namespace

namespace {

// The tail of a paragraph header past its first 12 bytes as the HWP 5 writer
// writes it, with the counts it takes from the paragraph's lists (runs,
// range tags, line segments: the lists themselves are compared) left 0. A
// header that ends before the instance id gets a zero one.
void written_para_header_extra(HwpParagraph& p) {
    // A tail shorter than ten bytes is replaced by ten zeros. A longer one keeps its bytes from
    // the sixth on behind six zeros: a 14-byte tail stays 14 bytes long and loses only its first
    // six values.
    Bytes extra(10, 0);
    if (p.raw_extra.size() >= 10) {
        extra.resize(6);
        extra.insert(extra.end(), p.raw_extra.begin() + 6, p.raw_extra.end());
    }
    p.raw_extra = ByteSlice(std::move(extra));
}

// A section definition's tail as written: a definition read without one
// gets ten zero bytes; the extended master-page count at bytes 2-5 is
// rebuilt from the master pages (compared themselves).
void written_section_def_tail(SectionDef& d) {
    // Tails of one to five bytes stay as they are, since they do not reach the end of the count at
    // bytes 2 to 5.
    if (d.raw_tail.empty()) d.raw_tail.assign(10, 0);
    if (d.raw_tail.size() >= 6) std::fill(d.raw_tail.begin() + 2, d.raw_tail.begin() + 6, uint8_t{0});
}

// A text box list header's tail as written: the link ids (compared as
// fields) then what follows them; a box read without a tail, or linked
// with one too short to hold the ids, gets the ids and five zero bytes.
void written_text_box_tail(DrawText& t) {
    const bool linked = t.link_id != 0 || t.next_link_id != 0;
    // The ids take the first eight bytes, which are cleared because link_id and next_link_id are
    // compared on their own. A tail of one to seven bytes on a box that is not linked is left
    // alone.
    if (t.raw.size() >= 8) std::fill(t.raw.begin(), t.raw.begin() + 8, uint8_t{0});
    else if (linked || t.raw.empty()) t.raw.assign(13, 0);
}

// Reaches the text boxes of shapes inside groups by calling itself on the children. It changes the
// list header's tail, not the paragraphs in the box.
void written_shape_tails(ShapeObject& s) {
    if (auto* d = s.drawing(); d && d->text_box) written_text_box_tail(*d->text_box);
    if (auto* g = s.get_if<GroupShape>())
        for (auto& child : g->children) written_shape_tails(child);
}

}  // namespace

// Brings the raw tails of a document to what the HWP 5 writer would produce, changing it in place.
// It is meant for a document whose raw tails are to be compared with written ones, and leaves the
// decoded fields alone.
void normalise_written_from_model(model::HwpDocument& doc) {
    auto visit = [](HwpParagraph& p) {
        written_para_header_extra(p);
        for (auto& c : p.controls) {
            if (auto* def = c.section_def()) written_section_def_tail(*def);
            if (auto* shape = c.shape()) written_shape_tails(*shape);
        }
    };
    for (auto& s : doc.sections) {
        // The section holds its definition apart from the control in the first paragraph, and the
        // paragraph walk reaches the latter, so both are handled. Master pages have paragraphs of
        // their own and are walked separately.
        written_section_def_tail(s.section_def);
        model::for_each_paragraph_deep(s.paragraphs, visit);
        for (auto& mp : s.section_def.master_pages) model::for_each_paragraph_deep(mp.paragraphs, visit);
    }
}

// Changes a document in place to the form both formats can express. Order matters: the OLE step
// comes before the numbering, the references are translated next, and the lists of items are
// reordered at the end, when no more lookups are needed. It is not meant to run twice on one
// document, because each reference must be translated exactly once.
void normalise_across_formats(model::HwpDocument& doc) {
    using namespace model;
    // An OLE object's compound file is a storage entry in HWP 5 and an item
    // of its own in a package, which the HWP 5 export makes a storage again.
    core::store_ole_objects_in_storages(doc);
    // Built after the OLE step, which may alter the stored items, because the numbers depend on
    // the bytes as they then are.
    const BinDataNumbering n(doc);
    auto& info = doc.doc_info;
    for (auto& faces : info.font_faces)
        for (auto& f : faces) {
            // Fonts name their item by id, so the lookup skips the search by place that fills and
            // pictures use.
            if (f.embedded_bin_id) f.embedded_bin_id = n.of_id(*f.embedded_bin_id);
            if (f.substitute && f.substitute->embedded_bin_id)
                f.substitute->embedded_bin_id = n.of_id(*f.substitute->embedded_bin_id);
        }
    // Fills occur both here and in drawing objects, and the same function translates the image
    // reference in each.
    for (auto& bf : info.border_fills) renumber_fill(bf.fill, n);
    // The word the writers build from the decoded fields (a reader that
    // stores none, as HWP 3's, leaves it 0).
    for (auto& ps : info.para_shapes) ps.attr1 = compose_para_shape_attr1(ps);
    auto visit = [&](HwpParagraph& p) { normalise_paragraph(p, n); };
    for (auto& s : doc.sections) {
        // Paragraph controls include a copy of the section definition whose master pages are
        // cleared during this walk; the section's own master pages are walked next, and its
        // definition is normalised last.
        model::for_each_paragraph_deep(s.paragraphs, visit);
        for (auto& mp : s.section_def.master_pages) model::for_each_paragraph_deep(mp.paragraphs, visit);
        normalise_section_def(s.section_def);
    }

    // A package may hold its preview as plain entries; they are gathered into the preview record
    // so that both sides keep it in the same field. A preview that is already there is left as it
    // is.
    if (!doc.preview) {
        const auto* image = doc.find_extra_entry("Preview/PrvImage.png");
        const auto* text = doc.find_extra_entry("Preview/PrvText.txt");
        if (image || text) {
            Preview p;
            // An image entry without bytes counts as no image, and the format is found from the
            // bytes, not from the entry's name.
            if (image && !image->bytes.empty()) {
                p.image = image->bytes;
                p.image_format = sniff_preview_image_format(*p.image);
            }
            if (text) p.text = std::string(text->bytes.begin(), text->bytes.end());
            doc.preview = std::move(p);
        }
    }
    // The blank preview an HWPX package gets when there is none; a GIF or
    // bitmap preview in the PNG form a package gives it.
    if (doc.preview) {
        if (doc.preview->image && doc.preview->image_format != PreviewImageFormat::Png) {
            // If the conversion gives nothing, the image stays in its own format and will be
            // compared as such.
            if (auto png = serializer::hwpx::preview_image_as_png(*doc.preview->image)) {
                doc.preview->image = std::move(*png);
                doc.preview->image_format = PreviewImageFormat::Png;
            }
        }
        // This exact text, a lone line end, counts as no text.
        if (doc.preview->text == "\r\n") doc.preview->text.reset();
        if (doc.preview->image == serializer::hwpx::default_preview_png()) {
            doc.preview->image.reset();
            doc.preview->image_format = PreviewImageFormat::Unknown;
        }
        // Has to follow the two resets above: a preview left with neither text nor image is
        // removed, so it equals a document that had none.
        if (!doc.preview->text && !doc.preview->image) doc.preview.reset();
    }

    // Brings the item table to a form independent of ids and storage. Links and embedded items are
    // treated apart, because a link has no bytes from which a number could be taken.
    for (auto& e : info.bin_data_list) {
        if (e.data_type == BinDataType::Link) {
            // An empty path and a missing one are made the same; the id and extension of a link
            // are dropped from the comparison.
            if (e.abs_path && e.abs_path->empty()) e.abs_path.reset();
            if (e.rel_path && e.rel_path->empty()) e.rel_path.reset();
            e.id = 0;
            e.extension.reset();
        } else {
            // Becomes the content number, or 0 when no stored item has this id.
            e.id = n.of_id(e.id);
            if (e.extension) e.extension = lower_ascii(*e.extension);
        }
        // The kind, compression and state bits: the kind is data_type, the
        // rest belongs to the compound file, and so does the access state
        // (an HWP 5 file records whether the item could be read; a package
        // has no such word).
        e.attr = 0;
        e.status = 0;
    }
    // Runs after the ids were replaced, since it sorts by the new ones. Links come first and, as
    // their ids are equal, keep their order: link L1, item 2, item 1, link L2 becomes L1, L2, 1,
    // 2.
    std::stable_sort(info.bin_data_list.begin(), info.bin_data_list.end(),
                     [](const BinDataEntry& a, const BinDataEntry& b) {
                         const bool la = a.data_type == BinDataType::Link, lb = b.data_type == BinDataType::Link;
                         return la != lb ? la : a.id < b.id;
                     });
    std::vector<BinDataContent> contents;
    contents.reserve(doc.bin_data_contents.size());
    // Positions are sorted once more, because rank() expects places in the original list; that
    // list must stay as it is until the loop below has finished.
    std::vector<size_t> order(doc.bin_data_contents.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return n.rank(a) < n.rank(b); });
    for (size_t i : order) {
        // Items with the same content remain as separate entries with equal numbers, so a
        // difference in how often an item is stored still shows in the count.
        contents.push_back(doc.bin_data_contents[i]);
        contents.back().bin_data_id = n.rank(i);
        contents.back().extension = lower_ascii(contents.back().extension);
    }
    // From here on `n` must not be used: it refers to this list, whose order no longer matches the
    // numbers it holds.
    doc.bin_data_contents = std::move(contents);
}

// Reduces a path to the class of fields it belongs to by dropping what stands between brackets:
// "sections[0].paragraphs[12].text" becomes "sections[].paragraphs[].text". Walk uses it to match
// ignore entries written for all elements of a list.
std::string field_class(std::string_view path) {
    std::string out;
    out.reserve(path.size());
    bool inside = false;
    for (char c : path) {
        if (c == '[') {
            inside = true;
            out += "[]";
        } else if (c == ']') {
            inside = false;
        } else if (!inside) {
            out += c;
        }
    }
    return out;
}

// One line per difference, such as: doc_info.styles[2].name: expected="A" actual="B".
std::string fmt_model_difference(const ModelDifference& d) {
    return fmt::format("{}: expected={} actual={}", d.path, d.expected, d.actual);
}

// Names the fields that hold a format's stored form or are derived from others, in the notation of
// ignored_fields. compare_models does not apply the list by itself; a caller has to put it in the
// options. Plain names match in each record that has them, so the attribute words are given with
// their list, as a bare "attr" would hide those of all records. The vector is built on first use
// and the reference stays valid until the program ends.
const std::vector<std::string>& kept_form_fields() {
    static const std::vector<std::string> kFields{
        // Kept as read: record payloads, whole streams, package parts and
        // XML kept as text.
        "raw_data", "raw_stream", "raw_extra", "raw_ctrl_data", "raw_ctrl_header", "child_records", "raw_tail",
        "raw_list_header", "raw_list_header_tail", "raw_matrix", "raw", "raw_table_tail", "raw_chart_data",
        "extra_records", "extra_streams", "tail_records", "control_data", "extra_entries", "header_tail_xml",
        "header_version", "level_heads_xml", "break_latin_word_text", "hwpx_texts",
        // The container's own data (version, property word, compression).
        "header",
        // Derived from other fields by the writer of each format: the HWP 5
        // text-unit count flags and control mask, the break byte (break_type
        // holds the break), the stored attribute words whose every bit the
        // decoded fields beside them hold or that the reader rebuilds.
        "char_count_msb", "control_mask", "has_para_text", "break_flags", "list_flags", "id_doubled",
        "local_version", "tab_defs[].attr", "char_shapes[].attr", "component.flags",
        // HWP 3's reading rule for lines placed by their stored segments: the
        // segments themselves are written, and the pages are compared.
        "line_geometry_flag",
        // HWP 5's own copies: the substitute face's name beside the
        // substitute record, the older line spacing value.
        "alt_name", "line_spacing2",
        // State of a session, not of the document.
        "modified", "dirty", "cell_grid", "line_segs_reflowed", "caret_list_id", "caret_para_id", "caret_char_pos"};
    return kFields;
}

}  // namespace drel::cli

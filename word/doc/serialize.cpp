/*
 * Turns the document model into JSON values, from block lists and paragraphs down to colours and
 * borders. The serialize functions build the value of one record, while the file-local j overloads
 * convert single field values and lead back to those functions for nested records, so a walk
 * recurses through tables, cells, groups and equations. The put helpers decide whether a field is
 * written at all, and so what a missing key means. Character and paragraph properties go through
 * field tables instead. At the end a text box object and its story are combined and hashed, so
 * that hash depends on the rules above it.
 */
#include "word/doc/serialize.h"

#include <type_traits>

namespace tressel::doc {

namespace {

// ---- Value conversion ------------------------------------------------------
// j(x) gives the JSON value of one field value; the record overloads forward
// to the record's serialiser.

Json j(bool b) { return Json(b); }
// float has its own overload so that the value reaches json_f32 at its own width; without it a
// float would be ambiguous or widened before it is formatted.
Json j(float v) { return json_f32(v); }
Json j(double v) { return json_f64(v); }
Json j(const std::string& s) { return Json(s); }

// Writes a code point as a JSON string holding that one character in UTF-8. The branches pick the
// shortest encoding by range: U+2610 is below 0x10000 and gives the three bytes E2 98 90.
Json j(char32_t c) {
    std::string s;
    uint32_t v = static_cast<uint32_t>(c);
    // Surrogates and values past 0x10FFFF have no valid UTF-8 form, so they become U+FFFD, which
    // then takes the three-byte branch as EF BF BD. Two different invalid values therefore
    // serialise alike.
    if (v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) v = 0xFFFD;
    if (v < 0x80) {
        s.push_back(static_cast<char>(v));
    } else if (v < 0x800) {
        // Two bytes carry 11 bits, the top five in the lead byte and the low six in the
        // continuation byte: U+00E9 gives C3 A9.
        s.push_back(static_cast<char>(0xC0 | (v >> 6)));
        s.push_back(static_cast<char>(0x80 | (v & 0x3F)));
    } else if (v < 0x10000) {
        s.push_back(static_cast<char>(0xE0 | (v >> 12)));
        s.push_back(static_cast<char>(0x80 | ((v >> 6) & 0x3F)));
        s.push_back(static_cast<char>(0x80 | (v & 0x3F)));
    } else {
        // Four bytes carry 21 bits, enough because the check above caps the value at 0x10FFFF:
        // U+1F600 gives F0 9F 98 80.
        s.push_back(static_cast<char>(0xF0 | (v >> 18)));
        s.push_back(static_cast<char>(0x80 | ((v >> 12) & 0x3F)));
        s.push_back(static_cast<char>(0x80 | ((v >> 6) & 0x3F)));
        s.push_back(static_cast<char>(0x80 | (v & 0x3F)));
    }
    return Json(std::move(s));
}

// bool and char32_t count as integral types too, so the constraint leaves them to their own
// overloads, which write true or false and text. An 8-bit integer does come here and is written as
// a number, not as a character.
template <class T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char32_t>)
Json j(T v) {
    // The split by sign keeps the full range of both kinds: -1 stays -1, and an unsigned 64-bit
    // value above the signed maximum does not turn negative.
    if constexpr (std::is_signed_v<T>)
        return json_i64(static_cast<int64_t>(v));
    else
        return json_u64(static_cast<uint64_t>(v));
}

// An enum whose code is in its name table becomes a string, any other code a number, so a reader
// can tell the two by JSON type. Renaming a table entry changes the output of each document that
// holds it.
template <class E>
    requires std::is_enum_v<E>
Json j(E e) {
    // A code outside the table is written as its number, so that documents
    // holding different such codes still serialise differently.
    if (!enum_known(e)) return json_u64(static_cast<uint64_t>(static_cast<std::underlying_type_t<E>>(e)));
    return Json(std::string(enum_name(e)));
}

Json j(const Rgb& c) { return serialize_rgb(c); }
Json j(const Color& c) { return serialize_color(c); }
// Map keys become JSON keys as they stand, and an empty map gives an empty object rather than
// null. Callers that want no key at all for an empty map go through put_nonempty.
Json j(const StringMap& m) {
    Json o = Json::object();
    for (const auto& [k, v] : m) o[k] = v;
    return o;
}

// Declared up front: the converters call each other through templates, and
// lookup inside a template sees only what is declared before it.
template <class T> Json j(const std::optional<T>& v);
template <class T> Json j(const Box<T>& v);
template <class T> Json j(const Shared<T>& v);
template <class A, class B> Json j(const std::pair<A, B>& p);
template <class T> Json j(const std::vector<T>& v);
template <class T, size_t N> Json j(const std::array<T, N>& v);
template <class T> Json j(const PropChange<T>& c);
// The plain overloads need the early declaration as much as the templates do: these functions sit
// in an unnamed namespace, which argument-dependent lookup does not search, so a vector of TabStop
// finds its converter only because it is declared here.
Json j(const LineSpacing& s);
Json j(const TabStop& t);
Json j(const NumRef& n);
Json j(const NumChange& n);
Json j(const TextFrame& f);
Json j(const FontBinding& b);
Json j(const HyperlinkFrame& f);
Json j(const TableLook& l);
Json j(const TableFloat& f);
Json j(const SourceRunBoundaries& s) { return serialize_source_run_boundaries(s); }
Json j(const ControlWrap& w) { return serialize_control_wrap(w); }

// Each use defines a j overload for one record type, so that put and the container templates can
// handle the record like any plain value. The overloads have internal linkage and may lack a
// direct caller, hence maybe_unused. A new record type that is held in a vector, optional or Box
// needs its line here, ahead of the template bodies below.
#define TRESSEL_FORWARD(T, fn) \
    [[maybe_unused]] Json j(const T& v) { return fn(v); }
TRESSEL_FORWARD(Border, serialize_border)
TRESSEL_FORWARD(Borders, serialize_borders)
TRESSEL_FORWARD(ShadingBinding, serialize_shading_binding)
TRESSEL_FORWARD(WordColorBinding, serialize_word_color_binding)
TRESSEL_FORWARD(SchemeColorBinding, serialize_scheme_color_binding)
TRESSEL_FORWARD(ColorTransform, serialize_color_transform)
TRESSEL_FORWARD(GradStop, serialize_grad_stop)
TRESSEL_FORWARD(ShapeFill, serialize_shape_fill)
TRESSEL_FORWARD(CanvasStyle, serialize_canvas_style)
TRESSEL_FORWARD(ShapeEffects, serialize_shape_effects)
TRESSEL_FORWARD(Shadow, serialize_shadow)
TRESSEL_FORWARD(Glow, serialize_glow)
TRESSEL_FORWARD(LineDash, serialize_line_dash)
TRESSEL_FORWARD(Freeform, serialize_freeform)
TRESSEL_FORWARD(FreePath, serialize_free_path)
TRESSEL_FORWARD(TextEffects, serialize_text_effects)
TRESSEL_FORWARD(TextFill, serialize_text_fill)
TRESSEL_FORWARD(TextOutline, serialize_text_outline)
TRESSEL_FORWARD(Reflection, serialize_reflection)
TRESSEL_FORWARD(TextWarp, serialize_text_warp)
TRESSEL_FORWARD(Float, serialize_float)
TRESSEL_FORWARD(AltText, serialize_alt_text)
TRESSEL_FORWARD(WrapPolygon, serialize_wrap_polygon)
TRESSEL_FORWARD(DrawingLocks, serialize_drawing_locks)
TRESSEL_FORWARD(EastAsianLayout, serialize_east_asian_layout)
TRESSEL_FORWARD(OpenTypeFeatures, serialize_open_type_features)
TRESSEL_FORWARD(CharProps, serialize_char_props)
TRESSEL_FORWARD(ParaProps, serialize_para_props)
TRESSEL_FORWARD(TableProps, serialize_table_props)
TRESSEL_FORWARD(CellSpacing, serialize_cell_spacing)
TRESSEL_FORWARD(RowProps, serialize_row_props)
TRESSEL_FORWARD(CellProps, serialize_cell_props)
TRESSEL_FORWARD(Columns, serialize_columns)
TRESSEL_FORWARD(DocGrid, serialize_doc_grid)
TRESSEL_FORWARD(LineNumbering, serialize_line_numbering)
TRESSEL_FORWARD(HeaderSet, serialize_header_set)
TRESSEL_FORWARD(NoteProps, serialize_note_props)
TRESSEL_FORWARD(SectionProps, serialize_section_props)
TRESSEL_FORWARD(TextBody, serialize_text_body)
TRESSEL_FORWARD(ShapeExtra, serialize_shape_extra)
TRESSEL_FORWARD(ShapeLine, serialize_shape_line)
TRESSEL_FORWARD(LineJoin, serialize_line_join)
TRESSEL_FORWARD(ConnEnd, serialize_conn_end)
TRESSEL_FORWARD(HorizontalRule, serialize_horizontal_rule)
TRESSEL_FORWARD(ShapeSource, serialize_shape_source)
TRESSEL_FORWARD(VmlRectSource, serialize_vml_rect_source)
TRESSEL_FORWARD(VmlLineSource, serialize_vml_line_source)
TRESSEL_FORWARD(VmlTextBoxSource, serialize_vml_text_box_source)
TRESSEL_FORWARD(Embedded, serialize_embedded)
TRESSEL_FORWARD(EmbeddedRef, serialize_embedded_ref)
TRESSEL_FORWARD(ContentControl, serialize_content_control)
TRESSEL_FORWARD(ListItem, serialize_list_item)
TRESSEL_FORWARD(Math, serialize_math)
TRESSEL_FORWARD(MNode, serialize_math_node)
TRESSEL_FORWARD(Model3dSpec, serialize_model3d_spec)
TRESSEL_FORWARD(Mesh3d, serialize_mesh3d)
TRESSEL_FORWARD(ChartSeries, serialize_chart_series)
TRESSEL_FORWARD(ChartOptions, serialize_chart_options)
TRESSEL_FORWARD(ChartFormatting, serialize_chart_formatting)
TRESSEL_FORWARD(ChartAreaFormat, serialize_chart_area_format)
TRESSEL_FORWARD(ChartSpec, serialize_chart_spec)
TRESSEL_FORWARD(SmartArtSpec, serialize_smart_art_spec)
TRESSEL_FORWARD(SmartArtItem, serialize_smart_art_item)
TRESSEL_FORWARD(SmartArtNodeFormat, serialize_smart_art_node_format)
TRESSEL_FORWARD(PictureAppearance, serialize_picture_appearance)
TRESSEL_FORWARD(PictureBlip, serialize_picture_blip)
TRESSEL_FORWARD(PictureVector, serialize_picture_vector)
TRESSEL_FORWARD(PictureVectorPath, serialize_picture_vector_path)
TRESSEL_FORWARD(VmlPictureSource, serialize_vml_picture_source)
TRESSEL_FORWARD(Graphic, serialize_graphic)
TRESSEL_FORWARD(GraphicItem, serialize_graphic_item)
TRESSEL_FORWARD(PathSegment, serialize_path_segment)
TRESSEL_FORWARD(GraphicTextSpan, serialize_graphic_text_span)
TRESSEL_FORWARD(InlineObject, serialize_inline_object)
TRESSEL_FORWARD(GroupChild, serialize_group_child)
TRESSEL_FORWARD(Run, serialize_run)
TRESSEL_FORWARD(Row, serialize_row)
TRESSEL_FORWARD(Cell, serialize_cell)
TRESSEL_FORWARD(ContentControlKind, serialize_content_control_kind)
#undef TRESSEL_FORWARD

Json j(const BlockRef& b) { return b ? serialize_block(*b) : Json(nullptr); }

// An empty optional becomes null. Which rule the caller uses decides whether that shows: put keeps
// the key with null, put_opt leaves the key out.
template <class T>
Json j(const std::optional<T>& v) {
    return v ? j(*v) : Json(nullptr);
}
// The boxed value is written in place, with nothing to show that it was held through a box; an
// empty box reads as null.
template <class T>
Json j(const Box<T>& v) {
    return v ? j(*v) : Json(nullptr);
}
// Writes the value referred to, so two records that share one value and two that hold equal copies
// give the same JSON. Unlike Box there is no null form here.
template <class T>
Json j(const Shared<T>& v) {
    return j(*v);
}
// A pair is an array of exactly two entries, first then second, not an object with named members.
template <class A, class B>
Json j(const std::pair<A, B>& p) {
    Json a = Json::array();
    a.push_back(j(p.first));
    a.push_back(j(p.second));
    return a;
}
// Order is kept and an empty vector gives an empty array, so positions in the JSON match positions
// in the model. This matters for lists that are paired by index, such as the objects of a
// paragraph.
template <class T>
Json j(const std::vector<T>& v) {
    Json a = Json::array();
    for (const auto& e : v) a.push_back(j(e));
    return a;
}
// The length is always N, because an unset element is still written in whatever form its own
// converter gives it. A reader can rely on the position of each entry.
template <class T, size_t N>
Json j(const std::array<T, N>& v) {
    Json a = Json::array();
    for (const auto& e : v) a.push_back(j(e));
    return a;
}
// The old value is written by the converter of its own type, so the omission rules of that record
// apply inside "old" as well: a property missing there was unset before the change.
template <class T>
Json j(const PropChange<T>& c) {
    return Json::object({{"rev", j(c.rev)}, {"old", j(c.old)}});
}
// This overload comes after the container templates and is not in the forward list. put_opt,
// defined below it, finds it; a vector or optional of CellChange passed to j would not, and would
// need a declaration up there. The two vmerge values are tested separately, so either can appear
// without the other.
Json j(const CellChange& c) {
    Json o = Json::object({{"kind", j(c.kind)}, {"rev", j(c.rev)}});
    if (c.vmerge) o["vmerge"] = j(*c.vmerge);
    if (c.vmerge_orig) o["vmergeOrig"] = j(*c.vmerge_orig);
    return o;
}

// ---- Key writers: the omission rules -----------------------------------------

template <class T>
void put(Json& o, const char* key, const T& v) {
    // The key is written whatever the value, so an empty optional shows as null and an empty
    // vector as an empty array. Use this rule where a reader expects the key to be there.
    o[key] = j(v);
}
// Written only when present.
template <class T>
void put_opt(Json& o, const char* key, const T& v) {
    // Tests presence, not value: an optional holding false or 0 is still written, which keeps
    // "explicitly off" apart from "not set". It works for any type that has a bool test and a
    // dereference.
    if (v) o[key] = j(*v);
}
// Written as true only when true.
void put_true(Json& o, const char* key, bool v) {
    // A missing key stands for false, so the two cannot be told apart in the output. Fields that
    // need a third state use put_opt on an optional instead.
    if (v) o[key] = true;
}
// Written only when not empty.
template <class T>
void put_nonempty(Json& o, const char* key, const T& v) {
    // Serves anything with an empty() member that j can convert, such as strings and vectors. A
    // missing key stands for the empty value.
    if (!v.empty()) o[key] = j(v);
}

// Starts the object of one variant alternative with the name that tells it from the others; the
// caller adds the fields afterwards. Most families use "type" as the tag key, equation nodes use
// "t".
Json tagged(const char* tag_key, const char* tag) { return Json::object({{tag_key, tag}}); }

// A field table: the JSON key of each member with the rule that writes it.
template <class T>
struct FieldRule {
    // The key is kept as a pointer and not copied, so it has to outlive the table. The tables
    // below pass string literals, which last for the whole program.
    const char* key;
    // A plain function pointer is enough because the lambdas of the tables capture nothing; the
    // key and the record are handed in on each call. This lets one table row hold any member type
    // behind the same signature.
    void (*write)(Json& o, const char* key, const T& rec);
};

// The member name is pasted into the lambda body, so each row gets its own function that reads one
// fixed member. An unset member adds no key.
#define OPT(T, key, member) FieldRule<T>{key, [](Json& o, const char* k, const T& r) { put_opt(o, k, r.member); }}
// Gives a boxed member the same outcome as OPT: no key when the box is empty, otherwise the value
// it holds, converted by j.
#define BOXED(T, key, member) \
    FieldRule<T>{key, [](Json& o, const char* k, const T& r) { if (r.member) o[k] = j(*r.member); }}

// Runs the rows in table order, each deciding for itself whether to add its key, so a record with
// nothing set gives an empty object. N is deduced from the array, so the table has to be passed as
// an array and not as a pointer.
template <class T, size_t N>
Json write_fields(const T& rec, const FieldRule<T> (&rules)[N]) {
    Json o = Json::object();
    for (const auto& f : rules) f.write(o, f.key, rec);
    return o;
}

// ---- Character properties ----------------------------------------------------

const FieldRule<CharProps> kCharPropsFields[] = {
    OPT(CharProps, "style", style),
    OPT(CharProps, "font", font),
    OPT(CharProps, "fontHansi", font_hansi),
    OPT(CharProps, "fontHint", font_hint),
    BOXED(CharProps, "fontBinding", font_binding),
    OPT(CharProps, "symFont", sym_font),
    OPT(CharProps, "size", size),
    OPT(CharProps, "bold", bold),
    OPT(CharProps, "italic", italic),
    OPT(CharProps, "underline", underline),
    OPT(CharProps, "underlineColor", underline_color),
    OPT(CharProps, "strike", strike),
    OPT(CharProps, "doubleStrike", double_strike),
    OPT(CharProps, "color", color),
    BOXED(CharProps, "colorBinding", color_binding),
    OPT(CharProps, "highlight", highlight),
    OPT(CharProps, "shading", shading),
    OPT(CharProps, "shadingBinding", shading_binding),
    OPT(CharProps, "border", border),
    OPT(CharProps, "vertAlign", vert_align),
    OPT(CharProps, "caps", caps),
    OPT(CharProps, "smallCaps", small_caps),
    OPT(CharProps, "hidden", hidden),
    OPT(CharProps, "spacing", spacing),
    OPT(CharProps, "scale", scale),
    OPT(CharProps, "position", position),
    OPT(CharProps, "kern", kern),
    OPT(CharProps, "outline", outline),
    OPT(CharProps, "shadow", shadow),
    OPT(CharProps, "emboss", emboss),
    OPT(CharProps, "engrave", engrave),
    BOXED(CharProps, "textEffects", text_effects),
    BOXED(CharProps, "openType", open_type),
    OPT(CharProps, "lang", lang),
    OPT(CharProps, "langEa", lang_ea),
    OPT(CharProps, "noProof", no_proof),
    OPT(CharProps, "rtl", rtl),
    OPT(CharProps, "cs", cs),
    OPT(CharProps, "fontCs", font_cs),
    OPT(CharProps, "fontEa", font_ea),
    OPT(CharProps, "sizeCs", size_cs),
    OPT(CharProps, "boldCs", bold_cs),
    OPT(CharProps, "italicCs", italic_cs),
    OPT(CharProps, "langBidi", lang_bidi),
    OPT(CharProps, "eastAsianLayout", east_asian_layout),
    OPT(CharProps, "link", link),
    BOXED(CharProps, "linkTargetFrame", link_target_frame),
    OPT(CharProps, "ins", ins),
    OPT(CharProps, "del", del),
    BOXED(CharProps, "fmtChange", fmt_change),
};
// Counts the table rows, so adding or removing one has to be confirmed here. It does not look at
// CharProps itself: a new member without a row compiles, but two runs that differ in that member
// alone then serialise the same.
static_assert(std::size(kCharPropsFields) == 50);

// ---- Paragraph properties ----------------------------------------------------

const FieldRule<ParaProps> kParaPropsFields[] = {
    FieldRule<ParaProps>{"conditionalStyle",
                         [](Json& o, const char* k, const ParaProps& r) { put_nonempty(o, k, r.conditional_style); }},
    OPT(ParaProps, "style", style),
    OPT(ParaProps, "align", align),
    OPT(ParaProps, "textAlignment", text_alignment),
    OPT(ParaProps, "indentLeft", indent_left),
    OPT(ParaProps, "indentRight", indent_right),
    OPT(ParaProps, "indentFirst", indent_first),
    OPT(ParaProps, "indentLeftChars", indent_left_chars),
    OPT(ParaProps, "indentRightChars", indent_right_chars),
    OPT(ParaProps, "indentFirstChars", indent_first_chars),
    OPT(ParaProps, "spaceBefore", space_before),
    OPT(ParaProps, "spaceAfter", space_after),
    OPT(ParaProps, "spaceBeforeLines", space_before_lines),
    OPT(ParaProps, "spaceAfterLines", space_after_lines),
    OPT(ParaProps, "spaceBeforeAuto", space_before_auto),
    OPT(ParaProps, "spaceAfterAuto", space_after_auto),
    OPT(ParaProps, "lineSpacing", line_spacing),
    OPT(ParaProps, "contextualSpacing", contextual_spacing),
    OPT(ParaProps, "mirrorIndents", mirror_indents),
    OPT(ParaProps, "keepNext", keep_next),
    OPT(ParaProps, "keepLines", keep_lines),
    OPT(ParaProps, "pageBreakBefore", page_break_before),
    OPT(ParaProps, "widowControl", widow_control),
    OPT(ParaProps, "outlineLevel", outline_level),
    OPT(ParaProps, "numbering", numbering),
    OPT(ParaProps, "tabs", tabs),
    OPT(ParaProps, "shading", shading),
    OPT(ParaProps, "shadingBinding", shading_binding),
    OPT(ParaProps, "borders", borders),
    OPT(ParaProps, "suppressHyphens", suppress_hyphens),
    OPT(ParaProps, "suppressLineNumbers", suppress_line_numbers),
    OPT(ParaProps, "bidi", bidi),
    OPT(ParaProps, "dropCap", drop_cap),
    OPT(ParaProps, "dropCapMargin", drop_cap_margin),
    OPT(ParaProps, "dropCapDistance", drop_cap_distance),
    OPT(ParaProps, "dropCapFont", drop_cap_font),
    OPT(ParaProps, "frame", frame),
    OPT(ParaProps, "kinsoku", kinsoku),
    OPT(ParaProps, "wordWrap", word_wrap),
    OPT(ParaProps, "overflowPunct", overflow_punct),
    OPT(ParaProps, "topLinePunct", top_line_punct),
    OPT(ParaProps, "autoSpaceDE", auto_space_de),
    OPT(ParaProps, "autoSpaceDN", auto_space_dn),
    BOXED(ParaProps, "numChange", num_change),
    BOXED(ParaProps, "fmtChange", fmt_change),
    OPT(ParaProps, "snapToGrid", snap_to_grid),
    OPT(ParaProps, "adjustRightIndent", adjust_right_indent),
};
// The same guard as for the character table. The conditionalStyle row is written out by hand
// because it follows the not-empty rule, which neither macro covers; it counts as a row like the
// others.
static_assert(std::size(kParaPropsFields) == 47);

#undef OPT
#undef BOXED

// The code of the rule is used as the index into kRules, so the array must follow the order of the
// enumerators and the code must lie in 0..2; code 1 gives "atLeast". A new rule needs a new entry
// at the matching place. The unit of value depends on the rule, so the two are written together.
Json j(const LineSpacing& s) {
    static constexpr const char* kRules[] = {"multiple", "atLeast", "exactly"};
    return Json::object({{"rule", kRules[static_cast<int>(s.rule)]}, {"value", j(s.value)}});
}
Json j(const TabStop& t) {
    return Json::object({{"pos", j(t.pos)}, {"align", j(t.align)}, {"leader", j(t.leader)}});
}
Json j(const NumRef& n) { return Json::object({{"num", j(n.num)}, {"level", j(n.level)}}); }
Json j(const NumChange& n) { return Json::object({{"rev", j(n.rev)}, {"original", j(n.original)}}); }
// Each key is present in every frame, since all of them go through put. An optional that is not
// set shows as null, so a reader need not test for missing keys.
Json j(const TextFrame& f) {
    Json o = Json::object();
    put(o, "w", f.w);
    put(o, "h", f.h);
    put(o, "hExact", f.h_exact);
    put(o, "x", f.x);
    put(o, "y", f.y);
    put(o, "xAlign", f.x_align);
    put(o, "yAlign", f.y_align);
    put(o, "hAnchor", f.h_anchor);
    put(o, "vAnchor", f.v_anchor);
    put(o, "wrap", f.wrap);
    put(o, "hSpace", f.h_space);
    put(o, "vSpace", f.v_space);
    put(o, "anchorLock", f.anchor_lock);
    return o;
}
// As for the text frame there is no omission inside the record. The binding as a whole is what may
// be missing: the character table leaves out the fontBinding key when the box is empty.
Json j(const FontBinding& b) {
    Json o = Json::object();
    put(o, "attributes", b.attributes);
    put(o, "latin", b.latin);
    put(o, "highAnsi", b.high_ansi);
    put(o, "eastAsia", b.east_asia);
    put(o, "complex", b.complex);
    return o;
}
Json j(const HyperlinkFrame& f) { return Json::object({{"target", f.target}, {"frame", f.frame}}); }
Json j(const TableLook& l) {
    return Json::object({{"headerRow", l.header_row},
                         {"totalRow", l.total_row},
                         {"bandedRows", l.banded_rows},
                         {"firstColumn", l.first_column},
                         {"lastColumn", l.last_column},
                         {"bandedColumns", l.banded_columns}});
}
// The keys are fixed here too; whether the table floats at all is told by the float key of the
// table properties, which is left out when there is no such record.
Json j(const TableFloat& f) {
    Json o = Json::object();
    put(o, "hRel", f.h_rel);
    put(o, "vRel", f.v_rel);
    put(o, "x", f.x);
    put(o, "y", f.y);
    put(o, "hAlign", f.h_align);
    put(o, "vAlign", f.v_align);
    put(o, "dist", f.dist);
    put(o, "overlap", f.overlap);
    return o;
}

}  // namespace

// ---- Block tree --------------------------------------------------------------

Json serialize_block(const Block& b) {
    // A block that is not a paragraph has to be a table: std::get throws std::bad_variant_access
    // for anything else. A third kind of block needs its own branch before that line, and its own
    // "kind" value.
    if (const auto* p = std::get_if<Paragraph>(&b.v)) return serialize_paragraph(*p);
    return serialize_table(std::get<Table>(b.v));
}

// Goes through the list converters of this file, where an empty block reference is written as null
// instead of being skipped, so the entries after it keep their index.
Json serialize_block_list(const BlockList& blocks) { return j(blocks); }

// The text is written with its U+FFFC placeholders left in, and the objects follow in the same
// order, so a reader matches the n-th placeholder with the n-th object. The run lengths are byte
// counts that add up to the UTF-8 length of the text. "kind" separates the record from a table in
// a block list.
Json serialize_paragraph(const Paragraph& p) {
    Json o = Json::object();
    o["kind"] = "para";
    put(o, "text", p.text);
    put(o, "runs", p.runs);
    // Built once and kept for later calls, since this comparison is made for every paragraph
    // written. Props equal to it are left out, so a missing "props" key means default properties,
    // not unknown ones.
    static const ParaProps kDefaultProps{};
    if (!(p.props == kDefaultProps)) put(o, "props", p.props);
    if (!char_props_is_default(p.mark)) put(o, "mark", p.mark);
    // No key when the paragraph has no objects, which by the paragraph invariants goes together
    // with a text in which no placeholder has an object.
    put_nonempty(o, "objects", p.objects);
    put_opt(o, "section", p.section);
    // Key spelling is not uniform: this one and grid_change use underscores while most property
    // keys use camel case. The spelling is part of the output and of any hash taken over it, so it
    // should stay as it is.
    put_opt(o, "source_run_boundaries", p.source_run_boundaries);
    return o;
}

// A run stores its length in bytes and no start; the start is the sum of the lengths before it.
// Runs of 5 and 3 bytes cover 0..5 and 5..8, so dropping or reordering a run would move all later
// formatting. Default formatting is left out, and such a run has just its "len".
Json serialize_run(const Run& r) {
    Json o = Json::object();
    put(o, "len", r.len);
    if (!char_props_is_default(r.props)) put(o, "props", r.props.get());
    return o;
}

Json serialize_source_run_boundaries(const SourceRunBoundaries& s) {
    return Json::object({{"text_sha256", j(s.text_sha256)}, {"offsets", j(s.offsets)}});
}

// Props, grid and rows are always there, even when empty, while the grid change and the controls
// appear only when they hold something. The rows lead through the cells back to serialize_block,
// which is how nested tables are reached.
Json serialize_table(const Table& t) {
    Json o = Json::object();
    o["kind"] = "table";
    put(o, "props", t.props);
    put(o, "grid", t.grid);
    put_opt(o, "grid_change", t.grid_change);
    put(o, "rows", t.rows);
    if (!t.controls.empty()) put(o, "controls", t.controls);
    return o;
}

Json serialize_row(const Row& r) {
    Json o = Json::object();
    put(o, "props", r.props);
    put(o, "cells", r.cells);
    // Calls the serialiser directly, with the same result as put would give, since j on a
    // ControlWrap forwards to the same function. The check before it avoids an object with two
    // empty arrays on every ordinary row.
    if (!r.controls.empty()) o["controls"] = serialize_control_wrap(r.controls);
    return o;
}

Json serialize_cell(const Cell& c) {
    Json o = Json::object();
    put(o, "props", c.props);
    // The recursion step: a cell holds blocks, and a block can be another table. Call depth
    // therefore grows with the nesting depth of the tables, not with the length of the document.
    put(o, "blocks", c.blocks);
    if (!c.controls.empty()) o["controls"] = serialize_control_wrap(c.controls);
    return o;
}

Json serialize_control_wrap(const ControlWrap& w) {
    return Json::object({{"open", j(w.open)}, {"close", j(w.close)}});
}

// ---- Inline objects ------------------------------------------------------------

namespace {

// Visitor with one overload for each alternative of an inline object. std::visit needs an overload
// that fits every alternative, so a new object type does not compile until it is handled here. The
// tag names are what a reader branches on, and they also enter the text box hash.
struct InlineObjectWriter {
    Json operator()(const obj::PositionalTab& t) const {
        Json o = tagged("type", "positionalTab");
        put(o, "align", t.align);
        put(o, "relative_to", t.relative_to);
        put(o, "leader", t.leader);
        return o;
    }
    Json operator()(const obj::Image& i) const {
        Json o = tagged("type", "image");
        put(o, "media", i.media);
        put(o, "w", i.w);
        put(o, "h", i.h);
        put(o, "alt", i.alt);
        // The member is called float_ because float is a C++ keyword; the key drops the
        // underscore. The other records with such a member do the same.
        put(o, "float", i.float_);
        put(o, "crop", i.crop);
        put_opt(o, "ole", i.ole);
        put_opt(o, "appearance", i.appearance);
        return o;
    }
    Json operator()(const obj::Graphic& g) const {
        Json o = tagged("type", "graphic");
        put(o, "w", g.w);
        put(o, "h", g.h);
        put(o, "alt", g.alt);
        put(o, "float", g.float_);
        put(o, "graphic", g.graphic);
        return o;
    }
    Json operator()(const obj::Shape& s) const {
        Json o = tagged("type", "shape");
        put(o, "kind", s.kind);
        put(o, "w", s.w);
        put(o, "h", s.h);
        put(o, "fill", s.fill);
        put(o, "stroke", s.stroke);
        put(o, "stroke_width", s.stroke_width);
        put(o, "float", s.float_);
        // Writes the story field of the shape as it is held, not the content of the story: there
        // is no converter for ShapeStory in this file. The content is written by
        // serialize_shape_story, and text_box_marker_value puts the two together.
        put(o, "story", s.story);
        put_opt(o, "freeform", s.freeform);
        // Tests the same three members that serialize_shape_effects can write, so the key never
        // appears with an empty object. A picture's appearance differs here: it writes its effects
        // key in every case.
        if (s.effects.shadow || s.effects.glow || s.effects.soft_edge) put(o, "effects", s.effects);
        if (!shape_extra_is_default(s.extra)) put(o, "extra", s.extra);
        return o;
    }
    Json operator()(const obj::Group& g) const {
        Json o = tagged("type", "group");
        put(o, "w", g.w);
        put(o, "h", g.h);
        put(o, "float", g.float_);
        put(o, "ch_w", g.ch_w);
        put(o, "ch_h", g.ch_h);
        // Each child goes through serialize_group_child back to this visitor, so a group within a
        // group is written in full at its place.
        put(o, "children", g.children);
        put_opt(o, "canvas", g.canvas);
        return o;
    }
    Json operator()(const obj::Field& f) const {
        Json o = tagged("type", "field");
        put(o, "instr", f.instr);
        put(o, "result", f.result);
        // locked is always written, while dirty and code appear only when true. A reader has to
        // take a missing dirty or code as false but can expect locked to be there.
        put(o, "locked", f.locked);
        put_true(o, "dirty", f.dirty);
        put_true(o, "code", f.code);
        put_nonempty(o, "form", f.form);
        return o;
    }
    Json operator()(const obj::FieldStart& f) const {
        Json o = tagged("type", "fieldStart");
        put(o, "instr", f.instr);
        put(o, "locked", f.locked);
        put_true(o, "dirty", f.dirty);
        put_nonempty(o, "instr_markup", f.instruction_markup);
        return o;
    }
    // The end marker has no data of its own but still gets an entry. Objects are matched to
    // placeholders by index, so leaving it out would shift all objects after it by one.
    Json operator()(const obj::FieldEnd&) const { return tagged("type", "fieldEnd"); }
    Json operator()(const obj::ControlStart& c) const {
        Json o = tagged("type", "controlStart");
        put(o, "control", c.control);
        return o;
    }
    Json operator()(const obj::ControlEnd&) const { return tagged("type", "controlEnd"); }
    Json operator()(const obj::NoteRef& n) const {
        Json o = tagged("type", "noteRef");
        put(o, "kind", n.kind);
        put(o, "id", n.id);
        put(o, "custom", n.custom);
        return o;
    }
    // A bookmark is not written as one range: its start and its end are separate objects, each
    // with its own placeholder in the text, and both carry the name. Comments and permissions work
    // the same way with an id, which lets the two ends lie in different paragraphs.
    Json operator()(const obj::BookmarkStart& b) const {
        Json o = tagged("type", "bookmarkStart");
        put(o, "name", b.name);
        return o;
    }
    Json operator()(const obj::BookmarkEnd& b) const {
        Json o = tagged("type", "bookmarkEnd");
        put(o, "name", b.name);
        return o;
    }
    Json operator()(const obj::CommentStart& c) const {
        Json o = tagged("type", "commentStart");
        put(o, "id", c.id);
        return o;
    }
    Json operator()(const obj::CommentEnd& c) const {
        Json o = tagged("type", "commentEnd");
        put(o, "id", c.id);
        return o;
    }
    // Group and editor are written on the start marker alone, and only when not empty; the end
    // marker carries just the id.
    Json operator()(const obj::PermStart& p) const {
        Json o = tagged("type", "permStart");
        put(o, "id", p.id);
        put_nonempty(o, "group", p.group);
        put_nonempty(o, "editor", p.editor);
        return o;
    }
    Json operator()(const obj::PermEnd& p) const {
        Json o = tagged("type", "permEnd");
        put(o, "id", p.id);
        return o;
    }
    Json operator()(const obj::Equation& e) const {
        Json o = tagged("type", "equation");
        put(o, "linear", e.linear);
        put(o, "display", e.display);
        // The nodes alone decide: without any node the whole "math" key is left out, whatever the
        // other fields of the math record hold, and "linear" and "display" then describe the
        // equation.
        if (!e.math.nodes.empty()) put(o, "math", e.math);
        return o;
    }
    Json operator()(const obj::Ruby& r) const {
        Json o = tagged("type", "ruby");
        put(o, "base", r.base);
        put(o, "ruby", r.ruby);
        put(o, "align", r.align);
        put(o, "size", r.size);
        put(o, "raise", r.raise);
        put(o, "base_size", r.base_size);
        put_nonempty(o, "lang", r.lang);
        if (!char_props_is_default(r.props)) put(o, "props", r.props);
        return o;
    }
    // Keeps the source markup next to the text that stands for the object in the paragraph's
    // visible text, so a reader can show something without interpreting the markup.
    Json operator()(const obj::Opaque& q) const {
        Json o = tagged("type", "opaque");
        put(o, "format", q.format);
        put(o, "xml", q.xml);
        put(o, "text", q.text);
        return o;
    }
};

}  // namespace

Json serialize_inline_object(const InlineObject& o) { return std::visit(InlineObjectWriter{}, o.v); }

Json serialize_group_child(const GroupChild& c) {
    Json o = Json::object();
    // A child without an object is written with null but keeps its position, so the number and
    // order of the children stay those of the model.
    o["obj"] = c.obj ? serialize_inline_object(*c.obj) : Json(nullptr);
    put(o, "x", c.x);
    put(o, "y", c.y);
    return o;
}

// Placement fields such as the relation, offset and distances are always written. Flags, locks and
// values with a natural default are left out at that default, so a plain float stays short:
// BothSides, no rotation, no flip and z of 0 add nothing.
Json serialize_float(const Float& f) {
    Json o = Json::object();
    put(o, "wrap", f.wrap);
    put_true(o, "anchorLocked", f.anchor_locked);
    put_true(o, "disallowOverlap", f.disallow_overlap);
    put_opt(o, "frameLocks", f.frame_locks);
    put_opt(o, "objectLocks", f.object_locks);
    put_opt(o, "pictureRelativeResize", f.picture_relative_resize);
    if (f.wrap_text != WrapTextSide::BothSides) put(o, "wrapText", f.wrap_text);
    put(o, "hRel", f.h_rel);
    put(o, "vRel", f.v_rel);
    put(o, "x", f.x);
    put(o, "y", f.y);
    put_opt(o, "hAlign", f.h_align);
    put_opt(o, "vAlign", f.v_align);
    put(o, "dist", f.dist);
    put(o, "distTop", f.dist_top);
    put(o, "distBottom", f.dist_bottom);
    put(o, "effect", f.effect);
    // Written as a negated equality so that a NaN, which equals nothing, still gets its key. A
    // negative zero does equal 0.0f and is left out.
    if (!(f.rot == 0.0f)) put(o, "rot", f.rot);
    put_true(o, "flipH", f.flip_h);
    put_true(o, "flipV", f.flip_v);
    put_opt(o, "wrapPolygon", f.wrap_polygon);
    // These are the same three conditions under which serialize_alt_text writes a key, so "alt" is
    // never an empty object here. A new field in AltText needs a matching test on this line, or it
    // would be dropped when it is the only one set.
    if (!f.alt.text.empty() || !f.alt.title.empty() || f.alt.decorative) put(o, "alt", f.alt);
    put_true(o, "hidden", f.hidden);
    put_true(o, "outsideCell", f.outside_cell);
    if (f.z != 0) put(o, "z", f.z);
    return o;
}

Json serialize_alt_text(const AltText& a) {
    Json o = Json::object();
    put_nonempty(o, "text", a.text);
    put_nonempty(o, "title", a.title);
    put_true(o, "decorative", a.decorative);
    return o;
}

Json serialize_wrap_polygon(const WrapPolygon& w) {
    return Json::object({{"edited", w.edited}, {"points", j(w.points)}});
}

// With every lock off this gives an empty object. Float writes its two sets of locks through
// put_opt, so an empty object there means that a set exists with nothing locked, while a missing
// key means that there is no set.
Json serialize_drawing_locks(const DrawingLocks& l) {
    Json o = Json::object();
    put_true(o, "noAdjustHandles", l.no_adjust_handles);
    put_true(o, "noChangeArrowheads", l.no_change_arrowheads);
    put_true(o, "noChangeAspect", l.no_change_aspect);
    put_true(o, "noChangeShapeType", l.no_change_shape_type);
    put_true(o, "noCrop", l.no_crop);
    put_true(o, "noDrilldown", l.no_drilldown);
    put_true(o, "noEditPoints", l.no_edit_points);
    put_true(o, "noGrouping", l.no_grouping);
    put_true(o, "noMove", l.no_move);
    put_true(o, "noResize", l.no_resize);
    put_true(o, "noRotation", l.no_rotation);
    put_true(o, "noSelection", l.no_selection);
    put_true(o, "noTextEdit", l.no_text_edit);
    return o;
}

// ---- Shape style and text effects ------------------------------------------------

std::string_view shape_kind_name(ShapeKind k) { return enum_name(k); }

Json serialize_shape_fill(const ShapeFill& f) {
    if (const auto* s = std::get_if<SolidFill>(&f)) {
        // A fully opaque solid fill is written as its bare colour, without a type tag; with a
        // transparency of 0.25 the same fill becomes an object tagged "solid" with both values. A
        // reader therefore has to check for the bare form before it looks for "type".
        if (s->transparency == 0.0f) return j(s->color);
        Json o = tagged("type", "solid");
        put(o, "color", s->color);
        put(o, "transparency", s->transparency);
        return o;
    }
    // Anything but a solid fill is taken as a gradient, and std::get throws if it is neither. The
    // direction is a variant of its own and goes in a nested object under "kind"; a flip of None
    // is left out.
    const auto& g = std::get<GradientFill>(f);
    Json o = tagged("type", "gradient");
    put(o, "stops", g.stops);
    o["kind"] = serialize_gradient_kind(g.kind);
    put_opt(o, "tile", g.tile);
    put(o, "rotWithShape", g.rot_with_shape);
    if (g.flip != TileFlip::None) put(o, "flip", g.flip);
    return o;
}

Json serialize_fill(const ShapeFill& f) { return serialize_shape_fill(f); }

// The two kinds have different fields, so the tag decides which keys a reader may expect: angle
// and scaled for a linear gradient, shape and focus for a path gradient.
Json serialize_gradient_kind(const GradientKind& k) {
    if (const auto* l = std::get_if<LinearGradient>(&k)) {
        Json o = tagged("type", "linear");
        put(o, "angle", l->angle);
        put(o, "scaled", l->scaled);
        return o;
    }
    const auto& p = std::get<PathGradient>(k);
    Json o = tagged("type", "path");
    put(o, "shape", p.shape);
    put(o, "focus", p.focus);
    return o;
}

Json serialize_grad_stop(const GradStop& s) {
    return Json::object({{"color", j(s.color)}, {"pos", j(s.pos)}, {"transparency", j(s.transparency)}});
}

Json serialize_canvas_style(const CanvasStyle& c) {
    return Json::object({{"fill", j(c.fill)}, {"stroke", j(c.stroke)}, {"strokeWidth", j(c.stroke_width)}});
}

Json serialize_shape_effects(const ShapeEffects& e) {
    Json o = Json::object();
    put_opt(o, "shadow", e.shadow);
    put_opt(o, "glow", e.glow);
    put_opt(o, "softEdge", e.soft_edge);
    return o;
}

Json serialize_shadow(const Shadow& s) {
    Json o = Json::object();
    put(o, "angle", s.angle);
    put(o, "blur", s.blur);
    put(o, "color", s.color);
    put(o, "distance", s.distance);
    put(o, "rotWithShape", s.rot_with_shape);
    put(o, "transparency", s.transparency);
    return o;
}

Json serialize_glow(const Glow& g) {
    return Json::object({{"color", j(g.color)}, {"size", j(g.size)}, {"transparency", j(g.transparency)}});
}

// A preset is written as a bare value and a custom pattern as an object with the single key
// "custom", so the form alone tells which one it is and no type tag is needed.
Json serialize_line_dash(const LineDash& d) {
    if (const auto* p = std::get_if<LineDashPreset>(&d)) return j(*p);
    return Json::object({{"custom", j(std::get<CustomDash>(d).segments)}});
}

Json serialize_freeform(const Freeform& f) {
    Json o = Json::object();
    put(o, "w", f.w);
    put(o, "h", f.h);
    put(o, "paths", f.paths);
    put(o, "alpha", f.alpha);
    put_opt(o, "ink", f.ink);
    put_opt(o, "order", f.order);
    return o;
}

Json serialize_free_path(const FreePath& p) { return Json::object({{"closed", p.closed}, {"pts", j(p.pts)}}); }

Json serialize_text_effects(const TextEffects& e) {
    Json o = Json::object();
    put_opt(o, "fill", e.fill);
    put_opt(o, "outline", e.outline);
    put_opt(o, "shadow", e.shadow);
    put_opt(o, "glow", e.glow);
    put_opt(o, "reflection", e.reflection);
    return o;
}

// "none" is a real value and differs from a missing fill: serialize_text_effects leaves the key
// out when no fill is set, while this records that the text is set to have none. A solid fill is
// always a tagged object here, even at zero transparency, unlike the fill of a shape.
Json serialize_text_fill(const TextFill& f) {
    if (std::holds_alternative<TextFillNone>(f)) return tagged("type", "none");
    if (const auto* s = std::get_if<TextFillSolid>(&f)) {
        Json o = tagged("type", "solid");
        put(o, "color", s->color);
        put(o, "transparency", s->transparency);
        return o;
    }
    const auto& g = std::get<TextFillGradient>(f);
    Json o = tagged("type", "gradient");
    put(o, "stops", g.stops);
    put(o, "angle", g.angle);
    return o;
}

Json serialize_text_outline(const TextOutline& t) {
    return Json::object({{"color", j(t.color)}, {"transparency", j(t.transparency)}, {"width", j(t.width)}});
}

Json serialize_reflection(const Reflection& r) {
    return Json::object({{"blur", j(r.blur)},
                         {"distance", j(r.distance)},
                         {"size", j(r.size)},
                         {"transparency", j(r.transparency)}});
}

Json serialize_text_warp(const TextWarp& w) {
    Json o = Json::object();
    put(o, "preset", w.preset);
    put_nonempty(o, "adj", w.adj);
    return o;
}

// ---- Content controls --------------------------------------------------------------

Json serialize_content_control(const ContentControl& c) {
    // Most settings are always written, so false flags and empty strings show up as such. The id,
    // the kept property markup, the run properties and the extra data appear only when there is
    // something in them.
    Json o = Json::object();
    put_opt(o, "id", c.id);
    put(o, "tag", c.tag);
    put(o, "title", c.title);
    put(o, "lock", c.lock);
    put(o, "placeholder", c.placeholder);
    put(o, "showingPlaceholder", c.showing_placeholder);
    put(o, "temporary", c.temporary);
    // The kind goes in a nested object with its own type tag, which keeps its fields apart from
    // those of the control: a repeating section has a "title" of its own, as the control does.
    o["kind"] = serialize_content_control_kind(c.kind);
    put(o, "placeholderText", c.placeholder_text);
    put(o, "block", c.block);
    put_nonempty(o, "rprXml", c.rpr_xml);
    put_opt(o, "runProps", c.run_props);
    put_nonempty(o, "extra", c.extra);
    put_nonempty(o, "endPrXml", c.end_pr_xml);
    return o;
}

namespace {
// Visitor over the control kinds. A kind without settings gives just its tag, and the others add
// their fields to it; as with the inline objects, std::visit makes the compiler ask for an
// overload when a kind is added.
struct ControlKindWriter {
    Json operator()(const cc::RichText&) const { return tagged("type", "richText"); }
    Json operator()(const cc::Text& t) const {
        Json o = tagged("type", "text");
        put(o, "multiLine", t.multi_line);
        return o;
    }
    Json operator()(const cc::CheckBox& c) const {
        Json o = tagged("type", "checkBox");
        put(o, "checked", c.checked);
        put(o, "checkedChar", c.checked_char);
        put(o, "checkedFont", c.checked_font);
        put(o, "uncheckedChar", c.unchecked_char);
        put(o, "uncheckedFont", c.unchecked_font);
        return o;
    }
    Json operator()(const cc::ComboBox& c) const {
        Json o = tagged("type", "comboBox");
        put(o, "items", c.items);
        put(o, "lastValue", c.last_value);
        return o;
    }
    // Has the same fields as the combo box, so the tag is the one thing that tells the two apart
    // in the output.
    Json operator()(const cc::DropDown& c) const {
        Json o = tagged("type", "dropDown");
        put(o, "items", c.items);
        put(o, "lastValue", c.last_value);
        return o;
    }
    Json operator()(const cc::Date& d) const {
        Json o = tagged("type", "date");
        put(o, "fullDate", d.full_date);
        put(o, "format", d.format);
        put(o, "lid", d.lid);
        put(o, "calendar", d.calendar);
        put(o, "storeAs", d.store_as);
        return o;
    }
    Json operator()(const cc::Picture&) const { return tagged("type", "picture"); }
    Json operator()(const cc::Gallery& g) const {
        Json o = tagged("type", "gallery");
        put(o, "list", g.list);
        put(o, "gallery", g.gallery);
        put(o, "category", g.category);
        put(o, "unique", g.unique);
        return o;
    }
    Json operator()(const cc::RepeatingSection& r) const {
        Json o = tagged("type", "repeatingSection");
        put(o, "title", r.title);
        put(o, "noInsertDelete", r.no_insert_delete);
        return o;
    }
    Json operator()(const cc::RepeatingSectionItem&) const { return tagged("type", "repeatingSectionItem"); }
};
}  // namespace

Json serialize_content_control_kind(const ContentControlKind& k) { return std::visit(ControlKindWriter{}, k); }

Json serialize_list_item(const ListItem& i) { return Json::object({{"display", i.display}, {"value", i.value}}); }

// ---- Equations -------------------------------------------------------------------

Json serialize_math(const Math& m) {
    Json o = Json::object();
    put_nonempty(o, "nodes", m.nodes);
    put_nonempty(o, "omml", m.omml);
    // CenterGroup is the value a reader has to assume when "jc" is missing. Changing which value
    // is left out would change the meaning of JSON written earlier.
    if (m.jc != MathJc::CenterGroup) put(o, "jc", m.jc);
    put_true(o, "linear", m.linear);
    return o;
}

namespace {
// Visitor over the equation nodes, tagged with "t" rather than "type". Arguments such as num, den
// and e are passed to j again, so nested parts of an equation are written in place and call depth
// follows the nesting of the formula.
struct MathNodeWriter {
    Json operator()(const MRun& r) const {
        Json o = tagged("t", "run");
        put(o, "text", r.text);
        put_opt(o, "sty", r.sty);
        // Roman is the default script and is left out. The style differs: it is optional, so a
        // missing "sty" means not set rather than one particular style.
        if (r.scr != MathScr::Roman) put(o, "scr", r.scr);
        put_true(o, "nor", r.nor);
        put_true(o, "lit", r.lit);
        put_opt(o, "size", r.size);
        put_opt(o, "color", r.color);
        put_opt(o, "font", r.font);
        put_opt(o, "brk", r.brk);
        return o;
    }
    Json operator()(const math::Frac& f) const {
        Json o = tagged("t", "frac");
        put(o, "kind", f.kind);
        put(o, "num", f.num);
        put(o, "den", f.den);
        return o;
    }
    Json operator()(const math::Script& s) const {
        Json o = tagged("t", "script");
        put(o, "kind", s.kind);
        put(o, "base", s.base);
        put(o, "sub", s.sub);
        put(o, "sup", s.sup);
        return o;
    }
    Json operator()(const math::Rad& r) const {
        Json o = tagged("t", "rad");
        put(o, "deg", r.deg);
        // The degree is written even when it is marked as hidden, so showing it again later loses
        // nothing. The n-ary operator does the same with its hidden lower and upper limits.
        put(o, "deg_hide", r.deg_hide);
        put(o, "e", r.e);
        return o;
    }
    Json operator()(const math::Nary& n) const {
        Json o = tagged("t", "nary");
        put(o, "chr", n.chr);
        put(o, "lim_loc", n.lim_loc);
        put(o, "grow", n.grow);
        put(o, "sub_hide", n.sub_hide);
        put(o, "sup_hide", n.sup_hide);
        put(o, "sub", n.sub);
        put(o, "sup", n.sup);
        put(o, "e", n.e);
        return o;
    }
    Json operator()(const math::Delim& d) const {
        Json o = tagged("t", "delim");
        put(o, "beg", d.beg);
        put(o, "end", d.end);
        put(o, "sep", d.sep);
        put(o, "grow", d.grow);
        put(o, "shp_match", d.shp_match);
        put(o, "elems", d.elems);
        return o;
    }
    Json operator()(const math::Func& f) const {
        Json o = tagged("t", "func");
        put(o, "name", f.name);
        put(o, "e", f.e);
        return o;
    }
    Json operator()(const math::Lim& l) const {
        Json o = tagged("t", "lim");
        put(o, "upper", l.upper);
        put(o, "e", l.e);
        put(o, "lim", l.lim);
        return o;
    }
    Json operator()(const math::Acc& a) const {
        Json o = tagged("t", "acc");
        put(o, "chr", a.chr);
        put(o, "e", a.e);
        return o;
    }
    Json operator()(const math::Bar& b) const {
        Json o = tagged("t", "bar");
        put(o, "top", b.top);
        put(o, "e", b.e);
        return o;
    }
    Json operator()(const math::BorderBox& b) const {
        Json o = tagged("t", "borderBox");
        put(o, "hide", b.hide);
        put(o, "strike", b.strike);
        put(o, "e", b.e);
        return o;
    }
    Json operator()(const math::Boxed& b) const {
        Json o = tagged("t", "boxed");
        put(o, "e", b.e);
        return o;
    }
    Json operator()(const math::GroupChr& g) const {
        Json o = tagged("t", "groupChr");
        put(o, "chr", g.chr);
        put(o, "top", g.top);
        put(o, "e", g.e);
        return o;
    }
    Json operator()(const math::EqArr& e) const {
        Json o = tagged("t", "eqArr");
        put(o, "rows", e.rows);
        return o;
    }
    Json operator()(const math::Matrix& m) const {
        Json o = tagged("t", "matrix");
        put(o, "rows", m.rows);
        put(o, "col_jc", m.col_jc);
        return o;
    }
    Json operator()(const math::Phant& p) const {
        Json o = tagged("t", "phant");
        put(o, "show", p.show);
        put(o, "zero_wid", p.zero_wid);
        put(o, "zero_asc", p.zero_asc);
        put(o, "zero_desc", p.zero_desc);
        put(o, "e", p.e);
        return o;
    }
};
}  // namespace

Json serialize_math_node(const MNode& n) { return std::visit(MathNodeWriter{}, n.v); }

Json serialize_model3d_spec(const Model3dSpec& s) {
    return Json::object({{"color", j(s.color)}, {"mesh", j(s.mesh)}, {"rotation", j(s.rotation)}});
}

Json serialize_mesh3d(const Mesh3d& m) {
    return Json::object({{"triangles", j(m.triangles)}, {"vertices", j(m.vertices)}});
}

// ---- Sections and stories ------------------------------------------------------------

Json serialize_section_props(const SectionProps& s) {
    // Mixes the three rules: layout values that every section has are always written, optional
    // settings only when present, and defaults such as horizontal text not at all. The members
    // header and footer are values of their own beside the sets headers and footers, and the keys
    // differ by just the final letter.
    Json o = Json::object();
    put(o, "start", s.start);
    put(o, "pageW", s.page_w);
    put(o, "pageH", s.page_h);
    put(o, "landscape", s.landscape);
    put(o, "marginTop", s.margin_top);
    put(o, "marginBottom", s.margin_bottom);
    put(o, "marginLeft", s.margin_left);
    put(o, "marginRight", s.margin_right);
    put(o, "header", s.header);
    put(o, "footer", s.footer);
    put(o, "gutter", s.gutter);
    put(o, "columns", s.columns);
    put(o, "headers", s.headers);
    put(o, "footers", s.footers);
    put(o, "titlePage", s.title_page);
    put(o, "pageNumStart", s.page_num_start);
    put(o, "pageNumFormat", s.page_num_format);
    // A separate flag, written when true, next to a number format that is always there. It lets
    // the output tell a numbering that was set from one that merely holds its initial values.
    put_true(o, "pageNumSet", s.page_num_set);
    put(o, "lineNumbers", s.line_numbers);
    put(o, "valign", s.valign);
    put_opt(o, "formProt", s.form_prot);
    put(o, "pageBorders", s.page_borders);
    put_opt(o, "pageBordersOffsetFrom", s.page_borders_offset_from);
    put_opt(o, "pageBordersDisplay", s.page_borders_display);
    put_opt(o, "pageBordersZOrder", s.page_borders_z_order);
    put(o, "rtl", s.rtl);
    // Horizontal is left out as the default, but the next line still records that a direction was
    // set. An explicit horizontal thus gives "textDirectionSet" without "textDirection", while an
    // untouched one gives neither.
    if (s.text_direction != TextDirection::Horizontal) put(o, "textDirection", s.text_direction);
    put_true(o, "textDirectionSet", s.text_direction_set);
    put_opt(o, "fmtChange", s.fmt_change);
    put(o, "docGrid", s.doc_grid);
    // Leaves the key out when no note setting is present; otherwise serialize_note_props writes
    // those settings that are.
    if (!s.footnote_pr.empty()) put(o, "footnotePr", s.footnote_pr);
    if (!s.endnote_pr.empty()) put(o, "endnotePr", s.endnote_pr);
    return o;
}

Json serialize_columns(const Columns& c) {
    return Json::object(
        {{"count", j(c.count)}, {"space", j(c.space)}, {"separator", c.separator}, {"widths", j(c.widths)}});
}

Json serialize_doc_grid(const DocGrid& g) {
    return Json::object({{"type", j(g.kind)}, {"linePitch", j(g.line_pitch)}, {"charSpace", j(g.char_space)}});
}

Json serialize_line_numbering(const LineNumbering& l) {
    return Json::object({{"countBy", j(l.count_by)},
                         {"start", j(l.start)},
                         {"distance", j(l.distance)},
                         {"restart", j(l.restart)}});
}

Json serialize_header_set(const HeaderSet& h) {
    // The member is default_ because default is a keyword. All three keys are always there, so a
    // set in which one variant is missing still lists it.
    return Json::object({{"default", j(h.default_)}, {"first", j(h.first)}, {"even", j(h.even)}});
}

Json serialize_note_props(const NoteProps& n) {
    Json o = Json::object();
    put_opt(o, "pos", n.pos);
    put_opt(o, "numFmt", n.num_fmt);
    put_opt(o, "numStart", n.num_start);
    put_opt(o, "numRestart", n.num_restart);
    return o;
}

// Unlike serialize_note_props this writes all four keys every time, so a reader does not have to
// fill in any of them by itself.
Json serialize_resolved_note_props(const ResolvedNoteProps& n) {
    return Json::object({{"numStart", j(n.num_start)},
                         {"numFmt", j(n.num_fmt)},
                         {"pos", j(n.pos)},
                         {"numRestart", j(n.num_restart)}});
}

Json serialize_shape_story(const ShapeStory& s) {
    Json o = Json::object();
    put(o, "kind", s.kind);
    put(o, "blocks", s.blocks);
    // A body equal to a default-constructed TextBody adds no key. If the defaults of TextBody
    // change, the same JSON without "body" stands for something else.
    if (!(s.body == TextBody{})) put(o, "body", s.body);
    return o;
}

Json serialize_text_body(const TextBody& b) {
    Json o = Json::object();
    put(o, "vert", b.vert);
    put(o, "anchor", b.anchor);
    put(o, "next", b.next);
    put(o, "inset", b.inset);
    put(o, "autoFit", b.auto_fit);
    put(o, "noWrap", b.no_wrap);
    put_opt(o, "autoColor", b.auto_color);
    return o;
}

// ---- Shapes, lines, kept sources ---------------------------------------------------------

Json serialize_shape_extra(const ShapeExtra& e) {
    // Nothing in this record is written unconditionally, so an extra with nothing set would give
    // an empty object; the shape writer avoids that by testing shape_extra_is_default first. A new
    // field needs its place both here and in that test.
    Json o = Json::object();
    put_opt(o, "fillAlpha", e.fill_alpha);
    put_opt(o, "strokeBinding", e.stroke_binding);
    if (!e.line.empty()) put(o, "line", e.line);
    put_opt(o, "id", e.id);
    put_opt(o, "warp", e.warp);
    put_opt(o, "start", e.start);
    put_opt(o, "end", e.end);
    put_true(o, "arrowStart", e.arrow_start);
    put_true(o, "arrowEnd", e.arrow_end);
    put_opt(o, "corner", e.corner);
    put_opt(o, "dash", e.dash);
    put_opt(o, "outlineFill", e.outline_fill);
    put_opt(o, "horizontalRule", e.horizontal_rule);
    put_opt(o, "source", e.source);
    put_opt(o, "vmlTextbox", e.vml_textbox);
    put_opt(o, "vmlRect", e.vml_rect);
    put_opt(o, "vmlLine", e.vml_line);
    return o;
}

Json serialize_shape_line(const ShapeLine& l) {
    Json o = Json::object();
    put_opt(o, "compound", l.compound);
    put_opt(o, "join", l.join);
    put_opt(o, "cap", l.cap);
    put_opt(o, "dash", l.dash);
    return o;
}

// A miter join carries a limit and becomes a nested object, the other two are plain strings. The
// last line takes whatever is left over, so a further alternative would compile and be written as
// "bevel" until it gets its own branch.
Json serialize_line_join(const LineJoin& jn) {
    if (const auto* m = std::get_if<LineJoinMiter>(&jn))
        return Json::object({{"miter", Json::object({{"limit", j(m->limit)}})}});
    if (std::holds_alternative<LineJoinRound>(jn)) return Json("round");
    return Json("bevel");
}

Json serialize_conn_end(const ConnEnd& c) { return Json::object({{"id", j(c.id)}, {"site", j(c.site)}}); }

Json serialize_horizontal_rule(const HorizontalRule& h) {
    Json o = Json::object();
    put(o, "standard", h.standard);
    put(o, "noShade", h.no_shade);
    put_opt(o, "align", h.align);
    put_opt(o, "percent", h.percent);
    return o;
}

Json serialize_shape_source(const ShapeSource& s) {
    Json o = Json::object();
    put(o, "kind", s.kind);
    put(o, "properties", s.properties);
    put_opt(o, "geometry", s.geometry);
    put(o, "corner", s.corner);
    return o;
}

Json serialize_vml_rect_source(const VmlRectSource& s) {
    Json o = Json::object();
    put(o, "frame", s.frame);
    put(o, "w", s.w);
    put(o, "h", s.h);
    put(o, "fill", s.fill);
    put(o, "stroke", s.stroke);
    put(o, "strokeWidth", s.stroke_width);
    put(o, "float", s.float_);
    // The key is always present here, while serialize_shape_extra leaves out "fillAlpha" when the
    // shape has none. Code that compares the two has to treat null and a missing key alike.
    put(o, "fillAlpha", s.fill_alpha);
    return o;
}

Json serialize_vml_line_source(const VmlLineSource& s) {
    Json o = Json::object();
    put(o, "frame", s.frame);
    put(o, "w", s.w);
    put(o, "h", s.h);
    put(o, "stroke", s.stroke);
    put(o, "strokeWidth", s.stroke_width);
    put(o, "float", s.float_);
    return o;
}

Json serialize_vml_text_box_source(const VmlTextBoxSource& s) {
    Json o = Json::object();
    put(o, "frame", s.frame);
    put(o, "w", s.w);
    put(o, "h", s.h);
    put(o, "fill", s.fill);
    put(o, "stroke", s.stroke);
    put(o, "strokeWidth", s.stroke_width);
    put(o, "float", s.float_);
    put(o, "fillAlpha", s.fill_alpha);
    put(o, "body", s.body);
    return o;
}

Json serialize_embedded(const Embedded& e) { return Json::object({{"xml", e.xml}, {"refs", j(e.refs)}}); }

Json serialize_embedded_ref(const EmbeddedRef& r) {
    return Json::object({{"id", r.id}, {"kind", r.kind}, {"target", r.target}, {"external", r.external}});
}

// ---- Charts and SmartArt -------------------------------------------------------------------

Json serialize_chart_spec(const ChartSpec& c) {
    Json o = Json::object();
    // The kind is written under "type", although no variant is involved here; all chart types
    // share the same set of keys.
    put(o, "type", c.kind);
    put(o, "categories", c.categories);
    put(o, "series", c.series);
    put(o, "title", c.title);
    put(o, "legend", c.legend);
    put(o, "dataLabels", c.data_labels);
    put(o, "options", c.options);
    put(o, "formatting", c.formatting);
    return o;
}

Json serialize_chart_series(const ChartSeries& s) { return Json::object({{"name", s.name}, {"values", j(s.values)}}); }

Json serialize_chart_options(const ChartOptions& c) {
    // No option is left out, so an empty optional among them is written as null. This way a chart
    // without own settings still lists every key.
    Json o = Json::object();
    put(o, "gapWidth", c.gap_width);
    put(o, "overlap", c.overlap);
    put(o, "holeSize", c.hole_size);
    put(o, "firstSliceAngle", c.first_slice_angle);
    put(o, "valueMin", c.value_min);
    put(o, "valueMax", c.value_max);
    put(o, "valueMajorUnit", c.value_major_unit);
    put(o, "valueFormat", c.value_format);
    put(o, "hideGridlines", c.hide_gridlines);
    put(o, "hideCategoryAxis", c.hide_category_axis);
    put(o, "hideValueAxis", c.hide_value_axis);
    return o;
}

Json serialize_chart_formatting(const ChartFormatting& f) {
    Json o = Json::object();
    put(o, "style", f.style);
    put(o, "chart", f.chart);
    put(o, "plot", f.plot);
    put(o, "title", f.title);
    put(o, "legend", f.legend);
    put(o, "series", f.series);
    return o;
}

Json serialize_chart_area_format(const ChartAreaFormat& f) {
    Json o = Json::object();
    put(o, "fill", f.fill);
    put(o, "gradientEnd", f.gradient_end);
    put(o, "gradientAngle", f.gradient_angle);
    put(o, "line", f.line);
    put(o, "lineWidth", f.line_width);
    put(o, "effects", f.effects);
    put(o, "textColor", f.text_color);
    put(o, "fontSize", f.font_size);
    put(o, "layout", f.layout);
    put(o, "overlay", f.overlay);
    return o;
}

Json serialize_smart_art_spec(const SmartArtSpec& s) {
    return Json::object({{"layout", j(s.layout)}, {"items", j(s.items)}, {"colors", j(s.colors)}});
}

Json serialize_smart_art_item(const SmartArtItem& i) {
    Json o = Json::object();
    put(o, "text", i.text);
    put(o, "level", i.level);
    // Left out when equal to a default-constructed format, which keeps plain items down to their
    // text and level. When it is written, serialize_smart_art_node_format lists all its keys, set
    // or not.
    if (!(i.format == SmartArtNodeFormat{})) put(o, "format", i.format);
    return o;
}

Json serialize_smart_art_node_format(const SmartArtNodeFormat& f) {
    Json o = Json::object();
    put(o, "font", f.font);
    put(o, "size", f.size);
    put(o, "bold", f.bold);
    put(o, "italic", f.italic);
    put(o, "underline", f.underline);
    put(o, "strike", f.strike);
    put(o, "textColor", f.text_color);
    put(o, "fill", f.fill);
    put(o, "line", f.line);
    put(o, "lineWidth", f.line_width);
    put(o, "align", f.align);
    put(o, "before", f.before);
    put(o, "after", f.after);
    put(o, "spacing", f.spacing);
    return o;
}

// ---- Pictures and graphic frames -------------------------------------------------------------

Json serialize_picture_appearance(const PictureAppearance& p) {
    Json o = Json::object();
    put(o, "stroke", p.stroke);
    put(o, "strokeWidth", p.stroke_width);
    put(o, "effects", p.effects);
    put(o, "line", p.line);
    put_opt(o, "geometry", p.geometry);
    put_opt(o, "corner", p.corner);
    put_opt(o, "reflection", p.reflection);
    put(o, "transparency", p.transparency);
    put(o, "source", p.source);
    put_opt(o, "nonvisual", p.nonvisual);
    put(o, "blip", p.blip);
    put_opt(o, "vml", p.vml);
    return o;
}

Json serialize_picture_blip(const PictureBlip& b) {
    Json o = Json::object();
    put(o, "media", b.media);
    put_opt(o, "vector", b.vector);
    put(o, "source", b.source);
    return o;
}

Json serialize_picture_vector(const PictureVector& v) {
    return Json::object({{"width", j(v.width)}, {"height", j(v.height)}, {"paths", j(v.paths)}});
}

Json serialize_picture_vector_path(const PictureVectorPath& p) {
    Json o = Json::object();
    put(o, "points", p.points);
    put(o, "closed", p.closed);
    put(o, "fill", p.fill);
    put(o, "stroke", p.stroke);
    // Spelled with an underscore here, while serialize_picture_appearance writes "strokeWidth".
    // The two records are read by different keys, so they cannot share a reader for the stroke.
    put(o, "stroke_width", p.stroke_width);
    return o;
}

Json serialize_vml_picture_source(const VmlPictureSource& s) {
    Json o = Json::object();
    put(o, "frame", s.frame);
    put(o, "media", s.media);
    put(o, "dataSha256", s.data_sha256);
    put(o, "w", s.w);
    put(o, "h", s.h);
    put(o, "alt", s.alt);
    put(o, "float", s.float_);
    return o;
}

Json serialize_graphic(const Graphic& g) {
    Json o = Json::object();
    put(o, "kind", g.kind);
    put(o, "items", g.items);
    put(o, "w", g.w);
    put(o, "h", g.h);
    // The drawn items are always written, and the record they may belong to, such as a chart or
    // SmartArt, is added only when present. The tests are independent: the output does not stop at
    // the first one found.
    put_opt(o, "source", g.source);
    put_opt(o, "smartArt", g.smart_art);
    put_opt(o, "chart", g.chart);
    put_opt(o, "model3d", g.model3d);
    return o;
}

namespace {
// Visitor over the drawing items of a graphic, which share the "type" tag but not their fields.
struct GraphicItemWriter {
    // The paint fields that shapes and paths have in common. It is a template because the two item
    // types are not assumed to share a base: any type with these four members fits, and a change
    // here reaches both.
    template <class T>
    static void paint(Json& o, const T& s) {
        put(o, "fill", s.fill);
        put_opt(o, "fill_alpha", s.fill_alpha);
        put(o, "stroke", s.stroke);
        put(o, "stroke_width", s.stroke_width);
    }
    Json operator()(const item::Shape& s) const {
        Json o = tagged("type", "shape");
        put(o, "rect", s.rect);
        put(o, "kind", s.kind);
        paint(o, s);
        return o;
    }
    Json operator()(const item::Path& p) const {
        Json o = tagged("type", "path");
        put(o, "segs", p.segs);
        paint(o, p);
        return o;
    }
    Json operator()(const item::Text& t) const {
        Json o = tagged("type", "text");
        put(o, "rect", t.rect);
        put(o, "text", t.text);
        put(o, "size", t.size);
        put(o, "color", t.color);
        put(o, "bold", t.bold);
        put(o, "align", t.align);
        put(o, "font", t.font);
        // Spans appear only when there are some; without them the size, colour and font of the
        // item itself are all there is for the text.
        put_nonempty(o, "spans", t.spans);
        return o;
    }
    Json operator()(const item::Image& i) const {
        Json o = tagged("type", "image");
        put(o, "rect", i.rect);
        put(o, "media", i.media);
        return o;
    }
};

// Writes a segment as an object whose one key names the operation and whose value lists the
// coordinates, and a close as a bare string because it has none. A move to (1, 2) gives "move"
// with a two-number array.
struct PathSegmentWriter {
    static Json xy(const char* key, std::initializer_list<float> v) {
        Json a = Json::array();
        for (float f : v) a.push_back(json_f32(f));
        return Json::object({{key, std::move(a)}});
    }
    Json operator()(const seg::Move& m) const { return xy("move", {m.x, m.y}); }
    Json operator()(const seg::Line& l) const { return xy("line", {l.x, l.y}); }
    // The two control points come first and the end point last. The order is the sole thing that
    // gives these six numbers their meaning, so it must not change.
    Json operator()(const seg::Cubic& c) const { return xy("cubic", {c.x1, c.y1, c.x2, c.y2, c.x, c.y}); }
    Json operator()(const seg::Close&) const { return Json("close"); }
};
}  // namespace

Json serialize_graphic_item(const GraphicItem& i) { return std::visit(GraphicItemWriter{}, i); }

Json serialize_path_segment(const PathSegment& s) { return std::visit(PathSegmentWriter{}, s); }

Json serialize_graphic_text_span(const GraphicTextSpan& s) {
    Json o = Json::object();
    put(o, "start", s.start);
    put(o, "end", s.end);
    put(o, "size", s.size);
    put(o, "color", s.color);
    put(o, "bold", s.bold);
    put(o, "italic", s.italic);
    put(o, "underline", s.underline);
    put(o, "strike", s.strike);
    put(o, "font", s.font);
    put(o, "baselineShift", s.baseline_shift);
    put(o, "spacing", s.spacing);
    return o;
}

// ---- Colours, borders, shading ------------------------------------------------------------------

Json serialize_rgb(const Rgb& c) {
    // Each channel goes through json_u64, so it is a number even if stored in a character-sized
    // type: pure red gives 255, 0, 0. The array order is red, green, blue.
    return Json::array({json_u64(c.r), json_u64(c.g), json_u64(c.b)});
}

// An automatic colour is the string "Auto" and a fixed one an object with the key "Rgb", so both
// can be told from the bare array that serialize_rgb gives where a field holds an Rgb directly.
Json serialize_color(const Color& c) {
    if (std::holds_alternative<AutoColor>(c)) return Json("Auto");
    return Json::object({{"Rgb", serialize_rgb(std::get<Rgb>(c))}});
}

Json serialize_word_color_binding(const WordColorBinding& b) {
    Json o = Json::object();
    put(o, "slot", b.slot);
    put(o, "tint", b.tint);
    put(o, "shade", b.shade);
    put(o, "fallback", b.fallback);
    put(o, "visible", b.visible);
    return o;
}

Json serialize_scheme_color_binding(const SchemeColorBinding& b) {
    return Json::object({{"slot", j(b.slot)}, {"transforms", j(b.transforms)}, {"visible", j(b.visible)}});
}

Json serialize_color_transform(const ColorTransform& t) {
    return Json::object({{"kind", j(t.kind)}, {"value", j(t.value)}});
}

Json serialize_border(const Border& b) {
    Json o = Json::object();
    put(o, "style", b.style);
    put(o, "width", b.width);
    put(o, "width_implicit", b.width_implicit);
    put(o, "color", b.color);
    put(o, "space", b.space);
    return o;
}

// The sides and inner lines always have their key, the two diagonals only when set. A reader that
// loops over the sides can expect them, but has to test for the diagonals.
Json serialize_borders(const Borders& b) {
    Json o = Json::object();
    put(o, "top", b.top);
    put(o, "left", b.left);
    put(o, "bottom", b.bottom);
    put(o, "right", b.right);
    put(o, "between", b.between);
    put(o, "inside_v", b.inside_v);
    put_opt(o, "diagonal_down", b.diagonal_down);
    put_opt(o, "diagonal_up", b.diagonal_up);
    return o;
}

Json serialize_shading_binding(const ShadingBinding& b) {
    return Json::object({{"attributes", j(b.attributes)}, {"visible", j(b.visible)}});
}

// ---- Property records ----------------------------------------------------------------------------

Json serialize_char_props(const CharProps& p) { return write_fields(p, kCharPropsFields); }

Json serialize_east_asian_layout(const EastAsianLayout& l) {
    Json o = Json::object();
    put_opt(o, "id", l.id);
    put_opt(o, "combine", l.combine);
    put_opt(o, "combineBrackets", l.combine_brackets);
    put_opt(o, "vert", l.vert);
    put_opt(o, "vertCompress", l.vert_compress);
    return o;
}

Json serialize_open_type_features(const OpenTypeFeatures& f) {
    Json o = Json::object();
    put_opt(o, "ligatures", f.ligatures);
    put_opt(o, "numberForm", f.number_form);
    put_opt(o, "numberSpacing", f.number_spacing);
    put_opt(o, "stylisticSets", f.stylistic_sets);
    put_opt(o, "contextualAlternates", f.contextual_alternates);
    return o;
}

// With nothing set this gives an empty object. Which fields can appear, and under which key, is
// decided by the table alone, so there is nothing to change here when a property is added.
Json serialize_para_props(const ParaProps& p) { return write_fields(p, kParaPropsFields); }

Json serialize_table_props(const TableProps& p) {
    Json o = Json::object();
    put(o, "style", p.style);
    put(o, "width", p.width);
    put(o, "widthPct", p.width_pct);
    put(o, "align", p.align);
    put(o, "indent", p.indent);
    put_opt(o, "cellSpacing", p.cell_spacing);
    put(o, "borders", p.borders);
    put(o, "cellMargins", p.cell_margins);
    // The mask is optional while the margins themselves are always written, so the margins appear
    // in the output whether or not a mask goes with them.
    put_opt(o, "cellMarginsMask", p.cell_margins_mask);
    put(o, "fixed", p.fixed);
    put(o, "look", p.look);
    put(o, "shading", p.shading);
    put_opt(o, "shadingBinding", p.shading_binding);
    put_true(o, "shadingNil", p.shading_nil);
    put(o, "caption", p.caption);
    put_opt(o, "description", p.description);
    put_opt(o, "float", p.float_);
    put_opt(o, "inlineOverlap", p.inline_overlap);
    put_opt(o, "fmtChange", p.fmt_change);
    put_true(o, "bidiVisual", p.bidi_visual);
    return o;
}

// Four forms: an object with "points" or "percent" when there is a number, otherwise a bare
// string. The last line also takes any alternative not tested above, so a new one would read as
// "nil" until it has its own test.
Json serialize_cell_spacing(const CellSpacing& s) {
    if (const auto* p = std::get_if<CellSpacingPoints>(&s)) return Json::object({{"points", j(p->value)}});
    if (const auto* p = std::get_if<CellSpacingPercent>(&s)) return Json::object({{"percent", j(p->value)}});
    if (std::holds_alternative<CellSpacingAuto>(s)) return Json("auto");
    return Json("nil");
}

Json serialize_row_props(const RowProps& p) {
    Json o = Json::object();
    put_opt(o, "justification", p.justification);
    put_nonempty(o, "conditionalStyle", p.conditional_style);
    put(o, "height", p.height);
    put(o, "heightRule", p.height_rule);
    put(o, "header", p.header);
    put(o, "cantSplit", p.cant_split);
    put_opt(o, "cellSpacing", p.cell_spacing);
    put_opt(o, "exceptions", p.exceptions);
    // Zero skipped grid columns is the normal case and is left out. The width beside it has its
    // own test, so "wBefore" can appear without "gridBefore"; the same holds for the pair after
    // the row.
    if (p.grid_before != 0) put(o, "gridBefore", p.grid_before);
    put_opt(o, "wBefore", p.w_before);
    if (p.grid_after != 0) put(o, "gridAfter", p.grid_after);
    put_opt(o, "wAfter", p.w_after);
    put_opt(o, "ins", p.ins);
    put_opt(o, "del", p.del);
    put_opt(o, "fmtChange", p.fmt_change);
    return o;
}

Json serialize_cell_props(const CellProps& p) {
    Json o = Json::object();
    put_nonempty(o, "conditionalStyle", p.conditional_style);
    put(o, "width", p.width);
    put_opt(o, "widthPct", p.width_pct);
    put(o, "span", p.span);
    put(o, "vmerge", p.vmerge);
    put(o, "shading", p.shading);
    put_opt(o, "shadingBinding", p.shading_binding);
    put_true(o, "shadingNil", p.shading_nil);
    put(o, "borders", p.borders);
    put_opt(o, "valign", p.valign);
    put(o, "margins", p.margins);
    put_opt(o, "marginsMask", p.margins_mask);
    put(o, "textDirection", p.text_direction);
    put_opt(o, "textDirectionBinding", p.text_direction_binding);
    // The direction above is always written for a cell, so the flag is what tells a direction that
    // was set from an initial one. A section instead leaves out a horizontal direction.
    put_true(o, "textDirectionSet", p.text_direction_set);
    put(o, "noWrap", p.no_wrap);
    put_opt(o, "fitText", p.fit_text);
    put_true(o, "hideMark", p.hide_mark);
    put_opt(o, "cellChange", p.cell_change);
    put_opt(o, "fmtChange", p.fmt_change);
    return o;
}

// Returns the name itself and not a JSON value. The fallback to a number that j has for codes
// outside the table does not apply here.
std::string_view serialize_vmerge(VMerge m) { return enum_name(m); }

// Puts the object and the content of its story side by side, since the JSON of the object alone
// does not contain the story's blocks.
Json text_box_marker_value(const InlineObject& object, const ShapeStory& story) {
    return Json::object({{"object", serialize_inline_object(object)}, {"part", serialize_shape_story(story)}});
}

// The hash is taken over the JSON and not over the model, so it moves with any change to a key, an
// enum name or an omission rule used on the way, even when the text box is the same. Conversely,
// two boxes whose differences are not written, such as a rotation of 0 and of negative zero, hash
// alike.
std::string text_box_marker_hash(const InlineObject& object, const ShapeStory& story) {
    return json_sha256_hex(text_box_marker_value(object, story));
}

}  // namespace tressel::doc

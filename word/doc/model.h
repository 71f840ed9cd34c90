/*
 * Defines the document as a tree of plain values: a Block is a Paragraph or a Table, table cells
 * hold further block lists, and a paragraph carries its text, runs and inline objects. Shared
 * values are replaced as a whole, while run properties and blocks are copied just before a change,
 * through modify() and make_unique_block. Types that contain themselves are broken up by a Box, a
 * vector or a shared handle, and some of their comparisons are defined in model.cpp, where the
 * types are complete. Equality also covers bookkeeping such as revision numbers and kept markup.
 */
#pragma once
// Records of the word model: the block tree (paragraphs, runs, tables), the
// inline objects a paragraph holds, and the property records they carry.
//
// Plain structs with the fields in declared order. Optional members are
// std::optional, separately owned ones Box (nullable, copied deeply), shared
// ones Shared (reference-counted, never changed once shared). Equality is
// member by member everywhere, through boxes and shared handles alike; a
// float member compares by value, so a NaN never equals anything.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "word/doc/enums.h"

namespace tressel::doc {

// A separately owned value that may be absent; copies copy the value.
template <class T>
class Box {
public:
    // Starts empty. T may still be incomplete where a Box member is declared, which is what lets
    // CharProps hold a change record that holds CharProps again.
    Box() = default;
    // Not explicit, so a plain T can be assigned straight to a Box member. The box made this way
    // has a value, even when that value equals a default T.
    Box(T v) : p_(std::make_unique<T>(std::move(v))) {}
    // Allocates a new T and copies into it; boxes nested inside T are copied in turn, so a long
    // chain of them costs one allocation per link.
    Box(const Box& o) : p_(o.p_ ? std::make_unique<T>(*o.p_) : nullptr) {}
    // Leaves the source box empty, not holding a moved-from T. Being noexcept, it lets containers
    // move their elements when they grow instead of copying them.
    Box(Box&&) noexcept = default;
    Box& operator=(const Box& o) {
        // The new copy is built before the old value is released. That order matters when `o` lies
        // inside the value being replaced, as an older change record does, and it keeps the old
        // value if the copy throws.
        if (this != &o) p_ = o.p_ ? std::make_unique<T>(*o.p_) : nullptr;
        return *this;
    }
    Box& operator=(Box&&) noexcept = default;
    ~Box() = default;

    // Explicit, so a box can be tested in a condition but does not turn into a number by accident.
    explicit operator bool() const { return p_ != nullptr; }
    bool has_value() const { return p_ != nullptr; }
    // Unchecked: the box must hold a value. A const box gives only const access, unlike a bare
    // unique_ptr, so a const record cannot be changed through its boxes.
    T& operator*() { return *p_; }
    const T& operator*() const { return *p_; }
    // Gives null for an empty box, so test the box before following the arrow.
    T* operator->() { return p_.get(); }
    const T* operator->() const { return p_.get(); }
    // Replaces an earlier value with a default T instead of reusing it; references to the old
    // value dangle afterwards.
    T& emplace() { p_ = std::make_unique<T>(); return *p_; }
    void reset() { p_.reset(); }

    friend bool operator==(const Box& a, const Box& b) {
        // Two empty boxes are equal and an empty one differs from a filled one, even from a filled
        // one holding a default T.
        if (!a.p_ || !b.p_) return !a.p_ && !b.p_;
        return *a.p_ == *b.p_;
    }

private:
    std::unique_ptr<T> p_;
};

// A reference-counted value shared between copies of the model. It always
// holds a value; an optional one is std::optional<Shared<T>>.
template <class T>
class Shared {
public:
    // Allocates a default T, so readers can dereference a freshly made handle without a null test.
    Shared() : p_(std::make_shared<const T>()) {}
    Shared(T v) : p_(std::make_shared<const T>(std::move(v))) {}
    // A null pointer is swapped for a default T, which keeps the handle readable. A pointer that
    // is not null is adopted, so the new handle shares the caller's value without copying it.
    explicit Shared(std::shared_ptr<const T> p) : p_(p ? std::move(p) : std::make_shared<const T>()) {}

    const T& operator*() const { return *p_; }
    const T* operator->() const { return p_.get(); }
    // Hands out the pointer itself, for building another Shared on the same value or for comparing
    // identity.
    const std::shared_ptr<const T>& handle() const { return p_; }

    // The pointer test comes first because copies of one record usually share the value, and then
    // large markup or picture data need not be compared. Separate allocations with equal contents
    // are equal too.
    friend bool operator==(const Shared& a, const Shared& b) { return a.p_ == b.p_ || *a.p_ == *b.p_; }

private:
    // The const T stops one holder from changing what others see. To change a value, copy the T,
    // edit the copy and assign a new Shared built from it.
    std::shared_ptr<const T> p_;
};

using StringMap = std::map<std::string, std::string>;
using Quad = std::array<float, 4>;
using PointF = std::pair<float, float>;
using Digest = std::array<uint8_t, 32>;

// ---- Borders, shading and shared values -------------------------------------

struct Rgb {
    // Starts as black. Where no colour at all must be possible, the records use
    // std::optional<Rgb>, since black itself is a real colour.
    uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};
// Carries no data: being the active alternative is its whole content. It comes first in Color, so
// a default Color is automatic, and an optional Color has three states: absent, automatic and a
// given RGB.
struct AutoColor {
    bool operator==(const AutoColor&) const = default;
};
using Color = std::variant<AutoColor, Rgb>;

struct Border {
    // A present border with style None is not the same as an absent optional border; code that
    // merges or compares borders must keep the two apart.
    BorderStyle style = BorderStyle::None;
    float width = 0;
    // Takes part in equality, so two borders of the same width differ when only one has this flag.
    bool width_implicit = false;
    std::optional<Rgb> color;
    float space = 0;
    bool operator==(const Border&) const = default;
};

struct Borders {
    // Sides are optional one by one. A Borders value with no side set still differs from an absent
    // optional<Borders>.
    std::optional<Border> top, left, bottom, right, between, inside_v, diagonal_down, diagonal_up;
    bool operator==(const Borders&) const = default;
};

struct ShadingBinding {
    // The map sorts by name and holds a name once, so the order in which attributes were read has
    // no effect on equality.
    StringMap attributes;
    std::optional<Rgb> visible;
    bool operator==(const ShadingBinding&) const = default;
};

template <class T>
struct PropChange {
    // The number of the revision the change belongs to. 0 is an ordinary value here; whether there
    // is a change at all is told by the box or optional around the record.
    uint32_t rev = 0;
    // A full T, not a list of differences. When T is a property record it can carry a change of
    // its own, so copying and comparing may recurse.
    T old{};
    bool operator==(const PropChange&) const = default;
};

// ---- Colour bindings -------------------------------------------------------

struct WordColorBinding {
    ThemeColorSlot slot = ThemeColorSlot::Dark1;
    std::optional<uint8_t> tint;
    std::optional<uint8_t> shade;
    // Two optional colours beside the slot, each able to be absent or automatic. Nothing in this
    // record recomputes one from the other, so code that changes the slot has to deal with both.
    std::optional<Color> fallback;
    std::optional<Color> visible;
    bool operator==(const WordColorBinding&) const = default;
};

struct ColorTransform {
    // The meaning of `value` depends on this kind, so the two have to be changed together.
    ColorTransformKind kind = ColorTransformKind::LuminanceModulation;
    int32_t value = 0;
    bool operator==(const ColorTransform&) const = default;
};

struct SchemeColorBinding {
    ThemeColorSlot slot = ThemeColorSlot::Dark1;
    // A vector, so the order of the transforms is kept and counts in comparison: the same two
    // transforms swapped make a different binding.
    std::vector<ColorTransform> transforms;
    // Not optional, unlike the member of the same name in WordColorBinding: it reads as black
    // until it is set.
    Rgb visible;
    bool operator==(const SchemeColorBinding&) const = default;
};

// ---- Shape style -----------------------------------------------------------

struct GradStop {
    // The type neither sorts stops nor limits the position; a list of stops compares in stored
    // order.
    float pos = 0;
    Rgb color;
    float transparency = 0;
    bool operator==(const GradStop&) const = default;
};

struct LinearGradient {
    float angle = 0;
    bool scaled = false;
    bool operator==(const LinearGradient&) const = default;
};
struct PathGradient {
    PathShape shape = PathShape::Circle;
    // The empty braces zero the four floats. Without them a default-made record would hold
    // indeterminate values, and comparing it would be meaningless.
    Quad focus{};
    bool operator==(const PathGradient&) const = default;
};
using GradientKind = std::variant<LinearGradient, PathGradient>;

struct GradientFill {
    std::vector<GradStop> stops;
    // Defaults to the first alternative, a linear gradient at angle 0 that is not scaled.
    GradientKind kind;
    std::optional<Quad> tile;
    bool rot_with_shape = false;
    TileFlip flip = TileFlip::None;
    bool operator==(const GradientFill&) const = default;
};

// First alternative of ShapeFill, so a default ShapeFill is solid black with transparency 0.
// Having no fill is expressed by the std::optional around it.
struct SolidFill {
    Rgb color;
    float transparency = 0;
    bool operator==(const SolidFill&) const = default;
};
using ShapeFill = std::variant<SolidFill, GradientFill>;

struct CanvasStyle {
    std::optional<ShapeFill> fill;
    std::optional<Rgb> stroke;
    // Kept apart from `stroke`, so a width can be set while the stroke is absent, and it still
    // counts in comparison.
    float stroke_width = 0;
    bool operator==(const CanvasStyle&) const = default;
};

// sanitize_shape_effects brings transparency and blur into 0 to 100, distance into 0 to 200 and
// the angle into 0 up to but not including 360. The default values pass it unchanged.
struct Shadow {
    Rgb color;
    float transparency = 0;
    float blur = 0;
    float distance = 0;
    float angle = 0;
    bool rot_with_shape = false;
    bool operator==(const Shadow&) const = default;
};

// The default size of 0 makes the shape clean-up drop the glow, so a maker has to set a size above
// 0; the clean-up caps it at 150.
struct Glow {
    Rgb color;
    float size = 0;
    float transparency = 0;
    bool operator==(const Glow&) const = default;
};

struct ShapeEffects {
    std::optional<Shadow> shadow;
    std::optional<Glow> glow;
    // Cleaned to at most 100. A present 0 does not survive the clean-up, which turns it into an
    // absent edge.
    std::optional<float> soft_edge;
    bool operator==(const ShapeEffects&) const = default;
};

struct CustomDash {
    // Whole numbers, so dash patterns compare exactly; the order of the pairs is the pattern.
    std::vector<std::pair<uint32_t, uint32_t>> segments;  // dash length, space length
    bool operator==(const CustomDash&) const = default;
};
using LineDash = std::variant<LineDashPreset, CustomDash>;

struct FreePath {
    std::vector<PointF> pts;
    bool closed = false;
    bool operator==(const FreePath&) const = default;
};

struct Freeform {
    float w = 0, h = 0;
    std::vector<FreePath> paths;
    float alpha = 0;
    std::optional<InkTool> ink;
    std::optional<uint32_t> order;
    bool operator==(const Freeform&) const = default;
};

// ---- Text effects ----------------------------------------------------------

struct TextFillNone {
    // First alternative of TextFill. An optional TextFill therefore tells text stated to have no
    // fill from text where nothing is stated.
    bool operator==(const TextFillNone&) const = default;
};
struct TextFillSolid {
    Rgb color;
    float transparency = 0;
    bool operator==(const TextFillSolid&) const = default;
};
struct TextFillGradient {
    std::vector<GradStop> stops;
    float angle = 0;
    bool operator==(const TextFillGradient&) const = default;
};
using TextFill = std::variant<TextFillNone, TextFillSolid, TextFillGradient>;

struct TextOutline {
    std::optional<Rgb> color;
    float width = 0;
    float transparency = 0;
    bool operator==(const TextOutline&) const = default;
};

struct Reflection {
    float transparency = 0;
    float size = 0;
    float distance = 0;
    float blur = 0;
    bool operator==(const Reflection&) const = default;
};

// Reuses the Shadow and Glow records of shapes, but sanitize_shape_effects takes a ShapeEffects,
// so values stored here have not gone through its limits by being stored.
struct TextEffects {
    std::optional<TextFill> fill;
    std::optional<TextOutline> outline;
    std::optional<Shadow> shadow;
    std::optional<Glow> glow;
    std::optional<Reflection> reflection;
    bool operator==(const TextEffects&) const = default;
};

struct TextWarp {
    std::string preset;
    // A vector of pairs, not a map: the order as stored is kept and a name may occur twice.
    std::vector<std::pair<std::string, int64_t>> adj;
    bool operator==(const TextWarp&) const = default;
};

// ---- Drawing placement -----------------------------------------------------

struct AltText {
    std::string text;
    std::string title;
    bool decorative = false;
    bool operator==(const AltText&) const = default;
};

struct WrapPolygon {
    bool edited = false;
    // Integer coordinates, so points compare exactly, without the rounding and NaN questions of
    // the float records.
    std::vector<std::pair<int32_t, int32_t>> points;
    bool operator==(const WrapPolygon&) const = default;
};

struct DrawingLocks {
    // The default locks nothing. A boxed record with every lock off still differs from an empty
    // box, so the absence of a lock element can be kept.
    bool no_adjust_handles = false, no_change_arrowheads = false, no_change_aspect = false,
         no_change_shape_type = false, no_crop = false, no_drilldown = false, no_edit_points = false,
         no_grouping = false, no_move = false, no_resize = false, no_rotation = false,
         no_selection = false, no_text_edit = false;
    bool operator==(const DrawingLocks&) const = default;
};

struct Float {
    // The default is inline wrap, so picture and shape records can carry a Float as a plain member
    // whether or not the object floats.
    WrapKind wrap = WrapKind::Inline;
    bool anchor_locked = false;
    bool disallow_overlap = false;
    // Boxed, so an object without locks pays for one pointer here; copying a Float copies the
    // locks as well.
    Box<DrawingLocks> frame_locks;
    Box<DrawingLocks> object_locks;
    // Three states: absent, stated false and stated true. Test for presence before reading it.
    std::optional<bool> picture_relative_resize;
    WrapTextSide wrap_text = WrapTextSide::BothSides;
    RelativeFrom h_rel = RelativeFrom::Column;
    RelativeFrom v_rel = RelativeFrom::Paragraph;
    float x = 0, y = 0;
    // Optional next to the plain offsets above, so an alignment and an offset can both be stored;
    // the type does not choose between them.
    std::optional<AnchorAlign> h_align;
    std::optional<AnchorAlign> v_align;
    float dist = 0;
    float dist_top = 0, dist_bottom = 0;
    Quad effect{};
    float rot = 0;
    bool flip_h = false, flip_v = false;
    // Copies of a Float share one polygon. Replace the whole handle to change it, since the points
    // cannot be edited through it.
    std::optional<Shared<WrapPolygon>> wrap_polygon;
    AltText alt;
    bool hidden = false;
    bool outside_cell = false;
    uint32_t z = 0;
    bool operator==(const Float&) const = default;
};

// ---- East Asian layout and OpenType features -------------------------------

struct EastAsianLayout {
    std::optional<int32_t> id;
    std::optional<bool> combine;
    std::optional<CombineBrackets> combine_brackets;
    std::optional<bool> vert;
    std::optional<bool> vert_compress;
    bool operator==(const EastAsianLayout&) const = default;
};

struct OpenTypeFeatures {
    std::optional<Ligatures> ligatures;
    std::optional<NumberForm> number_form;
    std::optional<NumberSpacing> number_spacing;
    // Two levels of absence: the outer one says no set is mentioned, the inner one leaves a single
    // entry unstated. Entries run from 0 to 19, and a stated false differs from both.
    std::optional<std::array<std::optional<bool>, 20>> stylistic_sets;
    std::optional<bool> contextual_alternates;
    bool operator==(const OpenTypeFeatures&) const = default;
};

// ---- Character properties --------------------------------------------------

struct FontBinding {
    StringMap attributes;
    std::optional<std::string> latin, high_ansi, east_asia, complex;
    bool operator==(const FontBinding&) const = default;
};

struct HyperlinkFrame {
    std::string target;
    std::string frame;
    bool operator==(const HyperlinkFrame&) const = default;
};

// An absent member states nothing, while a present false or 0 is a statement: bold = false is not
// the default. A new member joins equality and char_props_is_default by itself. The digest in
// model.cpp may leave it out, since equal digests are followed by a full comparison, but if mixed
// in, equal values must mix in equally.
struct CharProps {
    std::optional<std::string> style;
    std::optional<std::string> font;
    std::optional<std::string> font_hansi;
    std::optional<std::string> font_hint;
    // Holds a map and four strings, so it is boxed: run properties without a binding carry just a
    // pointer.
    Box<FontBinding> font_binding;
    std::optional<std::string> sym_font;
    std::optional<float> size;
    std::optional<bool> bold;
    std::optional<bool> italic;
    std::optional<UnderlineStyle> underline;
    std::optional<Rgb> underline_color;
    std::optional<bool> strike;
    std::optional<bool> double_strike;
    std::optional<Color> color;
    // Stored beside `color` and not part of the digest. Two records that differ only in this
    // binding have equal digests and are told apart by the member comparison.
    Box<WordColorBinding> color_binding;
    std::optional<Highlight> highlight;
    std::optional<Rgb> shading;
    std::optional<ShadingBinding> shading_binding;
    std::optional<Border> border;
    std::optional<RunVertAlign> vert_align;
    std::optional<bool> caps;
    std::optional<bool> small_caps;
    std::optional<bool> hidden;
    std::optional<float> spacing;
    std::optional<float> scale;
    std::optional<float> position;
    std::optional<float> kern;
    std::optional<bool> outline;
    std::optional<bool> shadow;
    std::optional<bool> emboss;
    std::optional<bool> engrave;
    Box<TextEffects> text_effects;
    Box<OpenTypeFeatures> open_type;
    std::optional<std::string> lang;
    std::optional<std::string> lang_ea;
    std::optional<bool> no_proof;
    std::optional<bool> rtl;
    std::optional<bool> cs;
    std::optional<std::string> font_cs;
    std::optional<std::string> font_ea;
    std::optional<float> size_cs;
    std::optional<bool> bold_cs;
    std::optional<bool> italic_cs;
    std::optional<std::string> lang_bidi;
    std::optional<EastAsianLayout> east_asian_layout;
    std::optional<std::string> link;
    Box<HyperlinkFrame> link_target_frame;
    // Index 0 is a real revision, so test for presence and not for a value other than 0. The
    // digest adds 1 to keep 0 apart from absent.
    std::optional<uint32_t> ins;
    std::optional<uint32_t> del;
    // Must be a Box: the change holds a complete CharProps, and CharProps is still incomplete at
    // this point, so std::optional could not hold it.
    Box<PropChange<CharProps>> fmt_change;
    bool operator==(const CharProps&) const = default;
};

// True when every member of `p` is absent (a NaN member is not absent-equal).
bool char_props_is_default(const CharProps& p);

// ---- Paragraph properties --------------------------------------------------

struct LineSpacing {
    enum class Rule : uint8_t { Multiple, AtLeast, Exactly };
    Rule rule = Rule::Multiple;
    // Has no reading of its own: look at `rule` first, and change both together. The default,
    // Multiple with value 0, is only a starting point for whoever fills the record.
    float value = 0;
    bool operator==(const LineSpacing&) const = default;
};

struct TabStop {
    float pos = 0;
    TabAlign align = TabAlign::Left;
    TabLeader leader = TabLeader::None;
    bool operator==(const TabStop&) const = default;
};

// The id of a numbering reference that names a level but no id.
inline constexpr uint32_t kNumberingIdNotGiven = 0xFFFFFFFFu;

struct NumRef {
    // Compare with kNumberingIdNotGiven before looking the number up; with that value only `level`
    // carries information.
    uint32_t num = 0;
    uint8_t level = 0;
    bool operator==(const NumRef&) const = default;
};

struct NumChange {
    uint32_t rev = 0;
    // Keeps the earlier numbering as text, where PropChange would keep a typed value.
    std::string original;
    bool operator==(const NumChange&) const = default;
};

struct TextFrame {
    // Absent and 0 are different for these members, so a frame placed at 0 can be told from one
    // with no position stated.
    std::optional<float> w, h;
    std::optional<bool> h_exact;
    std::optional<float> x, y;
    std::optional<std::string> x_align, y_align, h_anchor, v_anchor, wrap;
    std::optional<float> h_space, v_space;
    std::optional<bool> anchor_lock;
    bool operator==(const TextFrame&) const = default;
};

// Follows the rule of CharProps: an absent member states nothing, so layers of properties can be
// told apart. A default ParaProps has all members absent and an empty map.
struct ParaProps {
    // A plain map: empty is its only way to say nothing, unlike the optional members around it.
    StringMap conditional_style;
    std::optional<std::string> style;
    std::optional<Justification> align;
    std::optional<std::string> text_alignment;
    std::optional<float> indent_left;
    std::optional<float> indent_right;
    std::optional<float> indent_first;
    // The character-based indents stand beside the plain ones and both may be present. Nothing in
    // this record keeps them in step, so changing one leaves the other as it was.
    std::optional<float> indent_left_chars;
    std::optional<float> indent_right_chars;
    std::optional<float> indent_first_chars;
    std::optional<float> space_before;
    std::optional<float> space_after;
    std::optional<int32_t> space_before_lines;
    std::optional<int32_t> space_after_lines;
    // Separate from the numeric spacing, which can stay stored while this is set.
    std::optional<bool> space_before_auto;
    std::optional<bool> space_after_auto;
    std::optional<LineSpacing> line_spacing;
    std::optional<bool> contextual_spacing;
    std::optional<bool> mirror_indents;
    std::optional<bool> keep_next;
    std::optional<bool> keep_lines;
    std::optional<bool> page_break_before;
    std::optional<bool> widow_control;
    std::optional<uint8_t> outline_level;
    std::optional<NumRef> numbering;
    // An absent list and a present empty list are different values; do not collapse one into the
    // other when merging.
    std::optional<std::vector<TabStop>> tabs;
    std::optional<Rgb> shading;
    std::optional<ShadingBinding> shading_binding;
    std::optional<Borders> borders;
    std::optional<bool> suppress_hyphens;
    std::optional<bool> suppress_line_numbers;
    std::optional<bool> bidi;
    std::optional<uint8_t> drop_cap;
    std::optional<bool> drop_cap_margin;
    std::optional<float> drop_cap_distance;
    std::optional<std::string> drop_cap_font;
    std::optional<TextFrame> frame;
    std::optional<bool> kinsoku;
    std::optional<bool> word_wrap;
    std::optional<bool> overflow_punct;
    std::optional<bool> top_line_punct;
    std::optional<bool> auto_space_de;
    std::optional<bool> auto_space_dn;
    Box<NumChange> num_change;
    // Boxed because the change contains a ParaProps again. The same pattern recurs in the table,
    // row, cell and section properties.
    Box<PropChange<ParaProps>> fmt_change;
    std::optional<bool> snap_to_grid;
    std::optional<bool> adjust_right_indent;
    bool operator==(const ParaProps&) const = default;
};

// ---- Table, row and cell properties ----------------------------------------

struct CellSpacingPoints {
    // First alternative of CellSpacing, so a default spacing is 0 points. That differs from the
    // automatic and nil alternatives below, although those carry no number.
    float value = 0;
    bool operator==(const CellSpacingPoints&) const = default;
};
struct CellSpacingPercent {
    float value = 0;
    bool operator==(const CellSpacingPercent&) const = default;
};
struct CellSpacingAuto {
    bool operator==(const CellSpacingAuto&) const = default;
};
struct CellSpacingNil {
    bool operator==(const CellSpacingNil&) const = default;
};
using CellSpacing = std::variant<CellSpacingPoints, CellSpacingPercent, CellSpacingAuto, CellSpacingNil>;

struct TableLook {
    // Plain flags without an absent state: a default look has all of them off.
    bool header_row = false, total_row = false, banded_rows = false, first_column = false,
         last_column = false, banded_columns = false;
    bool operator==(const TableLook&) const = default;
};

struct TableFloat {
    RelativeFrom h_rel = RelativeFrom::Column;
    RelativeFrom v_rel = RelativeFrom::Paragraph;
    float x = 0, y = 0;
    std::optional<AnchorAlign> h_align;
    std::optional<AnchorAlign> v_align;
    // The braces zero the array. Mind the order: the cell margins are also a Quad but start with
    // the top, so copying one into the other swaps sides without a type error.
    Quad dist{};  // left, top, right, bottom
    bool overlap = false;
    bool operator==(const TableFloat&) const = default;
};

struct TableProps {
    std::optional<std::string> style;
    // Width and percentage are independent optionals; both, one or neither can be set, so readers
    // have to decide which to look at first.
    std::optional<float> width;
    std::optional<float> width_pct;
    std::optional<Justification> align;
    std::optional<float> indent;
    std::optional<CellSpacing> cell_spacing;
    std::optional<Borders> borders;
    std::optional<Quad> cell_margins;  // top, left, bottom, right
    std::optional<uint8_t> cell_margins_mask;
    bool fixed = false;
    TableLook look;
    std::optional<Rgb> shading;
    std::optional<ShadingBinding> shading_binding;
    bool shading_nil = false;
    std::optional<std::string> caption;
    std::optional<std::string> description;
    std::optional<TableFloat> float_;  // "float"
    std::optional<bool> inline_overlap;
    Box<PropChange<TableProps>> fmt_change;
    bool bidi_visual = false;
    bool operator==(const TableProps&) const = default;
};

// Unlike paragraph properties, several members here are plain values with defaults, so an unstated
// height rule cannot be told from a stated Auto.
struct RowProps {
    std::optional<std::string> justification;
    StringMap conditional_style;
    std::optional<float> height;
    HeightRule height_rule = HeightRule::Auto;
    bool header = false;
    bool cant_split = false;
    std::optional<CellSpacing> cell_spacing;
    // Table properties that go with this one row. Boxed, so that rows without them do not each
    // carry a whole TableProps.
    Box<TableProps> exceptions;
    uint32_t grid_before = 0;
    std::optional<float> w_before;
    uint32_t grid_after = 0;
    std::optional<float> w_after;
    // The row inserted or deleted as a tracked change (revision indexes).
    std::optional<uint32_t> ins;
    // Independent of `ins`: a row inserted by one revision and deleted by another has both set.
    std::optional<uint32_t> del;
    Box<PropChange<RowProps>> fmt_change;
    bool operator==(const RowProps&) const = default;
};

// A whole cell inserted, deleted or merged with the cell above as a tracked
// change; a merge keeps the vertical merge states it names, as written.
struct CellChange {
    CellChangeKind kind = CellChangeKind::Insertion;
    uint32_t rev = 0;
    // Kept as text and not as VMerge, so a written state compares exactly as it was read.
    std::optional<std::string> vmerge;
    std::optional<std::string> vmerge_orig;
    bool operator==(const CellChange&) const = default;
};

struct CellProps {
    StringMap conditional_style;
    std::optional<float> width;
    std::optional<float> width_pct;
    // Starts at 1 and not 0, so a default cell counts as one when spans are added up: cells with
    // spans 1, 2 and 1 add up to 4.
    uint32_t span = 1;
    VMerge vmerge = VMerge::None;
    std::optional<Rgb> shading;
    std::optional<ShadingBinding> shading_binding;
    bool shading_nil = false;
    std::optional<Borders> borders;
    std::optional<CellVAlign> valign;
    std::optional<Quad> margins;  // top, left, bottom, right
    std::optional<uint8_t> margins_mask;
    TextDirection text_direction = TextDirection::Horizontal;
    std::optional<std::string> text_direction_binding;
    // The direction itself has no absent state, and this flag takes part in equality: Horizontal
    // with the flag and Horizontal without it are different cell properties.
    bool text_direction_set = false;
    bool no_wrap = false;
    std::optional<bool> fit_text;
    bool hide_mark = false;
    std::optional<CellChange> cell_change;
    Box<PropChange<CellProps>> fmt_change;
    bool operator==(const CellProps&) const = default;
};

// ---- Sections and stories --------------------------------------------------

struct Columns {
    // A default section has one column. `count` and the size of `widths` are not tied together by
    // the type, so check the size before indexing by column.
    uint32_t count = 1;
    float space = 0;
    bool separator = false;
    std::vector<PointF> widths;  // width, space after; empty when all are equal
    bool operator==(const Columns&) const = default;
};

struct DocGrid {
    DocGridType kind = DocGridType::Default;
    float line_pitch = 0;
    int32_t char_space = 0;
    bool operator==(const DocGrid&) const = default;
};

struct LineNumbering {
    uint32_t count_by = 0;
    uint32_t start = 0;
    float distance = 0;
    LineNumberRestart restart = LineNumberRestart::Page;
    bool operator==(const LineNumbering&) const = default;
};

struct HeaderSet {
    // The optionals hold numbers for which 0 is usable, so test presence explicitly. The
    // underscore is there because the plain word is a C++ keyword.
    std::optional<uint32_t> default_;  // "default"
    std::optional<uint32_t> first;
    std::optional<uint32_t> even;
    bool operator==(const HeaderSet&) const = default;
};

struct NoteProps {
    std::optional<NotePosition> pos;
    std::optional<NumFmt> num_fmt;
    std::optional<uint32_t> num_start;
    std::optional<NoteNumRestart> num_restart;
    // Lists its members by hand, unlike equality: a new member must be added here, or a record
    // holding only that member would count as empty.
    bool empty() const { return !pos && !num_fmt && !num_start && !num_restart; }
    bool operator==(const NoteProps&) const = default;
};

// The counterpart of NoteProps without absent states, so readers need no fallback. A default one
// numbers from 1 in decimal, at the page bottom, without restarting.
struct ResolvedNoteProps {
    uint32_t num_start = 1;
    NumFmt num_fmt = NumFmt::Decimal;
    NotePosition pos = NotePosition::PageBottom;
    NoteNumRestart num_restart = NoteNumRestart::Continuous;
    bool operator==(const ResolvedNoteProps&) const = default;
};

struct SectionProps {
    SectionStart start = SectionStart::NextPage;
    // Page size and margins start at 0 and not at some paper size; whoever builds a section has to
    // fill them in.
    float page_w = 0, page_h = 0;
    bool landscape = false;
    float margin_top = 0, margin_bottom = 0, margin_left = 0, margin_right = 0;
    float header = 0, footer = 0, gutter = 0;
    Columns columns;
    HeaderSet headers;
    HeaderSet footers;
    bool title_page = false;
    // Absent means no start is given, which differs from a stated start of 0.
    std::optional<uint32_t> page_num_start;
    NumFmt page_num_format = NumFmt::Decimal;
    bool page_num_set = false;
    std::optional<LineNumbering> line_numbers;
    SectionVAlign valign = SectionVAlign::Top;
    std::optional<bool> form_prot;
    std::optional<Borders> page_borders;
    // Where the page borders are measured from ("page"; none for the text), the pages
    // they show on ("allPages", "firstPage", "notFirstPage") and whether they
    // lie in front of or behind the text ("front", "back"), as written.
    std::optional<std::string> page_borders_offset_from;
    std::optional<std::string> page_borders_display;
    std::optional<std::string> page_borders_z_order;
    bool rtl = false;
    TextDirection text_direction = TextDirection::Horizontal;
    bool text_direction_set = false;
    Box<PropChange<SectionProps>> fmt_change;
    std::optional<DocGrid> doc_grid;
    // Not wrapped in std::optional, because NoteProps can say itself that nothing is set, through
    // empty().
    NoteProps footnote_pr;
    NoteProps endnote_pr;
    bool operator==(const SectionProps&) const = default;
};

struct TextBody {
    TextBodyVert vert = TextBodyVert::Horz;
    TextBodyAnchor anchor = TextBodyAnchor::Top;
    std::optional<uint32_t> next;
    // Left comes first here, while cell margins start with the top. The values are whole numbers,
    // not the floats of a Quad, so a conversion is needed between the two.
    std::optional<std::array<uint32_t, 4>> inset;  // left, top, right, bottom
    bool auto_fit = false;
    bool no_wrap = false;
    std::optional<Rgb> auto_color;
    bool operator==(const TextBody&) const = default;
};

// The text watermark of a document: a text drawn across every page behind
// the text, held by the headers.
struct TextWatermark {
    std::string text = "DRAFT";  // never empty after trimming when read
    std::string font = "Aptos";
    std::optional<std::pair<float, float>> size;  // frame width, height in points
    bool diagonal = true;                          // written rotated by 315 degrees
    bool semitransparent = true;                   // drawn at half opacity
    Rgb color{0xC0, 0xC0, 0xC0};
    friend bool operator==(const TextWatermark&, const TextWatermark&) = default;
};

// The picture fill of the page background: the picture (a media key) with
// the fill type and title of the VML fill that shows it.
struct BackgroundPicture {
    // Only the key: the picture data lives elsewhere, so copying this record does not copy the
    // picture.
    std::string media;
    std::string fill_type;
    std::string title;
    bool operator==(const BackgroundPicture&) const = default;
};

// ---- Shape lines and kept sources ------------------------------------------

struct LineJoinMiter {
    // An absent limit differs from any stated number. LineJoin defaults to this alternative, so a
    // default join is a miter without a limit.
    std::optional<uint32_t> limit;
    bool operator==(const LineJoinMiter&) const = default;
};
struct LineJoinRound {
    bool operator==(const LineJoinRound&) const = default;
};
struct LineJoinBevel {
    bool operator==(const LineJoinBevel&) const = default;
};
using LineJoin = std::variant<LineJoinMiter, LineJoinRound, LineJoinBevel>;

struct ShapeLine {
    std::optional<LineCompound> compound;
    std::optional<LineJoin> join;
    std::optional<LineCap> cap;
    std::optional<PresetDash> dash;
    // Written out member by member; extend it with each new member, since the defaulted equality
    // will not do that.
    bool empty() const { return !compound && !join && !cap && !dash; }
    bool operator==(const ShapeLine&) const = default;
};

struct ConnEnd {
    uint32_t id = 0;
    uint32_t site = 0;
    bool operator==(const ConnEnd&) const = default;
};

struct HorizontalRule {
    bool standard = false;
    bool no_shade = false;
    std::optional<TextAlign> align;
    std::optional<float> percent;
    bool operator==(const HorizontalRule&) const = default;
};

struct EmbeddedRef {
    // The name by which the markup refers to this entry. Changing an id here without changing it
    // in the markup breaks the link between the two.
    std::string id;
    std::string kind;
    std::string target;
    bool external = false;
    bool operator==(const EmbeddedRef&) const = default;
};

struct Embedded {
    // Compared as text, so markup that differs only in spacing or attribute order is unequal.
    // Records hold an Embedded through Shared, which avoids copying and mostly also comparing this
    // string.
    std::string xml;
    std::vector<EmbeddedRef> refs;
    bool operator==(const Embedded&) const = default;
};

struct ShapeSource {
    ShapeKind kind = ShapeKind::Rectangle;
    // Not optional: a source without properties has an empty Embedded here.
    Shared<Embedded> properties;
    std::optional<Freeform> geometry;
    std::optional<uint32_t> corner;
    bool operator==(const ShapeSource&) const = default;
};

struct VmlRectSource {
    // Shared between copies, while the geometry and paint members below are the record's own, so
    // copying a source does not duplicate its markup.
    Shared<Embedded> frame;
    float w = 0, h = 0;
    std::optional<ShapeFill> fill;
    std::optional<Rgb> stroke;
    float stroke_width = 0;
    Float float_;  // "float"
    std::optional<uint32_t> fill_alpha;
    bool operator==(const VmlRectSource&) const = default;
};

struct VmlLineSource {
    Shared<Embedded> frame;
    float w = 0, h = 0;
    std::optional<Rgb> stroke;
    float stroke_width = 0;
    Float float_;  // "float"
    bool operator==(const VmlLineSource&) const = default;
};

struct VmlTextBoxSource {
    Shared<Embedded> frame;
    float w = 0, h = 0;
    std::optional<ShapeFill> fill;
    std::optional<Rgb> stroke;
    float stroke_width = 0;
    Float float_;  // "float"
    std::optional<uint32_t> fill_alpha;
    // The one member this source has beyond those of VmlRectSource: the properties of the text
    // area inside the frame.
    TextBody body;
    bool operator==(const VmlTextBoxSource&) const = default;
};

struct ShapeExtra {
    std::optional<uint32_t> fill_alpha;
    Box<SchemeColorBinding> stroke_binding;
    // Held directly because its own empty() expresses that no line detail is set.
    ShapeLine line;
    std::optional<uint32_t> id;
    std::optional<TextWarp> warp;
    std::optional<ConnEnd> start;
    std::optional<ConnEnd> end;
    bool arrow_start = false;
    bool arrow_end = false;
    std::optional<uint32_t> corner;
    // Separate from `line.dash`: this one can hold a custom pattern, that one only a preset. Both
    // take part in equality.
    std::optional<LineDash> dash;
    std::optional<ShapeFill> outline_fill;
    std::optional<HorizontalRule> horizontal_rule;
    // The type does not make the four boxed sources exclude each other, so test each box by
    // itself.
    Box<ShapeSource> source;
    Box<VmlTextBoxSource> vml_textbox;
    Box<VmlRectSource> vml_rect;
    Box<VmlLineSource> vml_line;
    bool operator==(const ShapeExtra&) const = default;
};

// True when every member of `e` is absent and both arrow flags are false.
bool shape_extra_is_default(const ShapeExtra& e);

// ---- Content controls ------------------------------------------------------

struct ListItem {
    // What is shown and what is stored are separate strings; two items may show the same text with
    // different values.
    std::string display;
    std::string value;
    bool operator==(const ListItem&) const = default;
};

namespace cc {
// First alternative of ContentControlKind, which makes a default ContentControl a rich text
// control.
struct RichText {
    bool operator==(const RichText&) const = default;
};
struct Text {
    bool multi_line = false;
    bool operator==(const Text&) const = default;
};
struct CheckBox {
    bool checked = false;
    // One code point in a char32_t, so characters outside the 16-bit range fit; it has to be
    // encoded before it is added to a UTF-8 string.
    char32_t checked_char = U'\u2612';
    std::string checked_font;
    char32_t unchecked_char = U'\u2610';
    std::string unchecked_font;
    bool operator==(const CheckBox&) const = default;
};
struct ComboBox {
    std::vector<ListItem> items;
    std::string last_value;
    bool operator==(const ComboBox&) const = default;
};
// Has the members of ComboBox but stays a type of its own: the variant compares the alternative
// first, so a combo box and a drop-down with equal items are unequal.
struct DropDown {
    std::vector<ListItem> items;
    std::string last_value;
    bool operator==(const DropDown&) const = default;
};
struct Date {
    // Plain strings without an absent state: a part that was not given is empty.
    std::string full_date, format, lid, calendar, store_as;
    bool operator==(const Date&) const = default;
};
struct Picture {
    bool operator==(const Picture&) const = default;
};
struct Gallery {
    bool list = false;
    std::string gallery;
    std::string category;
    bool unique = false;
    bool operator==(const Gallery&) const = default;
};
struct RepeatingSection {
    std::string title;
    bool no_insert_delete = false;
    bool operator==(const RepeatingSection&) const = default;
};
struct RepeatingSectionItem {
    bool operator==(const RepeatingSectionItem&) const = default;
};
}  // namespace cc

using ContentControlKind = std::variant<cc::RichText, cc::Text, cc::CheckBox, cc::ComboBox, cc::DropDown,
                                        cc::Date, cc::Picture, cc::Gallery, cc::RepeatingSection,
                                        cc::RepeatingSectionItem>;

struct ContentControl {
    // Optional and signed: negative ids and 0 are ordinary values, so presence has to be tested on
    // the optional.
    std::optional<int64_t> id;
    std::string tag;
    std::string title;
    SdtLock lock = SdtLock::Unlocked;
    std::string placeholder;
    bool showing_placeholder = false;
    bool temporary = false;
    ContentControlKind kind;
    std::string placeholder_text;
    bool block = false;
    std::string rpr_xml;
    std::optional<CharProps> run_props;
    std::vector<std::string> extra;
    std::string end_pr_xml;
    bool operator==(const ContentControl&) const = default;
};

// ---- Equations -------------------------------------------------------------

struct MNode;
using MList = std::vector<MNode>;

// Equality includes the text, so it does not answer whether two runs could be merged; that
// question concerns only the properties and the break.
struct MRun {
    std::string text;
    std::optional<MathSty> sty;
    MathScr scr = MathScr::Roman;
    bool nor = false;
    bool lit = false;
    std::optional<float> size;
    std::optional<Rgb> color;
    std::optional<std::string> font;
    // Presence is what makes a break, so a present 0 counts as one.
    std::optional<uint8_t> brk;
    bool operator==(const MRun&) const = default;
};

namespace math {
struct Frac {
    FracType kind = FracType::Bar;
    MList num, den;
    // Only declared here: comparing the lists needs a complete MNode, which follows below. The
    // other equation structures do the same.
    bool operator==(const Frac&) const;
};
struct Script {
    ScriptKind kind = ScriptKind::Sup;
    // The three lists exist whatever `kind` says, and all three are compared; switching the kind
    // does not clear the others.
    MList base, sub, sup;
    bool operator==(const Script&) const;
};
struct Rad {
    MList deg;
    // Independent of `deg`: a hidden degree can still hold nodes, so an empty list and a hidden
    // one are separate cases.
    bool deg_hide = false;
    MList e;
    bool operator==(const Rad&) const;
};
struct Nary {
    // Starts as the integral sign. Sums, products and the like differ only in this character and
    // share the structure.
    char32_t chr = U'\u222B';
    std::optional<LimLoc> lim_loc;
    bool grow = false;
    bool sub_hide = false, sup_hide = false;
    MList sub, sup, e;
    bool operator==(const Nary&) const;
};
struct Delim {
    // An absent character differs from a stated one, so what to use when nothing is given is left
    // to the reader of the record.
    std::optional<char32_t> beg, end, sep;
    bool grow = false;
    bool shp_match = false;
    std::vector<MList> elems;
    bool operator==(const Delim&) const;
};
struct Func {
    MList name, e;
    bool operator==(const Func&) const;
};
struct Lim {
    bool upper = false;
    MList e, lim;
    bool operator==(const Lim&) const;
};
struct Acc {
    // A combining circumflex by default; being a combining character, it belongs after its base
    // character when written as plain text.
    char32_t chr = U'\u0302';
    MList e;
    bool operator==(const Acc&) const;
};
struct Bar {
    bool top = false;
    MList e;
    bool operator==(const Bar&) const;
};
struct BorderBox {
    // Set flags take an edge away, so the default hides none of the four. The order differs from
    // that of `strike`, whose entries are not edges.
    std::array<bool, 4> hide{};    // top, bottom, left, right
    std::array<bool, 4> strike{};  // horizontal, vertical, bottom-left to top-right, top-left to bottom-right
    MList e;
    bool operator==(const BorderBox&) const;
};
struct Boxed {
    MList e;
    bool operator==(const Boxed&) const;
};
struct GroupChr {
    char32_t chr = U'\u23DF';
    bool top = false;
    MList e;
    bool operator==(const GroupChr&) const;
};
struct EqArr {
    std::vector<MList> rows;
    bool operator==(const EqArr&) const;
};
struct Matrix {
    // Rows, then cells, then the nodes of a cell. The type does not make rows equally long or
    // match them to `col_jc`, so check sizes before indexing by column.
    std::vector<std::vector<MList>> rows;
    std::vector<ColJc> col_jc;
    bool operator==(const Matrix&) const;
};
struct Phant {
    // The one flag here that starts true: a default phantom shows its content.
    bool show = true;
    bool zero_wid = false, zero_asc = false, zero_desc = false;
    MList e;
    bool operator==(const Phant&) const;
};
}  // namespace math

struct MNode {
    // The alternatives hold vectors of MNode, which may be declared while MNode is incomplete;
    // that closes the recursion without boxes. A default node is an empty run. A new alternative
    // also needs its child lists handled in the functions that walk or rebuild the tree.
    std::variant<MRun, math::Frac, math::Script, math::Rad, math::Nary, math::Delim, math::Func,
                 math::Lim, math::Acc, math::Bar, math::BorderBox, math::Boxed, math::GroupChr,
                 math::EqArr, math::Matrix, math::Phant>
        v;
    bool operator==(const MNode&) const;
};

struct Math {
    MList nodes;
    // A second form of the equation beside `nodes`. Nothing here keeps the two in step, and
    // equality requires both to match.
    std::string omml;
    MathJc jc = MathJc::CenterGroup;
    bool linear = false;
    bool operator==(const Math&) const = default;
};

// ---- 3D models -------------------------------------------------------------

struct Mesh3d {
    std::vector<std::array<float, 3>> vertices;
    // Three vertex numbers per triangle. The type does not check them against the size of
    // `vertices`.
    std::vector<std::array<uint32_t, 3>> triangles;
    bool operator==(const Mesh3d&) const = default;
};

struct Model3dSpec {
    Mesh3d mesh;
    std::array<float, 3> rotation{};
    Rgb color;
    bool operator==(const Model3dSpec&) const = default;
};

// ---- Charts ----------------------------------------------------------------

struct ChartSeries {
    std::string name;
    // A missing point stays in the list as an absent entry, so later points keep their position:
    // in 1, absent, 3 the value 3 is still at index 2.
    std::vector<std::optional<double>> values;
    bool operator==(const ChartSeries&) const = default;
};

struct ChartOptions {
    std::optional<uint16_t> gap_width;
    std::optional<int16_t> overlap;
    std::optional<uint8_t> hole_size;
    std::optional<uint16_t> first_slice_angle;
    std::optional<double> value_min;
    std::optional<double> value_max;
    std::optional<double> value_major_unit;
    std::optional<std::string> value_format;
    // The three flags are phrased as hiding, so that default options leave gridlines and both axes
    // in place.
    bool hide_gridlines = false;
    bool hide_category_axis = false;
    bool hide_value_axis = false;
    bool operator==(const ChartOptions&) const = default;
};

// is_valid_chart_area_format accepts a gradient angle of 0 to 360, a line width of 0 to 50 and a
// font size of 1 to 200, bounds included; absent members pass.
struct ChartAreaFormat {
    std::optional<Rgb> fill;
    std::optional<Rgb> gradient_end;
    std::optional<float> gradient_angle;
    std::optional<Rgb> line;
    std::optional<float> line_width;
    ShapeEffects effects;
    std::optional<Rgb> text_color;
    std::optional<float> font_size;
    // The check allows -1 to 2 for the position, so an area may start outside the chart, and 0.01
    // to 2 for width and height, which rules out an empty area.
    std::optional<Quad> layout;  // x, y, width, height
    bool overlay = false;
    bool operator==(const ChartAreaFormat&) const = default;
};

struct ChartFormatting {
    std::optional<uint8_t> style;
    ChartAreaFormat chart, plot, title, legend;
    // Separate from the series data in ChartSpec and not forced to the same length; compare sizes
    // before pairing entries by index.
    std::vector<ChartAreaFormat> series;
    bool operator==(const ChartFormatting&) const = default;
};

struct ChartSpec {
    ChartKind kind = ChartKind::Column;
    std::vector<std::string> categories;
    std::vector<ChartSeries> series;
    std::optional<std::string> title;
    // An absent position leaves the chart without a legend setting, whatever the formatting says
    // about legends.
    std::optional<LegendPosition> legend;
    bool data_labels = false;
    ChartOptions options;
    ChartFormatting formatting;
    bool operator==(const ChartSpec&) const = default;
};

// The effect clean-up of DrawingML shapes: non-finite values replaced,
// values clamped, a glow or soft edge without size dropped.
ShapeEffects sanitize_shape_effects(const ShapeEffects& e);
// True when the format's ranges hold and its effects survive the clean-up unchanged.
bool is_valid_chart_area_format(const ChartAreaFormat& f);

// ---- SmartArt --------------------------------------------------------------

struct SmartArtNodeFormat {
    std::optional<std::string> font;
    // Whole numbers for sizes and distances, where character and paragraph properties use floats;
    // converting between them is up to the caller.
    std::optional<uint32_t> size;
    std::optional<bool> bold, italic, underline, strike;
    std::optional<Rgb> text_color, fill, line;
    std::optional<uint32_t> line_width;
    std::optional<std::string> align;
    std::optional<uint32_t> before, after;
    std::optional<int32_t> spacing;
    bool operator==(const SmartArtNodeFormat&) const = default;
};

struct SmartArtItem {
    std::string text;
    // Items form a flat list and depth is given by this number: levels 0, 1, 1, 0 describe two top
    // entries, the first with two below it.
    uint8_t level = 0;
    SmartArtNodeFormat format;
    bool operator==(const SmartArtItem&) const = default;
};

struct SmartArtSpec {
    SmartArtLayout layout = SmartArtLayout::BasicList;
    std::vector<SmartArtItem> items;
    SmartArtColors colors = SmartArtColors::Accent1;
    bool operator==(const SmartArtSpec&) const = default;
};

// ---- Pictures and graphic frames -------------------------------------------

struct PictureVectorPath {
    std::vector<PointF> points;
    bool closed = false;
    std::optional<Rgb> fill;
    std::optional<Rgb> stroke;
    float stroke_width = 0;
    bool operator==(const PictureVectorPath&) const = default;
};

struct PictureVector {
    float width = 0, height = 0;
    std::vector<PictureVectorPath> paths;
    bool operator==(const PictureVector&) const = default;
};

struct PictureBlip {
    std::string media;
    std::optional<PictureVector> vector;
    // Shared, so copying the picture record leaves the kept markup in one place.
    Shared<Embedded> source;
    bool operator==(const PictureBlip&) const = default;
};

struct VmlPictureSource {
    Shared<Embedded> frame;
    std::string media;
    Digest data_sha256{};
    float w = 0, h = 0;
    std::string alt;
    Float float_;  // "float"
    bool operator==(const VmlPictureSource&) const = default;
};

struct PictureAppearance {
    std::optional<Rgb> stroke;
    float stroke_width = 0;
    ShapeEffects effects;
    ShapeLine line;
    std::optional<ShapeKind> geometry;
    std::optional<uint32_t> corner;
    std::optional<Reflection> reflection;
    float transparency = 0;
    // The optional and the Shared have separate jobs: the optional says whether there is a source,
    // the Shared keeps one copy of it among all holders.
    std::optional<Shared<Embedded>> source;
    std::optional<Shared<Embedded>> nonvisual;
    std::optional<PictureBlip> blip;
    std::optional<Shared<VmlPictureSource>> vml;
    bool operator==(const PictureAppearance&) const = default;
};

namespace seg {
struct Move {
    float x = 0, y = 0;
    bool operator==(const Move&) const = default;
};
struct Line {
    float x = 0, y = 0;
    bool operator==(const Line&) const = default;
};
struct Cubic {
    // Two control points followed by the end point. The start is not stored: it is where the
    // previous segment ended, so a segment cannot be drawn alone.
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0, x = 0, y = 0;
    bool operator==(const Cubic&) const = default;
};
struct Close {
    bool operator==(const Close&) const = default;
};
}  // namespace seg
using PathSegment = std::variant<seg::Move, seg::Line, seg::Cubic, seg::Close>;

struct GraphicTextSpan {
    // A range within the text of the item that holds the span; it has to be adjusted when that
    // text changes, as the span keeps no text of its own.
    uint64_t start = 0, end = 0;
    float size = 0;
    Rgb color;
    bool bold = false, italic = false, underline = false, strike = false;
    std::optional<std::string> font;
    float baseline_shift = 0;
    float spacing = 0;
    bool operator==(const GraphicTextSpan&) const = default;
};

namespace item {
struct Shape {
    Quad rect{};  // x, y, width, height
    ShapeKind kind = ShapeKind::Rectangle;
    std::optional<Rgb> fill;
    std::optional<uint32_t> fill_alpha;
    std::optional<Rgb> stroke;
    float stroke_width = 0;
    bool operator==(const Shape&) const = default;
};
struct Path {
    std::vector<PathSegment> segs;
    std::optional<Rgb> fill;
    std::optional<uint32_t> fill_alpha;
    std::optional<Rgb> stroke;
    float stroke_width = 0;
    bool operator==(const Path&) const = default;
};
struct Text {
    Quad rect{};
    std::string text;
    float size = 0;
    Rgb color;
    bool bold = false;
    TextAlign align = TextAlign::Left;
    std::optional<std::string> font;
    std::vector<GraphicTextSpan> spans;
    bool operator==(const Text&) const = default;
};
struct Image {
    Quad rect{};
    std::string media;
    bool operator==(const Image&) const = default;
};
}  // namespace item
using GraphicItem = std::variant<item::Shape, item::Path, item::Text, item::Image>;

struct Graphic {
    GraphicKind kind = GraphicKind::Chart;
    std::vector<GraphicItem> items;
    float w = 0, h = 0;
    std::optional<Shared<Embedded>> source;
    // The type does not tie these specifications to `kind`, so test the optional before reading
    // one, even when the kind suggests it is there.
    std::optional<SmartArtSpec> smart_art;
    std::optional<ChartSpec> chart;
    std::optional<Model3dSpec> model3d;
    bool operator==(const Graphic&) const = default;
};

// ---- Inline objects --------------------------------------------------------

struct InlineObject;

struct GroupChild {
    float x = 0, y = 0;
    // InlineObject is only declared at this point and holds Group, which holds these children; the
    // box breaks that circle. It also makes copying a group a deep copy.
    Box<InlineObject> obj;  // always present; boxed because a child may be a group again
    bool operator==(const GroupChild&) const;
};

namespace obj {
struct PositionalTab {
    PtabAlign align = PtabAlign::Left;
    PtabRelativeTo relative_to = PtabRelativeTo::Margin;
    TabLeader leader = TabLeader::None;
    bool operator==(const PositionalTab&) const = default;
};
struct Image {
    std::string media;
    float w = 0, h = 0;
    std::string alt;
    Float float_;  // "float"
    Quad crop{};
    std::optional<Shared<Embedded>> ole;
    std::optional<Shared<PictureAppearance>> appearance;
    bool operator==(const Image&) const = default;
};
struct Graphic {
    float w = 0, h = 0;
    std::string alt;
    Float float_;  // "float"
    // Written with doc:: because inside this namespace the bare name would mean the surrounding
    // struct. Copies of the object share the drawing data.
    Shared<doc::Graphic> graphic;
    bool operator==(const Graphic&) const = default;
};
struct Shape {
    ShapeKind kind = ShapeKind::Rectangle;
    float w = 0, h = 0;
    std::optional<ShapeFill> fill;
    std::optional<Rgb> stroke;
    float stroke_width = 0;
    Float float_;  // "float"
    // The number of the story with the shape's text. Copying the shape copies just the number, so
    // both copies then refer to the same story.
    std::optional<uint32_t> story;
    std::optional<Shared<Freeform>> freeform;
    ShapeEffects effects;
    ShapeExtra extra;
    bool operator==(const Shape&) const = default;
};
struct Group {
    float w = 0, h = 0;
    Float float_;  // "float"
    float ch_w = 0, ch_h = 0;
    std::vector<GroupChild> children;
    std::optional<CanvasStyle> canvas;
    bool operator==(const Group&) const;
};
struct Field {
    // Instruction and result sit together in one object, unlike FieldStart and FieldEnd, which
    // mark the two ends of a stretch.
    std::string instr;
    std::string result;
    bool locked = false;
    bool dirty = false;
    bool code = false;
    std::string form;
    bool operator==(const Field&) const = default;
};
struct FieldStart {
    std::string instr;
    bool locked = false;
    bool dirty = false;
    // A field was opened inside the instruction: `instr` lacks what that
    // field put there. The instruction's runs are then kept as read in
    // `instruction_markup` (WordprocessingML runs, the nested fields' marks
    // and results among them) and written back in place of `instr`.
    bool instruction_held_field = false;
    std::string instruction_markup = {};
    bool operator==(const FieldStart&) const = default;
};
// Names no start, so ends are matched by order: with nested fields an end belongs to the latest
// start still open. Removing one mark without its partner shifts the pairing of the rest.
struct FieldEnd {
    bool operator==(const FieldEnd&) const = default;
};
struct ControlStart {
    ContentControl control;
    bool operator==(const ControlStart&) const = default;
};
// Carries no id either; it pairs with the nearest open ControlStart in the same way as fields do.
struct ControlEnd {
    bool operator==(const ControlEnd&) const = default;
};
struct NoteRef {
    NoteKind kind = NoteKind::Footnote;
    uint32_t id = 0;
    std::string custom;
    bool operator==(const NoteRef&) const = default;
};
struct BookmarkStart {
    std::string name;
    bool operator==(const BookmarkStart&) const = default;
};
struct BookmarkEnd {
    // Pairs with its start by name, so bookmarks may overlap without nesting. Renaming one has to
    // change both marks.
    std::string name;
    bool operator==(const BookmarkEnd&) const = default;
};
struct CommentStart {
    uint32_t id = 0;
    bool operator==(const CommentStart&) const = default;
};
struct CommentEnd {
    // Matched by id and not by nesting, so comment ranges may overlap.
    uint32_t id = 0;
    bool operator==(const CommentEnd&) const = default;
};
struct PermStart {
    uint32_t id = 0;
    std::string group;
    std::string editor;
    bool operator==(const PermStart&) const = default;
};
struct PermEnd {
    uint32_t id = 0;
    bool operator==(const PermEnd&) const = default;
};
struct Equation {
    std::string linear;
    bool display = false;
    doc::Math math;
    bool operator==(const Equation&) const = default;
};
struct Ruby {
    std::string base;
    std::string ruby;
    RubyAlign align = RubyAlign::Center;
    float size = 0;
    float raise = 0;
    float base_size = 0;
    std::string lang;
    // A plain CharProps and not a RunProps, so copying the object copies the properties too.
    CharProps props;
    bool operator==(const Ruby&) const = default;
};
struct Opaque {
    std::string format;
    std::string xml;
    std::string text;
    // The relationships the kept markup names, by the ids the markup uses:
    // links outside the package (a picture linked to an image file, not
    // embedded) and the parts inside it that were kept beside the markup.
    std::vector<EmbeddedRef> links;
    bool operator==(const Opaque&) const = default;
};
}  // namespace obj

struct InlineObject {
    // The order matters in one respect: a default InlineObject takes the first alternative, a
    // positional tab.
    std::variant<obj::PositionalTab, obj::Image, obj::Graphic, obj::Shape, obj::Group, obj::Field,
                 obj::FieldStart, obj::FieldEnd, obj::ControlStart, obj::ControlEnd, obj::NoteRef,
                 obj::BookmarkStart, obj::BookmarkEnd, obj::CommentStart, obj::CommentEnd,
                 obj::PermStart, obj::PermEnd, obj::Equation, obj::Ruby, obj::Opaque>
        v;
    bool operator==(const InlineObject&) const = default;
};

// ---- Block tree ------------------------------------------------------------

// A run's character properties behind a reference-counted handle: copies of
// a run (the pieces of a split run, a copied paragraph) share one CharProps,
// so long run lists move and copy cheaply. Read through get(), `*`, `->` or
// the conversion; change through modify() or assignment, which give this
// handle a value of its own first when another handle shares it. Equality is
// the properties' own (a NaN member is never equal, not even to itself); a
// digest of the common members, kept in the handle, settles most unequal
// pairs without the member-wise comparison.
class RunProps {
public:
    // Allocates nothing: a null pointer and digest 0 stand for properties with all members absent,
    // and compare equal to a handle given an empty CharProps.
    RunProps() = default;
    RunProps(CharProps p);  // NOLINT: a run is built from its properties
    RunProps& operator=(CharProps p);

    // The reference belongs to the current value. Do not keep it across an assignment or modify()
    // on this handle, which may release that value.
    const CharProps& get() const;
    operator const CharProps&() const { return get(); }  // NOLINT
    const CharProps& operator*() const { return get(); }
    const CharProps* operator->() const { return &get(); }

    // Applies `f(CharProps&)` to this handle's own copy.
    template <class F>
    void modify(F&& f) {
        // The order is fixed: first a private copy, then the edit, then the new digest. Do not
        // keep the reference after `f`: a later edit would bypass the digest, and equal properties
        // could then compare unequal.
        CharProps& c = unshare();
        f(c);
        refresh();
    }

    // The digest sits in the handle itself, so most unequal pairs are told
    // apart without reading either value.
    friend bool operator==(const RunProps& a, const RunProps& b) {
        // Runs that differ only in, say, `highlight` have equal digests, so the second test is
        // still needed.
        return a.digest_ == b.digest_ && a.get() == b.get();
    }
    // Compares directly; otherwise the CharProps would be converted to a handle, with a copy and a
    // digest, just for the comparison.
    friend bool operator==(const RunProps& a, const CharProps& b) { return a.get() == b; }

private:
    std::shared_ptr<CharProps> p_;  // null: all members absent
    uint64_t digest_ = 0;           // of the common members; 0 when all are absent
    // Returns a value no other handle holds. The digest is stale once that value is edited, until
    // refresh() runs.
    CharProps& unshare();
    void refresh();
};

struct Run {
    // A run stores a length and no text. Its start is the sum of the lengths before it: after runs
    // of 5 and 3 the next starts at 8. Edits to the paragraph text must adjust these lengths.
    uint64_t len = 0;
    RunProps props;
    bool operator==(const Run&) const = default;
};

struct SourceRunBoundaries {
    Digest text_sha256{};
    // Positions that only make sense for the text the digest was taken from; after a text edit
    // they no longer describe the paragraph.
    std::vector<uint64_t> offsets;
    bool operator==(const SourceRunBoundaries&) const = default;
};

struct Paragraph {
    std::string text;
    std::vector<Run> runs;
    ParaProps props;
    // Held apart from `runs`, so it exists even in a paragraph with no text or runs.
    CharProps mark;
    std::vector<InlineObject> objects;
    Box<SectionProps> section;
    Box<SourceRunBoundaries> source_run_boundaries;
    // Counts in equality: two paragraphs with the same content but different numbers are unequal.
    uint64_t rev = 0;
    bool operator==(const Paragraph&) const = default;
};

// Declared early because a block may be a table whose cells hold blocks again; a shared handle can
// refer to a type that is not complete yet.
struct Block;
// Block lists hold blocks through shared handles: copying a list copies
// handles. Whoever changes a shared block first replaces the handle by one to
// its own copy (make_unique_block).
using BlockRef = std::shared_ptr<Block>;
using BlockList = std::vector<BlockRef>;

struct ControlWrap {
    // Controls opened at this element and the count closed at it are kept apart, so one control
    // can span several rows: the first row lists it in `open`, the last has `close` at 1.
    std::vector<ContentControl> open;
    uint32_t close = 0;
    bool empty() const { return open.empty() && close == 0; }
    bool operator==(const ControlWrap&) const = default;
};

// Block lists compare block by block through their handles.
bool block_lists_equal(const BlockList& a, const BlockList& b);

struct Cell {
    CellProps props;
    BlockList blocks;
    ControlWrap controls;
    // Written by hand because the default would compare the block handles by address, making equal
    // copies unequal. A new member has to be added here too.
    bool operator==(const Cell& o) const {
        return props == o.props && block_lists_equal(blocks, o.blocks) && controls == o.controls;
    }
};

struct Row {
    RowProps props;
    std::vector<Cell> cells;
    ControlWrap controls;
    bool operator==(const Row&) const = default;
};

struct Table {
    TableProps props;
    std::vector<float> grid;
    // Holds the whole earlier list of widths, not only the ones that changed.
    Box<PropChange<std::vector<float>>> grid_change;
    std::vector<Row> rows;
    ControlWrap controls;
    bool operator==(const Table&) const = default;
};

struct Block {
    // The first alternative makes a default Block an empty paragraph.
    std::variant<Paragraph, Table> v;
    bool operator==(const Block&) const = default;
};

template <class T>
BlockRef make_block(T value) {
    // T is Paragraph or Table. The value is moved in when the caller hands over a temporary or a
    // moved object, and the handle starts as its only owner.
    return std::make_shared<Block>(Block{std::move(value)});
}
// Makes `ref` the only handle to its block (copying the block when shared)
// and returns the block for change.
Block& make_unique_block(BlockRef& ref);

// One story of a document: a header, footer, note, comment or the content
// of a text box, with the body properties of the text box holding it (whose
// `next` is the story that continues a linked chain of boxes).
struct ShapeStory {
    BlockList blocks;
    StoryKind kind = StoryKind::TextBox;
    TextBody body;
    // Compares blocks through block_lists_equal for the same reason as Cell; extend it by hand
    // when a member is added.
    bool operator==(const ShapeStory& o) const {
        return kind == o.kind && block_lists_equal(blocks, o.blocks) && body == o.body;
    }
};

}  // namespace tressel::doc

/*
 * Plays the records of a metafile in order and turns them into SVG text. play_wmf reads the
 * headers and then loops, and play_record parses each record and hands its fields to a handler
 * that changes the WmfPlayerState or draws. Drawing handlers map logical coordinates through the
 * device context, take their paint from the selected brush and pen, and add output through
 * push_svg_element and push_svg_def, which charge one shared byte budget. An object has to be
 * created into a table slot before a record can select it. build_wmf_svg runs last, because the
 * view box depends on the extents gathered while drawing.
 */
#include "wmf/converter/player.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <memory>

#include <fmt/format.h>
#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include "base/utf.h"
#include "wmf/converter/bitmap.h"
#include "wmf/converter/svg/paint.h"
#include "wmf/parser/bitmap_records.h"
#include "wmf/parser/escape_records.h"
#include "wmf/parser/metafile_string.h"
#include "wmf/parser/object_records.h"
#include "wmf/parser/player_records.h"
#include "wmf/parser/state_records.h"

namespace drel::wmf {
namespace {

using PlayResult = std::expected<void, WmfPlayError>;

PlayResult fail(std::string message) { return std::unexpected(WmfPlayError{std::move(message)}); }

int16_t clamp16(double v) {
    if (std::isnan(v)) return 0;
    v = std::clamp(v, -32768.0, 32767.0);
    return static_cast<int16_t>(std::trunc(v));
}

// Keeps the low 16 bits instead of limiting the value: 40000 becomes -25536, where clamp16 would
// give 32767.
int16_t wrap16(int32_t v) { return static_cast<int16_t>(static_cast<uint16_t>(v)); }

void append_int(std::string& out, int64_t v) {
    // The longest 64-bit value takes 20 characters with its sign, so the conversion cannot run out
    // of room and its error code needs no test.
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

std::string s16(int32_t v) {
    std::string s;
    append_int(s, v);
    return s;
}

// A number of path data: at most two decimals, no trailing zeros.
std::string num(double v) {
    // Catches values that would print as 0.00 or -0.00, so that no "-0" reaches the path data.
    if (std::fabs(v) < 0.005) return "0";
    std::string s = fmt::format("{:.2f}", v);
    while (s.back() == '0') s.pop_back();
    // The loop above stops at the decimal point, so zeros before it survive: 100.00 shrinks to
    // "100." and then to "100", while 2.50 becomes "2.5".
    if (s.back() == '.') s.pop_back();
    return s;
}

// Mapped coordinates in double precision.
double map_x(const DeviceContext& c, double x) {
    // The scale divides, so it must not be zero; scale_window_ext keeps it that way. With origin
    // 100, sign -1 and scale 2, an x of 300 maps to (300 - 100) * -1 / 2 = -100.
    return (x - c.window_origin.x) * c.extent_sign_x / static_cast<double>(c.window_scale_x);
}
double map_y(const DeviceContext& c, double y) {
    return (y - c.window_origin.y) * c.extent_sign_y / static_cast<double>(c.window_scale_y);
}

// A box of the picture in SVG units with a positive size, and whether the
// logical box ran the other way on each axis.
struct Box {
    int16_t x = 0, y = 0, width = 0, height = 0;
    bool mirror_x = false, mirror_y = false;
};

// The corners are mapped first and sorted afterwards, so a negative logical size and a negative
// extent sign are both handled: corners that map to x 30 and 10 give x 10, width 20 and mirror_x
// set. Only the picture copy needs the mirror flags; the shapes look the same either way. A span
// wider than 32767 is limited to that.
Box map_box(const WmfPlayerState& s, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    const PointS16 a = to_svg_point(s, left, top), b = to_svg_point(s, right, bottom);
    Box box;
    box.x = std::min(a.x, b.x);
    box.y = std::min(a.y, b.y);
    box.width = clamp16(std::abs(int32_t{b.x} - a.x));
    box.height = clamp16(std::abs(int32_t{b.y} - a.y));
    box.mirror_x = b.x < a.x;
    box.mirror_y = b.y < a.y;
    return box;
}

void set_box(SvgNode& e, const Box& b) {
    e.set("x", s16(b.x));
    e.set("y", s16(b.y));
    e.set("width", s16(b.width));
    e.set("height", s16(b.height));
}

// Mode 1 is alternate filling, which SVG calls evenodd; every other stored value falls back to
// nonzero.
const char* fill_rule(const WmfPlayerState& s) { return s.context.poly_fill_mode == 1 ? "evenodd" : "nonzero"; }

// The "fill" value of a brush. A pattern goes to the definitions with the
// id {prefix}{count}; a picture brush's pattern is made once and reused.
std::expected<std::string, WmfPlayError> paint_fill(WmfPlayerState& s, const Brush& brush, const char* prefix) {
    const bool picture = brush.kind == Brush::Kind::Pattern || brush.kind == Brush::Kind::DibPattern;
    // The definitions handle is shared by all copies of a brush, so an id stored through the
    // selected copy is found again after the brush is reselected from its slot or restored from a
    // saved context.
    if (picture && brush.definitions && brush.definitions->pattern_id)
        return fmt::format("url(#{})", *brush.definitions->pattern_id);
    SvgFill fill = fill_from_brush(brush);
    // A plain paint value needs no definition and is used directly as the attribute.
    if (auto* paint = std::get_if<std::string>(&fill)) return std::move(*paint);
    SvgNode pattern = std::move(std::get<SvgNode>(fill));
    // The number of definitions before the push makes the id distinct: with three stored, the next
    // one is number 3. It has to be taken before push_svg_def adds the node.
    std::string id = fmt::format("{}{}", prefix, s.defs.size());
    pattern.set("id", id);
    if (auto r = push_svg_def(s, std::move(pattern)); !r) return std::unexpected(r.error());
    // Remembered only after the push succeeded, so a brush never refers to a pattern that was not
    // stored.
    if (picture && brush.definitions) brush.definitions->pattern_id = id;
    return fmt::format("url(#{})", id);
}

// A pattern enters the definitions during this call, so handlers test for shapes of no size
// beforehand where they can. On failure the element is left without a fill and the caller returns
// the error.
PlayResult set_fill(WmfPlayerState& s, SvgNode& e) {
    auto fill = paint_fill(s, s.selected.brush, "defs");
    if (!fill) return std::unexpected(fill.error());
    e.set("fill", std::move(*fill));
    e.set("fill-rule", fill_rule(s));
    return {};
}

// ---- objects -------------------------------------------------------------

void add_graphics_object(WmfPlayerState& s, GraphicsObject object) {
    // Records name objects by slot number, so a new object must take the lowest empty slot. If
    // slots 0 to 2 are filled and slot 1 is deleted, the next object lands in slot 1, ahead of
    // slot 3. With no empty slot the object is dropped.
    for (auto& slot : s.object_table) {
        if (std::holds_alternative<EmptySlot>(slot)) {
            slot = std::move(object);
            return;
        }
    }
}

// An index beyond the table reads as an empty slot, so callers have one failure case to handle.
// The empty value is static because a reference to it is returned; a reference into the table
// holds only until that slot or the table changes.
const GraphicsObject& object_at(const WmfPlayerState& s, uint16_t index) {
    static const GraphicsObject empty{EmptySlot{}};
    return index < s.object_table.size() ? s.object_table[index] : empty;
}

Brush brush_from_log_brush(const LogBrush& b) {
    switch (b.style) {
        case brush_style::BS_NULL: return Brush::null();
        case brush_style::BS_SOLID: return Brush::solid(b.color);
        case brush_style::BS_HATCHED: return Brush::hatched(b.hatch, b.color);
        // A style without a case of its own paints solid black.
        default: return Brush::solid(0);
    }
}

// Selecting copies the value, so deleting or refilling the slot later leaves the selection as it
// was. An empty slot or an index beyond the table ends the play with an error. A region chosen
// this way goes into the selected set only; the clip path is changed by play_select_clip_region.
PlayResult play_select_object(WmfPlayerState& s, uint16_t index) {
    const GraphicsObject& o = object_at(s, index);
    return std::visit(
        [&](const auto& v) -> PlayResult {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, Brush>) s.selected.brush = v;
            else if constexpr (std::is_same_v<T, Font>) s.selected.font = v;
            else if constexpr (std::is_same_v<T, std::shared_ptr<const Palette>>) s.selected.palette = v;
            else if constexpr (std::is_same_v<T, Pen>) s.selected.pen = v;
            else if constexpr (std::is_same_v<T, std::shared_ptr<const Region>>) s.selected.region = v;
            else return fail("Graphics Object is null");
            return {};
        },
        o);
}

PlayResult play_select_palette(WmfPlayerState& s, uint16_t index) {
    // get_if gives null for a slot of another type as well as for an empty one, so both end in the
    // same error.
    const auto* p = std::get_if<std::shared_ptr<const Palette>>(&object_at(s, index));
    if (!p) return fail("Graphics Object is not palette object");
    s.selected.palette = *p;
    return {};
}

PlayResult play_select_clip_region(WmfPlayerState& s, uint64_t n, uint16_t index) {
    const auto* r = std::get_if<std::shared_ptr<const Region>>(&object_at(s, index));
    // A slot that holds no region is not an error here: it lifts the clipping for the elements
    // that follow.
    if (!r) {
        s.clip_path.reset();
        return {};
    }
    // The region clips by its bounding rectangle alone; its scans are not consulted.
    const WmfRect& b = (*r)->bounding_rectangle;
    const Box box = map_box(s, b.left, b.top, b.right, b.bottom);
    std::string id = fmt::format("clip{}", n);
    SvgNode clip = SvgNode::element("clipPath");
    clip.set("id", id);
    SvgNode rect = SvgNode::element("rect");
    set_box(rect, box);
    clip.append(std::move(rect));
    if (auto ok = push_svg_def(s, std::move(clip)); !ok) return ok;
    // Set only once the definition is stored. From here on push_svg_element points every element
    // at this id until another clip selection or a restore replaces it.
    s.clip_path = std::move(id);
    return {};
}

// Once the stack is full, saves are only counted, so that the matching restores still pair up. The
// counted ones therefore lie above all the stored ones, and nothing is stored while any are
// outstanding.
void play_save_dc(WmfPlayerState& s) {
    if (s.saved_contexts.size() < kMaxSavedContexts && s.uncounted_saves == 0)
        s.saved_contexts.push_back(SavedContext{s.context, s.selected, s.clip_path});
    else
        ++s.uncounted_saves;
}

void play_restore_dc(WmfPlayerState& s, int16_t n) {
    // The depth includes the saves that were merely counted. A negative n counts back from the top
    // and a positive one is an absolute position from 1: at depth 3, -1 gives index 2 and 1 gives
    // index 0. Zero and positions outside the stack change nothing.
    const int64_t depth = static_cast<int64_t>(s.saved_contexts.size() + s.uncounted_saves);
    int64_t index;
    if (n < 0) index = depth + n;
    else if (n > 0) index = int64_t{n} - 1;
    else return;
    if (index < 0 || index >= depth) return;
    const auto kept = static_cast<int64_t>(s.saved_contexts.size());
    if (index >= kept) {
        // A save past the stack's bound: nothing of it is kept.
        s.uncounted_saves = static_cast<uint64_t>(index - kept);
        return;
    }
    SavedContext& saved = s.saved_contexts[static_cast<size_t>(index)];
    s.context = std::move(saved.context);
    s.selected = std::move(saved.selected);
    s.clip_path = std::move(saved.clip_path);
    // The restored entry, just moved from, is removed together with all those saved after it.
    s.saved_contexts.resize(static_cast<size_t>(index));
    s.uncounted_saves = 0;
}

// ---- lines and shapes ----------------------------------------------------

PointS16 grown(WmfPlayerState& s, int32_t x, int32_t y) {
    const PointS16 p = to_svg_point(s, x, y);
    // Drawing through this helper lets the points stand in for a window extent that no header or
    // record has given.
    grow_extent(s, p);
    return p;
}

void append_point(std::string& out, PointS16 p, char separator = ' ') {
    append_int(out, p.x);
    out += separator;
    append_int(out, p.y);
}

std::string pt(PointS16 p) {
    std::string s;
    append_point(s, p);
    return s;
}

// The stored position is already in SVG units, so only the end point is mapped; a window change
// between two lines does not move the start of the second.
PlayResult play_line_to(WmfPlayerState& s, uint64_t n, const YXFields& f) {
    const SvgStroke stroke = stroke_from_pen(s.selected.pen);
    const PointS16 p = grown(s, f.x, f.y);
    SvgNode e = SvgNode::element("path");
    e.set("fill", "none");
    e.set("d", fmt::format("M {} L {}", pt(s.context.position), pt(p)));
    apply_stroke(e, stroke);
    // The new position may replace the old one only after the path above has used it as its start.
    s.context.position = p;
    return push_svg_element(s, n, std::move(e));
}

PlayResult play_polyline(WmfPlayerState& s, uint64_t n, const PointsFields& f) {
    const SvgStroke stroke = stroke_from_pen(s.selected.pen);
    // Tested before the first point is read, whatever the record's own count says.
    if (f.points.empty()) return fail("aPoints[0] is not defined");
    PointS16 last = grown(s, f.points[0].x, f.points[0].y);
    std::string d;
    // The count is signed; without the lower bound of 1 a negative one would turn into a huge
    // reservation. The reservation is only an estimate, and the string grows if it falls short.
    d.reserve(12 * static_cast<size_t>(std::max<int16_t>(f.number_of_points, 1)));
    d += "M ";
    append_point(d, last);
    // The record's count drives the loop, not the number of points read. A count above the points
    // present is an error, and a count of 1 or less gives a path with just its starting move.
    for (int32_t i = 1; i < f.number_of_points; ++i) {
        if (static_cast<size_t>(i) >= f.points.size()) return fail(fmt::format("aPoints[{}] is not defined", i));
        last = grown(s, f.points[i].x, f.points[i].y);
        d += " L ";
        append_point(d, last);
    }
    SvgNode e = SvgNode::element("path");
    e.set("fill", "none");
    e.set("d", std::move(d));
    apply_stroke(e, stroke);
    // Polylines leave the current position at their last point; polygons do not touch it.
    s.context.position = last;
    return push_svg_element(s, n, std::move(e));
}

PlayResult play_polygon(WmfPlayerState& s, uint64_t n, const PointsFields& f) {
    // Returns before set_fill, so a polygon without points adds no pattern to the definitions.
    if (f.number_of_points <= 0) return {};
    const SvgStroke stroke = stroke_from_pen(s.selected.pen);
    SvgNode e = SvgNode::element("polygon");
    if (auto r = set_fill(s, e); !r) return r;
    std::string points;
    for (int32_t i = 0; i < f.number_of_points; ++i) {
        if (static_cast<size_t>(i) >= f.points.size()) return fail(fmt::format("aPoints[{}] is not defined", i));
        const PointS16 p = grown(s, f.points[i].x, f.points[i].y);
        if (i) points += ' ';
        append_point(points, p, ',');
    }
    e.set("points", std::move(points));
    apply_stroke(e, stroke);
    return push_svg_element(s, n, std::move(e));
}

PlayResult play_poly_polygon(WmfPlayerState& s, uint64_t n, const PolyPolygonFields& f) {
    const SvgStroke stroke = stroke_from_pen(s.selected.pen);
    // The fill is worked out once on a model element that each polygon copies. Calling set_fill
    // per polygon could add a new pattern each time for a brush that has no definitions handle to
    // remember it.
    SvgNode paint = SvgNode::element("polygon");
    if (auto r = set_fill(s, paint); !r) return r;
    // Runs on across the polygons, because their points lie in one list: with counts 3 and 4 the
    // second polygon takes points 3 to 6.
    size_t taken = 0;
    for (uint32_t i = 0; i < f.number_of_polygons; ++i) {
        if (i >= f.points_per_polygon.size()) return fail(fmt::format("aPointsPerPolygon[{}] is not defined", i));
        std::string points;
        for (uint32_t k = 0; k < f.points_per_polygon[i]; ++k) {
            if (taken >= f.points.size()) return fail(fmt::format("aPoints[{}] is not defined", taken));
            const PointS16 p = grown(s, f.points[taken].x, f.points[taken].y);
            ++taken;
            if (k) points += ' ';
            append_point(points, p, ',');
        }
        SvgNode e = paint;
        e.set("points", std::move(points));
        apply_stroke(e, stroke);
        // Each polygon is pushed as it is finished, so an error in a later one leaves the earlier
        // ones in the output text.
        if (auto r = push_svg_element(s, n, std::move(e)); !r) return r;
    }
    return {};
}

PlayResult play_rectangle(WmfPlayerState& s, uint64_t n, const BoxFields& f) {
    const SvgStroke stroke = stroke_from_pen(s.selected.pen);
    SvgNode e = SvgNode::element("rect");
    if (auto r = set_fill(s, e); !r) return r;
    // These two calls matter for their effect on the extent only; map_box maps the same corners
    // again.
    grown(s, f.left, f.top);
    grown(s, f.right, f.bottom);
    set_box(e, map_box(s, f.left, f.top, f.right, f.bottom));
    apply_stroke(e, stroke);
    return push_svg_element(s, n, std::move(e));
}

PlayResult play_round_rect(WmfPlayerState& s, uint64_t n, const RoundRectFields& f) {
    // A box without width or height draws nothing and leaves both the extent and the definitions
    // alone.
    if (f.right == f.left || f.bottom == f.top) return {};
    const SvgStroke stroke = stroke_from_pen(s.selected.pen);
    SvgNode e = SvgNode::element("rect");
    if (auto r = set_fill(s, e); !r) return r;
    grown(s, f.left, f.top);
    const Box b = map_box(s, f.left, f.top, f.right, f.bottom);
    set_box(e, b);
    // The record gives the corner ellipse's width and height: the radii are
    // half of them.
    const double rx = std::fabs(f.width / (2.0 * s.context.window_scale_x));
    const double ry = std::fabs(f.height / (2.0 * s.context.window_scale_y));
    // A radius may not exceed half the side: a corner width of 60 at scale 1 gives 30, which a box
    // 40 wide cuts to 20.
    e.set("rx", num(std::min(rx, b.width / 2.0)));
    e.set("ry", num(std::min(ry, b.height / 2.0)));
    apply_stroke(e, stroke);
    return push_svg_element(s, n, std::move(e));
}

// Compares logical coordinates, before any scaling. Sides at 10 and 11 count as degenerate, sides
// at 10 and 12 do not, and the order of the two makes no difference.
bool degenerate(int16_t a, int16_t b) {
    const int16_t d = wrap16(int32_t{b} - a);
    return d >= -1 && d <= 1;
}

PlayResult play_ellipse(WmfPlayerState& s, uint64_t n, const BoxFields& f) {
    if (degenerate(f.top, f.bottom) || degenerate(f.left, f.right)) return {};
    const SvgStroke stroke = stroke_from_pen(s.selected.pen);
    SvgNode e = SvgNode::element("ellipse");
    if (auto r = set_fill(s, e); !r) return r;
    const Box b = map_box(s, f.left, f.top, f.right, f.bottom);
    // Only the centre is offered as an extent, in whole units. A box from 10 to 31 is 21 wide, so
    // the extent sees 20 while cx below keeps 20.5.
    grow_extent(s, PointS16{clamp16(b.x + b.width / 2.0), clamp16(b.y + b.height / 2.0)});
    e.set("cx", num(b.x + b.width / 2.0));
    e.set("cy", num(b.y + b.height / 2.0));
    e.set("rx", num(b.width / 2.0));
    e.set("ry", num(b.height / 2.0));
    apply_stroke(e, stroke);
    return push_svg_element(s, n, std::move(e));
}

enum class ArcKind { Arc, Chord, Pie };

// The path of an arc, chord or pie: the arc runs counterclockwise on the
// page from where the first radial cuts the ellipse to where the second
// does; both radials alike give the whole ellipse.
std::optional<std::string> arc_path(const WmfPlayerState& s, const ArcFields& f, ArcKind kind) {
    const DeviceContext& c = s.context;
    // Works on unrounded coordinates, since cutting them to whole units would move the end points
    // off the ellipse. The corners may come in either order: the centre and the absolute half
    // sizes are the same.
    const double x1 = map_x(c, f.left), x2 = map_x(c, f.right), y1 = map_y(c, f.top), y2 = map_y(c, f.bottom);
    const double cx = (x1 + x2) / 2, cy = (y1 + y2) / 2;
    const double rx = std::fabs(x2 - x1) / 2, ry = std::fabs(y2 - y1) / 2;
    // Written as a negation so that NaN fails it too. Past this test the divisions by rx and ry
    // below are well defined.
    if (!(rx > 0 && ry > 0) || !std::isfinite(rx) || !std::isfinite(ry)) return std::nullopt;
    // Stretches the ray from the centre through the given point until it meets the ellipse. With
    // the centre at 0, rx 10 and ry 5, the point (20, 0) gives t = 1 / 2 and so (10, 0).
    auto cut = [&](double px, double py) {
        double dx = map_x(c, px) - cx, dy = map_y(c, py) - cy;
        // A radial point on the centre has no direction and is taken to point right; t would
        // otherwise be infinite.
        if (dx == 0 && dy == 0) dx = 1;
        const double t = 1.0 / std::sqrt((dx / rx) * (dx / rx) + (dy / ry) * (dy / ry));
        return std::pair{cx + t * dx, cy + t * dy};
    };
    const auto [sx, sy] = cut(f.x_start, f.y_start);
    const auto [ex, ey] = cut(f.x_end, f.y_end);
    // Angles as seen on the page (y downward), counterclockwise positive.
    const double a0 = std::atan2(-(sy - cy), sx - cx), a1 = std::atan2(-(ey - cy), ex - cx);
    // The loops bring the difference into the range from 0 up to a full turn. From 135 to -135
    // degrees the difference is -270, which becomes 90 counterclockwise.
    double sweep = a1 - a0;
    while (sweep < 0) sweep += 2 * M_PI;
    while (sweep >= 2 * M_PI) sweep -= 2 * M_PI;
    // Holds both radii and an axis rotation of 0; the formats below add the two flags and the end
    // point.
    const std::string radii = fmt::format("{} {} 0", num(rx), num(ry));
    std::string d;
    // A pie starts at the centre and draws its first radial as a line, so closing the path draws
    // the second one.
    if (kind == ArcKind::Pie) d = fmt::format("M {} {} L {} {} ", num(cx), num(cy), num(sx), num(sy));
    else d = fmt::format("M {} {} ", num(sx), num(sy));
    // SVG leaves out an arc whose end equals its start, so a full ellipse is drawn as two halves
    // through the opposite point. Rounding can put the sweep just under a full turn instead of at
    // 0, hence both tests.
    if (sweep < 1e-9 || 2 * M_PI - sweep < 1e-9) {
        const double ox = 2 * cx - sx, oy = 2 * cy - sy;
        d += fmt::format("A {} 1 0 {} {} A {} 1 0 {} {}", radii, num(ox), num(oy), radii, num(sx), num(sy));
    } else {
        // The first flag picks the longer arc when the sweep passes half a turn. The second, 0,
        // makes the arc run counterclockwise on a page whose y axis points down.
        d += fmt::format("A {} {} 0 {} {}", radii, sweep > M_PI ? 1 : 0, num(ex), num(ey));
    }
    // For a chord the closing line joins the two ends of the arc; a plain arc stays open.
    if (kind != ArcKind::Arc) d += " Z";
    return d;
}

PlayResult play_arc(WmfPlayerState& s, uint64_t n, const ArcFields& f, ArcKind kind) {
    // Plain arcs skip this test and rely on arc_path, which refuses an ellipse with no width or no
    // height.
    if (kind != ArcKind::Arc && (degenerate(f.top, f.bottom) || degenerate(f.left, f.right))) return {};
    const SvgStroke stroke = stroke_from_pen(s.selected.pen);
    SvgNode e = SvgNode::element("path");
    if (kind == ArcKind::Arc) {
        e.set("fill", "none");
    } else if (auto r = set_fill(s, e); !r) {
        return r;
    }
    const PointS16 start = to_svg_point(s, f.x_start, f.y_start), end = to_svg_point(s, f.x_end, f.y_end);
    // An arc and a pie move the current position to the mapped second radial point itself, not to
    // where it cuts the ellipse. This happens before the path is built, so it also holds when
    // arc_path finds nothing to draw.
    if (kind != ArcKind::Chord) {
        grow_extent(s, start);
        grow_extent(s, end);
        s.context.position = end;
    }
    auto d = arc_path(s, f, kind);
    if (!d) return {};
    e.set("d", std::move(*d));
    apply_stroke(e, stroke);
    return push_svg_element(s, n, std::move(e));
}

PlayResult play_pat_blt(WmfPlayerState& s, uint64_t n, const PatBltFields& f) {
    if (f.width == 0 || f.height == 0) return {};
    SvgNode e = SvgNode::element("rect");
    if (auto r = set_fill(s, e); !r) return r;
    e.set("stroke", "none");
    // The far corner is summed in 32 bits, as 30000 + 10000 would not fit in 16; map_box limits
    // the result after mapping and also turns a negative size round.
    set_box(e, map_box(s, f.x_left, f.y_left, int32_t{f.x_left} + f.width, int32_t{f.y_left} + f.height));
    return push_svg_element(s, n, std::move(e));
}

// ---- bit blocks ----------------------------------------------------------

using BlitSource = std::variant<std::monostate, const DeviceIndependentBitmap*, const Bitmap16*>;

PlayResult play_blit(WmfPlayerState& s, uint64_t n, TernaryRasterOperation op, int32_t x, int32_t y, int32_t width,
                     int32_t height, BlitSource source) {
    // A source that came with an operation that ignores it is dropped. The reverse case, an
    // operation that needs a source the record lacks, ends the play with an error, even for
    // operations that the switch below does not draw.
    if (!uses_source(op)) source = std::monostate{};
    if (uses_source(op) && std::holds_alternative<std::monostate>(source))
        return fail(fmt::format("no source bitmap specified: TernaryRasterOperation {} cannot access source bitmap.",
                                rop_name(op)));
    const Box box = map_box(s, x, y, x + width, y + height);
    SvgNode e;
    switch (op.value) {
        case rop::BLACKNESS:
        case rop::WHITENESS:
            e = SvgNode::element("rect");
            set_box(e, box);
            e.set("stroke", "none");
            e.set("fill", op.value == rop::BLACKNESS ? "black" : "white");
            break;
        case rop::PATCOPY: {
            e = SvgNode::element("rect");
            set_box(e, box);
            // Uses its own id prefix, but a picture brush that already has a pattern gets that one
            // back whatever its prefix.
            auto fill = paint_fill(s, s.selected.brush, "rop_pat");
            if (!fill) return std::unexpected(fill.error());
            e.set("fill", std::move(*fill));
            break;
        }
        case rop::SRCCOPY: {
            std::vector<uint8_t> bmp;
            if (const auto* dib = std::get_if<const DeviceIndependentBitmap*>(&source)) {
                // A picture with too few pixel bytes is left out without an error, so the rest of
                // the metafile still plays. The same goes for a Bitmap16 that cannot be converted.
                if (!dib_has_pixels(**dib)) return {};
                bmp = dib_to_bmp(**dib);
            } else if (const auto* b16 = std::get_if<const Bitmap16*>(&source)) {
                auto dib = bitmap16_to_dib(**b16, (*b16)->bits);
                if (!dib) return {};
                bmp = dib_to_bmp(std::move(*dib));
            }
            e = SvgNode::element("image");
            set_box(e, box);
            // Lets the picture stretch to fill the box; SVG would otherwise keep its proportions
            // and leave margins.
            e.set("preserveAspectRatio", "none");
            // An image element has no negative size, so a reversed box is drawn by reflecting the
            // picture onto its own place: x becomes tx - x. For x 10 and width 20, tx is 40, which
            // swaps the edges at 10 and 30.
            if (box.mirror_x || box.mirror_y) {
                const int32_t tx = box.mirror_x ? 2 * int32_t{box.x} + box.width : 0;
                const int32_t ty = box.mirror_y ? 2 * int32_t{box.y} + box.height : 0;
                e.set("transform", fmt::format("matrix({} 0 0 {} {} {})", box.mirror_x ? -1 : 1,
                                               box.mirror_y ? -1 : 1, tx, ty));
            }
            e.set("href", image_data_url(bmp));
            break;
        }
        // Other raster operations add no element, and playing goes on.
        default: return {};
    }
    return push_svg_element(s, n, std::move(e));
}

// The type of the target decides which alternative of BlitSource is set, so one template serves
// both the DIB and the Bitmap16 records. The pointer is borrowed from the record, which outlives
// the call. Without a target the source stays empty, and play_blit accepts that only for
// operations that need none.
template <typename Target>
PlayResult play_bit_blt(WmfPlayerState& s, uint64_t n, const BitBlt<Target>& f) {
    BlitSource src;
    if (f.target) src = &*f.target;
    return play_blit(s, n, f.raster_operation, f.x_dest, f.y_dest, f.width, f.height, src);
}

template <typename Target>
PlayResult play_stretch_blt(WmfPlayerState& s, uint64_t n, const StretchBlt<Target>& f) {
    BlitSource src;
    if (f.target) src = &*f.target;
    return play_blit(s, n, f.raster_operation, f.x_dest, f.y_dest, f.dest_width, f.dest_height, src);
}

// ---- text ----------------------------------------------------------------

int display_width(char32_t c) {
    // Widths are counted in columns: combining marks take none, East Asian wide and full-width
    // characters two, and the rest one.
    const auto cat = u_charType(static_cast<UChar32>(c));
    if (cat == U_NON_SPACING_MARK || cat == U_ENCLOSING_MARK) return 0;
    const auto ea = u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_EAST_ASIAN_WIDTH);
    return ea == U_EA_WIDE || ea == U_EA_FULLWIDTH ? 2 : 1;
}

// Sums the columns of UTF-8 text; the decoder advances i, which is what ends the loop. One Latin
// letter and one Chinese character give 1 + 2 = 3.
int64_t text_width(std::string_view s) {
    int64_t w = 0;
    size_t i = 0;
    while (i < s.size()) w += display_width(base::decode_utf8(s, i));
    return w;
}

std::vector<std::string> grapheme_clusters(const std::string& text) {
    std::vector<std::string> out;
    const icu::UnicodeString u = icu::UnicodeString::fromUTF8(text);
    // One iterator per thread: making one costs far more than a text.
    static thread_local std::unique_ptr<icu::BreakIterator> it = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> made(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        // A failed creation is remembered as null for the life of the thread and is not tried
        // again.
        if (U_FAILURE(status)) made.reset();
        return made;
    }();
    // Without an iterator the text is split at each code point, so a combining mark then becomes a
    // piece of its own.
    if (!it) {
        size_t i = 0;
        while (i < text.size()) {
            const size_t start = i;
            base::decode_utf8(text, i);
            out.push_back(text.substr(start, i - start));
        }
        return out;
    }
    // The iterator reads from u, so u must stay alive and unchanged until the loop is done. Each
    // call sets the text anew because the iterator is kept between calls.
    it->setText(u);
    int32_t a = it->first();
    // Each pair of neighbouring boundaries a and b encloses one cluster, so a letter and its
    // combining accent stay together. Empty text has no second boundary and gives an empty list.
    for (int32_t b = it->next(); b != icu::BreakIterator::DONE; a = b, b = it->next()) {
        std::string piece;
        u.tempSubStringBetween(a, b).toUTF8String(piece);
        out.push_back(std::move(piece));
    }
    return out;
}

// -32768 has no positive partner in 16 bits and comes back unchanged, so the result can still be
// negative.
int16_t abs16(int16_t v) { return v < 0 ? wrap16(-int32_t{v}) : v; }

// The offset from the reference point to the baseline, in SVG units.
int16_t baseline_offset(const WmfPlayerState& s) {
    // Vertical alignment 0 puts the reference point at the top, so the baseline lies 0.8 of the
    // height below it; 2 puts it at the bottom, 0.2 below the baseline; other values mean the
    // baseline itself. With height -20 and scale 2 the offsets are 16 / 2 = 8 and -4 / 2 = -2.
    const double h = abs16(s.selected.font.height);
    double t = 0;
    if (s.context.text_align_v == 0) t = std::trunc(std::clamp(h * 0.8, -32768.0, 32767.0));
    else if (s.context.text_align_v == 2) t = -std::trunc(std::clamp(h * 0.2, -32768.0, 32767.0));
    return clamp16(t / std::fabs(static_cast<double>(s.context.window_scale_y)));
}

// The text's point: the current position when text updates it, else the
// record's point; then the baseline offset.
PointS16 text_point(WmfPlayerState& s, int16_t x, int16_t y) {
    // The current position is already mapped, while the record's point still has to be.
    PointS16 p = s.context.text_align_update_cp ? s.context.position : to_svg_point(s, x, y);
    p.y = wrap16(int32_t{p.y} + baseline_offset(s));
    grow_extent(s, p);
    return p;
}

PlayResult play_text_out(WmfPlayerState& s, uint64_t n, const TextOutFields& f) {
    // The bytes are read in the character set of the selected font, so the font must be selected
    // before its text is drawn. Text that cannot be decoded ends the play.
    auto text = decode_metafile_string(f.string, s.selected.font.charset);
    if (!text) return fail(text.error().message);
    const PointS16 p = text_point(s, f.x_start, f.y_start);
    SvgNode e = SvgNode::element("text");
    e.set("x", s16(p.x));
    e.set("y", s16(p.y));
    e.set("fill", color_text(s.context.text_color));
    // Half the font height serves as the estimated width of one column, cut to a whole number:
    // height 25 gives 12, so three Latin letters advance the position by 36.
    const auto q = static_cast<int16_t>(abs16(s.selected.font.height) / 2);
    if (s.context.text_align_update_cp)
        s.context.position = PointS16{wrap16(int32_t{p.x} + static_cast<int32_t>(text_width(*text) * q)), p.y};
    // The text is moved into the element here, so its width has to be measured before this.
    e.append(SvgNode::text(std::move(*text)));
    const auto style = wmf_text_style(s.selected.font, e, p.x, p.y);
    e.set("style", fmt::format("{}", fmt::join(style, "")));
    return push_svg_element(s, n, std::move(e));
}

PlayResult play_ext_text_out(WmfPlayerState& s, uint64_t n, const ExtTextOutFields& f) {
    auto text = decode_metafile_string(f.string, s.selected.font.charset);
    if (!text) return fail(text.error().message);
    const PointS16 p = text_point(s, f.x, f.y);
    std::optional<std::string> clip;
    // The flag alone is not enough, since the record may lack the rectangle. Its four corners also
    // go to the extent.
    if ((f.options & eto::ETO_CLIPPED) && f.rectangle) {
        const WmfRect& r = *f.rectangle;
        const PointS16 c1 = grown(s, r.left, r.top), c2 = grown(s, r.right, r.top);
        const PointS16 c3 = grown(s, r.left, r.bottom), c4 = grown(s, r.right, r.bottom);
        // The corners are listed top left, bottom left, bottom right, top right, so that the
        // outline goes round the box without crossing itself.
        clip = fmt::format("shape-inside: polygon({},{} {},{} {},{} {},{});", c1.x, c1.y, c3.x, c3.y, c4.x, c4.y,
                           c2.x, c2.y);
    }
    SvgNode e = SvgNode::element("text");
    e.set("x", s16(p.x));
    e.set("y", s16(p.y));
    e.set("text-anchor", text_anchor_for(s.context.text_align_h));
    e.set("dominant-baseline", s.context.text_align_v == 2 ? "text-bottom" : "auto");
    e.set("fill", color_text(s.context.text_color));
    const auto q = static_cast<int16_t>(abs16(s.selected.font.height) / 2);
    const int64_t whole_width = text_width(*text);
    // With fewer than two advances the text goes in as one run. Otherwise each cluster gets its
    // own tspan, so that a base letter and its marks are never pulled apart.
    if (f.dx.size() >= 2) {
        const auto clusters = grapheme_clusters(*text);
        for (size_t i = 0; i < clusters.size(); ++i) {
            SvgNode span = SvgNode::element("tspan");
            if (i >= 1) {
                // dx[i - 1] is the step from the previous cluster to this one; the first cluster
                // is placed by the element's own x. A missing or zero advance adds no dx
                // attribute.
                const int32_t d = i - 1 < f.dx.size() ? f.dx[i - 1] : 0;
                if (d != 0) {
                    int64_t w = text_width(clusters[i]);
                    if (w >= 32768) w = 0;
                    // SVG adds dx on top of the natural advance, so the estimated width is taken
                    // off first. At height 20, q is 10: an advance of 14 for a one-column cluster
                    // gives 4, and an advance of 8 gives -2, which is written as 0.
                    const int64_t v = d - w * q;
                    span.set("dx", fmt::format("{}", v <= 0 ? 0 : v));
                }
            }
            span.append(SvgNode::text(clusters[i]));
            e.append(std::move(span));
        }
    } else {
        e.append(SvgNode::text(*text));
    }
    auto style = wmf_text_style(s.selected.font, e, p.x, p.y);
    if (clip) style.push_back(std::move(*clip));
    if (!style.empty()) e.set("style", fmt::format("{}", fmt::join(style, "")));
    if (s.context.text_align_update_cp) {
        // An estimate too large for 16 bits counts as zero and leaves the position at the start of
        // the text.
        const int64_t w = whole_width >= 32768 ? 0 : whole_width;
        s.context.position = PointS16{wrap16(static_cast<int32_t>(p.x + w * q)), p.y};
    }
    // Mode 2 is the opaque background, made with a filter behind the text. It is built from the
    // selected brush, or from the background colour when that brush is null. A picture brush keeps
    // the filter's id apart from its pattern's, since either can be made without the other.
    if (s.context.bk_mode == 2) {
        const Brush& selected = s.selected.brush;
        const bool picture = selected.kind == Brush::Kind::Pattern || selected.kind == Brush::Kind::DibPattern;
        std::string id;
        if (picture && selected.definitions && selected.definitions->filter_id) {
            id = *selected.definitions->filter_id;
        } else {
            SvgNode filter = text_background_filter(selected.kind == Brush::Kind::Null
                                                        ? Brush::solid(s.context.bk_color)
                                                        : selected);
            id = fmt::format("defs{}", s.defs.size());
            filter.set("id", id);
            if (auto r = push_svg_def(s, std::move(filter)); !r) return r;
            if (picture && selected.definitions) selected.definitions->filter_id = id;
        }
        e.set("filter", fmt::format("url(#{})", id));
    }
    return push_svg_element(s, n, std::move(e));
}

// ---- the record loop -----------------------------------------------------

struct Loop {
    WmfPlayerState& s;
    WmfCursor& c;
    uint64_t n = 0;
};

std::unexpected<WmfConvertError> parse_error(WmfParseError e) { return std::unexpected(WmfConvertError{std::move(e)}); }
std::unexpected<WmfConvertError> play_error(WmfPlayError e) { return std::unexpected(WmfConvertError{std::move(e)}); }

void set_text_align(DeviceContext& c, uint16_t v) {
    // Centre uses both bits of the mask, one of which alone means right, so the full mask is
    // tested first. The same holds for baseline and bottom on the next line, where bottom is
    // stored as 2, the value baseline_offset looks for. For example, 0x0019 gives left, baseline
    // and position updating.
    c.text_align_h = (v & 0x0006) == 0x0006 ? 6 : (v & 0x0002) ? 2 : 0;
    c.text_align_v = (v & 0x0018) == 0x0018 ? 24 : (v & 0x0018) == 0x0008 ? 2 : 0;
    c.text_align_update_cp = (v & 0x0001) != 0;
}

// Takes y before x. The extent keeps the sizes and the signs go to separate fields, because the
// view box needs the sizes while the mapping needs only the direction: a y of -600 gives 600 and
// sign -1. Setting window_extent_set stops grow_extent from replacing the extent.
void set_window_ext(DeviceContext& c, int16_t y, int16_t x) {
    c.window_extent = PointS16{abs16(x), abs16(y)};
    c.extent_sign_x = x < 0 ? -1 : 1;
    c.extent_sign_y = y < 0 ? -1 : 1;
    c.window_extent_set = true;
    if (y < 0) c.flip_y = true;
}

void scale_window_ext(DeviceContext& c, const ScaleFields& f) {
    auto scaled = [](float scale, int16_t num, int16_t den) {
        // Mapping divides by the scale, so a zero denominator and a result that is zero or not
        // finite keep the old scale. Successive records multiply: 1 scaled by 3 / 2 gives 1.5, and
        // 90 logical units then map to 60.
        if (den == 0) return scale;
        const float v = scale * static_cast<float>(num) / static_cast<float>(den);
        return std::isfinite(v) && v != 0.0f ? v : scale;
    };
    c.window_scale_x = scaled(c.window_scale_x, f.x_num, f.x_denom);
    c.window_scale_y = scaled(c.window_scale_y, f.y_num, f.y_denom);
}

// Each case expects the field type that belongs to its record type; std::get throws if a caller
// pairs them wrongly. Cases that only store a setting cannot fail, and the drawing ones pass on
// their handler's result.
PlayResult state_record(WmfPlayerState& s, uint64_t n, const StateRecord& r) {
    using namespace record_type;
    DeviceContext& c = s.context;
    switch (r.type) {
        case META_SAVEDC: play_save_dc(s); return {};
        case META_RESTOREDC: play_restore_dc(s, std::get<SavedDcFields>(r.fields).n_saved_dc); return {};
        case META_SETBKMODE: c.bk_mode = std::get<ModeFields>(r.fields).mode; return {};
        case META_SETROP2: c.rop2 = std::get<ModeFields>(r.fields).mode; return {};
        case META_SETPOLYFILLMODE: c.poly_fill_mode = std::get<ModeFields>(r.fields).mode; return {};
        case META_SETTEXTALIGN: set_text_align(c, std::get<ModeFields>(r.fields).mode); return {};
        case META_SETBKCOLOR: c.bk_color = std::get<ColorFields>(r.fields).color; return {};
        case META_SETTEXTCOLOR: c.text_color = std::get<ColorFields>(r.fields).color; return {};
        case META_SETWINDOWORG: {
            const auto& f = std::get<YXFields>(r.fields);
            c.window_origin = PointS16{f.x, f.y};
            return {};
        }
        case META_SCALEWINDOWEXT: scale_window_ext(c, std::get<ScaleFields>(r.fields)); return {};
        case META_INTERSECTCLIPRECT: {
            const auto& f = std::get<BoxFields>(r.fields);
            const WmfRect rect{f.left, f.top, f.right, f.bottom};
            // The first rectangle is taken whole and later ones only narrow it: 0 to 100 met by 50
            // to 200 leaves 50 to 100. Rectangles that do not meet leave right below left. The
            // values stay in logical units.
            if (!c.clip_rect) {
                c.clip_rect = rect;
            } else {
                c.clip_rect->left = std::max(c.clip_rect->left, rect.left);
                c.clip_rect->top = std::max(c.clip_rect->top, rect.top);
                c.clip_rect->right = std::min(c.clip_rect->right, rect.right);
                c.clip_rect->bottom = std::min(c.clip_rect->bottom, rect.bottom);
            }
            return {};
        }
        case META_LINETO: return play_line_to(s, n, std::get<YXFields>(r.fields));
        case META_MOVETO: {
            const auto& f = std::get<YXFields>(r.fields);
            // Stored in mapped form, which play_line_to and the text handlers count on.
            c.position = grown(s, f.x, f.y);
            return {};
        }
        case META_POLYGON: return play_polygon(s, n, std::get<PointsFields>(r.fields));
        case META_POLYLINE: return play_polyline(s, n, std::get<PointsFields>(r.fields));
        case META_ELLIPSE: return play_ellipse(s, n, std::get<BoxFields>(r.fields));
        case META_RECTANGLE: return play_rectangle(s, n, std::get<BoxFields>(r.fields));
        case META_TEXTOUT: return play_text_out(s, n, std::get<TextOutFields>(r.fields));
        case META_POLYPOLYGON: return play_poly_polygon(s, n, std::get<PolyPolygonFields>(r.fields));
        case META_ROUNDRECT: return play_round_rect(s, n, std::get<RoundRectFields>(r.fields));
        case META_ARC: return play_arc(s, n, std::get<ArcFields>(r.fields), ArcKind::Arc);
        case META_PIE: return play_arc(s, n, std::get<ArcFields>(r.fields), ArcKind::Pie);
        case META_EXTTEXTOUT: return play_ext_text_out(s, n, std::get<ExtTextOutFields>(r.fields));
        default: return {};  // read, checked and dropped
    }
}

// Runs a reader and hands its record to `then`.
template <typename ReadFn, typename Then>
std::expected<void, WmfConvertError> step(ReadFn&& read, Then&& then) {
    // The record lives here until `then` returns, so a handler may move fields out of it or point
    // into it during the call. A reader's failure becomes a parse error and a handler's a play
    // error.
    auto rec = read();
    if (!rec) return parse_error(std::move(rec).error());
    if (auto r = then(*rec); !r) return play_error(std::move(r).error());
    return {};
}

// The 6 passed to every reader is the number of bytes already taken from the record, 4 for its
// size and 2 for its function number. The size itself counts 16-bit words.
std::expected<void, WmfConvertError> play_record(WmfPlayerState& s, WmfCursor& c, uint64_t n, uint32_t size,
                                                 uint16_t fn) {
    using namespace record_type;
    // For records that do not affect the picture. Their reader still runs, since it checks the
    // record and moves the cursor on to the next one.
    auto ok = [](const auto&) -> PlayResult { return {}; };
    switch (fn) {
        case META_SETMAPMODE:
            return step([&] { return read_set_map_mode(c, 6, size, fn); },
                        [&](const auto& r) -> PlayResult { s.context.map_mode = r.fields; return {}; });
        case META_SETWINDOWEXT:
            return step([&] { return read_set_window_ext(c, 6, size, fn); },
                        [&](const auto& r) -> PlayResult {
                            set_window_ext(s.context, r.fields.y, r.fields.x);
                            return {};
                        });
        case META_SETSTRETCHBLTMODE: return step([&] { return read_set_stretch_blt_mode(c, 6, size, fn); }, ok);
        case META_ANIMATEPALETTE: return step([&] { return read_animate_palette(c, 6, size, fn); }, ok);
        case META_SELECTPALETTE:
            return step([&] { return read_select_palette(c, 6, size, fn); },
                        [&](const auto& r) { return play_select_palette(s, r.fields); });
        case META_CHORD:
            return step([&] { return read_chord(c, 6, size, fn); },
                        [&](const auto& r) { return play_arc(s, n, r.fields, ArcKind::Chord); });
        case META_PATBLT:
            return step([&] { return read_pat_blt(c, 6, size, fn); },
                        [&](const auto& r) { return play_pat_blt(s, n, r.fields); });
        case META_DELETEOBJECT:
            return step([&] { return read_meta_deleteobject(c, 6, size, fn); },
                        [&](const auto& r) -> PlayResult {
                            // An index beyond the table is ignored. The freed slot is open to the
                            // next created object, and a selected copy of the deleted one stays in
                            // use.
                            if (r.fields < s.object_table.size()) s.object_table[r.fields] = EmptySlot{};
                            return {};
                        });
        case META_SELECTOBJECT:
            return step([&] { return read_meta_selectobject(c, 6, size, fn); },
                        [&](const auto& r) { return play_select_object(s, r.fields); });
        case META_SELECTCLIPREGION:
            return step([&] { return read_meta_selectclipregion(c, 6, size, fn); },
                        [&](const auto& r) { return play_select_clip_region(s, n, r.fields); });
        case META_CREATEBRUSHINDIRECT:
            return step([&] { return read_meta_createbrushindirect(c, 6, size, fn); },
                        [&](const auto& r) -> PlayResult {
                            add_graphics_object(s, brush_from_log_brush(r.fields));
                            return {};
                        });
        case META_CREATEFONTINDIRECT:
            return step([&] { return read_meta_createfontindirect(c, 6, size, fn); },
                        [&](auto& r) -> PlayResult {
                            add_graphics_object(s, std::move(r.fields));
                            return {};
                        });
        case META_CREATEPENINDIRECT:
            return step([&] { return read_meta_createpenindirect(c, 6, size, fn); },
                        [&](const auto& r) -> PlayResult {
                            add_graphics_object(s, r.fields);
                            return {};
                        });
        case META_CREATEPALETTE:
            return step([&] { return read_meta_createpalette(c, 6, size, fn); },
                        [&](auto& r) -> PlayResult {
                            add_graphics_object(s, std::make_shared<const Palette>(std::move(r.fields)));
                            return {};
                        });
        case META_CREATEREGION:
            return step([&] { return read_meta_createregion(c, 6, size, fn); },
                        [&](auto& r) -> PlayResult {
                            add_graphics_object(s, std::make_shared<const Region>(std::move(r.fields)));
                            return {};
                        });
        case META_CREATEPATTERNBRUSH:
            return step([&] { return read_meta_createpatternbrush(c, 6, size, fn); },
                        [&](const auto& r) -> PlayResult {
                            add_graphics_object(s, pattern_brush_from_record(r.fields));
                            return {};
                        });
        case META_DIBCREATEPATTERNBRUSH:
            return step([&] { return read_meta_dibcreatepatternbrush(c, 6, size, fn); },
                        [&](auto& r) -> PlayResult {
                            add_graphics_object(s, Brush::dib_pattern(std::move(r.fields.dib), r.fields.color_usage));
                            return {};
                        });
        case META_BITBLT:
            return step([&] { return read_meta_bitblt(c, 6, size, fn); },
                        [&](const auto& r) { return play_bit_blt(s, n, r.fields); });
        case META_DIBBITBLT:
            return step([&] { return read_meta_dibbitblt(c, 6, size, fn); },
                        [&](const auto& r) { return play_bit_blt(s, n, r.fields); });
        case META_STRETCHBLT:
            return step([&] { return read_meta_stretchblt(c, 6, size, fn); },
                        [&](const auto& r) { return play_stretch_blt(s, n, r.fields); });
        case META_DIBSTRETCHBLT:
            return step([&] { return read_meta_dibstretchblt(c, 6, size, fn); },
                        [&](const auto& r) { return play_stretch_blt(s, n, r.fields); });
        case META_STRETCHDIB:
            return step([&] { return read_meta_stretchdib(c, 6, size, fn); },
                        [&](const auto& r) {
                            const auto& f = r.fields;
                            return play_blit(s, n, f.raster_operation, f.x_dst, f.y_dst, f.dest_width, f.dest_height,
                                             BlitSource{&f.dib});
                        });
        case META_SETDIBTODEV: return step([&] { return read_meta_setdibtodev(c, 6, size, fn); }, ok);
        case META_ESCAPE: {
            // The size covers the 6 bytes already read, so 5 words leave 10 - 6 = 4. Sizes of 3 or
            // less give 0, as the unsigned subtraction would otherwise wrap.
            const uint64_t body_size = 2 * uint64_t{size} > 6 ? 2 * uint64_t{size} - 6 : 0;
            // The whole body is taken from the main cursor first, so the next record is found even
            // when the escape reader stops partway.
            auto body = read_bytes(c, body_size);
            if (!body) return parse_error(std::move(body).error());
            WmfCursor bc(body->value);
            // An escape the reader rejects is skipped; a valid one changes
            // nothing in the picture.
            (void)read_escape_record(bc, 6, size, fn);
            return {};
        }
        default: break;
    }
    if (is_state_record(fn)) {
        return step([&] { return read_state_record(fn, c, 6, size, fn); },
                    [&](const auto& r) { return state_record(s, n, r.fields); });
    }
    // A function number that no reader knows ends the conversion, unlike a known record that has
    // no effect.
    return parse_error(WmfParseError::unexpected_enum(
        fmt::format("record_function `0x{:04X}` is not match any RecordType", fn)));
}

// Accepts an optional sign and decimal digits only, so "12.5" or "50%" gives nothing and does not
// count toward the extents. The limit of 12 digits keeps the sum well inside 64 bits.
std::optional<int64_t> int_attribute(const SvgNode& e, std::string_view name) {
    const std::string* v = e.find(name);
    if (!v || v->empty()) return std::nullopt;
    std::string_view t = *v;
    bool negative = false;
    if (t[0] == '+' || t[0] == '-') {
        negative = t[0] == '-';
        t.remove_prefix(1);
    }
    if (t.empty() || t.size() > 12) return std::nullopt;
    int64_t value = 0;
    for (char ch : t) {
        if (ch < '0' || ch > '9') return std::nullopt;
        value = value * 10 + (ch - '0');
    }
    return negative ? -value : value;
}

}  // namespace

std::string WmfConvertError::text() const {
    if (const auto* p = std::get_if<WmfParseError>(&error)) return to_text(*p);
    return std::get<WmfPlayError>(error).message;
}

std::expected<void, WmfPlayError> play_state_record(WmfPlayerState& state, uint64_t record_number,
                                                    const StateRecord& record) {
    return state_record(state, record_number, record);
}

WmfPlayerState new_wmf_player_state() {
    WmfPlayerState s;
    s.selected = default_selected_objects();
    return s;
}

PointS16 to_svg_point(const WmfPlayerState& state, int32_t x, int32_t y) {
    // Each axis is cut to a whole unit and limited to 16 bits, so a mapped 3.5 becomes 3.
    return PointS16{clamp16(map_x(state.context, x)), clamp16(map_y(state.context, y))};
}

void grow_extent(WmfPlayerState& state, PointS16 p) {
    DeviceContext& c = state.context;
    // Takes the first mapped point that is positive and beyond the current extent on both axes;
    // the flag then ends the search, so later points change nothing. A placeable header or
    // META_SETWINDOWEXT sets the flag itself.
    if (!c.window_extent_set && p.x > c.window_extent.x && p.y > c.window_extent.y && p.x > 0 && p.y > 0) {
        c.window_extent = p;
        c.window_extent_set = true;
    }
}

std::expected<void, WmfPlayError> push_svg_element(WmfPlayerState& state, uint64_t record_number, SvgNode element) {
    // Record number 0 means the element gets no id; play_wmf counts from 1.
    if (record_number != 0) {
        std::string id = "elem";
        append_int(id, static_cast<int64_t>(record_number));
        element.set("id", std::move(id));
    }
    if (state.clip_path) element.set("clip-path", "url(#" + *state.clip_path + ")");
    const auto x = int_attribute(element, "x"), y = int_attribute(element, "y");
    // The drawn range follows whole-number x, y, width and height attributes, with a missing x or
    // y taken as 0. Text has no height, so its font size is used where it is given as an
    // attribute.
    if (auto w = int_attribute(element, "width"); w && *w > 0) state.max_x = std::max(state.max_x, x.value_or(0) + *w);
    if (auto h = int_attribute(element, "height"); h && *h > 0) {
        state.max_y = std::max(state.max_y, y.value_or(0) + *h);
    } else if (element.name == "text") {
        if (auto f = int_attribute(element, "font-size")) state.max_y = std::max(state.max_y, y.value_or(0) + *f);
    }
    if (x) state.min_x = std::min(state.min_x, *x);
    if (y) state.min_y = std::min(state.min_y, *y);
    const size_t before = state.elements_text.size();
    append_svg_element(state.elements_text, element);
    // Only the bytes this element added are charged. The budget is tested after the append, so on
    // failure the text already holds the element but element_ends has no entry for it.
    state.output_bytes += state.elements_text.size() - before;
    if (state.output_bytes > state.output_budget)
        return fail(fmt::format("the picture's SVG passes {} bytes", state.output_budget));
    state.element_ends.push_back(state.elements_text.size());
    return {};
}

std::string_view element_text(const WmfPlayerState& state, size_t index) {
    // An element runs from the end of the one before to its own end: with ends 40 and 95, element
    // 1 covers bytes 40 to 94. An index out of range throws, and the view is valid only until the
    // text changes.
    const size_t begin = index == 0 ? 0 : state.element_ends.at(index - 1);
    return std::string_view(state.elements_text).substr(begin, state.element_ends.at(index) - begin);
}

std::expected<void, WmfPlayError> push_svg_def(WmfPlayerState& state, SvgNode def) {
    // Charged by its written size although it is kept as a node, since the text is made only in
    // build_wmf_svg. A definition that passes the budget is not stored.
    state.output_bytes += svg_element_size(def);
    if (state.output_bytes > state.output_budget)
        return fail(fmt::format("the picture's SVG passes {} bytes", state.output_budget));
    state.defs.push_back(std::move(def));
    return {};
}

void apply_wmf_header(WmfPlayerState& state, const std::optional<PlaceableHeader>& placeable,
                      const MetaHeader& header) {
    if (placeable) {
        const WmfRect& b = placeable->bounding_box;
        // A box that runs backwards gives a negative size: left 100 and right 50 make -50, stored
        // as extent 50 and sign -1. Without a placeable header the extent is left for a later
        // record or point to set.
        const int16_t w = wrap16(int32_t{b.right} - b.left), h = wrap16(int32_t{b.bottom} - b.top);
        DeviceContext& c = state.context;
        c.window_extent = PointS16{abs16(w), abs16(h)};
        c.extent_sign_x = w < 0 ? -1 : 1;
        c.extent_sign_y = h < 0 ? -1 : 1;
        c.window_origin = PointS16{b.left, b.top};
        c.window_extent_set = true;
        if (h < 0) c.flip_y = true;
    }
    reset_object_table(state.object_table, header.number_of_objects);
}

std::string build_wmf_svg(WmfPlayerState state) {
    const DeviceContext& c = state.context;
    // The absolute value is taken in 64 bits because an extent can still be -32768. The view box
    // covers the window and everything counted while drawing: with extent 600, max_x 640 and min_x
    // -20, its width is 660.
    const int64_t max_x = std::max(std::abs(int64_t{c.window_extent.x}), state.max_x);
    const int64_t max_y = std::max(std::abs(int64_t{c.window_extent.y}), state.max_y);
    const int64_t width = max_x - state.min_x, height = max_y - state.min_y;
    std::string out = fmt::format(R"(<svg viewBox="{} {} {} {}" xmlns="http://www.w3.org/2000/svg">)", state.min_x,
                                  state.min_y, width, height);
    if (!state.defs.empty()) {
        out += "<defs >";
        for (const SvgNode& d : state.defs) append_svg_element(out, d);
        out += "</defs>";
    }
    if (state.defs.empty() && out.size() < 256) {
        // The drawing's text is the bulk: reuse its buffer.
        state.elements_text.insert(0, out);
        state.elements_text += "</svg>";
        return std::move(state.elements_text);
    }
    // The 6 is the length of the closing tag.
    out.reserve(out.size() + state.elements_text.size() + 6);
    out += state.elements_text;
    out += "</svg>";
    return out;
}

std::expected<void, WmfConvertError> play_wmf(WmfPlayerState& state, std::span<const uint8_t> bytes) {
    WmfCursor c(bytes);
    auto first = read_u32(c);
    if (!first) return parse_error(std::move(first).error());
    uint32_t word = first->value;
    std::optional<PlaceableHeader> placeable;
    // The first word is either the placeable key or the start of the standard header. It is
    // already off the cursor, so the header readers receive it as an argument.
    if (word == kPlaceableKey) {
        auto p = read_placeable_header(c, word);
        if (!p) return parse_error(std::move(p).error());
        placeable = p->value;
        auto next = read_u32(c);
        if (!next) return parse_error(std::move(next).error());
        word = next->value;
    }
    auto header = read_meta_header(c, word);
    if (!header) return parse_error(std::move(header).error());
    apply_wmf_header(state, placeable, header->value);
    // Drawing records write several times their size; room reserved once
    // spares the copies of a growing buffer (untouched room costs nothing).
    state.elements_text.reserve(
        static_cast<size_t>(std::min<uint64_t>(uint64_t{bytes.size()} * 8, state.output_budget) + 4096));

    uint64_t n = 0;
    for (;;) {
        auto size = read_u32(c);
        if (!size) return parse_error(std::move(size).error());
        // Counted before the zero test, so an empty size word also uses up a number and element
        // ids follow the position in the file.
        ++n;
        if (size->value == 0) continue;
        auto function = read_u16(c);
        if (!function) return parse_error(std::move(function).error());
        const uint16_t fn = function->value;
        // The end record is the one successful way out; data that runs out before it gives a read
        // error.
        if (fn == record_type::META_EOF) {
            auto eof = read_state_record(fn, c, 6, size->value, fn);
            if (!eof) return parse_error(std::move(eof).error());
            return {};
        }
        if (auto r = play_record(state, c, n, size->value, fn); !r) return std::unexpected(std::move(r).error());
    }
}

std::expected<std::string, WmfConvertError> play_wmf_to_svg(WmfPlayerState state, std::span<const uint8_t> bytes) {
    // On an error the SVG built so far is discarded with the state; a caller that wants it can
    // call play_wmf itself.
    if (auto r = play_wmf(state, bytes); !r) return std::unexpected(std::move(r).error());
    return build_wmf_svg(std::move(state));
}

}  // namespace drel::wmf

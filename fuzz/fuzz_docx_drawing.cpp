// The drawing readers of the word library on arbitrary input: as raw text to
// the VML path, VML gradient, preset name, ink name and text-break readers,
// and as XML whose every element goes to the geometry, diagram text,
// spacing, fill, effect, line and text-effect readers. What they read must
// stay within its bounds and keep its normal form. The placement readers
// (anchors, transforms, locks, VML style, watermarks) check every element
// too (placement_checks.h), and so do the story helpers: the picture keeper,
// the graphic-data allow-list, the enclosed-character parser and the
// custom-property reader among them (story_checks.h).
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "docx/drawing/diagram_text.h"
#include "docx/drawing/effects.h"
#include "docx/drawing/fills.h"
#include "docx/drawing/freeform.h"
#include "docx/drawing/geometry.h"
#include "docx/drawing/smartart_geometry.h"
#include "docx/drawing/text_effects.h"
#include "word/doc/drawing_values.h"
#include "docx/xml.h"
#include "placement_checks.h"
#include "story_checks.h"

using namespace tressel;
using namespace tressel::docx;

static void check(bool ok) {
    if (!ok) std::abort();
}

// Holds for a freeform from any of the readers here. Zero width or height is allowed, but there
// must be a path and each path must have a point. A NaN coordinate fails too, as its comparison is
// false.
static void check_freeform(const doc::Freeform& f) {
    check(f.paths.size() <= kFreeformMaxPaths && !f.paths.empty());
    check(std::isfinite(f.w) && f.w >= 0 && std::isfinite(f.h) && f.h >= 0);
    check(f.alpha >= 0 && f.alpha <= 1);
    for (const auto& p : f.paths) {
        check(!p.pts.empty() && p.pts.size() <= kFreeformMaxPoints);
        for (auto [x, y] : p.pts) check(std::abs(x) <= kFreeformMaxCoord && std::abs(y) <= kFreeformMaxCoord);
    }
    // Readers must hand out the normal form already, so sanitising again has nothing to change.
    check(sanitize_freeform(f) == f);
}

// A fixed palette, so that what theme colours resolve to depends on the input alone.
static const std::vector<doc::Rgb> kTheme{{0, 0, 0}, {255, 255, 255}, {14, 40, 65}, {232, 232, 232}, {21, 96, 130}};

static bool in_range(float v, float lo, float hi) { return v >= lo && v <= hi; }

// The fill may come in unsanitised, and being refused is a valid outcome. Once accepted, it must
// be stable under a second pass, and fading it by half must leave a fill that is still accepted.
static void check_fill(const doc::ShapeFill& f) {
    const auto once = sanitize_fill(f);
    if (!once) return;
    check(sanitize_fill(*once) == once);
    if (const auto* g = std::get_if<doc::GradientFill>(&*once)) {
        check(g->stops.size() >= 2 && g->stops.size() <= kMaxGradientStops);
        for (const auto& s : g->stops) check(in_range(s.pos, 0, 100) && in_range(s.transparency, 0, 100));
    }
    const auto faded = apply_fill_alpha(*once, 0.5f);
    check(sanitize_fill(faded).has_value());
}

static void check_stops(const std::vector<doc::GradStop>& stops) {
    doc::GradientFill g;
    g.stops = stops;
    // The number grows with the stop count, so the sanitiser also meets values beyond a full turn:
    // 10 stops give 970.
    g.kind = doc::LinearGradient{static_cast<float>(stops.size()) * 97.0f, false};
    check_fill(g);
}

static void raw(std::string_view text) {
    // "path|coordsize|coordorigin" when the bars are there.
    const size_t a = text.find('|');
    // Without a first bar there is no second, so b is npos as well and both options stay empty.
    const size_t b = a == std::string_view::npos ? a : text.find('|', a + 1);
    std::string_view path = text.substr(0, a);
    std::optional<std::string_view> size, origin;
    // "m0,0|100,50|5,5" has bars at 4 and 11, which gives the size "100,50" and the origin "5,5".
    // With one bar the size runs to the end. A bar at the very end gives an empty string, not an
    // absent option.
    if (a != std::string_view::npos) size = text.substr(a + 1, b == std::string_view::npos ? b : b - a - 1);
    if (b != std::string_view::npos) origin = text.substr(b + 1);
    if (auto v = parse_vml_path(path, size, origin, 120, 80)) check_freeform(v->drawing);
    if (auto f = preset_geometry_outline(text.substr(0, 64))) check_freeform(*f);
    (void)parse_ink_tool_token(text.substr(0, 4096));
    (void)parse_hash_number_token(text.substr(0, 4096));
    const auto stops = read_vml_gradient_stops(text.substr(0, 65536), 10, 30);
    // The limit of 10 passed to the reader must hold however many stops the text lists.
    check(stops.size() <= 10);
    check_stops(stops);
    const std::string_view head = text.substr(0, 256);
    // The index runs up to and including head.size(), so the position after the last byte is tried
    // too, and an empty text still makes one call.
    for (size_t i = 0; i <= head.size(); ++i) (void)is_cluster_break(head, i);
}

// Each element goes to all the readers whatever its name, so they must cope with elements they
// were not meant for. The depth limit bounds the recursion.
static void visit(const XmlElement& e, size_t depth) {
    if (depth > kXmlMaxWalkDepth) return;
    if (auto f = read_custom_geometry(e, 100, 50)) check_freeform(*f);
    (void)read_adjust_values(e, "adj");
    if (auto w = read_text_warp(e)) check(w->adj.size() <= 8);
    if (auto s = read_text_spacing(&e, "a:spcBef", 18, 1)) check(std::isfinite(*s) && *s >= 0);
    const doc::SmartArtNodeFormat f = read_diagram_point_text(e);
    // The three writers append to one string whose content is not checked; the point is that
    // whatever format was read can be written without a crash.
    std::string out;
    write_diagram_line(out, f);
    write_diagram_para_props(out, f, 2);
    write_diagram_run_props(out, "a:rPr", f, 10.5f, "tx1");
    check_stops(read_gradient_stops(&e, 40, kTheme, std::nullopt));
    check_stops(read_w14_gradient_stops(&e, 10, kTheme));
    check(in_range(solid_fill_alpha(&e), 0, 1));
    const doc::ShapeEffects fx = read_shape_effects(e, kTheme);
    check(doc::sanitize_shape_effects(fx) == fx);
    check(in_range(read_effect_transparency(e), 0, 100));
    (void)read_shape_line(&e);
    (void)parse_theme_effects_preset(xml_attr(e, "name"));
    doc::TextEffects te;
    // The fields of te are optional, so each is checked only where the element supplied it.
    if (read_w14_text_effects(e, kTheme, te)) {
        if (te.glow) check(in_range(te.glow->size, 0, 150) && in_range(te.glow->transparency, 0, 100));
        // in_range() includes 360, so the second test is needed to keep the angle below a full
        // turn.
        if (te.shadow) check(in_range(te.shadow->angle, 0, 360) && te.shadow->angle < 360);
        if (te.reflection) check(in_range(te.reflection->transparency, 0, 100) && in_range(te.reflection->blur, 0, 2000));
        if (te.outline) check(in_range(te.outline->width, 0, 2000));
        if (te.fill) {
            check(doc::sanitize_text_fill(*te.fill) == te.fill);
            (void)text_fill_color(*te.fill);
        }
    }
    placement_fuzz::check_placement(e, depth);
    story_fuzz::check_story_element(e, depth);
    if (auto p = xml_attr(e, "path")) {
        // Unlike in raw(), the size and origin come from the element's own attributes, and either
        // may be absent.
        if (auto v = parse_vml_path(*p, xml_attr(e, "coordsize"), xml_attr(e, "coordorigin"), 100, 100))
            check_freeform(v->drawing);
    }
    for (const XmlNode& n : e.children)
        if (const XmlElement* c = n.element()) visit(*c, depth + 1);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > (2u << 20)) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // The same bytes are used twice: as plain text here, before any parsing, and as XML below.
    // Input that is not XML therefore still exercises the text readers.
    raw(text);
    placement_fuzz::check_placement_numbers(data, size);
    story_fuzz::check_story_raw(text, data, size);
    auto root = read_xml_limited(text);
    if (root) visit(*root, 0);
    return 0;
}

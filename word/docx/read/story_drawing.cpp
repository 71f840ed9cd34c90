// The drawing reader of the stories: DrawingML frames (`w:drawing`) and VML
// (`w:pict`, `w:object`). Pictures become images with their bytes in the
// media store and their appearance; shapes and connectors become shapes,
// text boxes shapes with a story of their own (linked boxes chained through
// their bodies' `next`); VML pictures, rectangles, lines, horizontal rules and text
// boxes keep the markup they came from beside the values read from it, and
// embedded objects become their preview picture with the object's markup.
// Markup beside a modelled object is kept only when it says more than the
// model holds. Groups and canvases hold their members at their offsets in
// the child space. Charts become graphics drawn from their chart part, with
// the spec when one reads back (the read markup kept beside a spec that only
// the tolerant external-data test gives, and beside none); diagrams become
// graphics drawn from their drawing part, with the spec the strict reader or
// the recovery gives and the markup kept; 3D models this system wrote become
// their mesh, rotation and colour. Ink, other 3D models, text watermarks and
// groups with a member the model has no form of are kept as markup with the
// parts they name, and reported.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <string_view>

#include "docx/drawing/anchor.h"
#include "docx/drawing/effects.h"
#include "docx/drawing/fills.h"
#include "docx/drawing/freeform.h"
#include "docx/drawing/geometry.h"
#include "docx/drawing/locks.h"
#include "docx/drawing/transform.h"
#include "docx/drawing/smartart_geometry.h"
#include "docx/drawing/vml_style.h"
#include "docx/drawing/watermark.h"
#include "docx/model3d/graphic_frame.h"
#include "docx/read/chart/chart_part_reader.h"
#include "docx/read/chart/external_data.h"
#include "docx/read/chart/theme_override.h"
#include "docx/read/color_services.h"
#include "docx/read/drawing_reader.h"
#include "docx/read/kept_markup.h"
#include "docx/read/story/alt_text.h"
#include "docx/read/story/kept_vml.h"
#include "docx/read/story_reader.h"
#include "docx/record_ops.h"
#include "docx/smart_art/drawing_shapes.h"
#include "docx/smart_art/reader.h"
#include "docx/smart_art/recovery.h"
#include "docx/styles/theme_colors.h"
#include "docx/values.h"
#include "docx/xml_write.h"
#include "word/doc/drawing_values.h"
#include "word/doc/json.h"

namespace tressel::docx {
namespace {

static_assert(kModel3dRasterBudget == kModel3dReadBudget);

constexpr float kEmuPerPoint = 12700.0f;
constexpr float kMaxExtentPt = 1'000'000.0f;
// An outline without a width is a hairline of 0.75 pt.
constexpr float kDefaultStrokePt = 0.75f;
constexpr float kMaxStrokePt = 1'584.0f;

float emu_attr(const XmlElement* e, std::string_view name) {
    if (!e) return 0;
    const auto v = xml_attr(*e, name);
    const auto n = v ? parse_xml_int(*v) : std::nullopt;
    if (!n) return 0;
    return std::clamp(static_cast<float>(*n) / kEmuPerPoint, -kMaxExtentPt, kMaxExtentPt);
}

std::optional<uint32_t> u32_attr(const XmlElement& e, std::string_view name) {
    const auto v = xml_attr(e, name);
    const auto n = v ? parse_xml_int(*v) : std::nullopt;
    if (!n || *n < 0 || *n > UINT32_MAX) return std::nullopt;
    return static_cast<uint32_t>(*n);
}

// A DrawingML frame's placement: the anchor's (an inline frame stays
// inline), with the alternative text, hidden flag and effect extent of the
// frame and the graphic frame's locks.
doc::Float read_frame_float(const XmlElement& frame) {
    doc::Float f = frame.name == "wp:anchor" ? read_anchor_float(frame) : doc::Float{};
    if (const XmlElement* pr = xml_find_child(frame, "wp:docPr")) {
        auto [description, alt] = read_alt_text(pr);
        f.alt = std::move(alt);
        // The description travels with the placement until the object takes it.
        f.alt.text = std::move(description);
        f.hidden = xml_flag_set(xml_attr(*pr, "hidden"));
    }
    // Kept signed: a turned frame is narrower or lower than its box on the
    // page, and its extent is below zero there until the rotation is taken
    // out of it (settle_effect_extent).
    if (const XmlElement* ext = xml_find_child(frame, "wp:effectExtent")) {
        const char* sides[] = {"l", "t", "r", "b"};
        for (size_t i = 0; i < 4; ++i)
            f.effect[i] = std::clamp(emu_attr(ext, sides[i]), -kMaxExtentPt, kMaxWrapDistancePt);
    }
    if (auto locks = read_drawing_locks(xml_find_child(frame, "wp:cNvGraphicFramePr"), LockKind::GraphicFrame))
        f.frame_locks = *locks;
    return f;
}

// The rotation and flips of a shape-properties element's transform.
void apply_transform(doc::Float& f, const XmlElement* sp_pr) {
    const XfrmRotation r = read_xfrm_rotation(sp_pr);
    f.rot = r.rot;
    f.flip_h = r.flip_h;
    f.flip_v = r.flip_v;
}

// The effect extent the frame's rotation needs is the writer's to add: the
// placement keeps only the margins beyond it, never below zero. Every frame
// read settles its extent here once its rotation is known (none for a frame
// that cannot turn); a member of a group stands in no frame and keeps none.
void settle_effect_extent(doc::Float& f, float w, float h) {
    const auto [dx, dy] = rotated_extent_offsets(f.rot, w, h);
    const float growth[4] = {dx, dy, dx, dy};
    for (size_t i = 0; i < 4; ++i) f.effect[i] = std::clamp(f.effect[i] - growth[i], 0.0f, kMaxWrapDistancePt);
}

// The first fill child of a shape-properties element.
const XmlElement* fill_child(const XmlElement* sp_pr) {
    if (!sp_pr) return nullptr;
    for (const XmlNode& n : sp_pr->children)
        if (const XmlElement* c = n.element())
            if (c->name == "a:noFill" || c->name == "a:solidFill" || c->name == "a:gradFill" ||
                c->name == "a:pattFill" || c->name == "a:blipFill" || c->name == "a:grpFill")
                return c;
    return nullptr;
}

// A DrawingML fill element as a model fill; none for no fill and for fills
// the model has no form of (picture and group fills); a pattern counts as
// its foreground colour.
std::optional<doc::ShapeFill> read_dml_fill(const XmlElement& fill, std::span<const doc::Rgb> theme) {
    if (fill.name == "a:solidFill") {
        const auto c = read_drawingml_color(fill, theme);
        if (!c) return std::nullopt;
        return doc::SolidFill{c->rgb, c->transparency};
    }
    if (fill.name == "a:pattFill") {
        const XmlElement* fg = xml_find_child(fill, "a:fgClr");
        const auto c = fg ? read_drawingml_color(*fg, theme) : std::nullopt;
        if (!c) return std::nullopt;
        return doc::SolidFill{c->rgb, c->transparency};
    }
    if (fill.name != "a:gradFill") return std::nullopt;
    doc::GradientFill g;
    g.stops = read_gradient_stops(xml_find_child(fill, "a:gsLst"), kMaxGradientStops, theme, std::nullopt);
    g.rot_with_shape = xml_flag_set(xml_attr(fill, "rotWithShape"));
    if (const XmlElement* path = xml_find_child(fill, "a:path")) {
        doc::PathGradient p;
        const std::string_view shape = xml_attr(*path, "path").value_or("circle");
        p.shape = shape == "rect" ? doc::PathShape::Rect : shape == "shape" ? doc::PathShape::Shape : doc::PathShape::Circle;
        if (const XmlElement* rect = xml_find_child(*path, "a:fillToRect")) {
            const char* sides[] = {"l", "t", "r", "b"};
            for (size_t i = 0; i < 4; ++i) {
                const auto v = xml_attr(*rect, sides[i]);
                const auto n = v ? parse_xml_int(*v) : std::nullopt;
                p.focus[i] = n ? static_cast<float>(std::clamp<int64_t>(*n, -100'000'000, 100'000'000)) / 1000.0f : 0.0f;
            }
        }
        g.kind = p;
    } else {
        doc::LinearGradient l;
        if (const XmlElement* lin = xml_find_child(fill, "a:lin")) {
            const auto ang = xml_attr(*lin, "ang");
            const auto n = ang ? parse_xml_int(*ang) : std::nullopt;
            l.angle = n ? normalize_degrees(static_cast<double>(*n) / 60000.0) : 0.0f;
            l.scaled = xml_flag_set(xml_attr(*lin, "scaled"));
        }
        g.kind = l;
    }
    return sanitize_fill(g);
}

// The colour child of a style reference (`a:fillRef`, `a:lnRef`) whose
// index is not 0.
std::optional<doc::Rgb> style_ref_color(const XmlElement* style, std::string_view ref,
                                        std::span<const doc::Rgb> theme) {
    const XmlElement* r = style ? xml_find_child(*style, ref) : nullptr;
    if (!r || xml_attr(*r, "idx").value_or("0") == "0") return std::nullopt;
    const auto c = read_drawingml_color(*r, theme);
    return c ? std::optional(c->rgb) : std::nullopt;
}

struct Outline {
    std::optional<doc::Rgb> stroke;
    float width = 0;
    doc::ShapeLine line;
    bool arrow_start = false, arrow_end = false;
};

// An `a:ln` (or, without a fill of its own, the style's line reference).
Outline read_outline(const XmlElement* ln, const XmlElement* style, std::span<const doc::Rgb> theme) {
    Outline o;
    const XmlElement* fill = nullptr;
    if (ln)
        for (const XmlNode& n : ln->children)
            if (const XmlElement* c = n.element(); c && (c->name == "a:noFill" || c->name == "a:solidFill" ||
                                                          c->name == "a:gradFill" || c->name == "a:pattFill")) {
                fill = c;
                break;
            }
    if (fill)
        o.stroke = fill->name == "a:noFill" ? std::nullopt : read_fill_color(*fill, theme);
    else
        o.stroke = style_ref_color(style, "a:lnRef", theme);
    if (o.stroke) {
        const float w = ln && xml_attr(*ln, "w") ? emu_attr(ln, "w") : kDefaultStrokePt;
        o.width = std::clamp(w, 0.0f, kMaxStrokePt);
    }
    o.line = read_shape_line(ln);
    if (ln) {
        auto arrow = [&](std::string_view name) {
            const XmlElement* end = xml_find_child(*ln, name);
            return end && xml_attr(*end, "type").value_or("none") != "none";
        };
        o.arrow_start = arrow("a:headEnd");
        o.arrow_end = arrow("a:tailEnd");
    }
    return o;
}

// The geometry of a shape's properties: the kind of its preset, a rounded
// rectangle's corner, and a free-form drawing for custom geometry and for
// presets the model has no kind for.
struct Geometry {
    doc::ShapeKind kind = doc::ShapeKind::Rectangle;
    std::optional<uint32_t> corner;
    std::optional<doc::Freeform> freeform;
};

Geometry read_geometry(const XmlElement* sp_pr, float w, float h) {
    Geometry g;
    if (!sp_pr) return g;
    if (xml_find_child(*sp_pr, "a:custGeom")) {
        if ((g.freeform = read_custom_geometry(*sp_pr, w, h))) g.kind = doc::ShapeKind::Freeform;
        return g;
    }
    const XmlElement* prst = xml_find_child(*sp_pr, "a:prstGeom");
    if (!prst) return g;
    const std::string_view name = xml_attr(*prst, "prst").value_or("rect");
    if (const auto kind = doc::shape_kind_from_preset(name)) {
        g.kind = *kind;
    } else {
        const XmlElement* list = xml_find_child(*prst, "a:avLst");
        const bool adjusted = list && std::any_of(list->children.begin(), list->children.end(),
                                                  [](const XmlNode& n) { return n.is_element(); });
        if (!adjusted) g.freeform = preset_geometry_outline(name);
    }
    if (g.kind == doc::ShapeKind::RoundedRectangle)
        if (const auto adj = read_adjust_values(*prst, "adj"))
            g.corner = static_cast<uint32_t>(std::clamp<int64_t>(*adj, 0, 50'000));
    return g;
}

// The size of a VML shape from its style ("width:72pt;height:1in").
std::pair<float, float> vml_size(const XmlElement& shape) {
    const std::string_view style = xml_attr(shape, "style").value_or("");
    float size[2] = {0, 0};
    const char* keys[] = {"width", "height"};
    for (size_t i = 0; i < 2; ++i) {
        const auto value = css_style_value(style, keys[i]);
        const auto pt = value ? parse_length_pt(*value, 1.0f) : std::nullopt;
        if (pt && std::isfinite(*pt)) size[i] = std::clamp(*pt, 0.0f, kMaxExtentPt);
    }
    return {size[0], size[1]};
}

// A VML on/off attribute ("t", "true", "on" and "1" on; "f", "false",
// "off" and "0" off), else `fallback`.
bool vml_on(const XmlElement& e, std::string_view name, bool fallback) {
    const auto v = xml_attr(e, name);
    if (!v) return fallback;
    if (*v == "t" || *v == "true" || *v == "on" || *v == "1") return true;
    if (*v == "f" || *v == "false" || *v == "off" || *v == "0") return false;
    return fallback;
}

struct VmlPaint {
    std::optional<doc::ShapeFill> fill;
    std::optional<doc::Rgb> stroke;
    float stroke_width = 0;
    std::optional<uint32_t> fill_alpha;
};

// The fill and outline of a VML shape: its attributes with the `v:fill` and
// `v:stroke` children; filled white and stroked black by default.
VmlPaint read_vml_paint(const XmlElement& shape) {
    VmlPaint p;
    const XmlElement* fill = xml_find_child(shape, "v:fill");
    if (vml_on(shape, "filled", true) && !(fill && !vml_on(*fill, "on", true))) {
        const doc::Rgb colour = parse_vml_color(xml_attr(shape, "fillcolor").value_or("white")).value_or(doc::Rgb{255, 255, 255});
        p.fill = doc::SolidFill{colour, 0};
        if (fill) {
            const std::string_view type = xml_attr(*fill, "type").value_or("solid");
            if (type == "gradient" || type == "gradientRadial") {
                doc::GradientFill g;
                g.stops = read_vml_gradient_stops(xml_attr(*fill, "colors"), kMaxGradientStops, 0);
                if (g.stops.empty()) {
                    const doc::Rgb second = parse_vml_color(xml_attr(*fill, "color2").value_or("white")).value_or(doc::Rgb{255, 255, 255});
                    g.stops = {{0, colour, 0}, {100, second, 0}};
                }
                if (type == "gradientRadial") {
                    g.kind = doc::PathGradient{};
                } else {
                    doc::LinearGradient l;
                    const auto angle = parse_vml_fraction(xml_attr(*fill, "angle").value_or("0"));
                    l.angle = normalize_degrees(angle.value_or(0));
                    g.kind = l;
                }
                p.fill = sanitize_fill(g);
            }
            if (const auto opacity = xml_attr(*fill, "opacity"))
                if (const auto a = parse_vml_fraction(*opacity))
                    p.fill_alpha = static_cast<uint32_t>(std::lround(std::clamp(*a, 0.0f, 1.0f) * 100000.0f));
        }
    }
    const XmlElement* stroke = xml_find_child(shape, "v:stroke");
    if (vml_on(shape, "stroked", true) && !(stroke && !vml_on(*stroke, "on", true))) {
        p.stroke = parse_vml_color(xml_attr(shape, "strokecolor").value_or("black")).value_or(doc::Rgb{0, 0, 0});
        const auto weight = xml_attr(shape, "strokeweight");
        const auto pt = weight ? parse_length_pt(*weight, kEmuPerPoint) : std::nullopt;
        p.stroke_width = pt && std::isfinite(*pt) ? std::clamp(*pt, 0.0f, kMaxStrokePt) : kDefaultStrokePt;
    }
    return p;
}

// Text-box insets: the DrawingML defaults (0.1 in left and right, 0.05 in
// top and bottom) for the sides a body leaves out, each within what the
// writer writes.
constexpr std::array<uint32_t, 4> kDefaultInsetsEmu = {91'440, 45'720, 91'440, 45'720};
constexpr int64_t kMaxInsetEmu = 20'116'800;

uint32_t inset_emu(double emu) {
    if (!std::isfinite(emu)) return 0;
    return static_cast<uint32_t>(std::llround(std::clamp(emu, 0.0, static_cast<double>(kMaxInsetEmu))));
}

// What a DrawingML text-box body (`wps:bodyPr`) says of its text: flow,
// anchoring, insets, wrapping and growing to fit. False in `held` when it
// says more than that (another flow or anchoring, columns, rotated or
// shrunk text, 3D text): that part is not read.
doc::TextBody read_dml_text_body(const XmlElement& body, bool& held) {
    doc::TextBody b;
    held = true;
    // Attributes at these values say nothing beyond the default.
    static constexpr std::pair<std::string_view, std::string_view> kNeutral[] = {
        {"rot", "0"},         {"spcFirstLastPara", "0"}, {"vertOverflow", "overflow"}, {"horzOverflow", "overflow"},
        {"numCol", "1"},      {"spcCol", "0"},           {"rtlCol", "0"},              {"fromWordArt", "0"},
        {"anchorCtr", "0"},   {"forceAA", "0"},          {"upright", "0"},             {"compatLnSpc", "1"},
        {"wrap", "square"}};
    bool any_inset = false;
    std::array<uint32_t, 4> inset = kDefaultInsetsEmu;
    for (const XmlAttribute& a : body.attributes) {
        const std::string_view name = a.name;
        const std::string_view value = a.value;
        if (name == "vert") {
            if (value == "vert") b.vert = doc::TextBodyVert::Vert;
            else if (value == "vert270") b.vert = doc::TextBodyVert::Vert270;
            else if (value == "wordArtVert") b.vert = doc::TextBodyVert::Stacked;
            else if (value != "horz") held = false;
        } else if (name == "anchor") {
            if (value == "ctr") b.anchor = doc::TextBodyAnchor::Center;
            else if (value == "b") b.anchor = doc::TextBodyAnchor::Bottom;
            else if (value != "t") held = false;
        } else if (name == "wrap" && value == "none") {
            b.no_wrap = true;
        } else if (name == "lIns" || name == "tIns" || name == "rIns" || name == "bIns") {
            const size_t side = name[0] == 'l' ? 0 : name[0] == 't' ? 1 : name[0] == 'r' ? 2 : 3;
            const auto n = parse_xml_int(value);
            if (!n) continue;  // an unreadable side keeps its default
            if (*n < 0 || *n > kMaxInsetEmu) held = false;
            inset[side] = inset_emu(static_cast<double>(*n));
            any_inset = true;
        } else if (!std::any_of(std::begin(kNeutral), std::end(kNeutral),
                                [&](const auto& d) { return d.first == name && d.second == value; }) &&
                   !name.starts_with("xmlns")) {
            held = false;
        }
    }
    if (any_inset) b.inset = inset;
    for (const XmlNode& n : body.children) {
        const XmlElement* c = n.element();
        if (!c) continue;
        if (c->name == "a:spAutoFit") b.auto_fit = true;
        else if (c->name != "a:noAutofit" && c->name != "a:prstTxWarp" && c->name != "a:extLst") held = false;
    }
    return b;
}

// What a VML text box says of its text: the insets of its `v:textbox`, its
// flow ("layout-flow", with "mso-layout-flow-alt" for bottom-to-top) and
// growing ("mso-fit-shape-to-text") from the box's style, and anchoring
// ("v-text-anchor") and wrapping ("mso-wrap-style") from the shape's.
doc::TextBody read_vml_text_body(const XmlElement& shape, const XmlElement& textbox) {
    doc::TextBody b;
    const std::string_view box_style = xml_attr(textbox, "style").value_or("");
    const std::string_view shape_style = xml_attr(shape, "style").value_or("");
    auto on = [](std::optional<std::string_view> v) { return v && (*v == "t" || *v == "true"); };
    if (const auto flow = css_style_value(box_style, "layout-flow"); flow && flow->starts_with("vertical")) {
        const auto alt = css_style_value(box_style, "mso-layout-flow-alt");
        b.vert = alt && *alt == "bottom-to-top" ? doc::TextBodyVert::Vert270 : doc::TextBodyVert::Vert;
    }
    b.auto_fit = on(css_style_value(box_style, "mso-fit-shape-to-text"));
    if (const auto anchor = css_style_value(shape_style, "v-text-anchor")) {
        if (anchor->starts_with("middle")) b.anchor = doc::TextBodyAnchor::Center;
        else if (anchor->starts_with("bottom")) b.anchor = doc::TextBodyAnchor::Bottom;
    }
    if (const auto wrap = css_style_value(shape_style, "mso-wrap-style"); wrap && *wrap == "none") b.no_wrap = true;
    if (const auto inset = xml_attr(textbox, "inset")) {
        std::array<uint32_t, 4> sides = kDefaultInsetsEmu;
        std::string_view rest = *inset;
        for (size_t i = 0; i < 4 && !rest.empty(); ++i) {
            const size_t comma = rest.find(',');
            const std::string_view piece = rest.substr(0, comma);
            rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
            // A bare number counts as points; an empty piece keeps its default.
            if (const auto pt = parse_length_pt(piece, 1.0f)) sides[i] = inset_emu(static_cast<double>(*pt) * kEmuPerPoint);
        }
        b.inset = sides;
    }
    return b;
}

class DrawingReader {
public:
    DrawingReader(StoryReader& story, std::vector<doc::InlineObject>& out) : story_(story), out_(out) {}

    void drawing(const XmlElement& e, size_t depth);
    void vml(const XmlElement& e, size_t depth);
    // A frame holding a 3D model this system wrote, read into its
    // mesh, rotation and colour; false (nothing added) for any other frame.
    bool model3d_frame(const XmlElement& frame);

private:
    StoryReader& story_;
    std::vector<doc::InlineObject>& out_;

    std::span<const doc::Rgb> theme() const { return story_.theme().theme_colors; }
    std::span<const Relationship> rels() { return story_.scope().rels; }
    void frame(const XmlElement& frame, size_t depth);
    // `framed`: the object stands in a frame of its own, whose effect extent
    // the placement holds; a member of a group has none.
    bool picture(const XmlElement& pic, doc::Float placement, float w, float h, bool framed);
    bool shape(const XmlElement& wsp, doc::Float placement, float w, float h, std::optional<uint32_t> id,
               size_t depth, bool framed);
    bool vml_shape(const XmlElement& pict, const XmlElement& shape, size_t depth);
    std::optional<doc::obj::Group> group(const XmlElement& grp, std::string_view props, float w, float h, size_t depth);
    std::optional<doc::obj::Group> canvas(const XmlElement& wpc, float w, float h, size_t depth);
    bool group_members(const XmlElement& grp, doc::obj::Group& out, float ch_x, float ch_y, size_t depth);
    bool chart(const XmlElement& graphic, const XmlElement& data, const doc::Float& placement, float w, float h);
    bool diagram(const XmlElement& graphic, const XmlElement& data, const doc::Float& placement, float w, float h);
    bool model3d(const XmlElement& graphic, doc::Float placement, float w, float h);
    bool kept_group(const XmlElement& graphic, const XmlElement& grp, const doc::Float& placement, float w, float h);
    void push_graphic(doc::Graphic g, doc::Float placement, float w, float h);
    void keep(const XmlElement& e, std::string_view why);
    std::optional<std::string> media_of(std::string_view rel_id);
    std::optional<std::string> media_of(const Relationship* rel);
};

// Keeps the parts the kept markup refers to (charts, diagrams, embedded
// objects, their pictures) through any relationship attribute below it.
void keep_referenced_parts(StoryReader& story, const XmlElement& e, size_t depth) {
    if (depth > kXmlMaxWalkDepth) return;
    for (const XmlAttribute& a : e.attributes) {
        if (!is_relationship_attribute(a.name)) continue;
        const Relationship* rel = find_relationship(story.scope().rels, a.value);
        if (rel && !rel->external) keep_part(story.state(), story.doc(), rel->target);
    }
    for (const XmlNode& n : e.children)
        if (const XmlElement* c = n.element()) keep_referenced_parts(story, *c, depth + 1);
}

void DrawingReader::keep(const XmlElement& e, std::string_view why) {
    keep_referenced_parts(story_, e, 0);
    doc::obj::Opaque o;
    o.format = std::string(e.name.view());
    write_xml_element(e, o.xml);
    // A link outside the package goes back as the same link, a part inside
    // (kept above) as its copy; a part that could not be kept is not named.
    for (doc::EmbeddedRef& r : embedded_markup(e, rels()).refs)
        if (r.external || story_.state().kept.contains(r.target)) o.links.push_back(std::move(r));
    out_.push_back({std::move(o)});
    story_.unread(why);
}

std::optional<std::string> DrawingReader::media_of(std::string_view rel_id) {
    return media_of(find_relationship(story_.scope().rels, rel_id));
}

std::optional<std::string> DrawingReader::media_of(const Relationship* rel) {
    if (!rel || rel->external) return std::nullopt;
    PartBytes bytes = find_part(story_.state().parts, rel->target);
    if (!bytes) return std::nullopt;
    story_.doc().media.emplace(rel->target, bytes);
    return rel->target;
}

void DrawingReader::drawing(const XmlElement& e, size_t depth) {
    for (const XmlNode& n : e.children)
        if (const XmlElement* c = n.element(); c && (c->name == "wp:inline" || c->name == "wp:anchor"))
            frame(*c, depth + 1);
}

void DrawingReader::frame(const XmlElement& fr, size_t depth) {
    const doc::Float placement = read_frame_float(fr);
    const XmlElement* extent = xml_find_child(fr, "wp:extent");
    const float w = std::max(0.0f, emu_attr(extent, "cx"));
    const float h = std::max(0.0f, emu_attr(extent, "cy"));
    const XmlElement* graphic = xml_find_child(fr, "a:graphic");
    const XmlElement* data = graphic ? xml_find_child(*graphic, "a:graphicData") : nullptr;
    if (!data) return keep(fr, "drawing without graphic");
    if (const XmlElement* pic = xml_find_child(*data, "pic:pic")) {
        if (picture(*pic, placement, w, h, true)) return;
        return keep(fr, "picture without embedded image");
    }
    if (const XmlElement* wsp = xml_find_child(*data, "wps:wsp")) {
        const XmlElement* pr = xml_find_child(fr, "wp:docPr");
        if (shape(*wsp, placement, w, h, pr ? u32_attr(*pr, "id") : std::nullopt, depth + 3, true)) return;
        return keep(fr, "drawing shape");
    }
    if (const XmlElement* grp = xml_find_child(*data, "wpg:wgp")) {
        if (auto g = group(*grp, "wpg:grpSpPr", w, h, depth + 3)) {
            g->float_ = placement;
            apply_transform(g->float_, xml_find_child(*grp, "wpg:grpSpPr"));
            settle_effect_extent(g->float_, w, h);
            out_.push_back({std::move(*g)});
            return;
        }
        if (kept_group(*graphic, *grp, placement, w, h)) return;
        return keep(fr, "drawing group");
    }
    if (const XmlElement* wpc = xml_find_child(*data, "wpc:wpc")) {
        if (auto g = canvas(*wpc, w, h, depth + 3)) {
            g->float_ = placement;
            settle_effect_extent(g->float_, w, h);
            out_.push_back({std::move(*g)});
            return;
        }
        return keep(fr, "drawing canvas");
    }
    // Charts, diagrams and 3D models the model cannot hold keep the parts
    // their markup names beside the markup.
    const std::string_view uri = xml_attr(*data, "uri").value_or("");
    if (uri.ends_with("/chart") && chart(*graphic, *data, placement, w, h)) return;
    if (uri.ends_with("/diagram") && diagram(*graphic, *data, placement, w, h)) return;
    if (uri == kModel3dGraphicUri && model3d(*graphic, placement, w, h)) return;
    keep(fr, uri.ends_with("/chart") || uri.ends_with("/chartex") ? "chart"
             : uri.ends_with("/diagram")                         ? "diagram"
             : uri.ends_with("/model3d")                         ? "3D model"
                                                                 : "drawing object");
}

bool DrawingReader::model3d_frame(const XmlElement& fr) {
    const XmlElement* extent = xml_find_child(fr, "wp:extent");
    const XmlElement* graphic = xml_find_child(fr, "a:graphic");
    const XmlElement* data = graphic ? xml_find_child(*graphic, "a:graphicData") : nullptr;
    if (!data || xml_attr(*data, "uri") != std::optional<std::string_view>(kModel3dGraphicUri)) return false;
    return model3d(*graphic, read_frame_float(fr), std::max(0.0f, emu_attr(extent, "cx")),
                   std::max(0.0f, emu_attr(extent, "cy")));
}

void DrawingReader::push_graphic(doc::Graphic g, doc::Float placement, float w, float h) {
    g.w = w;
    g.h = h;
    doc::obj::Graphic o;
    o.w = w;
    o.h = h;
    // The description is the object's own, as a picture's is.
    o.alt = std::move(placement.alt.text);
    placement.alt.text.clear();
    settle_effect_extent(placement, w, h);
    o.float_ = std::move(placement);
    o.graphic = std::move(g);
    out_.push_back({std::move(o)});
}

// The kept form of a graphic frame's `a:graphic`: its markup standing on its
// own (every namespace declared) with the relationships it names.
doc::Embedded graphic_source(const XmlElement& graphic, std::span<const Relationship> rels) {
    doc::Embedded e = embedded_markup(graphic, rels);
    if (auto standalone = xml_outer_xml_with_namespaces(graphic)) e.xml = std::move(*standalone);
    return e;
}

// A chart: drawn from its chart part in the theme's colours (with the
// chart's own override) within the read's drawing budget, with the spec that
// reads back. A spec that only the tolerant external-data test gives does
// not regenerate the part, so the markup read is kept beside it, as it is
// beside no spec. The chart part and the parts it relates to are kept in
// every case, so that a chart this system wrote is found again by its parts.
bool DrawingReader::chart(const XmlElement& graphic, const XmlElement& data, const doc::Float& placement, float w,
                          float h) {
    const XmlElement* ref = xml_find_child(data, "c:chart");
    const auto id = ref ? xml_attr(*ref, "r:id") : std::nullopt;
    const Relationship* rel = id ? find_relationship(rels(), *id) : nullptr;
    if (!rel || rel->external) return false;
    const std::string part = rel->target;
    auto root = read_part_xml(story_.state().parts, part);
    if (!root || !*root || (**root).name != "c:chartSpace") return false;
    if (!keep_part(story_.state(), story_.doc(), part)) return false;

    doc::Graphic g;
    g.kind = doc::GraphicKind::Chart;
    const auto colors = read_chart_theme_override(story_.state().parts, part, theme());
    uint64_t& budget = story_.state().drawing_budget;
    const uint64_t allowed = std::min(budget, kChartDefaultBudget);
    ChartItems drawn = read_chart_part(**root, colors, w, h, allowed);
    budget -= allowed - std::min(drawn.budget, allowed);
    if (drawn.exhausted) story_.dropped("chart drawing past the drawing budget");
    g.items = std::move(drawn.items);
    auto spec = read_chart_part_spec(**root, story_.state().parts, part);
    if (!spec || spec->path == ChartSpecPath::ExternalData) g.source = graphic_source(graphic, rels());
    if (spec) g.chart = std::move(spec->spec);
    push_graphic(std::move(g), placement, w, h);
    return true;
}

// A diagram: drawn from its drawing part (without one, from its spec), with
// the spec of the strict reader (every part checked against the others) or
// else of the recovery from the data part alone. The markup is always kept, with the drawing part among
// its relationships (the data part names it, not the markup), so that the
// diagram goes back in its own form with all its parts.
bool DrawingReader::diagram(const XmlElement& graphic, const XmlElement& data, const doc::Float& placement, float w,
                            float h) {
    const XmlElement* ids = xml_find_child(data, "dgm:relIds");
    const auto dm = ids ? xml_attr(*ids, "r:dm") : std::nullopt;
    const Relationship* data_rel = dm ? find_relationship(rels(), *dm) : nullptr;
    if (!data_rel || data_rel->external) return false;
    auto data_root = read_part_xml(story_.state().parts, data_rel->target);
    if (!data_root || !*data_root || (**data_root).name != "dgm:dataModel") return false;

    // The drawing part: the relationship of the story part that the data
    // model's drawing extension names.
    const Relationship* drawing_rel = nullptr;
    std::vector<std::pair<const XmlElement*, size_t>> stack{{&**data_root, 0}};
    while (!stack.empty()) {
        const auto [e, level] = stack.back();
        stack.pop_back();
        if (e->name == "dsp:dataModelExt") {
            if (const auto id = xml_attr(*e, "relId")) drawing_rel = find_relationship(rels(), *id);
            if (drawing_rel && drawing_rel->external) drawing_rel = nullptr;
            break;
        }
        if (level >= kXmlMaxWalkDepth) continue;
        const size_t first = stack.size();
        for (const XmlNode& child : e->children)
            if (const XmlElement* c = child.element()) stack.emplace_back(c, level + 1);
        std::reverse(stack.begin() + static_cast<std::ptrdiff_t>(first), stack.end());
    }

    doc::Graphic g;
    g.kind = doc::GraphicKind::Diagram;
    const std::string drawing_part = drawing_rel ? drawing_rel->target : std::string();
    if (auto markup = xml_outer_xml_with_namespaces(graphic))
        g.smart_art = read_smartart(story_.state().parts, story_.state().types, *markup, rels(), drawing_part);
    if (!g.smart_art) g.smart_art = recover_smartart_spec(**data_root, w, h);

    if (drawing_rel) {
        if (auto drawing = read_part_xml(story_.state().parts, drawing_part); drawing && *drawing) {
            const std::vector<Relationship> drawing_rels = read_relationships(story_.state().parts, drawing_part,
                                                                              story_.state().sink());
            const MediaResolver resolve = [&](std::string_view id) {
                return media_of(find_relationship(drawing_rels, id));
            };
            std::vector<doc::GraphicItem> items = read_smartart_drawing_shapes(**drawing, theme(), w, h, resolve);
            uint64_t& budget = story_.state().drawing_budget;
            if (items.size() > budget) {
                story_.dropped("diagram drawing past the drawing budget");
                items.clear();
            }
            budget -= items.size();
            g.items = std::move(items);
        }
    }

    // Without a drawing part a diagram with a spec is drawn as this system
    // would draw it.
    if (g.items.empty() && g.smart_art && !(drawing_rel && find_part(story_.state().parts, drawing_part))) {
        std::vector<doc::GraphicItem> items = render_smartart_shapes(*g.smart_art, theme(), w, h);
        uint64_t& budget = story_.state().drawing_budget;
        if (items.size() <= budget) {
            budget -= items.size();
            g.items = std::move(items);
        }
    }

    doc::Embedded source = graphic_source(graphic, rels());
    if (drawing_rel) {
        const bool named = std::ranges::any_of(source.refs, [&](const doc::EmbeddedRef& r) { return r.id == drawing_rel->id; });
        if (!named) source.refs.push_back({drawing_rel->id, drawing_rel->rel_type, drawing_rel->target, false});
    }
    for (const doc::EmbeddedRef& r : source.refs)
        if (!r.external && !keep_part(story_.state(), story_.doc(), r.target)) return false;
    g.source = std::move(source);
    push_graphic(std::move(g), placement, w, h);
    return true;
}

// The graphic frames (charts, diagrams) a group holds, at any depth.
void group_graphic_frames(const XmlElement& e, std::vector<const XmlElement*>& out, size_t depth) {
    if (depth > kXmlMaxWalkDepth) return;
    for (const XmlNode& n : e.children) {
        const XmlElement* c = n.element();
        if (!c) continue;
        if (c->name == "wpg:graphicFrame") out.push_back(c);
        else if (c->name == "wpg:grpSp") group_graphic_frames(*c, out, depth + 1);
    }
}

// A group that holds a chart or a diagram has no form in the model: its
// whole graphic is kept as the graphic frame's markup, with every part it
// names (a diagram's drawing part too, which its data part names), so that
// the writer puts it back as it was. False when a part cannot be kept.
bool DrawingReader::kept_group(const XmlElement& graphic, const XmlElement& grp, const doc::Float& placement, float w,
                               float h) {
    std::vector<const XmlElement*> frames;
    group_graphic_frames(grp, frames, 0);
    if (frames.empty()) return false;
    for (const XmlElement* f : frames) {
        const XmlElement* g = xml_find_child(*f, "a:graphic");
        const XmlElement* data = g ? xml_find_child(*g, "a:graphicData") : nullptr;
        const std::string_view uri = data ? xml_attr(*data, "uri").value_or("") : "";
        if (!uri.ends_with("/chart") && !uri.ends_with("/diagram")) return false;
    }
    doc::Embedded source = graphic_source(graphic, rels());
    std::vector<std::string> ids;
    if (!collect_markup_rel_ids(graphic, ids) || ids.size() != source.refs.size()) return false;
    for (const XmlElement* f : frames) {
        const XmlElement* ids_e = xml_find_descendant(*f, "dgm:relIds");
        const auto dm = ids_e ? xml_attr(*ids_e, "r:dm") : std::nullopt;
        const Relationship* data_rel = dm ? find_relationship(rels(), *dm) : nullptr;
        if (!data_rel || data_rel->external) continue;
        auto data_root = read_part_xml(story_.state().parts, data_rel->target);
        const XmlElement* ext = data_root && *data_root ? xml_find_descendant(**data_root, "dsp:dataModelExt") : nullptr;
        const auto rel_id = ext ? xml_attr(*ext, "relId") : std::nullopt;
        const Relationship* drawing_rel = rel_id ? find_relationship(rels(), *rel_id) : nullptr;
        if (!drawing_rel || drawing_rel->external) continue;
        if (std::ranges::none_of(source.refs, [&](const doc::EmbeddedRef& r) { return r.id == drawing_rel->id; }))
            source.refs.push_back({drawing_rel->id, drawing_rel->rel_type, drawing_rel->target, false});
    }
    for (const doc::EmbeddedRef& r : source.refs)
        if (!r.external && !keep_part(story_.state(), story_.doc(), r.target)) return false;
    // A diagram without a spec: the graphic is more than a chart, which a
    // converter could otherwise take for the whole of it.
    doc::Graphic g;
    g.kind = doc::GraphicKind::Diagram;
    g.source = std::move(source);
    push_graphic(std::move(g), placement, w, h);
    story_.unread("drawing group holding a graphic frame");
    return true;
}

// A 3D model this system wrote: the frame, the model part and the preview
// are exactly what its model record gives (rotation and flips from the
// model's own transform), else none and the caller keeps the frame. Nothing
// of the model is kept: the writer makes its parts again.
bool DrawingReader::model3d(const XmlElement& graphic, doc::Float placement, float w, float h) {
    const XmlElement* data = xml_find_child(graphic, "a:graphicData");
    const XmlElement* model = data ? xml_find_child(*data, "am3d:model3d") : nullptr;
    if (!model) return false;
    apply_transform(placement, xml_find_child(*model, "am3d:spPr"));
    auto read = read_model3d(graphic, story_.state().parts, rels(), story_.state().types, w, h, placement.rot,
                             placement.flip_h, placement.flip_v, story_.state().model3d_budget);
    if (!read) return false;
    doc::Graphic g;
    g.kind = doc::GraphicKind::Model3d;
    g.model3d = std::move(read->spec);
    push_graphic(std::move(g), std::move(placement), w, h);
    return true;
}

bool DrawingReader::picture(const XmlElement& pic, doc::Float placement, float w, float h, bool framed) {
    const XmlElement* fill = xml_find_child(pic, "pic:blipFill");
    const XmlElement* blip = fill ? xml_find_child(*fill, "a:blip") : nullptr;
    const auto embed = blip ? xml_attr(*blip, "r:embed") : std::nullopt;
    const auto media = embed ? media_of(*embed) : std::nullopt;
    if (!media) return false;
    const XmlElement* sp_pr = xml_find_child(pic, "pic:spPr");
    const XmlElement* nv = xml_find_child(pic, "pic:nvPicPr");
    const XmlElement* cnv_pr = nv ? xml_find_child(*nv, "pic:cNvPr") : nullptr;
    apply_transform(placement, sp_pr);
    if (framed) settle_effect_extent(placement, w, h);
    if (auto locks = read_picture_locks(nv ? xml_find_child(*nv, "pic:cNvPicPr") : nullptr))
        placement.object_locks = *locks;

    doc::obj::Image img;
    img.media = *media;
    img.w = w;
    img.h = h;
    // A picture holds its description itself: the frame's, else (in a group)
    // its own.
    img.alt = std::move(placement.alt.text);
    placement.alt.text.clear();
    if (img.alt.empty() && cnv_pr) img.alt = read_alt_text(cnv_pr).first;
    img.float_ = placement;
    if (const XmlElement* src = xml_find_child(*fill, "a:srcRect")) {
        const char* sides[] = {"l", "t", "r", "b"};
        for (size_t i = 0; i < 4; ++i) {
            const auto v = xml_attr(*src, sides[i]);
            const auto n = v ? parse_xml_int(*v) : std::nullopt;
            img.crop[i] = n ? std::clamp(static_cast<float>(*n) / 100000.0f, 0.0f, 1.0f) : 0.0f;
        }
    }

    doc::PictureAppearance a;
    if (sp_pr) {
        a = read_picture_properties(*sp_pr, w, h, theme());
        if (!picture_properties_modelled(*sp_pr)) a.source = embedded_markup(*sp_pr, rels());
    }
    a.transparency = read_blip_transparency(*blip);
    if (!picture_blip_modelled(*blip)) {
        // Kept without its image reference: the writer gives it a fresh one.
        XmlElement kept = *blip;
        remove_r_embed_attribute(kept.attributes);
        a.blip = doc::PictureBlip{*media, std::nullopt, embedded_markup(kept, rels())};
    }
    if (cnv_pr && !picture_nonvisual_modelled(*cnv_pr)) a.nonvisual = embedded_markup(*cnv_pr, rels());
    if (!(a == doc::PictureAppearance{})) img.appearance = std::move(a);
    out_.push_back({std::move(img)});
    return true;
}

bool DrawingReader::shape(const XmlElement& wsp, doc::Float placement, float w, float h, std::optional<uint32_t> id,
                          size_t depth, bool framed) {
    const XmlElement* sp_pr = xml_find_child(wsp, "wps:spPr");
    const XmlElement* style = xml_find_child(wsp, "wps:style");
    const XmlElement* cnv_sp = xml_find_child(wsp, "wps:cNvSpPr");
    const XmlElement* cnv_cn = xml_find_child(wsp, "wps:cNvCnPr");
    const XmlElement* txbx = xml_find_child(wsp, "wps:txbx");
    const XmlElement* linked = xml_find_child(wsp, "wps:linkedTxbx");
    const XmlElement* content = txbx ? xml_find_child(*txbx, "w:txbxContent") : nullptr;

    doc::obj::Shape s;
    s.w = w;
    s.h = h;
    apply_transform(placement, sp_pr);
    if (framed) settle_effect_extent(placement, w, h);
    if (cnv_cn) {
        if (auto locks = read_drawing_locks(cnv_cn, LockKind::Connector)) placement.object_locks = *locks;
    } else if (auto locks = read_drawing_locks(cnv_sp, LockKind::Shape)) {
        placement.object_locks = *locks;
    }
    s.float_ = placement;

    Geometry g = read_geometry(sp_pr, w, h);
    const bool has_text = content || linked;
    if (has_text && g.kind == doc::ShapeKind::Rectangle && !g.freeform) g.kind = doc::ShapeKind::TextBox;
    s.kind = g.kind;
    s.extra.corner = g.corner;
    if (g.freeform) s.freeform = doc::Shared<doc::Freeform>(sanitize_freeform(*g.freeform));

    const bool line_kind = s.kind == doc::ShapeKind::Line || s.kind == doc::ShapeKind::StraightConnector ||
                           s.kind == doc::ShapeKind::ElbowConnector || s.kind == doc::ShapeKind::CurvedConnector;
    if (!line_kind) {
        if (const XmlElement* fill = fill_child(sp_pr))
            s.fill = read_dml_fill(*fill, theme());
        else if (const auto c = style_ref_color(style, "a:fillRef", theme()))
            s.fill = doc::SolidFill{*c, 0};
    }
    const XmlElement* ln = sp_pr ? xml_find_child(*sp_pr, "a:ln") : nullptr;
    const Outline o = read_outline(ln, style, theme());
    s.stroke = o.stroke;
    s.stroke_width = o.width;
    s.extra.line = o.line;
    s.extra.arrow_start = o.arrow_start;
    s.extra.arrow_end = o.arrow_end;
    if (ln && o.stroke)
        if (auto binding = read_scheme_color(*ln, o.stroke)) s.extra.stroke_binding = std::move(*binding);
    if (const XmlElement* effects = sp_pr ? xml_find_child(*sp_pr, "a:effectLst") : nullptr)
        s.effects = read_shape_effects(*effects, theme());
    s.extra.id = id;
    if (cnv_cn) {
        auto end = [&](std::string_view name) -> std::optional<doc::ConnEnd> {
            const XmlElement* e = xml_find_child(*cnv_cn, name);
            const auto to = e ? u32_attr(*e, "id") : std::nullopt;
            if (!to) return std::nullopt;
            return doc::ConnEnd{*to, u32_attr(*e, "idx").value_or(0)};
        };
        s.extra.start = end("a:stCxn");
        s.extra.end = end("a:endCxn");
    }
    if (const XmlElement* body = xml_find_child(wsp, "wps:bodyPr"))
        if (const XmlElement* warp = xml_find_child(*body, "a:prstTxWarp")) s.extra.warp = read_text_warp(*warp);
    if (sp_pr && !shape_geometry_modelled(*sp_pr, s.kind))
        s.extra.source = doc::ShapeSource{s.kind, embedded_markup(*sp_pr, rels()), g.freeform, g.corner};

    if (has_text) {
        StoryReader::TextBoxLink link;
        if (content) {
            link.story = story_.read_text_box_story(*content, depth + 2);
            link.id = u32_attr(*txbx, "id");
            link.seq = 0;
        } else {
            link.story = doc::add_story_part(story_.doc(), doc::StoryKind::TextBox, {});
            link.id = u32_attr(*linked, "id");
            link.seq = u32_attr(*linked, "seq");
            if (link.seq == 0u) link.seq.reset();  // only the box holding the text has place 0
        }
        if (link.story == 0) return false;
        story_.text_boxes.push_back(link);
        s.story = link.story;
        if (const XmlElement* body = xml_find_child(wsp, "wps:bodyPr")) {
            bool held = true;
            story_.doc().parts[link.story].body = read_dml_text_body(*body, held);
            if (!held) story_.dropped("text box body properties beyond flow, anchoring, insets, wrapping and fitting");
        }
    }
    out_.push_back({std::move(s)});
    return true;
}

// The offset and extent of a member's transform, in points; a member
// without one stands at the origin with no size.
struct MemberBox {
    float x = 0, y = 0, w = 0, h = 0;
};

MemberBox member_box(const XmlElement* props) {
    const XmlElement* xfrm = props ? xml_find_child(*props, "a:xfrm") : nullptr;
    const auto emu = xfrm ? read_xfrm_emu(*xfrm) : std::nullopt;
    if (!emu) return {};
    auto pt = [](double v) { return static_cast<float>(std::clamp(v / kEmuPerPoint, -static_cast<double>(kMaxExtentPt),
                                                                  static_cast<double>(kMaxExtentPt))); };
    return {pt(emu->x), pt(emu->y), pt(emu->cx), pt(emu->cy)};
}

// The child space of a group: the `a:chOff` and `a:chExt` of its transform,
// in points; none when either is missing or does not read.
std::optional<MemberBox> child_space(const XmlElement* props) {
    const XmlElement* xfrm = props ? xml_find_child(*props, "a:xfrm") : nullptr;
    const XmlElement* off = xfrm ? xml_find_child(*xfrm, "a:chOff") : nullptr;
    const XmlElement* ext = xfrm ? xml_find_child(*xfrm, "a:chExt") : nullptr;
    if (!off || !ext) return std::nullopt;
    for (const char* a : {"x", "y"})
        if (!xml_attr(*off, a) || !parse_xml_int(*xml_attr(*off, a))) return std::nullopt;
    for (const char* a : {"cx", "cy"})
        if (!xml_attr(*ext, a) || !parse_xml_int(*xml_attr(*ext, a))) return std::nullopt;
    return MemberBox{emu_attr(off, "x"), emu_attr(off, "y"), std::max(0.0f, emu_attr(ext, "cx")),
                     std::max(0.0f, emu_attr(ext, "cy"))};
}

// The members of a group or canvas, each placed at its offset inside the
// child space (whose origin is at `ch_x`, `ch_y`). False when a member has no
// form in the model: the whole group then stays markup.
bool DrawingReader::group_members(const XmlElement& grp, doc::obj::Group& out, float ch_x, float ch_y, size_t depth) {
    if (depth > kStoryMaxDepth) {
        story_.too_deep();
        return false;
    }
    for (const XmlNode& n : grp.children) {
        const XmlElement* c = n.element();
        if (!c) continue;
        const std::string_view name = c->name;
        std::vector<doc::InlineObject> member;
        DrawingReader inner(story_, member);
        MemberBox box;
        if (name == "wps:wsp") {
            box = member_box(xml_find_child(*c, "wps:spPr"));
            const XmlElement* cnv = xml_find_child(*c, "wps:cNvPr");
            if (!inner.shape(*c, doc::Float{}, std::max(0.0f, box.w), std::max(0.0f, box.h),
                             cnv ? u32_attr(*cnv, "id") : std::nullopt, depth + 1, false))
                return false;
        } else if (name == "pic:pic") {
            box = member_box(xml_find_child(*c, "pic:spPr"));
            if (!inner.picture(*c, doc::Float{}, std::max(0.0f, box.w), std::max(0.0f, box.h), false)) return false;
        } else if (name == "wpg:grpSp") {
            const XmlElement* props = xml_find_child(*c, "wpg:grpSpPr");
            box = member_box(props);
            auto g = inner.group(*c, "wpg:grpSpPr", std::max(0.0f, box.w), std::max(0.0f, box.h), depth + 1);
            if (!g) return false;
            apply_transform(g->float_, props);
            member.push_back({std::move(*g)});
        } else if (name == "wpg:cNvGrpSpPr" || name == "wpg:grpSpPr" || name == "wpc:bg" || name == "wpc:whole" ||
                   name == "wpg:nvGrpSpPr") {
            continue;
        } else {
            return false;  // graphic frames, ink, unknown members
        }
        for (doc::InlineObject& o : member) {
            doc::GroupChild child;
            child.x = box.x - ch_x;
            child.y = box.y - ch_y;
            child.obj = std::move(o);
            out.children.push_back(std::move(child));
        }
    }
    return true;
}

std::optional<doc::obj::Group> DrawingReader::group(const XmlElement& grp, std::string_view props, float w, float h,
                                                    size_t depth) {
    const auto space = child_space(xml_find_child(grp, props));
    doc::obj::Group g;
    g.w = w;
    g.h = h;
    g.ch_w = space ? space->w : w;
    g.ch_h = space ? space->h : h;
    const size_t boxes = story_.text_boxes.size();
    if (!group_members(grp, g, space ? space->x : 0, space ? space->y : 0, depth)) {
        story_.drop_text_boxes_since(boxes);
        return std::nullopt;
    }
    return g;
}

// A drawing canvas: a group whose child space is its own frame, with the
// canvas's background fill and outline.
std::optional<doc::obj::Group> DrawingReader::canvas(const XmlElement& wpc, float w, float h, size_t depth) {
    doc::obj::Group g;
    g.w = g.ch_w = w;
    g.h = g.ch_h = h;
    doc::CanvasStyle style;
    if (const XmlElement* bg = xml_find_child(wpc, "wpc:bg"))
        if (const XmlElement* fill = fill_child(bg)) style.fill = read_dml_fill(*fill, theme());
    if (const XmlElement* whole = xml_find_child(wpc, "wpc:whole")) {
        const Outline o = read_outline(xml_find_child(*whole, "a:ln"), nullptr, theme());
        style.stroke = o.stroke;
        style.stroke_width = o.width;
    }
    g.canvas = style;
    const size_t boxes = story_.text_boxes.size();
    if (!group_members(wpc, g, 0, 0, depth)) {
        story_.drop_text_boxes_since(boxes);
        return std::nullopt;
    }
    return g;
}

// One VML shape of a `w:pict`: a picture, a text box, a rectangle, a line or
// a horizontal rule, each with the `w:pict` it came from kept beside it.
// False for a shape the model has no form of.
bool DrawingReader::vml_shape(const XmlElement& pict, const XmlElement& shape, size_t depth) {
    const std::string_view name = shape.name;
    const std::string_view style = xml_attr(shape, "style").value_or("");
    const bool in_cell = vml_on(shape, "o:allowincell", true);
    const doc::Float placement = read_vml_float(shape, style, !in_cell);
    auto [w, h] = vml_size(shape);
    const XmlElement* textbox = xml_find_child(shape, "v:textbox");
    const XmlElement* content = textbox ? xml_find_child(*textbox, "w:txbxContent") : nullptr;
    const VmlPaint paint = read_vml_paint(shape);
    auto frame = [&] { return doc::Shared<doc::Embedded>(embedded_markup(pict, rels())); };

    if (content) {
        StoryReader::TextBoxLink link;
        link.story = story_.read_text_box_story(*content, depth + 3);
        if (link.story == 0) return false;
        story_.text_boxes.push_back(link);
        const doc::TextBody body = read_vml_text_body(shape, *textbox);
        story_.doc().parts[link.story].body = body;
        doc::obj::Shape s;
        s.kind = doc::ShapeKind::TextBox;
        s.w = w;
        s.h = h;
        s.fill = paint.fill;
        s.stroke = paint.stroke;
        s.stroke_width = paint.stroke_width;
        s.float_ = placement;
        s.story = link.story;
        s.extra.fill_alpha = paint.fill_alpha;
        // The box's markup is kept with its content emptied (the story holds
        // the text), when exactly one content was found.
        XmlElement copy = pict;
        // A box drawn with a shape type that an earlier picture declared
        // keeps a copy of it, so its markup stands on its own.
        if (const auto type = xml_attr(shape, "type"); type && type->starts_with("#")) {
            const std::string_view id = type->substr(1);
            const bool inside = std::any_of(pict.children.begin(), pict.children.end(), [&](const XmlNode& n) {
                const XmlElement* c = n.element();
                return c && c->name == "v:shapetype" && xml_attr(*c, "id") == id;
            });
            const auto it = story_.scope().shapetypes.find(std::string(id));
            if (!inside && it != story_.scope().shapetypes.end())
                copy.children.insert(copy.children.begin(), XmlNode(*it->second));
        }
        if (clear_txbx_content(copy) == 1u)
            s.extra.vml_textbox = doc::VmlTextBoxSource{doc::Shared<doc::Embedded>(embedded_markup(copy, rels())),
                                                        w, h, s.fill, s.stroke, s.stroke_width, placement,
                                                        paint.fill_alpha, body};
        out_.push_back({std::move(s)});
        return true;
    }
    if (const XmlElement* data = xml_find_child(shape, "v:imagedata"); data && name != "v:line") {
        const auto rid = vml_imagedata_rel_id(*data);
        const auto media = rid ? media_of(*rid) : std::nullopt;
        if (!media) return false;
        doc::obj::Image img;
        img.media = *media;
        img.w = w;
        img.h = h;
        img.alt = std::string(first_chars(xml_attr(shape, "alt").value_or(""), kMaxObjectTextChars));
        img.float_ = placement;
        const auto& bytes = *story_.doc().media.at(*media);
        doc::VmlPictureSource src{frame(), *media, {}, w, h, img.alt, placement};
        src.data_sha256 = doc::sha256(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        doc::PictureAppearance a;
        a.vml = doc::Shared<doc::VmlPictureSource>(std::move(src));
        img.appearance = std::move(a);
        out_.push_back({std::move(img)});
        return true;
    }
    // A rectangle that names a relationship, or draws with a shape type, is
    // not one the model holds.
    if (name == "v:rect" && !xml_attr(shape, "type") && !next_rel_attr(pict.attributes, shape.attributes)) {
        doc::obj::Shape s;
        s.kind = doc::ShapeKind::Rectangle;
        s.w = w;
        s.h = h;
        s.fill = paint.fill;
        s.stroke = paint.stroke;
        s.stroke_width = paint.stroke_width;
        s.float_ = placement;
        s.extra.fill_alpha = paint.fill_alpha;
        if (vml_on(shape, "o:hr", false)) {
            doc::HorizontalRule rule;
            rule.standard = vml_on(shape, "o:hrstd", false);
            rule.no_shade = vml_on(shape, "o:hrnoshade", false);
            const std::string_view align = xml_attr(shape, "o:hralign").value_or("");
            if (align == "left") rule.align = doc::TextAlign::Left;
            else if (align == "center") rule.align = doc::TextAlign::Center;
            else if (align == "right") rule.align = doc::TextAlign::Right;
            if (const auto pct = xml_attr(shape, "o:hrpct"))
                if (const auto n = parse_xml_int(*pct); n && *n >= 0 && *n <= 1000)
                    rule.percent = static_cast<float>(*n) / 10.0f;
            s.extra.horizontal_rule = rule;
        }
        s.extra.vml_rect = doc::VmlRectSource{frame(), w, h, s.fill, s.stroke, s.stroke_width, placement, paint.fill_alpha};
        out_.push_back({std::move(s)});
        return true;
    }
    // A straight line, or a straight connector drawn with its standard shape
    // type: kept as it was read when the strict list of simple lines passes
    // it, beside a line shape.
    const XmlElement* shapetype = nullptr;
    if (const auto type = xml_attr(shape, "type"); type && type->starts_with("#")) {
        const auto it = story_.scope().shapetypes.find(type->substr(1));
        if (it != story_.scope().shapetypes.end()) shapetype = it->second;
    }
    const bool connector = name == "v:shape" && shapetype && is_connector_shapetype(*shapetype);
    if (name == "v:line" || connector) {
        doc::obj::Shape s;
        s.kind = doc::ShapeKind::Line;
        if (name == "v:line") {
            const auto from = xml_attr_number_pair(shape, "from").value_or(std::pair{0.0f, 0.0f});
            const auto to = xml_attr_number_pair(shape, "to").value_or(std::pair{0.0f, 0.0f});
            s.w = std::fabs(to.first - from.first);
            s.h = std::fabs(to.second - from.second);
            s.w = std::isfinite(s.w) ? std::min(s.w, kMaxExtentPt) : 0;
            s.h = std::isfinite(s.h) ? std::min(s.h, kMaxExtentPt) : 0;
        } else {
            s.w = w;
            s.h = h;
        }
        s.stroke = paint.stroke;
        s.stroke_width = paint.stroke_width;
        s.float_ = placement;
        if (auto kept = keep_simple_pict(pict, shapetype))
            s.extra.vml_line = doc::VmlLineSource{doc::Shared<doc::Embedded>(doc::Embedded{std::move(*kept), {}}), s.w,
                                                  s.h, s.stroke, s.stroke_width, placement};
        out_.push_back({std::move(s)});
        return true;
    }
    return false;
}

void DrawingReader::vml(const XmlElement& e, size_t depth) {
    const XmlElement* ole = xml_find_child(e, "o:OLEObject");
    size_t shapes = 0;
    for (const XmlNode& n : e.children) {
        const XmlElement* c = n.element();
        if (!c || !c->name.starts_with("v:")) continue;
        if (c->name != "v:shapetype") {
            ++shapes;
        } else if (const auto id = xml_attr(*c, "id")) {
            story_.scope().shapetypes.emplace(std::string(*id), c);
        }
    }
    // An embedded object: its preview picture, with the object's markup and
    // the parts it names kept.
    if (e.name == "w:object" || ole) {
        for (const XmlNode& n : e.children) {
            const XmlElement* shape = n.element();
            const XmlElement* data = shape && shape->name == "v:shape" ? xml_find_child(*shape, "v:imagedata") : nullptr;
            const auto rid = data ? vml_imagedata_rel_id(*data) : std::nullopt;
            const auto media = rid ? media_of(*rid) : std::nullopt;
            if (!media || shapes != 1) continue;
            keep_referenced_parts(story_, e, 0);
            doc::obj::Image img;
            img.media = *media;
            std::tie(img.w, img.h) = vml_size(*shape);
            img.alt = std::string(first_chars(xml_attr(*shape, "alt").value_or(""), kMaxObjectTextChars));
            img.float_ = read_vml_float(*shape, xml_attr(*shape, "style").value_or(""), false);
            img.ole = doc::Shared<doc::Embedded>(embedded_markup(e, rels()));
            out_.push_back({std::move(img)});
            return;
        }
        return keep(e, "embedded object");
    }
    // One shape a `w:pict`: the kept markup stands for that shape alone.
    if (shapes != 1) return keep(e, shapes == 0 ? "VML markup" : "VML shapes");
    for (const XmlNode& n : e.children) {
        const XmlElement* shape = n.element();
        if (!shape || !shape->name.starts_with("v:") || shape->name == "v:shapetype") continue;
        if (auto wm = read_text_watermark(*shape)) {
            // The first watermark of the headers is the document's; the
            // writer draws it in every header, so the same one in another
            // header is that one again. Any other stays markup.
            if (story_.scope().header) {
                std::optional<doc::TextWatermark>& held = story_.doc().settings.watermark;
                if (!held) held = *wm;
                if (*held == *wm) return;
            }
            return keep(e, "text watermark");
        }
        if (!vml_shape(e, *shape, depth)) keep(e, "VML shape");
    }
}

}  // namespace

doc::PictureAppearance read_picture_properties(const XmlElement& sp_pr, float w, float h, std::span<const doc::Rgb> theme) {
    doc::PictureAppearance a;
    const Outline o = read_outline(xml_find_child(sp_pr, "a:ln"), nullptr, theme);
    a.stroke = o.stroke;
    a.stroke_width = o.width;
    a.line = o.line;
    if (const XmlElement* effects = xml_find_child(sp_pr, "a:effectLst")) a.effects = read_shape_effects(*effects, theme);
    if (const XmlElement* prst = xml_find_child(sp_pr, "a:prstGeom")) {
        const Geometry g = read_geometry(&sp_pr, w, h);
        // A rectangle is every picture's outline: only another kind is noted.
        if (doc::shape_kind_from_preset(xml_attr(*prst, "prst").value_or("")) && g.kind != doc::ShapeKind::Rectangle)
            a.geometry = g.kind;
        a.corner = g.corner;
    }
    return a;
}

float read_blip_transparency(const XmlElement& blip) {
    const XmlElement* amt = xml_find_child(blip, "a:alphaModFix");
    const auto v = amt ? xml_attr(*amt, "amt") : std::nullopt;
    const auto n = v ? parse_xml_int(*v) : std::nullopt;
    return n ? 100.0f - static_cast<float>(std::clamp<int64_t>(*n, 0, 100'000)) / 1000.0f : 0.0f;
}

std::vector<doc::InlineObject> read_drawing_objects(StoryReader& story, const XmlElement& e, size_t depth) {
    std::vector<doc::InlineObject> out;
    if (depth > kStoryMaxDepth) {
        story.too_deep();
        return out;
    }
    DrawingReader reader(story, out);
    if (e.name == "w:drawing")
        reader.drawing(e, depth);
    else
        reader.vml(e, depth);
    return out;
}

std::optional<doc::InlineObject> read_model3d_choice(StoryReader& story, const XmlElement& alternate) {
    for (const XmlNode& n : alternate.children) {
        const XmlElement* choice = n.element();
        if (!choice || choice->name != "mc:Choice") continue;
        // The prefixes besides the 3D one must be those a choice is taken for.
        const std::string_view requires_ = xml_attr(*choice, "Requires").value_or("");
        std::string rest;
        bool model = false;
        for (size_t pos = 0; pos < requires_.size();) {
            const size_t start = requires_.find_first_not_of(" \t\r\n", pos);
            if (start == std::string_view::npos) break;
            const size_t end = std::min(requires_.find_first_of(" \t\r\n", start), requires_.size());
            const std::string_view token = requires_.substr(start, end - start);
            if (token == "am3d") model = true;
            else rest.append(rest.empty() ? "" : " ").append(token);
            pos = end;
        }
        if (!model) continue;
        XmlElement probe;
        probe.name = "mc:AlternateContent";
        XmlElement bare;
        bare.name = "mc:Choice";
        bare.attributes.push_back({"Requires", rest});
        probe.children.push_back(XmlNode(std::move(bare)));
        if (select_mc_choice(probe) == nullptr) return std::nullopt;
        // One drawing with one frame.
        const XmlElement* drawing = nullptr;
        for (const XmlNode& m : choice->children)
            if (const XmlElement* c = m.element()) {
                if (drawing || c->name != "w:drawing") return std::nullopt;
                drawing = c;
            }
        if (!drawing) return std::nullopt;
        const XmlElement* frame = nullptr;
        for (const XmlNode& m : drawing->children)
            if (const XmlElement* c = m.element()) {
                if (frame || (c->name != "wp:inline" && c->name != "wp:anchor")) return std::nullopt;
                frame = c;
            }
        if (!frame) return std::nullopt;
        std::vector<doc::InlineObject> out;
        DrawingReader reader(story, out);
        if (!reader.model3d_frame(*frame) || out.size() != 1) return std::nullopt;
        return std::move(out.front());
    }
    return std::nullopt;
}

namespace {

// The one element child of `e`, or null.
const XmlElement* only_element_child(const XmlElement& e) {
    const XmlElement* only = nullptr;
    for (const XmlNode& n : e.children)
        if (const XmlElement* c = n.element()) {
            if (only) return nullptr;
            only = c;
        }
    return only;
}

// The drawing of a fallback that is one picture: a DrawingML frame holding a
// picture, or VML with one shape showing an image (no text box, no embedded
// object). Reading it adds no story.
const XmlElement* fallback_picture(const XmlElement& fallback) {
    const XmlElement* e = only_element_child(fallback);
    if (!e) return nullptr;
    if (e->name == "w:drawing") {
        const XmlElement* frame = only_element_child(*e);
        if (!frame || (frame->name != "wp:inline" && frame->name != "wp:anchor")) return nullptr;
        const XmlElement* graphic = xml_find_child(*frame, "a:graphic");
        const XmlElement* data = graphic ? xml_find_child(*graphic, "a:graphicData") : nullptr;
        return data && xml_find_child(*data, "pic:pic") ? e : nullptr;
    }
    if (e->name != "w:pict" || xml_find_child(*e, "o:OLEObject")) return nullptr;
    const XmlElement* shape = nullptr;
    for (const XmlNode& n : e->children) {
        const XmlElement* c = n.element();
        if (!c || !c->name.starts_with("v:") || c->name == "v:shapetype") continue;
        if (shape) return nullptr;
        shape = c;
    }
    return shape && shape->name != "v:line" && xml_find_child(*shape, "v:imagedata") && !xml_find_child(*shape, "v:textbox")
               ? e
               : nullptr;
}

// Markup that is written back as it was read: every element and attribute in
// a namespace the reader names, and every prefix a choice requires known.
bool names_all_known(const XmlElement& e, size_t depth) {
    if (depth > kXmlMaxWalkDepth || e.name.view().starts_with("?:")) return false;
    for (const XmlAttribute& a : e.attributes) {
        if (std::string_view(a.name).starts_with("?:")) return false;
        if (e.name == "mc:Choice" && a.name == "Requires") {
            const std::string_view v = a.value;
            for (size_t at = 0; at < v.size();) {
                const size_t start = v.find_first_not_of(' ', at);
                if (start == std::string_view::npos) break;
                const size_t end = std::min(v.find(' ', start), v.size());
                if (v.substr(start, end - start) == "?") return false;
                at = end;
            }
        }
    }
    for (const XmlNode& n : e.children)
        if (const XmlElement* c = n.element(); c && !names_all_known(*c, depth + 1)) return false;
    return true;
}

// The fallback's picture carrying the whole alternate content; none (with
// the reason) when the markup would not go back whole: names the writer
// cannot write, a relationship that does not resolve, a part not kept.
std::optional<std::string> keep_alternate_on_picture(StoryReader& story, const XmlElement& alternate,
                                                     doc::obj::Image& img) {
    if (img.ole) return "its fallback is an embedded object";
    if (!names_all_known(alternate, 0)) return "it names a namespace the reader does not know";
    std::span<const Relationship> rels = story.scope().rels;
    doc::Embedded kept = embedded_markup(alternate, rels);
    std::vector<std::string> ids;
    if (!collect_markup_rel_ids(alternate, ids) || ids.size() != kept.refs.size())
        return "a relationship it names is missing";
    for (const doc::EmbeddedRef& r : kept.refs)
        if (!r.external && !story.doc().media.contains(r.target) && !keep_part(story.state(), story.doc(), r.target))
            return "a part it names cannot be kept";
    img.ole = doc::Shared<doc::Embedded>(std::move(kept));
    return std::nullopt;
}

}  // namespace

std::optional<std::vector<doc::InlineObject>> read_kept_alternate_content(StoryReader& story,
                                                                          const XmlElement& alternate, size_t depth) {
    const XmlElement* chosen = select_mc_choice(alternate);
    if (!chosen) return std::nullopt;
    const XmlElement* fallback = xml_find_child(alternate, "mc:Fallback");
    const XmlElement* picture = fallback ? fallback_picture(*fallback) : nullptr;
    const std::optional<std::string> skipped = skipped_mc_choice(alternate);
    const std::string requires_ =
        skipped ? *skipped : std::string(chosen->name == "mc:Choice" ? xml_attr(*chosen, "Requires").value_or("") : "");
    const std::string what = "alternate content requiring \"" + requires_ + "\"";
    // The fallback's picture with the whole alternate content; when that
    // cannot be, the picture alone and the choice reported.
    auto on_picture = [&]() -> std::vector<doc::InlineObject> {
        std::vector<doc::InlineObject> read = read_drawing_objects(story, *picture, depth + 2);
        auto* img = read.size() == 1 ? std::get_if<doc::obj::Image>(&read.front().v) : nullptr;
        const auto why = img ? keep_alternate_on_picture(story, alternate, *img) : std::optional<std::string>("its fallback is not one picture");
        if (why) story.dropped(what + " (" + *why + ")");
        else story.unread(what);
        return read;
    };
    if (skipped) {
        if (picture) return on_picture();
        story.dropped(what + " (its fallback is not one picture)");
        return std::nullopt;
    }
    // A choice is read: kept whole only when what it holds stays markup.
    if (!picture || chosen == fallback) return std::nullopt;
    const XmlElement* content = only_element_child(*chosen);
    if (!content) return std::nullopt;
    // Ink has no form in the model.
    if (content->name == "w:contentPart") return on_picture();
    if (content->name != "w:drawing") return std::nullopt;
    const size_t boxes = story.text_boxes.size();
    std::vector<doc::InlineObject> read = read_drawing_objects(story, *content, depth + 2);
    const bool markup = std::ranges::any_of(read, [](const doc::InlineObject& o) {
        return std::holds_alternative<doc::obj::Opaque>(o.v);
    });
    if (!markup) return read;
    story.drop_text_boxes_since(boxes);
    return on_picture();
}

uint32_t StoryReader::read_text_box_story(const XmlElement& content, size_t depth) {
    const uint32_t story = doc::add_story_part(doc_, doc::StoryKind::TextBox, {});
    if (story == 0) return 0;
    // The box's content has fields and ranges of its own.
    PartScope scope;
    scope.part = scope_ ? scope_->part : std::string();
    scope.rels = scope_ ? scope_->rels : std::vector<Relationship>{};
    if (scope_) scope.shapetypes = scope_->shapetypes;
    doc::BlockList blocks;
    with_scope(scope, [&] { read_blocks(content, depth, blocks); });
    if (!blocks.empty()) doc_.parts[story].blocks = std::move(blocks);
    return story;
}

void StoryReader::drop_text_boxes_since(size_t mark) {
    while (text_boxes.size() > mark) {
        doc_.parts.erase(text_boxes.back().story);
        text_boxes.pop_back();
    }
}

void StoryReader::link_text_boxes() {
    // Linked boxes by chain id: the head (sequence 0) first, then by sequence.
    std::map<uint32_t, std::vector<const TextBoxLink*>> chains;
    for (const TextBoxLink& l : text_boxes)
        if (l.id && l.seq) chains[*l.id].push_back(&l);
    for (auto& [id, boxes] : chains) {
        std::stable_sort(boxes.begin(), boxes.end(), [](auto* a, auto* b) { return *a->seq < *b->seq; });
        bool usable = boxes.size() >= 2 && *boxes.front()->seq == 0 && boxes.size() <= doc::kMaxTextBoxChain;
        for (size_t i = 1; usable && i < boxes.size(); ++i)
            if (*boxes[i]->seq == *boxes[i - 1]->seq) usable = false;  // a repeated link would loop
        if (!usable) {
            if (boxes.size() >= 2) state_.warn("text box chain " + std::to_string(id) + " refused");
            continue;
        }
        for (size_t i = 0; i + 1 < boxes.size(); ++i) doc_.parts[boxes[i]->story].body.next = boxes[i + 1]->story;
    }
}

}  // namespace tressel::docx

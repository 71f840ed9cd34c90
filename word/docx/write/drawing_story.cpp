/*
 * Turns the drawing objects of a paragraph (pictures, charts and other graphics, shapes, groups)
 * into run markup appended to an output string. write_drawing_object picks the writer by variant;
 * a writer opens a run, re-uses markup kept from reading while the object still matches it, and
 * otherwise generates the markup from the model. Text boxes lead back into write_blocks, so calls
 * nest. The shared state is in DocxWriteContext: drawing ids, the last stacking height, used
 * media, open text box stories, parts still to be stored and the first error. Relationships go
 * into the set the caller passes.
 */
#include "docx/write/drawing_story.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

#include "docx/drawing/fills.h"
#include "docx/drawing/geometry.h"
#include "docx/drawing/locks.h"
#include "docx/drawing/smartart_geometry.h"
#include "docx/drawing/transform.h"
#include "docx/gfxdata.h"
#include "docx/model3d/glb.h"
#include "docx/model3d/graphic_frame.h"
#include "docx/model3d/preview.h"
#include "docx/package.h"
#include "docx/read/story/kept_vml.h"
#include "docx/smart_art/drawing_part.h"
#include "docx/smart_art/parts.h"
#include "docx/read/drawing_reader.h"
#include "docx/styles/theme_colors.h"
#include "docx/write/chart_part.h"
#include "docx/write/chart_workbook.h"
#include "docx/write/embed.h"
#include "docx/write/prop_writers.h"
#include "docx/xml_write.h"
#include "docx/values.h"
#include "word/doc/drawing_values.h"
#include "word/doc/json.h"

namespace tressel::docx {

namespace {

// The uri on a:graphicData tells a consumer which markup to expect inside. The picture, group and
// canvas values have a second use: write_kept_drawing_markup compares them with the uri of a kept
// frame to decide whether that frame may go back.
constexpr std::string_view kPictureUri = "http://schemas.openxmlformats.org/drawingml/2006/picture";
constexpr std::string_view kShapeUri = "http://schemas.microsoft.com/office/word/2010/wordprocessingShape";
constexpr std::string_view kGroupUri = "http://schemas.microsoft.com/office/word/2010/wordprocessingGroup";
constexpr std::string_view kCanvasUri = "http://schemas.microsoft.com/office/word/2010/wordprocessingCanvas";
constexpr std::string_view kChartUri = "http://schemas.openxmlformats.org/drawingml/2006/chart";
constexpr std::string_view kMainUri = "http://schemas.openxmlformats.org/drawingml/2006/main";
constexpr std::string_view kRelUri = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr std::string_view kChartRelType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/chart";
constexpr std::string_view kPackageRelType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/package";
// Written as spelled here, but compared without regard to ASCII case when write_picture removes an
// old mark from kept markup, since the hex digits of such an id may come in either case.
constexpr std::string_view kDecorativeUri = "{C183D7F6-B498-43B3-948B-1728B52AA6E4}";
constexpr std::string_view kDecorativeNs = "http://schemas.microsoft.com/office/drawing/2017/decorative";
// Limit for the kept VML of a rectangle, a text box or a picture; a kept line has the smaller
// limit below. An object whose kept markup is larger is not parsed for re-use and is written from
// the model instead.
constexpr size_t kMaxKeptVmlBytes = 1'048'576;
constexpr size_t kMaxKeptLineBytes = 16'384;
// Group members after the first 1000 are not written.
constexpr size_t kMaxGroupChildren = 1000;
// How many text box stories may be open at once. With 4, a box in a box in a box in a box still
// gets its content; a fifth level is refused by enter_nested_story and its content is left out.
constexpr uint32_t kMaxNestedDepth = 4;
// How many nested entries one outermost text box may cause in total. The depth limit alone would
// still let boxes that hold many boxes multiply at each level; this count bounds the whole tree
// below one outermost box.
constexpr uint32_t kMaxNestedEntries = 64;

// Points to EMU, 12700 to the point, after holding the value to the range: emu_of(1.5, 0, 100)
// gives "19050", and 20000 held to 14400 gives "182880000". The check for a finite value must come
// first, because a NaN passes through std::clamp and llround has no defined result for it.
std::string emu_of(double pt, double lo, double hi) {
    if (!std::isfinite(pt)) pt = 0;
    return std::to_string(static_cast<int64_t>(std::llround(std::clamp(pt, lo, hi) * 12700.0)));
}

// Turns an optional box into a plain pointer, null when the box is empty, so callers can test and
// bind in one `if`. The pointer is into the box and lives no longer than it does.
template <class T>
const T* ptr(const doc::Box<T>& b) {
    return b ? &*b : nullptr;
}

// Brings an angle into the range from 0 up to but not including 360; a value that is not finite
// becomes 0. fmod keeps the sign of its first argument, hence the correction: -90 stays -90 and
// then becomes 270, while 720 gives 0.
double reduce_degrees(float rot) {
    if (!std::isfinite(rot)) return 0;
    double r = std::fmod(static_cast<double>(rot), 360.0);
    if (r < 0) r += 360.0;
    // A tiny negative angle such as -1e-20 plus 360 rounds to exactly 360, which is outside the
    // range; this check turns it into 0.
    if (!(r >= 0 && r < 360.0)) return 0;
    return r;
}

// The angle is compared after reduction, so a full turn of 360 counts as unrotated.
bool unrotated(const doc::Float& f) { return reduce_degrees(f.rot) == 0 && !f.flip_h && !f.flip_v; }


// Finds the story of a text box. No id, an id that is not among the parts, and a part of another
// kind all give null, and callers then write the shape as one without text.
const doc::StoryPart* text_box_story(const DocxWriteContext& ctx, std::optional<uint32_t> id) {
    if (!id) return nullptr;
    const auto it = ctx.document->parts.find(*id);
    if (it == ctx.document->parts.end() || it->second.kind != doc::StoryKind::TextBox) return nullptr;
    return &it->second;
}

// Bases that make sense only vertically, such as Line or TopMargin, fall into the default, so the
// horizontal position gets a word that is valid for it whatever the model holds.
std::string_view h_relative(doc::RelativeFrom r) {
    switch (r) {
        case doc::RelativeFrom::Margin: return "margin";
        case doc::RelativeFrom::Page: return "page";
        case doc::RelativeFrom::LeftMargin: return "leftMargin";
        case doc::RelativeFrom::RightMargin: return "rightMargin";
        case doc::RelativeFrom::InsideMargin: return "insideMargin";
        case doc::RelativeFrom::OutsideMargin: return "outsideMargin";
        case doc::RelativeFrom::Character: return "character";
        default: return "column";
    }
}

// The counterpart for the vertical axis: Character, LeftMargin and RightMargin have no vertical
// meaning and become "paragraph".
std::string_view v_relative(doc::RelativeFrom r) {
    switch (r) {
        case doc::RelativeFrom::Margin: return "margin";
        case doc::RelativeFrom::Page: return "page";
        case doc::RelativeFrom::TopMargin: return "topMargin";
        case doc::RelativeFrom::BottomMargin: return "bottomMargin";
        case doc::RelativeFrom::InsideMargin: return "insideMargin";
        case doc::RelativeFrom::OutsideMargin: return "outsideMargin";
        case doc::RelativeFrom::Line: return "line";
        default: return "paragraph";
    }
}

// Start and End depend on the axis: End is "bottom" vertically and "right" horizontally. The
// return after the switch is reached only by a value outside the enumerators.
std::string_view align_word(doc::AnchorAlign a, bool vertical) {
    switch (a) {
        case doc::AnchorAlign::Start: return vertical ? "top" : "left";
        case doc::AnchorAlign::Center: return "center";
        case doc::AnchorAlign::End: return vertical ? "bottom" : "right";
        case doc::AnchorAlign::Inside: return "inside";
        case doc::AnchorAlign::Outside: return "outside";
    }
    return "center";
}

std::string_view wrap_text_word(doc::WrapTextSide s) {
    switch (s) {
        case doc::WrapTextSide::Left: return "left";
        case doc::WrapTextSide::Right: return "right";
        case doc::WrapTextSide::Largest: return "largest";
        default: return "bothSides";
    }
}

// Writes one axis of a floating position. The format takes either an alignment or an offset, so a
// set alignment wins and the offset is then not written. Offsets may be negative and are held to
// 14400 points either way: 36 points give 457200.
void write_position(std::string& out, std::string_view element, std::string_view relative,
                    const std::optional<doc::AnchorAlign>& align, float offset, bool vertical) {
    const XmlAttribute rel[] = {{"relativeFrom", std::string(relative)}};
    write_xml_start_tag(out, element, rel);
    if (align) write_xml_text_element(out, "wp:align", {}, align_word(*align, vertical));
    else write_xml_text_element(out, "wp:posOffset", {}, emu_of(offset, -14400, 14400));
    write_xml_end_tag(out, element);
}

// The polygon is given on a grid of 21600 by 21600 across the object, whatever its real size.
// Fewer than three points enclose nothing, so the full square is written in that case, and it is
// never marked as edited.
void write_wrap_polygon(std::string& out, const doc::Float& f) {
    const doc::WrapPolygon* p = f.wrap_polygon ? &(**f.wrap_polygon) : nullptr;
    const bool own = p && p->points.size() >= 3;
    const XmlAttribute edited[] = {{"edited", own && p->edited ? "1" : "0"}};
    write_xml_start_tag(out, "wp:wrapPolygon", edited);
    static const std::vector<std::pair<int32_t, int32_t>> kSquare = {{0, 0}, {0, 21600}, {21600, 21600}, {21600, 0}};
    const auto& points = own ? p->points : kSquare;
    for (size_t i = 0; i < points.size(); ++i) {
        const XmlAttribute xy[] = {{"x", std::to_string(points[i].first)}, {"y", std::to_string(points[i].second)}};
        // The format wants one start point followed by line points. The closing side is implied,
        // which is why the fallback square lists four corners and does not repeat the first.
        write_xml_empty_element(out, i == 0 ? "wp:start" : "wp:lineTo", xy);
    }
    out.append("</wp:wrapPolygon>");
}

// The outline colour of a fill as read: a solid fill's colour, a
// gradient's middle stop.
doc::Rgb representative_color(const doc::ShapeFill& f) {
    if (const auto* s = std::get_if<doc::SolidFill>(&f)) return s->color;
    // Here the fill must be a gradient, since std::get throws for any other alternative.
    const auto& g = std::get<doc::GradientFill>(f);
    if (g.stops.empty()) return doc::Rgb{0, 0, 0};
    // The middle index rounds up for an even count: of two stops the second is taken, of three the
    // second, of four the third. Because write_wps_shape compares this colour with the stroke,
    // another choice here would make unchanged gradient outlines look edited.
    return g.stops[g.stops.size() / 2].color;
}

// Connectors differ from other shapes in two ways in write_wps_shape: they get the wps:cNvCnPr
// element with its end connections, and they are written without a fill.
bool is_connector(doc::ShapeKind k) {
    return k == doc::ShapeKind::StraightConnector || k == doc::ShapeKind::ElbowConnector ||
           k == doc::ShapeKind::CurvedConnector;
}

// Names the connector presets here and leaves the other kinds to shape_kind_preset. The number at
// the end of a name is part of the preset's name.
std::string_view preset_of(doc::ShapeKind k) {
    switch (k) {
        case doc::ShapeKind::StraightConnector: return "straightConnector1";
        case doc::ShapeKind::ElbowConnector: return "bentConnector3";
        case doc::ShapeKind::CurvedConnector: return "curvedConnector3";
        default: return doc::shape_kind_preset(k);
    }
}

// The `adj` value is a share of the shorter side in units of 1/100000, so 50000 is a full half and
// larger values are held to it: 70000 gives "val 50000". Without a corner value the empty list
// leaves the preset at its own default.
void write_preset_geometry(std::string& out, std::string_view preset, bool rounded, std::optional<uint32_t> corner) {
    const XmlAttribute prst[] = {{"prst", std::string(preset)}};
    write_xml_start_tag(out, "a:prstGeom", prst);
    if (rounded && corner) {
        out.append("<a:avLst>");
        const XmlAttribute gd[] = {{"name", "adj"}, {"fmla", "val " + std::to_string(std::min<uint32_t>(*corner, 50000))}};
        write_xml_empty_element(out, "a:gd", gd);
        out.append("</a:avLst>");
    } else {
        out.append("<a:avLst/>");
    }
    out.append("</a:prstGeom>");
}

// Writes a freeform as a list of paths. The points stay in the freeform's own coordinate space,
// and the `w` and `h` of a path tell the consumer how to scale that space to the shape. At most
// 256 paths and 5000 points in each are written.
void write_custom_geometry(std::string& out, const doc::Freeform& f, float w, float h, bool ink) {
    out.append("<a:custGeom><a:avLst/><a:gdLst/><a:ahLst/><a:cxnLst/><a:rect l=\"0\" t=\"0\" r=\"r\" b=\"b\"/><a:pathLst>");
    auto size = [](float own, float shape) {
        // The freeform's own size is used when it is finite and above zero, then the shape's size
        // under the same test, then 0.
        const float v = own > 0 && std::isfinite(own) ? own : (std::isfinite(shape) && shape > 0 ? shape : 0.0f);
        return extent_emu(v);
    };
    const std::string pw = size(f.w, w), ph = size(f.h, h);
    for (size_t i = 0; i < f.paths.size() && i < 256; ++i) {
        const auto& path = f.paths[i];
        std::vector<XmlAttribute> attrs = {{"w", pw}, {"h", ph}};
        // Only a closed path that is not ink may be filled. An open path would otherwise be filled
        // as if a line joined its ends.
        if (!(path.closed && !ink)) attrs.push_back({"fill", "none"});
        write_xml_start_tag(out, "a:path", attrs);
        const size_t n = std::min<size_t>(path.pts.size(), 5000);
        for (size_t k = 0; k < n; ++k) write_path_point_command(out, k == 0 ? "a:moveTo" : "a:lnTo", path.pts[k]);
        // A path of a single point would be a move with nothing drawn. Going to the same point
        // again gives a line of no length, which line caps can make visible as a dot; ink strokes
        // get round caps by default.
        if (n == 1) write_path_point_command(out, "a:lnTo", path.pts[0]);
        if (path.closed) out.append("<a:close/>");
        out.append("</a:path>");
    }
    out.append("</a:pathLst></a:custGeom>");
}

// Two missing freeforms match, and one missing does not. Coordinates are compared exactly, so even
// a very small edit makes write_wps_shape drop the kept geometry and write the points from the
// model.
bool freeforms_match(const std::optional<doc::Freeform>& kept, const std::optional<doc::Shared<doc::Freeform>>& now) {
    if (!kept || !now) return !kept && !now;
    const doc::Freeform& a = *kept;
    const doc::Freeform& b = (**now);
    if (a.w != b.w || a.h != b.h || a.alpha != b.alpha || a.paths.size() != b.paths.size() || a.ink != b.ink ||
        a.order != b.order)
        return false;
    for (size_t i = 0; i < a.paths.size(); ++i)
        if (a.paths[i].closed != b.paths[i].closed || a.paths[i].pts != b.paths[i].pts) return false;
    return true;
}

std::string_view cap_word(doc::LineCap c) {
    return c == doc::LineCap::Flat ? "flat" : c == doc::LineCap::Round ? "rnd" : "sq";
}
std::string_view compound_word(doc::LineCompound c) {
    switch (c) {
        case doc::LineCompound::Single: return "sng";
        case doc::LineCompound::Double: return "dbl";
        case doc::LineCompound::ThickThin: return "thickThin";
        case doc::LineCompound::ThinThick: return "thinThick";
        case doc::LineCompound::Triple: return "tri";
    }
    return "sng";
}

void write_preset_dash(std::string& out, doc::PresetDash d) {
    const XmlAttribute val[] = {{"val", std::string(checked_enum_name(d, nullptr, "dash"))}};
    write_xml_empty_element(out, "a:prstDash", val);
}

// A picture's miter limit is held to 100000000 (1000 %); a shape's is
// written as it is.
void write_join(std::string& out, const doc::LineJoin& j, uint32_t max_limit = UINT32_MAX) {
    if (std::holds_alternative<doc::LineJoinRound>(j)) out.append("<a:round/>");
    else if (std::holds_alternative<doc::LineJoinBevel>(j)) out.append("<a:bevel/>");
    else if (const auto& m = std::get<doc::LineJoinMiter>(j); m.limit) {
        // With the default bound of UINT32_MAX the minimum changes nothing; only a caller that
        // passes a lower bound limits the value.
        const XmlAttribute lim[] = {{"lim", std::to_string(std::min(*m.limit, max_limit))}};
        write_xml_empty_element(out, "a:miter", lim);
    } else {
        out.append("<a:miter/>");
    }
}

// The decorative mark of alternative text inside an `a:extLst`.
XmlElement decorative_extension() {
    // The mark declares its own namespace prefix, so it can be put into kept or generated markup
    // without relying on a declaration further up.
    XmlElement mark;
    mark.name = "adec:decorative";
    mark.attributes.push_back({"xmlns:adec", std::string(kDecorativeNs)});
    mark.attributes.push_back({"val", "1"});
    XmlElement ext;
    ext.name = "a:ext";
    ext.attributes.push_back({"uri", std::string(kDecorativeUri)});
    ext.children.push_back(XmlNode(std::move(mark)));
    return ext;
}

// Folds ASCII letters only, which is enough for its uses here: extension ids and the names of
// style properties.
bool iequal_ascii(std::string_view a, std::string_view b) { return ascii_lower_text(a) == ascii_lower_text(b); }

std::string graphic_name(doc::GraphicKind k, std::string_view id) {
    switch (k) {
        case doc::GraphicKind::Chart: return "Chart " + std::string(id);
        case doc::GraphicKind::Diagram: return "Diagram " + std::string(id);
        case doc::GraphicKind::Ink: return "Ink " + std::string(id);
        case doc::GraphicKind::Model3d: return "3D Model " + std::string(id);
    }
    return "Chart " + std::string(id);
}

// `w:contentPart`, `a:graphic`, or alternate content whose first choice
// holds a drawing with a graphic.
bool is_standalone_ink_markup(const XmlElement& root) {
    // Tells ink that can stand in a run by itself from ink that was read as a member of a group.
    // The latter has another root element, and write_graphic reports it instead of writing it.
    if (root.name == "w:contentPart" || root.name == "a:graphic") return true;
    if (root.name != "mc:AlternateContent") return false;
    const XmlElement* choice = xml_find_child(root, "mc:Choice");
    const XmlElement* drawing = choice ? xml_find_child(*choice, "w:drawing") : nullptr;
    return drawing && xml_find_descendant(*drawing, "a:graphic");
}

// Non-visual properties with their locks element: a lock set read from an
// empty locks element is written back as one.
void write_cnv_pr_keeping_locks(std::string& out, std::string_view name, std::span<const XmlAttribute> attrs,
                                const doc::DrawingLocks* locks, LockKind kind) {
    // There are three cases: no lock set, a set with at least one lock, and a set that is present
    // but gives no attributes. The first two go to the common writer; the third is written here
    // with an empty locks element.
    if (!locks || !drawing_locks_attrs(locks, kind).empty()) {
        write_cnv_pr_with_locks(out, name, attrs, locks, kind);
        return;
    }
    write_xml_start_tag(out, name, attrs);
    write_xml_empty_element(out, lock_element_name(kind));
    write_xml_end_tag(out, name);
}

// Keeps the first error and drops later ones. The writers below return markup, not an error, so
// they record the failure here and return an empty string, which write_graphic takes as nothing to
// write.
void record_error(DocxWriteContext& ctx, DocxError e) {
    if (!ctx.deferred_error) ctx.deferred_error = std::move(e);
}

// ---- Kept VML ----------------------------------------------------------------

void drop_kept_drawing_ids(XmlAttributeList& attrs) {
    // Removes the ids that tie a drawing to its place in the file it was read from. The attributes
    // are moved into a new list, so the old one must not be used before the assignment at the end.
    XmlAttributeList kept;
    for (auto& a : attrs)
        if (a.name != "w14:editId" && a.name != "wp14:editId" && a.name != "w14:anchorId" && a.name != "wp14:anchorId")
            kept.push_back(std::move(a));
    attrs = std::move(kept);
}

void drop_spid_attributes(XmlAttributeList& attrs) {
    XmlAttributeList kept;
    for (auto& a : attrs)
        if (a.name != "o:spid") kept.push_back(std::move(a));
    attrs = std::move(kept);
}

// Writes kept VML element by element instead of in one go, because some of it must not go out as
// kept: the content of w:txbxContent is replaced by the text box story, and some attributes and
// elements are left out. `level` is the nesting of stories passed on to write_blocks, while
// `depth` counts elements.
void write_kept_vml_element(DocxWriteContext& ctx, std::string& out, const XmlElement& e, const doc::BlockList* blocks,
                            RelationshipSet& rels, uint32_t level, size_t depth) {
    // The root has depth 0, so elements down to depth 16 are written. An element whose name begins
    // with "?:" is left out together with what it holds.
    if (depth > 16 || e.name.view().starts_with("?:")) return;
    std::vector<XmlAttribute> attrs;
    for (const auto& a : e.attributes) {
        if (std::string_view(a.name).starts_with("?:")) continue;
        // The attribute is kept only when its data passes the check; otherwise the element is
        // written without it and nothing else changes.
        if (a.name == "o:gfxdata" && !is_valid_gfxdata(a.value)) continue;
        attrs.push_back(a);
    }
    if (e.name == "w:txbxContent") {
        write_xml_start_tag(out, e.name.view(), attrs);
        // Stands for the missing story when `blocks` is null. It is static so that the reference
        // handed to write_blocks stays valid.
        static const doc::BlockList kNone;
        write_blocks(ctx, out, blocks ? *blocks : kNone, rels, false, level + 1);
        write_xml_end_tag(out, e.name.view());
        return;
    }
    if (e.children.empty()) {
        write_xml_empty_element(out, e.name.view(), attrs);
        return;
    }
    write_xml_start_tag(out, e.name.view(), attrs);
    for (const auto& n : e.children) {
        if (const std::string* t = n.text()) append_escaped_xml(out, *t);
        else if (const XmlElement* c = n.element()) write_kept_vml_element(ctx, out, *c, blocks, rels, level, depth + 1);
    }
    write_xml_end_tag(out, e.name.view());
}

// Counts the text box contents below an element. The flag turns false as soon as one of them holds
// something or the tree is too deep, and the count is then 0. The depth limit equals that of
// write_kept_vml_element, so a box that function would cut off cannot pass the check in
// is_simple_vml_textbox.
std::pair<bool, size_t> count_empty_txbx_contents(const XmlElement& e, size_t depth) {
    if (depth > 16) return {false, 0};
    if (e.name == "w:txbxContent") return {e.children.empty(), 1};
    size_t n = 0;
    for (const auto& c : e.children)
        if (const XmlElement* el = c.element()) {
            const auto [ok, k] = count_empty_txbx_contents(*el, depth + 1);
            if (!ok) return {false, 0};
            n += k;
        }
    return {true, n};
}

// Re-uses the kept VML of an object: renumbered, written in place with the
// text-box content (when given) written from its story.
void write_reused_vml(DocxWriteContext& ctx, std::string& out, XmlElement& pict, const doc::BlockList* blocks,
                      RelationshipSet& rels, uint32_t level, bool picture) {
    // The markup is changed in place, so `pict` no longer reads as it was kept afterwards. The new
    // ids must be set before writing: two drawings that kept the same ids would otherwise clash in
    // the package.
    if (picture) drop_kept_drawing_ids(pict.attributes);
    const std::string id = next_drawing_id(ctx);
    rename_vml_shape_ids(pict, id);
    write_kept_vml_element(ctx, out, pict, blocks, rels, level, 0);
}

// A missing value and 100000 count as different here, although write_wps_shape treats a missing
// value as fully opaque. The shape is then written from the model instead of from its kept markup.
bool fill_alpha_equal(std::optional<uint32_t> a, std::optional<uint32_t> b) { return a == b; }

// Whether a shape has further properties that its kept VML would not show. The cleared fields are
// either compared separately by the caller (the fill alpha) or are the kept sources themselves;
// what is left must be at its default.
bool extra_default_but(const doc::ShapeExtra& e) {
    doc::ShapeExtra copy = e;
    copy.fill_alpha.reset();
    copy.vml_rect = {};
    copy.vml_line = {};
    copy.vml_textbox = {};
    return doc::shape_extra_is_default(copy);
}

// Tries to write a shape with the VML it was read from. Each source holds the model values as they
// were at reading, and they must still equal the shape's. On false nothing has been appended to
// `out`, so write_shape can go on inside the run it has already opened.
bool try_kept_vml_shape(DocxWriteContext& ctx, std::string& out, const doc::obj::Shape& s, RelationshipSet& rels,
                        uint32_t level) {
    const bool no_effects = !s.effects.shadow && !s.effects.glow && !s.effects.soft_edge;
    // The markup must have no references to other parts, since no relationship is made for it on
    // this path. It is parsed once to check its form, and write_embedded_object then gives the
    // copy that is renumbered and written.
    if (const doc::VmlRectSource* src = ptr(s.extra.vml_rect)) {
        if (s.kind == doc::ShapeKind::Rectangle && !s.story && extra_default_but(s.extra) && no_effects && !s.freeform &&
            src->fill == s.fill && src->stroke == s.stroke && src->w == s.w && src->h == s.h &&
            src->stroke_width == s.stroke_width && src->float_ == s.float_ && fill_alpha_equal(src->fill_alpha, s.extra.fill_alpha) &&
            (*src->frame).xml.size() <= kMaxKeptVmlBytes && (*src->frame).refs.empty()) {
            if (auto parsed = parse_kept_markup((*src->frame).xml); parsed && is_simple_vml_rect(*parsed))
                if (auto e = write_embedded_object(ctx, (*src->frame), rels, nullptr, "kept VML rectangle")) {
                    write_reused_vml(ctx, out, *e, nullptr, rels, level, false);
                    return true;
                }
        }
    }
    // The same scheme as for the rectangle, with the smaller size limit and the added demand that
    // the shape has no fill, because the source of a line records none to compare with.
    if (const doc::VmlLineSource* src = ptr(s.extra.vml_line)) {
        if (s.kind == doc::ShapeKind::Line && !s.fill && !s.story && extra_default_but(s.extra) && no_effects &&
            !s.freeform && src->stroke == s.stroke && src->w == s.w && src->h == s.h && src->stroke_width == s.stroke_width &&
            src->float_ == s.float_ && (*src->frame).xml.size() <= kMaxKeptLineBytes && (*src->frame).refs.empty()) {
            if (auto parsed = parse_kept_markup((*src->frame).xml); parsed && is_simple_pict(*parsed))
                if (auto e = write_embedded_object(ctx, (*src->frame), rels, nullptr, "kept VML line")) {
                    write_reused_vml(ctx, out, *e, nullptr, rels, level, false);
                    return true;
                }
        }
    }
    // A text box also needs its story, and the body settings must be as read. A box that takes
    // part in a chain is ruled out, both by its own `next` and by its entry in the links, because
    // linked boxes are written with chain ids that the kept VML does not have.
    if (const doc::VmlTextBoxSource* src = ptr(s.extra.vml_textbox)) {
        const doc::StoryPart* story = text_box_story(ctx, s.story);
        if (story && s.kind == doc::ShapeKind::TextBox && extra_default_but(s.extra) && s.effects == doc::ShapeEffects{} &&
            !s.freeform && src->fill == s.fill && src->stroke == s.stroke && src->w == s.w && src->h == s.h &&
            src->stroke_width == s.stroke_width && src->float_ == s.float_ &&
            fill_alpha_equal(src->fill_alpha, s.extra.fill_alpha) && story->body == src->body && !story->body.next &&
            !ctx.textbox_links.contains(*s.story) && (*src->frame).xml.size() <= kMaxKeptVmlBytes) {
            if (auto parsed = parse_kept_markup((*src->frame).xml); parsed && is_simple_vml_textbox(*parsed))
                if (auto e = write_embedded_object(ctx, (*src->frame), rels, nullptr, "kept VML text box")) {
                    // The story is entered before its blocks are written and popped right after,
                    // so a box that holds itself is caught. When entering is refused, the result
                    // is false, and write_wps_shape then tries again, is refused as well and
                    // reports the content left out.
                    if (enter_nested_story(ctx.nested_stories, *s.story)) {
                        // A copy, so the list being written stays unchanged while write_blocks
                        // runs and possibly enters further stories.
                        const doc::BlockList blocks = story->blocks;
                        write_reused_vml(ctx, out, *e, &blocks, rels, level, false);
                        ctx.nested_stories.ids.pop_back();
                        return true;
                    }
                }
        }
    }
    return false;
}

// The kept VML of a picture, with its image relationship pointing at the
// picture's media part: re-used while the picture is as it was read.
bool try_kept_vml_picture(DocxWriteContext& ctx, std::string& out, const doc::obj::Image& img, RelationshipSet& rels,
                          uint32_t level) {
    // Nothing in the context or in `rels` is changed until the checks are passed, so after a false
    // result the picture can be written in the normal way without leftovers.
    if (img.ole || !img.appearance) return false;
    const doc::PictureAppearance& a = (**img.appearance);
    if (!a.vml) return false;
    // The appearance is compared with an empty one after its kept VML is taken out: an outline, an
    // effect or a transparency set on the picture would be lost in the old markup.
    doc::PictureAppearance rest = a;
    rest.vml.reset();
    if (!(rest == doc::PictureAppearance{})) return false;
    const doc::VmlPictureSource& src = (**a.vml);
    if (src.media != img.media || src.w != img.w || src.h != img.h || src.alt != img.alt || !(src.float_ == img.float_))
        return false;
    // Any crop other than 0 refuses the kept markup, a NaN included, because a NaN is not equal to
    // 0.
    if (std::any_of(img.crop.begin(), img.crop.end(), [](float c) { return c != 0; })) return false;
    const doc::Embedded& frame = (*src.frame);
    // The markup must name exactly one thing outside itself, and that must be an image within the
    // package. This is the one reference that is pointed at the media part below.
    if (frame.xml.size() > kMaxKeptVmlBytes || frame.refs.size() != 1 || frame.refs[0].external ||
        !frame.refs[0].kind.ends_with("/relationships/image"))
        return false;
    const auto media = ctx.document->media.find(img.media);
    if (media == ctx.document->media.end() || !media->second) return false;
    const auto& bytes = *media->second;
    // The media id can stay the same while the bytes behind it change, so the picture's data is
    // compared with the hash taken at reading.
    if (doc::sha256(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())) != src.data_sha256)
        return false;
    const auto name = ctx.media_names.find(img.media);
    if (name == ctx.media_names.end()) return false;
    // The budget is shared by the kept markup of the whole write. It is only tested here, before
    // the parse; the cost is taken off below, once the markup is certain to be used.
    if (ctx.embedded_markup_budget < frame.xml.size()) return false;
    auto parsed = parse_kept_markup(frame.xml);
    if (!parsed) return false;
    const XmlElement* data = xml_find_descendant(*parsed, "v:imagedata");
    if (!data) return false;
    if (vml_imagedata_rel_id(*data) != frame.refs[0].id) return false;
    // From here on nothing can refuse, so the budget, the new relationship and the used media
    // change together with the output. The old relationship id must be replaced before writing,
    // because it belongs to the package that was read and may name something else in this one.
    ctx.embedded_markup_budget -= frame.xml.size();
    const std::string id = rels.add(rel_type::kImage, "media/" + name->second);
    ctx.used_media.insert(img.media);
    remap_relationship_ids(*parsed, {{frame.refs[0].id, id}});
    write_reused_vml(ctx, out, *parsed, nullptr, rels, level, true);
    return true;
}

// ---- Horizontal rule ---------------------------------------------------------

std::string shortest(double v) {
    // With "{}" fmt gives the shortest text that reads back as the same double, with a point as
    // decimal sign whatever the locale: 0.1 stays "0.1". VML styles and percentages are written in
    // this form.
    std::string s = fmt::format("{}", v);
    return s;
}

void write_horizontal_rule(DocxWriteContext& ctx, std::string& out, const doc::obj::Shape& s) {
    // Relies on horizontal_rule_applies having been true: the rule is dereferenced without a test.
    const doc::HorizontalRule& rule = *s.extra.horizontal_rule;
    std::optional<doc::ShapeFill> fill = s.fill;
    // The alpha is in units of 1/100000 and is held to 100000, so 50000 becomes 0.5 and a missing
    // value 1. It is applied to the fill before the colour and transparency are read from it.
    if (fill) fill = apply_fill_alpha(*fill, s.extra.fill_alpha ? std::min(*s.extra.fill_alpha, 100000u) / 100000.0f : 1.0f);
    const doc::SolidFill* solid = fill ? std::get_if<doc::SolidFill>(&*fill) : nullptr;
    // Sizes go from 0 to 14400 points, and a value that is not finite becomes 0, so the style text
    // never holds "nan" or "inf".
    auto dim = [](float v) { return std::isfinite(v) ? std::clamp(static_cast<double>(v), 0.0, 14400.0) : 0.0; };
    std::vector<XmlAttribute> a;
    a.push_back({"id", "_x0000_i" + drawing_id_for(ctx, s.extra.id)});
    std::string style = "width:" + shortest(dim(s.w)) + "pt;height:" + shortest(dim(s.h)) + "pt";
    if (s.float_.hidden) style += ";visibility:hidden";
    a.push_back({"style", style});
    a.push_back({"alt", s.float_.alt.text});
    a.push_back({"o:hr", "t"});
    a.push_back({"o:hrstd", rule.standard ? "t" : "f"});
    a.push_back({"filled", solid ? "t" : "f"});
    a.push_back({"stroked", s.stroke ? "t" : "f"});
    if (solid) a.push_back({"fillcolor", "#" + rgb_hex(solid->color)});
    if (s.stroke) {
        a.push_back({"strokecolor", "#" + rgb_hex(*s.stroke)});
        const double w = std::isfinite(s.stroke_width) ? std::clamp(static_cast<double>(s.stroke_width), 0.0, 100.0) : 0.0;
        a.push_back({"strokeweight", shortest(w) + "pt"});
    }
    if (rule.no_shade) a.push_back({"o:hrnoshade", "t"});
    if (rule.align) a.push_back({"o:hralign", std::string(checked_enum_name(*rule.align, nullptr, "rule alignment"))});
    if (rule.percent && std::isfinite(*rule.percent) && *rule.percent >= 0) a.push_back({"o:hrpct", shortest(*rule.percent)});
    out.append("<w:pict>");
    // Transparency needs a v:fill child, and only then does the rectangle need a start and an end
    // tag. The opacity is the remaining share: a transparency of 25 gives 0.75, and 100 or more
    // gives 0.
    if (solid && solid->transparency > 0) {
        write_xml_start_tag(out, "v:rect", a);
        const XmlAttribute op[] = {{"opacity", shortest((100.0 - std::min(100.0, static_cast<double>(solid->transparency))) / 100.0)}};
        write_xml_empty_element(out, "v:fill", op);
        out.append("</v:rect>");
    } else {
        write_xml_empty_element(out, "v:rect", a);
    }
    out.append("</w:pict>");
}

// A rule is written as one plain VML rectangle, which has no room for text, a freeform, a gradient
// or a rotation. A shape with any of these, or one that floats, is written as an ordinary shape
// even if it is marked as a rule.
bool horizontal_rule_applies(const doc::obj::Shape& s) {
    if (!s.extra.horizontal_rule || s.float_.wrap != doc::WrapKind::Inline || s.kind != doc::ShapeKind::Rectangle ||
        s.story || s.freeform)
        return false;
    if (s.fill && !std::holds_alternative<doc::SolidFill>(*s.fill)) return false;
    return unrotated(s.float_);
}

// ---- Frame start and end -------------------------------------------------------

void start_run(DocxWriteContext& ctx, std::string& out, const doc::CharProps& props, PropIssues* issues) {
    // Revision wrappers stand outside the run, so they are opened before it and closed after it.
    // end_run must get the same properties as start_run, or the wrappers would not pair.
    open_revision_wrappers(ctx, out, props);
    out.append("<w:r>");
    write_run_property_block(ctx, out, props, issues);
}

void end_run(DocxWriteContext& ctx, std::string& out, const doc::CharProps& props) {
    out.append("</w:r>");
    close_revision_wrappers(ctx, out, props);
}

// Opens the nesting down to the inside of a:graphicData; the caller writes the content and then
// calls end_drawing. Both look at `wrap` to choose between inline and anchor, so both must get a
// Float with the same wrap.
void start_drawing(DocxWriteContext& ctx, std::string& out, const doc::Float& f, float w, float h, std::string_view id,
                   std::string_view name, std::string_view descr, std::string_view uri) {
    out.append("<w:drawing>");
    write_drawing_anchor(ctx, out, f, w, h, id, name, descr);
    write_cnv_pr_keeping_locks(out, "wp:cNvGraphicFramePr", {}, ptr(f.frame_locks), LockKind::GraphicFrame);
    // The main drawing namespace is declared on the a:graphic element itself, so the content does
    // not depend on the root of the part.
    out.append("<a:graphic xmlns:a=\"");
    out.append(kMainUri);
    out.append("\"><a:graphicData uri=\"");
    out.append(uri);
    out.append("\">");
}

void end_drawing(std::string& out, const doc::Float& f) {
    out.append("</a:graphicData></a:graphic>");
    out.append(f.wrap == doc::WrapKind::Inline ? "</wp:inline>" : "</wp:anchor>");
    out.append("</w:drawing>");
}

// ---- The variants ---------------------------------------------------------------

void write_image(DocxWriteContext& ctx, std::string& out, const doc::obj::Image& img, const doc::CharProps& props,
                 RelationshipSet& rels, uint32_t depth, PropIssues* issues) {
    // An embedded object is tried first, with the picture's present size, position and alternative
    // text. If its markup cannot be written, the code goes on and writes the preview as a normal
    // picture, so something still shows.
    if (img.ole) {
        const EmbeddedFrame frame{&img.float_, img.w, img.h, img.alt};
        if (auto e = write_embedded_object(ctx, (**img.ole), rels, &frame, "embedded object")) {
            start_run(ctx, out, props, issues);
            write_xml_element(*e, out);
            end_run(ctx, out, props);
            return;
        }
    }
    const auto name = ctx.media_names.find(img.media);
    // The picture needs both a file name in the package and its bytes in the media store. This is
    // tested before the run is opened, so a missing picture leaves no empty run behind.
    if (name == ctx.media_names.end() || !ctx.document->media.contains(img.media)) {
        ctx.left_out("picture", "its picture is not in the media store");
        return;
    }
    start_run(ctx, out, props, issues);
    if (try_kept_vml_picture(ctx, out, img, rels, depth)) {
        end_run(ctx, out, props);
        return;
    }
    const std::string id = next_drawing_id(ctx);
    start_drawing(ctx, out, img.float_, img.w, img.h, id, "Picture " + id, img.alt, kPictureUri);
    write_picture(ctx, out, img, name->second, 0, 0, rels);
    end_drawing(out, img.float_);
    end_run(ctx, out, props);
}

void write_graphic(DocxWriteContext& ctx, std::string& out, const doc::obj::Graphic& g, const doc::CharProps& props,
                   RelationshipSet& rels, PropIssues* issues) {
    // A graphic has either kept source markup or a model (3D, chart or SmartArt). Both ways end in
    // one parsed root element, and the code after that serves both. Early returns come before
    // start_run, so they write nothing.
    const doc::Graphic& graphic = (*g.graphic);
    std::optional<XmlElement> root;
    if (graphic.source) {
        const bool placed = graphic.kind == doc::GraphicKind::Ink || graphic.kind == doc::GraphicKind::Model3d;
        if (graphic.kind == doc::GraphicKind::Ink) {
            // An extra parse just to look at the root, before write_embedded_object does any work
            // for markup that could not stand alone.
            auto probe = parse_kept_markup((**graphic.source).xml);
            if (!probe || !is_standalone_ink_markup(*probe)) {
                ctx.left_out("graphic frame", "group-member ink outside its group cannot be written alone");
                return;
            }
        }
        // The present size and position are handed over only for ink and 3D models. For other
        // kinds they are set by the drawing frame that is written around the graphic below.
        const EmbeddedFrame frame{&g.float_, g.w, g.h, g.alt};
        root = write_embedded_object(ctx, (**graphic.source), rels, placed ? &frame : nullptr, "graphic frame");
        if (!root) return;
    } else {
        std::string markup;
        if (graphic.model3d) markup = write_model3d_graphic_parts(ctx, *graphic.model3d, g.w, g.h, transform_flags(g.float_), rels);
        else if (graphic.chart) markup = write_chart_graphic(ctx, *graphic.chart, rels);
        else if (graphic.smart_art) markup = write_smartart_graphic(ctx, *graphic.smart_art, g.w, g.h, rels);
        // Empty markup means that the writer failed and recorded its error in the context, or that
        // the graphic has none of the three models. Neither leaves a run.
        if (markup.empty()) return;
        auto parsed = read_xml_limited(markup);
        if (!parsed) return;
        root = std::move(*parsed);
    }
    // Kept ink has its own transform in its markup. It is brought from the size at reading
    // (graphic.w and graphic.h) to the present size; otherwise the frame would be resized and the
    // strokes would not. A bare w:contentPart is left out of this step.
    if (graphic.kind == doc::GraphicKind::Ink && root->name != "w:contentPart")
        scale_kept_w14_xfrm(*root, graphic.w, graphic.h, g.w, g.h, transform_flags(g.float_));
    const XmlElement* choice_graphic = &*root;
    const XmlElement* fallback = nullptr;
    const XmlElement* fallback_graphic = nullptr;
    std::string requires_;
    // Kept alternate content is taken apart: the graphic of its first choice and, except for ink,
    // that of its fallback are each put into a new frame with the present size and position. The
    // old frames are dropped, as they hold the geometry at reading.
    if (root->name == "mc:AlternateContent") {
        const XmlElement* choice = xml_find_child(*root, "mc:Choice");
        choice_graphic = choice ? xml_find_descendant(*choice, "a:graphic") : nullptr;
        if (!choice_graphic) {
            ctx.left_out("graphic frame", "its alternate content has no graphic to choose");
            return;
        }
        fallback = xml_find_child(*root, "mc:Fallback");
        if (fallback && graphic.kind != doc::GraphicKind::Ink) fallback_graphic = xml_find_descendant(*fallback, "a:graphic");
        requires_ = graphic.kind == doc::GraphicKind::Ink ? "wpi" : std::string(xml_attr(*choice, "Requires").value_or(""));
    }
    start_run(ctx, out, props, issues);
    if (graphic.kind == doc::GraphicKind::Ink && root->name == "w:contentPart") {
        write_xml_element(*root, out);
        end_run(ctx, out, props);
        return;
    }
    const std::string id = next_drawing_id(ctx);
    const std::string name = graphic_name(graphic.kind, id);
    // The wrapper is written again only if there is a fallback; without one the chosen graphic
    // becomes a plain drawing.
    if (fallback) {
        out.append("<mc:AlternateContent>");
        const XmlAttribute req[] = {{"Requires", requires_}};
        write_xml_start_tag(out, "mc:Choice", req);
    }
    // Choice and fallback are one object, of which a consumer shows one, so both need the same
    // stacking height. With a last height of 5 and no height of its own the choice gets 6; setting
    // the counter back to 5 gives the fallback 6 too, and not 7.
    const uint32_t height_before = ctx.last_relative_height;
    write_graphic_frame_drawing(ctx, out, g.float_, g.w, g.h, id, name, g.alt, *choice_graphic);
    if (fallback) {
        out.append("</mc:Choice>");
        if (fallback_graphic) {
            ctx.last_relative_height = height_before;
            out.append("<mc:Fallback>");
            write_graphic_frame_drawing(ctx, out, g.float_, g.w, g.h, id, name, g.alt, *fallback_graphic);
            out.append("</mc:Fallback>");
        } else {
            // A fallback without a graphic to reframe, which includes every ink fallback, goes out
            // as it was kept.
            write_xml_element(*fallback, out);
        }
        out.append("</mc:AlternateContent>");
    }
    end_run(ctx, out, props);
}

void write_shape(DocxWriteContext& ctx, std::string& out, const doc::obj::Shape& s, const doc::CharProps& props,
                 RelationshipSet& rels, uint32_t depth, PropIssues* issues) {
    // Three ways in a fixed order: the kept VML, the horizontal rule, the generated shape. The
    // first has to come first because it keeps the most of what was read; each of them writes
    // inside this one run.
    start_run(ctx, out, props, issues);
    if (try_kept_vml_shape(ctx, out, s, rels, depth)) {
        end_run(ctx, out, props);
        return;
    }
    if (horizontal_rule_applies(s)) {
        write_horizontal_rule(ctx, out, s);
        end_run(ctx, out, props);
        return;
    }
    // The shape's kept id is passed on, since the ends of connectors name their shapes by id in
    // a:stCxn and a:endCxn.
    const std::string id = drawing_id_for(ctx, s.extra.id);
    const std::string name = default_shape_name(s.kind, s.freeform ? &(**s.freeform) : nullptr, id);
    // Works on a copy of the placement, so the caller's document stays as it is. Each side gets
    // the larger of the room stored in the model and the room the effects need: 2 stored and 5
    // needed give 5, while 8 stored stays 8.
    doc::Float placed = s.float_;
    const doc::Quad need = effect_extent(s.effects);
    for (size_t i = 0; i < 4; ++i) placed.effect[i] = std::max(std::isfinite(placed.effect[i]) ? placed.effect[i] : 0.0f, need[i]);
    // Tight and through wrapping without a polygon would get the full square from
    // write_wrap_polygon. Where the kind has a known outline, text is made to follow that instead.
    if ((placed.wrap == doc::WrapKind::Tight || placed.wrap == doc::WrapKind::Through) && !placed.wrap_polygon)
        if (const auto outline = shape_outline_points(s.kind, s.w, s.h, s.extra.corner))
            if (auto polygon = wrap_polygon_from_points(*outline)) placed.wrap_polygon = doc::Shared<doc::WrapPolygon>(*polygon);
    start_drawing(ctx, out, placed, s.w, s.h, id, name, s.float_.alt.text, kShapeUri);
    // No id is passed, so wps:cNvPr is not written: for a shape that stands alone the id and name
    // are already on wp:docPr.
    write_wps_shape(ctx, out, s, std::nullopt, 0, 0, rels, depth);
    end_drawing(out, placed);
    end_run(ctx, out, props);
}

void write_group_children(DocxWriteContext& ctx, std::string& out, const doc::obj::Group& g, RelationshipSet& rels,
                          uint32_t depth) {
    // Writes the members in order at their positions in the group's child space. Members have no
    // frame or run of their own; those that cannot be written are left out one by one and the rest
    // of the group goes on.
    for (size_t i = 0; i < g.children.size() && i < kMaxGroupChildren; ++i) {
        const doc::GroupChild& child = g.children[i];
        if (!child.obj) continue;
        const doc::InlineObject& o = *child.obj;
        if (const auto* s = std::get_if<doc::obj::Shape>(&o.v)) {
            // Inside a group there is no wp:docPr for the single shape, so its id, name and
            // alternative text have to go on the shape itself.
            const std::string id = drawing_id_for(ctx, s->extra.id);
            write_wps_shape(ctx, out, *s, id, child.x, child.y, rels, depth);
        } else if (const auto* img = std::get_if<doc::obj::Image>(&o.v)) {
            const auto name = ctx.media_names.find(img->media);
            if (name == ctx.media_names.end() || !ctx.document->media.contains(img->media)) {
                ctx.left_out("group member", "its picture is not in the media store");
                continue;
            }
            write_picture(ctx, out, *img, name->second, child.x, child.y, rels);
        } else if (const auto* gr = std::get_if<doc::obj::Graphic>(&o.v);
                   gr && (*gr->graphic).kind == doc::GraphicKind::Ink && (*gr->graphic).source) {
            if (auto e = write_embedded_object(ctx, (**(*gr->graphic).source), rels, nullptr, "group member")) {
                rewrite_kept_group_xfrm(*e, child.x, child.y, gr->w, gr->h, transform_flags(gr->float_));
                write_xml_element(*e, out);
            }
        } else {
            // Reached by nested groups, charts, ink without source markup and anything else that
            // is neither a shape nor a picture. Leaving them out is reported.
            ctx.left_out("group member", "a group holds no object of its kind");
        }
    }
}

void write_group(DocxWriteContext& ctx, std::string& out, const doc::obj::Group& g, const doc::CharProps& props,
                 RelationshipSet& rels, uint32_t depth, PropIssues* issues) {
    start_run(ctx, out, props, issues);
    const std::string id = next_drawing_id(ctx);
    // A canvas and a group share the frame and the children but not the header: a canvas has a
    // background and an outline, a group has a transform that scales its children.
    const bool canvas = g.canvas.has_value();
    start_drawing(ctx, out, g.float_, g.w, g.h, id, (canvas ? "Canvas " : "Group ") + id, g.float_.alt.text,
                  canvas ? kCanvasUri : kGroupUri);
    if (canvas) {
        out.append("<wpc:wpc><wpc:bg>");
        write_shape_fill(out, g.canvas->fill);
        out.append("</wpc:bg><wpc:whole>");
        if (g.canvas->stroke) {
            const XmlAttribute w[] = {{"w", write_pt_as_emu(std::isfinite(g.canvas->stroke_width)
                                                                ? std::clamp(g.canvas->stroke_width, 0.0f, 100.0f)
                                                                : 0.0f)}};
            write_xml_start_tag(out, "a:ln", w);
            write_shape_fill(out, doc::ShapeFill(doc::SolidFill{*g.canvas->stroke, 0}));
        } else {
            // A missing outline is written as a line with no fill instead of being left out, which
            // states that there is none.
            out.append("<a:ln>");
            write_shape_fill(out, std::nullopt);
        }
        out.append("</a:ln></wpc:whole>");
    } else {
        out.append("<wpg:wgp><wpg:cNvGrpSpPr/><wpg:grpSpPr>");
        // The offset is 0 because the anchor already places the group. The ratio of a:ext to
        // a:chExt scales the members: with a width of 200 and a child width of 100, everything
        // inside is drawn twice as wide as its own numbers say.
        write_xml_start_tag(out, "a:xfrm", transform_attributes(transform_flags(g.float_)));
        out.append("<a:off x=\"0\" y=\"0\"/>");
        const XmlAttribute ext[] = {{"cx", extent_emu(g.w)}, {"cy", extent_emu(g.h)}};
        write_xml_empty_element(out, "a:ext", ext);
        out.append("<a:chOff x=\"0\" y=\"0\"/>");
        const XmlAttribute ch[] = {{"cx", extent_emu(g.ch_w)}, {"cy", extent_emu(g.ch_h)}};
        write_xml_empty_element(out, "a:chExt", ch);
        out.append("</a:xfrm></wpg:grpSpPr>");
    }
    write_group_children(ctx, out, g, rels, depth);
    // The canvas markup has no transform like that of a group, so a rotation or flip is put into
    // an extension under a name of its own. An unrotated canvas gets no extension.
    if (canvas && !unrotated(g.float_)) {
        out.append("<wpc:extLst><a:ext uri=\"urn:tressel:canvas-xfrm\">");
        write_xml_empty_element(out, "a:xfrm", transform_attributes(transform_flags(g.float_)));
        out.append("</a:ext></wpc:extLst>");
    }
    out.append(canvas ? "</wpc:wpc>" : "</wpg:wgp>");
    end_drawing(out, g.float_);
    end_run(ctx, out, props);
}

// Gathers the ids that shapes brought along from reading, going into groups. An id of 0 is taken
// as none. The depth limit of 64 ends the walk quietly on very deep groups.
void collect_kept_ids(const doc::InlineObject& o, std::set<uint32_t>& best, size_t depth) {
    if (depth > 64) return;
    if (const auto* s = std::get_if<doc::obj::Shape>(&o.v)) {
        if (s->extra.id && *s->extra.id != 0) best.insert(*s->extra.id);
    } else if (const auto* g = std::get_if<doc::obj::Group>(&o.v)) {
        for (const auto& c : g->children)
            if (c.obj) collect_kept_ids(*c.obj, best, depth + 1);
    }
}

// Goes through paragraphs and the cells of tables. Text box content is not followed from the
// shape, because kept_drawing_ids visits the stories as parts of their own. The object depth
// starts again at 0 for each paragraph.
void collect_kept_ids(const doc::BlockList& blocks, std::set<uint32_t>& best, size_t depth) {
    if (depth > 64) return;
    for (const auto& b : blocks) {
        if (!b) continue;
        if (const auto* p = std::get_if<doc::Paragraph>(&b->v)) {
            for (const auto& o : p->objects) collect_kept_ids(o, best, 0);
        } else if (const auto* t = std::get_if<doc::Table>(&b->v)) {
            for (const auto& row : t->rows)
                for (const auto& cell : row.cells) collect_kept_ids(cell.blocks, best, depth + 1);
        }
    }
}

}  // namespace

// ---- Public pieces ------------------------------------------------------------------

bool enter_nested_story(NestedStories& stack, uint32_t id) {
    // Opens a text box story for writing, or refuses it when it is already open (a box inside
    // itself) or the limits are reached. A refusal changes nothing. After true the caller must pop
    // the id from `ids` once the content is written; otherwise later boxes would count as nested.
    if (std::find(stack.ids.begin(), stack.ids.end(), id) != stack.ids.end()) return false;
    if (stack.ids.size() >= kMaxNestedDepth) return false;
    if (!stack.ids.empty()) {
        if (stack.nested_entries >= kMaxNestedEntries) return false;
        ++stack.nested_entries;
    } else {
        // The stack is empty, so this is an outermost box: the count of nested entries starts anew
        // for it. `total` and `entered` are not reset here and go on through the whole write.
        stack.nested_entries = 0;
    }
    ++stack.total;
    stack.ids.push_back(id);
    stack.entered.insert(id);
    return true;
}

// Collects from the body, the separate stories and the glossary entries, so an id used in any of
// them is known.
std::set<uint32_t> kept_drawing_ids(const doc::WordDocument& d) {
    std::set<uint32_t> best;
    collect_kept_ids(d.body, best, 0);
    for (const auto& [id, part] : d.parts) collect_kept_ids(part.blocks, best, 0);
    for (const auto& b : d.glossary) collect_kept_ids(b.blocks, best, 0);
    return best;
}

// Gives each linked text box a chain number and its place in the chain. With boxes 5, 7 and 9
// linked in that order, 5 gets {1, 0}, 7 gets {1, 1} and 9 gets {1, 2}. A box that neither
// continues nor is continued gets no entry.
std::map<uint32_t, TextBoxLink> build_textbox_links(const doc::WordDocument& d) {
    std::map<uint32_t, TextBoxLink> links;
    // The boxes that some other box points to. They cannot start a chain, so this set must be
    // complete before the second loop looks for starts. In a closed ring each box is in it, so a
    // ring gives no links.
    std::set<uint32_t> continued;
    for (const auto& [id, part] : d.parts)
        if (part.kind == doc::StoryKind::TextBox && part.body.next) continued.insert(*part.body.next);
    uint32_t chain = 0;
    for (const auto& [id, part] : d.parts) {
        if (part.kind != doc::StoryKind::TextBox || !part.body.next || continued.contains(id)) continue;
        ++chain;
        uint32_t seq = 0;
        uint32_t at = id;
        // Ends the walk if a chain runs back into itself: from 3 to 4 to 5 and back to 4, the
        // second visit to 4 stops the loop and keeps the place that 4 already had.
        std::set<uint32_t> seen;
        while (seen.insert(at).second) {
            links[at] = TextBoxLink{chain, seq++};
            const auto it = d.parts.find(at);
            if (it == d.parts.end() || !it->second.body.next) break;
            at = *it->second.body.next;
            // The next box is checked before the loop returns to its head, so a link to a missing
            // story or to one of another kind never gets an entry.
            const auto next = d.parts.find(at);
            if (next == d.parts.end() || next->second.kind != doc::StoryKind::TextBox) break;
        }
    }
    return links;
}

void write_nonvisual_drawing_props(std::string& out, std::string_view element, std::string_view id, std::string_view name,
                                   std::string_view descr, const doc::Float& f, bool hidden) {
    std::vector<XmlAttribute> a = {{"id", std::string(id)}, {"name", std::string(name)}};
    // The description is left out only when it has text and that text equals the title, which is
    // then written on its own. An empty description is written as an empty attribute.
    if (descr.empty() || descr != f.alt.title) a.push_back({"descr", std::string(descr)});
    if (!f.alt.title.empty()) a.push_back({"title", f.alt.title});
    if (hidden) a.push_back({"hidden", "1"});
    // Only the decorative mark needs child elements; without it the element stays empty.
    if (!f.alt.decorative) {
        write_xml_empty_element(out, element, a);
        return;
    }
    write_xml_start_tag(out, element, a);
    out.append("<a:extLst>");
    write_xml_element(decorative_extension(), out);
    out.append("</a:extLst>");
    write_xml_end_tag(out, element);
}

void write_drawing_anchor(DocxWriteContext& ctx, std::string& out, const doc::Float& f, float w, float h,
                          std::string_view id, std::string_view name, std::string_view descr) {
    // Writes the opening tag, the position, the size, the wrapping and the document properties, in
    // the order the format's schema sets. wp:inline or wp:anchor is left open on purpose: the
    // caller adds the graphic and closes the tag that fits `f.wrap`.
    const std::string cx = emu_of(w, 0, 14400), cy = emu_of(h, 0, 14400);
    const bool inline_ = f.wrap == doc::WrapKind::Inline;
    if (inline_) {
        out.append("<wp:inline distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\">");
    } else {
        // A height of 0 means none was given, and the drawing then goes one above the last one
        // written: after 10 comes 11. A given height also becomes the last one, and at the top of
        // the range the value stays there instead of wrapping to 0, which would put the drawing at
        // the bottom.
        uint32_t z = f.z;
        if (z == 0) z = ctx.last_relative_height == UINT32_MAX ? UINT32_MAX : ctx.last_relative_height + 1;
        ctx.last_relative_height = z;
        // The model has one distance for both sides but separate ones for top and bottom.
        const std::string dist = emu_of(f.dist, 0, 1584);
        const XmlAttribute a[] = {{"distT", emu_of(f.dist_top, 0, 1584)},
                                  {"distB", emu_of(f.dist_bottom, 0, 1584)},
                                  {"distL", dist},
                                  {"distR", dist},
                                  {"simplePos", "0"},
                                  {"relativeHeight", std::to_string(z)},
                                  {"behindDoc", f.wrap == doc::WrapKind::BehindText ? "1" : "0"},
                                  {"locked", f.anchor_locked ? "1" : "0"},
                                  {"layoutInCell", f.outside_cell ? "0" : "1"},
                                  {"allowOverlap", f.disallow_overlap ? "0" : "1"}};
        write_xml_start_tag(out, "wp:anchor", a);
        out.append("<wp:simplePos x=\"0\" y=\"0\"/>");
        write_position(out, "wp:positionH", h_relative(f.h_rel), f.h_align, f.x, false);
        write_position(out, "wp:positionV", v_relative(f.v_rel), f.v_align, f.y, true);
    }
    const XmlAttribute ext[] = {{"cx", cx}, {"cy", cy}};
    write_xml_empty_element(out, "wp:extent", ext);
    {
        // The extra room on each side is the sum of two parts: what the rotation adds, the same on
        // left and right and the same on top and bottom, and what effects need on that side. Only
        // the second part is checked and held to its range here.
        const auto [gw, gh] = rotated_extent_offsets(f.rot, w, h);
        auto side = [&](size_t i) { return std::isfinite(f.effect[i]) ? std::clamp(static_cast<double>(f.effect[i]), 0.0, 1584.0) : 0.0; };
        auto e = [](double pt) { return std::to_string(static_cast<int64_t>(std::llround(pt * 12700.0))); };
        const XmlAttribute ee[] = {{"l", e(gw + side(0))}, {"t", e(gh + side(1))}, {"r", e(gw + side(2))}, {"b", e(gh + side(3))}};
        write_xml_empty_element(out, "wp:effectExtent", ee);
    }
    // An inline object has no wrapping element. The default covers the kinds that text does not
    // flow around, among them BehindText, which is told apart by behindDoc above.
    if (!inline_) {
        const XmlAttribute wt[] = {{"wrapText", std::string(wrap_text_word(f.wrap_text))}};
        switch (f.wrap) {
            case doc::WrapKind::Square: write_xml_empty_element(out, "wp:wrapSquare", wt); break;
            case doc::WrapKind::Tight:
                write_xml_start_tag(out, "wp:wrapTight", wt);
                write_wrap_polygon(out, f);
                out.append("</wp:wrapTight>");
                break;
            case doc::WrapKind::Through:
                write_xml_start_tag(out, "wp:wrapThrough", wt);
                write_wrap_polygon(out, f);
                out.append("</wp:wrapThrough>");
                break;
            case doc::WrapKind::TopAndBottom: out.append("<wp:wrapTopAndBottom/>"); break;
            default: out.append("<wp:wrapNone/>"); break;
        }
    }
    write_nonvisual_drawing_props(out, "wp:docPr", id, name, descr, f, f.hidden);
}

void write_graphic_frame_drawing(DocxWriteContext& ctx, std::string& out, const doc::Float& f, float w, float h,
                                 std::string_view id, std::string_view name, std::string_view descr,
                                 const XmlElement& graphic) {
    // Like start_drawing and end_drawing together, for a graphic that is already an element: it
    // comes with its own a:graphic tag, so none is opened here.
    out.append("<w:drawing>");
    write_drawing_anchor(ctx, out, f, w, h, id, name, descr);
    write_cnv_pr_keeping_locks(out, "wp:cNvGraphicFramePr", {}, ptr(f.frame_locks), LockKind::GraphicFrame);
    write_xml_element(graphic, out);
    out.append(f.wrap == doc::WrapKind::Inline ? "</wp:inline>" : "</wp:anchor>");
    out.append("</w:drawing>");
}

// True while the picture looks as its kept `pic:spPr` reads: an outline,
// effect, geometry or reflection given since is written from the model.
bool kept_properties_current(const XmlElement& sp_pr, const doc::obj::Image& img, const doc::PictureAppearance& a,
                             std::span<const doc::Rgb> theme) {
    // Reads the kept element again with the reader's own function and compares the outcome with
    // the model. The comparison is exact, so any change to one of these fields makes write_picture
    // give up the kept element.
    const doc::PictureAppearance read = read_picture_properties(sp_pr, img.w, img.h, theme);
    return read.stroke == a.stroke && read.stroke_width == a.stroke_width && read.line == a.line &&
           read.effects == a.effects && read.geometry == a.geometry && read.corner == a.corner &&
           read.reflection == a.reflection;
}

void write_picture(DocxWriteContext& ctx, std::string& out, const doc::obj::Image& img, std::string_view media_file,
                   float x, float y, RelationshipSet& rels) {
    // Writes the three sections of a picture: its names, its image and its shape properties. Each
    // decides for itself between kept markup and the model, so an edit to the outline does not
    // cost the kept names or image adjustments.
    const std::string rid = rels.add(rel_type::kImage, "media/" + std::string(media_file));
    ctx.used_media.insert(img.media);
    const doc::PictureAppearance* a = img.appearance ? &(**img.appearance) : nullptr;
    const doc::Float& f = img.float_;
    out.append("<pic:pic><pic:nvPicPr>");
    // Stays false if the kept element cannot be written or has another name; the plain properties
    // are then written below.
    bool nonvisual = false;
    if (a && a->nonvisual) {
        if (auto e = write_embedded_object(ctx, (**a->nonvisual), rels, nullptr, "kept picture markup");
            e && e->name == "pic:cNvPr") {
            // These attributes belong to the model, which may have changed since reading. They are
            // taken out and put back from the present values, while others the kept element has
            // stay. The id is 0 because the real one is on wp:docPr or not needed.
            XmlAttributeList kept;
            for (auto& at : e->attributes)
                if (at.name != "hidden" && at.name != "descr" && at.name != "title" && at.name != "id")
                    kept.push_back(std::move(at));
            kept.push_back({"id", "0"});
            if (img.alt.empty() || img.alt != f.alt.title) kept.push_back({"descr", img.alt});
            if (!f.alt.title.empty()) kept.push_back({"title", f.alt.title});
            if (f.hidden) kept.push_back({"hidden", "1"});
            e->attributes = std::move(kept);
            // The old decorative mark is removed from each extension list first and then added
            // once if the model asks for it, so the mark follows the model and cannot appear
            // twice. Other extensions are kept.
            XmlElement* first_list = nullptr;
            for (auto& n : e->children) {
                XmlElement* c = n.element();
                if (!c || c->name != "a:extLst") continue;
                if (!first_list) first_list = c;
                XmlList<XmlNode> rest;
                for (auto& k : c->children) {
                    const XmlElement* ext = k.element();
                    if (ext && ext->name == "a:ext" && iequal_ascii(xml_attr(*ext, "uri").value_or(""), kDecorativeUri)) continue;
                    rest.push_back(std::move(k));
                }
                c->children = std::move(rest);
            }
            if (f.alt.decorative) {
                if (first_list) {
                    first_list->children.push_back(XmlNode(decorative_extension()));
                } else {
                    XmlElement list;
                    list.name = "a:extLst";
                    list.children.push_back(XmlNode(decorative_extension()));
                    e->children.push_back(XmlNode(std::move(list)));
                }
            }
            // A list that held nothing but the old mark is now empty and is dropped. This has to
            // come after the new mark is added, or the list that receives it could be lost.
            XmlList<XmlNode> children;
            for (auto& n : e->children) {
                const XmlElement* c = n.element();
                if (c && c->name == "a:extLst" &&
                    std::none_of(c->children.begin(), c->children.end(), [](const XmlNode& k) { return k.is_element(); }))
                    continue;
                children.push_back(std::move(n));
            }
            e->children = std::move(children);
            write_xml_element(*e, out);
            nonvisual = true;
        }
    }
    if (!nonvisual) write_nonvisual_drawing_props(out, "pic:cNvPr", "0", media_file, img.alt, f, f.hidden);
    std::vector<XmlAttribute> resize;
    if (f.picture_relative_resize) resize.push_back({"preferRelativeResize", *f.picture_relative_resize ? "1" : "0"});
    // The locks for a picture that has no lock set of its own. A picture with a set, even one
    // without any lock turned on, is written with that set instead.
    doc::DrawingLocks defaults;
    defaults.no_change_arrowheads = true;
    defaults.no_change_aspect = true;
    write_cnv_pr_keeping_locks(out, "pic:cNvPicPr", resize, f.object_locks ? ptr(f.object_locks) : &defaults, LockKind::Picture);
    out.append("</pic:nvPicPr><pic:blipFill>");
    bool blip = false;
    // The kept image element carries adjustments the model does not hold. It is used only while it
    // belongs to the same media and its transparency agrees with the model to within 0.001;
    // otherwise a changed transparency would not show.
    if (a && a->blip && a->blip->media == img.media && !a->blip->source->xml.empty()) {
        if (auto e = write_embedded_object(ctx, (*a->blip->source), rels, nullptr, "kept picture markup");
            e && e->name == "a:blip" && std::abs(read_blip_transparency(*e) - a->transparency) < 0.001f) {
            // The old embed id belongs to the package that was read, so it is replaced by the
            // relationship made at the start of this function.
            remove_r_embed_attribute(e->attributes);
            e->attributes.push_back({"r:embed", rid});
            write_xml_element(*e, out);
            blip = true;
        }
    }
    if (!blip) {
        const float t = a && std::isfinite(a->transparency) ? std::clamp(a->transparency, 0.0f, 100.0f) : 0.0f;
        const XmlAttribute embed[] = {{"r:embed", rid}};
        if (t > 0) {
            write_xml_start_tag(out, "a:blip", embed);
            // The amount is what remains visible, in units of 1/1000 percent: a transparency of 25
            // gives 75000. At 0 the child element is left out altogether.
            const XmlAttribute amt[] = {{"amt", std::to_string(std::llround((100.0 - t) * 1000.0))}};
            write_xml_empty_element(out, "a:alphaModFix", amt);
            out.append("</a:blip>");
        } else {
            write_xml_empty_element(out, "a:blip", embed);
        }
    }
    // Crops are shares of the picture from 0 to 1, written in units of 1/100000, so 0.125 gives
    // 12500. If one side is cropped all four are written; negative values are written as 0.
    if (std::any_of(img.crop.begin(), img.crop.end(), [](float c) { return c > 0; })) {
        auto v = [](float c) { return std::to_string(std::llround((std::isfinite(c) ? std::clamp(c, 0.0f, 1.0f) : 0.0f) * 100000.0)); };
        const XmlAttribute src[] = {{"l", v(img.crop[0])}, {"t", v(img.crop[1])}, {"r", v(img.crop[2])}, {"b", v(img.crop[3])}};
        write_xml_empty_element(out, "a:srcRect", src);
    }
    out.append("<a:stretch><a:fillRect/></a:stretch></pic:blipFill>");
    const TransformFlags t{static_cast<float>(reduce_degrees(f.rot)), f.flip_h, f.flip_v};
    if (a && a->source) {
        if (auto e = write_embedded_object(ctx, (**a->source), rels, nullptr, "kept picture markup");
            e && e->name == "pic:spPr" && kept_properties_current(*e, img, *a, ctx.document->settings.theme_colors)) {
            // The attributes and children of the kept element go back as they were, except for the
            // transform, which is written fresh because position, size and rotation may have
            // changed without making the kept properties outdated.
            write_xml_start_tag(out, "pic:spPr", std::vector<XmlAttribute>(e->attributes.begin(), e->attributes.end()));
            write_shape_xfrm(out, x, y, img.w, img.h, t);
            for (const auto& n : e->children)
                if (const XmlElement* c = n.element(); c && c->name != "a:xfrm") write_xml_element(*c, out);
            out.append("</pic:spPr></pic:pic>");
            return;
        }
    }
    out.append("<pic:spPr bwMode=\"auto\">");
    write_shape_xfrm(out, x, y, img.w, img.h, t);
    if (!a) {
        out.append("<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></pic:spPr></pic:pic>");
        return;
    }
    // Only five kinds of outline are written for a picture apart from the rectangle; any other
    // kind falls back to the rectangle.
    std::string_view prst = "rect";
    if (a->geometry) {
        switch (*a->geometry) {
            case doc::ShapeKind::RoundedRectangle: prst = "roundRect"; break;
            case doc::ShapeKind::Ellipse: prst = "ellipse"; break;
            case doc::ShapeKind::Triangle: prst = "triangle"; break;
            case doc::ShapeKind::RightTriangle: prst = "rtTriangle"; break;
            case doc::ShapeKind::Diamond: prst = "diamond"; break;
            default: break;
        }
    }
    write_preset_geometry(out, prst, prst == "roundRect", a->corner);
    std::vector<XmlAttribute> ln = {{"w", emu_of(a->stroke_width, 0, 100)}};
    if (a->line.cap) ln.push_back({"cap", std::string(cap_word(*a->line.cap))});
    if (a->line.compound) ln.push_back({"cmpd", std::string(compound_word(*a->line.compound))});
    write_xml_start_tag(out, "a:ln", ln);
    if (a->stroke) {
        out.append("<a:solidFill>");
        write_srgb_color_with_alpha(out, *a->stroke, 0);
        out.append("</a:solidFill>");
    } else {
        out.append("<a:noFill/>");
    }
    if (a->line.dash) write_preset_dash(out, *a->line.dash);
    if (a->line.join) write_join(out, *a->line.join, 100'000'000);
    out.append("</a:ln>");
    const doc::ShapeEffects e = doc::sanitize_shape_effects(a->effects);
    // The reflection is cleaned here, on a copy: a percentage that is not finite becomes 50, a
    // length 0, and both are held to the range from 0 to 100.
    std::optional<doc::Reflection> r = a->reflection;
    if (r) {
        auto pct = [](float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 100.0f) : 50.0f; };
        auto len = [](float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 100.0f) : 0.0f; };
        r->transparency = pct(r->transparency);
        r->size = pct(r->size);
        r->distance = len(r->distance);
        r->blur = len(r->blur);
    }
    // The children must come in the order the schema sets: glow, outer shadow, reflection, soft
    // edge. The list is left out when there is no effect.
    if (e.glow || e.shadow || e.soft_edge || r) {
        out.append("<a:effectLst>");
        if (e.glow) {
            const XmlAttribute rad[] = {{"rad", emu_of(e.glow->size, 0, 200)}};
            write_xml_start_tag(out, "a:glow", rad);
            write_srgb_color_with_alpha(out, e.glow->color, e.glow->transparency);
            out.append("</a:glow>");
        }
        if (e.shadow) {
            // Angles are in units of 1/60000 degree, so 45 degrees gives 2700000.
            const XmlAttribute sh[] = {{"blurRad", emu_of(e.shadow->blur, 0, 200)},
                                       {"dist", emu_of(e.shadow->distance, 0, 200)},
                                       {"dir", std::to_string(std::llround(static_cast<double>(e.shadow->angle) * 60000.0))},
                                       {"rotWithShape", e.shadow->rot_with_shape ? "1" : "0"}};
            write_xml_start_tag(out, "a:outerShdw", sh);
            write_srgb_color_with_alpha(out, e.shadow->color, e.shadow->transparency);
            out.append("</a:outerShdw>");
        }
        if (r) {
            // A reflection is the picture flipped downwards: the vertical scale of -100000 mirrors
            // it and the direction 5400000 is 90 degrees. The opacity starts at what the
            // transparency leaves, so 50 gives 50000, and fades to 0 at the given size.
            const XmlAttribute ra[] = {{"blurRad", emu_of(r->blur, 0, 14400)},
                                       {"stA", std::to_string(std::llround(std::clamp(100.0 - r->transparency, 0.0, 100.0) * 1000.0))},
                                       {"stPos", "0"},
                                       {"endA", "0"},
                                       {"endPos", std::to_string(std::llround(static_cast<double>(r->size) * 1000.0))},
                                       {"dist", emu_of(r->distance, 0, 14400)},
                                       {"dir", "5400000"},
                                       {"fadeDir", "5400000"},
                                       {"sx", "100000"},
                                       {"sy", "-100000"},
                                       {"kx", "0"},
                                       {"ky", "0"},
                                       {"algn", "bl"},
                                       {"rotWithShape", "0"}};
            write_xml_empty_element(out, "a:reflection", ra);
        }
        if (e.soft_edge) {
            const XmlAttribute rad[] = {{"rad", emu_of(*e.soft_edge, 0, 200)}};
            write_xml_empty_element(out, "a:softEdge", rad);
        }
        out.append("</a:effectLst>");
    }
    out.append("</pic:spPr></pic:pic>");
}

void write_wps_shape(DocxWriteContext& ctx, std::string& out, const doc::obj::Shape& s, std::optional<std::string_view> id,
                     float x, float y, RelationshipSet& rels, uint32_t depth) {
    // Writes the shape element itself, for a shape that stands alone as well as for a member of a
    // group. The parts follow the schema's order: properties, geometry, fill, line, effects, 3D
    // settings, then text and body settings.
    const doc::Freeform* ff = s.freeform ? &(**s.freeform) : nullptr;
    const bool ink = ff && ff->ink;
    out.append("<wps:wsp>");
    // An id comes only from write_group_children; the name is built from the same id.
    if (id) write_nonvisual_drawing_props(out, "wps:cNvPr", *id, default_shape_name(s.kind, ff, *id), s.float_.alt.text,
                                          s.float_, s.float_.hidden);
    if (!is_connector(s.kind)) {
        std::vector<XmlAttribute> tx;
        if (s.kind == doc::ShapeKind::TextBox) tx.push_back({"txBox", "1"});
        write_cnv_pr_keeping_locks(out, "wps:cNvSpPr", tx, ptr(s.float_.object_locks), LockKind::Shape);
    } else {
        const auto locks = drawing_locks_attrs(ptr(s.float_.object_locks), LockKind::Connector);
        // With neither locks nor connected ends the element has no content. Otherwise the locks
        // must stand before the start and end connections.
        if (!s.extra.start && !s.extra.end && locks.empty()) {
            out.append("<wps:cNvCnPr/>");
        } else {
            out.append("<wps:cNvCnPr>");
            if (!locks.empty()) write_xml_empty_element(out, "a:cxnSpLocks", locks);
            for (const auto& [end, name] : {std::pair{&s.extra.start, "a:stCxn"}, std::pair{&s.extra.end, "a:endCxn"}})
                if (*end) {
                    const XmlAttribute c[] = {{"id", std::to_string((*end)->id)}, {"idx", std::to_string((*end)->site)}};
                    write_xml_empty_element(out, name, c);
                }
            out.append("</wps:cNvCnPr>");
        }
    }
    // Holds the kept shape properties for the rest of the function: their attributes, their
    // geometry and their 3D settings are used at different places below. It stays empty when there
    // is no source or the element has another name.
    std::optional<XmlElement> kept;
    if (const doc::ShapeSource* src = ptr(s.extra.source))
        if (auto e = write_embedded_object(ctx, (*src->properties), rels, nullptr, "kept shape markup");
            e && e->name == "wps:spPr")
            kept = std::move(*e);
    if (kept) write_xml_start_tag(out, "wps:spPr", std::vector<XmlAttribute>(kept->attributes.begin(), kept->attributes.end()));
    else out.append("<wps:spPr>");
    write_shape_xfrm(out, x, y, s.w, s.h, {static_cast<float>(reduce_degrees(s.float_.rot)), s.float_.flip_h, s.float_.flip_v});
    const doc::ShapeSource* src = ptr(s.extra.source);
    const XmlElement* kept_geom = kept ? xml_find_child(*kept, "a:prstGeom") : nullptr;
    // The kept geometry can hold adjustment values the model has no field for, so it goes back
    // while kind, corner and freeform are as read. `src` cannot be null here, because `kept_geom`
    // is found only in markup that came from it.
    if (kept_geom && src->kind == s.kind && src->corner == s.extra.corner && freeforms_match(src->geometry, s.freeform)) {
        write_xml_element(*kept_geom, out);
    } else if (ff) {
        write_custom_geometry(out, *ff, s.w, s.h, ink);
    } else {
        write_preset_geometry(out, preset_of(s.kind), s.kind == doc::ShapeKind::RoundedRectangle, s.extra.corner);
    }
    const bool line_kind = s.kind == doc::ShapeKind::Line || is_connector(s.kind);
    // Lines, connectors and ink are strokes without an inside, so they are written with no fill
    // even if the model has one.
    if (!s.fill || ink || line_kind) {
        write_shape_fill(out, std::nullopt);
    } else {
        const float a = s.extra.fill_alpha ? std::min(*s.extra.fill_alpha, 100000u) / 100000.0f : 1.0f;
        write_shape_fill(out, apply_fill_alpha(*s.fill, a));
    }
    // Used for a visible outline and for a missing one, so the dash style is not lost when the
    // outline is off. The preset from the line settings goes before the simpler dash field.
    auto write_dash = [&] {
        if (s.extra.line.dash) write_preset_dash(out, *s.extra.line.dash);
        else write_line_dash(out, s.extra.dash);
    };
    if (s.stroke) {
        const float alpha = ff ? ff->alpha : 1.0f;
        std::vector<XmlAttribute> ln = {{"w", emu_of(s.stroke_width, 0, 100)}};
        // Ink gets round caps, and further down round joins, unless the model sets others; without
        // them strokes would end bluntly and show edges at their corners.
        if (s.extra.line.cap) ln.push_back({"cap", std::string(cap_word(*s.extra.line.cap))});
        else if (ink) ln.push_back({"cap", "rnd"});
        if (s.extra.line.compound) ln.push_back({"cmpd", std::string(compound_word(*s.extra.line.compound))});
        write_xml_start_tag(out, "a:ln", ln);
        // The richer outline fill is used only while its colour still equals the stroke. If the
        // stroke was changed afterwards, the two differ and the plain new colour is written, so an
        // old gradient does not hide the edit.
        if (!ink && s.extra.outline_fill && representative_color(*s.extra.outline_fill) == *s.stroke) {
            write_shape_fill(out, s.extra.outline_fill);
        } else {
            out.append("<a:solidFill>");
            // Tries the theme colour first and falls back to the plain value. The alpha comes from
            // the freeform and is 1 for other shapes; below 1 the colour needs a child element,
            // with 0.4 written as 40000.
            if (!write_scheme_color(out, ptr(s.extra.stroke_binding), *s.stroke, alpha)) {
                const XmlAttribute val[] = {{"val", rgb_hex(*s.stroke)}};
                if (alpha < 1) {
                    write_xml_start_tag(out, "a:srgbClr", val);
                    const XmlAttribute av[] = {
                        {"val", std::to_string(std::llround(std::clamp(std::isfinite(alpha) ? alpha : 0.0f, 0.0f, 1.0f) * 100000.0))}};
                    write_xml_empty_element(out, "a:alpha", av);
                    out.append("</a:srgbClr>");
                } else {
                    write_xml_empty_element(out, "a:srgbClr", val);
                }
            }
            out.append("</a:solidFill>");
        }
        write_dash();
        if (s.extra.line.join) write_join(out, *s.extra.line.join);
        else if (ink) out.append("<a:round/>");
        if (s.extra.arrow_start) out.append("<a:headEnd type=\"triangle\"/>");
        if (s.extra.arrow_end) out.append("<a:tailEnd type=\"triangle\"/>");
        out.append("</a:ln>");
    } else {
        out.append("<a:ln><a:noFill/>");
        write_dash();
        out.append("</a:ln>");
    }
    write_effect_list(out, s.effects);
    // These settings are carried over from the kept markup. They must follow the effects, which is
    // why they are not written together with the kept geometry above.
    if (kept) {
        if (const XmlElement* scene = xml_find_child(*kept, "a:scene3d")) write_xml_element(*scene, out);
        if (const XmlElement* sp3d = xml_find_child(*kept, "a:sp3d")) write_xml_element(*sp3d, out);
    }
    out.append("</wps:spPr>");
    std::vector<XmlAttribute> body;
    bool auto_fit = false;
    if (const doc::StoryPart* story = text_box_story(ctx, s.story)) {
        const auto link = ctx.textbox_links.find(*s.story);
        // In a chain only the first box holds the text. A later one names the chain and its own
        // place in it, and its content is not written a second time.
        if (link != ctx.textbox_links.end() && link->second.seq != 0) {
            const XmlAttribute l[] = {{"id", std::to_string(link->second.id)}, {"seq", std::to_string(link->second.seq)}};
            write_xml_empty_element(out, "wps:linkedTxbx", l);
        } else if (enter_nested_story(ctx.nested_stories, *s.story)) {
            if (link != ctx.textbox_links.end()) {
                // The first box of a chain carries the chain id that the later boxes refer to; a
                // box on its own needs none.
                const XmlAttribute l[] = {{"id", std::to_string(link->second.id)}};
                write_xml_start_tag(out, "wps:txbx", l);
            } else {
                out.append("<wps:txbx>");
            }
            out.append("<w:txbxContent>");
            const doc::BlockList blocks = story->blocks;
            write_blocks(ctx, out, blocks, rels, false, depth + 1);
            out.append("</w:txbxContent></wps:txbx>");
            // Takes the story off the stack again, so the same box may be written at another place
            // and its siblings are not counted as nested in it.
            ctx.nested_stories.ids.pop_back();
        } else {
            ctx.left_out("text box content", "text boxes nested too deep or inside themselves");
        }
        // The body settings are read whichever of the three ways above was taken, so a continued
        // box or one whose content was left out keeps its direction, anchor and insets.
        const doc::TextBody& b = story->body;
        if (b.no_wrap) body.push_back({"wrap", "none"});
        if (b.vert == doc::TextBodyVert::Vert) body.push_back({"vert", "vert"});
        else if (b.vert == doc::TextBodyVert::Vert270) body.push_back({"vert", "vert270"});
        else if (b.vert == doc::TextBodyVert::Stacked) body.push_back({"vert", "wordArtVert"});
        if (b.anchor == doc::TextBodyAnchor::Center) body.push_back({"anchor", "ctr"});
        else if (b.anchor == doc::TextBodyAnchor::Bottom) body.push_back({"anchor", "b"});
        if (b.inset) {
            const char* names[] = {"lIns", "tIns", "rIns", "bIns"};
            // The four insets are in the order left, top, right, bottom, the same as the attribute
            // names.
            for (size_t i = 0; i < 4; ++i) body.push_back({names[i], format_emu_distance((*b.inset)[i])});
        }
        auto_fit = b.auto_fit;
    }
    // A warp is cleaned before use, and one that does not pass is treated as absent. If neither a
    // warp nor automatic fitting is left, the element has no children; otherwise the warp has to
    // come before the fitting.
    const std::optional<doc::TextWarp> warp = s.extra.warp ? doc::sanitize_text_warp(*s.extra.warp) : std::nullopt;
    if (!warp && !auto_fit) {
        write_xml_empty_element(out, "wps:bodyPr", body);
    } else {
        write_xml_start_tag(out, "wps:bodyPr", body);
        if (warp) {
            const XmlAttribute prst[] = {{"prst", warp->preset}};
            write_xml_start_tag(out, "a:prstTxWarp", prst);
            if (warp->adj.empty()) {
                out.append("<a:avLst/>");
            } else {
                out.append("<a:avLst>");
                for (const auto& [name, value] : warp->adj) {
                    const XmlAttribute gd[] = {{"name", name}, {"fmla", "val " + std::to_string(value)}};
                    write_xml_empty_element(out, "a:gd", gd);
                }
                out.append("</a:avLst>");
            }
            out.append("</a:prstTxWarp>");
        }
        if (auto_fit) out.append("<a:spAutoFit/>");
        out.append("</wps:bodyPr>");
    }
    out.append("</wps:wsp>");
}

std::optional<doc::WrapPolygon> wrap_polygon_from_points(const std::vector<doc::PointF>& points) {
    doc::WrapPolygon p;
    for (const auto& [x, y] : points) {
        if (p.points.size() >= 1024) break;
        if (!std::isfinite(x) || !std::isfinite(y)) continue;
        // Points may lie outside the shape, but only up to four times its size either way. The
        // clamp also makes the cast to 32 bits lossless.
        auto v = [](float c) {
            return static_cast<int32_t>(std::clamp<int64_t>(std::llround(static_cast<double>(c) * 21600.0), -86400, 86400));
        };
        p.points.emplace_back(v(x), v(y));
    }
    // Counted after skipping, so an outline that loses its points here gives no polygon and the
    // caller keeps its default.
    if (p.points.size() < 3) return std::nullopt;
    return p;
}

void rename_vml_shape_ids(XmlElement& pict, std::string_view id) {
    // The number for shape types is 10000 plus the drawing id: id 42 gives 10042. An id that is
    // not a plain number within 32 bits leaves 10000. At most ten digits are accepted, so the sum
    // cannot overflow 64 bits when it is used.
    uint64_t base = 10000;
    {
        std::string_view t = id;
        if (t.starts_with('+')) t.remove_prefix(1);
        uint64_t n = 0;
        bool ok = !t.empty() && t.size() <= 10;
        for (const char c : t) {
            if (c < '0' || c > '9') ok = false;
            else n = n * 10 + static_cast<uint64_t>(c - '0');
        }
        if (ok && n <= UINT32_MAX) base = 10000 + n;
    }
    // The first pass gathers the old ids and their new names, and the second changes the markup.
    // One pass would not do, since an element may refer to one that comes after it. With id 42 a
    // v:shape becomes "mirn_shape_42" and a v:shapetype "_x0000_t10042".
    std::map<std::string, std::string> renamed;
    for (const auto& n : pict.children) {
        const XmlElement* c = n.element();
        if (!c) continue;
        const auto old = xml_attr(*c, "id");
        if (!old) continue;
        renamed[std::string(*old)] = c->name == "v:shapetype" ? "_x0000_t" + std::to_string(base)
                                                               : "mirn_" + std::string(xml_local_name(c->name.view())) + "_" + std::string(id);
    }
    for (auto& n : pict.children) {
        XmlElement* c = n.element();
        if (!c) continue;
        drop_spid_attributes(c->attributes);
        bool has_id = false;
        for (auto& a : c->attributes) {
            if (a.name == "id") {
                has_id = true;
                if (const auto it = renamed.find(a.value); it != renamed.end()) a.value = it->second;
            } else if (a.name == "type" && a.value.starts_with('#')) {
                // References to a shape type follow the new name; one that names something not
                // among these children stays as it is.
                if (const auto it = renamed.find(a.value.substr(1)); it != renamed.end()) a.value = "#" + it->second;
            }
        }
        // A shape without an id gets one, so it can be told from those of other drawings.
        if (!has_id && (c->name == "v:rect" || c->name == "v:shape"))
            c->attributes.push_back({"id", "mirn_" + std::string(xml_local_name(c->name.view())) + "_" + std::string(id)});
        for (auto& k : c->children) {
            XmlElement* box = k.element();
            if (!box || box->name != "v:textbox") continue;
            for (auto& a : box->attributes) {
                if (a.name != "style") continue;
                std::vector<std::string> decls;
                std::string_view s = a.value;
                // Splits the style at its semicolons and joins it again in the same way, so other
                // declarations come back character for character. The loop runs once more at the
                // end of the text: a trailing semicolon gives an empty last piece, and joining
                // restores it.
                for (size_t at = 0; at <= s.size();) {
                    size_t semi = s.find(';', at);
                    if (semi == std::string_view::npos) semi = s.size();
                    std::string decl(s.substr(at, semi - at));
                    const size_t colon = decl.find(':');
                    if (colon != std::string::npos) {
                        auto trim = [](std::string_view v) {
                            while (!v.empty() && v.front() == ' ') v.remove_prefix(1);
                            while (!v.empty() && v.back() == ' ') v.remove_suffix(1);
                            return v;
                        };
                        const std::string_view name = trim(std::string_view(decl).substr(0, colon));
                        const std::string_view value = trim(std::string_view(decl).substr(colon + 1));
                        // A box can name the next one in its style. The link must follow the
                        // renaming, or it would point to an id that no longer exists.
                        if (iequal_ascii(name, "mso-next-textbox") && value.starts_with('#'))
                            if (const auto it = renamed.find(std::string(value.substr(1))); it != renamed.end())
                                decl = std::string(name) + ":#" + it->second;
                    }
                    decls.push_back(std::move(decl));
                    at = semi + 1;
                }
                std::string joined;
                for (size_t i = 0; i < decls.size(); ++i) {
                    if (i) joined.push_back(';');
                    joined += decls[i];
                }
                a.value = std::move(joined);
            }
        }
    }
}

// Accepts a w:pict whose one element is a v:rect without children and without a shape type, with
// nothing but white space around it. Anything more would be content the model does not compare.
bool is_simple_vml_rect(const XmlElement& pict) {
    if (pict.name != "w:pict") return false;
    const XmlElement* rect = nullptr;
    for (const auto& n : pict.children) {
        if (const std::string* t = n.text()) {
            if (std::any_of(t->begin(), t->end(), [](char c) { return c != ' ' && c != '\t' && c != '\r' && c != '\n'; }))
                return false;
            continue;
        }
        // Any further node that is not text ends the check, so a second element is never passed
        // over. A node that is not an element leaves `rect` null and fails below.
        if (rect) return false;
        rect = n.element();
    }
    if (!rect || rect->name != "v:rect" || !rect->children.empty() || xml_attr(*rect, "type")) return false;
    // Neither element may have a relationship or gfxdata attribute, because those point to or hold
    // data that this check does not compare.
    return !next_rel_or_gfxdata_attr(std::span<const XmlAttribute>(pict.attributes.begin(), pict.attributes.end()),
                                     std::span<const XmlAttribute>(rect->attributes.begin(), rect->attributes.end()));
}

// Looks through a style for the link to the next text box. A link is accepted when it names the
// shape itself, as "#" and its own id, or has no "#" on a shape without an id. No link, or an
// empty one, is fine too.
bool textbox_next_link_ok(const XmlElement& shape, std::string_view style) {
    for (size_t at = 0; at <= style.size();) {
        size_t semi = style.find(';', at);
        if (semi == std::string_view::npos) semi = style.size();
        std::string_view decl = style.substr(at, semi - at);
        at = semi + 1;
        const size_t colon = decl.find(':');
        if (colon == std::string_view::npos) continue;
        auto trim = [](std::string_view v) {
            while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
            while (!v.empty() && (v.back() == ' ' || v.back() == '\t')) v.remove_suffix(1);
            return v;
        };
        const std::string_view name = trim(decl.substr(0, colon));
        const std::string_view value = trim(decl.substr(colon + 1));
        if (!iequal_ascii(name, "mso-next-textbox") || value.empty()) continue;
        const auto own = xml_attr(shape, "id");
        if (value.starts_with('#')) {
            if (!own || *own != value.substr(1)) return false;
        } else if (own) {
            return false;
        }
    }
    return true;
}

// The form that can be written again with new text: one v:rect or v:shape, at most one shape type,
// and exactly one text box content, which is empty because the text lives in the story.
bool is_simple_vml_textbox(const XmlElement& pict) {
    if (pict.name != "w:pict") return false;
    if (count_empty_txbx_contents(pict, 0) != std::pair<bool, size_t>{true, 1}) return false;
    const XmlElement* shape = nullptr;
    std::vector<const XmlElement*> types;
    for (const auto& n : pict.children) {
        const XmlElement* c = n.element();
        if (!c) continue;
        if (c->name == "v:shapetype") {
            types.push_back(c);
        } else if (!shape && (c->name == "v:rect" || c->name == "v:shape")) {
            shape = c;
        } else {
            return false;
        }
    }
    if (!shape || types.size() > 1) return false;
    const XmlElement* box = xml_find_child(*shape, "v:textbox");
    if (!box || !xml_find_child(*box, "w:txbxContent")) return false;
    // A type must have an id of its own. If it shared the shape's id, rename_vml_shape_ids would
    // have one entry for two elements and give both the same name.
    for (const XmlElement* t : types) {
        const auto tid = xml_attr(*t, "id");
        if (!tid || tid == xml_attr(*shape, "id")) return false;
    }
    // A shape that names a type must name the one that stands beside it; a type defined elsewhere
    // would be missing from the written markup.
    if (const auto type = xml_attr(*shape, "type")) {
        if (types.empty() || !type->starts_with('#') || type->substr(1) != xml_attr(*types[0], "id").value_or("")) return false;
    }
    if (const auto style = xml_attr(*box, "style"); style && !textbox_next_link_ok(*shape, *style)) return false;
    return true;
}

std::string write_chart_graphic(DocxWriteContext& ctx, const doc::ChartSpec& chart, RelationshipSet& rels) {
    // The workbook is built first because it can fail: until then no part name is taken, no
    // relationship added and no part queued.
    auto workbook = build_chart_workbook_package(chart);
    if (!workbook) {
        record_error(ctx, workbook.error());
        return {};
    }
    const std::string chart_name = allocate_numbered_part_name(ctx, "word/charts/chart", ".xml");
    const std::string workbook_name = allocate_numbered_part_name(ctx, "word/embeddings/mirnChart", ".xlsx");
    // The workbook belongs to the chart part and not to the document, so its relationship goes
    // into a set of its own that travels with the chart part. Its id has to exist before the chart
    // is written, since the chart refers to it.
    RelationshipSet chart_rels;
    const std::string workbook_id = chart_rels.add(kPackageRelType, relative_part_target(chart_name, workbook_name));
    std::string bytes = write_chart_part(chart, workbook_id);
    ctx.pending_parts.push_back({workbook_name, std::string(workbook->begin(), workbook->end()),
                                 "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet", RelationshipSet{}});
    ctx.pending_parts.push_back(
        {chart_name, std::move(bytes), "application/vnd.openxmlformats-officedocument.drawingml.chart+xml", std::move(chart_rels)});
    // The target is worked out relative to the main document part. The markup returned carries
    // only this id; write_graphic parses it and puts it into a frame.
    const std::string id = rels.add(kChartRelType, relative_part_target("word/document.xml", chart_name));
    return fmt::format("<a:graphic xmlns:a=\"{}\"><a:graphicData uri=\"{}\"><c:chart xmlns:c=\"{}\" xmlns:r=\"{}\" r:id=\"{}\"/>"
                       "</a:graphicData></a:graphic>",
                       kMainUri, kChartUri, kChartUri, kRelUri, id);
}

std::string write_smartart_graphic(DocxWriteContext& ctx, const doc::SmartArtSpec& spec, float w, float h,
                                   RelationshipSet& rels) {
    static constexpr std::string_view kRelPrefix = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    static constexpr std::string_view kTypePrefix = "application/vnd.openxmlformats-officedocument.drawingml.";
    struct Slot {
        std::string_view prefix, rel_type, content_type;
        bool prefixed;  // the relationship and content types under the common prefixes
    };
    // The order counts: names, bytes and ids below use the same index, entry 4 is the drawing
    // part, and entries 0 to 3 become the dm, lo, qs and cs ids of the graphic.
    static constexpr Slot kSlots[] = {
        {"word/diagrams/data", "diagramData", "diagramData+xml", true},
        {"word/diagrams/layout", "diagramLayout", "diagramLayout+xml", true},
        {"word/diagrams/quickStyle", "diagramQuickStyle", "diagramStyle+xml", true},
        {"word/diagrams/colors", "diagramColors", "diagramColors+xml", true},
        {"word/diagrams/drawing", "http://schemas.microsoft.com/office/2007/relationships/diagramDrawing",
         "application/vnd.ms-office.drawingml.diagramDrawing+xml", false},
    };
    std::vector<std::string_view> prefixes;
    for (const Slot& s : kSlots) prefixes.push_back(s.prefix);
    const std::vector<std::string> names = allocate_numbered_part_names(ctx, prefixes, ".xml");
    const auto rel_type_of = [](const Slot& s) {
        return s.prefixed ? std::string(kRelPrefix) + std::string(s.rel_type) : std::string(s.rel_type);
    };
    // The relationship to the drawing part has to exist before the other parts are built, because
    // build_smartart_parts takes its id.
    const std::string drawing_id =
        rels.add(rel_type_of(kSlots[4]), relative_part_target("word/document.xml", names[4]));
    SmartArtParts parts = build_smartart_parts(spec, w, h, drawing_id);
    std::string bytes[] = {std::move(parts.data), std::move(parts.layout_definition), std::move(parts.quick_style),
                           std::move(parts.colors_definition), build_smartart_drawing(spec, w, h)};
    std::string ids[5];
    for (size_t i = 0; i < 5; ++i) {
        const Slot& s = kSlots[i];
        ctx.pending_parts.push_back({names[i], std::move(bytes[i]),
                                     s.prefixed ? std::string(kTypePrefix) + std::string(s.content_type)
                                                : std::string(s.content_type),
                                     RelationshipSet{}});
        ids[i] = rels.add(rel_type_of(s), relative_part_target("word/document.xml", names[i]));
    }
    constexpr std::string_view kDiagramUri = "http://schemas.openxmlformats.org/drawingml/2006/diagram";
    // The graphic names four parts only. The drawing part is not among them; its id was handed to
    // the part builder instead.
    return fmt::format("<a:graphic xmlns:a=\"{}\"><a:graphicData uri=\"{}\"><dgm:relIds xmlns:dgm=\"{}\" xmlns:r=\"{}\" "
                       "r:dm=\"{}\" r:lo=\"{}\" r:qs=\"{}\" r:cs=\"{}\"/></a:graphicData></a:graphic>",
                       kMainUri, kDiagramUri, kDiagramUri, kRelUri, ids[0], ids[1], ids[2], ids[3]);
}

std::string write_model3d_graphic_parts(DocxWriteContext& ctx, const doc::Model3dSpec& spec, float w, float h,
                                        const TransformFlags& t, RelationshipSet& rels) {
    // The steps that can fail come first: the model, its preview picture, and a trial of the
    // markup. Only then are names and relationships taken, so a failure there records its error
    // and leaves nothing behind in the package.
    auto model = build_model3d_glb(spec);
    if (!model) {
        record_error(ctx, model.error());
        return {};
    }
    uint64_t budget = kModel3dPreviewBudget;
    auto preview = render_model3d_preview(spec, w, h, budget, PreviewShading::Standard);
    if (!preview) {
        record_error(ctx, preview.error());
        return {};
    }
    const float rot = static_cast<float>(reduce_degrees(t.rot));
    if (auto trial = write_model3d_graphic(w, h, rot, t.flip_h, t.flip_v, "model", "preview"); !trial) {
        record_error(ctx, trial.error());
        return {};
    }
    const std::string model_name = allocate_numbered_part_name(ctx, "word/media/mirnModel3d", ".glb");
    const std::string preview_name = allocate_numbered_part_name(ctx, "word/media/mirnModel3dPreview", ".png");
    const std::string model_id = rels.add(kModel3dRelationshipType, relative_part_target("word/document.xml", model_name));
    const std::string preview_id = rels.add(rel_type::kImage, relative_part_target("word/document.xml", preview_name));
    auto graphic = write_model3d_graphic(w, h, rot, t.flip_h, t.flip_v, model_id, preview_id);
    if (!graphic) {
        record_error(ctx, graphic.error());
        return {};
    }
    // The parts are queued last, when the markup that refers to them is certain.
    ctx.pending_parts.push_back({model_name, std::string(model->begin(), model->end()), std::string(kModel3dContentType),
                                 RelationshipSet{}});
    ctx.pending_parts.push_back({preview_name, std::string(preview->begin(), preview->end()), "image/png", RelationshipSet{}});
    return std::move(*graphic);
}

namespace {

// Whether a kept reference can be written again: a link outside the package,
// a picture the media store holds, or a kept part that can be copied.
bool kept_reference_available(const DocxWriteContext& ctx, const doc::EmbeddedRef* r) {
    // A null reference is allowed and counts as not available, so the result of kept_reference can
    // be passed on directly.
    if (!r || r->kind.empty() || r->target.empty()) return false;
    if (r->external) return true;
    if (ctx.media_names.contains(r->target) && ctx.document->media.contains(r->target)) return true;
    // Diagram data names its drawing part by an id of the part that refers
    // to it, which only a diagram read whole carries along: no copy of it
    // is made for kept markup.
    const auto entry = ctx.kept_manifest.find(r->target);
    if (entry != ctx.kept_manifest.end() && entry->second.content_type.ends_with("diagramData+xml")) return false;
    return kept_part_available(ctx, r->target);
}

const doc::EmbeddedRef* kept_reference(std::span<const doc::EmbeddedRef> refs, std::string_view id) {
    const auto it = std::ranges::find_if(refs, [&](const doc::EmbeddedRef& r) { return r.id == id; });
    return it == refs.end() ? nullptr : &*it;
}

// Whether a reference below `e` that cannot be written again stands
// anywhere but on a picture's blip (where leaving it out leaves an empty
// picture of its size).
bool loses_more_than_pictures(const DocxWriteContext& ctx, const XmlElement& e,
                              std::span<const doc::EmbeddedRef> refs, size_t depth) {
    // A tree that is too deep to check counts as losing more, so such a group is refused instead
    // of being written half checked.
    if (depth > kXmlMaxWalkDepth) return true;
    for (const auto& a : e.attributes)
        if (is_relationship_attribute(a.name) && e.name != "a:blip" &&
            !kept_reference_available(ctx, kept_reference(refs, a.value)))
            return true;
    for (const auto& n : e.children)
        if (const XmlElement* c = n.element(); c && loses_more_than_pictures(ctx, *c, refs, depth + 1)) return true;
    return false;
}

// Points every relationship reference below `e` at what it named when read,
// in relationships of `rels`: a link outside the package at that same link
// again (written as read, never followed), a kept part at its copy; drops
// the others. True when one was dropped.
bool relink_relationship_references(DocxWriteContext& ctx, XmlElement& e, std::span<const doc::EmbeddedRef> refs,
                                    RelationshipSet& rels, size_t depth) {
    // Below this depth the attributes stay as they were kept and nothing is reported as dropped.
    if (depth > kXmlMaxWalkDepth) return false;
    XmlAttributeList kept;
    bool dropped = false;
    for (auto& a : e.attributes) {
        if (!is_relationship_attribute(a.name)) {
            kept.push_back(std::move(a));
            continue;
        }
        const doc::EmbeddedRef* r = kept_reference(refs, a.value);
        std::vector<size_t> added;
        // Relating a kept part may copy it into the package; copied_parts is shared through the
        // context, so the call can see what has been copied before. No id means that the reference
        // is dropped and the element stays without it.
        const auto id =
            kept_reference_available(ctx, r) ? relate_kept_reference(ctx, *r, rels, ctx.copied_parts, added) : std::nullopt;
        if (!id) {
            dropped = true;
            continue;
        }
        a.value = *id;
        kept.push_back(std::move(a));
    }
    e.attributes = std::move(kept);
    // The `|=` matters: the call is made for each child whatever the result so far. A
    // short-circuit `||` would stop relinking at the first dropped reference and leave old ids in
    // the rest.
    for (auto& n : e.children)
        if (XmlElement* c = n.element()) dropped |= relink_relationship_references(ctx, *c, refs, rels, depth + 1);
    return dropped;
}

}  // namespace

bool write_kept_drawing_markup(DocxWriteContext& ctx, std::string& out, const doc::obj::Opaque& o,
                               const doc::CharProps& props, RelationshipSet& rels, PropIssues* issues) {
    // Writes a drawing the model does not understand from the markup it was read with. False means
    // that it is not fit for this and that nothing has been written or related; all refusals come
    // before the references are relinked, so the caller is free to handle the object in another
    // way.
    const bool frame_kind = o.format == "wp:inline" || o.format == "wp:anchor";
    if (!frame_kind && o.format != "w:pict") return false;
    auto kept = parse_kept_markup(o.xml);
    // The root must be the element that `format` promises, since the wrapping below depends on it.
    if (!kept || kept->name != o.format) return false;
    if (frame_kind) {
        const XmlElement* graphic = xml_find_child(*kept, "a:graphic");
        const XmlElement* data = graphic ? xml_find_child(*graphic, "a:graphicData") : nullptr;
        const std::string_view uri = data ? xml_attr(*data, "uri").value_or("") : "";
        // A group or canvas goes back whole while all it loses is pictures
        // whose image is gone; one whose other members name parts that are
        // no longer there would be broken.
        const bool members = uri == kGroupUri || uri == kCanvasUri;
        if (uri != kPictureUri && !members) return false;
        if (members && loses_more_than_pictures(ctx, *kept, o.links, 0)) return false;
        for (auto& n : kept->children)
            if (XmlElement* c = n.element(); c && c->name == "wp:docPr") {
                // The document properties get a new id, because the kept one could already be in
                // use by another drawing in this document.
                const std::string id = next_drawing_id(ctx);
                bool set = false;
                for (auto& a : c->attributes)
                    if (a.name == "id") {
                        a.value = id;
                        set = true;
                    }
                if (!set) c->attributes.push_back({"id", id});
            }
    }
    // A missing image goes as an empty frame of its size.
    if (relink_relationship_references(ctx, *kept, o.links, rels, 0))
        ctx.left_out("kept markup",
                     "a drawing's reference to an image found neither in the package nor outside the package is left out");
    start_run(ctx, out, props, issues);
    // A frame needs the w:drawing element around it; a w:pict stands in the run by itself.
    if (frame_kind) out.append("<w:drawing>");
    write_xml_element(*kept, out);
    if (frame_kind) out.append("</w:drawing>");
    end_run(ctx, out, props);
    return true;
}

void write_drawing_object(DocxWriteContext& ctx, std::string& out, const doc::InlineObject& object,
                          const doc::CharProps& props, RelationshipSet& rels, uint32_t depth, PropIssues* issues) {
    // Each writer opens and closes its own run, so the caller must not be inside one. An object of
    // any other kind writes nothing here.
    if (const auto* img = std::get_if<doc::obj::Image>(&object.v)) write_image(ctx, out, *img, props, rels, depth, issues);
    else if (const auto* g = std::get_if<doc::obj::Graphic>(&object.v)) write_graphic(ctx, out, *g, props, rels, issues);
    else if (const auto* s = std::get_if<doc::obj::Shape>(&object.v)) write_shape(ctx, out, *s, props, rels, depth, issues);
    else if (const auto* gr = std::get_if<doc::obj::Group>(&object.v)) write_group(ctx, out, *gr, props, rels, depth, issues);
}

}  // namespace tressel::docx

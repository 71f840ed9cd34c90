// Object entries: groups and vector drawings with their members, paths,
// text objects, pictures and charts, each with the placement and rendering
// matrices every drawing object carries.

#include "smart_export/objects.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

#include <nlohmann/json.hpp>

#include "ooxml_chart/parser.h"
#include "platform/xml_wellformed.h"
#include "smart_export/builders.h"

namespace drel::smart_export {

namespace {

// The error comes back wrapped in unexpected, so a caller whose Result holds a different value
// type can return it directly.
std::unexpected<std::string> invalid(std::string_view key) { return std::unexpected("Invalid " + std::string(key)); }

// A box side: round(max(px, 0) × 75), at least 1.
uint32_t box_side(double px) { return std::max<uint32_t>(px_to_hwpunit(px), 1); }

// Shifting the bit pattern puts the lowest byte first whatever the byte order of the machine, so
// the stored matrices come out the same on each platform.
void put_f64(model::Bytes& out, double v) {
    const auto bits = std::bit_cast<uint64_t>(v);
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(bits >> (8 * i)));
}

// What every object of an entry shares before its kind is known.
struct ObjectFrame {
    // build_object_block fills this frame once, and each kind's builder then copies it. The
    // frame's component has no control id yet, because that id depends on the kind.
    model::CommonObjAttr common;
    model::ShapeComponent component;
    // Both sides are in HWPUNIT and come from box_side, so they are at least 1. The same values
    // are repeated in common and component, and they must stay equal.
    uint32_t width = 0;
    uint32_t height = 0;
};

// The corners run clockwise from the top left: (0,0), (w,0), (w,h), (0,h). The two arrays are read
// by the same index, so their order must change together.
void set_rectangle_corners(model::RectangleShape& r, uint32_t w, uint32_t h) {
    const auto sw = round_to_i32(double(w));
    const auto sh = round_to_i32(double(h));
    r.x = {0, sw, sw, 0};
    r.y = {0, 0, sh, sh};
}

// Copies the frame's component, matrices included, and stamps the control id of the concrete kind
// on the copy. The instance id repeats the one in the common attributes, so both places name the
// same object.
model::DrawingObjAttr drawing_of(const ObjectFrame& frame, std::string_view ctrl) {
    model::DrawingObjAttr d;
    d.component = frame.component;
    d.component.ctrl_id = model::make_ctrl_id(ctrl);
    d.instance_id = frame.common.instance_id;
    return d;
}

// Charts share the list with the other binary items, so they are told apart by extension. The
// list's size would count those other items too and leave gaps in the chart ids.
size_t count_chart_contents(const std::vector<model::BinDataContent>& contents) {
    return static_cast<size_t>(std::count_if(contents.begin(), contents.end(),
                                             [](const auto& c) { return c.extension == "ooxml_chart"; }));
}

// Stores the chart XML as a binary item and returns an OLE shape that refers to it by id. The
// checks come before the push, so a rejected chart leaves nothing behind in the document.
Result<model::ShapeObject> build_chart(SmartExportContext& context, const Json& entry, const ObjectFrame& frame) {
    const std::string_view xml = text_member(entry, "chartXml").value_or("");
    // A missing "chartXml" reads as empty text. The size limit comes first, so neither the
    // well-formedness check nor the chart parser below is run on text over the limit.
    if (xml.size() > kMaxChartXml || contains_markup_declaration(xml)) return fail("Invalid chart");
    // The reader of chart parts is tolerant; what is stored must be XML.
    if (!platform::xml_check_well_formed(xml) || !ooxml_chart::parse_ooxml_chart(xml)) return fail("Invalid chart");
    auto& contents = context.document.bin_data_contents;
    const size_t count = count_chart_contents(contents);
    if (count >= kMaxCharts) return fail("Chart limit");
    // Ids follow the number of charts already stored: the first gets 60001, the fourth 60004. The
    // limit above lets the count reach at most 5534 here, which gives 65535, the largest value a
    // uint16_t holds. Raising kMaxCharts or kFirstChartId alone would make the cast wrap onto ids
    // already in use.
    const auto id = static_cast<uint16_t>(kFirstChartId + count);
    contents.push_back(model::BinDataContent::in_memory(id, model::Bytes(xml.begin(), xml.end()), "ooxml_chart"));

    model::OleShape ole;
    ole.common = frame.common;
    ole.drawing = drawing_of(frame, "$ole");
    ole.extent_x = round_to_i32(double(frame.width));
    ole.extent_y = round_to_i32(double(frame.height));
    ole.bin_data_id = id;
    return model::ShapeObject{model::Box<model::OleShape>(std::move(ole))};
}

// Builds the picture as a placement, then replaces its common attributes and component with the
// frame's, so that a picture inside a group gets the same offsets, rotation and level handling as
// its neighbours.
Result<model::ShapeObject> build_picture_kind(SmartExportContext& context, const Json& entry, const ObjectFrame& frame) {
    // The entry's own instance id is handed in, so no second id is drawn for the same object.
    auto pic = build_picture_placement(context, entry, false, frame.common.instance_id);
    if (!pic) return std::unexpected(pic.error());
    pic->common = frame.common;
    pic->component = frame.component;
    pic->component.ctrl_id = model::make_ctrl_id("$pic");
    pic->instance_id = frame.common.instance_id;
    return model::ShapeObject{model::Box<model::Picture>(std::move(*pic))};
}

// Turns the drawing commands into one list of points, with curves flattened into short straight
// pieces. Coordinates are only scaled by 75 here: neither the entry's x and y nor the parent's
// origin is subtracted.
Result<model::ShapeObject> build_path(SmartExportContext& context, const Json& entry, const ObjectFrame& frame,
                                      model::DrawingObjAttr drawing) {
    const auto commands = require_array(entry, "commands");
    if (!commands) return std::unexpected(commands.error());
    model::CurveShape curve;
    auto& points = curve.points;
    auto to_point = [](double x, double y) { return model::Point{round_to_i32(x * 75.0), round_to_i32(y * 75.0)}; };
    // `current` is the pen position in px, from which the next curve starts, and `subpath` is the
    // point Z returns to. Both begin at (0, 0) and are kept unrounded, so rounding to HWPUNIT does
    // not build up from command to command.
    PathPoint current, subpath;
    for (const Json& command : **commands) {
        const auto raw = require_array(command, "points");
        if (!raw) return std::unexpected(raw.error());
        auto v = read_path_points(**raw);
        if (!v) return std::unexpected(v.error());
        const std::string_view op = text_member(command, "op").value_or("");
        // An unknown op wants SIZE_MAX values, which no list has, so one comparison rejects both
        // unknown ops and wrong counts. Z also has to bring a "points" array, an empty one.
        const size_t want = op == "M" || op == "L" ? 2 : op == "C" ? 6 : op == "Q" ? 4 : op == "Z" ? 0 : SIZE_MAX;
        if (want != v->size()) return fail("Invalid path command");
        const auto& p = *v;
        if (op == "M" || op == "L") {
            current = {p[0], p[1]};
            if (op == "M") subpath = current;
            points.push_back(to_point(p[0], p[1]));
        } else if (op == "C") {
            const PathPoint e{p[4], p[5]};
            // The flattening appends the end point but not the start, which the command before has
            // already added.
            flatten_cubic_bezier(current, {p[0], p[1]}, {p[2], p[3]}, e, points);
            current = e;
        } else if (op == "Q") {
            const PathPoint q{p[0], p[1]}, e{p[2], p[3]};
            // A quadratic curve equals a cubic whose control points lie two thirds of the way from
            // each end towards the single control point. From (0,0) over (3,6) to (6,0) this gives
            // (2,4) and (4,4).
            const PathPoint c1{current.x + 2.0 / 3.0 * (q.x - current.x), current.y + 2.0 / 3.0 * (q.y - current.y)};
            const PathPoint c2{e.x + 2.0 / 3.0 * (q.x - e.x), e.y + 2.0 / 3.0 * (q.y - e.y)};
            flatten_cubic_bezier(current, c1, c2, e, points);
            current = e;
        } else {
            // Closing repeats the subpath's first point and moves the pen there, so a curve that
            // follows Z starts from that point.
            points.push_back(to_point(subpath.x, subpath.y));
            current = subpath;
        }
        // Each path and all paths of the export together are bounded.
        if (points.size() > kMaxPathPoints || context.path_points + points.size() > kPathPointBudget)
            return fail("Path limit");
    }
    // The total grows only once the path is complete. Inside the loop this path's points are added
    // to the total for the test, so counting them earlier would count them twice.
    context.path_points += points.size();
    // One entry per segment, so 5 points give 4. The test for an empty list keeps size() - 1 from
    // wrapping to a huge count. All segments share one type because the curves have already been
    // flattened.
    curve.segment_types.assign(points.empty() ? 0 : points.size() - 1, 0);
    curve.common = frame.common;
    curve.drawing = std::move(drawing);
    return model::ShapeObject{std::move(curve)};
}

// Renders a text object as a rectangle with a text box: the entry is rewritten as a paragraph
// block, which build_paragraph_block turns into the box's only paragraph.
Result<model::ShapeObject> build_text_object(SmartExportContext& context, const Json& entry, const ObjectFrame& frame,
                                             model::DrawingObjAttr drawing) {
    const auto size = require_number(entry, "size");
    if (!size) return std::unexpected(size.error());
    // An absent member becomes null, so the run has each of these keys whether or not the entry
    // does.
    auto copy = [&](std::string_view key) {
        const Json* v = member(entry, key);
        return v ? *v : Json();
    };
    Json run = Json::object();
    run["text"] = copy("text");
    run["font"] = copy("font");
    run["fontKey"] = copy("fontKey");
    run["size"] = *size;
    run["bold"] = copy("bold");
    run["italic"] = copy("italic");
    // The fill colour of a text object is the colour of its letters, so it moves into the run. The
    // rectangle's own fill is cleared further down, otherwise the box would be painted in the same
    // colour behind the text.
    const Json* fill = member(entry, "fill");
    const Json* color = fill ? member(*fill, "color") : nullptr;
    run["color"] = color ? *color : Json();

    // Taken back from the frame rather than from the entry, so it includes the extra width
    // build_object_block gives text and matches the box's max_width.
    const double box_width_px = frame.width / 75.0;
    Json block = Json::object();
    block["x"] = 0;
    block["y"] = 0;
    block["width"] = box_width_px;
    // With size 12 the line is 16 px high.
    block["line"] = *size * 4.0 / 3.0;
    // An entry with its own "runs" uses them as they are, and the single run put together above is
    // dropped.
    block["runs"] = member(entry, "runs") ? copy("runs") : single_run_array(std::move(run));
    auto paragraph = build_paragraph_block(context, block, 0, 0, box_width_px);
    if (!paragraph) return std::unexpected(paragraph.error());

    // Only the fill is reset. The outline that apply_object_paint set on the drawing stays.
    drawing.fill = model::FillInfo{};
    model::DrawText box;
    box.paragraphs.push_back(std::move(*paragraph));
    box.list_attr = 0;
    box.margins = {};
    box.max_width = frame.width;
    drawing.text_box = std::move(box);

    model::RectangleShape r;
    r.common = frame.common;
    r.drawing = std::move(drawing);
    r.round_ratio = 0;
    set_rectangle_corners(r, frame.width, frame.height);
    return model::ShapeObject{std::move(r)};
}

// The empty rectangle a vector drawing opens its members with: the
// drawing's box, so that its extent survives whatever members it has.
model::ShapeObject vector_placeholder(SmartExportContext& context, const ObjectFrame& frame) {
    model::RectangleShape r;
    auto& c = r.common;
    c.width = frame.width;
    c.height = frame.height;
    // The placeholder is an object of its own and needs its own id. The enclosing drawing has
    // already drawn its id in build_object_block.
    c.instance_id = context.take_instance_id();
    c.treat_as_char = false;
    c.allow_overlap = true;
    c.vert_rel_to = model::VertRelTo::Paper;
    c.horz_rel_to = model::HorzRelTo::Paper;
    c.width_rel_to = model::SizeRelTo::Absolute;
    c.height_rel_to = model::SizeRelTo::Absolute;
    c.text_wrap = model::TextWrap::Square;
    auto& comp = r.drawing.component;
    comp.ctrl_id = model::make_ctrl_id("$rec");
    comp.org_width = comp.cur_width = frame.width;
    comp.org_height = comp.cur_height = frame.height;
    // The same level as the members flatten_vector_children appends, since they all sit directly
    // in the one group.
    comp.group_level = 1;
    comp.local_version = 0;
    r.drawing.instance_id = c.instance_id;
    set_rectangle_corners(r, frame.width, frame.height);
    return model::ShapeObject{std::move(r)};
}

// Builds the members in one of two ways. On positioned pages a vector drawing becomes a flat list
// behind a placeholder, all measured from the drawing's origin. In the other cases the nesting is
// kept, and each child is measured from the x and y of its direct parent.
Result<model::ShapeObject> build_container(SmartExportContext& context, const Json& entry, const ObjectFrame& frame,
                                           uint32_t level, bool vector) {
    model::GroupShape group;
    if (context.positioned && vector) {
        // Containers need x and y even at level 0, where build_object_block does not read them,
        // because the members' offsets are measured from this point.
        const auto ox = read_origin_coordinate(entry, "x");
        if (!ox) return std::unexpected(ox.error());
        const auto oy = read_origin_coordinate(entry, "y");
        if (!oy) return std::unexpected(oy.error());
        group.children.push_back(vector_placeholder(context, frame));
        if (auto ok = flatten_vector_children(context, entry, *ox, *oy, 0, group.children); !ok)
            return std::unexpected(ok.error());
    } else {
        const auto x = read_origin_coordinate(entry, "x");
        if (!x) return std::unexpected(x.error());
        const auto y = read_origin_coordinate(entry, "y");
        if (!y) return std::unexpected(y.error());
        const auto children = require_array(entry, "children");
        if (!children) return std::unexpected(children.error());
        for (const Json& child : **children) {
            // The raised level bounds the recursion: build_object_block fails once it passes
            // kMaxObjectLevel.
            auto built = build_object_block(context, child, *x, *y, level + 1);
            if (!built) return std::unexpected(built.error());
            group.children.push_back(std::move(*built));
        }
    }
    group.common = frame.common;
    group.component = frame.component;
    group.component.ctrl_id = model::make_ctrl_id("$con");
    return model::ShapeObject{std::move(group)};
}

}  // namespace

// Writes 146 bytes: a two-byte count and three matrices of 48 bytes. Each matrix is stored row by
// row as a, b, tx, c, d, ty.
model::Bytes rendering_matrix_bytes(int32_t offset_x, int32_t offset_y, double degrees, int32_t cx, int32_t cy) {
    model::Bytes out;
    out.reserve(2 + 3 * 48);
    out.push_back(1);
    out.push_back(0);
    const double t = degrees * std::numbers::pi / 180.0;
    const double c = std::cos(t), s = std::sin(t);
    const double x = cx, y = cy;
    // The last matrix turns about the centre by adding the shift that keeps the centre in place.
    // For 90 degrees about (100, 50) the shift is (150, -50), and the centre maps to itself: 0 -
    // 50 + 150 = 100 and 100 + 0 - 50 = 50.
    for (double v : {1.0, 0.0, double(offset_x), 0.0, 1.0, double(offset_y), 1.0, 0.0, 0.0, 0.0, 1.0, 0.0, c, -s,
                     x - c * x + s * y, s, c, y - s * x - c * y})
        put_f64(out, v);
    return out;
}

// A missing member fails too; there is no default of 0. The bound keeps coordinate differences
// times 75 well within int32_t.
Result<double> read_origin_coordinate(const Json& entry, std::string_view key) {
    const auto v = number_member(entry, key);
    if (!v || !std::isfinite(*v) || std::fabs(*v) > kMaxLength) return invalid(key);
    return *v;
}

// Works out the box, offset, rotation and matrices common to the kinds, then hands the frame to
// one builder. Containers call back into this function for their members, so the level and node
// limits at the top hold for the whole tree.
Result<model::ShapeObject> build_object_block(SmartExportContext& context, const Json& entry, double parent_x,
                                              double parent_y, uint32_t level) {
    // Counted before the test, so the budget covers the whole export, nested members included, and
    // not just one entry.
    ++context.node_count;
    if (level > kMaxObjectLevel || context.node_count > kNodeLimit) return fail("Object limit");
    const std::string_view type = text_member(entry, "type").value_or("");
    const std::string_view kind = text_member(entry, "kind").value_or("");
    const bool text = kind == "text";

    double size = 0;
    if (text) {
        const auto s = require_number(entry, "size");
        if (!s) return std::unexpected(s.error());
        size = *s;
    }
    const auto width = require_number(entry, "width");
    if (!width) return std::unexpected(width.error());
    const auto height = require_number(entry, "height");
    if (!height) return std::unexpected(height.error());

    ObjectFrame frame;
    // Text gets spare room so that it does not wrap or get cut when set in slightly different
    // metrics. Size 12 in a box of 100 × 15 px gives a width of 100 + 16 = 116 px and a height of
    // ceil(max(15, 19.2)) + 1 = 21 px, stored as 8700 × 1575.
    frame.width = box_side(*width + (text ? size * 4.0 / 3.0 : 0.0));
    frame.height = box_side(text ? std::ceil(std::max(*height, size * 1.6)) + 1 : *height);
    const uint32_t instance_id = context.take_instance_id();

    int32_t offset_x = 0, offset_y = 0;
    // At level 0 the offsets stay 0, since the position of the whole object is held in its common
    // attributes. A member at x = 30 in a parent at x = 10 gets an offset of 20 × 75 = 1500.
    if (level > 0) {
        const auto x = read_origin_coordinate(entry, "x");
        if (!x) return std::unexpected(x.error());
        const auto y = read_origin_coordinate(entry, "y");
        if (!y) return std::unexpected(y.error());
        offset_x = round_to_i32((*x - parent_x) * 75.0);
        offset_y = round_to_i32((*y - parent_y) * 75.0);
    }
    double rotation = 0;
    if (const auto r = number_member(entry, "rotation")) {
        // fmod keeps the sign of its input, so -90 stays -90 and becomes 270 by the addition.
        // Rounding to whole degrees comes last, so 359.8 is stored as 360, which turns the object
        // as 0 does.
        rotation = std::fmod(*r, 360.0);
        if (rotation < 0) rotation += 360.0;
        rotation = std::clamp(std::round(rotation), -32768.0, 32767.0);
    }

    auto& c = frame.common;
    c.description = replace_control_characters(text_member(entry, "id").value_or(""));
    c.attr = 0;
    c.width = frame.width;
    c.height = frame.height;
    c.z_order = 0;
    c.instance_id = instance_id;
    // A level 0 object sits in the line like a character and takes its own vertical space; members
    // float in front of the text. For positioned pages, place_on_page later overrides these
    // settings on the outermost object.
    c.treat_as_char = level == 0;
    c.flow_with_text = level == 0;
    c.allow_overlap = true;
    c.vert_rel_to = model::VertRelTo::Paper;
    c.horz_rel_to = model::HorzRelTo::Paper;
    c.vert_align = model::VertAlign::Top;
    c.horz_align = model::HorzAlign::Left;
    c.width_rel_to = model::SizeRelTo::Absolute;
    c.height_rel_to = model::SizeRelTo::Absolute;
    c.text_flow = 0;
    c.text_wrap = level == 0 ? model::TextWrap::TopAndBottom : model::TextWrap::InFrontOfText;

    auto& comp = frame.component;
    comp.offset_x = offset_x;
    comp.offset_y = offset_y;
    // Original and current size are equal, which fits the identity scale in the rendering
    // matrices.
    comp.org_width = comp.cur_width = frame.width;
    comp.org_height = comp.cur_height = frame.height;
    comp.group_level = static_cast<uint16_t>(level);
    comp.local_version = 1;
    comp.rotation = static_cast<int16_t>(rotation);
    comp.rotate_image = true;
    // The flip is recorded in the field and in bit 0 of the flags, which must agree. The matrices
    // below hold only translation and rotation, no mirroring.
    comp.horz_flip = flag_member(entry, "flipH");
    comp.flags = comp.horz_flip ? 1u : 0u;
    comp.rotation_center_x = static_cast<int32_t>(frame.width / 2);
    comp.rotation_center_y = static_cast<int32_t>(frame.height / 2);
    // The same transformation is stored twice: here as separate matrices in bytes, and below
    // composed into comp.matrix. A change to the offset, angle or centre must reach both.
    comp.raw_matrix = rendering_matrix_bytes(offset_x, offset_y, rotation, comp.rotation_center_x,
                                             comp.rotation_center_y);
    {
        const double t = rotation * std::numbers::pi / 180.0;
        const double cs = std::cos(t), sn = std::sin(t);
        const double cx = comp.rotation_center_x, cy = comp.rotation_center_y;
        const model::Matrix translation{1, 0, double(offset_x), 0, 1, double(offset_y)};
        const model::Matrix rotate{cs, -sn, cx - cs * cx + sn * cy, sn, cs, cy - sn * cx - cs * cy};
        comp.matrix = model::compose_shape_matrix(translation, {{model::Matrix{}, rotate}});
    }

    // The order of these tests decides for entries that match several. Charts, pictures and
    // containers return before apply_object_paint, so a fill or stroke on such an entry is not
    // read. Whatever matches none of the tests is built as a path.
    if (type == "chart") return build_chart(context, entry, frame);
    if (type == "picture" || kind == "image") return build_picture_kind(context, entry, frame);
    if (type == "vector" || kind == "group") return build_container(context, entry, frame, level, type == "vector");

    // Text is drawn as a rectangle and the rest as a curve, so the control id has to match the
    // shape the builder returns.
    model::DrawingObjAttr drawing = drawing_of(frame, text ? "$rec" : "$cur");
    if (auto ok = apply_object_paint(entry, drawing); !ok) return std::unexpected(ok.error());
    if (text) return build_text_object(context, entry, frame, std::move(drawing));
    return build_path(context, entry, frame, std::move(drawing));
}

Status flatten_vector_children(SmartExportContext& context, const Json& node, double origin_x, double origin_y,
                               uint32_t depth, std::vector<model::ShapeObject>& children) {
    // Dissolved groups do not pass through build_object_block, so neither its level nor its node
    // count sees them. This depth test is what stops deeply nested groups.
    if (depth > kMaxObjectLevel || children.size() > kNodeLimit) return fail("Object limit");
    const auto list = require_array(node, "children");
    if (!list) return std::unexpected(list.error());
    for (const Json& child : **list) {
        // The group itself leaves no object, and its own x, y and rotation are not read. Its
        // members are still measured from the drawing's origin, which is passed on unchanged.
        if (text_member(child, "kind") == "group") {
            if (auto ok = flatten_vector_children(context, child, origin_x, origin_y, depth + 1, children); !ok)
                return ok;
            continue;
        }
        auto built = build_object_block(context, child, origin_x, origin_y, 1);
        if (!built) return std::unexpected(built.error());
        children.push_back(std::move(*built));
    }
    return {};
}

// ---- Fill and outline -----------------------------------------------------------

std::optional<double> first_stop_opacity(const Json& stop) { return number_member(stop, "opacity"); }

// Yields one colour per stop, even for a stop without "color", so that colours and positions stay
// paired by index.
std::vector<uint32_t> gradient_stop_colors(const Json& stops) {
    std::vector<uint32_t> out;
    for (const Json& stop : stops) out.push_back(colorref_from_hex(text_member(stop, "color").value_or("")));
    return out;
}

std::vector<int32_t> gradient_stop_positions(const Json& stops) {
    std::vector<int32_t> out;
    for (const Json& stop : stops) {
        // Fractions become whole percentages, so 0.25 gives 25. A stop without an offset counts as
        // 0.
        const auto offset = number_member(stop, "offset");
        out.push_back(offset ? round_to_i32(*offset * 100.0) : 0);
    }
    return out;
}

Status apply_object_paint(const Json& entry, model::DrawingObjAttr& drawing) {
    drawing.fill = model::FillInfo{};
    // Only an object paints: a null or any other value is no fill, not an
    // opaque black one over the text.
    if (const Json* fill = member(entry, "fill"); fill && fill->is_object()) {
        double opacity = std::clamp(number_member(*fill, "opacity").value_or(1.0), 0.0, 1.0);
        auto alpha_of = [](double o) {
            // The stored alpha is transparency, the reverse of opacity: 1.0 gives 0, 0.5 gives 128
            // and 0 gives 255.
            return static_cast<uint8_t>(std::clamp(std::round((1.0 - o) * 255.0), 0.0, 255.0));
        };
        // A "stops" array takes precedence over a plain "color". The fill has a single alpha, so
        // the first stop's opacity, if it has one, replaces that of the fill and applies to the
        // whole gradient.
        if (const Json* stops = member(*fill, "stops"); stops && stops->is_array()) {
            if (!stops->empty())
                if (const auto o = first_stop_opacity(stops->front())) opacity = *o;
            model::GradientFill g;
            g.kind = 1;
            if (const Json* angle = member(*fill, "angle"); angle && angle->is_number()) {
                // Only floating-point angles need rounding. The clamp comes before the cast
                // because converting an out-of-range double to int16_t is undefined.
                const double a = angle->is_number_float() ? std::round(angle->get<double>()) : angle->get<double>();
                g.angle = static_cast<int16_t>(std::clamp(a, -32768.0, 32767.0));
            }
            g.center_x = g.center_y = 0;
            g.step = 50;
            g.step_center = 50;
            g.colors = gradient_stop_colors(*stops);
            g.positions = gradient_stop_positions(*stops);
            drawing.fill.fill_type = model::FillType::Gradient;
            drawing.fill.gradient = std::move(g);
            drawing.fill.alpha = alpha_of(opacity);
        } else if (opacity > 0) {
            drawing.fill.fill_type = model::FillType::Solid;
            drawing.fill.solid =
                model::SolidFill{colorref_from_hex(text_member(*fill, "color").value_or("")), 0xFFFFFFFFu, -1};
            drawing.fill.alpha = alpha_of(opacity);
        }
    }

    drawing.line = model::ShapeBorderLine{};
    if (const Json* stroke = member(entry, "stroke")) {
        const uint32_t color = colorref_from_hex(text_member(*stroke, "color").value_or(""));
        // The width stands on the entry, beside "stroke" and not inside it, and is read only when
        // there is a stroke.
        const auto width = require_number(entry, "strokeWidth");
        if (!width) return std::unexpected(width.error());
        const Json* dash = member(entry, "dash");
        drawing.line.color = color;
        drawing.line.width = round_to_i32(double(px_to_hwpunit(*width)));
        // Only the presence of a dash pattern counts: a non-empty array selects 2, anything else
        // 1. The lengths in the pattern are not used.
        drawing.line.attr = dash && dash->is_array() && !dash->empty() ? 2 : 1;
        drawing.line.outline_style = 0;
    }
    return {};
}

// ---- Paths ----------------------------------------------------------------------

Result<std::vector<double>> read_path_points(const Json& points) {
    std::vector<double> out;
    // No path command takes more than 6 values, so reserving 8 is enough for valid input, and an
    // oversized array does not cause a large allocation up front.
    out.reserve(std::min<size_t>(points.size(), 8));
    for (const Json& v : points) {
        // The type is tested first because get<double>() throws on a value that is not a number.
        if (!v.is_number()) return fail("Invalid point");
        const double d = v.get<double>();
        if (!std::isfinite(d) || std::fabs(d) > kMaxLength) return fail("Invalid point");
        out.push_back(d);
    }
    return out;
}

// Splits the curve in half until it is flat enough. The first half goes to a recursive call and
// the second replaces the arguments for the next turn of the loop, so points are appended in order
// from start to end.
void flatten_cubic_bezier(PathPoint s, PathPoint c1, PathPoint c2, PathPoint e, std::vector<model::Point>& out,
                          uint32_t depth) {
    while (depth < 14) {
        const double dx = e.x - s.x, dy = e.y - s.y;
        const double chord = std::hypot(dx, dy);
        auto distance = [&](PathPoint p) {
            // When start and end coincide, as in a closed loop, the chord has no direction and the
            // division would fail, so the distance from the start is used instead.
            if (chord < 1e-9) return std::hypot(p.x - s.x, p.y - s.y);
            return std::fabs(dx * (p.y - s.y) - dy * (p.x - s.x)) / chord;
        };
        // The tolerance equals 6 HWPUNIT. From (0,0) to (10,0) with control points at (3, 0.05)
        // and (7, 0.05) both distances are 0.05, so the curve becomes a single straight piece.
        if (std::fmax(distance(c1), distance(c2)) <= 0.08) break;
        auto mid = [](PathPoint a, PathPoint b) { return PathPoint{(a.x + b.x) / 2, (a.y + b.y) / 2}; };
        // Repeated midpoints split the cubic exactly: `m` lies on the curve, s, p01, p012, m
        // describe the first half and m, p123, p23, e the second.
        const PathPoint p01 = mid(s, c1), p12 = mid(c1, c2), p23 = mid(c2, e);
        const PathPoint p012 = mid(p01, p12), p123 = mid(p12, p23);
        const PathPoint m = mid(p012, p123);
        flatten_cubic_bezier(s, p01, p012, m, out, depth + 1);
        s = m;
        c1 = p123;
        c2 = p23;
    }
    out.push_back(model::Point{round_to_i32(e.x * 75.0), round_to_i32(e.y * 75.0)});
}

// ---- Text objects ---------------------------------------------------------------

Json single_run_array(Json run) {
    // The array is made explicitly, because with this JSON library braces around a single value
    // may copy the value instead of wrapping it.
    Json out = Json::array();
    out.push_back(std::move(run));
    return out;
}

}  // namespace drel::smart_export

/*
 * Turns drawing objects (lines and connectors, rectangles, groups, charts, OLE objects) into XML
 * elements. An object writer starts its element, adds the attributes while the start tag is still
 * open, then writes the children in a fixed order with the size, position and margins near the
 * end. The building blocks in the first half are shared by these writers. A failed step is handed
 * up at once and leaves its element open, so the writer's output is of no use after an error. A
 * member of a group is marked by `member_level`, which moves its groupLevel attribute behind the
 * object's own attributes. The last two functions build plain text instead of using the writer.
 */
#include "serializer/hwpx/shape_elements.h"

#include <cmath>
#include <cstring>
#include <limits>

#include <fmt/format.h>

#include "base/byte_cursor.h"
#include "base/number_format.h"
#include "parser/hwpx/shape_words.h"
#include "serializer/hwpx/caption.h"
#include "serializer/hwpx/context.h"
#include "serializer/hwpx/fill_brush.h"
#include "serializer/hwpx/losses.h"
#include "serializer/hwpx/text_box.h"
#include "serializer/hwpx/text_tags.h"

namespace drel::serializer::hwpx {

namespace words = drel::hwpx::words;

namespace {

// fmt formats without the locale by default, so no digit grouping can get into an attribute.
template <class T>
std::string dec(T v) {
    return fmt::format("{}", v);
}

// Flags need this helper: dec would print a bool as true or false.
std::string_view flag(bool v) { return v ? "1" : "0"; }

// The size reference word; the height has only paper, page and absolute.
std::string_view size_rel_word(model::SizeRelTo r) {
    return words::word_at(words::kSizeRelTo, static_cast<uint8_t>(r), "ABSOLUTE");
}

void attr(XmlWriter& w, std::string_view name, std::string_view value) { w.attribute(name, value); }

void empty_xy(XmlWriter& w, std::string_view element, int32_t x, int32_t y) {
    w.start_element(element);
    attr(w, "x", dec(x));
    attr(w, "y", dec(y));
    w.end_element();
}

// No caption is a success that writes nothing.
XmlResult write_caption_if(XmlWriter& w, const std::optional<model::Caption>& caption, HwpxWriteContext& ctx) {
    if (!caption) return {};
    return write_caption_xml(w, *caption, ctx);
}

// Size, position, margins, caption, comment: the common tail of objects.
XmlResult write_object_tail(XmlWriter& w, const model::CommonObjAttr& common,
                            const std::optional<model::Caption>& caption, HwpxWriteContext& ctx) {
    if (auto r = write_object_size(w, common); !r) return r;
    if (auto r = write_object_position(w, common); !r) return r;
    if (auto r = write_out_margin(w, common); !r) return r;
    if (auto r = write_caption_if(w, caption, ctx); !r) return r;
    return write_shape_comment(w, common);
}

// An instance id of 0 in the drawing means it has none of its own, and the object's common id
// stands in: 0 and 77 give 77.
std::string instance_text(const model::CommonObjAttr& common, const model::DrawingObjAttr& drawing) {
    return dec(drawing.instance_id != 0 ? drawing.instance_id : common.instance_id);
}

// Puts the eight bytes together lowest first, so the result does not depend on the byte order of
// the machine, and copies the bits instead of casting the pointer. Nothing is checked here: the
// caller must make sure that eight bytes follow `at`.
double read_f64(std::span<const uint8_t> b, size_t at) {
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) bits |= uint64_t(b[at + size_t(i)]) << (8 * i);
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// Six doubles in a row, 48 bytes, in the order in which write_matrix names them e1 to e6.
model::Matrix read_matrix(std::span<const uint8_t> b, size_t at) {
    return {read_f64(b, at), read_f64(b, at + 8), read_f64(b, at + 16), read_f64(b, at + 24), read_f64(b, at + 32),
            read_f64(b, at + 40)};
}

}  // namespace

void write_attrs(XmlWriter& w, const TagAttrs& attrs) {
    for (const auto& [name, value] : attrs) w.attribute(name, value);
}

// For a group member groupLevel is held back here and must be supplied by end_member_tag; calling
// only one of the two would drop the attribute or write it twice. Without a member level it keeps
// its place in the head.
void write_head_attrs(XmlWriter& w, const TagAttrs& head, std::optional<uint16_t> member_level) {
    for (const auto& [name, value] : head)
        if (!member_level || name != "groupLevel") w.attribute(name, value);
}

// Has to come after the object's own attributes and before the first child, since a start tag
// takes no attributes once a child has begun.
void end_member_tag(XmlWriter& w, std::optional<uint16_t> member_level) {
    if (member_level) w.attribute("groupLevel", dec(*member_level));
}

// ---- building blocks ----

TagAttrs object_head_attributes(const model::CommonObjAttr& common, std::string group_level,
                                std::string instance_id) {
    // The numbering kind is not a field of its own but is taken out of the attribute bits.
    const uint32_t numbering = numbering_kind(common.attr);
    TagAttrs a;
    // Ten matches the number of attributes below. Their order here is their order in the element,
    // and write_head_attrs finds groupLevel by its exact name.
    a.reserve(10);
    a.emplace_back("id", dec(common.instance_id));
    a.emplace_back("zOrder", dec(common.z_order));
    a.emplace_back("numberingType", std::string(words::word_at(words::kNumberingType, numbering, "NONE")));
    a.emplace_back("textWrap",
                   std::string(words::word_at(words::kTextWrap, static_cast<uint8_t>(common.text_wrap), "SQUARE")));
    a.emplace_back("textFlow", std::string(words::word_at(words::kTextFlow, common.text_flow, "BOTH_SIDES")));
    a.emplace_back("lock", "0");
    a.emplace_back("dropcapstyle", "None");
    a.emplace_back("href", "");
    a.emplace_back("groupLevel", std::move(group_level));
    a.emplace_back("instid", std::move(instance_id));
    return a;
}

XmlResult write_object_size(XmlWriter& w, const model::CommonObjAttr& common) {
    w.start_element("hp:sz");
    attr(w, "width", dec(common.width));
    attr(w, "widthRelTo", size_rel_word(common.width_rel_to));
    attr(w, "height", dec(common.height));
    attr(w, "heightRelTo", size_rel_word(common.height_rel_to));
    attr(w, "protect", flag(model::object_protects_size(common)));
    w.end_element();
    return {};
}

XmlResult write_object_position(XmlWriter& w, const model::CommonObjAttr& c) {
    w.start_element("hp:pos");
    attr(w, "treatAsChar", flag(c.treat_as_char));
    attr(w, "affectLSpacing", flag(model::object_affects_line_spacing(c)));
    attr(w, "flowWithText", flag(c.flow_with_text));
    attr(w, "allowOverlap", flag(c.allow_overlap));
    // Any value other than 0 counts as holding the anchor; the number itself is not written.
    attr(w, "holdAnchorAndSO", flag(c.prevent_page_break != 0));
    attr(w, "vertRelTo", words::word_at(words::kVertRelTo, static_cast<uint8_t>(c.vert_rel_to), "PAPER"));
    attr(w, "horzRelTo", words::word_at(words::kHorzRelTo, static_cast<uint8_t>(c.horz_rel_to), "PAPER"));
    attr(w, "vertAlign", words::word_at(words::kVertAlign, static_cast<uint8_t>(c.vert_align), "TOP"));
    attr(w, "horzAlign", words::word_at(words::kHorzAlign, static_cast<uint8_t>(c.horz_align), "LEFT"));
    // Offsets are written as unsigned 32-bit numbers, so -100 becomes 4294967196. Whoever reads
    // them has to turn them back into signed values.
    attr(w, "vertOffset", dec(static_cast<uint32_t>(c.vertical_offset)));
    attr(w, "horzOffset", dec(static_cast<uint32_t>(c.horizontal_offset)));
    w.end_element();
    return {};
}

// The array runs left, right, top, bottom. Unlike the offsets above, margins are written as signed
// 16-bit numbers, so a stored 65535 comes out as -1.
XmlResult write_out_margin(XmlWriter& w, const model::CommonObjAttr& c) {
    w.start_element("hp:outMargin");
    attr(w, "left", dec(static_cast<int16_t>(c.margins[0])));
    attr(w, "right", dec(static_cast<int16_t>(c.margins[1])));
    attr(w, "top", dec(static_cast<int16_t>(c.margins[2])));
    attr(w, "bottom", dec(static_cast<int16_t>(c.margins[3])));
    w.end_element();
    return {};
}

// An empty description writes no element at all, not an empty one.
XmlResult write_shape_comment(XmlWriter& w, const model::CommonObjAttr& c) {
    if (c.description.empty()) return {};
    w.start_element("hp:shapeComment");
    w.text(c.description);
    w.end_element();
    return {};
}

// Writes the placement and transform elements as children of the object that is open in `w`; the
// object's attributes must therefore be complete before this call.
XmlResult write_shape_component(XmlWriter& w, const model::ShapeComponent& sc) {
    empty_xy(w, "hp:offset", sc.offset_x, sc.offset_y);
    w.start_element("hp:orgSz");
    attr(w, "width", dec(sc.org_width));
    attr(w, "height", dec(sc.org_height));
    w.end_element();
    w.start_element("hp:curSz");
    attr(w, "width", dec(sc.cur_width));
    attr(w, "height", dec(sc.cur_height));
    w.end_element();
    w.start_element("hp:flip");
    attr(w, "horizontal", flag(sc.horz_flip));
    attr(w, "vertical", flag(sc.vert_flip));
    w.end_element();
    w.start_element("hp:rotationInfo");
    attr(w, "angle", dec(sc.rotation));
    attr(w, "centerX", dec(sc.rotation_center_x));
    attr(w, "centerY", dec(sc.rotation_center_y));
    attr(w, "rotateimage", flag(sc.rotate_image));
    w.end_element();
    return write_rendering_info(w, sc);
}

// The block holds a two-byte count, lowest byte first, then the translation matrix at 2, then `n`
// pairs of 96 bytes from 50 on. One pair needs 146 bytes, two need 242. A shorter block is refused
// as a whole, and bytes after the last pair are ignored.
std::optional<RenderingMatrices> parse_rendering_info(std::span<const uint8_t> b) {
    // The count and the translation take 2 + 48 = 50 bytes. This check comes first because the
    // next line already reads the count.
    if (b.size() < 50) return std::nullopt;
    const size_t n = size_t(b[0]) | (size_t(b[1]) << 8);
    if (b.size() < 50 + 96 * n) return std::nullopt;
    RenderingMatrices m;
    m.translation = read_matrix(b, 2);
    m.pairs.reserve(n);
    // In each pair the scale matrix comes first and the rotation matrix 48 bytes after it, which
    // is also the order in which they are written.
    for (size_t i = 0; i < n; ++i) m.pairs.emplace_back(read_matrix(b, 50 + 96 * i), read_matrix(b, 50 + 96 * i + 48));
    return m;
}

XmlResult write_rendering_info(XmlWriter& w, const model::ShapeComponent& sc) {
    auto parsed = parse_rendering_info(sc.raw_matrix);
    // An unreadable block is replaced by default matrices with one scale and rotation pair. A
    // readable block with a count of 0 is kept as it is and yields the translation alone.
    if (!parsed) parsed = RenderingMatrices{model::Matrix{}, {{model::Matrix{}, model::Matrix{}}}};
    w.start_element("hp:renderingInfo");
    if (auto r = write_matrix(w, "hc:transMatrix", parsed->translation); !r) return r;
    for (const auto& [scale, rotation] : parsed->pairs) {
        if (auto r = write_matrix(w, "hc:scaMatrix", scale); !r) return r;
        if (auto r = write_matrix(w, "hc:rotMatrix", rotation); !r) return r;
    }
    w.end_element();
    return {};
}

// Whole values are written without a fraction, so 1.0 gives 1, and -0.0 gives 0 because it passes
// through an integer. Fractions, infinities and NaN go to the float formatter.
std::string matrix_value_text(double v) {
    if (std::isfinite(v) && std::trunc(v) == v) {
        // Whole: a 64-bit integer, saturating at both bounds.
        constexpr double kTop = 9223372036854775808.0;  // 2^63
        // 2^63 itself no longer fits a 64-bit integer, and converting it would be undefined, hence
        // "at or above" here. The lower bound -2^63 does fit, so below it is tested with a plain
        // "less than".
        if (v >= kTop) return dec(std::numeric_limits<int64_t>::max());
        if (v < -kTop) return dec(std::numeric_limits<int64_t>::min());
        return dec(static_cast<int64_t>(v));
    }
    // Fractions are narrowed to float first, which leaves about seven significant digits of the
    // stored double.
    return base::format_f32(static_cast<float>(v));
}

std::array<std::string, 6> matrix_value_texts(const model::Matrix& m) {
    return {matrix_value_text(m.a), matrix_value_text(m.b), matrix_value_text(m.c),
            matrix_value_text(m.d), matrix_value_text(m.e), matrix_value_text(m.f)};
}

XmlResult write_matrix(XmlWriter& w, std::string_view element, const model::Matrix& m) {
    static constexpr std::string_view kNames[6] = {"e1", "e2", "e3", "e4", "e5", "e6"};
    const auto texts = matrix_value_texts(m);
    w.start_element(element);
    for (size_t i = 0; i < 6; ++i) attr(w, kNames[i], texts[i]);
    w.end_element();
    return {};
}

// Each of these names its own default word, so the word for an unknown code depends on the
// attribute and not on a common rule.
std::string_view line_style_word(uint32_t code) { return words::word_at(words::kLineStyle, code, "SOLID"); }
std::string_view end_cap_word(uint32_t code) { return words::word_at(words::kEndCap, code, "ROUND"); }
std::string_view arrow_style_word(uint32_t code) { return words::word_at(words::kArrowStyle, code, "NORMAL"); }
std::string_view arrow_size_word(uint32_t code) { return words::word_at(words::kArrowSize, code, "SMALL_SMALL"); }
std::string_view shadow_type_word(uint32_t code) { return words::word_at(words::kShadowType, code, "NONE"); }

// Unpacks one 32-bit word: style in bits 0 to 5, end cap in 6 to 9, head and tail arrow in 10 to
// 15 and 16 to 21, their sizes in 22 to 25 and 26 to 29. The fill flags run the other way round,
// tail in bit 30 and head in bit 31. So 0x40000041 means style 1, end cap 1 and a filled tail.
XmlResult write_line_shape(XmlWriter& w, const model::ShapeBorderLine& line) {
    const uint32_t a = line.attr;
    w.start_element("hp:lineShape");
    attr(w, "color", format_hwpx_color(line.color));
    attr(w, "width", dec(line.width));
    attr(w, "style", line_style_word(a & 0x3F));
    attr(w, "endCap", end_cap_word((a >> 6) & 0xF));
    attr(w, "headStyle", arrow_style_word((a >> 10) & 0x3F));
    attr(w, "tailStyle", arrow_style_word((a >> 16) & 0x3F));
    attr(w, "headfill", flag((a >> 31) & 1));
    attr(w, "tailfill", flag((a >> 30) & 1));
    attr(w, "headSz", arrow_size_word((a >> 22) & 0xF));
    attr(w, "tailSz", arrow_size_word((a >> 26) & 0xF));
    attr(w, "outlineStyle", words::word_at(words::kOutlineStyle, line.outline_style, "NORMAL"));
    attr(w, "alpha", "0");
    w.end_element();
    return {};
}

XmlResult write_shadow(XmlWriter& w, const model::ShapeShadow& s) {
    // Only an all-zero shadow is left out. One of kind 0 with, say, an offset of 100 is still
    // written, so that its values are kept.
    if (s.kind == 0 && s.color == 0 && s.offset_x == 0 && s.offset_y == 0 && s.alpha == 0) return {};
    w.start_element("hp:shadow");
    attr(w, "type", shadow_type_word(s.kind));
    attr(w, "color", format_hwpx_color(s.color));
    attr(w, "offsetX", dec(s.offset_x));
    attr(w, "offsetY", dec(s.offset_y));
    attr(w, "alpha", dec(s.alpha));
    w.end_element();
    return {};
}

// ---- whole objects ----

XmlResult write_line_object(XmlWriter& w, const model::LineShape& line, HwpxWriteContext& ctx,
                            std::optional<uint16_t> member_level) {
    const auto& d = line.drawing;
    // Having a connector decides more than the element name: it adds the type attribute, changes
    // the prefix of the end points from hc to hp, and brings in the connected objects and the
    // control points.
    const bool connector = line.connector.has_value();
    w.start_element(connector ? "hp:connectLine" : "hp:line");
    write_head_attrs(w, object_head_attributes(line.common, dec(d.component.group_level), instance_text(line.common, d)),
                     member_level);
    if (connector) attr(w, "type", words::word_at(words::kConnectorType, line.connector->kind, "STRAIGHT_NOARROW"));
    attr(w, "isReverseHV", flag(line.is_reverse_hv));
    end_member_tag(w, member_level);
    if (auto r = write_shape_component(w, d.component); !r) return r;
    if (auto r = write_line_shape(w, d.line); !r) return r;
    if (auto r = write_fill_brush(w, d.fill, ctx); !r) return r;
    if (auto r = write_shadow(w, d.shadow); !r) return r;
    if (!connector) {
        empty_xy(w, "hc:startPt", line.start.x, line.start.y);
        empty_xy(w, "hc:endPt", line.end.x, line.end.y);
    } else {
        const auto& c = *line.connector;
        // Connector ends carry the id and index of the object they are attached to besides their
        // position, so empty_xy does not suffice for them.
        auto end_point = [&](std::string_view element, model::Point p, uint32_t subject, uint32_t index) {
            w.start_element(element);
            attr(w, "x", dec(p.x));
            attr(w, "y", dec(p.y));
            attr(w, "subjectIDRef", dec(subject));
            attr(w, "subjectIdx", dec(index));
            w.end_element();
        };
        end_point("hp:startPt", line.start, c.start_subject_id, c.start_subject_index);
        end_point("hp:endPt", line.end, c.end_subject_id, c.end_subject_index);
        // Without control points the list element is left out altogether.
        if (!c.control_points.empty()) {
            w.start_element("hp:controlPoints");
            for (const auto& p : c.control_points) {
                w.start_element("hp:point");
                attr(w, "x", dec(p.x));
                attr(w, "y", dec(p.y));
                attr(w, "type", dec(p.kind));
                w.end_element();
            }
            w.end_element();
        }
    }
    if (auto r = write_object_tail(w, line.common, d.caption, ctx); !r) return r;
    w.end_element();
    return {};
}

// The children run from the transform through line, fill and shadow to the text, the corners and
// the common tail. `ratio` is the one attribute a rectangle adds to the shared head.
XmlResult write_rect_object(XmlWriter& w, const model::RectangleShape& rect, HwpxWriteContext& ctx,
                            std::optional<uint16_t> member_level) {
    const auto& d = rect.drawing;
    w.start_element("hp:rect");
    write_head_attrs(w, object_head_attributes(rect.common, dec(d.component.group_level), instance_text(rect.common, d)),
                     member_level);
    attr(w, "ratio", dec(rect.round_ratio));
    end_member_tag(w, member_level);
    if (auto r = write_shape_component(w, d.component); !r) return r;
    if (auto r = write_line_shape(w, d.line); !r) return r;
    if (auto r = write_fill_brush(w, d.fill, ctx); !r) return r;
    if (auto r = write_shadow(w, d.shadow); !r) return r;
    // A text box without paragraphs is treated like no text box.
    if (d.text_box && !d.text_box->paragraphs.empty())
        if (auto r = write_draw_text(w, *d.text_box, ctx); !r) return r;
    static constexpr std::string_view kCorners[4] = {"hc:pt0", "hc:pt1", "hc:pt2", "hc:pt3"};
    // Corner i is made of x[i] and y[i]; the two arrays are parallel and all four corners are
    // always written.
    for (size_t i = 0; i < 4; ++i) empty_xy(w, kCorners[i], rect.x[i], rect.y[i]);
    if (auto r = write_object_tail(w, rect.common, d.caption, ctx); !r) return r;
    w.end_element();
    return {};
}

// Returns with the container still open, so that the members can be written next;
// write_container_tail must follow to close it. The head states level 0, which a nested group
// replaces with its `member_level`.
XmlResult write_container_head(XmlWriter& w, const model::GroupShape& group, std::optional<uint16_t> member_level) {
    w.start_element("hp:container");
    write_head_attrs(w, object_head_attributes(group.common, "0", dec(group.common.instance_id)), member_level);
    end_member_tag(w, member_level);
    return write_shape_component(w, group.component);
}

XmlResult write_container_tail(XmlWriter& w, const model::GroupShape& group, HwpxWriteContext& ctx) {
    if (auto r = write_object_tail(w, group.common, group.caption, ctx); !r) return r;
    // The head may have been written into another writer: then the end tag
    // is written as text.
    if (w.depth() > 0) w.end_element();
    else w.raw("</hp:container>");
    return {};
}

// A chart has no transform, line, caption or comment here, which is why it calls the three tail
// steps itself instead of write_object_tail, and why it needs no context.
XmlResult write_chart_object(XmlWriter& w, const model::CommonObjAttr& common, std::string_view chart_ref,
                             std::optional<uint16_t> member_level) {
    w.start_element("hp:chart");
    write_head_attrs(w, object_head_attributes(common, "0", dec(common.instance_id)), member_level);
    attr(w, "chartIDRef", chart_ref);
    end_member_tag(w, member_level);
    if (auto r = write_object_size(w, common); !r) return r;
    if (auto r = write_object_position(w, common); !r) return r;
    if (auto r = write_out_margin(w, common); !r) return r;
    w.end_element();
    return {};
}

XmlResult write_ole_object(XmlWriter& w, const model::OleShape& ole, HwpxWriteContext& ctx,
                           std::optional<uint16_t> member_level) {
    // Checked before the element is started, so a refused object leaves nothing behind in the
    // writer. Narrowed to 16 bits, 65537 would become 1 and name the data of another object.
    if (ole.bin_data_id > 0xFFFF)
        return std::unexpected(SerializeError::xml_write(
            fmt::format("<hp:ole> bin_data_id={} u16 범위 초과 — 절단 오참조 방지", ole.bin_data_id)));
    std::string ref;
    // Id 0 means no data and leaves the reference empty. Any other id has to be registered in the
    // context beforehand, or the write fails.
    if (ole.bin_data_id != 0) {
        auto id = lookup_bin_item_id(ctx, static_cast<uint16_t>(ole.bin_data_id));
        if (!id)
            return std::unexpected(SerializeError::xml_write(
                fmt::format("<hp:ole> binaryItemIDRef 미등록 bin_data_id={} (BinDataContent 누락)", ole.bin_data_id)));
        ref = std::move(*id);
    }
    const auto& d = ole.drawing;
    w.start_element("hp:ole");
    // The object's own instance id when it has one (the reader keeps instid
    // there), else its id.
    const uint32_t instance = d.instance_id != 0 ? d.instance_id : ole.common.instance_id;
    write_head_attrs(w, object_head_attributes(ole.common, "0", dec(instance)), member_level);
    attr(w, "objectType", "UNKNOWN");
    attr(w, "binaryItemIDRef", ref);
    attr(w, "hasMoniker", "0");
    attr(w, "drawAspect", words::word_at(words::kDrawAspect, ole.object_kind, "CONTENT"));
    attr(w, "eqBaseLine", "0");
    end_member_tag(w, member_level);
    if (auto r = write_shape_component(w, d.component); !r) return r;
    // The extent stands between the transform and the line. Fill and shadow are not written for an
    // OLE object, even if its drawing holds them.
    empty_xy(w, "hc:extent", ole.extent_x, ole.extent_y);
    if (auto r = write_line_shape(w, d.line); !r) return r;
    if (auto r = write_object_tail(w, ole.common, d.caption, ctx); !r) return r;
    w.end_element();
    return {};
}

// Appends to `out` without clearing it, so the caller can collect several lists in one string and
// has to place the text inside an open element.
void point_list_text(std::string& out, std::span<const model::Point> points) {
    for (const auto& p : points) TextTag(out, "hc:pt").attr("x", dec(p.x)).attr("y", dec(p.y)).close_empty();
}

// Joins neighbouring points, so four points give three segments, and none or a single point gives
// an empty text. Kind k belongs to the segment from point k to k + 1: 0 is a line, and any other
// or a missing kind is a curve. Four points with kinds 0 and 1 give LINE, CURVE, CURVE.
std::string curve_segments_text(std::span<const model::Point> points, std::span<const uint8_t> kinds) {
    std::string out;
    // Adding 1 to `k`, not subtracting 1 from the size, keeps an empty list from wrapping round to
    // a huge bound.
    for (size_t k = 0; k + 1 < points.size(); ++k) {
        const bool line = k < kinds.size() && kinds[k] == 0;
        TextTag(out, "hp:seg")
            .attr("type", line ? "LINE" : "CURVE")
            .attr("x1", dec(points[k].x))
            .attr("y1", dec(points[k].y))
            .attr("x2", dec(points[k + 1].x))
            .attr("y2", dec(points[k + 1].y))
            .close_empty();
    }
    return out;
}

}  // namespace drel::serializer::hwpx

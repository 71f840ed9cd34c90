/*
 * Writes a diagram's layout definition as XML, with the positions worked out in advance for each
 * item count. write_smartart_layout_definition emits a dgm:choose whose first branch is the saved
 * diagram, then branches for the other counts from 1 to 24 and an overflow grid for the rest. For
 * another count the item list is cut or padded, placed by layout_smartart_variant and written by
 * write_smartart_layout_body. Positions are fractions of the frame, so they follow its size. The
 * branches take style labels and a font size limit from the saved shapes, which are passed along
 * as the reference.
 */
#include "docx/smart_art/layout_definition.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include <fmt/format.h>

#include "docx/smart_art/catalogue.h"
#include "docx/smart_art/text_fit.h"
#include "docx/values.h"
#include "docx/xml_write.h"

namespace tressel::docx {

namespace {

// 1 / 12,700, as a point has 12,700 EMU.
constexpr float kOneEmuPt = 7.874016e-05f;
// The same ceiling as the frame clamp in layout_smartart_nodes, and the two must agree: in a
// 30,000 point frame the shapes are placed within 20,000, so one spanning that width must get the
// fraction 1, not 0.67.
constexpr float kMaxReference = 20000;
constexpr size_t kCountBranches = 24;

// The overflow branch, up to the style label of its node.
constexpr std::string_view kOverflowStart =
    "<dgm:else name=\"overflow\"><dgm:constrLst>"
    "<dgm:constr type=\"l\" for=\"ch\" forName=\"overflow-grid\" val=\"0\"/>"
    "<dgm:constr type=\"t\" for=\"ch\" forName=\"overflow-grid\" val=\"0\"/>"
    "<dgm:constr type=\"w\" for=\"ch\" forName=\"overflow-grid\" refType=\"w\" fact=\"1\"/>"
    "<dgm:constr type=\"h\" for=\"ch\" forName=\"overflow-grid\" refType=\"h\" fact=\"1\"/>"
    "</dgm:constrLst><dgm:layoutNode name=\"overflow-grid\"><dgm:alg type=\"snake\">"
    "<dgm:param type=\"grDir\" val=\"tL\"/><dgm:param type=\"flowDir\" val=\"row\"/></dgm:alg>"
    "<dgm:shape r:blip=\"\"><dgm:adjLst/></dgm:shape><dgm:presOf/><dgm:constrLst>"
    "<dgm:constr type=\"w\" for=\"ch\" forName=\"overflow-node\" refType=\"w\"/>"
    "<dgm:constr type=\"h\" for=\"ch\" forName=\"overflow-node\" refType=\"h\"/></dgm:constrLst><dgm:ruleLst/>"
    "<dgm:forEach name=\"overflow-items\" axis=\"des\" ptType=\"node\">";
// Closes the overflow node, whose start tag is written between the two strings, then the forEach,
// the grid node and the else branch opened by the first string.
constexpr std::string_view kOverflowEnd =
    "<dgm:alg type=\"tx\"/><dgm:shape type=\"roundRect\" r:blip=\"\"><dgm:adjLst/></dgm:shape>"
    "<dgm:presOf axis=\"self\" ptType=\"node\"/><dgm:constrLst><dgm:constr type=\"primFontSz\" val=\"12\"/>"
    "</dgm:constrLst><dgm:ruleLst/></dgm:layoutNode></dgm:forEach></dgm:layoutNode></dgm:else>";

bool no_fill(const SmartArtShape& s) { return s.fill.kind == SmartArtColorRef::NoColor; }

// measure / min(reference, 20000); 0 for a reference that is not a finite
// number of at least one point.
float factor(float measure, float reference) {
    if (!std::isfinite(reference) || reference < 1) return 0;
    return measure / std::min(reference, kMaxReference);
}

// Zero, negative and NaN sizes all become one EMU.
float at_least_one_emu(float v) { return std::isnan(v) || v < kOneEmuPt ? kOneEmuPt : v; }
// NaN fails the comparison and so gives the minimum as well.
float at_least_margin(float v) { return v >= 0.001f ? v : 0.001f; }

struct ConstraintBox {
    float x, y, w, h;
};

// The box the constraints place: sizes at least one EMU, a line laid flat
// along the x axis about its centre.
ConstraintBox constraint_box(const SmartArtShape& s) {
    ConstraintBox b{s.x, s.y, at_least_one_emu(s.width), at_least_one_emu(s.height)};
    if (s.preset == "line") {
        // A 30 by 40 line has length 50: x moves by (30 - 50) / 2 = -10 and y by almost 20, which
        // leaves the centre at (15, 20).
        const float length = std::hypot(b.w, b.h);
        b.x += (b.w - length) / 2;
        b.y += (b.h - 0.01f) / 2;
        b.w = at_least_one_emu(length);
        b.h = 0.01f;
    }
    return b;
}

void write_constraint(std::string& out, std::string_view type, std::string_view name, std::string_view ref,
                      float fact) {
    fmt::format_to(std::back_inserter(out),
                   "<dgm:constr type=\"{}\" for=\"ch\" forName=\"{}\" refType=\"{}\" fact=\"{}\" op=\"equ\"/>", type,
                   name, ref, format_shortest_plain(fact));
}

// The style label of a branch's shape: its own index in the saved branch,
// else the reference shape that shows the same thing in the same preset.
size_t style_label_index(const SmartArtShape& s, size_t k, bool own, std::span<const SmartArtShape> reference) {
    // Labels are numbered by the saved shapes, so a shape of another branch has to borrow the
    // index of one of them. A shape without an item, such as a connector, looks for a saved one of
    // its preset that has no item either.
    if (own) return k;
    for (size_t j = 0; j < reference.size(); ++j) {
        const SmartArtShape& r = reference[j];
        if (r.preset != s.preset) continue;
        if (s.item ? (r.item && *r.item == *s.item) : !r.item) return j;
    }
    // Next choice is a saved shape of the same preset that has a fill, whatever item it shows;
    // failing that, label 0.
    for (size_t j = 0; j < reference.size(); ++j)
        if (reference[j].preset == s.preset && !no_fill(reference[j])) return j;
    return 0;
}

// Is item i shown alone: a shape of its own (not a transition) with exactly
// its text as the one line.
std::vector<bool> items_shown_alone(std::span<const doc::SmartArtItem> items, std::span<const SmartArtShape> shapes) {
    // Starting from false, an item that no shape shows counts as not alone. So does one that
    // appears only as a line in its ancestor's shape, or whose own shape also lists descendants.
    std::vector<bool> alone(items.size(), false);
    for (const SmartArtShape& s : shapes)
        if (s.item && *s.item < items.size() && !s.transition && s.lines.size() == 1 &&
            s.lines[0].text == items[*s.item].text)
            alone[*s.item] = true;
    return alone;
}

}  // namespace

// Leaves the dgm:if open: the caller writes the body and the closing tag. The des axis counts
// nodes at all depths, which is why `count` is the length of the flat item list.
void write_smartart_count_condition(std::string& out, size_t count, std::string_view name) {
    out += "<dgm:if name=\"";
    append_escaped_xml(out, name);
    fmt::format_to(std::back_inserter(out), "\" axis=\"des\" ptType=\"node\" func=\"cnt\" op=\"equ\" val=\"{}\">",
                   count);
}

void write_smartart_layout_body(std::string& out, const SmartArtLayoutBodyContext& context,
                                std::span<const SmartArtShape> shapes, std::string_view prefix) {
    const float W = context.width, H = context.height;
    std::vector<std::string> names;
    names.reserve(shapes.size());
    // Constraints find their nodes by these names, and the prefix keeps the branches apart, as in
    // n3-mirn-shape-0.
    for (size_t k = 0; k < shapes.size(); ++k) names.push_back(fmt::format("{}mirn-shape-{}", prefix, k));

    out += "<dgm:constrLst>";
    for (size_t k = 0; k < shapes.size(); ++k) {
        // Left is a fraction of the frame's width and top one of its height, so position and size
        // stretch together when the frame changes.
        const ConstraintBox b = constraint_box(shapes[k]);
        write_constraint(out, "w", names[k], "w", factor(b.w, W));
        write_constraint(out, "h", names[k], "h", factor(b.h, H));
        write_constraint(out, "l", names[k], "w", factor(b.x, W));
        write_constraint(out, "t", names[k], "h", factor(b.y, H));
    }
    out += "</dgm:constrLst>";

    // The saved branch shows the reference set itself: its size is known.
    const bool own = prefix.empty();
    const float branch_size = own ? context.reference_size : fit_smartart_font_size(shapes);
    // Takes the smaller of the branch's own fit and the reference, so a fit of 18 against a
    // reference of 14 gives 14. NaN is tested first because std::min would return it when it is
    // the first argument.
    float size = std::isnan(branch_size) ? context.reference_size : std::min(branch_size, context.reference_size);
    const bool grouped = context.layout == doc::SmartArtLayout::GroupedList;
    if (grouped) size = smartart_child_font_size(size);
    const std::string size_text = format_shortest_plain(size);
    const std::string_view align = grouped ? "l" : "ctr";
    const std::string fixed_margin = format_shortest_plain(0.001f);

    for (size_t k = 0; k < shapes.size(); ++k) {
        const SmartArtShape& s = shapes[k];
        const std::string_view pt = s.transition ? "parTrans" : "node";
        // st is one-based: item 2 is selected with st="3". A shape without an item loops over the
        // first point, so that it still gets its node.
        const uint64_t start = s.item ? static_cast<uint64_t>(*s.item) + 1 : 1;
        fmt::format_to(std::back_inserter(out),
                       "<dgm:forEach name=\"{0}-source\" axis=\"des\" ptType=\"{1}\" st=\"{2}\" cnt=\"1\">"
                       "<dgm:layoutNode name=\"{0}\" styleLbl=\"mirn-shape-{3}\"><dgm:alg type=\"tx\">"
                       "<dgm:param type=\"parTxLTRAlign\" val=\"{4}\"/><dgm:param type=\"txAnchorVert\" val=\"mid\"/>"
                       "<dgm:param type=\"txAnchorVertCh\" val=\"mid\"/></dgm:alg>",
                       names[k], pt, start, style_label_index(s, k, own, context.reference), align);
        const XmlAttribute shape_attrs[] = {{"type", s.preset}, {"r:blip", ""}};
        write_xml_start_tag(out, "dgm:shape", shape_attrs);
        out += "<dgm:adjLst>";
        // The guide is held in 100,000ths and written as a plain fraction: 25000 becomes 0.25.
        if (s.adjust)
            fmt::format_to(std::back_inserter(out), "<dgm:adj idx=\"1\" val=\"{}\"/>",
                           format_shortest_plain(static_cast<double>(*s.adjust) / 100000.0));
        out += "</dgm:adjLst></dgm:shape>";
        // A shape whose text was moved to an overlay has an item but no lines, and axis "none"
        // keeps the text from appearing in both. One line means the item alone; more mean its
        // descendants are shown with it.
        if (!s.item || s.lines.empty())
            out += "<dgm:presOf axis=\"none\"/>";
        else
            fmt::format_to(std::back_inserter(out), "<dgm:presOf axis=\"{}\" ptType=\"{}\"/>",
                           s.lines.size() == 1 ? "self" : "desOrSelf", pt);
        fmt::format_to(std::back_inserter(out), "<dgm:constrLst><dgm:constr type=\"primFontSz\" val=\"{}\"/>",
                       size_text);
        std::string margins[4] = {fixed_margin, fixed_margin, fixed_margin, fixed_margin};
        if (grouped) {
            // 0.29289323 is 1 - sqrt(1/2). For a 120 by 60 shape c is 60 / 6 * 0.2929 = 2.93, so
            // text starting 12 points in from the left gets a margin of 9.07. Results that would
            // reach zero or less are lifted to the minimum.
            const float c = std::fmin(s.width, s.height) / 6 * 0.29289323f;
            margins[0] = format_shortest_plain(at_least_margin(s.text_x - s.x - c));
            margins[1] = format_shortest_plain(at_least_margin(s.x + s.width - c - s.text_x - s.text_width));
            margins[2] = format_shortest_plain(at_least_margin(s.text_y - s.y - c));
            margins[3] = format_shortest_plain(at_least_margin(s.y + s.height - s.text_y - s.text_height));
        }
        static constexpr std::string_view kMargins[] = {"lMarg", "rMarg", "tMarg", "bMarg"};
        for (size_t m = 0; m < 4; ++m)
            fmt::format_to(std::back_inserter(out), "<dgm:constr type=\"{}\" val=\"{}\" op=\"equ\"/>", kMargins[m],
                           margins[m]);
        out += "</dgm:constrLst><dgm:ruleLst/></dgm:layoutNode></dgm:forEach>";
    }
}

// Shrinking keeps the first items with their levels; growing appends level-0 items reading "Text".
std::vector<doc::SmartArtItem> resize_smartart_items(std::vector<doc::SmartArtItem> items, size_t count) {
    if (items.size() > count) items.resize(count);
    while (items.size() < count) items.push_back({"Text", 0, {}});
    return items;
}

std::vector<SmartArtShape> layout_smartart_variant(const doc::SmartArtSpec& spec, float width, float height) {
    std::vector<SmartArtShape> shapes = layout_smartart_nodes(spec, width, height);
    // First attempt, with the real levels. It is returned if each item has a shape of its own,
    // which also holds for an empty list.
    std::vector<bool> alone = items_shown_alone(spec.items, shapes);
    if (std::ranges::all_of(alone, [](bool b) { return b; })) return shapes;

    // Second attempt: with all levels at 0, smartart_node_lines finds no deeper items to fold into
    // a shape.
    doc::SmartArtSpec flat = spec;
    for (doc::SmartArtItem& item : flat.items) item.level = 0;
    shapes = layout_smartart_nodes(flat, width, height);
    alone = items_shown_alone(flat.items, shapes);
    std::vector<size_t> missing;
    for (size_t i = 0; i < alone.size(); ++i)
        if (!alone[i]) missing.push_back(i);
    if (missing.empty()) return shapes;

    // Some items still lack a shape of their own, so the drawing is squeezed into the top 65
    // percent to free the bottom for them. The text rectangles are scaled too, as they are in
    // frame coordinates and would otherwise stay behind.
    for (SmartArtShape& s : shapes) {
        s.y *= 0.65f;
        s.height *= 0.65f;
        s.text_y *= 0.65f;
        s.text_height *= 0.65f;
    }
    const size_t cols = std::min<size_t>(missing.size(), 4);
    // Rounds up: 5 missing items give 4 columns and 2 rows.
    const size_t rows = (missing.size() + cols - 1) / cols;
    const float fcols = static_cast<float>(cols), frows = static_cast<float>(rows);
    // The 4 and 2 points taken off are the gaps between cells. In a 400 by 400 frame with 4
    // columns and 2 rows, a cell is 96 by 58.
    const float cw = width / fcols - 4;
    const float ch = 0.3f * height / frows - 2;
    for (size_t v = 0; v < missing.size(); ++v) {
        const size_t i = missing[v];
        SmartArtShape s;
        s.preset = "rect";
        s.item = i;
        s.lines = {{flat.items[i].text, false}};
        s.x = static_cast<float>(v % cols) * width / fcols;
        // The grid covers 0.68 to 0.98 of the height. In that frame v = 4 falls in column 0, row
        // 1, at 60 + 272 = 332. The row comes from an integer division, which has to happen before
        // the cast to float.
        s.y = static_cast<float>(v / cols) * 0.3f * height / frows + 0.68f * height;
        s.width = cw;
        s.height = ch;
        s.text_x = s.x + 0.06f * cw;
        s.text_y = s.y + 0.06f * ch;
        s.text_width = 0.88f * cw;
        s.text_height = 0.88f * ch;
        // The accent follows the item's index, not its place in the grid.
        s.fill = {SmartArtColorRef::Accent, 0, static_cast<uint32_t>(i % 6) + 1};
        s.line = {SmartArtColorRef::Light, 0, 1};
        shapes.push_back(std::move(s));
    }
    return shapes;
}

std::string write_smartart_layout_definition(const doc::SmartArtSpec& spec, float width, float height,
                                             std::span<const SmartArtShape> shapes, std::string_view unique_id) {
    const SmartArtLayoutRow& row = smartart_layout_row(spec.layout);
    std::string out = xml_declaration();
    out +=
        "<dgm:layoutDef xmlns:dgm=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\" "
        "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" uniqueId=\"";
    append_escaped_xml(out, unique_id);
    out += "\">";
    const XmlAttribute title{"val", std::string(row.display_name)};
    write_xml_empty_element(out, "dgm:title", {&title, 1});
    const XmlAttribute desc{"val", std::string(smartart_layout_description(spec.layout))};
    write_xml_empty_element(out, "dgm:desc", {&desc, 1});
    out += "<dgm:catLst>";
    const XmlAttribute cat[] = {{"type", std::string(row.category)}, {"pri", "1000"}};
    write_xml_empty_element(out, "dgm:cat", cat);
    out +=
        "</dgm:catLst><dgm:layoutNode name=\"diagram\"><dgm:alg type=\"composite\">"
        "<dgm:param type=\"horzAlign\" val=\"none\"/><dgm:param type=\"vertAlign\" val=\"none\"/></dgm:alg>"
        "<dgm:shape r:blip=\"\"/><dgm:presOf/><dgm:ruleLst/><dgm:choose name=\"mirn-item-count\">";

    // The size is fitted once to the saved shapes and shared by the branches. The context refers
    // to the caller's shapes, which must stay alive while the body is written.
    const SmartArtLayoutBodyContext context{spec.layout, width, height, shapes, fit_smartart_font_size(shapes)};
    write_smartart_count_condition(out, spec.items.size(), "saved");
    write_smartart_layout_body(out, context, shapes, "");
    out += "</dgm:if>";
    for (size_t n = 1; n <= kCountBranches; ++n) {
        // The saved branch already covers this count. A diagram saved with more than 24 items
        // skips none, and its own branch comes on top of the 24.
        if (n == spec.items.size()) continue;
        doc::SmartArtSpec variant = spec;
        variant.items = resize_smartart_items(std::move(variant.items), n);
        const std::vector<SmartArtShape> variant_shapes = layout_smartart_variant(variant, width, height);
        write_smartart_count_condition(out, n, fmt::format("count-{}", n));
        write_smartart_layout_body(out, context, variant_shapes, fmt::format("n{}-", n));
        out += "</dgm:if>";
    }

    // Taken by counts that match no branch above, such as 30 in a diagram saved with 5 items. The
    // string stops inside the open forEach so that the node's start tag can carry a computed
    // label.
    out += kOverflowStart;
    size_t label = 0;
    // The first filled shape that shows an item lends its style, so overflow nodes look like
    // ordinary nodes and not like connectors; without one the label stays 0.
    for (size_t j = 0; j < shapes.size(); ++j)
        if (shapes[j].item && !no_fill(shapes[j])) {
            label = j;
            break;
        }
    fmt::format_to(std::back_inserter(out), "<dgm:layoutNode name=\"overflow-node\" styleLbl=\"mirn-shape-{}\">", label);
    out += kOverflowEnd;
    out += "</dgm:choose></dgm:layoutNode></dgm:layoutDef>";
    return out;
}

}  // namespace tressel::docx

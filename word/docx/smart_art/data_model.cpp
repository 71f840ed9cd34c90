/*
 * Writes the data model XML of a SmartArt diagram in two passes. The first pass writes the
 * document point, then three points per item, and after them the connections that place each item
 * under its parent or the document. The second pass takes that finished text and splices
 * presentation points and connections for the laid-out shapes in before the closing tags of the
 * two lists. The passes share no state but the numbering of the model ids, which both compute from
 * item and shape indices, so a change to the numbering has to be made in both.
 */
#include "docx/smart_art/data_model.h"

#include <cmath>
#include <limits>
#include <vector>

#include <fmt/format.h>

#include "docx/drawing/diagram_text.h"
#include "docx/smart_art/catalogue.h"
#include "docx/smart_art/drawing_part.h"
#include "docx/smart_art/sanitize.h"
#include "docx/smart_art/text_fit.h"
#include "docx/xml_write.h"

namespace tressel::docx {

namespace {

// Item ids run from 1 to 4 times the item count, so they stay below this value for up to 32,767
// items. Shape points have the range up to 0x2FFFF, enough for 65,535 shapes, before they would
// meet the link ids.
constexpr uint64_t kRootPresentation = 0x20000;
constexpr uint64_t kFirstPresentation = 0x20001;
// Two ids are set aside per shape: shape 3 has 0x30006 for its link from the root and 0x30007 for
// its link from an item. The second goes unused when the shape has no item.
constexpr uint64_t kFirstPresentationLink = 0x30000;
constexpr std::string_view kEmptyText = "<dgm:t><a:bodyPr/><a:lstStyle/><a:p><a:endParaRPr lang=\"en-US\"/></a:p></dgm:t>";

std::string id(uint64_t n) { return smartart_model_id(n); }

// v rounded half away from zero to 64 bits: NaN gives 0, values past the
// range its ends.
int64_t rounded_i64(double v) {
    // NaN has to be handled first: it fails both range comparisons below, and casting it to an
    // integer is undefined.
    if (std::isnan(v)) return 0;
    const double r = std::round(v);
    // The constant is 2^63 as a double, one more than the largest int64_t, so equality must
    // saturate too. The cast at the end then sees only values that fit.
    if (r >= 9.2233720368547758e18) return std::numeric_limits<int64_t>::max();
    if (r <= -9.2233720368547758e18) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(r);
}

// Writes the parent or the sibling transition point of item i. Its cxnId names the item's
// connection, and that connection names both transitions back, so the ids on the two sides must
// come from the same item index. With a badge, the badge's text lines become centred paragraphs;
// without one the text body is an empty paragraph.
void write_transition(std::string& out, size_t i, bool parent, const SmartArtShape* badge, int64_t size) {
    const std::array<std::string, 4> ids = smartart_item_model_ids(i);
    const XmlAttribute attrs[] = {{"modelId", parent ? ids[2] : ids[3]},
                                  {"type", parent ? "parTrans" : "sibTrans"},
                                  {"cxnId", ids[1]}};
    write_xml_start_tag(out, "dgm:pt", attrs);
    out += "<dgm:prSet/><dgm:spPr/>";
    if (badge == nullptr) {
        out += kEmptyText;
    } else {
        out += "<dgm:t><a:bodyPr anchor=\"ctr\"/><a:lstStyle/>";
        // The size is in hundredths of a point, so 12 points is "1200". One attribute serves every
        // line, since a badge has a single size.
        const XmlAttribute sz{"sz", std::to_string(size)};
        for (const SmartArtTextLine& line : badge->lines) {
            out += "<a:p><a:pPr algn=\"ctr\"/><a:r>";
            write_xml_empty_element(out, "a:rPr", {&sz, 1});
            write_xml_text_element(out, "a:t", {}, line.text);
            out += "</a:r></a:p>";
        }
        out += "</dgm:t>";
    }
    out += "</dgm:pt>";
}

}  // namespace

// The doubled braces are literal ones in the fmt syntax. For n = 0x20000 the last group is
// 000000020000.
std::string smartart_model_id(uint64_t n) { return fmt::format("{{5743A57A-0000-4000-8000-{:012X}}}", n); }

std::array<std::string, 4> smartart_item_model_ids(size_t item) {
    // Item 2 gets 9, 10, 11 and 12. Callers pick by position: node, connection, parent transition,
    // sibling transition.
    const uint64_t base = 4 * static_cast<uint64_t>(item);
    return {id(base + 1), id(base + 2), id(base + 3), id(base + 4)};
}

std::pair<std::string, std::string> smartart_colors_definition_id(doc::SmartArtColors colors) {
    // Colorful has its own urn ending and cannot go through the numbered form below, where
    // Accent3, value 2, gives "accent3_2" and the category "accent3".
    if (colors == doc::SmartArtColors::Colorful)
        return {"urn:microsoft.com/office/officeart/2005/8/colors/colorful1", "colorful"};
    const unsigned n = static_cast<unsigned>(colors) + 1;
    return {fmt::format("urn:microsoft.com/office/officeart/2005/8/colors/accent{}_2", n), fmt::format("accent{}", n)};
}

std::string write_smartart_data_model(const doc::SmartArtSpec& spec, std::string_view drawing_rel_id,
                                      std::span<const SmartArtShape> shapes,
                                      const std::optional<SmartArtDefinitionIds>& ids) {
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<dgm:dataModel xmlns:dgm=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\" "
        "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><dgm:ptLst>";
    const auto [colors_id, colors_category] = smartart_colors_definition_id(spec.colors);
    const XmlAttribute doc_attrs[] = {{"modelId", id(0)}, {"type", "doc"}};
    write_xml_start_tag(out, "dgm:pt", doc_attrs);
    // Derived ids, when given, replace the layout, style and colours ids together. The categories
    // still come from the spec's layout and colour scheme, so they are the same with or without
    // derived ids.
    const XmlAttribute set[] = {
        {"loTypeId", ids ? ids->layout : smartart_builtin_layout_id(spec.layout)},
        {"loCatId", std::string(smartart_layout_row(spec.layout).category)},
        {"qsTypeId", ids ? ids->style : std::string(kSmartArtQuickStyleId)},
        {"qsCatId", "simple"},
        {"csTypeId", ids ? ids->colors : colors_id},
        {"csCatId", colors_category},
    };
    write_xml_empty_element(out, "dgm:prSet", set);
    out += "<dgm:spPr/>";
    out += kEmptyText;
    out += "</dgm:pt>";

    // The size of badge texts is needed only when a shape stands for a transition.
    const bool badges = std::ranges::any_of(shapes, [](const SmartArtShape& s) { return s.transition && s.item; });
    // The fitted size is worked out once over all the shapes, so the badges share it. It is scaled
    // to hundredths: 12.5 points becomes 1250.
    const int64_t badge_size = badges ? rounded_i64(static_cast<double>(fit_smartart_font_size(shapes)) * 100.0) : 0;
    for (size_t i = 0; i < spec.items.size(); ++i) {
        const doc::SmartArtItem& item = spec.items[i];
        const doc::SmartArtNodeFormat& f = item.format;
        const XmlAttribute node{"modelId", id(4 * static_cast<uint64_t>(i) + 1)};
        write_xml_start_tag(out, "dgm:pt", {&node, 1});
        out += "<dgm:prSet/>";
        // These are optional values, so a line width of 0 counts as set and still produces the
        // full element.
        if (f.fill || f.line || f.line_width) {
            out += "<dgm:spPr>";
            write_diagram_line(out, f);
            out += "</dgm:spPr>";
        } else {
            out += "<dgm:spPr/>";
        }
        out += "<dgm:t><a:bodyPr/><a:lstStyle/><a:p>";
        write_diagram_para_props(out, f, 2);
        out += "<a:r>";
        write_diagram_run_props(out, "a:rPr", f, std::nullopt, std::nullopt);
        write_xml_text_element(out, "a:t", {}, item.text);
        out += "</a:r></a:p></dgm:t></dgm:pt>";
        const SmartArtShape* badge = nullptr;
        // The first transition shape that belongs to this item supplies the badge; later ones are
        // ignored. Its text goes to the parent transition, and the sibling transition is left
        // empty.
        for (const SmartArtShape& s : shapes)
            if (s.transition && s.item && *s.item == i) {
                badge = &s;
                break;
            }
        write_transition(out, i, true, badge, badge_size);
        write_transition(out, i, false, nullptr, 0);
    }
    out += "</dgm:ptLst><dgm:cxnLst>";
    const std::vector<std::optional<size_t>> parents = smartart_parent_indices(spec.items);
    // Slot 0 counts the children of the document point and slot p + 1 those of item p. With items
    // A, B and C, where B is a child of A, A takes order 0 in slot 0, B order 0 in slot 1 and C
    // order 1 in slot 0.
    std::vector<uint64_t> counters(spec.items.size() + 1, 0);
    for (size_t i = 0; i < spec.items.size(); ++i) {
        const std::optional<size_t> p = parents[i];
        const size_t slot = p ? *p + 1 : 0;
        uint64_t order = 0;
        if (slot < counters.size()) order = counters[slot]++;
        const std::array<std::string, 4> ids_i = smartart_item_model_ids(i);
        // The connection runs from the parent's node, or the document point for a top-level item,
        // to this item's node. Siblings are ordered by srcOrd, which follows their order in the
        // spec.
        const XmlAttribute cxn[] = {
            {"modelId", ids_i[1]},
            {"srcId", p ? id(4 * static_cast<uint64_t>(*p) + 1) : id(0)},
            {"destId", ids_i[0]},
            {"srcOrd", std::to_string(order)},
            {"destOrd", "0"},
            {"parTransId", ids_i[2]},
            {"sibTransId", ids_i[3]},
        };
        write_xml_empty_element(out, "dgm:cxn", cxn);
    }
    out += "</dgm:cxnLst><dgm:bg/><dgm:whole/><dgm:extLst><a:ext uri=\"http://schemas.microsoft.com/office/drawing/2008/diagram\">";
    // relId is what leads from this part to the drawing part, so it must be the relationship id
    // under which that drawing is registered.
    const XmlAttribute ext[] = {
        {"xmlns:dsp", "http://schemas.microsoft.com/office/drawing/2008/diagram"},
        {"relId", std::string(drawing_rel_id)},
        {"minVer", "http://schemas.openxmlformats.org/drawingml/2006/diagram"},
    };
    write_xml_empty_element(out, "dsp:dataModelExt", ext);
    out += "</a:ext></dgm:extLst></dgm:dataModel>";
    return out;
}

std::string extend_smartart_data_model(std::string_view data_model, const doc::SmartArtSpec& spec,
                                       std::span<const SmartArtShape> shapes, std::string_view layout_id) {
    std::string points;
    std::string links;
    {
        const XmlAttribute root[] = {{"modelId", id(kRootPresentation)}, {"type", "pres"}};
        write_xml_start_tag(points, "dgm:pt", root);
        const XmlAttribute set[] = {{"presAssocID", id(0)}, {"presName", "diagram"}, {"presStyleCnt", "0"}};
        write_xml_empty_element(points, "dgm:prSet", set);
        points += "</dgm:pt>";
    }
    // The root presentation point is the source of a presParOf link to every shape's point.
    const std::string root_id = id(kRootPresentation);
    for (size_t k = 0; k < shapes.size(); ++k) {
        const SmartArtShape& s = shapes[k];
        const size_t item = s.item.value_or(0);
        const uint64_t base = 4 * static_cast<uint64_t>(item);
        // A transition shape is associated with its item's parent transition, other shapes with
        // the item's node: for item 1 that is id 7 or id 5. A shape without an item counts as item
        // 0 here.
        const std::string assoc = id(s.transition ? base + 3 : base + 1);
        const std::string label = fmt::format("mirn-shape-{}", k);
        // The item index is checked against the spec before its format is used. f is null when
        // tied is false, so the conditions below must test tied before they touch f.
        const bool tied = s.item && *s.item < spec.items.size();
        const doc::SmartArtNodeFormat* f = tied ? &spec.items[*s.item].format : nullptr;
        const bool filled = s.fill.kind != SmartArtColorRef::NoColor;

        // A line has no rotation of its own here; its angle comes from its width and height, with
        // the height negated when flipped. 57.29578 turns radians into degrees.
        const float degrees =
            s.preset == "line" ? std::atan2(s.flip ? -s.height : s.height, s.width) * 57.29578f : s.rotation;
        // fmod keeps the sign of its input, so negative angles need a full turn added. A flipped
        // line of equal width and height gives -45, then 315, written as 18,900,000 in units of
        // 1/60000 degree.
        float reduced = std::fmod(degrees, 360.0f);
        if (reduced < 0) reduced += 360;
        const int64_t angle = rounded_i64(static_cast<double>(reduced * 60000));
        const std::string point_id = id(kFirstPresentation + k);
        const XmlAttribute pt[] = {{"modelId", point_id}, {"type", "pres"}};
        write_xml_start_tag(points, "dgm:pt", pt);
        std::vector<XmlAttribute> set = {{"presAssocID", assoc},  {"presName", label},    {"presStyleLbl", label},
                                         {"presStyleIdx", "0"},   {"presStyleCnt", "1"}};
        if (angle != 0) set.push_back({"custAng", std::to_string(angle)});
        write_xml_empty_element(points, "dgm:prSet", set);
        points += "<dgm:spPr>";
        // The item's own fill is applied only where the shape has a fill to replace. Otherwise an
        // unfilled shape would turn solid.
        if (tied && filled && f->fill)
            write_srgb_fill(points, *f->fill);
        else
            write_scheme_color_fill(points, smartart_scheme_fill(s.fill, s.alpha.has_value()), s.alpha);
        // The item's width is held in hundredths of the unit the shape uses: 150 stands for 1.5.
        const float width = tied && filled && f->line_width ? static_cast<float>(*f->line_width) / 100 : s.line_width;
        fmt::format_to(std::back_inserter(points), "<a:ln w=\"{}\">", smartart_emu(width));
        // An explicit width of 0 removes the outline, even on an unfilled shape; an unset width
        // does not compare equal to 0. The item's line colour, by contrast, needs a filled shape.
        if (tied && f->line_width == 0u)
            points += "<a:noFill/>";
        else if (!tied || !filled || !f->line)
            write_scheme_color_fill(points, smartart_scheme_fill(s.line, false), std::nullopt);
        else
            write_srgb_fill(points, *f->line);
        points += "</a:ln></dgm:spPr></dgm:pt>";

        const XmlAttribute par_of[] = {{"modelId", id(kFirstPresentationLink + 2 * k)},
                                       {"type", "presParOf"},
                                       {"srcId", root_id},
                                       {"destId", point_id},
                                       {"srcOrd", std::to_string(k)},
                                       {"destOrd", "0"},
                                       {"presId", std::string(layout_id)}};
        write_xml_empty_element(links, "dgm:cxn", par_of);
        // A shape with no item gets no presOf link, although its point still carries an associated
        // id.
        if (s.item) {
            const XmlAttribute of[] = {{"modelId", id(kFirstPresentationLink + 2 * k + 1)},
                                       {"type", "presOf"},
                                       {"srcId", assoc},
                                       {"destId", point_id},
                                       {"srcOrd", "0"},
                                       {"destOrd", "0"},
                                       {"presId", std::string(layout_id)}};
            write_xml_empty_element(links, "dgm:cxn", of);
        }
    }
    // The closing tags are part of the inserted text because the replacement below overwrites the
    // ones in the model.
    points += "</dgm:ptLst>";
    links += "</dgm:cxnLst>";
    std::string out(data_model);
    // 12 and 13 are the lengths of the two closing tags and must change with them. If a tag is not
    // found, that list is left out and no error is reported.
    if (const size_t at = out.find("</dgm:ptLst>"); at != std::string::npos) out.replace(at, 12, points);
    if (const size_t at = out.find("</dgm:cxnLst>"); at != std::string::npos) out.replace(at, 13, links);
    return out;
}

}  // namespace tressel::docx

/*
 * Turns one laid-out diagram into four XML texts that refer to each other by definition id and by
 * shape index. Both builders compute the shapes once and hand them to write_smartart_parts, which
 * passes the same span to every writer. The three definitions are written first, then their ids
 * are settled, and the data model comes last because it takes the final ids. The quick style and
 * colours are composed here, while the layout definition and data model come from their own
 * writers.
 */
#include "docx/smart_art/parts.h"

#include <iterator>
#include <vector>

#include <fmt/format.h>

#include "docx/smart_art/catalogue.h"
#include "docx/smart_art/data_model.h"
#include "docx/smart_art/layout_definition.h"
#include "docx/xml_write.h"
#include "word/doc/json.h"

namespace tressel::docx {

namespace {

// Ends inside the open uniqueId value, so whatever follows must be the escaped id and the closing
// quote, as write_root does.
constexpr std::string_view kRootNamespaces =
    " xmlns:dgm=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\""
    " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" uniqueId=\"";
constexpr std::string_view kScene =
    "<dgm:scene3d><a:camera prst=\"orthographicFront\"/><a:lightRig rig=\"threePt\" dir=\"t\"/></dgm:scene3d>";
// Must stay equal to what write_root produces for an empty id; fill_in_definition_id searches for
// exactly this text.
constexpr std::string_view kEmptyUniqueId = "uniqueId=\"\"";

bool none(const SmartArtColorRef& c) { return c.kind == SmartArtColorRef::NoColor; }
std::string_view text_color(const SmartArtShape& s) { return s.dark_text ? "tx1" : "lt1"; }

// Leaves the root element open; the caller appends the matching end tag.
void write_root(std::string& out, std::string_view element, std::string_view unique_id) {
    out += xml_declaration();
    out += '<';
    out += element;
    out += kRootNamespaces;
    append_escaped_xml(out, unique_id);
    out += "\">";
}

void write_titles(std::string& out, std::string_view title, std::string_view category) {
    const XmlAttribute t{"val", std::string(title)};
    write_xml_empty_element(out, "dgm:title", {&t, 1});
    out += "<dgm:desc val=\"\"/><dgm:catLst>";
    const XmlAttribute cat[] = {{"type", std::string(category)}, {"pri", "1000"}};
    write_xml_empty_element(out, "dgm:cat", cat);
    out += "</dgm:catLst>";
}

// Writes one label per shape, named by its position in the span. write_colors builds the same
// names from the same positions, so the prefix and the numbering must change in both together.
std::string write_quick_style(std::span<const SmartArtShape> shapes, std::string_view unique_id) {
    std::string out;
    write_root(out, "dgm:styleDef", unique_id);
    write_titles(out, "Flat", "simple");
    out += kScene;
    for (size_t k = 0; k < shapes.size(); ++k) {
        const SmartArtShape& s = shapes[k];
        fmt::format_to(std::back_inserter(out), "<dgm:styleLbl name=\"mirn-shape-{}\">", k);
        out += kScene;
        // Index 0 refers to no theme line or fill. A shape with an outline but no fill therefore
        // gets lnRef 2 and fillRef 0.
        fmt::format_to(std::back_inserter(out),
                       "<dgm:sp3d/><dgm:txPr/><dgm:style><a:lnRef idx=\"{}\"><a:scrgbClr r=\"0\" g=\"0\" b=\"0\"/>"
                       "</a:lnRef><a:fillRef idx=\"{}\"><a:scrgbClr r=\"0\" g=\"0\" b=\"0\"/></a:fillRef>"
                       "<a:effectRef idx=\"0\"><a:scrgbClr r=\"0\" g=\"0\" b=\"0\"/></a:effectRef>"
                       "<a:fontRef idx=\"minor\"><a:schemeClr val=\"{}\"/></a:fontRef></dgm:style></dgm:styleLbl>",
                       none(s.line) ? 0 : 2, none(s.fill) ? 0 : 1, text_color(s));
    }
    out += "</dgm:styleDef>";
    return out;
}

std::string write_colors(doc::SmartArtColors colors, std::span<const SmartArtShape> shapes,
                         std::string_view unique_id) {
    std::string out;
    write_root(out, "dgm:colorsDef", unique_id);
    // The second half of the pair is the category; the first half is the built-in id that
    // write_smartart_parts starts from.
    write_titles(out, smartart_colors_row(colors).display_name, smartart_colors_definition_id(colors).second);
    for (size_t k = 0; k < shapes.size(); ++k) {
        const SmartArtShape& s = shapes[k];
        fmt::format_to(std::back_inserter(out), "<dgm:styleLbl name=\"mirn-shape-{}\">", k);
        write_smartart_color_list(out, "dgm:fillClrLst", s.fill, s.alpha);
        // The shape's alpha goes to its fill alone, so a translucent shape keeps an opaque
        // outline.
        write_smartart_color_list(out, "dgm:linClrLst", s.line, std::nullopt);
        fmt::format_to(std::back_inserter(out),
                       "<dgm:effectClrLst/><dgm:txLinClrLst/><dgm:txFillClrLst meth=\"repeat\">"
                       "<a:schemeClr val=\"{}\"/></dgm:txFillClrLst><dgm:txEffectClrLst/></dgm:styleLbl>",
                       text_color(s));
    }
    out += "</dgm:colorsDef>";
    return out;
}

// The id of a part written with an empty `uniqueId`, put into it.
std::string fill_in_definition_id(std::string& part, std::string_view kind, std::string_view name) {
    // The digest is taken while uniqueId is still empty, since an id cannot be part of the text it
    // is computed from. Recomputing it from a finished part means emptying the attribute first.
    std::string id = smartart_definition_uri(kind, name, part);
    // Replaces the first match only. If there is none, the part stays unchanged but the id is
    // still returned.
    if (const size_t at = part.find(kEmptyUniqueId); at != std::string::npos)
        part.replace(at, kEmptyUniqueId.size(), "uniqueId=\"" + escape_xml(id) + "\"");
    return id;
}

}  // namespace

std::string smartart_definitions_base() { return smartart_maker_uri("/smartart/definitions/"); }

// For kind "style" and name "flat" the result is the base, then "style/flat/", then the digest, so
// a change of one byte in the part gives a different id.
std::string smartart_definition_uri(std::string_view kind, std::string_view name, std::string_view part_text) {
    std::string id = smartart_definitions_base();
    id += kind;
    id += '/';
    id += name;
    id += '/';
    id += doc::sha256_hex(part_text);
    return id;
}

void write_smartart_color_list(std::string& out, std::string_view list, const SmartArtColorRef& color,
                               std::optional<uint32_t> alpha) {
    fmt::format_to(std::back_inserter(out), "<{} meth=\"repeat\">", list);
    switch (color.kind) {
        case SmartArtColorRef::Accent:
        case SmartArtColorRef::AccentAlt:
        case SmartArtColorRef::AccentTint:
            fmt::format_to(std::back_inserter(out), "<a:schemeClr val=\"accent{}\">", color.accent);
            if (color.kind == SmartArtColorRef::AccentTint)
                fmt::format_to(std::back_inserter(out), "<a:tint val=\"{}\"/>", color.tint);
            if (alpha) fmt::format_to(std::back_inserter(out), "<a:alpha val=\"{}\"/>", *alpha);
            out += "</a:schemeClr>";
            break;
        case SmartArtColorRef::NoColor:
            break;
        // Kinds not listed above come out as the light text colour, without the alpha.
        default:
            out += "<a:schemeClr val=\"lt1\"/>";
    }
    fmt::format_to(std::back_inserter(out), "</{}>", list);
}

SmartArtParts write_smartart_parts(const doc::SmartArtSpec& spec, float width, float height,
                                   std::string_view drawing_rel_id, bool content_derived_ids,
                                   std::span<const SmartArtShape> shapes) {
    // Starts with the built-in ids; they survive to the data model unless the content-derived
    // branch overwrites them.
    SmartArtDefinitionIds ids{smartart_builtin_layout_id(spec.layout), std::string(kSmartArtQuickStyleId),
                              smartart_colors_definition_id(spec.colors).first};
    // Returns a view into the string it is given, so the argument must outlive the call that uses
    // it; the members of ids do. The empty view leaves the gap that fill_in_definition_id fills
    // later.
    const auto written_id = [&](const std::string& id) -> std::string_view {
        return content_derived_ids ? std::string_view() : std::string_view(id);
    };
    SmartArtParts parts;
    parts.layout_definition = write_smartart_layout_definition(spec, width, height, shapes, written_id(ids.layout));
    parts.quick_style = write_quick_style(shapes, written_id(ids.style));
    parts.colors_definition = write_colors(spec.colors, shapes, written_id(ids.colors));
    // Runs after all three definitions are complete, because each digest covers the whole text of
    // its part.
    if (content_derived_ids) {
        ids.layout = fill_in_definition_id(parts.layout_definition, "layout", smartart_layout_row(spec.layout).catalogue_id);
        ids.style = fill_in_definition_id(parts.quick_style, "style", "flat");
        ids.colors = fill_in_definition_id(parts.colors_definition, "colors", smartart_colors_row(spec.colors).scheme_id);
    }
    // Needs the final ids, so it cannot move above the block that replaces them.
    parts.data = extend_smartart_data_model(write_smartart_data_model(spec, drawing_rel_id, shapes, ids), spec, shapes,
                                            ids.layout);
    return parts;
}

SmartArtParts build_smartart_parts(const doc::SmartArtSpec& spec, float width, float height,
                                   std::string_view drawing_rel_id) {
    const std::vector<SmartArtShape> shapes = layout_smartart_nodes(spec, width, height);
    return write_smartart_parts(spec, width, height, drawing_rel_id, true, shapes);
}

SmartArtParts build_smartart_parts_for_layout(const doc::SmartArtSpec& spec, float width, float height,
                                              std::string_view drawing_rel_id, std::string_view layout_id) {
    const std::vector<SmartArtShape> shapes = layout_smartart_nodes(spec, width, height);
    const bool builtin = layout_id == smartart_builtin_layout_id(spec.layout);
    return write_smartart_parts(spec, width, height, drawing_rel_id, !builtin, shapes);
}

}  // namespace tressel::docx

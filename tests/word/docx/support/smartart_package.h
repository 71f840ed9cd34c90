#pragma once
// SmartArt diagrams as this system writes them, for tests: the five parts
// of a diagram, the graphic frame that names them, and the parts with their
// content types and relationships added to a minimal package.

#include <cctype>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "docx/smart_art/drawing_part.h"
#include "docx/smart_art/parts.h"
#include "minimal_docx.h"

namespace tressel::docx::testing {

inline constexpr std::string_view kDiagramNs = "http://schemas.openxmlformats.org/drawingml/2006/diagram";
inline constexpr std::string_view kDiagramRelPrefix = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
inline constexpr std::string_view kDiagramDrawingRel = "http://schemas.microsoft.com/office/2007/relationships/diagramDrawing";

struct SmartArtPartSet {
    std::string data, layout, quick_style, colors, drawing;
};

inline SmartArtPartSet write_smartart_part_set(const doc::SmartArtSpec& spec, float w, float h,
                                               std::string_view drawing_rel_id) {
    SmartArtParts parts = build_smartart_parts(spec, w, h, drawing_rel_id);
    return {std::move(parts.data), std::move(parts.layout_definition), std::move(parts.quick_style),
            std::move(parts.colors_definition), build_smartart_drawing(spec, w, h)};
}

// The names, relationship ids, relationship types and content types of
// diagram n's five parts: data, layout, quick style, colours, drawing.
struct SmartArtPartSlot {
    std::string name, rel_id, rel_type, content_type;
};
inline std::vector<SmartArtPartSlot> smartart_part_slots(size_t n) {
    const std::string k = std::to_string(n);
    const std::string p(kDiagramRelPrefix);
    const std::string ct = "application/vnd.openxmlformats-officedocument.drawingml.";
    return {
        {"word/diagrams/data" + k + ".xml", "rIdDm" + k, p + "diagramData", ct + "diagramData+xml"},
        {"word/diagrams/layout" + k + ".xml", "rIdLo" + k, p + "diagramLayout", ct + "diagramLayout+xml"},
        {"word/diagrams/quickStyle" + k + ".xml", "rIdQs" + k, p + "diagramQuickStyle", ct + "diagramStyle+xml"},
        {"word/diagrams/colors" + k + ".xml", "rIdCs" + k, p + "diagramColors", ct + "diagramColors+xml"},
        {"word/diagrams/drawing" + k + ".xml", "rIdDr" + k, std::string(kDiagramDrawingRel),
         "application/vnd.ms-office.drawingml.diagramDrawing+xml"},
    };
}

// `a:graphic` of diagram n, declaring its own namespaces.
inline std::string smartart_graphic(size_t n) {
    return fmt::format(
        "<a:graphic xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\">"
        "<a:graphicData uri=\"{0}\"><dgm:relIds xmlns:dgm=\"{0}\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" r:dm=\"rIdDm{1}\" "
        "r:lo=\"rIdLo{1}\" r:qs=\"rIdQs{1}\" r:cs=\"rIdCs{1}\"/></a:graphicData></a:graphic>",
        kDiagramNs, n);
}

// The inline drawing of diagram n, w x h points.
inline std::string smartart_drawing_markup(size_t n, float w, float h) {
    return fmt::format(
        "<w:drawing><wp:inline distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\"><wp:extent cx=\"{}\" cy=\"{}\"/>"
        "<wp:docPr id=\"{}\" name=\"Diagram {}\"/><wp:cNvGraphicFramePr/>{}</wp:inline></w:drawing>",
        static_cast<int64_t>(w * 12700), static_cast<int64_t>(h * 12700), n, n, smartart_graphic(n));
}

inline std::vector<uint8_t> bytes_of(std::string_view s) { return {s.begin(), s.end()}; }

// Diagram 1's parts as an opened package would hold them.
struct SmartArtPackage {
    PartMap parts;
    ContentTypes types;
    std::vector<Relationship> rels;
};
inline SmartArtPackage smartart_package(const SmartArtPartSet& set) {
    SmartArtPackage p;
    const std::string* texts[] = {&set.data, &set.layout, &set.quick_style, &set.colors, &set.drawing};
    const std::vector<SmartArtPartSlot> slots = smartart_part_slots(1);
    for (size_t i = 0; i < slots.size(); ++i) {
        p.parts.insert(slots[i].name, std::make_shared<const std::vector<uint8_t>>(bytes_of(*texts[i])));
        std::string key = slots[i].name;
        for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        p.types.overrides.emplace(key, slots[i].content_type);
        p.rels.push_back({slots[i].rel_id, slots[i].rel_type, slots[i].name, false});
    }
    p.types.defaults.emplace("xml", "application/xml");
    return p;
}

// Adds diagram n's parts, content types and relationships to the package.
inline void add_smartart_parts(MinimalDocx& doc, size_t n, const SmartArtPartSet& set) {
    const std::vector<SmartArtPartSlot> slots = smartart_part_slots(n);
    const std::string* texts[] = {&set.data, &set.layout, &set.quick_style, &set.colors, &set.drawing};
    for (size_t i = 0; i < slots.size(); ++i) {
        doc.parts.emplace_back(slots[i].name, bytes_of(*texts[i]));
        doc.overrides.emplace_back(slots[i].name, slots[i].content_type);
        doc.relationships.push_back({slots[i].rel_id, slots[i].rel_type, slots[i].name.substr(5)});
    }
}

}  // namespace tressel::docx::testing

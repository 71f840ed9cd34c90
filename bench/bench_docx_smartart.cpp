// SmartArt layout and text fitting: every layout of a 100-item diagram, the
// common font size of a 100-item list, and line wrapping of a 1 MiB
// paragraph with 4,096 styled spans; the five parts of a 100-item diagram of
// every layout; the strict reader on our own 100-item diagram and on a
// hostile 8 MiB data part with 10,000 points and a drawing of 10,000
// generated-id shapes. Prints CPU time per run.
//   bench_docx_smartart
#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <string>

#include "bench_support.h"
#include "docx/smart_art/catalogue.h"
#include "docx/smart_art/data_model.h"
#include "docx/smart_art/drawing_part.h"
#include "docx/smart_art/layout.h"
#include "docx/smart_art/parts.h"
#include "docx/smart_art/reader.h"
#include "docx/smart_art/recovery.h"
#include "docx/smart_art/text_fit.h"

using namespace drel::bench;
using namespace tressel;
using namespace tressel::docx;

namespace {

// f is called once more than runs says, because the first call is not timed. Callers that pick up
// a result through a captured variable see the one from the last call.
template <class F>
double best_seconds(int runs, F&& f) {
    f();  // warm
    double best = 1e9;
    for (int i = 0; i < runs; ++i) {
        const double t = thread_cpu_seconds();
        f();
        best = std::min(best, thread_cpu_seconds() - t);
    }
    return best;
}

doc::SmartArtSpec hundred_items(doc::SmartArtLayout layout) {
    doc::SmartArtSpec spec;
    spec.layout = layout;
    spec.colors = doc::SmartArtColors::Colorful;
    // The pattern repeats every ten items and gives 40 items at level 0, 40 at level 1 and 20 at
    // level 2. Going down, the level never rises by more than one from one item to the next.
    static const uint8_t levels[] = {0, 1, 1, 2, 0, 1, 0, 0, 1, 2};
    for (int i = 0; i < 100; ++i)
        spec.items.push_back({"Item " + std::to_string(i) + " of the plan", levels[i % 10], {}});
    return spec;
}

// A diagram's five parts as a package the strict reader can open.
struct DiagramPackage {
    PartMap parts;
    ContentTypes types;
    std::vector<Relationship> rels;
    // The markup names the data, layout, quick style and colours parts by relationship id, in that
    // order. The drawing part is not named here, so the read functions below get its part name as
    // an argument.
    std::string markup =
        "<a:graphic xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><a:graphicData "
        "uri=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\"><dgm:relIds "
        "xmlns:dgm=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" r:dm=\"rId1\" r:lo=\"rId2\" "
        "r:qs=\"rId3\" r:cs=\"rId4\"/></a:graphicData></a:graphic>";

    // The texts must come in the order of the names table, which is the order that diagram_texts
    // returns. A swap would store a part under another part's name and content type.
    explicit DiagramPackage(const std::array<std::string, 5>& texts) {
        static const char* names[] = {"word/diagrams/data1.xml", "word/diagrams/layout1.xml",
                                      "word/diagrams/quickstyle1.xml", "word/diagrams/colors1.xml",
                                      "word/diagrams/drawing1.xml"};
        static const char* kinds[] = {"diagramData", "diagramLayout", "diagramQuickStyle", "diagramColors"};
        // Two tables are needed because the third part is called diagramQuickStyle in its
        // relationship type but diagramStyle in its content type.
        static const char* types_of[] = {"diagramData", "diagramLayout", "diagramStyle", "diagramColors"};
        for (size_t i = 0; i < 5; ++i) {
            parts.insert(names[i], std::make_shared<const std::vector<uint8_t>>(texts[i].begin(), texts[i].end()));
            // The ids start at 1, so the first text gets rId1, as the markup expects, and the
            // drawing gets rId5, the id that diagram_texts hands to the parts builder.
            const std::string id = "rId" + std::to_string(i + 1);
            if (i < 4) {
                rels.push_back({id, std::string("http://schemas.openxmlformats.org/officeDocument/2006/relationships/") + kinds[i],
                                names[i], false});
                types.overrides.emplace(names[i], std::string("application/vnd.openxmlformats-officedocument.drawingml.") +
                                                      types_of[i] + "+xml");
            } else {
                // The drawing part is a Microsoft extension with its own relationship and content
                // type. These do not share the prefixes used for the first four parts, so they are
                // written out in full.
                rels.push_back({id, "http://schemas.microsoft.com/office/2007/relationships/diagramDrawing", names[i], false});
                types.overrides.emplace(names[i], "application/vnd.ms-office.drawingml.diagramDrawing+xml");
            }
        }
    }
    bool read() const { return read_smartart(parts, types, markup, rels, "word/diagrams/drawing1.xml").has_value(); }
    // The check that refused the diagram, -1 when it was read.
    int refusal() const {
        // The same inputs as in read go to the checked variant, which says why a diagram was
        // refused. The error is turned into its number for printing.
        const auto r = read_smartart_checked(parts, types, markup, rels, "word/diagrams/drawing1.xml");
        return r ? -1 : static_cast<int>(r.error());
    }
};

std::array<std::string, 5> diagram_texts(const doc::SmartArtSpec& spec) {
    // The drawing is built by a separate call with the same spec and the same 720 by 480 size, so
    // that it belongs to the data part beside it.
    SmartArtParts p = build_smartart_parts(spec, 720, 480, "rId5");
    return {p.data, p.layout_definition, p.quick_style, p.colors_definition, build_smartart_drawing(spec, 720, 480)};
}

}  // namespace

int main() {
    double worst = 0;
    std::string worst_name;
    for (const SmartArtLayoutRow& row : smartart_layout_catalogue()) {
        const doc::SmartArtSpec spec = hundred_items(row.layout);
        size_t shapes = 0;
        // The shape count leaves the lambda through the captured variable, which also keeps the
        // layout's result in use.
        const double t = best_seconds(200, [&] { shapes = layout_smartart_nodes(spec, 720, 480).size(); });
        std::printf("layout %-22s %4zu shapes %8.3f ms\n", std::string(row.catalogue_id).c_str(), shapes, t * 1e3);
        if (t > worst) worst = t, worst_name = row.catalogue_id;
    }
    std::printf("layout, slowest: %s %.3f ms (target < 1 ms)\n", worst_name.c_str(), worst * 1e3);
    double worst_part = 0;
    for (const SmartArtLayoutRow& row : smartart_layout_catalogue()) {
        const doc::SmartArtSpec spec = hundred_items(row.layout);
        // The drawing builder gets only the spec and the size, so this figure includes any layout
        // work it does itself.
        worst_part = std::max(worst_part, best_seconds(20, [&] { (void)build_smartart_drawing(spec, 720, 480); }));
    }
    std::printf("drawing part of a 100-item diagram, slowest layout: %.3f ms\n", worst_part * 1e3);
    double worst_data = 0;
    for (const SmartArtLayoutRow& row : smartart_layout_catalogue()) {
        const doc::SmartArtSpec spec = hundred_items(row.layout);
        worst_data = std::max(worst_data, best_seconds(20, [&] {
            // The layout is computed inside the timed part, because writing the data model and
            // extending it both need the shapes. The figure is therefore the cost of the data part
            // starting from the spec alone.
            const std::vector<SmartArtShape> shapes = layout_smartart_nodes(spec, 720, 480);
            (void)extend_smartart_data_model(write_smartart_data_model(spec, "rId1", shapes, std::nullopt), spec, shapes,
                                             smartart_builtin_layout_id(spec.layout));
        }));
    }
    std::printf("data part of a 100-item diagram, slowest layout: %.3f ms\n", worst_data * 1e3);
    double worst_parts = 0;
    std::string worst_parts_name;
    size_t layout_bytes = 0;
    for (const SmartArtLayoutRow& row : smartart_layout_catalogue()) {
        const doc::SmartArtSpec spec = hundred_items(row.layout);
        const double t = best_seconds(3, [&] {
            const SmartArtParts p = build_smartart_parts(spec, 720, 480, "rId1");
            // The largest size is kept across all layouts, so it need not belong to the slowest
            // layout printed beside it.
            layout_bytes = std::max(layout_bytes, p.layout_definition.size());
            (void)build_smartart_drawing(spec, 720, 480);
        });
        if (t > worst_parts) worst_parts = t, worst_parts_name = row.catalogue_id;
    }
    std::printf("five parts of a 100-item diagram, slowest: %s %.3f ms (target < 200 ms), largest layout part %zu bytes\n",
                worst_parts_name.c_str(), worst_parts * 1e3, layout_bytes);

    // Our own 100-item diagram, one node shape per item: read in full.
    doc::SmartArtSpec flat;
    // These items all sit at level 0, unlike those of hundred_items. The same spec is the base of
    // the hostile diagram further down, whose added shapes repeat the text of item 0.
    flat.layout = doc::SmartArtLayout::BasicList;
    for (int i = 0; i < 100; ++i) flat.items.push_back({"Item " + std::to_string(i) + " of the plan", 0, {}});
    // The package is built before the timing starts, so the figure below covers the reader alone.
    const DiagramPackage own(diagram_texts(flat));
    bool ok = false;
    const double read_own = best_seconds(10, [&] { ok = own.read(); });
    std::printf("read_smartart, our 100-item diagram: %s, %.3f ms (target < 20 ms)\n", ok ? "read" : "REFUSED",
                read_own * 1e3);
    {
        // The texts are built again because the package holds its parts as byte vectors. The
        // printed number is the position in diagram_texts: 0 is the data part and 4 the drawing.
        const std::array<std::string, 5> texts = diagram_texts(flat);
        for (size_t i = 0; i < 5; ++i) {
            const double t = best_seconds(5, [&] { ok = read_xml_ns_tree(texts[i]).has_value(); });
            std::printf("  namespace-aware tree of part %zu (%zu bytes): %.3f ms\n", i, texts[i].size(), t * 1e3);
        }
    }
    // If the part is not in the map, an empty text is parsed instead. That yields no tree, and the
    // next line then reports REFUSED without dereferencing anything.
    const auto data_root = read_xml_limited(own.parts.get("word/diagrams/data1.xml") ? std::string_view(
        reinterpret_cast<const char*>(own.parts.get("word/diagrams/data1.xml")->data()),
        own.parts.get("word/diagrams/data1.xml")->size()) : std::string_view());
    // data_root is tested first, so the recovery runs only on a tree that was read.
    const double recover = best_seconds(5, [&] { ok = data_root && recover_smartart_spec(*data_root, 720, 480); });
    std::printf("recover_smartart_spec, the same data part: %s, %.3f ms\n", ok ? "recovered" : "REFUSED", recover * 1e3);

    // Hostile: presentation points up to 10,000 points in all (padded to
    // 8 MiB) and 10,000 shapes with generated ids, all for item 0.
    {
        // data and drawing are references into texts. The edits below change the array itself, and
        // the package has to be built from it after the last of them.
        std::array<std::string, 5> texts = diagram_texts(flat);
        std::string& data = texts[0];
        std::string& drawing = texts[4];
        const std::string lo = [&] {
            // The searched text, from loTypeId to the opening quote, is 10 characters long, so at
            // is the first character of the value. The value runs to the next quote and becomes
            // the presId of the added links.
            const size_t at = data.find("loTypeId=\"") + 10;
            return data.substr(at, data.find('"', at) - at);
        }();
        std::string points, links, shapes;
        // The diagram is reckoned to have 1 + 300 + 1 + 100 = 402 points already, which leaves
        // 9,598 to add. k therefore runs from 100 to 9,697.
        const size_t first_free = 100, points_left = 10'000 - (1 + 100 * 3 + 1 + 100);
        for (size_t k = first_free; k < first_free + points_left; ++k) {
            // Points, links and shapes take their ids from separate ranges, so none of the added
            // ids collide: shapes run from 0x10064 to 0x1270F, points from 0x20065 to 0x225E2, and
            // links from 0x40064 to 0x425E1.
            const std::string pt = smartart_model_id(0x20001 + k);
            points += "<dgm:pt modelId=\"" + pt + "\" type=\"pres\"><dgm:prSet presAssocID=\"" + smartart_model_id(1) +
                      "\" presName=\"mirn-shape-" + std::to_string(k) + "\"/></dgm:pt>";
            // Every added point gets one link from the same source, model id 1, so the reader
            // finds thousands of presentation points attached to one item.
            links += "<dgm:cxn modelId=\"" + smartart_model_id(0x40000 + k) + "\" type=\"presOf\" srcId=\"" +
                     smartart_model_id(1) + "\" destId=\"" + pt + "\" srcOrd=\"0\" destOrd=\"0\" presId=\"" + lo + "\"/>";
        }
        // This adds 9,900 shapes. Together with the diagram's own 100, one per item, that makes
        // 10,000.
        for (size_t k = first_free; k < 10'000; ++k)
            shapes += "<dsp:sp modelId=\"" + smartart_model_id(0x10000 + k) +
                      "\"><dsp:txBody><a:p><a:r><a:t>Item 0 of the plan</a:t></a:r></a:p></dsp:txBody></dsp:sp>";
        // The closing tag of the list, 12 characters here and 13 for the links, is replaced by the
        // new elements followed by the same tag. The additions thus become the last children and
        // the markup stays well formed.
        data.replace(data.find("</dgm:ptLst>"), 12, points + "</dgm:ptLst>");
        data.replace(data.find("</dgm:cxnLst>"), 13, links + "</dgm:cxnLst>");
        // The padding is worked out after the insertions, since they count towards the part's
        // size. The 20 bytes held back cover the attribute's own characters: the element grows by
        // the padding plus 5, so a padded part ends 15 bytes below the limit.
        const size_t pad = kSmartArtMaxPartBytes > data.size() + 20 ? kSmartArtMaxPartBytes - data.size() - 20 : 0;
        data.replace(data.find("<dgm:bg/>"), 9, "<dgm:bg x=\"" + std::string(pad, 'x') + "\"/>");
        data.resize(std::min(data.size(), kSmartArtMaxPartBytes), ' ');
        drawing.replace(drawing.find("</dsp:spTree>"), 13, shapes + "</dsp:spTree>");
        const DiagramPackage hostile(texts);
        // The package is complete before the timing starts, and the three timed reads follow an
        // untimed one.
        const double t = best_seconds(3, [&] { ok = hostile.read(); });
        // The check number comes from one more read outside the timing. It is -1 when the diagram
        // was accepted.
        std::printf("read_smartart, hostile %.1f MiB data part with 10,000 points and 10,000 shapes: %s (check %d), "
                    "%.1f ms (target < 1 s)\n",
                    static_cast<double>(data.size()) / 1048576.0, ok ? "read" : "refused", hostile.refusal(), t * 1e3);
    }

    doc::SmartArtSpec list;
    list.layout = doc::SmartArtLayout::BasicList;
    for (int i = 0; i < 100; ++i) list.items.push_back({"Quarterly review of item " + std::to_string(i), 0, {}});
    // The shapes are laid out once beforehand, so the timed calls measure the search for the font
    // size without the layout.
    const std::vector<SmartArtShape> shapes = layout_smartart_nodes(list, 720, 480);
    float size = 0;
    const double fit = best_seconds(20, [&] { size = fit_smartart_font_size(shapes); });
    std::printf("fit_smartart_font_size, 100-item BasicList: size %.0f, %.3f ms (target < 10 ms)\n", size, fit * 1e3);

    std::string text;
    while (text.size() < (1u << 20)) text += "Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod. ";
    // The loop overshoots, and the cut brings the text to exactly 1,048,576 bytes. The text is
    // plain ASCII, so the cut cannot split a character.
    text.resize(1u << 20);
    std::vector<doc::GraphicTextSpan> spans(4096);
    // Here step is 1,048,576 / 4,096 = 256 bytes.
    const uint64_t step = text.size() / spans.size();
    for (size_t i = 0; i < spans.size(); ++i) {
        spans[i].start = i * step;
        // Each span ends where the next one starts, so the text is covered without gaps or
        // overlaps. The last one ends at the text's end and would take up any remainder if the
        // division were not exact.
        spans[i].end = i + 1 == spans.size() ? text.size() : (i + 1) * step;
        // The size cycles through 9, 10, 11, 12 and 13, so neighbouring spans always differ and
        // cannot be treated as one.
        spans[i].size = 9.0f + static_cast<float>(i % 5);
    }
    size_t lines = 0;
    const double wrap = best_seconds(5, [&] { lines = wrap_text_lines(text, 11, 300, kWrapMaxLines, {}, spans).size(); });
    std::printf("wrap_text_lines, 1 MiB with 4,096 spans: %zu lines, %.1f ms, %.1f MB/s (target >= 20)\n", lines,
                wrap * 1e3, static_cast<double>(text.size()) / 1e6 / wrap);
    // Text, size, width and line limit are the same as before, so the difference between the two
    // figures is the cost of the spans.
    const double plain = best_seconds(5, [&] { lines = wrap_text_lines(text, 11, 300, kWrapMaxLines, {}, {}).size(); });
    std::printf("wrap_text_lines, 1 MiB without spans: %zu lines, %.1f ms, %.1f MB/s\n", lines, plain * 1e3,
                static_cast<double>(text.size()) / 1e6 / plain);
    // The repeated sentence is 29 bytes long, with eight syllables of three bytes each. This text
    // is not cut to 1 MiB, as a cut could fall inside a syllable. It ends at 36,158 copies, or
    // 1,048,582 bytes, and the speed is computed from its real size.
    std::string korean;
    while (korean.size() < (1u << 20)) korean += "\xED\x95\x9C\xEA\xB8\x80 \xEB\xAC\xB8\xEC\x84\x9C\xEC\x9D\x98 \xEC\xA4\x84 \xEB\xB0\x94\xEA\xBF\x88. ";
    const double hangul = best_seconds(5, [&] { lines = wrap_text_lines(korean, 11, 300, kWrapMaxLines, {}, {}).size(); });
    std::printf("wrap_text_lines, %.2f MiB of Hangul without spans: %zu lines, %.1f ms, %.1f MB/s\n",
                static_cast<double>(korean.size()) / 1048576.0, lines, hangul * 1e3,
                static_cast<double>(korean.size()) / 1e6 / hangul);
    return 0;
}

// The SmartArt readers from arbitrary bytes over a fixed package our
// writers made (three items, one with a child, formats set): the first
// byte picks what the rest stands for, one of the five diagram parts, the
// frame markup, or a data part for recovery. Every spec either reader gives
// is a fixed point of sanitising.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "docx/smart_art/drawing_part.h"
#include "docx/smart_art/parts.h"
#include "docx/smart_art/reader.h"
#include "docx/smart_art/recovery.h"
#include "docx/smart_art/sanitize.h"
#include "docx/xml.h"

using namespace tressel;
using namespace tressel::docx;

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

// The order is shared by everything in this file: index i is the slot number, the fixture's text
// i, its relationship type and content type i, and relationship id i + 1. Moving an entry means
// moving it in all of them.
constexpr std::array<std::string_view, 5> kNames = {"word/diagrams/data1.xml", "word/diagrams/layout1.xml",
                                                    "word/diagrams/quickStyle1.xml", "word/diagrams/colors1.xml",
                                                    "word/diagrams/drawing1.xml"};
// Names only the first four relationships. The drawing part has no reference here, and
// read_smartart is given its name as an argument instead.
constexpr std::string_view kMarkup =
    "<a:graphic xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><a:graphicData "
    "uri=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\"><dgm:relIds "
    "xmlns:dgm=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" r:dm=\"rId1\" r:lo=\"rId2\" "
    "r:qs=\"rId3\" r:cs=\"rId4\"/></a:graphicData></a:graphic>";

// A complete valid package, built once and then only read, so that a fuzzed part always meets four
// well-formed neighbours.
struct Fixture {
    std::array<std::string, 5> texts;
    ContentTypes types;
    std::vector<Relationship> rels;

    Fixture() {
        doc::SmartArtSpec spec;
        spec.layout = doc::SmartArtLayout::BasicList;
        // The third text holds an ampersand and angle brackets, which the writers must escape for
        // the parts to stay readable XML.
        spec.items = {{"Alpha", 0, {}}, {"Beta", 0, {}}, {"B & <c>", 0, {}}};
        spec.items[0].format.bold = true;
        spec.items[1].format.fill = doc::Rgb{1, 2, 3};
        spec.items[1].format.line_width = 0;
        // The id "rId5" has to match the one the loop below gives to the drawing, at index 4. Both
        // builders get the same frame size, which is also the size used for recovery.
        const SmartArtParts p = build_smartart_parts(spec, 400, 300, "rId5");
        texts = {p.data, p.layout_definition, p.quick_style, p.colors_definition, build_smartart_drawing(spec, 400, 300)};
        static constexpr std::array<std::string_view, 5> kinds = {
            "http://schemas.openxmlformats.org/officeDocument/2006/relationships/diagramData",
            "http://schemas.openxmlformats.org/officeDocument/2006/relationships/diagramLayout",
            "http://schemas.openxmlformats.org/officeDocument/2006/relationships/diagramQuickStyle",
            "http://schemas.openxmlformats.org/officeDocument/2006/relationships/diagramColors",
            "http://schemas.microsoft.com/office/2007/relationships/diagramDrawing"};
        static constexpr std::array<std::string_view, 5> content = {
            "application/vnd.openxmlformats-officedocument.drawingml.diagramData+xml",
            "application/vnd.openxmlformats-officedocument.drawingml.diagramLayout+xml",
            "application/vnd.openxmlformats-officedocument.drawingml.diagramStyle+xml",
            "application/vnd.openxmlformats-officedocument.drawingml.diagramColors+xml",
            "application/vnd.ms-office.drawingml.diagramDrawing+xml"};
        for (size_t i = 0; i < 5; ++i) {
            rels.push_back({"rId" + std::to_string(i + 1), std::string(kinds[i]), std::string(kNames[i]), false});
            std::string key(kNames[i]);
            // Override keys are stored in lower case while relationship targets keep their
            // spelling. Of the five names only quickStyle1.xml changes, to quickstyle1.xml.
            for (char& c : key) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
            types.overrides.emplace(key, std::string(content[i]));
        }
    }
};

// A reader must return a spec that sanitising leaves exactly as it is; any value it would still
// clamp, drop or rewrite aborts the run.
void check_fixed_point(const doc::SmartArtSpec& spec) { check(sanitize_smartart_spec(spec) == spec); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const Fixture fixture;
    if (size == 0) return 0;
    // Slots 0 to 4 replace the part of that index, 5 replaces the markup, and 6 goes to recovery:
    // a first byte of 9 gives slot 2, the quick style. The size test above must come first, since
    // data[0] and size - 1 need at least one byte.
    const unsigned slot = data[0] % 7;
    const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
    // Recovery works from the parsed data part alone, so no package is put together for it.
    if (slot == 6) {
        const auto root = read_xml_limited(input);
        if (!root) return 0;
        if (const auto spec = recover_smartart_spec(*root, 400, 300)) check_fixed_point(*spec);
        return 0;
    }
    PartMap parts;
    // The map is rebuilt for each input, with the bytes copied into vectors it shares ownership
    // of. Only the chosen slot differs from the fixture.
    for (size_t i = 0; i < 5; ++i) {
        const std::string_view text = slot == i ? input : std::string_view(fixture.texts[i]);
        parts.insert(std::string(kNames[i]), std::make_shared<const std::vector<uint8_t>>(text.begin(), text.end()));
    }
    // In slot 5 the loop above matched nothing, so all five parts are the fixture's own.
    const std::string_view markup = slot == 5 ? input : kMarkup;
    // Giving no spec is allowed for damaged input. A spec that is given must hold at least one
    // item and no more than the limit.
    if (const auto spec = read_smartart(parts, fixture.types, markup, fixture.rels, kNames[4])) {
        check_fixed_point(*spec);
        check(!spec->items.empty() && spec->items.size() <= kSmartArtMaxItems);
    }
    return 0;
}

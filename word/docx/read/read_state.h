#pragma once
// What the DOCX reader carries from the package-level parts (theme, settings,
// styles, numbering, properties) to the readers of the stories, and the two
// calls between those halves.

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "docx/embedded_parts.h"
#include "docx/package.h"
#include "docx/read/theme_context.h"
#include "word/doc/document.h"

namespace tressel::docx {

// Every "docx: " warning of one read, in the order given. The caller that has
// no logger (the export worker) learns from it what was not read.
struct ReadReport {
    std::vector<std::string> warnings;
    // Parts whose text held references to undefined entities, which were
    // dropped (each also has its warning).
    struct DroppedReferences {
        std::string part;
        uint64_t count = 0;
        std::string first;  // the first entity name dropped
    };
    std::vector<DroppedReferences> dropped_references;
};

// Graphic items one read draws for its charts and diagrams together.
inline constexpr uint64_t kDrawingItemBudget = 2'000'000;
// Raster work one read allows the 3D model reader (the model reader's own
// per-document figure).
inline constexpr uint64_t kModel3dRasterBudget = 268'435'456;

struct ReadState {
    const PartMap& parts;
    ContentTypes types;
    std::string main_part;                // the officeDocument target, e.g. "word/document.xml"
    std::vector<Relationship> main_rels;  // of the main part, in document order
    ThemeContext theme;
    ReadReport& report;
    std::vector<Relationship> package_rels{};  // in document order
    // The main part's root element, read once by the entry.
    std::shared_ptr<const XmlElement> main_root{};
    // The parts kept so far, with their content types and relationships;
    // written to the side data as the manifest when the read ends.
    EmbeddedPartsManifest kept{};
    // Parts the model holds (and the writer writes itself): never kept.
    std::set<std::string, std::less<>> modelled_parts{};
    // Set once a kept-part limit was reached and reported.
    bool kept_limit_reported = false;
    // What is left of the drawing budget (chart and diagram items) and of
    // the raster work the 3D model reader may do.
    uint64_t drawing_budget = kDrawingItemBudget;
    uint64_t model3d_budget = kModel3dRasterBudget;

    // Records one warning; the text is given without the "docx: " prefix.
    void warn(std::string_view text);
    // Records what the XML reader dropped from a part (nothing when it
    // dropped nothing).
    void note_dropped(std::string_view part, const XmlReadNotes& notes);
    WarningSink sink();
};

// Keeps a part the model does not hold, with the parts its relationships
// reach (cycles end), in the document's side data and manifest under its own
// name. False, with a warning, for a part that is absent, one the writer makes
// itself, or one past the kept-part limits.
bool keep_part(ReadState& state, doc::WordDocument& doc, std::string_view part_name);

// Reads the stories of the main part (body, headers and footers, notes,
// comments, glossary, text boxes) into a document that already holds the
// settings, styles and numbering, and closes every block list with a paragraph.
void read_stories(ReadState& state, doc::WordDocument& doc);

}  // namespace tressel::docx

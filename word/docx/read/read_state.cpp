/*
 * Collects what one read reports: the sink and the readers' own calls end in the same warning
 * list, each line carrying the "docx: " prefix.
 */
#include "docx/read/read_state.h"

#include <string>

#include <fmt/format.h>

namespace tressel::docx {

void ReadState::warn(std::string_view text) {
    std::string line = "docx: ";
    line.append(text);
    report.warnings.push_back(std::move(line));
}

void ReadState::note_dropped(std::string_view part, const XmlReadNotes& notes) {
    if (notes.dropped_references == 0) return;
    warn(fmt::format("{}: {} reference(s) to undefined entities dropped from the text (the first &{};)", part,
                     notes.dropped_references, notes.first_dropped));
    report.dropped_references.push_back({std::string(part), notes.dropped_references, notes.first_dropped});
}

WarningSink ReadState::sink() {
    // The function holds a pointer to this state, so it must not be called once the state is gone.
    return [this](std::string_view text) {
        // The package layer's texts already carry their prefix.
        if (text.starts_with("docx: "))
            report.warnings.emplace_back(text);
        else
            warn(text);
    };
}

}  // namespace tressel::docx

#include "docx/read/read_state.h"

#include <string>

namespace tressel::docx {

void ReadState::warn(std::string_view text) {
    std::string line = "docx: ";
    line.append(text);
    report.warnings.push_back(std::move(line));
}

WarningSink ReadState::sink() {
    return [this](std::string_view text) {
        // The package layer's texts already carry their prefix.
        if (text.starts_with("docx: "))
            report.warnings.emplace_back(text);
        else
            warn(text);
    };
}

}  // namespace tressel::docx

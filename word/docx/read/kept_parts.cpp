// Placeholder until the package-level reader keeps parts.
#include "docx/read/read_state.h"

namespace tressel::docx {

bool keep_part(ReadState& state, doc::WordDocument&, std::string_view part_name) {
    state.warn(std::string("part not kept: ") + std::string(part_name));
    return false;
}

}  // namespace tressel::docx

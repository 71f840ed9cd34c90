// Placeholder until the story readers exist.
#include "docx/read/read_state.h"

namespace tressel::docx {

void read_stories(ReadState& state, doc::WordDocument& doc) {
    state.warn("stories not read");
    doc::ensure_closing_paragraphs(doc);
}

}  // namespace tressel::docx

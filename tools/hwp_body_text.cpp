// Prints the body text of an HWP 5, HWPX or HWP 3 document as the library
// reads it: every body paragraph in order, each followed by the cells of
// its tables (row by row, nested tables included) with the table's caption
// before or after them as it stands, one paragraph a line.
// Headers, footers, notes, comments and drawing objects are not body text,
// nor is text that a tracked change deleted (a DOCX keeps it as deleted
// text, outside the body's text). A symbol-font character (a private-use
// code) prints as the symbol drawn for it, as a DOCX holds it.
//
//   hwp_body_text FILE

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/utf.h"
#include "model/document.h"
#include "parser/hwp5.h"
#include "renderer/pua_oldhangul.h"

namespace {

namespace model = drel::model;

void print_paragraphs(const std::vector<model::HwpParagraph>& paragraphs, int depth) {
    if (depth > 64) return;
    for (const model::HwpParagraph& p : paragraphs) {
        std::string line;
        size_t index = 0;
        for (size_t at = 0; at < p.text.size(); ++index) {
            const char32_t c = drel::base::decode_utf8(p.text, at);
            if (c < 0x20 || c == 0xFFFC) continue;
            if (!p.track_changes.empty()) {
                const uint32_t u = p.utf16_position_of_char(index);
                const bool deleted = std::any_of(p.track_changes.begin(), p.track_changes.end(), [&](const auto& m) {
                    return m.deletion && m.start <= u && u < m.end;
                });
                if (deleted) continue;
            }
            drel::text::append_display_char(line, c);
        }
        std::printf("%s\n", line.c_str());
        for (const model::Control& control : p.controls) {
            const model::HwpTable* t = control.table();
            if (!t) continue;
            // A caption reads before its table when it stands above or to the left.
            const bool caption_first = t->caption && (t->caption->direction == model::CaptionDirection::Top ||
                                                      t->caption->direction == model::CaptionDirection::Left);
            if (caption_first) print_paragraphs(t->caption->paragraphs, depth + 1);
            for (const model::HwpCell& cell : t->cells) print_paragraphs(cell.paragraphs, depth + 1);
            if (t->caption && !caption_first) print_paragraphs(t->caption->paragraphs, depth + 1);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: hwp_body_text FILE\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    auto doc = drel::parser::parse_document(bytes);
    if (!doc) {
        std::fprintf(stderr, "hwp_body_text: the document does not read\n");
        return 1;
    }
    for (const model::Section& s : doc->sections) print_paragraphs(s.paragraphs, 0);
    return 0;
}

// Prints the font faces of an HWP 5, HWPX or HWP 3 document with the family
// drel draws each as: "slot TAB name TAB family TAB fallbacks", one face a
// line, slots numbered as the document's font lists (0 Hangul, 1 Latin, ...).
// A face drel knows by its own name prints that name as its family; a legacy
// face (an HFT face, a renamed family) prints the family that stands in for
// it. The fallbacks are the families drel's pages name after that family
// (a CSS font-family list). The office render check gives the office suite
// the same stand-ins.
//
//   font_faces FILE

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "model/document.h"
#include "parser/hwp5.h"
#include "renderer/legacy_font_names.h"
#include "renderer/svg/svg_fonts.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: font_faces FILE\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    auto doc = drel::parser::parse_document(bytes);
    if (!doc) {
        std::fprintf(stderr, "font_faces: the document does not read\n");
        return 1;
    }
    const auto& lists = doc->doc_info.font_faces;
    for (size_t slot = 0; slot < lists.size(); ++slot) {
        for (const drel::model::FontFace& face : lists[slot]) {
            const auto sub =
                drel::text::substitute_legacy_font_name(face.name, face.font_type, static_cast<uint8_t>(slot));
            const std::string family = sub ? std::string(*sub) : face.name;
            const std::string fallbacks(drel::render::font_fallback_list(family));
            std::printf("%zu\t%s\t%s\t%s\n", slot, face.name.c_str(), family.c_str(), fallbacks.c_str());
        }
    }
    return 0;
}

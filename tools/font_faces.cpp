// Prints the font faces of an HWP 5, HWPX or HWP 3 document with the family
// drel draws each as: "slot TAB name TAB family TAB fallbacks", one face a
// line, slots numbered as the document's font lists (0 Hangul, 1 Latin, ...).
// A face drel knows by its own name prints that name as its family; a legacy
// face (an HFT face, a renamed family) prints the family that stands in for
// it. The fallbacks are the families drel's pages name after that family
// (a CSS font-family list). The office render check gives the office suite
// the same stand-ins.
//
// With --widths, it reads UTF-8 text on its standard input and prints, for
// every face name of the document, upright and bold, the advance drel sets
// each character of that text in, in thousandths of an em:
// "name TAB bold TAB code point (hex) TAB width". A character is measured in
// the face's entry of the language slot drel sets that character in (the
// first entry of that name where the slot has none). The space is the
// face's own space as the Word converter takes it (half an em less the
// widening it adds to spaces), where it knows one, else drel's space. The
// office render check builds faces of these widths for the legacy faces
// that are not installed, so that the office suite sets the converted document in
// the widths drel measured its source in.
//
//   font_faces FILE
//   font_faces --widths FILE < TEXT

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "base/utf.h"
#include "model/document.h"
#include "parser/hwp5.h"
#include "renderer/font_metrics_data.h"
#include "renderer/layout/text_measurement.h"
#include "renderer/legacy_font_names.h"
#include "renderer/style_resolver.h"
#include "renderer/svg/svg_fonts.h"

namespace {

constexpr double kEm = 1000.0;

struct FaceEntry {
    const drel::model::FontFace* face = nullptr;
    uint8_t slot = 0;
};

// The entry of `name` drel sets `c` in: the one of c's language slot, else
// the name's first.
FaceEntry entry_for(const std::vector<std::vector<drel::model::FontFace>>& lists, const std::string& name,
                    char32_t c) {
    FaceEntry first;
    const uint8_t want = drel::text::classify_char_language(c);
    for (size_t slot = 0; slot < lists.size(); ++slot) {
        for (const drel::model::FontFace& face : lists[slot]) {
            if (face.name != name) continue;
            if (slot == want) return {&face, static_cast<uint8_t>(slot)};
            if (!first.face) first = {&face, static_cast<uint8_t>(slot)};
        }
    }
    return first;
}

double measured_width(const FaceEntry& e, char32_t c, bool bold) {
    drel::text::TextStyle style;
    const auto sub = drel::text::substitute_legacy_font_name(e.face->name, e.face->font_type, e.slot);
    style.font_family = sub ? std::string(*sub) : e.face->name;
    if (const auto metrics = drel::text::hft_face_metrics_family(e.face->name, e.face->font_type))
        style.metrics_family = std::string(*metrics);
    style.font_size = kEm;
    style.bold = bold;
    std::string text;
    drel::base::append_utf8(text, c);
    return drel::text::measure_text_extent(text, style);
}

int print_widths(const drel::model::HwpDocument& doc) {
    const std::string input((std::istreambuf_iterator<char>(std::cin)), {});
    std::vector<char32_t> chars;
    for (size_t pos = 0; pos < input.size();) {
        const char32_t c = drel::base::decode_utf8(input, pos);
        if (c >= 0x20 && c != 0x7F) chars.push_back(c);
    }
    chars.push_back(U' ');
    std::ranges::sort(chars);
    chars.erase(std::unique(chars.begin(), chars.end()), chars.end());
    const auto& lists = doc.doc_info.font_faces;
    std::vector<std::string> names;
    for (const auto& list : lists)
        for (const drel::model::FontFace& face : list)
            if (!face.name.empty() && std::ranges::find(names, face.name) == names.end()) names.push_back(face.name);
    for (const std::string& name : names) {
        for (const bool bold : {false, true}) {
            for (const char32_t c : chars) {
                const FaceEntry e = entry_for(lists, name, c);
                double width = measured_width(e, c, bold);
                if (c == U' ')
                    if (const auto wider = drel::text::half_em_space_widening(name, bold, false))
                        width = (0.5 - *wider) * kEm;
                std::printf("%s\t%d\t%X\t%.3f\n", name.c_str(), bold ? 1 : 0, static_cast<unsigned>(c), width);
            }
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const bool widths = argc == 3 && std::string_view(argv[1]) == "--widths";
    if ((argc != 2 || std::string_view(argv[1]).starts_with("--")) && !widths) {
        std::fprintf(stderr, "usage: font_faces [--widths] FILE\n");
        return 2;
    }
    std::ifstream in(argv[widths ? 2 : 1], std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    auto doc = drel::parser::parse_document(bytes);
    if (!doc) {
        std::fprintf(stderr, "font_faces: the document does not read\n");
        return 1;
    }
    if (widths) return print_widths(*doc);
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

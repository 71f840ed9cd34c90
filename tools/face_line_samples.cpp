// Prints the stored lines of HWP 5 and HWPX documents whose text is all set
// in one face, as samples for fitting that face's advance widths (the
// stored line segments are the authoring program's own layout): one line a
// row, tab-separated:
//
//   file  width  last  word_break  runs  next  room  latin_words  head
//
// `width` is the stored segment width (HWPUNIT), `last` 1 when it is the
// paragraph's last line, `word_break` 1 when the paragraph breaks Korean
// text only between words, `runs` the line's runs as
// size:ratio:spacing:text joined by U+001F (size in 1/100 pt, ratio and
// spacing in percent), `next` the text of the line that follows (empty for
// the last), `room` the width the line's text may take (HWPUNIT): the
// segment width less the paragraph's indent on that line's side (a first
// line indented, the lines after a hanging first line), `latin_words` 1 when
// the paragraph breaks Latin text only between words, `head` 1 when it has a
// number or bullet head (which takes room of its lines that `room` does not
// count: a bulleted cell's lines end about a character short of it). Lines
// holding tabs, controls or another face are left out.
//
//   face_line_samples FACE FILE...

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/utf.h"
#include "model/document.h"
#include "model/walk.h"
#include "parser/hwp5.h"
#include "renderer/composer.h"
#include "renderer/style_resolver.h"

namespace {

namespace model = drel::model;

std::string line_text(const drel::text::ComposedLine& line) {
    std::string out;
    for (const auto& r : line.runs) out += r.text;
    return out;
}

bool plain(std::string_view text) {
    for (size_t at = 0; at < text.size();) {
        const char32_t c = drel::base::decode_utf8(text, at);
        if (c < 0x20 || c == 0xFFFC) return false;
    }
    return true;
}

void sample(const std::string& file, const model::DocInfo& di, const drel::text::ResolvedStyleSet& styles,
            const model::HwpParagraph& p, std::string_view face) {
    if (p.line_segs.empty() || !p.controls.empty()) return;
    const drel::text::ComposedParagraph composed = drel::text::compose_paragraph(p);
    if (composed.lines.size() != p.line_segs.size()) return;
    const bool head = p.para_shape_id < styles.para_styles.size() && styles.para_styles[p.para_shape_id].head_type != 0;
    bool word_break = false, latin_words = false;
    if (p.para_shape_id < di.para_shapes.size()) {
        word_break = ((di.para_shapes[p.para_shape_id].attr1 >> 7) & 1) == 0;
        latin_words = ((di.para_shapes[p.para_shape_id].attr1 >> 5) & 3) == 0;
    }
    for (size_t i = 0; i < composed.lines.size(); ++i) {
        const auto& line = composed.lines[i];
        std::string runs;
        bool ok = !line.runs.empty() && !line.has_line_break;
        for (const auto& r : line.runs) {
            if (!ok) break;
            if (r.display_text || r.ruby || r.char_overlap || !plain(r.text) || r.char_shape_id >= di.char_shapes.size() ||
                r.lang_slot >= di.font_faces.size()) {
                ok = false;
                break;
            }
            const model::CharShape& cs = di.char_shapes[r.char_shape_id];
            const auto& list = di.font_faces[r.lang_slot];
            const uint16_t id = cs.font_ids[r.lang_slot];
            if (id >= list.size() || list[id].name != face || cs.rel_sizes[r.lang_slot] != 100 ||
                cs.offsets[r.lang_slot] != 0 || cs.superscript || cs.subscript) {
                ok = false;
                break;
            }
            if (!runs.empty()) runs += '\x1f';
            runs += std::to_string(cs.base_size) + ':' + std::to_string(cs.ratios[r.lang_slot]) + ':' +
                    std::to_string(cs.spacings[r.lang_slot]) + ':' + r.text;
        }
        if (!ok) continue;
        const bool last = i + 1 == composed.lines.size();
        const std::string next = last ? std::string() : line_text(composed.lines[i + 1]);
        if (!plain(next)) continue;
        const double indent =
            p.para_shape_id < styles.para_styles.size() ? styles.para_styles[p.para_shape_id].indent * 75.0 : 0.0;
        const long room = std::lround(p.line_segs[i].segment_width - (i == 0 ? std::max(indent, 0.0) : std::max(-indent, 0.0)));
        std::printf("%s\t%d\t%d\t%d\t%s\t%s\t%ld\t%d\t%d\n", file.c_str(), p.line_segs[i].segment_width,
                    last ? 1 : 0, word_break ? 1 : 0, runs.c_str(), next.c_str(), room, latin_words ? 1 : 0,
                    head ? 1 : 0);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: face_line_samples FACE FILE...\n");
        return 2;
    }
    const std::string face = argv[1];
    for (int a = 2; a < argc; ++a) {
        std::ifstream in(argv[a], std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
        auto doc = drel::parser::parse_document(bytes);
        if (!doc) {
            std::fprintf(stderr, "face_line_samples: %s does not read\n", argv[a]);
            continue;
        }
        std::string name = argv[a];
        if (const size_t slash = name.rfind('/'); slash != std::string::npos) name = name.substr(slash + 1);
        // 96 dpi: 75 HWPUNIT a pixel.
        const drel::text::ResolvedStyleSet styles = drel::text::resolve_styles(doc->doc_info, 96);
        for (const model::Section& s : doc->sections)
            model::for_each_paragraph_deep(
                s.paragraphs, [&](const model::HwpParagraph& p) { sample(name, doc->doc_info, styles, p, face); });
    }
    return 0;
}

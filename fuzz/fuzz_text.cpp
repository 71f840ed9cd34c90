// Text composition on arbitrary input. The first byte picks the target:
// even — the bytes as an embedded font file (load, advances, spacing runs);
// odd — the bytes as a document: every paragraph composed, measured and
// reflowed at its stored width.
#include <algorithm>
#include <memory>
#include <vector>

#include "model/document.h"
#include "model/walk.h"
#include "parser/hwp5.h"
#include "renderer/composer.h"
#include "renderer/composer/reflow.h"
#include "renderer/embedded_font.h"
#include "renderer/layout/text_measurement.h"
#include "renderer/style_resolver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace drel;
    if (size == 0) return 0;
    const std::span<const uint8_t> rest(data + 1, size - 1);
    if (data[0] % 2 == 0) {
        auto bytes = std::make_shared<const std::vector<uint8_t>>(rest.begin(), rest.end());
        if (auto face = text::load_font_face(1, bytes)) {
            for (char32_t c : {U' ', U'A', U'가', U'\U0001F600', U'\uFFFF'})
                (void)text::face_glyph_advance(*face, c, 12.0, true);
            text::TextStyle st;
            st.font_face = face;
            st.font_size = 10;
            (void)text::measure_text_width("A가\t b", st);
        }
        (void)text::char_spacing_runs("Ab가\t한", *bytes, 10.0, 1.5);
        return 0;
    }
    auto doc = parser::parse_document(rest);
    if (!doc) return 0;
    text::load_embedded_fonts(*doc);
    const text::ResolvedStyleSet styles = text::resolve_styles(doc->doc_info, 96);
    model::for_each_document_paragraph(*doc, [&](model::HwpParagraph& p) {
        const text::ComposedParagraph c = text::compose_paragraph(p);
        for (const auto& line : c.lines)
            for (const auto& run : line.runs) {
                text::TextStyle st = text::resolve_text_style(styles, run.char_shape_id, run.lang_slot);
                (void)text::compute_char_positions(run.text, st);
            }
        const double width = p.line_segs.empty() ? 600.0 : p.line_segs[0].segment_width * 96.0 / 7200.0;
        text::reflow_paragraph(p, std::clamp(width, 1.0, 1e6), styles, 96);
    });
    return 0;
}

#include "parser/field_links.h"

#include <algorithm>

namespace drel::parser {

void link_field_ends_across_paragraphs(std::vector<model::HwpParagraph>& paragraphs) {
    std::vector<uint32_t> open;  // ids of fields begun and not yet closed
    for (auto& p : paragraphs) {
        // An end marker stands where no field of its own paragraph is open,
        // so it closes one of the earlier paragraphs.
        if (!p.field_end_markers.empty()) {
            std::vector<model::FieldEndMarker*> markers;
            for (auto& m : p.field_end_markers) markers.push_back(&m);
            std::stable_sort(markers.begin(), markers.end(),
                             [](const auto* a, const auto* b) { return a->char_position < b->char_position; });
            for (auto* m : markers) {
                if (m->begin_id_ref != 0 || open.empty()) continue;
                m->begin_id_ref = open.back();
                open.pop_back();
            }
        }
        // Fields of this paragraph that it does not close stay open.
        const auto& controls = p.controls;
        for (size_t i = 0; i < controls.size(); ++i) {
            const auto* f = controls[i].field();
            if (!f) continue;
            const bool closed = std::any_of(p.field_ranges.begin(), p.field_ranges.end(),
                                            [&](const model::FieldRange& r) { return r.control_idx == i; });
            if (!closed) open.push_back(f->id);
        }
    }
}

}  // namespace drel::parser

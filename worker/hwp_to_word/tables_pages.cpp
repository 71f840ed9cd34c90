// Which tables set between lines drel breaks over pages or columns: the
// stored lines do not tell (a layout drel composed sets the paragraph's line
// below the table whether or not the table fits), drel's own pagination does.

#include <algorithm>

#include "document_core/document_core.h"
#include "worker/hwp_to_word/context.h"

namespace mirn::hwp_to_word {

namespace {

// A table set between lines, down from the top of its paragraph, whose
// paragraph's one line the stored layout sets below it: where drel breaks
// it, no line follows its last part.
bool may_leave_its_line(const model::HwpParagraph& p) {
    if (!p.text.empty()) return false;
    return std::ranges::any_of(p.controls, [&](const model::Control& c) {
        const model::HwpTable* t = c.table();
        if (!t) return false;
        const model::CommonObjAttr& a = t->common;
        return !a.treat_as_char && a.text_wrap == model::TextWrap::TopAndBottom &&
               a.vert_rel_to == model::VertRelTo::Para && a.vert_align == model::VertAlign::Top &&
               line_below_table(*t, p);
    });
}

}  // namespace

std::set<const model::HwpParagraph*> tables_in_parts(const model::HwpDocument& hwp, SourceLayout& layout) {
    std::set<const model::HwpParagraph*> out;
    const auto any = [](const model::Section& s) { return std::ranges::any_of(s.paragraphs, may_leave_its_line); };
    if (std::ranges::none_of(hwp.sections, any)) return out;
    const drel::core::DocumentCore* core = layout.get();
    if (!core) return out;
    for (size_t s = 0; s < hwp.sections.size(); ++s) {
        const auto& source = hwp.sections[s].paragraphs;
        // Indexes name the paragraphs drel laid out: they must be the source's.
        if (core->document.sections[s].paragraphs.size() != source.size()) continue;
        for (const drel::text::PageContent& page : core->pagination[s].pages)
            for (const auto& column : page.columns)
                for (const drel::text::PageItem& item : column.items)
                    if (const auto* part = item.get_if<drel::text::PageItem::PartialTable>();
                        part && part->para_index < source.size() && may_leave_its_line(source[part->para_index]))
                        out.insert(&source[part->para_index]);
    }
    return out;
}

namespace {

const model::HwpTable* table_between_lines(const std::vector<model::HwpParagraph>& source, size_t para,
                                           size_t control) {
    if (para >= source.size() || control >= source[para].controls.size()) return nullptr;
    const model::HwpTable* t = source[para].controls[control].table();
    if (!t || t->common.treat_as_char) return nullptr;
    return t;
}

}  // namespace

std::map<const model::HwpTable*, std::set<uint32_t>> rows_drel_cuts(const model::HwpDocument& hwp,
                                                                    SourceLayout& layout) {
    std::map<const model::HwpTable*, std::set<uint32_t>> out;
    const auto any = [](const model::Section& s) {
        return std::ranges::any_of(s.paragraphs, [&](const model::HwpParagraph& p) {
            for (size_t c = 0; c < p.controls.size(); ++c)
                if (table_between_lines(s.paragraphs, static_cast<size_t>(&p - s.paragraphs.data()), c)) return true;
            return false;
        });
    };
    if (std::ranges::none_of(hwp.sections, any)) return out;
    const drel::core::DocumentCore* core = layout.get();
    if (!core) return out;
    for (size_t s = 0; s < hwp.sections.size() && s < core->pagination.size(); ++s) {
        const auto& source = hwp.sections[s].paragraphs;
        if (core->document.sections[s].paragraphs.size() != source.size()) continue;
        for (const drel::text::PageContent& page : core->pagination[s].pages)
            for (const auto& column : page.columns)
                for (const drel::text::PageItem& item : column.items) {
                    if (const auto* part = item.get_if<drel::text::PageItem::PartialTable>()) {
                        const model::HwpTable* t = table_between_lines(source, part->para_index, part->control_index);
                        if (!t) continue;
                        std::set<uint32_t>& cut = out[t];
                        // A part that begins within its first row or ends
                        // within its last shows that row cut.
                        if (part->split_start_content_offset > 0.0) cut.insert(static_cast<uint32_t>(part->start_row));
                        if (part->split_end_content_limit > 0.0 && part->end_row > part->start_row)
                            cut.insert(static_cast<uint32_t>(part->end_row - 1));
                    }
                }
    }
    return out;
}

}  // namespace mirn::hwp_to_word

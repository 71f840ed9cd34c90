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

}  // namespace mirn::hwp_to_word

/*
 * Writes pagination results as an indented text listing. format_page_dump walks sections, pages,
 * columns and items, and gives each item to page_dump_item_line, which looks up the paragraph or
 * control behind the item's indices to add details. A lookup that finds nothing leaves the details
 * blank, so the item's line is still printed. The sections are only read, and lengths are printed
 * with one decimal so that two dumps can be compared as text.
 */
#include "document_core/page_dump.h"

#include <fmt/format.h>

#include "base/number_format.h"
#include "base/utf.h"
#include "model/control.h"
#include "model/shape.h"

namespace drel::core {

namespace {

std::string f1(double v) { return base::format_fixed(v, 1); }

std::string_view wrap_name(model::TextWrap w) {
    switch (w) {
        case model::TextWrap::Square: return "Square";
        case model::TextWrap::Tight: return "Tight";
        case model::TextWrap::Through: return "Through";
        case model::TextWrap::TopAndBottom: return "TopAndBottom";
        case model::TextWrap::BehindText: return "BehindText";
        case model::TextWrap::InFrontOfText: return "InFrontOfText";
    }
    // A value with no case above is shown as Square.
    return "Square";
}

// Null when the section has no paragraphs or either index is past its end. The pointer leads into
// the section's own paragraph list, so it holds only while that list is unchanged.
const model::Control* control_at(const DumpSection& s, size_t para, size_t ctrl) {
    if (s.paragraphs == nullptr || para >= s.paragraphs->size()) return nullptr;
    const auto& controls = (*s.paragraphs)[para].controls;
    return ctrl < controls.size() ? &controls[ctrl] : nullptr;
}

const model::HwpTable* table_at(const DumpSection& s, size_t para, size_t ctrl) {
    const model::Control* c = control_at(s, para, ctrl);
    return c ? c->table() : nullptr;
}

// HWPUNIT is 1/7200 inch, so 7200 at 96 dpi gives 96.0. The unsigned value is read as signed
// first: 4294960096 is -7200 and shows as -96.0 instead of a huge width.
std::string px(uint32_t hwpunit, double dpi) {
    return f1(static_cast<double>(static_cast<int32_t>(hwpunit)) * dpi / 7200.0);
}

std::string full_paragraph_details(const DumpSection& s, size_t para) {
    std::string measure;
    if (s.measure) {
        if (auto m = s.measure(para)) {
            // The shorter list sets the count, so a line that lacks its height or its spacing is
            // left out of the sum and neither span is read past its end.
            const size_t n = std::min(m->line_heights.size(), m->line_spacings.size());
            double lines = 0.0;
            for (size_t i = 0; i < n; ++i) lines += m->line_heights[i] + m->line_spacings[i];
            // The spacing after the last line counts too: heights 10 and 10 with spacings 4 and 4
            // give lines=28, and with sb=2 and sa=3, h=33. Each number is rounded only when
            // printed, so the parts may not add up to h: three parts of 0.14 print as 0.1 each
            // beside h=0.4.
            const double h = m->spacing_before + lines + m->spacing_after;
            measure = fmt::format("h={} (sb={} lines={} sa={})", f1(h), f1(m->spacing_before), f1(lines),
                                  f1(m->spacing_after));
        }
    }
    std::string preview;
    if (s.paragraphs != nullptr && para < s.paragraphs->size()) {
        const std::string& text = (*s.paragraphs)[para].text;
        // The cut is a byte offset found by counting characters, so it never splits a UTF-8
        // sequence: 40 Hangul syllables take 120 bytes.
        preview = text.substr(0, base::utf8_offset_of_char(text, 40));
        // Marks a paragraph that exists but has no text. An index past the end skips this block
        // and prints empty quotes instead.
        if (preview.empty()) preview = "(빈)";
    }
    return fmt::format("{}  \"{}\"", measure, preview);
}

std::string shape_details(const DumpSection& s, size_t para, size_t ctrl) {
    const model::Control* c = control_at(s, para, ctrl);
    if (c == nullptr) return {};
    if (const model::ShapeObject* shape = c->shape()) {
        const model::CommonObjAttr& a = shape->common();
        return fmt::format("wrap={} tac={}", wrap_name(a.text_wrap), a.treat_as_char);
    }
    if (const model::Picture* pic = c->picture()) return fmt::format("그림 tac={}", pic->common.treat_as_char);
    if (c->kind() == model::ControlKind::Equation) return "수식";
    // Other kinds of control get no details, only their indices on the item line.
    return {};
}

}  // namespace

std::string page_dump_item_line(const text::PageItem& item, const DumpSection& s, double dpi) {
    if (const auto* p = item.get_if<text::PageItem::FullParagraph>()) {
        return fmt::format("    FullParagraph  pi={}  {}\n", p->para_index, full_paragraph_details(s, p->para_index));
    }
    if (const auto* p = item.get_if<text::PageItem::PartialParagraph>()) {
        return fmt::format("    PartialParagraph  pi={}  lines={}..{}\n", p->para_index, p->start_line, p->end_line);
    }
    if (const auto* t = item.get_if<text::PageItem::Table>()) {
        std::string details;
        // The size and wrap come from the document's table, not from the page item. Without a
        // table at these indices the line ends after ci.
        if (const model::HwpTable* table = table_at(s, t->para_index, t->control_index)) {
            details = fmt::format("{}x{}  {}x{}px  wrap={} tac={}", table->rows, table->cols,
                                  px(table->common.width, dpi), px(table->common.height, dpi),
                                  wrap_name(table->common.text_wrap), table->common.treat_as_char);
        }
        return fmt::format("    Table          pi={} ci={}  {}\n", t->para_index, t->control_index, details);
    }
    if (const auto* t = item.get_if<text::PageItem::PartialTable>()) {
        std::string details;
        if (const model::HwpTable* table = table_at(s, t->para_index, t->control_index)) {
            details = fmt::format("{}x{}", table->rows, table->cols);
        }
        return fmt::format("    PartialTable   pi={} ci={}  rows={}..{}  cont={}  {}\n", t->para_index,
                           t->control_index, t->start_row, t->end_row, t->is_continuation, details);
    }
    // Every other kind has returned by now, so the item is taken to be a Shape and the pointer is
    // used without a test. A new kind of page item needs its own branch above this line.
    const auto& sh = *item.get_if<text::PageItem::Shape>();
    return fmt::format("    Shape          pi={} ci={}  {}\n", sh.para_index, sh.control_index,
                       shape_details(s, sh.para_index, sh.control_index));
}

std::string format_page_dump(std::span<const DumpSection> sections, double dpi, bool single_page,
                             uint32_t page_index) {
    std::string out;
    uint64_t global = 0;
    for (size_t j = 0; j < sections.size(); ++j) {
        const DumpSection& s = sections[j];
        // A section without pagination uses up no page numbers, but j still counts it, so section=
        // remains the position in the span.
        if (s.pagination == nullptr) continue;
        for (const text::PageContent& page : s.pagination->pages) {
            // Counted before the single-page test, so a page has the same number in both modes.
            // After a section of 3 pages, the next section's first page has global_idx=3 and the
            // heading number 4.
            const uint64_t index = global++;
            if (single_page && index != page_index) continue;
            out += fmt::format("\n=== 페이지 {} (global_idx={}, section={}, page_num={}) ===\n", index + 1, index, j,
                               page.page_num);
            const auto& b = page.areas.body_area;
            out += fmt::format("  body_area: x={} y={} w={} h={}\n", f1(b.x), f1(b.y), f1(b.width), f1(b.height));
            for (size_t k = 0; k < page.columns.size(); ++k) {
                const text::ColumnContent& col = page.columns[k];
                // The offset is printed only when above zero, so columns at the top of the body
                // have the shorter line.
                const std::string zone =
                    col.zone_y_offset > 0.0 ? fmt::format(", zone_y_offset={}", f1(col.zone_y_offset)) : "";
                out += fmt::format("  단 {} (items={}{})\n", k, col.items.size(), zone);
                for (const text::PageItem& item : col.items) out += page_dump_item_line(item, s, dpi);
            }
            if (page.endnotes) {
                const text::PageEndnotes& e = *page.endnotes;
                out += fmt::format("  미주 (top={}{})\n", f1(e.top), e.separator ? ", 구분선" : "");
                for (const text::EndnoteLines& l : e.lines) {
                    // A line's note is an index into the section's endnote list. When it is past
                    // the end, the source section and number are left out and the line is still
                    // written.
                    const auto& refs = s.pagination->endnotes;
                    const std::string from =
                        l.note < refs.size()
                            ? fmt::format(" (구역 {}, 번호 {})", refs[l.note].section_index, refs[l.note].number)
                            : "";
                    out += fmt::format("    Endnote  note={}{}  pi={}  lines={}..{}\n", l.note, from, l.para_index,
                                       l.start_line, l.end_line);
                }
            }
        }
    }
    return out;
}

}  // namespace drel::core

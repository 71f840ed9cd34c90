/*
 * Walks the document depth first with one running counter per number type and writes the raised
 * counter into the automatic-number controls it meets. number_controls and number_paragraphs call
 * each other to reach text nested in tables, shapes, captions, headers and notes. They share one
 * counter array by reference, so numbering inside nested text carries on in the text after it. The
 * document's start numbers seed the counters once; a section may then restart four of them before
 * its paragraphs are walked.
 */
#include "parser/auto_number.h"

namespace drel::parser {

namespace {

// Documents from other readers are not bound by the HWP 5 reader's nesting
// limit; the walk stops descending here rather than exhausting the stack.
constexpr int kMaxWalkDepth = 256;

// Counters hold the last number given, so a start of 5 is stored as 4. A start of 0 acts like 1;
// without the test, 0 - 1 would wrap to 65535.
uint16_t start_counter(uint16_t start) { return start == 0 ? 0 : static_cast<uint16_t>(start - 1); }

void number_controls(std::span<model::Control> controls, AutoNumberCounters& counters, int depth);

void number_paragraphs(std::vector<model::HwpParagraph>& paragraphs, AutoNumberCounters& counters, int depth) {
    // Controls nested deeper than this keep the number they had and raise no counter.
    if (depth > kMaxWalkDepth) return;
    for (auto& p : paragraphs) number_controls(p.controls, counters, depth);
}

void number_controls(std::span<model::Control> controls, AutoNumberCounters& counters, int depth) {
    using K = model::ControlKind;
    for (auto& c : controls) {
        switch (c.kind()) {
            case K::Table: {
                auto* t = c.table();
                // Cells come before the table's caption, so a number in a cell is lower than one
                // of the same type in the caption.
                for (auto& cell : t->cells) number_paragraphs(cell.paragraphs, counters, depth + 1);
                if (t->caption) number_paragraphs(t->caption->paragraphs, counters, depth + 1);
                break;
            }
            case K::Shape: {
                auto& s = *c.shape();
                if (auto* g = s.get_if<model::GroupShape>()) {
                    if (g->caption) number_paragraphs(g->caption->paragraphs, counters, depth + 1);
                } else if (auto* d = s.drawing()) {
                    if (d->caption) number_paragraphs(d->caption->paragraphs, counters, depth + 1);
                    if (d->text_box) number_paragraphs(d->text_box->paragraphs, counters, depth + 1);
                }
                break;
            }
            case K::Picture:
                if (c.picture()->caption) number_paragraphs(c.picture()->caption->paragraphs, counters, depth + 1);
                break;
            case K::Equation:
                // The caption of an equation carries its number like any other caption.
                if (c.equation()->caption) number_paragraphs(c.equation()->caption->paragraphs, counters, depth + 1);
                break;
            case K::Header:
            case K::Footer: number_paragraphs(c.header_footer()->paragraphs, counters, depth + 1); break;
            case K::Footnote:
            case K::Endnote: number_paragraphs(c.note()->paragraphs, counters, depth + 1); break;
            case K::AutoNumber: {
                auto* a = c.auto_number();
                // The page count is known only when the pages are: nothing to count here.
                if (a->number_type == model::NumberType::TotalPage) break;
                auto& counter = counters[static_cast<size_t>(a->number_type)];
                // Raised first, then written: with a start of 3 the counter is 2 and this control
                // gets 3.
                counter = static_cast<uint16_t>(counter + 1);
                a->number = counter;
                break;
            }
            case K::NewNumber: {
                const auto* n = c.new_number();
                // The next control of this type gets the new number itself, not the one after it.
                counters[static_cast<size_t>(n->number_type)] = start_counter(n->number);
                break;
            }
            default: break;
        }
    }
}

}  // namespace

void assign_auto_numbers_in_controls(std::vector<model::Control>& controls, AutoNumberCounters& counters) {
    number_controls(controls, counters, 0);
}

void assign_auto_numbers(model::HwpDocument& doc) {
    const auto& props = doc.doc_properties;
    AutoNumberCounters counters{
        start_counter(props.page_start_num),    start_counter(props.footnote_start_num),
        start_counter(props.endnote_start_num), start_counter(props.picture_start_num),
        start_counter(props.table_start_num),   start_counter(props.equation_start_num),
        0,
    };
    using model::NumberType;
    for (auto& section : doc.sections) {
        const auto& def = section.section_def;
        auto reset = [&](NumberType type, uint16_t start) {
            // A start of 0 leaves the count running on from the section before, where
            // start_counter would set it back to 0.
            if (start != 0) counters[static_cast<size_t>(type)] = static_cast<uint16_t>(start - 1);
        };
        // Must come before the section's paragraphs are walked. Footnote and endnote counts are
        // not restarted here.
        reset(NumberType::Page, def.page_start_number);
        reset(NumberType::Picture, def.picture_start_number);
        reset(NumberType::Table, def.table_start_number);
        reset(NumberType::Equation, def.equation_start_number);
        for (auto& p : section.paragraphs) number_controls(p.controls, counters, 0);
    }
}

}  // namespace drel::parser

/*
 * Two independent passes that change the model in place. Caption numbering hands one counter by
 * reference through a mutually recursive walk of paragraphs and controls, so the order of the walk
 * is the order of the numbers. The bullet pass compares each paragraph's shape with a fixed table
 * of layouts, inserts text where one matches, and then descends into table cells and text boxes.
 * Both stop at the same depth limit.
 */
#include "parser/hwp3/post_passes.h"

#include <string_view>

#include "base/utf.h"
#include "model/control.h"

namespace drel::hwp3 {

namespace {

// Deeper lists than the reader builds are left alone.
constexpr int kMaxDepth = 256;

void number_in_paragraphs(std::vector<model::HwpParagraph>& paras, uint16_t& counter, int depth);

void number_in_controls(std::span<model::Control> controls, uint16_t& counter, int depth) {
    if (depth > kMaxDepth) return;
    for (auto& c : controls) {
        switch (c.kind()) {
            case model::ControlKind::Table: {
                auto* t = c.table();
                // Cells go before the caption, so a picture in the table's caption is numbered
                // after those in the cells.
                for (auto& cell : t->cells) number_in_paragraphs(cell.paragraphs, counter, depth + 1);
                if (t->caption) number_in_paragraphs(t->caption->paragraphs, counter, depth + 1);
                break;
            }
            case model::ControlKind::Picture: {
                // Pictures without a caption count too. A picture's caption is only searched for
                // numbers to fill in, so a picture inside it isn't counted.
                counter = static_cast<uint16_t>(counter + 1);
                if (auto& caption = c.picture()->caption)
                    for (auto& p : caption->paragraphs)
                        for (auto& inner : p.controls)
                            if (auto* a = inner.auto_number(); a && a->number_type == model::NumberType::Picture)
                                a->number = counter;
                break;
            }
            case model::ControlKind::Header:
            case model::ControlKind::Footer:
                number_in_paragraphs(c.header_footer()->paragraphs, counter, depth + 1);
                break;
            default: break;
        }
    }
}

void number_in_paragraphs(std::vector<model::HwpParagraph>& paras, uint16_t& counter, int depth) {
    for (auto& p : paras) number_in_controls(p.controls, counter, depth);
}

struct BulletLayout {
    int32_t left, right, indent;
    int32_t spacing_a, spacing_b;
    std::string_view bullet;
};
constexpr BulletLayout kLayouts[] = {
    {6000, 1000, -2000, 100, 100, "\u25CB "},
    {6500, 1000, -2500, 145, 130, "\u25E6 "},
};

// Margins and indent must match exactly, the line spacing one of two values: 6500, 1000, -2500
// with a spacing of 130 or 145 gives the second layout, with 100 none.
const BulletLayout* layout_of(const model::ParaShape& s) {
    for (const auto& l : kLayouts)
        if (s.margin_left == l.left && s.margin_right == l.right && s.indent == l.indent &&
            (s.line_spacing == l.spacing_a || s.line_spacing == l.spacing_b))
            return &l;
    return nullptr;
}

// The first two characters of a text (0 where there is none).
std::pair<char32_t, char32_t> first_two(std::string_view text) {
    size_t at = 0;
    const char32_t a = at < text.size() ? base::decode_utf8(text, at) : 0;
    const char32_t b = at < text.size() ? base::decode_utf8(text, at) : 0;
    return {a, b};
}

// The bullet goes behind the leading space.
void insert_bullet(model::HwpParagraph& para, std::string_view bullet) {
    para.insert_text_utf16(1, para.utf16_position_of_char(1), bullet);
}

void normalize_text_box_paragraph(model::HwpParagraph& para) {
    const auto [a, b] = first_two(para.text);
    // b is 0 for a lone space, which gets no bullet here.
    if (a != U' ' || b == 0) return;
    if (b == 0x25CB || b == 0x25CF || b == 0x25E6 || b == U' ' || b == U'-') return;
    insert_bullet(para, "\u25CB ");
}

void normalize_paragraph(model::HwpParagraph& para, const std::vector<model::ParaShape>& shapes, int depth) {
    if (depth > kMaxDepth) return;
    if (para.para_shape_id < shapes.size())
        if (const BulletLayout* layout = layout_of(shapes[para.para_shape_id])) {
            const auto [a, b] = first_two(para.text);
            // A bullet already there is left alone, so a second run adds nothing: " Item" becomes
            // " ○ Item", whose second character is then the bullet.
            if (a == U' ' && b != 0x25CB && b != 0x25E6) {
                // The dash may stand behind several spaces: "   - x" gets no bullet, while a text
                // of spaces alone does.
                const size_t first_other = para.text.find_first_not_of(' ');
                if (first_other == std::string::npos || para.text[first_other] != '-')
                    insert_bullet(para, layout->bullet);
            }
        }
    for (auto& c : para.controls) {
        if (auto* t = c.table()) {
            for (auto& cell : t->cells)
                for (auto& p : cell.paragraphs) normalize_paragraph(p, shapes, depth + 1);
        } else if (auto* s = c.shape()) {
            if (auto* d = s->drawing(); d && d->text_box)
                for (auto& p : d->text_box->paragraphs) {
                    // Runs first: a bullet added here makes the layout check in the next call pass
                    // the text over, so the paragraph gets "○ " even in the layout that uses "◦ ".
                    normalize_text_box_paragraph(p);
                    normalize_paragraph(p, shapes, depth + 1);
                }
        }
    }
}

}  // namespace

void number_hwp3_picture_captions(model::HwpDocument& doc) {
    const uint16_t start = doc.doc_properties.picture_start_num;
    // The counter holds the number given last and is raised before use: a start of 5 gives 4 here
    // and 5 to the first picture. A start of 0 counts like 1.
    uint16_t counter = start == 0 ? 0 : static_cast<uint16_t>(start - 1);
    for (auto& section : doc.sections) number_in_paragraphs(section.paragraphs, counter, 0);
}

void normalize_hwp3_bullet_text(model::HwpParagraph& para, const std::vector<model::ParaShape>& shapes) {
    normalize_paragraph(para, shapes, 0);
}

void normalize_hwp3_bullets(model::HwpDocument& doc) {
    const auto& shapes = doc.doc_info.para_shapes;
    for (auto& section : doc.sections)
        for (auto& para : section.paragraphs) normalize_hwp3_bullet_text(para, shapes);
}

}  // namespace drel::hwp3

#pragma once
// Small source documents for the conversion tests: a document with the
// DocInfo tables a conversion reads, and paragraphs whose UTF-16 positions
// are laid out as an HWP 5 reader lays them out (a control or field end
// takes 8 units, a tab 8, an astral character 2).

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/utf.h"
#include "model/document.h"
#include "word/doc/document.h"
#include "worker/hwp_to_word/context.h"
#include "worker/hwp_to_word/hwp_to_word.h"

namespace mirn::hwp_to_word::testing {

namespace model = drel::model;
namespace doc = tressel::doc;

// One char shape (10 pt, every relative size 100), one para shape, the
// seven font lists with one face each ("Hangul Face", "Latin Face", …).
inline model::HwpDocument small_document() {
    model::HwpDocument d;
    static const char* kNames[7] = {"Hangul Face", "Latin Face", "Hanja Face", "Japanese Face",
                                    "Other Face",  "Symbol Face", "User Face"};
    d.doc_info.font_faces.resize(7);
    for (size_t i = 0; i < 7; ++i) {
        model::FontFace f;
        f.name = kNames[i];
        d.doc_info.font_faces[i].push_back(f);
    }
    model::CharShape cs;
    cs.base_size = 1000;
    cs.rel_sizes.fill(100);
    cs.ratios.fill(100);
    cs.shade_color = 0xFFFFFFFF;
    d.doc_info.char_shapes.push_back(cs);
    d.doc_info.para_shapes.push_back(model::ParaShape{});
    return d;
}

class ParaBuilder {
public:
    ParaBuilder& text(std::string_view s) {
        for (size_t pos = 0; pos < s.size();) {
            const char32_t c = drel::base::decode_utf8(s, pos);
            drel::base::append_utf8(p_.text, c);
            offsets_.push_back(units_);
            units_ += model::paragraph_units(c);
        }
        return *this;
    }
    ParaBuilder& control(model::Control c) {
        p_.controls.push_back(std::move(c));
        units_ += 8;
        return *this;
    }
    // An auto number as the reader leaves it: the control's slot and a
    // space standing for the number in the text.
    ParaBuilder& auto_number(model::AutoNumber an) {
        p_.controls.push_back(model::Control::make<model::ControlKind::AutoNumber>(an));
        drel::base::append_utf8(p_.text, U' ');
        offsets_.push_back(units_);
        units_ += 8;
        return *this;
    }
    // A field-end mark closing the field control `control_index` begun at
    // character `start`; it ends before the next character.
    ParaBuilder& field_end(size_t start, size_t control_index) {
        const size_t end = drel::base::char_count(p_.text);
        p_.field_ranges.push_back(model::FieldRange{start, end, control_index});
        units_ += 8;
        return *this;
    }
    ParaBuilder& char_shape(uint32_t start, uint32_t id) {
        p_.char_shapes.push_back(model::CharShapeRef{start, id});
        return *this;
    }
    ParaBuilder& para_shape(uint16_t id) {
        p_.para_shape_id = id;
        return *this;
    }
    model::HwpParagraph build() {
        p_.char_offsets = offsets_;
        return std::move(p_);
    }

private:
    model::HwpParagraph p_;
    std::vector<uint32_t> offsets_;
    uint32_t units_ = 0;
};

inline model::HwpParagraph text_paragraph(std::string_view s) { return ParaBuilder().text(s).build(); }

inline model::Section section_of(std::vector<model::HwpParagraph> paragraphs) {
    model::Section s;
    s.paragraphs = std::move(paragraphs);
    return s;
}

template <model::ControlKind K>
model::Control make_control(model::Control::Payload<K> payload) {
    return model::Control::make<K>(std::move(payload));
}

inline model::HwpTable grid_table(uint16_t rows, uint16_t cols) {
    model::HwpTable t;
    t.rows = rows;
    t.cols = cols;
    t.common.treat_as_char = true;
    for (uint16_t r = 0; r < rows; ++r)
        for (uint16_t c = 0; c < cols; ++c) {
            model::HwpCell cell;
            cell.row = r;
            cell.col = c;
            cell.row_span = 1;
            cell.col_span = 1;
            cell.width = 1000;
            cell.paragraphs.push_back(text_paragraph("c"));
            t.cells.push_back(std::move(cell));
        }
    return t;
}

// A conversion context over `hwp` with a fresh document, as the driver sets it up.
struct Fixture {
    explicit Fixture(model::HwpDocument d = small_document()) : hwp(std::move(d)), ctx(hwp, report) {
        ctx.document = doc::new_word_document();
        ctx.document.body.clear();
        ctx.section_props = default_section_props();
    }
    model::HwpDocument hwp;
    worker::ExportReport report;
    HwpToWordContext ctx;
};

inline const doc::Paragraph& para_at(const doc::BlockList& blocks, size_t i) {
    return std::get<doc::Paragraph>(blocks.at(i)->v);
}
inline const doc::Table& table_at(const doc::BlockList& blocks, size_t i) { return std::get<doc::Table>(blocks.at(i)->v); }

// The paragraph's text with each object placeholder as "[kind]".
inline std::string shown(const doc::Paragraph& p) {
    std::string out;
    size_t object = 0;
    for (size_t pos = 0; pos < p.text.size();) {
        const size_t start = pos;
        const char32_t c = drel::base::decode_utf8(p.text, pos);
        if (c != 0xFFFC) {
            out.append(p.text, start, pos - start);
            continue;
        }
        const auto& v = p.objects.at(object++).v;
        static const char* kNames[] = {"ptab", "image", "graphic", "shape", "group", "field", "fieldStart",
                                       "fieldEnd", "controlStart", "controlEnd", "noteRef", "bookmarkStart",
                                       "bookmarkEnd", "commentStart", "commentEnd", "permStart", "permEnd",
                                       "equation", "ruby", "opaque"};
        out += "[" + std::string(kNames[v.index()]) + "]";
    }
    return out;
}

}  // namespace mirn::hwp_to_word::testing

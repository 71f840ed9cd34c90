#pragma once
// A word document and the conversion context over it, for tests of one
// mapper at a time: change `word` first, then call ctx() (the context holds
// a reference to the document and is made on first use).

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "word/doc/document.h"
#include "word/doc/paragraph.h"
#include "worker/word_to_hwp/driver.h"

namespace mirn::word_to_hwp::testing {

namespace doc = tressel::doc;

struct Conversion {
    doc::WordDocument word = doc::new_word_document();
    worker::ExportReport report;
    std::unique_ptr<WordToHwpContext> context;

    WordToHwpContext& ctx() {
        if (!context) context = std::make_unique<WordToHwpContext>(word, report, initial_hwp_document());
        return *context;
    }
    model::DocInfo& info() { return ctx().document.doc_info; }
    // The last item of the report ("" fields when there is none).
    worker::ReportItem last_item() const { return report.items.empty() ? worker::ReportItem{} : report.items.back(); }
    size_t blocked_count() const {
        size_t n = 0;
        for (const auto& item : report.items) n += item.disposition == "blocked";
        return n;
    }
};

inline std::string gap(std::string_view reason) { return "EXPORT_MAPPER_GAP:" + std::string(reason); }

// A paragraph of one run with the given properties.
inline doc::Paragraph text_paragraph(std::string_view text, doc::CharProps props = {}) {
    return doc::paragraph_from_text(text, std::move(props));
}

// A paragraph whose text holds one U+FFFC per object, each after `before`.
inline doc::Paragraph object_paragraph(std::vector<doc::InlineObject> objects, std::string_view before = "") {
    doc::Paragraph p;
    for (size_t i = 0; i < objects.size(); ++i) {
        p.text += before;
        p.text += "\xEF\xBF\xBC";
    }
    if (!p.text.empty()) p.runs.push_back(doc::Run{p.text.size(), doc::CharProps{}});
    p.objects = std::move(objects);
    return p;
}

// The document under construction with what the HWPX writer needs besides
// (one font per language, a char shape and a para shape) and one section
// holding `paragraph`.
inline model::HwpDocument one_paragraph_document(model::HwpDocument hwp, model::HwpParagraph paragraph) {
    model::FontFace face;
    face.name = "Batang";
    for (auto& faces : hwp.doc_info.font_faces) faces.push_back(face);
    hwp.doc_info.char_shapes.push_back(model::CharShape{});
    hwp.doc_info.char_shapes.back().base_size = 1000;
    hwp.doc_info.para_shapes.push_back(model::ParaShape{});
    model::Section section;
    section.section_def.page_def.width = 59'528;
    section.section_def.page_def.height = 84'188;
    section.paragraphs.push_back(std::move(paragraph));
    hwp.sections.push_back(std::move(section));
    hwp.doc_properties.section_count = 1;
    return hwp;
}

// A body paragraph with a footnote and an endnote reference; the notes'
// text is plain ("Footnote text", "Endnote text").
inline doc::WordDocument document_with_notes() {
    doc::WordDocument word = doc::new_word_document();
    const uint32_t footnote = doc::add_story_part(word, doc::StoryKind::Footnote, {doc::make_block(text_paragraph("Footnote text"))});
    const uint32_t endnote = doc::add_story_part(word, doc::StoryKind::Endnote, {doc::make_block(text_paragraph("Endnote text"))});
    doc::Paragraph body;
    body.text = "Body\xEF\xBF\xBC and\xEF\xBF\xBC";
    body.runs.push_back(doc::Run{body.text.size(), doc::CharProps{}});
    body.objects = {{doc::obj::NoteRef{doc::NoteKind::Footnote, footnote, ""}},
                    {doc::obj::NoteRef{doc::NoteKind::Endnote, endnote, ""}}};
    word.body = {doc::make_block(std::move(body))};
    return word;
}

}  // namespace mirn::word_to_hwp::testing

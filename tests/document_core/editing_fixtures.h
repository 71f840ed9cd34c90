#pragma once
// Documents for the editing-command tests, made in the test.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "document_core/document_core.h"
#include "document_core/document_loading.h"
#include "renderer/layout/render_tree.h"
#include "tools/sample_document.h"

namespace drel::core::testing {

// A paragraph of ASCII `text` in character shape 0, without lines (the load
// composes them).
inline model::HwpParagraph text_paragraph(const std::string& text) {
    model::HwpParagraph p = model::new_empty_paragraph();
    p.text = text;
    p.char_count = uint32_t(text.size()) + 1;  // ASCII only
    p.line_segs.clear();
    p.char_shapes = {{0, 0}};
    return p;
}

// The sample HWP 5 document loaded through the whole load.
inline DocumentCore loaded_sample() {
    auto core = load_document(cli::build_sample_hwp5());
    EXPECT_TRUE(core.has_value());
    return core ? std::move(*core) : new_empty_document();
}

// The first node of a tree, in depth-first order, that `want` takes.
inline const layout::RenderNode* find_node(const layout::RenderNode& n,
                                           const std::function<bool(const layout::RenderNode&)>& want) {
    if (want(n)) return &n;
    for (const auto& c : n.children)
        if (const auto* f = find_node(c, want)) return f;
    return nullptr;
}

// An A4-like section without paragraphs.
inline model::Section a4_section(uint32_t paper_width = 59528, uint32_t margin = 8504) {
    model::Section s;
    auto& pd = s.section_def.page_def;
    pd.width = paper_width;
    pd.height = 84188;
    pd.margin_left = pd.margin_right = margin;
    pd.margin_top = pd.margin_bottom = 5668;
    return s;
}

// An empty core with one A4-like section of `n` plain paragraphs.
inline DocumentCore one_section_document(uint32_t paper_width = 59528, uint32_t margin = 8504, size_t n = 1) {
    DocumentCore core = new_empty_document();
    model::Section s = a4_section(paper_width, margin);
    for (size_t i = 0; i < n; ++i) s.paragraphs.push_back(model::new_empty_paragraph());
    core.document.sections.push_back(std::move(s));
    return core;
}

// A paragraph of plain characters (offsets 0, 1, 2, …).
inline model::HwpParagraph text_paragraph(const std::string& text, size_t chars) {
    model::HwpParagraph p = model::new_empty_paragraph();
    p.text = text;
    for (size_t i = 0; i < chars; ++i) p.char_offsets.push_back(static_cast<uint32_t>(i));
    p.char_count = static_cast<uint32_t>(chars + 1);
    p.has_para_text = true;
    return p;
}

// A paragraph of `words` times "word ", without lines, its characters at
// positions from `slot` on (the slots before them held by controls).
inline model::HwpParagraph words_from_slot(int words, uint32_t slot) {
    model::HwpParagraph p = model::new_empty_paragraph();
    p.line_segs.clear();
    for (int i = 0; i < words; ++i) p.text += "word ";
    for (uint32_t i = 0; i < p.text.size(); ++i) p.char_offsets.push_back(i + slot);
    p.char_count = uint32_t(p.text.size() + slot + 1);
    p.has_para_text = true;
    return p;
}

template <class E>
std::string error_text(const E& result) {
    return result ? std::string("(no error)") : to_string(result.error());
}

}  // namespace drel::core::testing

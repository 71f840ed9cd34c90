#pragma once
// Small builders of word documents for the document, span and field tests.
#include <string>
#include <utility>
#include <vector>

#include "word/doc/document.h"
#include "word/doc/serialize.h"

namespace tressel::doc::fixtures {

inline const std::string kObj = "\xEF\xBF\xBC";

inline BlockRef para(std::string text) { return make_block(paragraph_from_text(text, {})); }

// A paragraph whose text holds `kObj` placeholders with the given objects.
inline BlockRef para_with(std::string text, std::vector<InlineObject> objects) {
    Paragraph p = new_paragraph();
    p.text = std::move(text);
    if (!p.text.empty()) p.runs.push_back(Run{p.text.size(), CharProps{}});
    p.objects = std::move(objects);
    return make_block(std::move(p));
}

inline Cell cell(BlockList blocks) {
    Cell c;
    c.blocks = std::move(blocks);
    return c;
}

// A table of `rows` rows, each with the given cells.
inline BlockRef table(std::vector<std::vector<Cell>> rows) {
    Table t;
    for (auto& cells : rows) {
        Row r;
        r.cells = std::move(cells);
        t.rows.push_back(std::move(r));
    }
    return make_block(std::move(t));
}

// `levels` tables nested in one another, the innermost cell holding `inner`.
inline BlockRef nested_tables(size_t levels, BlockList inner) {
    BlockRef b = table({{cell(std::move(inner))}});
    for (size_t i = 1; i < levels; ++i) b = table({{cell({b})}});
    return b;
}

inline WordDocument doc_with_body(BlockList body) {
    WordDocument d = new_word_document();
    d.body = std::move(body);
    return d;
}

inline const Paragraph& para_of(const BlockRef& b) { return std::get<Paragraph>(b->v); }
inline const Table& table_of(const BlockRef& b) { return std::get<Table>(b->v); }

inline InlineObject field_start(std::string instr) { return InlineObject{obj::FieldStart{std::move(instr), false, false}}; }
inline InlineObject field_end() { return InlineObject{obj::FieldEnd{}}; }

inline InlineObject shape(std::optional<uint32_t> id) {
    obj::Shape s;
    s.extra.id = id;
    return InlineObject{std::move(s)};
}

inline std::string json_text(const WordDocument& d) { return to_json_text(serialize_word_document(d)); }

}  // namespace tressel::doc::fixtures

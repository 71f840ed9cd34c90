/*
 * Builds paragraphs, tables and documents from brace lists, so a test can state its content in a
 * line or two. Strings and inline objects convert to pieces, which are appended in order to one
 * paragraph; that paragraph becomes a block, block lists become the cells of a one-row table, and
 * a block list becomes a document's body. The object builders return inline objects, so they can
 * stand beside plain text in the same list. No builder adds a closing paragraph or a note mark,
 * which lets tests set up incomplete documents.
 */
#pragma once
// Small word documents for the snapshot and note-mark tests.

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "word/doc/document.h"
#include "word/doc/paragraph.h"

namespace mirn::roundtrip::testing {

namespace doc = tressel::doc;

// A paragraph built from pieces: text, or one object per piece that holds one.
struct Piece {
    std::string text;
    // When set, it decides the piece: paragraph() inserts the object and ignores the text.
    std::optional<doc::InlineObject> object;
    // Needed beside the std::string constructor: a literal in a brace list would otherwise take
    // two user-defined conversions, and the language allows only one.
    Piece(const char* t) : text(t) {}  // NOLINT: pieces read like text
    Piece(std::string t) : text(std::move(t)) {}  // NOLINT
    Piece(doc::InlineObject o) : object(std::move(o)) {}  // NOLINT
};

inline doc::Paragraph paragraph(std::vector<Piece> pieces) {
    doc::Paragraph p = doc::new_paragraph();
    // The insert position is the text's current length, read anew for each piece, so the pieces
    // keep the order of the list.
    for (Piece& piece : pieces) {
        if (piece.object)
            (void)doc::para_insert_object(p, p.text.size(), std::move(*piece.object), {});
        else
            (void)doc::para_insert_text(p, p.text.size(), piece.text, {});
    }
    return p;
}

inline doc::BlockRef para_block(std::vector<Piece> pieces) { return doc::make_block(paragraph(std::move(pieces))); }

inline doc::BlockList blocks_of(std::vector<doc::BlockRef> refs) { return refs; }

// A table of one row whose cells hold the given block lists.
inline doc::Table table_of(std::vector<doc::BlockList> cells) {
    doc::Table t;
    doc::Row row;
    for (doc::BlockList& c : cells) {
        doc::Cell cell;
        cell.blocks = std::move(c);
        row.cells.push_back(std::move(cell));
    }
    t.rows.push_back(std::move(row));
    return t;
}

// An empty document: one empty body paragraph, no stories.
inline doc::WordDocument document_with(doc::BlockList body) {
    doc::WordDocument d = doc::new_word_document();
    // Replaces the whole body, so an empty list leaves no paragraph at all.
    d.body = std::move(body);
    return d;
}

inline doc::InlineObject tab() { return {doc::obj::PositionalTab{}}; }
inline doc::InlineObject image(std::string media) {
    doc::obj::Image i;
    i.media = std::move(media);
    return {std::move(i)};
}
inline doc::InlineObject field(std::string instr, std::string result = {}) {
    doc::obj::Field f;
    f.instr = std::move(instr);
    f.result = std::move(result);
    return {std::move(f)};
}
inline doc::InlineObject field_start(std::string instr) {
    doc::obj::FieldStart f;
    f.instr = std::move(instr);
    return {std::move(f)};
}
// The kind defaults to a footnote; an endnote's mark has to name its kind, since the same id under
// the other kind is a different mark.
inline doc::InlineObject note_ref(uint32_t story, doc::NoteKind kind = doc::NoteKind::Footnote,
                                  std::string custom = {}) {
    return {doc::obj::NoteRef{kind, story, std::move(custom)}};
}
// Passing nullopt gives a shape that refers to no story.
inline doc::InlineObject shape(std::optional<uint32_t> story) {
    doc::obj::Shape s;
    s.story = story;
    return {std::move(s)};
}
inline doc::InlineObject comment_start(uint32_t id) { return {doc::obj::CommentStart{id}}; }

inline doc::InlineObject graphic(doc::Graphic g, float w = 0, float h = 0) {
    doc::obj::Graphic o;
    o.graphic = doc::Shared<doc::Graphic>(std::move(g));
    o.w = w;
    o.h = h;
    return {std::move(o)};
}

inline doc::GraphicItem text_item(std::string text) {
    doc::item::Text t;
    t.text = std::move(text);
    return t;
}

inline doc::SideBytes media_bytes(std::string_view text) {
    // Copies the bytes into a vector of its own, so the viewed text need not outlive the call.
    return std::make_shared<const std::vector<uint8_t>>(text.begin(), text.end());
}

}  // namespace mirn::roundtrip::testing

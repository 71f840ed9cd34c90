/*
 * Builds the document in memory from a fixed-seed generator, so the same arguments give the same
 * words and formatting choices on each run. Shared parts come first (header, footer, comment,
 * revisions, list), because the paragraphs refer to them by id or index. The paragraph loop then
 * keeps three things in step: the text, runs whose lengths are counted in UTF-8 bytes, and inline
 * objects listed in the order of their placeholder characters. The finished blocks move into the
 * document at the end.
 */
#pragma once
// A generated word document of about `pages` pages for the DOCX writer's
// benchmark and check program: mixed runs (bold, italic, sizes, colours,
// links), tracked insertions and deletions, footnotes, bookmarks, fields,
// a comment, a header and a footer, and one table every few pages.

#include <cstdint>
#include <string>

#include "word/doc/document.h"
#include "word/doc/numbering.h"
#include "word/doc/paragraph.h"

namespace drel::testing {

inline tressel::doc::WordDocument sample_word_document(uint32_t pages, uint32_t tables) {
    using namespace tressel::doc;
    WordDocument d = new_word_document();
    // U+FFFC, the placeholder for one inline object; it takes 3 bytes in UTF-8, hence the run
    // lengths of 3 and 6 below. The variable does not hide the namespace in `obj::NoteRef`, since
    // lookup before `::` skips variables.
    const std::string obj = "\xEF\xBF\xBC";
    static const char* kWords[] = {"lorem", "ipsum", "dolor", "sit", "amet", "한글", "문서", "변환", "consectetur",
                                   "adipiscing", "elit", "sed", "do", "eiusmod", "tempor"};
    uint32_t seed = 12345;
    // Unsigned overflow wraps, so the sequence is well defined; results lie in 0 to 32767. Every
    // draw advances the one shared seed, so an added, dropped or moved call changes all later
    // content.
    auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7FFF;
    };
    auto words = [&](size_t n) {
        std::string s;
        for (size_t i = 0; i < n; ++i) {
            if (i) s.push_back(' ');
            s += kWords[next() % std::size(kWords)];
        }
        return s;
    };
    const uint32_t header = add_story_part(d, StoryKind::Header, {make_block(paragraph_from_text("Header text", {}))});
    const uint32_t footer = add_story_part(d, StoryKind::Footer, {make_block(paragraph_from_text("Footer text", {}))});
    d.final_section.headers.default_ = header;
    d.final_section.footers.default_ = footer;
    const uint32_t comment = 0;
    d.comments[comment].author = "Reviewer";
    d.comments[comment].date = "2024-05-07T10:00:00Z";
    d.comments[comment].story =
        add_story_part(d, StoryKind::Comment, {make_block(paragraph_from_text("A comment", {}))});
    // The tracked changes the runs below refer to: 0 an insertion, 1 a deletion.
    d.revisions = {Revision{"Author One", "2024-05-07T10:00:00Z", std::nullopt, RevisionKind::Insertion},
                   Revision{"Author Two", "2024-05-08T10:00:00Z", std::nullopt, RevisionKind::Deletion}};
    auto list = add_list_definition(d.numbering, std::string("bullets"), {default_list_level()});

    BlockList body;
    const uint32_t paragraphs = pages * 8;
    // With 10 pages and 4 tables, 80 / 4 = 20 puts tables after paragraphs 19, 39, 59 and 79. The
    // minimum of 1 keeps the modulo below from dividing by zero when tables outnumber paragraphs;
    // 0 means no tables.
    const uint32_t table_every = tables ? std::max<uint32_t>(1, paragraphs / tables) : 0;
    uint32_t tables_made = 0;
    for (uint32_t i = 0; i < paragraphs; ++i) {
        Paragraph p = new_paragraph();
        for (int r = 0; r < 8; ++r) {
            CharProps c;
            switch (next() % 8) {
                case 0: c.bold = true; break;
                case 1: c.italic = true; break;
                case 2: c.size = 9.0f + static_cast<float>(next() % 10); break;
                case 3: c.color = Color{Rgb{static_cast<uint8_t>(next()), 0x20, 0x40}}; break;
                case 4: c.ins = 0; break;
                case 5: c.del = 1; break;
                case 6: c.link = "https://example.com/" + std::to_string(next() % 20); break;
                default: break;
            }
            const std::string text = words(6 + next() % 6) + " ";
            p.text += text;
            // The trailing space belongs to the run, so the run lengths add up to the byte length
            // of the text.
            p.runs.push_back({text.size(), c});
        }
        if (i % 10 == 3) {
            const uint32_t note = add_story_part(d, StoryKind::Footnote, {make_block(paragraph_from_text(words(8), {}))});
            p.text += obj;
            p.runs.push_back({3, CharProps{}});
            p.objects.push_back(InlineObject{obj::NoteRef{NoteKind::Footnote, note, ""}});
        }
        // Never the same paragraph as a footnote: i % 10 == 3 leaves 3 modulo 5, i % 25 == 7
        // leaves 2.
        if (i % 25 == 7) {
            p.text = obj + p.text + obj + obj;
            p.runs.insert(p.runs.begin(), Run{3, CharProps{}});
            // One run of 6 bytes covers two placeholders, the bookmark end and the field, whose
            // objects are appended in that order.
            p.runs.push_back({6, CharProps{}});
            p.objects.insert(p.objects.begin(), InlineObject{obj::BookmarkStart{"b" + std::to_string(i)}});
            p.objects.push_back(InlineObject{obj::BookmarkEnd{"b" + std::to_string(i)}});
            p.objects.push_back(InlineObject{obj::Field{"PAGE", "1"}});
        }
        if (i == 1) {
            p.text = obj + p.text + obj;
            p.runs.insert(p.runs.begin(), Run{3, CharProps{}});
            p.runs.push_back({3, CharProps{}});
            p.objects.insert(p.objects.begin(), InlineObject{obj::CommentStart{comment}});
            p.objects.push_back(InlineObject{obj::CommentEnd{comment}});
        }
        if (i % 6 == 5 && list) p.props.numbering = NumRef{*list, 0};
        if (i % 4 == 0) p.props.space_after = 6;
        para_normalize_runs(p);
        body.push_back(make_block(std::move(p)));
        // The cap matters when the division rounds down: 80 paragraphs and 30 tables give a step
        // of 2, which alone would make 40.
        if (table_every && tables_made < tables && i % table_every == table_every - 1) {
            Table t;
            // Four columns, matching the four cells per row and their width of 120.
            t.grid = {120, 120, 120, 120};
            for (int r = 0; r < 5; ++r) {
                Row row;
                for (int c = 0; c < 4; ++c) {
                    Cell cell;
                    cell.props.width = 120;
                    cell.blocks.push_back(make_block(paragraph_from_text(words(3), {})));
                    row.cells.push_back(std::move(cell));
                }
                t.rows.push_back(std::move(row));
            }
            body.push_back(make_block(std::move(t)));
            ++tables_made;
        }
    }
    d.body = std::move(body);
    return d;
}

}  // namespace drel::testing

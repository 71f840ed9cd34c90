// A document built in memory, never saved, draws as its saved files read
// back: every paragraph of text put into it, at any depth (the body, a text
// box, a cell, a caption, a note, a header or footer), holds the lines a
// load composes for it, neither none nor the one segment a new paragraph
// starts with.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <functional>

#include "document_core/object_ops.h"
#include "edit_reload_harness.h"
#include "parser/hwpx/section.h"

namespace drel::core {
namespace {

using testing::words;
using testing::words_paragraph;

// A paragraph of `n` lines of words with `control` after its text.
model::HwpParagraph words_with_control(size_t n, model::Control control) {
    model::HwpParagraph p = words_paragraph(n);
    p.char_count += 8;
    p.controls.push_back(std::move(control));
    p.control_data.resize(p.controls.size());
    p.has_para_text = true;
    return p;
}

// A number a command answers with under `key`.
size_t answered(const std::expected<std::string, DocumentCoreError>& answer, std::string_view key) {
    EXPECT_TRUE(answer);
    if (!answer) return 0;
    const std::string tag = fmt::format("\"{}\":", key);
    const size_t at = answer->find(tag);
    return at == std::string::npos ? 0 : std::stoul(answer->substr(at + tag.size()));
}

enum class Place { Body, TextBox, Cell, Caption, Footnote, Endnote, Header, Footer };

const char* place_name(Place p) {
    switch (p) {
        case Place::Body: return "body";
        case Place::TextBox: return "text box";
        case Place::Cell: return "table cell";
        case Place::Caption: return "caption";
        case Place::Footnote: return "footnote";
        case Place::Endnote: return "endnote";
        case Place::Header: return "header";
        case Place::Footer: return "footer";
    }
    return "?";
}

// The first control of the section's body paragraphs that `want` takes.
model::Control* first_control(model::HwpDocument& doc, const std::function<bool(const model::Control&)>& want) {
    for (model::HwpParagraph& p : doc.sections[0].paragraphs)
        for (model::Control& c : p.controls)
            if (want(c)) return &c;
    return nullptr;
}

// The list a place's paragraphs go into, in the document as built or as
// read back; null when it is not there.
std::vector<model::HwpParagraph>* place_list(model::HwpDocument& doc, Place place) {
    switch (place) {
        case Place::Body: return &doc.sections[0].paragraphs;
        case Place::TextBox: {
            model::Control* c = first_control(doc, [](const model::Control& c) {
                const model::ShapeObject* s = c.shape();
                return s && s->drawing() && s->drawing()->text_box;
            });
            return c ? &c->shape()->drawing()->text_box->paragraphs : nullptr;
        }
        case Place::Cell:
        case Place::Caption: {
            model::Control* c = first_control(doc, [](const model::Control& c) { return c.table() != nullptr; });
            if (!c) return nullptr;
            model::HwpTable& t = *c->table();
            if (place == Place::Cell) return t.cells.size() > 1 ? &t.cells[1].paragraphs : nullptr;
            return t.caption ? &t.caption->paragraphs : nullptr;
        }
        case Place::Footnote:
        case Place::Endnote: {
            const model::ControlKind kind =
                place == Place::Footnote ? model::ControlKind::Footnote : model::ControlKind::Endnote;
            model::Control* c = first_control(doc, [&](const model::Control& c) { return c.kind() == kind; });
            return c ? &c->note()->paragraphs : nullptr;
        }
        case Place::Header:
        case Place::Footer: {
            const model::ControlKind kind =
                place == Place::Header ? model::ControlKind::Header : model::ControlKind::Footer;
            model::Control* c = first_control(doc, [&](const model::Control& c) { return c.kind() == kind; });
            return c ? &c->header_footer()->paragraphs : nullptr;
        }
    }
    return nullptr;
}

// A blank document with a paragraph of words typed in and the place made:
// a text box or a table through the editing commands, a note, header or
// footer in a paragraph of its own after the first.
DocumentCore document_with(Place place) {
    DocumentCore core = new_empty_document();
    EXPECT_TRUE(create_blank_document(core));
    const testing::EditSite first{testing::EditPlace::Body, {0, 0, 0, 0, 0}, {}};
    EXPECT_EQ(testing::apply_edit(core, first, words(1)), std::nullopt);
    auto& paras = core.document.sections[0].paragraphs;
    switch (place) {
        case Place::Body: break;
        case Place::TextBox: {
            ShapeRequest r;
            r.kind = "textbox";
            r.width = 20000;
            r.height = 16000;
            r.wrap = "TopAndBottom";
            EXPECT_TRUE(insert_shape(core, 0, 0, 0, r));
            break;
        }
        case Place::Cell:
        case Place::Caption: {
            const size_t t = answered(insert_table(core, 0, 0, words(1).size(), 2, 2), "paraIdx");
            if (place == Place::Caption) {
                model::HwpTable& table = *paras[t].controls[0].table();
                table.caption = model::Caption{};
                table.caption->direction = model::CaptionDirection::Bottom;
                table.caption->max_width = table.common.width;
                table.caption->gap = 850;
            }
            break;
        }
        case Place::Footnote:
        case Place::Endnote: {
            model::Note note;
            note.number = 1;
            paras.push_back(words_with_control(
                1, place == Place::Footnote ? model::Control::make<model::ControlKind::Footnote>(std::move(note))
                                            : model::Control::make<model::ControlKind::Endnote>(std::move(note))));
            break;
        }
        case Place::Header:
        case Place::Footer: {
            model::HeaderFooter hf;
            paras.push_back(words_with_control(
                1, place == Place::Header ? model::Control::make<model::ControlKind::Header>(std::move(hf))
                                          : model::Control::make<model::ControlKind::Footer>(std::move(hf))));
            break;
        }
    }
    EXPECT_TRUE(paginate_document(core));
    return core;
}

// Paragraphs of text put in at every place a document holds them, built in
// memory and drawn without a save: each is composed as a load composes it,
// and the document draws as its HWPX and HWP 5 saves read back, and as the
// HWPX save reads with those paragraphs' lines taken out.
TEST(BuiltInMemory, ParagraphsPutInAnywhereDrawAsTheirSavesReadBack) {
    // The paragraphs put in: lines of words each, words(n) n times over, as
    // a new paragraph starts or without any segment.
    const struct {
        std::vector<size_t> words;
        bool without_segments;
    } contents[] = {{{3}, false}, {{2, 3}, false}, {{3}, true}, {{2, 3}, true}};
    for (const Place place : {Place::Body, Place::TextBox, Place::Cell, Place::Caption, Place::Footnote,
                              Place::Endnote, Place::Header, Place::Footer})
        for (const auto& [content, without_segments] : contents) {
            SCOPED_TRACE(fmt::format("{}, {} paragraph(s){}", place_name(place), content.size(),
                                     without_segments ? " without segments" : ""));
            DocumentCore built = document_with(place);
            std::vector<model::HwpParagraph>* list = place_list(built.document, place);
            ASSERT_NE(list, nullptr);
            // The body keeps its paragraphs; any other list holds only those put in.
            if (place != Place::Body) list->clear();
            const size_t from = list->size();
            for (const size_t n : content) {
                list->push_back(words_paragraph(n));
                if (without_segments) list->back().line_segs.clear();
            }
            ASSERT_TRUE(paginate_document(built));

            list = place_list(built.document, place);
            ASSERT_NE(list, nullptr);
            ASSERT_EQ(list->size(), from + content.size());
            for (size_t i = from; i < list->size(); ++i)
                EXPECT_GE((*list)[i].line_segs.size(), 2u) << "paragraph " << i << " in one line";
            const std::vector<std::string> pages = testing::render_pages(built);
            testing::expect_saves_draw(built, pages);

            // The HWPX save with the lines of the paragraphs put in taken out.
            auto saved = save_hwpx(built);
            ASSERT_TRUE(saved);
            auto parsed = parser::parse_document(std::span<const uint8_t>(saved->bytes));
            ASSERT_TRUE(parsed);
            std::vector<model::HwpParagraph>* read = place_list(*parsed, place);
            ASSERT_NE(read, nullptr);
            ASSERT_EQ(read->size(), from + content.size());
            for (size_t i = from; i < read->size(); ++i) {
                model::LineSeg flat;
                flat.tag = 0x60000;
                (*read)[i].line_segs.assign(1, flat);
            }
            auto loaded = load_model(std::move(*parsed), SourceFormat::Hwpx);
            ASSERT_TRUE(loaded);
            EXPECT_EQ(testing::compare_pages(pages, testing::render_pages(*loaded)), "");
        }
}

}  // namespace
}  // namespace drel::core

/*
 * Builds new word documents, resolves block paths to paragraphs, and runs the upkeep and JSON
 * conversion over the whole document tree. A path is one block index, preceded by a block, row and
 * cell triple for each table it enters; the reading and the changing lookups walk it alike, but
 * the changing ones make each block unique before stepping into it. New parts take their ids from
 * the sorted part map. Pointers handed out point into the document itself, so they last only as
 * long as the lists they point into stay unchanged.
 */
#include "word/doc/document.h"

#include <algorithm>
#include <limits>
#include <string_view>
#include <utility>

#include "docx/styles/builtin_styles.h"
#include "word/doc/serialize.h"

namespace tressel::doc {

namespace {

constexpr uint32_t kMaxPartId = std::numeric_limits<uint32_t>::max();

// Lengths are in points: 612 by 792 is 8.5 by 11 inches, and the 72 pt margins leave a text area
// 468 wide and 648 high.
SectionProps default_section() {
    SectionProps s;
    s.start = SectionStart::NextPage;
    s.page_w = 612.0f;
    s.page_h = 792.0f;
    s.landscape = false;
    s.margin_top = s.margin_bottom = s.margin_left = s.margin_right = 72.0f;
    s.header = s.footer = 36.0f;
    s.gutter = 0.0f;
    s.columns = Columns{.count = 1, .space = 36.0f, .separator = false, .widths = {}};
    s.page_num_format = NumFmt::Decimal;
    s.valign = SectionVAlign::Top;
    s.text_direction = TextDirection::Horizontal;
    s.text_direction_set = false;
    return s;
}

// Normally costs one look at the last key; the scan for a gap runs only when the largest possible
// id is in use. No branch yields 0, which lets add_story_part use 0 to report failure.
std::optional<uint32_t> free_part_id(const std::map<uint32_t, StoryPart>& parts) {
    if (parts.empty()) return 1;
    const uint32_t max = parts.rbegin()->first;
    // The test comes before the addition because max + 1 would wrap to 0 at the limit.
    if (max < kMaxPartId) return max + 1;
    // The map's keys are already sorted and unique: the first position k
    // whose id is above k + 1 leaves k + 1 free.
    uint64_t k = 0;
    // With ids 1, 2 and 4294967295, the first two entries raise k to 2, then 4294967295 is above 3
    // and 3 is returned. The counter has 64 bits so that k + 1 cannot wrap in the comparison.
    for (const auto& [id, part] : parts) {
        if (id > k + 1) return static_cast<uint32_t>(k + 1);
        ++k;
    }
    if (k + 1 <= kMaxPartId) return static_cast<uint32_t>(k + 1);
    return std::nullopt;
}

ModelEditError no_paragraph(std::span<const uint32_t> path) {
    return {edit_error::NoParagraph{format_block_path(std::vector<uint32_t>(path.begin(), path.end()))}};
}

// Number of (block, row, cell) steps before the final index, or none when
// the length fits no path (an empty path names block 0).
std::optional<size_t> path_steps(std::span<const uint32_t> path) {
    // Must come first: size() - 1 on an empty path wraps to the largest size_t, which is divisible
    // by 3 and would pass the next test as a huge step count.
    if (path.empty()) return 0;
    // Valid lengths are 1, 4, 7 and so on. Length 4 gives (4 - 1) / 3 = 1 table to enter; length 3
    // leaves a remainder of 2 and is refused.
    if ((path.size() - 1) % 3 != 0) return std::nullopt;
    return (path.size() - 1) / 3;
}

// A null reference gives null just as a block of another type does, so callers need only one test.
const Table* table_of(const BlockRef& ref) { return ref ? std::get_if<Table>(&ref->v) : nullptr; }
const Paragraph* paragraph_of(const BlockRef& ref) { return ref ? std::get_if<Paragraph>(&ref->v) : nullptr; }

// Emptiness is tested first because back() needs at least one element. Only the last block counts:
// a table followed by a paragraph needs nothing.
bool cell_needs_closing(const Cell& c) { return c.blocks.empty() || table_of(c.blocks.back()); }

void append_empty_paragraph(BlockList& blocks) { blocks.push_back(make_block(new_paragraph())); }

}  // namespace

WordDocument new_word_document() {
    WordDocument d;
    d.settings = default_theme();
    append_empty_paragraph(d.body);
    d.styles = docx::build_default_styles();
    d.final_section = default_section();
    return d;
}

EditResult<uint32_t> add_part_with_free_id(WordDocument& doc, StoryKind kind, BlockList blocks) {
    const std::optional<uint32_t> id = free_part_id(doc.parts);
    if (!id) return std::unexpected(ModelEditError{edit_error::Other{"no free part id"}});
    // Done before the list is moved into the map, so a part added here always has at least one
    // block.
    if (blocks.empty()) append_empty_paragraph(blocks);
    doc.parts[*id] = StoryPart{.blocks = std::move(blocks), .kind = kind, .body = {}};
    return *id;
}

uint32_t add_story_part(WordDocument& doc, StoryKind kind, BlockList blocks) {
    // The error text is lost here; a caller that has to report it uses add_part_with_free_id.
    return add_part_with_free_id(doc, kind, std::move(blocks)).value_or(0);
}

// The body is not in the part map, so it is answered before the lookup. The lookup uses find,
// since operator[] would add an empty part for an unknown id.
const BlockList* story_blocks(const WordDocument& doc, const StoryId& story) {
    if (story.is_body()) return &doc.body;
    auto it = doc.parts.find(story.id);
    return it == doc.parts.end() ? nullptr : &it->second.blocks;
}

const Paragraph* paragraph_at_position(const WordDocument& doc, const StoryId& story,
                                       std::span<const uint32_t> path) {
    const BlockList* list = story_blocks(doc, story);
    const std::optional<size_t> steps = path_steps(path);
    if (!list || !steps) return nullptr;
    // For the path {2, 0, 1, 3} the single step takes block 2, which must be a table, then row 0
    // and cell 1; the 3 left over is looked up in that cell's list. Each index is checked before
    // use, so a stale path ends in null.
    for (size_t s = 0; s < *steps; ++s) {
        const uint32_t b = path[3 * s], r = path[3 * s + 1], c = path[3 * s + 2];
        if (b >= list->size()) return nullptr;
        const Table* t = table_of((*list)[b]);
        if (!t || r >= t->rows.size() || c >= t->rows[r].cells.size()) return nullptr;
        list = &t->rows[r].cells[c].blocks;
    }
    const uint32_t last = path.empty() ? 0 : path.back();
    return last < list->size() ? paragraph_of((*list)[last]) : nullptr;
}

// The final index is not checked here, so a caller may also use it as an insertion point;
// paragraph_at_mut does its own check. The path length is tested before the story, so a malformed
// path reports NoParagraph even when the part does not exist.
EditResult<BlockList*> story_blocks_mut(WordDocument& doc, const StoryId& story, std::span<const uint32_t> path) {
    const std::optional<size_t> steps = path_steps(path);
    if (!steps) return std::unexpected(no_paragraph(path));
    BlockList* list = &doc.body;
    if (!story.is_body()) {
        auto it = doc.parts.find(story.id);
        if (it == doc.parts.end()) return std::unexpected(ModelEditError{edit_error::NoStory{story}});
        list = &it->second.blocks;
    }
    for (size_t s = 0; s < *steps; ++s) {
        const uint32_t b = path[3 * s], r = path[3 * s + 1], c = path[3 * s + 2];
        if (b >= list->size()) return std::unexpected(no_paragraph(path));
        // Uniqueness has to go from the outside in: the cell list entered next belongs to this
        // table, so a table still shared would let the change show in other copies of the
        // document. If a later step fails, the blocks already made unique stay so, with their
        // content unchanged.
        Table* t = std::get_if<Table>(&make_unique_block((*list)[b]).v);
        if (!t || r >= t->rows.size() || c >= t->rows[r].cells.size()) return std::unexpected(no_paragraph(path));
        list = &t->rows[r].cells[c].blocks;
    }
    return list;
}

EditResult<Paragraph*> paragraph_at_mut(WordDocument& doc, const StoryId& story, std::span<const uint32_t> path) {
    auto list = story_blocks_mut(doc, story, path);
    if (!list) return std::unexpected(list.error());
    // An empty path has no back(), and it names block 0.
    const uint32_t last = path.empty() ? 0 : path.back();
    if (last >= (*list)->size()) return std::unexpected(no_paragraph(path));
    // The block is made unique before its type is known, so the returned pointer refers to this
    // document's own paragraph. Copying the document afterwards shares the block again, so fetch
    // the pointer anew before a further change.
    Paragraph* p = std::get_if<Paragraph>(&make_unique_block((**list)[last]).v);
    if (!p) return std::unexpected(no_paragraph(path));
    return p;
}

// Only direct body paragraphs are looked at, not those in table cells. The props pointers refer
// into the document and must not outlive it. With five blocks and a section on block 1, the result
// names blocks 1 and 4; if the last paragraph closes a section itself, its index appears twice.
std::vector<SectionRange> section_ranges(const WordDocument& doc) {
    std::vector<SectionRange> out;
    for (size_t i = 0; i < doc.body.size(); ++i) {
        const Paragraph* p = paragraph_of(doc.body[i]);
        if (p && p->section) out.push_back({i, &*p->section});
    }
    out.push_back({doc.body.empty() ? 0 : doc.body.size() - 1, &doc.final_section});
    return out;
}

// ---- Upkeep ----------------------------------------------------------------

void ensure_closing_paragraphs(WordDocument& doc) {
    const bool has_paragraph =
        std::any_of(doc.body.begin(), doc.body.end(), [](const BlockRef& b) { return paragraph_of(b) != nullptr; });
    // An empty body has no paragraph, so the first condition holds and back() is never reached on
    // an empty list.
    if (!has_paragraph || table_of(doc.body.back())) append_empty_paragraph(doc.body);

    for (BlockRef& ref : doc.body) {
        const Table* t = table_of(ref);
        if (!t) continue;
        // The table is examined through the shared block first, so that tables needing no change
        // are not copied and stay shared between documents.
        const bool needed = std::any_of(t->rows.begin(), t->rows.end(), [](const Row& row) {
            return std::any_of(row.cells.begin(), row.cells.end(), cell_needs_closing);
        });
        if (!needed) continue;
        // The rows are taken anew from the unique block, because t may still point at the shared
        // one.
        Table& own = std::get<Table>(make_unique_block(ref).v);
        for (Row& row : own.rows)
            for (Cell& cell : row.cells)
                if (cell_needs_closing(cell)) append_empty_paragraph(cell.blocks);
    }

    for (auto& [id, part] : doc.parts)
        if (part.blocks.empty()) append_empty_paragraph(part.blocks);
}

// Takes the maximum over every story, so the order of the walk does not affect the result. Shapes
// with ids 3 and 7 give 8.
uint32_t next_shape_id(const WordDocument& doc) {
    std::optional<uint32_t> largest;
    auto take = [&](const InlineObject& o) {
        const auto* shape = std::get_if<obj::Shape>(&o.v);
        if (!shape) return;
        // A shape without an id counts as 0, so a document holding only such shapes still gets 1.
        const uint32_t id = shape->extra.id.value_or(0);
        if (!largest || id > *largest) largest = id;
    };
    // Every story, cells at any depth: an explicit stack of block lists.
    std::vector<const BlockList*> stack;
    for (auto it = doc.parts.rbegin(); it != doc.parts.rend(); ++it) stack.push_back(&it->second.blocks);
    stack.push_back(&doc.body);
    while (!stack.empty()) {
        const BlockList* list = stack.back();
        stack.pop_back();
        for (auto b = list->rbegin(); b != list->rend(); ++b) {
            if (!*b) continue;
            if (const auto* t = std::get_if<Table>(&(*b)->v)) {
                // Cell lists are pushed rather than visited by recursion, so deeply nested tables
                // do not use up the call stack.
                for (auto r = t->rows.rbegin(); r != t->rows.rend(); ++r)
                    for (auto c = r->cells.rbegin(); c != r->cells.rend(); ++c) stack.push_back(&c->blocks);
                continue;
            }
            // Relies on a block being either a table or a paragraph: std::get throws for any other
            // alternative, so a new block type needs its own branch above.
            for (const InlineObject& o : std::get<Paragraph>((*b)->v).objects) {
                take(o);
                if (const auto* g = std::get_if<obj::Group>(&o.v))
                    for (const GroupChild& child : g->children)
                        if (child.obj) take(*child.obj);
            }
        }
    }
    if (!largest) return 1;
    // The sum would wrap to 0 at the limit, so the largest id is returned again; in that one case
    // the result is already in use.
    return *largest == kMaxPartId ? kMaxPartId : *largest + 1;
}

// Works in two passes: the first gives each link target one predecessor, the second starts at
// stories without a predecessor and follows the links. A closed ring such as 2 to 3 to 2 has no
// such start and yields no chain.
std::vector<std::vector<uint32_t>> linked_text_box_chains(const WordDocument& doc) {
    auto is_text_box = [&](uint32_t id) {
        auto it = doc.parts.find(id);
        return it != doc.parts.end() && it->second.kind == StoryKind::TextBox;
    };
    std::map<uint32_t, uint32_t> predecessor;  // target -> the lowest part linking to it
    for (const auto& [id, part] : doc.parts) {
        if (part.kind != StoryKind::TextBox || !part.body.next || *part.body.next == id) continue;
        if (!is_text_box(*part.body.next)) continue;
        // Parts come in ascending order and try_emplace keeps the first entry, so if 5 and 6 both
        // link to 7, part 5 wins and 6 is left out of the chain.
        predecessor.try_emplace(*part.body.next, id);
    }
    std::vector<std::vector<uint32_t>> chains;
    for (const auto& [head, part] : doc.parts) {
        if (part.kind != StoryKind::TextBox || predecessor.contains(head) || !part.body.next) continue;
        auto first = predecessor.find(*part.body.next);
        // The head must be the recorded predecessor of its target. The loop below repeats this
        // test on its first pass, so each chain gets at least a second id.
        if (first == predecessor.end() || first->second != head) continue;
        std::vector<uint32_t> chain{head};
        uint32_t current = head;
        while (true) {
            auto it = doc.parts.find(current);
            if (it == doc.parts.end() || !it->second.body.next) break;
            const uint32_t next = *it->second.body.next;
            auto pred = predecessor.find(next);
            // Following only recorded links keeps a story from appearing in two chains. At
            // kMaxTextBoxChain ids the chain is cut; the stories after the cut have predecessors,
            // so they do not start a chain of their own.
            if (pred == predecessor.end() || pred->second != current || chain.size() >= kMaxTextBoxChain) break;
            if (std::find(chain.begin(), chain.end(), next) != chain.end()) break;
            chain.push_back(next);
            current = next;
        }
        chains.push_back(std::move(chain));
    }
    return chains;
}

// ---- JSON form -------------------------------------------------------------

Json serialize_word_document(const WordDocument& doc) {
    Json o = Json::object();
    o["body"] = serialize_block_list(doc.body);
    o["final_section"] = serialize_section_props(doc.final_section);
    Json parts = Json::array();
    for (const auto& [id, part] : doc.parts) {
        // The story's own form ("kind", "blocks", "body" unless default) with its id.
        Json p = serialize_shape_story(part);
        p["id"] = json_u64(id);
        parts.push_back(std::move(p));
    }
    o["parts"] = std::move(parts);
    // The page decoration, only where a document has it.
    const DocumentSettings& st = doc.settings;
    if (st.background_color || st.background_picture) {
        Json bg = Json::object();
        if (st.background_color) bg["color"] = serialize_rgb(*st.background_color);
        if (const auto& pic = st.background_picture)
            bg["picture"] = Json::object({{"media", pic->media}, {"type", pic->fill_type}, {"title", pic->title}});
        o["background"] = std::move(bg);
    }
    if (const auto& wm = st.watermark) {
        Json w = Json::object();
        w["text"] = wm->text;
        w["font"] = wm->font;
        // An unset size is written as null, so the member is present in every watermark.
        w["size"] = wm->size ? Json::array({json_f32(wm->size->first), json_f32(wm->size->second)}) : Json();
        w["diagonal"] = wm->diagonal;
        w["semitransparent"] = wm->semitransparent;
        w["color"] = serialize_rgb(wm->color);
        o["watermark"] = std::move(w);
    }
    // Document protection, only where a document has it. The hash values
    // appear as digests: the form is compared and shown, the hashes are not.
    if (st.protection_edit || st.protection_formatting || !st.protection_attributes.empty()) {
        Json p = Json::object();
        p["edit"] = st.protection_edit ? Json(*st.protection_edit) : Json();
        p["formatting"] = st.protection_formatting;
        Json attributes = Json::array();
        // Every attribute value is digested, whatever its name, so a changed value shows up as a
        // different digest without the value itself appearing.
        for (const auto& [name, value] : st.protection_attributes)
            attributes.push_back(Json::array({name, sha256_hex(value)}));
        p["attributes"] = std::move(attributes);
        o["protection"] = std::move(p);
    }
    const CoreProperties& c = doc.core;
    Json core = Json::object();
    core["title"] = c.title;
    core["subject"] = c.subject;
    core["creator"] = c.creator;
    core["keywords"] = c.keywords;
    core["description"] = c.description;
    core["last_modified_by"] = c.last_modified_by;
    core["category"] = c.category;
    core["created"] = c.created;
    core["modified"] = c.modified;
    core["revision"] = json_u64(c.revision);
    o["core"] = std::move(core);
    Json custom = Json::array();
    // Written as an array in document order, so the same properties in another order give a
    // different form.
    for (const CustomProperty& p : doc.custom_properties) custom.push_back(Json::array({p.name, p.kind, p.value}));
    o["custom_properties"] = std::move(custom);
    Json side = Json::object();
    for (const auto& [key, bytes] : doc.side_data) {
        // A null pointer is treated as empty bytes, so it gives the same digest as an empty vector
        // under that key.
        const std::string_view view =
            bytes ? std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()) : std::string_view();
        side[key] = sha256_hex(view);
    }
    o["side_data"] = std::move(side);
    // Only documents with a bibliography carry the member.
    if (!doc.bibliography_sources.empty() || doc.bibliography_style) {
        Json bib = Json::object();
        if (doc.bibliography_style) bib["style"] = *doc.bibliography_style;
        Json sources = Json::array();
        for (const docx::BibliographySource& s : doc.bibliography_sources) {
            Json j = Json::object();
            // Holds pointers, so no text is copied until a non-empty field is written. A new text
            // field of the source appears in the form only once it has a row here.
            const std::pair<const char*, const std::string*> fields[] = {
                {"tag", &s.tag},           {"source_type", &s.source_type}, {"authors", &s.authors},
                {"title", &s.title},       {"year", &s.year},               {"publisher", &s.publisher},
                {"city", &s.city},         {"journal_name", &s.journal_name}, {"volume", &s.volume},
                {"pages", &s.pages},       {"url", &s.url},                 {"editors", &s.editors},
                {"edition", &s.edition},   {"issue", &s.issue},             {"month", &s.month},
                {"day", &s.day},           {"accessed", &s.accessed},       {"identifier", &s.identifier}};
            for (const auto& [key, value] : fields)
                if (!value->empty()) j[key] = *value;
            if (s.corporate_author) j["corporate_author"] = true;
            sources.push_back(std::move(j));
        }
        bib["sources"] = std::move(sources);
        o["bibliography"] = std::move(bib);
    }
    return o;
}

}  // namespace tressel::doc

namespace tressel::doc {

bool SpecialNotes::operator==(const SpecialNotes& o) const {
    // Two unset notes are equal, but an unset note differs from one set to an empty list. The test
    // for unset values must come before the lists are dereferenced.
    auto same = [](const std::optional<BlockList>& a, const std::optional<BlockList>& b) {
        if (!a || !b) return !a && !b;
        return block_lists_equal(*a, *b);
    };
    return same(separator, o.separator) && same(continuation_separator, o.continuation_separator) &&
           same(continuation_notice, o.continuation_notice);
}

}  // namespace tressel::doc

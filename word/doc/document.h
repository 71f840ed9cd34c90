#pragma once
// The word document: its body, final section, style sheet, numbering,
// settings and theme, story parts (notes, comments, headers, footers,
// text-box contents) and properties; new documents, story parts under free
// ids, positions resolved for reading and for change, the sections of the
// body, and the upkeep run before a document is handed on.
//
// Blocks are shared between copies of a document. Every change below makes
// the blocks on its way unique first (make_unique_block), so a copied
// document can be changed without touching what its source sees.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "docx/bibliography/source.h"
#include "docx/styles/style_sheet.h"
#include "word/doc/custom_property.h"
#include "word/doc/document_settings.h"
#include "word/doc/model.h"
#include "word/doc/numbering.h"
#include "word/doc/paragraph.h"

namespace tressel::doc {

// One story of the story-part map.
using StoryPart = ShapeStory;

struct CoreProperties {
    std::string title, subject, creator, keywords, description, last_modified_by, category, created, modified;
    uint32_t revision = 0;
    bool operator==(const CoreProperties&) const = default;
};

using SideBytes = std::shared_ptr<const std::vector<uint8_t>>;

enum class RevisionKind : uint8_t { Insertion, Deletion, Formatting };

// One tracked change: the target of the `ins`, `del` and `rev` indexes of
// the property records (an index past the list is an unknown revision).
struct Revision {
    std::string author;
    std::string date;                      // as read
    std::optional<std::string> move_name;  // set for either side of a move
    RevisionKind kind = RevisionKind::Insertion;
    bool operator==(const Revision&) const = default;
};

// One comment; its text is the story `story`.
struct WordComment {
    std::string author, initials, date;
    std::optional<std::string> durable_id;
    std::optional<std::string> date_utc;
    std::optional<uint32_t> parent;  // the comment this one answers
    uint32_t story = 0;
    bool done = false;
    bool operator==(const WordComment&) const = default;
};

// One glossary entry (building block).
struct BuildingBlock {
    std::string name, gallery, category, description, guid, style;
    std::vector<std::string> types, behaviors;
    BlockList blocks;
    bool operator==(const BuildingBlock& o) const {
        return name == o.name && gallery == o.gallery && category == o.category && description == o.description &&
               guid == o.guid && style == o.style && types == o.types && behaviors == o.behaviors &&
               block_lists_equal(blocks, o.blocks);
    }
};

// The special notes of one note kind; unset ones are made by the writer.
struct SpecialNotes {
    std::optional<BlockList> separator;
    std::optional<BlockList> continuation_separator;
    std::optional<BlockList> continuation_notice;
    bool operator==(const SpecialNotes& o) const;
};

struct WordDocument {
    DocumentSettings settings;  // settings and theme
    BlockList body;
    SectionProps final_section;  // of the last section of the body
    docx::WordStyleSheet styles;
    WordNumbering numbering;
    std::map<uint32_t, StoryPart> parts;  // ascending id order
    std::map<uint32_t, WordComment> comments;  // by comment id
    // Picture bytes by media key (the part name they were read from).
    std::map<std::string, SideBytes> media;
    std::vector<Revision> revisions;
    SpecialNotes footnote_specials;
    SpecialNotes endnote_specials;
    std::vector<BuildingBlock> glossary;
    CoreProperties core;
    std::vector<CustomProperty> custom_properties;
    // The fonts of the font table that use the Hangul character set, in
    // font-table order (at most 2,000).
    std::vector<std::string> korean_charset_fonts;
    // Bytes carried unchanged from reading to writing, by exact key; a key
    // stored twice keeps the later bytes.
    std::map<std::string, SideBytes> side_data;
    // The sources of the bibliography item, in document order, and the
    // citation style it names.
    std::vector<docx::BibliographySource> bibliography_sources;
    std::optional<std::string> bibliography_style;
};

// An empty document: the built-in settings and theme, one empty body
// paragraph, a US Letter portrait section with 72 pt margins, the built-in
// style set, no numbering and no story parts.
WordDocument new_word_document();

// Adds a story under a free id (one above the largest; the lowest free id
// once the largest possible id is taken) and returns it; an empty block
// list gets one empty paragraph. Fails with "no free part id".
EditResult<uint32_t> add_part_with_free_id(WordDocument& doc, StoryKind kind, BlockList blocks);
// As above; 0 (never a part's id) when no id is free.
uint32_t add_story_part(WordDocument& doc, StoryKind kind, BlockList blocks);

// The story's block list, or null for a part id without entry.
const BlockList* story_blocks(const WordDocument& doc, const StoryId& story);

// The paragraph a block path names in a story (an empty path names block
// 0), or null when the path names nothing or a table.
const Paragraph* paragraph_at_position(const WordDocument& doc, const StoryId& story,
                                       std::span<const uint32_t> path);
// The block list that holds the path's final block, every table on the way
// made unique. NoParagraph (with the whole path) for a path of a wrong
// length or one that leaves the tree, NoStory for a missing part.
EditResult<BlockList*> story_blocks_mut(WordDocument& doc, const StoryId& story, std::span<const uint32_t> path);
// The paragraph the path names, made unique with everything on its way.
EditResult<Paragraph*> paragraph_at_mut(WordDocument& doc, const StoryId& story, std::span<const uint32_t> path);

struct SectionRange {
    size_t block = 0;  // index of the body block that closes the section
    const SectionProps* props = nullptr;
};
// Every body paragraph that closes a section, then the final section at the
// last body block (0 for an empty body).
std::vector<SectionRange> section_ranges(const WordDocument& doc);

// ---- Upkeep ----------------------------------------------------------------

// Appends an empty paragraph where a paragraph must close a block list: to
// a body without paragraphs or ending in a table, to each cell of a
// top-level body table that is empty or ends in a table, and to each empty
// story part.
void ensure_closing_paragraphs(WordDocument& doc);
// One above the largest shape id of any story (shapes and the direct shape
// children of groups); 1 when there is none; stays at 4294967295.
uint32_t next_shape_id(const WordDocument& doc);

inline constexpr size_t kMaxTextBoxChain = 256;
// The chains of text-box stories that continue one another, head first, in
// ascending order of their heads; each has 2 to 256 ids.
std::vector<std::vector<uint32_t>> linked_text_box_chains(const WordDocument& doc);

}  // namespace tressel::doc

#pragma once
// The readers of the stories of a WordprocessingML package: the state they
// share while one read walks the body, headers, footers, notes, comments
// and text boxes, and the block, paragraph and table readers.
//
// Every reader takes the depth of the element it reads; the element tree is
// at most 256 levels deep, and each recursion refuses to go past that bound
// again, so a hostile nesting of tables, controls or text boxes ends there.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "docx/read/read_state.h"
#include "docx/read/story/enclosed_chars.h"
#include "docx/read/story/story_helpers.h"
#include "docx/xml.h"
#include "word/doc/document.h"

namespace tressel::docx {

inline constexpr size_t kStoryMaxDepth = 255;

// A complex field still open in the story being read.
// Custom XML and smart tag elements: their content is read, the tags around
// it are not kept.
inline constexpr std::string_view kTagMarkup = "custom XML and smart tag markup around content";

struct OpenField {
    std::string instr;
    bool locked = false;
    bool dirty = false;
    bool started = false;     // its FieldStart is in the text
    bool in_instruction = false;  // opened inside another field's instruction
    bool holds_field = false;     // a field was opened inside its instruction
    // The runs of the instruction as read, kept for one that holds a field
    // (the instruction text alone lacks it); `markup_full` once they grew
    // past what is kept.
    std::string markup;
    bool markup_full = false;
    // Where each instruction run starts and its font size, for enclosed
    // characters drawn enlarged.
    std::vector<EnclosedFieldRuns::Run> instr_runs;
};

// What the readers share within one story part: the part name and its
// relationships (for hyperlinks and pictures), the fields and move ranges
// open across paragraphs, and the bookmark names by id.
struct PartScope {
    std::string part;
    std::vector<Relationship> rels;
    std::vector<OpenField> fields;
    std::optional<std::string> move_name;
    std::map<std::string, std::string> bookmarks;  // id -> name
    std::set<uint32_t> comment_ranges;             // ids of the comment ranges and points met
    std::optional<uint32_t> own_note;              // the story id of the note being read
    // VML shape types met so far in the part, by id (into the part's tree,
    // which lives while the part is read).
    std::map<std::string, const XmlElement*, std::less<>> shapetypes;
    doc::NoteKind note_kind = doc::NoteKind::Footnote;
    bool header = false;  // a header part, where a text watermark may stand
};

// Stores the source's run boundaries that the paragraph's runs do not show
// (none when they all do); those at either end or next to an object, where
// the writer starts a run in any case, are left out.
void set_source_run_boundaries(doc::Paragraph& p, std::vector<uint64_t> boundaries);
// Moves them after `bytes` of objects were put into the text at `inserted_at`.
void shift_source_run_boundaries(doc::Paragraph& p, uint64_t inserted_at, uint64_t bytes);

class StoryReader {
public:
    StoryReader(ReadState& state, doc::WordDocument& doc) : state_(state), doc_(doc) {}

    ReadState& state() { return state_; }
    doc::WordDocument& doc() { return doc_; }
    const ThemeContext& theme() const { return state_.theme; }
    PartScope& scope() { return *scope_; }

    // Reads `part` (its relationships with it) into blocks with the given
    // scope set up; restores the previous scope afterwards.
    void with_scope(PartScope& scope, const auto& body) {
        PartScope* saved = scope_;
        scope_ = &scope;
        body();
        scope_ = saved;
    }

    // The block children of a container (body, cell, note, text box...).
    void read_blocks(const XmlElement& container, size_t depth, doc::BlockList& out);
    doc::Paragraph read_paragraph(const XmlElement& p, size_t depth);
    doc::Table read_table(const XmlElement& tbl, size_t depth);
    std::optional<doc::CellChange> read_cell_change(const XmlElement& tc_pr);
    // Puts the range marks found between rows and cells into the first and
    // last paragraph of a cell's blocks.
    void attach_marks(doc::BlockList& blocks, const std::vector<const XmlElement*>& before,
                      const std::vector<const XmlElement*>& after, size_t depth);
    // Section properties with their headers and footers resolved.
    doc::SectionProps read_section(const XmlElement& sect_pr);

    // The index of the revision an `w:ins`, `w:del`... element names, shared
    // with every equal one (author, date, kind, move name).
    uint32_t revision_of(const XmlElement& e, doc::RevisionKind kind);

    // Story ids of notes by kind and `w:id`, filled before the body is read.
    std::map<std::pair<doc::NoteKind, std::string>, uint32_t> notes;
    // Story ids of header and footer parts by part name.
    std::map<std::string, uint32_t> header_footer_parts;
    // Text-box stories awaiting their chain links: (story, id, next id).
    struct TextBoxLink {
        uint32_t story = 0;
        std::optional<uint32_t> id;   // of its chain
        std::optional<uint32_t> seq;  // position in the chain; 0 for the box holding the text
    };
    std::vector<TextBoxLink> text_boxes;
    // Takes back the text-box stories read since `mark` (a size of
    // text_boxes) when the drawing that held them is not modelled after all:
    // its markup is kept, or another branch stands for it.
    void drop_text_boxes_since(size_t mark);
    // Chains the linked text boxes read (their bodies' `next`); a chain that would
    // loop or has no head is refused with a report line.
    void link_text_boxes();

    // Reads a header or footer part once; its story id, or none when the
    // part is missing or unreadable.
    std::optional<uint32_t> read_header_footer(const std::string& part, bool footer);
    // Reads the blocks of a text-box content element into a new story.
    uint32_t read_text_box_story(const XmlElement& content, size_t depth);

    // Reports, once a read for each text, content kept only as markup
    // ("... kept as markup") or not read at all ("... not read").
    void unread(std::string_view what);
    void dropped(std::string_view what);

private:
    ReadState& state_;
    doc::WordDocument& doc_;
    PartScope* scope_ = nullptr;
    std::map<std::tuple<std::string, std::string, doc::RevisionKind, std::optional<std::string>>, uint32_t>
        revision_index_;
    std::map<std::string, bool, std::less<>> reported_;
    bool depth_reported_ = false;

public:
    // Reports the first time a nesting bound stopped a reader.
    void too_deep();
};

}  // namespace tressel::docx
